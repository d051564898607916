// The simulated drive: what its reads deliver, each fault rule on exactly
// its read, the read log, and the edges of the disc.

#include "platform/cd/cddevice.h"
#include "platform/cd/simcddevice.h"

#include "cddiscwriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <vector>

namespace {

constexpr int kAudio = CdDevice::AreaUserData;
// With both areas asked for, each sector comes as its audio bytes followed directly by its C2
// flags.
constexpr int kAudioC2 = CdDevice::AreaUserData | CdDevice::AreaErrorFlags;
// The distance between sectors in a buffer read with kAudioC2; a read of audio alone has the
// shorter kUserDataBytes.
constexpr int kC2Sector = CdDevice::kUserDataBytes + CdDevice::kErrorFlagsBytes;
// Two tracks, 400 sectors in all.
const cddisc::TDisc kDisc = cddisc::AudioDisc({0, 150}, 400);

struct TRead
{
    // Bytes delivered, 0 for an empty read, or -1 for a failure that the drive's ErrorString
    // explains.
    int Result = -1;
    std::vector<unsigned char> Bytes;
};

// Gives an empty array when the file can't be opened, which the size check in init() and the log
// comparisons would show.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// init() gives each test and data row its own copy of the disc. Open() adds the fault rules and
// opens the drive, Read() fetches into a guarded buffer, and Disc() supplies the bytes to compare
// with.
class TestCdSimDrive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsDeliverTheDisc_data();
    void readsDeliverTheDisc();
    void faultOnItsRead_data();
    void faultOnItsRead();
    void anyFiresAboveSingleSpeed();
    void ejectBusy();
    void logListsEveryRead();
    void edgesOfTheDisc_data();
    void edgesOfTheDisc();
    void fullToc();
    void openFailures_data();
    void openFailures();

private:
    std::unique_ptr<CdDevice> Open(const QString& faults = QString());
    TRead Read(CdDevice& drive, qint32 lba, int count, int areas);
    // The disc's own bytes of sectors lba..lba+count-1.
    QByteArray Disc(qint32 lba, int count) const;

    std::unique_ptr<QTemporaryDir> mDir;
    // The whole audio image, loaded before any fault rule exists and used as the truth for every
    // comparison of audio.
    QByteArray mAudio;
};

void TestCdSimDrive::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    QVERIFY(cddisc::WriteDisc(kDisc, mDir->path()));
    mAudio = ReadFile(mDir->filePath(QStringLiteral("audio.raw")));
    // Ensures that Disc() isn't cut short for ranges inside the 400 sectors.
    QCOMPARE(mAudio.size(), 400 * CdDevice::kUserDataBytes);
}

// Returns null when the rules can't be written or the drive doesn't open, so each caller checks
// the pointer before use. Without rules no faults.txt is written.
std::unique_ptr<CdDevice> TestCdSimDrive::Open(const QString& faults)
{
    if (!faults.isEmpty()) {
        // The file object ends with this block, which flushes and closes it before the drive is
        // opened and reads the rules.
        QFile f(mDir->filePath(QStringLiteral("faults.txt")));
        if (!f.open(QIODevice::WriteOnly) || f.write(faults.toUtf8()) != faults.toUtf8().size())
            return nullptr;
    }
    QString error;
    std::unique_ptr<CdDevice> drive = OpenCdDevice(cddisc::SimDeviceString(mDir->path()), error);
    if (!drive)
        qWarning("%s", qPrintable(error));
    return drive;
}

// Takes any arguments the drive should refuse as well; the buffer is new for each call, so no
// bytes of an earlier read can pass for delivered ones.
TRead TestCdSimDrive::Read(CdDevice& drive, qint32 lba, int count, int areas)
{
    TRead r;
    // One spare sector shows that nothing is written beyond what is delivered.
    r.Bytes.assign(size_t(count + 1) * kC2Sector, 0xEE);
    r.Result = drive.ReadCd(lba, count, areas, r.Bytes.data());
    return r;
}

// Multiplies in qsizetype. Disc(140, 20), for example, starts at byte 329280 and is 47040 bytes
// long, at 2352 bytes a sector.
QByteArray TestCdSimDrive::Disc(qint32 lba, int count) const
{
    return mAudio.mid(qsizetype(lba) * CdDevice::kUserDataBytes, qsizetype(count) * CdDevice::kUserDataBytes);
}

