#pragma once

#include "app/cd/tgetlunetta.h"
#include "app/input/siso.h"
#include "app/input/tstoppablethread.h"
#include "app/metadata/tmetatageditor.h"
#include "engine/records/tadditionalextensions.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

// The metadata scan: fills the tag models of the input list in a thread of
// its own (tags, rate, bits, channels, length, pictures) and hands the whole
// list back with Scanned_sig. The window holds one for its whole life and
// renews the request after every change of the input list.
//
// Pictures beyond the request's memory budget are parked in the scan's own
// cache folder (CachePath + "/scanmeta" + start time). ClearCache(folder)
// spares that folder while the scan is created, since the window's models
// name the pictures in it; Destroy removes every scan folder.
//
// Audio-CD tracks are looked up in the CD database once per disc folder
// through the tool runner; Destroy kills a tool that runs.
//
// Threads: Create, Destroy, Terminate, IsScanned, GetMetaTagEditorList,
// ClearCache and the destructor belong to the thread that owns the object;
// run works on its own copy of the models, which the owner reads only after
// Scanned_sig. No lock: the flags are atomic.
class TScanMetaData : public TStoppableThread
{
    Q_OBJECT

public:
    struct TParams
    {
        QList<TMetaTagEditor> MetaTagEditorList;  // one bound model per input row
        QString CachePath;                        // temporary-files folder; must not be empty
        int MtDataArtworkMaxWidth = 500;          // for models the scan binds itself
        int MtDataArtworkMaxHeight = 500;
        QString M4AExeName;                       // the M4A probe; empty: M4A files are not read
        QString M4AParams;                        // its parameters, run in the scan's cache folder
        QString CueCodec = QStringLiteral("Local");  // text codec of cue sheets
        QList<TAdditionalExtensions> AdditionalExtensions;
        QList<QString> AdditionalExtensionsNames;
        QString LunettaExe;                       // empty: the tool beside the program
        QString LunettaParams;
        qint64 MetaArtworkRAMCache_bytes = 0;     // pictures kept in memory per scan
        // The window's number of this scan: a finished signal that arrives
        // after a newer scan started hands nothing over.
        quint64 ScanNumber = 0;

        // Empties the models, the cache folder and both codec lists, sets
        // the limits to 500 x 500, the cue codec to "Local" and the budget
        // and number to 0; the probe and CD-tool strings stay.
        void Reset();
    };

    struct TCDAlbum
    {
        QString CDDir;                   // absolute disc folder, compared case-sensitively
        QList<TDomainAlbumData> Albums;  // empty when the lookup failed or found nothing
    };

    static const QString mPrefixScanCacheDir;

    explicit TScanMetaData(QObject* parent = nullptr);
    // Stops a running scan, waits for its thread and disconnects the signals.
    ~TScanMetaData() override;

    // Takes the request and starts the thread. False while a request is
    // taken (Destroy first) or when CachePath is empty (no thread then).
    bool Create(TParams& params);
    // Stops the scan (killing a CD tool that runs), waits for it without
    // time limit and removes every scan cache folder. False when idle.
    bool Destroy();
    // Asks the scan to stop after the file it reads; with wait, waits.
    void Terminate(bool wait);
    // True when the last scan ran to its end.
    bool IsScanned() const { return IsCreated() && mScanned; }
    // The request taken by the last Create; its model list is the scan's
    // to write until Scanned_sig.
    const TParams& GetParams() const { return mParams; }
    // The number of the request taken; 0 when idle.
    quint64 ScanNumber() const { return IsCreated() ? mParams.ScanNumber : 0; }
    // The filled models, for after Scanned_sig; null when idle.
    QList<TMetaTagEditor>* GetMetaTagEditorList() { return IsCreated() ? &mParams.MetaTagEditorList : nullptr; }
    // The cache folder of the current (or last) scan.
    QString ScanCacheDir() const { return mScanCacheDir; }
    qint64 ArtworkRAMSize() const { return mArtworkRAMSize; }
    qint64 ArtworkCacheSize() const { return mArtworkCacheSize; }

    void ClearCache();
    // Removes the scan cache folders under `folder`, except the folder of
    // the created scan, whose pictures the window's models still name.
    void ClearCache(QString folder);
    // Removes every scan cache folder under `folder` but `spare`.
    static void ClearScanCacheFolders(const QString& folder, const QString& spare = QString());

    // Tests hold the scan before each file until the hook returns; the hook
    // is handed the scan's stop flag, so that a stop never waits for it.
    // Set while no scan runs.
    void SetBeforeFileForTest(std::function<void(const std::function<bool()>& stopRequested)> hook)
    {
        mBeforeFile = std::move(hook);
    }
    // The progress step for a list of `count` files.
    static int ProgressStep(int count);

signals:
    void LogMessage_sig(QString Message, QDateTime DateTime = QDateTime::currentDateTime());
    void Scanned_sig();
    void Scanned_progress_perc_sig(float Perc);

public slots:
    void onLogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());

protected:
    void run() override;

private:
    void Log(const QString& text);
    void ReadFileMetadata(TMetaTagEditor& model);
    void ReadCDTrack(TMetaTagEditor& model, const QString& path);
    void ReadNativeContainer(TMetaTagEditor& model, const QString& path, const QString& suffix);
    void ReadSACDImage(TMetaTagEditor& model, const QString& path);
    void ReadCueSheet(TMetaTagEditor& model, const QString& path);
    // DSDIFF, MP3 and FLAC through the file search's format readers.
    void ReadDescriptor(TMetaTagEditor& model, const QString& path, const QString& suffix);
    static QString ScanTimeStamp();
    void BindModel(TMetaTagEditor& model) const;
    void AccountArtwork(TMetaTagEditor& model);

    TGetLunetta mGetLunetta;
    TParams mParams;
    std::atomic<bool> mScanned{false};
    qint64 mArtworkRAMSize = 0;
    qint64 mArtworkCacheSize = 0;
    QList<TCDAlbum> mCDAlbums;
    QString mScanCacheDir;
    std::function<void(const std::function<bool()>&)> mBeforeFile;
};
