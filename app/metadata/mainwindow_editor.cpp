/*
 * Moves tag values between the per-row models and the editor widgets, and drives saving and taking
 * back the edits. MetadataToInterface fills the widgets from a model and MetadataFromInterface
 * stores them back; mMetaEditRow names the row whose values the widgets hold, so it has to move
 * together with what is shown. mMetaTagEditors holds the models under edit and
 * mMetaTagEditorsSaved a parallel copy that Cancel restores, both indexed by table row. A row
 * switch, the Save button and the question before a list change store the widgets first and work
 * on the models afterwards. SaveMetaTagRow does the writing for one row and hands back the reason
 * for a failure as plain text, which its callers escape and show.
 */
#include "app/window/mainwindow.h"

#include "app/metadata/inputrowmetadata.h"
#include "app/metadata/namederivation.h"
#include "app/window/qmessageboxcustom.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QTableWidget>
#include <QTextDocument>

// The metadata editor panel: one row's model shown in the widgets and taken
// back, the switch from row to row (which carries the left row's choices to
// the others), Save with its rename, Cancel, the page switch, and the
// question about unsaved edits before the input list changes.

namespace {

// The index of a source combo for an assign value (-1 unset and 0 both
// show the first item).
int EditorSourceIndex(int assign)
{
    return assign > 0 ? assign : 0;
}

// A negative number means that the tag has no value and gives an empty field; 0 is a value and
// shows as "0".
QString EditorNumberText(int value)
{
    return value >= 0 ? QString::number(value) : QString();
}

// Text shown as it is in a tooltip, whatever tags or names hold ("<b>").
QString EditorPlainTip(const QString& text)
{
    // The empty case is kept apart because the conversion wraps its text in paragraph markup, so
    // an empty text would come back as a non-empty tooltip.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

} // namespace

// Keeps cell 0 of a row in step with the file's path. That cell is more than display: the
// parameters for a new model are built from its text, so it has to follow a rename. A row outside
// the table is ignored, and a missing cell is made here.
void MainWindow::SetInFilesListPath(int row, const QString& path)
{
    if (row < 0 || row >= ui->InFilesList->rowCount())
        return;
    QTableWidgetItem* item = ui->InFilesList->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        // The table owns the item from here on.
        ui->InFilesList->setItem(row, 0, item);
    }
    item->setText(path);
    item->setToolTip(EditorPlainTip(path));
}

// ---- showing a row and taking it back ----

