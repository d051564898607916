/*
 * Builds one tag model for each row of the input list, lets a background scan fill them, and
 * brings the results back into the window. CreateMetaTagEditorList starts the cycle and disables
 * the editor tab; onScanned ends it by replacing both model lists, refreshing the table and
 * enabling the tab again. mScanNumber ties a result to the rebuild that asked for it, and
 * mScanHandedOver keeps the same result from being taken twice. Model index and table row have to
 * stay equal, since the two are matched by position alone. The remaining slots serve the picture
 * labels, the comment table and a web search filled in from the editor's fields.
 */
#include "app/window/mainwindow.h"

#include "app/control/cachefolder.h"
#include "app/metadata/artworkcachebudget.h"
#include "app/metadata/inputrowmetadata.h"
#include "app/tools/tsearchdlg.h"
#include "app/window/qmessageboxcustom.h"
#include "app/window/ramsize.h"
#include "platform/programlauncher.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QStandardPaths>
#include <QUrl>

// The metadata side of the window: the tag models of the input list (their
// rebuild, the background scan that fills them and its hand-over, the
// table rows shown from them), the album picture, the picture labels' sizes
// and the comment table's copy work; editing and saving tags come with the
// metadata editor.

void MainWindow::adjustMtEdAlbumArt()
{
    // A window 1000 pixels high gives a preview of 200 by 200.
    const int previewSide = height() / 5;
    ui->MtEdPictureLb->setFixedSize(previewSide, previewSide);
    if (QWidget* page = ui->AlbumArtLb->parentWidget()) {
        // The smaller limit decides, so the square fits both ways: a page of 800 by 600 allows 720
        // by width and 240 by height, and the side becomes 240.
        const int side = qMin(static_cast<int>(page->width() * 0.9), static_cast<int>(page->height() * 0.4));
        ui->AlbumArtLb->setFixedSize(side, side);
    }
}

// The memory size is asked for through this pointer, so assigning another function changes the
// amount that the artwork budget is worked out from.
qint64 (*MainWindow::sRAMSize)() = GetRAMSize;

qint64 MainWindow::GetRAMSizeForMeataArtworkCache_bytes(int percent)
{
    return ArtworkCacheBudget_bytes(percent, sRAMSize());
}

void MainWindow::ClearEditArtCache()
{
    // Without a cache folder the path would shrink to "/editarts" at the root of the file system,
    // so nothing is removed then.
    const QString owned = GetCachPath();
    if (!owned.isEmpty())
        TCacheFolder::RemoveTree(owned + QStringLiteral("/editarts"));
}

