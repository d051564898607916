// Measures every chain of the table-driven members from the outside: level
// at DC and 1 kHz against the chain gain and the gains at DC of the tables
// it runs, passband ripple, alias (or stop-band) and image rejection, output
// length after flushing, and the time behaviour: a constant delay across the
// passband for linear phase; for minimum phase nothing before the impulse
// and no ringing ahead of the main peak.
// The members are the global rows (initTestCase_data), each a filter kind
// and an input rate: plain (88200 Hz, DSD64 input at 2822400 Hz, the faster
// DSD rates 5644800 to 45158400 Hz decimated to 2822400 Hz first, the
// planned members 44100 to 1536000 Hz and 22050 Hz), Fs2 and Fs100 (88200
// Hz, and the planned members, which also keep the 88200 Hz chain's net gain,
// or from DSD rates the plain chain's, and their wide band). The chains are the rows of measure(): output rate
// and phase; a member skips those it has no chain for. ctest runs one entry
// per member ("measure:plain88").

#include "chainmeasure.h"
#include "coefficienttables.h"
#include "tconverter1ch.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>

using namespace ChainMeasure;

namespace {

constexpr int kPlain = TConverter1Ch::KindPlain;
constexpr int kFs2 = TConverter1Ch::KindFs2;
constexpr int kFs100 = TConverter1Ch::KindFs100;

// The chain gain plus the tables' gains at DC (dB) of the chain that a
// converter builds for these rates, kind and phase (NaN if it builds none).
double NetGainDb(int inRate, int filterType, int outRate, bool minPhase, double dsdLevelDb)
{
    TConverter1Ch::TParams p = FloatParams(inRate, outRate, filterType, minPhase);
    p.DSDLevel_dB = dsdLevelDb;
    TConverter1Ch reference;
    if (!reference.Create(p))
        return std::nan("");
    double db = ToDb(reference.GetGainFactor());
    for (int k = 0; k < TConverter1Ch::StageCount && reference.GetStage(k).IsCreated(); ++k) {
        const Ostrand::TParams &s = reference.GetStage(k).GetParams();
        db += ToDb(std::fabs(std::accumulate(s.Coeffs, s.Coeffs + s.CoeffsLen, 0.0)));
    }
    return db;
}

constexpr double kToneAmplitude = 0.05;
constexpr double kDc = 0.05;

constexpr int kOutRates[] = {44100,   48000,   88200,   96000,   176400,   192000,   352800,   384000,  705600,
                             768000,  1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400};

// Output rate, phase and the chain's gain in dB (DSD input: less DSDLevel_dB);
// kPlainLevel where the chain takes the level of the plain chain of its rates.
constexpr double kPlainLevel = std::numeric_limits<double>::infinity();
struct TRow
{
    int OutRate;
    bool MinPhase;
    double GainDb;
};

// One member: a filter kind at one input rate, its chains, and how they are
// measured.
struct TMember
{
    const char *Tag;
    double InRate;
    int Kind;
    const char *Label;
    std::vector<TRow> Rows;
    // Added to the gain of the minimum-phase rows.
    double MinExtraDb = 0;
    // The plain members planned from the 88200 Hz chains, and above 2822400
    // Hz from the 2822400 Hz ones.
    bool Planned = false;
    // The planned Fs2 and Fs100 members.
    bool Wide = false;
    bool DSDInput = false;
    // The DSD-input chains add DSDLevel_dB to their gain; a non-zero value
    // shows that they do.
    double DSDLevelDb = 0;
    bool ShortRun = false;
    double Lead = 0;
    double Section = 0;
    double Tail = 0;
};

// 88200 Hz, and the planned members that keep its gains: 48000, 96000,
// 192000 (minimum phase: 0.040 dB more), 384000, 768000 and 1536000 Hz, and
// the ones that decimate to 88200 Hz first (705600 Hz to 45158400 Hz linear:
// DSDLevel_dB + 4.818 dB).
std::vector<TRow> Plain88Rows(int inRate)
{
    const double topLin = inRate == 705600 ? 4.818 : 4.781;
    return {
        {44100, true, 0},        {44100, false, -0.001},    {48000, true, 0.011},      {48000, false, -0.001},
        {88200, true, 0},        {88200, false, -0.001},    {96000, true, 0.018},      {96000, false, -0.001},
        {176400, true, 0.002},   {176400, false, -0.001},   {192000, true, 0.023},     {192000, false, -0.001},
        {352800, true, 0},       {352800, false, -0.001},   {384000, true, 0.018},     {384000, false, -0.001},
        {705600, true, 0},       {705600, false, -0.001},   {768000, true, 0.019},     {768000, false, -0.001},
        {1411200, true, 0},      {1411200, false, -0.001},  {1536000, true, 0.018},    {1536000, false, 0},
        {2822400, true, 0.003},  {2822400, false, -0.001},  {5644800, true, 0.003},    {5644800, false, -0.001},
        {11289600, true, 0.003}, {11289600, false, -0.001}, {22579200, true, 0.003},   {22579200, false, -0.001},
        {45158400, true, 0.003}, {45158400, false, topLin},
    };
}

// The planned 44100 Hz chains: the 88200 Hz ones entered by a 2/1 stage,
// with their gains; 44100 Hz bypasses.
std::vector<TRow> Plain44Rows()
{
    return {
        {48000, true, 0.011},    {48000, false, -0.001},    {88200, true, 0},          {88200, false, -0.001},
        {96000, true, 0.018},    {96000, false, -0.001},    {176400, true, 0.002},     {176400, false, -0.001},
        {192000, true, 0.023},   {192000, false, -0.001},   {352800, true, 0},         {352800, false, -0.001},
        {384000, true, 0.018},   {384000, false, -0.001},   {705600, true, 0},         {705600, false, -0.001},
        {768000, true, 0.019},   {768000, false, -0.001},   {1411200, true, 0},        {1411200, false, -0.001},
        {1536000, true, 0.018},  {1536000, false, 0},       {2822400, true, 0.003},    {2822400, false, -0.001},
        {5644800, true, 0.003},  {5644800, false, -0.001},  {11289600, true, 0.003},   {11289600, false, -0.001},
        {22579200, true, 0.003}, {22579200, false, -0.001}, {45158400, true, 0.003},   {45158400, false, 4.781},
    };
}

// 22050 Hz. Minimum phase: 10^(0.17/20) x 0.98 (0.18 dB for 96000 Hz);
// linear: -0.001 dB to 44100 and 48000 Hz, no gain above.
std::vector<TRow> Plain22Rows()
{
    const double minDb = 0.17 + 20 * std::log10(0.98);
    const double min96Db = 0.18 + 20 * std::log10(0.98);
    return {
        {44100, true, minDb},    {44100, false, -0.001}, {48000, true, minDb},  {48000, false, -0.001},
        {88200, true, minDb},    {88200, false, 0},      {96000, true, min96Db}, {96000, false, 0},
        {176400, true, minDb},   {176400, false, 0},     {192000, true, minDb},  {192000, false, 0},
    };
}

// Fs2 and Fs100 at 88200 Hz; 88200 Hz bypasses (no chain to measure).
std::vector<TRow> Wide88Rows(int kind)
{
    const double top = kind == kFs2 ? -0.117 : -0.001;
    return {
        {44100, false, -0.001},   {48000, false, -0.001},   {96000, false, -0.001},    {176400, false, -0.001},
        {192000, false, -0.001},  {352800, false, -0.001},  {384000, false, -0.001},   {705600, false, -0.001},
        {768000, false, -0.001},  {1411200, false, -0.001}, {1536000, false, -0.001},  {2822400, false, -0.001},
        {5644800, false, -0.001}, {11289600, false, -0.001}, {22579200, false, top},   {45158400, false, top},
    };
}

// DSD input. Above 2822400 Hz the chains decimate to 2822400 Hz on tables
// that sum to 1 and then run the 2822400 Hz chains with their gains.
std::vector<TRow> DSDRows()
{
    return {
        {44100, true, 0.395},         {44100, false, 0.799 - 0.4},         {48000, true, 0.408},
        {48000, false, 0.799 - 0.4},  {88200, true, 0.38},                 {88200, false, 0.399},
        {96000, true, 0.397 + 0.002}, {96000, false, 0.399},               {176400, true, 0.378},
        {176400, false, 0.799 - 0.4}, {192000, true, 0.408 + 0.001},       {192000, false, 0.799 - 0.4},
        {352800, true, 0.375 + 0.001}, {352800, false, 0.799 - 0.4},       {384000, true, 0.398 - 0.001},
        {384000, false, 0.799 - 0.4}, {705600, true, 0.375 + 0.001},       {705600, false, 0.799 - 0.4},
        {768000, true, 0.397},        {768000, false, 0.799 - 0.4},        {1411200, true, 0.375 + 0.001},
        {1411200, false, 0.799 - 0.4}, {1536000, true, 0.397},             {1536000, false, 0.799 - 0.4 + 0.001},
        {2822400, true, 0.382},       {2822400, false, 0.799 - 0.4},       {5644800, true, 0.389},
        {5644800, false, 0.798 - 0.4}, {11289600, true, 0.391},            {11289600, false, 0.799 - 0.4},
        {22579200, true, 0.391},      {22579200, false, 0.786 - 0.4},      {45158400, true, 0.391},
        {45158400, false, 0.786 - 0.4},
    };
}

// The planned Fs2 and Fs100 members: every output rate but the equal one
// below 2822400 Hz (a bypass). Gains -0.001 dB, except where the Fs2 chain
// ends with the table that sums to 1.0135 (-0.117 dB) and Fs2 768000 Hz to
// 45158400 Hz, the one DSD-level chain among PCM inputs (0.229 dB). From DSD
// rates every chain takes the level of the plain kind's linear-phase chain of
// the same rates, whatever its own tables give.
std::vector<TRow> WidePlannedRows(int inRate, int kind)
{
    std::vector<TRow> rows;
    for (int out : kOutRates) {
        if (out == inRate && inRate < 2822400)
            continue;
        double gainDb = kind == kFs2 && out >= 22579200 ? -0.117 : -0.001;
        if (kind == kFs2 && inRate == 768000 && out == 45158400)
            gainDb = 0.229;
        if (inRate >= 2822400)
            gainDb = kPlainLevel;
        rows.push_back({out, false, gainDb});
    }
    return rows;
}

TMember MakeMember(const char *tag, int inRate, int kind)
{
    TMember m;
    m.Tag = tag;
    m.InRate = inRate;
    m.Kind = kind;
    m.Planned = kind == kPlain && inRate != 88200 && inRate != 2822400;
    m.Wide = kind != kPlain && inRate != 88200;
    m.DSDInput = inRate >= 2822400;
    m.DSDLevelDb = m.DSDInput ? -6.0 : 0.0;
    // Output time: 25 ms for transients to settle, 20 ms analysed, 15 ms
    // more. Centred chains look ahead as far as they look back, so the
    // analysed part must stay as far from the end of the input as from its
    // start: the longest chain filter here, two passes of a 1178-tap table
    // at 192 kHz, spans 12 ms. Every passband tone makes whole cycles in 20
    // ms. 22050 Hz input: its linear chains band-limit at about 11 kHz with
    // tables of up to 4441 taps; the longest chain (to 176400 Hz) spans
    // about 58 ms, so these chains get 60 ms on both sides. Plain kind, DSD
    // input above 2822400 Hz: 12 ms, 10 ms (still whole cycles of every
    // tone) and 8 ms, as many input samples as these members can afford;
    // their chains span less than 10 ms.
    m.ShortRun = kind == kPlain && inRate > 2822400;
    m.Lead = inRate == 22050 ? 0.06 : m.ShortRun ? 0.012 : 0.025;
    m.Section = m.ShortRun ? 0.01 : 0.02;
    m.Tail = inRate == 22050 ? 0.06 : m.ShortRun ? 0.008 : 0.015;
    if (kind == kPlain && inRate == 44100) {
        m.Label = "plain 44100";
        m.Rows = Plain44Rows();
    } else if (kind == kPlain && inRate == 22050) {
        m.Label = "plain 22050";
        m.Rows = Plain22Rows();
    } else if (kind == kPlain && inRate >= 2822400) {
        m.Label = inRate == 2822400    ? "plain 2822400"
                  : inRate == 5644800  ? "plain 5644800"
                  : inRate == 11289600 ? "plain 11289600"
                  : inRate == 22579200 ? "plain 22579200"
                                       : "plain 45158400";
        m.Rows = DSDRows();
    } else if (kind == kPlain) {
        m.Label = inRate == 88200 ? "plain 88200" : "plain planned";
        m.Rows = Plain88Rows(inRate);
        // 192000 Hz minimum phase: two passes of a table that sums to 0.99769.
        m.MinExtraDb = inRate == 192000 ? 0.040 : 0.0;
    } else if (inRate == 88200) {
        m.Label = kind == kFs2 ? "Fs2 88200" : "Fs100 88200";
        m.Rows = Wide88Rows(kind);
    } else {
        m.Label = kind == kFs2 ? "Fs2 planned" : "Fs100 planned";
        m.Rows = WidePlannedRows(inRate, kind);
    }
    return m;
}

// Every member, by the tag that names it to ctest.
const std::vector<TMember> &Members()
{
    static const std::vector<TMember> members = [] {
        std::vector<TMember> all = {
            MakeMember("plain88", 88200, kPlain),       MakeMember("fs2_88", 88200, kFs2),
            MakeMember("fs100_88", 88200, kFs100),      MakeMember("plain2822", 2822400, kPlain),
            MakeMember("plain44", 44100, kPlain),       MakeMember("plain48", 48000, kPlain),
            MakeMember("plain96", 96000, kPlain),       MakeMember("plain176", 176400, kPlain),
            MakeMember("plain192", 192000, kPlain),     MakeMember("plain352", 352800, kPlain),
            MakeMember("plain384", 384000, kPlain),     MakeMember("plain705", 705600, kPlain),
            MakeMember("plain768", 768000, kPlain),     MakeMember("plain1411", 1411200, kPlain),
            MakeMember("plain1536", 1536000, kPlain),   MakeMember("plain22", 22050, kPlain),
            MakeMember("plain5644", 5644800, kPlain),   MakeMember("plain11289", 11289600, kPlain),
            MakeMember("plain22579", 22579200, kPlain), MakeMember("plain45158", 45158400, kPlain),
        };
        // The planned Fs2 and Fs100 members (48000 Hz input has no Fs100
        // member).
        static const char *const fs2Tags[] = {"fs2_48",   "fs2_96",   "fs2_176",   "fs2_192",   "fs2_352",
                                              "fs2_384",  "fs2_705",  "fs2_768",   "fs2_1411",  "fs2_1536",
                                              "fs2_2822", "fs2_5644", "fs2_11289", "fs2_22579", "fs2_45158"};
        static const char *const fs100Tags[] = {"fs100_96",    "fs100_176",   "fs100_192",   "fs100_352",
                                                "fs100_384",   "fs100_705",   "fs100_768",   "fs100_1411",
                                                "fs100_1536",  "fs100_2822",  "fs100_5644",  "fs100_11289",
                                                "fs100_22579", "fs100_45158"};
        const int wideRates[] = {48000,   96000,   176400,  192000,  352800,   384000,   705600,  768000,
                                 1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400};
        for (int i = 0; i < 15; ++i) {
            all.push_back(MakeMember(fs2Tags[i], wideRates[i], kFs2));
            if (i > 0)
                all.push_back(MakeMember(fs100Tags[i - 1], wideRates[i], kFs100));
        }
        return all;
    }();
    return members;
}

// The net gain (chain gain plus the tables' gains at DC, dB) of the 88200 Hz
// chain of the same kind and output rate that the planned Fs2 and Fs100
// chains keep; to 88200 Hz, where that member bypasses, the kind's -0.001 dB.
// From DSD rates: the plain kind's linear-phase chain of the same rates.
double WideReferenceNetGainDb(const TMember &m, int outRate)
{
    if (m.DSDInput)
        return NetGainDb(int(m.InRate), kPlain, outRate, false, 0);
    return outRate == 88200 ? -0.001 : NetGainDb(88200, m.Kind, outRate, false, 0);
}

// What the tabulated 88200 Hz chain of the same kind and output rate reaches
// in this test (image, stop rejection in dB; 0: not measured there), printed
// beside each planned Fs2 and Fs100 chain's figures. The planned chains must
// stay within a few dB of the weakest of them: stop above 185 dB, image
// above 180 dB.
struct TReference
{
    int OutRate;
    double ImageDb;
    double StopDb;
};
TReference ReferenceFor(int kind, int outRate)
{
    const bool fs2 = kind == kFs2;
    const TReference references[] = {
        {44100, 0, 203.3},        {48000, 0, 191.9},       {88200, 0, 0},           {96000, 190.1, 0},
        {176400, 209.8, 0},       {192000, 190.1, 0},      {352800, 202.0, 0},      {384000, 185.2, 0},
        {705600, 194.3, 0},       {768000, 184.9, 0},      {1411200, 235.0, 0},     {1536000, 185.5, 0},
        {2822400, fs2 ? 190.2 : 192.0, fs2 ? 207.0 : 0},
        {5644800, fs2 ? 186.6 : 188.9, fs2 ? 207.0 : 0},
        {11289600, fs2 ? 195.6 : 197.5, fs2 ? 207.0 : 0},
        {22579200, fs2 ? 192.2 : 197.3, fs2 ? 207.0 : 0},
        {45158400, fs2 ? 192.2 : 197.4, fs2 ? 226.8 : 0},
    };
    for (const TReference &r : references)
        if (r.OutRate == outRate)
            return r;
    return references[2];
}
constexpr double kWideStopFloorDb = 185;
constexpr double kWideImageFloorDb = 180;

// A frequency just inside the band a planned Fs2 or Fs100 chain keeps, above
// the 19.5 kHz of the passband tones (0: none): 40 kHz where it keeps 43.1
// kHz (Fs100 DSD rates: 42 kHz), 22 kHz where it keeps 23 kHz (48000 Hz
// input or output) or 24 kHz (Fs2 DSD rates; 26 kHz where it keeps 27 kHz).
double WideBandToneHz(const TMember &m, int outRate)
{
    if (outRate == 44100)
        return 0;
    if (m.InRate == 48000 || outRate == 48000)
        return 22000;
    if (m.Kind == kFs2 && outRate >= 2822400)
        return outRate == 45158400 ? 26000 : 22000;
    return 40000;
}

// |sum y[n] e^(-j 2 pi f n)|, f in cycles per sample, over the part of y
// that is not zero; the phasor turns by multiplication and is set afresh
// every 4096 samples, so that rounding cannot build up.
double ResponseAt(const std::vector<double> &y, double f)
{
    std::size_t first = 0, last = y.size();
    while (first < last && y[first] == 0)
        ++first;
    while (last > first && y[last - 1] == 0)
        --last;
    const std::complex<double> turn = std::polar(1.0, -2 * M_PI * f);
    std::complex<double> sum = 0, phasor = 0;
    for (std::size_t n = first; n < last; ++n) {
        if ((n - first) % 4096 == 0)
            phasor = std::polar(1.0, -2 * M_PI * std::fmod(f * double(n), 1.0));
        sum += y[n] * phasor;
        phasor *= turn;
    }
    return std::abs(sum);
}

// Input tones that a planned Fs2 or Fs100 chain must remove: above the band
// it keeps for the output (20 kHz to 44100 Hz, 23 kHz to 48000 Hz, 24 kHz
// (27 kHz) for the Fs2 DSD rates, 43.1 kHz for PCM above 88200 Hz, 42 kHz
// for the Fs100 DSD rates) plus its transition, below the input's Nyquist
// frequency. Tones 7 kHz below 176400 Hz (192000 Hz) times a power of two
// fold exactly onto 7 kHz wherever the chain decimates to a rate of that
// family. DSD-rate inputs take the tones from 45.5 kHz up for every output
// rate, so that their long signals are made once: the tones below that meet
// the same tables at 176400 Hz input.
std::vector<double> WideStopToneHz(const TMember &m, int outRate)
{
    const double inRate = m.InRate;
    if (inRate == 48000)
        return outRate == 44100 ? std::vector<double>{22600, 23300, 23900} : std::vector<double>{};
    double from = 45500;
    if (inRate < 2822400 && outRate <= 48000)
        from = 26000;
    else if (inRate < 2822400 && outRate >= 2822400 && m.Kind == kFs2)
        from = outRate == 45158400 ? 34000 : 27000;
    const double to = 0.49 * inRate;
    std::vector<double> tones;
    for (double hz : {26000.0, 29000.0, 33000.0, 37000.0, 41000.0, 43500.0, 45500.0, 47500.0, 52000.0, 70000.0,
                      85000.0, 100000.0, 150000.0, 250000.0, 500000.0, 1000000.0, 1350000.0,
                      std::round(inRate * 0.3 / 100) * 100, std::round(inRate * 0.45 / 100) * 100})
        if (hz >= from && hz <= to)
            tones.push_back(hz);
    const double family = std::fmod(inRate, 44100) == 0 ? 176400 : 192000;
    for (double k = 1; k * family - 7000 <= to; k *= 2)
        tones.push_back(k * family - 7000);
    std::sort(tones.begin(), tones.end());
    tones.erase(std::unique(tones.begin(), tones.end()), tones.end());
    return tones;
}

// What the chains leave of the images of their passband tones, at least.
// 22050 Hz input: the band tables run twice in the minimum-phase chains
// (83 dB each) leave about 160 dB. In the linear chains to the 48 kHz family
// what stays is what the wide interpolating table folds back from its stop
// band when it decimates by 49 (170 to 197 dB per fold, summed over some 20
// folds and the ten tones): 148 dB to 192000 Hz.
double ImageFloorDb(const TMember &m)
{
    return m.InRate == 22050 ? 140 : 120;
}

// Output frequencies of the passband tones; the second one is 1 kHz. A
// 22050 Hz input carries nothing above 11025 Hz: its tones end at 10 kHz.
std::vector<double> PassHz(const TMember &m)
{
    return m.InRate == 22050 ? std::vector<double>{100, 1000, 2000, 3500, 5000, 6500, 8000, 9000, 9500, 10000}
                             : std::vector<double>{100, 1000, 3000, 6000, 9000, 12000, 15000, 17000, 18500, 19500};
}

// Input tones in the chain's stop band, or none where the chain passes the
// whole band of its input (Fs2 and Fs100 above 88200 Hz pass up to 43.1 kHz;
// Fs100 keeps 42 kHz for DSD rates).
std::vector<double> StopToneHz(const TMember &m, int outRate)
{
    if (m.Wide)
        return WideStopToneHz(m, outRate);
    const double inRate = m.InRate;
    if (m.DSDInput) {
        std::vector<double> tones = {30000, 50000, 100000, 250000, 500000, 1000000, 1350000};
        // Above 2822400 Hz: tones that the decimation to 2822400 Hz folds
        // onto 7 kHz in the passband and onto 13 kHz, wherever the
        // intermediate rates lie.
        for (double k = 1; k * 2822400 - 7000 < inRate / 2; ++k) {
            tones.push_back(k * 2822400 - 7000);
            if (k * 2822400 + 13000 < inRate / 2)
                tones.push_back(k * 2822400 + 13000);
        }
        return tones;
    }
    if (inRate == 48000)
        return outRate < 48000 ? std::vector<double>{22600, 23300, 23900} : std::vector<double>{};
    if (inRate < 88200)
        return {};  // 44100 Hz input: no stop band below its Nyquist frequency
    if (m.Kind == kPlain && inRate > 96000) {
        // Decimated first: tones that fold onto the passband at 88200 Hz and
        // at the intermediate rates too.
        std::vector<double> tones = {26000, 33000, 43500, 52000, 70000, 85000};
        for (double f : {0.3, 0.45})
            if (inRate * f > 88200)
                tones.push_back(std::round(inRate * f / 100) * 100);
        return tones;
    }
    const std::vector<double> all = {26000, 29000, 33000, 37000, 41000, 43500};
    if (m.Kind == kPlain || outRate < 88200)
        return all;
    if (m.Kind == kFs2 && outRate >= 2822400) {
        // Pass to 24 kHz, stop from 27 kHz (45158400: pass 27, stop 34 kHz).
        const double from = outRate == 45158400 ? 34000 : 27000;
        std::vector<double> some;
        for (double hz : all)
            if (hz >= from)
                some.push_back(hz);
        return some;
    }
    return {};
}

bool MakeConverter(TConverter1Ch &converter, const TMember &m, const TRow &row)
{
    TConverter1Ch::TParams p = FloatParams(int(m.InRate), row.OutRate, m.Kind, row.MinPhase);
    p.DSDLevel_dB = m.DSDLevelDb;
    return converter.Create(p);
}

// The chain gain plus the tables' gains at DC (dB) of the plain chain the
// planned ones keep the level of: 2822400 Hz for DSD input, else 88200 Hz,
// for the row's output rate and phase.
double ReferenceNetGainDb(const TMember &m, const TRow &row)
{
    return NetGainDb(m.DSDInput ? 2822400 : 88200, 0, row.OutRate, row.MinPhase, m.DSDLevelDb);
}

std::uint64_t InputCount(const TMember &m, double seconds)
{
    return std::uint64_t(std::ceil(seconds * m.InRate));
}

// The test signals depend on nothing but the input rate and their tones, so
// the rows share them (making one costs more than a conversion at DSD
// rates); those of one member at a time are kept.
const std::vector<double> &SharedSignal(const TMember &m, double dc, const std::vector<TTone> &tones)
{
    static std::map<std::vector<double>, std::vector<double>> made;
    static const TMember *madeFor = nullptr;
    if (madeFor != &m) {
        made.clear();
        madeFor = &m;
    }
    std::vector<double> key = {dc};
    for (const TTone &tone : tones) {
        key.push_back(tone.Hz);
        key.push_back(tone.Amplitude);
    }
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(key, MakeSignal(m.InRate, InputCount(m, m.Lead + m.Section + m.Tail), dc, tones)).first;
    return found->second;
}

int CreatedStages(const TConverter1Ch &c)
{
    int n = 0;
    while (n < TConverter1Ch::StageCount && c.GetStage(n).IsCreated())
        ++n;
    return n;
}

// The catalogue names of the table a stage holds (designs that differ only in
// scale share their coefficients).
QString TableNames(const double *coeffs, std::uint64_t length)
{
    QStringList names;
    for (int i = 0; i < CoefficientTableCount; ++i) {
        const TCoefficientTable &t = CoefficientTables[i];
        if (std::uint64_t(t.Length) == length && std::memcmp(t.Coeffs, coeffs, length * sizeof(double)) == 0)
            names << QString::fromLatin1(t.Name);
    }
    return names.isEmpty() ? QStringLiteral("?") : names.join(QLatin1Char('/'));
}

// |sum h[i] e^(-j 2 pi f i)|, f in cycles per sample, in long double.
double TableResponse(const double *h, std::uint64_t n, double f)
{
    long double re = 0, im = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const long double angle = -6.283185307179586476925286766559L * (long double)f * (long double)i;
        re += h[i] * std::cos(angle);
        im += h[i] * std::sin(angle);
    }
    return double(std::sqrt(re * re + im * im));
}

