/*
 * Every change of the list goes through the same path: pending tag edits are saved, the new paths
 * are gathered, freed of repeats, passed through RemoveInputFilesInt and sorted, and then the
 * table is cleared and filled again. InFilesListInsertRows is where rows and tag models meet:
 * model k belongs to row k, and mMetaTagEditors and mMetaTagEditorsSaved are replaced together.
 * mMetaEditRow marks the row being edited and is reset to -1 where rows are about to be added or
 * deleted by button. Deleting rows is the exception to the refill: it removes them in place and
 * leaves the models to CreateMetaTagEditorList.
 */
#include "app/window/mainwindow.h"

#include "app/codecs/necessarycodecs.h"
#include "app/control/outputpaths.h"
#include "app/input/cueaudiopairing.h"
#include "app/input/inputlistrules.h"
#include "app/input/ttrackdialog.h"
#include "app/metadata/inputrowmetadata.h"
#include "app/window/qmessageboxcustom.h"
#include "containers/tlogfilemltthread.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>

#include <algorithm>

// The input list: the table of the next batch's inputs, the tag models kept
// in step with its rows, the accepted extensions, adding, sorting, removing
// and clearing rows. Column 0 of a row holds the input's full path, which is
// the row's identity everywhere. Folder scans and drag and drop:
// mainwindow_inputscan.cpp.

namespace {

void WriteTrace(const QString& line)
{
    gGeneralLog.WriteMessDate(line);
}

} // namespace

namespace {

// The file column keeps the file name in view however long its folder path:
// one line, elided in the middle.
class TMiddleElideDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the index first; set before that call, the elide
        // mode and the cleared wrap flag could be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
        // A wrapped path would break at its slashes and elide its last line.
        option->features &= ~QStyleOptionViewItem::WrapText;
    }
};

} // namespace

void MainWindow::SetInputFileTableHeaders()
{
    // The cast makes repeated calls harmless: the delegate is created once. The view does not own
    // a delegate set for a column, so the table is made its parent and deletes it.
    if (!dynamic_cast<TMiddleElideDelegate*>(ui->InFilesList->itemDelegateForColumn(0)))
        ui->InFilesList->setItemDelegateForColumn(0, new TMiddleElideDelegate(ui->InFilesList));
    const QStringList titles{tr("File name"),        tr("Track name"), tr("Album"),
                             tr("Performer"),        tr("Alb. Perf."), tr("Sample rate,\nkHz"),
                             tr("Bit\ndepth"),       tr("Channels"),   tr("Length,\nh:m:s")};
    // The columns must exist before they are labelled, since setHorizontalHeaderLabels labels only
    // as many columns as the table has.
    ui->InFilesList->setColumnCount(titles.size());
    ui->InFilesList->setHorizontalHeaderLabels(titles);
}

void MainWindow::SetNativeInExtensions(QStringList& List)
{
    List = NativeInExtensions();
}

// Fills two lists that run parallel: Exts[i] and Names[i] come from the same entry, which
// OpenDialogFilters relies on when it pairs them by index. What the lists held before is
// discarded.
void MainWindow::SetAddInExtensions(QStringList& Exts, QStringList& Names)
{
    Exts.clear();
    Names.clear();
    WriteTrace(QStringLiteral("Set AExts In beg"));
    WriteTrace(QStringLiteral("Set AExts In Cnt=") + QString::number(mAddExtensionsIn.size()));
    for (qsizetype i = 0; i < mAddExtensionsIn.size(); ++i) {
        const TAdditionalExtensions& entry = mAddExtensionsIn[i];
        const QString prefix = QStringLiteral("Set AExts In (") + QString::number(i) + QStringLiteral(") ");
        WriteTrace(prefix + QLatin1Char('\'') + entry.NameExtension.toLower() + QLatin1Char('\''));
        WriteTrace(prefix + QStringLiteral("disp '") + entry.NameExtensionDisplayed + QLatin1Char('\''));
        // As stored: an upper-case extension is shown so and never accepted.
        Exts.append(entry.NameExtension);
        Names.append(entry.NameExtensionDisplayed);
        WriteTrace(prefix + QStringLiteral("done"));
    }
    WriteTrace(QStringLiteral("Set AExts In End"));
}

void MainWindow::FillInExtsList(QStringList& List)
{
    SetNativeInExtensions(List);
    QStringList exts;
    QStringList names;
    SetAddInExtensions(exts, names);
    List.append(exts);
}

