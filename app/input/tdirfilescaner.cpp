/*
 * Collects the files of a folder that match a list of extensions, on a worker thread, and hands
 * the list over by signal. Create stores the parameters, and run passes the folder to
 * FillFileList, which starts the recursive ScanFolder and then filters the joined result. A stop
 * request is polled between names, extensions and subfolders. A stopped scan emits no Processed,
 * while one that finds nothing still emits it with an empty list.
 */
#include "app/input/tdirfilescaner.h"

#include "app/control/outputpaths.h"
#include "app/input/cueaudiopairing.h"
#include "app/input/inputlistrules.h"
#include "containers/filework.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool HasWildcard(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('['));
}

// The names (in their order) that the name mask "*." + ext would list, case
// ignored: what a listing of the folder per extension would give.
QStringList NamesWithExtension(const QStringList& names, const QString& ext)
{
    const QString mask = QStringLiteral("*.") + ext;
    QStringList matching;
    if (!HasWildcard(ext)) {
        // Dropping the star leaves a plain suffix: "mp3" gives ".mp3", which matches "Song.MP3"
        // but not "songmp3".
        const QString tail = mask.mid(1);
        for (const QString& name : names)
            if (name.endsWith(tail, Qt::CaseInsensitive))
                matching.append(name);
        return matching;
    }
    // The converted pattern is anchored, so the whole name must match: "mp?" takes "a.mp3" but not
    // "a.mp3.bak".
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                     QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : names)
        if (pattern.match(name).hasMatch())
            matching.append(name);
    return matching;
}

QString WithoutTrailingSeparators(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

} // namespace

TDirFileScaner::TDirFileScaner(QObject* parent)
    : TStoppableThread(parent)
{
}

TDirFileScaner::~TDirFileScaner()
{
    Destroy();
    StopAndWait();
}

bool TDirFileScaner::Create(TParams& params)
{
    if (!BeginRequest())
        return false;
    // Copied only once the request is accepted, so a refused call leaves the earlier parameters in
    // place.
    mParams = params;
    return true;
}

bool TDirFileScaner::Destroy()
{
    if (EndRequest() && mParams.ClearFoundOnStop)
        mFoundFiles.clear();
    mRunning = false;
    return true;
}

void TDirFileScaner::Terminate(bool wait)
{
    // The list is cleared only after a waiting stop; without the wait the thread could still be
    // filling it.
    if (AskStop(wait) && wait && mParams.ClearFoundOnStop)
        mFoundFiles.clear();
}

void TDirFileScaner::run()
{
    mRunning = true;
    FillFileList(mParams.Dir);
    mRunning = false;
}

void TDirFileScaner::FillFileList(QString folder)
{
    emit onLogMessage(QStringLiteral("Scan directory started"));
    mFoundFiles.clear();
    QStringList foundExts;
    if (!folder.isEmpty()) {
        const QString shown = WithoutTrailingSeparators(folder);
        QStringList found;
        QStringList cueExts;
        FindFilesWithNestedDirsInt(found, cueExts, mParams.Dir, mParams.Extensions, mParams.IncludeSubDirs);
        if (!found.isEmpty()) {
            mFoundFiles.append(found);
            for (const QString& path : std::as_const(found)) {
                // Only the part after the last dot counts, and the comparison is case-sensitive,
                // so "MP3" and "mp3" are both reported.
                const QString suffix = QFileInfo(path).suffix();
                if (!foundExts.contains(suffix))
                    foundExts.append(suffix);
            }
            for (const QString& ext : std::as_const(cueExts))
                if (!foundExts.contains(ext))
                    foundExts.append(ext);
        } else {
            emit onLogMessage(QStringLiteral("No files in directory \"") + shown + QLatin1Char('"')
                              + (mParams.IncludeSubDirs ? QStringLiteral(" and subdirs") : QString()));
        }
    }
    if (StopRequested()) {
        emit onLogMessage(QStringLiteral("Scan directory terminated"));
    } else {
        emit onLogMessage(QStringLiteral("Scan directory RIF"));
        mFoundFiles = WithoutDuplicates(mFoundFiles);
        // foundExts was gathered before these two filters, so it can name an extension whose files
        // have all been removed here.
        RemoveOutputsOfInputs(mFoundFiles, mParams.OutDir, mParams.SaveStructDir, mParams.SaveNameDir,
                              mParams.OutExt);
        emit onLogMessage(QStringLiteral("Scan directory PRCD"));
        emit Processed(mParams.Dir, mFoundFiles, foundExts, false);
    }
    mRunning = false;
    emit onLogMessage(QStringLiteral("Scan directory finished"));
}

