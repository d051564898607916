// The whole CDDB exchange of the built lunetta against a CDDB server on
// 127.0.0.1 that plays one script per row: the requests in order, every
// line from the first reply to the last, the exit code, and the files
// compared byte for byte with the served bodies by cmp. curl sends the
// same requests to the same script and gets the same bodies, so the server
// answers as a CDDB server does, not as our client expects. The disc ids
// the server computes are libdiscid's, and the window's CDDB reader reads
// the files back.

#include "cddbscript.h"
#include "lunettarun.h"

#include "cdtocbytes.h"
#include "containers/twavwork.h"
#include "httpresponder.h"
#include "judges.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using httptest::TExchange;
using httptest::THttpResponder;
using httptest::TScript;
using lunettatest::TCddbAlbum;
using lunettatest::TCddbDisc;

namespace {

// What a run must come to.
struct TExpect
{
    QStringList Targets;  // every request the server received, in order
    QStringList Lines;    // after "Request 1 started (...)"; "%server%" is the server
    int ExitCode = 0;
    QList<QPair<QString, QByteArray>> Files;  // the output folder's files: name, body
};

// The disc of two tracks at offsets 150 and 15150, lead-out at 30150.
const TCddbDisc kDisc{{150, 15150}, 30150};
const QString kId = QStringLiteral("06019002");

const TCddbAlbum kRock{QStringLiteral("rock"), QStringLiteral("Basalt"), QStringLiteral("Fault Lines"),
                       QStringLiteral("1999"), QStringLiteral("Rock"), {QStringLiteral("Uplift"), QStringLiteral("Scarp")}};
const TCddbAlbum kJazz{QStringLiteral("jazz"), QStringLiteral("Quartet Nord"), QStringLiteral("Späte Stunde"),
                       QStringLiteral("2004"), QStringLiteral("Jazz"), {QStringLiteral("Eins"), QStringLiteral("Zwei")}};
const TCddbAlbum kBlues{QStringLiteral("blues"), QStringLiteral("Delta Hum"), QStringLiteral("Low Water"),
                        QStringLiteral("1971"), QStringLiteral("Blues"), {QStringLiteral("Levee"), QStringLiteral("Ferry")}};

QByteArray Entry(const TCddbAlbum& album, const QByteArray& lineEnd = "\r\n")
{
    return lunettatest::XmcdEntry(kDisc, album, lineEnd);
}

QByteArray DiscIdReply(const QByteArray& lineEnd = "\r\n")
{
    return "200 Disc ID is " + kId.toUtf8() + lineEnd;
}

QString T1()
{
    // The worked example of the request: two tracks, their offsets, 402 s.
    return QStringLiteral("/~cddb/cddb.cgi?cmd=discid+2+150+15150+402&hello=") + lunettatest::Hello()
           + QStringLiteral("&proto=6");
}

QString T2()
{
    return lunettatest::QueryTarget(kDisc);
}

QString T3(const QString& category)
{
    return lunettatest::ReadTarget(kDisc, category);
}

// The lines of one reply: its stage, then the text up to a zero byte,
// trimmed, on lines of its own.
QStringList Got(int stage, const QByteArray& body)
{
    const qsizetype zero = body.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? body : body.left(zero)).trimmed();
    return QStringList{QStringLiteral("Stage %1").arg(stage), QStringLiteral("Received from CD database: ")}
           + text.split(QLatin1Char('\n'));
}

QStringList Query()
{
    const QString url = QStringLiteral("%server%") + T2();
    return {QStringLiteral("Disk ID '") + kId + QLatin1Char('\''), QStringLiteral("Lunetta clear server connection 1"),
            QStringLiteral("Attempt request (") + url + QLatin1Char(')'), QStringLiteral("Lunetta request 2"),
            QStringLiteral("Request 2 started (") + url + QLatin1Char(')')};
}

QStringList Stage1(int lines = -1)
{
    QStringList printed{QStringLiteral("Process stage 1")};
    if (lines >= 0)
        printed << QStringLiteral("Process stage 1: Lines (%1)").arg(lines);
    return printed;
}

QStringList Read(int entry, const QString& category)
{
    const QString url = QStringLiteral("%server%") + T3(category);
    return {QStringLiteral("Entries %1").arg(entry), QStringLiteral("Disk category '") + category + QLatin1Char('\''),
            QStringLiteral("Lunetta clear server connection 2"), QStringLiteral("Attempt request (") + url + QLatin1Char(')'),
            QStringLiteral("Lunetta request 3"), QStringLiteral("Request 3 started (") + url + QLatin1Char(')')};
}

QStringList Stored(bool written)
{
    return {QStringLiteral("Metadata received ") + (written ? QStringLiteral("successfully") : QStringLiteral("wrong"))};
}

QStringList Done(int lastEntry)
{
    return {QStringLiteral("Entries %1").arg(lastEntry), QStringLiteral("Database transaction successfully finished"),
            QStringLiteral("Application finished")};
}

QStringList Failed()
{
    return {QStringLiteral("Database transaction failed"), QStringLiteral("Application finished")};
}

