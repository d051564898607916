#pragma once

// The independent judges of the tests: programs no one here wrote (ffmpeg,
// ffprobe, sox, flac, metaflac) and Debian's Python with numpy and mutagen.
// They are started with an argument list, never through a shell. A judge
// that cannot start, overruns its time or exits non-zero fails the test with
// its command line, its exit status and what it wrote to stderr:
//
//     const judges::TRun probe = judges::Run("ffprobe", {"-v", "error", ..., path});
//     JUDGE_VERIFY(probe);
//     QCOMPARE(probe.Text(), QStringLiteral("44100"));
//
// scripts/install-deps.sh --test installs every judge, so a missing one is a
// broken machine, not a reason to skip: a test names the programs it needs
// in initTestCase() with JUDGES_REQUIRE("ffmpeg", "sox", judges::Python())
// and fails there, saying which are missing.
//
// ctest hands every test TARNWELL_PYTHON (the interpreter the build found)
// and TARNWELL_SOURCE_DIR; a test started by hand needs both set the same way.

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtEndian>

#include <vector>

namespace judges {

// How one judge runs. Set with the chained setters:
//     judges::Run("sox", args, judges::TOptions().Within(300).Feed(bytes))
struct TOptions
{
    QByteArray Input;              // written to stdin, which is then closed
    int TimeLimit_s = 120;         // the judge is killed after it
    QStringList Environment;       // "NAME=value", added to the test's own
    QString WorkingFolder;         // empty: the test's own

    TOptions& Feed(const QByteArray& bytes) { Input = bytes; return *this; }
    TOptions& Within(int seconds) { TimeLimit_s = seconds; return *this; }
    TOptions& With(const QString& nameValue) { Environment.append(nameValue); return *this; }
    TOptions& In(const QString& folder) { WorkingFolder = folder; return *this; }
};

// What one run of a judge gave.
struct TRun
{
    QStringList Command;           // program, then its arguments
    bool Started = false;
    bool TimedOut = false;
    bool Crashed = false;
    int ExitCode = -1;
    QByteArray Out;                // stdout
    QByteArray Err;                // stderr
    QString Refusal;               // why it was not even started

    bool Ok() const { return Started && !TimedOut && !Crashed && ExitCode == 0; }
    explicit operator bool() const { return Ok(); }

    // Why the run failed, "" when it did not: command, status and stderr.
    QString Failure() const
    {
        if (Ok())
            return QString();
        QString status;
        if (!Refusal.isEmpty())
            status = Refusal;
        else if (!Started)
            status = QStringLiteral("could not be started (not installed?)");
        else if (TimedOut)
            status = QStringLiteral("killed after its time limit");
        else if (Crashed)
            status = QStringLiteral("crashed");
        else
            status = QStringLiteral("exit code %1").arg(ExitCode);
        QString command = Command.join(QLatin1Char(' '));
        if (command.size() > 400)
            command = command.left(400) + QStringLiteral(" ...");
        QString text = command + QStringLiteral(": ") + status;
        const QString err = QString::fromUtf8(Err).trimmed();
        if (!err.isEmpty())
            text += QStringLiteral("\nstderr: ") + err;
        return text;
    }

