/*
 * Works a real drive through one file descriptor, which Open obtains and the destructor closes.
 * ReadFullToc, ReadCd and SetSpeed build a command block with the mmc functions and hand it to
 * Send, which sorts the outcome into done, refused or failed. A refusal can set the command's flag
 * in mRefused and change it over to its ioctl; a failure is reported and changes nothing.
 * HoldsAudioDisc and Eject use ioctls alone. mError is set on failures and not cleared on success,
 * so its text has meaning just after a call that failed.
 */
#include "platform/cd/linuxcddevice.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr unsigned kTimeoutMs = 30000;
constexpr qint64 kDefaultMaxTransfer = 64 * 1024;
constexpr int kSingleSpeedKBps = 176;
constexpr int kSenseBytes = 32;

// What a kernel answers when it will not pass a command through SG_IO.
bool Refusal(int errorCode)
{
    // The choice matters for the life of the object: a flag set in mRefused is not cleared again.
    // An errno outside this list, such as EIO, fails the one command, and the next call tries
    // SG_IO again.
    return errorCode == EPERM || errorCode == EACCES || errorCode == EINVAL || errorCode == ENOTTY
           || errorCode == ENOSYS || errorCode == EOPNOTSUPP;
}

// Repeats a call that a signal interrupted. On failure errno is left as the ioctl set it, so
// callers read it before doing anything else.
int Retry(int fd, unsigned long request, void* argument)
{
    int r;
    do
        r = ::ioctl(fd, request, argument);
    while (r < 0 && errno == EINTR);
    return r;
}

// For ioctls whose argument is a number. Callers write 0L because a plain 0 converts equally well
// to long and to a null pointer, which would make the overloaded call ambiguous.
int Retry(int fd, unsigned long request, long argument)
{
    int r;
    do
        r = ::ioctl(fd, request, argument);
    while (r < 0 && errno == EINTR);
    return r;
}

} // namespace

std::unique_ptr<LinuxCdDevice> LinuxCdDevice::Open(const QString& node, QString& error)
{
    const QByteArray path = QFile::encodeName(node);
    int fd;
    do
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        error = qt_error_string(code);
        if (code == EACCES || code == EPERM)
            error += QStringLiteral(" (reading a CD drive needs membership of the group \"cdrom\")");
        return nullptr;
    }
    return std::unique_ptr<LinuxCdDevice>(new LinuxCdDevice(fd, node));
}

// The queue limit is looked up by the last part of the node, "sr0" for "/dev/sr0"; a name that
// sysfs does not list gets the 64 KiB default.
LinuxCdDevice::LinuxCdDevice(int fd, const QString& node)
    : mFd(fd), mNode(node), mMaxTransfer(MaxTransferBytes(QFileInfo(node).fileName()))
{
}

LinuxCdDevice::~LinuxCdDevice()
{
    if (mFd >= 0)
        ::close(mFd);
}

qint64 LinuxCdDevice::MaxTransferBytes(const QString& name, const QString& sysClassBlock)
{
    QFile file(sysClassBlock + QLatin1Char('/') + name + QStringLiteral("/queue/max_sectors_kb"));
    if (!file.open(QIODevice::ReadOnly))
        return kDefaultMaxTransfer;
    bool ok = false;
    const qint64 kb = file.read(32).trimmed().toLongLong(&ok);
    // The file holds KiB: "1280" gives 1310720 bytes. The upper bound keeps the product within an
    // int; zero, negative or unreadable text falls back to the default.
    return ok && kb > 0 && kb <= INT_MAX / 1024 ? kb * 1024 : kDefaultMaxTransfer;
}

bool LinuxCdDevice::Fail(int errorCode)
{
    mError = qt_error_string(errorCode);
    return false;
}

bool LinuxCdDevice::FailText(const QString& text)
{
    mError = text;
    return false;
}

