/*
 * Drives a file search from the choices in the dialog and shows the table of clipped files. A
 * click on the search button picks a folder, builds the filter and starts mSearchFilesTool, whose
 * worker thread reports back through OnShowCurrentDir and OnEndOfSearchFiles. mSearching decides
 * whether the next click on that button starts or stops a search. Found paths stay in
 * mFindedFiles; sending them to the input list here means only setting a flag and closing. Create
 * has to follow construction to fill the extension list and the table.
 */
#include "app/tools/ttoolsdialog.h"

#include "app/tools/searchfilter.h"
#include "app/window/dialogstyle.h"
#include "app/window/guidelinks.h"
#include "app/window/mainwindow.h"
#include "ui_ttoolsdialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidgetItem>

namespace {

// The selected items in list order (selectedItems() gives click order).
QStringList ToolsSelectedInOrder(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            texts.append(list->item(i)->text());
    return texts;
}

} // namespace

TToolsDialog::TToolsDialog(QWidget* parent) : QDialog(parent), ui(new Ui_TToolsDialog)
{
    // These texts are also compared later: tabs are looked up by title and the select button's
    // state is read from its text. They must be set before SetTabNames and the tab calls below.
    mStopSearchText = tr("Stop Search");
    mSearchFilesText = tr("Search Files");
    mSearchTabText = tr("Search files");
    mDownmixTabText = tr("Downmix");
    mStreamsTabText = tr("Streams");
    mClippingTabText = tr("Clipping");
    mSelectAllText = tr("Select all");
    mClearAllText = tr("Clear all");

    ui->setupUi(this);
    SetDialogStyle(this);
    ApplyGuideLinks(this);
    SetTabNames();
    SetTabEnabledByName(mClippingTabText, true);
    ui->ClippingTabl->show();
    RemoveTabByName(mStreamsTabText);
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        if (ui->tabWidget->isTabEnabled(i)) {
            ui->tabWidget->setCurrentIndex(i);
            break;
        }
    // run() emits EndOfProcessing in the worker thread, while this dialog lives in another, so the
    // automatic connection queues the call and the slot may touch widgets.
    connect(&mSearchFilesTool, &TSearchFilesTool::EndOfProcessing, this, &TToolsDialog::OnEndOfSearchFiles);
    connect(&mSearchFilesTool, &TSearchFilesTool::ShowCurrentDir, this, &TToolsDialog::OnShowCurrentDir);
}

TToolsDialog::~TToolsDialog()
{
    // Waits for the worker to end while the widgets still exist.
    mSearchFilesTool.Destroy();
    delete ui;
}

bool TToolsDialog::Create(TParams& params)
{
    mParams = params;
    for (const TAdditionalExtensions& entry : mParams.AdditionalExtensions)
        AddExtensionList(entry.NameExtension);
    FillClippingTable();
    // An empty saved state is refused by restoreState, so the widths fitted in FillClippingTable
    // then stay.
    ui->ClippingTabl->horizontalHeader()->restoreState(mParams.ClippingTableState);
    mSearchFinished = false;
    mSentFoundFilesToInputList = false;
    return true;
}

// Letter case is ignored: with "flac" listed, "FLAC" adds nothing and gives false. The finder
// would list the same files twice for an extension given in two letter cases.
bool TToolsDialog::AddExtensionList(QString Extension)
{
    for (int i = 0; i < ui->ExtensionsList->count(); ++i)
        if (ui->ExtensionsList->item(i)->text().compare(Extension, Qt::CaseInsensitive) == 0)
            return false;
    ui->ExtensionsList->addItem(Extension);
    return true;
}