// Builds the accepted list anew on each call, so a change of mAddExtensionsIn counts at once; the
// price is a set of trace lines per path tested.
bool MainWindow::AllowedExtention(QString Path)
{
    QStringList accepted;
    FillInExtsList(accepted);
    return ExtensionAccepted(Path, accepted);
}

QStringList MainWindow::CreateFileFilterForOpenDialog()
{
    QStringList natives;
    QStringList exts;
    QStringList names;
    WriteTrace(QStringLiteral("Set NExts"));
    SetNativeInExtensions(natives);
    WriteTrace(QStringLiteral("Set AExts"));
    SetAddInExtensions(exts, names);
    WriteTrace(QStringLiteral("Fill NExts"));
    WriteTrace(QStringLiteral("NExts cnt=") + QString::number(natives.size()));
    WriteTrace(QStringLiteral("Fill AExts"));
    WriteTrace(QStringLiteral("AExts cnt=") + QString::number(exts.size()));
    const QStringList filters = OpenDialogFilters(tr("All supported files ("), natives, exts, names);
    WriteTrace(QStringLiteral("AExt NExt filled"));
    WriteTrace(QStringLiteral("AExt NExt end"));
    return filters;
}

QStringList MainWindow::InFilesListPaths() const
{
    QStringList paths;
    const int rows = ui->InFilesList->rowCount();
    paths.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* item = ui->InFilesList->item(row, 0);
        // A row without an item still adds an empty string, so the index in the result is always
        // the row number.
        paths.append(item ? item->text() : QString());
    }
    return paths;
}

// Appends a row per path, but rebuilds the models for Paths alone and numbers them from 0. Model k
// therefore matches row k only when the table was empty before the call, which is why SortFileList
// and AddSourceFiles clear it first. InFilesListClear also empties mMetaTagEditors, so after it
// every path gets a new model; reuse needs models that are still in the list.
void MainWindow::InFilesListInsertRows(QStringList Paths)
{
    const int first = ui->InFilesList->rowCount();
    ui->InFilesList->setRowCount(first + int(Paths.size()));
    for (qsizetype i = 0; i < Paths.size(); ++i) {
        auto* item = new QTableWidgetItem(Paths[i]);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The whole path, shown as written (a name may hold "<b>").
        item->setToolTip(Qt::convertFromPlainText(Paths[i], Qt::WhiteSpaceNoWrap));
        ui->InFilesList->setItem(first + int(i), 0, item);
    }

    // Each path takes the first unused model bound to exactly that path, or
    // a new one; models nobody takes are dropped.
    QHash<QString, QList<qsizetype>> modelsByPath;
    // Walked backwards so that takeLast hands out the lowest index first. If models 0 and 2 are
    // bound to the same path, its list is [2, 0]: the first row with that path takes model 0, the
    // second model 2, and a third gets a new one.
    for (qsizetype m = mMetaTagEditors.size() - 1; m >= 0; --m)
        modelsByPath[mMetaTagEditors[m].GetFilePathName()].append(m);
    QList<TMetaTagEditor> models;
    models.reserve(Paths.size());
    for (const QString& path : Paths) {
        auto found = modelsByPath.find(path);
        if (found != modelsByPath.end() && !found->isEmpty()) {
            models.append(mMetaTagEditors[found->takeLast()]);
            continue;
        }
        TMetaTagEditor model;
        TMetaTagEditor::TParams params = MetaTagParamsFromSettings(mSettings, path);
        model.Create(params);
        models.append(model);
    }
    // The members are replaced only after the loop, which still copies from the old
    // mMetaTagEditors by index. They must be in place before the table rows are filled, as that
    // call is given nothing but the index.
    mMetaTagEditors = models;
    mMetaTagEditorsSaved = models;
    for (int k = 0; k < int(models.size()); ++k)
        SetInFileTableRowByMetadata(k);
}

void MainWindow::SortFileList()
{
    // The paths are read out before the clear, since the table is their only store. Removing
    // repeats leaves one row per path, so the path can serve as the key of a row.
    QStringList paths = WithoutDuplicates(InFilesListPaths());
    RemoveInputFilesInt(paths);
    SortByCodeUnits(paths);
    InFilesListClear();
    InFilesListInsertRows(paths);
}

