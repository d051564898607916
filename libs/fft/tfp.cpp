#include "tfp.h"

#include <QHash>
#include <QMutex>

#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <utility>

// sin(x) and cos(x) of the double x = pi / 2^(k+1), k = 0..28, as the C
// library rounds them (hexadecimal literals keep every bit).
const double TFP::SinData[29] = {
    0x1p+0,
    0x1.6a09e667f3bccp-1,
    0x1.87de2a6aea963p-2,
    0x1.8f8b83c69a60ap-3,
    0x1.917a6bc29b42cp-4,
    0x1.91f65f10dd814p-5,
    0x1.92155f7a3667ep-6,
    0x1.921d1fcdec784p-7,
    0x1.921f0fe670071p-8,
    0x1.921f8becca4bap-9,
    0x1.921faaee6472dp-10,
    0x1.921fb2aecb36p-11,
    0x1.921fb49ee4ea6p-12,
    0x1.921fb51aeb57bp-13,
    0x1.921fb539ecf31p-14,
    0x1.921fb541ad59ep-15,
    0x1.921fb5439d73ap-16,
    0x1.921fb544197ap-17,
    0x1.921fb544387bap-18,
    0x1.921fb544403c1p-19,
    0x1.921fb544422c2p-20,
    0x1.921fb54442a83p-21,
    0x1.921fb54442c73p-22,
    0x1.921fb54442cefp-23,
    0x1.921fb54442d0ep-24,
    0x1.921fb54442d15p-25,
    0x1.921fb54442d17p-26,
    0x1.921fb54442d18p-27,
    0x1.921fb54442d18p-28,
};

const double TFP::CosData[29] = {
    0x1.1a62633145c07p-54,
    0x1.6a09e667f3bcdp-1,
    0x1.d906bcf328d46p-1,
    0x1.f6297cff75cbp-1,
    0x1.fd88da3d12526p-1,
    0x1.ff621e3796d7ep-1,
    0x1.ffd886084cd0dp-1,
    0x1.fff62169b92dbp-1,
    0x1.fffd8858e8a92p-1,
    0x1.ffff621621d02p-1,
    0x1.ffffd88586ee6p-1,
    0x1.fffff62161a34p-1,
    0x1.fffffd8858675p-1,
    0x1.ffffff621619cp-1,
    0x1.ffffffd885867p-1,
    0x1.fffffff62161ap-1,
    0x1.fffffffd88586p-1,
    0x1.ffffffff62162p-1,
    0x1.ffffffffd8858p-1,
    0x1.fffffffff6216p-1,
    0x1.fffffffffd886p-1,
    0x1.ffffffffff621p-1,
    0x1.ffffffffffd88p-1,
    0x1.fffffffffff62p-1,
    0x1.fffffffffffd9p-1,
    0x1.ffffffffffff6p-1,
    0x1.ffffffffffffep-1,
    0x1.fffffffffffffp-1,
    0x1p+0,
};

namespace {

// The three tables are filled side by side into storage sized once: growing
// them a factor at a time made every creation cost a reallocation chain,
// which the many stages a converter designs paid again and again.
class TTableWriter
{
public:
    TTableWriter(QByteArray &sin, QByteArray &sum, QByteArray &diff, int capacity)
        : mSin(sin), mSum(sum), mDiff(diff)
    {
        for (QByteArray *table : {&mSin, &mSum, &mDiff})
            table->resize(qsizetype(capacity) * qsizetype(sizeof(double)));
    }

    void Append(double sin, double sum, double diff)
    {
        Q_ASSERT(qsizetype(mCount + 1) * qsizetype(sizeof(double)) <= mSin.size());
        reinterpret_cast<double *>(mSin.data())[mCount] = sin;
        reinterpret_cast<double *>(mSum.data())[mCount] = sum;
        reinterpret_cast<double *>(mDiff.data())[mCount] = diff;
        ++mCount;
    }

