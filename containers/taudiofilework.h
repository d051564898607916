#pragma once

#include "taudiometatags.h"
#include "tid3framedecoded.h"

#include "engine/tdomainalbumdata.h"
#include "engine/tfilemeasurements.h"
#include "engine/tmeasure1770.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>

// Abstract base of every audio container reader and writer (WAV/RF64, AIFF,
// DSF). Holds what every container has: opening parameters, format, the open
// file, the raw chunk list, the decoded tag frames, the companion CDDB album
// entries and a conversion buffer; supplies the shared chunk I/O, the ID3v2
// codec, the CDDB reader and the file-name sanitisers.
//
// Samples cross the interface as planar doubles, one buffer per channel, at
// mFullScale (2^(bits-1) for integers, 1.0 for floating point).
//
// A file object belongs to the thread that created it and takes no locks.
class TAudioFileWork : public QObject
{
    Q_OBJECT

public:
    using TId3FrameDecoded = ::TId3FrameDecoded;

    // How a file object is opened or created; the format is set afterwards.
    struct TParams
    {
        QString FileName;
        QList<TId3FrameDecoded> Id3Frames;  // frames handed to a writer
        quint8 MetadataTextEncoding = 1;    // 0 Latin-1, 1 UTF-16+BOM, 2 UTF-16BE, 3 UTF-8, 255 keep each frame's
        bool ForceUnknownChunks = false;
        bool ForceNoId3 = false;            // no tag written, no metadata merged, no CDDB read
        bool ForceNoAllChunks = false;
        bool DirectCopy = false;            // DSF: copy 1-bit input without modulation
        bool EncodeId3iTunesCompatible = false;  // ID3v2.3 instead of ID3v2.4
        QString CachePath;
        bool OnlyMeasure = false;
        bool LoudR128 = false;
        double DSDOutputAtt_dB = 0.0;
        QString CDDBFile;                   // read instead of the one beside the file
        int MtDataArtworkMaxWidth = -1;     // -1 = keep pictures as they are
        int MtDataArtworkMaxHeight = -1;
        QString ArtworkFormat = QStringLiteral("JPG");
        bool StepDelay = false;             // debug slow-down
        int StepDelay_ms = 40000;
    };

    // One chunk held in memory. Data is array-new'ed by ReadChunkData or
    // CreateChunkData; copies of the record share the pointer, and the
    // containers free payloads when they clear their chunk lists.
    struct TChunk
    {
        char Id[4] = {0, 0, 0, 0};
        quint32 Size = 0;                   // payload bytes, header excluded
        unsigned char* Data = nullptr;      // null for sample data and empty chunks
    };

    // The 8-byte header written by SaveChunkHeader. Size is written as it
    // lies in memory: the caller stores it in the container's byte order
    // (little-endian for RIFF, big-endian for AIFF).
    struct TChunkHeader
    {
        char Id[4] = {0, 0, 0, 0};
        quint32 Size = 0;
    };

    // ID3v2.3/2.4 frame header as it lies in the tag.
    struct TId3FrameHeader
    {
        char Id[4];
        unsigned char Size[4];      // most significant first; synchsafe in 2.4
        unsigned char Flags[2];
        static bool isValidFrame(const TId3FrameHeader* header);
    };

    explicit TAudioFileWork(QObject* parent = nullptr);
    ~TAudioFileWork() override;

    // ---- virtual operations (containers override) ----
    virtual bool Create(TParams* params, QList<QString>* errs) = 0;
    virtual bool Destroy();
    virtual void SetSampleRate(unsigned int rate) = 0;
    virtual unsigned short GetBitDepth();
    virtual void SetBitDepth(unsigned short bits) = 0;
    virtual bool IsFloatPointSample();
    virtual void SetFloatPointSample(bool floatPoint) = 0;
    virtual bool SetId3Tags(QList<TId3FrameDecoded>& frames, bool replace);
    virtual unsigned short GetChannels();
    virtual void SetChannels(unsigned short channels);
    virtual bool OpenFile(bool write, bool readWrite, QList<QString>* errs) = 0;
    virtual bool CloseFile() = 0;
    virtual bool CreateChunks() = 0;
    virtual bool CopyChunksFromAnotherFile(TAudioFileWork* source) = 0;
    virtual bool ReadChunks(QList<QString>* errs) = 0;
    virtual bool SaveAllChunksNoData(QList<QString>* errs) = 0;
    virtual unsigned int GetBlockForRead_smpls();
    virtual void TruncBuff();
    virtual bool CorrectChunks() = 0;
    virtual void SetUpMeasureInt() = 0;
    virtual unsigned int ReadData(double** buffers, unsigned short channels, unsigned int frames,
                                  QList<QString>* errs) = 0;
    virtual unsigned int WriteData(double** buffers, unsigned short channels, unsigned int frames,
                                   QList<QString>* errs) = 0;
    virtual void SetUpMeasure() = 0;
    virtual bool MeasureData(double** buffers, unsigned short channels, unsigned int frames,
                             QList<QString>* errs) = 0;
    virtual bool SetChannelsMaskForLoudnessMeasure(QList<QString>& labels) = 0;
    virtual quint64 GetDataLen_smpls();

