#pragma once

// The table of contents of an SACD disc image (an ".iso" file holding the
// 2048-byte sectors of a Super Audio CD): disc catalogue number and date,
// the disc's text channels, and per audio area its channel count and tracks.
// The audio is never read here.
//
// What is read (sector n starts at byte n × 2048; every multi-byte integer is
// big-endian): the 510 sectors from sector 510 (master table of contents,
// eight master text sectors, the manufacturer sector) and the table of
// contents of each area, wherever the master table says it is (a 64-bit byte
// position: images pass 4 GiB).
//
// A damaged image never makes the reader look outside the bytes it loaded,
// nor allocate more than the image holds: an area table said to run past
// the end of the image is read as a short read (an empty area).
//
// Free functions without state; they run in the caller's thread.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

class QIODevice;

// One text channel of the disc. The record pairs each text with its
// phonetic form; the sector lists the four album texts, then their four
// phonetic forms, then the same for the disc.
struct TMasterTxt
{
    QString LanguageCode;   // the two language bytes as text
    QString AlbumTitle;
    QString AlbumTitlePhonetic;
    QString AlbumArtist;
    QString AlbumArtistPhonetic;
    QString AlbumPublisher;
    QString AlbumPublisherPhonetic;
    QString AlbumCopyright;
    QString AlbumCopyrightPhonetic;
    QString DiscTitle;
    QString DiscTitlePhonetic;
    QString DiscArtist;
    QString DiscArtistPhonetic;
    QString DiscPublisher;
    QString DiscPublisherPhonetic;
    QString DiscCopyright;
    QString DiscCopyrightPhonetic;

    bool operator==(const TMasterTxt& o) const;
    bool operator!=(const TMasterTxt& o) const { return !(*this == o); }
};

struct TSISOImgTrack
{
    QString Title;
    QString Performer;
    int TrackNumber = 0;   // 1-based
    int Minutes = 0;       // duration
    int Seconds = 0;
    int Frames = 0;        // 75 per second
    bool Selected = false; // true when read; the track dialog changes it

    bool operator==(const TSISOImgTrack& o) const;
    bool operator!=(const TSISOImgTrack& o) const { return !(*this == o); }
};

struct TSISOImgArea
{
    int ChannelNumber = 0;   // 2: the 2-channel area; anything else counts as multichannel
    QList<TSISOImgTrack> Tracks;

    bool operator==(const TSISOImgArea& o) const
    {
        return ChannelNumber == o.ChannelNumber && Tracks == o.Tracks;
    }
    bool operator!=(const TSISOImgArea& o) const { return !(*this == o); }
};

// The description of one image. Areas: the 2-channel area first.
struct TSISOImgInfo
{
    QString DiscCatalogNumber;
    int Year = 0;
    int Day = 0;
    int Month = 0;
    QList<TMasterTxt> MasterTexts;
    QList<TSISOImgArea> Areas;
};

// The texts of one track, by item type 1 to 7 and their phonetic forms
// 0x81 to 0x87.
struct TTrackTxt
{
    QString Title;
    QString TitlePhonetic;
    QString Performer;
    QString PerformerPhonetic;
    QString Songwriter;
    QString SongwriterPhonetic;
    QString Composer;
    QString ComposerPhonetic;
    QString Arranger;
    QString ArrangerPhonetic;
    QString Message;
    QString MessagePhonetic;
    QString ExtraMessage;
    QString ExtraMessagePhonetic;
};

// One area while it is read: large (255 track records), so callers keep it
// on the heap.
struct TSISOArea
{
    static constexpr int MaxTracks = 255;
    struct TDuration
    {
        quint8 Minutes = 0;
        quint8 Seconds = 0;
        quint8 Frames = 0;
    };

    QByteArray TOC;                         // the area's table-of-contents sectors
    quint32 TrackLength[MaxTracks] = {};    // in sectors; 0 = no track
    TDuration Durations[MaxTracks] = {};    // from "SACDTRL2"
    int TrackCount = 0;
    TTrackTxt TrackTxt[MaxTracks];          // by track, 0-based
    int ChannelNumber = 0;
    bool Valid = false;
};

// Reads the description of the image FileName into Info (MasterTexts is
// appended to, Areas is replaced). ErrorText is emptied first and receives
// the reasons of failures, also of those that leave the result true (a
// damaged area beside a good one). A missing, unreadable or too short file
// gives false and an empty text.
bool GetSISOImgInfo(TSISOImgInfo& Info, QString& ErrorText, QString FileName);
// The same on an open, seekable device holding the image.
bool GetSISOImgInfo(TSISOImgInfo& Info, QString& ErrorText, QIODevice& Image);

// Parses the table-of-contents bytes placed in Area->TOC; appends its error
// texts. Sets Area->Valid on success.
bool SISOGetAreaTOC(TSISOArea* Area, QString& ErrorText);

// The NUL-terminated text at Buffer + Offset, decoded by character set (1, 2
// and 7 Latin-1; 3 Shift-JIS, 4 EUC-KR, 5 GB2312, 6 Big5; 0 and others
// empty). Available is the number of loaded bytes from Buffer on: the NUL
// is looked for only among them. Empty when Offset is above 2047, when the
// text (the bytes before its NUL) runs past byte 2048 of Buffer, when no NUL
// is found among the loaded bytes, or when the codec is not available.
QString DecodeByCharset(const char* Buffer, long long Offset, int Charset, long long Available);

// Registers the records for queued connections and QVariant. Safe to call
// more than once, from any thread.
void RegisterSISOImgMetaTypes();

Q_DECLARE_METATYPE(TMasterTxt)
Q_DECLARE_METATYPE(TSISOImgTrack)
Q_DECLARE_METATYPE(TSISOImgArea)
Q_DECLARE_METATYPE(TSISOImgInfo)
Q_DECLARE_METATYPE(TTrackTxt)
Q_DECLARE_METATYPE(TSISOArea)
