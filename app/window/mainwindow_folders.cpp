/*
 * Works out the data, cache and log folders and lets the user copy the log files elsewhere or
 * delete them. The path getters share two static strings in which empty means not yet known: the
 * first call fills them through GetSysPathStatic and ChooseSysPath, later calls return the stored
 * value. GetLogFileName builds on the stored data path, and LogFiles searches the folder of that
 * name, so both log buttons work on the same set of files.
 */
#include "app/window/mainwindow.h"

#include "app/window/qmessageboxcustom.h"
#include "containers/filework.h"
#include "containers/tlogfilemltthread.h"
#include "platform/userfolders.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Serves the log lines only. A location outside the three cases gives an empty string and shows
// there as "[]".
QString LocationName(QStandardPaths::StandardLocation location)
{
    switch (location) {
    case QStandardPaths::TempLocation: return QStringLiteral("TempLocation");
    case QStandardPaths::AppLocalDataLocation: return QStringLiteral("DataLocation");
    case QStandardPaths::CacheLocation: return QStringLiteral("CacheLocation");
    default: return QString();
    }
}

void Log(const QString& text)
{
    gGeneralLog.WriteTextDate(text);
}

// The "html" files of the log folder (the current log and its predecessor
// with "~" in front), not those of its sub-folders.
QStringList LogFiles()
{
    QList<QString> files;
    FindFilesWithNestedDirs(files, QFileInfo(MainWindow::GetLogFileName()).absolutePath(),
                            QList<QString>{QStringLiteral("html")}, 0);
    return files;
}

// Compares canonical paths, so a symbolic link or a ".." in one of them does not hide that both
// lead to the same file.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // canonicalFilePath() is empty for a missing file; without this test two missing files would
    // count as the same one.
    if (!first.exists() || !second.exists())
        return false;
    return first.canonicalFilePath() == second.canonicalFilePath();
}

} // namespace

QString MainWindow::GetSysPathStatic(QStandardPaths::StandardLocation Location)
{
    return ChooseSysPath(Location, QStandardPaths::standardLocations(Location));
}

// Picks one folder from the candidates. None gives an empty string, a single one is returned as it
// stands, and among several the first that passes IsInUserLibrary wins. With three candidates of
// which only the third passes, the third is returned; if none passes, the first.
QString MainWindow::ChooseSysPath(QStandardPaths::StandardLocation Location, const QStringList& candidates)
{
    Log(QStringLiteral("Detect path locations beg [") + LocationName(Location) + QStringLiteral("]"));
    if (candidates.isEmpty()) {
        Log(QStringLiteral("Detect path locations end (empty)"));
        return QString();
    }
    if (candidates.size() == 1) {
        Log(QStringLiteral("Detect path locations end (1 item) end (") + candidates.first() + QStringLiteral(")"));
        return candidates.first();
    }

    QString result = candidates.first();
    Log(QStringLiteral("Available Locations beg "));
    for (int i = 0; i < candidates.size(); ++i)
        Log(QStringLiteral("Available Location #") + QString::number(i) + QStringLiteral(": ") + candidates.at(i));
    Log(QStringLiteral("Available Locations end "));

    // The user's own folder wins over the shared ones (platform/userfolders.h).
    const QString library = UserLibraryFolder();
    Log(QStringLiteral("Home path ") + library);
    QStringList selected;
    for (const QString& candidate : candidates) {
        if (IsInUserLibrary(candidate, library))
            selected.append(candidate);
    }
    Log(QStringLiteral("Selected paths beg"));
    for (int i = 0; i < selected.size(); ++i)
        Log(QStringLiteral("Selected paths #") + QString::number(i) + QStringLiteral(": ") + selected.at(i));
    Log(QStringLiteral("Selected paths end"));
    if (!selected.isEmpty())
        result = selected.first();

    // isDir() is also false when a plain file has this name; mkpath then fails. A failure is only
    // logged, and the caller gets the path all the same.
    if (QFileInfo(result).isDir()) {
        Log(QStringLiteral("Detect path locations end: ") + result);
    } else {
        Log(QStringLiteral("Create path: ") + result);
        const bool created = QDir().mkpath(result);
        Log(QStringLiteral("Created path [res=") + QString::number(created ? 1 : 0) + QStringLiteral("]: ") + result);
    }
    return result;
}

