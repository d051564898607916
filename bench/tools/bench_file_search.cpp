// The file search's folder walker on a generated tree (by default 20,000
// files in 2,000 folders, some ten levels deep, suffixes in both letter
// cases) with six extensions, side by side with find(1) looking for the same
// masks in the same tree in the same run. Wall-clock times; the page cache
// holds the tree after the first pass, so the best of three runs of each is
// printed.
//
// Usage: bench_file_search [files [folders [folder]]]
#include "app/tools/tsearchfile.h"

#include "bench/common/benchargs.h"
#include "bench/common/filetree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QStringList kExtensions{"mp3", "wav", "rf64", "aiff", "flac", "dsf"};
const QStringList kNames{"wav", "WAV", "flac", "FLAC", "dsf", "mp3", "txt", "jpg", "log", "aiff", "rf64", "cue"};

qint64 WalkMs(const QString& root, int* found)
{
    TSearchFile finder;
    TSearchFile::TParams params;
    params.Extensions = kExtensions;
    params.NestedDirs = true;
    finder.Create(params);
    QList<QString> result;
    QElapsedTimer timer;
    timer.start();
    finder.FindFilesWithNestedDirs(result, root);
    const qint64 ms = timer.elapsed();
    *found = int(result.size());
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    bench::TTreeArgs tree;
    bench::TArgs args("The file search's folder walker on a generated tree of empty files with six extensions,\n"
                      "against find with the same masks; the best of three runs of each (wall time).");
    tree.Declare(args);
    args.Read(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir holder(tree.HolderTemplate("bench_file_search"));
    if (!holder.isValid() || !bench::MakeFileTree(holder.path(), tree.Files, tree.Folders, kNames)) {
        std::fprintf(stderr, "cannot make the tree\n");
        return 1;
    }
    qint64 bestWalk = -1;
    qint64 bestFind = -1;
    int walkFound = 0;
    int findFound = 0;
    for (int run = 0; run < 3; ++run) {
        const qint64 walk = WalkMs(holder.path(), &walkFound);
        const qint64 find = bench::FindMs(holder.path(), kExtensions, &findFound);
        if (walk < 0 || find < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        bestWalk = bestWalk < 0 ? walk : qMin(bestWalk, walk);
        bestFind = bestFind < 0 ? find : qMin(bestFind, find);
    }
    std::printf("tree: %d files in %d folders, %lld extensions\n", tree.Files, tree.Folders,
                static_cast<long long>(kExtensions.size()));
    std::printf("walker: %lld ms, %d files\n", static_cast<long long>(bestWalk), walkFound);
    std::printf("find:   %lld ms, %d files\n", static_cast<long long>(bestFind), findFound);
    std::printf("ratio walker/find: %.2f\n", bestFind > 0 ? double(bestWalk) / double(bestFind) : 0.0);
    return 0;
}
