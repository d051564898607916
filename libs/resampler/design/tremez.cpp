#include "tremez.h"

#include "tkaiser.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// IEEE quadruple precision (GCC's software type), for the final samples of
// the interpolant only.
__extension__ typedef __float128 TQuad;

const long double kPi = 3.141592653589793238462643383279502884L;

struct TGrid
{
    std::vector<long double> F;       // cycles per sample
    std::vector<long double> X;       // cos(2 pi f)
    std::vector<long double> Desired;
    std::vector<long double> Weight;
    std::vector<int> BandEnd;         // one past the last index of each band
};

void addBand(TGrid &grid, long double lo, long double hi, long double desired, long double weight,
             long double step, bool typeTwo)
{
    const long double width = hi - lo;
    int points = int(std::ceil(width / step)) + 1;
    if (points < 2)
        points = 2;
    for (int i = 0; i < points; ++i) {
        const long double f = i + 1 == points ? hi : lo + width * i / (points - 1);
        long double d = desired;
        long double w = weight;
        if (typeTwo) {
            // H(f) = cos(pi f) P(f): approximate D / cos on the weight W cos.
            const long double c = std::cos(kPi * f);
            d /= c;
            w *= c;
        }
        grid.F.push_back(f);
        grid.X.push_back(std::cos(2 * kPi * f));
        grid.Desired.push_back(d);
        grid.Weight.push_back(w);
    }
    grid.BandEnd.push_back(int(grid.X.size()));
}

// The barycentric form of the polynomial through the points (X[k], C[k]).
struct TBarycentric
{
    std::vector<long double> X;
    std::vector<long double> C;
    std::vector<long double> Beta;

    long double At(long double x) const
    {
        long double num = 0;
        long double den = 0;
        for (size_t k = 0; k < X.size(); ++k) {
            const long double d = x - X[k];
            if (d == 0)
                return C[k];
            const long double t = Beta[k] / d;
            num += t * C[k];
            den += t;
        }
        return num / den;
    }
};

// The alternating extremals of err, band edges included: the larger of two
// neighbours of one sign stays, then the smallest drop until r + 1 remain, in
// pairs inside (which keeps the alternation) or singly at an end.
void selectExtremals(const std::vector<long double> &err, const std::vector<int> &bandEnds, int r,
                     std::vector<int> &found, long double floorLevel = 0)
{
    found.clear();
    int bandStart = 0;
    for (int bandEnd : bandEnds) {
        for (int i = bandStart; i < bandEnd; ++i) {
            const long double e = err[size_t(i)];
            const bool hasLeft = i > bandStart;
            const bool hasRight = i + 1 < bandEnd;
            const bool extremum = e > 0 ? (!hasLeft || e >= err[size_t(i - 1)]) && (!hasRight || e > err[size_t(i + 1)])
                                        : (!hasLeft || e <= err[size_t(i - 1)]) && (!hasRight || e < err[size_t(i + 1)]);
            if (!extremum || e == 0 || std::fabs(e) < floorLevel)
                continue;
            if (!found.empty() && (err[size_t(found.back())] > 0) == (e > 0)) {
                if (std::fabs(e) > std::fabs(err[size_t(found.back())]))
                    found.back() = i;
            } else {
                found.push_back(i);
            }
        }
        bandStart = bandEnd;
    }
    if (floorLevel > 0) {
        // The classical exchange: every candidate reaches delta, so only the
        // ends may go.
        size_t first = 0;
        size_t last = found.size();
        while (last - first > size_t(r) + 1) {
            if (std::fabs(err[size_t(found[first])]) < std::fabs(err[size_t(found[last - 1])]))
                ++first;
            else
                --last;
        }
        found = std::vector<int>(found.begin() + long(first), found.begin() + long(last));
        return;
    }
    const auto inPassband = [&](size_t k) { return found[k] < bandEnds[0]; };
    while (int(found.size()) > r + 1) {
        size_t passCount = 0;
        for (size_t k = 0; k < found.size(); ++k)
            passCount += inPassband(k) ? 1 : 0;
        // Each band keeps at least two extremals.
        const auto removable = [&](size_t k) {
            return inPassband(k) ? passCount > 2 : found.size() - passCount > 2;
        };
        size_t smallest = found.size();
        for (size_t k = 0; k < found.size(); ++k)
            if (removable(k) && (smallest == found.size() || std::fabs(err[size_t(found[k])]) < std::fabs(err[size_t(found[smallest])])))
                smallest = k;
        if (smallest == found.size())
            smallest = 0;
        const size_t lastIndex = found.size() - 1;
        if (int(found.size()) == r + 2 || smallest == 0 || smallest == lastIndex) {
            if (smallest != 0 && smallest != lastIndex)
                smallest = std::fabs(err[size_t(found[0])]) < std::fabs(err[size_t(found[lastIndex])]) ? 0 : lastIndex;
            found.erase(found.begin() + long(smallest));
        } else {
            const size_t neighbour = std::fabs(err[size_t(found[smallest - 1])]) < std::fabs(err[size_t(found[smallest + 1])])
                                         ? smallest - 1 : smallest + 1;
            const size_t low = std::min(smallest, neighbour);
            found.erase(found.begin() + long(low), found.begin() + long(low) + 2);
        }
    }
}