QStringList NetError(int code)
{
    return {QStringLiteral("Error: Network error code (%1)").arg(code)};
}

// The three-entry run, with the line ends given.
struct TThree
{
    TScript Script;
    QStringList Lines;  // up to the last "Metadata received"
    QList<QByteArray> Bodies;
};

TThree ThreeEntries(const QByteArray& lineEnd, const QList<bool>& written = {true, true, true})
{
    TThree three;
    const QByteArray list = lunettatest::ExactList(kDisc, {kRock, kJazz, kBlues}, lineEnd);
    three.Bodies = {Entry(kRock, lineEnd), Entry(kJazz, lineEnd), Entry(kBlues, lineEnd)};
    three.Script = {lunettatest::DiscIdAnswer(lineEnd), TExchange::Ok(list), TExchange::Ok(three.Bodies.at(0)),
                    TExchange::Ok(three.Bodies.at(1)), TExchange::Ok(three.Bodies.at(2))};
    three.Lines = Got(0, DiscIdReply(lineEnd)) + Query() + Got(1, list) + Stage1(5);
    const QStringList categories{QStringLiteral("rock"), QStringLiteral("jazz"), QStringLiteral("blues")};
    for (int i = 0; i < 3; ++i)
        three.Lines += Read(i, categories.at(i)) + Got(2, three.Bodies.at(i)) + Stored(written.at(i));
    return three;
}

// Everything the tool prints for `pattern` against `url`, with `lines`
// after "Request 1 started (...)" ("%server%" in them is `url`).
QStringList Printed(const QString& tocFile, const QString& pattern, const QString& url, const QStringList& lines)
{
    QStringList printed = lunettatest::Banner();
    printed << QStringLiteral("TOC file path '") + tocFile + QStringLiteral("' exists")
            << QStringLiteral("Temp file path '") + pattern + QStringLiteral("' exists");
    printed += lunettatest::RequestLines(kDisc.Offsets, url + T1());
    for (const QString& line : lines)
        printed << QString(line).replace(QStringLiteral("%server%"), url);
    return printed;
}

// Whether curl can be given this exchange and get the whole body.
bool Whole(const TExchange& exchange)
{
    return exchange.Answer || (exchange.Kind == TExchange::TKind::Reply && exchange.AnnouncedLength < 0);
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

Q_DECLARE_METATYPE(TExpect)
Q_DECLARE_METATYPE(httptest::TScript)

class TestLunettaCddb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void serverDiscIds_data();
    void serverDiscIds();
    void exchange_data();
    void exchange();
    void readCutMidChunk_data();
    void readCutMidChunk();
    void readBack();

private:
    QString Drive() const { return mDir->filePath(QStringLiteral("drive")); }
    QString Volume() const { return mDir->filePath(QStringLiteral("Audio CD")); }
    QString TocFile() const { return Volume() + QStringLiteral("/.TOC.plist"); }
    QString Out() const { return mDir->filePath(QStringLiteral("out")); }
    QString Server(const THttpResponder& server) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(server.Port());
    }
    bool InsertDisc(const TCddbDisc& disc);
    // `cmp expected actual`, with the expected bytes in a file of their own.
    void Cmp(const QByteArray& expected, const QString& actual);

    std::unique_ptr<QTemporaryDir> mDir;
    int mCmpCount = 0;
};

void TestLunettaCddb::initTestCase()
{
    JUDGES_REQUIRE(QStringLiteral(LUNETTA_PATH), judges::Python(), QStringLiteral("curl"), QStringLiteral("cmp"));
    const judges::TRun probe = judges::RunPython(QStringLiteral("import libdiscid"), {});
    QVERIFY2(probe.Ok(), qPrintable(probe.Failure() + QStringLiteral(" (python3-libdiscid)")));
}

void TestLunettaCddb::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    QVERIFY(QDir().mkpath(Out()));
    QVERIFY(QDir().mkpath(mDir->filePath(QStringLiteral("judged"))));
}

bool TestLunettaCddb::InsertDisc(const TCddbDisc& disc)
{
    QList<qint32> starts;
    for (int offset : disc.Offsets)
        starts << offset - 150;
    return lunettatest::InsertDisc(Drive(), Volume(), cddisc::FullTocReply(cddisc::AudioDisc(starts, disc.LeadOut - 150)));
}

void TestLunettaCddb::Cmp(const QByteArray& expected, const QString& actual)
{
    const QString path = mDir->filePath(QStringLiteral("judged/expected%1").arg(mCmpCount++));
    QVERIFY(WriteFile(path, expected));
    const judges::TRun cmp = judges::Run(QStringLiteral("cmp"), {path, actual});
    QVERIFY2(cmp.Ok(), qPrintable(cmp.Failure() + QLatin1Char(' ') + QString::fromUtf8(cmp.Out)));
}

void TestLunettaCddb::serverDiscIds_data()
{
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<int>("leadOut");

    QTest::newRow("15 tracks") << QList<int>{150,    17510,  33275,  45910,  57805,  78310,  94650, 109580,
                                             132010, 149160, 165115, 177710, 203325, 215555, 235590}
                               << 258725;
    QTest::newRow("11 tracks") << QList<int>{150,    28615,  51027,  75835,  102620, 121460,
                                             148977, 175697, 204322, 231082, 268002}
                               << 286950;
    QTest::newRow("10 tracks") << QList<int>{150, 12767, 40487, 63225, 93410, 118115, 151865, 184340, 215260, 247455}
                               << 270335;
}

