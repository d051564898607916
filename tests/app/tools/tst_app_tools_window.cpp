// Updates and tools in the window: when a check starts and what it asks
// for, the page it shows, the updater stand-in on a manager that sends
// nothing (a loopback responder counts it), and the down-mix mode after the
// tools command.

#include "app/tools/tupdater.h"
#include "app/window/mainwindow.h"
#include "guitest.h"
#include "httpresponder.h"
#include "windowtestlog.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTabWidget>

#include <memory>

using httptest::TExchange;
using httptest::THttpResponder;

class TstAppToolsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }

    void startUpdate_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("info");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("starts");
        QTest::newRow("never, no news") << 3 << 0 << false << false;
        QTest::newRow("never, no news, asked") << 3 << 0 << true << true;
        QTest::newRow("news only") << 3 << 1 << false << true;
        QTest::newRow("weekly") << 1 << 0 << false << true;
    }
    void startUpdate()
    {
        QFETCH(int, period);
        QFETCH(int, info);
        QFETCH(bool, user);
        QFETCH(bool, starts);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok("news")}));
        QNetworkAccessManager manager;
        MainWindow w;
        // The first show (first-run question answered, as the harness seeds
        // the store) runs before the test's own update start.
        w.mSettings.CheckInfo = 1;
        QCoreApplication::processEvents();
        delete w.mUpdater;
        w.mUpdater = new TUpdater(&manager, &w);
        QStringList log;
        connect(w.mUpdater, &TUpdater::LogMessage, this, [&log](QString line) { log << line; });
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("FileAndInfoTab"));
        tabs->setCurrentIndex(0);
        w.mSettings.CheckUpdPeriod = period;
        w.mSettings.CheckInfo = info;
        w.mSettings.CacheDir = QDir::tempPath();
        if (user)
            w.onStartUpdate();
        else
            w.StartUpdate();
        QCOMPARE(w.mUserUpdateCheck, user);
        QCOMPARE(tabs->currentIndex(), starts ? 1 : 0);
        QCOMPARE(log.size(), starts ? 1 : 0);
        if (starts)
            QCOMPARE(log[0], QStringLiteral("Update server not configured"));
        QTest::qWait(200);
        QCOMPARE(server.Connections(), 0);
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
};

TARNWELL_GUI_TEST_MAIN(TstAppToolsWindow)
#include "tst_app_tools_window.moc"
