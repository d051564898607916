// The reader of an outside decoder's console text that judges its output's
// length, on any text. Beyond the sanitizers it checks what the readers
// promise: a length is -1 or a finite time of at least 0, and -1 whenever
// the text has no "Duration: "; an error line is empty or a trimmed line of
// the text that speaks of an error.

#include "engine/decodedlength.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const double announced = AnnouncedSeconds(text);
    if (announced != -1.0 && !(std::isfinite(announced) && announced >= 0.0))
        std::abort();
    if (!text.contains(QLatin1String("Duration: ")) && announced != -1.0)
        std::abort();
    const QString line = FirstErrorLine(text);
    if (!line.isEmpty()
        && (!line.contains(QLatin1String("error"), Qt::CaseInsensitive) || line != line.trimmed()
            || !text.contains(line) || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))))
        std::abort();
    // Any announced length against an empty, an equal and a far shorter result.
    if (DecodedClearlyShort(announced, -1.0) || DecodedClearlyShort(announced, announced))
        std::abort();
    if (announced > 100.0 && !DecodedClearlyShort(announced, 0.0))
        std::abort();
    return 0;
}
