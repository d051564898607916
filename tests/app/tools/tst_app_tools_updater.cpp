// The updater stand-in on the shared manager: every request says in the log
// that checks are not available, reports no result, and sends nothing: a
// responder on loopback that the request addresses counts no connection.

#include "app/tools/tupdater.h"
#include "app/tools/updatecheckplan.h"
#include "httpresponder.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using httptest::TExchange;
using httptest::THttpResponder;

class TstAppToolsUpdater : public QObject
{
    Q_OBJECT

private slots:
    // CheckUpdPeriod 3 is "never by itself", CheckInfo 0 "no news"; the
    // user's request always checks the version.
    void plan_data()
    {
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

    void checksTouchNoNetwork()
    {
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok("2.0.0"), TExchange::Ok("news"), TExchange::Ok("desc"),
                              TExchange::Ok("installer")}));
        QTemporaryDir cache;
        QNetworkAccessManager manager;
        TUpdater updater(&manager, this);
        QCOMPARE(updater.NetworkManager(), &manager);
        QCOMPARE(updater.parent(), this);

        QStringList log;
        int results = 0;
        connect(&updater, &TUpdater::LogMessage, this, [&log](QString line, QDateTime when) {
            QVERIFY(when.isValid());
            log << line;
        });
        connect(&updater, &TUpdater::ResultInfoRequest, this, [&results] { ++results; });
        connect(&updater, &TUpdater::ResultVersionRequest, this, [&results] { ++results; });
        connect(&updater, &TUpdater::ResultDownloadInstaller, this, [&results] { ++results; });
        connect(&updater, &TUpdater::DownloadProgress, this, [&results] { ++results; });

        TUpdater::TParams p;
        p.InfoURL = server.UrlText(QStringLiteral("/info.txt"));
        p.VerURL = server.UrlText(QStringLiteral("/ver.php"));
        p.VerDescURL = server.UrlText(QStringLiteral("/ver-desc.txt"));
        p.InstallerURL = server.UrlText(QStringLiteral("/installer.dmg"));
        p.CachePath = cache.path();
        QVERIFY(!updater.Create(p));
        updater.onStartDownloadInstaller(true);
        updater.onStartDownloadInstaller(false);
        QVERIFY(updater.Destroy());
        QTest::qWait(500);

        QCOMPARE(log, (QStringList{QStringLiteral("Update and news checks are not available in this build yet"),
                                   QStringLiteral("Installer download is not available in this build yet")}));
        QCOMPARE(results, 0);
        QCOMPARE(server.Connections(), 0);
        QCOMPARE(server.RequestCount(), 0);
        QVERIFY(QDir(cache.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstAppToolsUpdater)
#include "tst_app_tools_updater.moc"
