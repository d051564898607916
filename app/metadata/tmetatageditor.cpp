/*
 * Keeps one audio file's tags in memory as a list of ID3 frames, lets callers edit texts and
 * pictures there, and puts the result back into the file. Create binds the model to a path,
 * ReadFile picks a container reader by that path's suffix and remembers the suffix, and WriteTags
 * later picks the writer by it, so a read has to come before a save. The setters work on the first
 * frame that matches an id or a picture type. SaveMetadata writes the tags and then gives the file
 * its edited name. The unsaved mark ties these together: edits raise it, a successful read or save
 * lowers it.
 */
#include "app/metadata/tmetatageditor.h"
#include "app/metadata/thirtytwobit.h"

#include "containers/taiffwork.h"
#include "containers/tdsffilework.h"
#include "containers/tflacmetadatafileaccess.h"
#include "containers/twavwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

using TFrame = TAudioFileWork::TId3FrameDecoded;

bool InArtworkRange(int side)
{
    return side >= TMetaTagEditor::MinArtworkSide && side <= TMetaTagEditor::MaxArtworkSide;
}

// A part of "7/12": a base-10 int; 0 when it is none or does not fit.
int NumberOf(const QString& part)
{
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}

// Reads the tags of a WAV, AIFF or DSF file; false leaves `frames` as it was.
bool ReadContainer(TAudioFileWork& work, TAudioFileWork::TParams& params, QList<TFrame>& frames)
{
    // A failed Create returns at once, but a failed open still goes through CloseFile and Destroy.
    // The frames are taken while the file is still open.
    if (!work.Create(&params, nullptr))
        return false;
    const bool ok = work.OpenFile(false, false, nullptr);
    if (ok)
        frames = work.GetID3Frames();
    work.CloseFile();
    work.Destroy();
    return ok;
}

// A name the file can take without leaving its folder.
bool IsPlainFileName(const QString& name)
{
    // The name is later joined to the folder with a slash, so "..", "a/b" or an empty name would
    // point somewhere other than a file in that folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Writable for this process, and not made read-only by its owner (which
// root could write anyway).
bool IsWritableFile(const QString& path)
{
    const QFileInfo info(path);
    const QFileDevice::Permissions anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                              | QFileDevice::WriteOther;
    // Both tests are needed: for root, isWritable is true even on a file with mode 0444, and the
    // missing write bits are what turns it down.
    return info.isWritable() && (info.permissions() & anyWrite) != 0;
}

} // namespace

TMetaTagEditor::~TMetaTagEditor()
{
    // Runs for each copy of the model that goes out of scope, so Destroy may reset this object's
    // own flags but must not touch anything that copies share, such as cache files.
    Destroy();
}

bool TMetaTagEditor::Create(TParams& params)
{
    if (mCreated)
        return true;
    mParams = params;
    // Three names are kept apart from here on: mParams.FileName stays the bound path,
    // mFilePathName follows the file through renames, and mFileName is the name wanted by the
    // user. For "/music/01.wav" the last one starts as "01.wav".
    mFileName = QFileInfo(params.FileName).fileName();
    mFilePathName = params.FileName;
    mYearAssign = -1;
    mAlbumAssign = -1;
    mArtistAssign = -1;
    mComposerAssign = -1;
    mGenreAssign = -1;
    mAlbumArtistAssign = -1;
    mArtworkAssign = -1;
    mFileNameAssign = -1;
    mTrackNameAssign = -1;
    mRenamed = false;
    mTagsWritten = false;
    mChanged = false;
    mUnsaved = false;
    mClearCacheMark = false;
    mDiscSource = false;
    mTagsNotRead = true;
    mTagsRead = false;
    mCreated = true;
    return true;
}

bool TMetaTagEditor::Destroy()
{
    // A marked model would hand its parked pictures their files back here;
    // frames never delete cache files (the folder's owner clears them), so
    // there is nothing to undo.
    mCreated = false;
    mClearCacheMark = false;
    mDiscSource = false;
    mTagsNotRead = true;
    mTagsRead = false;
    mChanged = false;
    return true;
}

