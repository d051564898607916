#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "containers/tdsffilework.h"
#include "engine/tconvjob.h"

#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>

namespace {

// A missing output is an error unless a stop ended the job: then the stop's
// clean-up removed it, or it was never made, and the removal has its own
// line.
QString SizeText(const QString& path, bool stopped)
{
    const QFileInfo info(path);
    if (info.exists())
        return QStringLiteral("Size:") + QString::number(info.size());
    return stopped ? QStringLiteral("not exists") : QStringLiteral("Error: not exists");
}

} // namespace

void TConvThread::RunBlockLoop(TConvJob& job)
{
    const TParams& p = job.P;
    const QString& fileIn = p.FileIn;
    // Every kind keeps a filter tail inside its converters (the table chains
    // a few milliseconds, the block chains a block): the end of a stream
    // drains it, so that the output reaches input length x ratio.
    const bool drainAllowed = !(p.Gapless || p.Merge) || p.LastFileForMerging;
    const quint64 dataLen = job.In->GetDataLen_smpls();
    const unsigned portion = static_cast<unsigned>(Portion);
    for (;;) {
        if (mStop) {
            mHeldByPause = false;
            Log(QStringLiteral("PVK1 '") + fileIn + QStringLiteral("'"));
            job.StoppedInLoop = true;
            return;
        }
        if (mPaused) {
            // Nothing is written while the job is held.
            FinishWrites(job);
            mHeldByPause = true;
            QThread::msleep(200);
            continue;
        }
        mHeldByPause = false;
        if (job.LastBlock) {
            Log(QStringLiteral("PVK2 '") + fileIn + QStringLiteral("'"));
            if (p.Gapless && !p.Merge && !p.LastFileForMerging && !job.WriteFailed)
                SettleTrackEnd(job);
            return;
        }
        if (job.WriteFailed)
            return;
        const qint64 r = job.In->ReadData(job.InRows.Data, static_cast<unsigned short>(job.InChannels), portion,
                                          nullptr);
        bool skip = job.BlockIndex < job.SkipBlocks;
        if (r != Portion) {
            Log(QStringLiteral("PVK3 '") + fileIn + QStringLiteral("'"));
            job.LastBlock = true;
        }
        const qint64 remaining = job.SamplesToProcess - job.TotalRead;
        qint64 n = r;
        bool endReached = false;
        if (remaining <= 0) {
            Log(QStringLiteral("PVK3.1 '") + fileIn + QStringLiteral("'"));
            endReached = true;
            job.LastBlock = true;
        } else if (remaining < Portion) {
            n = std::min(remaining, r);
            job.LastBlock = true;
        }
        job.TotalRead += r;
        job.ProgressCount += n;
        if (job.ProgressCount >= job.ProgressStep) {
            // An input without samples is complete at once.
            const long percent = dataLen == 0 ? 100L
                                              : static_cast<long>(static_cast<double>(job.TotalRead)
                                                                      / static_cast<double>(dataLen) * 100.0
                                                                  + 0.5);
            emit sigProcess(p.Param, 10, percent, 0);
            job.ProgressCount = 0;
        }
        // An input that ends on a portion boundary still drains the filters'
        // tail, from a block of no new samples.
        if (endReached) {
            if (skip || !drainAllowed) {
                ++job.BlockIndex;
                continue;
            }
            n = 0;
        }
        if (skip) {
            ++job.BlockIndex;
            continue;
        }

        double** rows = job.InRows.Data;
        if (p.DownMix && n > 0) {
            if (double** mixed = job.DownMixer.DownMix(job.InRows.Data, job.InChannels, static_cast<int>(n)))
                rows = mixed;
        }
        const bool flush = n < Portion && drainAllowed;
        if (!flush) {
            ProcessBlock(job, rows, static_cast<quint64>(n), false);
        } else {
            quint64 expected = 0;
            quint64 written0 = 0;
            {
                QMutexLocker lock(&mGaplessMutex);
                expected = mGaplessExpectedOut;
                written0 = mGaplessWrittenOut;
            }
            // Besides the real tail the converters get two portions plus the
            // input equivalent of the output still owed and of what their
            // stages hold back (a block stage holds up to two blocks). That
            // can exceed the buffers, so it goes in pieces of at most one
            // portion of zeros, and stops as soon as the output is whole.
            if (expected > written0) {
                quint64 heldBack = 0;
                for (const TConverter1Ch& c : job.Converters)
                    heldBack = std::max<quint64>(heldBack, c.HeldBackBound());
                const quint64 count = static_cast<quint64>(
                    2.0 * Portion + static_cast<double>(expected - written0 + heldBack) / job.RateRatio);
                quint64 fed = static_cast<quint64>(n);
                if (n > 0)
                    ProcessBlock(job, rows, static_cast<quint64>(n), true);
                while (fed < count && !job.WriteFailed) {
                    {
                        QMutexLocker lock(&mGaplessMutex);
                        if (mGaplessWrittenOut >= mGaplessExpectedOut)
                            break;
                    }
                    const quint64 piece = std::min<quint64>(job.InCapacity, count - fed);
                    ProcessBlock(job, job.ZeroRows.Data, piece, true);
                    fed += piece;
                }
            }
        }
        ++job.BlockIndex;
    }
}

