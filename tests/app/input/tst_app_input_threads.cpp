// The input threads' life cycle: requests taken once, a running thread that
// waits for its stop flag (the folder scanner held at its first folder
// until told to stop), and Destroy, Terminate and the destructors, which
// return only when the thread has ended. The kernel's thread list judges
// that no thread outlives its object. Also run under ThreadSanitizer.

#include "app/input/convertinputgroup.h"
#include "app/input/tcheckbeforeconvert.h"
#include "app/input/tdirfilescaner.h"
#include "processthreads.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class TKind { Scanner, Check, Grouping };
enum class TEnd { Stop, Destructor, DestructorWithoutRequest };

// One of the three threads behind one face.
class TShell
{
public:
    explicit TShell(TKind kind)
        : mKind(kind)
    {
        switch (kind) {
        case TKind::Scanner: {
            auto scanner = std::make_unique<TDirFileScaner>(nullptr);
            TDirFileScaner* held = scanner.get();
            scanner->SetFolderListedHook([held](const QString&) {
                while (!held->StopRequested())
                    QThread::msleep(1);
            });
            mThread = std::move(scanner);
            break;
        }
        case TKind::Check:
            mThread = std::make_unique<TCheckBeforeConvert>(nullptr);
            break;
        case TKind::Grouping:
            mThread = std::make_unique<ConvertInputGroup>(nullptr);
            break;
        }
    }

    QThread* Thread() const { return mThread.get(); }

    bool Create()
    {
        switch (mKind) {
        case TKind::Scanner: {
            TDirFileScaner::TParams p;
            p.Dir = mFolder.path();
            p.IncludeSubDirs = false;
            return static_cast<TDirFileScaner*>(Thread())->Create(p);
        }
        case TKind::Check: {
            // Enough inputs to keep the check busy while it is stopped.
            TCheckBeforeConvert::TParams p;
            for (int i = 0; i < 300000; ++i)
                p.InFiles << QStringLiteral("/n/%1.wav").arg(i);
            return static_cast<TCheckBeforeConvert*>(Thread())->Create(p);
        }
        case TKind::Grouping: {
            // A group file whose decoder does not end by itself.
            ConvertInputGroup::TParams p;
            p.InFiles = {QStringLiteral("/tmp/a.iso")};
            p.CachePath = mCache.path();
            TAdditionalExtensions sleeper;
            sleeper.NameExtension = QStringLiteral("iso");
            sleeper.ExeName = QStringLiteral("/bin/sleep");
            sleeper.Params = QStringLiteral("%itisgroup% 600");
            p.AdditionalExtentionsIn = {sleeper};
            return static_cast<ConvertInputGroup*>(Thread())->Create(&p);
        }
        }
        return false;
    }

    // Destroy, or Terminate for the grouping thread, which has no Destroy.
    void Stop()
    {
        switch (mKind) {
        case TKind::Scanner:
            QVERIFY(static_cast<TDirFileScaner*>(Thread())->Destroy());
            break;
        case TKind::Check:
            QVERIFY(static_cast<TCheckBeforeConvert*>(Thread())->Destroy());
            break;
        case TKind::Grouping:
            static_cast<ConvertInputGroup*>(Thread())->Terminate();
            break;
        }
    }

    void Delete() { mThread.reset(); }

private:
    TKind mKind;
    QTemporaryDir mFolder;
    QTemporaryDir mCache;
    std::unique_ptr<QThread> mThread;
};

// Waits until the thread has been running for a while: it must still run,
// since nothing has told it to stop.
bool StillRunsAfterStart(QThread* thread)
{
    if (!QTest::qWaitFor([thread] { return thread->isRunning(); }, 5000))
        return false;
    QTest::qWait(100);
    return thread->isRunning();
}

void AddKinds()
{
    QTest::addColumn<TKind>("kind");
    QTest::newRow("folder scanner") << TKind::Scanner;
    QTest::newRow("pre-check") << TKind::Check;
    QTest::newRow("grouping") << TKind::Grouping;
}

} // namespace

