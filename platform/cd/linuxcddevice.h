#pragma once

#include "platform/cd/cddevice.h"
#include "platform/cd/mmccommands.h"

#include <QString>

#include <vector>

// A CD drive of this machine, "/dev/srN", opened read-only and non-blocking
// (a drive without a disc opens too). Commands go through SG_IO as MMC
// command blocks (mmccommands.h) with a 30 s timeout; a command that the
// kernel refuses through SG_IO (a read-only open may not send SET CD SPEED,
// some drivers take no SG_IO at all) goes from then on through the kernel's
// CD ioctls: the TOC from CDROMREADTOCHDR and CDROMREADTOCENTRY, rebuilt as
// a one-session full-TOC reply; audio by CDROMREADAUDIO, which has no C2
// field (the flags read as zero, and the log says so once); the speed by
// CDROM_SELECT_SPEED. Reads larger than the drive's queue takes
// (queue/max_sectors_kb in sysfs) are sent as several commands.
class LinuxCdDevice : public CdDevice
{
public:
    static constexpr const char* kNodePrefix = "/dev/";

    // Null with the system's text in `error`; a refused open names the
    // group that may read CD drives.
    static std::unique_ptr<LinuxCdDevice> Open(const QString& node, QString& error);
    ~LinuxCdDevice() override;

    bool HoldsAudioDisc() override;
    bool ReadFullToc(QByteArray& reply) override;
    int ReadCd(qint32 lba, int count, int areas, unsigned char* buffer) override;
    bool SetSpeed(int kBps) override;
    // Unlocks the door, then ejects. Unmounting a mounted data session is
    // the caller's business (the kernel refuses while it is mounted).
    bool Eject() override;
    QString ErrorString() const override { return mError; }

    // The largest transfer one command may carry for the drive `name`
    // ("sr0"), from `sysClassBlock`/<name>/queue/max_sectors_kb; 64 KiB when
    // that cannot be read.
    static qint64 MaxTransferBytes(const QString& name, const QString& sysClassBlock = QStringLiteral("/sys/class/block"));

private:
    enum class Result { Done, Refused, Failed };
    enum Command { TocCommand, ReadCommand, SpeedCommand, CommandCount };

    LinuxCdDevice(int fd, const QString& node);
    // One SG_IO command; `delivered` gets the bytes the drive returned.
    Result Send(const mmc::TCdb& cdb, int cdbBytes, unsigned char* data, int dataBytes, int& delivered);
    bool Fail(int errorCode);
    bool FailText(const QString& text);
    bool TocByIoctl(QByteArray& reply);
    int ReadByIoctl(qint32 lba, int count, int areas, unsigned char* buffer);

    int mFd = -1;
    QString mNode;
    qint64 mMaxTransfer = 0;
    bool mRefused[CommandCount] = {};
    bool mToldNoC2 = false;
    std::vector<unsigned char> mScratch;  // audio of an ioctl read before its flags are added
    QString mError;
};
