// Decoding and encoding steps of the worker that the codec subsystem owns.
// Native containers and FLAC go through our own classes; every other input
// format goes through the decoder program of the input codec table.
#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "containers/tflacdecoder.h"
#include "containers/tflacencoder.h"
#include "containers/tflactags.h"
#include "engine/process/programpath.h"
#include "platform/iscdfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// File systems take 255 bytes per name. The prefix, stamp and counter keep
// names apart and the suffix tells the type, so only the middle is cut, at
// a character boundary.
constexpr qsizetype kMaxFileNameBytes = 255;

QString CutToUtf8Bytes(const QString& text, qsizetype bytes)
{
    QString out;
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size();) {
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

QString FitTempFileName(const QString& head, const QString& name)
{
    if ((head + name).toUtf8().size() <= kMaxFileNameBytes)
        return head + name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const qsizetype room = kMaxFileNameBytes - head.toUtf8().size() - suffix.toUtf8().size();
    if (room < 0)
        return CutToUtf8Bytes(head + name, kMaxFileNameBytes);
    return head + CutToUtf8Bytes(name.left(name.size() - suffix.size()), room) + suffix;
}

} // namespace

QString TConvThread::InFileConvertToWAV()
{
    QString fileIn;
    {
        QMutexLocker lock(&mParamsMutex);
        fileIn = mParams.FileIn;
    }
    if (mStop)
        return QString();
    switch (GetFileType(fileIn)) {
    case 0: // WAV
    case 3: // DSF
    case 6: // RF64
        return fileIn;
    case 1:
        return FLACtoWAV(mTempInFileName, fileIn) ? mTempInFileName : QString();
    case 2: // AIFF
        mTempInFileName = AddTimeToFileName(ChangeFileExt(fileIn, QStringLiteral("aiff")), QStringLiteral("in"));
        // A track of the program's CD volume folders is read as it lies
        // until the ripper takes it over.
        if (IsFileFromCD(fileIn))
            Log(QStringLiteral("CD track read as a file '") + fileIn + QStringLiteral("'"));
        return fileIn;
    default:
        Log(QStringLiteral("Decode file begin '") + fileIn + QStringLiteral("' to '") + mTempInFileName
            + QStringLiteral("'"));
        return InOtherFormatToWAV(mTempInFileName, fileIn) ? mTempInFileName : QString();
    }
}

bool TConvThread::FLACtoWAV(QString wavOut, QString flacIn)
{
    if (mStop || QFileInfo(flacIn).suffix().toLower() != QLatin1String("flac"))
        return false;
    const QList<TAudioFileWork::TId3FrameDecoded> tags = ReadFlacTags(flacIn);
    if (!tags.isEmpty())
        mMetadata = tags;
    TFlacDecoder decoder(wavOut);
    decoder.SetStopFlag(&mStop);
    connect(&decoder, &TFlacDecoder::ProgressClbk, this, &TConvThread::onProgressClbk);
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
    return ok && !mStop;
}

