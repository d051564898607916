#pragma once

#include "containers/taudiofilework.h"
#include "containers/twavwork.h"
#include "engine/process/commandline.h"
#include "engine/process/ttoolrunner.h"
#include "engine/records/tadditionalextensions.h"
#include "engine/records/tcderrordisplay.h"
#include "engine/records/tcdsessiondesc.h"
#include "engine/records/tcdtrackdesc.h"
#include "engine/records/tcuttedfiles.h"
#include "engine/records/tdecompressor.h"
#include "engine/records/tdomainalbumdata.h"
#include "engine/records/tmeasurements.h"
#include "engine/tcdalbumregister.h"
#include "engine/tmadefolders.h"
#include "engine/toutputreservations.h"

#include "tconverter1ch.h"
#include "tsigmadeltamod.h"
#include "tsmartpointerarr.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

struct TConvJob;
class CdDevice;

// The conversion worker: converts one job (TParams) at a time in a thread of
// its own. The window constructs its workers once and reuses them: Create
// copies a job and starts the thread, run converts it and reports through
// queued signals, Destroy frees the worker again.
//
// The class is split by feature area, in the order a job runs through it:
//   tconvjob.h               the state of the running job (TConvJob)
//   convthread_params.cpp    the job record
//   convthread_control.cpp   job control, locks, shared operations
//   convthread_adjust.cpp    output rate and sample format chosen from the input
//   convthread_run.cpp       run: job start, input preparation, job end
//   convthread_tags.cpp      tags, CD database album, output naming, merged cue sheet
//   convthread_setup.cpp     destination file, parameter log
//   convthread_chain.cpp     rate converters (with the gapless hand-over), block buffers
//   convthread_loop.cpp      block loop and close-down
//   convthread_codecs.cpp    decoding and encoding steps (codec subsystem)
//   convthread_runner.cpp    external programs of those steps (codec subsystem)
//   convthread_metadata.cpp  tag collection helpers (metadata subsystem)
//   convthread_cd.cpp        a CD track's input: database lookup and shared album
//   convthread_cdrip.cpp     ripping an audio-CD track, with its error map
// The last two hold the members other subsystems own; they are replaced
// there without touching the worker. IsFileFromCD (platform/iscdfile.h)
// knows the tracks of the program's CD volume folders
// (platform/cd/cdvolumes.h), which the ripper reads.
//
// Threads: the window's thread calls the job-control operations; run and
// what it calls run in the worker thread. Lock order: mCopyFromCDMutex, then
// the album lock, then the job lock; every other lock (the priority lock
// among them, and the output reservations' lock of TOutputReservations) is
// taken alone and no signal is emitted while one is held.
class TConvThread : public QThread
{
    Q_OBJECT

public:
    // One conversion job (see the field comments for defaults and use).
    class TParams
    {
    public:
        TParams();
        TParams(const TParams& other);
        TParams& operator=(const TParams& other);
        ~TParams();

