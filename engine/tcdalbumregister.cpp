/*
 * Keeps one entry per disc folder in a hash behind a mutex; Put and Find both go through Key, so
 * different spellings of a folder meet.
 */
#include "engine/tcdalbumregister.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

QString TCDAlbumRegister::Key(const QString& discFolder)
{
    // "/cd/a/../b/" and "/cd/b" both give "/cd/b"; symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(discFolder).absoluteFilePath());
}

bool TCDAlbumRegister::Find(const QString& discFolder, TDomainAlbumData& entry) const
{
    if (discFolder.isEmpty())
        return false;
    QMutexLocker lock(&mMutex);
    const auto found = mEntries.constFind(Key(discFolder));
    if (found == mEntries.constEnd())
        return false;
    entry.Copy(found.value());
    return true;
}

void TCDAlbumRegister::Put(const TDomainAlbumData& entry)
{
    if (entry.ParentFolder.isEmpty())
        return;
    QMutexLocker lock(&mMutex);
    const QString key = Key(entry.ParentFolder);
    // QHash::insert alone would replace the earlier entry.
    if (!mEntries.contains(key))
        mEntries.insert(key, entry);
}
