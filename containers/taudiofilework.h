#pragma once

#include "containers/tid3framedecoded.h"
#include "engine/dsp/tmeasure1770.h"
#include "engine/records/taudiometatags.h"
#include "engine/records/tdomainalbumdata.h"
#include "engine/records/tfilemeasurements.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>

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
//
// Every container's code is split the same way: <class>.cpp (life cycle,
// opening, the chunk walk, reading samples), <class>_write.cpp (format set-up
// and structure of a new file, writing samples, the close),
// <class>_tagrewrite.cpp (replacing the tags of an existing file),
// <class>_measure.cpp (loudness hooks).
//
// Shared mechanisms every container uses (taudiofilework_io.cpp,
// taudiofilework_samples.h, taudiofilework_measure.cpp):
//
// - Sticky I/O error. Every failed or short write and every failed seek of
//   header, chunk or sample data goes through WriteFileBytes / SeekFile /
//   SaveChunkHeader / SaveChunkData / SaveChunkPad / WriteAllData and sets
//   mIoError (the first message is kept). It stays set until the next file is
//   opened (ClearIoError). CloseFile, WriteData and SaveAllChunksNoData of a
//   container return false / 0 while it is set, so a short file is never
//   reported as success. Files written by containers are opened
//   QIODevice::Unbuffered so that a failure shows at the write that caused it.
// - Pad bytes. A chunk with an odd payload size is followed by one zero byte
//   that is not part of its size but is counted in every enclosing size
//   (PaddedSize, SaveChunkPad). Readers call SkipPadByte after an odd payload:
//   the byte is skipped unless the next four bytes already form a plausible
//   chunk id (four bytes 0x20..0x7E), which is what files written without pad
//   bytes look like.
// - Declared data length against the file: ClampDataLenToFile gives the part
//   of a declared sample-data length that the file really holds.
// - Sample conversion: one template kernel per stored type
//   (taudiofilework_samples.h), reached through EncodeSamples / DecodeSamples
//   with a switch per block. Integers round half away from zero and clamp to
//   their range; NaN is written as 0 and infinities clamp (integers to their
//   bounds, floats to +-1.0); every clamped, NaN or infinite sample and every
//   float outside -1.0..1.0 counts as clipped.
// - Replacing a file through a copy: ReplaceFileThroughCopy writes a unique
//   temporary file in the target's folder with the target's permissions,
//   checks its length, and renames it over the target (rename(2)); on any
//   failure the temporary file is removed and the target is untouched.
//   CopyFileBytes copies a byte range raw with a length check.
// - Loudness hooks: InitMeasure, MeasureData (shared by every container) with
//   its level statistics MeasureLevels, GetFileMeasurementsByCh,
//   GetLoudnessParams.
//
// Test seam: SetWriteFailAfterForTest(n) lets the writes of the calling thread
// that go through the helpers above move n more bytes and then fail as a full
// disk would (-1 switches it off). Tests that need the kernel's own failure
// use a child process with RLIMIT_FSIZE instead.
class TAudioFileWork : public QObject
{
    Q_OBJECT

public:
    using TId3FrameDecoded = ::TId3FrameDecoded;

    // How a file object is opened or created; the format is set afterwards.
    // Containers extend it (TWavWork::TParams); the virtual destructor lets
    // Create tell which record it was handed.
    struct TParams
    {
        TParams() = default;
        TParams(const TParams&) = default;
        TParams(TParams&&) = default;
        TParams& operator=(const TParams&) = default;
        TParams& operator=(TParams&&) = default;
        virtual ~TParams() = default;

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
    virtual bool SetUpMeasureInt() = 0;
    virtual unsigned int ReadData(double** buffers, unsigned short channels, unsigned int frames,
                                  QList<QString>* errs) = 0;
    virtual unsigned int WriteData(double** buffers, unsigned short channels, unsigned int frames,
                                   QList<QString>* errs) = 0;
    // Sets up the measuring of a created object (false when not created);
    // what is measured is the container's SetUpMeasureInt.
    virtual bool SetUpMeasure();
    // A measuring pass: feeds the loudness meter (when measuring R128) and
    // the level statistics; false when not created or the channels differ.
    virtual bool MeasureData(double** buffers, unsigned short channels, unsigned int frames,
                             QList<QString>* errs);
    virtual bool SetChannelsMaskForLoudnessMeasure(QList<QString>& labels) = 0;
    virtual quint64 GetDataLen_smpls();

