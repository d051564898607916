#include "engine/tconvthread.h"

#include "containers/tdsffilework.h"
#include "engine/tconvjob.h"

#include <QMutexLocker>

#include <algorithm>
#include <limits>

namespace {

// Read portions from this size on (the long filters' 131072 samples) cut
// every chain in two where the processors allow.
constexpr int kCutPortion = 32768;

// The block writer's second set of output rows stays below this many bytes
// (stereo DSD512 or six channels of DSD128 for the long filters' blocks);
// a job that would need more writes on its own thread, as before.
constexpr quint64 kWriterRowsMost = 512ull << 20;

// mm:ss:ff, as a cue sheet writes a position.
QString CueTimeText(const TCueTime& t)
{
    const auto two = [](qint32 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(t.Min) + QLatin1Char(':') + two(t.Sec) + QLatin1Char(':') + two(t.Frames);
}

} // namespace

bool TConvThread::SetUpChain(TConvJob& job)
{
    TParams& p = job.P;
    const QString& fileIn = p.FileIn;

    Log(QStringLiteral("Create converter '") + fileIn + QStringLiteral("'"));
    TConverter1Ch::TParams cp;
    cp.InSampleRate = job.InRate;
    cp.InBitDepth = job.InBits;
    cp.DitherLevel = p.Dither;
    cp.InvertPolarity = p.InvertPolarity;
    cp.OutSampleRate = job.EffectiveOutRate;
    cp.OutFloatPoint = (p.OutBit == 1 || p.OutBit == 32 || p.OutBit == 64) ? 1 : 0;

    Log(QStringLiteral("Set conv params '") + fileIn + QStringLiteral("'"));
    cp.OutSampleRate = static_cast<std::int32_t>(job.Out->GetSampleRate());
    cp.OutBitDepth = job.Out->GetBitDepth();
    cp.InFloatPoint = job.InFloat ? 1 : 0;
    cp.BypassEqualRates = p.DontDSPForEqualSR;
    cp.DitheringInvolving = p.DitheringInvolving;
    cp.MinPhase = p.MinPhaseFilter;
    cp.FilterType = p.FilterBandType;
    cp.Gain_dB = p.OutputVolume + p.OutputAttenuator_dB;
    job.OutChannels = job.Out->GetChannels();

    Log(QStringLiteral("Set GL 2 '") + fileIn + QStringLiteral("'"));
    QString warning;
    const bool chained = (p.Gapless || p.Merge) && !p.ConvertersList.isEmpty();
    if (chained) {
        if (p.ConvertersList.size() != job.InChannels) {
            warning = QStringLiteral("Warning gapless conversion: different number of channels");
        } else {
            const auto add = [&warning](const QString& text) {
                if (!warning.isEmpty())
                    warning += QStringLiteral(". ");
                warning += text;
            };
            for (int ch = 0; ch < p.ConvertersList.size() && warning.isEmpty(); ++ch) {
                const TConverter1Ch& c = p.ConvertersList.at(ch);
                if (!c.IsCreated())
                    continue;
                const TConverter1Ch::TParams& q = c.GetParams();
                if (q.InSampleRate != job.InRate)
                    add(QStringLiteral("Warning gapless conversion: different input sample rate"));
                if (q.InBitDepth != job.InBits)
                    add(QStringLiteral(" Warning gapless conversion: different input bit depth"));
                if ((q.InFloatPoint != 0) != job.InFloat)
                    add(QStringLiteral(" Warning gapless conversion: different input float poing flag"));
                if (q.OutSampleRate != static_cast<std::int32_t>(job.Out->GetSampleRate()))
                    add(QStringLiteral(" Warning gapless conversion: different output sample rate"));
                if (q.OutBitDepth != job.Out->GetBitDepth())
                    add(QStringLiteral(" Warning gapless conversion: different output bit depth"));
                if ((q.OutFloatPoint != 0) != (cp.OutFloatPoint != 0))
                    add(QStringLiteral(" Warning gapless conversion: different output float poing flag"));
            }
        }
    }

    // Start skip and length.
    job.SamplesToProcess = static_cast<qint64>(job.In->GetDataLen_smpls());
    job.SkipBlocks = 0;
    const TCueTime& start = p.CuttedFile.Index01;
    const TCueTime& end = p.CuttedFile.End;
    if (p.ISOFirstTrack && job.InIsDSF && p.ISOFirstTrackRemoveSilence)
        job.SkipBlocks = start.IsValid()
                             ? start.ToSamples(job.InRate) / Portion
                             : static_cast<qint64>(static_cast<float>(p.ISOFirstTrackRemoveSilenceLen_ms)
                                                   * static_cast<float>(job.InRate) / static_cast<float>(Portion));
    if (job.InFromSACDImage && p.ISOAllTrackRemoveSilence) {
        // The cue parser takes indexes in any order: a track that ends where
        // or before it starts would give a length of zero or less, and an
        // empty output reported as converted.
        if (start.IsValid() && end.IsValid() && end.ToSamples(job.InRate) <= start.ToSamples(job.InRate)) {
            RemoveInstance(job.Out);
            job.Out = nullptr;
            DiscardWrittenFile(job);
            MessageWithStopClbkStr(QStringLiteral("Error: SACD track has no length (") + fileIn
                                       + QStringLiteral("): from ") + CueTimeText(start) + QStringLiteral(" to ")
                                       + CueTimeText(end),
                                   -2);
            return false;
        }
        if (p.ISOFirstTrack) {
            if (start.IsValid())
                job.SkipBlocks = start.ToSamples(job.InRate) / Portion;
            if (start.IsValid() && end.IsValid())
                job.SamplesToProcess = end.ToSamples(job.InRate);
        } else {
            job.SkipBlocks = 0;
            if (start.IsValid() && end.IsValid())
                job.SamplesToProcess = end.ToSamples(job.InRate) - start.ToSamples(job.InRate);
        }
    }

    // SamplesToProcess is where reading stops, counted from the file's
    // start; the skipped lead-in is read but never converted.
    const qint64 inFile = static_cast<qint64>(job.In->GetDataLen_smpls());
    const qint64 fed = std::max<qint64>(
        0, std::min(job.SamplesToProcess, inFile) - job.SkipBlocks * static_cast<qint64>(Portion));

    // A stream that ends with this file hands its converters the samples
    // they will get, so that a short input does not pay for filter forms
    // that only a long one earns back. A gapless or merged piece that goes
    // on into the next file keeps them for a stream of unknown length.
    if (!(p.Gapless || p.Merge) || p.LastFileForMerging)
        cp.ExpectedInFrames = static_cast<std::uint64_t>(fed);

    Log(QStringLiteral("Set GL 3 '") + fileIn + QStringLiteral("'"));
    job.Converters.assign(static_cast<size_t>(job.InChannels), TConverter1Ch());
    bool created = true;
    if (chained && warning.isEmpty()) {
        for (int ch = 0; ch < job.InChannels; ++ch)
            job.Converters[static_cast<size_t>(ch)] = p.ConvertersList.at(ch);
    } else {
        for (TConverter1Ch& c : job.Converters) {
            if (!c.Create(cp)) {
                created = false;
                break;
            }
        }
        if (!warning.isEmpty())
            Log(QStringLiteral("Initialization DSP (") + fileIn + QStringLiteral("): ") + warning);
    }
    if (!created) {
        // A chain that cannot be built would write a file with a header and no
        // samples: the job fails instead, with the library's reason.
        const QString reason = job.Converters.empty() || job.Converters.front().ErrorText.isEmpty()
                                   ? QStringLiteral("no reason given")
                                   : job.Converters.front().ErrorText;
        // The file goes before the failure is reported: the window ends the
        // run on the report and looks at what is left.
        RemoveInstance(job.Out);
        job.Out = nullptr;
        DiscardWrittenFile(job);
        MessageWithStopClbkStr(QStringLiteral("Error: converter set-up failed (") + fileIn + QStringLiteral("): ")
                                   + reason,
                               -2);
        return false;
    }

    // One portion per block is all the loop reads; the tail drain feeds the
    // converters in pieces of at most this size.
    Log(QStringLiteral("Set InData '") + fileIn + QStringLiteral("'"));
    Log(QStringLiteral("Alloc in data '") + fileIn + QStringLiteral("'"));
    job.InCapacity = static_cast<quint64>(Portion);
    const quint64 inTotal = job.InCapacity * static_cast<quint64>(job.InChannels);
    bool memoryOk = inTotal <= std::numeric_limits<std::uint32_t>::max()
                    && job.InRows.Create(static_cast<std::uint32_t>(job.InChannels))
                    && job.InBuf.Create(static_cast<std::uint32_t>(inTotal))
                    && job.ZeroRow.Create(static_cast<std::uint32_t>(job.InCapacity))
                    && job.ZeroRows.Create(static_cast<std::uint32_t>(job.InChannels));
    if (!memoryOk) {
        MessageWithStopClbk(QStringLiteral("CCP 3: Need more memory!"), 41);
    } else {
        for (int ch = 0; ch < job.InChannels; ++ch) {
            job.InRows.Data[ch] = job.InBuf.Data + static_cast<quint64>(ch) * job.InCapacity;
            job.ZeroRows.Data[ch] = job.ZeroRow.Data;
        }
        Log(QStringLiteral("Alloc out data '") + fileIn + QStringLiteral("'"));
        quint64 outCapacity = 1;
        for (const TConverter1Ch& c : job.Converters)
            outCapacity = std::max<quint64>(outCapacity, c.MaxOutputCount(job.InCapacity));
        job.OutCapacity = outCapacity;
        const quint64 outTotal = job.OutCapacity * static_cast<quint64>(std::max(1, job.OutChannels));
        memoryOk = job.OutCapacity <= static_cast<quint64>(std::numeric_limits<std::int32_t>::max())
                   && outTotal <= std::numeric_limits<std::uint32_t>::max()
                   && job.OutRows.Create(static_cast<std::uint32_t>(std::max(1, job.OutChannels)))
                   && job.OutBuf.Create(static_cast<std::uint32_t>(outTotal));
        if (!memoryOk)
            MessageWithStopClbk(QStringLiteral("CCP 3.1: Need more memory!"), 41);
        else
            for (int ch = 0; ch < job.OutChannels; ++ch)
                job.OutRows.Data[ch] = job.OutBuf.Data + static_cast<quint64>(ch) * job.OutCapacity;
    }
    Log(QStringLiteral("Alloc temp data '") + fileIn + QStringLiteral("'"));
    if (!memoryOk) {
        MessageWithStopClbk(QStringLiteral("CCP 5: Need more memory!"), 41);
        RemoveInstance(job.Out);
        job.Out = nullptr;
        if (job.WritesHeader && !p.OnlyMeasure)
            SafeRemoveFile(GetWrittenFileName());
        return false;
    }

    if (p.DontDSPForEqualSR || (!p.DCSmooth && !p.DCSmoothBegFirstTrackOnly))
        job.CheckInFade = false;
    else
        // A piece that goes on with a merged output starts nothing: a
        // fade-in there would cut a dip into the stream at every join.
        job.CheckInFade = (!p.Gapless && !(p.Merge && !p.FirstFileForMerging)) || p.DCSmoothBegFirstTrackOnly;
    Log(QStringLiteral("CheckInFade (") + QString::number(job.CheckInFade ? 1 : 0) + QStringLiteral(") for '") + fileIn
        + QStringLiteral("'"));

    job.ProgressStep = static_cast<qint64>(job.In->GetDataLen_smpls() / 200);
    job.RateRatio = job.InRate > 0 ? static_cast<double>(job.EffectiveOutRate) / job.InRate : 1.0;
    job.OutLength = static_cast<qint64>(static_cast<double>(fed) * job.RateRatio);
    {
        QMutexLocker lock(&mGaplessMutex);
        mGaplessWrittenOut = p.GaplessOutPos;
        mGaplessExpectedOut = p.GaplessInPos + static_cast<quint64>(job.OutLength);
    }
    job.StartRampLen = static_cast<qint64>(job.Out->GetSampleRate() * 0.0014);
    job.FadeInLen = p.OutFreq / 400;
    job.FadeOutLen = TConverter1Ch::IsFFTKind(p.FilterBandType) ? static_cast<qint64>(p.OutFreq * 0.05)
                                                                 : p.OutFreq / 400;
    job.FadeOutHalf = static_cast<qint64>(job.FadeOutLen * 0.5);
    job.FadeOutStart = job.OutLength - job.FadeOutLen;
    job.RampPos.assign(static_cast<size_t>(std::max(0, job.OutChannels)), 0);

    // The channels of a block are converted side by side, by threads made
    // once per job. The equal-rate bypass only scales: its channels stay on
    // this thread. Blocks of the long filters hold many pieces of a chain,
    // so there each chain may also run in two parts on two threads (a mono
    // job too); short blocks would only hand pieces to and fro.
    const int channels = std::min(job.OutChannels, static_cast<int>(job.Converters.size()));
    job.Produced.assign(static_cast<size_t>(std::max(0, channels)), 0);
    const bool chain = channels > 0 && job.Converters.front().GetStage(0).IsCreated();
    const bool longBlocks = Portion >= kCutPortion;
    job.Channels.Start(job.Converters.data(), channels,
                       chain ? TChannelThreads::ThreadsFor(channels, longBlocks) : 1,
                       [this] { EnterChannelThread(); }, [this] { LeaveChannelThread(); });
    // The DSD writer's modulator runs its channels on the same threads, or
    // beside the next block's conversion on threads of its own; a FLAC
    // output is encoded there too, block by block.
    auto* dsf = qobject_cast<TDSFFileWork*>(job.Out);
    const bool flac = job.OutType == 1 && !p.Merge;
    const bool writer = (dsf || flac) && StartBlockWriter(job, flac);
    if (dsf)
        dsf->SetChannelRunner(writer ? &job.WriterChannels : &job.Channels);
    return true;
}

bool TConvThread::StartFlacStream(TConvJob& job)
{
    const unsigned bits = job.Out->GetBitDepth();
    // What the pass after the loop would refuse, it refuses there, as always.
    if (job.Out->IsFloatPointSample() || bits < 4 || bits > 32)
        return false;
    const QString flacPath = mFileOutName;
    job.Flac = std::make_unique<TFlacEncoder>(nullptr, GetWrittenFileName(), job.P.FlacCompressing);
    const quint64 estimate = static_cast<quint64>(job.OutLength);
    if (!job.Flac->is_valid()
        || !job.Flac->OpenStream(static_cast<unsigned>(job.OutChannels), bits, job.Out->GetSampleType(),
                                 job.Out->GetSampleRate(), estimate, FlacOutputPadding())
        || job.Flac->init(flacPath.toUtf8().toStdString()) != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        job.Flac.reset();
        return false;
    }
    Log(QStringLiteral("Encode FLAC '") + GetWrittenFileName() + QStringLiteral("' to '") + flacPath
        + QStringLiteral("' beside the conversion"));
    job.FlacStreamed = true;
    job.FlacFailed = false;
    return true;
}

bool TConvThread::FinishFlacStream(TConvJob& job)
{
    const QString flacPath = mFileOutName;
    bool ok = false;
    QString reason;
    if (job.Flac) {
        ok = job.Flac->FinishStream() && !job.FlacFailed;
        reason = job.Flac->StreamError();
        if (!ok)
            Log(QStringLiteral("FLAC enc: encoding failed (") + reason + QStringLiteral(") (")
                + GetWrittenFileName() + QStringLiteral(")"));
        job.Flac.reset();
    }
    if (!ok) {
        Log(QStringLiteral("Error: FLAC encoding failed (") + flacPath + QStringLiteral(")")
            + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        LogWriteFailure(flacPath, reason, false);
        SafeRemoveFile(flacPath);
    }
    return ok;
}

bool TConvThread::StartBlockWriter(TConvJob& job, bool flac)
{
    if (job.Channels.Threads() < 2 || job.P.OnlyMeasure || job.OutChannels <= 0)
        return false;
    const quint64 outTotal = job.OutCapacity * static_cast<quint64>(job.OutChannels);
    if (outTotal > kWriterRowsMost / sizeof(double))
        return false;
    if (!job.OutRowsB.Create(static_cast<std::uint32_t>(job.OutChannels))
        || !job.OutBufB.Create(static_cast<std::uint32_t>(outTotal)) || (flac && !StartFlacStream(job))) {
        job.OutRowsB = decltype(job.OutRowsB)();
        job.OutBufB = decltype(job.OutBufB)();
        return false;
    }
    for (int ch = 0; ch < job.OutChannels; ++ch)
        job.OutRowsB.Data[ch] = job.OutBufB.Data + static_cast<quint64>(ch) * job.OutCapacity;
    // The writer's thread takes the first share of the modulator's channels;
    // further threads where there are processors for them.
    if (!flac)
        job.WriterChannels.Start(nullptr, job.OutChannels, TChannelThreads::ThreadsFor(job.OutChannels),
                                 [this] { EnterChannelThread(); }, [this] { LeaveChannelThread(); });
    job.WriterWritten = 0;
    job.WriterShort = false;
    const auto write = [&job](double* const* rows, std::uint32_t frames) {
        const qint64 w = job.Out->WriteData(const_cast<double**>(rows), static_cast<unsigned short>(job.OutChannels),
                                            frames, nullptr);
        job.WriterWritten += w;
        // As on the job's thread: the DSF writer answers in whole block
        // groups, so there only its I/O error counts.
        const bool shortWrite = job.OutType == 3 || job.OutType == 4 ? job.Out->HasIoError() : w != qint64(frames);
        if (shortWrite) {
            job.WriterShort = true;
            return false;
        }
        // The FLAC output gets the block as the WAV file holds it.
        if (job.Flac && !job.Flac->AddSamples(rows, frames)) {
            job.FlacFailed = true;
            return false;
        }
        return true;
    };
    if (!job.Writer.Start(write, [this] { EnterChannelThread(); }, [this] { LeaveChannelThread(); })) {
        job.WriterChannels.Stop();
        job.OutRowsB = decltype(job.OutRowsB)();
        job.OutBufB = decltype(job.OutBufB)();
        if (job.Flac) {
            // The pass after the loop encodes the file instead.
            job.Flac.reset();
            job.FlacStreamed = false;
            SafeRemoveFile(mFileOutName);
        }
        return false;
    }
    return true;
}
