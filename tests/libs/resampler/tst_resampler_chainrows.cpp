// The table-driven chains (plain, Fs2 and Fs100 at 88200 Hz input, plain at
// 2822400 Hz input, and the planned plain members at 44100, 48000, 96000,
// 176400, 192000, 352800, 384000, 705600, 768000, 1411200 and 1536000 Hz
// input, the plain member for 22050 Hz input, and the plain members at
// 5644800, 11289600, 22579200 and 45158400 Hz input, and the planned Fs2
// and Fs100 members of every input rate but 88200 Hz), row by row, from the
// outside: which table each created stage holds is found by comparing its
// coefficients with the catalogue, so the check does not go through the
// chain descriptions. Every stage must hold a whole
// catalogue table, run it at the rate its name states, with the centring and
// phase of its chain. Every row prints its gain and stages, the
// way the chain tables write them, so a row can be checked by eye too.

#include "chainmeasure.h"
#include "coefficienttables.h"
#include "tconverter1ch.h"
#include "ttablename.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

const std::int32_t kOutputRates[] = {44100,   48000,   88200,    96000,    176400,   192000,
                                     352800,  384000,  705600,   768000,   1411200,  1536000,
                                     2822400, 5644800, 11289600, 22579200, 45158400};

// The catalogue tables whose coefficients are these. Designs that differ only
// in scale (edges and rate by the same factor, same order and attenuation)
// have the same coefficients, so there can be more than one.
std::vector<const TCoefficientTable *> IdentifyTables(const double *coeffs, std::uint64_t length)
{
    std::vector<const TCoefficientTable *> found;
    for (int i = 0; i < CoefficientTableCount; ++i) {
        const TCoefficientTable &t = CoefficientTables[i];
        if (std::uint64_t(t.Length) == length && std::memcmp(t.Coeffs, coeffs, length * sizeof(double)) == 0)
            found.push_back(&t);
    }
    return found;
}

} // namespace

class TstResamplerChainRows : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void rejectedRates_data();
    void rejectedRates();
};

void TstResamplerChainRows::rows_data()
{
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("filterType");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<bool>("minPhase");
    struct TMember
    {
        const char *Label;
        int InRate;
        int FilterType;
    };
    const TMember members[] = {{"plain 88200", 88200, 0},
                               {"Fs2 88200", 88200, 1},
                               {"Fs100 88200", 88200, 2},
                               {"plain 2822400", 2822400, 0},
                               {"plain 44100", 44100, 0},
                               {"plain 48000", 48000, 0},
                               {"plain 96000", 96000, 0},
                               {"plain 176400", 176400, 0},
                               {"plain 192000", 192000, 0},
                               {"plain 352800", 352800, 0},
                               {"plain 384000", 384000, 0},
                               {"plain 705600", 705600, 0},
                               {"plain 768000", 768000, 0},
                               {"plain 1411200", 1411200, 0},
                               {"plain 1536000", 1536000, 0},
                               {"plain 5644800", 5644800, 0},
                               {"plain 11289600", 11289600, 0},
                               {"plain 22579200", 22579200, 0},
                               {"plain 45158400", 45158400, 0},
                               {"plain 22050", 22050, 0}};
    for (const TMember &m : members) {
        for (int out : kOutputRates) {
            // 22050 Hz input goes to the six rates up to 192000 Hz only.
            if (m.InRate == 22050 && out > 192000)
                continue;
            for (bool minPhase : {false, true}) {
                if (minPhase && m.FilterType != 0)
                    continue;
                QTest::addRow("%s -> %d %s", m.Label, out, minPhase ? "min" : "lin")
                    << m.InRate << m.FilterType << out << minPhase;
            }
        }
    }
    // The planned Fs2 and Fs100 members (48000 Hz has no Fs100 member).
    for (int in : {48000, 96000, 176400, 192000, 352800, 384000, 705600, 768000, 1411200, 1536000, 2822400, 5644800,
                   11289600, 22579200, 45158400}) {
        for (int filterType : {1, 2}) {
            if (in == 48000 && filterType == 2)
                continue;
            for (int out : kOutputRates)
                QTest::addRow("%s %d -> %d lin", filterType == 1 ? "Fs2" : "Fs100", in, out)
                    << in << filterType << out << false;
        }
    }
}

