#pragma once

#include "tconverter1ch.h"
#include "tsigmadeltamod.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Converts the channels of a block side by side, each through its own
// converter, as the worker's block loop and the resampler benchmark do.
// The calling thread converts channels 0, T, 2T, ... (T the threads taking
// part), channel thread i the channels i, i + T, ...; the channel threads are
// made once, by Start, and wait between blocks until Stop ends them. Every
// channel's samples are those of a serial run: each converter sees the same
// calls in the same order, only on another thread.
//
// Given two threads per channel, each channel's chain is cut in two: thread
// i runs the first stages of channel i piece by piece and hands each piece
// over to thread C + i (C channels), which runs the rest while the next
// piece goes through the first part. Every stage still sees the calls of a
// serial run. The cut is where the stages' measured times of the first long
// block balance; short blocks go through whole, on thread i.
//
// The same threads run other per-channel work of a block between blocks
// (the DSD modulator's channels, as its TChannelRunner).
//
// Start, Convert, Run and Stop are called from one thread at a time, each
// call ordered after the one before (the worker starts and stops the
// modulator's threads on the job's thread and runs them from its block
// writer, which the writer's hand-over orders). Converters may be null for
// an object that only runs tasks.
class TChannelThreads : public TSigmaDeltaMod::TChannelRunner
{
public:
    // Runs in each channel thread as it starts and again as it is about to
    // end (the worker registers the thread there for its priority).
    using THook = std::function<void()>;

    TChannelThreads() = default;
    ~TChannelThreads();
    TChannelThreads(const TChannelThreads&) = delete;
    TChannelThreads& operator=(const TChannelThreads&) = delete;

    // converters[0 .. channels - 1], used from here until Stop. threads: how
    // many threads convert, the caller's included: two per channel cut every
    // chain of two stages or more in two, otherwise at most one per channel;
    // 1 or less converts every channel on the caller's thread. A channel
    // thread that cannot be made leaves its channels to the others. Returns
    // once every channel thread has run the enter hook.
    void Start(TConverter1Ch* converters, int channels, int threads, THook enter = THook(),
               THook leave = THook());
    // Convert4 of every channel: count samples of in[ch] into out[ch], with
    // capacity each; produced[ch] is that call's result. Returns when every
    // channel is done, whatever any of them returned.
    void Convert(double* const* out, std::uint64_t capacity, const double* const* in, std::uint64_t count,
                 std::int32_t* produced);
    // TConverter1Ch::Settle of every channel into out[ch] with capacity
    // each, on the threads that convert it; produced[ch] is its result.
    void Settle(double* const* out, std::uint64_t capacity, std::int32_t* produced);
    // TChannelRunner: tasks spread over the threads as channels are (task
    // i on thread i mod Threads()); after Stop all on the caller's thread.
    int Width() const override { return mThreads; }
    void Run(int tasks, void (*task)(void* context, int index), void* context) override;

    // Ends and joins the channel threads (each runs the leave hook first).
    // The converters are free again; Start may follow.
    void Stop();

    // Threads converting, the caller's included (1 before Start).
    int Threads() const { return mThreads; }
    // Whether the chains are cut in two (two threads per channel), and the
    // blocks since Start that went through them piece by piece.
    bool ChainsCut() const { return mCut; }
    int PipedBlocks() const { return mPipedBlocks; }

    // The threads a job of this many channels takes: one per channel, as
    // far as the processors this process may run on go; with cut, two per
    // channel where processors that no other started object of this class
    // uses are there for all of them (for blocks long enough to hold many
    // pieces of the chain).
    static int ThreadsFor(int channels, bool cut = false);
    // Test seam: no more threads than this (0: no limit) from the next
    // ThreadsFor on.
    static void LimitThreads(int threads);
    // Test seams: ThreadsFor counts this many processors (0: those the
    // process may use); chains are cut before this stage (0: where the
    // measured times balance), from the next Start on.
    static void AssumeProcessors(int processors);
    static void FixCut(int stage);

private:
    // Hand-over of one channel's pieces from the thread of the first stages
    // to the thread of the others: a ring of slots, each holding what the
    // first stages gave for one piece.
    struct TPipe
    {
        static constexpr int kSlots = 4;
        std::unique_ptr<double[]> Storage;
        std::uint64_t SlotSize = 0;
        std::uint64_t Count[kSlots] = {};  // samples, or kEnd / kFailed
        std::atomic<std::uint64_t> Pushed{0};
        std::atomic<std::uint64_t> Popped{0};
        std::mutex Mutex;
        std::condition_variable Changed;
        int Stages = 0;
        int Cut = 0;               // first stage of the second part
        std::uint64_t Piece = 0;   // input samples per piece
        std::vector<double> Seconds;  // per stage, while measuring
    };
    enum class TMode { Whole, Measure, Piped, Tasks, Settle };

    bool SetUpCut();
    // Hands the block (or the tasks) to the channel threads, does share 0
    // and waits for the others.
    void RunShares();
    void ChooseCuts();
    void ConvertShare(int share);
    void ConvertTimed(int ch);
    void ConvertHead(int ch);
    void ConvertTail(int ch);
    // seen: the last block announced before the thread was made.
    void ChannelLoop(int share, std::uint64_t seen);

    TConverter1Ch* mConverters = nullptr;
    int mChannels = 0;
    int mThreads = 1;
    THook mEnter;
    THook mLeave;
    std::vector<std::thread> mWorkers;

    // The block, written by the owner before it announces the block and read
    // by the channel threads after they see it.
    double* const* mOut = nullptr;
    std::uint64_t mCapacity = 0;
    const double* const* mIn = nullptr;
    std::uint64_t mCount = 0;
    std::int32_t* mProduced = nullptr;
    TMode mMode = TMode::Whole;
    void (*mTask)(void*, int) = nullptr;
    void* mTaskContext = nullptr;
    int mTasks = 0;

    bool mCut = false;
    int mMeasureBlocks = 0;  // long blocks still to measure before cutting
    int mPipedBlocks = 0;
    int mCounted = 0;  // threads this object adds to the process's busy ones
    std::unique_ptr<TPipe[]> mPipes;

    std::mutex mMutex;
    std::condition_variable mWake;  // a new block, or the end
    std::condition_variable mDone;  // a thread started, or the last one finished its share
    int mEntered = 0;               // threads past their enter hook (under mMutex)
    std::atomic<std::uint64_t> mBlock{0};
    std::atomic<int> mPending{0};
    std::atomic<bool> mQuit{false};
};
