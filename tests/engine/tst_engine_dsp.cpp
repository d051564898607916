// Down-mixer, stream filters (with the K-weighting coefficients per rate) and
// the measurement record.
#include "engine/dsp/tdownmixer.h"
#include "engine/dsp/tgateloudness1770.h"
#include "engine/dsp/tstreamfilter.h"
#include "engine/dsp/tstreamfilteriir.h"
#include "engine/records/tmeasurements.h"

#include <QDir>
#include <QTest>
#include <QVariant>

#include <cmath>
#include <cstddef>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Fills channel after channel from one generator, so the same seed, channel count and length give
// the same samples on each run with the same standard library, and a failure can be repeated.
// Values lie between -40000 and 40000.
std::vector<std::vector<double>> RandomChannels(int channels, int n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-40000.0, 40000.0);
    std::vector<std::vector<double>> out(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(n)));
    for (auto &c : out)
        for (double &v : c)
            v = u(rng);
    return out;
}

// Hands out pointers into the vectors without owning them. They stay good while the vectors live
// and keep their size, which is why downMixKnownValues can refill its channels in place and go on
// using the same rows.
std::vector<double *> RowsOf(std::vector<std::vector<double>> &channels)
{
    std::vector<double *> rows;
    for (auto &c : channels)
        rows.push_back(c.data());
    return rows;
}

// |H(e^jw)| in dB of two cascaded biquads (a0 = 1), straight from the
// transfer function.
double CascadeGain_dB(const double *a1, const double *b1, const double *a2, const double *b2, double hz, double rate)
{
    // z1 is the delay of one sample at this frequency and z2 the delay of two. At 12000 Hz and a
    // rate of 48000 Hz the angle is a quarter turn, so z1 is -j and z2 is -1.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    const auto h = [&](const double *a, const double *b) {
        // The a arrays leave out a0, so a[0] belongs to z1 and a[1] to z2, while b starts with the
        // undelayed term.
        return (b[0] + b[1] * z1 + b[2] * z2) / (1.0 + a[0] * z1 + a[1] * z2);
    };
    // Filters in series multiply their responses, so the product is formed before the magnitude is
    // turned into dB.
    return 20.0 * std::log10(std::abs(h(a1, b1) * h(a2, b2)));
}

} // namespace

// QtTest runs the private slots in the order of declaration and calls a test once for each row
// added by the slot of the same name with _data appended. QFETCH finds a column by its name and
// type, so both must agree with addColumn. The tests build their own mixers, filters and records
// and share no state.
class TstEngineDsp : public QObject
{
    Q_OBJECT

private slots:
    // ---- Down-mixer -------------------------------------------------------

