#pragma once

#include "engine/records/tadditionalextensions.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

// Prepares one input as a file the program reads itself: WAV, RF64, AIFF and
// DSF come back as they are, FLAC is decoded into the request's output WAV
// with its tags; other formats go through the external decoder that the
// request's input codec table names for their extension (a group input, an
// SACD image say, into the folder OutFileName). Construct,
// Create(request), InFileConvertToWAV, Destroy.
//
// Threads: everything in the owner's thread but Terminate, which any thread
// may call; the stop flag is guarded by mStopMutex.
class TConvertFile : public QObject
{
    Q_OBJECT

public:
    struct TParams
    {
        QString InFileName;
        QString OutFileName;      // the WAV a decoder writes; a folder for a group file
        QString TempPath;
        QList<TAdditionalExtensions> AdditionalExtentionsIn;
        // The owner's stop flag, polled while decoding; null: none.
        const std::atomic<bool>* StopFlag = nullptr;
        bool Stereo = true;
        QString StereoOption;
        QString MultichannelOption;
        bool LowDiskSpaceTempFolder = false;   // low-disk messages are about the temp folder
    };

    explicit TConvertFile(QObject* parent = nullptr);
    ~TConvertFile() override;

    bool Create(TParams& params);
    void Destroy();
    void Terminate();
    // The file to read, empty on failure or stop. A failed or stopped decode
    // leaves no output file behind.
    QString InFileConvertToWAV();

    static int GetIndexOfAdditionalExtension(QString path, QList<TAdditionalExtensions>& table);

    // The program and arguments of an external decoder run, through the
    // command-line builder (engine/process/commandline.h): the template is
    // split into arguments first (quotes group words) and the macros are
    // filled in afterwards, so a file name with quotes, blanks or a leading
    // "-" stays one argument whatever it holds; a macro standing alone that
    // stays empty gives no argument. "%inputfile%",
    // "%outputfile%", "%outputfiledsf%" (a ".dsf" output only), "%mch%" (the
    // multichannel or stereo option, split into words when it stands alone)
    // and "%outgroupdir%" (the output folder) are filled; "%dffoutput%" and
    // "%itisgroup%" are dropped; other "%"-names stay as written. The
    // program's "%userhome%" is the home folder; "../" and "./" are relative
    // to the program folder.
    static QStringList DecoderArguments(const TAdditionalExtensions& entry, const QString& in, const QString& out,
                                        const QString& mch, const QString& appDir, QString& program);

signals:
    void sigLogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());
    void ProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm);
    void sigLowDiskSpace(bool TempFolder, QString Message);

private:
    bool StopRequested();
    QString DecodeFlac();
    // The external decoder run (tconvertfile_external.cpp).
    QString DecodeExternal();
    void Log(const QString& message);

    bool mCreated = false;
    TParams mParams;
    QMutex mStopMutex;
    bool mStop = false;
};
