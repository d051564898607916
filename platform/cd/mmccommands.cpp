/*
 * Encodes and decodes the byte layouts that LinuxCdDevice exchanges with a drive. The Cdb
 * functions fill a zeroed block with big-endian fields and clamp sizes, counts and speeds to the
 * width of their field. DecodeSense and the two functions on TSense turn a drive's complaint into
 * a verdict and a text. SplitRead plans the commands of a long read, and FullTocFromEntries builds
 * a TOC reply from single entries. Nothing is kept between calls.
 */
#include "platform/cd/mmccommands.h"

#include <QtEndian>

namespace mmc {

namespace {

constexpr unsigned char kReadToc = 0x43;
constexpr unsigned char kReadCd = 0xBE;
constexpr unsigned char kSetCdSpeed = 0xBB;
constexpr unsigned char kSectorTypeCdda = 0x04;  // expected sector type 001b in bits 4..2
constexpr int kFullTocFormat = 2;

// Absolute time of a program-area sector, sector 0 being 00:02:00.
void PutMsf(char* out, qint32 lba)
{
    // The three values are binary, not BCD: lba 16850 is frame 17000, which gives 3, 46, 50.
    const qint32 frames = lba + 150;
    out[0] = char(frames / (60 * 75));
    out[1] = char(frames / 75 % 60);
    out[2] = char(frames % 75);
}

// Adds one 11-byte entry of session 1. ADR 1 and the control share byte 1 (control 4 gives 0x14),
// and the time sits in bytes 8 to 10. With `msf` true the time of `lba` replaces pmin and psec;
// with it false `lba` is not used.
void AppendDescriptor(QByteArray& out, int control, int point, int pmin, int psec, qint32 lba, bool msf)
{
    char d[11] = {1, char(0x10 | (control & 0x0F)), 0, char(point), 0, 0, 0, 0, char(pmin), char(psec), 0};
    if (msf)
        PutMsf(d + 8, lba);
    out.append(d, sizeof d);
}

} // namespace

TCdb ReadFullTocCdb(int allocation)
{
    TCdb c{};
    c[0] = kReadToc;
    c[2] = kFullTocFormat;
    c[6] = 1;  // first session to report
    qToBigEndian<quint16>(quint16(qBound(0, allocation, 0xFFFF)), c.data() + 7);
    return c;
}

TCdb ReadCdCdb(qint32 lba, int count, int areas)
{
    TCdb c{};
    c[0] = kReadCd;
    c[1] = kSectorTypeCdda;
    qToBigEndian<quint32>(quint32(lba), c.data() + 2);
    // The count field is 24 bits wide, high byte first: 300 gives 0x00, 0x01, 0x2C. Without the
    // clamp a larger count would lose its top bits and ask for a different number of sectors.
    const quint32 sectors = quint32(qBound(0, count, 0xFFFFFF));
    c[6] = static_cast<unsigned char>(sectors >> 16);
    c[7] = static_cast<unsigned char>(sectors >> 8);
    c[8] = static_cast<unsigned char>(sectors);
    c[9] = static_cast<unsigned char>(areas);
    return c;
}

TCdb SetCdSpeedCdb(int kBps)
{
    TCdb c{};
    c[0] = kSetCdSpeed;
    qToBigEndian<quint16>(quint16(qBound(0, kBps, 0xFFFF)), c.data() + 2);
    qToBigEndian<quint16>(0xFFFF, c.data() + 4);
    return c;
}

TSense DecodeSense(const unsigned char* data, int length)
{
    TSense s;
    if (data == nullptr || length < 1)
        return s;
    // Bit 7 is not part of the response code: 0xF0 reads as 0x70.
    const int code = data[0] & 0x7F;
    if (code == 0x70 || code == 0x71) {
        // Fixed format: key in byte 2, ASC and ASCQ in bytes 12 and 13.
        if (length < 14)
            return s;
        s.Key = data[2] & 0x0F;
        s.Asc = data[12];
        s.Ascq = data[13];
    } else if (code == 0x72 || code == 0x73) {
        // Descriptor format: key, ASC and ASCQ in bytes 1 to 3.
        if (length < 4)
            return s;
        s.Key = data[1] & 0x0F;
        s.Asc = data[2];
        s.Ascq = data[3];
    } else {
        return s;
    }
    s.Valid = true;
    return s;
}

bool SenseIsFailure(const TSense& sense)
{
    // Missing sense counts as a failure, so an unexplained error is not taken for good data.
    return !sense.Valid || (sense.Key != 0x0 && sense.Key != 0x1);
}

QString SenseText(const TSense& sense)
{
    if (!sense.Valid)
        return QStringLiteral("no sense data");
    static const char* const kKeys[16] = {
        "No sense",        "Recovered error", "Not ready",      "Medium error",
        "Hardware error",  "Illegal request", "Unit attention", "Data protect",
        "Blank check",     "Vendor specific", "Copy aborted",   "Aborted command",
        "Equal",           "Volume overflow", "Miscompare",     "Completed"};
    auto hex = [](int v) { return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    return QLatin1String(kKeys[sense.Key & 0x0F]) + QStringLiteral(": sense key 0x") + QString::number(sense.Key, 16).toUpper()
           + QStringLiteral(", ASC ") + hex(sense.Asc) + QStringLiteral(", ASCQ ") + hex(sense.Ascq);
}

QList<TPiece> SplitRead(qint32 lba, int count, int sectorBytes, qint64 maxTransferBytes)
{
    QList<TPiece> pieces;
    if (count <= 0 || sectorBytes <= 0)
        return pieces;
    // With 65536 bytes and 2352-byte sectors a piece holds 27, so 60 sectors from lba 1000 become
    // 27 at 1000, 27 at 1027 and 6 at 1054.
    const qint64 perPiece = qMax<qint64>(1, maxTransferBytes / sectorBytes);
    for (int done = 0; done < count;) {
        const int n = int(qMin<qint64>(perPiece, count - done));
        pieces.append(TPiece{lba + done, n});
        done += n;
    }
    return pieces;
}

// Tracks must come in ascending order, since the first and last entries supply A0 and A1.
QByteArray FullTocFromEntries(const QList<TTocEntry>& tracks, qint32 leadOutLba)
{
    QByteArray body;
    if (!tracks.isEmpty()) {
        const TTocEntry& first = tracks.first();
        const TTocEntry& last = tracks.last();
        // PSEC of A0 is the disc type; 0 (CD-DA or CD-ROM) for one session.
        AppendDescriptor(body, first.Control, 0xA0, first.Track, 0, 0, false);
        AppendDescriptor(body, last.Control, 0xA1, last.Track, 0, 0, false);
        AppendDescriptor(body, last.Control, 0xA2, 0, 0, leadOutLba, true);
        for (const TTocEntry& t : tracks)
            AppendDescriptor(body, t.Control, t.Track, 0, 0, t.Lba, true);
    }
    QByteArray reply(4, '\0');
    // The length does not count its own two bytes: 12 tracks make 15 descriptors of 11 bytes, so
    // 167 is stored and the reply has 169 bytes.
    qToBigEndian<quint16>(quint16(2 + body.size()), reply.data());
    reply[2] = 1;
    reply[3] = 1;
    return reply + body;
}

} // namespace mmc