// Rows and both model lists go together, so no index is left pointing at a model of a row that is
// gone. The -1 tells the tag editor that no row is selected.
void MainWindow::InFilesListClear()
{
    ui->InFilesList->setRowCount(0);
    mMetaTagEditors.clear();
    mMetaTagEditorsSaved.clear();
    MetadataToInterface(-1);
}

void MainWindow::RemoveInputFilesInt(QStringList& Paths)
{
    // The output settings are read from the widgets at the moment of the call, so a folder just
    // typed counts already. Paths is passed on by reference and shortened in place.
    RemoveInputFiles(Paths, ui->DestDirEd->text(), ui->SaveStructDirBt->isChecked(), ui->SaveNameDirBt->isChecked(),
                     ui->OutFormatCmb->currentText());
}

void MainWindow::RemoveInputFiles(QStringList& Paths, QString OutDir, bool SaveStructDir, bool SaveNameDir,
                                  QString OutFormat)
{
    RemoveOutputsOfInputs(Paths, OutDir, SaveStructDir, SaveNameDir, OutFormat);
}

// Makes sure the current row is the one loaded for tag editing. Nothing happens when it is loaded
// already or the table is empty.
void MainWindow::ActivateInFilesList()
{
    const int current = ui->InFilesList->currentRow();
    if (mMetaEditRow >= 0 && mMetaEditRow == current)
        return;
    if (ui->InFilesList->rowCount() == 0)
        return;
    // Without a current row, selecting the first cell raises the selection signal. With one, the
    // selection would not change and no signal would come, so the handler is called directly.
    if (current < 0)
        ui->InFilesList->setCurrentCell(0, 0);
    else
        on_InFilesList_itemSelectionChanged();
}

void MainWindow::InFilesListSetRow(int row)
{
    if (row >= 0 && row < ui->InFilesList->rowCount())
        ui->InFilesList->selectRow(row);
}

void MainWindow::onFileOpened(QString FileName)
{
    onLogMessage(QStringLiteral("Open file: '") + FileName + QStringLiteral("'"), QDateTime::currentDateTime());
    SaveTagEditsBeforeListChange();
    // A batch under way ends first, also when the file is refused.
    StopConvert();
    QStringList accepted;
    FillInExtsList(accepted);
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    QStringList paths;
    for (const QString& ext : accepted)
        if (ext.toLower() == suffix) {
            paths.append(FileName);
            break;
        }
    InFilesListInsertRows(paths);
    // Runs for a refused file too: the insert with no paths has emptied the model lists, and this
    // refill gives every remaining row a model again.
    SortFileList();
}

void MainWindow::on_OpenSourFileBt_clicked()
{
    onLogMessage(QStringLiteral("OSF BC"), QDateTime::currentDateTime());
    AddSourceFiles(true);
}

void MainWindow::on_AddSourFileBt_clicked()
{
    AddSourceFiles(false);
}

void MainWindow::AddSourceFiles(bool ReplaceList)
{
    WriteTrace(QStringLiteral("ASF 1"));
    // Saving comes before the reset of mMetaEditRow, while the edited row is still known.
    SaveTagEditsBeforeListChange();
    mMetaEditRow = -1;
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!mSettings.LastDir.isEmpty() && !mSettingsLocked)
        dialog.setDirectory(mSettings.LastDir);
    dialog.setNameFilters(CreateFileFilterForOpenDialog());
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    WriteTrace(QStringLiteral("ASF 2"));
    if (dialog.exec() == QDialog::Accepted) {
        WriteTrace(QStringLiteral("ASF 2.1"));
        QList<QString> files = dialog.selectedFiles();
        // "cue" is left out on purpose: these extensions are searched for beside each remaining
        // sheet, and the sheet itself would always be found.
        QList<QString> audioExts{QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("aiff"),
                                 QStringLiteral("aif"), QStringLiteral("dsf"),  QStringLiteral("rf64")};
        for (const TAdditionalExtensions& entry : mAddExtensionsIn)
            audioExts.append(entry.NameExtension.toLower());
        QList<QString> cueAudioExts;
        FixSimulltaneousCUEandAudio(files, audioExts, cueAudioExts, mSettings.PreferFilesToCUE);

        // The list is replaced only now: a cancelled dialog leaves it whole.
        QStringList paths = WithoutDuplicates(ReplaceList ? files : files + InFilesListPaths());
        RemoveInputFilesInt(paths);
        SortByCodeUnits(paths);

        // A cue sheet's own path does not tell which decoder its audio needs, so a pattern such as
        // "*.flac" stands in for the files found beside it. These patterns go only into the check;
        // the table gets paths alone.
        QStringList checked = paths;
        for (const QString& ext : cueAudioExts)
            checked.append(QStringLiteral("*.") + ext);
        CheckCodecsOfNewInputs(checked, QStringLiteral("2"), false);

        InFilesListClear();
        InFilesListInsertRows(paths);
        mSettings.LastDir = dialog.directory().path();
        WriteTrace(QStringLiteral("ASF 2.2"));
    }
    ui->AlbumArtPicOpenBt->setFocus(Qt::OtherFocusReason);
    ui->MtEdFileNameCmb->setFocus(Qt::OtherFocusReason);
    WriteTrace(QStringLiteral("ASF 3"));
    ui->FileAndInfoTab->setCurrentIndex(0);
    WriteTrace(QStringLiteral("ASF 4"));
    // Reached after a cancelled dialog as well, because mMetaEditRow was reset before the dialog
    // opened.
    CreateMetaTagEditorList();
    WriteTrace(QStringLiteral("ASF 5"));
}

