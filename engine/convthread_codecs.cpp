// Decoding and encoding steps of the worker that the codec subsystem owns.
// Native containers and FLAC go through our own classes; every other input
// format goes through the decoder program of the input codec table.
#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "containers/tflacdecoder.h"
#include "containers/tflacencoder.h"
#include "containers/tflactags.h"
#include "containers/tracktotal.h"
#include "containers/tdsffilework.h"
#include "containers/twavwork.h"
#include "engine/decodedlength.h"
#include "engine/logsafetext.h"
#include "engine/process/programpath.h"
#include "platform/iscdfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// File systems take 255 bytes per name. The prefix, stamp and counter keep
// names apart and the suffix tells the type, so only the middle is cut, at
// a character boundary.
constexpr qsizetype kMaxFileNameBytes = 255;

// Copies whole characters from the front until the next one would pass the limit. With a limit of
// 3 bytes, "aéz" gives "aé": 1 byte, then 2 more, and the "z" no longer fits. A limit of zero
// gives an empty text.
QString CutToUtf8Bytes(const QString& text, qsizetype bytes)
{
    QString out;
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one step of two units, so it is measured as its real 4
        // bytes and is not split. A high surrogate at the very end has no partner and is taken
        // alone.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype size = text.mid(i, step).toUtf8().size();
        if (used + size > bytes)
            break;
        out += text.mid(i, step);
        used += size;
        i += step;
    }
    return out;
}

// The length in seconds of a decoder's WAV or DSF output; -1 when it cannot
// be read.
double DecodedSeconds(const QString& path)
{
    std::unique_ptr<TAudioFileWork> work;
    if (QFileInfo(path).suffix().compare(QLatin1String("dsf"), Qt::CaseInsensitive) == 0)
        work = std::make_unique<TDSFFileWork>();
    else
        work = std::make_unique<TWavWork>();
    TAudioFileWork::TParams params;
    params.FileName = path;
    QList<QString> errors;
    double seconds = -1.0;
    // The -1 set above survives a failed Create, a failed open and a sample rate of zero, which
    // would otherwise be divided by. The cast makes the division a floating one: 66150 samples at
    // 44100 Hz give 1.5 s, not 1.
    if (work->Create(&params, &errors) && work->OpenFile(false, false, &errors) && work->GetSampleRate() > 0)
        seconds = static_cast<double>(work->GetDataLen_smpls()) / work->GetSampleRate();
    work->Destroy();
    return seconds;
}

// The length in seconds ffprobe gives for stream `stream` of `inFile`, when
// the decoder is ffmpeg and ffprobe lies beside it (the same libraries read
// the file); -1 otherwise, and when `stop` is raised meanwhile. MP4 states
// each track's length in its header, which ffmpeg's description of the
// input does not show.
double ProbedStreamSeconds(const QString& decoder, const QString& inFile, int stream, const std::atomic<bool>& stop)
{
    const QFileInfo decoderInfo(decoder);
    // The name has to match exactly: a decoder called "ffmpeg-static" gives -1 here, and the
    // caller goes on without a probed length.
    if (stream < 0 || decoderInfo.fileName() != QLatin1String("ffmpeg"))
        return -1.0;
    const QFileInfo probe(decoderInfo.dir().filePath(QStringLiteral("ffprobe")));
    if (!probe.isFile() || !probe.isExecutable())
        return -1.0;
    QProcess run;
    run.setProgram(probe.absoluteFilePath());
    // "file:" keeps a name that looks like a protocol ("x:y") a file name.
    run.setArguments({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                      QString::number(stream), QStringLiteral("-show_entries"), QStringLiteral("stream=duration"),
                      QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"),
                      QStringLiteral("-i"), QStringLiteral("file:") + QFileInfo(inFile).absoluteFilePath()});
    // With the null device as its input, ffprobe cannot sit waiting for something to be typed.
    run.setStandardInputFile(QProcess::nullDevice());
    run.start();
    if (!run.waitForStarted(10000))
        return -1.0;
    QElapsedTimer timer;
    timer.start();
    // Waiting in slices of 100 ms lets a stop end the probe soon instead of after the full 60 s.
    // waitForFinished also returns false for a process that no longer runs, so without the state
    // test the loop would turn until the time limit.
    while (!run.waitForFinished(100)) {
        if (stop || timer.hasExpired(60000) || run.state() == QProcess::NotRunning) {
            run.kill();
            run.waitForFinished(5000);
            return -1.0;
        }
    }
    // What ffprobe printed counts only after a normal exit with code 0; a crash or an error code
    // makes the length unknown rather than wrong.
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return -1.0;
    return ProbedSeconds(run.readAllStandardOutput());
}

