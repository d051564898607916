/*
 * Reads the descriptive tables of a Super Audio CD image and turns them into a TSISOImgInfo. The
 * file overload opens the image and hands it to the device overload, which loads the master region
 * in one piece, checks its version, and collects the disc texts. It then loads each area's table,
 * has SISOGetAreaTOC parse it into a TSISOArea, and copies the track data of the valid ones into
 * the result. Loaded bytes are viewed through TBytes, and problems are appended to ErrorText along
 * the way.
 */
#include "app/input/siso.h"

#include <QFile>
#include <QIODevice>
#include <QTextCodec>

#include <cstring>
#include <memory>

namespace {

constexpr qint64 SectorSize = 2048;
// The master region: sectors 510 to 1019.
constexpr qint64 MasterStart = 510 * SectorSize;
// 510 × 2048 gives 1,044,480 bytes, which is both the start and the length of the region. An image
// shorter than 2,088,960 bytes therefore cannot be read at all.
constexpr qint64 MasterBytes = 510 * SectorSize;
constexpr int TextChannels = 8;
constexpr qint64 TextSector = 1;           // first master text sector, relative to sector 510
constexpr qint64 ManufacturerSector = 9;   // sector 519

// A view of loaded bytes. Every position is checked against the size in
// subtraction form, so no check can overflow.
struct TBytes
{
    // Borrowed, not owned: the QByteArray behind the view must outlive it and stay unchanged.
    const char* Data = nullptr;
    qint64 Size = 0;