void TestCdSimDrive::readsDeliverTheDisc_data()
{
    QTest::addColumn<int>("lba");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("areas");
    QTest::newRow("audio and C2, first sectors") << 0 << 5 << kAudioC2;
    // Sectors 140 to 159, with the second track starting at 150: the boundary must leave no seam
    // in the data.
    QTest::newRow("audio and C2, across the track change") << 140 << 20 << kAudioC2;
    QTest::newRow("audio alone") << 140 << 20 << kAudio;
    QTest::newRow("last sector") << 399 << 1 << kAudioC2;
}

void TestCdSimDrive::readsDeliverTheDisc()
{
    QFETCH(int, lba);
    QFETCH(int, count);
    QFETCH(int, areas);

    const auto drive = Open();
    QVERIFY(drive);
    const TRead r = Read(*drive, lba, count, areas);
    // The step from sector to sector depends on the areas asked for, so audio alone must arrive
    // without holes where the flags would be.
    const int sectorBytes = CdDevice::SectorBytes(areas);
    QCOMPARE(r.Result, count * sectorBytes);
    const QByteArray disc = Disc(lba, count);
    for (int i = 0; i < count; ++i) {
        const unsigned char* sector = r.Bytes.data() + size_t(i) * sectorBytes;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sector), CdDevice::kUserDataBytes),
                 disc.mid(i * CdDevice::kUserDataBytes, CdDevice::kUserDataBytes));
        // A drive without fault rules must report no C2 errors at all.
        if (areas & CdDevice::AreaErrorFlags)
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(sector) + CdDevice::kUserDataBytes,
                                CdDevice::kErrorFlagsBytes),
                     QByteArray(CdDevice::kErrorFlagsBytes, '\0'));
    }
    // The byte right after the delivered data must still have its fill value.
    QCOMPARE(r.Bytes.at(size_t(count) * sectorBytes), 0xEE);
}

// Rule on sectors 100-109, second read of them. Reads: 0+50 (misses the
// range), 95+10 (first read of it), 98+10 (second: the rule fires on
// sectors 100-107), 100+10 (third).
void TestCdSimDrive::faultOnItsRead_data()
{
    // The end of a rule line, without range and ordinal; the test puts those in front and later
    // takes the arguments out of this text again.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");  // of the second read of the range
    QTest::addColumn<QString>("error");
    QTest::newRow("flip") << "flip 17" << 10 * kC2Sector << "";
    // The last byte of a sector: 2351 = 293 * 8 + 7, so the top bit of flag byte 293 is set while
    // the audio stays as it is.
    QTest::newRow("C2 bit alone") << "c2 2351" << 10 * kC2Sector << "";
    // Byte 6 is XORed with 5 and no flag is set, so only a comparison of the data can reveal it.
    QTest::newRow("misread without C2 bit") << "alter 6 5" << 10 * kC2Sector << "";
    QTest::newRow("read failure") << "eio" << -1 << qt_error_string(EIO);
    // Delivers sectors 98, 99 and 100 out of ten, and counts as a success with a smaller result.
    QTest::newRow("short read") << "short 3" << 3 * kC2Sector << "";
    // A result of 0 isn't a failure, so no error text is checked.
    QTest::newRow("zero-length read") << "zero" << 0 << "";
}

