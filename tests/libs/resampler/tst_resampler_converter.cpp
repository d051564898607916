// The one-channel converter: format set-up and its error texts, the dispatch
// to the chain routines, the rules every chain obeys (swept over every
// member, output rate and phase), block conversion with held-back output,
// the equal-rate bypass, dither, gapless copies and allocation failures.

#include "chainmeasure.h"
#include "tconverter1ch.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

const std::int32_t kInputRates[] = {22050,   44100,   48000,    88200,    96000,   176400,  192000,
                                    352800,  384000,  705600,   768000,   1411200, 1536000, 2822400,
                                    5644800, 11289600, 22579200, 45158400};
const std::int32_t kOutputRates[] = {44100,   48000,   88200,    96000,    176400,   192000,
                                     352800,  384000,  705600,   768000,   1411200,  1536000,
                                     2822400, 5644800, 11289600, 22579200, 45158400};

// The converter's own default: equal rates and formats pass the samples
// through untouched.
TConverter1Ch::TParams ConverterParams(std::int32_t inRate, std::int32_t outRate, std::int32_t filterType)
{
    TConverter1Ch::TParams p = ChainMeasure::FloatParams(inRate, outRate, filterType);
    p.BypassEqualRates = true;
    return p;
}

QString RateText(std::int32_t out, std::int32_t in)
{
    return QStringLiteral("Output sample rate = %1 Hz; Input sample rate = %2 Hz").arg(out).arg(in);
}

std::vector<double> RandomSignal(std::size_t n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<double> v(n);
    for (double &x : v)
        x = u(rng);
    return v;
}

// Feeds blocks of the given sizes (cycled) with the given capacity per call.
std::vector<double> Stream(TConverter1Ch &c, const std::vector<double> &in, std::size_t from, std::size_t to,
                           const std::vector<std::size_t> &blocks, std::uint64_t capacity)
{
    std::vector<double> out, buf;
    std::size_t pos = from;
    for (std::size_t b = 0; pos < to; ++b) {
        const std::size_t n = std::min(blocks[b % blocks.size()], to - pos);
        const std::uint64_t cap = capacity ? capacity : c.MaxOutputCount(n);
        if (buf.size() < cap + 1)
            buf.resize(std::size_t(cap + 1));
        const std::int32_t got = c.Convert4(buf.data(), cap, in.data() + pos, n);
        if (got < 0)
            return {};
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        pos += n;
    }
    return out;
}

// Drains what a converter still holds, with empty input.
void Drain(TConverter1Ch &c, std::vector<double> &out)
{
    std::vector<double> buf(1000);
    while (c.HeldOutputCount() > 0) {
        const std::int32_t got = c.Convert4(buf.data(), buf.size(), nullptr, 0);
        if (got <= 0)
            return;
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
}

int CreatedStages(const TConverter1Ch &c)
{
    int n = 0;
    while (n < TConverter1Ch::StageCount && c.GetStage(n).IsCreated())
        ++n;
    return n;
}

bool NoStageAfter(const TConverter1Ch &c, int n)
{
    for (int k = n; k < TConverter1Ch::StageCount; ++k)
        if (c.GetStage(k).IsCreated())
            return false;
    return true;
}

// The chains that multiply by DSDLevel_dB too.
bool IsDSDLevelChain(const QString &member, std::int32_t in, std::int32_t out)
{
    if (!member.startsWith(QLatin1String("FPtrans_")) && in >= 2822400)
        return true;
    return (member == QLatin1String("FilterIn705kHz") && out == 45158400)
           || (member == QLatin1String("Fs2_FilterIn768kHz") && out == 45158400)
           || (member == QLatin1String("FP_FilterIn1411kHz") && out == 44100);
}

bool IsBypassCase(const QString &member, std::int32_t in, std::int32_t out)
{
    if (in != out)
        return false;
    if ((member.startsWith(QLatin1String("Fs2_")) || member.startsWith(QLatin1String("Fs100_"))) && in >= 48000
        && in <= 1536000)
        return true;
    return member == QLatin1String("FilterIn44kHz") || member == QLatin1String("FP_FilterIn44kHz");
}

bool IsNoGainChain(const QString &member, std::int32_t out, bool minPhase)
{
    if (member == QLatin1String("FilterIn22kHz") && !minPhase)
        return out == 88200 || out == 96000 || out == 176400 || out == 192000;
    return member == QLatin1String("FilterIn88kHz") && minPhase && (out == 705600 || out == 1411200);
}

} // namespace

class TstResamplerConverter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Ostrand::FailAllocationAfter(-1); }
    void formats_data();
    void formats();
    void formatErrors_data();
    void formatErrors();
    void dispatch_data();
    void dispatch();
    void creationSweep_data();
    void creationSweep();
    void everyMemberIsDispatched();
    void fpTransposingEdges();
    void createTwiceKeepsWorking();
    void failedStageCreationLeavesNothing();
    void bypassPassesAndHolds();
    void bypassHonoursPolarity();
    void chainOutputBeyondCapacityIsHeld_data();
    void chainOutputBeyondCapacityIsHeld();
    void copyContinuesGapless_data();
    void copyContinuesGapless();
    void copyOfUncreatedIsUncreated();
    void settleHoldsBackWhatTheSumsDo_data();
    void settleHoldsBackWhatTheSumsDo();
    void expectedLengthReachesStages_data();
    void expectedLengthReachesStages();
    void allocationFailureIsReported();
    void streamsWithoutGrowing_data();
    void streamsWithoutGrowing();
    void ditherStaysProportional();
    void streamedOutputMatchesCached_data();
    void streamedOutputMatchesCached();
};

