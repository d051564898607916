// libPellmor through its exported class TSigmaDeltaMod: life cycle, rates,
// the block-group layout, the carried leftover and unfinished group, output
// buffers that are too small, copies for gapless hand-over, inputs out of
// range, and channels modulated on several threads.
#include "tsigmadeltamod.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Signal = std::vector<std::vector<double>>;

const unsigned Rates[] = {2822400, 5644800, 11289600, 22579200, 45158400};

bool create(TSigmaDeltaMod &mod, unsigned rate, unsigned short channels, unsigned blockSize = 4096,
            double gain = 0.0)
{
    TSigmaDeltaMod::TParams params;
    params.SampleRate = rate;
    params.Channels = channels;
    params.BlockSize_bytes = blockSize;
    params.Gain_dB = gain;
    return mod.Create(params);
}

// Tones of different pitch per channel at -6 dBFS.
Signal tones(int channels, std::size_t length, double offset = 0)
{
    Signal s(static_cast<std::size_t>(channels), std::vector<double>(length));
    for (int j = 0; j < channels; ++j)
        for (std::size_t n = 0; n < length; ++n)
            s[std::size_t(j)][n] = 0.5 * std::sin(2 * M_PI * (double(n) + offset) / (2000.0 + 300.0 * j));
    return s;
}

// +-1 samples with a changing pattern, for the 1-bit path.
Signal bitPattern(int channels, std::size_t length)
{
    Signal s(static_cast<std::size_t>(channels), std::vector<double>(length));
    unsigned state = 12345;
    for (auto &row : s)
        for (double &x : row) {
            state = state * 1103515245u + 12345u;
            x = (state >> 16) & 1 ? 1.0 : -1.0;
        }
    return s;
}

struct TCall
{
    int Groups = 0;
    Bytes Out;
};

// One call over samples [first, first + count) of every channel, with an
// output buffer of exactly the needed size (or `size` when given).
TCall convert(TSigmaDeltaMod &mod, const Signal &s, std::size_t first, std::size_t count, bool oneBit,
              long long size = -1)
{
    TCall call;
    std::vector<double *> in;
    for (const auto &row : s)
        in.push_back(const_cast<double *>(row.data()) + first);
    if (size < 0)
        size = std::max(0LL, mod.OutputBytesNeeded(unsigned(count)));
    call.Out.assign(std::size_t(size), 0xA5);
    const auto channels = static_cast<unsigned short>(s.size());
    call.Groups = oneBit
        ? mod.OneBitToOneBit(call.Out.data(), unsigned(size), in.data(), channels, unsigned(count))
        : mod.MultiBitToOneBit(call.Out.data(), unsigned(size), in.data(), channels, unsigned(count));
    return call;
}

// Everything a modulator has produced, in DSF order: the complete groups of
// each call, then the bytes of the unfinished group of the last call.
struct TStream
{
    Bytes Bytes_;
    void Add(const TCall &call, std::size_t groupBytes)
    {
        Bytes_.insert(Bytes_.end(), call.Out.begin(),
                      call.Out.begin() + std::ptrdiff_t(std::size_t(call.Groups) * groupBytes));
    }
};

Bytes tail(const TCall &last, const TSigmaDeltaMod &mod, std::size_t channels, std::size_t blockSize)
{
    Bytes bytes;
    const std::size_t position = std::size_t(mod.GetPosInBlock());
    for (std::size_t j = 0; j < channels; ++j) {
        const auto start = last.Out.begin() + std::ptrdiff_t((std::size_t(last.Groups) * channels + j) * blockSize);
        bytes.insert(bytes.end(), start, start + std::ptrdiff_t(position));
    }
    return bytes;
}

// Channel j's 1-bit samples, earliest first, of everything the calls
// produced: the complete groups of each call, then the unfinished group of
// the last one (`position` bytes per channel).
std::vector<int> channelBits(const std::vector<TCall> &calls, std::size_t j, std::size_t channels,
                             std::size_t blockSize, std::size_t position)
{
    std::vector<int> bits;
    const auto addByte = [&bits](unsigned char byte) {
        for (int bit = 0; bit < 8; ++bit)
            bits.push_back((byte >> bit) & 1);
    };
    for (const TCall &call : calls)
        for (std::size_t g = 0; g < std::size_t(call.Groups); ++g)
            for (std::size_t i = 0; i < blockSize; ++i)
                addByte(call.Out[(g * channels + j) * blockSize + i]);
    const TCall &last = calls.back();
    for (std::size_t i = 0; i < position; ++i)
        addByte(last.Out[(std::size_t(last.Groups) * channels + j) * blockSize + i]);
    return bits;
}

// FlushInputBits as a call, with an output buffer of exactly the needed size.
TCall flush(TSigmaDeltaMod &mod)
{
    TCall call;
    const long long size = std::max(0LL, mod.OutputBytesNeeded(unsigned(8 - mod.GetInputBitsCnt())));
    call.Out.assign(std::size_t(size), 0xA5);
    call.Groups = mod.FlushInputBits(call.Out.data(), unsigned(size));
    return call;
}

