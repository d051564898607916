/*
 * Runs the update check as a chain of single downloads driven by mState: Create starts the first
 * one, and each completion in onDownloadFinished reads the file, reports it and starts the next.
 * The one worker, mDownloadFile, is reset before each new request, so two steps never overlap.
 * Failures arrive by two ways, an error text and a failed completion; the error handler normally
 * sets state 0, so the completion after it finds nothing left to do. The installer is a chain of
 * its own, with mChecksumStep telling its two downloads apart within state 5. Results leave only
 * as signals.
 */
#include "app/tools/tupdater.h"

#include "platform/net/tdownloadfile.h"
#include "buildconfig/tarnwellbuildconfig.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

namespace {

// The server paths begin with a slash, which is why SetServer strips slashes from the end of the
// base before joining.
const QString kInfoPath = QStringLiteral("/mscn/prices/infodata.txt");
const QString kVerPath = QStringLiteral("/mscn/prices/ver.php");
const QString kVerDescPath = QStringLiteral("/mscn/prices/ver-desc.txt");
// Linux has no disk image: the installer is an archive the user unpacks.
const QString kInstallerPath = QStringLiteral("/mscn/prices/tarnwell-linux-x86_64.tar.gz");

// Writes *value only on success. The largest part accepted is 4294967295; 4294967296 is refused,
// as is a number too long for 64 bits, where ok turns false.
bool IsDecimalPart(const QString& part, quint32* value)
{
    if (part.isEmpty())
        return false;
    // toULongLong alone would also take a sign or leading blanks, so "+5" and " 5" have to be
    // refused here.
    for (const QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qulonglong v = part.toULongLong(&ok);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *value = quint32(v);
    return true;
}

// A refusal of what the server sent, not of the way to it. None is no
// refusal at all: an error text without one is taken as the network's.
bool RefusedForItsReply(TDownloadFile::TRefusal kind)
{
    return kind != TDownloadFile::TRefusal::None && kind != TDownloadFile::TRefusal::Network;
}

bool IsHexDigest(const QByteArray& text)
{
    // A SHA-256 is 32 bytes, hence 64 hex digits. Both letter cases pass, because
    // DigestFromChecksumFile lowers the result.
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

TUpdater::TParams::TParams()
{
    SetServer(QString::fromUtf8(kTarnwellUpdateServer));
}

void TUpdater::TParams::SetServer(const QString& base)
{
    QString server = base.trimmed();
    // Removes every slash at the end, so a base ending in "//" still joins with one slash, and a
    // base of slashes alone counts as empty.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    // Without this case the addresses would become bare paths, and AddressProblem would complain
    // about https instead of saying that no server is configured. ChecksumURL is left alone in
    // both cases.
    if (server.isEmpty()) {
        InfoURL.clear();
        VerURL.clear();
        VerDescURL.clear();
        InstallerURL.clear();
        return;
    }
    InfoURL = server + kInfoPath;
    VerURL = server + kVerPath;
    VerDescURL = server + kVerDescPath;
    InstallerURL = server + kInstallerPath;
}

// The worker is a child of the updater and is deleted with it. Its signals are not connected here
// but at the start of each chain.
TUpdater::TUpdater(QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent)
    , mDownloadFile(new TDownloadFile(manager, this))
    , mNetworkManager(manager)
{
}

TUpdater::~TUpdater()
{
    // Destroy resets only the updater's own fields, so the worker needs the separate call that
    // follows.
    Destroy();
    mDownloadFile->Destroy();
}

void TUpdater::Log(const QString& text)
{
    emit LogMessage(text, QDateTime::currentDateTime());
}

bool TUpdater::UsableAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    // The name has to be compared as text, since QHostAddress parses only numeric addresses and
    // does no lookup.
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && (ip == QHostAddress(QHostAddress::LocalHost) || ip == QHostAddress(QHostAddress::LocalHostIPv6));
}

QString TUpdater::AddressProblem(const QString& address)
{
    // Tested first so that a build without a server gets its own message; an empty address would
    // fail UsableAddress as well.
    if (address.isEmpty())
        return QStringLiteral("Update server not configured");
    if (!UsableAddress(address))
        return QStringLiteral("Update server must use https: ") + address;
    return QString();
}

// The reset comes first because the same worker serves every step. Only the installer passes a
// digest; the other files are fetched with sha256 empty.
bool TUpdater::Download(const QString& url, const QString& path, const QString& sha256)
{
    mDownloadFile->Destroy();
    TDownloadFile::TParams p;
    p.URL = url;
    p.FileName = path;
    p.Sha256 = sha256;
    return mDownloadFile->Create(p);
}

bool TUpdater::Create(TParams& params)
{
    if (mActive)
        return true;
    // Only the addresses this check will use are tested, so a news check works with empty version
    // addresses. The test precedes any change of state: a refused call leaves the earlier results
    // and parameters as they were.
    QStringList needed;
    if (params.CheckNews)
        needed << params.InfoURL;
    if (params.CheckVersion)
        needed << params.VerURL << params.VerDescURL;
    for (const QString& address : std::as_const(needed)) {
        const QString problem = AddressProblem(address);
        if (!problem.isEmpty()) {
            Log(problem);
            return false;
        }
    }

    // The copy outlives the check: onStartDownloadInstaller later takes the installer address and
    // the cache folder from it.
    mParams = params;
    mState = 0;
    mVersion.clear();
    mError.clear();
    mVersionNum = -1;
    // A description that cannot be read must not show the previous check's.
    mVerDesc.clear();
    mChecksumStep = false;

    // Drops the connections of an earlier check or installer download; otherwise each slot would
    // run twice per signal.
    disconnect(mDownloadFile, nullptr, this, nullptr);
    connect(mDownloadFile, qOverload<bool, QString>(&TDownloadFile::DownloadFinished), this,
            &TUpdater::onDownloadFinished);
    connect(mDownloadFile, &TDownloadFile::DownloadProgress, this, &TUpdater::onDownloadProgress);
    connect(mDownloadFile, &TDownloadFile::ErrorAppear, this, &TUpdater::onDownloadErrorAppear);
    // Only Destroy clears this flag. A check that has ended, failed or not got started still
    // counts as active, so call Destroy before asking for a new one.
    mActive = true;

    if (mParams.CheckNews) {
        mState = 1;
        return Download(mParams.InfoURL, mParams.CachePath + QStringLiteral("/info.txt"));
    }
    mState = 2;
    return Download(mParams.VerURL, mParams.CachePath + QStringLiteral("/ver.php"));
}

// State 0 sends a completion that still arrives to the default branch of onDownloadFinished.
// mParams and mVerDesc are kept.
bool TUpdater::Destroy()
{
    if (mActive) {
        mActive = false;
        mState = 0;
        mVersion.clear();
        mError.clear();
        mVersionNum = -1;
        mChecksumStep = false;
    }
    return true;
}

// Every outcome of the news step leads here, be it a failed download, an unreadable file or
// success, so missing news does not hold up the version check.
void TUpdater::VersionStep()
{
    if (!mParams.CheckVersion)
        return;
    const QString path = mParams.CachePath + QStringLiteral("/ver.php");
    Log(QStringLiteral("Ver num download start (") + path + QLatin1Char(')'));
    mState = 2;
    if (!Download(mParams.VerURL, path))
        Log(QStringLiteral("Error: Ver num download start (") + path + QLatin1Char(')'));
}

void TUpdater::onDownloadFinished(bool Success, QString DownloadedFileName)
{
    switch (mState) {
    case 1: {
        if (!Success) {
            Log(QStringLiteral("Error getting info"));
            VersionStep();
            return;
        }
        Log(QStringLiteral("Info download success (") + mParams.InfoURL + QStringLiteral(") (") + mParams.CachePath
            + QStringLiteral("/info.txt)"));
        QFile file(DownloadedFileName);
        if (!file.open(QIODevice::ReadOnly)) {
            Log(QStringLiteral("Error: reading info"));
            mDownloadFile->Destroy();
            VersionStep();
            return;
        }
        const QByteArray data = file.readAll();
        file.close();
        file.remove();
        // The text ends at the first zero byte, if there is one: "abc", a zero and "def" give
        // "abc".
        const qsizetype zero = data.indexOf('\0');
        const QString text = QString::fromUtf8(zero < 0 ? data : data.left(zero));
        Log(QStringLiteral("Info file got (") + mParams.InfoURL + QStringLiteral(") [")
            + QString::number(data.size() + 1) + QLatin1Char(']'));
        // Unlike the version result, this emission is followed by more work: the worker is reset
        // and the version step may set a new state. A receiver must not start the installer from
        // here.
        emit ResultInfoRequest(text);
        mDownloadFile->Destroy();
        VersionStep();
        return;
    }
    case 2: {
        const QString path = mParams.CachePath + QStringLiteral("/ver.php");
        if (!Success) {
            mState = 0;
            Log(QStringLiteral("Error: getting version number"));
            return;
        }
        Log(QStringLiteral("Ver num download success (") + path + QLatin1Char(')'));
        // The file is removed whether or not it decodes; from here on the version lives in
        // mVersion.
        const bool decoded = DecodeVersionNumber(DownloadedFileName);
        QFile::remove(DownloadedFileName);
        if (!decoded) {
            mState = 0;
            Log(QStringLiteral("Error: start getting ver desc (") + path + QLatin1Char(')'));
            return;
        }
        Log(QStringLiteral("Decoded ver file (") + path + QStringLiteral(") ") + mVersion);
        mState = 3;
        Download(mParams.VerDescURL, mParams.CachePath + QStringLiteral("/ver-desc.php"));
        return;
    }
    case 3: {
        const QString path = mParams.CachePath + QStringLiteral("/ver-desc.php");
        if (!Success) {
            mState = 0;
            Log(QStringLiteral("Error: get ver description (") + path + QLatin1Char(')'));
            return;
        }
        Log(QStringLiteral("Ver desc download success (") + path + QLatin1Char(')'));
        mDownloadFile->Destroy();
        // State, worker and description are settled before the result goes out. A description that
        // cannot be read leaves mVerDesc empty and the version is still reported. The one number
        // from the server fills both "latest" arguments, and no comparison with the running
        // version is made here.
        mState = 4;
        ReadVerDescFromFile(path);
        QFile::remove(path);
        // A receiver may start the installer from inside this emission.
        emit ResultVersionRequest(QString::fromLatin1(kTarnwellVersion), mVersion, mVersion, mVerDesc);
        return;
    }
    case 5:
        mDownloadFile->Destroy();
        InstallerStep(Success, DownloadedFileName);
        return;
    // Reached by the failed completion that follows an error already handled, since the error
    // handler set state 0. Reporting here would announce the same failure twice.
    default:
        mDownloadFile->Destroy();
        return;
    }
}

// Runs twice for a successful installer download: first with the checksum file, which starts the
// second download, then with the installer itself.
void TUpdater::InstallerStep(bool success, const QString& downloadedFileName)
{
    if (mChecksumStep) {
        // Cleared before the next download starts, so that its progress and its completion count
        // as the installer's.
        mChecksumStep = false;
        const QString unavailable = ChecksumUnavailableText();
        if (!success) {
            FailInstaller(unavailable);
            return;
        }
        QFile file(downloadedFileName);
        const bool opened = file.open(QIODevice::ReadOnly);
        // At most 65536 bytes are read, which bounds the memory whatever the server sends. A file
        // that cannot be opened gives empty content and so ends as "not available".
        const QByteArray content = opened ? file.read(64 * 1024) : QByteArray();
        file.close();
        QFile::remove(downloadedFileName);
        const QString digest =
            DigestFromChecksumFile(content, QFileInfo(InstallerFilePathName()).fileName());
        // Without a digest the installer is not requested at all.
        if (digest.isEmpty()) {
            FailInstaller(unavailable);
            return;
        }
        // An older file of that name must not pass for this download.
        QFile::remove(InstallerFilePathName());
        if (!Download(mParams.InstallerURL, InstallerFilePathName(), digest))
            FailInstaller(QStringLiteral("Start download installer error (") + mParams.InstallerURL
                          + QStringLiteral(") ") + mVersion);
        return;
    }
    // Covers a failed completion with no error signal before it; an error signal would already
    // have moved the state from 5 to 0.
    if (!success) {
        const QString text = mError.isEmpty()
                                 ? QStringLiteral("Error: installer download (") + InstallerFilePathName() + QLatin1Char(')')
                                 : mError;
        mState = 0;
        Log(QStringLiteral("Error: installer download (") + InstallerFilePathName() + QLatin1Char(')'));
        QFile::remove(InstallerFilePathName());
        emit ResultDownloadInstaller(QString(), text);
        return;
    }
    Log(QStringLiteral("Installer download success (") + InstallerFilePathName() + QLatin1Char(')'));
    mState = 6;
    emit ResultDownloadInstaller(InstallerFilePathName(), QString());
}

QString TUpdater::ChecksumUnavailableText() const
{
    return QStringLiteral("Installer checksum not available (") + ChecksumAddress() + QLatin1Char(')');
}

// The state is reset and the checksum file removed before the signal, so a receiver that calls
// back in finds the updater idle.
void TUpdater::FailInstaller(const QString& text)
{
    mState = 0;
    mChecksumStep = false;
    QFile::remove(ChecksumFilePathName());
    Log(text);
    emit ResultDownloadInstaller(QString(), text);
}

// News and version progress is passed on too, with the flag false. State 6 counts as the
// installer, for a report that comes after its completion.
void TUpdater::onDownloadProgress(qint64 Recieved, qint64 Total)
{
    // The checksum file's progress is not the installer's.
    emit DownloadProgress(Recieved, Total, (mState == 5 && !mChecksumStep) || mState == 6);
}

void TUpdater::onDownloadErrorAppear(QString Error)
{
    // A news reply refused for what it carried (its status, a body cut
    // short, an encoding not asked for) says nothing about the version
    // files: the failed completion that follows goes on with the version
    // step. Only a network or SSL error ends the check here.
    if (mState == 1 && RefusedForItsReply(mDownloadFile->Refusal())) {
        mError = Error;
        Log(Error);
        return;
    }
    // Both flags must be read before the reset below, which would make every error look like one
    // of the check.
    const bool installer = mState == 5;
    const bool checksum = installer && mChecksumStep;
    mState = 0;
    mChecksumStep = false;
    Log(Error);
    // Whatever kept the checksum file away (a 404, a broken connection), the
    // user learns that the installer cannot be verified; the log keeps the
    // download's own words too.
    if (checksum) {
        Error = ChecksumUnavailableText();
        Log(Error);
    }
    mError = Error;
    // An error during the news or version steps is only logged and emits no result signal; the
    // installer steps also remove both of their files.
    if (installer) {
        QFile::remove(ChecksumFilePathName());
        QFile::remove(InstallerFilePathName());
        emit ResultDownloadInstaller(QString(), Error);
    }
}

void TUpdater::onStartDownloadInstaller()
{
    Log(QStringLiteral("Start download installer (") + mParams.InstallerURL + QStringLiteral(") ") + mVersion);
    mError.clear();
    // Both addresses are tested before the first request, so an unusable checksum address is
    // reported without downloading anything.
    for (const QString& address : {mParams.InstallerURL, ChecksumAddress()}) {
        const QString problem = AddressProblem(address);
        if (!problem.isEmpty()) {
            FailInstaller(problem);
            return;
        }
    }
    // Its signals are connected by Create; a download started without a
    // check connects them here.
    disconnect(mDownloadFile, nullptr, this, nullptr);
    connect(mDownloadFile, qOverload<bool, QString>(&TDownloadFile::DownloadFinished), this,
            &TUpdater::onDownloadFinished);
    connect(mDownloadFile, &TDownloadFile::DownloadProgress, this, &TUpdater::onDownloadProgress);
    connect(mDownloadFile, &TDownloadFile::ErrorAppear, this, &TUpdater::onDownloadErrorAppear);

    mState = 5;
    // Must be set before the download starts: it makes InstallerStep read the first completion as
    // the checksum file.
    mChecksumStep = true;
    if (!Download(ChecksumAddress(), ChecksumFilePathName()))
        FailInstaller(QStringLiteral("Start download installer error (") + mParams.InstallerURL + QStringLiteral(") ")
                      + mVersion);
}

QString TUpdater::ChecksumAddress() const
{
    if (!mParams.ChecksumURL.isEmpty())
        return mParams.ChecksumURL;
    // An empty installer address stays empty instead of becoming a bare ".sha256", so
    // AddressProblem can report it as not configured.
    return mParams.InstallerURL.isEmpty() ? QString() : mParams.InstallerURL + QStringLiteral(".sha256");
}

QString TUpdater::ChecksumFilePathName() const
{
    return mParams.CachePath + QStringLiteral("/installer.sha256");
}

// "2.10.3-beta" loses its suffix and gives 2·10^9 + 10·10^6 + 3·10^3 = 2010003000. An empty text
// splits into one empty part and gives -1.
qint64 TUpdater::VersionNumberToNum(QString text)
{
    const qsizetype hyphen = text.indexOf(QLatin1Char('-'));
    if (hyphen >= 0)
        text.truncate(hyphen);
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    static const double kPlace[4] = {1e9, 1e6, 1e3, 1.0};
    qint64 result = 0;
    for (int i = 0; i < parts.size() && i < 4; ++i) {
        quint32 value = 0;
        if (!IsDecimalPart(parts.at(i), &value))
            return -1;
        result += qint64(double(value) * kPlace[i] + 0.5);
    }
    return result;
}

bool TUpdater::DecodeVersionNumber(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    mVersion = QString::fromUtf8(file.readAll()).trimmed();
    // Keeps the low 32 bits. Those of -1 are all ones and become -1 again as an int, so a refused
    // text is still recognised below.
    mVersionNum = int(quint32(quint64(VersionNumberToNum(mVersion)) & 0xFFFFFFFFu));
    if (mVersionNum == -1) {
        mVersion.clear();
        return false;
    }
    return true;
}

bool TUpdater::ReadVerDescFromFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    mVerDesc = QString::fromUtf8(file.readAll());
    return !mVerDesc.isEmpty();
}

// The name is what follows the last slash of the address, and the same name is looked up in the
// checksum file. An archive renamed on the server therefore needs a checksum line with the new
// name.
QString TUpdater::InstallerFilePathName() const
{
    return mParams.CachePath + QLatin1Char('/') + QFileInfo(mParams.InstallerURL).fileName();
}

QString TUpdater::InfoFilePathName() const
{
    return mParams.CachePath + QStringLiteral("/info.txt");
}

QString TUpdater::VerFilePathName() const
{
    return mParams.CachePath + QStringLiteral("/ver.php");
}

// The cache name is fixed and does not follow VerDescURL, which ends in .txt by default.
// onDownloadFinished spells the same name out, so change them together.
QString TUpdater::VerDescFilePathName() const
{
    return mParams.CachePath + QStringLiteral("/ver-desc.php");
}

QString TUpdater::DigestFromChecksumFile(const QByteArray& content, const QString& name)
{
    // An empty name would match a line that has nothing after its marker.
    if (name.isEmpty())
        return QString();
    const QByteArray wanted = name.toUtf8();
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // 64 hex digits, a blank, then "*" (binary) or a blank, then the name.
        if (line.size() < 66 || line.at(64) != ' ')
            continue;
        const QByteArray digest = line.left(64);
        if (!IsHexDigest(digest))
            continue;
        // The marker is optional: with "*" or a second blank at index 65 the name starts at 66,
        // with a single blank at 65.
        qsizetype nameAt = 65;
        if (line.at(65) == '*' || line.at(65) == ' ')
            nameAt = 66;
        // The match is exact, including letter case, so "./name" does not match "name". The first
        // matching line wins.
        if (line.mid(nameAt) == wanted)
            return QString::fromLatin1(digest).toLower();
    }
    return QString();
}
