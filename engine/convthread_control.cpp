/*
 * Runs the life of a conversion worker and clears up after it. Create copies the job's settings,
 * makes the temporary names and starts the thread; Destroy raises mStop, waits for the thread and
 * empties the job's data, after which Create can be called again. Data shared with other threads
 * is copied in and out under mutexes, and log lines are sent after the locks are released.
 * Temporary files go through SafeRemoveFile, which is bound to the cache folder, and outputs the
 * job made itself through DiscardMadeFile. What neither can delete waits in a list until
 * GetFileListForDeleting takes it.
 */
#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "engine/tconvjob.h"
#include "platform/iscdfile.h"
#include "platform/threadpriority.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <sys/stat.h>

QMutex TConvThread::mCopyFromCDMutex;
QMutex TConvThread::CntrTmpFilesMutex;
qint64 TConvThread::mCntrTmpFiles = 0;
// Shared by all workers: the priority choice whose refusal was logged last, or -1 for none.
std::atomic<int> TConvThread::sRefusedChoiceLogged{-1};

TConvThread::TConvThread(QObject* parent)
    : QThread(parent)
{
    // Qt has to know these types by name before it can carry them through queued signals between
    // threads.
    qRegisterMetaType<TMeasurements>("TMeasurements");
    qRegisterMetaType<TCDErrorDisplay>("TCDErrorDisplay");
    qRegisterMetaType<TDomainAlbumData>("TDomainAlbumData");
}

TConvThread::~TConvThread()
{
    // A QThread must not be destroyed while it runs, so the thread is stopped and waited for
    // first.
    Destroy();
}

void TConvThread::Log(const QString& text)
{
    // The time is taken here, so a line delivered late through a queued connection still shows
    // when it was written.
    emit onLogMessage(text, QDateTime::currentDateTime());
}

void TConvThread::onLogMessageSlot(QString Message, QDateTime DateTime)
{
    emit onLogMessage(Message, DateTime);
}

void TConvThread::StepPause(const TConvJob& job)
{
    // A negative delay becomes 0; cast directly to an unsigned type it would turn into an enormous
    // pause.
    if (job.P.StepDelay)
        QThread::msleep(static_cast<unsigned long>(qMax(0, job.P.StepDelay_ms)));
}

