#pragma once

#include "engine/process/commandline.h"
#include "engine/records/tdecompressor.h"

#include <QString>

#include <atomic>
#include <functional>

class TQCustomProcess;

// The waits of a tool run; tests shorten them.
struct TToolRunnerTiming
{
    int PollMs = 500;        // wait for the program's end between looks at the stop flag
    int FolderWaitMs = 200;  // between looks for a working folder just made
    int FolderTries = 4;
    int GraceSteps = 240;    // a late output file: GraceSteps x GraceStepMs (48 s)
    int GraceStepMs = 200;
    // Bytes free on the volume of a file's folder; -1 unknown. Null: the
    // volume's own figure (GetFreeSpaceByFile).
    std::function<qint64(const QString&)> FreeSpace;
    // Puts a finished file over another (ReplaceFileOver); tests make it fail.
    std::function<bool(const QString& target, const QString& source, QString* error)> ReplaceFile;
};

// Puts `source` in the place of `target` in one step: a rename on one file
// system, else a copy beside the target renamed over it. On failure the
// target is as it was and `source` stays.
bool ReplaceFileOver(const QString& target, const QString& source, QString* error);

// Runs one external program of a conversion job, synchronously, in the
// calling thread: the command line is built from its template (program
// first) with "%inputfile%" and "%outputfile%" added to the given macros,
// the program runs in workDir (made when missing), its end is awaited while
// the stop flag is watched, and the step succeeds only when the program
// ended normally with code 0 and, when outFile is given, left outFile (a
// tool may finish the file after its end: a missing output is looked for
// again for a while, except after ffmpeg, which never does). With outFile
// empty, a "%outputfile%" of the macros stays as given.
//
// A program that reports a compressed DSDIFF input ("error: input file is
// compressed" or the chunk reader's "unknown compression") has the job's
// decompressor run on the source into a new temporary file and is run once
// more on it; a second report ends the step. The phrases are looked for
// here, while the text is drained, so a report printed just before the
// program ends is seen.
//
// Everything the runner says goes to Log; the disk-space alarms also to
// LowDiskSpace. Not thread-safe: one runner per call.
class TToolRunner
{
public:
    // What the runner reads of the job.
    QString FileIn;                // the job's input: its size sets the disk-space test
    TDecompressor Decompressor;
    QString CDDBFailPhrase1;       // standard-error phrases that mean the CD database failed
    QString CDDBFailPhrase2;
    QString AppDir;                // base of "./" and "../" paths

    const std::atomic<bool>* Stop = nullptr;
    std::atomic<bool>* Compressed = nullptr;   // set on a compression report; cleared after it is handled
    std::atomic<bool>* CDDBOk = nullptr;       // cleared on a CD-database failure phrase
    TToolRunnerTiming Timing;

    std::function<void(const QString&)> Log;
    std::function<void(const QString&)> LogStdOut;   // each drained text of standard output
    std::function<void(const QString&)> LogStdErr;
    std::function<void(const QString&)> LowDiskSpace;
    // A new temporary name for a file name ("in" prefix, the job's cache
    // folder): the decompressed input.
    std::function<QString(const QString&)> TempName;

    bool Run(const QString& commandLine, const TCommandMacros& macros, const QString& outFile, QString workDir,
             const QString& sourceFile);

    // Phrase tests, for the drained texts of a program's two channels.
    void CheckStdOut(const QString& text);
    void CheckStdErr(const QString& text);

private:
    bool StopRequested() const { return Stop != nullptr && Stop->load(); }
    bool CompressionReported() const { return Compressed != nullptr && Compressed->load(); }
    void Say(const QString& text) const;
    void Sleep(int ms) const;
    qint64 FreeBytes(const QString& file) const;
    // Waits for the program's end, killing it on a stop request; false when
    // it was not running (never started or gone). Every `notice` polls
    // without seeing the end, `noticeText` is logged.
    bool Await(TQCustomProcess& process, int notice, const QString& noticeText);
    void DiskSpaceMessage(const QString& outFile, qint64 limit, const QString& suggestion);
};
