/*
 * Passes blocks one at a time from the owner's thread to a writer thread. mBusy, guarded by
 * mMutex, carries the hand-over: Hand sets it, Loop clears it once the write has returned, and
 * Hand, Wait and Stop sleep on mChanged until it is clear.
 */
#include "engine/tblockwriter.h"

#include <system_error>
#include <utility>

TBlockWriter::~TBlockWriter()
{
    Stop();
}

bool TBlockWriter::Start(TWrite write, THook enter, THook leave)
{
    // Ends an earlier thread first: the fields below are set without the lock, and assigning to a
    // joinable std::thread would terminate the process.
    Stop();
    mWrite = std::move(write);
    mEnter = std::move(enter);
    mLeave = std::move(leave);
    mQuit = false;
    mBusy = false;
    mFailed = false;
    mEntered = false;
    try {
        mThread = std::thread(&TBlockWriter::Loop, this);
    } catch (const std::system_error&) {
        return false;
    }
    // The thread has taken its priority before the first block.
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mEntered; });
    return true;
}

void TBlockWriter::Hand(double* const* rows, std::uint32_t frames)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return !mBusy; });
    // Tested after the wait, so a failure of the block just finished already drops this one; mBusy
    // stays false and a later Wait returns at once.
    if (mFailed)
        return;
    mRows = rows;
    mFrames = frames;
    mBusy = true;
    lock.unlock();
    mChanged.notify_all();
}

void TBlockWriter::Wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return !mBusy; });
}

void TBlockWriter::Stop()
{
    if (!mThread.joinable())
        return;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return !mBusy; });
        mQuit = true;
    }
    mChanged.notify_all();
    mThread.join();
}

void TBlockWriter::Loop()
{
    if (mEnter)
        mEnter();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntered = true;
    }
    mChanged.notify_all();
    for (;;) {
        double* const* rows = nullptr;
        std::uint32_t frames = 0;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [this] { return mBusy || mQuit; });
            if (!mBusy)
                break;
            rows = mRows;
            frames = mFrames;
        }
        const bool ok = mWrite(rows, frames);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Set before mBusy clears, so an owner that has waited sees this block's result.
            if (!ok)
                mFailed = true;
            mBusy = false;
        }
        mChanged.notify_all();
    }
    if (mLeave)
        mLeave();
}
