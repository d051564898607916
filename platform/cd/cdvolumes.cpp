/*
 * Keeps one folder per audio disc under a private root and answers questions about those folders.
 * RefreshCDVolumes reads the TOC of each drive not held open, removes folders whose marker matches
 * no disc and has MakeVolume build the lacking ones. The marker file is what leads from a folder
 * back to its drive, for the refresh, GetBaseDisk and EjectVolume alike. gRefreshMutex covers the
 * refresh and the folder removal after an eject; it is not recursive, so neither may be called
 * with it held.
 */
#include "platform/cd/cdvolumes.h"

#include "engine/records/cdfulltoc.h"
#include "platform/cd/cddevice.h"
#include "platform/cd/linuxcddevice.h"
#include "platform/cd/readcdtoc.h"
#include "platform/cd/simcddevice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr int kScsiTypeCdrom = 5;
constexpr int kUnmountTimeoutMs = 30000;
constexpr int kLockTimeoutMs = 10000;
// The leading dot keeps half-made folders out of ScanCDDevices, which lists no hidden entries; the
// refresh asks for hidden ones and clears leftovers away.
const char* const kStaging = ".new-";

// One process refreshes at a time; QLockFile keeps other processes out.
QMutex gRefreshMutex;

// A disc found by one refresh. Claimed is set once an existing folder matches it; a disc still
// unclaimed after all folders were checked gets a new one.
struct TDisc
{
    QString Device;
    QByteArray TocHash;  // lower-case hex
    QList<int> AudioTracks;
    bool Claimed = false;
};

struct TMarker
{
    QString FirstLine;
    QString Device;  // empty when the marker names no drive
    QByteArray TocHash;
};

QString BaseFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime) + QStringLiteral("/tarnwell");
    return QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/tarnwell-") + QString::number(::geteuid());
}

// A folder of our own: created 0700 when missing, and refused when it is a
// link, another user's, or open to others (a shared temporary folder may
// hold someone else's trap).
bool OwnFolder(const QString& path, QList<QString>* errors)
{
    const QByteArray name = QFile::encodeName(path);
    // mkdir makes one level only, so the base folder must be passed before the root. A folder that
    // exists already is no error here but has to pass the checks below.
    if (::mkdir(name.constData(), 0700) < 0 && errno != EEXIST) {
        if (errors)
            errors->append(QStringLiteral("Cannot make the folder '") + path + QStringLiteral("': ")
                           + qt_error_string(errno));
        return false;
    }
    struct stat st;
    // lstat looks at a link itself and not at its target. The mask 077 covers group and others:
    // 0700 passes, 0755 leaves 055 and is refused.
    if (::lstat(name.constData(), &st) < 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0) {
        if (errors)
            errors->append(QStringLiteral("The folder '") + path
                           + QStringLiteral("' is not the program's own (a private folder was expected)"));
        return false;
    }
    return true;
}

// The canonical root, or empty when it does not exist.
QString CanonicalRoot()
{
    return QFileInfo(CDVolumesRoot()).canonicalFilePath();
}

TMarker ReadMarker(const QString& folder)
{
    TMarker m;
    QFile file(folder + QLatin1Char('/') + CDTocMarkerName());
    if (file.open(QIODevice::ReadOnly))
        m.FirstLine = QString::fromUtf8(file.read(4096).split('\n').value(0).trimmed());
    QString device;
    QByteArray hash;
    if (ReadCDTocMarker(folder + QStringLiteral("/x"), device, hash)) {
        // In the form the refresh gives its devices, so that plain string comparison finds the
        // drive.
        m.Device = CanonicalCdDeviceString(device);
        m.TocHash = hash;
    }
    return m;
}

// The volume folder that `path` names (itself when it is a folder directly
// under the root, else its folder), canonical; empty when it is on no volume.
QString VolumeFolderOf(const QString& path)
{
    const QString root = CanonicalRoot();
    if (path.isEmpty() || root.isEmpty())
        return QString();
    const QFileInfo info(path);
    QString folder = info.isDir() ? info.canonicalFilePath() : QString();
    // Unless the path is itself a volume folder its parent is tried: "Audio CD/1 Audio Track.aiff"
    // gives "Audio CD". Only one level is climbed. For the root the parent is the base folder,
    // which fails the check below.
    if (folder.isEmpty() || QFileInfo(folder).absolutePath() != root)
        folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || folder == root || QFileInfo(folder).absolutePath() != root)
        return QString();
    return folder;
}