        void* Param = nullptr;  // the window's record for the job; never dereferenced here
        QString FileIn;
        QString FileInOriginal;
        bool FirstFileForMerging = false;
        QString FirstMergedOutFile;
        QString MergedOutFileName;
        QString FirstMergedInFile;
        bool LastFileForMerging = false;
        bool Merge = false;
        int MergedTrackNum = 0;
        qint64 TotalMergedSamplesBeg = -1;
        QString FileOut;
        bool ApplyCDAlbumData = true;
        int OutFreq = 0;        // Hz; 0 = from the input
        int OutBit = 24;        // 1, 16, 24, 25 (32-bit int), 26 (64-bit int), 32 (float), 64 (double); 0 = from the input
        double Dither = -1.0;   // 8.0 on, -1.0 off
        int DitheringInvolving = 0;
        int FlacCompressing = 5;
        double OutputVolume = 0.0;       // dB
        double OutputAttenuator_dB = 0.0;
        bool DontDSPForEqualSR = true;
        bool DCSmooth = false;
        bool DCSmoothBegFirstTrackOnly = false;
        bool FirstTrackInFolder = false;
        bool ISOFirstTrack = false;
        float ISOFirstTrackRemoveSilenceLen_ms = 2.0f;  // used as seconds
        bool ISOFirstTrackRemoveSilence = false;
        bool ISOAllTrackRemoveSilence = false;
        QList<QString> InConverterExeNames;
        QList<QString> InConverterParams;
        TDecompressor InDecompressor;
        // Shown when the input decoder is missing (the codec entry's text),
        // with the guide's page on it when there is a guide (else empty).
        QString InUnavailableCodecMess;
        QString MissingCodecHelpUrl;
        QList<QString> OutConverterExeNames;
        QList<QString> OutConverterParams;
        QString OutSampleRateCode;
        QString OutBitDepthCode;
        QList<QString> OutMetaWriterExeNames;
        QList<QString> OutMetaWriterParams;
        // The output codec entry; its rates and bit-depth captions steer
        // AutoAdjustSampleRateBitDepth. Empty for native outputs.
        TAdditionalExtensions OutCodec;
        // One sample format code per caption of OutCodec.AllowedBitDepth, in
        // order, when the rate follows the input; the window fills it.
        QList<TSampleBit> AllowedBitCodes;
        bool BWFCreate = false;
        bool BWFRewrite = false;
        bool BWFEnabled = false;
        quint16 BWFVersion = 1;
        TWavWork::TBextChunkForFileRead BextTemplate;  // 602 bytes, all zero
        QString BWFProcessCode;
        bool LoudR128 = false;
        QString CachePath;
        bool MinPhaseFilter = false;
        int FilterBandType = 0;           // a TConverter1Ch::TFilterKind
        bool InvertPolarity = false;
        bool EncodeId3iTunesCompatible = false;
        bool PickUpArtworkFile = false;
        bool ReNameLastDirsArtistAlbum = false;
        bool ExtractFileToISODir = false;
        bool ForceUnknownChunks = false;
        bool ForceNoId3 = false;
        bool ID3PreDataChunk = false;
        bool ForceNoAllChunks = false;
        bool Force32bitFormat = false;
        bool ForceNo64bitMarkers = false;
        int CDDBNumTrying = 35;
        QString CDDBFailPhrase1 = QStringLiteral("Cddb connect failed.");
        QString CDDBFailPhrase2 = QStringLiteral("cdda2wav: Bad status from");
        QString CDDBReadingParameters;
        bool FastCDRipper = false;
        bool ForceCDx1Speed = false;
        bool GetMetadataFromInputFilePath = true;
        TCuttedFiles CuttedFile;
        quint8 MetadataTextEncoding = 1;
        bool Gapless = false;
        QList<TConverter1Ch> ConvertersList;
        TSigmaDeltaMod SigmaDeltaMod;
        quint64 GaplessInPos = 0;
        quint64 GaplessOutPos = 0;
        TDomainAlbumData DomainAlbumData;
        bool OnlyMeasure = false;
        QString ISOSourceFile;
        double DSDOutputAtt_dB = 0.0;
        int MtDataArtworkMaxWidth = 500;
        int MtDataArtworkMaxHeight = 500;
        int CDPreEmphasis = -1;
        // QImage, not QPixmap: the worker thread reads it.
        QImage Artwork;
        int ArtworkPictureType = -1;
        bool DownMix = false;
        int DownMixMode = 0;
        bool StepDelay = false;
        int StepDelay_ms = 40000;
        QString FileNameTemplate;
        bool DontLimitPathLen = false;
        QString LunettaExe;
        QString LunettaParams;
        // The CD database server of the lookups, "http://host[:port]";
        // empty leaves it to the CD metadata tool's build.
        QString CDDBServer;
        // The run's output paths, shared by its workers: the output name is
        // reserved there when it is chosen (" (2)" ... when taken). Null: no
        // reservation (a job on its own).
        std::shared_ptr<TOutputReservations> OutputReservations;
        // Set by the run's first CD database lookup that the metadata tool
        // refused for want of a server: the run's later lookups are skipped,
        // so its error is logged once. Null: every lookup runs the tool.
        std::shared_ptr<std::atomic<bool>> CDDBServerMissing;
        // The run's CD database entries, one per disc: a track takes the
        // entry an earlier track of its disc stored there instead of looking
        // the disc up again. Null: each job knows only its own and what the
        // other workers send it.
        std::shared_ptr<TCDAlbumRegister> CDAlbums;
        // The folders the run made for its outputs (the naming template's
        // too); its end removes those left empty. Null: folders are made
        // without note.
        std::shared_ptr<TMadeFolders> MadeFolders;
    };

