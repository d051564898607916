// Running the peer tools of a benchmark.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace bench {

// True when the program ran to a normal exit with code 0; its standard
// output into out when given. Its errors go to ours, so a failing peer says why.
inline bool Run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    const bool ok = p.waitForStarted() && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit
                    && p.exitCode() == 0;
    if (out != nullptr)
        *out = p.readAllStandardOutput();
    return ok;
}

} // namespace bench
