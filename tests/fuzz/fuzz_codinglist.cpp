// A Content-Encoding or Transfer-Encoding value as a server may send it,
// judged for codings beside the one allowed.
//
// Beyond the sanitizers it checks what the judgement promises: the answer is
// empty or the value itself, trimmed; the allowed coding alone (in another
// case, with a parameter) is never another; and a value with a further
// coding appended always lists another.

#include "platform/net/replycheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(const QByteArray& value, const QByteArray& allowed)
{
    const QByteArray other = replycheck::OtherCodings(value, allowed);
    if (!other.isEmpty() && other != value.trimmed())
        abort();
    if (replycheck::OtherCodings(value + ", gzip", allowed).isEmpty())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray value(reinterpret_cast<const char*>(data), qsizetype(size));
    Check(value, "chunked");
    Check(value, "identity");
    if (!replycheck::OtherCodings(" CHUNKED ;x=1 ,chunked", "chunked").isEmpty())
        abort();
    return 0;
}
