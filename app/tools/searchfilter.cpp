/*
 * Reads sample rates and bit depths back out of list captions and gathers them, with the file
 * extensions, into one search filter.
 */
#include "app/tools/searchfilter.h"

qint32 SampleRateFromCaption(const QString& caption)
{
    // Without "Hz" indexOf gives -1 and left(-1) returns the whole caption, so "44 100" still
    // reads as 44100.
    QString number = caption.left(caption.indexOf(QLatin1String("Hz")));
    number.remove(QLatin1Char(' '));
    bool ok = false;
    const qint32 rate = number.toInt(&ok);
    return ok ? rate : 0;
}

TBitDepth BitDepthFromCaption(const QString& caption)
{
    TBitDepth depth;
    depth.FloatPoint = caption.contains(QLatin1String("float"));
    QString number = caption;
    // Spaces go last: both words are matched with their leading space, so removing spaces first
    // would leave "32bitfloat" and a depth of 0.
    number.remove(QLatin1String(" float")).remove(QLatin1String(" bit")).remove(QLatin1Char(' '));
    bool ok = false;
    const qint32 bits = number.toInt(&ok);
    depth.BitDepth = ok ? bits : 0;
    return depth;
}

TSearchFilesTool::TFilter BuildSearchFilter(const QStringList& extensions, const QStringList& selectedExtensions,
                                            const QStringList& selectedRates, const QStringList& selectedDepths)
{
    TSearchFilesTool::TFilter filter;
    filter.Extensions = selectedExtensions.isEmpty() ? extensions : selectedExtensions;
    for (const QString& caption : selectedRates)
        filter.SampleRates.append(SampleRateFromCaption(caption));
    for (const QString& caption : selectedDepths)
        filter.BitDepths.append(BitDepthFromCaption(caption));
    return filter;
}
