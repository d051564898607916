// TWavWork: the broadcast-wave "bext" chunk (EBU Tech 3285): a 602-byte
// fixed part, then the coding history as CR LF terminated lines, a zero byte
// and a pad to even size.

#include "containers/twavwork.h"

#include <QDateTime>

#include <cstring>
#include <new>

// Builds and edits the bext payload held in a TChunk and converts its fixed fields to and from
// strings. CreateBextChunk and ModifyBextChunk both stamp the template through StampBext before
// ToBytes lays it out, so mSampleRate must be set by then. CreateCodingHistory returns a line
// without CR LF, which those two methods append. The payload is a new[] array owned by the chunk
// and is released with delete[] when a new one takes its place.
void TWavWork::StampBext(TBextChunkForFileRead& tmpl, quint32 sampleRate)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray date = now.date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QByteArray time = now.time().toString(QStringLiteral("hh:mm:ss")).toLatin1();
    // Ten and eight characters fill these fields exactly, so no terminator is stored and readers
    // must stop at the field width.
    std::memcpy(tmpl.OriginationDate, date.constData(), qMin<int>(10, date.size()));
    std::memcpy(tmpl.OriginationTime, time.constData(), qMin<int>(8, time.size()));
    const QTime t = now.time();
    const quint64 seconds = static_cast<quint64>(t.hour()) * 3600 + static_cast<quint64>(t.minute()) * 60
                            + static_cast<quint64>(t.second());
    // Broadcast-wave readers take the time reference in samples since
    // midnight.
    const quint64 samples = seconds * sampleRate;
    // The product can pass 32 bits: noon at 192,000 Hz is 43,200 * 192,000 = 8,294,400,000
    // samples, stored as high 1 and low 3,999,432,704.
    tmpl.TimeReferenceLow = static_cast<quint32>(samples);
    tmpl.TimeReferenceHigh = static_cast<quint32>(samples >> 32);
}

// The template comes by value, so the caller's copy keeps its old date and time. If the allocation
// fails, the chunk's Data and Size stay as they were, though its Id is already set.
bool TWavWork::CreateBextChunk(TChunk& chunk, TBextChunkForFileRead tmpl, QString history, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    std::memcpy(chunk.Id, "bext", 4);
    QByteArray text;
    if (!history.isEmpty())
        text = (history + QStringLiteral("\r\n")).toUtf8();
    const quint64 length = static_cast<quint64>(text.size());
    // The payload itself includes the pad: 11 bytes of text give 602 + 11 + 1 = 614.
    const quint64 size = TBextChunkForFileRead::kSize + length + (length & 1u);
    unsigned char* p = new (std::nothrow) unsigned char[size];
    if (p == nullptr)
        return false;
    std::memset(p, 0, size);
    StampBext(tmpl, mSampleRate);
    tmpl.ToBytes(p);
    if (length > 0)
        std::memcpy(p + TBextChunkForFileRead::kSize, text.constData(), length);
    delete[] chunk.Data;
    chunk.Data = p;
    chunk.Size = static_cast<quint32>(size);
    return true;
}

// Works on the caller's template through the pointer, so the new stamp is visible there
// afterwards. A null template keeps the old fixed part, date included, and an empty line keeps the
// history.
bool TWavWork::ModifyBextChunk(TChunk* chunk, TBextChunkForFileRead* tmpl, QString line, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    // ToBytes writes kSize bytes straight into the chunk, so a shorter payload must be refused
    // before that.
    if (chunk == nullptr || std::memcmp(chunk->Id, "bext", 4) != 0 || chunk->Data == nullptr
        || chunk->Size < static_cast<quint32>(TBextChunkForFileRead::kSize))
        return false;
    if (tmpl != nullptr) {
        StampBext(*tmpl, mSampleRate);
        tmpl->ToBytes(chunk->Data);
    }
    if (line.isEmpty())
        return true;
    QString history;
    if (chunk->Size > static_cast<quint32>(TBextChunkForFileRead::kSize)) {
        const char* start = reinterpret_cast<const char*>(chunk->Data + TBextChunkForFileRead::kSize);
        const int room = static_cast<int>(chunk->Size - TBextChunkForFileRead::kSize);
        // The old text ends at its first zero or at the end of the payload, which drops the former
        // terminator and pad.
        history = QString::fromUtf8(start, static_cast<int>(qstrnlen(start, static_cast<uint>(room))));
        // The last old line must end in CR LF or the new one would run into it; a lone CR or LF is
        // replaced by the pair.
        if (!history.endsWith(QStringLiteral("\r\n"))) {
            if (history.endsWith(QLatin1Char('\n')) || history.endsWith(QLatin1Char('\r')))
                history.chop(1);
            history += QStringLiteral("\r\n");
        }
    }
    const QByteArray text = (history + line + QStringLiteral("\r\n")).toUtf8();
    // One zero follows the text, then the size is rounded up to even: 20 bytes of text give 623,
    // stored as 624.
    quint64 size = TBextChunkForFileRead::kSize + static_cast<quint64>(text.size()) + 1;
    size += size & 1u;
    unsigned char* p = size <= 0xFFFFFFFFull ? new (std::nothrow) unsigned char[size] : nullptr;
    if (p == nullptr) {
        // Unlike the refusals above, this failure empties the chunk, so the caller must not expect
        // the old payload to survive.
        delete[] chunk->Data;
        chunk->Data = nullptr;
        chunk->Size = 0;
        return false;
    }
    std::memset(p, 0, size);
    // The old payload already holds the stamped template if one was given, so it is copied before
    // being freed.
    std::memcpy(p, chunk->Data, TBextChunkForFileRead::kSize);
    std::memcpy(p + TBextChunkForFileRead::kSize, text.constData(), static_cast<size_t>(text.size()));
    delete[] chunk->Data;
    chunk->Data = p;
    chunk->Size = static_cast<quint32>(size);
    return true;
}

