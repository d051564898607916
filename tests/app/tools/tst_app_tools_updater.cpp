// The updater's chain against the scripted responder as update server on
// loopback: requests in order, states, signals and log lines, the files left
// in a temporary cache folder; the installer judged by sha256sum.

#include "app/tools/newsitems.h"
#include "app/tools/tupdater.h"
#include "app/tools/updatecheckplan.h"
#include "buildconfig/tarnwellbuildconfig.h"
#include "h2responder.h"
#include "httpresponder.h"
#include "judges.h"
#include "platform/net/tdownloadfile.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using httptest::TExchange;
using httptest::THttpResponder;
using httptest::TScript;

namespace {

// main() exports this value as TARNWELL_NET_TIMEOUT_MS and initTestCase() reads it back, so a run
// started without that main() fails at once instead of working with some other timeout.
constexpr int kTimeoutMs = 3000;

// These paths have to equal what SetServer() appends to a server address, which configuration()
// spells out in full. A scripted reply is tied to one of them with For(), and the expected request
// lists are built from them.
const QByteArray kInfo = "/mscn/prices/infodata.txt";
const QByteArray kVer = "/mscn/prices/ver.php";
const QByteArray kDesc = "/mscn/prices/ver-desc.txt";
const QByteArray kInstaller = "/mscn/prices/tarnwell-linux-x86_64.tar.gz";
// The installer's path plus ".sha256". No test hands this address to the updater: with ChecksumURL
// left empty, the installer rows still expect a request for it.
const QByteArray kSums = "/mscn/prices/tarnwell-linux-x86_64.tar.gz.sha256";

// Every signal of the updater in order, each with the state it was sent in:
// "[state] log: text", "[state] info: text", "[state] version: a|b|c|d",
// "[state] installer: file|error". Progress is counted apart.
struct TRecorder
{
    // Tests clear this between two phases of one updater, because WaitFor() looks at the last
    // entry and would match a line left from the earlier phase.
    QStringList Events;
    int Progress = 0;
    int InstallerProgress = 0;
    // Runs inside the signal's emission, after the line was recorded, so a test can act between
    // two steps of the updater, such as removing a file it is about to read.
    std::function<void(const QString&)> OnLog;
    // Also runs inside the emission, which lets a test call back into the updater before the code
    // that sent the version result has returned.
    std::function<void()> OnVersion;

    // Call this before Create(), or lines logged during Create() are missed. The lambdas hold
    // `this`, so the recorder must keep its address while the updater can still emit.
    void Attach(TUpdater* updater, QObject* context)
    {
        // The state is read when the lambda runs. Sender and context live in one thread, so the
        // connections are direct and the tag shows the state at the moment of sending; a queued
        // connection would show a later one.
        auto tag = [updater] { return QStringLiteral("[%1] ").arg(updater->State()); };
        QObject::connect(updater, &TUpdater::LogMessage, context, [this, tag](QString text, QDateTime when) {
            // QVERIFY returns from the lambda alone: a message with an invalid time marks the test
            // as failed and is not recorded, while the updater runs on.
            QVERIFY(when.isValid());
            // The line is stored before the hook runs, so lines caused by the hook come after the
            // one that triggered it.
            Events << tag() + QStringLiteral("log: ") + text;
            if (OnLog)
                OnLog(text);
        });
        QObject::connect(updater, &TUpdater::ResultInfoRequest, context,
                         [this, tag](QString info) { Events << tag() + QStringLiteral("info: ") + info; });
        QObject::connect(updater, &TUpdater::ResultVersionRequest, context,
                         [this, tag](QString a, QString b, QString c, QString d) {
                             Events << tag() + QStringLiteral("version: ") + QStringList{a, b, c, d}.join(QLatin1Char('|'));
                             if (OnVersion)
                                 OnVersion();
                         });
        QObject::connect(updater, &TUpdater::ResultDownloadInstaller, context, [this, tag](QString file, QString error) {
            Events << tag() + QStringLiteral("installer: ") + file + QLatin1Char('|') + error;
        });
        // The flag tells the installer's progress from that of the check's small files: chain()
        // wants the installer count to stay 0, and a verified installer must raise it above 0.
        QObject::connect(updater, &TUpdater::DownloadProgress, context, [this](qint64, qint64, bool installer) {
            ++Progress;
            if (installer)
                ++InstallerProgress;
        });
    }
};

// Gives the requested targets in the order they arrived. Entries marked Repeat are left out, so an
// address asked for again does not change the list a row expects.
QStringList Targets(const THttpResponder& server)
{
    QStringList targets;
    for (const httptest::TRecordedRequest& request : server.Requests())
        if (!request.Repeat)
            targets << QString::fromLatin1(request.Target);
    return targets;
}

// The port and the temporary folder are known only at run time, while data rows are built earlier.
// Rows therefore hold %S for the server and %C for the cache, and the test fills them in just
// before comparing.
QStringList Expand(QStringList lines, const QString& server, const QString& cache)
{
    for (QString& line : lines)
        line.replace(QStringLiteral("%S"), server).replace(QStringLiteral("%C"), cache);
    return lines;
}

// Builds the logged text from Qt's own enum value: ContentNotFoundError is 203, so a 404 gives
// "Network error code (203) for " and the address.
QString ErrorText(QNetworkReply::NetworkError code, const QString& url)
{
    return QStringLiteral("Network error code (%1) for %2").arg(int(code)).arg(url);
}

} // namespace

// Each network test builds its own responder, cache folder and updater, so rows do not depend on
// one another. They do share mManager, and whatever a test changes on it or in Qt's global
// settings must be undone before the next one starts.
class TstAppToolsUpdater : public QObject
{
    Q_OBJECT

    QNetworkAccessManager mManager;
    // Holds the certificate files of both TLS tests and is deleted with the test object. Each of
    // them checks isValid() first, since without the folder no certificate could be written.
    QTemporaryDir mCertDir;

    // A check with the update server `server` and the cache `cache`.
    static TUpdater::TParams Params(const THttpResponder& server, const QString& cache, bool news = true,
                                    bool version = true)
    {
        TUpdater::TParams p;
        // An empty path makes UrlText() give the bare server address that SetServer() extends. The
        // running version is left at its default, which the expected results show as 13.4.0, and
        // ChecksumURL stays empty.
        p.SetServer(server.UrlText(QString()));
        p.CachePath = cache;
        p.CheckNews = news;
        p.CheckVersion = version;
        return p;
    }

    // Waits until `events` ends with a line holding `last`, then a little
    // more so that anything that should not come would have come.
    static bool WaitFor(const TRecorder& rec, const QString& last)
    {
        // Only the newest event is compared, so `last` has to name the line on which the chain
        // stops; a line overtaken between two polls is never seen. The 8 seconds leave room for a
        // full network timeout of 3 seconds.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 8000) {
            if (!rec.Events.isEmpty() && rec.Events.last().contains(last)) {
                QTest::qWait(150);
                return true;
            }
            // qWait() runs the event loop. The updater and the replies live in this same thread,
            // so a plain sleep would stop the very chain that is awaited.
            QTest::qWait(20);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        JUDGES_REQUIRE(QStringLiteral("sha256sum"), QStringLiteral("openssl"), judges::Python());
        QCOMPARE(qgetenv("TARNWELL_NET_TIMEOUT_MS").toInt(), kTimeoutMs);
        // Keeps a proxy configured on the machine from standing between the manager and the
        // loopback servers.
        mManager.setProxy(QNetworkProxy::NoProxy);
    }

