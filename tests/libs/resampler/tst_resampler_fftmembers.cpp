// Measures the planned FP and FPtrans members (every input rate but 88200 Hz)
// from the outside: level at DC and 1 kHz against the chain gain, passband
// ripple, alias and image rejection, output length and timing, and for the
// transposing kind the pitch of 440 Hz. Rejection is held to what the
// tabulated 88200 Hz chains of the same kind reach in this same measurement
// (reference(), group 1, measures and prints those figures).
// Built per kind (CHAIN_KIND 3 or 4) and group of input rates (CHAIN_GROUP),
// so that the groups run side by side.

#include "chainmeasure.h"
#include "tconverter1ch.h"

#include <QTest>

#include <cmath>
#include <complex>
#include <limits>
#include <numeric>

#if !defined(CHAIN_KIND) || !defined(CHAIN_GROUP)
#error "CHAIN_KIND and CHAIN_GROUP select the members"
#endif

using namespace ChainMeasure;

namespace {

constexpr bool kTransposing = CHAIN_KIND == 4;
constexpr double kPitchScale = kTransposing ? 54.0 / 55.0 : 1.0;
// The DSD-input FP chains add DSDLevel_dB to their gain, the FPtrans ones
// never do: a non-zero value shows both.
constexpr double kDSDLevelDb = -6.0;
// Output time: a lead for the chain's transients to settle, 30 ms analysed,
// a tail as long as the lead. The lead is at least 40 ms and covers the
// chain's impulse response (the overlap of every stage), so neither the
// start nor the abrupt end of the test signal reaches the analysed section:
// a stop-band tone that stops dead has a spectrum reaching into the
// passband, and a chain longer than the tail would show that as alias.
// Every tone makes whole cycles in 30 ms at the output.
constexpr double kMinLead = 0.04;
constexpr double kSection = 0.03;
constexpr double kToneAmplitude = 0.05;
constexpr double kDc = 0.05;
constexpr int kReferenceInRate = 88200;

// The tabulated 88200 Hz chains of the same kind, as reference() measures
// them here (dB), per output rate: rejection of the alias tones (26 to 41.9
// kHz: alias rejection at 44100 and 48000 Hz, stop-band rejection where
// they raise the rate) and image rejection (the residual under the passband
// tones) where they raise the rate. reference() checks these figures
// within kReferenceDriftDb, so they follow the tabulated chains.
struct TReference
{
    int OutRate;
    double AliasDb;
    double ImageDb;
};
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
#if CHAIN_KIND == 3
const TReference kReferences[] = {
    {44100, 191.7, kNone}, {48000, 158.5, kNone}, {88200, 187.4, kNone}, {96000, 177.2, 167.1},
    {176400, 169.8, 162.4}, {192000, 177.1, 167.0}, {352800, 169.7, 162.4}, {384000, 176.8, 165.1},
    {705600, 182.2, 174.9}, {768000, 176.6, 164.3}, {1411200, 184.9, 173.9}, {1536000, 177.3, 165.0},
    {2822400, 169.9, 96.6}, {5644800, 169.9, 82.9}, {11289600, 169.9, 83.0}, {22579200, 169.8, 108.6},
    {45158400, 169.8, 100.3},
};
#else
const TReference kReferences[] = {
    {44100, 186.0, kNone}, {48000, 195.7, kNone}, {88200, 182.8, 169.3}, {96000, 172.1, 158.3},
    {176400, 183.3, 168.3}, {192000, 172.6, 157.4}, {352800, 183.7, 168.8}, {384000, 173.3, 156.2},
    {705600, 183.3, 167.4}, {768000, 173.3, 156.5}, {1411200, 184.2, 166.3}, {1536000, 179.6, 160.3},
    {2822400, 173.2, 142.1}, {5644800, 179.3, 155.4}, {11289600, 179.4, 155.0}, {22579200, 179.4, 155.0},
    {45158400, 179.4, 155.0},
};
#endif
constexpr double kReferenceDriftDb = 1.0;

// Limits in dB. A planned chain must reach the reference figures of its
// output rate, less kMarginDb. The FP chains come within 1.5 dB of them or
// pass them. The transposing chains run the whole 88200 Hz chain after
// their own first stages, so they can come close to it but not past it:
// their first stages cost them up to 2.5 dB of image rejection. At 48000
// Hz input the alias tones must sit between 22.5 and 22.8 kHz, just past
// the stop edge, where no 88200 Hz figure compares.
constexpr double kMarginDb = kTransposing ? 2.5 : 1.5;
// At DSD input rates a transposing chain cannot start with a stage that
// keeps the rate (the transform for a 24 kHz band edge there would exceed
// 131072 points), and every stage that lowers the rate folds its stop band
// onto the passband at its mask's floor, -200 dB: at 48000 Hz output that
// leaves these chains up to 8 dB short of the 88200 Hz chain.
constexpr double kDsdInputFoldDb = kTransposing ? 8.0 : 0.0;
// What no reference compares, held near what the planned chains reach:
// the narrow alias band at 48000 Hz input (180.5 dB at worst), and the
// residual where a chain lowers or keeps the rate (FP at worst -167.8 dB;
// FPtrans -141.5 dB at 2822400 Hz output, where the 88200 Hz chain's own
// last stages reach -142.1 dB).
constexpr double kAliasNarrowDb = 175;
constexpr double kResidualDownDb = kTransposing ? -139 : -165;
constexpr double kRippleDb = 0.05;

#if CHAIN_GROUP == 1
const int kInRates[] = {44100, 48000, 96000, 176400, 192000};
#elif CHAIN_GROUP == 2
const int kInRates[] = {352800, 384000, 705600, 768000};
#elif CHAIN_GROUP == 3
const int kInRates[] = {1411200, 1536000, 2822400};
#elif CHAIN_GROUP == 4
const int kInRates[] = {5644800, 11289600};
#elif CHAIN_GROUP == 5
const int kInRates[] = {22579200};
#elif CHAIN_GROUP == 6
const int kInRates[] = {45158400};
#else
#error "unknown CHAIN_GROUP"
#endif

const int kOutRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 705600,
                         768000, 1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400};

