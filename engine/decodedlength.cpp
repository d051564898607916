#include "engine/decodedlength.h"

#include <QRegularExpression>
#include <QStringList>

double AnnouncedSeconds(const QString& text)
{
    if (text.contains(QLatin1String("Estimating duration from bitrate")))
        return -1.0;
    static const QRegularExpression duration(
        QStringLiteral("Duration: *([0-9]+):([0-9]{1,2}):([0-9]{1,2}(?:\\.[0-9]+)?) *,"));
    const qsizetype at = text.indexOf(QLatin1String("Duration: "));
    if (at < 0)
        return -1.0;
    const QRegularExpressionMatch m = duration.match(text, at, QRegularExpression::NormalMatch,
                                                     QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return -1.0;
    return m.captured(1).toDouble() * 3600.0 + m.captured(2).toDouble() * 60.0 + m.captured(3).toDouble();
}

QString FirstErrorLine(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    for (const QString& line : text.split(breaks, Qt::SkipEmptyParts))
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            return line.trimmed();
    return QString();
}

bool DecodedClearlyShort(double announced, double decoded)
{
    if (announced < 0.0 || decoded < 0.0)
        return false;
    const double missing = announced - decoded;
    return missing > 0.5 && missing > 0.01 * announced;
}