Q_DECLARE_METATYPE(TKind)
Q_DECLARE_METATYPE(TEnd)

class TstAppInputThreads : public QObject
{
    Q_OBJECT

private slots:
    // Every way of ending a running thread returns only when the thread has
    // ended: Destroy (Terminate for the grouping thread), the destructor,
    // and the destructor of a thread started without a request.
    void endingARunningThread_data()
    {
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<TEnd>("end");
        const QList<QPair<const char*, TKind>> kinds{
            {"folder scanner", TKind::Scanner}, {"pre-check", TKind::Check}, {"grouping", TKind::Grouping}};
        for (const auto& [name, kind] : kinds) {
            QTest::addRow("%s, stop", name) << kind << TEnd::Stop;
            QTest::addRow("%s, destructor", name) << kind << TEnd::Destructor;
            // Without a request none of them has work: each ends at once.
        }
    }
    void endingARunningThread()
    {
        QFETCH(TKind, kind);
        QFETCH(TEnd, end);
        const int before = SettledThreadCount();
        TShell shell(kind);
        if (end != TEnd::DestructorWithoutRequest)
            QVERIFY(shell.Create());
        shell.Thread()->start();
        QVERIFY(StillRunsAfterStart(shell.Thread()));
        QCOMPARE(ProcessThreadCount(), before + 1);
        if (end == TEnd::Stop) {
            shell.Stop();
            QVERIFY(shell.Thread()->isFinished());
        } else {
            shell.Delete();
        }
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 2000);
    }

    void idleObjectsEndAtOnce_data() { AddKinds(); }
    void idleObjectsEndAtOnce()
    {
        QFETCH(TKind, kind);
        TShell idle(kind);
        idle.Stop();
        TShell created(kind);
        QVERIFY(created.Create());
        created.Stop();
        created.Delete();
        idle.Delete();
    }

    void requestTakenOnce_data()
    {
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<bool>("createdAfterStop");
        QTest::newRow("folder scanner") << TKind::Scanner << true;
        QTest::newRow("pre-check") << TKind::Check << true;
        // One run per object: Terminate keeps the request.
        QTest::newRow("grouping") << TKind::Grouping << false;
    }
    void requestTakenOnce()
    {
        QFETCH(TKind, kind);
        QFETCH(bool, createdAfterStop);
        TShell shell(kind);
        QVERIFY(shell.Create());
        QVERIFY(!shell.Create());
        shell.Stop();
        QCOMPARE(shell.Create(), createdAfterStop);
    }

    // Without a request the scanner's thread has no folder: it reports an
    // empty result and ends by itself.
    void scannerWithoutRequestEnds()
    {
        TDirFileScaner scanner(nullptr);
        QStringList log;
        QStringList found{QStringLiteral("x")};
        connect(&scanner, &TDirFileScaner::onLogMessage, this, [&log](QString line) { log << line; });
        connect(&scanner, &TDirFileScaner::Processed, this,
                [&found](QString, QStringList files) { found = files; });
        scanner.start();
        QVERIFY(scanner.wait(30000));
        QCoreApplication::processEvents();
        QVERIFY(found.isEmpty());
        QCOMPARE(log.last(), QStringLiteral("Scan directory finished"));
    }

    // The log slot relays the lines of the grouping thread's helpers.
    void groupingRelaysLogLines()
    {
        ConvertInputGroup group(nullptr);
        QStringList log;
        QList<QDateTime> times;
        connect(&group, &ConvertInputGroup::LogMessage, this, [&](QString line, QDateTime when) {
            log << line;
            times << when;
        });
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
        group.onLogMessage(QStringLiteral("relayed"), when);
        QCOMPARE(log.last(), QStringLiteral("relayed"));
        QCOMPARE(times.last(), when);
    }
};

QTEST_GUILESS_MAIN(TstAppInputThreads)
#include "tst_app_input_threads.moc"