struct TState
{
    int Position, Leftover, StoreBytes;
    bool operator==(const TState &o) const
    {
        return Position == o.Position && Leftover == o.Leftover && StoreBytes == o.StoreBytes;
    }
};

TState state(const TSigmaDeltaMod &mod)
{
    return {mod.GetPosInBlock(), mod.GetInputBitsCnt(), mod.GetOutputBytesCnt()};
}

// Runs each task on a thread of its own and notes the threads and calls.
class TThreadRunner : public TSigmaDeltaMod::TChannelRunner
{
public:
    explicit TThreadRunner(int width) : mWidth(width) {}
    int Width() const override { return mWidth; }
    void Run(int tasks, void (*task)(void *, int), void *context) override
    {
        ++Calls;
        MostTasks = std::max(MostTasks, tasks);
        std::vector<std::thread> threads;
        for (int i = 0; i < tasks; ++i)
            threads.emplace_back([this, task, context, i] {
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    Threads.insert(std::this_thread::get_id());
                }
                task(context, i);
            });
        for (std::thread &t : threads)
            t.join();
    }

    int Calls = 0;
    int MostTasks = 0;
    std::set<std::thread::id> Threads;

private:
    int mWidth;
    std::mutex mMutex;
};

} // namespace

class TestSigmaDeltaInterface : public QObject
{
    Q_OBJECT

private slots:
    void notCreatedAnswersNothing();
    void createTwiceAndDestroy();
    void sampleRates_data();
    void sampleRates();
    void rateZeroRefusesModulationOnly();
    void leftoverCarriesOver_data();
    void leftoverCarriesOver();
    void blockGroupLayout();
    void resetPosInBlockAbandonsGroup();
    void shortCallReemitsUnfinishedGroup();
    void emptyCalls();
    void oneBitPacking();
    void oneBitSplitsKeepEverySample_data();
    void oneBitSplitsKeepEverySample();
    void outputTooSmallChangesNothing_data();
    void outputTooSmallChangesNothing();
    void unusableSizesAreRefused();
    void channelMismatchIsRefused();
    void outOfRangeInputIsClipped();
    void negativeGainIsZero();
    void rateSwitchLeavesEighthStateOut();
    void gaplessCopyContinuesStream_data();
    void gaplessCopyContinuesStream();
    void copyOfUnusedModulatorIsNotCreated();
    void selfAssignmentKeepsStream();
    void channelCountChangeMidStream();
    void channelRunnerGivesSameBytes_data();
    void channelRunnerGivesSameBytes();
    void flushEndsTheStreamInsideAByte_data();
    void flushEndsTheStreamInsideAByte();
    void flushWithoutKeptSamples();
};

void TestSigmaDeltaInterface::notCreatedAnswersNothing()
{
    TSigmaDeltaMod mod;
    const Signal s = tones(2, 64);
    QCOMPARE(mod.GetSampleRate(), 0u);
    QCOMPARE(mod.GetChannels(), 0u);
    QVERIFY(!mod.SetSampleRate(2822400));
    QVERIFY(!mod.SetChannels(2));
    QCOMPARE(mod.OutputBytesNeeded(64), -1LL);
    QCOMPARE(convert(mod, s, 0, 64, false, 8192).Groups, 0);
    QCOMPARE(convert(mod, s, 0, 64, true, 8192).Groups, 0);
    QVERIFY((state(mod) == TState{0, 0, 0}));
    QVERIFY(mod.IsValidSampleRate(2822400));
    QCOMPARE(TSigmaDeltaMod::GetLevel0dB(), 1.0);
    QCOMPARE(TSigmaDeltaMod::GetAmp(), 2.0);
}

void TestSigmaDeltaInterface::createTwiceAndDestroy()
{
    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 5644800, 2));
    QVERIFY(!create(mod, 2822400, 1));
    QCOMPARE(mod.GetSampleRate(), 5644800u);
    QCOMPARE(mod.GetChannels(), 2u);

    QVERIFY(mod.Destroy());
    QCOMPARE(mod.GetSampleRate(), 0u);
    QCOMPARE(mod.GetChannels(), 0u);
    QVERIFY(!mod.IsValidSampleRate(2822400));  // no engine until Create
    QVERIFY(!mod.SetSampleRate(2822400));
    QCOMPARE(convert(mod, tones(2, 64), 0, 64, false, 8192).Groups, 0);
    QVERIFY(mod.Destroy());

    QVERIFY(create(mod, 2822400, 1));
    QCOMPARE(mod.GetSampleRate(), 2822400u);
    QCOMPARE(convert(mod, tones(1, 32768), 0, 32768, false).Groups, 1);
}

