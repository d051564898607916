#pragma once

#include "engine/tchannelthreads.h"

#include <QTest>

#include <cstring>
#include <vector>

// Feeds every channel's input through the channel threads in calls of
// calls[k] samples, and through a converter per channel on this thread:
// each call must give the serial run's counts and samples, and leave as
// much held back. room(n): the output room of a call of n samples, at most
// the size of the buffers made here (the largest room asked). On failure
// the test is marked failed (QTest::currentTestFailed()).
template <class TRoom>
void ConvertCallsAsSerial(TChannelThreads& threads, std::vector<TConverter1Ch>& serial,
                          const std::vector<TConverter1Ch>& threaded, const std::vector<std::vector<double>>& in,
                          const std::vector<quint64>& calls, TRoom room)
{
    const size_t channels = serial.size();
    quint64 most = 0;
    for (quint64 n : calls)
        most = std::max(most, room(n));
    std::vector<std::vector<double>> want(channels, std::vector<double>(most));
    std::vector<std::vector<double>> got(channels, std::vector<double>(most));
    quint64 at = 0;
    for (size_t call = 0; call < calls.size(); ++call) {
        const quint64 n = calls[call];
        std::vector<double*> outs(channels);
        std::vector<const double*> ins(channels);
        std::vector<std::int32_t> produced(channels, -2);
        for (size_t ch = 0; ch < channels; ++ch) {
            outs[ch] = got[ch].data();
            ins[ch] = in[ch].data() + at;
        }
        threads.Convert(outs.data(), room(n), ins.data(), n, produced.data());
        for (size_t ch = 0; ch < channels; ++ch) {
            const std::int32_t expected = serial[ch].Convert4(want[ch].data(), room(n), ins[ch], n);
            QVERIFY2(expected >= 0, "the serial run failed");
            QCOMPARE(produced[ch], expected);
            QVERIFY2(std::memcmp(want[ch].data(), got[ch].data(), size_t(expected) * sizeof(double)) == 0,
                     qPrintable(QStringLiteral("call %1, channel %2").arg(call).arg(ch)));
            QCOMPARE(threaded[ch].HeldOutputCount(), serial[ch].HeldOutputCount());
        }
        at += n;
    }
}

// TConverter1Ch::Settle of every channel through the channel threads and
// on this thread, with the given room: the same counts and samples, and as
// much held back after.
inline void SettleAsSerial(TChannelThreads& threads, std::vector<TConverter1Ch>& serial,
                           const std::vector<TConverter1Ch>& threaded, quint64 room)
{
    const size_t channels = serial.size();
    std::vector<std::vector<double>> want(channels, std::vector<double>(room));
    std::vector<std::vector<double>> got(channels, std::vector<double>(room));
    std::vector<double*> outs(channels);
    std::vector<std::int32_t> produced(channels, -2);
    for (size_t ch = 0; ch < channels; ++ch)
        outs[ch] = got[ch].data();
    threads.Settle(outs.data(), room, produced.data());
    for (size_t ch = 0; ch < channels; ++ch) {
        const std::int32_t expected = serial[ch].Settle(want[ch].data(), room);
        QVERIFY2(expected >= 0, "the serial settle failed");
        QCOMPARE(produced[ch], expected);
        QVERIFY2(std::memcmp(want[ch].data(), got[ch].data(), size_t(expected) * sizeof(double)) == 0,
                 qPrintable(QStringLiteral("settle, channel %1").arg(ch)));
        QCOMPARE(threaded[ch].HeldOutputCount(), serial[ch].HeldOutputCount());
    }
}
