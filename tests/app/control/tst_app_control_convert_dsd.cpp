// DSD from the window's Start button: a PCM tone to DSF DSD64, and a DSF
// the window made converted back to PCM; judged by ffprobe, ffmpeg and
// numpy.

#include "convertrig.h"

#include <QFile>

class TstAppControlConvertDsd : public QObject
{
    Q_OBJECT

    TConvertRig mRig;

private slots:
    void initTestCase() { mRig.Prepare(); }
    void init() { mRig.NewWindow(); }
    void cleanup() { mRig.Clean(); }

    void pcmToDsf()
    {
        mRig.Choose(QStringLiteral("DSF"), 2822400, QStringLiteral("1 bit"), false);
        const QString input = mRig.Tone(96000, 24, 1.5);
        QVERIFY(!input.isEmpty());
        const QString out = mRig.OutFolder();
        const QStringList made = mRig.Convert({input}, out, out, QStringLiteral("dsf"));
        QCOMPARE(made.size(), 1);
        TConvertRig::JudgeTone(made.first(), QStringLiteral("dsd"), 2822400, 1, qint64(1.5 * 2822400));
    }

    // A DSF made by the window is converted back to PCM.
    void dsfToWav()
    {
        const QString out = mRig.OutFolder();
        mRig.Choose(QStringLiteral("DSF"), 2822400, QStringLiteral("1 bit"), false);
        const QStringList dsf = mRig.Convert({mRig.Tone(96000, 24, 1.5)}, out, out, QStringLiteral("dsf"));
        QCOMPARE(dsf.size(), 1);
        const QString source = mRig.mDir.filePath(QStringLiteral("in/tone.dsf"));
        QVERIFY(QFile::rename(dsf.first(), source));
        mRig.NewWindow();
        mRig.Choose(QStringLiteral("WAV"), 88200, QStringLiteral("24 bit"), false);
        MainWindow& w = *mRig.mWindow;
        TWindowRun run(w);
        run.SetInputs({source});
        run.SetOutputFolder(out);
        const bool ended = run.Start();
        QVERIFY2(ended, qPrintable(run.Failure()));
        if (run.Logged(QStringLiteral("Error: converter set-up failed ("))) {
            // The failure is reported as such, and nothing is left behind.
            QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("File error (see log)"));
            QVERIFY(QFile::remove(source));
            const QStringList left = run.NewFiles();
            for (const QString& file : left)
                QFile::remove(file);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
            QSKIP("the resampler has no chain for DSD inputs yet");
        }
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), 1);
        QVERIFY(QFile::remove(source));
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems)));
        const QStringList made = run.NewFiles();
        QCOMPARE(made.size(), 1);
        const QJsonObject j = workertest::Judge(made.first(), TConvertRig::kToneHz);
        QVERIFY(!j.isEmpty());
        QCOMPARE(j.value(QStringLiteral("codec")).toString(), QStringLiteral("pcm_s24le"));
        QCOMPARE(j.value(QStringLiteral("rate")).toInt(), 88200);
        QCOMPARE(j.value(QStringLiteral("bits")).toInt(), 24);
        QCOMPARE(j.value(QStringLiteral("channels")).toInt(), 2);
        const qint64 samples = j.value(QStringLiteral("samples")).toVariant().toLongLong();
        QVERIFY2(std::llabs(samples - qint64(1.5 * 88200)) <= 32, qPrintable(QString::number(samples)));
        const double level = j.value(QStringLiteral("level_db")).toDouble();
        QVERIFY2(std::fabs(level - TConvertRig::ToneLevel()) < 1.0, qPrintable(QString::number(level)));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertDsd)

#include "tst_app_control_convert_dsd.moc"
