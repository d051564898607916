// The external decoder run of an input preparation: the argument list built
// from a codec template (split first, then filled, so odd file names stay
// one argument), and runs of a fake SACD extractor. The fake is this test
// program itself, copied under the name "sacd_extract": it records its
// arguments and working folder and, as TARNWELL_FAKE_MODE says, writes three
// DSD files into the folder after "-o", fails, crashes, hangs or writes
// nothing.

#include "app/codecs/codectables.h"
#include "app/codecs/tconvertfile.h"
#include "app/window/guidehost.h"
#include "containers/filework.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

// What a fake was started with, for the test to read: its working folder,
// then each argument, NUL-terminated.
void RecordCall(int argc, char** argv)
{
    // The parent test sets this path in its own environment and the child process inherits it. If
    // the file cannot be opened, the fake carries on without a word and the test finds no record.
    QFile record(qEnvironmentVariable("TARNWELL_FAKE_RECORD"));
    if (!record.open(QIODevice::WriteOnly))
        return;
    // NUL can occur neither in a path nor in a command-line argument, so blanks, quotes and line
    // breaks inside an entry cannot be mistaken for a separator. The folder comes first: a reader
    // takes entry 0 as the folder and the rest as arguments.
    record.write(QDir::currentPath().toUtf8() + '\0');
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i)
        record.write(QByteArray(argv[i]) + '\0');
}

// The fake extractor.
int Fake(int argc, char** argv)
{
    // The call is recorded before the mode is acted on, so a fake that crashes or hangs still
    // leaves its record behind.
    const QByteArray mode = qgetenv("TARNWELL_FAKE_MODE");
    RecordCall(argc, argv);
    // Ends the process by a signal, which the parent sees as a crash and not as an exit code.
    if (mode == "crash")
        std::abort();
    if (mode == "fail")
        return 3;
    if (mode == "hang") {
        // pause() returns after a handled signal, hence the loop: the process stays until a signal
        // ends it.
        for (;;)
            ::pause();
    }
    if (mode == "silent")
        return 0;
    // The bound i + 1 < argc keeps argv[i + 1] a real argument even when "-o" comes last. A
    // relative folder, such as a bare group name, is resolved against the working folder the
    // parent chose.
    QString folder;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "-o")
            folder = QString::fromLocal8Bit(argv[i + 1]);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return 2;
    for (const char* name : {"01 - A.dsf", "02 - B.dsf", "03 - C.dsf"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly) || f.write("DSD ") != 4)
            return 2;
    }
    // The parent should find this line in its log, so it goes to standard output. It is flushed at
    // the latest when main returns, which is why this path must end with a normal return.
    std::printf("extracted 3 tracks\n");
    return 0;
}

// The fake single-file decoder ("fakedec %inputfile% %outputfile%"): as
// TARNWELL_FAKE_MODE says, writes the output, writes it and fails, writes it
// and crashes, writes nothing, hangs, or writes a cue sheet into its
// working folder.
int FakeDecoder(int argc, char** argv)
{
    const QByteArray mode = qgetenv("TARNWELL_FAKE_MODE");
    // Recorded ahead of the mode checks, because terminateEndsAHungDecoder waits for the record to
    // appear before it stops the hung child.
    RecordCall(argc, argv);
    if (mode == "hang") {
        for (;;)
            ::pause();
    }
    if (mode == "silent")
        return 0;
    if (mode == "cue") {
        // A bare name on purpose: the sheet lands in the working folder, whatever output path was
        // passed. It is found again only if the parent started the tool in the folder where it
        // later looks for the sheet.
        QFile sheet(QStringLiteral("extracted.cue"));
        if (!sheet.open(QIODevice::WriteOnly))
            return 2;
        sheet.write("PERFORMER \"Somebody\"\nTITLE \"An Album\"\nFILE \"disc.wav\" WAVE\n"
                    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                    "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n");
        return 0;
    }
    // The modes "write", "writefail" and "crash" arrive here. With the template "%inputfile%
    // %outputfile%", argv[1] is the input, which is never opened, and argv[2] the output.
    if (argc < 3)
        return 2;
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write("RIFF partial") < 0)
        return 2;
    // Closed before the crash below, since abort() runs no destructors and data still buffered in
    // the QFile would be lost. The "crash" case needs a partial file really on disk.
    out.close();
    if (mode == "writefail")
        return 3;
    if (mode == "crash")
        std::abort();
    return 0;
}

