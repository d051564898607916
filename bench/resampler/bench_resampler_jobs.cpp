// The conversions users ask for most, through every filter kind's chains
// (plain in linear and minimum phase, Fs2, Fs100, FP, FPtrans) and libsoxr at
// its very-high-quality setting in the same run: 44.1 to 96 kHz, 96 to 44.1 kHz, 192 to 48 kHz, 48 to 44.1 kHz,
// 2.8224 MHz (DSD64 rate, multi-bit test signals) to 88.2 kHz and 44.1 kHz to
// 5.6448 MHz.
//
// Time per minute of stereo audio, conversion only (creation included,
// output buffers sized once, nothing collected): processor time of both
// channels one after the other on one thread, its ratio to libsoxr's on one
// thread, and the wall time of the worker's channel threads (one per
// channel, engine/tchannelthreads.h). Then passband ripple (100 Hz to 19.5
// kHz) and alias rejection (image rejection where the rate rises). FPtrans
// plays 55/54 longer and lower: its tones go in 55/54 higher so that they
// come out where the others' do. A job whose member has no chain yet prints so.
//
//   bench_resampler_jobs [--rounds n] [seconds] [in:out ...]
//   bench_resampler_jobs --start [in:out ...]
//   bench_resampler_jobs --stages [seconds] [in:out ...]
//   --kernel portable|avx2|avx512 before any of these: the table stages' kernels
//   (default: the best the processor runs); --tables before the seconds:
//   only the kinds that run table stages (linear, minimum, Fs2, Fs100);
//   --fft: only FP and FPtrans; --kind name (linear, minimum, Fs2, Fs100, FP,
//   FPtrans): only that kind, e.g. to profile one chain; --fast-fir levels:
//   every L = 1 table stage of M 1 or 2 with the fast FIR form split that
//   many times (0: the direct sums) instead of as its shape picks;
//   --blocks auto|on|off: table stages in the block form where the rule
//   puts them, wherever their shape allows, or nowhere; --length off: the
//   converters are not told their input's length (told by default, as the
//   worker tells them the frames its input file states), so that the rule
//   weighs the shape alone
//
// seconds: length of the timed signal (default 10); in:out: only these jobs.
// --rounds n before the seconds: each kind n times, each time right after
// libsoxr, and the least of either's times (libsoxr's row: its least over the
// job); on a machine whose speed drifts from minute to minute the ratio then
// compares times taken side by side instead of libsoxr's single time taken
// before all the kinds.
// --start: the start of a stream instead, on one thread: the creation of a
// converter and its first block (the chain's first converter in the process
// only sized the output buffer), the creation of a second channel's
// converter while a first one lives, the mean of the blocks after the first
// second, and the time per minute of runs of 0.25, 1 and 4 s (creation
// included, in that order), so that what a stream pays once shows beside
// what it pays per block.
// --stages: where the time of each kind goes, one channel on one thread: each stage of the chain (L, M, table
// length N or transform size n, centred or causal, folded where mirrored
// taps are added first, joined where the stage before runs its table too;
// FFT stages direct sums or transforms) with its processor time
// per stereo minute and its share of the stages' sum, the input in the job's
// blocks cut into pieces as the converter cuts them, each stage fed what its
// predecessor produced; beside the sum, the chain's time without a clock
// reading around each call; FFT stages also with their time in either form.
// Run by hand; nothing here is a test.

#include "resamplerbench.h"

#include "bench/common/benchargs.h"
#include "bench/common/kernelarg.h"
#include "engine/tchannelthreads.h"

#include <cstdio>
#include <string>

#include <time.h>

using namespace ResamplerBench;

