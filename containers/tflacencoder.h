#pragma once

#include "containers/twavwork.h"

#include <FLAC++/encoder.h>

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdio>
#include <string>

// Encodes an integer WAV file into a FLAC file through libFLAC++. The FLAC
// stream gets an empty Vorbis comment block and a padding block that the tag
// writer fills or replaces afterwards.
//
// Use: construct, is_valid(), OpenInFile(padding), init(flac path as UTF-8),
// ProcessInFile(), Close(). ProcessInFile is false when libFLAC refuses a
// block, when finish() fails (the verify decoder disagrees, the file cannot
// be written) or when the WAV delivers fewer frames than it declares.
//
// The encoder writes the FLAC file through its own callbacks, not libFLAC's
// file writer, so that a failed write, seek or close keeps the system's
// reason (FailureText): libFLAC itself only says CLIENT_ERROR.
//
// A negative level asks for an uncompressed stream: every subframe verbatim,
// 4,608-sample blocks.
class TFlacEncoder : public QObject, public FLAC::Encoder::Stream
{
    Q_OBJECT

public:
    TFlacEncoder(QObject* parent, QString inFileName, int level);
    ~TFlacEncoder() override;

    bool OpenInFile(int paddingLength);
    bool ProcessInFile();

    // Creates (or empties) the FLAC file at `path` and initialises the
    // encoder on it. On any failure the file is gone again and the result is
    // not OK; FailureText says why (a file that cannot be made: the
    // system's reason).
    FLAC__StreamEncoderInitStatus init(const std::string& path);
    // libFLAC's finish, then the file's last bytes out and the file closed;
    // false when any of it failed.
    bool finish() override;
    // Why the last step failed: the system's reason for a failed write, seek
    // or close of the FLAC file with libFLAC's state beside it ("File too
    // large (FLAC__STREAM_ENCODER_CLIENT_ERROR)"), or libFLAC's state alone.
    QString FailureText() const;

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
    FLAC__StreamEncoderWriteStatus write_callback(const FLAC__byte buffer[], size_t bytes, uint32_t samples,
                                                  uint32_t currentFrame) override;
    FLAC__StreamEncoderSeekStatus seek_callback(FLAC__uint64 absoluteByteOffset) override;
    FLAC__StreamEncoderTellStatus tell_callback(FLAC__uint64* absoluteByteOffset) override;

private:
    bool SetUp(unsigned channels, unsigned bitDepth, unsigned sampleRate, quint64 framesEstimate, int paddingLength);
    void Message(const QString& text);
    bool ResizeBuffers(unsigned channels, unsigned long n);
    bool EncodeBuffers(unsigned channels, unsigned frames);
    void FreeBuffers();
    void DeleteMetadata();
    // Keeps the first I/O failure's reason (errno as the failing call left it).
    void NoteIoError(int error);
    bool CloseOut();

    TWavWork mWav;
    std::FILE* mOut = nullptr;   // the FLAC file while the encoder writes it
    QString mOutPath;
    QString mIoError;            // the system's reason of the first failed write, seek or close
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
