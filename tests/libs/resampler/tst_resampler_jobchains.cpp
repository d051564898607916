// The chains of the conversions users ask for most (every filter kind at
// 44.1 to 96 kHz, 96 to 44.1 kHz, 192 to 48 kHz, 48 to 44.1 kHz, 2.8224 MHz to
// 88.2 kHz and 44.1 kHz to 5.6448 MHz) against a long-double model of every
// stage they hold, on 0.1 s of signal and the zeros that flush it: within
// 1e-12 of full scale however the stages compute, with either dot-product
// kernel (1e-11 where an FFT stage of 65536 or more positions runs its two
// transforms, whose own rounding reaches a few 1e-12), and within 1e-12 of
// what the two transforms of every FFT stage give; the same bits whatever the
// block sizes, in place, and from a copy made in mid-stream.

#include "chainmeasure.h"
#include "ostrand.h"
#include "stagemodel.h"
#include "tconverter1ch.h"

#include <QTest>

#include <cstring>
#include <random>

using namespace StageModel;

namespace {

std::vector<double> Noise(std::size_t n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = u(rng) + 0.3 * std::sin(0.01 * double(i));
    return v;
}

// Every created stage in order, modelled on the previous stage's modelled
// output, then the chain gain.
std::vector<long double> ChainModel(const TConverter1Ch &c, const std::vector<double> &x)
{
    std::vector<long double> signal(x.begin(), x.end());
    for (int k = 0; k < TConverter1Ch::StageCount && c.GetStage(k).IsCreated(); ++k) {
        const Ostrand::TParams &p = c.GetStage(k).GetParams();
        if (p.IsFFT) {
            signal = BlockModel(signal, p);
        } else {
            const std::vector<double> h(p.Coeffs, p.Coeffs + p.CoeffsLen);
            signal = BruteForceFIR(signal, h, long(p.OverSample), long(p.DownSample), p.Centred);
        }
    }
    for (long double &v : signal)
        v *= c.GetGainFactor();
    return signal;
}

std::vector<double> Convert(TConverter1Ch &c, const std::vector<double> &x, const std::vector<std::size_t> &blocks,
                            std::size_t from = 0)
{
    std::vector<double> out;
    std::size_t pos = from;
    std::size_t b = 0;
    while (pos < x.size()) {
        const std::size_t n = std::min(blocks[b++ % blocks.size()], x.size() - pos);
        std::vector<double> y(c.MaxOutputCount(n));
        const std::int32_t k = c.Convert4(y.data(), y.size(), x.data() + pos, n);
        if (k < 0)
            return {};
        out.insert(out.end(), y.begin(), y.begin() + k);
        pos += n;
    }
    return out;
}

bool SameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Blocks of other sizes, the output written over its own block, and a copy
// that takes over in mid-stream, with the kernel set now chosen: the same
// bits as whole.
void CheckCutsAndCopy(TConverter1Ch::TParams params, const std::vector<double> &x,
                      const std::vector<double> &whole, bool tinyCalls)
{
    for (const std::vector<std::size_t> &blocks :
         {std::vector<std::size_t>{1}, {7}, {1000}, {333, 1, 4096, 77, 10000}}) {
        // A sample per call through a MHz chain takes long and adds nothing;
        // the other kernel sets meet calls of one sample in the mixed cut.
        if (blocks.size() == 1 && blocks[0] <= 7 && (x.size() > 50000 || !tinyCalls))
            continue;
        TConverter1Ch c;
        QVERIFY(c.Create(params));
        QVERIFY(SameBits(Convert(c, x, blocks), whole));
    }
    {
        TConverter1Ch c;
        QVERIFY(c.Create(params));
        std::vector<double> joinedInPlace;
        for (std::size_t pos = 0; pos < x.size(); pos += 5000) {
            const std::size_t n = std::min<std::size_t>(5000, x.size() - pos);
            std::vector<double> buf(std::max<std::size_t>(n, c.MaxOutputCount(n)));
            std::copy(x.begin() + std::ptrdiff_t(pos), x.begin() + std::ptrdiff_t(pos + n), buf.begin());
            const std::int32_t k = c.Convert4(buf.data(), buf.size(), buf.data(), n);
            QVERIFY(k >= 0);
            joinedInPlace.insert(joinedInPlace.end(), buf.begin(), buf.begin() + k);
        }
        QVERIFY(SameBits(joinedInPlace, whole));
    }
    TConverter1Ch source;
    QVERIFY(source.Create(params));
    std::vector<double> joined = Convert(source, std::vector<double>(x.begin(), x.begin() + x.size() / 3), {999});
    TConverter1Ch copy(source);
    const std::vector<double> rest = Convert(copy, x, {4000}, x.size() / 3);
    joined.insert(joined.end(), rest.begin(), rest.end());
    QVERIFY(SameBits(joined, whole));
}

} // namespace