namespace {

// --length off: the converters are not told how long their input is (as
// the worker leaves it unknown for a stream that goes on into the next
// file); otherwise they are, as the worker tells them.
bool gGiveLength = true;

// The creation record of a kind for an input of frames samples.
TConverter1Ch::TParams JobParams(int in, int out, int type, bool minPhase, std::size_t frames)
{
    TConverter1Ch::TParams p = FloatParams(in, out, type, minPhase);
    p.ExpectedInFrames = gGiveLength ? frames : 0;
    return p;
}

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

// The output room a converter of the kind asks for a block, and the
// buffer made and touched before the clock starts, room per channel: the
// caller's buffer, whose making is not the conversion (libsoxr's, below,
// likewise).
std::uint64_t BlockRoom(int in, int out, int type, bool minPhase)
{
    TConverter1Ch::TParams p = FloatParams(in, out, type, minPhase);
    TConverter1Ch sizing;
    return sizing.Create(p) ? sizing.MaxOutputCount(kBlock) : 0;
}

// One channel: create, then every block into y (room samples).
// False when the kind has no chain for the job.
bool ConvertChannel(int in, int out, int type, bool minPhase, const std::vector<double> &x, double *y,
                    std::uint64_t room)
{
    TConverter1Ch::TParams p = JobParams(in, out, type, minPhase, x.size());
    TConverter1Ch c;
    if (!c.Create(p) || c.MaxOutputCount(kBlock) > room)
        return false;
    for (std::size_t pos = 0; pos < x.size(); pos += kBlock) {
        const std::size_t n = std::min(kBlock, x.size() - pos);
        if (c.Convert4(y, room, x.data() + pos, n) < 0)
            return false;
    }
    return true;
}

struct TTimes
{
    bool Made = false;
    double Single = 0;  // seconds per stereo minute, one thread
    double Wall = 0;    // wall time, the worker's channel threads
};

// Every channel at once, as the worker converts a job's blocks: a converter
// per channel, the channel threads made once, the blocks through
// TChannelThreads, one thread per channel whatever processors this process
// may use (the worker takes at most one per processor).
bool ConvertChannels(int in, int out, int type, bool minPhase, const TChannels &x, double *y, std::uint64_t room)
{
    const std::size_t channels = x.size();
    std::vector<TConverter1Ch> converters(channels);
    TConverter1Ch::TParams p = JobParams(in, out, type, minPhase, x[0].size());
    for (TConverter1Ch &c : converters)
        if (!c.Create(p) || c.MaxOutputCount(kBlock) > room)
            return false;
    std::vector<double *> outs(channels);
    std::vector<const double *> ins(channels);
    for (std::size_t ch = 0; ch < channels; ++ch)
        outs[ch] = y + ch * room;
    std::vector<std::int32_t> produced(channels);
    TChannelThreads threads;
    threads.Start(converters.data(), int(channels), int(channels));
    for (std::size_t pos = 0; pos < x[0].size(); pos += kBlock) {
        const std::size_t n = std::min(kBlock, x[0].size() - pos);
        for (std::size_t ch = 0; ch < channels; ++ch)
            ins[ch] = x[ch].data() + pos;
        threads.Convert(outs.data(), room, ins.data(), n, produced.data());
        for (std::int32_t k : produced)
            if (k < 0)
                return false;
    }
    return true;
}

TTimes TimeOstrand(int in, int out, int type, bool minPhase, const TChannels &x, double seconds)
{
    TTimes t;
    const std::uint64_t room = BlockRoom(in, out, type, minPhase);
    if (room == 0)
        return t;
    std::vector<double> y(room * x.size());
    double start = ThreadSeconds();
    for (const auto &channel : x)
        if (!ConvertChannel(in, out, type, minPhase, channel, y.data(), room))
            return t;
    t.Single = (ThreadSeconds() - start) * 60.0 / seconds;
    start = Now();
    if (!ConvertChannels(in, out, type, minPhase, x, y.data(), room))
        return t;
    t.Wall = (Now() - start) * 60.0 / seconds;
    t.Made = true;
    return t;
}

// libsoxr, very high quality, one thread, both channels in one object, the
// same blocks into output buffers made before the clock starts, drained at
// the end.
double TimeSoxr(int in, int out, const TChannels &x, double seconds)
{
    TChannels buf(x.size(), std::vector<double>(SoxrRoom(in, out)));
    const double start = ThreadSeconds();
    StreamSoxr(in, out, x, 1, [](const TChannels &, std::size_t) {}, &buf);
    return (ThreadSeconds() - start) * 60.0 / seconds;
}

// What a stream pays at its start, one channel on this thread: creation
// and the first block of the first run, the mean block after the first
// second of the longest (all in ms), and s per minute of runs of each
// length in seconds (one channel timed, times two for a stereo minute).
struct TStart
{
    bool Made = false;
    double CreateMs = 0;
    double SecondMs = 0;  // a second channel's creation beside the first's converter
    double FirstBlockMs = 0;
    double LaterBlockMs = 0;
    double PerMinute[3] = {0, 0, 0};
};
constexpr double kStartRuns[3] = {0.25, 1, 4};

TStart TimeStart(int in, int out, int type, bool minPhase, const std::vector<double> &x)
{
    TStart s;
    TConverter1Ch::TParams p = JobParams(in, out, type, minPhase, x.size());
    const std::uint64_t room = BlockRoom(in, out, type, minPhase);
    if (room == 0)
        return s;
    std::vector<double> y(room);
    for (int run = 0; run < 3; ++run) {
        const std::size_t frames = std::min(x.size(), std::size_t(kStartRuns[run] * in));
        TConverter1Ch::TParams runParams = JobParams(in, out, type, minPhase, frames);
        const double start = ThreadSeconds();
        TConverter1Ch c;
        if (!c.Create(runParams))
            return s;
        const double created = ThreadSeconds();
        double later = 0;
        std::size_t laterBlocks = 0;
        for (std::size_t pos = 0; pos < frames; pos += kBlock) {
            const double before = ThreadSeconds();
            const std::size_t n = std::min(kBlock, frames - pos);
            if (c.Convert4(y.data(), room, x.data() + pos, n) < 0)
                return s;
            const double after = ThreadSeconds();
            if (run == 0 && pos == 0)
                s.FirstBlockMs = (after - before) * 1e3;
            if (run == 2 && pos >= std::size_t(in) && n == kBlock) {
                later += after - before;
                ++laterBlocks;
            }
        }
        s.PerMinute[run] = (ThreadSeconds() - start) * 2 * 60.0 / (double(frames) / in);
        if (run == 0)
            s.CreateMs = (created - start) * 1e3;
        if (run == 2) {
            s.LaterBlockMs = laterBlocks ? later / double(laterBlocks) * 1e3 : 0;
        }
    }
    {
        // The worker makes a job's channels side by side: what a second
        // one pays while the first lives (the block form's tables shared).
        TConverter1Ch first, second;
        if (!first.Create(p))
            return s;
        const double start = ThreadSeconds();
        if (!second.Create(p))
            return s;
        s.SecondMs = (ThreadSeconds() - start) * 1e3;
    }
    s.Made = true;
    return s;
}

// --kind: the one kind to run (empty: all).
std::string gOnlyKind;

bool KindSkipped(const char *name)
{
    return !gOnlyKind.empty() && std::string(name) != "libOstrand " + gOnlyKind;
}

const struct TKind
{
    const char *Name;
    int Type;
    bool MinPhase;
} kKinds[] = {{"libOstrand linear", 0, false}, {"libOstrand minimum", 0, true},
              {"libOstrand Fs2", 1, false},    {"libOstrand Fs100", 2, false},
              {"libOstrand FP", 3, false},     {"libOstrand FPtrans", TConverter1Ch::KindFPtrans, false}};

int StartRuns(const std::vector<std::pair<int, int>> &pairs)
{
    std::printf("float64, one channel on one thread, blocks of %zu frames: creation and first block of the first "
                "run, creation of a second channel beside a first, mean block after the first second (ms); s per "
                "stereo minute of runs of 0.25, 1 and 4 s, creation included\n",
                kBlock);
    std::printf("%-9s %-9s %-20s %10s %10s %10s %10s %10s %10s %10s\n", "in Hz", "out Hz", "resampler", "create",
                "2nd ch", "1st block", "block", "0.25 s", "1 s", "4 s");
    for (const auto &pair : pairs) {
        const int in = pair.first, out = pair.second;
        const std::vector<double> x = DenseSignal(in, kStartRuns[2] * in, 1);
        for (const auto &k : kKinds) {
            if (KindSkipped(k.Name))
                continue;
            const TStart s = TimeStart(in, out, k.Type, k.MinPhase, x);
            if (!s.Made)
                std::printf("%-9d %-9d %-20s %10s\n", in, out, k.Name, "no chain yet");
            else
                std::printf("%-9d %-9d %-20s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f\n", in, out, k.Name,
                            s.CreateMs, s.SecondMs, s.FirstBlockMs, s.LaterBlockMs, s.PerMinute[0], s.PerMinute[1],
                            s.PerMinute[2]);
            std::fflush(stdout);
        }
    }
    return 0;
}

// What one ThreadSeconds() costs (a system call): a timed stage call pays
// about one, taken off each call's time below. The least of a few tries, as
// the machine's other work only adds to it.
double ClockCost()
{
    constexpr int kCalls = 20000;
    double least = 1;
    for (int round = 0; round < 5; ++round) {
        const double start = ThreadSeconds();
        for (int i = 0; i < kCalls; ++i)
            ThreadSeconds();
        least = std::min(least, (ThreadSeconds() - start) / kCalls);
    }
    return least;
}

// The pieces each stage of a chain gets: the job's blocks of kBlock frames,
// each cut by Convert4 into pieces of the converter's PieceLength() or its
// rest.
template <typename TPiece>
void ForEachPiece(std::size_t frames, std::uint64_t pieceLength, TPiece piece)
{
    for (std::size_t pos = 0; pos < frames; pos += kBlock) {
        const std::size_t block = std::min(kBlock, frames - pos);
        for (std::size_t done = 0; done < block; done += pieceLength)
            piece(pos + done, std::min<std::size_t>(pieceLength, block - done));
    }
}

struct TStageTimes
{
    std::vector<double> Spent;  // seconds per stage, the clock's cost taken off
    double Chain = 0;           // seconds of the whole chain, its calls not timed one by one
};

// The stages of the chain of p, copies of a converter's, every piece of x
// run through them one after the other as Convert4 runs them: each call
// timed (less the clock's own cost), then the whole chain once more with
// only one clock reading either side, against which the stages' sum can be
// checked. Empty when the kind has no chain for the job.
TStageTimes TimeStages(const TConverter1Ch::TParams &params, const std::vector<double> &x,
                       std::vector<Ostrand> &stages, double clockCost)
{
    TConverter1Ch::TParams p = params;
    TConverter1Ch c;
    stages.clear();
    if (!c.Create(p))
        return {};
    for (int s = 0; s < TConverter1Ch::StageCount && c.GetStage(s).IsCreated(); ++s)
        stages.push_back(c.GetStage(s));
    const std::uint64_t pieceLength = c.PieceLength();
    std::vector<Ostrand> fresh = stages;
    TStageTimes t;
    t.Spent.assign(stages.size(), 0.0);
    ForEachPiece(x.size(), pieceLength, [&](std::size_t pos, std::size_t piece) {
        const double *block = x.data() + pos;
        std::uint64_t n = piece;
        for (std::size_t s = 0; s < stages.size() && n > 0; ++s) {
            double *o = nullptr;
            const double before = ThreadSeconds();
            n = stages[s].OversampleFilter(&o, block, n, false);
            t.Spent[s] += ThreadSeconds() - before - clockCost;
            block = o;
        }
    });
    const double start = ThreadSeconds();
    ForEachPiece(x.size(), pieceLength, [&](std::size_t pos, std::size_t piece) {
        const double *block = x.data() + pos;
        std::uint64_t n = piece;
        for (std::size_t s = 0; s < fresh.size() && n > 0; ++s) {
            double *o = nullptr;
            n = fresh[s].OversampleFilter(&o, block, n, false);
            block = o;
        }
    });
    t.Chain = ThreadSeconds() - start;
    return t;
}

// Each stage of a chain on its own (TimeStages). FFT stages run in the form
// their creation picks; where a chain has FFT stages, the chain runs again
// with every stage forced into the other forms, and each FFT stage shows its
// time in both (the first block's tables included), so that the choice can
// be checked against what it costs.
int StageRuns(const std::vector<std::pair<int, int>> &pairs, double seconds, int only)
{
    const double clockCost = ClockCost();
    std::printf("float64, one channel on one thread, %.3g s in blocks of %zu frames cut as the converter cuts them; "
                "s per stereo minute of each stage (each call timed, %.2f us of clock reading taken off each), and "
                "its share of the stages' sum; the chain's own time beside that sum; FFT stages: s per stereo "
                "minute as direct sums, as transforms and, where they allow it, as segments\n",
                seconds, kBlock, clockCost * 1e6);
    const double perMinute = 2 * 60 / seconds;
    for (const auto &pair : pairs) {
        const int in = pair.first, out = pair.second;
        const std::vector<double> x = DenseSignal(in, seconds * in, 1);
        for (const auto &k : kKinds) {
            if ((only != 0 && (only > 0) != TConverter1Ch::IsFFTKind(k.Type)) || KindSkipped(k.Name))
                continue;
            const TConverter1Ch::TParams p = JobParams(in, out, k.Type, k.MinPhase, x.size());
            std::vector<Ostrand> stages;
            const TStageTimes times = TimeStages(p, x, stages, clockCost);
            const std::vector<double> &spent = times.Spent;
            if (stages.empty()) {
                std::printf("%-9d %-9d %-20s no chain yet\n", in, out, k.Name);
                continue;
            }
            std::vector<double> direct, transform, segments;
            std::vector<Ostrand> segmented;
            if (TConverter1Ch::IsFFTKind(k.Type)) {
                std::vector<Ostrand> forced;
                Ostrand::ForceFFTForm(Ostrand::FormDirect);
                direct = TimeStages(p, x, forced, clockCost).Spent;
                Ostrand::ForceFFTForm(Ostrand::FormTransform);
                transform = TimeStages(p, x, forced, clockCost).Spent;
                Ostrand::ForceFFTForm(Ostrand::FormSegments);
                segments = TimeStages(p, x, segmented, clockCost).Spent;
                Ostrand::ForceFFTForm(Ostrand::FormAuto);
            }
            double total = 0;
            for (double t : spent)
                total += t;
            std::printf("%-9d %-9d %-20s %8.3f s/min, chain %8.3f s/min\n", in, out, k.Name, total * perMinute,
                        times.Chain * perMinute);
            for (std::size_t s = 0; s < stages.size(); ++s) {
                const Ostrand::TParams &sp = stages[s].GetParams();
                std::printf("    stage %zu: L %-4llu M %-4llu %s %-6llu %-7s %-6s %8.3f s/min %5.1f %%", s,
                            (unsigned long long)sp.OverSample, (unsigned long long)sp.DownSample,
                            sp.IsFFT ? "n" : "N", (unsigned long long)sp.CoeffsLen,
                            sp.IsFFT ? "FFT" : sp.Centred ? "centred" : "causal",
                            stages[s].IsAbsorbed()                                  ? "joined"
                            : stages[s].IsFolded()                                  ? "folded"
                            : !sp.IsFFT                                             ? ""
                            : stages[s].GetFFTForm() == Ostrand::FormDirect   ? "direct"
                            : stages[s].GetFFTForm() == Ostrand::FormSegments ? "segm"
                                                                              : "transf",
                            spent[s] * perMinute, total > 0 ? 100 * spent[s] / total : 0.0);
                if (stages[s].TableBlockSize() > 0)
                    std::printf("   blocks of %llu, %llu outputs", (unsigned long long)stages[s].TableBlockSize(),
                                (unsigned long long)stages[s].TableBlockOutputs());
                if (sp.IsFFT && s < direct.size() && s < transform.size())
                    std::printf("   ov %-6d direct %8.3f transf %8.3f", int(stages[s].GetOverlapLen()),
                                direct[s] * perMinute, transform[s] * perMinute);
                if (sp.IsFFT && s < segments.size() && segmented[s].GetFFTForm() == Ostrand::FormSegments)
                    std::printf(" segm %8.3f", segments[s] * perMinute);
                std::printf("\n");
            }
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 10;
    std::vector<std::pair<int, int>> pairs = {{44100, 96000}, {96000, 44100},  {192000, 48000},
                                              {48000, 44100}, {2822400, 88200}, {44100, 5644800}};
    std::vector<std::pair<int, int>> chosen;
    bool startRuns = false, stageRuns = false, tables = false, fft = false;
    int rounds = 1;
    int fastFir = 0;
    std::string kernel, blocks, length, kind;
    bench::TArgs args("The common conversions through every filter kind's chains and libsoxr VHQ, float64\n"
                      "stereo: time per minute (one thread and the channel threads), ripple, rejection.");
    args.Name("--kernel", &kernel, bench::KernelNames(), "the table and FFT stages' kernels (default: the best)");
    args.Count("--fast-fir levels", &fastFir, "every L = 1 table stage of M 1 or 2 in the fast FIR form\n"
                                               "split that many times, 0 to 3 (0: the direct sums)", 0, 3);
    args.Name("--blocks", &blocks, {"auto", "on", "off"}, "table stages in the block form by the rule, wherever\n"
                                                            "their shape allows, or nowhere");
    args.Name("--length", &length, {"on", "off"}, "the converters are told their input's length (default on)");
    args.Flag("--tables", &tables, "only the kinds that run table stages (linear, minimum, Fs2, Fs100)");
    args.Flag("--fft", &fft, "only FP and FPtrans");
    args.Name("--kind", &kind, {"linear", "minimum", "Fs2", "Fs100", "FP", "FPtrans"}, "only that kind");
    args.Count("--rounds n", &rounds, "each kind n times right after libsoxr, the least times kept");
    args.Flag("--start", &startRuns, "the start of a stream instead: creation, first block, later\n"
                                     "blocks, runs of 0.25, 1 and 4 s");
    args.Flag("--stages", &stageRuns, "where each kind's time goes, stage by stage, instead");
    bool secondsGiven = false;
    args.Rest("[seconds] [in:out ...]", "seconds: length of the timed signal (default 10); in:out: only\n"
                                        "these jobs, e.g. 2822400:88200",
              [&](const std::string& operand, std::string& error) {
                  const std::size_t colon = operand.find(':');
                  if (colon != std::string::npos) {
                      long long in = 0, out = 0;
                      if (!bench::TArgs::ReadWhole(operand.substr(0, colon), &in)
                          || !bench::TArgs::ReadWhole(operand.substr(colon + 1), &out) || in <= 0 || out <= 0
                          || in > 1000000000 || out > 1000000000) {
                          error = "not two rates in Hz, in:out";
                          return false;
                      }
                      chosen.emplace_back(int(in), int(out));
                      return true;
                  }
                  double value = 0;
                  if (!bench::TArgs::ReadPositive(operand, &value)) {
                      error = "neither seconds above 0 nor in:out";
                      return false;
                  }
                  if (secondsGiven) {
                      error = "seconds given twice";
                      return false;
                  }
                  seconds = value;
                  secondsGiven = true;
                  return true;
              });
    args.Read(argc, argv);
    if (startRuns && stageRuns)
        args.Refuse("--start and --stages are two runs: give one");
    if (startRuns && secondsGiven)
        args.Refuse("--start times runs of its own lengths: no seconds");
    if (int(tables) + int(fft) + int(!kind.empty()) > 1)
        args.Refuse("--tables, --fft and --kind: give one");
    const int only = tables ? -1 : fft ? 1 : 0; // -1 the table kinds, 1 FP and FPtrans
    gOnlyKind = kind;
    gGiveLength = length != "off";
    if (!kernel.empty())
        bench::UseKernelNamed(kernel);
    if (args.Given("--fast-fir"))
        Ostrand::ForceFastFirLevels(fastFir);
    if (!blocks.empty())
        Ostrand::ForceTableBlocks(blocks == "off" ? 0 : blocks == "on" ? 1 : -1);
    if (!chosen.empty())
        pairs = chosen;
    if (startRuns)
        return StartRuns(pairs);
    if (stageRuns)
        return StageRuns(pairs, seconds, only);

    std::printf("float64 stereo, %.3g s timed per job, blocks of %zu frames; every filter kind against libsoxr VHQ\n",
                seconds, kBlock);
    if (rounds > 1)
        std::printf("least of %d rounds, each kind right after libsoxr; x soxr: over libsoxr's least beside it\n",
                    rounds);
    std::printf("s per minute: conversion only, creation included, output buffers made before; 1 thr: processor "
                "time, both channels on one thread (libsoxr too); x soxr: that over libsoxr's; thr: wall time, the "
                "worker's channel threads\n");
    std::printf("%-9s %-9s %-20s %12s %9s %12s %10s %20s\n", "in Hz", "out Hz", "resampler", "s/min 1 thr",
                "x soxr", "s/min thr", "ripple dB", "rejection dB");
    for (const auto &pair : pairs) {
        const int in = pair.first, out = pair.second;
        const char *kind = out < in ? "alias" : "image";
        const TChannels x = {DenseSignal(in, seconds * in, 1), DenseSignal(in, seconds * in, 2)};
        double soxrTime = rounds == 1 ? TimeSoxr(in, out, x, seconds) : 0;
        for (const auto &k : kKinds) {
            if ((only != 0 && (only > 0) != TConverter1Ch::IsFFTKind(k.Type)) || KindSkipped(k.Name))
                continue;
            TTimes t;
            double soxrBeside = soxrTime;
            for (int r = 0; r < rounds; ++r) {
                if (rounds > 1) {
                    const double s = TimeSoxr(in, out, x, seconds);
                    soxrBeside = r == 0 ? s : std::min(soxrBeside, s);
                }
                const TTimes now = TimeOstrand(in, out, k.Type, k.MinPhase, x, seconds);
                if (r == 0 || !now.Made) {
                    t = now;
                } else {
                    t.Single = std::min(t.Single, now.Single);
                    t.Wall = std::min(t.Wall, now.Wall);
                }
                if (!t.Made)
                    break;
            }
            if (rounds > 1 && t.Made)
                soxrTime = soxrTime > 0 ? std::min(soxrTime, soxrBeside) : soxrBeside;
            const double pitch = k.Type == TConverter1Ch::KindFPtrans ? 54.0 / 55.0 : 1.0;
            const TFigures f = Measure(
                in, out, [=](const TChannels &s) { return RunOstrand(in, out, k.Type, k.MinPhase, s); }, 0,
                SpreadAliasHz(in, out, pitch), pitch);
            if (!t.Made || !f.Made)
                std::printf("%-9d %-9d %-20s %12s\n", in, out, k.Name, "no chain yet");
            else
                std::printf("%-9d %-9d %-20s %12.3f %9.2f %12.3f %10.2e %14.1f (%s)\n", in, out, k.Name, t.Single,
                            t.Single / soxrBeside, t.Wall, f.RippleDb, f.RejectionDb, kind);
            std::fflush(stdout);
        }
        if (soxrTime == 0)
            soxrTime = TimeSoxr(in, out, x, seconds);
        const TFigures sf = Measure(
            in, out, [=](const TChannels &s) { return RunSoxr(in, out, s); }, 0, SpreadAliasHz(in, out));
        std::printf("%-9d %-9d %-20s %12.3f %9.2f %12s %10.2e %14.1f (%s)\n", in, out, "libsoxr VHQ", soxrTime, 1.0,
                    "-", sf.RippleDb, sf.RejectionDb, kind);
        std::fflush(stdout);
    }
    return 0;
}
