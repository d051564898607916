// A gapless album to DSF: the modulator runs on from file to file, and every
// sample must reach exactly one file. Two pieces of one tone (1.3 s and
// 1.7 s at 44.1 kHz) go to DSD64 as separate gapless files and as one merged
// file; mutagen and ffprobe read each header against what the file holds,
// and the files played in turn, decoded by ffmpeg, must show no step at the
// join that the music does not have.

#include "engine/tconvthread.h"

#include "workertesthelpers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace workertest;

namespace {

constexpr int kRate = 44100;
constexpr int kDsd64 = 2822400;
// Whole cycles in each piece, so the pieces join into one tone; low enough
// that a step of one sample stands out from the tone's own.
constexpr double kToneHz = 250.0;
constexpr double kToneAmp = 0.22;
const QList<int> kPieceFrames{57330, 74970};

} // namespace

class TestDsfJoins : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mCache;
    QStringList mPieces;

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("sox", "ffmpeg", "ffprobe", judges::Python());
        mCache = mDir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(mCache));
        const QString whole = mDir.filePath(QStringLiteral("tone.wav"));
        JUDGE_VERIFY(MakeTone(whole, kRate, 24, 2, 3.0, kToneHz, kToneAmp));
        int from = 0;
        for (int i = 0; i < kPieceFrames.size(); ++i) {
            mPieces.append(mDir.filePath(QStringLiteral("piece%1.wav").arg(i)));
            JUDGE_VERIFY(judges::Run(QStringLiteral("sox"),
                                     {whole, mPieces.last(), QStringLiteral("trim"),
                                      QString::number(from) + QLatin1Char('s'),
                                      QString::number(kPieceFrames[i]) + QLatin1Char('s')},
                                     SlowJudge()));
            from += kPieceFrames[i];
        }
    }

    // The plain kind ends its files inside a byte, so the modulator goes on
    // holding up to 7 samples that the closing file already wrote; the FP
    // kind ends on whole bytes. Merged pieces share one file and its
    // unfinished byte.
    void everySampleInOneFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("merge");
        QTest::newRow("gapless plain") << int(TConverter1Ch::KindPlain) << false;
        QTest::newRow("gapless FP") << int(TConverter1Ch::KindFP) << false;
        QTest::newRow("merged plain") << int(TConverter1Ch::KindPlain) << true;
    }
    void everySampleInOneFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, merge);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        TConvThread worker;
        TJobRecorder rec(&worker);
        QStringList outs;
        TGaplessCarry carry;
        QString written;
        QString mergedName;
        qint64 mergedEnd = 0;
        QStringList joins;
        for (int i = 0; i < mPieces.size(); ++i) {
            rec.Clear();
            const QString out = mDir.filePath(merge ? QStringLiteral("%1.dsf").arg(tag)
                                                    : QStringLiteral("%1_%2.dsf").arg(tag).arg(i));
            TConvThread::TParams job = Job(mPieces[i], out, mCache);
            job.OutFreq = kDsd64;
            job.OutBit = 1;
            job.FilterBandType = kind;
            job.LastFileForMerging = i == mPieces.size() - 1;
            if (merge) {
                job.Merge = true;
                job.FirstFileForMerging = i == 0;
                job.MergedTrackNum = i + 1;
                job.FirstMergedOutFile = written;
                job.MergedOutFileName = mergedName;
                job.TotalMergedSamplesBeg = mergedEnd;
            } else {
                job.Gapless = true;
            }
            carry.Into(job);
            QVERIFY(Run(worker, job));
            if (rec.EndCodes() != QList<int>{0})
                for (const QString& line : rec.Log())
                    qWarning("%s", qPrintable(line));
            QCOMPARE(rec.EndCodes(), QList<int>{0});
            QVERIFY(carry.From(worker));
            written = worker.GetWrittenFileName();
            mergedName = worker.GetMergedOutFileName();
            if (merge) {
                mergedEnd = worker.GetMergedSamplesEnd();
                if (i < mPieces.size() - 1)
                    joins.append(QString::number(mergedEnd));
            }
            if (!merge || job.LastFileForMerging)
                outs.append(merge ? mergedName : written);
        }

        QStringList args{QString::number(kToneHz)};
        if (!joins.isEmpty())
            args << QStringLiteral("--joins") << joins.join(QLatin1Char(','));
        const judges::TRun run =
            judges::RunPythonScript(QStringLiteral("tests/engine/judge_dsf_joins.py"), args + outs, SlowJudge());
        QVERIFY2(run.Ok(), qPrintable(run.Failure()));
        const QJsonObject j = QJsonDocument::fromJson(run.Out).object();
        qInfo("%s", run.Out.constData());

        // Each header counts what its file holds: the data ends with the
        // counted samples, and ffmpeg reads the same count.
        const QJsonArray files = j.value(QStringLiteral("files")).toArray();
        QCOMPARE(files.size(), outs.size());
        for (const QJsonValue& f : files) {
            const QJsonArray problems = f.toObject().value(QStringLiteral("problems")).toArray();
            QVERIFY2(problems.isEmpty(), qPrintable(QJsonDocument(problems).toJson(QJsonDocument::Compact)));
        }
        // The album is the inputs at 64 times the rate, not a sample more.
        qint64 frames = 0;
        for (int n : kPieceFrames)
            frames += n;
        QCOMPARE(j.value(QStringLiteral("rate")).toInt(), kDsd64);
        QCOMPARE(j.value(QStringLiteral("total")).toVariant().toLongLong(), frames * (kDsd64 / kRate));
        // Played in turn the files join without a step of their own: the
        // step at the join stays within the tone's, and with the tone taken
        // out within the noise's elsewhere.
        const double ownStep = j.value(QStringLiteral("own_step")).toDouble();
        const double ownResidual = j.value(QStringLiteral("own_residual")).toDouble();
        const QJsonArray steps = j.value(QStringLiteral("join_steps")).toArray();
        const QJsonArray residuals = j.value(QStringLiteral("join_residuals")).toArray();
        QCOMPARE(steps.size(), mPieces.size() - 1);
        for (int k = 0; k < steps.size(); ++k) {
            QVERIFY2(steps[k].toDouble() <= ownStep,
                     qPrintable(QStringLiteral("step %1 at join %2, the tone's own %3")
                                    .arg(steps[k].toDouble()).arg(k).arg(ownStep)));
            QVERIFY2(residuals[k].toDouble() <= ownResidual,
                     qPrintable(QStringLiteral("step less the tone %1 at join %2, elsewhere %3")
                                    .arg(residuals[k].toDouble()).arg(k).arg(ownResidual)));
        }
    }
};

QTEST_GUILESS_MAIN(TestDsfJoins)
#include "tst_engine_dsfjoins.moc"
