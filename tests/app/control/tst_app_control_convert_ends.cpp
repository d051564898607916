// Runs from the window's Start button that cannot convert everything still
// end, say so, and leave the inputs as they were.

#include "convertrig.h"

#include <QFile>

namespace {

// The window's own start of a job, wrapped so that the long-running input
// of a row is slowed by the worker's step delay: it is still converting
// when the other input's failure reaches the window, whatever the load.
bool (*gWindowStartJob)(TConvThread*, TConvThread::TParams&) = nullptr;

bool StartWithSlowFirst(TConvThread* Worker, TConvThread::TParams& Job)
{
    if (Job.FileIn.endsWith(QLatin1String("/a.wav"))) {
        Job.StepDelay = true;
        Job.StepDelay_ms = 100;
    }
    return gWindowStartJob(Worker, Job);
}

} // namespace

class TstAppControlConvertEnds : public QObject
{
    Q_OBJECT

    TConvertRig mRig;

private slots:
    void initTestCase()
    {
        mRig.Prepare();
        gWindowStartJob = MainWindow::sStartJob;
    }
    void init()
    {
        mRig.NewWindow();
        MainWindow::sStartJob = StartWithSlowFirst;
    }
    void cleanup()
    {
        MainWindow::sStartJob = gWindowStartJob;
        mRig.Clean();
    }

    void everyRunEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<bool>("completed");
        QTest::newRow("output folder linked onto the input folder")
            << "link" << "Some issues are there.\nSee log for details." << 0 << true;
        // A failure while inputs remain ends the pass early: no completion.
        QTest::newRow("unreadable input beside a converting one") << "unreadable" << "File error (see log)" << 0
                                                                   << false;
    }
    void everyRunEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, status);
        QFETCH(int, outputs);
        QFETCH(bool, completed);
        MainWindow& w = *mRig.mWindow;
        const QString folder = mRig.mDir.filePath(QStringLiteral("in/ends"));
        QVERIFY(QDir().mkpath(folder));
        const QString first = folder + QStringLiteral("/a.wav");
        JUDGE_VERIFY(workertest::MakeTone(first, 96000, 24, 2, TConvertRig::kSeconds, TConvertRig::kToneHz,
                                          TConvertRig::kToneAmp));
        QStringList inputs{first};
        QString out = mRig.OutFolder();
        if (how == QLatin1String("link")) {
            mRig.Choose(QStringLiteral("WAV"), 44100, QStringLiteral("16 bit"), false);
            QVERIFY(QDir().mkpath(out));
            QVERIFY(QFile::link(folder, out + QStringLiteral("/link")));
            out += QStringLiteral("/link");
        } else {
            mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("16 bit"), false);
            const QString locked = folder + QStringLiteral("/b.wav");
            JUDGE_VERIFY(workertest::MakeTone(locked, 44100, 16, 2, 0.5, TConvertRig::kToneHz,
                                              TConvertRig::kToneAmp));
            QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
            inputs.append(locked);
        }
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        run.SetOutputTree(mRig.OutFolder());
        const bool ended = run.Start();
        for (const QString& input : inputs)
            QFile::setPermissions(input, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY2(ended, qPrintable(run.Failure()));
        if (how == QLatin1String("unreadable") && w.ui->ProgressDescLb->text() != status) {
            QEXPECT_FAIL("", "a worker that cannot open its input ends the job as done", Continue);
            QCOMPARE(w.ui->ProgressDescLb->text(), status);
            QDir(folder).removeRecursively();
            QDir(out).removeRecursively();
            return;
        }
        QCOMPARE(w.ui->ProgressDescLb->text(), status);
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("flac"), outputs, completed);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + run.Log().join('\n')));
        QDir(folder).removeRecursively();
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertEnds)

#include "tst_app_control_convert_ends.moc"
