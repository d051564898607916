/*
 * Runs an external tool for a disc and turns the CDDB files it writes into album entries. Create
 * stores the settings and makes the runner ready; ReadData then builds the arguments, has
 * LaunchApp run the tool in a temporary folder, and parses the result into mAlbums, which
 * GetLunetta hands out. Destroy only sets two atomic flags: the polling loop in LaunchApp sees the
 * request and kills the tool, and ReadData then skips the parsing. Log lines from the tool, the
 * parser and this class all leave through LogMessage_sig.
 */
#include "app/cd/tgetlunetta.h"

#include "containers/taiffwork.h"
#include "engine/process/commandline.h"
#include "engine/process/programpath.h"
#include "engine/process/tqcustomprocess.h"
#include "platform/cd/readcdtoc.h"
#include "platform/iscdfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTimer>

quint64 TGetLunetta::mCntrTmpFiles = 0;
QMutex TGetLunetta::mCntrTmpFilesMutex;

TGetLunetta::TGetLunetta(QObject* parent) : QObject(parent) {}

QString TGetLunetta::DefaultLunettaExe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lunetta");
}

bool TGetLunetta::Create(TParams& params)
{
    // A ready runner keeps its settings; Destroy has to come before a new Create.
    if (mReady)
        return false;
    // Clears the cancel left by an earlier Destroy, which would otherwise kill the next tool at
    // its first poll.
    mTerminate = false;
    if (params.TempPath.isEmpty())
        return false;
    if (params.LunettaExe.isEmpty())
        params.LunettaExe = DefaultLunettaExe();
    // The settings are stored only when the tool exists as a file, so mReady implies that all
    // three are set.
    if (QFileInfo(params.LunettaExe).isFile()) {
        mLunettaExe = params.LunettaExe;
        mLunettaParams = params.LunettaParams;
        mTempPath = params.TempPath;
        mReady = true;
    }
    return true;
}

bool TGetLunetta::Destroy()
{
    mReady = false;
    // Returns without waiting: a ReadData in the other thread may go on until its next poll.
    mTerminate = true;
    return true;
}

bool TGetLunetta::IsFileFromCD(const QString& path)
{
    return ::IsFileFromCD(path);
}

qint32 TGetLunetta::GetCDTrackNum(const QString& path)
{
    // "01 Intro.aiff" gives "01" and so 1, while "Intro.aiff" has a single part and gives -1.
    // Keeping empty parts makes a leading blank yield an empty first part, which fails as a
    // number.
    const QStringList parts = QFileInfo(path).fileName().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return -1;
    bool ok = false;
    const qint32 number = parts.first().toInt(&ok, 10);
    return ok ? number : -1;
}

QString TGetLunetta::NormalizePath(const QString& path, const QString& appDir)
{
    return NormalizeAppPath(path, appDir);
}

QStringList TGetLunetta::BuildArguments(const QString& templateText, const QString& discFolder,
                                        const QString& outputPattern, const QString& outputFolder)
{
    // The marker is a file inside the disc's folder, so the folder alone identifies the disc.
    const QString marker = discFolder + QLatin1Char('/') + CDTocMarkerName();
    if (templateText.isEmpty())
        return {marker, outputPattern};
    // The macros are filled with bare values; quotes belong only to the template's own splitting.
    TCommandMacros macros;
    macros.Set(QStringLiteral("%tocfilepathname%"), marker);
    macros.Set(QStringLiteral("%tocfilepath%"), discFolder);
    macros.Set(QStringLiteral("%cddbfilename%"), outputPattern);
    macros.Set(QStringLiteral("%cddbfilepath%"), outputFolder);
    // "%num%" is the tool's own macro: it stays in the pattern as written.
    return FillCommandTemplate(templateText, macros);
}

quint64 TGetLunetta::NextTmpFileNumber()
{
    QMutexLocker lock(&mCntrTmpFilesMutex);
    // Incremented and read under one lock, so two runners cannot get the same number; the first
    // one is 1.
    return ++mCntrTmpFiles;
}