// The extremals of a Kaiser-windowed sinc of the same length, as the starting
// set: close to the final set, so the first delta is not lost in rounding
// noise (an evenly spread start gives a delta many decades too small).
bool kaiserExtremals(int n, long double pass, long double stop, long double stopWeight, const TGrid &grid,
                     int passPoints, int r, std::vector<int> &ext)
{
    // Amplitude terms: A(w) = sum_k c[k] cos((k + offset) w), from the taps
    // of the Kaiser design at distance k + offset from the centre.
    std::vector<long double> taps;
    TKaiser::LowPass(n, pass, stop, 20 * std::log10(stopWeight), taps);
    const int half = n / 2;
    const long double offset = n % 2 ? 0 : 0.5L;
    std::vector<long double> c(size_t(n % 2 ? half + 1 : half));
    for (size_t k = 0; k < c.size(); ++k)
        c[k] = (k == 0 && n % 2 ? 1 : 2) * taps[size_t((n - 1) / 2 + (n % 2 ? 0 : 1)) + k];
    const int g = int(grid.F.size());
    std::vector<long double> err(static_cast<size_t>(g));
    for (int i = 0; i < g; ++i) {
        const long double w = 2 * kPi * grid.F[size_t(i)];
        const long double twoCos = 2 * std::cos(w);
        long double prev = std::cos((offset - 1) * w);
        long double cur = std::cos(offset * w);
        long double a = 0;
        for (size_t k = 0; k < c.size(); ++k) {
            a += c[k] * cur;
            const long double nextCos = twoCos * cur - prev;
            prev = cur;
            cur = nextCos;
        }
        err[size_t(i)] = i < passPoints ? 1 - a : -stopWeight * a;
    }
    std::vector<int> found;
    selectExtremals(err, grid.BandEnd, r, found);
    // Too few: fill the widest gaps (the start needs no alternation).
    while (int(found.size()) < r + 1) {
        size_t widest = 0;
        int gap = -1;
        std::vector<int> withEnds;
        withEnds.push_back(-1);
        withEnds.insert(withEnds.end(), found.begin(), found.end());
        withEnds.push_back(g);
        for (size_t k = 0; k + 1 < withEnds.size(); ++k)
            if (withEnds[k + 1] - withEnds[k] > gap) {
                gap = withEnds[k + 1] - withEnds[k];
                widest = k;
            }
        if (gap < 2)
            return false;
        int point = withEnds[widest] + gap / 2;
        if (point < 0)
            point = 0;
        found.insert(found.begin() + long(widest), point);
    }
    if (int(found.size()) != r + 1)
        return false;
    ext = found;
    return true;
}

