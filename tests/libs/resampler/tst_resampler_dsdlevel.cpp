// One level per DSD input whatever the filter kind. From every DSD input rate
// (the global rows, 2822400 to 45158400 Hz) to every output rate (the rows of
// each function):
// - level: a 1 kHz tone comes out of the Fs2, Fs100, FP and FPtrans chains at
//   the level of the plain kind's linear-phase chain of the same rates, within
//   0.05 dB, as fitted here and by numpy;
// - today: those chains give what they gave before they took that level,
//   times one factor (the ratio of the gain factors), within 1e-12 of full
//   scale, at eight positions of 10 ms of noise (dsdlevel_today.h).
// ctest runs one entry per input rate ("level:2822 today:2822").

#include "chainmeasure.h"
#include "dsdlevel_today.h"
#include "judges.h"
#include "tconverter1ch.h"

#include <QTest>

#include <cmath>
#include <cstring>

using namespace ChainMeasure;

namespace {

const int kInRates[] = {2822400, 5644800, 11289600, 22579200, 45158400};
const int kOutRates[] = {44100,   48000,   88200,   96000,   176400,   192000,   352800,   384000,  705600,
                         768000,  1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400};

struct TKind
{
    const char *Name;
    int Kind;
};
// The plain chain first: the others are held to its level.
const TKind kKinds[] = {{"plain", TConverter1Ch::KindPlain},
                        {"Fs2", TConverter1Ch::KindFs2},
                        {"Fs100", TConverter1Ch::KindFs100},
                        {"FP", TConverter1Ch::KindFP},
                        {"FPtrans", TConverter1Ch::KindFPtrans}};

constexpr double kToneHz = 1000;
constexpr double kToneAmplitude = 0.5;
// 60 ms of tone, 20 ms analysed from 20 ms on: the longest of these chains
// spreads the tone's start and end over less than that, and the level comes
// out as from a tenfold longer run, to 1e-4 dB.
constexpr double kToneSeconds = 0.06;
constexpr double kSectionFrom = 0.02;
constexpr double kSectionSeconds = 0.02;
constexpr double kLevelToleranceDb = 0.05;

constexpr double kNoiseSeconds = 0.01;
constexpr double kTodayTolerance = 1e-12;

// Every chain is measured at the output rate it delivers: FPtrans gives 55/54
// times as many samples.
double DeliveredRate(int kind, int outRate)
{
    return kind == TConverter1Ch::KindFPtrans ? outRate * 55.0 / 54.0 : double(outRate);
}

// Uniform noise of +-0.25 from a fixed 64-bit generator, the same on every
// machine: the signal dsdlevel_today.h was recorded with.
std::vector<double> Noise(std::size_t n)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        v[i] = (double(state >> 11) * 0x1p-53 - 0.5) * 0.5;
    }
    return v;
}

// The tone of the global row's input rate, made once per rate.
const std::vector<double> &Tone(int inRate)
{
    static int madeFor = 0;
    static std::vector<double> tone;
    if (madeFor != inRate) {
        tone = MakeSignal(inRate, std::uint64_t(std::llround(kToneSeconds * inRate)), 0.0,
                          {{kToneHz, kToneAmplitude}});
        madeFor = inRate;
    }
    return tone;
}

// numpy's least-squares fit of a cosine, a sine and a constant at each
// frequency: the level in dB of every section, each of its count doubles
// (little-endian) at cycles per sample.
const char *const kJudgeLevels = R"(
import sys
import numpy as np
data = np.frombuffer(sys.stdin.buffer.read(), dtype='<f8')
args = sys.argv[1:]
pos = 0
levels = []
for i in range(0, len(args), 2):
    n, f = int(args[i]), float(args[i + 1])
    x = data[pos:pos + n]
    pos += n
    w = 2 * np.pi * f * np.arange(n)
    basis = np.column_stack([np.cos(w), np.sin(w), np.ones(n)])
    c = np.linalg.lstsq(basis, x, rcond=None)[0]
    levels.append('%.6f' % (20 * np.log10(np.hypot(c[0], c[1]))))
print(' '.join(levels))
)";

} // namespace

class TstResamplerDSDLevel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data();
    void level_data();
    void level();
    void today_data();
    void today();
};

void TstResamplerDSDLevel::initTestCase()
{
    JUDGES_REQUIRE(judges::Python());
}

void TstResamplerDSDLevel::initTestCase_data()
{
    QTest::addColumn<int>("inRate");
    for (int in : kInRates)
        QTest::addRow("%d", in / 1000) << in;
}

