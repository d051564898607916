#include "tconverter1ch.h"

#include "chaindescription.h"
#include "sampleallocation.h"

#include <algorithm>
#include <cmath>

TConverter1Ch::TConverter1Ch()
{
    InitStagePointers();
}

TConverter1Ch::TConverter1Ch(const TConverter1Ch &other)
{
    InitStagePointers();
    *this = other;
}

TConverter1Ch::~TConverter1Ch()
{
    Destroy();
}

// Entry k always addresses this object's own stage k; neither copying nor
// assignment touches the table.
void TConverter1Ch::InitStagePointers()
{
    for (int k = 0; k < StageCount; ++k)
        StagePtr[k] = &Stages[k];
}

TConverter1Ch &TConverter1Ch::operator=(const TConverter1Ch &other)
{
    if (&other == this)
        return *this;
    Destroy();
    Created = other.Created;
    if (!Created)
        return *this;

    Params = other.Params;
    bool faithful = true;
    for (int k = 0; k < StageCount; ++k) {
        Stages[k] = other.Stages[k];
        faithful = faithful && Stages[k].IsCreated() == other.Stages[k].IsCreated();
    }
    GainFactor = other.GainFactor;
    DitherAmp = other.DitherAmp;
    InFullScale = other.InFullScale;
    OutFullScale = other.OutFullScale;
    StreamBroken = other.StreamBroken;

    if (other.HeldCount > 0) {
        HeldBuf = OstrandAlloc::NewDoubles(other.HeldCount);
        if (HeldBuf) {
            std::copy(other.HeldBuf + other.HeldStart, other.HeldBuf + other.HeldStart + other.HeldCount, HeldBuf);
            HeldCapacity = HeldCount = other.HeldCount;
        } else {
            faithful = false;
        }
    }
    // A copy that could not take every stage or the held samples would run a
    // different stream; it refuses to convert instead.
    if (!faithful) {
        StreamBroken = true;
        ErrorText = QStringLiteral("Resampler copy: Need more memory!");
    }
    return *this;
}

bool TConverter1Ch::Destroy()
{
    Created = 0;
    if (!ErrorText.isNull())
        ErrorText.clear();
    for (int k = 0; k < StageCount; ++k)
        Stages[k].Destroy();
    delete[] HeldBuf;
    HeldBuf = nullptr;
    HeldCapacity = HeldStart = HeldCount = 0;
    StreamBroken = false;
    return true;
}

double TConverter1Ch::Convert_dB(double dB) const
{
    return std::pow(10.0, dB / 20.0);
}

bool TConverter1Ch::Create(TParams &params)
{
    ErrorText.clear();
    if (Created == 1)
        return false;
    Params = params;
    if (Params.OutBitDepth == 0 || Params.InBitDepth == 0)
        return false;
    if (!SetUpFormats())
        return false;

    double g = 1.0;
    if (!(Params.Gain_dB > -0.01 && Params.Gain_dB < 0.01))
        g = std::pow(10.0, Params.Gain_dB / 20.0);

    GainFactor = OutFullScale / InFullScale;
    if (Params.FilterType != 0)
        Params.MinPhase = false;

    const OstrandChains::TMemberDesc *member = OstrandChains::FindMember(Params.InSampleRate, Params.FilterType);
    if (!member) {
        Destroy();
        ErrorText = QStringLiteral("Output sample rate = ") + QString::number(Params.OutSampleRate)
                    + QStringLiteral(" Hz; Input sample rate = ") + QString::number(Params.InSampleRate)
                    + QStringLiteral(" Hz");
        return false;
    }
    if (!FilterIn(*member))
        return false;
    for (int k = 0; k + 1 < StageCount && Stages[k + 1].IsCreated(); ++k) {
        // A join that fails leaves both stages as they were, or, out of
        // memory, the first one uncreated.
        if (!Stages[k].Absorb(Stages[k + 1]) && !Stages[k].IsCreated()) {
            Destroy();
            return false;
        }
    }
    ReserveStages();

    // Polarity is the user's choice even where nothing else touches the
    // samples, so the equal-format bypass keeps it.
    const double signedGain = Params.InvertPolarity ? -g : g;
    if (Params.BypassEqualRates && Params.InSampleRate == Params.OutSampleRate
        && Params.InBitDepth == Params.OutBitDepth && Params.InFloatPoint == Params.OutFloatPoint)
        GainFactor = signedGain;
    else
        GainFactor = signedGain * GainFactor;

    Created = 1;
    return true;
}

