// Measures every chain of one filter kind at 88200 Hz input from the outside:
// level at DC and 1 kHz, passband ripple, alias and image rejection, output
// length and timing, and for the transposing kind the pitch of 440 Hz.
// Built twice: CHAIN_KIND 3 (FP) and 4 (FPtrans).

#include "chainmeasure.h"
#include "tconverter1ch.h"

#include <QTest>

#include <cmath>

#ifndef CHAIN_KIND
#error "CHAIN_KIND selects the filter kind"
#endif

using namespace ChainMeasure;

namespace {

constexpr double kInRate = 88200;
constexpr bool kTransposing = CHAIN_KIND == 4;
// Played at the requested rate, every frequency comes out scaled by this.
constexpr double kPitchScale = kTransposing ? 54.0 / 55.0 : 1.0;
// Output time: 40 ms for the chain's transients to settle, 50 ms analysed, 40
// ms more. Every tone makes whole cycles in 50 ms at the output. The tail
// covers the chains' look-ahead: a signal that ends within it spreads its
// abrupt end into the analysed section and reads as alias or residual.
constexpr double kLead = 0.04;
constexpr double kSection = 0.05;
constexpr double kTail = 0.04;
constexpr double kToneAmplitude = 0.05;
constexpr double kDc = 0.05;

// Output frequencies of the passband tones; the second one is the 1 kHz tone.
std::vector<double> PassbandOutputHz()
{
    if (kTransposing)
        return {540, 1000, 1620, 3240, 5400, 8100, 10800, 13500, 16200, 18900, 19440};
    return {100, 1000, 3000, 6000, 9000, 12000, 15000, 17000, 18500, 19500};
}

const std::vector<double> kAliasInputHz = {26000, 29000, 33000, 37000, 41000, 43500};

struct TRun
{
    TConverter1Ch Converter;
    double Ratio = 0;
};

bool MakeConverter(TConverter1Ch &converter, int outRate)
{
    TConverter1Ch::TParams p;
    p.InSampleRate = int(kInRate);
    p.OutSampleRate = outRate;
    p.InBitDepth = 64;
    p.OutBitDepth = 64;
    p.InFloatPoint = 1;
    p.OutFloatPoint = 1;
    p.FilterType = CHAIN_KIND;
    // The equal-rate chain is measured too, not skipped.
    p.BypassEqualRates = false;
    return converter.Create(p);
}

std::uint64_t InputCount(double seconds)
{
    return std::uint64_t(std::ceil(seconds / kPitchScale * kInRate));
}

} // namespace

class TstResamplerChains : public QObject
{
    Q_OBJECT

private slots:
    void measure_data();
    void measure();
};

void TstResamplerChains::measure_data()
{
    QTest::addColumn<int>("outRate");
    QTest::addColumn<double>("chainGainDb");
    const int rates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 705600,
                         768000, 1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400};
    for (int rate : rates) {
        double gain = -0.001;
        if (kTransposing) {
            gain = rate == 44100 ? -0.004 : (rate == 705600 || rate == 1536000) ? -0.002 : rate >= 2822400 ? -0.001 : -0.003;
        } else if (rate == 44100) {
            gain = -0.002;
        }
        QTest::addRow("%d", rate) << rate << gain;
    }
}

