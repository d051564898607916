#include "app/codecs/tconvertfile.h"

#include "containers/filework.h"
#include "containers/tflacdecoder.h"
#include "containers/tflactags.h"
#include "platform/iscdfile.h"


#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <new>

QMutex TConvertFile::mCopyFromCDMutex;

namespace {

// A decoder that gives up at the next frame once its owner asks it to stop;
// the decode then fails and removes its half-written WAV.
class TStoppableFlacDecoder : public TFlacDecoder
{
public:
    TStoppableFlacDecoder(const QString& outFileName, std::function<bool()> stop, QObject* parent)
        : TFlacDecoder(outFileName, parent)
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

namespace {

QMutex gDefaultTimingMutex;
TConvertFile::TTiming gDefaultTiming;

} // namespace

TConvertFile::TConvertFile(QObject* parent)
    : QObject(parent)
{
    QMutexLocker lock(&gDefaultTimingMutex);
    mTiming = gDefaultTiming;
}

void TConvertFile::SetDefaultTiming(const TTiming& timing)
{
    QMutexLocker lock(&gDefaultTimingMutex);
    gDefaultTiming = timing;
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
    mStopFlag = false;
    mCreated = true;
    return true;
}

bool TConvertFile::Destroy()
{
    if (mCreated) {
        mCreated = false;
        mStopFlag = true;
        // Waits for a running operation (not for one of this very thread).
        if (mOperationThread.load() != QThread::currentThreadId()) {
            mMutex.lock();
            mMutex.unlock();
        }
        ClearPictureBuffer();
    }
    return true;
}

void TConvertFile::Terminate()
{
    if (mCreated)
        intTerminate();
}

void TConvertFile::intTerminate()
{
    mStopFlag = true;
    // From inside a running operation (a progress receiver, say) the flag
    // is all: waiting for the operation would wait for ourselves.
    if (mOperationThread.load() == QThread::currentThreadId())
        return;
    mMutex.lock();
    mMutex.unlock();
}

void TConvertFile::onTerminate()
{
    mStopFlag = true;
}

void TConvertFile::onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm)
{
    emit ProgressClbk(Processed_bytes, Total_bytes, Comm);
}

bool TConvertFile::StopRequested()
{
    // The owner's stop sticks: once seen, this object stays stopped until
    // the next Create, and a stop of Terminate is never cleared by it.
    if (mParams.OwnerStopFlag != nullptr && mParams.OwnerStopFlag->load())
        mStopFlag = true;
    return mStopFlag;
}

void TConvertFile::Log(const QString& message)
{
    emit sigLogMessage(message, QDateTime::currentDateTime());
}

void TConvertFile::Sleep(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool TConvertFile::AllocPictureBuffer(quint32 n)
{
    ClearPictureBuffer();
    if (n == 0)
        return false;
    mPictureBuffer.reset(new (std::nothrow) unsigned char[n]);
    if (!mPictureBuffer)
        return false;
    mPictureBufferLen = n;
    return true;
}

bool TConvertFile::ClearPictureBuffer()
{
    mPictureBuffer.reset();
    mPictureBufferLen = 0;
    return true;
}

int TConvertFile::GetIndexOfAdditionalExtension(QString name, QList<TAdditionalExtensions>& list)
{
    // A stream name is its own key, compared as written.
    const QString key = name.contains(QLatin1String("<stream>")) && name.contains(QLatin1String("</stream>"))
                            ? name
                            : QFileInfo(name).suffix().toLower();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).NameExtension.toLower() == key)
            return int(i);
    return -1;
}

int TConvertFile::intGetIndexOfAdditionalExtension(QString name)
{
    return GetIndexOfAdditionalExtension(name, mParams.AdditionalExtensionsIn);
}

