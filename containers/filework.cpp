/*
 * Lists files by mask, optionally down through sub-folders, and answers small questions about
 * paths: file type, renamed extension, free space, deletion inside a given folder. The three
 * public walks differ only in the TNestedWalk they fill in, and FindWithNested does the work for
 * all of them. It calls itself per sub-folder with that one walk object, so visited folders and
 * the running count span the whole tree while each level builds its own list.
 */
#include "containers/filework.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStorageInfo>

bool FindFiles(QList<QString>& list, QString folder, QString mask)
{
    list = QDir(folder).entryList(QStringList{mask}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return true;
}

bool FindDirs(QList<QString>& list, QString folder, QString mask)
{
    list = QDir(folder).entryList(QStringList{mask}, QDir::Dirs, QDir::Name | QDir::IgnoreCase);
    return true;
}

namespace {

// One walk's fixed inputs and running state.
struct TNestedWalk
{
    // Refers to the public function's by-value parameter, so a walk must not outlive that call.
    const QList<QString>& Masks;
    bool AsExtensions;
    const TFindWalkHooks* Hooks; // null: the free functions' plain walk
    QSet<QString> Visited;
    qsizetype Found = 0;

    bool Stopped() const { return Hooks && Hooks->Stop && Hooks->Stop(); }
};

// Linked folders are followed, but every real folder is searched once, so a
// cycle of links ends.
bool FindWithNested(QList<QString>& list, QString folder, int nested, TNestedWalk& walk)
{
    if (walk.Stopped())
        return false;
    // The root folder alone keeps its separator: without it the text would
    // name the working folder.
    const bool root = walk.Hooks && folder == QLatin1String("/");
    if (!root && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    const QString prefix = root ? QStringLiteral("/") : folder + QLatin1Char('/');
    if (walk.Hooks && walk.Hooks->EnterFolder)
        walk.Hooks->EnterFolder(folder, walk.Found);
    // Drops whatever the caller had in the list, which is why the recursion passes a fresh list
    // and appends it afterwards.
    list.clear();
    for (const QString& entry : walk.Masks) {
        if (walk.Stopped())
            return false;
        QList<QString> names;
        // The extension "wav" becomes "*.wav", which also matches "A.WAV" since QDir filters
        // ignore case by default. Results are grouped by mask, and a name matching two masks is
        // listed and counted twice.
        FindFiles(names, folder, walk.AsExtensions ? QStringLiteral("*.") + entry : entry);
        for (const QString& name : names)
            list.append(prefix + name);
        walk.Found += names.size();
    }
    if (nested == 0)
        return list.isEmpty();
    // Recorded before descending, so a link below that leads back here is already known and
    // skipped.
    walk.Visited.insert(QFileInfo(folder).canonicalFilePath());
    if (walk.Stopped())
        return false;
    QList<QString> dirs;
    FindDirs(dirs, folder, QStringLiteral("*"));
    for (const QString& dir : dirs) {
        // Following ".." would climb out of the tree the walk started in.
        if (dir == QLatin1String(".") || dir == QLatin1String(".."))
            continue;
        if (walk.Stopped())
            return false;
        const QString sub = prefix + dir;
        if (walk.Visited.contains(QFileInfo(sub).canonicalFilePath()))
            continue;
        QList<QString> found;
        // The result is ignored: after a stop, the partial list is still kept.
        FindWithNested(found, sub, 1, walk);
        list.append(found);
    }
    return dirs.isEmpty() && list.isEmpty();
}

} // namespace

bool FindFilesWithNestedDirs(QList<QString>& list, QString folder, QList<QString> extensions, int nested)
{
    TNestedWalk walk{extensions, true, nullptr, {}, 0};
    return FindWithNested(list, folder, nested, walk);
}

bool FindFileMaskWithNestedDirs(QList<QString>& list, QString folder, QList<QString> masks, int nested)
{
    TNestedWalk walk{masks, false, nullptr, {}, 0};
    return FindWithNested(list, folder, nested, walk);
}

bool WalkNestedDirs(QList<QString>& list, QString folder, QList<QString> masks, bool asExtensions, bool nested,
                    const TFindWalkHooks& hooks)
{
    TNestedWalk walk{masks, asExtensions, &hooks, {}, 0};
    FindWithNested(list, folder, nested ? 1 : 0, walk);
    // Asks the hook again rather than using the walk's result, so Stop must stay true once it has
    // returned true.
    return !walk.Stopped();
}

QString ChangeFileExt(QString path, QString extension)
{
    const QFileInfo info(path);
    // Only the last suffix is replaced: "a/b.c.wav" with "flac" gives "a/b.c.flac". A bare "x.wav"
    // gives "./x.flac".
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

int GetFileType(QString path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("flac"))
        return 1;
    if (suffix == QLatin1String("aiff") || suffix == QLatin1String("aif"))
        return 2;
    if (suffix == QLatin1String("dsf"))
        return 3;
    if (suffix == QLatin1String("dff"))
        return 4;
    if (suffix == QLatin1String("wav"))
        return 0;
    if (suffix == QLatin1String("rf64"))
        return 6;
    if (suffix == QLatin1String("cda"))
        return 5;
    return -1;
}

qint64 GetFreeSpaceByFile(QString path)
{
    const QStorageInfo storage(QDir(QFileInfo(path).absolutePath()));
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

QString GetFreeSpaceByFileStr_MByte(QString path)
{
    const qint64 n = GetFreeSpaceByFile(path);
    if (n < 0)
        return QStringLiteral("???");
    // The shift rounds down: 5,767,168 bytes (5.5 MiB) shows as 5.
    return QLocale().toString(n >> 20);
}

bool SafeDeleteFile(QString folder, QString path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString cache = QFileInfo(folder).canonicalFilePath();
    // An unresolvable folder yields an empty string; the prefix below would then be "/" and match
    // every parent.
    if (cache.isEmpty())
        return false;
    const QFileInfo target(path);
    const QString name = target.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString parent = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return false;
    // The closing slash keeps "/tmp/cache2" from passing as inside "/tmp/cache", and adding one to
    // the parent lets files directly in the folder match.
    const QString cachePrefix = cache.endsWith(QLatin1Char('/')) ? cache : cache + QLatin1Char('/');
    if (!(parent + QLatin1Char('/')).startsWith(cachePrefix))
        return false;
    return QFile::remove(parent + QLatin1Char('/') + name);
}
