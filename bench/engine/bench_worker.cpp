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
//
// bench_worker --album [--rounds n]: a gapless album of three 60 s stereo tracks into three files, against
// the same three tracks converted one by one (each a stream of its own), n times each (default 5), by turns:
// 24/48 WAV -> 24/44.1 WAV through the Fs2 chains, and DSD64 DSF (2.8224 MHz, made from the same tracks by
// the worker) -> 24/88.2 WAV through the plain chains; processor time of the process per album, medians and
// ranges, after one album of each unmeasured.

#include "bench/common/benchargs.h"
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

TResult RunJob(TConvThread& worker, TConvThread::TParams& job);

TResult Convert(const QString& in, const QString& out, const QString& cache, int outFreq, int outBit,
                int kind = TConverter1Ch::KindFP)
{
    TConvThread worker;
    TConvThread::TParams job;
    job.FileIn = in;
    job.FileInOriginal = in;
    job.FileOut = out;
    job.CachePath = cache;
    job.OutFreq = outFreq;
    job.OutBit = outBit;
    job.FilterBandType = kind;
    return RunJob(worker, job);
}

TResult RunJob(TConvThread& worker, TConvThread::TParams& job)
{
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
    QElapsedTimer timer;
    timer.start();
    worker.Destroy();
    if (worker.Create(&job))
        worker.WaitFor();
    result.Seconds = timer.elapsed() / 1000.0;
    QObject::disconnect(&worker, nullptr, &worker, nullptr);
    return result;
}

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    const double rule = Median(times[0]), off = Median(times[1]);
    std::printf("  block form by the rule : %s\n", qPrintable(Spread(times[0])));
    std::printf("  block form off         : %s\n", qPrintable(Spread(times[1])));
    std::printf("  rule / off             : %.3f\n", off > 0 ? rule / off : 0.0);
    return failed ? 1 : 0;
}

// The tracks into files of their own, gapless (the converters handed from
// job to job, as the window does) or one by one; false when a job failed.
bool ConvertAlbum(const QStringList& ins, const QString& folder, const QString& cache, int outFreq, int kind,
                  bool gapless)
{
    TConvThread worker;
    QList<TConverter1Ch> converters;
    TSigmaDeltaMod modulator;
    quint64 expectedOut = 0;
    quint64 writtenOut = 0;
    bool ok = true;
    for (int i = 0; i < ins.size(); ++i) {
        const QString out = QDir(folder).filePath(QStringLiteral("track%1.wav").arg(i + 1));
        QFile::remove(out);
        TConvThread::TParams job;
        job.FileIn = ins[i];
        job.FileInOriginal = ins[i];
        job.FileOut = out;
        job.CachePath = cache;
        job.OutFreq = outFreq;
        job.OutBit = 24;
        job.FilterBandType = kind;
        if (gapless) {
            job.Gapless = true;
            job.FirstTrackInFolder = i == 0;
            job.LastFileForMerging = i == ins.size() - 1;
            job.ConvertersList = converters;
            job.SigmaDeltaMod = modulator;
            job.GaplessInPos = expectedOut;
            job.GaplessOutPos = writtenOut;
        }
        ok = RunJob(worker, job).EndCode == 0 && ok;
        if (gapless && !worker.GetGaplessData(converters, modulator, expectedOut, writtenOut))
            ok = false;
    }
    return ok;
}

