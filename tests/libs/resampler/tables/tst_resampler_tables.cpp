// The coefficient-table catalogue: the name parser against the naming rule's
// own examples, the catalogue's shape (count, lengths, phase, sums, lookup),
// and the measured quality of every table at its own rate, with the full
// report printed and the floors asserted. numpy checks the measurement.

#include "coefficienttables.h"
#include "tablelist.h"
#include "tfilterresponse.h"
#include "ttablename.h"
#include "ttablereport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// The result of Parse is not looked at here, so this is meant for catalogue names; catalogue() is
// the test that checks that they parse.
const TTableName parsed(const TCoefficientTable &table)
{
    TTableName name;
    name.Parse(QString::fromLatin1(table.Name));
    return name;
}

// Measures a table at the rate and band edges that its own name states, in Hz. Tests that need to
// check the result of Measure, or to pass other edges, call it themselves.
TFilterResponse measured(const TCoefficientTable &table, const TTableName &name)
{
    TFilterResponse response;
    response.Measure(table.Coeffs, table.Length, name.Rate, name.PassEdge, name.StopEdge);
    return response;
}

} // namespace

class TstResamplerTables : public QObject
{
    Q_OBJECT

private slots:
    void parseName_data();
    void parseName();
    void rejectName_data();
    void rejectName();
    void catalogue();
    void phaseAndSum();
    void lookup();
    void quality();
    void passbandFlat();
    void interpolatorImages();
    void tellingTables_data();
    void tellingTables();
    void numpyAgrees_data();
    void numpyAgrees();
};

