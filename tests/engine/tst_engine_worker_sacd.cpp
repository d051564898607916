// Tracks of an SACD image converted with the lead-in dropped ("remove
// silence" for the first track or for all tracks): the output is as long as
// the samples the converters really get, the music plays to its end, the
// block filters' end fade lies on the music, a gapless pair that starts
// with such a track has no silence at the join or at its end, and a gapless
// album's files begin where its music changes. Judged by Debian's Python
// (wave, numpy) and soxi.

#include "engine/tconvthread.h"

#include "dsffixture.h"
#include "workertesthelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace workertest;

namespace {

constexpr double kToneHz = 1000.0;
constexpr double kToneAmp = 0.5;
constexpr int kOutRate = 88200;
// The first track: 3.5 s of DSD64. The second: 1.6 s that go on with the
// tone where the first one's cue end (3 s, a whole number of periods) leaves
// it, so the pair joined is one unbroken tone.
constexpr unsigned kFirstFrames = 9878400;
constexpr unsigned kSecondFrames = 4515840;

TCueTime Cue(int frames)
{
    TCueTime t;
    if (frames >= 0) {
        t.Min = frames / (75 * 60);
        t.Sec = frames / 75 % 60;
        t.Frames = frames % 75;
    }
    return t;
}

// Output samples per channel of `fed` DSD64 input samples, at the rate the
// kind's chains run (the transposing kind at 440/432 of the rate asked).
qint64 OutLength(qint64 fed, int kind)
{
    const qint64 rate = kind == TConverter1Ch::KindFPtrans ? qint64(kOutRate * 440.0 / 432.0) : kOutRate;
    return qint64(double(fed) * double(rate) / double(dsffixture::kRate));
}

// The files' samples end to end, read by the wave module: "<frames> <zero
// frames at the end> <longest run of zero frames> <how far the level of a
// 10 ms window falls below the loudest one, at most, over the output up to
// `fade` samples before its end, dB> <level of the last `fade` samples
// against that loudest window, dB>". The tone is steady: its windows are
// alike. A zero frame is zero on every channel; silence is at -999 dB.
judges::TRun JudgeTail(const QStringList& files, qint64 fade)
{
    const QString script = WaveFramesPython() + QStringLiteral(R"(
fade = int(sys.argv[1])
x = np.concatenate([wave_frames(path) for path in sys.argv[2:]])
n = x.shape[0]
silent = np.all(x == 0.0, axis=1)
nz = np.flatnonzero(~silent)
trailing = n - 1 - nz[-1] if nz.size else n
longest = run = 0
for s in silent:
    run = run + 1 if s else 0
    longest = max(longest, run)
def db(a):
    r = np.sqrt(np.mean(a ** 2))
    return 20 * np.log10(r) if r > 0 else -999.0
m = x[:, 0]
win = 882
levels = [db(m[i:i + win]) for i in range(win, n - fade - win + 1, win // 2)]
music = max(levels, default=-999.0)
worst = max((music - l for l in levels), default=999.0)
print(n, trailing, longest, "%.3f" % worst, "%.3f" % (db(m[n - fade:]) - music))
)");
    return judges::RunPython(script, QStringList{QString::number(fade)} + files, SlowJudge());
}

} // namespace

class TestWorkerSacd : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mCache;
    QString mFirst;
    QString mSecond;

    // A job for a track of the image disc.iso, read from its extracted DSF.
    TConvThread::TParams TrackJob(const QString& in, const QString& out, int kind)
    {
        TConvThread::TParams job = Job(in, out, mCache);
        job.FileInOriginal = mDir.filePath(QStringLiteral("disc.iso"));
        job.OutFreq = kOutRate;
        job.OutBit = 24;
        job.FilterBandType = kind;
        job.DontDSPForEqualSR = false;
        return job;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("sox", judges::Python());
        mCache = mDir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(mCache));
        mFirst = mDir.filePath(QStringLiteral("track01.dsf"));
        mSecond = mDir.filePath(QStringLiteral("track02.dsf"));
        QVERIFY(dsffixture::WriteTone(mFirst, kFirstFrames, kToneHz, kToneAmp));
        QVERIFY(dsffixture::WriteTone(mSecond, kSecondFrames, kToneHz, kToneAmp));
    }

