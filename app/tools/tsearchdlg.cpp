/*
 * Lets the user edit search presets and turns the chosen one, with three tag texts, into a
 * request. Changes to the request's editors and check boxes end in Rebuild, which composes the
 * request anew into RequestEd; Find takes its text from there. mSearchEngines and the items of the
 * preset box run in parallel, so one index serves both and each change must be made to the two
 * together. The caller sets mSearchEngineFileName before GetSearchRequest, which loads the presets
 * and runs the dialog. Preset changes reach the file only through SaveAt, the check states through
 * the destructor.
 */
#include "app/tools/tsearchdlg.h"

#include "app/tools/searchrequest.h"
#include "app/window/dialogstyle.h"
#include "app/window/guidelinks.h"
#include "app/window/qmessageboxcustom.h"
#include "ui_tsearchdlg.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>

namespace {

// Group and array names shared by loading, saving and the destructor; with a changed name, presets
// already stored would no longer be found.
const QString kMain = QStringLiteral("Main");
const QString kPresets = QStringLiteral("SearchPresets");

} // namespace

TSearchDlg::TSearchDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TSearchDlg)
{
    ui->setupUi(this);
    SetDialogStyle(this);
    ApplyGuideLinks(this);
    // textChanged also fires for setText from code, so filling in a tag or loading a preset
    // refreshes the request too. BrowserAppEd is left out because the request does not contain it.
    for (QLineEdit* edit : {ui->SearchURLEd, ui->SearchParamEd, ui->AlbumParamEd, ui->AlbumEd, ui->PerformerParamEd,
                            ui->PerformerEd, ui->TrackNameParamEd, ui->TrackNameEd, ui->ParameterSaparatorEd,
                            ui->ImgParamEd})
        connect(edit, &QLineEdit::textChanged, this, &TSearchDlg::onChange);
    // ImgSearchChk is absent because setupUi connects its slot by name; connecting it here as well
    // would rebuild twice for each click.
    for (QCheckBox* box : {ui->AlbumChk, ui->ArtistChk, ui->TrackChk})
        connect(box, &QCheckBox::stateChanged, this, &TSearchDlg::onChkStateChanged);
    connect(ui->SearchEnginePresetCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TSearchDlg::onCurrentIndexChanged_SearchEnginePresetCmb);
    // Return in the box adds no item, so every item has its preset.
    ui->SearchEnginePresetCmb->setInsertPolicy(QComboBox::NoInsert);
    // The editors stay disabled until presets are loaded or a first preset name is typed.
    SearchEngineWidgetsEnable(false);
}

TSearchDlg::~TSearchDlg()
{
    // The check boxes must be read before ui is deleted. Only these three keys are written, so the
    // presets in the same group stay as they are, and without a file name nothing is stored.
    if (!mSearchEngineFileName.isEmpty()) {
        QSettings store(mSearchEngineFileName, QSettings::IniFormat);
        store.beginGroup(kMain);
        store.setValue(QStringLiteral("AlbumChk"), ui->AlbumChk->isChecked());
        store.setValue(QStringLiteral("ArtistChk"), ui->ArtistChk->isChecked());
        store.setValue(QStringLiteral("TrackChk"), ui->TrackChk->isChecked());
        store.endGroup();
        store.sync();
    }
    delete ui;
}

// A changed text fires onChange and so refreshes the request; SetPerformer and SetTrackName work
// the same way. Loading a preset leaves these three tag editors alone, so tags set before
// GetSearchRequest survive it.
void TSearchDlg::SetAlbumName(QString text)
{
    ui->AlbumEd->setText(text);
}

void TSearchDlg::SetPerformer(QString text)
{
    ui->PerformerEd->setText(text);
}

void TSearchDlg::SetTrackName(QString text)
{
    ui->TrackNameEd->setText(text);
}

// Blocks in exec() until the dialog closes. `browser` is filled whenever a preset is selected,
// even if the result is false, so callers should look at the result first. It comes from the
// stored list, so a path edited in the dialog counts only after a save.
bool TSearchDlg::GetSearchRequest(QString& request, QString& browser)
{
    request.clear();
    browser.clear();
    ReadSearchPreset();
    exec();
    const int index = ui->SearchEnginePresetCmb->currentIndex();
    if (index >= 0 && index < mSearchEngines.size())
        browser = mSearchEngines.at(index).WebBrowserPathName;
    request = mSearchRequest;
    return !request.isEmpty();
}