// Joins head and name, shortening the name's middle when the result would pass 255 bytes. With a
// head of 25 bytes and a 300-byte name ending in ".wav", the room is 255 - 25 - 4 = 226 bytes, and
// the result is 25 + 226 + 4 = 255.
QString FitTempFileName(const QString& head, const QString& name)
{
    if ((head + name).toUtf8().size() <= kMaxFileNameBytes)
        return head + name;
    // A dot in first place does not start a suffix, so ".wav" counts as a name without one and can
    // be cut like any other text.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const qsizetype room = kMaxFileNameBytes - head.toUtf8().size() - suffix.toUtf8().size();
    // Head and suffix alone are already too long here, so the suffix cannot be kept: the joined
    // text is cut from its end.
    if (room < 0)
        return CutToUtf8Bytes(head + name, kMaxFileNameBytes);
    return head + CutToUtf8Bytes(name.left(name.size() - suffix.size()), room) + suffix;
}

} // namespace

// Gives the job the path it is to read from: the input itself where the format is read directly,
// else the temporary file a decoder has just filled. An empty string means stopped or failed.
QString TConvThread::InFileConvertToWAV()
{
    QString fileIn;
    {
        QMutexLocker lock(&mParamsMutex);
        fileIn = mParams.FileIn;
    }
    if (mStop)
        return QString();
    // A CD track has the same type number as an AIFF file, so this test has to come before the
    // switch, which would hand the track's path back as if it were an ordinary file.
    if (GetFileType(fileIn) == 2 && IsFileFromCD(fileIn))
        return CopyTrackFromCD();
    switch (GetFileType(fileIn)) {
    case 0: // WAV
    case 3: // DSF
    case 6: // RF64
        return fileIn;
    case 1:
        return FLACtoWAV(mTempInFileName, fileIn) ? mTempInFileName : QString();
    case 2: // AIFF
        return fileIn;
    default:
        Log(QStringLiteral("Decode file begin '") + fileIn + QStringLiteral("' to '") + mTempInFileName
            + QStringLiteral("'"));
        // mTempInFileName goes in by reference and may come back with the suffix "dsf". The call
        // runs before the name is returned, so the caller gets the name of the file that was
        // really written.
        return InOtherFormatToWAV(mTempInFileName, fileIn) ? mTempInFileName : QString();
    }
}

bool TConvThread::FLACtoWAV(QString wavOut, QString flacIn)
{
    if (mStop || QFileInfo(flacIn).suffix().toLower() != QLatin1String("flac"))
        return false;
    const QList<TAudioFileWork::TId3FrameDecoded> tags = ReadFlacTags(flacIn);
    // Tags are read before the decoder makes its output, because CreateOutFile takes them from
    // mMetadata. A file without tags leaves mMetadata as it was.
    if (!tags.isEmpty())
        mMetadata = tags;
    TFlacDecoder decoder(wavOut);
    decoder.SetStopFlag(&mStop);
    connect(&decoder, &TFlacDecoder::ProgressClbk, this, &TConvThread::onProgressClbk);
    // A QThread object belongs to the thread that created it, so a default connection from the
    // worker would queue these lines there. The direct one runs Log at once, which keeps the
    // decoder's lines in order with those logged here.
    connect(&decoder, &TFlacDecoder::WriteLogMessage, this, [this](QString m) { Log(m); }, Qt::DirectConnection);
    if (!decoder.is_valid()) {
        Log(QStringLiteral("Error allocating decoder"));
        return false;
    }
    if (!decoder.CreateOutFile(mMetadata)) {
        Log(QStringLiteral("Error creating decoder"));
        return false;
    }
    // Decode checks the state, the MD5 signature and the sample count and
    // removes the WAV on any failure or stop: a cut stream is never
    // converted as if it were whole.
    const bool ok = decoder.Decode(flacIn);
    Log(QStringLiteral("Decoding: ") + (ok ? QStringLiteral("succeeded") : QStringLiteral("FAILED")));
    if (!ok) {
        Log(QStringLiteral("Error decoding FLAC (") + flacIn + QStringLiteral("): ") + decoder.LastError());
        SafeRemoveFile(wavOut);
    }
    // A stop raised after the last sample still makes the result false, so the caller does not go
    // on with the job.
    return ok && !mStop;
}

