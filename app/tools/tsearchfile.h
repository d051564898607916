#pragma once

// The folder walker of the file search. The search worker owns one, sets it
// up with Create and walks from its own thread; Terminate, from any thread,
// ends the walk, which then returns the paths found before the stop. The
// stop flag is the only state shared between threads (atomic, no lock).
//
// Order of a walk's result: for each folder its matching files grouped by
// extension in the order of the extension list (names ignoring case within a
// group; an extension listed twice in two letter cases lists its files
// twice), then its sub-folders' results in name order, depth first. Hidden
// files and folders are not found; linked folders are followed, each real
// folder once, so a cycle of links ends.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class TSearchFile : public QObject
{
    Q_OBJECT

public:
    struct TParams
    {
        QString RootDir;        // kept; the walk takes its folder as an argument
        QStringList Extensions; // without the dot
        bool NestedDirs = false;
    };

    explicit TSearchFile(QObject* parent = nullptr);
    ~TSearchFile() override;

    // Takes the request and clears the stop flag. Always true.
    bool Create(TParams params);
    // Ask the walk to stop; any thread.
    void Terminate();
    bool Destroy();
    bool IsStopped() const { return mStop.load(); }

    // Bare names of the folder's files (or sub-folders, "." and ".."
    // included) matching the mask, sorted ignoring case. False at once,
    // listing nothing, after a stop.
    bool FindFiles(QList<QString>& list, QString folder, QString mask);
    bool FindDirs(QList<QString>& list, QString folder, QString mask);
    // Replaces `list` with the paths of the walk below `folder` (one trailing
    // separator dropped; "/" stays "/"), emitting ShowCurrentDir for every
    // folder entered. False when stopped; `list` then holds the paths found
    // before the stop.
    bool FindFilesWithNestedDirs(QList<QString>& list, QString folder);
    // The same walk with whole name masks, without the progress signal.
    bool FindFileMaskWithNestedDirs(QList<QString>& list, QString folder, QList<QString> masks);

signals:
    // "Found files: <files found so far in this walk> - <folder>"; emitted
    // in the walking thread.
    void ShowCurrentDir(QString Dir);

private:
    QString mRootDir;
    QStringList mExtensions;
    bool mNestedDirs = false;
    std::atomic<bool> mStop{false};
};
