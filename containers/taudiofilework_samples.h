#pragma once

// Sample conversion kernels shared by the containers: one template body per
// stored sample type, instantiated for both byte orders. The file objects
// reach them through TAudioFileWork::EncodeSamples / DecodeSamples, which
// choose the instance once per block.
//
// Writing rules (samples arrive at the file object's full scale):
// - integers: a value above the upper bound or below the lower bound is
//   clamped and counted; NaN becomes 0 and is counted; infinities clamp (and
//   are counted as out of range). Then halves round away from zero. 64-bit:
//   the bounds are -2^63 .. 2^63 as doubles and 2^63 is written as 2^63 - 1
//   without being counted.
// - floats: not clamped, but a stored value outside -1.0 .. 1.0 is counted
//   (for 32-bit the single-precision value is compared). NaN is written as 0
//   and infinities as +-1.0, each counted; doubles beyond the float range are
//   written as +-FLT_MAX (counted anyway).

#include <QtGlobal>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace TSampleKernel {

// Stores the lowest `Bytes` bytes of v in the chosen byte order.
template <int Bytes, bool BigEndian>
inline void PutBytes(unsigned char* p, std::uint64_t v)
{
    for (int i = 0; i < Bytes; ++i) {
        const int shift = BigEndian ? 8 * (Bytes - 1 - i) : 8 * i;
        p[i] = static_cast<unsigned char>(v >> shift);
    }
}

template <int Bytes, bool BigEndian>
inline std::uint64_t GetBytes(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < Bytes; ++i) {
        const int shift = BigEndian ? 8 * (Bytes - 1 - i) : 8 * i;
        v |= static_cast<std::uint64_t>(p[i]) << shift;
    }
    return v;
}

// Integer value of one sample, clamped and rounded; `clipped` counts.
template <int Bytes>
inline std::int64_t ToInteger(double x, std::uint64_t& clipped)
{
    constexpr double upper = Bytes == 8 ? 9223372036854775808.0
                                        : static_cast<double>((std::int64_t(1) << (8 * Bytes - 1)) - 1);
    constexpr double lower = Bytes == 8 ? -9223372036854775808.0
                                        : -static_cast<double>(std::int64_t(1) << (8 * Bytes - 1));
    if (std::isnan(x)) {
        ++clipped;
        return 0;
    }
    if (x > 0.0) {
        if (x > upper) {
            ++clipped;
            x = upper;
        }
        x = std::trunc(x + 0.5);
        // Only the 64-bit type reaches 2^63 here; it saturates.
        if (x >= 9223372036854775808.0)
            return INT64_MAX;
        return static_cast<std::int64_t>(x);
    }
    if (x < lower) {
        ++clipped;
        x = lower;
    }
    return static_cast<std::int64_t>(std::trunc(x - 0.5 < lower ? lower : x - 0.5));
}

template <typename Float>
inline Float ToFloat(double x, std::uint64_t& clipped)
{
    if (std::isnan(x)) {
        ++clipped;
        return Float(0);
    }
    if (std::isinf(x)) {
        ++clipped;
        return x > 0 ? Float(1) : Float(-1);
    }
    Float f;
    if (sizeof(Float) == 4 && std::fabs(x) > static_cast<double>(FLT_MAX))
        f = static_cast<Float>(x > 0 ? FLT_MAX : -FLT_MAX);
    else
        f = static_cast<Float>(x);
    if (f > Float(1) || f < Float(-1))
        ++clipped;
    return f;
}

template <int Bytes, bool BigEndian, bool Unsigned8>
inline std::uint64_t EncodeInteger(double* const* buffers, unsigned channels, unsigned frames, unsigned char* out)
{
    std::uint64_t clipped = 0;
    for (unsigned i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            std::int64_t v = ToInteger<Bytes>(buffers[c][i], clipped);
            if (Bytes == 1 && Unsigned8)
                v += 128;
            PutBytes<Bytes, BigEndian>(out, static_cast<std::uint64_t>(v));
            out += Bytes;
        }
    }
    return clipped;
}

template <int Bytes, bool BigEndian, bool Unsigned8>
inline void DecodeInteger(const unsigned char* in, unsigned channels, unsigned frames, double* const* buffers)
{
    constexpr int shift = 64 - 8 * Bytes;
    for (unsigned i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            const std::uint64_t raw = GetBytes<Bytes, BigEndian>(in);
            std::int64_t v;
            if (Bytes == 1 && Unsigned8)
                v = static_cast<std::int64_t>(raw) - 128;
            else // sign extension through the top bits
                v = static_cast<std::int64_t>(raw << shift) >> shift;
            buffers[c][i] = static_cast<double>(v);
            in += Bytes;
        }
    }
}

template <typename Float, typename Bits, bool BigEndian>
inline std::uint64_t EncodeFloat(double* const* buffers, unsigned channels, unsigned frames, unsigned char* out)
{
    std::uint64_t clipped = 0;
    for (unsigned i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            const Float f = ToFloat<Float>(buffers[c][i], clipped);
            Bits bits;
            std::memcpy(&bits, &f, sizeof bits);
            PutBytes<sizeof(Bits), BigEndian>(out, bits);
            out += sizeof(Bits);
        }
    }
    return clipped;
}

template <typename Float, typename Bits, bool BigEndian>
inline void DecodeFloat(const unsigned char* in, unsigned channels, unsigned frames, double* const* buffers)
{
    for (unsigned i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            const Bits bits = static_cast<Bits>(GetBytes<sizeof(Bits), BigEndian>(in));
            Float f;
            std::memcpy(&f, &bits, sizeof f);
            buffers[c][i] = static_cast<double>(f);
            in += sizeof(Bits);
        }
    }
}

} // namespace TSampleKernel
