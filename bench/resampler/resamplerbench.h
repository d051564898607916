#pragma once

// What the resampler benchmarks share: the signal they time, libOstrand and
// libsoxr (very high quality) run the same way on it, and the figures they
// put side by side.

#include "chainmeasure.h"
#include "tconverter1ch.h"

#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace ResamplerBench {

using namespace ChainMeasure;

constexpr std::size_t kBlock = 8192;
using TChannels = std::vector<std::vector<double>>;
using TResampler = std::function<TChannels(const TChannels &)>;

// White noise at -26 dBFS with three tones: content everywhere up to the
// input Nyquist frequency, cheap to make.
inline std::vector<double> DenseSignal(double rate, double frames, std::uint32_t seed)
{
    std::vector<double> x(static_cast<std::size_t>(frames));
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < x.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = (double(state) / 4294967296.0 - 0.5) * 0.1;
        const double t = double(i) / rate;
        x[i] = noise + 0.2 * std::sin(2 * M_PI * 440 * t) + 0.1 * std::sin(2 * M_PI * 5100 * t)
               + 0.05 * std::sin(2 * M_PI * 17000 * t);
    }
    return x;
}

// Output samples per input sample of a filter kind: the transposing kind
// makes 55/54 more.
inline double KindRatio(int inRate, int outRate, int filterType)
{
    return double(outRate) / inRate * (filterType == TConverter1Ch::KindFPtrans ? 55.0 / 54.0 : 1.0);
}

// Every channel through its own converter in blocks of kBlock frames, then
// zeros until the ideal length is out. Empty where the kind has no chain.
inline TChannels RunOstrand(int inRate, int outRate, int filterType, bool minPhase, const TChannels &in)
{
    TChannels out(in.size());
    const double ratio = KindRatio(inRate, outRate, filterType);
    for (std::size_t ch = 0; ch < in.size(); ++ch) {
        TConverter1Ch::TParams p = FloatParams(inRate, outRate, filterType, minPhase);
        TConverter1Ch c;
        if (!c.Create(p)) {
            std::fprintf(stderr, "create failed: %s\n", qPrintable(c.ErrorText));
            return {};
        }
        out[ch] = Run(c, in[ch], ratio, {kBlock}).Output;
    }
    return out;
}

// Output room per channel that StreamSoxr gives libsoxr for a block.
inline std::size_t SoxrRoom(int inRate, int outRate)
{
    return std::size_t(double(kBlock) * outRate / inRate) * 2 + 4096;
}

// libsoxr at its very-high-quality setting over the same blocks, drained at
// the end; each batch of output (buffers, samples per channel) goes to
// collect. threads: 0 for libsoxr's default. given: the output buffers,
// SoxrRoom each (made here where null). False when it cannot start.
inline bool StreamSoxr(int inRate, int outRate, const TChannels &in, unsigned threads,
                       const std::function<void(const TChannels &, std::size_t)> &collect, TChannels *given = nullptr)
{
    const unsigned channels = unsigned(in.size());
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_S, SOXR_FLOAT64_S);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(threads);
    soxr_t soxr = soxr_create(inRate, outRate, channels, &error, &io, &quality, &runtime);
    if (error) {
        std::fprintf(stderr, "soxr: %s\n", error);
        return false;
    }
    const std::size_t frames = in[0].size();
    const std::size_t room = SoxrRoom(inRate, outRate);
    TChannels made;
    if (!given)
        made.assign(channels, std::vector<double>(room));
    TChannels &buf = given ? *given : made;
    std::vector<const double *> ins(channels);
    std::vector<double *> outs(channels);
    for (unsigned ch = 0; ch < channels; ++ch)
        outs[ch] = buf[ch].data();
    std::size_t pos = 0;
    while (pos < frames) {
        const std::size_t n = std::min(kBlock, frames - pos);
        for (unsigned ch = 0; ch < channels; ++ch)
            ins[ch] = in[ch].data() + pos;
        std::size_t used = 0, done = 0;
        soxr_process(soxr, ins.data(), n, &used, outs.data(), room, &done);
        collect(buf, done);
        pos += used;
    }
    for (;;) {
        std::size_t done = 0;
        soxr_process(soxr, nullptr, 0, nullptr, outs.data(), room, &done);
        if (done == 0)
            break;
        collect(buf, done);
    }
    soxr_delete(soxr);
    return true;
}