void TestSigmaDeltaInterface::sampleRates_data()
{
    QTest::addColumn<unsigned>("rate");
    QTest::addColumn<bool>("valid");
    for (unsigned rate : Rates)
        QTest::addRow("%u", rate) << rate << true;
    QTest::newRow("0") << 0u << false;
    QTest::newRow("44100") << 44100u << false;
    QTest::newRow("2822401") << 2822401u << false;
    QTest::newRow("90316800") << 90316800u << false;
}

void TestSigmaDeltaInterface::sampleRates()
{
    QFETCH(unsigned, rate);
    QFETCH(bool, valid);
    TSigmaDeltaMod mod;
    QCOMPARE(mod.IsValidSampleRate(rate), valid);
    QVERIFY(create(mod, 0, 2));
    QCOMPARE(mod.SetSampleRate(rate), valid);
    QCOMPARE(mod.GetSampleRate(), valid ? rate : 0u);
    // An invalid rate leaves the one set before.
    QVERIFY(mod.SetSampleRate(2822400));
    QCOMPARE(mod.SetSampleRate(rate), valid);
    QCOMPARE(mod.GetSampleRate(), valid ? rate : 2822400u);

    TSigmaDeltaMod direct;
    QCOMPARE(create(direct, rate, 2), valid || rate == 0);
}

// With no rate there is no loop filter: the multi-bit path refuses and
// changes nothing, while re-blocking needs no rate.
void TestSigmaDeltaInterface::rateZeroRefusesModulationOnly()
{
    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 0, 0));
    QVERIFY(mod.SetChannels(2));
    const Signal s = tones(2, 32773);
    const TCall refused = convert(mod, s, 0, 32773, false);
    QCOMPARE(refused.Groups, 0);
    QVERIFY((state(mod) == TState{0, 0, 0}));

    QCOMPARE(convert(mod, bitPattern(2, 32773), 0, 32773, true).Groups, 1);
    QVERIFY((state(mod) == TState{0, 5, 2 * 4096}));

    TSigmaDeltaMod fresh;
    QVERIFY(create(fresh, 0, 2));
    QVERIFY(fresh.SetSampleRate(2822400));
    QCOMPARE(convert(fresh, s, 0, 32773, false).Groups, 1);
    QCOMPARE(fresh.GetInputBitsCnt(), 5);
}

void TestSigmaDeltaInterface::leftoverCarriesOver_data()
{
    QTest::addColumn<bool>("oneBit");
    QTest::newRow("multi-bit") << false;
    QTest::newRow("1-bit") << true;
}

// 13 samples make one byte per channel and keep 5; with 3 more they make the
// second byte, exactly as 16 samples in one call do.
void TestSigmaDeltaInterface::leftoverCarriesOver()
{
    QFETCH(bool, oneBit);
    const Signal s = oneBit ? bitPattern(2, 16) : tones(2, 16);
    TSigmaDeltaMod split, whole;
    QVERIFY(create(split, 2822400, 2));
    QVERIFY(create(whole, 2822400, 2));

    const TCall first = convert(split, s, 0, 13, oneBit);
    QCOMPARE(first.Groups, 0);
    QVERIFY((state(split) == TState{1, 5, 2 * 4096}));
    const TCall second = convert(split, s, 13, 3, oneBit);
    QCOMPARE(second.Groups, 0);
    QVERIFY((state(split) == TState{2, 0, 2 * 4096}));

    const TCall once = convert(whole, s, 0, 16, oneBit);
    QVERIFY(tail(second, split, 2, 4096) == tail(once, whole, 2, 4096));
    // The first call's byte is re-emitted at the front of the second call.
    QCOMPARE(second.Out[0], first.Out[0]);
    QCOMPARE(second.Out[4096], first.Out[4096]);
}

void TestSigmaDeltaInterface::blockGroupLayout()
{
    const Signal s = tones(2, 32768 + 32776 + 8);
    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 2822400, 2));
    QCOMPARE(mod.OutputBytesNeeded(32768), 2LL * 4096);
    const TCall one = convert(mod, s, 0, 32768, false);
    QCOMPARE(one.Groups, 1);
    QCOMPARE(mod.GetPosInBlock(), 0);

    QCOMPARE(mod.OutputBytesNeeded(32776), 2LL * 2 * 4096);
    const TCall two = convert(mod, s, 32768, 32776, false);
    QCOMPARE(two.Groups, 1);
    QCOMPARE(mod.GetPosInBlock(), 1);

    // The byte that began the second group comes back at the front.
    QCOMPARE(mod.OutputBytesNeeded(8), 2LL * 4096);
    const TCall three = convert(mod, s, 32768 + 32776, 8, false);
    QCOMPARE(three.Groups, 0);
    QCOMPARE(mod.GetPosInBlock(), 2);
    QCOMPARE(three.Out[0], two.Out[2 * 4096]);
    QCOMPARE(three.Out[4096], two.Out[2 * 4096 + 4096]);
}

