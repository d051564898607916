// The input decoder's tag file (ffmetadata). Beyond the sanitizers: what the
// reader gives, written back with ffmpeg's escapes, reads back the same,
// and every frame of the table, once each, holds a value of one of its own
// keys: as the file holds it, or for the track number trimmed of blanks and
// joined with the trimmed track total as "n/m".

#include "engine/decodertagfile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// ffmpeg's writer escapes "=", ";", "#", "\" and the line feed; a leading
// "[" is escaped here too, or a key such as "[STREAM]" would end the
// global section.
QByteArray Escaped(const QString& text, bool key)
{
    QByteArray out;
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n' || (key && i == 0 && c == '['))
            out.append('\\');
        out.append(c);
    }
    return out;
}

// The keys a frame takes its text from, ignoring case.
QStringList KeysOf(const QString& frameId)
{
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("TPE1"), {QStringLiteral("artist")}},
        {QStringLiteral("TPE2"), {QStringLiteral("album_artist")}},
        {QStringLiteral("TALB"), {QStringLiteral("album")}},
        {QStringLiteral("TIT2"), {QStringLiteral("title")}},
        {QStringLiteral("TCOP"), {QStringLiteral("copyright")}},
        {QStringLiteral("TCON"), {QStringLiteral("genre")}},
        {QStringLiteral("TRCK"), {QStringLiteral("track")}},
        {QStringLiteral("TYER"), {QStringLiteral("year"), QStringLiteral("date"), QStringLiteral("WM/Year")}},
        {QStringLiteral("TPUB"), {QStringLiteral("publisher")}},
        {QStringLiteral("TCOM"), {QStringLiteral("composer")}},
        {QStringLiteral("TSRC"), {QStringLiteral("WM/ISRC")}},
    };
    return keys.value(frameId);
}

// Some entry of one of `keys` holds `text` (after `trim` when set).
bool Held(const QList<TDecoderTag>& tags, const QStringList& keys, const QString& text, bool trim)
{
    for (const TDecoderTag& tag : tags)
        if (keys.contains(tag.Key, Qt::CaseInsensitive) && (trim ? tag.Value.trimmed() : tag.Value) == text)
            return true;
    return false;
}

// A track number is a trimmed track value, or one without "/" joined with a
// trimmed total: "3/12" from "track= 3 " and "TRACKTOTAL=12".
bool HeldTrack(const QList<TDecoderTag>& tags, const QString& text)
{
    const QStringList track{QStringLiteral("track")};
    if (text != text.trimmed())
        return false;
    if (Held(tags, track, text, true))
        return true;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash <= 0 || slash + 1 == text.size())
        return false;
    return Held(tags, track, text.left(slash), true)
           && Held(tags, {QStringLiteral("TRACKTOTAL"), QStringLiteral("TOTALTRACKS")}, text.mid(slash + 1), true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<TDecoderTag> tags = ReadDecoderTagFile(input);
    QByteArray written(";FFMETADATA1\n");
    for (const TDecoderTag& tag : tags)
        written += Escaped(tag.Key, true) + '=' + Escaped(tag.Value, false) + '\n';
    written += "[CHAPTER]\nTIMEBASE=1/1000\ntitle=not global\n";
    const QList<TDecoderTag> again = ReadDecoderTagFile(written);
    if (again.size() != tags.size())
        abort();
    for (qsizetype i = 0; i < tags.size(); ++i)
        if (again.at(i).Key != tags.at(i).Key || again.at(i).Value != tags.at(i).Value)
            abort();
    QStringList seen;
    for (const TDecoderFrameText& frame : DecoderTagFrames(tags, QStringLiteral("Disc"))) {
        if (frame.Text.isEmpty() || frame.FrameId.size() != 4 || seen.contains(frame.FrameId))
            abort();
        seen.append(frame.FrameId);
        const QStringList keys = KeysOf(frame.FrameId);
        if (keys.isEmpty())
            abort();
        const bool held = frame.FrameId == QLatin1String("TRCK") ? HeldTrack(tags, frame.Text)
                          : frame.FrameId == QLatin1String("TALB")
                              ? frame.Text == QLatin1String("Disc") || Held(tags, keys, frame.Text, false)
                              : Held(tags, keys, frame.Text, false);
        if (!held)
            abort();
    }
    return 0;
}
