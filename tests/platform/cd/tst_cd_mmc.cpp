// The drive's commands as bytes, without a drive: command blocks against
// the MMC layout, sense data, reads cut to the drive's queue, the full TOC
// rebuilt from the kernel's TOC records, and the sysfs and mountinfo texts
// that drive discovery and eject read.

#include "platform/cd/cdvolumes.h"
#include "platform/cd/linuxcddevice.h"
#include "platform/cd/mmccommands.h"

#include "cddiscwriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <unistd.h>

namespace {

// Shows only the first `bytes` bytes of the block, as the commands differ in length: 10 for READ
// TOC, 12 for READ CD and SET CD SPEED. Blanks and capitals match the way the rows are written.
QByteArray Hex(const mmc::TCdb& cdb, int bytes)
{
    return QByteArray(reinterpret_cast<const char*>(cdb.data()), bytes).toHex(' ').toUpper();
}

// fromHex() skips the blanks between the pairs, so the rows can be laid out like a dump.
QByteArray Bytes(const QByteArray& hex)
{
    return QByteArray::fromHex(hex);
}

// Creates the parent folders first, since the sysfs paths in the tests are several levels deep.
// False when either step fails.
bool WriteText(const QString& path, const QByteArray& text)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && cddisc::WriteBytes(path, text);
}

// The kernel's view of a one-session disc: one TOC entry per track, and the
// lead-out.
QList<mmc::TTocEntry> Entries(const cddisc::TDisc& disc)
{
    // The lead-out does not become an entry; the caller passes it to FullTocFromEntries()
    // separately. Only the first session is read, so the disc must have one.
    QList<mmc::TTocEntry> entries;
    for (const cddisc::TTrack& t : disc.Sessions.first().Tracks)
        entries << mmc::TTocEntry{t.Number, t.Control, t.Start};
    return entries;
}

} // namespace

// The first tests feed fixed input to functions that need no drive: command blocks, sense data,
// read splitting and the TOC. The next ones imitate sysfs in a temporary folder and mountinfo as a
// text. The last two open ordinary files as if they were drive nodes to reach the error paths.
// Each test builds what it needs, so they share no state and can run one by one.
class TestCdMmc : public QObject
{
    Q_OBJECT

private slots:
    void commandBlocks_data();
    void commandBlocks();
    void sense_data();
    void sense();
    void splitRead_data();
    void splitRead();
    void tocFromKernelRecords_data();
    void tocFromKernelRecords();
    void driveQueueLimit_data();
    void driveQueueLimit();
    void driveDiscovery();
    void mountPoints_data();
    void mountPoints();
    void refusedCommandsTakeTheIoctlRoad();
    void refusedOpenNamesTheGroup();
};

// The blocks are built while the rows are, and they are compared as text, so a mismatch prints
// both byte strings.
void TestCdMmc::commandBlocks_data()
{
    QTest::addColumn<QByteArray>("cdb");
    QTest::addColumn<QByteArray>("expected");
    // READ CD: opcode, expected sector type CD-DA in bits 4..2 of byte 1,
    // LBA big-endian in bytes 2-5, sectors big-endian in bytes 6-8, the area
    // byte 9 (user data 0x10, C2 error flags 0x02), no sub-channel.
    QTest::newRow("READ CD at LBA 1234, 100 sectors, areas 0x12")
        << Hex(mmc::ReadCdCdb(1234, 100, 0x12), 12) << QByteArray("BE 04 00 00 04 D2 00 00 64 12 00 00");
    QTest::newRow("READ CD audio alone") << Hex(mmc::ReadCdCdb(0, 1, 0x10), 12)
                                         << QByteArray("BE 04 00 00 00 00 00 00 01 10 00 00");
    // Large enough to fill the upper bytes: 300000 is 0x0493E0 and 70000 is 0x011170. A count cut
    // to 16 bits would show as 00 11 70.
    QTest::newRow("READ CD far out, three-byte count")
        << Hex(mmc::ReadCdCdb(300000, 70000, 0x12), 12) << QByteArray("BE 04 00 04 93 E0 01 11 70 12 00 00");
    // READ TOC: format 2 in byte 2, from session 1 (byte 6), allocation
    // length in bytes 7-8.
    QTest::newRow("READ TOC format 2") << Hex(mmc::ReadFullTocCdb(2048), 10)
                                       << QByteArray("43 00 02 00 00 00 01 08 00 00");
    // SET CD SPEED: read speed in kB/s in bytes 2-3, write speed 4-5 left
    // at the drive's fastest.
    QTest::newRow("SET CD SPEED 176") << Hex(mmc::SetCdSpeedCdb(176), 12)
                                      << QByteArray("BB 00 00 B0 FF FF 00 00 00 00 00 00");
    // The largest value that the two speed bytes can hold must pass through without being cut or
    // clamped.
    QTest::newRow("SET CD SPEED 0xFFFF") << Hex(mmc::SetCdSpeedCdb(0xFFFF), 12)
                                         << QByteArray("BB 00 FF FF FF FF 00 00 00 00 00 00");
    // The three lengths are joined into one string so that they fit the columns of the other rows.
    // A wrong length would send the drive a block of the wrong size.
    QTest::newRow("lengths") << QByteArray::number(mmc::kReadTocCdbBytes) + ' '
                                    + QByteArray::number(mmc::kReadCdCdbBytes) + ' '
                                    + QByteArray::number(mmc::kSetSpeedCdbBytes)
                             << QByteArray("10 12 12");
}

