// The same float64 stereo signal through libOstrand (FP kind) and libsoxr at
// its very-high-quality setting, 88.2 kHz to 44.1 kHz and to 176.4 kHz: time
// per minute of audio, passband ripple and alias (or image) rejection, side
// by side. Run by hand; nothing here is a test.

#include "chainmeasure.h"
#include "tconverter1ch.h"

#include <soxr.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ChainMeasure;

namespace {

constexpr double kInRate = 88200;
constexpr std::size_t kBlock = 8192;

// White noise at -26 dBFS with three tones: content everywhere up to the input
// Nyquist frequency, cheap to make.
std::vector<double> DenseSignal(double frames, std::uint32_t seed)
{
    std::vector<double> x(static_cast<std::size_t>(frames));
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < x.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = (double(state) / 4294967296.0 - 0.5) * 0.1;
        const double t = double(i) / kInRate;
        x[i] = noise + 0.2 * std::sin(2 * M_PI * 440 * t) + 0.1 * std::sin(2 * M_PI * 5100 * t)
               + 0.05 * std::sin(2 * M_PI * 17000 * t);
    }
    return x;
}

using TResampler = std::function<std::vector<std::vector<double>>(const std::vector<std::vector<double>> &)>;

// Both channels through two converters, blocks of kBlock frames, then zeros
// until the ideal length is out.
std::vector<std::vector<double>> RunOstrand(int outRate, const std::vector<std::vector<double>> &in)
{
    std::vector<std::vector<double>> out(in.size());
    const double ratio = outRate / kInRate;
    for (std::size_t ch = 0; ch < in.size(); ++ch) {
        TConverter1Ch::TParams p;
        p.InSampleRate = int(kInRate);
        p.OutSampleRate = outRate;
        p.InBitDepth = p.OutBitDepth = 64;
        p.InFloatPoint = p.OutFloatPoint = 1;
        p.FilterType = 3;
        TConverter1Ch c;
        if (!c.Create(p)) {
            std::fprintf(stderr, "create failed: %s\n", qPrintable(c.ErrorText));
            return {};
        }
        const TStreamResult r = Run(c, in[ch], ratio, {kBlock});
        out[ch] = r.Output;
    }
    return out;
}

std::vector<std::vector<double>> RunSoxr(int outRate, const std::vector<std::vector<double>> &in)
{
    const unsigned channels = unsigned(in.size());
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_S, SOXR_FLOAT64_S);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_t soxr = soxr_create(kInRate, outRate, channels, &error, &io, &quality, nullptr);
    if (error) {
        std::fprintf(stderr, "soxr: %s\n", error);
        return {};
    }
    const std::size_t frames = in[0].size();
    const std::size_t expected = std::size_t(std::llround(double(frames) * outRate / kInRate));
    std::vector<std::vector<double>> out(channels);
    std::vector<std::vector<double>> buf(channels, std::vector<double>(kBlock * 4 + 64));
    std::vector<const double *> ins(channels);
    std::vector<double *> outs(channels);
    for (unsigned ch = 0; ch < channels; ++ch)
        outs[ch] = buf[ch].data();
    std::size_t pos = 0;
    auto collect = [&](std::size_t done) {
        for (unsigned ch = 0; ch < channels; ++ch)
            out[ch].insert(out[ch].end(), buf[ch].begin(), buf[ch].begin() + done);
    };
    while (pos < frames) {
        const std::size_t n = std::min(kBlock, frames - pos);
        for (unsigned ch = 0; ch < channels; ++ch)
            ins[ch] = in[ch].data() + pos;
        std::size_t used = 0, done = 0;
        soxr_process(soxr, ins.data(), n, &used, outs.data(), buf[0].size(), &done);
        collect(done);
        pos += used;
    }
    for (;;) {
        std::size_t done = 0;
        soxr_process(soxr, nullptr, 0, nullptr, outs.data(), buf[0].size(), &done);
        if (done == 0)
            break;
        collect(done);
    }
    soxr_delete(soxr);
    for (auto &ch : out)
        if (ch.size() > expected)
            ch.resize(expected);
    return out;
}