// The server's disc id for request 1 is libdiscid's for the same disc, and
// the tool asks for exactly that id.
void TestLunettaCddb::serverDiscIds()
{
    QFETCH(QList<int>, offsets);
    QFETCH(int, leadOut);
    const TCddbDisc disc{offsets, leadOut};
    QVERIFY(InsertDisc(disc));

    THttpResponder server;
    QVERIFY(server.Start({lunettatest::DiscIdAnswer(),
                          TExchange::Ok("202 No match for disc ID " + lunettatest::CddbDiscId(disc).toUtf8() + ".\r\n")}));
    const lunettatest::TToolRun run =
        lunettatest::RunLunetta({TocFile(), Out() + QStringLiteral("/audio%num%.cddb"), Server(server)});
    QVERIFY2(run.Finished, run.Err.constData());
    QCOMPARE(run.ExitCode, 1);

    const QList<httptest::TRecordedRequest> requests = server.Requests();
    QCOMPARE(requests.size(), 2);
    const lunettatest::TDiscIdRequest sent = lunettatest::ParseDiscIdTarget(QString::fromUtf8(requests.at(0).Target));
    QVERIFY(sent.Ok);
    const QString libdiscid = lunettatest::LibdiscidId(sent);
    QVERIFY2(run.Lines.contains(QStringLiteral("Disk ID '") + libdiscid + QLatin1Char('\'')),
             qPrintable(run.Lines.join(QLatin1Char('\n'))));
    QCOMPARE(QString::fromUtf8(requests.at(1).Target), lunettatest::QueryTarget(disc));
    QVERIFY(lunettatest::QueryTarget(disc).contains(QStringLiteral("+query+") + libdiscid + QLatin1Char('+')));
}

