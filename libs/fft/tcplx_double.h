#pragma once

// A complex sample: the real part first, then the imaginary part. Arrays of it
// are passed as plain pointers and may be reinterpreted as interleaved doubles.
struct TCplx_double
{
    double re;
    double im;
};

static_assert(sizeof(TCplx_double) == 2 * sizeof(double), "TCplx_double must stay two packed doubles");
