#pragma once

// The file search of the Tools dialog and the format descriptors it filters
// by.
//
// TSearchFilesTool is a worker thread: Create starts one search below a
// folder; the finder (TSearchFile) lists the candidates by extension, every
// candidate's record is read by suffix and checked against the filter, and
// EndOfProcessing hands the paths that passed to the creator's thread. Use:
// construct once; for every search Destroy, then Create.
//
// Threads: the tool and its finder belong to the thread that created them;
// run() reads only the copies of the request that Create made before the
// thread started. The stop crosses threads through the finder's atomic flag
// (Destroy sets it and waits for run() to end); there is no lock. The
// finder's ShowCurrentDir comes from the worker and is re-emitted in the
// creator's thread by OnShowCurrentDir.
//
// The readers (tsearchfilestool_readers.cpp) keep no state, never log, never
// throw and may run in several threads at once, each call creating and
// destroying its own file objects. A reader writes only the fields its
// format gives (see each one) and leaves the others as the caller set them;
// a failure is a false result with the fields read before it left in place.

#include "app/tools/tsearchfile.h"
#include "containers/taudiofilework.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <functional>

// One accepted sample format of a search filter.
struct TBitDepth
{
    qint32 BitDepth = 0;     // bits per sample: 1, 16, 24, 32, 64
    bool FloatPoint = false; // floating-point samples

    bool operator==(const TBitDepth& other) const
    {
        return BitDepth == other.BitDepth && FloatPoint == other.FloatPoint;
    }
};

class TSearchFilesTool : public QThread
{
    Q_OBJECT

public:
    struct TFilter
    {
        QStringList Extensions;   // without the dot, as the finder takes them
        QList<qint32> SampleRates; // Hz; empty accepts every rate
        QList<TBitDepth> BitDepths; // empty accepts every format
    };

    struct TParams
    {
        QString RootDir;
        bool NestedDirs = true;
        TFilter Filter;
    };

    // The properties of one file. Length_smpls counts sample frames (samples
    // per channel); for DSD they are 1-bit frames.
    struct TFileDesc
    {
        qint32 SampleRate = 0;   // Hz; 0 = not read
        qint32 BitDepth = 0;     // 1 for DSD
        bool FloatPoint = false;
        qint16 Channels = 0;
        quint64 Length_smpls = 0;
        bool Compressed = false; // DSDIFF with DST-compressed sound
        QList<TAudioFileWork::TId3FrameDecoded> Tags;
    };

    // The external probe of M4A files, filled by the metadata scan.
    struct TReadMetadataService
    {
        QString CachePath; // the probe's working files and the extracted cover
        QString ExeName;   // the probe program
        QString Params;    // its parameter template with %-macros
    };

    // A "PROP"/"SND " chunk of a real DSDIFF file is a few hundred bytes; a
    // larger one is not read.
    static constexpr qint64 MaxDsdiffPropertyBytes = 1 << 20;
    // Where a Super Audio CD image holds its master table of contents mark.
    static constexpr qint64 SacdMasterTocOffset = 1044480;

    explicit TSearchFilesTool(QObject* parent = nullptr);
    ~TSearchFilesTool() override;

    // Starts a search. False, changing nothing, while the tool is marked
    // running (from the last Create until Destroy).
    bool Create(TParams& params);
    // Stops a running search and waits until its thread has ended; the
    // stopped search still delivers EndOfProcessing with the paths that had
    // passed the filter by then. Always true.
    bool Destroy();
    // Stop and wait as Destroy does, but the tool stays marked running.
    void Terminate();
    void intTerminate();

    // Reads the file's record from a cleared one and applies the filter:
    // an unreadable file fails, an empty list accepts every value.
    bool FilePassFilter(const TFilter& filter, const QString& fileName);
    // The reader for the file name's suffix (after the last dot, any letter
    // case): wav/rf64, aiff, dsf, dff, flac, mp3, iso. Any other suffix
    // ("aif" and "m4a" too) is not read and gives true.
    static bool GetFileDesc(TFileDesc& desc, const QString& fileName);

    // SampleRate, BitDepth, FloatPoint through the container classes.
    static bool GetWavDesc(TFileDesc& desc, const QString& fileName);
    static bool GetAiffDesc(TFileDesc& desc, const QString& fileName);
    // SampleRate; BitDepth 1, FloatPoint false.
    static bool GetDsfDesc(TFileDesc& desc, const QString& fileName);
    // "SACDMTOC" at SacdMasterTocOffset: 2822400 Hz, 1 bit.
    static bool GetSACDISODesc(TFileDesc& desc, const QString& fileName);
    // DSDIFF: SampleRate ("FS  "), Channels ("CHNL"), Compressed ("CMPR" or a
    // "DST " chunk), Length_smpls from the "DSD " chunk size; BitDepth 1,
    // FloatPoint false. A compressed file gives false with Compressed set.
    static bool GetDFMetadata(TFileDesc& desc, const QString& fileName);
    // STREAMINFO: SampleRate, BitDepth, Channels, Length_smpls (total
    // samples); FloatPoint false. Tags: the Vorbis comments and pictures as
    // ID3 frames, emptied when they cannot be read.
    static bool GetFlacDesc(TFileDesc& desc, const QString& fileName);
    // The first MPEG audio frame at offset 0 or right after an ID3v2 tag:
    // SampleRate, Channels, Length_smpls from a VBRI, Xing or Info frame count
    // or else a whole-second estimate; BitDepth 16, FloatPoint false; Tags
    // from the ID3v2 tag (replaced only when there is one).
    static bool GetMp3Desc(TFileDesc& desc, const QString& fileName);
    // M4A through the media probe (app/codecs/taoverview.h) that the
    // service names, run in its CachePath: SampleRate, BitDepth (16 unless
    // the probe tells), Channels, Length_smpls; Tags gain TALB, TPE2, TPE1,
    // TIT2, TRCK ("0" without a track number) and the cover as a PNG front
    // cover. False when the probe cannot read the file.
    static bool GetM4ADesc(TFileDesc& desc, const QString& fileName, TReadMetadataService& service);

    // A stop was asked for the running search (any thread).
    bool IsStopRequested() const { return mSearchFile->IsStopped(); }

    // Test seam: when set, FilePassFilter reads records through it instead of
    // GetFileDesc (set before Create; called in the worker thread).
    std::function<bool(TFileDesc&, const QString&)> ReadDescForTest;

signals:
    void EndOfProcessing(QStringList FindedFiles);
    void ShowCurrentDir(QString Dir);

public slots:
    void OnShowCurrentDir(QString Dir);

protected:
    void run() override;

private:
    std::atomic<bool> mRunning{false};
    QString mRootDir;
    bool mNestedDirs = true;
    TFilter mFilter;
    TSearchFile* mSearchFile = nullptr; // owned
};