// Rows hold a name and what Parse has to get from it: rate and edges in Hz, attenuation as a
// positive number of dB, and tolerance 0 where the name gives none. Values are streamed in
// addColumn order.
void TstResamplerTables::parseName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("family");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("pass");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("attenuation");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("minimumPhase");
    QTest::addColumn<double>("sum");

    using T = TTableName;
    // Kilo figures drop their fraction; "22" as an edge is 22050 Hz.
    QTest::newRow("kHz rate, dropped fraction") << "H88kHz_20_22kHz_83d_no_pre" << int(T::FamilyHNoPre) << 88200.0
        << 20000.0 << 22050.0 << 83.0 << 0.0 << 241 << true << 1.0;
    // 10_70_11 is read as 10.70 and 11 kHz, giving 10700 and 11025 Hz. Splitting it into 10 and
    // 70.11 would put the stop edge above half of the 88200 Hz rate.
    QTest::newRow("F decimals") << "F88kHz_10_70_11kHz_121d" << int(T::FamilyF) << 88200.0 << 10700.0 << 11025.0
        << 121.0 << 0.0 << 1865 << false << 1.0;
    QTest::newRow("F two decimal edges") << "F144kHz_10_69_11_45kHz_178d" << int(T::FamilyF) << 144000.0 << 10690.0
        << 11450.0 << 178.0 << 0.0 << 1682 << false << 1.0;
    // Here the fraction belongs to the second edge: 11 and 30.6 kHz. Read as 11.30 and 6, the pass
    // edge would lie above the stop edge, which rejectName_data() lists as an error.
    QTest::newRow("F MHz, one-digit decimal") << "F14MHz_11_30_6kHz_180d" << int(T::FamilyF) << 14112000.0 << 11025.0
        << 30600.0 << 180.0 << 0.0 << 7319 << false << 1.0;
    // The final 0001 is a mark and not a length; the expected 5604 appears nowhere in the name.
    QTest::newRow("F variant mark") << "F28MHz_11_60kHz_168d_0001" << int(T::FamilyF) << 28224000.0 << 11025.0
        << 60000.0 << 168.0 << 0.0 << 5604 << false << 1.0;
    QTest::newRow("H with F notation") << "H44kHz_10_60_11kHz_83d_no_pre" << int(T::FamilyHNoPre) << 44100.0
        << 10600.0 << 11025.0 << 83.0 << 0.0 << 551 << true << 1.0;
    // 24Hz means 24000 Hz here, and in the next row 288000kHz means 288000 Hz: the size of the
    // number outweighs the unit written after it.
    QTest::newRow("small Hz is kHz") << "H144kHz_20_24Hz_83d_no_pre" << int(T::FamilyHNoPre) << 144000.0 << 20000.0
        << 24000.0 << 83.0 << 0.0 << 193 << true << 1.0;
    // The last number of this H name is the filter order, so the length is one more: 99 gives 100
    // coefficients.
    QTest::newRow("large kHz is Hz") << "H1152kHz_176400_288000kHz_200d_99" << int(T::FamilyH) << 1152000.0
        << 176400.0 << 288000.0 << 200.0 << 0.0 << 100 << false << 1.0;
    QTest::newRow("rate without its decimal point") << "H451584kHz_384_11289kHz_77d_no_pre" << int(T::FamilyHNoPre)
        << 45158400.0 << 384000.0 << 11289600.0 << 77.0 << 0.0 << 41 << true << 1.0;
    // 5645 is 5644.8 kHz rounded up, while other names cut the same rate to 5644; both have to
    // give 5644800 Hz. In lin names the last number is the length itself.
    QTest::newRow("rate to the nearest kHz") << "lin5645kHz_192000_940800Hz_200dB_120" << int(T::FamilyLin)
        << 5644800.0 << 192000.0 << 940800.0 << 200.0 << 0.0 << 120 << false << 1.0;
    QTest::newRow("MHz with decimal") << "Hmin2_8MHz_20_352kHz_87d" << int(T::FamilyHmin) << 2822400.0 << 20000.0
        << 352800.0 << 87.0 << 0.0 << 41 << true << 1.0;
    QTest::newRow("kHz written as MHz") << "Hmin5644MHz_20_352kHz_86d" << int(T::FamilyHmin) << 5644800.0 << 20000.0
        << 352800.0 << 86.0 << 0.0 << 75 << true << 1.0;
    QTest::newRow("attenuation with decimal") << "H88kHz_20_22kHz_90_6d_no_pre" << int(T::FamilyHNoPre) << 88200.0
        << 20000.0 << 22050.0 << 90.6 << 0.0 << 221 << true << 1.0;
    QTest::newRow("order and tolerance") << "H1008kHz_20_126kHz_200d_1em6_103" << int(T::FamilyH) << 1008000.0
        << 20000.0 << 126000.0 << 200.0 << 1e-6 << 104 << false << 1.0;
    // 46 is half the order here: 2 * 46 + 1 = 93, where order + 1 would give 47.
    QTest::newRow("tolerance 1em7") << "H5644kHz_100_1411kHz_200d_1em7_46" << int(T::FamilyH) << 5644800.0
        << 100000.0 << 1411200.0 << 200.0 << 1e-7 << 93 << false << 1.0;
    // 1e5 stands for 1e-5, without the m that marks the minus sign in the rows above.
    QTest::newRow("tolerance 1e5") << "H768kHz_48000_96000Hz_200d_1e5_167" << int(T::FamilyH) << 768000.0 << 48000.0
        << 96000.0 << 200.0 << 1e-5 << 168 << false << 1.0;
    QTest::newRow("order after no_pre") << "H11289kHz_20_1411kHz_95d_no_pre_38" << int(T::FamilyHNoPre)
        << 11289600.0 << 20000.0 << 1411200.0 << 95.0 << 0.0 << 39 << true << 1.0;
    QTest::newRow("order before no_pre") << "H768kHz_20000_192000Hz_84d_20_no_pre" << int(T::FamilyHNoPre)
        << 768000.0 << 20000.0 << 192000.0 << 84.0 << 0.0 << 21 << true << 1.0;
    QTest::newRow("lin length") << "lin1411kHz_24000_352800Hz_100dB_36" << int(T::FamilyLin) << 1411200.0 << 24000.0
        << 352800.0 << 100.0 << 0.0 << 36 << false << 1.0;
    // The attenuation may be written d100 as well as 100dB. The number before _g4 is a length, so
    // 780 stays 780.
    QTest::newRow("g4 in whole Hz, d100") << "H352800_41600_44100_d100_780_g4" << int(T::FamilyHG4) << 352800.0
        << 41600.0 << 44100.0 << 100.0 << 0.0 << 780 << false << 1.0;
    QTest::newRow("g4 without length") << "H705600_20000_88400_100dB_g4" << int(T::FamilyHG4) << 705600.0 << 20000.0
        << 88400.0 << 100.0 << 0.0 << 39 << false << 1.0;
    // In this row and the next the number in the name does not lead to the length: 143 goes with
    // 413 coefficients, and order 88 with 78. Parse has to return the stored length, since
    // catalogue() compares it with the table.
    QTest::newRow("length exception g4") << "H1612800_95000_115000_200dB_143_g4" << int(T::FamilyHG4) << 1612800.0
        << 95000.0 << 115000.0 << 200.0 << 0.0 << 413 << false << 1.0;
    QTest::newRow("length exception H") << "H352kHz_44100_88200Hz_206d_1e6_88" << int(T::FamilyH) << 352800.0
        << 44100.0 << 88200.0 << 206.0 << 1e-6 << 78 << false << 1.0;
    QTest::newRow("sum -1") << "min1536kHz_20000_384000Hz_120dB_46" << int(T::FamilyMin) << 1536000.0 << 20000.0
        << 384000.0 << 120.0 << 0.0 << 46 << true << -1.0;
    // The usual sum is 1. This row and the next expect 0.99769 and 1.0135, which differ from 1 by
    // more than the 1e-3 that phaseAndSum() allows around the sum Parse reports.
    QTest::newRow("sum exception") << "H192kHz_20_24kHz_83d_no_pre" << int(T::FamilyHNoPre) << 192000.0 << 20000.0
        << 24000.0 << 83.0 << 0.0 << 261 << true << 0.99769;
    QTest::newRow("equal edges") << "H5644800_1411200_1411200_190dB_26_g4" << int(T::FamilyHG4) << 5644800.0
        << 1411200.0 << 1411200.0 << 190.0 << 0.0 << 26 << false << 1.0135;
    // 3528000 Hz lies above half of the 1536000 Hz rate, so the expected stop edge is a tenth of
    // it, 352800. parseName() checks that the figure from the name is kept in StatedStopEdge.
    QTest::newRow("stop edge above half the rate") << "H1536kHz_330000_3528000Hz_100d_1e6_492" << int(T::FamilyH)
        << 1536000.0 << 330000.0 << 352800.0 << 100.0 << 1e-6 << 493 << false << 1.0;
}

