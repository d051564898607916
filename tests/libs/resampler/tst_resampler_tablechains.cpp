// Measures every chain of one table-driven member from the outside: level at
// DC and 1 kHz against the chain gain and the gains at DC of the tables it
// runs, passband ripple, alias (or stop-band) and image rejection, output
// length after flushing, and the time behaviour: a constant delay across the
// passband for linear phase; for minimum phase nothing before the impulse
// and no ringing ahead of the main peak.
// Built once per member: CHAIN_IN_RATE 88200 with CHAIN_KIND 0 (plain), 1
// (Fs2), 2 (Fs100), CHAIN_IN_RATE 2822400 with CHAIN_KIND 0 (DSD64 input),
// CHAIN_IN_RATE 5644800, 11289600, 22579200 and 45158400 with CHAIN_KIND 0
// (the faster DSD rates, decimated to 2822400 Hz first),
// and the planned plain members (CHAIN_IN_RATE 44100, 48000, 96000, 176400,
// 192000, 352800, 384000, 705600, 768000, 1411200 and 1536000 with
// CHAIN_KIND 0), and the 22050 Hz member (CHAIN_IN_RATE 22050, CHAIN_KIND 0).
// The planned Fs2 and Fs100 members (CHAIN_KIND 1 or 2 with any other input
// rate) also keep the 88200 Hz chain's net gain and their wide band.

#include "chainmeasure.h"
#include "coefficienttables.h"
#include "tconverter1ch.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <numeric>

#if !defined(CHAIN_KIND) || !defined(CHAIN_IN_RATE)
#error "CHAIN_KIND and CHAIN_IN_RATE select the member"
#endif

using namespace ChainMeasure;

