// The channel threads when the system refuses some or all of the threads a
// job asks for (thread limits, memory): the channels those threads would
// have taken go to the ones that run, and every channel still gets the
// samples of a serial run.
//
// pthread_create is replaced in this executable (the C++ library's
// std::thread calls it), so this test runs in the plain build only: the
// sanitizers replace it as well.
#include "chainmeasure.h"
#include "engine/tchannelthreads.h"

#include <QtTest>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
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
        const quint64 room = 4 * 20000;
        std::vector<std::vector<double>> want(static_cast<size_t>(channels), std::vector<double>(room));
        std::vector<std::vector<double>> got(static_cast<size_t>(channels), std::vector<double>(room));
        quint64 at = 0;
        for (size_t call = 0; call < calls.size(); ++call) {
            const quint64 n = calls[call];
            std::vector<double*> outs(static_cast<size_t>(channels));
            std::vector<const double*> ins(static_cast<size_t>(channels));
            std::vector<std::int32_t> produced(static_cast<size_t>(channels), -2);
            for (int ch = 0; ch < channels; ++ch) {
                outs[size_t(ch)] = got[size_t(ch)].data();
                ins[size_t(ch)] = in[size_t(ch)].data() + at;
            }
            threads.Convert(outs.data(), room, ins.data(), n, produced.data());
            for (int ch = 0; ch < channels; ++ch) {
                const std::int32_t expected =
                    serial[size_t(ch)].Convert4(want[size_t(ch)].data(), room, ins[size_t(ch)], n);
                QVERIFY2(expected >= 0, "the serial run failed");
                QCOMPARE(produced[size_t(ch)], expected);
                QVERIFY2(std::memcmp(want[size_t(ch)].data(), got[size_t(ch)].data(),
                                     size_t(expected) * sizeof(double)) == 0,
                         qPrintable(QStringLiteral("call %1, channel %2").arg(call).arg(ch)));
            }
            at += n;
        }
        threads.Stop();
        QCOMPARE(threads.Threads(), 1);
    }
};

QTEST_GUILESS_MAIN(TestChannelThreadsRefused)
#include "tst_engine_channelthreads_refused.moc"