bool TGetLunetta::ReadData(const QString& trackPath)
{
    if (!mReady)
        return false;
    // Cleared before anything can fail, so a failed lookup never shows the entries of the previous
    // disc.
    mAlbums.clear();
    if (!IsFileFromCD(trackPath))
        return false;
    const QString discFolder = QFileInfo(trackPath).absolutePath();

    // A folder of this lookup's own: the tool's entry files and whatever
    // else it leaves go with it, and nobody else's files are touched.
    QDir().mkpath(mTempPath);
    // The X's are replaced by random characters, and the folder is deleted with this object on
    // every return below. The entries must therefore be parsed before the function ends.
    QTemporaryDir folder(mTempPath + QStringLiteral("/lunetta-XXXXXX"));
    if (!folder.isValid()) {
        Log(QStringLiteral("Lunetta | Error: Don't exists temp dir '") + mTempPath + QLatin1Char('\''));
        return true;
    }
    const QString work = folder.path();
    const QString pattern = work + QStringLiteral("/audio%num%.cddb");
    const QStringList args = BuildArguments(mLunettaParams, discFolder, pattern, work);
    // No output file is named, so LaunchApp does not look for one; whether the tool found anything
    // shows only when the entries are read.
    if (!LaunchApp(mLunettaExe, args, QString(), work, QString()))
        return true;
    // The tool may have ended by itself just as the cancel came; its files are then left unread.
    if (mTerminate)
        return true;

    TAiffWork reader;
    // Direct, so the reader's messages are passed on at once in the thread that runs the lookup,
    // without needing an event loop.
    connect(&reader, &TAudioFileWork::onLogMessage, this, &TGetLunetta::onLogMessage, Qt::DirectConnection);
    TAudioFileWork::TParams params;
    params.FileName = work + QStringLiteral("/audiotemporary") + QString::number(NextTmpFileNumber())
                      + QStringLiteral(".aiff");
    params.CDDBFile = pattern;
    Log(QStringLiteral("Lunetta | CDDB File Name=") + pattern);
    QList<TDomainAlbumData> entries;
    if (reader.Create(&params, nullptr) && reader.ReadMultiCDDB(params.FileName, pattern)) {
        // Read into a local list first, so mAlbums stays empty unless the call succeeds.
        if (reader.GetDomainAlbumData(entries)) {
            mAlbums = entries;
            Log(QStringLiteral("Lunetta | CD database entries (") + QString::number(mAlbums.size())
                + QLatin1Char(')'));
        } else {
            Log(QStringLiteral("Lunetta | No CD database entry"));
        }
    }
    return true;
}

QList<TDomainAlbumData> TGetLunetta::GetLunetta()
{
    // After Destroy the old entries are dropped on the next request rather than in Destroy itself.
    if (!mReady)
        mAlbums.clear();
    return mAlbums;
}