void TstResamplerTables::parseName()
{
    QFETCH(QString, name);
    QFETCH(int, family);
    QFETCH(double, rate);
    QFETCH(double, pass);
    QFETCH(double, stop);
    QFETCH(double, attenuation);
    QFETCH(double, tolerance);
    QFETCH(int, length);
    QFETCH(bool, minimumPhase);
    QFETCH(double, sum);
    TTableName parsedName;
    QVERIFY2(parsedName.Parse(name), qPrintable(parsedName.ErrorText));
    QCOMPARE(int(parsedName.Family), family);
    QCOMPARE(parsedName.Rate, rate);
    QCOMPARE(parsedName.PassEdge, pass);
    QCOMPARE(parsedName.StopEdge, stop);
    QCOMPARE(parsedName.Attenuation, attenuation);
    QCOMPARE(parsedName.Tolerance, tolerance);
    QCOMPARE(parsedName.Length, length);
    QCOMPARE(parsedName.MinimumPhase, minimumPhase);
    QCOMPARE(parsedName.Sum, sum);
    // These flags follow from the row instead of having columns of their own. A single row, picked
    // by its name, expects a mended stop edge, so another such row would need this condition
    // extended.
    QCOMPARE(parsedName.EqualEdges, pass == stop);
    QCOMPARE(parsedName.StopEdgeMended, name == QLatin1String("H1536kHz_330000_3528000Hz_100d_1e6_492"));
    if (parsedName.StopEdgeMended)
        QCOMPARE(parsedName.StatedStopEdge, 3528000.0);
}

