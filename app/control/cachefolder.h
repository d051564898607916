#pragma once

#include <QString>
#include <QStringList>

// The program's own folder for temporary files, inside the cache folder the
// user chose (which may be shared with anything: a home folder, "/tmp"). The
// cleaning rules go by name masks ("*.cue", "in*.wav", "group*" folders), so
// they run only in a folder the program made and marked as its own:
// "<base>/Tarnwell-<n>" holding the marker file ".tarnwell-cache" and the
// lock file ".tarnwell-lock", which the process that uses the folder keeps
// open with an exclusive flock(2). Each running instance takes the first
// such folder nobody holds (a second instance gets its own); the kernel
// drops the lock of a process that ends in any way, and the next instance
// empties its folder and takes it over. A "Tarnwell-<n>" without the marker is someone else's and is passed
// over.
//
// Links are removed as links: nothing is followed out of the folder.
//
// One object per process and base folder; GUI thread.
class TCacheFolder
{
public:
    static constexpr const char* kPrefix = "Tarnwell-";
    static constexpr const char* kMarker = ".tarnwell-cache";
    static constexpr const char* kLock = ".tarnwell-lock";

    TCacheFolder() = default;
    ~TCacheFolder();
    TCacheFolder(const TCacheFolder&) = delete;
    TCacheFolder& operator=(const TCacheFolder&) = delete;

    // Takes the process's folder in `base` (made when missing); the folder
    // already taken when `base` is the same. Empty when none can be made.
    QString Take(const QString& base);
    // Gives the folder up (the lock goes; the files stay until the next
    // instance takes the folder over).
    void Release();
    QString Path() const { return mPath; }

    // The masks of the program's temporary files, in the order they are
    // cleared.
    static const QStringList& Masks();
    // Deletes the files of `folder` itself that match Masks() and removes its
    // sub-folders named "group*" with all they hold.
    static void ClearOwned(const QString& folder);
    // Removes `path` with everything below it; a link is removed as a link.
    // False when something stayed.
    static bool RemoveTree(const QString& path);

private:
    QString mBase;
    QString mPath;
    int mLockFd = -1;
};
