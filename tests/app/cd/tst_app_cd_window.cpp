// The CD side of the window: the eject entry and a worker thread that asks
// for a CD database entry through a blocking queued connection gets -1 and
// goes on.

#include "app/window/mainwindow.h"
#include "guitest.h"
#include "windowtestlog.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Asks like a conversion worker does and records the answer.
class TAskingWorker : public QThread
{
    Q_OBJECT

public:
    std::atomic<qint32> mAnswer{12345};
    std::atomic<bool> mWentOn{false};

signals:
    void SelectDBMetadataEntry(qint32* poutEntryNum, QList<TDomainAlbumData>& outDomainAlbumData);

protected:
    void run() override
    {
        QList<TDomainAlbumData> albums(2);
        albums[0].Album = QStringLiteral("One");
        albums[1].Album = QStringLiteral("Two");
        qint32 entry = 7;
        emit SelectDBMetadataEntry(&entry, albums);
        mAnswer = entry;
        mWentOn = true;
    }
};

} // namespace

class TstAppCdWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }

    void databaseChoiceAnswersNone()
    {
        MainWindow w;
        // The first-run question answered, as the harness seeds the store.
        w.mSettings.CheckInfo = 1;
        TAskingWorker worker;
        QVERIFY(connect(&worker, SIGNAL(SelectDBMetadataEntry(qint32*, QList<TDomainAlbumData>&)), &w,
                        SLOT(onSelectDBMetadataEntry(qint32*, QList<TDomainAlbumData>&)),
                        Qt::BlockingQueuedConnection));
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.mWentOn, 5000);
        QVERIFY(worker.wait(5000));
        QCOMPARE(qint32(worker.mAnswer), -1);
    }

    void ejectEntry()
    {
        MainWindow w;
        w.SetMenuCDEject();  // no File menu yet: nothing to add to
        w.mMenuFile = new QMenu(&w);
        w.SetMenuCDEject();
        QCOMPARE(w.mMenuFile->actions().size(), 1);
        QCOMPARE(w.mMenuFile->actions().first()->text(), QStringLiteral("Eject CD..."));
        w.mMenuFile->actions().first()->trigger();
        w.onLogToScreen();   // the log view's periodic flush writes the file
        QFile log(mLogFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Eject CD: not available")));
    }

private:
    QString mLogFile;
};

TARNWELL_GUI_TEST_MAIN(TstAppCdWindow)
#include "tst_app_cd_window.moc"
