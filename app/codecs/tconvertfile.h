#pragma once

#include "containers/tid3framedecoded.h"
#include "engine/process/commandline.h"
#include "engine/records/tadditionalextensions.h"
#include "engine/records/tcuttedfiles.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// Prepares one input as something the conversion worker reads itself: WAV
// and DSF come back as they are, FLAC is decoded into FileOut with its tags,
// an AIFF track of an audio CD is copied off the disc, every other type goes
// through the external decoder that the request's input codec table names
// for its extension (a group input, an SACD image say, into the folder
// FileOut). Owners: the grouping thread, the cue splitter and the media
// probe. Construct, Create(request), one operation, Destroy.
//
// A tool run succeeds only when the program ended normally with code 0 and
// left what the run expects: the output file of a single file, at least one
// file in a group folder, a clean end alone where nothing is watched (the
// caller then judges what was written, as the cue extraction does with its
// "*.cue"). A failed run never hands back a result: its output is deleted
// when it lies in CachePath, else announced through FileForRemove.
//
// Threads: every operation runs in the owner's thread. Terminate and
// Destroy may come from any other thread: they raise the stop flag and then
// pass through mMutex, which the dispatch and the cue extraction hold from
// start to end, so they return once the running operation has seen the flag
// and ended (they must not be called from inside an operation of the same
// object). The owner's flag (OwnerStopFlag) and mStopFlag each stop a run;
// neither clears the other. Lock order: mMutex, then the class-wide
// mCopyFromCDMutex.
class TConvertFile : public QObject
{
    Q_OBJECT

public:
    struct TParams
    {
        QString FileIn;             // the input (for a group input, the group file)
        QString FileOut;            // the output file; for a group input a folder name without extension
        QString WorkDir;            // the decoder's working folder; empty: derived from FileOut
        QString CachePath;          // temporary files; the only folder a failed output is deleted in
        QString CueExtractExeName;  // the cue-extracting tool
        QString CueExtractParams;   // its parameter template
        QString CueFileOut;         // its "%outputfile%"
        // The owner's stop flag, looked at while a tool runs and a file is
        // decoded or copied; null: none.
        const std::atomic<bool>* OwnerStopFlag = nullptr;
        QList<TAdditionalExtensions> AdditionalExtensionsIn;
        bool MultiChannel = false;  // "%mch%" is MultiChannelParam, else StereoParam
        QString MultiChannelParam;
        QString StereoParam;
        bool LowDiskSpaceTempFolder = false;   // the TempFolder argument of sigLowDiskSpace
        bool CatchConsoleOutput = false;       // collect the tools' text in ConsoleOutput()
    };

    // Stream values, comments and the last picture of a FLAC file, read
    // without decoding audio (ExtractFLACMetadata). Owns its picture buffer,
    // which only grows and is reused by smaller pictures.
    struct TFlacMetadata
    {
        quint32 SampleRate = 0;
        quint32 BitsPerSample = 0;
        quint32 Channels = 0;
        quint64 TotalSamples = 0;      // per channel; 0 when the file does not state it
        QList<QString> Comments;       // "NAME=value", file order
        const unsigned char* PictureData = nullptr;   // inside PictureBuffer, or null
        quint32 PictureDataLen = 0;
        QString PictureMimeType;
        qint32 PictureHeight = 0;      // pixels, as the PICTURE block states them
        qint32 PictureWidth = 0;

        struct TBuffer
        {
            std::unique_ptr<unsigned char[]> Data;
            quint32 Capacity = 0;
            quint32 Length = 0;
        } PictureBuffer;

        TFlacMetadata() = default;
        TFlacMetadata(const TFlacMetadata&) = delete;
        TFlacMetadata& operator=(const TFlacMetadata&) = delete;

        // Room for n picture bytes, PictureData pointing at them; false (no
        // buffer, no picture) for n = 0 or when n bytes cannot be had.
        bool SetPictureBuffLen(quint32 n);
        // Every value back to its empty state; the buffer is freed.
        void Reset();
    };

    // The waits of a tool run and the copy block; tests shorten them.
    struct TTiming
    {
        int PollMs = 100;            // between looks at the stop flags while a tool runs
        int FolderWaitMs = 200;      // between tests of a working folder just made
        int FolderTests = 5;
        int GroupListings = 600;     // a group folder still being filled: 600 x 200 ms
        int GroupListingMs = 200;
        qint64 CopyBlockBytes = 2097152;   // CD copies move 2 MiB per read and write
        // Free bytes of the volume of a path; null: GetFreeSpaceByFile.
        std::function<qint64(const QString&)> FreeSpace;
    };

    explicit TConvertFile(QObject* parent = nullptr);
    ~TConvertFile() override;

    // Takes the request once and clears the stop flag; false when created.
    bool Create(TParams& params);
    // Stops and waits for a running operation, frees the picture buffer;
    // Create may follow. Always true.
    bool Destroy();
    // Any thread: stops the running operation and returns once it has ended.
    void Terminate();
    void intTerminate();
    void SetTiming(const TTiming& timing) { mTiming = timing; }
    // The timing objects made from now on start with; for tests of the
    // owners, which make their objects themselves.
    static void SetDefaultTiming(const TTiming& timing);

    // Runs one tool: `cmd` is a command line whose first token is the program
    // (quotes group words); `watchDir`, when not empty, must hold at least
    // one file after the run; `workDir` is where the tool runs (made when
    // missing; "./" and "../" are relative to the program folder). A command
    // naming "sacd_extract" runs in CachePath. False on a stop, a failed
    // start, a crash, a code other than 0, or a `watchDir` that stays
    // without files; with `watchDir` empty a clean end is success and the
    // caller judges what was written.
    bool LaunchConvertApp(QString cmd, QString watchDir, QString workDir);
    // The same on a created object only (the media probe's entry).
    bool LaunchConvertApp2(QString cmd, QString watchDir, QString workDir);
    // The same with macros filled into the split command line, so that a
    // file name stays one argument whatever it holds.
    bool LaunchConvertApp2(QString cmd, const TCommandMacros& macros, QString watchDir, QString workDir);

