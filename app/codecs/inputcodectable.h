// Stand-in until the codec round reads and writes both codec tables whole: the input table's least fields.
#pragma once

#include "engine/records/tadditionalextensions.h"

#include <QList>
#include <QString>

// Reads the input codec table, an INI file with one group per file
// extension an external decoder serves: "NameExtension" (lower-cased),
// "NameExtensionDisplayed", "ExeName" and "Params". A group without a
// program or without a parameter template is left out. Groups come in the
// order the settings reader lists them. A file that cannot be read gives an
// empty table.
QList<TAdditionalExtensions> ReadInputCodecTable(const QString& path);

// True when `path` is a group file: its suffix is not one the program reads
// itself, an entry of `table` serves it (suffixes compared lower-cased) and
// that entry's template holds "%outgroupdir%" or "%itisgroup%" (its decoder
// writes a folder of files).
bool IsGroupFile(const QList<TAdditionalExtensions>& table, const QString& path);

// Makes sure `path` exists: a missing table is copied from `templatePath`
// (the bundled template) and made writable by its owner. False when there
// is neither.
bool EnsureCodecTable(const QString& path, const QString& templatePath);