void MainWindow::MetadataToInterface(int row)
{
    // A row past the end leaves the widgets as they are, while a negative row is a request to
    // empty the panel.
    if (row >= mMetaTagEditors.size())
        return;
    if (row < 0) {
        // Fields whose slot reacts to a change are set through ChangeWithoutHandler, so that
        // filling the panel is not taken for typing by the user.
        ChangeWithoutHandler(ui->MtEdFileNameCmb, SIGNAL(currentTextChanged(QString)),
                             SLOT(on_MtEdFileNameCmb_currentTextChanged(QString)),
                             [&] { ui->MtEdFileNameCmb->setEditText(QString()); });
        ChangeWithoutHandler(ui->MtEdTrackCmb, SIGNAL(currentTextChanged(QString)),
                             SLOT(on_MtEdTrackCmb_currentTextChanged(QString)),
                             [&] { ui->MtEdTrackCmb->setEditText(QString()); });
        ui->MtEdAlbumCmb->setEditText(QString());
        ui->MtEdArtistCmb->setEditText(QString());
        ui->MtEdGenreCmb->setEditText(QString());
        ui->MtEdComposerCmb->setEditText(QString());
        ui->MtEdAlbumArtistCmb->clear();
        ChangeWithoutHandler(ui->MtEdTrackNumEd, SIGNAL(textChanged(QString)),
                             SLOT(on_MtEdTrackNumEd_textChanged(QString)), [&] { ui->MtEdTrackNumEd->clear(); });
        ui->MtEdTrackCntEd->clear();
        ui->MtEdDiskNumEd->clear();
        ui->MtEdDiskCntEd->clear();
        ui->MtEdPictureLb->clear();
        // The columns go as well as the rows, otherwise the header would stay above an empty
        // table.
        ui->MtEdCommTable->setColumnCount(0);
        ui->MtEdCommTable->setRowCount(0);
        // With no row shown there is no pending picture change to keep.
        mMetaArtworkChanged = false;
        return;
    }

    // Showing a row reads the model through a const reference; edits come back through
    // MetadataFromInterface.
    const TMetaTagEditor& model = mMetaTagEditors[row];
    ChangeWithoutHandler(ui->MtEdFileNameSourceCmb, SIGNAL(currentIndexChanged(int)),
                         SLOT(on_MtEdFileNameSourceCmb_currentIndexChanged(int)), [&] {
                             ui->MtEdFileNameSourceCmb->setCurrentIndex(EditorSourceIndex(model.GetFileNameAssign()));
                         });
    ChangeWithoutHandler(ui->MtEdTrackSourceCmb, SIGNAL(currentIndexChanged(int)),
                         SLOT(on_MtEdTrackSourceCmb_currentIndexChanged(int)), [&] {
                             ui->MtEdTrackSourceCmb->setCurrentIndex(EditorSourceIndex(model.GetTrackNameAssign()));
                         });
    ChangeWithoutHandler(ui->MtEdFileNameCmb, SIGNAL(currentTextChanged(QString)),
                         SLOT(on_MtEdFileNameCmb_currentTextChanged(QString)), [&] {
                             // The drop-down items belong to the row shown before. They are
                             // removed before the text is set, because removing them can change
                             // the edit text.
                             ui->MtEdFileNameCmb->clear();
                             ui->MtEdFileNameCmb->setEditText(model.GetFileName());
                         });
    ChangeWithoutHandler(ui->MtEdTrackCmb, SIGNAL(currentTextChanged(QString)),
                         SLOT(on_MtEdTrackCmb_currentTextChanged(QString)), [&] {
                             ui->MtEdTrackCmb->clear();
                             ui->MtEdTrackCmb->setEditText(model.GetTrackName());
                         });
    ui->MtEdYearCmb->setEditText(model.GetYear());
    // This one combo stands for the year too: MetadataFromInterface stores its index as the assign
    // value of both album and year.
    ui->MtEdAlbumSourceCmb->setCurrentIndex(EditorSourceIndex(model.GetAlbumAssign()));
    ui->MtEdAlbumCmb->clear();
    ui->MtEdAlbumCmb->setEditText(model.GetAlbum());

    QList<TMetaTagEditor::TDescText> comments;
    model.GetComm(comments);
    if (comments.isEmpty()) {
        ui->MtEdCommTable->setColumnCount(0);
        ui->MtEdCommTable->setRowCount(0);
    } else {
        ui->MtEdCommTable->setColumnCount(2);
        // Both headings come from one translated string, so a translation has to keep exactly one
        // semicolon to give two labels.
        ui->MtEdCommTable->setHorizontalHeaderLabels(tr("Desc;Text").split(QLatin1Char(';')));
        // The size is set before the cells, since a cell outside the table's size cannot be
        // placed.
        ui->MtEdCommTable->setRowCount(int(comments.size()));
        for (int i = 0; i < int(comments.size()); ++i) {
            // A description "x" is shown as "<x>" and an empty one as "<>". The brackets look like
            // a tag, which is why the tooltip has to go through EditorPlainTip.
            const QString cells[2] = {QLatin1Char('<') + comments[i].Desc + QLatin1Char('>'), comments[i].Text};
            for (int column = 0; column < 2; ++column) {
                auto* item = new QTableWidgetItem(cells[column]);
                item->setToolTip(EditorPlainTip(cells[column]));
                ui->MtEdCommTable->setItem(i, column, item);
            }
        }
    }

    ui->MtEdArtistSourceCmb->setCurrentIndex(EditorSourceIndex(model.GetArtistAssign()));
    ui->MtEdArtistCmb->clear();
    ui->MtEdArtistCmb->setEditText(model.GetArtist());
    ui->MtEdAlbumArtistSourceCmb->setCurrentIndex(EditorSourceIndex(model.GetAlbumArtistAssign()));
    ui->MtEdAlbumArtistCmb->clear();
    ui->MtEdAlbumArtistCmb->setEditText(model.GetAlbumArtist());
    ui->MtEdGenreSourceCmb->setCurrentIndex(EditorSourceIndex(model.GetGenreAssign()));
    ui->MtEdGenreCmb->setEditText(model.GetGenre());
    ui->MtEdComposerSourceCmb->setCurrentIndex(EditorSourceIndex(model.GetComposerAssign()));
    ui->MtEdComposerCmb->clear();
    ui->MtEdComposerCmb->setEditText(model.GetComposer());

    // Track 3 of 12 fills the two fields with "3" and "12"; a total of -1 leaves the second one
    // empty. MetadataFromInterface compares against these same texts to tell whether the user
    // changed them.
    ChangeWithoutHandler(ui->MtEdTrackNumEd, SIGNAL(textChanged(QString)), SLOT(on_MtEdTrackNumEd_textChanged(QString)),
                         [&] { ui->MtEdTrackNumEd->setText(EditorNumberText(model.GetTrack())); });
    ui->MtEdTrackCntEd->setText(EditorNumberText(model.GetTracks()));
    ui->MtEdDiskNumEd->setText(EditorNumberText(model.GetDisk()));
    ui->MtEdDiskCntEd->setText(EditorNumberText(model.GetDisks()));

    ui->MtEdFileNameCmb->setToolTip(EditorPlainTip(model.GetFilePath()));
    // Its handler stays on: a changed picture source marks the artwork.
    ui->MtEdArtworkSourceCmb->setCurrentIndex(EditorSourceIndex(model.GetArtworkAssign()));
    // The picture type is not set from the model, so the type chosen in the combo carries over
    // from row to row.
    LoadPictureFromMetatags(row, ui->MtEdPicTypeCmb->currentIndex());
}