    // Cuts the tables to what was written.
    void Finish()
    {
        for (QByteArray *table : {&mSin, &mSum, &mDiff})
            table->resize(qsizetype(mCount) * qsizetype(sizeof(double)));
    }

private:
    QByteArray &mSin;
    QByteArray &mSum;
    QByteArray &mDiff;
    int mCount = 0;
};

const double *Doubles(const QByteArray &table)
{
    return reinterpret_cast<const double *>(table.constData());
}

// One pass of the self-sorting transform with span f (f >= 1). For f >= 2 the
// factors w_k = exp(i*pi*k/f), k = 1..f-1, are y, p, q (Y, X+Y, X-Y) at index
// first + k: the group of span f starts at index f - 2 of the tables;
// t = b * conj(w) = (b.re*P + Y*(b.im - b.re), b.im*Q + Y*(b.im - b.re)).
template <class Fma>
inline __attribute__((always_inline)) void PassBody(const TCplx_double *in, TCplx_double *out, int n, int f,
                                                    const double *y, const double *p, const double *q, Fma fma)
{
    const int first = f - 3;
    const int half = n / 2;
    for (int base = 0; base < half; base += f) {
        const TCplx_double *a = in + base;
        const TCplx_double *b = in + base + half;
        TCplx_double *sum = out + 2 * base;
        TCplx_double *diff = sum + f;
        sum[0] = {a[0].re + b[0].re, a[0].im + b[0].im};
        diff[0] = {a[0].re - b[0].re, a[0].im - b[0].im};
        for (int k = 1; k < f; ++k) {
            const double t5 = y[first + k] * (b[k].im - b[k].re);
            const double tre = fma(b[k].re, p[first + k], t5);
            const double tim = fma(b[k].im, q[first + k], t5);
            sum[k] = {a[k].re + tre, a[k].im + tim};
            diff[k] = {a[k].re - tre, a[k].im - tim};
        }
    }
}

// The same pass for processors with AVX2 and FMA: two complex values per
// vector, with exactly the scalar operations (the same products, fused
// multiply-adds and sums, in the same order), so both paths give the same bits.
__attribute__((target("avx2,fma"))) void PassAvx2(const TCplx_double *in, TCplx_double *out, int n, int f,
                                                 const double *y, const double *p, const double *q)
{
    const int half = n / 2;
    if (f == 1) {
        for (int i = 0; i + 1 < half; i += 2) {
            const __m256d va = _mm256_loadu_pd(&in[i].re);
            const __m256d vb = _mm256_loadu_pd(&in[i + half].re);
            const __m256d sum = _mm256_add_pd(va, vb);
            const __m256d diff = _mm256_sub_pd(va, vb);
            _mm256_storeu_pd(&out[2 * i].re, _mm256_permute2f128_pd(sum, diff, 0x20));
            _mm256_storeu_pd(&out[2 * i + 2].re, _mm256_permute2f128_pd(sum, diff, 0x31));
        }
        if (half & 1)
            PassBody(in, out, n, f, y, p, q, [](double a, double b, double c) { return __builtin_fma(a, b, c); });
        return;
    }
    if (f < 4) {
        PassBody(in, out, n, f, y, p, q, [](double a, double b, double c) { return __builtin_fma(a, b, c); });
        return;
    }
    const int first = f - 3;
    for (int base = 0; base < half; base += f) {
        const TCplx_double *a = in + base;
        const TCplx_double *b = in + base + half;
        TCplx_double *sum = out + 2 * base;
        TCplx_double *diff = sum + f;
        sum[0] = {a[0].re + b[0].re, a[0].im + b[0].im};
        diff[0] = {a[0].re - b[0].re, a[0].im - b[0].im};
        {
            const double t5 = y[first + 1] * (b[1].im - b[1].re);
            const double tre = __builtin_fma(b[1].re, p[first + 1], t5);
            const double tim = __builtin_fma(b[1].im, q[first + 1], t5);
            sum[1] = {a[1].re + tre, a[1].im + tim};
            diff[1] = {a[1].re - tre, a[1].im - tim};
        }
        for (int k = 2; k < f; k += 2) {
            const __m256d vb = _mm256_loadu_pd(&b[k].re);                  // re0 im0 re1 im1
            const __m256d re = _mm256_movedup_pd(vb);                      // re0 re0 re1 re1
            const __m256d im = _mm256_permute_pd(vb, 0xF);                 // im0 im0 im1 im1
            const __m128d y01 = _mm_loadu_pd(y + first + k);
            const __m256d vy = _mm256_permute4x64_pd(_mm256_castpd128_pd256(y01), 0x50);  // y0 y0 y1 y1
            const __m128d p01 = _mm_loadu_pd(p + first + k);
            const __m128d q01 = _mm_loadu_pd(q + first + k);
            const __m256d pq = _mm256_set_m128d(_mm_unpackhi_pd(p01, q01), _mm_unpacklo_pd(p01, q01));  // p0 q0 p1 q1
            const __m256d t5 = _mm256_mul_pd(vy, _mm256_sub_pd(im, re));
            const __m256d t = _mm256_fmadd_pd(vb, pq, t5);
            const __m256d va = _mm256_loadu_pd(&a[k].re);
            _mm256_storeu_pd(&sum[k].re, _mm256_add_pd(va, t));
            _mm256_storeu_pd(&diff[k].re, _mm256_sub_pd(va, t));
        }
    }
}

void PassGeneric(const TCplx_double *in, TCplx_double *out, int n, int f, const double *y, const double *p,
                 const double *q)
{
    PassBody(in, out, n, f, y, p, q, [](double a, double b, double c) { return std::fma(a, b, c); });
}

using PassFunction = void (*)(const TCplx_double *, TCplx_double *, int, int, const double *, const double *,
                              const double *);

PassFunction ChoosePass()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return PassAvx2;
    return PassGeneric;
}