// Runs the external decoder of the job's input codec and checks the length of what it wrote.
// outWav is both input and result: it changes to a DSF name when the parameters ask for DSF. On
// success the metadata and picture files stay for the later steps; on failure they are removed
// together with the output.
bool TConvThread::InOtherFormatToWAV(QString& outWav, QString& inFile)
{
    mInputCompressed = false;
    // Both names are dropped before the first early return, so a run that never reaches the
    // decoder does not leave the names of an earlier one behind.
    mMetadataFile.clear();
    mArtworkFile.clear();
    if (mStop)
        return false;
    QString exe;
    QString params;
    QString unavailable;
    QString helpUrl;
    {
        // The settings are copied and the lock is let go before the work starts: AddTimeToFileName
        // and SafeRemoveFile below take the same mutex, and the decoder can run for long. value(0)
        // on an empty list gives an empty string, which the next test catches.
        QMutexLocker lock(&mParamsMutex);
        exe = mParams.InConverterExeNames.value(0);
        params = mParams.InConverterParams.value(0);
        unavailable = mParams.InUnavailableCodecMess;
        helpUrl = mParams.MissingCodecHelpUrl;
    }
    if (exe.isEmpty() || params.isEmpty()) {
        Log(QStringLiteral("Error: no decoder for this input format (") + inFile + QStringLiteral(")"));
        return false;
    }
    if (QFileInfo(outWav).suffix().toLower() != QLatin1String("wav"))
        return false;
    // These are only names so far; the decoder is told them through the macros and may or may not
    // make the files. AddTimeToFileName puts them in the cache folder, so nothing is written
    // beside the input.
    mMetadataFile = AddTimeToFileName(ChangeFileExt(inFile, QStringLiteral("txt")), QStringLiteral("in"));
    mArtworkFile = AddTimeToFileName(ChangeFileExt(inFile, QStringLiteral("png")), QStringLiteral("albart"));

    exe.replace(QStringLiteral("%userhome%"), QDir::homePath());
    const QString program = ResolveProgramPath(exe, QCoreApplication::applicationDirPath());
    const QFileInfo programInfo(program);
    if (!programInfo.isFile() || !programInfo.isExecutable()) {
        QString message = QStringLiteral("Error: No input decoder app '") + program + QStringLiteral("'");
        if (!unavailable.isEmpty())
            message += QLatin1Char('\n') + unavailable;
        ReportMissingProgram(message, helpUrl);
        // The decoder did not run, so no file stands behind these names and later steps must not
        // look for one.
        mMetadataFile.clear();
        mArtworkFile.clear();
        return false;
    }
    // The decoder runs in its own folder; every file it is given is absolute.
    const QString workDir = programInfo.absolutePath();

    TCommandMacros macros;
    macros.Set(QStringLiteral("%decoderprogram%"), program);
    macros.Set(QStringLiteral("%metadatafile%"), mMetadataFile);
    macros.Set(QStringLiteral("%metadataartworkfile%"), mArtworkFile);
    // The picture option is three arguments, so it is held as a list instead of one text. Unlike
    // the plain picture macro it brings its own codec option.
    macros.SetList(QStringLiteral("%metadataartworkfilef%"),
                   {QStringLiteral("-vcodec"), QStringLiteral("copy"), mArtworkFile});
    // The new suffix has to be set before the launch, since LaunchConvertApp gets outWav too. As
    // outWav refers to the caller's variable, the later clean-up of the temporary input also finds
    // the DSF file.
    if (params.contains(QLatin1String("%outputfiledsf%"))) {
        outWav = ChangeFileExt(outWav, QStringLiteral("dsf"));
        macros.Set(QStringLiteral("%outputfiledsf%"), outWav);
    }
    const QString pictureMacro = QStringLiteral("%metadataartworkfilef%");
    const bool withPicture = params.contains(pictureMacro);
    QString command = QStringLiteral("%decoderprogram% ") + params;
    // At most two runs. The second comes only when the parameters ask for a picture and the first
    // run failed or left 12 bytes or less; in every other case the first run decides.
    for (int run = 1; run <= 2; ++run) {
        QString errorText;
        const bool ok = LaunchConvertApp(command, outWav, workDir, inFile, macros, &errorText);
        if (mStop)
            break;
        if (!ok) {
            SafeRemoveFile(outWav);
            if (!withPicture || run == 2)
                break;
        } else if (QFileInfo(outWav).size() > 12 || !withPicture || run == 2) {
            // A decode judged too short is not tried again without the picture: it leaves the loop
            // and its output is removed below.
            if (!DecodedWhole(program, inFile, outWav, errorText))
                break;
            return true;
        }
        // A decoder asked for a picture the input does not have may refuse
        // the whole run: once more without it. The picture's option leaves
        // the template, so options around it keep their places.
        QString again = params;
        again.replace(pictureMacro, QString());
        command = QStringLiteral("%decoderprogram% ") + again;
        // Whatever the first run left as a picture goes, so that a broken file is not taken for
        // the input's artwork after the second run.
        SafeRemoveFile(mArtworkFile);
    }
    // A stop, a failed run and a short decode all end here. SafeRemoveFile does nothing for a file
    // that does not exist, so it does not matter how far the decoder came.
    SafeRemoveFile(outWav);
    SafeRemoveFile(mMetadataFile);
    SafeRemoveFile(mArtworkFile);
    mMetadataFile.clear();
    mArtworkFile.clear();
    return false;
}

