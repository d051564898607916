#include "tconverter1ch.h"

#include "chaindescription.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

const OstrandChains::TChainDesc *FindChain(const OstrandChains::TMemberDesc &member, std::int32_t outRate, bool minPhase)
{
    if (!member.ChainSet)
        return nullptr;
    for (std::uint32_t i = 0; i < member.ChainSet->Count; ++i) {
        const OstrandChains::TChainDesc &chain = member.ChainSet->Chains[i];
        if (chain.OutRate == outRate && chain.MinPhase == minPhase)
            return &chain;
    }
    return nullptr;
}

bool Accepts(const OstrandChains::TMemberDesc &member, std::int32_t outRate)
{
    for (std::uint32_t i = 0; i < member.OutRateCount; ++i) {
        if (member.OutRates[i] == outRate)
            return true;
    }
    return false;
}

} // namespace

// The one routine behind every member of the family: case by output rate and
// phase; the bypass case; the chain gain, once, before stage 0; the stages in
// order, stopping at the first that fails; the default case.
bool TConverter1Ch::FilterIn(const OstrandChains::TMemberDesc &member)
{
    using namespace OstrandChains;
    const std::int32_t outRate = Params.OutSampleRate;
    const TChainDesc *chain = nullptr;
    if (Accepts(member, outRate)) {
        if (member.BypassAtEqualRate && outRate == member.InRate) {
            Params.BypassEqualRates = true;
            return true;
        }
        chain = FindChain(member, outRate, Params.MinPhase);
    }
    if (!chain) {
        Destroy();
        ErrorText = QStringLiteral("Output sample rate = ") + QString::number(outRate)
                    + QStringLiteral(" Hz; Input sample rate = ") + QString::number(Params.InSampleRate)
                    + QStringLiteral(" Hz");
        return false;
    }

    const TChainGain &gain = chain->Gain;
    if (gain.Form == TGainForm::Constant) {
        const double factor = Convert_dB(gain.Db[0]);
        GainFactor *= gain.Scale == 1.0 ? factor : factor * gain.Scale;
    } else if (gain.Form == TGainForm::DSDLevel) {
        double x = Params.DSDLevel_dB;
        for (std::uint8_t i = 0; i < gain.DbCount; ++i)
            x += gain.Db[i];
        GainFactor *= Convert_dB(x);
    }

    // What each stage will give over the stream, where its length is known,
    // and what the buffers behind it hold per output of it: its rate over
    // the input's (exact, as a fraction), and the later stages' inputs and
    // outputs over its own.
    std::uint64_t num[StageCount + 1] = {1}, den[StageCount + 1] = {1};
    double rate[StageCount + 1] = {1.0};
    for (std::uint32_t k = 0; k < chain->StageCount && k < std::uint32_t(StageCount); ++k) {
        num[k + 1] = num[k] * chain->Stages[k].L;
        den[k + 1] = den[k] * chain->Stages[k].M;
        const std::uint64_t g = std::gcd(num[k + 1], den[k + 1]);
        num[k + 1] /= g;
        den[k + 1] /= g;
        rate[k + 1] = double(num[k + 1]) / double(den[k + 1]);
    }
    for (std::uint32_t k = 0; k < chain->StageCount; ++k) {
        const TStageDesc &desc = chain->Stages[k];
        Ostrand::TParams record;
        record.OverSample = desc.L;
        record.DownSample = desc.M;
        if (Params.ExpectedInFrames > 0) {
            // ceil(frames num / den), saturating.
            const std::uint64_t frames = Params.ExpectedInFrames, n = num[k + 1], d = den[k + 1];
            std::uint64_t whole = 0, part = 0, outputs = 0;
            if (__builtin_mul_overflow(frames / d, n, &whole) || __builtin_mul_overflow(frames % d, n, &part)
                || __builtin_add_overflow(whole, (part + d - 1) / d, &outputs))
                outputs = std::numeric_limits<std::uint64_t>::max();
            record.ExpectedOutputs = std::max<std::uint64_t>(1, outputs);
        }
        for (std::uint32_t j = k + 1; j < chain->StageCount; ++j)
            record.OutputsBehind += (rate[j] + rate[j + 1]) / rate[k + 1];
        if (desc.Kind == TStageKind::Table) {
            record.Coeffs = desc.Coeffs;
            record.CoeffsLen = desc.CoeffsLen;
            record.Centred = desc.Centred;
        } else {
            record.CoeffsLen = desc.FFTSize;
            record.Centred = true;
            record.Overlap = desc.Overlap;
            record.Taper = desc.Taper;
            record.StopBand_dB = desc.StopBand_dB;
            record.IsFFT = true;
            if (desc.Kind == TStageKind::FFT) {
                record.Passband = desc.Passband;
                record.Transition = desc.Transition;
            } else {
                // Edges in the input's time scale: r*P becomes P on playback.
                const double shiftedPass = TransRatio * desc.PassHz;
                record.Passband = shiftedPass / desc.NyquistHz;
                record.Transition = desc.FixedTransition > 0 ? desc.FixedTransition
                                                             : (desc.StopHz - shiftedPass) / desc.NyquistHz;
            }
        }
        if (!StagePtr[k]->Create(record)) {
            Destroy();
            return false;
        }
    }
    return true;
}
