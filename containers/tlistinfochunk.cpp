/*
 * Converts between tag values and the payload of a RIFF LIST chunk of type INFO. Encoding collects
 * the entries in a QByteArray, and StorePayload then swaps it into the chunk, which is replaced as
 * a whole or not at all. Decoding walks the same layout of four-character id, little-endian size
 * and zero-terminated text. ID3 frames can be encoded directly or first copied into a
 * TAudioMetatags.
 */
#include "containers/tlistinfochunk.h"

#include <QtEndian>

#include <cstring>
#include <new>

namespace {

const char kSoftware[] = "Tarnwell";

} // namespace

// An empty text adds nothing and returns false; the encoders ignore the result, so a missing tag
// simply has no entry.
bool TListInfoChunk::AppendListTag(QByteArray& payload, QString id, QString text, bool software)
{
    if (id.isEmpty() || text.isEmpty())
        return false;
    const QByteArray utf8 = text.toUtf8();
    const quint32 length = static_cast<quint32>(utf8.size());
    const bool even = length % 2 == 0;
    // Each entry takes up an even number of bytes. "Title" (5) gets one zero and size 6, "Rock"
    // (4) two zeros and size 6. With software set, an even text also gets two zeros but the size
    // counts just one: 8 characters give size 9 with 10 bytes written.
    const quint32 size = (software || !even) ? length + 1 : length + 2;
    // The id field is exactly four bytes wide; any other width would shift everything after it.
    QByteArray key = id.toLatin1().left(4);
    while (key.size() < 4)
        key.append(' ');
    payload.append(key);
    unsigned char sizeBytes[4];
    qToLittleEndian<quint32>(size, sizeBytes);
    payload.append(reinterpret_cast<const char*>(sizeBytes), 4);
    payload.append(utf8);
    payload.append('\0');
    if (even)
        payload.append('\0');
    return true;
}

// The new block is allocated before the old one is freed, so on failure the chunk keeps its
// content. chunk.Data must be null or come from array new, because delete[] releases it.
bool TListInfoChunk::StorePayload(TChunk& chunk, const QByteArray& payload)
{
    unsigned char* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(payload.size())];
    if (bytes == nullptr)
        return false;
    std::memcpy(bytes, payload.constData(), static_cast<size_t>(payload.size()));
    delete[] chunk.Data;
    chunk.Data = bytes;
    chunk.Size = static_cast<quint32>(payload.size());
    return true;
}

bool TListInfoChunk::EncodeListChunk(TChunk& chunk, const TAudioMetatags& tags)
{
    QByteArray payload("INFO");
    AppendListTag(payload, QStringLiteral("IPRD"), tags.Album, false);
    AppendListTag(payload, QStringLiteral("IART"), tags.Performer, false);
    AppendListTag(payload, QStringLiteral("IGNR"), tags.Genre, false);
    AppendListTag(payload, QStringLiteral("ICMT"), tags.Comment, false);
    AppendListTag(payload, QStringLiteral("INAM"), tags.Title, false);
    AppendListTag(payload, QStringLiteral("ITRK"), tags.TrackNumber, false);
    AppendListTag(payload, QStringLiteral("ICRD"), tags.Date, false);
    AppendListTag(payload, QStringLiteral("ISFT"), QLatin1String(kSoftware), true);
    return StorePayload(chunk, payload);
}

bool TListInfoChunk::EncodeListChunk(TChunk& chunk, const QList<TId3FrameDecoded>& frames)
{
    QByteArray payload("INFO");
    QString performer;
    QString band;
    // Repeated frames make repeated entries, except for the two performer names, where the last
    // one counts. A TRCK of "3/12" is written as "3".
    for (const TId3FrameDecoded& frame : frames) {
        const QString& id = frame.Id;
        if (id == QLatin1String("TIT2"))
            AppendListTag(payload, QStringLiteral("INAM"), frame.Text, false);
        else if (id == QLatin1String("TALB"))
            AppendListTag(payload, QStringLiteral("IPRD"), frame.Text, false);
        else if (id == QLatin1String("TCON"))
            AppendListTag(payload, QStringLiteral("IGNR"), frame.Text, false);
        else if (id == QLatin1String("TRCK"))
            AppendListTag(payload, QStringLiteral("ITRK"), frame.Text.section(QLatin1Char('/'), 0, 0), false);
        else if (id == QLatin1String("TYER"))
            AppendListTag(payload, QStringLiteral("ICRD"), frame.Text, false);
        else if (id == QLatin1String("COMM"))
            AppendListTag(payload, QStringLiteral("ICMT"), frame.Text, false);
        else if (id == QLatin1String("TPE1"))
            performer = frame.Text;
        else if (id == QLatin1String("TPE2"))
            band = frame.Text;
    }
    // TPE2 stands in when TPE1 is absent or empty. The choice has to wait for the end of the loop,
    // since either frame may come first.
    AppendListTag(payload, QStringLiteral("IART"), performer.isEmpty() ? band : performer, false);
    AppendListTag(payload, QStringLiteral("ISFT"), QLatin1String(kSoftware), true);
    return StorePayload(chunk, payload);
}

