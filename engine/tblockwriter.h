#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Writes the worker's converted blocks on a thread of its own, beside the
// conversion of the next block: where the output does much work of its own
// (the DSD modulator, the FLAC encoder) the job no longer waits for it
// between blocks. One block is in the writer's hands at a time, so the
// owner needs two sets of output rows and hands them over in turn; the
// blocks reach the write function in the order they were handed over, on
// one thread, so the output is the bytes of writing on the owner's thread.
//
// One thread owns the object: Start, Hand, Wait and Stop are called from it.
class TBlockWriter
{
public:
    // Runs on the writer thread as it starts and as it is about to end (the
    // worker registers the thread there for its priority).
    using THook = std::function<void()>;
    // Writes one block (rows[ch] holds frames samples); false: the output
    // failed, and nothing more is handed to it.
    using TWrite = std::function<bool(double* const* rows, std::uint32_t frames)>;

    TBlockWriter() = default;
    ~TBlockWriter();
    TBlockWriter(const TBlockWriter&) = delete;
    TBlockWriter& operator=(const TBlockWriter&) = delete;

    // Makes the thread; false when the system gives none (the owner then
    // writes on its own thread). Returns once the enter hook has run.
    bool Start(TWrite write, THook enter = THook(), THook leave = THook());
    bool Running() const { return mThread.joinable(); }
    // Waits until the block handed over before is written, then hands this
    // one over: rows and the samples they point to stay untouched until
    // the next Hand or Wait returns. A block after a failed write is not
    // written.
    void Hand(double* const* rows, std::uint32_t frames);
    // Waits until the block handed over last is written.
    void Wait();
    // Whether a write failed (valid after Hand or Wait).
    bool Failed() const { return mFailed.load(); }
    // Waits for the last block and ends the thread (it runs the leave hook
    // first). Start may follow.
    void Stop();

private:
    void Loop();

    TWrite mWrite;
    THook mEnter;
    THook mLeave;
    std::thread mThread;

    std::mutex mMutex;
    std::condition_variable mChanged;
    double* const* mRows = nullptr;  // the block in the writer's hands (under mMutex)
    std::uint32_t mFrames = 0;
    bool mBusy = false;     // a block is handed over and not written yet
    bool mQuit = false;
    bool mEntered = false;
    std::atomic<bool> mFailed{false};
};
