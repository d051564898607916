// The tool runs of TConvertFile: the runner with its console slots, the
// external decoding of one input and the cue extraction.
#include "app/codecs/tconvertfile.h"

#include "app/input/tcuetomultiplefiles.h"
#include "app/window/guidehost.h"
#include "containers/filework.h"
#include "engine/process/diskspacereport.h"
#include "engine/process/programpath.h"
#include "engine/process/tqcustomprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>

namespace {

const QLatin1String kMasterTocPhrase("libsacdread: Can't read Master TOC");
// Looked for by both RunTool and OutputPath to choose the cache folder as the run folder. The two
// must agree, or the output is sought where the tool did not write it.
const QLatin1String kExtractorName("sacd_extract");

// The tool's text without the line break that ends most pieces.
QString ToolTextForLog(QString text)
{
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// True when `path` lies below `folder` (links resolved); both must exist.
bool LiesInside(const QString& folder, const QString& path)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    // The added slash keeps neighbours apart: "/tmp/cache2/a" does not lie inside "/tmp/cache". It
    // also means that a folder does not lie inside itself.
    return !base.isEmpty() && !target.isEmpty() && target.startsWith(base + QLatin1Char('/'));
}

} // namespace

// Collects the values for the placeholders of a decoder's parameter template. The same output path
// serves as file and as group folder; the template decides which one it uses.
TCommandMacros TConvertFile::DecoderMacros(const QString& in, const QString& out, const QString& mch)
{
    TCommandMacros macros;
    macros.Set(QStringLiteral("%inputfile%"), in);
    macros.Set(QStringLiteral("%outputfile%"), out);
    // Set only for a .dsf target, whatever the case of the suffix.
    if (QFileInfo(out).suffix().toLower() == QLatin1String("dsf"))
        macros.Set(QStringLiteral("%outputfiledsf%"), out);
    macros.Set(QStringLiteral("%dffoutput%"), QString());
    // The stereo or multichannel option is words of the tool's own.
    macros.SetList(QStringLiteral("%mch%"), CmdLineToArgs(mch));
    macros.Set(QStringLiteral("%outgroupdir%"), out);
    macros.Set(QStringLiteral("%itisgroup%"), QString());
    return macros;
}

// Resolves the program and its argument list without starting anything. The program comes back
// through the reference, the arguments as the result.
QStringList TConvertFile::DecoderArguments(const TAdditionalExtensions& entry, const QString& in, const QString& out,
                                           const QString& mch, const QString& appDir, QString& program)
{
    program = entry.ExeName;
    program.replace(QStringLiteral("%userhome%"), QDir::homePath());
    program = ResolveProgramPath(program, appDir);
    return FillCommandTemplate(entry.Params, DecoderMacros(in, out, mch));
}

void TConvertFile::CatchConsoleStdOut(QString StdOut)
{
    Log(QStringLiteral("app c: ") + ToolTextForLog(StdOut));
    // Kept with its line breaks, unlike the logged text, so that successive pieces join up as the
    // tool wrote them.
    if (mParams.CatchConsoleOutput)
        mConsoleOutput += StdOut;
}

// Logs error text and extends it with advice when the extractor reports an unreadable Master TOC.
// The advice becomes part of the text, so it also lands in mConsoleOutput when output is caught.
void TConvertFile::CatchConsoleErrOut(QString Error)
{
    if (Error.contains(kMasterTocPhrase)) {
        Error += QStringLiteral("\n Error: It is not SACD ISO, or ISO is damaged or non-stahdard. ");
        // Without a guide site the advice stands without a link.
        const QUrl page = GuideUrl(QStringLiteral("/support/troubleshooting#sacd-image"));
        if (page.isValid())
            Error += QStringLiteral("%%%lt%%%a href=\"") + page.toString(QUrl::FullyEncoded)
                     + QStringLiteral("\"%%%gt%%%Read advice...%%%lt%%%/a%%%gt%%%");
    }
    Log(QStringLiteral("app e: ") + ToolTextForLog(Error));
    if (mParams.CatchConsoleOutput)
        mConsoleOutput += Error;
}

// Runs a finished command line with no placeholders to fill. Without a watch folder a clean exit
// is enough; with one, the folder must also hold a file afterwards.
bool TConvertFile::LaunchConvertApp(QString cmd, QString watchDir, QString workDir)
{
    return RunTool(cmd, TCommandMacros(), watchDir.isEmpty() ? TExpect::CleanEnd : TExpect::FolderWithFiles,
                   watchDir, workDir);
}

bool TConvertFile::LaunchConvertApp2(QString cmd, QString watchDir, QString workDir)
{
    if (!mCreated)
        return false;
    return LaunchConvertApp(cmd, watchDir, workDir);
}