void TstResamplerDSDLevel::level_data()
{
    QTest::addColumn<int>("outRate");
    for (int out : kOutRates)
        QTest::addRow("%d", out) << out;
}

void TstResamplerDSDLevel::level()
{
    QFETCH_GLOBAL(int, inRate);
    QFETCH(int, outRate);
    const std::vector<double> &tone = Tone(inRate);
    QByteArray sections;
    QStringList judgeArgs;
    std::vector<double> fittedDb;
    for (const TKind &kind : kKinds) {
        TConverter1Ch c;
        TConverter1Ch::TParams p = FloatParams(inRate, outRate, kind.Kind);
        QVERIFY2(c.Create(p), qPrintable(c.ErrorText));
        const double rate = DeliveredRate(kind.Kind, outRate);
        const TStreamResult run = Run(c, tone, rate / inRate, {65536});
        QVERIFY(!run.Failed);
        const std::uint64_t from = std::uint64_t(kSectionFrom * rate);
        const std::uint64_t n = std::uint64_t(kSectionSeconds * rate);
        QVERIFY(from + n <= run.Output.size());
        const double cycles = kToneHz / rate;
        fittedDb.push_back(ToDb(FitSine(run.Output.data() + from, n, cycles).Amplitude / kToneAmplitude));
        sections.append(reinterpret_cast<const char *>(run.Output.data() + from), qsizetype(n * sizeof(double)));
        judgeArgs << QString::number(n) << QString::number(cycles, 'g', 17);
    }
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the judge reads little-endian doubles");
    const judges::TRun judge = judges::RunPython(QString::fromLatin1(kJudgeLevels), judgeArgs,
                                                 judges::TOptions().Within(120).Feed(sections));
    JUDGE_VERIFY(judge);
    const QStringList judged = judge.Text().split(QLatin1Char(' '));
    QCOMPARE(judged.size(), qsizetype(std::size(kKinds)));
    const double ampDb = ToDb(kToneAmplitude);

    QString line = QStringLiteral("%1 -> %2 Hz:").arg(inRate).arg(outRate);
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        const double judgedDb = judged[qsizetype(k)].toDouble() - ampDb;
        line += QStringLiteral("  %1 %2 dB (numpy %3)")
                    .arg(QLatin1String(kKinds[k].Name))
                    .arg(fittedDb[k], 0, 'f', 4)
                    .arg(judgedDb, 0, 'f', 4);
        // The two fits agree, so the levels below are the signal's.
        QVERIFY2(std::fabs(judgedDb - fittedDb[k]) < 0.001, qPrintable(line));
        QVERIFY2(std::fabs(fittedDb[k] - fittedDb[0]) < kLevelToleranceDb, qPrintable(line));
        QVERIFY2(std::fabs(judgedDb - (judged[0].toDouble() - ampDb)) < kLevelToleranceDb, qPrintable(line));
    }
    qInfo("%s", qPrintable(line));
}

void TstResamplerDSDLevel::today_data()
{
    level_data();
}

void TstResamplerDSDLevel::today()
{
    QFETCH_GLOBAL(int, inRate);
    QFETCH(int, outRate);
    static std::vector<double> noise;
    if (noise.size() != std::size_t(inRate * kNoiseSeconds))
        noise = Noise(std::size_t(inRate * kNoiseSeconds));
    int checked = 0;
    for (const DSDLevelToday::TChainOutput &was : DSDLevelToday::kChains) {
        if (was.InRate != inRate || was.OutRate != outRate)
            continue;
        TConverter1Ch c;
        TConverter1Ch::TParams p = FloatParams(inRate, outRate, was.Kind);
        QVERIFY2(c.Create(p), qPrintable(c.ErrorText));
        const TStreamResult run = Run(c, noise, DeliveredRate(was.Kind, outRate) / inRate, {65536});
        QVERIFY(!run.Failed);
        QCOMPARE(std::uint64_t(run.Output.size()), was.Count);
        const double factor = c.GetGainFactor() / was.GainFactor;
        double worst = 0;
        for (int k = 1; k <= 8; ++k) {
            const double got = run.Output[std::size_t(was.Count * std::uint64_t(k) / 9)];
            worst = std::max(worst, std::fabs(got - was.At[k - 1] * factor));
        }
        qInfo("kind %d: factor %+.4f dB, worst %.2e", was.Kind, ToDb(factor), worst);
        QVERIFY2(worst <= kTodayTolerance, qPrintable(QString::number(worst)));
        ++checked;
    }
    QCOMPARE(checked, 4);
}

QTEST_APPLESS_MAIN(TstResamplerDSDLevel)
#include "tst_resampler_dsdlevel.moc"
