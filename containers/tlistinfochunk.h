#pragma once

#include "containers/taudiofilework.h"
#include "engine/records/taudiometatags.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Codec of the WAV LIST chunk of list type "INFO": the tags other software
// reads beside the "ID3 " chunk. Payload: "INFO", then entries of
// id (4 ASCII bytes), size (u32 little-endian), UTF-8 text, zero byte and a
// pad byte when text + zero has odd length. TWavWork's INFO members forward
// here with their mMetatags.
class TListInfoChunk
{
public:
    using TChunk = TAudioFileWork::TChunk;
    using TId3FrameDecoded = TAudioFileWork::TId3FrameDecoded;

    // Appends one entry; false (nothing appended) for an empty id or text.
    // The size of the "ISFT" entry (software) leaves the pad byte out.
    static bool AppendListTag(QByteArray& payload, QString id, QString text, bool software);

    // A new INFO payload from the tag record (IPRD, IART, IGNR, ICMT, INAM,
    // ITRK, ICRD, ISFT). chunk.Data is replaced (old bytes freed with array
    // delete); false, chunk unchanged, when memory runs out.
    static bool EncodeListChunk(TChunk& chunk, const TAudioMetatags& tags);

    // The same from ID3 frames, in frame order; IART from the last TPE1, else
    // the last TPE2; ISFT last.
    static bool EncodeListChunk(TChunk& chunk, const QList<TId3FrameDecoded>& frames);

    // Frames TALB, TPE1, TCON, COMM, TIT2, TRCK, TYER into the record; later
    // frames overwrite earlier ones; the record is not cleared first.
    static void ID3toListSource(TAudioMetatags& tags, const QList<TId3FrameDecoded>& frames);

    // Fills the record from an INFO payload; false, record unchanged, for
    // another list type.
    static bool DecodeListChunk(const TChunk& chunk, TAudioMetatags& tags);

    // 32 for "RIFF", 64 for "RF64", 0 otherwise.
    static int FormatFile(const char* id, int length);

private:
    static bool StorePayload(TChunk& chunk, const QByteArray& payload);
};