    // stdout as text, trimmed. A failed run gives its failure in angle
    // brackets instead, so that a comparison with the expected text shows
    // why the judge gave nothing.
    QString Text() const
    {
        return Ok() ? QString::fromUtf8(Out).trimmed() : QLatin1Char('<') + Failure() + QLatin1Char('>');
    }
};

// Debian's interpreter as ctest hands it to the tests; empty when unset.
inline QString Python()
{
    return qEnvironmentVariable("TARNWELL_PYTHON");
}

// A path inside the source tree ("tests/engine/judge_output.py"); empty when
// TARNWELL_SOURCE_DIR is unset.
inline QString SourcePath(const QString& relative)
{
    const QString root = qEnvironmentVariable("TARNWELL_SOURCE_DIR");
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + relative;
}

// The programs that cannot be run: not on PATH, not executable, or an empty
// name (an unset variable such as TARNWELL_PYTHON).
inline QStringList Missing(const QStringList& programs)
{
    QStringList missing;
    for (const QString& program : programs)
        if (program.isEmpty())
            missing.append(QStringLiteral("(unset: TARNWELL_PYTHON or TARNWELL_SOURCE_DIR; ctest sets both)"));
        else if (QStandardPaths::findExecutable(program).isEmpty())
            missing.append(program);
    return missing;
}

inline TRun Run(const QString& program, const QStringList& args, const TOptions& options = TOptions())
{
    TRun run;
    run.Command = QStringList{program} + args;
    if (program.isEmpty()) {
        run.Refusal = QStringLiteral("no program: TARNWELL_PYTHON or TARNWELL_SOURCE_DIR is unset (ctest sets both)");
        return run;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    for (const QString& entry : options.Environment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        environment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(environment);
    if (!options.WorkingFolder.isEmpty())
        process.setWorkingDirectory(options.WorkingFolder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    if (!process.waitForStarted(20000))
        return run;
    run.Started = true;
    if (!options.Input.isEmpty())
        process.write(options.Input);
    process.closeWriteChannel();
    if (!process.waitForFinished(options.TimeLimit_s * 1000)) {
        run.TimedOut = true;
        process.kill();
        process.waitForFinished(5000);
    }
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    run.Crashed = !run.TimedOut && process.exitStatus() != QProcess::NormalExit;
    run.ExitCode = run.TimedOut || run.Crashed ? -1 : process.exitCode();
    return run;
}

// Python code given inline (python -c code args...).
inline TRun RunPython(const QString& code, const QStringList& args, const TOptions& options = TOptions())
{
    return Run(Python(), QStringList{QStringLiteral("-c"), code} + args, options);
}

// A Python script of the source tree ("tests/engine/judge_output.py").
inline TRun RunPythonScript(const QString& relativePath, const QStringList& args,
                            const TOptions& options = TOptions())
{
    const QString script = SourcePath(relativePath);
    if (script.isEmpty()) {
        TRun run;
        run.Command = QStringList{Python(), relativePath} + args;
        run.Refusal = QStringLiteral("TARNWELL_SOURCE_DIR is unset (ctest sets it)");
        return run;
    }
    return Run(Python(), QStringList{script} + args, options);
}

// ---- what the media tools say about a file ----

// ffmpeg decodes the file to interleaved doubles (f64le) at the level of its
// own sample format (integers scaled to +-1.0); empty, with a warning that
// carries the failure, when ffmpeg fails.
inline std::vector<double> DecodeF64(const QString& path, const QStringList& inputOptions = {})
{
    const TRun run = Run(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + inputOptions
                                                       + QStringList{QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                                     QStringLiteral("f64le"), QStringLiteral("-")});
    std::vector<double> out;
    if (!run) {
        qWarning("%s", qPrintable(run.Failure()));
        return out;
    }
    out.resize(static_cast<size_t>(run.Out.size()) / 8);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<double>(run.Out.constData() + 8 * i);
    return out;
}

// ffprobe's value of one entry of the first audio stream or of the format:
// "stream=sample_rate", "stream=channels", "format_tags=title".
inline QString Probe(const QString& path, const QString& entry)
{
    return Run(QStringLiteral("ffprobe"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                QStringLiteral("-show_entries"), entry, QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"),
                path})
        .Text();
}

// Every format tag ffprobe reports, key -> value; empty, with a warning that
// carries the failure, when ffprobe fails.
inline QMap<QString, QString> ProbeTags(const QString& path)
{
    QMap<QString, QString> tags;
    const TRun run = Run(QStringLiteral("ffprobe"),
                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                          QStringLiteral("format_tags"), QStringLiteral("-of"), QStringLiteral("default=nw=1"), path});
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    for (const QString& line : QString::fromUtf8(run.Out).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("TAG:")))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        tags.insert(line.mid(4, equals - 4), line.mid(equals + 1).trimmed());
    }
    return tags;
}

// The MD5 of the decoded samples of the first audio stream, as ffmpeg's md5
// muxer prints it ("MD5=...").
inline QString AudioMd5(const QString& path)
{
    return Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                          QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-f"),
                                          QStringLiteral("md5"), QStringLiteral("-")})
        .Text();
}

// sox --i with one option (-r rate, -c channels, -s samples, -b bits).
inline QString SoxInfo(const QString& path, const QString& option)
{
    return Run(QStringLiteral("sox"), {QStringLiteral("--i"), option, path}).Text();
}

// Album, album performer, track title and the MCDI frame (hex) of a WAV
// file's ID3 tag as mutagen reads them, joined by '|' in Text() ("-" for a
// missing one).
inline TRun WaveCdTags(const QString& path)
{
    return RunPython(QStringLiteral("import sys, mutagen.wave\n"
                                    "t = mutagen.wave.WAVE(sys.argv[1]).tags\n"
                                    "g = lambda k: str(t[k].text[0]) if t is not None and k in t else '-'\n"
                                    "m = [f for f in t.values() if f.FrameID == 'MCDI'] if t is not None else []\n"
                                    "print('|'.join([g('TALB'), g('TPE2'), g('TIT2'), m[0].data.hex() if m else '-']))\n"),
                     {path});
}

} // namespace judges

// QVERIFY for a judge's run: fails with its command, status and stderr.
#define JUDGE_VERIFY(run)                                                              \
    do {                                                                               \
        const judges::TRun& judgeRun_ = (run);                                         \
        QVERIFY2(judgeRun_.Ok(), qPrintable(judgeRun_.Failure()));                     \
    } while (false)

// In initTestCase(): every named judge must be installed.
#define JUDGES_REQUIRE(...)                                                            \
    do {                                                                               \
        const QStringList judgesMissing_ = judges::Missing({__VA_ARGS__});             \
        QVERIFY2(judgesMissing_.isEmpty(),                                             \
                 qPrintable(QStringLiteral("judges not installed: ") + judgesMissing_.join(QStringLiteral(", ")) \
                            + QStringLiteral(" (scripts/install-deps.sh --test installs them)")));           \
    } while (false)