// Asking for the name has side effects: it may settle the data path and create the log folder.
QString MainWindow::GetLogFileName()
{
    if (mDataLocationPathStatic.isEmpty())
        mDataLocationPathStatic = GetSysPathStatic(QStandardPaths::AppLocalDataLocation);
    return GetLogFileNameIn(mDataLocationPathStatic);
}

// For "/data" the result is "/data/Logs/LogFile.html". The folder is created when missing, the
// file itself is not.
QString MainWindow::GetLogFileNameIn(QString DataFolder)
{
    // Without a data folder the log folder would be "/Logs" at the root.
    if (DataFolder.isEmpty()) {
        DataFolder = QDir::tempPath();
        Log(QStringLiteral("Error: no data folder; the log files are kept in ") + DataFolder);
    }
    const QString logFolder = DataFolder + QStringLiteral("/Logs");
    if (!QFileInfo(logFolder).isDir())
        QDir().mkpath(logFolder);
    return logFolder + QStringLiteral("/LogFile.html");
}

QString MainWindow::GetDataLocationPath()
{
    if (mDataLocationPathStatic.isEmpty())
        mDataLocationPathStatic = GetSysPathStatic(QStandardPaths::AppLocalDataLocation);
    return mDataLocationPathStatic;
}

QString MainWindow::GetSearchEngineFileName()
{
    if (mDataLocationPathStatic.isEmpty())
        mDataLocationPathStatic = GetSysPathStatic(QStandardPaths::AppLocalDataLocation);
    return mDataLocationPathStatic + QStringLiteral("/search_engines.ini");
}

QString MainWindow::GetCachPathStatic()
{
    if (mCachPathStatic.isEmpty())
        mCachPathStatic = GetSysPathStatic(QStandardPaths::CacheLocation);
    return mCachPathStatic;
}

void MainWindow::on_SaveLogBt_clicked()
{
    QFileDialog dialog(this);
    // Open mode together with Directory lets the user pick a folder instead of typing a file name;
    // the files keep their own names in it.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::HideNameFilterDetails);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString destination = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
        for (const QString& file : LogFiles()) {
            const QString target = destination + QStringLiteral("/") + QFileInfo(file).fileName();
            // Saving into the log folder itself: the file is already there,
            // and removing the target would remove the log.
            if (SameFile(file, target))
                continue;
            // QFile::copy never overwrites, so an older copy has to go first. If it cannot be
            // removed, this file is skipped and the loop goes on with the next.
            if (QFileInfo::exists(target) && !QFile::remove(target)) {
                onLogMessage(QStringLiteral("Error: cannot replace '") + target + QStringLiteral("'"),
                             QDateTime::currentDateTime());
                continue;
            }
            if (!QFile::copy(file, target))
                onLogMessage(QStringLiteral("Error: cannot copy '") + file + QStringLiteral("' to '") + target
                                 + QStringLiteral("'"),
                             QDateTime::currentDateTime());
        }
    }
    FixCssFocusIssue();
}

void MainWindow::on_ClearLogBt_clicked()
{
    QMessageBoxCustom box(QMessageBox::NoIcon, tr("WARNING"), tr("Do you want to clear log files?"),
                          QMessageBox::Ok | QMessageBox::Cancel, nullptr);
    if (box.exec() == QMessageBox::Ok) {
        // The list is complete before the first removal, so deleting files does not disturb the
        // loop.
        for (const QString& file : LogFiles()) {
            if (!QFile::remove(file))
                onLogMessage(QStringLiteral("Error: cannot delete '") + file + QStringLiteral("'"),
                             QDateTime::currentDateTime());
        }
    }
    box.setText(tr("Please restart the software"));
    if (box.exec() != QMessageBox::Ok)
        return;
    // The native variant puts this text into the log line exactly as written, without the markup
    // and colour that onLogMessage adds.
    onLogMessageNative(QStringLiteral("Wx931624211h"), QDateTime::currentDateTime());
    close();
}
