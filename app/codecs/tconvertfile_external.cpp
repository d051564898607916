// Stand-in until the codec round's tool runner (console relay, watch-folder rules, download hints): the external decoder run of TConvertFile.
#include "app/codecs/tconvertfile.h"

#include "containers/filework.h"
#include "engine/process/commandline.h"
#include "engine/process/programpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

// Runs the external decoder configured for an input's extension and gives back the path it wrote,
// or an empty string on failure. The codec entry, output name and working folder are settled
// first, and only then does the entry's template become a program and its arguments. The calling
// thread blocks while the tool runs and looks at the stop flag between waits. A path is returned
// only after a normal end with code 0, no stop and output found on disk. Otherwise the run is
// logged and the free disk space may be checked.
QStringList TConvertFile::DecoderArguments(const TAdditionalExtensions& entry, const QString& in, const QString& out,
                                           const QString& mch, const QString& appDir, QString& program)
{
    program = entry.ExeName;
    // Filled in before the path is resolved, so that ResolveProgramPath sees the real folder.
    program.replace(QStringLiteral("%userhome%"), QDir::homePath());
    program = ResolveProgramPath(program, appDir);
    TCommandMacros macros;
    macros.Set(QStringLiteral("%inputfile%"), in);
    macros.Set(QStringLiteral("%outputfile%"), out);
    macros.Set(QStringLiteral("%outgroupdir%"), out);
    if (QFileInfo(out).suffix().toLower() == QLatin1String("dsf"))
        macros.Set(QStringLiteral("%outputfiledsf%"), out);
    // The stereo or multichannel option is words of the tool's own.
    macros.SetList(QStringLiteral("%mch%"), CmdLineToArgs(mch));
    // Set to nothing so that the names vanish from the template; an unset macro would reach the
    // tool as written.
    macros.Set(QStringLiteral("%dffoutput%"), QString());
    macros.Set(QStringLiteral("%itisgroup%"), QString());
    return FillCommandTemplate(entry.Params, macros);
}