LinuxCdDevice::Result LinuxCdDevice::Send(const mmc::TCdb& cdb, int cdbBytes, unsigned char* data, int dataBytes,
                                          int& delivered)
{
    delivered = 0;
    unsigned char command[sizeof(mmc::TCdb)];
    std::memcpy(command, cdb.data(), sizeof command);
    unsigned char sense[kSenseBytes] = {};
    sg_io_hdr_t h;
    std::memset(&h, 0, sizeof h);
    h.interface_id = 'S';
    h.dxfer_direction = dataBytes > 0 ? SG_DXFER_FROM_DEV : SG_DXFER_NONE;
    h.cmd_len = static_cast<unsigned char>(cdbBytes);
    h.cmdp = command;
    h.mx_sb_len = sizeof sense;
    h.sbp = sense;
    h.dxfer_len = static_cast<unsigned>(dataBytes);
    h.dxferp = data;
    h.timeout = kTimeoutMs;
    if (Retry(mFd, SG_IO, &h) < 0) {
        const int code = errno;
        Fail(code);
        return Refusal(code) ? Result::Refused : Result::Failed;
    }
    if ((h.info & SG_INFO_OK_MASK) != SG_INFO_OK) {
        // sb_len_wr is the number of sense bytes written; passing it keeps the zeros of an
        // unfilled buffer from being read as sense.
        const mmc::TSense s = mmc::DecodeSense(sense, h.sb_len_wr);
        if (s.Valid && !mmc::SenseIsFailure(s)) {
            // Recovered: the data is good.
        } else if (s.Valid) {
            FailText(mmc::SenseText(s));
            return Result::Failed;
        } else {
            FailText(QStringLiteral("SCSI status 0x%1, host 0x%2, driver 0x%3")
                         .arg(h.status, 0, 16)
                         .arg(h.host_status, 0, 16)
                         .arg(h.driver_status, 0, 16));
            return Result::Failed;
        }
    }
    // resid is what was asked for but not transferred: 65536 asked with a resid of 2048 gives
    // 63488. The clamp keeps an odd resid from giving a count outside the buffer.
    delivered = qBound(0, dataBytes - h.resid, dataBytes);
    return Result::Done;
}

bool LinuxCdDevice::HoldsAudioDisc()
{
    // An ioctl error gives -1, which is not CDS_DISC_OK, so a drive that cannot answer counts as
    // holding no audio disc.
    if (Retry(mFd, CDROM_DRIVE_STATUS, long(CDSL_CURRENT)) != CDS_DISC_OK)
        return false;
    const int disc = Retry(mFd, CDROM_DISC_STATUS, 0L);
    return disc == CDS_AUDIO || disc == CDS_MIXED;
}

bool LinuxCdDevice::ReadFullToc(QByteArray& reply)
{
    reply.clear();
    if (!mRefused[TocCommand]) {
        QByteArray buffer(kFullTocBytes, '\0');
        int delivered = 0;
        switch (Send(mmc::ReadFullTocCdb(kFullTocBytes), mmc::kReadTocCdbBytes,
                     reinterpret_cast<unsigned char*>(buffer.data()), kFullTocBytes, delivered)) {
        case Result::Done: reply = buffer.left(delivered); return true;
        case Result::Failed: return false;
        case Result::Refused: mRefused[TocCommand] = true; break;
        }
    }
    return TocByIoctl(reply);
}

bool LinuxCdDevice::TocByIoctl(QByteArray& reply)
{
    cdrom_tochdr header;
    std::memset(&header, 0, sizeof header);
    if (Retry(mFd, CDROMREADTOCHDR, &header) < 0)
        return Fail(errno);
    QList<mmc::TTocEntry> tracks;
    // 99 is the highest track number of a CD, whatever the header claims. One entry that cannot be
    // read fails the whole TOC, so no partial table is returned.
    for (int t = header.cdth_trk0; t <= header.cdth_trk1 && t <= 99; ++t) {
        cdrom_tocentry entry;
        std::memset(&entry, 0, sizeof entry);
        entry.cdte_track = static_cast<__u8>(t);
        entry.cdte_format = CDROM_LBA;
        if (Retry(mFd, CDROMREADTOCENTRY, &entry) < 0)
            return Fail(errno);
        tracks.append(mmc::TTocEntry{t, entry.cdte_ctrl, entry.cdte_addr.lba});
    }
    cdrom_tocentry leadOut;
    std::memset(&leadOut, 0, sizeof leadOut);
    leadOut.cdte_track = CDROM_LEADOUT;
    leadOut.cdte_format = CDROM_LBA;
    if (Retry(mFd, CDROMREADTOCENTRY, &leadOut) < 0)
        return Fail(errno);
    reply = mmc::FullTocFromEntries(tracks, leadOut.cdte_addr.lba).left(kFullTocBytes);
    return true;
}

