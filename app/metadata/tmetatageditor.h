#pragma once

#include "app/input/siso.h"
#include "containers/taudiofilework.h"
#include "engine/records/tcuttedfiles.h"
#include "engine/records/tdomainalbumdata.h"

#include <QImage>
#include <QList>
#include <QString>

// The tag model of one input row: the file's tags as ID3v2 frames whatever
// its container, the metadata editor's per-field choices, the file's
// identity (bound path, current path, edited name) and what the scan found
// (technical values, disc image description, CD album list).
//
// A plain value: copied, assigned and stored by value (the window keeps a
// list of them, the scan works on copies), frame lists shared until one
// side changes them. No locks: a copy is used by the thread that holds it.
//
// Pictures are QImage: the scan fills models in its own thread. A parked
// picture's bytes live in a cache file that no frame deletes; the owner of
// the cache folder clears it (the scan's ClearCache, the window's edit
// cache), so restoring a saved copy never loses a picture it still names.
//
// Files: ReadFile fills the frames by the suffix of the bound path (wav,
// rf64, aiff, aif, dsf, flac; the scan fills DSDIFF and MP3 frames itself); SaveMetadata writes them back through the
// container's tag writer and then gives the file its edited name, which
// must stay in the file's folder. Both read and write the file where it is
// now (the current path), which an earlier Save may have renamed.
class TMetaTagEditor
{
public:
    struct TParams
    {
        QString FileName;                    // full path; becomes the bound path
        quint8 MetadataTextEncoding = 1;     // ID3 text encoding of new frames; 255 keeps each frame's
        bool EncodeId3iTunesCompatible = false;  // ID3v2.3 instead of 2.4
        int MtDataArtworkMaxWidth = 500;     // pixels
        int MtDataArtworkMaxHeight = 500;    // pixels
        QString ArtworkFormat = QStringLiteral("JPG");
        bool ForceNo64bitMarkers = true;     // WAV saving
        bool ID3PreDataChunk = false;        // WAV saving
    };

    // One comment frame.
    struct TDescText
    {
        QString Desc;
        QString Text;
    };

    // The range the artwork limits may take, in pixels.
    static constexpr int MinArtworkSide = 16;
    static constexpr int MaxArtworkSide = 10000;

    TMetaTagEditor() = default;
    TMetaTagEditor(const TMetaTagEditor&) = default;
    TMetaTagEditor& operator=(const TMetaTagEditor&) = default;
    ~TMetaTagEditor();

    // Binds the model to params.FileName; a bound model stays as it is
    // (true either way, so the scan may bind models the window bound).
    bool Create(TParams& params);
    bool Destroy();
    bool IsCreated() const { return mCreated; }

    // Bound models take a value of 16 to 10000 pixels; other values and
    // unbound models leave the limit as it is.
    void SetMaxWidth(int width);
    void SetMaxHeight(int height);

    const TParams& GetParams() const { return mParams; }

    // ---- file identity; empty when unbound ----
    QString GetFilePath() const;       // folder of the bound path
    QString GetFilePathName() const;   // current full path
    QString GetFileName() const;       // file name as edited
    bool SetFileName(QString name);

