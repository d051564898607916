#pragma once

#include "engine/records/tcdsessiondesc.h"
#include "engine/records/tcdtrackdesc.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class CdDevice;

// True when the folder that holds `path` exists (the absolute folder of the
// path; the file itself need not exist). An empty path has no folder.
bool LunettaFolderOfPathExists(const QString& path);

// Reads the table of contents of the disc whose volume folder holds a given
// path. The volume folder's marker names the drive ("/dev/srN" or
// "sim:<folder>"); the drive is opened for the read and closed after it.
// Diagnostics go out one by one through LogMessage_sig with a null
// date-time; nothing here prints.
class TCDRipper : public QObject
{
    Q_OBJECT

public:
    // Create reads nothing from it.
    struct TParams
    {
    };

    explicit TCDRipper(QObject* parent = nullptr);
    ~TCDRipper() override;

    // False when already ready.
    bool Create(TParams& params);
    bool Destroy();
    void Terminate();

    // True when mSessions and mTracks have been filled from the disc whose
    // volume folder holds `path`.
    bool ReadTOCofCD(const QString& path);
    // The full-TOC read from an open drive through the shared parser with the
    // tool's options. A non-empty `tocHash` (the marker's) must match the
    // drive's reply, or the drive holds another disc than the folder's.
    bool ReadCDTOC(CdDevice& device, const QByteArray& tocHash = QByteArray());

    const QList<TCDSessionDesc>& Sessions() const { return mSessions; }
    const QList<TCDTrackDesc>& Tracks() const { return mTracks; }

signals:
    void LogMessage_sig(QString Message, QDateTime DateTime);

private:
    bool mReady = false;
    bool mTerminate = false;
    QList<TCDSessionDesc> mSessions;
    QList<TCDTrackDesc> mTracks;
};
