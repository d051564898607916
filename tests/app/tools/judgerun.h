#pragma once

// Runs the outside judges of the network tests (curl, cmp, sha256sum). The
// responder serves from a thread of its own, so blocking here is safe.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace downloadtest {

// The program's exit code, or -1 when it did not start or end within 60 s.
inline int RunJudge(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// cmp's verdict: the two files hold the same bytes.
inline bool SameBytes(const QString& a, const QString& b)
{
    return RunJudge(QStringLiteral("cmp"), {QStringLiteral("--silent"), a, b}) == 0;
}

// sha256sum's digest of the file, lower-case hex; empty when it fails.
inline QString Sha256Sum(const QString& path)
{
    QByteArray out;
    if (RunJudge(QStringLiteral("sha256sum"), {QStringLiteral("--"), path}, &out) != 0)
        return QString();
    return QString::fromLatin1(out.left(out.indexOf(' ')));
}

} // namespace downloadtest
