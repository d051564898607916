// Updates, news and tools in the window: when a check starts and what it
// shows, the news page and its read marks across starts, the new-version
// dialog, the verified installer moved to the download folder; the Tools
// dialog (its lists, search states, downmix and clipping tabs, guide links)
// and what the Tools button takes back from it. The responder on loopback is
// the update server; the desktop's openers are recorded, never run.

#include "app/settings/settingsguidetopics.h"
#include "app/settings/settingsstore.h"
#include "platform/net/networkaccess.h"
#include "app/tools/searchfilter.h"
#include "app/tools/tnewverdialog.h"
#include "app/tools/ttoolsdialog.h"
#include "app/tools/tupdater.h"
#include "app/window/guidehost.h"
#include "app/window/mainwindow.h"
#include "app/window/tlabelclicked.h"
#include "guitest.h"
#include "httpresponder.h"
#include "judges.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "ui_tnewverdialog.h"
#include "urlrecorder.h"
#include "windowtestlog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Searches the whole tree below the parent by object name. A missing name gives a warning and a
// null pointer, and since callers use the result unchecked, the warning in the output tells which
// name was gone when a test crashes there.
template <typename T>
T* Child(QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qWarning("no child %s", name);
    return child;
}

// The texts come in row order, so comparing the result with a literal list checks the order of the
// rows as well as their contents.
QStringList ListTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Sets just the name extension, which is what the dialog's extension list is tested on; the other
// fields keep their defaults.
TAdditionalExtensions Codec(const QString& extension)
{
    TAdditionalExtensions entry;
    entry.NameExtension = extension;
    return entry;
}

// Writes a single byte, so the path exists as a non-empty file. An existing file of that name is
// truncated first. False means that the open or the write failed.
bool MakeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

using httptest::TExchange;
using httptest::THttpResponder;
using httptest::TScript;

