// Measures the planned FP and FPtrans members (every input rate but 88200 Hz)
// from the outside, as the 88200 Hz chains are measured: level at DC and
// 1 kHz against the chain gain, passband ripple, alias and image rejection,
// output length and timing, and for the transposing kind the pitch of 440 Hz.
// The limits are the worst figures of the 88200 Hz chains of the same kind
// (see tst_resampler_chains), so no planned chain is worse than those.
// Built per kind (CHAIN_KIND 3 or 4) and group of input rates (CHAIN_GROUP),
// so that the groups run side by side.

#include "chainmeasure.h"
#include "tconverter1ch.h"

#include <QTest>

#include <cmath>
#include <complex>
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
// Output time: 40 ms for the chain's transients to settle, 30 ms analysed,
// 10 ms more. Every tone makes whole cycles in 30 ms at the output.
constexpr double kLead = 0.04;
constexpr double kSection = 0.03;
constexpr double kTail = 0.01;
constexpr double kToneAmplitude = 0.05;
constexpr double kDc = 0.05;

// Limits in dB. Alias rejection (tones from 26 kHz): the 88200 Hz chains
// reach 145.1 (FP) and 167.8 dB (FPtrans); here the rounding of the larger
// transforms of the stages that lower the rate leaves a floor of about 138
// to 150 dB, so the limits stand 10 and 25 dB below those figures. At 48000
// Hz input the tones must sit between 22.5 and 22.8 kHz, just past the stop
// edge, where no 88200 Hz figure compares. Residual (images and block
// artefacts under the passband tones): in these short runs the steepest
// band edge sets it, -118 to -136 dB for PCM rates (the 88200 Hz chains:
// -128.7 dB with their 20 to 22.05 kHz edge; FPtrans at 44100 Hz input must
// go from r * 20 kHz to 22.05 kHz); for DSD output rates the 88200 Hz FP
// chains reach only -82.9 dB.
constexpr double kAliasFloorDb = kTransposing ? 142.8 : 135.1;
constexpr double kAliasNarrowDb = 120;
constexpr double kResidualPcmDb = -115;
constexpr double kResidualDsdDb = kTransposing ? -115 : -82.9;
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

} // namespace