// Stores the whole panel into a row's model. The caller has to pass the row that the widgets show,
// normally mMetaEditRow; with another one, the values of one file would land in the model of a
// different file. Nothing is written to disk here, and a model that was not created yet is left
// alone.
void MainWindow::MetadataFromInterface(int row)
{
    if (row < 0 || row >= mMetaTagEditors.size())
        return;
    TMetaTagEditor& model = mMetaTagEditors[row];
    if (!model.IsCreated())
        return;
    // An assign value of -1 was shown as the first item, so it comes back from the combo as 0.
    model.SetFileNameAssign(ui->MtEdFileNameSourceCmb->currentIndex());
    model.SetFileName(ui->MtEdFileNameCmb->currentText());
    model.SetTrackNameAssign(ui->MtEdTrackSourceCmb->currentIndex());
    model.SetTrackName(ui->MtEdTrackCmb->currentText());
    // The year has no source combo of its own and follows the album's.
    model.SetYearAssign(ui->MtEdAlbumSourceCmb->currentIndex());
    model.SetYear(ui->MtEdYearCmb->currentText());
    model.SetAlbumAssign(ui->MtEdAlbumSourceCmb->currentIndex());
    model.SetAlbum(ui->MtEdAlbumCmb->currentText());
    model.SetArtistAssign(ui->MtEdArtistSourceCmb->currentIndex());
    model.SetArtist(ui->MtEdArtistCmb->currentText());
    model.SetAlbumArtistAssign(ui->MtEdAlbumArtistSourceCmb->currentIndex());
    model.SetAlbumArtist(ui->MtEdAlbumArtistCmb->currentText());
    model.SetArtworkAssign(ui->MtEdArtworkSourceCmb->currentIndex());
    model.SetComposerAssign(ui->MtEdComposerSourceCmb->currentIndex());
    model.SetComposer(ui->MtEdComposerCmb->currentText());
    model.SetGenreAssign(ui->MtEdGenreSourceCmb->currentIndex());
    model.SetGenre(ui->MtEdGenreCmb->currentText());
    // Fields that still show what MetadataToInterface made of the tag stand
    // for the tag as it is: storing them back would turn "abc" into "0" and
    // mark a row edited that was only looked at. A number without a total
    // is stored alone ("1", never "1/").
    const auto number = [&model](const QString& id, int shownNumber, int shownCount, const QLineEdit* numberEd,
                                 const QLineEdit* countEd) {
        const QString n = numberEd->text();
        const QString count = countEd->text();
        // Both fields have to be unchanged to skip the store, as number and total share one tag: a
        // change to either one writes both.
        if (n == EditorNumberText(shownNumber) && count == EditorNumberText(shownCount))
            return;
        // Track 3 of 12 with the total changed to 14 is stored as "3/14", and with the total
        // emptied as "3". Emptying both fields stores an empty string.
        model.SetStringTag(id, count.isEmpty() ? n : n + QLatin1Char('/') + count);
    };
    // TRCK and TPOS are the ID3v2 frames for the track number and the disc number, each with an
    // optional total after a slash.
    number(QStringLiteral("TRCK"), model.GetTrack(), model.GetTracks(), ui->MtEdTrackNumEd, ui->MtEdTrackCntEd);
    number(QStringLiteral("TPOS"), model.GetDisk(), model.GetDisks(), ui->MtEdDiskNumEd, ui->MtEdDiskCntEd);
}

