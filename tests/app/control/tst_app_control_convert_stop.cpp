// A run from the window's Start button stopped, paused, given another
// priority and stopped for lack of disk space, judged from the files, the
// log and the kernel's view of the worker threads (sched_getscheduler,
// /proc/self/task/<tid>/stat). The preparation phase holds on a fake
// extractor (this test program copied under the name "sacd_extract") that
// waits for a latch file.

#include "convertrig.h"
#include "processthreads.h"
#include "sacdimagewriter.h"
#include "tmodalanswerer.h"

#include "app/input/convertinputgroup.h"
#include "engine/tconvthread.h"
#include "platform/threadpriority.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocumentFragment>

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// The fake extractor: says where it stands (its process id in
// "<latch>.reached"), waits for the latch file, then writes three DSF
// tracks copied from TARNWELL_FAKE_SOURCE into the folder after "-o".
int HeldExtractor(int argc, char** argv)
{
    const QString latch = qEnvironmentVariable("TARNWELL_FAKE_LATCH");
    // Written aside and renamed: the test reads the id as soon as the name
    // appears, which could otherwise be before the id is in it.
    QFile reached(latch + QStringLiteral(".reached.part"));
    if (latch.isEmpty() || !reached.open(QIODevice::WriteOnly))
        return 2;
    reached.write(QByteArray::number(QCoreApplication::applicationPid()));
    reached.close();
    if (!QFile::rename(reached.fileName(), latch + QStringLiteral(".reached")))
        return 2;
    QDeadlineTimer giveUp(60000);
    while (!QFileInfo::exists(latch) && !giveUp.hasExpired())
        QThread::msleep(20);
    QString folder;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "-o")
            folder = QString::fromLocal8Bit(argv[i + 1]);
    const QString source = qEnvironmentVariable("TARNWELL_FAKE_SOURCE");
    if (folder.isEmpty() || source.isEmpty() || !QDir().mkpath(folder))
        return 2;
    for (const char* name : {"01 - A.dsf", "02 - B.dsf", "03 - C.dsf"})
        if (!QFile::copy(source, folder + QLatin1Char('/') + QLatin1String(name)))
            return 2;
    return 0;
}

// Ends the process when a step that cannot be watched from the event loop
// (the window's destructor) hangs: every wait has a watchdog.
class TWatchdog
{
public:
    TWatchdog(const char* what, int seconds)
        : mThread([this, what, seconds] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mEnded; })) {
                  std::fprintf(stderr, "FAIL! watchdog: %s did not end within %d s\n", what, seconds);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mEnded = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mEnded = false;
    std::thread mThread;
};

// Every entry below a folder, recursively.
QStringList Listing(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    return entries;
}

qint64 TreeBytes(const QStringList& folders)
{
    qint64 bytes = 0;
    for (const QString& folder : folders)
        for (const QString& entry : Listing(folder))
            bytes += QFileInfo(entry).isFile() ? QFileInfo(entry).size() : 0;
    return bytes;
}

// The window's own start of a job, wrapped: inputs whose names say so are
// slowed by the worker's step delay (which the reader of a measuring job
// takes for every block as well), so that they are still there when the
// test acts.
bool (*gWindowStartJob)(TConvThread*, TConvThread::TParams&) = nullptr;

bool StartWithDelays(TConvThread* Worker, TConvThread::TParams& Job)
{
    const QString name = QFileInfo(Job.FileIn).fileName();
    if (name.startsWith(QLatin1String("slow")) || name.startsWith(QLatin1String("creep"))) {
        Job.StepDelay = true;
        Job.StepDelay_ms = name.startsWith(QLatin1String("slow")) ? 50 : 5;
    }
    return gWindowStartJob(Worker, Job);
}

} // namespace

class TstAppControlConvertStop : public QObject
{
    Q_OBJECT

    TConvertRig mRig;
    QString mFake;
    QString mLatch;
    // Long enough to be caught converting (to 96 kHz through the FP
    // filters, a few seconds), in blocks that end soon after a stop.
    static constexpr double kLongSeconds = 20.0;
    QString mLongA;
    QString mLongB;
    QString mLongC;
    QString mLongD;
    // Converted to their end after a pause.
    static constexpr double kPauseSeconds = 8.0;
    QString mPauseA;
    QString mPauseB;
    QString mImage;

    MainWindow& W() { return *mRig.mWindow; }