    // With Size 100, pos 90 and len 20 the last test compares 20 with 10 and fails, without ever
    // forming pos + len.
    bool Has(qint64 pos, qint64 len) const { return pos >= 0 && len >= 0 && pos <= Size && len <= Size - pos; }
    // Does no check of its own; callers establish the range with Has first. The cast keeps bytes
    // from 0x80 up from turning negative where char is signed.
    quint8 Byte(qint64 pos) const { return static_cast<quint8>(Data[pos]); }
    bool Signature(qint64 pos, const char* sig) const
    {
        // Compares exactly eight bytes, so sig must have at least eight characters.
        return Has(pos, 8) && std::memcmp(Data + pos, sig, 8) == 0;
    }
};

// The one reader of multi-byte fields: `bytes` bytes at p, big-endian.
quint32 ReadBE(const char* p, int bytes)
{
    // The bytes 0x01 0x02 give 258. Without the cast a byte such as 0xFF could be sign-extended
    // and overwrite the higher bits. The result holds four bytes at most, and the caller must know
    // that they are loaded.
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<quint8>(p[i]);
    return v;
}

// The master text fields in the sector's order.
QString TMasterTxt::* const SectorTextOrder[16] = {
    &TMasterTxt::AlbumTitle,         &TMasterTxt::AlbumArtist,
    &TMasterTxt::AlbumPublisher,     &TMasterTxt::AlbumCopyright,
    &TMasterTxt::AlbumTitlePhonetic, &TMasterTxt::AlbumArtistPhonetic,
    &TMasterTxt::AlbumPublisherPhonetic, &TMasterTxt::AlbumCopyrightPhonetic,
    &TMasterTxt::DiscTitle,          &TMasterTxt::DiscArtist,
    &TMasterTxt::DiscPublisher,      &TMasterTxt::DiscCopyright,
    &TMasterTxt::DiscTitlePhonetic,  &TMasterTxt::DiscArtistPhonetic,
    &TMasterTxt::DiscPublisherPhonetic, &TMasterTxt::DiscCopyrightPhonetic,
};

// Track text fields by item type 1 to 7: plain, phonetic (type | 0x80).
QString TTrackTxt::* const ItemFields[7][2] = {
    {&TTrackTxt::Title, &TTrackTxt::TitlePhonetic},
    {&TTrackTxt::Performer, &TTrackTxt::PerformerPhonetic},
    {&TTrackTxt::Songwriter, &TTrackTxt::SongwriterPhonetic},
    {&TTrackTxt::Composer, &TTrackTxt::ComposerPhonetic},
    {&TTrackTxt::Arranger, &TTrackTxt::ArrangerPhonetic},
    {&TTrackTxt::Message, &TTrackTxt::MessagePhonetic},
    {&TTrackTxt::ExtraMessage, &TTrackTxt::ExtraMessagePhonetic},
};

// The low seven bits choose the row and the top bit the phonetic column: 0x81 gives TitlePhonetic,
// 0x02 gives Performer. Types outside 1 to 7 give a null member pointer, which callers must test.
QString TTrackTxt::*ItemField(quint8 type)
{
    const int kind = type & 0x7F;
    if (kind < 1 || kind > 7)
        return nullptr;
    return ItemFields[kind - 1][(type & 0x80) ? 1 : 0];
}

// The items of one track's text block at `block` (relative to the sector
// view `sector`): a count byte, items from 4 bytes after the block start,
// each a type byte, a further byte and a NUL-terminated text; the next item
// begins at the first non-zero byte after the NUL. The walk ends where an
// item would run past the loaded bytes.
void ReadTrackItems(const TBytes& sector, qint64 block, int charset, TTrackTxt& texts)
{
    const int count = sector.Byte(block);
    qint64 pos = block + 4;
    for (int item = 0; item < count; ++item) {
        // Type byte, further byte and at least one text byte must be there, so the NUL search
        // below starts inside the loaded data.
        if (!sector.Has(pos, 3))
            return;
        const quint8 type = sector.Byte(pos);
        const qint64 text = pos + 2;
        const void* nul = std::memchr(sector.Data + text, 0, size_t(sector.Size - text));
        if (!nul)
            return;
        // Decoding has its own length limit, counted from the start of the text. A longer text
        // comes back empty, yet the walk continues, because the NUL was found separately.
        const QString decoded = DecodeByCharset(sector.Data + text, 0, charset, sector.Size - text);
        QString TTrackTxt::*field = ItemField(type);
        // Unknown types and empty texts are passed over without ending the walk. A type that
        // occurs again replaces the earlier text.
        if (field && !decoded.isEmpty())
            texts.*field = decoded;
        // An item at 100 with the text "Abc" has its NUL at 105. The search goes on at 106 and
        // skips zero bytes until the next type byte.
        pos = static_cast<const char*>(nul) - sector.Data + 1;
        while (pos < sector.Size && sector.Byte(pos) == 0)
            ++pos;
    }
}

// The first "SACDTTxt" sector of an area; `sector` reaches from its start
// to the end of the area's loaded bytes.
void ReadTrackTexts(const TBytes& sector, TSISOArea& area, int charset)
{
    // The position table starts at byte 8 with two bytes per track. Even 255 tracks end at byte
    // 518, inside the one sector the caller has checked.
    for (int t = 0; t < area.TrackCount; ++t) {
        // Counted from the start of this sector, and it may point past byte 2047 into the sectors
        // that follow. Zero means that the track has no texts.
        const qint64 block = ReadBE(sector.Data + 8 + 2 * t, 2);
        if (block == 0 || !sector.Has(block, 1) || sector.Byte(block) == 0)
            continue;
        ReadTrackItems(sector, block, charset, area.TrackTxt[t]);
    }
}

// `bytes` bytes at byte `pos` of the image, or nothing when they are not all
// there: the read is bounded by the image's size before anything is
// allocated, whatever the table claims.
QByteArray ReadExactly(QIODevice& image, qint64 pos, qint64 bytes)
{
    const qint64 size = image.size();
    if (bytes <= 0 || pos < 0 || pos > size || bytes > size - pos || !image.seek(pos))
        return QByteArray();
    QByteArray data = image.read(bytes);
    // A short read counts as a failure, so callers need to test only for an empty array.
    return data.size() == bytes ? data : QByteArray();
}

} // namespace

bool TMasterTxt::operator==(const TMasterTxt& o) const
{
    if (LanguageCode != o.LanguageCode)
        return false;
    // Goes through the same table that the reader fills from, so a text field missing there would
    // be neither read nor compared.
    for (QString TMasterTxt::*field : SectorTextOrder)
        if (this->*field != o.*field)
            return false;
    return true;
}

bool TSISOImgTrack::operator==(const TSISOImgTrack& o) const
{
    // Selected takes part, so changing only the choice of a track makes two records differ.
    return Title == o.Title && Performer == o.Performer && TrackNumber == o.TrackNumber && Minutes == o.Minutes
           && Seconds == o.Seconds && Frames == o.Frames && Selected == o.Selected;
}

QString DecodeByCharset(const char* Buffer, long long Offset, int Charset, long long Available)
{
    if (!Buffer || Offset < 0 || Offset > SectorSize - 1 || Offset >= Available)
        return QString();
    // A text may end with its NUL at byte 2048 at the latest.
    const long long end = qMin(Available, SectorSize + 1);
    const char* text = Buffer + Offset;
    const void* nul = std::memchr(text, 0, size_t(end - Offset));
    if (!nul)
        return QString();
    const int length = int(static_cast<const char*>(nul) - text);
    const char* codecName = nullptr;
    switch (Charset) {
    case 1:
    case 2:
    case 7:
        return QString::fromLatin1(text, length);
    case 3:
        codecName = "Shift-JIS";
        break;
    case 4:
        codecName = "EUC-KR";
        break;
    case 5:
        codecName = "GB2312";
        break;
    case 6:
        codecName = "Big5";
        break;
    default:
        return QString();
    }
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    return codec ? codec->toUnicode(text, length) : QString();
}