    // ---- plain getters ----
    unsigned int GetSampleRate() const;
    quint64 GetDataLen_bytes() const;
    bool IsRF64() const;
    // "TWavWork", "TAiffWork", "TDSFFileWork".
    QString GetClassName() const { return mClassName; }
    // 1..4: 16/24/32/64-bit integer, 5/6: 32/64-bit float, 7: 8-bit
    // integer, 0: anything else (16/24-bit float, 40-bit, ...).
    int GetSampleType() const;
    QList<TId3FrameDecoded> GetID3Frames() const;
    qint64 GetFileSize() const;
    // Samples clipped, NaN or infinite while writing since the object was created.
    quint64 GetClippedSamples() const { return mClippedSamples; }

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

    // ---- sticky I/O error, pad bytes, data length (taudiofilework_io.cpp) ----
    bool HasIoError() const { return mIoError; }
    QString IoErrorText() const { return mIoErrorText; }
    // True for four bytes 0x20..0x7E: what a chunk id looks like.
    static bool IsPlausibleChunkId(const unsigned char* id4);
    // Payload size plus the pad byte of an odd payload.
    static quint64 PaddedSize(quint64 payloadSize) { return payloadSize + (payloadSize & 1u); }
    // Thread-local: -1 off; else the bytes that may still be written before
    // every write through the helpers fails.
    static void SetWriteFailAfterForTest(qint64 bytes);

    // ---- samples (taudiofilework_samples.h) ----
    // Bytes per stored sample of a sample type code, 0 for code 0.
    static unsigned BytesPerSample(int sampleType);
    // Interleaves and converts `frames` frames of planar doubles into `out`
    // (frames x channels x BytesPerSample bytes). 8-bit samples are stored
    // unsigned with offset 128 (WAV) or signed (AIFF); multi-byte samples
    // little- or big-endian. Returns the samples counted as clipped.
    static quint64 EncodeSamples(int sampleType, bool bigEndian, bool unsigned8, double* const* buffers,
                                 unsigned channels, unsigned frames, unsigned char* out);
    // The reverse: stored values, unscaled, into planar doubles.
    static void DecodeSamples(int sampleType, bool bigEndian, bool unsigned8, const unsigned char* in,
                              unsigned channels, unsigned frames, double* const* buffers);

    // ---- replacing a file through a copy (taudiofilework_io.cpp) ----
    // `fill` writes the whole new content to `out` (positioned at 0) and sets
    // `expectedSize`; false or a file of another length abandons the copy.
    using TFillCopy = std::function<bool(QFile& out, quint64& expectedSize, QString& err)>;
    static bool ReplaceFileThroughCopy(const QString& target, const TFillCopy& fill, QString* err);
    // Copies `length` bytes from `offset` of `from` to the current position
    // of `to`; false on any short read or write.
    static bool CopyFileBytes(QFile& from, quint64 offset, quint64 length, QFile& to, QString* err);

    // ---- loudness hooks (taudiofilework_measure.cpp) ----
    bool InitMeasure();
    bool GetFileMeasurementsByCh(QList<TFileMeasurements>& out);
    TGateLoudness1770::TLoudnessParams GetLoudnessParams();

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
    // Forgets the format before a writer builds its structure anew.
    void ClearFormat();

    // Sticky I/O error (see the class comment). SetIoError keeps the first text.
    void SetIoError(const QString& what);
    void ClearIoError();
    // Seeks mFile; a failure sets the sticky error.
    bool SeekFile(quint64 pos);
    // Writes all n bytes at the current position; a short write sets the
    // sticky error and returns false.
    bool WriteFileBytes(const void* p, quint64 n);
    // Writes the zero pad byte after an odd payload and counts it in
    // mContainerSize and mFilePos; nothing for an even payload.
    bool SaveChunkPad(quint64 payloadSize);
    // After a payload of `payloadSize` bytes read at the current position:
    // skips the pad byte of an odd payload unless the next four bytes already
    // form a plausible chunk id. Returns the bytes skipped (0 or 1).
    quint64 SkipPadByte(quint64 payloadSize);
    // The part of `declared` sample-data bytes from offset `dataStart` that
    // the open file really holds.
    quint64 ClampDataLenToFile(quint64 dataStart, quint64 declared) const;
    // Level statistics of MeasureData: one entry per channel on the first
    // call, then Max/Min/Sum/Count per channel.
    void MeasureLevels(double* const* samples, unsigned short channels, unsigned int count);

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
    bool mIoError = false;
    QString mIoErrorText;
};
