/*
 * Carries settings between the window and a settings store, and runs the dialogs that change or
 * reset them. Reading and writing both start from a snapshot of the widgets and members: a read
 * lets the store overwrite the snapshot and puts it back into the window, a write hands it on
 * together with mSettings. An empty path stands for the user's native store; a named file leaves
 * geometry, fonts, skin and language alone. mSettingsStore is shared by reading, writing and
 * resetting, and is deleted and nulled around each use. mSettingsLocked makes writes do nothing
 * after a reset, until the settings dialog is opened again.
 */
#include "app/window/mainwindow.h"

#include "app/settings/settingsstore.h"
#include "app/settings/tsettingsdialog.h"
#include "app/window/qmessageboxcustom.h"
#include "containers/tlogfilemltthread.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>

#include <algorithm>

// The window's side of the settings store: what the store keeps of the
// widgets and members goes into a TStoreWindowState and comes back from it;
// settingsstore.cpp decides every value.

namespace {

// A stored font's text form: empty, a font, or a text QFont refuses.
enum class TStoredFont { Empty, Valid, Refused };

// Empty and Refused stay apart because ReadSettings answers both with a widget's current font, but
// asks for a new font fitting only when nothing was stored.
TStoredFont ParseFont(const QString& text, QFont& font)
{
    if (text.isEmpty())
        return TStoredFont::Empty;
    return font.fromString(text) ? TStoredFont::Valid : TStoredFont::Refused;
}

} // namespace

// Also the starting point of a read: fields the store does not supply keep the values taken here,
// so a new field of TStoreWindowState has to be filled here as well.
TStoreWindowState MainWindow::StoreStateFromWindow()
{
    TStoreWindowState state;
    state.WinGeometry = mWinGeometry;
    state.CDDatabaseWinGeometry = mCDDatabaseWinGeometry;
    state.MainWinSplitter = ui->MainSplitter->saveState();
    state.LevelsTableHeaders = ui->LevelsTable->horizontalHeader()->saveState();
    state.MainWinFileTable = ui->InFilesList->horizontalHeader()->saveState();
    state.TargetDir = ui->DestDirEd->text();
    state.ButtonsFont = mButtonsFont.toString();
    state.TableFont = mTableFont.toString();
    state.Skin = mSkinName;
    state.MaxCPUCoresUsed = mMaxCPUCoresUsed;
    state.IdealThreadCount = mIdealThreadCount;
    state.ThreadCount = mThreadCount;
    state.TrueGapless = ui->GaplessAlbChk->isChecked();
    state.MergeOutput = ui->MergeOutputCmb->currentIndex();
    state.Bext = mBextTemplate;
    state.BWFProcessCode = mBWFProcessCode;
    state.BWFEnabled = mBWFEnabled;
    state.BWFCreate = mBWFCreate;
    state.BWFRewrite = mBWFRewrite;
    state.LevAdjMethod = ui->LevAdjMethodCmb->currentIndex();
    state.LevAdjDomain = ui->LevAdjDomainCmb->currentIndex();
    state.NormNoOverload = ui->NormNoOverloadChk->isChecked();
    state.CorrPeakNoOverload = ui->CorrPeakNoOverloadChk->isChecked();
    // The writer stores this text and not the number. cleanText leaves out prefix and suffix,
    // which the reader's locale conversion would refuse.
    state.LevelNormText = ui->VolumeEd5->cleanText();
    state.LevelNorm = ui->VolumeEd5->value();
    return state;
}

bool MainWindow::CreateSettings(QString Path)
{
    mSettingsStore = NewSettingsStore(Path, this);
    return mSettingsStore != nullptr;
}