namespace {

// These constants serve twice: they bind a scripted answer to its request through For(), and they
// make up the expected request lists. A changed path in the updater therefore shows up as a
// mismatch in the targets.
const QByteArray kVer = "/mscn/prices/ver.php";
const QByteArray kDesc = "/mscn/prices/ver-desc.txt";
const QByteArray kInfo = "/mscn/prices/infodata.txt";
const QByteArray kInstaller = "/mscn/prices/tarnwell-linux-x86_64.tar.gz";
const QByteArray kSums = "/mscn/prices/tarnwell-linux-x86_64.tar.gz.sha256";

// The text is put in unescaped, so a caller can pass markup such as a link. The closing line feed
// lets several items be joined with + into one news page.
QString NewsItem(const QString& date, const QString& text)
{
    return QStringLiteral("<news><date>") + date + QStringLiteral("</date><newstext>") + text
           + QStringLiteral("</newstext></news>\n");
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each test
// function and each of its data rows. The slots share the URL recorder, the log file, the network
// manager and the settings store, so a test that reads one of these must reset it or set its own
// marker in it first.
class TstAppToolsWindow : public QObject
{
    Q_OBJECT

    // A window after its first show, its updater on the process-wide
    // manager as the program makes it.
    struct TRig
    {
        std::unique_ptr<MainWindow> window;
        QStringList log; // the updater's log lines

        // The log lambda holds a pointer to this rig, so a rig has to stay where it was built and
        // is used as a local variable. The context object only bounds how long the connection may
        // live.
        explicit TRig(QObject* context)
        {
            window = NewTestWindow();
            // A server another test stored must not be asked at the first show.
            window->mSettings.UpdateServer.clear();
            // Runs what the window queued while it was made, with the server already cleared. The
            // log is connected after this, so it holds what happens from here on and not the lines
            // of the first show.
            QCoreApplication::processEvents();
            QObject::connect(window->mUpdater, &TUpdater::LogMessage, context,
                             [this](QString line) { log << line; });
            // Each rig downloads into a temporary folder of its own, so a file left by one test
            // cannot be found by the next.
            window->mSettings.CacheDir = mCache.path();
            // With no stored date, a periodic check counts as the first one, whatever an earlier
            // window had stored.
            window->mSettings.DateLastCheckUpdate.clear();
        }
        QTabWidget* Tabs() const { return window->ui->FileAndInfoTab; }
        // Looks the page up by its title at the time of the call, so tests do not depend on the
        // order of the tabs.
        int InfoTab() const { return MainWindow::SearchTabByName(Tabs(), QStringLiteral("Your Info")); }

    private:
        QTemporaryDir mCache;
    };

    // Receives the URLs that would go to the desktop. It is registered by pointer in
    // initTestCase() and emptied in init(), so its list covers one data row.
    TUrlRecorder mOpened;

    QString DownloadFolder() const { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

    // A verified installer fetched by the updater into `rig`'s cache; its
    // path, the payload in *payload.
    static TScript InstallerScript(const QByteArray& version, QByteArray* payload)
    {
        *payload = QByteArray("tarnwell archive ") + QByteArray(5000, 'x');
        // The digest is taken from the very payload the responder serves, so the updater's
        // comparison succeeds. The sums line below follows the layout of sha256sum: 64 hex digits,
        // two blanks, the file name.
        const QByteArray digest = QCryptographicHash::hash(*payload, QCryptographicHash::Sha256).toHex();
        return {TExchange::Ok(version).For(kVer), TExchange::Ok("<b>Faster</b>").For(kDesc),
                TExchange::Ok(digest + "  tarnwell-linux-x86_64.tar.gz\n").For(kSums),
                TExchange::Ok(*payload).For(kInstaller)};
    }

private slots:
    // The scope has to come first, because the global manager checked next exists only while the
    // scope does. The handlers are set before a test can open a link, so no browser or file
    // manager starts.
    void initTestCase()
    {
        mNetwork = std::make_unique<TNetworkAccessScope>();
        QVERIFY(gNetworkAccessManager);
        // Requests to the responder on loopback must go straight to it; a proxy configured on the
        // machine would otherwise take them.
        gNetworkAccessManager->setProxy(QNetworkProxy::NoProxy);
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &mOpened, "open");
        // The installer's OK closes the window; the test goes on.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // QDesktopServices keeps a plain pointer to the recorder, so the handlers are removed while
    // the recorder still exists. The network scope ends here too, rather than whenever the test
    // object is destroyed.
    void cleanupTestCase()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        mNetwork.reset();
    }

    void init()
    {
        // A server an earlier test stored (its responder gone) must not be
        // asked by the next window's first show.
        std::unique_ptr<QSettings> store(NewSettingsStore(QString(), nullptr));
        store->remove(QStringLiteral("Main Settings/UpdateServer"));
        // Writes the removal out at once, so that the next window, which reads the store through
        // another settings object, does not see the old server.
        store->sync();
        mOpened.opened.clear();
        // Drops a guide host that a test had set. Doing it here also covers a test that failed
        // before it reached its own reset.
        SetGuideHostForTests(std::nullopt);
    }

    void startUpdate_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("info");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("box"); // the message box's text; empty: none
        // Only the beginning of the box's text.
        const QString latest = QStringLiteral("You have the latest version ");
        // Period 3 turns the version check off and info 0 the news, so nothing is asked. The next
        // row has the same settings, and the request from the menu alone makes the version check
        // run.
        QTest::newRow("never, no news, not asked") << 3 << 0 << false << true << QStringList() << QString();
        QTest::newRow("never, no news, from the menu")
            << 3 << 0 << true << true << QStringList{kVer, kDesc} << latest;
        QTest::newRow("news only") << 3 << 1 << false << true << QStringList{kInfo} << QString();
        // Both version files are fetched, yet no box appears: the user did not ask, and the stored
        // due time is only being set up.
        QTest::newRow("weekly, first check: nothing presented")
            << 1 << 0 << false << true << QStringList{kVer, kDesc} << QString();
        // With no server a box appears only when the user asked. The row after this one differs in
        // that alone and expects silence, with just a log line to show for it.
        QTest::newRow("no server, asked") << 1 << 1 << true << false << QStringList()
                                          << QStringLiteral("No update server is configured.");
        QTest::newRow("no server, not asked") << 1 << 1 << false << false << QStringList() << QString();
    }
    // Runs one combination of settings against the responder and checks all its effects: the tab
    // switched to, the requests in order, the message box, the start button, the log and the
    // stored date.
    void startUpdate()
    {
        QFETCH(int, period);
        QFETCH(int, info);
        QFETCH(bool, user);
        QFETCH(bool, server);
        QFETCH(QStringList, targets);
        QFETCH(QString, box);
        THttpResponder responder;
        QVERIFY(responder.Start({TExchange::Ok(NewsItem("2026-01-01 1000", "Hello").toUtf8()).For(kInfo),
                                 TExchange::Ok("13.4.0").For(kVer), TExchange::Ok("same").For(kDesc)}));
        TRig rig(this);
        MainWindow& w = *rig.window;
        // Starts on the first tab, so that finding the second one current afterwards shows that a
        // check began.
        rig.Tabs()->setCurrentIndex(0);
        w.mSettings.CheckUpdPeriod = period;
        w.mSettings.CheckInfo = info;
        w.mSettings.UpdateServer = server ? responder.UrlText(QString()) : QString();
        // Disabled by hand so that the check after the box can tell that the window enabled it
        // again.
        w.ui->StartBt->setEnabled(false);
        TModalAnswerer answerer;
        if (!box.isEmpty())
            answerer.AnswerMessageBox(QMessageBox::Ok, box);
        // onStartUpdate() is the menu's way in and marks the check as asked for by the user;
        // StartUpdate() is the program's own and stays quiet when there is nothing new.
        if (user)
            w.onStartUpdate();
        else
            w.StartUpdate();
        // A check begins unless all three reasons are absent. For the row 'news only' the period
        // is 3 but info is 1, so it begins and the tab changes. The rows without a server also
        // begin and switch the tab, though they never send a request.
        const bool runs = period != 3 || info != 0 || user;
        QCOMPARE(rig.Tabs()->currentIndex(), runs ? 1 : 0);
        QTRY_COMPARE(responder.RequestCount(), int(targets.size()));
        // For rows that expect no request the count of 0 matches at once, so this wait gives an
        // unwanted request the time to arrive before the list is compared. It catches a surplus
        // request in the other rows too.
        QTest::qWait(300);
        QStringList got;
        for (const auto& request : responder.Requests())
            got << QString::fromLatin1(request.Target);
        QCOMPARE(got, targets);
        QVERIFY(answerer.Done());
        if (!box.isEmpty()) {
            QCOMPARE(answerer.Seen().first().title, QStringLiteral("Version info"));
            QVERIFY(w.ui->StartBt->isEnabled());
        } else {
            QVERIFY(answerer.Seen().isEmpty());
        }
        if (!server && runs)
            QVERIFY2(rig.log.endsWith(QStringLiteral("Update server not configured")), qPrintable(rig.log.join('\n')));
        // The weekly first check stores its due time, a week ahead.
        if (period == 1 && server && !user)
            QCOMPARE(QDateTime::fromString(w.mSettings.DateLastCheckUpdate, Qt::TextDate).daysTo(
                         QDateTime::currentDateTime()),
                     -7);
    }

    // Versions as the updater hands them: the dialog only for a newer one.
    void versions_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("box");
        QTest::newRow("13.4.0.1 is newer") << "13.4.0.1" << false << true << false;
        QTest::newRow("13.4 is the same") << "13.4" << false << false << false;
        QTest::newRow("13.4 is the same, asked") << "13.4" << true << false << true;
        // A version that cannot be decoded is handled like one that is not newer: silent for an
        // automatic check, and the 'latest version' box when the user asked.
        QTest::newRow("undecodable") << "soon" << false << false << false;
        QTest::newRow("undecodable, asked") << "soon" << true << false << true;
    }
    // Calls the window's result slot directly, without updater or responder, so each row depends
    // on the version texts and the user flag alone.
    void versions()
    {
        QFETCH(QString, latest);
        QFETCH(bool, user);
        QFETCH(bool, dialog);
        QFETCH(bool, box);
        TRig rig(this);
        MainWindow& w = *rig.window;
        w.mUserUpdateCheck = user;
        w.mSettings.CheckUpdPeriod = 0;
        // Three days back is far outside the 60 seconds allowed at the end, so the test passes
        // only if the slot stored a new time.
        w.mSettings.DateLastCheckUpdate = QDateTime::currentDateTime().addDays(-3).toString(Qt::TextDate);
        // Emptied so that the text at the end shows whether this call offered the installer.
        w.mpLabel->setText(QString());
        TModalAnswerer answerer;
        QString label;
        // The label is copied while the dialog is open, because the dialog belongs to the slot and
        // may be gone once the slot returns. Rejecting it leaves the download unrequested, which
        // the installerStarts count confirms.
        if (dialog)
            answerer.AnswerDialog(QStringLiteral("TNewVerDialog"), [&label](QDialog* d) {
                label = d->findChild<QLabel*>(QStringLiteral("InfoLb"))->text();
                d->reject();
            });
        if (box)
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("You have the latest version "));
        int installerStarts = 0;
        connect(&w, &MainWindow::StartDownloadInstaller, this, [&installerStarts] { ++installerStarts; });
        w.onResultVersionRequest(QStringLiteral("13.4.0"), latest, latest, QStringLiteral("Notes"));
        QVERIFY(answerer.Done());
        QCOMPARE(installerStarts, 0); // closed without the button
        if (dialog) {
            QCOMPARE(label, "You have version 13.4.0.<br />Latest version is " + latest + ".<br />Notes<br />");
            QCOMPARE(w.mpLabel->text(), QStringLiteral("Download installer"));
            QCOMPARE(w.mpLabel->toolTip(), QStringLiteral("Download installer"));
            QCOMPARE(rig.Tabs()->currentIndex(), 1);
        } else {
            QVERIFY(w.mpLabel->text().isEmpty());
        }
        // A presented result stores when it was presented.
        const QDateTime stored = QDateTime::fromString(w.mSettings.DateLastCheckUpdate, Qt::TextDate);
        // Checked for every row, so a result that shows neither dialog nor box, such as 13.4 when
        // not asked, stores the time as well. The minute of tolerance covers slow runs and the
        // whole seconds of the text format.
        QVERIFY(qAbs(stored.secsTo(QDateTime::currentDateTime())) < 60);
    }

    // The whole way: a newer version, the dialog's button, one installer
    // chain, the verified file moved to the download folder under a free
    // name, the folder opened, the window closed.
    void installerEndToEnd()
    {
        QByteArray payload;
        THttpResponder responder;
        QVERIFY(responder.Start(InstallerScript("13.4.0.1", &payload)));
        TRig rig(this);
        MainWindow& w = *rig.window;
        // The window is really shown, since its disappearance is what later tells that the
        // installer step has finished.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Marked as asked for by the user, so the check runs whatever the period and the stored
        // date say. News is switched off to keep its request out of the expected list.
        w.mUserUpdateCheck = true;
        w.mSettings.CheckInfo = 0;
        w.mSettings.UpdateServer = responder.UrlText(QString());
        QDir().mkpath(DownloadFolder());
        // A file already holding the installer's name forces the window to look for a free one.
        // The inner block closes it before the update starts, so its contents are on disk.
        const QString taken = DownloadFolder() + QStringLiteral("/tarnwell-linux-x86_64.tar.gz");
        {
            QFile old(taken);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        // Two modal windows follow one another: the version dialog, where the download button is
        // pressed, and the question after the verified download. The answers are queued before
        // StartUpdate() because the later code runs from within the event loop.
        TModalAnswerer answerer;
        answerer.AnswerDialog(QStringLiteral("TNewVerDialog"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("DownloadLatestBt"))->click();
        });
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Close application and install?"));
        w.StartUpdate();
        // The whole chain of requests, the check of the digest, the second box and the move run
        // inside this wait; the OK in that box closes the window.
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
        QVERIFY(answerer.Done());
        // Index 1 is the second box seen; index 0 is the version dialog.
        QCOMPARE(answerer.Seen().at(1).title, QStringLiteral("Installer successfully downloaded"));

        // Requests that the responder marks as repeats are left out, so a resend does not upset
        // the comparison. The checksum file must be asked for before the archive itself, and each
        // of them once.
        QStringList got;
        for (const auto& request : responder.Requests())
            if (!request.Repeat)
                got << QString::fromLatin1(request.Target);
        QCOMPARE(got, (QStringList{kVer, kDesc, kSums, kInstaller}));
        // The older file is untouched; the new one takes " (2)".
        QFile old(taken);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older"));
        // An external program computes the digest of the placed file, so the result does not rest
        // on the hash code that the test and the program share. The first 64 characters of its
        // output are the digest, followed by the name.
        const QString placed = DownloadFolder() + QStringLiteral("/tarnwell-linux-x86_64 (2).tar.gz");
        const judges::TRun sum = judges::Run(QStringLiteral("sha256sum"), {placed});
        QVERIFY2(sum.Ok(), qPrintable(sum.Failure()));
        QCOMPARE(sum.Out.left(64), QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());
        // The cache must not keep a copy: the file is moved, not duplicated.
        QVERIFY(!QFileInfo::exists(w.mSettings.CacheDir + QStringLiteral("/tarnwell-linux-x86_64.tar.gz")));
        // The folder is opened, never the file.
        QCOMPARE(mOpened.opened, QList<QUrl>{QUrl::fromLocalFile(DownloadFolder())});
        // A single success line proves that one button press started one download and not several
        // side by side.
        QTRY_VERIFY(rig.log.filter(QStringLiteral("Installer download success")).size() == 1);
        // Log lines reach the file when the view is flushed, so this call has to come before the
        // file is read.
        w.onLogToScreen();
        QFile logFile(mLogFile);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(logFile.readAll()).contains(QStringLiteral("Uj6146579r")));
        // Both files lie in the download folder, which outlives the test. A leftover ' (2)' would
        // make the next run pick another name and miss the one expected here.
        QFile::remove(taken);
        QFile::remove(placed);
    }

    // The user declines after the download: the controls come back, the file stays where it was
    // and no folder is opened.
    void installerCancelled()
    {
        TRig rig(this);
        MainWindow& w = *rig.window;
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("tarnwell-linux-x86_64.tar.gz"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The controls are switched off as they would be during a download; the test then sees
        // whether the slot restores them. One button is set directly and the others through the
        // window's own method, and both ways must be undone.
        w.ui->StartBt->setEnabled(false);
        w.setEnableControls(false);
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Cancel, QStringLiteral("Close application and install?"));
        w.onResultDownloadInstaller(file, QString());
        QVERIFY(answerer.Done());
        QVERIFY(w.ui->StartBt->isEnabled());
        QVERIFY(w.ui->OpenSourFileBt->isEnabled());
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(mOpened.opened.isEmpty());
    }

    void installerFailed_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("with a guide host") << "guide.example";
        QTest::newRow("without a guide host") << "";
    }
    // Hands the window a failure, which is an empty path together with an error text, and compares
    // the whole message, once with the guide phrase as a link and once as plain text.
    void installerFailed()
    {
        QFETCH(QString, host);
        SetGuideHostForTests(host);
        TRig rig(this);
        MainWindow& w = *rig.window;
        w.ui->StartBt->setEnabled(false);
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Installer download error."));
        // The error text holds angle brackets on purpose. The box shows rich text, so <b> has to
        // arrive as &lt;b&gt; or it would be read as markup and vanish from the message.
        w.onResultDownloadInstaller(QString(), QStringLiteral("Checksum mismatch (https://u.example/a<b>)"));
        QVERIFY(answerer.Done());
        const QString text = answerer.Seen().first().text;
        QCOMPARE(answerer.Seen().first().title, QStringLiteral("Installer download error"));
        const QString head = QStringLiteral("Installer download error.<br />Checksum mismatch "
                                            "(https://u.example/a&lt;b&gt;)<br />Read about ");
        if (host.isEmpty())
            QCOMPARE(text, head + QStringLiteral("what can be done &gt;&gt;"));
        else
            QCOMPARE(text, head + QStringLiteral("<a href=\"https://guide.example/content/how-update-tarnwell"
                                                 "#trouble-updating\">what can be done &gt;&gt;</a>"));
        QVERIFY(w.ui->StartBt->isEnabled());
        SetGuideHostForTests(std::nullopt);
    }

    // A move that cannot be made: the error box, the controls back, the
    // window open.
    void installerMoveFails()
    {
        // The path handed over lies in the rig's empty cache folder, so the move has no source.
        // The user's OK comes first and the error box second, and the answers are queued in that
        // order.
        TRig rig(this);
        MainWindow& w = *rig.window;
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Close application and install?"));
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("The downloaded file is gone"));
        w.show();
        w.onResultDownloadInstaller(w.mSettings.CacheDir + QStringLiteral("/missing.tar.gz"), QString());
        QVERIFY(answerer.Done());
        QVERIFY(w.isVisible());
        QVERIFY(mOpened.opened.isEmpty());
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("line");
        // The percentage is rounded, not cut: 2 of 3 bytes is 66.67 and shows as 67%. A total of 0
        // or -1 allows no division and shows as --%. The value -1 is what Qt reports when the size
        // of a download is unknown.
        QTest::newRow("half") << qint64(50) << qint64(100) << true << "Download installer 50% (50/100)";
        QTest::newRow("rounded") << qint64(2) << qint64(3) << true << "Download installer 67% (2/3)";
        QTest::newRow("no total") << qint64(7) << qint64(0) << true << "Download installer --% (7/0)";
        QTest::newRow("no size announced") << qint64(7) << qint64(-1) << true << "Download installer --% (7/-1)";
        QTest::newRow("not the installer") << qint64(7) << qint64(9) << false << "";
    }
    void progress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(bool, installer);
        QFETCH(QString, line);
        TRig rig(this);
        MainWindow& w = *rig.window;
        // The tests write to one log file, so each row first logs a line of its own. Taking the
        // part after that marker keeps the lines of earlier rows, which look alike, out of the
        // comparison.
        const QString marker = QStringLiteral("progress marker %1").arg(QTest::currentDataTag());
        w.onLogMessage(marker, QDateTime::currentDateTime());
        w.onDownloadUpdProgress(received, total, installer);
        w.onLogToScreen();
        QFile logFile(mLogFile);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString after = QString::fromUtf8(logFile.readAll()).section(marker, 1);
        if (line.isEmpty())
            QVERIFY(!after.contains(QStringLiteral("Download installer")));
        else
            QVERIFY2(after.contains(line), qPrintable(after));
    }

    // Walks one window through four cases in turn: a valid item, no valid item, news switched off,
    // and the page removed. Each step relies on the page and the read list as the step before left
    // them.
    void newsInWindow()
    {
        TRig rig(this);
        MainWindow& w = *rig.window;
        // With an empty read list the item's date counts as unread, which is the condition for the
        // icon on the tab.
        w.mSettings.ReadDataList.clear();
        const int tab = rig.InfoTab();
        QVERIFY(tab >= 0);
        // The link in the item has to be rendered, so the plain text reads 'First more' without
        // tags. The date 2026-03-01 appears turned round as 01.03.2026.
        w.onResultInfoRequest(NewsItem("2026-03-01 1200", "First <a href=\"https://n.example/\">more</a>"));
        QVERIFY(w.ui->InfoBrowser->toPlainText().contains(QStringLiteral("01.03.2026")));
        QVERIFY(w.ui->InfoBrowser->toPlainText().contains(QStringLiteral("First more")));
        // The expected icon has half the picture's width and height. The check for a null pixmap
        // makes sure the resource was loaded, as the size comparison would otherwise be made with
        // an empty size.
        const QPixmap led(QStringLiteral(":/new/prefix1/Led On.png"));
        QVERIFY(!led.isNull());
        const QIcon icon = rig.Tabs()->tabIcon(tab);
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(led.width() / 2, led.height() / 2)});

        // No valid item: an empty page, an empty read list, no icon.
        rig.Tabs()->setTabIcon(tab, QIcon());
        w.mSettings.ReadDataList = QStringList{QStringLiteral("2026-03-01 1200")};
        w.onResultInfoRequest(QStringLiteral("<news>nothing</news>"));
        QVERIFY(w.ui->InfoBrowser->toPlainText().isEmpty());
        QVERIFY(w.mSettings.ReadDataList.isEmpty());
        QVERIFY(rig.Tabs()->tabIcon(tab).isNull());

        // News off: nothing changes.
        w.mSettings.CheckInfo = 0;
        // The page is already empty from the step before, so the item must not appear in it, and
        // the placeholder entry shows whether the read list was touched.
        w.mSettings.ReadDataList = QStringList{QStringLiteral("x")};
        w.onResultInfoRequest(NewsItem("2026-03-01 1200", "First"));
        QVERIFY(w.ui->InfoBrowser->toPlainText().isEmpty());
        QCOMPARE(w.mSettings.ReadDataList, QStringList{QStringLiteral("x")});

        // A form without the news tab: nothing changes either.
        w.mSettings.CheckInfo = 1;
        // Removing a tab can change the current one. With the handling switched off, that change
        // is not taken for a visit to a page, which could alter the read list compared below.
        w.mHandleTabChange = false;
        rig.Tabs()->removeTab(tab);
        w.onResultInfoRequest(NewsItem("2026-03-01 1200", "First"));
        QVERIFY(w.ui->InfoBrowser->toPlainText().isEmpty());
        QCOMPARE(w.mSettings.ReadDataList, QStringList{QStringLiteral("x")});
    }

    // Five starts with the same three items, two visits of the page each:
    // the stored read list holds each date once; a fourth item lights the
    // icon once.
    void readMarksAcrossStarts()
    {
        QString news = NewsItem("2026-03-01 1200", "One") + NewsItem("2026-03-02 1200", "Two")
                       + NewsItem("2026-03-03 1200", "Three");
        {
            // Starts from an empty stored list. The window writes it to the store and is destroyed
            // at the end of the block, so the windows of the loop read it from there as new starts
            // of the program would.
            auto first = NewTestWindow();
            first->mSettings.ReadDataList.clear();
            QVERIFY(first->WriteSettings(QString()));
        }
        QList<bool> lit;
        // Each pass stands for one start of the program: a new window loads the stored list,
        // receives the news, has the page visited twice and saves. Only the sixth pass brings an
        // item whose date is not yet stored.
        for (int start = 1; start <= 6; ++start) {
            if (start == 6)
                news += NewsItem("2026-03-04 1200", "Four");
            auto w = NewTestWindow();
            QCoreApplication::processEvents();
            w->mHandleTabChange = true;
            w->onResultInfoRequest(news);
            QTabWidget* tabs = w->ui->FileAndInfoTab;
            const int tab = MainWindow::SearchTabByName(tabs, QStringLiteral("Your Info"));
            // Noted before the visits, since a visit puts the icon out.
            lit << !tabs->tabIcon(tab).isNull();
            for (int visit = 0; visit < 2; ++visit) {
                // Going to the first tab in between makes the second call a real change; a tab
                // widget sends no signal when the current tab is set again. The second visit would
                // reveal a date being added twice.
                tabs->setCurrentIndex(0);
                tabs->setCurrentIndex(tab);
                QVERIFY(tabs->tabIcon(tab).isNull());
            }
            QVERIFY(w->WriteSettings(QString()));
            // After five starts and ten visits the list must still hold the three dates, in order.
            // A separate window reads them, so the stored list is checked and not the one in
            // memory.
            if (start == 5) {
                auto reader = NewTestWindow();
                QCOMPARE(reader->mSettings.ReadDataList,
                         (QStringList{"2026-03-01 1200", "2026-03-02 1200", "2026-03-03 1200"}));
            }
        }
        // Lit at the first start, when the three dates are new, dark for the four starts that
        // bring nothing new, and lit again for the fourth item.
        QCOMPARE(lit, (QList<bool>{true, false, false, false, false, true}));
        auto reader = NewTestWindow();
        QCOMPARE(reader->mSettings.ReadDataList.size(), 4);
    }

    // Links of the news page: web addresses go to the desktop's browser,
    // other schemes nowhere.
    void newsLinks_data()
    {
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QUrl("https://n.example/page") << true;
        QTest::newRow("http") << QUrl("http://n.example/page") << true;
        QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
        QTest::newRow("relative") << QUrl("page.html") << false;
        QTest::newRow("other scheme") << QUrl("smb://host/share") << false;
    }
    void newsLinks()
    {
        QFETCH(QUrl, link);
        QFETCH(bool, opened);
        TRig rig(this);
        MainWindow& w = *rig.window;
        // The browser widget must not follow links on its own, or a click would go past the
        // window's check of the scheme.
        QVERIFY(!w.ui->InfoBrowser->openLinks());
        QVERIFY(!w.ui->InfoBrowser->openExternalLinks());
        const QString marker = QStringLiteral("link marker %1").arg(QTest::currentDataTag());
        w.onLogMessage(marker, QDateTime::currentDateTime());
        // The signal is sent directly, so each link reaches the window's slot without a page to
        // click in.
        emit w.ui->InfoBrowser->anchorClicked(link);
        QCOMPARE(mOpened.opened, opened ? QList<QUrl>{link} : QList<QUrl>());
        w.onLogToScreen();
        QFile logFile(mLogFile);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString after = QString::fromUtf8(logFile.readAll()).section(marker, 1);
        // The log line appears exactly when the link is refused, so one comparison covers both
        // kinds of row.
        QCOMPARE(after.contains(QStringLiteral("Link not opened: ") + link.toString()), !opened);
    }

    void newVerDialogCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString marker = QStringLiteral("<br />\n<br />\nIf you use version ");
        // The notes are cut where the marker begins, but only if at least nine characters stand
        // before it. With the marker at position 9 the text '123456789' remains; at position 8
        // everything is kept, marker included.
        QTest::newRow("marker at 9") << "123456789" + marker + "1.0" << "123456789";
        QTest::newRow("marker at 8") << "12345678" + marker + "1.0" << "12345678" + marker + "1.0";
        QTest::newRow("no marker") << "plain notes" << "plain notes";
        // The marker has to match to the character: with blanks in place of its line feeds nothing
        // is cut.
        QTest::newRow("blanks for line feeds") << "123456789<br /> <br /> If you use version 1.0"
                                               << "123456789<br /> <br /> If you use version 1.0";
        QTest::newRow("twice: the first counts") << "123456789" + marker + "a" + marker + "b" << "123456789";
    }
    // The version fields are never set, so the sentences around them stay empty ('You have version
    // .') and only the notes vary between rows.
    void newVerDialogCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        TNewVerDialog dialog;
        dialog.SetInfo(text);
        dialog.DisplayInfo();
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("InfoLb"))->text(),
                 "You have version .<br />Latest version is .<br />" + kept + "<br />");
    }

    // Checks the dialog without a window around it: the texts, the button, the links in the notes,
    // and the flag that tells the caller whether the download was chosen.
    void newVerDialog()
    {
        TNewVerDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Version info"));
        QVERIFY(dialog.isModal());
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("InfoLb"));
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("DownloadLatestBt"));
        // 'TextLabel' is the text from the form. It stays until DisplayInfo() is called, since the
        // setters only store their values; the same comparison after the setters confirms this.
        QCOMPARE(label->text(), QStringLiteral("TextLabel"));
        QVERIFY(!label->openExternalLinks());
        // Each call adds its version in brackets to the button's text instead of replacing the
        // last one, so two calls leave '(2.0) (2.1)'.
        dialog.SetYourLastVersion(QStringLiteral("2.0"));
        dialog.SetYourLastVersion(QStringLiteral("2.1"));
        QCOMPARE(button->text(), QStringLiteral("Download Your Latest Update (2.0) (2.1)"));
        dialog.SetCurrentVersion(QStringLiteral("1.0"));
        dialog.SetLastVersion(QStringLiteral("1.1"));
        dialog.SetInfo(QStringLiteral("D"));
        QCOMPARE(label->text(), QStringLiteral("TextLabel"));
        dialog.DisplayInfo();
        QCOMPARE(label->text(), QStringLiteral("You have version 1.0.<br />Latest version is 1.1.<br />D<br />"));
        // isHidden() is used because the dialog has not been shown: isVisible() would be false for
        // its button in either case and prove nothing.
        QVERIFY(!button->isHidden());
        dialog.ShowDownloadLatestBt(false);
        QVERIFY(button->isHidden());
        // Links in the description: web addresses only.
        emit label->linkActivated(QStringLiteral("file:///etc/passwd"));
        emit label->linkActivated(QStringLiteral("https://n.example/notes"));
        QCOMPARE(mOpened.opened, QList<QUrl>{QUrl(QStringLiteral("https://n.example/notes"))});

        // The title bar's close leaves the flag clear; the button sets it.
        TNewVerDialog closed;
        closed.show();
        closed.close();
        QVERIFY(!closed.mDownloadLatest);
        TNewVerDialog pressed;
        pressed.show();
        pressed.findChild<QPushButton*>(QStringLiteral("DownloadLatestBt"))->click();
        QVERIFY(pressed.mDownloadLatest);
        QVERIFY(!pressed.isVisible());
    }

    void startUpdateWithoutUpdater()
    {
        MainWindow w;
        delete w.mUpdater;
        // StartUpdate() goes by this pointer, so it is cleared right after the delete; a stale one
        // would be followed into freed memory.
        w.mUpdater = nullptr;
        w.mSettings.CheckUpdPeriod = 1;
        w.StartUpdate();
        w.onLogToScreen();   // the log view's periodic flush writes the file
        QFile file(mLogFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Update and news checks: not available")));
    }

    void toolsDownmixMode_data()
    {
        QTest::addColumn<bool>("downMix");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("derived");
        QTest::addColumn<QString>("status");
        // With downmix off the derived mode is -1 whatever the preset, here 2. With it on, the
        // derived mode equals the preset.
        QTest::newRow("off") << false << 2 << -1 << "[Downmix OFF]";
        QTest::newRow("mode 0") << true << 0 << 0 << "[Downmix 0]";
        QTest::newRow("mode 1") << true << 1 << 1 << "[Downmix 1]";
        QTest::newRow("mode 2") << true << 2 << 2 << "[Downmix 2]";
        // The combo box has no entry 7, so the test itself selects entry 0 for this row and
        // expects mode 0.
        QTest::newRow("mode 7") << true << 7 << 0 << "[Downmix 0]";
    }
    // The dialog opens with the window's downmix settings and its controls
    // go back into them, the status bar following.
    void toolsDownmixMode()
    {
        QFETCH(bool, downMix);
        QFETCH(int, mode);
        QFETCH(int, derived);
        QFETCH(QString, status);
        MainWindow w;
        // The settings start as the opposite of what the row will choose, and the derived mode as
        // 99, a value that no row expects, so the results can only come from the dialog.
        w.mSettings.DownMix = !downMix;
        w.mSettings.DownMixMode = 1;
        w.mDownmixMode = 99;
        TModalAnswerer answerer;
        // The comparison is kept in a flag and checked later, because a failed check inside the
        // lambda would leave the lambda alone and not the test.
        bool shownAsSet = false;
        answerer.AnswerDialog(QStringLiteral("TToolsDialog"), [&](QDialog* dialog) {
            auto* check = Child<QCheckBox>(dialog, "DnMixChk");
            auto* combo = Child<QComboBox>(dialog, "DnMixPresetCmb");
            shownAsSet = check->isChecked() == !downMix && combo->currentIndex() == 1;
            check->setChecked(downMix);
            combo->setCurrentIndex(mode < combo->count() ? mode : 0);
            // The dialog is rejected, not accepted; the settings have to be taken over all the
            // same.
            dialog->reject();
        });
        w.on_ToolsBt_clicked();
        QVERIFY(answerer.Done());
        QVERIFY(shownAsSet);
        QCOMPARE(w.mSettings.DownMix, downMix);
        QCOMPARE(w.mDownmixMode, derived);
        QCOMPARE(w.mpDownmixOptionLabel->text(), status);
    }

    // ---- the Tools dialog ----

    void dialogLists()
    {
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        // The six built-in extensions come first and the additional ones follow. Comparison
        // ignores case, so 'WAV' and 'FLAC' match built-in entries and 'Ape' repeats 'ape'; of the
        // five given, only 'ape' and 'ogg' are added.
        params.AdditionalExtensions = {Codec("ape"), Codec("WAV"), Codec("Ape"), Codec("ogg"), Codec("FLAC")};
        QVERIFY(dialog.Create(params));
        auto* extensions = Child<QListWidget>(&dialog, "ExtensionsList");
        QCOMPARE(ListTexts(extensions), QStringList({"mp3", "wav", "rf64", "aiff", "flac", "dsf", "ape", "ogg"}));
        // The return value tells whether the entry was added: 'Mp3' is already there in another
        // case, 'wv' is new.
        QVERIFY(!dialog.AddExtensionList("Mp3"));
        QVERIFY(dialog.AddExtensionList("wv"));
        QCOMPARE(Child<QListWidget>(&dialog, "SampleRatesList")->count(), 16);
        QCOMPARE(ListTexts(Child<QListWidget>(&dialog, "BitDepthsList")),
                 QStringList({"1 bit", "16 bit", "24 bit", "32 bit", "32 bit float", "64 bit", "64 bit float"}));
        // The Streams tab is gone; the others keep their titles.
        auto* tabs = Child<QTabWidget>(&dialog, "tabWidget");
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, QStringList({"Search files", "Downmix", "Clipping"}));
        // Titles are compared with regard to case, and an unknown one gives -1: 'clipping' is not
        // found while 'Clipping' is at index 2.
        QCOMPARE(dialog.SearchTabByName("Streams"), -1);
        QCOMPARE(dialog.SearchTabByName("clipping"), -1);
        QCOMPARE(dialog.SearchTabByName("Clipping"), 2);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tools"));
        QCOMPARE(dialog.size(), QSize(1048, 825));
    }

    void captions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("floating");
        QTest::newRow("DSD64") << "2 822 400 Hz (DSD64)" << 2822400 << 0 << false;
        // DSD rates are multiples of the CD rate: 64 x 44100 = 2822400, and DSD1024 is 16 times
        // that, 45158400. The blanks between the digit groups and the name in brackets must not
        // get into the number.
        QTest::newRow("DSD1024") << "45 158 400 Hz (DSD1024)" << 45158400 << 0 << false;
        QTest::newRow("22 050 Hz") << "22 050 Hz" << 22050 << 0 << false;
        QTest::newRow("1 bit") << "1 bit" << 0 << 1 << false;
        QTest::newRow("32 bit float") << "32 bit float" << 0 << 32 << true;
        QTest::newRow("64 bit float") << "64 bit float" << 0 << 64 << true;
        QTest::newRow("24 bit") << "24 bit" << 0 << 24 << false;
        // A caption without digits gives 0 and not an error.
        QTest::newRow("no number") << "fast Hz" << 0 << 0 << false;
    }
    void captions()
    {
        QFETCH(QString, caption);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(bool, floating);
        // The unit in the caption picks the function under test, so in each row the columns of the
        // other function are unused.
        if (caption.contains(QLatin1String("Hz")))
            QCOMPARE(SampleRateFromCaption(caption), rate);
        else {
            QCOMPARE(BitDepthFromCaption(caption).BitDepth, bits);
            QCOMPARE(BitDepthFromCaption(caption).FloatPoint, floating);
        }
    }

    // What the lists' selection gives, and the select button's two states.
    void dialogSelection()
    {
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        dialog.Create(params);
        auto* extensions = Child<QListWidget>(&dialog, "ExtensionsList");
        auto* rates = Child<QListWidget>(&dialog, "SampleRatesList");
        auto* depths = Child<QListWidget>(&dialog, "BitDepthsList");
        // With nothing selected the filter names all six extensions, while the rates and depths
        // stay empty.
        TSearchFilesTool::TFilter filter = dialog.CurrentFilter();
        QCOMPARE(filter.Extensions, QStringList({"mp3", "wav", "rf64", "aiff", "flac", "dsf"}));
        QVERIFY(filter.SampleRates.isEmpty());
        QVERIFY(filter.BitDepths.isEmpty());
        // Entry 4 is selected before entry 1, yet the filter lists 'wav' before 'flac': the result
        // follows the order of the rows, not the order of selection.
        extensions->item(4)->setSelected(true);
        extensions->item(1)->setSelected(true);
        // Row 11 of the rates is 2822400 Hz, and row 4 of the depths is '32 bit float', which must
        // arrive with its floating-point mark and not as plain 32 bit.
        rates->item(11)->setSelected(true);
        depths->item(4)->setSelected(true);
        filter = dialog.CurrentFilter();
        QCOMPARE(filter.Extensions, QStringList({"wav", "flac"}));
        QCOMPARE(filter.SampleRates, QList<qint32>({2822400}));
        QCOMPARE(filter.BitDepths, QList<TBitDepth>({TBitDepth{32, true}}));
        // From a partial selection the first click selects everything in the three lists and turns
        // the caption to 'Clear all'; the second empties them and turns it back.
        auto* select = Child<QPushButton>(&dialog, "SelectAllBt");
        QTest::mouseClick(select, Qt::LeftButton);
        QCOMPARE(select->text(), QStringLiteral("Clear all"));
        QCOMPARE(extensions->selectedItems().size(), 6);
        QCOMPARE(rates->selectedItems().size(), 16);
        QCOMPARE(depths->selectedItems().size(), 7);
        QTest::mouseClick(select, Qt::LeftButton);
        QCOMPARE(select->text(), QStringLiteral("Select all"));
        QCOMPARE(extensions->selectedItems().size() + rates->selectedItems().size() + depths->selectedItems().size(), 0);
    }

    // A search: the folder chooser, the controls while it runs, a stop with
    // its notice and then the count of the partial result.
    void dialogSearchAndStop()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 5; ++i)
            QVERIFY(MakeFile(folder.filePath(QStringLiteral("f%1.wav").arg(i))));
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        params.LastDirectory = QDir::tempPath();
        dialog.Create(params);
        // Counted on the search's own thread and read on this one, hence atomic.
        std::atomic<int> reads{0};
        TSearchFilesTool& tool = dialog.SearchTool();
        tool.ReadDescForTest = [&](TSearchFilesTool::TFileDesc&, const QString&) {
            // The second file is held until a stop is requested, so the stop always falls in the
            // middle of the search, with two of the five files read. The limit of 20 seconds keeps
            // a failed test from hanging for good.
            if (++reads == 2) {
                QElapsedTimer waited;
                waited.start();
                while (!tool.IsStopRequested() && waited.elapsed() < 20000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        };
        dialog.show();
        auto* search = Child<QPushButton>(&dialog, "SearchFilesBt");
        auto* select = Child<QPushButton>(&dialog, "SelectAllBt");
        auto* add = Child<QPushButton>(&dialog, "AddFilesToListBt");
        auto* buttons = Child<QDialogButtonBox>(&dialog, "buttonBox");
        auto* result = Child<QLabel>(&dialog, "SearchResultLb");
        {
            TModalAnswerer answerer;
            answerer.AnswerFileDialog({folder.path()});
            QTest::mouseClick(search, Qt::LeftButton);
            QVERIFY(answerer.Done());
        }
        // The chosen folder replaces the start folder from the parameters.
        QCOMPARE(dialog.GetLastDirectory(), folder.path());
        // While the search runs, its button becomes the stop button and stays usable, as does the
        // select button. The lists, Add and the dialog's own buttons are locked.
        QCOMPARE(search->text(), QStringLiteral("Stop Search"));
        QVERIFY(search->isEnabled());
        QVERIFY(select->isEnabled());
        QVERIFY(!add->isEnabled());
        QVERIFY(!buttons->isEnabled());
        for (const char* list : {"ExtensionsList", "SampleRatesList", "BitDepthsList"})
            QVERIFY(!Child<QWidget>(&dialog, list)->isEnabled());
        // Waits until the search is held at the second file; a stop sent earlier could end it with
        // fewer files.
        QTRY_VERIFY_WITH_TIMEOUT(reads.load() == 2, 20000);
        // The notice and the restored controls come with the click itself, so they are compared at
        // once. The count is reported when the search thread ends and arrives through the event
        // loop, which is why it is waited for.
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(result->text(), QStringLiteral("Cancelled by user"));
        QCOMPARE(search->text(), QStringLiteral("Search Files"));
        QVERIFY(buttons->isEnabled());
        QVERIFY(add->isEnabled());
        QTRY_COMPARE(result->text(), QStringLiteral("Found 2 files"));
        // The held file still counts, as its read returned true, but a third one must not be
        // started after the stop.
        QCOMPARE(reads.load(), 2);
        QCOMPARE(dialog.GetFindedFiles().size(), 2);
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(dialog.IsSentFoundFilesToInputList());
    }

    void dialogCountWording_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Found 0 files";
        QTest::newRow("1") << 1 << "Found 1 file";
        QTest::newRow("2") << 2 << "Found 2 files";
    }
    // Passes the list straight to the slot that ends a search, so no files are needed on disk.
    // Only a count of 1 takes the singular.
    void dialogCountWording()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        TToolsDialog dialog;
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << QStringLiteral("/music/%1.wav").arg(i);
        dialog.OnEndOfSearchFiles(files);
        QCOMPARE(Child<QLabel>(&dialog, "SearchResultLb")->text(), text);
        QCOMPARE(dialog.GetFindedFiles(), files);
    }

    // Add does nothing before a search has finished, and nothing while the
    // result is empty (a later search whose folder chooser was cancelled).
    void dialogAddNeedsFiles()
    {
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        dialog.Create(params);
        dialog.on_AddFilesToListBt_clicked();
        QVERIFY(!dialog.IsSentFoundFilesToInputList());
        // Gives the dialog a result of one file, so that its absence after the cancelled chooser
        // shows that starting a new search clears the old result.
        dialog.OnEndOfSearchFiles({QStringLiteral("/music/a.wav")});
        {
            TModalAnswerer answerer;
            answerer.CancelFileDialog();
            dialog.on_SearchFilesBt_clicked();
            QVERIFY(answerer.Done());
        }
        QVERIFY(dialog.GetFindedFiles().isEmpty());
        // A cancelled chooser starts no search, so the button must not be left as a stop button.
        QCOMPARE(Child<QPushButton>(&dialog, "SearchFilesBt")->text(), QStringLiteral("Search Files"));
        dialog.on_AddFilesToListBt_clicked();
        QVERIFY(!dialog.IsSentFoundFilesToInputList());
    }

    void dialogDownmixMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << 3 << "Mode 0 (elementary)";
        QTest::newRow("-1") << -1 << "Mode 0 (elementary)";
        QTest::newRow("2") << 2 << "Mode 2 (minimalistic)";
    }
    void dialogDownmixMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        TToolsDialog dialog;
        // Mode 1 is set first to tell a fallback from a call that is ignored: a mode outside the
        // list, such as 3 or -1, has to end at mode 0 and not stay at 1.
        dialog.SetDownMixMode(1);
        dialog.SetDownMixMode(mode);
        QCOMPARE(Child<QComboBox>(&dialog, "DnMixPresetCmb")->currentText(), text);
        dialog.SetDownMixEnabled(true);
        QVERIFY(dialog.GetDownMixEnabled());
    }

    // The clipping table: an empty cell for no clipped samples, tool tips
    // repeating the texts, the header state carried to the next dialog.
    void dialogClippingTable()
    {
        // One positive count, one zero and one negative: only 12 is shown, the other two give
        // empty cells.
        QList<TClippingListEl> clips = {{QStringLiteral("/out/a.flac"), 12}, {QStringLiteral("/out/b.flac"), 0},
                                        {QStringLiteral("/out/c.flac"), -3}};
        QByteArray state;
        {
            TToolsDialog dialog;
            TToolsDialog::TParams params;
            // The dialog gets a pointer, so the list has to outlive it; it is declared outside the
            // block and serves the second dialog too.
            params.ClippingList = &clips;
            dialog.Create(params);
            auto* table = Child<QTableWidget>(&dialog, "ClippingTabl");
            QCOMPARE(table->rowCount(), 3);
            QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("File"));
            QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Overloaded (samples)"));
            const QStringList counts = {"12", "", ""};
            for (int row = 0; row < 3; ++row) {
                QCOMPARE(table->item(row, 0)->text(), clips[row].FileName);
                QCOMPARE(table->item(row, 1)->text(), counts[row]);
                QCOMPARE(table->item(row, 0)->toolTip(), clips[row].FileName);
                QCOMPARE(table->item(row, 1)->toolTip(), counts[row]);
            }
            // 333 serves as a recognisable width. The state is read before the first dialog is
            // destroyed and has to restore this width in the second.
            table->horizontalHeader()->resizeSection(0, 333);
            state = dialog.getClippingTableState();
        }
        TToolsDialog again;
        TToolsDialog::TParams params;
        params.ClippingList = &clips;
        params.ClippingTableState = state;
        again.Create(params);
        QCOMPARE(Child<QTableWidget>(&again, "ClippingTabl")->horizontalHeader()->sectionSize(0), 333);
    }

    // The two guide links point at the tools' own guide pages.
    void dialogGuideLinks()
    {
        SetGuideHostForTests(QStringLiteral("guide.example.test"));
        TToolsDialog dialog;
        SetGuideHostForTests(std::nullopt);
        const char* labels[] = {"DownmixGuideLb", "ClippingGuideLb"};
        // The paths of the settings topics, gathered to make sure that the tools' links do not
        // lead to one of those pages.
        QSet<QString> settingsPaths;
        for (const TSettingsGuideTopic& topic : kSettingsGuideTopics)
            settingsPaths.insert(QString::fromLatin1(topic.path));
        // The index ties each label to its topic, so the labels above must stand in the same order
        // as kToolsGuideTopics.
        for (int i = 0; i < 2; ++i) {
            const QString text = Child<QLabel>(&dialog, labels[i])->text();
            const QString path = QString::fromLatin1(kToolsGuideTopics[i].path);
            QVERIFY2(text.contains(GuideUrl(path).toString()), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Read guide...")));
            QVERIFY(!settingsPaths.contains(path));
        }
    }

    // ---- the Tools button ----

    // Settings go back into the record however the dialog closed.
    void toolsWritesSettingsBack()
    {
        MainWindow w;
        QTemporaryDir folder;
        // No search is made in the dialog, so this folder has to come back unchanged, even though
        // it does not exist.
        w.mSettings.LastDir = QStringLiteral("/nowhere/before");
        // Cleared so that a non-empty state afterwards can only have been taken from the dialog's
        // table.
        w.mSettings.ClippingTableState.clear();
        TModalAnswerer answerer;
        answerer.AnswerDialog(QStringLiteral("TToolsDialog"), [&](QDialog* dialog) {
            Child<QTableWidget>(dialog, "ClippingTabl")->horizontalHeader()->resizeSection(0, 250);
            Child<QComboBox>(dialog, "DnMixPresetCmb")->setCurrentIndex(2);
            Child<QCheckBox>(dialog, "DnMixChk")->setChecked(true);
            // Leaves through the Close button, while the downmix test above rejects the dialog
            // directly; the settings are taken over either way.
            Child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Close)->click();
        });
        w.on_ToolsBt_clicked();
        QVERIFY(answerer.Done());
        QVERIFY(w.mSettings.DownMix);
        QCOMPARE(w.mSettings.DownMixMode, 2);
        QCOMPARE(w.mSettings.LastDir, QStringLiteral("/nowhere/before"));
        QVERIFY(!w.mSettings.ClippingTableState.isEmpty());
        QCOMPARE(w.mpDownmixOptionLabel->text(), QStringLiteral("[Downmix 2]"));
    }

    // Found files replace the input list and a new scan starts; an empty
    // result leaves the list and its tag models alone.
    void toolsReplacesInputList()
    {
        QTemporaryDir folder;
        const QString a = folder.filePath("a.wav"), b = folder.filePath("b.wav"), c = folder.filePath("c.wav");
        for (const QString& path : {a, b, c})
            QVERIFY(MakeFile(path));
        MainWindow w;
        w.InFilesListInsertRows({c});
        w.CreateMetaTagEditorList();
        // The first scan must be over before the dialog opens, so that the list and its single tag
        // model are settled when they are compared later.
        QTRY_VERIFY_WITH_TIMEOUT(w.mScanMetaData.IsScanned() && w.mScanMetaData.isFinished(), 10000);
        QCOMPARE(w.mMetaTagEditors.size(), 1);
        {
            TModalAnswerer answerer;
            answerer.AnswerDialog(QStringLiteral("TToolsDialog"), [](QDialog* dialog) {
                auto* tools = qobject_cast<TToolsDialog*>(dialog);
                // An empty result leaves Add without effect, so the dialog has to be rejected by
                // hand for the blocked call to return.
                tools->OnEndOfSearchFiles({});
                tools->on_AddFilesToListBt_clicked();   // does nothing
                dialog->reject();
            });
            w.on_ToolsBt_clicked();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(w.ui->InFilesList->rowCount(), 1);
        QCOMPARE(w.mMetaTagEditors.size(), 1);
        {
            TModalAnswerer answerer;
            answerer.AnswerDialog(QStringLiteral("TToolsDialog"), [&](QDialog* dialog) {
                auto* tools = qobject_cast<TToolsDialog*>(dialog);
                // No reject is needed this time: with files to hand over, the Add button closes
                // the dialog itself.
                tools->OnEndOfSearchFiles({a, b});
                Child<QPushButton>(dialog, "AddFilesToListBt")->click();
            });
            w.on_ToolsBt_clicked();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(w.ui->InFilesList->rowCount(), 2);
        // The earlier file c is gone and the found ones stand in the order they were reported,
        // each with a tag model of its own.
        QCOMPARE(w.ui->InFilesList->item(0, 0)->text(), a);
        QCOMPARE(w.ui->InFilesList->item(1, 0)->text(), b);
        QCOMPARE(w.mMetaTagEditors.size(), 2);
        // Lets the new scan finish before the window and the temporary folder are destroyed at the
        // end of the test.
        QTRY_VERIFY_WITH_TIMEOUT(w.mScanMetaData.IsScanned() && w.mScanMetaData.isFinished(), 10000);
    }

private:
    // One log for the whole run. Tests that look for a line in it first write a marker, or search
    // for text that the shared contents cannot confuse.
    QString mLogFile;
    // Held by pointer because it may only be made once the application runs, which is in
    // initTestCase() and not when the test object is built.
    std::unique_ptr<TNetworkAccessScope> mNetwork;
};

// Supplies main() for this class. The include after it brings in the generated meta-object code,
// needed here because a class with Q_OBJECT is defined in a source file and not in a header.
TARNWELL_GUI_TEST_MAIN(TstAppToolsWindow)
#include "tst_app_tools_window.moc"
