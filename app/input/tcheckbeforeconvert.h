// Stand-in until the pre-conversion check is built: the checker's interface and life cycle, no checking.
#pragma once

#include "app/input/tstoppablethread.h"

#include <QString>
#include <QStringList>

// The pre-conversion check: classifies the inputs of a run and estimates the
// temporary space it needs, in a thread of its own, and reports with
// FilesPreProcessed. The window holds one for its whole life: Destroy,
// Create, start for every run. This stand-in's thread reports nothing and
// waits until it is told to stop.
//
// Threads: Create, Destroy, Terminate and the destructor belong to the
// thread that owns the object; run polls the stop flag.
class TCheckBeforeConvert : public TStoppableThread
{
    Q_OBJECT

public:
    struct TParams
    {
        QStringList InFiles;  // the inputs, in input-table order (full paths)
        QString OutDir;
        bool SaveStructDir = false;
        bool SaveNameDir = false;
        QString OutExt;
    };

    explicit TCheckBeforeConvert(QObject* parent = nullptr);
    // Stops a running check and waits for its thread.
    ~TCheckBeforeConvert() override;

    // Takes a request; false while one is taken (Destroy first).
    bool Create(TParams& params);
    // Stops the check and waits for it without time limit when a request is
    // taken; always leaves the checker idle and returns true.
    bool Destroy();
    // Asks the check to stop; with wait, waits for it.
    void Terminate(bool wait);

signals:
    void Processing(int Performed_perc);
    void FilesPreProcessed(QStringList NormalizedInFileList, bool NotCD_ISO_DSD, bool HasCD, bool HasDsfDff,
                           bool HasISO, qint64 ISOTempSize_bytes, qint64 FileTempSize_bytes,
                           qint64 MaxFilePathLength);

protected:
    void run() override;

private:
    TParams mParams;
};