// Tells of a missing program twice: as a line in the log and as a text for a message box. The
// signal's name speaks of disk space, but the text it carries here is about the program.
void TConvThread::ReportMissingProgram(const QString& message, const QString& helpUrl)
{
    Log(MissingProgramLogLine(message, helpUrl));
    QString box = message;
    // The address stands inside a quoted HTML attribute; unescaped, a quote in it would end the
    // attribute early.
    if (!helpUrl.isEmpty())
        box += QStringLiteral("\nWhat possibly to do <a href=\"") + helpUrl.toHtmlEscaped()
               + QStringLiteral("\">read here &gt;&gt;</a>");
    emit sigLowDiskSpace(false, box);
}

// Decides whether the decoder's output is accepted, by comparing its length with the one announced
// in errorText or, failing that, probed by ffprobe. Only the verdict Short rejects it; a length
// that cannot be checked is logged and accepted.
bool TConvThread::DecodedWhole(const QString& decoder, const QString& inFile, const QString& decoded,
                               const QString& errorText)
{
    // A decoder that loses most of a damaged stream may still end with code
    // 0: what it wrote is measured against the length of the stream it
    // decoded, where anything tells it.
    TAnnouncedLength announced = AnnouncedLength(errorText);
    // ffprobe costs another process, so it is asked only when the decoder's text gives no length
    // and several timed streams leave it open which one counts. A probed value then counts as
    // exact; -1 leaves the length unknown.
    if (announced.Kind == TAnnouncedLength::TKind::Unknown && announced.SeveralTimedStreams) {
        const double probed = ProbedStreamSeconds(decoder, inFile, announced.Stream, mStop);
        if (probed >= 0.0) {
            announced.Kind = TAnnouncedLength::TKind::Exact;
            announced.Seconds = probed;
        }
    }
    const double got = DecodedSeconds(decoded);
    const QString firstError = FirstErrorLine(errorText);
    const QString reason = firstError.isEmpty() ? QString() : LogSafeText(firstError);
    switch (JudgeDecodedLength(announced, got, !firstError.isEmpty())) {
    case TDecodedVerdict::Short:
        // The numbers are filled into the last piece before it is joined to the rest, so a "%1" in
        // the file name or in the decoder's message stays as it is. Decoding 12.5 s of 240 s reads
        // "decoded 12.50 s of the 240.00 s announced".
        Log(QStringLiteral("Error decoding (") + LogSafeText(inFile) + QStringLiteral("): ")
            + (reason.isEmpty() ? QStringLiteral("the decoder reported no error") : reason)
            + (announced.Kind == TAnnouncedLength::TKind::Estimated
                   ? QStringLiteral(" (decoded %1 s of about %2 s, as estimated from the bit rate)")
                   : QStringLiteral(" (decoded %1 s of the %2 s announced)"))
                  .arg(got, 0, 'f', 2)
                  .arg(announced.Seconds, 0, 'f', 2));
        return false;
    case TDecodedVerdict::Whole:
        if (!reason.isEmpty())
            Log(QStringLiteral("Decoder warnings, the input decoded whole (") + LogSafeText(inFile)
                + QStringLiteral("): ") + reason);
        return true;
    case TDecodedVerdict::NotChecked:
        break;
    }
    // Reached only for NotChecked. The tests run from the output to the announcement: an
    // unreadable output (got is -1) is named first, because then no announced length could have
    // helped.
    QString why;
    if (got < 0.0)
        why = QStringLiteral("the length of the decoder's output could not be read");
    else if (announced.Kind == TAnnouncedLength::TKind::Estimated)
        why = QStringLiteral("the decoder only estimated it from the bit rate (about %1 s; decoded %2 s)")
                  .arg(announced.Seconds, 0, 'f', 2)
                  .arg(got, 0, 'f', 2);
    else
        why = QStringLiteral("the decoder gave no length for the stream it decoded (decoded %1 s)").arg(got, 0, 'f', 2);
    Log(QStringLiteral("Length of the decoded input not checked (") + LogSafeText(inFile) + QStringLiteral("): ")
        + why + (reason.isEmpty() ? QString() : QStringLiteral("; decoder warnings: ") + reason));
    return true;
}