    // The file (or group folder) to convert; empty on failure or stop. A
    // failed or stopped preparation leaves no output behind.
    QString InFileConvertToWAV();
    bool FLACtoWAV(QString out, QString in);
    // Copies an AIFF track off an audio CD; a stop or a failure deletes the
    // partial copy and gives false.
    bool MakeCopyFile(QString dst, QString src);
    bool InOtherFormatToWAV(QString out, QString in);
    // Runs the cue-extracting tool on FileIn and reads the first "*.cue" it
    // wrote into the output folder as track records.
    bool InFileExtractCUE(QList<TCuttedFiles>& list);

    // The entry for a file's extension (lower-cased) or, for a name holding
    // "<stream>" and "</stream>", for the whole name; -1 when none.
    static int GetIndexOfAdditionalExtension(QString name, QList<TAdditionalExtensions>& list);
    int intGetIndexOfAdditionalExtension(QString name);

    // The macros of an external decoder run: "%inputfile%", "%outputfile%",
    // "%outputfiledsf%" (a ".dsf" output only), "%mch%" (the option text
    // split into words when it stands alone), "%outgroupdir%" (the output
    // folder); "%dffoutput%" and "%itisgroup%" give nothing. Other names
    // stay as written.
    static TCommandMacros DecoderMacros(const QString& in, const QString& out, const QString& mch);
    // The program and arguments of a decoder entry built from those macros
    // (engine/process/commandline.h: the template is split first and filled
    // afterwards, so a file name stays one argument whatever it holds). The
    // program's "%userhome%" is the home folder; "../" and "./" are relative
    // to appDir.
    static QStringList DecoderArguments(const TAdditionalExtensions& entry, const QString& in, const QString& out,
                                        const QString& mch, const QString& appDir, QString& program);

    // Reads STREAMINFO, the Vorbis comments and the last PICTURE block of a
    // FLAC file into `md`, which is emptied first. A file without comments
    // gives an empty list. False, with `md` reset, when the file is no
    // readable FLAC stream.
    static bool ExtractFLACMetadata(TFlacMetadata& md, QString path);
    // The Vorbis comment strings of a FLAC file, each up to its first zero
    // byte. Empty when the file has no comment block or cannot be read.
    static QList<QString> ReadFlacCommentStrings(const QByteArray& path);
    // Vorbis comment strings as ID3 frames (ALBUM TALB, PERFORMER and ARTIST
    // TPE1, TITLE TIT2, TRACKNUMBER TRCK, ORGANIZATION TPUB, GENRE TCON,
    // DATE TYER, CDTOC MCDI); others and strings without "=" add nothing.
    void ConvertFLACMetadataToWAVID3(QList<TId3FrameDecoded>& frames, QList<QString> comments);

    // Waits in a local event loop.
    void Sleep(int ms);
    bool AllocPictureBuffer(quint32 n);
    bool ClearPictureBuffer();

    // The tools' standard output and error, pieces appended as they came,
    // when the request's CatchConsoleOutput is set; never cleared.
    QString ConsoleOutput() const { return mConsoleOutput; }
    // The Vorbis comment strings of the last FLAC input decoded.
    QList<QString> FlacComments() const { return mFlacComments; }

signals:
    void sigLogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());
    // A failed output outside CachePath, left for the owner to remove.
    void FileForRemove(QString FileName);
    void sigLowDiskSpace(bool TempFolder, QString Message);
    void ReadyReadStandardOutputSig(QString StdOut);
    void ProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm);

public slots:
    void CatchConsoleStdOut(QString StdOut);
    void CatchConsoleErrOut(QString Error);
    void onTerminate();
    void onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm);

private:
    // What a run must leave besides a clean end.
    enum class TExpect { CleanEnd, File, FolderWithFiles };

    bool StopRequested();
    void Log(const QString& message);
    bool RunTool(const QString& cmd, const TCommandMacros& macros, TExpect expect, const QString& expected,
                 QString workDir);
    bool FolderHoldsFiles(const QString& folder) const;
    // Where the decoder of `in` writes `out`: a relative name lies in the
    // folder the decoder runs in.
    QString OutputPath(const QString& in, const QString& out);
    void DiskSpaceMessage(const QString& where);

    // Marks the thread that runs an operation for as long as it runs.
    class TOperationMark
    {
    public:
        explicit TOperationMark(std::atomic<Qt::HANDLE>& thread)
            : mThread(thread)
        {
            mThread = QThread::currentThreadId();
        }
        ~TOperationMark() { mThread = nullptr; }
        TOperationMark(const TOperationMark&) = delete;
        TOperationMark& operator=(const TOperationMark&) = delete;

    private:
        std::atomic<Qt::HANDLE>& mThread;
    };

    std::atomic<bool> mCreated{false};
    TParams mParams;
    std::atomic<bool> mStopFlag{false};
    QString mConsoleOutput;
    QMutex mMutex;
    QList<QString> mFlacComments;
    std::unique_ptr<unsigned char[]> mPictureBuffer;
    quint32 mPictureBufferLen = 0;
    TTiming mTiming;
    // The thread inside an operation holding mMutex; null between them.
    std::atomic<Qt::HANDLE> mOperationThread{nullptr};

    // One copy off an audio CD at a time in the whole program.
    static QMutex mCopyFromCDMutex;
};
