// The reader of an outside decoder's console text that judges its output's
// length, on any text. Beyond the sanitizers it checks what the readers
// promise:
// - a length is unknown (-1, no stream) or a finite time of at least 0 that
//   belongs to a stream the input's description lists; none without an
//   "Input #0, " line, an estimate only where the text says it estimated;
// - an error line is empty or a trimmed line of the text that began at the
//   margin and begins with "error" (any case), itself or after
//   "[component @ 0x…] " prefixes: never a description, tag or stream line;
// - the verdict refuses only a result clearly short of a known length, an
//   estimate only together with the decoder's errors, never an unknown one;
// - ffprobe's answer and a time read as -1 or a finite time of at least 0.

#include "engine/decodedlength.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool Time(double seconds)
{
    return seconds == -1.0 || (std::isfinite(seconds) && seconds >= 0.0);
}

bool IsHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The line past its "[name @ 0x1f] " prefixes, walked by hand (the reader
// uses a pattern); null when a prefix is malformed.
QString PastPrefixes(QString line)
{
    while (line.startsWith(QLatin1Char('['))) {
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        const qsizetype at = line.lastIndexOf(QLatin1String(" @ 0x"), close);
        if (close < 0 || at < 1 || close == at + 5)
            return QString();
        for (qsizetype i = at + 5; i < close; ++i)
            if (!IsHex(line.at(i)))
                return QString();
        for (qsizetype i = 1; i < at; ++i)
            if (line.at(i) == QLatin1Char('['))
                return QString();
        qsizetype next = close + 1;
        while (next < line.size() && line.at(next) == QLatin1Char(' '))
            ++next;
        line = line.mid(next);
    }
    return line;
}

bool AtMargin(const QString& text, const QString& line)
{
    return text.startsWith(line) || text.contains(QLatin1Char('\n') + line) || text.contains(QLatin1Char('\r') + line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const TAnnouncedLength announced = AnnouncedLength(text);
    using TKind = TAnnouncedLength::TKind;
    if (!Time(announced.Seconds) || (announced.Kind == TKind::Unknown) != (announced.Seconds == -1.0))
        std::abort();
    if (announced.Stream < -1)
        std::abort();
    if (announced.Stream >= 0
        && !text.contains(QStringLiteral("  Stream #0:") + QString::number(announced.Stream)))
        std::abort();
    if (announced.Kind != TKind::Unknown && (announced.Stream < 0 || !AtMargin(text, QStringLiteral("Input #0, "))))
        std::abort();
    if (announced.Kind == TKind::Estimated && !text.contains(QLatin1String("Estimating duration from bitrate")))
        std::abort();

    const QString line = FirstErrorLine(text);
    if (!line.isEmpty()) {
        if (line != line.trimmed() || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))
            || !AtMargin(text, line))
            std::abort();
        const QString said = line.startsWith(QLatin1Char('[')) ? PastPrefixes(line) : line;
        if (!said.startsWith(QLatin1String("error"), Qt::CaseInsensitive))
            std::abort();
    }

    // The verdict on an unknown, an equal, a far shorter and a slightly
    // shorter result, with and without the decoder's errors.
    for (const bool errors : {false, true}) {
        for (const double decoded : {-1.0, announced.Seconds, 0.0, announced.Seconds - 0.4}) {
            const TDecodedVerdict verdict = JudgeDecodedLength(announced, decoded, errors);
            if (verdict == TDecodedVerdict::Short
                && (announced.Kind == TKind::Unknown || decoded < 0.0 || !(decoded < announced.Seconds - 0.5)
                    || (announced.Kind == TKind::Estimated && !errors)))
                std::abort();
            if (verdict == TDecodedVerdict::Whole && announced.Kind != TKind::Exact)
                std::abort();
        }
        if (announced.Kind == TKind::Exact && announced.Seconds > 100.0
            && JudgeDecodedLength(announced, 0.0, errors) != TDecodedVerdict::Short)
            std::abort();
        if (announced.Kind == TKind::Estimated && announced.Seconds > 100.0
            && JudgeDecodedLength(announced, 0.0, errors) != (errors ? TDecodedVerdict::Short : TDecodedVerdict::NotChecked))
            std::abort();
    }
    if (DecodedClearlyShort(announced.Seconds, -1.0) || DecodedClearlyShort(announced.Seconds, announced.Seconds))
        std::abort();

    if (!Time(ProbedSeconds(bytes)) || !Time(TimeSeconds(text.left(64))))
        std::abort();
    return 0;
}