// Prepares the object for one job and starts the thread. It refuses when a job is already set up,
// which Destroy has to clear first, and when there is no cache path, on which the temporary names
// are built.
bool TConvThread::Create(TParams* params)
{
    Log(QStringLiteral("Converter creating: ") + params->FileIn);
    if (mCreated) {
        Log(QStringLiteral("Converter channel created"));
        return false;
    }
    if (params->CachePath.isEmpty()) {
        Log(QStringLiteral("Empty cache path"));
        return false;
    }
    mPaused = false;
    {
        // Names the previous job could not delete are forgotten here, so they have to be fetched
        // before the next Create.
        QMutexLocker lock(&mFilesForDeletingMutex);
        mFilesForDeleting.clear();
    }
    {
        // Until this job opens its output it has none: the name of the
        // worker's previous job must not be reported for it.
        QMutexLocker lock(&mResultFileNameMutex);
        mResultFileName.clear();
    }
    {
        QMutexLocker lock(&mParamsMutex);
        // The previous job's converters go before the new ones are taken.
        mParams.ConvertersList.clear();
        mParams = *params;
        mFileOutName = mParams.FileOut;
        // Converters handed over from another job matter only where the sound runs on across
        // files, in gapless or merge mode.
        if (!mParams.Gapless && !mParams.Merge)
            mParams.ConvertersList.clear();
        mOverloadCnt = 0;
    }
    mCDSessions.clear();
    mCDTracks.clear();
    QString albumLog;
    {
        // Two locks are held at once here. Code that needs both has to take them in this order, or
        // two threads could block each other. The log text is built under the locks and sent after
        // them.
        QMutexLocker albumLock(&mDomainAlbumDataMutex);
        QMutexLocker jobLock(&mParamsMutex);
        mDomainAlbumData.Reset();
        const TDomainAlbumData& entry = mParams.DomainAlbumData;
        if (!entry.ParentFolder.isEmpty()) {
            mDomainAlbumData.Copy(entry);
            albumLog = QStringLiteral("Copy CD db parent=") + entry.ParentFolder + QStringLiteral(" album=")
                       + entry.Album + QStringLiteral(" performer=") + entry.Performer + QStringLiteral(" year=")
                       + entry.Year + QStringLiteral(" tracks=") + QString::number(entry.Tracks.size())
                       + QStringLiteral(" for (") + mParams.FileIn + QStringLiteral(")");
        }
    }
    if (!albumLog.isEmpty())
        Log(albumLog);
    // Destroy leaves mStop set, so it has to be cleared before the start, or the new job would end
    // at once.
    mStop = false;
    const QString fileIn = params->FileIn;
    const QString fileOut = params->FileOut;
    // A CD track is ripped into an AIFF file.
    const bool cdTrack = GetFileType(fileIn) == 2 && IsFileFromCD(fileIn);
    // AddTimeToFileName reads the cache path from mParams, so the temporary names can be made only
    // after the settings were copied above.
    mTempInFileName = AddTimeToFileName(ChangeFileExt(fileIn, cdTrack ? QStringLiteral("aiff") : QStringLiteral("wav")),
                                        QStringLiteral("in"));
    // A DFF output is first written as DSF, any other as WAV: "song.dff" gets a temporary name
    // ending in "song.dsf", "song.mp3" one ending in "song.wav".
    const bool dff = QFileInfo(fileOut).suffix().toLower() == QLatin1String("dff");
    mTempOutFileName = AddTimeToFileName(ChangeFileExt(fileOut, dff ? QStringLiteral("dsf") : QStringLiteral("wav")),
                                         QStringLiteral("out"));
    {
        QMutexLocker lock(&mFileOutMutex);
        mWrittenFileName.clear();
    }
    Log(QStringLiteral("Ready to start '") + fileIn + QStringLiteral("'"));
    mCreated = true;
    QThread::start(QThread::InheritPriority);
    return true;
}

// Stops the job and clears its data; it may also be called when nothing was created. The wait has
// to come first, because several fields below are cleared without a lock and the running thread
// may still use them.
bool TConvThread::Destroy()
{
    if (mCreated) {
        mStop = true;
        mPaused = false;
        QThread::wait();
        mProcessing = false;
    }
    mCreated = false;
    mPaused = false;
    {
        QMutexLocker lock(&mParamsMutex);
        mParams.ConvertersList.clear();
    }
    {
        QMutexLocker lock(&mGaplessMutex);
        mConvertersList.clear();
        mGaplessExpectedOut = 0;
        mGaplessWrittenOut = 0;
    }
    {
        QMutexLocker lock(&mDomainAlbumDataMutex);
        mDomainAlbumData.Reset();
    }
    mMetadataFile.clear();
    mArtworkFile.clear();
    mMetadata.clear();
    mCDDiscName.clear();
    mCDTrackName.clear();
    mCDTrackNum.clear();
    mCDTracksCount.clear();
    {
        QMutexLocker lock(&mCDErrorsMutex);
        mCDErrors.Destroy();
    }
    // RemoveTempFiles returns at once while this is set. It also needs the cache path, which is
    // why only the converters are cleared from mParams.
    mProcessing = false;
    RemoveTempFiles();
    return true;
}

// Asks the job to end but keeps its data and mCreated, so Destroy is still needed before the next
// Create. Without wait it returns while the thread may still be running.
void TConvThread::Terminate(bool wait)
{
    if (!mCreated)
        return;
    mStop = true;
    mPaused = false;
    if (wait)
        QThread::wait();
    mProcessing = false;
}

void TConvThread::Pause(bool pause)
{
    // After a stop the flag no longer changes, so a job that is ending cannot be paused again.
    if (mCreated && !mStop)
        mPaused = pause;
}

