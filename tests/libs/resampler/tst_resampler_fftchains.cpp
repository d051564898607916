// Measures the chains of the FFT filter kinds, FP and FPtrans, from the
// outside: level at DC and 1 kHz against the chain gain, passband ripple,
// alias and image rejection, output length and timing, and for the
// transposing kind the pitch of 440 Hz.
// The members are the global rows (initTestCase_data): each kind at 88200
// Hz (its tabulated chains) and at every other input rate (the planned
// members). The chains are the rows of measure(), by output rate. ctest
// runs one entry per member ("measure:fp88", "rows:fp44 measure:fp44").
// The tabulated chains are measured in two windows of one measurement: their
// own, a long section of exact sines, and the planned members' window, where
// they set the rejection the planned chains of their kind are held to.

#include "chainmeasure.h"
#include "tconverter1ch.h"

#include <QTest>

#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <numeric>

using namespace ChainMeasure;

namespace {

constexpr int kFP = TConverter1Ch::KindFP;
constexpr int kFPtrans = TConverter1Ch::KindFPtrans;
constexpr int kTabulatedInRate = 88200;
constexpr double kToneAmplitude = 0.05;
constexpr double kDc = 0.05;
// The DSD-input FP chains add DSDLevel_dB to their gain, the FPtrans ones
// never do: a non-zero value shows both.
constexpr double kDSDLevelDb = -6.0;

const int kOutRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 705600,
                         768000, 1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400};

struct TMember
{
    const char *Tag;
    int InRate;
    int Kind;
};

// Each kind at 88200 Hz (tabulated) and at the planned input rates.
const std::vector<TMember> &Members()
{
    static const std::vector<TMember> members = [] {
        const int inRates[] = {88200,  44100,  48000,   96000,   176400,  192000,   352800,   384000,  705600,
                               768000, 1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400};
        static const char *const fpTags[] = {"fp88",   "fp44",   "fp48",   "fp96",    "fp176",   "fp192",
                                             "fp352",  "fp384",  "fp705",  "fp768",   "fp1411",  "fp1536",
                                             "fp2822", "fp5644", "fp11289", "fp22579", "fp45158"};
        static const char *const fptransTags[] = {"fptrans88",    "fptrans44",    "fptrans48",   "fptrans96",
                                                  "fptrans176",   "fptrans192",   "fptrans352",  "fptrans384",
                                                  "fptrans705",   "fptrans768",   "fptrans1411", "fptrans1536",
                                                  "fptrans2822",  "fptrans5644",  "fptrans11289",
                                                  "fptrans22579", "fptrans45158"};
        std::vector<TMember> all;
        for (int i = 0; i < 17; ++i)
            all.push_back({fpTags[i], inRates[i], kFP});
        for (int i = 0; i < 17; ++i)
            all.push_back({fptransTags[i], inRates[i], kFPtrans});
        return all;
    }();
    return members;
}

bool Transposing(int kind)
{
    return kind == kFPtrans;
}

// Played at the requested rate, every frequency comes out scaled by this.
double PitchScale(int kind)
{
    return Transposing(kind) ? 54.0 / 55.0 : 1.0;
}

