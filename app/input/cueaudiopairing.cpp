#include "app/input/cueaudiopairing.h"

#include "app/input/tcuetomultiplefiles.h"
#include "containers/filework.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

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

// Larger files are not cue sheets a person wrote; they name nothing.
constexpr qint64 kMaxCueSheetBytes = 1 << 20;

// The audio files a sheet's FILE lines name, as cleaned absolute paths
// (relative names are taken from the sheet's folder); empty when the sheet
// cannot be read or names none.
QStringList CueNamedFilePaths(const QString& cuePath)
{
    QFile file(cuePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCueSheetBytes)
        return {};
    // What the file holds, not the limit: a read of the limit would set
    // aside a mebibyte for every sheet of a folder.
    const QByteArray bytes = file.read(qMin(file.size(), kMaxCueSheetBytes));
    static const QRegularExpression quoted(QStringLiteral("^FILE\\s+\"([^\"]+)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral("^FILE\\s+(\\S+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QDir folder = QFileInfo(cuePath).absoluteDir();
    QStringList paths;
    for (const QString& line : TCueToMultipleFiles::SheetLines(bytes, QStringLiteral("Local"))) {
        QRegularExpressionMatch m = quoted.match(line);
        if (!m.hasMatch())
            m = bare.match(line);
        if (m.hasMatch())
            paths.append(QDir::cleanPath(folder.absoluteFilePath(m.captured(1))));
    }
    return paths;
}

// Whether the sheet `cue` stands for the audio file `entry` (both listed).
// A sheet that names files stands for those; a named file that is missing
// is taken to be one of its name in another format (the sheet of a WAV
// kept beside its FLAC). A sheet that names none stands for every file of
// its folder, as its splitter then looks for its audio among them.
class TCueNames
{
public:
    explicit TCueNames(const TEntry& cue)
        : mFolder(cue.Folder)
    {
        for (const QString& path : CueNamedFilePaths(cue.Path)) {
            mPaths.insert(path);
            if (!QFileInfo::exists(path)) {
                const QFileInfo missing(path);
                mMissingStems.insert(missing.absolutePath() + QLatin1Char('/') + missing.completeBaseName());
            }
        }
    }
    bool StandsFor(const TEntry& entry) const
    {
        if (entry.Cue)
            return false;
        if (mPaths.isEmpty())
            return entry.Folder == mFolder;
        const QFileInfo info(entry.Path);
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        return mPaths.contains(path)
               || mMissingStems.contains(info.absolutePath() + QLatin1Char('/') + info.completeBaseName());
    }

private:
    QString mFolder;
    QSet<QString> mPaths;
    QSet<QString> mMissingStems;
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
            const TCueNames names(cue);
            // The group is taken from the whole list, also from before the
            // sheet; the walk position moves back by what was before it.
            QList<QString> group;
            QList<TEntry> rest;
            rest.reserve(entries.size());
            qsizetype removedBefore = 0;
            for (qsizetype k = 0; k < entries.size(); ++k) {
                if (names.StandsFor(entries[k])) {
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