void TestLunettaCddb::exchange_data()
{
    QTest::addColumn<TScript>("script");
    QTest::addColumn<QString>("pattern");       // "%out%" is the output folder
    QTest::addColumn<QStringList>("folders");   // made in the output folder first
    QTest::addColumn<int>("timeoutMs");         // of a transfer; 0: the worker's own
    QTest::addColumn<TExpect>("expect");

    const QString pattern = QStringLiteral("%out%/audio%num%.cddb");
    using TFraming = TExchange::TFraming;
    auto row = [&](const char* name, const TScript& script, const TExpect& expect, const QString& rowPattern = QString(),
                   const QStringList& folders = {}, int timeoutMs = 0) {
        QTest::newRow(name) << script << (rowPattern.isEmpty() ? pattern : rowPattern) << folders << timeoutMs
                            << expect;
    };
    const QByteArray single = "200 rock 06019002 Basalt / Fault Lines\r\n";
    const QByteArray rock = Entry(kRock);
    const QByteArray jazz = Entry(kJazz);
    // Up to the single match's read request.
    const QStringList toRead = Got(0, DiscIdReply()) + Query() + Got(1, single) + Stage1() + Read(0, QStringLiteral("rock"));
    const QStringList toQuery = Got(0, DiscIdReply()) + Query();

    row("single match", {lunettatest::DiscIdAnswer(), TExchange::Ok(single), TExchange::Ok(rock)},
        {{T1(), T2(), T3(QStringLiteral("rock"))}, toRead + Got(2, rock) + Stored(true) + Done(0), 0,
         {{QStringLiteral("audio0.cddb"), rock}}});

    const TThree crlf = ThreeEntries("\r\n");
    const QStringList threeTargets{T1(), T2(), T3(QStringLiteral("rock")), T3(QStringLiteral("jazz")),
                                   T3(QStringLiteral("blues"))};
    row("exact list of three, CRLF", crlf.Script,
        {threeTargets, crlf.Lines + Done(2), 0,
         {{QStringLiteral("audio0.cddb"), crlf.Bodies.at(0)}, {QStringLiteral("audio1.cddb"), crlf.Bodies.at(1)},
          {QStringLiteral("audio2.cddb"), crlf.Bodies.at(2)}}});
    const TThree lf = ThreeEntries("\n");
    row("exact list of three, LF", lf.Script,
        {threeTargets, lf.Lines + Done(2), 0,
         {{QStringLiteral("audio0.cddb"), lf.Bodies.at(0)}, {QStringLiteral("audio1.cddb"), lf.Bodies.at(1)},
          {QStringLiteral("audio2.cddb"), lf.Bodies.at(2)}}});
    row("pattern without %num%: the entry read last", crlf.Script,
        {threeTargets, crlf.Lines + Done(2), 0, {{QStringLiteral("audio.cddb"), crlf.Bodies.at(2)}}},
        QStringLiteral("%out%/audio.cddb"));
    const QByteArray emptyList = lunettatest::ListHeader() + "\r\n.\r\n";
    row("exact list without entries", {lunettatest::DiscIdAnswer(), TExchange::Ok(emptyList)},
        {{T1(), T2()}, toQuery + Got(1, emptyList) + Stage1(2) + Done(-1), 0, {}});

    // The files stay where they could be written, and the run fails.
    const TThree unwritten = ThreeEntries("\r\n", {false, false, false});
    row("output folder where no file can be created", unwritten.Script,
        {threeTargets, unwritten.Lines + QStringList{QStringLiteral("Entries 2")} + Failed(), 1, {}},
        QStringLiteral("/proc/self/audio%num%.cddb"));
    const TThree second = ThreeEntries("\r\n", {true, false, true});
    row("one entry that cannot be written", second.Script,
        {threeTargets, second.Lines + QStringList{QStringLiteral("Entries 2")} + Failed(), 1,
         {{QStringLiteral("audio0.cddb"), second.Bodies.at(0)}, {QStringLiteral("audio2.cddb"), second.Bodies.at(2)}}},
        QString(), {QStringLiteral("audio1.cddb")});

    // CDDB statuses in a body of HTTP 200.
    const QList<QByteArray> statuses{"202 No match for disc ID 06019002.\r\n",
                                     "211 Found inexact matches, list follows (until terminating `.')\r\n"
                                     "rock 06019002 Basalt / Fault Lines\r\n.\r\n",
                                     "403 Database entry is corrupt\r\n", "500 Command syntax error\r\n"};
    for (const QByteArray& status : statuses) {
        const QByteArray code = status.left(3);
        QTest::newRow(("status " + code + " to the query").constData())
            << TScript{lunettatest::DiscIdAnswer(), TExchange::Ok(status)} << pattern << QStringList() << 0
            << TExpect{{T1(), T2()}, toQuery + Got(1, status) + Failed(), 1, {}};
        QTest::newRow(("status " + code + " to the read").constData())
            << TScript{lunettatest::DiscIdAnswer(), TExchange::Ok(single), TExchange::Ok(status)} << pattern
            << QStringList() << 0
            << TExpect{{T1(), T2(), T3(QStringLiteral("rock"))}, toRead + Got(2, status) + Failed(), 1,
                       {{QStringLiteral("audio0.cddb"), status}}};
    }
    row("status 500 to the disc id", {TExchange::Ok("500 Command syntax error\r\n")},
        {{T1()}, Got(0, "500 Command syntax error") + Failed(), 1, {}});
    row("read of another category", {lunettatest::DiscIdAnswer(), TExchange::Ok(single), TExchange::Ok(jazz)},
        {{T1(), T2(), T3(QStringLiteral("rock"))}, toRead + Got(2, jazz) + Failed(), 1,
         {{QStringLiteral("audio0.cddb"), jazz}}});

    // The network's errors end the run at once.
    row("HTTP 404 to the query", {lunettatest::DiscIdAnswer(), TExchange::WithStatus(404, "not here\n")},
        {{T1(), T2()}, toQuery + NetError(203), 1, {}});
    row("HTTP 500 to the read", {lunettatest::DiscIdAnswer(), TExchange::Ok(single), TExchange::WithStatus(500, rock)},
        {{T1(), T2(), T3(QStringLiteral("rock"))}, toRead + NetError(401), 1, {}});
    // A read reply the worker refuses for what it brought leaves no file,
    // and the next entry is read; the run fails at its end.
    const QStringList refusedLast{QStringLiteral("Metadata received wrong"), QStringLiteral("Entries 0")};
    row("connection dropped in mid-body",
        {lunettatest::DiscIdAnswer(), TExchange::Ok(single), TExchange::CloseEarly(rock.left(100), rock.size())},
        {{T1(), T2(), T3(QStringLiteral("rock"))},
         toRead + QStringList{QStringLiteral("Length mismatch: received 100 of %1 bytes").arg(rock.size())}
             + refusedLast + Failed(),
         1, {}});
    // The same for an entry that the network passed as whole but that ends
    // before its terminating line: the tool tells it by the entry's own end.
    const QByteArray jazzCut = crlf.Bodies.at(1).left(crlf.Bodies.at(1).indexOf("PLAYORDER="));
    struct TRefusedRead
    {
        QByteArray Name;
        TExchange Exchange;
        QStringList Lines;  // between the read's start and "Metadata received wrong"
    };
    const QList<TRefusedRead> refusedReads{
        {"status 300", TExchange::WithStatus(300, jazz), {QStringLiteral("HTTP status (300)")}},
        {"body short of its length", TExchange::CloseEarly(jazz.left(100), jazz.size()),
         {QStringLiteral("Length mismatch: received 100 of %1 bytes").arg(jazz.size())}},
        {"cut before its terminating line, no length", lunettatest::CloseDelimited(jazzCut),
         Got(2, jazzCut) + QStringList{QStringLiteral("Entry ends without its terminating line")}}};
    for (const TRefusedRead& refused : refusedReads) {
        TScript script = crlf.Script;
        script[3] = refused.Exchange;
        QStringList lines = crlf.Lines.mid(0, crlf.Lines.indexOf(Read(1, QStringLiteral("jazz")).first()));
        lines += Read(1, QStringLiteral("jazz")) + refused.Lines + Stored(false)
                 + Read(2, QStringLiteral("blues")) + Got(2, crlf.Bodies.at(2)) + Stored(true)
                 + QStringList{QStringLiteral("Entries 2")} + Failed();
        QTest::newRow(("three entries, the second read refused: " + refused.Name).constData())
            << script << pattern << QStringList() << 0
            << TExpect{threeTargets, lines, 1,
                       {{QStringLiteral("audio0.cddb"), crlf.Bodies.at(0)},
                        {QStringLiteral("audio2.cddb"), crlf.Bodies.at(2)}}};
    }
    {
        TScript script = crlf.Script;
        script[3] = TExchange::WithStatus(404, "not here\n");
        QStringList lines = crlf.Lines.mid(0, crlf.Lines.indexOf(Read(1, QStringLiteral("jazz")).first()));
        lines += Read(1, QStringLiteral("jazz")) + NetError(203);
        row("three entries, the second read a network error", script,
            {threeTargets.mid(0, 4), lines, 1, {{QStringLiteral("audio0.cddb"), crlf.Bodies.at(0)}}});
    }
    row("silent server at the disc id", {TExchange::Silent()}, {{T1()}, NetError(5), 1, {}}, QString(), {}, 1500);
    row("silent server at the query", {lunettatest::DiscIdAnswer(), TExchange::Silent()},
        {{T1(), T2()}, toQuery + NetError(5), 1, {}}, QString(), {}, 1500);
    row("silent server at the read", {lunettatest::DiscIdAnswer(), TExchange::Ok(single), TExchange::Silent()},
        {{T1(), T2(), T3(QStringLiteral("rock"))}, toRead + NetError(5), 1, {}}, QString(), {}, 1500);
    row("closed port", {TExchange::Refuse()}, {{}, NetError(1), 1, {}});
    QByteArray large = rock;
    large.insert(large.indexOf("EXTD="), "EXTD=" + QByteArray(4 * 1024 * 1024, 'x') + "\r\n");
    row("reply over 4 MiB", {lunettatest::DiscIdAnswer(), TExchange::Ok(single), TExchange::Ok(large)},
        {{T1(), T2(), T3(QStringLiteral("rock"))},
         toRead + QStringList{QStringLiteral("Reply larger than 4194304 bytes")} + refusedLast + Failed(), 1, {}});

    // A body that ends before its terminating line was cut short, whether
    // the server's close ended it with no error from the network or it met
    // a length of its own: no file, and the run fails at its end; a list
    // cut short ends the run at once.
    const QStringList entryCut{QStringLiteral("Entry ends without its terminating line")};
    const QByteArray rockLines = rock.left(rock.indexOf("PLAYORDER="));
    const QByteArray rockMidLine = rock.left(rock.indexOf("DTITLE=") + 12);
    const QByteArray rockHeader = rock.left(30);
    const QList<QPair<QByteArray, TExchange>> cutReads{
        {"after a whole line, no length", lunettatest::CloseDelimited(rockLines)},
        {"inside a line, no length", lunettatest::CloseDelimited(rockMidLine)},
        {"inside the read header, no length", lunettatest::CloseDelimited(rockHeader)},
        {"before the line end of its \".\", no length", lunettatest::CloseDelimited(rock.chopped(2))},
        {"after a whole line, its own length", TExchange::Ok(rockLines)}};
    for (const auto& cut : cutReads)
        row(("read cut " + cut.first).constData(), {lunettatest::DiscIdAnswer(), TExchange::Ok(single), cut.second},
            {{T1(), T2(), T3(QStringLiteral("rock"))},
             toRead + Got(2, cut.second.BodyBytes()) + entryCut + refusedLast + Failed(), 1, {}});
    const QByteArray threeList = lunettatest::ExactList(kDisc, {kRock, kJazz, kBlues});
    const QByteArray listCut = threeList.left(threeList.lastIndexOf(".\r\n"));
    const QByteArray listMidLine = threeList.left(threeList.indexOf("blues") + 3);
    const QList<QPair<QByteArray, QPair<TExchange, int>>> cutLists{
        {"before its terminating line, no length", {lunettatest::CloseDelimited(listCut), 4}},
        {"inside an entry line, no length", {lunettatest::CloseDelimited(listMidLine), 4}},
        {"before its terminating line, its own length", {TExchange::Ok(listCut), 4}}};
    for (const auto& cut : cutLists)
        row(("list cut " + cut.first).constData(), {lunettatest::DiscIdAnswer(), cut.second.first},
            {{T1(), T2()},
             toQuery + Got(1, cut.second.first.BodyBytes()) + Stage1(cut.second.second)
                 + QStringList{QStringLiteral("List ends without its terminating line"),
                               QStringLiteral("Error decoding album response (lines=%1)").arg(cut.second.second)},
             1, {}});

    // Framing and bytes: without Content-Length (the body ends with the
    // connection, or chunked) the file is written all the same.
    row("no Content-Length",
        {lunettatest::DiscIdAnswer("\r\n", TFraming::CloseDelimited), lunettatest::CloseDelimited(single),
         lunettatest::CloseDelimited(rock)},
        {{T1(), T2(), T3(QStringLiteral("rock"))}, toRead + Got(2, rock) + Stored(true) + Done(0), 0,
         {{QStringLiteral("audio0.cddb"), rock}}});
    row("chunked",
        {lunettatest::DiscIdAnswer("\r\n", TFraming::Chunked), TExchange::Ok(single, TFraming::Chunked),
         TExchange::Pieces({{rock.left(200), 0}, {rock.mid(200), 20}}, TFraming::Chunked)},
        {{T1(), T2(), T3(QStringLiteral("rock"))}, toRead + Got(2, rock) + Stored(true) + Done(0), 0,
         {{QStringLiteral("audio0.cddb"), rock}}});
    QByteArray zeroRead = rock;
    zeroRead.insert(zeroRead.indexOf("DISCID="), QByteArray(1, '\0'));
    row("zero byte inside the read",
        {lunettatest::DiscIdAnswer(), TExchange::Ok(single), TExchange::Ok(zeroRead)},
        {{T1(), T2(), T3(QStringLiteral("rock"))}, toRead + Got(2, zeroRead) + Stored(true) + Done(0), 0,
         {{QStringLiteral("audio0.cddb"), zeroRead}}});
    const QByteArray zeroSingle = "200 rock 06019002 Basalt / Fault Lines" + QByteArray(1, '\0') + "jazz\r\n";
    row("zero byte inside the match", {lunettatest::DiscIdAnswer(), TExchange::Ok(zeroSingle), TExchange::Ok(rock)},
        {{T1(), T2(), T3(QStringLiteral("rock"))},
         Got(0, DiscIdReply()) + Query() + Got(1, zeroSingle) + Stage1() + Read(0, QStringLiteral("rock")) + Got(2, rock)
             + Stored(true) + Done(0),
         0, {{QStringLiteral("audio0.cddb"), rock}}});

    // Replies out of place or out of form.
    row("second disc id reply", {lunettatest::DiscIdAnswer(), TExchange::Ok(DiscIdReply())},
        {{T1(), T2()}, toQuery + Got(1, DiscIdReply()) + Stage1() + Failed(), 1, {}});
    const QByteArray oneLine = lunettatest::ListHeader() + "\r\n";
    row("list of one line", {lunettatest::DiscIdAnswer(), TExchange::Ok(oneLine)},
        {{T1(), T2()},
         toQuery + Got(1, oneLine) + Stage1(1) + QStringList{QStringLiteral("Error decoding album response (lines=1)")},
         1, {}});
    row("malformed disc id", {TExchange::Ok("200 Disc ID is 0601900&cmd=quit\r\n")},
        {{T1()}, Got(0, "200 Disc ID is 0601900&cmd=quit") + Failed(), 1, {}});
    const QByteArray blank = lunettatest::ListHeader() + "\r\nrock 06019002 Basalt / Fault Lines\r\n"
                             "rock music 06019002 Basalt / Fault Lines\r\n.\r\n";
    row("category with a blank", {lunettatest::DiscIdAnswer(), TExchange::Ok(blank)},
        {{T1(), T2()}, toQuery + Got(1, blank) + Stage1(4) + Failed(), 1, {}});
    const QByteArray noId = lunettatest::ListHeader() + "\r\nrock 16019002 Basalt / Fault Lines\r\n.\r\n";
    row("entry without the disc id", {lunettatest::DiscIdAnswer(), TExchange::Ok(noId)},
        {{T1(), T2()}, toQuery + Got(1, noId) + Stage1(3) + Failed(), 1, {}});
}