// The extremals after the leading stages of an exchange. They depend on the
// grid (length, band edges, density), the start (the stop weight shapes the
// Kaiser design), the iteration limit and the weight ratios of those stages,
// and on nothing else: an exchange with the same key runs the same
// arithmetic, so it may start from them and give the same bits. Designers
// that try several passband weights for one band share the first stages.
struct TStageKey
{
    int Length;
    long double PassEdge;
    long double StopEdge;
    long double StopWeight;
    int GridDensity;
    int MaxIterations;
    std::vector<long double> Ratios;

    bool operator==(const TStageKey &o) const
    {
        return Length == o.Length && PassEdge == o.PassEdge && StopEdge == o.StopEdge && StopWeight == o.StopWeight
               && GridDensity == o.GridDensity && MaxIterations == o.MaxIterations && Ratios == o.Ratios;
    }
};

struct TStageRecord
{
    TStageKey Key;
    std::vector<int> Ext;
    int Iterations;
};

// Per thread, so that designs running side by side need no lock; the
// latest few, since a table's designs follow one another.
thread_local std::deque<TStageRecord> stageRecords;
constexpr size_t kStageRecordsKept = 32;

const TStageRecord *findStages(const TStageKey &key)
{
    for (const TStageRecord &record : stageRecords)
        if (record.Key == key)
            return &record;
    return nullptr;
}

void keepStages(const TStageKey &key, const std::vector<int> &ext, int iterations)
{
    if (findStages(key))
        return;
    if (stageRecords.size() == kStageRecordsKept)
        stageRecords.pop_front();
    stageRecords.push_back({key, ext, iterations});
}

} // namespace

bool TRemez::Design(const TParams &params, std::vector<long double> &h)
{
    h.clear();
    if (!Exchange(params))
        return false;
    Coefficients(h);
    return true;
}