    // CheckUpdPeriod 3 is "never by itself", CheckInfo 0 "no news"; the
    // user's request always checks the version.
    void plan_data()
    {
        // The rows follow one rule: the version is checked when the period is not 3 or the user
        // asked, news when info is not 0, and the plan runs when either is wanted. Period 3 with
        // info 1 and no user request thus runs for the news alone.
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("info");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("run");
        QTest::addColumn<bool>("version");
        QTest::addColumn<bool>("news");
        QTest::newRow("never, no news") << 3 << 0 << false << false << false << false;
        QTest::newRow("never, no news, user") << 3 << 0 << true << true << true << false;
        QTest::newRow("never, news") << 3 << 1 << false << true << false << true;
        QTest::newRow("never, news, user") << 3 << 1 << true << true << true << true;
        QTest::newRow("daily, no news") << 0 << 0 << false << true << true << false;
        QTest::newRow("weekly, news") << 1 << 1 << false << true << true << true;
        // An info of -1, the setting before any answer, counts as a wish for news.
        QTest::newRow("not asked yet") << 2 << -1 << false << true << true << true;
    }
    void plan()
    {
        QFETCH(int, period);
        QFETCH(int, info);
        QFETCH(bool, user);
        QFETCH(bool, run);
        QFETCH(bool, version);
        QFETCH(bool, news);
        const TUpdateCheckPlan p = PlanUpdateCheck(period, info, user);
        QCOMPARE(p.Run, run);
        QCOMPARE(p.CheckVersion, version);
        QCOMPARE(p.CheckNews, news);
    }

