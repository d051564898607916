// ID3v2 decoding: whole tags (2.2, 2.3, 2.4), frame parsers and the MP3 tag
// reader. Every parser is bounded by its own frame; sizes are computed in 64
// bits so that no declared size can wrap an offset.

#include "containers/taudiofilework.h"

#include "containers/tid3text.h"

#include <QFileInfo>

#include <cstring>

namespace {

// Turns the bytes of an ID3v2 tag into a list of decoded frames. GetID3TagFromFile loads header
// and body into one buffer, the form DecodeId3Tag expects. That method undoes tag-wide
// unsynchronisation, hands 2.2 tags to DecodeId3v2_0Frames, and otherwise walks the frames, strips
// their optional prefixes and picks a parser by id. A parser that returns false loses only its own
// frame, except the picture parser, whose false ends the decoding. Frames decoded before a failure
// stay in the caller's list.
bool IsUpperOrDigit(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Reads four bytes, so the caller must have them in range. Only ids that start with T or W are
// checked; others pass, even four zero bytes, which is why DecodeId3Tag tests for padding
// separately.
bool IsValidId(const unsigned char* id)
{
    if (id[0] == 'T' || id[0] == 'W')
        return IsUpperOrDigit(id[1]) && IsUpperOrDigit(id[2]) && IsUpperOrDigit(id[3]);
    return true;
}

// A frame id for the log: bytes outside printable ASCII (a damaged tag)
// show as '?', never as control characters in the log file.
QString IdText(const unsigned char* id, int n = 4)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += (id[i] >= 0x20 && id[i] < 0x7F) ? QLatin1Char(char(id[i])) : QLatin1Char('?');
    return text;
}

QString Hex(unsigned char b)
{
    return QString::number(b, 16).toUpper();
}

// Encodings 1 and 2 are the UTF-16 forms, with two bytes to a unit.
bool IsUtf16(int encoding)
{
    return encoding == 1 || encoding == 2;
}

// The value after a terminated description must hold at least one character
// unit of its encoding.
bool ValueNonEmpty(int encoding, size_t bytes)
{
    return IsUtf16(encoding) ? bytes >= 2 : bytes >= 1;
}

// Pairs a three-letter ID3v2.2 id with the four-letter id its frame is stored under.
struct TV22Map
{
    const char* from;
    const char* to;
};

// Also the filter for 2.2 tags: a frame whose id is not listed is skipped. Entries must be text
// frames, since they all go through ParseTextFrame.
const TV22Map kV22Kept[] = {
    {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TCM", "TCOM"}, {"TAL", "TALB"},
    {"TRK", "TRCK"}, {"TPA", "TPOS"}, {"TYE", "TYER"}, {"TCO", "TCON"}, {"TEN", "TENC"},
};

} // namespace

bool TAudioFileWork::TId3FrameHeader::isValidFrame(const TId3FrameHeader* header)
{
    return header != nullptr && IsValidId(reinterpret_cast<const unsigned char*>(header->Id));
}

// The first byte gives the encoding and the rest is the text. An unknown encoding keeps the frame
// with empty text, whereas a known one with no text drops it.
bool TAudioFileWork::ParseTextFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size)
{
    if (size == 0)
        return false;
    const int encoding = payload[0];
    frame.TextEncoding = static_cast<char>(payload[0]);
    const size_t textBytes = size - 1u;
    if (!TId3Text::IsKnownEncoding(encoding)) {
        frame.Text.clear();
        return true;
    }
    // A UTF-16 frame of size 2 has one byte of text, less than a unit, and is refused.
    if (!ValueNonEmpty(encoding, textBytes))
        return false;
    frame.Text = TId3Text::Decode(encoding, payload + 1, textBytes);
    return true;
}