void MainWindow::on_DelSourFileBt_clicked()
{
    SaveTagEditsBeforeListChange();
    mMetaEditRow = -1;
    QList<int> rows;
    // selectedRows returns only rows selected across all columns; a row with just some cells
    // selected is not deleted.
    for (const QModelIndex& index : ui->InFilesList->selectionModel()->selectedRows())
        rows.append(index.row());
    // From the highest down, so the numbers still to remove stay valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        ui->InFilesList->model()->removeRow(row);
    CreateMetaTagEditorList();
}

void MainWindow::on_ClearSourFileBt_clicked()
{
    QMessageBoxCustom ask(QMessageBox::NoIcon, tr("Warning"), tr("Do you want to clear file list?"),
                          QMessageBox::Ok | QMessageBox::Cancel, nullptr);
    if (ask.exec() == QMessageBox::Cancel)
        return;
    SaveTagEditsBeforeListChange();
    InFilesListClear();
}

void MainWindow::on_AndSubDirBt_clicked(bool checked)
{
    // The choice is shown in several places, which are all set from the one argument. setChecked
    // does not emit clicked, so the button does not call this slot again.
    mSettings.IncludeSubDirectories = checked;
    ui->AndSubDirBt->setChecked(checked);
    ui->AddSubDir_Lb->setPixmap(QPixmap(checked ? QStringLiteral(":/new/prefix1/Led On.png")
                                                : QStringLiteral(":/new/prefix1/Led Off.png")));
    if (mActSubDir)
        mActSubDir->setChecked(checked);
}

void MainWindow::on_InFilesList_cellClicked(int row, int column)
{
    Q_UNUSED(column);
    // The row must exist in both the models and the table, as the two can differ in length while
    // the list changes. During a conversion the track choice is fixed.
    if (row < 0 || row >= mMetaTagEditors.size() || row >= ui->InFilesList->rowCount() || mConvertRunning)
        return;
    const TMetaTagEditor& model = mMetaTagEditors[row];
    if (model.ISOImgInfo().MasterTexts.isEmpty())
        return;
    // Path and areas are copies because the reference to the model may dangle once the dialog has
    // run. The dialog works on the copied areas, so cancelling leaves the model as it was.
    const QString path = model.GetFilePathName();
    QList<TSISOImgArea> areas = model.ISOImgInfo().Areas;
    TTrackDialog dialog(nullptr);
    dialog.mShowAreaLabel = QFileInfo(model.GetFileName()).suffix().toLower() == QStringLiteral("iso");
    dialog.SetChannelNumber(mSettings.ISO1bitForceReadStereo ? 2 : 6, mSettings.ISO1bitOnlySelectedChNum);
    dialog.SetAreas(areas);
    dialog.setWindowTitle(tr("Select tracks for extraction"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.GetAreas(areas);
    // The dialog's event loop may have rebuilt the list (a desktop open
    // event, a scan result): the choice goes to the model of the same file.
    for (TMetaTagEditor& m : mMetaTagEditors) {
        // The first model with this path takes the choice; if the file has left the list
        // meanwhile, nothing matches and the choice is dropped.
        if (m.GetFilePathName() == path) {
            m.ISOImgInfo().Areas = areas;
            break;
        }
    }
}
