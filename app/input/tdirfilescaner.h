#pragma once

#include "app/input/tstoppablethread.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The folder scanner: lists the accepted audio files of one folder (and of
// every nested folder) in a thread of its own and reports them with
// Processed. The window holds one for its whole life and reuses it:
// Destroy, Create, start.
//
// Order of a result: a folder's own files grouped by extension in the order
// of the request's Extensions (each group sorted by name, case ignored),
// then each sub-folder's result in name order. Each folder is listed once.
// Hidden files and folders are not searched; a linked folder is followed,
// but every real folder is searched once, so a cycle of links ends.
//
// Threads: Create, Destroy, Terminate and the destructor belong to the
// thread that owns the object; run and the scan itself poll the stop flag.
class TDirFileScaner : public TStoppableThread
{
    Q_OBJECT

public:
    struct TParams
    {
        QString Dir;              // folder to scan
        QStringList Extensions;   // accepted extensions, searched in this order
        bool IncludeSubDirs = true;
        QString OutDir;           // output-folder text, to drop outputs of the batch
        bool SaveStructDir = false;
        bool SaveNameDir = false;
        QString OutExt;           // output format text
        bool ClearFoundOnStop = true;
        bool PreferFilesToCue = false;
    };
    // Called in the scan thread once a folder's own files are listed, before
    // its sub-folders are; lets a test hold a scan at a known point.
    using TFolderListedHook = std::function<void(const QString& Folder)>;

    explicit TDirFileScaner(QObject* parent = nullptr);
    // Stops a running scan and waits for its thread: a thread must never
    // outlive its object.
    ~TDirFileScaner() override;

    // Takes a request; false while one is taken (Destroy first).
    bool Create(TParams& params);
    // Stops the scan and waits for it without time limit when a request is
    // taken; always leaves the scanner idle and returns true.
    bool Destroy();
    // Asks the scan to stop; with wait, waits for it.
    void Terminate(bool wait);
    // Whether the scan has been told to stop; any thread.
    using TStoppableThread::StopRequested;
    // Only while no scan runs.
    void SetFolderListedHook(TFolderListedHook hook) { mFolderListedHook = std::move(hook); }

    // The scan of the requested folder; reports through the signals. Scan
    // thread.
    void FillFileList(QString folder);
    // The accepted files of `folder` (and, with nested != 0, of every
    // nested folder) into `found`, the cue pairing applied per folder;
    // extensions of audio files beside kept cue sheets are appended to
    // `cueExts`. Empty when stopped. Scan thread.
    void FindFilesWithNestedDirsInt(QStringList& found, QStringList& cueExts, QString folder, QStringList exts,
                                    int nested);

signals:
    void onLogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());
    void Processing(quint64 FoundFilesCnt);
    void Processed(QString SearchDir, QStringList FoundFiles, QStringList FoundExts, bool CDTracksHere);

protected:
    void run() override;

private:
    void ScanFolder(QStringList& found, QStringList& cueExts, QString folder, const QStringList& exts, int nested,
                    QSet<QString>& visited);

    std::atomic<bool> mRunning{false};
    TParams mParams;
    QStringList mFoundFiles;  // the thread's while it runs
    TFolderListedHook mFolderListedHook;
};
