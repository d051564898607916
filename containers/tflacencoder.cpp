/*
 * Encodes integer PCM samples with libFLAC and writes the stream through stdio. Samples come
 * either from a WAV file (OpenInFile, init, ProcessInFile) or block by block from the caller
 * (OpenStream, init, AddSamples, FinishStream), and both routes share SetUp, the channel buffers
 * and EncodeBuffers. Settings and metadata must be in place before init, since libFLAC refuses
 * them once it is initialised. The callbacks leave the first system error in mIoError, from which
 * FailureText builds its message. Both routes end in finish, which also closes the FLAC file.
 */
#include "containers/tflacencoder.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <sys/types.h>

// libFLAC 1.4 exports these two setters but declares them only in its private
// headers. They store the switches that forbid constant and fixed-predictor
// subframes while the encoder is uninitialised (true) and change nothing once
// it is initialised (false); with LPC off as well every subframe is verbatim.
extern "C" {
FLAC_API FLAC__bool FLAC__stream_encoder_disable_constant_subframes(FLAC__StreamEncoder* encoder, FLAC__bool value);
FLAC_API FLAC__bool FLAC__stream_encoder_disable_fixed_subframes(FLAC__StreamEncoder* encoder, FLAC__bool value);
}

namespace {
// Frames handed to libFLAC in one call, not the FLAC block size: libFLAC gathers blocks of its own
// size across calls.
constexpr unsigned kBlockFrames = 1024;
constexpr unsigned kUncompressedBlockSize = 4608;
}

TFlacEncoder::TFlacEncoder(QObject* parent, QString inFileName, int level)
    : QObject(parent)
    , mInFileName(inFileName)
    , mLevel(level)
{
}

TFlacEncoder::~TFlacEncoder()
{
    Close();
    DeleteMetadata();
    // Here, not in the base: the base's finish would call back into
    // callbacks that are gone by then.
    finish();
}

FLAC__StreamEncoderInitStatus TFlacEncoder::init(const std::string& path)
{
    // A file still open from an earlier run is closed before its reason is cleared, so FailureText
    // speaks only of the new file.
    CloseOut();
    mIoError.clear();
    mOutPath = QString::fromStdString(path);
    errno = 0;
    mOut = std::fopen(path.c_str(), "w+b");
    if (mOut == nullptr) {
        NoteIoError(errno);
        return FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR;
    }
    // init writes the header blocks (and the padding) at once: a file that
    // cannot take them fails here.
    const FLAC__StreamEncoderInitStatus status = Stream::init();
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        // By now the open has emptied whatever stood at this path, so the partial file is closed
        // and then removed.
        CloseOut();
        std::remove(path.c_str());
    }
    return status;
}

// Both parts run even if the first fails, so the file is closed in either case. On an
// uninitialised encoder libFLAC's finish returns true, and so does CloseOut with no file open; the
// destructor can therefore call this again after a finished run.
bool TFlacEncoder::finish()
{
    // The base's finish writes the last frame and rewrites STREAMINFO
    // through the callbacks; what stdio still holds reaches the file only
    // at the close.
    bool ok = Stream::finish();
    ok = CloseOut() && ok;
    return ok;
}

bool TFlacEncoder::CloseOut()
{
    if (mOut == nullptr)
        return true;
    bool ok = true;
    // Cleared before each call because a failing call need not set errno; a stale value would
    // otherwise be reported as the reason.
    errno = 0;
    if (std::fflush(mOut) != 0) {
        NoteIoError(errno);
        ok = false;
    }
    errno = 0;
    if (std::fclose(mOut) != 0) {
        NoteIoError(errno);
        ok = false;
    }
    // fclose ends the stream even when it reports an error, so the pointer is dropped either way
    // and not closed twice.
    mOut = nullptr;
    // The test of mIoError makes an earlier failed write, seek or tell count, even if flush and
    // close succeed.
    return ok && mIoError.isEmpty();
}

void TFlacEncoder::NoteIoError(int error)
{
    // An error of 0 still needs a text, because CloseOut and FailureText take an empty mIoError to
    // mean that no I/O failed.
    if (mIoError.isEmpty())
        mIoError = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("unknown I/O error");
}

QString TFlacEncoder::FailureText() const
{
    // OK and UNINITIALIZED say nothing about a failure. When fopen fails, for example, libFLAC has
    // not been touched, so the system's reason stands alone, without a state in brackets.
    const FLAC__StreamEncoderState state = get_state();
    const bool stateSays = state != FLAC__STREAM_ENCODER_OK && state != FLAC__STREAM_ENCODER_UNINITIALIZED;
    // The resolved form gives the verify decoder's state when that decoder is what failed.
    const QString flac = QString::fromLatin1(get_state().resolved_as_cstring(*this));
    if (mIoError.isEmpty())
        return flac;
    return stateSays ? mIoError + QStringLiteral(" (") + flac + QLatin1Char(')') : mIoError;
}

