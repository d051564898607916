#pragma once

#include <QObject>
#include <QThread>

#include <atomic>

// The life cycle that the input and metadata worker threads share: one
// request at a time (the created flag), a stop flag that run polls, and
// stopping that waits without time limit for the thread. The owner's thread
// calls everything but StopRequested and WaitForStop, which run uses.
class TStoppableThread : public QThread
{
public:
    bool IsCreated() const { return mCreated; }

protected:
    explicit TStoppableThread(QObject* parent)
        : QThread(parent)
    {
    }
    // Last guard: a thread never outlives its object. Derived destructors
    // stop the thread themselves first, since run uses their members.
    ~TStoppableThread() override { StopAndWait(); }

    // Takes a request: false while one is taken; otherwise clears the stop
    // flag and marks the thread created.
    bool BeginRequest()
    {
        if (mCreated)
            return false;
        mStop = false;
        mCreated = true;
        return true;
    }
    // Ends the request: when created, stops the thread and waits for it.
    // Returns whether a request was taken; the thread is idle afterwards.
    bool EndRequest()
    {
        const bool created = mCreated;
        if (created)
            StopAndWait();
        mCreated = false;
        return created;
    }
    // Asks the thread to stop when a request is taken; with wait, waits for
    // it. The request stays taken. Returns whether one was.
    bool AskStop(bool wait)
    {
        if (!mCreated)
            return false;
        mStop = true;
        if (wait)
            QThread::wait();
        return true;
    }
    // Also for a thread started without a request.
    void StopAndWait()
    {
        mStop = true;
        QThread::wait();
    }

    bool StopRequested() const { return mStop; }
    // For helpers that poll the flag themselves (a tool runner).
    const std::atomic<bool>* StopFlag() const { return &mStop; }
    // The body of a thread that has nothing to do yet: returns once told to
    // stop.
    void WaitForStop() const
    {
        while (!mStop)
            msleep(10);
    }

private:
    bool mCreated = false;
    std::atomic<bool> mStop{false};
};