// The names stay close to valid ones. H88kHz_20_22kHz_83d lacks just the _no_pre of an accepted
// name, and 22_20 is refused for its order, while equal edges are accepted in parseName_data().
void TstResamplerTables::rejectName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown family") << "X88kHz_20_22kHz_83d_240";
    QTest::newRow("no attenuation") << "H88kHz_20_22kHz_240";
    QTest::newRow("unknown part") << "H88kHz_20_22kHz_83d_foo";
    QTest::newRow("pass above stop") << "H88kHz_22_20kHz_83d_240";
    QTest::newRow("lin without length") << "lin1411kHz_24000_352800Hz_100dB";
    QTest::newRow("H without order, not listed") << "H88kHz_20_22kHz_83d";
    QTest::newRow("marks outside H") << "lin88kHz_20_22kHz_83d_40_no_pre";
    QTest::newRow("both marks") << "H88200_20000_22050_100dB_287_no_pre_g4";
}

void TstResamplerTables::rejectName()
{
    QFETCH(QString, name);
    TTableName parsedName;
    QVERIFY(!parsedName.Parse(name));
    QVERIFY(!parsedName.ErrorText.isEmpty());
}

// Holds the names against the stored tables: length and phase read from a name have to match the
// entry. Adding or removing a table changes both counts, the coefficient total, the family's
// count, and the linear or minimum count in phaseAndSum().
void TstResamplerTables::catalogue()
{
    QCOMPARE(CoefficientTableCount, 353);
    QCOMPARE(TableNameCount, 353);
    long long coefficients = 0;
    std::map<int, int> perFamily;
    for (int i = 0; i < CoefficientTableCount; ++i) {
        const TCoefficientTable &table = CoefficientTables[i];
        TTableName name;
        QVERIFY2(name.Parse(QString::fromLatin1(table.Name)), qPrintable(name.ErrorText));
        QCOMPARE(table.Length, name.Length);
        QCOMPARE(table.Phase == CoefficientPhaseMinimum, name.MinimumPhase);
        QVERIFY(table.Length >= 21 && table.Length <= 7319);
        coefficients += table.Length;
        ++perFamily[int(name.Family)];
    }
    QCOMPARE(coefficients, 111930LL);
    // The families add up to the catalogue: 12 + 196 + 25 + 63 + 9 + 43 + 5 = 353. The no_pre,
    // Hmin and min families make 63 + 9 + 5 = 77, the number of minimum-phase tables that
    // phaseAndSum() expects.
    QCOMPARE(perFamily[TTableName::FamilyF], 12);
    QCOMPARE(perFamily[TTableName::FamilyH], 196);
    QCOMPARE(perFamily[TTableName::FamilyHG4], 25);
    QCOMPARE(perFamily[TTableName::FamilyHNoPre], 63);
    QCOMPARE(perFamily[TTableName::FamilyHmin], 9);
    QCOMPARE(perFamily[TTableName::FamilyLin], 43);
    QCOMPARE(perFamily[TTableName::FamilyMin], 5);
    // Examples of exact lengths a chain passes as CoeffsLen.
    QCOMPARE(FindCoefficientTable("H88kHz_20_22kHz_83d_no_pre")->Length, 241);
    QCOMPARE(FindCoefficientTable("H88200_20000_22050_100dB_287_g4")->Length, 287);
}

