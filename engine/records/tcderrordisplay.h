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

Q_DECLARE_METATYPE(TCDErrorDisplay)