int AlbumJobs(int rounds, const QTemporaryDir& dir, const QString& cache)
{
    QStringList wavs, dsfs;
    for (int i = 0; i < 3; ++i) {
        wavs << dir.filePath(QStringLiteral("album48_%1.wav").arg(i + 1));
        dsfs << dir.filePath(QStringLiteral("album64_%1.dsf").arg(i + 1));
        if (!RunTool(QStringLiteral("sox"),
                     {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-b"),
                      QStringLiteral("24"), QStringLiteral("-c"), QStringLiteral("2"), wavs.last(),
                      QStringLiteral("synth"), QStringLiteral("60"), QStringLiteral("pinknoise"),
                      QStringLiteral("vol"), QStringLiteral("0.3")})
            || Convert(wavs.last(), dsfs.last(), cache, 2822400, 1, TConverter1Ch::KindPlain).EndCode != 0) {
            std::printf("could not make the album's tracks\n");
            return 1;
        }
    }
    const QString folder = dir.filePath(QStringLiteral("album"));
    QDir().mkpath(folder);
    struct TCase
    {
        const char* Name;
        const QStringList* Ins;
        int OutFreq;
        int Kind;
    };
    const TCase cases[] = {{"3 x 60 s 24/48 stereo WAV -> 24/44.1 WAV, Fs2", &wavs, 44100, TConverter1Ch::KindFs2},
                           {"3 x 60 s DSD64 stereo DSF -> 24/88.2 WAV, plain", &dsfs, 88200,
                            TConverter1Ch::KindPlain}};
    int failed = 0;
    for (const TCase& c : cases) {
        std::vector<double> times[2];
        for (int r = -1; r < rounds; ++r) {
            for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
                const double start = ProcessSeconds();
                failed += !ConvertAlbum(*c.Ins, folder, cache, c.OutFreq, c.Kind, oneByOne == 0);
                const double spent = ProcessSeconds() - start;
                if (r >= 0)
                    times[oneByOne].push_back(spent);
            }
        }
        std::printf("%s, processor time per album (s), median (range) of %d%s\n", c.Name, rounds,
                    failed ? ", SOME JOBS FAILED" : "");
        const double album = Median(times[0]), single = Median(times[1]);
        std::printf("  gapless album, 3 files : %s\n", qPrintable(Spread(times[0])));
        std::printf("  tracks one by one      : %s\n", qPrintable(Spread(times[1])));
        std::printf("  album / one by one     : %.3f\n", single > 0 ? album / single : 0.0);
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    double minutes = 10.0;
    bool noDsd = false, serial = false, album = false;
    int threads = 0, rounds = 0;
    double shortSeconds = 0.0;
    std::string kernel;
    bench::TArgs args("Whole conversion jobs through the worker against sox in the same run: a long 24-bit\n"
                      "stereo WAV to 24/44.1 FLAC and to DSD128 DSF (wall time).");
    args.Number("minutes", &minutes, "length of the long input (default 10)");
    args.Flag("--no-dsd", &noDsd, "no job to DSD128");
    args.Flag("--serial", &serial, "every channel on the job's thread, no channel threads");
    args.Count("--threads n", &threads, "a job takes at most n threads");
    args.Name("--kernel", &kernel, bench::KernelNames(), "the resampler's kernel set (default: the best one)");
    args.Flag("--log", &gLog, "the worker's log lines, with the seconds since the start");
    args.Number("--short seconds", &shortSeconds, "a short 24/48 job of that length instead, block form by\n"
                                                  "its rule and off, by turns (processor time)");
    args.Flag("--album", &album, "a gapless album of three 60 s tracks instead, against the\n"
                                 "tracks one by one (processor time)");
    args.Count("--rounds n", &rounds, "--short or --album: n runs of each (default 9 and 5)");
    args.Read(argc, argv);
    if (album && args.Given("--short"))
        args.Refuse("--short and --album are two runs: give one");
    if (serial && args.Given("--threads"))
        args.Refuse("--serial and --threads: give one");

    QCoreApplication app(argc, argv);
    if (serial)
        TChannelThreads::LimitThreads(1);
    if (threads > 0)
        TChannelThreads::LimitThreads(threads);
    if (!kernel.empty())
        bench::UseKernelNamed(kernel);
    const bool withDsd = !noDsd;
    gClock.start();
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QDir().mkpath(cache);
    if (album)
        return AlbumJobs(rounds > 0 ? rounds : 5, dir, cache);
    if (args.Given("--short"))
        return ShortJobs(shortSeconds, rounds > 0 ? rounds : 9, dir, cache);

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