// ---- row switch ----

void MainWindow::on_InFilesList_itemSelectionChanged()
{
    // The order below matters: the left row's widgets are stored, its choices are carried on, the
    // next row's model is made ready, and then mMetaEditRow and the widgets move to it. Showing
    // the new row earlier would overwrite edits that no model holds yet.
    const int rows = ui->InFilesList->rowCount();
    if (rows == 0)
        return;
    const QList<QTableWidgetSelectionRange> ranges = ui->InFilesList->selectedRanges();
    // With nothing selected the first row is used; with several ranges, the top row of the first.
    const int next = ranges.isEmpty() ? 0 : ranges.first().topRow();
    if (next < 0 || next >= rows)
        return;
    const auto log = [this](const QString& line) { onLogMessage(line, QDateTime::currentDateTime()); };
    // Models are looked up by table row, so a list of another length cannot be matched to the
    // table. The switch is then logged and dropped, leaving the panel and mMetaEditRow unchanged.
    if (mMetaTagEditors.size() != rows) {
        log(QStringLiteral("MetaTagEd = ") + QString::number(mMetaTagEditors.size()) + QStringLiteral(", Files = ")
            + QString::number(rows));
        return;
    }
    // The saved list is indexed with the same row further down, so its length is checked as well.
    if (mMetaTagEditorsSaved.size() != rows) {
        log(QStringLiteral("MetaTagEd = ") + QString::number(mMetaTagEditorsSaved.size())
            + QStringLiteral(", Files = ") + QString::number(rows));
        return;
    }
    // The panel catches up when its page is opened.
    if (ui->RightTab->currentIndex() != 1)
        return;

    // This is -1 after a rebuild or a scan hand-over, which keeps text from the former list out of
    // the new models.
    const int left = mMetaEditRow;
    if (left >= 0 && left < mMetaTagEditors.size()) {
        log(QStringLiteral("Point 1"));
        // Comes before the three calls that carry choices to other files, so that the model they
        // are pointed to has the latest edits. When the same row is selected again, this also
        // saves its typed text from being overwritten by the display below.
        MetadataFromInterface(left);
        log(QStringLiteral("Point 2"));
        MtEdFileNameSourceCmbApplyToAllFiles(left);
        log(QStringLiteral("Point 3"));
        MtEdMtEdTrackSourceCmbApplyToAllFiles(left);
        log(QStringLiteral("Point 4"));
        MtEdMtEdArtworkCmbApplyToAllFiles(left);
    }
    log(QStringLiteral("Point 5"));
    const QTableWidgetItem* cell = ui->InFilesList->item(next, 0);
    // Built from the path cell and used if the model still has to be created.
    TMetaTagEditor::TParams params = MetaTagParamsFromSettings(mSettings, cell ? cell->text() : QString());
    log(QStringLiteral("Point 6"));
    TMetaTagEditor& model = mMetaTagEditors[next];
    if (model.IsCreated()) {
        log(QStringLiteral("Point 6.3.1"));
        // CreateMetaTagEditorList leaves its models in this state, created but not read, until a
        // scan result replaces them.
        if (!model.IsTagsRead()) {
            model.ReadFile();
            log(QStringLiteral("Point 6.4.1"));
            // The copy is taken right after reading, so that Cancel has the values as read to
            // return to.
            mMetaTagEditorsSaved[next] = model;
        }
    } else {
        log(QStringLiteral("Point 6.1"));
        log(QStringLiteral("Point 6.2"));
        model.Create(params);
        log(QStringLiteral("Point 6.3"));
        model.ReadFile();
        log(QStringLiteral("Point 6.4"));
        mMetaTagEditorsSaved[next] = model;
    }
    log(QStringLiteral("Point 7"));
    // Still gets the left row, and runs before the new row is shown, so that whatever it changes
    // in the next model is already visible in the widgets.
    SetAllAsCurrent(left);
    // From here on Save and the next switch store the widgets into this row.
    mMetaEditRow = next;
    log(QStringLiteral("Point 8"));
    MetadataToInterface(next);
    log(QStringLiteral("Point 9"));
}