void TestCdMmc::commandBlocks()
{
    QFETCH(QByteArray, cdb);
    QFETCH(QByteArray, expected);
    QCOMPARE(cdb, expected);
}

// `valid` says that the data could be decoded, `failure` that the command has to be treated as
// failed. Data that cannot be decoded counts as a failure, so an unreadable answer never passes
// for success.
void TestCdMmc::sense_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<QString>("text");
    // Fixed format: response code, segment, key, information (4), additional
    // length, command information (4), ASC, ASCQ, ...
    QTest::newRow("fixed, unrecovered read error") << Bytes("70 00 03 00 00 00 00 0A 00 00 00 00 11 05 00 00 00 00")
                                                   << true << true
                                                   << "Medium error: sense key 0x3, ASC 0x11, ASCQ 0x05";
    // 0xF0 is response code 0x70 with the top bit set. That bit concerns the information field and
    // must be masked off before the format is chosen.
    QTest::newRow("fixed with the valid bit, hardware error")
        << Bytes("F0 00 04 00 00 12 34 0A 00 00 00 00 44 00") << true << true
        << "Hardware error: sense key 0x4, ASC 0x44, ASCQ 0x00";
    // The key is the low four bits of byte 2: 0xE3 gives 3, and the upper bits are flags. Response
    // code 0x71 has the same layout as 0x70.
    QTest::newRow("fixed, deferred, key byte with flags")
        << Bytes("71 00 E3 00 00 00 00 0A 00 00 00 00 0C 00") << true << true
        << "Medium error: sense key 0x3, ASC 0x0C, ASCQ 0x00";
    // The descriptor format holds key, ASC and ASCQ in bytes 1 to 3, where the fixed format has
    // them in bytes 2, 12 and 13.
    QTest::newRow("descriptor, medium not present") << Bytes("72 02 3A 01 00 00 00 00") << true << true
                                                    << "Not ready: sense key 0x2, ASC 0x3A, ASCQ 0x01";
    // Sense key 1 means that the drive delivered the data after correcting it, so this is valid
    // sense without a failure.
    QTest::newRow("recovered error keeps the data") << Bytes("70 00 01 00 00 00 00 0A 00 00 00 00 17 01") << true
                                                    << false << "Recovered error: sense key 0x1, ASC 0x17, ASCQ 0x01";
    // Thirteen bytes end at the ASC. The ASCQ is byte 13, so the fixed format needs fourteen
    // bytes, and nothing is decoded from fewer.
    QTest::newRow("fixed, one byte short") << Bytes("70 00 03 00 00 00 00 0A 00 00 00 00 11") << false << true
                                           << "no sense data";
    // Three bytes leave out the ASCQ, which is the fourth byte in this format.
    QTest::newRow("descriptor, short") << Bytes("72 03 11") << false << true << "no sense data";
    // Long enough for the fixed format, so only the response code can be the reason to reject it.
    QTest::newRow("unknown response code") << Bytes("7F 00 03 00 00 00 00 0A 00 00 00 00 11 05") << false << true
                                           << "no sense data";
    // A command that failed without sense data must still be reported as failed.
    QTest::newRow("none") << QByteArray() << false << true << "no sense data";
}

void TestCdMmc::sense()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, valid);
    QFETCH(bool, failure);
    QFETCH(QString, text);
    // The size goes along with the pointer, because the decoder has to know where short data ends.
    const mmc::TSense s = mmc::DecodeSense(reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    QCOMPARE(s.Valid, valid);
    QCOMPARE(mmc::SenseIsFailure(s), failure);
    QCOMPARE(mmc::SenseText(s), text);
}

