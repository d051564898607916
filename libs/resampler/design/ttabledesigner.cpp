#include "ttabledesigner.h"

#include "tfilterresponse.h"
#include "tkaiser.h"
#include "tminphase.h"
#include "tremez.h"

#include <cmath>

namespace {

// Stop-band aims (dB of attenuation) in place of name + margin, for tables
// whose earlier designs set a mark the default balance would miss: a deeper
// stop band for the first, a flatter passband (bought with a shallower stop
// band) for the other two.
struct TOverride
{
    const char *Name;
    double StopDb;
};

const TOverride kOverrides[] = {
    {"H5644kHz_100_1411kHz_200d_1em7_46", 249},
    {"min1536kHz_20000_384000Hz_120dB_46", 106},
    {"H1008kHz_20_126kHz_200d_1em6_103", 201.5},
};

// Equal-edge tables that serve as interpolators, with the factor L of the
// stage that runs them (the chain rows decide it, not the name). The other
// equal-edge tables keep their centred transition: the 66-tap one at
// 22579200 Hz also serves an 8/1 stage whose input Nyquist frequency lies
// below its pass edge, and for the 26-tap one (2/1 from 2822400 Hz) the
// images begin at the pass edge itself.
struct TInterpolator
{
    const char *Name;
    int L;
};

const TInterpolator kInterpolators[] = {
    {"H45158400_1728000_1728000_190dB_36_g4", 2},
};

const TInterpolator *interpolatorOf(const QString &name)
{
    for (const TInterpolator &i : kInterpolators)
        if (name == QLatin1String(i.Name))
            return &i;
    return nullptr;
}

struct TAims
{
    long double StopDev = 0;   // stop-band level aimed at
};

// The Parks-McClellan exchange; the caller takes the coefficients of the
// design it keeps.
bool remezDesign(int n, long double pass, long double stop, long double passDev, const TAims &aims,
                 TRemez &remez)
{
    TRemez::TParams params;
    params.Length = n;
    params.PassEdge = pass;
    params.StopEdge = stop;
    params.PassWeight = 1 / passDev;
    params.StopWeight = 1 / aims.StopDev;
    // Fewer grid points per extremal for the longest filters keep the design
    // time in seconds; the exchange still places every extremal on the grid.
    params.GridDensity = n > 2000 ? 8 : 16;
    // Long filters have narrow transitions and ripples far above the rounding
    // noise from the start: the weight ratio may grow in larger steps.
    params.RatioStep = n > 2000 ? 1e3L : 10;
    bool ok = remez.Exchange(params);
    // A band that N taps can outdo by far leaves the exchange in rounding
    // noise. A wider passband, an eighth of the way to the stop edge each
    // time, brings the ripple back into range; the design then exceeds its
    // name in both bands.
    for (int attempt = 0; attempt < 24 && !(ok && remez.Converged); ++attempt) {
        params.PassEdge += (stop - params.PassEdge) / 8;
        TRemez retry;
        if (retry.Exchange(params) && retry.Converged) {
            remez = retry;
            ok = true;
        }
    }
    return ok && std::isfinite(double(remez.Delta));
}

// The stop band comes first: the passband aim moves until the stop band lands
// on its aim (within 0.5 dB), tighter when N has room to spare, looser up to
// PassCap when it has not. Where even PassCap does not reach the stop aim,
// the stop aim gives way instead, so the passband never deviates by more than
// PassCap. A few exchanges suffice, since the product of the two deviations
// stays roughly constant for a given length.
void linearDesign(int n, long double pass, long double stop, long double passDev, const TAims &aims,
                  double attenuation, std::vector<long double> &h, TTableDesigner::TResult &result)
{
    const long double passCap = TTableDesigner::PassCap;
    const int rounds = n > 2000 ? 2 : 10;
    TAims roundAims = aims;
    bool designed = false;
    // The best round, by rank: 3 converged with the stop band on its first
    // aim, the flattest passband winning; 2 converged with the passband within
    // PassCap, the deepest stop band winning; 1 converged; 0 the rest.
    int bestRank = -1;
    long double bestScore = 0;
    TRemez best;
    for (int round = 0; round < rounds; ++round) {
        TRemez remez;
        if (!remezDesign(n, pass, stop, passDev, roundAims, remez))
            break;
        const long double delta = remez.Delta;
        const long double passReached = delta * passDev;
        const long double stopReached = delta * roundAims.StopDev;
        int rank = 0;
        long double score = delta;
        if (remez.Converged && stopReached <= aims.StopDev * 1.06L) {
            rank = 3;
            score = passReached;
        } else if (remez.Converged && passReached <= passCap * 1.06L) {
            rank = 2;
            score = stopReached;
        } else if (remez.Converged) {
            rank = 1;
            score = passReached;
        }
        result.Iterations += remez.Iterations;
        if (rank > bestRank || (rank == bestRank && score < bestScore)) {
            bestRank = rank;
            bestScore = score;
            best = remez;
            result.Delta = delta;
            result.Converged = remez.Converged;
            result.PassDeviationAim = double(passDev);
            designed = true;
        }
        if (delta > 0.944L && delta < 1.06L)
            break;
        long double next = passDev * delta * delta;
        next = std::max(next, 1e-10L);
        if (next > passCap) {
            // The passband is at its limit: the stop band takes the rest.
            if (passDev >= passCap)
                roundAims.StopDev *= delta * delta;
            next = passCap;
        }
        if (next == passDev && roundAims.StopDev == aims.StopDev)
            break;
        passDev = next;
    }
    if (designed) {
        best.Coefficients(h);
    } else {
        result.KaiserFallback = true;
        TKaiser::LowPass(n, pass, stop, attenuation, h);
    }
}

// Highest level (dB relative to DC) from stop (cycles per sample) to half the
// rate, on a grid of 16 points per coefficient.
double worstStopLevel(const std::vector<long double> &h, long double stop)
{
    std::vector<double> coeffs(h.begin(), h.end());
    TFilterResponse response;
    if (!response.Measure(coeffs.data(), int(coeffs.size()), 1.0, double(stop) / 2, double(stop)))
        return 0;
    return response.WorstStopLevel;
}

} // namespace

