// Updates, news and tools in the window: when a check starts and what it
// shows, the news page and its read marks across starts, the new-version
// dialog, the verified installer moved to the download folder, and the
// down-mix mode after the tools command. The responder on loopback is the
// update server; the desktop's openers are recorded, never run.

#include "app/settings/settingsstore.h"
#include "app/tools/networkaccess.h"
#include "app/tools/tnewverdialog.h"
#include "app/tools/tupdater.h"
#include "app/window/guidehost.h"
#include "app/window/mainwindow.h"
#include "guitest.h"
#include "httpresponder.h"
#include "judges.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "ui_tnewverdialog.h"
#include "urlrecorder.h"
#include "windowtestlog.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>

#include <memory>

using httptest::TExchange;
using httptest::THttpResponder;
using httptest::TScript;

namespace {

const QByteArray kVer = "/mscn/prices/ver.php";
const QByteArray kDesc = "/mscn/prices/ver-desc.txt";
const QByteArray kInfo = "/mscn/prices/infodata.txt";
const QByteArray kInstaller = "/mscn/prices/tarnwell-linux-x86_64.tar.gz";
const QByteArray kSums = "/mscn/prices/tarnwell-linux-x86_64.tar.gz.sha256";

QString NewsItem(const QString& date, const QString& text)
{
    return QStringLiteral("<news><date>") + date + QStringLiteral("</date><newstext>") + text
           + QStringLiteral("</newstext></news>\n");
}

} // namespace

class TstAppToolsWindow : public QObject
{
    Q_OBJECT

    // A window after its first show, its updater on the process-wide
    // manager as the program makes it.
    struct TRig
    {
        std::unique_ptr<MainWindow> window;
        QStringList log; // the updater's log lines

        explicit TRig(QObject* context)
        {
            window = NewTestWindow();
            // A server another test stored must not be asked at the first show.
            window->mSettings.UpdateServer.clear();
            QCoreApplication::processEvents();
            QObject::connect(window->mUpdater, &TUpdater::LogMessage, context,
                             [this](QString line) { log << line; });
            window->mSettings.CacheDir = mCache.path();
            window->mSettings.DateLastCheckUpdate.clear();
        }
        QTabWidget* Tabs() const { return window->ui->FileAndInfoTab; }
        int InfoTab() const { return MainWindow::SearchTabByName(Tabs(), QStringLiteral("Your Info")); }

    private:
        QTemporaryDir mCache;
    };

    TUrlRecorder mOpened;