    void downMixPresets_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("inChannels");
        // The preset tables: dB per entry; entries written as 20 log10(f)
        // are single-precision.
        for (const char *preset : {"front pair", "Mode1", "Mode2"})
            for (int channels : {5, 6})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 channels").arg(preset).arg(channels)))
                    << QString::fromLatin1(preset) << channels;
    }

    // Checks three stages in turn: the preset's dB table, the linear gains made from it and the
    // mixed samples. The comparisons are bitwise, and the expected values of one stage feed the
    // next, so the first failing check shows where the values part.
    void downMixPresets()
    {
        QFETCH(QString, preset);
        QFETCH(int, inChannels);
        // Rounding to float is part of the expected value: 20 log10(0.75), about -2.4988, has to
        // lose its extra digits before the bitwise comparison and before a gain is derived from
        // it.
        const auto f = [](double factor) { return float(20.0 * std::log10(factor)); };
        // Entries as the sums below use them: 0 own front, 1 own surround, 3 LFE, 4 centre, 5 the
        // factor on the whole sum, 6 opposite front, 7 opposite surround. Entries 2 and 8 are
        // checked as levels and gains but enter neither sum.
        float expected[9];
        TDownMixer::TParams params;
        if (preset == QLatin1String("Mode1")) {
            const float table[9] = {0.0f, f(0.75), -100.0f, 0.0f, f(0.8), -3.0f, f(0.45), f(0.3), -100.0f};
            std::copy(table, table + 9, expected);
            params.Mode1();
        } else if (preset == QLatin1String("Mode2")) {
            const float table[9] = {0.0f, f(0.75), -100.0f, 0.0f, f(0.8), -2.5f, -100.0f, -100.0f, -100.0f};
            std::copy(table, table + 9, expected);
            params.Mode2();
        } else {
            const float table[9] = {0.0f, -100.0f, -100.0f, -100.0f, -100.0f, 0.0f, -100.0f, -100.0f, -100.0f};
            std::copy(table, table + 9, expected);
            params.FrontPair();
        }
        QCOMPARE(std::memcmp(params.Levels_dB, expected, sizeof expected), 0);
        // Set after the preset call, so that these counts hold whatever the preset does to the
        // parameters.
        params.InChannels = inChannels;
        params.OutChannels = 2;

        // Gains: 10^(dB/20) from the widened float; entries 0-5 at -99 dB or
        // below are exactly 0, entries 6-8 never.
        double g[9];
        for (int e = 0; e < 9; ++e) {
            const double dB = double(expected[e]);
            // With the front pair, entry 1 at -100 dB becomes 0, but entry 6 at the same level
            // becomes 0.00001, so a trace of the opposite front channel stays in the mix.
            g[e] = (e < 6 && dB <= -99.0) ? 0.0 : std::pow(10.0, dB / 20.0);
        }

        TDownMixer mixer;
        QVERIFY(mixer.Create(params));
        for (int e = 0; e < 9; ++e) {
            const double got = mixer.Gain(e);
            QVERIFY2(std::memcmp(&got, &g[e], sizeof got) == 0, qPrintable(QString::number(e)));
        }

        // 997 is prime, so a loop working in groups of 2, 4 or 8 samples is left with a remainder
        // that has to come out right too.
        const int n = 997;
        auto in = RandomChannels(inChannels, n, 7 + unsigned(inChannels));
        auto rows = RowsOf(in);
        // Channel order: 5 = L R C Ls Rs, 6 = L R C LFE Ls Rs.
        const double *L = in[0].data(), *R = in[1].data(), *C = in[2].data();
        // Without an LFE the surrounds move to places 3 and 4, and the null pointer selects the
        // shorter sum below.
        const double *LFE = inChannels == 6 ? in[3].data() : nullptr;
        const double *Ls = in[inChannels == 6 ? 4 : 3].data();
        const double *Rs = in[inChannels == 6 ? 5 : 4].data();
        double **out = mixer.DownMix(rows.data(), inChannels, n);
        QVERIFY(out);
        for (int i = 0; i < n; ++i) {
            // The brackets set the order of the additions. Floating-point sums depend on that
            // order in their last bits and the comparison is bitwise, so regrouping the terms here
            // or in the mixer can fail the test. Centre and LFE are added first and enter both
            // sides as one term.
            const double common = LFE ? (C[i] * g[4] + LFE[i] * g[3]) : C[i] * g[4];
            const double left = ((((L[i] * g[0] + R[i] * g[6]) + Ls[i] * g[1]) + Rs[i] * g[7]) + common) * g[5];
            // Mirror image of the left side: own and opposite channels change places while the
            // gains stay the same.
            const double right = ((((R[i] * g[0] + L[i] * g[6]) + Rs[i] * g[1]) + Ls[i] * g[7]) + common) * g[5];
            QVERIFY2(std::memcmp(&out[0][i], &left, sizeof left) == 0, qPrintable(QString::number(i)));
            QVERIFY2(std::memcmp(&out[1][i], &right, sizeof right) == 0, qPrintable(QString::number(i)));
        }
    }

    // Small cases worked out by hand, as a check that doesn't lean on the formula repeated in
    // downMixPresets.
    void downMixKnownValues()
    {
        const int n = 16;
        std::vector<std::vector<double>> in(6, std::vector<double>(n, 0.0));
        auto rows = RowsOf(in);
        TDownMixer::TParams params;
        params.FrontPair();
        params.InChannels = 6;
        params.OutChannels = 2;
        TDownMixer front;
        QVERIFY(front.Create(params));
        std::fill(in[2].begin(), in[2].end(), 1000.0);  // centre only: silent with the front pair
        double **out = front.DownMix(rows.data(), 6, n);
        QVERIFY(out);
        // QCOMPARE is a relative comparison for doubles, so against 0.0 it accepts nothing but
        // zero. The centre gain is exactly 0 in this preset, which leaves no residue.
        QCOMPARE(out[0][5], 0.0);
        QCOMPARE(out[1][5], 0.0);
        std::fill(in[2].begin(), in[2].end(), 0.0);
        std::fill(in[1].begin(), in[1].end(), 1000.0);  // right only
        out = front.DownMix(rows.data(), 6, n);
        // The right channel leaks to the left through entry 6: 1000 * 10^(-100/20) = 0.01. On its
        // own side it meets a gain of 1 twice, for the front channel and for the sum, and passes
        // unchanged.
        QVERIFY(std::fabs(out[0][3] - 0.01) < 1e-12);
        QCOMPARE(out[1][3], 1000.0);

        params.Mode1();
        TDownMixer mode1;
        QVERIFY(mode1.Create(params));
        for (auto &c : in)
            std::fill(c.begin(), c.end(), 1.0);
        out = mode1.DownMix(rows.data(), 6, n);
        // Own front, opposite front, own surround, opposite surround, centre and LFE add up to
        // 4.3; -3 dB is a factor of about 0.7079, which gives 3.0442. The mixer's gains come from
        // levels rounded to single precision, hence the tolerance below.
        const double expected = (1 + 0.45 + 0.75 + 0.3 + 0.8 + 1) * std::pow(10.0, -3.0 / 20.0);
        QVERIFY(std::fabs(out[0][0] - expected) < 1e-6);
        QVERIFY(std::fabs(out[1][n - 1] - expected) < 1e-6);
        QVERIFY(std::fabs(expected - 3.044) < 1e-3);
    }

    void downMixRefusals()
    {
        TDownMixer::TParams params;
        params.Mode1();
        // Four inputs are refused, as are zero outputs below. A refused Create has to leave the
        // mixer uncreated, since the valid one further down must succeed on the same object.
        params.InChannels = 4;
        params.OutChannels = 2;
        TDownMixer mixer;
        QVERIFY(!mixer.Create(params));
        params.InChannels = 6;
        params.OutChannels = 0;
        QVERIFY(!mixer.Create(params));
        params.OutChannels = 2;
        QVERIFY(mixer.Create(params));
        QVERIFY(!mixer.Create(params));  // second Create without Destroy

        std::vector<std::vector<double>> in(6, std::vector<double>(8, 0.5));
        auto rows = RowsOf(in);
        QVERIFY(!mixer.DownMix(rows.data(), 5, 8));  // channel count mismatch
        QVERIFY(mixer.DownMix(rows.data(), 6, 8));
        QVERIFY(!mixer.DownMix(rows.data(), 6, 0));  // no samples: rows released

        // Destroy leads back to the uncreated state: mixing is refused, and Create is accepted
        // again.
        QVERIFY(mixer.Destroy());
        QVERIFY(!mixer.DownMix(rows.data(), 6, 8));
        QVERIFY(mixer.Create(params));

        TDownMixer uncreated;
        QVERIFY(!uncreated.DownMix(rows.data(), 6, 8));
        // 10^(dB/20) can't be negative, so -1 is distinct from any real gain and marks a mixer
        // that has none.
        QCOMPARE(uncreated.Gain(0), -1.0);
    }

    // ---- IIR stream filter ------------------------------------------------

    void iirImpulseResponse()
    {
        // The first list of the parameters holds a1 and a2 without a0, the second b0, b1 and b2.
        // Here the second list adds up to 0, so the response to a constant input dies away.
        const double a1 = -1.99004745483398, a2 = 0.99007225036621;
        TStreamFilterIIR::TParams params{{a1, a2}, {1.0, -2.0, 1.0}, 1};
        TStreamFilterIIR filter;
        QVERIFY(filter.Create(&params));
        std::vector<double> impulse(64, 0.0);
        impulse[0] = 1.0;
        double *out = nullptr;
        // The filter supplies the output buffer through the pointer and returns the number of
        // samples in it; the test frees nothing.
        QCOMPARE(filter.FilterFormII(&out, impulse.data(), 64), 64);
        // Direct form II by hand: w[n] = x[n] - a1 w[n-1] - a2 w[n-2];
        // y[n] = w[n] - 2 w[n-1] + w[n-2].
        double w1 = 0.0, w2 = 0.0;
        for (int n = 0; n < 64; ++n) {
            const double w = impulse[static_cast<std::size_t>(n)] - (a1 * w1 + a2 * w2);
            const double y = w + (-2.0 * w1 + 1.0 * w2);
            QCOMPARE(out[n], y);
            // The older delay has to move first; the other way round both would end up holding
            // w[n].
            w2 = w1;
            w1 = w;
        }
        QCOMPARE(out[0], 1.0);
        // At the second sample w is -a1 and the delayed w is 1, so y = 1.99004745483398 - 2, about
        // -0.00995.
        QCOMPARE(out[1], -2.0 + 1.99004745483398);
    }

    // Output must depend on the stream and not on how it is cut up: the delay state carries over
    // between calls, stands still during bypass and goes along with a copy.
    void iirChunkingAndBypass()
    {
        TStreamFilterIIR::TParams params{{-1.69065929318241, 0.73248077421585},
                                         {1.53512485958697, -2.69169618940638, 1.19839281085285}, 1};
        auto signal = RandomChannels(1, 5000, 3)[0];
        TStreamFilterIIR whole, pieces;
        QVERIFY(whole.Create(&params));
        QVERIFY(pieces.Create(&params));
        double *out = nullptr;
        QCOMPARE(whole.FilterFormII(&out, signal.data(), 5000), 5000);
        // Copied out of the filter's buffer, so the reference doesn't depend on how long that
        // buffer keeps its content.
        const std::vector<double> reference(out, out + 5000);
        std::vector<double> chunked;
        // The sizes add up to 5000. The pieces of a single sample force both delays to come from
        // earlier calls.
        const int sizes[] = {1, 7, 304, 1000, 1, 2688, 999};
        int pos = 0;
        for (int size : sizes) {
            const int n = std::min(size, 5000 - pos);
            QCOMPARE(pieces.FilterFormII(&out, signal.data() + pos, n), n);
            chunked.insert(chunked.end(), out, out + n);
            pos += n;
        }
        QCOMPARE(pos, 5000);
        // Exact equality is meant: the same operations run on the same state, so cutting the
        // stream may not change even the last bit.
        QVERIFY(chunked == reference);

        // Bypass copies the input and keeps the state where it was.
        TStreamFilterIIR a, b;
        QVERIFY(a.Create(&params));
        QVERIFY(b.Create(&params));
        QCOMPARE(a.FilterFormII(&out, signal.data(), 100), 100);
        QCOMPARE(b.FilterFormII(&out, signal.data(), 100), 100);
        // Samples 100 to 149 go through a in bypass and never reach b. Both then filter from
        // sample 150 on, so equal output shows that the bypassed samples left a's delays alone.
        a.Bypass(true);
        QVERIFY(a.GetBypass());
        QCOMPARE(a.FilterFormII(&out, signal.data() + 100, 50), 50);
        QVERIFY(std::equal(out, out + 50, signal.data() + 100));
        a.Bypass(false);
        double *outA = nullptr, *outB = nullptr;
        a.FilterFormII(&outA, signal.data() + 150, 100);
        b.FilterFormII(&outB, signal.data() + 150, 100);
        QVERIFY(std::equal(outA, outA + 100, outB));

        // A copy continues where the original stands.
        TStreamFilterIIR copy(a);
        // The original runs first on purpose: a copy that shared its delays instead of owning them
        // would start from a state 64 samples further on.
        a.FilterFormII(&outA, signal.data() + 250, 64);
        copy.FilterFormII(&outB, signal.data() + 250, 64);
        QVERIFY(std::equal(outA, outA + 64, outB));
    }

    void iirRefusals()
    {
        TStreamFilterIIR filter;
        double *out = nullptr;
        const double x = 1.0;
        // Before Create there are no coefficients to work with, and the count returned is 0.
        QCOMPARE(filter.FilterFormII(&out, &x, 1), 0);
        TStreamFilterIIR::TParams empty;
        QVERIFY(!filter.Create(&empty));
        // Forward coefficients alone aren't enough; an empty feedback list is refused just like
        // default parameters.
        TStreamFilterIIR::TParams noA{{}, {1.0}, 1};
        QVERIFY(!filter.Create(&noA));
        TStreamFilterIIR::TParams biquad{{0.1, 0.2}, {1.0, 0.5, 0.25}, 1};
        // The refused attempts leave the filter uncreated, so this call succeeds and only the next
        // one meets an existing filter.
        QVERIFY(filter.Create(&biquad));
        QVERIFY(!filter.Create(&biquad));
        out = nullptr;
        // An empty input yields 0 and the output pointer is still null afterwards, so callers must
        // look at the count before they read.
        QCOMPARE(filter.FilterFormII(&out, &x, 0), 0);
        QVERIFY(out == nullptr);
        QVERIFY(filter.Destroy());
        QVERIFY(filter.Create(&biquad));
    }

    // ---- K-weighting per rate against the standard's 48 kHz response ------

    void kWeightingCoefficients44100()
    {
        // CalcFilterCoeffs rewrites both lists in place, so it gets copies of the 48 kHz tables.
        // The target rate is passed before the rate the coefficients were made for.
        QList<double> a(std::begin(TGateLoudness1770::ShelfA48k), std::end(TGateLoudness1770::ShelfA48k));
        QList<double> b(std::begin(TGateLoudness1770::ShelfB48k), std::end(TGateLoudness1770::ShelfB48k));
        QVERIFY(TGateLoudness1770::CalcFilterCoeffs(a, b, 44100, 48000));
        const double expected[5] = {-1.66365511325602, 0.71259542807323, 1.53084123005035, -2.65097999515473,
                                    1.16907907992159};
        const double got[5] = {a[0], a[1], b[0], b[1], b[2]};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(std::fabs(got[i] - expected[i]) < 1e-13, qPrintable(QString::number(got[i], 'g', 17)));
        QList<double> three = {1, 2, 3};
        // A section has two feedback coefficients here; a list of three is refused.
        QVERIFY(!TGateLoudness1770::CalcFilterCoeffs(three, b, 44100, 48000));
    }

    void kWeightingResponse_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("tolerance_dB");
        // Seven rates with four frequencies each make 28 rows. A frequency added here must be a
        // whole number of Hz, or the measured second no longer holds whole periods, and must stay
        // below half the lowest rate, 22050 Hz.
        for (int rate : {44100, 48000, 88200, 96000, 176400, 192000, 384000}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 Hz: 1 kHz").arg(rate))) << rate << 1000.0 << 0.01;
            QTest::newRow(qPrintable(QStringLiteral("%1 Hz: shelf 12 kHz").arg(rate))) << rate << 12000.0 << 0.05;
            QTest::newRow(qPrintable(QStringLiteral("%1 Hz: high-pass 20 Hz").arg(rate))) << rate << 20.0 << 0.05;
            QTest::newRow(qPrintable(QStringLiteral("%1 Hz: high-pass 60 Hz").arg(rate))) << rate << 60.0 << 0.02;
        }
    }

    // A sine through the two filters at the stream's rate, measured as an RMS
    // ratio over whole periods, against the published 48 kHz response.
    void kWeightingResponse()
    {
        QFETCH(int, rate);
        QFETCH(double, hz);
        QFETCH(double, tolerance_dB);
        QList<double> shelfA(std::begin(TGateLoudness1770::ShelfA48k), std::end(TGateLoudness1770::ShelfA48k));
        QList<double> shelfB(std::begin(TGateLoudness1770::ShelfB48k), std::end(TGateLoudness1770::ShelfB48k));
        QList<double> hpA(std::begin(TGateLoudness1770::HighPassA48k), std::end(TGateLoudness1770::HighPassA48k));
        QList<double> hpB(std::begin(TGateLoudness1770::HighPassB48k), std::end(TGateLoudness1770::HighPassB48k));
        // At 48000 Hz the tables are used as they are, so those rows exercise the filters and the
        // measurement without the conversion.
        if (rate != 48000) {
            QVERIFY(TGateLoudness1770::CalcFilterCoeffs(shelfA, shelfB, rate, 48000));
            QVERIFY(TGateLoudness1770::CalcFilterCoeffs(hpA, hpB, rate, 48000));
        }
        TStreamFilterIIR::TParams shelfParams{shelfA, shelfB, 1};
        TStreamFilterIIR::TParams hpParams{hpA, hpB, 1};
        TStreamFilterIIR shelf, highPass;
        QVERIFY(shelf.Create(&shelfParams));
        QVERIFY(highPass.Create(&hpParams));

        // 1 s to settle, then 1 s (a whole number of periods) measured.
        const int n = 2 * rate;
        std::vector<double> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = std::sin(2.0 * M_PI * hz * i / rate);
        double *s = nullptr, *y = nullptr;
        QCOMPARE(shelf.FilterFormII(&s, x.data(), n), n);
        // s points into the shelf's own buffer. The high-pass reads it before the shelf is run
        // again, so no copy is needed.
        QCOMPARE(highPass.FilterFormII(&y, s, n), n);
        double in2 = 0.0, out2 = 0.0;
        for (int i = rate; i < n; ++i) {
            in2 += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
            out2 += y[i] * y[i];
        }
        // Both sums cover the same samples, so their count cancels. They are powers, hence the
        // factor 10 and not 20.
        const double measured = 10.0 * std::log10(out2 / in2);
        // Computed from the 48 kHz tables and not from the converted lists; otherwise a wrong
        // conversion would appear on both sides and cancel out.
        const double standard = CascadeGain_dB(TGateLoudness1770::ShelfA48k, TGateLoudness1770::ShelfB48k,
                                               TGateLoudness1770::HighPassA48k, TGateLoudness1770::HighPassB48k,
                                               hz, 48000.0);
        qInfo("measured %.4f dB, standard %.4f dB", measured, standard);
        QVERIFY2(std::fabs(measured - standard) <= tolerance_dB,
                 qPrintable(QStringLiteral("measured %1 dB, standard %2 dB").arg(measured).arg(standard)));
        // Landmarks of the curve: +0.7 dB at 1 kHz (what the -0.691 of the
        // loudness formula cancels near 1 kHz), about +4 dB above the shelf,
        // and the high-pass well down at 20 Hz.
        if (hz == 1000.0)
            QVERIFY(std::fabs(measured - 0.70) < 0.01);
        if (hz == 12000.0)
            QVERIFY(std::fabs(measured - 4.0) < 0.1);
        if (hz == 20.0)
            QVERIFY(measured < -9.0 && measured > -16.0);
    }

    // ---- Symmetric FIR stream filter --------------------------------------

    void firMatchesDirectConvolution_data()
    {
        // An odd filter has a single centre tap and an even one has two equal middle taps, so both
        // lengths are needed. Steps above 1 also check that the choice of windows survives the
        // borders between pieces.
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("step");
        QTest::newRow("8 taps, step 1") << 8 << 1;
        QTest::newRow("7 taps, step 1") << 7 << 1;
        QTest::newRow("8 taps, step 3") << 8 << 3;
        QTest::newRow("9 taps, step 2") << 9 << 2;
    }

    void firMatchesDirectConvolution()
    {
        QFETCH(int, taps);
        QFETCH(int, step);
        std::vector<double> h(static_cast<std::size_t>(taps));
        // A symmetric triangle: 8 taps give 0.1, 0.2, 0.3, 0.4, 0.4, 0.3, 0.2, 0.1, and 7 taps
        // have 0.4 once in the middle.
        for (int m = 0; m < taps; ++m)
            h[static_cast<std::size_t>(m)] = 0.1 * (1 + std::min(m, taps - 1 - m));
        const auto x = RandomChannels(1, 1000, 11)[0];
        TStreamFilter filter;
        TStreamFilter::TParams params;
        params.BlockSize = 100;
        // The parameters carry a bare pointer into h, which lives to the end of the test and isn't
        // resized.
        params.Taps = h.data();
        params.NumTaps = taps;
        params.Step = step;
        QVERIFY(filter.Create(&params));
        std::vector<double> got;
        double *out = nullptr;
        int pos = 0;
        // The pieces add up to 1000 and lie below, at and above the block size of 100, so output
        // may not rely on input arriving in whole blocks.
        for (int size : {100, 37, 300, 5, 458, 100}) {
            // The count returned can differ from the count fed in, because of the filter's delay
            // and the step, so the output is gathered by n and the input advanced by size.
            const int n = filter.Filter(&out, x.data() + pos, size);
            got.insert(got.end(), out, out + n);
            pos += size;
        }
        QCOMPARE(pos, 1000);
        // Fetches what the filter still owes after the last input. Without this tail the counts
        // compared below would not match.
        const int n = filter.GetRemainData(&out);
        got.insert(got.end(), out, out + n);

        // Reference: half a filter of zeros before, the flushing zero sample
        // and half a filter of zeros after, every step-th window.
        const int half = taps / 2;
        // With 8 taps the padded signal has 4 + 1000 + 5 = 1009 samples, which makes 1002 windows
        // at step 1 and 334 at step 3. With 7 taps it has 1007 samples and 1001 windows.
        std::vector<double> padded(static_cast<std::size_t>(half), 0.0);
        padded.insert(padded.end(), x.begin(), x.end());
        padded.insert(padded.end(), std::size_t(1 + half), 0.0);
        std::vector<double> expected;
        for (std::size_t p = 0; p + static_cast<std::size_t>(taps) <= padded.size(); p += static_cast<std::size_t>(step)) {
            double sum = 0.0;
            // The taps aren't reversed as a convolution would have it; since they are symmetric,
            // the result is the same.
            for (int m = 0; m < taps; ++m)
                sum += padded[p + static_cast<std::size_t>(m)] * h[static_cast<std::size_t>(m)];
            expected.push_back(sum);
        }
        QCOMPARE(got.size(), expected.size());
        // The filter may add its products in another order, so a tolerance is used here instead of
        // the bitwise comparison of the mixer test.
        for (std::size_t i = 0; i < got.size(); ++i)
            QVERIFY2(std::fabs(got[i] - expected[i]) < 1e-6, qPrintable(QString::number(i)));
    }

    // ---- Measurement record -----------------------------------------------

    void measurementDefaultsAndPeak()
    {
        // A fresh record holds -1000 dBFS where nothing has been measured, and its three validity
        // flags are off, so the starting values can be told from results.
        TMeasurements m;
        QCOMPARE(m.PeakLevel_dBFS, -1000.0);
        QCOMPARE(m.CorrPeak_dBFS, -1000.0);
        QCOMPARE(m.Gain_dB, 0.0);
        QVERIFY(!m.Valid);
        QVERIFY(!m.Loudness.IntegratedValid);
        QVERIFY(!m.Loudness.RangeValid);
        // Pins the memory layout, as do the two offsets below: adding, resizing or moving a field
        // can break these checks even if the code still compiles.
        QCOMPARE(sizeof(TGateLoudness1770::TLoudnessParams), static_cast<std::size_t>(16));
        // With no channels in the list the peak stays at the starting value.
        QCOMPARE(m.GetPeakLevel_dBFS(), -1000.0);
        TFileMeasurements channel;
        QCOMPARE(channel.Peak_dBFS, -1000.0);
        QCOMPARE(channel.FullScale, -1.0);
        QCOMPARE(channel.Decimals, 2);
        QCOMPARE(offsetof(TFileMeasurements, Flag), static_cast<std::size_t>(56));
        QCOMPARE(offsetof(TFileMeasurements, Decimals), static_cast<std::size_t>(60));
        // The loudest channel sits in the middle, so taking the first or the last entry instead of
        // the maximum of -0.5 would fail. The list stores copies, which lets one object be reused.
        for (double peak : {-3.2, -0.5, -7.0}) {
            channel.Peak_dBFS = peak;
            m.ChannelMeasurements.append(channel);
        }
        QCOMPARE(m.GetPeakLevel_dBFS(), -0.5);

        // Crosses threads through queued signals.
        const QVariant v = QVariant::fromValue(m);
        QCOMPARE(v.value<TMeasurements>().ChannelMeasurements.size(), 3);
    }

    void measurementOrdering_data()
    {
        QTest::addColumn<QString>("fileA");
        QTest::addColumn<QString>("containerA");
        QTest::addColumn<QString>("fileB");
        QTest::addColumn<QString>("containerB");
        // Rows are picked so that the deciding key contradicts the later ones: in the first,
        // folder /a comes before /b although z.wav sorts after a.wav.
        QTest::addColumn<int>("order");  // -1 a < b, 1 b < a, 0 neither
        QTest::newRow("folder decides") << "/a/z.wav" << "" << "/b/a.wav" << "" << -1;
        QTest::newRow("file name decides") << "/a/x.wav" << "" << "/a/y.wav" << "" << -1;
        // Compared by character code, B (66) comes before a (97), so a.wav is the later one.
        QTest::newRow("case-sensitive") << "/a/a.wav" << "" << "/a/B.wav" << "" << 1;
        QTest::newRow("empty container first, whatever the names")
            << "/a/z.wav" << "" << "/a/disc.iso/a.wav" << "/a/disc.iso" << -1;
        // The containers share the folder /a, and b.iso comes before c.iso although track t1 sorts
        // after t0.
        QTest::newRow("container decides") << "/a/t1" << "/a/b.iso" << "/a/t0" << "/a/c.iso" << -1;
        QTest::newRow("same container: file name") << "/x/t2" << "/a/b.iso" << "/x/t1" << "/a/b.iso" << 1;
        QTest::newRow("equal") << "/a/x.wav" << "" << "/a/x.wav" << "" << 0;
    }

    void measurementOrdering()
    {
        QFETCH(QString, fileA);
        QFETCH(QString, containerA);
        QFETCH(QString, fileB);
        QFETCH(QString, containerB);
        QFETCH(int, order);
        TMeasurements a, b;
        a.FilePath = fileA;
        a.ContainerPath = containerA;
        b.FilePath = fileB;
        b.ContainerPath = containerB;
        // Two records without Parse compare as neither smaller, whatever their paths. One parsed
        // record isn't enough either, so both sides need Parse before a sort means anything.
        QVERIFY(!(a < b) && !(b < a));  // not Valid yet
        a.Parse();
        QVERIFY(!(a < b) && !(b < a));
        b.Parse();
        // Both directions are checked, because an equal pair must give false twice.
        QCOMPARE(a < b, order < 0);
        QCOMPARE(b < a, order > 0);
    }

    // What a measured record is grouped and shown by: the folder is always
    // absolute (the job builder looks groups up by an input's absolute
    // folder), the names come from the paths, and a record without a file
    // path stays invalid, stale names cleared.
    void measurementParse_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("folder");  // relative: under the working folder
        QTest::addColumn<QString>("containerName");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain file") << "/m/a/x.wav" << "" << true << "/m/a" << "" << "x.wav";
        QTest::newRow("relative file") << "rel/sub/x.wav" << "" << true << "rel/sub" << "" << "x.wav";
        QTest::newRow("file beside the working folder") << "x.wav" << "" << true << "." << "" << "x.wav";
        // The file lies in another folder than its container. The container's folder wins, while
        // the file name still comes from the file.
        QTest::newRow("track of a container: the container's folder")
            << "/cache/g1/t01.wav" << "/m/disc.iso" << true << "/m" << "disc.iso" << "t01.wav";
        QTest::newRow("relative container") << "/cache/t01.wav" << "img/disc.iso" << true << "img" << "disc.iso"
                                            << "t01.wav";
        QTest::newRow("no file path") << "" << "" << false << "" << "" << "";
        // A container can't stand in for the file path: parsing fails and even the container name
        // is expected to be empty.
        QTest::newRow("no file path, a container") << "" << "/m/disc.iso" << false << "" << "" << "";
    }

    void measurementParse()
    {
        QFETCH(QString, file);
        QFETCH(QString, container);
        QFETCH(bool, parsed);
        QFETCH(QString, folder);
        QFETCH(QString, containerName);
        QFETCH(QString, fileName);
        TMeasurements m;
        m.FilePath = file;
        m.ContainerPath = container;
        // Left from an earlier parse of other paths.
        m.Folder = QStringLiteral("/old");
        m.ContainerName = QStringLiteral("old.iso");
        m.FileName = QStringLiteral("old.wav");
        // Set by hand so that a failing Parse has to clear the flag and can't merely leave it as
        // it was.
        m.Valid = true;
        TFileMeasurements channel;
        for (double peak : {-9.5, -2.25}) {
            channel.Peak_dBFS = peak;
            m.ChannelMeasurements.append(channel);
        }
        QCOMPARE(m.Parse(), parsed);
        QCOMPARE(m.Valid, parsed);
        // Relative expectations are resolved against the working folder at run time, so the rows
        // hold wherever the test is started. The entry "." becomes the working folder itself once
        // cleanPath has removed the dot.
        const QString expectedFolder =
            folder.isEmpty() || QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder);
        QCOMPARE(m.Folder, QDir::cleanPath(expectedFolder).isEmpty() ? QString() : QDir::cleanPath(expectedFolder));
        QVERIFY(m.Folder.isEmpty() || QDir::isAbsolutePath(m.Folder));
        QCOMPARE(m.ContainerName, containerName);
        QCOMPARE(m.FileName, fileName);
        if (parsed)
            QCOMPARE(m.PeakLevel_dBFS, -2.25);
    }

    // Move assignment trades the path and name strings with the source but leaves the source's
    // channel list empty. The lists start with one and two entries, so the size shows which one
    // arrived.
    void measurementMoveAssignment()
    {
        TMeasurements source, target;
        source.FilePath = QStringLiteral("/s/file.wav");
        source.Folder = QStringLiteral("/s");
        source.Gain_dB = 2.5;
        source.ChannelMeasurements.append(TFileMeasurements());
        target.FilePath = QStringLiteral("/t/old.wav");
        target.FileName = QStringLiteral("old.wav");
        target.ChannelMeasurements.append(TFileMeasurements());
        target.ChannelMeasurements.append(TFileMeasurements());
        target = std::move(source);
        QCOMPARE(target.FilePath, QStringLiteral("/s/file.wav"));
        QCOMPARE(target.Folder, QStringLiteral("/s"));
        QCOMPARE(target.Gain_dB, 2.5);
        QCOMPARE(target.ChannelMeasurements.size(), 1);
        // The source stays readable after the move and holds the target's former path. Its folder
        // ends up empty because the target had none.
        QCOMPARE(source.FilePath, QStringLiteral("/t/old.wav"));  // NOLINT(bugprone-use-after-move)
        QCOMPARE(source.FileName, QStringLiteral("old.wav"));
        QVERIFY(source.Folder.isEmpty());
        QVERIFY(source.ChannelMeasurements.isEmpty());
    }
};

// Runs with a QCoreApplication and no GUI, so no display is needed. The class is declared in a
// .cpp, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TstEngineDsp)
#include "tst_engine_dsp.moc"
