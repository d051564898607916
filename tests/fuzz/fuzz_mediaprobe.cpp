// The media probe's reader of ffmpeg's description, on any text. Beyond the
// sanitizers it checks what the reader promises: numbers it takes are -1 or
// what a well-formed line can give (a layout or count of channels above 0,
// a duration of at least 0), and a text without the markers gives nothing.

#include "app/codecs/taoverview.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TMediaProbeInfo info = ParseMediaProbeText(text);
    if (info.Channels == 0 || info.Channels < -1)
        std::abort();
    if (info.Duration_s < 0.0 && info.Duration_s != -1.0)
        std::abort();
    if (!text.contains(QLatin1String("Stream #")) && (info.SampleRate != -1 || info.Channels != -1
                                                      || info.BitsPerSample != -1))
        std::abort();
    if (!text.contains(QLatin1String("Duration: ")) && info.Duration_s != -1.0)
        std::abort();
    if (!text.contains(QLatin1String("Metadata:")) && !(info.Title.isEmpty() && info.Artist.isEmpty()))
        std::abort();
    return 0;
}
