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

// b times the conjugates of factors k and k + 1 (P, Q and Y of both at pq
// and yy), the scalar pass's operations; factor 0 is 1, so where First the
// lane of k = 0 keeps b, as the scalar pass takes no product there.
template <bool First>
__attribute__((target("avx2,fma"), always_inline)) inline __m256d Twiddle(__m256d vb, const double *pq,
                                                                         const double *yy)
{
    const __m256d re = _mm256_movedup_pd(vb);      // re0 re0 re1 re1
    const __m256d im = _mm256_permute_pd(vb, 0xF); // im0 im0 im1 im1
    const __m256d t5 = _mm256_mul_pd(_mm256_loadu_pd(yy), _mm256_sub_pd(im, re));
    const __m256d t = _mm256_fmadd_pd(vb, _mm256_loadu_pd(pq), t5);
    return First ? _mm256_blend_pd(vb, t, 0xC) : t;
}

// Butterflies k and k + 1 of a group (a, b, sum, diff and the factors
// already at k).
template <bool First>
__attribute__((target("avx2,fma"), always_inline)) inline void Pair(const TCplx_double *a, const TCplx_double *b,
                                                                   TCplx_double *sum, TCplx_double *diff,
                                                                   const double *pq, const double *yy)
{
    const __m256d t = Twiddle<First>(_mm256_loadu_pd(&b[0].re), pq, yy);
    const __m256d va = _mm256_loadu_pd(&a[0].re);
    _mm256_storeu_pd(&sum[0].re, _mm256_add_pd(va, t));
    _mm256_storeu_pd(&diff[0].re, _mm256_sub_pd(va, t));
}

// Passes f and 2 f at once (f >= 2, 2 f < n), each element read and written
// once for both: exactly the operations of the two passes, so the same bits.
// Pass f turns x0, x1 (in at base + k, + n/2) into m0, m1 (mid at 2 base + k,
// + f) and x2, x3 (at base + n/4 + k, + n/2) into m2, m3 (mid at
// 2 base + n/2 + k, + f); pass 2 f pairs m0 with m2 (factor k of span 2 f)
// and m1 with m3 (factor f + k).
// r[e] is the element that goes to o[e f].
template <bool First>
__attribute__((target("avx2,fma"), always_inline)) inline void Quad(const TCplx_double *x, int quarter, __m256d r[4],
                                                                   const double *pq1, const double *yy1,
                                                                   const double *pq2, const double *yy2,
                                                                   const double *pq3, const double *yy3)
{
    const int half = 2 * quarter;
    const __m256d x0 = _mm256_loadu_pd(&x[0].re);
    const __m256d x1 = _mm256_loadu_pd(&x[half].re);
    const __m256d x2 = _mm256_loadu_pd(&x[quarter].re);
    const __m256d x3 = _mm256_loadu_pd(&x[quarter + half].re);
    const __m256d t1 = Twiddle<First>(x1, pq1, yy1);
    const __m256d t3 = Twiddle<First>(x3, pq1, yy1);
    const __m256d m0 = _mm256_add_pd(x0, t1);
    const __m256d m1 = _mm256_sub_pd(x0, t1);
    const __m256d m2 = _mm256_add_pd(x2, t3);
    const __m256d m3 = _mm256_sub_pd(x2, t3);
    const __m256d u = Twiddle<First>(m2, pq2, yy2);
    const __m256d v = Twiddle<false>(m3, pq3, yy3);
    r[0] = _mm256_add_pd(m0, u);
    r[2] = _mm256_sub_pd(m0, u);
    r[1] = _mm256_add_pd(m1, v);
    r[3] = _mm256_sub_pd(m1, v);
}

template <bool First>
__attribute__((target("avx2,fma"), always_inline)) inline void QuadOut(const TCplx_double *x, int quarter,
                                                                      TCplx_double *o, int f, const double *pq1,
                                                                      const double *yy1, const double *pq2,
                                                                      const double *yy2, const double *pq3,
                                                                      const double *yy3)
{
    __m256d r[4];
    Quad<First>(x, quarter, r, pq1, yy1, pq2, yy2, pq3, yy3);
    for (int e = 0; e < 4; ++e)
        _mm256_storeu_pd(&o[e * f].re, r[e]);
}

