// libPellmor's multi-bit path against a plain model of the modulator loop,
// written here from the loop's definition: per call, clip, scale and apply
// the overload guard to the new samples, then run the loop sample by sample
// over every whole byte of pending samples and keep the rest. The model packs
// its bits into the block-group layout on its own. The model sees the same
// call splits as the library (the guard decides per call) and sums in the
// same order; the build forbids contraction into fused multiply-adds, so the
// two must agree bit for bit.
//
// Also here, because they replace operator new for the whole process (which
// the sanitizer build does not allow): a steady stream allocates nothing, and
// an allocation failure inside a call leaves the stream as it was.
#include "tsigmadeltamod.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Heap accounting for the allocation tests. FailAt = n makes the n-th
// following array allocation fail (the library's arrays use new[]).
long long gAllocations = 0;
long long gFailAt = -1;

void *allocate(std::size_t size, bool array)
{
    ++gAllocations;
    if (array && gFailAt >= 0 && gFailAt-- == 0)
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t size) { return allocate(size, false); }
void *operator new[](std::size_t size) { return allocate(size, true); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

using Signal = std::vector<std::vector<double>>;  // channel x sample
using Bytes = std::vector<unsigned char>;

// The loop as defined, one channel at a time, nothing shared with the library.
class ReferenceModulator
{
public:
    ReferenceModulator(unsigned rate, int channels, double gain_dB, bool guard = true)
        : mRate(rate), mGuard(guard), mChannels(std::size_t(channels))
    {
        if (rate == 2822400) {
            mC = {0.803652310443052, -5.294484548544924, 14.974123863329552, -23.56658330575455,
                  22.28874261804205, -12.667230388774533, 4.005297650249176, -0.543517729716724};
            mD = {7.1931457766, -22.68630685861116, 40.9778589812719, -46.36939574322227,
                  33.66324022655938, -15.31356101838154, 3.991500436793876, -0.456482270283276};
            mOrder = 8;
        } else {
            if (rate == 5644800)
                mC = {1.048964705848738, -5.822323834569305, 13.495272974441676, -16.719429224441676,
                      11.677012272069303, -4.358918096473738, 0, 0};
            else if (rate == 11289600)
                mC = {1.049741169255756, -5.826205865362608, 13.503036749808686, -16.727192999808686,
                      11.680894302862606, -4.359694559880756, 0, 0};
            else if (rate == 22579200)
                mC = {1.04993529186353, -5.82717646051041, 13.504977922213563, -16.729134172213563,
                      11.681864898010408, -4.359888682488531, 0, 0};
            else
                mC = {1.049983822937731, -5.827419114763208, 13.505463229600963, -16.729619479600963,
                      11.682107552263206, -4.359937213562732, 0, 0};
            mC[6] = 0.67942291171875;
            mD = {5.95, -15.172499999999998, 21.494374999999998, -18.270218749999998,
                  9.3178115625, -2.640046609375, 0.32057708828125, 0};
            mOrder = 7;
        }
        const double threshold = std::pow(10.0, -0.4 / 20.0);
        mScale = (rate == 2822400 || rate == 45158400) ? 2.0 * threshold : 2.0;
        const double g = std::pow(10.0, -std::max(gain_dB, 0.0) / 20.0);
        mK = 4.0 / (threshold * g);
        mAttenuation = std::pow(10.0, -0.5 / 20.0);
        for (Channel &c : mChannels)
            c.S.fill(0.0);
    }

    // One call of `count` new samples per channel starting at `first`.
    void Call(const Signal &in, std::size_t first, std::size_t count)
    {
        for (std::size_t j = 0; j < mChannels.size(); ++j) {
            Channel &c = mChannels[j];
            std::vector<double> fresh;
            double sum = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const double x = std::min(1.0, std::max(-1.0, in[j][first + k]));
                fresh.push_back(mScale * x);
                sum += std::fabs(x);
            }
            if (mGuard) {
                const bool loud = count > 0 && sum / double(count) > 0.64;
                if (!loud) {
                    c.Counter -= 1;
                } else if (c.Counter < 0) {
                    c.Counter = 1;
                } else {
                    if (c.Counter >= 10) {
                        for (double &v : fresh)
                            v = v * mAttenuation;
                    }
                    c.Counter += 1;
                }
            }
            c.Pending.insert(c.Pending.end(), fresh.begin(), fresh.end());
            const std::size_t whole = c.Pending.size() / 8 * 8;
            for (std::size_t k = 0; k < whole; ++k)
                c.Bits.push_back(Step(c, c.Pending[k]));
            c.Pending.erase(c.Pending.begin(), c.Pending.begin() + std::ptrdiff_t(whole));
        }
    }

    std::size_t PendingSamples() const { return mChannels[0].Pending.size(); }

    // Channel j's bytes, eight bits each, the earliest in bit 0.
    Bytes ChannelBytes(std::size_t j) const
    {
        const std::vector<int> &bits = mChannels[j].Bits;
        Bytes bytes(bits.size() / 8, 0);
        for (std::size_t i = 0; i < bytes.size() * 8; ++i)
            bytes[i / 8] = static_cast<unsigned char>(bytes[i / 8] | (bits[i] << (i % 8)));
        return bytes;
    }

private:
    struct Channel
    {
        std::array<double, 8> S;  // S[0] newest
        long long Counter = 0;
        std::vector<double> Pending;
        std::vector<int> Bits;
    };

    int Step(Channel &c, double input)
    {
        double p = mC[1] * c.S[1] + mC[0] * c.S[0];
        for (int i = 2; i < mOrder; ++i)
            p = p + mC[std::size_t(i)] * c.S[std::size_t(i)];
        p = p + input;
        const int bit = p >= 0.0 ? 1 : 0;
        const double feedback = bit ? -mK : mK;
        double q = mD[1] * c.S[1] + mD[0] * c.S[0];
        for (int i = 2; i < mOrder; ++i)
            q = q + mD[std::size_t(i)] * c.S[std::size_t(i)];
        for (int i = 7; i > 0; --i)
            c.S[std::size_t(i)] = c.S[std::size_t(i - 1)];
        c.S[0] = (p + feedback) + q;
        return bit;
    }

    unsigned mRate;
    bool mGuard;
    int mOrder = 7;
    std::array<double, 8> mC{}, mD{};
    double mScale = 0, mK = 0, mAttenuation = 0;
    std::vector<Channel> mChannels;
};