// Checks the stated phase against the shape of the coefficients: mirror symmetry for linear phase,
// an early peak and no symmetry for minimum phase. The sum is the gain at DC, added up in long
// double to keep rounding far below the tolerance.
void TstResamplerTables::phaseAndSum()
{
    int linear = 0;
    int minimum = 0;
    for (int i = 0; i < CoefficientTableCount; ++i) {
        const TCoefficientTable &table = CoefficientTables[i];
        const TTableName name = parsed(table);
        long double sum = 0;
        int peak = 0;
        for (int k = 0; k < table.Length; ++k) {
            // Needed before the peak search, because comparisons with a NaN are false and would
            // pass over it without notice.
            QVERIFY(std::isfinite(table.Coeffs[k]));
            sum += table.Coeffs[k];
            if (std::fabs(table.Coeffs[k]) > std::fabs(table.Coeffs[peak]))
                peak = k;
        }
        // Negative sums get the tighter limit: -1.0005 would fail where 1.0005 passes.
        const double tolerance = name.Sum < 0 ? 1e-5 : 1e-3;
        QVERIFY2(std::fabs(double(sum) - name.Sum) <= tolerance, table.Name);
        if (table.Phase == CoefficientPhaseLinear) {
            ++linear;
            // Mirror pairs must match bit for bit, so even 0 against -0 fails. An odd length
            // leaves its middle value unpaired: 1865 coefficients give 932 pairs around index 932.
            for (int k = 0; k < table.Length / 2; ++k)
                QVERIFY2(std::memcmp(&table.Coeffs[k], &table.Coeffs[table.Length - 1 - k], sizeof(double)) == 0,
                         table.Name);
        } else {
            ++minimum;
            // For 241 coefficients the limit is 98.81, so the peak may sit at index 98 at the
            // latest; a symmetric filter of that length has its centre at 120.
            QVERIFY2(peak < 0.41 * table.Length, table.Name);
            bool symmetric = true;
            for (int k = 0; k < table.Length / 2 && symmetric; ++k)
                symmetric = table.Coeffs[k] == table.Coeffs[table.Length - 1 - k];
            QVERIFY2(!symmetric, table.Name);
        }
    }
    QCOMPARE(linear, 276);
    QCOMPARE(minimum, 77);

    // The -1 tables run on two stages: the polarity comes back.
    const TCoefficientTable *inverting = FindCoefficientTable("min1536kHz_20000_384000Hz_120dB_46");
    QVERIFY(inverting);
    long double twice = 0;
    for (int k = 0; k < inverting->Length; ++k)
        twice += inverting->Coeffs[k];
    // The square stands for two stages in a row: a sum near -1 gives a gain near +1. Squaring
    // hides the sign, so the second condition makes sure that the sum is negative.
    QVERIFY(twice * twice > 0.999L && twice < 0);
}

void TstResamplerTables::lookup()
{
    for (int i = 0; i < TableNameCount; ++i) {
        const TCoefficientTable *table = FindCoefficientTable(TableNames[i]);
        QVERIFY2(table, TableNames[i]);
        QCOMPARE(QByteArray(table->Name), QByteArray(TableNames[i]));
    }
    // A name short of its last letter, an empty string and a null pointer must all give null. The
    // lookup matches whole names, not beginnings.
    QVERIFY(FindCoefficientTable("H88kHz_20_22kHz_83d_no_pr") == nullptr);
    QVERIFY(FindCoefficientTable("") == nullptr);
    QVERIFY(FindCoefficientTable(nullptr) == nullptr);
    // This compares addresses: the catalogue entry has to point at the coefficient array itself,
    // not at a copy.
    QCOMPARE(FindCoefficientTable("F14MHz_11_30_6kHz_180d")->Coeffs, &F14MHz_11_30_6kHz_180d[0]);
}

void TstResamplerTables::quality()
{
    // The earlier catalogue's record per family: tables within 6 dB of their
    // named attenuation above the stop edge. "_g4" designs have none.
    const std::map<int, int> floors = {
        {TTableName::FamilyF, 8},     {TTableName::FamilyH, 190},  {TTableName::FamilyHNoPre, 57},
        {TTableName::FamilyHmin, 9},  {TTableName::FamilyLin, 21}, {TTableName::FamilyMin, 3},
    };
    // The _g4 family is counted and printed but has no floor. A map entry starts at 0 on first
    // use, so a family with no table within 6 dB still gets its line. Against the counts in
    // catalogue(), the floors ask for 21 of 43 lin tables but for 9 of 9 Hmin ones.
    std::map<int, int> within;
    std::map<int, int> total;
    qInfo().noquote() << TTableReport::Header();
    for (int i = 0; i < CoefficientTableCount; ++i) {
        const TCoefficientTable &table = CoefficientTables[i];
        const TTableName name = parsed(table);
        TFilterResponse response;
        QVERIFY2(response.Measure(table.Coeffs, table.Length, name.Rate, name.PassEdge, name.StopEdge), table.Name);
        qInfo().noquote() << TTableReport::Line(name, response);
        ++total[int(name.Family)];
        if (TTableReport::Shortfall(name, response) <= 6)
            ++within[int(name.Family)];
        if (table.Phase == CoefficientPhaseMinimum)
            QVERIFY2(response.PeakIndex < 0.41 * table.Length, table.Name);
    }
    for (int f = 0; f < TTableName::FamilyCount; ++f)
        qInfo().noquote() << QStringLiteral("%1: %2 of %3 within 6 dB of the named attenuation")
                                 .arg(QLatin1String(TTableName::FamilyName(TTableName::TFamily(f))))
                                 .arg(within[f])
                                 .arg(total[f]);
    // The floors are checked after the whole report is printed, so a run that fails here still
    // shows the figures for the tables.
    for (const auto &floor : floors)
        QVERIFY2(within[floor.first] >= floor.second,
                 qPrintable(QStringLiteral("%1: %2 within 6 dB, at least %3 expected")
                                .arg(QLatin1String(TTableName::FamilyName(TTableName::TFamily(floor.first))))
                                .arg(within[floor.first])
                                .arg(floor.second)));
}

