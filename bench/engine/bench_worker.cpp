// Wall time of whole conversion jobs through the worker, against sox in the
// same run: a long 24-bit stereo WAV to 24/44.1 FLAC, and to DSD128 DSF.
//
// Usage: bench_worker [minutes] [--no-dsd] [--serial | --threads N] [--log] (default 10 minutes). The input is
// 96 kHz; while the resampler has no chain for 96 kHz yet the bench says so and uses 88.2 kHz. --serial
// converts every channel on the job's thread, without the channel threads, for comparison; --threads N
// lets a job take at most N threads (2: a thread per channel, the chains whole).

#include "engine/tchannelthreads.h"
#include "engine/tconvthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// --log: the worker's log lines with the seconds since the start, to see
// where a job's time goes (set-up, the block loop, the output's last steps).
bool gLog = false;
QElapsedTimer gClock;

bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(-1))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct TResult
{
    int EndCode = -1;
    bool ChainMissing = false;
    double Seconds = 0.0;
};

TResult Convert(const QString& in, const QString& out, const QString& cache, int outFreq, int outBit)
{
    TConvThread worker;
    TResult result;
    QMutex mutex;
    QObject::connect(&worker, &TConvThread::sigProcess, &worker,
                     [&](void*, int code, long, int addCode) {
                         if (code == 20) {
                             QMutexLocker lock(&mutex);
                             result.EndCode = addCode;
                         }
                     },
                     Qt::DirectConnection);
    QObject::connect(&worker, &TConvThread::onLogMessage, &worker,
                     [&](QString line, QDateTime) {
                         if (gLog)
                             std::printf("%8.3f %s\n", gClock.elapsed() / 1000.0, qPrintable(line.left(100)));
                         if (line.startsWith(QStringLiteral("Error: converter set-up failed ("))) {
                             QMutexLocker lock(&mutex);
                             result.ChainMissing = true;
                         }
                     },
                     Qt::DirectConnection);
    TConvThread::TParams job;
    job.FileIn = in;
    job.FileInOriginal = in;
    job.FileOut = out;
    job.CachePath = cache;
    job.OutFreq = outFreq;
    job.OutBit = outBit;
    job.FilterBandType = TConverter1Ch::KindFP;
    QElapsedTimer timer;
    timer.start();
    if (worker.Create(&job))
        worker.WaitFor();
    result.Seconds = timer.elapsed() / 1000.0;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10.0;
    const QStringList args = app.arguments();
    const bool withDsd = !args.contains(QStringLiteral("--no-dsd"));
    if (args.contains(QStringLiteral("--serial")))
        TChannelThreads::LimitThreads(1);
    const int threadsAt = args.indexOf(QStringLiteral("--threads"));
    if (threadsAt > 0 && threadsAt + 1 < args.size())
        TChannelThreads::LimitThreads(args.at(threadsAt + 1).toInt());
    gLog = args.contains(QStringLiteral("--log"));
    gClock.start();
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QDir().mkpath(cache);

    for (int inRate : {96000, 88200}) {
        const QString in = dir.filePath(QStringLiteral("in%1.wav").arg(inRate));
        std::printf("Making %.1f min of 24-bit stereo at %d Hz...\n", minutes, inRate);
        if (!RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(inRate),
                                             QStringLiteral("-b"), QStringLiteral("24"), QStringLiteral("-c"),
                                             QStringLiteral("2"), in, QStringLiteral("synth"),
                                             QString::number(minutes * 60.0), QStringLiteral("sine"),
                                             QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")})) {
            std::printf("sox could not make the input\n");
            return 1;
        }
        const TResult flac = Convert(in, dir.filePath(QStringLiteral("out.flac")), cache, 44100, 24);
        if (flac.ChainMissing) {
            std::printf("%d Hz: the resampler has no chain for this input rate yet; trying the next rate\n", inRate);
            QFile::remove(in);
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        const bool soxOk = RunTool(QStringLiteral("sox"), {in, QStringLiteral("-b"), QStringLiteral("24"),
                                                           dir.filePath(QStringLiteral("sox.flac")),
                                                           QStringLiteral("rate"), QStringLiteral("-v"),
                                                           QStringLiteral("44100")});
        const double soxSeconds = timer.elapsed() / 1000.0;
        const TResult dsd = withDsd ? Convert(in, dir.filePath(QStringLiteral("out.dsf")), cache, 5644800, 1)
                                    : TResult();
        std::printf("%d Hz 24-bit stereo, %.1f min:\n", inRate, minutes);
        std::printf("  worker -> 24/44.1 FLAC : %7.2f s (end code %d)\n", flac.Seconds, flac.EndCode);
        std::printf("  sox rate -v -> FLAC    : %7.2f s (%s)\n", soxSeconds, soxOk ? "ok" : "failed");
        std::printf("  ratio worker / sox     : %7.2f\n", soxSeconds > 0 ? flac.Seconds / soxSeconds : 0.0);
        std::printf("  worker -> DSD128 DSF   : %7.2f s (end code %d)\n", dsd.Seconds, dsd.EndCode);
        return 0;
    }
    return 1;
}