void TstResamplerConverter::formats_data()
{
    QTest::addColumn<int>("inBits");
    QTest::addColumn<int>("outBits");
    QTest::addColumn<bool>("inFloat");
    QTest::addColumn<bool>("outFloat");
    QTest::addColumn<double>("ditherLevel");
    QTest::addColumn<int>("involving");
    QTest::addColumn<double>("inFullScale");
    QTest::addColumn<double>("outFullScale");
    QTest::addColumn<double>("ditherAmp");
    QTest::newRow("int24 to int24") << 24 << 24 << false << false << -1.0 << 0 << 8388609.0 << 8388609.0 << 0.0;
    QTest::newRow("int16 to int16 dither 99") << 16 << 16 << false << false << 1.0 << 99 << 32769.0 << 32754.0 << 14.0;
    QTest::newRow("float to int16 no dither") << 64 << 16 << true << false << -1.0 << 0 << 1.0 << 32767 - 0.78 << 0.78;
    QTest::newRow("float to int64") << 32 << 64 << true << false << -1.0 << 0 << 1.0 << 9223372036854774784.0 << 0.0;
    QTest::newRow("int24 to int64") << 24 << 64 << false << false << -1.0 << 0 << 8388609.0 << 9223372036854774784.0 << 0.0;
    QTest::newRow("int20 to int24, no dither") << 20 << 24 << false << false << -1.0 << 0 << 524289.0 << 8388609.0 << 0.0;
    QTest::newRow("int24 to float, dither") << 24 << 32 << false << true << 1.0 << 0 << 8388609.0 << 1.0 << 0.0;
    QTest::newRow("int24 to int32, dither") << 24 << 32 << false << false << 1.0 << 0 << 8388609.0 << 2147483648.0 << 0.0;
    QTest::newRow("float to 1 bit") << 64 << 1 << true << false << -1.0 << 0 << 1.0 << 1.0 << 0.0;
}

void TstResamplerConverter::formats()
{
    QFETCH(int, inBits);
    QFETCH(int, outBits);
    QFETCH(bool, inFloat);
    QFETCH(bool, outFloat);
    QFETCH(double, ditherLevel);
    QFETCH(int, involving);
    QFETCH(double, inFullScale);
    QFETCH(double, outFullScale);
    QFETCH(double, ditherAmp);
    TConverter1Ch::TParams p = ConverterParams(88200, 44100, 3);
    p.InBitDepth = inBits;
    p.OutBitDepth = outBits;
    p.InFloatPoint = inFloat;
    p.OutFloatPoint = outFloat;
    p.DitherLevel = ditherLevel;
    p.DitheringInvolving = involving;
    TConverter1Ch c;
    QVERIFY2(c.Create(p), qPrintable(c.ErrorText));
    QCOMPARE(c.GetInFullScale(), inFullScale);
    QCOMPARE(c.GetOutFullScale(), outFullScale);
    QCOMPARE(c.GetDitherAmp(), ditherAmp);
    QCOMPARE(c.GetGainFactor(), outFullScale / inFullScale * c.Convert_dB(-0.002));
}

void TstResamplerConverter::formatErrors_data()
{
    QTest::addColumn<int>("inBits");
    QTest::addColumn<int>("outBits");
    QTest::addColumn<bool>("inFloat");
    QTest::addColumn<bool>("outFloat");
    QTest::addColumn<double>("ditherLevel");
    QTest::addColumn<QString>("text");
    QTest::newRow("out depth 0") << 24 << 0 << false << false << -1.0 << QString();
    QTest::newRow("in depth 0") << 0 << 24 << false << false << -1.0 << QString();
    QTest::newRow("float in 24") << 24 << 24 << true << false << -1.0 << QStringLiteral("Input bit depth = 24 bit float");
    QTest::newRow("float in, out 20") << 32 << 20 << true << false << -1.0 << QStringLiteral("Output bit depth = 20 bit");
    QTest::newRow("int 20 dither int out") << 20 << 24 << false << false << 1.0 << QStringLiteral("Intput bit depth = 20 bit");
    QTest::newRow("int 20 dither float out") << 20 << 32 << false << true << 1.0 << QStringLiteral("Input bit depth = 20 bit");
    QTest::newRow("int 16 dither out 8") << 16 << 8 << false << false << 1.0 << QStringLiteral("Output bit depth = 8 bit");
    QTest::newRow("int 24 dither out -8") << 24 << -8 << false << false << 1.0 << QStringLiteral("Output bit depth = -8 bit");
}

void TstResamplerConverter::formatErrors()
{
    QFETCH(int, inBits);
    QFETCH(int, outBits);
    QFETCH(bool, inFloat);
    QFETCH(bool, outFloat);
    QFETCH(double, ditherLevel);
    QFETCH(QString, text);
    TConverter1Ch::TParams p = ConverterParams(88200, 44100, 3);
    p.InBitDepth = inBits;
    p.OutBitDepth = outBits;
    p.InFloatPoint = inFloat;
    p.OutFloatPoint = outFloat;
    p.DitherLevel = ditherLevel;
    TConverter1Ch c;
    QVERIFY(!c.Create(p));
    QCOMPARE(c.ErrorText, text);
    QVERIFY(!c.IsCreated());
    QCOMPARE(CreatedStages(c), 0);
}