void TSearchDlg::ReadSearchPreset()
{
    QSettings store(mSearchEngineFileName, QSettings::IniFormat);
    store.beginGroup(kMain);
    ui->AlbumChk->setChecked(store.value(QStringLiteral("AlbumChk"), false).toBool());
    ui->ArtistChk->setChecked(store.value(QStringLiteral("ArtistChk"), false).toBool());
    ui->TrackChk->setChecked(store.value(QStringLiteral("TrackChk"), false).toBool());
    // A missing array gives a count of 0, which leaves the box empty and the editors as they were.
    const int count = store.beginReadArray(kPresets);
    mSearchEngines.clear();
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        TSearchEngine e;
        e.Name = store.value(QStringLiteral("Name")).toString();
        e.WebBrowserPathName = store.value(QStringLiteral("WebBrowserPathName")).toString();
        e.SearchURL = store.value(QStringLiteral("SearchURL")).toString();
        e.SearchParam = store.value(QStringLiteral("SearchParam")).toString();
        e.ParamSeparator = store.value(QStringLiteral("ParamSeparator")).toString();
        e.AlbumNameParam = store.value(QStringLiteral("AlbumNameParam")).toString();
        e.TrackNameParam = store.value(QStringLiteral("TrackNameParam")).toString();
        e.PerformerParam = store.value(QStringLiteral("PerformerParam")).toString();
        e.ImgParam = store.value(QStringLiteral("ImgParam")).toString();
        mSearchEngines.append(e);
    }
    store.endArray();
    // The list is complete before the box is filled, because adding the first item to an empty box
    // selects it and at once runs the index handler, which reads mSearchEngines.
    ui->SearchEnginePresetCmb->clear();
    for (const TSearchEngine& e : std::as_const(mSearchEngines))
        ui->SearchEnginePresetCmb->addItem(e.Name);
    store.endGroup();
    if (!mSearchEngines.isEmpty())
        SearchEngineWidgetsEnable(true);
}

// Reads the editors rather than the stored preset, so unsaved edits already show in the request.
QString TSearchDlg::QueryFromInterface()
{
    TSearchRequestParts parts;
    parts.SearchURL = ui->SearchURLEd->text();
    parts.SearchParam = ui->SearchParamEd->text();
    parts.Separator = ui->ParameterSaparatorEd->text();
    parts.PerformerParam = ui->PerformerParamEd->text();
    parts.AlbumParam = ui->AlbumParamEd->text();
    parts.TrackParam = ui->TrackNameParamEd->text();
    parts.ImgParam = ui->ImgParamEd->text();
    parts.Performer = ui->PerformerEd->text();
    parts.Album = ui->AlbumEd->text();
    parts.Track = ui->TrackNameEd->text();
    parts.UsePerformer = ui->ArtistChk->isChecked();
    parts.UseAlbum = ui->AlbumChk->isChecked();
    parts.UseTrack = ui->TrackChk->isChecked();
    parts.UseImage = ui->ImgSearchChk->isChecked();
    return ComposeSearchRequest(parts);
}

QString TSearchDlg::ReplaceSymbInQueryParameter(QString text)
{
    return EncodeQueryValue(text);
}

void TSearchDlg::SearchEngineWidgetsEnable(bool enable)
{
    // The casts give the list one element type, since it mixes line edits with a button. The check
    // boxes and RequestEd are not in it and stay usable without a preset.
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->BrowserAppEd), static_cast<QWidget*>(ui->SelBrowserAppBt),
          static_cast<QWidget*>(ui->SearchURLEd), static_cast<QWidget*>(ui->SearchParamEd),
          static_cast<QWidget*>(ui->AlbumParamEd), static_cast<QWidget*>(ui->AlbumEd),
          static_cast<QWidget*>(ui->PerformerParamEd), static_cast<QWidget*>(ui->PerformerEd),
          static_cast<QWidget*>(ui->TrackNameParamEd), static_cast<QWidget*>(ui->TrackNameEd),
          static_cast<QWidget*>(ui->ParameterSaparatorEd), static_cast<QWidget*>(ui->ImgParamEd)})
        widget->setEnabled(enable);
}

// Replaces the whole text, so anything typed by hand into RequestEd is lost at the next change of
// an editor or check box.
void TSearchDlg::Rebuild()
{
    ui->RequestEd->setPlainText(QueryFromInterface());
}

void TSearchDlg::onChange(const QString& text)
{
    Q_UNUSED(text);
    Rebuild();
}

void TSearchDlg::onChkStateChanged(int state)
{
    Q_UNUSED(state);
    Rebuild();
}

void TSearchDlg::on_ImgSearchChk_stateChanged(int state)
{
    Q_UNUSED(state);
    Rebuild();
}