void TstResamplerChainRows::rows()
{
    QFETCH(int, inRate);
    QFETCH(int, filterType);
    QFETCH(int, outRate);
    QFETCH(bool, minPhase);

    TConverter1Ch::TParams p = ChainMeasure::FloatParams(inRate, outRate, filterType, minPhase);
    TConverter1Ch c;
    QVERIFY2(c.Create(p), qPrintable(c.ErrorText));

    int n = 0;
    while (n < TConverter1Ch::StageCount && c.GetStage(n).IsCreated())
        ++n;
    if ((filterType != 0 || inRate == 44100) && inRate == outRate && inRate < 2822400) {
        // Fs2 and Fs100 bypass at equal rates below the DSD rates, the plain
        // kind at 44100 Hz in both phases.
        QCOMPARE(n, 0);
        QVERIFY(c.GetParams().BypassEqualRates);
        return;
    }
    QVERIFY(n >= 2 && n <= TConverter1Ch::StageCount);

    QString text = QStringLiteral("gain %1 dB:").arg(20 * std::log10(c.GetGainFactor()), 0, 'f', 4);
    std::uint64_t rateNum = std::uint64_t(inRate), rateDen = 1;
    for (int k = 0; k < n; ++k) {
        const Ostrand::TParams &s = c.GetStage(k).GetParams();
        QVERIFY(!s.IsFFT);
        QVERIFY(!s.CoeffsInPlace);
        QCOMPARE(s.Centred, !minPhase);
        const std::vector<const TCoefficientTable *> candidates = IdentifyTables(s.Coeffs, s.CoeffsLen);
        QVERIFY2(!candidates.empty(), qPrintable(QStringLiteral("stage %1 holds no whole catalogue table").arg(k)));

        // The table runs at the rate its name states: the rate entering the
        // stage times L.
        rateNum *= s.OverSample;
        QCOMPARE(rateDen, std::uint64_t(1));
        const TCoefficientTable *table = nullptr;
        for (const TCoefficientTable *candidate : candidates) {
            TTableName name;
            QVERIFY2(name.Parse(QString::fromLatin1(candidate->Name)), qPrintable(name.ErrorText));
            QCOMPARE(name.Length, candidate->Length);
            if (double(rateNum) == name.Rate)
                table = candidate;
        }
        QVERIFY2(table,
                 qPrintable(QStringLiteral("stage %1 runs %2 at %3 Hz").arg(k).arg(candidates[0]->Name).arg(rateNum)));
        // Minimum-phase chains run minimum-phase tables only, linear ones
        // symmetric tables only.
        QCOMPARE(table->Phase == CoefficientPhaseMinimum, minPhase);
        rateDen *= s.DownSample;
        const std::uint64_t g = std::gcd(rateNum, rateDen);
        rateNum /= g;
        rateDen /= g;
        text += QStringLiteral(" %1%2/%3 %4 (%5)")
                    .arg(k ? "; " : "")
                    .arg(s.OverSample)
                    .arg(s.DownSample)
                    .arg(table->Name)
                    .arg(s.CoeffsLen);
    }
    QCOMPARE(rateDen, std::uint64_t(1));
    QCOMPARE(rateNum, std::uint64_t(outRate));
    qInfo("%d -> %d %s, %d stages, %s", inRate, outRate, minPhase ? "min" : "lin", n, qPrintable(text));
}

void TstResamplerChainRows::rejectedRates_data()
{
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("filterType");
    QTest::addColumn<int>("outRate");
    for (int out : {32000, 0, -44100, 2822399}) {
        QTest::addRow("plain 88200 -> %d", out) << 88200 << 0 << out;
        QTest::addRow("Fs2 88200 -> %d", out) << 88200 << 1 << out;
        QTest::addRow("Fs100 88200 -> %d", out) << 88200 << 2 << out;
        QTest::addRow("plain 2822400 -> %d", out) << 2822400 << 0 << out;
        QTest::addRow("plain 44100 -> %d", out) << 44100 << 0 << out;
        QTest::addRow("plain 45158400 -> %d", out) << 45158400 << 0 << out;
    }
    // 22050 Hz input: every rate above 192000 Hz and 22050 Hz itself; any
    // filter kind takes the plain member.
    for (int out : {352800, 384000, 2822400, 45158400, 22050, 32000})
        QTest::addRow("plain 22050 -> %d", out) << 22050 << 0 << out;
    QTest::addRow("Fs2 22050 -> 352800") << 22050 << 1 << 352800;
    QTest::addRow("FPtrans 22050 -> 705600") << 22050 << 4 << 705600;
}

// A rate outside the 17 fails with the output-rate text, creates no stage and
// leaves the gain alone, whatever the phase.
void TstResamplerChainRows::rejectedRates()
{
    QFETCH(int, inRate);
    QFETCH(int, filterType);
    QFETCH(int, outRate);
    for (bool minPhase : {false, true}) {
        TConverter1Ch::TParams p = ChainMeasure::FloatParams(inRate, outRate, filterType, minPhase);
        TConverter1Ch c;
        QVERIFY(!c.Create(p));
        QCOMPARE(c.ErrorText,
                 QStringLiteral("Output sample rate = %1 Hz; Input sample rate = %2 Hz").arg(outRate).arg(inRate));
        QVERIFY(!c.IsCreated());
        for (int k = 0; k < TConverter1Ch::StageCount; ++k)
            QVERIFY(!c.GetStage(k).IsCreated());
    }
}

QTEST_APPLESS_MAIN(TstResamplerChainRows)
#include "tst_resampler_chainrows.moc"
