// The channel threads when the system refuses some or all of the threads a
// job asks for (thread limits, memory): the channels those threads would
// have taken go to the ones that run, and every channel still gets the
// samples of a serial run.
//
// pthread_create is replaced in this executable (the C++ library's
// std::thread calls it), so this test runs in the plain build only: the
// sanitizers replace it as well.
#include "chainmeasure.h"
#include "channelcalls.h"

#include <QtTest>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <vector>

namespace {

// Threads of this process's making that may run at once before the next one
// is refused; negative: none refused.
std::atomic<int> gThreadLimit{-1};
std::atomic<int> gThreadsRunning{0};

struct TStart
{
    void* (*Routine)(void*);
    void* Argument;
};

void* CountedStart(void* start)
{
    const TStart s = *static_cast<TStart*>(start);
    delete static_cast<TStart*>(start);
    void* result = s.Routine(s.Argument);
    gThreadsRunning.fetch_sub(1);
    return result;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const TCreate real = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    const int limit = gThreadLimit.load();
    if (limit >= 0 && gThreadsRunning.load() >= limit)
        return EAGAIN;
    gThreadsRunning.fetch_add(1);
    const int made = real(thread, attributes, CountedStart, new TStart{start, argument});
    if (made != 0)
        gThreadsRunning.fetch_sub(1);
    return made;
}

class TestChannelThreadsRefused : public QObject
{
    Q_OBJECT

private slots:
    void threadsRefused_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("cut");     // two threads per channel asked for
        QTest::addColumn<int>("granted");  // channel threads the system lets run
        QTest::newRow("stereo, none given") << 2 << false << 0;
        QTest::newRow("three channels, one of two given") << 3 << false << 1;
        QTest::newRow("stereo cut in two, none given") << 2 << true << 0;
        QTest::newRow("stereo cut in two, two of three given") << 2 << true << 2;
    }
    void threadsRefused()
    {
        QFETCH(int, channels);
        QFETCH(bool, cut);
        QFETCH(int, granted);
        const int inRate = 96000;
        const int outRate = 44100;
        const auto make = [&](TConverter1Ch& c) {
            TConverter1Ch::TParams p = ChainMeasure::FloatParams(inRate, outRate, TConverter1Ch::KindFP, false);
            return c.Create(p);
        };
        std::vector<TConverter1Ch> serial(static_cast<size_t>(channels));
        std::vector<TConverter1Ch> threaded(static_cast<size_t>(channels));
        for (int ch = 0; ch < channels; ++ch) {
            QVERIFY(make(serial[size_t(ch)]));
            QVERIFY(make(threaded[size_t(ch)]));
        }

        TChannelThreads threads;
        if (cut) {
            TChannelThreads::AssumeProcessors(2 * channels);
            TChannelThreads::FixCut(1);
        }
        gThreadLimit = gThreadsRunning.load() + granted;
        threads.Start(threaded.data(), channels, cut ? 2 * channels : channels);
        gThreadLimit = -1;
        TChannelThreads::AssumeProcessors(0);
        TChannelThreads::FixCut(0);
        // Fewer threads than two per channel convert whole chains, at most
        // one thread per channel.
        QCOMPARE(threads.Threads(), std::min(granted + 1, channels));
        QVERIFY(!threads.ChainsCut());

        const std::vector<quint64> calls = {8192, 7, 0, 20000, 1, 8192};
        quint64 total = 0;
        for (quint64 n : calls)
            total += n;
        std::vector<std::vector<double>> in(static_cast<size_t>(channels), std::vector<double>(total));
        for (int ch = 0; ch < channels; ++ch)
            for (quint64 i = 0; i < total; ++i)
                in[size_t(ch)][i] = 0.4 * std::sin(2 * M_PI * (300.0 + 200 * ch) * double(i) / inRate);
        ConvertCallsAsSerial(threads, serial, threaded, in, calls, [](quint64) { return quint64(4 * 20000); });
        if (QTest::currentTestFailed())
            return;
        threads.Stop();
        QCOMPARE(threads.Threads(), 1);
    }
};

QTEST_GUILESS_MAIN(TestChannelThreadsRefused)
#include "tst_engine_channelthreads_refused.moc"
