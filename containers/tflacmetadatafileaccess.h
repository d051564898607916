#pragma once

#include "containers/tmetadataaccess.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The Vorbis comments and PICTURE blocks of a FLAC file as ID3v2 frames,
// through libFLAC (level 0 for reading the comments, a level-2 chain for the
// pictures and for writing).
//
// Reading maps the comment names of ReadingFrame to frames, the first of a
// kind winning (ARTIST=A, then PERFORMER=B gives one TPE1 "A"), and every
// PICTURE block to an APIC frame (the first of a picture type winning).
// The counts kept apart (TRACKTOTAL or TOTALTRACKS, DISCTOTAL or
// TOTALDISCS) join TRCK and TPOS as ID3's "n/m", unless the number holds a
// count of its own ("3/12", as older files have it); a count without a
// number reads as "/12". Writing replaces the comments the frames stand
// for, those counts included, and every picture, and keeps, in their
// order, the file's comments that reading does not map (REPLAYGAIN_*,
// MUSICBRAINZ_*, ISRC, ...) unless the write gives a comment of the same
// name. It adds "ENCODED-BY=Tarnwell v.<version>" and,
// when a host is known, one product comment. A write that fails before
// libFLAC writes leaves the file untouched; libFLAC rewrites a file whose
// metadata outgrows its room through a temporary file.
//
// One object per operation and thread; no shared state but the product
// comment's host.
class TFLACMetadataFileAccess : public TMetadataFileAccess
{
public:
    TFLACMetadataFileAccess() = default;
    ~TFLACMetadataFileAccess();

    bool Create(TParams& params) override;
    bool Destroy() override;
    bool ReadMetadata(QList<TId3FrameDecoded>& frames, QList<QString>* log = nullptr) override;
    bool WriteMetadata(QList<TId3FrameDecoded> frames) override;

    // Turns the frames of the writing table into "NAME=value" strings
    // appended to `comments`, removing them from `frames`, and adds each
    // string's length + 1 to `counter`. TRCK "n/m" gives TRACKNUMBER=n and
    // TRACKTOTAL=m, TPOS DISCNUMBER and DISCTOTAL alike. APIC frames stay in the list and add
    // their payload size; every other frame is removed. Always true.
    static bool ID3toFLAComment(int& counter, QList<QString>& comments, QList<TId3FrameDecoded>& frames);

    // ---- the pure parts, apart for tests and the fuzz harness ----

    // The frame id and description a comment name reads into (compared in
    // upper case); false for names reading skips.
    static bool ReadingFrame(const QString& name, QString& id, QString& description);
    // Name and value of a comment entry, split at its first "="; false for
    // an entry without one.
    static bool SplitComment(const QString& entry, QString& name, QString& value);
    // A CDTOC value ("n+o1+...+oN+L", hexadecimal CD frames with the
    // 150-frame lead-in) as an MCDI payload (little-endian table of
    // contents); empty when the value does not parse.
    static QByteArray CdtocToMcdi(const QString& value);
    // The CDTOC value of an MCDI payload, lower-case hexadecimal; empty for
    // a payload shorter than 20 bytes.
    static QString McdiToCdtoc(const QByteArray& payload);

    // "ENCODED-BY=Tarnwell v." + the program's version.
    static QString EncodedByComment();
    // "COMMENT=Tarnwell ( host )" with the guide host of the build, or the
    // one set for tests; empty when there is no host.
    static QString ProductComment();
    // Replaces the build's host; std::nullopt goes back to it.
    static void SetProductHostForTests(const std::optional<QString>& host);

private:
    void ReadPictures(QList<TId3FrameDecoded>& frames);
};
