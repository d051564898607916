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
