// A Content-Length value as a server may send it (one line, or the lines
// that Qt joins with ", "), read as the length it announces.
//
// Beyond the sanitizers it checks what the reading promises: -1 or a length
// that every item of the list spells in decimal digits (leading zeros
// aside); a value of digits alone is the number Qt reads from it, or -1 past
// qint64; a list repeated is read alike; a length spelt out is read back;
// and an item that is no number makes any list no length.

#include "platform/net/replycheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool DigitsOnly(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using replycheck::AnnouncedLength;
    const QByteArray value(reinterpret_cast<const char*>(data), qsizetype(size));
    const qint64 length = AnnouncedLength(value);
    if (length < -1)
        abort();
    if (length >= 0) {
        const QByteArray spelt = QByteArray::number(length);
        for (const QByteArray& item : value.split(',')) {
            QByteArray digits = item.trimmed();
            if (!DigitsOnly(digits))
                abort();
            while (digits.size() > 1 && digits.startsWith('0'))
                digits.remove(0, 1);
            if (digits != spelt)
                abort();
        }
        if (AnnouncedLength(spelt) != length || AnnouncedLength(spelt + ", " + value) != length)
            abort();
    }
    if (DigitsOnly(value)) {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (length != (ok ? number : -1))
            abort();
    }
    if (AnnouncedLength(value + ", " + value) != length || AnnouncedLength(value + ", x") != -1)
        abort();
    return 0;
}