struct TFigures
{
    double SecondsPerMinute = 0;
    double RippleDb = 0;
    double RejectionDb = 0;
};

TFigures Measure(int outRate, const TResampler &resample)
{
    TFigures f;
    // Speed: 20 s of a dense stereo signal.
    const std::vector<std::vector<double>> speedIn = {DenseSignal(20 * kInRate, 1), DenseSignal(20 * kInRate, 2)};
    const auto start = std::chrono::steady_clock::now();
    const auto speedOut = resample(speedIn);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (speedOut.empty())
        return f;
    f.SecondsPerMinute = seconds * 60.0 / 20.0;

    // Ripple: whole-cycle tones over 50 ms after 100 ms.
    const double outRateD = outRate;
    const std::uint64_t begin = std::uint64_t(0.1 * outRateD);
    const std::uint64_t section = std::uint64_t(0.05 * outRateD);
    const std::vector<double> hz = {100, 1000, 3000, 6000, 9000, 12000, 15000, 17000, 18500, 19500};
    std::vector<TTone> tones;
    for (double h : hz)
        tones.push_back({h, 0.05});
    const auto pass = resample({MakeSignal(kInRate, std::uint64_t(0.2 * kInRate), 0, tones)});
    double lo = 1e9, hi = -1e9;
    std::vector<double> cycles;
    std::vector<TFit> fits;
    for (double h : hz) {
        cycles.push_back(h * 0.05);
        fits.push_back(FitOnBin(pass[0].data() + begin, section, cycles.back()));
        const double dB = ToDb(fits.back().Amplitude / 0.05);
        lo = std::min(lo, dB);
        hi = std::max(hi, dB);
    }
    f.RippleDb = hi - lo;

    if (outRate < kInRate) {
        // Alias rejection: tones between the output and input Nyquist.
        std::vector<TTone> stop;
        for (double h : {26000.0, 29000.0, 33000.0, 37000.0, 41000.0, 43500.0})
            stop.push_back({h, 0.1});
        const auto alias = resample({MakeSignal(kInRate, std::uint64_t(0.2 * kInRate), 0, stop)});
        long double energy = 0;
        for (std::uint64_t i = 0; i < section; ++i)
            energy += (long double)alias[0][begin + i] * alias[0][begin + i];
        f.RejectionDb = -ToDb(double(std::sqrt(energy / section)) / (0.1 / std::sqrt(2.0)));
    } else {
        // Image rejection: what is left after removing the passband tones.
        const double residual = ResidualRms(pass[0].data() + begin, section, 0, cycles, fits);
        f.RejectionDb = -ToDb(residual / (0.05 / std::sqrt(2.0)));
    }
    return f;
}

} // namespace

int main()
{
    std::printf("88200 Hz float64 stereo, blocks of %zu frames\n", kBlock);
    std::printf("%-9s %-18s %14s %12s %20s\n", "out Hz", "resampler", "s per minute", "ripple dB", "rejection dB");
    for (int outRate : {44100, 176400}) {
        const char *kindOfRejection = outRate < kInRate ? "alias" : "image";
        const TFigures ours = Measure(outRate, [outRate](const auto &in) { return RunOstrand(outRate, in); });
        const TFigures soxr = Measure(outRate, [outRate](const auto &in) { return RunSoxr(outRate, in); });
        std::printf("%-9d %-18s %14.3f %12.2e %14.1f (%s)\n", outRate, "libOstrand FP", ours.SecondsPerMinute,
                    ours.RippleDb, ours.RejectionDb, kindOfRejection);
        std::printf("%-9d %-18s %14.3f %12.2e %14.1f (%s)\n", outRate, "libsoxr VHQ", soxr.SecondsPerMinute,
                    soxr.RippleDb, soxr.RejectionDb, kindOfRejection);
    }
    return 0;
}
