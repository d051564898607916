// TWavWork: sample data and the format setters.

#include "containers/twavwork.h"

#include <cmath>

// Moves sample data between the file and per-channel double buffers, and sets the format that this
// conversion depends on. Reading and writing go through mBuff, sized by ResizeBuff for the frames
// asked, and both require the caller's channel count to equal mChannels. The setters do nothing
// until mCreated is set, and each ends with CorrectChunks so that the chunks can follow the new
// format.
unsigned int TWavWork::ReadData(double** buffers, unsigned short channels, unsigned int frames, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || channels != mChannels || channels == 0 || buffers == nullptr)
        return 0;
    const unsigned bytes = BytesPerSample(mSampleType);
    if (bytes == 0)
        return 0;
    const quint64 frameBytes = static_cast<quint64>(bytes) * mChannels;
    if (!ResizeBuff(frames))
        return 0;
    quint64 wanted = frameBytes * frames;
    // Holding the request to the rest of the data chunk keeps the chunks behind it from being
    // decoded as samples.
    const quint64 left = mDataLen_bytes > mDataRead_bytes ? mDataLen_bytes - mDataRead_bytes : 0;
    if (wanted > left)
        wanted = left;
    const quint64 got = ReadAllData(mBuff, static_cast<unsigned long>(wanted), nullptr);
    mDataRead_bytes += got;
    // Bytes of an incomplete last frame count as read but are not decoded.
    const unsigned int whole = static_cast<unsigned int>(got / frameBytes);
    DecodeSamples(mSampleType, false, true, mBuff, mChannels, whole, buffers);
    return whole;
}

unsigned int TWavWork::WriteData(double** buffers, unsigned short channels, unsigned int frames, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || channels != mChannels || channels == 0 || buffers == nullptr)
        return 0;
    // A file whose header or earlier samples failed to reach the disk is
    // already damaged: nothing more is reported as written.
    if (mIoError) {
        if (errs)
            errs->append(mIoErrorText);
        return 0;
    }
    // The meter sees the samples before encoding, and counts them even when the write below falls
    // short.
    mMeter.AddInputSamples(buffers, channels, frames);
    const unsigned bytes = BytesPerSample(mSampleType);
    if (bytes == 0 || frames == 0 || !ResizeBuff(frames))
        return 0;
    const quint64 frameBytes = static_cast<quint64>(bytes) * mChannels;
    mClippedSamples += EncodeSamples(mSampleType, false, true, buffers, mChannels, frames, mBuff);
    if (mWavParams.Force32bitFormat)
        mRF64 = false;
    const quint64 total = frameBytes * frames;
    const quint64 done = WriteAllData(mBuff, static_cast<unsigned long>(total), nullptr);
    // Only bytes that were really written count, so the length stays true after a short write.
    mDataLen_bytes += done;
    mFilePos += done;
    if (done != total && errs)
        errs->append(mIoErrorText);
    // For 16-bit stereo a frame is 4 bytes, so 4,098 bytes written are reported as 1,024 frames.
    return static_cast<unsigned int>(done / frameBytes);
}

void TWavWork::SetSampleRate(unsigned int rate)
{
    if (!mCreated)
        return;
    mSampleRate = rate;
    mMeter.SetSampleRate(rate);
    CorrectChunks();
}

void TWavWork::SetBitDepth(unsigned short bits)
{
    if (!mCreated)
        return;
    mBitDepth = bits;
    // Integer full scale is 2 to the power bits - 1, so 24 bits give 8,388,608; float samples use
    // 1.0.
    mFullScale = mFloatPoint ? 1.0 : std::ldexp(1.0, bits > 0 ? bits - 1 : 0);
    mSampleType = GetSampleType();
    mMeter.SetBitDepth(bits);
    CorrectChunks();
}

void TWavWork::SetFloatPointSample(bool floatPoint)
{
    if (!mCreated)
        return;
    mFloatPoint = floatPoint;
    mFullScale = floatPoint ? 1.0 : std::ldexp(1.0, mBitDepth > 0 ? mBitDepth - 1 : 0);
    // GetSampleType takes no arguments, so mFloatPoint must be updated before this call.
    mSampleType = GetSampleType();
    mMeter.SetFloatPointSample(floatPoint);
    CorrectChunks();
}

void TWavWork::SetChannels(unsigned short channels)
{
    if (!mCreated)
        return;
    mChannels = channels;
    // This discards a mask set earlier, so SetChannelMask has to come after SetChannels.
    mChannelMask = DefaultChannelMask(channels);
    CorrectChunks();
}