// The payload is an encoding byte, a terminated description and the value. For the Latin-1 bytes
// 0, "ab", 0, "cd" the size is 6, used is 3 with the terminator, the value starts at 4 and has 2
// bytes.
bool TAudioFileWork::ParseTXXXFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size)
{
    if (size == 0)
        return false;
    const int encoding = payload[0];
    frame.TextEncoding = static_cast<char>(payload[0]);
    if (!TId3Text::IsKnownEncoding(encoding)) {
        frame.Description.clear();
        frame.Text.clear();
        return true;
    }
    size_t used = 0;
    bool found = false;
    const QString description = TId3Text::Decode(encoding, payload + 1, size - 1u, &used, &found);
    // Without a terminator nothing tells the description from the value.
    if (!found)
        return false;
    const size_t valueStart = 1 + used;
    const size_t valueBytes = size - valueStart;
    if (!ValueNonEmpty(encoding, valueBytes))
        return false;
    // Description and text are stored only after all checks have passed.
    frame.Description = description;
    frame.Text = TId3Text::Decode(encoding, payload + valueStart, valueBytes);
    return true;
}

// Plain URL frames have no encoding byte: the payload is the address from its first byte, and
// TextEncoding is left alone.
bool TAudioFileWork::ParseURLFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size)
{
    if (size == 0)
        return false;
    // Latin-1 by the standard; UTF-8 when the bytes are valid UTF-8, as
    // earlier versions of this program wrote them.
    frame.Text = TId3Text::DecodeUtf8OrLatin1(payload, size, nullptr, nullptr);
    return true;
}

// The encoding byte covers only the description; the address after it is decoded as in
// ParseURLFrame.
bool TAudioFileWork::ParseWXXXFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size)
{
    if (size == 0)
        return false;
    const int encoding = payload[0];
    frame.TextEncoding = static_cast<char>(payload[0]);
    if (!TId3Text::IsKnownEncoding(encoding)) {
        frame.Description.clear();
        frame.Text.clear();
        return true;
    }
    size_t used = 0;
    bool found = false;
    const QString description = TId3Text::Decode(encoding, payload + 1, size - 1u, &used, &found);
    if (!found)
        return false;
    const size_t urlStart = 1 + used;
    // At least one byte of address must remain, which also keeps the subtraction below from
    // wrapping.
    if (urlStart >= size)
        return false;
    frame.Description = description;
    frame.Text = TId3Text::DecodeUtf8OrLatin1(payload + urlStart, size - urlStart, nullptr, nullptr);
    return true;
}

// Like ParseTXXXFrame, but three language bytes stand between the encoding and the description, so
// offsets count from 4 instead of 1.
bool TAudioFileWork::ParseCommFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size)
{
    if (size < 4)
        return false;
    const int encoding = payload[0];
    frame.TextEncoding = static_cast<char>(payload[0]);
    // Copies exactly three bytes and adds no terminator, so readers of Language must bound their
    // length, as FrameLog does.
    std::memcpy(frame.Language, payload + 1, 3);
    if (!TId3Text::IsKnownEncoding(encoding)) {
        frame.Description.clear();
        frame.Text.clear();
        return true;
    }
    size_t used = 0;
    bool found = false;
    const QString description = TId3Text::Decode(encoding, payload + 4, size - 4u, &used, &found);
    if (!found)
        return false;
    const size_t textStart = 4 + used;
    const size_t textBytes = size - textStart;
    if (!ValueNonEmpty(encoding, textBytes))
        return false;
    frame.Description = description;
    frame.Text = TId3Text::Decode(encoding, payload + textStart, textBytes);
    return true;
}

