#include "engine/records/tdomainalbumdata.h"

#include <algorithm>

void TDomainAlbumData::Reset()
{
    Album.clear();
    Catalog.clear();
    Year.clear();
    Performer.clear();
    DiscId.clear();
    Genre.clear();
    ParentFolder.clear();
    WrongData = false;
    Tracks.clear();
}

void TDomainAlbumData::Copy(const TDomainAlbumData &other)
{
    if (this != &other)
        *this = other;
}

namespace {

// The same reading of TrackNumber as TAudioMetatags::operator<.
bool HasTrackNumber(const TAudioMetatags &track)
{
    bool ok = false;
    track.TrackNumber.split(QLatin1Char('/')).value(0).trimmed().toInt(&ok, 10);
    return ok;
}

} // namespace

void TDomainAlbumData::SortTracks()
{
    if (Tracks.isEmpty())
        return;
    // TAudioMetatags::operator< is false whenever a number does not parse, so
    // it is no strict weak order over such records: they are set apart after
    // the numbered ones, which keeps the sort well defined.
    const auto unnumbered = std::stable_partition(Tracks.begin(), Tracks.end(), HasTrackNumber);
    std::sort(Tracks.begin(), unnumbered);
}
