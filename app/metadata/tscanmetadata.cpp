#include "app/metadata/tscanmetadata.h"

#include "app/input/tcuetomultiplefiles.h"
#include "containers/taiffwork.h"
#include "containers/tdsffilework.h"
#include "containers/twavwork.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

const QString TScanMetaData::mPrefixScanCacheDir = QStringLiteral("scanmeta");

namespace {

QString ScanTimeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

} // namespace

TScanMetaData::TScanMetaData(QObject* parent)
    : TStoppableThread(parent)
{
    RegisterSISOImgMetaTypes();
    connect(&mGetLunetta, &TGetLunetta::LogMessage_sig, this, &TScanMetaData::onLogMessage);
}

TScanMetaData::~TScanMetaData()
{
    Destroy();
    disconnect();
}

void TScanMetaData::TParams::Reset()
{
    MetaTagEditorList.clear();
    CachePath.clear();
    MtDataArtworkMaxWidth = 500;
    MtDataArtworkMaxHeight = 500;
    CueCodec = QStringLiteral("Local");
    AdditionalExtensions.clear();
    AdditionalExtensionsNames.clear();
    MetaArtworkRAMCache_bytes = 0;
    ScanNumber = 0;
}

int TScanMetaData::ProgressStep(int count)
{
    const int step = count / 20;
    return step < 3 ? 2 : step;
}

bool TScanMetaData::Create(TParams& params)
{
    if (IsCreated())
        return false;
    mScanned = false;
    mParams = params;
    TGetLunetta::TParams runner;
    runner.LunettaExe = mParams.LunettaExe;
    runner.LunettaParams = mParams.LunettaParams;
    runner.TempPath = mParams.CachePath;
    if (!mGetLunetta.Create(runner))
        return false;
    if (!BeginRequest()) {
        mGetLunetta.Destroy();
        return false;
    }
    mArtworkRAMSize = 0;
    mArtworkCacheSize = 0;
    // Named before the thread starts: ClearCache reads it in the owner's
    // thread while the scan parks pictures there.
    mScanCacheDir = mParams.CachePath + QLatin1Char('/') + mPrefixScanCacheDir + ScanTimeStamp();
    Log(QStringLiteral("RAM size max ") + QString::number(mParams.MetaArtworkRAMCache_bytes));
    start(QThread::InheritPriority);
    return true;
}

bool TScanMetaData::Destroy()
{
    if (!IsCreated())
        return false;
    mScanned = false;
    // The runner's flag first: a CD tool that runs is killed at its next
    // poll, so the wait below is short.
    mGetLunetta.Destroy();
    EndRequest();
    mGetLunetta.Destroy();
    ClearScanCacheFolders(mParams.CachePath);
    return true;
}

void TScanMetaData::Terminate(bool wait)
{
    if (IsCreated())
        mGetLunetta.Destroy();
    AskStop(wait);
}

void TScanMetaData::ClearCache()
{
    ClearCache(mParams.CachePath);
}

void TScanMetaData::ClearCache(QString folder)
{
    ClearScanCacheFolders(folder, IsCreated() ? mScanCacheDir : QString());
}

