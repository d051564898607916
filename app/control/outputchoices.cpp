/*
 * Maps the text of a format choice to a kind, and the kind to the rates and bit depths offered for
 * it. Callers ask OutFormatKindOf() first and hand its result to the two list functions. No state
 * is kept but one constant rate table.
 */
#include "app/control/outputchoices.h"

#include "engine/process/programpath.h"

TOutFormatKind OutFormatKindOf(const QString& formatText)
{
    const QString format = formatText.toLower().trimmed();
    if (format == QLatin1String("dsf"))
        return TOutFormatKind::Dsd;
    if (format == QLatin1String("flac"))
        return TOutFormatKind::Flac;
    if (format == QLatin1String("aiff") || format == QLatin1String("aif") || format == QLatin1String("wav")
        || format == QLatin1String("rf64"))
        return TOutFormatKind::Pcm;
    return TOutFormatKind::External;
}

QList<int> NativeOutRates(TOutFormatKind kind)
{
    // The ascending order matters: the Flac case takes its rates by position, not by value.
    static const QList<int> pcm{44100,  48000,  88200,  96000,  176400,  192000,
                                352800, 384000, 705600, 768000, 1411200, 1536000};
    switch (kind) {
    case TOutFormatKind::Dsd:
        return {2822400, 5644800, 11289600, 22579200, 45158400};
    case TOutFormatKind::Flac:
        // The first eight entries, 44100 to 384000. A rate added to the table below 384000 moves
        // this cut.
        return pcm.mid(0, 8);
    case TOutFormatKind::Pcm:
        return pcm;
    case TOutFormatKind::External:
        break;
    }
    return {};
}

QStringList NativeOutBitDepths(TOutFormatKind kind)
{
    switch (kind) {
    case TOutFormatKind::Dsd:
        return {QStringLiteral("1 bit")};
    case TOutFormatKind::Flac:
        return {QStringLiteral("16 bit"), QStringLiteral("24 bit"), QStringLiteral("32 bit")};
    case TOutFormatKind::Pcm:
        return {QStringLiteral("16 bit"),       QStringLiteral("24 bit"), QStringLiteral("32 bit"),
                QStringLiteral("32 bit float"), QStringLiteral("64 bit"), QStringLiteral("64 bit float")};
    case TOutFormatKind::External:
        break;
    }
    return {};
}

QString ResolveCodecProgramPath(QString exe, const QString& appDir)
{
    return NormalizeAppPath(exe, appDir);
}

int CarriedPosition(int remembered, int count)
{
    // Position 4 of 5 items stays 4, position 5 falls back to 0; an empty list gives 0 as well.
    return remembered >= 0 && remembered < count ? remembered : 0;
}