// Discards the current models, edits included, and starts over from the paths in the table.
// Unsaved edits have to be dealt with before this call. The models made here are bound to their
// files but not read; reading is left to the scan.
void MainWindow::CreateMetaTagEditorList()
{
    // Reset along with the lists, so that the next row switch does not store the old panel text
    // into a new model.
    mMetaEditRow = -1;
    mMetaTagEditors.clear();
    mMetaTagEditorsSaved.clear();
    for (int row = 0; row < ui->InFilesList->rowCount(); ++row) {
        const QTableWidgetItem* item = ui->InFilesList->item(row, 0);
        // A row without a cell still gets a model, with an empty path, which keeps the index of
        // each model equal to its row.
        TMetaTagEditor::TParams params = MetaTagParamsFromSettings(mSettings, item ? item->text() : QString());
        TMetaTagEditor model;
        model.Create(params);
        mMetaTagEditors << model;
    }
    // The row switch refuses to work unless both lists are as long as the table.
    mMetaTagEditorsSaved = mMetaTagEditors;
    // Stays off until onScanned delivers, because the hand-over replaces the models and would take
    // edits made meanwhile with it.
    ui->MetaEdTab->setEnabled(false);
    // Waits for a scan that runs: its models are discarded.
    mScanMetaData.Destroy();
    // The models that named these pictures have just been replaced and no older scan is running
    // any more, so the folder can be emptied.
    ClearEditArtCache();

    TScanMetaData::TParams scan;
    // The scan gets its own list; the window keeps working with the unread models until the
    // hand-over.
    scan.MetaTagEditorList = mMetaTagEditors;
    scan.CachePath = GetCachPath();
    scan.MtDataArtworkMaxWidth = mSettings.MtDataArtworkMaxWidth;
    scan.MtDataArtworkMaxHeight = mSettings.MtDataArtworkMaxHeight;
    // A negative index means that no such entry exists, and the program name and its parameters
    // then keep their defaults.
    const int m4a = FirstM4AEntry(mAddExtensionsIn);
    if (m4a >= 0) {
        scan.M4AExeName = mAddExtensionsIn[m4a].ExeName;
        scan.M4AParams = QStringLiteral(" -i %inputfile% %metadataartworkfilef%");
    }
    scan.CueCodec = mSettings.Encoding.isEmpty() ? QStringLiteral("Local") : mSettings.Encoding;
    scan.LunettaExe = mSettings.LunettaExe;
    scan.LunettaParams = mSettings.LunettaParams;
    scan.MetaArtworkRAMCache_bytes = GetRAMSizeForMeataArtworkCache_bytes(mSettings.MetaArtworkRAMCache);
    // A new number for each rebuild lets onScanned recognise a signal that belongs to an earlier
    // scan.
    scan.ScanNumber = ++mScanNumber;
    if (!mScanMetaData.Create(scan)) {
        // Without a scan no hand-over comes to enable the editor.
        onLogMessage(scan.CachePath.isEmpty()
                         ? QStringLiteral("Scan metadata failed: no cache folder can be made in '")
                               + mSettings.CacheDir + QLatin1Char('\'')
                         : QStringLiteral("Scan metadata failed"),
                     QDateTime::currentDateTime());
        ShowScanState(tr("Scan metadata failed"));
        // The models stay created but unread. The editor can still be used, since selecting a row
        // reads its file on demand.
        ui->MetaEdTab->setEnabled(true);
        return;
    }
    ShowScanState(tr("Scan metadata..."));
}

// Makes a single row's model usable without the scan. A model that exists already counts as
// success and is not read again, so its edits survive. Otherwise the result is that of Create, and
// the reading is attempted either way.
bool MainWindow::CreateMetaTagForFile(int row)
{
    if (row < 0 || row >= mMetaTagEditors.size())
        return false;
    TMetaTagEditor& model = mMetaTagEditors[row];
    if (model.IsCreated())
        return true;
    const QTableWidgetItem* item = row < ui->InFilesList->rowCount() ? ui->InFilesList->item(row, 0) : nullptr;
    TMetaTagEditor::TParams params = MetaTagParamsFromSettings(mSettings, item ? item->text() : QString());
    const bool bound = model.Create(params);
    model.ReadFile();
    // The saved copy is set to the same state, so that a freshly read row has matching entries in
    // both lists.
    if (row < mMetaTagEditorsSaved.size())
        mMetaTagEditorsSaved[row] = model;
    return bound;
}

namespace {

// A cell of the input table: right-aligned, its tooltip the same text shown
// literally (tag text may hold "<b>").
QTableWidgetItem* InputRowCell(const QString& text, const QString& toolTip)
{
    // The caller passes the item on to the table, which then owns it.
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight);
    if (!toolTip.isEmpty())
        item->setToolTip(Qt::convertFromPlainText(toolTip, Qt::WhiteSpaceNoWrap));
    return item;
}

} // namespace