    // ---- editor choices; -1 when unbound or never chosen ----
    int GetYearAssign() const { return mCreated ? mYearAssign : -1; }
    int GetAlbumAssign() const { return mCreated ? mAlbumAssign : -1; }
    int GetArtistAssign() const { return mCreated ? mArtistAssign : -1; }
    int GetComposerAssign() const { return mCreated ? mComposerAssign : -1; }
    int GetGenreAssign() const { return mCreated ? mGenreAssign : -1; }
    int GetAlbumArtistAssign() const { return mCreated ? mAlbumArtistAssign : -1; }
    int GetArtworkAssign() const { return mCreated ? mArtworkAssign : -1; }
    int GetFileNameAssign() const { return mCreated ? mFileNameAssign : -1; }
    int GetTrackNameAssign() const { return mCreated ? mTrackNameAssign : -1; }
    void SetYearAssign(int v) { if (mCreated) mYearAssign = v; }
    void SetAlbumAssign(int v) { if (mCreated) mAlbumAssign = v; }
    void SetArtistAssign(int v) { if (mCreated) mArtistAssign = v; }
    void SetComposerAssign(int v) { if (mCreated) mComposerAssign = v; }
    void SetGenreAssign(int v) { if (mCreated) mGenreAssign = v; }
    void SetAlbumArtistAssign(int v) { if (mCreated) mAlbumArtistAssign = v; }
    void SetArtworkAssign(int v) { if (mCreated) mArtworkAssign = v; }
    void SetFileNameAssign(int v) { if (mCreated) mFileNameAssign = v; }
    void SetTrackNameAssign(int v) { if (mCreated) mTrackNameAssign = v; }

    // ---- text tags: the first frame of an id ----
    QString GetStringTag(const QString& id) const;
    // Trims the text; sets it in the first frame of the id (an empty text
    // empties it) or appends a frame (not for an empty text: false).
    bool SetStringTag(const QString& id, QString text);
    QList<TDescText> GetStringTags(const QString& id) const;
    void GetComm(QList<TDescText>& list) const { list = GetStringTags(QStringLiteral("COMM")); }

    QString GetTrackName() const { return GetStringTag(QStringLiteral("TIT2")); }
    bool SetTrackName(QString t) { return SetStringTag(QStringLiteral("TIT2"), t); }
    QString GetYear() const { return GetStringTag(QStringLiteral("TYER")); }
    bool SetYear(QString t) { return SetStringTag(QStringLiteral("TYER"), t); }
    QString GetAlbum() const { return GetStringTag(QStringLiteral("TALB")); }
    bool SetAlbum(QString t) { return SetStringTag(QStringLiteral("TALB"), t); }
    QString GetArtist() const { return GetStringTag(QStringLiteral("TPE1")); }
    bool SetArtist(QString t) { return SetStringTag(QStringLiteral("TPE1"), t); }
    QString GetComposer() const { return GetStringTag(QStringLiteral("TCOM")); }
    bool SetComposer(QString t) { return SetStringTag(QStringLiteral("TCOM"), t); }
    QString GetGenre() const { return GetStringTag(QStringLiteral("TCON")); }
    bool SetGenre(QString t) { return SetStringTag(QStringLiteral("TCON"), t); }
    QString GetAlbumArtist() const { return GetStringTag(QStringLiteral("TPE2")); }
    bool SetAlbumArtist(QString t) { return SetStringTag(QStringLiteral("TPE2"), t); }

    // ---- numbering: "7/12" in TRCK and TPOS; -1 when unbound or absent ----
    int GetTrack() const;
    int GetTracks() const;
    bool SetTrack(QString text);
    int GetDisk() const;
    int GetDisks() const;
    bool SetDisk(QString text);

    // ---- files ----
    bool ReadFile();
    bool SaveMetadata();
    bool IsFileRenamed() const { return mCreated && mRenamed; }
    // The last SaveMetadata wrote the tags (whatever became of the name).
    bool IsTagsWritten() const { return mCreated && mTagsWritten; }
    // A tag writer fits the file's container: WAV, RF64, AIFF, DSF, FLAC.
    bool CanWriteTags() const;
    static bool HasTagWriter(const QString& suffix);
    bool RenameFileBack();

    // ---- pictures, by ID3 picture type (3 front cover) ----
    bool GetPixmap(QImage& pixmap, QString& format, char pictureType);
    void SetPixmap(const QImage* pixmap, QString format, char pictureType, QString cacheFolder);
    bool CopyPixmap(TMetaTagEditor& source, char pictureType);
    void MarkID3ForClearCache();