    // Tag values handed to the naming template.
    struct TMetadataKit
    {
        QString Album;
        QString Performer;
        QString Year;
        QString TrackName;
        QString TrackNum;
        QString TrackPerformer;
        bool Flag1 = false;
        bool Flag2 = true;
        bool DontLimitPathLen = false;
        int Limit1 = 32;
        int MaxNameLen = 255;
        int MaxPathLen = 1024;
        QString SourceFileName;
    };

    // AddCode values of sigProcess Code 20.
    enum TEndCode { EndOk = 0, EndCancelled = 10, EndFailed = 30, EndNoMemory = 41 };

    explicit TConvThread(QObject* parent = nullptr);
    ~TConvThread() override;

    // ---- job control (window thread) ----
    bool Create(TParams* params);
    bool Destroy();
    void Terminate(bool wait);
    void Pause(bool pause);
    // True while a paused job waits between blocks: the last block it took
    // before the pause is converted and written.
    bool IsHeldByPause() const { return mHeldByPause; }
    void WaitFor();
    QString GetFileInName();
    quint64 GetOverloadCnt();
    bool GetDomainAlbumData(TDomainAlbumData& out);
    bool GetGaplessData(QList<TConverter1Ch>& list, TSigmaDeltaMod& mod, quint64& expectedOut,
                        quint64& writtenOut);
    QList<QString> GetFileListForDeleting();
    // What the window reads when a job ends (each under its own lock).
    QString GetResultFileName();
    QString GetWrittenFileName();
    QString GetMergedOutFileName();
    qint64 GetMergedSamplesEnd();

    // ---- scheduling (any thread) ----
    // The wanted choice of the priority list (ThreadPriority::TChoice,
    // platform/threadpriority.h) for the threads of this worker's jobs (the
    // job's thread and its channel threads): a running job's threads take
    // it at once, the next job's threads when they begin. -1 (the default)
    // leaves a job's thread as it started, with the values of the thread
    // that called Create. A refusal is logged once (until a choice is
    // applied again) and the choice stays wanted: the next job's thread,
    // which starts afresh, takes it.
    void SetPriorityChoice(int choice);
    int GetPriorityChoice();
    // The kernel id of the thread running the current job; 0 when none runs.
    qint64 GetThreadId();
    // The kernel ids of the running job's channel threads, which convert
    // channels beside the job's thread; empty when none runs.
    QList<qint64> GetChannelThreadIds();

    // Chooses OutFreq / OutBit when they are 0; uses nothing of the worker.
    void AutoAdjustSampleRateBitDepth(TParams& job, int inRate, int inBits, bool inFloat);

    // ---- shared by the stages of run (worker thread) ----
    bool MessageWithStopClbk(QString text, int code);
    bool MessageWithStopClbkStr(QString text, int code);
    void RemoveInstance(TAudioFileWork* object);
    void RemoveTempFiles();
    bool RemoveOutFile();
    bool SafeRemoveFile(QString path);
    void DiscardWrittenFile(const TConvJob& job);
    void DiscardMadeFile(const QString& path);
    void DiscardMadeMergeFiles(const TConvJob& job);
    static qint64 GetCntrTmpFiles();

    // Same file: device and inode when both exist, else the canonical folder
    // plus the file name (the output may not exist yet). Case-sensitive.
    static bool IsSameFile(const QString& a, const QString& b);
    // A cue-sheet value: " becomes ' and control characters become blanks
    // (the format has no escape).
    static QString CueSafeText(const QString& text);