namespace {

constexpr double kInRate = CHAIN_IN_RATE;
// The plain members planned from the 88200 Hz chains, and above 2822400 Hz
// from the 2822400 Hz ones.
constexpr bool kPlanned = CHAIN_KIND == 0 && CHAIN_IN_RATE != 88200 && CHAIN_IN_RATE != 2822400;
constexpr bool kDSDInput = CHAIN_IN_RATE >= 2822400;
// The DSD-input chains add DSDLevel_dB to their gain; a non-zero value shows
// that they do.
constexpr double kDSDLevelDb = kDSDInput ? -6.0 : 0.0;

// The chain gain plus the tables' gains at DC (dB) of the chain that a
// converter builds for these rates, kind and phase (NaN if it builds none).
double NetGainDb(int inRate, int filterType, int outRate, bool minPhase, double dsdLevelDb)
{
    TConverter1Ch::TParams p;
    p.InSampleRate = inRate;
    p.DSDLevel_dB = dsdLevelDb;
    p.OutSampleRate = outRate;
    p.InBitDepth = p.OutBitDepth = 64;
    p.InFloatPoint = p.OutFloatPoint = 1;
    p.FilterType = filterType;
    p.MinPhase = minPhase;
    p.BypassEqualRates = false;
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

// Output time: 25 ms for transients to settle, 20 ms analysed, 15 ms more.
// Centred chains look ahead as far as they look back, so the analysed part
// must stay as far from the end of the input as from its start: the longest
// chain filter here, two passes of a 1178-tap table at 192 kHz, spans 12 ms.
// Every passband tone makes whole cycles in 20 ms.
// 22050 Hz input: its linear chains band-limit at about 11 kHz with tables
// of up to 4441 taps; the longest chain (to 176400 Hz) spans about 58 ms, so
// these chains get 60 ms on both sides.
// Plain kind, DSD input above 2822400 Hz: 12 ms, 10 ms (still whole cycles
// of every tone) and 8 ms, as many input samples as these members can
// afford; their chains span less than 10 ms.
constexpr bool kShortRun = CHAIN_KIND == 0 && CHAIN_IN_RATE > 2822400;
constexpr double kLead = CHAIN_IN_RATE == 22050 ? 0.06 : kShortRun ? 0.012 : 0.025;
constexpr double kSection = kShortRun ? 0.01 : 0.02;
constexpr double kTail = CHAIN_IN_RATE == 22050 ? 0.06 : kShortRun ? 0.008 : 0.015;
constexpr double kToneAmplitude = 0.05;
constexpr double kDc = 0.05;

// Output rate, phase and the chain's gain in dB (DSD input: less DSDLevel_dB).
struct TRow
{
    int OutRate;
    bool MinPhase;
    double GainDb;
};

#if (CHAIN_IN_RATE == 88200 || CHAIN_IN_RATE == 48000 || CHAIN_IN_RATE == 96000 || CHAIN_IN_RATE == 176400 \
     || CHAIN_IN_RATE == 192000 || CHAIN_IN_RATE == 352800 || CHAIN_IN_RATE == 384000                          \
     || CHAIN_IN_RATE == 705600 || CHAIN_IN_RATE == 768000 || CHAIN_IN_RATE == 1411200                        \
     || CHAIN_IN_RATE == 1536000)                                                                              \
    && CHAIN_KIND == 0
// 88200 Hz, and the planned members that keep its gains: 48000, 96000,
// 192000 (minimum phase: 0.040 dB more), 384000, 768000 and 1536000 Hz, and
// the ones that decimate to 88200 Hz first (705600 Hz to 45158400 Hz linear:
// DSDLevel_dB + 4.818 dB).
constexpr const char *kLabel = CHAIN_IN_RATE == 88200 ? "plain 88200" : "plain planned";
constexpr double kTopLin = CHAIN_IN_RATE == 705600 ? 4.818 : 4.781;
// 192000 Hz minimum phase: two passes of a table that sums to 0.99769.
constexpr double kMinExtraDb = CHAIN_IN_RATE == 192000 ? 0.040 : 0.0;
const TRow kRows[] = {
    {44100, true, 0},        {44100, false, -0.001},    {48000, true, 0.011},      {48000, false, -0.001},
    {88200, true, 0},        {88200, false, -0.001},    {96000, true, 0.018},      {96000, false, -0.001},
    {176400, true, 0.002},   {176400, false, -0.001},   {192000, true, 0.023},     {192000, false, -0.001},
    {352800, true, 0},       {352800, false, -0.001},   {384000, true, 0.018},     {384000, false, -0.001},
    {705600, true, 0},       {705600, false, -0.001},   {768000, true, 0.019},     {768000, false, -0.001},
    {1411200, true, 0},      {1411200, false, -0.001},  {1536000, true, 0.018},    {1536000, false, 0},
    {2822400, true, 0.003},  {2822400, false, -0.001},  {5644800, true, 0.003},    {5644800, false, -0.001},
    {11289600, true, 0.003}, {11289600, false, -0.001}, {22579200, true, 0.003},   {22579200, false, -0.001},
    {45158400, true, 0.003}, {45158400, false, kTopLin},
};
#elif CHAIN_IN_RATE == 44100 && CHAIN_KIND == 0
constexpr double kMinExtraDb = 0;
// The planned chains: the 88200 Hz ones entered by a 2/1 stage, with their
// gains; 44100 Hz bypasses.
constexpr const char *kLabel = "plain 44100";
const TRow kRows[] = {
    {48000, true, 0.011},    {48000, false, -0.001},    {88200, true, 0},          {88200, false, -0.001},
    {96000, true, 0.018},    {96000, false, -0.001},    {176400, true, 0.002},     {176400, false, -0.001},
    {192000, true, 0.023},   {192000, false, -0.001},   {352800, true, 0},         {352800, false, -0.001},
    {384000, true, 0.018},   {384000, false, -0.001},   {705600, true, 0},         {705600, false, -0.001},
    {768000, true, 0.019},   {768000, false, -0.001},   {1411200, true, 0},        {1411200, false, -0.001},
    {1536000, true, 0.018},  {1536000, false, 0},       {2822400, true, 0.003},    {2822400, false, -0.001},
    {5644800, true, 0.003},  {5644800, false, -0.001},  {11289600, true, 0.003},   {11289600, false, -0.001},
    {22579200, true, 0.003}, {22579200, false, -0.001}, {45158400, true, 0.003},   {45158400, false, 4.781},
};
#elif CHAIN_IN_RATE == 22050 && CHAIN_KIND == 0
constexpr double kMinExtraDb = 0;
constexpr const char *kLabel = "plain 22050";
// Minimum phase: 10^(0.17/20) x 0.98 (0.18 dB for 96000 Hz); linear: -0.001
// dB to 44100 and 48000 Hz, no gain above.
const double kMinDb = 0.17 + 20 * std::log10(0.98);
const double kMin96Db = 0.18 + 20 * std::log10(0.98);
const TRow kRows[] = {
    {44100, true, kMinDb},    {44100, false, -0.001}, {48000, true, kMinDb},  {48000, false, -0.001},
    {88200, true, kMinDb},    {88200, false, 0},      {96000, true, kMin96Db}, {96000, false, 0},
    {176400, true, kMinDb},   {176400, false, 0},     {192000, true, kMinDb},  {192000, false, 0},
};
#elif CHAIN_IN_RATE == 88200 && (CHAIN_KIND == 1 || CHAIN_KIND == 2)
constexpr double kMinExtraDb = 0;
constexpr const char *kLabel = CHAIN_KIND == 1 ? "Fs2 88200" : "Fs100 88200";
// 88200 Hz bypasses (no chain to measure).
constexpr double kTop = CHAIN_KIND == 1 ? -0.117 : -0.001;
const TRow kRows[] = {
    {44100, false, -0.001},   {48000, false, -0.001},   {96000, false, -0.001},    {176400, false, -0.001},
    {192000, false, -0.001},  {352800, false, -0.001},  {384000, false, -0.001},   {705600, false, -0.001},
    {768000, false, -0.001},  {1411200, false, -0.001}, {1536000, false, -0.001},  {2822400, false, -0.001},
    {5644800, false, -0.001}, {11289600, false, -0.001}, {22579200, false, kTop},  {45158400, false, kTop},
};
#elif (CHAIN_IN_RATE == 2822400 || CHAIN_IN_RATE == 5644800 || CHAIN_IN_RATE == 11289600 \
       || CHAIN_IN_RATE == 22579200 || CHAIN_IN_RATE == 45158400)                           \
    && CHAIN_KIND == 0
