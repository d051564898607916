/*
 * Fills in a job's output bit depth and sample rate where they still hold 0, from the output
 * file's suffix and the input's format; values already set stay as they are. The suffix picks the
 * kind of output first, then depth and rate are settled separately. For kinds without fixed rules
 * the codec's own lists of depths and rates decide. The results go back through the job reference.
 */
#include "engine/tconvthread.h"

#include "engine/records/bitdepthcaptions.h"

#include <QFileInfo>

namespace {

enum class TOutKind { Wav, Aiff, Flac, Dsd, External };

// The suffix alone decides, whatever its case, so "A.FLAC" is Flac; a name with no suffix or an
// unlisted one is External.
TOutKind OutKindOf(const QString& fileOut)
{
    const QString suffix = QFileInfo(fileOut).suffix().toLower();
    if (suffix == QLatin1String("wav"))
        return TOutKind::Wav;
    if (suffix == QLatin1String("aiff") || suffix == QLatin1String("aif"))
        return TOutKind::Aiff;
    if (suffix == QLatin1String("flac"))
        return TOutKind::Flac;
    if (suffix == QLatin1String("dsf") || suffix == QLatin1String("dff"))
        return TOutKind::Dsd;
    return TOutKind::External;
}

} // namespace

void TConvThread::AutoAdjustSampleRateBitDepth(TParams& job, int inRate, int inBits, bool inFloat)
{
    const TOutKind kind = OutKindOf(job.FileOut);
    bool has24 = false;
    bool has32 = false;
    if (kind == TOutKind::External) {
        // The codec's captions as sample format codes: "24 bit" is 24,
        // "32 bit float" is 32 ("32 bit" is the integer code 25).
        for (const QString& caption : job.OutCodec.AllowedBitDepth) {
            const TSampleBit code = SampleBitOfCaption(caption);
            has24 = has24 || code == 24;
            has32 = has32 || code == 32;
        }
    }

    if (job.OutBit == 0) {
        switch (kind) {
        case TOutKind::Wav:
            // A 32-bit integer input becomes 24 here, as does an 8-bit one; only 32-bit float
            // keeps 32.
            job.OutBit = inBits == 16 ? 16 : (inBits == 32 && inFloat) ? 32 : 24;
            break;
        case TOutKind::Aiff:
        case TOutKind::Flac:
            // inFloat plays no part: a 32-bit input of either sort gets the integer code 25.
            job.OutBit = inBits == 16 ? 16 : inBits == 32 ? 25 : 24;
            break;
        case TOutKind::Dsd:
            job.OutBit = 1;
            break;
        case TOutKind::External:
            if (inBits == 32 || inBits == 64)
                job.OutBit = (inFloat && has32) ? 32 : has24 ? 24 : 16;
            else if (inBits == 1 || inBits == 24)
                job.OutBit = has24 ? 24 : 16;
            else
                job.OutBit = 16;
            break;
        }
    }

    if (job.OutFreq != 0)
        return;
    int rate = 44100;
    const bool highPcm = inRate == 352800 || inRate == 384000;
    switch (kind) {
    case TOutKind::Wav:
    case TOutKind::Aiff:
        if (inRate <= 352799 || highPcm || inRate == 705600 || inRate == 768000 || inRate == 1411200
            || inRate == 1536000)
            rate = inRate;
        break;
    case TOutKind::Flac:
        if (inRate <= 352799 || highPcm)
            rate = inRate;
        break;
    case TOutKind::Dsd:
        // An input at 44100 lands on 2822400, while one at 5644800 keeps its rate.
        rate = (inRate == 5644800 || inRate == 45158400 || (inRate >= 11289600 && inRate <= 22579200)) ? inRate
                                                                                                      : 2822400;
        break;
    case TOutKind::External: {
        const QList<int>& allowed = job.OutCodec.AllowedSampleRates_Hz;
        rate = (inRate == 48000 && allowed.contains(48000)) ? 48000 : 44100;
        // At most one candidate equals inRate, so their order has no effect; 96000 stays if the
        // codec allows it and otherwise drops to 44100.
        for (int candidate : {192000, 96000, 176400, 88200}) {
            if (inRate == candidate && allowed.contains(candidate)) {
                rate = candidate;
                break;
            }
        }
        break;
    }
    }
    job.OutFreq = rate;
}