void TConvThread::WaitFor()
{
    if (mCreated)
        QThread::wait();
}

QString TConvThread::GetFileInName()
{
    if (!mCreated)
        return QString();
    QMutexLocker lock(&mParamsMutex);
    return mParams.FileIn;
}

quint64 TConvThread::GetOverloadCnt()
{
    QMutexLocker lock(&mParamsMutex);
    return mOverloadCnt;
}

bool TConvThread::GetDomainAlbumData(TDomainAlbumData& out)
{
    if (!mCreated)
        return false;
    QMutexLocker lock(&mDomainAlbumDataMutex);
    if (mDomainAlbumData.ParentFolder.isEmpty())
        return false;
    out.Copy(mDomainAlbumData);
    return true;
}

bool TConvThread::GetGaplessData(QList<TConverter1Ch>& list, TSigmaDeltaMod& mod, quint64& expectedOut,
                                 quint64& writtenOut)
{
    // All four values are copied under one lock, so they belong to the same moment.
    QMutexLocker lock(&mGaplessMutex);
    list = mConvertersList;
    mod = mSigmaDeltaMod;
    expectedOut = mGaplessExpectedOut;
    writtenOut = mGaplessWrittenOut;
    return true;
}

QList<QString> TConvThread::GetFileListForDeleting()
{
    QMutexLocker lock(&mFilesForDeletingMutex);
    // The list is handed over and emptied in one step, so a name is not given out twice.
    QList<QString> out = mFilesForDeleting;
    mFilesForDeleting.clear();
    return out;
}

QString TConvThread::GetResultFileName()
{
    QMutexLocker lock(&mResultFileNameMutex);
    return mResultFileName;
}

QString TConvThread::GetWrittenFileName()
{
    QMutexLocker lock(&mFileOutMutex);
    return mWrittenFileName;
}

QString TConvThread::GetMergedOutFileName()
{
    QMutexLocker lock(&mFileOutMutex);
    return mMergedOutFileName;
}

qint64 TConvThread::GetMergedSamplesEnd()
{
    QMutexLocker lock(&mFileOutMutex);
    return mMergedSamplesEnd;
}

// Stores the choice and applies it at once to the threads that are running. Valid values go from
// -1 to ChoiceCount - 1; others are ignored. With -1 the priorities are left as they are, not set
// back.
void TConvThread::SetPriorityChoice(int choice)
{
    if (choice < -1 || choice >= ThreadPriority::ChoiceCount)
        return;
    QString refusal;
    {
        QMutexLocker lock(&mPriorityMutex);
        mPriorityChoice = choice;
        ApplyPriorityLocked(refusal);
    }
    if (!refusal.isEmpty())
        Log(refusal);
}

int TConvThread::GetPriorityChoice()
{
    QMutexLocker lock(&mPriorityMutex);
    return mPriorityChoice;
}

qint64 TConvThread::GetThreadId()
{
    QMutexLocker lock(&mPriorityMutex);
    return mThreadId;
}

// Must be called from the job's own thread, since it records the id of the caller. A choice made
// before the thread started takes effect here.
void TConvThread::EnterJobThread()
{
    QString refusal;
    {
        QMutexLocker lock(&mPriorityMutex);
        mThreadId = ThreadPriority::CurrentThreadId();
        ApplyPriorityLocked(refusal);
    }
    if (!refusal.isEmpty())
        Log(refusal);
}

void TConvThread::LeaveJobThread()
{
    // Cleared before the thread ends: the kernel gives its id to the next
    // thread it makes, which a late choice must not reach.
    QMutexLocker lock(&mPriorityMutex);
    mThreadId = 0;
}

QList<qint64> TConvThread::GetChannelThreadIds()
{
    QMutexLocker lock(&mPriorityMutex);
    return mChannelThreadIds;
}

