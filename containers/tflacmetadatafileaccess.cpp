/*
 * Reads a FLAC file's Vorbis comments and pictures as ID3-style frames and writes such frames
 * back. Reading splits each comment, looks its name up in ReadingFrame, joins separate track and
 * disc totals to their numbers and then adds the pictures. Writing goes the other way:
 * ID3toFLAComment turns frames into comments and leaves the pictures in the list, and
 * WriteMetadata rebuilds both kinds of block in a chain held in memory, which reaches the file
 * only in its last statement. Comments that reading has no frame for are carried over by the
 * write. Create must come first, because reading and writing both refuse without its parameters.
 */
#include "containers/tflacmetadatafileaccess.h"

#include "buildconfig/tarnwellbuildconfig.h"
#include "containers/tflacblock.h"
#include "containers/tracktotal.h"

#include <FLAC++/metadata.h>
#include <FLAC/metadata.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Guards gProductHostOverride between SetProductHostForTests and ProductComment, which copies the
// string while it holds the lock.
QMutex gProductHostMutex;
// Unset means the built-in host. A set but empty string is a case of its own: ProductComment then
// returns nothing.
std::optional<QString> gProductHostOverride;

// A metadata block's length field has 24 bits.
const quint32 kMaxFlacBlockLength = 0xFFFFFF;

// Track numbers of the MCDI layout.
const unsigned char kMcdiLeadOut = 0xA2;
// CDTOC offsets include these 150 frames (two seconds at 75 frames a second), while the MCDI
// addresses made here do not. They are subtracted on the way to MCDI and added on the way back.
const int kLeadInFrames = 150;

// The names that the file's own comments keep when a COMM frame of this
// description is written back (reading gives them these descriptions).
struct TCommentName
{
    const char* Name;
    const char* Description;
};
// The descriptions must match those in ReadingFrame's table, apart from case. One that differs
// would go back as a COMMENT with the description in front of its text, not under its own name.
const TCommentName kNamedComments[] = {
    {"UPC", "UPC"},
    {"DESCRIPTION", "Description"},
    {"CATALOG #", "Catalog Number"},
};

// One 8-byte descriptor: the track number in byte 2 and the start in bytes 4 to 7, little-endian.
// A CDTOC start of 150 is stored as 0.
QByteArray McdiDescriptor(unsigned char track, qint64 start)
{
    QByteArray d(8, '\0');
    d[1] = 0x10;
    d[2] = static_cast<char>(track);
    qToLittleEndian<qint32>(static_cast<qint32>(start - kLeadInFrames), d.data() + 4);
    return d;
}

// The name of a raw comment entry, upper case; empty without "=".
QString EntryNameUpper(const char* field, quint32 length)
{
    // The search is bounded by the length, so the entry needs no closing NUL. It stops at the
    // first "=": title=a=b gives TITLE.
    const char* end = field + length;
    const char* eq = std::find(field, end, '=');
    if (eq == end)
        return QString();
    return QString::fromUtf8(field, static_cast<qsizetype>(eq - field)).toUpper();
}

// Flags the chain's last block as last and every other one as not.
void FlagOnlyLastBlock(FLAC::Metadata::Chain& chain)
{
    FLAC::Metadata::Iterator it;
    if (!it.is_valid())
        return;
    it.init(chain);
    bool more = true;
    while (more) {
        TFLACBlock holder;
        FLAC::Metadata::Prototype* block = holder.Create(it);
        // The step comes before the flag is set: next returns false at the chain's end, so its
        // result tells whether the block just left, still held by the holder, is the last.
        more = it.next();
        if (block != nullptr)
            block->set_is_last(!more);
    }
}

// Moves the iterator to the chain's last block.
void ToLastBlock(FLAC::Metadata::Iterator& it)
{
    // next returns false on the last block and leaves the iterator there, so the loop needs no
    // body.
    while (it.next()) {
    }
}

