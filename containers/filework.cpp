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

// Linked folders are followed, but every real folder is searched once, so a
// cycle of links ends.
bool FindWithNested(QList<QString>& list, QString folder, const QList<QString>& masks, bool asExtensions,
                    int nested, QSet<QString>& visited)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    list.clear();
    for (const QString& entry : masks) {
        QList<QString> names;
        FindFiles(names, folder, asExtensions ? QStringLiteral("*.") + entry : entry);
        for (const QString& name : names)
            list.append(folder + QLatin1Char('/') + name);
    }
    if (nested == 0)
        return list.isEmpty();
    visited.insert(QFileInfo(folder).canonicalFilePath());
    QList<QString> dirs;
    FindDirs(dirs, folder, QStringLiteral("*"));
    for (const QString& dir : dirs) {
        if (dir == QLatin1String(".") || dir == QLatin1String(".."))
            continue;
        const QString sub = folder + QLatin1Char('/') + dir;
        if (visited.contains(QFileInfo(sub).canonicalFilePath()))
            continue;
        QList<QString> found;
        FindWithNested(found, sub, masks, asExtensions, 1, visited);
        list.append(found);
    }
    return dirs.isEmpty() && list.isEmpty();
}

} // namespace

bool FindFilesWithNestedDirs(QList<QString>& list, QString folder, QList<QString> extensions, int nested)
{
    QSet<QString> visited;
    return FindWithNested(list, folder, extensions, true, nested, visited);
}

bool FindFileMaskWithNestedDirs(QList<QString>& list, QString folder, QList<QString> masks, int nested)
{
    QSet<QString> visited;
    return FindWithNested(list, folder, masks, false, nested, visited);
}

QString ChangeFileExt(QString path, QString extension)
{
    const QFileInfo info(path);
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
    return QLocale().toString(n >> 20);
}

bool SafeDeleteFile(QString folder, QString path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString cache = QFileInfo(folder).canonicalFilePath();
    if (cache.isEmpty())
        return false;
    const QFileInfo target(path);
    const QString name = target.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString parent = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return false;
    const QString cachePrefix = cache.endsWith(QLatin1Char('/')) ? cache : cache + QLatin1Char('/');
    if (!(parent + QLatin1Char('/')).startsWith(cachePrefix))
        return false;
    return QFile::remove(parent + QLatin1Char('/') + name);
}