// A stage that computes its outputs a pair of blocks at a time holds back up
// to that pair (hundreds of milliseconds) where the direct sums hold back
// only what the filter's window still waits for: the track's last outputs
// would open the next file. They come here instead, counted as the chain's
// output like any other, so the album's total and its joins stay the same.
void TConvThread::SettleTrackEnd(TConvJob& job)
{
    ProcessBlock(job, nullptr, 0, false, true);
    // Output beyond the rows' capacity waits in the converters for a call.
    for (;;) {
        bool held = false;
        for (const TConverter1Ch& c : job.Converters)
            held = held || c.HeldOutputCount() > 0;
        if (!held || job.WriteFailed)
            return;
        ProcessBlock(job, job.ZeroRows.Data, 0, false);
    }
}

void TConvThread::ProcessBlock(TConvJob& job, double** rows, quint64 count, bool flush, bool settle)
{
    const TParams& p = job.P;
    quint64 owed = 0;
    if (flush) {
        QMutexLocker lock(&mGaplessMutex);
        owed = mGaplessExpectedOut > mGaplessWrittenOut ? mGaplessExpectedOut - mGaplessWrittenOut : 0;
    }
    qint64 outCount = 0;
    if (settle)
        job.Channels.Settle(job.OutRows.Data, job.OutCapacity, job.Produced.data());
    else
        job.Channels.Convert(job.OutRows.Data, job.OutCapacity, rows, count, job.Produced.data());
    for (int ch = 0; ch < static_cast<int>(job.Produced.size()); ++ch) {
        const TConverter1Ch& converter = job.Converters[static_cast<size_t>(ch)];
        std::int32_t produced = job.Produced[static_cast<size_t>(ch)];
        if (produced < 0) {
            Log(QStringLiteral("Error converting (") + p.FileIn + QStringLiteral("): ") + converter.ErrorText);
            job.WriteFailed = true;
            produced = 0;
        }
        if (ch == 0) {
            {
                QMutexLocker lock(&mGaplessMutex);
                mGaplessWrittenOut += static_cast<quint64>(produced);
            }
            outCount = flush ? static_cast<qint64>(std::min<quint64>(owed, static_cast<quint64>(produced))) : produced;
        }
        // Start ramp of a DSD-to-PCM output.
        if (job.DsdToPcm && job.OutPos == 0
            && (p.FirstFileForMerging || p.FirstTrackInFolder || (!p.Merge && !p.Gapless))) {
            qint64& ramp = job.RampPos[static_cast<size_t>(ch)];
            Log(QStringLiteral("FR Cntr=") + QString::number(ramp) + QStringLiteral(" CL=")
                + QString::number(job.StartRampLen) + QStringLiteral(" (") + p.FileIn + QStringLiteral(")"));
            double* out = job.OutRows.Data[ch];
            for (qint64 i = 0; ramp < job.StartRampLen && i < outCount; ++i, ++ramp)
                out[i] *= static_cast<double>(ramp) / static_cast<double>(job.StartRampLen);
        }
    }
    if (outCount <= 0)
        return;

    if (job.CheckInFade) {
        const double half = job.FadeInLen * 0.5;
        for (qint64 i = 0; i < outCount && job.FadeInPos < job.FadeInLen; ++i, ++job.FadeInPos) {
            double g;
            if (job.FadeInPos < job.FadeInLen / 2) {
                const double x = job.FadeInPos / half;
                g = x * x * 0.5;
            } else {
                const double x = (job.FadeInPos - half) / half;
                g = (1.0 - (1.0 - x) * (1.0 - x)) * 0.5 + 0.5;
            }
            for (int ch = 0; ch < job.OutChannels; ++ch)
                job.OutRows.Data[ch][i] *= g;
        }
    }

    const bool fadeOutKind = !p.Merge && !p.Gapless && (TConverter1Ch::IsFFTKind(p.FilterBandType) || p.DCSmooth)
                             && !p.DCSmoothBegFirstTrackOnly && !p.DontDSPForEqualSR;
    // The fade sits at its place in the output, however the last block is
    // cut: the drain hands the tail over in several pieces, and fading the
    // first of them from its start silenced everything before the fade.
    const bool inBlock = job.FadeOutStart >= job.OutPos && job.FadeOutStart < job.OutPos + outCount;
    if (fadeOutKind && (inBlock || job.FadeOutStart < job.OutPos)) {
        const qint64 first = inBlock ? job.FadeOutStart - job.OutPos : 0;
        const double e = static_cast<double>(job.FadeOutHalf);
        const double d = e * 0.5;
        const int k = TConverter1Ch::IsFFTKind(p.FilterBandType) ? 1 : 2;
        for (qint64 i = first; i < outCount; ++i) {
            const double pos = static_cast<double>(job.FadeOutPos);
            if (pos >= e) {
                for (int ch = 0; ch < job.OutChannels; ++ch)
                    std::fill(job.OutRows.Data[ch] + i, job.OutRows.Data[ch] + outCount, 0.0);
                break;
            }
            double g;
            if (pos < d) {
                const double x = pos / d;
                g = (1.0 - (k == 1 ? x : x * x)) * 0.5 + 0.5;
            } else {
                const double y = 1.0 - (pos - d) / d;
                g = k == 2 ? 0.5 * y * y : 0.5 * y * y * y * y * y;
            }
            for (int ch = 0; ch < job.OutChannels; ++ch)
                job.OutRows.Data[ch][i] *= g;
            ++job.FadeOutPos;
        }
    }

    if (job.Writer.Running()) {
        // The writer takes these rows; the next block converts into the
        // other set while it writes them.
        job.Writer.Hand(job.OutRows.Data, static_cast<std::uint32_t>(outCount));
        if (job.Writer.Failed())
            FinishWrites(job);
        std::swap(job.OutRows.Data, job.OutRowsB.Data);
        job.OutPos += outCount;
        return;
    }
    qint64 w = 0;
    if (p.OnlyMeasure) {
        w = job.Out->MeasureData(job.OutRows.Data, static_cast<unsigned short>(job.OutChannels),
                                 static_cast<unsigned int>(outCount), nullptr)
                ? outCount
                : 0;
    } else {
        w = job.Out->WriteData(job.OutRows.Data, static_cast<unsigned short>(job.OutChannels),
                               static_cast<unsigned int>(outCount), nullptr);
        // A short write is a failed job, not a shorter file. The DSF writer
        // answers in whole block groups and keeps the rest in its modulator,
        // so there only its I/O error counts.
        const bool shortWrite = job.OutType == 3 || job.OutType == 4 ? job.Out->HasIoError() : w != outCount;
        if (shortWrite && !job.WriteFailed) {
            job.WriteFailed = true;
            LogWriteFailure(GetWrittenFileName(), job.Out->IoErrorText(), GetWrittenFileName().startsWith(p.CachePath));
        }
    }
    job.TotalWritten += w;
    job.OutPos += outCount;
}