    // The worker reads DSF in block groups of 32768 samples and drops the
    // whole groups before the track's start: 2 s (5644800 samples) drops
    // 172 groups (5636096 samples), as does the 2.0 s default of the first
    // track's removal; the cue start 2 s 5 frames (5832960 samples) drops
    // 178 groups (5832704 samples). The cue end 3 s is sample 8467200.
    void leadInDropped_data()
    {
        QTest::addColumn<bool>("firstTrack");
        QTest::addColumn<bool>("allTracks");    // else the first track's removal only
        QTest::addColumn<int>("startFrames");   // cue times in 1/75 s, -1 unset
        QTest::addColumn<int>("endFrames");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("fed");        // input samples the converters get
        const int plain = TConverter1Ch::KindPlain;
        const int fp = TConverter1Ch::KindFP;
        const int trans = TConverter1Ch::KindFPtrans;
        QTest::newRow("later track, 2 s..3 s") << false << true << 150 << 225 << plain << qint64(2822400);
        QTest::newRow("first track, 0..3 s") << true << true << 0 << 225 << plain << qint64(8467200);
        QTest::newRow("first track only, cue start 0") << true << false << 0 << 225 << plain << qint64(kFirstFrames);
        QTest::newRow("first track, 2 s..3 s") << true << true << 150 << 225 << plain << qint64(8467200 - 5636096);
        QTest::newRow("first track, 2 s 5 frames..3 s")
            << true << true << 155 << 225 << plain << qint64(8467200 - 5832704);
        QTest::newRow("first track only, 2.0 s default")
            << true << false << -1 << -1 << plain << qint64(kFirstFrames - 5636096);
        QTest::newRow("first track, 2 s..3 s, FP") << true << true << 150 << 225 << fp << qint64(8467200 - 5636096);
        QTest::newRow("first track only, 2.0 s default, FPtrans")
            << true << false << -1 << -1 << trans << qint64(kFirstFrames - 5636096);
    }
    void leadInDropped()
    {
        QFETCH(bool, firstTrack);
        QFETCH(bool, allTracks);
        QFETCH(int, startFrames);
        QFETCH(int, endFrames);
        QFETCH(int, kind);
        QFETCH(qint64, fed);
        const QString name = QString::fromLatin1(QTest::currentDataTag())
                                 .replace(QLatin1Char(' '), QLatin1Char('_'))
                                 .remove(QLatin1Char(','))
                                 .remove(QLatin1Char('.'));
        const QString out = mDir.filePath(name + QStringLiteral(".wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = TrackJob(mFirst, out, kind);
        job.ISOFirstTrack = firstTrack;
        job.ISOAllTrackRemoveSilence = allTracks;
        job.ISOFirstTrackRemoveSilence = !allTracks;
        job.FirstTrackInFolder = firstTrack;
        job.CuttedFile.Index01 = Cue(startFrames);
        job.CuttedFile.End = Cue(endFrames);
        QVERIFY(Run(worker, job));
        if (rec.EndCodes() != QList<int>{0})
            for (const QString& line : rec.Log())
                qWarning("%s", qPrintable(line));
        QCOMPARE(rec.EndCodes(), QList<int>{0});

        const qint64 expected = OutLength(fed, kind);
        // The block filters close with a fade over 50 ms whose second half
        // is silence; the others end on the music, but for the few samples
        // of a tone that round to zero.
        const bool fades = TConverter1Ch::IsFFTKind(kind);
        const qint64 fadeLen = qint64(kOutRate * 0.05);
        const qint64 allowedZeros = (fades ? fadeLen - qint64(fadeLen * 0.5) : 0) + qint64(kOutRate * 0.002);
        const judges::TRun run = JudgeTail({out}, fadeLen);
        JUDGE_VERIFY(run);
        const QStringList r = run.Text().split(QLatin1Char(' '));
        QCOMPARE(r.size(), 5);
        qInfo("%s: %s samples (expected %lld), %s zero at the end, level off by %s dB, last 50 ms %s dB",
              QTest::currentDataTag(), qPrintable(r[0]), expected, qPrintable(r[1]), qPrintable(r[3]),
              qPrintable(r[4]));
        QVERIFY2(r[1].toLongLong() <= allowedZeros, qPrintable(r[1] + QStringLiteral(" zero samples at the end")));
        QVERIFY2(r[3].toDouble() <= 1.0, qPrintable(r[3] + QStringLiteral(" dB off the music's level")));
        // The fade (1 down to 0 over its first half, then silence) leaves
        // the last 50 ms about 8 dB below the music; without a fade they
        // are the music.
        const double drop = r[4].toDouble();
        if (fades)
            QVERIFY2(drop >= -12.0 && drop <= -5.0, qPrintable(r[4] + QStringLiteral(" dB")));
        else
            QVERIFY2(std::fabs(drop) <= 1.0, qPrintable(r[4] + QStringLiteral(" dB")));
        // The resampler's rounding aside, the length of what was fed.
        const qint64 soxi = judges::SoxInfo(out, QStringLiteral("-s")).toLongLong();
        QCOMPARE(r[0].toLongLong(), soxi);
        QVERIFY2(std::llabs(soxi - expected) <= 1,
                 qPrintable(QStringLiteral("%1 samples, expected %2").arg(soxi).arg(expected)));
    }

    // Three tracks of the image, each a tone of its own, the first with its
    // lead-in dropped, gapless into three files: each file ends, and the
    // next begins, where the tone changes less no more than what the direct
    // sums' chain holds back (the same album converted with the table
    // stages kept to the sums) and 2 ms; the album is as long as the fed
    // inputs and its tone changes at the same places either way.
    void gaplessTrackFilesEndWhereTheirMusicEnds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("plain") << int(TConverter1Ch::KindPlain);
        QTest::newRow("Fs2") << int(TConverter1Ch::KindFs2);
    }
    void gaplessTrackFilesEndWhereTheirMusicEnds()
    {
        QFETCH(int, kind);
        // The disc: the first track 0 s..3 s (its music from 2 s), the
        // second 3 s..4.6 s, the third 4.6 s..5.6 s; tones of whole periods
        // in 10 ms.
        const QList<double> tones{1000.0, 1500.0, 2200.0};
        const QList<unsigned> frames{kFirstFrames, kSecondFrames, 2822400};
        const QList<int> cues{150, 225, 345, 420};
        QStringList ins;
        for (int i = 0; i < 3; ++i) {
            ins << mDir.filePath(QStringLiteral("tones%1.dsf").arg(i + 1));
            if (!QFileInfo::exists(ins.last()))
                QVERIFY(dsffixture::WriteTone(ins.last(), frames[i], tones[i], kToneAmp));
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        TConvThread worker;
        TJobRecorder rec(&worker);
        const auto album = [&](bool sums, QStringList& outs) {
            return RunGaplessAlbum(worker, rec, 3, sums, [&](int i) {
                outs << mDir.filePath(QStringLiteral("album_%1_%2_%3.wav").arg(tag).arg(sums).arg(i + 1));
                TConvThread::TParams g = TrackJob(ins[i], outs.last(), kind);
                g.ISOAllTrackRemoveSilence = true;
                g.ISOFirstTrack = i == 0;
                g.CuttedFile.Index01 = Cue(cues[i]);
                g.CuttedFile.End = Cue(cues[i + 1]);
                return g;
            });
        };
        QStringList outs, sumsOuts;
        QVERIFY(album(false, outs));
        QVERIFY(album(true, sumsOuts));
        const judges::TRun run = JudgeToneChanges(outs, kOutRate, tones);
        JUDGE_VERIFY(run);
        const judges::TRun sumsRun = JudgeToneChanges(sumsOuts, kOutRate, tones);
        JUDGE_VERIFY(sumsRun);
        const QStringList r = run.Text().split(QLatin1Char(' '));
        const QStringList t = sumsRun.Text().split(QLatin1Char(' '));
        QCOMPARE(r.size(), 5);
        QCOMPARE(t.size(), 5);
        // The first track's fed samples as leadInDropped counts them.
        const qint64 expected = OutLength(8467200 - 5636096, kind) + OutLength(kSecondFrames, kind)
                                + OutLength(2822400, kind);
        QVERIFY2(std::llabs(r[0].toLongLong() - expected) <= 3,
                 qPrintable(QStringLiteral("%1 samples, expected %2").arg(r[0]).arg(expected)));
        QCOMPARE(t[0], r[0]);
        const qint64 slack = qint64(kOutRate * 0.002);
        for (int j = 0; j < 2; ++j) {
            const qint64 start = r[1 + 2 * j].toLongLong(), change = r[2 + 2 * j].toLongLong();
            const qint64 sumsStart = t[1 + 2 * j].toLongLong(), sumsChange = t[2 + 2 * j].toLongLong();
            qInfo("join %d: the tone changes %.2f ms after the file's start (the sums' chain %.2f ms)", j + 1,
                  1000.0 * double(change - start) / kOutRate,
                  1000.0 * double(sumsChange - sumsStart) / kOutRate);
            QVERIFY(change >= 0 && sumsChange >= 0);
            QVERIFY2(std::llabs(change - sumsChange) <= 1, qPrintable(r.join(QLatin1Char(' '))));
            QVERIFY2(std::llabs(change - start) <= std::llabs(sumsChange - sumsStart) + slack,
                     qPrintable(QStringLiteral("join %1: the file starts %2 samples before the tone changes, "
                                               "the sums' chain's %3")
                                    .arg(j + 1)
                                    .arg(change - start)
                                    .arg(sumsChange - sumsStart)));
        }
    }

    // The first track with its lead-in dropped, then the second as the
    // folder's last, gapless: one unbroken tone as long as both fed inputs,
    // no silence at the join or at the end.
    void gaplessPairAfterDroppedLeadIn_data()
    {
        QTest::addColumn<int>("startFrames");
        QTest::addColumn<qint64>("firstFed");
        QTest::newRow("cue start 2 s") << 150 << qint64(8467200 - 5636096);
        QTest::newRow("cue start 0") << 0 << qint64(8467200);
    }
    void gaplessPairAfterDroppedLeadIn()
    {
        QFETCH(int, startFrames);
        QFETCH(qint64, firstFed);
        const QString tag = QString::number(startFrames);
        const QStringList outs{mDir.filePath(QStringLiteral("pair%1_1.wav").arg(tag)),
                               mDir.filePath(QStringLiteral("pair%1_2.wav").arg(tag))};
        TConvThread worker;
        TJobRecorder rec(&worker);
        TGaplessCarry carry;
        for (int i = 0; i < 2; ++i) {
            rec.Clear();
            TConvThread::TParams g = TrackJob(i == 0 ? mFirst : mSecond, outs[i], TConverter1Ch::KindPlain);
            g.ISOAllTrackRemoveSilence = true;
            g.ISOFirstTrack = i == 0;
            g.FirstTrackInFolder = i == 0;
            g.Gapless = true;
            g.LastFileForMerging = i == 1;
            // The second track lies at 3 s..4.6 s of the disc.
            g.CuttedFile.Index01 = Cue(i == 0 ? startFrames : 225);
            g.CuttedFile.End = Cue(i == 0 ? 225 : 345);
            carry.Into(g);
            QVERIFY(Run(worker, g));
            QCOMPARE(rec.EndCodes(), QList<int>{0});
            QVERIFY(!rec.LogHas(QStringLiteral("Initialization DSP (")));
            QVERIFY(carry.From(worker));
        }
        const qint64 expected = OutLength(firstFed, TConverter1Ch::KindPlain)
                                + OutLength(kSecondFrames, TConverter1Ch::KindPlain);
        const qint64 window = qint64(kOutRate * 0.05);
        const judges::TRun run = JudgeTail(outs, window);
        JUDGE_VERIFY(run);
        const QStringList r = run.Text().split(QLatin1Char(' '));
        QCOMPARE(r.size(), 5);
        qInfo("%s: %s samples (expected %lld), %s zero at the end, longest zero run %s, level off by %s dB, "
              "last 50 ms %s dB",
              QTest::currentDataTag(), qPrintable(r[0]), expected, qPrintable(r[1]), qPrintable(r[2]),
              qPrintable(r[3]), qPrintable(r[4]));
        const qint64 tail = qint64(kOutRate * 0.002);
        QVERIFY2(r[1].toLongLong() <= tail, qPrintable(r[1] + QStringLiteral(" zero samples at the end")));
        QVERIFY2(r[2].toLongLong() <= tail, qPrintable(r[2] + QStringLiteral(" zero samples in a row")));
        QVERIFY2(r[3].toDouble() <= 1.0, qPrintable(r[3] + QStringLiteral(" dB off the music's level")));
        QVERIFY2(std::fabs(r[4].toDouble()) <= 1.0, qPrintable(r[4] + QStringLiteral(" dB")));
        const qint64 soxi = judges::SoxInfo(outs[0], QStringLiteral("-s")).toLongLong()
                            + judges::SoxInfo(outs[1], QStringLiteral("-s")).toLongLong();
        QCOMPARE(r[0].toLongLong(), soxi);
        QVERIFY2(std::llabs(soxi - expected) <= 2,
                 qPrintable(QStringLiteral("%1 samples, expected %2").arg(soxi).arg(expected)));
    }
};

QTEST_GUILESS_MAIN(TestWorkerSacd)
#include "tst_engine_worker_sacd.moc"