// StreamSoxr's output collected and cut to the ideal length.
inline TChannels RunSoxr(int inRate, int outRate, const TChannels &in)
{
    TChannels out(in.size());
    const auto collect = [&out](const TChannels &buf, std::size_t done) {
        for (std::size_t ch = 0; ch < buf.size(); ++ch)
            out[ch].insert(out[ch].end(), buf[ch].begin(), buf[ch].begin() + std::ptrdiff_t(done));
    };
    if (!StreamSoxr(inRate, outRate, in, 0, collect))
        return {};
    const std::size_t expected = std::size_t(std::llround(double(in[0].size()) * outRate / inRate));
    for (auto &ch : out)
        if (ch.size() > expected)
            ch.resize(expected);
    return out;
}

struct TFigures
{
    bool Made = false;
    double SecondsPerMinute = 0;
    double RippleDb = 0;
    double RejectionDb = 0;
};

// Time per minute of a dense stereo signal (speedSeconds of it; none timed
// for 0), passband
// ripple of whole-cycle tones over 50 ms after 100 ms, and alias rejection
// (aliasHz: tones between the output and the input Nyquist frequency) or,
// where the rate rises, image rejection. pitch: output frequency over input
// frequency on playback (54/55 for FPtrans, else 1).
inline TFigures Measure(int inRate, int outRate, const TResampler &resample, double speedSeconds,
                        const std::vector<double> &aliasHz, double pitch = 1.0)
{
    TFigures f;
    const double inRateD = inRate;
    if (speedSeconds > 0) {
        const TChannels speedIn = {DenseSignal(inRateD, speedSeconds * inRateD, 1),
                                   DenseSignal(inRateD, speedSeconds * inRateD, 2)};
        const auto start = std::chrono::steady_clock::now();
        const TChannels speedOut = resample(speedIn);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (speedOut.empty())
            return f;
        f.SecondsPerMinute = seconds * 60.0 / speedSeconds;
    }
    f.Made = true;

    const double outRateD = outRate;
    const std::uint64_t begin = std::uint64_t(0.1 * outRateD);
    const std::uint64_t section = std::uint64_t(0.05 * outRateD);
    const std::vector<double> hz = {100, 1000, 3000, 6000, 9000, 12000, 15000, 17000, 18500, 19500};
    std::vector<TTone> tones;
    for (double h : hz)
        tones.push_back({h / pitch, 0.05});
    const TChannels pass = resample({MakeSignal(inRateD, std::uint64_t(0.2 * inRateD), 0, tones)});
    if (pass.empty()) {
        f.Made = false;
        return f;
    }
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

    if (outRate / pitch < inRate) {
        std::vector<TTone> stop;
        for (double h : aliasHz)
            stop.push_back({h, 0.1});
        const TChannels alias = resample({MakeSignal(inRateD, std::uint64_t(0.2 * inRateD), 0, stop)});
        long double energy = 0;
        for (std::uint64_t i = 0; i < section; ++i)
            energy += (long double)alias[0][begin + i] * alias[0][begin + i];
        f.RejectionDb = -ToDb(double(std::sqrt(energy / section)) / (0.1 / std::sqrt(2.0)));
    } else {
        // What is left after removing the passband tones.
        const double residual = ResidualRms(pass[0].data() + begin, section, 0, cycles, fits);
        f.RejectionDb = -ToDb(residual / (0.05 / std::sqrt(2.0)));
    }
    return f;
}

// Six alias tones spread over the band between the output and the input
// Nyquist frequency (pitch as for Measure).
inline std::vector<double> SpreadAliasHz(int inRate, int outRate, double pitch = 1.0)
{
    std::vector<double> hz;
    const double from = outRate / pitch / 2, to = inRate / 2.0;
    for (int k = 0; k < 6; ++k)
        hz.push_back(std::round((from + (to - from) * (0.04 + 0.18 * k)) / 100) * 100);
    return hz;
}

} // namespace ResamplerBench
