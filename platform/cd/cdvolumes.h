#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Audio CDs as volume folders. Linux mounts no audio CD, so the program
// presents each disc itself: under the root (CDVolumesRoot) one folder per
// disc, "Audio CD", "Audio CD 2", ... (never named from the disc's text),
// holding an empty placeholder "N Audio Track.aiff" per audio track of the
// first session and the marker ".TOC.plist" that names the drive and the
// disc (readcdtoc.h). Files are read-only (0444), the folder 0555.
//
// The discs are looked for in the drives of this machine (every
// /sys/class/block/sr* of SCSI type 5) and in the simulated drives that
// TARNWELL_SIM_CD names (folders separated by ':'). Nothing watches the
// drives: the folders follow them when ScanCDDevices runs.

// $XDG_RUNTIME_DIR/tarnwell/Volumes; without XDG_RUNTIME_DIR the same under
// the temporary folder in "tarnwell-<uid>". Only the path: nothing is created.
QString CDVolumesRoot();

// Brings the folders in line with the drives: a folder for every disc that
// has none, and away with the folders whose drive is empty or holds another
// disc (its TOC digest differs). The folders of a drive that this process
// holds open (a rip) stay as they are. Failures go to `errors` in words.
void RefreshCDVolumes(QList<QString>* errors = nullptr);

// `path` is a folder directly under the root that holds a marker.
bool IsFileFromCD2(const QString& path);

// Refreshes, then the volume folders (full paths), in name order ignoring case.
QList<QString> ScanCDDevices();

// The device string of the volume that `path` names (the volume folder or a
// file in it), from its marker: "/dev/srN" or "sim:<folder>". Empty, with
// "Wrong BSD path (GtBDk) '" + the marker's first line + "'" appended to
// `errors`, when the path is on no volume or its marker names no drive.
QString GetBaseDisk(const QString& path, QList<QString>& errors);

// Ejects the disc of a volume: a mounted data session of the drive is
// unmounted first (udisksctl), then the door is unlocked and the disc
// ejected; then the volume folders of that very drive go. False with the
// reason in words in `errors`; a drive this process is reading from is
// left alone ("The disc is being read").
bool EjectVolume(const QString& volumePath, QList<QString>& errors);

// ---- Pieces of the above that read the system's files, given as text here.

// Names of the CD drives ("sr0", ...) in `sysClassBlock`: every sr* entry
// whose device/type holds SCSI type 5, in name order.
QStringList CdDriveNames(const QString& sysClassBlock = QStringLiteral("/sys/class/block"));

// Mount points in a /proc/self/mountinfo text of the file systems mounted
// from exactly `device` ("/dev/sr1" is not "/dev/sr10"), or from the node
// whose "major:minor" is `majorMinor` when that is not empty. Octal escapes
// of the text are decoded.
QStringList MountPointsOf(const QByteArray& mountinfo, const QString& device, const QString& majorMinor = QString());

// "Audio CD" for n = 1, "Audio CD <n>" after.
QString CDVolumeLabel(int n);