// False for a picture frame whose structure is broken (the decoder stops
// there); true otherwise, with DataSize 0 when no picture bytes remain (the
// decoder then drops the frame).
bool TAudioFileWork::ParseApicFrame(TId3FrameDecoded& frame, const unsigned char* d, unsigned int size)
{
    // A zero here would be an empty MIME type, which counts as broken. The search below can
    // therefore start at the third byte.
    if (size < 2 || d[1] == 0)
        return false;
    frame.TextEncoding = static_cast<char>(d[0]);
    const int encoding = d[0];
    const void* zero = std::memchr(d + 2, 0, size - 2u);
    if (zero == nullptr)
        return false;
    // With "image/png" in bytes 1 to 9 the zero is at 10, so the MIME length is 9, the picture
    // type is at 11 and the description starts at 12.
    const size_t mimeEnd = static_cast<size_t>(static_cast<const unsigned char*>(zero) - d);
    frame.MIME = QString::fromUtf8(reinterpret_cast<const char*>(d + 1), static_cast<qsizetype>(mimeEnd - 1));
    size_t pos = mimeEnd + 1;
    if (pos >= size)
        return false;
    frame.PictureType = static_cast<char>(d[pos]);
    ++pos;
    // With an unknown encoding the end of the description cannot be found, so everything after the
    // picture type is taken as picture bytes.
    if (TId3Text::IsKnownEncoding(encoding) && pos < size) {
        size_t used = 0;
        bool found = false;
        if (encoding == 0)
            frame.Description = TId3Text::DecodeUtf8OrLatin1(d + pos, size - pos, &used, &found);
        else
            frame.Description = TId3Text::Decode(encoding, d + pos, size - pos, &used, &found);
        if (!found)
            frame.Description.clear();
        pos += used;
    }
    const size_t pictureBytes = pos < size ? size - pos : 0;
    if (pictureBytes == 0) {
        frame.DataSize = 0;
        return true;
    }
    // The buffer must exist before the copy. A failure here returns false, which ends the decoding
    // of the whole tag.
    if (!frame.CreateBinBuff(static_cast<int>(pictureBytes)))
        return false;
    std::memcpy(frame.Data, d + pos, pictureBytes);
    return true;
}

void TAudioFileWork::FrameLog(TId3FrameDecoded& frame)
{
    // The casts through signed char make the numbers the same on every platform: a byte of 0xFF
    // logs as -1. Picture data appears only as its address and size.
    Log(QStringLiteral("AF FNM='") + frame.Id + QStringLiteral("' FVL='") + frame.Text
        + QStringLiteral("' FDS='") + frame.Description + QStringLiteral("' FLG='")
        // Only COMM frames carry a language; the others hold zero bytes.
        + QString::fromLatin1(frame.Language, qsizetype(qstrnlen(frame.Language, 3))) + QStringLiteral("' FTE='")
        + QString::number(static_cast<int>(static_cast<signed char>(frame.TextEncoding)))
        + QStringLiteral("' FMM='") + frame.MIME + QStringLiteral("' FPT='")
        + QString::number(static_cast<int>(static_cast<signed char>(frame.PictureType)))
        + QStringLiteral("' FPB='") + QString::number(reinterpret_cast<quintptr>(frame.Data))
        + QStringLiteral("' FPS='") + QString::number(frame.DataSize) + QStringLiteral("' FPW='")
        + QString::number(frame.PictureWidth) + QStringLiteral("' FPH='")
        + QString::number(frame.PictureHeight));
    StepPause();
}

// Walks ID3v2.2 frames, whose headers have six bytes: a three-letter id and a three-byte size,
// with no flags. The pointer must be just past the tag header. Running into padding or a short
// rest is success; a frame that reaches past the end is failure.
bool TAudioFileWork::DecodeId3v2_0Frames(QList<TId3FrameDecoded>& frames, const unsigned char* p,
                                         unsigned int length)
{
    if (length <= 9)
        return true;
    quint64 total = 0;
    for (;;) {
        if (length - total < 6)
            return false;
        const unsigned char* header = p + total;
        if (header[0] == 0 && header[1] == 0 && header[2] == 0)
            break;
        // Big-endian with all eight bits of each byte in use: 00 01 02 is 258.
        const quint32 size = (quint32(header[3]) << 16) | (quint32(header[4]) << 8) | quint32(header[5]);
        // The total moves on to the next frame while the header pointer stays on this one.
        // Checking it before any parsing keeps the payload inside the tag and the subtractions
        // from wrapping.
        total += 6u + size;
        if (total > length)
            return false;
        if (size > 0) {
            for (const TV22Map& map : kV22Kept) {
                if (std::memcmp(header, map.from, 3) != 0)
                    continue;
                TId3FrameDecoded frame;
                if (ParseTextFrame(frame, header + 6, size)) {
                    frame.Id = QLatin1String(map.to);
                    frames.append(frame);
                }
                break;
            }
        }
        // A rest of fewer than ten bytes is treated as the end, not as a damaged frame.
        if (length - total < 10)
            break;
    }
    return true;
}

