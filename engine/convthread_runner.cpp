// External programs of the decoding and encoding steps: one road for all of
// them, the tool runner (engine/process/ttoolrunner.h), fed with the job.
#include "engine/tconvthread.h"

#include "containers/filework.h"
#include "engine/logsafetext.h"
#include "engine/process/programpath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>

QString TConvThread::NormalizePath(QString path, QString base)
{
    return NormalizeAppPath(path, base);
}

bool TConvThread::LaunchConvertApp(QString commandLine, const QString& outFile, QString workDir, QString sourceFile,
                                   const TCommandMacros& macros, QString* errorText)
{
    TToolRunner runner;
    {
        QMutexLocker lock(&mParamsMutex);
        runner.FileIn = mParams.FileIn;
        runner.Decompressor = mParams.InDecompressor;
        runner.CDDBFailPhrase1 = mParams.CDDBFailPhrase1;
        runner.CDDBFailPhrase2 = mParams.CDDBFailPhrase2;
    }
    runner.AppDir = QCoreApplication::applicationDirPath();
    runner.Stop = &mStop;
    runner.Compressed = &mInputCompressed;
    runner.CDDBOk = &mCDDBOk;
    runner.Timing = mToolTiming;
    if (!runner.Timing.FreeSpace)
        runner.Timing.FreeSpace = [](const QString& file) { return GetFreeSpaceByFile(file); };
    // Arguments and program output carry tag texts and file names.
    runner.Log = [this](const QString& text) { Log(LogSafeText(text)); };
    runner.LogStdOut = [this](const QString& text) { CatchConsoleStdOut(text); };
    runner.LogStdErr = [this, errorText](const QString& text) {
        if (errorText != nullptr)
            *errorText += text;
        CatchConsoleErrOut(text);
    };
    runner.LowDiskSpace = [this](const QString& text) { emit sigLowDiskSpace(true, text); };
    runner.TempName = [this](const QString& name) { return AddTimeToFileName(name, QStringLiteral("in")); };
    return runner.Run(commandLine, macros, outFile, workDir, sourceFile);
}

namespace {

// What the CD metadata tool prints when neither its arguments nor its build
// name a server: the run's other discs then go without a lookup.
const QLatin1String kNoServerLine("no CDDB server given");

} // namespace

void TConvThread::NoteServerMissing(const QString& text)
{
    if (!text.contains(kNoServerLine))
        return;
    QMutexLocker lock(&mParamsMutex);
    if (mParams.CDDBServerMissing)
        mParams.CDDBServerMissing->store(true);
}

void TConvThread::CatchConsoleStdOut(QString text)
{
    NoteServerMissing(text);
    Log(QStringLiteral("app s: ") + LogSafeText(text));
}

void TConvThread::CatchConsoleErrOut(QString text)
{
    NoteServerMissing(text);
    Log(QStringLiteral("app e: ") + LogSafeText(text));
}

void TConvThread::CatchConsoleOutVoid()
{
}

void TConvThread::onProcessErrorOccurred(QProcess::ProcessError error)
{
    Log(QStringLiteral("Convert app error: ") + QString::number(int(error)));
}

void TConvThread::onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm)
{
    emit ProgressClbk(Processed_bytes, Total_bytes, Comm);
}