// Shows a model's values in its table row and returns false if either the model or the row is
// missing. The path text in column 0 is left alone, as models are created from it; just its
// tooltip is renewed.
bool MainWindow::SetInFileTableRowByMetadata(int row)
{
    if (row < 0 || row >= mMetaTagEditors.size() || row >= ui->InFilesList->rowCount())
        return false;
    const TMetaTagEditor& model = mMetaTagEditors[row];
    const TInputRowFormatTexts format = InputRowFormatTexts(model);
    // Every cell is written: a value the model lacks empties its cell, so a
    // tag removed since the last scan leaves nothing behind.
    const QString texts[9] = {QString(),         model.GetTrackName(), model.GetAlbum(),
                              model.GetArtist(), model.GetAlbumArtist(), format.SampleRate,
                              format.BitDepth,   format.Channels,      format.Length};
    // The array index is the column number, with an unused entry for column 0: column 5 takes the
    // sample rate and column 8 the length. A table with fewer columns is filled as far as it goes.
    for (int column = 1; column <= 8 && column < ui->InFilesList->columnCount(); ++column) {
        const QString& toolTip = column == 7 ? format.ChannelsToolTip : texts[column];
        // Setting an item deletes the one that was there, so pointers to these cells do not
        // outlive this call.
        ui->InFilesList->setItem(row, column, InputRowCell(texts[column], toolTip));
    }
    if (QTableWidgetItem* path = ui->InFilesList->item(row, 0))
        path->setToolTip(Qt::convertFromPlainText(model.GetFilePathName(), Qt::WhiteSpaceNoWrap));
    return true;
}

void MainWindow::onScanned()
{
    // No list means there was nothing to scan. The tab is enabled here too, because no further
    // signal would do it.
    const QList<TMetaTagEditor>* scanned = mScanMetaData.GetMetaTagEditorList();
    if (scanned == nullptr) {
        onLogMessage(QStringLiteral("Scan input file end. No files"), QDateTime::currentDateTime());
        ui->MetaEdTab->setEnabled(true);
        return;
    }
    // A signal queued by a scan that a rebuild has replaced since: the
    // scanner then runs (or holds) a newer list, which its own signal
    // hands over.
    if (!mScanMetaData.IsScanned() || mScanMetaData.ScanNumber() != mScanNumber || mScanHandedOver == mScanNumber)
        return;
    // Say scan 4 was replaced by scan 5 and the late signal of 4 arrives when 5 is done: it hands
    // over the list of 5. The signal of 5 itself then finds this number already set and returns,
    // where a second hand-over would wipe out edits made in between.
    mScanHandedOver = mScanNumber;
    // Both lists start from the same result, so edits and Cancel have a common starting point.
    // They are copies, as the next rebuild destroys the scan that owns the original.
    mMetaTagEditorsSaved = *scanned;
    mMetaTagEditors = *scanned;
    // The panel still shows values from before the scan, and they must not be stored into the new
    // models.
    mMetaEditRow = -1;
    // Bounded by both sizes, in case the table and the scanned list differ in length.
    for (int row = 0; row < ui->InFilesList->rowCount() && row < mMetaTagEditors.size(); ++row)
        SetInFileTableRowByMetadata(row);
    onLogMessage(QStringLiteral("Scanned files in input list ") + QString::number(scanned->size()),
                 QDateTime::currentDateTime());
    ui->MetaEdTab->setEnabled(true);
    ShowScanState(tr("Scan metadata finished"));
    ActivateInFilesList();
}

void MainWindow::Scanned_progress_perc_sig(float Percent)
{
    // The cast drops the fraction, so 99.9 shows as 99% and 100% appears once it is really
    // reached.
    ShowScanState(tr("Scan metadata...") + QString::number(static_cast<qint64>(Percent)) + QLatin1Char('%'));
}