// Turns the written file into the job's final format. Types 0, 2, 3 and 6 need no further step and
// count as success, type 1 goes to the FLAC encoder and the rest to the external encoder. The size
// in the log is for information and does not change the result.
bool TConvThread::OutFileConvert()
{
    if (mStop)
        return false;
    bool merge = false;
    int level = 5;
    QString fileIn;
    {
        QMutexLocker lock(&mParamsMutex);
        merge = mParams.Merge;
        level = mParams.FlacCompressing;
        fileIn = mParams.FileIn;
    }
    QString finalName;
    QString written;
    {
        QMutexLocker lock(&mFileOutMutex);
        // In a merge the result is the file shared by the chain, not the name of this one job.
        finalName = merge ? mMergedOutFileName : mFileOutName;
        written = mWrittenFileName;
    }
    bool ok = true;
    switch (GetFileType(finalName)) {
    case 0:
    case 2:
    case 3:
    case 6:
        break;
    case 1:
        ok = WAVtoFLAC(written, finalName, level);
        break;
    default:
        ok = OutWAVtoOtherFormat(finalName, written);
        break;
    }
    const QFileInfo made(finalName);
    Log(QStringLiteral("Out file convert (") + finalName + QStringLiteral(" > ")
        + (made.exists() ? QStringLiteral("Size:") + QString::number(made.size()) : QStringLiteral("Error: not exists"))
        + QStringLiteral(") '") + fileIn + QStringLiteral("'"));
    return ok;
}

// Encodes in a fixed order: open the WAV and reserve padding, make the FLAC file, encode, close,
// and then write the tags into the finished file.
bool TConvThread::WAVtoFLAC(const QString& wavPath, const QString& flacPath, int level)
{
    Log(QStringLiteral("Encode FLAC '") + wavPath + QStringLiteral("' to '") + flacPath + QStringLiteral("'"));
    // "made" tells whether the file at flacPath comes from this encoder, which "ok" alone cannot:
    // it is false both when the file was never made and when encoding broke off halfway. The
    // clean-up below depends on the difference.
    bool ok = false;
    bool made = false;
    // libFLAC's own words for the failure, and the system's where a file
    // could not be opened.
    QString reason;
    {
        // The encoder lives in a block of its own, so it is closed and destroyed before the file
        // is deleted or opened again for its tags.
        TFlacEncoder encoder(nullptr, wavPath, level);
        connect(&encoder, &TFlacEncoder::WriteLogMessage, this, &TConvThread::onLogMessageSlot,
                Qt::DirectConnection);
        if (!encoder.is_valid() || !encoder.OpenInFile(FlacOutputPadding())) {
            reason = QString::fromLatin1(encoder.get_state().as_cstring());
        } else {
            const FLAC__StreamEncoderInitStatus status = encoder.init(flacPath.toUtf8().toStdString());
            made = status == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
            // A file that cannot be made or take the header blocks: the
            // system's reason, and the encoder took the file away again.
            if (!made)
                reason = encoder.FailureText() + QStringLiteral(", ")
                         + QString::fromLatin1(FLAC__StreamEncoderInitStatusString[status]);
        }
        // Nothing is encoded unless the file was made. The failure text is fetched before Close,
        // while the encoder still holds the state of the failed step.
        ok = made && encoder.ProcessInFile();
        if (made && !ok)
            reason = encoder.FailureText();
        encoder.Close();
    }
    if (!ok) {
        Log(QStringLiteral("Error: FLAC encoding failed (") + flacPath + QStringLiteral("): ") + reason);
        LogWriteFailure(flacPath, reason, false);
        // Closing the encoder finishes a valid stream of what it took: a file
        // it made must not stay looking like the result. Before that, a file
        // at the final name is not this job's.
        if (made)
            DiscardMadeFile(flacPath);
        return false;
    }
    return WriteFlacOutputTags(flacPath);
}

namespace {

// With tags switched off the list is empty, so the padding, the FLAC tags and the encoder's macros
// all follow the switch without testing it themselves.
QList<TAudioFileWork::TId3FrameDecoded> OutputTags(const QList<TAudioFileWork::TId3FrameDecoded>& frames,
                                                   bool forceNoId3)
{
    return forceNoId3 ? QList<TAudioFileWork::TId3FrameDecoded>() : frames;
}

} // namespace

// Padding to reserve ahead of the audio, so that tags added after encoding can take that room
// instead of moving the audio. It is the fixed 200000 plus each comment's length and one more:
// "TITLE=Blue" (10) and "TRACKNUMBER=3" (13) give 200000 + 11 + 14 = 200025.
int TConvThread::FlacOutputPadding()
{
    bool noTags = false;
    {
        QMutexLocker lock(&mParamsMutex);
        noTags = mParams.ForceNoId3;
    }
    int room = 0;
    for (const QString& c : FlacCommentsOf(OutputTags(mMetadata, noTags)))
        room += int(c.size()) + 1;
    return 200000 + room;
}

