/*
 * Tests the TFP transform against known small results, exact table values, long double references
 * and its own portable kernel. Seeded random input goes through transform(), which sets up a new
 * TFP for the call, and the result is measured against a naive DFT or, for longer input, a
 * recursive radix-2 FFT. Tests that need the object itself call Create before FP or before reading
 * its tables. The kernel switch is a static call, not a setting of one object, so the test that
 * uses it has to switch it back.
 */
#include "tfp.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace {

using LComplex = std::complex<long double>;
const long double kPi = 3.141592653589793238462643383279502884L;

std::vector<TCplx_double> randomSignal(int n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<TCplx_double> x(static_cast<size_t>(n));
    // The braces evaluate left to right, so re is the first draw and im the second, and a given
    // seed repeats the same signal.
    for (auto &v : x)
        v = {u(rng), u(rng)};
    return x;
}

// Naive DFT in long double with the same sign convention.
std::vector<LComplex> naiveDft(const std::vector<TCplx_double> &x)
{
    const size_t n = x.size();
    std::vector<LComplex> w(n);
    for (size_t k = 0; k < n; ++k)
        w[k] = std::polar(1.0L, -2 * kPi * (long double)k / (long double)n);
    std::vector<LComplex> out(n);
    for (size_t m = 0; m < n; ++m) {
        LComplex sum = 0;
        // The exponent is reduced modulo n, so one turn of factors is enough: for n = 4, j = m = 3
        // uses w[9 % 4] = w[1].
        for (size_t j = 0; j < n; ++j)
            sum += LComplex(x[j].re, x[j].im) * w[(j * m) % n];
        out[m] = sum;
    }
    return out;
}

// Recursive radix-2 FFT in long double with directly computed factors.
void referenceFft(std::vector<LComplex> &a)
{
    // n must be a power of two, since an odd length would lose its last element in the split.
    // Factor k + n/2 is the negative of factor k, so one product serves both output halves.
    const size_t n = a.size();
    if (n < 2)
        return;
    std::vector<LComplex> even(n / 2), odd(n / 2);
    for (size_t i = 0; i < n / 2; ++i) {
        even[i] = a[2 * i];
        odd[i] = a[2 * i + 1];
    }
    referenceFft(even);
    referenceFft(odd);
    for (size_t k = 0; k < n / 2; ++k) {
        const LComplex t = std::polar(1.0L, -2 * kPi * (long double)k / (long double)n) * odd[k];
        a[k] = even[k] + t;
        a[k + n / 2] = even[k] - t;
    }
}

// src is taken by value because FP gets a writable source pointer; the caller's signal stays
// intact for the comparison.
std::vector<TCplx_double> transform(int n, std::vector<TCplx_double> src)
{
    TFP fft;
    fft.Create(n);
    std::vector<TCplx_double> dst(static_cast<size_t>(n));
    fft.FP(dst.data(), src.data(), n);
    return dst;
}

// std::norm is the squared magnitude, so this is the root of summed squared error over summed
// squared reference. want needs at least as many elements as got.
long double relativeRmsError(const std::vector<TCplx_double> &got, const std::vector<LComplex> &want)
{
    long double err = 0, ref = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        err += std::norm(LComplex(got[i].re, got[i].im) - want[i]);
        ref += std::norm(want[i]);
    }
    return std::sqrt(err / ref);
}

std::vector<double> tableValues(const QByteArray &table)
{
    std::vector<double> values(size_t(table.size()) / sizeof(double));
    std::memcpy(values.data(), table.constData(), size_t(table.size()));
    return values;
}

} // namespace

class TestFft : public QObject
{
    Q_OBJECT

private slots:
    void smallSizes_data();
    void smallSizes();
    void twiddleTablesForEight();
    void tableSizes();
    void refusesSizesBeyondTheConstantTables();
    void againstReference_data();
    void againstReference();
    void twoApplicationsReverseIndices();
    void copyThenTransformLeavesSourceTables();
    void kernelsGiveIdenticalBits();
};

