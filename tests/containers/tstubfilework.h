/*
 * A concrete object through which tests reach the protected members of TAudioFileWork. Create must
 * succeed first: it stores the parameters and sets mCreated, which the three format setters check.
 * OpenFile then opens mFile under the stored name, and CloseFile closes it. The chunk and
 * measuring overrides return fixed results, and ReadData and WriteData report 0 frames without
 * touching the file.
 */
#pragma once

#include "containers/taudiofilework.h"

// The smallest concrete file object: the base class's shared code under test,
// with the container operations reduced to opening the file.
class TStubFileWork : public TAudioFileWork
{
    Q_OBJECT

public:
    bool Create(TParams* params, QList<QString>* errs) override
    {
        // Cleared before the checks, so a refused call also leaves an empty list.
        if (errs)
            errs->clear();
        // Nothing in this class sets mCreated back to false, so a second Create is refused and the
        // first parameters stay.
        if (mCreated || params == nullptr)
            return false;
        mParams = *params;
        mChunks.clear();
        mClippedSamples = 0;
        mFormatTaken = false;
        mCreated = true;
        return true;
    }
    void SetSampleRate(unsigned int rate) override { if (mCreated) mSampleRate = rate; }
    void SetBitDepth(unsigned short bits) override { if (mCreated) mBitDepth = bits; }
    void SetFloatPointSample(bool floatPoint) override { if (mCreated) mFloatPoint = floatPoint; }
    bool OpenFile(bool write, bool readWrite, QList<QString>*) override
    {
        mOpenedForWrite = write;
        mReadWrite = readWrite;
        mFile.setFileName(mParams.FileName);
        // Writing truncates an existing file but keeps it readable through the same handle. The
        // readWrite flag is only recorded and does not change the open mode.
        return mFile.open(write ? QIODevice::ReadWrite | QIODevice::Truncate : QIODevice::ReadOnly);
    }
    bool CloseFile() override { mFile.close(); return true; }
    bool CreateChunks() override { return true; }
    bool CopyChunksFromAnotherFile(TAudioFileWork*) override { return true; }
    bool ReadChunks(QList<QString>*) override { return true; }
    bool SaveAllChunksNoData(QList<QString>*) override { return true; }
    // Counts the calls, so a test can tell whether shared code asked for the correction.
    bool CorrectChunks() override { ++correctChunksCalls; return true; }
    bool SetUpMeasureInt() override { return true; }
    unsigned int ReadData(double**, unsigned short, unsigned int, QList<QString>*) override { return 0; }
    unsigned int WriteData(double**, unsigned short, unsigned int, QList<QString>*) override { return 0; }
    bool SetUpMeasure() override { return true; }
    bool MeasureData(double**, unsigned short, unsigned int, QList<QString>*) override { return false; }
    bool SetChannelsMaskForLoudnessMeasure(QList<QString>&) override { return false; }

    // Test access to the protected state.
    QList<TId3FrameDecoded>& frames() { return mId3Frames; }
    QList<TDomainAlbumData>& albums() { return mDomainAlbumData; }
    QFile& file() { return mFile; }
    quint64 filePos() const { return mFilePos; }
    quint64 containerSize() const { return mContainerSize; }
    quint64 buffSize() const { return mBuffSize; }
    const unsigned char* buff() const { return mBuff; }
    // Unlike the public setters, this works before Create, as it does not check mCreated.
    void setFormat(unsigned short channels, unsigned short bits, bool floatPoint)
    {
        mChannels = channels;
        mBitDepth = bits;
        mFloatPoint = floatPoint;
    }
    void setDataLen(quint64 bytes) { mDataLen_bytes = bytes; }

    int correctChunksCalls = 0;
};
