/*
 * Turns ID3 text fields into QString and back, and reads and writes four-byte numbers. Decoding
 * first finds the terminator, then settles the byte order for UTF-16, and converts only the bytes
 * before the terminator. The consumed count lets a caller step to whatever follows the string.
 * Nothing is kept between calls. The number helpers take no length, so their callers must supply
 * four accessible bytes.
 */
#include "containers/tid3text.h"

#include <QStringDecoder>

namespace {

size_t FindZeroByte(const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] == 0)
            return i;
    return n;
}

// Index of the first zero 16-bit unit at an even offset, or the last even
// boundary when there is none.
size_t FindZeroUnit(const unsigned char* p, size_t n)
{
    // Stepping by whole units keeps 41 00 00 42 from being taken for a terminator, although it has
    // two zero bytes in a row.
    size_t i = 0;
    for (; i + 1 < n; i += 2)
        if (p[i] == 0 && p[i + 1] == 0)
            return i;
    // This means no terminator, for an odd n as well: five bytes without a zero unit give 5, so
    // the test end < n in Decode fails as it should.
    return n;
}

QString Utf16(const unsigned char* p, size_t bytes, bool bigEndian)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes / 2));
    // An odd last byte is left out. Surrogate pairs come through as two units, which is how
    // QString stores them.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const char16_t unit = bigEndian ? static_cast<char16_t>((p[i] << 8) | p[i + 1])
                                        : static_cast<char16_t>((p[i + 1] << 8) | p[i]);
        out.append(QChar(unit));
    }
    return out;
}

// Without a BOM: ASCII-heavy UTF-16 has its zero bytes on one side of each
// unit. Counting them says which order the writer used.
bool LooksBigEndian(const unsigned char* p, size_t bytes, bool defaultBigEndian)
{
    size_t zeroHigh = 0;   // zero in the first byte of a unit: big-endian ASCII
    size_t zeroLow = 0;    // zero in the second byte: little-endian ASCII
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        if (p[i] == 0)
            ++zeroHigh;
        if (p[i + 1] == 0)
            ++zeroLow;
    }
    // For 48 00 69 00 zeroHigh is 0 and zeroLow is 2, so the text is little-endian. A tie, such as
    // text without zero bytes, goes to the default.
    if (zeroHigh > zeroLow)
        return true;
    if (zeroLow > zeroHigh)
        return false;
    return defaultBigEndian;
}

} // namespace

// An unknown encoding yields an empty string with consumed 0, so a loop that advances by consumed
// would stand still.
QString TId3Text::Decode(int encoding, const unsigned char* p, size_t n, size_t* consumed, bool* found)
{
    size_t used = 0;
    bool terminated = false;
    QString out;
    if (encoding == 1 || encoding == 2) {
        const size_t end = FindZeroUnit(p, n);
        terminated = end < n;
        // In encoding 1, FF FE 41 00 00 00 gives end 4 and used 6; start then skips the BOM and
        // the result is "A".
        used = terminated ? end + 2 : n;
        size_t start = 0;
        bool bigEndian = encoding == 2;
        if (end >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
            bigEndian = false;
            start = 2;
        } else if (end >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
            bigEndian = true;
            start = 2;
        } else {
            bigEndian = LooksBigEndian(p, end, encoding == 2);
        }
        out = Utf16(p + start, end - start, bigEndian);
    } else if (encoding == 0 || encoding == 3) {
        const size_t end = FindZeroByte(p, n);
        terminated = end < n;
        used = terminated ? end + 1 : n;
        if (encoding == 0)
            out = QString::fromLatin1(reinterpret_cast<const char*>(p), static_cast<qsizetype>(end));
        else
            out = QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<qsizetype>(end));
    }
    if (consumed)
        *consumed = used;
    if (found)
        *found = terminated;
    return out;
}

QString TId3Text::DecodeUtf8OrLatin1(const unsigned char* p, size_t n, size_t* consumed, bool* found)
{
    const size_t end = FindZeroByte(p, n);
    if (consumed)
        *consumed = end < n ? end + 1 : n;
    if (found)
        *found = end < n;
    // The lone byte E9 is not valid UTF-8, so it is read as Latin-1 and becomes U+00E9.
    if (IsValidUtf8(p, end))
        return QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<qsizetype>(end));
    return QString::fromLatin1(reinterpret_cast<const char*>(p), static_cast<qsizetype>(end));
}

QByteArray TId3Text::Encode(int encoding, const QString& text)
{
    QByteArray out;
    switch (encoding) {
    case 0:
        // Latin-1 cannot hold characters above U+00FF; text that has them needs another encoding.
        out = text.toLatin1();
        out.append('\0');
        break;
    case 1:
    case 2: {
        if (encoding == 1) {
            out.append(char(0xFF));
            out.append(char(0xFE));
        }
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (encoding == 1) {
                out.append(char(u & 0xFF));
                out.append(char(u >> 8));
            } else {
                out.append(char(u >> 8));
                out.append(char(u & 0xFF));
            }
        }
        out.append('\0');
        out.append('\0');
        break;
    }
    case 3:
        out = text.toUtf8();
        out.append('\0');
        break;
    // An unknown encoding gives an empty array, without even a terminator.
    default:
        break;
    }
    return out;
}

bool TId3Text::IsValidUtf8(const unsigned char* p, size_t n)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // decode() only returns a proxy; converting it to QString is what runs the decoder and sets
    // the error state.
    const QString unused = decoder.decode(QByteArrayView(p, static_cast<qsizetype>(n)));
    Q_UNUSED(unused);
    return !decoder.hasError();
}

QByteArray TId3Text::Resynchronise(const unsigned char* p, size_t n)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n; ++i) {
        out.append(static_cast<char>(p[i]));
        // One zero is dropped per FF, so FF 00 00 becomes FF 00.
        if (p[i] == 0xFF && i + 1 < n && p[i + 1] == 0x00)
            ++i;
    }
    return out;
}

// Each byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257, where BigEndian32 gives 513.
quint32 TId3Text::SynchsafeToUInt(const unsigned char* p)
{
    return (quint32(p[0] & 0x7F) << 21) | (quint32(p[1] & 0x7F) << 14) | (quint32(p[2] & 0x7F) << 7)
        | quint32(p[3] & 0x7F);
}

bool TId3Text::HasTopBitSet(const unsigned char* p)
{
    return ((p[0] | p[1] | p[2] | p[3]) & 0x80) != 0;
}

quint32 TId3Text::BigEndian32(const unsigned char* p)
{
    // The casts come before the shifts because a plain int shifted by 24 could run into its sign
    // bit.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Bits above the lowest 28 are lost, so value has to stay below 268435456.
void TId3Text::PutSynchsafe(unsigned char* p, quint32 value)
{
    p[0] = static_cast<unsigned char>((value >> 21) & 0x7F);
    p[1] = static_cast<unsigned char>((value >> 14) & 0x7F);
    p[2] = static_cast<unsigned char>((value >> 7) & 0x7F);
    p[3] = static_cast<unsigned char>(value & 0x7F);
}

void TId3Text::PutBigEndian32(unsigned char* p, quint32 value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}