void TScanMetaData::ClearScanCacheFolders(const QString& folder, const QString& spare)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QDir base(folder);
    const QString spared = spare.isEmpty() ? QString() : QFileInfo(spare).absoluteFilePath();
    const QStringList subs = base.entryList({mPrefixScanCacheDir + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subs) {
        const QString path = base.absoluteFilePath(sub);
        if (!spared.isEmpty() && path == spared)
            continue;
        QDir dir(path);
        for (const QString& name : dir.entryList({QStringLiteral("*.*")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
            dir.remove(name);
        // Only an emptied folder goes: anything else in it is not ours.
        QDir().rmdir(path);
    }
}

void TScanMetaData::onLogMessage(QString Message, QDateTime DateTime)
{
    emit LogMessage_sig(Message, DateTime);
}

void TScanMetaData::Log(const QString& text)
{
    emit LogMessage_sig(text, QDateTime::currentDateTime());
}

void TScanMetaData::run()
{
    mCDAlbums.clear();
    QList<TMetaTagEditor>& models = mParams.MetaTagEditorList;
    const int count = static_cast<int>(models.size());
    const int step = ProgressStep(count);
    for (int i = 0; i < count; ++i) {
        if (mBeforeFile)
            mBeforeFile([this] { return StopRequested(); });
        if (StopRequested())
            break;
        if (i % step == 0)
            emit Scanned_progress_perc_sig(static_cast<float>(static_cast<double>(i) / count * 100.0));
        ReadFileMetadata(models[i]);
    }
    Log(QStringLiteral("Artwork occupied about of: [RAM] ") + QString::number(mArtworkRAMSize)
        + QStringLiteral(", [Cache] ") + QString::number(mArtworkCacheSize));
    if (StopRequested())
        return;
    mScanned = true;
    emit Scanned_sig();
}

void TScanMetaData::ReadFileMetadata(TMetaTagEditor& model)
{
    const QString path = model.GetFilePathName();
    if (TGetLunetta::IsFileFromCD(path)) {
        ReadCDTrack(model, path);
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("wav") || suffix == QLatin1String("rf64") || suffix == QLatin1String("aiff")
        || suffix == QLatin1String("aif") || suffix == QLatin1String("dsf"))
        ReadNativeContainer(model, path, suffix);
    else if (suffix == QLatin1String("iso"))
        ReadSACDImage(model, path);
    else if (suffix == QLatin1String("cue"))
        ReadCueSheet(model, path);
    AccountArtwork(model);
}

void TScanMetaData::BindModel(TMetaTagEditor& model) const
{
    if (model.IsCreated())
        return;
    TMetaTagEditor::TParams params;
    params.MtDataArtworkMaxWidth = mParams.MtDataArtworkMaxWidth;
    params.MtDataArtworkMaxHeight = mParams.MtDataArtworkMaxHeight;
    model.Create(params);
}

void TScanMetaData::AccountArtwork(TMetaTagEditor& model)
{
    // Chosen once per file: a file that starts below the budget keeps all
    // its pictures in memory, even past the budget.
    const bool keep = mArtworkRAMSize < mParams.MetaArtworkRAMCache_bytes;
    for (TAudioFileWork::TId3FrameDecoded& frame : model.Frames()) {
        if (frame.DataSize == 0)
            continue;
        if (keep) {
            mArtworkRAMSize += frame.DataSize;
            continue;
        }
        if (frame.CacheFile.isEmpty()) {
            frame.CacheFolder = mScanCacheDir;
            frame.MovePixmapToCache();
        }
        mArtworkCacheSize += frame.DataSize;
    }
}

void TScanMetaData::ReadNativeContainer(TMetaTagEditor& model, const QString& path, const QString& suffix)
{
    std::unique_ptr<TAudioFileWork> container;
    if (suffix == QLatin1String("wav") || suffix == QLatin1String("rf64"))
        container = std::make_unique<TWavWork>();
    else if (suffix == QLatin1String("dsf"))
        container = std::make_unique<TDSFFileWork>();
    else
        container = std::make_unique<TAiffWork>();
    TAudioFileWork::TParams params;
    params.FileName = path;
    if (container->Create(&params, nullptr) && container->OpenFile(false, false, nullptr)) {
        if (!model.IsTagsRead())
            model.ReadFile();
        const bool dsd = suffix == QLatin1String("dsf");
        model.SetTechnical(container->GetSampleRate(), dsd ? 1 : container->GetBitDepth(),
                           dsd ? false : container->IsFloatPointSample(), container->GetChannels(),
                           static_cast<qint64>(container->GetDataLen_smpls()));
        container->CloseFile();
    }
    container->Destroy();
}

void TScanMetaData::ReadSACDImage(TMetaTagEditor& model, const QString& path)
{
    model.SetDiscSource(true);
    model.SetTagsNotRead(true);
    TSISOImgInfo info;
    QString error;
    if (!GetSISOImgInfo(info, error, path))
        return;
    BindModel(model);
    model.SetISOImgInfo(info);
    if (!info.MasterTexts.isEmpty()) {
        const TMasterTxt& master = info.MasterTexts.first();
        model.SetAlbum(master.AlbumTitle);
        model.SetYear(QString::number(info.Year));
        // The image carries no genre text.
        model.SetGenre(QString());
        model.SetAlbumArtist(master.AlbumArtist);
    }
    model.SetTechnical(2822400, 1, false, model.GetChannels(), model.GetLength_smpls());
}

void TScanMetaData::ReadCueSheet(TMetaTagEditor& model, const QString& path)
{
    TCueToMultipleFiles parser;
    TCueToMultipleFiles::TParams request;
    request.CueFileName = path;
    request.TempPath = mParams.CachePath;
    // Parsed only: nothing is cut, so this folder is never made.
    request.OutPath = mParams.CachePath + QStringLiteral("/group") + ScanTimeStamp();
    request.AdditionalExtentionsIn = mParams.AdditionalExtensions;
    request.InExtsList = mParams.AdditionalExtensionsNames;
    request.Encoding = mParams.CueCodec;
    Log(QStringLiteral("CUE metadata decode create '") + path + QLatin1Char('\''));
    if (!parser.Create(request))
        return;
    Log(QStringLiteral("CUE metadata are decoded '") + path + QLatin1Char('\''));
    QList<TCuttedFiles> pieces;
    if (!parser.GetCuttedFilesList(pieces) || pieces.isEmpty())
        return;
    TSISOImgArea area;
    area.ChannelNumber = 0;
    int number = 0;
    for (const TCuttedFiles& piece : std::as_const(pieces)) {
        TSISOImgTrack track;
        track.Title = piece.Title;
        track.Performer = piece.Performer;
        track.TrackNumber = ++number;
        track.Selected = true;
        area.Tracks << track;
    }
    TMasterTxt master;
    master.AlbumTitle = parser.AlbumTitle();
    master.AlbumArtist = parser.AlbumPerformer();
    TSISOImgInfo info;
    info.MasterTexts << master;
    info.Areas << area;
    BindModel(model);
    model.SetISOImgInfo(info);
    model.SetAlbum(parser.AlbumTitle());
    model.SetYear(parser.Year());
    model.SetAlbumArtist(parser.AlbumPerformer());
    model.SetGenre(parser.Genre());
    model.SetTechnical(0, 0, false, model.GetChannels(), model.GetLength_smpls());
}

void TScanMetaData::ReadCDTrack(TMetaTagEditor& model, const QString& path)
{
    model.SetDiscSource(true);
    model.SetTagsNotRead(true);
    const QString discFolder = QFileInfo(path).absolutePath();
    const qint32 number = TGetLunetta::GetCDTrackNum(path);
    if (number <= 0)
        return;
    const TCDAlbum* entry = nullptr;
    for (const TCDAlbum& album : std::as_const(mCDAlbums))
        if (album.CDDir == discFolder) {
            entry = &album;
            break;
        }
    bool usable = entry != nullptr;
    if (entry == nullptr) {
        Log(QStringLiteral("Get CD information ") + path);
        TCDAlbum album;
        album.CDDir = discFolder;
        if (mGetLunetta.ReadData(path)) {
            Log(QStringLiteral("CD information is got OK ") + path);
            album.Albums = mGetLunetta.GetLunetta();
            usable = !album.Albums.isEmpty();
        } else {
            Log(QStringLiteral("CD information isn't got ") + path);
        }
        mCDAlbums << album;
        entry = &mCDAlbums.last();
    }
    model.SetFileName(path);
    model.SetTechnical(44100, 16, false, 2, model.GetLength_smpls());
    if (!usable)
        return;
    model.CDDir() = entry->CDDir;
    if (entry->Albums.isEmpty())
        return;
    BindModel(model);
    model.DomainAlbumData() = entry->Albums;
    const TDomainAlbumData& first = entry->Albums.first();
    model.SetAlbum(first.Album);
    model.SetYear(first.Year);
    model.SetGenre(first.Genre);
    model.SetAlbumArtist(first.Performer);
    if (number - 1 < first.Tracks.size()) {
        const TAudioMetatags& track = first.Tracks.at(number - 1);
        model.SetTrackName(track.Title);
        model.SetTrack(track.TrackNumber);
        model.SetArtist(track.Performer);
        if (track.Duration > 0)
            model.SetTechnical(44100, 16, false, 2, static_cast<qint64>(track.Duration * 44100.0));
    }
}