void TestSigmaDeltaInterface::resetPosInBlockAbandonsGroup()
{
    const Signal s = tones(2, 1000 + 8);
    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 5644800, 2));
    convert(mod, s, 0, 1000, false);
    QCOMPARE(mod.GetPosInBlock(), 125);
    TSigmaDeltaMod keeps = mod;

    mod.ResetPosInBlock();
    QCOMPARE(mod.GetPosInBlock(), 0);
    const TCall fresh = convert(mod, s, 1000, 8, false);
    const TCall kept = convert(keeps, s, 1000, 8, false);
    QCOMPARE(mod.GetPosInBlock(), 1);
    // Same new byte; it lands at the front of a new group instead of behind
    // the abandoned bytes.
    QCOMPARE(fresh.Out[0], kept.Out[125]);
    QCOMPARE(fresh.Out[4096], kept.Out[4096 + 125]);
}

void TestSigmaDeltaInterface::shortCallReemitsUnfinishedGroup()
{
    const Signal s = tones(3, 100);
    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 11289600, 3, 16));
    const TCall first = convert(mod, s, 0, 90, false);  // 11 bytes, 2 left over
    QCOMPARE(first.Groups, 0);
    QVERIFY((state(mod) == TState{11, 2, 3 * 16}));

    const TCall shortCall = convert(mod, s, 90, 5, false);
    QCOMPARE(shortCall.Groups, 0);
    QVERIFY((state(mod) == TState{11, 7, 3 * 16}));
    QCOMPARE(shortCall.Out.size(), std::size_t(3 * 16));
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i < 11; ++i)
            QCOMPARE(shortCall.Out[j * 16 + i], first.Out[j * 16 + i]);
}

// A call without new samples writes only the re-emitted unfinished group.
void TestSigmaDeltaInterface::emptyCalls()
{
    for (const bool oneBit : {false, true}) {
        TSigmaDeltaMod mod;
        QVERIFY(create(mod, 2822400, 2));
        QCOMPARE(mod.OutputBytesNeeded(0), 0LL);
        QCOMPARE(mod.MultiBitToOneBit(nullptr, 0, nullptr, 2, 0), 0);
        QCOMPARE(mod.OneBitToOneBit(nullptr, 0, nullptr, 2, 0), 0);
        QCOMPARE(mod.GetPosInBlock(), 0);
        QCOMPARE(mod.GetInputBitsCnt(), 0);

        const Signal s = oneBit ? bitPattern(2, 1005) : tones(2, 1005);
        const TCall first = convert(mod, s, 0, 1005, oneBit);
        const TCall empty = convert(mod, s, 0, 0, oneBit);
        QCOMPARE(empty.Groups, 0);
        QVERIFY((state(mod) == TState{125, 5, 2 * 4096}));
        QCOMPARE(empty.Out.size(), std::size_t(2 * 4096));
        QVERIFY(std::equal(empty.Out.begin(), empty.Out.begin() + 125, first.Out.begin()));
        QVERIFY(std::equal(empty.Out.begin() + 4096, empty.Out.begin() + 4096 + 125, first.Out.begin() + 4096));
    }
}

// Eight samples a byte, the earliest in bit 0; a value >= 0.0 is a 1.
void TestSigmaDeltaInterface::oneBitPacking()
{
    Signal s(2, std::vector<double>(16, -1.0));
    s[0][0] = 1.0;    // bit 0 of channel 0's first byte
    s[0][7] = 0.0;    // zero counts as 1
    s[0][9] = 0.25;   // bit 1 of the second byte
    s[1][3] = 7.0;    // no clipping or scaling matters
    s[1][15] = -0.0;  // negative zero is >= 0.0 too
    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 0, 2, 2));
    const TCall call = convert(mod, s, 0, 16, true);
    QCOMPARE(call.Groups, 1);
    const Bytes expected = {0x81, 0x02, 0x08, 0x80};
    QVERIFY(call.Out == expected);
}

void TestSigmaDeltaInterface::oneBitSplitsKeepEverySample_data()
{
    QTest::addColumn<int>("split");
    QTest::addColumn<unsigned>("blockSize");
    for (int split : {1, 7, 13, 4096, 32776})
        QTest::addRow("split %d", split) << split << 4096u;
    QTest::newRow("split 13, block 5") << 13 << 5u;
}

