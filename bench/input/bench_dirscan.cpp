// The folder scanner on a generated tree (by default 20,000 files in 2,000
// folders, ten levels deep at most; accepted and other extensions, upper-
// and lower-case suffixes) side by side with find(1) looking for the same
// name patterns in the same tree in the same run. Wall-clock times of whole
// runs; both read a tree whose folders the page cache holds after the
// first pass, so the best of a few runs of each is printed.
//
// Usage: bench_dirscan [files [folders [folder]]]
#include "app/input/tdirfilescaner.h"

#include "bench/common/benchargs.h"
#include "bench/common/filetree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QStringList kAccepted{"wav", "rf64", "flac", "aiff", "aif", "dsf", "cue", "ape", "wv"};
const QStringList kNames{"wav", "WAV", "flac", "FLAC", "dsf", "cue", "txt", "jpg", "log", "Aif", "ape", "nfo"};

qint64 ScanMs(const QString& root, int* found)
{
    TDirFileScaner scanner;
    QStringList result;
    QObject::connect(&scanner, &TDirFileScaner::Processed, &scanner,
                     [&result](QString, QStringList files) { result = files; }, Qt::DirectConnection);
    TDirFileScaner::TParams params;
    params.Dir = root;
    params.Extensions = kAccepted;
    QElapsedTimer timer;
    timer.start();
    if (!scanner.Create(params))
        return -1;
    scanner.start();
    scanner.wait();
    const qint64 ms = timer.elapsed();
    *found = int(result.size());
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    bench::TTreeArgs tree;
    bench::TArgs args("The folder scanner (TDirFileScaner) on a generated tree of empty files, against find with\n"
                      "the same name patterns; the best of three runs of each (wall time).");
    tree.Declare(args);
    args.Read(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir holder(tree.HolderTemplate("bench_dirscan"));
    if (!holder.isValid() || !bench::MakeFileTree(holder.path(), tree.Files, tree.Folders, kNames)) {
        std::fprintf(stderr, "cannot make the tree\n");
        return 1;
    }
    qint64 bestScan = -1;
    qint64 bestFind = -1;
    int scanFound = 0;
    int findFound = 0;
    for (int run = 0; run < 3; ++run) {
        const qint64 scan = ScanMs(holder.path(), &scanFound);
        const qint64 find = bench::FindMs(holder.path(), kAccepted, &findFound);
        if (scan < 0 || find < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        bestScan = bestScan < 0 ? scan : qMin(bestScan, scan);
        bestFind = bestFind < 0 ? find : qMin(bestFind, find);
    }
    // The scan pairs cue sheets with their folders' audio files, so it
    // lists fewer files than find.
    std::printf("tree: %d files in %d folders\n", tree.Files, tree.Folders);
    std::printf("scanner: %lld ms, %d files listed\n", static_cast<long long>(bestScan), scanFound);
    std::printf("find:    %lld ms, %d files matched\n", static_cast<long long>(bestFind), findFound);
    std::printf("ratio scanner/find: %.2f\n", bestFind > 0 ? double(bestScan) / double(bestFind) : 0.0);
    return 0;
}
