/*
 * Derives output folders and files by cutting the cleaned input path into pieces and joining them
 * to the output-folder text. OutputFileOf() builds on OutputFolderOf(), and
 * RemoveOutputsOfInputs() asks OutputFileOf() about each input, so the naming rules live in one
 * place. That last step compares outputs and inputs as plain strings, so both must be spelled
 * alike to match.
 */
#include "app/control/outputpaths.h"

#include "containers/filework.h"
#include "containers/taudiofilework.h"
#include "platform/iscdfile.h"

#include <QFileInfo>
#include <QHash>

namespace {

// The input without one leading and one trailing single quote, with "/"
// for every "\".
QString CleanInput(QString In)
{
    if (In.startsWith(QLatin1Char('\'')))
        In.remove(0, 1);
    if (In.endsWith(QLatin1Char('\'')))
        In.chop(1);
    In.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return In;
}

} // namespace

QString OutputFolderOf(QString In, QString OutDir, bool SaveStruct, bool SaveName, QString& Out)
{
    // Asked before CleanInput() changes the text, so the CD test sees the input as it was given.
    const bool saveStruct = SaveStruct && !IsFileFromCD(In);
    Out.clear();
    In = CleanInput(In);
    // "/music/Album/01.flac" gives "", "music", "Album" and "01.flac". The empty first piece is
    // kept, so a file directly below the root has two pieces and an empty folder name.
    const QStringList pieces = In.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const QString inFolder = QFileInfo(In).path();
    // The name of the input's own folder: the piece before the file name.
    const QString ownFolderName = pieces.value(pieces.size() - 2);
    OutDir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (OutDir.endsWith(QLatin1Char('/')))
        OutDir.chop(1);

    QString result;
    if (OutDir.isEmpty()) {
        if (pieces.size() <= 2)
            return QString();
        result = inFolder + QLatin1Char('/') + ownFolderName;
    } else if (QFileInfo(OutDir).isRelative()) {
        result = inFolder + QLatin1Char('/') + OutDir;
    } else if (saveStruct) {
        QString below = inFolder;
        // "/music/Album" below "/out" has to become "/out/music/Album", without a doubled slash.
        if (below.startsWith(QLatin1Char('/')))
            below.remove(0, 1);
        result = OutDir + QLatin1Char('/') + below;
    } else if (SaveName) {
        result = OutDir + QLatin1Char('/') + ownFolderName;
    } else {
        result = OutDir;
    }
    return TAudioFileWork::NormalizeForFullFilePathName(result);
}

QString OutputFileOf(QString In, QString OutDir, bool SaveStruct, bool SaveName, QString Ext, QString& Out)
{
    const QString folder = OutputFolderOf(In, OutDir, SaveStruct && !IsFileFromCD(In), SaveName, Out);
    return ChangeFileExt(folder + QLatin1Char('/') + QFileInfo(CleanInput(In)).fileName(), Ext);
}

void RemoveOutputsOfInputs(QStringList& Paths, QString OutDir, bool SaveStructDir, bool SaveNameDir,
                           QString OutFormat)
{
    // Input k goes when some other input l has k as its output: count the
    // inputs per output path and leave out k's own output.
    QStringList outputs;
    outputs.reserve(Paths.size());
    QHash<QString, int> outputCount;
    outputCount.reserve(Paths.size());
    for (const QString& path : Paths) {
        QString unused;
        outputs.append(OutputFileOf(path, OutDir, SaveStructDir, SaveNameDir, OutFormat, unused));
        ++outputCount[outputs.last()];
    }
    QStringList kept;
    kept.reserve(Paths.size());
    for (qsizetype k = 0; k < Paths.size(); ++k) {
        // With "/out" as folder and flac as format, "/in/a.wav" and "/out/a.flac" both lead to
        // "/out/a.flac": count 2, less its own 1, leaves 1, and "/out/a.flac" is dropped. Listed
        // alone it has 1 - 1 = 0 and stays.
        const int others = outputCount.value(Paths[k]) - (outputs[k] == Paths[k] ? 1 : 0);
        if (others <= 0)
            kept.append(Paths[k]);
    }
    Paths.swap(kept);
}
