#pragma once

#include "platform/cd/cddevice.h"

#include <QList>
#include <QString>

// A drive without hardware, for tests: device string "sim:" + absolute folder.
//
// The folder holds
//   toc.bin     the drive's READ TOC format 2 reply (only its first 2048 bytes
//               are delivered, as with a drive's allocation length)
//   audio.raw   the disc's sectors from the start of the program area (sector
//               0) to the last lead-out, 2352 bytes each, CD-DA as a drive
//               delivers it; reads beyond its end fail with EIO
//   faults.txt  optional, one rule a line ('#' starts a comment):
//                 <first>[-<last>] <which> flip <k>   audio byte k (0..2351) of every
//                                                     sector of the range inverted, its C2 bit set
//                 <first>[-<last>] <which> c2 <k>     the C2 bit of byte k set, the byte unchanged
//                 <first>[-<last>] <which> alter <k> <x>  audio byte k XORed with x (1..255),
//                                                     no C2 bit: a misread the drive missed
//                 <first>[-<last>] <which> eio        the read fails with EIO
//                 <first>[-<last>] <which> short <n>  the read delivers its first n sectors only
//                 <first>[-<last>] <which> zero       the read delivers nothing
//                 eject <which> busy                  Eject fails with EBUSY
//               <which> is a 1-based ordinal counted per rule and per open
//               device: the n-th read that touches sectors first..last (the
//               n-th eject), or "any": every such read while the speed is above
//               176 kB/s (every eject). Reads refused before they reach the
//               disc (bad areas, beyond the end) are not counted. When several
//               rules fire on one read, eio wins over zero, zero over short;
//               flips and C2 bits apply to the sectors delivered.
//   drive.log   appended by the drive, one line per event:
//                 read <lba> <count> <speed>   every ReadCd, also those that fail
//                 speed <kBps>                 every accepted SetSpeed
//                 toc                          every ReadFullToc
//                 ejected                      a successful Eject
//   ejected     written by a successful Eject: the tray is open and the drive
//               empty (reads fail with ENOMEDIUM) for every device object of
//               the folder until the file is removed (the disc put back)
//
// The speed starts at 0xFFFF (fastest). The drive holds an audio disc when
// toc.bin is there and the drive is not ejected.
class SimCdDevice : public CdDevice
{
public:
    static constexpr const char* kScheme = "sim:";

    // Null with a message in `error` when the folder is missing or faults.txt
    // does not parse.
    static std::unique_ptr<SimCdDevice> Open(const QString& folder, QString& error);

    bool HoldsAudioDisc() override;
    bool ReadFullToc(QByteArray& reply) override;
    int ReadCd(qint32 lba, int count, int areas, unsigned char* buffer) override;
    bool SetSpeed(int kBps) override;
    bool Eject() override;
    QString ErrorString() const override { return mError; }

    int Speed() const { return mSpeed; }

private:
    struct Rule
    {
        enum Kind { Flip, C2Only, Alter, ReadFailure, ShortRead, ZeroRead, EjectBusy };
        Kind Action = Flip;
        qint32 First = 0;
        qint32 Last = 0;
        int Ordinal = 0;  // 0: any
        int Arg = 0;      // byte index or sector count
        int Mask = 0xFF;  // the XOR of Flip and Alter
        int Seen = 0;     // reads (ejects) that touched the range so far
    };

    explicit SimCdDevice(const QString& folder) : mFolder(folder) {}
    static bool ParseRule(const QString& text, Rule& rule, QString& why);
    bool Fires(Rule& rule, qint64 first, qint64 end);
    void Log(const QString& line) const;
    bool Fail(int errorCode);
    int FailRead(int errorCode);
    QString Path(const char* name) const;
    bool Ejected() const;

    QString mFolder;
    QList<Rule> mRules;
    int mSpeed = 0xFFFF;
    QString mError;
};