bool MainWindow::ReadSettings(TSettings& Settings, QString Path)
{
    // WriteSettings may run inside this method and uses the same member, so every path deletes and
    // nulls it together; a second delete then meets a null pointer.
    delete mSettingsStore;
    mSettingsStore = nullptr;
    if (!CreateSettings(Path))
        return false;
    const bool native = Path.isEmpty();

    TStoreReadContext context;
    context.IdealThreadCount = QThread::idealThreadCount();
    context.LocaleName = QLocale::system().name();
    context.MergeOutputCount = ui->MergeOutputCmb->count();
    context.ProcessPriorCount = ui->ProcessPriorCmb->count();
    context.DefaultSkin = mDefaultSkinFile;
    context.LevelLocale = ui->VolumeEd5->locale();
    context.LevelMin = ui->VolumeEd5->minimum();
    context.LevelMax = ui->VolumeEd5->maximum();
    context.CacheFolder = [] { return GetCachPathStatic(); };
    context.DataFolder = [] { return GetDataLocationPath(); };

    // Taken before the store is read, so that a key the store lacks, or a native key in a named
    // file, gives back what the window already shows.
    TStoreWindowState state = StoreStateFromWindow();
    const TStoreReadResult result = ReadSettingsStore(*mSettingsStore, native, Settings, state, context);

    if (native) {
        mWinGeometry = state.WinGeometry;
        mNoStoredGeometry = mWinGeometry.isEmpty();
        // An empty byte array means the key was missing. Skipping the restore keeps the layout the
        // widgets have now; the same test guards the two headers and the splitter.
        if (!mWinGeometry.isEmpty())
            restoreGeometry(mWinGeometry);
        if (!state.LevelsTableHeaders.isEmpty())
            ui->LevelsTable->horizontalHeader()->restoreState(state.LevelsTableHeaders);
        if (!state.MainWinFileTable.isEmpty())
            ui->InFilesList->horizontalHeader()->restoreState(state.MainWinFileTable);
        if (!state.MainWinSplitter.isEmpty())
            ui->MainSplitter->restoreState(state.MainWinSplitter);
        mCDDatabaseWinGeometry = state.CDDatabaseWinGeometry;
    }
    ui->DestDirEd->setText(state.TargetDir);
    ui->SaveStructDirBt->setChecked(Settings.TargetSaveStructDir);
    ui->SaveNameDirBt->setChecked(Settings.TargetSaveNameDir);
    DisplayDither();
    ui->DitherBt->setChecked(Settings.Dither);

    if (native) {
        mFitDefaultFonts = false;
        QFont font;
        // A missing font takes the window's font and requests a fitting through the two flags.
        // Text that QFont refuses takes the same font without that request. Either font being
        // absent is enough to set the flags.
        switch (ParseFont(state.ButtonsFont, font)) {
        case TStoredFont::Empty:
            mButtonsFont = this->font();
            mFontFitDone = false;
            mFitDefaultFonts = true;
            break;
        case TStoredFont::Valid:
            // As the first start's fitting left it: the buttons font goes
            // where SetButtonsFont puts it, not into the window's own font
            // (every other widget would shrink to the buttons' size).
            SetButtonsFont(font);
            break;
        case TStoredFont::Refused: mButtonsFont = this->font(); break;
        }
        QFont tableFont;
        switch (ParseFont(state.TableFont, tableFont)) {
        case TStoredFont::Empty:
            mTableFont = ui->InFilesList->font();
            mFontFitDone = false;
            mFitDefaultFonts = true;
            break;
        case TStoredFont::Valid: SetTableFont(tableFont); break;
        case TStoredFont::Refused: mTableFont = ui->InFilesList->font(); break;
        }
        mSkinName = state.Skin;
        LoadLanguage();
    }

    ui->ProcessPriorCmb->setCurrentIndex(Settings.ProcessingPriority);
    ui->GaplessAlbChk->setChecked(state.TrueGapless);
    // The reader returns 0 even for an empty combo, so the index is checked again: with no items 0
    // < 0 fails and -1 selects nothing.
    ui->MergeOutputCmb->setCurrentIndex(state.MergeOutput < ui->MergeOutputCmb->count() ? state.MergeOutput : -1);
    mIdealThreadCount = state.IdealThreadCount;
    mThreadCount = state.ThreadCount;
    mMaxCPUCoresUsed = state.MaxCPUCoresUsed;

    mBextTemplate = state.Bext;
    mBWFProcessCode = state.BWFProcessCode;
    mBWFEnabled = state.BWFEnabled;
    mBWFCreate = state.BWFCreate;
    mBWFRewrite = state.BWFRewrite;
    // The two method indexes wait in members and do not go to their combos here, while the check
    // boxes and the level are set at once. Without SaveLNorm the window keeps its current level
    // choices.
    if (Settings.SaveLNorm) {
        mStoredLevAdjMethod = state.LevAdjMethod;
        mStoredLevAdjDomain = state.LevAdjDomain;
        ui->CorrPeakNoOverloadChk->setChecked(state.CorrPeakNoOverload);
        ui->NormNoOverloadChk->setChecked(state.NormNoOverload);
        ui->VolumeEd5->setValue(state.LevelNorm);
    }

    // Saves to the native store, not back into the file just read. WriteSettings nulls
    // mSettingsStore, so the delete that follows is harmless.
    if (!native && result.Rewrite)
        WriteSettings(QString());
    delete mSettingsStore;
    mSettingsStore = nullptr;
    return true;
}

