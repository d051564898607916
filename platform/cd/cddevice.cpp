/*
 * Opens CD drives by device string and counts the open ones per string. OpenCdDevice brings the
 * string to its canonical form, picks the simulated or the Linux drive, checks the disc against an
 * expected hash if one is given, and only then counts the device. ~CdDevice takes that count back
 * under the same mutex.
 */
#include "platform/cd/cddevice.h"

#include "platform/cd/linuxcddevice.h"
#include "platform/cd/simcddevice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QMutex>

#include <cerrno>

namespace {

QMutex gHeldMutex;
QHash<QString, int> gHeld;  // device string -> open devices, guarded by gHeldMutex

} // namespace

CdDevice::~CdDevice()
{
    // Empty when the device was never counted, as when OpenCdDevice drops it after a failed disc
    // check.
    if (mHeld.isEmpty())
        return;
    const QMutexLocker lock(&gHeldMutex);
    if (--gHeld[mHeld] <= 0)
        gHeld.remove(mHeld);
}

void CdDevice::LogLine(const QString& line) const
{
    if (mLog)
        mLog(line);
}

int CdDevice::SectorBytes(int areas)
{
    switch (areas) {
    case AreaUserData: return kUserDataBytes;
    // 2352 + 294 = 2646 bytes: one flag bit for each audio byte.
    case AreaUserData | AreaErrorFlags: return kUserDataBytes + kErrorFlagsBytes;
    default: return 0;
    }
}

QString CanonicalCdDeviceString(const QString& deviceString)
{
    const QLatin1String sim(SimCdDevice::kScheme);
    // "sim:/a/../b/" becomes "sim:/b"; the bare scheme stays as it is.
    if (deviceString.startsWith(sim) && deviceString.size() > sim.size())
        return sim + QDir::cleanPath(deviceString.mid(sim.size()));
    return deviceString;
}

int HeldCdDeviceHandles(const QString& deviceString)
{
    const QMutexLocker lock(&gHeldMutex);
    return gHeld.value(CanonicalCdDeviceString(deviceString));
}

std::unique_ptr<CdDevice> OpenCdDevice(const QString& deviceString, QString& error, const QByteArray& tocHash)
{
    const QString device = CanonicalCdDeviceString(deviceString);
    const QLatin1String sim(SimCdDevice::kScheme);
    std::unique_ptr<CdDevice> opened;
    if (device.startsWith(sim))
        opened = SimCdDevice::Open(device.mid(sim.size()), error);
    else if (device.startsWith(QLatin1String(LinuxCdDevice::kNodePrefix)))
        opened = LinuxCdDevice::Open(device, error);
    else
        error = qt_error_string(ENODEV);
    if (!opened)
        return nullptr;

    if (!tocHash.isEmpty()) {
        QByteArray reply;
        if (!opened->ReadFullToc(reply)) {
            error = opened->ErrorString();
            return nullptr;
        }
        // toHex() gives lower case, so the caller's hash may come in either case.
        if (QCryptographicHash::hash(reply, QCryptographicHash::Sha256).toHex() != tocHash.toLower()) {
            error = QStringLiteral("Disc changed in '") + device + QStringLiteral("'");
            return nullptr;
        }
    }
    const QMutexLocker lock(&gHeldMutex);
    ++gHeld[device];
    opened->mHeld = device;
    return opened;
}
