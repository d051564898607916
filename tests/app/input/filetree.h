#pragma once

// Small folder trees for the folder scan and drop tests: empty files and
// folder links below a base folder, given by paths relative to it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace filetree {

// Makes every relative path as an empty file (folders as needed); a path
// ending in "/" is made as an empty folder. False when one could not be made.
inline bool Make(const QString& base, const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString full = base + QLatin1Char('/') + path;
        if (path.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(full))
                return false;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(full).absolutePath()))
            return false;
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// Links given as "link=>target", both relative to base.
inline bool Link(const QString& base, const QStringList& links)
{
    for (const QString& link : links) {
        const QStringList parts = link.split(QStringLiteral("=>"));
        if (parts.size() != 2)
            return false;
        if (!QFile::link(QDir::cleanPath(base + QLatin1Char('/') + parts[1]), base + QLatin1Char('/') + parts[0]))
            return false;
    }
    return true;
}

// base + "/" + each relative path.
inline QStringList Under(const QString& base, const QStringList& paths)
{
    QStringList full;
    for (const QString& path : paths)
        full.append(base + QLatin1Char('/') + path);
    return full;
}

} // namespace filetree