void TstResamplerConverter::dispatch_data()
{
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("filterType");
    QTest::addColumn<QString>("member");
    QTest::newRow("22050 FPtrans") << 22050 << 4 << QStringLiteral("FilterIn22kHz");
    QTest::newRow("44100 Fs100") << 44100 << 2 << QStringLiteral("FilterIn44kHz");
    QTest::newRow("44100 FP") << 44100 << 3 << QStringLiteral("FP_FilterIn44kHz");
    QTest::newRow("48000 Fs100") << 48000 << 2 << QStringLiteral("Fs2_FilterIn48kHz");
    QTest::newRow("88200 FP") << 88200 << 3 << QStringLiteral("FP_FilterIn88kHz");
    QTest::newRow("88200 FPtrans") << 88200 << 4 << QStringLiteral("FPtrans_FilterIn88kHz");
    QTest::newRow("96000 kind 7") << 96000 << 7 << QStringLiteral("FilterIn96kHz");
    QTest::newRow("1411200 FP") << 1411200 << 3 << QStringLiteral("FP_FilterIn1411kHz");
    QTest::newRow("2822400 Fs100") << 2822400 << 2 << QStringLiteral("Fs100_FilterIn2_8MHz");
    QTest::newRow("45158400 Fs2") << 45158400 << 1 << QStringLiteral("Fs2_FilterIn45_1MHz");
    QTest::newRow("32000") << 32000 << 0 << QString();
}

void TstResamplerConverter::dispatch()
{
    QFETCH(int, inRate);
    QFETCH(int, filterType);
    QFETCH(QString, member);
    const char *name = TConverter1Ch::FilterInName(inRate, filterType);
    QCOMPARE(name ? QString::fromLatin1(name) : QString(), member);
}

// Every member, output rate and phase: every accepted rate builds a chain
// that obeys the family's rules; any other fails with exactly the
// output-rate text. One row per input rate: every kind, output rate and
// phase of that input.
void TstResamplerConverter::creationSweep_data()
{
    QTest::addColumn<std::int32_t>("in");
    for (std::int32_t in : kInputRates)
        QTest::addRow("%d", int(in)) << in;
}

void TstResamplerConverter::creationSweep()
{
    QFETCH(std::int32_t, in);
    int built = 0;
    // Two converters created again and again, as the program re-creates its
    // own: a stage keeps its window and mask arrays for the next creation,
    // which spares the sweep most of its page work under the sanitizers.
    TConverter1Ch c;
    TConverter1Ch louder;
    {
        for (std::int32_t type : {0, 1, 2, 3, 4, 7}) {
            const QString member = QString::fromLatin1(TConverter1Ch::FilterInName(in, type));
            std::vector<std::int32_t> outs(std::begin(kOutputRates), std::end(kOutputRates));
            outs.push_back(32000);
            for (std::int32_t out : outs) {
                for (bool minPhase : {false, true}) {
                    const QString where = QStringLiteral("%1 -> %2 %3").arg(member).arg(out).arg(minPhase ? "min" : "lin");
                    TConverter1Ch::TParams p = ChainMeasure::FloatParams(in, out, type, minPhase);
                    c.Destroy();
                    const bool ok = c.Create(p);
                    const bool accepted = out != 32000 && (in != 22050 || out <= 192000);
                    if (!ok) {
                        QVERIFY2(!accepted, qPrintable(where));
                        QCOMPARE(c.ErrorText, RateText(out, in));
                        QVERIFY(!c.IsCreated());
                        QVERIFY(NoStageAfter(c, 0));
                        continue;
                    }
                    ++built;
                    QVERIFY2(accepted, qPrintable(where));
                    QVERIFY(c.ErrorText.isEmpty());
                    const bool effectiveMin = minPhase && type == 0;
                    QCOMPARE(c.GetParams().MinPhase, effectiveMin);
                    const int n = CreatedStages(c);
                    QVERIFY2(n <= TConverter1Ch::StageCount && NoStageAfter(c, n), qPrintable(where));
                    const bool bypass = IsBypassCase(member, in, out);
                    QCOMPARE(c.GetParams().BypassEqualRates, bypass);
                    if (bypass) {
                        QCOMPARE(n, 0);
                        QCOMPARE(c.GetGainFactor(), 1.0);
                        continue;
                    }
                    QVERIFY2(n >= 1, qPrintable(where));

                    // The stages' L/M multiply the input rate into the output
                    // rate (55/54 times it for the transposing kind).
                    std::uint64_t num = std::uint64_t(in), den = 1;
                    const bool fftKind = member.startsWith(QLatin1String("FP"));
                    for (int k = 0; k < n; ++k) {
                        const Ostrand &s = c.GetStage(k);
                        QCOMPARE(c.GetStagePtr(k), &s);
                        QCOMPARE(s.GetParams().IsFFT, fftKind);
                        QCOMPARE(s.GetParams().Centred, fftKind ? true : !effectiveMin);
                        num *= s.GetCoeffOverSample();
                        den *= s.GetCoeffDownSample();
                        const std::uint64_t g = std::gcd(num, den);
                        num /= g;
                        den /= g;
                    }
                    const bool transposing = member.startsWith(QLatin1String("FPtrans_"));
                    std::uint64_t wantNum = std::uint64_t(out) * (transposing ? 55 : 1);
                    std::uint64_t wantDen = transposing ? 54 : 1;
                    const std::uint64_t g = std::gcd(wantNum, wantDen);
                    QVERIFY2(num == wantNum / g && den == wantDen / g, qPrintable(where));

                    // Gain: one factor, of the chain's form.
                    const double chainGain = c.GetGainFactor();
                    if (IsNoGainChain(member, out, effectiveMin)) {
                        QCOMPARE(chainGain, 1.0);
                    } else if (!(member == QLatin1String("FilterIn22kHz") && effectiveMin)) {
                        const double dB = 20 * std::log10(chainGain);
                        QVERIFY2(dB >= -0.117 - 1e-9 && dB <= 4.831 + 1e-9, qPrintable(where));
                    }
                    // The gain's form once per chain: the kinds that ignore
                    // MinPhase and the unknown kind (the plain member again)
                    // build chains already checked.
                    if ((minPhase && type != 0) || type == 7)
                        continue;
                    louder.Destroy();
                    p.DSDLevel_dB = 6;
                    QVERIFY(louder.Create(p));
                    const double wantRatio = IsDSDLevelChain(member, in, out) ? std::pow(10.0, 6.0 / 20) : 1.0;
                    QVERIFY2(std::fabs(louder.GetGainFactor() / chainGain - wantRatio) < 1e-12, qPrintable(where));
                }
            }
        }
    }
    // Six kinds (the unknown kind builds the plain member again), both
    // phases asked of each: 17 output rates, 6 for 22050 Hz.
    QCOMPARE(built, 6 * 2 * (in == 22050 ? 6 : 17));
}

