#pragma once

#include <QString>

// What a failed conversion step says about the disk it wrote to. The log
// view shows its lines as written, so Log is plain text; the alarm's
// message box shows rich text, so Box carries the emphasis and every
// outside text in it (the output path) escaped. Box is empty when the
// space was not judged low: then only the figure is logged.
struct TDiskSpaceReport
{
    QString Log;
    QString Box;
};

// `outFile` is the file or folder the step was writing; `freeBytes` the
// bytes free on its volume (-1 unknown, shown as 0); `suggestion`, plain
// text, is added on a line of its own to a low-space report.
TDiskSpaceReport DiskSpaceReport(const QString& outFile, qint64 freeBytes, bool low,
                                 const QString& suggestion = QString());
