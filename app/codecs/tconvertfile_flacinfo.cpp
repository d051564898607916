// The FLAC information reader of TConvertFile: stream values, comments and
// picture of a FLAC file without decoding audio, and comments as ID3 frames.
#include "app/codecs/tconvertfile.h"

#include "containers/tflacdecoder.h"
#include "containers/tflacmetadatafileaccess.h"

#include <FLAC/metadata.h>

#include <QFile>

#include <cstring>
#include <new>

// Makes room for n bytes of picture data and keeps PictureData and PictureDataLen in step with
// PictureBuffer. A buffer that is large enough is reused: with Capacity 5000 and n 3000, Length
// becomes 3000 and Capacity stays 5000. Otherwise the old buffer is freed before the new one is
// requested, so a failed allocation leaves no picture rather than the old one. The bytes are not
// initialised; the caller fills them. Zero frees the buffer and returns false, which Reset()
// relies on.
bool TConvertFile::TFlacMetadata::SetPictureBuffLen(quint32 n)
{
    if (n > 0 && PictureBuffer.Capacity >= n) {
        PictureBuffer.Length = n;
        PictureData = PictureBuffer.Data.get();
        PictureDataLen = n;
        return true;
    }
    PictureBuffer.Data.reset();
    PictureBuffer.Capacity = 0;
    PictureBuffer.Length = 0;
    PictureData = nullptr;
    PictureDataLen = 0;
    if (n == 0)
        return false;
    PictureBuffer.Data.reset(new (std::nothrow) unsigned char[n]);
    if (!PictureBuffer.Data)
        return false;
    PictureBuffer.Capacity = n;
    PictureBuffer.Length = n;
    PictureData = PictureBuffer.Data.get();
    PictureDataLen = n;
    return true;
}

void TConvertFile::TFlacMetadata::Reset()
{
    SampleRate = 0;
    BitsPerSample = 0;
    Channels = 0;
    TotalSamples = 0;
    Comments.clear();
    SetPictureBuffLen(0);
    PictureMimeType.clear();
    PictureHeight = 0;
    PictureWidth = 0;
}

namespace {

// The comment strings that name a field: entries without "=" are left out.
// Empty when the file has no comment block (or cannot be read: the stream
// test comes later).
QList<QString> FlacCommentStrings(const QByteArray& path)
{
    QList<QString> comments = TConvertFile::ReadFlacCommentStrings(path);
    comments.removeIf([](const QString& comment) { return !comment.contains(QLatin1Char('=')); });
    return comments;
}

// The last PICTURE block of the file into `md`; nothing when the chain
// cannot be read or holds no picture.
void ReadLastPicture(TConvertFile::TFlacMetadata& md, const QByteArray& path)
{
    // The chain owns the blocks it read. The iterator only points into it, so the iterator is
    // deleted first and the chain last.
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    if (chain == nullptr)
        return;
    if (FLAC__metadata_chain_read(chain, path.constData())) {
        FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
        if (it != nullptr) {
            FLAC__metadata_iterator_init(it, chain);
            // A freshly initialised iterator already stands on the first block, so the body runs
            // before the first step forward. The continue below jumps to the loop condition and
            // therefore still advances.
            do {
                const FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(it);
                if (block == nullptr || block->type != FLAC__METADATA_TYPE_PICTURE)
                    continue;
                const FLAC__StreamMetadata_Picture& picture = block->data.picture;
                // A later picture replaces an earlier one.
                if (md.SetPictureBuffLen(picture.data_length) && picture.data != nullptr) {
                    // Copied because the block's bytes go away with the chain, while the record
                    // outlives this function.
                    std::memcpy(md.PictureBuffer.Data.get(), picture.data, picture.data_length);
                    md.PictureHeight = qint32(picture.height);
                    md.PictureWidth = qint32(picture.width);
                    md.PictureMimeType = QString::fromUtf8(picture.mime_type != nullptr ? picture.mime_type : "");
                }
            } while (FLAC__metadata_iterator_next(it));
            FLAC__metadata_iterator_delete(it);
        }
    }
    FLAC__metadata_chain_delete(chain);
}

} // namespace