    // ---- plain getters ----
    unsigned int GetSampleRate() const;
    quint64 GetDataLen_bytes() const;
    bool IsRF64() const;
    int GetSampleType() const;
    QList<TId3FrameDecoded> GetID3Frames() const;
    qint64 GetFileSize() const;

    // ---- chunk payload I/O at the current file position ----
    bool ReadChunkData(TChunk& chunk, QList<QString>* errs);
    bool CreateChunkData(TChunk& chunk, const void* src, unsigned long n, QList<QString>* errs);
    bool AddNewChunk(TChunk& chunk);
    quint64 ReadAllData(unsigned char* p, unsigned long n, QList<QString>* errs);
    quint64 WriteAllData(const unsigned char* p, unsigned long n, QList<QString>* errs);
    bool SaveChunkHeader(const TChunkHeader* header);
    bool SaveChunkData(const void* p, unsigned int n);
    bool ResizeBuff(unsigned long frames);

    static void Mul64x2u(unsigned int& lo, unsigned int& hi, double factor);
    static QString MessageMake(QString format, QString arg);

    // ---- tags ----
    bool SetStringTag(QString id, QString text);
    bool CorrectingMetadata(QList<TId3FrameDecoded>& frames, bool overwrite);

    // ---- file names ----
    static QString NormalizeForFullFilePathName(QString s);
    static QString NormalizeForFileName(QString s);
    static QString RemoveLastDotAndTrim(QString s);
    static int GetFileType(QString path);

    // ---- ID3v2 codec (taudiofilework_id3decode.cpp, _id3encode.cpp) ----
    bool DecodeId3Tag(QList<TId3FrameDecoded>& frames, const unsigned char* tag, unsigned int length,
                      QString& err);
    static bool DecodeId3v2_0Frames(QList<TId3FrameDecoded>& frames, const unsigned char* p,
                                    unsigned int length);
    static bool ParseTextFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size);
    static bool ParseTXXXFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size);
    static bool ParseURLFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size);
    static bool ParseWXXXFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size);
    static bool ParseCommFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size);
    static bool ParseApicFrame(TId3FrameDecoded& frame, const unsigned char* payload, unsigned int size);
    void FrameLog(TId3FrameDecoded& frame);
    static bool EncodeId3Tag(unsigned char*& out, unsigned int& outLength, QList<TId3FrameDecoded>& frames,
                             bool iTunesCompatible, char textEncoding, int maxWidth, int maxHeight,
                             QString artworkFormat);
    bool GetID3TagFromFile(QByteArray& tag, QString path, QString& err);

    // ---- companion CDDB text files (taudiofilework_cddb.cpp) ----
    bool CopyChunkListDataToID3(QList<TId3FrameDecoded>& frames, TAudioMetatags tags);
    bool ReadMultiCDDB(QString audioFile, QString cddbFile);
    void ReadCDDBMetatags(QString path);
    static QString ParseFileInfoStr(QString line, QString key);
    static QString ParseFileInfoTTitleStr(QString line, int& index);
    bool GetDomainAlbumData(QList<TDomainAlbumData>& list);

signals:
    void onLogMessage(QString Message, QDateTime DateTime);

protected:
    void Log(const QString& message);
    void StepPause();

    bool mCreated = false;
    TParams mParams;
    quint64 mListChunkPos = 0;
    quint64 mId3ChunkPos = 0;
    quint64 mId3ChunkFullSize = 0;
    quint64 mListChunkFullSize = 0;
    TAudioMetatags mMetatags;
    QList<TId3FrameDecoded> mId3Frames;
    QList<TDomainAlbumData> mDomainAlbumData;
    QString mClassName;
    quint64 mClippedSamples = 0;
    quint32 mSampleRate = 0;
    quint16 mBitDepth = 0;
    bool mFloatPoint = false;
    bool mRF64 = false;
    quint16 mChannels = 0;
    quint32 mChannelMask = 0;
    QFile mFile;
    bool mOpenedForWrite = false;
    bool mReadWrite = false;
    int mSampleType = 0;
    unsigned char* mBuff = nullptr;
    quint64 mBuffSize = 0;
    quint64 mDataLen_bytes = 0;
    quint64 mDataRead_bytes = 0;
    quint64 mDataEnd_bytes = 0;
    quint64 mContainerSize = 0;
    quint64 mFilePos = 0;
    QList<TChunk> mChunks;
    bool mFormatTaken = false;
    TMeasure1770 mMeter;
    double mFullScale = 0.0;
    QList<TFileMeasurements> mMeasurements;
};