// ---- Save ----

bool MainWindow::SaveMetaTagRow(int row, QString& Failure)
{
    // Emptied first, so a text from an earlier call cannot remain. A row outside the list returns
    // false with this text still empty.
    Failure.clear();
    if (row < 0 || row >= mMetaTagEditors.size())
        return false;
    TMetaTagEditor& model = mMetaTagEditors[row];
    const QString path = model.GetFilePathName();
    const QFileInfo current(path);
    const QString name = model.GetFileName();
    // The wanted name is checked before anything is written: a refused name leaves the tags
    // unwritten too, and the edits stay in the model.
    switch (NameDerivation::RenameRefusal(current.path(), current.fileName(), name)) {
    case NameDerivation::TRenameRefusal::None:
        break;
    case NameDerivation::TRenameRefusal::Separator:
        Failure = tr("A file name cannot hold \"/\": the file would leave its folder.");
        return false;
    case NameDerivation::TRenameRefusal::Empty:
        Failure = tr("The file name is empty.");
        return false;
    case NameDerivation::TRenameRefusal::DotName:
        Failure = tr("\".\" and \"..\" are not file names.");
        return false;
    case NameDerivation::TRenameRefusal::TooLong:
        // The limit counts bytes, not characters, so a name with accented letters can exceed it
        // while looking shorter than the number given.
        Failure = tr("The file name is longer than %1 bytes.").arg(NameDerivation::NameMax_bytes);
        return false;
    case NameDerivation::TRenameRefusal::Taken:
        Failure = tr("Another file is already called so.");
        return false;
    }
    // A save covers both the tags and the rename, and one can succeed without the other. The flags
    // read below tell which part went through.
    if (model.SaveMetadata()) {
        if (model.IsFileRenamed())
            SetInFilesListPath(row, model.GetFilePathName());
        // Refreshes the tag columns of the list, so that they show what was just saved.
        SetInFileTableRowByMetadata(row);
        return true;
    }
    // The model keeps its edits. A rename that went through although the
    // tags were not written moves the cell along: it never names a file
    // that is gone.
    if (model.IsFileRenamed())
        SetInFilesListPath(row, model.GetFilePathName());
    // Looks at the path the model has after the attempt, which is the new one if the rename
    // succeeded; the file tests below then examine the file where it is now.
    const QFileInfo after(model.GetFilePathName());
    const bool nameChanged = model.IsFileRenamed();
    // For a file "a.flac" with the wanted name "b.flac" and a failed rename, the names still
    // differ, so nameWanted is true and nameChanged false, and the message ends by saying that the
    // file was not renamed.
    const bool nameWanted = nameChanged || after.fileName() != model.GetFileName();
    // The save failed although the tags are on disk, which leaves the rename as the failed part.
    // The tag reasons below would be misleading, so this returns before them.
    if (model.IsTagsWritten()) {
        Failure = tr("The tags were written, but the file could not be renamed.");
        return false;
    }
    // The first matching reason is reported, so the tests go from the format to existence to
    // permissions; a missing file would otherwise be called not writable. The permission bits are
    // tested besides isWritable(), because on Unix a privileged user may get true there even for a
    // file with mode 0444.
    if (!model.CanWriteTags())
        Failure = tr("Saving tags is possible for WAV, AIFF, DSF and FLAC files.");
    else if (!after.exists())
        Failure = tr("The file does not exist.");
    else if (!after.isWritable()
             || (after.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)) == 0)
        Failure = tr("The file is not writable.");
    else
        Failure = tr("The tags could not be written.");
    // Said whenever the Save asked for a new name, so that nobody looks for
    // the file under the wrong one.
    if (nameChanged)
        Failure += QLatin1Char(' ') + tr("The file was renamed to %1.").arg(after.fileName());
    else if (nameWanted)
        Failure += QLatin1Char(' ') + tr("The file was not renamed.");
    return false;
}