bool TConvertFile::LaunchConvertApp2(QString cmd, const TCommandMacros& macros, QString watchDir, QString workDir)
{
    if (!mCreated)
        return false;
    return RunTool(cmd, macros, watchDir.isEmpty() ? TExpect::CleanEnd : TExpect::FolderWithFiles, watchDir, workDir);
}

// Searches nested folders and hidden files too, and stops at the first hit. A folder that holds
// nothing but empty folders counts as empty.
bool TConvertFile::FolderHoldsFiles(const QString& folder) const
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    return it.hasNext();
}

// Logs the free space after a failed run, and signals the window only when the report has text for
// a message box.
void TConvertFile::DiskSpaceMessage(const QString& where)
{
    const qint64 free = mTiming.FreeSpace ? mTiming.FreeSpace(where) : GetFreeSpaceByFile(where);
    const qint64 size = QFileInfo(mParams.FileIn).size();
    // An unknown figure (-1) is no sign of a full disk.
    const TDiskSpaceReport report = DiskSpaceReport(mParams.FileOut, free, free >= 0 && free < 2 * size);
    Log(report.Log);
    if (!report.Box.isEmpty())
        emit sigLowDiskSpace(mParams.LowDiskSpaceTempFolder, report.Box);
}

// Runs one external program to its end and decides whether it succeeded. It blocks the calling
// thread, but a stop request ends the wait and kills the program. True needs a normal exit, code
// 0, no stop request and the expected output; any other outcome is logged, except a stop request
// that is already set on entry.
bool TConvertFile::RunTool(const QString& cmd, const TCommandMacros& macros, TExpect expect, const QString& expected,
                           QString workDir)
{
    if (StopRequested())
        return false;
    const QString appDir = QCoreApplication::applicationDirPath();
    workDir = NormalizeAppPath(workDir, appDir);
    workDir.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QString program;
    QStringList arguments;
    if (!BuildCommand(cmd, macros, appDir, program, arguments)) {
        Log(QStringLiteral("Error: empty command line"));
        return false;
    }
    // The SACD extractor writes where it runs: a bare group folder name
    // lands in the cache folder.
    const bool extractor = cmd.contains(kExtractorName) || program.contains(kExtractorName);
    const QString runDir = extractor ? mParams.CachePath : workDir;
    Log(QStringLiteral("Work path: ") + runDir);
    // The quoted line is only for the log. The process receives program and arguments separately,
    // so spaces in paths need no quoting there.
    QString line = QLatin1Char('"') + program + QLatin1Char('"');
    for (const QString& a : std::as_const(arguments))
        line += QStringLiteral(" \"") + a + QLatin1Char('"');
    Log(QStringLiteral("Convert app: ") + line);

    if (!extractor) {
        QDir().mkpath(workDir);
        // The folder may appear with a delay, so it is tested repeatedly. With FolderTests at 3
        // the loop sleeps three times and then gives up.
        for (int test = 1; !QFileInfo(workDir).isDir(); ++test) {
            Sleep(mTiming.FolderWaitMs);
            if (test >= mTiming.FolderTests) {
                Log(QStringLiteral("Don't exists temp dir '") + workDir + QStringLiteral("'"));
                return false;
            }
        }
    }
    // A relative name is taken from the folder the tool runs in, because that is where the tool
    // resolves it. An absolute path stays as it is.
    const QString target = expected.isEmpty() ? QString() : QDir(runDir).absoluteFilePath(expected);

    TQCustomProcess process;
    process.setReadChannel(QProcess::StandardOutput);
    connect(&process, &QProcess::readyReadStandardOutput, &process, &TQCustomProcess::readyReadStandardOutputSlot);
    connect(&process, &QProcess::readyReadStandardError, &process, &TQCustomProcess::readyReadStandardErrorSlot);
    // Direct: the text reaches this object before the run returns, whichever
    // thread the object was made in.
    connect(&process, &TQCustomProcess::ReadyReadStandardOutputSig, this, &TConvertFile::CatchConsoleStdOut,
            Qt::DirectConnection);
    connect(&process, &TQCustomProcess::ReadyReadStandardErrorSig, this, &TConvertFile::CatchConsoleErrOut,
            Qt::DirectConnection);
    if (!runDir.isEmpty())
        process.setWorkingDirectory(runDir);
    process.start(program, arguments, QIODevice::ReadWrite);
    // Waits without a time limit; false means that the program could not be started, and the
    // polling below is skipped.
    const bool started = process.waitForStarted(-1);
    bool stopped = false;
    if (started) {
        // The decoders read files, never the console.
        process.closeWriteChannel();
        // Waits in slices of PollMs, so a stop request is noticed after one slice at the latest,
        // even if the tool prints nothing.
        while (!process.waitForFinished(mTiming.PollMs)) {
            // waitForFinished also returns false when the process has already ended. Without this
            // test the loop would go on for ever.
            if (process.state() == QProcess::NotRunning)
                break;
            if (StopRequested()) {
                stopped = true;
                process.kill();
                // kill() only asks for the end. Waiting here makes sure that the process is gone
                // before the object is destroyed and before callers delete its output.
                process.waitForFinished(-1);
                break;
            }
        }
        process.DrainAll();
    }
    // A request that came after the last slice counts too, so a run that ended by itself can still
    // be treated as stopped.
    stopped = stopped || StopRequested();
    const bool normal = started && process.exitStatus() == QProcess::NormalExit;
    const int code = process.exitCode();

    // Tests the result on disk. It is a lambda because the group folder is listed again below;
    // CleanEnd expects no output and is always satisfied.
    const auto written = [&] {
        switch (expect) {
        case TExpect::File:
            return QFileInfo(target).isFile();
        case TExpect::FolderWithFiles:
            return FolderHoldsFiles(target);
        case TExpect::CleanEnd:
            break;
        }
        return true;
    };
    bool present = written();
    // Only an otherwise successful run is given more time. The wait is bounded by GroupListings
    // times GroupListingMs, for example 10 listings of 500 ms make 5 seconds, and a stop request
    // ends it early.
    if (normal && code == 0 && !stopped && !present && expect == TExpect::FolderWithFiles) {
        // A group folder may still be being filled by what the tool left
        // running.
        for (int i = 0; i < mTiming.GroupListings && !present && !StopRequested(); ++i) {
            Sleep(mTiming.GroupListingMs);
            present = written();
        }
        stopped = StopRequested();
    }
    if (normal && code == 0 && !stopped && present)
        return true;

    if (!started)
        Log(QStringLiteral("Error: cannot start '") + program + QStringLiteral("': ") + process.errorString());
    else if (stopped)
        Log(QStringLiteral("Stopped: '") + program + QStringLiteral("' for '") + mParams.FileIn + QStringLiteral("'"));
    else
        Log(QStringLiteral("Error: '") + program + QStringLiteral("' ")
            + (normal ? QStringLiteral("ended with exit code ") + QString::number(code)
                      : QStringLiteral("crashed (exit code ") + QString::number(code) + QLatin1Char(')'))
            + (present ? QString() : QStringLiteral(", nothing written")));
    // A full disk can explain a tool that ran and failed. It explains neither a program that did
    // not start nor a stop by the user, so those get no report. Without a target the run folder is
    // examined.
    if (started && !stopped && !mParams.FileIn.isEmpty())
        DiskSpaceMessage(target.isEmpty() ? runDir : QFileInfo(target).absolutePath());
    return false;
}

