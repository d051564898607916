// Every benchmark reads its arguments before it makes anything: --help and
// -h print a usage naming every option and end the program (code 0); an
// unknown option, a missing value, zero or a word where a count or a length
// is read, an unknown name, or a folder that is an option or does not exist
// prints the usage on stderr and ends it with code 2. Each run has a fresh
// temporary, home and working folder, which must stay empty, files limited
// to 64 MiB (a benchmark that read "--help" as 0 minutes once had sox write
// without end) and a bound of 60 s: no row runs a real benchmark.

#include "benchprograms.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct TProgram
{
    const char* Name;
    // What the usage must name: every option and operand the program reads.
    QStringList Named;
    // Argument lists each refused with the usage.
    QList<QStringList> Refused;
    // Argument lists besides --help and -h that print the usage: --help
    // where a folder or a value is read is never taken as one.
    QList<QStringList> Help;
};

QList<TProgram> Programs()
{
    const QStringList unknown{QStringLiteral("--no-such-option")};
    return {
        {"bench_worker",
         {"minutes", "--no-dsd", "--serial", "--threads", "--kernel", "--log", "--short", "--album", "--rounds"},
         {unknown, {"0"}, {"abc"}, {"-1"}, {"1", "2"}, {"--threads", "0"}, {"--threads", "abc"}, {"--threads"},
          {"--short", "0"}, {"--short", "abc"}, {"--short"}, {"--album", "--rounds", "0"},
          {"--short", "1", "--rounds", "abc"}, {"--kernel", "avx9"}, {"--kernel"}, {"--short", "1", "--album"},
          {"--log=1"}},
         {{"--threads", "--help"}, {"2", "-h"}}},
        {"bench_flac", {"minutes", "level"}, {unknown, {"0"}, {"abc"}, {"1", "abc"}, {"1", "9"}, {"1", "5", "x"}}, {}},
        {"bench_flactags", {"files", "seconds"}, {unknown, {"0"}, {"abc"}, {"10", "0"}, {"10", "abc"}}, {}},
        {"bench_loudness", {"minutes"}, {unknown, {"0"}, {"abc"}, {"-1"}, {"inf"}}, {}},
        {"bench_cdrip",
         {"minutes", "folder", "--tracks", "--rounds", "--fast"},
         {unknown, {"0"}, {"abc"}, {"100"}, {"--tracks", "0"}, {"--tracks", "abc"}, {"--tracks", "100"},
          {"--tracks"}, {"--rounds", "0"}, {"--rounds", "abc"}, {"1", "0"}, {"1", "no-such-folder"}, {"1", "-"}},
         {{"1", "--help"}}},
        {"bench_cuesplit",
         {"minutes", "folder", "--child"},
         {unknown, {"0"}, {"abc"}, {"1", "0"}, {"1", "no-such-folder"}, {"--child"}, {"--child", "no-such.cue"},
          {"--child", "-"}},
         {{"1", "--help"}}},
        {"bench_dirscan",
         {"files", "folders", "folder"},
         {unknown, {"0"}, {"abc"}, {"10", "0"}, {"10", "abc"}, {"10", "10", "0"}, {"10", "10", "-"}},
         {{"10", "10", "--help"}}},
        {"bench_file_search",
         {"files", "folders", "folder"},
         {unknown, {"0"}, {"abc"}, {"10", "0"}, {"10", "abc"}, {"10", "10", "0"}, {"10", "10", "-"}},
         {{"10", "10", "--help"}}},
        {"bench_file_descriptors", {"files", "cache"}, {unknown, {"0"}, {"abc"}, {"10", "-"}}, {{"10", "--help"}}},
        {"bench_tagscan", {"files", "cache"}, {unknown, {"0"}, {"abc"}, {"10", "-"}}, {{"10", "--help"}}},
        {"bench_windowstart", {"runs"}, {unknown, {"0"}, {"abc"}}, {}},
        {"bench_window_convert", {"files", "seconds"}, {unknown, {"0"}, {"abc"}, {"2", "0"}, {"2", "abc"}}, {}},
        {"bench_fft", {}, {unknown, {"5"}}, {}},
        {"bench_sigmadelta", {}, {unknown, {"5"}}, {}},
        {"bench_resampler", {}, {unknown, {"5"}}, {}},
        {"bench_resampler_tables", {}, {unknown, {"5"}}, {}},
        {"bench_resampler_jobs",
         {"--kernel", "--fast-fir", "--blocks", "--length", "--tables", "--fft", "--kind", "--rounds", "--start",
          "--stages", "seconds", "in:out"},
         {unknown, {"0"}, {"abc"}, {"5", "6"}, {"--rounds", "0"}, {"--rounds", "abc"}, {"--kernel", "avx9"},
          {"--kind", "FQ"}, {"--blocks", "maybe"}, {"--length", "abc"}, {"--fast-fir", "abc"}, {"--fast-fir", "4"},
          {"44100:0"}, {"abc:44100"}, {"--start", "--stages"}, {"--tables", "--fft"}},
         {{"--kind", "--help"}}},
    };
}

QString ProgramPath(const QString& name)
{
    for (const auto& program : kBenchPrograms)
        if (name == QLatin1String(program.Name))
            return QString::fromLocal8Bit(program.Path);
    return {};
}

