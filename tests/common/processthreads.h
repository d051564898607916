#pragma once

#include <QDir>
#include <QTest>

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