// The output position of input sample i, exact when i is a multiple of this.
std::uint64_t InputStepForWholeOutput(const TMember &m, int outRate)
{
    return std::uint64_t(m.InRate) / std::gcd(std::uint64_t(m.InRate), std::uint64_t(outRate));
}

} // namespace

class TstResamplerTableChains : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void measure_data();
    void measure();
};

void TstResamplerTableChains::initTestCase_data()
{
    QTest::addColumn<int>("member");
    for (std::size_t i = 0; i < Members().size(); ++i)
        QTest::newRow(Members()[i].Tag) << int(i);
}

// Every output rate in both phases; each member measures the chains it has.
void TstResamplerTableChains::measure_data()
{
    QTest::addColumn<int>("outRate");
    QTest::addColumn<bool>("minPhase");
    for (int outRate : kOutRates)
        for (bool minPhase : {true, false})
            QTest::addRow("%d %s", outRate, minPhase ? "min" : "lin") << outRate << minPhase;
}

void TstResamplerTableChains::measure()
{
    QFETCH_GLOBAL(int, member);
    QFETCH(int, outRate);
    QFETCH(bool, minPhase);
    const TMember &m = Members()[std::size_t(member)];
    const auto found = std::find_if(m.Rows.begin(), m.Rows.end(), [&](const TRow &r) {
        return r.OutRate == outRate && r.MinPhase == minPhase;
    });
    if (found == m.Rows.end())
        QSKIP("the member has no such chain");
    const TRow &r = *found;
    const std::vector<double> passHz = PassHz(m);
    const double outRateD = r.OutRate;
    const double ratio = outRateD / m.InRate;
    const std::uint64_t start = std::uint64_t(m.Lead * outRateD);
    const std::uint64_t section = std::uint64_t(std::llround(m.Section * outRateD));
    const std::vector<std::uint64_t> blocks = {4096, 1, 777, 10000, 3};

    TConverter1Ch converter;
    QVERIFY2(MakeConverter(converter, m, r), qPrintable(converter.ErrorText));
    const int stages = CreatedStages(converter);
    QVERIFY(stages >= 2);

    // The level the chain must have: its gain plus the gain at DC of every
    // table it runs (the engine supplies the factor L of interpolation). What
    // the tables themselves give at 1 kHz, each at the rate it runs at, tells
    // a table whose passband misses that level from a chain that does.
    double tablesDb = 0;
    for (int k = 0; k < stages; ++k) {
        const Ostrand::TParams &s = converter.GetStage(k).GetParams();
        tablesDb += ToDb(std::fabs(std::accumulate(s.Coeffs, s.Coeffs + s.CoeffsLen, 0.0)));
    }
    double rowDb = r.GainDb;
    if (rowDb == kPlainLevel) {
        // The constant that brings the chain's tables to the plain chain's
        // level, to the 0.001 dB it is written in.
        const double wantDb = WideReferenceNetGainDb(m, r.OutRate) - tablesDb;
        rowDb = ToDb(converter.GetGainFactor()) - m.DSDLevelDb;
        QVERIFY2(std::fabs(rowDb - wantDb) <= 0.0005 + 1e-9,
                 qPrintable(QStringLiteral("%1 dB against %2").arg(rowDb, 0, 'f', 6).arg(wantDb, 0, 'f', 6)));
        QVERIFY2(std::fabs(rowDb * 1000 - std::round(rowDb * 1000)) < 1e-6, qPrintable(QString::number(rowDb, 'f', 9)));
        rowDb = std::round(rowDb * 1000) / 1000;
    }
    const double chainDb = rowDb + (r.MinPhase ? m.MinExtraDb : 0.0) + m.DSDLevelDb;
    QVERIFY2(std::fabs(converter.GetGainFactor() / std::pow(10.0, chainDb / 20) - 1) < 1e-12,
             qPrintable(QString::number(20 * std::log10(converter.GetGainFactor()), 'f', 6)));
    double expectedDb = chainDb;
    double tables1kDb = chainDb;
    QStringList offTables;
    double stageRate = m.InRate;
    for (int k = 0; k < stages; ++k) {
        const Ostrand::TParams &s = converter.GetStage(k).GetParams();
        const double sum = std::accumulate(s.Coeffs, s.Coeffs + s.CoeffsLen, 0.0);
        const double at1kDb = ToDb(TableResponse(s.Coeffs, s.CoeffsLen, 1000 / (stageRate * double(s.OverSample))));
        expectedDb += ToDb(std::fabs(sum));
        tables1kDb += at1kDb;
        if (std::fabs(at1kDb - ToDb(std::fabs(sum))) > 0.002)
            offTables << QStringLiteral("stage %1 %2 %3 dB")
                             .arg(k)
                             .arg(TableNames(s.Coeffs, s.CoeffsLen))
                             .arg(at1kDb - ToDb(std::fabs(sum)), 0, 'f', 4);
        stageRate = stageRate * double(s.OverSample) / double(s.DownSample);
    }

    // Passband: DC and tones.
    std::vector<TTone> tones;
    for (double hz : passHz)
        tones.push_back({hz, kToneAmplitude});
    const std::vector<double> &input = SharedSignal(m, kDc, tones);
    const TStreamResult run = Run(converter, input, ratio, blocks);
    QVERIFY(!run.Failed);
    QVERIFY2(run.CallsWithinBound, "a call wrote more than MaxOutputCount");
    QVERIFY2(run.NothingHeld, "a capacity of MaxOutputCount held samples back");

    // Length: the ideal count less a bounded tail once the input is in, and
    // exactly the ideal count after flushing with zeros.
    QVERIFY2(run.AfterInput <= run.Expected + std::uint64_t(stages), qPrintable(QString::number(run.AfterInput)));
    QVERIFY2(run.AfterInput + run.HeldBackBound >= run.Expected,
             qPrintable(QStringLiteral("%1 + %2 < %3").arg(run.AfterInput).arg(run.HeldBackBound).arg(run.Expected)));
    QCOMPARE(std::uint64_t(run.Output.size()), run.Expected);
    QVERIFY(start + section <= run.Output.size());

    const double *x = run.Output.data() + start;
    std::vector<double> cycles;
    std::vector<TFit> fits;
    double minGain = 1e9, maxGain = -1e9;
    for (double hz : passHz) {
        cycles.push_back(hz * m.Section);
        fits.push_back(FitOnBin(x, section, cycles.back()));
        const double gainDb = ToDb(fits.back().Amplitude / kToneAmplitude);
        minGain = std::min(minGain, gainDb);
        maxGain = std::max(maxGain, gainDb);
    }
    double dcOut = 0;
    for (std::uint64_t i = 0; i < section; ++i)
        dcOut += x[i];
    dcOut /= double(section);
    const double dcGainDb = ToDb(std::fabs(dcOut) / kDc);
    const double gain1kDb = ToDb(fits[1].Amplitude / kToneAmplitude);
    const double rippleDb = maxGain - minGain;
    const double residualDb = ToDb(ResidualRms(x, section, dcOut, cycles, fits) / (kToneAmplitude / std::sqrt(2.0)));
    const double imageDb = ratio > 1 ? -residualDb : std::nan("");

    // Delay of each tone, in input samples: its phase against the input's at
    // the same time. The 100 Hz tone settles which period the others are in.
    const double t0 = double(start) / outRateD;
    std::vector<double> delays;
    for (std::size_t t = 0; t < passHz.size(); ++t) {
        const double expectedPhase = 2 * M_PI * passHz[t] * t0 + 0.7 * double(t * t + 1) - M_PI / 2;
        double seconds = -std::remainder(fits[t].Phase - expectedPhase, 2 * M_PI) / (2 * M_PI * passHz[t]);
        if (t > 0) {
            const double period = 1 / passHz[t];
            seconds += period * std::round((delays[0] / m.InRate - seconds) / period);
        }
        delays.push_back(seconds * m.InRate);
    }
    const auto delayRange = std::minmax_element(delays.begin(), delays.end());
    const double delaySpread = *delayRange.second - *delayRange.first;

    // Stop band: tones the chain must remove (aliases where it lowers the
    // rate), their total level against one tone's.
    double stopDb = std::nan("");
    const std::vector<double> stopHz = StopToneHz(m, r.OutRate);
    if (!stopHz.empty()) {
        std::vector<TTone> stopTones;
        for (double hz : stopHz)
            stopTones.push_back({hz, 0.1});
        const std::vector<double> &stopInput = SharedSignal(m, 0, stopTones);
        TConverter1Ch stopConverter;
        QVERIFY(MakeConverter(stopConverter, m, r));
        const TStreamResult stopRun =
            Run(stopConverter, stopInput.data(), stopInput.size(), ratio, {8192}, start + section);
        QVERIFY(!stopRun.Failed);
        QVERIFY(start + section <= stopRun.Output.size());
        long double energy = 0;
        for (std::uint64_t i = 0; i < section; ++i)
            energy += (long double)stopRun.Output[start + i] * stopRun.Output[start + i];
        const double passGain = std::pow(10.0, expectedDb / 20);
        stopDb = -ToDb(double(std::sqrt(energy / section)) / (0.1 / std::sqrt(2.0)) / passGain);
    }

    // Impulse response: one input sample at a time that lands on an output
    // sample. Before that sample a causal chain gives nothing; the main peak
    // follows. Ringing ahead of the peak: the largest excursion against the
    // peak's sign, and the energy before the peak.
    const std::uint64_t step = InputStepForWholeOutput(m, r.OutRate);
    const std::uint64_t impulseAt = (InputCount(m, m.Lead + m.Section / 2) / step) * step;
    std::vector<double> impulse(std::size_t(InputCount(m, m.Lead + m.Section + m.Tail)), 0.0);
    impulse[std::size_t(impulseAt)] = 1.0;
    TConverter1Ch impulseConverter;
    QVERIFY(MakeConverter(impulseConverter, m, r));
    const TStreamResult impulseRun = Run(impulseConverter, impulse, ratio, {8192});
    QVERIFY(!impulseRun.Failed);
    const std::vector<double> &y = impulseRun.Output;
    const std::uint64_t outStep = std::uint64_t(r.OutRate) / std::gcd(std::uint64_t(m.InRate), std::uint64_t(r.OutRate));
    const std::size_t arrival = std::size_t(impulseAt / step * outStep);
    std::size_t peak = 0;
    for (std::size_t i = 1; i < y.size(); ++i)
        if (std::fabs(y[i]) > std::fabs(y[peak]))
            peak = i;
    double beforeArrival = 0, againstPeak = 0;
    long double prePeakEnergy = 0, totalEnergy = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (i < arrival)
            beforeArrival = std::max(beforeArrival, std::fabs(y[i]));
        if (i < peak) {
            prePeakEnergy += (long double)y[i] * y[i];
            if (y[i] * y[peak] < 0)
                againstPeak = std::max(againstPeak, std::fabs(y[i]));
        }
        totalEnergy += (long double)y[i] * y[i];
    }
    const double peakAbs = std::fabs(y[peak]);
    const double beforeArrivalDb = beforeArrival > 0 ? ToDb(beforeArrival / peakAbs) : -400;
    const double againstPeakDb = againstPeak > 0 ? ToDb(againstPeak / peakAbs) : -400;
    const double prePeakShare = double(prePeakEnergy / totalEnergy);

    qInfo("%s -> %8d Hz %s: stages %2d  1 kHz %+.5f dB (expected %+.5f, tables at 1 kHz %+.5f)  "
          "DC %+.5f dB  ripple %.5f dB  image rej %.1f dB  stop rej %.1f dB  delay %.4f in-samples (spread %.2e)  "
          "impulse: before arrival %.0f dB, against peak %.1f dB, pre-peak energy %.4f, peak after %.1f out-samples  "
          "length %llu+%llu held (bound %llu) flush %llu",
          m.Label, r.OutRate, r.MinPhase ? "min" : "lin", stages, gain1kDb, expectedDb, tables1kDb, dcGainDb,
          rippleDb, imageDb, stopDb, delays[1], delaySpread, beforeArrivalDb, againstPeakDb, prePeakShare,
          double(peak) - double(arrival), (unsigned long long)run.AfterInput,
          (unsigned long long)(run.Expected - std::min(run.Expected, run.AfterInput)),
          (unsigned long long)run.HeldBackBound, (unsigned long long)run.FlushZeros);

    // The engine and the chain: the level is what the gain and the tables
    // give at 1 kHz, to rounding.
    QVERIFY2(std::fabs(gain1kDb - tables1kDb) < 0.001, qPrintable(QString::number(gain1kDb - tables1kDb)));
    QVERIFY2(std::fabs(dcGainDb - expectedDb) < 0.001, qPrintable(QString::number(dcGainDb - expectedDb)));
    // The chain's level at 1 kHz is its gain plus its tables' gains at DC;
    // a miss names the tables whose passband is off at 1 kHz.
    QVERIFY2(std::fabs(gain1kDb - expectedDb) < 0.01,
             qPrintable(QStringLiteral("%1 dB; tables off at 1 kHz: %2")
                            .arg(gain1kDb - expectedDb)
                            .arg(offTables.join(QStringLiteral(", ")))));

    QVERIFY2(rippleDb < 0.05, qPrintable(QString::number(rippleDb)));
    if (m.Wide) {
        // The planned Fs2 and Fs100 chains keep the net gain of the 88200 Hz
        // chain of the same kind and output rate, from DSD rates that of the
        // plain chain of the same rates (less DSDLevel_dB).
        const double referenceDb = WideReferenceNetGainDb(m, r.OutRate);
        QVERIFY2(std::fabs(expectedDb - m.DSDLevelDb - referenceDb) < 0.05,
                 qPrintable(QStringLiteral("%1 against %2").arg(expectedDb - m.DSDLevelDb).arg(referenceDb)));
        const TReference tabulated = ReferenceFor(m.Kind, r.OutRate);
        qInfo("    net gain %+.5f dB (%s chain %+.5f dB); 88200 Hz chain: image rej %.1f dB, stop rej %.1f dB",
              expectedDb - m.DSDLevelDb, m.DSDInput ? "plain" : "88200 Hz", referenceDb, tabulated.ImageDb,
              tabulated.StopDb);
        // The kinds' wide band: the impulse response's level near the top
        // of the band the chain keeps, against its level at 1 kHz.
        const double wideHz = WideBandToneHz(m, r.OutRate);
        if (wideHz > 0) {
            const double wideDb = ToDb(ResponseAt(y, wideHz / outRateD) / ResponseAt(y, 1000 / outRateD));
            qInfo("    %.0f Hz against 1 kHz: %+.5f dB", wideHz, wideDb);
            QVERIFY2(std::fabs(wideDb) < 0.05, qPrintable(QString::number(wideDb)));
        }
        if (!std::isnan(stopDb))
            QVERIFY2(stopDb > kWideStopFloorDb, qPrintable(QString::number(stopDb)));
        if (!std::isnan(imageDb))
            QVERIFY2(imageDb > kWideImageFloorDb, qPrintable(QString::number(imageDb)));
    }
    if (m.Planned) {
        // The planned chains keep the net gain of the 88200 Hz (DSD input:
        // 2822400 Hz) chain of the same output rate and phase.
        const double referenceDb = ReferenceNetGainDb(m, r);
        QVERIFY2(std::fabs(expectedDb - referenceDb) < 0.05,
                 qPrintable(QStringLiteral("%1 against %2").arg(expectedDb).arg(referenceDb)));
    }
    if (!std::isnan(stopDb))
        QVERIFY2(stopDb > 150, qPrintable(QString::number(stopDb)));
    if (m.ShortRun) {
        // Above 2822400 Hz, with the tones that fold onto 7 and 13 kHz: the
        // decimators keep what the 2822400 Hz chains' own first decimations
        // reach there (about 160 to 180 dB minimum phase, 203 dB linear); the
        // images are those of the 2822400 Hz chains (162 dB and more).
        QVERIFY2(stopDb > (r.MinPhase ? 165 : 195), qPrintable(QString::number(stopDb)));
        if (!std::isnan(imageDb))
            QVERIFY2(imageDb > 155, qPrintable(QString::number(imageDb)));
    }
    if (!std::isnan(imageDb)) {
        // 88200 -> 45158400 linear: the 8/1 stage from 2822400 Hz runs the
        // 66-tap equal-edge table, whose pass edge (1728000 Hz) lies above
        // that stage's input Nyquist, so its transition still covers the
        // image of the passband just below 2822400 Hz: about 69 dB. A floor
        // against getting worse, not a target.
        const bool tableLimited = !m.DSDInput && m.Kind == kPlain && r.OutRate == 45158400 && !r.MinPhase;
        QVERIFY2(imageDb > (tableLimited ? 65 : ImageFloorDb(m)), qPrintable(QString::number(imageDb)));
    }

    if (r.MinPhase) {
        // Causal: nothing before the impulse arrives; no ringing ahead of
        // the main peak.
        QVERIFY2(beforeArrival <= 1e-12 * peakAbs, qPrintable(QString::number(beforeArrivalDb)));
        QVERIFY2(againstPeak <= 1e-6 * peakAbs, qPrintable(QString::number(againstPeakDb)));
    } else {
        // Linear phase: every passband tone is delayed by the same time.
        QVERIFY2(delaySpread < 1e-6, qPrintable(QString::number(delaySpread)));
    }
}

QTEST_APPLESS_MAIN(TstResamplerTableChains)
#include "tst_resampler_tablechains.moc"
