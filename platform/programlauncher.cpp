/*
 * Turns a parameter template into an argument list and starts a detached program from such a list.
 */
#include "platform/programlauncher.h"

#include <QProcess>

QStringList FillInputFileArguments(const QString& Template, const QString& File)
{
    const QString macro = QStringLiteral("%inputfile%");
    QStringList arguments;
    // Splitting comes before filling, so a blank in File cannot split an argument: "-i
    // %inputfile%" with "a b.wav" gives "-i" and "a b.wav".
    for (const QString& part : QProcess::splitCommand(Template)) {
        QString filled;
        qsizetype from = 0;
        for (qsizetype at = part.indexOf(macro); at >= 0; at = part.indexOf(macro, from)) {
            filled += part.mid(from, at - from) + File;
            from = at + macro.size();
        }
        filled += part.mid(from);
        arguments << filled;
    }
    return arguments;
}

bool StartDetachedProgram(const QString& Program, const QStringList& Arguments, QString* Error)
{
    QProcess process;
    process.setProgram(Program);
    process.setArguments(Arguments);
    // The program reads end of file at once instead of sharing this process's input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (Error)
        *Error = process.errorString();
    return false;
}
