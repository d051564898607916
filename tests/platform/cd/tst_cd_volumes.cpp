// CD volume folders made from simulated discs: the listing, the folder of a
// disc (placeholders, marker, permissions), refreshes that follow the
// drives, the CD-track test, the device lookup and eject, which touches the
// named drive and no other.

#include "platform/cd/cddevice.h"
#include "platform/cd/cdvolumes.h"
#include "platform/cd/cdvolumewatcher.h"
#include "platform/cd/readcdtoc.h"
#include "platform/iscdfile.h"

#include "cddiscwriter.h"
#include "cdtocbytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

namespace {

// An unopenable file reads the same as an empty one, so a missing marker or log shows up as a
// failed comparison with the expected text.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lower-case hex of 64 characters, the form in which a marker's "toc=" line holds the digest of a
// drive's raw TOC reply.
QString Sha(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// lstat does not follow links, so a link standing where a folder or file is expected reports its
// own mode. A missing path gives -1, which equals no mode.
int Mode(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Track files of a volume in track order.
QStringList Placeholders(const QString& volume)
{
    // Without QDir::Hidden the marker .TOC.plist stays out of the list.
    QStringList names = QDir(volume).entryList(QDir::Files);
    // Sorted by the number before the first space: by text "10 Audio Track.aiff" would come before
    // "2 Audio Track.aiff", by number 2 comes before 10.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.section(' ', 0, 0).toInt() < b.section(' ', 0, 0).toInt(); });
    return names;
}

} // namespace

// Each test runs in a temporary folder of its own. Drive() makes a simulated drive there, a folder
// whose toc.bin is the drive's reply, and UseDrives() names such folders in TARNWELL_SIM_CD.
// ScanCDDevices() then brings the volume folders under the root in line with those drives, and the
// tests look at the result on disk. A file "ejected" in a drive folder stands for an open tray,
// and drive.log records what the drive was asked to do. Both environment variables hold for the
// whole process, so init() and cleanup() set and clear them around each test.
class TestCdVolumes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void volumesOfSimulatedDiscs();
    void refreshFollowsTheDrives();
    void watcherFollowsTheDrives();
    void folderOfAHeldDriveStays();
    void isFileFromCD_data();
    void isFileFromCD();
    void isFileFromCD2_data();
    void isFileFromCD2();
    void baseDisk_data();
    void baseDisk();
    void ejectMatchesTheDeviceExactly();
    void ejectRefused_data();
    void ejectRefused();
    void rootMustBePrivate();

private:
    // A simulated drive folder under the test folder holding `toc` as its reply.
    QString Drive(const QString& name, const QByteArray& toc);
    void UseDrives(const QStringList& names);
    // One disc's volume "Audio CD" and its neighbours: in the root a folder
    // without marker ("Plain"), one whose marker names no drive ("Odd") and
    // a link to a copy of the volume outside ("Outside"); in the test folder
    // that copy ("copy") and a link to the volume ("link").
    bool VolumeAmongNeighbours();
    // %root% the volumes root, %tmp% the test folder.
    QString Resolve(QString path) const
    {
        // The path is taken by value because replace() changes the string in place. A text without
        // either mark, such as the empty path, comes back as it was.
        return path.replace(QStringLiteral("%root%"), Root()).replace(QStringLiteral("%tmp%"), mDir->path());
    }
    // canonicalFilePath() is empty for a folder that does not exist, so the tests use Root() only
    // after a scan has made the root. It also resolves links in the temporary path, so that whole
    // paths can be compared.
    QString Root() const { return QFileInfo(CDVolumesRoot()).canonicalFilePath(); }
    QString Sim(const QString& name) const { return QStringLiteral("sim:") + mDir->filePath(name); }

    // Replaced in init(), which deletes the previous test's folder only then; cleanup() must
    // therefore leave that folder in a state that can be deleted.
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestCdVolumes::initTestCase()
{
    // A skip here skips all the tests of the class. They compare complete listings, so a single
    // real disc would upset them.
    if (!CdDriveNames().isEmpty())
        QSKIP("this machine has CD drives, whose discs would join the simulated ones");
}

void TestCdVolumes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    QVERIFY(QDir().mkdir(mDir->filePath(QStringLiteral("run"))));
    // mkdir leaves the mode to the umask, so 0700 is set by hand, as a runtime folder is expected
    // to be private to its owner.
    QVERIFY(QFile::setPermissions(mDir->filePath(QStringLiteral("run")), QFileDevice::ReadOwner
                                                                             | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // This puts the volumes root at run/tarnwell/Volumes inside the test folder, away from the
    // user's own runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mDir->filePath(QStringLiteral("run"))));
    // A value inherited from the shell would add drives that the test did not make.
    qunsetenv("TARNWELL_SIM_CD");
}

void TestCdVolumes::cleanup()
{
    // The volume folders are read-only; the temporary folder goes with them.
    const QStringList volumes = ScanCDDevices();
    // Deleting a file needs write permission on its folder, not on the file, so the 0555 volume
    // folders get 0700 back while their 0444 files can stay as they are.
    for (const QString& v : volumes)
        QFile::setPermissions(v, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Cleared only after the scan above, which needs both variables: without the drives' names it
    // would list no volume, and without the runtime folder it would not look in this test's root.
    qunsetenv("TARNWELL_SIM_CD");
    qunsetenv("XDG_RUNTIME_DIR");
}

QString TestCdVolumes::Drive(const QString& name, const QByteArray& toc)
{
    const QString folder = mDir->filePath(name);
    // An empty result means that the folder or its toc.bin could not be written; callers check it
    // with isEmpty().
    if (!QDir().mkpath(folder) || !cddisc::WriteBytes(folder + QStringLiteral("/toc.bin"), toc))
        return QString();
    return folder;
}

void TestCdVolumes::UseDrives(const QStringList& names)
{
    QStringList folders;
    for (const QString& n : names)
        folders << mDir->filePath(n);
    // Replaces the earlier list and keeps the order of the names: {"b", "a"} becomes "<test
    // folder>/b:<test folder>/a", and the first one gets the first volume name.
    qputenv("TARNWELL_SIM_CD", QFile::encodeName(folders.join(QLatin1Char(':'))));
}

bool TestCdVolumes::VolumeAmongNeighbours()
{
    if (Drive(QStringLiteral("drive"), toctest::TwoTrackDisc()).isEmpty())
        return false;
    UseDrives({QStringLiteral("drive")});
    // The scan makes the root and the volume, so it has to come before the first use of Root()
    // below.
    if (ScanCDDevices().size() != 1)
        return false;
    const QString volume = Root() + "/Audio CD";
    // The chain stops at the first step that fails, and the order matters: "copy" must exist
    // before the marker is copied into it. QFile::link takes the target first and the link's name
    // second. The neighbours fit beside the volume because only the volume folder is read-only,
    // not the root.
    return QDir().mkdir(Root() + "/Plain") && QDir().mkdir(Root() + "/Odd")
           && cddisc::WriteBytes(Root() + "/Odd/.TOC.plist", "toc=00\n") && QDir().mkdir(mDir->filePath("copy"))
           && QFile::copy(volume + "/.TOC.plist", mDir->filePath("copy/.TOC.plist"))
           && QFile::link(volume, mDir->filePath("link")) && QFile::link(mDir->filePath("copy"), Root() + "/Outside");
}

void TestCdVolumes::volumesOfSimulatedDiscs()
{
    const QByteArray twoTracks = toctest::TwoTrackDisc();
    const QByteArray enhanced = toctest::EnhancedCd();
    QVERIFY(!Drive(QStringLiteral("b"), twoTracks).isEmpty());
    QVERIFY(!Drive(QStringLiteral("a"), enhanced).isEmpty());
    // "b" is named before "a", so numbering the volumes by drive name would swap the two and fail
    // the checks below.
    UseDrives({QStringLiteral("b"), QStringLiteral("a")});

    const QList<QString> volumes = ScanCDDevices();
    QCOMPARE(Root(), QDir(mDir->filePath(QStringLiteral("run/tarnwell/Volumes"))).canonicalPath());
    // Both discs would be called "Audio CD"; the second gets a number, starting at 2.
    QCOMPARE(volumes, (QList<QString>{Root() + "/Audio CD", Root() + "/Audio CD 2"}));
    QCOMPARE(Mode(Root()), 0700);

    // Drives are looked at in the order TARNWELL_SIM_CD names them.
    const QString first = volumes.at(0);
    const QString second = volumes.at(1);
    QCOMPARE(Placeholders(first), (QStringList{"1 Audio Track.aiff", "2 Audio Track.aiff"}));
    QStringList twelve;
    for (int t = 1; t <= 12; ++t)
        twelve << QString::number(t) + QStringLiteral(" Audio Track.aiff");
    QCOMPARE(Placeholders(second), twelve);

    QCOMPARE(QString::fromUtf8(ReadFile(first + "/.TOC.plist")),
             "device=" + Sim("b") + "\ntoc=" + Sha(twoTracks) + "\n");
    QCOMPARE(QString::fromUtf8(ReadFile(second + "/.TOC.plist")),
             "device=" + Sim("a") + "\ntoc=" + Sha(enhanced) + "\n");
    for (const QString& v : volumes) {
        QCOMPARE(Mode(v), 0555);
        // QDir::Hidden brings the marker into the list, so its mode is checked along with the
        // placeholders'.
        const QStringList files = QDir(v).entryList(QDir::Files | QDir::Hidden);
        for (const QString& f : files) {
            QCOMPARE(Mode(v + '/' + f), 0444);
            if (f != QLatin1String(".TOC.plist"))
                QCOMPARE(QFileInfo(v + '/' + f).size(), qint64(0));
        }
    }
    // Every placeholder reads as the track of its disc through its marker.
    toctest::TParsed r;
    QVERIFY(ReadCDTOC(nullptr, second + "/12 Audio Track.aiff", r.Sessions, r.Tracks, r.Raw, r.Lines));
    QCOMPARE(r.Tracks.size(), 12);
}

// The program's watcher: a disc put in while it runs gets its folder, one
// taken out loses it, without anyone asking.
void TestCdVolumes::watcherFollowsTheDrives()
{
    const QString drive = mDir->filePath(QStringLiteral("drive"));
    // A drive folder without toc.bin is a drive with no disc in it.
    QVERIFY(QDir().mkpath(drive));
    UseDrives({QStringLiteral("drive")});
    CdVolumeWatcher watcher(100);
    watcher.start();
    QTest::qWait(300);
    // The path is spelled out since Root() would be empty as long as the root does not exist, and
    // the check would then look at "/Audio CD".
    QVERIFY(!QFileInfo::exists(mDir->filePath(QStringLiteral("run/tarnwell/Volumes/Audio CD"))));
    // The disc goes in.
    QVERIFY(cddisc::WriteBytes(drive + QStringLiteral("/toc.bin"), toctest::TwoTrackDisc()));
    const QString folder = mDir->filePath(QStringLiteral("run/tarnwell/Volumes/Audio CD"));
    // Waits for the marker, not just the folder: a folder without a marker does not count as a
    // volume, so the next check could fail while the folder is still being filled.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/.TOC.plist")), 5000);
    QVERIFY(IsFileFromCD(folder + QStringLiteral("/2 Audio Track.aiff")));
    // And out again.
    QVERIFY(cddisc::WriteBytes(drive + QStringLiteral("/ejected"), QByteArray()));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 5000);
    QVERIFY(!IsFileFromCD(folder + QStringLiteral("/2 Audio Track.aiff")));
    watcher.Stop();
    // Asked without waiting, so Stop() must not return before the watcher has ended.
    QVERIFY(watcher.isFinished());
}

void TestCdVolumes::refreshFollowsTheDrives()
{
    const QString drive = Drive(QStringLiteral("drive"), toctest::TwoTrackDisc());
    QVERIFY(!drive.isEmpty());
    UseDrives({QStringLiteral("drive")});
    QCOMPARE(ScanCDDevices().size(), 1);
    const QString track = Root() + "/Audio CD/1 Audio Track.aiff";
    QString device;
    QByteArray oldHash;
    QVERIFY(ReadCDTocMarker(track, device, oldHash));
    QCOMPARE(device, Sim("drive"));

    // Unchanged drives keep their folders as they are.
    struct stat before, after;
    QCOMPARE(::stat(QFile::encodeName(Root() + "/Audio CD").constData(), &before), 0);
    QCOMPARE(ScanCDDevices().size(), 1);
    QCOMPARE(::stat(QFile::encodeName(Root() + "/Audio CD").constData(), &after), 0);
    // The count and the name would also match a folder deleted and made anew; the inode number
    // tells that it was left in place.
    QCOMPARE(after.st_ino, before.st_ino);

    // Another disc in the same drive: the old folder's marker opens nothing.
    const cddisc::TDisc other = cddisc::AudioDisc({0, 300, 900}, 1200);
    QVERIFY(cddisc::WriteBytes(drive + "/toc.bin", cddisc::FullTocReply(other)));
    QString error;
    // The device string is the same for both discs, so only the hash from the old marker can tell
    // that the disc was changed.
    QVERIFY(!OpenCdDevice(device, error, oldHash));
    QCOMPARE(error, "Disc changed in '" + Sim("drive") + "'");
    toctest::TParsed r;
    QVERIFY(!ReadCDTOC(nullptr, track, r.Sessions, r.Tracks, r.Raw, r.Lines));
    QCOMPARE(r.Lines.last(), "Impossibly open device '" + Sim("drive") + "': Disc changed in '" + Sim("drive") + "'");

    // The next refresh replaces the folder.
    QCOMPARE(ScanCDDevices(), QList<QString>{Root() + "/Audio CD"});
    QCOMPARE(Placeholders(Root() + "/Audio CD").size(), 3);
    QByteArray newHash;
    QVERIFY(ReadCDTocMarker(track, device, newHash));
    QCOMPARE(QString::fromLatin1(newHash), Sha(cddisc::FullTocReply(other)));
    // The handle returned here is dropped at the end of the statement. Kept open, it would make
    // the next scan leave the folder alone although the disc is gone.
    QVERIFY(OpenCdDevice(device, error, newHash));

    // An empty drive, and a drive no longer named, have no folder.
    QVERIFY(QFile::remove(drive + "/toc.bin"));
    QCOMPARE(ScanCDDevices(), QList<QString>());
    QVERIFY(cddisc::WriteBytes(drive + "/toc.bin", cddisc::FullTocReply(other)));
    QCOMPARE(ScanCDDevices().size(), 1);
    qunsetenv("TARNWELL_SIM_CD");
    QCOMPARE(ScanCDDevices(), QList<QString>());
    // The root itself remains, with no entry left in it, hidden ones included.
    QCOMPARE(QDir(Root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // A disc without audio tracks gives no folder.
    QVERIFY(!Drive(QStringLiteral("data"), toctest::Reply(1, 1, {toctest::Desc(1, 0x14, 0xA0, 1, 0, 0),
                                                                  toctest::Desc(1, 0x14, 0xA1, 1, 0, 0),
                                                                  toctest::DescAt(1, 0x14, 0xA2, 5000),
                                                                  toctest::DescAt(1, 0x14, 1, 0)}))
                 .isEmpty());
    UseDrives({QStringLiteral("data")});
    QCOMPARE(ScanCDDevices(), QList<QString>());
}

void TestCdVolumes::folderOfAHeldDriveStays()
{
    const QString drive = Drive(QStringLiteral("drive"), toctest::TwoTrackDisc());
    UseDrives({QStringLiteral("drive")});
    QCOMPARE(ScanCDDevices().size(), 1);
    QString error;
    {
        const auto held = OpenCdDevice(Sim("drive"), error);
        QVERIFY(held);
        // The trailing slash must not matter: the name still counts as the drive that was opened
        // without it.
        QCOMPARE(HeldCdDeviceHandles(Sim("drive") + "/"), 1);
        QVERIFY(QFile::remove(drive + "/toc.bin"));
        // While the program reads the drive its folder is left alone.
        QCOMPARE(ScanCDDevices().size(), 1);
    }
    // The block's end has closed the handle, so the next scan catches up with the disc removed
    // meanwhile.
    QCOMPARE(HeldCdDeviceHandles(Sim("drive")), 0);
    QCOMPARE(ScanCDDevices().size(), 0);
}

void TestCdVolumes::isFileFromCD_data()
{
    QTest::addColumn<QString>("path");  // %root% the volumes root, %tmp% the test folder
    QTest::addColumn<bool>("onCD");
    QTest::newRow("a placeholder") << "%root%/Audio CD/1 Audio Track.aiff" << true;
    // The answer depends on the folder and its marker, not on whether the file exists.
    QTest::newRow("a missing file in a volume") << "%root%/Audio CD/7 Audio Track.aiff" << true;
    QTest::newRow("a folder without marker") << "%root%/Plain/1 Audio Track.aiff" << false;
    QTest::newRow("outside the root") << "%tmp%/copy/1 Audio Track.aiff" << false;
    // The first ".." leads from the volume to the root and the second out of it, so the path means
    // run/tarnwell/x.
    QTest::newRow("up and out of the root") << "%root%/Audio CD/../../x" << false;
    // Links are resolved before the place is judged: this path begins outside the root but ends in
    // the volume, while "Outside" below begins in the root and ends at the copy, whose marker does
    // not help it.
    QTest::newRow("a link into the root") << "%tmp%/link/2 Audio Track.aiff" << true;
    QTest::newRow("a link to a copy outside") << "%root%/Outside/1 Audio Track.aiff" << false;
    QTest::newRow("the volume folder itself") << "%root%/Audio CD" << false;
    QTest::newRow("directly in the root") << "%root%/x.aiff" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCdVolumes::isFileFromCD()
{
    QFETCH(QString, path);
    QFETCH(bool, onCD);
    // Built anew for each row, as init() gives each one an empty test folder, and before
    // Resolve(), which needs the root to exist.
    QVERIFY(VolumeAmongNeighbours());
    QCOMPARE(IsFileFromCD(Resolve(path)), onCD);
}

// The counterpart of isFileFromCD: here the volume folder itself is accepted and a placeholder in
// it is not.
void TestCdVolumes::isFileFromCD2_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("volume");
    QTest::newRow("a volume") << "%root%/Audio CD" << true;
    QTest::newRow("a volume, trailing slash") << "%root%/Audio CD/" << true;
    QTest::newRow("the root") << "%root%" << false;
    QTest::newRow("a placeholder") << "%root%/Audio CD/1 Audio Track.aiff" << false;
    QTest::newRow("a folder without marker") << "%root%/Plain" << false;
    QTest::newRow("a copy outside") << "%tmp%/copy" << false;
    QTest::newRow("missing") << "%root%/Audio CD 9" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCdVolumes::isFileFromCD2()
{
    QFETCH(QString, path);
    QFETCH(bool, volume);
    QVERIFY(VolumeAmongNeighbours());
    QCOMPARE(IsFileFromCD2(Resolve(path)), volume);
}

void TestCdVolumes::baseDisk_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("device");  // %sim% the drive's device string
    QTest::addColumn<QStringList>("errors");
    const QStringList none;
    QTest::newRow("the volume") << "%root%/Audio CD" << "%sim%" << none;
    QTest::newRow("a track of it") << "%root%/Audio CD/2 Audio Track.aiff" << "%sim%" << none;
    // The marker's text is quoted in the error, without its line break. A path outside any volume
    // has no marker text to quote, hence the empty quotes in the rows below, even for the copy,
    // which holds a valid marker.
    QTest::newRow("a marker without drive") << "%root%/Odd/1 Audio Track.aiff" << ""
                                            << QStringList{"Wrong BSD path (GtBDk) 'toc=00'"};
    QTest::newRow("no volume") << "%tmp%/copy/1 Audio Track.aiff" << ""
                               << QStringList{"Wrong BSD path (GtBDk) ''"};
    QTest::newRow("empty") << "" << "" << QStringList{"Wrong BSD path (GtBDk) ''"};
}

void TestCdVolumes::baseDisk()
{
    QFETCH(QString, path);
    QFETCH(QString, device);
    QFETCH(QStringList, errors);
    QVERIFY(VolumeAmongNeighbours());
    // An entry put in beforehand shows that errors are appended and the caller's list is not
    // cleared.
    QList<QString> got{"earlier"};
    QCOMPARE(GetBaseDisk(Resolve(path), got), device.replace(QStringLiteral("%sim%"), Sim("drive")));
    QCOMPARE(QStringList(got), QStringList{"earlier"} + errors);
}

// Ejecting the disc in d4 must leave d40, whose name begins with d4's, in
// its drive and on the list.
void TestCdVolumes::ejectMatchesTheDeviceExactly()
{
    QVERIFY(!Drive(QStringLiteral("d4"), toctest::TwoTrackDisc()).isEmpty());
    QVERIFY(!Drive(QStringLiteral("d40"), toctest::EnhancedCd()).isEmpty());
    UseDrives({QStringLiteral("d4"), QStringLiteral("d40")});
    const QList<QString> volumes = ScanCDDevices();
    QCOMPARE(volumes.size(), 2);
    QList<QString> errors;
    // The first volume belongs to d4, as UseDrives() names that drive first.
    QVERIFY(EjectVolume(volumes.first(), errors));
    QCOMPARE(errors, QList<QString>());

    // The listing read both TOCs; only d4 was ejected.
    QCOMPARE(ReadFile(mDir->filePath("d4/drive.log")), QByteArray("toc\nejected\n"));
    QCOMPARE(ReadFile(mDir->filePath("d40/drive.log")), QByteArray("toc\n"));
    QVERIFY(QFile::exists(mDir->filePath("d4/ejected")));
    QVERIFY(!QFile::exists(mDir->filePath("d40/ejected")));
    // The folder went with the disc, d40's stayed; the open tray keeps it away.
    QVERIFY(!QFileInfo::exists(volumes.first()));
    QVERIFY(IsFileFromCD2(volumes.at(1)));
    // The remaining volume keeps the name "Audio CD 2" although "Audio CD" is free now.
    QCOMPARE(ScanCDDevices(), QList<QString>{volumes.at(1)});
    QList<QString> ignored;
    QCOMPARE(GetBaseDisk(volumes.at(1), ignored), Sim("d40"));

    // Put back, the disc has its folder again.
    QVERIFY(QFile::remove(mDir->filePath("d4/ejected")));
    QCOMPARE(ScanCDDevices().size(), 2);
}

void TestCdVolumes::ejectRefused_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("the program reads the disc") << "held" << QStringList{"The disc is being read"};
    QTest::newRow("the drive is busy") << "busy" << QStringList{"The drive is busy"};
    QTest::newRow("not a volume") << "none" << QStringList{"Wrong BSD path (GtBDk) ''"};
}

void TestCdVolumes::ejectRefused()
{
    QFETCH(QString, why);
    QFETCH(QStringList, errors);
    const QString drive = Drive(QStringLiteral("drive"), toctest::TwoTrackDisc());
    UseDrives({QStringLiteral("drive")});
    const QList<QString> volumes = ScanCDDevices();
    QCOMPARE(volumes.size(), 1);
    if (why == QLatin1String("busy"))
        QVERIFY(cddisc::WriteBytes(drive + "/faults.txt", "eject any busy\n"));
    QString error;
    std::unique_ptr<CdDevice> held;
    // Held until the reset() below, so the drive is in use during the eject.
    if (why == QLatin1String("held"))
        held = OpenCdDevice(Sim("drive"), error);
    const QString target = why == QLatin1String("none") ? mDir->path() : volumes.first();

    QList<QString> got;
    QVERIFY(!EjectVolume(target, got));
    QCOMPARE(QStringList(got), errors);
    // A refused eject leaves both the disc in the drive and its folder in the root.
    QVERIFY(!QFile::exists(drive + "/ejected"));
    QVERIFY(IsFileFromCD2(volumes.first()));
    // Released before the scan: the folder of a held drive is left alone in any case, so the
    // listing would prove nothing about the disc. In the other rows this does nothing.
    held.reset();
    QCOMPARE(ScanCDDevices(), volumes);
}

// The root is the program's own: one that others may enter is refused, and
// no volume is made in it.
void TestCdVolumes::rootMustBePrivate()
{
    QVERIFY(!Drive(QStringLiteral("drive"), toctest::TwoTrackDisc()).isEmpty());
    UseDrives({QStringLiteral("drive")});
    const QString base = mDir->filePath("run/tarnwell");
    // The folder is made before the program's first look, so it finds one already there with mode
    // 0705 instead of making its own.
    QVERIFY(QDir().mkpath(base));
    QVERIFY(QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QList<QString> errors;
    RefreshCDVolumes(&errors);
    QCOMPARE(QStringList(errors),
             QStringList{"The folder '" + base + "' is not the program's own (a private folder was expected)"});
    // ScanCDDevices() takes no error list, so the refusal shows here only as an empty listing.
    QCOMPARE(ScanCDDevices(), QList<QString>());
    QVERIFY(!QFileInfo::exists(base + "/Volumes"));
}

// A main with QCoreApplication only, so the test needs no display. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCdVolumes)
#include "tst_cd_volumes.moc"