void TMetaTagEditor::SetMaxWidth(int width)
{
    if (mCreated && InArtworkRange(width))
        mParams.MtDataArtworkMaxWidth = width;
}

void TMetaTagEditor::SetMaxHeight(int height)
{
    if (mCreated && InArtworkRange(height))
        mParams.MtDataArtworkMaxHeight = height;
}

// ---- file identity ----

QString TMetaTagEditor::GetFilePath() const
{
    return mCreated ? QFileInfo(mParams.FileName).path() : QString();
}

QString TMetaTagEditor::GetFilePathName() const
{
    return mCreated ? mFilePathName : QString();
}

QString TMetaTagEditor::GetFileName() const
{
    return mCreated ? mFileName : QString();
}

bool TMetaTagEditor::SetFileName(QString name)
{
    if (!mCreated)
        return false;
    // Going back to the earlier name does not lower the mark again. The name is taken unchecked
    // here; ApplyFileName judges it when saving.
    if (name != mFileName)
        mUnsaved = true;
    mFileName = name;
    return true;
}

// ---- text tags ----

int TMetaTagEditor::FirstFrame(const QString& id) const
{
    for (int i = 0; i < mFrames.size(); ++i)
        if (mFrames[i].Id == id)
            return i;
    return -1;
}

QString TMetaTagEditor::GetStringTag(const QString& id) const
{
    const int i = FirstFrame(id);
    // A missing frame and a frame with an empty text look the same to the caller.
    return i < 0 ? QString() : mFrames[i].Text;
}

bool TMetaTagEditor::SetStringTag(const QString& id, QString text)
{
    const QString trimmed = text.trimmed();
    const int i = FirstFrame(id);
    if (i >= 0) {
        // Compared after trimming, so setting " Blue " over a stored "Blue" is no edit and raises
        // no mark.
        if (mFrames[i].Text != trimmed) {
            mFrames[i].Text = trimmed;
            // mChanged stands for text edits alone; a new file name or picture raises just
            // mUnsaved.
            mChanged = true;
            mUnsaved = true;
        }
        return true;
    }
    // Clearing a tag the file never had must not add an empty frame to it.
    if (text.isEmpty())
        return false;
    TFrame frame;
    frame.Id = id;
    frame.Text = trimmed;
    // 255 means that frames keep their own encoding, but a new frame has none to keep, so it
    // starts with 0.
    frame.TextEncoding = static_cast<char>(mParams.MetadataTextEncoding == 255 ? 0 : mParams.MetadataTextEncoding);
    mFrames.append(frame);
    mChanged = true;
    mUnsaved = true;
    return true;
}

QList<TMetaTagEditor::TDescText> TMetaTagEditor::GetStringTags(const QString& id) const
{
    QList<TDescText> list;
    for (const TFrame& f : mFrames)
        if (f.Id == id)
            list.append({f.Description, f.Text});
    return list;
}

// ---- numbering ----

int TMetaTagEditor::NumberPart(const QString& id, int part) const
{
    // Returns -1 for a part that is not there and 0 for one that is there but is no number. "7/12"
    // gives 7 and 12; "7" gives 7 and -1; "/12" gives -1 and 12; "x/12" gives 0 and 12.
    if (!mCreated)
        return -1;
    const QString text = GetStringTag(id);
    if (text.isEmpty())
        return -1;
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() == 1)
        return part == 0 ? NumberOf(text) : -1;
    // The split gave at least two parts, so index 0 or 1 is in range; a third part, as in "1/2/3",
    // is ignored.
    const QString& p = parts[part];
    return p.isEmpty() ? -1 : NumberOf(p);
}

int TMetaTagEditor::GetTrack() const { return NumberPart(QStringLiteral("TRCK"), 0); }
int TMetaTagEditor::GetTracks() const { return NumberPart(QStringLiteral("TRCK"), 1); }
int TMetaTagEditor::GetDisk() const { return NumberPart(QStringLiteral("TPOS"), 0); }
int TMetaTagEditor::GetDisks() const { return NumberPart(QStringLiteral("TPOS"), 1); }

