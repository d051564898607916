#pragma once

#include <QString>
#include <QStringList>

// Where the output of an input goes: pure string work on paths, nothing is
// created or looked up but whether the input is a CD track. Any thread.
//
// OutDir is the output-folder text: empty (a folder named like the input's
// own folder, inside it), relative (below the input's folder) or absolute.
// With an absolute OutDir, SaveStruct rebuilds the input's whole folder path
// below it (not for CD tracks, which go straight into OutDir) and SaveName
// puts the output into a folder named like the input's own folder.

// The output folder of `In`; `Out` is emptied. Empty when OutDir is empty
// and `In` lies directly below the root.
QString OutputFolderOf(QString In, QString OutDir, bool SaveStruct, bool SaveName, QString& Out);
// The output file of `In`: its folder, "/", the input's file name with the
// extension replaced by Ext.
QString OutputFileOf(QString In, QString OutDir, bool SaveStruct, bool SaveName, QString Ext, QString& Out);

// Drops from `Paths` every input that is the output another listed input
// would get (case-sensitive, exact); an input that would be its own output
// stays. The order of the others is kept. Linear in the list's length.
void RemoveOutputsOfInputs(QStringList& Paths, QString OutDir, bool SaveStructDir, bool SaveNameDir,
                           QString OutFormat);
