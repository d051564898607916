// The folder scanner on a generated tree (by default 20,000 files in 2,000
// folders, ten levels deep at most; accepted and other extensions, upper-
// and lower-case suffixes) side by side with find(1) looking for the same
// name patterns in the same tree in the same run. Wall-clock times of whole
// runs; both read a tree whose folders the page cache holds after the
// first pass, so the best of a few runs of each is printed.
//
// Usage: bench_dirscan [files] [folders] [folder]
#include "app/input/tdirfilescaner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const QStringList kAccepted{"wav", "rf64", "flac", "aiff", "aif", "dsf", "cue", "ape", "wv"};
const QStringList kNames{"wav", "WAV", "flac", "FLAC", "dsf", "cue", "txt", "jpg", "log", "Aif", "ape", "nfo"};

// Folders numbered in creation order: folder k hangs below folder k / 3,
// so the tree is wide and some ten levels deep.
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

qint64 FindMs(const QString& root, int* found)
{
    QStringList args{root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("(")};
    for (qsizetype i = 0; i < kAccepted.size(); ++i) {
        if (i > 0)
            args.append(QStringLiteral("-o"));
        args << QStringLiteral("-iname") << QStringLiteral("*.") + kAccepted[i];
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
    QTemporaryDir holder(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_dirscan-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/bench_dirscan-XXXXXX"));
    if (files <= 0 || folders <= 0 || !holder.isValid() || !MakeTree(holder.path(), files, folders)) {
        std::fprintf(stderr, "cannot make the tree\n");
        return 1;
    }
    qint64 bestScan = -1;
    qint64 bestFind = -1;
    int scanFound = 0;
    int findFound = 0;
    for (int run = 0; run < 3; ++run) {
        const qint64 scan = ScanMs(holder.path(), &scanFound);
        const qint64 find = FindMs(holder.path(), &findFound);
        if (scan < 0 || find < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        bestScan = bestScan < 0 ? scan : qMin(bestScan, scan);
        bestFind = bestFind < 0 ? find : qMin(bestFind, find);
    }
    // The scan pairs cue sheets with their folders' audio files, so it
    // lists fewer files than find.
    std::printf("tree: %d files in %d folders\n", files, folders);
    std::printf("scanner: %lld ms, %d files listed\n", static_cast<long long>(bestScan), scanFound);
    std::printf("find:    %lld ms, %d files matched\n", static_cast<long long>(bestFind), findFound);
    std::printf("ratio scanner/find: %.2f\n", bestFind > 0 ? double(bestScan) / double(bestFind) : 0.0);
    return 0;
}