// Output frequencies of the passband tones; the second one is the 1 kHz tone.
std::vector<double> PassbandOutputHz()
{
    if (kTransposing)
        return {600, 1000, 3600, 7200, 10800, 14400, 18000, 19800};
    return {100, 1000, 3000, 6000, 9000, 12000, 15000, 17000, 18500, 19500};
}

double ChainGainDb(int inRate, int outRate)
{
    if (kTransposing)
        return outRate == 44100 ? -0.004 : (outRate == 705600 || outRate == 1536000) ? -0.002 : outRate >= 2822400 ? -0.001 : -0.003;
    double gain = outRate == 44100 ? -0.002 : -0.001;
    if (inRate == 1411200 && outRate == 44100)
        gain = kDSDLevelDb - 0.001 - 0.009;
    else if (inRate >= 2822400)
        gain += kDSDLevelDb;
    return gain;
}

bool MakeConverter(TConverter1Ch &converter, int inRate, int outRate)
{
    TConverter1Ch::TParams p;
    p.InSampleRate = inRate;
    p.OutSampleRate = outRate;
    p.InBitDepth = 64;
    p.OutBitDepth = 64;
    p.InFloatPoint = 1;
    p.OutFloatPoint = 1;
    p.FilterType = CHAIN_KIND;
    p.DSDLevel_dB = kDSDLevelDb;
    p.BypassEqualRates = false;
    return converter.Create(p);
}

// ChainMeasure::MakeSignal's signal (the same phases), made by rotation and
// re-anchored exactly every 4096 samples: at DSD rates the long double sine
// of every sample would take most of the run time.
std::vector<double> Signal(double rate, std::uint64_t count, double dc, const std::vector<TTone> &tones)
{
    constexpr long double kTwoPi = 6.283185307179586476925286766559L;
    std::vector<double> x(count, dc);
    for (std::size_t t = 0; t < tones.size(); ++t) {
        const long double phase = 0.7L * (long double)(t * t + 1);
        const long double stepTurns = (long double)tones[t].Hz / (long double)rate;
        const std::complex<double> step(double(std::cos(kTwoPi * stepTurns)), double(std::sin(kTwoPi * stepTurns)));
        std::complex<double> current;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (i % 4096 == 0) {
                const long double angle = kTwoPi * std::fmod(stepTurns * (long double)i, 1.0L) + phase;
                current = {double(std::cos(angle)), double(std::sin(angle))};
            } else {
                current *= step;
            }
            x[i] += tones[t].Amplitude * current.imag();
        }
    }
    return x;
}

