// The table-driven chains of the plain kind, linear and minimum phase,
// against libsoxr at its very-high-quality setting in the same run: 88.2 kHz
// to 44.1 and 192 kHz, 2.8224 MHz (the DSD64 rate, multi-bit test signals)
// to 88.2 and 176.4 kHz. Time per minute of stereo audio, passband ripple
// (100 Hz to 19.5 kHz) and alias rejection (image rejection where the rate
// rises), side by side. Run by hand; nothing here is a test.

#include "resamplerbench.h"

#include "bench/common/benchargs.h"

#include <cstdio>

using namespace ResamplerBench;

int main(int argc, char **argv)
{
    bench::TArgs args("The plain kind's table chains, linear and minimum phase, against libsoxr VHQ: time per\n"
                      "minute, passband ripple, alias or image rejection.");
    args.Read(argc, argv);
    std::printf("float64 stereo, blocks of %zu frames; plain kind against libsoxr VHQ\n", kBlock);
    std::printf("%-9s %-9s %-22s %14s %12s %20s\n", "in Hz", "out Hz", "resampler", "s per minute", "ripple dB",
                "rejection dB");
    const int pairs[][2] = {{88200, 44100}, {88200, 192000}, {2822400, 88200}, {2822400, 176400}};
    for (const auto &pair : pairs) {
        const int in = pair[0], out = pair[1];
        const char *kind = out < in ? "alias" : "image";
        // 10 s timed.
        const auto measure = [=](const TResampler &resample) {
            return Measure(in, out, resample, 10, SpreadAliasHz(in, out));
        };
        const TFigures lin = measure([=](const TChannels &x) { return RunOstrand(in, out, 0, false, x); });
        const TFigures min = measure([=](const TChannels &x) { return RunOstrand(in, out, 0, true, x); });
        const TFigures soxr = measure([=](const TChannels &x) { return RunSoxr(in, out, x); });
        const struct {
            const char *Name;
            const TFigures &Figures;
        } rows[] = {{"libOstrand linear", lin}, {"libOstrand minimum", min}, {"libsoxr VHQ", soxr}};
        for (const auto &row : rows)
            std::printf("%-9d %-9d %-22s %14.3f %12.2e %14.1f (%s)\n", in, out, row.Name,
                        row.Figures.SecondsPerMinute, row.Figures.RippleDb, row.Figures.RejectionDb, kind);
    }
    return 0;
}
