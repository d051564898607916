/*
 * Prepares the output side of a job, from choosing the writer to saving the header, and turns
 * write failures into messages for the user. SetUpOutput takes the path that NameOutput stored in
 * mWrittenFileName, picks a DSF, AIFF or WAV writer by file type, creates and opens it, then sets
 * channels, bit depth, rate and metadata in that order. It adjusts job.P on the way, so later
 * steps see the corrected values and not the requested ones.
 */
#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "containers/taiffwork.h"
#include "containers/tdsffilework.h"
#include "containers/twavwork.h"
#include "engine/tconvjob.h"
#include "platform/iscdfile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <new>

namespace {

QString B(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

QString G(double v)
{
    return QString::asprintf("%g", v);
}

// The accepted rates are 44100 Hz times 64, 128, 256, 512 and 1024: 64 * 44100 is 2822400. A
// multiple of 48000 such as 3072000 gives false.
bool IsDsdRate(int rate)
{
    return rate == 2822400 || rate == 5644800 || rate == 11289600 || rate == 22579200 || rate == 45158400;
}

} // namespace

// Builds the list in one string and logs it once, so the lines of one job stay together.
// SetUpOutput calls it after OutType is known but before it adjusts OutBit and DontDSPForEqualSR,
// so the log shows what was asked for.
void TConvThread::LogParameters(const TConvJob& job)
{
    const TParams& p = job.P;
    const QString nl = QStringLiteral("\n");
    QString t = QStringLiteral("Conversion parameters:") + nl;
    t += QStringLiteral(" > InFreq: ") + QString::number(job.InRate) + nl;
    t += QStringLiteral(" > InBit: ") + QString::number(job.InBits) + nl;
    t += QStringLiteral(" > InChannels: ") + QString::number(job.InChannels) + nl;
    t += QStringLiteral(" > InType: ") + B(job.InFloat) + nl;
    t += QStringLiteral(" > OutFreq: ") + QString::number(p.OutFreq) + nl;
    t += QStringLiteral(" > OutBit: ") + QString::number(p.OutBit) + nl;
    t += QStringLiteral(" > OutType: ") + QString::number(job.OutType) + nl;
    t += QStringLiteral(" > Don't use DSP: ") + B(p.DontDSPForEqualSR) + nl;
    t += QStringLiteral(" > Output volume: ") + G(p.OutputVolume) + nl;
    t += QStringLiteral(" > Dither: ") + G(p.Dither) + QStringLiteral("/") + QString::number(p.DitheringInvolving) + nl;
    t += QStringLiteral(" > DC Smooth: ") + B(p.DCSmooth) + nl;
    t += QStringLiteral(" > DC Smooth Beg Only: ") + B(p.DCSmoothBegFirstTrackOnly) + nl;
    t += QStringLiteral(" > Gapless: ") + B(p.Gapless) + nl;
    t += QStringLiteral(" > Merge: ") + B(p.Merge) + nl;
    t += QStringLiteral(" > FirstFileForMerging: ") + B(p.FirstFileForMerging) + nl;
    t += QStringLiteral(" > LastFileForMerging: ") + B(p.LastFileForMerging) + nl;
    t += QStringLiteral(" > FirstMergedInFile: '") + p.FirstMergedInFile + QStringLiteral("'") + nl;
    t += QStringLiteral(" > FirstMergedOutFile: '") + p.FirstMergedOutFile + QStringLiteral("'") + nl;
    t += QStringLiteral(" > File path/name template: ") + p.FileNameTemplate + nl;
    t += QStringLiteral(" > Inversion phase: ") + B(p.InvertPolarity) + nl;
    t += QStringLiteral(" > Min phase filter: ") + B(p.MinPhaseFilter) + nl;
    t += QStringLiteral(" > Filter type: ") + QString::number(p.FilterBandType) + nl;
    t += QStringLiteral(" > iTunes compatibility: ") + B(p.EncodeId3iTunesCompatible) + nl;
    t += QStringLiteral(" > Force unknown chunks: ") + B(p.ForceUnknownChunks) + nl;
    t += QStringLiteral(" > Force no ID3: ") + B(p.ForceNoId3) + nl;
    t += QStringLiteral(" > ID3 before data: ") + B(p.ID3PreDataChunk) + nl;
    t += QStringLiteral(" > Force no all chunks: ") + B(p.ForceNoAllChunks) + nl;
    t += QStringLiteral(" > Force 32 bit format: ") + B(p.Force32bitFormat) + nl;
    t += QStringLiteral(" > Force no 64bit markers: ") + B(p.ForceNo64bitMarkers) + nl;
    t += QStringLiteral(" > Dir by almum/artist: ") + B(p.ReNameLastDirsArtistAlbum) + nl;
    t += QStringLiteral(" > No limit file name length: ") + B(p.DontLimitPathLen) + nl;
    t += QStringLiteral(" > Extract to ISO dir: ") + B(p.ExtractFileToISODir) + nl;
    t += QStringLiteral(" > Get metadata from input file path: ") + B(p.GetMetadataFromInputFilePath) + nl;
    t += QStringLiteral(" > Cache path: '") + p.CachePath + QStringLiteral("'") + nl;
    t += QStringLiteral(" > Fast CD rip: ") + B(p.FastCDRipper) + nl;
    t += QStringLiteral(" > Force CD x1 speed: ") + B(p.ForceCDx1Speed) + nl;
    t += QStringLiteral(" > For: '") + p.FileIn + QStringLiteral("'");
    Log(t);
}

bool TConvThread::SetUpOutput(TConvJob& job)
{
    TParams& p = job.P;
    const QString& fileIn = p.FileIn;
    QString written;
    {
        // NameOutput sets this name under the same mutex. One copy serves the whole setup, so the
        // path checked, opened and reported is the same.
        QMutexLocker lock(&mFileOutMutex);
        written = mWrittenFileName;
    }
    job.OutType = GetFileType(mFileOutName);
    LogParameters(job);

    TWavWork::TParams dp;
    dp.StepDelay = p.StepDelay;
    dp.StepDelay_ms = p.StepDelay_ms;
    dp.ForceUnknownChunks = p.ForceUnknownChunks;
    dp.ForceNoId3 = p.ForceNoId3;
    dp.ForceNoAllChunks = p.ForceNoAllChunks;
    dp.Force32bitFormat = p.Force32bitFormat;
    dp.ForceNo64bitMarkers = p.ForceNo64bitMarkers;
    dp.ID3PreDataChunk = p.ID3PreDataChunk;
    dp.DSDOutputAtt_dB = p.DSDOutputAtt_dB;
    dp.DirectCopy = false;
    // An outside encoder reads the written file: plain RIFF, "fmt " first.
    dp.PlainHeader = GetFileType(mFileOutName) < 0;

    // Types 3 and 4 get the DSF writer and type 2 the AIFF one. The rest get the WAV writer,
    // negative types included.
    const bool dsfOut = job.OutType == 3 || job.OutType == 4;
    QString memoryText;
    if (dsfOut) {
        job.Out = new (std::nothrow) TDSFFileWork();
        memoryText = QStringLiteral("Error memory output DSF for '");
        // Changing the volume or reading DSF input needs the DSP chain, so a request to skip it is
        // dropped. With PCM input a volume of 0.005 counts as zero and keeps the request, -0.5
        // drops it.
        if (std::fabs(p.OutputVolume) >= 0.01 || job.InIsDSF)
            p.DontDSPForEqualSR = false;
        // A DSF file holds 1-bit samples only.
        p.OutBit = 1;
    } else if (job.OutType == 2) {
        job.Out = new (std::nothrow) TAiffWork();
        memoryText = QStringLiteral("Error memory output AIFF for '");
    } else {
        job.Out = new (std::nothrow) TWavWork();
        memoryText = QStringLiteral("Error memory output WAV for '");
    }
    if (!job.Out) {
        Log(memoryText + fileIn + QStringLiteral("'"));
        EndJob(job, EndFailed);
        return false;
    }
    Log(QStringLiteral("Direct copy (0), Dont DSP (") + B(p.DontDSPForEqualSR) + QStringLiteral(") for '") + fileIn
        + QStringLiteral("'"));
    job.DsdToPcm = job.InIsDSF && !dsfOut;

    dp.BWFEnabled = (job.OutType == 0 || job.OutType == 6) ? p.BWFEnabled : false;
    dp.BWFCreate = p.BWFCreate;
    dp.BWFRewrite = p.BWFRewrite;
    dp.BWFVersion = p.BWFVersion;
    dp.BextTemplate = p.BextTemplate;
    dp.BWFProcessCode = p.BWFProcessCode;
    dp.FileName = written;
    dp.CachePath = p.CachePath;
    dp.EncodeId3iTunesCompatible = p.EncodeId3iTunesCompatible;
    dp.MetadataTextEncoding = p.MetadataTextEncoding;
    dp.OnlyMeasure = p.OnlyMeasure;
    dp.LoudR128 = p.LoudR128;
    dp.MtDataArtworkMaxWidth = p.MtDataArtworkMaxWidth;
    dp.MtDataArtworkMaxHeight = p.MtDataArtworkMaxHeight;

    // The input is never opened for writing: neither the written file nor the
    // final output may be the input, whatever path (link, "..") names it.
    if (!p.OnlyMeasure) {
        // The two outputs differ when NameOutput sends the data to a temporary file first, so four
        // pairs are compared.
        for (const QString& out : {written, mFileOutName}) {
            for (const QString& in : {p.FileIn, p.FileInOriginal}) {
                if (IsSameFile(out, in)) {
                    MessageWithStopClbkStr(QStringLiteral("Error: Input and output files are the same (")
                                               + p.FileInOriginal + QStringLiteral(")."),
                                           -2);
                    return false;
                }
            }
        }
    }
    // With the bit depth forced to 1 the rate must be a DSD one too: 96000 stops the job here,
    // before the file is created or opened.
    if (dsfOut && !IsDsdRate(p.OutFreq)) {
        MessageWithStopClbkStr(QStringLiteral("Error: DSF output needs a DSD sample rate, not ")
                                   + QString::number(p.OutFreq) + QStringLiteral(" Hz (") + fileIn
                                   + QStringLiteral(")."),
                               -2);
        return false;
    }

    if (!job.Out->Create(&dp, nullptr)) {
        MessageWithStopClbkStr(QStringLiteral("Impossible to create output file (") + fileIn + QStringLiteral(")"), -2);
        return false;
    }
    // Set on each merge piece but the last, and before opening, because more samples will follow
    // those of this piece.
    if (dsfOut && p.Merge && !p.LastFileForMerging)
        static_cast<TDSFFileWork*>(job.Out)->mSkipLastBlockWrite = true;

    Log(QStringLiteral("Open file A [dest] '") + fileIn + QStringLiteral("'"));
    StepPause(job);
    QList<QString> errors;
    const bool readWrite = p.Merge && !p.FirstFileForMerging;
    // A later merge piece opens the file that earlier pieces began, so it did not make that file
    // and the samples in it are not its own alone.
    job.MadeWrittenFile = !readWrite;
    if (!job.Out->OpenFile(true, readWrite, &errors)) {
        mProcessing = false;
        Log(QStringLiteral("Error: ") + errors.join(QLatin1Char(',')));
        // The writer goes before the file is discarded, and job.Out is cleared so that no later
        // step uses the removed object.
        RemoveInstance(job.Out);
        job.Out = nullptr;
        DiscardWrittenFile(job);
        // A file that cannot be written is a failed job, not a done one.
        EndJob(job, EndFailed);
        ReportWriteFailure(written, errors.join(QLatin1Char(',')), written.startsWith(p.CachePath));
        return false;
    }

    Log(QStringLiteral("Copy chunks (") + fileIn + QStringLiteral(")"));
    // The header belongs to the job that begins the file: an unmerged one or the first merge
    // piece. Later pieces copy no chunks; when measuring, they take the channel count from the
    // input instead.
    job.WritesHeader = !p.Merge || p.FirstFileForMerging;
    if (job.WritesHeader)
        job.Out->CopyChunksFromAnotherFile(job.In);
    else if (p.OnlyMeasure)
        job.Out->SetChannels(static_cast<unsigned short>(job.InChannels));

    Log(QStringLiteral("Create downmix '") + fileIn + QStringLiteral("'"));
    if (job.InChannels != 5 && job.InChannels != 6)
        p.DownMix = false;
    if (p.DownMix) {
        job.Out->SetChannels(2);
        TDownMixer::TParams mp;
        // The first six levels start at 0 dB, unity gain, and the last three at -100 dB, a factor
        // of 0.00001. The loop runs before the mode call so that it cannot overwrite what the mode
        // sets.
        for (int i = 0; i < 9; ++i)
            mp.Levels_dB[i] = i < 6 ? 0.0f : -100.0f;
        mp.InChannels = job.InChannels;
        mp.OutChannels = job.Out->GetChannels();
        if (p.DownMixMode == 1)
            mp.Mode1();
        else if (p.DownMixMode == 2)
            mp.Mode2();
        else
            mp.FrontPair();
        if (!job.DownMixer.Create(mp)) {
            MessageWithStopClbk(QStringLiteral("Error mixer"), 41);
            return false;
        }
    }

    Log(QStringLiteral("Set file param A '") + fileIn + QStringLiteral("'"));
    job.Out->SetFloatPointSample(false);
    // OutBit is a code, not a plain bit count: 25 and 26 mean 32-bit and 64-bit integer, while 32
    // and 64 mean floating point. The float flag was cleared just before, so the integer cases
    // need not touch it. An unlisted code leaves the depth as it is.
    switch (p.OutBit) {
    case 1: job.Out->SetBitDepth(1); break;
    case 16: job.Out->SetBitDepth(16); break;
    case 24: job.Out->SetBitDepth(24); break;
    case 25: job.Out->SetBitDepth(32); break;
    case 26: job.Out->SetBitDepth(64); break;
    case 32: job.Out->SetBitDepth(32); job.Out->SetFloatPointSample(true); break;
    case 64: job.Out->SetBitDepth(64); job.Out->SetFloatPointSample(true); break;
    default: break;
    }
    Log(QStringLiteral("Set file param B '") + fileIn + QStringLiteral("'"));
    job.Out->SetSampleRate(static_cast<unsigned int>(p.OutFreq));
    if (p.OnlyMeasure && p.LoudR128 && !job.Out->SetUpMeasure())
        Log(QStringLiteral("Error: set measurements [R128] '") + fileIn + QStringLiteral("'"));

    Log(QStringLiteral("Set GL params '") + fileIn + QStringLiteral("'"));
    if (dsfOut && !p.FirstFileForMerging && (p.Gapless || p.Merge))
        static_cast<TDSFFileWork*>(job.Out)->SetSigmaDeltaMod(p.SigmaDeltaMod);

    Log(QStringLiteral("Set file params C '") + fileIn + QStringLiteral("'"));
    // Tags go in before the chunks are saved below, or the saved header would lack them.
    if (!mMetadata.isEmpty())
        job.Out->CorrectingMetadata(mMetadata, true);
    Log(QStringLiteral("Set file params D '") + fileIn + QStringLiteral("'"));
    // A failed save is reported, yet the function still returns true, so later code has to look at
    // WriteFailed. A measuring run ignores the failure.
    if (job.WritesHeader && !job.Out->SaveAllChunksNoData(nullptr) && !p.OnlyMeasure) {
        job.WriteFailed = true;
        LogWriteFailure(written, job.Out->IoErrorText(), written.startsWith(p.CachePath));
    }
    return true;
}

// For failures not logged yet. The failed open in SetUpOutput has logged its reason already and
// calls ReportWriteFailure directly.
void TConvThread::LogWriteFailure(const QString& path, const QString& reason, bool inCache)
{
    Log(QStringLiteral("Error writing (") + path + QStringLiteral("): ") + reason);
    ReportWriteFailure(path, reason, inCache);
}

// Judges by the system's error text, the free space and the path whether a full disk or an
// overlong name may be the cause. One message covers both; another reason is shown as it came.
void TConvThread::ReportWriteFailure(const QString& path, const QString& reason, bool inCache)
{
    // The reason arrives as text, so an error code is recognised by searching for the wording
    // strerror gives it.
    const auto is = [&reason](int code) {
        return reason.contains(QString::fromLocal8Bit(std::strerror(code)));
    };
    const QFileInfo info(path);
    const qint64 free = GetFreeSpaceByFile(path);
    // Less than 10 * 1048576 = 10485760 free bytes counts as a full disk even when the error text
    // says otherwise. A negative amount is not taken for a lack of space.
    const bool spaceCause = is(ENOSPC) || is(EDQUOT) || (free >= 0 && free < 10485760);
    // Lengths are measured in encoded bytes, not letters: in UTF-8 a name of 130 Cyrillic letters
    // takes 260 bytes and exceeds 255, while 130 Latin letters fit.
    const bool nameCause = is(ENAMETOOLONG) || info.fileName().toLocal8Bit().size() > 255
                           || QFile::encodeName(info.absoluteFilePath()).size() >= 4096;
    // The box shows rich text: a name or reason holding '<' or '&' is text.
    QString text;
    if (spaceCause || nameCause) {
        text = tr("Error: Possible small storage size (") + QLocale().toString(free / 1048576)
               + tr(" MBytes) or, for used filesystem, ")
               + QStringLiteral("<a href=\"https://tarnwell.org/tutorials/output-directory\">") + tr("too long (")
               + QString::number(path.size()) + tr(" symbols) file name") + QStringLiteral("</a>")
               + QStringLiteral(" (") + path.toHtmlEscaped() + QStringLiteral(")");
    } else {
        text = QStringLiteral("Error writing (") + path.toHtmlEscaped() + QStringLiteral("): ")
               + reason.toHtmlEscaped();
    }
    emit sigLowDiskSpace(inCache, text);
}