void TstResamplerConverter::everyMemberIsDispatched()
{
    QSet<QString> members;
    for (std::int32_t in : kInputRates)
        for (std::int32_t type : {0, 1, 2, 3, 4, 7})
            members.insert(QString::fromLatin1(TConverter1Ch::FilterInName(in, type)));
    QCOMPARE(members.size(), 83);
}

// The transposing chain to 44100 Hz: four stages, the last one's edges
// computed from 55/54.
void TstResamplerConverter::fpTransposingEdges()
{
    TConverter1Ch::TParams p = ConverterParams(88200, 44100, 4);
    TConverter1Ch c;
    QVERIFY(c.Create(p));
    QCOMPARE(CreatedStages(c), 4);
    const Ostrand::TParams &last = c.GetStage(3).GetParams();
    QCOMPARE(last.DownSample, std::uint64_t(12));
    QCOMPARE(last.Passband, 0.9070429410619989);
    QCOMPARE(last.Transition, 0.09295705893800106);
    QCOMPARE(c.GetStage(0).GetParams().Transition, 1700.0 / 44100.0);
    QCOMPARE(c.GetGainFactor(), c.Convert_dB(-0.004));

    // FP 88200 -> 1536000: the last of four stages has the short overlap.
    TConverter1Ch fp;
    TConverter1Ch::TParams q = ConverterParams(88200, 1536000, 3);
    QVERIFY(fp.Create(q));
    QCOMPARE(CreatedStages(fp), 4);
    QCOMPARE(fp.GetStage(3).GetParams().Overlap, 0.055);
    QCOMPARE(fp.GetStage(3).GetParams().Taper, 0.3);
}

void TstResamplerConverter::createTwiceKeepsWorking()
{
    TConverter1Ch::TParams p = ConverterParams(88200, 176400, 3);
    TConverter1Ch c;
    QVERIFY(c.Create(p));
    TConverter1Ch::TParams other = ConverterParams(88200, 44100, 4);
    QVERIFY(!c.Create(other));
    QVERIFY(c.ErrorText.isEmpty());
    QCOMPARE(c.GetParams().OutSampleRate, 176400);
    const std::vector<double> x = RandomSignal(20000, 1);
    QVERIFY(!Stream(c, x, 0, x.size(), {5000}, 0).empty());
}

// An allocation that fails while stage k is created ends the chain there:
// no later stage is tried, the earlier ones are destroyed again, no text.
void TstResamplerConverter::failedStageCreationLeavesNothing()
{
    TConverter1Ch::TParams p = ConverterParams(88200, 48000, 4);
    int failures = 0;
    for (long long k = 0; k < 100; ++k) {
        TConverter1Ch c;
        Ostrand::FailAllocationAfter(k);
        const bool ok = c.Create(p);
        Ostrand::FailAllocationAfter(-1);
        if (ok) {
            QCOMPARE(CreatedStages(c), 6);
            break;
        }
        ++failures;
        QVERIFY(c.ErrorText.isEmpty());
        QVERIFY(!c.IsCreated());
        QVERIFY(NoStageAfter(c, 0));
    }
    // Each of the six stages allocates at least once.
    QVERIFY(failures >= 6);
}

// Equal rates and formats: the samples pass bit for bit, in place too, and
// input beyond the capacity is held for the next call instead of dropped.
void TstResamplerConverter::bypassPassesAndHolds()
{
    TConverter1Ch::TParams p = ConverterParams(88200, 88200, 1);
    p.InFloatPoint = 0;
    p.OutFloatPoint = 0;
    p.InBitDepth = 24;
    p.OutBitDepth = 24;
    TConverter1Ch c;
    QVERIFY(c.Create(p));
    QCOMPARE(c.GetGainFactor(), 1.0);
    std::vector<double> x = RandomSignal(1000, 2);
    for (double &v : x)
        v = std::round(v * 8388607);
    std::vector<double> inPlace = x;
    QCOMPARE(c.Convert4(inPlace.data(), inPlace.size(), inPlace.data(), inPlace.size()), 1000);
    QCOMPARE(inPlace, x);

    std::vector<double> out = Stream(c, x, 0, x.size(), {100}, 37);
    QCOMPARE(c.MaxOutputCount(0), c.HeldOutputCount());
    Drain(c, out);
    QCOMPARE(out, x);
    QCOMPARE(c.Convert4(out.data(), 10, x.data(), 0), 0);
}

