#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The drive's side of CD reading as bytes: the MMC command blocks sent
// through SG_IO, the sense data that comes back, how a long read is cut to
// fit the drive's queue, and the full-TOC reply rebuilt from the kernel's
// CD ioctls when SG_IO is refused. Pure functions: nothing here touches a
// drive, so all of it is tested without one.
namespace mmc {

// Every command block here is 10 or 12 bytes; unused bytes are 0.
using TCdb = std::array<unsigned char, 12>;

constexpr int kReadTocCdbBytes = 10;
constexpr int kReadCdCdbBytes = 12;
constexpr int kSetSpeedCdbBytes = 12;

// READ TOC/PMA/ATIP (0x43), format 2: the full TOC of every session from
// session 1 on (the MSF bit stays 0: this format always answers in MSF),
// `allocation` bytes asked for (at most 0xFFFF).
TCdb ReadFullTocCdb(int allocation);

// READ CD (0xBE) of `count` CD-DA sectors from `lba` (sector 0 = start of the
// program area, as MMC counts LBAs). Byte 1 asks for sector type CD-DA
// (0x04), byte 9 is the area byte: 0x10 the 2352 user bytes, 0x02 the
// 294-byte C2 error-flag field after them.
TCdb ReadCdCdb(qint32 lba, int count, int areas);

// SET CD SPEED (0xBB): read speed `kBps` (176 single speed, 0xFFFF the
// fastest the drive has), write speed left at the drive's fastest.
TCdb SetCdSpeedCdb(int kBps);

// What a drive's sense data says: key (low nibble of the key byte),
// additional sense code and its qualifier. Both the fixed (0x70, 0x71) and
// the descriptor (0x72, 0x73) formats are read; anything else, or data too
// short to hold the three, gives Valid false.
struct TSense
{
    bool Valid = false;
    int Key = 0;
    int Asc = 0;
    int Ascq = 0;
};
TSense DecodeSense(const unsigned char* data, int length);

// Sense keys 0 (no sense) and 1 (recovered error) leave the data good.
bool SenseIsFailure(const TSense& sense);

// "Medium error: sense key 0x3, ASC 0x11, ASCQ 0x05" for the log and the
// caller's error text; "no sense data" when Valid is false.
QString SenseText(const TSense& sense);

// One command of a split read.
struct TPiece
{
    qint32 Lba = 0;
    int Count = 0;
};

// Cuts a read of `count` sectors of `sectorBytes` each into consecutive
// pieces of at most `maxTransferBytes` (at least one sector a piece, however
// small the limit).
QList<TPiece> SplitRead(qint32 lba, int count, int sectorBytes, qint64 maxTransferBytes);

// A track of the kernel's TOC (CDROMREADTOCENTRY with CDROM_LBA), and the
// lead-out (track CDROM_LEADOUT) likewise.
struct TTocEntry
{
    int Track = 0;
    int Control = 0;  // low nibble
    qint32 Lba = 0;
};

// The full-TOC reply a drive would send for a one-session disc with these
// tracks: header (length, sessions 1 to 1), then A0 (first track, control of
// the first track), A1 (last track) and A2 (the lead-out, both with the
// control of the last track), then one descriptor per track, all ADR 1, so
// that the same parser reads both roads. An empty track list gives the
// header alone.
QByteArray FullTocFromEntries(const QList<TTocEntry>& tracks, qint32 leadOutLba);

} // namespace mmc
