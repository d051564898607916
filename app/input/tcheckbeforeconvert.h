#pragma once

#include "app/input/tstoppablethread.h"

#include <QString>
#include <QStringList>

#include <functional>

// The pre-conversion check: drops inputs that are outputs of other inputs,
// classifies the rest (CD track, DSD file, SACD image, other), estimates the
// temporary space the run needs and the longest input folder path, in a
// thread of its own, and reports with FilesPreProcessed (nothing after a
// stop). The window holds one for its whole life: Destroy, Create, start
// for every run.
//
// Estimates, bytes, 64-bit: the image estimate sums 3 x the size of every
// image and a fixed 10,160,640,000 per cue sheet (a whole CD's worth at the
// highest rate); the file estimate is the largest single need (4 x FLAC,
// APE, WavPack; 2 x WAV, AIFF, DSF, DFF; 10 x anything else). Both are
// reported with 20 % added.
//
// Threads: Create, Destroy, Terminate and the destructor belong to the
// thread that owns the object; run polls the stop flag once per entry.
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

    // What one run of the check finds.
    struct TResult
    {
        QStringList Files;
        bool NotCD_ISO_DSD = false;
        bool HasCD = false;
        bool HasDsfDff = false;
        bool HasISO = false;
        qint64 ISOTempSize_bytes = 0;
        qint64 FileTempSize_bytes = 0;
        qint64 MaxFilePathLength = 0;
    };

    // A cue sheet's share of the image estimate.
    static constexpr qint64 kCueSheetTempSize_bytes = 10160640000LL;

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

    // The check itself, in the calling thread: `stopRequested` is asked
    // once per entry (false when it ended the check); `progress` gets every
    // Processing value.
    static bool Check(const TParams& params, TResult& result, const std::function<bool()>& stopRequested,
                      const std::function<void(int)>& progress);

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
