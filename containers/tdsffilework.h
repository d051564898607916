#pragma once

#include "containers/taudiofilework.h"

#include "tsigmadeltamod.h"

#include <QList>
#include <QString>

// DSF reader and writer: 1-bit DSD in blocks of 4,096 bytes per channel after
// a 92-byte little-endian header, an ID3v2 tag at the end of the file.
//
// Reading delivers +-TSigmaDeltaMod::GetAmp() (2.0) per 1-bit sample, one
// block group (32,768 samples per channel) per ReadData call. Writing takes
// planar doubles at a DSD rate with 1.0 for 0 dB and modulates them with the
// embedded TSigmaDeltaMod (after a pre-roll of 819,200 zero samples that
// settles its loop); with TParams::DirectCopy 1-bit input (>= 0 is a 1 bit)
// is re-blocked unchanged. The last block of each channel is filled up with
// zero bits; the sample count counts only the real samples.
//
// To its callers the object presents itself as 32-bit floating point.
class TDSFFileWork : public TAudioFileWork
{
    Q_OBJECT

public:
    explicit TDSFFileWork(QObject* parent = nullptr);
    ~TDSFFileWork() override;

    bool Create(TParams* params, QList<QString>* errs) override;
    bool Destroy() override;
    void SetSampleRate(unsigned int rate) override;
    unsigned short GetBitDepth() override;
    void SetBitDepth(unsigned short bits) override;
    bool IsFloatPointSample() override;
    void SetFloatPointSample(bool floatPoint) override;
    void SetChannels(unsigned short channels) override;
    bool OpenFile(bool write, bool readWrite, QList<QString>* errs) override;
    bool CloseFile() override;
    bool CreateChunks() override;
    bool CopyChunksFromAnotherFile(TAudioFileWork* source) override;
    bool ReadChunks(QList<QString>* errs) override;
    bool SaveAllChunksNoData(QList<QString>* errs) override;
    unsigned int GetBlockForRead_smpls() override;
    bool CorrectChunks() override;
    bool SetUpMeasureInt() override;
    unsigned int ReadData(double** buffers, unsigned short channels, unsigned int frames,
                          QList<QString>* errs) override;
    unsigned int WriteData(double** buffers, unsigned short channels, unsigned int frames,
                           QList<QString>* errs) override;
    bool SetChannelsMaskForLoudnessMeasure(QList<QString>& labels) override;
    quint64 GetDataLen_smpls() override;

    // Block groups (one 4,096-byte block per channel, channel after channel)
    // as they lie in the file, for bit-exact copies between DSF files.
    // ReadBlockGroups returns the whole groups read. WriteBlockGroups writes
    // `count` groups that hold `samples` real samples per channel, the bits
    // after them zero; a group that is not full ends the data. It needs a
    // writer with DirectCopy whose modulator holds nothing and whose earlier
    // groups were all full, else it writes nothing and returns false.
    unsigned int ReadBlockGroups(unsigned char* out, unsigned int count);
    bool WriteBlockGroups(const unsigned char* groups, unsigned int count, quint64 samples);

    bool ReadDSDHeader();
    bool InitDemData(QList<QString>* errs);
    bool LastWriteData(QList<QString>* errs);
    bool AppendID3Data(QList<QString>* errs);
    bool GetSigmaDeltaMod(TSigmaDeltaMod& out);
    // The modulator as CloseFile leaves it, for a next file that continues
    // the stream: the input samples it keeps (fewer than 8) end this file's
    // last byte, the copy forgets them with its loop as it stands after
    // them, and its block position restarts. Every sample then reaches one
    // file only. False, with `out` reset, when there is nothing to hand over.
    bool GetSigmaDeltaModForNextFile(TSigmaDeltaMod& out);
    bool SetSigmaDeltaMod(TSigmaDeltaMod& in);
    // Threads for the modulator's channels (see TSigmaDeltaMod); not owned,
    // used by WriteData and CloseFile.
    void SetChannelRunner(TSigmaDeltaMod::TChannelRunner* runner) { mSigmaDeltaMod.SetChannelRunner(runner); }
    // Replaces the tag of an existing DSF file in place. Refuses, leaving the
    // file untouched, a header that is not DSF or whose metadata offset lies
    // inside the sample data or past the end of the file. The new tag goes
    // where the old one began (at the end of the file when there was none);
    // the header counts it only when it was written whole.
    static bool AddOrReplaceID3Data(QString path, QList<TId3FrameDecoded> frames, bool iTunesCompatible,
                                    char textEncoding, int maxWidth, int maxHeight, QString artworkFormat,
                                    QList<QString>* log);

    // Channel type of the DSF header for a channel count.
    static quint32 ChannelTypeFor(unsigned channels);

    // Set by a worker whose output continues in the next piece of a merged
    // file: CloseFile then leaves the unfinished block in the modulator.
    bool mSkipLastBlockWrite = false;

    quint32 GetChannelType() const { return mChannelType; }

private:
    void ResetHeader();
    bool ResizeConvBuff(quint64 bytes);
    void FreeBuffers();
    bool WriteGroups(unsigned groups);
    int FlushModulator(TSigmaDeltaMod& modulator);

    TSigmaDeltaMod mSigmaDeltaMod;
    unsigned char mHeader[92] = {};
    quint64 mSamplesPerChannel = 0;
    quint32 mBlockGroupsDone = 0;
    quint32 mId3TagSize = 0;
    quint32 mChannelType = 0;
    unsigned char* mReadBuff = nullptr;
    int mReadBuffSize = 0;
    unsigned char* mConvBuff = nullptr;     // modulator output, grows only
    quint64 mConvBuffSize = 0;
    bool mPreRollDone = false;
};
