#include "app/control/additionalfiles.h"

#include "containers/filework.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Red(const QString& Text)
{
    return QStringLiteral("<span style=\"color: #FF0000;\">") + Text + QStringLiteral("</span>");
}

bool Inside(const QString& Path, const QString& Folder)
{
    return !Folder.isEmpty() && (Path == Folder || Path.startsWith(Folder + QLatin1Char('/')));
}

} // namespace

QStringList CopyAddFilesFilter(const QString& Filter)
{
    return Filter.split(QLatin1Char(';'), Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QStringList CopyAdditionalFilesOf(const TAdditionalFilesRequest& Request)
{
    QStringList sources;
    for (const QString& original : Request.OriginalFiles) {
        if (Request.ExtractFileToISODir && QFileInfo(original).suffix().toLower().trimmed() == QLatin1String("iso"))
            continue;
        sources << QFileInfo(original).absolutePath();
        // The rule logs what it decided for every input.
        Request.OutputFolderOf(original);
    }
    sources.removeDuplicates();

    // The output folder of every source: none of them is searched.
    QStringList outputs;
    QStringList outputOf;
    for (const QString& source : std::as_const(sources)) {
        const QString output = Request.OutputFolderOf(source + QStringLiteral("/dummy.wav"));
        outputOf << output;
        if (!output.isEmpty())
            outputs << QDir::cleanPath(QFileInfo(output).absoluteFilePath());
    }

    const QStringList masks = CopyAddFilesFilter(Request.Filter);
    QStringList failures;
    for (int i = 0; i < sources.size(); ++i) {
        const QString& source = sources[i];
        const QString& output = outputOf[i];
        // No output folder (an input directly below the root with no
        // output folder given): nowhere to copy to.
        if (output.isEmpty())
            continue;
        QList<QString> found;
        FindFileMaskWithNestedDirs(found, source, masks, 1000);
        for (const QString& file : std::as_const(found)) {
            const QString clean = QDir::cleanPath(file);
            bool inOutput = false;
            for (const QString& tree : std::as_const(outputs))
                inOutput = inOutput || Inside(clean, tree);
            if (inOutput || !file.startsWith(source + QLatin1Char('/')))
                continue;
            // Only the leading folder: the same name deeper in the path is
            // part of where the file lies below it.
            const QString target = output + file.mid(source.size());
            const QString folder = QFileInfo(target).absolutePath();
            if (!QDir().mkpath(folder)) {
                failures << Red(QStringLiteral("Unable create directory for additional files"))
                                + Red(QStringLiteral(" '") + folder.toHtmlEscaped() + QStringLiteral("'."));
                continue;
            }
            if (!QFile::copy(file, target))
                failures << Red(QStringLiteral("Unable copy additional file"))
                                + Red(QStringLiteral(" to '") + target.toHtmlEscaped() + QStringLiteral("' from '")
                                      + file.toHtmlEscaped() + QStringLiteral("'"));
        }
    }
    return failures;
}
