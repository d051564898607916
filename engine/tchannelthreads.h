#pragma once

#include "tconverter1ch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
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
// One thread owns the object: Start, Convert and Stop are called from it.
class TChannelThreads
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
    // many threads convert, the caller's included, at most one per channel;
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
    // Ends and joins the channel threads (each runs the leave hook first).
    // The converters are free again; Start may follow.
    void Stop();

    // Threads converting, the caller's included (1 before Start).
    int Threads() const { return mThreads; }

    // The threads a job of this many channels takes: one per channel, as
    // far as the processors this process may run on go.
    static int ThreadsFor(int channels);
    // Test seam: no more threads than this (0: no limit) from the next
    // ThreadsFor on.
    static void LimitThreads(int threads);

private:
    void ConvertShare(int share);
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

    std::mutex mMutex;
    std::condition_variable mWake;  // a new block, or the end
    std::condition_variable mDone;  // a thread started, or the last one finished its share
    int mEntered = 0;               // threads past their enter hook (under mMutex)
    std::atomic<std::uint64_t> mBlock{0};
    std::atomic<int> mPending{0};
    std::atomic<bool> mQuit{false};
};
