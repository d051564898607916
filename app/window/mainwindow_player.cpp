/*
 * Starts an outside program for the file in the input table's current row. The menu's two actions
 * lead to StartFileSoftware, which asks SearchSoftware for a program, falls back on the settings,
 * and passes the outcome to LaunchSoftware. An empty or unusable outcome is no error there: it
 * sends the file to the desktop instead.
 */
#include "app/window/mainwindow.h"

#include "platform/programlauncher.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

// The input table's context menu hands the file of the current row to an
// outside player or editor: the one the input codec table names for the
// file's extension, else the one of the settings for PCM or DSD files,
// else the desktop's default application for the file.

void MainWindow::slotCustomMenuRequested(QPoint Pos)
{
    // The menu owns its actions and deletes itself once closed, so a right
    // click leaves nothing behind.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* play = menu->addAction(tr("Play"));
    QAction* edit = menu->addAction(tr("Edit"));
    connect(play, SIGNAL(triggered()), this, SLOT(onStartFilePlayer()));
    connect(edit, SIGNAL(triggered()), this, SLOT(onStartFileEditor()));
    // popup() returns at once while the menu is still open, so the menu has to live on the heap.
    // Pos is taken as relative to the viewport, not to the table with its headers.
    menu->popup(ui->InFilesList->viewport()->mapToGlobal(Pos));
}

void MainWindow::onStartFilePlayer()
{
    StartFileSoftware(Player);
}

void MainWindow::onStartFileEditor()
{
    StartFileSoftware(Editor);
}

void MainWindow::StartFileSoftware(TSofwareType Type)
{
    const int row = ui->InFilesList->currentRow();
    // currentRow() is -1 when no row is current.
    if (row < 0)
        return;
    const QTableWidgetItem* item = ui->InFilesList->item(row, 0);
    if (!item)
        return;
    const QString file = item->text();
    QString exePath;
    QString exeParams;
    // A negative answer may come after the search has already filled both strings; the branches
    // below overwrite both, so no half-found pair is launched.
    if (SearchSoftware(exePath, exeParams, file, Type) < 0) {
        const bool pcm = isPCM(file);
        if (Type == Player) {
            exePath = pcm ? mSettings.PlayerExePathPCM : mSettings.PlayerExePathDSD;
            exeParams = pcm ? mSettings.PlayerExeParamsPCM : mSettings.PlayerExeParamsDSD;
        } else {
            exePath = pcm ? mSettings.EditorExePathPCM : mSettings.EditorExePathDSD;
            exeParams = pcm ? mSettings.EditorExeParamsPCM : mSettings.EditorExeParamsDSD;
        }
    }
    LaunchSoftware(exePath, exeParams, file);
}

// Judges by the last extension alone, ignoring case: "a.DSF" gives false, while a name without
// extension gives an empty suffix and true.
bool MainWindow::isPCM(QString Path)
{
    const QString suffix = QFileInfo(Path).suffix().toLower();
    return suffix != QStringLiteral("dsf") && suffix != QStringLiteral("dff") && suffix != QStringLiteral("iso");
}

// Returns the index of the table entry used, or -1. The first entry with the extension decides: if
// its path or parameters are empty or its program is not a file, later entries for the same
// extension are not tried.
int MainWindow::SearchSoftware(QString& ExePath, QString& ExeParams, QString File, TSofwareType Type)
{
    if (Type != Player && Type != Editor)
        return -1;
    const QString suffix = QFileInfo(File).suffix().toLower();
    for (int i = 0; i < mAddExtensionsIn.size(); ++i) {
        const TAdditionalExtensions& entry = mAddExtensionsIn.at(i);
        if (entry.NameExtension.toLower() != suffix)
            continue;
        ExePath = Type == Player ? entry.PlayerExePath : entry.EditorExePath;
        ExeParams = Type == Player ? entry.PlayerExeParams : entry.EditorExeParams;
        if (ExePath.isEmpty() || ExeParams.isEmpty())
            return -1;
        return QFileInfo(ExePath).isFile() ? i : -1;
    }
    return -1;
}

void MainWindow::LaunchSoftware(QString ExePath, QString ExeParams, QString File)
{
    ExePath = ExePath.trimmed();
    ExeParams = ExeParams.trimmed();
    if (!ExePath.isEmpty() && !ExeParams.isEmpty() && QFileInfo(ExePath).isFile()) {
        QString error;
        if (!StartDetachedProgram(ExePath, FillInputFileArguments(ExeParams, File), &error))
            onLogMessage(QStringLiteral("Could not start '") + ExePath + QStringLiteral("' for '") + File
                             + QStringLiteral("': ") + error,
                         QDateTime::currentDateTime());
        // A program that failed to start is logged and the attempt ends here; the desktop's
        // default is for a missing program or missing parameters.
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(File)))
        onLogMessage(QStringLiteral("No application opened '") + File + QStringLiteral("'"),
                     QDateTime::currentDateTime());
}
