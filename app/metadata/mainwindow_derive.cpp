/*
 * Keeps file name and track name in step in the editor panel and spreads one row's choices over
 * the other rows. Edits arrive in the combo and line-edit handlers, which check the two source
 * combos and derive one name from the other. Since a change to one field can fire the handler of
 * the next, ChangeWithoutHandler mutes a single connection where the chain has to stop. The
 * ApplyToAllFiles methods and SetAllAsCurrent work on the tag models instead of the widgets,
 * taking the choices from the panel and the values from the given row's model. mMetaArtworkChanged
 * is shared by both ways of carrying pictures.
 */
#include "app/window/mainwindow.h"

#include "app/metadata/namederivation.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QLineEdit>

// The metadata editor's name fields kept consistent while the user edits
// (a file name from the track number and name, a track name from the file
// name), and the carrying of the left row's choices and values to every
// other row. The rules themselves are NameDerivation's.

namespace {

// Picture types carried between rows: every type a frame can hold.
constexpr int CarryLastPictureType = 126;

} // namespace

// Runs the change with one slot of this window taken off the sender's signal, then connects it
// again. Other receivers of the signal still hear the change. Signal and Slot have to be the
// SIGNAL and SLOT strings of the existing connection, and the change has to be finished when the
// callback returns, because the slot is live again right after it.
void MainWindow::ChangeWithoutHandler(QObject* Sender, const char* Signal, const char* Slot,
                                      const std::function<void()>& change)
{
    // The by-name connections are string connections: only a string
    // disconnect takes them off.
    disconnect(Sender, Signal, this, Slot);
    change();
    // The unique flag keeps a second identical connection from forming, which would run the
    // handler twice per change.
    connect(Sender, Signal, this, Slot, Qt::UniqueConnection);
}

// ---- the shown row ----

void MainWindow::FileName_AsTrack_Num_NameCurrent()
{
    const QString current = ui->MtEdFileNameCmb->currentText();
    const QString derived = NameDerivation::FileNameFromPanel(current, ui->MtEdTrackNumEd->text(),
                                                              ui->MtEdTrackCmb->currentText());
    if (derived == current)
        return;
    // With its handler on, the new file name would count as typed by the user: the file name
    // source would go back to entry 0, and the track name could be derived from the name just
    // built.
    ChangeWithoutHandler(ui->MtEdFileNameCmb, SIGNAL(currentTextChanged(QString)),
                         SLOT(on_MtEdFileNameCmb_currentTextChanged(QString)),
                         [&] { ui->MtEdFileNameCmb->setEditText(derived); });
}

void MainWindow::TrackName_AsFile_NameCurrent()
{
    // The track combo's handler stays on: a file name derived from the
    // number follows the new track name.
    ui->MtEdTrackCmb->setEditText(NameDerivation::TrackNameFromFileName(ui->MtEdFileNameCmb->currentText()));
}

// ---- other rows ----

void MainWindow::FileName_AsTrack_Num_NameOther(int row)
{
    // Without a bound model there is nothing to derive from, so the row is left as it is.
    if (!CreateMetaTagForFile(row))
        return;
    TMetaTagEditor& model = mMetaTagEditors[row];
    const QString current = model.GetFileName();
    const QString derived = NameDerivation::FileNameFromModel(current, model.GetTrack(), model.GetTrackName());
    if (derived != current)
        model.SetFileName(derived);
}

void MainWindow::TrackName_AsFile_NameOther(int row)
{
    if (!CreateMetaTagForFile(row))
        return;
    TMetaTagEditor& model = mMetaTagEditors[row];
    // A row without a file name keeps its track name instead of getting one derived from empty
    // text.
    if (!model.GetFileName().isEmpty())
        model.SetTrackName(NameDerivation::TrackNameFromFileName(model.GetFileName()));
}

// ---- handlers while the shown row is edited ----

void MainWindow::on_MtEdFileNameSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    // An emptied combo also reports an index change; there is no choice to act on then.
    if (ui->MtEdFileNameSourceCmb->count() > 0)
        intMtEdFileNameSourceCmb_currentIndexChanged(ui->MtEdFileNameSourceCmb->currentText());
}

