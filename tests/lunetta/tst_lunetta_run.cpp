// The built lunetta run as a child process (an argument list, no shell) on
// simulated discs, with the CDDB server scripted on 127.0.0.1: its command
// line, its lines and exit codes, request 1 with the offsets that libdiscid
// turns into the published disc ids, and what the binary links.

#include "lunettarun.h"

#include "cdtocbytes.h"
#include "httpresponder.h"
#include "judges.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using httptest::TExchange;
using httptest::THttpResponder;
using lunettatest::LibdiscidId;
using lunettatest::RunLunetta;
using lunettatest::TToolRun;

namespace {

// Turns track starts counted in sectors from 0 into the frame offsets that the request carries,
// which count the 150 frames (two seconds) before the first track: sectors 0 and 15037 become 150
// and 15187. publishedDiscIds() goes the other way and subtracts the 150.
QList<int> Offsets(const QList<qint32>& starts)
{
    QList<int> offsets;
    for (qint32 s : starts)
        offsets << s + 150;
    return offsets;
}

} // namespace

// Most tests follow one course: init() makes an empty folder, InsertDisc() sets up the simulated
// disc and its volume, StartServer() opens the scripted server, and RunLunetta() runs the tool,
// whose lines, exit code and recorded requests are then compared. The order matters, because
// Server() and Fill() need the port of a running server. Tests share no state beyond the two
// pointers below, which init() renews.
class TestLunettaRun : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the tests and init() before each test function, once per data
    // row. It finds both by name, as it does the _data slots, so renaming one silently takes it
    // out of the run.
    void initTestCase();
    void init();
    void commandLine_data();
    void commandLine();
    void qtVersion();
    void discs_data();
    void discs();
    void publishedDiscIds_data();
    void publishedDiscIds();
    void linksNoGuiOrWidgets();
    void realDrive();

private:
    // init() does not create this folder. It stands for the drive, and a marker can name it
    // through %drive% in discs().
    QString Drive() const { return mDir->filePath(QStringLiteral("drive")); }
    // The blank in the name means that the paths given to the tool contain one, so a path split at
    // blanks would fail the tests.
    QString Volume() const { return mDir->filePath(QStringLiteral("Audio CD")); }
    QString Out() const { return mDir->filePath(QStringLiteral("out")); }
    // %num% stays in the text on purpose: it is the tool's own placeholder, and Fill() does not
    // replace it.
    QString Pattern() const { return Out() + QStringLiteral("/entry%num%.cddb"); }
    // Dereferences mServer, so StartServer() must have run in the same test.
    QString Server() const { return QStringLiteral("http://127.0.0.1:") + QString::number(mServer->Port()); }
    // %vol%, %out%, %tmp%, %port% and %server% filled in.
    QString Fill(QString text) const;
    // Serves 404 to every request, so every run that sends one ends with
    // the worker's error after request 1.
    void StartServer();

    // Owns the folder of the current test; replacing or destroying it removes the folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> mDir;
    // Null until StartServer() runs; qtVersion() and linksNoGuiOrWidgets() do without it.
    std::unique_ptr<THttpResponder> mServer;
};

void TestLunettaRun::initTestCase()
{
    // readelf serves linksNoGuiOrWidgets(), pkg-config serves qtVersion(), and Python is needed
    // for the libdiscid probe below.
    JUDGES_REQUIRE(QStringLiteral(LUNETTA_PATH), judges::Python(), QStringLiteral("readelf"),
                   QStringLiteral("pkg-config"));
    // Python alone is not enough, so the import is tried here. When initTestCase() fails, Qt Test
    // runs none of the test functions, and the message names the package to install.
    const judges::TRun probe = judges::RunPython(QStringLiteral("import libdiscid"), {});
    QVERIFY2(probe.Ok(), qPrintable(probe.Failure() + QStringLiteral(" (python3-libdiscid)")));
}