void TDirFileScaner::FindFilesWithNestedDirsInt(QStringList& found, QStringList& cueExts, QString folder,
                                                QStringList exts, int nested)
{
    // One set serves the whole recursion and starts empty for each scan.
    QSet<QString> visited;
    ScanFolder(found, cueExts, folder, exts, nested, visited);
}

void TDirFileScaner::ScanFolder(QStringList& found, QStringList& cueExts, QString folder, const QStringList& exts,
                                int nested, QSet<QString>& visited)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    found.clear();
    // The canonical path resolves symbolic links, so a link back to a parent folder is recognised
    // and cannot cause endless recursion.
    visited.insert(QFileInfo(folder).canonicalFilePath());

    // One listing of the folder, then grouped by extension: the order of a
    // listing per extension at a fraction of the cost.
    QStringList names;
    FindFiles(names, folder, QStringLiteral("*"));
    QStringList local;
    // The order of exts decides the order of files: with "flac", "mp3" and the names a.mp3,
    // b.flac, the result is b.flac, a.mp3. A name matching two entries is added twice;
    // FillFileList removes duplicates later.
    for (const QString& ext : exts) {
        if (StopRequested())
            break;
        for (const QString& name : NamesWithExtension(names, ext)) {
            if (StopRequested())
                break;
            local.append(folder + QLatin1Char('/') + name);
        }
    }
    if (!local.isEmpty()) {
        QStringList pairedExts;
        // Pairing sees the files of this folder only, before any subfolder is added.
        FixSimulltaneousCUEandAudio(local, exts, pairedExts, mParams.PreferFilesToCue);
        cueExts.append(pairedExts);
        found.append(local);
    }
    emit onLogMessage(QStringLiteral("Found ") + QString::number(found.size()) + QStringLiteral(" files (") + folder
                      + QLatin1Char(')'));
    if (StopRequested())
        found.clear();
    if (mFolderListedHook)
        mFolderListedHook(folder);
    // Nested is a switch, not a depth counter: any nonzero value descends, and the recursive call
    // passes IncludeSubDirs on unchanged.
    if (nested == 0)
        return;

    QStringList dirs;
    FindDirs(dirs, folder, QStringLiteral("*"));
    for (const QString& dir : std::as_const(dirs)) {
        if (StopRequested()) {
            found.clear();
            return;
        }
        if (dir == QLatin1String(".") || dir == QLatin1String(".."))
            continue;
        const QString sub = folder + QLatin1Char('/') + dir;
        if (visited.contains(QFileInfo(sub).canonicalFilePath()))
            continue;
        // A separate list is needed because ScanFolder clears the one it is given; passing found
        // would lose the files gathered so far.
        QStringList subFound;
        ScanFolder(subFound, cueExts, sub, exts, mParams.IncludeSubDirs, visited);
        found.append(subFound);
        emit onLogMessage(QStringLiteral("Found ") + QString::number(found.size()) + QStringLiteral(" files (")
                          + sub + QLatin1Char(')'));
        // The count covers this level and what lies below it. With 5 files here and 3 under the
        // subfolder, the inner call reports its own smaller totals before this one reports 8.
        emit Processing(quint64(found.size()));
    }
    // Catches a stop that came during the last subfolder, after the loop's final check, so no
    // partial list is returned.
    if (StopRequested())
        found.clear();
}
