#pragma once

#include "containers/twavwork.h"

#include <FLAC++/encoder.h>

#include <QDateTime>
#include <QObject>
#include <QString>

// Encodes an integer WAV file into a FLAC file through libFLAC++. The FLAC
// stream gets an empty Vorbis comment block and a padding block that the tag
// writer fills or replaces afterwards.
//
// Use: construct, is_valid(), OpenInFile(padding), init(flac path as UTF-8),
// ProcessInFile(), Close(). ProcessInFile is false when libFLAC refuses a
// block, when finish() fails (the verify decoder disagrees, the file cannot
// be written) or when the WAV delivers fewer frames than it declares.
//
// A negative level asks for an uncompressed stream: every subframe verbatim,
// 4,608-sample blocks.
class TFlacEncoder : public QObject, public FLAC::Encoder::File
{
    Q_OBJECT

public:
    TFlacEncoder(QObject* parent, QString inFileName, int level);
    ~TFlacEncoder() override;

    bool OpenInFile(int paddingLength);
    bool ProcessInFile();

    // Encoding samples handed over block by block, beside their making,
    // instead of a finished WAV file: OpenStream, init(flac path as UTF-8),
    // AddSamples for every block, FinishStream. The samples pass through
    // the integer form a WAV of sampleType (TAudioFileWork::GetSampleType)
    // stores, as ProcessInFile reads it back, so a stream gives the bytes of
    // encoding that WAV file. AddSamples and FinishStream are false once
    // libFLAC refused a block (StreamError says why) and log nothing; the
    // caller does, on its own thread.
    bool OpenStream(unsigned channels, unsigned bitDepth, int sampleType, unsigned sampleRate, quint64 framesEstimate,
                    int paddingLength);
    bool AddSamples(double* const* rows, quint64 frames);
    bool FinishStream();
    QString StreamError() const { return mStreamError; }
    bool SetMetadataPaddingLen(int paddingLength);
    bool ResizeBuffer(unsigned long n);
    bool ResizeBuffer32(unsigned long n);
    bool Close();

    // Subframe switches that libFLAC++ does not wrap; false once the encoder
    // is initialised.
    bool set_stream_encoder_disable_constant_subframes(int value);
    bool set_stream_encoder_disable_fixed_subframes(int value);

signals:
    void WriteLogMessage(QString Message, QDateTime DateTime);

protected:
    // Encoding reports no progress.
    void progress_callback(FLAC__uint64, FLAC__uint64, uint32_t, uint32_t) override {}

private:
    bool SetUp(unsigned channels, unsigned bitDepth, unsigned sampleRate, quint64 framesEstimate, int paddingLength);
    void Message(const QString& text);
    bool ResizeBuffers(unsigned channels, unsigned long n);
    bool EncodeBuffers(unsigned channels, unsigned frames);
    void FreeBuffers();
    void DeleteMetadata();

    TWavWork mWav;
    QString mInFileName;
    int mLevel = 0;
    double** mBuffers = nullptr;
    unsigned mBufferChannels = 0;
    quint64 mBufferCapacity = 0;
    FLAC__int32* mInterleaved = nullptr;
    quint64 mInterleavedCapacity = 0;
    // Stream: the samples' WAV form and each channel's place in the block.
    int mStreamSampleType = 0;
    unsigned char* mStreamBytes = nullptr;
    double** mStreamRows = nullptr;
    QString mStreamError;
    FLAC__StreamMetadata* mVorbisComment = nullptr;
    FLAC__StreamMetadata* mPicture = nullptr;   // never handed to libFLAC, see SetMetadataPaddingLen
    FLAC__StreamMetadata* mPadding = nullptr;
};
