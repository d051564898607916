#include "engine/tchannelthreads.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>
#include <system_error>

#include <time.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

std::atomic<int> gThreadLimit{0};
// Threads of the jobs converting now in this process (each job's own thread
// included), so that a job cuts its chains only into processors no other
// job uses: a cut chain waits for its other half, which suffers more than
// a whole one when its threads must share processors.
std::atomic<int> gBusyThreads{0};
std::atomic<int> gAssumedProcessors{0};
std::atomic<int> gFixedCut{0};

// Slot counts that are not samples.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kFailed = kEnd - 1;

// Processor time of the calling thread: the stages' times stay comparable
// on a machine that other work keeps busy.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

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

int TChannelThreads::ThreadsFor(int channels, bool cut)
{
    int processors = gAssumedProcessors.load();
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (processors <= 0 && sched_getaffinity(0, sizeof(set), &set) == 0)
        processors = CPU_COUNT(&set);
#endif
    if (processors <= 0)
        processors = int(std::thread::hardware_concurrency());
    int threads = std::max(1, std::min(channels, processors));
    if (cut && channels > 0 && processors - gBusyThreads.load() >= 2 * channels)
        threads = 2 * channels;
    const int limit = gThreadLimit.load();
    if (limit > 0)
        threads = std::min(threads, limit);
    return threads;
}

void TChannelThreads::LimitThreads(int threads)
{
    gThreadLimit.store(std::max(0, threads));
}

void TChannelThreads::AssumeProcessors(int processors)
{
    gAssumedProcessors.store(std::max(0, processors));
}

void TChannelThreads::FixCut(int stage)
{
    gFixedCut.store(std::max(0, stage));
}