void TestFft::smallSizes_data()
{
    QTest::addColumn<QVector<double>>("input");     // re, im pairs
    QTest::addColumn<QVector<double>>("expected");

    QTest::newRow("n=1") << QVector<double>{3, -2} << QVector<double>{3, -2};
    QTest::newRow("n=2") << QVector<double>{1, 2, 3, 5} << QVector<double>{4, 7, -2, -3};
    QTest::newRow("n=4 impulse at 0") << QVector<double>{1, 0, 0, 0, 0, 0, 0, 0}
                                      << QVector<double>{1, 0, 1, 0, 1, 0, 1, 0};
    // This row fixes the sign convention: exp(-2 pi i k / 4) gives 1, -i, -1, i, and the opposite
    // sign would swap the second and fourth values.
    QTest::newRow("n=4 impulse at 1") << QVector<double>{0, 0, 1, 0, 0, 0, 0, 0}
                                      << QVector<double>{1, 0, 0, -1, -1, 0, 0, 1};
}

void TestFft::smallSizes()
{
    QFETCH(QVector<double>, input);
    QFETCH(QVector<double>, expected);
    const int n = int(input.size() / 2);
    std::vector<TCplx_double> src(static_cast<size_t>(n));
    std::memcpy(src.data(), input.constData(), sizeof(double) * size_t(input.size()));
    const auto dst = transform(n, src);
    for (int i = 0; i < n; ++i) {
        // QCOMPARE allows doubles a small relative error, which shrinks to nothing when 0 is
        // expected, so the zeros must be exact.
        QCOMPARE(dst[size_t(i)].re, expected[2 * i]);
        QCOMPARE(dst[size_t(i)].im, expected[2 * i + 1]);
    }
}

void TestFft::twiddleTablesForEight()
{
    TFP fft;
    QVERIFY(fft.Create(8));
    QCOMPARE(fft.FactorCount(), 7);
    // These are compared with == because QCOMPARE would accept rounding differences, and rounded
    // values such as 1.1102230246251565e-16 are part of the expectation.
    const std::vector<double> expectedSin = {1, 1.1102230246251565e-16, 0.7071067811865475, 0.9999999999999999,
                                             0.7071067811865475, 4.4742286341514763e-17, 0.3826834323650898};
    const auto sin = tableValues(fft.TwSin);
    for (size_t i = 0; i < expectedSin.size(); ++i)
        QVERIFY2(sin[i] == expectedSin[i], qPrintable(QStringLiteral("TwSin[%1] = %2").arg(i).arg(sin[i], 0, 'g', 17)));
    const auto diff = tableValues(fft.TwDiff);
    QCOMPARE(diff[0], -0.9999999999999999);
    QCOMPARE(diff[1], -1.0);
    QCOMPARE(TFP::CosData[0], 6.123233995736766e-17);
    QCOMPARE(TFP::SinData[0], 1.0);
}

void TestFft::tableSizes()
{
    TFP fft;
    for (int n : {0, 1}) {
        QVERIFY(fft.Create(n));
        QCOMPARE(fft.FactorCount(), 0);
    }
    // A size of 2^m has 2^m - 1 factors, 65535 for m = 16. The same object is resized throughout,
    // so factors left over from the previous size would show in the count.
    for (int m = 1; m <= 16; ++m) {
        QVERIFY(fft.Create(1 << m));
        QCOMPARE(fft.FactorCount(), (1 << m) - 1);
        QCOMPARE(fft.TwSum.size(), fft.TwSin.size());
        QCOMPARE(fft.TwDiff.size(), fft.TwSin.size());
    }
}

void TestFft::refusesSizesBeyondTheConstantTables()
{
    TFP fft;
    // Starting from a valid size gives the object 15 factors, so the zero count afterwards shows
    // that a refused Create drops the old ones.
    QVERIFY(fft.Create(16));
    QVERIFY(!fft.Create(TFP::MaxSize + 1));
    QCOMPARE(fft.FactorCount(), 0);
    QVERIFY(!fft.Create(1 << 30));
    QCOMPARE(fft.FactorCount(), 0);
}