bool TMetaTagEditor::SetTrack(QString text)
{
    return mCreated && SetStringTag(QStringLiteral("TRCK"), text);
}

bool TMetaTagEditor::SetDisk(QString text)
{
    return mCreated && SetStringTag(QStringLiteral("TPOS"), text);
}

// ---- files ----

bool TMetaTagEditor::ReadFile()
{
    if (!mCreated)
        return false;
    // Lowered before the read, so a failed read leaves the model marked as not read. mUnsaved
    // waits for success further down.
    mTagsNotRead = true;
    mTagsRead = false;
    mChanged = false;
    // The container is the one the row was bound to; the file is where an
    // earlier Save may have moved it.
    const QString path = mFilePathName;
    // Lower case because the comparisons here and in WriteTags are case-sensitive. A file bound as
    // "A.WAV" is handled as "wav" even after a save has given it a name with another suffix.
    mSuffix = QFileInfo(mParams.FileName).suffix().toLower();
    bool ok = false;
    if (mSuffix == QLatin1String("dsf")) {
        TDSFFileWork work;
        TAudioFileWork::TParams params;
        params.FileName = path;
        ok = ReadContainer(work, params, mFrames);
    } else if (mSuffix == QLatin1String("flac")) {
        TFLACMetadataFileAccess access;
        TMetadataFileAccess::TParams params;
        params.FileName = path;
        ok = access.Create(params) && access.ReadMetadata(mFrames);
        // The FLAC reader is handed mFrames itself, so a failure could leave it partly filled. The
        // other containers go through ReadContainer, which assigns the list on success alone.
        if (!ok)
            mFrames.clear();
    } else if (mSuffix == QLatin1String("aiff") || mSuffix == QLatin1String("aif")) {
        // An AIFF file that cannot be written is not opened: the read counts as failed and the
        // frames stay as they were.
        if (IsWritableFile(path)) {
            TAiffWork work;
            TAudioFileWork::TParams params;
            params.FileName = path;
            ok = ReadContainer(work, params, mFrames);
        }
    } else if (mSuffix == QLatin1String("wav") || mSuffix == QLatin1String("rf64")) {
        TWavWork work;
        TWavWork::TParams params;
        params.FileName = path;
        ok = ReadContainer(work, params, mFrames);
    }
    if (ok) {
        mTagsNotRead = false;
        mTagsRead = true;
        mUnsaved = false;
    }
    return ok;
}

bool TMetaTagEditor::ParkedPicturesLoad() const
{
    // A picture counts as parked when it names a cache file; empty payload bytes then mean the
    // file no longer delivers it. Pictures without a cache file pass unchecked.
    for (const TFrame& f : mFrames)
        if (f.Id == QLatin1String("APIC") && !f.CacheFile.isEmpty() && f.PayloadBytes().isEmpty())
            return false;
    return true;
}

bool TMetaTagEditor::HasTagWriter(const QString& suffix)
{
    // Must name the same suffixes as the branches of WriteTags, or callers are told of a writer
    // that does not exist.
    static const QStringList kWritable = {QStringLiteral("aiff"), QStringLiteral("aif"), QStringLiteral("wav"),
                                          QStringLiteral("rf64"), QStringLiteral("dsf"), QStringLiteral("flac")};
    return kWritable.contains(suffix.toLower());
}

bool TMetaTagEditor::CanWriteTags() const
{
    // Until ReadFile has set mSuffix, the suffix of the bound path answers instead.
    return mCreated && HasTagWriter(mSuffix.isEmpty() ? QFileInfo(mParams.FileName).suffix() : mSuffix);
}