void TToolsDialog::FillClippingTable()
{
    QTableWidget* table = ui->ClippingTabl;
    // clear() removes the header labels too but keeps the table's size, so the labels are set
    // again and the rows dropped separately. A null ClippingList therefore leaves just the
    // headers.
    table->clear();
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({tr("File"), tr("Overloaded (samples)")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setRowCount(0);
    if (!mParams.ClippingList)
        return;
    // The rows must exist before setItem, which takes ownership of an item only for a cell inside
    // the table.
    table->setRowCount(int(mParams.ClippingList->size()));
    int row = 0;
    for (const TClippingListEl& clip : *mParams.ClippingList) {
        // A count of 0 gives a blank cell, 12 gives "12".
        const QString count = clip.ClippedSamples > 0 ? QString::number(clip.ClippedSamples) : QString();
        const QString texts[2] = {clip.FileName, count};
        for (int column = 0; column < 2; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setToolTip(texts[column]);
            table->setItem(row, column, item);
        }
        ++row;
    }
    // Whole paths on one line each; a saved header state replaces these
    // widths in Create.
    table->setWordWrap(false);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
}

int TToolsDialog::SearchTabByName(const QString& name) const
{
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        if (ui->tabWidget->tabText(i) == name)
            return i;
    return -1;
}

void TToolsDialog::SetTabEnabledByName(const QString& name, bool enabled)
{
    const int index = SearchTabByName(name);
    if (index >= 0)
        ui->tabWidget->setTabEnabled(index, enabled);
}

// removeTab takes the page out of the tab widget without deleting it, so the page pointer in ui
// stays valid.
void TToolsDialog::RemoveTabByName(const QString& name)
{
    const int index = SearchTabByName(name);
    if (index >= 0)
        ui->tabWidget->removeTab(index);
}

void TToolsDialog::SetTabNames()
{
    // Pages are found by widget here, because the titles that SearchTabByName relies on are only
    // being set now. A page already removed has index -1 and is skipped.
    const QList<QPair<QWidget*, QString>> titles = {{ui->SearchFilesTab, mSearchTabText},
                                                    {ui->MultichDnMixTab, mDownmixTabText},
                                                    {ui->tab, mStreamsTabText},
                                                    {ui->ClippingTab, mClippingTabText}};
    for (const auto& title : titles) {
        const int index = ui->tabWidget->indexOf(title.first);
        if (index >= 0)
            ui->tabWidget->setTabText(index, title.second);
    }
}

QByteArray TToolsDialog::getClippingTableState() const
{
    return ui->ClippingTabl->horizontalHeader()->saveState();
}

bool TToolsDialog::GetDownMixEnabled() const
{
    return ui->DnMixChk->isChecked();
}

int TToolsDialog::GetDownMixMode() const
{
    return ui->DnMixPresetCmb->currentIndex();
}

void TToolsDialog::SetDownMixEnabled(bool enabled)
{
    ui->DnMixChk->setChecked(enabled);
}

void TToolsDialog::SetDownMixMode(int mode)
{
    // An index outside the presets selects the first one: with three presets, -1 and 3 both become
    // 0, while 2 stays.
    ui->DnMixPresetCmb->setCurrentIndex(mode < 0 || mode >= ui->DnMixPresetCmb->count() ? 0 : mode);
}

void TToolsDialog::SetUISearch(bool enabled)
{
    // The search button is not in this list, since it has to stay usable as the stop button during
    // a search. The casts give the braced list one element type, which the loop needs.
    for (QWidget* widget : {static_cast<QWidget*>(ui->ExtensionsList), static_cast<QWidget*>(ui->SampleRatesList),
                            static_cast<QWidget*>(ui->BitDepthsList), static_cast<QWidget*>(ui->AddFilesToListBt),
                            static_cast<QWidget*>(ui->buttonBox)})
        widget->setEnabled(enabled);
}

TSearchFilesTool::TFilter TToolsDialog::CurrentFilter() const
{
    QStringList all;
    for (int i = 0; i < ui->ExtensionsList->count(); ++i)
        all.append(ui->ExtensionsList->item(i)->text());
    return BuildSearchFilter(all, ToolsSelectedInOrder(ui->ExtensionsList), ToolsSelectedInOrder(ui->SampleRatesList),
                             ToolsSelectedInOrder(ui->BitDepthsList));
}

void TToolsDialog::on_SearchFilesBt_clicked()
{
    // Needed for both uses of the button. For a stop it ends the worker and blocks until run()
    // returns; for a start it clears the running mark that a finished search leaves set, without
    // which Create would refuse.
    mSearchFilesTool.Destroy();
    if (mSearching) {
        ui->SearchFilesBt->setText(mSearchFilesText);
        mSearching = false;
        ui->SearchResultLb->setText(tr("Cancelled by user"));
        SetUISearch(true);
        return;
    }
    mFindedFiles.clear();
    QFileDialog chooser(this);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOptions(QFileDialog::ShowDirsOnly);
    if (!mParams.LastDirectory.isEmpty())
        chooser.setDirectory(mParams.LastDirectory);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    // Serves as the root of this search and as the chooser's starting folder next time.
    mParams.LastDirectory = QFileInfo(chooser.selectedFiles().first()).absoluteFilePath();
    ui->SearchFilesBt->setText(mStopSearchText);
    SetUISearch(false);

    TSearchFilesTool::TParams params;
    params.RootDir = mParams.LastDirectory;
    params.NestedDirs = true;
    params.Filter = CurrentFilter();
    if (mSearchFilesTool.Create(params)) {
        ui->SearchResultLb->setText(mSearchFilesText);
        mSearching = true;
    }
}

void TToolsDialog::OnShowCurrentDir(QString Dir)
{
    ui->SearchResultLb->setText(Dir);
}

// Also reached after a stop, with the paths that had passed the filter by then, so a partial
// result can be sent to the input list as well.
void TToolsDialog::OnEndOfSearchFiles(QStringList FindedFiles)
{
    mSearchFinished = true;
    mFindedFiles = FindedFiles;
    mSearching = false;
    ui->SearchResultLb->setText(tr("Found ") + QString::number(FindedFiles.size())
                                + (FindedFiles.size() == 1 ? tr(" file") : tr(" files")));
    ui->SearchFilesBt->setText(mSearchFilesText);
    SetUISearch(true);
}

void TToolsDialog::on_buttonBox_clicked(QAbstractButton* button)
{
    if (button == ui->buttonBox->button(QDialogButtonBox::Close))
        close();
}

void TToolsDialog::on_AddFilesToListBt_clicked()
{
    // An empty result (a later search whose folder chooser was cancelled)
    // would replace the user's input list, and its unsaved tags, with
    // nothing.
    if (!mSearchFinished || mFindedFiles.isEmpty())
        return;
    // Tells the dialog's owner to take mFindedFiles; Create resets it.
    mSentFoundFilesToInputList = true;
    close();
}

void TToolsDialog::on_SelectAllBt_clicked()
{
    // The button's text is the only record of its state, so selecting items by hand does not
    // change what the next click does. Showing the "Select all" text, a click selects everything
    // in the three lists and switches the text to "Clear all".
    const bool selectAll = ui->SelectAllBt->text() == mSelectAllText;
    ui->SelectAllBt->setText(selectAll ? mClearAllText : mSelectAllText);
    for (QListWidget* list : {ui->ExtensionsList, ui->SampleRatesList, ui->BitDepthsList}) {
        if (selectAll)
            list->selectAll();
        else
            list->clearSelection();
    }
}
