// The conversions users ask for most, through every filter kind's chains
// (plain in linear and minimum phase, Fs2, Fs100, FP, FPtrans) and libsoxr at
// its very-high-quality setting in the same run: 44.1 to 96 kHz, 96 to 44.1 kHz, 192 to 48 kHz, 48 to 44.1 kHz,
// 2.8224 MHz (DSD64 rate, multi-bit test signals) to 88.2 kHz and 44.1 kHz to
// 5.6448 MHz. Time per minute of stereo audio, passband ripple (100 Hz to
// 19.5 kHz) and alias rejection (image rejection where the rate rises), side
// by side. FPtrans plays 55/54 longer and lower: its tones go in 55/54 higher
// so that they come out where the others' do. A job whose member has no chain
// yet prints so. Run by hand; nothing here is a test.

#include "resamplerbench.h"

#include <cstdio>

using namespace ResamplerBench;

int main()
{
    std::printf("float64 stereo, blocks of %zu frames; every filter kind against libsoxr VHQ\n", kBlock);
    std::printf("%-9s %-9s %-22s %14s %12s %20s\n", "in Hz", "out Hz", "resampler", "s per minute", "ripple dB",
                "rejection dB");
    const int pairs[][2] = {{44100, 96000}, {96000, 44100}, {192000, 48000},
                            {48000, 44100}, {2822400, 88200}, {44100, 5644800}};
    for (const auto &pair : pairs) {
        const int in = pair[0], out = pair[1];
        const char *kind = out < in ? "alias" : "image";
        struct TRow
        {
            const char *Name;
            TFigures Figures;
        };
        // 10 s timed.
        const auto ostrand = [=](int type, bool minPhase) {
            const double pitch = type == TConverter1Ch::KindFPtrans ? 54.0 / 55.0 : 1.0;
            return Measure(
                in, out, [=](const TChannels &x) { return RunOstrand(in, out, type, minPhase, x); }, 10,
                SpreadAliasHz(in, out, pitch), pitch);
        };
        const TRow rows[] = {
            {"libOstrand linear", ostrand(0, false)},
            {"libOstrand minimum", ostrand(0, true)},
            {"libOstrand Fs2", ostrand(1, false)},
            {"libOstrand Fs100", ostrand(2, false)},
            {"libOstrand FP", ostrand(3, false)},
            {"libOstrand FPtrans", ostrand(TConverter1Ch::KindFPtrans, false)},
            {"libsoxr VHQ",
             Measure(in, out, [=](const TChannels &x) { return RunSoxr(in, out, x); }, 10, SpreadAliasHz(in, out))},
        };
        for (const auto &row : rows) {
            if (!row.Figures.Made)
                std::printf("%-9d %-9d %-22s %14s\n", in, out, row.Name, "no chain yet");
            else
                std::printf("%-9d %-9d %-22s %14.3f %12.2e %14.1f (%s)\n", in, out, row.Name,
                            row.Figures.SecondsPerMinute, row.Figures.RippleDb, row.Figures.RejectionDb, kind);
        }
    }
    return 0;
}
