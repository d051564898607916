/*
 * Runs a job's external program to its end and decides whether the step succeeded. Run fills the
 * macros, prepares the working folder, starts the program and blocks in Await, while direct
 * connections carry each drained text to CheckStdOut or CheckStdErr, which update the shared
 * Compressed and CDDBOk flags. Once Await has drained the last text, Run weighs the Compressed
 * flag, the exit state and the output file, and ends in success, in failure or in one
 * decompression followed by a second pass. ReplaceFileOver stands apart from this and moves a
 * finished file over another.
 */
#include "engine/process/ttoolrunner.h"

#include "engine/process/diskspacereport.h"
#include "engine/process/programpath.h"
#include "engine/process/tqcustomprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QLatin1String kCompressedPhrase1("error: input file is compressed");
const QLatin1String kCompressedPhrase2("clDSDIFFPropChunk::GetCompression(): unknown compression");
const QLatin1String kCDDBPhrase1("Cddb connect failed.");
const QLatin1String kCDDBPhrase2("cdda2wav: Bad status from");

bool HasPhrase(const QString& text, const QString& phrase)
{
    // An empty phrase would be found in every text.
    return !phrase.isEmpty() && text.contains(phrase);
}

} // namespace

void TToolRunner::Say(const QString& text) const
{
    if (Log)
        Log(text);
}

void TToolRunner::Sleep(int ms) const
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

