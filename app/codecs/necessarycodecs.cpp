/*
 * Decides which decoder programs are absent and which of them a set of input files calls for.
 * MissingDecoders tests each table entry with CodecProgramExists and yields a list of extensions;
 * NecessaryDownloadingCodecsIn then uses up that list as files ask for them and fills four
 * parallel lists for the download. Nothing is kept between calls except in the caller's lists. The
 * log callback must hold a function, since calling an empty std::function throws.
 */
#include "app/codecs/necessarycodecs.h"

#include "app/control/outputchoices.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

bool CodecProgramExists(const QString& program, const QString& appDir)
{
    // An entry without a program counts as missing.
    if (program.trimmed().isEmpty())
        return false;
    QString path = program;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A bare name must be an executable on PATH, while a path only has to lead to a file; a folder
    // of that name does not count.
    if (!path.contains(QLatin1Char('/')))
        return !QStandardPaths::findExecutable(path).isEmpty();
    return QFileInfo(ResolveCodecProgramPath(path, appDir)).isFile();
}

QStringList MissingDecoders(const QList<TAdditionalExtensions>& table, const QString& appDir, const TCodecLog& log)
{
    QStringList missing;
    for (const TAdditionalExtensions& entry : table) {
        // Each entry is judged alone, so an extension stays listed if one of its two programs is
        // absent.
        if (CodecProgramExists(entry.ExeName, appDir))
            continue;
        const QString extension = entry.NameExtension.toLower().trimmed();
        QString resolved = entry.ExeName;
        resolved.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (resolved.contains(QLatin1Char('/')))
            resolved = QFileInfo(ResolveCodecProgramPath(resolved, appDir)).absoluteFilePath();
        log(QStringLiteral("Decoder \"") + extension + QStringLiteral("\" do not exists (") + resolved
            + QLatin1Char(')'));
        if (!missing.contains(extension, Qt::CaseInsensitive)) {
            missing.append(extension);
            log(QStringLiteral("Decoder \"") + extension + QStringLiteral("\" added"));
        }
    }
    return missing;
}

// With "dff" and "ape" missing, the inputs "/m/a.APE" and "/m/b.ape" queue the ape codec once, and
// the added "*.dff" queues the dff one, unless both use the same program.
bool NecessaryDownloadingCodecsIn(QStringList& Names, QStringList& Programs, QStringList& URLs,
                                  QStringList& Messages, const QStringList& Files, QStringList& missing,
                                  const QList<TAdditionalExtensions>& table, const TCodecLog& log)
{
    Names.clear();
    Programs.clear();
    URLs.clear();
    Messages.clear();
    if (missing.isEmpty()) {
        log(QStringLiteral("No need codecs"));
        return false;
    }
    QStringList files = Files;
    if (missing.contains(QStringLiteral("dff")) && !missing.contains(QStringLiteral("iso")))
        files.append(QStringLiteral("*.dff"));
    QStringList taken;
    for (const QString& file : files) {
        // Only the part after the last "/" is searched for a dot, so "/v1.5/track" has no
        // extension.
        const QString name = file.section(QLatin1Char('/'), -1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower().trimmed();
        if (extension == QLatin1String("cda"))
            continue;
        const qsizetype index = missing.indexOf(extension);
        log(QStringLiteral("Codec for ") + extension + QStringLiteral(" (") + QString::number(index)
            + QLatin1Char(')'));
        if (index < 0)
            continue;
        // Removed before the table is searched, so the extension is used up even if no entry is
        // found or its program is already queued.
        missing.removeAt(index);
        if (taken.contains(extension, Qt::CaseInsensitive))
            continue;
        log(QStringLiteral("No codec for ") + extension);
        const TAdditionalExtensions* found = nullptr;
        for (const TAdditionalExtensions& entry : table) {
            const QString own = entry.NameExtension.toLower().trimmed();
            log(QStringLiteral("Codec from list ") + own);
            if (own == extension) {
                found = &entry;
                break;
            }
        }
        if (!found)
            continue;
        // Programs can only hold something once an extension was taken, so skipping here does not
        // turn the result false.
        if (Programs.contains(found->ExeName)) {
            log(QStringLiteral("Codec already in list ") + extension + QStringLiteral(" app = ") + found->ExeName);
            continue;
        }
        log(QStringLiteral("Codec add to list ") + extension + QStringLiteral(" ADD app = ") + found->ExeName
            + QStringLiteral(" url = ") + found->DownloadURL);
        // The four lists grow together, so one index describes one codec in all of them.
        Names.append(found->NameExtensionDisplayed);
        Programs.append(found->ExeName);
        URLs.append(found->DownloadURL);
        Messages.append(found->UnavailableCodecMess);
        taken.append(extension);
    }
    return !taken.isEmpty();
}

bool IsSha256Text(const QString& text)
{
    // The pattern is built on the first call and reused; upper and lower case digits both pass.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(text).hasMatch();
}
