// The codec table files: what the readers make of INI texts (validation,
// ordering, the older key names, the group limit, hand-edited values), the
// round trip through a save and a read in a new process, the safe save that
// keeps the old file when the disk refuses, and the shipped templates as
// Debian's packages install their programs.

#include "app/codecs/codectables.h"
#include "app/codecs/necessarycodecs.h"
#include "platform/programallowance.h"
#include "judges.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {

// The program runs a set of Qt tests that write codec tables as INI files, read them back through
// the table readers and compare the entries field by field. It also serves as its own helper: two
// switches turn a started copy into a child that prints a table or saves onto a full disk, and the
// parent judges it by exit code and printed text. Entries full of awkward characters feed the save
// tests, and Dump turns tables into lines for comparison. The tests of the shipped templates run
// the real encoders and gather their faults in one text, so a single run reports them together.
// Tests that write files do so in a temporary folder of their own.
constexpr char kDumpSwitch[] = "--dump-codec-table";
constexpr char kFullDiskSwitch[] = "--save-on-full-disk";
// Exit code by which the child says that it could not set up its private file system. It must stay
// apart from 0 and from the failure codes 3 to 8 of FullDiskChild, because the parent turns this
// one into a skipped test and the others into a failed one.
constexpr int kNoMountNamespace = 77;
const QString kAsInput = QStringLiteral("as input ");

// One line per member, so a failed comparison names the member.
QStringList Dump(const TAdditionalExtensions& e)
{
    // Numbers become text so that they can be joined like the string lists below.
    QStringList rates;
    for (int r : e.AllowedSampleRates_Hz)
        rates << QString::number(r);
    // Lists are joined with "|", so the rates 44100 and 96000 give "Rates=44100|96000", and the
    // codes "a,b" and an empty one give "RateCodes=a,b|". A member added to the entry type needs a
    // line here too: the round trip compares these lines alone and would not notice the loss of a
    // member that is missing from them.
    return {QStringLiteral("GroupName=") + e.GroupName,
            QStringLiteral("NameExtension=") + e.NameExtension,
            QStringLiteral("NameExtensionDisplayed=") + e.NameExtensionDisplayed,
            QStringLiteral("UnavailableCodecMess=") + e.UnavailableCodecMess,
            QStringLiteral("DownloadURL=") + e.DownloadURL,
            QStringLiteral("DownloadSHA256=") + e.DownloadSHA256,
            QStringLiteral("ExeName=") + e.ExeName,
            QStringLiteral("Params=") + e.Params,
            QStringLiteral("Rates=") + rates.join(u'|'),
            QStringLiteral("RateCodes=") + e.AllowedSampleRatesCodes.join(u'|'),
            QStringLiteral("Depths=") + e.AllowedBitDepth.join(u'|'),
            QStringLiteral("DepthCodes=") + e.AllowedBitDepthCodes.join(u'|'),
            QStringLiteral("DecompressorExeName=") + e.Decompressor.DecompressorExeName,
            QStringLiteral("DecompressorParams=") + e.Decompressor.DecompressorParams,
            QStringLiteral("PlayerExePath=") + e.PlayerExePath,
            QStringLiteral("PlayerExeParams=") + e.PlayerExeParams,
            QStringLiteral("EditorExePath=") + e.EditorExePath,
            QStringLiteral("EditorExeParams=") + e.EditorExeParams,
            QStringLiteral("MetaWriterUnavailableMess=") + e.MetaWriterUnavailableMess,
            QStringLiteral("MetaWriterDownloadURL=") + e.MetaWriterDownloadURL,
            QStringLiteral("MetaWriterDownloadSHA256=") + e.MetaWriterDownloadSHA256,
            QStringLiteral("MetaWriterExeName=") + e.MetaWriterExeName,
            QStringLiteral("MetaWriterParams=") + e.MetaWriterParams};
}

// The "--" line closes an entry, so two tables are equal only when their entries come in the same
// order. The child sends these lines joined by line feeds and the parent splits them again, which
// works as long as no value holds a line feed.
QStringList Dump(const QList<TAdditionalExtensions>& table)
{
    QStringList lines;
    for (const TAdditionalExtensions& e : table)
        lines << Dump(e) << QStringLiteral("--");
    return lines;
}

// Texts that break naive INI handling, used in every member of an entry.
QString Hostile(const QString& member)
{
    // Blanks at both ends, quotes, backslashes, the "%%" list separator, "=", "#", ";", a comma
    // and non-ASCII letters each put the writer's quoting to the test. The member's own word goes
    // in as well, so two values that changed places do not compare equal.
    return QStringLiteral("  ") + member
           + QStringLiteral(", then \"quoted\" \\back\\slash %%a%%b = x # y ; z é中 ")
           + QStringLiteral("trailing ");
}

// The entry must already look the way the reader delivers it, or a correct round trip would
// compare as different: extension in lower case, rates and depths in sorted order, and a writer
// that has parameters, since a writer without them is cleared. Members that are not set here are
// compared too and must come back empty.
TAdditionalExtensions HostileOutput(const QString& group)
{
    TAdditionalExtensions e;
    e.GroupName = group;
    e.NameExtension = QStringLiteral("x,y=z");
    e.NameExtensionDisplayed = Hostile(QStringLiteral("shown"));
    e.UnavailableCodecMess = Hostile(QStringLiteral("Install it, then restart"));
    e.DownloadURL = QStringLiteral("https://h.example/a?b=c;d#e");
    // IsSha256Text accepts texts of 64 hexadecimal digits; this one and the zeros below have that
    // form.
    e.DownloadSHA256 = QString(64, QLatin1Char('a'));
    e.ExeName = Hostile(QStringLiteral("/opt/x y/enc"));
    // This text holds macros, a doubled percent sign, plain quotes and quotes behind a backslash,
    // so a layer that unescapes once too often or too seldom changes it.
    e.Params = QStringLiteral("-i \"%inputfile%\" -o %outputfile% --tt %ptracktitle% 100%% -x=\\\"q\\\"");
    e.AllowedSampleRates_Hz = {44100, 96000};
    // The second code is empty on purpose. It must keep its place beside 96000 and not be lost at
    // the end of the joined text.
    e.AllowedSampleRatesCodes = {QStringLiteral("a,b"), QStringLiteral("")};
    e.AllowedBitDepth = {QStringLiteral("16 bit"), QStringLiteral("32 bit float")};
    e.AllowedBitDepthCodes = {QStringLiteral("s=16"), QStringLiteral("\"f\"")};
    e.MetaWriterUnavailableMess = Hostile(QStringLiteral("writer"));
    e.MetaWriterDownloadURL = QStringLiteral("https://h.example/w.zip");
    e.MetaWriterDownloadSHA256 = QString(64, QLatin1Char('0'));
    e.MetaWriterExeName = QStringLiteral("/usr/bin/AtomicParsley");
    e.MetaWriterParams = Hostile(QStringLiteral("%inputfile% --output %tempfile%"));
    return e;
}

// The input side fills the decompressor, player and editor members that HostileOutput leaves
// empty, and leaves rates, depths and the writer empty. Between them the two builders cover both
// kinds of table.
TAdditionalExtensions HostileInput(const QString& group)
{
    TAdditionalExtensions e;
    e.GroupName = group;
    e.NameExtension = QStringLiteral("ape");
    e.NameExtensionDisplayed = Hostile(QStringLiteral("Monkey's"));
    e.UnavailableCodecMess = Hostile(QStringLiteral("apt install ffmpeg"));
    e.ExeName = QStringLiteral("/usr/bin/ffmpeg");
    e.Params = Hostile(QStringLiteral("-y -i %inputfile%"));
    e.Decompressor.DecompressorExeName = Hostile(QStringLiteral("dec"));
    e.Decompressor.DecompressorParams = Hostile(QStringLiteral("-d"));
    e.PlayerExePath = Hostile(QStringLiteral("player"));
    e.PlayerExeParams = Hostile(QStringLiteral("%inputfile%"));
    e.EditorExePath = Hostile(QStringLiteral("editor"));
    e.EditorExeParams = Hostile(QStringLiteral("%inputfile%"));
    return e;
}