bool TMetaTagEditor::WriteTags()
{
    // An earlier Save may have renamed the file: the bound path is gone then.
    const QString path = mFilePathName;
    const char encoding = static_cast<char>(mParams.MetadataTextEncoding);
    // An mSuffix that is still empty, because nothing was read, matches no branch and ends in
    // false.
    if (mSuffix == QLatin1String("aiff") || mSuffix == QLatin1String("aif"))
        return TAiffWork::AddOrReplaceID3Data(path, mFrames, mParams.EncodeId3iTunesCompatible, encoding,
                                              mParams.MtDataArtworkMaxWidth, mParams.MtDataArtworkMaxHeight,
                                              mParams.ArtworkFormat, nullptr);
    if (mSuffix == QLatin1String("wav") || mSuffix == QLatin1String("rf64"))
        return TWavWork::AddOrReplaceID3Data(path, mFrames, mParams.EncodeId3iTunesCompatible, encoding,
                                             mParams.MtDataArtworkMaxWidth, mParams.MtDataArtworkMaxHeight,
                                             mParams.ArtworkFormat, mParams.ForceNo64bitMarkers,
                                             mParams.ID3PreDataChunk, nullptr);
    if (mSuffix == QLatin1String("dsf"))
        return TDSFFileWork::AddOrReplaceID3Data(path, mFrames, mParams.EncodeId3iTunesCompatible, encoding,
                                                 mParams.MtDataArtworkMaxWidth, mParams.MtDataArtworkMaxHeight,
                                                 mParams.ArtworkFormat, nullptr);
    if (mSuffix == QLatin1String("flac")) {
        TFLACMetadataFileAccess access;
        TMetadataFileAccess::TParams params;
        params.FileName = path;
        params.MtDataArtworkMaxWidth = mParams.MtDataArtworkMaxWidth;
        params.MtDataArtworkMaxHeight = mParams.MtDataArtworkMaxHeight;
        params.ArtworkFormat = mParams.ArtworkFormat;
        if (!access.Create(params))
            return false;
        // A copy, because the loop changes the frames: the pictures are brought back from the
        // cache for the writer, while those in mFrames stay parked.
        QList<TFrame> frames = mFrames;
        for (TFrame& f : frames)
            if (!f.CacheFile.isEmpty())
                f.MovePixmapFromCache(false);
        // A failed write keeps the model's frames: they are still the
        // user's tags, and the next save writes them.
        return access.WriteMetadata(frames);
    }
    return false;
}

bool TMetaTagEditor::ApplyFileName()
{
    const QFileInfo current(mFilePathName);
    // No rename is needed, which counts as success and leaves mRenamed false.
    if (current.fileName() == mFileName)
        return true;
    // Names come from tag text: one that is not a plain name would move the
    // file out of its folder.
    if (!IsPlainFileName(mFileName))
        return false;
    const QString target = current.absolutePath() + QLatin1Char('/') + mFileName;
    // QFile::rename does not overwrite: when the target exists it returns false, the file keeps
    // its name, and mFileName still holds the wanted one for the next save.
    if (!QFile::rename(mFilePathName, target))
        return false;
    mRenamed = true;
    mFilePathName = target;
    return true;
}

bool TMetaTagEditor::SaveMetadata()
{
    if (!mCreated)
        return false;
    // Both marks describe this save alone, so the results of an earlier one are dropped first.
    mRenamed = false;
    mTagsWritten = false;
    // Set before WriteTags so that it goes into the file. A differing text raises mUnsaved like
    // any edit, and the mark stays up if the save stops early.
    SetStringTag(QStringLiteral("TSSE"), QStringLiteral("Encoded with Tarnwell"));
    // A parked picture whose file is gone would be written as no picture,
    // removing it from the user's file: nothing is written then.
    if (!ParkedPicturesLoad())
        return false;
    bool result = WriteTags();
    mTagsWritten = result;
    // The rename is tried even when the tags could not be written. With tags written but the name
    // refused, the result is false, mTagsWritten is true and mUnsaved stays up; IsTagsWritten and
    // IsFileRenamed tell the cases apart.
    if (!ApplyFileName())
        result = false;
    if (result)
        mUnsaved = false;
    return result;
}

bool TMetaTagEditor::RenameFileBack()
{
    if (mFilePathName.isEmpty())
        return false;
    // Fails when another file has taken the bound path meanwhile. mFileName is left alone, so the
    // next save would apply the edited name again.
    if (!QFile::rename(mFilePathName, mParams.FileName))
        return false;
    mFilePathName = mParams.FileName;
    return true;
}

