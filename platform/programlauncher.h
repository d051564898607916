#pragma once

#include <QString>
#include <QStringList>

// Starting outside programs on a file: never through a shell, so nothing in
// a file name can become a command or an extra argument.

// The arguments of a parameter template: split like a command line (quotes
// group, as QProcess::splitCommand reads them), then every "%inputfile%"
// inside an argument replaced by `file` as it is. The file stays one
// argument whatever it holds; text the file brings in is never read as a
// macro.
QStringList FillInputFileArguments(const QString& Template, const QString& File);

// Starts `program` detached from this process; false with the reason in
// `error` when it could not be started.
bool StartDetachedProgram(const QString& Program, const QStringList& Arguments, QString* Error);
