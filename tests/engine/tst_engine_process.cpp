// External programs: the command-line builder, the process object's text
// signals, the tool runner and the temporary names of a job.
//
// The programs run here are this test executable itself, copied under other
// names: "recorder" writes its arguments, NUL-separated, to the file named
// by TARNWELL_RECORD, appends a line to TARNWELL_RUNS, and as
// TARNWELL_RECORDER_MODE says creates the file after "-o", exits 1, crashes,
// hangs, reports a compressed input or a CD-database failure;
// "decompressor" copies its first argument to its second; "chatter" prints
// what TARNWELL_CHATTER asks for.

#include "engine/process/commandline.h"
#include "engine/process/programpath.h"
#include "engine/process/tqcustomprocess.h"
#include "engine/process/ttoolrunner.h"
#include "engine/tconvthread.h"
#include "judges.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

// Gives the argument right after the first match of option. The loop stops one short of the end,
// so an option standing last has no value and the result is a null string, as it is when the
// option is absent.
QString ArgAfter(int argc, char** argv, const char* option)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == option)
            return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

// Arguments and run are written down before the mode is looked at, so a run that goes on to fail,
// crash or hang has still left its argument record. With an empty mode control falls through to
// the end: the output file is made and the exit code is 0.
int Recorder(int argc, char** argv)
{
    QFile record(qEnvironmentVariable("TARNWELL_RECORD"));
    // WriteOnly truncates, so this file holds the arguments of the latest run alone, while the
    // runs file below is appended to and grows by a line per start.
    if (record.open(QIODevice::WriteOnly)) {
        // A NUL ends each argument rather than parting two, so an empty argument still shows as a
        // NUL of its own. No argument can hold a NUL, so the record is exact even for blanks,
        // quotes and line feeds.
        for (int i = 1; i < argc; ++i)
            record.write(QByteArray(argv[i]) + '\0');
        // Closed here and not by the destructor, because the crash and hang modes never leave the
        // function in the normal way and buffered bytes would be lost.
        record.close();
    }
    QFile runs(qEnvironmentVariable("TARNWELL_RUNS"));
    if (runs.open(QIODevice::Append))
        runs.write(QByteArray(argv[0]) + '\n');
    const QByteArray mode = qgetenv("TARNWELL_RECORDER_MODE");
    // pause() returns once a signal handler has run, hence the loop: only a signal that ends the
    // process gets out of it.
    if (mode == "hang")
        for (;;)
            ::pause();
    // The content of the input decides, not the count of runs. A source starting with "compressed"
    // is refused, and a decompressed copy holding "plain" falls through to the output step below
    // and succeeds.
    if (mode == "compressed") {
        QFile in(ArgAfter(argc, argv, "-i"));
        if (in.open(QIODevice::ReadOnly) && in.readAll().startsWith("compressed")) {
            std::fputs("error: input file is compressed\n", stderr);
            return 1;
        }
    }
    // The exit code is 0 on purpose: the text on stderr is the only sign of the database failure.
    if (mode == "cddb") {
        std::fputs("cdda2wav: Bad status from the server\n", stderr);
        return 0;
    }
    // A clean end that leaves no output file, even when "-o" was given.
    if (mode == "silent")
        return 0;
    const QString out = ArgAfter(argc, argv, "-o");
    if (!out.isEmpty()) {
        // The file object lives in this block only, so "made" is flushed and the file closed
        // before the crash mode raises its signal further down.
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly) || f.write("made") != 4)
            return 2;
    }
    // Both failing modes come after the output was written, so a caller that judged by the
    // existence of the file would take them for a success.
    if (mode == "fail")
        return 1;
    if (mode == "crash")
        std::raise(SIGSEGV);
    return 0;
}

// What gets written is the value of TARNWELL_DECOMPRESSED; the content of argv[1] is not read. The
// test thereby chooses what the recorder finds in its second pass. Exit code 2 stands for missing
// arguments or an output that can't be opened.
int Decompressor(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    // Shares the runs file with the recorder, so the order of the lines is the order in which the
    // two programs ran.
    QFile runs(qEnvironmentVariable("TARNWELL_RUNS"));
    if (runs.open(QIODevice::Append))
        runs.write("decompressor\n");
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    out.write(qgetenv("TARNWELL_DECOMPRESSED"));
    return 0;
}

// Prints one of three fixed patterns to stdout; any other value of TARNWELL_CHATTER prints nothing
// and still ends with 0.
int Chatter()
{
    const QByteArray what = qgetenv("TARNWELL_CHATTER");
    if (what == "big") {
        // 3 MiB in lines of 64 bytes.
        const QByteArray line = QByteArray(63, 'x') + '\n';
        // 3 * 1024 * 1024 / 64 is 49152 lines, and 49152 times 64 bytes gives exactly the 3145728
        // bytes the draining test adds up.
        for (int i = 0; i < 3 * 1024 * 1024 / 64; ++i)
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    } else if (what == "split") {
        // An "é" whose two bytes come in two writes, the first ending a
        // 1 KiB piece.
        const QByteArray e = QByteArray("\xc3\xa9");
        // 1023 letters and the first byte of the character make 1024 bytes. Without the flush and
        // the 200 ms pause stdio would hold everything back and send both halves in one write, and
        // nothing would be split.
        std::fwrite(QByteArray(1023, 'a').constData(), 1, 1023, stdout);
        std::fwrite(e.constData(), 1, 1, stdout);
        std::fflush(stdout);
        ::usleep(200000);
        std::fwrite(e.constData() + 1, 1, 1, stdout);
        std::fputs("\n", stdout);
    } else if (what == "cr") {
        // Ten equal lines ended by a carriage return alone, as a progress display rewrites its
        // line; no line feed is ever sent.
        for (int i = 0; i < 10; ++i)
            std::fputs("frame= 10 size=1kB\r", stdout);
    }
    std::fflush(stdout);
    return 0;
}