// Inserts a held new block after the chain's last one; the chain then owns
// it (libFLAC++ deletes the wrapper), so the holder lets go of it.
bool AppendBlock(FLAC::Metadata::Iterator& it, TFLACBlock& holder)
{
    ToLastBlock(it);
    // When the insertion fails the holder still owns the block, so the caller has nothing to free.
    if (holder.Block() == nullptr || !it.insert_block_after(holder.Block()))
        return false;
    holder.DestroyWithSavingMemory();
    return true;
}

// Gives the first frame of the id its total; a total without such a frame
// becomes one ("/12"), so the count is shown and written back alone.
void JoinTotalInto(QList<TId3FrameDecoded>& frames, const QString& id, const QString& total)
{
    // Without a separate total the frames stay as they are, so a number that was read as "3/12" is
    // not touched.
    if (total.isEmpty())
        return;
    for (TId3FrameDecoded& frame : frames) {
        if (frame.Id == id) {
            frame.Text = JoinTotal(frame.Text, total);
            return;
        }
    }
    // Reached when the file has a count but no number.
    TId3FrameDecoded frame;
    frame.Id = id;
    frame.Text = JoinTotal(QString(), total);
    frames.append(frame);
}

bool AppendComment(FLAC::Metadata::VorbisComment& block, const QString& comment)
{
    QString name;
    QString value;
    if (!TFLACMetadataFileAccess::SplitComment(comment, name, value))
        return false;
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    // The length is that of the UTF-8 bytes, not of the QString: a value with accented letters is
    // longer in bytes than in characters.
    FLAC::Metadata::VorbisComment::Entry entry(n.constData(), v.constData(), static_cast<uint32_t>(v.size()));
    return entry.is_valid() && block.append_comment(entry);
}

} // namespace

TFLACMetadataFileAccess::~TFLACMetadataFileAccess()
{
    mCreated = false;
}

bool TFLACMetadataFileAccess::Create(TParams& params)
{
    // A second Create without Destroy is refused, and the first parameters stay in force.
    if (mCreated)
        return false;
    mParams = params;
    mCreated = true;
    return true;
}

bool TFLACMetadataFileAccess::Destroy()
{
    mCreated = false;
    return true;
}

// ---- the tables ----

bool TFLACMetadataFileAccess::ReadingFrame(const QString& name, QString& id, QString& description)
{
    // WriteMetadata looks names up here as well, and does not carry over a file's comment whose
    // name is found. A row added here therefore needs its counterpart in ID3toFLAComment, or the
    // comment is lost at the next write. Several names may share an id: PUBLISHER and ORGANIZATION
    // both read as TPUB and go back as ORGANIZATION.
    struct TRow
    {
        const char* Name;
        const char* Id;
        const char* Description;
    };
    static const TRow rows[] = {
        {"ALBUM", "TALB", ""},       {"TITLE", "TIT2", ""},         {"TRACKNUMBER", "TRCK", ""},
        {"ORGANIZATION", "TPUB", ""}, {"GENRE", "TCON", ""},        {"DATE", "TYER", ""},
        {"COMPOSER", "TCOM", ""},    {"PUBLISHER", "TPUB", ""},     {"ARTIST", "TPE1", ""},
        {"PERFORMER", "TPE1", ""},   {"ALBUM ARTIST", "TPE2", ""},  {"COMMENT", "COMM", ""},
        {"UPC", "COMM", "UPC"},      {"DESCRIPTION", "COMM", "Description"},
        {"CATALOG #", "COMM", "Catalog Number"},
        {"CDTOC", "MCDI", ""},       {"DISCNUMBER", "TPOS", ""},
    };
    const QString upper = name.toUpper();
    for (const TRow& row : rows) {
        if (upper == QLatin1String(row.Name)) {
            id = QLatin1String(row.Id);
            description = QLatin1String(row.Description);
            return true;
        }
    }
    return false;
}

bool TFLACMetadataFileAccess::SplitComment(const QString& entry, QString& name, QString& value)
{
    // Values may hold "=" themselves (TITLE=a=b); names never do.
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    // Only a missing "=" fails. An entry such as "=x" passes with an empty name, for which
    // ReadingFrame has no row.
    if (eq < 0)
        return false;
    name = entry.left(eq);
    value = entry.mid(eq + 1);
    return true;
}