// Deletes a folder with all it holds, going on past failures so that as much as possible goes;
// true only when everything went. The folder must not be a link, since the permission change and
// the listing would follow it. Write permission comes first because volume folders are 0555 and
// their entries could not be removed otherwise.
bool RemoveVolumeFolder(const QString& folder)
{
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir dir(folder);
    bool ok = true;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        // A link to a folder is removed as a link; following it would delete files outside the
        // volume.
        if (info.isDir() && !info.isSymLink())
            ok = RemoveVolumeFolder(path) && ok;
        else
            ok = QFile::remove(path) && ok;
    }
    return QDir().rmdir(folder) && ok;
}

QStringList SimulatedDevices()
{
    QStringList devices;
    // Relative folders are made absolute, because the device string goes into a marker that may be
    // read back from another working directory.
    for (const QString& folder : qEnvironmentVariable("TARNWELL_SIM_CD").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        devices << CanonicalCdDeviceString(QLatin1String(SimCdDevice::kScheme) + QDir(folder).absolutePath());
    return devices;
}

// Fills `disc`, which must come in fresh since tracks are appended. False also when the drive
// cannot be opened or its TOC cannot be read or parsed; the refresh then treats it like an empty
// drive.
bool LookAtDrive(const QString& device, TDisc& disc)
{
    QString error;
    const std::unique_ptr<CdDevice> drive = OpenCdDevice(device, error);
    if (!drive || !drive->HoldsAudioDisc())
        return false;
    QByteArray reply;
    if (!drive->ReadFullToc(reply))
        return false;
    QList<TCDSessionDesc> sessions;
    QList<TCDTrackDesc> tracks;
    QByteArray raw;
    QList<QString> lines;
    if (!ParseCDFullTOC(reply, sessions, tracks, raw, lines) || sessions.isEmpty())
        return false;
    disc.Device = device;
    // Hashed over the reply as it came, just as OpenCdDevice does when it checks a disc against a
    // given hash.
    disc.TocHash = QCryptographicHash::hash(reply, QCryptographicHash::Sha256).toHex();
    for (const TCDTrackDesc& t : tracks)
        if (t.SessionNum == sessions.first().SessionNum && !t.DataTrack)
            disc.AudioTracks.append(t.TrackNum);
    return !disc.AudioTracks.isEmpty();
}

// NewOnly makes an existing file a failure instead of overwriting it. The permissions change last,
// once the bytes are flushed. Empty `bytes` succeed too, as write() then returns 0.
bool WriteReadOnly(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size()
           && file.flush() && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// Builds the folder under a staging name and renames it into place, so a
// volume is never seen half made.
bool MakeVolume(const QString& root, const TDisc& disc, QList<QString>* errors)
{
    QDir dir(root);
    QString label;
    // Takes the lowest free number: with "Audio CD" and "Audio CD 3" present, n = 2 gives "Audio
    // CD 2". The caller holds both refresh locks, so no other refresh takes the label meanwhile.
    for (int n = 1; label.isEmpty(); ++n)
        if (!QFileInfo::exists(dir.filePath(CDVolumeLabel(n))))
            label = CDVolumeLabel(n);
    const QString staging = dir.filePath(QLatin1String(kStaging) + QUuid::createUuid().toString(QUuid::WithoutBraces));
    bool ok = dir.mkdir(QFileInfo(staging).fileName());
    for (int track : disc.AudioTracks)
        ok = ok && WriteReadOnly(staging + QLatin1Char('/') + QString::number(track) + QStringLiteral(" Audio Track.aiff"), {});
    ok = ok && WriteReadOnly(staging + QLatin1Char('/') + CDTocMarkerName(),
                             "device=" + disc.Device.toUtf8() + "\ntoc=" + disc.TocHash + "\n");
    // Made read-only only now, since no file could be added afterwards. The rename still works:
    // within one parent it needs write permission on the root, not on the folder being renamed.
    ok = ok && QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    ok = ok && ::rename(QFile::encodeName(staging).constData(), QFile::encodeName(dir.filePath(label)).constData()) == 0;
    if (!ok) {
        if (errors)
            errors->append(QStringLiteral("Cannot make the volume folder of '") + disc.Device + QStringLiteral("'"));
        if (QFileInfo::exists(staging))
            RemoveVolumeFolder(staging);
    }
    return ok;
}

QString EjectFailure(const QString& device, const QString& text)
{
    // ErrorString() gives only text, so the two usual causes are recognised by comparing with the
    // system's own words for them.
    if (text == qt_error_string(EBUSY))
        return QStringLiteral("The drive is busy");
    if (text == qt_error_string(ENOMEDIUM))
        return QStringLiteral("The drive holds no disc");
    return QStringLiteral("Cannot eject the disc in '") + device + QStringLiteral("': ") + text;
}

// Unmounts the data sessions of a drive that are mounted; true when none is
// left mounted.
bool UnmountDataSessions(const QString& device, QList<QString>& errors)
{
    QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountinfo.open(QIODevice::ReadOnly))
        return true;
    QString majorMinor;
    struct stat st;
    // The mount table may name the drive by another path, such as a link to the node; the device
    // number finds it then. When stat fails the string stays empty and only the name counts.
    if (::stat(QFile::encodeName(device).constData(), &st) == 0 && S_ISBLK(st.st_mode))
        majorMinor = QString::number(major(st.st_rdev)) + QLatin1Char(':') + QString::number(minor(st.st_rdev));
    const QStringList mounted = MountPointsOf(mountinfo.readAll(), device, majorMinor);
    if (mounted.isEmpty())
        return true;
    const QString udisksctl = QStandardPaths::findExecutable(QStringLiteral("udisksctl"));
    if (udisksctl.isEmpty()) {
        errors.append(QStringLiteral("The disc's data session is mounted on '") + mounted.first()
                      + QStringLiteral("': unmount it, or install udisks2 to let the program do it"));
        return false;
    }
    QProcess process;
    process.setProgram(udisksctl);
    process.setArguments({QStringLiteral("unmount"), QStringLiteral("--block-device"), device});
    process.start();
    if (!process.waitForFinished(kUnmountTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // Ends a run that timed out; the short wait lets it exit before the QProcess is destroyed.
        process.kill();
        process.waitForFinished(1000);
        errors.append(QStringLiteral("Cannot unmount '") + mounted.first() + QStringLiteral("'")
                      + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return false;
    }
    return true;
}

} // namespace

QString CDVolumeLabel(int n)
{
    return n <= 1 ? QStringLiteral("Audio CD") : QStringLiteral("Audio CD ") + QString::number(n);
}

QString CDVolumesRoot()
{
    return BaseFolder() + QStringLiteral("/Volumes");
}

QStringList CdDriveNames(const QString& sysClassBlock)
{
    QStringList names;
    const QDir dir(sysClassBlock);
    for (const QString& name : dir.entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::System, QDir::Name)) {
        QFile type(dir.filePath(name) + QStringLiteral("/device/type"));
        bool ok = false;
        if (type.open(QIODevice::ReadOnly) && type.read(16).trimmed().toInt(&ok) == kScsiTypeCdrom && ok)
            names << name;
    }
    return names;
}

QStringList MountPointsOf(const QByteArray& mountinfo, const QString& device, const QString& majorMinor)
{
    // Fields: id, parent, major:minor, root, mount point, options, optional
    // fields up to "-", then type, source, super options; spaces and other
    // awkward bytes come as backslash and three octal digits.
    auto decode = [](const QByteArray& field) {
        QByteArray out;
        for (int i = 0; i < field.size(); ++i) {
            // Three characters must follow the backslash: "\040" is octal for 32, a space. What is
            // no octal number below 256 is copied unchanged.
            if (field.at(i) == '\\' && i + 3 < field.size()) {
                bool ok = false;
                const int v = field.mid(i + 1, 3).toInt(&ok, 8);
                if (ok && v < 256) {
                    out.append(char(v));
                    i += 3;
                    continue;
                }
            }
            out.append(field.at(i));
        }
        return QString::fromUtf8(out);
    };
    QStringList points;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        const int dash = f.indexOf("-");
        // Six fixed fields, 0 to 5, stand before the dash, so it comes at 6 or later. In "36 25
        // 11:0 / /mnt ro - iso9660 /dev/sr0 ro" the dash is field 6, the source field 8 and the
        // mount point field 4.
        if (f.size() < 6 || dash < 6 || dash + 2 >= f.size())
            continue;
        const bool same = decode(f.at(dash + 2)) == device
                          || (!majorMinor.isEmpty() && QString::fromLatin1(f.at(2)) == majorMinor);
        if (same)
            points << decode(f.at(4));
    }
    return points;
}