// Takes the whole tag, header included. Returns true when the walk ends at padding, a footer, an
// invalid id or a rest too short for a frame header, and false for a missing marker, a bad size or
// a broken picture. The list is emptied first, so old frames never mix with new ones.
bool TAudioFileWork::DecodeId3Tag(QList<TId3FrameDecoded>& frames, const unsigned char* tag,
                                  unsigned int length, QString& err)
{
    const QString fileTail = QStringLiteral(" '") + mParams.FileName + QLatin1Char('\'');
    err.clear();
    Log(QStringLiteral("id3 size=") + QString::number(length) + fileTail);
    StepPause();
    frames.clear();
    if (tag == nullptr || length <= 10) {
        Log(QStringLiteral("id2 too low size ") + QString::number(length) + QStringLiteral("/10/") + fileTail);
        return false;
    }
    if (std::memcmp(tag, "ID3", 3) != 0)
        return false;
    const unsigned char major = tag[3];
    const unsigned char revision = tag[4];
    const unsigned char tagFlags = tag[5];
    Log(QStringLiteral("Ver=") + Hex(revision) + QLatin1Char('|') + Hex(major) + QStringLiteral(" Flags=")
        + Hex(tagFlags) + fileTail);
    StepPause();

    // Before 2.4, unsynchronisation applies to the whole tag after its header
    // and frame sizes count the restored bytes.
    const bool tagUnsync = (tagFlags & 0x80) != 0;
    // Declared outside the branch because the tag pointer may point into it until the method
    // returns.
    QByteArray restored;
    if (tagUnsync && major < 4) {
        // The header is copied unchanged, so frames start at offset 10 in both cases. The length
        // must follow, as restoring can shorten the data.
        restored = QByteArray(reinterpret_cast<const char*>(tag), 10);
        restored.append(TId3Text::Resynchronise(tag + 10, length - 10u));
        tag = reinterpret_cast<const unsigned char*>(restored.constData());
        length = static_cast<unsigned int>(restored.size());
    }

    if (major == 2 && revision == 0) {
        Log(QStringLiteral("id3 v.2.0 S=10") + fileTail);
        return DecodeId3v2_0Frames(frames, tag + 10, length - 10u);
    }
    Log(QStringLiteral("CP1 offs=10") + fileTail);
    StepPause();
    quint64 off = 10;
    if (tagFlags & 0x40) {
        Log(QStringLiteral("ExtHdr") + fileTail);
        if (length <= 16) {
            Log(QStringLiteral("ExtHdr error P1=16 P2=") + QString::number(length) + fileTail);
            return false;
        }
        // 2.3: a plain size that does not count its own four bytes;
        // 2.4: a synchsafe size of the whole extended header.
        const quint64 extended = major == 3 ? 4ull + TId3Text::BigEndian32(tag + 10)
                                            : quint64(TId3Text::SynchsafeToUInt(tag + 10));
        // The smallest extended header has six bytes. Comparing with what remains after the offset
        // avoids passing the end; a 2.3 size of 6 gives 10 and moves the offset to 20.
        if (extended < 6 || extended > length - off) {
            Log(QStringLiteral("ExtHdr error P1=") + QString::number(off + extended) + QStringLiteral(" P2=")
                + QString::number(length) + fileTail);
            return false;
        }
        off += extended;
    }
    Log(QStringLiteral("CP2 offs=") + QString::number(off) + fileTail);
    StepPause();

    const bool version3 = major == 3;
    while (off + 10 <= length) {
        const unsigned char* h = tag + off;
        const QString id = IdText(h);
        // Bytes that cannot be an id are taken as the end of the frames, and what was decoded so
        // far still counts.
        if (!IsValidId(h)) {
            Log(QStringLiteral("Not valid frame ID=") + id + fileTail);
            return true;
        }
        // Four zero bytes are padding and "3DI" starts a footer; both are normal ends.
        if ((h[0] | h[1] | h[2] | h[3]) == 0 || std::memcmp(h, "3DI", 3) == 0)
            return true;
        const quint64 plain = TId3Text::BigEndian32(h + 4);
        quint64 size = plain;
        // Below 128 both readings agree, and a set top bit rules out a synchsafe number, so only
        // the remaining sizes need a decision. For 00 00 02 01 the plain value is 513 and the
        // synchsafe one 2 * 128 + 1 = 257.
        if (!version3 && !TId3Text::HasTopBitSet(h + 4) && plain >= 128) {
            const quint64 synch = TId3Text::SynchsafeToUInt(h + 4);
            if (off + 10 + synch > length) {
                Log(QStringLiteral(" {chunk size exceed} offs=") + QString::number(off)
                    + QStringLiteral(" FHsz=10 Fsz=") + QString::number(plain) + QStringLiteral(" Next=")
                    + QString::number(off + 10 + plain) + QStringLiteral("  ID=") + id + fileTail);
                return false;
            }
            size = synch;
            // Some writers put plain sizes into 2.4 tags: when the synchsafe
            // reading lands on no frame and the plain one still fits, trust it.
            const quint64 next = off + 10 + synch;
            // The test for four more bytes is needed because IsValidId reads that many.
            if (next + 4 <= length && !IsValidId(tag + next) && off + plain <= length)
                size = plain;
        } else if (version3 || TId3Text::HasTopBitSet(h + 4)) {
            Log(QStringLiteral("Is ID3 v2.3") + fileTail);
        }
        Log(QStringLiteral(" offs=") + QString::number(off) + QStringLiteral(" FHsz=10 Fsz=")
            + QString::number(size) + QStringLiteral(" Next=") + QString::number(off + 10 + size)
            + QStringLiteral("  ID=") + id + fileTail);
        StepPause();
        if (size == 0) {
            off += 10;
            continue;
        }
        // Checks whichever size was chosen above, so it must stay ahead of any access to the
        // payload.
        if (off + 10 + size > length)
            return false;

        const unsigned char* payload = h + 10;
        quint64 payloadSize = size;
        // Moves past the frame before it is examined, so each later continue goes on to the next
        // frame instead of repeating this one.
        off += 10 + size;

        // Frame flags: 2.3 %ijk00000 (compression, encryption, grouping);
        // 2.4 %0h00kmnp (grouping, compression, encryption, unsync, length).
        const unsigned char format = h[9];
        const bool compressed = version3 ? (format & 0x80) : (format & 0x08);
        const bool encrypted = version3 ? (format & 0x40) : (format & 0x04);
        const bool grouped = version3 ? (format & 0x20) : (format & 0x40);
        const bool frameUnsync = !version3 && ((format & 0x02) || tagUnsync);
        const bool lengthIndicator = !version3 && (format & 0x01);
        // Nothing here can unpack or decrypt, so the bytes would be parsed as garbage; the rest of
        // the tag is still read.
        if (compressed || encrypted) {
            Log(QStringLiteral("Skip compressed or encrypted frame ID=") + id + fileTail);
            continue;
        }
        // The optional prefixes have a fixed order: one group byte first, then the four length
        // bytes. Each is taken off only if the payload is long enough.
        if (grouped) {
            if (payloadSize < 1)
                continue;
            payload += 1;
            payloadSize -= 1;
        }
        quint64 declaredLength = 0;
        if (lengthIndicator) {
            if (payloadSize < 4)
                continue;
            declaredLength = TId3Text::SynchsafeToUInt(payload);
            payload += 4;
            payloadSize -= 4;
        }
        // Must live until the parser is done, because the payload pointer may point into it.
        QByteArray frameBytes;
        if (frameUnsync) {
            frameBytes = TId3Text::Resynchronise(payload, payloadSize);
            payload = reinterpret_cast<const unsigned char*>(frameBytes.constData());
            payloadSize = static_cast<quint64>(frameBytes.size());
        }
        if (lengthIndicator) {
            // The declared length counts restored bytes, so it can be compared only after
            // resynchronisation. If 102 bytes remain and 100 are declared, the parser gets 100.
            if (declaredLength > payloadSize)
                continue;   // claims more than the frame holds: damaged
            payloadSize = declaredLength;
        }
        if (payloadSize == 0)
            continue;
        // Fits, because the payload is never longer than the tag, whose length has this same type.
        const unsigned int n = static_cast<unsigned int>(payloadSize);

        TId3FrameDecoded frame;
        frame.Id = id;
        bool kept = false;
        // The exact ids TXXX and WXXX must be tested before the first-letter branches, which would
        // otherwise take them and read their description as part of the value. An id that matches
        // no branch stays unkept and is dropped.
        if (id == QLatin1String("COMM")) {
            kept = ParseCommFrame(frame, payload, n);
        } else if (id == QLatin1String("MCDI")) {
            kept = frame.CreateBinBuff(static_cast<int>(n));
            if (kept)
                std::memcpy(frame.Data, payload, n);
        } else if (id == QLatin1String("TXXX")) {
            kept = ParseTXXXFrame(frame, payload, n);
        } else if (h[0] == 'T') {
            kept = ParseTextFrame(frame, payload, n);
        } else if (id == QLatin1String("WXXX")) {
            kept = ParseWXXXFrame(frame, payload, n);
        } else if (h[0] == 'W') {
            kept = ParseURLFrame(frame, payload, n);
        } else if (id == QLatin1String("APIC")) {
            // Dropping a frame without picture bytes and stopping at a broken one are told apart
            // by DataSize and the return value.
            if (!ParseApicFrame(frame, payload, n))
                return false;
            kept = frame.DataSize > 0;
        }
        if (kept) {
            FrameLog(frame);
            frames.append(frame);
        }
    }
    return true;
}

