// The conversions users ask for most, through every filter kind's chains
// (plain in linear and minimum phase, Fs2, Fs100, FP, FPtrans) and libsoxr at
// its very-high-quality setting in the same run: 44.1 to 96 kHz, 96 to 44.1 kHz, 192 to 48 kHz, 48 to 44.1 kHz,
// 2.8224 MHz (DSD64 rate, multi-bit test signals) to 88.2 kHz and 44.1 kHz to
// 5.6448 MHz.
//
// Time per minute of stereo audio, conversion only (creation included,
// output buffers sized once, nothing collected): processor time of both
// channels one after the other on one thread, its ratio to libsoxr's on one
// thread, and the wall time with one thread per channel. Then passband ripple (100 Hz to 19.5 kHz) and
// alias rejection (image rejection where the rate rises). FPtrans plays 55/54
// longer and lower: its tones go in 55/54 higher so that they come out where
// the others' do. A job whose member has no chain yet prints so.
//
//   bench_resampler_jobs [seconds] [in:out ...]
//
// seconds: length of the timed signal (default 10); in:out: only these jobs.
// Run by hand; nothing here is a test.

#include "resamplerbench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <time.h>

using namespace ResamplerBench;

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the calling thread: the one-thread figures stay
// comparable on a machine that other work keeps busy.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One channel: create, then every block into one output buffer sized once.
// False when the kind has no chain for the job.
bool ConvertChannel(int in, int out, int type, bool minPhase, const std::vector<double> &x)
{
    TConverter1Ch::TParams p = FloatParams(in, out, type, minPhase);
    TConverter1Ch c;
    if (!c.Create(p))
        return false;
    const std::uint64_t room = c.MaxOutputCount(kBlock);
    std::vector<double> y(room);
    for (std::size_t pos = 0; pos < x.size(); pos += kBlock) {
        const std::size_t n = std::min(kBlock, x.size() - pos);
        if (c.Convert4(y.data(), room, x.data() + pos, n) < 0)
            return false;
    }
    return true;
}

struct TTimes
{
    bool Made = false;
    double Single = 0;  // seconds per stereo minute, one thread
    double Wall = 0;    // the same with a thread per channel
};

TTimes TimeOstrand(int in, int out, int type, bool minPhase, const TChannels &x, double seconds)
{
    TTimes t;
    double start = ThreadSeconds();
    for (const auto &channel : x)
        if (!ConvertChannel(in, out, type, minPhase, channel))
            return t;
    t.Single = (ThreadSeconds() - start) * 60.0 / seconds;
    start = Now();
    std::vector<std::thread> threads;
    for (const auto &channel : x)
        threads.emplace_back([&, type, minPhase] { ConvertChannel(in, out, type, minPhase, channel); });
    for (auto &thread : threads)
        thread.join();
    t.Wall = (Now() - start) * 60.0 / seconds;
    t.Made = true;
    return t;
}

// libsoxr, very high quality, one thread, both channels in one object, the
// same blocks into one output buffer sized once, drained at the end.
double TimeSoxr(int in, int out, const TChannels &x, double seconds)
{
    const double start = ThreadSeconds();
    StreamSoxr(in, out, x, 1, [](const TChannels &, std::size_t) {});
    return (ThreadSeconds() - start) * 60.0 / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 10;
    std::vector<std::pair<int, int>> pairs = {{44100, 96000}, {96000, 44100},  {192000, 48000},
                                              {48000, 44100}, {2822400, 88200}, {44100, 5644800}};
    std::vector<std::pair<int, int>> chosen;
    for (int i = 1; i < argc; ++i) {
        if (std::strchr(argv[i], ':')) {
            chosen.emplace_back(std::atoi(argv[i]), std::atoi(std::strchr(argv[i], ':') + 1));
        } else {
            seconds = std::atof(argv[i]);
            if (!(seconds > 0)) {
                std::fprintf(stderr, "usage: %s [seconds] [in:out ...]\n", argv[0]);
                return 2;
            }
        }
    }
    if (!chosen.empty())
        pairs = chosen;

    std::printf("float64 stereo, %.3g s timed per job, blocks of %zu frames; every filter kind against libsoxr VHQ\n",
                seconds, kBlock);
    std::printf("s per minute: conversion only, creation included; 1 thr: processor time, both channels on one "
                "thread (libsoxr too); x soxr: that over libsoxr's; thr: wall time with a thread per channel\n");
    std::printf("%-9s %-9s %-20s %12s %9s %12s %10s %20s\n", "in Hz", "out Hz", "resampler", "s/min 1 thr",
                "x soxr", "s/min thr", "ripple dB", "rejection dB");
    for (const auto &pair : pairs) {
        const int in = pair.first, out = pair.second;
        const char *kind = out < in ? "alias" : "image";
        const TChannels x = {DenseSignal(in, seconds * in, 1), DenseSignal(in, seconds * in, 2)};
        const double soxrTime = TimeSoxr(in, out, x, seconds);
        const struct {
            const char *Name;
            int Type;
            bool MinPhase;
        } kinds[] = {{"libOstrand linear", 0, false}, {"libOstrand minimum", 0, true},
                     {"libOstrand Fs2", 1, false},    {"libOstrand Fs100", 2, false},
                     {"libOstrand FP", 3, false},     {"libOstrand FPtrans", TConverter1Ch::KindFPtrans, false}};
        for (const auto &k : kinds) {
            const TTimes t = TimeOstrand(in, out, k.Type, k.MinPhase, x, seconds);
            const double pitch = k.Type == TConverter1Ch::KindFPtrans ? 54.0 / 55.0 : 1.0;
            const TFigures f = Measure(
                in, out, [=](const TChannels &s) { return RunOstrand(in, out, k.Type, k.MinPhase, s); }, 0,
                SpreadAliasHz(in, out, pitch), pitch);
            if (!t.Made || !f.Made)
                std::printf("%-9d %-9d %-20s %12s\n", in, out, k.Name, "no chain yet");
            else
                std::printf("%-9d %-9d %-20s %12.3f %9.2f %12.3f %10.2e %14.1f (%s)\n", in, out, k.Name, t.Single,
                            t.Single / soxrTime, t.Wall, f.RippleDb, f.RejectionDb, kind);
            std::fflush(stdout);
        }
        const TFigures sf = Measure(
            in, out, [=](const TChannels &s) { return RunSoxr(in, out, s); }, 0, SpreadAliasHz(in, out));
        std::printf("%-9d %-9d %-20s %12.3f %9.2f %12s %10.2e %14.1f (%s)\n", in, out, "libsoxr VHQ", soxrTime, 1.0,
                    "-", sf.RippleDb, sf.RejectionDb, kind);
        std::fflush(stdout);
    }
    return 0;
}