// Saves the row the widgets show, taken from mMetaEditRow and not from the list's selection. Until
// the user agrees, the model is not touched.
void MainWindow::on_MtEdSaveBt_pressed()
{
    const int row = mMetaEditRow;
    if (row < 0 || row >= mMetaTagEditors.size())
        return;
    {
        // The inner block destroys the question before the saving starts.
        QMessageBoxCustom ask(QMessageBox::NoIcon, QString(), tr("Do you want to save metadata?"),
                              QMessageBox::Yes | QMessageBox::No, this);
        // Closing the box counts as No: the typed text simply stays in the widgets.
        if (ask.exec() != QMessageBox::Yes)
            return;
    }
    // The slot runs on the press, and the dialog may have taken the mouse release that belongs to
    // the button. Disabling a button resets its down state, so it does not stay drawn as pressed.
    ui->MtEdSaveBt->setEnabled(false);
    ui->MtEdSaveBt->setEnabled(true);
    MetadataFromInterface(row);
    QString failure;
    if (SaveMetaTagRow(row, failure))
        return;
    // The line break makes this rich text, so the path and the reason are escaped; a name with "<"
    // in it would otherwise lose part of its text. The path is read after the attempt and so names
    // the file as it is called now.
    QMessageBoxCustom box(QMessageBox::Warning, tr("Warning"),
                          tr("%1 was not saved as edited.").arg(mMetaTagEditors[row].GetFilePathName().toHtmlEscaped())
                              + QStringLiteral("<br />") + failure.toHtmlEscaped(),
                          QMessageBox::Ok, this);
    box.exec();
}

// Has to be called while the list still matches the models, since rebuilding the list discards
// them along with their edits. It returns nothing: the caller cannot tell whether the user agreed
// or whether a save failed.
void MainWindow::SaveTagEditsBeforeListChange()
{
    // The row on display may hold text that has not reached its model, and without this step it
    // would not be counted as unsaved.
    if (mMetaEditRow >= 0 && mMetaEditRow < mMetaTagEditors.size())
        MetadataFromInterface(mMetaEditRow);
    // The rows are gathered first, so that one question covers them all.
    QList<int> unsaved;
    for (int row = 0; row < mMetaTagEditors.size(); ++row)
        if (mMetaTagEditors[row].HasUnsavedEdits())
            unsaved.append(row);
    if (unsaved.isEmpty())
        return;
    {
        QMessageBoxCustom ask(QMessageBox::Question, QString(),
                              tr("Some files have unsaved tag changes. Save them before the input list changes?"),
                              QMessageBox::Yes | QMessageBox::No, this);
        // Declining does not reset the models; their edits last until the list is rebuilt.
        if (ask.exec() != QMessageBox::Yes)
            return;
    }
    QStringList failures;
    for (int row : unsaved) {
        QString failure;
        // A failed file does not stop the others. Its reason is kept for the single message at the
        // end.
        if (!SaveMetaTagRow(row, failure))
            failures.append(mMetaTagEditors[row].GetFilePathName().toHtmlEscaped() + QStringLiteral(": ")
                            + failure.toHtmlEscaped());
    }
    if (failures.isEmpty())
        return;
    QMessageBoxCustom box(QMessageBox::Warning, tr("Warning"),
                          tr("These files were not saved as edited:") + QStringLiteral("<br />")
                              + failures.join(QStringLiteral("<br />")),
                          QMessageBox::Ok, this);
    box.exec();
}