// A tone per channel through three passages: moderate (quiet for the guard),
// loud and clipped (mean level above 0.64, guard active once the calls are
// long enough), then soft; with a few isolated out-of-range samples.
Signal testSignal(int channels, std::size_t length)
{
    Signal signal(static_cast<std::size_t>(channels), std::vector<double>(length));
    for (int j = 0; j < channels; ++j) {
        const double step = 2.0 * M_PI / (2800.0 + 150.0 * j);
        for (std::size_t n = 0; n < length; ++n) {
            const double where = double(n) / double(length);
            const double amplitude = where < 0.1 ? 0.3 : where < 0.85 ? 1.6 : 0.05;
            signal[std::size_t(j)][n] = amplitude * std::sin(step * double(n) + j);
        }
        for (std::size_t n = 101 + std::size_t(j); n < length; n += 9973)
            signal[std::size_t(j)][n] = (n / 9973) % 2 ? 1.5 : -3.0;
    }
    return signal;
}

// The stream as a DSF file would hold it: complete groups of every call, then
// the unfinished group's bytes. Returns false when a call misbehaves.
struct TLibraryRun
{
    Bytes Complete;            // complete block groups, in order
    std::vector<Bytes> Tail;   // per channel: bytes of the unfinished group
    int Leftover = 0;
};

TLibraryRun runLibrary(TSigmaDeltaMod &mod, const Signal &signal, std::size_t split, unsigned blockSize)
{
    TLibraryRun run;
    const std::size_t channels = signal.size();
    const std::size_t length = signal[0].size();
    std::vector<double *> in(channels);
    Bytes out;
    int groups = 0;
    for (std::size_t first = 0; first < length; first += split) {
        const std::size_t count = std::min(split, length - first);
        for (std::size_t j = 0; j < channels; ++j)
            in[j] = const_cast<double *>(signal[j].data()) + first;
        // The size the call needs, from the position and the leftover.
        const long long bytes = mod.GetPosInBlock() + (mod.GetInputBitsCnt() + (long long)count) / 8;
        const long long needed = (bytes + blockSize - 1) / blockSize * blockSize * (long long)channels;
        if (mod.OutputBytesNeeded(unsigned(count)) != needed)
            return {};
        out.assign(std::size_t(needed), 0);
        groups = mod.MultiBitToOneBit(out.data(), unsigned(out.size()), in.data(),
                                      static_cast<unsigned short>(channels), unsigned(count));
        run.Complete.insert(run.Complete.end(), out.begin(),
                            out.begin() + std::ptrdiff_t(std::size_t(groups) * channels * blockSize));
    }
    const std::size_t position = std::size_t(mod.GetPosInBlock());
    for (std::size_t j = 0; j < channels; ++j) {
        const auto start = out.begin() + std::ptrdiff_t((std::size_t(groups) * channels + j) * blockSize);
        run.Tail.emplace_back(start, start + std::ptrdiff_t(position));
    }
    run.Leftover = mod.GetInputBitsCnt();
    return run;
}