bool TConvThread::InOtherFormatToWAV(QString& outWav, QString& inFile)
{
    mInputCompressed = false;
    mMetadataFile.clear();
    mArtworkFile.clear();
    if (mStop)
        return false;
    QString exe;
    QString params;
    QString unavailable;
    QString helpUrl;
    {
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
    mMetadataFile = AddTimeToFileName(ChangeFileExt(inFile, QStringLiteral("txt")), QStringLiteral("in"));
    mArtworkFile = AddTimeToFileName(ChangeFileExt(inFile, QStringLiteral("png")), QStringLiteral("albart"));

    exe.replace(QStringLiteral("%userhome%"), QDir::homePath());
    const QString program = ResolveProgramPath(exe, QCoreApplication::applicationDirPath());
    const QFileInfo programInfo(program);
    if (!programInfo.isFile() || !programInfo.isExecutable()) {
        QString message = QStringLiteral("Error: No input decoder app '") + program + QStringLiteral("'");
        if (!unavailable.isEmpty())
            message += QLatin1Char('\n') + unavailable;
        if (!helpUrl.isEmpty())
            message += QStringLiteral("\nWhat possibly to do <a href=\"") + helpUrl.toHtmlEscaped()
                       + QStringLiteral("\">read here &gt;&gt;</a>");
        Log(message);
        emit sigLowDiskSpace(false, message);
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
    macros.SetList(QStringLiteral("%metadataartworkfilef%"),
                   {QStringLiteral("-vcodec"), QStringLiteral("copy"), mArtworkFile});
    if (params.contains(QLatin1String("%outputfiledsf%"))) {
        outWav = ChangeFileExt(outWav, QStringLiteral("dsf"));
        macros.Set(QStringLiteral("%outputfiledsf%"), outWav);
    }
    const QString pictureMacro = QStringLiteral("%metadataartworkfilef%");
    const bool withPicture = params.contains(pictureMacro);
    QString command = QStringLiteral("%decoderprogram% ") + params;
    for (int run = 1; run <= 2; ++run) {
        const bool ok = LaunchConvertApp(command, outWav, workDir, inFile, macros);
        if (mStop)
            break;
        if (!ok) {
            SafeRemoveFile(outWav);
            if (!withPicture || run == 2)
                break;
        } else if (QFileInfo(outWav).size() > 12 || !withPicture || run == 2) {
            return true;
        }
        // A decoder asked for a picture the input does not have may refuse
        // the whole run: once more without it. The picture's option leaves
        // the template, so options around it keep their places.
        QString again = params;
        again.replace(pictureMacro, QString());
        command = QStringLiteral("%decoderprogram% ") + again;
        SafeRemoveFile(mArtworkFile);
    }
    SafeRemoveFile(outWav);
    SafeRemoveFile(mMetadataFile);
    SafeRemoveFile(mArtworkFile);
    mMetadataFile.clear();
    mArtworkFile.clear();
    return false;
}

bool TConvThread::OutFileConvert()
{
    if (mStop)
        return true;
    bool merge = false;
    int level = 5;
    {
        QMutexLocker lock(&mParamsMutex);
        merge = mParams.Merge;
        level = mParams.FlacCompressing;
    }
    QString finalName;
    QString written;
    {
        QMutexLocker lock(&mFileOutMutex);
        finalName = merge ? mMergedOutFileName : mFileOutName;
        written = mWrittenFileName;
    }
    switch (GetFileType(finalName)) {
    case 0:
    case 2:
    case 3:
    case 6:
        Log(QStringLiteral("Output file '") + finalName + QStringLiteral("' size ")
            + QString::number(QFileInfo(finalName).size()));
        return true;
    case 1:
        return WAVtoFLAC(written, finalName, level);
    default:
        Log(QStringLiteral("Error: no encoder for this output format yet (") + finalName + QStringLiteral(")"));
        return false;
    }
}

bool TConvThread::WAVtoFLAC(const QString& wavPath, const QString& flacPath, int level)
{
    Log(QStringLiteral("Encode FLAC '") + wavPath + QStringLiteral("' to '") + flacPath + QStringLiteral("'"));
    bool ok = false;
    bool made = false;
    {
        TFlacEncoder encoder(nullptr, wavPath, level);
        connect(&encoder, &TFlacEncoder::WriteLogMessage, this, &TConvThread::onLogMessageSlot,
                Qt::DirectConnection);
        made = encoder.is_valid() && encoder.OpenInFile(8192)
               && encoder.init(flacPath.toUtf8().toStdString()) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
        ok = made && encoder.ProcessInFile();
        encoder.Close();
    }
    if (!ok) {
        Log(QStringLiteral("Error: FLAC encoding failed (") + flacPath + QStringLiteral(")"));
        // Closing the encoder finishes a valid stream of what it took: a file
        // it made must not stay looking like the result. Before that, a file
        // at the final name is not this job's.
        if (made)
            DiscardMadeFile(flacPath);
    }
    return ok;
}

QString TConvThread::AddTimeToFileName(QString path, QString prefix)
{
    QString cache;
    {
        QMutexLocker lock(&mParamsMutex);
        cache = mParams.CachePath;
    }
    const QString head = prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                         + QString::number(GetCntrTmpFiles());
    return cache + QLatin1Char('/')
           + FitTempFileName(head, TAudioFileWork::NormalizeForFileName(QFileInfo(path).fileName()));
}
