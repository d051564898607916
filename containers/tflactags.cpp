#include "containers/tflactags.h"

#include <FLAC/metadata.h>

#include <QFile>

#include <cstring>

namespace {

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

} // namespace

// The FLAC file's Vorbis comments and pictures as ID3 frames, in file order.
QList<TId3FrameDecoded> ReadFlacTags(const QString& path)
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

