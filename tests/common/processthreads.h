#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTest>

#include <sched.h>

// The number of threads of this process as the kernel lists them
// (/proc/self/task): a judge of thread life times that owes nothing to Qt.
// A thread whose run has returned leaves the list a moment after
// QThread::wait returns (Qt detaches its threads), so compare with
// QTRY_COMPARE; a thread that outlived its object would stay.
inline int ProcessThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// The count once threads that were ending have left: unchanged for 100 ms.
inline int SettledThreadCount()
{
    int count = ProcessThreadCount();
    for (int settled = 0; settled < 10;) {
        QTest::qSleep(10);
        const int now = ProcessThreadCount();
        settled = now == count ? settled + 1 : 0;
        count = now;
    }
    return count;
}

// A thread's scheduling policy as the kernel reports it, without the
// reset-on-fork bit; negative when the thread is gone.
inline int ThreadPolicy(qint64 tid)
{
    const int policy = sched_getscheduler(pid_t(tid));
    return policy < 0 ? policy : policy & ~SCHED_RESET_ON_FORK;
}

// The nice value the kernel reports for a thread of this process: field 19
// of its stat line, counted after the command name (which may hold blanks);
// 1000 when the thread is gone.
inline int ThreadNice(qint64 tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return 1000;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // fields[0] is field 3 (state): field 19 is fields[16].
    return fields.size() > 16 ? fields[16].toInt() : 1000;
}
