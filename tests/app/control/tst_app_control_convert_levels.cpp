// Level normalisation from the window's Start button: a measuring pass that
// writes nothing and fills the levels table, then the gain pass over the
// same inputs. The outputs are judged by sox (peak) and ffmpeg's ebur128
// filter (integrated loudness), never by our own meter.

#include "convertrig.h"
#include "tmodalanswerer.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace {

// What each job of a run was started with, and how many files the output
// folder held at that moment; the jobs then run as they would.
struct TJobSeen
{
    QString FileIn;
    bool OnlyMeasure = false;
    double OutputVolume = 0.0;
    int OutputsThen = 0;
};
QList<TJobSeen> gJobs;
QString gOutFolder;
bool (*gStartJob)(TConvThread*, TConvThread::TParams&) = nullptr;

int FilesIn(const QString& folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

bool WatchJob(TConvThread* Worker, TConvThread::TParams& Job)
{
    gJobs.append({Job.FileIn, Job.OnlyMeasure, Job.OutputVolume, FilesIn(gOutFolder)});
    return gStartJob(Worker, Job);
}

// A number sox's `stats` reports on the whole file (e.g. "Pk lev dB").
double SoxStat(const QString& path, const QString& name)
{
    const judges::TRun run = judges::Run(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("stats")});
    if (!run) {
        qWarning("%s", qPrintable(run.Failure()));
        return qQNaN();
    }
    const QRegularExpression line(QLatin1Char('^') + QRegularExpression::escape(name)
                                  + QStringLiteral("\\s+(-?[0-9.]+|-inf)"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLocal8Bit(run.Err + run.Out));
    return m.hasMatch() ? m.captured(1).toDouble() : qQNaN();
}

// ffmpeg's ebur128 filter: the integrated loudness of the whole file.
double Loudness(const QString& path)
{
    const judges::TRun run = judges::Run(
        QStringLiteral("ffmpeg"), {QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-i"),
                                   path, QStringLiteral("-filter_complex"), QStringLiteral("ebur128"),
                                   QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!run) {
        qWarning("%s", qPrintable(run.Failure()));
        return qQNaN();
    }
    const QString text = QString::fromLocal8Bit(run.Err);
    // The summary comes last.
    const qsizetype summary = text.lastIndexOf(QStringLiteral("Summary:"));
    const QRegularExpression integrated(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS"));
    const QRegularExpressionMatch m = integrated.match(text.mid(summary < 0 ? 0 : summary));
    return m.hasMatch() ? m.captured(1).toDouble() : qQNaN();
}

} // namespace

class TstAppControlConvertLevels : public QObject
{
    Q_OBJECT

    TConvertRig mRig;
    QStringList mTones;  // peaks about -6.0, -12.0 and -1.9 dBFS
    QString mCrest;      // a quiet tone with a short loud burst: its peak far above its loudness

    // The level controls, then one run to 24-bit FLAC at the inputs' rate.
    QStringList Run(const QStringList& inputs, int method, int domain, double target, bool correctAlways,
                    bool noOverload)
    {
        MainWindow& w = *mRig.mWindow;
        mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("24 bit"), false);
        w.ui->LevAdjMethodCmb->setCurrentIndex(method);
        w.ui->VolumeEd5->setValue(target);
        w.ui->LevAdjDomainCmb->setCurrentIndex(domain);
        w.ui->CorrPeakNoOverloadChk->setChecked(correctAlways);
        w.ui->NormNoOverloadChk->setChecked(noOverload);
        gOutFolder = mRig.OutFolder();
        gJobs.clear();
        const QStringList made = mRig.Convert(inputs, mRig.OutFolder(), mRig.OutFolder(), QStringLiteral("flac"));
        // Both passes: the first only measures and writes nothing.
        if (gJobs.size() != 2 * inputs.size()) {
            QTest::qFail(qPrintable(QStringLiteral("%1 jobs").arg(gJobs.size())), __FILE__, __LINE__);
            return {};
        }
        for (int i = 0; i < gJobs.size(); ++i) {
            const bool measuring = i < inputs.size();
            if (gJobs[i].OnlyMeasure != measuring || (measuring && gJobs[i].OutputVolume != 0.0)
                || (i <= inputs.size() && gJobs[i].OutputsThen != 0)) {
                QTest::qFail(qPrintable(QStringLiteral("job %1: %2 measure=%3 gain=%4 outputs=%5")
                                            .arg(i)
                                            .arg(gJobs[i].FileIn)
                                            .arg(gJobs[i].OnlyMeasure)
                                            .arg(gJobs[i].OutputVolume)
                                            .arg(gJobs[i].OutputsThen)),
                             __FILE__, __LINE__);
                return {};
            }
        }
        // The table the gain pass followed: a row per input.
        if (w.ui->LevelsTable->rowCount() != inputs.size() || !w.ui->LevelsTable->item(inputs.size() - 1, 3)) {
            QTest::qFail("levels table not filled", __FILE__, __LINE__);
            return {};
        }
        return made;
    }
    // The output made from an input (same base name).
    static QString OutputOf(const QStringList& made, const QString& input)
    {
        for (const QString& out : made)
            if (QFileInfo(out).completeBaseName() == QFileInfo(input).completeBaseName())
                return out;
        return QString();
    }

private slots:
    void initTestCase()
    {
        mRig.Prepare();
        gStartJob = MainWindow::sStartJob;
        MainWindow::sStartJob = WatchJob;
        const QString folder = mRig.mDir.filePath(QStringLiteral("in/levels"));
        QVERIFY(QDir().mkpath(folder));
        const double amplitudes[] = {0.5, 0.25, 0.8};
        for (int i = 0; i < 3; ++i) {
            const QString path = folder + QStringLiteral("/tone%1.wav").arg(i + 1);
            JUDGE_VERIFY(workertest::MakeTone(path, 44100, 24, 2, 1.5, TConvertRig::kToneHz, amplitudes[i]));
            mTones << path;
        }
        const QString quiet = mRig.mDir.filePath(QStringLiteral("in/quiet.wav"));
        const QString burst = mRig.mDir.filePath(QStringLiteral("in/burst.wav"));
        // Two cycles at -0.9 dBFS in the middle of a tone at -30.5: short
        // enough that the gate keeps the quiet blocks, so the loudness stays
        // near -26 LUFS while the peak is 25 dB above it.
        JUDGE_VERIFY(workertest::MakeTone(quiet, 44100, 24, 2, 0.75, TConvertRig::kToneHz, 0.03));
        JUDGE_VERIFY(workertest::MakeTone(burst, 44100, 24, 2, 0.002, TConvertRig::kToneHz, 0.9));
        mCrest = folder + QStringLiteral("/crest.wav");
        JUDGE_VERIFY(judges::Run(QStringLiteral("sox"), {quiet, burst, quiet, mCrest}));
        QFile::remove(quiet);
        QFile::remove(burst);
    }
    void cleanupTestCase() { MainWindow::sStartJob = gStartJob; }
    void init()
    {
        mRig.NewWindow();
        mRig.mWindow->ui->GaplessAlbChk->setChecked(false);
    }
    void cleanup() { mRig.Clean(); }

    // To peak at -1.0 dB, "Correct always": per file every output's peak
    // lands on the target; in total every output moves by one gain and the
    // loudest lands on it.
    void toPeak_data()
    {
        QTest::addColumn<int>("domain");
        QTest::newRow("per file") << 2;
        QTest::newRow("total") << 0;
    }
    void toPeak()
    {
        QFETCH(int, domain);
        const QStringList made = Run(mTones, 2, domain, -1.0, true, false);
        QCOMPARE(made.size(), mTones.size());
        QList<double> gains;
        double loudest = -1000.0;
        for (const QString& in : mTones) {
            const QString out = OutputOf(made, in);
            QVERIFY2(!out.isEmpty(), qPrintable(in));
            const double before = SoxStat(in, QStringLiteral("Pk lev dB"));
            const double after = SoxStat(out, QStringLiteral("Pk lev dB"));
            qInfo("%s: peak %.3f -> %.3f dBFS", qPrintable(QFileInfo(in).fileName()), before, after);
            if (domain == 2)
                QVERIFY2(std::fabs(after - -1.0) <= 0.01, qPrintable(QString::number(after)));
            gains << after - before;
            loudest = qMax(loudest, after);
        }
        if (domain == 0) {
            QVERIFY2(std::fabs(loudest - -1.0) <= 0.01, qPrintable(QString::number(loudest)));
            for (double gain : gains)
                QVERIFY2(std::fabs(gain - gains.first()) <= 0.01, qPrintable(QString::number(gain)));
        }
    }

    // To average at -23 LUFS per file: without "No overload" every output
    // reaches the target; with it the burst's file is held back so that
    // its peak stays at full scale, and the plain tone still reaches it.
    void toAverage_data()
    {
        QTest::addColumn<bool>("noOverload");
        QTest::newRow("overload allowed") << false;
        QTest::newRow("no overload") << true;
    }
    void toAverage()
    {
        QFETCH(bool, noOverload);
        const QStringList inputs = noOverload ? QStringList{mTones[0], mCrest} : mTones;
        const QStringList made = Run(inputs, 3, 2, -23.0, false, noOverload);
        QCOMPARE(made.size(), inputs.size());
        for (const QString& in : inputs) {
            const QString out = OutputOf(made, in);
            QVERIFY2(!out.isEmpty(), qPrintable(in));
            const double loudness = Loudness(out);
            const double peak = SoxStat(out, QStringLiteral("Pk lev dB"));
            qInfo("%s: %.1f LUFS, peak %.2f dBFS", qPrintable(QFileInfo(in).fileName()), loudness, peak);
            if (in == mCrest) {
                QVERIFY2(peak <= 0.0, qPrintable(QString::number(peak)));
                QVERIFY2(peak > -0.1, qPrintable(QString::number(peak)));
                QVERIFY2(loudness < -23.5, qPrintable(QString::number(loudness)));
            } else {
                QVERIFY2(std::fabs(loudness - -23.0) <= 0.1, qPrintable(QString::number(loudness)));
            }
        }
    }

    // Measuring only: the levels tab in front with its notice, nothing
    // written or copied, the run complete.
    void analyzeOnly()
    {
        MainWindow& w = *mRig.mWindow;
        const QString notes = QFileInfo(mTones[0]).absolutePath() + QStringLiteral("/notes.txt");
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("liner notes");
        f.close();
        w.mSettings.CopyAddFiles = 1;
        w.mSettings.CopyAddFilesFilter = QStringLiteral("*.txt");
        mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("24 bit"), false);
        w.ui->LevAdjMethodCmb->setCurrentIndex(1);
        gOutFolder = mRig.OutFolder();
        gJobs.clear();
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Levels are measured"));
        TWindowRun run(w);
        run.SetInputs(mTones);
        run.SetOutputFolder(mRig.OutFolder());
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        QVERIFY(answerer.Done());
        QFile::remove(notes);
        const QStringList problems = run.AfterRunProblems(mRig.OutFolder(), QStringLiteral("flac"), 0);
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems)));
        QCOMPARE(gJobs.size(), mTones.size());
        for (const TJobSeen& job : gJobs)
            QVERIFY(job.OnlyMeasure);
        QCOMPARE(w.ui->FileAndInfoTab->tabText(w.ui->FileAndInfoTab->currentIndex()), w.mLevelsTabName);
        QCOMPARE(w.ui->LevelsTable->rowCount(), mTones.size());
        QCOMPARE(w.ui->TotalPeakLb->text(), QString::asprintf("%0.2f", w.mLevelValue_dB));
        QVERIFY(std::fabs(w.mLevelValue_dB - SoxStat(mTones[2], QStringLiteral("Pk lev dB"))) <= 0.01);
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertLevels)
#include "tst_app_control_convert_levels.moc"
