/*
 * Anchors application-relative paths at a base folder, then looks up on PATH whatever is still a
 * bare name.
 */
#include "engine/process/programpath.h"

#include <QStandardPaths>

QString NormalizeAppPath(QString path, const QString& base)
{
    qsizetype at = path.startsWith(QLatin1Char('"')) ? 1 : 0;
    const QStringView rest = QStringView(path).mid(at);
    // With base "/app", "../x" becomes "/app/../x", reusing the separator after its dots, while
    // "./x" swaps its dot for the base and becomes "/app/x".
    if (rest.startsWith(QLatin1String("../")) || rest.startsWith(QLatin1String("..\\")))
        path.insert(at, base + rest.at(2));
    else if (rest.startsWith(QLatin1String("./")) || rest.startsWith(QLatin1String(".\\")))
        path.replace(at, 1, base);
    return path;
}

QString ResolveProgramPath(const QString& program, const QString& base)
{
    const QString anchored = NormalizeAppPath(program, base);
    if (anchored.isEmpty() || anchored.contains(QLatin1Char('/')))
        return anchored;
    const QString found = QStandardPaths::findExecutable(anchored);
    return found.isEmpty() ? anchored : found;
}
