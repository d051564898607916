#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>

// Per-byte read-error map of a ripped audio-CD track. Empty until CD ripping
// fills it; a value type so that it can travel in a queued signal.
class TCDErrorDisplay
{
public:
    explicit TCDErrorDisplay(QObject* parent = nullptr) { Q_UNUSED(parent); }
    // Frees the map; always true.
    bool Destroy()
    {
        mErrorMap.clear();
        return true;
    }
    bool IsEmpty() const { return mErrorMap.isEmpty(); }

private:
    QByteArray mErrorMap;
};

// Session and track entries of the disc being ripped; filled by CD ripping.
struct TCDSessionDesc
{
    int Number = 0;
};
struct TCDTrackDesc
{
    int Number = 0;
    qint64 StartSector = 0;
    qint64 Sectors = 0;
};

Q_DECLARE_METATYPE(TCDErrorDisplay)
