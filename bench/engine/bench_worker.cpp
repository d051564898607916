// Wall time of whole conversion jobs through the worker, against sox in the
// same run: a long 24-bit stereo WAV to 24/44.1 FLAC, and to DSD128 DSF.
//
// Usage: bench_worker [minutes] [--no-dsd] [--serial | --threads N] [--kernel portable|avx2|avx512] [--log]
// (default 10 minutes; --kernel: the resampler's kernel set, by default the processor's best). The input is
// 96 kHz; while the resampler has no chain for 96 kHz yet the bench says so and uses 88.2 kHz. --serial
// converts every channel on the job's thread, without the channel threads, for comparison; --threads N
// lets a job take at most N threads (2: a thread per channel, the chains whole).
//
// bench_worker --short seconds [--rounds n]: a short job instead, a 24/48 stereo WAV of that length to
// 24/44.1 WAV through the Fs2 chains, n times (default 9) with the resampler's table stages in the block
// form where its rule puts them and n times with the block form off, by turns: the processor time of the
// whole process per job (worker and channel threads), medians and ranges, after one job of each unmeasured.

#include "bench/common/kernelarg.h"
#include "engine/tchannelthreads.h"
#include "engine/tconvthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <time.h>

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

TResult Convert(const QString& in, const QString& out, const QString& cache, int outFreq, int outBit,
                int kind = TConverter1Ch::KindFP)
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
    job.FilterBandType = kind;
    QElapsedTimer timer;
    timer.start();
    if (worker.Create(&job))
        worker.WaitFor();
    result.Seconds = timer.elapsed() / 1000.0;
    return result;
}

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Median and range of a few figures.
QString Spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(v[v.size() / 2], 0, 'f', 4)
        .arg(v.front(), 0, 'f', 4)
        .arg(v.back(), 0, 'f', 4);
}

int ShortJobs(double seconds, int rounds, const QTemporaryDir& dir, const QString& cache)
{
    const QString in = dir.filePath(QStringLiteral("short48.wav"));
    if (!RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                         QStringLiteral("-b"), QStringLiteral("24"), QStringLiteral("-c"),
                                         QStringLiteral("2"), in, QStringLiteral("synth"), QString::number(seconds),
                                         QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.3")})) {
        std::printf("sox could not make the input\n");
        return 1;
    }
    std::vector<double> times[2];
    int failed = 0;
    for (int r = -1; r < rounds; ++r) {
        for (int off = 0; off < 2; ++off) {
            Ostrand::ForceTableBlocks(off ? 0 : -1);
            const QString out = dir.filePath(QStringLiteral("short_out.wav"));
            QFile::remove(out);
            const double start = ProcessSeconds();
            const TResult result = Convert(in, out, cache, 44100, 24, TConverter1Ch::KindFs2);
            const double spent = ProcessSeconds() - start;
            failed += result.EndCode != 0;
            if (r >= 0)
                times[off].push_back(spent);
        }
    }
    Ostrand::ForceTableBlocks(-1);
    std::printf("%.3g s 24/48 stereo WAV -> 24/44.1 WAV, Fs2, processor time per job (s), median (range) of %d%s\n",
                seconds, rounds, failed ? ", SOME JOBS FAILED" : "");
    const double rule = times[0][times[0].size() / 2], off = times[1][times[1].size() / 2];
    std::printf("  block form by the rule : %s\n", qPrintable(Spread(times[0])));
    std::printf("  block form off         : %s\n", qPrintable(Spread(times[1])));
    std::printf("  rule / off             : %.3f\n", off > 0 ? rule / off : 0.0);
    return failed ? 1 : 0;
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
    const int kernelAt = args.indexOf(QStringLiteral("--kernel"));
    if (kernelAt > 0 && kernelAt + 1 < args.size())
        bench::UseKernelNamed(args.at(kernelAt + 1).toStdString());
    gLog = args.contains(QStringLiteral("--log"));
    gClock.start();
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QDir().mkpath(cache);
    const int shortAt = args.indexOf(QStringLiteral("--short"));
    if (shortAt > 0 && shortAt + 1 < args.size()) {
        const int roundsAt = args.indexOf(QStringLiteral("--rounds"));
        const int rounds = roundsAt > 0 && roundsAt + 1 < args.size() ? std::max(1, args.at(roundsAt + 1).toInt()) : 9;
        return ShortJobs(args.at(shortAt + 1).toDouble(), rounds, dir, cache);
    }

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
