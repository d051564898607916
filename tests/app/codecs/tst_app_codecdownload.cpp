// Downloading and installing a missing codec, against a TLS responder on
// 127.0.0.1 whose certificate openssl makes at run time: only https with
// the table's SHA-256 is fetched, the file lands in a fresh "downloads"
// folder of the cache folder under a safe name, failures return the window
// to idle and go on with the queue; archives made here by 7z and tar are
// unpacked into a fresh folder of the codec, and the program found there
// alone goes into both tables and runs.

#include "app/codecs/codecdownload.h"
#include "app/codecs/codectables.h"
#include "platform/net/networkaccess.h"
#include "app/window/guidehost.h"
#include "app/window/mainwindow.h"
#include "engine/process/ttoolrunner.h"
#include "guitest.h"
#include "httpresponder.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"

#include <QTextBrowser>
#include "windowtestlog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

using httptest::TExchange;
using httptest::THttpResponder;

namespace {

// The line the packed script prints; finding it in a runner's output proves that the installed
// file is the one served and that it starts.
const QByteArray kToolLine = "tool ran: 4f1c";

// Lower-case hex, the form in which the tests put checksums into the codec tables.
QString Sha(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened looks like an empty one, so callers check for emptiness where the
// content matters.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders on the way. Without a mode the file keeps the permissions it was created
// with, so a script that is to be started directly must be given the execute bit by the caller.
bool WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions mode = QFile::Permissions())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    // Closed before the mode is set: the bytes are then written out, and Linux refuses to start a
    // program that is still open for writing.
    f.close();
    return mode == QFile::Permissions() || QFile::setPermissions(path, mode);
}

// Runs a tool of the test (7z, tar, stat, python3, the installed program):
// true when it ended with code 0; its standard output in *out.
bool RunOk(const QString& program, const QStringList& arguments, const QString& folder = QString(),
           QString* out = nullptr)
{
    // An empty folder leaves the program in the test's own working directory.
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    // A crash has to be asked for separately, since the exit code means something only after a
    // normal exit. On failure *out is left untouched.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qInfo("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

QString RunOut(const QString& program, const QStringList& arguments)
{
    // The marker text cannot be mistaken for real output, so a comparison with the expected text
    // fails when the tool did.
    QString out;
    return RunOk(program, arguments, QString(), &out) ? out : QStringLiteral("(failed)");
}

// Every path below `folder`, relative, links as links.
QStringList Listing(const QString& folder)
{
    // Hidden files and broken links are listed too, and links to folders are not entered. The
    // result is sorted because the iterator promises no order. A folder that does not exist gives
    // an empty list, the same as an empty one.
    QStringList all;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(folder).relativeFilePath(it.next());
    all.sort();
    return all;
}

// A table entry with just enough filled in for a download. The display name is the extension in
// capitals, and an empty url or checksum is passed on as it is, which the refusal tests rely on.
TAdditionalExtensions Entry(const QString& ext, const QString& program, const QString& url, const QString& sha)
{
    TAdditionalExtensions e;
    e.GroupName = QStringLiteral("Group ") + ext;
    e.NameExtension = ext;
    e.NameExtensionDisplayed = ext.toUpper();
    e.ExeName = program;
    e.Params = QStringLiteral("%inputfile% %outputfile%");
    e.DownloadURL = url;
    e.DownloadSHA256 = sha;
    e.AllowedSampleRates_Hz = {44100};
    e.AllowedBitDepth = {QStringLiteral("16 bit")};
    return e;
}

} // namespace

// Each test saves codec tables, serves a body from a local responder, queues the answers to the
// expected message boxes and only then starts the download. Download and unpacking run on the
// event loop, so the helpers wait by spinning it. After that the test looks at the log, the label,
// the tables on disk and in the window, and the folders. The answers must be ready first, because
// a box shown without one would block the run.
class TstAppCodecDownload : public QObject
{
    Q_OBJECT

private:
    QString mLogFile;
    // One scope for the whole run: initTestCase makes it and checks that it is the owner, and it
    // goes after the last window.
    std::unique_ptr<TNetworkAccessScope> mNetwork;
    QTemporaryDir mCertDir;
    QSslConfiguration mServerTls;
    // The client configuration as it was before the first Trust call; both trusted and untrusted
    // setups are built from it.
    QSslConfiguration mClientDefault;
    QSslCertificate mAuthority;
    std::unique_ptr<MainWindow> mWindow;
    // Holds the sources, the served archives and the install folder of one test, so that one
    // listing covers them all.
    std::unique_ptr<QTemporaryDir> mDir;
    QStringList mInstalled;   // what the recording installer was handed

    void Trust(bool trusted)
    {
        // Starts from the stored default each time, so Trust(false) really takes the authority
        // away instead of adding to an earlier state. The setting is process-wide, and init()
        // therefore sets it again for each test.
        QSslConfiguration client = mClientDefault;
        if (trusted)
            client.addCaCertificate(mAuthority);
        QSslConfiguration::setDefaultConfiguration(client);
    }
    QString Log()
    {
        // The log view as the user reads it: this window's lines only.
        mWindow->onLogToScreen();
        return mWindow->ui->LogBrowser->toPlainText();
    }
    // Lies inside the test's temporary folder, whereas the downloads folder below belongs to the
    // window's cache and needs a living window.
    QString InstallRoot() const { return mDir->path() + QStringLiteral("/codecs"); }
    QString Downloads() { return mWindow->GetCachPath() + QStringLiteral("/downloads"); }
    // An input and an output entry naming `program`, fetched from `url`.
    void Tables(const QString& program, const QString& url, const QString& sha,
                const TAdditionalExtensions* more = nullptr)
    {
        MainWindow& w = *mWindow;
        // Two extensions name the same program, so an installation has to change one entry in each
        // table.
        QList<TAdditionalExtensions> in{Entry(QStringLiteral("tl"), program, url, sha)};
        QList<TAdditionalExtensions> out{Entry(QStringLiteral("tlo"), program, url, sha)};
        if (more)
            out << *more;
        QVERIFY(SaveInputCodecTable(w.GetExtInIniFileName(), in));
        QVERIFY(SaveOutputCodecTable(w.GetExtOutIniFileName(), out));
        // The window works on its own copy of the tables, so it has to load them after both files
        // are saved.
        w.LoadAddOutExtentions(false, QString(), QString());
    }
    // The start button stands for all the controls that are switched off during a download.
    bool ControlsEnabled() { return mWindow->findChild<QPushButton*>(QStringLiteral("StartBt"))->isEnabled(); }
    bool WaitIdle(int ms = 30000)
    {
        // The loop also ends at the time limit; the return value tells which of the two happened.
        // qWait keeps the event loop going, without which neither the network nor the archiver
        // would make progress.
        QElapsedTimer t;
        t.start();
        while (mWindow->mCodecDownloadRunning && t.elapsed() < ms)
            QTest::qWait(20);
        // The deferred end of an archiver run and the last console lines.
        QTest::qWait(50);
        return !mWindow->mCodecDownloadRunning;
    }
    void QueueDebianCodec()
    {
        // The four lists run in parallel, one item each. The empty address makes this a codec
        // offered by its message alone, so it needs no server, and its box proves that the queue
        // went on after the codec before it.
        mWindow->mCodecDownloadNames = {QStringLiteral("NEXT")};
        mWindow->mCodecDownloadPrograms = {QStringLiteral("/usr/bin/none-next")};
        mWindow->mCodecDownloadURLs = {QString()};
        mWindow->mCodecDownloadMessages = {QStringLiteral("apt install next-tools")};
    }