// Taken from the steady clock, so a change of the system time can't distort a measured span. Only
// the difference of two values means anything.
qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A file that can't be opened gives a null string, which differs from the hash of any readable
// file, so a comparison with an earlier hash also notices that the file has vanished.
QString Sha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// Qt Test calls the private slots in their order here and runs a test once per row of the function
// of the same name with "_data" added. The two temporary folders live as long as the object and
// are shared by all rows, so a test has to remove files that could disturb the next one.
class TstEngineProcess : public QObject
{
    Q_OBJECT

private slots:
    // Sets up the helper programs once. A failed check here makes Qt Test skip the tests that
    // follow, which would have nothing to start.
    void initTestCase()
    {
        QVERIFY(mBin.isValid());
        // Each copy is the same executable; the file name alone makes it act as another program,
        // because main() looks at the name it was started under.
        for (const char* name : {"recorder", "decompressor", "chatter"}) {
            const QString path = mBin.filePath(QLatin1String(name));
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), path));
            QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner));
        }
        mRecorder = mBin.filePath(QStringLiteral("recorder"));
        mRecord = mBin.filePath(QStringLiteral("args"));
        mRuns = mBin.filePath(QStringLiteral("runs"));
        // Child processes inherit the environment of this one, so setting the variables here
        // reaches the helpers however the runner starts them. encodeName gives the bytes the file
        // system uses.
        qputenv("TARNWELL_RECORD", QFile::encodeName(mRecord));
        qputenv("TARNWELL_RUNS", QFile::encodeName(mRuns));
    }

    // Runs before each row. Removing the two files keeps a test from reading what an earlier start
    // wrote, and the empty mode brings the recorder back to a normal run.
    void init()
    {
        QFile::remove(mRecord);
        QFile::remove(mRuns);
        qputenv("TARNWELL_RECORDER_MODE", "");
        QVERIFY(mWork.isValid());
    }

    // ---- the splitter ----
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quoted program with blanks") << "\"/opt/my tools/enc\" -a  b"
                                                    << QStringList{"/opt/my tools/enc", "-a", "b"};
        QTest::newRow("backslashes stay") << "\"C:\\x\\enc\" a\\b" << QStringList{"C:\\x\\enc", "a\\b"};
        // A doubled quote yields one literal quote both outside quotes, as in the first argument,
        // and inside them, as in the second.
        QTest::newRow("doubled quote gives one") << "a\"\"b \"c\"\"d\"" << QStringList{"a\"b", "c\"d"};
        // The splitter drops an argument made of empty quotes only. The builder differs: there a
        // quoted macro with an empty value stays as an empty argument, as a row of arguments_data
        // shows.
        QTest::newRow("empty quotes alone: no argument") << "a \"\" b" << QStringList{"a", "b"};
        QTest::newRow("unclosed quote runs to the end") << "a \"b c  d" << QStringList{"a", "b c  d"};
        QTest::newRow("tab is no separator") << "a\tb c" << QStringList{"a\tb", "c"};
        // Quotes only protect the blank and don't end an argument, so the three pieces x=, a b and
        // c become one.
        QTest::newRow("pieces join") << "x=\"a b\"c" << QStringList{"x=a bc"};
        QTest::newRow("blank line") << "   " << QStringList{};
    }
    void split()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(CmdLineToArgs(line), expected);
    }

    // ---- the builder, through a real start of the recorder ----
    void arguments_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("artwork");
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QStringList>("expected");
        // The title sits between other arguments, so a title that broke out of its place would
        // shift or change the ones after it as well.
        const QString tags = QStringLiteral("-o %outputfile% --tt %tracktitle% --ta %partist% -i %inputfile%");
        const QString in = QStringLiteral("in.wav");
        // Builds a row in which only the title part of the expected list varies. $OUT and $IN
        // stand for paths that arguments() fills in. The artist holds non-ASCII letters and a
        // blank, so each of these rows checks that too.
        const auto row = [&](const char* name, const QString& title, const QStringList& expectedTitle) {
            QTest::newRow(name) << tags << title << false << in
                                << (QStringList{"-o", "$OUT"} + expectedTitle
                                    + QStringList{"--ta", "\u00c6r\u00f8 \u6771\u4eac", "-i", "$IN"});
        };
        row("trailing backslash", "AC\\DC\\", {"--tt", "AC\\DC\\"});
        row("double quotes", "Don't \"12\" AC\\DC, Pt. 1", {"--tt", "Don't \"12\" AC\\DC, Pt. 1"});
        // A value must not be searched for macros again: the names inside the title have to come
        // through as plain text, although two of them have values in this very run.
        row("macro names inside", "%inputfile% %album% %outputfile%", {"--tt", "%inputfile% %album% %outputfile%"});
        row("blanks", "  a   b  ", {"--tt", "  a   b  "});
        // Split at its blank, this title would hand the program a second "-o" with a path of its
        // own choosing.
        row("leading dash", "-o /tmp/decoy", {"--tt", "-o /tmp/decoy"});
        row("line feed", "one\ntwo", {"--tt", "one\ntwo"});
        // Pasted into a quoted command line, the title's first quote would end the quoting and
        // leave -y as an option by itself.
        row("quote then blank", "\" -y \"", {"--tt", "\" -y \""});
        row("non-ASCII", "\u00e9t\u00e9 \u6771\u4eac \U0001F3B5", {"--tt", "\u00e9t\u00e9 \u6771\u4eac \U0001F3B5"});
        // The expected title part is empty because the switch goes together with its empty value;
        // a lone --tt would swallow --ta as its value.
        row("empty tag after a switch", "", {});
        // No switch stands before the quoted macro, since the path before it is the value of -o.
        // The quotes ask for an argument, so an empty one is passed on.
        QTest::newRow("empty quoted tag alone")
            << "-o %outputfile% \"%ptracktitle%\" -x" << "" << false << in << QStringList{"-o", "$OUT", "", "-x"};
        // A switch's KEY= field left without its value goes, and the switch
        // with it: the program would write the field empty.
        QTest::newRow("tag field of a switch, empty")
            << "-o %outputfile% -metadata title=%tracktitle%" << "" << false << in << QStringList{"-o", "$OUT"};
        // The full stop after the macro makes the difference to the row before: title=. still
        // carries text when the tag is empty, so neither the argument nor its switch goes.
        QTest::newRow("tag inside an argument, empty")
            << "-o %outputfile% -metadata title=%tracktitle%. -x" << "" << false << in
            << QStringList{"-o", "$OUT", "-metadata", "title=.", "-x"};
        // The input's own name holds a quote, a backslash and a blank followed by a dash. It has
        // to reach the program as one argument, like a title.
        QTest::newRow("path with a quote and a backslash")
            << "-i %inputfile% -o %outputfile%" << "t" << false << "we\"ird\\ -name .wav"
            << QStringList{"-i", "$IN", "-o", "$OUT"};
        // One macro expands to these fourteen arguments, and those with blanks, such as
        // title=Album cover, stay whole. The -map values count inputs: 0:a is the audio of the
        // first, 1 is the picture, so the macro has to follow the -i of the input file.
        const QStringList ffArt = {"-i", "$ART", "-map", "0:a", "-map", "1", "-vcodec", "copy",
                                   "-disposition:v", "attached_pic", "-metadata:s:v", "title=Album cover",
                                   "-metadata:s:v", "comment=Cover (Front)"};
        const QString ff = QStringLiteral("-i %inputfile% %metadataartworkfilef% -o %outputfile%");
        QTest::newRow("ffmpeg cover") << ff << "t" << true << in << (QStringList{"-i", "$IN"} + ffArt + QStringList{"-o", "$OUT"});
        QTest::newRow("ffmpeg no cover") << ff << "t" << false << in << QStringList{"-i", "$IN", "-o", "$OUT"};
        const QString ap = QStringLiteral("-o %outputfile% %metadataartworkfilea% --title %tracktitle%");
        QTest::newRow("artwork switch") << ap << "t" << true << in
                                        << QStringList{"-o", "$OUT", "--artwork", "$ART", "--title", "t"};
        QTest::newRow("no artwork switch") << ap << "t" << false << in << QStringList{"-o", "$OUT", "--title", "t"};
        const QString wp = QStringLiteral("-o %outputfile% %metadataartworkfilewp% %urlwp% -w Title=%ptracktitle%");
        // The paths are put behind a fixed text inside one argument, Cover Art (Front)=@ and the
        // file name, and so must not be split at the blanks of either part.
        QTest::newRow("binary tags") << wp << "t" << true << in
                                     << QStringList{"-o", "$OUT", "--write-binary-tag", "Cover Art (Front)=@$ART",
                                                    "--write-binary-tag", "Related=@$URL", "-w", "Title=t"};
        // With picture and address empty both macros vanish along with the switches they would
        // have brought, and the neighbours close up.
        QTest::newRow("no binary tags") << wp << "t" << false << in << QStringList{"-o", "$OUT", "-w", "Title=t"};
        // Here the switch --ti belongs to the template and not to the macro's value, so without a
        // picture it is the rule for a switch with an empty value that removes it.
        const QString lame = QStringLiteral("--ti %metadataartworkfile% -o %outputfile%");
        QTest::newRow("picture switch") << lame << "t" << true << in << QStringList{"--ti", "$ART", "-o", "$OUT"};
        QTest::newRow("no picture: switch dropped") << lame << "t" << false << in << QStringList{"-o", "$OUT"};
        // A single percent sign and a name without a value are ordinary text and reach the program
        // unchanged.
        QTest::newRow("unknown names stay") << "-o %outputfile% 100% %nosuch%" << "t" << false << in
                                            << QStringList{"-o", "$OUT", "100%", "%nosuch%"};
    }
    // Builds a command from a row, lets the runner start the recorder with it, and compares what
    // the program really received. This covers the whole way from template to process start, not
    // just the list the builder returns.
    void arguments()
    {
        QFETCH(QString, params);
        QFETCH(QString, title);
        QFETCH(bool, artwork);
        QFETCH(QString, inputName);
        QFETCH(QStringList, expected);
        const QString input = mWork.filePath(inputName);
        // Quotes and a blank in the output name make every row check the quoting of paths as well.
        const QString out = mWork.filePath(QStringLiteral("out \"1\".m4a"));
        const QString art = mWork.filePath(QStringLiteral("albart 1.png"));
        const QString url = mWork.filePath(QStringLiteral("urldata.txt"));
        // The temporary QFile creates an empty file and closes it at the end of the statement. For
        // the picture and the address file only names are used; neither is created.
        QVERIFY(QFile(input).open(QIODevice::WriteOnly));
        TCommandMacros macros;
        macros.Set(QStringLiteral("%tracktitle%"), title);
        macros.Set(QStringLiteral("%ptracktitle%"), title);
        macros.Set(QStringLiteral("%partist%"), QStringLiteral("\u00c6r\u00f8 \u6771\u4eac"));
        macros.Set(QStringLiteral("%album%"), QStringLiteral("ALBUM"));
        // An empty path stands for "no picture" and "no address", which is how the rows without
        // artwork are made.
        SetPictureAndAddressMacros(macros, artwork ? art : QString(), artwork ? url : QString());
        TToolRunner runner = Runner();
        // The recorder's path is quoted because the command text is split at blanks and the
        // temporary folder's path may hold some.
        QVERIFY2(runner.Run(QLatin1Char('"') + mRecorder + QStringLiteral("\" ") + params, macros, out, mWork.path(),
                            input),
                 qPrintable(mLog.join('\n')));
        // The placeholders are exchanged for the real paths only now, on the expected side; the
        // command itself never saw them.
        for (QString& e : expected)
            e.replace(QStringLiteral("$OUT"), out)
                .replace(QStringLiteral("$IN"), input)
                .replace(QStringLiteral("$ART"), art)
                .replace(QStringLiteral("$URL"), url);
        QCOMPARE(testfiles::ZeroSeparated(mRecord), expected);
        // The folder outlives the row, so both files go to give the next row a fresh start.
        QFile::remove(input);
        QFile::remove(out);
    }

    // The same hostile titles through ffmpeg: the argument that names a
    // decoy file stays inside the title, and the title arrives whole.
    void hostileTitlesThroughFfmpeg_data()
    {
        // DECOY is a placeholder for the full path of a file that must survive; the test puts the
        // path in before the run.
        QTest::addColumn<QString>("title");
        QTest::newRow("trailing backslash") << "AC\\DC\\";
        // If this title were pasted between quotes, its own quotes would close them and ffmpeg
        // would see -y and the decoy's path as arguments of their own, which means overwriting the
        // file.
        QTest::newRow("quote and decoy") << "x\" -y \"DECOY\" \"";
        QTest::newRow("decoy as an option") << "-y DECOY";
        QTest::newRow("macro names and a line feed") << "%inputfile%\n%outputfile% %album%";
        QTest::newRow("non-ASCII") << "Don't \"12\" AC\\DC, Pt. 1 \u00c6r\u00f8 \u6771\u4eac";
    }
    void hostileTitlesThroughFfmpeg()
    {
        // A missing tool fails the test rather than skipping it, so an incomplete machine can't
        // pass for a good result.
        const QStringList missing = judges::Missing({QStringLiteral("ffmpeg"), judges::Python()});
        if (!missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("missing: ") + missing.join(' ')));
        QFETCH(QString, title);
        // The inner block closes the file before its hash is taken; otherwise the text could still
        // be in the buffer and the hash would be that of an empty file.
        const QString decoy = mWork.filePath(QStringLiteral("decoy.m4a"));
        {
            QFile f(decoy);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's own file");
        }
        const QString decoyHash = Sha256(decoy);
        title.replace(QStringLiteral("DECOY"), decoy);
        const QString wav = mWork.filePath(QStringLiteral("tone.wav"));
        QVERIFY2(judges::Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                        "sine=frequency=1000:duration=0.5", "-ar", "44100", wav}),
                 "tone");
        const QString out = mWork.filePath(QStringLiteral("out.m4a"));
        TCommandMacros macros;
        macros.Set(QStringLiteral("%tracktitle%"), title);
        SetPictureAndAddressMacros(macros, QString(), QString());
        TToolRunner runner = Runner();
        // -map_metadata -1 discards the tags of the input, so a title found in the output can only
        // have come from the -metadata argument. -nostdin keeps ffmpeg from waiting for keys.
        QVERIFY2(runner.Run(QStringLiteral("ffmpeg -hide_banner -nostdin -y -i %inputfile% %metadataartworkfilef% "
                                           "-map_metadata -1 -metadata title=%tracktitle% -acodec alac %outputfile%"),
                            macros, out, mWork.path(), wav),
                 qPrintable(mLog.join('\n')));
        // The unchanged hash proves that the decoy was not written to; reading the title back
        // below proves that the text was not cut or altered instead.
        QCOMPARE(Sha256(decoy), decoyHash);
        // The title is written as UTF-8 bytes to the binary stream, so neither the locale's
        // encoding nor a translation of line ends can change it on the way back.
        const judges::TRun read = judges::RunPython(
            QStringLiteral("import sys, mutagen.mp4\n"
                           "t = mutagen.mp4.MP4(sys.argv[1]).tags['\\xa9nam'][0]\n"
                           "sys.stdout.buffer.write(t.encode('utf-8'))"),
            {out});
        QVERIFY2(read.Ok(), qPrintable(read.Failure()));
        QCOMPARE(QString::fromUtf8(read.Out), title);
    }

    // ---- the program resolver ----
    void programPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << "/usr/bin/x" << "/usr/bin/x";
        // Only the leading dots cause the folder to be put in front. The later a/.. is left as it
        // is, and the path is not shortened.
        QTest::newRow("parent, anchored once") << "../a/../enc" << "/app/bin/../a/../enc";
        // Unlike the leading "..", a leading "./" is taken off: ./enc becomes /app/bin/ and enc.
        QTest::newRow("current") << "./enc" << "/app/bin/enc";
        // The folder goes in behind the opening quote, and what follows the program is not
        // touched.
        QTest::newRow("quoted parent") << "\"../enc\" -x" << "\"/app/bin/../enc\" -x";
        QTest::newRow("later dots stay") << "codecs/./enc" << "codecs/./enc";
    }
    void programPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TConvThread::NormalizePath(path, QStringLiteral("/app/bin")), expected);
        // The expected path is looked up and not written out, since sh lies in different places on
        // different systems. A name that is found nowhere comes back as given, which the next
        // check covers.
        QCOMPARE(ResolveProgramPath(QStringLiteral("sh"), QStringLiteral("/app")),
                 QStandardPaths::findExecutable(QStringLiteral("sh")));
        QCOMPARE(ResolveProgramPath(QStringLiteral("no-such-tool-here"), QStringLiteral("/app")),
                 QStringLiteral("no-such-tool-here"));
    }

    // ---- draining ----
    void drainsInPiecesOfAtMostOneMiB()
    {
        const QStringList texts = Chatter("big");
        qint64 total = 0;
        for (const QString& t : texts) {
            // The size counts UTF-16 units, but the output is pure ASCII, so here it equals the
            // number of bytes.
            QVERIFY(t.size() <= 1024 * 1024);
            total += t.size();
        }
        QCOMPARE(total, qint64(3 * 1024 * 1024));
        QVERIFY(texts.size() >= 3);
    }
    void characterSplitBetweenReadsArrivesWhole()
    {
        // Decoding each piece by itself would turn both halves of the character into replacement
        // characters. The expected text of 1023 letters, the character and a line feed needs the
        // first byte to be kept until the second arrives.
        const QString all = Chatter("split").join(QString());
        QCOMPARE(all, QString(1023, QLatin1Char('a')) + QStringLiteral("\u00e9\n"));
    }
    void repeatedProgressLinesArriveOnce()
    {
        // The texts are cut at line feeds although the program sent carriage returns only, so the
        // process object has to end lines at those too, and to pass on only the first of ten equal
        // ones.
        QStringList lines;
        for (const QString& t : Chatter("cr"))
            for (const QString& l : t.split(QLatin1Char('\n')))
                if (!l.isEmpty())
                    lines << l;
        QCOMPARE(lines, QStringList{"frame= 10 size=1kB"});
    }

    // ---- the runner ----
    void stopKillsWithin600ms()
    {
        // The recorder hangs for good, so Run() can return only because of the stop flag.
        qputenv("TARNWELL_RECORDER_MODE", "hang");
        std::atomic<bool> stop{false};
        TToolRunner runner = Runner();
        runner.Stop = &stop;
        // The longest poll step bounds the reaction: a stop set right after a poll is seen up to
        // 500 ms later, which leaves 100 ms of the allowed 600 for the kill.
        runner.Timing.PollMs = 500;
        std::atomic<qint64> stoppedAt{0};
        std::thread stopper([&] {
            QThread::msleep(300);
            // The time is stored before the flag is set, so whoever sees the flag can rely on the
            // time being there.
            stoppedAt = NowMs();
            stop = true;
        });
        const bool ok = runner.Run(QLatin1Char('"') + mRecorder + QStringLiteral("\" -o %outputfile%"),
                                   TCommandMacros(), mWork.filePath(QStringLiteral("o.wav")), mWork.path(),
                                   mWork.filePath(QStringLiteral("i.wav")));
        // Taken before the join, so waiting for the helper thread is not counted.
        const qint64 took = NowMs() - stoppedAt;
        // The join must come before the checks: a failing QVERIFY returns from the function, and
        // destroying a thread that is still joinable ends the whole program.
        stopper.join();
        QVERIFY(!ok);
        QVERIFY2(took < 600, qPrintable(QString::number(took)));
    }

    void compressedInput_data()
    {
        QTest::addColumn<QByteArray>("decompressed");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("runs");
        // "plain" lets the second pass through: recorder refuses, decompressor runs, recorder
        // succeeds.
        QTest::newRow("decompressed, second pass") << QByteArray("plain") << true
                                                   << QStringList{"recorder", "decompressor", "recorder"};
        // The copy again starts with "compressed", so the second pass is refused too. The same
        // three starts with a false result show that the runner doesn't try a second
        // decompression.
        QTest::newRow("second report, no third pass") << QByteArray("compressed again") << false
                                                      << QStringList{"recorder", "decompressor", "recorder"};
    }
    void compressedInput()
    {
        QFETCH(QByteArray, decompressed);
        QFETCH(bool, result);
        QFETCH(QStringList, runs);
        qputenv("TARNWELL_RECORDER_MODE", "compressed");
        qputenv("TARNWELL_DECOMPRESSED", decompressed);
        const QString source = mWork.filePath(QStringLiteral("a b.dff"));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("compressed");
        }
        std::atomic<bool> compressed{false};
        TToolRunner runner = Runner();
        runner.Compressed = &compressed;
        runner.Decompressor.DecompressorExeName = mBin.filePath(QStringLiteral("decompressor"));
        runner.Decompressor.DecompressorParams = QStringLiteral("%inputfile% %outputfile%");
        const QString out = mWork.filePath(QStringLiteral("out.dsf"));
        QCOMPARE(runner.Run(QLatin1Char('"') + mRecorder + QStringLiteral("\" -i %inputfile% -o %outputfile%"),
                            TCommandMacros(), out, mWork.path(), source),
                 result);
        // The recorder logs its full path and the decompressor a bare name; taking the file name
        // makes the two comparable.
        QStringList ran;
        for (const QString& l : QString::fromLocal8Bit(testfiles::ReadBytes(mRuns)).split('\n', Qt::SkipEmptyParts))
            ran << QFileInfo(l).fileName();
        QCOMPARE(ran, runs);
        QVERIFY(mLog.contains(QStringLiteral("Compression detected for ") + source));
        // The flag must be down again after both outcomes, or it would still be set for whatever
        // runs next with it.
        QVERIFY(!compressed);
        // The decompressed copy served its pass and is gone.
        QCOMPARE(QDir(mWork.path()).entryList({"in-*"}, QDir::Files), QStringList());
        QFile::remove(out);
    }

    void failedEndsFailWhateverTheyWrote_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("SIGSEGV") << QByteArray("crash");
        QTest::newRow("exit 1") << QByteArray("fail");
    }
    void failedEndsFailWhateverTheyWrote()
    {
        QFETCH(QByteArray, mode);
        qputenv("TARNWELL_RECORDER_MODE", mode);
        const QString out = mWork.filePath(QStringLiteral("o.wav"));
        TToolRunner runner = Runner();
        runner.Timing.GraceSteps = 240;   // a failed end must not wait
        QElapsedTimer clock;
        clock.start();
        // The recorder has written its output by the time it fails, so this result has to come
        // from the way the process ended and not from the file. The next checks confirm that the
        // file was there and that the runner left it.
        QVERIFY(!runner.Run(QLatin1Char('"') + mRecorder + QStringLiteral("\" -o %outputfile%"), TCommandMacros(),
                            out, mWork.path(), out));
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(QFileInfo::exists(out));
        QFile::remove(out);
    }

    void cleanEndWithoutOutputWaitsTheGraceAndFails()
    {
        qputenv("TARNWELL_RECORDER_MODE", "silent");
        TToolRunner runner = Runner();
        // Five steps of 40 ms make the 200 ms that the elapsed time is checked against below.
        runner.Timing.GraceSteps = 5;
        runner.Timing.GraceStepMs = 40;
        QElapsedTimer clock;
        clock.start();
        const QString out = mWork.filePath(QStringLiteral("o.wav"));
        QVERIFY(!runner.Run(QLatin1Char('"') + mRecorder + QStringLiteral("\" -o %outputfile%"), TCommandMacros(),
                            out, mWork.path(), out));
        QVERIFY(clock.elapsed() >= 200);
        // count() compares whole log entries, so the message must appear twice and word for word.
        QCOMPARE(mLog.count(QStringLiteral("File '") + out + QStringLiteral("' don't exist")), 2);
    }

    // The log line is text the log view shows as written; the alarm is
    // rich text for a message box, so the output path goes into it escaped
    // (a folder "c<b>x" must not show as "cx" in bold).
    void freeSpaceAgainstTwentyTimesTheInput_data()
    {
        QTest::addColumn<qint64>("extra");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("alarm");
        // The input has 1000 bytes, so the limit is 20000. Exactly 20000 free bytes still raise
        // the alarm and 20001 do not: the comparison includes the limit.
        QTest::newRow("exactly 20 times") << qint64(0) << "out" << true;
        QTest::newRow("one byte more") << qint64(1) << "out" << false;
        QTest::newRow("exactly 20 times, folder holding markup") << qint64(0) << "c<b>x & y" << true;
    }
    void freeSpaceAgainstTwentyTimesTheInput()
    {
        QFETCH(qint64, extra);
        QFETCH(QString, folder);
        QFETCH(bool, alarm);
        // A clean exit without an output file is what makes the run a failed conversion here, and
        // only then is the disk space spoken of.
        qputenv("TARNWELL_RECORDER_MODE", "silent");
        const QString in = mWork.filePath(QStringLiteral("input.wav"));
        {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, 'x'));
        }
        TToolRunner runner = Runner();
        // The file whose size the free space is held against; it is set apart from the input path
        // given to Run().
        runner.FileIn = in;
        runner.Timing.GraceSteps = 0;
        // Replaces the real query of the disk, so the limit can be hit to the byte.
        runner.Timing.FreeSpace = [extra](const QString&) { return 20 * 1000 + extra; };
        QStringList alarms;
        runner.LowDiskSpace = [&alarms](const QString& m) { alarms << m; };
        QVERIFY(QDir(mWork.path()).mkpath(folder));
        const QString out = mWork.filePath(folder + QStringLiteral("/o.wav"));
        QVERIFY(!runner.Run(QLatin1Char('"') + mRecorder + QStringLiteral("\" -o %outputfile%"), TCommandMacros(),
                            out, mWork.path(), in));
        QCOMPARE(alarms.size(), alarm ? 1 : 0);
        const QString log = mLog.join(QLatin1Char('\n'));
        QVERIFY2(!log.contains(QStringLiteral("spase")), qPrintable(log));
        if (alarm) {
            // Both 20000 and 20001 bytes are far below a megabyte, so the message shows 0 Mbytes
            // in each row. The alarm carries the escaped path and bold tags, the log the same
            // words without either.
            QCOMPARE(alarms.first(), QStringLiteral("Error: conversion to '") + out.toHtmlEscaped()
                                         + QStringLiteral("'.\nPossibly low disk space.\n<b>Available disk space is 0 "
                                                          "Mbytes</b>."));
            // The log's line is text: the log view shows no tag of it.
            QVERIFY2(mLog.contains(QStringLiteral("Error: conversion to '") + out
                                   + QStringLiteral("'.\nPossibly low disk space.\nAvailable disk space is 0 Mbytes.")),
                     qPrintable(log));
        } else
            QVERIFY(mLog.contains(QStringLiteral("Error: conversion to '") + out
                                  + QStringLiteral("'.\nAvailable disk space is 0 Mbytes.")));
    }

    // A program that was to write no file and failed (a lookup, a tag
    // writer) is not a conversion: its failure says nothing of disk space,
    // however little there is.
    void failureWithoutOutputFileBlamesNoDisk_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::newRow("space enough") << (qint64(1) << 40);
        QTest::newRow("no space") << qint64(0);
    }
    void failureWithoutOutputFileBlamesNoDisk()
    {
        QFETCH(qint64, free);
        qputenv("TARNWELL_RECORDER_MODE", "fail");
        TToolRunner runner = Runner();
        // The input name is set and one row reports no free space at all, so the empty output path
        // given to Run() is what must keep the disk out of the messages.
        runner.FileIn = mWork.filePath(QStringLiteral("input.wav"));
        runner.Timing.FreeSpace = [free](const QString&) { return free; };
        QStringList alarms;
        runner.LowDiskSpace = [&alarms](const QString& m) { alarms << m; };
        QVERIFY(!runner.Run(QLatin1Char('"') + mRecorder + QStringLiteral("\" -x"), TCommandMacros(), QString(),
                            mWork.path(), QString()));
        const QString log = mLog.join(QLatin1Char('\n'));
        QVERIFY2(log.contains(QStringLiteral("' ended with exit code 1")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("conversion"), Qt::CaseInsensitive), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("disk space"), Qt::CaseInsensitive), qPrintable(log));
        QCOMPARE(alarms, QStringList());
    }

    void phrasesSeenInTheWorkerThread_data()
    {
        QTest::addColumn<QString>("phrase1");
        QTest::addColumn<QString>("phrase2");
        QTest::addColumn<bool>("cddbOk");
        // The second phrase is only the beginning of the line the recorder prints, so it has to be
        // found as part of a text and not as a whole line.
        QTest::newRow("job phrase, printed just before the end")
            << "Cddb connect failed." << "cdda2wav: Bad status from" << false;
        // Every text contains the empty string, so a plain search would report a failure at any
        // output; empty phrases have to be left out of the search.
        QTest::newRow("empty phrases match nothing") << "" << "" << true;
    }
    void phrasesSeenInTheWorkerThread()
    {
        QFETCH(QString, phrase1);
        QFETCH(QString, phrase2);
        QFETCH(bool, cddbOk);
        qputenv("TARNWELL_RECORDER_MODE", "cddb");
        std::atomic<bool> ok{true};
        TToolRunner runner = Runner();
        runner.CDDBOk = &ok;
        runner.CDDBFailPhrase1 = phrase1;
        runner.CDDBFailPhrase2 = phrase2;
        // The run itself succeeds in both rows, as the exit code is 0. The database failure is
        // told through the separate flag, and the text has to be read to its end before Run()
        // returns for the flag to be right.
        QVERIFY(runner.Run(QLatin1Char('"') + mRecorder + QStringLiteral("\" -x"), TCommandMacros(), QString(),
                           mWork.path(), QString()));
        QCOMPARE(ok.load(), cddbOk);
        QVERIFY(mLog.contains(QStringLiteral("app e: cdda2wav: Bad status from the server\n")));
    }

    void commandLineWithoutProgram_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("empty quotes") << "\"\" \"\"";
        // The program's place is empty after the macro is filled in. The -o that follows must not
        // move up and be started as the program.
        QTest::newRow("program from an empty macro") << "%pempty% -o %outputfile%";
    }
    void commandLineWithoutProgram()
    {
        QFETCH(QString, line);
        TCommandMacros macros;
        macros.Set(QStringLiteral("%pempty%"), QString());
        TToolRunner runner = Runner();
        QVERIFY(!runner.Run(line, macros, QString(), mWork.path(), QString()));
        QVERIFY(mLog.contains(QStringLiteral("Error: empty command line")));
    }

    // ---- temporary names ----
    void temporaryNamesDistinctAcrossThreads()
    {
        // One object is shared by four threads that all ask with the same arguments, so the names
        // can differ only by what the method adds itself. 4 times 2500 calls must give 10000
        // distinct names.
        TConvThread worker;
        QList<QStringList> names(4);
        std::vector<std::thread> threads;
        // Each thread appends only to its own list, and the lists are read after the joins, so the
        // test needs no lock.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&worker, &names, t] {
                for (int i = 0; i < 2500; ++i)
                    names[t] << worker.AddTimeToFileName(QStringLiteral("/m/a.wav"), QStringLiteral("in"));
            });
        for (std::thread& th : threads)
            th.join();
        QSet<QString> all;
        for (const QStringList& list : names)
            for (const QString& n : list)
                all.insert(n);
        QCOMPARE(all.size(), 10000);
    }
    void temporaryNamesFit255Bytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        // 296 letters and the four of .wav make 300 bytes, 45 over the limit even before the
        // prefix is added.
        QTest::newRow("300 ASCII bytes") << QString(296, QLatin1Char('n')) + ".wav" << ".wav";
        QTest::newRow("300 bytes, three-byte characters") << QString(98, QChar(0x6771)) + "ab.flac" << ".flac";
        // 80 characters of four bytes make 320 bytes, each taking two units in a QString, so a
        // careless cut could fall inside a pair.
        QTest::newRow("four-byte characters") << QString("\U0001F3B5").repeated(80) + ".wav" << ".wav";
        QTest::newRow("short stays") << QStringLiteral("a:b.wav") << ".wav";
    }
    void temporaryNamesFit255Bytes()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        TConvThread worker;
        const QString path = worker.AddTimeToFileName(QStringLiteral("/music/") + name, QStringLiteral("outtmp"));
        const QString file = QFileInfo(path).fileName();
        const QByteArray bytes = file.toUtf8();
        // Common Linux file systems limit a file name to 255 bytes, not characters, so the UTF-8
        // form is what gets measured.
        QVERIFY2(bytes.size() <= 255, qPrintable(QString::number(bytes.size())));
        // Half of a surrogate pair would not survive the way to UTF-8 and back, so equality shows
        // that the cut fell between characters.
        QCOMPARE(QString::fromUtf8(bytes), file);
        QVERIFY(!file.contains(QChar::ReplacementCharacter));
        QVERIFY(file.startsWith(QStringLiteral("outtmp")));
        QVERIFY(file.endsWith(suffix));
        // The short name is kept in full, with the colon turned into " - ". The long ones must use
        // at least 250 bytes: a cut may stay a few bytes short to keep a character whole, but
        // should not throw away more.
        if (name.startsWith(QLatin1String("a:b")))
            QVERIFY(file.endsWith(QStringLiteral("a - b.wav")));
        else
            QVERIFY(bytes.size() >= 250);
    }