// Chains run up to two tables of the same design back to back, and their
// level at 1 kHz must stay within 0.01 dB of the tables' gains at DC: every
// table is flat within 5.5e-4 (0.0048 dB) at 1 kHz and from 20 Hz to 20 kHz
// (or its pass edge, where that is lower).
void TstResamplerTables::passbandFlat()
{
    // 20 * log10(1.00055) is 0.0048 dB, so two tables in a row come to 0.0096 dB, inside the 0.01
    // dB allowed.
    constexpr double kFlat = 5.5e-4;
    double worst = 0;
    QString worstName;
    QStringList rough;
    for (int i = 0; i < CoefficientTableCount; ++i) {
        const TCoefficientTable &table = CoefficientTables[i];
        const TTableName name = parsed(table);
        // A pass edge of 100000 Hz is cut to 20000, while 10700 Hz stays as it is. A table can
        // therefore pass here and still deviate more in the upper part of its own passband.
        const double audioEdge = std::min(name.PassEdge, 20000.0);
        TFilterResponse response;
        QVERIFY2(response.Measure(table.Coeffs, table.Length, name.Rate, audioEdge, name.StopEdge), table.Name);
        // The frequency goes in as a fraction of the rate, for instance 1000 / 88200 = 0.0113.
        // Dividing by the absolute sum sets the gain at DC to 1, also for the tables that sum to
        // -1.
        const double at1k = double(TFilterResponse::MagnitudeAt(table.Coeffs, table.Length, 1000 / name.Rate))
                            / std::fabs(response.Sum);
        const double deviation = std::max(response.Deviation, std::fabs(at1k - 1));
        if (deviation > worst) {
            worst = deviation;
            worstName = QString::fromLatin1(table.Name);
        }
        // Tables over the limit are collected instead of failing at once, so the message lists
        // them together.
        if (deviation > kFlat)
            rough << QStringLiteral("%1 %2").arg(QLatin1String(table.Name)).arg(deviation, 0, 'e', 2);
    }
    qInfo().noquote() << QStringLiteral("flattest bound to 20 kHz: worst %1 (%2 dB) in %3")
                             .arg(worst, 0, 'e', 2)
                             .arg(20 * std::log10(1 + worst), 0, 'f', 4)
                             .arg(worstName);
    QVERIFY2(rough.isEmpty(), qPrintable(rough.join(QStringLiteral(", "))));
}

// The 36-tap equal-edge table runs the last 2/1 stage to 45158400 Hz: from
// the images of its passband (22579200 - 1728000 Hz) up, it reaches its
// named 190 dB.
void TstResamplerTables::interpolatorImages()
{
    const TCoefficientTable *table = FindCoefficientTable("H45158400_1728000_1728000_190dB_36_g4");
    QVERIFY(table);
    TFilterResponse response;
    // The name gives 1728000 Hz for both edges, so measuring from the name would count the
    // transition band as stop band. The stop edge passed here is 22579200 - 1728000 = 20851200 Hz.
    QVERIFY(response.Measure(table->Coeffs, table->Length, 45158400, 1728000, 22579200 - 1728000));
    qInfo("H45158400_1728000_1728000_190dB_36_g4: worst %.1f dB from %d Hz, deviation %.1e to 1728000 Hz",
          response.WorstStopLevel, 22579200 - 1728000, response.Deviation);
    QVERIFY(response.WorstStopLevel <= -190);
    QVERIFY(response.Deviation <= 5.5e-4);
}