struct TRun
{
    bool Ended = false;
    bool NormalExit = false;
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
    QStringList Made;  // what the run left in its temporary, home or working folder
};

// The program with a fresh temporary, home and working folder, in a process
// group of its own (so that the bound ends whatever it started), no file of
// it beyond 64 MiB.
TRun RunBench(const QString& program, const QStringList& args)
{
    TRun run;
    QTemporaryDir root;
    const QStringList folders{QStringLiteral("tmp"), QStringLiteral("home"), QStringLiteral("work")};
    for (const QString& folder : folders)
        if (!root.isValid() || !QDir(root.path()).mkdir(folder))
            return run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root.filePath(QStringLiteral("work")));
    p.setChildProcessModifier([] {
        setpgid(0, 0);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(64) << 20;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return run;
    run.Ended = p.waitForFinished(60000);
    if (!run.Ended) {
        // The group's leader is still running: the group is ours.
        ::kill(-pid_t(p.processId()), SIGKILL);
        p.waitForFinished(30000);
    }
    run.NormalExit = p.exitStatus() == QProcess::NormalExit;
    run.ExitCode = p.exitCode();
    run.Out = p.readAllStandardOutput();
    run.Err = p.readAllStandardError();
    for (const QString& folder : folders) {
        QDirIterator it(root.filePath(folder), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            run.Made << folder + QLatin1Char('/') + QDir(root.filePath(folder)).relativeFilePath(it.next());
    }
    return run;
}

// The end of a run as a failure message shows it.
QByteArray Described(const TRun& run)
{
    return "exit code " + QByteArray::number(run.ExitCode) + (run.NormalExit ? "" : " (crashed)") + "\nstdout: "
           + run.Out.left(400) + "\nstderr: " + run.Err.left(400);
}

// A row tag: the program and its arguments.
QByteArray Tag(const char* program, const QStringList& args)
{
    return QByteArray(program) + ' ' + args.join(QLatin1Char(' ')).toLocal8Bit();
}

} // namespace

class TstBenchArguments : public QObject
{
    Q_OBJECT

private slots:
    // Every program in bench/ has a row here and is built for the test.
    void everyProgramHasRows()
    {
        QStringList table;
        for (const TProgram& program : Programs())
            table << QLatin1String(program.Name);
        QDirIterator it(QStringLiteral(TARNWELL_BENCH_SOURCE_DIR), {QStringLiteral("bench_*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList sources;
        while (it.hasNext())
            sources << QFileInfo(it.next()).completeBaseName();
        QVERIFY(sources.size() >= 17);
        for (const QString& name : sources) {
            QVERIFY2(table.contains(name), qPrintable(name + QStringLiteral(" has no rows")));
            QVERIFY2(!ProgramPath(name).isEmpty(), qPrintable(name + QStringLiteral(" is not built for the test")));
        }
    }

    void help_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("named");
        for (const TProgram& program : Programs()) {
            QList<QStringList> lists{{QStringLiteral("--help")}, {QStringLiteral("-h")}};
            lists += program.Help;
            for (const QStringList& args : lists)
                QTest::newRow(Tag(program.Name, args).constData())
                    << QString::fromLatin1(program.Name) << args << program.Named;
        }
    }

    // The usage on stdout, naming every option, code 0, nothing made.
    void help()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QStringList, named);
        const TRun run = RunBench(ProgramPath(program), args);
        QVERIFY2(run.Ended, "did not end within 60 s");
        QVERIFY2(run.NormalExit && run.ExitCode == 0, Described(run).constData());
        const QString out = QString::fromLocal8Bit(run.Out);
        QVERIFY2(out.startsWith(QStringLiteral("usage: ") + program), qPrintable(out.left(300)));
        for (const QString& name : named + QStringList{QStringLiteral("--help")})
            QVERIFY2(out.contains(name), qPrintable(name + QStringLiteral(" not named in:\n") + out));
        QVERIFY2(run.Made.isEmpty(), qPrintable(run.Made.join(QLatin1Char('\n'))));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("named");
        for (const TProgram& program : Programs())
            for (const QStringList& args : program.Refused)
                QTest::newRow(Tag(program.Name, args).constData())
                    << QString::fromLatin1(program.Name) << args << program.Named;
    }

    // What is wrong and the usage on stderr, code 2, nothing run (stdout
    // empty) and nothing made.
    void refused()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QStringList, named);
        const TRun run = RunBench(ProgramPath(program), args);
        QVERIFY2(run.Ended, "did not end within 60 s");
        QVERIFY2(run.NormalExit && run.ExitCode == 2, Described(run).constData());
        QVERIFY2(run.Out.isEmpty(), Described(run).constData());
        const QString err = QString::fromLocal8Bit(run.Err);
        QVERIFY2(err.startsWith(program + QStringLiteral(": ")), qPrintable(err.left(300)));
        QVERIFY2(err.contains(QStringLiteral("\nusage: ") + program), qPrintable(err.left(300)));
        for (const QString& name : named)
            QVERIFY2(err.contains(name), qPrintable(name + QStringLiteral(" not named in:\n") + err));
        QVERIFY2(run.Made.isEmpty(), qPrintable(run.Made.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TstBenchArguments)
#include "tst_bench_arguments.moc"