class TstResamplerJobChains : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Ostrand::UseKernel(Ostrand::BestKernel());
        Ostrand::ForceFFTForm(Ostrand::FormAuto);
    }
    void chainMatchesModel_data();
    void chainMatchesModel();
};

void TstResamplerJobChains::chainMatchesModel_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("minPhase");
    const int pairs[][2] = {{44100, 96000}, {96000, 44100}, {192000, 48000},
                            {48000, 44100}, {2822400, 88200}, {44100, 5644800}};
    const struct {
        const char *Name;
        int Kind;
        bool MinPhase;
    } kinds[] = {{"linear", TConverter1Ch::KindPlain, false}, {"minimum", TConverter1Ch::KindPlain, true},
                 {"Fs2", TConverter1Ch::KindFs2, false},      {"Fs100", TConverter1Ch::KindFs100, false},
                 {"FP", TConverter1Ch::KindFP, false},        {"FPtrans", TConverter1Ch::KindFPtrans, false}};
    for (const auto &pair : pairs)
        for (const auto &kind : kinds)
            QTest::addRow("%d-%d %s", pair[0], pair[1], kind.Name)
                << pair[0] << pair[1] << kind.Kind << kind.MinPhase;
}

void TstResamplerJobChains::chainMatchesModel()
{
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, kind);
    QFETCH(bool, minPhase);
    TConverter1Ch::TParams params = ChainMeasure::FloatParams(in, out, kind, minPhase);
    TConverter1Ch reference;
    QVERIFY2(reference.Create(params), qPrintable(reference.ErrorText));
    // 0.1 s of signal, then zeros until everything the chain holds back is out.
    std::vector<double> x = Noise(std::size_t(in / 10), 17u);
    x.resize(x.size() + std::size_t(double(reference.HeldBackBound()) * in / out) + 64, 0.0);
    const std::vector<long double> want = ChainModel(reference, x);
    QVERIFY(want.size() > std::size_t(out / 10));
    // The two transforms of an FFT stage of 65536 or more positions round to
    // a few 1e-12 on their own.
    long double tolerance = 1e-12L;
    for (int k = 0; k < TConverter1Ch::StageCount && reference.GetStage(k).IsCreated(); ++k) {
        const Ostrand &stage = reference.GetStage(k);
        if (stage.GetParams().IsFFT && stage.GetFFTForm() == Ostrand::FormTransform
            && stage.GetParams().CoeffsLen >= 65536)
            tolerance = 1e-11L;
    }

    // Every kernel set this processor runs, its best first: each within the
    // tolerance of the model and the same bits for every cut of the stream,
    // in place and for a copy that takes over in mid-stream; the sets may
    // round differently (their chains may run some stages in other forms)
    // but agree within -140 dB of full scale.
    std::vector<double> whole[1];
    for (int k = Ostrand::BestKernel(); k >= Ostrand::KernelPortable; --k) {
        Ostrand::UseKernel(Ostrand::TKernel(k));
        TConverter1Ch c;
        QVERIFY(c.Create(params));
        // The zeros behind the signal bring all of it out; of their own
        // outputs, what a stage in the block form holds back stays in.
        const std::vector<double> got = Convert(c, x, {x.size()});
        QVERIFY2(got.size() <= want.size() && got.size() + reference.HeldBackBound() >= want.size()
                     && got.size() > std::size_t(out / 10),
                 qPrintable(QStringLiteral("%1 of %2 outputs").arg(got.size()).arg(want.size())));
        long double worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::fabs((long double)got[i] - want[i]));
        QVERIFY2(worst <= tolerance, qPrintable(QString::number(double(worst))));
        CheckCutsAndCopy(params, x, got, k == Ostrand::BestKernel());
        if (whole[0].empty()) {
            whole[0] = got;
        } else {
            long double apart = 0;
            for (std::size_t i = 0; i < std::min(got.size(), whole[0].size()); ++i)
                apart = std::max(apart, std::fabs((long double)got[i] - whole[0][i]));
            QVERIFY2(apart <= 1e-7L, qPrintable(QStringLiteral("kernel %1: %2").arg(k).arg(double(apart))));
        }
    }
    Ostrand::UseKernel(Ostrand::BestKernel());
    Ostrand::ForceFFTForm(Ostrand::FormTransform);
    TConverter1Ch transforms;
    QVERIFY(transforms.Create(params));
    const std::vector<double> byTransforms = Convert(transforms, x, {x.size()});
    Ostrand::ForceFFTForm(Ostrand::FormAuto);
    QCOMPARE(byTransforms.size(), whole[0].size());
    long double fromTransforms = 0;
    for (std::size_t i = 0; i < whole[0].size(); ++i)
        fromTransforms = std::max(fromTransforms, std::fabs((long double)byTransforms[i] - whole[0][i]));
    QVERIFY2(fromTransforms <= 1e-12L, qPrintable(QString::number(double(fromTransforms))));
}

QTEST_APPLESS_MAIN(TstResamplerJobChains)
#include "tst_resampler_jobchains.moc"
