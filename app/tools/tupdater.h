#pragma once

// TUpdater: the news and version check of the window, a chain of downloads
// through a download worker of its own on the shared network manager:
// the news text, the latest version number, its description; and, when the
// user asks for it, the installer.
//
// States: 0 idle or ended on an error, 1 news (also the rest after the news
// when no version is wanted), 2 version number, 3 description, 4 check
// complete, 5 installer (first its checksum file, then the installer), 6
// installer downloaded and reported.
//
// A network or SSL error ends the chain at any step. A news reply that came
// but was refused for what it carried (its status, its body) is a failed
// news text only: the version step follows.
//
// The installer is fetched only after its checksum file (sha256sum form),
// and is reported only when its SHA-256 matches; nothing downloaded is ever
// run. Addresses must be https, or http on the loopback host.
//
// GUI thread only: every slot runs inside the worker's signal emissions, and
// a receiver of ResultVersionRequest may start the installer from inside
// that emission (nothing after it touches the state).

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class TDownloadFile;

class TUpdater : public QObject
{
    Q_OBJECT

public:
    struct TParams
    {
        // Addresses from the build's update server (empty when it names none).
        TParams();
        // InfoURL, VerURL and VerDescURL become `base` + their paths on the
        // server, InstallerURL `base` + the Linux archive's path; an empty
        // base empties all four.
        void SetServer(const QString& base);

        QString InfoURL;      // the news text
        QString VerURL;       // the latest version number
        QString VerDescURL;   // the description of the latest version (rich text)
        QString InstallerURL; // the installer archive
        QString CachePath;    // receives the downloaded files
        bool CheckNews = true;
        bool CheckVersion = true;
        // The installer's checksum file; empty: InstallerURL + ".sha256".
        QString ChecksumURL;
    };

    // `manager` is shared and must outlive the updater.
    TUpdater(QNetworkAccessManager* manager, QObject* parent);
    ~TUpdater() override;

    // Starts a check; true without doing anything while one is active. False,
    // with a log line and no request, when an address the check needs is
    // empty or not usable; otherwise the worker's answer.
    bool Create(TParams& params);
    // Forgets the current check (the worker is left as it is); always true.
    bool Destroy();

    // Numeric form of a version text: up to four dot-separated decimal
    // parts and an optional "-suffix", as major·10^9 + minor·10^6 +
    // third·10^3 + fourth; -1 when the text is not a version number.
    static qint64 VersionNumberToNum(QString text);
    bool DecodeVersionNumber(QString path);
    bool ReadVerDescFromFile(QString path);

    QString InstallerFilePathName() const;
    QString InfoFilePathName() const;
    QString VerFilePathName() const;
    QString VerDescFilePathName() const;

    // https, or http to 127.0.0.1, ::1 or localhost.
    static bool UsableAddress(const QString& address);
    // The digest that a sha256sum-style file gives for the file `name`, in
    // lower-case hex; empty when no well-formed line names it.
    static QString DigestFromChecksumFile(const QByteArray& content, const QString& name);

    int State() const { return mState; }
    bool Active() const { return mActive; }
    QString Version() const { return mVersion; }
    QString VerDesc() const { return mVerDesc; }
    QNetworkAccessManager* NetworkManager() const { return mNetworkManager; }

signals:
    void ResultInfoRequest(QString Info);
    void ResultVersionRequest(QString CurrentVer, QString LatestVerInYourFamily, QString LatestVer,
                              QString VerDesc);
    void ResultDownloadInstaller(QString InstallerFile, QString Error);
    void DownloadProgress(qint64 Recieved, qint64 Total, bool InstallerDownloading);
    void LogMessage(QString Message, QDateTime DateTime);

public slots:
    void onDownloadFinished(bool Success, QString DownloadedFileName);
    void onDownloadProgress(qint64 Recieved, qint64 Total);
    void onDownloadErrorAppear(QString Error);
    void onStartDownloadInstaller();

private:
    void Log(const QString& text);
    // A reset worker, then one GET of `url` into `path`; the worker's answer.
    bool Download(const QString& url, const QString& path, const QString& sha256 = QString());
    void VersionStep();
    void InstallerStep(bool success, const QString& downloadedFileName);
    void FailInstaller(const QString& text);
    // "Installer checksum not available (<address>)": the checksum file
    // could not be had or holds no line for the installer.
    QString ChecksumUnavailableText() const;
    QString ChecksumAddress() const;
    QString ChecksumFilePathName() const;
    // Empty when `address` may be fetched; otherwise the reason.
    static QString AddressProblem(const QString& address);

    bool mActive = false;
    TParams mParams;
    QString mError;
    TDownloadFile* mDownloadFile = nullptr;
    int mState = 0;
    QString mVersion;
    int mVersionNum = -1;
    QString mVerDesc;
    QNetworkAccessManager* mNetworkManager = nullptr;
    // State 5: the checksum file is being fetched (the installer follows).
    bool mChecksumStep = false;
};
