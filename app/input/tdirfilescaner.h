// Stand-in until the folder scan is built: the scanner's interface and life cycle, no scanning.
#pragma once

#include "app/input/tstoppablethread.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>

// The folder scanner: lists the accepted audio files of one folder (and its
// nested folders) in a thread of its own and reports them with Processed.
// The window holds one for its whole life and reuses it: Destroy, Create,
// start. This stand-in's thread reports nothing: it says so in the log and
// waits until it is told to stop.
//
// Threads: Create, Destroy, Terminate and the destructor belong to the
// thread that owns the object; run polls the stop flag.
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

signals:
    void onLogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());
    void Processing(quint64 FoundFilesCnt);
    void Processed(QString SearchDir, QStringList FoundFiles, QStringList FoundExts, bool CDTracksHere);

protected:
    void run() override;

private:
    std::atomic<bool> mRunning{false};
    TParams mParams;
    QStringList mFoundFiles;  // the thread's while it runs
};