// The value is hexadecimal: the track count, the track starts and the lead-out, joined by "+". For
// 2+96+4B0A+9C40 the starts 150 and 19210 become 0 and 19060, and the lead-out 40000 becomes
// 39850. The three descriptors take 24 bytes, and with the 4-byte header the result has 28. An
// empty result means that the value is no usable table.
QByteArray TFLACMetadataFileAccess::CdtocToMcdi(const QString& value)
{
    const QStringList parts = value.trimmed().split(QLatin1Char('+'));
    if (parts.isEmpty())
        return QByteArray();
    bool ok = false;
    const int n = parts.first().toInt(&ok, 16);
    // The count needs at least two more parts than tracks, for itself and the lead-out: 2 tracks
    // need 4 parts.
    if (!ok || parts.size() < static_cast<qsizetype>(static_cast<quint16>(n)) + 2)
        return QByteArray();
    QByteArray descriptors;
    // Stops before the last part, which is the lead-out and gets its own track number below.
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        // A table with a track missing is no table: nothing is read rather
        // than a lead-out alone.
        const qint64 start = parts[i].toLongLong(&ok, 16);
        if (!ok)
            return QByteArray();
        descriptors += McdiDescriptor(static_cast<unsigned char>(i), start);
    }
    const qint64 leadOut = parts.last().toLongLong(&ok, 16);
    if (!ok)
        return QByteArray();
    descriptors += McdiDescriptor(kMcdiLeadOut, leadOut);
    // The data length is a 16-bit field: a table that cannot be stated in
    // it is not one a CD holds.
    if (descriptors.size() + 2 > 0xFFFF)
        return QByteArray();
    QByteArray header(4, '\0');
    // The length leaves out its own two bytes but includes the two header bytes after it: 24 bytes
    // of descriptors give 26.
    qToLittleEndian<quint16>(static_cast<quint16>(descriptors.size() + 2), header.data());
    header[2] = 1;
    header[3] = static_cast<char>(n & 0xFF);
    return header + descriptors;
}

QString TFLACMetadataFileAccess::McdiToCdtoc(const QByteArray& payload)
{
    // The smallest table is the 4-byte header with one track and the lead-out, 4 + 2 * 8 = 20
    // bytes.
    if (payload.size() < 20)
        return QString();
    // The count comes from the payload's size; the header's own fields are not consulted. A
    // payload of 28 bytes gives (28 - 4) / 8 = 3 descriptors.
    const qsizetype count = (payload.size() - 4) / 8;
    // The last descriptor is taken as the lead-out, so the track count is one less than the number
    // of descriptors: 3 give "2".
    QString text = QString::number(count - 1, 16);
    for (qsizetype k = 0; k < count; ++k) {
        const qint32 start = qFromLittleEndian<qint32>(payload.constData() + 4 + 8 * k + 4);
        // The sum is unsigned, so an extreme start in a damaged payload wraps and does not
        // overflow a signed integer.
        text += QLatin1Char('+') + QString::number(static_cast<quint32>(start) + kLeadInFrames, 16);
    }
    return text;
}

QString TFLACMetadataFileAccess::EncodedByComment()
{
    return QStringLiteral("ENCODED-BY=Tarnwell v.")
           + QCoreApplication::translate("TFLACMetadataFileAccess", kTarnwellVersion);
}

QString TFLACMetadataFileAccess::ProductComment()
{
    QString host;
    {
        QMutexLocker lock(&gProductHostMutex);
        host = gProductHostOverride ? *gProductHostOverride : QString::fromUtf8(kTarnwellGuideHost);
    }
    // No address is better than an empty one in users' files.
    if (host.isEmpty())
        return QString();
    return QStringLiteral("COMMENT=Tarnwell ( ") + host + QStringLiteral(" )");
}

void TFLACMetadataFileAccess::SetProductHostForTests(const std::optional<QString>& host)
{
    QMutexLocker lock(&gProductHostMutex);
    gProductHostOverride = host;
}

