#pragma once

// The web search request of the song-information search: a preset's fixed
// texts (address, search parameter, separator, parameter names, image
// parameter) as typed, and the three tag values encoded as query values.

#include <QString>

struct TSearchRequestParts
{
    QString SearchURL;
    QString SearchParam;
    QString Separator;
    QString PerformerParam;
    QString AlbumParam;
    QString TrackParam;
    QString ImgParam;
    QString Performer; // tag texts, raw
    QString Album;
    QString Track;
    bool UsePerformer = false;
    bool UseAlbum = false;
    bool UseTrack = false;
    bool UseImage = false;
};

// A tag text as a query value: UTF-8 bytes outside A-Z a-z 0-9 - . _ ~ as
// %XX, a blank as "+"; so "&", "#", "%", "=" and "+" cannot cut the query.
QString EncodeQueryValue(const QString& value);

// The request: the address, the search parameter when set, then performer,
// album and track (each only when used and not empty, its parameter name
// first when set), the separator before every piece once a parameter name
// was written, and the image parameter last, without a separator.
QString ComposeSearchRequest(const TSearchRequestParts& parts);