    void versionNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        // The LL suffix matters: 13 * 10^9 does not fit in 32 bits, and the column is declared as
        // qint64.
        const qint64 v1340 = 13000000000LL + 4000000LL;
        QTest::newRow("13.4.0") << "13.4.0" << v1340;
        QTest::newRow("13.4") << "13.4" << v1340;
        QTest::newRow("13.4.0.7") << "13.4.0.7" << v1340 + 7;
        // Text from the hyphen on does not count, so a beta compares equal to its release and
        // neither is newer than the other.
        QTest::newRow("13.4.0-beta") << "13.4.0-beta" << v1340;
        // -1 marks a text that is no version number. No sum of non-negative parts can give it, so
        // it cannot be mistaken for a real version.
        QTest::newRow("13.x") << "13.x" << qint64(-1);
        QTest::newRow("trailing dot") << "13." << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("blanks around") << " 13.4 " << v1340;
        QTest::newRow("empty middle part") << "13..4" << qint64(-1);
        // A fifth part is dropped without making the text invalid: the 99 changes nothing and the
        // result is that of 13.4.0.7.
        QTest::newRow("five parts") << "13.4.0.7.99" << v1340 + 7;
        // Parts are not limited to 999. 1000 * 10^6 is one more 10^9, so 13.1000 gives the same
        // number as 14.0.
        QTest::newRow("part of 1000 spills") << "13.1000" << 14000000000LL;
        // This row and the next mark the limit of a part: 2^32 - 1 is accepted and 2^32 makes the
        // whole text invalid, though the 64-bit sum could still hold it.
        QTest::newRow("largest 32-bit part") << "0.0.0.4294967295" << 4294967295LL;
        QTest::newRow("part beyond 32 bits") << "13.4294967296" << qint64(-1);
        // Number parsers commonly accept a leading plus, so the refusal needs its own row.
        QTest::newRow("sign") << "+13.4" << qint64(-1);
        QTest::newRow("rc suffix") << "13.5.0-rc1" << 13005000000LL;
    }
    void versionNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(TUpdater::VersionNumberToNum(text), number);
    }

    // The rule is https for any host and plain http for the machine itself. The loopback exception
    // is also what lets the other tests use a responder without TLS.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://updates.example/x" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080/x" << true;
        QTest::newRow("http localhost") << "http://localhost/x" << true;
        QTest::newRow("http remote") << "http://updates.example/x" << false;
        QTest::newRow("http other address") << "http://192.0.2.1/x" << false;
        QTest::newRow("ftp") << "ftp://updates.example/x" << false;
        // A local file must not pass as an update source, even though Qt's network manager can
        // open file addresses.
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no scheme") << "/mscn/prices/ver.php" << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QCOMPARE(TUpdater::UsableAddress(address), usable);
    }

    // A digest is taken from a line whose file name matches exactly and whose digest is 64 hex
    // digits, and is returned in lower case. An empty string means that no such line exists.
    void checksumFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        // SHA-256 has 32 bytes, which makes 64 hex digits.
        const QByteArray d(64, 'a');
        // 63 lower-case digits and one capital: still 64 long, so the row shows that upper case is
        // accepted and folded, here to a final "c".
        const QByteArray e = QByteArray(63, 'b') + 'C';
        const QString name = QStringLiteral("tarnwell-linux-x86_64.tar.gz");
        QTest::newRow("text mode") << d + "  " + name.toLatin1() + "\n" << QString::fromLatin1(d);
        // The star is sha256sum's mark for binary mode and no part of the name. This row also has
        // no line end, so the last line must count without one.
        QTest::newRow("binary mode") << d + " *" + name.toLatin1() << QString::fromLatin1(d);
        QTest::newRow("single blank") << d + " " + name.toLatin1() << QString::fromLatin1(d);
        // The name is on the second line and both lines end in CR LF: the search must pass over
        // the first entry, and the carriage return must not become part of the name.
        QTest::newRow("second line, upper case") << d + "  other.tar.gz\r\n" + e + "  " + name.toLatin1() + "\r\n"
                                                 << QString::fromLatin1(e).toLower();
        QTest::newRow("other name only") << d + "  other.tar.gz\n" << QString();
        // Comparing only the start of the name would take the digest of another file, the one
        // ending in ".old".
        QTest::newRow("name as a prefix") << d + "  " + name.toLatin1() + ".old\n" << QString();
        QTest::newRow("short digest") << d.left(63) + "  " + name.toLatin1() << QString();
        // The length is right here, so only a test of the characters themselves can refuse it.
        QTest::newRow("not hex") << QByteArray(64, 'g') + "  " + name.toLatin1() << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void checksumFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        QCOMPARE(TUpdater::DigestFromChecksumFile(content, QStringLiteral("tarnwell-linux-x86_64.tar.gz")), digest);
    }

    // ---- the news page and the due rule, with fixed times

    void newsPage_data()
    {
        // "read" holds the dates of items already seen. "readAfter" is what remains of that list
        // once dates no longer on the page are dropped, and "newDates" lists shown items that were
        // not in it.
        QTest::addColumn<QString>("info");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("readAfter");
        QTest::addColumn<QStringList>("newDates");

        // The leading <news> is needed: it keeps the date tag away from the very start of the
        // piece, where it would not be found. `extra` puts a further field between date and text.
        auto item = [](const QString& date, const QString& text, const QString& extra = QString()) {
            return "<news><date>" + date + "</date>" + extra + "<newstext>" + text + "</newstext></news>\n";
        };
        // A date has 15 characters, "yyyy-MM-dd hhmm", and serves both as the item's time and as
        // its key in the read lists.
        const QString d1 = "2026-03-01 1200", d2 = "2026-05-02 0830";
        // On the page the date is turned to day.month.year and the time is left out.
        const QString p1 = "<p>01.03.2026</p><p>First</p>", p2 = "<p>02.05.2026</p><p>Second</p>";
        const QString sep = "<br /><hr />";
        // Reading does not hide an item: d1 was read and still appears. "gone" belongs to no item
        // on the page and is dropped, so the read list shrinks to d1 and d2 is reported as new.
        QTest::newRow("two items, one read") << item(d1, "First") + item(d2, "Second") << QStringList{d1, "gone"}
                                             << p1 + sep + p2 << QStringList{d1} << QStringList{d2};
        // A content of one character reads as empty, as newsFields() also shows, so this item
        // counts as having no fx. The two characters of the next row are enough to hide it.
        QTest::newRow("fx of one character shown")
            << item(d1, "First", "<fx>x</fx>") << QStringList() << p1 << QStringList() << QStringList{d1};
        QTest::newRow("fx of two characters hidden")
            << item(d1, "First", "<fx>xy</fx>") + item(d2, "Second") << QStringList() << p2 << QStringList()
            << QStringList{d2};
        // One character short of a full date. The item is dropped as a whole: neither its text nor
        // its date appears in a result.
        QTest::newRow("date of 14 characters") << item(d1.left(14), "First") << QStringList() << QString()
                                               << QStringList() << QStringList();
        QTest::newRow("month 13") << item("2026-13-01 1200", "First") << QStringList() << QString() << QStringList()
                                  << QStringList();
        // The expiry of June 1 lies before the fixed June 15, so the first item leaves the page
        // and its date leaves the read list as well. Only d2 remains, already read, so nothing is
        // new.
        QTest::newRow("expired item, also unread")
            << item(d1, "First", "<actualbeforedate>2026-06-01 0000</actualbeforedate>") + item(d2, "Second")
            << QStringList{d1, d2} << p2 << QStringList{d2} << QStringList();
        QTest::newRow("expiry ahead") << item(d1, "First", "<actualbeforedate>2026-06-30 0000</actualbeforedate>")
                                      << QStringList() << p1 << QStringList() << QStringList{d1};
        // An expiry that cannot be read counts as none: the item stays on the page.
        QTest::newRow("expiry not a date") << item(d1, "First", "<actualbeforedate>soon</actualbeforedate>")
                                           << QStringList() << p1 << QStringList() << QStringList{d1};
        // Without <news> in front, the date tag is the first thing in the piece and is not found,
        // so the item is dropped although its fields are complete.
        QTest::newRow("piece starting with its date")
            << "<date>" + d1 + "</date><newstext>First</newstext></news>" << QStringList() << QString()
            << QStringList() << QStringList();
        // The date is the key, so both items are shown but their common date is reported once.
        // Marking it read covers both.
        QTest::newRow("two items, one date") << item(d1, "First") + item(d1, "Again") << QStringList()
                                             << p1 + sep + "<p>01.03.2026</p><p>Again</p>" << QStringList()
                                             << QStringList{d1};
        // With no item on the page the read list comes back empty, though d1 was in it before.
        QTest::newRow("no valid item") << "<news>nothing</news>" << QStringList{d1} << QString() << QStringList()
                                       << QStringList();
        QTest::newRow("empty news text") << item(d1, "") << QStringList() << QString() << QStringList()
                                         << QStringList();
        // Tag names are matched with their case: <DATE> is not the date field, which leaves the
        // item without a date.
        QTest::newRow("case of the tags") << "<news><DATE>" + d1 + "</DATE><newstext>First</newstext></news>"
                                          << QStringList() << QString() << QStringList() << QStringList();
    }
    void newsPage()
    {
        QFETCH(QString, info);
        QFETCH(QStringList, read);
        QFETCH(QString, page);
        QFETCH(QStringList, readAfter);
        QFETCH(QStringList, newDates);
        // A fixed "now" keeps the expiry rows from changing with the calendar. It is local time
        // because news dates are decoded as local time too.
        const QDateTime now(QDate(2026, 6, 15), QTime(10, 0), Qt::LocalTime);
        const TNewsPage news = BuildNewsPage(info, read, now);
        QCOMPARE(news.Page, page);
        QCOMPARE(news.ReadDataList, readAfter);
        QCOMPARE(news.NewDates, newDates);
    }

    // Pins the limits of both helpers. A field counts when its opening tag is not at position 0,
    // its content has at least two characters and the closing tag comes after the opening one;
    // otherwise the result is empty.
    void newsFields()
    {
        QCOMPARE(NewsFieldContent("x<a>bc</a>", "a"), QStringLiteral("bc"));
        QCOMPARE(NewsFieldContent("<a>bc</a>", "a"), QString());
        QCOMPARE(NewsFieldContent("x<a>b</a>", "a"), QString());
        QCOMPARE(NewsFieldContent("x</a><a>bc", "a"), QString());
        // Starts from a known value, so that a failed decode which had written to its output would
        // show.
        QDateTime result(QDate(2000, 1, 1), QTime(0, 0));
        const QDateTime before = result;
        // 14 characters are refused, and the caller's value must stay as it was.
        QVERIFY(!DecodeNewsDateTime(result, "2026-03-01 120"));
        QCOMPARE(result, before);
        // Digits are taken by position and the separators are not looked at, so an "x" in each gap
        // still gives March 1, 12:07.
        QVERIFY(DecodeNewsDateTime(result, "2026x03x01x1207"));
        QCOMPARE(result, QDateTime(QDate(2026, 3, 1), QTime(12, 7), Qt::LocalTime));
        // A pair that is no number reads as 0: hour "ab" is midnight.
        QVERIFY(DecodeNewsDateTime(result, "2026-03-01 ab07"));
        QCOMPARE(result.time(), QTime(0, 7));
        // Every pair is a number in its usual range, but February has no 30th day: the finished
        // date is checked too.
        QVERIFY(!DecodeNewsDateTime(result, "2026-02-30 1200"));
    }

    // Dates are appended when missing and keep their order. The list starts as {a}; adding {a, b,
    // b} gives {a, b}, and adding b once more changes nothing, so a double within one call is
    // caught as well.
    void markRead()
    {
        QStringList read{"a"};
        MarkNewsRead(read, {"a", "b", "b"});
        MarkNewsRead(read, {"b"});
        QCOMPARE(read, (QStringList{"a", "b"}));
    }

    // Periods 0, 1 and 2 stand for 1, 7 and 30 days, and 3 for never. A result is presented when
    // more than that time has passed since the last one, or whenever the user asked.
    void updateDue_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        const QDateTime now(QDate(2026, 6, 15), QTime(10, 0), Qt::LocalTime);
        // Writes the date in the text format that the function reads. `now` has whole seconds and
        // the format keeps seconds, so no rounding blurs the rows that lie exactly on a limit.
        auto ago = [now](int days) { return now.addDays(-days).toString(Qt::TextDate); };
        QTest::newRow("never, not asked") << 3 << ago(100) << false << false << QString();
        // A user's request overrides both reasons to stay silent: the period "never" and a last
        // date of this very moment.
        QTest::newRow("never, asked") << 3 << ago(0) << true << true << QString();
        // With no last date nothing is presented unasked; a date 7 days ahead is handed back for
        // storing instead. The next row shows that a user's request presents the result and still
        // stores that date.
        QTest::newRow("empty, weekly: stores now + 7 days")
            << 1 << QString() << false << false << now.addDays(7).toString(Qt::TextDate);
        QTest::newRow("empty, asked: presents") << 1 << QString() << true << true
                                                << now.addDays(7).toString(Qt::TextDate);
        QTest::newRow("weekly, 6 days") << 1 << ago(6) << false << false << QString();
        // Period 4 takes the place of 1 here: after 8 days it is due, as a weekly period would be.
        QTest::newRow("weekly, 8 days") << 4 << ago(8) << false << true << QString();
        QTest::newRow("daily, 2 days") << 0 << ago(2) << false << true << QString();
        // Exactly one day is not yet due: the comparison is strict.
        QTest::newRow("daily, 1 day exactly") << 0 << ago(1) << false << false << QString();
        QTest::newRow("30 days, 29") << 2 << ago(29) << false << false << QString();
        QTest::newRow("30 days, 31") << 2 << ago(31) << false << true << QString();
        // A date that cannot be parsed leaves the result unpresented, and no replacement is
        // stored.
        QTest::newRow("unreadable date") << 0 << "yesterday" << false << false << QString();
        // A literal instead of ago(), so the row would catch a change of format that ago() and the
        // function shared. June 1 is 14 days before the fixed now, past the weekly limit.
        QTest::newRow("Qt's text format") << 1 << "Mon Jun 1 10:00:00 2026" << false << true << QString();
    }
    void updateDue()
    {
        QFETCH(int, period);
        QFETCH(QString, last);
        QFETCH(bool, user);
        QFETCH(bool, present);
        QFETCH(QString, stored);
        const QDateTime now(QDate(2026, 6, 15), QTime(10, 0), Qt::LocalTime);
        const TUpdateDue due = UpdateResultDue(period, last, user, now);
        QCOMPARE(due.Present, present);
        QCOMPARE(due.StoreDate, stored);
        if (!stored.isEmpty())
            QCOMPARE(QDateTime::fromString(stored, Qt::TextDate), now.addDays(7));
    }

    // Covers how addresses are formed and refused. The refusals have to happen before any network
    // or file access, which the last two checks of the test confirm.
    void configuration()
    {
        // The build names no server unless configured with one.
        TUpdater::TParams defaults;
        // Compares emptiness with emptiness, so the test holds in a build with a server configured
        // and in one without.
        QCOMPARE(defaults.InfoURL.isEmpty(), QByteArray(kTarnwellUpdateServer).isEmpty());
        QVERIFY(defaults.ChecksumURL.isEmpty());
        TUpdater::TParams set;
        // The trailing slash must not be doubled when a path is appended; the port is kept.
        set.SetServer(QStringLiteral("https://updates.example:8443/"));
        QCOMPARE(set.InfoURL, QStringLiteral("https://updates.example:8443/mscn/prices/infodata.txt"));
        QCOMPARE(set.VerURL, QStringLiteral("https://updates.example:8443/mscn/prices/ver.php"));
        QCOMPARE(set.VerDescURL, QStringLiteral("https://updates.example:8443/mscn/prices/ver-desc.txt"));
        QCOMPARE(set.InstallerURL,
                 QStringLiteral("https://updates.example:8443/mscn/prices/tarnwell-linux-x86_64.tar.gz"));
        // An empty server clears the addresses set before instead of leaving bare paths in them.
        set.SetServer(QString());
        QVERIFY(set.InfoURL.isEmpty() && set.VerURL.isEmpty() && set.InstallerURL.isEmpty());

        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        QCOMPARE(updater.parent(), this);
        QCOMPARE(updater.NetworkManager(), &mManager);
        TRecorder rec;
        rec.Attach(&updater, this);

        TUpdater::TParams none;
        none.SetServer(QString());
        none.CachePath = cache.path();
        QVERIFY(!updater.Create(none));
        QVERIFY(!updater.Active());
        // The news alone needs only its address.
        TUpdater::TParams plain;
        // Plain http to a remote host. The refusal has to name the news address, since VerURL is
        // replaced by a good https one on the next line.
        plain.SetServer(QStringLiteral("http://192.0.2.1"));
        plain.VerURL = QStringLiteral("https://updates.example/v");
        plain.CachePath = cache.path();
        QVERIFY(!updater.Create(plain));
        plain.CheckNews = false;
        plain.VerDescURL = QStringLiteral("https://updates.example/d");
        plain.InfoURL.clear();
        // The installer without a check: no server either.
        updater.onStartDownloadInstaller();
        // All lines carry state 0, so a refused Create() starts no step. The installer reports its
        // failure twice, as a log line and as a result with an empty file name. The start line
        // ends in a blank because no check has supplied a version.
        QCOMPARE(rec.Events, (QStringList{
                                 "[0] log: Update server not configured",
                                 "[0] log: Update server must use https: http://192.0.2.1/mscn/prices/infodata.txt",
                                 "[0] log: Start download installer () ",
                                 "[0] log: Update server not configured",
                                 "[0] installer: |Update server not configured",
                             }));
        QTest::qWait(100);
        // Replies are children of the manager that made them, so none left after the wait means
        // that no request is pending.
        QCOMPARE(int(mManager.findChildren<QNetworkReply*>().size()), 0);
        QVERIFY(QDir(cache.path()).isEmpty());
    }

    // The tags show the path: 1 fetches the news, 2 the version, 3 the description, 4 has the
    // result, and 0 means the chain ended early. Rows list complete logs, so an extra or missing
    // line fails too.
    void chain_data()
    {
        QTest::addColumn<TScript>("script");
        QTest::addColumn<bool>("news");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<int>("state");

        const QString i = QString::fromLatin1(kInfo), v = QString::fromLatin1(kVer), d = QString::fromLatin1(kDesc);
        // The number in brackets is one more than the body's length: "Tip one" has 7 bytes and is
        // logged as [8].
        const QStringList newsLines = {"[1] log: Info download success (%S" + i + ") (%C/info.txt)",
                                       "[1] log: Info file got (%S" + i + ") [8]", "[1] info: Tip one"};
        // Kept apart from verLines because it is logged on the way from the news to the version,
        // still in state 1; a check without news does not log it.
        const QStringList verStart = {"[1] log: Ver num download start (%C/ver.php)"};
        // The cached description is named ver-desc.php although its address ends in ver-desc.txt.
        // The cache names belong to the updater and are not taken from the address.
        auto verLines = [](const QString& version) {
            return QStringList{"[2] log: Ver num download success (%C/ver.php)",
                               "[2] log: Decoded ver file (%C/ver.php) " + version,
                               "[3] log: Ver desc download success (%C/ver-desc.php)"};
        };
        const TExchange news = TExchange::Ok("Tip one").For(kInfo);
        // The line end in the body must not reach the result, which shows a bare 13.5.0.
        const TExchange ver = TExchange::Ok("13.5.0\n").For(kVer);
        const TExchange desc = TExchange::Ok("<b>New</b>").For(kDesc);

        // The result carries the running version, the offered one twice and the description's text
        // unchanged, markup included.
        QTest::newRow("news, version, description")
            << TScript{news, ver, desc} << true << true << "version:"
            << newsLines + verStart + verLines("13.5.0") + QStringList{"[4] version: 13.4.0|13.5.0|13.5.0|<b>New</b>"}
            << QStringList{i, v, d} << 4;
        QTest::newRow("no news: starts at the version")
            << TScript{news, ver, desc} << false << true << "version:"
            << verLines("13.5.0") + QStringList{"[4] version: 13.4.0|13.5.0|13.5.0|<b>New</b>"} << QStringList{v, d}
            << 4;
        // The script also offers the version and the description, so the short target list shows
        // that they were not asked for. The state stays 1 and does not return to 0.
        QTest::newRow("no version: rests after the news")
            << TScript{news, ver, desc} << true << false << "info:" << newsLines << QStringList{i} << 1;
        // The length is passed because a plain literal would end at the zero byte. All 5 bytes
        // arrive and are logged as [6], but the text given out stops at the zero: "ab".
        QTest::newRow("zero byte in the news")
            << TScript{TExchange::Ok(QByteArray("ab\0cd", 5)).For(kInfo)} << true << false << "info:"
            << QStringList{"[1] log: Info download success (%S" + i + ") (%C/info.txt)",
                           "[1] log: Info file got (%S" + i + ") [6]", "[1] info: ab"}
            << QStringList{i} << 1;
        // Blanks and the line end around the version are stripped. The suffix stays in the text,
        // although it has no weight when versions are compared as numbers.
        QTest::newRow("release candidate passed whole")
            << TScript{TExchange::Ok(" 13.5.0-rc1 \r\n").For(kVer), desc} << false << true << "version:"
            << verLines("13.5.0-rc1") + QStringList{"[4] version: 13.4.0|13.5.0-rc1|13.5.0-rc1|<b>New</b>"}
            << QStringList{v, d} << 4;
        // The download succeeds but its content is no version, so the check ends in state 0
        // without asking for the description or giving a result.
        QTest::newRow("a word: no description fetched")
            << TScript{TExchange::Ok("latest").For(kVer), desc} << false << true << "Error: start getting"
            << QStringList{"[2] log: Ver num download success (%C/ver.php)",
                           "[0] log: Error: start getting ver desc (%C/ver.php)"}
            << QStringList{v} << 0;
        // A short body ends the check at this step: without a version there is nothing to go on
        // with. A short news text is treated otherwise, see newsRefused().
        QTest::newRow("version body shorter than announced")
            << TScript{TExchange::CloseEarly("13.", 10).For(kVer), desc} << false << true << "Length mismatch"
            << QStringList{"[0] log: Length mismatch: received 3 of 10 bytes for %S" + v} << QStringList{v}
            << 0;
        QTest::newRow("network error during the news")
            << TScript{TExchange::WithStatus(404, "gone").For(kInfo), ver, desc} << true << true << "Network error"
            << QStringList{"[0] log: " + ErrorText(QNetworkReply::ContentNotFoundError, "%S" + i)} << QStringList{i}
            << 0;
        // mid(0, 2) keeps the two lines about the version and drops the description's success. A
        // missing description ends the check without a version result, even though the version is
        // known.
        QTest::newRow("network error during the description")
            << TScript{ver, TExchange::WithStatus(404).For(kDesc)} << false << true << "Network error"
            << verLines("13.5.0").mid(0, 2)
                   + QStringList{"[0] log: " + ErrorText(QNetworkReply::ContentNotFoundError, "%S" + d)}
            << QStringList{v, d} << 0;
    }
    void chain()
    {
        QFETCH(TScript, script);
        QFETCH(bool, news);
        QFETCH(bool, version);
        QFETCH(QString, last);
        QFETCH(QStringList, events);
        QFETCH(QStringList, targets);
        QFETCH(int, state);

        THttpResponder server;
        QVERIFY(server.Start(script));
        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        TRecorder rec;
        rec.Attach(&updater, this);
        TUpdater::TParams p = Params(server, cache.path(), news, version);
        QVERIFY(updater.Create(p));
        QVERIFY2(WaitFor(rec, last), qPrintable(rec.Events.join(QLatin1Char('\n'))));
        QCOMPARE(rec.Events, Expand(events, server.UrlText(QString()), cache.path()));
        QCOMPARE(Targets(server), targets);
        QCOMPARE(updater.State(), state);
        // None of the check's downloads may be reported as installer progress.
        QCOMPARE(rec.InstallerProgress, 0);
        // Every file of the chain is deleted once read.
        QCOMPARE(QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A news reply that came and was refused for what it carried is a failed
    // news text: the version step follows. One that the network refused
    // ends the check. "reason" is the start of the logged refusal, which
    // ends with " for " and the news address. "state" 4: the
    // check went on to its result; 1: it rests after the news; 0: it ended.
    void newsRefused_data()
    {
        QTest::addColumn<TScript>("script");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("targets");

        const QString i = QString::fromLatin1(kInfo), v = QString::fromLatin1(kVer), d = QString::fromLatin1(kDesc);
        const QByteArray moved = "/moved/infodata.txt";
        // Stops inside the news text, before any closing tag of the item. The piece is 47 bytes
        // long, so the expected reason reads "received 47 of 400 bytes".
        const QByteArray cutNews = "<news><date>2026-03-01 1200</date><newstext>Fir";
        const TExchange ver = TExchange::Ok("13.5.0\n").For(kVer);
        const TExchange desc = TExchange::Ok("<b>New</b>").For(kDesc);
        const QString cut = QStringLiteral("Length mismatch: received %1 of 400 bytes").arg(cutNews.size());

        QTest::newRow("cut short with its length")
            << TScript{TExchange::CloseEarly(cutNews, 400).For(kInfo), ver, desc} << true << cut << 4
            << QStringList{i, v, d};
        // The redirect is followed within one download: the server sees four requests while the
        // worker finishes three times. The refusal still ends with the news address that was asked
        // for first.
        QTest::newRow("cut short after a redirect")
            << TScript{TExchange::Redirect(302, moved).For(kInfo), TExchange::CloseEarly(cutNews, 400).For(moved), ver,
                       desc}
            << true << cut << 4 << QStringList{i, QString::fromLatin1(moved), v, d};
        // A 300 arrives as a complete reply with a readable body, so it is refused for its status
        // and counts as a failed news text, not as a network failure.
        QTest::newRow("300 with a page")
            << TScript{TExchange::WithStatus(300, "<html><a href=\"/a\">a</a> <a href=\"/b\">b</a></html>").For(kInfo),
                       ver, desc}
            << true << "HTTP status (300)" << 4 << QStringList{i, v, d};
        QTest::newRow("cut short, no version wanted")
            << TScript{TExchange::CloseEarly(cutNews, 400).For(kInfo), ver, desc} << false << cut << 1
            << QStringList{i};
        // The reply has a body too, but Qt reports a 404 as a network error, and that ends the
        // check before the version step.
        QTest::newRow("404 ends the check")
            << TScript{TExchange::WithStatus(404, "<html>gone</html>").For(kInfo), ver, desc} << true
            << QStringLiteral("Network error code (%1)").arg(int(QNetworkReply::ContentNotFoundError)) << 0
            << QStringList{i};
        // The same close as a body cut short, but before any status line:
        // the network's fault (Qt may ask again and find the port closed).
        QTest::newRow("closed before the status line")
            << TScript{ver, desc, TExchange::Refuse().For(kInfo)} << true << "Network error code (" << 0
            << QStringList{i};
    }
    void newsRefused()
    {
        QFETCH(TScript, script);
        QFETCH(bool, version);
        QFETCH(QString, reason);
        QFETCH(int, state);
        QFETCH(QStringList, targets);

        THttpResponder server;
        QVERIFY(server.Start(script));
        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        TRecorder rec;
        rec.Attach(&updater, this);
        TUpdater::TParams p = Params(server, cache.path(), true, version);
        QVERIFY(updater.Create(p));
        // Connected after the updater's own slot, so a finish counted here
        // has been handled: whatever it starts has been logged.
        auto* worker = updater.findChild<TDownloadFile*>();
        QVERIFY(worker);
        int finished = 0;
        connect(worker, qOverload<bool, QString>(&TDownloadFile::DownloadFinished), this,
                [&finished](bool, QString) { ++finished; });
        // One finish each for news, version and description when the check reaches its result;
        // otherwise the news is the only download.
        const int downloads = state == 4 ? 3 : 1;
        QTRY_COMPARE_WITH_TIMEOUT(finished, downloads, 15000);

        // The refusal is logged in state 1 when the check survives it. When the check ends, the
        // state is already 0 as the line is sent.
        const QString log = QStringLiteral("[%1] log: ").arg(state == 0 ? 0 : 1);
        const QString suffix = QStringLiteral(" for ") + p.InfoURL;
        const QString all = rec.Events.join(QLatin1Char('\n'));
        QVERIFY2(!rec.Events.isEmpty(), "nothing logged");
        const QString refusal = rec.Events.first();
        QVERIFY2(refusal.startsWith(log + reason) && refusal.endsWith(suffix), qPrintable(all));
        // A prefix and a suffix may overlap in a short line, so the length has to show that a
        // reason stands between them.
        QVERIFY2(refusal.size() > log.size() + suffix.size(), qPrintable(all));

        // After a failed news text one more line says so before the next step; a network error
        // logs nothing further.
        QStringList rest;
        if (state != 0)
            rest << "[1] log: Error getting info";
        if (state == 4)
            rest << "[1] log: Ver num download start (%C/ver.php)"
                 << "[2] log: Ver num download success (%C/ver.php)"
                 << "[2] log: Decoded ver file (%C/ver.php) 13.5.0"
                 << "[3] log: Ver desc download success (%C/ver-desc.php)"
                 << "[4] version: 13.4.0|13.5.0|13.5.0|<b>New</b>";
        QCOMPARE(rec.Events.mid(1), Expand(rest, server.UrlText(QString()), cache.path()));
        QCOMPARE(Targets(server), targets);
        QCOMPARE(updater.State(), state);
        QCOMPARE(finished, downloads);
        // Nothing of the refused news is left, nor of the version files.
        QCOMPARE(QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The update server over https offers HTTP/2 beside HTTP/1.1 and cuts
    // the news text after 47 of its 400 bytes: over HTTP/2 by a reset of its
    // stream (which Qt reports as a network error), over HTTP/1.1 by a reset
    // of the connection. The check asks over HTTP/1.1, so the news is
    // refused for its length and the version step goes on, as after a close.
    void newsCutOverHttp2Server_data()
    {
        // Crosses announced and unannounced length with two reset codes. The codes matter to an
        // HTTP/2 stream, so equal results for both fit a check that speaks HTTP/1.1.
        QTest::addColumn<bool>("length");
        QTest::addColumn<int>("resetCode");
        for (bool length : {true, false})
            for (int code : {httptest::kH2InternalError, httptest::kH2Cancel})
                QTest::newRow(qPrintable(QStringLiteral("%1, stream reset with %2")
                                             .arg(length ? QStringLiteral("length announced") : QStringLiteral("no length"),
                                                  code == httptest::kH2Cancel ? QStringLiteral("CANCEL")
                                                                              : QStringLiteral("INTERNAL_ERROR"))))
                    << length << code;
    }
    void newsCutOverHttp2Server()
    {
        QFETCH(bool, length);
        QFETCH(int, resetCode);
        QVERIFY(mCertDir.isValid());
        QSslConfiguration tls;
        QString certificate;
        QString error;
        QVERIFY2(httptest::MakeSelfSignedTls(mCertDir.path(), QStringLiteral("loopback"), QStringLiteral("127.0.0.1"),
                                             &tls, &certificate, &error),
                 qPrintable(error));
        // The default TLS configuration is global to the process. The guard restores it on every
        // way out, including the early return of a failed QVERIFY, and clears the cached
        // connections so that selfSignedServer() does not inherit the trust given here.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        const auto restore = qScopeGuard([&] {
            QSslConfiguration::setDefaultConfiguration(before);
            mManager.clearConnectionCache();
        });
        QSslConfiguration client = before;
        // The certificate is its own issuer, so adding it to the CA list is what makes the
        // handshake succeed. It goes into the default configuration because the updater offers no
        // place here to pass one.
        client.addCaCertificate(tls.localCertificate());
        QSslConfiguration::setDefaultConfiguration(client);

        QByteArray news = "<news><date>2026-03-01 1200</date><newstext>First news</newstext></news>\n";
        // Pads with blanks to exactly 400 bytes. The cut after 47 falls inside "First", so the
        // item itself is incomplete and not just its padding.
        news += QByteArray(400 - news.size(), ' ');
        // 47 is where this body is cut, followed by the reset code. The other two routes have -1
        // and 0 there and deliver their bodies whole.
        httptest::TH2Route info{kInfo, 200, news, length, 47, resetCode, {}};
        httptest::TH2Route ver{kVer, 200, "13.5.0\n", true, -1, 0, {}};
        httptest::TH2Route desc{kDesc, 200, "<b>New</b>", true, -1, 0, {}};
        httptest::TH2Responder server;
        QVERIFY2(server.Start({info, ver, desc}, certificate, &error), qPrintable(error));
        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        TRecorder rec;
        rec.Attach(&updater, this);
        // Filled by hand because Params() accepts only the plain responder.
        TUpdater::TParams p;
        p.SetServer(server.UrlText(QString()));
        p.CachePath = cache.path();
        QVERIFY(p.InfoURL.startsWith(QStringLiteral("https://")));
        QVERIFY(updater.Create(p));
        // The check ends in state 4 with its result, or in 0 on an error.
        QTRY_VERIFY_WITH_TIMEOUT(updater.State() == 4 || updater.State() == 0, 60000);

        // Without an announced length there is no total to compare with, so the message gives just
        // the bytes that came; the cut must still be noticed.
        const QString reason = length ? QStringLiteral("Length mismatch: received 47 of 400 bytes")
                                      : QStringLiteral("Body cut short after 47 bytes");
        const QStringList events{"[1] log: " + reason + " for " + p.InfoURL,
                                 "[1] log: Error getting info",
                                 "[1] log: Ver num download start (%C/ver.php)",
                                 "[2] log: Ver num download success (%C/ver.php)",
                                 "[2] log: Decoded ver file (%C/ver.php) 13.5.0",
                                 "[3] log: Ver desc download success (%C/ver-desc.php)",
                                 "[4] version: 13.4.0|13.5.0|13.5.0|<b>New</b>"};
        const QStringList expected = Expand(events, server.UrlText(QString()), cache.path());
        // The first line is compared alone beforehand, so a wrong refusal reason shows by itself
        // in the failure output.
        QCOMPARE(rec.Events.value(0), expected.first());
        QCOMPARE(rec.Events, expected);
        QCOMPARE(updater.State(), 4);
        // Each entry starts with the protocol spoken. With HTTP/2 on offer, "http/1.1" shows that
        // the check did not take it up.
        QCOMPARE(server.Requests(), (QStringList{"http/1.1 " + QString::fromLatin1(kInfo) + " identity",
                                                 "http/1.1 " + QString::fromLatin1(kVer) + " identity",
                                                 "http/1.1 " + QString::fromLatin1(kDesc) + " identity"}));
        QCOMPARE(QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A second Create() during a running check returns true but starts nothing: each address is
    // asked for once and there is one result.
    void createTwiceChecksOnce()
    {
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok("13.5").For(kVer), TExchange::Ok("d").For(kDesc)}));
        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        TRecorder rec;
        rec.Attach(&updater, this);
        TUpdater::TParams p = Params(server, cache.path(), false);
        QVERIFY(updater.Create(p));
        QVERIFY(updater.Create(p));
        QVERIFY(WaitFor(rec, QStringLiteral("version:")));
        QCOMPARE(Targets(server), (QStringList{kVer, kDesc}));
        QCOMPARE(rec.Events.filter(QStringLiteral("version:")).size(), 1);
        // Destroy makes the next Create a new check.
        QVERIFY(updater.Destroy());
        QCOMPARE(updater.State(), 0);
        // Destroy() also forgets the version found, so a later check cannot show an old one.
        QVERIFY(updater.Version().isEmpty());
    }

    // The description file is taken away between its download and its
    // reading: the result carries no text, not the previous check's.
    void unreadableDescriptionAfterGoodCheck()
    {
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok("13.5").For(kVer), TExchange::Ok("first").For(kDesc)}));
        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        TRecorder rec;
        rec.Attach(&updater, this);
        TUpdater::TParams p = Params(server, cache.path(), false);
        QVERIFY(updater.Create(p));
        QVERIFY(WaitFor(rec, QStringLiteral("version:")));
        // This first round matters: it leaves "first" in the updater, the text that must not come
        // back in the second.
        QCOMPARE(rec.Events.last(), QStringLiteral("[4] version: 13.4.0|13.5|13.5|first"));

        // Without this WaitFor() would match the first round's version line at once.
        rec.Events.clear();
        // The success line is sent after the file was stored and before it is read. Removing it
        // inside that emission hits the gap exactly, with no timing involved.
        rec.OnLog = [&cache](const QString& line) {
            if (line.startsWith(QStringLiteral("Ver desc download success")))
                QVERIFY(QFile::remove(cache.path() + QStringLiteral("/ver-desc.php")));
        };
        // Needed for a new check: without it Create() would return true and do nothing, as
        // createTwiceChecksOnce() shows.
        updater.Destroy();
        QVERIFY(updater.Create(p));
        QVERIFY(WaitFor(rec, QStringLiteral("version:")));
        // The chain still reaches state 4: a description that cannot be read costs the text, not
        // the result.
        QCOMPARE(rec.Events.last(), QStringLiteral("[4] version: 13.4.0|13.5|13.5|"));
        QVERIFY(updater.VerDesc().isEmpty());
    }

    // The same kind of certificate as in the HTTP/2 test, but this time not added to the trusted
    // ones, so the handshake has to fail.
    void selfSignedServer()
    {
        QVERIFY(mCertDir.isValid());
        QSslConfiguration tls;
        QString certificate;
        QString error;
        QVERIFY2(httptest::MakeSelfSignedTls(mCertDir.path(), QStringLiteral("loopback"), QStringLiteral("127.0.0.1"),
                                             &tls, &certificate, &error),
                 qPrintable(error));
        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Ok("news").For(kInfo), TExchange::Ok("13.5").For(kVer)}, tls));
        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        TRecorder rec;
        rec.Attach(&updater, this);
        TUpdater::TParams p = Params(server, cache.path());
        QVERIFY(p.InfoURL.startsWith(QStringLiteral("https://")));
        QVERIFY(updater.Create(p));
        QVERIFY(WaitFor(rec, QStringLiteral("Network error code")));
        // The TLS errors are logged before the general network error that WaitFor() looked for,
        // both already in state 0.
        QVERIFY2(rec.Events.first().startsWith(QStringLiteral("[0] log: Network error(s) SSL (")),
                 qPrintable(rec.Events.join(QLatin1Char('\n'))));
        QVERIFY(rec.Events.filter(QStringLiteral("info:")).isEmpty());
        QVERIFY(rec.Events.filter(QStringLiteral("Ver num")).isEmpty());
        QCOMPARE(updater.State(), 0);
        // The handshake fails before any HTTP is sent, so the server has not seen even the first
        // request.
        QCOMPARE(server.RequestCount(), 0);
    }

    void installer_data()
    {
        // "kind" selects the change that installer() makes to the served files, and "targets"
        // lists what the main server is asked for after the check.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("result"); // "ok" or the error text with %S
        QTest::addColumn<QStringList>("targets");
        // The checksum file is fetched first. Rows in which it yields no digest therefore list no
        // installer request: nothing is downloaded that could not be verified.
        QTest::newRow("verified") << "good" << "installer:" << "ok"
                                  << QStringList{kSums, kInstaller};
        // The size is unchanged, so the whole file arrives and only the digest can tell the
        // difference.
        QTest::newRow("one byte changed")
            << "changed" << "installer:" << "Checksum mismatch (%S" + QString::fromLatin1(kInstaller) + ")"
            << QStringList{kSums, kInstaller};
        QTest::newRow("line for another name")
            << "other name" << "installer:"
            << "Installer checksum not available (%S" + QString::fromLatin1(kSums) + ")" << QStringList{kSums};
        QTest::newRow("malformed line")
            << "malformed" << "installer:"
            << "Installer checksum not available (%S" + QString::fromLatin1(kSums) + ")" << QStringList{kSums};
        QTest::newRow("checksum 404")
            << "404" << "installer:"
            << "Installer checksum not available (%S" + QString::fromLatin1(kSums) + ")" << QStringList{kSums};
        // A network error, a cut body and a useless line all end in the same message, which names
        // the checksum address.
        QTest::newRow("checksum connection closed")
            << "sums closed" << "installer:"
            << "Installer checksum not available (%S" + QString::fromLatin1(kSums) + ")" << QStringList{kSums};
        // One target here, because the checksum request goes to the other server and is counted
        // there.
        QTest::newRow("checksum address on a second port") << "second port" << "installer:" << "ok"
                                                           << QStringList{kInstaller};
        QTest::newRow("connection closed mid-installer")
            << "closed" << "installer:"
            << "Length mismatch: received 30000 of 70000 bytes for %S" + QString::fromLatin1(kInstaller)
            << QStringList{kSums, kInstaller};
    }
    void installer()
    {
        QFETCH(QString, kind);
        QFETCH(QString, last);
        QFETCH(QString, result);
        QFETCH(QStringList, targets);

        // 70000 bytes in a pattern that takes all 256 values, since 131 is odd, so zero bytes and
        // line ends occur and any text handling on the way would break the digest.
        QByteArray payload(70000, '\0');
        for (int k = 0; k < payload.size(); ++k)
            payload[k] = char((k * 131 + 7) & 0xFF);
        // sha256sum makes the checksum file, as a server's operator would.
        QTemporaryDir source;
        const QString name = QStringLiteral("tarnwell-linux-x86_64.tar.gz");
        {
            // The inner block closes the file, so its bytes are on disk before sha256sum reads
            // them.
            QFile file(source.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(payload);
        }
        judges::TOptions inFolder;
        // Running in the folder with the bare name puts that name, not a path, into the checksum
        // line; the updater looks for exactly this name.
        inFolder.WorkingFolder = source.path();
        const judges::TRun sums = judges::Run(QStringLiteral("sha256sum"), {name}, inFolder);
        QVERIFY2(sums.Ok(), qPrintable(sums.Failure()));
        QByteArray sumsFile = sums.Out;
        QByteArray served = payload;
        // Flips the lowest bit of one byte and leaves the length alone.
        if (kind == QLatin1String("changed"))
            served[1000] = char(served[1000] ^ 1);
        if (kind == QLatin1String("other name"))
            sumsFile.replace(name.toLatin1(), "tarnwell-linux-aarch64.tar.gz");
        // Cuts the digest to 60 of its 64 digits while the name stays correct.
        if (kind == QLatin1String("malformed"))
            sumsFile = sumsFile.left(60) + "  " + name.toLatin1() + "\n";

        TScript script{TExchange::Ok("13.5").For(kVer), TExchange::Ok("d").For(kDesc),
                       TExchange::Ok(served).For(kInstaller)};
        // last() is the installer's reply only until a checksum reply is appended below, so this
        // has to come first. 30000 bytes are sent against an announced 70000.
        if (kind == QLatin1String("closed"))
            script.last() = TExchange::CloseEarly(served.left(30000), served.size()).For(kInstaller);
        if (kind == QLatin1String("404"))
            script << TExchange::WithStatus(404).For(kSums);
        else if (kind == QLatin1String("sums closed"))
            script << TExchange::CloseEarly(sumsFile.left(20), sumsFile.size()).For(kSums);
        else if (kind != QLatin1String("second port"))
            script << TExchange::Ok(sumsFile).For(kSums);
        THttpResponder server;
        QVERIFY(server.Start(script));
        // Runs in every row, so the others can show that it was asked for nothing.
        THttpResponder second;
        QVERIFY(second.Start({TExchange::Ok(sumsFile).For("/sums.txt")}));

        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        TRecorder rec;
        rec.Attach(&updater, this);
        TUpdater::TParams p = Params(server, cache.path(), false);
        // An explicit checksum address takes the place of the one derived from the installer's.
        if (kind == QLatin1String("second port"))
            p.ChecksumURL = second.UrlText(QStringLiteral("/sums.txt"));
        QVERIFY(updater.Create(p));
        // The installer is started after a complete check, from state 4. Events are then cleared
        // so that only the installer's own lines remain.
        QVERIFY(WaitFor(rec, QStringLiteral("version:")));
        rec.Events.clear();
        updater.onStartDownloadInstaller();
        QVERIFY2(WaitFor(rec, last), qPrintable(rec.Events.join(QLatin1Char('\n'))));

        QStringList got = Targets(server);
        // Removes the requests of the check before, leaving those the installer made.
        got.removeAll(QString::fromLatin1(kVer));
        got.removeAll(QString::fromLatin1(kDesc));
        QCOMPARE(got, targets);
        QCOMPARE(second.RequestCount(), kind == QLatin1String("second port") ? 1 : 0);
        // The colon and blank keep the log line "Start download installer (" out, so exactly one
        // real result is counted.
        const QStringList results = rec.Events.filter(QStringLiteral("installer: "));
        QCOMPARE(results.size(), 1);
        const QString installerPath = cache.path() + QLatin1Char('/') + name;
        const QStringList left =
            QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (result == QLatin1String("ok")) {
            QCOMPARE(results.first(), "[6] installer: " + installerPath + "|");
            QCOMPARE(updater.State(), 6);
            // The archive stays for the receiver, and the checksum file is gone.
            QCOMPARE(left, QStringList{name});
            QVERIFY(rec.InstallerProgress > 0);
            // sha256sum itself checks the file in the cache, reading the sums it made from the
            // source through its standard input. The verdict so does not rest on the updater's own
            // hashing.
            const judges::TRun check = judges::Run(QStringLiteral("sha256sum"), {QStringLiteral("-c"), "-"},
                                                   [&] {
                                                       judges::TOptions o;
                                                       o.WorkingFolder = cache.path();
                                                       o.Input = sums.Out;
                                                       return o;
                                                   }());
            QVERIFY2(check.Ok(), qPrintable(check.Failure()));
        } else {
            const QString text = QString(result).replace(QStringLiteral("%S"), server.UrlText(QString()));
            QCOMPARE(results.first(), "[0] installer: |" + text);
            QCOMPARE(updater.State(), 0);
            // A file that was cut short or failed its checksum must not stay where someone could
            // later run it.
            QCOMPARE(left, QStringList());
        }
    }

    // The version result's receiver starts the installer inside the
    // emission: one chain, state 5 then 6.
    void installerFromVersionResult()
    {
        const QByteArray payload = "archive bytes";
        const QByteArray digest = QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok("13.5").For(kVer), TExchange::Ok("d").For(kDesc),
                              TExchange::Ok(digest + "  tarnwell-linux-x86_64.tar.gz\n").For(kSums),
                              TExchange::Ok(payload).For(kInstaller)}));
        QTemporaryDir cache;
        TUpdater updater(&mManager, this);
        TRecorder rec;
        rec.Attach(&updater, this);
        // -1 is no state of the updater, so the comparison below also fails if the hook did not
        // run.
        int stateAfterStart = -1;
        // The updater is still inside its version signal when this starts the download. Once the
        // signal returns, the check's remaining code must not reset the state 5 set here.
        rec.OnVersion = [&] {
            updater.onStartDownloadInstaller();
            stateAfterStart = updater.State();
        };
        TUpdater::TParams p = Params(server, cache.path(), false);
        QVERIFY(updater.Create(p));
        QVERIFY(WaitFor(rec, QStringLiteral("installer:")));
        QCOMPARE(stateAfterStart, 5);
        QCOMPARE(updater.State(), 6);
        QCOMPARE(Targets(server), (QStringList{kVer, kDesc, kSums, kInstaller}));
        // Starting the installer from within must not send the version result a second time.
        QCOMPARE(rec.Events.filter(QStringLiteral("version:")).size(), 1);
        QCOMPARE(rec.Events.filter(QStringLiteral("installer:")),
                 QStringList{"[6] installer: " + cache.path() + "/tarnwell-linux-x86_64.tar.gz|"});
        // The start line still carries state 4, so it is logged before the state moves to 5, and
        // it ends with the version the check found.
        QVERIFY(rec.Events.contains("[4] log: Start download installer (" + server.UrlText(QString::fromLatin1(kInstaller))
                                    + ") 13.5"));
    }
};

int main(int argc, char** argv)
{
    // Read once by the download worker, so it is set before anything runs.
    qputenv("TARNWELL_NET_TIMEOUT_MS", QByteArray::number(kTimeoutMs));
    // The network classes and qWait() need an application object, and mManager is a member of the
    // test object, so the application has to be created first.
    QCoreApplication app(argc, argv);
    TstAppToolsUpdater test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_tools_updater.moc"