void TestLunettaRun::init()
{
    // Drops the previous row's server first, so that a test which starts none cannot reach an old
    // one or its recorded requests.
    mServer.reset();
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    // The tool checks the folder of argument 2 before it goes on, so the folder has to exist.
    // Drive() and Volume() are left to the test.
    QVERIFY(QDir().mkpath(Out()));
}

QString TestLunettaRun::Fill(QString text) const
{
    return text.replace(QStringLiteral("%vol%"), Volume())
        .replace(QStringLiteral("%out%"), Pattern())
        .replace(QStringLiteral("%tmp%"), mDir->path())
        .replace(QStringLiteral("%port%"), QString::number(mServer->Port()))
        .replace(QStringLiteral("%server%"), Server());
}

void TestLunettaRun::StartServer()
{
    // The port is known only once the server has started, so callers do this before they fill in
    // placeholders.
    mServer = std::make_unique<THttpResponder>();
    // Two replies are scripted although the tests expect one request at most, so that an unwanted
    // second request is answered too and shows in the count.
    QVERIFY(mServer->Start({TExchange::WithStatus(404), TExchange::WithStatus(404)}));
}

// Qt Test builds the rows before init() has made the folder and before a server has a port. The
// rows therefore hold placeholders, which commandLine() fills in for each run.
void TestLunettaRun::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");  // after the banner
    QTest::addColumn<int>("exitCode");
    // Of the one request; none when empty. Qt's HTTP layer sends the path
    // with its empty segments collapsed: the two slashes of a server that
    // ends in "/" show only in the request line the tool prints.
    QTest::addColumn<QString>("target");

    // Expected whenever fewer than two arguments are given. The default server is taken from the
    // same constant that the build uses, so the text follows a changed default.
    const QStringList usage{
        QStringLiteral("Few input parameters"), QStringLiteral("Using: "),
        QStringLiteral("Lunetta tocfile metadatafile [cddbserver-adress-url] [cddbserver-port]"),
        QStringLiteral("metadatafile example: c:/audio%num%.cddb, where %num% will replaced to numbers since 0 for "
                       "several database entries."),
        QStringLiteral("default [cddbserver-adress-url] ") + QString::fromUtf8(kTarnwellCddbServer),
        QStringLiteral("default [cddbserver-port]")};
    const QString toc = QStringLiteral("%vol%/.TOC.plist");
    const QString tocExists = QStringLiteral("TOC file path '%vol%/.TOC.plist' exists");
    const QString outExists = QStringLiteral("Temp file path '%out%' exists");
    // The two-track disc as frame offsets: tracks at 150 and 15150, lead-out at 30150.
    const QString target = lunettatest::DiscIdTarget({150, 15150}, 30150);
    // The lines of a run that gets as far as the server: both path checks, the request, and the
    // error for the 404. The prefix is the server as the tool prints it, and the file is argument
    // 1 as it was given.
    auto sent = [&](const QString& prefix, const QString& file = QStringLiteral("%vol%/.TOC.plist")) {
        return QStringList{QStringLiteral("TOC file path '") + file + QStringLiteral("' exists"), outExists}
               + lunettatest::RequestLines({150, 15150}, prefix + target)
               + QStringList{lunettatest::NotFoundLine()};
    };

    QTest::newRow("no argument") << QStringList() << usage << 1 << QString();
    QTest::newRow("one argument") << QStringList{toc} << usage << 1 << QString();
    // Argument 1 is checked first, and a failure ends the run there: no line about argument 2
    // follows.
    QTest::newRow("folder of argument 1 missing")
        << QStringList{QStringLiteral("%tmp%/no volume/.TOC.plist"), QStringLiteral("%out%"), QStringLiteral("%server%")}
        << QStringList{QStringLiteral("TOC file path '%tmp%/no volume/.TOC.plist' don't exist")} << 1 << QString();
    QTest::newRow("folder of argument 2 missing")
        << QStringList{toc, QStringLiteral("%tmp%/no folder/entry%num%.cddb"), QStringLiteral("%server%")}
        << QStringList{tocExists, QStringLiteral("Temp file path '%tmp%/no folder/entry%num%.cddb' don't exist")}
        << 1 << QString();
    // The check covers the folder and not the file itself. A name that does not exist is still
    // reported as existing, and the run goes on to read the disc and send its request.
    QTest::newRow("missing file in an existing folder")
        << QStringList{QStringLiteral("%vol%/no such file"), QStringLiteral("%out%"), QStringLiteral("%server%")}
        << sent(QStringLiteral("%server%"), QStringLiteral("%vol%/no such file")) << 1 << target;
    // Argument 4 is joined to the address with a colon, which gives the same server as %server%
    // does in one piece.
    QTest::newRow("arguments 3 and 4")
        << QStringList{toc, QStringLiteral("%out%"), QStringLiteral("http://127.0.0.1"), QStringLiteral("%port%")}
        << sent(QStringLiteral("http://127.0.0.1:%port%")) << 1 << target;
    // An empty port counts as none: the address stays as it is, with no second colon added.
    QTest::newRow("empty argument 4")
        << QStringList{toc, QStringLiteral("%out%"), QStringLiteral("%server%"), QString()}
        << sent(QStringLiteral("%server%")) << 1 << target;
    QTest::newRow("server ending in a slash")
        << QStringList{toc, QStringLiteral("%out%"), QStringLiteral("%server%/")}
        << sent(QStringLiteral("%server%/")) << 1 << target;
    // An argument 3 that is given but empty is not replaced by the built-in default. The run ends
    // before any request, whatever that default is.
    QTest::newRow("empty argument 3")
        << QStringList{toc, QStringLiteral("%out%"), QString()}
        << QStringList{tocExists, outExists, QStringLiteral("Error: no CDDB server given")} << 1 << QString();
    // The row is added only when the build has no default server. With one, a run on two arguments
    // would send its request there instead of to the scripted server.
    if (QByteArray(kTarnwellCddbServer).isEmpty())
        QTest::newRow("no server at all")
            << QStringList{toc, QStringLiteral("%out%")}
            << QStringList{tocExists, outExists, QStringLiteral("Error: no CDDB server given")} << 1 << QString();
}

