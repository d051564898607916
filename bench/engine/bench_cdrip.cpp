// Ripping a whole simulated audio CD through the worker's ripper, beside
// plain reads of the same disc image with dd in the same run.
//
// Usage: bench_cdrip [--tracks n] [--rounds n] [--fast] [minutes [folder]]
// (default: a 74-minute disc of 18 tracks, 3 rounds, the system's temporary
// folder). The disc is written once (its tones, as the tests' simulated
// drive serves them) and read from the page cache by both sides:
//
//   rip      every track through TConvThread::MakeCopyFile into an AIFF, as
//            a conversion of CD tracks does: three passes per block compared
//            byte for byte (--fast: one pass, doubtful bytes read again)
//   dd 1x    one plain read of the image into a file (bs = 26 sectors, as a
//            plain ripper reads), the least a rip has to do
//   dd 3x    three plain reads of the image, the secure rip's reads without
//            their comparison
//
// Each row gives the wall time, the processor time of this process (the rip
// is one thread; dd is a child, its time is the child's) and the disc's
// length over the wall time ("x real time"). The least time of the rounds is
// kept for each row. A simulated drive has no speed of its own: the figures
// say what the ripper costs beside the drive, not what a drive gives.

#include "engine/tconvthread.h"
#include "platform/cd/cdvolumes.h"

#include "cddiscwriter.h"

#include "bench/common/benchargs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <limits>

namespace {

double ProcessSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct TTime
{
    double Wall = std::numeric_limits<double>::max();
    double Cpu = std::numeric_limits<double>::max();
    void Keep(double wall, double cpu)
    {
        Wall = qMin(Wall, wall);
        Cpu = qMin(Cpu, cpu);
    }
};

// dd over the image `passes` times, into `target`; false when dd failed.
bool PlainReads(const QString& image, const QString& target, int passes, double& wall, double& cpu)
{
    const double childBefore = ProcessSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    for (int pass = 0; pass < passes; ++pass) {
        QProcess dd;
        dd.start(QStringLiteral("dd"), {QStringLiteral("if=") + image, QStringLiteral("of=") + target,
                                        QStringLiteral("bs=%1").arg(26 * cddisc::kSectorBytes),
                                        QStringLiteral("status=none")});
        if (!dd.waitForStarted(10000) || !dd.waitForFinished(-1) || dd.exitStatus() != QProcess::NormalExit
            || dd.exitCode() != 0) {
            std::fprintf(stderr, "dd failed: %s\n", dd.readAllStandardError().constData());
            return false;
        }
    }
    wall = double(clock.nsecsElapsed()) / 1e9;
    cpu = ProcessSeconds(RUSAGE_CHILDREN) - childBefore;
    QFile::remove(target);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    double minutes = 74.0;
    int tracks = 18;
    int rounds = 3;
    bool fast = false;
    std::string folder;
    bench::TArgs args("A simulated audio CD ripped track by track through the worker's ripper, beside plain\n"
                      "reads of its image with dd (wall and processor time).");
    args.Number("minutes", &minutes, "length of the disc, at most 99 (default 74)", 99.0);
    args.Folder("folder", &folder, "where the disc and the rips are made, in a folder of\n"
                                   "their own removed at the end (default: the temporary folder)");
    args.Count("--tracks n", &tracks, "tracks on the disc, 1 to 99 (default 18)", 1, 99);
    args.Count("--rounds n", &rounds, "rounds, the least time of each row kept (default 3)");
    args.Flag("--fast", &fast, "the fast rip: one pass, doubtful bytes read again");
    args.Read(argc, argv);

    QCoreApplication app(argc, argv);
    const QString base = folder.empty() ? QDir::tempPath() : QString::fromLocal8Bit(folder.c_str());
    QTemporaryDir dir(base + QStringLiteral("/bench_cdrip-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder in %s\n", qPrintable(base));
        return 1;
    }
    // The session's runtime folder, where the program looks for CD volumes.
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QDir().mkpath(CDVolumesRoot());

    const qint32 sectors = qint32(minutes * 60.0 * 75.0);
    QList<qint32> starts;
    for (int t = 0; t < tracks; ++t)
        starts << qint32(qint64(sectors) * t / tracks);
    const cddisc::TDisc disc = cddisc::AudioDisc(starts, sectors);
    const QString drive = dir.filePath(QStringLiteral("drive"));
    const QString volume = drive + QStringLiteral("/Audio CD");
    const QString image = drive + QStringLiteral("/audio.raw");
    std::printf("writing a %.1f-minute disc of %d tracks (%.0f MB)...\n", minutes, tracks,
                double(sectors) * cddisc::kSectorBytes / 1e6);
    std::fflush(stdout);
    if (!cddisc::WriteDisc(disc, drive)
        || !cddisc::WriteVolumeMarker(volume, cddisc::SimDeviceString(drive), cddisc::FullTocReply(disc))) {
        std::fprintf(stderr, "cannot write the disc in %s\n", qPrintable(drive));
        return 1;
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const double discSeconds = double(sectors) / 75.0;

    TTime rip;
    TTime dd1;
    TTime dd3;
    for (int round = 0; round < rounds; ++round) {
        double wall = 0.0;
        double cpu = 0.0;
        if (!PlainReads(image, out + QStringLiteral("/dd.raw"), 1, wall, cpu))
            return 1;
        dd1.Keep(wall, cpu);

        const double cpuBefore = ProcessSeconds(RUSAGE_SELF);
        QElapsedTimer clock;
        clock.start();
        for (int t = 1; t <= tracks; ++t) {
            const QString trackFile = volume + QStringLiteral("/%1 Audio Track.aiff").arg(t);
            const QString outFile = out + QStringLiteral("/%1.aiff").arg(t);
            TConvThread worker;
            TConvThread::TParams job;
            job.FileIn = trackFile;
            job.FastCDRipper = fast;
            job.StepDelay = false;
            if (!worker.SetCDRipJob(job) || !worker.MakeCopyFile(outFile, trackFile)) {
                std::fprintf(stderr, "the rip of track %d failed\n", t);
                return 1;
            }
        }
        rip.Keep(double(clock.nsecsElapsed()) / 1e9, ProcessSeconds(RUSAGE_SELF) - cpuBefore);
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(out).entryInfoList({QStringLiteral("*.aiff")}, QDir::Files)) {
            bytes += f.size();
            QFile::remove(f.filePath());
        }
        // 54 header bytes per AIFF; the rest is the disc's audio.
        if (bytes != qint64(sectors) * cddisc::kSectorBytes + 54 * tracks) {
            std::fprintf(stderr, "the rips hold %lld bytes, not the disc's\n", static_cast<long long>(bytes));
            return 1;
        }

        if (!PlainReads(image, out + QStringLiteral("/dd.raw"), 3, wall, cpu))
            return 1;
        dd3.Keep(wall, cpu);
    }

    std::printf("%-8s %9s %9s %13s %9s\n", "", "wall s", "cpu s", "x real time", "x dd 1x");
    for (const auto& [name, t] : {std::pair{fast ? "rip fast" : "rip", rip}, std::pair{"dd 1x", dd1},
                                  std::pair{"dd 3x", dd3}})
        std::printf("%-8s %9.2f %9.2f %13.1f %9.2f\n", name, t.Wall, t.Cpu, discSeconds / t.Wall, t.Wall / dd1.Wall);
    return 0;
}
