#include "app/metadata/tscanmetadata.h"

#include "app/control/cachefolder.h"

#include <QDir>
#include <QFileInfo>

const QString TScanMetaData::mPrefixScanCacheDir = QStringLiteral("scanmeta");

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

QString TScanMetaData::ScanTimeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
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
        // The folder is the scan's own, inside the program's cache folder:
        // everything in it is what the scan (or the probe it ran there) put
        // there, whatever its name. Links go as links, nothing outside is
        // touched.
        TCacheFolder::RemoveTree(path);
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