// Passes f, 2 f and 4 f at once (f >= 2, 4 f < n): passes f and 2 f as in
// Quad for the inputs at base + k and at base + n/8 + k, their results e f
// apart (mid at 4 base + k + e f and 4 base + n/2 + k + e f), then pass 4 f
// joins the two with factor k + e f of span 4 f.
template <bool First>
__attribute__((target("avx2,fma"), always_inline)) inline void Octet(const TCplx_double *x, int eighth,
                                                                    TCplx_double *o, int f, const double *pq1,
                                                                    const double *yy1, const double *pq2,
                                                                    const double *yy2, const double *pq3,
                                                                    const double *yy3, const double *pq4,
                                                                    const double *yy4)
{
    __m256d p[4], q[4];
    Quad<First>(x, 2 * eighth, p, pq1, yy1, pq2, yy2, pq3, yy3);
    Quad<First>(x + eighth, 2 * eighth, q, pq1, yy1, pq2, yy2, pq3, yy3);
    for (int e = 0; e < 4; ++e) {
        const __m256d t = e == 0 ? Twiddle<First>(q[0], pq4, yy4)
                                 : Twiddle<false>(q[e], pq4 + 2 * e * f, yy4 + 2 * e * f);
        _mm256_storeu_pd(&o[e * f].re, _mm256_add_pd(p[e], t));
        _mm256_storeu_pd(&o[4 * f + e * f].re, _mm256_sub_pd(p[e], t));
    }
}

__attribute__((target("avx2,fma"))) void PassTripleAvx2(const TCplx_double *in, TCplx_double *out, int n, int f,
                                                       const double *pq, const double *yy)
{
    const int eighth = n / 8;
    const double *pq1 = pq + 2 * f, *yy1 = yy + 2 * f;
    const double *pq2 = pq + 4 * f, *yy2 = yy + 4 * f;
    const double *pq3 = pq + 6 * f, *yy3 = yy + 6 * f;
    const double *pq4 = pq + 8 * f, *yy4 = yy + 8 * f;
    for (int base = 0; base < eighth; base += f) {
        const TCplx_double *x = in + base;
        TCplx_double *o = out + 8 * base;
        Octet<true>(x, eighth, o, f, pq1, yy1, pq2, yy2, pq3, yy3, pq4, yy4);
        for (int k = 2; k < f; k += 2)
            Octet<false>(x + k, eighth, o + k, f, pq1 + 2 * k, yy1 + 2 * k, pq2 + 2 * k, yy2 + 2 * k, pq3 + 2 * k,
                         yy3 + 2 * k, pq4 + 2 * k, yy4 + 2 * k);
    }
}

__attribute__((target("avx2,fma"))) void PassPairAvx2(const TCplx_double *in, TCplx_double *out, int n, int f,
                                                     const double *pq, const double *yy)
{
    const int quarter = n / 4;
    const double *pq1 = pq + 2 * f, *yy1 = yy + 2 * f;
    const double *pq2 = pq + 4 * f, *yy2 = yy + 4 * f;
    const double *pq3 = pq + 6 * f, *yy3 = yy + 6 * f;
    for (int base = 0; base < quarter; base += f) {
        const TCplx_double *x = in + base;
        TCplx_double *o = out + 4 * base;
        QuadOut<true>(x, quarter, o, f, pq1, yy1, pq2, yy2, pq3, yy3);
        for (int k = 2; k < f; k += 2)
            QuadOut<false>(x + k, quarter, o + k, f, pq1 + 2 * k, yy1 + 2 * k, pq2 + 2 * k, yy2 + 2 * k,
                           pq3 + 2 * k, yy3 + 2 * k);
    }
}

// The same pass for processors with AVX2 and FMA: two complex values per
// vector, with exactly the scalar operations (the same products, fused
// multiply-adds and sums, in the same order), so both paths give the same bits.
// The factors come from the interleaved tables (see TFP::Interleave): for
// span f, index f + k holds P, Q of factor k at 2 (f + k) of pq and Y twice at
// 2 (f + k) of yy, so two butterflies take their factors in two loads.
__attribute__((target("avx2,fma"))) void PassAvx2(const TCplx_double *in, TCplx_double *out, int n, int f,
                                                 const double *pq, const double *yy)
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
        if (half & 1) {
            const int i = half - 1;
            out[2 * i] = {in[i].re + in[i + half].re, in[i].im + in[i + half].im};
            out[2 * i + 1] = {in[i].re - in[i + half].re, in[i].im - in[i + half].im};
        }
        return;
    }
    const double *vpq = pq + 2 * f;
    const double *vyy = yy + 2 * f;
    for (int base = 0; base < half; base += f) {
        const TCplx_double *a = in + base;
        const TCplx_double *b = in + base + half;
        TCplx_double *sum = out + 2 * base;
        TCplx_double *diff = sum + f;
        Pair<true>(a, b, sum, diff, vpq, vyy);
        for (int k = 2; k < f; k += 2)
            Pair<false>(a + k, b + k, sum + k, diff + k, vpq + 2 * k, vyy + 2 * k);
    }
}