void TConvThread::FinishWrites(TConvJob& job)
{
    if (!job.Writer.Running())
        return;
    job.Writer.Wait();
    job.TotalWritten += job.WriterWritten;
    job.WriterWritten = 0;
    if (job.WriterShort && !job.WriteFailed) {
        job.WriteFailed = true;
        LogWriteFailure(GetWrittenFileName(), job.Out->IoErrorText(), GetWrittenFileName().startsWith(job.P.CachePath));
    }
    if (job.FlacFailed && !job.WriteFailed) {
        job.WriteFailed = true;
        Log(QStringLiteral("FLAC enc: encoding failed (") + job.Flac->StreamError() + QStringLiteral(") (")
            + GetWrittenFileName() + QStringLiteral(")"));
        Log(QStringLiteral("Error: FLAC encoding failed (") + mFileOutName + QStringLiteral("): ")
            + job.Flac->StreamError());
        LogWriteFailure(mFileOutName, job.Flac->StreamError(), false);
    }
}

void TConvThread::CloseDown(TConvJob& job)
{
    TParams& p = job.P;
    const QString& fileIn = p.FileIn;
    // The last block reaches the file, and its outcome the job, before
    // anything closes.
    FinishWrites(job);
    job.Writer.Stop();
    job.WriterChannels.Stop();
    bool failed = job.WriteFailed;
    job.Channels.Stop();
    {
        QMutexLocker lock(&mFileOutMutex);
        // Where this piece ends in the merged output: its own length at the
        // output rate, not the samples written so far, which lag behind by
        // the filters' delay (it is written with the next piece). The first
        // piece of a merge may arrive with the "unset" -1.
        mMergedSamplesEnd = std::max<qint64>(0, p.TotalMergedSamplesBeg) + job.OutLength;
    }
    {
        QMutexLocker lock(&mParamsMutex);
        mOverloadCnt = job.Out->GetClippedSamples();
    }
    Log(QStringLiteral("Processed data (") + QString::number(job.TotalRead) + QStringLiteral("/")
        + QString::number(job.In->GetDataLen_smpls()) + QStringLiteral("/") + QString::number(job.TotalWritten)
        + QStringLiteral(") Clipping:") + QString::number(GetOverloadCnt()) + QStringLiteral(" '") + fileIn
        + QStringLiteral("'"));
    const qint64 elapsed = job.Elapsed.elapsed();
    StepPause(job);
    Log(QStringLiteral("Elapsed : ") + QString::number(elapsed));

    if (!mStop && p.OnlyMeasure) {
        TMeasurements m;
        m.FilePath = fileIn;
        m.ContainerPath = p.ISOSourceFile;
        m.Folder = QFileInfo(p.ISOSourceFile.isEmpty() ? p.FileInOriginal : p.ISOSourceFile).absolutePath();
        job.Out->GetFileMeasurementsByCh(m.ChannelMeasurements);
        if (p.LoudR128)
            m.Loudness = job.Out->GetLoudnessParams();
        emit sigMeasuredFile(m);
    }

    StepPause(job);
    Log(QStringLiteral("Close sour '") + fileIn + QStringLiteral("'"));
    job.In->CloseFile();
    Log(QStringLiteral("Close sour end '") + fileIn + QStringLiteral("'"));
    StepPause(job);

    TSigmaDeltaMod modulator;
    auto* dsfOut = qobject_cast<TDSFFileWork*>(job.Out);
    if (!mStop && dsfOut && (p.Gapless || (p.Merge && !p.LastFileForMerging))) {
        // A merged piece leaves its unfinished byte and block to the next
        // piece of the same file. A separate file ends its last byte with the
        // samples the modulator keeps, so the next file must not get them
        // again.
        if (p.Merge && !p.LastFileForMerging)
            dsfOut->GetSigmaDeltaMod(modulator);
        else
            dsfOut->GetSigmaDeltaModForNextFile(modulator);
    }

    Log(QStringLiteral("Close dest for '") + fileIn + QStringLiteral("'"));
    if (!job.Out->CloseFile() && !p.OnlyMeasure && !job.StoppedInLoop && !failed) {
        failed = true;
        LogWriteFailure(GetWrittenFileName(), job.Out->IoErrorText(), GetWrittenFileName().startsWith(p.CachePath));
    }
    Log(QStringLiteral("Remove sour '") + fileIn + QStringLiteral("'"));
    RemoveInstance(job.In);
    job.In = nullptr;
    Log(QStringLiteral("Remove dest '") + fileIn + QStringLiteral("'"));
    RemoveInstance(job.Out);
    job.Out = nullptr;
    const QString written = GetWrittenFileName();
    // Read once more at each line: a stop may come during the close-down.
    const auto stopped = [this, &job] { return job.StoppedInLoop || mStop; };
    if (p.OnlyMeasure)
        Log(QStringLiteral("Closed dest (") + mFileOutName + QStringLiteral(") ") + fileIn + QStringLiteral("'"));
    else
        Log(QStringLiteral("Closed dest (") + written + QStringLiteral(" > ") + SizeText(written, stopped())
            + QStringLiteral(") '") + fileIn + QStringLiteral("'"));

    job.InRows = decltype(job.InRows)();
    job.InBuf = decltype(job.InBuf)();
    job.ZeroRow = decltype(job.ZeroRow)();
    job.ZeroRows = decltype(job.ZeroRows)();
    Log(QStringLiteral("Free output '") + fileIn + QStringLiteral("'"));
    job.OutRows = decltype(job.OutRows)();
    job.OutBuf = decltype(job.OutBuf)();

    Log(QStringLiteral("Save objs '") + fileIn + QStringLiteral("'"));
    if (!mStop && !failed && (p.Merge ? !p.LastFileForMerging : p.Gapless)) {
        QList<TConverter1Ch> list;
        for (int ch = 0; ch < job.InChannels; ++ch)
            list.append(job.Converters[static_cast<size_t>(ch)]);
        onSetConvertersList(list, modulator);
    }
    job.Converters.clear();

    Log(QStringLiteral("Out convert '") + fileIn + QStringLiteral("'"));
    // The partial outputs a stop leaves, as they stand before its clean-up:
    // the files this job made (a file of the final name made by someone
    // else is no output of this job). Each is logged once, as removed or, in
    // red, as still there.
    QStringList partial;
    if (job.StoppedInLoop && !p.OnlyMeasure) {
        QStringList candidates;
        if (job.MadeWrittenFile)
            candidates << written;
        if (job.FlacStreamed)
            candidates << mFileOutName;
        if (p.Merge && job.MadeCueSheet)
            candidates << ChangeFileExt(GetMergedOutFileName(), QStringLiteral("cue"));
        for (const QString& path : std::as_const(candidates))
            if (!path.isEmpty() && !partial.contains(path) && QFileInfo::exists(path))
                partial << path;
    }
    // A FLAC output encoded beside the conversion is finished where the job
    // succeeded; otherwise the encoder and its file go. The encoder made the
    // file at the final path, so it goes from there: releasing the encoder
    // finishes a valid stream of the part encoded, which must not stay
    // looking like a result.
    bool flacDone = true;
    bool flacTagsFailed = false;
    if (job.FlacStreamed) {
        if (!mStop && !job.StoppedInLoop && !failed) {
            flacDone = FinishFlacStream(job);
            // Tags that cannot be written fail the job; the audio stays.
            flacTagsFailed = flacDone && !WriteFlacOutputTags(mFileOutName);
        } else
            job.Flac.reset();
        if (job.StoppedInLoop || failed || !flacDone)
            DiscardMadeFile(mFileOutName);
    }
    // No later piece follows a merge piece that stopped or failed: the window
    // ends the run. What this job made of the chain goes; a file of the chain
    // this piece only continued is the window's to remove, as it made it.
    const bool chainBroken = p.Merge && !p.OnlyMeasure
                             && (job.StoppedInLoop || failed || (mStop && !p.LastFileForMerging));
    if (!p.OnlyMeasure) {
        if (job.StoppedInLoop) {
            RemoveOutFile();
            if (written != mFileOutName)
                SafeRemoveFile(written);
            DiscardWrittenFile(job);
        } else if (failed) {
            // A partial output is never left as if it were complete.
            SafeRemoveFile(written);
            DiscardWrittenFile(job);
        } else if (!p.Merge || p.LastFileForMerging) {
            if (job.FlacStreamed ? !flacDone || flacTagsFailed : !OutFileConvert()) {
                failed = true;
                Log(QStringLiteral("Error: final output step failed (") + fileIn + QStringLiteral(")"));
            }
        }
    }
    if (chainBroken)
        DiscardMadeMergeFiles(job);
    for (const QString& path : std::as_const(partial)) {
        if (!QFileInfo::exists(path)) {
            Log(QStringLiteral("Partial output removed: ") + path);
            continue;
        }
        // Still there and on the list of files that could not be removed: a
        // removal that failed. A file of a merge chain this piece only
        // continued is the window's to remove, and is not on the list.
        bool listed = false;
        {
            QMutexLocker lock(&mFilesForDeletingMutex);
            listed = mFilesForDeleting.contains(path);
        }
        if (listed)
            Log(QStringLiteral("Error: partial output not removed: ") + path);
    }
    if (p.OnlyMeasure) {
        Log(QStringLiteral("Closed dest 2 (") + mFileOutName + QStringLiteral(") ") + fileIn + QStringLiteral("'"));
    } else {
        if (p.Merge) {
            const QString merged = GetMergedOutFileName();
            Log(QStringLiteral("Closed dest 2 (") + merged + QStringLiteral(" > ") + SizeText(merged, stopped())
                + QStringLiteral(") '") + fileIn + QStringLiteral("'"));
        }
        Log(QStringLiteral("Closed dest 2 (") + mFileOutName + QStringLiteral(" > ") + SizeText(mFileOutName, stopped())
            + QStringLiteral(") '") + fileIn + QStringLiteral("'"));
    }
    StepPause(job);
    mProcessing = false;
    RemoveTempFiles();
    if (p.OnlyMeasure) {
        Log(QStringLiteral("Closed dest 3 (") + mFileOutName + QStringLiteral(") ") + fileIn + QStringLiteral("'"));
    } else {
        const QString name = p.Merge ? GetMergedOutFileName() : mFileOutName;
        Log(QStringLiteral("Closed dest 3 (") + name + QStringLiteral(" > ") + SizeText(name, stopped())
            + QStringLiteral(") '") + fileIn + QStringLiteral("'"));
    }
    {
        QMutexLocker lock(&mResultFileNameMutex);
        mResultFileName = mFileOutName;
    }
    const quint64 freeBytes = static_cast<quint64>(GetFreeSpaceByFile(mFileOutName));
    if (freeBytes <= 10485759ULL) {
        // The box shows rich text: the path stays text there.
        const auto text = [this, freeBytes](const QString& path) {
            return QStringLiteral("Error: Possible low disk space (") + QLocale().toString(freeBytes / 1048576ULL)
                   + QStringLiteral(" MBytes) for file ") + path + QStringLiteral(" recommended to use other disk");
        };
        Log(text(mFileOutName));
        emit sigLowDiskSpace(false, text(mFileOutName.toHtmlEscaped()));
    }
    if (mStop)
        EndJob(job, EndCancelled);
    else
        EndJob(job, failed ? EndFailed : EndOk);
    Log(QStringLiteral("Convert end '") + fileIn + QStringLiteral("'"));
}