void RefreshCDVolumes(QList<QString>* errors)
{
    const QMutexLocker guard(&gRefreshMutex);
    const QString base = BaseFolder();
    const QString root = CDVolumesRoot();
    if (!OwnFolder(base, errors) || !OwnFolder(root, errors))
        return;
    // Kept in the base folder, not in the root, which holds the volumes. The lock lasts until the
    // return, so through the drive reads as well.
    QLockFile lock(base + QStringLiteral("/volumes.lock"));
    if (!lock.tryLock(kLockTimeoutMs)) {
        if (errors)
            errors->append(QStringLiteral("Another program is updating the CD volumes"));
        return;
    }

    QStringList devices;
    for (const QString& name : CdDriveNames())
        devices << QLatin1String(LinuxCdDevice::kNodePrefix) + name;
    devices << SimulatedDevices();
    devices.removeDuplicates();
    QList<TDisc> discs;
    QStringList held;  // drives read by this process: their folders stay
    for (const QString& device : devices) {
        if (HeldCdDeviceHandles(device) > 0) {
            held << device;
            continue;
        }
        TDisc disc;
        if (LookAtDrive(device, disc))
            discs.append(disc);
    }

    QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = dir.filePath(name);
        if (QFileInfo(folder).isSymLink())
            continue;
        // Left by a refresh that was cut short: with both locks held, no other refresh can be
        // building one now.
        if (name.startsWith(QLatin1String(kStaging))) {
            RemoveVolumeFolder(folder);
            continue;
        }
        const TMarker marker = ReadMarker(folder);
        if (held.contains(marker.Device))
            continue;
        bool keep = false;
        for (TDisc& disc : discs) {
            // Claimed lets one disc keep one folder: of two folders with the same drive and hash,
            // the first in name order stays and the second is removed. A marker that names no
            // drive matches no disc, so its folder goes.
            if (!disc.Claimed && disc.Device == marker.Device && disc.TocHash == marker.TocHash) {
                disc.Claimed = keep = true;
                break;
            }
        }
        if (!keep && !RemoveVolumeFolder(folder) && errors)
            errors->append(QStringLiteral("Cannot remove the volume folder '") + folder + QStringLiteral("'"));
    }
    // Done after the removals, so a changed disc can take over the label its predecessor freed.
    for (const TDisc& disc : discs)
        if (!disc.Claimed)
            MakeVolume(root, disc, errors);
}