std::uint64_t InputCount(double inRate, double seconds)
{
    return std::uint64_t(std::ceil(seconds / kPitchScale * inRate));
}

const TReference &ReferenceFor(int outRate)
{
    for (const TReference &r : kReferences) {
        if (r.OutRate == outRate)
            return r;
    }
    qFatal("no reference for %d Hz", outRate);
}

double AliasBarDb(int inRate, int outRate)
{
    if (inRate == 48000)
        return kAliasNarrowDb;
    return ReferenceFor(outRate).AliasDb - kMarginDb - (inRate >= 2822400 ? kDsdInputFoldDb : 0.0);
}

// Where no 88200 Hz chain raises the rate to the output rate, the lowest
// image reference of the PCM output rates stands for the kind.
double ImageBarDb(int outRate)
{
    const double own = ReferenceFor(outRate).ImageDb;
    if (!std::isnan(own))
        return own - kMarginDb;
    double lowest = 1e9;
    for (const TReference &r : kReferences) {
        if (r.OutRate < 2822400 && !std::isnan(r.ImageDb))
            lowest = std::min(lowest, r.ImageDb);
    }
    return lowest - kMarginDb;
}

int StageCount(const TConverter1Ch &converter)
{
    int stages = 0;
    while (stages < TConverter1Ch::StageCount && converter.GetStage(stages).IsCreated())
        ++stages;
    return stages;
}

// Output seconds over which the chain's response reaches: the overlap of
// every stage, at that stage's up-sampled rate.
double ChainSpanSeconds(const TConverter1Ch &converter, double inRate)
{
    double span = 0;
    double rate = inRate;
    for (int k = 0; k < StageCount(converter); ++k) {
        const Ostrand &stage = converter.GetStage(k);
        const double L = double(stage.GetCoeffOverSample());
        span += double(stage.GetOverlapLen()) / (rate * L);
        rate = rate * L / double(stage.GetCoeffDownSample());
    }
    return span / kPitchScale;
}

struct TFigures
{
    int Stages = 0;
    double DcDb = 0;
    double Gain1kDb = 0;
    double ChainGainDb = 0;
    double RippleDb = 0;
    double ImageDb = std::nan("");
    double AliasDb = std::nan("");
    double ResidualDb = 0;
    double ShiftInputSamples = 0;
    double ExpectedShift = 0;
    double PitchHz = std::nan("");
    double LeadSeconds = 0;
    double Ratio = 0;
};

