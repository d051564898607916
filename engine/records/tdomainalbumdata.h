#pragma once

#include "engine/records/taudiometatags.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One album entry found in the CD database for an audio CD. A value: copies
// share nothing that a later change of one copy could alter.
class TDomainAlbumData
{
public:
    QString Album;        // album title (after the performer / title split)
    QString Catalog;
    QString Year;
    QString Performer;    // album performer
    QString DiscId;       // CDDB disc id as the entry states it
    QString Genre;
    QList<TAudioMetatags> Tracks;  // sorted by track number, numbered number/total
    QString ParentFolder; // mounted CD the entry belongs to; empty: bound to no CD
    bool WrongData = false;  // the lookup failed or was cancelled; only ParentFolder is set

    TDomainAlbumData() = default;
    TDomainAlbumData(const TDomainAlbumData &) = default;
    TDomainAlbumData &operator=(const TDomainAlbumData &) = default;
    ~TDomainAlbumData() = default;

    void Reset();
    void Copy(const TDomainAlbumData &other);
    // Ascending by the leading number of TrackNumber; not stable.
    void SortTracks();
};

Q_DECLARE_METATYPE(TDomainAlbumData)