void MainWindow::intMtEdFileNameSourceCmb_currentIndexChanged(const QString& text)
{
    if (text != mFileNameTrkText && text != mFileNameAllTrkText)
        return;
    FileName_AsTrack_Num_NameCurrent();
    // Only one name may be derived from the other, so choosing the file name as the derived one
    // puts the track source back to entry 0. The muted handler keeps this reset from being taken
    // for a choice of the user.
    ChangeWithoutHandler(ui->MtEdTrackSourceCmb, SIGNAL(currentIndexChanged(int)),
                         SLOT(on_MtEdTrackSourceCmb_currentIndexChanged(int)),
                         [&] { ui->MtEdTrackSourceCmb->setCurrentIndex(0); });
}

void MainWindow::on_MtEdTrackSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    if (ui->MtEdTrackSourceCmb->count() == 0)
        return;
    const QString text = ui->MtEdTrackSourceCmb->currentText();
    if (text != mTrackAsFileText && text != mTrackAllFileText)
        return;
    // The track name is set while the file name source still has its old index. If that is 1 or 2,
    // the track combo's handler rebuilds the file name from the new track name before the reset
    // below.
    TrackName_AsFile_NameCurrent();
    ChangeWithoutHandler(ui->MtEdFileNameSourceCmb, SIGNAL(currentIndexChanged(int)),
                         SLOT(on_MtEdFileNameSourceCmb_currentIndexChanged(int)),
                         [&] { ui->MtEdFileNameSourceCmb->setCurrentIndex(0); });
}

void MainWindow::on_MtEdTrackNumEd_textChanged(const QString& text)
{
    Q_UNUSED(text);
    const int source = ui->MtEdFileNameSourceCmb->currentIndex();
    // Entries 1 and 2 both derive the shown row's name at each edit; entry 2 also reaches the
    // other rows, in MtEdFileNameSourceCmbApplyToAllFiles.
    if (source == 1 || source == 2)
        FileName_AsTrack_Num_NameCurrent();
}

void MainWindow::on_MtEdTrackCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
    const int source = ui->MtEdFileNameSourceCmb->currentIndex();
    if (source == 1 || source == 2)
        FileName_AsTrack_Num_NameCurrent();
}

void MainWindow::on_MtEdFileNameCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
    // A file name edited by hand ends its derivation. This has to come before the track name is
    // derived below: that fires the track combo's handler, which would otherwise still find source
    // 1 or 2 and rewrite the file name being typed.
    if (ui->MtEdFileNameSourceCmb->currentIndex() != 0)
        ChangeWithoutHandler(ui->MtEdFileNameSourceCmb, SIGNAL(currentIndexChanged(int)),
                             SLOT(on_MtEdFileNameSourceCmb_currentIndexChanged(int)),
                             [&] { ui->MtEdFileNameSourceCmb->setCurrentIndex(0); });
    const int source = ui->MtEdTrackSourceCmb->currentIndex();
    if (source == 1 || source == 2)
        TrackName_AsFile_NameCurrent();
}

// ---- leaving row p: its choices reach every other row ----

void MainWindow::MtEdFileNameSourceCmbApplyToAllFiles(int row)
{
    if (row < 0 || row >= mMetaTagEditors.size())
        return;
    // The assign value goes to the other rows whatever the choice; their names are derived only
    // for entry 2. Each row derives from its own track number and name, not from those of the
    // given row.
    const bool derive = ui->MtEdFileNameSourceCmb->currentIndex() == 2;
    for (int i = 0; i < mMetaTagEditors.size(); ++i) {
        if (i == row)
            continue;
        mMetaTagEditors[i].SetFileNameAssign(mMetaTagEditors[row].GetFileNameAssign());
        if (derive)
            FileName_AsTrack_Num_NameOther(i);
    }
}

void MainWindow::MtEdMtEdTrackSourceCmbApplyToAllFiles(int row)
{
    if (row < 0 || row >= mMetaTagEditors.size())
        return;
    // As with the file names: entry 2 makes each other row take its track name from its own file
    // name.
    const bool derive = ui->MtEdTrackSourceCmb->currentIndex() == 2;
    for (int i = 0; i < mMetaTagEditors.size(); ++i) {
        if (i == row)
            continue;
        mMetaTagEditors[i].SetTrackNameAssign(mMetaTagEditors[row].GetTrackNameAssign());
        if (derive)
            TrackName_AsFile_NameOther(i);
    }
}

