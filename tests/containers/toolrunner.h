#pragma once

// Runs the independent judges of the container tests (sox, ffmpeg, ffprobe,
// flac, metaflac, Debian's python3 with numpy and mutagen) and reads what
// they write.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <vector>

namespace tools {

inline bool Available(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Runs a program; true when it exits 0. stdout goes to *out when given.
inline bool Run(const QString& program, const QStringList& args, QByteArray* out = nullptr,
                QByteArray* err = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    const QByteArray errors = p.readAllStandardError();
    if (err)
        *err = errors;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(program), errors.constData());
        return false;
    }
    return true;
}

inline QString Python()
{
    return qEnvironmentVariable("TARNWELL_PYTHON", QStringLiteral("/usr/bin/python3"));
}

inline bool RunPython(const QString& script, const QStringList& args, QByteArray* out = nullptr)
{
    return Run(Python(), QStringList{QStringLiteral("-c"), script} + args, out);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// ffmpeg decodes `path` to interleaved little-endian doubles (f64le), the
// level of its own sample format (integers scaled to +-1.0).
inline std::vector<double> DecodeF64(const QString& path, const QStringList& inputOptions = {})
{
    QByteArray raw;
    std::vector<double> out;
    if (!Run(QStringLiteral("ffmpeg"),
             QStringList{QStringLiteral("-v"), QStringLiteral("error")} + inputOptions
                 + QStringList{QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("f64le"),
                               QStringLiteral("-")},
             &raw))
        return out;
    out.resize(static_cast<size_t>(raw.size()) / 8);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<double>(raw.constData() + 8 * i);
    return out;
}

// ffprobe's value of one stream entry ("sample_rate", "channels", ...).
inline QString ProbeStream(const QString& path, const QString& entry)
{
    QByteArray out;
    if (!Run(QStringLiteral("ffprobe"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
              QStringLiteral("-show_entries"), QStringLiteral("stream=") + entry, QStringLiteral("-of"),
              QStringLiteral("default=nw=1:nk=1"), path},
             &out))
        return QString();
    return QString::fromUtf8(out).trimmed();
}

// sox --i with one option (-r rate, -c channels, -s samples, -b bits).
inline QString SoxInfo(const QString& path, const QString& option)
{
    QByteArray out;
    if (!Run(QStringLiteral("sox"), {QStringLiteral("--i"), option, path}, &out))
        return QString();
    return QString::fromUtf8(out).trimmed();
}

} // namespace tools
