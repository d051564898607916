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

#include <cerrno>
#include <cstring>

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
    // libFLAC's own words for the failure, and the system's where a file
    // could not be opened.
    QString reason;
    {
        TFlacEncoder encoder(nullptr, wavPath, level);
        connect(&encoder, &TFlacEncoder::WriteLogMessage, this, &TConvThread::onLogMessageSlot,
                Qt::DirectConnection);
        if (!encoder.is_valid() || !encoder.OpenInFile(8192)) {
            reason = QString::fromLatin1(encoder.get_state().as_cstring());
        } else {
            errno = 0;
            const FLAC__StreamEncoderInitStatus status = encoder.init(flacPath.toUtf8().toStdString());
            made = status == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
            if (!made) {
                const int error = errno;
                reason = QString::fromLatin1(FLAC__StreamEncoderInitStatusString[status]) + QStringLiteral(", ")
                         + QString::fromLatin1(encoder.get_state().as_cstring());
                // A file that could not be opened is an I/O error of the encoder.
                if (encoder.get_state() == FLAC__STREAM_ENCODER_IO_ERROR && error != 0)
                    reason += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
            }
        }
        ok = made && encoder.ProcessInFile();
        if (made && !ok)
            reason = QString::fromLatin1(encoder.get_state().resolved_as_cstring(encoder));
        encoder.Close();
    }
    if (!ok) {
        Log(QStringLiteral("Error: FLAC encoding failed (") + flacPath + QStringLiteral("): ") + reason);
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
    return cache + QLatin1Char('/') + prefix
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
           + QString::number(GetCntrTmpFiles())
           + TAudioFileWork::NormalizeForFileName(QFileInfo(path).fileName());
}