// Fields without a matching frame keep the value they had. A repeated frame overwrites the earlier
// one, and TRCK is taken whole, "3/12" included.
void TListInfoChunk::ID3toListSource(TAudioMetatags& tags, const QList<TId3FrameDecoded>& frames)
{
    for (const TId3FrameDecoded& frame : frames) {
        const QString& id = frame.Id;
        if (id == QLatin1String("TALB"))
            tags.Album = frame.Text;
        else if (id == QLatin1String("TPE1"))
            tags.Performer = frame.Text;
        else if (id == QLatin1String("TCON"))
            tags.Genre = frame.Text;
        else if (id == QLatin1String("COMM"))
            tags.Comment = frame.Text;
        else if (id == QLatin1String("TIT2"))
            tags.Title = frame.Text;
        else if (id == QLatin1String("TRCK"))
            tags.TrackNumber = frame.Text;
        else if (id == QLatin1String("TYER"))
            tags.Date = frame.Text;
    }
}

bool TListInfoChunk::DecodeListChunk(const TChunk& chunk, TAudioMetatags& tags)
{
    const unsigned char* p = chunk.Data;
    // Held in 64 bits so that sums with pos cannot wrap. Null Data counts as size 0 and is refused
    // below.
    const quint64 size = p == nullptr ? 0 : chunk.Size;
    if (size < 4 || std::memcmp(p, "INFO", 4) != 0)
        return false;
    // Done only after the INFO check, so a chunk of another type leaves tags untouched.
    tags.Reset();
    if (size < 16)
        return true;
    quint64 pos = 4;
    for (;;) {
        // Skips padding that an entry's size did not count, like the second zero after a software
        // name of even length.
        while (pos < size && p[pos] == 0)
            ++pos;
        // pos never passes size, so the subtraction cannot wrap.
        if (size - pos < 8)
            break;
        const char* idBytes = reinterpret_cast<const char*>(p + pos);
        const QString id = QString::fromLatin1(idBytes, static_cast<qsizetype>(qstrnlen(idBytes, 4)));
        const qint32 entrySize = qFromLittleEndian<qint32>(p + pos + 4);
        // Read as signed, a size of 2^31 or more turns negative and ends the walk, as does one
        // that reaches past the payload. Values decoded before it are kept and the result is still
        // true.
        if (entrySize <= 0 || static_cast<quint64>(entrySize) > size - pos - 8)
            break;
        const char* text = reinterpret_cast<const char*>(p + pos + 8);
        // The size may include terminators, so the text ends at its first zero, or at entrySize
        // when it has none.
        const QString value = QString::fromUtf8(text, static_cast<qsizetype>(qstrnlen(text, static_cast<size_t>(entrySize))));
        if (id == QLatin1String("IPRD"))
            tags.Album = value;
        else if (id == QLatin1String("IART"))
            tags.Performer = value;
        else if (id == QLatin1String("IGNR"))
            tags.Genre = value;
        else if (id == QLatin1String("ICMT"))
            tags.Comment = value;
        else if (id == QLatin1String("INAM"))
            tags.Title = value;
        else if (id == QLatin1String("ITRK"))
            tags.TrackNumber = value;
        else if (id == QLatin1String("ICRD"))
            tags.Date = value;
        // For "Rock" at pos 4 with size 6 this moves on by 14 bytes, to 18. Ids that match no
        // field, ISFT among them, are stepped over in the same way.
        pos += 8 + static_cast<quint64>(entrySize);
    }
    return true;
}

// The length is tested first because memcmp reads four bytes. The result is 0 for anything but the
// two signatures.
int TListInfoChunk::FormatFile(const char* id, int length)
{
    if (id == nullptr || length != 4)
        return 0;
    if (std::memcmp(id, "RIFF", 4) == 0)
        return 32;
    if (std::memcmp(id, "RF64", 4) == 0)
        return 64;
    return 0;
}