    // ---- codec subsystem (convthread_codecs.cpp) ----
    QString InFileConvertToWAV();
    // The FLAC input decoded into wavOut with its tags (also into mMetadata).
    bool FLACtoWAV(QString wavOut, QString flacIn);
    // The job's input decoder run on inFile; outWav may become a ".dsf".
    bool InOtherFormatToWAV(QString& outWav, QString& inFile);
    // False, with the reason logged, when the decoder's output falls clearly
    // short of the length it announced for the stream it decoded (errorText:
    // its standard error; decoder: its program, whose ffprobe may know a
    // stream's length the text does not give); its error lines in a whole
    // output are only logged, and a length that could not be judged is
    // logged as not checked.
    bool DecodedWhole(const QString& decoder, const QString& inFile, const QString& decoded,
                      const QString& errorText);
    // False when the final output could not be made.
    bool OutFileConvert();
    QString AddTimeToFileName(QString path, QString prefix);
    bool WAVtoFLAC(const QString& wavPath, const QString& flacPath, int level);
    // PADDING of a FLAC output: 200000 bytes and room for the job's comments.
    int FlacOutputPadding();
    // The job's tags and pictures into a finished FLAC output; false (logged)
    // when they cannot be written; the audio stays.
    bool WriteFlacOutputTags(const QString& flacPath);
    // The encoder and, when the entry has one, the tag writer.
    bool OutWAVtoOtherFormat(const QString& outFile, const QString& wavIn);
    // The tag writer's file over the encoded output in one step (the
    // runner's seam first); false with the reason, target untouched.
    bool ReplaceFileWith(const QString& target, const QString& source, QString* error);
    // The tag, picture and web-address macros of an encoder or tag writer
    // from the frames of the temporary WAV (first frame of an id wins);
    // writes the artwork PNG (limited in size) and the web-address data
    // file (its name in addressFile) when there are any. Every macro of the
    // catalogue that stays unfilled is set empty.
    void ReplaceParamMacros(TCommandMacros& macros, const QList<TAudioFileWork::TId3FrameDecoded>& frames,
                            const QString& tempWav, QString* addressFile);

    // ---- external programs (convthread_runner.cpp) ----
    // "./" and "../" paths anchored at base (the application folder).
    static QString NormalizePath(QString path, QString base);
    // Runs one program of the job (TToolRunner); "%inputfile%" is
    // sourceFile, "%outputfile%" outFile, the rest come from macros. The
    // program's standard error is appended to errorText when given.
    bool LaunchConvertApp(QString commandLine, const QString& outFile, QString workDir, QString sourceFile,
                          const TCommandMacros& macros = TCommandMacros(), QString* errorText = nullptr);
    // The runner's waits and free-space figure; set before Create.
    void SetToolRunnerTiming(const TToolRunnerTiming& timing) { mToolTiming = timing; }

    // ---- audio CD (convthread_cd.cpp) ----
    // The input step of a CD track: the album lookup once per disc, then
    // the rip into the temporary input; its name, or empty on failure.
    QString CopyTrackFromCD();
    // The CD metadata tool: the one beside the program unless set (tests).
    static QString CDMetadataToolPath();
    static void SetCDMetadataToolPath(const QString& path);
    // "http://host[:port]" as the tool's server and port arguments.
    static QStringList CDDBServerArguments(const QString& server);