// Opens one drive and makes four reads of ten sectors in order. The order matters, because the
// rule counts the reads that touch its range.
void TestCdSimDrive::faultOnItsRead()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    QFETCH(QString, error);

    const auto drive = Open(QStringLiteral("# one flaky spot\n100-109 2 ") + kind + QStringLiteral("\n"));
    QVERIFY(drive);
    // Sectors 0 to 9 miss the range and don't count. 95 to 104 is the first read to touch it, 98
    // to 107 the second, and 100 to 109 the third, which must be normal again.
    const struct
    {
        qint32 Lba;
        bool Fires;
    } reads[] = {{0, false}, {95, false}, {98, true}, {100, false}};
    for (const auto& read : reads) {
        const TRead r = Read(*drive, read.Lba, 10, kAudioC2);
        const QByteArray disc = Disc(read.Lba, 10);
        if (!read.Fires) {
            QCOMPARE(r.Result, 10 * kC2Sector);
            for (int i = 0; i < 10; ++i) {
                const char* sector = reinterpret_cast<const char*>(r.Bytes.data()) + i * kC2Sector;
                QCOMPARE(QByteArray(sector, CdDevice::kUserDataBytes),
                         disc.mid(i * CdDevice::kUserDataBytes, CdDevice::kUserDataBytes));
                QCOMPARE(QByteArray(sector + CdDevice::kUserDataBytes, CdDevice::kErrorFlagsBytes),
                         QByteArray(CdDevice::kErrorFlagsBytes, '\0'));
            }
            continue;
        }
        QCOMPARE(r.Result, result);
        if (result < 0)
            QCOMPARE(drive->ErrorString(), error);
        const bool flip = kind.startsWith(QLatin1String("flip"));
        const bool alter = kind.startsWith(QLatin1String("alter"));
        const bool marks = flip || kind.startsWith(QLatin1String("c2"));
        // "alter 6 5" gives k = 6 and mask = 5. A missing argument becomes 0, which does no harm,
        // as both are used only for the kinds that have them.
        const int k = kind.section(QLatin1Char(' '), 1, 1).toInt();
        const int mask = kind.section(QLatin1Char(' '), 2, 2).toInt();
        // Only whole delivered sectors are compared: three for the short read, none for a failure
        // or an empty read.
        for (int i = 0; i < qMax(0, result) / kC2Sector; ++i) {
            const unsigned char* sector = r.Bytes.data() + i * kC2Sector;
            // Sectors 98 and 99 belong to the faulty read but not to the range, so they must be
            // intact. The upper end needs no test, since this read stops at 107.
            const bool inRange = read.Lba + i >= 100;
            QByteArray expected = disc.mid(i * CdDevice::kUserDataBytes, CdDevice::kUserDataBytes);
            QByteArray flags(CdDevice::kErrorFlagsBytes, '\0');
            if (inRange && alter)
                expected[k] = char(expected.at(k) ^ mask);
            if (inRange && marks) {
                if (flip)
                    expected[k] = char(~expected.at(k));
                // One bit for each audio byte, lowest bit first: byte 17 is bit 1 of flag byte 2,
                // so that byte becomes 2.
                flags[k / 8] = char(1 << (k % 8));
            }
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(sector), CdDevice::kUserDataBytes), expected);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(sector) + CdDevice::kUserDataBytes,
                                CdDevice::kErrorFlagsBytes),
                     flags);
        }
        // For the empty read this is the first byte of the buffer, so it also shows that nothing
        // was written.
        if (result >= 0)
            QCOMPARE(r.Bytes.at(size_t(result)), 0xEE);
    }
}

// An "any" rule fires on each read of its range that is faster than single speed, 176 kB/s.
// Slowing the drive down gets the sector, and going back to full speed brings the fault back.
void TestCdSimDrive::anyFiresAboveSingleSpeed()
{
    const auto drive = Open(QStringLiteral("200-200 any eio\n"));
    QVERIFY(drive);
    QCOMPARE(Read(*drive, 195, 10, kAudioC2).Result, -1);
    // The same read again: unlike an ordinal, "any" isn't used up by firing once.
    QCOMPARE(Read(*drive, 195, 10, kAudioC2).Result, -1);
    QCOMPARE(Read(*drive, 201, 10, kAudioC2).Result, 10 * kC2Sector);
    // Just above the limit, so the fault must still fire; 176 itself, set below, must not trigger
    // it.
    QVERIFY(drive->SetSpeed(177));
    QCOMPARE(Read(*drive, 200, 1, kAudio).Result, -1);
    QVERIFY(drive->SetSpeed(176));
    QCOMPARE(Read(*drive, 195, 10, kAudioC2).Result, 10 * kC2Sector);
    QVERIFY(drive->SetSpeed(0xFFFF));
    QCOMPARE(Read(*drive, 200, 1, kAudio).Result, -1);
}

