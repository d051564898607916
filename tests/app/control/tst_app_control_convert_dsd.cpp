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

    // A DSF made by the window is converted back to PCM through the DSD
    // chains of the filter kinds.
    void dsfToWav_data()
    {
        QTest::addColumn<int>("filter");
        QTest::newRow("block filter") << int(TConverter1Ch::KindFP);
        QTest::newRow("plain filter") << int(TConverter1Ch::KindPlain);
    }
    void dsfToWav()
    {
        QFETCH(int, filter);
        const QString out = mRig.OutFolder();
        const QString source = mRig.mDir.filePath(QStringLiteral("in/tone.dsf"));
        if (!QFileInfo::exists(source)) {
            mRig.Choose(QStringLiteral("DSF"), 2822400, QStringLiteral("1 bit"), false);
            const QStringList dsf = mRig.Convert({mRig.Tone(96000, 24, 1.5)}, out, out, QStringLiteral("dsf"));
            QCOMPARE(dsf.size(), 1);
            QVERIFY(QFile::rename(dsf.first(), source));
            mRig.NewWindow();
        }
        mRig.Choose(QStringLiteral("WAV"), 88200, QStringLiteral("24 bit"), false, filter);
        MainWindow& w = *mRig.mWindow;
        TWindowRun run(w);
        run.SetInputs({source});
        run.SetOutputFolder(out);
        const bool ended = run.Start();
        QVERIFY2(ended, qPrintable(run.Failure()));
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Work completed"));
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), 1);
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
        QCOMPARE(samples, qint64(1.5 * 88200));
        const double level = j.value(QStringLiteral("level_db")).toDouble();
        // ffmpeg reads the DSF with full modulation as 0 dBFS; the DSD
        // chains take half of it (the SACD reference level) as PCM full
        // scale, each with its own gain constant of a few tenths of a dB.
        const QJsonObject dsd = workertest::Judge(source, TConvertRig::kToneHz);
        const double reference = dsd.value(QStringLiteral("level_db")).toDouble() + 20.0 * std::log10(2.0);
        qInfo("DSD64 to 88.2k: %lld samples, level %.4f dBFS (the DSF by ffmpeg %.4f, the PCM source %.4f)", samples,
              level, reference, TConvertRig::ToneLevel());
        QVERIFY2(std::fabs(level - reference) <= 0.5, qPrintable(QString::number(level)));
        QVERIFY2(j.value(QStringLiteral("snr_db")).toDouble() > 90.0,
                 qPrintable(QString::number(j.value(QStringLiteral("snr_db")).toDouble())));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertDsd)

#include "tst_app_control_convert_dsd.moc"
