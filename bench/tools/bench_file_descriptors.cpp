// The format readers of the file search on 2,000 files of the kinds the
// search meets (WAV 16/24-bit and float, RF64, AIFF, AIFF-C float, FLAC,
// MP3 constant and variable, DSF, DSDIFF), side by side with
// `ffprobe -show_streams` on the same files in the same run, per kind and in
// total. The files are made by sox, flac, lame, ffmpeg, our DSF writer and
// the DSDIFF fixture writer into a temporary folder removed at the end, or
// into a cache folder given, where they are kept for later runs. Wall-clock
// times; the page cache holds the files after they are made.
//
// Usage: bench_file_descriptors [files [cache folder]]
#include "app/tools/tsearchfilestool.h"
#include "dsffixture.h"
#include "dsdifffixture.h"

#include "bench/common/benchargs.h"
#include "bench/common/runtool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <cstdio>
#include <vector>

namespace {

using bench::Run;

bool Sox(const QString& path, const QStringList& options, int rate)
{
    return Run(QStringLiteral("sox"), QStringList{"-n", "-r", QString::number(rate), "-c", "2"} + options
                                          + QStringList{path, "synth", "1", "sine", "440"});
}

// Direct bits, all ones: the readers see a DSF of full modulation.
bool WriteDsf(const QString& path)
{
    return dsffixture::WriteConstant(path, 282240, 1.0, true);
}

// One source file per kind, made when missing.
bool MakeSources(const QDir& dir, QMap<QString, QString>* kinds)
{
    const auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    struct TKind
    {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    const QString src = path("src.wav");
    const std::vector<TKind> list = {
        {"s16.wav", [](const QString& p) { return Sox(p, {"-b", "16"}, 44100); }},
        {"s24.wav", [](const QString& p) { return Sox(p, {"-b", "24"}, 96000); }},
        {"f32.wav", [](const QString& p) { return Sox(p, {"-b", "32", "-e", "floating-point"}, 192000); }},
        {"s24.rf64", [](const QString& p) {
             return Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1",
                                   "-c:a", "pcm_s24le", "-rf64", "always", "-f", "wav", p});
         }},
        {"s16.aiff", [](const QString& p) { return Sox(p, {"-b", "16"}, 44100); }},
        {"f32.aiff", [](const QString& p) { return Sox(p, {"-t", "aifc", "-b", "32", "-e", "floating-point"}, 48000); }},
        {"s16.flac", [&src](const QString& p) {
             return Sox(src, {"-b", "16"}, 44100) && Run("flac", {"-s", "-f", "-o", p, src});
         }},
        {"cbr.mp3", [&src](const QString& p) {
             return Sox(src, {"-b", "16"}, 44100) && Run("lame", {"--quiet", "-b", "128", src, p});
         }},
        {"vbr.mp3", [&src](const QString& p) {
             return Sox(src, {"-b", "16"}, 44100) && Run("lame", {"--quiet", "-V", "2", src, p});
         }},
        {"dsd64.dsf", WriteDsf},
        {"dsd64.dff", [](const QString& p) {
             QFile f(p);
             const QByteArray bytes = dsdiff::Build(dsdiff::TSpec());
             return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
         }},
    };
    for (const TKind& kind : list) {
        const QString file = path(kind.name);
        if (!QFile::exists(file) && !kind.make(file)) {
            QFile::remove(file);
            std::fprintf(stderr, "cannot make %s\n", kind.name);
            return false;
        }
        kinds->insert(QString::fromLatin1(kind.name), file);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int files = 2000;
    std::string cacheFolder;
    bench::TArgs args("The file search's format readers on files of eleven kinds, against ffprobe -show_streams\n"
                      "on the same files, per kind and in total (wall time).");
    args.Count("files", &files, "files read by each (default 2000)");
    args.Path("cache", &cacheFolder, "a folder that keeps the files for later runs (made where\n"
                                     "missing; default: a temporary folder removed at the end)");
    args.Read(argc, argv);

    QCoreApplication app(argc, argv);
    QString cache = QString::fromLocal8Bit(cacheFolder.c_str());
    std::unique_ptr<QTemporaryDir> temporary;
    if (cache.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/bench_file_descriptors-XXXXXX"));
        if (!temporary->isValid())
            return 1;
        cache = temporary->path();
    }
    QDir dir(cache);
    QMap<QString, QString> kinds;
    if (!dir.mkpath(QStringLiteral("copies")) || !MakeSources(dir, &kinds))
        return 1;
    // The copies, kinds in turn.
    const QStringList names = kinds.keys();
    QList<QPair<QString, QString>> paths;   // kind, path
    for (int n = 0; n < files; ++n) {
        const QString kind = names[n % names.size()];
        const QString copy = dir.filePath(QStringLiteral("copies/%1_%2").arg(n).arg(kind));
        if (!QFile::exists(copy) && !QFile::copy(kinds[kind], copy)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(copy));
            return 1;
        }
        paths.append({kind, copy});
    }

    QMap<QString, qint64> readerNs, probeNs;
    QMap<QString, int> counts;
    int failures = 0;
    QElapsedTimer timer;
    for (const auto& entry : paths) {
        timer.start();
        TSearchFilesTool::TFileDesc desc;
        if (!TSearchFilesTool::GetFileDesc(desc, entry.second))
            ++failures;
        readerNs[entry.first] += timer.nsecsElapsed();
        ++counts[entry.first];
    }
    for (const auto& entry : paths) {
        timer.start();
        if (!Run(QStringLiteral("ffprobe"), {"-v", "quiet", "-show_streams", entry.second}))
            ++failures;
        probeNs[entry.first] += timer.nsecsElapsed();
    }
    std::printf("%d files, %d failed reads or probes\n", files, failures);
    std::printf("%-10s %6s %12s %12s %10s\n", "kind", "files", "readers ms", "ffprobe ms", "ratio");
    qint64 totalReader = 0, totalProbe = 0;
    for (const QString& kind : names) {
        totalReader += readerNs[kind];
        totalProbe += probeNs[kind];
        std::printf("%-10s %6d %12.2f %12.1f %10.4f\n", qPrintable(kind), counts[kind], readerNs[kind] / 1e6,
                    probeNs[kind] / 1e6, probeNs[kind] > 0 ? double(readerNs[kind]) / double(probeNs[kind]) : 0.0);
    }
    std::printf("%-10s %6d %12.2f %12.1f %10.4f\n", "total", files, totalReader / 1e6, totalProbe / 1e6,
                totalProbe > 0 ? double(totalReader) / double(totalProbe) : 0.0);
    return failures == 0 ? 0 : 2;
}
