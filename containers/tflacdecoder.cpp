/*
 * Decodes a FLAC file into a WAV file by way of libFLAC's callbacks. CreateOutFile has to succeed
 * before each Decode, since Decode closes the WAV whatever happens. STREAMINFO sets the WAV's
 * format and header, then each frame is checked against it, scaled into double buffers and
 * written. Errors from the callbacks and from Decode itself meet in Fail, and a failed decode
 * deletes its output.
 */
#include "containers/tflacdecoder.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

// FLAC's order: front left, front right, front centre, LFE, back centre,
// side left, side right; with 8 channels back left and right, then sides.
const quint32 kFlac7ChannelMask = 0x70F;
// Seven channels set four front and LFE bits, back centre and two sides; eight set the same four,
// then two back and two side bits.
const quint32 kFlac8ChannelMask = 0x63F;

} // namespace

TFlacDecoder::TFlacDecoder(QString outFileName, QObject* parent)
    : QObject(parent)
    , mOutFileName(outFileName)
    , mOutFileShortName(QFileInfo(outFileName).fileName())
{
}

TFlacDecoder::~TFlacDecoder()
{
    FreeBuffers();
    mWav.CloseFile();
}

void TFlacDecoder::FreeBuffers()
{
    if (mBuffers != nullptr) {
        // The count from the time of allocation is used because mChannels may have changed with a
        // new STREAMINFO.
        for (unsigned c = 0; c < mBufferChannels; ++c)
            delete[] mBuffers[c];
        delete[] mBuffers;
    }
    mBuffers = nullptr;
    mBufferChannels = 0;
    mBufferCapacity = 0;
}

bool TFlacDecoder::ResizeBuffer(unsigned long n)
{
    // A shorter block reuses the larger buffers, so they are reallocated only for a longer block
    // or another channel count. Their old content is not kept.
    if (n > 0 && n <= mBufferCapacity && mBufferChannels == mChannels)
        return true;
    FreeBuffers();
    if (n == 0 || mChannels == 0)
        return false;
    // The pointers start as null so that FreeBuffers can clean up when a later channel gets no
    // memory.
    mBuffers = new (std::nothrow) double*[mChannels]();
    if (mBuffers == nullptr)
        return false;
    mBufferChannels = mChannels;
    for (unsigned c = 0; c < mChannels; ++c) {
        mBuffers[c] = new (std::nothrow) double[n];
        if (mBuffers[c] == nullptr) {
            FreeBuffers();
            return false;
        }
    }
    mBufferCapacity = n;
    return true;
}

bool TFlacDecoder::CreateOutFile(QList<TAudioFileWork::TId3FrameDecoded>& frames)
{
    mProgress = 0.0;
    TWavWork::TParams params;
    params.FileName = mOutFileName;
    params.Id3Frames = frames;
    QList<QString> errs;
    if (!mWav.Create(&params, &errs)) {
        emit MessageWithStopClbkStr("Impossible to create temp in-file (" + mOutFileName + ").", -2);
        return false;
    }
    // The format is not known yet, so this header only reserves its place; metadata_callback
    // writes it again with the real values.
    if (!mWav.OpenFile(true, false, &errs) || !mWav.CreateChunks() || !mWav.SaveAllChunksNoData(&errs)) {
        mWav.Destroy();
        QFile::remove(mOutFileName);
        emit MessageWithStopClbkStr("Impossible to open temp in-file (" + mOutFileName + ")", -2);
        return false;
    }
    mWavOpen = true;
    return true;
}

