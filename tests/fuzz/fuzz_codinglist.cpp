// A Content-Encoding or Transfer-Encoding value as a server may send it,
// judged for codings beside the one allowed, named any number of times or
// once.
//
// Beyond the sanitizers it checks what the judgement promises: the answer is
// empty or the value itself, trimmed; the allowed coding alone (in another
// case, with a parameter) is never another, but named twice is when it may
// be named once; naming it once only is never looser than any number of
// times; and a value with a further coding appended always lists another.

#include "platform/net/replycheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using replycheck::OtherCodings;
using replycheck::TTimes;

void Check(const QByteArray& value, const QByteArray& allowed)
{
    for (TTimes times : {TTimes::Any, TTimes::Once}) {
        const QByteArray other = OtherCodings(value, allowed, times);
        if (!other.isEmpty() && other != value.trimmed())
            abort();
        if (OtherCodings(value + ", gzip", allowed, times).isEmpty())
            abort();
    }
    if (!OtherCodings(value, allowed, TTimes::Any).isEmpty() && OtherCodings(value, allowed, TTimes::Once).isEmpty())
        abort();
    // Whatever the value names, the allowed coding twice more is once too often.
    if (OtherCodings(value + ',' + allowed + ", " + allowed, allowed, TTimes::Once).isEmpty())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray value(reinterpret_cast<const char*>(data), qsizetype(size));
    Check(value, "chunked");
    Check(value, "identity");
    if (!OtherCodings(" CHUNKED ;x=1 ,", "chunked", TTimes::Once).isEmpty()
        || OtherCodings(" CHUNKED ;x=1 ,chunked", "chunked", TTimes::Once).isEmpty()
        || !OtherCodings(" CHUNKED ;x=1 ,chunked", "chunked", TTimes::Any).isEmpty())
        abort();
    return 0;
}
