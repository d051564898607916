#include "chainmeasure.h"

#include "tconverter1ch.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

namespace ChainMeasure {

namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

// The complex product as std::complex computes it (the same two roundings
// per part), without the check for infinite parts that it makes on every
// call: these factors are always finite.
inline std::complex<double> Multiply(std::complex<double> a, std::complex<double> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// exp(i*2*pi*cycles*k/n) for k = first.., by rotation, re-anchored exactly
// every 4096 steps so the error cannot drift.
class TRotor
{
public:
    TRotor(double cycles, std::uint64_t n) : Cycles(cycles), Length(n) {}
    std::complex<double> At(std::uint64_t k)
    {
        if (k % 4096 == 0 || !Valid) {
            Current = Exact(k);
            Step = Exact(1);
            Valid = true;
        } else {
            Current = Multiply(Current, Step);
        }
        return Current;
    }

private:
    std::complex<double> Exact(std::uint64_t k) const
    {
        // Reduce the angle in long double before taking sin and cos.
        const long double turns = std::fmod((long double)Cycles * (long double)k / (long double)Length, 1.0L);
        const long double angle = kTwoPi * turns;
        return {double(std::cos(angle)), double(std::sin(angle))};
    }

    double Cycles;
    std::uint64_t Length;
    std::complex<double> Current{1, 0};
    std::complex<double> Step{1, 0};
    bool Valid = false;
};

} // namespace

TConverter1Ch::TParams FloatParams(int inRate, int outRate, int filterType, bool minPhase)
{
    TConverter1Ch::TParams p;
    p.InSampleRate = inRate;
    p.OutSampleRate = outRate;
    p.InBitDepth = p.OutBitDepth = 64;
    p.InFloatPoint = p.OutFloatPoint = 1;
    p.FilterType = filterType;
    p.MinPhase = minPhase;
    p.BypassEqualRates = false;
    return p;
}

std::vector<double> MakeSignal(double rate, std::uint64_t count, double dc, const std::vector<TTone> &tones)
{
    // Each tone turns in long double and starts afresh from its exact phase
    // every kAnchorEvery samples: the rotation's rounding (a few 1e-19 per
    // step) stays below 1e-16 of the amplitude, under the rounding of the
    // double sample itself. The phase is reduced in whole turns first (Hz * i
    // modulo the rate, exact for whole-hertz tones); an angle formed
    // directly in long double is off by up to 1e-13 at DSD rates within 30
    // ms, and its sine takes the slow reduction of large arguments.
    constexpr std::uint64_t kAnchorEvery = 256;
    const long double rateL = rate;
    std::vector<double> x(count, dc);
    for (std::size_t t = 0; t < tones.size(); ++t) {
        const long double phase = 0.7L * (long double)(t * t + 1);
        const long double hz = tones[t].Hz;
        const double amplitude = tones[t].Amplitude;
        const long double stepAngle = kTwoPi * (std::fmod(hz, rateL) / rateL);
        const long double stepRe = std::cos(stepAngle);
        const long double stepIm = std::sin(stepAngle);
        for (std::uint64_t from = 0; from < count; from += kAnchorEvery) {
            const long double angle = kTwoPi * (std::fmod(hz * (long double)from, rateL) / rateL) + phase;
            long double re = std::cos(angle);
            long double im = std::sin(angle);
            const std::uint64_t to = std::min(count, from + kAnchorEvery);
            for (std::uint64_t i = from;;) {
                x[i] += amplitude * double(im);
                if (++i == to)
                    break;
                const long double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
        }
    }
    return x;
}

TStreamResult Run(TConverter1Ch &converter, const std::vector<double> &input, double ratio,
                  const std::vector<std::uint64_t> &blockSizes)
{
    return Run(converter, input.data(), input.size(), ratio, blockSizes);
}

TStreamResult Run(TConverter1Ch &converter, const double *input, std::uint64_t inputCount, double ratio,
                  const std::vector<std::uint64_t> &blockSizes, std::uint64_t enough)
{
    TStreamResult r;
    r.Expected = std::uint64_t(std::llround((long double)inputCount * (long double)ratio));
    r.HeldBackBound = converter.HeldBackBound();
    r.Output.reserve(std::size_t(r.Expected + r.HeldBackBound + 4096 * ratio + 64));

    // Grown, never cleared: the converter writes what it returns.
    std::unique_ptr<double[]> out;
    std::uint64_t outSize = 0;
    auto feed = [&](const double *block, std::uint64_t count) {
        const std::uint64_t capacity = converter.MaxOutputCount(count);
        if (capacity > outSize || !out) {
            outSize = std::max<std::uint64_t>(capacity, 1);
            out.reset(new double[std::size_t(outSize)]);
        }
        const std::int32_t got = converter.Convert4(out.get(), capacity, block, count);
        if (got < 0) {
            r.Failed = true;
            return;
        }
        if (std::uint64_t(got) > capacity)
            r.CallsWithinBound = false;
        if (converter.HeldOutputCount() != 0)
            r.NothingHeld = false;
        r.Output.insert(r.Output.end(), out.get(), out.get() + got);
    };

    const auto done = [&] { return enough > 0 && r.Output.size() >= enough; };
    std::uint64_t pos = 0;
    for (std::size_t b = 0; pos < inputCount && !r.Failed && !done(); ++b) {
        const std::uint64_t count = std::min<std::uint64_t>(blockSizes[b % blockSizes.size()], inputCount - pos);
        feed(input + pos, count);
        pos += count;
    }
    r.AfterInput = r.Output.size();

    const std::vector<double> zeros(1024, 0.0);
    // Bounded: the held-back tail is finite, so this ends long before.
    const std::uint64_t zeroLimit = std::uint64_t(double(r.HeldBackBound) / ratio) + 1 + 100 * zeros.size();
    while (r.Output.size() < r.Expected && r.FlushZeros < zeroLimit && !r.Failed && !done()) {
        feed(zeros.data(), zeros.size());
        r.FlushZeros += zeros.size();
    }
    if (r.Output.size() > r.Expected)
        r.Output.resize(std::size_t(r.Expected));
    return r;
}

TFit FitOnBin(const double *x, std::uint64_t n, double cycles)
{
    TRotor rotor(-cycles, n);
    std::complex<double> sum = 0;
    // Pairwise blocks keep the rounding of long sums small.
    std::complex<double> partial = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        partial += x[i] * rotor.At(i);
        if ((i & 1023) == 1023) {
            sum += partial;
            partial = 0;
        }
    }
    sum += partial;
    sum *= 2.0 / double(n);
    return {std::abs(sum), std::arg(sum)};
}

TFit FitSine(const double *x, std::uint64_t n, double cyclesPerSample, double *dc)
{
    // Normal equations of [cos sin 1], in long double.
    long double a[3][3] = {}, rhs[3] = {};
    TRotor rotor(cyclesPerSample * double(n), n);
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::complex<double> w = rotor.At(i);
        const long double basis[3] = {w.real(), w.imag(), 1.0L};
        for (int r = 0; r < 3; ++r) {
            rhs[r] += basis[r] * x[i];
            for (int c = 0; c < 3; ++c)
                a[r][c] += basis[r] * basis[c];
        }
    }
    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        for (int c = 0; c < 3; ++c)
            std::swap(a[col][c], a[pivot][c]);
        std::swap(rhs[col], rhs[pivot]);
        for (int r = col + 1; r < 3; ++r) {
            const long double f = a[r][col] / a[col][col];
            for (int c = col; c < 3; ++c)
                a[r][c] -= f * a[col][c];
            rhs[r] -= f * rhs[col];
        }
    }
    long double sol[3];
    for (int r = 2; r >= 0; --r) {
        long double s = rhs[r];
        for (int c = r + 1; c < 3; ++c)
            s -= a[r][c] * sol[c];
        sol[r] = s / a[r][r];
    }
    if (dc)
        *dc = double(sol[2]);
    // a*cos + b*sin = A*cos(angle - phi): A = |(a, b)|, phi = atan2(b, a);
    // phase of the cosine is -phi.
    return {double(std::hypot(sol[0], sol[1])), double(-std::atan2(sol[1], sol[0]))};
}

