#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// A CD drive as the ripper and the TOC reader use it. One user at a time (the
// worker's CD lock); the object closes its drive when destroyed.
class CdDevice
{
public:
    // Sector areas of ReadCd, bits of the area byte.
    enum : int {
        AreaErrorFlags = 0x02,  // C2 error flags: bit k of flag byte j flags audio byte 8 x j + k
        AreaUserData = 0x10,    // the 2352 audio bytes: 588 stereo frames, 16-bit little-endian, left first
    };
    static constexpr int kUserDataBytes = 2352;
    static constexpr int kErrorFlagsBytes = 294;
    // The full TOC is asked for with a buffer of this size; a reply never holds more.
    static constexpr int kFullTocBytes = 2048;

    // Bytes per sector of an area set, 0 for a set no read supports.
    static int SectorBytes(int areas);

    virtual ~CdDevice();

    // True when a disc the drive can play as audio is in (an audio CD, or a
    // mixed-mode or enhanced CD with audio tracks).
    virtual bool HoldsAudioDisc() = 0;

    // The drive's reply to READ TOC format 2 (every descriptor of every
    // session), exactly the bytes returned, at most kFullTocBytes. False with
    // ErrorString() set when the request fails.
    virtual bool ReadFullToc(QByteArray& reply) = 0;
    // Reads `count` CD-DA sectors from `lba` (sector 0 = start of the program
    // area) with the areas AreaUserData or AreaUserData | AreaErrorFlags into
    // `buffer`, which holds count x SectorBytes(areas) bytes; each sector's
    // audio bytes come first, then its flags. Returns the bytes delivered (a
    // drive may deliver fewer sectors than asked, or none) or -1 with
    // ErrorString() set.
    virtual int ReadCd(qint32 lba, int count, int areas, unsigned char* buffer) = 0;
    // Read speed in kB/s: 176 is single speed, 0xFFFF the drive's fastest.
    virtual bool SetSpeed(int kBps) = 0;
    virtual bool Eject() = 0;
    // The system's text for the last failure.
    virtual QString ErrorString() const = 0;

    // Where the drive's remarks go (such as a drive that gives no C2 error
    // flags); dropped while none is set.
    void SetLog(std::function<void(const QString&)> log) { mLog = std::move(log); }

protected:
    void LogLine(const QString& line) const;

private:
    friend std::unique_ptr<CdDevice> OpenCdDevice(const QString&, QString&, const QByteArray&);
    QString mHeld;  // the device string counted as open by OpenCdDevice
    std::function<void(const QString&)> mLog;
};

// Opens the drive a device string names: "/dev/srN" a drive of this
// machine, "sim:" + absolute folder the simulated drive of that folder.
// Null with the system's error text in `error` when it cannot be opened.
// With `tocHash` (the SHA-256 of a full-TOC reply, lower-case hex, as a
// volume marker keeps it) the drive must hold that very disc: another disc
// fails with "Disc changed in '<device>'", an empty drive with the drive's
// error text.
//
// Every device opened here counts as held until it is destroyed.
std::unique_ptr<CdDevice> OpenCdDevice(const QString& deviceString, QString& error,
                                       const QByteArray& tocHash = QByteArray());

// The devices this process holds open through OpenCdDevice under that
// device string (a rip, a TOC read); a simulated drive's folder is compared
// after cleaning.
int HeldCdDeviceHandles(const QString& deviceString);

// The device string in the form OpenCdDevice counts it: "sim:" folders
// cleaned, everything else unchanged.
QString CanonicalCdDeviceString(const QString& deviceString);