// Returns an empty string when the frame matches, otherwise a message about the first difference
// found.
QString TFlacDecoder::FrameFormatMismatch(const ::FLAC__FrameHeader& header) const
{
    const auto text = [](const char* what, unsigned frameValue, unsigned headerValue) {
        return QStringLiteral("Error: FLAC frame format differs from its stream header (%1: %2 instead of %3)")
            .arg(QLatin1String(what))
            .arg(frameValue)
            .arg(headerValue);
    };
    if (header.channels != mChannels)
        return text("channels", header.channels, mChannels);
    if (header.bits_per_sample != mBitsPerSample)
        return text("bits per sample", header.bits_per_sample, mBitsPerSample);
    if (header.sample_rate != mSampleRate)
        return text("sample rate", header.sample_rate, mSampleRate);
    return QString();
}

// Keeps the first message, as later ones are often consequences of it, but logs them all. Setting
// mFailed also makes write_callback refuse further frames.
void TFlacDecoder::Fail(const QString& message)
{
    if (!mFailed)
        mError = message;
    mFailed = true;
    emit WriteLogMessage(message);
}

bool TFlacDecoder::Decode(const QString& flacPath)
{
    mFailed = false;
    mError.clear();
    mSamplesDecoded = 0;
    if (!mWavOpen) {
        mError = QStringLiteral("no output file");
        return false;
    }
    // libFLAC accepts this setting only before init, and without it finish would not compare the
    // signature.
    bool ok = set_md5_checking(true);
    if (!ok)
        Fail(QStringLiteral("ERROR: FLAC decoder not usable"));
    if (ok) {
        const ::FLAC__StreamDecoderInitStatus status = init(flacPath.toUtf8().constData());
        if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
            Fail(QStringLiteral("ERROR: ") + FLAC__StreamDecoderInitStatusString[status]);
            ok = false;
        }
    }
    if (ok) {
        process_until_end_of_stream();
        // The state decides, not the return value of the call above: an abort from a callback
        // leaves a state other than end of stream.
        const State state = get_state();
        if (state != FLAC__STREAM_DECODER_END_OF_STREAM)
            Fail(QStringLiteral("ERROR: conversion ") + state.as_cstring());
        // finish() is where libFLAC compares the MD5 signature of what it
        // decoded with the one STREAMINFO carries.
        if (!finish())
            Fail(QStringLiteral("ERROR: MD5 signature mismatch"));
        // A stream may end cleanly and still be too short. The test is left out after another
        // failure, which would explain the missing samples already.
        if (!mFailed && mSamplesDecoded != mTotalSamples)
            Fail(QStringLiteral("ERROR: stream ends after %1 of %2 samples").arg(mSamplesDecoded).arg(mTotalSamples));
    }
    mWavOpen = false;
    // CloseFile finishes the WAV header; a failed close is a failed decode.
    if (!mWav.CloseFile() && !mFailed)
        Fail(QStringLiteral("ERROR: cannot finish temp in-file (") + mOutFileName + ")");
    mWav.Destroy();
    if (mFailed) {
        // The file is removed only after it has been closed, since some platforms refuse to delete
        // an open file.
        QFile::remove(mOutFileName);
        return false;
    }
    return true;
}