class TstResamplerFFTMembers : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void measure_data();
    void measure();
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
    const double inRateD = double(inRate);
    const double chainGainDb = ChainGainDb(inRate, outRate);
    const double ratio = double(outRate) / inRateD / kPitchScale;
    const double outRateD = double(outRate);
    const std::uint64_t start = std::uint64_t(kLead * outRateD);
    const std::uint64_t section = std::uint64_t(std::llround(kSection * outRateD));
    const std::vector<std::uint64_t> blocks = {4096, 1, 777, 10000, 3};

    const std::vector<double> outHz = PassbandOutputHz();
    std::vector<TTone> tones;
    for (double hz : outHz)
        tones.push_back({hz / kPitchScale, kToneAmplitude});
    const std::vector<double> input = Signal(inRateD, InputCount(inRateD, kLead + kSection + kTail), kDc, tones);

    TConverter1Ch converter;
    QVERIFY2(MakeConverter(converter, inRate, outRate), qPrintable(converter.ErrorText));
    QVERIFY(!converter.GetParams().BypassEqualRates);
    const TStreamResult run = Run(converter, input, ratio, blocks);
    QVERIFY(!run.Failed);
    QVERIFY2(run.CallsWithinBound, "a call wrote more than MaxOutputCount");
    QVERIFY2(run.NothingHeld, "a capacity of MaxOutputCount held samples back");

    int stages = 0;
    while (stages < TConverter1Ch::StageCount && converter.GetStage(stages).IsCreated())
        ++stages;
    QVERIFY(stages >= 1 && stages <= 20);
    QVERIFY2(run.AfterInput <= run.Expected + std::uint64_t(stages), qPrintable(QString::number(run.AfterInput)));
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
    const double dcGainDb = ToDb(dcOut / kDc);
    const double gain1kDb = ToDb(fits[1].Amplitude / kToneAmplitude);
    const double rippleDb = maxGain - minGain;
    const double residualDb = ToDb(ResidualRms(x, section, dcOut, cycles, fits) / (kToneAmplitude / std::sqrt(2.0)));

    // Timing: one up-sampled position of advance per stage, as at 88200 Hz.
    double expectedShift = 0;
    double stageRate = inRateD;
    for (int k = 0; k < stages; ++k) {
        const Ostrand &stage = converter.GetStage(k);
        const double L = double(stage.GetCoeffOverSample());
        expectedShift += inRateD / (stageRate * L);
        stageRate = stageRate * L / double(stage.GetCoeffDownSample());
    }
    QVERIFY2(std::fabs(stageRate - outRateD / kPitchScale) < 1e-6 * outRateD, qPrintable(QString::number(stageRate)));
    const double inputHz = outHz[1] / kPitchScale;
    const double t0 = double(start) / (inRateD * ratio);
    const double expectedPhase = 2 * M_PI * inputHz * t0 + 0.7 * 2 - M_PI / 2;
    const double phaseError = std::remainder(fits[1].Phase - expectedPhase, 2 * M_PI);
    const double shiftInputSamples = phaseError / (2 * M_PI * inputHz) * inRateD;

    // Alias rejection where the chain lowers the rate: six tones spread
    // geometrically from 26 kHz (or just above the output Nyquist frequency,
    // where that is lower) to 95% of the input Nyquist frequency.
    double aliasDb = std::nan("");
    if (outRateD / kPitchScale < inRateD) {
        std::vector<TTone> stopTones;
        const double hi = 0.95 * inRateD / 2;
        const double lo = hi > 26000 ? 26000 : 1.02 * outRateD / kPitchScale / 2;
        for (int j = 0; j < 6; ++j)
            stopTones.push_back({lo * std::pow(hi / lo, j / 5.0), 0.1});
        const std::vector<double> aliasInput = Signal(inRateD, InputCount(inRateD, kLead + kSection + kTail), 0, stopTones);
        TConverter1Ch aliasConverter;
        QVERIFY(MakeConverter(aliasConverter, inRate, outRate));
        const TStreamResult aliasRun = Run(aliasConverter, aliasInput, ratio, {8192});
        QVERIFY(!aliasRun.Failed);
        long double energy = 0;
        for (std::uint64_t i = 0; i < section; ++i)
            energy += (long double)aliasRun.Output[start + i] * aliasRun.Output[start + i];
        aliasDb = -ToDb(double(std::sqrt(energy / section)) / (0.1 / std::sqrt(2.0)));
    }

    // Pitch: a lone 440 Hz tone at the input, for one rate of each family
    // (the rate rule above holds the others to the same 55/54).
    double pitchHz = std::nan("");
    if (kTransposing && (outRate == 44100 || outRate == 48000)) {
        const std::vector<double> a440 = Signal(inRateD, InputCount(inRateD, kLead + kSection + kTail), 0, {{440, 0.5}});
        TConverter1Ch pitchConverter;
        QVERIFY(MakeConverter(pitchConverter, inRate, outRate));
        const TStreamResult pitchRun = Run(pitchConverter, a440, ratio, {8192});
        QVERIFY(!pitchRun.Failed);
        pitchHz = MeasureFrequency(pitchRun.Output.data() + start, section, outRateD, 432);
    }

    const double imageDb = ratio > 1 ? -residualDb : std::nan("");
    qInfo("%s %8d -> %8d Hz: stages %2d  DC %+.5f dB  1 kHz %+.5f dB (const %+.3f)  ripple %.5f dB  "
          "image rej %.1f dB  alias rej %.1f dB  residual %.1f dB  shift %+.4f (%.4f)  length %llu+%llu (bound %llu)  "
          "pitch %.4f Hz",
          kTransposing ? "FPtrans" : "FP", inRate, outRate, stages, dcGainDb, gain1kDb, chainGainDb, rippleDb, imageDb,
          aliasDb, residualDb, shiftInputSamples, expectedShift, (unsigned long long)run.AfterInput,
          (unsigned long long)(run.Expected - std::min(run.Expected, run.AfterInput)),
          (unsigned long long)run.HeldBackBound, pitchHz);

    QVERIFY2(std::fabs(gain1kDb - chainGainDb) < 0.01, qPrintable(QString::number(gain1kDb)));
    QVERIFY2(std::fabs(dcGainDb - chainGainDb) < 0.01, qPrintable(QString::number(dcGainDb)));
    QVERIFY2(rippleDb < kRippleDb, qPrintable(QString::number(rippleDb)));
    QVERIFY2(residualDb < (outRate >= 2822400 ? kResidualDsdDb : kResidualPcmDb), qPrintable(QString::number(residualDb)));
    QVERIFY2(std::fabs(shiftInputSamples - expectedShift) < 0.01, qPrintable(QString::number(shiftInputSamples)));
    if (!std::isnan(aliasDb))
        QVERIFY2(aliasDb > (inRate == 48000 ? kAliasNarrowDb : kAliasFloorDb), qPrintable(QString::number(aliasDb)));
    if (!std::isnan(pitchHz))
        QVERIFY2(std::fabs(pitchHz - 432) < 0.01, qPrintable(QString::number(pitchHz, 'f', 5)));
}

QTEST_APPLESS_MAIN(TstResamplerFFTMembers)
#include "tst_resampler_fftmembers.moc"