    void NewWindow()
    {
        mRig.NewWindow();
        MainWindow& w = W();
        // What an earlier window left in the settings.
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(0));
        w.ui->GaplessAlbChk->setChecked(false);
        w.ui->LevAdjMethodCmb->setCurrentIndex(w.ui->LevAdjMethodCmb->findData(0));
        w.mSettings.ProcessingPriority = ThreadPriority::Normal;
        w.mSettings.CopyAddFiles = 0;
        mRig.UseFakeImageExtractor(mFake);
    }
    int BusySlots()
    {
        int n = 0;
        for (int i = 0; i < W().mThreadCount; ++i)
            n += W().mThreadSlots[i].FileIn.isEmpty() ? 0 : 1;
        return n;
    }
    bool AnyWorkerRunning()
    {
        for (int i = 0; i < W().mThreadCount; ++i)
            if (W().mConvThreads[i].isRunning())
                return true;
        return false;
    }
    bool Progressed()
    {
        for (int i = 0; i < W().mThreadCount; ++i)
            if (!W().mThreadSlots[i].FileIn.isEmpty() && W().mThreadSlots[i].ProgressBar->value() > 0)
                return true;
        return false;
    }
    // The run's phase reached, as the row names it; false with the run's
    // failure when it was not reached in time.
    bool ReachPhase(TWindowRun& run, const QString& phase)
    {
        MainWindow& w = W();
        if (phase == QLatin1String("pre-check")) {
            // The check's result is queued, not yet handled: no event is
            // processed meanwhile.
            QDeadlineTimer watchdog(20000);
            while (!w.mCheckBeforeConvert.isFinished() && !watchdog.hasExpired())
                QThread::msleep(5);
            return w.mCheckBeforeConvert.isFinished() && w.mPreCheckRunning;
        }
        if (phase == QLatin1String("preparation"))
            return run.WaitUntil([this] { return QFileInfo::exists(mLatch + QStringLiteral(".reached")); }, 30000,
                                 QStringLiteral("the extractor"));
        return run.WaitUntil([this] { return Progressed(); }, 60000, QStringLiteral("progress"));
    }
    QStringList PhaseInputs(const QString& phase)
    {
        MainWindow& w = W();
        if (phase == QLatin1String("preparation")) {
            // A measuring run: its stop must not leave the pass flags set.
            w.ui->LevAdjMethodCmb->setCurrentIndex(w.ui->LevAdjMethodCmb->findData(1));
            return {mImage};
        }
        if (phase == QLatin1String("measuring")) {
            w.ui->LevAdjMethodCmb->setCurrentIndex(w.ui->LevAdjMethodCmb->findData(1));
            return {mRig.mDir.filePath(QStringLiteral("in/creep.wav"))};
        }
        mRig.Choose(QStringLiteral("WAV"), 96000, QStringLiteral("24 bit"), false);
        return {mLongA, mLongB};
    }

