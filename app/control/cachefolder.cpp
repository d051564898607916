/*
 * Gives each running instance a numbered cache folder of its own below a base folder. Take() walks
 * the numbers and keeps the first folder it can mark and lock; the marker file tells the program's
 * folders from foreign ones, and the lock tells used from abandoned ones. The open lock descriptor
 * is the claim, and Release() gives it up without deleting files. ClearOwned() and RemoveTree() do
 * the deleting and treat links as links.
 */
#include "app/control/cachefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// An open descriptor holding the exclusive lock of `path`, or -1 when
// another holds it or the file cannot be opened.
int LockExclusive(const QString& path)
{
    // O_CLOEXEC keeps started programs from inheriting the descriptor, which would hold the lock
    // beyond this process. O_NOFOLLOW refuses a lock file that is a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // Does not wait: a folder in use fails at once and Take() tries the next number. The system
    // drops the lock when the process ends, even after a crash.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TCacheFolder::~TCacheFolder()
{
    Release();
}

void TCacheFolder::Release()
{
    // Closing the descriptor releases the lock, and from then on another instance may take and
    // empty the folder.
    if (mLockFd >= 0)
        ::close(mLockFd);
    mLockFd = -1;
    mBase.clear();
    mPath.clear();
}

// Returns the folder of this instance, or an empty string when the base is empty, cannot be
// created, or none of the numbers 1 to 999 is available.
QString TCacheFolder::Take(const QString& base)
{
    if (base.isEmpty())
        return QString();
    const QString cleanBase = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
    // A repeated call with the same base keeps the folder. If its marker has vanished, the claim
    // is given up and the search starts again.
    if (mLockFd >= 0 && cleanBase == mBase && QFileInfo(mPath + QLatin1Char('/') + QLatin1String(kMarker)).exists())
        return mPath;
    Release();
    if (!QDir().mkpath(cleanBase))
        return QString();
    for (int n = 1; n < 1000; ++n) {
        const QString path = cleanBase + QLatin1Char('/') + QLatin1String(kPrefix) + QString::number(n);
        const QFileInfo info(path);
        const QString marker = path + QLatin1Char('/') + QLatin1String(kMarker);
        bool fresh = false;
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            continue;
        if (!info.exists()) {
            // mkdir fails if another instance created the folder since the test above, and then
            // the next number is tried.
            if (!QDir().mkdir(path))
                continue;
            QFile mark(marker);
            if (!mark.open(QIODevice::WriteOnly))
                continue;
            mark.close();
            fresh = true;
        } else if (!QFileInfo(marker).isFile()) {
            continue;   // not ours
        }
        const int lock = LockExclusive(path + QLatin1Char('/') + QLatin1String(kLock));
        if (lock < 0)
            continue;
        if (!fresh) {
            // Left by an instance that ended without cleaning: all of it is
            // temporary.
            const QFileInfoList entries =
                QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo& entry : entries)
                if (entry.fileName() != QLatin1String(kMarker) && entry.fileName() != QLatin1String(kLock))
                    RemoveTree(entry.filePath());
        }
        mLockFd = lock;
        mBase = cleanBase;
        mPath = path;
        return mPath;
    }
    return QString();
}

const QStringList& TCacheFolder::Masks()
{
    static const QStringList kMasks{
        QStringLiteral("*.cue"),        QStringLiteral("in*.dsf"),      QStringLiteral("in*.txt"),
        QStringLiteral("in*.png"),      QStringLiteral("in*.jpg"),      QStringLiteral("in*.tiff"),
        QStringLiteral("in*.gif"),      QStringLiteral("in*.aiff"),     QStringLiteral("metadata.txt"),
        QStringLiteral("in*.wav"),      QStringLiteral("out*.wav"),     QStringLiteral("in*.cddb"),
        QStringLiteral("in*.cdindex"),  QStringLiteral("audio*.cddb"),  QStringLiteral("audio*.cdindex"),
        QStringLiteral("audio*.inf"),   QStringLiteral("lnc*.cmd"),     QStringLiteral("albart*.*"),
        QStringLiteral("outtmp*.*"),    QStringLiteral("outthrtmp*.*"), QStringLiteral("group*.iso")};
    return kMasks;
}

// Deletes only what matches the masks, plus whole folders named "group*"; other files in the
// folder stay.
void TCacheFolder::ClearOwned(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QString& mask : Masks()) {
        const QFileInfoList files = dir.entryInfoList({mask}, QDir::Files | QDir::System | QDir::Hidden);
        for (const QFileInfo& file : files)
            QFile::remove(file.filePath());
    }
    // Links named like the masks (to files or folders) go as links.
    const QFileInfoList links = dir.entryInfoList(Masks(), QDir::AllEntries | QDir::System | QDir::Hidden);
    for (const QFileInfo& link : links)
        if (link.isSymLink())
            QFile::remove(link.filePath());
    const QFileInfoList groups =
        dir.entryInfoList({QStringLiteral("group*")}, QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& group : groups)
        RemoveTree(group.filePath());
}

// Deletes a file, link or whole folder. A link is removed itself and its target is left alone; a
// path that does not exist counts as removed.
bool TCacheFolder::RemoveTree(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path) || (!info.exists() && !info.isSymLink());
    bool all = true;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The recursive call stands before "&& all", so one failure does not keep the remaining
    // entries from being deleted.
    for (const QFileInfo& entry : entries)
        all = RemoveTree(entry.filePath()) && all;
    return QDir().rmdir(path) && all;
}
