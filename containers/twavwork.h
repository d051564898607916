#pragma once

#include "containers/taudiofilework.h"

#include <QByteArray>
#include <QList>
#include <QString>

// WAV container, with RF64 (64-bit sizes in a "ds64" chunk) and the
// broadcast-wave "bext" chunk. Reads and writes; the sample data are
// interleaved little-endian frames of 8-bit unsigned (offset 128), 16/24/32/
// 64-bit signed integers or 32/64-bit IEEE floats.
//
// Files are split as every container's (see TAudioFileWork), plus
// twavwork_bext.cpp for the bext chunk only WAV has.
//
// Layout written: header, 28-byte placeholder (JUNK, or ds64 for RF64), fmt,
// r64m (48,000 bytes, unless switched off), chunks taken from the source,
// [LIST, ID3 when ID3PreDataChunk], data, [LIST, ID3]. Every odd-sized chunk is
// followed by a zero pad byte that all sizes count. PlainHeader leaves out the
// placeholder and the r64m chunk.
class TWavWork : public TAudioFileWork
{
    Q_OBJECT

public:
    enum TChunkType {
        ctFmt = 0, ctSmpl, ctCue, ctLabl, ctPlst, ctBext, ctData, ctDs64, ctJunk, ctR64m, ctList, ctId3,
        ctDgda, ctOther
    };

    // Fixed part of a bext chunk, 602 bytes in the file (little-endian, packed
    // fields; see ToBytes / FromBytes). Texts are UTF-8, zero-filled after
    // their end, without terminator when they fill the field.
    struct TBextChunkForFileRead
    {
        unsigned char Description[256] = {};
        unsigned char Originator[32] = {};
        unsigned char OriginatorReference[32] = {};
        unsigned char OriginationDate[10] = {};   // "yyyy-MM-dd"
        unsigned char OriginationTime[8] = {};    // "hh:mm:ss"
        quint32 TimeReferenceLow = 0;             // samples since midnight, low 32 bits
        quint32 TimeReferenceHigh = 0;
        quint16 Version = 0;
        unsigned char UMID[64] = {};
        qint16 LoudnessValue = 0;                 // hundredths of LUFS
        qint16 LoudnessRange = 0;                 // hundredths of LU
        qint16 MaxTruePeakLevel = 0;              // hundredths of dB
        qint16 MaxMomentaryLoudness = 0;          // hundredths of LUFS
        qint16 MaxShortTermLoudness = 0;          // hundredths of LUFS
        unsigned char Reserved[180] = {};

        static constexpr int kSize = 602;
        void ToBytes(unsigned char* out) const;         // kSize bytes
        void FromBytes(const unsigned char* in);        // kSize bytes
    };

    // One 320-byte entry of an r64m chunk (little-endian in the file).
    struct TMarkerEntry64
    {
        quint32 Flags = 0;
        quint32 SampleOffsetLow = 0;
        quint32 SampleOffsetHigh = 0;
        quint32 ByteOffsetLow = 0;
        quint32 ByteOffsetHigh = 0;
        quint32 IntraSmplOffsetLow = 0;
        quint32 IntraSmplOffsetHigh = 0;
        char Label[256] = {};
        quint32 LablChunkIdentifier = 0;
        unsigned char VendorAndProduct[16] = {};
        quint32 UserData[4] = {};

        static constexpr int kSize = 320;
        void ToBytes(unsigned char* out) const;
        void FromBytes(const unsigned char* in);
    };

    struct TParams : public TAudioFileWork::TParams
    {
        bool BWFEnabled = false;        // keep or write bext chunks
        bool BWFCreate = false;         // create one when the source has none
        bool BWFRewrite = false;        // replace a source chunk's fixed part by the template
        quint16 BWFVersion = 1;         // 2 and above carry loudness values
        TBextChunkForFileRead BextTemplate;
        QString BWFProcessCode;         // T= item of the coding history
        bool Force32bitFormat = false;  // plain RIFF, never RF64
        bool ForceNo64bitMarkers = false;
        bool ID3PreDataChunk = false;   // LIST and ID3 before the data chunk
        // For outside encoders: header, fmt first, then the rest; no
        // placeholder, no r64m, never RF64 (as Force32bitFormat). Some
        // encoders look for "fmt " right after the header and refuse
        // anything else.
        bool PlainHeader = false;
    };

    // Where a chunk lies in the file as read, dropped chunks included.
    struct TChunkPlace
    {
        char Id[4] = {0, 0, 0, 0};
        quint64 HeaderPos = 0;  // offset of the 8-byte header
        quint64 Size = 0;       // payload bytes (the 64-bit length for RF64 data)
        quint64 End = 0;        // offset after the payload and its pad byte
    };

    TWavWork();
    explicit TWavWork(QString fileName);
    ~TWavWork() override;

    bool Create(TAudioFileWork::TParams* params, QList<QString>* errs) override;
    bool Destroy() override;
    void SetSampleRate(unsigned int rate) override;
    void SetBitDepth(unsigned short bits) override;
    void SetFloatPointSample(bool floatPoint) override;
    void SetChannels(unsigned short channels) override;
    // A speaker mask other than the default of the channel count (after
    // SetChannels, which resets it); written into a 40-byte fmt.
    void SetChannelMask(quint32 mask);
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
    // Sample data as it lies in the file, for copies between two files of
    // the same sample type and channel count: whole interleaved frames of
    // FrameBytes() bytes, no conversion, no meter, no clip count. Both return
    // the whole frames moved; writing keeps the sticky I/O error rules.
    unsigned int FrameBytes() const;
    unsigned int ReadRawFrames(unsigned char* out, unsigned int frames);
    unsigned int WriteRawFrames(const unsigned char* in, unsigned int frames, QList<QString>* errs);
    bool SetChannelsMaskForLoudnessMeasure(QList<QString>& labels) override;