// The tabulated 88200 Hz chains of each kind, as measured here in the
// planned members' window (dB), per output rate: rejection of the alias
// tones (26 to 41.9 kHz: alias rejection at 44100 and 48000 Hz, stop-band
// rejection where they raise the rate) and image rejection (the residual
// under the passband tones) where they raise the rate. The tabulated
// members check these figures within kReferenceDriftDb, so they follow the
// tabulated chains.
struct TReference
{
    int OutRate;
    double AliasDb;
    double ImageDb;
};
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
const TReference kFPReferences[] = {
    {44100, 191.7, kNone}, {48000, 158.5, kNone}, {88200, 187.4, kNone}, {96000, 177.2, 167.1},
    {176400, 169.8, 162.4}, {192000, 177.1, 167.0}, {352800, 169.7, 162.4}, {384000, 176.8, 165.1},
    {705600, 182.2, 174.9}, {768000, 176.6, 164.3}, {1411200, 184.9, 173.9}, {1536000, 177.3, 165.0},
    {2822400, 169.9, 96.6}, {5644800, 169.9, 82.9}, {11289600, 169.9, 83.0}, {22579200, 169.8, 108.6},
    {45158400, 169.8, 100.3},
};
const TReference kFPtransReferences[] = {
    {44100, 186.0, kNone}, {48000, 195.7, kNone}, {88200, 182.8, 169.3}, {96000, 172.1, 158.3},
    {176400, 183.3, 168.3}, {192000, 172.6, 157.4}, {352800, 183.7, 168.8}, {384000, 173.3, 156.2},
    {705600, 183.3, 167.4}, {768000, 173.3, 156.5}, {1411200, 184.2, 166.3}, {1536000, 179.6, 160.3},
    {2822400, 173.2, 142.1}, {5644800, 179.3, 155.4}, {11289600, 179.4, 155.0}, {22579200, 179.4, 155.0},
    {45158400, 179.4, 155.0},
};
constexpr double kReferenceDriftDb = 1.0;

// Limits in dB. A planned chain must reach the reference figures of its
// output rate, less MarginDb. The FP chains come within 1.5 dB of them or
// pass them. The transposing chains run the whole 88200 Hz chain after
// their own first stages, so they can come close to it but not past it:
// their first stages cost them up to 2.5 dB of image rejection. At 48000
// Hz input the alias tones must sit between 22.5 and 22.8 kHz, just past
// the stop edge, where no 88200 Hz figure compares.
double MarginDb(int kind)
{
    return Transposing(kind) ? 2.5 : 1.5;
}
// At DSD input rates a transposing chain cannot start with a stage that
// keeps the rate (the transform for a 24 kHz band edge there would exceed
// 131072 points), and every stage that lowers the rate folds its stop band
// onto the passband at its mask's floor, -200 dB: at 48000 Hz output that
// leaves these chains up to 8 dB short of the 88200 Hz chain.
double DsdInputFoldDb(int kind)
{
    return Transposing(kind) ? 8.0 : 0.0;
}
// What no reference compares, held near what the planned chains reach:
// the narrow alias band at 48000 Hz input (180.5 dB at worst), and the
// residual where a chain lowers or keeps the rate (FP at worst -167.8 dB;
// FPtrans -141.5 dB at 2822400 Hz output, where the 88200 Hz chain's own
// last stages reach -142.1 dB).
constexpr double kAliasNarrowDb = 175;
double ResidualDownDb(int kind)
{
    return Transposing(kind) ? -139 : -165;
}
constexpr double kRippleDb = 0.05;

// The level a DSD input has whatever the kind: the net gain (chain gain plus
// the tables' gains at DC) of the plain kind's linear-phase chain of the same
// rates, with DSDLevel_dB 0, to the 0.001 dB the chains write it in.
double PlainDSDLevelDb(int inRate, int outRate)
{
    TConverter1Ch plain;
    TConverter1Ch::TParams p = FloatParams(inRate, outRate, TConverter1Ch::KindPlain);
    if (!plain.Create(p))
        return std::nan("");
    double db = ToDb(plain.GetGainFactor());
    for (int k = 0; k < TConverter1Ch::StageCount && plain.GetStage(k).IsCreated(); ++k) {
        const Ostrand::TParams &s = plain.GetStage(k).GetParams();
        db += ToDb(std::fabs(std::accumulate(s.Coeffs, s.Coeffs + s.CoeffsLen, 0.0)));
    }
    return std::round(db * 1000) / 1000;
}

double ChainGainDb(int kind, int inRate, int outRate)
{
    if (Transposing(kind) && inRate >= 2822400)
        return PlainDSDLevelDb(inRate, outRate);
    if (Transposing(kind))
        return outRate == 44100 ? -0.004 : (outRate == 705600 || outRate == 1536000) ? -0.002 : outRate >= 2822400 ? -0.001 : -0.003;
    double gain = outRate == 44100 ? -0.002 : -0.001;
    if (inRate == 1411200 && outRate == 44100)
        gain = kDSDLevelDb - 0.001 - 0.009;
    else if (inRate >= 2822400)
        gain = kDSDLevelDb + PlainDSDLevelDb(inRate, outRate);
    return gain;
}

