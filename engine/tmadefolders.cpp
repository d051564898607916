#include "engine/tmadefolders.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

bool TMadeFolders::MakePath(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The missing part of the path, deepest first; a link or file in the
    // way is not missing.
    QStringList missing;
    while (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
        missing << path;
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    const bool made = QDir().mkpath(folder);
    QMutexLocker lock(&mMutex);
    for (const QString& m : std::as_const(missing))
        if (QFileInfo(m).isDir() && !mMade.contains(m))
            mMade << m;
    return made;
}

QStringList TMadeFolders::RemoveEmpty()
{
    QStringList made;
    {
        QMutexLocker lock(&mMutex);
        made.swap(mMade);
    }
    // A parent is shorter than its children: the longest paths go first.
    std::stable_sort(made.begin(), made.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList removed;
    for (const QString& folder : std::as_const(made)) {
        // rmdir refuses a folder that holds anything.
        const QFileInfo info(folder);
        if (info.isDir() && !info.isSymLink() && QDir().rmdir(folder))
            removed << folder;
    }
    return removed;
}