// Follows three drive objects on one folder: the count of ejects belongs to each object, but the
// open tray belongs to the folder.
void TestCdSimDrive::ejectBusy()
{
    const auto drive = Open(QStringLiteral("eject 2 busy\n"));
    QVERIFY(drive);
    const QString log = mDir->filePath(QStringLiteral("drive.log"));
    QVERIFY(drive->Eject());
    QCOMPARE(ReadFile(log), QByteArray("ejected\n"));
    // A second drive object counts its own ejects.
    QString error;
    const auto second = OpenCdDevice(cddisc::SimDeviceString(mDir->path()), error);
    QVERIFY(second);
    // The first eject of this object, so the rule for the second one doesn't fire yet, although
    // the folder has seen an eject before.
    QVERIFY(second->Eject());
    QVERIFY(!second->Eject());
    QCOMPARE(second->ErrorString(), qt_error_string(EBUSY));
    QVERIFY(second->Eject());
    // One line from the first object and two from the second; the busy attempt leaves none.
    QCOMPARE(ReadFile(log), QByteArray("ejected\nejected\nejected\n"));
    // Out goes the disc.
    QCOMPARE(Read(*second, 0, 1, kAudio).Result, -1);
    QCOMPARE(second->ErrorString(), qt_error_string(ENOMEDIUM));
    QByteArray reply;
    QVERIFY(!second->ReadFullToc(reply));
    // The tray stays open for every device of the folder until the disc is put back.
    const auto third = OpenCdDevice(cddisc::SimDeviceString(mDir->path()), error);
    QVERIFY(third);
    QVERIFY(!third->HoldsAudioDisc());
    QVERIFY(!third->ReadFullToc(reply));
    // The open tray is a file named "ejected" in the drive's folder. Removing it puts the disc
    // back, and the third object notices without being reopened.
    QVERIFY(QFile::remove(mDir->filePath(QStringLiteral("ejected"))));
    QVERIFY(third->HoldsAudioDisc());
    QCOMPARE(Read(*third, 0, 1, kAudio).Result, CdDevice::kUserDataBytes);
}

// Reads are logged whether they succeed or not, as "read", first sector, count and the speed in
// force. Results are ignored here because only the log is judged.
void TestCdSimDrive::logListsEveryRead()
{
    // A range of one sector. The first read covers sector 10 as its first touch, the second read
    // is the one that fails, and the third passes.
    const auto drive = Open(QStringLiteral("10 2 eio\n"));
    QVERIFY(drive);
    Read(*drive, 0, 16, kAudioC2);
    Read(*drive, 8, 4, kAudioC2);  // fails
    QVERIFY(drive->SetSpeed(176));
    Read(*drive, 8, 4, kAudio);
    Read(*drive, 399, 2, kAudio);  // beyond the lead-out
    QVERIFY(drive->SetSpeed(0xFFFF));
    QByteArray reply;
    QVERIFY(drive->ReadFullToc(reply));
    // The log starts with the first read, so opening adds no line. Before any SetSpeed the speed
    // is 65535, the same as 0xFFFF.
    QCOMPARE(QString::fromUtf8(ReadFile(mDir->filePath(QStringLiteral("drive.log")))),
             QStringLiteral("read 0 16 65535\n"
                            "read 8 4 65535\n"
                            "speed 176\n"
                            "read 8 4 176\n"
                            "read 399 2 176\n"
                            "speed 65535\n"
                            "toc\n"));
}

void TestCdSimDrive::edgesOfTheDisc_data()
{
    QTest::addColumn<int>("lba");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("areas");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("up to the lead-out") << 390 << 10 << kAudio << 10 * CdDevice::kUserDataBytes << "";
    // Sectors 391 to 400, where 400 is the lead-out. The read fails as a whole instead of
    // delivering the nine sectors that exist.
    QTest::newRow("one sector past the lead-out") << 391 << 10 << kAudio << -1 << qt_error_string(EIO);
    QTest::newRow("at the lead-out") << 400 << 1 << kAudioC2 << -1 << qt_error_string(EIO);
    QTest::newRow("before sector 0") << -1 << 2 << kAudio << -1 << qt_error_string(EIO);
    // From here on the request itself is wrong, which gives EINVAL; a range off the disc gives
    // EIO.
    QTest::newRow("no sectors") << 0 << 0 << kAudio << -1 << qt_error_string(EINVAL);
    // The enumerator is cast because a value must have exactly the type of its column, int.
    QTest::newRow("C2 flags alone") << 0 << 1 << int(CdDevice::AreaErrorFlags) << -1 << qt_error_string(EINVAL);
    QTest::newRow("Q sub-channel") << 0 << 1 << (kAudioC2 | 0x04) << -1 << qt_error_string(EINVAL);
}

