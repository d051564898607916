#pragma once

#include "containers/taudiofilework.h"

#include <QList>
#include <QString>

// AIFF and AIFF-C reader and writer. All numbers big-endian.
//
// Reads AIFF (8/16/24/32/64-bit integers) and AIFF-C with the compression
// types "sowt" (little-endian integers), "fl32"/"FL32" and "fl64"/"FL64".
// Writes AIFF with big-endian integers, or AIFF-C "FL32"/"FL64" for floating
// point, laid out FORM, COMM, SSND, "ID3 " (an ID3v2 tag). Chunks with an odd
// payload are followed by a zero pad byte that every enclosing size counts;
// the reader also takes files written without pad bytes.
//
// Sample data larger than 2,147,483,647 bytes cannot be described by the
// 32-bit sizes: a writer given more deletes its file at CloseFile.
class TAiffWork : public TAudioFileWork
{
    Q_OBJECT

public:
    explicit TAiffWork(QObject* parent = nullptr);
    ~TAiffWork() override;

    bool Create(TParams* params, QList<QString>* errs) override;
    bool Destroy() override;
    void SetSampleRate(unsigned int rate) override;
    void SetBitDepth(unsigned short bits) override;
    void SetFloatPointSample(bool floatPoint) override;
    bool OpenFile(bool write, bool readWrite, QList<QString>* errs) override;
    bool CloseFile() override;
    bool CreateChunks() override;
    bool CopyChunksFromAnotherFile(TAudioFileWork* source) override;
    bool ReadChunks(QList<QString>* errs) override;
    bool SaveAllChunksNoData(QList<QString>* errs) override;
    bool CorrectChunks() override;
    bool SetUpMeasureInt() override;
    unsigned int ReadData(double** buffers, unsigned short channels, unsigned int frames,
                          QList<QString>* errs) override;
    unsigned int WriteData(double** buffers, unsigned short channels, unsigned int frames,
                           QList<QString>* errs) override;
    bool SetChannelsMaskForLoudnessMeasure(QList<QString>& labels) override;

    bool ReadAIFFHeader();
    // 0 "FVER", 1 "COMM", 2 "SSND", 3 "MARK", 4 "INST", 5 "MIDI", 6 "AESD",
    // 7 "APPL", 8 "COMT", 9 "NAME", 10 "AUTH", 11 "(c) ", 12 "ANNO",
    // 13 "id3 "/"ID3 ", 14 anything else (also any length but 4).
    static int GetChunkType(const char* id, int len);
    QString GetDataTextChunk(TChunk& chunk, unsigned int& pos);
    static int SwapBytesL(int value);
    static short SwapBytesS(short value);
    // The rate as an 80-bit IEEE extended number, big-endian, into 10 bytes.
    // Exact for every integer rate; 0 gives ten zero bytes and false.
    static bool LongToFloat80bit754(unsigned char* dst, unsigned int rate);
    // The rate of a 10-byte extended number, rounded to whole Hz; 0 for a
    // rate Float80bit754ToRate refuses.
    static unsigned int Float80bit754ToLong(const unsigned char* src);
    // False for NaN, infinities, zero, negative rates and rates that do not
    // fit 32 bits.
    static bool Float80bit754ToRate(const unsigned char* src, unsigned int& rate);
    // Replaces the tag of an existing AIFF/AIFF-C file. Every other chunk
    // and the sample data are copied raw into a unique temporary file beside
    // it, which then replaces the file; on any failure the file is left
    // byte for byte as it was. An empty frame list removes the tag.
    static bool AddOrReplaceID3Data(QString path, QList<TId3FrameDecoded> frames, bool iTunesCompatible,
                                    char textEncoding, int maxWidth, int maxHeight, QString artworkFormat,
                                    QList<QString>* log);

    bool IsAIFC() const { return mCreated && mAIFC; }
    bool IsLittleEndianSamples() const { return mCreated && mLittleEndianSamples; }

private:
    // COMM payload sizes: AIFF, and AIFF-C with its compression type and an
    // empty name.
    static constexpr quint32 kCommAiff = 18;
    static constexpr quint32 kCommAifc = 24;

    // Chunk records keep their sizes big-endian, as they lie in the file.
    static quint32 BigEndianSize(quint32 hostValue);
    static bool IsTagChunk(const char* id);
    // Encodes mId3Frames (with the 16-bit album-title rule) into a new
    // payload; false when there is nothing to write.
    bool EncodeTag(unsigned char*& data, unsigned int& length);
    void FreeChunks();
    void ResetFormat();
    void Fail(QList<QString>* errs, const char* format);
    // First offset >= 12 of the four bytes `id`, or -1.
    qint64 ScanFor(const char* id);
    bool TakeSoundChunk(quint64 chunkStart, quint32 size, QList<QString>* errs);

    bool mAIFC = false;
    bool mLittleEndianSamples = false;
    unsigned char mFormHeader[12] = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F'};
    quint32 mSoundOffset = 0;
    quint32 mSoundBlockSize = 0;
};