void TstResamplerConverter::bypassHonoursPolarity()
{
    TConverter1Ch::TParams p = ConverterParams(88200, 88200, 1);
    p.InvertPolarity = true;
    TConverter1Ch c;
    QVERIFY(c.Create(p));
    QCOMPARE(c.GetGainFactor(), -1.0);
    const double in[3] = {0.25, -0.5, 0.0};
    double out[3];
    QCOMPARE(c.Convert4(out, 3, in, 3), 3);
    QCOMPARE(out[0], -0.25);
    QCOMPARE(out[1], 0.5);

    // With a rate change the chain's gain is inverted as well.
    TConverter1Ch chain;
    TConverter1Ch::TParams q = ConverterParams(88200, 44100, 3);
    q.InvertPolarity = true;
    QVERIFY(chain.Create(q));
    QCOMPARE(chain.GetGainFactor(), -chain.Convert_dB(-0.002));
}

void TstResamplerConverter::chainOutputBeyondCapacityIsHeld_data()
{
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("filterType");
    QTest::newRow("FP 88200 -> 176400") << 176400 << 3;
    QTest::newRow("FPtrans 88200 -> 44100 (55/54 bursts)") << 44100 << 4;
    QTest::newRow("FP 88200 -> 48000") << 48000 << 3;
}

// Small capacities hold the chain's bursts back and deliver them first on
// the next calls: the stream equals the one taken with ample capacity.
void TstResamplerConverter::chainOutputBeyondCapacityIsHeld()
{
    QFETCH(int, outRate);
    QFETCH(int, filterType);
    const TConverter1Ch::TParams p = ConverterParams(88200, outRate, filterType);
    const std::vector<double> x = RandomSignal(60000, 3);
    TConverter1Ch ample, tight;
    TConverter1Ch::TParams pa = p, pt = p;
    QVERIFY(ample.Create(pa));
    QVERIFY(tight.Create(pt));
    const std::vector<double> want = Stream(ample, x, 0, x.size(), {3000}, 0);
    QVERIFY(want.size() > 10000);
    std::vector<double> got = Stream(tight, x, 0, x.size(), {3000}, 1000);
    QVERIFY(tight.HeldOutputCount() > 0);
    Drain(tight, got);
    QCOMPARE(got.size(), want.size());
    QVERIFY(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)) == 0);
}

// The input's length, where the caller knows it, reaches every stage as
// the outputs that stage will give (its rate over the input's times the
// input's samples) with what the stages behind it hold per output of it;
// each table stage's form is the rule's for that length, and a copy, which
// carries a gapless album on, keeps all of it. 48 -> 44.1 kHz Fs2 runs at
// 96, 96, 192, 672, 235.2, 88.2, 88.2 and 44.1 kHz.
void TstResamplerConverter::expectedLengthReachesStages_data()
{
    QTest::addColumn<qulonglong>("frames");
    QTest::newRow("unknown") << qulonglong(0);
    QTest::newRow("4 s") << qulonglong(4 * 48000);
    QTest::newRow("60 s") << qulonglong(60 * 48000);
}

void TstResamplerConverter::expectedLengthReachesStages()
{
    QFETCH(qulonglong, frames);
    const double kHz[] = {96, 96, 192, 672, 235.2, 88.2, 88.2, 44.1};
    TConverter1Ch::TParams p = ConverterParams(48000, 44100, TConverter1Ch::KindFs2);
    p.ExpectedInFrames = frames;
    TConverter1Ch made;
    QVERIFY(made.Create(p));
    const TConverter1Ch copy(made);
    for (const TConverter1Ch *c : std::initializer_list<const TConverter1Ch *>{&made, &copy}) {
        QCOMPARE(qulonglong(c->GetParams().ExpectedInFrames), frames);
        QCOMPARE(c->CreatedStages(), 8);
        for (int k = 0; k < 8; ++k) {
            const Ostrand &stage = c->GetStage(k);
            const Ostrand::TParams &sp = stage.GetParams();
            QCOMPARE(qulonglong(sp.ExpectedOutputs), qulonglong(std::llround(double(frames) / 48.0 * kHz[k])));
            if (!sp.IsFFT && !stage.IsAbsorbed())
                QCOMPARE(stage.TableBlockSize(),
                         Ostrand::BlockSizeFor(sp.OverSample, sp.DownSample, (sp.CoeffsLen + sp.OverSample - 1)
                                                                                  / sp.OverSample,
                                               stage.IsFolded(), Ostrand::CurrentKernel(), sp.ExpectedOutputs,
                                               sp.OutputsBehind));
        }
        QCOMPARE(c->GetStage(7).GetParams().OutputsBehind, 0.0);
        QVERIFY(std::fabs(c->GetStage(6).GetParams().OutputsBehind - 1.5) < 1e-12);
        QVERIFY(std::fabs(c->GetStage(1).GetParams().OutputsBehind - 28.034375) < 1e-9);
    }
    // The second stage takes the block form for a long input with every
    // kernel set, as it does for an unknown one.
    if (frames != 4 * 48000)
        QCOMPARE(made.GetStage(1).TableBlockSize(), std::uint64_t(8192));
}

void TstResamplerConverter::copyContinuesGapless_data()
{
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("filterType");
    QTest::newRow("FP 88200 -> 48000") << 88200 << 48000 << 3;
    QTest::newRow("FPtrans 88200 -> 44100") << 88200 << 44100 << 4;
    QTest::newRow("bypass 96000") << 96000 << 96000 << 1;
}

