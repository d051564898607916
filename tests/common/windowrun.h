#pragma once

// End-to-end runs of the main window: inputs in the table, the output
// folder in DestDirEd, a click on StartBt, then the event loop until the
// button reads "Start" again, under a watchdog. The run goes the whole way
// the user's does: the pre-conversion check and the input preparation
// (cue sheets cut, disc images extracted) run in their threads. The test answers the modal
// windows it expects with a TModalAnswerer of its own; the harness's
// warning guard fails the test on any Qt warning meanwhile.
//
//     TWindowRun run(window);
//     run.SetInputs({wav});
//     run.SetOutputFolder(out);
//     QVERIFY2(run.Start(), qPrintable(run.Failure()));
//     const QStringList problems = run.AfterRunProblems(out, "flac", 1);
//     QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
//
// After every run AfterRunProblems checks what must hold whatever was
// converted: "Converting is complete" logged, nothing of the run left in
// the cache folder, every input unchanged byte for byte, and nothing in the
// output tree but the expected files.
//
// Needs the window (link TarnwellApp, include tests/app/window).

#include "app/input/convertinputgroup.h"
#include "app/window/mainwindow.h"
#include "ui_mainwindow.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <functional>

class TWindowRun
{
public:
    explicit TWindowRun(MainWindow& Window) : mWindow(Window), mWindowAlive(&Window) {}
    ~TWindowRun()
    {
        if (mWindowAlive)
            mWindow.mLogFlushTap = nullptr;
    }
    TWindowRun(const TWindowRun&) = delete;
    TWindowRun& operator=(const TWindowRun&) = delete;

    void SetInputs(const QStringList& Paths)
    {
        mWindow.InFilesListClear();
        mWindow.InFilesListInsertRows(Paths);
        TakeTableInputs();
    }
    // The inputs as the table holds them, put there another way (a folder
    // scan, a drop).
    void TakeTableInputs()
    {
        mInputs = mWindow.InFilesListPaths();
        mHashes.clear();
        for (const QString& path : mInputs)
            mHashes.insert(path, Hash(path));
    }
    void SetOutputFolder(const QString& Folder)
    {
        mOutputFolder = Folder;
        mWindow.ui->DestDirEd->setText(Folder);
    }
    // Where outputs are looked for when that is not the output folder (a
    // relative or empty output folder puts them beside the inputs).
    void SetOutputTree(const QString& Root) { mOutputTree = Root; }

    // Clicks Start and runs the event loop until the run is over (the
    // button reads "Start" and no run is under way) or the watchdog fires.
    bool Start(int Watchdog_s = 120)
    {
        Click();
        return WaitOver(Watchdog_s);
    }
    // Clicks Start and returns at once: the test acts on the run under way
    // (Stop, Pause, a priority) and then waits for its end with WaitOver.
    void Click()
    {
        mCacheBefore = Listing(mWindow.CacheFolder());
        mTreeBefore = Outputs();
        {
            QMutexLocker lock(&mWindow.mLogMutex);
            mWindow.mLogBuffer.clear();
        }
        mLog.clear();
        mCollected = 0;
        // The log view's timer empties the buffer into the view: held for
        // the run, so that every line of it is read here, in order. A flush
        // the window makes itself hands its lines over first.
        mLogTimerWasActive = mWindow.mLogTimer.isActive();
        mWindow.mLogTimer.stop();
        mWindow.mLogFlushTap = [this](const QStringList& Lines) {
            mLog += Lines.mid(mCollected);
            mCollected = 0;
        };
        QTest::mouseClick(mWindow.ui->StartBt, Qt::LeftButton);
    }
    // Runs the event loop until Condition holds or the watchdog fires
    // (then false, with the failure naming What).
    bool WaitUntil(const std::function<bool()>& Condition, int Watchdog_ms, const QString& What)
    {
        QDeadlineTimer watchdog(Watchdog_ms);
        while (!Condition()) {
            if (watchdog.hasExpired()) {
                mFailure = QStringLiteral("watchdog: ") + What + QStringLiteral(" not within %1 ms").arg(Watchdog_ms);
                return false;
            }
            QTest::qWait(20);
        }
        return true;
    }
    // Runs the event loop until the run is over or the watchdog fires.
    bool WaitOver(int Watchdog_s = 120)
    {
        const bool ended = WaitUntil([this] { return Over(); }, Watchdog_s * 1000,
                                     QStringLiteral("the end of the run"));
        // Lines queued by the workers' last events.
        if (ended)
            QCoreApplication::processEvents();
        CollectLog();
        mWindow.mLogFlushTap = nullptr;
        if (mLogTimerWasActive)
            mWindow.mLogTimer.start();
        mLogTimerWasActive = false;
        return ended;
    }
    // The lines logged since Click, also after WaitOver: those the window
    // logs later are read too (the log view's timer must not be running
    // then to see all of them).
    QStringList LogSoFar() const
    {
        QStringList lines = mLog;
        QMutexLocker lock(&mWindow.mLogMutex);
        lines += mWindow.mLogBuffer.mid(mCollected);
        return lines;
    }
    // How many lines logged so far contain Part.
    int CountSoFar(const QString& Part) const
    {
        int n = 0;
        for (const QString& line : LogSoFar())
            n += line.contains(Part) ? 1 : 0;
        return n;
    }
    QString Failure() const { return mFailure; }