// DSD input. Above 2822400 Hz the chains decimate to 2822400 Hz on tables
// that sum to 1 and then run the 2822400 Hz chains with their gains.
constexpr double kMinExtraDb = 0;
constexpr const char *kLabel = CHAIN_IN_RATE == 2822400    ? "plain 2822400"
                               : CHAIN_IN_RATE == 5644800  ? "plain 5644800"
                               : CHAIN_IN_RATE == 11289600 ? "plain 11289600"
                               : CHAIN_IN_RATE == 22579200 ? "plain 22579200"
                                                           : "plain 45158400";
const TRow kRows[] = {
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
#elif (CHAIN_KIND == 1 || CHAIN_KIND == 2) && CHAIN_IN_RATE != 88200
// The planned Fs2 and Fs100 members: every output rate but the equal one
// below 2822400 Hz (a bypass). Gains -0.001 dB, except where the Fs2 chain
// ends with the table that sums to 1.0135 (-0.117 dB) and Fs2 768000 Hz to
// 45158400 Hz, the one DSD-level chain among PCM inputs (0.229 dB).
constexpr double kMinExtraDb = 0;
constexpr const char *kLabel = CHAIN_KIND == 1 ? "Fs2 planned" : "Fs100 planned";
constexpr double WideGainDb(int outRate)
{
    if (CHAIN_KIND == 1 && CHAIN_IN_RATE == 768000 && outRate == 45158400)
        return 0.229;
    return CHAIN_KIND == 1 && outRate >= 22579200 ? -0.117 : -0.001;
}
constexpr int kWideRowCount = CHAIN_IN_RATE < 2822400 ? 16 : 17;
struct TWideRows
{
    TRow Rows[kWideRowCount];
};
constexpr TWideRows MakeWideRows()
{
    constexpr int outRates[] = {44100,   48000,   88200,   96000,   176400,   192000,   352800,   384000,  705600,
                                768000,  1411200, 1536000, 2822400, 5644800, 11289600, 22579200, 45158400};
    TWideRows rows{};
    int n = 0;
    for (int out : outRates)
        if (out != CHAIN_IN_RATE || CHAIN_IN_RATE >= 2822400)
            rows.Rows[n++] = {out, false, WideGainDb(out)};
    return rows;
}
constexpr TWideRows kWideRows = MakeWideRows();
constexpr const TRow (&kRows)[kWideRowCount] = kWideRows.Rows;

// The net gain (chain gain plus the tables' gains at DC, dB) of the 88200 Hz
// chain of the same kind and output rate that the planned chains keep; to
// 88200 Hz, where that member bypasses, the kind's -0.001 dB.
double WideReferenceNetGainDb(int outRate)
{
    return outRate == 88200 ? -0.001 : NetGainDb(88200, CHAIN_KIND, outRate, false, 0);
}

// What the tabulated 88200 Hz chain of the same kind and output rate reaches
// in this test (image, stop rejection in dB; 0: not measured there), printed
// beside each planned chain's figures. The planned chains must stay within
// a few dB of the weakest of them: stop above 185 dB, image above 180 dB.
struct TReference
{
    int OutRate;
    double ImageDb;
    double StopDb;
};
constexpr TReference kReferences[] = {
    {44100, 0, 203.3},        {48000, 0, 191.9},       {88200, 0, 0},           {96000, 190.1, 0},
    {176400, 209.8, 0},       {192000, 190.1, 0},      {352800, 202.0, 0},      {384000, 185.2, 0},
    {705600, 194.3, 0},       {768000, 184.9, 0},      {1411200, 235.0, 0},     {1536000, 185.5, 0},
    {2822400, CHAIN_KIND == 1 ? 190.2 : 192.0, CHAIN_KIND == 1 ? 207.0 : 0},
    {5644800, CHAIN_KIND == 1 ? 186.6 : 188.9, CHAIN_KIND == 1 ? 207.0 : 0},
    {11289600, CHAIN_KIND == 1 ? 195.6 : 197.5, CHAIN_KIND == 1 ? 207.0 : 0},
    {22579200, CHAIN_KIND == 1 ? 192.2 : 197.3, CHAIN_KIND == 1 ? 207.0 : 0},
    {45158400, CHAIN_KIND == 1 ? 192.2 : 197.4, CHAIN_KIND == 1 ? 226.8 : 0},
};
constexpr double kWideStopFloorDb = 185;
constexpr double kWideImageFloorDb = 180;

const TReference &ReferenceFor(int outRate)
{
    for (const TReference &r : kReferences)
        if (r.OutRate == outRate)
            return r;
    return kReferences[2];
}

// A frequency just inside the band the chain keeps, above the 19.5 kHz of
// the passband tones (0: none): 40 kHz where it keeps 43.1 kHz (Fs100 DSD
// rates: 42 kHz), 22 kHz where it keeps 23 kHz (48000 Hz input or output) or
// 24 kHz (Fs2 DSD rates; 26 kHz where it keeps 27 kHz).
double WideBandToneHz(int outRate)
{
    if (outRate == 44100)
        return 0;
    if (kInRate == 48000 || outRate == 48000)
        return 22000;
    if (CHAIN_KIND == 1 && outRate >= 2822400)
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

// Input tones that the chain must remove: above the band it keeps for the
// output (20 kHz to 44100 Hz, 23 kHz to 48000 Hz, 24 kHz (27 kHz) for the
// Fs2 DSD rates, 43.1 kHz for PCM above 88200 Hz, 42 kHz for the Fs100 DSD
// rates) plus its transition, below the input's Nyquist frequency. Tones
// 7 kHz below 176400 Hz (192000 Hz) times a power of two fold exactly onto
// 7 kHz wherever the chain decimates to a rate of that family. DSD-rate
// inputs take the tones from 45.5 kHz up for every output rate, so that
// their long signals are made once: the tones below that meet the same
// tables at 176400 Hz input.
std::vector<double> WideStopToneHz(int outRate)
{
    if (kInRate == 48000)
        return outRate == 44100 ? std::vector<double>{22600, 23300, 23900} : std::vector<double>{};
    double from = 45500;
    if (kInRate < 2822400 && outRate <= 48000)
        from = 26000;
    else if (kInRate < 2822400 && outRate >= 2822400 && CHAIN_KIND == 1)
        from = outRate == 45158400 ? 34000 : 27000;
    const double to = 0.49 * kInRate;
    std::vector<double> tones;
    for (double hz : {26000.0, 29000.0, 33000.0, 37000.0, 41000.0, 43500.0, 45500.0, 47500.0, 52000.0, 70000.0,
                      85000.0, 100000.0, 150000.0, 250000.0, 500000.0, 1000000.0, 1350000.0,
                      std::round(kInRate * 0.3 / 100) * 100, std::round(kInRate * 0.45 / 100) * 100})
        if (hz >= from && hz <= to)
            tones.push_back(hz);
    const double family = std::fmod(kInRate, 44100) == 0 ? 176400 : 192000;
    for (double m = 1; m * family - 7000 <= to; m *= 2)
        tones.push_back(m * family - 7000);
    std::sort(tones.begin(), tones.end());
    tones.erase(std::unique(tones.begin(), tones.end()), tones.end());
    return tones;
}
#else
#error "no such member here"
#endif

// What the chains leave of the images of their passband tones, at least.
// 22050 Hz input: the band tables run twice in the minimum-phase chains
// (83 dB each) leave about 160 dB. In the linear chains to the 48 kHz family
// what stays is what the wide interpolating table folds back from its stop
// band when it decimates by 49 (170 to 197 dB per fold, summed over some 20
// folds and the ten tones): 148 dB to 192000 Hz.
constexpr double kImageFloorDb = CHAIN_IN_RATE == 22050 ? 140 : 120;

// Output frequencies of the passband tones; the second one is 1 kHz. A
// 22050 Hz input carries nothing above 11025 Hz: its tones end at 10 kHz.
const std::vector<double> kPassHz =
    CHAIN_IN_RATE == 22050 ? std::vector<double>{100, 1000, 2000, 3500, 5000, 6500, 8000, 9000, 9500, 10000}
                           : std::vector<double>{100, 1000, 3000, 6000, 9000, 12000, 15000, 17000, 18500, 19500};

// Input tones in the chain's stop band, or none where the chain passes the
// whole band of its input (Fs2 and Fs100 above 88200 Hz pass up to 43.1 kHz;
// Fs100 keeps 42 kHz for DSD rates).
std::vector<double> StopToneHz(int outRate)
{
#if (CHAIN_KIND == 1 || CHAIN_KIND == 2) && CHAIN_IN_RATE != 88200
    return WideStopToneHz(outRate);
#endif
    if (kDSDInput) {
        std::vector<double> tones = {30000, 50000, 100000, 250000, 500000, 1000000, 1350000};
        // Above 2822400 Hz: tones that the decimation to 2822400 Hz folds
        // onto 7 kHz in the passband and onto 13 kHz, wherever the
        // intermediate rates lie.
        for (double k = 1; k * 2822400 - 7000 < kInRate / 2; ++k) {
            tones.push_back(k * 2822400 - 7000);
            if (k * 2822400 + 13000 < kInRate / 2)
                tones.push_back(k * 2822400 + 13000);
        }
        return tones;
    }
    if (kInRate == 48000)
        return outRate < 48000 ? std::vector<double>{22600, 23300, 23900} : std::vector<double>{};
    if (kInRate < 88200)
        return {};  // 44100 Hz input: no stop band below its Nyquist frequency
    if (CHAIN_KIND == 0 && kInRate > 96000) {
        // Decimated first: tones that fold onto the passband at 88200 Hz and
        // at the intermediate rates too.
        std::vector<double> tones = {26000, 33000, 43500, 52000, 70000, 85000};
        for (double f : {0.3, 0.45})
            if (kInRate * f > 88200)
                tones.push_back(std::round(kInRate * f / 100) * 100);
        return tones;
    }
    const std::vector<double> all = {26000, 29000, 33000, 37000, 41000, 43500};
    if (CHAIN_KIND == 0 || outRate < 88200)
        return all;
    if (CHAIN_KIND == 1 && outRate >= 2822400) {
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

bool MakeConverter(TConverter1Ch &converter, const TRow &row)
{
    TConverter1Ch::TParams p;
    p.InSampleRate = int(kInRate);
    p.OutSampleRate = row.OutRate;
    p.InBitDepth = p.OutBitDepth = 64;
    p.InFloatPoint = p.OutFloatPoint = 1;
    p.FilterType = CHAIN_KIND;
    p.MinPhase = row.MinPhase;
    p.DSDLevel_dB = kDSDLevelDb;
    // The equal-rate chains are measured too.
    p.BypassEqualRates = false;
    return converter.Create(p);
}

// The chain gain plus the tables' gains at DC (dB) of the plain chain the
// planned ones keep the level of: 2822400 Hz for DSD input, else 88200 Hz,
// for the row's output rate and phase.
double ReferenceNetGainDb(const TRow &row)
{
    return NetGainDb(kDSDInput ? 2822400 : 88200, 0, row.OutRate, row.MinPhase, kDSDLevelDb);
}

std::uint64_t InputCount(double seconds)
{
    return std::uint64_t(std::ceil(seconds * kInRate));
}

// The test signals depend on nothing but their tones, so the rows share them
// (making one costs more than a conversion at DSD rates).
const std::vector<double> &SharedSignal(double dc, const std::vector<TTone> &tones)
{
    static std::map<std::vector<double>, std::vector<double>> made;
    std::vector<double> key = {dc};
    for (const TTone &tone : tones) {
        key.push_back(tone.Hz);
        key.push_back(tone.Amplitude);
    }
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(key, MakeSignal(kInRate, InputCount(kLead + kSection + kTail), dc, tones)).first;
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
std::uint64_t InputStepForWholeOutput(int outRate)
{
    return std::uint64_t(kInRate) / std::gcd(std::uint64_t(kInRate), std::uint64_t(outRate));
}

} // namespace

class TstResamplerTableChains : public QObject
{
    Q_OBJECT

private slots:
    void measure_data();
    void measure();
};

void TstResamplerTableChains::measure_data()
{
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i)
        QTest::addRow("%d %s", kRows[i].OutRate, kRows[i].MinPhase ? "min" : "lin") << int(i);
}

void TstResamplerTableChains::measure()
{
    QFETCH(int, row);
    const TRow &r = kRows[row];
    const double outRateD = r.OutRate;
    const double ratio = outRateD / kInRate;
    const std::uint64_t start = std::uint64_t(kLead * outRateD);
    const std::uint64_t section = std::uint64_t(std::llround(kSection * outRateD));
    const std::vector<std::uint64_t> blocks = {4096, 1, 777, 10000, 3};

    TConverter1Ch converter;
    QVERIFY2(MakeConverter(converter, r), qPrintable(converter.ErrorText));
    const int stages = CreatedStages(converter);
    QVERIFY(stages >= 2);

    // The level the chain must have: its gain plus the gain at DC of every
    // table it runs (the engine supplies the factor L of interpolation). What
    // the tables themselves give at 1 kHz, each at the rate it runs at, tells
    // a table whose passband misses that level from a chain that does.
    const double chainDb = r.GainDb + (r.MinPhase ? kMinExtraDb : 0.0) + kDSDLevelDb;
    QVERIFY2(std::fabs(converter.GetGainFactor() / std::pow(10.0, chainDb / 20) - 1) < 1e-12,
             qPrintable(QString::number(20 * std::log10(converter.GetGainFactor()), 'f', 6)));
    double expectedDb = chainDb;
    double tables1kDb = chainDb;
    QStringList offTables;
    double stageRate = kInRate;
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
    for (double hz : kPassHz)
        tones.push_back({hz, kToneAmplitude});
    const std::vector<double> &input = SharedSignal(kDc, tones);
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
    for (double hz : kPassHz) {
        cycles.push_back(hz * kSection);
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
    for (std::size_t t = 0; t < kPassHz.size(); ++t) {
        const double expectedPhase = 2 * M_PI * kPassHz[t] * t0 + 0.7 * double(t * t + 1) - M_PI / 2;
        double seconds = -std::remainder(fits[t].Phase - expectedPhase, 2 * M_PI) / (2 * M_PI * kPassHz[t]);
        if (t > 0) {
            const double period = 1 / kPassHz[t];
            seconds += period * std::round((delays[0] / kInRate - seconds) / period);
        }
        delays.push_back(seconds * kInRate);
    }
    const auto delayRange = std::minmax_element(delays.begin(), delays.end());
    const double delaySpread = *delayRange.second - *delayRange.first;

    // Stop band: tones the chain must remove (aliases where it lowers the
    // rate), their total level against one tone's.
    double stopDb = std::nan("");
    const std::vector<double> stopHz = StopToneHz(r.OutRate);
    if (!stopHz.empty()) {
        std::vector<TTone> stopTones;
        for (double hz : stopHz)
            stopTones.push_back({hz, 0.1});
        const std::vector<double> &stopInput = SharedSignal(0, stopTones);
        TConverter1Ch stopConverter;
        QVERIFY(MakeConverter(stopConverter, r));
        const TStreamResult stopRun = Run(stopConverter, stopInput, ratio, {8192});
        QVERIFY(!stopRun.Failed);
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
    const std::uint64_t step = InputStepForWholeOutput(r.OutRate);
    const std::uint64_t impulseAt = (InputCount(kLead + kSection / 2) / step) * step;
    std::vector<double> impulse(std::size_t(InputCount(kLead + kSection + kTail)), 0.0);
    impulse[std::size_t(impulseAt)] = 1.0;
    TConverter1Ch impulseConverter;
    QVERIFY(MakeConverter(impulseConverter, r));
    const TStreamResult impulseRun = Run(impulseConverter, impulse, ratio, {8192});
    QVERIFY(!impulseRun.Failed);
    const std::vector<double> &y = impulseRun.Output;
    const std::uint64_t outStep = std::uint64_t(r.OutRate) / std::gcd(std::uint64_t(kInRate), std::uint64_t(r.OutRate));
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
          kLabel, r.OutRate, r.MinPhase ? "min" : "lin", stages, gain1kDb, expectedDb, tables1kDb, dcGainDb,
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
#if (CHAIN_KIND == 1 || CHAIN_KIND == 2) && CHAIN_IN_RATE != 88200
    {
        // The planned Fs2 and Fs100 chains keep the net gain of the 88200 Hz
        // chain of the same kind and output rate (less DSDLevel_dB).
        const double referenceDb = WideReferenceNetGainDb(r.OutRate);
        QVERIFY2(std::fabs(expectedDb - kDSDLevelDb - referenceDb) < 0.05,
                 qPrintable(QStringLiteral("%1 against %2").arg(expectedDb - kDSDLevelDb).arg(referenceDb)));
        const TReference &tabulated = ReferenceFor(r.OutRate);
        qInfo("    net gain %+.5f dB (88200 Hz chain %+.5f dB); 88200 Hz chain: image rej %.1f dB, stop rej %.1f dB",
              expectedDb - kDSDLevelDb, referenceDb, tabulated.ImageDb, tabulated.StopDb);
        // The kinds' wide band: the impulse response's level near the top
        // of the band the chain keeps, against its level at 1 kHz.
        const double wideHz = WideBandToneHz(r.OutRate);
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
#endif
    if (kPlanned) {
        // The planned chains keep the net gain of the 88200 Hz (DSD input:
        // 2822400 Hz) chain of the same output rate and phase.
        const double referenceDb = ReferenceNetGainDb(r);
        QVERIFY2(std::fabs(expectedDb - referenceDb) < 0.05,
                 qPrintable(QStringLiteral("%1 against %2").arg(expectedDb).arg(referenceDb)));
    }
    if (!std::isnan(stopDb))
        QVERIFY2(stopDb > 150, qPrintable(QString::number(stopDb)));
    if (kShortRun) {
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
        const bool tableLimited = !kDSDInput && CHAIN_KIND == 0 && r.OutRate == 45158400 && !r.MinPhase;
        QVERIFY2(imageDb > (tableLimited ? 65 : kImageFloorDb), qPrintable(QString::number(imageDb)));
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
