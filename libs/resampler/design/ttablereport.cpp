/*
 * Formats the table-quality report as fixed-width text, with one heading and one line per table
 * that sets measured levels against the attenuation in the name.
 */
#include "ttablereport.h"

#include <algorithm>

double TTableReport::Shortfall(const TTableName &name, const TFilterResponse &response)
{
    return std::max(0.0, response.WorstStopLevel + name.Attenuation);
}

QString TTableReport::Header()
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(QStringLiteral("table"), -46)
        .arg(QStringLiteral("N"), 5)
        .arg(QStringLiteral("phase"), -4)
        .arg(QStringLiteral("sum"), 9)
        .arg(QStringLiteral("deviation"), 9)
        .arg(QStringLiteral("pass dB"), 8)
        .arg(QStringLiteral("stop dB"), 8)
        .arg(QStringLiteral("worst dB"), 8)
        .arg(QStringLiteral("short dB"), 8);
}

QString TTableReport::Line(const TTableName &name, const TFilterResponse &response)
{
    // Each arg call fills the lowest marker left, so call order is column order. Widths match
    // those in Header and must change together.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(name.Name, -46)
        .arg(name.Length, 5)
        .arg(name.MinimumPhase ? QStringLiteral("min") : QStringLiteral("lin"), -4)
        .arg(response.Sum, 9, 'f', 5)
        .arg(response.Deviation, 9, 'e', 1)
        .arg(response.PassEdgeLevel, 8, 'f', 3)
        .arg(response.StopEdgeLevel, 8, 'f', 1)
        .arg(response.WorstStopLevel, 8, 'f', 1)
        .arg(Shortfall(name, response), 8, 'f', 1);
}