// Everything measure() and reference() check, for one member. The checks
// of the run itself (no failure, length) stop it through QVERIFY; the
// caller looks at QTest::currentTestFailed().
void MeasureMember(int inRate, int outRate, bool stopBandAlways, TFigures &f)
{
    const double inRateD = double(inRate);
    f.ChainGainDb = ChainGainDb(inRate, outRate);
    const double ratio = double(outRate) / inRateD / kPitchScale;
    f.Ratio = ratio;
    const double outRateD = double(outRate);

    TConverter1Ch converter;
    QVERIFY2(MakeConverter(converter, inRate, outRate), qPrintable(converter.ErrorText));
    QVERIFY(!converter.GetParams().BypassEqualRates);
    f.Stages = StageCount(converter);
    QVERIFY(f.Stages >= 1 && f.Stages <= 20);
    f.LeadSeconds = std::max(kMinLead, ChainSpanSeconds(converter, inRateD) + 0.005);
    const double lead = f.LeadSeconds;
    const double total = lead + kSection + lead;
    const std::uint64_t start = std::uint64_t(lead * outRateD);
    const std::uint64_t section = std::uint64_t(std::llround(kSection * outRateD));
    const std::vector<std::uint64_t> blocks = {4096, 1, 777, 10000, 3};

    const std::vector<double> outHz = PassbandOutputHz();
    std::vector<TTone> tones;
    for (double hz : outHz)
        tones.push_back({hz / kPitchScale, kToneAmplitude});
    const std::vector<double> input = Signal(inRateD, InputCount(inRateD, total), kDc, tones);

    const TStreamResult run = Run(converter, input, ratio, blocks);
    QVERIFY(!run.Failed);
    QVERIFY2(run.CallsWithinBound, "a call wrote more than MaxOutputCount");
    QVERIFY2(run.NothingHeld, "a capacity of MaxOutputCount held samples back");
    QVERIFY2(run.AfterInput <= run.Expected + std::uint64_t(f.Stages), qPrintable(QString::number(run.AfterInput)));
    QVERIFY2(run.AfterInput + run.HeldBackBound >= run.Expected,
             qPrintable(QStringLiteral("%1 + %2 < %3").arg(run.AfterInput).arg(run.HeldBackBound).arg(run.Expected)));
    QCOMPARE(std::uint64_t(run.Output.size()), run.Expected);
    QVERIFY(start + section <= run.Output.size());

    const double *x = run.Output.data() + start;
    double dcOut = 0;
    std::vector<double> cycles;
    std::vector<TFit> fits;
    double minGain = 1e9, maxGain = -1e9;
    for (double hz : outHz) {
        const double c = hz * kSection;
        cycles.push_back(c);
        fits.push_back(FitOnBin(x, section, c));
        const double gainDb = ToDb(fits.back().Amplitude / kToneAmplitude);
        minGain = std::min(minGain, gainDb);
        maxGain = std::max(maxGain, gainDb);
    }
    for (std::uint64_t i = 0; i < section; ++i)
        dcOut += x[i];
    dcOut /= double(section);
    f.DcDb = ToDb(dcOut / kDc);
    f.Gain1kDb = ToDb(fits[1].Amplitude / kToneAmplitude);
    f.RippleDb = maxGain - minGain;
    f.ResidualDb = ToDb(ResidualRms(x, section, dcOut, cycles, fits) / (kToneAmplitude / std::sqrt(2.0)));
    if (ratio > 1)
        f.ImageDb = -f.ResidualDb;

    // Timing: one up-sampled position of advance per stage, as at 88200 Hz.
    double stageRate = inRateD;
    for (int k = 0; k < f.Stages; ++k) {
        const Ostrand &stage = converter.GetStage(k);
        const double L = double(stage.GetCoeffOverSample());
        f.ExpectedShift += inRateD / (stageRate * L);
        stageRate = stageRate * L / double(stage.GetCoeffDownSample());
    }
    QVERIFY2(std::fabs(stageRate - outRateD / kPitchScale) < 1e-6 * outRateD, qPrintable(QString::number(stageRate)));
    const double inputHz = outHz[1] / kPitchScale;
    const double t0 = double(start) / (inRateD * ratio);
    const double expectedPhase = 2 * M_PI * inputHz * t0 + 0.7 * 2 - M_PI / 2;
    const double phaseError = std::remainder(fits[1].Phase - expectedPhase, 2 * M_PI);
    f.ShiftInputSamples = phaseError / (2 * M_PI * inputHz) * inRateD;

    // Alias rejection where the chain lowers the rate: six tones spread
    // geometrically from 26 kHz (or just above the output Nyquist frequency,
    // where that is lower) to 95% of the input Nyquist frequency. The
    // reference chains take the same tones at every output rate: where they
    // raise the rate, that is their stop-band rejection.
    if (outRateD / kPitchScale < inRateD || stopBandAlways) {
        std::vector<TTone> stopTones;
        const double hi = 0.95 * inRateD / 2;
        const double lo = hi > 26000 ? 26000 : 1.02 * outRateD / kPitchScale / 2;
        for (int j = 0; j < 6; ++j)
            stopTones.push_back({lo * std::pow(hi / lo, j / 5.0), 0.1});
        const std::vector<double> aliasInput = Signal(inRateD, InputCount(inRateD, total), 0, stopTones);
        TConverter1Ch aliasConverter;
        QVERIFY(MakeConverter(aliasConverter, inRate, outRate));
        const TStreamResult aliasRun = Run(aliasConverter, aliasInput, ratio, {8192});
        QVERIFY(!aliasRun.Failed);
        QVERIFY(start + section <= aliasRun.Output.size());
        long double energy = 0;
        for (std::uint64_t i = 0; i < section; ++i)
            energy += (long double)aliasRun.Output[start + i] * aliasRun.Output[start + i];
        f.AliasDb = -ToDb(double(std::sqrt(energy / section)) / (0.1 / std::sqrt(2.0)));
    }

    // Pitch: a lone 440 Hz tone at the input, for one rate of each family
    // (the rate rule of rows() holds the others to the same 55/54).
    if (kTransposing && (outRate == 44100 || outRate == 48000)) {
        const std::vector<double> a440 = Signal(inRateD, InputCount(inRateD, total), 0, {{440, 0.5}});
        TConverter1Ch pitchConverter;
        QVERIFY(MakeConverter(pitchConverter, inRate, outRate));
        const TStreamResult pitchRun = Run(pitchConverter, a440, ratio, {8192});
        QVERIFY(!pitchRun.Failed);
        f.PitchHz = MeasureFrequency(pitchRun.Output.data() + start, section, outRateD, 432);
    }

    qInfo("%s %8d -> %8d Hz: stages %2d  DC %+.5f dB  1 kHz %+.5f dB (const %+.3f)  ripple %.5f dB  "
          "image rej %.1f dB  alias rej %.1f dB  residual %.1f dB  shift %+.4f (%.4f)  lead %.0f ms  "
          "length %llu+%llu (bound %llu)  pitch %.4f Hz",
          kTransposing ? "FPtrans" : "FP", inRate, outRate, f.Stages, f.DcDb, f.Gain1kDb, f.ChainGainDb, f.RippleDb,
          f.ImageDb, f.AliasDb, f.ResidualDb, f.ShiftInputSamples, f.ExpectedShift, lead * 1000,
          (unsigned long long)run.AfterInput, (unsigned long long)(run.Expected - std::min(run.Expected, run.AfterInput)),
          (unsigned long long)run.HeldBackBound, f.PitchHz);
}

} // namespace