// The model's bytes laid out the same way, independently.
TLibraryRun layOut(const ReferenceModulator &model, std::size_t channels, unsigned blockSize)
{
    TLibraryRun run;
    std::vector<Bytes> perChannel;
    for (std::size_t j = 0; j < channels; ++j)
        perChannel.push_back(model.ChannelBytes(j));
    const std::size_t total = perChannel[0].size();
    const std::size_t groups = total / blockSize;
    for (std::size_t g = 0; g < groups; ++g)
        for (std::size_t j = 0; j < channels; ++j)
            run.Complete.insert(run.Complete.end(), perChannel[j].begin() + std::ptrdiff_t(g * blockSize),
                                perChannel[j].begin() + std::ptrdiff_t((g + 1) * blockSize));
    for (std::size_t j = 0; j < channels; ++j)
        run.Tail.emplace_back(perChannel[j].begin() + std::ptrdiff_t(groups * blockSize), perChannel[j].end());
    run.Leftover = int(model.PendingSamples());
    return run;
}

// Long enough for a loud passage of more than eleven calls (the guard acts
// from the eleventh loud call in a row) and at least one complete group at the
// default block size, but not so long that one-sample calls take long.
std::size_t lengthFor(std::size_t split)
{
    return split < 100 ? 40000 : 18 * split + 5;
}

} // namespace

class TestSigmaDeltaReference : public QObject
{
    Q_OBJECT

private slots:
    void matchesModel_data();
    void matchesModel();
    void guardShapesTheStream_data();
    void guardShapesTheStream();
    void steadyStreamDoesNotAllocate();
    void allocationFailureChangesNothing();
};

void TestSigmaDeltaReference::matchesModel_data()
{
    QTest::addColumn<unsigned>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("split");
    QTest::addColumn<unsigned>("blockSize");
    QTest::addColumn<double>("gain");
    const unsigned rates[] = {2822400, 5644800, 11289600, 22579200, 45158400};
    const int splits[] = {1, 7, 13, 4096, 32776};
    for (unsigned rate : rates)
        for (int channels = 1; channels <= 6; ++channels)
            for (int split : splits)
                QTest::addRow("%u Hz, %d ch, split %d", rate, channels, split)
                    << rate << channels << split << 4096u << 0.0;
    // Other block sizes and a gain.
    QTest::newRow("block 1") << 2822400u << 2 << 13 << 1u << 0.0;
    QTest::newRow("block 7") << 5644800u << 3 << 13 << 7u << 0.0;
    QTest::newRow("block 100") << 45158400u << 2 << 4096 << 100u << 0.0;
    QTest::newRow("gain 2.5 dB, DSD64") << 2822400u << 2 << 4096 << 4096u << 2.5;
    QTest::newRow("gain 6 dB, DSD256") << 11289600u << 2 << 7 << 4096u << 6.0;
}

void TestSigmaDeltaReference::matchesModel()
{
    QFETCH(unsigned, rate);
    QFETCH(int, channels);
    QFETCH(int, split);
    QFETCH(unsigned, blockSize);
    QFETCH(double, gain);
    const std::size_t length = lengthFor(std::size_t(split));
    const Signal signal = testSignal(channels, length);

    TSigmaDeltaMod mod;
    TSigmaDeltaMod::TParams params;
    params.SampleRate = rate;
    params.Channels = static_cast<unsigned short>(channels);
    params.BlockSize_bytes = blockSize;
    params.Gain_dB = gain;
    QVERIFY(mod.Create(params));
    const TLibraryRun ours = runLibrary(mod, signal, std::size_t(split), blockSize);
    QVERIFY2(!ours.Tail.empty(), "OutputBytesNeeded disagrees with the size rule");

    ReferenceModulator model(rate, channels, gain);
    for (std::size_t first = 0; first < length; first += std::size_t(split))
        model.Call(signal, first, std::min(std::size_t(split), length - first));
    const TLibraryRun expected = layOut(model, std::size_t(channels), blockSize);

    QCOMPARE(ours.Complete.size(), expected.Complete.size());
    QVERIFY(ours.Complete == expected.Complete);
    QVERIFY(ours.Tail == expected.Tail);
    QCOMPARE(ours.Leftover, expected.Leftover);
}