// Writes the job's tags into the closed FLAC file. Having no tags to write is a success; a failed
// write fails the whole encoding step.
bool TConvThread::WriteFlacOutputTags(const QString& flacPath)
{
    bool noTags = false;
    int maxWidth = 0;
    int maxHeight = 0;
    {
        QMutexLocker lock(&mParamsMutex);
        noTags = mParams.ForceNoId3;
        maxWidth = mParams.MtDataArtworkMaxWidth;
        maxHeight = mParams.MtDataArtworkMaxHeight;
    }
    const QList<TAudioFileWork::TId3FrameDecoded> frames = OutputTags(mMetadata, noTags);
    if (frames.isEmpty())
        return true;
    QString why;
    if (!WriteFlacTags(flacPath, frames, maxWidth, maxHeight, &why)) {
        Log(QStringLiteral("Error writing tags (") + flacPath + QStringLiteral("): ") + why);
        return false;
    }
    return true;
}

// Fills the tag, picture and address macros of a command line from the job's frames. The first
// value set for a macro stays, which gives the order of the steps: the caller's own values, then
// the frames, and empty texts for the rest at the end. The caller has to delete the file returned
// in addressFile.
void TConvThread::ReplaceParamMacros(TCommandMacros& macros, const QList<TAudioFileWork::TId3FrameDecoded>& frames,
                                     const QString& tempWav, QString* addressFile)
{
    // Macro name (without "%" and the "p" of the plain form) and the ids
    // that fill it.
    static const struct { const char* Name; const char* Ids; } kRows[] = {
        {"album", "TALB"},           {"artist", "TPE1"},          {"tracktitle", "TIT2"},
        {"isrc", "TSRC"},            {"tracknumber", "TRCK"},     {"year", "TYER TDRL TDOR TDRC TYE"},
        {"genre", "TCON"},           {"copyright", "TCOP"},       {"description", "TIT1"},
        {"albumartist", "TPE2"},     {"publisher", "TPUB"},       {"composer", "TCOM"},
        {"conductor", "TPE3"},       {"groupdescription", "TIT1"}, {"disknumber", "TPOS"},
        {"initialkey", "TKEY"},      {"beatsperminute", "TBPM"},  {"language", "TLAN"},
        {"encoder", "TSSE"},         {"encodedby", "TENC"},
    };
    // Sets both forms of a macro, such as %album% and %palbum%, unless the first is there already.
    // With TYER "1999" followed by TDRC "2001", %year% stays "1999".
    const auto setTag = [&macros](const QString& name, const QString& value) {
        const QString quoted = QLatin1Char('%') + name + QLatin1Char('%');
        if (macros.Contains(quoted))
            return;
        macros.Set(quoted, value);
        macros.Set(QStringLiteral("%p") + name + QLatin1Char('%'), value);
    };
    QByteArray addresses;
    int maxWidth = 0;
    int maxHeight = 0;
    {
        QMutexLocker lock(&mParamsMutex);
        maxWidth = mParams.MtDataArtworkMaxWidth;
        maxHeight = mParams.MtDataArtworkMaxHeight;
    }
    for (const TAudioFileWork::TId3FrameDecoded& frame : frames) {
        const QString id = frame.Id.toUpper();
        // The ids are split and compared whole; a plain text search would also find a shorter id
        // inside "TYER". The loop does not stop at the first match, because TIT1 fills two macros.
        for (const auto& row : kRows)
            if (QString::fromLatin1(row.Ids).split(QLatin1Char(' ')).contains(id))
                setTag(QString::fromLatin1(row.Name), frame.Text);
        if (id.startsWith(QLatin1Char('W'))) {
            // Every frame whose id begins with W adds its text and a closing zero byte, so texts
            // of 20 and 30 bytes give 52 bytes of data. The url macro takes just the first of
            // them.
            addresses += frame.Text.toUtf8() + '\0';
            setTag(QStringLiteral("url"), frame.Text);
        } else if (id == QLatin1String("APIC")) {
            // The name is empty when no external decoder supplied one, as for WAV or FLAC input.
            // The picture then goes beside the temporary WAV.
            if (mArtworkFile.isEmpty())
                mArtworkFile = QFileInfo(tempWav).absolutePath() + QStringLiteral("/albart")
                               + QDateTime::currentDateTime().toString(QStringLiteral("yyyyddMMHHmmsszzz"))
                               + QString::number(GetCntrTmpFiles()) + QStringLiteral(".png");
            // A picture that exists is kept: the one the decoder extracted, or the one saved from
            // an earlier APIC frame or an earlier call for the same job.
            if (!QFileInfo::exists(mArtworkFile)) {
                // QImage, not QPixmap: this is the worker's thread.
                QImage picture;
                if (picture.loadFromData(frame.PayloadBytes())) {
                    // Pictures are only made smaller, and only when both limits are above zero.
                    // With limits of 500 x 500, a 1000 x 800 picture becomes 500 x 400.
                    if (maxWidth > 0 && maxHeight > 0
                        && (picture.width() > maxWidth || picture.height() > maxHeight))
                        picture = picture.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    picture.save(mArtworkFile, "PNG");
                }
            }
        }
    }
    // The two halves of TRCK "n/m" for the encoders that keep them apart
    // (Vorbis comments: TRACKNUMBER=n, TRACKTOTAL=m).
    {
        QString number;
        QString total;
        // Only the first TRCK frame is split. Without one both texts stay empty, and the two
        // macros are still set.
        for (const TAudioFileWork::TId3FrameDecoded& frame : frames)
            if (frame.Id.toUpper() == QLatin1String("TRCK")) {
                SplitTrackText(frame.Text, &number, &total);
                break;
            }
        setTag(QStringLiteral("tracknumberonly"), number);
        setTag(QStringLiteral("tracktotal"), total);
    }
    // A name alone is not enough: the input may have had no picture, or it could not be decoded.
    // The encoder is then given an empty path instead of one to a missing or empty file.
    const QString art = !mArtworkFile.isEmpty() && QFileInfo(mArtworkFile).size() > 0 ? mArtworkFile : QString();
    QString addressPath;
    // QFile closes the file at the end of this block, so the data is written out before a program
    // is given the path. After a failed open or a short write the remains are removed and the path
    // is emptied.
    if (!addresses.isEmpty()) {
        addressPath = AddTimeToFileName(QStringLiteral("urldata.txt"), QStringLiteral("in"));
        QFile file(addressPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(addresses) != addresses.size()) {
            file.close();
            QFile::remove(addressPath);
            addressPath.clear();
        }
    }
    if (addressFile != nullptr)
        *addressFile = addressPath;
    SetPictureAndAddressMacros(macros, art, addressPath);
    // Tags the job does not have become empty texts, so their macros are known too. This has to
    // follow the frames: set earlier, the empty values would win over the real ones.
    for (const auto& row : kRows)
        setTag(QString::fromLatin1(row.Name), QString());
    setTag(QStringLiteral("url"), QString());
    // An encoder run has no such file. A meta writer run has set both names before calling, and
    // those are kept.
    if (!macros.Contains(QStringLiteral("%tempfile%")))
        macros.Set(QStringLiteral("%tempfile%"), QString());
    if (!macros.Contains(QStringLiteral("%ptempfile%")))
        macros.Set(QStringLiteral("%ptempfile%"), QString());
}

