#pragma once

// The built lunetta as a child process (an argument list, no shell), and
// libdiscid's disc id for the offsets of a request 1, for the tests that run
// the tool whole.

#include "lunettatest.h"

#include "judges.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace lunettatest {

struct TToolRun
{
    bool Finished = false;
    int ExitCode = -1;
    QStringList Lines;
    QByteArray Err;
};

// `environment` ("NAME=value") is added to the test's own.
inline TToolRun RunLunetta(const QStringList& args, const QStringList& environment = {})
{
    TToolRun run;
    QProcess process;
    process.setProgram(QStringLiteral(LUNETTA_PATH));
    process.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& nameValue : environment)
        env.insert(nameValue.section(QLatin1Char('='), 0, 0), nameValue.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start();
    if (!process.waitForStarted(20000))
        return run;
    process.closeWriteChannel();
    run.Finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.Finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.ExitCode = process.exitCode();
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    run.Lines = out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    run.Err = process.readAllStandardError();
    return run;
}

// The disc id libdiscid computes for a request's offsets and length.
inline QString LibdiscidId(const TDiscIdRequest& request)
{
    QStringList offsets;
    for (int offset : request.Offsets)
        offsets << QString::number(offset);
    const judges::TRun run = judges::RunPython(
        QStringLiteral("import sys, libdiscid\n"
                       "n = int(sys.argv[1]); seconds = int(sys.argv[2])\n"
                       "offsets = [int(x) for x in sys.argv[3].split(',')]\n"
                       "print(libdiscid.put(1, n, seconds * 75, offsets).freedb_id)\n"),
        {QString::number(request.Count), QString::number(request.Seconds), offsets.join(QLatin1Char(','))});
    return run.Text();
}

} // namespace lunettatest
