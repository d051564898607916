// Stand-in until the update and news checks are built: the updater's interface; it never touches the network.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

// The update and news checker of the window, on the shared network access
// manager. This stand-in starts no check and no download: each request says
// so through LogMessage and reports no result.
class TUpdater : public QObject
{
    Q_OBJECT

public:
    struct TParams
    {
        // Addresses on the update server; the server is configuration that
        // the update checks bring with them.
        QString InfoURL;
        QString VerURL;
        QString VerDescURL;
        QString InstallerURL;
        QString CachePath;  // receives the downloaded files
        bool CheckNews = true;
        bool CheckVersion = true;
    };

    // `manager` is shared and must outlive the updater.
    TUpdater(QNetworkAccessManager* manager, QObject* parent);
    ~TUpdater() override;

    // Starts a check: the stand-in logs that checks are not available and
    // returns false (nothing started).
    bool Create(TParams& params);
    // Ends the current check; always true.
    bool Destroy();

    QNetworkAccessManager* NetworkManager() const { return mNetworkManager; }

signals:
    void ResultInfoRequest(QString Info);
    void ResultVersionRequest(QString CurrentVer, QString LatestVerInYourFamily, QString LatestVer,
                              QString VerDesc);
    void ResultDownloadInstaller(QString InstallerFile, QString Error);
    void DownloadProgress(qint64 Recieved, qint64 Total, bool InstallerDownloading);
    void LogMessage(QString Message, QDateTime DateTime);

public slots:
    void onStartDownloadInstaller(bool Start);

private:
    void Log(const QString& text);

    QNetworkAccessManager* mNetworkManager = nullptr;
    TParams mParams;
};