const PassFunction kFastestPass = ChoosePass();
PassFunction Pass = kFastestPass;

} // namespace

void TFP::SetPortableKernel(bool portable)
{
    Pass = portable ? PassGeneric : kFastestPass;
}

namespace {

// The tables of one size, made once per process and shared (the arrays are
// implicitly shared and never written after creation): a converter's chain
// designs several stages of the same sizes, and a program creates chains
// again for every file. Sizes beyond kLargestShared are made afresh, so that
// the process keeps a few megabytes at most.
struct TSharedTables
{
    QByteArray Sin, Sum, Diff;
};
constexpr int kLargestShared = 1 << 18;
QMutex gSharedMutex;
QHash<int, TSharedTables> gShared;

} // namespace

bool TFP::Create(int n)
{
    TwSin.clear();
    TwSum.clear();
    TwDiff.clear();
    // Beyond 2^29 the rotation would need angles the constant tables lack.
    if (n > MaxSize)
        return false;
    if (n < 2)
        return true;
    const bool shared = n <= kLargestShared;
    if (shared) {
        QMutexLocker lock(&gSharedMutex);
        const auto found = gShared.constFind(n);
        if (found != gShared.constEnd()) {
            TwSin = found->Sin;
            TwSum = found->Sum;
            TwDiff = found->Diff;
            return true;
        }
    }
    const bool made = MakeTables(n);
    if (made && shared) {
        QMutexLocker lock(&gSharedMutex);
        gShared.insert(n, TSharedTables{TwSin, TwSum, TwDiff});
    }
    return made;
}

bool TFP::MakeTables(int n)
{

    // Group g holds 2^g factors and the groups end where n, halved per
    // group, reaches 3 or less: n - 1 factors at most.
    TTableWriter tables(TwSin, TwSum, TwDiff, n);
    double x = 0, y = 0;          // the last factor appended
    double cMinusS = 0, cPlusS = 0; // of the group being built
    for (int g = 0;; ++g) {
        if (g > 0) {
            // Complete group g-1: rotate by pi/2^g, three multiplications each.
            const int groupLength = 1 << g;
            const double s = SinData[g - 1];
            for (int r = 1; r < groupLength; ++r) {
                const double t = s * (x - y);
                const double nx = std::fma(x, cMinusS, t);
                const double ny = std::fma(y, cPlusS, t);
                x = nx;
                y = ny;
                tables.Append(y, x + y, x - y);
            }
        }
        const double c = CosData[g];
        const double s = SinData[g];
        cPlusS = c + s;
        cMinusS = c - s;
        tables.Append(s, cPlusS, cMinusS);
        x = c;
        y = s;
        const int before = n;
        n /= 2;
        if (before <= 3) {
            tables.Finish();
            return true;
        }
    }
}

void TFP::FP(TCplx_double *dst, TCplx_double *src, int n)
{
    if (n < 2) {
        if (n == 1)
            dst[0] = src[0];
        return;
    }
    const double *y = Doubles(TwSin);
    const double *p = Doubles(TwSum);
    const double *q = Doubles(TwDiff);

    TCplx_double *in = src;
    TCplx_double *out = dst;
    for (int f = 1; f < n; f *= 2) {
        Pass(in, out, n, f, y, p, q);
        std::swap(in, out);
    }
    if (in != dst)
        std::memcpy(dst, in, sizeof(TCplx_double) * size_t(n));
}