    QString DownloadFolder() const { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

    // A verified installer fetched by the updater into `rig`'s cache; its
    // path, the payload in *payload.
    static TScript InstallerScript(const QByteArray& version, QByteArray* payload)
    {
        *payload = QByteArray("tarnwell archive ") + QByteArray(5000, 'x');
        const QByteArray digest = QCryptographicHash::hash(*payload, QCryptographicHash::Sha256).toHex();
        return {TExchange::Ok(version).For(kVer), TExchange::Ok("<b>Faster</b>").For(kDesc),
                TExchange::Ok(digest + "  tarnwell-linux-x86_64.tar.gz\n").For(kSums),
                TExchange::Ok(*payload).For(kInstaller)};
    }

private slots:
    void initTestCase()
    {
        mNetwork = std::make_unique<TNetworkAccessScope>();
        QVERIFY(gNetworkAccessManager);
        gNetworkAccessManager->setProxy(QNetworkProxy::NoProxy);
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &mOpened, "open");
        // The installer's OK closes the window; the test goes on.
        QApplication::setQuitOnLastWindowClosed(false);
    }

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
        store->sync();
        mOpened.opened.clear();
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
        const QString latest = QStringLiteral("You have the latest version ");
        QTest::newRow("never, no news, not asked") << 3 << 0 << false << true << QStringList() << QString();
        QTest::newRow("never, no news, from the menu")
            << 3 << 0 << true << true << QStringList{kVer, kDesc} << latest;
        QTest::newRow("news only") << 3 << 1 << false << true << QStringList{kInfo} << QString();
        QTest::newRow("weekly, first check: nothing presented")
            << 1 << 0 << false << true << QStringList{kVer, kDesc} << QString();
        QTest::newRow("no server, asked") << 1 << 1 << true << false << QStringList()
                                          << QStringLiteral("No update server is configured.");
        QTest::newRow("no server, not asked") << 1 << 1 << false << false << QStringList() << QString();
    }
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
        rig.Tabs()->setCurrentIndex(0);
        w.mSettings.CheckUpdPeriod = period;
        w.mSettings.CheckInfo = info;
        w.mSettings.UpdateServer = server ? responder.UrlText(QString()) : QString();
        w.ui->StartBt->setEnabled(false);
        TModalAnswerer answerer;
        if (!box.isEmpty())
            answerer.AnswerMessageBox(QMessageBox::Ok, box);
        if (user)
            w.onStartUpdate();
        else
            w.StartUpdate();
        const bool runs = period != 3 || info != 0 || user;
        QCOMPARE(rig.Tabs()->currentIndex(), runs ? 1 : 0);
        QTRY_COMPARE(responder.RequestCount(), int(targets.size()));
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
        QTest::newRow("undecodable") << "soon" << false << false << false;
        QTest::newRow("undecodable, asked") << "soon" << true << false << true;
    }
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
        w.mSettings.DateLastCheckUpdate = QDateTime::currentDateTime().addDays(-3).toString(Qt::TextDate);
        w.mpLabel->setText(QString());
        TModalAnswerer answerer;
        QString label;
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
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.mUserUpdateCheck = true;
        w.mSettings.CheckInfo = 0;
        w.mSettings.UpdateServer = responder.UrlText(QString());
        QDir().mkpath(DownloadFolder());
        const QString taken = DownloadFolder() + QStringLiteral("/tarnwell-linux-x86_64.tar.gz");
        {
            QFile old(taken);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        TModalAnswerer answerer;
        answerer.AnswerDialog(QStringLiteral("TNewVerDialog"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("DownloadLatestBt"))->click();
        });
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Close application and install?"));
        w.StartUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().at(1).title, QStringLiteral("Installer successfully downloaded"));

        QStringList got;
        for (const auto& request : responder.Requests())
            if (!request.Repeat)
                got << QString::fromLatin1(request.Target);
        QCOMPARE(got, (QStringList{kVer, kDesc, kSums, kInstaller}));
        // The older file is untouched; the new one takes " (2)".
        QFile old(taken);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older"));
        const QString placed = DownloadFolder() + QStringLiteral("/tarnwell-linux-x86_64 (2).tar.gz");
        const judges::TRun sum = judges::Run(QStringLiteral("sha256sum"), {placed});
        QVERIFY2(sum.Ok(), qPrintable(sum.Failure()));
        QCOMPARE(sum.Out.left(64), QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());
        QVERIFY(!QFileInfo::exists(w.mSettings.CacheDir + QStringLiteral("/tarnwell-linux-x86_64.tar.gz")));
        // The folder is opened, never the file.
        QCOMPARE(mOpened.opened, QList<QUrl>{QUrl::fromLocalFile(DownloadFolder())});
        QTRY_VERIFY(rig.log.filter(QStringLiteral("Installer download success")).size() == 1);
        w.onLogToScreen();
        QFile logFile(mLogFile);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(logFile.readAll()).contains(QStringLiteral("Uj6146579r")));
        QFile::remove(taken);
        QFile::remove(placed);
    }

    void installerCancelled()
    {
        TRig rig(this);
        MainWindow& w = *rig.window;
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("tarnwell-linux-x86_64.tar.gz"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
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
    void installerFailed()
    {
        QFETCH(QString, host);
        SetGuideHostForTests(host);
        TRig rig(this);
        MainWindow& w = *rig.window;
        w.ui->StartBt->setEnabled(false);
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Installer download error."));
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

    void newsInWindow()
    {
        TRig rig(this);
        MainWindow& w = *rig.window;
        w.mSettings.ReadDataList.clear();
        const int tab = rig.InfoTab();
        QVERIFY(tab >= 0);
        w.onResultInfoRequest(NewsItem("2026-03-01 1200", "First <a href=\"https://n.example/\">more</a>"));
        QVERIFY(w.ui->InfoBrowser->toPlainText().contains(QStringLiteral("01.03.2026")));
        QVERIFY(w.ui->InfoBrowser->toPlainText().contains(QStringLiteral("First more")));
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
        w.mSettings.ReadDataList = QStringList{QStringLiteral("x")};
        w.onResultInfoRequest(NewsItem("2026-03-01 1200", "First"));
        QVERIFY(w.ui->InfoBrowser->toPlainText().isEmpty());
        QCOMPARE(w.mSettings.ReadDataList, QStringList{QStringLiteral("x")});

        // A form without the news tab: nothing changes either.
        w.mSettings.CheckInfo = 1;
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
            auto first = NewTestWindow();
            first->mSettings.ReadDataList.clear();
            QVERIFY(first->WriteSettings(QString()));
        }
        QList<bool> lit;
        for (int start = 1; start <= 6; ++start) {
            if (start == 6)
                news += NewsItem("2026-03-04 1200", "Four");
            auto w = NewTestWindow();
            QCoreApplication::processEvents();
            w->mHandleTabChange = true;
            w->onResultInfoRequest(news);
            QTabWidget* tabs = w->ui->FileAndInfoTab;
            const int tab = MainWindow::SearchTabByName(tabs, QStringLiteral("Your Info"));
            lit << !tabs->tabIcon(tab).isNull();
            for (int visit = 0; visit < 2; ++visit) {
                tabs->setCurrentIndex(0);
                tabs->setCurrentIndex(tab);
                QVERIFY(tabs->tabIcon(tab).isNull());
            }
            QVERIFY(w->WriteSettings(QString()));
            if (start == 5) {
                auto reader = NewTestWindow();
                QCOMPARE(reader->mSettings.ReadDataList,
                         (QStringList{"2026-03-01 1200", "2026-03-02 1200", "2026-03-03 1200"}));
            }
        }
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
        QVERIFY(!w.ui->InfoBrowser->openLinks());
        QVERIFY(!w.ui->InfoBrowser->openExternalLinks());
        const QString marker = QStringLiteral("link marker %1").arg(QTest::currentDataTag());
        w.onLogMessage(marker, QDateTime::currentDateTime());
        emit w.ui->InfoBrowser->anchorClicked(link);
        QCOMPARE(mOpened.opened, opened ? QList<QUrl>{link} : QList<QUrl>());
        w.onLogToScreen();
        QFile logFile(mLogFile);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString after = QString::fromUtf8(logFile.readAll()).section(marker, 1);
        QCOMPARE(after.contains(QStringLiteral("Link not opened: ") + link.toString()), !opened);
    }

    void newVerDialogCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString marker = QStringLiteral("<br />\n<br />\nIf you use version ");
        QTest::newRow("marker at 9") << "123456789" + marker + "1.0" << "123456789";
        QTest::newRow("marker at 8") << "12345678" + marker + "1.0" << "12345678" + marker + "1.0";
        QTest::newRow("no marker") << "plain notes" << "plain notes";
        QTest::newRow("blanks for line feeds") << "123456789<br /> <br /> If you use version 1.0"
                                               << "123456789<br /> <br /> If you use version 1.0";
        QTest::newRow("twice: the first counts") << "123456789" + marker + "a" + marker + "b" << "123456789";
    }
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

    void newVerDialog()
    {
        TNewVerDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Version info"));
        QVERIFY(dialog.isModal());
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("InfoLb"));
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("DownloadLatestBt"));
        QCOMPARE(label->text(), QStringLiteral("TextLabel"));
        QVERIFY(!label->openExternalLinks());
        dialog.SetYourLastVersion(QStringLiteral("2.0"));
        dialog.SetYourLastVersion(QStringLiteral("2.1"));
        QCOMPARE(button->text(), QStringLiteral("Download Your Latest Update (2.0) (2.1)"));
        dialog.SetCurrentVersion(QStringLiteral("1.0"));
        dialog.SetLastVersion(QStringLiteral("1.1"));
        dialog.SetInfo(QStringLiteral("D"));
        QCOMPARE(label->text(), QStringLiteral("TextLabel"));
        dialog.DisplayInfo();
        QCOMPARE(label->text(), QStringLiteral("You have version 1.0.<br />Latest version is 1.1.<br />D<br />"));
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
        QTest::newRow("off") << false << 2 << -1;
        QTest::newRow("mode 0") << true << 0 << 0;
        QTest::newRow("mode 1") << true << 1 << 1;
        QTest::newRow("mode 2") << true << 2 << 2;
        QTest::newRow("mode 7") << true << 7 << 0;
    }
    void toolsDownmixMode()
    {
        QFETCH(bool, downMix);
        QFETCH(int, mode);
        QFETCH(int, derived);
        MainWindow w;
        w.mSettings.DownMix = downMix;
        w.mSettings.DownMixMode = mode;
        w.mDownmixMode = 99;
        w.on_ToolsBt_clicked();
        QCOMPARE(w.mDownmixMode, derived);
    }

private:
    QString mLogFile;
    std::unique_ptr<TNetworkAccessScope> mNetwork;
};

TARNWELL_GUI_TEST_MAIN(TstAppToolsWindow)
#include "tst_app_tools_window.moc"