void TestCdMmc::splitRead_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("sectorBytes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("pieces");  // "lba+count ..."
    // One sector of audio, 2352 bytes, and its C2 flags at one bit per byte: 2352 / 8 = 294.
    // Together that is 2646 bytes.
    const int c2 = 2352 + 294;
    // The ripper's chunk of 100 sectors with C2 flags is 264,600 bytes; a
    // USB drive's queue takes 120 KiB, 46 such sectors.
    QTest::newRow("100 sectors with C2 at 120 KiB") << 100 << c2 << qint64(120 * 1024) << "1000+46 1046+46 1092+8";
    // Without the flags more sectors fit: 122880 / 2352 gives 52 whole sectors, which leaves 48
    // for the second piece.
    QTest::newRow("100 audio sectors at 120 KiB") << 100 << 2352 << qint64(120 * 1024) << "1000+52 1052+48";
    QTest::newRow("fits at 512 KiB") << 100 << c2 << qint64(512 * 1024) << "1000+100";
    // The count is an exact multiple of the piece size, so no empty third piece may follow.
    QTest::newRow("exactly two pieces") << 92 << c2 << qint64(46 * c2) << "1000+46 1046+46";
    // Whole sectors are the smallest unit. With a limit of 1024 bytes the division gives 0, and
    // the pieces must still be one sector long for the read to advance.
    QTest::newRow("a limit below one sector") << 3 << c2 << qint64(1024) << "1000+1 1001+1 1002+1";
    // A count of 0 gives no pieces at all, and joining an empty list gives an empty string.
    QTest::newRow("nothing to read") << 0 << c2 << qint64(120 * 1024) << "";
}

void TestCdMmc::splitRead()
{
    QFETCH(int, count);
    QFETCH(int, sectorBytes);
    QFETCH(qint64, limit);
    QFETCH(QString, pieces);
    QStringList got;
    for (const mmc::TPiece& p : mmc::SplitRead(1000, count, sectorBytes, limit)) {
        // A piece may exceed the limit only when it is a single sector that is larger than the
        // limit itself. The widening to qint64 comes before the multiplication, so the product
        // cannot overflow an int.
        QVERIFY(qint64(p.Count) * sectorBytes <= qMax<qint64>(limit, sectorBytes));
        got << QString::number(p.Lba) + QLatin1Char('+') + QString::number(p.Count);
    }
    QCOMPARE(got.join(QLatin1Char(' ')), pieces);
}

void TestCdMmc::tocFromKernelRecords_data()
{
    // The number selects a case of the switch in the test. A new row needs its own case there,
    // because any number without one falls to the default disc.
    QTest::addColumn<int>("disc");
    QTest::newRow("two tracks") << 0;
    QTest::newRow("fifteen tracks, copy permitted") << 1;
    QTest::newRow("every audio control value") << 2;
    QTest::newRow("data track first (mixed mode)") << 3;
    QTest::newRow("a track far out") << 4;
}

// The rebuilt reply is the one the disc writer makes by the CD format's own
// rules for the same one-session disc, byte for byte.
void TestCdMmc::tocFromKernelRecords()
{
    QFETCH(int, disc);
    cddisc::TDisc d;
    switch (disc) {
    case 0: d = cddisc::AudioDisc({0, 15000}, 30000); break;
    case 1: {
        // The spacing of 1234 sectors is no multiple of 75, so the times get differing frame
        // parts. The lead-out at 15 * 1234 follows as a sixteenth start would, and the last
        // argument, 2, is the control value for copying permitted.
        QList<qint32> starts;
        for (int i = 0; i < 15; ++i)
            starts << i * 1234;
        d = cddisc::AudioDisc(starts, 15 * 1234, 2);
        break;
    }
    case 2: {
        cddisc::TSession s;
        // The control values with bit 0x4 clear. That bit marks a data track, so 4 to 7 are left
        // out.
        const int controls[] = {0, 1, 2, 3, 8, 9, 10, 11};
        for (int i = 0; i < 8; ++i)
            s.Tracks << cddisc::TTrack{i + 1, controls[i], i * 300};
        s.LeadOut = 2400;
        d.Sessions << s;
        break;
    }
    case 3: {
        cddisc::TSession s;
        // Control 4 makes track 1 a data track, with audio tracks after it in the same session.
        s.Tracks << cddisc::TTrack{1, 4, 0} << cddisc::TTrack{2, 0, 20000} << cddisc::TTrack{3, 0, 30000};
        s.LeadOut = 40000;
        d.Sessions << s;
        break;
    }
    // High minutes: sector 355000 plus 150 frames is 78:55:25, and the lead-out is 79:30:45. Track
    // 2 starts only 150 sectors after track 1.
    default: d = cddisc::AudioDisc({0, 150, 355000}, 357645); break;
    }
    const QByteArray rebuilt = mmc::FullTocFromEntries(Entries(d), d.Sessions.first().LeadOut);
    // Compared as hex so that a mismatch shows readable bytes.
    QCOMPARE(rebuilt.toHex(' '), cddisc::FullTocReply(d).toHex(' '));
}

