#pragma once

#include "app/input/tcuetomultiplefiles.h"
#include "app/input/tstoppablethread.h"
#include "engine/records/tadditionalextensions.h"
#include "engine/records/tcuttedfiles.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

// The input-preparation thread of one run: turns the input list into the
// files the workers convert and hands them over with
// AppendToInputFilesList, then StartConvert. A cue sheet is split into one
// WAV (or DSF) per track in a new group folder of the cache folder; a group
// file (an input whose decoder template writes a folder, an SACD image say)
// is decoded into a new group folder and what lands there becomes the
// inputs; every other input passes as it is. In the gain pass of a level
// normalisation the prepared lists of the first pass come back unchanged.
//
// The window creates one per run and deletes it; it connects both hand-over
// signals queued, so the thread never waits for the GUI thread (a stop or
// the next Start in the GUI thread waits for the thread), and it ignores
// them from a grouping object that is not the current run's or was told to
// terminate. After a stop nothing is handed over and StartConvert is not
// sent.
//
// Threads: Create, Terminate and the destructor belong to the owner's
// thread; run holds mRunMutex from its first to its last statement, so
// Terminate returns only after run has left. The stop flag is atomic; the
// group file's TConvertFile polls it through its request.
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
    bool IsTerminated() const { return StopRequested(); }

    // The steps of run, in the grouping thread.
    QList<QString> CutCueFile(QString FileName, QList<TCuttedFiles>& CuttedFiles);
    QList<QString> CutOtherFile(QString FileName, QList<TCuttedFiles>& CuttedFiles);
    // CachePath + "/group" + local time "yyyyMMddhhmmsszzz" (a "-n" added
    // when that folder exists already); remembered in mGroupDirName.
    QString GetTempGroupDirName();
    int GetIdxExt(QString Suffix);
    // Areas of an SACD image: 1 a 2-channel area, 2 another, 3 both; -1 for
    // anything that is not a readable ".iso" image.
    int DetectISOChannelNum(QString FileName);
    // The records of the files an SACD extractor wrote: read from its cue
    // sheet when it wrote one (Sheet not empty; none when the sheet is
    // unusable), else one per file numbered by the part of its name before
    // " - " read as a decimal integer, or by its 0-based position.
    static QList<TCuttedFiles> ExtractedRecords(const QList<QString>& Files, const QString& Sheet,
                                                const QString& Encoding);

    // Test seam: called in the grouping thread just before the hand-over.
    void SetBeforeHandOverForTest(std::function<void()> hook) { mBeforeHandOver = std::move(hook); }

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
    void SendLogMessage(const QString& text);

    TParams mParams;
    QMutex mRunMutex;
    TCueToMultipleFiles mCueToMultipleFiles;
    QString mGroupDirName;
    std::function<void()> mBeforeHandOver;
};