// Copy construction, assignment over a created converter and self-assignment
// in mid-stream, with output held back at that moment: every copy continues
// bit for bit as the source does.
void TstResamplerConverter::copyContinuesGapless()
{
    QFETCH(int, inRate);
    QFETCH(int, outRate);
    QFETCH(int, filterType);
    const std::vector<double> x = RandomSignal(40000, 4);
    TConverter1Ch::TParams p = ConverterParams(inRate, outRate, filterType);
    TConverter1Ch source;
    QVERIFY(source.Create(p));
    Stream(source, x, 0, 15011, {4096}, 500);
    QVERIFY(source.HeldOutputCount() > 0);

    TConverter1Ch constructed(source);
    TConverter1Ch assigned;
    TConverter1Ch::TParams other = ConverterParams(88200, 44100, 3);
    QVERIFY(assigned.Create(other));
    assigned = source;
    TConverter1Ch selfAssigned(source);
    TConverter1Ch &alias = selfAssigned;
    selfAssigned = alias;
    for (const TConverter1Ch *copy : {&constructed, &assigned, &selfAssigned}) {
        QVERIFY(copy->IsCreated());
        QCOMPARE(copy->HeldOutputCount(), source.HeldOutputCount());
        for (int k = 0; k < TConverter1Ch::StageCount; ++k)
            QCOMPARE(copy->GetStagePtr(k), &copy->GetStage(k));
    }

    std::vector<double> want = Stream(source, x, 15011, x.size(), {4096}, 0);
    Drain(source, want);
    QVERIFY(want.size() > 5000);
    for (TConverter1Ch *copy : {&constructed, &assigned, &selfAssigned}) {
        std::vector<double> got = Stream(*copy, x, 15011, x.size(), {777, 5000}, 0);
        Drain(*copy, got);
        QCOMPARE(got.size(), want.size());
        QVERIFY(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)) == 0);
    }
}

void TstResamplerConverter::copyOfUncreatedIsUncreated()
{
    TConverter1Ch empty;
    TConverter1Ch copy(empty);
    QVERIFY(!copy.IsCreated());
    TConverter1Ch created;
    TConverter1Ch::TParams p = ConverterParams(88200, 44100, 3);
    QVERIFY(created.Create(p));
    created = empty;
    QVERIFY(!created.IsCreated());
    double out[4];
    const double in[4] = {1, 2, 3, 4};
    QCOMPARE(created.Convert4(out, 4, in, 4), 0);
    QCOMPARE(created.NoiseGen(1.0), 0.0);
}

// A buffer that cannot grow is reported (-1 and a text) instead of silently
// dropping the block; the converter then refuses to go on until re-created.
void TstResamplerConverter::settleHoldsBackWhatTheSumsDo_data()
{
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("filterType");
    QTest::addColumn<bool>("minPhase");
    QTest::newRow("plain 48000 -> 44100") << 48000 << 44100 << 0 << false;
    QTest::newRow("Fs2 48000 -> 44100") << 48000 << 44100 << 1 << false;
    QTest::newRow("plain 44100 -> 88200") << 44100 << 88200 << 0 << false;
    QTest::newRow("Fs100 88200 -> 44100") << 88200 << 44100 << 2 << false;
    QTest::newRow("plain min phase 48000 -> 44100") << 48000 << 44100 << 0 << true;
    QTest::newRow("plain 2822400 -> 88200") << 2822400 << 88200 << 0 << false;
    QTest::newRow("Fs2 2822400 -> 88200") << 2822400 << 88200 << 1 << false;
}

