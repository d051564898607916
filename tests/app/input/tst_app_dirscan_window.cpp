// Folders and dropped items as inputs of the window, offscreen, judged
// against the folder trees the tests make: the folder queue and its scans
// (the folder dialog answered by the harness), the open-folder command
// during a scan, quitting during a scan, drops of files, folders and other
// URLs, and a scanned tree converted from the Start button (ffprobe and
// ffmpeg judge the outputs).

#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "convertrig.h"
#include "filetree.h"
#include "guitest.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <memory>
#include <thread>

namespace {

QString LogText(const QString& logFile)
{
    QFile file(logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList ModelPaths(const QList<TMetaTagEditor>& models)
{
    QStringList paths;
    for (const TMetaTagEditor& model : models)
        paths.append(model.GetFilePathName());
    return paths;
}

// Every queued folder scanned and the last result taken.
bool QueueDone(const MainWindow& w)
{
    if (w.mDirScanActive)
        return false;
    for (const MainWindow::TDirForScan& entry : w.mDirsForScan)
        if (!entry.Scanned)
            return false;
    return true;
}

// Holds the window's scanner in the scan thread when it has listed the
// folder `at`, until released or told to stop. The hook stays with the
// scanner after the latch has gone, released.
class TLatch
{
public:
    TLatch(TDirFileScaner& scanner, const QString& at)
        : mState(std::make_shared<TState>())
    {
        scanner.SetFolderListedHook([state = mState, at, &scanner](const QString& folder) {
            if (folder != at)
                return;
            state->reached.release();
            while (!state->released && !scanner.StopRequested())
                QThread::msleep(1);
        });
    }
    ~TLatch() { Release(); }
    bool WaitReached() { return mState->reached.tryAcquire(1, 30000); }
    void Release() { mState->released = true; }

private:
    struct TState
    {
        QSemaphore reached;
        std::atomic<bool> released{false};
    };
    std::shared_ptr<TState> mState;
};

QString ProgressText(const MainWindow& w)
{
    return w.findChild<QLabel*>(QStringLiteral("ProgressDescLb"))->text();
}

// The last count the folder scan showed: the tag scan of the new rows takes
// the label over at once, the log keeps the line.
QString LastFoundText(const QString& log)
{
    const qsizetype at = log.lastIndexOf(QStringLiteral(" &gt; Found files: "));
    if (at < 0)
        return QString();
    const qsizetype begin = at + 6;
    qsizetype end = begin;
    while (end < log.size() && (log[end] != QLatin1Char('<') && log[end] != QLatin1Char('\n')))
        ++end;
    return log.mid(begin, end - begin).trimmed();
}

} // namespace

class TstAppDirScanWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }
    void init()
    {
        mBase = std::make_unique<QTemporaryDir>();
        QVERIFY(mBase->isValid());
        mWindow = NewTestWindow();
        // The scanned tree's own folders are judged, not the naming template's.
        mWindow->mSettings.ReNameLastDirsArtistAlbum = false;
    }
    void cleanup()
    {
        mWindow.reset();
        mBase.reset();
    }

