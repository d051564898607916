/*
 * Gets a disc's full TOC from a drive and passes it to ParseCDFullTOC. The overload with a path
 * picks the drive, either the one given or the one the marker names, and the overload with a
 * reference does the read. A TOC hash from the marker, if there is one, travels along and must
 * match the reply before parsing starts.
 */
#include "platform/cd/readcdtoc.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// The marker is a few dozen bytes; more is not a marker.
constexpr qint64 kMarkerBytesMax = 4096;

} // namespace

bool ReadCDTocMarker(const QString& path, QString& deviceString, QByteArray& tocHash)
{
    deviceString.clear();
    tocHash.clear();
    // The marker is looked for beside `path`: "/x/disc/01.wav" leads to "/x/disc/.TOC.plist".
    QFile file(QFileInfo(path).absolutePath() + QLatin1Char('/') + CDTocMarkerName());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(kMarkerBytesMax).split('\n');
    const QByteArray devicePrefix("device=");
    const QByteArray tocPrefix("toc=");
    const QByteArray first = lines.value(0).trimmed();
    if (!first.startsWith(devicePrefix))
        return false;
    deviceString = QString::fromUtf8(first.mid(devicePrefix.size()));
    const QByteArray second = lines.value(1).trimmed();
    // This line is optional; without it tocHash stays empty and the reply is not compared. Lower
    // case is needed because toHex gives lower-case digits.
    if (second.startsWith(tocPrefix))
        tocHash = second.mid(tocPrefix.size()).toLower();
    return !deviceString.isEmpty();
}

bool ReadCDTOC(CdDevice& device, QList<TCDSessionDesc>& sessions, QList<TCDTrackDesc>& tracks, QByteArray& rawTOC,
               QList<QString>& messages, const TCDTocOptions& options, const QByteArray& tocHash)
{
    if (options.RawTOC)
        rawTOC.clear();
    QByteArray reply;
    if (!device.ReadFullToc(reply)) {
        options.Put(messages, QStringLiteral("read TOC failed: ") + device.ErrorString());
        return false;
    }
    // Compared before parsing, so another disc adds nothing to the lists. The hash covers the
    // reply byte for byte.
    if (!tocHash.isEmpty() && QCryptographicHash::hash(reply, QCryptographicHash::Sha256).toHex() != tocHash) {
        options.Put(messages, QStringLiteral("read TOC failed: ") + qt_error_string(EMEDIUMTYPE));
        return false;
    }
    return ParseCDFullTOC(reply, sessions, tracks, rawTOC, messages, options);
}

bool ReadCDTOC(CdDevice* device, const QString& path, QList<TCDSessionDesc>& sessions, QList<TCDTrackDesc>& tracks,
               QByteArray& rawTOC, QList<QString>& messages)
{
    // Cleared up front, because a bad marker or a failed open returns before the other overload is
    // reached.
    rawTOC.clear();
    if (device)
        return ReadCDTOC(*device, sessions, tracks, rawTOC, messages, TCDTocOptions::Worker());

    QString deviceString;
    QByteArray tocHash;
    if (!ReadCDTocMarker(path, deviceString, tocHash)) {
        messages.append(QStringLiteral("Wrong BSD path '") + deviceString + QStringLiteral("'"));
        return false;
    }
    messages.append(QStringLiteral("Open device '") + deviceString + QStringLiteral("'"));
    QString error;
    // The hash goes to the open and to the read, so the very reply that gets parsed is checked.
    const std::unique_ptr<CdDevice> opened = OpenCdDevice(deviceString, error, tocHash);
    if (!opened) {
        messages.append(QStringLiteral("Impossibly open device '") + deviceString + QStringLiteral("': ") + error);
        return false;
    }
    return ReadCDTOC(*opened, sessions, tracks, rawTOC, messages, TCDTocOptions::Worker(), tocHash);
}
