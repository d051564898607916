// The input decoder's tag file (ffmetadata). Beyond the sanitizers: what the
// reader gives, written back with ffmpeg's escapes, reads back the same,
// and the frames of the table take only values the file holds.

#include "engine/decodertagfile.h"

#include <QByteArray>
#include <QString>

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
    for (const TDecoderFrameText& frame : DecoderTagFrames(tags, QStringLiteral("Disc"))) {
        if (frame.Text.isEmpty() || frame.FrameId.size() != 4)
            abort();
        bool held = frame.Text == QLatin1String("Disc");
        for (const TDecoderTag& tag : tags)
            held = held || tag.Value == frame.Text;
        if (!held)
            abort();
    }
    return 0;
}