// The kernel's figure is in units of 1024 bytes, so 120 becomes 122880 bytes. A missing file, a
// text that is no number and a zero fall back to 64 KiB; a limit of zero would leave no room for
// data.
void TestCdMmc::driveQueueLimit_data()
{
    QTest::addColumn<QByteArray>("maxSectorsKb");  // "-" for no such file
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("USB drive") << QByteArray("120\n") << qint64(120 * 1024);
    QTest::newRow("SATA drive") << QByteArray("1280\n") << qint64(1280 * 1024);
    QTest::newRow("not readable") << QByteArray("-") << qint64(64 * 1024);
    QTest::newRow("garbage") << QByteArray("many\n") << qint64(64 * 1024);
    QTest::newRow("zero") << QByteArray("0\n") << qint64(64 * 1024);
}

void TestCdMmc::driveQueueLimit()
{
    QFETCH(QByteArray, maxSectorsKb);
    QFETCH(qint64, bytes);
    QTemporaryDir sys;
    QVERIFY(sys.isValid());
    // For "-" nothing is written, so not even the sr0 folder exists.
    if (maxSectorsKb != "-")
        QVERIFY(WriteText(sys.filePath(QStringLiteral("sr0/queue/max_sectors_kb")), maxSectorsKb));
    QCOMPARE(LinuxCdDevice::MaxTransferBytes(QStringLiteral("sr0"), sys.path()), bytes);
}

void TestCdMmc::driveDiscovery()
{
    QTemporaryDir sys;
    QVERIFY(sys.isValid());
    // As in /sys/class/block: links to the devices' folders.
    QVERIFY(WriteText(sys.filePath(QStringLiteral("devices/sr1/device/type")), "5\n"));
    // Real sysfs entries are links to folders. This one checks that discovery follows a link,
    // while sr0 and sr10 are plain folders.
    QVERIFY(QFile::link(sys.filePath(QStringLiteral("devices/sr1")), sys.filePath(QStringLiteral("sr1"))));
    QVERIFY(WriteText(sys.filePath(QStringLiteral("sr0/device/type")), "5\n"));
    // Written without a line end, which must not matter when the type is read.
    QVERIFY(WriteText(sys.filePath(QStringLiteral("sr10/device/type")), "5"));
    QVERIFY(WriteText(sys.filePath(QStringLiteral("sr2/device/type")), "0\n"));  // a disk behind the sr driver
    QVERIFY(QDir().mkpath(sys.filePath(QStringLiteral("sr3"))));                  // no type
    QVERIFY(WriteText(sys.filePath(QStringLiteral("sda/device/type")), "5\n"));  // not an sr node
    // Type 5 is the SCSI type for CD and DVD drives. An entry needs both that type and an sr name,
    // so sr2, sr3 and sda drop out.
    QCOMPARE(CdDriveNames(sys.path()), (QStringList{"sr0", "sr1", "sr10"}));
    // A folder that does not exist gives an empty list, the same as a machine without a drive.
    QCOMPARE(CdDriveNames(sys.filePath(QStringLiteral("missing"))), QStringList());
}

void TestCdMmc::mountPoints_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("majorMinor");
    QTest::addColumn<QStringList>("points");
    // The node must match as a whole name, or /dev/sr1 would also collect the mounts of /dev/sr10.
    // The row leaves the number empty, which must match nothing.
    QTest::newRow("sr1 is not sr10") << "/dev/sr1" << "" << QStringList{"/media/ann/DISC ONE"};
    // One device can be mounted more than once. Both points are expected, in the order of the
    // lines.
    QTest::newRow("sr10 is not sr1") << "/dev/sr10" << "" << QStringList{"/media/ann/TEN", "/mnt/ten again"};
    // The mountinfo line names /dev/cdrom, so only the device number 11:0 ties it to /dev/sr0.
    QTest::newRow("mounted through another name") << "/dev/sr0" << "11:0" << QStringList{"/mnt/cd"};
    QTest::newRow("not mounted") << "/dev/sr2" << "11:2" << QStringList();
    QTest::newRow("no prefix match on the node") << "/dev/sr" << "" << QStringList();
}

