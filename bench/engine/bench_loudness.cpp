// Integrated loudness of 10 minutes of 24-bit / 96 kHz stereo: TMeasure1770
// against libebur128 on the same samples in the same run. The samples are
// made here (deterministic, programme-like: band-limited noise and tones
// whose level changes every few seconds) and handed to both meters block by
// block, as a 24-bit file reader would: planar doubles at integer full scale
// for ours, interleaved 32-bit integers (24-bit value << 8) for libebur128.
// Only the meters' own calls are timed.
//
// Usage: bench_loudness [minutes]
#include "engine/dsp/tmeasure1770.h"

#include "bench/common/benchargs.h"

#include <ebur128.h>

#include <QDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Converts clock ticks to seconds as a double, so fractions are kept.
double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char **argv)
{
    double minutes = 10.0;
    bench::TArgs args("Integrated loudness of 24-bit / 96 kHz stereo through TMeasure1770 and libebur128 on\n"
                      "the same samples; only the meters' calls are timed.");
    args.Number("minutes", &minutes, "length of the signal (default 10)");
    args.Read(argc, argv);
    const unsigned rate = 96000;
    const unsigned channels = 2;
    const unsigned block = 16384;  // frames per call
    // Ten minutes give 10 x 60 x 96000 = 57,600,000 frames; the cast drops any part of a frame.
    const long long totalFrames = (long long)(minutes * 60.0 * rate);
    const double fullScale = 8388608.0;  // 2^23

    TMeasure1770 ours;
    TMeasure1770::TParams params;
    params.BitDepth = 24;
    params.FloatPoint = false;
    params.SampleRate = rate;
    // The labels follow the order of the rows passed to AddInputSamples: left first, then right.
    params.ChannelLabels = {QStringLiteral("LF"), QStringLiteral("RF")};
    params.TempPath = QDir::tempPath();
    if (!ours.Create(params)) {
        std::fprintf(stderr, "TMeasure1770::Create failed\n");
        return 1;
    }
    ebur128_state *theirs = ebur128_init(channels, rate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA);
    if (!theirs) {
        std::fprintf(stderr, "ebur128_init failed\n");
        return 1;
    }

    std::vector<std::vector<double>> planar(channels, std::vector<double>(block));
    // These pointers go into planar's buffers, so planar must not be resized while they are in
    // use. The same buffers are refilled for every block.
    std::vector<double *> rows = {planar[0].data(), planar[1].data()};
    std::vector<int> interleaved(std::size_t(block) * channels);
    // The fixed seed repeats the signal from run to run. The order of the draws is part of that:
    // an extra draw changes everything after it.
    std::mt19937_64 rng(20261213);
    std::normal_distribution<double> noise(0.0, 1.0);
    // Filter state, level and next change live outside the block loop, so the signal runs on
    // across block borders.
    double lowpassL = 0.0, lowpassR = 0.0;
    double level_dB = -20.0;
    // Zero makes the very first frame draw a level, which replaces the starting -20 dB.
    long long nextLevelChange = 0;

    Clock::duration oursTime{}, theirsTime{};
    for (long long done = 0; done < totalFrames; done += block) {
        // The last block may be shorter: 57,600,000 frames make 3515 full blocks and one of
        // 10,240.
        const unsigned n = unsigned(std::min<long long>(block, totalFrames - done));
        for (unsigned i = 0; i < n; ++i) {
            const long long t = done + i;
            if (t >= nextLevelChange) {
                // The level falls between -38 and -8 dB, an amplitude of about 0.013 to 0.4, and
                // holds for 2 to 8 s, which is 192,000 to 768,000 frames.
                level_dB = -38.0 + 30.0 * std::uniform_real_distribution<double>(0.0, 1.0)(rng);
                nextLevelChange = t + (long long)(rate * (2.0 + 6.0 * std::uniform_real_distribution<double>(0.0, 1.0)(rng)));
            }
            const double amplitude = std::pow(10.0, level_dB / 20.0);
            // A one-pole low-pass per channel with its own noise, so the channels differ while the
            // tone is common to both.
            lowpassL = 0.9 * lowpassL + 0.1 * noise(rng);
            lowpassR = 0.9 * lowpassR + 0.1 * noise(rng);
            // The phase comes from the absolute frame number, so the tone does not jump between
            // blocks.
            const double tone = std::sin(2.0 * M_PI * 440.0 * double(t) / rate);
            const double values[2] = {amplitude * (0.5 * tone + 1.2 * lowpassL), amplitude * (0.5 * tone + 1.2 * lowpassR)};
            for (unsigned c = 0; c < channels; ++c) {
                // The upper limit is one step below full scale: 1.0 would round to 8388608, one
                // more than 24 bits hold, while -1.0 gives the valid -8388608.
                const long sample = std::lround(std::max(-1.0, std::min(values[c], 1.0 - 1.0 / fullScale)) * fullScale);
                planar[c][i] = double(sample);
                // Moves the 24-bit value to the top of 32 bits. The extremes still fit: -8388608 x
                // 256 is exactly the smallest int.
                interleaved[std::size_t(i) * channels + c] = int(sample * 256);
            }
        }
        // The clock starts after the block is synthesised, so making the signal counts for neither
        // meter.
        auto start = Clock::now();
        if (!ours.AddInputSamples(rows.data(), channels, n)) {
            std::fprintf(stderr, "TMeasure1770::AddInputSamples refused a block\n");
            return 1;
        }
        oursTime += Clock::now() - start;
        start = Clock::now();
        if (ebur128_add_frames_int(theirs, interleaved.data(), n) != EBUR128_SUCCESS) {
            std::fprintf(stderr, "ebur128_add_frames_int failed\n");
            return 1;
        }
        theirsTime += Clock::now() - start;
    }

    // Working out the final figures is part of a meter's job, so each query is added to that
    // meter's total.
    auto start = Clock::now();
    TGateLoudness1770::TLoudnessParams result;
    ours.GetIntegratedParams(result);
    oursTime += Clock::now() - start;

    start = Clock::now();
    double theirsIntegrated = 0.0, theirsRange = 0.0;
    // The range is only queried when the loudness succeeded; a figure not obtained stays 0 and the
    // row is marked as an error.
    const bool theirsOk = ebur128_loudness_global(theirs, &theirsIntegrated) == EBUR128_SUCCESS
                          && ebur128_loudness_range(theirs, &theirsRange) == EBUR128_SUCCESS;
    theirsTime += Clock::now() - start;
    ebur128_destroy(&theirs);

    std::printf("%.1f min of 24-bit/%u Hz stereo (%lld frames), blocks of %u frames\n", minutes, rate, totalFrames, block);
    std::printf("%-12s %10s %14s %12s\n", "meter", "time s", "integrated", "range LU");
    std::printf("%-12s %10.3f %14.3f %12.3f%s\n", "TMeasure1770", Seconds(oursTime), double(result.Integrated),
                double(result.Range), result.IntegratedValid ? "" : "  (no value)");
    std::printf("%-12s %10.3f %14.3f %12.3f%s\n", "libebur128", Seconds(theirsTime), theirsIntegrated, theirsRange,
                theirsOk ? "" : "  (error)");
    // A positive difference means ours reads louder; a time ratio below 1 means ours was faster.
    std::printf("difference of integrated loudness: %.4f LU; time ratio ours/libebur128: %.2f\n",
                double(result.Integrated) - theirsIntegrated, Seconds(oursTime) / Seconds(theirsTime));
    return 0;
}