    void scanFindsTheFolder_data()
    {
        QTest::addColumn<bool>("subdirs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("switch off: the folder's own files")
            << false << QStringList{"A/a.WAV", "A/b.wav", "A/c.flac"};
        QTest::newRow("switch on: every depth")
            << true << QStringList{"A/a.WAV", "A/b.wav", "A/c.flac", "A/s/d.wav", "A/s/t/e.flac"};
    }
    // The chosen folder is queued, scanned and its files appended in scan
    // order; the tag models follow the rows.
    void scanFindsTheFolder()
    {
        QFETCH(bool, subdirs);
        QFETCH(QStringList, expected);
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"A/b.wav", "A/a.WAV", "A/c.flac", "A/notes.txt", "A/s/d.wav",
                                        "A/s/t/e.flac", "A/.h/x.wav"}));
        w.on_AndSubDirBt_clicked(subdirs);
        AddFolder(Base() + "/A");
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w), 30000);
        QCOMPARE(w.InFilesListPaths(), filetree::Under(Base(), expected));
        QCOMPARE(ModelPaths(w.mMetaTagEditors), w.InFilesListPaths());
        QCOMPARE(w.mSettings.LastDir, Base() + "/A");
        QCOMPARE(w.mDirsForScan.size(), 1);
        w.onLogToScreen();
        const QString log = LogText(mLogFile);
        QCOMPARE(LastFoundText(log), QStringLiteral("Found files: %1").arg(expected.size()));
        QStringList traces{"ASF Beg", "ASF OD", "ASF OD Accepted", "ASF 1", "ASF 2", "ASF Search In List",
                           "ASF In List", "ASF Dir Scan", "ASF 3", "ASF 4", "ASF SCI", "ASF End",
                           "PRCD 1", "PRCD 2", "Check necessary downloading codecs 4 - beg",
                           "Check necessary downloading codecs 4 - end", "PRCD SSDR", "PRCD DFS", "PRCD CTE B",
                           "PRCD CTE E", "PRCD 5", "PRCD 6"};
        traces.append(TLogFileMltThread::EscapeText("Start directory scanning \"" + Base() + "/A\""));
        for (const QString& trace : traces)
            QVERIFY2(log.contains(QStringLiteral(" &gt; ") + trace), qPrintable(trace));
    }

    // Two folders queued while the first is scanned: both folders' files
    // reach the table, in queue order; the progress of the second scan
    // counts the first one's files.
    void twoQueuedFoldersBothInserted()
    {
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"A/a1.wav", "A/a2.flac", "B/b.wav", "B/s/c.wav"}));
        w.on_AndSubDirBt_clicked(true);
        QStringList progress;
        // Ends the connection with this test, before `progress` goes (the
        // window lives on until cleanup and may still deliver a report).
        QObject scope;
        connect(&w.mDirFileScaner, &TDirFileScaner::Processing, &scope,
                [&progress, &w] { progress << ProgressText(w); });
        TLatch latch(w.mDirFileScaner, Base() + "/A");
        AddFolder(Base() + "/A");
        QVERIFY(latch.WaitReached());
        AddFolder(Base() + "/B");
        QCOMPARE(w.mDirsForScan.size(), 2);
        QVERIFY(!w.mDirsForScan[1].Scanned);
        latch.Release();
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w), 30000);
        QCOMPARE(w.InFilesListPaths(), filetree::Under(Base(), {"A/a1.wav", "A/a2.flac", "B/b.wav", "B/s/c.wav"}));
        QCOMPARE(ModelPaths(w.mMetaTagEditors), w.InFilesListPaths());
        // B's one sub-folder: its level has found both of B's files.
        QCOMPARE(progress, QStringList{"Found files: 4"});
        w.onLogToScreen();
        QCOMPARE(LastFoundText(LogText(mLogFile)), QStringLiteral("Found files: 4"));
    }

    // A folder already queued is not queued again; once no scan runs it is
    // scanned again, and only its new files are appended, behind the rows.
    void folderQueuedOnceScannedAgain()
    {
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"A/b.wav", "A/c.wav", "X/x.flac"}));
        w.on_AndSubDirBt_clicked(false);
        w.InFilesListInsertRows({Base() + "/X/x.flac", Base() + "/A/c.wav"});
        {
            TLatch latch(w.mDirFileScaner, Base() + "/A");
            AddFolder(Base() + "/A");
            QVERIFY(latch.WaitReached());
            AddFolder(Base() + "/A");
            QCOMPARE(w.mDirsForScan.size(), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w), 30000);
        QCOMPARE(w.InFilesListPaths(), filetree::Under(Base(), {"X/x.flac", "A/c.wav", "A/b.wav"}));
        QVERIFY(filetree::Make(Base(), {"A/a.wav"}));
        AddFolder(Base() + "/A");
        QCOMPARE(w.mDirsForScan.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w) && w.mDirFileScaner.isFinished(), 30000);
        QCOMPARE(w.InFilesListPaths(), filetree::Under(Base(), {"X/x.flac", "A/c.wav", "A/b.wav", "A/a.wav"}));
        QCOMPARE(ModelPaths(w.mMetaTagEditors), w.InFilesListPaths());
    }

    // Outputs the batch would write, and what the cue pairing drops, stay
    // out of the table.
    void outputsAndCuePairing()
    {
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"A/a.flac", "A/Conv/a.WAV", "A/album/1.flac", "A/album/2.flac",
                                        "A/album/disc.cue"}));
        w.LoadAddOutExtentions(false, QString(), QString());
        w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"))->setCurrentIndex(0);
        w.findChild<QLineEdit*>(QStringLiteral("DestDirEd"))->setText(QStringLiteral("Conv"));
        w.on_AndSubDirBt_clicked(true);
        AddFolder(Base() + "/A");
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w), 30000);
        QCOMPARE(w.InFilesListPaths(), filetree::Under(Base(), {"A/a.flac", "A/album/disc.cue"}));
    }

    void nothingFound_data()
    {
        QTest::addColumn<bool>("subdirs");
        QTest::addColumn<QString>("tail");
        QTest::newRow("switch off") << false << "";
        QTest::newRow("switch on") << true << " and subdirs";
    }
    // A folder without accepted files: the log says so, nothing is
    // inserted, the tag models are rebuilt and the controls come back.
    void nothingFound()
    {
        QFETCH(bool, subdirs);
        QFETCH(QString, tail);
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"E/notes.txt", "E/s/x.xyz"}));
        w.InFilesListInsertRows({"/m/1.wav"});
        w.mMetaTagEditors[0].SetMaxWidth(321);
        w.on_AndSubDirBt_clicked(subdirs);
        AddFolder(Base() + "/E");
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w), 30000);
        QCOMPARE(w.InFilesListPaths(), QStringList{"/m/1.wav"});
        QCOMPARE(w.mMetaTagEditors[0].GetParams().MtDataArtworkMaxWidth, 500);
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("StartBt"))->isEnabled());
        w.onLogToScreen();
        const QString line = "No files in directory \"" + Base() + "/E\"" + tail;
        QVERIFY2(LogText(mLogFile).contains(TLogFileMltThread::EscapeText(line) + "</p>"), qPrintable(line));
    }

    void cancelledDialog()
    {
        MainWindow& w = *mWindow;
        w.InFilesListInsertRows({"/m/1.wav"});
        TModalAnswerer answerer;
        answerer.CancelFileDialog();
        w.on_AddSourFileDirBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(ProgressText(w), QStringLiteral("Scan dir cancelled"));
        QVERIFY(w.mDirsForScan.isEmpty());
        QVERIFY(!w.mDirScanActive);
        QCOMPARE(w.InFilesListPaths(), QStringList{"/m/1.wav"});
    }

    // Cancelling "Open dir" changes nothing: the list, the queued folder and
    // the scan under way stay, and the scan's files still arrive.
    void openFolderCancelled()
    {
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"A/a.wav", "A/b.wav"}));
        w.InFilesListInsertRows({"/m/1.wav"});
        const auto cancelOpen = [&w] {
            TModalAnswerer answerer;
            answerer.CancelFileDialog();
            w.on_OpenSourFileDirBt_clicked();
            QVERIFY(answerer.Done());
        };
        cancelOpen();
        QCOMPARE(w.InFilesListPaths(), QStringList{"/m/1.wav"});
        QCOMPARE(ModelPaths(w.mMetaTagEditors), w.InFilesListPaths());

        auto latch = std::make_unique<TLatch>(w.mDirFileScaner, Base() + "/A");
        AddFolder(Base() + "/A");
        QVERIFY(latch->WaitReached());
        cancelOpen();
        QVERIFY(w.mDirScanActive);
        QCOMPARE(w.mDirsForScan.size(), 1);
        latch->Release();
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w) && w.mDirFileScaner.isFinished(), 30000);
        QCOMPARE(w.InFilesListPaths(), (QStringList{"/m/1.wav", Base() + "/A/a.wav", Base() + "/A/b.wav"}));
    }

    // A folder with a cue sheet and its audio file beside other audio
    // files: the sheet stands for its own file only.
    void cueSheetBesideOtherFiles()
    {
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"C/album.wav", "C/one.wav", "C/two.wav", "C/three.wav", "C/four.wav"}));
        QFile cue(Base() + "/C/album.cue");
        QVERIFY(cue.open(QIODevice::WriteOnly));
        QVERIFY(cue.write("FILE \"album.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n") > 0);
        cue.close();
        AddFolder(Base() + "/C");
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w) && w.mDirFileScaner.isFinished(), 30000);
        QCOMPARE(w.InFilesListPaths().size(), 5);
        QVERIFY(!w.InFilesListPaths().contains(Base() + "/C/album.wav"));
        QVERIFY(w.InFilesListPaths().contains(Base() + "/C/album.cue"));
        w.onLogToScreen();
        QCOMPARE(LastFoundText(LogText(mLogFile)), QStringLiteral("Found files: 5"));
    }

    // While a scan runs only the two folder buttons of the input controls
    // work; the end of the queue gives the controls back.
    void controlsDuringScan()
    {
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"A/a.wav"}));
        auto button = [&w](const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); };
        TLatch latch(w.mDirFileScaner, Base() + "/A");
        AddFolder(Base() + "/A");
        QVERIFY(latch.WaitReached());
        QVERIFY(!button("StartBt")->isEnabled());
        QVERIFY(!button("AddSourFileBt")->isEnabled());
        QVERIFY(button("AddSourFileDirBt")->isEnabled());
        QVERIFY(button("OpenSourFileDirBt")->isEnabled());
        QCOMPARE(ProgressText(w), QStringLiteral("Scan directory..."));
        latch.Release();
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w), 30000);
        QVERIFY(button("StartBt")->isEnabled());
        QVERIFY(button("AddSourFileBt")->isEnabled());
    }

    void openFolderDuringScan_data()
    {
        QTest::addColumn<bool>("resultSent");
        QTest::newRow("scan held half-way") << false;
        QTest::newRow("result sent, not yet taken") << true;
    }
    // The open-folder command asks for a folder, then stops the scan and
    // empties table and queue; the stopped scan's files never stay in the
    // table. A result sent before the folder is chosen is taken while the
    // dialog is open (Cancel would keep it), then replaced.
    void openFolderDuringScan()
    {
        QFETCH(bool, resultSent);
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"A/a.wav", "A/s/b.wav", "B/c.flac"}));
        w.on_AndSubDirBt_clicked(true);
        w.InFilesListInsertRows({"/m/1.wav"});
        auto latch = std::make_unique<TLatch>(w.mDirFileScaner, Base() + "/A");
        AddFolder(Base() + "/A");
        if (resultSent) {
            latch->Release();
            // The scan ends; its result waits in the event queue.
            QVERIFY(w.mDirFileScaner.wait(30000));
        } else {
            QVERIFY(latch->WaitReached());
        }
        TModalAnswerer answerer;
        answerer.AnswerFileDialog({Base() + "/B"});
        w.on_OpenSourFileDirBt_clicked();
        QVERIFY(answerer.Done());
        latch.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w) && w.mDirFileScaner.isFinished(), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(w.InFilesListPaths(), QStringList{Base() + "/B/c.flac"});
        QCOMPARE(w.mDirsForScan.size(), 1);
        QCOMPARE(w.mDirsForScan[0].Dir, Base() + "/B");
        w.onLogToScreen();
        const QString log = LogText(mLogFile);
        for (const char* trace : {"OSF 1", "OSF 2", "OSF 3", "OSF 4"})
            QVERIFY2(log.contains(QStringLiteral(" &gt; ") + QLatin1String(trace)), trace);
        QVERIFY(log.contains(resultSent ? QStringLiteral(" &gt; PRCD CTE B") : QStringLiteral("Scan directory terminated")));
    }

    // Quitting while a scan is held: the window's teardown stops the scan
    // thread and waits for it (a thread that outlived its object would end
    // the process).
    void quitDuringScan()
    {
        MainWindow& w = *mWindow;
        QVERIFY(filetree::Make(Base(), {"A/a.wav", "A/s/b.wav"}));
        w.on_AndSubDirBt_clicked(true);
        TDirFileScaner& scanner = w.mDirFileScaner;
        std::atomic<bool> stopSeen{false};
        QSemaphore reached;
        scanner.SetFolderListedHook([&](const QString&) {
            reached.release();
            while (!scanner.StopRequested())
                QThread::msleep(1);
            stopSeen = true;
        });
        AddFolder(Base() + "/A");
        QVERIFY(reached.tryAcquire(1, 30000));
        // A teardown that forgot the scanner would hang: the watchdog ends
        // the run instead.
        std::atomic<bool> done{false};
        std::thread watchdog([&done] {
            for (int i = 0; i < 6000 && !done; ++i)
                QThread::msleep(10);
            if (!done)
                qFatal("the window's teardown did not end the folder scan");
        });
        mWindow.reset();
        done = true;
        watchdog.join();
        QVERIFY(stopSeen);
    }

    // A tree added through the scan with sub-folders on, converted from
    // Start into an absolute folder with the folder structure kept: every
    // accepted file becomes a FLAC at 44.1 kHz, 16 bit, of its input's
    // length, under the output folder followed by its input's folder.
    void scannedTreeConverted()
    {
        JUDGES_REQUIRE("sox", "ffmpeg", "ffprobe", judges::Python());
        MainWindow& w = *mWindow;
        const double seconds = 0.5;
        struct TInput
        {
            const char* Path;
            int Rate;
            int Bits;
        };
        const TInput inputs[] = {{"tree/a.wav", 44100, 16},
                                 {"tree/s/b.WAV", 96000, 24},
                                 {"tree/s/t/c.flac", 48000, 24},
                                 {"tree/s/t/u/d.wav", 88200, 24}};
        QStringList expected;
        for (const TInput& input : inputs) {
            const QString path = Base() + "/in/" + QString::fromLatin1(input.Path);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            JUDGE_VERIFY(workertest::MakeTone(path, input.Rate, input.Bits, 2, seconds, TConvertRig::kToneHz,
                                              TConvertRig::kToneAmp));
            const QFileInfo info(path);
            expected << Base() + "/out" + info.absolutePath() + "/" + info.completeBaseName() + ".flac";
        }
        QVERIFY(filetree::Make(Base(), {"in/tree/notes.txt", "in/tree/s/cover.jpg"}));
        expected.sort();

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(!w.mFirstShowPending);
        w.on_AndSubDirBt_clicked(true);
        AddFolder(Base() + "/in/tree");
        QTRY_VERIFY_WITH_TIMEOUT(QueueDone(w), 30000);
        QCOMPARE(w.InFilesListPaths().size(), 4);

        w.ui->OutFormatCmb->setCurrentIndex(w.ui->OutFormatCmb->findText(QStringLiteral("FLAC")));
        const int rate = w.ui->FreqDiskrCmb->findText(w.SampleRateIntToStr(44100));
        QVERIFY(rate >= 0);
        w.ui->FreqDiskrCmb->setCurrentIndex(rate);
        const int bits = w.ui->OutBitCmb->findText(QStringLiteral("16 bit"));
        QVERIFY(bits >= 0);
        w.ui->OutBitCmb->setCurrentIndex(bits);
        w.mSettings.Dither = false;
        w.ui->SaveStructDirBt->setChecked(true);
        w.ui->SaveNameDirBt->setChecked(false);
        TWindowRun run(w);
        run.TakeTableInputs();
        run.SetOutputFolder(Base() + "/out");
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        QVERIFY2(run.Logged(QStringLiteral("Converting is complete")), qPrintable(run.Log().join('\n')));
        QCOMPARE(run.NewFiles(), expected);
        for (const QString& out : expected)
            TConvertRig::JudgeTone(out, QStringLiteral("flac"), 44100, 16, qRound64(seconds * 44100));
    }

    void dragEnter_data()
    {
        QTest::addColumn<bool>("withUrls");
        QTest::newRow("text only: refused") << false;
        QTest::newRow("URLs: taken") << true;
    }
    void dragEnter()
    {
        QFETCH(bool, withUrls);
        MainWindow& w = *mWindow;
        w.setAcceptDrops(true);   // as the window's construction does
        QMimeData data;
        if (withUrls)
            data.setUrls({QUrl::fromLocalFile(Base())});
        else
            data.setText(Base());
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        event.setDropAction(Qt::LinkAction);
        // Straight to the window's handler: the application's delivery of
        // drag events wants a drag in progress.
        static_cast<QObject&>(w).event(&event);
        QCOMPARE(event.isAccepted(), withUrls);
        if (withUrls)
            QCOMPARE(event.dropAction(), event.proposedAction());
    }

    // Dropped URLs below the base folder: "enc:" a folder's URL read back
    // from its percent-encoded text, "url:" a URL text as given (%BASE% the
    // base folder), anything else a path made a URL.
    void drop_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("subdirs");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("codecCheck");
        QTest::newRow("a file already in the table adds no row")
            << QStringList{"a.wav", "b.flac"} << QStringList{"a.wav"} << QStringList{"a.wav", "b.flac"} << false
            << QStringList{"b.flac"} << true;
        QTest::newRow("folder with a blank and non-ASCII letters, percent-encoded")
            << QStringList{"My Müsic/x.wav", "My Müsic/y.flac"} << QStringList{} << QStringList{"enc:My Müsic"}
            << false << QStringList{"My Müsic/x.wav", "My Müsic/y.flac"} << true;
        QTest::newRow("an http URL adds nothing")
            << QStringList{"a.wav"} << QStringList{} << QStringList{"url:http://127.0.0.1/a.wav"} << true
            << QStringList{} << false;
        QTest::newRow("folder, switch off") << QStringList{"F/a.wav", "F/s/b.wav", "F/n.txt"} << QStringList{}
                                            << QStringList{"F"} << false << QStringList{"F/a.wav"} << true;
        QTest::newRow("folder, switch on") << QStringList{"F/a.wav", "F/s/b.wav", "F/n.txt"} << QStringList{}
                                           << QStringList{"F"} << true << QStringList{"F/a.wav", "F/s/b.wav"}
                                           << true;
        QTest::newRow("a cue sheet dropped with its audio")
            << QStringList{"C/1.flac", "C/disc.cue"} << QStringList{} << QStringList{"C/1.flac", "C/disc.cue"}
            << false << QStringList{"C/disc.cue"} << true;
        QTest::newRow("only unaccepted types") << QStringList{"n.txt", "p.jpg"} << QStringList{}
                                               << QStringList{"n.txt", "p.jpg"} << false << QStringList{} << false;
        QTest::newRow("rows keep the drop order")
            << QStringList{"c.wav", "a.wav", "b.flac", "D/d.wav"} << QStringList{}
            << QStringList{"c.wav", "D", "a.wav", "b.flac"} << false
            << QStringList{"c.wav", "D/d.wav", "a.wav", "b.flac"} << true;
        QTest::newRow("a path holding file://")
            << QStringList{"file:/x.wav", "x.wav"} << QStringList{} << QStringList{"url:file://%BASE%/file://x.wav"}
            << false << QStringList{"file:/x.wav"} << true;
    }
    void drop()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, dropped);
        QFETCH(bool, subdirs);
        QFETCH(QStringList, expected);
        QFETCH(bool, codecCheck);
        MainWindow& w = *mWindow;
        w.setAcceptDrops(true);
        QVERIFY(filetree::Make(Base(), tree));
        w.on_AndSubDirBt_clicked(subdirs);
        w.InFilesListInsertRows(QStringList{"/m/kept.wav"} + filetree::Under(Base(), listed));
        w.mMetaTagEditors[0].SetMaxWidth(321);
        QList<QUrl> urls;
        for (const QString& item : dropped) {
            if (item.startsWith("enc:")) {
                const QByteArray encoded = QUrl::fromLocalFile(Base() + "/" + item.mid(4)).toEncoded();
                QVERIFY2(encoded.contains("My%20M%C3%BCsic"), encoded.constData());
                urls.append(QUrl::fromEncoded(encoded));
            } else if (item.startsWith("url:")) {
                urls.append(QUrl(item.mid(4).replace("%BASE%", Base())));
            } else {
                urls.append(QUrl::fromLocalFile(Base() + "/" + item));
            }
        }
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        w.mLogBuffer.clear();
        static_cast<QObject&>(w).event(&event);
        QCOMPARE(w.InFilesListPaths(),
                 QStringList{"/m/kept.wav"} + filetree::Under(Base(), listed) + filetree::Under(Base(), expected));
        QCOMPARE(ModelPaths(w.mMetaTagEditors), w.InFilesListPaths());
        QCOMPARE(w.mMetaTagEditors[0].GetParams().MtDataArtworkMaxWidth, 500);
        const QString log = w.mLogBuffer.join(QString());
        QCOMPARE(log.contains("Check necessary downloading codecs DD - beg"), codecCheck);
        QCOMPARE(log.contains("Check necessary downloading codecs DD - end"), codecCheck);
    }

private:
    QString Base() const { return mBase->path(); }

    void AddFolder(const QString& folder)
    {
        TModalAnswerer answerer;
        answerer.AnswerFileDialog({folder});
        mWindow->on_AddSourFileDirBt_clicked();
        QVERIFY(answerer.Done());
    }

    QString mLogFile;
    std::unique_ptr<QTemporaryDir> mBase;
    std::unique_ptr<MainWindow> mWindow;
};

TARNWELL_GUI_TEST_MAIN(TstAppDirScanWindow)
#include "tst_app_dirscan_window.moc"