    // ---- audio CD (convthread_cdrip.cpp) ----
    // Rips `trackFile`, a track of a CD volume folder, into the AIFF file
    // `outFile` and fills the error map. True when every sector was read
    // and written (doubtful bytes marked); false on a setup or read failure,
    // a write failure or a stop.
    bool MakeCopyFile(QString outFile, QString trackFile);
    // A copy of the current rip's error map (any thread).
    void GetCDErrorDisplay(TCDErrorDisplay& out);
    // Bytes per sector of an area set (0x10 audio, 0x02 C2 flags, 0x04 Q).
    static unsigned int SectorSize(unsigned char areas);
    // Seconds of CD audio (176400 bytes a second).
    static float ByteToSec(unsigned int bytes);
    // The rip's pause after each pass and at its end when the job asks for
    // step delays, in ms; tests shorten it.
    static std::atomic<int> sCDStepDelay_ms;
    // Ends a rip at its next step, as Terminate does for a job; for a
    // worker that holds none.
    void StopCDRip() { mStop = true; }
    // Sets the job fields a rip reads (FileIn, FastCDRipper, ForceCDx1Speed,
    // StepDelay) on a worker that holds no job; false while one is held.
    bool SetCDRipJob(const TParams& params);

    // ---- metadata subsystem (convthread_metadata.cpp) ----
    // Fills the CD members from a track of a CD volume folder
    // (IsFileFromCD): the volume folder's name, the number and title of
    // "<number> <title>.aiff", the folder's count of "*.aiff" files.
    bool GetMatatagsFromInFile();
    // The input decoder's tag file (ffmpeg's ffmetadata form) and picture
    // into `frames`; without a tag file, the CD path tags. A picture that
    // the input's own tags (in `frames` or the job's) already hold is not
    // added again.
    bool MetadataFileToID3(QList<TAudioFileWork::TId3FrameDecoded>& frames);
    // The APIC frame of `frames` holding the picture of pictureFile (the
    // same bytes, or the same pixels stored in another form); null if none.
    static TAudioFileWork::TId3FrameDecoded* SamePicture(QList<TAudioFileWork::TId3FrameDecoded>& frames,
                                                         const QString& pictureFile, const QImage& picture);
    bool MetadataFromFileNameToID3(QList<TAudioFileWork::TId3FrameDecoded>& frames);
    bool SyncMetadataID3(QList<TAudioFileWork::TId3FrameDecoded>& dst,
                         QList<TAudioFileWork::TId3FrameDecoded> src);
    bool SetStringTag(QList<TAudioFileWork::TId3FrameDecoded>& frames, QString id, QString text,
                      QString description, char encoding, bool overwrite);
    QString GetStringTag(QList<TAudioFileWork::TId3FrameDecoded>& frames, QString id);
    // A cover picture beside `sourcePath` (its folder, then sub-folders) as
    // a picture frame of `pictureType`, unless the list has one.
    bool SetPictureTag(QList<TAudioFileWork::TId3FrameDecoded>& frames, QString sourcePath, char pictureType);
    // The first existing "<base>.jpg", ".jpeg", ".png", ".gif", ".tiff" in
    // the folder of `path`: loaded into `picture` (left as it was when the
    // file holds no picture), its extension in `format`.
    bool CheckPicFileWithAllowableExts(QImage& picture, QString& format, QString path, QString baseName);
    void LogDisplayMetadata(QList<TAudioFileWork::TId3FrameDecoded> frames, QString label, QString fileName);
    static void SetParamInPathByTemplate(QString& path, QString macro, QString value, QString emptyWord,
                                         QString suffix);
    // The output path the template makes below the base path's folder. When
    // the template cannot give a path there, the base path is returned and
    // `refusal` (if given) says why.
    static QString SetPathByTemplate(QString templ, QString path, TMetadataKit kit, QString* refusal = nullptr);
    QString GetTempWavOutFileName(QString albumPerformer, QString year, QString album, int trackNum,
                                  QString trackName, QString trackPerformer);