private:
    // Gives a runner with short waits and all outlets led into mLog, which it empties first. Tests
    // change single settings on the result afterwards. The callbacks hold a pointer to this
    // object, so the runner must not outlive it.
    TToolRunner Runner()
    {
        mLog.clear();
        TToolRunner runner;
        runner.AppDir = mBin.path();
        runner.Timing.PollMs = 50;
        runner.Timing.FolderWaitMs = 10;
        runner.Timing.GraceSteps = 2;
        runner.Timing.GraceStepMs = 10;
        // Reports 1 TiB free, so the disk space alarm stays out of tests that aren't about it.
        runner.Timing.FreeSpace = [](const QString&) { return qint64(1) << 40; };
        runner.Log = [this](const QString& t) { mLog << t; };
        // The prefixes mark which stream a text came from; phrasesSeenInTheWorkerThread looks for
        // "app e: ".
        runner.LogStdOut = [this](const QString& t) { mLog << QStringLiteral("app s: ") + t; };
        runner.LogStdErr = [this](const QString& t) { mLog << QStringLiteral("app e: ") + t; };
        // compressedInput searches the work folder for names starting with "in-" to see that the
        // decompressed copy is gone, so the prefix here and the pattern there must agree.
        runner.TempName = [this](const QString& name) { return mWork.filePath(QStringLiteral("in-") + name); };
        return runner;
    }

    // Runs the chatter program and returns the texts of the process object in the order they were
    // signalled, one entry per signal, so tests can check the pieces as well as the whole.
    QStringList Chatter(const QByteArray& what)
    {
        qputenv("TARNWELL_CHATTER", what);
        TQCustomProcess process;
        process.mUtf8Output = true;
        QStringList texts;
        // The raw signal of QProcess leads to the slot that reads and decodes, and that slot's own
        // signal delivers the text collected below. Both must be connected before the start, or
        // early output could be missed.
        connect(&process, &QProcess::readyReadStandardOutput, &process, &TQCustomProcess::readyReadStandardOutputSlot);
        connect(&process, &TQCustomProcess::ReadyReadStandardOutputSig, this,
                [&texts](const QString& t) { texts << t; });
        process.start(mBin.filePath(QStringLiteral("chatter")), {});
        // A program that doesn't end within 30 seconds yields a marker text that matches none of
        // the expected results, so the test fails instead of hanging.
        if (!process.waitForFinished(30000))
            return {QStringLiteral("<did not end>")};
        // Takes what is still unread when the process has ended; without it the last part of the
        // output could be missing from the result.
        process.DrainAll();
        return texts;
    }

    // Holds the helper programs and the two files they write; it also serves as the runner's
    // AppDir.
    QTemporaryDir mBin;
    QTemporaryDir mWork;
    QString mRecorder;
    QString mRecord;
    QString mRuns;
    // Filled by the callbacks of the current runner and emptied by the next call of Runner(), so
    // it has to be read before another runner is made.
    QStringList mLog;
};

// Decides by its own file name whether to act as a helper or to run the tests. The helpers branch
// off before Qt Test is reached, because it would read their arguments, such as -o, as options of
// its own.
int main(int argc, char** argv)
{
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (self == QLatin1String("recorder"))
        return Recorder(argc, argv);
    if (self == QLatin1String("decompressor"))
        return Decompressor(argc, argv);
    if (self == QLatin1String("chatter"))
        return Chatter();
    QCoreApplication app(argc, argv);
    TstEngineProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine_process.moc"
