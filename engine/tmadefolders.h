#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// The folders one run made for its outputs. The window and the run's
// workers make output folders through it; the run's end removes those of
// them that are empty then (outputs stopped, failed or removed), and no
// other folder: one that existed before the run, or holds anything, stays.
// Every member is safe from any thread; the lock is taken alone.
class TMadeFolders
{
public:
    // QDir::mkpath, noting the folders of the path this call made. True
    // when the folder exists afterwards.
    bool MakePath(const QString& folder);
    // Removes the noted folders that are empty, deepest first, and returns
    // them; forgets every noted folder.
    QStringList RemoveEmpty();

private:
    QMutex mMutex;
    QStringList mMade;  // absolute, clean paths
};