// A stream of unknown length (a gapless album's track that goes on) settled
// at the ends of its files: after each settle the chain has given exactly
// what the direct sums' chain gives for the same input (the block form's
// pairs held back no more), within rounding of the sums' samples; the
// stream then goes on with the same samples (within rounding) and the same
// total as one that was never settled. A copy of a settled chain, and the
// same chain fed in other blocks, continue bit for bit.
void TstResamplerConverter::settleHoldsBackWhatTheSumsDo()
{
    QFETCH(int, inRate);
    QFETCH(int, outRate);
    QFETCH(int, filterType);
    QFETCH(bool, minPhase);
    TConverter1Ch::TParams p = ChainMeasure::FloatParams(inRate, outRate, filterType, minPhase);
    // About 0.6 s of input, cut into three files at points no block size
    // divides.
    const std::size_t total = std::size_t(inRate) * 6 / 10;
    const std::size_t cuts[] = {total * 3 / 11 + 7, total * 7 / 11 + 3, total};
    const std::vector<double> x = RandomSignal(total, 11);
    const std::vector<std::size_t> blocks{std::max<std::size_t>(304, std::size_t(inRate) / 20)};
    TConverter1Ch settled, unsettled, sums;
    QVERIFY(settled.Create(p));
    QVERIFY(unsettled.Create(p));
    Ostrand::ForceTableBlocks(0);
    const bool sumsMade = sums.Create(p);
    Ostrand::ForceTableBlocks(-1);
    QVERIFY(sumsMade);
    int blockStages = 0;
    for (int k = 0; k < settled.CreatedStages(); ++k) {
        blockStages += settled.GetStage(k).TableBlockSize() > 0 && !settled.GetStage(k).IsAbsorbed() ? 1 : 0;
        QCOMPARE(sums.GetStage(k).TableBlockSize(), std::uint64_t(0));
    }

    // Largest difference from the sums' samples, against the signal's peak.
    const auto worst = [](const std::vector<double> &a, const std::vector<double> &b) {
        double diff = 0, peak = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            diff = std::max(diff, std::fabs(a[i] - b[i]));
            peak = std::max(peak, std::fabs(b[i]));
        }
        return peak > 0 ? diff / peak : diff;
    };
    std::vector<double> a, u, s, buf;
    std::size_t from = 0;
    std::uint64_t heldMost = 0;
    for (std::size_t cut : cuts) {
        const std::vector<double> part = Stream(settled, x, from, cut, blocks, 0);
        a.insert(a.end(), part.begin(), part.end());
        const std::vector<double> unsettledPart = Stream(unsettled, x, from, cut, blocks, 0);
        u.insert(u.end(), unsettledPart.begin(), unsettledPart.end());
        const std::vector<double> sumsPart = Stream(sums, x, from, cut, blocks, 0);
        s.insert(s.end(), sumsPart.begin(), sumsPart.end());
        from = cut;
        heldMost = std::max<std::uint64_t>(heldMost, s.size() - u.size());
        // A small capacity: what does not fit waits for the next call.
        buf.assign(64, 0.0);
        const std::int32_t got = settled.Settle(buf.data(), buf.size());
        QVERIFY(got >= 0);
        a.insert(a.end(), buf.begin(), buf.begin() + got);
        Drain(settled, a);
        QCOMPARE(a.size(), s.size());
    }
    // Settling had something to give: the block form held back more than
    // the sums do (the minimum-phase chains' stages that take the form hold
    // back no more anyway).
    if (!minPhase && blockStages > 0)
        QVERIFY2(heldMost > 0, "the block form held back nothing more than the sums");
    const double settledError = worst(a, s);
    const double blockError = worst(u, s);
    qInfo("%d block stage(s); up to %llu outputs more held back unsettled; settled against the sums %.1f dB, "
          "unsettled %.1f dB",
          blockStages, qulonglong(heldMost), 20 * std::log10(settledError + 1e-300),
          20 * std::log10(blockError + 1e-300));
    QVERIFY2(settledError < 1e-7, qPrintable(QString::number(settledError)));

    // On after the last settle, into a tail of zeros that ends the stream
    // (settled, as the end of a stream is drained): a copy and the source
    // fed differently give the same samples, and the three streams the same
    // total, the settled one within rounding of the unsettled one.
    const auto finish = [&inRate](TConverter1Ch &c, std::vector<std::size_t> sizes, std::vector<double> &out) {
        const std::vector<double> zeros(std::size_t(inRate) / 5, 0.0);
        const std::vector<double> tail = Stream(c, zeros, 0, zeros.size(), sizes, 0);
        out.insert(out.end(), tail.begin(), tail.end());
        std::vector<double> last(c.MaxOutputCount(0) + c.HeldBackBound() + 1);
        const std::int32_t got = c.Settle(last.data(), last.size());
        out.insert(out.end(), last.begin(), last.begin() + std::max(0, got));
        Drain(c, out);
    };
    TConverter1Ch copy(settled);
    std::vector<double> copied = a;
    finish(settled, {1000}, a);
    finish(copy, {333, 4097}, copied);
    QCOMPARE(copied.size(), a.size());
    QVERIFY(std::memcmp(copied.data(), a.data(), a.size() * sizeof(double)) == 0);
    finish(unsettled, {1000}, u);
    finish(sums, {1000}, s);
    QCOMPARE(a.size(), s.size());
    QCOMPARE(u.size(), s.size());
    QVERIFY2(worst(a, u) < 1e-7, qPrintable(QString::number(worst(a, u))));
    QVERIFY2(worst(a, s) < 1e-7, qPrintable(QString::number(worst(a, s))));
}

void TstResamplerConverter::allocationFailureIsReported()
{
    const std::vector<double> x = RandomSignal(100000, 5);
    std::vector<double> out(200000);
    for (int path = 0; path < 3; ++path) {
        TConverter1Ch::TParams p = path == 2 ? ConverterParams(88200, 88200, 1) : ConverterParams(88200, 176400, 3);
        TConverter1Ch c;
        QVERIFY(c.Create(p));
        // Path 0 makes a stage's input buffer grow (a block converted in
        // place runs through the chain whole, beyond the piece the stages
        // are sized for); paths 1 (chain, its buffers already large enough)
        // and 2 (bypass) the held output.
        const std::uint64_t warm = path == 1 ? 40000 : 1000;
        QVERIFY(c.Convert4(out.data(), out.size(), x.data(), warm) >= 0);
        std::copy(x.begin() + std::ptrdiff_t(warm), x.begin() + std::ptrdiff_t(warm) + 40000, out.begin());
        Ostrand::FailAllocationAfter(0);
        const std::uint64_t capacity = path == 0 ? out.size() : 10;
        const double *in = path == 0 ? out.data() : x.data() + warm;
        QCOMPARE(c.Convert4(out.data(), capacity, in, 40000), -1);
        Ostrand::FailAllocationAfter(-1);
        QVERIFY2(c.ErrorText.endsWith(QLatin1String(": Need more memory!")), qPrintable(c.ErrorText));
        QCOMPARE(c.Convert4(out.data(), out.size(), x.data(), 100), -1);
        c.Destroy();
        QVERIFY(c.Create(p));
        QVERIFY(c.Convert4(out.data(), out.size(), x.data(), 40000) > 0);
    }
}

