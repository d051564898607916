// The loudness meter: block files, feeding in any block size, gating and
// loudness-range arithmetic, channel weights, and what incomplete data does
// to the results.
#include "engine/dsp/tmeasure1770.h"

#include "loudnesssignals.h"
#include "tarrayallocator.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <map>

using namespace loudnesstest;

namespace {

// Drives the loudness meter through its life cycle of Create, sample input, reading of results and
// Destroy, and compares what it reports with values derived from sines of known level. FloatParams
// describes the stream, Feed pushes the channels in calls of a chosen size and Collect gathers the
// results with their validity flags. The tests share one temporary folder: initTestCase points
// TMPDIR at it before the first meter exists, and cleanup demands that it is empty again after
// each run. The range test goes further and recomputes the figure with its own filters and gating.
const QStringList kStereo = {QStringLiteral("LF"), QStringLiteral("RF")};

// The default tempPath sends the block files to the folder that initTestCase sets up. Fields of
// TParams not named here keep their own defaults.
TMeasure1770::TParams FloatParams(std::uint32_t rate, const QStringList &labels = kStereo,
                                  const QString &tempPath = QStringLiteral("%TEMP%"))
{
    TMeasure1770::TParams params;
    params.BitDepth = 32;
    params.FloatPoint = true;
    params.SampleRate = rate;
    params.ChannelLabels = labels;
    params.TempPath = tempPath;
    return params;
}

// Feeds all samples in calls of blockSize; false when a call is refused.
bool Feed(TMeasure1770 &meter, std::vector<std::vector<double>> &channels, std::size_t blockSize)
{
    // The length of channel 0 stands for the whole stream, so the channels must be equally long
    // and at least one must exist. blockSize must not be 0, or the loop would never advance.
    const std::size_t total = channels[0].size();
    for (std::size_t start = 0; start < total; start += blockSize) {
        auto rows = Rows(channels, start);
        // The last call carries only the remainder: 485100 samples in blocks of 131072 give three
        // full calls and one of 91884.
        if (!meter.AddInputSamples(rows.data(), (unsigned long)channels.size(), std::min(blockSize, total - start)))
            return false;
    }
    return true;
}

struct TResults
{
    // The integrated value and the range carry their own validity flags inside this struct, while
    // the two maxima need the separate flags below because their getters report validity through
    // the return value.
    TGateLoudness1770::TLoudnessParams Loudness;
    bool HasMomentary = false;
    bool HasShortTerm = false;
    float MaxMomentary = 0.0f;
    float MaxShortTerm = 0.0f;
};

TResults Collect(TMeasure1770 &meter)
{
    TResults r;
    meter.GetIntegratedParams(r.Loudness);
    r.HasMomentary = meter.MaxMomentaryLoudnessLUFS(r.MaxMomentary);
    r.HasShortTerm = meter.MaxShortTermLoudnessLUFS(r.MaxShortTerm);
    return r;
}

// QCOMPARE on two floats accepts nearly equal values, so tests that demand identical results
// compare the bit patterns instead. memcpy reads them without breaking the aliasing rules.
quint32 Bits(float v)
{
    quint32 b;
    std::memcpy(&b, &v, 4);
    return b;
}

// Hidden and system entries are listed too, because QDir leaves them out by default and a leftover
// with such a name would go unnoticed.
QStringList BlockFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls a slot once for each row of its
// _data partner. A failed QVERIFY or QCOMPARE returns from the slot at once; meters are locals, so
// their destructors still run before cleanup looks at the folder.
class TstEngineMeter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mTemp;

private slots:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        // "%TEMP%" resolves through TMPDIR: every block file lands here.
        qputenv("TMPDIR", mTemp.path().toLocal8Bit());
        // Canonical paths are compared since the temporary folder may be reached through a
        // symbolic link. Failing here stops the run before a test counts files in the wrong
        // folder.
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(mTemp.path()).canonicalPath());
    }

    void cleanup()
    {
        // No test leaves a block file behind.
        QVERIFY2(BlockFiles(mTemp.path()).isEmpty(), qPrintable(BlockFiles(mTemp.path()).join(' ')));
    }

    void blockFilesAreExclusiveAndRemoved()
    {
        // Both meters are alive together, so their files must differ in name although they are
        // created almost at the same moment.
        TMeasure1770 a, b;
        QVERIFY(a.Create(FloatParams(48000)));
        QVERIFY(b.Create(FloatParams(48000)));
        const QStringList files = BlockFiles(mTemp.path());
        QCOMPARE(files.size(), 4);  // two gates per meter, no name shared
        // The two digit groups together need at least 18 digits, followed by exactly six letters
        // or digits.
        const QRegularExpression pattern(QStringLiteral("^tmpmeasure[0-9]+[0-9]{17}[A-Za-z0-9]{6}\\.~tmp$"));
        for (const QString &name : files) {
            QVERIFY2(pattern.match(name).hasMatch(), qPrintable(name));
            // Private to the owner.
            const QFile::Permissions perms = QFileInfo(mTemp.filePath(name)).permissions();
            QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        }
        QCOMPARE(QFileInfo(a.MomentaryGate().BlockFileName()).dir().canonicalPath(),
                 QDir(mTemp.path()).canonicalPath());

        auto signal = SineSegments({{-20, 4}}, 48000, 2);
        QVERIFY(Feed(a, signal, 4096));
        // The size is read while the meter is still open: 4 s make 37 momentary blocks of 0.4 s,
        // and some of their records must have reached the disk before Destroy.
        QVERIFY(QFileInfo(a.MomentaryGate().BlockFileName()).size() > 0);
        QVERIFY(a.Destroy());
        // Only the two files of a are gone; those of b must survive the end of another meter.
        QCOMPARE(BlockFiles(mTemp.path()).size(), 2);
        {
            // Here Destroy is not called: the count goes from 2 to 4 and back to 2 through the
            // destructor alone.
            TMeasure1770 scoped;
            QVERIFY(scoped.Create(FloatParams(44100)));
            QCOMPARE(BlockFiles(mTemp.path()).size(), 4);
        }
        QCOMPARE(BlockFiles(mTemp.path()).size(), 2);
        QVERIFY(b.Destroy());
        QVERIFY(BlockFiles(mTemp.path()).isEmpty());

        // A folder that does not exist: no meter, nothing on disk.
        TMeasure1770 c;
        QVERIFY(!c.Create(FloatParams(48000, kStereo, mTemp.filePath(QStringLiteral("missing")))));
        QVERIFY(!c.IsCreated());
    }

    void setUpRefusals_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("rate");
        // Each row spoils one thing only. The first two start with a valid LF and RF, so a single
        // bad label must refuse the whole list.
        QTest::newRow("repeated label") << QStringList{"LF", "RF", "LF"} << 48000;
        QTest::newRow("OT") << QStringList{"LF", "RF", "OT"} << 48000;
        QTest::newRow("XX") << QStringList{"XX"} << 48000;
        QTest::newRow("no label") << QStringList{} << 48000;
        QTest::newRow("32000 Hz") << QStringList{"LF", "RF"} << 32000;
    }

    void setUpRefusals()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, rate);
        TMeasure1770 meter;
        QVERIFY(!meter.Create(FloatParams(std::uint32_t(rate), labels)));
        QVERIFY(!meter.IsCreated());
        // A refused Create must leave the object usable, so valid parameters work on the same
        // meter. The second call is then refused because a created meter has to be destroyed
        // first.
        QVERIFY(meter.Create(FloatParams(48000)));
        QVERIFY(!meter.Create(FloatParams(48000)));
    }

    void gateLengths_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("momentaryBlock");
        QTest::addColumn<int>("momentaryHop");
        QTest::addColumn<int>("shortTermBlock");
        QTest::addColumn<int>("shortTermHop");
        // Momentary blocks last 0.4 s with a hop of a quarter block, short-term blocks 3 s with a
        // hop of 0.34 block. At 44100 Hz that is 17640 and 4410, then 132300 and 44982 samples.
        QTest::newRow("44100") << 44100 << 17640 << 4410 << 132300 << 44982;
        QTest::newRow("48000") << 48000 << 19200 << 4800 << 144000 << 48960;
        QTest::newRow("96000") << 96000 << 38400 << 9600 << 288000 << 97920;
    }

    void gateLengths()
    {
        QFETCH(int, rate);
        QFETCH(int, momentaryBlock);
        QFETCH(int, momentaryHop);
        QFETCH(int, shortTermBlock);
        QFETCH(int, shortTermHop);
        TMeasure1770 meter;
        QVERIFY(meter.Create(FloatParams(std::uint32_t(rate))));
        QCOMPARE(int(meter.MomentaryGate().BlockLength()), momentaryBlock);
        QCOMPARE(int(meter.MomentaryGate().HopLength()), momentaryHop);
        QCOMPARE(int(meter.ShortTermGate().BlockLength()), shortTermBlock);
        QCOMPARE(int(meter.ShortTermGate().HopLength()), shortTermHop);
        // Input channels count from 0, so 1 is the second label, RF, and 2 lies past the end of
        // the stereo list.
        QCOMPARE(meter.MomentaryGate().ConsideredChNumByInputCh(1), TGateLoudness1770::RF);
        QCOMPARE(meter.MomentaryGate().ConsideredChNumByInputCh(2), TGateLoudness1770::NotConsidered);
    }

    // Blocks of 1, 304 and 131072 samples give bit-identical results.
    void feedingBlockSizes()
    {
        auto signal = SineSegments({{-30, 4}, {-18, 4}, {-24, 3}}, 44100, 2, 997.0);
        TResults reference;
        bool first = true;
        // The first size supplies the reference for the others. The last one hands over the whole
        // signal in a single call, and size 1 crosses each block and hop boundary one sample at a
        // time.
        for (std::size_t block : {static_cast<std::size_t>(131072), static_cast<std::size_t>(304), static_cast<std::size_t>(1), signal[0].size()}) {
            TMeasure1770 meter;
            QVERIFY(meter.Create(FloatParams(44100)));
            QVERIFY(Feed(meter, signal, block));
            const TResults r = Collect(meter);
            QVERIFY(r.Loudness.IntegratedValid);
            QVERIFY(r.Loudness.RangeValid);
            QVERIFY(r.HasMomentary && r.HasShortTerm);
            if (first) {
                reference = r;
                first = false;
                continue;
            }
            QCOMPARE(Bits(r.Loudness.Integrated), Bits(reference.Loudness.Integrated));
            QCOMPARE(Bits(r.Loudness.Range), Bits(reference.Loudness.Range));
            QCOMPARE(Bits(r.MaxMomentary), Bits(reference.MaxMomentary));
            QCOMPARE(Bits(r.MaxShortTerm), Bits(reference.MaxShortTerm));
        }
        // The loudest part, -18 dBFS, sets both maxima.
        QVERIFY(std::fabs(reference.MaxMomentary - (-18.0f)) < 0.05f);
        // The -18 dBFS part runs from 4 s to 8 s and is long enough to hold a complete 3 s block:
        // blocks start every 1.02 s, so the fifth covers 4.08 s to 7.08 s.
        QVERIFY(std::fabs(reference.MaxShortTerm - (-18.0f)) < 0.05f);
    }

    void noValue_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("seconds");
        // The level -1000 is a marker that makes the test overwrite the sine with zeros.
        QTest::newRow("digital silence") << -1000.0 << 5.0;
        QTest::newRow("below the absolute gate") << -75.0 << 5.0;
        // 0.39 s are 18720 samples, short of the 19200 that one momentary block needs.
        QTest::newRow("shorter than 400 ms") << -20.0 << 0.39;
    }

    void noValue()
    {
        QFETCH(double, level);
        QFETCH(double, seconds);
        auto signal = SineSegments({{level, seconds}}, 48000, 2);
        // True zeros make the block energy exactly 0, whose logarithm is minus infinity; a very
        // quiet sine would not reach that case.
        if (level < -900)
            for (auto &c : signal)
                std::fill(c.begin(), c.end(), 0.0);
        TMeasure1770 meter;
        QVERIFY(meter.Create(FloatParams(48000)));
        QVERIFY(Feed(meter, signal, 4800));
        const TResults r = Collect(meter);
        QVERIFY(!r.Loudness.IntegratedValid);
        QVERIFY(!r.Loudness.RangeValid);
        // In the -75 row complete blocks of both lengths exist, so a missing maximum shows that
        // the absolute gate applies to the maxima as well.
        QVERIFY(!r.HasMomentary);
        QVERIFY(!r.HasShortTerm);
    }

    void steadySignalHasNoRange()
    {
        // 12 s hold nine short-term blocks, so the range is missing for want of spread and not for
        // want of blocks.
        auto signal = SineSegments({{-23, 12}}, 48000, 2);
        TMeasure1770 meter;
        QVERIFY(meter.Create(FloatParams(48000)));
        QVERIFY(Feed(meter, signal, 48000));
        const TResults r = Collect(meter);
        QVERIFY(r.Loudness.IntegratedValid);
        QVERIFY(!r.Loudness.RangeValid);  // every 3 s block in one 1 LU bin
    }

    // A maximum can be kept as a running value, but the relative gate is known only once the last
    // block is in. Integrated loudness and range therefore depend on the stored blocks.
    void withoutBlockFileOnlyMaxima()
    {
        auto signal = SineSegments({{-20, 4}}, 48000, 2);
        TMeasure1770 meter;
        QVERIFY(meter.Create(FloatParams(48000, kStereo, QString())));
        QVERIFY(BlockFiles(mTemp.path()).isEmpty());
        QVERIFY(Feed(meter, signal, 9600));
        const TResults r = Collect(meter);
        QVERIFY(r.HasMomentary && r.HasShortTerm);
        QVERIFY(!r.Loudness.IntegratedValid && !r.Loudness.RangeValid);
    }

    void maximaStartAgainAfterRecreate()
    {
        TMeasure1770 meter;
        // The loud pass comes first on purpose: a maximum left over from -10 would beat the -30 of
        // the second pass and show up.
        auto loud = SineSegments({{-10, 4}}, 48000, 2);
        auto quiet = SineSegments({{-30, 4}}, 48000, 2);
        QVERIFY(meter.Create(FloatParams(48000)));
        QVERIFY(Feed(meter, loud, 4800));
        QVERIFY(meter.Destroy());
        float value = 0.0f;
        QVERIFY(!meter.MaxMomentaryLoudnessLUFS(value));
        QVERIFY(meter.Create(FloatParams(48000)));
        QVERIFY(Feed(meter, quiet, 4800));
        QVERIFY(meter.MaxMomentaryLoudnessLUFS(value));
        QVERIFY(std::fabs(value - (-30.0f)) < 0.05f);
        QVERIFY(meter.MaxShortTermLoudnessLUFS(value));
        QVERIFY(std::fabs(value - (-30.0f)) < 0.05f);
    }

    // Integrated loudness of one sine on chosen channels: the channel weights.
    void channelWeights_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("active");
        QTest::addColumn<double>("expected");
        // Two equal channels at -23 add up to -23 LUFS, so one alone has half the energy and reads
        // about -26.01.
        const double single = -23.0 - 10.0 * std::log10(2.0);  // one channel of the stereo reference
        QTest::newRow("stereo") << QStringList{"LF", "RF"} << QList<int>{0, 1} << -23.0;
        QTest::newRow("mono LF, weight 1.0") << QStringList{"LF"} << QList<int>{0} << single;
        // The tone is on SW too. Counted with weight 1.0 it would lift the result by 1.76 dB to
        // about -21.24.
        QTest::newRow("5.1, SW ignored") << QStringList{"LF", "RF", "CF", "SW", "LR", "RR"}
                                         << QList<int>{0, 1, 3} << -23.0;
        // The weight multiplies the energy, which adds 1.49 dB: about -26.01 becomes -24.52.
        QTest::newRow("5.1, LR weight 1.41") << QStringList{"LF", "RF", "CF", "SW", "LR", "RR"}
                                             << QList<int>{4} << single + 10.0 * std::log10(1.41);
        QTest::newRow("centre weight 1.0") << QStringList{"LF", "RF", "CF", "SW", "LR", "RR"}
                                           << QList<int>{2} << single;
    }

    void channelWeights()
    {
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, active);
        QFETCH(double, expected);
        auto tone = SineSegments({{-23, 5}}, 48000, 1);
        // Silent channels get the full length as well, because Feed takes the stream length from
        // channel 0 even when the tone is elsewhere.
        std::vector<std::vector<double>> channels(static_cast<std::size_t>(labels.size()), std::vector<double>(tone[0].size(), 0.0));
        for (int c : active)
            channels[static_cast<std::size_t>(c)] = tone[0];
        TMeasure1770 meter;
        QVERIFY(meter.Create(FloatParams(48000, labels)));
        QVERIFY(Feed(meter, channels, 12000));
        const TResults r = Collect(meter);
        QVERIFY(r.Loudness.IntegratedValid);
        QVERIFY2(std::fabs(r.Loudness.Integrated - expected) < 0.02,
                 qPrintable(QStringLiteral("%1 vs %2").arg(r.Loudness.Integrated).arg(expected)));
    }

    // Integer samples are measured against (2^(bits-1) - 1)^2.
    void integerFullScale()
    {
        auto signal = SineSegments({{-23, 5}}, 48000, 2);
        // For 16 bits the full scale is 2^15 - 1 = 32767. The samples stay doubles and only their
        // scale changes; without the matching division the reading would be some 90 dB too high.
        const double scale = 32767.0;
        for (auto &c : signal)
            for (double &v : c)
                v *= scale;
        TMeasure1770 meter;
        TMeasure1770::TParams params = FloatParams(48000);
        params.BitDepth = 16;
        params.FloatPoint = false;
        QVERIFY(meter.Create(params));
        QVERIFY(Feed(meter, signal, 4096));
        const TResults r = Collect(meter);
        QVERIFY(r.Loudness.IntegratedValid);
        QVERIFY(std::fabs(r.Loudness.Integrated - (-23.0f)) < 0.02f);
    }

    // The loudness range as this meter defines it: 3 s blocks with a hop of
    // 0.34 of a block, the same -10 LU relative gate as the integrated value,
    // 1 LU bins keyed by the rounded block loudness, and as low and high the
    // mean of the bin before the one where the running share first exceeds
    // 10 % and 95 %. The reference below does these steps plainly, with its
    // own direct-form-I K-weighting from the published 48 kHz coefficients.
    void loudnessRangeAgainstPlainReference()
    {
        const double rate = 48000.0;
        // The 45 s give 42 short-term blocks. The relative gate ends up near -32, below the quiet
        // part, so all three levels take part in the range.
        auto signal = SineSegments({{-30, 12}, {-20, 24}, {-26, 9}}, rate, 2, 1000.0);

        TMeasure1770 meter;
        QVERIFY(meter.Create(FloatParams(48000)));
        QVERIFY(Feed(meter, signal, 10000));
        const TResults r = Collect(meter);
        QVERIFY(r.Loudness.RangeValid);

        // The s pair is the high shelf, the h pair the high-pass that follows it. Each a array
        // holds a1 and a2 only, with a0 taken as 1. The numbers hold for 48 kHz alone, so the rate
        // above must not change without them.
        const double sa[2] = {-1.69065929318241, 0.73248077421585};
        const double sb[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
        const double ha[2] = {-1.99004745483398, 0.99007225036621};
        const double hb[3] = {1.0, -2.0, 1.0};
        // The delay line starts at zero on each call, so channels do not influence each other. The
        // older values must be shifted before the newer ones overwrite them.
        const auto biquad = [](const std::vector<double> &x, const double *a, const double *b) {
            std::vector<double> y(x.size());
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                y[i] = b[0] * x[i] + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
                x2 = x1;
                x1 = x[i];
                y2 = y1;
                y1 = y[i];
            }
            return y;
        };
        std::vector<std::vector<double>> weighted;
        for (const auto &c : signal)
            weighted.push_back(biquad(biquad(c, sa, sb), ha, hb));

        const std::size_t block = 144000;                                     // 3000 ms
        // The added half rounds to the nearest integer. 1.0 - 0.66 is not exactly 0.34 in binary,
        // and plain truncation could yield 48959 and shift each later block.
        const std::size_t hop = std::size_t((1.0 - 0.66) * double(block) + 0.5);  // 48960
        struct TBlock { float Loudness; double Energy; };
        std::vector<TBlock> blocks;
        // Only complete blocks count. The last one starts at 41 * 48960 = 2007360 and ends within
        // the 2160000 samples; the rest is dropped.
        for (std::size_t s = 0; s + block <= weighted[0].size(); s += hop) {
            double energy = 0.0;
            for (const auto &c : weighted) {
                double sum = 0.0;
                for (std::size_t j = s; j < s + block; ++j)
                    sum += c[j] * c[j];
                energy += sum / double(block);
            }
            // The channel energies are added with weight 1.0, right for LF and RF. The constant
            // offsets the gain of the weighting filter near 1 kHz.
            const double loudness = 10.0 * std::log10(energy) - 0.691;
            if (loudness > -70.0)
                blocks.push_back({float(loudness), energy});
        }
        double energy = 0.0;
        for (const TBlock &b : blocks)
            energy += b.Energy;
        // The gate averages energies, not decibels, over the blocks that passed the absolute gate
        // of -70, and then goes 10 LU below that mean.
        const float gate = float(10.0 * std::log10(energy / double(blocks.size())) - 0.691 - 10.0);
        std::map<long long, std::pair<double, long long>> bins;  // key -> (sum, count), sorted
        long long n = 0;
        for (const TBlock &b : blocks) {
            if (!(b.Loudness > gate))
                continue;
            // llround rounds halves away from zero, so key -21 takes loudness from just above
            // -21.5 up to and including -20.5. A new key starts with sum and count at 0.
            auto &bin = bins[std::llround(double(b.Loudness))];
            bin.first += double(b.Loudness);
            ++bin.second;
            ++n;
        }
        QVERIFY(bins.size() >= 2);
        const auto pick = [&](double share) {
            long long running = 0;
            auto previous = bins.begin();
            for (auto it = bins.begin(); it != bins.end(); ++it) {
                running += it->second.second;
                if (double(running) / double(n) > share) {
                    // The bin before the crossing is used, except when the very first bin already
                    // crosses and there is none before it. The 10 % share meets that case: nine of
                    // the 42 blocks lie fully in the -30 part, about 21 %.
                    const auto &bin = (it == bins.begin() ? it : previous)->second;
                    return float(bin.first / double(bin.second));
                }
                previous = it;
            }
            return 0.0f;
        };
        // The 95 % share is first exceeded in the top bin at -20, so high is the mean of bin -21,
        // filled by blocks that straddle a level change. That gives roughly -21 minus -30, about 9
        // LU.
        const float expected = pick(0.95) - pick(0.1);
        qInfo("range %.4f LU, reference %.4f LU over %d bins", double(r.Loudness.Range), double(expected),
              int(bins.size()));
        // Guards the comparison itself: a reference that collapsed to 0 would prove little about
        // the meter.
        QVERIFY(expected > 1.0f);
        QVERIFY2(std::fabs(r.Loudness.Range - expected) < 1e-4f,
                 qPrintable(QStringLiteral("%1 vs %2").arg(r.Loudness.Range).arg(expected)));
    }

    // Loudness computed from part of the stream is no result.
    void incompleteDataIsNotValid_data()
    {
        QTest::addColumn<QString>("fault");
        // The control row takes the same path without a fault. Without it, invalid results in the
        // other rows could come from the signal or the split.
        QTest::newRow("none (control)") << "none";
        QTest::newRow("short write of the block file") << "short write";
        QTest::newRow("wrong channel count refused") << "channels";
        QTest::newRow("allocation failure refused") << "allocation";
    }

    void incompleteDataIsNotValid()
    {
        QFETCH(QString, fault);
        auto signal = SineSegments({{-30, 4}, {-18, 6}}, 44100, 2);
        TMeasure1770 meter;
        QVERIFY(meter.Create(FloatParams(44100)));

        // The split falls at 5 s, after the level change, so the meter already holds blocks of
        // both levels when the fault strikes.
        const std::size_t half = signal[0].size() / 2;
        std::vector<std::vector<double>> first(2), second(2);
        for (int c = 0; c < 2; ++c) {
            first[static_cast<std::size_t>(c)].assign(signal[static_cast<std::size_t>(c)].begin(), signal[static_cast<std::size_t>(c)].begin() + long(half));
            second[static_cast<std::size_t>(c)].assign(signal[static_cast<std::size_t>(c)].begin() + long(half), signal[static_cast<std::size_t>(c)].end());
        }
        QVERIFY(Feed(meter, first, 8192));

        if (fault == QLatin1String("short write")) {
            // The file system refuses to let any file grow past a few records
            // (as on a full disk); the momentary gate's file is already past it.
            struct rlimit saved;
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
            // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error
            // that the meter can notice.
            const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limited = saved;
            // Only the soft limit is lowered, so the process may raise it again without
            // privileges.
            limited.rlim_cur = 56 * 4;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
            const bool fed = Feed(meter, second, 8192);
            // The limit covers the whole process, so it and the signal handler are restored before
            // the check on fed, which could return early.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
            QVERIFY(fed);  // the samples themselves were taken
        } else if (fault == QLatin1String("channels")) {
            auto rows = Rows(second);
            QVERIFY(!meter.AddInputSamples(rows.data(), 1, 4410));
            // The complete second half is accepted after the refusal, yet the results must stay
            // invalid: one refused call marks the measurement for good.
            QVERIFY(Feed(meter, second, 8192));
        } else if (fault == QLatin1String("allocation")) {
            // The next allocation (a bigger block than any before) fails.
            auto rows = Rows(second);
            // 0 makes the very next allocation fail and -1 turns the failure off again. The call
            // passes 220500 samples at once, against 8192 before, to force the buffers to grow.
            TArrayAllocator::FailAfter = 0;
            QVERIFY(!meter.AddInputSamples(rows.data(), 2, (unsigned long)second[0].size()));
            TArrayAllocator::FailAfter = -1;
        } else {
            QVERIFY(Feed(meter, second, 8192));
        }

        const TResults r = Collect(meter);
        const bool complete = fault == QLatin1String("none");
        QCOMPARE(r.Loudness.IntegratedValid, complete);
        QCOMPARE(r.Loudness.RangeValid, complete);
        // The -30 blocks lie only just above the relative gate, itself close to -30, and pull the
        // mean to about -20. If they dropped out, the result would be near -18.1, outside the
        // tolerance, so the levels and durations depend on each other.
        if (complete)
            QVERIFY(std::fabs(r.Loudness.Integrated - (-19.8f)) < 0.5f);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc output has to be
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstEngineMeter)
#include "tst_engine_meter.moc"