void TGetLunetta::Sleep(int ms)
{
    // Waits in a local event loop, so queued events of the calling thread are still handled
    // meanwhile.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool TGetLunetta::LaunchApp(const QString& program, const QStringList& arguments, const QString& outFile,
                            QString workDir, const QString& sourceFile)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString exe = NormalizePath(program, appDir);
    // For the log only: the process gets the argument list, so blanks inside an argument do not
    // matter.
    const QString display = exe + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));

    TQCustomProcess process;
    process.setReadChannel(QProcess::StandardOutput);
    connect(&process, &QProcess::readyReadStandardOutput, &process, &TQCustomProcess::readyReadStandardOutputSlot,
            Qt::DirectConnection);
    connect(&process, &QProcess::readyReadStandardError, &process, &TQCustomProcess::readyReadStandardErrorSlot,
            Qt::DirectConnection);
    // Left automatic, unlike the direct ones above: output that arrives in the scan thread is
    // queued to the thread this object lives in.
    connect(&process, &TQCustomProcess::ReadyReadStandardOutputSig, this, &TGetLunetta::CatchConsoleStdOut);
    connect(&process, &TQCustomProcess::ReadyReadStandardErrorSig, this, &TGetLunetta::CatchConsoleErrOut);

    const qint64 sourceSize = sourceFile.isEmpty() ? 0 : QFileInfo(sourceFile).size();
    Log(QStringLiteral("Lunetta | Sour file (#2) '") + sourceFile + QStringLiteral("' (")
        + QLocale().toString(sourceSize) + QStringLiteral(" Bytes)"));

    workDir = NormalizePath(workDir, appDir).replace(QLatin1Char('\\'), QLatin1Char('/'));
    Log(QStringLiteral("Lunetta | work path: ") + workDir);
    Log(QStringLiteral("Lunetta | app: ") + display);
    QDir().mkpath(workDir);
    bool exists = QFileInfo(workDir).isDir();
    // Gives the folder time to appear: up to four more checks, 200 ms apart.
    for (int test = 1; !exists && test < 5; ++test) {
        Sleep(200);
        exists = QFileInfo(workDir).isDir();
    }
    if (!exists) {
        Sleep(200);
        Log(QStringLiteral("Lunetta | Error: Don't exists temp dir '") + workDir + QLatin1Char('\''));
        return false;
    }
    process.setWorkingDirectory(workDir);
    // A tool that tries to read input gets an end of file at once instead of waiting forever.
    process.setStandardInputFile(QProcess::nullDevice());
    Log(QStringLiteral("Lunetta | Convert app P1: ") + display);
    process.start(exe, arguments, QIODevice::ReadWrite);
    Log(QStringLiteral("Convert app P2: ") + display);

    bool killed = false;
    bool failed = false;
    // False means either that PollMs passed or that no process is running; the state check below
    // tells the two apart.
    while (!process.waitForFinished(PollMs)) {
        if (process.state() == QProcess::NotRunning) {
            // Never started, or gone without a finish being seen.
            failed = true;
            break;
        }
        // Kills once, then keeps looping until the process is really gone, so it is not destroyed
        // while still running.
        if (mTerminate && !killed) {
            process.kill();
            killed = true;
            failed = true;
        }
    }
    process.DrainAll();
    Log(QStringLiteral("Lunetta | Exit status: ") + QString::number(static_cast<int>(process.exitStatus()))
        + QStringLiteral(" for ") + display);

    bool result = true;
    // A cancel counts as failure only if it killed the tool; one that ended by itself first still
    // gives true, which is why ReadData checks the flag again.
    if (mTerminate) {
        result = !killed;
    } else if (failed) {
        result = false;
    } else if (!outFile.isEmpty() && process.exitStatus() == QProcess::NormalExit) {
        // Existence is enough: an empty file passes, and its size is only logged.
        const QFileInfo out(outFile);
        result = out.exists();
        Log(QStringLiteral("Lunetta | File '") + outFile + QStringLiteral("' ")
            + (result ? QStringLiteral("exist (size=") + QString::number(out.size()) + QLatin1Char(')')
                      : QStringLiteral("don't exist")));
    }
    Log(QStringLiteral("Lunetta | End processing"));
    return result;
}

void TGetLunetta::Log(const QString& text)
{
    // The time is taken here, so a message delivered later through a queue still carries the
    // moment it was made.
    emit LogMessage_sig(text, QDateTime::currentDateTime());
}

void TGetLunetta::CatchConsoleStdOut(QString StdOut)
{
    // The prefix "app s: " marks standard output and "app e: " the error stream, since both end up
    // in one log.
    emit LogMessage_sig(QStringLiteral("app s: ") + StdOut, QDateTime::currentDateTime());
}

void TGetLunetta::CatchConsoleErrOut(QString Error)
{
    emit LogMessage_sig(QStringLiteral("app e: ") + Error, QDateTime::currentDateTime());
}

void TGetLunetta::onLogMessage(QString Message, QDateTime DateTime)
{
    // Passes on the sender's own time instead of taking a new one.
    emit LogMessage_sig(Message, DateTime);
}
