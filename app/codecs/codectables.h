#pragma once

// The two codec tables and their INI files. The input table
// ("extensions_in.ini") has one group per file extension an external
// decoder reads; the output table ("extensions_out.ini") one group per
// output format an external encoder writes. The window's members of the same
// names are thin wrappers around these functions.

#include "engine/records/tadditionalextensions.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

// The INI dialect of both table files. Every value is read as one text: the
// text after the first "=", trimmed, with only the double-quote quoting that
// the writer adds undone. Qt's own INI format would read an unquoted comma as
// a list separator and hand back an empty text for a hand-edited
// "Install it, then restart". Group and key names escape as Qt's INI format
// does, so files of either kind read alike.
QSettings::Format CodecTableFormat();

// The sample rates an output entry may list, in Hz, ascending.
const QList<int>& CodecTableSampleRates();

// Parts of `text` between the separators "%%", empty parts kept; an empty
// text gives one empty part.
QList<QString> DecodeStrParamsSemicolonStr(const QString& text);
// The parts of `text` between "%%" that are base-10 integers, in order.
QList<int> DecodeStrParamsSemicolonInt(const QString& text);
// Pads `codes` with empty codes to the length of `rates`; drops rates that
// are not allowed and later repeats of a rate, each with its code; sorts the
// rates ascending, each keeping its code; cuts extra codes. True when a rate
// is left.
bool CheckAndSortSamplerates(QList<int>& rates, QList<QString>& codes);
// Pads `codes` to the length of `labels`; drops later repeats of a label and
// labels holding none of " bit float", " bit" and `asInput`, each with its
// code; then the integer labels (and the "as input" one) sorted by code
// units, followed by the float labels sorted the same way. True when a label
// is left.
bool CheckAndSortBitDepth(QList<QString>& labels, QList<QString>& codes, const QString& asInput);

// Appends to `list` the valid output entries among the first 14 groups of
// the table at `path` (a dropped group still counts). `asInput` is the "as
// input" bit-depth caption. A missing or unreadable file adds nothing.
void ReadOutputCodecTable(const QString& path, const QString& asInput, QList<TAdditionalExtensions>& list);

// The input table at `path`: every group with a program and a parameter
// template, in group order. When `isoPrograms` is given, it receives the
// program of every "iso" group that has one, whether or not the group is
// then kept (the program decides the SACD extractor's default options).
QList<TAdditionalExtensions> ReadInputCodecTable(const QString& path, QStringList* isoPrograms = nullptr);

// Write a table to `path` safely: a temporary file beside it is written and
// checked, then renamed over the old file. On failure the old file is left
// as it was, `error` (when given) says why and the result is false. The
// output saver skips entries without a group name (the native formats);
// the input saver writes every entry. The output saver refuses a table
// whose rate or bit-depth codes would not come back from their joined form
// (a code holding "!%%!" or running into it, like "x!%%"): nothing is
// written and `error` names the code.
bool SaveOutputCodecTable(const QString& path, const QList<TAdditionalExtensions>& list, QString* error = nullptr);
bool SaveInputCodecTable(const QString& path, const QList<TAdditionalExtensions>& list, QString* error = nullptr);

// The SACD extractor's default options from the program of an "iso" entry:
// an empty option becomes "-2" (stereo) or "-m" (multichannel) when the
// program's path holds "sacd_extract" in any letter case.
void ApplyIsoProgramDefaults(const QString& program, QString& stereoOption, QString& multiChannelOption);

// True when `path` is a group file: its suffix is not one the program reads
// itself, an entry of `table` serves it (suffixes compared lower-cased) and
// that entry's template holds "%outgroupdir%" or "%itisgroup%" (its decoder
// writes a folder of files).
bool IsGroupFile(const QList<TAdditionalExtensions>& table, const QString& path);

// Makes sure `path` exists: a missing table is copied from `templatePath`
// (the bundled template) and made writable by its owner. False when there
// is neither.
bool EnsureCodecTable(const QString& path, const QString& templatePath);
