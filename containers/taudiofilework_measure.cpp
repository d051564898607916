// Loudness hooks shared by the containers: meter set-up, per-channel level
// statistics of the measuring pass and the results handed out at the end.

#include "containers/taudiofilework.h"

#include <cmath>

bool TAudioFileWork::InitMeasure()
{
    TMeasure1770::TParams params;
    // A DSF object delivers 1-bit data as floating point at full scale 1.0.
    if (mClassName == QLatin1String("TDSFFileWork")) {
        params.BitDepth = 32;
        params.FloatPoint = true;
    } else {
        params.BitDepth = mBitDepth;
        params.FloatPoint = mFloatPoint;
    }
    params.SampleRate = mSampleRate;
    // A failed call leaves the list empty and the meter's set-up fails.
    SetChannelsMaskForLoudnessMeasure(params.ChannelLabels);
    params.TempPath = mParams.CachePath;
    mMeter.Destroy();
    return mMeter.Create(params);
}

bool TAudioFileWork::SetUpMeasure()
{
    return mCreated && SetUpMeasureInt();
}

bool TAudioFileWork::MeasureData(double** buffers, unsigned short channels, unsigned int frames, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || channels != mChannels || buffers == nullptr)
        return false;
    if (mParams.OnlyMeasure && mParams.LoudR128)
        mMeter.AddInputSamples(buffers, channels, frames);
    MeasureLevels(buffers, channels, frames);
    return true;
}

void TAudioFileWork::MeasureLevels(double* const* samples, unsigned short channels, unsigned int count)
{
    if (mMeasurements.isEmpty())
        for (unsigned short c = 0; c < channels; ++c)
            mMeasurements.append(TFileMeasurements());
    const int n = qMin<int>(channels, mMeasurements.size());
    for (int c = 0; c < n; ++c) {
        TFileMeasurements& m = mMeasurements[c];
        const double* x = samples[c];
        double maxV = m.Max;
        double minV = m.Min;
        double sum = m.Sum;
        for (unsigned int i = 0; i < count; ++i) {
            const double v = x[i];
            if (v >= 0.0) {
                if (v > maxV)
                    maxV = v;
            } else if (v < minV) {
                minV = v;
            }
            sum += v;
        }
        m.Max = maxV;
        m.Min = minV;
        m.Sum = sum;
        m.Count += count;
    }
}

bool TAudioFileWork::GetFileMeasurementsByCh(QList<TFileMeasurements>& out)
{
    if (!mCreated)
        return false;
    for (TFileMeasurements& m : mMeasurements) {
        m.FullScale = mFullScale;
        // The peak is the larger magnitude of either polarity, so a channel
        // that is only positive or only negative has a peak too; a silent
        // channel keeps -1000.
        const double magnitude = qMax(m.Max, -m.Min);
        if (m.FullScale > 0.0 && magnitude > 0.0) {
            double peak = 20.0 * std::log10(magnitude / m.FullScale);
            const double h = std::pow(10.0, -static_cast<double>(m.Decimals));
            if (peak > 0.0 && peak < h)
                peak = h;
            else if (peak < 0.0 && peak > -h / 2.0)
                peak = 0.0;
            m.Peak_dBFS = peak;
        }
    }
    out = mMeasurements;
    return true;
}

TGateLoudness1770::TLoudnessParams TAudioFileWork::GetLoudnessParams()
{
    TGateLoudness1770::TLoudnessParams params;
    if (mCreated)
        mMeter.GetIntegratedParams(params);
    return params;
}