qint64 TToolRunner::FreeBytes(const QString& file) const
{
    if (Timing.FreeSpace)
        return Timing.FreeSpace(file);
    // The folder is queried instead of the file, because after a failed step the output file may
    // not exist.
    const QStorageInfo storage(QDir(QFileInfo(file).absolutePath()));
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

void TToolRunner::CheckStdOut(const QString& text)
{
    // Standard output is matched against the fixed CD database phrases, standard error against the
    // job's own two; the compression phrases are looked for on both channels. These tests only
    // ever clear CDDBOk, so one failure phrase outlasts any good text after it.
    if (CDDBOk != nullptr && (text.contains(kCDDBPhrase1) || text.contains(kCDDBPhrase2)))
        *CDDBOk = false;
    if (Compressed != nullptr && (text.contains(kCompressedPhrase1) || text.contains(kCompressedPhrase2)))
        *Compressed = true;
    if (LogStdOut)
        LogStdOut(text);
}

void TToolRunner::CheckStdErr(const QString& text)
{
    if (CDDBOk != nullptr && (HasPhrase(text, CDDBFailPhrase1) || HasPhrase(text, CDDBFailPhrase2)))
        *CDDBOk = false;
    if (Compressed != nullptr && (text.contains(kCompressedPhrase1) || text.contains(kCompressedPhrase2)))
        *Compressed = true;
    if (LogStdErr)
        LogStdErr(text);
}

bool TToolRunner::Await(TQCustomProcess& process, int notice, const QString& noticeText)
{
    bool running = true;
    // waitForFinished() returns false both on a timeout and when no process is running, for
    // example after a failed start; the state check tells the two apart. After a kill the loop
    // goes on waiting until the end is seen, so the process object is idle again when this
    // returns.
    for (int polls = 1; !process.waitForFinished(Timing.PollMs); ++polls) {
        if (process.state() == QProcess::NotRunning) {
            running = false;
            break;
        }
        if (StopRequested()) {
            process.kill();
            continue;   // the next wait sees it end
        }
        // With the default PollMs of 500 and a notice of 20, the text is logged about every 10
        // seconds; a notice of 0 turns it off.
        if (notice > 0 && polls % notice == 0)
            Say(noticeText);
    }
    // Text printed just before the end may still be buffered. It has to pass the phrase tests
    // before Run looks at the Compressed flag, so the drain comes before the return.
    process.DrainAll();
    return running;
}

void TToolRunner::DiskSpaceMessage(const QString& outFile, qint64 limit, const QString& suggestion)
{
    // Space counts as low up to and including the limit. Run passes 20 times the job's input size
    // for a conversion, so a 50000000-byte input raises the alarm at 1000000000 free bytes or
    // less, and 4 times the size of the decompressor's target. A missing file has size 0, which
    // leaves only a completely full volume as low.
    const qint64 free = FreeBytes(outFile);
    // An unknown figure (-1) is no sign of a full disk.
    const TDiskSpaceReport report = DiskSpaceReport(outFile, free, free >= 0 && free <= limit, suggestion);
    Say(report.Log);
    if (!report.Box.isEmpty() && LowDiskSpace)
        LowDiskSpace(report.Box);
}

bool TToolRunner::Run(const QString& commandLine, const TCommandMacros& macros, const QString& outFile,
                      QString workDir, const QString& sourceFile)
{
    if (StopRequested())
        return false;
    // This one object runs the converter in both passes and the decompressor between them, so the
    // connections below serve all of them and the decompressor's output goes through the same
    // phrase tests. Being direct, they call the handlers in this thread while Await waits, without
    // an event loop.
    TQCustomProcess process;
    process.setReadChannel(QProcess::StandardOutput);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     &TQCustomProcess::readyReadStandardOutputSlot, Qt::DirectConnection);
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     &TQCustomProcess::readyReadStandardErrorSlot, Qt::DirectConnection);
    QObject::connect(&process, &TQCustomProcess::ReadyReadStandardOutputSig, &process,
                     [this](const QString& text) { CheckStdOut(text); }, Qt::DirectConnection);
    QObject::connect(&process, &TQCustomProcess::ReadyReadStandardErrorSig, &process,
                     [this](const QString& text) { CheckStdErr(text); }, Qt::DirectConnection);
    QObject::connect(&process, &QProcess::errorOccurred, &process, [this](QProcess::ProcessError error) {
        Say(QStringLiteral("Convert app error: ") + QString::number(int(error)));
    }, Qt::DirectConnection);

    workDir = NormalizeAppPath(workDir, AppDir);
    QString source = sourceFile;
    QString decompressed;   // made by the decompressor; ours to remove
    QString program;
    bool result = false;
    // The second pass is reached only when the first one reported compressed input; otherwise the
    // loop ends at the break after the first pass.
    for (int pass = 1; pass <= 2 && !StopRequested(); ++pass) {
        Say(QStringLiteral("Sour file (#2) '") + source + QStringLiteral("' (")
            + QLocale().toString(QFileInfo(source).size()) + QStringLiteral(" Bytes)"));
        // Each pass starts from the caller's macros, so the second differs from the first only in
        // its input file.
        TCommandMacros filled = macros;
        filled.Set(QStringLiteral("%inputfile%"), source);
        if (!outFile.isEmpty() || !macros.Contains(QStringLiteral("%outputfile%")))
            filled.Set(QStringLiteral("%outputfile%"), outFile);
        Say(QStringLiteral("Work path: ") + workDir);
        Say(QStringLiteral("Convert app: ") + commandLine);

        QDir().mkpath(workDir);
        // With the defaults, the folder gets up to 4 waits of 200 ms to appear before the step is
        // given up.
        for (int tries = 0; !QFileInfo(workDir).isDir() && tries < Timing.FolderTries; ++tries)
            Sleep(Timing.FolderWaitMs);
        if (!QFileInfo(workDir).isDir()) {
            Sleep(Timing.FolderWaitMs);
            Say(QStringLiteral("Error: Don't exists temp dir '") + workDir + QStringLiteral("'"));
            return false;
        }
        process.setWorkingDirectory(workDir);

        QStringList arguments;
        // BuildCommand hands back the program and its arguments separately. The program variable
        // lives outside the loop because the closing log line still names it.
        if (!BuildCommand(commandLine, filled, AppDir, program, arguments)) {
            Say(QStringLiteral("Error: empty command line"));
            return false;
        }
        Say(QStringLiteral("Convert app P1: ") + program);
        for (qsizetype i = 0; i < arguments.size(); ++i)
            Say(QStringLiteral("Convert app param ") + QString::number(i + 1) + QStringLiteral(": ")
                + arguments.at(i));
        process.start(program, arguments, QIODevice::ReadWrite);
        Say(QStringLiteral("Convert app P2: ") + program);

        bool ran = Await(process, 0, QString());
        if (!ran)
            Say(QStringLiteral("Convert app error: ") + process.errorString());
        // An exit code means something only after a normal exit, so a failed start, a crash or a
        // kill is carried on as -1.
        ran = ran && process.exitStatus() == QProcess::NormalExit;
        const int code = ran ? process.exitCode() : -1;
        Say(QStringLiteral("Exit status: ") + QString::number(int(process.exitStatus())) + QStringLiteral(" for ")
            + program + QStringLiteral(" (exit code ") + QString::number(code) + QLatin1Char(')'));
        // A stopped run is no conversion error: leaving here skips the failure message, the
        // disk-space check and the decompression, but still passes through the clean-up after the
        // loop.
        if (StopRequested()) {
            result = false;
            break;
        }

        // In the first pass a compression report outweighs even exit code 0, and no error is
        // logged because the retry follows. In the second pass this branch is closed, and the
        // result rests on the exit code and the output file.
        if (CompressionReported() && pass == 1) {
            result = false;
        } else if (!ran || code != 0) {
            // A decoder that stops midway leaves a partial file: only a
            // clean end counts, whatever it wrote.
            result = false;
            Say(QStringLiteral("Error: '") + program + QStringLiteral("' ")
                + (ran ? QStringLiteral("ended with exit code ") + QString::number(code)
                       : QStringLiteral("did not end normally")));
        } else if (outFile.isEmpty()) {
            result = true;
        } else {
            const auto logExists = [&] {
                const QFileInfo info(outFile);
                Say(QStringLiteral("File '") + outFile + QStringLiteral("' ")
                    + (info.exists() ? QStringLiteral("exist (size=") + QString::number(info.size()) + QLatin1Char(')')
                                     : QStringLiteral("don't exist")));
                return info.exists();
            };
            result = logExists();
            // Some tools finish the file after their own end; ffmpeg never does.
            const QString started = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            // The program path and the arguments are searched together, so "ffmpeg" anywhere in
            // the line, even in a folder name, skips the wait for a late file.
            if (!result && !started.contains(QLatin1String("-vcodec copy"))
                && !started.contains(QLatin1String("ffmpeg"))) {
                for (int i = 0; i < Timing.GraceSteps && !StopRequested() && !CompressionReported(); ++i) {
                    if (QFileInfo::exists(outFile))
                        break;
                    Sleep(Timing.GraceStepMs);
                }
                // Looks again with a fresh QFileInfo and logs the final state, whichever way the
                // wait ended.
                result = logExists();
            }
        }

        // A program that was to write no file (a lookup, a tag writer) has
        // said why it failed: no conversion and no disk to blame.
        if (!result && !outFile.isEmpty() && !StopRequested() && !(CompressionReported() && pass == 1))
            DiskSpaceMessage(outFile, 20 * QFileInfo(FileIn).size(), QString());
        if (StopRequested() || pass == 2 || !CompressionReported())
            break;

        // Compressed input: decompress once, then the second pass.
        Say(QStringLiteral("Compression detected for ") + source);
        // Decompression needs the executable, its parameters and a source of temporary names; when
        // one of them is missing, no decompressor is started.
        if (!Decompressor.DecompressorExeName.isEmpty() && !Decompressor.DecompressorParams.isEmpty() && TempName) {
            const QString target = TempName(QFileInfo(sourceFile).fileName());
            TCommandMacros files;
            files.Set(QStringLiteral("%inputfile%"), sourceFile);
            files.Set(QStringLiteral("%outputfile%"), target);
            QString decompressor;
            QStringList arguments2;
            const QString line = QLatin1Char('"') + Decompressor.DecompressorExeName + QStringLiteral("\" ")
                                 + Decompressor.DecompressorParams;
            Say(QStringLiteral("Decompressor app: ") + line);
            if (BuildCommand(line, files, AppDir, decompressor, arguments2)) {
                process.setWorkingDirectory(workDir);
                process.start(decompressor, arguments2, QIODevice::ReadWrite);
                const bool finished = Await(process, 20, QStringLiteral("Decompressor app processing"));
                // Recorded whether or not the decompressor succeeded, so that a partial file is
                // also removed after the loop.
                decompressed = target;
                source = target;
                if (!(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
                    && !StopRequested())
                    DiskSpaceMessage(outFile, 4 * QFileInfo(target).size(),
                                     QStringLiteral("Suggestion: You can select other target drive."));
            }
            Say(QStringLiteral("Decompressor app end: ") + line);
        }
        // Cleared only after the decompressor has ended, since its output can set the flag too;
        // the second pass must start without a report.
        if (Compressed != nullptr)
            *Compressed = false;
        result = false;
    }
    if (!decompressed.isEmpty())
        QFile::remove(decompressed);
    // A report of the last pass belongs to this run alone.
    if (Compressed != nullptr)
        *Compressed = false;
    Say(QStringLiteral("End codec processing: ") + program);
    return result;
}

// Returns true once the new content stands under the target name. The error pointer may be null;
// it is written only on failure.
bool ReplaceFileOver(const QString& target, const QString& source, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // POSIX rename() replaces an existing target atomically, so a reader finds either the old file
    // or the new one. It cannot cross file systems and then fails with EXDEV, the one error that
    // leads on to the copy.
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Another file system: a copy beside the target first, so the target
    // is replaced whole or not at all.
    const QString beside = QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName()
                           + QStringLiteral(".part");
    // QFile::copy() refuses to overwrite, so a leftover from an earlier attempt has to go first.
    QFile::remove(beside);
    if (!QFile::copy(source, beside))
        return fail(QStringLiteral("cannot copy to ") + beside);
    if (::rename(QFile::encodeName(beside).constData(), to.constData()) != 0) {
        // The reason is taken before the removal below, which may change errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(beside);
        return fail(why);
    }
    // The source goes last, once the target is in place, so each failure above still leaves it
    // whole.
    QFile::remove(source);
    return true;
}
