#pragma once

#include "engine/records/tdomainalbumdata.h"

#include <QHash>
#include <QMutex>
#include <QString>

// The CD database entries of one run, one per disc: what the first track of
// a disc found (or that it found nothing) is what every later track of that
// disc takes. Workers read and fill it while they hold the CD lock, which
// orders their lookups, so a later track sees an earlier one's answer
// whatever the window's thread is doing; the answers the workers also send
// each other through the window arrive too late for that.
//
// Safe from any thread; the lock is taken alone (after the CD lock).
class TCDAlbumRegister
{
public:
    // The entry of the disc whose volume folder is `discFolder`, if any.
    bool Find(const QString& discFolder, TDomainAlbumData& entry) const;
    // Keeps `entry` for its ParentFolder unless that disc has one already
    // (the first answer holds for the whole run).
    void Put(const TDomainAlbumData& entry);

private:
    static QString Key(const QString& discFolder);

    mutable QMutex mMutex;
    QHash<QString, TDomainAlbumData> mEntries;
};
