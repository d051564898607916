#include "engine/tchannelthreads.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

std::atomic<int> gThreadLimit{0};

// How long a thread that waits for the others (or for the next block) keeps
// polling before it sleeps. Blocks of a few hundred frames take well under a
// millisecond, and a sleeping thread costs tens of microseconds to wake; a
// job that pauses or ends lets its threads sleep at once after this.
constexpr std::chrono::microseconds kSpin(200);

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Polls ready() for up to kSpin, giving the processor away between polls
// once the first ones failed (another thread may need this core).
template <typename TReady>
bool SpinFor(TReady ready)
{
    for (int i = 0; i < 64; ++i) {
        if (ready())
            return true;
        Relax();
    }
    const auto until = std::chrono::steady_clock::now() + kSpin;
    do {
        for (int i = 0; i < 16; ++i) {
            if (ready())
                return true;
            Relax();
        }
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
    return ready();
}

} // namespace

TChannelThreads::~TChannelThreads()
{
    Stop();
}

int TChannelThreads::ThreadsFor(int channels)
{
    int processors = 0;
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        processors = CPU_COUNT(&set);
#endif
    if (processors <= 0)
        processors = int(std::thread::hardware_concurrency());
    int threads = std::max(1, std::min(channels, processors));
    const int limit = gThreadLimit.load();
    if (limit > 0)
        threads = std::min(threads, limit);
    return threads;
}

void TChannelThreads::LimitThreads(int threads)
{
    gThreadLimit.store(std::max(0, threads));
}

void TChannelThreads::Start(TConverter1Ch* converters, int channels, int threads, THook enter, THook leave)
{
    Stop();
    mConverters = converters;
    mChannels = std::max(0, channels);
    mEnter = std::move(enter);
    mLeave = std::move(leave);
    mQuit.store(false);
    const int wanted = std::max(1, std::min(threads, mChannels));
    // Channel thread i takes share i; the shares are fixed before the first
    // thread runs, so a thread that cannot be made leaves fewer shares.
    mThreads = wanted;
    try {
        mWorkers.reserve(std::size_t(wanted - 1));
    } catch (const std::bad_alloc&) {
        mThreads = 1;
        return;
    }
    int made = 1;
    const std::uint64_t block = mBlock.load();
    mEntered = 0;
    for (int share = 1; share < wanted; ++share) {
        try {
            mWorkers.emplace_back(&TChannelThreads::ChannelLoop, this, share, block);
            ++made;
        } catch (const std::system_error&) {
            break;
        }
    }
    {
        // Every thread has run its enter hook (taken its priority) before
        // the first block.
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, [this, made] { return mEntered == made - 1; });
    }
    if (made < wanted) {
        // The threads that run wait for their first block: end them and
        // start again with as many as the system gave.
        Stop();
        if (made > 1)
            Start(converters, channels, made, mEnter, mLeave);
        else
            mThreads = 1;
    }
}

void TChannelThreads::Stop()
{
    if (!mWorkers.empty()) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mQuit.store(true);
            mBlock.fetch_add(1, std::memory_order_release);
        }
        mWake.notify_all();
        for (std::thread& worker : mWorkers)
            worker.join();
        mWorkers.clear();
    }
    mThreads = 1;
    mConverters = nullptr;
}

void TChannelThreads::Convert(double* const* out, std::uint64_t capacity, const double* const* in, std::uint64_t count,
                              std::int32_t* produced)
{
    mOut = out;
    mCapacity = capacity;
    mIn = in;
    mCount = count;
    mProduced = produced;
    if (mWorkers.empty()) {
        ConvertShare(0);
        return;
    }
    mPending.store(int(mWorkers.size()), std::memory_order_relaxed);
    {
        // Under the lock, so that a thread about to sleep sees the block
        // either before it sleeps or by the notification.
        std::lock_guard<std::mutex> lock(mMutex);
        mBlock.fetch_add(1, std::memory_order_release);
    }
    mWake.notify_all();
    ConvertShare(0);
    const auto finished = [this] { return mPending.load(std::memory_order_acquire) == 0; };
    if (!SpinFor(finished)) {
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, finished);
    }
}

void TChannelThreads::ConvertShare(int share)
{
    for (int ch = share; ch < mChannels; ch += mThreads)
        mProduced[ch] = mConverters[ch].Convert4(mOut[ch], mCapacity, mIn[ch], mCount);
}

void TChannelThreads::ChannelLoop(int share, std::uint64_t seen)
{
    if (mEnter)
        mEnter();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mEntered;
    }
    mDone.notify_all();
    for (;;) {
        const auto announced = [this, &seen] { return mBlock.load(std::memory_order_acquire) != seen; };
        if (!SpinFor(announced)) {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, announced);
        }
        seen = mBlock.load(std::memory_order_acquire);
        if (mQuit.load(std::memory_order_acquire))
            break;
        ConvertShare(share);
        if (mPending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone.notify_one();
        }
    }
    if (mLeave)
        mLeave();
}
