/*
 * Reads a FLAC file's Vorbis comments and pictures into ID3-style frames, and writes such frames
 * back as fresh metadata blocks through a libFLAC level-2 chain. Two separate tables translate the
 * names, one per direction, so a name may come back in another spelling. Writing is a replacement:
 * the existing comments and pictures go, and what the caller's list yields takes their place, so a
 * caller who wants to keep a tag must pass it in. All edits happen on the chain in memory, and the
 * file itself changes only at the final chain write.
 */
#include "containers/tflactags.h"

#include "containers/tracktotal.h"

#include <FLAC/metadata.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <cstring>

namespace {

// The ID3 frame a Vorbis comment field maps to; TXXX for the rest.
QString Id3IdOfVorbisField(const QString& field)
{
    // Several fields share a frame, so a round trip settles on one name: YEAR reads as TYER and is
    // written as DATE, DESCRIPTION reads as COMM and is written as COMMENT. Names must be upper
    // case here, since the caller passes an upper-cased field and the comparison is exact.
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

// The comment field an ID3 frame is written under; empty for none.
QString VorbisFieldOfId3(const TId3FrameDecoded& frame)
{
    // GROUPING, ORGANIZATION and CONDUCTOR have no entry in the reading table; they read as TXXX
    // with the field name as description, which the TXXX branch below writes back under the same
    // name.
    static const struct { const char* Id; const char* Field; } kMap[] = {
        {"TIT2", "TITLE"},   {"TPE1", "ARTIST"},      {"TALB", "ALBUM"},     {"TPE2", "ALBUMARTIST"},
        {"TYER", "DATE"},    {"TDRC", "DATE"},        {"TCON", "GENRE"},     {"TRCK", "TRACKNUMBER"},
        {"TCOM", "COMPOSER"}, {"TSRC", "ISRC"},       {"COMM", "COMMENT"},   {"TCOP", "COPYRIGHT"},
        {"TPOS", "DISCNUMBER"}, {"TIT1", "GROUPING"}, {"TPUB", "ORGANIZATION"}, {"TPE3", "CONDUCTOR"},
    };
    const QString id = frame.Id.toUpper();
    // The description becomes the field name. An "=" in it has to go because the first "=" of an
    // entry ends the name: "A=B" with text "x" gives AB=x. An empty description gives an empty
    // name, and the frame is then not written.
    if (id == QLatin1String("TXXX"))
        return frame.Description.toUpper().remove(QLatin1Char('='));
    for (const auto& m : kMap)
        if (id == QLatin1String(m.Id))
            return QString::fromLatin1(m.Field);
    // APIC ends here too, which keeps pictures out of the comment list; WriteFlacTags handles them
    // in a loop of its own.
    return QString();
}

} // namespace

// The FLAC file's Vorbis comments and pictures as ID3 frames, in file order.
QList<TId3FrameDecoded> ReadFlacTags(const QString& path)
{
    QList<TId3FrameDecoded> frames;
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    if (chain == nullptr)
        return frames;
    // A file libFLAC cannot read gives an empty list, the same result as a file without tags.
    if (FLAC__metadata_chain_read(chain, QFile::encodeName(path).constData())) {
        FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
        if (it != nullptr) {
            FLAC__metadata_iterator_init(it, chain);
            do {
                const FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(it);
                // In a do-while, continue jumps to the loop condition, so the iterator still
                // advances past a skipped block.
                if (block == nullptr)
                    continue;
                if (block->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
                    const FLAC__StreamMetadata_VorbisComment& vc = block->data.vorbis_comment;
                    for (FLAC__uint32 i = 0; i < vc.num_comments; ++i) {
                        // The entry's stored length sets the end of the text, not a terminating
                        // zero.
                        const QString entry = QString::fromUtf8(reinterpret_cast<const char*>(vc.comments[i].entry),
                                                                qsizetype(vc.comments[i].length));
                        // Only the first "=" splits, so "Title=a=b" gives field TITLE and text
                        // "a=b". An entry with no "=" or with nothing before it is dropped.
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
                    // The size is passed on as an int below, so a length above the largest int is
                    // skipped, as is an empty picture.
                    if (pic.data_length == 0 || pic.data_length > 0x7FFFFFFFu)
                        continue;
                    TId3FrameDecoded frame;
                    frame.Id = QStringLiteral("APIC");
                    frame.MIME = QString::fromLatin1(pic.mime_type);
                    frame.PictureType = static_cast<char>(pic.type);
                    frame.Description = QString::fromUtf8(reinterpret_cast<const char*>(pic.description));
                    frame.PictureWidth = int(pic.width);
                    frame.PictureHeight = int(pic.height);
                    // The buffer must exist before the copy. If it cannot be made, only this
                    // picture is lost and reading goes on.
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
    FoldTrackTotal(frames);
    return frames;
}


// Builds the "NAME=value" strings in frame order. Apart from DATE and TRACKTOTAL, repeated fields
// are all kept, so two TPE1 frames give two ARTIST comments.
QStringList FlacCommentsOf(const QList<TId3FrameDecoded>& frames)
{
    QStringList comments;
    QStringList seen;
    for (const TId3FrameDecoded& frame : frames) {
        const QString field = VorbisFieldOfId3(frame);
        if (field.isEmpty() || frame.Text.isEmpty())
            continue;
        // One DATE: the first of TYER and TDRC; one track total.
        if ((field == QLatin1String("DATE") || field == QLatin1String("TRACKTOTAL")) && seen.contains(field))
            continue;
        if (field == QLatin1String("TRACKNUMBER")) {
            // ID3's "n/m" is two comments in Vorbis' convention.
            QString number;
            QString total;
            SplitTrackText(frame.Text, &number, &total);
            if (!number.isEmpty())
                comments << field + QLatin1Char('=') + number;
            // A total can come from TRCK or from a TXXX frame described TRACKTOTAL, and the first
            // one met wins. "3/12" gives TRACKNUMBER=3 and TRACKTOTAL=12; a later TXXX total is
            // then skipped by the check above.
            if (!total.isEmpty() && !seen.contains(QStringLiteral("TRACKTOTAL"))) {
                comments << QStringLiteral("TRACKTOTAL=") + total;
                seen << QStringLiteral("TRACKTOTAL");
            }
            seen << field;
            continue;
        }
        seen << field;
        comments << field + QLatin1Char('=') + frame.Text;
    }
    return comments;
}

namespace {

// Returns a new block the caller owns until it is inserted in a chain, or null when the payload is
// empty, does not decode as an image, or a step fails.
FLAC__StreamMetadata* PictureBlock(const TId3FrameDecoded& frame, int maxWidth, int maxHeight)
{
    QByteArray bytes = frame.PayloadBytes();
    if (bytes.isEmpty())
        return nullptr;
    QByteArray mime = frame.MIME.toLatin1();
    QImage image;
    if (!image.loadFromData(bytes))
        return nullptr;
    // Both limits must be positive for scaling to happen. The aspect ratio is kept: 1000x500 under
    // limits of 300x300 becomes 300x150. A picture within the limits keeps its original bytes,
    // while a scaled one is re-encoded, so its MIME type changes with it.
    if (maxWidth > 0 && maxHeight > 0 && (image.width() > maxWidth || image.height() > maxHeight)) {
        image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return nullptr;
        bytes = buffer.data();
        mime = "image/png";
    }
    if (mime.isEmpty())
        mime = "image/png";
    FLAC__StreamMetadata* block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PICTURE);
    if (block == nullptr)
        return nullptr;
    const QByteArray description = frame.Description.toUtf8();
    FLAC__StreamMetadata_Picture& pic = block->data.picture;
    // Picture types outside 0 to 20 are stored as 3, libFLAC's front cover.
    pic.type = static_cast<FLAC__StreamMetadata_Picture_Type>(frame.PictureType >= 0 && frame.PictureType <= 20
                                                                  ? frame.PictureType
                                                                  : 3);
    pic.width = FLAC__uint32(image.width());
    pic.height = FLAC__uint32(image.height());
    pic.depth = FLAC__uint32(image.depth());
    // The true arguments make libFLAC copy the data, which it needs because these byte arrays die
    // with this function.
    if (!FLAC__metadata_object_picture_set_mime_type(block, mime.data(), true)
        || !FLAC__metadata_object_picture_set_description(
            block, reinterpret_cast<FLAC__byte*>(const_cast<char*>(description.constData())), true)
        || !FLAC__metadata_object_picture_set_data(
            block, reinterpret_cast<FLAC__byte*>(bytes.data()), FLAC__uint32(bytes.size()), true)) {
        FLAC__metadata_object_delete(block);
        return nullptr;
    }
    return block;
}

} // namespace

// Returns true on success and leaves error alone; on failure error, if given, receives the reason.
bool WriteFlacTags(const QString& path, const QList<TId3FrameDecoded>& frames, int maxWidth, int maxHeight,
                   QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    if (chain == nullptr)
        return fail(QStringLiteral("out of memory"));
    if (!FLAC__metadata_chain_read(chain, QFile::encodeName(path).constData())) {
        // The status belongs to the chain, so the text is fetched before the chain is deleted.
        const QString why = QString::fromLatin1(FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)]);
        FLAC__metadata_chain_delete(chain);
        return fail(why);
    }
    bool ok = true;
    FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
    if (it == nullptr) {
        FLAC__metadata_chain_delete(chain);
        return fail(QStringLiteral("out of memory"));
    }
    // Out with the old comments and pictures (replaced by padding, which
    // the write then merges).
    FLAC__metadata_iterator_init(it, chain);
    // Stepping before looking skips the first block, STREAMINFO, which must stay. After a deletion
    // the iterator stands on the block before, so the next step meets the new padding and passes
    // over it.
    while (FLAC__metadata_iterator_next(it)) {
        const FLAC__MetadataType type = FLAC__metadata_iterator_get_block_type(it);
        if (type == FLAC__METADATA_TYPE_VORBIS_COMMENT || type == FLAC__METADATA_TYPE_PICTURE)
            ok = ok && FLAC__metadata_iterator_delete_block(it, true);
    }
    // Inserting leaves the iterator on the new block, so the comments follow STREAMINFO and the
    // pictures come after them in frame order.
    FLAC__metadata_iterator_init(it, chain);   // at STREAMINFO
    FLAC__StreamMetadata* comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    ok = ok && comments != nullptr;
    for (const QString& c : FlacCommentsOf(frames)) {
        if (!ok)
            break;
        const QByteArray bytes = c.toUtf8();
        FLAC__StreamMetadata_VorbisComment_Entry entry;
        entry.length = FLAC__uint32(bytes.size());
        entry.entry = reinterpret_cast<FLAC__byte*>(const_cast<char*>(bytes.constData()));
        // The entry points into a byte array local to this loop pass, hence the copy. One refused
        // entry ends the whole write with the file unchanged.
        ok = FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, true);
    }
    if (ok) {
        // A successful insert hands the block to the chain, which frees it later; after a failed
        // one it is still ours to delete. The same holds for the pictures below.
        ok = FLAC__metadata_iterator_insert_block_after(it, comments);
        if (!ok)
            FLAC__metadata_object_delete(comments);
    } else if (comments != nullptr) {
        FLAC__metadata_object_delete(comments);
    }
    for (const TId3FrameDecoded& frame : frames) {
        if (!ok || frame.Id.toUpper() != QLatin1String("APIC"))
            continue;
        FLAC__StreamMetadata* picture = PictureBlock(frame, maxWidth, maxHeight);
        if (picture == nullptr)
            continue;   // a picture that does not decode is left out
        ok = FLAC__metadata_iterator_insert_block_after(it, picture);
        if (!ok)
            FLAC__metadata_object_delete(picture);
    }
    // The iterator goes first, because sorting the padding and writing the chain invalidate
    // iterators.
    FLAC__metadata_iterator_delete(it);
    if (ok) {
        // Gathers the padding into one block at the end, so the room of the removed blocks can
        // absorb the new ones. The write may use that padding to avoid rewriting the whole file.
        FLAC__metadata_chain_sort_padding(chain);
        ok = FLAC__metadata_chain_write(chain, true, false);
        if (!ok) {
            const QString why =
                QString::fromLatin1(FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)]);
            FLAC__metadata_chain_delete(chain);
            return fail(why);
        }
    }
    FLAC__metadata_chain_delete(chain);
    return ok ? true : fail(QStringLiteral("cannot build the tag blocks"));
}