bool SISOGetAreaTOC(TSISOArea* Area, QString& ErrorText)
{
    // Cleared first, so every early return leaves the area invalid, even if the record was used
    // before.
    Area->Valid = false;
    const TBytes toc{Area->TOC.constData(), Area->TOC.size()};
    // The header fields lie in the first sector; a table without a whole
    // first sector is no table.
    if (!toc.Has(0, SectorSize) || (!toc.Signature(0, "TWOCHTOC") && !toc.Signature(0, "MULCHTOC"))) {
        ErrorText += QStringLiteral(" ISO wrong area TOC ID.");
        return false;
    }
    const int major = toc.Byte(8);
    const int minor = toc.Byte(9);
    // Major and minor are limited separately: 1.20 passes, while 1.21 and 2.0 are refused.
    if (major > 1 || minor > 20) {
        ErrorText += QStringLiteral(" ISO unsupported version area TOC (") + QString::number(major)
                     + QStringLiteral(".") + QString::number(minor) + QStringLiteral(").");
        return false;
    }
    Area->ChannelNumber = toc.Byte(32);
    const int charset = toc.Byte(90) & 7;
    Area->TrackCount = toc.Byte(69);   // one byte: never above MaxTracks
    const qint64 tocSectors = ReadBE(toc.Data + 10, 2);

    bool textsRead = false;
    qint64 s = 1;
    // Both limits are needed: the sector count claimed by the table and the bytes really loaded.
    // The larger steps below may jump past either, and this test then ends the walk.
    while (s < tocSectors && toc.Has(s * SectorSize, SectorSize)) {
        const qint64 at = s * SectorSize;
        if (toc.Signature(at, "SACDTTxt")) {
            // Only the first text sector carries the position table, and its view reaches to the
            // end of the data. Later text sectors are reached through those positions and are just
            // stepped over here.
            if (!textsRead)
                ReadTrackTexts(TBytes{toc.Data + at, toc.Size - at}, *Area, charset);
            textsRead = true;
            s += 1;
        } else if (toc.Signature(at, "SACD_IGL")) {
            s += 2;
        } else if (toc.Signature(at, "SACD_ACC")) {
            s += 32;
        } else if (toc.Signature(at, "SACDTRL1")) {
            // For the last possible track, index 254, the entry starts at 1028 + 1016 = 2044 and
            // ends exactly with the sector. This holds because TrackCount comes from a single
            // byte.
            for (int t = 0; t < Area->TrackCount; ++t)
                Area->TrackLength[t] = ReadBE(toc.Data + at + 1028 + 4 * t, 4);
            s += 1;
        } else if (toc.Signature(at, "SACDTRL2")) {
            // Same layout as the length list, but an entry is three separate bytes for minutes,
            // seconds and frames; its fourth byte is not read.
            for (int t = 0; t < Area->TrackCount; ++t) {
                const qint64 entry = at + 1028 + 4 * t;
                Area->Durations[t] = {toc.Byte(entry), toc.Byte(entry + 1), toc.Byte(entry + 2)};
            }
            s += 1;
        } else {
            // An unknown sector ends the walk without an error; the area stays valid with what was
            // read up to there.
            break;
        }
    }
    Area->Valid = true;
    return true;
}