QString TConvertFile::InFileConvertToWAV()
{
    if (!mCreated || StopRequested())
        return QString();
    QMutexLocker lock(&mMutex);
    TOperationMark mark(mOperationThread);
    if (StopRequested())
        return QString();
    const QString in = mParams.FileIn;
    QString result;
    switch (GetFileType(in)) {
    case 0: // WAV
    case 3: // DSF
        result = in;
        break;
    case 1:
        if (FLACtoWAV(mParams.FileOut, in))
            result = mParams.FileOut;
        break;
    case 2:
        if (IsFileFromCD(in)) {
            QMutexLocker cd(&mCopyFromCDMutex);
            if (MakeCopyFile(mParams.FileOut, in))
                result = mParams.FileOut;
        } else {
            result = in;
        }
        break;
    case 4: {
        // A DSDIFF decoder that writes DSF says so with "%outputfiledsf%";
        // any other decoder writes the WAV it was asked for.
        const int index = GetIndexOfAdditionalExtension(in, mParams.AdditionalExtensionsIn);
        if (index >= 0 && mParams.AdditionalExtensionsIn.at(index).Params.contains(QLatin1String("%outputfiledsf%")))
            mParams.FileOut = ChangeFileExt(mParams.FileOut, QStringLiteral("dsf"));
        if (InOtherFormatToWAV(mParams.FileOut, in))
            result = OutputPath(in, mParams.FileOut);
        break;
    }
    default: // cda, rf64 and every other type: the external decoder
        if (InOtherFormatToWAV(mParams.FileOut, in))
            result = OutputPath(in, mParams.FileOut);
        break;
    }
    return result;
}

bool TConvertFile::FLACtoWAV(QString out, QString in)
{
    if (StopRequested())
        return false;
    mFlacComments.clear();
    ClearPictureBuffer();
    if (QFileInfo(in).suffix().toLower() != QLatin1String("flac"))
        return false;

    mFlacComments = ReadFlacCommentStrings(QFile::encodeName(in));

    // The tags for the WAV, pictures byte for byte as the file holds them.
    QList<TId3FrameDecoded> frames = ReadFlacTags(in);

    Log(QStringLiteral("Decode file begin '") + in + QStringLiteral("' to '") + out + QStringLiteral("'"));
    // No parent: the object may live in another thread than its operations.
    TStoppableFlacDecoder decoder(out, [this] { return StopRequested(); }, nullptr);
    connect(&decoder, &TFlacDecoder::ProgressClbk, this, &TConvertFile::onProgressClbk);
    connect(&decoder, &TFlacDecoder::WriteLogMessage, this, [this](QString m) { Log(m); });
    connect(&decoder, &TFlacDecoder::MessageWithStopClbkStr, this, [this](QString m, int) { Log(m); });
    if (!decoder.is_valid()) {
        Log(QStringLiteral("Error allocating decoder"));
        return false;
    }
    if (!decoder.CreateOutFile(frames)) {
        Log(QStringLiteral("Error creating decoder"));
        return false;
    }
    // Decode checks the state, the MD5 signature and the sample count and
    // removes the WAV on any failure or stop: a cut stream is never handed on
    // as if it were whole.
    const bool ok = decoder.Decode(in);
    Log(QStringLiteral("Decoding: ") + (ok ? QStringLiteral("succeeded") : QStringLiteral("FAILED")));
    Log(QStringLiteral("State: ") + QString::fromLatin1(decoder.get_state().resolved_as_cstring(decoder)));
    if (!ok || StopRequested()) {
        QFile::remove(out);
        if (!StopRequested())
            Log(QStringLiteral("Error decoding FLAC (") + in + QStringLiteral("): ") + decoder.LastError());
        return false;
    }
    Log(QStringLiteral("Decode file end '") + out + QStringLiteral("'"));
    return true;
}

bool TConvertFile::MakeCopyFile(QString dst, QString src)
{
    if (StopRequested())
        return false;
    const QString suffix = QFileInfo(src).suffix().toLower();
    if (suffix != QLatin1String("aiff") && suffix != QLatin1String("aif"))
        return false;
    QFile from(src);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    QFile to(dst);
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 block = mTiming.CopyBlockBytes > 0 ? mTiming.CopyBlockBytes : 2097152;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(block)]);
    bool ok = buffer != nullptr;
    while (ok) {
        if (StopRequested()) {
            ok = false;
            break;
        }
        const qint64 got = from.read(buffer.get(), block);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (to.write(buffer.get(), got) != got) {
            ok = false;
            break;
        }
    }
    from.close();
    // A short write shows only when the last bytes leave the buffer.
    if (!to.flush())
        ok = false;
    to.close();
    if (to.error() != QFileDevice::NoError)
        ok = false;
    if (!ok) {
        QFile::remove(dst);
        Log(QStringLiteral("Error: copy of '") + src + QStringLiteral("' to '") + dst
            + (StopRequested() ? QStringLiteral("' stopped") : QStringLiteral("' failed")));
    }
    return ok;
}
