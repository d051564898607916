// Cue splitting of a 24-bit / 96 kHz stereo WAV and of a DSD64 stereo DSF
// (10 minutes each by default) into 12 tracks, side by side with cp of the
// same file on the same disk in the same run. Each split runs in a child
// process of its own, so that its peak resident memory (ru_maxrss) is the
// split's alone; a run on a file a tenth as long shows whether memory grows
// with the file. Wall-clock times of whole runs, file I/O included; the page
// cache is not dropped, so every tool reads a file it has just written.
//
// Usage: bench_cuesplit [minutes [folder]]
#include "app/input/tcuetomultiplefiles.h"

#include "bench/common/benchargs.h"
#include "bench/common/runtool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using bench::Run;

// Writes a stereo DSF of one-bit noise: a 92-byte header (chunks of 28, 52 and 12 bytes), then
// blocks of 4096 bytes for each channel in turn. Returns false as soon as the file can't be opened
// or a write falls short, leaving what was written.
bool WriteDsf(const QString& path, double minutes)
{
    // The sizes are 64-bit because the sample count passes the 32-bit signed range at about 12.7
    // minutes.
    const qint64 rate = 2822400;
    const qint64 block = 4096;
    const qint64 samples = qint64(minutes * 60.0 * rate);
    // Rounds up to whole blocks of 32768 one-bit samples: 10 minutes are 1693440000 samples,
    // 51679.69 blocks, so 51680 are written.
    const qint64 blocks = (samples + block * 8 - 1) / (block * 8);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Header fields not set below keep this zero fill.
    QByteArray h(92, '\0');
    std::memcpy(h.data(), "DSD ", 4);
    qToLittleEndian<quint64>(28, h.data() + 4);
    qToLittleEndian<quint64>(quint64(92 + blocks * block * 2), h.data() + 12);
    std::memcpy(h.data() + 28, "fmt ", 4);
    qToLittleEndian<quint64>(52, h.data() + 32);
    qToLittleEndian<quint32>(1, h.data() + 40);
    qToLittleEndian<quint32>(2, h.data() + 48);
    qToLittleEndian<quint32>(2, h.data() + 52);
    qToLittleEndian<quint32>(quint32(rate), h.data() + 56);
    qToLittleEndian<quint32>(1, h.data() + 60);
    // The count is per channel and not rounded up, so a reader can tell where the audio ends
    // inside the last block.
    qToLittleEndian<quint64>(quint64(samples), h.data() + 64);
    qToLittleEndian<quint32>(quint32(block), h.data() + 72);
    std::memcpy(h.data() + 80, "data", 4);
    // A chunk's size includes its own 12-byte head, as the 28 and 52 above do.
    qToLittleEndian<quint64>(quint64(12 + blocks * block * 2), h.data() + 84);
    if (f.write(h) != h.size())
        return false;
    // The fixed seed gives the same bytes on each run, so runs stay comparable.
    QRandomGenerator random(1);
    // One block for each of the two channels, 8192 bytes as 2048 words, filled afresh for each
    // write.
    std::vector<quint32> group(block * 2 / 4);
    for (qint64 b = 0; b < blocks; ++b) {
        random.fillRange(group.data(), qsizetype(group.size()));
        if (f.write(reinterpret_cast<const char*>(group.data()), block * 2) != block * 2)
            return false;
    }
    return true;
}

// Builds a cue sheet of 12 equally long tracks starting at 0, for a file of the given minutes.
QString Sheet(const QString& file, double minutes)
{
    QString sheet = QStringLiteral("FILE \"%1\" WAVE\n").arg(file);
    const double step = minutes * 60.0 / 12.0;
    for (int t = 0; t < 12; ++t) {
        const double at = t * step;
        const int m = int(at / 60);
        const int s = int(at) % 60;
        // Cue times count 75 frames to a second, and the fraction is cut off: at 2.5 minutes track
        // 2 starts at 12.5 s, written 00:12:37.
        const int f = int((at - int(at)) * 75) % 75;
        sheet += QString::asprintf("TRACK %02d AUDIO\nTITLE \"Track %d\"\nINDEX 01 %02d:%02d:%02d\n", t + 1, t + 1, m, s, f);
    }
    return sheet;
}

// The pieces of a sheet go to out-<its name> beside it.
QString PiecesFolder(const QString& cue)
{
    // Child and Measure both derive the folder here, so the parent clears the one the child fills:
    // /tmp/x/wav.cue gives /tmp/x/out-wav.
    const QFileInfo sheet(cue);
    return sheet.path() + QStringLiteral("/out-") + sheet.completeBaseName();
}