// Whatever the call sizes, every sample reaches the stream (bits of a byte
// that a call did not complete wait for the next call).
void TestSigmaDeltaInterface::oneBitSplitsKeepEverySample()
{
    QFETCH(int, split);
    QFETCH(unsigned, blockSize);
    const std::size_t channels = 3;
    const std::size_t length = split < 100 ? 9001 : 3 * std::size_t(split) + 3;
    const Signal s = bitPattern(int(channels), length);

    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 0, channels, blockSize));
    TStream stream;
    TCall last;
    for (std::size_t first = 0; first < length; first += std::size_t(split)) {
        last = convert(mod, s, first, std::min(std::size_t(split), length - first), true);
        stream.Add(last, channels * blockSize);
    }
    const Bytes rest = tail(last, mod, channels, blockSize);
    stream.Bytes_.insert(stream.Bytes_.end(), rest.begin(), rest.end());
    QCOMPARE(mod.GetInputBitsCnt(), int(length % 8));

    // The same packing done here.
    const std::size_t bytes = length / 8;
    Bytes expected;
    for (std::size_t g = 0; g * blockSize < bytes; ++g) {
        const std::size_t inGroup = std::min<std::size_t>(blockSize, bytes - g * blockSize);
        for (std::size_t j = 0; j < channels; ++j)
            for (std::size_t i = 0; i < inGroup; ++i) {
                const std::size_t b = g * blockSize + i;
                unsigned value = 0;
                for (int bit = 0; bit < 8; ++bit)
                    value |= unsigned(s[j][8 * b + std::size_t(bit)] >= 0.0) << bit;
                expected.push_back(static_cast<unsigned char>(value));
            }
    }
    QCOMPARE(stream.Bytes_.size(), expected.size());
    QVERIFY(stream.Bytes_ == expected);
}

void TestSigmaDeltaInterface::outputTooSmallChangesNothing_data()
{
    QTest::addColumn<bool>("oneBit");
    QTest::newRow("multi-bit") << false;
    QTest::newRow("1-bit") << true;
}

// A buffer one byte short (or none at all) is refused before anything moves:
// repeated with the right size, the call gives what an undisturbed twin gives.
void TestSigmaDeltaInterface::outputTooSmallChangesNothing()
{
    QFETCH(bool, oneBit);
    const Signal s = oneBit ? bitPattern(2, 70000) : tones(2, 70000);
    TSigmaDeltaMod mod, twin;
    QVERIFY(create(mod, 2822400, 2));
    QVERIFY(create(twin, 2822400, 2));
    convert(mod, s, 0, 5003, oneBit);
    convert(twin, s, 0, 5003, oneBit);
    const TState before = state(mod);
    QVERIFY((before == TState{625, 3, 2 * 4096}));

    const long long needed = mod.OutputBytesNeeded(60000);
    QCOMPARE(needed, 2LL * 2 * 4096);  // 625 + 60003 / 8 = 8125 bytes per channel: 2 groups
    QCOMPARE(convert(mod, s, 5003, 60000, oneBit, needed - 1).Groups, 0);
    QVERIFY(state(mod) == before);
    QCOMPARE(convert(mod, s, 5003, 60000, oneBit, 0).Groups, 0);
    QVERIFY(state(mod) == before);
    std::vector<double *> none(2, nullptr);
    QCOMPARE(mod.MultiBitToOneBit(nullptr, unsigned(needed), none.data(), 2, 60000), 0);
    QVERIFY(state(mod) == before);

    const TCall done = convert(mod, s, 5003, 60000, oneBit);
    const TCall reference = convert(twin, s, 5003, 60000, oneBit);
    QCOMPARE(done.Groups, 1);
    QCOMPARE(done.Groups, reference.Groups);
    QVERIFY(done.Out == reference.Out);
    QVERIFY(state(mod) == state(twin));
}

// Sizes no call can serve are refused instead of overflowing.
void TestSigmaDeltaInterface::unusableSizesAreRefused()
{
    const Signal s = tones(2, 64);
    TSigmaDeltaMod zeroBlock, hugeBlock, fine;
    QVERIFY(create(zeroBlock, 2822400, 2, 0));
    QCOMPARE(zeroBlock.OutputBytesNeeded(64), -1LL);
    QCOMPARE(convert(zeroBlock, s, 0, 64, false, 4096).Groups, 0);
    QCOMPARE(convert(zeroBlock, s, 0, 64, true, 4096).Groups, 0);

    QVERIFY(create(hugeBlock, 2822400, 2, 0xFFFFFFFFu));
    QCOMPARE(hugeBlock.OutputBytesNeeded(64), -1LL);
    QCOMPARE(convert(hugeBlock, s, 0, 64, false, 4096).Groups, 0);

    QVERIFY(create(fine, 2822400, 2));
    QCOMPARE(fine.OutputBytesNeeded(0), 0LL);
    QCOMPARE(fine.OutputBytesNeeded(unsigned(std::numeric_limits<int>::max())), -1LL);
    Bytes out(16);
    std::vector<double *> in = {const_cast<double *>(s[0].data()), const_cast<double *>(s[1].data())};
    QCOMPARE(fine.MultiBitToOneBit(out.data(), 0xFFFFFFFFu, in.data(), 2, 0x80000000u), 0);
    QVERIFY((state(fine) == TState{0, 0, 0}));
}

void TestSigmaDeltaInterface::channelMismatchIsRefused()
{
    const Signal three = tones(3, 64);
    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 2822400, 2));
    QCOMPARE(convert(mod, three, 0, 64, false, 3 * 4096).Groups, 0);
    QCOMPARE(convert(mod, three, 0, 64, true, 3 * 4096).Groups, 0);
    QVERIFY((state(mod) == TState{0, 0, 0}));
}