// Consumes the list: a frame that is not a picture is removed, also when it has no counterpart
// among the comments, so only APIC frames are left at the end. counter grows by an estimate of the
// space needed, which WriteMetadata uses for the padding: TIT2 "Song" becomes TITLE=Song and adds
// 10 + 1, a picture adds its DataSize.
bool TFLACMetadataFileAccess::ID3toFLAComment(int& counter, QList<QString>& comments,
                                              QList<TId3FrameDecoded>& frames)
{
    struct TRow
    {
        const char* Id;
        const char* Name;
    };
    static const TRow plain[] = {
        {"TALB", "ALBUM="}, {"TIT2", "TITLE="}, {"TPUB", "ORGANIZATION="},
        {"TCON", "GENRE="}, {"TYER", "DATE="},  {"TCOM", "COMPOSER="},
    };
    int i = 0;
    // The index moves on only past a picture. After a removal the next frame has slid into
    // position i, and stepping as well would skip it.
    while (i < frames.size()) {
        TId3FrameDecoded& frame = frames[i];
        const QString text = frame.Text.trimmed();
        QStringList strings;
        bool mapped = false;
        for (const TRow& row : plain) {
            if (frame.Id == QLatin1String(row.Id)) {
                strings << QLatin1String(row.Name) + text;
                mapped = true;
                break;
            }
        }
        // The table has already given this frame its comment; the empty branch keeps it out of the
        // cases below.
        if (mapped) {
        } else if (frame.Id == QLatin1String("TRCK") || frame.Id == QLatin1String("TPOS")) {
            // ID3's "n/m" is two comments, under the names the conversion
            // writes; a count alone gives no empty number.
            const bool track = frame.Id == QLatin1String("TRCK");
            QString number;
            QString total;
            SplitTrackText(text, &number, &total);
            // The text "3/12" gives TRACKNUMBER=3 and TRACKTOTAL=12, while "/12" gives the total
            // only. With neither part present the number is still written, with an empty value.
            if (!number.isEmpty() || total.isEmpty())
                strings << (track ? QStringLiteral("TRACKNUMBER=") : QStringLiteral("DISCNUMBER=")) + number;
            if (!total.isEmpty())
                strings << (track ? QStringLiteral("TRACKTOTAL=") : QStringLiteral("DISCTOTAL=")) + total;
        } else if (frame.Id == QLatin1String("TPE1")) {
            // Reading maps both names to TPE1, so the pair meets the duplicate test in
            // ReadMetadata on its way back.
            strings << QStringLiteral("PERFORMER=") + text << QStringLiteral("ARTIST=") + text;
        } else if (frame.Id == QLatin1String("TPE2")) {
            strings << QStringLiteral("ALBUM ARTIST=") + text;
        } else if (frame.Id == QLatin1String("TSRC")) {
            // ReadingFrame has no row for ISRC. A file's own ISRC is therefore carried over by
            // WriteMetadata, unless a TSRC frame brings a new one.
            strings << QStringLiteral("ISRC=") + text;
        } else if (frame.Id == QLatin1String("COMM")) {
            // A description without a name of its own moves into the text: "Mood" with the text
            // "calm" gives COMMENT=Mood: calm, and the next read returns that as one text without
            // a description.
            const QString description = frame.Description.trimmed();
            QString name;
            for (const TCommentName& named : kNamedComments)
                if (description.compare(QLatin1String(named.Description), Qt::CaseInsensitive) == 0)
                    name = QLatin1String(named.Name);
            // The file's UPC, DESCRIPTION and "CATALOG #" fields read as
            // comments of these descriptions and go back under their names.
            if (!name.isEmpty())
                strings << name + QLatin1Char('=') + text;
            else if (description.isEmpty())
                strings << QStringLiteral("COMMENT=") + text;
            else
                strings << QStringLiteral("COMMENT=") + description + QStringLiteral(": ") + text;
        } else if (frame.Id == QLatin1String("MCDI")) {
            // A payload too short for a table gives no comment, yet the frame is still removed
            // below.
            const QString toc = McdiToCdtoc(frame.PayloadBytes());
            if (!toc.isEmpty())
                strings << QStringLiteral("CDTOC=") + toc;
        } else if (frame.Id == QLatin1String("APIC")) {
            // Pictures stay in the list because WriteMetadata makes blocks, not comments, of them.
            counter += frame.DataSize;
            ++i;
            continue;
        }
        for (const QString& s : strings) {
            comments << s;
            counter += static_cast<int>(s.size()) + 1;
        }
        frames.removeAt(i);
    }
    return true;
}