void TestLunettaRun::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);
    QFETCH(QString, target);

    // The disc is inserted for each row, also for those that should stop earlier, so a missing
    // disc can never be the reason for an error.
    const QByteArray reply = cddisc::FullTocReply(lunettatest::TwoTracks());
    QVERIFY(lunettatest::InsertDisc(Drive(), Volume(), reply));
    StartServer();
    // The arguments and the expected lines go through the same Fill(), so both carry the same
    // folder and port.
    for (QString& arg : args)
        arg = Fill(arg);
    for (QString& line : lines)
        line = Fill(line);

    const TToolRun run = RunLunetta(args);
    QVERIFY2(run.Finished, run.Err.constData());
    // The whole output is compared, so an extra, missing or reordered line fails as well.
    QCOMPARE(run.Lines, lunettatest::Banner() + lines);
    QCOMPARE(run.ExitCode, exitCode);
    const QList<httptest::TRecordedRequest> requests = mServer->Requests();
    // A row without a target must not have contacted the server at all. The size is checked first
    // because first() below needs a non-empty list.
    QCOMPARE(requests.size(), target.isEmpty() ? 0 : 1);
    if (!target.isEmpty())
        QCOMPARE(QString::fromUtf8(requests.first().Target), target);
    // Nothing is written before the exchange.
    QCOMPARE(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestLunettaRun::qtVersion()
{
    // The expected version comes from the installed Qt package and not from a constant compiled
    // into this test.
    const judges::TRun pkg = judges::Run(QStringLiteral("pkg-config"), {QStringLiteral("--modversion"),
                                                                         QStringLiteral("Qt6Core")});
    JUDGE_VERIFY(pkg);
    // The banner comes before the usage text, so a run without arguments, disc or server is
    // enough.
    const TToolRun run = RunLunetta({});
    QVERIFY(run.Finished);
    // value(1) gives an empty string when there are fewer than two lines, so a silent run fails
    // the comparison instead of reading past the end of the list.
    QCOMPARE(run.Lines.value(1), QStringLiteral("Qt version: ") + pkg.Text());
}

void TestLunettaRun::discs_data()
{
    QTest::addColumn<QByteArray>("toc");     // the drive's reply
    QTest::addColumn<QByteArray>("marker");  // null: the volume's own marker; "%drive%" is the drive folder
    QTest::addColumn<QStringList>("lines");  // after "Application Lunetta Launched"
    QTest::addColumn<QString>("target");     // of request 1; none when empty

    using toctest::Desc;
    const QString host = QStringLiteral("%server%");
    // Expected lines for a disc whose request is sent. mid(1) drops the first of the request
    // lines, "Application Lunetta Launched", because discs() puts that line in front of each row
    // itself.
    auto sending = [&](const QList<int>& offsets, int leadOut) {
        const QString target = lunettatest::DiscIdTarget(offsets, leadOut);
        return lunettatest::RequestLines(offsets, host + target).mid(1) + QStringList{lunettatest::NotFoundLine()};
    };

    // The target is written out here instead of being built by DiscIdTarget(), which checks that
    // helper too. The last number is the lead-out in whole seconds: 30150 / 75 = 402.
    QTest::newRow("two tracks") << cddisc::FullTocReply(lunettatest::TwoTracks()) << QByteArray()
                                << sending({150, 15150}, 30150)
                                << QStringLiteral("/~cddb/cddb.cgi?cmd=discid+2+150+15150+402&hello=")
                                       + lunettatest::Hello() + QStringLiteral("&proto=6");
    // A0 and A1 name track 1 as first and last, but no descriptor describes a track. The count
    // must come from the track descriptors, hence "Tracks:0" and no request.
    QTest::newRow("one session without tracks")
        << toctest::Reply(1, 1, {Desc(1, 0x10, 0xA0, 1, 0, 0), Desc(1, 0x10, 0xA1, 1, 0, 0), Desc(1, 0x10, 0xA2, 2, 0, 0)})
        << QByteArray()
        << QStringList{QStringLiteral("Beg filling tracks"), QStringLiteral("No TOC content. Sessions:1 Tracks:0")}
        << QString();

    // Tracks start 15037 sectors apart, so most offsets do not fall on a whole second; the second
    // one is 15187 = 202 * 75 + 37.
    QList<qint32> starts;
    for (int t = 0; t < 12; ++t)
        starts << t * 15000 + 37 * t;
    const cddisc::TDisc enhanced = cddisc::WithDataSession(cddisc::AudioDisc(starts, 181000), 9000);
    // The request must describe the audio session alone: its twelve tracks and its own lead-out,
    // 181000 + 150. Nothing of the data session may show in it.
    QTest::newRow("enhanced CD") << cddisc::FullTocReply(enhanced) << QByteArray()
                                 << sending(Offsets(starts), 181150)
                                 << lunettatest::DiscIdTarget(Offsets(starts), 181150);

    // The length is given because the data begins with a zero byte, where a plain C string would
    // end. Three bytes are one short of the four-byte header of a full TOC.
    const QByteArray threeBytes("\0\2\1", 3);
    // A reply too short to parse, a marker without a device and a device folder that is missing
    // all give this one line, and no request follows.
    const QStringList tocError{QStringLiteral("Error of TOC getting")};
    QTest::newRow("toc.bin of 3 bytes") << threeBytes << QByteArray() << tocError << QString();
    QTest::newRow("marker without a device") << cddisc::FullTocReply(lunettatest::TwoTracks())
                                             << QByteArray("toc=00\n") << tocError << QString();
    QTest::newRow("device folder missing") << cddisc::FullTocReply(lunettatest::TwoTracks())
                                           << QByteArray("device=sim:%drive%/missing\n") << tocError << QString();
}

void TestLunettaRun::discs()
{
    QFETCH(QByteArray, toc);
    QFETCH(QByteArray, marker);
    QFETCH(QStringList, lines);
    QFETCH(QString, target);

    // Null and empty differ here: only a null marker makes InsertDisc() write the volume's usual
    // one. The drive's path is filled in now, since the rows were built before the folder existed.
    if (!marker.isNull())
        marker.replace("%drive%", QDir(Drive()).absolutePath().toUtf8());
    QVERIFY(lunettatest::InsertDisc(Drive(), Volume(), toc, marker));
    StartServer();
    for (QString& line : lines)
        line = Fill(line);

    const QString tocFile = Volume() + QStringLiteral("/.TOC.plist");
    const TToolRun run = RunLunetta({tocFile, Pattern(), Server()});
    QVERIFY2(run.Finished, run.Err.constData());
    // These lines are common to all rows, including those whose TOC cannot be read, since the
    // paths are checked before the drive is.
    const QStringList start{QStringLiteral("TOC file path '") + tocFile + QStringLiteral("' exists"),
                            QStringLiteral("Temp file path '") + Pattern() + QStringLiteral("' exists"),
                            QStringLiteral("Application Lunetta Launched")};
    QCOMPARE(run.Lines, lunettatest::Banner() + start + lines);
    // No row ends in success: the run stops at the TOC, at the missing tracks or at the server's
    // 404.
    QCOMPARE(run.ExitCode, 1);
    const QList<httptest::TRecordedRequest> requests = mServer->Requests();
    QCOMPARE(requests.size(), target.isEmpty() ? 0 : 1);
    if (!target.isEmpty())
        QCOMPARE(QString::fromUtf8(requests.first().Target), target);
}

// A CDDB id is the digit sum of the track starts in seconds modulo 255, the playing time in
// seconds, and the number of tracks. For two tracks the starts are 2 s and 202 s, so the sum is 2
// + 4 = 6; the time is 402 - 2 = 400 = 0x190; together 06 0190 02.
void TestLunettaRun::publishedDiscIds_data()
{
    QTest::addColumn<QList<int>>("offsets");  // tracks, with the 150 frames
    QTest::addColumn<int>("leadOut");         // lead-out offset, with the 150 frames
    QTest::addColumn<QString>("discId");

    // The lead-out is not on a whole second: 258725 / 75 is 3449 and a rest. Rounded down and less
    // the first track's 2 seconds, it gives 3447 = 0xd77.
    QTest::newRow("15 tracks") << QList<int>{150,    17510,  33275,  45910,  57805,  78310,  94650, 109580,
                                             132010, 149160, 165115, 177710, 203325, 215555, 235590}
                               << 258725 << QStringLiteral("b60d770f");
    QTest::newRow("11 tracks") << QList<int>{150,    28615,  51027,  75835,  102620, 121460,
                                             148977, 175697, 204322, 231082, 268002}
                               << 286950 << QStringLiteral("920ef00b");
    QTest::newRow("10 tracks") << QList<int>{150, 12767, 40487, 63225, 93410, 118115, 151865, 184340, 215260, 247455}
                               << 270335 << QStringLiteral("890e120a");
    QTest::newRow("two tracks") << QList<int>{150, 15150} << 30150 << QStringLiteral("06019002");
}

void TestLunettaRun::publishedDiscIds()
{
    QFETCH(QList<int>, offsets);
    QFETCH(int, leadOut);
    QFETCH(QString, discId);

    // AudioDisc() takes sectors counted from 0, so the 150 frames come off the tracks here and off
    // the lead-out below.
    QList<qint32> starts;
    for (int offset : offsets)
        starts << offset - 150;
    QVERIFY(lunettatest::InsertDisc(Drive(), Volume(),
                                    cddisc::FullTocReply(cddisc::AudioDisc(starts, leadOut - 150))));
    StartServer();
    const TToolRun run = RunLunetta({Volume() + QStringLiteral("/.TOC.plist"), Pattern(), Server()});
    QVERIFY2(run.Finished, run.Err.constData());
    QCOMPARE(run.ExitCode, 1);
    // Also guards the first() that follows, which needs at least one recorded request.
    QCOMPARE(mServer->RequestCount(), 1);

    const QString target = QString::fromUtf8(mServer->Requests().first().Target);
    QVERIFY2(target.startsWith(QStringLiteral("/~cddb/cddb.cgi?cmd=discid+")), qPrintable(target));
    QVERIFY2(target.endsWith(QStringLiteral("&hello=") + lunettatest::Hello() + QStringLiteral("&proto=6")),
             qPrintable(target));
    const lunettatest::TDiscIdRequest request = lunettatest::ParseDiscIdTarget(target);
    QVERIFY2(request.Ok, qPrintable(target));
    // The id alone would miss small errors, as it keeps whole seconds: 28615 and 28616 both fall
    // in second 381. The offsets are therefore compared frame by frame first.
    QCOMPARE(request.Offsets, offsets);
    // The id is computed by libdiscid from what the tool sent, so the result does not depend on
    // the tool's own arithmetic.
    QCOMPARE(LibdiscidId(request), discId);
}

// readelf -d lists the libraries that the binary itself asks for. Those that are pulled in by
// other libraries do not appear.
void TestLunettaRun::linksNoGuiOrWidgets()
{
    const judges::TRun readelf = judges::Run(QStringLiteral("readelf"), {QStringLiteral("-d"),
                                                                         QStringLiteral(LUNETTA_PATH)});
    JUDGE_VERIFY(readelf);
    QStringList needed;
    // Captures the name between the brackets, as in "(NEEDED) Shared library: [libQt6Core.so.6]".
    static const QRegularExpression library(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    for (auto it = library.globalMatch(QString::fromUtf8(readelf.Out)); it.hasNext();)
        needed << it.next().captured(1);
    // The two libraries that must be present are checked first. If the pattern matched nothing,
    // the loop below would pass on an empty list.
    QVERIFY2(needed.contains(QStringLiteral("libQt6Core.so.6")), qPrintable(needed.join(QLatin1Char(' '))));
    QVERIFY2(needed.contains(QStringLiteral("libQt6Network.so.6")), qPrintable(needed.join(QLatin1Char(' '))));
    for (const QString& lib : needed) {
        QVERIFY2(!lib.startsWith(QStringLiteral("libQt6Gui")), qPrintable(lib));
        QVERIFY2(!lib.startsWith(QStringLiteral("libQt6Widgets")), qPrintable(lib));
    }
}

// By hand only: TARNWELL_CD_DEVICE=/dev/sr0 with an audio disc in the drive
// (README, "The CD metadata tool").
void TestLunettaRun::realDrive()
{
    // An unset variable and an empty one both read as an empty string, and both skip the test.
    const QString device = qEnvironmentVariable("TARNWELL_CD_DEVICE");
    if (device.isEmpty())
        QSKIP("TARNWELL_CD_DEVICE names no drive with an audio disc");
    // No simulated disc is inserted: the marker is written by hand and names the device node
    // without the "sim:" prefix.
    QVERIFY(QDir().mkpath(Volume()));
    QVERIFY(cddisc::WriteBytes(Volume() + QStringLiteral("/.TOC.plist"), "device=" + device.toUtf8() + "\n"));
    // The request still goes to the local server, so the real disc is not looked up anywhere.
    StartServer();
    const TToolRun run = RunLunetta({Volume() + QStringLiteral("/.TOC.plist"), Pattern(), Server()});
    QVERIFY2(run.Finished, run.Err.constData());
    QCOMPARE(mServer->RequestCount(), 1);
    const lunettatest::TDiscIdRequest request =
        lunettatest::ParseDiscIdTarget(QString::fromUtf8(mServer->Requests().first().Target));
    QVERIFY(request.Ok);
    // cd-discid prints the id first, followed by the track count and the offsets, so the first
    // word is the value to compare.
    const judges::TRun cdDiscid = judges::Run(QStringLiteral("cd-discid"), {device});
    JUDGE_VERIFY(cdDiscid);
    QCOMPARE(LibdiscidId(request), cdDiscid.Text().section(QLatin1Char(' '), 0, 0));
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLunettaRun)
#include "tst_lunetta_run.moc"