// Out-of-range samples enter as +-1 (the guard sees the clipped values), and
// NaN as silence instead of poisoning the loop for the rest of the stream.
void TestSigmaDeltaInterface::outOfRangeInputIsClipped()
{
    Signal wild = tones(2, 40000), tame = wild;
    for (std::size_t n = 0; n < 40000; n += 37) {
        wild[0][n] = n % 2 ? 1.5 : -3.0;
        tame[0][n] = n % 2 ? 1.0 : -1.0;
        wild[1][n] = n % 3 ? std::numeric_limits<double>::quiet_NaN() : -std::numeric_limits<double>::infinity();
        tame[1][n] = n % 3 ? 0.0 : -1.0;
    }
    TSigmaDeltaMod a, b;
    QVERIFY(create(a, 2822400, 2));
    QVERIFY(create(b, 2822400, 2));
    for (std::size_t first = 0; first < 40000; first += 4000) {
        const TCall x = convert(a, wild, first, 4000, false);
        const TCall y = convert(b, tame, first, 4000, false);
        QVERIFY(x.Out == y.Out);
    }
}

void TestSigmaDeltaInterface::negativeGainIsZero()
{
    const Signal s = tones(1, 32768);
    TSigmaDeltaMod zero, negative, positive;
    QVERIFY(create(zero, 5644800, 1, 4096, 0.0));
    QVERIFY(create(negative, 5644800, 1, 4096, -3.0));
    QVERIFY(create(positive, 5644800, 1, 4096, 3.0));
    const TCall z = convert(zero, s, 0, 32768, false);
    QVERIFY(convert(negative, s, 0, 32768, false).Out == z.Out);
    QVERIFY(convert(positive, s, 0, 32768, false).Out != z.Out);
}

// DSD64's eighth coefficient pair stays loaded after a switch to a higher
// rate, but the loop there has seven states.
void TestSigmaDeltaInterface::rateSwitchLeavesEighthStateOut()
{
    const Signal s = tones(2, 32768);
    TSigmaDeltaMod switched, direct;
    QVERIFY(create(switched, 2822400, 2));
    QVERIFY(switched.SetSampleRate(5644800));
    QVERIFY(create(direct, 5644800, 2));
    QVERIFY(convert(switched, s, 0, 32768, false).Out == convert(direct, s, 0, 32768, false).Out);
}

void TestSigmaDeltaInterface::gaplessCopyContinuesStream_data()
{
    QTest::addColumn<unsigned>("rate");
    QTest::addColumn<bool>("oneBit");
    for (unsigned rate : Rates)
        QTest::addRow("%u", rate) << rate << false;
    QTest::newRow("1-bit") << 2822400u << true;
}

// The next file's modulator takes over by assignment in the middle of a block
// group with samples left over; both then give identical bytes.
void TestSigmaDeltaInterface::gaplessCopyContinuesStream()
{
    QFETCH(unsigned, rate);
    QFETCH(bool, oneBit);
    const Signal s = oneBit ? bitPattern(2, 200000) : tones(2, 200000);
    TSigmaDeltaMod running;
    running.Label = QStringLiteral("first file");
    QVERIFY(create(running, rate, 2));
    convert(running, s, 0, 50003, oneBit);
    QVERIFY(running.GetPosInBlock() != 0);
    QVERIFY(running.GetInputBitsCnt() != 0);

    TSigmaDeltaMod next;
    next.Label = QStringLiteral("second file");
    next = running;
    QCOMPARE(next.Label, QStringLiteral("second file"));
    TSigmaDeltaMod constructed(running);
    QVERIFY(constructed.Label.isEmpty());
    TSigmaDeltaMod destroyed;
    destroyed.Destroy();
    destroyed = running;  // has no engine yet: gets one
    QCOMPARE(next.GetSampleRate(), rate);
    QVERIFY(state(next) == state(running));

    for (std::size_t first = 50003; first < 200000; first += 30011) {
        const std::size_t count = std::min<std::size_t>(30011, 200000 - first);
        const TCall expected = convert(running, s, first, count, oneBit);
        QVERIFY(convert(next, s, first, count, oneBit).Out == expected.Out);
        QVERIFY(convert(constructed, s, first, count, oneBit).Out == expected.Out);
        QVERIFY(convert(destroyed, s, first, count, oneBit).Out == expected.Out);
    }

    // Assigning an object without an engine resets the target.
    TSigmaDeltaMod empty;
    empty.Destroy();
    next = empty;
    QCOMPARE(next.GetSampleRate(), 0u);
    QVERIFY(create(next, rate, 2));
}

void TestSigmaDeltaInterface::copyOfUnusedModulatorIsNotCreated()
{
    TSigmaDeltaMod unused;
    QVERIFY(create(unused, 2822400, 2));
    TSigmaDeltaMod copy(unused);
    QCOMPARE(copy.GetSampleRate(), 0u);
    QCOMPARE(copy.GetChannels(), 0u);
    QVERIFY(create(copy, 5644800, 1));

    TSigmaDeltaMod assigned;
    QVERIFY(create(assigned, 5644800, 2));
    assigned = unused;
    QCOMPARE(assigned.GetSampleRate(), 0u);
}

