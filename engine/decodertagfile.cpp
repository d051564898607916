/*
 * Parses the bytes of an ffmetadata file into key and value pairs and turns these into text
 * frames. ReadDecoderTagFile removes the escapes of a line but remembers which bytes had one,
 * since comment marks, section names and the separator count only when unescaped. DecoderTagFrames
 * then looks keys up through DecoderTagValue, trying fallback keys where a value is empty.
 */
#include "engine/decodertagfile.h"

namespace {

// A line with its escapes still in it; `escaped[i]` tells whether byte i
// followed a backslash (the backslash itself is dropped).
struct TRawLine
{
    QByteArray Bytes;
    // Runs parallel to Bytes: both grow by one entry per byte kept, so one index serves both.
    QList<bool> Escaped;
};

QString DecodedPart(const TRawLine& line, qsizetype from, qsizetype to)
{
    // Decoding waits until the line is split. The cut is at an ASCII "=", which never occurs
    // inside a multi-byte UTF-8 sequence, so no character is torn.
    return QString::fromUtf8(line.Bytes.constData() + from, to - from);
}

bool StartsSection(const TRawLine& line)
{
    // `n` must be the length of `word`. One escaped byte within the word makes the line ordinary
    // text, so reading goes on past "\[STREAM]".
    const auto unescapedPrefix = [&line](const char* word, qsizetype n) {
        if (line.Bytes.size() < n || !line.Bytes.startsWith(word))
            return false;
        for (qsizetype i = 0; i < n; ++i)
            if (line.Escaped.at(i))
                return false;
        return true;
    };
    return unescapedPrefix("[STREAM]", 8) || unescapedPrefix("[CHAPTER]", 9);
}

} // namespace

QList<TDecoderTag> ReadDecoderTagFile(const QByteArray& bytes)
{
    QList<TDecoderTag> tags;
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    TRawLine line;
    while (pos < size) {
        line.Bytes.clear();
        line.Escaped.clear();
        // One line: up to an unescaped line feed; a backslash keeps the
        // next byte, whatever it is.
        while (pos < size) {
            char c = bytes.at(pos++);
            bool escaped = false;
            if (c == '\\') {
                // A lone backslash at the end of the data is dropped; the line gathered so far is
                // still evaluated below.
                if (pos >= size)
                    break;
                c = bytes.at(pos++);
                escaped = true;
            } else if (c == '\n') {
                break;
            }
            line.Bytes.append(c);
            line.Escaped.append(escaped);
        }
        // Also guards first() and at(0) below, which need at least one byte.
        if (line.Bytes.isEmpty())
            continue;
        if (!line.Escaped.first() && (line.Bytes.at(0) == ';' || line.Bytes.at(0) == '#'))
            continue;
        if (StartsSection(line))
            break;
        qsizetype equals = -1;
        for (qsizetype i = 0; i < line.Bytes.size(); ++i) {
            if (line.Bytes.at(i) == '=' && !line.Escaped.at(i)) {
                equals = i;
                break;
            }
        }
        if (equals < 0)
            continue;
        // The line "comment=a\=b\;c" is split at byte 7, giving the key "comment" and the value
        // "a=b;c". An empty value is still listed.
        tags.append({DecodedPart(line, 0, equals), DecodedPart(line, equals + 1, line.Bytes.size())});
    }
    return tags;
}

QString DecoderTagValue(const QList<TDecoderTag>& tags, QStringView key)
{
    // Searching from the end makes the last of several equal keys win, even if its value is empty.
    for (qsizetype i = tags.size() - 1; i >= 0; --i)
        if (QStringView(tags.at(i).Key).compare(key, Qt::CaseInsensitive) == 0)
            return tags.at(i).Value;
    return QString();
}

QList<TDecoderFrameText> DecoderTagFrames(const QList<TDecoderTag>& tags, const QString& discName)
{
    QList<TDecoderFrameText> frames;
    // Skipping empty texts here lets the calls below pass lookups on unchecked.
    const auto add = [&frames](const char* id, const QString& text) {
        if (!text.isEmpty())
            frames.append({QLatin1String(id), text});
    };
    add("TPE1", DecoderTagValue(tags, u"artist"));
    add("TPE2", DecoderTagValue(tags, u"album_artist"));
    QString album = DecoderTagValue(tags, u"album");
    if (album.isEmpty())
        album = discName;
    add("TALB", album);
    add("TIT2", DecoderTagValue(tags, u"title"));
    add("TCOP", DecoderTagValue(tags, u"copyright"));
    add("TCON", DecoderTagValue(tags, u"genre"));
    QString track = DecoderTagValue(tags, u"track").trimmed();
    // A track that already holds a "/" is kept as it is. Otherwise "3" with a total of "12"
    // becomes "3/12", and stays "3" without a total. A total without a track gives no frame.
    if (!track.isEmpty() && !track.contains(QLatin1Char('/'))) {
        // Vorbis-comment inputs keep the count apart.
        QString total = DecoderTagValue(tags, u"TRACKTOTAL").trimmed();
        if (total.isEmpty())
            total = DecoderTagValue(tags, u"TOTALTRACKS").trimmed();
        if (!total.isEmpty())
            track += QLatin1Char('/') + total;
    }
    add("TRCK", track);
    QString year = DecoderTagValue(tags, u"year");
    if (year.isEmpty())
        year = DecoderTagValue(tags, u"date");
    if (year.isEmpty())
        year = DecoderTagValue(tags, u"WM/Year");
    add("TYER", year);
    add("TPUB", DecoderTagValue(tags, u"publisher"));
    add("TCOM", DecoderTagValue(tags, u"composer"));
    add("TSRC", DecoderTagValue(tags, u"WM/ISRC"));
    return frames;
}