private slots:
    void initTestCase()
    {
        mRig.Prepare();
        gWindowStartJob = MainWindow::sStartJob;
        mLongA = mRig.mDir.filePath(QStringLiteral("in/long/a.wav"));
        mLongB = mRig.mDir.filePath(QStringLiteral("in/long/b.wav"));
        mLongC = mRig.mDir.filePath(QStringLiteral("in/long/c.wav"));
        mLongD = mRig.mDir.filePath(QStringLiteral("in/long/d.wav"));
        mPauseA = mRig.mDir.filePath(QStringLiteral("in/long/pause_a.wav"));
        mPauseB = mRig.mDir.filePath(QStringLiteral("in/long/pause_b.wav"));
        QVERIFY(QDir().mkpath(QFileInfo(mLongA).absolutePath()));
        for (const QString& path : {mLongA, mLongB, mLongC, mLongD})
            JUDGE_VERIFY(workertest::MakeTone(path, 44100, 16, 2, kLongSeconds, TConvertRig::kToneHz,
                                              TConvertRig::kToneAmp));
        for (const QString& path : {mPauseA, mPauseB})
            JUDGE_VERIFY(workertest::MakeTone(path, 44100, 16, 2, kPauseSeconds, TConvertRig::kToneHz,
                                              TConvertRig::kToneAmp));
        JUDGE_VERIFY(workertest::MakeTone(mRig.mDir.filePath(QStringLiteral("in/creep.wav")), 44100, 16, 2, 1.0,
                                          TConvertRig::kToneHz, TConvertRig::kToneAmp));
        mImage = mRig.mDir.filePath(QStringLiteral("in/disc/disc.iso"));
        QVERIFY(QDir().mkpath(QFileInfo(mImage).absolutePath()));
        QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), mImage));

        const QString bin = mRig.mDir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        mFake = bin + QStringLiteral("/sacd_extract");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), mFake));
        QVERIFY(QFile::setPermissions(mFake, QFile::permissions(mFake) | QFileDevice::ExeOwner));
        mLatch = bin + QStringLiteral("/latch");
        qputenv("TARNWELL_FAKE_LATCH", QFile::encodeName(mLatch));
        // What the extractor writes: a short DSD64 tone made by the worker.
        const QString dsf = bin + QStringLiteral("/tone.dsf");
        TConvThread worker;
        TConvThread::TParams job = workertest::Job(mRig.Tone(44100, 16, 0.3), dsf, bin + QStringLiteral("/cache"));
        job.OutFreq = 2822400;
        job.OutBit = 1;
        QVERIFY(QDir().mkpath(job.CachePath));
        QVERIFY(worker.Create(&job));
        worker.WaitFor();
        QVERIFY(QFileInfo(dsf).size() > 1024);
        qputenv("TARNWELL_FAKE_SOURCE", QFile::encodeName(dsf));
    }
    void init()
    {
        QFile::remove(mLatch);
        QFile::remove(mLatch + QStringLiteral(".reached"));
        NewWindow();
        // Every line a run logs stays readable after its end.
        W().mLogTimer.stop();
        MainWindow::sStartJob = StartWithDelays;
    }
    void cleanup()
    {
        MainWindow::sStartJob = gWindowStartJob;
        // Lets a held extractor go.
        QFile latch(mLatch);
        if (latch.open(QIODevice::WriteOnly))
            latch.close();
        TWatchdog watchdog("closing the window", 120);
        mRig.Clean();
    }

    // Stop in every phase of a run, by the Stop button or by closing the
    // window: the run ends, nothing half-made stays in the output tree or
    // the cache, nothing started later, the extractor has ended.
    void stopInEveryPhase_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("close");
        for (const char* phase : {"conversion", "pre-check", "preparation", "measuring"}) {
            QTest::addRow("%s, Stop", phase) << QString::fromLatin1(phase) << false;
            QTest::addRow("%s, window closed", phase) << QString::fromLatin1(phase) << true;
        }
    }
    void stopInEveryPhase()
    {
        QFETCH(QString, phase);
        QFETCH(bool, close);
        MainWindow& w = W();
        const QStringList inputs = PhaseInputs(phase);
        const QString out = mRig.OutFolder();
        const QString cache = w.CacheFolder();
        const QStringList cacheBefore = Listing(cache);
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        run.Click();
        QVERIFY2(ReachPhase(run, phase), qPrintable(run.Failure() + '\n' + run.LogSoFar().join('\n')));
        QVERIFY2(w.mConvertRunning, "the run ended before the test could stop it");
        const int busy = BusySlots();
        const int passStarts = run.CountSoFar(QStringLiteral("StartC B"));
        if (phase == QLatin1String("conversion") || phase == QLatin1String("measuring"))
            QVERIFY(busy > 0);
        qint64 extractor = 0;
        if (phase == QLatin1String("preparation")) {
            QFile reached(mLatch + QStringLiteral(".reached"));
            QVERIFY(reached.open(QIODevice::ReadOnly));
            extractor = reached.readAll().toLongLong();
            QVERIFY(extractor > 0);
        }

        if (close) {
            TWatchdog watchdog("closing the window during a run", 120);
            w.close();
            mRig.mWindow.reset();
        } else {
            QTest::mouseClick(w.ui->StartBt, Qt::LeftButton);
            // At once, before the workers' last events.
            if (phase != QLatin1String("pre-check"))
                QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Conversion aborted"));
            QVERIFY2(run.WaitOver(60), qPrintable(run.Failure()));
            const QString log = run.Log().join('\n');
            QCOMPARE(w.ui->StartBt->text(), QStringLiteral("Start"));
            QVERIFY(w.ui->OutFormatCmb->isEnabled());
            QVERIFY(w.ui->InFilesList->isEnabled());
            QVERIFY(!AnyWorkerRunning());
            QCOMPARE(BusySlots(), 0);
            QVERIFY(!w.mAnalysisPass);
            QVERIFY(!w.mGainPass);
            QCOMPARE(run.CountSoFar(QStringLiteral("Cancelled by user '")), busy);
            QVERIFY2(!run.Logged(QStringLiteral("Converting is complete")), qPrintable(log));
            if (phase == QLatin1String("pre-check")) {
                // Nothing was prepared.
                QVERIFY2(!run.Logged(QStringLiteral("Start converting")), qPrintable(log));
                QVERIFY(w.mConvertInputGroup == nullptr);
                QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Cancelled by user"));
            } else {
                QCOMPARE(run.CountSoFar(QStringLiteral("Stop processing end")), 1);
                QCOMPARE(w.ui->ProgressDescLb->text(),
                         busy > 0 ? QStringLiteral("Cancelled by user") : QStringLiteral("Conversion aborted"));
            }
        }
        // Whatever the extractor would still hand over starts nothing.
        QFile latch(mLatch);
        QVERIFY(latch.open(QIODevice::WriteOnly));
        latch.close();
        QTest::qWait(300);
        if (!close) {
            QCOMPARE(run.CountSoFar(QStringLiteral("StartC B")), passStarts);
            QVERIFY(!w.mConvertRunning);
        }
        if (extractor > 0)
            QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(extractor))
                         || QFile(QStringLiteral("/proc/%1/cmdline").arg(extractor)).size() == 0,
                     "the extractor still runs");
        QCOMPARE(Listing(out), QStringList{});
        for (const QString& entry : Listing(cache))
            QVERIFY2(cacheBefore.contains(entry), qPrintable(QStringLiteral("left in the cache: ") + entry));
    }

    // A desktop open event during a run stops it before the file is in the
    // list, in the preparation as in the conversion; the preparation then
    // hands nothing over, so the stopped run does not come back.
    void openEventStops_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("conversion") << "conversion";
        QTest::newRow("preparation") << "preparation";
    }
    void openEventStops()
    {
        QFETCH(QString, phase);
        MainWindow& w = W();
        const QStringList inputs = PhaseInputs(phase);
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        run.Click();
        QVERIFY2(ReachPhase(run, phase), qPrintable(run.Failure()));
        QVERIFY(w.mConvertRunning);
        bool runningAtInsert = true;
        int inserted = 0;
        const QMetaObject::Connection watch =
            connect(w.ui->InFilesList->model(), &QAbstractItemModel::rowsInserted, this, [&] {
                ++inserted;
                runningAtInsert = w.mConvertRunning || AnyWorkerRunning()
                                  || (w.mConvertInputGroup && w.mConvertInputGroup->isRunning());
            });
        const QString opened = mRig.Tone(48000, 16, 0.3);
        w.onFileOpened(opened);
        disconnect(watch);
        QVERIFY(inserted > 0);
        QVERIFY(!runningAtInsert);
        QVERIFY(w.InFilesListPaths().contains(opened));
        QFile latch(mLatch);
        QVERIFY(latch.open(QIODevice::WriteOnly));
        latch.close();
        QTest::qWait(500);
        QVERIFY2(run.WaitOver(30), qPrintable(run.Failure()));
        QCOMPARE(run.CountSoFar(QStringLiteral("StartC B")), phase == QLatin1String("conversion") ? 1 : 0);
        QVERIFY(!w.mConvertRunning);
        QCOMPARE(w.ui->StartBt->text(), QStringLiteral("Start"));
        QCOMPARE(Listing(out), QStringList{});
    }

    // Stop during a run of four files: each partial output the stop leaves
    // is logged once as removed, not in red, and is gone, and no line of the
    // run is red. A removal that fails (the output folder made read-only)
    // is red, and the file is there still.
    void stopLogsPartialOutputs_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("locked");
        QTest::newRow("WAV") << "WAV" << false;
        QTest::newRow("FLAC") << "FLAC" << false;
        QTest::newRow("WAV, output folder read-only") << "WAV" << true;
    }
    void stopLogsPartialOutputs()
    {
        QFETCH(QString, format);
        QFETCH(bool, locked);
        MainWindow& w = W();
        mRig.Choose(format, 96000, QStringLiteral("24 bit"), false);
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs({mLongA, mLongB, mLongC, mLongD});
        run.SetOutputFolder(out);
        run.Click();
        QVERIFY2(ReachPhase(run, QStringLiteral("conversion")), qPrintable(run.Failure()));
        QVERIFY(BusySlots() > 0);
        const QFile::Permissions open = QFile::permissions(out);
        // No entry of the folder can go: read-only, and for root (whom modes
        // do not stop) immutable as well.
        const QString chattr = QStandardPaths::findExecutable(QStringLiteral("chattr"));
        const bool root = geteuid() == 0;
        bool immutable = false;
        if (locked) {
            QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
            if (root)
                immutable = !chattr.isEmpty() && QProcess::execute(chattr, {QStringLiteral("+i"), out}) == 0;
        }
        const auto unlock = [&] {
            if (immutable)
                QProcess::execute(chattr, {QStringLiteral("-i"), out});
            QFile::setPermissions(out, open);
        };
        if (locked && root && !immutable) {
            QTest::mouseClick(w.ui->StartBt, Qt::LeftButton);
            run.WaitOver(60);
            unlock();
            QSKIP("run as root where chattr cannot make a folder immutable: no removal can be made to fail");
        }
        // Counted at the click: no job starts in between.
        const int busy = BusySlots();
        QTest::mouseClick(w.ui->StartBt, Qt::LeftButton);
        const bool over = run.WaitOver(60);
        const QStringList left = Listing(out);
        unlock();
        QVERIFY2(over, qPrintable(run.Failure()));

        // What the log view shows red: the span the log's colouring wraps a
        // line in (a message that only names the colour in its text is not).
        const QString red = QStringLiteral("<span style=\"color: #FF0000;\">");
        QStringList redLines;
        QStringList removed;
        QStringList notRemoved;
        for (const QString& line : run.Log()) {
            if (line.contains(red))
                redLines << line;
            const QString text = QTextDocumentFragment::fromHtml(line).toPlainText();
            const qsizetype removedAt = text.indexOf(QLatin1String("Partial output removed: "));
            if (removedAt >= 0)
                removed << text.mid(removedAt + 24).trimmed();
            const qsizetype failedAt = text.indexOf(QLatin1String("Error: partial output not removed: "));
            if (failedAt >= 0)
                notRemoved << text.mid(failedAt + 35).trimmed();
        }
        const QString log = run.Log().join('\n');
        removed.sort();
        notRemoved.sort();
        // Each partial output once, as what happened to it; every job the
        // stop ended in its loop had at least one (a FLAC encoded beside the
        // conversion has two: the written file and the FLAC).
        const QStringList named = removed + notRemoved;
        QVERIFY2(!named.isEmpty() && named.size() >= run.CountSoFar(QStringLiteral("PVK1 '")), qPrintable(log));
        QCOMPARE(QSet<QString>(named.cbegin(), named.cend()).size(), named.size());
        for (const QString& path : std::as_const(removed))
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        if (locked) {
            // Left in the folder: exactly what the red lines name.
            QVERIFY(!left.isEmpty());
            QCOMPARE(notRemoved, left);
            QCOMPARE(redLines.size(), notRemoved.size());
            for (const QString& line : std::as_const(redLines))
                QVERIFY2(line.contains(QLatin1String("partial output not removed")), qPrintable(line));
        } else {
            QVERIFY2(redLines.isEmpty(), qPrintable(redLines.join('\n')));
            QCOMPARE(notRemoved, QStringList{});
            QCOMPARE(left, QStringList{});
            QVERIFY2(run.Logged(QStringLiteral("Closed dest 2 (")), qPrintable(log));
        }
        QCOMPARE(run.CountSoFar(QStringLiteral("Cancelled by user '")), busy);
    }

    // Stop during a run whose naming template makes folders: the folders
    // the run made are gone with the partial outputs, while those that were
    // there before, empty or not, stay.
    void stopLeavesNoEmptyFolders()
    {
        MainWindow& w = W();
        w.mSettings.ReNameLastDirsArtistAlbum = true;
        w.mSettings.FileNameTemplate = QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%");
        mRig.Choose(QStringLiteral("WAV"), 96000, QStringLiteral("24 bit"), false);
        const QString out = mRig.OutFolder();
        const QString kept = out + QStringLiteral("/kept");
        const QString held = out + QStringLiteral("/held");
        QVERIFY(QDir().mkpath(kept));
        QVERIFY(QDir().mkpath(held));
        QFile note(held + QStringLiteral("/note.txt"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("mine");
        note.close();
        const QStringList before = Listing(out);
        TWindowRun run(w);
        run.SetInputs({mLongA, mLongB});
        run.SetOutputFolder(out);
        run.Click();
        QVERIFY2(ReachPhase(run, QStringLiteral("conversion")), qPrintable(run.Failure()));
        // The template's folders are there while the outputs are written.
        QStringList made = Listing(out);
        for (const QString& entry : before)
            made.removeAll(entry);
        QVERIFY2(!made.isEmpty(), qPrintable(run.LogSoFar().join('\n')));
        QTest::mouseClick(w.ui->StartBt, Qt::LeftButton);
        QVERIFY2(run.WaitOver(60), qPrintable(run.Failure()));
        QCOMPARE(Listing(out), before);
        QVERIFY2(run.Logged(QStringLiteral("Empty output folder removed: ")), qPrintable(run.Log().join('\n')));
    }

    // Pause holds every worker (no progress, no bytes written) until
    // Continue; the files then complete to their full length.
    void pauseAndContinue()
    {
        MainWindow& w = W();
        mRig.Choose(QStringLiteral("WAV"), 96000, QStringLiteral("24 bit"), false);
        std::atomic<int> progress{0};
        // Ends the connections with this test, before `progress` goes: on a
        // failure the workers are stopped in cleanup, still reporting.
        QObject scope;
        for (int i = 0; i < w.mThreadCount; ++i)
            connect(&w.mConvThreads[i], &TConvThread::sigProcess, &scope,
                    [&progress](void*, int code, long, int) {
                        if (code == 10)
                            ++progress;
                    },
                    Qt::DirectConnection);
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs({mPauseA, mPauseB});
        run.SetOutputFolder(out);
        run.Click();
        QVERIFY2(run.WaitUntil([this] { return Progressed(); }, 60000, QStringLiteral("progress")),
                 qPrintable(run.Failure()));
        w.ui->PauseBt->click();
        QVERIFY(w.mPaused);
        QVERIFY(w.ui->PauseBt->isChecked());
        QCOMPARE(w.ui->PauseBt->text(), QStringLiteral("Continue"));
        // Every running worker holds once the block it took before the
        // pause is written; from then on nothing moves.
        QVERIFY2(run.WaitUntil(
                     [&w] {
                         for (int i = 0; i < w.mThreadCount; ++i)
                             if (w.mConvThreads[i].isRunning() && !w.mConvThreads[i].IsHeldByPause())
                                 return false;
                         return true;
                     },
                     20000, QStringLiteral("every worker held by the pause")),
                 qPrintable(run.Failure()));
        const int seen = progress;
        const QStringList written{out, w.CacheFolder()};
        const qint64 before = TreeBytes(written);
        QTest::qWait(500);
        QCOMPARE(TreeBytes(written), before);
        QCOMPARE(int(progress), seen);
        QVERIFY(w.mConvertRunning);
        w.ui->PauseBt->click();
        QVERIFY(!w.mPaused);
        QCOMPARE(w.ui->PauseBt->text(), QStringLiteral("Pause"));
        QVERIFY2(run.WaitOver(), qPrintable(run.Failure()));
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Work completed"));
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), 2);
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems)));
        for (const QString& made : run.NewFiles())
            TConvertRig::JudgeTone(made, QStringLiteral("pcm_s24"), 96000, 24, qint64(kPauseSeconds * 96000));
    }

    // Outside a run Pause changes nothing but its own check state.
    void pauseOutsideARun()
    {
        MainWindow& w = W();
        w.ui->PauseBt->click();
        QVERIFY(!w.mPaused);
        QCOMPARE(w.ui->PauseBt->text(), QStringLiteral("Pause"));
        QVERIFY(!AnyWorkerRunning());
        w.ui->PauseBt->click();
        QVERIFY(!w.mPaused);
    }

    // Pause, then Stop: every worker ends; the button is hidden, unchecked
    // and reads "Pause".
    void pauseThenStop()
    {
        MainWindow& w = W();
        mRig.Choose(QStringLiteral("WAV"), 96000, QStringLiteral("24 bit"), false);
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs({mLongA, mLongB});
        run.SetOutputFolder(out);
        run.Click();
        QVERIFY2(run.WaitUntil([this] { return Progressed(); }, 60000, QStringLiteral("progress")),
                 qPrintable(run.Failure()));
        w.ui->PauseBt->click();
        QVERIFY(w.mPaused);
        QTest::mouseClick(w.ui->StartBt, Qt::LeftButton);
        QVERIFY2(run.WaitOver(60), qPrintable(run.Failure()));
        QVERIFY(!AnyWorkerRunning());
        QVERIFY(!w.mPaused);
        QVERIFY(w.ui->PauseBt->isHidden());
        QVERIFY(!w.ui->PauseBt->isChecked());
        QCOMPARE(w.ui->PauseBt->text(), QStringLiteral("Pause"));
        QCOMPARE(run.CountSoFar(QStringLiteral("Cancelled by user '")), 2);
        QCOMPARE(Listing(out), QStringList{});
    }

    // The priority list during a gapless run (one slot at a time): the
    // running worker's thread takes each choice, the idle slots are left
    // alone, and the next file starts with the setting again.
    void priorityDuringARun()
    {
        MainWindow& w = W();
        mRig.Choose(QStringLiteral("WAV"), 44100, QStringLiteral("16 bit"), false);
        w.ui->GaplessAlbChk->setChecked(true);
        const QString folder = mRig.mDir.filePath(QStringLiteral("in/gapless"));
        QVERIFY(QDir().mkpath(folder));
        const QString first = folder + QStringLiteral("/slow1.wav");
        const QString second = folder + QStringLiteral("/slow2.wav");
        JUDGE_VERIFY(workertest::MakeTone(first, 44100, 16, 2, 1.0, TConvertRig::kToneHz, TConvertRig::kToneAmp));
        JUDGE_VERIFY(workertest::MakeTone(second, 44100, 16, 2, 0.3, TConvertRig::kToneHz, TConvertRig::kToneAmp));
        const qint64 app = ThreadPriority::ApplicationThreadId();
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs({first, second});
        run.SetOutputFolder(out);
        run.Click();
        TConvThread& worker = *w.mThreadSlots[0].Thread;
        QVERIFY2(run.WaitUntil([&] { return worker.GetThreadId() != 0; }, 60000, QStringLiteral("the first job")),
                 qPrintable(run.Failure()));
        // Held, so that the choices below meet a running job.
        w.ui->PauseBt->click();
        const qint64 tid = worker.GetThreadId();
        QVERIFY(tid != 0);
        QCOMPARE(ThreadPolicy(tid), SCHED_OTHER);
        QCOMPARE(ThreadNice(tid), 0);

        w.ui->ProcessPriorCmb->setCurrentIndex(ThreadPriority::Idle);
        QCOMPARE(ThreadPolicy(tid), SCHED_IDLE);
        for (int i = 1; i < w.mThreadCount; ++i) {
            QCOMPARE(w.mThreadSlots[i].Thread->GetPriorityChoice(), -1);
            QCOMPARE(w.mThreadSlots[i].Thread->GetThreadId(), qint64(0));
        }
        w.ui->ProcessPriorCmb->setCurrentIndex(ThreadPriority::Low);
        QCOMPARE(ThreadPolicy(tid), SCHED_OTHER);
        QVERIFY(ThreadNice(tid) > 0);
        // No Qt warning (the harness fails the test on one).
        w.ui->ProcessPriorCmb->setCurrentIndex(ThreadPriority::AsApplication);
        QCOMPARE(ThreadPolicy(tid), ThreadPolicy(app));
        QCOMPARE(ThreadNice(tid), ThreadNice(app));
        w.ui->ProcessPriorCmb->setCurrentIndex(ThreadPriority::Idle);
        QCOMPARE(ThreadPolicy(tid), SCHED_IDLE);
        QCOMPARE(worker.GetThreadId(), tid);

        w.ui->PauseBt->click();
        QVERIFY2(run.WaitUntil(
                     [&] { return worker.GetFileInName() == second && worker.GetThreadId() != 0; }, 60000,
                     QStringLiteral("the second job")),
                 qPrintable(run.Failure()));
        const qint64 next = worker.GetThreadId();
        QCOMPARE(worker.GetPriorityChoice(), int(ThreadPriority::Normal));
        QCOMPARE(ThreadPolicy(next), SCHED_OTHER);
        QCOMPARE(ThreadNice(next), 0);
        QVERIFY2(run.WaitOver(), qPrintable(run.Failure()));
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Work completed"));
        QVERIFY(!run.Logged(QStringLiteral("Priority change")));
    }

    // Two low-disk reports while the run is under way: one stop, one box
    // with the first message, no new run; the next start forgets the
    // message. A report after a run that ended by itself starts nothing.
    void lowDiskSpace()
    {
        MainWindow& w = W();
        mRig.Choose(QStringLiteral("WAV"), 96000, QStringLiteral("24 bit"), false);
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs({mLongA, mLongB});
        run.SetOutputFolder(out);
        auto answerer = std::make_unique<TModalAnswerer>();
        answerer->AnswerMessageBox(QMessageBox::Ok, QStringLiteral("first report"));
        run.Click();
        QVERIFY2(run.WaitUntil([this] { return Progressed(); }, 60000, QStringLiteral("progress")),
                 qPrintable(run.Failure()));
        emit w.mConvThreads[0].sigLowDiskSpace(false, QStringLiteral("first report"));
        emit w.mConvThreads[1].sigLowDiskSpace(true, QStringLiteral("second report"));
        QVERIFY2(run.WaitUntil([&] { return answerer->Done(); }, 60000, QStringLiteral("the box")),
                 qPrintable(run.Failure()));
        QVERIFY2(run.WaitOver(60), qPrintable(run.Failure()));
        QTest::qWait(300);
        const QString log = run.LogSoFar().join('\n');
        QCOMPARE(answerer->Seen().size(), 1);
        QCOMPARE(answerer->Seen().first().title, QStringLiteral("Error"));
        QVERIFY(answerer->Seen().first().text.contains(QStringLiteral("first report")));
        QVERIFY(!answerer->Seen().first().text.contains(QStringLiteral("temporary folder")));
        answerer.reset();
        QVERIFY2(run.CountSoFar(QStringLiteral("Stop processing beg")) == 1, qPrintable(log));
        QVERIFY2(run.CountSoFar(QStringLiteral("Push Start 1<")) == 2, qPrintable(log));
        QVERIFY2(run.CountSoFar(QStringLiteral("Push Start 10<")) == 1, qPrintable(log));
        QVERIFY(!w.mConvertRunning);
        QVERIFY(!w.mStoppedForDiskSpace);
        QCOMPARE(w.mLowDiskSpaceText, QStringLiteral("first report"));
        QCOMPARE(Listing(out), QStringList{});

        // The next run starts without the message, and ends by itself.
        mRig.Choose(QStringLiteral("WAV"), 44100, QStringLiteral("16 bit"), false);
        TWindowRun next(w);
        next.SetInputs({mRig.Tone(44100, 16, 0.3)});
        next.SetOutputFolder(out);
        next.Click();
        QVERIFY(w.mLowDiskSpaceText.isEmpty());
        QVERIFY2(next.WaitOver(), qPrintable(next.Failure()));
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Work completed"));

        // A late report: its box, with the advice on the temporary folder,
        // and nothing started.
        TModalAnswerer late;
        late.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("late report"));
        emit w.mConvThreads[0].sigLowDiskSpace(true, QStringLiteral("late report"));
        QVERIFY(QTest::qWaitFor([&late] { return late.Done(); }, 20000));
        QTest::qWait(300);
        QVERIFY(late.Seen().first().text.contains(QStringLiteral("It's temporary folder issue.")));
        QCOMPARE(next.CountSoFar(QStringLiteral("Push Start 1<")), 1);
        QVERIFY(!w.mCheckBeforeConvert.isRunning());
        QVERIFY(!w.mConvertRunning);
        QVERIFY(!w.mStoppedForDiskSpace);
    }

    // The progress description's close button hides it with its time.
    void progressDescriptionClosed()
    {
        MainWindow& w = W();
        for (QWidget* widget : {static_cast<QWidget*>(w.ui->ProgressDescLb),
                                static_cast<QWidget*>(w.ui->ProgressTimeLb),
                                static_cast<QWidget*>(w.ui->ProgressDescCloseBt)})
            widget->show();
        QTest::mouseClick(w.ui->ProgressDescCloseBt, Qt::LeftButton);
        QVERIFY(w.ui->ProgressDescLb->isHidden());
        QVERIFY(w.ui->ProgressTimeLb->isHidden());
        QVERIFY(w.ui->ProgressDescCloseBt->isHidden());
    }
};

int main(int argc, char** argv)
{
    if (QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() == QLatin1String("sacd_extract")) {
        QCoreApplication app(argc, argv);
        return HeldExtractor(argc, argv);
    }
    TGuiTestEnvironment environment;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int result = 0;
    {
        TstAppControlConvertStop test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = RunGuiTest(&test, argc, argv);
    }
    return FinishGuiTest(result);
}

#include "tst_app_control_convert_stop.moc"