bool TRemez::Exchange(const TParams &params)
{
    Delta = 0;
    Iterations = 0;
    Converged = false;
    Length = 0;
    NodeX.clear();
    NodeC.clear();
    const int n = params.Length;
    if (n < 3 || params.PassEdge <= 0 || params.StopEdge <= params.PassEdge || params.StopEdge >= 0.5L
        || params.PassWeight <= 0 || params.StopWeight <= 0 || params.GridDensity < 4)
        return false;
    const bool typeTwo = n % 2 == 0;
    const int r = typeTwo ? n / 2 : (n + 1) / 2;   // cosine terms
    const long double step = 0.5L / (params.GridDensity * r);

    TGrid grid;
    addBand(grid, 0, params.PassEdge, 1, 1, step, typeTwo);
    long double top = 0.5L;
    if (typeTwo)
        top = std::max(params.StopEdge + step, 0.5L - step);
    addBand(grid, params.StopEdge, top, 0, 1, step, typeTwo);
    const int g = int(grid.X.size());
    if (g < 2 * (r + 1))
        return false;
    // The passband is measured against the gain at DC: a heavy weight on the
    // DC point keeps A(0) at 1, so the ripple counts once, not twice.
    grid.Weight[0] *= 1e4L;
    const std::vector<long double> shapeWeight = grid.Weight;
    const int passPoints = grid.BandEnd[0];

    // The passband keeps weight 1, the stop band the ratio of the two weights.
    // A large ratio from the start drowns the first, tiny delta in the
    // rounding noise of the stop band. The ratio therefore moves from 1 in
    // steps of at most RatioStep, each exchange starting from the extremals
    // of the one before.
    const long double target = params.StopWeight / params.PassWeight;
    std::vector<long double> ratios;
    for (long double q = 1; ; q *= params.RatioStep) {
        if (target >= 1 ? q >= target : q <= target) {
            ratios.push_back(target);
            break;
        }
        ratios.push_back(q);
        if (target < 1)
            q /= params.RatioStep * params.RatioStep;
    }

    // The longest run of leading stages some earlier exchange of this thread
    // ran already; the last stage (the target's) always runs here.
    TStageKey key{n, params.PassEdge, params.StopEdge, params.StopWeight, params.GridDensity,
                  params.MaxIterations, {}};
    std::vector<int> ext;
    int total = 0;
    size_t firstStage = 0;
    for (size_t done = ratios.size() - 1; done > 0; --done) {
        key.Ratios.assign(ratios.begin(), ratios.begin() + long(done));
        if (const TStageRecord *record = findStages(key)) {
            ext = record->Ext;
            total = record->Iterations;
            firstStage = done;
            break;
        }
    }
    if (firstStage == 0) {
        ext.resize(size_t(r) + 1);
        if (!kaiserExtremals(n, params.PassEdge, params.StopEdge, params.StopWeight, grid,
                             passPoints, r, ext))
            for (int k = 0; k <= r; ++k)
                ext[size_t(k)] = int((long long)k * (g - 1) / r);
    }

    std::vector<long double> gamma(size_t(r) + 1);
    std::vector<long double> err(static_cast<size_t>(g));
    std::vector<int> found;
    TBarycentric poly;
    for (size_t stage = firstStage; stage < ratios.size(); ++stage) {
        for (int i = 0; i < g; ++i)
            grid.Weight[size_t(i)] = shapeWeight[size_t(i)] * (i < passPoints ? 1 : ratios[stage]);
        Converged = false;
        for (int iteration = 1; iteration <= params.MaxIterations; ++iteration) {
            ++total;
            // Weights over all r + 1 points give delta; the first r carry the
            // interpolating polynomial.
            for (int k = 0; k <= r; ++k) {
                const long double xk = grid.X[size_t(ext[size_t(k)])];
                long double prod = 1;
                for (int j = 0; j <= r; ++j)
                    if (j != k)
                        prod *= 2 * (xk - grid.X[size_t(ext[size_t(j)])]);
                gamma[size_t(k)] = 1 / prod;
            }
            long double num = 0;
            long double den = 0;
            for (int k = 0; k <= r; ++k) {
                const int i = ext[size_t(k)];
                const long double sign = k % 2 ? -1 : 1;
                num += gamma[size_t(k)] * grid.Desired[size_t(i)];
                den += sign * gamma[size_t(k)] / grid.Weight[size_t(i)];
            }
            if (den == 0 || !std::isfinite(num / den))
                return false;
            const long double delta = num / den;
            Delta = std::fabs(delta);
            const long double xLast = grid.X[size_t(ext[size_t(r)])];
            poly.X.resize(size_t(r));
            poly.C.resize(size_t(r));
            poly.Beta.resize(size_t(r));
            for (int k = 0; k < r; ++k) {
                const int i = ext[size_t(k)];
                const long double sign = k % 2 ? -1 : 1;
                poly.X[size_t(k)] = grid.X[size_t(i)];
                poly.C[size_t(k)] = grid.Desired[size_t(i)] - sign * delta / grid.Weight[size_t(i)];
                poly.Beta[size_t(k)] = gamma[size_t(k)] * 2 * (grid.X[size_t(i)] - xLast);
            }

            for (int i = 0; i < g; ++i)
                err[size_t(i)] = grid.Weight[size_t(i)] * (grid.Desired[size_t(i)] - poly.At(grid.X[size_t(i)]));

            selectExtremals(err, grid.BandEnd, r, found, Delta * (1 - 1e-9L));
            int passCount = 0;
            for (int i : found)
                passCount += i < passPoints ? 1 : 0;
            if (int(found.size()) < r + 1 || passCount < 2 || int(found.size()) - passCount < 2)
                selectExtremals(err, grid.BandEnd, r, found);
            if (int(found.size()) != r + 1)
                break;   // alternation lost in rounding noise: keep the last full set
            long double largest = 0;
            for (int i : found)
                largest = std::max(largest, std::fabs(err[size_t(i)]));
            // The polynomial of this pass stays the result once the ripple is
            // level to seven digits.
            if ((largest - Delta) <= 1e-7L * largest) {
                Converged = true;
                break;
            }
            if (found == ext)
                break;   // stuck off level: the ripple is lost in rounding noise
            ext = found;
        }
        if (stage + 1 < ratios.size()) {
            key.Ratios.assign(ratios.begin(), ratios.begin() + long(stage) + 1);
            keepStages(key, ext, total);
        }
    }
    Iterations = total;
    // A ripple near the rounding level (passband below 1e-15, stop band below
    // 1e-16) is no design but noise: the exchange cannot see its own error
    // there.
    if (Delta < 1e-15L || Delta / target < 1e-16L)
        Converged = false;
    Delta *= params.PassWeight;   // the stages weighted the passband with 1
    Length = n;
    NodeX = poly.X;
    NodeC = poly.C;
    return true;
}

