// The file search's folder walker on a generated tree (by default 20,000
// files in 2,000 folders, some ten levels deep, suffixes in both letter
// cases) with six extensions, side by side with find(1) looking for the same
// masks in the same tree in the same run. Wall-clock times; the page cache
// holds the tree after the first pass, so the best of three runs of each is
// printed.
//
// Usage: bench_file_search [files] [folders] [folder]
#include "app/tools/tsearchfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const QStringList kExtensions{"mp3", "wav", "rf64", "aiff", "flac", "dsf"};
const QStringList kNames{"wav", "WAV", "flac", "FLAC", "dsf", "mp3", "txt", "jpg", "log", "aiff", "rf64", "cue"};

// Folder k hangs below folder (k - 1) / 3: wide and some ten levels deep.
bool MakeTree(const QString& root, int files, int folders)
{
    QStringList paths{root};
    for (int k = 1; k < folders; ++k)
        paths.append(paths[(k - 1) / 3] + QStringLiteral("/d%1").arg(k));
    for (const QString& path : paths)
        if (!QDir().mkpath(path))
            return false;
    for (int n = 0; n < files; ++n) {
        QFile file(paths[n % folders] + QStringLiteral("/track %1.").arg(n) + kNames[n % kNames.size()]);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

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

qint64 FindMs(const QString& root, int* found)
{
    QStringList args{root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("(")};
    for (qsizetype i = 0; i < kExtensions.size(); ++i) {
        if (i > 0)
            args.append(QStringLiteral("-o"));
        args << QStringLiteral("-iname") << QStringLiteral("*.") + kExtensions[i];
    }
    args.append(QStringLiteral(")"));
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), args);
    if (!find.waitForStarted() || !find.waitForFinished(-1) || find.exitCode() != 0)
        return -1;
    const qint64 ms = timer.elapsed();
    *found = int(find.readAllStandardOutput().count('\n'));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 2000;
    QTemporaryDir holder(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_file_search-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/bench_file_search-XXXXXX"));
    if (files <= 0 || folders <= 0 || !holder.isValid() || !MakeTree(holder.path(), files, folders)) {
        std::fprintf(stderr, "cannot make the tree\n");
        return 1;
    }
    qint64 bestWalk = -1;
    qint64 bestFind = -1;
    int walkFound = 0;
    int findFound = 0;
    for (int run = 0; run < 3; ++run) {
        const qint64 walk = WalkMs(holder.path(), &walkFound);
        const qint64 find = FindMs(holder.path(), &findFound);
        if (walk < 0 || find < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        bestWalk = bestWalk < 0 ? walk : qMin(bestWalk, walk);
        bestFind = bestFind < 0 ? find : qMin(bestFind, find);
    }
    std::printf("tree: %d files in %d folders, %lld extensions\n", files, folders,
                static_cast<long long>(kExtensions.size()));
    std::printf("walker: %lld ms, %d files\n", static_cast<long long>(bestWalk), walkFound);
    std::printf("find:   %lld ms, %d files\n", static_cast<long long>(bestFind), findFound);
    std::printf("ratio walker/find: %.2f\n", bestFind > 0 ? double(bestWalk) / double(bestFind) : 0.0);
    return 0;
}