// ---- reading ----

bool TFLACMetadataFileAccess::ReadMetadata(QList<TId3FrameDecoded>& frames, QList<QString>* log)
{
    if (log != nullptr)
        log->clear();
    if (!mCreated)
        return false;
    frames.clear();
    FLAC__StreamMetadata* tags = nullptr;
    // libFLAC allocates the block and the caller must delete it. It is freed after the try block,
    // so that a failed allocation while reading does not leak it.
    if (!FLAC__metadata_get_tags(mParams.FileName.toUtf8().constData(), &tags) || tags == nullptr)
        return false;
    const FLAC__StreamMetadata_VorbisComment& vc = tags->data.vorbis_comment;
    // The counts kept apart from TRACKNUMBER and DISCNUMBER: the first
    // non-empty one of each.
    QString trackTotal;
    QString discTotal;
    try {
        for (FLAC__uint32 i = 0; i < vc.num_comments; ++i) {
            const FLAC__StreamMetadata_VorbisComment_Entry& e = vc.comments[i];
            if (e.length == 0 || e.entry == nullptr)
                continue;
            // Up to the first NUL, as UTF-8.
            const char* bytes = reinterpret_cast<const char*>(e.entry);
            // Bounded by the entry's length, so an entry without a NUL is taken whole.
            const char* end = std::find(bytes, bytes + e.length, '\0');
            const QString entry = QString::fromUtf8(bytes, static_cast<qsizetype>(end - bytes));
            QString name;
            QString value;
            QString id;
            QString description;
            if (!SplitComment(entry, name, value))
                continue;
            if (IsTrackTotalName(name) || IsDiscTotalName(name)) {
                // A total may stand before its number in the file, so it waits here until all
                // comments are read and is then joined to the first TRCK or TPOS frame.
                QString& total = IsTrackTotalName(name) ? trackTotal : discTotal;
                if (total.isEmpty())
                    total = value.trimmed();
                continue;
            }
            if (!ReadingFrame(name, id, description))
                continue;
            TId3FrameDecoded frame;
            if (id == QLatin1String("MCDI")) {
                const QByteArray payload = CdtocToMcdi(value);
                // A table that does not convert, or finds no memory for its bytes, is passed over;
                // the other comments are still read.
                if (payload.isEmpty() || !frame.CreateBinBuff(static_cast<int>(payload.size())))
                    continue;
                std::memcpy(frame.Data, payload.constData(), static_cast<size_t>(payload.size()));
            } else {
                frame.Text = value;
                frame.Description = description;
            }
            frame.Id = id;
            // A file may hold several comments, so COMM frames skip the duplicate test that the
            // other ids go through.
            if (id == QLatin1String("COMM") || !PresentDuplicatedMetadata(frames, frame))
                frames.append(frame);
        }
        // A number that holds its own count ("3/12", older files) keeps it.
        JoinTotalInto(frames, QStringLiteral("TRCK"), trackTotal);
        JoinTotalInto(frames, QStringLiteral("TPOS"), discTotal);
    } catch (const std::bad_alloc&) {
        // The comments read so far stay (without the counts read apart);
        // the pictures are still read.
    }
    FLAC__metadata_object_delete(tags);
    ReadPictures(frames);
    return true;
}

