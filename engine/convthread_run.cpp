#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "containers/taiffwork.h"
#include "containers/tdsffilework.h"
#include "containers/twavwork.h"
#include "engine/tconvjob.h"
#include "platform/iscdfile.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <new>

void TConvThread::run()
{
    if (!mCreated)
        return;
    // The choice made before the job and any made while it runs reach
    // this thread by its id, known from here to the end of run.
    struct TJobThread
    {
        TConvThread& Worker;
        explicit TJobThread(TConvThread& w) : Worker(w) { Worker.EnterJobThread(); }
        ~TJobThread() { Worker.LeaveJobThread(); }
    } jobThread(*this);
    mCDRawTOC.clear();
    TConvJob job;
    {
        QMutexLocker lock(&mParamsMutex);
        mOverloadCnt = 0;
        job.P = mParams;
    }
    if (job.P.DownMix || job.P.FilterBandType == TConverter1Ch::KindFPtrans)
        job.P.DontDSPForEqualSR = false;
    Log(QStringLiteral("Now convert '") + job.P.FileIn + QStringLiteral("'"));
    const QString originalSuffix = QFileInfo(job.P.FileInOriginal).suffix().toLower();
    job.InFromSACDImage = originalSuffix == QLatin1String("iso")
                          || job.P.FileInOriginal == QLatin1String("<stream>iso</stream>");
    job.InIsCuePiece = originalSuffix == QLatin1String("cue");

    CollectTagsBeforeOpen(job);
    if (!PrepareInput(job)) {
        FinishFailedJob(job);
        return;
    }
    CollectTagsAfterOpen(job);

    Log(QStringLiteral("Process with CD track '") + job.PreparedInFile + QStringLiteral("'"));
    StepPause(job);
    job.InIsCDTrack = IsFileFromCD(job.P.FileIn);
    job.CDTrackNumber = -1;
    if (job.InIsCDTrack) {
        const QString base = QFileInfo(job.P.FileIn).fileName().section(QLatin1Char('.'), 0, 0);
        bool ok = false;
        const int number = base.split(QLatin1Char(' ')).value(0).trimmed().toInt(&ok, 10);
        job.CDTrackNumber = ok ? number : -1;
        Log(QStringLiteral("It is CD track num=") + QString::number(job.CDTrackNumber) + QStringLiteral(" '")
            + job.P.FileIn + QStringLiteral("'"));
    }
    ProcessDomainAlbum(job);

    Portion = static_cast<int>(job.In->GetBlockForRead_smpls());
    if (TConverter1Ch::IsFFTKind(job.P.FilterBandType) && !job.InIsDSF)
        Portion = 131072;
    Log(QStringLiteral("Portion=") + QString::number(Portion) + QStringLiteral(" (") + job.P.FileIn
        + QStringLiteral(")"));
    StepPause(job);

    NameOutput(job);
    if (!SetUpOutput(job) || !SetUpChain(job)) {
        FinishFailedJob(job);
        return;
    }
    RunBlockLoop(job);
    CloseDown(job);
    ReleaseJobObjects(job);
}

void TConvThread::ReleaseJobObjects(TConvJob& job)
{
    job.Writer.Stop();
    job.WriterChannels.Stop();
    RemoveInstance(job.In);
    job.In = nullptr;
    RemoveInstance(job.Out);
    job.Out = nullptr;
    job.Channels.Stop();
    job.Converters.clear();
    job.DownMixer.Destroy();
}

// A job that ended before its block loop leaves no temporary files behind.
void TConvThread::FinishFailedJob(TConvJob& job)
{
    ReleaseJobObjects(job);
    mProcessing = false;
    RemoveTempFiles();
    if (job.P.Merge && !job.P.OnlyMeasure)
        DiscardMadeMergeFiles(job);
}

void TConvThread::EndJob(TConvJob& job, int addCode)
{
    emit sigProcess(job.P.Param, 20, 100, addCode);
}