// Loads the preset at `index` into the editors. An index of -1, as after the last item is removed,
// only clears mCurrentPresetName and leaves the editors' text in place.
void TSearchDlg::onCurrentIndexChanged_SearchEnginePresetCmb(int index)
{
    if (index >= 0 && index < mSearchEngines.size()) {
        mCurrentPresetName = ui->SearchEnginePresetCmb->currentText();
        const TSearchEngine& e = mSearchEngines.at(index);
        ui->SearchURLEd->setText(e.SearchURL);
        ui->BrowserAppEd->setText(e.WebBrowserPathName);
        ui->SearchParamEd->setText(e.SearchParam);
        ui->ParameterSaparatorEd->setText(e.ParamSeparator);
        ui->AlbumParamEd->setText(e.AlbumNameParam);
        ui->TrackNameParamEd->setText(e.TrackNameParam);
        ui->PerformerParamEd->setText(e.PerformerParam);
        ui->ImgParamEd->setText(e.ImgParam);
        // setText fires no signal when the text is unchanged, so without this call a switch
        // between equal presets would keep a hand-edited request.
        Rebuild();
    } else if (!mCurrentPresetName.isEmpty()) {
        mCurrentPresetName.clear();
    }
}

void TSearchDlg::on_SearchEngineMenuBt_clicked()
{
    QMenu menu(tr("Search Engine Management"), this);
    QAction* add = menu.addAction(tr("Add search preset"));
    QAction* duplicate = menu.addAction(tr("Duplicate search preset"));
    QAction* remove = menu.addAction(tr("Delete search preset"));
    QAction* save = menu.addAction(tr("Save search preset"));
    connect(add, &QAction::triggered, this, &TSearchDlg::onAddSearchPresetTriggered);
    connect(duplicate, &QAction::triggered, this, &TSearchDlg::onDuplicateSearchPresetTriggered);
    connect(remove, &QAction::triggered, this, &TSearchDlg::onDelSearchPresetTriggered);
    connect(save, &QAction::triggered, this, &TSearchDlg::onSaveSearchPresetTriggered);
    // exec() blocks until the menu closes, which keeps the local menu and its actions alive while
    // the chosen slot runs.
    menu.exec(ui->SearchEngineMenuBt->mapToGlobal(QPoint(0, 0)));
}

void TSearchDlg::onAddSearchPresetTriggered(bool checked)
{
    Q_UNUSED(checked);
    TSearchEngine e;
    e.Name = QStringLiteral("New preset");
    // Appended before addItem, because an item added to an empty box becomes current at once and
    // its handler needs the entry. Selecting the new item then blanks the preset editors; nothing
    // is written to the file yet.
    mSearchEngines.append(e);
    ui->SearchEnginePresetCmb->addItem(e.Name);
    ui->SearchEnginePresetCmb->setCurrentIndex(ui->SearchEnginePresetCmb->count() - 1);
}

void TSearchDlg::onDuplicateSearchPresetTriggered(bool checked)
{
    Q_UNUSED(checked);
    const int index = ui->SearchEnginePresetCmb->currentIndex();
    TSearchEngine e;
    // Copies the stored entry, so edits not yet saved are not in the duplicate. With nothing
    // selected the result is a blank "New preset".
    if (index >= 0 && index < mSearchEngines.size())
        e = mSearchEngines.at(index);
    e.Name = index < 0 ? QStringLiteral("New preset") : tr("Copy of ") + ui->SearchEnginePresetCmb->currentText();
    mSearchEngines.append(e);
    ui->SearchEnginePresetCmb->addItem(e.Name);
    ui->SearchEnginePresetCmb->setCurrentIndex(ui->SearchEnginePresetCmb->count() - 1);
}

void TSearchDlg::onDelSearchPresetTriggered(bool checked)
{
    Q_UNUSED(checked);
    const int index = ui->SearchEnginePresetCmb->currentIndex();
    if (index < 0)
        return;
    // The list shrinks first because removeItem selects a neighbour and runs the index handler.
    // With A, B and C, removing B at 1 makes C current at 1, and the handler must already find C
    // there. The file keeps B until the next save.
    if (index < mSearchEngines.size())
        mSearchEngines.removeAt(index);
    ui->SearchEnginePresetCmb->removeItem(index);
}

void TSearchDlg::onSaveSearchPresetTriggered(bool checked)
{
    Q_UNUSED(checked);
    SaveAt(ui->SearchEnginePresetCmb->currentIndex());
}

