#include "app/input/cueaudiopairing.h"

#include "containers/filework.h"

#include <QFileInfo>

namespace {

bool IsCueSheet(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("cue");
}

// One entry of the walk with what the rule asks of it, worked out once.
struct TEntry
{
    QString Path;
    QString Folder;
    bool Cue = false;
};

} // namespace

QString ReplaceForbiddenSymbols(QString Text)
{
    for (const char c : {'>', '<', '"', '|', ':', '*', '?', '/', '\\'})
        Text.replace(QLatin1Char(c), QLatin1Char('-'));
    return Text;
}

void FixSimulltaneousCUEandAudio(QList<QString>& Files, const QList<QString>& Exts, QList<QString>& FoundExts,
                                 bool PreferAudio)
{
    FoundExts.clear();
    if (Files.size() >= 2) {
        QList<TEntry> entries;
        entries.reserve(Files.size());
        for (const QString& path : Files)
            entries.append({path, QFileInfo(path).absolutePath(), IsCueSheet(path)});
        QList<QString> queued;
        bool anyCue = false;
        qsizetype i = 0;
        while (i < entries.size()) {
            if (!entries[i].Cue) {
                ++i;
                continue;
            }
            anyCue = true;
            const TEntry cue = entries.takeAt(i);
            // The group is taken from the whole list, also from before the
            // sheet; the walk position moves back by what was before it.
            QList<QString> group;
            QList<TEntry> rest;
            rest.reserve(entries.size());
            qsizetype removedBefore = 0;
            for (qsizetype k = 0; k < entries.size(); ++k) {
                if (!entries[k].Cue && entries[k].Folder == cue.Folder) {
                    group.append(entries[k].Path);
                    if (k < i)
                        ++removedBefore;
                } else {
                    rest.append(entries[k]);
                }
            }
            entries.swap(rest);
            i -= removedBefore;
            if (PreferAudio && group.size() >= 2)
                queued.append(group);
            else
                queued.append(cue.Path);
        }
        if (anyCue) {
            Files.clear();
            for (const TEntry& entry : entries)
                Files.append(entry.Path);
            Files.append(queued);
        }
    }
    for (const QString& path : Files) {
        if (!IsCueSheet(path))
            continue;
        const QString folder = QFileInfo(path).absolutePath();
        for (const QString& ext : Exts) {
            QList<QString> found;
            FindFiles(found, folder, QStringLiteral("*.") + ext);
            if (!found.isEmpty())
                FoundExts.append(ext);
        }
    }
}
