#pragma once

// Writes synthetic SACD disc images for the tests: only the sectors the
// table of contents consists of, laid out from the format's tables (sector n
// at byte n × 2048, big-endian fields); everything else is a hole of the
// sparse file. No audio.
//
// Master region (sectors 510 to 519): master table of contents, eight text
// sectors ("SACDText", sixteen 16-bit text offsets at 16, texts after them),
// manufacturer sector ("SACD_Man"). An area table: its header sector
// ("TWOCHTOC"/"MULCHTOC", version, length, channel count at 32, track count
// at 69, character set at 90), then the optional "SACD_IGL" (2 sectors),
// "SACDTTxt", "SACDTRL1" and "SACDTRL2" sectors.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QtEndian>

#include <optional>

namespace sacdimage {

constexpr qint64 SectorSize = 2048;
constexpr qint64 MasterStart = 510 * SectorSize;   // byte 1,044,480
constexpr qint64 MinimumImageSize = 1020 * SectorSize;   // 2,088,960: the master region is whole

// Raw bytes laid over a built region: (offset in the region, bytes).
using TPatches = QList<QPair<qint64, QByteArray>>;

struct TItem
{
    quint8 Type = 1;           // 1 title, 2 performer, ... 0x81 title phonetic, ...
    QByteArray Text;           // without NUL
    int ExtraZeros = -1;       // zero bytes after the NUL; -1: pad the item to 4 bytes
};

struct TTrack
{
    QList<TItem> Items;
    quint32 LengthSectors = 4000;
    quint8 Minutes = 0;
    quint8 Seconds = 0;
    quint8 Frames = 0;
};

struct TArea
{
    QByteArray Signature = "TWOCHTOC";
    quint8 Major = 1;
    quint8 Minor = 20;
    quint8 Channels = 2;
    quint8 Charset = 1;
    quint32 FirstSector = 1100;
    int LengthField = -1;      // sectors; -1: the sectors written
    int TrackCountField = -1;  // -1: the tracks given
    bool Igl = false;          // "SACD_IGL" before the texts
    bool Texts = true;
    bool Trl1 = true;
    bool Trl2 = true;
    QList<TTrack> Tracks;
    TPatches Patches;          // over the table's bytes
};

struct TChannel
{
    QByteArray Language = "en";   // two bytes; "\0\0": not in use
    quint8 Charset = 1;
    QMap<int, QByteArray> Texts;  // sector order: 0 album title, 1 album artist, ... 8 disc title, ...
    bool Signature = true;
};

// A channel not in use (no language), its sector present.
inline TChannel Unused()
{
    TChannel c;
    c.Language = QByteArray(2, '\0');
    return c;
}

struct TImage
{
    quint8 Major = 1;
    quint8 Minor = 20;
    int TextChannelCountField = -1;   // -1: the channels in use
    QList<TChannel> Channels;         // up to 8; the rest unused with their signature
    QByteArray Catalog;               // 16 bytes at most
    quint16 Year = 0;
    quint8 Month = 0;
    quint8 Day = 0;
    bool Manufacturer = true;
    std::optional<TArea> Stereo;      // the 2-channel fields of the master table
    std::optional<TArea> Multi;       // the multichannel fields
    TPatches Patches;                 // over the master region (offset 0 = sector 510)
    qint64 SizeAtLeast = MinimumImageSize;
    qint64 TruncateTo = -1;           // a shorter file
};

inline void PutBE(QByteArray& b, qint64 at, quint32 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        b[at + i] = char(v & 0xFF);
}

inline void Put(QByteArray& b, qint64 at, const QByteArray& bytes)
{
    b.replace(at, bytes.size(), bytes);
}

inline void Apply(QByteArray& b, const TPatches& patches)
{
    for (const auto& patch : patches) {
        if (patch.first + patch.second.size() > b.size())
            b.resize(patch.first + patch.second.size(), '\0');
        Put(b, patch.first, patch.second);
    }
}

inline QByteArray TrackTextSector(const TArea& area)
{
    QByteArray s(SectorSize, '\0');
    Put(s, 0, "SACDTTxt");
    qint64 at = 520;
    for (int t = 0; t < area.Tracks.size(); ++t) {
        const TTrack& track = area.Tracks[t];
        if (track.Items.isEmpty())
            continue;
        PutBE(s, 8 + 2 * t, quint32(at), 2);
        s[at] = char(track.Items.size());
        qint64 p = at + 4;
        for (const TItem& item : track.Items) {
            s[p] = char(item.Type);
            s[p + 1] = char(0x20);   // the further byte, unread
            Put(s, p + 2, item.Text);
            p += 2 + item.Text.size() + 1;
            p += item.ExtraZeros >= 0 ? item.ExtraZeros : (4 - p % 4) % 4;
        }
        at = (p + 3) / 4 * 4;
    }
    return s;
}

inline QByteArray TrackListSector(const TArea& area, const char* signature, bool lengths)
{
    QByteArray s(SectorSize, '\0');
    Put(s, 0, signature);
    quint32 start = 0;
    for (int t = 0; t < area.Tracks.size(); ++t) {
        const TTrack& track = area.Tracks[t];
        if (lengths) {
            PutBE(s, 8 + 4 * t, start, 4);
            PutBE(s, 1028 + 4 * t, track.LengthSectors, 4);
            start += track.LengthSectors;
        } else {
            s[1028 + 4 * t] = char(track.Minutes);
            s[1028 + 4 * t + 1] = char(track.Seconds);
            s[1028 + 4 * t + 2] = char(track.Frames);
        }
    }
    return s;
}

inline QByteArray AreaTable(const TArea& area)
{
    QByteArray head(SectorSize, '\0');
    Put(head, 0, area.Signature.left(8));
    head[8] = char(area.Major);
    head[9] = char(area.Minor);
    head[32] = char(area.Channels);
    head[69] = char(area.TrackCountField >= 0 ? area.TrackCountField : area.Tracks.size());
    head[90] = char(area.Charset);
    QByteArray table = head;
    if (area.Igl) {
        QByteArray igl(2 * SectorSize, '\0');
        Put(igl, 0, "SACD_IGL");
        table += igl;
    }
    if (area.Texts)
        table += TrackTextSector(area);
    if (area.Trl1)
        table += TrackListSector(area, "SACDTRL1", true);
    if (area.Trl2)
        table += TrackListSector(area, "SACDTRL2", false);
    PutBE(table, 10, quint32(area.LengthField >= 0 ? area.LengthField : table.size() / SectorSize), 2);
    Apply(table, area.Patches);
    return table;
}

inline QByteArray TextSector(const TChannel& channel)
{
    QByteArray s(SectorSize, '\0');
    if (channel.Signature)
        Put(s, 0, "SACDText");
    qint64 at = 64;
    for (auto it = channel.Texts.cbegin(); it != channel.Texts.cend(); ++it) {
        PutBE(s, 16 + 2 * it.key(), quint32(at), 2);
        Put(s, at, it.value());
        at += it.value().size() + 1;
    }
    return s;
}

// Sectors 510 to 519.
inline QByteArray MasterRegion(const TImage& image)
{
    QByteArray r(10 * SectorSize, '\0');
    Put(r, 0, "SACDMTOC");
    r[8] = char(image.Major);
    r[9] = char(image.Minor);
    const auto areaFields = [&r](const std::optional<TArea>& area, int first, int length) {
        if (!area)
            return;
        PutBE(r, first, area->FirstSector, 4);
        PutBE(r, length, quint32(area->LengthField >= 0 ? area->LengthField
                                                        : AreaTable(*area).size() / SectorSize), 2);
    };
    areaFields(image.Stereo, 64, 84);
    areaFields(image.Multi, 72, 86);
    Put(r, 88, image.Catalog.left(16));
    PutBE(r, 120, image.Year, 2);
    r[122] = char(image.Month);
    r[123] = char(image.Day);
    int inUse = 0;
    for (int i = 0; i < 8; ++i) {
        const TChannel channel = i < image.Channels.size() ? image.Channels[i] : Unused();
        if (channel.Language != QByteArray(2, '\0'))
            ++inUse;
        Put(r, 136 + 4 * i, channel.Language.left(2));
        r[136 + 4 * i + 2] = char(channel.Charset);
        Put(r, (1 + i) * SectorSize, TextSector(channel));
    }
    r[128] = char(image.TextChannelCountField >= 0 ? image.TextChannelCountField : inUse);
    if (image.Manufacturer)
        Put(r, 9 * SectorSize, "SACD_Man");
    Apply(r, image.Patches);
    return r;
}

// The whole image as one byte array (for images of a few megabytes),
// allocated once at its final size.
inline QByteArray ImageBytes(const TImage& image)
{
    qint64 size = qMax(image.SizeAtLeast, MasterStart + 10 * SectorSize);
    for (const std::optional<TArea>* area : {&image.Stereo, &image.Multi})
        if (*area)
            size = qMax(size, qint64((*area)->FirstSector) * SectorSize + AreaTable(**area).size());
    if (image.TruncateTo >= 0)
        size = image.TruncateTo;
    QByteArray b(size, '\0');
    const auto putInside = [&b](qint64 at, const QByteArray& bytes) {
        if (at < b.size())
            b.replace(at, qMin(bytes.size(), b.size() - at), bytes.left(b.size() - at));
    };
    putInside(MasterStart, MasterRegion(image));
    for (const std::optional<TArea>* area : {&image.Stereo, &image.Multi})
        if (*area)
            putInside(qint64((*area)->FirstSector) * SectorSize, AreaTable(**area));
    return b;
}

// Writes the image as a sparse file: only the tables are written.
inline bool WriteImage(const TImage& image, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto writeAt = [&f](qint64 at, const QByteArray& bytes) {
        return f.seek(at) && f.write(bytes) == bytes.size();
    };
    if (!writeAt(MasterStart, MasterRegion(image)))
        return false;
    for (const std::optional<TArea>* area : {&image.Stereo, &image.Multi})
        if (*area && !writeAt(qint64((*area)->FirstSector) * SectorSize, AreaTable(**area)))
            return false;
    if (f.size() < image.SizeAtLeast && !f.resize(image.SizeAtLeast))
        return false;
    if (image.TruncateTo >= 0 && !f.resize(image.TruncateTo))
        return false;
    return true;
}

// A track of `title` and `performer` (Latin-1 items 1 and 2).
inline TTrack Track(const QByteArray& title, const QByteArray& performer, quint8 minutes, quint8 seconds,
                    quint8 frames)
{
    TTrack t;
    t.Items = {TItem{1, title}, TItem{2, performer}};
    t.Minutes = minutes;
    t.Seconds = seconds;
    t.Frames = frames;
    return t;
}

// A plain disc: one English text channel, a 2-channel area of three tracks.
inline TImage StereoDisc()
{
    TImage image;
    TChannel english;
    english.Texts = {{0, "Caf\xe9 Album"}, {1, "The Ensemble"}, {8, "Disc One"}};
    image.Channels = {english};
    image.Catalog = "CAT-0001";
    image.Year = 2004;
    image.Month = 6;
    image.Day = 21;
    TArea stereo;
    stereo.Tracks = {Track("Caf\xe9", "Anna", 3, 15, 20), Track("No\xebl", "Bert", 4, 0, 74),
                     Track("Third", "", 0, 59, 1)};
    image.Stereo = stereo;
    return image;
}

// A multichannel area of two tracks.
inline TArea MultiArea(quint32 firstSector = 1200)
{
    TArea multi;
    multi.Signature = "MULCHTOC";
    multi.Channels = 6;
    multi.FirstSector = firstSector;
    multi.Tracks = {Track("Surround one", "Cora", 1, 2, 3), Track("Surround two", "Dirk", 4, 5, 6)};
    return multi;
}

} // namespace sacdimage

Q_DECLARE_METATYPE(sacdimage::TImage)
Q_DECLARE_METATYPE(sacdimage::TArea)