// ---- pictures ----

int TMetaTagEditor::FirstPicture(char pictureType) const
{
    // Several pictures may share a type; the first in list order is the one that is read, replaced
    // or removed. The index holds until the list changes.
    for (int i = 0; i < mFrames.size(); ++i)
        if (mFrames[i].Id == QLatin1String("APIC") && mFrames[i].PictureType == pictureType)
            return i;
    return -1;
}

bool TMetaTagEditor::GetPixmap(QImage& pixmap, QString& format, char pictureType)
{
    const int i = FirstPicture(pictureType);
    if (i < 0)
        return false;
    char type = pictureType;
    return mFrames[i].GetPixmap(pixmap, format, type);
}

void TMetaTagEditor::SetPixmap(const QImage* pixmap, QString format, char pictureType, QString cacheFolder)
{
    // Picture types are 0 to 20; 128 and above are negative as a char.
    if (pixmap == nullptr || pictureType < 0)
        return;
    QImage picture = *pixmap;
    const int maxWidth = mParams.MtDataArtworkMaxWidth;
    const int maxHeight = mParams.MtDataArtworkMaxHeight;
    // Create takes its limits unchecked, so zero or less can arrive here and means no scaling.
    // Pictures are only made smaller: with limits of 500 x 500, one of 2000 x 1000 becomes 500 x
    // 250 and one of 300 x 200 stays as it is.
    if (!picture.isNull() && maxWidth > 0 && maxHeight > 0
        && (picture.height() > maxHeight || picture.width() > maxWidth)) {
        picture = ThirtyTwoBit(picture, QSize(maxWidth, maxHeight))
                      .scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const int i = FirstPicture(pictureType);
    if (i >= 0) {
        if (picture.isNull())
            mFrames.removeAt(i);
        else
            mFrames[i].SetPixmap(&picture, format, pictureType);
        mUnsaved = true;
        return;
    }
    if (picture.isNull())
        return;
    TFrame frame;
    // The folder applies to a new frame; a frame that was already there keeps its own.
    frame.CacheFolder = cacheFolder;
    // A picture the frame does not accept is neither appended nor counted as an edit.
    if (frame.SetPixmap(&picture, format, pictureType)) {
        mFrames.append(frame);
        mUnsaved = true;
    }
}

bool TMetaTagEditor::CopyPixmap(TMetaTagEditor& source, char pictureType)
{
    // Makes this model's first picture of the type match the source's: absent in both is nothing
    // to do, absent in the source removes it here, absent here appends the source's frame, and
    // present in both replaces the content.
    const int from = source.FirstPicture(pictureType);
    const int to = FirstPicture(pictureType);
    if (from < 0 && to < 0)
        return true;
    if (from < 0) {
        mFrames.removeAt(to);
        mUnsaved = true;
        return true;
    }
    if (to < 0) {
        // The appended frame may name the same cache file as the source's. That works because
        // frames never delete cache files.
        mFrames.append(source.mFrames[from]);
        mUnsaved = true;
        return true;
    }
    // The same picture carried again is no edit.
    if (mFrames[to].PayloadBytes() != source.mFrames[from].PayloadBytes())
        mUnsaved = true;
    TFrame& frame = mFrames[to];
    // Noted before CopyContent, which may replace them.
    const QString folder = frame.CacheFolder;
    const QString file = frame.CacheFile;
    const TFrame& src = source.mFrames[from];
    frame.CopyContent(src);
    // When this picture was parked and the new one comes from memory, it is parked again in this
    // frame's own folder, so that copying to many rows does not fill the memory.
    if (src.CacheFile.isEmpty() && !folder.isEmpty() && !file.isEmpty()) {
        frame.CacheFolder = folder;
        frame.MovePixmapToCache();
    }
    return true;
}

void TMetaTagEditor::MarkID3ForClearCache()
{
    // Frames do not own their cache files, so there is nothing to hand
    // over: the edit cache's owner clears the folder.
    mClearCacheMark = true;
}
