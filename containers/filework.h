#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// File-system helpers used all over the program. Stateless; any thread.

// Bare names of the files in `folder` matching `mask`, sorted by name
// ignoring case; hidden entries are not listed. Always true.
bool FindFiles(QList<QString>& list, QString folder, QString mask);
// The same for sub-folders ("." and ".." included when the mask matches).
bool FindDirs(QList<QString>& list, QString folder, QString mask);
// Paths folder/name of the files with the given extensions, files of a
// folder before those of its sub-folders; nested != 0 descends. True only
// when nothing was found and (nested) the folder could not be listed.
bool FindFilesWithNestedDirs(QList<QString>& list, QString folder, QList<QString> extensions, int nested);
// As FindFilesWithNestedDirs with whole name masks ("cover.jpg", "*.png").
bool FindFileMaskWithNestedDirs(QList<QString>& list, QString folder, QList<QString> masks, int nested);

// What a caller of WalkNestedDirs adds to the walk above. Either may be
// empty; both are called in the walking thread.
struct TFindWalkHooks
{
    // Asked before every folder and every listing; true ends the walk, which
    // then unwinds without listing anything more.
    std::function<bool()> Stop;
    // Called on entering a folder (its text without a trailing separator)
    // with the number of files the walk has found so far.
    std::function<void(const QString& folder, qsizetype foundSoFar)> EnterFolder;
};
// The walk of FindFilesWithNestedDirs (asExtensions) or
// FindFileMaskWithNestedDirs with the hooks; the root "/" is walked as "/".
// False when the stop ended it; `list` then holds what was found before.
bool WalkNestedDirs(QList<QString>& list, QString folder, QList<QString> masks, bool asExtensions, bool nested,
                    const TFindWalkHooks& hooks);

// folder + "/" + complete base name + "." + extension.
QString ChangeFileExt(QString path, QString extension);
// 0 wav, 1 flac, 2 aiff/aif, 3 dsf, 4 dff, 5 cda, 6 rf64, -1 anything else.
int GetFileType(QString path);
// Bytes available on the volume holding the path's folder; -1 when unknown.
qint64 GetFreeSpaceByFile(QString path);
// Whole MiB of GetFreeSpaceByFile in the default locale, or "???".
QString GetFreeSpaceByFileStr_MByte(QString path);
// Removes `path` only when its real (link-resolved) parent folder lies inside
// the real `folder`. The file name itself is not resolved, so a link is
// removed as a link and never its target.
bool SafeDeleteFile(QString folder, QString path);