    // ---- what the scan and the table carry ----
    QList<TAudioFileWork::TId3FrameDecoded>& Frames() { return mFrames; }
    const QList<TAudioFileWork::TId3FrameDecoded>& Frames() const { return mFrames; }
    bool IsChanged() const { return mChanged; }
    // Edits the file does not hold yet: a text, the edited name or a
    // picture changed since the tags were read or last saved.
    bool HasUnsavedEdits() const { return mCreated && mUnsaved; }
    // The frames and name now held are what the source gives (the scan
    // fills cue sheets, disc images and CD tracks through the text
    // setters): nothing the file lacks. The changed mark stays.
    void ClearUnsavedEdits() { mUnsaved = false; }
    bool IsTagsRead() const { return mTagsRead; }
    bool IsTagsNotRead() const { return mTagsNotRead; }
    bool IsDiscSource() const { return mDiscSource; }
    void SetDiscSource(bool disc) { mDiscSource = disc; }
    void SetTagsNotRead(bool notRead) { mTagsNotRead = notRead; }
    // Tags filled by a format reader of the scan count as read.
    void SetTagsRead(bool read) { mTagsRead = read; }
    // The SACD disc image description of the model's file, as the metadata
    // scan read it; empty for other inputs. The track dialog edits the
    // Selected flags of its tracks.
    TSISOImgInfo& ISOImgInfo() { return mSISOImgInfo; }
    const TSISOImgInfo& ISOImgInfo() const { return mSISOImgInfo; }
    void SetISOImgInfo(const TSISOImgInfo& info) { mSISOImgInfo = info; }
    QList<TCuttedFiles>& CuttedFiles() { return mCuttedFiles; }
    QList<TDomainAlbumData>& DomainAlbumData() { return mDomainAlbumData; }
    QString& CDDir() { return mCDDir; }
    quint32 GetSampleRate() const { return mSampleRate; }
    quint16 GetBitDepth() const { return mBitDepth; }
    bool IsFloatPoint() const { return mFloatPoint; }
    quint32 GetChannels() const { return mChannels; }
    qint64 GetLength_smpls() const { return mLength_smpls; }
    void SetTechnical(quint32 rate, quint16 bits, bool floatPoint, quint32 channels, qint64 length)
    {
        mSampleRate = rate;
        mBitDepth = bits;
        mFloatPoint = floatPoint;
        mChannels = channels;
        mLength_smpls = length;
    }

private:
    int FirstFrame(const QString& id) const;
    int FirstPicture(char pictureType) const;
    int NumberPart(const QString& id, int part) const;
    bool ParkedPicturesLoad() const;
    bool WriteTags();
    bool ApplyFileName();

    TParams mParams;
    bool mCreated = false;
    QString mSuffix;
    bool mClearCacheMark = false;
    QList<TAudioFileWork::TId3FrameDecoded> mFrames;
    bool mRenamed = false;
    bool mTagsWritten = false;
    int mYearAssign = -1;
    int mAlbumAssign = -1;
    int mArtistAssign = -1;
    int mComposerAssign = -1;
    int mGenreAssign = -1;
    int mAlbumArtistAssign = -1;
    int mArtworkAssign = -1;
    QString mFilePathName;
    QString mFileName;
    int mFileNameAssign = -1;
    int mTrackNameAssign = -1;
    bool mDiscSource = false;
    bool mTagsNotRead = true;
    bool mTagsRead = false;
    bool mChanged = false;
    bool mUnsaved = false;
    TSISOImgInfo mSISOImgInfo;
    QList<TCuttedFiles> mCuttedFiles;
    QList<TDomainAlbumData> mDomainAlbumData;
    QString mCDDir;
    quint32 mSampleRate = 0;          // Hz
    quint16 mBitDepth = 0;            // 1 for DSD
    bool mFloatPoint = false;
    quint32 mChannels = 0;
    qint64 mLength_smpls = -1;        // per channel; -1 until known
};
