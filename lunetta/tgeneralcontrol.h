#pragma once

#include "platform/net/tdownloadfile.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// The CD metadata tool's controller: reads the table of contents of the disc
// that holds a path, then talks to a CDDB server through the download worker,
// one request at a time; everything runs on the thread of the event loop.
//
// One exit path: every end of a run goes through End(code), which records
// the code, cuts the download worker's signals off this object and releases
// mBusyMutex; the destructor then stops the worker and joins its waiting
// thread. An end during construction is only recorded: the caller checks
// ExitCode() before it starts the event loop. A later end leaves the event
// loop with the code (QCoreApplication::exit), so the caller returns it from
// main after the destructors have run and stdout is flushed.
class TGeneralControl : public QObject
{
    Q_OBJECT

public:
    TGeneralControl(QString TOCFile, QString MetadataFile, QString ServerURL, QString ServerPort,
                    QObject* parent = nullptr);
    ~TGeneralControl() override;

    // Writes `text` as UTF-8 and a line feed to stdout and flushes it.
    static void LogMessage(const QString& text);

    // Ends the run with `code` (0 or 1). Only the first end counts.
    void End(int code);
    // -1 while the run goes on, else the code of its end.
    int ExitCode() const { return mExitCode; }

public slots:
    void onDownloadFinished(bool Success, QByteArray Content);
    void onDownloadProgress(qint64 Recieved, qint64 Total);
    void onDownloadErrorAppear(QString Error);

private:
    // Takes the next entry line and starts its read; false when none is
    // left (tgeneralcontrol_replies.cpp).
    bool RequestByDatabaseEntry();
    // The query with the disc id the server gave.
    void RequestMatches();
    // No entry left: success, unless an entry read was not written.
    void Finish();
    // Reports the read just ended and goes on with the next entry.
    void NextEntryAfter(bool written);
    // Replaces mEntryFile with `body`; false, with an older file of that
    // name untouched, when it cannot.
    bool WriteEntry(const QByteArray& body) const;
    // The worker refused the current read reply for what it brought (its
    // status, its length, its size), not for the network, and said why.
    bool ReadRefused() const;
    // "+" track count, "+" every track offset, "+" disc length in seconds.
    QString DiscData() const;
    // The four fields of the client identity joined by "+".
    QString Hello() const;
    // Starts a GET of `url`; the worker writes no file, it hands the body
    // to onDownloadFinished.
    bool StartRequest(const QString& url);
    void ReleaseBusy();

    QMutex mBusyMutex;
    QMutex mEntriesMutex;
    QStringList mEntries;
    int mEntryNum = -1;
    int mFirstTrack = -1;
    int mLastTrack = -1;
    QList<int> mFrameOffsets;
    TDownloadFile mDownloadFile;
    QString mTOCFile;
    QString mMetadataFile;
    QString mServerURL;
    QString mServerPort;
    QString mServer;
    QString mClientName;
    QString mClientHost;
    QString mClientVersion;
    QString mDiscID;
    QString mCategory;
    int mStage = -1;

    // The exit path: mBusyMutex is held by this object, construction is
    // under way, the code of the end (-1 while running).
    bool mBusyHeld = false;
    bool mConstructing = true;
    int mExitCode = -1;
    // The numbered file of the entry being read.
    QString mEntryFile;
    // Entry reads that left no file.
    int mUnwritten = 0;
};