    bool ReadRIFFHeader(QList<QString>* errs);
    static TChunkType GetChunkType(const char* code, int length);
    int FindChunk(TChunkType type);
    bool ReplaceFmtChunkTo40bit(int index);
    bool SaveRIFFHeader();
    void SetDefaultChannelMask();
    bool SaveJunkDummy() { return true; }
    bool SaveMarkers64(QList<TMarkerEntry64>*) { return true; }
    static quint32 DefaultChannelMask(unsigned channels);

    // ---- LIST/INFO (forwarded to TListInfoChunk) ----
    static bool AppendListTag(QByteArray& payload, QString id, QString text, bool software);
    bool EncodeListChunk(TChunk& chunk);
    static bool EncodeListChunk(TChunk& chunk, QList<TId3FrameDecoded>& frames);
    void ID3toListSource(QList<TId3FrameDecoded>& frames);
    bool DecodeListChunk(TChunk& chunk);

    // ---- bext (twavwork_bext.cpp) ----
    bool CreateBextChunk(TChunk& chunk, TBextChunkForFileRead tmpl, QString history, QList<QString>* errs);
    bool ModifyBextChunk(TChunk* chunk, TBextChunkForFileRead* tmpl, QString line, QList<QString>* errs);
    QString CreateCodingHistory();
    static QString ConvertBWFStrToQString(const unsigned char* src, unsigned long width);
    static bool ConvertQStringToBWFStr(unsigned char* dst, unsigned long width, QString text);
    static bool ConvertQByteArrayToBWFUMID(unsigned char* dst, unsigned long len, QByteArray bytes);
    static QString ConvertBWFUMIDToStr(const unsigned char* src, unsigned long len);
    static bool ConvertStrToBWFUMID(unsigned char* dst, unsigned long len, QString text);
    // Stamps the template with the current UTC date and time; the time
    // reference is in samples since midnight at `sampleRate`.
    static void StampBext(TBextChunkForFileRead& tmpl, quint32 sampleRate);

    // ---- tag rewrite of an existing file (twavwork_tagrewrite.cpp) ----
    static bool ID3IsLast(TWavWork* work);
    static bool LISTIsPreLast(TWavWork* work);
    static bool AddOrReplaceID3Data(QString fileName, QList<TId3FrameDecoded> frames, bool iTunesCompatible,
                                    char textEncoding, int artworkMaxWidth, int artworkMaxHeight,
                                    QString artworkFormat, bool forceNo64bitMarkers, bool id3PreDataChunk,
                                    QList<QString>* errors);

    // ---- inspection ----
    // Frames the data chunk's size (or ds64) claims, before the reader holds
    // the length to what the file contains: a reader of a file this program
    // wrote itself tells a cut file from a complete one by it.
    quint64 GetDeclaredDataLen_smpls() const;
    const QList<TChunkPlace>& ChunkLayout() const { return mLayout; }
    const QList<TMarkerEntry64>& Markers() const { return mMarkers; }
    const QList<TChunk>& Chunks() const { return mChunks; }

    // Test seam, per thread: the largest value a 32-bit size field may hold
    // (default 0xFFFFFFFF). A file whose total size reaches it becomes RF64;
    // with Force32bitFormat sizes above it saturate at it. 0 restores the
    // default.
    static void SetSize32LimitForTest(quint64 limit);
    static quint64 Size32Limit();

private:
    struct TRiffHeader
    {
        char Id[4];
        quint32 Size;
        char Form[4];
    };

    bool ReadChunksInt(QList<QString>* errs);
    void FreeChunks();
    void RemoveChunkAt(int index);
    bool InsertChunk(int index, const char* id, const void* payload, quint32 size);
    bool EncodeTagChunks(TChunk& list, TChunk& id3);
    bool MakeR64mPayload(TChunk& chunk);
    bool MakeDs64Payload(TChunk& chunk);
    void UpdateBextLoudness(TChunk& chunk);
    bool CloseUpdate();
    // A new bext chunk for a source without one, when BWFCreate asks for it;
    // false only when the loudness meter it needs cannot be set up.
    bool AddNewBextIfAsked();
    bool TakeFormatFromFmt(const TChunk& chunk, bool report, QList<QString>* errs);
    // Sub-formats of a 40-byte fmt chunk (offset 24), the GUID bytes as
    // stored in the file: PCM 00000001-0000-0010-8000-00AA00389B71 and IEEE
    // float 00000003-... With tag 0xFFFE only this GUID tells float from
    // integer samples of the same width.
    static constexpr unsigned char kPcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    static constexpr unsigned char kFloatSubformat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                          0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    void ResetFormatAndLists();

    QList<TMarkerEntry64> mMarkers;
    TParams mWavParams;
    TRiffHeader mRiffHeader = {{'R', 'I', 'F', 'F'}, 0, {'W', 'A', 'V', 'E'}};
    bool mClosing = false;
    QList<TChunkPlace> mLayout;          // every chunk as read, in file order
    quint64 mDs64PayloadPos = 0;         // offset of the honoured ds64 payload, 0 when none
    unsigned char mDs64Body[28] = {};    // that payload as read
    quint64 mDataHeaderPos = 0;          // offset of the data chunk header as read
    quint64 mDeclaredDataLen_bytes = 0;  // the data length the header claims, unclamped
    bool mTrailingLeftOut = false;       // Force32bitFormat overflow: chunks after the data not written
};