// Tells where a relative output name ends up, by choosing the run folder the way RunTool does. Any
// change to that choice has to be made in both places, since the cleanup after a failed run
// deletes what this path names.
QString TConvertFile::OutputPath(const QString& in, const QString& out)
{
    const int index = GetIndexOfAdditionalExtension(in, mParams.AdditionalExtensionsIn);
    const bool extractor = index >= 0
                           && (mParams.AdditionalExtensionsIn.at(index).ExeName.contains(kExtractorName)
                               || mParams.AdditionalExtensionsIn.at(index).Params.contains(kExtractorName));
    QString workDir = mParams.WorkDir;
    // A name without a suffix is a group folder and serves as the work folder itself; for a file
    // it is the folder that contains it.
    if (workDir.isEmpty())
        workDir = QFileInfo(out).suffix().isEmpty() ? out : QFileInfo(out).path();
    const QString runDir =
        extractor ? mParams.CachePath : NormalizeAppPath(workDir, QCoreApplication::applicationDirPath());
    return QDir(runDir).absoluteFilePath(out);
}

// Decodes one input with the external program registered for its extension. An output name without
// a suffix asks for a folder of files, and otherwise only .wav and .dsf are accepted. After a
// failure, partial output is deleted or handed on through FileForRemove.
bool TConvertFile::InOtherFormatToWAV(QString out, QString in)
{
    if (StopRequested())
        return false;
    const int index = GetIndexOfAdditionalExtension(in, mParams.AdditionalExtensionsIn);
    if (index < 0) {
        Log(QStringLiteral("app error: no extension (") + in + QStringLiteral(")"));
        return false;
    }
    const QString suffix = QFileInfo(out).suffix().toLower();
    const bool group = suffix.isEmpty();
    if (!group && suffix != QLatin1String("wav") && suffix != QLatin1String("dsf"))
        return false;
    const TAdditionalExtensions& entry = mParams.AdditionalExtensionsIn.at(index);
    QString exe = entry.ExeName;
    exe.replace(QStringLiteral("%userhome%"), QDir::homePath());
    // The quotes keep a program path with spaces together as one word when the command line is
    // split. Placeholders in the parameters are still unfilled here; RunTool fills them from the
    // macros.
    const QString cmd = QLatin1Char('"') + exe + QStringLiteral("\" ") + entry.Params;
    TCommandMacros macros =
        DecoderMacros(in, out, mParams.MultiChannel ? mParams.MultiChannelParam : mParams.StereoParam);

    QString workDir = mParams.WorkDir;
    if (workDir.isEmpty())
        workDir = group ? out : QFileInfo(out).path();
    const QString outPath = OutputPath(in, out);
    // Created beforehand only for templates that name the group folder. For a single file this is
    // the folder around it.
    if (entry.Params.contains(QLatin1String("%outgroupdir%")))
        QDir().mkpath(group ? outPath : QFileInfo(outPath).absolutePath());

    // The decoder templates of the codec table also ask for the tags file
    // and the cover of the worker's input step; here nothing reads them, so
    // the tags go to a side file removed after the run and no cover is
    // asked for.
    QString tagsFile;
    if (entry.Params.contains(QLatin1String("%metadatafile%"))) {
        // "/c/in1.wav" gives "/c/in1-tags.txt" and the group "/c/group1" gives
        // "/c/group1-tags.txt". The latter lies beside the folder, not in it, so it cannot pass
        // for decoded output when RunTool looks for files there.
        tagsFile = (group ? outPath : QFileInfo(outPath).absolutePath() + QLatin1Char('/')
                                          + QFileInfo(outPath).completeBaseName())
                   + QStringLiteral("-tags.txt");
        macros.Set(QStringLiteral("%metadatafile%"), tagsFile);
    }
    macros.Set(QStringLiteral("%metadataartworkfile%"), QString());
    macros.SetList(QStringLiteral("%metadataartworkfilef%"), QStringList());

    const bool ok = RunTool(cmd, macros, group ? TExpect::FolderWithFiles : TExpect::File, out, workDir);
    // Removed before the result is looked at, so it goes after success and failure alike.
    if (!tagsFile.isEmpty())
        QFile::remove(tagsFile);
    if (!ok) {
        // Only what lies in the cache folder is ours to delete.
        if (group && QFileInfo(outPath).isDir()) {
            if (!mParams.CachePath.isEmpty() && LiesInside(mParams.CachePath, outPath))
                QDir(outPath).removeRecursively();
            else
                emit FileForRemove(outPath);
        } else if (!group && QFileInfo::exists(outPath) && !SafeDeleteFile(mParams.CachePath, outPath)) {
            emit FileForRemove(outPath);
        }
    }
    return ok;
}

