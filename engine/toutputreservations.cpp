/*
 * Picks output paths whose keys match no input and no earlier reservation of the run. Reset loads
 * the input keys, then Reserve tries candidates against both sets and records the first free one.
 * Files merely present on disk do not count as taken.
 */
#include "engine/toutputreservations.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

void TOutputReservations::Reset(const QStringList& runInputs)
{
    QSet<QString> inputs;
    for (const QString& input : runInputs)
        if (!input.isEmpty())
            inputs.insert(Key(input));
    QMutexLocker lock(&mMutex);
    mReserved.clear();
    mInputs = inputs;
}

QString TOutputReservations::Reserve(const QString& wanted)
{
    if (wanted.isEmpty())
        return wanted;
    // Held from the test to the insert, or two workers could find the same key free.
    QMutexLocker lock(&mMutex);
    QString path = wanted;
    QString key = Key(path);
    // Bounded: each step either finds a free key or passes a taken one, and
    // there are only as many taken keys as reservations and inputs.
    for (int n = 2; mReserved.contains(key) || mInputs.contains(key); ++n) {
        // Numbered from wanted, so a second clash gives "a (3).wav", not "a (2) (3).wav".
        path = NumberedPath(wanted, n);
        key = Key(path);
    }
    mReserved.insert(key);
    return path;
}

bool TOutputReservations::IsReserved(const QString& path) const
{
    const QString key = Key(path);
    QMutexLocker lock(&mMutex);
    return mReserved.contains(key);
}

QString TOutputReservations::NumberedPath(const QString& path, int n)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    const bool hasExt = dot > 0;
    const QString base = hasExt ? name.left(dot) : name;
    const QString ext = hasExt ? name.mid(dot) : QString();
    const QString numbered = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
    // Cutting the text keeps a relative path relative: "out/a.tar.gz" with n = 2 becomes
    // "out/a.tar (2).gz".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? numbered : path.left(slash + 1) + numbered;
}

QString TOutputReservations::Key(const QString& path)
{
    const QFileInfo info(path);
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist.
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absolutePath());
    return folder + QLatin1Char('/') + info.fileName();
}
