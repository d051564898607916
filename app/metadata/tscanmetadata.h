// Stand-in until the metadata scan is built: the scanner's interface and life cycle, and the reading of disc images; no tags.
#pragma once

#include "app/input/tstoppablethread.h"
#include "app/input/siso.h"
#include "app/metadata/tmetatageditor.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

// The metadata scan: fills the tag models of the input list in a thread of
// its own and reports with Scanned_sig. The window holds one for its whole
// life. This stand-in reads no tags (it says so in the log); it reads the
// description of every SACD disc image (".iso", any case) of the list and
// the tracks of every cue sheet (".cue", any case: one area of channel
// count 0 holding one selected track per record, with its number, title
// and performer) and hands it over with ISOImgInfoRead_sig, by path, since
// the list may have changed when the signal arrives. A sheet without a
// usable track gives nothing. It polls the stop flag between files and
// is scanned (IsScanned) once it has gone through the whole list.
//
// Threads: Create, Destroy, ClearCache and the destructor belong to the
// thread that owns the object; run polls the stop flag.
class TScanMetaData : public TStoppableThread
{
    Q_OBJECT

public:
    struct TParams
    {
        QList<TMetaTagEditor> MetaTagEditorList;  // one bound model per input row
        QString Encoding = QStringLiteral("Local");  // text codec of cue sheets
    };

    explicit TScanMetaData(QObject* parent = nullptr);
    // Stops a running scan, waits for its thread and disconnects the signals.
    ~TScanMetaData() override;

    // Takes a request; false while one is taken (Destroy first).
    bool Create(TParams& params);
    // Stops the scan and waits for it without time limit; always leaves the
    // scanner idle and returns true.
    bool Destroy();
    // True when the last scan ran to its end.
    bool IsScanned() const { return mScanned; }
    // The scan's artwork cache lives in a folder of its own that the scan
    // does not make yet: nothing to delete, and nothing is deleted in
    // `folder`, which may be any folder.
    void ClearCache(QString folder);
    // Tests hold the scan before each file until the hook returns; the hook
    // is handed the scan's stop flag, so that a stop never waits for it.
    // Set while no scan runs.
    void SetBeforeFileForTest(std::function<void(const std::function<bool()>& stopRequested)> hook)
    {
        mBeforeFile = std::move(hook);
    }

signals:
    void LogMessage_sig(QString Message, QDateTime DateTime);
    void Scanned_sig();
    void Scanned_progress_perc_sig(float Perc);
    // The description of the image FileName (a path of the request's list).
    void ISOImgInfoRead_sig(QString FileName, TSISOImgInfo Info);

protected:
    void run() override;

private:
    TParams mParams;
    std::atomic<bool> mScanned{false};
    std::function<void(const std::function<bool()>&)> mBeforeFile;
};