// Every stage's buffers sized for the largest piece Convert4 hands it, so
// the first blocks of a stream grow nothing. Only a head start: a stage that
// cannot be sized now grows when a block needs it, and a failure then is
// reported by that call as always.
void TConverter1Ch::ReserveStages()
{
    std::uint64_t n = PieceLength();
    for (int k = 0; k < StageCount && Stages[k].IsCreated(); ++k) {
        if (!Stages[k].Reserve(n))
            return;
        n = Stages[k].MaxOutput(n);
    }
}

// Full scales and dither amplitude from the formats; false (with a text where
// the format is named) for a combination the library does not convert.
bool TConverter1Ch::SetUpFormats()
{
    const std::int32_t N = Params.OutBitDepth;
    const std::int32_t n = Params.InBitDepth;
    const double DI = double(Params.DitheringInvolving);
    const double P = ((DI * 0.74) / 99 + 0.26) * 3;
    const double Q = ((DI * 0.95) / 99 + 0.05) * 14;
    const auto R = [DI](double x) { return ((DI * 0.99) / 99 + 0.01) * x; };
    const auto pow2 = [](std::int32_t e) { return std::ldexp(1.0, e); };
    const bool wideOut = N == 24 || N == 32 || N == 64;
    const bool wideIn = n == 24 || n == 32 || n == 64;
    const auto outDepthError = [this, N]() {
        ErrorText = QStringLiteral("Output bit depth = ") + QString::number(N) + QStringLiteral(" bit");
        return false;
    };

    if (Params.InFloatPoint != 0) {
        if (n != 32 && n != 64) {
            ErrorText = QStringLiteral("Input bit depth = ") + QString::number(n) + QStringLiteral(" bit float");
            return false;
        }
        InFullScale = 1.0;
        DitherAmp = 0;
        if (Params.OutFloatPoint != 0 || N == 1) {
            OutFullScale = 1.0;
        } else if (N == 16) {
            DitherAmp = P;
            OutFullScale = (pow2(15) - 1) - P;
        } else if (N == 24 || N == 32) {
            OutFullScale = pow2(N - 1) - 1;
        } else if (N == 64) {
            OutFullScale = (pow2(63) - 1) - 514;
        } else {
            return outDepthError();
        }
        return true;
    }

    InFullScale = pow2(n - 1) + 1;
    DitherAmp = 0;
    if (!(Params.DitherLevel > 0)) {
        OutFullScale = Params.OutFloatPoint != 0 ? 1.0 : pow2(N - 1) + 1;
    } else if (Params.OutFloatPoint != 0) {
        if (n == 16) {
            DitherAmp = R(14 / InFullScale);
            OutFullScale = 1 - DitherAmp;
        } else if (wideIn) {
            OutFullScale = 1.0;
        } else {
            ErrorText = QStringLiteral("Input bit depth = ") + QString::number(n) + QStringLiteral(" bit");
            return false;
        }
    } else if (n == 16) {
        if (N == 16) {
            DitherAmp = Q;
            OutFullScale = pow2(15) - Q;
        } else if (wideOut) {
            DitherAmp = R(((pow2(N - 1) + 1) * 14) / InFullScale);
            OutFullScale = pow2(N - 1) - DitherAmp;
        } else {
            return outDepthError();
        }
    } else if (wideIn) {
        if (N == 16) {
            DitherAmp = P;
            OutFullScale = pow2(15) - P;
        } else if (wideOut) {
            OutFullScale = pow2(N - 1);
        } else {
            return outDepthError();
        }
    } else {
        // The text is the system's own, spelling included.
        ErrorText = QStringLiteral("Intput bit depth = ") + QString::number(n) + QStringLiteral(" bit");
        return false;
    }
    if (Params.OutFloatPoint == 0 && N == 64)
        OutFullScale = OutFullScale - 514;
    return true;
}

const char *TConverter1Ch::FilterInName(std::int32_t inSampleRate, std::int32_t filterType)
{
    const OstrandChains::TMemberDesc *member = OstrandChains::FindMember(inSampleRate, filterType);
    return member ? member->Name : nullptr;
}