// Two threads per channel: every chain needs two stages or more, and each
// channel a ring of slots large enough for any cut. False leaves the
// channels whole.
bool TChannelThreads::SetUpCut()
{
    mPipes.reset(new (std::nothrow) TPipe[std::size_t(mChannels)]);
    if (!mPipes)
        return false;
    const int fixed = gFixedCut.load();
    for (int ch = 0; ch < mChannels; ++ch) {
        TPipe& pipe = mPipes[std::size_t(ch)];
        const TConverter1Ch& converter = mConverters[ch];
        pipe.Stages = converter.CreatedStages();
        if (pipe.Stages < 2)
            return false;
        pipe.Piece = converter.PieceLength();
        std::uint64_t most = 0;
        for (int k = 1; k < pipe.Stages; ++k)
            most = std::max(most, converter.PieceOutputBound(k));
        if (most == 0 || most > std::numeric_limits<std::uint64_t>::max() / 8 / TPipe::kSlots)
            return false;
        pipe.SlotSize = most;
        pipe.Storage.reset(new (std::nothrow) double[std::size_t(most * TPipe::kSlots)]);
        if (!pipe.Storage)
            return false;
        try {
            pipe.Seconds.assign(std::size_t(pipe.Stages), 0.0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        pipe.Cut = fixed > 0 ? std::min(fixed, pipe.Stages - 1) : 1;
    }
    mMeasureBlocks = fixed > 0 ? 0 : 1;
    return true;
}

// Each chain is cut where the time of its first stages comes nearest half
// the whole.
void TChannelThreads::ChooseCuts()
{
    for (int ch = 0; ch < mChannels; ++ch) {
        TPipe& pipe = mPipes[std::size_t(ch)];
        double total = 0;
        for (double t : pipe.Seconds)
            total += t;
        double before = 0;
        double best = -1;
        for (int k = 1; k < pipe.Stages; ++k) {
            before += pipe.Seconds[std::size_t(k - 1)];
            const double longer = std::max(before, total - before);
            if (best < 0 || longer < best) {
                best = longer;
                pipe.Cut = k;
            }
        }
    }
}

void TChannelThreads::Start(TConverter1Ch* converters, int channels, int threads, THook enter, THook leave)
{
    Stop();
    mConverters = converters;
    mChannels = std::max(0, channels);
    mEnter = std::move(enter);
    mLeave = std::move(leave);
    mQuit.store(false);
    mPipedBlocks = 0;
    mCut = mChannels > 0 && threads >= 2 * mChannels && SetUpCut();
    if (!mCut)
        mPipes.reset();
    mMode = TMode::Whole;
    const int wanted = mCut ? 2 * mChannels : std::max(1, std::min(threads, mChannels));
    // Channel thread i takes share i; the shares are fixed before the first
    // thread runs, so a thread that cannot be made leaves fewer shares.
    mThreads = wanted;
    try {
        mWorkers.reserve(std::size_t(wanted - 1));
    } catch (const std::bad_alloc&) {
        mThreads = 1;
        mCut = false;
        mPipes.reset();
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
        if (made > 1) {
            Start(converters, channels, made, mEnter, mLeave);
        } else {
            // Stop let the converters go; the caller's thread converts
            // every channel with them.
            mConverters = converters;
            mThreads = 1;
        }
    }
    if (mCounted == 0) {
        mCounted = mThreads;
        gBusyThreads.fetch_add(mCounted);
    }
}

void TChannelThreads::Stop()
{
    gBusyThreads.fetch_sub(mCounted);
    mCounted = 0;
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
    mCut = false;
    mPipes.reset();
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
    mMode = TMode::Whole;
    if (mCut) {
        // Pieces only pass from thread to thread where a block holds several,
        // and never with the output on top of the input (that call takes the
        // whole block as one piece).
        bool many = true;
        for (int ch = 0; ch < mChannels && many; ++ch) {
            const std::uintptr_t inFrom = reinterpret_cast<std::uintptr_t>(in[ch]);
            const std::uintptr_t outFrom = reinterpret_cast<std::uintptr_t>(out[ch]);
            const bool overlapping = outFrom < inFrom + count * sizeof(double)
                                     && inFrom < outFrom + capacity * sizeof(double);
            many = !overlapping && count / 2 >= mPipes[std::size_t(ch)].Piece;
        }
        if (many)
            mMode = mMeasureBlocks > 0 ? TMode::Measure : TMode::Piped;
        if (mMode == TMode::Piped)
            ++mPipedBlocks;
    }
    RunShares();
    if (mMode == TMode::Measure && --mMeasureBlocks == 0)
        ChooseCuts();
}

void TChannelThreads::Settle(double* const* out, std::uint64_t capacity, std::int32_t* produced)
{
    mOut = out;
    mCapacity = capacity;
    mIn = nullptr;
    mCount = 0;
    mProduced = produced;
    mMode = TMode::Settle;
    RunShares();
    mMode = TMode::Whole;
}

void TChannelThreads::Run(int tasks, void (*task)(void* context, int index), void* context)
{
    mMode = TMode::Tasks;
    mTask = task;
    mTaskContext = context;
    mTasks = std::max(0, tasks);
    RunShares();
    mMode = TMode::Whole;
}

void TChannelThreads::RunShares()
{
    if (mWorkers.empty()) {
        for (int share = 0; share < mThreads; ++share)
            ConvertShare(share);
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
    if (mMode == TMode::Tasks) {
        for (int i = share; i < mTasks; i += mThreads)
            mTask(mTaskContext, i);
        return;
    }
    if (mMode == TMode::Settle) {
        // A cut chain settles whole on the thread of its first stages.
        const int step = mCut ? mChannels : mThreads;
        if (share < step)
            for (int ch = share; ch < mChannels; ch += step)
                mProduced[ch] = mConverters[ch].Settle(mOut[ch], mCapacity);
        return;
    }
    if (!mCut) {
        for (int ch = share; ch < mChannels; ch += mThreads)
            mProduced[ch] = mConverters[ch].Convert4(mOut[ch], mCapacity, mIn[ch], mCount);
        return;
    }
    // Thread i < C: channel i whole, or its first stages; thread C + i: the
    // rest of channel i's stages in a piped block.
    if (share < mChannels) {
        if (mMode == TMode::Piped)
            ConvertHead(share);
        else if (mMode == TMode::Measure)
            ConvertTimed(share);
        else
            mProduced[share] = mConverters[share].Convert4(mOut[share], mCapacity, mIn[share], mCount);
    } else if (mMode == TMode::Piped) {
        ConvertTail(share - mChannels);
    }
}

// Convert4 of one channel, stage by stage, timing each stage.
void TChannelThreads::ConvertTimed(int ch)
{
    TConverter1Ch& converter = mConverters[ch];
    TPipe& pipe = mPipes[std::size_t(ch)];
    TConverter1Ch::TPieceCall call;
    if (!converter.BeginPieces(call, mOut[ch], mCapacity)) {
        mProduced[ch] = converter.Convert4(mOut[ch], mCapacity, mIn[ch], mCount);
        return;
    }
    for (std::uint64_t done = 0; done < mCount; done += pipe.Piece) {
        const double* p = mIn[ch] + done;
        std::uint64_t n = std::min(pipe.Piece, mCount - done);
        for (int k = 0; k < pipe.Stages; ++k) {
            const double start = ThreadSeconds();
            const bool ran = converter.RunStages(k, k + 1, p, n);
            pipe.Seconds[std::size_t(k)] += ThreadSeconds() - start;
            if (!ran) {
                mProduced[ch] = converter.FailPieces(true);
                return;
            }
        }
        if (!converter.TakePiece(call, p, n)) {
            mProduced[ch] = converter.FailPieces(false);
            return;
        }
    }
    mProduced[ch] = converter.EndPieces(call);
}

// The first stages of channel ch, each piece's output into the next free
// slot; the block ends with a slot marked kEnd (or kFailed: nothing
// follows).
void TChannelThreads::ConvertHead(int ch)
{
    TConverter1Ch& converter = mConverters[ch];
    TPipe& pipe = mPipes[std::size_t(ch)];
    const auto push = [&pipe](std::uint64_t count, const double* p) {
        const std::uint64_t at = pipe.Pushed.load(std::memory_order_relaxed);
        const auto room = [&pipe, at] { return at - pipe.Popped.load(std::memory_order_acquire) < TPipe::kSlots; };
        if (!SpinFor(room)) {
            std::unique_lock<std::mutex> lock(pipe.Mutex);
            pipe.Changed.wait(lock, room);
        }
        const std::size_t slot = std::size_t(at % TPipe::kSlots);
        if (p)
            std::copy(p, p + count, pipe.Storage.get() + slot * pipe.SlotSize);
        pipe.Count[slot] = count;
        {
            std::lock_guard<std::mutex> lock(pipe.Mutex);
            pipe.Pushed.store(at + 1, std::memory_order_release);
        }
        pipe.Changed.notify_all();
    };
    for (std::uint64_t done = 0; done < mCount; done += pipe.Piece) {
        const double* p = mIn[ch] + done;
        std::uint64_t n = std::min(pipe.Piece, mCount - done);
        if (!converter.RunStages(0, pipe.Cut, p, n) || n > pipe.SlotSize) {
            push(kFailed, nullptr);
            return;
        }
        push(n, p);
    }
    push(kEnd, nullptr);
}

// The other stages of channel ch on every piece its first stages hand over,
// then the block's count; after a failure the rest of the pieces are only
// taken off the ring.
void TChannelThreads::ConvertTail(int ch)
{
    TConverter1Ch& converter = mConverters[ch];
    TPipe& pipe = mPipes[std::size_t(ch)];
    TConverter1Ch::TPieceCall call;
    // Only a broken stream refuses: its Convert4 answers -1.
    bool failed = !converter.BeginPieces(call, mOut[ch], mCapacity);
    bool stageFailed = false;
    std::int32_t result = -1;
    for (;;) {
        const std::uint64_t at = pipe.Popped.load(std::memory_order_relaxed);
        const auto filled = [&pipe, at] { return pipe.Pushed.load(std::memory_order_acquire) != at; };
        if (!SpinFor(filled)) {
            std::unique_lock<std::mutex> lock(pipe.Mutex);
            pipe.Changed.wait(lock, filled);
        }
        const std::size_t slot = std::size_t(at % TPipe::kSlots);
        const std::uint64_t count = pipe.Count[slot];
        if (count != kEnd && count != kFailed && !failed) {
            const double* p = pipe.Storage.get() + slot * pipe.SlotSize;
            std::uint64_t n = count;
            if (!converter.RunStages(pipe.Cut, pipe.Stages, p, n)) {
                failed = true;
                stageFailed = true;
            } else if (!converter.TakePiece(call, p, n)) {
                failed = true;
            }
        }
        {
            std::lock_guard<std::mutex> lock(pipe.Mutex);
            pipe.Popped.store(at + 1, std::memory_order_release);
        }
        pipe.Changed.notify_all();
        if (count == kFailed && !failed) {
            failed = true;
            stageFailed = true;
        }
        if (count == kEnd || count == kFailed)
            break;
    }
    if (!failed)
        result = converter.EndPieces(call);
    else if (converter.CreatedStages() > 0 && (stageFailed || call.Out))
        result = converter.FailPieces(stageFailed);
    mProduced[ch] = result;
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