bool TTableDesigner::Design(const TTableName &name, TResult &result, QString *errorText)
{
    result = TResult();
    const auto fail = [&](const QString &why) {
        if (errorText)
            *errorText = QStringLiteral("%1: %2").arg(name.Name, why);
        return false;
    };
    const int n = name.Length;
    if (n < 3 || name.Rate <= 0)
        return fail(QStringLiteral("no length or rate"));

    long double pass = name.PassEdge / (long double)name.Rate;
    long double stop = name.StopEdge / (long double)name.Rate;
    const double attenuation = name.Attenuation + AttenuationMargin;
    const TInterpolator *interpolator = interpolatorOf(name.Name);
    if (name.EqualEdges && interpolator && name.Rate / interpolator->L - name.PassEdge > name.PassEdge) {
        // Serving an L/1 stage, the table meets the images of its passband
        // from the stage's input rate less the pass edge: there the stop band
        // begins, and the transition takes the whole room below it.
        stop = (name.Rate / interpolator->L - name.PassEdge) / (long double)name.Rate;
    } else if (name.EqualEdges) {
        // A transition band centred on the one edge, as wide as a Kaiser
        // design of this length needs for the attenuation, but inside the band.
        long double width = (attenuation - 8) / (14.357L * (n - 1));
        const long double room = 2 * std::min(pass, 0.5L - pass) * 0.9L;
        width = std::min(width, room);
        pass -= width / 2;
        stop += width / 2;
    }
    if (!(pass > 0) || !(stop < 0.5L) || !(pass < stop))
        return fail(QStringLiteral("edges outside the band"));
    result.DesignPassEdge = double(pass * name.Rate);
    result.DesignStopEdge = double(stop * name.Rate);

    TAims aims;
    aims.StopDev = std::pow(10.0L, -(long double)attenuation / 20);
    long double passDev = name.Tolerance > 0 ? name.Tolerance / 10.0L : 1e-5L;
    for (const TOverride &o : kOverrides)
        if (name.Name == QLatin1String(o.Name))
            aims.StopDev = std::pow(10.0L, -(long double)o.StopDb / 20);

    std::vector<long double> h;
    if (!name.MinimumPhase) {
        linearDesign(n, pass, stop, passDev, aims, attenuation, h, result);
        if (name.Family == TTableName::FamilyHG4 && !name.EqualEdges
            && worstStopLevel(h, stop) > -(attenuation - 0.5)) {
            // The "_g4" designs keep passband and attenuation and let the
            // transition run past the stop edge where N is too short for it:
            // the lowest stop edge (by bisection) at which the design reaches
            // its aim.
            // The search ends at twice the width that Kaiser's estimate gives a
            // Parks-McClellan design of N taps (passband 10^-5): wider
            // transitions only cost time in the exchange.
            const long double estimate = ((attenuation + 100) / 2 - 13) / (14.6L * (n - 1));
            long double lo = stop;
            long double hi = std::min(0.5L - 0.5L / n, std::max(stop, pass + 2 * estimate));
            std::vector<long double> best;
            TTableDesigner::TResult bestResult;
            for (int step = 0; step < 10; ++step) {
                const long double mid = step == 0 ? hi : (lo + hi) / 2;
                TTableDesigner::TResult trialResult;
                std::vector<long double> trial;
                linearDesign(n, pass, mid, passDev, aims, attenuation, trial, trialResult);
                if (worstStopLevel(trial, mid) <= -(attenuation - 0.5)) {
                    hi = mid;
                    best.swap(trial);
                    bestResult = trialResult;
                } else if (step == 0) {
                    break;   // not even the widest transition reaches the aim
                } else {
                    lo = mid;
                }
            }
            if (!best.empty()) {
                h.swap(best);
                result.Delta = bestResult.Delta;
                result.Iterations += bestResult.Iterations;
                result.Converged = bestResult.Converged;
                result.PassDeviationAim = bestResult.PassDeviationAim;
                result.DesignStopEdge = double(hi * name.Rate);
            }
        }
    } else {
        // |H|^2 = (G + lift) / (1 + lift): G of 2N-1 taps, passband twice the
        // deviation, stop band the square of the level.
        const int protoLength = 2 * n - 1;
        TAims protoAims;
        protoAims.StopDev = aims.StopDev * aims.StopDev / 2;
        std::vector<long double> g;
        linearDesign(protoLength, pass, stop, 2 * passDev, protoAims, 2 * attenuation + 6, g, result);
        // The lift is at least 1e-14 (a factor 137 dB down): below that the
        // FFT's own rounding would decide the factor's zeros and its tail
        // past N taps.
        //
        // A response whose zeros all lie on the unit circle (a narrow passband
        // and a stop band out to half the rate) has a nearly symmetric
        // factor. A larger lift, twice as much each try, then moves its
        // energy forward until the largest coefficient lies in the first 40 %.
        bool factored = false;
        for (double scale = 1.02; scale < 1e4; scale *= 2) {
            factored = TMinPhase::Factor(g, 1e-14, scale, h);
            if (!factored)
                break;
            size_t peak = 0;
            for (size_t k = 1; k < h.size(); ++k)
                if (std::fabs(h[k]) > std::fabs(h[peak]))
                    peak = k;
            if (peak < 0.4 * double(h.size()))
                break;
        }
        if (!factored)
            return fail(QStringLiteral("no spectral factor"));
    }

    long double sum = 0;
    for (long double v : h)
        sum += v;
    if (!(std::fabs(sum) > 0))
        return fail(QStringLiteral("zero gain at DC"));
    const long double scale = name.Sum / sum;
    result.Coeffs.resize(h.size());
    for (size_t i = 0; i < h.size(); ++i)
        result.Coeffs[i] = double(h[i] * scale);
    return true;
}