void TRemez::Coefficients(std::vector<long double> &h) const
{
    h.clear();
    const int n = Length;
    if (n < 3)
        return;
    const bool typeTwo = n % 2 == 0;

    // Amplitude at 2 pi m / n, then the inverse transform of a real,
    // symmetric response: h[i] = (1/n) (A(0) + 2 sum A(m) cos(pi m (2i-n+1)/n)).
    //
    // Inside the transition band the interpolant is ill-conditioned (its
    // Lebesgue function is large there), and long double rounding in its
    // evaluation would come back through the inverse transform as a floor
    // near 1e-12 in the stop band. Quadruple precision keeps the samples on
    // one polynomial.
    const int half = (n - 1) / 2;
    const size_t nodes = NodeX.size();
    std::vector<TQuad> qx(nodes);
    std::vector<TQuad> qc(nodes);
    std::vector<TQuad> qbeta(nodes);
    for (size_t k = 0; k < nodes; ++k) {
        qx[k] = NodeX[k];
        qc[k] = NodeC[k];
    }
    for (size_t k = 0; k < nodes; ++k) {
        TQuad prod = 1;
        for (size_t j = 0; j < nodes; ++j)
            if (j != k)
                prod *= 2 * (qx[k] - qx[j]);
        qbeta[k] = 1 / prod;
    }
    std::vector<long double> amp(size_t(half) + 1);
    for (int m = 0; m <= half; ++m) {
        const long double w = 2 * kPi * m / n;
        const TQuad x = std::cos(w);
        TQuad num = 0;
        TQuad den = 0;
        TQuad exact = 0;
        bool onNode = false;
        for (size_t k = 0; k < nodes && !onNode; ++k) {
            const TQuad d = x - qx[k];
            if (d == 0) {
                exact = qc[k];
                onNode = true;
                break;
            }
            const TQuad t = qbeta[k] / d;
            num += t * qc[k];
            den += t;
        }
        long double a = (long double)(onNode ? exact : num / den);
        if (typeTwo)
            a *= std::cos(w / 2);
        amp[size_t(m)] = a;
    }
    std::vector<long double> cosTable(size_t(2 * n));
    for (int j = 0; j < 2 * n; ++j)
        cosTable[size_t(j)] = std::cos(kPi * j / n);
    h.assign(size_t(n), 0);
    for (int i = 0; i < (n + 1) / 2; ++i) {
        const long long shift = 2LL * i - n + 1;
        long double sum = amp[0];
        for (int m = 1; m <= half; ++m) {
            long long j = (m * shift) % (2LL * n);
            if (j < 0)
                j += 2LL * n;
            sum += 2 * amp[size_t(m)] * cosTable[size_t(j)];
        }
        h[size_t(i)] = sum / n;
        h[size_t(n - 1 - i)] = h[size_t(i)];
    }
}