// Replaces what the file held. True means that the file opened and took the full text; the file is
// closed on return, so a reader started afterwards finds the bytes in place.
bool WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The marker text stands for a file that cannot be opened. An empty result would make a vanished
// file look the same as an empty one in a comparison.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Child: prints the table at argv[2] ("in" or "out" in argv[3]) as Dump lines.
int DumpChild(char** argv)
{
    const QString path = QString::fromLocal8Bit(argv[2]);
    QList<TAdditionalExtensions> table;
    // Anything other than "out" is read as an input table. The caller in roundTripInNewProcess
    // passes "out" or "in".
    if (std::strcmp(argv[3], "out") == 0)
        ReadOutputCodecTable(path, kAsInput, table);
    else
        table = ReadInputCodecTable(path);
    // No line feed follows the last line, because the parent splits the output at line feeds and
    // an extra one would add an empty line to the comparison. The temporary stream flushes when
    // the statement ends, before the process returns its code.
    QTextStream(stdout) << Dump(table).join(u'\n');
    return 0;
}

// Child: an 8 MiB file system of its own on argv[2], an old table in it, the
// rest filled; the save must fail and leave the old file as it was.
int FullDiskChild(char** argv)
{
    // The child first leaves the mount namespace it shares with its parent and then marks the
    // whole tree private. Without the second step a mount made here could spread back to the rest
    // of the system. Both calls need privileges, so a refusal is reported as "cannot test" and not
    // as a failure.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return kNoMountNamespace;
    // The mount belongs to this child's namespace and goes away with it. The parent's temporary
    // folder is therefore free to be removed once the child has ended.
    if (mount("tmpfs", argv[2], "tmpfs", 0, "size=8m") != 0)
        return kNoMountNamespace;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString path = folder + QStringLiteral("/extensions_out.ini");
    QList<TAdditionalExtensions> old{HostileOutput(QStringLiteral("old"))};
    // From here on, different exit codes name the step that went wrong: 3 the first save, 4 the
    // filler file, 5 a second save that wrongly succeeded, 6 a missing error text, 7 a changed old
    // file, 8 a temporary file left behind.
    if (!SaveOutputCodecTable(path, old))
        return 3;
    // The old file is read while there is still room, so these bytes are the measure for what must
    // be left after the failed save.
    const QByteArray before = ReadBytes(path);
    {
        // The inner block closes the filler before the second save starts, so its buffered data
        // and its open handle play no part in what follows.
        QFile filler(folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return 4;
        // Blocks of 64 KiB fill 8 MiB in at most 128 rounds, fewer here because the old table
        // already takes some room. The flush in the loop hands the data to the file system at
        // once; without it the lack of space could show up later than the write that caused it.
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Fourteen entries, as many as the output reader takes from one file, need far more room than
    // the single old one. The new text therefore cannot fit into whatever small rest the filler
    // left.
    QList<TAdditionalExtensions> bigger;
    for (int i = 0; i < 14; ++i)
        bigger << HostileOutput(QStringLiteral("new %1").arg(i));
    QString error;
    // The save must return false, and the checks below hold it to three promises: it gives a
    // reason, it keeps the old bytes, and it leaves no temporary file beside them.
    if (SaveOutputCodecTable(path, bigger, &error))
        return 5;
    if (error.isEmpty())
        return 6;
    if (ReadBytes(path) != before)
        return 7;
    if (QFileInfo::exists(path + QStringLiteral(".tmp")))
        return 8;
    // The reason goes to the parent, which looks into it for the word "status".
    QTextStream(stdout) << error;
    return 0;
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a test from the slot of the same
// name with "_data" at its end. The helpers at the bottom stand under plain "private" so that they
// are not run as tests.
class TstAppCodecTables : public QObject
{
    Q_OBJECT

private slots:
    void splitting()
    {
        // An empty text gives a list with one empty part, not an empty list. In the next check the
        // two separators in a row, "a%%%%b", keep the empty part between them, because position is
        // what ties a code to its rate or depth.
        QCOMPARE(DecodeStrParamsSemicolonStr(QString()), QList<QString>{QString()});
        QCOMPARE(DecodeStrParamsSemicolonStr(QStringLiteral("a%%%%b")), (QList<QString>{"a", "", "b"}));
        // The integer variant drops parts that are no whole number. Of "44100", "x", an empty
        // part, "96000" and "7.5" just the first and the fourth remain, so its result can be
        // shorter than the number of parts.
        QCOMPARE(DecodeStrParamsSemicolonInt(QStringLiteral("44100%%x%%%%96000%%7.5")), (QList<int>{44100, 96000}));
    }

    // Output INI texts to the entries the reader delivers, each entry as
    // extension|display|rates|rate codes|depths|depth codes|writer.
    void outputReading_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("expected");
        // Program, parameters, rate and depth that pass the reader's checks. A row adds them to
        // its own keys, so that an entry is dropped or changed for the reason the row is named
        // after and for no other.
        const QByteArray base = "ExeName=/usr/bin/enc\nParams=%inputfile% %outputfile%\n";
        const QByteArray rates = "AllowedSampleRates_Hz=44100\nAllowedBitDepth=16 bit\n";
        // The file gives no codes, yet the rate and the depth each get an empty one. The extension
        // is lower-cased while the display text keeps its capitals.
        QTest::newRow("older key names, lower-cased")
            << "[a]\nNameExtention=MP3\nNameExtentionDisplayed=Mp3 Old\n" + base + rates
            << QStringList{"mp3|Mp3 Old|44100||16 bit||"};
        QTest::newRow("no display text at all: dropped")
            << "[a]\nNameExtension=mp3\nNameExtensionDisplayed=\n" + base + rates << QStringList{};
        // In the file 48000 has code A, 44100 has B, the second 48000 has C, and 22050 has none.
        // After sorting, 44100 comes first with B and 48000 follows with A: the first mention of a
        // rate wins, and C leaves together with the repeat.
        QTest::newRow("rates sorted with their codes; 22050 and a repeat leave")
            << "[a]\nNameExtension=x\nNameExtensionDisplayed=X\n" + base
                   + "AllowedSampleRates_Hz=48000%%44100%%48000%%22050\nAllowedSampleRatesCodes=A!%%!B!%%!C\n"
                     "AllowedBitDepth=16 bit\n"
            << QStringList{"x|X|44100,48000|B,A|16 bit||"};
        // Group a loses "abc" and lives on with 96000. Group b has just "abc" and 32000, which is
        // not an accepted rate, and group c has no rate key at all, so both of them go.
        QTest::newRow("a rate that is no number skipped; no valid rate: dropped")
            << "[a]\nNameExtension=x\nNameExtensionDisplayed=X\n" + base
                   + "AllowedSampleRates_Hz=abc%%96000\nAllowedBitDepth=16 bit\n"
                     "[b]\nNameExtension=y\nNameExtensionDisplayed=Y\n" + base
                   + "AllowedSampleRates_Hz=abc%%32000\nAllowedBitDepth=16 bit\n"
                     "[c]\nNameExtension=z\nNameExtensionDisplayed=Z\n" + base + "AllowedBitDepth=16 bit\n"
            << QStringList{"x|X|96000||16 bit||"};
        // "24bit" without its blank is rejected and takes "cbad" with it, and the second "16 bit"
        // takes "c16b". The rest is put in the order 16, 24, 32, 32 float, which moves the codes
        // to c16, c24, c32, cf.
        QTest::newRow("depths: integers by text, then floats; a rejected label leaves with its code")
            << "[a]\nNameExtension=x\nNameExtensionDisplayed=X\n" + base
                   + "AllowedSampleRates_Hz=44100\n"
                     "AllowedBitDepth=24 bit%%16 bit%%24bit%%32 bit float%%32 bit%%16 bit\n"
                     "AllowedBitDepthCodes=c24!%%!c16!%%!cbad!%%!cf!%%!c32!%%!c16b\n"
            << QStringList{"x|X|44100||16 bit,24 bit,32 bit,32 bit float|c16,c24,c32,cf|"};
        // Losing the writer does not cost the entry: it is delivered with an empty writer name in
        // the last field.
        QTest::newRow("a writer without parameters is cleared")
            << "[a]\nNameExtension=x\nNameExtensionDisplayed=X\n" + base + rates
                   + "MetaWriterExeName=/usr/bin/AtomicParsley\n"
            << QStringList{"x|X|44100||16 bit||"};
        // Unquoted commas and semicolons must come through as part of one text, although an INI
        // reader tends to take them for list or comment signs. Blanks at the end of the extension
        // and of the display text are cut off.
        QTest::newRow("hand-edited values with commas, =, ; and a trailing blank")
            << "[a]\nNameExtension=wv \nNameExtensionDisplayed=W, V = x; y \n"
                   "ExeName=/usr/bin/wavpack\nParams=-w Title=%ptracktitle%, -q ; x\n" + rates
                   + "MetaWriterExeName=/usr/bin/w\nMetaWriterParams=a=b, c\n"
            << QStringList{"wv|W, V = x; y|44100||16 bit||/usr/bin/w"};
        // The group numbers are padded to two digits, so that sorting the names as text gives the
        // numeric order. "g2" would otherwise come behind "g10" and the first fourteen would be
        // other groups.
        QByteArray twenty;
        QStringList fourteen;
        for (int i = 0; i < 20; ++i) {
            twenty += QStringLiteral("[g%1]\nNameExtension=e%1\nNameExtensionDisplayed=E%1\n")
                          .arg(i, 2, 10, QLatin1Char('0'))
                          .toUtf8()
                      + base + rates;
            if (i < 14)
                fourteen << QStringLiteral("e%1|E%1|44100||16 bit||").arg(i, 2, 10, QLatin1Char('0'));
        }
        QTest::newRow("20 valid groups give the first 14") << twenty << fourteen;
        QByteArray broken = twenty;
        // Renaming the extension key makes these three groups invalid. The group header is part of
        // the searched text, because the bare key occurs in all twenty groups.
        for (const char* g : {"[g02]\n", "[g05]\n", "[g11]\n"})
            broken.replace(QByteArray(g) + "NameExtension=", QByteArray(g) + "Unused=");
        // An invalid group still uses up one of the fourteen places: 14 less 3 gives 11, and g14
        // to g16 do not move up to replace g02, g05 and g11.
        QStringList eleven = fourteen;
        for (const char* e : {"e11", "e05", "e02"})
            eleven.removeIf([&](const QString& s) { return s.startsWith(QLatin1String(e)); });
        QTest::newRow("3 of the first 14 invalid give 11") << broken << eleven;
    }
    void outputReading()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.ini"));
        QVERIFY(WriteText(path, ini));
        // The list starts with one blank entry to show that the reader adds to the list it is
        // given and does not clear it. The loop below therefore begins at 1.
        QList<TAdditionalExtensions> table{TAdditionalExtensions()};
        ReadOutputCodecTable(path, kAsInput, table);
        QVERIFY(table.first().GroupName.isEmpty());   // appended behind what was there
        QStringList got;
        for (qsizetype i = 1; i < table.size(); ++i) {
            const TAdditionalExtensions& e = table.at(i);
            QStringList rates;
            for (int r : e.AllowedSampleRates_Hz)
                rates << QString::number(r);
            got << QStringList{e.NameExtension, e.NameExtensionDisplayed, rates.join(u','),
                               e.AllowedSampleRatesCodes.join(u','), e.AllowedBitDepth.join(u','),
                               e.AllowedBitDepthCodes.join(u','), e.MetaWriterExeName}
                       .join(u'|');
            // Codes are looked up by the index of their rate or depth, as shippedEncodersEncode
            // does, so the lists must have the same length even when the file gave too few codes
            // or none.
            QCOMPARE(e.AllowedSampleRatesCodes.size(), e.AllowedSampleRates_Hz.size());
            QCOMPARE(e.AllowedBitDepthCodes.size(), e.AllowedBitDepth.size());
        }
        QCOMPARE(got, expected);
    }

    // Input groups: only program and parameters are required; the "iso"
    // program is reported before the parameter test drops its group.
    void inputReading()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.ini"));
        // Group b lacks an extension and stays; z lacks a program and iso lacks parameters, so
        // these two go. The two that remain come back as a, then b, although b stands first in the
        // file.
        QVERIFY(WriteText(path, "[b]\nNameExtension=\nExeName=/x\nParams=p, q\n"
                                "[a]\nNameExtension=APE\nNameExtensionDisplayed=\nExeName=/y\nParams=r\n"
                                "[iso]\nNameExtension=iso\nExeName=/opt/SACD_Extract\nParams=\n"
                                "[z]\nNameExtension=wv\nParams=x\n"));
        QStringList iso;
        const QList<TAdditionalExtensions> table = ReadInputCodecTable(path, &iso);
        QCOMPARE(table.size(), 2);
        QCOMPARE(table.at(0).GroupName, QStringLiteral("a"));   // childGroups order
        QCOMPARE(table.at(0).NameExtension, QStringLiteral("ape"));
        QCOMPARE(table.at(1).NameExtension, QString());
        QCOMPARE(table.at(1).Params, QStringLiteral("p, q"));
        // The program is reported as it is spelled in the file, capitals included, although its
        // group is not in the table.
        QCOMPARE(iso, QStringList{"/opt/SACD_Extract"});
        // One value is empty and the other is already set, which shows both halves of the rule:
        // for this program the empty one becomes "-2", and the set one is left alone.
        QString stereo, multi = QStringLiteral("-x");
        ApplyIsoProgramDefaults(iso.first(), stereo, multi);
        QCOMPARE(stereo, QStringLiteral("-2"));
        QCOMPARE(multi, QStringLiteral("-x"));
        QString other;
        // One variable is passed for both values here. It must stay empty, since the defaults
        // belong to the other program.
        ApplyIsoProgramDefaults(QStringLiteral("/usr/bin/isodec"), other, other);
        QVERIFY(other.isEmpty());
    }

    // Saved here, read in a new process: every member comes back as it was;
    // no group for placeholders; "AllowedChannelsCount" empty in each group.
    void roundTripInNewProcess()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("extensions_out.ini"));
        const QString in = dir.filePath(QStringLiteral("extensions_in.ini"));
        // Entries without a group name stand before and between the real ones, so a save that
        // stopped at the first of them would lose the rest. The real names hold commas, "=", ";"
        // and an accent because they become section headers. In both lists the entries must stand
        // in the order the reader returns, as the comparison counts order.
        QList<TAdditionalExtensions> outputs{TAdditionalExtensions(), HostileOutput(QStringLiteral("One, two")),
                                             TAdditionalExtensions(), HostileOutput(QStringLiteral("Zwei é;= x"))};
        // Qt's INI format keeps top-level keys under "General": a group of
        // that name must stay a group.
        QList<TAdditionalExtensions> inputs{HostileInput(QStringLiteral("General")),
                                            HostileInput(QStringLiteral("ape"))};
        QString error;
        QVERIFY2(SaveOutputCodecTable(out, outputs, &error), qPrintable(error));
        QVERIFY2(SaveInputCodecTable(in, inputs, &error), qPrintable(error));
        // The placeholders were handed to the save but must not come back, so they leave the
        // expected list before the comparison.
        outputs.removeIf([](const TAdditionalExtensions& e) { return e.GroupName.isEmpty(); });
        for (const auto& [path, kind, table] :
             {std::tuple{out, QStringLiteral("out"), outputs}, std::tuple{in, QStringLiteral("in"), inputs}}) {
            // A new process has nothing in memory from the save, so what it prints can come just
            // from the file. It is this same program, started with the dump switch.
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kDumpSwitch), path, kind});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).split(u'\n'), Dump(table));
        }
        const QString text = QString::fromUtf8(ReadBytes(out));
        // Two real output entries were saved, hence two lines with the empty key. The count of "["
        // below checks that there are two sections and no third for a placeholder; it relies on no
        // saved value holding a "[" itself.
        QCOMPARE(text.count(QStringLiteral("\nAllowedChannelsCount=\n")), 2);
        QCOMPARE(text.count(QLatin1Char('[')), 2);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral(".tmp")));
    }

    // Within one process every read sees the last save, and a save writes
    // the list alone, whatever the settings class keeps of earlier files.
    void saveAndReadAgainInProcess()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("extensions_out.ini"));
        // The first file is written by hand and read once, so that the settings class has seen
        // this path with group "a" before the first save replaces it.
        QVERIFY(WriteText(path, "[a]\nNameExtension=x\nNameExtensionDisplayed=X\nExeName=/e\nParams=p\n"
                                "AllowedSampleRates_Hz=44100\nAllowedBitDepth=16 bit\n"));
        QList<TAdditionalExtensions> first;
        ReadOutputCodecTable(path, kAsInput, first);
        QCOMPARE(first.size(), 1);
        // The group names change with the round: b0 and c0, then b1 and c1, then b2 and c2. If a
        // save merged with earlier content, or a read returned an older state, the old groups
        // would show up as extra or wrong entries.
        for (int round = 0; round < 3; ++round) {
            QList<TAdditionalExtensions> list{HostileOutput(QStringLiteral("b%1").arg(round)),
                                              HostileOutput(QStringLiteral("c%1").arg(round))};
            for (TAdditionalExtensions& e : list)
                e.NameExtension = QStringLiteral("n%1").arg(round);
            QVERIFY(SaveOutputCodecTable(path, list));
            QList<TAdditionalExtensions> back;
            ReadOutputCodecTable(path, kAsInput, back);
            QCOMPARE(Dump(back), Dump(list));
        }
    }

    // Codes are joined by "!%%!" in the file: a code that holds it, or runs
    // into it, would come back shifted to other rates or lost. Such a table
    // is refused with the code named, and the saved file stays as it was
    // (as sha256sum sees it); codes that only look alike are saved and come
    // back.
    void codesThatWouldNotComeBack_data()
    {
        QTest::addColumn<QList<QString>>("rateCodes");
        QTest::addColumn<QList<QString>>("depthCodes");
        QTest::addColumn<QString>("named"); // empty: saved
        // The error text must hold the words in the last column, so the rows also check that the
        // message tells rate codes from depth codes and quotes the right one.
        QTest::newRow("rate code holding the separator")
            << QList<QString>{"-r 44k!%%!-x", "-r 96k"} << QList<QString>{"", ""} << "rate code \"-r 44k!%%!-x\"";
        // Joined, these two codes read "-r!%%!%%!-q". A split at the first separator from the left
        // gives "-r" and "%%!-q", so both codes would come back changed although neither holds a
        // whole separator.
        QTest::newRow("rate code ending with a part of it")
            << QList<QString>{"-r!%%", "-q"} << QList<QString>{"", ""} << "rate code \"-r!%%\"";
        // Here the joined text is "!%%!%%!", which would split into an empty code and "%%!".
        QTest::newRow("code of nothing but a part of it, before an empty one")
            << QList<QString>{"!%%", ""} << QList<QString>{"", ""} << "rate code \"!%%\"";
        QTest::newRow("bit depth code ending with a part of it")
            << QList<QString>{"", ""} << QList<QString>{"-f!%%", "-b 16"} << "depth code \"-f!%%\"";
        // The last code runs into nothing; one code for two rates is padded
        // by the reader as it was by the window.
        QTest::newRow("last code ending with a part of it comes back")
            << QList<QString>{"-q", "-r!%%"} << QList<QString>{"", "-f!%%"} << "";
        // "100%" and "a!" join to "100%!%%!a!", and "%%" and "!%%x" join to "%%!%%!!%%x". In both
        // the first separator from the left is the real one, so a refusal would be too strict.
        QTest::newRow("look-alikes come back")
            << QList<QString>{"100%", "a!"} << QList<QString>{"%%", "!%%x"} << "";
    }
    void codesThatWouldNotComeBack()
    {
        QFETCH(QList<QString>, rateCodes);
        QFETCH(QList<QString>, depthCodes);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("extensions_out.ini"));
        // A good save comes first, so that there is an old file for a refused save to keep.
        QVERIFY(SaveOutputCodecTable(path, {HostileOutput(QStringLiteral("kept"))}));
        // An empty result means that sha256sum could not be run or failed. The check on "before"
        // catches this; otherwise two failures would compare as equal and the test would pass
        // without having looked at the file.
        const auto sha = [&path] {
            QProcess p;
            p.start(QStringLiteral("sha256sum"), {path});
            return p.waitForFinished(30000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
        };
        const QByteArray before = sha();
        QVERIFY(!before.isEmpty());
        TAdditionalExtensions e = HostileOutput(QStringLiteral("changed"));
        e.AllowedSampleRatesCodes = rateCodes;
        e.AllowedBitDepthCodes = depthCodes;
        QString error;
        // The good entry stands first and the doubtful one second. One bad code must stop the
        // whole save, not just leave out its own entry.
        const bool saved = SaveOutputCodecTable(path, {HostileOutput(QStringLiteral("kept")), e}, &error);
        if (named.isEmpty()) {
            QVERIFY2(saved, qPrintable(error));
            QList<TAdditionalExtensions> back;
            ReadOutputCodecTable(path, kAsInput, back);
            QCOMPARE(back.size(), 2);
            // The changed entry was saved second but is read first, because its group name
            // "changed" sorts before "kept".
            QCOMPARE(back.at(0).AllowedSampleRatesCodes, rateCodes);
            QCOMPARE(back.at(0).AllowedBitDepthCodes, depthCodes);
            return;
        }
        QVERIFY(!saved);
        QVERIFY2(error.contains(named), qPrintable(error));
        QCOMPARE(sha(), before);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
    }

    // A save that cannot write keeps the old file and says so.
    void saveIntoAFileAsFolder()
    {
        // A regular file stands where the folder would have to be. This fails for any user,
        // whereas a folder without write permission would not stop root.
        QTemporaryDir dir;
        const QString notFolder = dir.filePath(QStringLiteral("data"));
        QVERIFY(WriteText(notFolder, "I am a file"));
        QString error;
        QVERIFY(!SaveInputCodecTable(notFolder + QStringLiteral("/extensions_in.ini"),
                                     {HostileInput(QStringLiteral("a"))}, &error));
        // The message has to name the place, so that the reader of it knows which path could not
        // be written.
        QVERIFY(error.contains(notFolder));
        QCOMPARE(ReadBytes(notFolder), QByteArray("I am a file"));
    }

    // The work is done in a child because it mounts a file system and fills it. The parent lends
    // it an empty folder as mount point and afterwards reads the outcome from its exit code and
    // output.
    void saveOnFullDisk()
    {
        QTemporaryDir mountPoint;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFullDiskSwitch), mountPoint.path()});
        QVERIFY(child.waitForFinished(60000));
        // This check must come before the comparison with 0, or a machine without the needed
        // privileges would report a failure.
        if (child.exitCode() == kNoMountNamespace)
            QSKIP("no privilege for a private mount namespace here");
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(child.readAllStandardOutput().contains("status"));
    }

    // The shipped templates as transcribed: group, extension, display text,
    // program, Debian package, rates, depths with codes, writer.
    void shippedOutputTemplate()
    {
        QList<TAdditionalExtensions> table;
        // The folder of the templates comes from a macro that must be a string literal, as it is
        // joined with the file name at compile time.
        ReadOutputCodecTable(QStringLiteral(TARNWELL_TEMPLATES_DIR "/extensions_out.ini"), kAsInput, table);
        const QString hi = QStringLiteral("44100,48000,88200,96000,176400,192000");
        const QString alac = hi + QStringLiteral(",352800,384000");
        // The code field shows one empty code for each depth: four depths without codes print as
        // ",,,", three as ",,", and the single depth of 05-mpc as nothing. The values are compared
        // whole and in order, so a change to the template needs the same change here.
        const QStringList expected{
            "01-wv|wv|WV|/usr/bin/wavpack|wavpack|" + alac + ",705600,768000|16 bit,24 bit,32 bit,32 bit float|,,,|",
            "02-mp3|mp3|MP3|/usr/bin/lame|lame|44100,48000|16 bit,24 bit,32 bit float|,,|",
            "03-opus|opus|OPUS|/usr/bin/opusenc|opus-tools|" + hi + "|16 bit,24 bit,32 bit float|,,|",
            "04-ogg|ogg|OGG|/usr/bin/oggenc|vorbis-tools|" + hi + "|16 bit,24 bit,32 bit float|,,|",
            "05-mpc|mpc|MPC|/usr/bin/mpcenc|musepack-tools|44100,48000|16 bit||",
            "06-m4a-alac|m4a|M4A ALAC|/usr/bin/ffmpeg|ffmpeg|" + alac + "|16 bit,24 bit|s16p,s32p|",
            "07-tta|tta|TTA|/usr/bin/ffmpeg|ffmpeg|" + alac + "|16 bit,24 bit|s16,s32|",
            "08-wma|wma|WMA|/usr/bin/ffmpeg|ffmpeg|44100,48000|16 bit,24 bit,32 bit float|,,|",
            "09-m4a-aac|m4a|M4A AAC|/usr/bin/ffmpeg|ffmpeg|44100,48000,88200,96000|16 bit,24 bit,32 bit float|,,|/usr/bin/AtomicParsley"};
        QStringList got;
        for (const TAdditionalExtensions& e : table) {
            QStringList rates;
            for (int r : e.AllowedSampleRates_Hz)
                rates << QString::number(r);
            // The package name is what follows "apt install " up to the next closing bracket. A
            // message that ends in "(apt install lame)" gives "lame".
            const QString package = e.UnavailableCodecMess.section(QStringLiteral("apt install "), 1).section(u')', 0, 0);
            got << QStringList{e.GroupName, e.NameExtension, e.NameExtensionDisplayed, e.ExeName, package,
                               rates.join(u','), e.AllowedBitDepth.join(u','), e.AllowedBitDepthCodes.join(u','),
                               e.MetaWriterExeName}
                       .join(u'|');
            QVERIFY(e.DownloadURL.isEmpty());
            QVERIFY(e.MetaWriterDownloadURL.isEmpty());
            QVERIFY(e.Params.contains(QStringLiteral("%inputfile%")));
            QVERIFY(e.Params.contains(QStringLiteral("%outputfile%")));
        }
        QCOMPARE(got, expected);
        QVERIFY(table.last().MetaWriterParams.contains(QStringLiteral("--output %tempfile%")));
        QVERIFY(table.last().MetaWriterUnavailableMess.contains(QStringLiteral("apt install atomicparsley")));
        // An empty text means no fault. This part looks at the machine itself, so it needs the
        // named packages to be installed.
        QCOMPARE(ReadProgramsAndPackages(table), QString());
    }

    // Every shipped encoder takes each depth at its lowest rate, and its
    // highest rate, and writes the title; ffprobe judges rate, depth kept and title. The
    // template is split into arguments before any value goes in, as the
    // program's runner does.
    void shippedEncodersEncode()
    {
        // Without these two programs there is no input to encode and nothing to judge the result,
        // so the test is skipped before any work.
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("sox and ffprobe are the judges here (scripts/install-deps.sh --test)");
        QList<TAdditionalExtensions> table;
        ReadOutputCodecTable(QStringLiteral(TARNWELL_TEMPLATES_DIR "/extensions_out.ini"), kAsInput, table);
        QVERIFY(!table.isEmpty());
        QTemporaryDir dir;
        // The title holds non-ASCII letters, quotes, "=", ";" and a text that looks like a macro.
        // It must arrive in the file exactly so: a filler that looked for macros in values already
        // put in would replace "%palbum%".
        const QString title = QStringLiteral("Tïtle, \"one\" = %palbum% ; x");
        QString faults;
        // Counts the encoder starts, whether they succeed or not. It shows at the end that the
        // loops really did their work.
        int runs = 0;
        for (const TAdditionalExtensions& e : table) {
            // The rates are sorted, so the first is the lowest and the last the highest.
            for (int rate : {e.AllowedSampleRates_Hz.first(), e.AllowedSampleRates_Hz.last()}) {
                // Every depth at the lowest rate; the highest rate with the
                // first depth.
                const qsizetype depths = rate == e.AllowedSampleRates_Hz.first() ? e.AllowedBitDepth.size() : 1;
                for (qsizetype d = 0; d < depths; ++d) {
                    const QString depth = e.AllowedBitDepth.at(d);
                    // A label is a number, a unit and perhaps "float". "32 bit float" gives the
                    // bits "32" and the float form, and "24 bit" gives "24" as integer.
                    const bool isFloat = depth.contains(QStringLiteral("float"));
                    const QString bits = depth.section(u' ', 0, 0);
                    // The added "f" keeps 32 bit integer and 32 bit float apart, as in
                    // 01-wv_44100_32 and 01-wv_44100_32f. The group name does the same for the two
                    // entries that both write m4a files.
                    const QString stem = QStringLiteral("%1_%2_%3").arg(e.GroupName).arg(rate).arg(bits + (isFloat ? "f" : ""));
                    const QString wav = dir.filePath(stem + QStringLiteral(".wav"));
                    // The same samples every run (-D: no dither), and long
                    // enough for ffprobe to know an MP3 for sure. An MP3 has
                    // no magic: ffprobe names it with certainty only after
                    // seven frames in a row. The three frames of 0.05 s left
                    // it at an even guess, and one dithered input in some
                    // hundreds made the H.263 probe guess as high, so that
                    // ffprobe named no format ("Invalid data found").
                    QStringList soxArgs{QStringLiteral("-D"), QStringLiteral("-n"), QStringLiteral("-r"),
                                        QString::number(rate), QStringLiteral("-b"), bits, QStringLiteral("-e"),
                                        isFloat ? QStringLiteral("floating-point") : QStringLiteral("signed-integer"),
                                        QStringLiteral("-c"), QStringLiteral("2"), wav, QStringLiteral("synth"),
                                        QStringLiteral("0.5"), QStringLiteral("sine"), QStringLiteral("1000"),
                                        QStringLiteral("vol"), QStringLiteral("0.5")};
                    const judges::TRun sox = judges::Run(QStringLiteral("sox"), soxArgs);
                    // A failed step is noted and the loop moves on to the next combination, so one
                    // broken encoder does not hide the others.
                    if (!sox) {
                        faults += stem + QStringLiteral(": ") + sox.Failure() + QStringLiteral("; ");
                        continue;
                    }
                    const QString out = dir.filePath(stem + QLatin1Char('.') + e.NameExtension);
                    // The depth and rate codes are found by position in their lists. The temporary
                    // file stays empty here, since it has a use just in the writer's template.
                    const QStringList args = FillTemplate(e.Params, wav, out, QString(), e.AllowedBitDepthCodes.at(d),
                                                          e.AllowedSampleRatesCodes.at(e.AllowedSampleRates_Hz.indexOf(rate)),
                                                          title);
                    ++runs;
                    const judges::TRun encoder = judges::Run(e.ExeName, args);
                    // An encoder that ends well but leaves no file is a fault too, and gets its
                    // full command line in the message because it has no failure text of its own.
                    if (!encoder || !QFileInfo(out).isFile()) {
                        faults += stem + QStringLiteral(": ")
                                  + (encoder ? encoder.Command.join(u' ') + QStringLiteral(": no output")
                                             : encoder.Failure())
                                  + QStringLiteral("; ");
                        continue;
                    }
                    // The file to be judged is the encoder's output, unless the entry has a
                    // writer. Then it is the copy that the writer makes.
                    QString tagged = out;
                    judges::TRun writer;
                    if (!e.MetaWriterExeName.isEmpty()) {
                        tagged = dir.filePath(stem + QStringLiteral("_tagged.") + e.NameExtension);
                        // The roles of the names shift for the writer: the encoder's output is its
                        // input, there is no output file, and the tagged copy goes in as the
                        // temporary file.
                        writer = judges::Run(e.MetaWriterExeName, FillTemplate(e.MetaWriterParams, out, QString(),
                                                                               tagged, QString(), QString(), title));
                        if (!writer) {
                            faults += stem + QStringLiteral(": ") + writer.Failure() + QStringLiteral("; ");
                            continue;
                        }
                    }
                    // The warning level must stay on, as the check for a guessed format reads that
                    // warning from the error output. Tags are asked for from both the stream and
                    // the file, because containers differ in where they keep them.
                    const judges::TRun probe = judges::Run(
                        QStringLiteral("ffprobe"),
                        {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-show_entries"),
                         QStringLiteral("stream=sample_rate:stream_tags:format_tags"), QStringLiteral("-of"),
                         QStringLiteral("default=nw=1"), tagged});
                    const QString probed = QString::fromUtf8(probe.Out).trimmed();
                    // Opus always decodes at 48 kHz; it keeps the input rate
                    // as a header field only.
                    const QString expectedRate =
                        e.NameExtension == QLatin1String("opus") ? QStringLiteral("48000") : QString::number(rate);
                    QStringList wrong;
                    if (!probe)
                        wrong << QStringLiteral("probe");
                    // A format ffprobe only guessed at is one the next input
                    // may lose to another guess: the input is too short.
                    if (probe.Err.contains("misdetection possible"))
                        wrong << QStringLiteral("format guessed");
                    if (!probed.contains(QStringLiteral("sample_rate=") + expectedRate))
                        wrong << QStringLiteral("rate");
                    // Trimming took the last line feed away, so one is put back. With "=" before
                    // and a line feed behind it, the title must be a whole value; a title that was
                    // cut or has something added at its end does not match.
                    if (!(probed + QLatin1Char('\n')).contains(QStringLiteral("=") + title + QLatin1Char('\n')))
                        wrong << QStringLiteral("title");
                    if (wrong.isEmpty())
                        continue;
                    // An empty or wrong answer comes with the judge's own
                    // status and what the programs before it said and left.
                    faults += stem + QLatin1Char(' ') + wrong.join(u',') + QStringLiteral(": ") + probed
                              + QStringLiteral(" [ffprobe: ")
                              + (probe ? QStringLiteral("exit code 0, stderr: ") + QString::fromUtf8(probe.Err).trimmed()
                                       : probe.Failure())
                              + QStringLiteral("; ") + QFileInfo(e.ExeName).fileName() + QStringLiteral(" stderr: ")
                              + QString::fromUtf8(encoder.Err).trimmed();
                    if (!e.MetaWriterExeName.isEmpty())
                        faults += QStringLiteral("; ") + QFileInfo(e.MetaWriterExeName).fileName()
                                  + QStringLiteral(" stderr: ") + QString::fromUtf8(writer.Err).trimmed();
                    faults += QStringLiteral("; %1 bytes]; ").arg(QFileInfo(tagged).size());
                }
            }
        }
        // The collected text is the failure message, with what each faulty combination said.
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        // The entries that shippedOutputTemplate expects give 33 runs: for each entry its number
        // of depths plus one for the highest rate, so 5 for wv, 4 for mp3 and 2 for mpc. The limit
        // leaves some room but catches a loop that hardly ran.
        QVERIFY(runs >= 25);
    }

    void shippedInputTemplate()
    {
        QStringList iso;
        const QList<TAdditionalExtensions> table =
            ReadInputCodecTable(QStringLiteral(TARNWELL_TEMPLATES_DIR "/extensions_in.ini"), &iso);
        QStringList extensions;
        for (const TAdditionalExtensions& e : table) {
            extensions << e.NameExtension;
            // This program does not come from a Debian package, so the entry has its own path,
            // message and parameters and skips the checks for ffmpeg below.
            if (e.NameExtension == QLatin1String("iso")) {
                QCOMPARE(e.ExeName, QStringLiteral("/usr/local/bin/sacd_extract"));
                QVERIFY(e.UnavailableCodecMess.contains(QStringLiteral("not in Debian")));
                QVERIFY(e.Params.contains(QStringLiteral("%outgroupdir%")));
                continue;
            }
            QCOMPARE(e.ExeName, QStringLiteral("/usr/bin/ffmpeg"));
            QVERIFY(e.DownloadURL.isEmpty());
            QVERIFY(e.UnavailableCodecMess.contains(QStringLiteral("apt install ffmpeg")));
            // Extensions in this list are decoded to 24 bit integer samples, all others to 32 bit
            // float.
            const bool lossless = QStringList{"ape", "wv", "tta", "tak", "shn"}.contains(e.NameExtension);
            // Ogg keeps its tags with the stream, not the file.
            const bool ogg = QStringList{"ogg", "oga", "opus"}.contains(e.NameExtension);
            // ffmpeg ends a cut stream of these with code 0 unless told to
            // stop at the first error.
            const bool xerror = QStringList{"wv", "tta", "aac", "mpc", "wma", "dff"}.contains(e.NameExtension);
            // The expected command is put together from the few points in which the extensions
            // differ. For "ape" it has no "-xerror", no tag mapping and no volume filter, and ends
            // in "-c:a pcm_s24le %outputfile%". For "dff" it has "-xerror", the gain of 6.42 dB
            // and float samples, which can hold peaks above full scale.
            QCOMPARE(e.Params, QStringLiteral("-nostdin ") + (xerror ? QStringLiteral("-xerror ") : QString())
                                   + QStringLiteral("-y -i %inputfile% -an %metadataartworkfilef% ")
                                   + (ogg ? QStringLiteral("-map_metadata 0:s:a:0 ") : QString())
                                   + QStringLiteral("-f ffmetadata %metadatafile% -map 0:a:0 ")
                                   + (e.NameExtension == QLatin1String("dff") ? QStringLiteral("-af volume=6.42dB ")
                                                                              : QString())
                                   + QStringLiteral("-c:a ")
                                   + (lossless ? QStringLiteral("pcm_s24le") : QStringLiteral("pcm_f32le"))
                                   + QStringLiteral(" %outputfile%"));
        }
        // The table comes in the order of the group names, so the extensions are sorted before
        // they are compared.
        extensions.sort();
        QCOMPARE(extensions, (QStringList{"aac", "ape", "dff", "iso", "m4a", "mka", "mp3", "mp4", "mpc", "oga", "ogg",
                                          "opus", "shn", "tak", "tta", "wma", "wv"}));
        QCOMPARE(iso, QStringList{"/usr/local/bin/sacd_extract"});
        QList<TAdditionalExtensions> debian = table;
        // dpkg knows no owner for the iso program, so that entry must leave before the package
        // check.
        debian.removeIf([](const TAdditionalExtensions& e) { return e.NameExtension == QLatin1String("iso"); });
        QCOMPARE(ReadProgramsAndPackages(debian), QString());
    }

    // Which codecs new inputs need, from the list of missing decoders: the
    // queue, what stays missing and every log line, compared whole.
    void codecsToFetch_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QStringList>("missingAfter");
        QTest::addColumn<QStringList>("log");
        // The number in brackets is the position in the list of missing decoders, or -1 when the
        // extension is not in it. The first file finds "ape" at 0, queues its program and takes it
        // off the list, so the second file, whose extension differs just in case, gets -1.
        QTest::newRow("one extension in two cases, a native file")
            << QStringList{"ape"} << QStringList{"/m/a.ape", "/m/b.APE", "/m/c.flac"} << QStringList{"/opt/mac"}
            << QStringList{}
            << QStringList{"Codec for ape (0)", "No codec for ape", "Codec from list ape",
                           "Codec add to list ape ADD app = /opt/mac url = https://h.example/mac.zip",
                           "Codec for ape (-1)", "Codec for flac (-1)"};
        // The file leaves no log line at all, and the missing decoder stays on the list.
        QTest::newRow("a CD track is never examined")
            << QStringList{"ape"} << QStringList{"/cd/track01.cda"} << QStringList{} << QStringList{"ape"}
            << QStringList{};
        // No dff file is among the inputs, yet its program is queued after the files have been
        // looked at. The log also shows the search: the table is walked from the top, with one
        // line for each entry up to the match.
        QTest::newRow("dff missing, iso present: asked with any input")
            << QStringList{"dff"} << QStringList{"/m/c.flac"} << QStringList{"/opt/dffdec"} << QStringList{}
            << QStringList{"Codec for flac (-1)", "Codec for dff (0)", "No codec for dff", "Codec from list ape",
                           "Codec from list m4a", "Codec from list mp4", "Codec from list dff",
                           "Codec add to list dff ADD app = /opt/dffdec url = "};
        QTest::newRow("dff and iso missing: dff waits for its inputs")
            << QStringList{"dff", "iso"} << QStringList{"/m/c.flac"} << QStringList{} << QStringList{"dff", "iso"}
            << QStringList{"Codec for flac (-1)"};
        // Once m4a has left the list, mp4 moves to position 0, which its log line shows. Its
        // program is already queued, so nothing is added, but mp4 still counts as dealt with and
        // leaves the list.
        QTest::newRow("m4a and mp4 share one missing program")
            << QStringList{"m4a", "mp4"} << QStringList{"/m/a.m4a", "/m/b.mp4"} << QStringList{"/opt/ffdec"}
            << QStringList{}
            << QStringList{"Codec for m4a (0)", "No codec for m4a", "Codec from list ape", "Codec from list m4a",
                           "Codec add to list m4a ADD app = /opt/ffdec url = ", "Codec for mp4 (0)",
                           "No codec for mp4", "Codec from list ape", "Codec from list m4a", "Codec from list mp4",
                           "Codec already in list mp4 app = /opt/ffdec"};
        // With no missing decoder the single log line is the whole result; the file is not
        // mentioned.
        QTest::newRow("nothing missing") << QStringList{} << QStringList{"/m/a.ape"} << QStringList{}
                                         << QStringList{} << QStringList{"No need codecs"};
    }
    void codecsToFetch()
    {
        QFETCH(QStringList, missing);
        QFETCH(QStringList, files);
        QFETCH(QStringList, programs);
        QFETCH(QStringList, missingAfter);
        QFETCH(QStringList, log);
        const auto entry = [](const QString& ext, const QString& exe, const QString& url) {
            TAdditionalExtensions e;
            e.NameExtension = ext;
            e.NameExtensionDisplayed = ext.toUpper();
            e.ExeName = exe;
            e.DownloadURL = url;
            e.UnavailableCodecMess = QStringLiteral("apt install ") + ext;
            return e;
        };
        // The extension "APE " has capitals and a trailing blank and must still match "ape" from
        // the list. The log shows it in its cleaned form.
        const QList<TAdditionalExtensions> table{entry("APE ", "/opt/mac", "https://h.example/mac.zip"),
                                                 entry("m4a", "/opt/ffdec", ""), entry("mp4", "/opt/ffdec", ""),
                                                 entry("dff", "/opt/dffdec", "")};
        // Two of the result lists start with old content. It must be gone afterwards, even when
        // nothing is needed.
        QStringList names{"stale"}, exes{"stale"}, urls, messages;
        QStringList lines;
        // The list of missing decoders goes in and comes out changed, which is why it is compared
        // once more below.
        const bool needed = NecessaryDownloadingCodecsIn(names, exes, urls, messages, files, missing, table,
                                                         [&lines](const QString& l) { lines << l; });
        // The answer is true exactly when something was queued.
        QCOMPARE(needed, !programs.isEmpty());
        QCOMPARE(exes, programs);
        // The four result lists belong together by index, so they must be equally long.
        QCOMPARE(names.size(), programs.size());
        QCOMPARE(urls.size(), programs.size());
        QCOMPARE(messages.size(), programs.size());
        QCOMPARE(missing, missingAfter);
        QCOMPARE(lines, log);
    }

    // A program is there when its file is; a bare name when PATH has it.
    void programPresence()
    {
        QTemporaryDir dir;
        const QString tool = dir.filePath(QStringLiteral("tool"));
        QVERIFY(WriteText(tool, "#!/bin/sh\n"));
        // WriteText gives the file no execute permission, so this shows that presence is asked for
        // and not the right to run it.
        QVERIFY(CodecProgramExists(tool, dir.path()));
        // A relative path is looked up from the folder given as second argument, not from the
        // current one of the test.
        QVERIFY(CodecProgramExists(QStringLiteral("./tool"), dir.path()));
        QVERIFY(CodecProgramExists(QStringLiteral("sh"), dir.path()));
        QVERIFY(!CodecProgramExists(QStringLiteral("no-such-codec-program"), dir.path()));
        QVERIFY(!CodecProgramExists(dir.filePath(QStringLiteral("missing")), dir.path()));
        QVERIFY(!CodecProgramExists(QString(), dir.path()));
        QStringList lines;
        // The first entry names a program that is not there, the second names none, and both count
        // as missing. Their extensions " APE" and "ape" are the same after trimming and
        // lower-casing, so "ape" is reported once.
        const QStringList missing = MissingDecoders(
            {[&] {
                 TAdditionalExtensions e;
                 e.NameExtension = QStringLiteral(" APE");
                 e.ExeName = dir.filePath(QStringLiteral("missing"));
                 return e;
             }(),
             [&] {
                 TAdditionalExtensions e;
                 e.NameExtension = QStringLiteral("ape");
                 return e;
             }()},
            dir.path(), [&lines](const QString& l) { lines << l; });
        QCOMPARE(missing, QStringList{"ape"});
        QCOMPARE(lines.size(), 3);
        // Capital hexadecimal digits are accepted. One digit too few, or a letter beyond f, is
        // not.
        QVERIFY(IsSha256Text(QString(64, QLatin1Char('F'))));
        QVERIFY(!IsSha256Text(QString(63, QLatin1Char('a'))));
        QVERIFY(!IsSha256Text(QString(64, QLatin1Char('g'))));
    }

    // A downloaded program is made executable by its owner; stat judges the
    // mode. A link is refused, and its target keeps its mode.
    void downloadedProgramAllowed()
    {
        QTemporaryDir dir;
        const QString tool = dir.filePath(QStringLiteral("tool"));
        QVERIFY(WriteText(tool, "#!/bin/sh\necho ready\n"));
        // The mode is set outright, so that the checks for 644 do not depend on the umask of
        // whoever runs the test.
        QVERIFY(QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
        // If stat fails, its output is empty and matches none of the expected modes.
        const auto mode = [](const QString& path) {
            QProcess stat;
            stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path});
            stat.waitForFinished(10000);
            return QString::fromLatin1(stat.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(mode(tool), QStringLiteral("644"));
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(tool, link));
        // The refusals are tested while the tool still has mode 644. After the real call further
        // down, a change made through the link could no longer be seen.
        QVERIFY(!AllowDownloadedProgram(link));
        QCOMPARE(mode(tool), QStringLiteral("644"));
        QVERIFY(!AllowDownloadedProgram(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!AllowDownloadedProgram(dir.path()));
        QVERIFY(AllowDownloadedProgram(tool));
        // From 644 to 744 just the owner gains the right to execute; group and others keep what
        // they had.
        QCOMPARE(mode(tool), QStringLiteral("744"));
        // The script is started for real, since a mode that looks right is not yet proof that the
        // program runs.
        JUDGE_VERIFY(judges::Run(tool, {}));
    }

private:
    // The template split into arguments first, then each argument filled
    // with raw values; an artwork or web-address macro standing alone, and
    // a code macro left empty, go with the switch before them.
    static QStringList FillTemplate(const QString& params, const QString& in, const QString& out, const QString& temp,
                                    const QString& bdcode, const QString& srcode, const QString& title)
    {
        // These macros are dropped when they are the whole argument, because the test has no
        // artwork and no web address to give.
        const QStringList dropAlone{"%metadataartworkfilewp%", "%pmetadataartworkfile%", "%metadataartworkfilea%",
                                    "%metadataartworkfilef%", "%metadataartworkfile%", "%urlwp%"};
        QStringList args;
        // Splitting before filling keeps a value in one argument, whatever blanks or quotes it
        // holds. A title put into the template first would be cut apart at its blanks.
        for (QString arg : QProcess::splitCommand(params)) {
            if (dropAlone.contains(arg) || (arg == QLatin1String("%bdcode%") && bdcode.isEmpty())
                || (arg == QLatin1String("%srcode%") && srcode.isEmpty())) {
                // The switch was added in the round before and is taken back here: with an empty
                // code, "-b %srcode%" leaves nothing. If the argument before is no switch, it
                // stays and just the macro goes.
                if (!args.isEmpty() && args.last().startsWith(u'-'))
                    args.removeLast();
                continue;
            }
            QString filled;
            for (qsizetype i = 0; i < arg.size();) {
                // The end is the position of the next percent sign. It is -1 for an ordinary
                // character, and also for a percent sign with no partner behind it; both are
                // copied as they are.
                const qsizetype end = arg.at(i) == u'%' ? arg.indexOf(u'%', i + 1) : -1;
                if (end < 0) {
                    filled += arg.at(i++);
                    continue;
                }
                const QString macro = arg.mid(i, end - i + 1);
                // Tag macros without a value of their own get a made-up one from their name:
                // "%palbum%" has 8 characters, so the 5 from position 2 give "Välue album". The
                // exact names are compared before this general form, or the title would be
                // replaced by it.
                QString value;
                if (macro == QLatin1String("%inputfile%"))
                    value = in;
                else if (macro == QLatin1String("%outputfile%"))
                    value = out;
                else if (macro == QLatin1String("%tempfile%"))
                    value = temp;
                else if (macro == QLatin1String("%bdcode%"))
                    value = bdcode;
                else if (macro == QLatin1String("%srcode%"))
                    value = srcode;
                else if (macro == QLatin1String("%ptracktitle%"))
                    value = title;
                else if (macro == QLatin1String("%ptracknumber%"))
                    value = QStringLiteral("3/12");
                else if (macro == QLatin1String("%pyear%"))
                    value = QStringLiteral("2021");
                else if (macro.startsWith(QLatin1String("%p")))
                    value = QStringLiteral("Välue ") + macro.mid(2, macro.size() - 3);
                else {
                    // An unknown pair is not skipped as a whole; just its first percent sign is
                    // copied. In "5%%inputfile%" the pair "%%" is unknown, so one sign is copied
                    // and the next one can still begin "%inputfile%".
                    filled += arg.at(i++);
                    continue;
                }
                // The search goes on behind the macro in the template and does not look into the
                // value, so a title that contains "%palbum%" stays as it is.
                filled += value;
                i = end + 1;
            }
            args << filled;
        }
        return args;
    }

    // On a machine set up by scripts/install-deps.sh --test: every program
    // exists and dpkg names the package its message names. Empty when so.
    static QString ReadProgramsAndPackages(const QList<TAdditionalExtensions>& table)
    {
        // Faults are collected and not reported one at a time, so the caller's comparison with an
        // empty text shows them together.
        QString faults;
        for (const TAdditionalExtensions& e : table) {
            // A program goes together with the message that tells how to install it. The writer
            // joins as a second pair when the entry has one.
            QList<QPair<QString, QString>> pairs{{e.ExeName, e.UnavailableCodecMess}};
            if (!e.MetaWriterExeName.isEmpty())
                pairs.append({e.MetaWriterExeName, e.MetaWriterUnavailableMess});
            for (const auto& [program, message] : pairs) {
                // A program that is not there cannot be looked up sensibly, so it gets one fault
                // and not a second one about its package.
                if (!QFileInfo(program).isExecutable()) {
                    faults += program + QStringLiteral(" missing; ");
                    continue;
                }
                const QString package = message.section(QStringLiteral("apt install "), 1).section(u')', 0, 0);
                QProcess dpkg;
                dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("-S"), program});
                dpkg.waitForFinished(30000);
                // dpkg answers in the form "lame: /usr/bin/lame", and the part before the first
                // colon is the package. When no package owns the file the standard output is
                // empty, the owner is empty too, and the comparison below reports it.
                const QString owner = QString::fromUtf8(dpkg.readAllStandardOutput()).section(u':', 0, 0);
                if (owner != package)
                    faults += program + QStringLiteral(" is in ") + owner + QStringLiteral(", not ") + package
                              + QStringLiteral("; ");
            }
        }
        return faults;
    }
};

int main(int argc, char** argv)
{
    // The child switches are looked at before Qt Test gets the arguments, as it would reject
    // options it does not know. The number of arguments must fit exactly, since the child
    // functions read argv without checking it again.
    if (argc == 4 && std::strcmp(argv[1], kDumpSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return DumpChild(argv);
    }
    // The application object comes first in each branch, as the Qt code that follows may depend on
    // it.
    if (argc == 3 && std::strcmp(argv[1], kFullDiskSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return FullDiskChild(argv);
    }
    QCoreApplication app(argc, argv);
    TstAppCodecTables test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_codectables.moc"