// The row tag is the table's name, and tellingTables() looks the table up by it, so a tag cannot
// be reworded.
void TstResamplerTables::tellingTables_data()
{
    // The earlier catalogue's record: level at the pass edge (dB), deviation,
    // level at the stop edge (dB), highest level above the stop edge (dB).
    QTest::addColumn<double>("passLevel");
    QTest::addColumn<double>("deviation");
    QTest::addColumn<double>("stopLevel");
    QTest::addColumn<double>("worstLevel");
    QTest::newRow("H88kHz_20_22kHz_83d_no_pre") << 0.0 << 1.5e-5 << -86.2 << -86.0;
    // The name says 100 dB, but the record at its stop edge is about -46 dB. Rows are held to the
    // record, not to the name.
    QTest::newRow("H88200_20000_22050_100dB_287_g4") << 0.0 << 1.1e-5 << -46.2 << -46.0;
    QTest::newRow("H1008kHz_20_126kHz_200d_1em6_103") << 0.0 << 9.8e-8 << -202.0 << -200.0;
    QTest::newRow("H1008kHz_44100_72000Hz_200d_354") << 0.0 << 1.4e-5 << -198.0 << -198.0;
    QTest::newRow("F88kHz_10_70_11kHz_121d") << 0.0 << 1.2e-5 << -120.5 << -120.0;
    QTest::newRow("Hmin2_8MHz_20_352kHz_87d") << 0.0 << 2.4e-6 << -87.0 << -86.0;
    QTest::newRow("lin1411kHz_24000_352800Hz_100dB_36") << 0.0 << 2.3e-6 << -104.3 << -95.0;
    QTest::newRow("min1536kHz_20000_384000Hz_120dB_46") << 0.0 << 7.6e-7 << -104.9 << -98.0;
    QTest::newRow("H352kHz_20010_22050Hz_179d") << 0.0 << 1.1e-5 << -179.5 << -179.0;
    // This deviation is above the 5.5e-4 of passbandFlat(), which measures the table up to 20 kHz
    // and not up to its 100 kHz pass edge.
    QTest::newRow("H5644kHz_100_1411kHz_200d_1em7_46") << -0.006 << 7.2e-4 << -247.5 << -213.0;
    QTest::newRow("H768kHz_20000_192000Hz_84d_20_no_pre") << 0.0 << 2.0e-7 << -84.2 << -84.0;
}

void TstResamplerTables::tellingTables()
{
    QFETCH(double, passLevel);
    QFETCH(double, deviation);
    QFETCH(double, stopLevel);
    QFETCH(double, worstLevel);
    const char *tag = QTest::currentDataTag();
    const TCoefficientTable *table = FindCoefficientTable(tag);
    QVERIFY(table);
    const TFilterResponse response = measured(*table, parsed(*table));
    qInfo().noquote() << QStringLiteral("%1: deviation %2 (record %3), pass edge %4 dB (%5), stop edge %6 dB (%7), "
                                        "worst %8 dB (%9)")
                             .arg(QLatin1String(tag))
                             .arg(response.Deviation, 0, 'e', 2)
                             .arg(deviation, 0, 'e', 1)
                             .arg(response.PassEdgeLevel, 0, 'f', 3)
                             .arg(passLevel, 0, 'f', 3)
                             .arg(response.StopEdgeLevel, 0, 'f', 1)
                             .arg(stopLevel, 0, 'f', 1)
                             .arg(response.WorstStopLevel, 0, 'f', 1)
                             .arg(worstLevel, 0, 'f', 1);
    // The deviation gets no slack beyond the record, while the levels get 1 dB: a recorded worst
    // level of -86 dB accepts -85 dB and below.
    QVERIFY(response.Deviation <= deviation);
    QVERIFY(response.PassEdgeLevel >= passLevel - 1);
    QVERIFY(response.StopEdgeLevel <= stopLevel + 1);
    QVERIFY(response.WorstStopLevel <= worstLevel + 1);
}