void TstResamplerChains::measure()
{
    QFETCH(int, outRate);
    QFETCH(double, chainGainDb);
    const double ratio = double(outRate) / kInRate / kPitchScale;
    const double outRateD = double(outRate);
    const std::uint64_t start = std::uint64_t(kLead * outRateD);
    const std::uint64_t section = std::uint64_t(std::llround(kSection * outRateD));
    const std::vector<std::uint64_t> blocks = {4096, 1, 777, 10000, 3};

    // Passband: DC and tones, all within every chain's passband.
    const std::vector<double> outHz = PassbandOutputHz();
    std::vector<TTone> tones;
    for (double hz : outHz)
        tones.push_back({hz / kPitchScale, kToneAmplitude});
    const std::vector<double> input = MakeSignal(kInRate, InputCount(kLead + kSection + kTail), kDc, tones);

    TConverter1Ch converter;
    QVERIFY2(MakeConverter(converter, outRate), qPrintable(converter.ErrorText));
    const TStreamResult run = Run(converter, input, ratio, blocks);
    QVERIFY(!run.Failed);
    QVERIFY2(run.CallsWithinBound, "a call wrote more than MaxOutputCount");
    QVERIFY2(run.NothingHeld, "a capacity of MaxOutputCount held samples back");

    // Length: the ideal count less a bounded tail once the input is in, and
    // exactly the ideal count after flushing with zeros.
    int stages = 0;
    while (stages < TConverter1Ch::StageCount && converter.GetStage(stages).IsCreated())
        ++stages;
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

    // Timing: output sample k stands at input time k / (88200 * ratio), less
    // one up-sampled position per stage, the block filters' fixed advance.
    // The 1 kHz tone's phase there tells how far the chain moved the signal.
    double expectedShift = 0;
    double stageRate = kInRate;
    for (int k = 0; k < stages; ++k) {
        const Ostrand &stage = converter.GetStage(k);
        const double L = double(stage.GetCoeffOverSample());
        expectedShift += kInRate / (stageRate * L);
        stageRate = stageRate * L / double(stage.GetCoeffDownSample());
    }
    const double inputHz = outHz[1] / kPitchScale;
    const double t0 = double(start) / (kInRate * ratio);
    const double expectedPhase = 2 * M_PI * inputHz * t0 + 0.7 * 2 - M_PI / 2;
    const double phaseError = std::remainder(fits[1].Phase - expectedPhase, 2 * M_PI);
    const double shiftInputSamples = phaseError / (2 * M_PI * inputHz) * kInRate;

    // Alias rejection: tones between the output and the input Nyquist
    // frequency, only where the chain lowers the rate.
    double aliasDb = std::nan("");
    if (outRateD / kPitchScale < kInRate) {
        std::vector<TTone> stopTones;
        for (double hz : kAliasInputHz)
            stopTones.push_back({hz, 0.1});
        const std::vector<double> aliasInput = MakeSignal(kInRate, InputCount(kLead + kSection + kTail), 0, stopTones);
        TConverter1Ch aliasConverter;
        QVERIFY(MakeConverter(aliasConverter, outRate));
        const TStreamResult aliasRun = Run(aliasConverter, aliasInput, ratio, {8192});
        QVERIFY(!aliasRun.Failed);
        long double energy = 0;
        for (std::uint64_t i = 0; i < section; ++i)
            energy += (long double)aliasRun.Output[start + i] * aliasRun.Output[start + i];
        aliasDb = -ToDb(double(std::sqrt(energy / section)) / (0.1 / std::sqrt(2.0)));
    }

    // Pitch: a lone 440 Hz tone at the input.
    double pitchHz = std::nan("");
    if (kTransposing) {
        const std::vector<double> a440 = MakeSignal(kInRate, InputCount(kLead + kSection + kTail), 0, {{440, 0.5}});
        TConverter1Ch pitchConverter;
        QVERIFY(MakeConverter(pitchConverter, outRate));
        const TStreamResult pitchRun = Run(pitchConverter, a440, ratio, {8192});
        QVERIFY(!pitchRun.Failed);
        pitchHz = MeasureFrequency(pitchRun.Output.data() + start, section, outRateD, 432);
    }

    const double imageDb = ratio > 1 ? -residualDb : std::nan("");
    qInfo("%s %8d Hz: stages %d  DC %+.5f dB  1 kHz %+.5f dB (const %+.3f)  ripple %.5f dB  "
          "image rej %.1f dB  alias rej %.1f dB  residual %.1f dB  shift %+.4f (block advance %.4f) in-samples  "
          "length %llu+%llu held (bound %llu) flush %llu  pitch %.4f Hz",
          kTransposing ? "FPtrans" : "FP", outRate, stages, dcGainDb, gain1kDb, chainGainDb, rippleDb, imageDb,
          aliasDb, residualDb, shiftInputSamples, expectedShift, (unsigned long long)run.AfterInput,
          (unsigned long long)(run.Expected - std::min(run.Expected, run.AfterInput)),
          (unsigned long long)run.HeldBackBound, (unsigned long long)run.FlushZeros, pitchHz);

    QVERIFY2(std::fabs(gain1kDb - chainGainDb) < 0.01, qPrintable(QString::number(gain1kDb)));
    QVERIFY2(std::fabs(dcGainDb - chainGainDb) < 0.01, qPrintable(QString::number(dcGainDb)));
    // The DSD-rate chains run a 64- or 256-point stage: wider tolerances.
    QVERIFY2(rippleDb < 0.1, qPrintable(QString::number(rippleDb)));
    QVERIFY2(residualDb < -80, qPrintable(QString::number(residualDb)));
    QVERIFY2(std::fabs(shiftInputSamples - expectedShift) < 0.01, qPrintable(QString::number(shiftInputSamples)));
    // Steady state, the chains reach 160 to 196 dB.
    if (!std::isnan(aliasDb))
        QVERIFY2(aliasDb > 150, qPrintable(QString::number(aliasDb)));
    if (kTransposing)
        QVERIFY2(std::fabs(pitchHz - 432) < 0.01, qPrintable(QString::number(pitchHz, 'f', 5)));
}

QTEST_APPLESS_MAIN(TstResamplerChains)
#include "tst_resampler_chains.moc"
