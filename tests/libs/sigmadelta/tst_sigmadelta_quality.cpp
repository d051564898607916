// What the modulator's 1-bit stream sounds like, measured rather than compared
// with earlier output: a tone of about 1 kHz goes through libPellmor, the bit
// stream is read back as +-1, windowed and transformed with libCorvane's FFT,
// and the band 20 Hz .. 20 kHz gives the tone's level and the in-band
// signal-to-noise ratio.
#include "tfp.h"
#include "tsigmadeltamod.h"

#include <QTest>

#include <bitset>
#include <cmath>
#include <vector>

namespace {

constexpr int FftSize = 1 << 20;
constexpr int WarmUp = 1 << 16;       // samples before the analysed stretch
constexpr unsigned CallSize = 32768;  // samples per call, as the DSF writer feeds them
constexpr unsigned BlockSize = 4096;

struct TToneResult
{
    double ToneHz = 0;
    double Snr_dB = 0;    // tone power over the rest of 20 Hz .. 20 kHz
    double Level_dB = 0;  // tone amplitude re a 1-bit stream of +-1
    double Gain_dB = 0;   // tone amplitude read back at +-GetAmp(), re the input amplitude
    bool Finite = false;
};

// The gain the loop should have: the input enters scaled by v and the
// quantiser feeds back +-K, so a stream of +-1 carries v / K of the input.
double expectedGain_dB(unsigned rate)
{
    const double threshold = std::pow(10.0, -0.4 / 20.0);
    const double v = (rate == 2822400 || rate == 45158400) ? 2.0 * threshold : 2.0;
    const double k = 4.0 / threshold;
    return 20.0 * std::log10(v / k * TSigmaDeltaMod::GetAmp());
}

// Modulates a mono tone of `level_dBFS` (re GetLevel0dB()) and measures it.
TToneResult measureTone(unsigned rate, double level_dBFS)
{
    TToneResult result;
    // A whole number of periods in the analysed stretch puts the tone on one
    // bin; the window's main lobe then covers +-4 bins around it.
    const int toneBin = int(std::lround(1000.0 * FftSize / rate));
    result.ToneHz = double(toneBin) * rate / FftSize;
    const double amplitude = std::pow(10.0, level_dBFS / 20.0) * TSigmaDeltaMod::GetLevel0dB();
    const double step = 2.0 * M_PI * toneBin / FftSize;

    TSigmaDeltaMod mod;
    TSigmaDeltaMod::TParams params;
    params.SampleRate = rate;
    params.Channels = 1;
    params.BlockSize_bytes = BlockSize;
    if (!mod.Create(params))
        return result;

    const int total = WarmUp + FftSize;
    std::vector<unsigned char> stream;  // channel 0's bytes in time order
    stream.reserve(size_t(total / 8 + BlockSize));
    std::vector<double> block(CallSize);
    std::vector<unsigned char> out(size_t(mod.OutputBytesNeeded(CallSize)));
    double *in[1] = {block.data()};
    long long n = 0;
    while (int(stream.size()) * 8 < total) {
        for (unsigned k = 0; k < CallSize; ++k, ++n)
            block[k] = amplitude * std::sin(step * double(n % FftSize));
        const int groups = mod.MultiBitToOneBit(out.data(), unsigned(out.size()), in, 1, CallSize);
        stream.insert(stream.end(), out.begin(), out.begin() + groups * int(BlockSize));
    }

    // Nuttall's four-term window: zero at both ends with a continuous first
    // derivative, so its sidelobes fall by 18 dB per octave. Windows with a
    // step at the ends (Blackman-Harris has 6e-5) let the strong shaped noise
    // above 20 kHz leak into the band as a flat floor.
    static const TFP fftTables = [] {
        TFP fft;
        fft.Create(FftSize);
        return fft;
    }();
    TFP fft = fftTables;
    std::vector<TCplx_double> src(FftSize), dst(FftSize);
    double windowPower = 0;
    for (int i = 0; i < FftSize; ++i) {
        const double phase = 2.0 * M_PI * i / FftSize;
        const double w = 0.355768 - 0.487396 * std::cos(phase) + 0.144232 * std::cos(2 * phase)
            - 0.012604 * std::cos(3 * phase);
        windowPower += w * w;
        const int bit = WarmUp + i;
        const double x = (stream[size_t(bit / 8)] >> (bit % 8)) & 1 ? 1.0 : -1.0;
        src[size_t(i)] = {w * x, 0.0};
    }
    fft.FP(dst.data(), src.data(), FftSize);

    // Bins 0 .. 4 hold the window's lobe around DC.
    const int low = std::max(5, int(std::ceil(20.0 * FftSize / rate)));
    const int high = int(std::floor(20000.0 * FftSize / rate));
    double tone = 0, noise = 0;
    for (int k = low; k <= high; ++k) {
        const double power = dst[size_t(k)].re * dst[size_t(k)].re + dst[size_t(k)].im * dst[size_t(k)].im;
        if (std::abs(k - toneBin) <= 4)
            tone += power;
        else
            noise += power;
    }
    // One side of a real tone of amplitude a holds N * sum(w^2) * a^2 / 4.
    const double toneAmplitude = 2.0 * std::sqrt(tone / (double(FftSize) * windowPower));
    result.Snr_dB = 10.0 * std::log10(tone / noise);
    result.Level_dB = 20.0 * std::log10(toneAmplitude);
    result.Gain_dB = 20.0 * std::log10(toneAmplitude * TSigmaDeltaMod::GetAmp() / amplitude);
    result.Finite = std::isfinite(result.Snr_dB) && std::isfinite(result.Level_dB);
    return result;
}

} // namespace