// Builds a codec table row with just the three fields the tests here depend on; the others keep
// their defaults.
TAdditionalExtensions Entry(const QString& ext, const QString& exe, const QString& params)
{
    TAdditionalExtensions e;
    e.NameExtension = ext;
    e.ExeName = exe;
    e.Params = params;
    return e;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in "_data". The tests drive TConvertFile against two copies of this program. The mode
// travels in a process-wide environment variable, so a test that starts a fake has to set it
// first, directly or through Run, or it would inherit the mode of the test before.
class TstAppConvertFileExternal : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the other slots. It makes the two copies whose file names main()
    // dispatches on, so renaming a copy here means changing the check in main() as well.
    void initTestCase()
    {
        QVERIFY(mBin.isValid());
        mFake = mBin.filePath(QStringLiteral("sacd_extract"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), mFake));
        // Adds the owner's execute bit to whatever permissions the copy already has, so that the
        // copy can be started.
        QVERIFY(QFile::setPermissions(mFake, QFile::permissions(mFake) | QFileDevice::ExeOwner));
        mRecord = mBin.filePath(QStringLiteral("args"));
        // Set once for the whole run; children started later inherit it, and the tests read the
        // same path back through mRecord.
        qputenv("TARNWELL_FAKE_RECORD", QFile::encodeName(mRecord));
        mDecoder = mBin.filePath(QStringLiteral("fakedec"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), mDecoder));
        QVERIFY(QFile::setPermissions(mDecoder, QFile::permissions(mDecoder) | QFileDevice::ExeOwner));
    }

    // Runs before each test and each data row. A record left by an earlier run would be taken for
    // the new child's: terminateEndsAHungDecoder would stop waiting before its decoder had
    // started.
    void init() { QFile::remove(mRecord); }

    void arguments_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("mch");
        QTest::addColumn<QStringList>("expected");
        // The name itself contains a macro. If the template were filled by one replacement after
        // another over the whole text, the %outputfile% inside the inserted name would be replaced
        // too; the expected list keeps it as it stands.
        const QString odd = QStringLiteral("/m/-\"odd\" name %outputfile%.iso");
        QTest::newRow("plain") << "-i %inputfile% -o %outputfile%" << "/m/a.ape" << "/t/in1.wav" << ""
                               << QStringList{"-i", "/m/a.ape", "-o", "/t/in1.wav"};
        QTest::newRow("quotes, blanks, a leading dash and a macro in the name stay one argument")
            << "-i \"%inputfile%\" -o %outputfile%" << odd << "/t/in1.wav" << ""
            << QStringList{"-i", odd, "-o", "/t/in1.wav"};
        // A %mch% standing alone is split into words: "-2 -s" becomes two arguments. The output
        // "group7" goes in through %outgroupdir% unchanged.
        QTest::newRow("option words of %mch%") << "%mch% -p -o %outgroupdir%" << "/m/d.iso" << "group7" << "-2 -s"
                                               << QStringList{"-2", "-s", "-p", "-o", "group7"};
        // A macro that yields nothing must vanish with its argument. Of the four words of this
        // template only "-x" remains, with no empty strings passed to the decoder.
        QTest::newRow("empty %mch% and dropped macros") << "%mch% %dffoutput% %itisgroup% -x" << "/m/d.dff"
                                                        << "/t/in.dsf" << "" << QStringList{"-x"};
        // Within a longer word the value is inserted in place and not split again: "/m/a b.ape"
        // gives the single argument "--in=/m/a b.ape", blank included.
        QTest::newRow("macro inside an argument") << "--in=%inputfile% --mode=%mch%" << "/m/a b.ape" << "/t/o.wav"
                                                  << "-m" << QStringList{"--in=/m/a b.ape", "--mode=-m"};
        // With an output ending in ".wav" the macro is passed on literally, both times, instead of
        // being dropped; the next row has a ".dsf" output and gets the path.
        QTest::newRow("%outputfiledsf% only for a dsf output")
            << "%outputfiledsf% %outputfiledsf%" << "/m/x.dff" << "/t/o.wav" << "" << QStringList{"%outputfiledsf%",
                                                                                                 "%outputfiledsf%"};
        QTest::newRow("%outputfiledsf% of a dsf") << "-o %outputfiledsf%" << "/m/x.dff" << "/t/o.dsf" << ""
                                                  << QStringList{"-o", "/t/o.dsf"};
        // Names the argument builder does not fill are neither removed nor altered, and a lone
        // percent sign does not upset the parsing.
        QTest::newRow("other names stay") << "%metadatafile% %userhome% 100%" << "/m/a.ape" << "/t/o.wav" << ""
                                          << QStringList{"%metadatafile%", "%userhome%", "100%"};
    }
    void arguments()
    {
        QFETCH(QString, params);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(QString, mch);
        QFETCH(QStringList, expected);
        QString program;
        // The call yields two results: the argument list is returned, and the program path comes
        // back through the last parameter. The program here is absolute, so the program folder
        // "/app" must not show up in it.
        QCOMPARE(TConvertFile::DecoderArguments(Entry(QStringLiteral("ape"), QStringLiteral("/usr/bin/dec"), params),
                                                in, out, mch, QStringLiteral("/app"), program),
                 expected);
        QCOMPARE(program, QStringLiteral("/usr/bin/dec"));
    }

    // Relative programs are resolved against the program folder given by the caller, not the
    // current folder. The path is not normalised: "../codecs/dec" becomes "/app/../codecs/dec",
    // whereas a leading "./" is dropped, giving "/app/dec".
    void programPaths_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << "/opt/x/dec" << "/opt/x/dec";
        QTest::newRow("up from the program folder") << "../codecs/dec" << "/app/../codecs/dec";
        QTest::newRow("in the program folder") << "./dec" << "/app/dec";
        QTest::newRow("home") << "%userhome%/bin/dec" << QDir::homePath() + "/bin/dec";
    }
    void programPaths()
    {
        QFETCH(QString, exe);
        QFETCH(QString, expected);
        QString program;
        TConvertFile::DecoderArguments(Entry(QStringLiteral("ape"), exe, QStringLiteral("x")), QStringLiteral("/a.ape"),
                                       QStringLiteral("/o.wav"), QString(), QStringLiteral("/app"), program);
        QCOMPARE(program, expected);
    }

    // The extractor runs in the temporary folder, so the bare group name
    // lands there; an image named with a quote, blanks and a leading "-"
    // reaches it as one argument.
    void extractsIntoTheTemporaryFolder()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("-\"My\" disc image.iso"));
        // Opening for writing creates an empty image; the temporary QFile closes it again at the
        // end of the statement.
        QVERIFY(QFile(image).open(QIODevice::WriteOnly));
        // The test does not create this folder. The conversion has to do so before it starts the
        // tool, because the folder is to be the tool's working folder.
        const QString temp = dir.filePath(QStringLiteral("cache"));
        QStringList log;
        const QString result = Run(image, QStringLiteral("group42"), temp, "write", log);
        QCOMPARE(result, temp + QStringLiteral("/group42"));
        QCOMPARE(QDir(result).entryList(QDir::Files, QDir::Name),
                 (QStringList{"01 - A.dsf", "02 - B.dsf", "03 - C.dsf"}));
        // Entry 0 is the folder the child ran in, the rest its arguments. The "-2" is the stereo
        // option that Run sets, put in place of %mch%.
        const QStringList recorded = testfiles::ZeroSeparated(mRecord);
        QCOMPARE(recorded.value(0), temp);
        QCOMPARE(recorded.mid(1), (QStringList{"-i", image, "-s", "-2", "-p", "-o", "group42"}));
        // Lines from the tool's standard output are logged with the prefix "app c: ";
        // masterTocAdvice shows "app e: " for its error output.
        QVERIFY2(log.contains(QStringLiteral("app c: extracted 3 tracks")), qPrintable(log.join('\n')));
    }

    // In these three modes the fake extractor ends before it creates the group folder, so they
    // differ only in how the process ends and in what the log must say about it.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("logged");
        QTest::newRow("exit code") << QByteArray("fail") << "ended with exit code 3, nothing written";
        QTest::newRow("crash") << QByteArray("crash") << "crashed";
        QTest::newRow("nothing written") << QByteArray("silent") << "ended with exit code 0, nothing written";
    }
    void failures()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("disc.iso"));
        QVERIFY(QFile(image).open(QIODevice::WriteOnly));
        QStringList log;
        QCOMPARE(Run(image, QStringLiteral("group1"), dir.filePath(QStringLiteral("cache")), mode, log), QString());
        const QString text = log.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(logged), qPrintable(text));
        // A folder that does not exist lists as empty too, so this holds whether the group folder
        // was removed or never made.
        QVERIFY(QDir(dir.filePath(QStringLiteral("cache/group1"))).entryList(QDir::Files).isEmpty());
    }

    void programThatCannotStart()
    {
        QTemporaryDir dir;
        TConvertFile convert;
        QStringList log;
        connect(&convert, &TConvertFile::sigLogMessage, this, [&](QString m, QDateTime) { log << m; });
        TConvertFile::TParams p;
        p.FileIn = dir.filePath(QStringLiteral("a.ape"));
        p.FileOut = dir.filePath(QStringLiteral("in1.wav"));
        p.CachePath = dir.path();
        // The path points into a fresh temporary folder, so the program is certain not to exist.
        // Create still succeeds; the failure shows only when the conversion tries to start the
        // decoder.
        p.AdditionalExtensionsIn = {Entry(QStringLiteral("ape"), dir.filePath(QStringLiteral("no-such-decoder")),
                                          QStringLiteral("%inputfile% %outputfile%"))};
        QVERIFY(convert.Create(p));
        QCOMPARE(convert.InFileConvertToWAV(), QString());
        QVERIFY2(log.join('\n').contains(QStringLiteral("Error: cannot start")), qPrintable(log.join('\n')));
    }

    // The owner's stop ends a hung extractor: the child is gone and nothing
    // is handed back.
    void stopEndsAHungTool()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("disc.iso"));
        QVERIFY(QFile(image).open(QIODevice::WriteOnly));
        std::atomic<bool> stop{false};
        // The conversion blocks this thread, so the flag has to be raised from another one. The
        // 700 ms give the extractor time to start and hang first.
        std::thread stopper([&stop] {
            QThread::msleep(700);
            stop = true;
        });
        QStringList log;
        const QString result = Run(image, QStringLiteral("group2"), dir.filePath(QStringLiteral("cache")), "hang", log,
                                   &stop);
        // Joined ahead of the checks: a failed check returns from the function at once, and
        // destroying a thread that is still joinable ends the whole program.
        stopper.join();
        QCOMPARE(result, QString());
        QVERIFY2(log.join('\n').contains(QStringLiteral("Stopped: ")), qPrintable(log.join('\n')));
    }

    // An image above half the free space whose extraction fails: one
    // low-disk message about the temporary folder. The log view shows its
    // line as written, so the line holds no markup; the box is rich text,
    // so the folder name goes into it escaped.
    void lowDiskSpace()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("big.iso"));
        const qint64 free = GetFreeSpaceByFile(dir.path());
        QVERIFY(free > 0);
        QFile f(image);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Half the free space plus 1 GiB: with 100 GiB free the image claims 51 GiB. The extra GiB
        // keeps it above half even if up to 2 GiB are freed on the disk before the converter
        // measures again.
        QVERIFY(f.resize(free / 2 + (qint64(1) << 30)));   // sparse
        f.close();
        QStringList log;
        QList<QPair<bool, QString>> messages;
        // Contains "<", ">" and "&", so that escaped and plain text can be told apart: the box
        // must show "c&lt;b&gt;x &amp; y", the log the name as it is.
        const QString group = QStringLiteral("c<b>x & y");
        QCOMPARE(Run(image, group, dir.filePath(QStringLiteral("cache")), "silent", log, nullptr, &messages),
                 QString());
        QCOMPARE(messages.size(), 1);
        // The first half of the pair is the signal's flag; it must be true here, as Run sets
        // LowDiskSpaceTempFolder.
        QVERIFY(messages.first().first);
        const QString box = messages.first().second;
        // Only the beginning and the end of the text are compared, because the number of megabytes
        // between them changes from run to run.
        QVERIFY2(box.startsWith(QStringLiteral("Error: conversion to 'c&lt;b&gt;x &amp; y'.\nPossibly low disk space.\n"
                                               "<b>Available disk space is ")),
                 qPrintable(box));
        QVERIFY2(box.endsWith(QStringLiteral(" Mbytes</b>.")), qPrintable(box));
        const QStringList lines = log.filter(QStringLiteral("Possibly low disk"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Error: conversion to '") + group
                                          + QStringLiteral("'.\nPossibly low disk space.\nAvailable disk space is ")),
                 qPrintable(lines.first()));
        QVERIFY2(lines.first().endsWith(QStringLiteral(" Mbytes.")), qPrintable(lines.first()));
    }

    // The input codec table as the window reads it: the four fields, the
    // extension lower-cased, groups without program or template left out.
    void inputCodecTable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("extensions_in.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The two Params lines differ in form: one is bare, the other in double quotes, which must
        // be gone from the value read. The group "noexe" lacks ExeName and "noparams" lacks
        // Params, so 2 of the 4 groups remain.
        f.write("[ape]\nNameExtension=APE\nNameExtensionDisplayed=Monkey's Audio\nExeName=../codecs/mac\n"
                "Params=%inputfile% %outputfile% -d\n"
                "[iso]\nNameExtension=iso\nNameExtensionDisplayed=SACD image\nExeName=%userhome%/bin/sacd_extract\n"
                "Params=\"-i %inputfile% -s %mch% -p -o %outgroupdir%\"\n"
                "[noexe]\nNameExtension=wv\nParams=x\n"
                "[noparams]\nNameExtension=tak\nExeName=/bin/tak\n");
        f.close();
        const QList<TAdditionalExtensions> table = ReadInputCodecTable(path);
        QCOMPARE(table.size(), 2);
        QCOMPARE(table.at(0).GroupName, QStringLiteral("ape"));
        QCOMPARE(table.at(0).NameExtension, QStringLiteral("ape"));
        QCOMPARE(table.at(0).NameExtensionDisplayed, QStringLiteral("Monkey's Audio"));
        QCOMPARE(table.at(0).ExeName, QStringLiteral("../codecs/mac"));
        QCOMPARE(table.at(0).Params, QStringLiteral("%inputfile% %outputfile% -d"));
        QCOMPARE(table.at(1).Params, QStringLiteral("-i %inputfile% -s %mch% -p -o %outgroupdir%"));
        QVERIFY(ReadInputCodecTable(dir.filePath(QStringLiteral("missing.ini"))).isEmpty());
        // A missing table comes from the template and can be written.
        const QString copy = dir.filePath(QStringLiteral("data/extensions_in.ini"));
        // The folder "data" does not exist yet, so it has to be created along with the copy.
        QVERIFY(EnsureCodecTable(copy, path));
        QVERIFY(QFileInfo(copy).isWritable());
        QCOMPARE(ReadInputCodecTable(copy).size(), 2);
    }


    // A single file counts only after a clean end with the output written;
    // a failed run's output goes when it lies in the cache folder and is
    // announced for removal when it does not.
    void singleFileOutcomes_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("insideCache");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<QString>("logged");
        QTest::newRow("written") << QByteArray("write") << true << true << "";
        QTest::newRow("exit 0, nothing written") << QByteArray("silent") << true << false
                                                 << "ended with exit code 0, nothing written";
        QTest::newRow("exit 3 after writing") << QByteArray("writefail") << true << false << "ended with exit code 3";
        QTest::newRow("crash after writing") << QByteArray("crash") << true << false << "crashed";
        // "missing" is no mode of the fake: the test below uses it to pick a program path that
        // does not exist.
        QTest::newRow("missing program") << QByteArray("missing") << true << false << "Error: cannot start";
        QTest::newRow("exit 3 after writing outside the cache") << QByteArray("writefail") << false << false
                                                                << "ended with exit code 3";
    }
    void singleFileOutcomes()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, insideCache);
        QFETCH(bool, converted);
        QFETCH(QString, logged);
        qputenv("TARNWELL_FAKE_MODE", mode);
        QTemporaryDir dir;
        const QString cache = dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));
        const QString in = dir.filePath(QStringLiteral("a -\"b\".ape"));
        QVERIFY(QFile(in).open(QIODevice::WriteOnly));
        TConvertFile convert;
        QStringList log;
        QStringList removals;
        connect(&convert, &TConvertFile::sigLogMessage, this, [&](QString m, QDateTime) { log << m; });
        connect(&convert, &TConvertFile::FileForRemove, this, [&](QString f) { removals << f; });
        TConvertFile::TParams p;
        p.FileIn = in;
        // Neither "cache/in1.wav" nor "out/in1.wav" exists beforehand, and the folder "out" is not
        // created here. The fake decoder makes no folders and returns 2 if it cannot open its
        // output, so the expected exit code 3 also shows that the converter made the folder before
        // the start.
        p.FileOut = insideCache ? cache + QStringLiteral("/in1.wav") : dir.filePath(QStringLiteral("out/in1.wav"));
        p.CachePath = cache;
        p.AdditionalExtensionsIn = {Entry(QStringLiteral("ape"),
                                          mode == "missing" ? dir.filePath(QStringLiteral("no-such")) : mDecoder,
                                          QStringLiteral("%inputfile% %outputfile%"))};
        QVERIFY(convert.Create(p));
        const QString result = convert.InFileConvertToWAV();
        const QString text = log.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(logged), qPrintable(text));
        if (converted) {
            QCOMPARE(result, p.FileOut);
            QVERIFY(QFileInfo(p.FileOut).isFile());
            return;
        }
        QCOMPARE(result, QString());
        // Inside the cache the converter deletes the partial file itself and announces nothing.
        // Outside it, FileForRemove must name the file exactly once, leaving the removal to
        // whoever listens.
        if (insideCache) {
            QVERIFY(!QFileInfo::exists(p.FileOut));
            QVERIFY(removals.isEmpty());
        } else {
            QCOMPARE(removals, QStringList{p.FileOut});
        }
    }

    // Terminate from another thread while the decoder hangs: back within
    // 600 ms, the child gone, nothing handed back.
    void terminateEndsAHungDecoder_data()
    {
        QTest::addColumn<bool>("ownerFlag");
        QTest::newRow("no owner's flag") << false;
        // The owner's flag, still clear, does not undo the stop.
        QTest::newRow("the owner's flag clear") << true;
    }
    void terminateEndsAHungDecoder()
    {
        QFETCH(bool, ownerFlag);
        // Const and false for the whole test, so the stop can come from Terminate alone.
        const std::atomic<bool> owner{false};
        qputenv("TARNWELL_FAKE_MODE", "hang");
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("a.ape"));
        QVERIFY(QFile(in).open(QIODevice::WriteOnly));
        TConvertFile convert;
        TConvertFile::TParams p;
        p.FileIn = in;
        p.FileOut = dir.filePath(QStringLiteral("in1.wav"));
        p.CachePath = dir.path();
        p.AdditionalExtensionsIn = {Entry(QStringLiteral("ape"), mDecoder, QStringLiteral("%inputfile% %outputfile%"))};
        if (ownerFlag)
            p.OwnerStopFlag = &owner;
        QVERIFY(convert.Create(p));
        // A starting value that no conversion returns; if the worker never stored its result, the
        // final comparison would fail. The worker writes this variable without a lock, so it may
        // be read only after the join.
        QString result = QStringLiteral("not run");
        std::thread worker([&] { result = convert.InFileConvertToWAV(); });
        QElapsedTimer wait;
        wait.start();
        // The record file is the sign that the child is running, since the fake writes it before
        // it hangs. After 20 s the wait gives up, so a decoder that never starts cannot hold the
        // test here.
        while (!QFileInfo::exists(mRecord) && wait.elapsed() < 20000)
            QThread::msleep(10);
        // The file exists from the moment it is opened; the short pause lets the child finish
        // writing and reach its endless wait.
        QThread::msleep(100);
        QElapsedTimer stop;
        stop.start();
        convert.Terminate();
        // Measures the Terminate call by itself, not the time until the worker returns. The worker
        // is joined before the checks, as they may leave the function early.
        const qint64 took = stop.elapsed();
        worker.join();
        QVERIFY2(took < 600, qPrintable(QString::number(took)));
        QCOMPARE(result, QString());
    }

    // The cue extraction runs its tool in the output folder and reads the
    // sheet it wrote; a tool that wrote none gives nothing.
    void cueExtraction_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("a sheet written") << QByteArray("cue") << QStringList{"One", "Two"};
        QTest::newRow("no sheet") << QByteArray("silent") << QStringList();
    }
    void cueExtraction()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QStringList, titles);
        qputenv("TARNWELL_FAKE_MODE", mode);
        QTemporaryDir dir;
        // Not created by the test, yet the child must report it as its working folder, so the
        // converter has to make it before starting the tool.
        const QString out = dir.filePath(QStringLiteral("sheets"));
        TConvertFile convert;
        TConvertFile::TParams p;
        p.FileIn = dir.filePath(QStringLiteral("disc.mka"));
        p.WorkDir = out;
        p.CueExtractExeName = mDecoder;
        p.CueExtractParams = QStringLiteral("%inputfile% %outputfile%");
        // Has to match the name the fake writes, "extracted.cue", in WorkDir. The fake does not
        // use the path it is passed in this mode; the test finds it in the record only as an
        // argument.
        p.CueFileOut = out + QStringLiteral("/extracted.cue");
        QVERIFY(convert.Create(p));
        QList<TCuttedFiles> list;
        // The return value must agree with the list: true with the two tracks of the sheet, false
        // with none.
        QCOMPARE(convert.InFileExtractCUE(list), !titles.isEmpty());
        QStringList got;
        for (const TCuttedFiles& f : std::as_const(list))
            got << f.Title;
        QCOMPARE(got, titles);
        QCOMPARE(testfiles::ZeroSeparated(mRecord), (QStringList{out, p.FileIn, p.CueFileOut}));
    }

    // The SACD reader's complaint gets its advice, with a link only where a
    // guide site is configured, in the log and in the collected text.
    void masterTocAdvice_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("no guide site") << "";
        QTest::newRow("a guide site") << "guide.test";
    }
    void masterTocAdvice()
    {
        QFETCH(QString, host);
        // The override is process-wide, so it is taken back before the comparisons, which leave
        // the function when they fail.
        SetGuideHostForTests(host);
        TConvertFile convert;
        QStringList log;
        connect(&convert, &TConvertFile::sigLogMessage, this, [&](QString m, QDateTime) { log << m; });
        TConvertFile::TParams p;
        p.CatchConsoleOutput = true;
        QVERIFY(convert.Create(p));
        // The output handlers are fed directly and no tool is started, which is why the parameters
        // name neither a file nor a codec table.
        convert.CatchConsoleStdOut(QStringLiteral("reading\n"));
        convert.CatchConsoleErrOut(QStringLiteral("libsacdread: Can't read Master TOC\n"));
        SetGuideHostForTests(std::nullopt);
        // Compared letter by letter, spelling included, so this text and the converter's message
        // can only be changed together. The advice follows the complaint's own line break.
        QString advice = QStringLiteral("libsacdread: Can't read Master TOC\n\n Error: It is not SACD ISO, or ISO is "
                                        "damaged or non-stahdard. ");
        // The angle brackets of the link are expected as %%%lt%%% and %%%gt%%% marks, in the log
        // and in the collected text alike.
        if (!host.isEmpty())
            advice += QStringLiteral("%%%lt%%%a href=\"https://guide.test/support/troubleshooting#sacd-image\"%%%gt%%%"
                                     "Read advice...%%%lt%%%/a%%%gt%%%");
        QCOMPARE(convert.ConsoleOutput(), QStringLiteral("reading\n") + advice);
        // The collected text keeps the line break after "reading", while the log entry comes
        // without it.
        QCOMPARE(log, (QStringList{QStringLiteral("app c: reading"), QStringLiteral("app e: ") + advice}));
    }

