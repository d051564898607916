#pragma once

#include <QString>
#include <QStringList>

// Plain-text tags of one track: the LIST/INFO record of a WAV file, one track
// of a CD database album entry, the source of ID3 frames for files that carry
// only INFO tags.
class TAudioMetatags
{
public:
    QString TrackNumber;     // "3" or "3/12"
    QString Performer;
    QString Album;
    QString Genre;
    QString Year;
    QString Date;
    QString Title;
    QString Comment;
    QString Rights;
    QString Subtitle;
    QString AlbumPerformer;
    QString Publisher;
    QString Composer;
    QString Conductor;
    QString ContentGroup;
    QString PartOfSet;
    QString InitialKey;
    QString Bpm;
    QString Language;
    QString EncoderSettings;
    QString EncodedBy;
    float Duration = 0.0f;   // seconds; -1 = no length
    QString Isrc;

    void Reset()
    {
        *this = TAudioMetatags();
        Duration = -1.0f;
    }

    // Leading number of TrackNumber ("3/12" -> 3); -1 when it does not parse.
    int GetTrackNum() const
    {
        int n = -1;
        return ParseTrackNum(n) ? n : -1;
    }

    // True only when both track numbers parse and this one is smaller.
    bool operator<(const TAudioMetatags& other) const
    {
        int a = 0;
        int b = 0;
        return ParseTrackNum(a) && other.ParseTrackNum(b) && a < b;
    }

private:
    bool ParseTrackNum(int& n) const
    {
        bool ok = false;
        n = TrackNumber.split(QLatin1Char('/')).value(0).trimmed().toInt(&ok, 10);
        return ok;
    }
};