void MainWindow::MtEdMtEdArtworkCmbApplyToAllFiles(int row)
{
    if (row < 0 || row >= mMetaTagEditors.size())
        return;
    // Pictures are copied only for entry 1 and only after a change. Clearing the flag makes a
    // repeated call do nothing until the next change, and SetAllAsCurrent then skips the pictures
    // too.
    if (ui->MtEdArtworkSourceCmb->currentIndex() != 1 || !mMetaArtworkChanged)
        return;
    mMetaArtworkChanged = false;
    TMetaTagEditor& source = mMetaTagEditors[row];
    for (int j = 0; j < mMetaTagEditors.size(); ++j) {
        if (j == row)
            continue;
        TMetaTagEditor& model = mMetaTagEditors[j];
        model.SetArtworkAssign(source.GetArtworkAssign());
        for (int type = 0; type <= CarryLastPictureType; ++type)
            model.CopyPixmap(source, static_cast<char>(type));
    }
}

// Each source combo decides for its own field: entry 1 carries the given row's assign value and
// text to the other rows, entry 0 only sets their assign value to 0 and leaves the text, and any
// other index changes nothing.
void MainWindow::SetAllAsCurrent(int row)
{
    if (row < 0 || row >= mMetaTagEditors.size())
        return;
    const int album = ui->MtEdAlbumSourceCmb->currentIndex();
    const int artist = ui->MtEdArtistSourceCmb->currentIndex();
    const int albumArtist = ui->MtEdAlbumArtistSourceCmb->currentIndex();
    const int artwork = ui->MtEdArtworkSourceCmb->currentIndex();
    const int genre = ui->MtEdGenreSourceCmb->currentIndex();
    const int composer = ui->MtEdComposerSourceCmb->currentIndex();
    for (int i = 0; i < mMetaTagEditors.size(); ++i) {
        if (i == row)
            continue;
        CreateMetaTagForFile(i);
        // Taken again after the bind: the list's storage may be shared.
        TMetaTagEditor& source = mMetaTagEditors[row];
        TMetaTagEditor& model = mMetaTagEditors[i];
        // The year has no source combo here and travels with the album.
        if (album == 1) {
            model.SetAlbumAssign(source.GetAlbumAssign());
            model.SetAlbum(source.GetAlbum());
            model.SetYear(source.GetYear());
        } else if (album == 0) {
            model.SetAlbumAssign(0);
        }
        // One rule for four text fields, told apart by the member functions passed in. It captures
        // this pass's source and model by reference, so it is made anew for each row.
        const auto carry = [&](int index, int (TMetaTagEditor::*getAssign)() const,
                               void (TMetaTagEditor::*setAssign)(int), QString (TMetaTagEditor::*get)() const,
                               bool (TMetaTagEditor::*set)(QString)) {
            if (index == 1) {
                (model.*setAssign)((source.*getAssign)());
                (model.*set)((source.*get)());
            } else if (index == 0) {
                (model.*setAssign)(0);
            }
        };
        carry(artist, &TMetaTagEditor::GetArtistAssign, &TMetaTagEditor::SetArtistAssign,
              &TMetaTagEditor::GetArtist, &TMetaTagEditor::SetArtist);
        carry(albumArtist, &TMetaTagEditor::GetAlbumArtistAssign, &TMetaTagEditor::SetAlbumArtistAssign,
              &TMetaTagEditor::GetAlbumArtist, &TMetaTagEditor::SetAlbumArtist);
        carry(genre, &TMetaTagEditor::GetGenreAssign, &TMetaTagEditor::SetGenreAssign, &TMetaTagEditor::GetGenre,
              &TMetaTagEditor::SetGenre);
        carry(composer, &TMetaTagEditor::GetComposerAssign, &TMetaTagEditor::SetComposerAssign,
              &TMetaTagEditor::GetComposer, &TMetaTagEditor::SetComposer);
        if (mMetaArtworkChanged) {
            if (artwork == 1) {
                model.SetArtworkAssign(source.GetArtworkAssign());
                for (int type = 0; type <= CarryLastPictureType; ++type)
                    model.CopyPixmap(source, static_cast<char>(type));
            } else if (artwork == 0) {
                model.SetArtworkAssign(0);
            }
        }
    }
    // Cleared after the loop, since each row tests the flag; clearing it inside would carry the
    // pictures to the first other row only.
    mMetaArtworkChanged = false;
}