// The checks that can refuse a request come before the first mkpath, so a refused one leaves
// nothing on disk.
QString TConvertFile::DecodeExternal()
{
    const QString in = mParams.InFileName;
    QString out = mParams.OutFileName;
    // The new suffix also makes DecoderArguments fill "%outputfiledsf%": "a.wav" becomes "a.dsf".
    if (GetFileType(in) == 4)
        out = ChangeFileExt(out, QStringLiteral("dsf"));
    const int index = GetIndexOfAdditionalExtension(in, mParams.AdditionalExtentionsIn);
    if (index < 0) {
        Log(QStringLiteral("app error: no extension (") + in + QStringLiteral(")"));
        return QString();
    }
    const QString outSuffix = QFileInfo(out).suffix().toLower();
    // A missing suffix marks a group folder, so its name must hold no dot: "Album" is a group,
    // "Vol.2" has the suffix "2" and is refused below.
    const bool group = outSuffix.isEmpty();
    if (!group && outSuffix != QLatin1String("wav") && outSuffix != QLatin1String("dsf"))
        return QString();
    const TAdditionalExtensions& entry = mParams.AdditionalExtentionsIn.at(index);
    QString program;
    const QStringList args =
        DecoderArguments(entry, in, out, mParams.Stereo ? mParams.StereoOption : mParams.MultichannelOption,
                         QCoreApplication::applicationDirPath(), program);
    // The SACD extractor writes where it runs: a bare group folder name
    // lands in the temporary folder, and the result names it there.
    QString workDir;
    // Looks at the whole resolved path, folder names included.
    if (program.contains(QStringLiteral("sacd_extract")))
        workDir = mParams.TempPath;
    else
        workDir = group ? QFileInfo(out).absoluteFilePath() : QFileInfo(out).absolutePath();
    // An absolute `out` stays as it is; "Album" with the working folder "/tmp/c" gives
    // "/tmp/c/Album". The tool itself is handed `out` unchanged.
    const QString result = QDir(workDir).absoluteFilePath(out);
    if (!QDir().mkpath(workDir)) {
        Log(QStringLiteral("Don't exists temp dir '") + workDir + QStringLiteral("'"));
        return QString();
    }
    if (entry.Params.contains(QStringLiteral("%outgroupdir%")))
        QDir().mkpath(result);
    Log(QStringLiteral("Work path: ") + workDir);
    Log(QStringLiteral("Convert app: ") + program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));

    QProcess tool;
    tool.setWorkingDirectory(workDir);
    // Kept apart so that the log can tell "app c" from "app e".
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&tool, &QProcess::readyReadStandardOutput, this, [this, &tool] {
        Log(QStringLiteral("app c: ") + QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed());
    });
    connect(&tool, &QProcess::readyReadStandardError, this, [this, &tool] {
        Log(QStringLiteral("app e: ") + QString::fromLocal8Bit(tool.readAllStandardError()).trimmed());
    });
    tool.start(program, args);
    bool stopped = false;
    if (!tool.waitForStarted(-1)) {
        Log(QStringLiteral("Error: cannot start '") + program + QStringLiteral("': ") + tool.errorString());
    } else {
        // The owner's stop flag is looked at every 500 ms while the tool runs.
        while (!tool.waitForFinished(500)) {
            // waitForFinished also gives false for a process that is no longer running; without
            // this test the loop would not end.
            if (tool.state() == QProcess::NotRunning)
                break;
            if (StopRequested()) {
                stopped = true;
                tool.kill();
                // kill only asks for the end, so wait until the process is gone before its output
                // is looked at and removed.
                tool.waitForFinished(-1);
                break;
            }
        }
    }
    // A program that never started still reports NormalExit and code 0, hence the separate
    // FailedToStart test.
    const bool normal = tool.state() == QProcess::NotRunning && tool.error() != QProcess::FailedToStart
                        && tool.exitStatus() == QProcess::NormalExit;
    const int code = tool.exitCode();
    bool written = false;
    if (group) {
        const QDir folder(result);
        // Files directly in the folder count, subfolders do not.
        written = folder.exists() && !folder.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    } else {
        written = QFileInfo(result).isFile();
    }
    if (normal && code == 0 && written && !stopped)
        return result;

    if (stopped)
        Log(QStringLiteral("Stopped: '") + program + QStringLiteral("' for '") + in + QStringLiteral("'"));
    else if (tool.error() != QProcess::FailedToStart)
        Log(QStringLiteral("Error: '") + program + QStringLiteral("' ")
            + (normal ? QStringLiteral("ended with exit code ") + QString::number(code)
                      : QStringLiteral("crashed (exit code ") + QString::number(code) + QLatin1Char(')'))
            + (written ? QString() : QStringLiteral(", nothing written")));
    // Only a file in the temporary folder is ours to remove.
    if (!group)
        SafeDeleteFile(mParams.TempPath, result);
    // A stop or a failed start says nothing about disk space.
    if (!stopped && tool.error() != QProcess::FailedToStart) {
        const qint64 free = GetFreeSpaceByFile(QFileInfo(result).absolutePath());
        const qint64 size = QFileInfo(in).size();
        const QString mbytes = QLocale().toString(free / 1048576);
        // Less than twice the input's size counts as low: for 700 MiB, 1200 MiB free warns and
        // 1400 does not. A negative value gives no warning.
        if (free >= 0 && free < 2 * size) {
            const QString text = QStringLiteral("Error: conversion to '") + out
                                 + QStringLiteral("'.\nPossibly low disk spase.\n<b>Available disk space is ") + mbytes
                                 + QStringLiteral(" Mbytes</b>.");
            Log(text);
            emit sigLowDiskSpace(mParams.LowDiskSpaceTempFolder, text);
        } else {
            Log(QStringLiteral("Error: conversion to '") + out + QStringLiteral("'.\nAvailable disk space is ") + mbytes
                + QStringLiteral(" Mbytes."));
        }
    }
    return QString();
}