// Adds the calling thread to those that follow the priority choice and applies the choice to that
// thread alone. LeaveChannelThread has to be called from the same thread, as it looks for the
// caller's id.
void TConvThread::EnterChannelThread()
{
    QString refusal;
    {
        QMutexLocker lock(&mPriorityMutex);
        const qint64 tid = ThreadPriority::CurrentThreadId();
        mChannelThreadIds.append(tid);
        ApplyPriorityLocked(tid, refusal);
    }
    if (!refusal.isEmpty())
        Log(refusal);
}

void TConvThread::LeaveChannelThread()
{
    // As for the job's thread: the id goes before the thread does.
    QMutexLocker lock(&mPriorityMutex);
    mChannelThreadIds.removeOne(ThreadPriority::CurrentThreadId());
}

void TConvThread::ApplyPriorityLocked(QString& RefusalLog)
{
    if (mThreadId == 0)
        return;
    ApplyPriorityLocked(mThreadId, RefusalLog);
    for (const qint64 tid : std::as_const(mChannelThreadIds))
        ApplyPriorityLocked(tid, RefusalLog);
}

void TConvThread::ApplyPriorityLocked(qint64 Tid, QString& RefusalLog)
{
    if (Tid == 0 || mPriorityChoice < 0)
        return;
    QString error;
    const ThreadPriority::TOutcome outcome = ThreadPriority::Apply(mPriorityChoice, Tid, &error);
    if (outcome == ThreadPriority::Applied) {
        int applied = mPriorityChoice;
        // Once a choice succeeds, its earlier refusal is forgotten and a later one is logged
        // again. A refusal noted for a different choice stays.
        sRefusedChoiceLogged.compare_exchange_strong(applied, -1);
        return;
    }
    // exchange returns the value it replaces. If choice 3 is refused for a job and its 8 channels,
    // the first call gets -1 and logs, and the other 8 get 3 and stay silent.
    if (sRefusedChoiceLogged.exchange(mPriorityChoice) == mPriorityChoice)
        return;
    RefusalLog = outcome == ThreadPriority::Refused
                     ? QStringLiteral("Priority change refused (") + error
                           + QStringLiteral("); the next file starts with it")
                     : QStringLiteral("Priority change failed (") + error + QStringLiteral(")");
}

void TConvThread::onSetConvertersList(QList<TConverter1Ch>& ConvertersList, TSigmaDeltaMod& SigmaDeltaMod)
{
    QMutexLocker lock(&mGaplessMutex);
    mConvertersList = ConvertersList;
    mSigmaDeltaMod = SigmaDeltaMod;
}

// Logs a message, sends it on and, for some codes, also reports a state: -2 becomes EndFailed, 40
// and 41 are passed on as they are, and other codes change no state. The result is true for any
// code.
bool TConvThread::MessageWithStopClbk(QString text, int code)
{
    Log(text);
    void* param = nullptr;
    {
        QMutexLocker lock(&mParamsMutex);
        param = mParams.Param;
    }
    emit onMessage(text, code, false);
    if (code == -2)
        emit sigProcess(param, 20, 100, EndFailed);
    else if (code == 40 || code == 41)
        emit sigProcess(param, 20, 100, code);
    return true;
}

bool TConvThread::MessageWithStopClbkStr(QString text, int code)
{
    return MessageWithStopClbk(text, code);
}

void TConvThread::RemoveInstance(TAudioFileWork* object)
{
    if (!object)
        return;
    const QString name = object->GetClassName();
    // Only objects of these three classes are deleted here; others are left to whoever holds them.
    if (name == QLatin1String("TDSFFileWork") || name == QLatin1String("TWavWork")
        || name == QLatin1String("TAiffWork"))
        delete object;
}

