#pragma once

#include "containers/taudiofilework.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

// Looks up the audio CD that holds a track in the CD database: runs the CD
// metadata tool on the disc's table-of-contents marker, reads the entries it
// wrote (CDDB text files) and forgets the files again.
//
// Every lookup works in a new folder of its own under TempPath, removed
// whole afterwards (also after a crash or a kill of the tool), so it never
// meets the files of another lookup (the conversion worker's, another
// runner's). The tool's command line is an argument list: the template is
// split first, the macros are then filled with bare values inside each
// argument, so no folder name can add or split an argument.
//
// Threads: Create and Destroy belong to the owning thread; ReadData runs in
// the scan thread and blocks it while the tool runs, polling the terminate
// flag every PollMs. The counter of temporary names is shared by all
// runners and guarded by its mutex, the only lock here.
class TGetLunetta : public QObject
{
    Q_OBJECT

public:
    struct TParams
    {
        QString LunettaExe;     // empty: the tool beside the program
        QString LunettaParams;  // argument template; empty: marker path and output pattern
        QString TempPath;       // must not be empty
    };

    explicit TGetLunetta(QObject* parent = nullptr);

    // False when ready already or TempPath is empty. An empty LunettaExe is
    // set to the default tool in `params`. True also when no tool is there:
    // the runner then stays not ready and every ReadData answers false.
    bool Create(TParams& params);
    // Cancels: not ready, a running tool is killed at the next poll.
    bool Destroy();
    bool IsReady() const { return mReady; }

    static bool IsFileFromCD(const QString& path);
    // The number before the first blank of the file name; -1 when there is
    // no blank, the name begins with one, or the part is no 32-bit integer.
    static qint32 GetCDTrackNum(const QString& path);
    // Runs the tool for the disc of `trackPath` and keeps its entries. False
    // when not ready or the path is not on an audio CD; true otherwise, also
    // when the tool failed or found nothing (no entries then).
    bool ReadData(const QString& trackPath);
    // The entries of the last ReadData; empty once not ready.
    QList<TDomainAlbumData> GetLunetta();

    // Runs `program` with `arguments` in `workDir` (made when missing) and
    // waits for it. False when it did not start, stopped being reported as
    // running, was killed on Destroy, or (outFile given, normal end) left no
    // outFile.
    bool LaunchApp(const QString& program, const QStringList& arguments, const QString& outFile, QString workDir,
                   const QString& sourceFile);

    // Program paths relative to the application folder ("./x", "\"./x",
    // ".\x", "\"../x", "\"..\x") anchored at `appDir`.
    static QString NormalizePath(const QString& path, const QString& appDir);
    // The tool's arguments for a template (empty: the default two).
    static QStringList BuildArguments(const QString& templateText, const QString& discFolder,
                                      const QString& outputPattern, const QString& outputFolder);
    static QString DefaultLunettaExe();

    // Poll interval of the tool's wait, ms; tests shorten it.
    int PollMs = 500;

signals:
    void LogMessage_sig(QString Message, QDateTime DateTime = QDateTime::currentDateTime());
    void ReadyReadStandardOutputSig(QString StdOut);

public slots:
    void CatchConsoleStdOut(QString StdOut);
    void CatchConsoleErrOut(QString Error);
    void onLogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());

private:
    void Log(const QString& text);
    static quint64 NextTmpFileNumber();
    static void Sleep(int ms);

    QString mLunettaExe;
    QString mLunettaParams;
    QString mTempPath;
    QList<TDomainAlbumData> mAlbums;
    std::atomic<bool> mReady{false};
    std::atomic<bool> mTerminate{false};

    static quint64 mCntrTmpFiles;
    static QMutex mCntrTmpFilesMutex;
};