    // Published job results; the window reads them under their locks.
    QMutex mResultFileNameMutex;
    QString mResultFileName;
    QMutex mFileOutMutex;
    QString mWrittenFileName;
    qint64 mMergedSamplesEnd = 0;
    QString mMergedOutFileName;

signals:
    void SelectDBMetadataEntry(qint32* poutEntryNum, QList<TDomainAlbumData>& outDomainAlbumData);
    void sigProcess(void* Param, int Code, long Progress, int AddCode);
    void onLogMessage(QString Message, QDateTime DateTime);
    void AppearDomainAlbumData(const TDomainAlbumData& DomainAlbumData);
    void ProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm);
    void sigMeasuredFile(TMeasurements FileMeasurements);
    void sigCDRipresult(QString TrackFileName, quint64 ErrorBytesCnt, quint64 ErrorsProbablyRecovered,
                        quint64 FileLen_bytes, bool PreEmphasis, TCDErrorDisplay CDRipErrors);
    void sigLowDiskSpace(bool TempFolder, QString Message);
    // A message for the user (Popup: also as a box); sent with every message
    // of MessageWithStopClbk, without a box.
    void onMessage(QString Message, int Status, bool Popup);

public slots:
    void onLogMessageSlot(QString Message, QDateTime DateTime);
    void onSetConvertersList(QList<TConverter1Ch>& ConvertersList, TSigmaDeltaMod& SigmaDeltaMod);
    void onAppearDomainAlbumData(const TDomainAlbumData& DomainAlbumData);
    // The text of a running program, logged; the runner itself looks for
    // its phrases as it drains the text, in the worker thread.
    void CatchConsoleStdOut(QString text);
    void CatchConsoleErrOut(QString text);
    void CatchConsoleOutVoid();
    void onProcessErrorOccurred(QProcess::ProcessError error);
    void onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm);

protected:
    void run() override;

