#pragma once

#include <QString>
#include <QStringList>

// The rules of the input list that need no window: accepted extensions, the
// add-files dialog's filters, duplicates and the list's order. Any thread.

// "wav", "rf64", "flac", "aiff", "aif", "dsf", "cue", in this order.
QStringList NativeInExtensions();

// Whether the lower-cased suffix of the file name (after its last dot)
// equals one of `accepted` exactly. An extension listed with upper-case
// letters therefore never matches.
bool ExtensionAccepted(const QString& path, const QStringList& accepted);

// The name filters of the add-files dialog: the combined entry
// (`allSupported`, the translated "All supported files (", then "*.ext" for
// every native and every codec extension, separated by blanks, then ")"),
// one entry per native extension except "cue", and one per codec entry
// (display name + " files (*." + extension + ")"). Extensions as given.
QStringList OpenDialogFilters(const QString& allSupported, const QStringList& nativeExts,
                              const QStringList& codecExts, const QStringList& codecNames);

// The list without exact repeats; the first occurrence stays in its place.
QStringList WithoutDuplicates(const QStringList& paths);

// Sorts by UTF-16 code units, case-sensitive ("B" before "a").
void SortByCodeUnits(QStringList& paths);