// Has no result to report: when the chain cannot be read, the frames from the comments stay as
// they are and no picture is added.
void TFLACMetadataFileAccess::ReadPictures(QList<TId3FrameDecoded>& frames)
{
    FLAC::Metadata::Chain chain;
    if (!chain.is_valid() || !chain.read(mParams.FileName.toUtf8().constData(), false))
        return;
    FLAC::Metadata::Iterator it;
    if (!it.is_valid())
        return;
    it.init(chain);
    do {
        TFLACBlock holder;
        FLAC::Metadata::Prototype* block = holder.Create(it);
        auto* picture = dynamic_cast<FLAC::Metadata::Picture*>(block);
        // In a do-while loop, continue goes to the condition, so the iterator still moves on. The
        // cast also gives null for a null block.
        if (picture == nullptr)
            continue;
        QImage image;
        // QImage takes the length as an int, so larger data is not loaded. The image then stays
        // null, and the frame is made all the same.
        if (picture->get_data() != nullptr && picture->get_data_length() > 0
            && picture->get_data_length() <= static_cast<FLAC__uint32>(INT_MAX))
            image.loadFromData(picture->get_data(), static_cast<int>(picture->get_data_length()));
        TId3FrameDecoded frame;
        frame.SetPixmapMIME(&image, QString::fromLatin1(picture->get_mime_type()),
                            static_cast<char>(picture->get_type()));
        // The size stated in the block is stored after SetPixmapMIME, so it is the one that
        // counts. The field is an unsigned 32-bit number: 0xFFFFFFFF is capped to 2147483647,
        // where a plain cast would give a negative size.
        frame.PictureHeight = static_cast<int>(std::min<FLAC__uint32>(picture->get_height(), INT_MAX));
        frame.PictureWidth = static_cast<int>(std::min<FLAC__uint32>(picture->get_width(), INT_MAX));
        if (!PresentDuplicatedMetadata(frames, frame))
            frames.append(frame);
    } while (it.next());
}

// ---- writing ----

