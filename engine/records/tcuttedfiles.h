#pragma once

#include "engine/records/tcuetime.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One piece of a larger input (a cue-sheet track or a disc-image track): the
// file to write, the file it is cut from, its tag texts and cue positions.
// An empty text means "not given".
class TCuttedFiles
{
public:
    QString FileName;        // piece file to write
    QString BaseFileName;    // audio file the piece is cut from
    bool Marked = false;     // first-file mark set by the conversion control; only logged
    int TrackNum = -1;
    int TrackTotal = -1;
    QString Title;           // TIT2
    QString Performer;       // TPE1
    QString AlbumPerformer;  // TPE2
    QString Album;           // TALB
    QString Catalog;         // COMM, description "Catalog Number"
    QString Year;            // TYER
    QString Genre;           // TCON
    TCueTime Index00;        // start of the pre-gap
    TCueTime Index01;        // start of the track
    TCueTime End;            // end of the track
    QString ISRC;            // TSRC
};

Q_DECLARE_METATYPE(TCuttedFiles)

using TCutedFilesList = QList<TCuttedFiles>;

// Registers the record and its list under the names queued connections
// carry them by ("TCuttedFiles", "TCutedFilesList"); any thread, any number
// of times.
inline void RegisterCuttedFilesMetaTypes()
{
    qRegisterMetaType<TCuttedFiles>("TCuttedFiles");
    qRegisterMetaType<TCutedFilesList>("TCutedFilesList");
}
