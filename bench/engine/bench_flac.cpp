// FLAC encode and decode of a 24-bit / 96 kHz stereo file (10 minutes by
// default) through TFlacEncoder / TFlacDecoder, side by side with the flac
// command at the same compression level on the same file in the same run.
// Both encoders verify (flac -V, set_verify in ours); both decoders check the
// MD5 signature. The source is pink noise with a 1 kHz tone, made by sox with
// a fixed seed. Wall-clock times of whole runs, file I/O included.
//
// Usage: bench_flac [minutes [level]]
#include "containers/tflacdecoder.h"
#include "containers/tflacencoder.h"

#include "bench/common/benchargs.h"
#include "bench/common/runtool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bench::Run;

// Runs work once and returns its wall time in seconds. The outcome goes to ok instead of the
// return value, so a failed run still has a time to print. Objects the callable creates are
// destroyed before it returns, so setting them up and tearing them down is inside the measured
// time.
double Timed(const std::function<bool()>& work, bool& ok)
{
    QElapsedTimer timer;
    timer.start();
    ok = work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    double minutes = 10.0;
    int level = 5;
    bench::TArgs args("FLAC encode and decode of 24-bit / 96 kHz stereo through TFlacEncoder and TFlacDecoder,\n"
                      "against the flac command at the same level (wall time).");
    args.Number("minutes", &minutes, "length of the source (default 10)");
    args.Count("level", &level, "compression level, 0 to 8 (default 5)", 0, 8);
    args.Read(argc, argv);

    QCoreApplication app(argc, argv);
    // Holds every file of the run and is deleted with its contents when main returns, early
    // returns included.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString source = dir.filePath(QStringLiteral("source.wav"));
    // The tool takes seconds: 10 minutes become "600".
    const QString seconds = QString::number(minutes * 60.0);
    // With -n there is no input file, so the first synth sets the length and makes the noise, and
    // the second mixes the 1 kHz sine into it. The sample format must stay 96000 Hz, 24 bits and 2
    // channels, because the printed heading states it as fixed text.
    if (!Run(QStringLiteral("sox"), {QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("96000"),
                                     QStringLiteral("-b"), QStringLiteral("24"), QStringLiteral("-c"), QStringLiteral("2"),
                                     source, QStringLiteral("synth"), seconds, QStringLiteral("pinknoise"),
                                     QStringLiteral("synth"), seconds, QStringLiteral("sine"), QStringLiteral("mix"),
                                     QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")})) {
        std::fprintf(stderr, "sox failed\n");
        return 1;
    }
    const QString ours = dir.filePath(QStringLiteral("ours.flac"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.flac"));
    const QString oursWav = dir.filePath(QStringLiteral("ours.wav"));
    const QString theirsWav = dir.filePath(QStringLiteral("theirs.wav"));
    // Level 5 becomes "-5". The limits of 0 to 8 on the argument keep this a level option that
    // flac accepts.
    const QString levelArg = QStringLiteral("-%1").arg(level);

    bool okEncOurs = false, okEncFlac = false, okDecOurs = false, okDecFlac = false;
    // The checks stop at the first failure, so init only runs on a valid encoder with its input
    // open. Close stands before processed in the return, so it is called even after processing
    // failed, and both must succeed.
    const double encOurs = Timed([&] {
        TFlacEncoder encoder(nullptr, source, level);
        if (!encoder.is_valid() || !encoder.OpenInFile(0)
            || encoder.init(ours.toUtf8().constData()) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            return false;
        const bool processed = encoder.ProcessInFile();
        return encoder.Close() && processed;
    }, okEncOurs);
    // Starting the process is part of this time. Padding and seek table are left out, so they add
    // nothing to the size column.
    const double encFlac = Timed([&] {
        return Run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-V"), levelArg,
                                            QStringLiteral("--no-padding"), QStringLiteral("--no-seektable"), source,
                                            QStringLiteral("-o"), theirs});
    }, okEncFlac);
    // Both decoders read theirs, the file flac wrote, so they do the same work whatever our
    // encoder produced. The flac encode must therefore come first, and if it fails the decodes
    // have no proper input.
    const double decOurs = Timed([&] {
        TFlacDecoder decoder(oursWav);
        QList<TAudioFileWork::TId3FrameDecoded> frames;
        return decoder.CreateOutFile(frames) && decoder.Decode(theirs);
    }, okDecOurs);
    const double decFlac = Timed([&] {
        return Run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-d"), theirs,
                                            QStringLiteral("-o"), theirsWav});
    }, okDecFlac);

    // Seconds of sound, divided by each run time for the realtime column: 600 s handled in 3 s
    // prints as 200.0.
    const double audio = minutes * 60.0;
    // MB here means 10^6 bytes. Ten minutes hold 600 x 96000 x 2 x 3 = 345,600,000 bytes of
    // samples, so the source shows as about 345.6 MB.
    std::printf("FLAC, %.1f min of 24-bit/96 kHz stereo pink noise + 1 kHz, level %d (source %.1f MB)\n", minutes,
                level, QFileInfo(source).size() / 1e6);
    std::printf("%-10s %-22s %10s %12s %12s\n", "", "", "seconds", "x realtime", "size MB");
    // A row is printed even when its run failed, marked FAILED at the end; QFileInfo gives size 0
    // for a file that does not exist.
    std::printf("%-10s %-22s %10.2f %12.1f %12.2f %s\n", "encode", "TFlacEncoder", encOurs, audio / encOurs,
                QFileInfo(ours).size() / 1e6, okEncOurs ? "" : "FAILED");
    std::printf("%-10s %-22s %10.2f %12.1f %12.2f %s\n", "encode", "flac -V", encFlac, audio / encFlac,
                QFileInfo(theirs).size() / 1e6, okEncFlac ? "" : "FAILED");
    std::printf("%-10s %-22s %10.2f %12.1f %12.2f %s\n", "decode", "TFlacDecoder (MD5)", decOurs, audio / decOurs,
                QFileInfo(oursWav).size() / 1e6, okDecOurs ? "" : "FAILED");
    std::printf("%-10s %-22s %10.2f %12.1f %12.2f %s\n", "decode", "flac -d (MD5)", decFlac, audio / decFlac,
                QFileInfo(theirsWav).size() / 1e6, okDecFlac ? "" : "FAILED");
    // The exit code is 0 only when all four runs succeeded.
    return okEncOurs && okEncFlac && okDecOurs && okDecFlac ? 0 : 1;
}