// The child: splits one sheet, prints "seconds maxrss_kB pieces".
int Child(const QString& cue)
{
    const QString out = PiecesFolder(cue);
    TCueToMultipleFiles split;
    TCueToMultipleFiles::TParams params;
    params.CueFileName = cue;
    params.OutPath = out;
    params.TempPath = out;
    if (!split.Create(params))
        return 1;
    // Started after Create, so neither process start nor setup counts in the printed seconds.
    QElapsedTimer timer;
    timer.start();
    const QList<QString> pieces = split.CutFileToFiles();
    const double seconds = timer.nsecsElapsed() / 1e9;
    struct rusage usage;
    // Read after the split, since ru_maxrss is the highest value the process has reached.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld %lld\n", seconds, usage.ru_maxrss, static_cast<long long>(pieces.size()));
    // A wrong number of pieces fails the run even though the line has been printed.
    return pieces.size() == 12 ? 0 : 1;
}

// Times one split in a child process, then cp of the same source, and prints one line. The source
// must lie in folder, because the sheet names it without a path.
bool Measure(const QString& self, const QString& folder, const QString& source, const QString& kind, double minutes)
{
    const QString cue = folder + QStringLiteral("/") + kind + QStringLiteral(".cue");
    QFile f(cue);
    if (!f.open(QIODevice::WriteOnly) || f.write(Sheet(source.section(QLatin1Char('/'), -1), minutes).toUtf8()) < 0)
        return false;
    // Closing flushes the sheet to disk before the child opens it.
    f.close();
    const QString out = PiecesFolder(cue);
    // Both lengths use the same sheet name, so pieces left by a failed shorter run would otherwise
    // still be here.
    QDir(out).removeRecursively();
    QByteArray result;
    if (!Run(self, {QStringLiteral("--child"), cue}, &result)) {
        std::fprintf(stderr, "split of %s failed\n", qPrintable(source));
        return false;
    }
    QDir(out).removeRecursively();
    const QString copy = folder + QStringLiteral("/copy.bin");
    QElapsedTimer timer;
    timer.start();
    if (!Run(QStringLiteral("cp"), {source, copy}))
        return false;
    const double cp = timer.nsecsElapsed() / 1e9;
    QFile::remove(copy);
    // Fields as Child prints them: seconds, peak in kB, pieces. A missing field reads as 0.
    const QStringList parts = QString::fromLatin1(result).split(QLatin1Char(' '));
    const double split = parts.value(0).toDouble();
    std::printf("%-6s %6.1f min %9.1f MB  split %7.2f s  cp %7.2f s  ratio %5.2f  peak %7.1f MB\n", qPrintable(kind),
                minutes, QFileInfo(source).size() / 1e6, split, cp, cp > 0 ? split / cp : 0.0,
                parts.value(1).toDouble() / 1024.0);
    return true;
}

} // namespace

// Serves as parent and child: the parent starts this same executable again with --child.
int main(int argc, char** argv)
{
    double minutes = 10.0;
    std::string folder;
    std::string childCue;
    bench::TArgs args("Cue splitting of a 24-bit / 96 kHz stereo WAV and of a DSD64 stereo DSF into 12 tracks,\n"
                      "each split in a child process (its peak memory), against cp of the same file; then\n"
                      "the same at a tenth of the length (wall time).");
    args.Number("minutes", &minutes, "length of each file (default 10)");
    args.Folder("folder", &folder, "where the files are made, in a folder of their own removed\n"
                                   "at the end (default: the temporary folder)");
    args.File("--child sheet", &childCue, "the child's part, started by the benchmark itself: split the\n"
                                          "sheet into out-<its name> beside it");
    args.Read(argc, argv);
    if (args.Given("--child") && (args.Given("minutes") || args.Given("folder")))
        args.Refuse("--child takes a sheet alone");

    QCoreApplication app(argc, argv);
    // The child leaves before the temporary folder is made, as it works only beside its sheet.
    if (args.Given("--child"))
        return Child(QString::fromLocal8Bit(childCue.c_str()));
    QTemporaryDir dir((folder.empty() ? QDir::tempPath() : QString::fromLocal8Bit(folder.c_str()))
                      + QStringLiteral("/bench-cuesplit-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString self = QCoreApplication::applicationFilePath();
    bool ok = true;
    // The shorter length runs first; with the default these are 1 and 10 minutes.
    for (const double m : {minutes / 10.0, minutes}) {
        const QString wav = dir.filePath(QStringLiteral("album.wav"));
        const QString seconds = QString::number(m * 60.0);
        // The earlier ok comes last in the chain, so a failure doesn't stop later measurements but
        // still decides the exit code.
        ok = Run(QStringLiteral("sox"), {QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"),
                                         QStringLiteral("96000"), QStringLiteral("-b"), QStringLiteral("24"),
                                         QStringLiteral("-c"), QStringLiteral("2"), wav, QStringLiteral("synth"),
                                         seconds, QStringLiteral("pinknoise")})
             && Measure(self, dir.path(), wav, QStringLiteral("wav"), m) && ok;
        // Each source goes before the next is made, which limits the disk space needed.
        QFile::remove(wav);
        const QString dsf = dir.filePath(QStringLiteral("album.dsf"));
        ok = WriteDsf(dsf, m) && Measure(self, dir.path(), dsf, QStringLiteral("dsf"), m) && ok;
        QFile::remove(dsf);
    }
    return ok ? 0 : 1;
}