private:
    // Runs one image through the fake extractor in the given mode and returns what the conversion
    // hands back: the group folder, or an empty string on failure. The log, and the low-disk
    // messages if asked for, are collected in the caller's lists. A stop flag must outlive the
    // call, as it is passed on by address.
    QString Run(const QString& image, const QString& out, const QString& temp, const QByteArray& mode,
                QStringList& log, const std::atomic<bool>* stop = nullptr,
                QList<QPair<bool, QString>>* lowDisk = nullptr)
    {
        qputenv("TARNWELL_FAKE_MODE", mode);
        TConvertFile convert;
        // A group folder still empty after the run is listed for 0.2 s, not 120.
        TConvertFile::TTiming timing;
        timing.GroupListings = 4;
        timing.GroupListingMs = 50;
        convert.SetTiming(timing);
        connect(&convert, &TConvertFile::sigLogMessage, this, [&log](QString m, QDateTime) { log << m; });
        if (lowDisk != nullptr)
            connect(&convert, &TConvertFile::sigLowDiskSpace, this,
                    [lowDisk](bool temp, QString text) { lowDisk->append({temp, text}); });
        TConvertFile::TParams p;
        p.FileIn = image;
        p.FileOut = out;
        p.CachePath = temp;
        p.OwnerStopFlag = stop;
        // With MultiChannel off, %mch% in the template becomes the stereo option "-2" and "-m" is
        // not used.
        p.MultiChannel = false;
        p.StereoParam = QStringLiteral("-2");
        p.MultiChannelParam = QStringLiteral("-m");
        p.LowDiskSpaceTempFolder = true;
        p.AdditionalExtensionsIn = {Entry(QStringLiteral("iso"), mFake,
                                          QStringLiteral("-i %inputfile% -s %mch% -p -o %outgroupdir%"))};
        if (!convert.Create(p))
            return QStringLiteral("not created");
        return convert.InFileConvertToWAV();
    }

    // Holds the two program copies and the record; the folder is deleted along with the test
    // object, after the last test.
    QTemporaryDir mBin;
    QString mFake;
    QString mDecoder;
    QString mRecord;
};

int main(int argc, char** argv)
{
    // Decided by the name the program was started under, before a QCoreApplication exists. Without
    // these two checks a copy would run the whole test suite again instead of acting as a tool.
    if (QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() == QLatin1String("sacd_extract"))
        return Fake(argc, argv);
    if (QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() == QLatin1String("fakedec"))
        return FakeDecoder(argc, argv);
    QCoreApplication app(argc, argv);
    TstAppConvertFileExternal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_convertfile_external.moc"