void TestLunettaCddb::exchange()
{
    QFETCH(TScript, script);
    QFETCH(QString, pattern);
    QFETCH(QStringList, folders);
    QFETCH(int, timeoutMs);
    QFETCH(TExpect, expect);

    QVERIFY(InsertDisc(kDisc));
    for (const QString& folder : folders)
        QVERIFY(QDir(Out()).mkpath(folder));
    pattern.replace(QStringLiteral("%out%"), Out());

    // The server answers by request: each exchange answers the target the
    // row expects at its place, whatever the order, and a request the HTTP
    // client sends again on a new connection gets the same answer.
    for (int i = 0; i < script.size() && i < expect.Targets.size(); ++i)
        script[i] = script.at(i).For(expect.Targets.at(i).toUtf8());
    auto server = std::make_unique<THttpResponder>();
    QVERIFY(server->Start(script));
    const QString url = Server(*server);
    QStringList environment;
    if (timeoutMs > 0)
        environment << QStringLiteral("TARNWELL_NET_TIMEOUT_MS=%1").arg(timeoutMs);
    const lunettatest::TToolRun run = lunettatest::RunLunetta({TocFile(), pattern, url}, environment);
    QVERIFY2(run.Finished, run.Err.constData());
    const QList<httptest::TRecordedRequest> requests = server->Requests();
    server.reset();

    const QStringList lines = Printed(TocFile(), pattern, url, expect.Lines);
    if (run.Lines != lines)
        qInfo("printed:\n%s\nexpected:\n%s", qPrintable(run.Lines.join(QLatin1Char('\n'))),
              qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(run.Lines, lines);
    QCOMPARE(run.ExitCode, expect.ExitCode);
    QVERIFY2(run.Err.isEmpty(), run.Err.constData());

    // A request the HTTP client repeated is one request.
    QList<httptest::TRecordedRequest> asked;
    QStringList targets;
    for (const httptest::TRecordedRequest& request : requests)
        if (!request.Repeat) {
            asked << request;
            targets << QString::fromUtf8(request.Target);
        }
    if (targets != expect.Targets)
        qInfo("requests:\n%s", qPrintable(targets.join(QLatin1Char('\n'))));
    QCOMPARE(targets, expect.Targets);

    // Nothing else in the folder: no temporary file is left behind.
    QStringList names;
    for (const auto& file : std::as_const(expect.Files))
        names << file.first;
    const QStringList present = QDir(Out()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.sort();
    QCOMPARE(present, names);
    for (const auto& file : std::as_const(expect.Files))
        Cmp(file.second, QDir(Out()).filePath(file.first));

    // curl asks the same script for what the tool asked and gets what the
    // script serves.
    THttpResponder again;
    QVERIFY(again.Start(script));
    for (int i = 0; i < asked.size() && Whole(script.at(i)); ++i) {
        const QByteArray served =
            script.at(i).Answer ? script.at(i).Answer(asked.at(i)).BodyBytes() : script.at(i).BodyBytes();
        const QString got = mDir->filePath(QStringLiteral("judged/curl%1").arg(i));
        const judges::TRun curl =
            judges::Run(QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--show-error"),
                                                 QStringLiteral("--globoff"), QStringLiteral("--output"), got,
                                                 again.UrlText(QString::fromUtf8(asked.at(i).Target))});
        JUDGE_VERIFY(curl);
        Cmp(served, got);
    }
}

void TestLunettaCddb::readCutMidChunk_data()
{
    QTest::addColumn<bool>("reset");

    QTest::newRow("closed") << false;
    QTest::newRow("reset") << true;
}

// The second of three entries chunked and cut mid-chunk, 20 times: the
// network layer ends such a body either with an error, which the worker
// refuses for its length, or, when the socket was closed before it read
// again, with none, and the tool finds the entry without its terminating
// line. Either way the entry leaves no file and the third is read.
void TestLunettaCddb::readCutMidChunk()
{
    QFETCH(bool, reset);
    QVERIFY(InsertDisc(kDisc));
    const TThree three = ThreeEntries("\r\n", {true, false, true});
    const QByteArray& jazz = three.Bodies.at(1);
    TExchange cut = TExchange::CutMidChunk({{jazz.left(200), 0}, {jazz.mid(200), 20}}, 100);
    if (reset)
        cut = cut.Resetting();
    TScript script = three.Script;
    script[3] = cut;
    const QStringList targets{T1(), T2(), T3(QStringLiteral("rock")), T3(QStringLiteral("jazz")),
                              T3(QStringLiteral("blues"))};
    for (int i = 0; i < script.size(); ++i)
        script[i] = script.at(i).For(targets.at(i).toUtf8());
    const QString pattern = Out() + QStringLiteral("/audio%num%.cddb");
    // What comes before and after the cut read's outcome.
    const QStringList jazzRead = Read(1, QStringLiteral("jazz"));
    const QStringList before = three.Lines.mid(0, three.Lines.indexOf(jazzRead.first())) + jazzRead;
    const QStringList after = Stored(false) + Read(2, QStringLiteral("blues")) + Got(2, three.Bodies.at(2))
                              + Stored(true) + QStringList{QStringLiteral("Entries 2")} + Failed();
    const QString served = QString::fromUtf8(jazz);

    int refused = 0;
    int unterminated = 0;
    for (int n = 0; n < 20; ++n) {
        QVERIFY(QDir(Out()).removeRecursively() && QDir().mkpath(Out()));
        auto server = std::make_unique<THttpResponder>();
        QVERIFY(server->Start(script));
        const QString url = Server(*server);
        const lunettatest::TToolRun run = lunettatest::RunLunetta({TocFile(), pattern, url});
        server.reset();
        QVERIFY2(run.Finished, run.Err.constData());
        const QStringList head = Printed(TocFile(), pattern, url, before);
        // From the cut read's start on: what goes wrong is there.
        const QString printed = QStringLiteral("run %1, after the first %2 lines:\n").arg(n).arg(head.size() - 1)
                                + run.Lines.mid(head.size() - 1).join(QLatin1Char('\n'));
        QStringList tail;
        for (const QString& line : after)
            tail << QString(line).replace(QStringLiteral("%server%"), url);
        QVERIFY2(run.Lines.size() > head.size() + tail.size() && run.Lines.mid(0, head.size()) == head
                     && run.Lines.mid(run.Lines.size() - tail.size()) == tail,
                 qPrintable(printed));
        const QStringList outcome = run.Lines.mid(head.size(), run.Lines.size() - head.size() - tail.size());
        if (outcome.size() == 1) {
            // The worker's refusal for the length; a network error would
            // have ended the run here.
            static const QRegularExpression lengthReason(
                QStringLiteral("^(Length mismatch: received \\d+ of \\d+ bytes|Body cut short after \\d+ bytes)$"));
            QVERIFY2(lengthReason.match(outcome.first()).hasMatch(), qPrintable(printed));
            ++refused;
        } else {
            // What came, printed as received: a beginning of the entry.
            QVERIFY2(outcome.size() >= 4 && outcome.mid(0, 2) == Got(2, QByteArray()).mid(0, 2)
                         && outcome.last() == QStringLiteral("Entry ends without its terminating line"),
                     qPrintable(printed));
            const QString text = outcome.mid(2, outcome.size() - 3).join(QLatin1Char('\n'));
            QVERIFY2(!text.isEmpty() && served.startsWith(text) && text.size() < served.trimmed().size(),
                     qPrintable(printed));
            ++unterminated;
        }
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.isEmpty(), run.Err.constData());
        QCOMPARE(QDir(Out()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                 QStringList({QStringLiteral("audio0.cddb"), QStringLiteral("audio2.cddb")}));
        Cmp(three.Bodies.at(0), QDir(Out()).filePath(QStringLiteral("audio0.cddb")));
        Cmp(three.Bodies.at(2), QDir(Out()).filePath(QStringLiteral("audio2.cddb")));
    }
    qInfo("%d of 20 refused by the worker, %d passed without their terminating line", refused, unterminated);
}

// The three entries, read back by the window's CDDB reader from the output
// folder: one album each, with the served texts and the track lengths of
// the disc's frame offsets.
void TestLunettaCddb::readBack()
{
    const TCddbDisc disc{{150, 12767, 40487, 63225, 93410, 118115, 151865, 184340, 215260, 247455}, 270335};
    QVERIFY(InsertDisc(disc));
    QStringList titles;
    for (int i = 1; i <= disc.Offsets.size(); ++i)
        titles << QStringLiteral("Track %1, 'quoted' inside").arg(i);
    TCddbAlbum rock = kRock;
    TCddbAlbum jazz = kJazz;
    TCddbAlbum blues = kBlues;
    rock.Tracks = jazz.Tracks = blues.Tracks = titles;
    jazz.Tracks[3] = QStringLiteral("Größe");
    const QList<TCddbAlbum> albums{rock, jazz, blues};

    TScript script{lunettatest::DiscIdAnswer(), TExchange::Ok(lunettatest::ExactList(disc, albums))};
    for (const TCddbAlbum& album : albums)
        script << TExchange::Ok(lunettatest::XmcdEntry(disc, album));
    THttpResponder server;
    QVERIFY(server.Start(script));
    const QString pattern = Out() + QStringLiteral("/audio%num%.cddb");
    const lunettatest::TToolRun run = lunettatest::RunLunetta({TocFile(), pattern, Server(server)});
    QVERIFY2(run.Finished, run.Err.constData());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(server.RequestCount(), 5);

    TWavWork reader;
    TAudioFileWork::TParams params;
    params.FileName = mDir->filePath(QStringLiteral("track01.wav"));
    QVERIFY(reader.Create(&params, nullptr));
    QVERIFY(reader.ReadMultiCDDB(QString(), pattern));
    QList<TDomainAlbumData> read;
    QVERIFY(reader.GetDomainAlbumData(read));
    QCOMPARE(read.size(), 3);

    // Lengths by the xmcd rule: from one start to the next, the last to the
    // end of the disc in whole seconds, 75 frames a second.
    QList<float> lengths;
    for (int i = 0; i + 1 < disc.Offsets.size(); ++i)
        lengths << float(disc.Offsets.at(i + 1) - disc.Offsets.at(i)) / 75.0f;
    lengths << float(disc.Seconds()) - float(disc.Offsets.last()) / 75.0f;
    for (int a = 0; a < 3; ++a) {
        const TDomainAlbumData& album = read.at(a);
        QCOMPARE(album.Album, albums.at(a).Title);
        QCOMPARE(album.Performer, albums.at(a).Artist);
        QCOMPARE(album.Year, albums.at(a).Year);
        QCOMPARE(album.Genre, albums.at(a).Genre);
        QCOMPARE(album.DiscId, lunettatest::CddbDiscId(disc));
        QCOMPARE(album.Tracks.size(), disc.Offsets.size());
        for (int t = 0; t < album.Tracks.size(); ++t) {
            const TAudioMetatags& track = album.Tracks.at(t);
            QCOMPARE(track.TrackNumber, QStringLiteral("%1/%2").arg(t + 1).arg(disc.Offsets.size()));
            QCOMPARE(track.Title, albums.at(a).Tracks.at(t));
            QVERIFY2(qAbs(track.Duration - lengths.at(t)) < 0.01f,
                     qPrintable(QStringLiteral("track %1: %2 s, not %3 s").arg(t).arg(track.Duration).arg(lengths.at(t))));
        }
    }
}

QTEST_GUILESS_MAIN(TestLunettaCddb)
#include "tst_lunetta_cddb.moc"
