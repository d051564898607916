#include "app/metadata/tscanmetadata.h"

#include "app/input/tcuetomultiplefiles.h"

#include <QFileInfo>

namespace {

// The tracks of a cue sheet as the one area of its row (channel count 0).
bool CueSheetInfo(const QString& path, const QString& encoding, TSISOImgInfo& info)
{
    TCueToMultipleFiles sheet;
    TCueToMultipleFiles::TParams request;
    request.CueFileName = path;
    request.Encoding = encoding;
    QList<TCuttedFiles> records;
    if (!sheet.Create(request) || !sheet.GetCuttedFilesList(records))
        return false;
    TSISOImgArea area;
    area.ChannelNumber = 0;
    for (const TCuttedFiles& record : std::as_const(records)) {
        TSISOImgTrack track;
        track.TrackNumber = record.TrackNum;
        track.Title = record.Title;
        track.Performer = record.Performer;
        track.Selected = true;
        area.Tracks << track;
    }
    info = TSISOImgInfo();
    info.Areas << area;
    return true;
}

} // namespace

TScanMetaData::TScanMetaData(QObject* parent)
    : TStoppableThread(parent)
{
    RegisterSISOImgMetaTypes();
}

TScanMetaData::~TScanMetaData()
{
    Destroy();
    disconnect();
}

bool TScanMetaData::Create(TParams& params)
{
    if (!BeginRequest())
        return false;
    mScanned = false;
    mParams = params;
    return true;
}

bool TScanMetaData::Destroy()
{
    EndRequest();
    StopAndWait();
    return true;
}

void TScanMetaData::ClearCache(QString folder)
{
    emit LogMessage_sig(QStringLiteral("Artwork cache clearing is not available in this build yet; nothing "
                                       "deleted in ")
                            + folder,
                        QDateTime::currentDateTime());
}

void TScanMetaData::run()
{
    emit LogMessage_sig(QStringLiteral("Metadata scanning is not available in this build yet (")
                            + QString::number(mParams.MetaTagEditorList.size()) + QStringLiteral(" files)"),
                        QDateTime::currentDateTime());
    for (const TMetaTagEditor& model : mParams.MetaTagEditorList) {
        if (mBeforeFile)
            mBeforeFile([this] { return StopRequested(); });
        if (StopRequested())
            return;
        const QString path = model.GetFilePathName();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("cue")) {
            TSISOImgInfo info;
            if (CueSheetInfo(path, mParams.Encoding, info))
                emit ISOImgInfoRead_sig(path, info);
            continue;
        }
        if (suffix != QLatin1String("iso"))
            continue;
        TSISOImgInfo info;
        QString error;
        const bool read = GetSISOImgInfo(info, error, path);
        if (!error.isEmpty())
            emit LogMessage_sig(QStringLiteral("ISO image '") + path + QStringLiteral("': ") + error.trimmed(),
                                QDateTime::currentDateTime());
        if (read)
            emit ISOImgInfoRead_sig(path, info);
    }
    mScanned = true;
    emit Scanned_sig();
}