FLAC__StreamEncoderWriteStatus TFlacEncoder::write_callback(const FLAC__byte buffer[], size_t bytes, uint32_t,
                                                            uint32_t)
{
    if (mOut == nullptr)
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    errno = 0;
    // A short count is a failure too. The fatal status stops the encoder, and the process or
    // finish call that led here returns false.
    if (std::fwrite(buffer, 1, bytes, mOut) != bytes) {
        NoteIoError(errno);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// The offset counts from the start of the stream, which is byte 0 of the file because init opens
// it empty.
FLAC__StreamEncoderSeekStatus TFlacEncoder::seek_callback(FLAC__uint64 absoluteByteOffset)
{
    if (mOut == nullptr)
        return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    errno = 0;
    // The seek writes out what stdio holds: a full volume may show here.
    if (fseeko(mOut, static_cast<off_t>(absoluteByteOffset), SEEK_SET) != 0) {
        NoteIoError(errno);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

// libFLAC asks for the position while init writes the header blocks, to find STREAMINFO again at
// the end.
FLAC__StreamEncoderTellStatus TFlacEncoder::tell_callback(FLAC__uint64* absoluteByteOffset)
{
    if (mOut == nullptr)
        return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    errno = 0;
    const off_t at = ftello(mOut);
    if (at < 0) {
        NoteIoError(errno);
        return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    }
    *absoluteByteOffset = static_cast<FLAC__uint64>(at);
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

void TFlacEncoder::Message(const QString& text)
{
    emit WriteLogMessage(text, QDateTime::currentDateTime());
}

bool TFlacEncoder::set_stream_encoder_disable_constant_subframes(int value)
{
    // encoder_ is the C handle inside the libFLAC++ object; is_valid keeps a null one, left by a
    // failed allocation, from reaching the C function.
    return is_valid() && FLAC__stream_encoder_disable_constant_subframes(encoder_, value != 0);
}

bool TFlacEncoder::set_stream_encoder_disable_fixed_subframes(int value)
{
    return is_valid() && FLAC__stream_encoder_disable_fixed_subframes(encoder_, value != 0);
}

// Pointers and sizes are cleared together: the resize methods decide by the capacities, and
// AddSamples takes a null mStreamBytes to mean that no stream is open.
void TFlacEncoder::FreeBuffers()
{
    if (mBuffers != nullptr) {
        for (unsigned c = 0; c < mBufferChannels; ++c)
            delete[] mBuffers[c];
        delete[] mBuffers;
    }
    mBuffers = nullptr;
    mBufferChannels = 0;
    mBufferCapacity = 0;
    delete[] mInterleaved;
    mInterleaved = nullptr;
    mInterleavedCapacity = 0;
    delete[] mStreamBytes;
    mStreamBytes = nullptr;
    // Its entries point into the caller's blocks, so only the array itself is freed.
    delete[] mStreamRows;
    mStreamRows = nullptr;
}

void TFlacEncoder::DeleteMetadata()
{
    // Nulling the pointers lets this run again, as it does in the destructor after ProcessInFile.
    for (FLAC__StreamMetadata** block : {&mVorbisComment, &mPicture, &mPadding}) {
        if (*block != nullptr)
            FLAC__metadata_object_delete(*block);
        *block = nullptr;
    }
}

bool TFlacEncoder::ResizeBuffer(unsigned long n)
{
    return ResizeBuffers(mWav.GetChannels(), n);
}

// Old contents are not kept. With the same channel count a smaller request reuses the buffers: 512
// frames after 1024 leave the capacity at 1024. Zero frames or channels frees what is there and
// returns false.
bool TFlacEncoder::ResizeBuffers(unsigned channels, unsigned long n)
{
    if (n > 0 && n <= mBufferCapacity && mBufferChannels == channels)
        return true;
    if (mBuffers != nullptr) {
        for (unsigned c = 0; c < mBufferChannels; ++c)
            delete[] mBuffers[c];
        delete[] mBuffers;
    }
    mBuffers = nullptr;
    mBufferChannels = 0;
    mBufferCapacity = 0;
    if (n == 0 || channels == 0)
        return false;
    mBuffers = new (std::nothrow) double*[channels]();
    if (mBuffers == nullptr)
        return false;
    mBufferChannels = channels;
    for (unsigned c = 0; c < channels; ++c) {
        mBuffers[c] = new (std::nothrow) double[n];
        if (mBuffers[c] == nullptr) {
            // Only rows 0 to c - 1 exist here; they go, and the members return to the empty state
            // so that FreeBuffers finds nothing to delete.
            for (unsigned k = 0; k < c; ++k)
                delete[] mBuffers[k];
            delete[] mBuffers;
            mBuffers = nullptr;
            mBufferChannels = 0;
            return false;
        }
    }
    mBufferCapacity = n;
    return true;
}

// Here n counts samples over all channels, not frames: stereo blocks of 1024 frames need 2048.
bool TFlacEncoder::ResizeBuffer32(unsigned long n)
{
    if (n > 0 && n <= mInterleavedCapacity)
        return true;
    delete[] mInterleaved;
    mInterleaved = nullptr;
    mInterleavedCapacity = 0;
    if (n == 0)
        return false;
    mInterleaved = new (std::nothrow) FLAC__int32[n];
    if (mInterleaved == nullptr)
        return false;
    mInterleavedCapacity = n;
    return true;
}

bool TFlacEncoder::OpenInFile(int paddingLength)
{
    Message("FLAC enc: Creating in wav-file (" + mInFileName + ").");
    TWavWork::TParams params;
    params.FileName = mInFileName;
    QList<QString> errs;
    if (!mWav.Create(&params, &errs)) {
        Message("FLAC enc: Impossible to create obj in wav-file (" + mInFileName + ").");
        return false;
    }
    if (!mWav.OpenFile(false, false, &errs)) {
        QString joined;
        for (const QString& e : errs)
            joined += e;
        Message("FLAC enc: Impossible to open in wav-file [" + joined + "] (" + mInFileName + ")");
        return false;
    }
    // FLAC stores integer samples only, so a floating-point WAV ends here, before any encoder
    // setting is made.
    if (mWav.IsFloatPointSample()) {
        Message("FLAC enc: Impossible to open float point in wav-file (" + mInFileName + ")");
        return false;
    }
    return SetUp(mWav.GetChannels(), mWav.GetBitDepth(), mWav.GetSampleRate(), mWav.GetDataLen_smpls(), paddingLength);
}

bool TFlacEncoder::SetUp(unsigned channels, unsigned bitDepth, unsigned sampleRate, quint64 framesEstimate,
                         int paddingLength)
{
    // The level first: set_compression_level resets the finer settings.
    bool ok = set_verify(true);
    // The call stands left of && so that it runs even after an earlier refusal. The clamp matters
    // for negative levels: -1 cast to unsigned would be a huge number, which libFLAC takes as its
    // highest level.
    ok = set_compression_level(static_cast<uint32_t>(std::max(0, mLevel))) && ok;
    // The setters for channels, depth and rate only store the value; one that FLAC does not
    // support is refused later, by init.
    ok = set_channels(channels) && ok;
    ok = set_bits_per_sample(bitDepth) && ok;
    ok = set_sample_rate(sampleRate) && ok;
    ok = set_total_samples_estimate(framesEstimate) && ok;
    if (mLevel < 0) {
        ok = set_stream_encoder_disable_constant_subframes(1) && ok;
        ok = set_stream_encoder_disable_fixed_subframes(1) && ok;
        ok = set_max_lpc_order(0) && ok;
        ok = set_blocksize(kUncompressedBlockSize) && ok;
    }
    if (!ok)
        return false;
    return SetMetadataPaddingLen(paddingLength);
}

bool TFlacEncoder::SetMetadataPaddingLen(int paddingLength)
{
    DeleteMetadata();
    // No PICTURE block: an empty one (no MIME type, no data) is not a picture,
    // and readers list it as a broken image. The tag writer adds real ones.
    mVorbisComment = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    mPadding = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
    if (mVorbisComment == nullptr || mPadding == nullptr || paddingLength < 0) {
        Message(QStringLiteral("ERROR: out of memory or tag error"));
        DeleteMetadata();
        return false;
    }
    // A padding block carries no data, so its length is all that has to be set. Its 4-byte header
    // comes on top: a length of 4096 takes 4100 bytes in the file.
    mPadding->length = static_cast<unsigned>(paddingLength);
    // libFLAC copies this array of pointers but not the blocks, which must therefore outlive init,
    // where they are written.
    FLAC__StreamMetadata* blocks[2] = {mVorbisComment, mPadding};
    return set_metadata(blocks, 2);
}

// Hands libFLAC the first frames of mBuffers (whole numbers in double form,
// as the WAV reader gives them), interleaved.
bool TFlacEncoder::EncodeBuffers(unsigned channels, unsigned frames)
{
    // The order is frame by frame: stereo gives left 0, right 0, left 1, right 1. The caller must
    // have sized mInterleaved for channels * frames values.
    FLAC__int32* out = mInterleaved;
    for (unsigned i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c)
            *out++ = static_cast<FLAC__int32>(std::trunc(mBuffers[c][i]));
    return process_interleaved(mInterleaved, frames);
}

bool TFlacEncoder::ProcessInFile()
{
    const unsigned channels = mWav.GetChannels();
    if (channels == 0 || !ResizeBuffer(kBlockFrames) || !ResizeBuffer32(static_cast<unsigned long>(channels) * kBlockFrames))
        return false;
    // The WAV file is this program's own: one that holds less than its
    // header declares was cut short, and a FLAC file of it would be too.
    const quint64 expected = mWav.GetDeclaredDataLen_smpls();
    quint64 done = 0;
    bool accepted = true;
    QString failure;
    for (;;) {
        // A read shorter than 1024 frames ends the loop. A WAV of 2048 frames therefore takes a
        // third read, which brings 0.
        const unsigned frames = mWav.ReadData(mBuffers, static_cast<unsigned short>(channels), kBlockFrames, nullptr);
        if (!EncodeBuffers(channels, frames)) {
            // Read before finish, which may return the encoder to UNINITIALIZED and so lose
            // libFLAC's reason.
            failure = FailureText();
            accepted = false;
            break;
        }
        done += frames;
        if (frames < kBlockFrames)
            break;
    }
    if (accepted)
        failure = FailureText();
    // finish() flushes the last frame and runs the last verify comparison.
    const bool finished = finish();
    DeleteMetadata();
    if (accepted && !finished)
        failure = FailureText();
    if (!accepted || !finished) {
        Message(QStringLiteral("FLAC enc: encoding failed (") + failure + ") (" + mInFileName + ")");
        return false;
    }
    // Both numbers count samples per channel. With 10,000 declared and 9,216 read the result is
    // false, although the encoder itself finished without error.
    if (done < expected) {
        Message(QStringLiteral("FLAC enc: wav-file ends after %1 of %2 samples (").arg(done).arg(expected)
                + mInFileName + ")");
        return false;
    }
    return true;
}

bool TFlacEncoder::OpenStream(unsigned channels, unsigned bitDepth, int sampleType, unsigned sampleRate,
                              quint64 framesEstimate, int paddingLength)
{
    FreeBuffers();
    mStreamError.clear();
    // Rounded up to whole bytes: 20 bits take 3. A depth of 0 gives 0 bytes and one of 33 gives 5,
    // and both are refused below.
    const unsigned bytes = (bitDepth + 7) / 8;
    if (channels == 0 || bytes == 0 || bytes > 4 || !is_valid())
        return false;
    mStreamSampleType = sampleType;
    // Holds one block in its WAV form: 24-bit stereo needs 2 * 3 * 1024 = 6144 bytes.
    mStreamBytes = new (std::nothrow) unsigned char[static_cast<size_t>(channels) * bytes * kBlockFrames];
    mStreamRows = new (std::nothrow) double*[channels]();
    if (mStreamBytes == nullptr || mStreamRows == nullptr || !ResizeBuffers(channels, kBlockFrames)
        || !ResizeBuffer32(static_cast<unsigned long>(channels) * kBlockFrames)) {
        FreeBuffers();
        return false;
    }
    return SetUp(channels, bitDepth, sampleRate, framesEstimate, paddingLength);
}

// rows needs one pointer for each channel given to OpenStream. A block of 2,500 frames goes to
// libFLAC as 1024, 1024 and 452. The first refusal stays in mStreamError and makes later calls
// return false at once.
bool TFlacEncoder::AddSamples(double* const* rows, quint64 frames)
{
    if (!mStreamError.isEmpty() || mStreamBytes == nullptr)
        return false;
    const unsigned channels = mBufferChannels;
    for (quint64 done = 0; done < frames;) {
        // The minimum is taken in 64 bits, since a frame count narrowed first could wrap.
        const unsigned n = static_cast<unsigned>(std::min<quint64>(kBlockFrames, frames - done));
        for (unsigned c = 0; c < channels; ++c)
            mStreamRows[c] = rows[c] + done;
        // What the WAV file would hold, read back as ProcessInFile reads it.
        TAudioFileWork::EncodeSamples(mStreamSampleType, false, true, mStreamRows, channels, n, mStreamBytes);
        TAudioFileWork::DecodeSamples(mStreamSampleType, false, true, mStreamBytes, channels, n, mBuffers);
        if (!EncodeBuffers(channels, n)) {
            mStreamError = FailureText();
            return false;
        }
        done += n;
    }
    return true;
}

bool TFlacEncoder::FinishStream()
{
    const bool accepted = mStreamError.isEmpty();
    // finish() flushes the last frame and runs the last verify comparison.
    const bool finished = finish();
    DeleteMetadata();
    FreeBuffers();
    if (accepted && !finished)
        mStreamError = FailureText();
    return accepted && finished;
}

// Closes the WAV input only; the FLAC file is closed by finish.
bool TFlacEncoder::Close()
{
    FreeBuffers();
    return mWav.CloseFile();
}
