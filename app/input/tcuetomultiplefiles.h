#pragma once

#include "engine/records/tadditionalextensions.h"
#include "engine/records/tcuttedfiles.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class TAudioFileWork;
class TConvertFile;

// Reads one cue sheet into track records (Create) and cuts the audio file the
// sheet describes into one file per track (CutFileToFiles). No thread of its
// own: everything runs in the caller's thread (the grouping thread), except
// Terminate, which may come from any thread.
//
// Text of the sheet: Encoding "Local" reads the system's 8-bit encoding
// (UTF-8 on Linux), any other value names a QTextCodec. A leading byte-order
// mark is dropped in both branches; the named-codec branch drops the "\r" of
// CRLF line ends and otherwise leaves lines untrimmed.
//
// Pieces: one per record, from its INDEX 01 to one sample before the next
// track's INDEX 00 (INDEX 01 without one) of the same base file; the last
// piece of the sheet reaches the end of its input. A DSF input gives DSF
// pieces holding whole 4,096-byte blocks (the samples cut off one piece start
// the next). A piece whose writer cannot be created, opened, written or
// closed is deleted, logged and left out of the result.
//
// Locks: mConvertFileMutex only guards the prepared-file object against a
// Terminate from another thread while the owner deletes it.
class TCueToMultipleFiles : public QObject
{
    Q_OBJECT

public:
    struct TParams
    {
        QString CueFileName;
        QString TempPath;     // prepared copies of base files
        QString OutPath;      // piece files
        QList<TAdditionalExtensions> AdditionalExtentionsIn;
        QList<QString> InExtsList;   // accepted input extensions, no dot
        bool ForceUnknownChunks = false;
        bool ForceNoId3 = false;
        bool Force32bitFormat = false;
        bool ForceNo64bitMarkers = false;
        QString Encoding = QStringLiteral("Local");
    };

    // The longest file name (bytes, UTF-8) the file systems take.
    static constexpr int MaxFileNameLen = 255;

    explicit TCueToMultipleFiles(QObject* parent = nullptr);
    ~TCueToMultipleFiles() override;

    // Reads the sheet; false only when already created or out of memory. A
    // sheet that cannot be read leaves no records and still returns true.
    bool Create(TParams& params);
    bool Destroy();
    // Any thread: raises the stop flag and stops a running preparation.
    void Terminate();
    void intTerminate();

    bool GetCuttedFilesList(QList<TCuttedFiles>& list);
    QString GetBaseFileName(QString& dummy);
    bool IsSupportedAudioFile(QString fileName);
    bool IsBaseFileExist();

    // Splits; the paths of the pieces written, in track order. Updates the
    // records in place (End, BaseFileName, FileName of DSD pieces).
    QList<QString> CutFileToFiles();
    void NormalizeCueIndexes();
    void intNormalizeCueIndexes();
    QString SearchConvertInBaseFile();
    QString ConvertInBaseFileToWAV();
    float GetFileSize_sec(QString fileName);
    float GetLastSongBegin_sec();
    static void RemoveInstance(TAudioFileWork* file);

    // Reading steps (in the order DecodeIndexFile offers a line to them).
    bool DecodeIndexFile(QList<TCuttedFiles>& list, QString cueFileName);
    bool DecodeBaseFileName(QList<QString>& lines);
    bool DecodeAlbumYear(QList<QString>& lines);
    bool DecodeAlbumPerformer(QList<QString>& lines);
    bool DecodeGenre(QList<QString>& lines);
    bool DecodeAlbumTitle(QList<QString>& lines);
    bool DecodeCatalog(QList<QString>& lines);
    bool DecodeTrack(QList<QString>& lines);
    static void DecodeTime(TCueTime& time, QString text);

    // The lines of a sheet's bytes as the reading steps see them.
    static QList<QString> SheetLines(const QByteArray& bytes, const QString& encoding);
    // outPath/NN-title.wav, the title cleaned for a file name and cut at a
    // character boundary so that the file name fits MaxFileNameLen bytes.
    static QString PieceFileName(const QString& outPath, int trackNum, const QString& title);

    QString AlbumTitle() const { return mAlbumTitle; }
    QString Catalog() const { return mCatalog; }
    QString AlbumPerformer() const { return mAlbumPerformer; }
    QString Genre() const { return mGenre; }
    QString Year() const { return mYear; }
    QList<QString> BaseFiles() const { return mBaseFiles; }

signals:
    void sigLogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());

public slots:
    void onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm);
    void onLogMessage(QString Message, QDateTime DateTime);

private:
    void Log(const QString& message);
    // An album line "KEYWORD "value"" (quotes removed from the value) or
    // "REM KEYWORD value" (one token; `cleaned`: trimmed, quotes removed);
    // consumed and true when the first line is one.
    static bool TakeQuotedAlbumLine(QList<QString>& lines, const QString& keyword, QString& value);
    static bool TakeRemAlbumLine(QList<QString>& lines, const QString& keyword, QString& value, bool cleaned);
    // Prepares the current mBaseFileName; remembers a copy it made.
    QString PrepareBaseFile();

    bool mCreated = false;
    TParams mParams;
    std::atomic<bool> mStop{false};
    QList<TCuttedFiles> mCuttedFiles;
    QString mAlbumTitle;
    QString mCatalog;
    QString mAlbumPerformer;
    QString mGenre;
    QString mYear;
    QList<QString> mBaseFiles;
    QString mBaseFileName;
    QString mCueFolder;     // folder of the sheet being read
    TConvertFile* mConvertFile = nullptr;
    QMutex mConvertFileMutex;
    // Copies made by preparation in this split; deleted at its end.
    QList<QString> mPreparedCopies;
};