void MainWindow::AlbumArtPicUpdated(QImage& Image, QString FileName)
{
    Q_UNUSED(FileName);
    onLogMessage(QStringLiteral("Update album artwork pic event ") + QString::number(Image.width())
                     + QStringLiteral(" x ") + QString::number(Image.height()),
                 QDateTime::currentDateTime());
    const QPixmap picture = QPixmap::fromImage(Image);
    onLogMessage(QStringLiteral("Update album artwork pic event 2 ") + QString::number(picture.width())
                     + QStringLiteral(" x ") + QString::number(picture.height()),
                 QDateTime::currentDateTime());
    // A picture that could not be converted leaves the former one in place.
    if (picture.isNull())
        return;
    onLogMessage(QStringLiteral("Update album artwork pic event 3"), QDateTime::currentDateTime());
    // The picture is fitted into the limits with its proportions kept: with limits of 500 by 500,
    // one of 1000 by 600 becomes 500 by 300. Smaller pictures are enlarged in the same way.
    mAlbumArtPixmap = picture.scaled(mSettings.MtDataArtworkMaxWidth, mSettings.MtDataArtworkMaxHeight,
                                     Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void MainWindow::onCopyMtEdCommTabl()
{
    const int row = ui->MtEdCommTable->currentRow();
    if (row < 0 || row >= ui->MtEdCommTable->rowCount())
        return;
    // Column 1 holds the comment's text and column 0 its description. If the cell is missing, the
    // fixed words alone are copied.
    const QTableWidgetItem* item = ui->MtEdCommTable->item(row, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("album catalog ") + (item ? item->text() : QString()),
                                          QClipboard::Clipboard);
}

void MainWindow::onShowContextMenu(const QPoint& Pos)
{
    if (!mActCopy)
        return;
    QMenu menu(this);
    // The menu does not take ownership of the action, which therefore survives the menu and can be
    // offered again.
    menu.addAction(mActCopy);
    menu.exec(ui->MtEdCommTable->mapToGlobal(Pos));
}

void MainWindow::on_SearchSongInfoBt_clicked()
{
    QString request;
    QString browser;
    bool found = false;
    {
        // The dialog lives in this block alone; its answers are copied out through the two
        // strings, and it is gone before any message box or browser opens.
        TSearchDlg dialog(nullptr);
        // The search starts from the text in the widgets, so edits that were not saved yet are
        // used as well.
        dialog.SetAlbumName(ui->MtEdAlbumCmb->currentText());
        dialog.SetTrackName(ui->MtEdTrackCmb->currentText());
        dialog.SetPerformer(ui->MtEdArtistCmb->currentText());
        dialog.mSearchEngineFileName = GetSearchEngineFileName();
        found = dialog.GetSearchRequest(request, browser);
    }
    if (!found || request.isEmpty())
        return;

    // No shell: the request must be a web address, and it reaches the
    // browser as its one argument (an address never begins with "-").
    const QUrl url(request, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme is relative and refused, and so is one that has a scheme but no
    // host. This also keeps out other schemes such as "file".
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QMessageBoxCustom box(QMessageBox::Warning, QStringLiteral("Warning"),
                              tr("Not a web address: ") + request.toHtmlEscaped(), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    QString program;
    const QString name = browser.trimmed();
    // A name with a slash is taken as a path and has to be an executable file; a bare name is
    // looked up in the executable search path. If neither gives a result, the program stays empty,
    // which selects the default browser below.
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        if (info.isFile() && info.isExecutable())
            program = info.absoluteFilePath();
    } else if (!name.isEmpty()) {
        program = QStandardPaths::findExecutable(name);
    }
    // No browser, or one this system does not have (a path from another
    // system): the desktop's default browser.
    if (program.isEmpty()) {
        QDesktopServices::openUrl(url);
        return;
    }
    QString error;
    // The fully encoded form turns a space into "%20", for example, so the address holds no blanks
    // or non-ASCII characters. If the start fails, the error is shown and the default browser is
    // not tried.
    if (!StartDetachedProgram(program, {url.toString(QUrl::FullyEncoded)}, &error)) {
        QMessageBoxCustom box(QMessageBox::Warning, QStringLiteral("Warning"),
                              tr("The web browser could not be started: ") + program.toHtmlEscaped()
                                  + QStringLiteral("<br />") + error.toHtmlEscaped(),
                              QMessageBox::Ok, this);
        box.exec();
    }
}

// Typing an artist has no immediate effect; the text is read from the combo when
// MetadataFromInterface stores the panel.
void MainWindow::on_MtEdArtistCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
}
