#pragma once

#include <QString>
#include <QtGlobal>

// The scheduling of one thread of this process, in the eight choices of the
// window's priority list (its positions). Linux keeps a nice value and a
// policy per thread, and QThread::setPriority moves a running thread only
// to the idle class, so the choices are made here:
//
//   0 Idle            SCHED_IDLE
//   1 Lowest          SCHED_OTHER, nice 19
//   2 Low             SCHED_OTHER, nice 10
//   3 Normal          SCHED_OTHER, nice 0
//   4 High            SCHED_OTHER, nice -5
//   5 Highest         SCHED_OTHER, nice -10
//   6 Time critical   SCHED_OTHER, nice -15
//   7 As application  the policy, real-time priority and nice value of the
//                     application (main, GUI) thread
//
// A nice value below the thread's present one, and a move out of SCHED_IDLE,
// need CAP_SYS_NICE (or an RLIMIT_NICE that Debian's default limits leave
// at 0): the kernel refuses them to a normal user. A new thread starts with
// the values of the thread that made it.
//
// Any thread of the process may apply a choice to any other by its kernel
// thread id; the calls are the kernel's and need no lock of ours.
namespace ThreadPriority {

enum TChoice { Idle = 0, Lowest, Low, Normal, High, Highest, TimeCritical, AsApplication, ChoiceCount };

enum TOutcome {
    Applied,  // the thread has the choice's values (or had them already)
    Refused,  // the kernel refused for lack of privilege; the thread is unchanged
    Failed    // no such choice, or no such thread (it has ended)
};

struct TState
{
    int Policy = 0;      // SCHED_OTHER, SCHED_IDLE, SCHED_BATCH, SCHED_FIFO, SCHED_RR
    int Nice = 0;        // -20 .. 19
    int RtPriority = 0;  // 1 .. 99 for SCHED_FIFO and SCHED_RR, else 0
};

// The kernel id of the calling thread.
qint64 CurrentThreadId();
// The thread "As application" copies: the main thread, whose id is the
// process id.
qint64 ApplicationThreadId();

// The present values of thread Tid of this process; false when it is gone.
bool ReadState(qint64 Tid, TState& Out);

// The nice value of choices 1 to 6 (SCHED_OTHER).
int NiceOf(int Choice);

// Gives thread Tid of this process the values of Choice; only what differs
// is changed. On Refused or Failed, Error (when given) says what the kernel
// answered, in English, for the log.
TOutcome Apply(int Choice, qint64 Tid, QString* Error = nullptr);

} // namespace ThreadPriority