// Loads a tag for DecodeId3Tag without parsing its frames. The output stays empty unless the
// result is true, and err gets a text only when the file lacks the ID3 marker; other failures
// leave it empty.
bool TAudioFileWork::GetID3TagFromFile(QByteArray& tag, QString path, QString& err)
{
    const QString fileTail = QStringLiteral(" '") + mParams.FileName + QLatin1Char('\'');
    err.clear();
    tag.clear();
    const QFileInfo info(path);
    Log(QStringLiteral("Seek ID3 File size=") + QString::number(info.size()) + fileTail);
    if (info.suffix().toLower() != QLatin1String("mp3"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(10);
    if (header.size() < 10)
        return false;
    if (!header.startsWith("ID3")) {
        err = QStringLiteral("No ID3 (") + path + QLatin1Char(')');
        return false;
    }
    const unsigned char* h = reinterpret_cast<const unsigned char*>(header.constData());
    Log(QStringLiteral(" Version=") + QString::number(h[3]) + QLatin1Char('|') + QString::number(h[4]) + fileTail);
    const quint64 tooBig = 20971510;
    // A set top bit means the size is not synchsafe. One more than the limit is used instead, so
    // the size check below refuses it.
    quint64 d = TId3Text::HasTopBitSet(h + 6) ? tooBig + 1 : TId3Text::SynchsafeToUInt(h + 6);
    // The size in the header leaves out the ten-byte footer, so it is added to have it read too;
    // the decoder stops at its "3DI".
    if (h[5] & 0x10) {
        d += 10;
        Log(QStringLiteral(" footer Len=") + QString::number(d) + fileTail);
    } else {
        Log(QStringLiteral("no footer Len=") + QString::number(d) + fileTail);
    }
    Log(QStringLiteral("TLR=") + QString::number(d + 10) + fileTail);
    // Checked before the read, so a declared size cannot ask for more than the limit in memory.
    if (d > tooBig) {
        Log(QStringLiteral("Too big lengh ID3") + fileTail);
        return false;
    }
    if (d == 0)
        return false;
    const QByteArray body = file.read(static_cast<qint64>(d));
    // A file that ends early gives no tag at all, not a shortened one.
    if (static_cast<quint64>(body.size()) != d)
        return false;
    // The header goes back in front because DecodeId3Tag reads version and flags from it.
    tag = header + body;
    return true;
}