void TestCdSimDrive::edgesOfTheDisc()
{
    QFETCH(int, lba);
    QFETCH(int, count);
    QFETCH(int, areas);
    QFETCH(int, result);
    QFETCH(QString, error);

    const auto drive = Open();
    QVERIFY(drive);
    const TRead r = Read(*drive, lba, count, areas);
    QCOMPARE(r.Result, result);
    if (result < 0)
        QCOMPARE(drive->ErrorString(), error);
}

void TestCdSimDrive::fullToc()
{
    const auto drive = Open();
    QVERIFY(drive);
    QByteArray reply;
    QVERIFY(drive->ReadFullToc(reply));
    // The reply comes back byte for byte as the disc writer made it.
    QCOMPARE(reply, cddisc::FullTocReply(kDisc));

    // A drive returns no more than the 2048 bytes asked for.
    QByteArray big(3000, '\x11');
    // Rewritten while the drive is open: each TOC read takes the file as it is at that moment.
    QVERIFY(cddisc::WriteBytes(mDir->filePath(QStringLiteral("toc.bin")), big));
    QVERIFY(drive->ReadFullToc(reply));
    QCOMPARE(reply, big.left(CdDevice::kFullTocBytes));

    // Without toc.bin the folder counts as a drive with no disc in it.
    QVERIFY(QFile::remove(mDir->filePath(QStringLiteral("toc.bin"))));
    QVERIFY(!drive->ReadFullToc(reply));
    QCOMPARE(drive->ErrorString(), qt_error_string(ENOMEDIUM));
}

// A row names either a device that can't be opened or, with an empty device, the rules for a good
// drive in the test's folder. Broken rules must stop the drive from opening, with the line and the
// reason in the message.
void TestCdSimDrive::openFailures_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("error");
    const QString enoent = qt_error_string(ENOENT);
    // A simulated drive needs an absolute folder; a relative one is reported as not found.
    QTest::newRow("relative folder") << "sim:disc" << "" << enoent;
    QTest::newRow("missing folder") << "sim:/nonexistent/disc" << "" << enoent;
    QTest::newRow("unknown kind of drive") << "cd:0" << "" << qt_error_string(ENODEV);
    QTest::newRow("no such drive node") << "/dev/tarnwell-no-drive" << "" << enoent;
    QTest::newRow("unknown kind") << "" << "\n10 1 scratch\n" << "faults.txt line 2: unknown kind \"scratch\"";
    QTest::newRow("ordinal 0") << "" << "10 0 eio\n" << "faults.txt line 1: which read: an ordinal from 1 or \"any\"";
    QTest::newRow("range upside down") << "" << "10-9 1 eio\n"
                                       << "faults.txt line 1: the range is <first>[-<last>] with first <= last";
    // Bytes of a sector are numbered from 0 to 2351, so 2352 is the first wrong value.
    QTest::newRow("byte beyond the sector") << "" << "10 1 flip 2352\n" << "faults.txt line 1: wrong argument of \"flip\"";
    // XOR with 0 would change nothing, so a rule that could never show is refused.
    QTest::newRow("alter without a mask") << "" << "10 1 alter 3 0\n"
                                          << "faults.txt line 1: an alter rule reads: <range> <which> alter <byte> <xor 1..255>";
    QTest::newRow("eject with a range") << "" << "eject 1 eio\n"
                                        << "faults.txt line 1: an eject rule reads: eject <which> busy";
}

// Calls OpenCdDevice directly and not through Open(), which would turn the message into a warning
// and lose it for the comparison.
void TestCdSimDrive::openFailures()
{
    QFETCH(QString, device);
    QFETCH(QString, faults);
    QFETCH(QString, error);

    // Rows that bring their own device leave the test's folder alone, and their empty rules are
    // never written.
    if (device.isEmpty()) {
        device = cddisc::SimDeviceString(mDir->path());
        QVERIFY(cddisc::WriteBytes(mDir->filePath(QStringLiteral("faults.txt")), faults.toUtf8()));
    }
    QString message;
    QVERIFY(!OpenCdDevice(device, message));
    QCOMPARE(message, error);
}

QTEST_GUILESS_MAIN(TestCdSimDrive)
#include "tst_cd_simdrive.moc"