void TestFft::againstReference_data()
{
    QTest::addColumn<int>("log2n");
    QTest::addColumn<double>("bound");

    // The twiddles are built by repeated rotation, so their error grows about
    // linearly with the group length: 1.4e-12 was measured at 2^16. The bound
    // allows about three times that, scaled with n.
    for (int m = 1; m <= 16; ++m) {
        // The 1e-15 floor applies up to m = 4, where the scaled value would be 9.8e-16; m = 10
        // gets 6.25e-14.
        const double bound = std::max(1e-15, 4e-12 * std::ldexp(1.0, m - 16));
        QTest::addRow("%s n=2^%d", m <= 12 ? "naive DFT" : "long double FFT", m) << m << bound;
    }
}

void TestFft::againstReference()
{
    QFETCH(int, log2n);
    QFETCH(double, bound);
    const int n = 1 << log2n;
    const auto x = randomSignal(n, unsigned(log2n));
    std::vector<LComplex> want;
    // The naive DFT needs n^2 products, about 17 million at 2^12. The limit of 12 is repeated in
    // the row names of againstReference_data().
    if (log2n <= 12) {
        want = naiveDft(x);
    } else {
        want.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            want[size_t(i)] = LComplex(x[size_t(i)].re, x[size_t(i)].im);
        referenceFft(want);
    }
    const double error = double(relativeRmsError(transform(n, x), want));
    qInfo("n=2^%d relative RMS error %.3g", log2n, error);
    QVERIFY2(error < bound, qPrintable(QStringLiteral("relative RMS error %1").arg(error)));
}

void TestFft::twoApplicationsReverseIndices()
{
    const int n = 1024;
    const auto x = randomSignal(n, 7);
    TFP fft;
    fft.Create(n);
    auto work = x;
    std::vector<TCplx_double> once(n), twice(n);
    fft.FP(once.data(), work.data(), n);
    fft.FP(twice.data(), once.data(), n);
    // Two forward transforms return n times the input with its indices negated modulo n: 0 stays
    // 0, and s = 1 reads x[1023].
    for (int s = 0; s < n; ++s) {
        const TCplx_double &v = x[size_t((n - s) % n)];
        QVERIFY(std::abs(twice[size_t(s)].re - n * v.re) < 1e-9);
        QVERIFY(std::abs(twice[size_t(s)].im - n * v.im) < 1e-9);
    }
}

void TestFft::copyThenTransformLeavesSourceTables()
{
    TFP source;
    source.Create(256);
    // Building from pointer and size makes deep copies. A plain QByteArray copy would share the
    // source's buffer, and a write into that buffer would change both sides of the comparison.
    const QByteArray sin(source.TwSin.constData(), source.TwSin.size());
    const QByteArray sum(source.TwSum.constData(), source.TwSum.size());
    const QByteArray diff(source.TwDiff.constData(), source.TwDiff.size());

    TFP copy = source;
    auto x = randomSignal(256, 3);
    std::vector<TCplx_double> out(256);
    copy.FP(out.data(), x.data(), 256);
    copy.Create(64);

    QCOMPARE(source.TwSin, sin);
    QCOMPARE(source.TwSum, sum);
    QCOMPARE(source.TwDiff, diff);
    QCOMPARE(copy.FactorCount(), 63);
}

void TestFft::kernelsGiveIdenticalBits()
{
    for (int m = 1; m <= 14; ++m) {
        const int n = 1 << m;
        const auto x = randomSignal(n, unsigned(100 + m));
        const auto fastest = transform(n, x);
        TFP::SetPortableKernel(true);
        const auto portable = transform(n, x);
        // Switched back before the check, because a failing QVERIFY2 returns at once and would
        // leave later tests on the portable kernel.
        TFP::SetPortableKernel(false);
        QVERIFY2(std::memcmp(fastest.data(), portable.data(), sizeof(TCplx_double) * size_t(n)) == 0,
                 qPrintable(QStringLiteral("n = %1").arg(n)));
    }
}

QTEST_GUILESS_MAIN(TestFft)
#include "tst_fft.moc"