bool MainWindow::WriteSettings(QString Path)
{
    // Reports success although nothing is written: after a reset the skipped save is intended, and
    // callers must not take it for a failure.
    if (mSettingsLocked)
        return true;
    delete mSettingsStore;
    mSettingsStore = nullptr;
    if (!CreateSettings(Path) || !mSettingsStore)
        return false;
    TStoreWindowState state = StoreStateFromWindow();
    // Before the first show the window's live geometry is not yet the user's, so the snapshot's
    // stored geometry is written back instead.
    if (!mFirstShowPending)
        state.WinGeometry = saveGeometry();
    const bool saved = WriteSettingsStore(*mSettingsStore, Path.isEmpty(), mSettings, state, mFirstShowPending);
    QThread::msleep(200);
    gGeneralLog.WriteMessDate(QStringLiteral("Settings write end"));
    delete mSettingsStore;
    mSettingsStore = nullptr;
    return saved;
}

void MainWindow::LoadLanguage()
{
    // The program's translations lie in its share folder once installed and
    // beside the program in a build; the toolkit's where Qt keeps its own.
    LoadTranslations(mTranslator, mQtTranslator, mSettings.Language, TranslationFolders(),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

// The order counts: LoadTranslations stops at the first folder that holds the language's file, so
// an installed translation wins over one beside the program.
QStringList MainWindow::TranslationFolders()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    return {programDir + QStringLiteral("/../share/tarnwell/translations"),
            programDir + QStringLiteral("/translations")};
}

void MainWindow::on_SettingsBt_clicked()
{
    ShowSettings(0);
    // There is no real event behind this call, so resizeEvent must not dereference its argument.
    resizeEvent(nullptr);
    SetISOMode();
    ShowSettingsInStatus();
}

void MainWindow::on_SettingsProxy()
{
    on_SettingsBt_clicked();
}

void MainWindow::SetConvThreadCountNew(int index)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With an ideal count of 10, an index of 12 gives 10 and -1 gives 0.
    mMaxCPUCoresUsed = std::clamp(index, 0, std::max(0, mIdealThreadCount));
}

void MainWindow::ShowSettings(int tab)
{
    // Lifts the lock a reset leaves behind; otherwise the WriteSettings call below would return
    // without saving the accepted choices.
    mSettingsLocked = false;
    const QString language = mSettings.Language;
    TSettingsDialog dialog(this);
    dialog.SetActiveTab(tab);
    dialog.setModal(true);
    dialog.exec();

    if (dialog.mAccepted) {
        SetISOMode();
        SetSkin();
        ReloadOutFormatsKeepingChoices();
        for (TMetaTagEditor& editor : mMetaTagEditors) {
            editor.SetMaxWidth(mSettings.MtDataArtworkMaxWidth);
            editor.SetMaxHeight(mSettings.MtDataArtworkMaxHeight);
        }
        WriteSettings(QString());
        // Compared with the copy taken before the dialog ran. A change loads the new translations
        // at once and still asks for a restart through the flag tested below.
        if (mSettings.Language != language) {
            LoadLanguage();
            dialog.mRestartRequired = true;
        }
    }
    // Tested outside the accepted branch, so a flag the dialog sets itself counts even without
    // acceptance. A restart takes precedence over an update check, and it only closes the window;
    // the user starts the program again.
    if (dialog.mRestartRequired) {
        QMessageBoxCustom box(QMessageBox::NoIcon, tr("Restart software"), tr("Please restart the software."),
                              QMessageBox::Ok, this);
        box.exec();
        onLogMessageNative(QStringLiteral("Wx9813221h"), QDateTime::currentDateTime());
        close();
    } else if (dialog.mCheckUpdateRequested) {
        mUserUpdateCheck = true;
        StartUpdate();
    }
}

void MainWindow::on_ResetSettings()
{
    QMessageBoxCustom box(QMessageBox::Critical, tr("WARNING: Reset all settings"),
                          tr("WARNING: Codecs will not reset, but re-downloading may be asked.<br /><span "
                             "style=\"color:#FF0000;\">DO YOU WANT RESET ALL SETTINGS?</span>"),
                          QMessageBox::Yes | QMessageBox::No, nullptr);
    box.setTextFormat(Qt::RichText);
    if (box.exec() == QMessageBox::No)
        return;
    delete mSettingsStore;
    mSettingsStore = nullptr;
    if (!CreateSettings(QString()))
        return;
    mSettingsStore->clear();
    delete mSettingsStore;
    mSettingsStore = nullptr;
    // Must be set before close(), so that a WriteSettings call on the way out cannot fill the
    // cleared store again with the values still in memory.
    mSettingsLocked = true;
    onLogMessageNative(QStringLiteral("Wx1271705h"), QDateTime::currentDateTime());
    close();
}