class TestSigmaDeltaQuality : public QObject
{
    Q_OBJECT

private slots:
    void toneAtMinus6_data();
    void toneAtMinus6();
    void levelSweep_data();
    void levelSweep();
    void fullScaleDcStaysStable_data();
    void fullScaleDcStaysStable();
};

void TestSigmaDeltaQuality::toneAtMinus6_data()
{
    QTest::addColumn<unsigned>("rate");
    QTest::addColumn<double>("minSnr");
    // A few dB below what was measured (144.5, 165.2, 207.3, 204.1, 205.8 dB);
    // from DSD256 on the figure meets the floor of the measurement itself.
    QTest::newRow("DSD64") << 2822400u << 140.0;
    QTest::newRow("DSD128") << 5644800u << 160.0;
    QTest::newRow("DSD256") << 11289600u << 195.0;
    QTest::newRow("DSD512") << 22579200u << 195.0;
    QTest::newRow("DSD1024") << 45158400u << 195.0;
}

void TestSigmaDeltaQuality::toneAtMinus6()
{
    QFETCH(unsigned, rate);
    QFETCH(double, minSnr);
    const TToneResult r = measureTone(rate, -6.0);
    qInfo("%u Hz, %.2f Hz tone at -6 dBFS: SNR %.1f dB in 20 kHz, level %.2f dB re +-1, gain %.2f dB",
          rate, r.ToneHz, r.Snr_dB, r.Level_dB, r.Gain_dB);
    QVERIFY(r.Finite);
    QVERIFY2(r.Snr_dB >= minSnr, qPrintable(QString::number(r.Snr_dB)));
    QVERIFY2(std::abs(r.Gain_dB - expectedGain_dB(rate)) < 0.05, qPrintable(QString::number(r.Gain_dB)));
}

void TestSigmaDeltaQuality::levelSweep_data()
{
    QTest::addColumn<unsigned>("rate");
    QTest::newRow("DSD64") << 2822400u;
    QTest::newRow("DSD128") << 5644800u;
    QTest::newRow("DSD256") << 11289600u;
    QTest::newRow("DSD512") << 22579200u;
    QTest::newRow("DSD1024") << 45158400u;
}

// The loop counts as overloaded at a level where the SNR falls more than 6 dB
// behind the 1 dB per dB it gains from -60 dBFS, or where the gain moves.
void TestSigmaDeltaQuality::levelSweep()
{
    QFETCH(unsigned, rate);
    double snrAtStart = 0;
    int overloadFrom = 1;
    for (int level = -60; level <= 0; level += 6) {
        const TToneResult r = measureTone(rate, level);
        qInfo("%u Hz %4d dBFS: SNR %6.1f dB, level %7.2f dB, gain %6.2f dB", rate, level, r.Snr_dB,
              r.Level_dB, r.Gain_dB);
        if (level == -60)
            snrAtStart = r.Snr_dB;
        const bool overloaded = !r.Finite || r.Snr_dB < snrAtStart + (level + 60) - 6.0
            || std::abs(r.Gain_dB - expectedGain_dB(rate)) > 0.05;
        if (overloaded && overloadFrom > 0)
            overloadFrom = level;
    }
    if (overloadFrom > 0)
        qInfo("%u Hz: no overload from -60 to 0 dBFS", rate);
    else
        qInfo("%u Hz: overload from %d dBFS", rate, overloadFrom);
    QCOMPARE(overloadFrom, 1);
}

// Full-scale DC is the hardest steady input the clipped input allows, and
// loud enough for the overload guard (mean level above 0.64): from the
// eleventh call on it enters 0.5 dB lower. A stable loop then puts out ones
// with a density of exactly v * 10^(-0.5/20) / K.
void TestSigmaDeltaQuality::fullScaleDcStaysStable_data()
{
    levelSweep_data();
}

void TestSigmaDeltaQuality::fullScaleDcStaysStable()
{
    QFETCH(unsigned, rate);
    for (const double sign : {1.0, -1.0}) {
        TSigmaDeltaMod mod;
        TSigmaDeltaMod::TParams params;
        params.SampleRate = rate;
        params.Channels = 1;
        QVERIFY(mod.Create(params));
        std::vector<double> block(CallSize, sign);
        std::vector<unsigned char> out(size_t(mod.OutputBytesNeeded(CallSize)));
        double *in[1] = {block.data()};
        long long sum = 0, count = 0;
        for (int call = 0; call < 64; ++call) {
            const int groups = mod.MultiBitToOneBit(out.data(), unsigned(out.size()), in, 1, CallSize);
            QCOMPARE(groups, int(CallSize / 8 / BlockSize));
            if (call < 32)
                continue;  // the guard and the loop settle
            for (int i = 0; i < groups * int(BlockSize); ++i) {
                sum += 2 * long(std::bitset<8>(out[size_t(i)]).count()) - 8;
                count += 8;
            }
        }
        const double threshold = std::pow(10.0, -0.4 / 20.0);
        const double v = (rate == 2822400 || rate == 45158400) ? 2.0 * threshold : 2.0;
        const double expected = sign * v * std::pow(10.0, -0.5 / 20.0) / (4.0 / threshold);
        const double measured = double(sum) / double(count);
        qInfo("%u Hz, DC %+.0f: density of ones %.6f (expected %.6f)", rate, sign, measured, expected);
        QVERIFY(std::abs(measured - expected) < 1e-4);
    }
}

QTEST_GUILESS_MAIN(TestSigmaDeltaQuality)
#include "tst_sigmadelta_quality.moc"