double MeasureFrequency(const double *x, std::uint64_t n, double rate, double nominalHz)
{
    double hz = nominalHz;
    const std::uint64_t half = n / 2;
    // Two rounds: the second starts from the first estimate.
    for (int round = 0; round < 2; ++round) {
        const TFit first = FitSine(x, half, hz / rate);
        const TFit second = FitSine(x + half, half, hz / rate);
        // At frequency hz the second half starts 2*pi*hz*half/rate later;
        // whatever more it advanced is the frequency error.
        const long double expected = kTwoPi * (long double)hz * (long double)half / (long double)rate;
        long double drift = (long double)second.Phase - (long double)first.Phase - expected;
        drift = std::remainder(drift, kTwoPi);
        hz += double(drift / kTwoPi * (long double)rate / (long double)half);
    }
    return hz;
}

double ResidualRms(const double *x, std::uint64_t n, double dc, const std::vector<double> &cycles,
                   const std::vector<TFit> &fits)
{
    std::vector<TRotor> rotors;
    std::vector<std::complex<double>> phasors;
    for (std::size_t t = 0; t < cycles.size(); ++t) {
        rotors.emplace_back(cycles[t], n);
        phasors.push_back(std::polar(fits[t].Amplitude, fits[t].Phase));
    }
    long double energy = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        double v = x[i] - dc;
        for (std::size_t t = 0; t < rotors.size(); ++t) {
            const std::complex<double> w = rotors[t].At(i);
            v -= w.real() * phasors[t].real() - w.imag() * phasors[t].imag();
        }
        energy += (long double)v * v;
    }
    return double(std::sqrt(energy / (long double)n));
}

double ToDb(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace ChainMeasure