// Encodes the WAV with the external encoder and, if the codec has one, lets a second program write
// the tags. That writer may change the file in place or leave a tagged copy, which then replaces
// it. Both programs get their macros from the same tags.
bool TConvThread::OutWAVtoOtherFormat(const QString& outFile, const QString& wavIn)
{
    if (mStop)
        return false;
    QString exe;
    QString params;
    QString writerExe;
    QString writerParams;
    QString rateCode;
    QString bitCode;
    QString helpUrl;
    QString unavailable;
    {
        QMutexLocker lock(&mParamsMutex);
        exe = mParams.OutConverterExeNames.value(0);
        params = mParams.OutConverterParams.value(0);
        writerExe = mParams.OutMetaWriterExeNames.value(0);
        writerParams = mParams.OutMetaWriterParams.value(0);
        rateCode = mParams.OutSampleRateCode;
        bitCode = mParams.OutBitDepthCode;
        helpUrl = mParams.MissingCodecHelpUrl;
        unavailable = mParams.OutCodec.UnavailableCodecMess;
    }
    if (exe.isEmpty()) {
        Log(QStringLiteral("Error: Empty out codec executable for '") + outFile + QStringLiteral("'"));
        return false;
    }
    if (params.isEmpty()) {
        Log(QStringLiteral("Error: Empty out codec params of executable for '") + outFile + QStringLiteral("'"));
        return false;
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    const auto missing = [&](const QString& what, const QString& program, const QString& text) {
        QString message = QStringLiteral("Error: No output ") + what + QStringLiteral(" app '") + program
                          + QStringLiteral("'");
        if (!text.isEmpty())
            message += QLatin1Char('\n') + text;
        ReportMissingProgram(message, helpUrl);
    };
    const auto runnable = [](const QString& program) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    };

    // The tags the temporary WAV was written with: the job's.
    bool noTags = false;
    {
        QMutexLocker lock(&mParamsMutex);
        noTags = mParams.ForceNoId3;
    }
    const QList<TAudioFileWork::TId3FrameDecoded> tags = OutputTags(mMetadata, noTags);
    QStringList madeFiles;   // the web-address data files of both runs
    // Captures the list by reference, so it also removes files added after this point. Each return
    // from the encoder launch onwards calls it first.
    const auto cleanUp = [&] {
        for (const QString& f : madeFiles)
            SafeRemoveFile(f);
    };

    const QString program = ResolveProgramPath(exe, appDir);
    if (!runnable(program)) {
        missing(QStringLiteral("encoder"), program, unavailable);
        return false;
    }
    TCommandMacros macros;
    macros.Set(QStringLiteral("%encoderprogram%"), program);
    macros.Set(QStringLiteral("%srcode%"), rateCode);
    macros.Set(QStringLiteral("%bdcode%"), bitCode);
    QString address;
    ReplaceParamMacros(macros, tags, wavIn, &address);
    if (!address.isEmpty())
        madeFiles << address;
    // On failure the output is removed with DiscardMadeFile, since it can lie outside the cache
    // folder to which SafeRemoveFile is bound.
    if (!LaunchConvertApp(QStringLiteral("%encoderprogram% ") + params, outFile, QFileInfo(program).absolutePath(),
                          wavIn, macros)) {
        DiscardMadeFile(outFile);
        cleanUp();
        return false;
    }
    // Without a writer program or its parameters the encoder's file is already the result.
    if (writerExe.isEmpty() || writerParams.isEmpty()) {
        cleanUp();
        return true;
    }

    const QString writer = ResolveProgramPath(writerExe, appDir);
    if (!runnable(writer)) {
        QString text;
        {
            QMutexLocker lock(&mParamsMutex);
            text = mParams.OutCodec.MetaWriterUnavailableMess;
        }
        missing(QStringLiteral("meta writer"), writer, text);
        cleanUp();
        return false;
    }
    // The copy gets a fresh name in the cache folder, so whether it exists after the run tells
    // which way the writer works.
    const QString writerOut = AddTimeToFileName(outFile, QStringLiteral("outtmp"));
    TCommandMacros writerMacros;
    writerMacros.Set(QStringLiteral("%writerprogram%"), writer);
    writerMacros.Set(QStringLiteral("%tempfile%"), writerOut);
    writerMacros.Set(QStringLiteral("%ptempfile%"), writerOut);
    writerMacros.Set(QStringLiteral("%outputfile%"), writerOut);
    // The macros set above survive this call, because it fills in only what is not there yet. The
    // picture saved for the encoder is used again.
    ReplaceParamMacros(writerMacros, tags, wavIn, &address);
    if (!address.isEmpty())
        madeFiles << address;
    // This time the encoded file is the input. The output name is empty, since a writer that tags
    // in place makes no new file.
    const bool wrote = LaunchConvertApp(QStringLiteral("%writerprogram% ") + writerParams, QString(),
                                        QFileInfo(writer).absolutePath(), outFile, writerMacros);
    cleanUp();
    if (!wrote) {
        SafeRemoveFile(writerOut);
        DiscardMadeFile(outFile);
        return false;
    }
    if (!QFileInfo::exists(writerOut))
        return true;   // the writer tagged the file where it lies
    QString why;
    // If the replacement fails the job fails, and the tagged copy is removed from the cache.
    if (!ReplaceFileWith(outFile, writerOut, &why)) {
        Log(QStringLiteral("Error: the tagged file cannot replace '") + outFile + QStringLiteral("': ") + why);
        SafeRemoveFile(writerOut);
        return false;
    }
    return true;
}

// A function set in mToolTiming takes the place of the normal replacement; its result and error
// text are passed on unchanged.
bool TConvThread::ReplaceFileWith(const QString& target, const QString& source, QString* error)
{
    if (mToolTiming.ReplaceFile)
        return mToolTiming.ReplaceFile(target, source, error);
    return ReplaceFileOver(target, source, error);
}

// Builds a new name in the cache folder from the file name in path, whose own folder is dropped.
// It makes no file. It takes mParamsMutex, so callers must not hold that lock.
QString TConvThread::AddTimeToFileName(QString path, QString prefix)
{
    QString cache;
    {
        QMutexLocker lock(&mParamsMutex);
        cache = mParams.CachePath;
    }
    // The stamp has 17 digits, down to the millisecond, and the counter separates names made
    // within the same one. For prefix "in" and counter 7 the head is "in", the 17 digits and "7",
    // 20 bytes in all.
    const QString head = prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                         + QString::number(GetCntrTmpFiles());
    return cache + QLatin1Char('/')
           + FitTempFileName(head, TAudioFileWork::NormalizeForFileName(QFileInfo(path).fileName()));
}