    // Every log line of the run, in order.
    QStringList Log() const { return mLog; }
    bool Logged(const QString& Part) const
    {
        for (const QString& line : mLog)
            if (line.contains(Part))
                return true;
        return false;
    }

    // The files under the output tree (the output folder unless set), sorted.
    QStringList Outputs() const
    {
        QStringList files;
        QDirIterator it(OutputRoot(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QFileInfo(it.next()).absoluteFilePath();
        files.sort();
        return files;
    }

    // The outputs of the run: the files under the output tree that were
    // not there when it started.
    QStringList NewFiles() const
    {
        QStringList outputs = Outputs();
        for (const QString& old : mTreeBefore)
            outputs.removeAll(old);
        return outputs;
    }

    // What went wrong of the checks every run must pass; empty when none.
    // The run must have made exactly Count files, all directly in Folder
    // and ending in "." + Suffix. A pass that ended early on a failed file
    // (Completed false) must not have logged its completion.
    QStringList AfterRunProblems(const QString& Folder, const QString& Suffix, int Count, bool Completed = true) const
    {
        return AfterRunProblems(Folder, QStringList{Suffix}, Count, Completed);
    }
    // The same, for outputs of several kinds (a merged file and its sheet).
    QStringList AfterRunProblems(const QString& Folder, const QStringList& Suffixes, int Count,
                                 bool Completed = true) const
    {
        QStringList problems;
        if (Logged(QStringLiteral("Converting is complete")) != Completed)
            problems << (Completed ? QStringLiteral("\"Converting is complete\" not logged")
                                   : QStringLiteral("\"Converting is complete\" logged after a failure"));
        const QSet<QString> cacheNow = Listing(mWindow.CacheFolder());
        for (const QString& entry : cacheNow)
            if (!mCacheBefore.contains(entry))
                problems << QStringLiteral("left in the cache folder: ") + entry;
        for (auto it = mHashes.cbegin(); it != mHashes.cend(); ++it)
            if (Hash(it.key()) != it.value())
                problems << QStringLiteral("input changed: ") + it.key();
        const QStringList outputs = NewFiles();
        if (outputs.size() != Count)
            problems << QStringLiteral("%1 outputs, %2 expected: ").arg(outputs.size()).arg(Count)
                            + outputs.join(QStringLiteral(", "));
        const QString folder = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
        for (const QString& output : outputs)
            if (QFileInfo(output).absolutePath() != folder
                || !Suffixes.contains(QFileInfo(output).suffix()))
                problems << QStringLiteral("unexpected output: ") + output + QStringLiteral(" (expected *.")
                                + Suffixes.join(QStringLiteral(", *.")) + QStringLiteral(" in ") + folder
                                + QStringLiteral(")");
        return problems;
    }

private:
    // Between the two passes of level normalisation the button reads
    // "Start" too, until the queued start of the gain pass comes.
    bool Over() const
    {
        return !mWindow.mConvertRunning && !mWindow.mGainPass && mWindow.ui->StartBt->text() == QStringLiteral("Start");
    }
    void CollectLog()
    {
        QMutexLocker lock(&mWindow.mLogMutex);
        mLog += mWindow.mLogBuffer.mid(mCollected);
        mCollected = int(mWindow.mLogBuffer.size());
    }
    QString OutputRoot() const
    {
        if (!mOutputTree.isEmpty())
            return mOutputTree;
        return mOutputFolder;
    }
    static QByteArray Hash(const QString& Path)
    {
        QFile f(Path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&f);
        return hash.result();
    }
    static QSet<QString> Listing(const QString& Folder)
    {
        QSet<QString> entries;
        if (Folder.isEmpty())
            return entries;
        QDirIterator it(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.insert(it.next());
        return entries;
    }

    MainWindow& mWindow;
    QPointer<MainWindow> mWindowAlive;  // a test may close the window during the run
    QStringList mInputs;
    QMap<QString, QByteArray> mHashes;
    QString mOutputFolder;
    QString mOutputTree;
    QSet<QString> mCacheBefore;
    QStringList mTreeBefore;
    QStringList mLog;
    QString mFailure;
    bool mLogTimerWasActive = false;
    int mCollected = 0;  // lines of the window's buffer already in mLog
};