class TstResamplerFFTMembers : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void measure_data();
    void measure();
#if CHAIN_GROUP == 1
    void reference_data();
    void reference();
#endif
};

// Every chain of the group's members as built: all FFT stages with the
// kind's fixed fields, the rate rule in exact arithmetic, hop >= M, every
// stop edge at or below the Nyquist frequency of the lower of the stage's
// two rates (within the rounding of the transposing chains' Nyquist
// frequencies to 0.5 Hz), at most 20 stages; FP at 44100 Hz bypasses its
// own rate.
void TstResamplerFFTMembers::rows_data()
{
    QTest::addColumn<int>("inRate");
    for (int inRate : kInRates)
        QTest::addRow("%d", inRate) << inRate;
}

void TstResamplerFFTMembers::rows()
{
    QFETCH(int, inRate);
    for (int outRate : kOutRates) {
        TConverter1Ch converter;
        QVERIFY2(MakeConverter(converter, inRate, outRate), qPrintable(converter.ErrorText));
        int stages = 0;
        while (stages < TConverter1Ch::StageCount && converter.GetStage(stages).IsCreated())
            ++stages;
        if (!kTransposing && inRate == 44100 && outRate == 44100) {
            QVERIFY(converter.GetParams().BypassEqualRates);
            QCOMPARE(stages, 0);
            continue;
        }
        QVERIFY(!converter.GetParams().BypassEqualRates);
        QVERIFY2(stages >= 1 && stages <= 20, qPrintable(QString::number(stages)));
        // in * prod(L) * (54 if transposing) == out * prod(M) * (55 if transposing)
        std::uint64_t num = std::uint64_t(inRate) * (kTransposing ? 54 : 1);
        std::uint64_t den = 1;
        for (int k = 0; k < stages; ++k) {
            const Ostrand::TParams &p = converter.GetStage(k).GetParams();
            const std::uint64_t n = p.CoeffsLen;
            const QString where = QStringLiteral("%1 -> %2 stage %3").arg(inRate).arg(outRate).arg(k);
            QVERIFY2(p.IsFFT && !p.Coeffs && p.Centred && p.Taper == 0 && p.StopBand_dB == -200, qPrintable(where));
            QVERIFY2(n >= 32 && n <= 131072 && (n & (n - 1)) == 0, qPrintable(where));
            const std::uint64_t ov = std::uint64_t(p.Overlap * double(n));
            QVERIFY2(n > 2 * ov && n - 2 * ov >= p.DownSample, qPrintable(where));
            const double lowerNyquist = std::min(1.0, double(p.DownSample) / double(p.OverSample));
            QVERIFY2(p.Passband > 0 && p.Transition > 0 && p.Passband + p.Transition <= lowerNyquist * (1 + 1e-5),
                     qPrintable(where));
            num *= p.OverSample;
            den *= p.DownSample;
            const std::uint64_t g = std::gcd(num, den);
            num /= g;
            den /= g;
        }
        const std::uint64_t want = std::uint64_t(outRate) * (kTransposing ? 55 : 1);
        QVERIFY2(num == want * den, qPrintable(QStringLiteral("%1 -> %2: %3/%4").arg(inRate).arg(outRate).arg(num).arg(den)));
    }
}

