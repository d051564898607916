#include "app/codecs/tconvertfile.h"

#include "containers/filework.h"
#include "containers/tflacdecoder.h"
#include "containers/tflactags.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <functional>

namespace {

// A decoder that gives up at the next frame once its owner asks it to stop;
// the decode then fails and removes its half-written WAV.
class TStoppableFlacDecoder : public TFlacDecoder
{
public:
    TStoppableFlacDecoder(const QString& outFileName, std::function<bool()> stop)
        : TFlacDecoder(outFileName)
        , mStopRequested(std::move(stop))
    {
    }

protected:
    ::FLAC__StreamDecoderWriteStatus write_callback(const ::FLAC__Frame* frame,
                                                    const FLAC__int32* const buffer[]) override
    {
        if (mStopRequested())
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        return TFlacDecoder::write_callback(frame, buffer);
    }

private:
    std::function<bool()> mStopRequested;
};

} // namespace

TConvertFile::TConvertFile(QObject* parent)
    : QObject(parent)
{
}

TConvertFile::~TConvertFile()
{
    Destroy();
}

bool TConvertFile::Create(TParams& params)
{
    if (mCreated)
        return false;
    mParams = params;
    QMutexLocker lock(&mStopMutex);
    mStop = false;
    mCreated = true;
    return true;
}

void TConvertFile::Destroy()
{
    QMutexLocker lock(&mStopMutex);
    mStop = true;
    mCreated = false;
}

void TConvertFile::Terminate()
{
    QMutexLocker lock(&mStopMutex);
    if (mCreated)
        mStop = true;
}

bool TConvertFile::StopRequested()
{
    if (mParams.StopFlag != nullptr && mParams.StopFlag->load())
        return true;
    QMutexLocker lock(&mStopMutex);
    return mStop;
}

void TConvertFile::Log(const QString& message)
{
    emit sigLogMessage(message, QDateTime::currentDateTime());
}

int TConvertFile::GetIndexOfAdditionalExtension(QString path, QList<TAdditionalExtensions>& table)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (qsizetype i = 0; i < table.size(); ++i)
        if (table.at(i).NameExtension.toLower() == suffix)
            return int(i);
    return -1;
}

QString TConvertFile::InFileConvertToWAV()
{
    if (!mCreated || StopRequested())
        return QString();
    const QString in = mParams.InFileName;
    switch (GetFileType(in)) {
    case 0: // WAV
    case 2: // AIFF (copies from an audio CD come with the CD support)
    case 3: // DSF
    case 6: // RF64
        return in;
    case 1:
        return DecodeFlac();
    default:
        return DecodeExternal();
    }
}

QString TConvertFile::DecodeFlac()
{
    const QString in = mParams.InFileName;
    const QString out = mParams.OutFileName;
    Log(QStringLiteral("Decode file begin '") + in + QStringLiteral("' to '") + out + QStringLiteral("'"));
    QList<TId3FrameDecoded> tags = ReadFlacTags(in);
    TStoppableFlacDecoder decoder(out, [this] { return StopRequested(); });
    connect(&decoder, &TFlacDecoder::ProgressClbk, this, &TConvertFile::ProgressClbk);
    connect(&decoder, &TFlacDecoder::WriteLogMessage, this, [this](QString m) { Log(m); });
    connect(&decoder, &TFlacDecoder::MessageWithStopClbkStr, this, [this](QString m, int) { Log(m); });
    if (!decoder.is_valid() || !decoder.CreateOutFile(tags) || !decoder.Decode(in)) {
        QFile::remove(out);
        Log(QStringLiteral("Error decoding FLAC (") + in + QStringLiteral("): ") + decoder.LastError());
        return QString();
    }
    if (StopRequested()) {
        QFile::remove(out);
        return QString();
    }
    Log(QStringLiteral("Decode file end '") + out + QStringLiteral("'"));
    return out;
}