void TstResamplerTables::numpyAgrees_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("minimum phase") << "H88kHz_20_22kHz_83d_no_pre";
    QTest::newRow("linear 200 dB") << "H1008kHz_44100_72000Hz_200d_354";
    QTest::newRow("long F") << "F88kHz_10_70_11kHz_121d";
    QTest::newRow("sum -1") << "min1536kHz_20000_384000Hz_120dB_46";
    QTest::newRow("g4") << "H88200_20000_22050_100dB_287_g4";
}

// Worst stop-band level and passband deviation by numpy's FFT (2^20 points)
// from the coefficients written as text: an independent measurement.
void TstResamplerTables::numpyAgrees()
{
    QFETCH(QString, name);
    // The environment variable takes precedence over the built-in path. QFile::exists() does not
    // search PATH, so the value should be a full path; a bare command name normally ends in a
    // skip.
    QString python = qEnvironmentVariable("TARNWELL_PYTHON");
    if (python.isEmpty())
        python = QStringLiteral(TARNWELL_PYTHON_FALLBACK);
    if (!QFile::exists(python))
        QSKIP("no python for the numpy check");
    const QByteArray key = name.toLatin1();
    const TCoefficientTable *table = FindCoefficientTable(key.constData());
    QVERIFY(table);
    const TTableName parsedName = parsed(*table);
    const TFilterResponse response = measured(*table, parsedName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile coeffs(dir.filePath(QStringLiteral("h.txt")));
    QVERIFY(coeffs.open(QIODevice::WriteOnly));
    // 17 significant digits bring a double back unchanged, so numpy works on the same
    // coefficients.
    for (int k = 0; k < table->Length; ++k)
        coeffs.write(QByteArray::number(table->Coeffs[k], 'g', 17) + '\n');
    // Closing flushes the buffered text before the other process reads the file.
    coeffs.close();
    // rfft pads the coefficients with zeros to 2^20 points, which puts the bins 0.084 Hz apart at
    // 88200 Hz. The output is the worst level from the stop edge up, then the deviation up to the
    // pass edge, both relative to the absolute sum.
    const QString script = QStringLiteral(
        "import sys, numpy as np\n"
        "h = np.loadtxt(sys.argv[1]); rate, fp, fs = map(float, sys.argv[2:5])\n"
        "n = 1 << 20\n"
        "H = np.abs(np.fft.rfft(h, n)) / abs(h.sum())\n"
        "f = np.arange(H.size) * rate / n\n"
        "print(20 * np.log10(H[f >= fs].max()), np.abs(H[f <= fp] - 1).max())\n");
    QProcess process;
    // With -c, Python puts the option itself in sys.argv[0], so the file is argv[1], and rate,
    // pass edge and stop edge have to follow in this order as argv[2:5].
    process.start(python, {QStringLiteral("-c"), script, coeffs.fileName(), QString::number(parsedName.Rate, 'g', 17),
                           QString::number(parsedName.PassEdge, 'g', 17), QString::number(parsedName.StopEdge, 'g', 17)});
    QVERIFY(process.waitForFinished(60000));
    // A missing numpy skips the test. A script error whose text does not mention numpy goes on to
    // the exit code check and fails there.
    if (process.exitCode() != 0 && process.readAllStandardError().contains("numpy"))
        QSKIP("numpy missing");
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> values = process.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(values.size(), 2);
    const double worst = values[0].toDouble();
    const double deviation = values[1].toDouble();
    qInfo().noquote() << QStringLiteral("%1: numpy worst %2 dB, deviation %3; ours %4 dB, %5")
                             .arg(name)
                             .arg(worst, 0, 'f', 2)
                             .arg(deviation, 0, 'e', 2)
                             .arg(response.WorstStopLevel, 0, 'f', 2)
                             .arg(response.Deviation, 0, 'e', 2);
    QVERIFY(std::fabs(worst - response.WorstStopLevel) < 0.5);
    // The limit is a tenth of the measured deviation, 1.5e-6 for 1.5e-5. The added 1e-12 keeps it
    // above zero if the deviation itself is 0.
    QVERIFY(std::fabs(deviation - response.Deviation) <= 0.1 * response.Deviation + 1e-12);
}

QTEST_GUILESS_MAIN(TstResamplerTables)
#include "tst_resampler_tables.moc"
