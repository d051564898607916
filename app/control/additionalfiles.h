#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The files that belong with the music (covers, booklets, notes), copied by
// name masks from the folders of a run's inputs into their output folders
// once the run has written its outputs. GUI thread; blocks while it copies.

// The masks of a filter text: split at ";", empty pieces dropped, kept as
// written (no trimming, no case folding).
QStringList CopyAddFilesFilter(const QString& Filter);

struct TAdditionalFilesRequest
{
    // The run's inputs as the user listed them (audio file, cue sheet or
    // disc image), one per converted file, in order.
    QStringList OriginalFiles;
    QString Filter;
    // Disc images extract their outputs into their own folder: their
    // folders are no source.
    bool ExtractFileToISODir = false;
    // The output folder of an input file (the window's output-path rule).
    std::function<QString(const QString&)> OutputFolderOf;
};

// Copies every file of the source folders (and of the folders nested in
// them) that a mask names to the same place below the folder's output
// folder; an existing target is never overwritten. The output folders'
// own trees are not searched: a relative output folder lies inside its
// source folder, and what an earlier run copied there is no source. Returns
// the failures as log lines (HTML, names escaped), in order.
QStringList CopyAdditionalFilesOf(const TAdditionalFilesRequest& Request);