bool GetSISOImgInfo(TSISOImgInfo& Info, QString& ErrorText, QIODevice& Image)
{
    ErrorText.clear();
    const QByteArray loaded = ReadExactly(Image, MasterStart, MasterBytes);
    if (loaded.isEmpty())
        return false;
    const TBytes master{loaded.constData(), loaded.size()};

    const int major = master.Byte(8);
    const int minor = master.Byte(9);
    if (major > 1 || minor > 20) {
        ErrorText += QStringLiteral("ISO unsupported ver.") + QString::number(major) + QStringLiteral(".")
                     + QString::number(minor);
        return false;
    }
    if (master.Byte(128) > TextChannels) {
        ErrorText += QStringLiteral("ISO wrong text area");
        return false;
    }

    // A missing text or manufacturer sector makes the final result false, but reading goes on.
    // Info can therefore be filled although the function returns false.
    bool result = true;
    for (int i = 0; i < TextChannels; ++i) {
        const qint64 sector = (TextSector + i) * SectorSize;
        if (!master.Signature(sector, "SACDText")) {
            ErrorText += QStringLiteral("ISO no SACDText");
            result = false;
            continue;
        }
        // Four bytes per channel: two language characters, then the character set. Channel index 2
        // is described from byte 144. Two zero language bytes mark an unused channel.
        const qint64 language = 136 + 4 * i;
        if (master.Byte(language) == 0 && master.Byte(language + 1) == 0)
            continue;
        const int charset = master.Byte(language + 2) & 7;
        TMasterTxt texts;
        texts.LanguageCode = QString::fromLatin1(master.Data + language, 2);
        for (int k = 0; k < 16; ++k) {
            // The sixteen text positions start at byte 16 of the sector, two bytes each, so k = 1
            // reads bytes 18 and 19 for AlbumArtist. They count from the sector start, and zero
            // means no text.
            const qint64 offset = ReadBE(master.Data + sector + 16 + 2 * k, 2);
            if (offset != 0)
                texts.*SectorTextOrder[k] = DecodeByCharset(master.Data + sector, offset, charset,
                                                            master.Size - sector);
        }
        Info.MasterTexts.append(texts);
    }
    if (!master.Signature(ManufacturerSector * SectorSize, "SACD_Man")) {
        ErrorText += QStringLiteral("ISO no SACD_Man");
        result = false;
    }

    // 2-channel area first: (first sector field, length field).
    const int areaFields[2][2] = {{64, 84}, {72, 86}};
    // Index 0 is the 2-channel area and index 1 the other one; a null pointer stands for an absent
    // or rejected area.
    std::unique_ptr<TSISOArea> areas[2];
    for (int a = 0; a < 2; ++a) {
        const qint64 first = ReadBE(master.Data + areaFields[a][0], 4);
        // A first sector of zero means the disc has no such area, which is not an error and adds
        // no text.
        if (first == 0)
            continue;
        const qint64 sectors = ReadBE(master.Data + areaFields[a][1], 2);
        auto area = std::make_unique<TSISOArea>();
        area->TOC = ReadExactly(Image, first * SectorSize, sectors * SectorSize);
        // A rejected area is dropped while its reason stays in ErrorText; the other area can still
        // make the read succeed.
        if (SISOGetAreaTOC(area.get(), ErrorText) && area->Valid)
            areas[a] = std::move(area);
    }
    // Returns before the catalogue number, date and Areas are touched, so these keep their old
    // values. MasterTexts may already have grown.
    if (!areas[0] && !areas[1])
        return false;

    Info.DiscCatalogNumber = QString::fromUtf8(master.Data + 88, 16).trimmed();
    Info.Areas.clear();
    Info.Year = int(ReadBE(master.Data + 120, 2));
    Info.Month = master.Byte(122);
    Info.Day = master.Byte(123);
    // Absent areas are skipped, so the position in Info.Areas does not tell the kind of area;
    // ChannelNumber does.
    for (const std::unique_ptr<TSISOArea>& area : areas) {
        if (!area)
            continue;
        TSISOImgArea described;
        described.ChannelNumber = area->ChannelNumber;
        // The first zero length ends the list, not TrackCount. Without a length list all entries
        // are zero and the area is added with no tracks.
        for (int t = 0; t < TSISOArea::MaxTracks && area->TrackLength[t] != 0; ++t) {
            TSISOImgTrack track;
            track.Title = area->TrackTxt[t].Title;
            track.Performer = area->TrackTxt[t].Performer;
            track.TrackNumber = t + 1;
            track.Minutes = area->Durations[t].Minutes;
            track.Seconds = area->Durations[t].Seconds;
            track.Frames = area->Durations[t].Frames;
            track.Selected = true;
            described.Tracks.append(track);
        }
        Info.Areas.append(described);
    }
    return result;
}

bool GetSISOImgInfo(TSISOImgInfo& Info, QString& ErrorText, QString FileName)
{
    // Needed here as well, since a failed open returns before the device overload can clear the
    // text.
    ErrorText.clear();
    QFile image(FileName);
    if (!image.open(QIODevice::ReadOnly))
        return false;
    return GetSISOImgInfo(Info, ErrorText, image);
}

// Queued signals carrying these records need the registration beforehand. A new record type needs
// a line here as well as its Q_DECLARE_METATYPE.
void RegisterSISOImgMetaTypes()
{
    qRegisterMetaType<TMasterTxt>("TMasterTxt");
    qRegisterMetaType<TSISOImgTrack>("TSISOImgTrack");
    qRegisterMetaType<TSISOImgArea>("TSISOImgArea");
    qRegisterMetaType<TSISOImgInfo>("TSISOImgInfo");
    qRegisterMetaType<TTrackTxt>("TTrackTxt");
    qRegisterMetaType<TSISOArea>("TSISOArea");
}