void TstResamplerFFTMembers::measure_data()
{
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("outRate");
    for (int inRate : kInRates) {
        for (int outRate : kOutRates) {
            // FP at 44100 Hz bypasses its own rate (tested with the rows).
            if (!kTransposing && inRate == 44100 && outRate == 44100)
                continue;
            QTest::addRow("%d-%d", inRate, outRate) << inRate << outRate;
        }
    }
}

void TstResamplerFFTMembers::measure()
{
    QFETCH(int, inRate);
    QFETCH(int, outRate);
    TFigures f;
    MeasureMember(inRate, outRate, false, f);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(std::fabs(f.Gain1kDb - f.ChainGainDb) < 0.01, qPrintable(QString::number(f.Gain1kDb)));
    QVERIFY2(std::fabs(f.DcDb - f.ChainGainDb) < 0.01, qPrintable(QString::number(f.DcDb)));
    QVERIFY2(f.RippleDb < kRippleDb, qPrintable(QString::number(f.RippleDb)));
    QVERIFY2(std::fabs(f.ShiftInputSamples - f.ExpectedShift) < 0.01, qPrintable(QString::number(f.ShiftInputSamples)));
    if (f.Ratio > 1) {
        const double bar = ImageBarDb(outRate);
        QVERIFY2(f.ImageDb > bar, qPrintable(QStringLiteral("image %1 dB, reference less margin %2 dB").arg(f.ImageDb).arg(bar)));
    } else {
        QVERIFY2(f.ResidualDb < kResidualDownDb, qPrintable(QString::number(f.ResidualDb)));
    }
    if (!std::isnan(f.AliasDb)) {
        const double bar = AliasBarDb(inRate, outRate);
        QVERIFY2(f.AliasDb > bar, qPrintable(QStringLiteral("alias %1 dB, bar %2 dB").arg(f.AliasDb).arg(bar)));
    }
    if (kTransposing && (outRate == 44100 || outRate == 48000))
        QVERIFY2(std::fabs(f.PitchHz - 432) < 0.01, qPrintable(QString::number(f.PitchHz, 'f', 5)));
}

#if CHAIN_GROUP == 1
// The tabulated 88200 Hz chains of the same kind in this measurement: the
// figures the planned chains are held to. Printed, and checked against the
// constants the other groups use.
void TstResamplerFFTMembers::reference_data()
{
    QTest::addColumn<int>("outRate");
    for (int outRate : kOutRates)
        QTest::addRow("%d", outRate) << outRate;
}

void TstResamplerFFTMembers::reference()
{
    QFETCH(int, outRate);
    TFigures f;
    MeasureMember(kReferenceInRate, outRate, true, f);
    if (QTest::currentTestFailed())
        return;
    const TReference &r = ReferenceFor(outRate);
    QVERIFY2(std::fabs(f.AliasDb - r.AliasDb) < kReferenceDriftDb, qPrintable(QString::number(f.AliasDb)));
    if (f.Ratio > 1)
        QVERIFY2(std::fabs(f.ImageDb - r.ImageDb) < kReferenceDriftDb, qPrintable(QString::number(f.ImageDb)));
}
#endif

QTEST_APPLESS_MAIN(TstResamplerFFTMembers)
#include "tst_resampler_fftmembers.moc"