    // Serves a script per name at "/<name>" and gives the entries their
    // addresses and checksums.
    struct TPrograms
    {
        // Each served script prints its own name, so running an installed file tells which program
        // was really put there.
        THttpResponder Server;
        QString Url(const QString& name) const { return Server.UrlText(QLatin1Char('/') + name); }
        static QByteArray Script(const QString& name) { return "#!/bin/sh\necho " + name.toUtf8() + "\n"; }
    };
    bool ServePrograms(TPrograms& p, const QStringList& names, const QStringList& missing = {})
    {
        // Each answer is tied to its path, so the order of the requests does not matter to the
        // server. Names in `missing` get a 404.
        httptest::TScript script;
        for (const QString& name : names)
            script << TExchange::Ok(TPrograms::Script(name)).For("/" + name.toUtf8());
        for (const QString& name : missing)
            script << TExchange::WithStatus(404).For("/" + name.toUtf8());
        return p.Server.StartTls(script, mServerTls);
    }
    TAdditionalExtensions Served(const TPrograms& p, const QString& ext, const QString& program)
    {
        // The checksum is taken from the same text that ServePrograms sends, so the two always
        // match.
        return Entry(ext, program, p.Url(program), Sha(TPrograms::Script(program)));
    }
    bool WaitFor(const std::function<bool()>& done, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(20);
        // The condition is asked once more after a short pause, so a state that held for a moment
        // only does not pass. Callers join "not running" with "all boxes answered", because
        // between two codecs of a queue the window can be idle briefly.
        QTest::qWait(50);
        return done();
    }
    QStringList Targets(const THttpResponder& server)
    {
        QStringList targets;
        // The paths asked for, in order of arrival, without the requests the responder marks as
        // repeats.
        for (const auto& r : server.Requests())
            if (!r.Repeat)
                targets << QString::fromUtf8(r.Target);
        return targets;
    }

private slots:
    void initTestCase()
    {
        // Set before the network scope is made, so that the limit is in place for whatever the
        // scope creates.
        qputenv("TARNWELL_NET_TIMEOUT_MS", "5000");
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
        mNetwork = std::make_unique<TNetworkAccessScope>();
        QVERIFY(mNetwork->IsOwner());
        QVERIFY(mCertDir.isValid());
        QString certificatePath;
        QString error;
        QVERIFY2(httptest::MakeSelfSignedTls(mCertDir.path(), QStringLiteral("loopback"), QStringLiteral("127.0.0.1"),
                                             &mServerTls, &certificatePath, &error),
                 qPrintable(error));
        // The certificate is self-signed, so the server's own certificate is also the authority a
        // client has to trust.
        mAuthority = mServerTls.localCertificate();
        mClientDefault = QSslConfiguration::defaultConfiguration();
    }
    void cleanupTestCase()
    {
        // The default TLS configuration outlives this object, so the original goes back.
        QSslConfiguration::setDefaultConfiguration(mClientDefault);
        mNetwork.reset();
    }
    void init()
    {
        // An earlier row may have taken the trust away.
        Trust(true);
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        mWindow = NewTestWindow();
        mWindow->show();
        mWindow->mHoldCodecDownloads = false;
        mWindow->mSettings.InstallCodecsDir = InstallRoot();
        mWindow->mSettings.UnarchiverPath = QStringLiteral("/usr/bin/7z");
        // 7z's "e" unpacks without folders, so bin/tool from an archive lands as plain "tool".
        // "-y" answers its questions, which nobody could do here, and "-o" takes the folder with
        // no space between.
        mWindow->mSettings.UnarchiverParams = QStringLiteral("e -r -y -o%codecinstalldir% %inputfile%");
        mInstalled.clear();
    }
    void cleanup()
    {
        // The window goes before the temporary folder that its settings point into.
        mWindow.reset();   // a test may have closed it already
        // The saved tables lie outside the temporary folder; left there, they would be found by
        // the next test's window.
        for (const QString& name : QDir(MainWindow::GetDataLocationPath()).entryList({"*.ini"}, QDir::Files))
            QFile::remove(MainWindow::GetDataLocationPath() + QLatin1Char('/') + name);
        mDir.reset();
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://h.test/a/tool.tar.gz" << "tool.tar.gz";
        // The slashes are decoded after the last part of the path is taken: "..%2F..%2Fx" becomes
        // "../../x", then "..-..-x", and without its leading dots "-..-x". The result cannot name
        // another folder.
        QTest::newRow("encoded slashes") << "https://h.test/dl/..%2F..%2Fx" << "-..-x";
        QTest::newRow("encoded dots") << "https://h.test/dl/%2e%2e%2fx" << "-x";
        QTest::newRow("hidden") << "https://h.test/.profile" << "profile";
        QTest::newRow("no name") << "https://h.test/dl/" << "download";
        // Dropping the leading dots leaves no name at all, so the same fallback applies as for an
        // address that ends in a slash.
        QTest::newRow("dots only") << "https://h.test/dl/.." << "download";
        // A backslash is replaced like a slash, and dots inside the name stay.
        QTest::newRow("backslash") << "https://h.test/a%5C..%5Cb" << "a-..-b";
    }
    void safeNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(SafeDownloadFileName(QUrl(url)), name);
    }

    // The verified download reaches the installer; every failure returns
    // the window to idle with its box, deletes the file and offers the
    // next queued codec.
    void download_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("serve");   // 0 body, 1 wrong checksum, 2 short body, 3 404, 4 redirect to http
        QTest::addColumn<bool>("trusted");
        // The words expected in the error boxes, in the order in which the boxes appear; an empty
        // list stands for a download that succeeds.
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("right checksum") << "/c/tool.zip" << 0 << true << QStringList() << "tool.zip";
        QTest::newRow("encoded dot-dot name") << "/c/%2e%2e%2fx" << 0 << true << QStringList() << "-x";
        QTest::newRow("wrong checksum") << "/c/tool.zip" << 1 << true << QStringList{"Checksum mismatch"}
                                        << QString();
        // The failed handshake shows two boxes, first the one about SSL and then the general
        // network error.
        QTest::newRow("untrusted authority") << "/c/tool.zip" << 0 << false
                                             << QStringList{"SSL", "Network error code"} << QString();
        QTest::newRow("short body") << "/c/tool.zip" << 2 << true
                                    << QStringList{"Length mismatch: received 100 of 20000 bytes"} << QString();
        // 203 is Qt's number for content not found, not the HTTP status.
        QTest::newRow("404") << "/c/tool.zip" << 3 << true << QStringList{"Network error code (203)"} << QString();
        QTest::newRow("redirect to http") << "/c/tool.zip" << 4 << true << QStringList{"Network error code"}
                                          << QString();
    }
    void download()
    {
        QFETCH(QString, path);
        QFETCH(int, serve);
        QFETCH(bool, trusted);
        QFETCH(QStringList, boxes);
        QFETCH(QString, savedName);
        MainWindow& w = *mWindow;
        Trust(trusted);
        const QByteArray body(20000, 'z');
        THttpResponder plain;
        // The target of the redirect row. It would serve the right bytes, so it is its request
        // count below that shows whether the redirect was followed.
        QVERIFY(plain.Start({TExchange::Ok(body)}));
        TExchange answer = TExchange::Ok(body);
        // The table keeps the checksum of the plain body in each row, so one added byte is enough
        // for a mismatch. The short answer announces 20000 bytes and closes after 100.
        if (serve == 1)
            answer = TExchange::Ok(body + "!");
        else if (serve == 2)
            answer = TExchange::CloseEarly(body.left(100), body.size());
        else if (serve == 3)
            answer = TExchange::WithStatus(404, "gone");
        else if (serve == 4)
            answer = TExchange::Redirect(301, plain.UrlText(QStringLiteral("/p")).toUtf8());
        THttpResponder server;
        QVERIFY(server.StartTls({answer}, mServerTls));
        const QString url = server.UrlText(path);
        Tables(QStringLiteral("tool"), url, Sha(body));
        // Takes the place of the real installer. It reads the file while it still exists, then
        // ends the codec through the failure path, which brings the window back to idle, deletes
        // the file and lets the queue go on.
        w.mCodecInstaller = [this](QString folder, QString file) {
            mInstalled << folder << file << QString::fromLatin1(ReadAll(file).left(3));
            mWindow->EndCodecDownloadFailed(QStringLiteral("recorded"));
            return true;
        };
        QueueDebianCodec();
        const bool ok = boxes.isEmpty();
        {
            TModalAnswerer answerer;
            // The order is fixed: the offer with the address in brackets, then the error boxes of
            // the row if there are any, then the codec queued behind this one.
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("(") + url + QLatin1Char(')'));
            for (const QString& box : boxes)
                answerer.AnswerMessageBox(QMessageBox::Ok, box);
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("apt install next-tools"));
            w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), url, QString());
            // StartDownloadCodec returns while the download is still going, so the running state
            // can be seen here before WaitIdle lets it finish.
            QVERIFY(w.mCodecDownloadRunning);
            QVERIFY(!ControlsEnabled());
            QVERIFY(WaitIdle());
            QVERIFY(answerer.Done());
            QCOMPARE(answerer.Seen().at(0).title, QStringLiteral("Need download codec (tool)"));
            // Box 0 is the offer, so the errors start at 1.
            for (int i = 0; i < boxes.size(); ++i)
                QCOMPARE(answerer.Seen().at(1 + i).title, QStringLiteral("Error"));
        }
        // Repeats are taken off the count. Without trust the TLS handshake fails before any HTTP
        // request is sent, hence 0 in that row.
        QCOMPARE(server.Requests().size() - [&] {
            int repeats = 0;
            for (const auto& r : server.Requests())
                repeats += r.Repeat;
            return repeats;
        }(), trusted ? 1 : 0);
        QCOMPARE(plain.RequestCount(), 0);
        QVERIFY(ControlsEnabled());
        QVERIFY(w.mCodecDownloadNames.isEmpty());
        const QString log = Log();
        if (ok) {
            // Three strings are one call of the recording installer; a second call would make six.
            QCOMPARE(mInstalled.size(), 3);
            QCOMPARE(mInstalled.at(0), w.GetCachPath());
            QCOMPARE(mInstalled.at(1), Downloads() + QLatin1Char('/') + savedName);
            QCOMPARE(mInstalled.at(2), QStringLiteral("zzz"));
            QVERIFY(log.contains(QStringLiteral("Codec installing...")));
        } else {
            QVERIFY(mInstalled.isEmpty());
            // One failure, one line in the log, even where two boxes were shown.
            QCOMPARE(log.count(QStringLiteral("Codec download error")), 1);
            QCOMPARE(w.mpLabel->text(), QStringLiteral("Codec download error"));
        }
        // Nothing outside the downloads folder, and the file gone in every outcome.
        QCOMPARE(Listing(Downloads()), QStringList());
        // A name with "../" in it would have come out here, one folder above the downloads, or
        // with two such steps one folder higher still.
        QVERIFY(!QFileInfo::exists(w.GetCachPath() + QStringLiteral("/x")));
        QVERIFY(!QFileInfo::exists(QFileInfo(w.GetCachPath()).absolutePath() + QStringLiteral("/x")));
    }

    // Refused before any request: an http address, and an https one that
    // the table gives no checksum for.
    void refusedWithoutRequest_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("checksum");
        QTest::addColumn<QString>("reason");
        // The checksum is given here, so the missing https is the only ground for refusal; in the
        // next row it is the other way round.
        QTest::newRow("http") << false << true << "Only https addresses";
        QTest::newRow("no checksum") << true << false << "cannot be verified";
    }
    void refusedWithoutRequest()
    {
        QFETCH(bool, tls);
        QFETCH(bool, checksum);
        QFETCH(QString, reason);
        MainWindow& w = *mWindow;
        THttpResponder server;
        QVERIFY(tls ? server.StartTls({TExchange::Ok("x")}, mServerTls) : server.Start({TExchange::Ok("x")}));
        const QString url = server.UrlText(QStringLiteral("/tool.zip"));
        Tables(QStringLiteral("tool"), url, checksum ? Sha("x") : QString());
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, reason);
        w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), url, QString());
        // The refusal comes while StartDownloadCodec is still running, so the box has been
        // answered by the time it returns and no waiting is needed.
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().at(0).title, QStringLiteral("Need codec (tool)"));
        QVERIFY(!w.mCodecDownloadRunning);
        // Gives a request sent by mistake the time to arrive before the count is taken.
        QTest::qWait(100);
        QCOMPARE(server.RequestCount(), 0);
        QVERIFY(ControlsEnabled());
    }

    // Cancel then OK starts the download; Cancel twice starts nothing.
    void questions_data()
    {
        // The answer to the second question, which appears because the offer itself is cancelled
        // in both rows.
        QTest::addColumn<QMessageBox::StandardButton>("second");
        QTest::newRow("Cancel, OK") << QMessageBox::Ok;
        QTest::newRow("Cancel, Cancel") << QMessageBox::Cancel;
    }
    void questions()
    {
        QFETCH(QMessageBox::StandardButton, second);
        MainWindow& w = *mWindow;
        const QByteArray body = "abc";
        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Ok(body)}, mServerTls));
        const QString url = server.UrlText(QStringLiteral("/tool"));
        Tables(QStringLiteral("tool"), url, Sha(body));
        // Records the file and ends at once, since these rows ask only whether a download starts.
        w.mCodecInstaller = [this](QString, QString file) {
            mInstalled << file;
            mWindow->EndCodecDownloadFailed(QStringLiteral("recorded"));
            return true;
        };
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Cancel, url);
        answerer.AnswerMessageBox(second, QStringLiteral("Do you want to automatically download and install codec?"));
        w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), url, QString());
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().at(1).title, QStringLiteral("Conversion is impossible"));
        // When nothing was started this returns after the short settling pause, and the counts
        // below are then 0.
        QVERIFY(WaitIdle());
        QCOMPARE(server.RequestCount(), second == QMessageBox::Ok ? 1 : 0);
        QCOMPARE(mInstalled.size(), second == QMessageBox::Ok ? 1 : 0);
    }

    // 5 of 20, 5 of 20, 10 of 20; then sizes not announced.
    void progressTexts()
    {
        MainWindow& w = *mWindow;
        QStringList labels;
        // The slot is called directly, without a download. A total of -1 or 0 both mean that the
        // size is unknown, and the text changes from percent to kilobytes.
        for (const auto& [received, total] : QList<QPair<qint64, qint64>>{
                 {5, 20}, {5, 20}, {10, 20}, {512 * 1024, -1}, {1000 * 1024, -1}, {1536 * 1024, -1}, {1600 * 1024, 0}}) {
            w.onDownloadUpdProgress(received, total);
            labels << w.mpLabel->text();
            QCOMPARE(w.mpLabel->toolTip(), w.mpLabel->text());
        }
        QCOMPARE(labels, (QStringList{"Downloaded 25%", "Downloaded 25%", "Downloaded 50%", "Downloaded 512 KB",
                                      "Downloaded 1000 KB", "Downloaded 1536 KB", "Downloaded 1600 KB"}));
        const QString log = Log();
        // The repeated 25% sets the label again but adds no second line to the log.
        QCOMPARE(log.count(QStringLiteral("Download codec 25%")), 1);
        QCOMPARE(log.count(QStringLiteral("Download codec 50%")), 1);
        // Once per megabyte: the first report, then the one that crossed 1 MB.
        QCOMPARE(log.count(QStringLiteral("Downloaded 512 KB")), 1);
        // 1000 KB is still below 1024 KB and so in the same megabyte as the first report; 1536 KB
        // is in the next one, and 1600 KB is in that one too.
        QCOMPARE(log.count(QStringLiteral("Downloaded 1000 KB")), 0);
        QCOMPARE(log.count(QStringLiteral("Downloaded 1536 KB")), 1);
        QCOMPARE(log.count(QStringLiteral("Downloaded 1600 KB")), 0);
    }

    // The window closed while the archiver runs: the archiver ends with it.
    void windowClosedWhileUnpacking()
    {
        MainWindow& w = *mWindow;
        const QString fake = mDir->path() + QStringLiteral("/bin/slow7z");
        // With exec the shell becomes the sleep, so the process the window started is the one that
        // has to end. A child of the shell could live on unnoticed.
        QVERIFY(WriteFile(fake, "#!/bin/sh\nexec sleep 30\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        w.mSettings.UnarchiverPath = fake;
        const QByteArray body = "PK not really";
        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Ok(body)}, mServerTls));
        const QString url = server.UrlText(QStringLiteral("/c/tool.zip"));
        Tables(QStringLiteral("tool"), url, Sha(body));
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, url);
        w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), url, QString());
        // Waits until the download is over and the archiver has started; closing the window
        // earlier would test something else.
        QVERIFY(WaitFor([&] { return w.mProcess.state() == QProcess::Running; }, 10000));
        // Read now, because mProcess goes with the window.
        const qint64 pid = w.mProcess.processId();
        QElapsedTimer t;
        t.start();
        mWindow.reset();
        // Far less than the 30 s of the sleep, so the window cannot have waited for the archiver
        // to finish by itself.
        QVERIFY(t.elapsed() < 3000);
        // A process that ended but was not waited for still has its /proc entry, so this also
        // shows that it was collected.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)));
        QVERIFY(answerer.Done());
    }

    // Installations: each archive kind made here from a script "tool"
    // (mode 0644), for an input and an output entry naming "tool".
    void install_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("zip with bin/tool") << "zip" << "/c/tool.zip";
        // The gz layer and the tar inside it are unpacked one after the other, so this row runs
        // the archiver twice.
        QTest::newRow("tar.gz, two stages") << "targz" << "/c/tool.tar.gz";
        QTest::newRow("7z") << "7z" << "/c/tool.7z";
        // No archive at all: in this row and the next the served file is the program itself.
        QTest::newRow("bare program") << "bare" << "/c/tool";
        QTest::newRow("tool.exe") << "exe" << "/c/tool.exe";
    }
    void install()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        MainWindow& w = *mWindow;
        const QString src = mDir->path() + QStringLiteral("/src");
        const QByteArray script = "#!/bin/sh\necho '" + kToolLine + "'\n";
        // Written without the execute bit, so the check of the mode further down can pass only if
        // the installer sets it. The copy in bin/ is for the zip row, where the program does not
        // lie at the top.
        QVERIFY(WriteFile(src + QStringLiteral("/tool"), script, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(WriteFile(src + QStringLiteral("/bin/tool"), script, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        const QString archive = mDir->path() + QStringLiteral("/served");
        // The local name is the same for each kind and does not matter: the window sees only the
        // address, whose path carries the real ending.
        if (kind == QLatin1String("zip"))
            QVERIFY(RunOk(QStringLiteral("7z"), {"a", "-tzip", archive + ".zip", "bin/tool"}, src));
        else if (kind == QLatin1String("targz"))
            QVERIFY(RunOk(QStringLiteral("tar"), {"czf", archive + ".zip", "tool"}, src));
        else if (kind == QLatin1String("7z"))
            QVERIFY(RunOk(QStringLiteral("7z"), {"a", "-t7z", archive + ".zip", "tool"}, src));
        else
            QVERIFY(QFile::copy(src + QStringLiteral("/tool"), archive + ".zip"));
        const QByteArray body = ReadAll(archive + ".zip");
        QVERIFY(!body.isEmpty());
        // An older installation of the codec goes once the new one is in.
        const QString older = InstallRoot() + QStringLiteral("/tool/20200101-000000000");
        QVERIFY(WriteFile(older + QStringLiteral("/tool"), script));

        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Ok(body)}, mServerTls));
        const QString url = server.UrlText(path);
        Tables(QStringLiteral("tool"), url, Sha(body));
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, url);
            w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), url, QString());
            QVERIFY(WaitIdle());
            QVERIFY(answerer.Done());
            // The offer was the only box, so no error was shown on the way.
            QCOMPARE(answerer.Seen().size(), 1);
        }
        // The entry began as the bare name "tool" and must now hold the full path inside the
        // install folder. value() gives an empty entry for an empty list, so a lost table fails
        // the check instead of crashing.
        const QString found = w.mAddExtensionsIn.value(0).ExeName;
        QVERIFY2(found.startsWith(InstallRoot() + QStringLiteral("/tool/")), qPrintable(found + "\n" + Log()));
        QCOMPARE(QFileInfo(found).fileName(), QStringLiteral("tool"));
        QVERIFY(QFileInfo(QFileInfo(found).absolutePath()).fileName() != QStringLiteral("20200101-000000000"));
        QVERIFY(!QFileInfo::exists(older));
        // stat prints the mode in octal, so it is read in base 8: "744" has the owner's execute
        // bit 0100 set, "644" has not.
        const int mode = RunOut(QStringLiteral("stat"), {"-c", "%a", found}).trimmed().toInt(nullptr, 8);
        QVERIFY2(mode & 0100, qPrintable(QString::number(mode, 8)));
        // Both tables name it, on disk as in the window.
        QCOMPARE(ReadInputCodecTable(w.GetExtInIniFileName()).value(0).ExeName, found);
        QList<TAdditionalExtensions> out;
        ReadOutputCodecTable(w.GetExtOutIniFileName(), QStringLiteral("as input"), out);
        QCOMPARE(out.value(0).ExeName, found);
        // The added entry is the first one in the file but stands at place 6 in the window's list.
        QCOMPARE(w.mAddExtensionsOut.value(6).ExeName, found);
        // Looks at the raw text as well, apart from the reader that the checks above depend on.
        for (const QString& ini : {w.GetExtInIniFileName(), w.GetExtOutIniFileName()})
            QVERIFY(QString::fromUtf8(ReadAll(ini)).contains(QStringLiteral("ExeName=") + found));
        // The next job's runner starts it, and the download is gone.
        TToolRunner runner;
        QString printed;
        runner.LogStdOut = [&](const QString& text) { printed += text; };
        QVERIFY(runner.Run(QStringLiteral("\"%1\"").arg(found), TCommandMacros(), QString(),
                           mDir->path() + QStringLiteral("/work"), QString()));
        QCOMPARE(printed.trimmed().toUtf8(), kToolLine);
        QCOMPARE(Listing(Downloads()), QStringList());
        const QString log = Log();
        QVERIFY(log.contains(QStringLiteral("Codec program ready: ") + found));
        QCOMPARE(w.mpLabel->text(), QStringLiteral("Installation complete tool"));
        QVERIFY(ControlsEnabled());
        // An installed codec is no longer among those to be offered.
        QVERIFY(!w.mCodecsToDownload.contains(QStringLiteral("tl")));
    }

    // The program is taken from the fresh folder only: an archive without
    // it installs nothing, whatever lies elsewhere; a link is refused; paths
    // that climb out of the folder write nothing outside it.
    void installRefused_data()
    {
        QTest::addColumn<QString>("kind");
        // Only the climbing archive installs, since it does hold a program of the right name; what
        // counts there is where its files end up.
        QTest::addColumn<bool>("installs");
        QTest::addColumn<QString>("box"); // the error box's words, when one is shown
        QTest::newRow("archive without tool") << "missing" << false << QString();
        QTest::newRow("tool a link to /bin/sh") << "link" << false << QString();
        QTest::newRow("tar with ../tool and an absolute path") << "climb" << true << QString();
        // 7z fails on what the gz holds: a failed unpacking, said as such.
        QTest::newRow("gz holding no archive") << "gz" << false << "ended with code 2";
    }
    void installRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, installs);
        QFETCH(QString, box);
        MainWindow& w = *mWindow;
        const QString src = mDir->path() + QStringLiteral("/src");
        const QString archive = mDir->path() + QStringLiteral("/served.tar.gz");
        const QString outside = mDir->path() + QStringLiteral("/abs/tool");
        // Two programs of the same name in other codecs' folders. A search that went beyond the
        // fresh folder would find one of them and report success.
        QVERIFY(WriteFile(InstallRoot() + QStringLiteral("/Beta/tool"), "#!/bin/sh\necho beta\n"));
        QVERIFY(WriteFile(InstallRoot() + QStringLiteral("/alpha/tool"), "#!/bin/sh\necho alpha\n"));
        QVERIFY(QDir().mkpath(src));
        if (kind == QLatin1String("missing")) {
            QVERIFY(WriteFile(src + QStringLiteral("/other"), "x"));
            QVERIFY(RunOk(QStringLiteral("tar"), {"czf", archive, "other"}, src));
        } else if (kind == QLatin1String("gz")) {
            // The gzip layer is sound, so the first stage succeeds and leaves tool.tar; the second
            // stage then fails on the text inside.
            QVERIFY(WriteFile(src + QStringLiteral("/tool.tar"), "not an archive\n"));
            QVERIFY(RunOk(QStringLiteral("gzip"), {"-k", "tool.tar"}, src));
            QVERIFY(QFile::rename(src + QStringLiteral("/tool.tar.gz"), archive));
        } else if (kind == QLatin1String("link")) {
            // /bin/sh exists and can be run, so following the link would look like a working
            // installation.
            QVERIFY(QFile::link(QStringLiteral("/bin/sh"), src + QStringLiteral("/tool")));
            QVERIFY(RunOk(QStringLiteral("tar"), {"czf", archive, "tool"}, src));
        } else {
            // Built with Python because tar itself strips "../" and the leading slash from names
            // when it packs. Both members print the same word, so it does not matter which of them
            // ends up as "tool".
            QVERIFY(RunOk(QStringLiteral("/usr/bin/python3"),
                         {"-c",
                          "import io,sys,tarfile\n"
                          "t=tarfile.open(sys.argv[1],'w:gz')\n"
                          "for n in ('../tool', sys.argv[2]):\n"
                          "  d=b'#!/bin/sh\\necho climbed\\n'\n"
                          "  i=tarfile.TarInfo(n); i.size=len(d); i.mode=0o644\n"
                          "  t.addfile(i, io.BytesIO(d))\n"
                          "t.close()\n",
                          archive, outside}));
        }
        const QByteArray body = ReadAll(archive);
        QVERIFY(!body.isEmpty());
        // Taken after the sources and the archive are made, so the run itself accounts for any
        // difference later.
        const QStringList before = Listing(mDir->path());
        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Ok(body)}, mServerTls));
        const QString url = server.UrlText(QStringLiteral("/c/tool.tar.gz"));
        Tables(QStringLiteral("tool"), url, Sha(body));
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, url);
            if (!box.isEmpty())
                answerer.AnswerMessageBox(QMessageBox::Ok, box);
            w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), url, QString());
            QVERIFY(WaitIdle());
            QVERIFY(answerer.Done());
        }
        const QString log = Log();
        QVERIFY(ControlsEnabled());
        QVERIFY(!QFileInfo::exists(outside));
        QStringList after = Listing(mDir->path());
        if (installs) {
            const QString found = w.mAddExtensionsIn.value(0).ExeName;
            QVERIFY2(found.startsWith(InstallRoot() + QStringLiteral("/tool/")), qPrintable(log.right(3000)));
            QCOMPARE(RunOut(found, {}), QStringLiteral("climbed\n"));
            const QString fresh = QDir(mDir->path()).relativeFilePath(QFileInfo(found).absolutePath());
            // The new installation is the only change allowed. With its folder and its contents
            // taken out, the listing must equal the one from before; a file written anywhere else
            // below the temporary folder would remain and fail the comparison.
            after.removeIf([&](const QString& p) {
                return p == QStringLiteral("codecs/tool") || p == fresh || p.startsWith(fresh + QLatin1Char('/'));
            });
            QCOMPARE(w.mpLabel->text(), QStringLiteral("Installation complete tool"));
        } else {
            QVERIFY2(log.contains(QStringLiteral("Error: Installing failed tool")), qPrintable(log.right(3000)));
            // A second stage runs once, whatever the first left.
            QVERIFY(log.count(QStringLiteral("Unarchive codec")) <= 2);
            QCOMPARE(w.mpLabel->text(), QStringLiteral("Installation failed tool"));
            // After a failure the entry keeps the bare name, in the window and on disk, so the
            // codec can be offered again.
            QCOMPARE(w.mAddExtensionsIn.value(0).ExeName, QStringLiteral("tool"));
            QCOMPARE(ReadInputCodecTable(w.GetExtInIniFileName()).value(0).ExeName, QStringLiteral("tool"));
            // The empty folder of the codec may stay; nothing in it.
            after.removeAll(QStringLiteral("codecs/tool"));
        }
        // The cache folder is elsewhere; the served archive was made before.
        QCOMPARE(after, before);
    }

    // A table that cannot be saved (its file's place is taken by a folder,
    // which stops root as well): the program is installed, the failure is
    // logged and shown, the other table is saved.
    void installTableNotSaved()
    {
        MainWindow& w = *mWindow;
        TPrograms p;
        QVERIFY(ServePrograms(p, {"tool"}));
        Tables(QStringLiteral("tool"), p.Url("tool"), Sha(TPrograms::Script("tool")));
        // The file has to go first, since a folder cannot be made where a file of that name
        // stands.
        QVERIFY(QFile::remove(w.GetExtInIniFileName()));
        QVERIFY(QDir().mkpath(w.GetExtInIniFileName()));
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, p.Url("tool"));
            // The second box is about the table; the installation itself still ends as complete.
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("could not be saved"));
            w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), p.Url("tool"), QString());
            QVERIFY(WaitIdle());
            QVERIFY(answerer.Done());
        }
        const QString log = Log();
        QVERIFY(log.contains(QStringLiteral("Error: Input codec table not saved")));
        QVERIFY(QFileInfo(w.GetExtInIniFileName()).isDir());
        // cleanup() deletes only files, so the folder would stay in the way of the next test's
        // table.
        QVERIFY(QDir(w.GetExtInIniFileName()).removeRecursively());
        // The window's own copy is updated although its file could not be written, so the codec
        // works for this session.
        const QString found = w.mAddExtensionsIn.value(0).ExeName;
        QVERIFY(found.startsWith(InstallRoot() + QStringLiteral("/tool/")));
        QList<TAdditionalExtensions> out;
        ReadOutputCodecTable(w.GetExtOutIniFileName(), QStringLiteral("as input"), out);
        QCOMPARE(out.value(0).ExeName, found);
        QCOMPARE(w.mpLabel->text(), QStringLiteral("Installation complete tool"));
        QVERIFY(ControlsEnabled());
    }

    // An archiver that is missing, crashes or never ends: the installation
    // ends with the box naming the package, the window idle, the next
    // queued codec offered.
    void archiverFails_data()
    {
        QTest::addColumn<QString>("archiver");
        QTest::addColumn<QString>("reason");
        // The empty text means that no script is written, so the path names no file.
        QTest::newRow("missing") << "" << "does not exist";
        // The shell kills itself with a signal, which QProcess reports as a crash rather than as
        // an exit code.
        QTest::newRow("crashes") << "#!/bin/sh\nkill -SEGV $$\n" << "ended abnormally";
        // Sleeps far beyond the 300 ms limit set below, so the window has to stop it; that ends in
        // the same words as a crash.
        QTest::newRow("hangs") << "#!/bin/sh\nexec sleep 30\n" << "ended abnormally";
    }
    void archiverFails()
    {
        QFETCH(QString, archiver);
        QFETCH(QString, reason);
        MainWindow& w = *mWindow;
        const QString fake = mDir->path() + QStringLiteral("/bin/fake7z");
        if (!archiver.isEmpty())
            QVERIFY(WriteFile(fake, archiver.toUtf8(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        w.mSettings.UnarchiverPath = fake;
        w.mUnarchiveLimitMs = 300;
        const QByteArray body = "PK not really";
        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Ok(body)}, mServerTls));
        const QString url = server.UrlText(QStringLiteral("/c/tool.zip"));
        Tables(QStringLiteral("tool"), url, Sha(body));
        QueueDebianCodec();
        QElapsedTimer sinceEnd;
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, url);
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("p7zip-full"));
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("apt install next-tools"));
            w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), url, QString());
            // Shorter than the 30 s sleep, so a window that waited for the hanging archiver would
            // fail here.
            QVERIFY(WaitIdle(5000));
            QVERIFY(answerer.Done());
            // Box 0 is the offer and box 1 the archiver's error, which has to give the reason
            // besides the package.
            QVERIFY(answerer.Seen().at(1).text.contains(reason));
        }
        QVERIFY(ControlsEnabled());
        QVERIFY(w.mCodecDownloadNames.isEmpty());
        QCOMPARE(w.mpLabel->text(), QStringLiteral("Installation failed tool"));
        QCOMPARE(Listing(Downloads()), QStringList());
        // The archiver that hung must have been ended, not just left behind.
        QCOMPARE(w.mProcess.state(), QProcess::NotRunning);
    }

    // An archiver that ends with a code other than 0 has failed, whatever it
    // left: 7z ends with 2 on a full disk or a cut archive and leaves a piece
    // of the program. Nothing is installed: the fresh folder goes, both
    // tables and the older installation stay byte for byte, and the box and
    // the log say why.
    void archiverExitsNonZero_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("archiver leaves a piece and ends with 2") << "fake";
        QTest::newRow("7z on a tar.gz cut in half") << "cut";
    }
    void archiverExitsNonZero()
    {
        QFETCH(QString, kind);
        MainWindow& w = *mWindow;
        QString path = QStringLiteral("/c/tool.zip");
        QByteArray body = "PK not really";
        if (kind == QLatin1String("fake")) {
            const QString fake = mDir->path() + QStringLiteral("/bin/full7z");
            // The script looks for the "-o" argument as the window passes it and writes into that
            // folder a "tool" that would really run, followed by 1 MiB of zeros. Only the exit
            // code tells that it is incomplete, so an installer that merely looks for the file
            // would accept it.
            QVERIFY(WriteFile(fake,
                              "#!/bin/sh\n"
                              "for a in \"$@\"; do case \"$a\" in -o*) out=\"${a#-o}\";; esac; done\n"
                              "printf '#!/bin/sh\\necho cut\\n' > \"$out/tool\"\n"
                              "head -c 1048576 /dev/zero >> \"$out/tool\"\n"
                              "echo 'ERROR: There is not enough space on the disk' >&2\n"
                              "exit 2\n",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            w.mSettings.UnarchiverPath = fake;
        } else {
            // A 4 MiB program (a script and bytes that do not compress),
            // packed by tar and gzip and served cut in half.
            const QString src = mDir->path() + QStringLiteral("/src");
            // The "exit 0" stops the shell before it reaches the bytes that follow.
            QByteArray program = "#!/bin/sh\necho '" + kToolLine + "'\nexit 0\n";
            // Each hash adds 32 bytes that look random but are the same in each run, about 131000
            // rounds for 4 MiB.
            for (int i = 0; program.size() < 4 * 1024 * 1024; ++i)
                program += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256);
            QVERIFY(WriteFile(src + QStringLiteral("/tool"), program, QFile::ReadOwner | QFile::WriteOwner));
            QVERIFY(RunOk(QStringLiteral("tar"), {"czf", mDir->path() + QStringLiteral("/whole.tar.gz"), "tool"}, src));
            const QByteArray whole = ReadAll(mDir->path() + QStringLiteral("/whole.tar.gz"));
            // Confirms that the packing saved nothing, so half of the archive really ends in the
            // middle of the program.
            QVERIFY(whole.size() > 4 * 1024 * 1024);
            body = whole.left(whole.size() / 2);
            path = QStringLiteral("/c/tool.tar.gz");
        }
        const QByteArray olderScript = "#!/bin/sh\necho older\n";
        const QString older = InstallRoot() + QStringLiteral("/tool/20200101-000000000/tool");
        // Can be run, unlike the older copy in install(), because it is started after the failed
        // update.
        QVERIFY(WriteFile(older, olderScript, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        THttpResponder server;
        QVERIFY(server.StartTls({TExchange::Ok(body)}, mServerTls));
        const QString url = server.UrlText(path);
        // The checksum is that of the cut body, so the download is accepted and the damage is left
        // for the archiver to find.
        Tables(QStringLiteral("tool"), url, Sha(body));
        // The tables as an outside tool sums them before the run.
        const QStringList tables{w.GetExtInIniFileName(), w.GetExtOutIniFileName()};
        const QString sumsBefore = RunOut(QStringLiteral("sha256sum"), tables);
        // Two failed sums would compare equal later, so the first one has to be a real one.
        QVERIFY(!sumsBefore.startsWith(QStringLiteral("(failed)")));
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, url);
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("ended with code 2"));
            w.StartDownloadCodec(QStringLiteral("TL"), QStringLiteral("tool"), url, QString());
            QVERIFY(WaitIdle());
            QVERIFY2(answerer.Done(), qPrintable(Log().right(3000)));
            // The archiver is there and did run, so advice to install its package would mislead
            // the user.
            QVERIFY(!answerer.Seen().at(1).text.contains(QStringLiteral("p7zip-full")));
        }
        const QString log = Log();
        QVERIFY2(log.contains(QStringLiteral("ended with code 2: the unpacking failed")), qPrintable(log.right(3000)));
        QVERIFY(!log.contains(QStringLiteral("Installation complete")));
        QCOMPARE(w.mpLabel->text(), QStringLiteral("Installation failed tool"));
        // Only the older installation is left, unchanged, and it still runs.
        QCOMPARE(Listing(InstallRoot()), (QStringList{"tool", "tool/20200101-000000000",
                                                      "tool/20200101-000000000/tool"}));
        QCOMPARE(RunOut(older, {}), QStringLiteral("older\n"));
        QCOMPARE(RunOut(QStringLiteral("sha256sum"), tables), sumsBefore);
        QCOMPARE(w.mAddExtensionsIn.value(0).ExeName, QStringLiteral("tool"));
        QCOMPARE(w.mAddExtensionsOut.value(6).ExeName, QStringLiteral("tool"));
        QCOMPARE(Listing(Downloads()), QStringList());
        QVERIFY(ControlsEnabled());
    }

    // New inputs need A, B and C: A is offered, its end offers B, which is
    // declined; C stays queued.
    void continuationQueue()
    {
        MainWindow& w = *mWindow;
        TPrograms p;
        QVERIFY(ServePrograms(p, {"toola", "toolb", "toolc"}));
        // Three extensions with a program each, so the three inputs below need three different
        // downloads.
        QVERIFY(SaveInputCodecTable(w.GetExtInIniFileName(), {Served(p, "xa", "toola"), Served(p, "xb", "toolb"),
                                                               Served(p, "xc", "toolc")}));
        QVERIFY(SaveOutputCodecTable(w.GetExtOutIniFileName(), {}));
        w.LoadAddOutExtentions(false, QString(), QString());
        w.CheckCodecsForDownloading();
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, p.Url("toola"));
        // Declining takes two answers, one to the offer and one to the question that follows it.
        answerer.AnswerMessageBox(QMessageBox::Cancel, p.Url("toolb"));
        answerer.AnswerMessageBox(QMessageBox::Cancel, QStringLiteral("Do you want to automatically download"));
        w.CheckCodecsOfNewInputs({"/m/1.xa", "/m/2.xb", "/m/3.xc"}, QStringLiteral("t"));
        QVERIFY(WaitFor([&] { return answerer.Done() && !w.mCodecDownloadRunning; }));
        // Only the first program was fetched: the one declined and the one still waiting caused no
        // request.
        QCOMPARE(Targets(p.Server), QStringList{"/toola"});
        // The declined codec has left the queue, and the one behind it waits without being
        // offered.
        QCOMPARE(w.mCodecDownloadPrograms, QStringList{"toolc"});
        QVERIFY(w.mAddExtensionsIn.value(0).ExeName.startsWith(InstallRoot() + QStringLiteral("/toola/")));
        QCOMPARE(w.mAddExtensionsIn.value(1).ExeName, QStringLiteral("toolb"));
        QVERIFY(ControlsEnabled());
    }

    // After an SACD extractor the missing DFF decoder is offered next.
    void continuationDffAfterExtractor()
    {
        MainWindow& w = *mWindow;
        TPrograms p;
        QVERIFY(ServePrograms(p, {"sacd_extract", "dffdec"}));
        QVERIFY(SaveInputCodecTable(w.GetExtInIniFileName(),
                                    {Served(p, "iso", "sacd_extract"), Served(p, "dff", "dffdec")}));
        QVERIFY(SaveOutputCodecTable(w.GetExtOutIniFileName(), {}));
        w.LoadAddOutExtentions(false, QString(), QString());
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, p.Url("sacd_extract"));
        // No one queued this box: the window itself has to notice after the extractor that the
        // decoder is missing.
        answerer.AnswerMessageBox(QMessageBox::Ok, p.Url("dffdec"));
        w.StartDownloadCodec(QStringLiteral("ISO"), QStringLiteral("sacd_extract"), p.Url("sacd_extract"), QString());
        QVERIFY(WaitFor([&] { return answerer.Done() && !w.mCodecDownloadRunning; }));
        QCOMPARE(Targets(p.Server), (QStringList{"/sacd_extract", "/dffdec"}));
        QVERIFY(Log().contains(QStringLiteral("Found necessary of DFF decoder")));
        // Found by extension instead of by place, so the check does not depend on the order of the
        // window's list.
        QString dff;
        for (const TAdditionalExtensions& e : w.mAddExtensionsIn)
            if (e.NameExtension == QLatin1String("dff"))
                dff = e.ExeName;
        QVERIFY2(dff.startsWith(InstallRoot() + QStringLiteral("/dffdec/")), qPrintable(dff));
        // The script prints its own name, so this is the decoder and not a second copy of the
        // extractor.
        QCOMPARE(RunOut(dff, {}), QStringLiteral("dffdec\n"));
    }

    // An encoder and its metadata writer both missing: the encoder first,
    // then the writer with the default message, installed into the writer
    // column only (an input entry naming the same program keeps it).
    void continuationMetaWriter()
    {
        MainWindow& w = *mWindow;
        TPrograms p;
        QVERIFY(ServePrograms(p, {"enc", "writer"}));
        TAdditionalExtensions encoder = Served(p, "m4x", "enc");
        // The writer has its own address and checksum in the encoder's entry, apart from those of
        // the encoder.
        encoder.MetaWriterExeName = QStringLiteral("writer");
        encoder.MetaWriterDownloadURL = p.Url("writer");
        encoder.MetaWriterDownloadSHA256 = Sha(TPrograms::Script("writer"));
        encoder.MetaWriterParams = QStringLiteral("%outputfile%");
        // The same program name in an ordinary codec column, with no address. It must stay the
        // bare name when the writer is installed.
        QVERIFY(SaveInputCodecTable(w.GetExtInIniFileName(), {Entry("wr", "writer", QString(), QString())}));
        QVERIFY(SaveOutputCodecTable(w.GetExtOutIniFileName(), {encoder}));
        w.LoadAddOutExtentions(false, QString(), QString());
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, p.Url("enc"));
        // The writer's box carries the default message instead of an address, so the answer is
        // matched by that text.
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("automatic codec downloading and installing is required"));
        // Place 6 is the added encoder. The choice is refused for now because its programs are
        // missing, and the refusal starts the first download.
        QVERIFY(!w.OutFormatCmbcurrentIndexChangedAdd(6));
        QVERIFY(WaitFor([&] { return answerer.Done() && !w.mCodecDownloadRunning; }));
        QCOMPARE(answerer.Seen().at(1).title, QStringLiteral("Need download codec (writer)"));
        QCOMPARE(Targets(p.Server), (QStringList{"/enc", "/writer"}));
        const TAdditionalExtensions out = w.mAddExtensionsOut.value(6);
        QVERIFY(out.ExeName.startsWith(InstallRoot() + QStringLiteral("/enc/")));
        QVERIFY(out.MetaWriterExeName.startsWith(InstallRoot() + QStringLiteral("/writer/")));
        QCOMPARE(w.mAddExtensionsIn.value(0).ExeName, QStringLiteral("writer"));
        QList<TAdditionalExtensions> back;
        ReadOutputCodecTable(w.GetExtOutIniFileName(), QStringLiteral("as input"), back);
        // Read back from disk, so the writer's path was saved and not just set in the window.
        QCOMPARE(back.value(0).MetaWriterExeName, out.MetaWriterExeName);
        QVERIFY(!w.mNeedMetaWriterDownload);
    }

    // A metadata writer whose download failed leaves its marks; the next
    // ordinary codec of the same program name still goes into ExeName.
    void failedMetaWriterThenCodec()
    {
        MainWindow& w = *mWindow;
        TPrograms p;
        QVERIFY(ServePrograms(p, {"writer"}, {"writer-gone"}));
        // The encoder itself exists, so only the metadata writer is missing and is offered
        // straight away.
        TAdditionalExtensions encoder = Entry("m4x", "/bin/true", QString(), QString());
        encoder.MetaWriterExeName = QStringLiteral("writer");
        encoder.MetaWriterDownloadURL = p.Url("writer-gone");
        encoder.MetaWriterDownloadSHA256 = Sha("anything");
        encoder.MetaWriterParams = QStringLiteral("%outputfile%");
        QVERIFY(SaveInputCodecTable(w.GetExtInIniFileName(), {Served(p, "wr", "writer")}));
        QVERIFY(SaveOutputCodecTable(w.GetExtOutIniFileName(), {encoder}));
        w.LoadAddOutExtentions(false, QString(), QString());
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, p.Url("writer-gone"));
            // The server answers 404 for the writer's address, which Qt reports as error 203.
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Network error code (203)"));
            QVERIFY(!w.OutFormatCmbcurrentIndexChangedAdd(6));
            QVERIFY(WaitFor([&] { return answerer.Done() && !w.mCodecDownloadRunning; }));
        }
        // The mark left by the failed download is the starting point for the second half; without
        // it the rest would prove nothing.
        QVERIFY(w.mMetaWriterDownloadStarted);
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Ok, p.Url("writer"));
            w.StartDownloadCodec(QStringLiteral("WR"), QStringLiteral("writer"), p.Url("writer"), QString());
            QVERIFY(WaitFor([&] { return answerer.Done() && !w.mCodecDownloadRunning; }));
        }
        // The path belongs in the column of the codec asked for this time, and the writer column
        // keeps its bare name although the program is called the same.
        QVERIFY(w.mAddExtensionsIn.value(0).ExeName.startsWith(InstallRoot() + QStringLiteral("/writer/")));
        QCOMPARE(w.mAddExtensionsOut.value(6).MetaWriterExeName, QStringLiteral("writer"));
    }

    // The help link of a download error names the guide only when there is one.
    void errorReportLink_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("no guide host") << QString();
        QTest::newRow("guide host") << QStringLiteral("guide.test");
    }
    void errorReportLink()
    {
        QFETCH(QString, host);
        SetGuideHostForTests(host);
        TModalAnswerer answerer;
        // The expected text has the angle brackets escaped: the message is shown as rich text,
        // where a raw "<x>" would be taken for a tag.
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Download error(s): Network error code (5) &lt;x&gt;"));
        mWindow->onDownloadErrorAppear(QStringLiteral("Network error code (5) <x>"));
        // Put back before the checks, because a failed check leaves the function at once and the
        // host would stay set for the tests after it.
        SetGuideHostForTests(std::nullopt);
        QVERIFY(answerer.Done());
        // With a host both the address and the link's words must be there, without one neither, so
        // no row may show a link that leads nowhere.
        QCOMPARE(answerer.Seen().at(0).text.contains(QStringLiteral("https://guide.test/")), !host.isEmpty());
        QCOMPARE(answerer.Seen().at(0).text.contains(QStringLiteral("here &gt;&gt;")), !host.isEmpty());
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppCodecDownload)
#include "tst_app_codecdownload.moc"
