// The per-file step of the metadata scan: what kind of input a file is, and
// how its tags and format values reach its model. Runs in the scan thread;
// every reader object is local to one file. A file that cannot be read
// leaves its model as it was, without a message.

#include "app/metadata/tscanmetadata.h"

#include "app/input/tcuetomultiplefiles.h"
#include "app/tools/tsearchfilestool.h"
#include "containers/taiffwork.h"
#include "containers/tdsffilework.h"
#include "containers/twavwork.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <limits>
#include <memory>

void TScanMetaData::ReadFileMetadata(TMetaTagEditor& model)
{
    // The fills below go through the model's text setters, which take every
    // change for an edit. A fill is what the source holds, not an edit: the
    // model leaves the scan with the unsaved mark it came with, or the next
    // change of the input list would offer to save tags into cue sheets,
    // disc images and CD tracks, which have no tag writer.
    const bool edited = model.HasUnsavedEdits();
    const auto keepEdited = qScopeGuard([&model, edited] {
        if (!edited)
            model.ClearUnsavedEdits();
    });
    const QString path = model.GetFilePathName();
    if (TGetLunetta::IsFileFromCD(path)) {
        ReadCDTrack(model, path);
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("wav") || suffix == QLatin1String("rf64") || suffix == QLatin1String("aiff")
        || suffix == QLatin1String("aif") || suffix == QLatin1String("dsf"))
        ReadNativeContainer(model, path, suffix);
    else if (suffix == QLatin1String("dff") || suffix == QLatin1String("mp3") || suffix == QLatin1String("m4a")
             || suffix == QLatin1String("flac"))
        ReadDescriptor(model, path, suffix);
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

void TScanMetaData::ReadDescriptor(TMetaTagEditor& model, const QString& path, const QString& suffix)
{
    TSearchFilesTool::TFileDesc desc;
    const bool dff = suffix == QLatin1String("dff");
    const bool flac = suffix == QLatin1String("flac");
    bool read = false;
    if (dff) {
        read = TSearchFilesTool::GetDFMetadata(desc, path);
    } else if (flac) {
        read = TSearchFilesTool::GetFlacDesc(desc, path);
    } else if (suffix == QLatin1String("m4a")) {
        // Without a probe program the scan cannot look inside M4A files;
        // their models stay as they were.
        if (mParams.M4AExeName.isEmpty() || !QDir().mkpath(mScanCacheDir))
            return;
        TSearchFilesTool::TReadMetadataService service;
        service.CachePath = mScanCacheDir;
        service.ExeName = mParams.M4AExeName;
        service.Params = mParams.M4AParams;
        read = TSearchFilesTool::GetM4ADesc(desc, path, service);
    } else {
        read = TSearchFilesTool::GetMp3Desc(desc, path);
    }
    if (!read)
        return;
    // FLAC keeps the depth its STREAMINFO gives; DSDIFF is 1-bit, and MP3
    // and M4A decode to 16 bits.
    const quint16 bits = dff ? 1 : flac ? static_cast<quint16>(desc.BitDepth) : 16;
    if (!flac)
        model.SetTagsRead(true);
    else if (!model.IsTagsRead())
        model.ReadFile();
    model.Frames() = desc.Tags;
    const quint64 length = qMin<quint64>(desc.Length_smpls, std::numeric_limits<qint64>::max());
    model.SetTechnical(static_cast<quint32>(qMax(desc.SampleRate, 0)), bits, false,
                       static_cast<quint32>(qMax<qint16>(desc.Channels, 0)), static_cast<qint64>(length));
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
    // The name alone, as for any row: the editor shows it and a Save would
    // rename the track to it.
    model.SetFileName(QFileInfo(path).fileName());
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