// The stages are sized at creation for the pieces a call runs through them,
// so a stream grows no buffer, whatever its block sizes: with every
// allocation failing it converts as a converter that may allocate does.
// The FFT stages make their work arrays with their first block.
void TstResamplerConverter::streamsWithoutGrowing_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("minPhase");
    QTest::newRow("linear 44.1k -> 5.6448M") << 44100 << 5644800 << 0 << false;
    QTest::newRow("minimum 96k -> 44.1k") << 96000 << 44100 << 0 << true;
    QTest::newRow("Fs2 2.8224M -> 88.2k") << 2822400 << 88200 << 1 << false;
    QTest::newRow("Fs100 48k -> 44.1k") << 48000 << 44100 << 2 << false;
    QTest::newRow("FP 44.1k -> 96k") << 44100 << 96000 << 3 << false;
    QTest::newRow("FPtrans 96k -> 44.1k") << 96000 << 44100 << 4 << false;
}

void TstResamplerConverter::streamsWithoutGrowing()
{
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, kind);
    QFETCH(bool, minPhase);
    TConverter1Ch::TParams p = ConverterParams(in, out, kind);
    p.MinPhase = minPhase;
    TConverter1Ch sized, reference;
    QVERIFY(sized.Create(p));
    QVERIFY(reference.Create(p));
    // 0.2 s of output beyond what the chain holds back.
    const std::vector<double> x =
        RandomSignal(std::size_t(in / 5) + std::size_t(double(reference.HeldBackBound()) * in / out), 21);
    const std::vector<std::size_t> blocks = {1, 7, 1000, 8192, 5000, 131};
    const std::size_t first = TConverter1Ch::IsFFTKind(kind) ? 1000 : 0;
    std::vector<double> got = Stream(sized, x, 0, first, blocks, 0);
    Ostrand::FailAllocationAfter(0);
    const std::vector<double> rest = Stream(sized, x, first, x.size(), blocks, 0);
    Ostrand::FailAllocationAfter(-1);
    QVERIFY2(sized.ErrorText.isEmpty(), qPrintable(sized.ErrorText));
    got.insert(got.end(), rest.begin(), rest.end());
    const std::vector<double> want = Stream(reference, x, 0, x.size(), blocks, 0);
    QVERIFY2(!want.empty(), qPrintable(reference.ErrorText));
    QCOMPARE(got.size(), want.size());
    QVERIFY(got == want);
}

void TstResamplerConverter::ditherStaysProportional()
{
    TConverter1Ch::TParams p = ConverterParams(88200, 88200, 1);
    p.InFloatPoint = 0;
    p.OutFloatPoint = 0;
    p.InBitDepth = 24;
    p.OutBitDepth = 16;
    p.DitherLevel = 1;
    TConverter1Ch c;
    QVERIFY(c.Create(p));
    const double amp = c.GetDitherAmp();
    QVERIFY(amp > 0);
    for (double x : {0.0, 0.1, -0.3, 5.0, -1000.0, 30000.0}) {
        for (int i = 0; i < 200; ++i) {
            const double y = c.NoiseGen(x);
            if (x == 0)
                QCOMPARE(y, 0.0);
            QVERIFY(std::fabs(y - x) <= 0.5 * std::min(std::fabs(x), amp) + 1e-12);
        }
    }
}

// Calls with 2 MiB or more of output room write the scaled samples past the
// caches (a cache line at a time with AVX-512, from out's first whole line
// on): the same bits as calls with room for their output alone, with every
// kernel set, wherever out starts and whatever the gain.
void TstResamplerConverter::streamedOutputMatchesCached_data()
{
    QTest::addColumn<int>("kernel");
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("gain");
    for (int kernel = Ostrand::BestKernel(); kernel >= Ostrand::KernelPortable; --kernel)
        for (int offset : {0, 1, 7})
            for (double gain : {0.0, -3.1})
                QTest::addRow("kernel %d offset %d gain %g", kernel, offset, gain) << kernel << offset << gain;
}

void TstResamplerConverter::streamedOutputMatchesCached()
{
    QFETCH(int, kernel);
    QFETCH(int, offset);
    QFETCH(double, gain);
    Ostrand::UseKernel(Ostrand::TKernel(kernel));
    TConverter1Ch::TParams p = ConverterParams(44100, 88200, 0);
    p.Gain_dB = gain;
    TConverter1Ch streamed, cached;
    QVERIFY(streamed.Create(p));
    QVERIFY(cached.Create(p));
    const std::vector<double> x = RandomSignal(30000, 17);
    const std::uint64_t room = std::uint64_t(1) << 18;
    std::vector<double> buffer(room + 16);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(buffer.data());
    double *out = buffer.data() + ((64 - at % 64) % 64) / sizeof(double) + offset;
    std::vector<double> got, want;
    for (std::size_t from = 0, n = 20003; from < x.size(); from += n, n = x.size() - from) {
        const std::int32_t made = streamed.Convert4(out, room, x.data() + from, n);
        QVERIFY(made > 1000);
        got.insert(got.end(), out, out + made);
        std::vector<double> fit(cached.MaxOutputCount(n));
        QVERIFY(fit.size() < room);
        const std::int32_t also = cached.Convert4(fit.data(), fit.size(), x.data() + from, n);
        want.insert(want.end(), fit.begin(), fit.begin() + also);
    }
    Ostrand::UseKernel(Ostrand::BestKernel());
    QCOMPARE(got.size(), want.size());
    QVERIFY(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)) == 0);
}

QTEST_APPLESS_MAIN(TstResamplerConverter)
#include "tst_resampler_converter.moc"
