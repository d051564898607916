#pragma once

#include "containers/taudiofilework.h"
#include "containers/twavwork.h"

#include <FLAC++/decoder.h>

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

// Decodes a FLAC file into a WAV file through libFLAC++, for inputs that then
// enter the conversion like any WAV. The WAV keeps the stream's channel order
// (FLAC's channel assignment is WAVE's) and its integer sample values; depths
// that WAV writers do not take are widened by a left shift: up to 16 bits to
// 16, up to 24 bits to 24, others to 32.
//
// Use: construct, CreateOutFile(tags), Decode(flac path). Decode checks the
// decoder state, the MD5 signature, every decoded sample and the WAV writes;
// on any failure it removes the WAV and returns false, so a file left behind
// is always complete. The public stream fields may also be read after init()
// and process_until_end_of_metadata() alone, without an output file.
//
// One thread at a time; libFLAC calls the callbacks on the thread that runs
// the decoder.
class TFlacDecoder : public QObject, public FLAC::Decoder::File
{
    Q_OBJECT

public:
    TFlacDecoder(QString outFileName, QObject* parent = nullptr);
    ~TFlacDecoder() override;

    bool CreateOutFile(QList<TAudioFileWork::TId3FrameDecoded>& frames);
    bool ResizeBuffer(unsigned long n);
    bool Decode(const QString& flacPath);
    // A flag the decode looks at before every frame: once set, the decode
    // fails (and its WAV goes). Null: none. Set before Decode.
    void SetStopFlag(const std::atomic<bool>* flag) { mStopFlag = flag; }
    // Why the last Decode failed; empty after a success.
    QString LastError() const { return mError; }

    // STREAMINFO of the stream; 0 until it has been read.
    quint64 mTotalSamples = 0;
    quint32 mSampleRate = 0;
    quint32 mChannels = 0;
    quint32 mBitsPerSample = 0;

signals:
    void ProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm);
    void MessageWithStopClbkStr(QString Message, int ClbkParam);
    void WriteLogMessage(QString Message);
    void FlacMetadataClbk(FLAC__StreamMetadata const* metadata);

protected:
    ::FLAC__StreamDecoderReadStatus read_callback(FLAC__byte buffer[], size_t* bytes) override;
    ::FLAC__StreamDecoderWriteStatus write_callback(const ::FLAC__Frame* frame,
                                                    const FLAC__int32* const buffer[]) override;
    void metadata_callback(const ::FLAC__StreamMetadata* metadata) override;
    void error_callback(::FLAC__StreamDecoderErrorStatus status) override;

private:
    void FreeBuffers();
    void Fail(const QString& message);
    // Why a frame cannot be written into the WAV begun from STREAMINFO;
    // empty when its channels, depth and rate are the stream's.
    QString FrameFormatMismatch(const ::FLAC__FrameHeader& header) const;

    TWavWork mWav;
    bool mWavOpen = false;
    QString mOutFileName;
    QString mOutFileShortName;
    double** mBuffers = nullptr;
    unsigned mBufferChannels = 0;     // buffers allocated in mBuffers
    quint64 mBufferCapacity = 0;      // samples per channel buffer
    double mProgress = 0.0;
    unsigned mWavBits = 0;            // bit depth written to the WAV
    quint64 mSamplesDecoded = 0;      // per channel, as written to the WAV
    bool mFailed = false;
    QString mError;
    const std::atomic<bool>* mStopFlag = nullptr;
};
