// The CD side of the window: the eject entry, the choice among CD database
// entries (answered by a dialog only when there is a choice), and Stop while
// a worker waits for that choice.

#include "app/cd/tselectlunettadlg.h"
#include "app/window/mainwindow.h"
#include "engine/tconvthread.h"
#include "platform/cd/cdvolumes.h"
#include "cddiscwriter.h"
#include "guitest.h"
#include "tmodalanswerer.h"
#include "windowtestlog.h"
#include "ui_tselectlunettadlg.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMutex>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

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

// Ends the process when a test hangs (a deadlock would block the test for
// ever): the window and its workers waiting for each other.
class TWatchdog
{
public:
    explicit TWatchdog(int seconds)
        : mThread([this, seconds] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mStop; })) {
                  std::fprintf(stderr, "watchdog: the test hangs\n");
                  _exit(3);
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mStop = false;
    std::thread mThread;
};

QList<TDomainAlbumData> Albums(const QList<QPair<QString, int>>& albumsAndTracks)
{
    QList<TDomainAlbumData> albums;
    for (const auto& a : albumsAndTracks) {
        TDomainAlbumData album;
        album.Album = a.first;
        album.Performer = QStringLiteral("Band");
        for (int t = 0; t < a.second; ++t) {
            TAudioMetatags track;
            track.Title = QStringLiteral("%1 song %2").arg(a.first).arg(t + 1);
            album.Tracks.append(track);
        }
        albums.append(album);
    }
    return albums;
}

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

    // Asked from another thread through the blocking connection: the dialog
    // opens in the window's thread, Cancel gives -1 and the thread goes on.
    void databaseChoiceAnswersNone()
    {
        MainWindow w;
        // The first-run question answered, as the harness seeds the store.
        w.mSettings.CheckInfo = 1;
        TModalAnswerer answerer;
        answerer.RejectDialog(QStringLiteral("TSelectLunettaDlg"));
        TAskingWorker worker;
        QVERIFY(connect(&worker, SIGNAL(SelectDBMetadataEntry(qint32*, QList<TDomainAlbumData>&)), &w,
                        SLOT(onSelectDBMetadataEntry(qint32*, QList<TDomainAlbumData>&)),
                        Qt::BlockingQueuedConnection));
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.mWentOn, 5000);
        QVERIFY(worker.wait(5000));
        QCOMPARE(qint32(worker.mAnswer), -1);
    }

    // One entry: 0 without a dialog; none: -1 without one.
    void entryChoiceWithoutDialog()
    {
        MainWindow w;
        w.mSettings.CheckInfo = 1;
        TModalAnswerer answerer;
        QList<TDomainAlbumData> one = Albums({{QStringLiteral("Only"), 2}});
        qint32 entry = 7;
        w.onSelectDBMetadataEntry(&entry, one);
        QCOMPARE(entry, 0);
        QList<TDomainAlbumData> none;
        w.onSelectDBMetadataEntry(&entry, none);
        QCOMPARE(entry, -1);
        QCOMPARE(answerer.Seen().size(), 0);
    }

    void entryChoiceDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("pick");  // -1: combo box untouched
        QTest::addColumn<int>("answer");
        QTest::newRow("OK untouched") << true << -1 << 0;
        QTest::newRow("OK on the third, equal to the second") << true << 2 << 2;
        QTest::newRow("Cancel") << false << 1 << -1;
    }

    void entryChoiceDialog()
    {
        QFETCH(bool, accept);
        QFETCH(int, pick);
        QFETCH(int, answer);

        MainWindow w;
        w.mSettings.CheckInfo = 1;
        // Equal texts are separate items; an entry without tracks shows none.
        QList<TDomainAlbumData> albums =
            Albums({{QStringLiteral("First"), 3}, {QStringLiteral("Same"), 2}, {QStringLiteral("Same"), 0}});
        const QRect saved(40, 50, 420, 330);
        {
            TSelectLunettaDlg probe;
            probe.setGeometry(saved);
            w.mCDDatabaseWinGeometry = probe.saveGeometry();
        }
        QStringList items;
        QList<int> rows;
        QString firstRow;
        bool onTop = false;
        QRect shown;
        TModalAnswerer answerer;
        answerer.AnswerDialog(QStringLiteral("TSelectLunettaDlg"), [&](QDialog* dialog) {
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("CDDBentryCmb"));
            auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("AlbumContentTable"));
            for (int i = 0; i < combo->count(); ++i) {
                items << combo->itemText(i);
                combo->setCurrentIndex(i);
                rows << table->rowCount();
            }
            combo->setCurrentIndex(0);
            firstRow = table->item(0, 0) ? table->item(0, 0)->text() : QString();
            if (pick >= 0)
                combo->setCurrentIndex(pick);
            onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            shown = dialog->geometry();
            dialog->resize(510, 320);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        }, QStringLiteral("Select CD Database Entry"));
        qint32 entry = 7;
        w.onSelectDBMetadataEntry(&entry, albums);
        QVERIFY(answerer.Done());
        QCOMPARE(entry, answer);
        QCOMPARE(items, QStringList({QStringLiteral("First / Band"), QStringLiteral("Same / Band"),
                                     QStringLiteral("Same / Band")}));
        QCOMPARE(rows, QList<int>({3, 2, 0}));
        QCOMPARE(firstRow, QStringLiteral("First song 1"));
        QVERIFY(onTop);
        QCOMPARE(shown.size(), saved.size());
        // The geometry is kept whatever the answer.
        TSelectLunettaDlg probe;
        QVERIFY(probe.restoreGeometry(w.mCDDatabaseWinGeometry));
        QCOMPARE(probe.geometry().size(), QSize(510, 320));
    }

    void entryDialogForm()
    {
        TSelectLunettaDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select CD Database Entry"));
        QCOMPARE(dialog.size(), QSize(400, 300));
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("AlbumContentTable"));
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
        QCOMPARE(dialog.GetCDDatabaseEntryNum(), -1);
        for (const char* name : {"frame", "verticalLayout", "verticalLayout_2", "CDDBentryCmb", "buttonBox"})
            QVERIFY2(dialog.findChild<QObject*>(QLatin1String(name)), name);
    }

    // A worker of the window asks about three entries of a simulated disc;
    // Stop, pressed while the dialog is open or while the question is still
    // queued, ends the run at once: the cancel line, no entry.
    void stopWhileAsked_data()
    {
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("dialog open") << true;
        QTest::newRow("question still queued") << false;
    }

    void stopWhileAsked()
    {
        QFETCH(bool, dialogOpen);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const cddisc::TDisc disc = cddisc::AudioDisc({0, 40}, 80);
        const QString drive = dir.filePath(QStringLiteral("drive"));
        QVERIFY(cddisc::WriteDisc(disc, drive));
        const QString volume = CDVolumesRoot() + QStringLiteral("/Audio CD");
        QVERIFY(cddisc::WriteVolumeMarker(volume, cddisc::SimDeviceString(drive), cddisc::FullTocReply(disc)));
        const QString script = dir.filePath(QStringLiteral("tool.script"));
        QVERIFY(cddisc::WriteBytes(script, "entries=3\n"));
        qputenv("TARNWELL_FAKE_LUNETTA", QFile::encodeName(script));
        TConvThread::SetCDMetadataToolPath(QStringLiteral(FAKE_LUNETTA));
        const QString cache = dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));

        TWatchdog watchdog(60);
        MainWindow w;
        w.mSettings.CheckInfo = 1;
        QVERIFY(w.mThreadCount >= 1);
        TConvThread* worker = w.mThreadSlots[0].Thread;
        QVERIFY(worker);
        QMutex mutex;
        QStringList log;
        connect(worker, &TConvThread::onLogMessage, this, [&](const QString& line, const QDateTime&) {
            QMutexLocker lock(&mutex);
            log << line;
        }, Qt::DirectConnection);
        auto logHas = [&](const QString& part) {
            QMutexLocker lock(&mutex);
            return log.join(QLatin1Char('\n')).contains(part);
        };
        TConvThread::TParams job;
        job.FileIn = job.FileInOriginal = volume + QStringLiteral("/1 Audio Track.aiff");
        job.FileOut = dir.filePath(QStringLiteral("out.wav"));
        job.CachePath = cache;

        QElapsedTimer sinceStop;
        TModalAnswerer answerer;
        if (dialogOpen)
            answerer.AnswerDialog(QStringLiteral("TSelectLunettaDlg"), [&](QDialog*) {
                sinceStop.start();
                w.StopConvert();
            });
        QVERIFY(worker->Create(&job));
        if (dialogOpen) {
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
            QVERIFY(answerer.Done());
        } else {
            // No event is handled here: the question stays queued.
            QElapsedTimer waited;
            waited.start();
            while (!logHas(QStringLiteral("CDDB File Name=")) && waited.elapsed() < 20000)
                QThread::msleep(10);
            QThread::msleep(200);
            sinceStop.start();
            w.StopConvert();
            QVERIFY(worker->isFinished());
            QCOMPARE(answerer.Seen().size(), 0);
        }
        QVERIFY2(sinceStop.elapsed() < 2000, qPrintable(QString::number(sinceStop.elapsed())));
        QVERIFY2(logHas(QStringLiteral("Multy CD database entry cancelled (3)")), qPrintable(log.join('\n')));
        QVERIFY(!logHas(QStringLiteral("Send wrong data CD db")));
        QVERIFY(!logHas(QStringLiteral("Send data CD db")));
        QTest::qWait(50);
        QVERIFY(!w.mWindingDown);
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