void PassGeneric(const TCplx_double *in, TCplx_double *out, int n, int f, const double *y, const double *p,
                 const double *q)
{
    PassBody(in, out, n, f, y, p, q, [](double a, double b, double c) { return std::fma(a, b, c); });
}

// A whole transform of src (work space) into dst, with the tables of TFP.
struct TTables
{
    const double *Y, *P, *Q, *PQ, *YY;
};
using TransformFunction = void (*)(TCplx_double *dst, TCplx_double *src, int n, const TTables &t);

void TransformGeneric(TCplx_double *dst, TCplx_double *src, int n, const TTables &t)
{
    TCplx_double *in = src;
    TCplx_double *out = dst;
    for (int f = 1; f < n; f *= 2) {
        PassGeneric(in, out, n, f, t.Y, t.P, t.Q);
        std::swap(in, out);
    }
    if (in != dst)
        std::memcpy(dst, in, sizeof(TCplx_double) * size_t(n));
}

// The passes of TransformGeneric, three or two at a time where that many are
// left.
__attribute__((target("avx2,fma"))) void TransformAvx2(TCplx_double *dst, TCplx_double *src, int n,
                                                      const TTables &t)
{
    TCplx_double *in = src;
    TCplx_double *out = dst;
    for (int f = 1; f < n;) {
        if (f >= 2 && 4 * f < n) {
            PassTripleAvx2(in, out, n, f, t.PQ, t.YY);
            f *= 8;
        } else if (f >= 2 && 2 * f < n) {
            PassPairAvx2(in, out, n, f, t.PQ, t.YY);
            f *= 4;
        } else {
            PassAvx2(in, out, n, f, t.PQ, t.YY);
            f *= 2;
        }
        std::swap(in, out);
    }
    if (in != dst)
        std::memcpy(dst, in, sizeof(TCplx_double) * size_t(n));
}

TransformFunction ChooseTransform()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return TransformAvx2;
    return TransformGeneric;
}

const TransformFunction kFastestTransform = ChooseTransform();
TransformFunction Transform = kFastestTransform;

} // namespace

void TFP::SetPortableKernel(bool portable)
{
    Transform = portable ? TransformGeneric : kFastestTransform;
}

namespace {

// The tables of one size, made once per process and shared (the arrays are
// implicitly shared and never written after creation): a converter's chain
// designs several stages of the same sizes, and a program creates chains
// again for every file. Sizes beyond kLargestShared are made afresh, so that
// the process keeps a few megabytes at most.
struct TSharedTables
{
    QByteArray Sin, Sum, Diff, PQ, YY;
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
    TwPQ.clear();
    TwYY.clear();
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
            TwPQ = found->PQ;
            TwYY = found->YY;
            return true;
        }
    }
    const bool made = MakeTables(n);
    if (made)
        Interleave(n);
    if (made && shared) {
        QMutexLocker lock(&gSharedMutex);
        gShared.insert(n, TSharedTables{TwSin, TwSum, TwDiff, TwPQ, TwYY});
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

// Span f uses factors k = 1..f-1 at index f - 3 + k of the three tables;
// entry f + k of the interleaved ones holds the same values (entry f, factor
// 0, is never read as a product: 1 and 0 stand there).
void TFP::Interleave(int n)
{
    TwPQ.resize(qsizetype(2 * n) * qsizetype(sizeof(double)));
    TwYY.resize(qsizetype(2 * n) * qsizetype(sizeof(double)));
    double *pq = reinterpret_cast<double *>(TwPQ.data());
    double *yy = reinterpret_cast<double *>(TwYY.data());
    const double *y = Doubles(TwSin);
    const double *p = Doubles(TwSum);
    const double *q = Doubles(TwDiff);
    pq[0] = pq[1] = pq[2] = pq[3] = 1.0;
    yy[0] = yy[1] = yy[2] = yy[3] = 0.0;
    for (int f = 2; f < n; f *= 2) {
        for (int k = 0; k < f; ++k) {
            const int e = f + k;
            const int at = f - 3 + k;
            pq[2 * e] = k == 0 ? 1.0 : p[at];
            pq[2 * e + 1] = k == 0 ? 1.0 : q[at];
            yy[2 * e] = yy[2 * e + 1] = k == 0 ? 0.0 : y[at];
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
    Transform(dst, src, n, TTables{Doubles(TwSin), Doubles(TwSum), Doubles(TwDiff), Doubles(TwPQ), Doubles(TwYY)});
}
