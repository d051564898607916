/*
 * Turns a path on a disc's volume into session and track lists. ReadTOCofCD checks the folder,
 * takes the drive name and TOC hash from the marker, opens the drive and passes it to the member
 * ReadCDTOC, which fills the lists through the shared parser. Create must have succeeded first,
 * and a failed step logs a message and returns false.
 */
#include "lunetta/tcdripper.h"

#include "platform/cd/cddevice.h"
#include "platform/cd/readcdtoc.h"

#include <QFileInfo>

bool LunettaFolderOfPathExists(const QString& path)
{
    // The inner QFileInfo drops the last path component and resolves a relative path against the
    // current directory: "/mnt/cd/x.toc" tests "/mnt/cd".
    return !path.isEmpty() && QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

TCDRipper::TCDRipper(QObject* parent) : QObject(parent)
{
}

TCDRipper::~TCDRipper()
{
    mReady = false;
    mTerminate = true;
}

bool TCDRipper::Create(TParams&)
{
    // A second Create fails until Destroy has cleared mReady.
    if (mReady)
        return false;
    mTerminate = false;
    mReady = true;
    return true;
}

bool TCDRipper::Destroy()
{
    mReady = false;
    mTerminate = true;
    return true;
}

void TCDRipper::Terminate()
{
    if (mReady)
        mTerminate = true;
}

bool TCDRipper::ReadTOCofCD(const QString& path)
{
    if (!mReady) {
        emit LogMessage_sig(QStringLiteral("Read TOC create error"), QDateTime());
        return false;
    }
    if (!LunettaFolderOfPathExists(path)) {
        emit LogMessage_sig(QStringLiteral("Wrong source path '") + path + QLatin1Char('\''), QDateTime());
        return false;
    }
    // The volume folder's marker stands where a device lookup of the mount
    // would be: it names the drive and the disc it was made for.
    QString deviceString;
    QByteArray tocHash;
    if (!ReadCDTocMarker(path, deviceString, tocHash)) {
        emit LogMessage_sig(QStringLiteral("Wrong BSD path '") + deviceString + QLatin1Char('\''), QDateTime());
        return false;
    }
    QString error;
    // Owned by this function, so the drive object is released on every return below.
    const std::unique_ptr<CdDevice> device = OpenCdDevice(deviceString, error);
    if (!device) {
        emit LogMessage_sig(QStringLiteral("Impossibly open device '") + deviceString + QLatin1Char('\''), QDateTime());
        return false;
    }
    if (!ReadCDTOC(*device, tocHash)) {
        emit LogMessage_sig(QStringLiteral("Impossibly read TOC"), QDateTime());
        return false;
    }
    return true;
}

bool TCDRipper::ReadCDTOC(CdDevice& device, const QByteArray& tocHash)
{
    QByteArray rawTOC;
    QList<QString> unused;
    const TCDTocOptions options = TCDTocOptions::Tool(
        [this](const QString& message, const QDateTime& dateTime) { emit LogMessage_sig(message, dateTime); });
    // The leading "::" selects the shared parser; without it the name would resolve to this
    // member.
    return ::ReadCDTOC(device, mSessions, mTracks, rawTOC, unused, options, tocHash);
}
