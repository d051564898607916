// Thread scheduling of the conversion workers on Linux: the eight choices of
// the priority list on a thread of this process, read back from the kernel
// (sched_getscheduler and /proc/self/task/<tid>/stat); a worker's job thread
// taking the choice made before its job and one made while it runs, and its
// channel threads with it; and the refusals of a process without
// CAP_SYS_NICE, in a child that setpriv starts without it, each logged once.

#include "engine/tchannelthreads.h"
#include "engine/tconvthread.h"
#include "platform/threadpriority.h"
#include "workertesthelpers.h"

#include "processthreads.h"

#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>

namespace {

constexpr int kOther = SCHED_OTHER;
constexpr int kIdle = SCHED_IDLE;

// A thread that waits until told to end, for the layer to act on.
class TParked : public QThread
{
public:
    ~TParked() override
    {
        mEnd.release();
        wait();
    }
    qint64 Tid()
    {
        mStarted.acquire();
        mStarted.release();
        return mTid;
    }

protected:
    void run() override
    {
        mTid = ThreadPriority::CurrentThreadId();
        mStarted.release();
        mEnd.acquire();
    }

private:
    QSemaphore mStarted;
    QSemaphore mEnd;
    qint64 mTid = 0;
};

int RefusalLines(const TJobRecorder& rec)
{
    int n = 0;
    for (const QString& line : rec.Log())
        n += line.startsWith(QStringLiteral("Priority change refused")) ? 1 : 0;
    return n;
}

} // namespace

class TstEnginePriority : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mIn;
    QString mCache;
    bool mChild = false;

    // Starts a job on `worker` and holds it paused in its block loop; false
    // when the job did not start or was not held. The worker also pauses
    // itself at its first progress report: a pause from here alone may come
    // after the short job's last block when this thread waits for a
    // processor.
    bool StartHeld(TConvThread& worker, const QString& name, int outFreq = 48000)
    {
        TConvThread::TParams job = workertest::Job(mIn, mDir.filePath(name), mCache);
        job.OutFreq = outFreq;
        const QMetaObject::Connection hold = connect(
            &worker, &TConvThread::sigProcess, this,
            [&worker](void*, int code, long, int) {
                if (code == 10)
                    worker.Pause(true);
            },
            Qt::DirectConnection);
        const bool created = worker.Create(&job);
        if (created)
            worker.Pause(true);
        const bool held = created && QTest::qWaitFor([&worker] {
            return worker.IsHeldByPause() && worker.GetThreadId() != 0;
        }, 20000);
        // Held, so no report is under way.
        disconnect(hold);
        return held;
    }
    static void End(TConvThread& worker)
    {
        worker.Terminate(true);
        worker.Destroy();
    }