// ---- Cancel ----

void MainWindow::on_MtEdCancelBt_pressed()
{
    const int row = ui->InFilesList->currentRow();
    if (row < 0 || row >= mMetaTagEditors.size() || row >= mMetaTagEditorsSaved.size())
        return;
    // This refers to the element in the list, so the assignment further down replaces the row's
    // model itself, and the lines after it read the restored values.
    TMetaTagEditor& model = mMetaTagEditors[row];
    // A Save renamed the file (maybe saves ago): it gets its bound name back.
    if (model.GetFilePathName() != model.GetParams().FileName && !model.RenameFileBack()) {
        // The former name was taken meanwhile: the file keeps its new name,
        // and so do the model and the cell, so that nothing names the
        // other file.
        SetInFilesListPath(row, model.GetFilePathName());
        QMessageBoxCustom box(QMessageBox::Warning, tr("Warning"),
                              tr("%1 could not get its former name back: %2 exists.")
                                  .arg(model.GetFilePathName().toHtmlEscaped(),
                                       mMetaTagEditorsSaved[row].GetFilePathName().toHtmlEscaped()),
                              QMessageBox::Ok, this);
        box.exec();
        // The saved copy is not put back in this case, since it still holds the former path. The
        // row keeps its edits and is shown again with the name it has.
        MetadataToInterface(row);
        return;
    }
    model.MarkID3ForClearCache();
    // The pictures this row's edits parked in the edit cache go with them,
    // unless another model still names them (a picture carried to all).
    const QString editArts = EditArtPath();
    // Collected before the model is overwritten, because the frames that name these files
    // disappear with it. Files outside the edit cache folder are not candidates for removal.
    QStringList parked;
    for (const TAudioFileWork::TId3FrameDecoded& frame : model.Frames())
        if (!frame.CacheFile.isEmpty() && QFileInfo(frame.CacheFolder) == QFileInfo(editArts))
            parked.append(frame.CacheFolder + QLatin1Char('/') + frame.CacheFile);
    // The copy dates from the last read or scan; SaveMetaTagRow does not replace it.
    model = mMetaTagEditorsSaved[row];
    // Built after the restore, so the discarded edits no longer count as users of a picture, while
    // the restored frames do. If a picture was carried from row 0 to row 2, cancelling row 0 finds
    // it named by row 2 and keeps the file.
    QSet<QString> named;
    for (const QList<TMetaTagEditor>* models : {&mMetaTagEditors, &mMetaTagEditorsSaved})
        for (const TMetaTagEditor& m : *models)
            for (const TAudioFileWork::TId3FrameDecoded& frame : m.Frames())
                if (!frame.CacheFile.isEmpty())
                    named.insert(frame.CacheFolder + QLatin1Char('/') + frame.CacheFile);
    for (const QString& file : std::as_const(parked))
        if (!named.contains(file))
            QFile::remove(file);
    SetInFilesListPath(row, model.GetFilePathName());
    MetadataToInterface(row);
}

// ---- page switch and picture source ----

void MainWindow::on_RightTab_currentChanged(int index)
{
    adjustMtEdAlbumArt();
    // Page 1 holds the editor. Selection changes made while another page was open did not reach
    // the panel, so the list is activated again here.
    if (index == 1)
        ActivateInFilesList();
}

// The index itself is not needed, as MetadataFromInterface reads it from the combo. The signal
// comes when the index really changes, so choosing the same source again does not set the flag.
void MainWindow::on_MtEdArtworkSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    mMetaArtworkChanged = true;
}