// The guard must be part of what the test above compares, whatever the
// split: without it the model's stream differs.
void TestSigmaDeltaReference::guardShapesTheStream_data()
{
    QTest::addColumn<int>("split");
    for (int split : {1, 7, 13, 4096, 32776})
        QTest::addRow("split %d", split) << split;
}

void TestSigmaDeltaReference::guardShapesTheStream()
{
    QFETCH(int, split);
    const std::size_t step = std::size_t(split);
    const Signal signal = testSignal(1, lengthFor(step));
    TSigmaDeltaMod mod;
    TSigmaDeltaMod::TParams params;
    params.SampleRate = 2822400;
    params.Channels = 1;
    QVERIFY(mod.Create(params));
    const TLibraryRun ours = runLibrary(mod, signal, step, 4096);

    ReferenceModulator withGuard(2822400, 1, 0.0, true), withoutGuard(2822400, 1, 0.0, false);
    for (std::size_t first = 0; first < signal[0].size(); first += step) {
        const std::size_t count = std::min(step, signal[0].size() - first);
        withGuard.Call(signal, first, count);
        withoutGuard.Call(signal, first, count);
    }
    QVERIFY(ours.Complete == layOut(withGuard, 1, 4096).Complete);
    QVERIFY(ours.Complete != layOut(withoutGuard, 1, 4096).Complete);
}

void TestSigmaDeltaReference::steadyStreamDoesNotAllocate()
{
    constexpr unsigned count = 32776;  // not a multiple of 8: leftover and position move
    const Signal signal = testSignal(2, count);
    double *in[2] = {const_cast<double *>(signal[0].data()), const_cast<double *>(signal[1].data())};
    for (const bool oneBit : {false, true}) {
        TSigmaDeltaMod mod;
        TSigmaDeltaMod::TParams params;
        params.SampleRate = 5644800;
        params.Channels = 2;
        QVERIFY(mod.Create(params));
        Bytes out(2 * 2 * 4096 + 4096 * 2);
        const auto call = [&] {
            return oneBit ? mod.OneBitToOneBit(out.data(), unsigned(out.size()), in, 2, count)
                          : mod.MultiBitToOneBit(out.data(), unsigned(out.size()), in, 2, count);
        };
        QVERIFY(call() > 0);  // sizes the buffers
        const long long before = gAllocations;
        for (int i = 0; i < 20; ++i)
            QVERIFY(call() >= 1);
        QCOMPARE(gAllocations - before, 0LL);
    }
}

// A call whose buffers cannot grow returns 0 and leaves the stream as it was:
// repeated once memory is back, it gives what an undisturbed twin gives.
void TestSigmaDeltaReference::allocationFailureChangesNothing()
{
    for (const bool oneBit : {false, true}) {
        for (long long failAt = 0; failAt < 3; ++failAt) {
            TSigmaDeltaMod mod, twin;
            TSigmaDeltaMod::TParams params;
            params.SampleRate = 2822400;
            params.Channels = 2;
            QVERIFY(mod.Create(params));
            QVERIFY(twin.Create(params));
            const Signal signal = testSignal(2, 70000);
            double *first[2] = {const_cast<double *>(signal[0].data()), const_cast<double *>(signal[1].data())};
            double *second[2] = {first[0] + 1003, first[1] + 1003};
            Bytes out(4 * 4096 * 2), outTwin(out.size());
            const auto convert = [oneBit](TSigmaDeltaMod &m, Bytes &o, double **in, unsigned count) {
                return oneBit ? m.OneBitToOneBit(o.data(), unsigned(o.size()), in, 2, count)
                              : m.MultiBitToOneBit(o.data(), unsigned(o.size()), in, 2, count);
            };
            convert(mod, out, first, 1003);
            convert(twin, outTwin, first, 1003);
            const int position = mod.GetPosInBlock();
            const int leftover = mod.GetInputBitsCnt();

            gFailAt = failAt;  // the larger second call must grow a buffer
            const int failed = convert(mod, out, second, 40000);
            const bool hit = gFailAt < 0;
            gFailAt = -1;
            QVERIFY(hit);
            QCOMPARE(failed, 0);
            QCOMPARE(mod.GetPosInBlock(), position);
            QCOMPARE(mod.GetInputBitsCnt(), leftover);

            std::fill(out.begin(), out.end(), 0);
            std::fill(outTwin.begin(), outTwin.end(), 0);
            const int groups = convert(mod, out, second, 40000);
            QCOMPARE(groups, convert(twin, outTwin, second, 40000));
            QVERIFY(out == outTwin);
        }
    }
}

QTEST_GUILESS_MAIN(TestSigmaDeltaReference)
#include "tst_sigmadelta_reference.moc"
