#include "app/codecs/tconvertfile.h"

#include "containers/filework.h"
#include "containers/tflacdecoder.h"

#include <FLAC/metadata.h>

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstring>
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

// The ID3 frame a Vorbis comment field maps to; TXXX for the rest.
QString Id3IdOfVorbisField(const QString& field)
{
    static const struct { const char* Field; const char* Id; } kMap[] = {
        {"TITLE", "TIT2"},       {"ARTIST", "TPE1"},      {"ALBUM", "TALB"},
        {"ALBUMARTIST", "TPE2"}, {"ALBUM ARTIST", "TPE2"}, {"DATE", "TYER"},
        {"YEAR", "TYER"},        {"GENRE", "TCON"},       {"TRACKNUMBER", "TRCK"},
        {"COMPOSER", "TCOM"},    {"ISRC", "TSRC"},        {"COMMENT", "COMM"},
        {"DESCRIPTION", "COMM"}, {"COPYRIGHT", "TCOP"},   {"DISCNUMBER", "TPOS"},
    };
    for (const auto& m : kMap)
        if (field == QLatin1String(m.Field))
            return QString::fromLatin1(m.Id);
    return QStringLiteral("TXXX");
}

// The FLAC file's Vorbis comments and pictures as ID3 frames, in file order.
QList<TId3FrameDecoded> FlacTags(const QString& path)
{
    QList<TId3FrameDecoded> frames;
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    if (chain == nullptr)
        return frames;
    if (FLAC__metadata_chain_read(chain, QFile::encodeName(path).constData())) {
        FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
        if (it != nullptr) {
            FLAC__metadata_iterator_init(it, chain);
            do {
                const FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(it);
                if (block == nullptr)
                    continue;
                if (block->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
                    const FLAC__StreamMetadata_VorbisComment& vc = block->data.vorbis_comment;
                    for (FLAC__uint32 i = 0; i < vc.num_comments; ++i) {
                        const QString entry = QString::fromUtf8(reinterpret_cast<const char*>(vc.comments[i].entry),
                                                                qsizetype(vc.comments[i].length));
                        const qsizetype eq = entry.indexOf(QLatin1Char('='));
                        if (eq <= 0)
                            continue;
                        TId3FrameDecoded frame;
                        const QString field = entry.left(eq).toUpper();
                        frame.Id = Id3IdOfVorbisField(field);
                        frame.Text = entry.mid(eq + 1);
                        frame.TextEncoding = 3;
                        if (frame.Id == QLatin1String("TXXX"))
                            frame.Description = field;
                        frames.append(frame);
                    }
                } else if (block->type == FLAC__METADATA_TYPE_PICTURE) {
                    const FLAC__StreamMetadata_Picture& pic = block->data.picture;
                    if (pic.data_length == 0 || pic.data_length > 0x7FFFFFFFu)
                        continue;
                    TId3FrameDecoded frame;
                    frame.Id = QStringLiteral("APIC");
                    frame.MIME = QString::fromLatin1(pic.mime_type);
                    frame.PictureType = static_cast<char>(pic.type);
                    frame.Description = QString::fromUtf8(reinterpret_cast<const char*>(pic.description));
                    frame.PictureWidth = int(pic.width);
                    frame.PictureHeight = int(pic.height);
                    if (!frame.CreateBinBuff(int(pic.data_length)))
                        continue;
                    std::memcpy(frame.Data, pic.data, pic.data_length);
                    frames.append(frame);
                }
            } while (FLAC__metadata_iterator_next(it));
            FLAC__metadata_iterator_delete(it);
        }
    }
    FLAC__metadata_chain_delete(chain);
    return frames;
}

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
    QList<TId3FrameDecoded> tags = FlacTags(in);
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
