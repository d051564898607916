/*
 * Moves one kernel thread to a scheduling policy and nice value picked by number. Apply checks its
 * input, turns the choice into a wanted TState (from the table, or read live from the main thread)
 * and hands it to ApplyState, which reads the present values and issues just the calls for what
 * differs. Idle takes a shorter path that touches the policy alone. Failed system calls report
 * through OutcomeOf, which separates a lack of privilege from other errors. No state is kept
 * between calls.
 */
#include "platform/threadpriority.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ThreadPriority {

namespace {

// Indexed by TChoice. Apply handles Idle and AsApplication before it reads the table, so their
// zeros only reach callers of NiceOf.
constexpr int kNice[ChoiceCount] = {0, 19, 10, 0, -5, -10, -15, 0};

bool RealTime(int Policy)
{
    return Policy == SCHED_FIFO || Policy == SCHED_RR;
}

// errno of a refused or failed call, as the outcome it means.
TOutcome OutcomeOf(int Errno, const char* What, qint64 Tid, QString* Error)
{
    if (Error)
        *Error = QString::fromLatin1(What) + QStringLiteral(" of thread ") + QString::number(Tid)
                 + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(Errno));
    return Errno == EPERM || Errno == EACCES ? Refused : Failed;
}

TOutcome SetPolicy(qint64 Tid, int Policy, int RtPriority, QString* Error)
{
    sched_param param{};
    // The kernel rejects a nonzero priority for the ordinary policies, so RtPriority counts only
    // for FIFO and RR.
    param.sched_priority = RealTime(Policy) ? RtPriority : 0;
    if (sched_setscheduler(pid_t(Tid), Policy, &param) != 0)
        return OutcomeOf(errno, "sched_setscheduler", Tid, Error);
    return Applied;
}

TOutcome SetNice(qint64 Tid, int Nice, QString* Error)
{
    // PRIO_PROCESS with a thread id: Linux keeps the nice value per thread.
    if (setpriority(PRIO_PROCESS, id_t(Tid), Nice) != 0)
        return OutcomeOf(errno, "setpriority", Tid, Error);
    return Applied;
}

TOutcome ApplyState(qint64 Tid, const TState& Want, QString* Error)
{
    TState now;
    if (!ReadState(Tid, now)) {
        if (Error)
            *Error = QStringLiteral("no thread ") + QString::number(Tid);
        return Failed;
    }
    // The policy first: out of SCHED_IDLE the nice value takes effect again.
    if (now.Policy != Want.Policy || (RealTime(Want.Policy) && now.RtPriority != Want.RtPriority)) {
        // A policy change that fails ends the work here, with the nice value untouched.
        const TOutcome policy = SetPolicy(Tid, Want.Policy, Want.RtPriority, Error);
        if (policy != Applied)
            return policy;
    }
    if (now.Nice != Want.Nice)
        return SetNice(Tid, Want.Nice, Error);
    return Applied;
}

} // namespace

qint64 CurrentThreadId()
{
    return qint64(::syscall(SYS_gettid));
}

qint64 ApplicationThreadId()
{
    return qint64(::getpid());
}

bool ReadState(qint64 Tid, TState& Out)
{
    if (Tid <= 0)
        return false;
    const int policy = sched_getscheduler(pid_t(Tid));
    if (policy < 0)
        return false;
    // Without SCHED_RESET_ON_FORK's bit, which is not a policy.
    Out.Policy = policy & ~SCHED_RESET_ON_FORK;
    // -1 is also a valid nice value, so only an errno cleared before the call and set after it
    // marks a failure. Out.Policy is already overwritten when that failure returns false.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(Tid));
    if (nice == -1 && errno != 0)
        return false;
    Out.Nice = nice;
    sched_param param{};
    Out.RtPriority = sched_getparam(pid_t(Tid), &param) == 0 ? param.sched_priority : 0;
    return true;
}

int NiceOf(int Choice)
{
    return Choice >= 0 && Choice < ChoiceCount ? kNice[Choice] : 0;
}

TOutcome Apply(int Choice, qint64 Tid, QString* Error)
{
    if (Choice < 0 || Choice >= ChoiceCount) {
        if (Error)
            *Error = QStringLiteral("no priority choice ") + QString::number(Choice);
        return Failed;
    }
    if (Tid <= 0) {
        if (Error)
            *Error = QStringLiteral("no thread ") + QString::number(Tid);
        return Failed;
    }
    TState want;
    if (Choice == AsApplication) {
        // The values are a snapshot: a later change to the application thread does not carry over
        // to Tid.
        if (!ReadState(ApplicationThreadId(), want)) {
            if (Error)
                *Error = QStringLiteral("the application thread's scheduling cannot be read");
            return Failed;
        }
        return ApplyState(Tid, want, Error);
    }
    if (Choice == Idle) {
        // The nice value stays: SCHED_IDLE does not use it, and a later
        // choice sets its own.
        TState now;
        if (!ReadState(Tid, now)) {
            if (Error)
                *Error = QStringLiteral("no thread ") + QString::number(Tid);
            return Failed;
        }
        return now.Policy == SCHED_IDLE ? Applied : SetPolicy(Tid, SCHED_IDLE, 0, Error);
    }
    want.Policy = SCHED_OTHER;
    want.Nice = kNice[Choice];
    return ApplyState(Tid, want, Error);
}

} // namespace ThreadPriority