void TConvThread::RemoveTempFiles()
{
    if (mProcessing)
        return;
    SafeRemoveFile(mTempInFileName);
    if (!mMetadataFile.isEmpty())
        SafeRemoveFile(mMetadataFile);
    // The decoder's picture has served the tags and the encoder by now.
    if (!mArtworkFile.isEmpty())
        SafeRemoveFile(mArtworkFile);
    bool merge = false;
    bool last = false;
    {
        QMutexLocker lock(&mParamsMutex);
        merge = mParams.Merge;
        last = mParams.LastFileForMerging;
    }
    // In a merge chain the temporary output stays until the job marked as last; the files of the
    // input side are removed before this point in either case.
    if (merge && !last)
        return;
    SafeRemoveFile(mTempOutFileName);
}

bool TConvThread::RemoveOutFile()
{
    return SafeRemoveFile(mFileOutName);
}

// A job that fails or stops removes the file it was writing when it made
// that file itself, wherever it is: a partial output must not stay behind
// looking like a result. A merge chain's file it only continued belongs to
// the chain. What cannot be removed now goes on the list the window takes
// over.
void TConvThread::DiscardWrittenFile(const TConvJob& job)
{
    if (job.P.OnlyMeasure || !job.MadeWrittenFile)
        return;
    DiscardMadeFile(GetWrittenFileName());
}

void TConvThread::DiscardMadeMergeFiles(const TConvJob& job)
{
    DiscardWrittenFile(job);
    // The cue sheet has its own flag, because a job may have made it without having made the audio
    // file. It has the merged file's name with the suffix "cue".
    if (!job.MadeCueSheet)
        return;
    QString merged;
    {
        QMutexLocker lock(&mFileOutMutex);
        merged = mMergedOutFileName;
    }
    DiscardMadeFile(ChangeFileExt(merged, QStringLiteral("cue")));
}

// Only for a file this job created: the cache-folder guard of SafeRemoveFile
// does not apply to it.
void TConvThread::DiscardMadeFile(const QString& path)
{
    // The tests run from left to right: an empty name or a missing file needs nothing, and only a
    // failed removal goes on to the list.
    if (path.isEmpty() || !QFileInfo::exists(path) || QFile::remove(path))
        return;
    QMutexLocker lock(&mFilesForDeletingMutex);
    if (!mFilesForDeleting.contains(path))
        mFilesForDeleting.append(path);
}

// True means the file was removed by this call. False covers both a file that was not there and
// one that could not be removed, and only the latter is put on the list.
bool TConvThread::SafeRemoveFile(QString path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    QString cache;
    {
        QMutexLocker lock(&mParamsMutex);
        cache = mParams.CachePath;
    }
    if (SafeDeleteFile(cache, path))
        return true;
    QMutexLocker lock(&mFilesForDeletingMutex);
    if (!mFilesForDeleting.contains(path))
        mFilesForDeleting.append(path);
    return false;
}

qint64 TConvThread::GetCntrTmpFiles()
{
    QMutexLocker lock(&CntrTmpFilesMutex);
    return ++mCntrTmpFiles;
}

// Tells whether two paths lead to the same file. Where both exist, device and inode decide, so
// links to one file count as the same.
bool TConvThread::IsSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa;
    struct stat sb;
    const QByteArray pa = QFile::encodeName(a);
    const QByteArray pb = QFile::encodeName(b);
    const bool ea = ::stat(pa.constData(), &sa) == 0;
    const bool eb = ::stat(pb.constData(), &sb) == 0;
    if (ea && eb)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // One side does not exist yet: compare the real folders and the names.
    const auto canonical = [](const QString& path) {
        const QFileInfo info(path);
        // Resolving the folder sees through links: if "/music" points to "/data/music", "a.wav" in
        // either gives "/data/music/a.wav". A folder that does not exist has no canonical path and
        // is compared by its cleaned text.
        QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.isEmpty())
            folder = QDir::cleanPath(info.absolutePath());
        return folder + QLatin1Char('/') + info.fileName();
    };
    return canonical(a) == canonical(b);
}

// Makes a text fit for a quoted field on one line of a cue sheet: a double quote would end the
// field and a line break the line. Each character is replaced by one other, so the length stays
// the same.
QString TConvThread::CueSafeText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029))
            c = QLatin1Char(' ');
    }
    return out;
}
