#pragma once

// A complex sample: the real part first, then the imaginary part. Arrays of it
// are passed as plain pointers and may be reinterpreted as interleaved doubles.
struct TCplx_double
{
    double re;
    double im;
};

static_assert(sizeof(TCplx_double) == 2 * sizeof(double), "TCplx_double must stay two packed doubles");

// a b, each product rounded before the sums (the resampler's portable loops
// and its vector kernels count on this order for the same bits).
inline TCplx_double Times(TCplx_double a, TCplx_double b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// A real transform by one complex transform of half its size, whose input
// took the even samples as real parts and the odd ones as imaginary parts.
// From its bins z = Z[k] and zc = Z[(half - k) mod half]: the even samples'
// spectrum E = (z + conj zc) / 2 and the odd ones' O = (z - conj zc) / 2i, O
// already turned by w = w^k of the full size; bin k of the real transform is
// E + w O, bin k + half E - w O.
struct THalfSpectra
{
    TCplx_double Even, TurnedOdd;
};

inline THalfSpectra SplitHalves(TCplx_double z, TCplx_double zc, TCplx_double w)
{
    const TCplx_double odd{0.5 * (z.im + zc.im), -0.5 * (z.re - zc.re)};
    return {{0.5 * (z.re + zc.re), 0.5 * (z.im - zc.im)}, Times(w, odd)};
}

// The way back: from bins p = F[k] and m = F[half - k] of a real sequence's
// spectrum, bin k of the complex sequence of half the size whose transform
// holds the even positions of the sequence in its real parts and the odd
// ones in its imaginary parts: (p + conj m) + i w (p - conj m).
inline TCplx_double JoinHalves(TCplx_double p, TCplx_double m, TCplx_double w)
{
    const TCplx_double sum{p.re + m.re, p.im - m.im}, diff{p.re - m.re, p.im + m.im};
    const TCplx_double turned = Times(w, diff);
    return {sum.re - turned.im, sum.im + turned.re};
}
