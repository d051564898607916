#include "app/metadata/tscanmetadata.h"

TScanMetaData::TScanMetaData(QObject* parent)
    : TStoppableThread(parent)
{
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
    WaitForStop();
}