// Stereo, 24 bits at 48,000 Hz without a process code gives "A=PCM,F=48000,W=24,M=stereo,".
// Channel counts other than 1 and 2 get no M item.
QString TWavWork::CreateCodingHistory()
{
    QString line = QStringLiteral("A=PCM,F=") + QString::number(mSampleRate) + QStringLiteral(",W=")
                   + QString::number(mBitDepth) + QStringLiteral(",");
    if (mChannels == 1)
        line += QStringLiteral("M=mono,");
    else if (mChannels == 2)
        line += QStringLiteral("M=stereo,");
    if (!mWavParams.BWFProcessCode.isEmpty())
        line += QStringLiteral("T=") + mWavParams.BWFProcessCode + QStringLiteral(",");
    return line;
}

QString TWavWork::ConvertBWFStrToQString(const unsigned char* src, unsigned long width)
{
    if (src == nullptr)
        return QString();
    const char* text = reinterpret_cast<const char*>(src);
    return QString::fromUtf8(text, static_cast<int>(qstrnlen(text, static_cast<uint>(width))));
}

// Returns true on every path, so a shortened text is not reported to the caller.
bool TWavWork::ConvertQStringToBWFStr(unsigned char* dst, unsigned long width, QString text)
{
    if (dst == nullptr || width == 0)
        return true;
    if (text.isEmpty()) {
        dst[0] = 0;
        return true;
    }
    const QByteArray bytes = text.toUtf8();
    const unsigned long length = static_cast<unsigned long>(bytes.size());
    // With width 32, 31 ASCII letters and a two-byte character make 33 bytes: byte 32 is a
    // continuation byte, so n drops to 31 and the last field byte becomes zero.
    unsigned long n = qMin(length, width);
    // A text longer than the field ends at the last whole character that
    // fits: never in the middle of a character's UTF-8 bytes.
    while (n > 0 && n < length && (static_cast<unsigned char>(bytes.at(static_cast<int>(n))) & 0xC0u) == 0x80u)
        --n;
    std::memcpy(dst, bytes.constData(), n);
    if (n < width)
        std::memset(dst + n, 0, width - n);
    return true;
}

// Takes the bytes only when their count equals len. Any other count zeroes the field, which is a
// success for empty input and a failure otherwise.
bool TWavWork::ConvertQByteArrayToBWFUMID(unsigned char* dst, unsigned long len, QByteArray bytes)
{
    if (static_cast<unsigned long>(bytes.size()) == len) {
        if (len > 0)
            std::memcpy(dst, bytes.constData(), len);
        return true;
    }
    if (len > 0)
        std::memset(dst, 0, len);
    return bytes.isEmpty();
}

QString TWavWork::ConvertBWFUMIDToStr(const unsigned char* src, unsigned long len)
{
    QString text;
    for (unsigned long i = 0; i < len; ++i)
        text += QString::asprintf("%02x", src[i]);
    return text;
}

// Hyphens are ignored and digits beyond len are dropped. Bytes the text does not reach keep their
// content, and a bad digit returns false with the bytes before it already written.
bool TWavWork::ConvertStrToBWFUMID(unsigned char* dst, unsigned long len, QString text)
{
    text.remove(QLatin1Char('-'));
    if (text.isEmpty() || len == 0)
        return true;
    const auto digit = [](QChar c) -> int {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9') return u - '0';
        if (u >= 'a' && u <= 'f') return u - 'a' + 10;
        if (u >= 'A' && u <= 'F') return u - 'A' + 10;
        return -1;
    };
    unsigned long out = 0;
    for (int i = 0; i + 1 < text.size() + 1 && out < len; i += 2) {
        const int high = digit(text[i]);
        if (high < 0)
            return false;
        if (i + 1 >= text.size()) {
            // A single last digit is the high half of its byte: "ABC" is stored as AB C0.
            dst[out] = static_cast<unsigned char>(high << 4);
            return true;
        }
        const int low = digit(text[i + 1]);
        if (low < 0)
            return false;
        dst[out++] = static_cast<unsigned char>((high << 4) | low);
    }
    return true;
}