void TestSigmaDeltaInterface::selfAssignmentKeepsStream()
{
    const Signal s = tones(2, 40000);
    TSigmaDeltaMod mod, twin;
    QVERIFY(create(mod, 2822400, 2));
    QVERIFY(create(twin, 2822400, 2));
    convert(mod, s, 0, 10005, false);
    convert(twin, s, 0, 10005, false);
    mod.Label = QStringLiteral("kept");

    TSigmaDeltaMod &alias = mod;
    mod = alias;
    QCOMPARE(mod.Label, QStringLiteral("kept"));
    QCOMPARE(mod.GetSampleRate(), 2822400u);
    QVERIFY(state(mod) == state(twin));
    QVERIFY(convert(mod, s, 10005, 29995, false).Out == convert(twin, s, 10005, 29995, false).Out);
}

// The program sets the channel count once; a later change must still leave a
// working modulator: added channels start silent and the unfinished group,
// which lacks them, is abandoned.
void TestSigmaDeltaInterface::channelCountChangeMidStream()
{
    TSigmaDeltaMod mod;
    QVERIFY(create(mod, 2822400, 2));
    convert(mod, tones(2, 1003), 0, 1003, false);
    QCOMPARE(mod.GetPosInBlock(), 125);

    QVERIFY(mod.SetChannels(3));
    QCOMPARE(mod.GetChannels(), 3u);
    QCOMPARE(mod.OutputBytesNeeded(8), 3LL * 4096);
    const TCall grown = convert(mod, tones(3, 32768), 0, 32768, false);
    QCOMPARE(grown.Groups, 1);
    QCOMPARE(mod.GetPosInBlock(), 0);  // 3 left over + 32768 = 4096 bytes + 3
    QCOMPARE(mod.GetInputBitsCnt(), 3);

    QVERIFY(mod.SetChannels(1));
    QCOMPARE(convert(mod, tones(1, 32768), 0, 32768, false).Groups, 1);
    QVERIFY(mod.SetChannels(3));
    QCOMPARE(convert(mod, tones(3, 32768), 0, 32768, true).Groups, 1);
    QVERIFY(!mod.SetChannels(0));
}

void TestSigmaDeltaInterface::channelRunnerGivesSameBytes_data()
{
    QTest::addColumn<unsigned>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("loud");
    QTest::newRow("DSD64 stereo, two threads") << 2822400u << 2 << 2 << false;
    QTest::newRow("DSD128 stereo, four threads") << 5644800u << 2 << 4 << false;
    QTest::newRow("DSD128 three channels, two threads") << 5644800u << 3 << 2 << false;
    QTest::newRow("DSD256 six channels, six threads") << 11289600u << 6 << 6 << false;
    QTest::newRow("DSD64 stereo, loud enough for the overload guard") << 2822400u << 2 << 2 << true;
}

// A modulator whose channels run on several threads writes the bytes and
// keeps the state of one that runs them on the calling thread, call by call
// (odd sizes leave samples over and groups unfinished; empty calls count as
// quiet); its copy runs on the calling thread again.
void TestSigmaDeltaInterface::channelRunnerGivesSameBytes()
{
    QFETCH(unsigned, rate);
    QFETCH(int, channels);
    QFETCH(int, width);
    QFETCH(bool, loud);
    const std::size_t length = 300000;
    Signal s = tones(channels, length);
    if (loud) {
        // Channel 0 near full scale: its calls count as loud, past the
        // allowed run, and get attenuated; the others stay quiet.
        for (std::size_t n = 0; n < length; ++n)
            s[0][n] = (n / 50) % 2 ? 0.95 : -0.95;
    }
    TSigmaDeltaMod plain;
    TSigmaDeltaMod spread;
    QVERIFY(create(plain, rate, static_cast<unsigned short>(channels)));
    QVERIFY(create(spread, rate, static_cast<unsigned short>(channels)));
    TThreadRunner runner(width);
    spread.SetChannelRunner(&runner);
    const std::size_t sizes[] = {7001, 0, 13, 4096 * 8 + 3, 1, 2500, 0, 65536};
    std::size_t first = 0;
    int calls = 0;
    while (first < length) {
        for (std::size_t size : sizes) {
            const std::size_t count = std::min(size, length - first);
            const TCall want = convert(plain, s, first, count, false);
            const TCall got = convert(spread, s, first, count, false);
            QCOMPARE(got.Groups, want.Groups);
            QVERIFY2(got.Out == want.Out, qPrintable(QStringLiteral("call %1").arg(calls)));
            QVERIFY(state(spread) == state(plain));
            first += count;
            ++calls;
        }
    }
    QCOMPARE(runner.Calls, calls);
    QCOMPARE(runner.MostTasks, std::min(width, channels));
    QCOMPARE(int(runner.Threads.size()) >= 2, true);

    TSigmaDeltaMod copy(spread);
    const TCall want = convert(plain, s, 0, 9000, false);
    QVERIFY(convert(copy, s, 0, 9000, false).Out == want.Out);
    QCOMPARE(runner.Calls, calls);
}