bool MakeConverter(TConverter1Ch &converter, int kind, int inRate, int outRate)
{
    TConverter1Ch::TParams p = FloatParams(inRate, outRate, kind);
    p.DSDLevel_dB = kDSDLevelDb;
    return converter.Create(p);
}

// ChainMeasure::MakeSignal's signal (the same phases), made by rotation and
// re-anchored exactly every 4096 samples: at DSD rates the long double sine
// of every sample would take most of the run time. Samples from..count of
// x (from a multiple of 4096), which holds at least count; sample i depends
// on i alone, so a longer signal starts with every shorter one.
constexpr std::uint64_t kRotationAnchor = 4096;
void RotatedSignal(double rate, std::uint64_t from, std::uint64_t count, double dc, const std::vector<TTone> &tones,
                   std::vector<double> &x)
{
    constexpr long double kTwoPi = 6.283185307179586476925286766559L;
    std::fill(x.begin() + long(from), x.begin() + long(count), dc);
    for (std::size_t t = 0; t < tones.size(); ++t) {
        const long double phase = 0.7L * (long double)(t * t + 1);
        const long double stepTurns = (long double)tones[t].Hz / (long double)rate;
        const double stepRe = double(std::cos(kTwoPi * stepTurns));
        const double stepIm = double(std::sin(kTwoPi * stepTurns));
        double re = 0, im = 0;
        for (std::uint64_t i = from; i < count; ++i) {
            if (i % kRotationAnchor == 0) {
                const long double angle = kTwoPi * std::fmod(stepTurns * (long double)i, 1.0L) + phase;
                re = double(std::cos(angle));
                im = double(std::sin(angle));
            } else {
                // std::complex's product, without its check for infinite
                // parts on every sample.
                const double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
            x[i] += tones[t].Amplitude * im;
        }
    }
}

// The signals of one member: the same tones at the same input rate serve
// every output rate, each run taking as many samples as its window needs.
// Exact sines are made again when a run needs more of them; the rotated
// ones are extended from their last anchor.
const double *SharedSignal(int member, double rate, std::uint64_t count, bool exact, double dc,
                           const std::vector<TTone> &tones)
{
    static std::map<std::vector<double>, std::vector<double>> made;
    static int madeFor = -1;
    if (madeFor != member) {
        made.clear();
        madeFor = member;
    }
    std::vector<double> key = {exact ? 1.0 : 0.0, dc};
    for (const TTone &tone : tones) {
        key.push_back(tone.Hz);
        key.push_back(tone.Amplitude);
    }
    std::vector<double> &x = made[key];
    if (x.size() < count) {
        if (exact) {
            x = MakeSignal(rate, count, dc, tones);
        } else {
            const std::uint64_t from = x.size() / kRotationAnchor * kRotationAnchor;
            x.resize(std::size_t(count));
            RotatedSignal(rate, from, count, dc, tones, x);
        }
    }
    return x.data();
}

const TReference &ReferenceFor(int kind, int outRate)
{
    for (const TReference &r : Transposing(kind) ? kFPtransReferences : kFPReferences) {
        if (r.OutRate == outRate)
            return r;
    }
    qFatal("no reference for %d Hz", outRate);
}

double AliasBarDb(int kind, int inRate, int outRate)
{
    if (inRate == 48000)
        return kAliasNarrowDb;
    return ReferenceFor(kind, outRate).AliasDb - MarginDb(kind) - (inRate >= 2822400 ? DsdInputFoldDb(kind) : 0.0);
}

// Where no 88200 Hz chain raises the rate to the output rate, the lowest
// image reference of the PCM output rates stands for the kind.
double ImageBarDb(int kind, int outRate)
{
    const double own = ReferenceFor(kind, outRate).ImageDb;
    if (!std::isnan(own))
        return own - MarginDb(kind);
    double lowest = 1e9;
    for (const TReference &r : Transposing(kind) ? kFPtransReferences : kFPReferences) {
        if (r.OutRate < 2822400 && !std::isnan(r.ImageDb))
            lowest = std::min(lowest, r.ImageDb);
    }
    return lowest - MarginDb(kind);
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
double ChainSpanSeconds(const TConverter1Ch &converter, double inRate, double pitchScale)
{
    double span = 0;
    double rate = inRate;
    for (int k = 0; k < StageCount(converter); ++k) {
        const Ostrand &stage = converter.GetStage(k);
        const double L = double(stage.GetCoeffOverSample());
        span += double(stage.GetOverlapLen()) / (rate * L);
        rate = rate * L / double(stage.GetCoeffDownSample());
    }
    return span / pitchScale;
}

// How a chain is measured: the output time before the analysed section
// (the lead), the section, the time after it, the tones and the signals.
struct TWindow
{
    // At least this lead; with LeadCoversChain also the chain's span plus 5
    // ms, so that neither the start nor the abrupt end of the test signal
    // reaches the analysed section (a stop-band tone that stops dead has a
    // spectrum reaching into the passband, and a chain longer than the tail
    // would show that as alias). Then the tail is as long as the lead.
    double MinLead = 0.04;
    bool LeadCoversChain = true;
    double Section = 0.03;
    double Tail = 0;
    // Exact sines (MakeSignal), or the same signal by rotation.
    bool ExactSines = false;
    // Output frequencies of the passband tones; the second one is the 1 kHz
    // tone. Every tone makes whole cycles in the section at the output.
    std::vector<double> PassOutHz;
    // Alias tones at the input, or none: six spread geometrically from 26
    // kHz (or just above the output Nyquist frequency, where that is lower)
    // to 95% of the input Nyquist frequency.
    std::vector<double> AliasHz;
    // The alias tones where the chain raises the rate too: its stop-band
    // rejection.
    bool StopBandAlways = false;
    // The pitch of 440 Hz at every output rate, or only at 44100 and 48000
    // Hz, one rate of each family (the rate rule of rows() holds the others
    // to the same 55/54).
    bool PitchEverywhere = false;
};

// The tabulated chains' own window: 40 ms for the chain's transients to
// settle, 50 ms analysed, 40 ms more. The tail covers the chains'
// look-ahead: a signal that ends within it spreads its abrupt end into the
// analysed section and reads as alias or residual.
TWindow TabulatedWindow(int kind)
{
    TWindow w;
    w.MinLead = 0.04;
    w.LeadCoversChain = false;
    w.Section = 0.05;
    w.Tail = 0.04;
    w.ExactSines = true;
    w.PassOutHz = Transposing(kind)
                      ? std::vector<double>{540, 1000, 1620, 3240, 5400, 8100, 10800, 13500, 16200, 18900, 19440}
                      : std::vector<double>{100, 1000, 3000, 6000, 9000, 12000, 15000, 17000, 18500, 19500};
    w.AliasHz = {26000, 29000, 33000, 37000, 41000, 43500};
    w.PitchEverywhere = true;
    return w;
}

// The planned members' window: a lead of at least 40 ms that covers the
// chain, 30 ms analysed, a tail as long as the lead.
TWindow PlannedWindow(int kind, bool stopBandAlways)
{
    TWindow w;
    w.PassOutHz = Transposing(kind) ? std::vector<double>{600, 1000, 3600, 7200, 10800, 14400, 18000, 19800}
                                    : std::vector<double>{100, 1000, 3000, 6000, 9000, 12000, 15000, 17000, 18500, 19500};
    w.StopBandAlways = stopBandAlways;
    return w;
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
    std::uint64_t AfterInput = 0;
    std::uint64_t HeldBack = 0;
    std::uint64_t HeldBackBound = 0;
    std::uint64_t FlushZeros = 0;
};

// One chain measured in a window. The checks of the run itself (no failure,
// length, rate) stop it through QVERIFY; the caller looks at
// QTest::currentTestFailed().
void MeasureChain(int member, int kind, int inRate, int outRate, const TWindow &w, TFigures &f)
{
    const double pitchScale = PitchScale(kind);
    const double inRateD = double(inRate);
    f.ChainGainDb = ChainGainDb(kind, inRate, outRate);
    const double ratio = double(outRate) / inRateD / pitchScale;
    f.Ratio = ratio;
    const double outRateD = double(outRate);

    TConverter1Ch converter;
    QVERIFY2(MakeConverter(converter, kind, inRate, outRate), qPrintable(converter.ErrorText));
    QVERIFY(!converter.GetParams().BypassEqualRates);
    f.Stages = StageCount(converter);
    QVERIFY(f.Stages >= 1 && f.Stages <= 20);
    f.LeadSeconds = w.LeadCoversChain ? std::max(w.MinLead, ChainSpanSeconds(converter, inRateD, pitchScale) + 0.005)
                                      : w.MinLead;
    const double lead = f.LeadSeconds;
    const double total = lead + w.Section + (w.LeadCoversChain ? lead : w.Tail);
    const std::uint64_t inputCount = std::uint64_t(std::ceil(total / pitchScale * inRateD));
    const auto signal = [&](double dc, const std::vector<TTone> &tones) {
        return SharedSignal(member, inRateD, inputCount, w.ExactSines, dc, tones);
    };
    const std::uint64_t start = std::uint64_t(lead * outRateD);
    const std::uint64_t section = std::uint64_t(std::llround(w.Section * outRateD));
    const std::vector<std::uint64_t> blocks = {4096, 1, 777, 10000, 3};

    std::vector<TTone> tones;
    for (double hz : w.PassOutHz)
        tones.push_back({hz / pitchScale, kToneAmplitude});
    const double *input = signal(kDc, tones);

    const TStreamResult run = Run(converter, input, inputCount, ratio, blocks);
    QVERIFY(!run.Failed);
    QVERIFY2(run.CallsWithinBound, "a call wrote more than MaxOutputCount");
    QVERIFY2(run.NothingHeld, "a capacity of MaxOutputCount held samples back");
    // Length: the ideal count less a bounded tail once the input is in, and
    // exactly the ideal count after flushing with zeros.
    QVERIFY2(run.AfterInput <= run.Expected + std::uint64_t(f.Stages), qPrintable(QString::number(run.AfterInput)));
    QVERIFY2(run.AfterInput + run.HeldBackBound >= run.Expected,
             qPrintable(QStringLiteral("%1 + %2 < %3").arg(run.AfterInput).arg(run.HeldBackBound).arg(run.Expected)));
    QCOMPARE(std::uint64_t(run.Output.size()), run.Expected);
    QVERIFY(start + section <= run.Output.size());
    f.AfterInput = run.AfterInput;
    f.HeldBack = run.Expected - std::min(run.Expected, run.AfterInput);
    f.HeldBackBound = run.HeldBackBound;
    f.FlushZeros = run.FlushZeros;

    const double *x = run.Output.data() + start;
    double dcOut = 0;
    std::vector<double> cycles;
    std::vector<TFit> fits;
    double minGain = 1e9, maxGain = -1e9;
    for (double hz : w.PassOutHz) {
        const double c = hz * w.Section;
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

    // Timing: output sample k stands at input time k / (in rate * ratio),
    // less one up-sampled position per stage, the block filters' fixed
    // advance. The 1 kHz tone's phase there tells how far the chain moved
    // the signal.
    double stageRate = inRateD;
    for (int k = 0; k < f.Stages; ++k) {
        const Ostrand &stage = converter.GetStage(k);
        const double L = double(stage.GetCoeffOverSample());
        f.ExpectedShift += inRateD / (stageRate * L);
        stageRate = stageRate * L / double(stage.GetCoeffDownSample());
    }
    QVERIFY2(std::fabs(stageRate - outRateD / pitchScale) < 1e-6 * outRateD, qPrintable(QString::number(stageRate)));
    const double inputHz = w.PassOutHz[1] / pitchScale;
    const double t0 = double(start) / (inRateD * ratio);
    const double expectedPhase = 2 * M_PI * inputHz * t0 + 0.7 * 2 - M_PI / 2;
    const double phaseError = std::remainder(fits[1].Phase - expectedPhase, 2 * M_PI);
    f.ShiftInputSamples = phaseError / (2 * M_PI * inputHz) * inRateD;

    // Alias rejection where the chain lowers the rate.
    if (outRateD / pitchScale < inRateD || w.StopBandAlways) {
        std::vector<TTone> stopTones;
        if (!w.AliasHz.empty()) {
            for (double hz : w.AliasHz)
                stopTones.push_back({hz, 0.1});
        } else {
            const double hi = 0.95 * inRateD / 2;
            const double lo = hi > 26000 ? 26000 : 1.02 * outRateD / pitchScale / 2;
            for (int j = 0; j < 6; ++j)
                stopTones.push_back({lo * std::pow(hi / lo, j / 5.0), 0.1});
        }
        const double *aliasInput = signal(0, stopTones);
        TConverter1Ch aliasConverter;
        QVERIFY(MakeConverter(aliasConverter, kind, inRate, outRate));
        const TStreamResult aliasRun = Run(aliasConverter, aliasInput, inputCount, ratio, {8192}, start + section);
        QVERIFY(!aliasRun.Failed);
        QVERIFY(start + section <= aliasRun.Output.size());
        long double energy = 0;
        for (std::uint64_t i = 0; i < section; ++i)
            energy += (long double)aliasRun.Output[start + i] * aliasRun.Output[start + i];
        f.AliasDb = -ToDb(double(std::sqrt(energy / section)) / (0.1 / std::sqrt(2.0)));
    }

    // Pitch: a lone 440 Hz tone at the input.
    if (Transposing(kind) && (w.PitchEverywhere || outRate == 44100 || outRate == 48000)) {
        const double *a440 = signal(0, {{440, 0.5}});
        TConverter1Ch pitchConverter;
        QVERIFY(MakeConverter(pitchConverter, kind, inRate, outRate));
        const TStreamResult pitchRun = Run(pitchConverter, a440, inputCount, ratio, {8192}, start + section);
        QVERIFY(!pitchRun.Failed);
        QVERIFY(start + section <= pitchRun.Output.size());
        f.PitchHz = MeasureFrequency(pitchRun.Output.data() + start, section, outRateD, 432);
    }
}

// The figures of a chain measured in the planned members' window.
void PrintPlanned(int kind, int inRate, int outRate, const TFigures &f)
{
    qInfo("%s %8d -> %8d Hz: stages %2d  DC %+.5f dB  1 kHz %+.5f dB (const %+.3f)  ripple %.5f dB  "
          "image rej %.1f dB  alias rej %.1f dB  residual %.1f dB  shift %+.4f (%.4f)  lead %.0f ms  "
          "length %llu+%llu (bound %llu)  pitch %.4f Hz",
          Transposing(kind) ? "FPtrans" : "FP", inRate, outRate, f.Stages, f.DcDb, f.Gain1kDb, f.ChainGainDb,
          f.RippleDb, f.ImageDb, f.AliasDb, f.ResidualDb, f.ShiftInputSamples, f.ExpectedShift, f.LeadSeconds * 1000,
          (unsigned long long)f.AfterInput, (unsigned long long)f.HeldBack, (unsigned long long)f.HeldBackBound,
          f.PitchHz);
}

} // namespace

class TstResamplerFFTChains : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void rows();
    void measure_data();
    void measure();

private:
    void MeasureTabulated(int member, int kind, int outRate);
    void MeasurePlanned(int member, int kind, int inRate, int outRate);
};

void TstResamplerFFTChains::initTestCase_data()
{
    QTest::addColumn<int>("member");
    for (std::size_t i = 0; i < Members().size(); ++i)
        QTest::newRow(Members()[i].Tag) << int(i);
}

// Every chain of a planned member as built: all FFT stages with the kind's
// fixed fields, the rate rule in exact arithmetic, hop >= M, every stop edge
// at or below the Nyquist frequency of the lower of the stage's two rates
// (within the rounding of the transposing chains' Nyquist frequencies to 0.5
// Hz), at most 20 stages; FP at 44100 Hz bypasses its own rate.
void TstResamplerFFTChains::rows()
{
    QFETCH_GLOBAL(int, member);
    const TMember &m = Members()[std::size_t(member)];
    if (m.InRate == kTabulatedInRate)
        QSKIP("the tabulated chains are measured, not planned");
    const int inRate = m.InRate;
    const bool transposing = Transposing(m.Kind);
    for (int outRate : kOutRates) {
        TConverter1Ch converter;
        QVERIFY2(MakeConverter(converter, m.Kind, inRate, outRate), qPrintable(converter.ErrorText));
        int stages = 0;
        while (stages < TConverter1Ch::StageCount && converter.GetStage(stages).IsCreated())
            ++stages;
        if (!transposing && inRate == 44100 && outRate == 44100) {
            QVERIFY(converter.GetParams().BypassEqualRates);
            QCOMPARE(stages, 0);
            continue;
        }
        QVERIFY(!converter.GetParams().BypassEqualRates);
        QVERIFY2(stages >= 1 && stages <= 20, qPrintable(QString::number(stages)));
        // in * prod(L) * (54 if transposing) == out * prod(M) * (55 if transposing)
        std::uint64_t num = std::uint64_t(inRate) * (transposing ? 54 : 1);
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
        const std::uint64_t want = std::uint64_t(outRate) * (transposing ? 55 : 1);
        QVERIFY2(num == want * den, qPrintable(QStringLiteral("%1 -> %2: %3/%4").arg(inRate).arg(outRate).arg(num).arg(den)));
    }
}

void TstResamplerFFTChains::measure_data()
{
    QTest::addColumn<int>("outRate");
    for (int outRate : kOutRates)
        QTest::addRow("%d", outRate) << outRate;
}

void TstResamplerFFTChains::measure()
{
    QFETCH_GLOBAL(int, member);
    QFETCH(int, outRate);
    const TMember &m = Members()[std::size_t(member)];
    if (m.InRate == kTabulatedInRate)
        MeasureTabulated(member, m.Kind, outRate);
    else
        MeasurePlanned(member, m.Kind, m.InRate, outRate);
}

// A tabulated chain in its own window, held to its own limits; then in the
// planned members' window, where its rejection must stay what the planned
// chains of its kind are held to.
void TstResamplerFFTChains::MeasureTabulated(int member, int kind, int outRate)
{
    TFigures f;
    MeasureChain(member, kind, kTabulatedInRate, outRate, TabulatedWindow(kind), f);
    if (QTest::currentTestFailed())
        return;
    qInfo("%s %8d Hz: stages %d  DC %+.5f dB  1 kHz %+.5f dB (const %+.3f)  ripple %.5f dB  "
          "image rej %.1f dB  alias rej %.1f dB  residual %.1f dB  shift %+.4f (block advance %.4f) in-samples  "
          "length %llu+%llu held (bound %llu) flush %llu  pitch %.4f Hz",
          Transposing(kind) ? "FPtrans" : "FP", outRate, f.Stages, f.DcDb, f.Gain1kDb, f.ChainGainDb, f.RippleDb,
          f.ImageDb, f.AliasDb, f.ResidualDb, f.ShiftInputSamples, f.ExpectedShift, (unsigned long long)f.AfterInput,
          (unsigned long long)f.HeldBack, (unsigned long long)f.HeldBackBound, (unsigned long long)f.FlushZeros,
          f.PitchHz);
    QVERIFY2(std::fabs(f.Gain1kDb - f.ChainGainDb) < 0.01, qPrintable(QString::number(f.Gain1kDb)));
    QVERIFY2(std::fabs(f.DcDb - f.ChainGainDb) < 0.01, qPrintable(QString::number(f.DcDb)));
    // The DSD-rate chains run a 64- or 256-point stage: wider tolerances.
    QVERIFY2(f.RippleDb < 0.1, qPrintable(QString::number(f.RippleDb)));
    QVERIFY2(f.ResidualDb < -80, qPrintable(QString::number(f.ResidualDb)));
    QVERIFY2(std::fabs(f.ShiftInputSamples - f.ExpectedShift) < 0.01, qPrintable(QString::number(f.ShiftInputSamples)));
    // Steady state, the chains reach 160 to 196 dB.
    if (!std::isnan(f.AliasDb))
        QVERIFY2(f.AliasDb > 150, qPrintable(QString::number(f.AliasDb)));
    if (Transposing(kind))
        QVERIFY2(std::fabs(f.PitchHz - 432) < 0.01, qPrintable(QString::number(f.PitchHz, 'f', 5)));

    TFigures planned;
    MeasureChain(member, kind, kTabulatedInRate, outRate, PlannedWindow(kind, true), planned);
    if (QTest::currentTestFailed())
        return;
    PrintPlanned(kind, kTabulatedInRate, outRate, planned);
    const TReference &r = ReferenceFor(kind, outRate);
    QVERIFY2(std::fabs(planned.AliasDb - r.AliasDb) < kReferenceDriftDb, qPrintable(QString::number(planned.AliasDb)));
    if (planned.Ratio > 1)
        QVERIFY2(std::fabs(planned.ImageDb - r.ImageDb) < kReferenceDriftDb, qPrintable(QString::number(planned.ImageDb)));
}

// A planned chain, held to the tabulated chains' figures of its kind and
// output rate.
void TstResamplerFFTChains::MeasurePlanned(int member, int kind, int inRate, int outRate)
{
    // FP at 44100 Hz bypasses its own rate (tested with the rows).
    if (!Transposing(kind) && inRate == 44100 && outRate == 44100)
        QSKIP("a bypass, no chain");
    TFigures f;
    MeasureChain(member, kind, inRate, outRate, PlannedWindow(kind, false), f);
    if (QTest::currentTestFailed())
        return;
    PrintPlanned(kind, inRate, outRate, f);

    QVERIFY2(std::fabs(f.Gain1kDb - f.ChainGainDb) < 0.01, qPrintable(QString::number(f.Gain1kDb)));
    QVERIFY2(std::fabs(f.DcDb - f.ChainGainDb) < 0.01, qPrintable(QString::number(f.DcDb)));
    QVERIFY2(f.RippleDb < kRippleDb, qPrintable(QString::number(f.RippleDb)));
    QVERIFY2(std::fabs(f.ShiftInputSamples - f.ExpectedShift) < 0.01, qPrintable(QString::number(f.ShiftInputSamples)));
    if (f.Ratio > 1) {
        const double bar = ImageBarDb(kind, outRate);
        QVERIFY2(f.ImageDb > bar, qPrintable(QStringLiteral("image %1 dB, reference less margin %2 dB").arg(f.ImageDb).arg(bar)));
    } else {
        QVERIFY2(f.ResidualDb < ResidualDownDb(kind), qPrintable(QString::number(f.ResidualDb)));
    }
    if (!std::isnan(f.AliasDb)) {
        const double bar = AliasBarDb(kind, inRate, outRate);
        QVERIFY2(f.AliasDb > bar, qPrintable(QStringLiteral("alias %1 dB, bar %2 dB").arg(f.AliasDb).arg(bar)));
    }
    if (Transposing(kind) && (outRate == 44100 || outRate == 48000))
        QVERIFY2(std::fabs(f.PitchHz - 432) < 0.01, qPrintable(QString::number(f.PitchHz, 'f', 5)));
}

QTEST_APPLESS_MAIN(TstResamplerFFTChains)
#include "tst_resampler_fftchains.moc"