bool TConvThread::PrepareInput(TConvJob& job)
{
    const QString& fileIn = job.P.FileIn;
    Log(QStringLiteral("Prepare input file beg '") + fileIn + QStringLiteral("'"));
    StepPause(job);
    job.PreparedInFile = InFileConvertToWAV();
    Log(QStringLiteral("Prepare input file end '") + fileIn + QStringLiteral("' (") + job.PreparedInFile
        + QStringLiteral(")"));
    // A decode cut short by Stop has no result either; it ends as cancelled.
    if (job.PreparedInFile.isEmpty() && mStop) {
        Log(QStringLiteral("Cancelled by user on '") + fileIn + QStringLiteral("'"));
        EndJob(job, EndCancelled);
        return false;
    }
    if (job.PreparedInFile.isEmpty()) {
        Log(QStringLiteral("No temp file name for '") + fileIn + QStringLiteral("'"));
        EndJob(job, EndFailed);
        return false;
    }
    Log(QStringLiteral("Temp file '") + job.PreparedInFile + QStringLiteral("'"));
    if (mStop) {
        Log(QStringLiteral("Cancelled by user on '") + fileIn + QStringLiteral("'"));
        EndJob(job, EndCancelled);
        return false;
    }
    const int type = GetFileType(job.PreparedInFile);
    TWavWork::TParams params;
    params.FileName = job.PreparedInFile;
    params.StepDelay = job.P.StepDelay;
    params.StepDelay_ms = job.P.StepDelay_ms;
    Log(QStringLiteral("Create file object '") + job.PreparedInFile + QStringLiteral("'"));
    StepPause(job);
    QString memoryText;
    if (type == 2) {
        job.In = new (std::nothrow) TAiffWork();
        memoryText = QStringLiteral("Error memory input AIFF for '");
    } else if (type == 3) {
        job.In = new (std::nothrow) TDSFFileWork();
        memoryText = QStringLiteral("Error memory input DSF for '");
        job.InIsDSF = true;
        if (job.P.Gapless)
            job.P.DontDSPForEqualSR = false;
    } else {
        job.In = new (std::nothrow) TWavWork();
        memoryText = QStringLiteral("Error memory input WAV for '");
        params.ForceUnknownChunks = job.P.ForceUnknownChunks;
    }
    if (!job.In) {
        Log(memoryText + fileIn + QStringLiteral("'"));
        EndJob(job, EndFailed);
        return false;
    }
    connect(job.In, &TAudioFileWork::onLogMessage, this, &TConvThread::onLogMessageSlot, Qt::DirectConnection);
    if (mStop) {
        RemoveTempFiles();
        Log(QStringLiteral("Termination for '") + fileIn + QStringLiteral("'"));
        EndJob(job, EndCancelled);
        return false;
    }
    Log(QStringLiteral("Open file A '") + job.PreparedInFile + QStringLiteral("'"));
    StepPause(job);
    if (!job.In->Create(&params, nullptr)) {
        MessageWithStopClbkStr(QStringLiteral("Error: Impossible create input file (") + fileIn + QStringLiteral(")."),
                               -2);
        return false;
    }
    Log(QStringLiteral("Open file B '") + job.PreparedInFile + QStringLiteral("'"));
    StepPause(job);
    QList<QString> errors;
    bool opened = job.In->OpenFile(false, false, &errors);
    // A header without a usable format cannot be converted: an opening
    // failure, not a job that runs on zero channels or a rate of 0.
    if (opened && (job.In->GetChannels() == 0 || job.In->GetSampleRate() == 0)) {
        opened = false;
        errors.append(QStringLiteral("no sample format in the file"));
    }
    // The readers open files whose samples they cannot deliver (MS-ADPCM,
    // 12-bit, ...) so that their tags stay readable; converted, such a file
    // would end as an empty output reported as done. DSF has no PCM type.
    if (opened && !job.InIsDSF && job.In->GetSampleType() == 0) {
        opened = false;
        errors.append(TAudioFileWork::MessageMake(QStringLiteral("Unsupported type of file (%s)"), fileIn));
    }
    if (!opened) {
        mProcessing = false;
        Log(QStringLiteral("Error opening (") + fileIn + QStringLiteral("): ") + errors.join(QLatin1Char(',')));
        // An input that cannot be read is a failed job, not a done one.
        EndJob(job, EndFailed);
        return false;
    }
    Log(QStringLiteral("Open file C '") + job.PreparedInFile + QStringLiteral("'"));
    job.InRate = static_cast<int>(job.In->GetSampleRate());
    job.InFloat = job.In->IsFloatPointSample();
    job.InChannels = job.In->GetChannels();
    // The output rules see a DSF input as the 1-bit stream it holds; the
    // resampler sees what the reader hands it, floats of 32 bits. With 1 bit
    // the chain was refused and no DSF could be converted to PCM.
    AutoAdjustSampleRateBitDepth(job.P, job.InRate, job.InIsDSF ? 1 : int(job.In->GetBitDepth()), job.InFloat);
    job.InBits = job.In->GetBitDepth();
    if (job.P.OutBit == 0 || job.P.OutFreq == 0) {
        EndJob(job, EndFailed);
        Log(QStringLiteral("Error: Can't auto adjust output resolution (") + fileIn + QStringLiteral(")"));
        return false;
    }
    if (!errors.isEmpty())
        Log(QStringLiteral("Messages source opening (") + fileIn + QStringLiteral("): ")
            + errors.join(QStringLiteral(", ")));
    return true;
}
