#include "app/tools/tupdater.h"

TUpdater::TUpdater(QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent)
    , mNetworkManager(manager)
{
}

TUpdater::~TUpdater()
{
    Destroy();
}

bool TUpdater::Create(TParams& params)
{
    mParams = params;
    Log(QStringLiteral("Update and news checks are not available in this build yet"));
    return false;
}

bool TUpdater::Destroy()
{
    return true;
}

void TUpdater::onStartDownloadInstaller(bool Start)
{
    if (Start)
        Log(QStringLiteral("Installer download is not available in this build yet"));
}

void TUpdater::Log(const QString& text)
{
    emit LogMessage(text, QDateTime::currentDateTime());
}