// Fills the record in two passes over the file: the decoder proves the stream and supplies its
// values, then the metadata library supplies comments and picture. On false the record is empty.
bool TConvertFile::ExtractFLACMetadata(TFlacMetadata& md, QString path)
{
    // A reused record holds only what this file gives.
    md.Reset();
    const QByteArray name = QFile::encodeName(path);

    // The stream first: a file that is no FLAC stream gives nothing at all,
    // and a valid one without a comment block still gives its values.
    TFlacDecoder decoder(QString{});
    if (!decoder.is_valid())
        return false;
    decoder.set_md5_checking(true);
    const bool opened = decoder.init(name.constData()) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    // Stops in front of the first audio frame, so the cost does not grow with the length of the
    // music.
    const bool read = opened && decoder.process_until_end_of_metadata();
    // A sample rate or channel count of zero means that no usable stream values arrived, even if
    // the calls themselves succeeded.
    const bool streamInfo = read && decoder.mSampleRate > 0 && decoder.mChannels > 0;
    // Only an initialised decoder is finished. The values read below are members of the decoder
    // object, which lives until the end of this function.
    if (opened)
        decoder.finish();
    if (!streamInfo) {
        md.Reset();
        return false;
    }
    md.Comments = FlacCommentStrings(name);
    ReadLastPicture(md, name);
    md.SampleRate = decoder.mSampleRate;
    md.BitsPerSample = decoder.mBitsPerSample;
    md.Channels = decoder.mChannels;
    md.TotalSamples = decoder.mTotalSamples;
    return true;
}

// Turns each "FIELD=value" string into at most one frame, in the order of the comments. Fields
// outside the table, other than CDTOC, are dropped. A stop request returns before the list is
// cleared, so the caller's frames stay as they were.
void TConvertFile::ConvertFLACMetadataToWAVID3(QList<TId3FrameDecoded>& frames, QList<QString> comments)
{
    if (StopRequested())
        return;
    frames.clear();
    for (const QString& comment : std::as_const(comments)) {
        // The first "=" separates, so a value may contain more of them: "Title=A=B" gives field
        // TITLE and value "A=B".
        const qsizetype eq = comment.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString field = comment.left(eq).trimmed().toUpper();
        const QString value = comment.mid(eq + 1);
        // PERFORMER and ARTIST share TPE1, so a file with both yields two TPE1 frames. Repeated
        // fields are not merged either.
        static const QList<QPair<QString, QString>> kTextFrames = {
            {QStringLiteral("ALBUM"), QStringLiteral("TALB")},        {QStringLiteral("PERFORMER"), QStringLiteral("TPE1")},
            {QStringLiteral("ARTIST"), QStringLiteral("TPE1")},       {QStringLiteral("TITLE"), QStringLiteral("TIT2")},
            {QStringLiteral("TRACKNUMBER"), QStringLiteral("TRCK")},  {QStringLiteral("ORGANIZATION"), QStringLiteral("TPUB")},
            {QStringLiteral("GENRE"), QStringLiteral("TCON")},        {QStringLiteral("DATE"), QStringLiteral("TYER")}};
        bool mapped = false;
        for (const auto& pair : kTextFrames)
            if (pair.first == field) {
                TId3FrameDecoded frame;
                frame.Id = pair.second;
                frame.Text = value;
                frame.TextEncoding = 3;
                frames << frame;
                mapped = true;
                break;
            }
        if (mapped || field != QLatin1String("CDTOC"))
            continue;
        // An empty result means that the text gave no table of contents, and then no frame is
        // added.
        const QByteArray mcdi = TFLACMetadataFileAccess::CdtocToMcdi(value);
        if (mcdi.isEmpty())
            continue;
        TId3FrameDecoded frame;
        frame.Id = QStringLiteral("MCDI");
        // Data may be written only after CreateBinBuff has succeeded for this size; on failure the
        // frame is dropped.
        if (frame.CreateBinBuff(int(mcdi.size()))) {
            std::memcpy(frame.Data, mcdi.constData(), size_t(mcdi.size()));
            frames << frame;
        }
    }
}

QList<QString> TConvertFile::ReadFlacCommentStrings(const QByteArray& path)
{
    QList<QString> comments;
    FLAC__StreamMetadata* tags = nullptr;
    // On success the library hands over a block that this function must delete; every path past
    // this test reaches the delete below.
    if (!FLAC__metadata_get_tags(path.constData(), &tags) || tags == nullptr)
        return comments;
    const FLAC__StreamMetadata_VorbisComment& vc = tags->data.vorbis_comment;
    for (FLAC__uint32 i = 0; i < vc.num_comments; ++i) {
        const FLAC__StreamMetadata_VorbisComment_Entry& e = vc.comments[i];
        if (e.length == 0xFFFFFFFFu || e.entry == nullptr)
            continue;
        const char* text = reinterpret_cast<const char*>(e.entry);
        // The length bounds the read and a zero byte ends it earlier: a 10 byte entry with a zero
        // at index 4 gives 4 bytes. The QString is a copy, so it survives the deletion of the
        // block.
        comments << QString::fromUtf8(text, qsizetype(qstrnlen(text, e.length)));
    }
    FLAC__metadata_object_delete(tags);
    return comments;
}
