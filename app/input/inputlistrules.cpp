/*
 * These functions work on plain path strings and keep no state between calls. Extension matching
 * and the dialog filters start from the native list, to which the caller adds its codec
 * extensions. When the window rebuilds its list it drops repeats first and sorts last, so the
 * order WithoutDuplicates preserves is only a passing one there.
 */
#include "app/input/inputlistrules.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

QStringList NativeInExtensions()
{
    return {QStringLiteral("wav"),  QStringLiteral("rf64"), QStringLiteral("flac"), QStringLiteral("aiff"),
            QStringLiteral("aif"),  QStringLiteral("dsf"),  QStringLiteral("cue")};
}

bool ExtensionAccepted(const QString& path, const QStringList& accepted)
{
    // Only the part after the last dot counts, so "Disc.1.FLAC" gives "flac". A name without a dot
    // gives an empty suffix, which only an empty entry in the accepted list would match.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return accepted.contains(suffix, Qt::CaseSensitive);
}

QStringList OpenDialogFilters(const QString& allSupported, const QStringList& nativeExts,
                              const QStringList& codecExts, const QStringList& codecNames)
{
    QStringList patterns;
    for (const QString& ext : nativeExts + codecExts)
        patterns.append(QStringLiteral("*.") + ext);
    QStringList filters{allSupported + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
    for (const QString& ext : nativeExts) {
        const QString pattern = QStringLiteral(" (*.") + ext + QLatin1Char(')');
        if (ext == QLatin1String("wav"))
            filters.append(QStringLiteral("Microsoft WAV files") + pattern);
        else if (ext == QLatin1String("rf64"))
            filters.append(QStringLiteral("WAV RF64 files") + pattern);
        else if (ext == QLatin1String("flac"))
            filters.append(QStringLiteral("FLAC lossless files") + pattern);
        else if (ext == QLatin1String("aiff") || ext == QLatin1String("aif"))
            filters.append(QStringLiteral("Audio IFF files") + pattern);
        else if (ext == QLatin1String("dsf"))
            filters.append(QStringLiteral("DSD stream file") + pattern);
    }
    // Names pair with extensions by index. value(i) gives an empty string when codecNames is the
    // shorter list, where operator[] would read past its end.
    for (qsizetype i = 0; i < codecExts.size(); ++i)
        filters.append(codecNames.value(i) + QStringLiteral(" files (*.") + codecExts[i] + QLatin1Char(')'));
    return filters;
}

QStringList WithoutDuplicates(const QStringList& paths)
{
    QSet<QString> seen;
    seen.reserve(paths.size());
    QStringList unique;
    unique.reserve(paths.size());
    for (const QString& path : paths)
        if (!seen.contains(path)) {
            seen.insert(path);
            unique.append(path);
        }
    return unique;
}

void SortByCodeUnits(QStringList& paths)
{
    // No locale takes part, so the order is the same on every system. A path that is the beginning
    // of another goes first.
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    });
}