// Canonical paths on both sides make a link under the root that leads elsewhere fail. A file
// inside a volume gives false, unlike GetBaseDisk, which takes the folder or a file.
bool IsFileFromCD2(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString root = CanonicalRoot();
    const QString folder = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && !folder.isEmpty() && QFileInfo(folder).isDir() && folder != root
           && QFileInfo(folder).absolutePath() == root
           && QFileInfo::exists(folder + QLatin1Char('/') + CDTocMarkerName());
}

QList<QString> ScanCDDevices()
{
    // Errors are dropped here; after a failed refresh the folders still present are listed as they
    // are.
    RefreshCDVolumes();
    QList<QString> volumes;
    const QString root = CanonicalRoot();
    if (root.isEmpty())
        return volumes;
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        const QString path = dir.filePath(name);
        if (IsFileFromCD2(path))
            volumes << path;
    }
    return volumes;
}

QString GetBaseDisk(const QString& path, QList<QString>& errors)
{
    const QString folder = VolumeFolderOf(path);
    const TMarker marker = folder.isEmpty() ? TMarker() : ReadMarker(folder);
    if (marker.Device.isEmpty()) {
        errors.append(QStringLiteral("Wrong BSD path (GtBDk) '") + marker.FirstLine + QStringLiteral("'"));
        return QString();
    }
    return marker.Device;
}

bool EjectVolume(const QString& volumePath, QList<QString>& errors)
{
    const QString device = GetBaseDisk(volumePath, errors);
    if (device.isEmpty())
        return false;
    // Asked before the open below, which would itself count as a hold, and before anything is
    // unmounted.
    if (HeldCdDeviceHandles(device) > 0) {
        errors.append(QStringLiteral("The disc is being read"));
        return false;
    }
    if (device.startsWith(QLatin1String(LinuxCdDevice::kNodePrefix)) && !UnmountDataSessions(device, errors))
        return false;
    QString error;
    {
        // Closed at the end of this block, which also gives up its hold, before gRefreshMutex is
        // waited for; a refresh starting then no longer takes the drive for held.
        const std::unique_ptr<CdDevice> drive = OpenCdDevice(device, error);
        if (!drive) {
            errors.append(QStringLiteral("Cannot open '") + device + QStringLiteral("': ") + error);
            return false;
        }
        if (!drive->Eject()) {
            errors.append(EjectFailure(device, drive->ErrorString()));
            return false;
        }
    }

    // The folders of this drive go, and only of this one: "/dev/sr1" is not
    // "/dev/sr10".
    const QMutexLocker guard(&gRefreshMutex);
    const QString root = CanonicalRoot();
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString folder = dir.filePath(name);
        if (!QFileInfo(folder).isSymLink() && ReadMarker(folder).Device == device && !RemoveVolumeFolder(folder))
            errors.append(QStringLiteral("Cannot remove the volume folder '") + folder + QStringLiteral("'"));
    }
    // The disc is out by now, so a folder that could not be removed is reported but does not make
    // the eject a failure.
    return true;
}
