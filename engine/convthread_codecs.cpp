// Decoding and encoding steps of the worker that the codec subsystem owns.
// Native containers and FLAC go through our own classes; every other format
// fails with a clear message until the external codecs arrive.
#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "containers/tflacdecoder.h"
#include "containers/tflacencoder.h"

#include <QDateTime>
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
    case 2: // AIFF: audio-CD tracks are not recognised on this platform yet
    case 3: // DSF
    case 6: // RF64
        return fileIn;
    case 1: {
        TFlacDecoder decoder(mTempInFileName);
        QList<TAudioFileWork::TId3FrameDecoded> noTags;
        if (!decoder.CreateOutFile(noTags) || !decoder.Decode(fileIn)) {
            Log(QStringLiteral("Error decoding FLAC (") + fileIn + QStringLiteral("): ") + decoder.LastError());
            return QString();
        }
        return mStop ? QString() : mTempInFileName;
    }
    default:
        Log(QStringLiteral("Decode file begin '") + fileIn + QStringLiteral("' to '") + mTempInFileName
            + QStringLiteral("'"));
        Log(QStringLiteral("Error: no decoder for this input format yet (") + fileIn + QStringLiteral(")"));
        return QString();
    }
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