// Handles three cases: a valid index updates that preset, a name typed while no presets exist
// creates the first one, and anything else shows a message and writes nothing.
void TSearchDlg::SaveAt(int index)
{
    QComboBox* box = ui->SearchEnginePresetCmb;
    if (index < 0) {
        const QString typed = box->currentText();
        // With presets present but none selected, it is unclear which one is meant, so the user is
        // asked to choose.
        if (typed.isEmpty() || !mSearchEngines.isEmpty()) {
            QMessageBoxCustom warning(QMessageBox::Warning, QStringLiteral("gen"), tr("Add or select search preset"),
                                      QMessageBox::Ok, this);
            warning.exec();
            return;
        }
        TSearchEngine e;
        e.Name = typed;
        mSearchEngines.append(e);
        // The editors keep what the user typed: the new item loads nothing.
        disconnect(box, nullptr, this, nullptr);
        box->addItem(typed);
        box->setCurrentIndex(0);
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &TSearchDlg::onCurrentIndexChanged_SearchEnginePresetCmb);
        connect(box, &QComboBox::editTextChanged, this, &TSearchDlg::on_SearchEnginePresetCmb_editTextChanged);
        index = 0;
    }
    if (index >= mSearchEngines.size()) {
        QMessageBoxCustom error(QMessageBox::Critical, QStringLiteral("gen"), tr("Error: Can't save."), QMessageBox::Ok,
                                this);
        error.exec();
        return;
    }
    TSearchEngine& e = mSearchEngines[index];
    // The name comes from the box's edit field, so typing over a selected name and saving renames
    // the preset.
    e.Name = box->currentText();
    e.WebBrowserPathName = ui->BrowserAppEd->text();
    e.SearchURL = ui->SearchURLEd->text();
    e.SearchParam = ui->SearchParamEd->text();
    e.ParamSeparator = ui->ParameterSaparatorEd->text();
    e.AlbumNameParam = ui->AlbumParamEd->text();
    e.TrackNameParam = ui->TrackNameParamEd->text();
    e.PerformerParam = ui->PerformerParamEd->text();
    e.ImgParam = ui->ImgParamEd->text();

    QSettings store(mSearchEngineFileName, QSettings::IniFormat);
    store.beginGroup(kMain);
    // The old array goes first, since a shorter list would leave stale entries behind: after three
    // presets, saving two would keep the third one's keys. The whole list is then written, so
    // earlier additions and deletions are stored too, while the check states in this group are
    // untouched.
    store.remove(kPresets);
    store.beginWriteArray(kPresets, int(mSearchEngines.size()));
    for (int i = 0; i < mSearchEngines.size(); ++i) {
        store.setArrayIndex(i);
        const TSearchEngine& p = mSearchEngines.at(i);
        store.setValue(QStringLiteral("Name"), p.Name);
        store.setValue(QStringLiteral("WebBrowserPathName"), p.WebBrowserPathName);
        store.setValue(QStringLiteral("SearchURL"), p.SearchURL);
        store.setValue(QStringLiteral("SearchParam"), p.SearchParam);
        store.setValue(QStringLiteral("ParamSeparator"), p.ParamSeparator);
        store.setValue(QStringLiteral("AlbumNameParam"), p.AlbumNameParam);
        store.setValue(QStringLiteral("TrackNameParam"), p.TrackNameParam);
        store.setValue(QStringLiteral("PerformerParam"), p.PerformerParam);
        store.setValue(QStringLiteral("ImgParam"), p.ImgParam);
    }
    store.endArray();
    store.endGroup();
    store.sync();
}

void TSearchDlg::on_SearchEnginePresetCmb_editTextChanged(const QString& text)
{
    // Lets the user fill in a first preset by typing its name. Once the list holds an entry this
    // does nothing, so selecting or renaming presets never changes the enabled state here.
    if (mCurrentPresetName.isEmpty() && !text.isEmpty() && mSearchEngines.isEmpty())
        SearchEngineWidgetsEnable(true);
}

void TSearchDlg::on_SelBrowserAppBt_clicked()
{
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Cancelling keeps the current path. A new path belongs to the preset only once it is saved.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ui->BrowserAppEd->setText(dialog.selectedFiles().first());
}

void TSearchDlg::on_FindBt_clicked()
{
    // Taken from RequestEd instead of being composed again, so the user's corrections by hand are
    // kept. An empty text makes GetSearchRequest return false.
    mSearchRequest = ui->RequestEd->toPlainText();
    close();
}

void TSearchDlg::on_CloseBt_clicked()
{
    // Leaves mSearchRequest alone, so without an earlier Find GetSearchRequest returns false.
    close();
}
