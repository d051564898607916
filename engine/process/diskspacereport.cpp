/*
 * Words a failed conversion step twice from the same pieces, once for the log and, only when space
 * was judged low, once more with markup for the message box.
 */
#include "engine/process/diskspacereport.h"

#include <QLocale>

TDiskSpaceReport DiskSpaceReport(const QString& outFile, qint64 freeBytes, bool low, const QString& suggestion)
{
    // 1048576 bytes make one Mbyte and the division drops the remainder, so 1572864 free bytes
    // read as 1, and an unknown -1 is held at 0.
    const QString mbytes = QLocale().toString(freeBytes < 0 ? 0 : freeBytes / 1048576);
    const QString available = QStringLiteral("Available disk space is ") + mbytes + QStringLiteral(" Mbytes");
    const auto head = [](const QString& path) {
        return QStringLiteral("Error: conversion to '") + path + QStringLiteral("'.\n");
    };
    TDiskSpaceReport report;
    if (!low) {
        report.Log = head(outFile) + available + QLatin1Char('.');
        return report;
    }
    const QString cause = QStringLiteral("Possibly low disk space.\n");
    report.Log = head(outFile) + cause + available + QLatin1Char('.')
                 + (suggestion.isEmpty() ? QString() : QLatin1Char('\n') + suggestion);
    report.Box = head(outFile.toHtmlEscaped()) + cause + QStringLiteral("<b>") + available + QStringLiteral("</b>.")
                 + (suggestion.isEmpty() ? QString()
                                         : QStringLiteral("\n<b>") + suggestion.toHtmlEscaped() + QStringLiteral("</b>"));
    return report;
}