private slots:
    void initTestCase()
    {
        mChild = qEnvironmentVariableIsSet("TARNWELL_PRIORITY_CHILD");
        // The expected values below are those of a process started normally.
        const qint64 self = ThreadPriority::CurrentThreadId();
        if (ThreadPolicy(self) != kOther || ThreadNice(self) != 0)
            QSKIP("the test process does not run at SCHED_OTHER, nice 0");
        QVERIFY(mDir.isValid());
        mCache = mDir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(mCache));
        mIn = mDir.filePath(QStringLiteral("tone.wav"));
        JUDGE_VERIFY(workertest::MakeTone(mIn, 44100, 16, 2, 0.5, 1000.0, 0.5));
    }

    // Each choice on a fresh thread, as the kernel then reports it. The
    // test runs with CAP_SYS_NICE (as root), so nothing is refused here.
    void choices_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("nice");  // 1000: the application thread's
        QTest::newRow("Idle") << int(ThreadPriority::Idle) << kIdle << 0;
        QTest::newRow("Lowest") << int(ThreadPriority::Lowest) << kOther << 19;
        QTest::newRow("Low") << int(ThreadPriority::Low) << kOther << 10;
        QTest::newRow("Normal") << int(ThreadPriority::Normal) << kOther << 0;
        QTest::newRow("High") << int(ThreadPriority::High) << kOther << -5;
        QTest::newRow("Highest") << int(ThreadPriority::Highest) << kOther << -10;
        QTest::newRow("Time critical") << int(ThreadPriority::TimeCritical) << kOther << -15;
        QTest::newRow("As application") << int(ThreadPriority::AsApplication) << -1 << 1000;
    }
    void choices()
    {
        if (mChild)
            QSKIP("the child runs the refusals only");
        QFETCH(int, choice);
        QFETCH(int, policy);
        QFETCH(int, nice);
        TParked parked;
        parked.start();
        const qint64 tid = parked.Tid();
        QVERIFY(tid > 0 && tid != ThreadPriority::CurrentThreadId());
        // From somewhere else first, so that "As application" has to undo it.
        QCOMPARE(int(ThreadPriority::Apply(ThreadPriority::Lowest, tid)), int(ThreadPriority::Applied));
        QString error;
        QCOMPARE(int(ThreadPriority::Apply(choice, tid, &error)), int(ThreadPriority::Applied));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const qint64 app = ThreadPriority::ApplicationThreadId();
        QCOMPARE(ThreadPolicy(tid), policy < 0 ? ThreadPolicy(app) : policy);
        if (choice != ThreadPriority::Idle)
            QCOMPARE(ThreadNice(tid), nice == 1000 ? ThreadNice(app) : nice);
        // Only that thread: this one keeps its values.
        QCOMPARE(ThreadPolicy(ThreadPriority::CurrentThreadId()), kOther);
        QCOMPARE(ThreadNice(ThreadPriority::CurrentThreadId()), 0);
    }

    void badArguments()
    {
        if (mChild)
            QSKIP("the child runs the refusals only");
        QString error;
        QCOMPARE(int(ThreadPriority::Apply(8, ThreadPriority::CurrentThreadId(), &error)), int(ThreadPriority::Failed));
        QVERIFY(!error.isEmpty());
        QCOMPARE(int(ThreadPriority::Apply(-1, ThreadPriority::CurrentThreadId())), int(ThreadPriority::Failed));
        QCOMPARE(int(ThreadPriority::Apply(ThreadPriority::Low, 0)), int(ThreadPriority::Failed));
        // No such thread (above every id the kernel hands out).
        QCOMPARE(int(ThreadPriority::Apply(ThreadPriority::Low, 0x7ffffff0)), int(ThreadPriority::Failed));
    }

    // The worker's job thread: the choice made before the job reaches it as
    // its run begins, one made during the job at once; the thread id is
    // known only while a job runs; without a choice the thread keeps what
    // it started with.
    void workerThread()
    {
        if (mChild)
            QSKIP("the child runs the refusals only");
        TConvThread worker;
        TJobRecorder rec(&worker);
        QCOMPARE(worker.GetThreadId(), qint64(0));
        QCOMPARE(worker.GetPriorityChoice(), -1);
        QVERIFY(StartHeld(worker, QStringLiteral("untouched.wav")));
        QCOMPARE(ThreadPolicy(worker.GetThreadId()), kOther);
        QCOMPARE(ThreadNice(worker.GetThreadId()), 0);
        End(worker);
        QCOMPARE(worker.GetThreadId(), qint64(0));

        worker.SetPriorityChoice(ThreadPriority::Idle);
        QCOMPARE(worker.GetPriorityChoice(), int(ThreadPriority::Idle));
        QVERIFY(StartHeld(worker, QStringLiteral("idle.wav")));
        const qint64 tid = worker.GetThreadId();
        QVERIFY(tid != ThreadPriority::CurrentThreadId());
        QCOMPARE(ThreadPolicy(tid), kIdle);
        worker.SetPriorityChoice(ThreadPriority::Low);
        QCOMPARE(ThreadPolicy(tid), kOther);
        QCOMPARE(ThreadNice(tid), 10);
        worker.SetPriorityChoice(ThreadPriority::AsApplication);
        QCOMPARE(ThreadNice(tid), 0);
        // Out of the list: ignored.
        worker.SetPriorityChoice(8);
        QCOMPARE(worker.GetPriorityChoice(), int(ThreadPriority::AsApplication));
        worker.Pause(false);
        worker.WaitFor();
        // The first job was stopped, the second ran to its end.
        QCOMPARE(rec.EndCodes(), (QList<int>{10, 0}));
        QCOMPARE(worker.GetThreadId(), qint64(0));
        QCOMPARE(RefusalLines(rec), 0);
        worker.Destroy();
    }

    // The job's channel threads take the worker's choice as they start and
    // every choice made while the job runs, as its own thread does; their
    // ids go with the job. So do a DSF output's block writer and the
    // modulator's threads beside it.
    void channelThreads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("outFreq");
        QTest::newRow("to WAV") << QStringLiteral("channels.wav") << 48000;
        QTest::newRow("to DSF, written beside the conversion") << QStringLiteral("channels.dsf") << 5644800;
    }
    void channelThreads()
    {
        QFETCH(QString, name);
        QFETCH(int, outFreq);
        if (mChild)
            QSKIP("the child runs the refusals only");
        if (TChannelThreads::ThreadsFor(2) < 2)
            QSKIP("one processor: the channels stay on the job's thread");
        const int expected = TChannelThreads::ThreadsFor(2) - 1 + (outFreq > 48000 ? TChannelThreads::ThreadsFor(2) : 0);
        TConvThread worker;
        TJobRecorder rec(&worker);
        worker.SetPriorityChoice(ThreadPriority::Low);
        QVERIFY(StartHeld(worker, name, outFreq));
        QTRY_COMPARE_WITH_TIMEOUT(worker.GetChannelThreadIds().size(), expected, 20000);
        const QList<qint64> ids = worker.GetChannelThreadIds();
        for (const qint64 tid : ids) {
            QVERIFY(tid != worker.GetThreadId() && tid != ThreadPriority::CurrentThreadId());
            QCOMPARE(ThreadPolicy(tid), kOther);
            QCOMPARE(ThreadNice(tid), 10);
        }
        worker.SetPriorityChoice(ThreadPriority::Idle);
        for (const qint64 tid : ids)
            QCOMPARE(ThreadPolicy(tid), kIdle);
        QCOMPARE(ThreadPolicy(worker.GetThreadId()), kIdle);
        worker.SetPriorityChoice(ThreadPriority::Lowest);
        for (const qint64 tid : ids) {
            QCOMPARE(ThreadPolicy(tid), kOther);
            QCOMPARE(ThreadNice(tid), 19);
        }
        worker.SetPriorityChoice(ThreadPriority::AsApplication);
        for (const qint64 tid : ids)
            QCOMPARE(ThreadNice(tid), ThreadNice(ThreadPriority::ApplicationThreadId()));
        End(worker);
        QVERIFY(worker.GetChannelThreadIds().isEmpty());
        QCOMPARE(rec.EndCodes(), QList<int>{10});
        QCOMPARE(RefusalLines(rec), 0);
    }

    // Without CAP_SYS_NICE (a child of setpriv): a negative nice value and
    // the way back from Idle are refused, each logged once however often it
    // is met again, and the next job's thread starts afresh with the choice.
    void refusalsWithoutCapability()
    {
        if (mChild)
            QSKIP("run by the parent");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QVERIFY2(!setpriv.isEmpty(), "setpriv (util-linux) is missing");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNWELL_PRIORITY_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv, {QStringLiteral("--bounding-set=-sys_nice"), QStringLiteral("--inh-caps=-sys_nice"),
                              QCoreApplication::applicationFilePath(), QStringLiteral("childRefusals")});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        const bool ended = child.waitForFinished(120000);
        if (!ended)
            child.kill();
        const QByteArray out = child.readAll();
        QVERIFY2(ended, out.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        QVERIFY2(out.contains("PASS   : TstEnginePriority::childRefusals()"), out.constData());
    }

    void childRefusals()
    {
        if (!mChild)
            QSKIP("run in the child without CAP_SYS_NICE");
        const qint64 self = ThreadPriority::CurrentThreadId();
        QCOMPARE(int(ThreadPriority::Apply(ThreadPriority::High, self)), int(ThreadPriority::Refused));

        TConvThread first;
        TConvThread second;
        TJobRecorder rec1(&first);
        TJobRecorder rec2(&second);
        QVERIFY(StartHeld(first, QStringLiteral("a.wav")));
        QVERIFY(StartHeld(second, QStringLiteral("b.wav")));
        // A negative nice value: refused on both workers, one log line.
        first.SetPriorityChoice(ThreadPriority::Highest);
        second.SetPriorityChoice(ThreadPriority::Highest);
        first.SetPriorityChoice(ThreadPriority::Highest);
        QCOMPARE(ThreadNice(first.GetThreadId()), 0);
        QCOMPARE(ThreadNice(second.GetThreadId()), 0);
        QCOMPARE(RefusalLines(rec1) + RefusalLines(rec2), 1);
        // Idle is allowed; the way back to Normal is not.
        first.SetPriorityChoice(ThreadPriority::Idle);
        QCOMPARE(ThreadPolicy(first.GetThreadId()), kIdle);
        first.SetPriorityChoice(ThreadPriority::Normal);
        QCOMPARE(ThreadPolicy(first.GetThreadId()), kIdle);
        QCOMPARE(RefusalLines(rec1) + RefusalLines(rec2), 2);
        bool named = false;
        for (const QString& line : rec1.Log())
            named = named || (line.startsWith(QStringLiteral("Priority change refused (sched_setscheduler"))
                              && line.endsWith(QStringLiteral("the next file starts with it")));
        QVERIFY2(named, qPrintable(rec1.Log().join('\n')));
        // Low is a higher nice value: allowed.
        second.SetPriorityChoice(ThreadPriority::Low);
        QCOMPARE(ThreadNice(second.GetThreadId()), 10);
        // Back to Normal from Low: refused as well, but the refusal of
        // Normal is logged already.
        second.SetPriorityChoice(ThreadPriority::Normal);
        QCOMPARE(ThreadNice(second.GetThreadId()), 10);
        QCOMPARE(RefusalLines(rec1) + RefusalLines(rec2), 2);
        End(first);
        End(second);
        // The next file: a new thread from this one's values, which the
        // wanted Normal is; nothing more is logged.
        QVERIFY(StartHeld(first, QStringLiteral("c.wav")));
        QCOMPARE(ThreadPolicy(first.GetThreadId()), kOther);
        QCOMPARE(ThreadNice(first.GetThreadId()), 0);
        End(first);
        QCOMPARE(RefusalLines(rec1) + RefusalLines(rec2), 2);
        // Applied again, so a new refusal of it is news and is logged.
        QVERIFY(StartHeld(second, QStringLiteral("d.wav")));
        QCOMPARE(ThreadNice(second.GetThreadId()), 0);
        second.SetPriorityChoice(ThreadPriority::Low);
        second.SetPriorityChoice(ThreadPriority::Normal);
        End(second);
        QCOMPARE(RefusalLines(rec1) + RefusalLines(rec2), 3);
    }
};

QTEST_GUILESS_MAIN(TstEnginePriority)

#include "tst_engine_priority.moc"