void TestSigmaDeltaInterface::flushEndsTheStreamInsideAByte_data()
{
    QTest::addColumn<unsigned>("rate");
    QTest::addColumn<int>("kept");
    for (unsigned rate : Rates)
        QTest::addRow("%u, 3 kept", rate) << rate << 3;
    QTest::newRow("1 kept") << 2822400u << 1;
    QTest::newRow("7 kept") << 2822400u << 7;
}

// A stream that ends inside a byte: the kept samples end its last byte, the
// other bits as if silence followed, and a copy that goes on into another
// file continues exactly after them. The two streams joined at the last
// kept sample are the stream that never stopped, bit for bit; the groups
// cross block boundaries (16-byte blocks, 3 channels).
void TestSigmaDeltaInterface::flushEndsTheStreamInsideAByte()
{
    QFETCH(unsigned, rate);
    QFETCH(int, kept);
    constexpr std::size_t channels = 3;
    constexpr std::size_t block = 16;
    const std::size_t first = 8 * 37 + std::size_t(kept);  // 37 bytes: two groups and 5 bytes
    const std::size_t length = first + 8 * 29;
    const Signal s = tones(int(channels), length);

    TSigmaDeltaMod whole, split;
    QVERIFY(create(whole, rate, channels, block));
    QVERIFY(create(split, rate, channels, block));
    const std::vector<TCall> wholeCalls{convert(whole, s, 0, length, false)};
    std::vector<TCall> firstCalls{convert(split, s, 0, first, false)};
    QVERIFY((state(split) == TState{5, kept, int(channels * block)}));

    // What the old end of a stream wrote: silence fed until the byte is full.
    TSigmaDeltaMod padded = split;
    const Signal silence(channels, std::vector<double>(8, 0.0));
    const TCall paddedCall = convert(padded, silence, 0, std::size_t(8 - kept), false);

    firstCalls.push_back(flush(split));
    QCOMPARE(firstCalls.back().Groups, 0);
    QVERIFY((state(split) == TState{6, 0, int(channels * block)}));
    QVERIFY(firstCalls.back().Out == paddedCall.Out);

    TSigmaDeltaMod next = split;
    next.ResetPosInBlock();
    const std::vector<TCall> nextCalls{convert(next, s, first, length - first, false)};
    for (std::size_t j = 0; j < channels; ++j) {
        const std::vector<int> expected = channelBits(wholeCalls, j, channels, block, std::size_t(whole.GetPosInBlock()));
        std::vector<int> joined = channelBits(firstCalls, j, channels, block, std::size_t(split.GetPosInBlock()));
        QCOMPARE(joined.size(), 8 * 38);
        joined.resize(first);
        const std::vector<int> rest = channelBits(nextCalls, j, channels, block, std::size_t(next.GetPosInBlock()));
        joined.insert(joined.end(), rest.begin(), rest.end());
        QCOMPARE(joined.size(), length);
        // The stream that never stopped keeps its own last samples back.
        QCOMPARE(expected.size(), length - std::size_t(kept));
        joined.resize(expected.size());
        QVERIFY2(joined == expected, qPrintable(QStringLiteral("channel %1").arg(j)));
    }
}

// Without kept samples a flush only re-emits the unfinished group; a buffer
// too small, or no engine, changes nothing.
void TestSigmaDeltaInterface::flushWithoutKeptSamples()
{
    TSigmaDeltaMod mod;
    unsigned char byte = 0;
    QCOMPARE(mod.FlushInputBits(&byte, 1), 0);
    QVERIFY(create(mod, 5644800, 2));
    const Signal s = tones(2, 1003);
    const TCall first = convert(mod, s, 0, 1000, false);
    QVERIFY((state(mod) == TState{125, 0, 2 * 4096}));
    const TCall none = flush(mod);
    QCOMPARE(none.Groups, 0);
    QVERIFY((state(mod) == TState{125, 0, 2 * 4096}));
    QVERIFY(std::equal(none.Out.begin(), none.Out.begin() + 125, first.Out.begin()));

    convert(mod, s, 1000, 3, false);
    QVERIFY((state(mod) == TState{125, 3, 2 * 4096}));
    std::vector<unsigned char> small(2 * 4096 - 1);
    QCOMPARE(mod.FlushInputBits(small.data(), unsigned(small.size())), 0);
    QVERIFY((state(mod) == TState{125, 3, 2 * 4096}));
    QCOMPARE(flush(mod).Groups, 0);
    QVERIFY((state(mod) == TState{126, 0, 2 * 4096}));
    mod.Destroy();
    QCOMPARE(mod.FlushInputBits(&byte, 1), 0);
}

QTEST_GUILESS_MAIN(TestSigmaDeltaInterface)
#include "tst_sigmadelta_interface.moc"
