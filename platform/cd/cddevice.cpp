#include "platform/cd/cddevice.h"

#include "platform/cd/simcddevice.h"

#include <cerrno>

int CdDevice::SectorBytes(int areas)
{
    switch (areas) {
    case AreaUserData: return kUserDataBytes;
    case AreaUserData | AreaErrorFlags: return kUserDataBytes + kErrorFlagsBytes;
    default: return 0;
    }
}

std::unique_ptr<CdDevice> OpenCdDevice(const QString& deviceString, QString& error)
{
    const QLatin1String sim(SimCdDevice::kScheme);
    if (deviceString.startsWith(sim))
        return SimCdDevice::Open(deviceString.mid(sim.size()), error);
    error = qt_error_string(ENODEV);
    return nullptr;
}