void TestCdMmc::mountPoints()
{
    QFETCH(QString, device);
    QFETCH(QString, majorMinor);
    QFETCH(QStringList, points);
    const QByteArray mountinfo =
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "36 22 11:1 / /media/ann/DISC\\040ONE ro,nosuid,nodev shared:210 - iso9660 /dev/sr1 ro,uid=1000\n"
        "37 22 11:10 / /media/ann/TEN ro,nosuid - udf /dev/sr10 ro\n"
        "38 22 11:0 / /mnt/cd ro - iso9660 /dev/cdrom ro\n"
        "39 22 11:10 / /mnt/ten\\040again ro master:3 propagate_from:2 - udf /dev/sr10 ro\n"
        "broken line\n";
    QCOMPARE(MountPointsOf(mountinfo, device, majorMinor), points);
}

// A file that is no drive refuses SG_IO as a driver without it does
// (ENOTTY): every command then goes the ioctl road, which the file refuses
// too, and the failure carries the system's text. A C2 read on that road
// says once that the drive gives no flags.
void TestCdMmc::refusedCommandsTakeTheIoctlRoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString node = dir.filePath(QStringLiteral("sr0"));
    // An ordinary file opens without trouble, so Open() succeeds and the refusals come from the
    // commands.
    QVERIFY(cddisc::WriteBytes(node, QByteArray(4096, '\0')));
    QString error;
    const auto drive = LinuxCdDevice::Open(node, error);
    QVERIFY2(drive, qPrintable(error));
    QStringList log;
    drive->SetLog([&](const QString& line) { log << line; });
    // The expected text is taken from the system, so the comparison holds in any language.
    const QString notty = qt_error_string(ENOTTY);

    QVERIFY(!drive->HoldsAudioDisc());
    // Filled beforehand, so the check below proves that a failed read empties the reply instead of
    // leaving old bytes for the caller.
    QByteArray reply("old");
    QVERIFY(!drive->ReadFullToc(reply));
    QVERIFY(reply.isEmpty());
    QCOMPARE(drive->ErrorString(), notty);
    // Room for the largest read here: two sectors with the C2 flags of area 0x12.
    std::vector<unsigned char> buffer(2 * CdDevice::SectorBytes(0x12));
    // Reads twice, so that the log check further down can tell one message per drive from one per
    // read.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(drive->ReadCd(0, 2, 0x12, buffer.data()), -1);
        QCOMPARE(drive->ErrorString(), notty);
    }
    // Area 0x10 asks for audio alone. It fails as well, but it must not add to the log, since no
    // flags were wanted.
    QCOMPARE(drive->ReadCd(0, 1, 0x10, buffer.data()), -1);
    QCOMPARE(log, QStringList{"drive gives no C2 error flags"});
    QVERIFY(!drive->SetSpeed(176));
    QCOMPARE(drive->ErrorString(), notty);
    QVERIFY(!drive->Eject());
    QCOMPARE(drive->ErrorString(), notty);
    // Reading no sectors is an error of the caller. EINVAL in place of ENOTTY shows that the count
    // is rejected before the file is asked.
    QCOMPARE(drive->ReadCd(0, 0, 0x12, buffer.data()), -1);
    QCOMPARE(drive->ErrorString(), qt_error_string(EINVAL));
}

void TestCdMmc::refusedOpenNamesTheGroup()
{
    // Permission bits do not stop root, so Open() would succeed and there would be no refusal to
    // test.
    if (::geteuid() == 0)
        QSKIP("root opens every node");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString node = dir.filePath(QStringLiteral("sr0"));
    QVERIFY(cddisc::WriteBytes(node, QByteArray(16, '\0')));
    // Takes the rights away from the owner too, because the test runs as the owner. The temporary
    // folder can still be removed, since deleting depends on the folder's rights and not on the
    // file's.
    QVERIFY(QFile::setPermissions(node, QFileDevice::Permissions()));
    QString error;
    QVERIFY(!LinuxCdDevice::Open(node, error));
    // The system's text comes first, and the hint about the group follows because the cause is a
    // lack of rights.
    QCOMPARE(error, qt_error_string(EACCES) + " (reading a CD drive needs membership of the group \"cdrom\")");
}

QTEST_GUILESS_MAIN(TestCdMmc)
#include "tst_cd_mmc.moc"