::FLAC__StreamDecoderReadStatus TFlacDecoder::read_callback(FLAC__byte[], size_t*)
{
    // The decoder is opened by file name, so libFLAC reads the file itself and this supplies no
    // data.
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

void TFlacDecoder::metadata_callback(const ::FLAC__StreamMetadata* metadata)
{
    if (metadata == nullptr || metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    mTotalSamples = info.total_samples;
    mSampleRate = info.sample_rate;
    mChannels = info.channels;
    mBitsPerSample = info.bits_per_sample;
    emit FlacMetadataClbk(metadata);
    // Rounds up to a depth the WAV is written in: 12 bits become 16, 20 become 24.
    mWavBits = mBitsPerSample <= 16 ? 16 : mBitsPerSample <= 24 ? 24 : 32;
    if (!mWavOpen)
        return;
    mWav.SetBitDepth(static_cast<unsigned short>(mWavBits));
    mWav.SetSampleRate(mSampleRate);
    mWav.SetChannels(static_cast<unsigned short>(mChannels));
    // FLAC fixes its channel order; for 7 channels it differs from the
    // WAV writer's default (back centre, then side left and right).
    if (mChannels == 7)
        mWav.SetChannelMask(kFlac7ChannelMask);
    else if (mChannels == 8)
        mWav.SetChannelMask(kFlac8ChannelMask);
    QList<QString> errs;
    // Has to happen before the first frame is written, because the samples follow this header.
    if (!mWav.SaveAllChunksNoData(&errs))
        Fail(QStringLiteral("ERROR: cannot write header of temp in-file (") + mOutFileName + ")");
}

::FLAC__StreamDecoderWriteStatus TFlacDecoder::write_callback(const ::FLAC__Frame* frame,
                                                             const FLAC__int32* const buffer[])
{
    // Checked once per frame. The abort makes Decode report a further error, but mError keeps
    // "Stopped" as the first one.
    if (mStopFlag != nullptr && mStopFlag->load()) {
        Fail(QStringLiteral("Stopped"));
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // FLAC uses 0 for an unknown length. Decode could not tell a complete stream from a cut one,
    // and there would be no progress to compute.
    if (mTotalSamples == 0) {
        const QString text = QStringLiteral(
            "ERROR: the software only works for FLAC files that have a total samples count in STREAMINFO");
        Fail(text);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    if (mFailed || !mWavOpen)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    // The WAV's header and the shift below come from STREAMINFO; a frame of
    // another format would be written as wrong samples.
    const QString mismatch = FrameFormatMismatch(frame->header);
    if (!mismatch.isEmpty()) {
        Fail(mismatch);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const unsigned blockSize = frame->header.blocksize;
    if (!ResizeBuffer(blockSize)) {
        const QString text = QStringLiteral("ERROR: memory allocation error");
        Fail(text);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // libFLAC hands every depth as the sample's integer value in an int32;
    // the shift widens it to the WAV's depth without changing its level.
    const unsigned shift = mWavBits - mBitsPerSample;
    // The product is formed in 64 bits, and by multiplying because shifting a negative value left
    // is not portable. A 20-bit sample in a 24-bit WAV is shifted by 4, so 524,287 becomes
    // 8,388,592. The doubles keep this integer scale and are not brought to 1.0.
    for (unsigned c = 0; c < mChannels; ++c) {
        const FLAC__int32* in = buffer[c];
        double* out = mBuffers[c];
        for (unsigned i = 0; i < blockSize; ++i)
            out[i] = static_cast<double>(static_cast<qint64>(in[i]) * (qint64(1) << shift));
    }
    const unsigned written = mWav.WriteData(mBuffers, static_cast<unsigned short>(mChannels), blockSize, nullptr);
    if (written != blockSize) {
        Fail(QStringLiteral("ERROR: cannot write temp in-file (") + mOutFileName + ")");
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    mSamplesDecoded += blockSize;

    const quint64 processed = mWav.GetDataLen_bytes();
    // The size in bytes of the finished sample data: 441,000 samples of 16 bits in 2 channels give
    // 1,764,000.
    const quint64 expected = mTotalSamples * mWavBits * mChannels / 8;
    if (expected > 0) {
        const double fraction = static_cast<double>(processed) / static_cast<double>(expected);
        // Signals only after more than 5 percent of further progress, so that small blocks do not
        // flood the receiver.
        if (fraction > mProgress + 0.05) {
            mProgress = fraction;
            emit ProgressClbk(static_cast<qint64>(processed), static_cast<qint64>(expected), mOutFileShortName);
        }
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void TFlacDecoder::error_callback(::FLAC__StreamDecoderErrorStatus status)
{
    // libFLAC skips what it cannot decode and goes on; the output would miss
    // samples, so the decode as a whole fails.
    const QString text = QStringLiteral("ERROR: conversion ") + FLAC__StreamDecoderErrorStatusString[status];
    // Decoding is not stopped here; the next frame that reaches write_callback finds mFailed set
    // and aborts.
    Fail(text);
}
