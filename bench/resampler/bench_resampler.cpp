// The same float64 stereo signal through libOstrand (FP kind) and libsoxr at
// its very-high-quality setting, 88.2 kHz to 44.1 kHz and to 176.4 kHz: time
// per minute of audio, passband ripple and alias (or image) rejection, side
// by side. Run by hand; nothing here is a test.

#include "resamplerbench.h"

#include "bench/common/benchargs.h"

#include <cstdio>

using namespace ResamplerBench;

namespace {

constexpr int kInRate = 88200;

} // namespace

int main(int argc, char **argv)
{
    bench::TArgs args("The FP kind against libsoxr VHQ on one float64 stereo signal, 88.2 kHz to 44.1 and\n"
                      "176.4 kHz: time per minute, passband ripple, alias or image rejection.");
    args.Read(argc, argv);
    std::printf("88200 Hz float64 stereo, blocks of %zu frames\n", kBlock);
    std::printf("%-9s %-18s %14s %12s %20s\n", "out Hz", "resampler", "s per minute", "ripple dB", "rejection dB");
    for (int outRate : {44100, 176400}) {
        const char *kindOfRejection = outRate < kInRate ? "alias" : "image";
        // 20 s timed; alias tones spread over 26 to 43.5 kHz.
        const auto measure = [outRate](const TResampler &resample) {
            return Measure(kInRate, outRate, resample, 20, {26000, 29000, 33000, 37000, 41000, 43500});
        };
        const TFigures ours = measure([outRate](const TChannels &in) {
            return RunOstrand(kInRate, outRate, TConverter1Ch::KindFP, false, in);
        });
        const TFigures soxr = measure([outRate](const TChannels &in) { return RunSoxr(kInRate, outRate, in); });
        std::printf("%-9d %-18s %14.3f %12.2e %14.1f (%s)\n", outRate, "libOstrand FP", ours.SecondsPerMinute,
                    ours.RippleDb, ours.RejectionDb, kindOfRejection);
        std::printf("%-9d %-18s %14.3f %12.2e %14.1f (%s)\n", outRate, "libsoxr VHQ", soxr.SecondsPerMinute,
                    soxr.RippleDb, soxr.RejectionDb, kindOfRejection);
    }
    return 0;
}
