#include "app/metadata/tscanmetadata.h"

#include <QFileInfo>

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
        if (StopRequested())
            return;
        const QString path = model.GetFilePathName();
        if (QFileInfo(path).suffix().toLower() != QStringLiteral("iso"))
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
