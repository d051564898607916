// A generated tree of empty files and find(1) over it: the peer that the
// folder walkers are measured against.
#pragma once

#include "bench/common/benchargs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace bench {

// The generated tree's size and place, read as operands (files, folders,
// folder) by every benchmark that walks one.
struct TTreeArgs
{
    int Files = 20000;
    int Folders = 2000;
    std::string Folder;

    void Declare(TArgs& args)
    {
        args.Count("files", &Files, "files in the tree (default 20000)");
        args.Count("folders", &Folders, "folders in the tree (default 2000)");
        args.Folder("folder", &Folder, "where the tree is made, in a folder of its own removed at\n"
                                       "the end (default: the temporary folder)");
    }

    // The template of the tree's own folder, named after the benchmark.
    QString HolderTemplate(const char* name) const
    {
        return (Folder.empty() ? QDir::tempPath() : QString::fromLocal8Bit(Folder.c_str())) + QLatin1Char('/')
               + QLatin1String(name) + QStringLiteral("-XXXXXX");
    }
};

// Folder k hangs below folder (k - 1) / 3: wide and some ten levels deep.
// File n takes the suffix names[n % names.size()], so letter cases and
// unaccepted suffixes mix as they do in real music folders.
inline bool MakeFileTree(const QString& root, int files, int folders, const QStringList& names)
{
    QStringList paths{root};
    for (int k = 1; k < folders; ++k)
        paths.append(paths[(k - 1) / 3] + QStringLiteral("/d%1").arg(k));
    for (const QString& path : paths)
        if (!QDir().mkpath(path))
            return false;
    for (int n = 0; n < files; ++n) {
        QFile file(paths[n % folders] + QStringLiteral("/track %1.").arg(n) + names[n % names.size()]);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// Milliseconds find(1) takes to list the files whose suffix is one of the
// extensions in any letter case; -1 when find fails.
inline qint64 FindMs(const QString& root, const QStringList& extensions, int* found)
{
    QStringList args{root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("(")};
    for (qsizetype i = 0; i < extensions.size(); ++i) {
        if (i > 0)
            args.append(QStringLiteral("-o"));
        args << QStringLiteral("-iname") << QStringLiteral("*.") + extensions[i];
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

} // namespace bench
