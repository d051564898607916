// Stand-in until input preparation is built: the grouping thread's interface and life cycle, no preparation.
#pragma once

#include "app/input/tstoppablethread.h"
#include "engine/records/tadditionalextensions.h"
#include "engine/records/tcuttedfiles.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// The input-preparation thread of one run: turns the input list into the
// files the workers convert (cue sheets split, disc images extracted) and
// hands them to the window with AppendToInputFilesList, then StartConvert.
// The window creates one per run (mConvertInputGroup) and deletes it. This
// stand-in's thread prepares and reports nothing: it says so in the log and
// waits until it is told to stop.
//
// Threads: Create, Terminate and the destructor belong to the owner's
// thread; run holds mRunMutex from its first to its last statement, so
// Terminate returns only after run has left.
class ConvertInputGroup : public TStoppableThread
{
    Q_OBJECT

public:
    struct TParams
    {
        QStringList InFiles;
        QList<TAdditionalExtensions> AdditionalExtentionsIn;
        QStringList InExtsList;
        QString CachePath;
        bool ForceUnknownChunks = false;
        bool ForceNoId3 = false;
        bool Force32bitFormat = false;
        bool ForceNo64bitMarkers = false;
        bool ISO1bitForceReadStereo = false;
        bool ISO1bitOnlySelectedChNum = true;
        QString ISO1bitForceStereoKey;
        QString ISO1bitForceMltChKey;
        bool ISOThruDff = true;
        QStringList PreparedFiles;
        QStringList PreparedOriginalFilesNames;
        QList<TCuttedFiles> PreparedCuttedFiles;
        QString Encoding = QStringLiteral("Local");
    };

    explicit ConvertInputGroup(QObject* parent = nullptr);
    // Stops a running preparation and waits for its thread.
    virtual ~ConvertInputGroup();

    // Takes the request once; false when one is taken.
    bool Create(TParams* params);
    // Stops the preparation and waits for it without time limit; nothing
    // without a request. The request stays taken.
    void Terminate();

signals:
    void LogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());
    void AppendToInputFilesList(const QStringList& Files, const QStringList& OriginalFilesNames,
                                const QList<TCuttedFiles>& MetadataFilesList);
    void StartConvert();
    void sigLowDiskSpace(bool TempFolder, QString Message);
    void sigTerminate();

public slots:
    void onLogMessage(QString Message, QDateTime DateTime);

protected:
    void run() override;

private:
    TParams mParams;
    QMutex mRunMutex;
};