bool TFLACMetadataFileAccess::WriteMetadata(QList<TId3FrameDecoded> frames)
{
    // The list is passed by value, because the steps below change its pictures and remove the
    // other frames.
    if (!mCreated)
        return false;
    const int maxWidth = mParams.MtDataArtworkMaxWidth;
    const int maxHeight = mParams.MtDataArtworkMaxHeight;
    // A negative limit leaves the pictures as they are. With a limit of 0 they are set again in
    // ArtworkFormat at their own size; scaling needs both limits above 0.
    if (maxWidth >= 0 && maxHeight >= 0) {
        for (TId3FrameDecoded& frame : frames) {
            if (frame.Id != QLatin1String("APIC"))
                continue;
            QImage image;
            QString format;
            char type = 0;
            // A picture that does not load keeps its frame as it is: it is
            // written as a block without picture below.
            if (!frame.GetPixmap(image, format, type) || image.isNull())
                continue;
            // Only shrinks, and keeps the proportions: with limits of 500 by 500, a picture of
            // 1000 by 600 becomes 500 by 300.
            if (maxWidth > 0 && maxHeight > 0 && (image.width() > maxWidth || image.height() > maxHeight))
                image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            frame.SetPixmap(&image, mParams.ArtworkFormat, type);
        }
    }

    const QString path = mParams.FileName;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    // A file its owner made read-only stays as it is, also for root, who
    // could write it anyway.
    const QFileDevice::Permissions anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                              | QFileDevice::WriteOther;
    if (!info.isWritable() || (info.permissions() & anyWrite) == 0)
        return false;

    int counter = 0;
    QList<QString> comments;
    // From here on, frames holds nothing but pictures.
    ID3toFLAComment(counter, comments, frames);

    FLAC::Metadata::Chain chain;
    if (!chain.is_valid())
        return false;
    const QByteArray path8 = path.toUtf8();
    if (!chain.read(path8.constData(), false))
        return false;
    FLAC::Metadata::Iterator it;
    if (!it.is_valid())
        return false;

    // The old blocks: their sizes, the comment block, the comments reading
    // does not map (kept), and no picture.
    quint64 oldSize = 0;
    bool hadPadding = false;
    bool hadComments = false;
    QList<QByteArray> unmapped;
    QList<QString> unmappedNames;
    it.init(chain);
    do {
        TFLACBlock holder;
        FLAC::Metadata::Prototype* block = holder.Create(it);
        if (block == nullptr)
            continue;
        switch (holder.Type()) {
        case FLAC__METADATA_TYPE_PADDING:
            oldSize += block->get_length();
            hadPadding = true;
            break;
        case FLAC__METADATA_TYPE_VORBIS_COMMENT: {
            oldSize += block->get_length();
            hadComments = true;
            auto* vc = dynamic_cast<FLAC::Metadata::VorbisComment*>(block);
            if (vc == nullptr)
                break;
            unmapped.clear();
            unmappedNames.clear();
            for (uint32_t i = 0; i < vc->get_num_comments(); ++i) {
                const FLAC::Metadata::VorbisComment::Entry entry = vc->get_comment(i);
                if (!entry.is_valid())
                    continue;
                // Upper case, because Vorbis comment names ignore case and the name is later
                // compared with the upper-case set in written.
                const QString name = EntryNameUpper(entry.get_field(), entry.get_field_length());
                QString id;
                QString description;
                // The counts go with the numbers: a count the frames no
                // longer hold is not left behind.
                if (name.isEmpty() || ReadingFrame(name, id, description) || IsTrackTotalName(name)
                    || IsDiscTotalName(name))
                    continue;
                // Kept as raw bytes: entry ends with this pass of the loop, and a value that is
                // not valid UTF-8 would not survive a trip through QString.
                unmapped << QByteArray(entry.get_field(), static_cast<qsizetype>(entry.get_field_length()));
                unmappedNames << name;
            }
            break;
        }
        case FLAC__METADATA_TYPE_PICTURE:
            oldSize += block->get_length();
            // The wrapper goes first, because delete_block frees the block it refers to.
            holder.Destroy();
            // The false removes the block without putting padding in its place. The iterator then
            // stands on the block before it, so next still reaches the one that followed. There is
            // such a block, since STREAMINFO comes first.
            if (!it.delete_block(false))
                return false;
            break;
        // Blocks of other types, such as STREAMINFO and the seek table, stay in the chain
        // unchanged.
        default:
            break;
        }
    } while (it.next());

    // What the frames give replaces the file's comment of the same name;
    // the file's other unmapped comments stay in their order.
    QSet<QString> written;
    for (const QString& c : comments)
        written.insert(c.section(QLatin1Char('='), 0, 0).toUpper());
    // The line is added anew below, so an older one from the file must not be kept beside it.
    written.insert(QStringLiteral("ENCODED-BY"));
    QList<QByteArray> kept;
    for (int i = 0; i < unmapped.size(); ++i) {
        if (written.contains(unmappedNames[i]))
            continue;
        kept << unmapped[i];
        counter += static_cast<int>(unmapped[i].size()) + 1;
    }
    comments.append(EncodedByComment());
    const QString product = ProductComment();
    // After an earlier write this line comes back from the file as a COMM frame and is already in
    // the list. Without the test, a read followed by a write would add one more copy.
    if (!product.isEmpty() && !comments.contains(product))
        comments.append(product);

    // Empties a comment block, then adds the comments from the frames and after them the kept
    // ones. Entries that libFLAC finds invalid are left out without failing the write; false means
    // that an old comment could not be deleted.
    const auto fill = [&comments, &kept](FLAC::Metadata::VorbisComment& vc) {
        while (vc.get_num_comments() > 0)
            if (!vc.delete_comment(0))
                return false;
        for (const QString& c : comments)
            AppendComment(vc, c);
        for (const QByteArray& raw : kept) {
            FLAC::Metadata::VorbisComment::Entry entry(raw.constData(), static_cast<uint32_t>(raw.size()));
            if (entry.is_valid())
                vc.append_comment(entry);
        }
        return true;
    };

    if (hadComments) {
        it.init(chain);
        do {
            if (it.get_block_type() != FLAC__METADATA_TYPE_VORBIS_COMMENT)
                continue;
            TFLACBlock holder;
            auto* vc = dynamic_cast<FLAC::Metadata::VorbisComment*>(holder.Create(it));
            if (vc == nullptr || !fill(*vc))
                return false;
            // Provisional, as FlagOnlyLastBlock sets the flags once all blocks are in place.
            vc->set_is_last(false);
        } while (it.next());
    } else {
        TFLACBlock holder;
        auto* vc = dynamic_cast<FLAC::Metadata::VorbisComment*>(holder.Create(FLAC__METADATA_TYPE_VORBIS_COMMENT));
        if (vc == nullptr || !fill(*vc))
            return false;
        it.init(chain);
        if (!AppendBlock(it, holder))
            return false;
    }

    for (TId3FrameDecoded& frame : frames) {
        if (frame.Id != QLatin1String("APIC"))
            continue;
        TFLACBlock holder;
        auto* picture = dynamic_cast<FLAC::Metadata::Picture*>(holder.Create(FLAC__METADATA_TYPE_PICTURE));
        if (picture == nullptr)
            return false;
        QImage image;
        QString format;
        char type = 0;
        // Decoded only for the size, depth and colour count below. If no image results, the block
        // is still written with its type and MIME type, but without data.
        frame.GetPixmap(image, format, type);
        // The step through unsigned char keeps a type byte of 0x80 or more from turning negative.
        picture->set_type(static_cast<FLAC__StreamMetadata_Picture_Type>(static_cast<unsigned char>(frame.PictureType)));
        // MIME types are printable ASCII; anything else is left empty.
        if (!picture->set_mime_type(frame.MIME.toLatin1().constData()))
            picture->set_mime_type("");
        picture->set_description(reinterpret_cast<const FLAC__byte*>(""));
        if (!image.isNull()) {
            picture->set_width(static_cast<FLAC__uint32>(image.width()));
            picture->set_height(static_cast<FLAC__uint32>(image.height()));
            picture->set_depth(static_cast<FLAC__uint32>(image.depth()));
            // colorCount is 0 for an image without a colour table, which is also FLAC's value for
            // a picture that is not indexed.
            picture->set_colors(static_cast<FLAC__uint32>(image.colorCount()));
            // The frame's bytes are the picture that loaded: written as they
            // are, a JPEG is not compressed once more on every save.
            const QByteArray bytes = frame.PayloadBytes();
            if (!bytes.isEmpty()
                && !picture->set_data(reinterpret_cast<const FLAC__byte*>(bytes.constData()),
                                      static_cast<FLAC__uint32>(bytes.size())))
                return false;
        }
        it.init(chain);
        if (!AppendBlock(it, holder))
            return false;
    }

    const quint64 newSize = counter > 0 ? static_cast<quint64>(counter) : 0;
    // A fifth is added as room for later edits: 10,000 bytes give 12,000. The result is capped at
    // 16,777,215, the largest length a block can state.
    const quint32 grown = static_cast<quint32>(std::min<double>(newSize * 1.2, kMaxFlacBlockLength));
    if (hadPadding) {
        // Merges all padding into one block at the chain's end, which is why the last block can be
        // taken as the padding below. It also makes existing iterators invalid, so the iterator is
        // set up again before use.
        chain.sort_padding();
        if (newSize > oldSize) {
            it.init(chain);
            ToLastBlock(it);
            TFLACBlock holder;
            auto* padding = dynamic_cast<FLAC::Metadata::Padding*>(holder.Create(it));
            if (padding != nullptr)
                padding->set_length(grown);
        }
    } else if (newSize > oldSize) {
        // Without padding in the file a block is added only when the metadata grows.
        TFLACBlock holder;
        auto* padding = dynamic_cast<FLAC::Metadata::Padding*>(holder.Create(FLAC__METADATA_TYPE_PADDING));
        if (padding == nullptr)
            return false;
        padding->set_length(grown);
        it.init(chain);
        if (!AppendBlock(it, holder))
            return false;
    }
    // Must follow the last insertion: appended blocks stand behind the one that carried the flag,
    // and a reader stops at the block flagged as last.
    FlagOnlyLastBlock(chain);
    // Up to here only the chain in memory has changed, so the earlier returns leave the file as it
    // was. The true lets libFLAC adjust the final padding so that the audio can stay in place; if
    // that is not enough, it rewrites the whole file. The false means that the file's old times
    // and permissions are not restored.
    return chain.write(true, false);
}