private:
    void Log(const QString& text);
    // Shows a writer's failure in a box: the storage/name hint where free
    // space or the name's length is the cause, the system's reason otherwise.
    void ReportWriteFailure(const QString& path, const QString& reason, bool inCache);
    // A codec program that cannot run: the log line, then the box, each
    // with the help page's link when there is one.
    void ReportMissingProgram(const QString& message, const QString& helpUrl);
    // The log's "Error writing (path): reason" line, then the box.
    void LogWriteFailure(const QString& path, const QString& reason, bool inCache);
    void StepPause(const TConvJob& job);
    void ReleaseJobObjects(TConvJob& job);
    void FinishFailedJob(TConvJob& job);
    void EndJob(TConvJob& job, int addCode);

    // Stages of run; false = the job has ended and its status is sent.
    bool PrepareInput(TConvJob& job);
    void CollectTagsBeforeOpen(TConvJob& job);
    void CollectTagsAfterOpen(TConvJob& job);
    void ProcessDomainAlbum(TConvJob& job);
    void NameOutput(TConvJob& job);
    void WriteMergedCueSheet(TConvJob& job);
    bool SetUpOutput(TConvJob& job);
    bool SetUpChain(TConvJob& job);
    void RunBlockLoop(TConvJob& job);
    // settle: instead of converting rows, the converters give what they
    // still hold back beyond their filters' delay (TConverter1Ch::Settle);
    // the output is shaped and written as a block's.
    void ProcessBlock(TConvJob& job, double** rows, quint64 count, bool flush, bool settle = false);
    // The end of a gapless album's track that goes on into a file of its
    // own: its output reaches up to where its input ends, less the
    // filters' delay, however the stages compute it.
    void SettleTrackEnd(TConvJob& job);
    // The block writer of an output with heavy work of its own; false
    // leaves the writes on the job's thread.
    bool StartBlockWriter(TConvJob& job, bool flac);
    // The FLAC output's encoder for the writer; false leaves the encoding to
    // the pass after the loop.
    bool StartFlacStream(TConvJob& job);
    // Finishes the writer's FLAC stream (false: failed, logged, file gone).
    bool FinishFlacStream(TConvJob& job);
    // Waits for the block the writer holds and takes over its outcome.
    void FinishWrites(TConvJob& job);
    void CloseDown(TConvJob& job);
    void LogParameters(const TConvJob& job);
    // The running job's thread id, set and cleared by run itself.
    void EnterJobThread();
    void LeaveJobThread();
    // The same for each channel thread of the job, run in that thread.
    void EnterChannelThread();
    void LeaveChannelThread();
    // Applies the wanted choice to the job's threads, or to thread Tid
    // alone; the caller holds mPriorityMutex. The log line of a refusal
    // comes back in RefusalLog.
    void ApplyPriorityLocked(QString& RefusalLog);
    void ApplyPriorityLocked(qint64 Tid, QString& RefusalLog);
    // The lookup of the CD database step (convthread_cd.cpp); the caller
    // holds mCopyFromCDMutex.
    void LookUpCDDatabase(const QString& fileIn, const QString& cachePath, const QString& server);
    // Marks the run's shared no-server flag when a tool's text says that no
    // CDDB server was given.
    void NoteServerMissing(const QString& text);
    // Makes an output folder, noted in the run's MadeFolders when there is
    // one (convthread_tags.cpp).
    bool MakeOutputFolder(const QString& folder);
    // Keeps the entry as this job's and, for the later tracks of its disc,
    // in the run's register; the caller holds mCopyFromCDMutex.
    void StoreCDAlbumEntry(const TDomainAlbumData& entry);
    // Sector reads and the read speed of the rip (convthread_cdrip.cpp).
    int ReadCDAudio(CdDevice* device, unsigned char*& data, unsigned char areas, int firstSector, int sectorCount);
    bool CDRomSetReadSpeed(CdDevice* device, unsigned short speed);
    // kind 0 read, 1 C2, 2 fatal, 3 recovered.
    void MarkCDError(int kind, qint64 pos);

    std::atomic<bool> mCreated{false};
    std::atomic<bool> mPaused{false};
    std::atomic<bool> mHeldByPause{false};
    QString mFileOutName;
    QMutex mParamsMutex;  // the job lock: mParams, mOverloadCnt
    TParams mParams;
    std::atomic<bool> mStop{false};
    int Portion = 304;
    QMutex mCDErrorsMutex;
    TCDErrorDisplay mCDErrors;
    QString mTempInFileName;
    QString mTempOutFileName;
    QMutex mFilesForDeletingMutex;
    QList<QString> mFilesForDeleting;
    QMutex mGaplessMutex;
    QList<TConverter1Ch> mConvertersList;
    TSigmaDeltaMod mSigmaDeltaMod;
    quint64 mGaplessExpectedOut = 0;
    quint64 mGaplessWrittenOut = 0;
    std::atomic<bool> mProcessing{false};
    int mC2ErrorBytes = 294;
    int mSectorExtraBytes = 9;
    QList<TCDSessionDesc> mCDSessions;
    QList<TCDTrackDesc> mCDTracks;
    bool mCDPreEmphasis = false;
    QByteArray mCDRawTOC;
    TSmartPointerArr<unsigned char> mCDReadBuffer;
    // Set and read by the runner in the worker thread, cleared by the steps.
    std::atomic<bool> mInputCompressed{false};
    std::atomic<bool> mCDDBOk{false};
    TToolRunnerTiming mToolTiming;
    QMutex mDomainAlbumDataMutex;  // the album lock
    TDomainAlbumData mDomainAlbumData;
    QList<TAudioFileWork::TId3FrameDecoded> mMetadata;
    QString mMetadataFile;
    QString mArtworkFile;
    QString mCDDiscName;
    QString mCDTrackName;
    QString mCDTrackNum;
    QString mCDTracksCount;
    quint64 mOverloadCnt = 0;
    QMutex mPriorityMutex;  // the priority lock: mPriorityChoice, mThreadId, mChannelThreadIds
    int mPriorityChoice = -1;
    qint64 mThreadId = 0;
    QList<qint64> mChannelThreadIds;

    static QMutex mCopyFromCDMutex;
    static QMutex sCDMetadataToolMutex;
    static QString sCDMetadataTool;
    // The choice whose refusal was logged last (-1: none since the last
    // choice applied), shared by all workers: one line for a refusal that
    // every worker and every next file meets again.
    static std::atomic<int> sRefusedChoiceLogged;
    static QMutex CntrTmpFilesMutex;
    static qint64 mCntrTmpFiles;
};

Q_DECLARE_METATYPE(TConvThread::TParams)