int LinuxCdDevice::ReadCd(qint32 lba, int count, int areas, unsigned char* buffer)
{
    const int sectorBytes = SectorBytes(areas);
    // The division tests that count * sectorBytes fits an int before any such product is formed.
    if (sectorBytes == 0 || count <= 0 || count > INT_MAX / sectorBytes || buffer == nullptr || lba < 0) {
        Fail(EINVAL);
        return -1;
    }
    if (mRefused[ReadCommand])
        return ReadByIoctl(lba, count, areas, buffer);

    int total = 0;
    for (const mmc::TPiece& piece : mmc::SplitRead(lba, count, sectorBytes, mMaxTransfer)) {
        const int bytes = piece.Count * sectorBytes;
        int delivered = 0;
        switch (Send(mmc::ReadCdCdb(piece.Lba, piece.Count, areas), mmc::kReadCdCdbBytes, buffer + total, bytes,
                     delivered)) {
        case Result::Done: break;
        case Result::Failed: return -1;
        case Result::Refused:
            // Changing to the ioctl is possible just while nothing has been delivered, because
            // ReadByIoctl starts again from lba. A refusal later in the read fails it and leaves
            // the flag unset.
            if (total > 0)
                return -1;
            mRefused[ReadCommand] = true;
            return ReadByIoctl(lba, count, areas, buffer);
        }
        // A drive that stops short ends the read: what came so far, whole sectors.
        total += delivered / sectorBytes * sectorBytes;
        // The next piece is written at buffer + total, so going on after a short one would put
        // later sectors where the missing ones belong.
        if (delivered < bytes)
            break;
    }
    return total;
}

// Relies on ReadCd for checked arguments. Pieces are sized by the user bytes alone, since the
// kernel returns no flags, while places in the buffer are counted in full sectors. The result is
// all sectors or -1, with no short reads.
int LinuxCdDevice::ReadByIoctl(qint32 lba, int count, int areas, unsigned char* buffer)
{
    const bool flags = (areas & AreaErrorFlags) != 0;
    if (flags && !mToldNoC2) {
        mToldNoC2 = true;
        LogLine(QStringLiteral("drive gives no C2 error flags"));
    }
    const int sectorBytes = SectorBytes(areas);
    for (const mmc::TPiece& piece : mmc::SplitRead(lba, count, kUserDataBytes, mMaxTransfer)) {
        unsigned char* target = buffer + qint64(piece.Lba - lba) * sectorBytes;
        if (flags)
            mScratch.resize(size_t(piece.Count) * kUserDataBytes);
        cdrom_read_audio request;
        std::memset(&request, 0, sizeof request);
        request.addr.lba = piece.Lba;
        request.addr_format = CDROM_LBA;
        request.nframes = piece.Count;
        request.buf = flags ? mScratch.data() : target;
        if (Retry(mFd, CDROMREADAUDIO, &request) < 0) {
            Fail(errno);
            return -1;
        }
        if (!flags)
            continue;
        // The kernel packs the frames without gaps, so they are spread out here. With 2352 user
        // and 294 flag bytes, sector 1 moves from offset 2352 to 2646 and its zeroed flags begin
        // at 4998.
        for (int i = 0; i < piece.Count; ++i) {
            unsigned char* sector = target + qint64(i) * sectorBytes;
            std::memcpy(sector, mScratch.data() + size_t(i) * kUserDataBytes, kUserDataBytes);
            std::memset(sector + kUserDataBytes, 0, kErrorFlagsBytes);
        }
    }
    return count * sectorBytes;
}

bool LinuxCdDevice::SetSpeed(int kBps)
{
    if (kBps < 1 || kBps > 0xFFFF)
        return Fail(EINVAL);
    if (!mRefused[SpeedCommand]) {
        int delivered = 0;
        switch (Send(mmc::SetCdSpeedCdb(kBps), mmc::kSetSpeedCdbBytes, nullptr, 0, delivered)) {
        case Result::Done: return true;
        case Result::Failed: return false;
        case Result::Refused: mRefused[SpeedCommand] = true; break;
        }
    }
    // The ioctl takes a multiple of single speed: 1408 gives 8. Factor 0 asks for the fastest, so
    // a rate below 176 is raised to 1 instead of rounding down to 0.
    const long factor = kBps == 0xFFFF ? 0 : qMax(1, kBps / kSingleSpeedKBps);
    return Retry(mFd, CDROM_SELECT_SPEED, factor) < 0 ? Fail(errno) : true;
}

bool LinuxCdDevice::Eject()
{
    // A drive without a door lock can answer ENOSYS or ENOTTY, which is no reason to give up the
    // eject.
    if (Retry(mFd, CDROM_LOCKDOOR, 0L) < 0 && errno != ENOSYS && errno != ENOTTY)
        return Fail(errno);
    return Retry(mFd, CDROMEJECT, 0L) < 0 ? Fail(errno) : true;
}