// Lets the external program write a cue sheet for the input, then reads the sheet into the list.
// The tool only has to end cleanly; whether a sheet exists is checked afterwards by searching the
// work folder. The mutex is held for the whole run.
bool TConvertFile::InFileExtractCUE(QList<TCuttedFiles>& list)
{
    if (StopRequested())
        return false;
    QMutexLocker lock(&mMutex);
    TOperationMark mark(mOperationThread);
    // Asked again because waiting for the mutex may have taken long, and a stop may have been
    // requested meanwhile.
    if (StopRequested())
        return false;
    QString exe = mParams.CueExtractExeName;
    exe.replace(QStringLiteral("%userhome%"), QDir::homePath());
    TCommandMacros macros;
    macros.Set(QStringLiteral("%inputfile%"), mParams.FileIn);
    macros.Set(QStringLiteral("%outputfile%"), mParams.CueFileOut);
    // Without a work folder the folder of the input is used, both to run the tool and to search
    // for the sheet.
    QString folder = mParams.WorkDir;
    if (folder.isEmpty()) {
        folder = QFileInfo(mParams.FileIn).path();
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    if (!RunTool(QLatin1Char('"') + exe + QStringLiteral("\" ") + mParams.CueExtractParams, macros, TExpect::CleanEnd,
                 QString(), folder))
        return false;
    QList<QString> sheets;
    if (!FindFiles(sheets, folder, QStringLiteral("*.cue")) || sheets.isEmpty()) {
        Log(QStringLiteral("Error: no cue sheet in '") + folder + QStringLiteral("'"));
        return false;
    }
    TCueToMultipleFiles reader(nullptr);
    TCueToMultipleFiles::TParams request;
    // FindFiles gives names relative to the folder, hence the join. If several sheets are found,
    // only the first is read.
    request.CueFileName = folder + QLatin1Char('/') + sheets.first();
    if (!reader.Create(request))
        return false;
    return reader.GetCuttedFilesList(list);
}
