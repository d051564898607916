// The CD database step of a CD track's input: under the process-wide CD
// lock the worker makes sure it holds an album entry for the disc (looking
// the disc up once with the CD metadata tool when no worker has yet), lets
// the window choose among several entries, shares the result with the
// other workers and then rips the track (convthread_cdrip.cpp).
//
// Every lookup works in a folder of its own inside the job's cache folder,
// removed whole afterwards: entry files of an earlier, interrupted lookup
// (of another disc, maybe) are never read as this disc's.
#include "engine/tconvthread.h"

#include "containers/taiffwork.h"
#include "platform/cd/readcdtoc.h"
#include "platform/iscdfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <memory>

QMutex TConvThread::sCDMetadataToolMutex;
QString TConvThread::sCDMetadataTool;

namespace {

// The absolute folder of a path; empty for an empty path.
QString CDFolderOf(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

} // namespace

QString TConvThread::CDMetadataToolPath()
{
    {
        QMutexLocker lock(&sCDMetadataToolMutex);
        if (!sCDMetadataTool.isEmpty())
            return sCDMetadataTool;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lunetta");
}

void TConvThread::SetCDMetadataToolPath(const QString& path)
{
    QMutexLocker lock(&sCDMetadataToolMutex);
    sCDMetadataTool = path;
}

QStringList TConvThread::CDDBServerArguments(const QString& server)
{
    const QString text = server.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {text};
    QStringList args{url.scheme() + QStringLiteral("://") + url.host()};
    if (url.port() > 0)
        args << QString::number(url.port());
    return args;
}

void TConvThread::StoreCDAlbumEntry(const TDomainAlbumData& entry)
{
    std::shared_ptr<TCDAlbumRegister> albums;
    {
        QMutexLocker albumLock(&mDomainAlbumDataMutex);
        mDomainAlbumData.Copy(entry);
        QMutexLocker jobLock(&mParamsMutex);
        albums = mParams.CDAlbums;
    }
    if (albums)
        albums->Put(entry);
}

void TConvThread::LookUpCDDatabase(const QString& fileIn, const QString& cachePath, const QString& server)
{
    mCDDBOk = true;
    Log(QStringLiteral("Read CD db beg (") + fileIn + QStringLiteral(")"));
    const QString tool = CDMetadataToolPath();
    if (!QFileInfo(tool).isFile()) {
        Log(QStringLiteral("Error: No metadata app (") + tool + QStringLiteral(")"));
        return;
    }
    const QString discFolder = CDFolderOf(fileIn);
    TDomainAlbumData noData;
    noData.WrongData = true;
    noData.ParentFolder = discFolder;
    auto shareNoData = [&] {
        StoreCDAlbumEntry(noData);
        Log(QStringLiteral("Send wrong data CD db (") + fileIn + QStringLiteral(")"));
        emit AppearDomainAlbumData(noData);
    };
    // Without a server the tool can only say so again: once a run is told,
    // its other discs go without metadata quietly.
    if (server.trimmed().isEmpty()) {
        std::shared_ptr<std::atomic<bool>> serverMissing;
        {
            QMutexLocker lock(&mParamsMutex);
            serverMissing = mParams.CDDBServerMissing;
        }
        if (serverMissing && serverMissing->load()) {
            Log(QStringLiteral("CD db lookup skipped, no CDDB server (") + fileIn + QStringLiteral(")"));
            shareNoData();
            return;
        }
    }

    QTemporaryDir lookup(cachePath + QStringLiteral("/cddb-XXXXXX"));
    if (!lookup.isValid()) {
        Log(QStringLiteral("Error: no folder for the CD database lookup in '") + cachePath + QStringLiteral("': ")
            + lookup.errorString());
        shareNoData();
        return;
    }
    const QString pattern = lookup.path() + QStringLiteral("/audio%num%.cddb");
    // Every part is a macro, so that no quote or backslash of a folder name
    // can split or join the tool's arguments.
    TCommandMacros macros;
    macros.Set(QStringLiteral("%cdmetadatatool%"), tool);
    macros.Set(QStringLiteral("%cdtocmarker%"), discFolder + QLatin1Char('/') + CDTocMarkerName());
    macros.Set(QStringLiteral("%cddbpattern%"), pattern);
    macros.SetList(QStringLiteral("%cddbserver%"), CDDBServerArguments(server));
    // The tool's exit code says nothing the entry files do not: only a stop
    // ends the step here.
    LaunchConvertApp(QStringLiteral("%cdmetadatatool% %cdtocmarker% %cddbpattern% %cddbserver%"), QString(),
                     lookup.path(), QString(), macros);
    if (mStop)
        return;

    TAiffWork reader;
    connect(&reader, &TAudioFileWork::onLogMessage, this, &TConvThread::onLogMessageSlot, Qt::DirectConnection);
    TAudioFileWork::TParams params;
    params.FileName = mTempInFileName;
    params.CDDBFile = pattern;
    Log(QStringLiteral("CDDB File Name=") + pattern);
    QList<TDomainAlbumData> entries;
    if (!reader.Create(&params, nullptr) || !reader.ReadMultiCDDB(params.FileName, pattern)
        || !reader.GetDomainAlbumData(entries)) {
        shareNoData();
        return;
    }
    const int count = entries.size();
    qint32 index = count == 1 ? 0 : -1;
    if (count != 1)
        emit SelectDBMetadataEntry(&index, entries);
    if (mStop) {
        // Stopped while the window was asked: nothing is stored or shared.
        Log(QStringLiteral("Multy CD database entry cancelled (") + QString::number(count) + QStringLiteral(")"));
        return;
    }
    if (index < 0 || index >= count) {
        Log(QStringLiteral("Multy CD database entry cancelled (") + QString::number(count) + QStringLiteral(")"));
        shareNoData();
        return;
    }
    TDomainAlbumData chosen = entries.at(index);
    bool taken = false;
    for (const TAudioMetatags& track : chosen.Tracks)
        taken = taken || !track.Title.isEmpty();
    if (taken) {
        chosen.WrongData = false;
        chosen.ParentFolder = discFolder;
        StoreCDAlbumEntry(chosen);
        Log(QStringLiteral("Send data CD db (") + fileIn + QStringLiteral(")"));
        emit AppearDomainAlbumData(chosen);
    }
    if (taken && mCDDBOk) {
        Log(QStringLiteral("Read CD db success end (") + fileIn + QStringLiteral(")"));
        return;
    }
    mCDDBOk = true;
    Log(QStringLiteral("Trying read CD db fault end (") + fileIn + QStringLiteral(")"));
    if (!taken)
        shareNoData();
}

QString TConvThread::CopyTrackFromCD()
{
    QString fileIn;
    QString cachePath;
    QString server;
    {
        QMutexLocker lock(&mParamsMutex);
        fileIn = mParams.FileIn;
        cachePath = mParams.CachePath;
        server = mParams.CDDBServer;
    }
    QMutexLocker cdLock(&mCopyFromCDMutex);
    QString parent;
    bool wrong = false;
    std::shared_ptr<TCDAlbumRegister> albums;
    {
        QMutexLocker lock(&mDomainAlbumDataMutex);
        parent = mDomainAlbumData.ParentFolder;
        wrong = mDomainAlbumData.WrongData;
        QMutexLocker jobLock(&mParamsMutex);
        albums = mParams.CDAlbums;
    }
    // An earlier track of this disc may have been answered while this job
    // waited for the drive; its answer (an entry, or none) holds here too,
    // so the disc is looked up and the user asked once per run.
    TDomainAlbumData earlier;
    if (parent.isEmpty() && !wrong && albums && albums->Find(CDFolderOf(fileIn), earlier)) {
        {
            QMutexLocker lock(&mDomainAlbumDataMutex);
            if (mDomainAlbumData.ParentFolder.isEmpty())
                mDomainAlbumData.Copy(earlier);
            parent = mDomainAlbumData.ParentFolder;
            wrong = mDomainAlbumData.WrongData;
        }
        Log(QStringLiteral("CD db entry of an earlier track parent='") + earlier.ParentFolder
            + QStringLiteral("' album=") + earlier.Album + QStringLiteral(" wrong=")
            + (earlier.WrongData ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(" (") + fileIn
            + QStringLiteral(")"));
    }
    Log(QStringLiteral("DomainAlbumData parent='") + parent + QStringLiteral("' (") + fileIn + QStringLiteral(")"));
    if (parent.isEmpty() && !wrong && !mStop)
        LookUpCDDatabase(fileIn, cachePath, server);
    Log(QStringLiteral("Read track from CD (") + fileIn + QStringLiteral("). Wait up to several minutes..."));
    const bool ripped = MakeCopyFile(mTempInFileName, fileIn);
    cdLock.unlock();
    Log(QStringLiteral("Track from CD copied ") + (ripped ? QStringLiteral("sucessfully") : QStringLiteral("unsucessfully"))
        + QStringLiteral(" (") + fileIn + QStringLiteral(")"));
    return ripped ? mTempInFileName : QString();
}

void TConvThread::onAppearDomainAlbumData(const TDomainAlbumData& DomainAlbumData)
{
    QString fileIn;
    QString previous;
    bool accepted = false;
    bool same = false;
    bool cd = false;
    QString ownFolder;
    const QString entryFolder = DomainAlbumData.ParentFolder.isEmpty()
                                    ? QString()
                                    : QFileInfo(DomainAlbumData.ParentFolder).absoluteFilePath();
    {
        QMutexLocker albumLock(&mDomainAlbumDataMutex);
        {
            QMutexLocker jobLock(&mParamsMutex);
            fileIn = mParams.FileIn;
        }
        ownFolder = CDFolderOf(fileIn);
        same = ownFolder == entryFolder;
        cd = IsFileFromCD(fileIn);
        previous = mDomainAlbumData.ParentFolder;
        accepted = same && cd && previous.isEmpty();
        if (accepted)
            mDomainAlbumData.Copy(DomainAlbumData);
    }
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    Log(QStringLiteral("Received CD db parent='") + DomainAlbumData.ParentFolder + QStringLiteral("' album=")
        + DomainAlbumData.Album + QStringLiteral(" performer=") + DomainAlbumData.Performer + QStringLiteral(" year=")
        + DomainAlbumData.Year + QStringLiteral(" tracks=") + QString::number(DomainAlbumData.Tracks.size())
        + QStringLiteral(" accepted=") + flag(accepted) + QStringLiteral(" is CD track=") + flag(cd)
        + QStringLiteral(" samedir=") + flag(same) + QStringLiteral(" InFilePath='") + ownFolder
        + QStringLiteral("' ParentFilePath='") + entryFolder + QStringLiteral("' prev ParentFile='") + previous
        + QStringLiteral("' for (") + fileIn + QStringLiteral(")"));
}
