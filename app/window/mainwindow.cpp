/*
 * Brings up the main window from its form, keeps its choices through a language change and takes
 * it down again. The constructor works in stages that build on each other: codec tables on disk,
 * stored settings, translated texts, the worker pool with its progress bars, then the lists and
 * choices restored from those settings. mSettings carries the stored choices between the stages,
 * and mConstructed marks their end, which changeEvent waits for. When a progress bar cannot be
 * made, the constructor stops part of the way, and the destructor still runs on what exists by
 * then.
 */
#include "app/window/mainwindow.h"

#include "platform/net/networkaccess.h"
#include "platform/net/tdownloadfile.h"
#include "app/tools/tupdater.h"
#include "app/window/accessiblenames.h"
#include "app/window/desktopentry.h"
#include "app/window/guidelinks.h"
#include "app/window/tfocusframe.h"
#include "app/window/windowkeyboard.h"
#include "buildconfig/tarnwellbuildconfig.h"
#include "containers/tlogfilemltthread.h"
#include "engine/records/tfilemeasurements.h"
#include "engine/tconvthread.h"
#include "platform/nativeshortcuts.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>

QString MainWindow::mCachPathStatic;
QString MainWindow::mDataLocationPathStatic;
QString MainWindow::mOutAsInputText;

namespace {

// The ID3v1 genre names by genre number, 0 to 79, spelled as in that table.
const char* const kId3v1Genres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock"};
static_assert(std::size(kId3v1Genres) == 80, "ID3v1 names genres 0 to 79");

// The position in the returned list is the genre number, so the order must stay that of the table:
// entry 0 is "Blues" and entry 79 is "Hard Rock".
QStringList Id3v1Genres()
{
    QStringList genres;
    genres.reserve(int(std::size(kId3v1Genres)));
    for (const char* genre : kId3v1Genres)
        genres.append(QString::fromLatin1(genre));
    return genres;
}

// A template copied out of the resources keeps their read-only mode; the
// copy is the user's table and must be writable.
void CopyWritable(const QString& from, const QString& to)
{
    if (QFile::copy(from, to))
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
}

// The pool always has this many slots; the user's cores choice limits how
// many of them run at once.
constexpr int kThreadSlots = 10;

} // namespace

// The constructor makes its pool bars through this pointer, so a different maker has to be set
// before a window is created. What the maker throws is caught there and ends in FailConstruction.
QProgressBar* (*MainWindow::sCreatePoolProgressBar)(QWidget* Parent) = [](QWidget* Parent) {
    return new QProgressBar(Parent);
};

// The early return after a failed bar skips the later connections, the setting of mConstructed and
// the scheduling of ShowWin; mConstructionError then holds the reason.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    ui = new Ui_MainWindow;
    ui->setupUi(this);
    // The form names its shortcuts and guide pages as designed; this system
    // reads them with its own modifiers and the build's guide host.
    ApplyNativeShortcuts(this);
    ApplyGuideLinks(this);
    gGeneralLog.WriteMessDate(QStringLiteral("UI initialized"));

    mDownloadFile = new TDownloadFile(gNetworkAccessManager, this);
    for (QWidget* preset : {static_cast<QWidget*>(ui->PresetFrame), static_cast<QWidget*>(ui->PresetFav0_Bt),
                            static_cast<QWidget*>(ui->PresetFav1_Bt), static_cast<QWidget*>(ui->PresetFav2_Bt),
                            static_cast<QWidget*>(ui->PresetFav3_Bt), static_cast<QWidget*>(ui->PresetMenuBt)})
        preset->hide();
    mUpdater = new TUpdater(gNetworkAccessManager, this);

    mDefaultSkinFile = QStringLiteral(":/new/prefix1/styles/style al.qss");
    mHoldCodecDownloads = true;
    mHandleTabChange = true;
    mDataLocationPathStatic.clear();

    RegisterQueuedTypes();

    ui->ProgressDescLb->hide();
    ui->ProgressTimeLb->hide();
    ui->ProgressDescCloseBt->hide();

    const QString title = QStringLiteral("Tarnwell") + QStringLiteral(" v.") + tr(kTarnwellVersion);
    setWindowTitle(title);
    onLogMessage(title, QDateTime::currentDateTime());
    onLogMessage(QStringLiteral("Qt version: ") + QString::number(QT_VERSION_MAJOR) + QLatin1Char('.')
                     + QString::number(QT_VERSION_MINOR) + QLatin1Char('.') + QString::number(QT_VERSION_PATCH),
                 QDateTime::currentDateTime());

    ui->LevAdjLb->hide();
    ui->LevAdjMethodCmb->hide();
    ui->LevAdjDomainCmb->hide();
    ui->RightTab->setCurrentIndex(0);
    for (QWidget* volume : {static_cast<QWidget*>(ui->VolumeLb5), static_cast<QWidget*>(ui->VolumeSlider5),
                            static_cast<QWidget*>(ui->VolumeEd5), static_cast<QWidget*>(ui->ResetVolumeBt5),
                            static_cast<QWidget*>(ui->VolumeLb), static_cast<QWidget*>(ui->VolumeSlider),
                            static_cast<QWidget*>(ui->VolumeEd), static_cast<QWidget*>(ui->ResetVolumeBt)})
        volume->setEnabled(false);
    ui->ProcessPriorCmb->hide();
    ui->PauseBt->hide();
    ui->PauseBt->setChecked(false);
    ui->PauseBt->setText(QStringLiteral("Pause"));

    mConvertRunning = false;
    mPaused = false;
    mStoppedForDiskSpace = false;
    mCodecDownloadAsked = false;
    mCodecDownloadDone = false;
    mExtInModified = false;
    mExtOutModified = false;
    ConnectDownloadFile();

    gGeneralLog.WriteMessDate(QStringLiteral("Dialogs initialization beg"));
    gGeneralLog.WriteMessDate(QStringLiteral("Dialogs initialization end"));
    setAcceptDrops(true);

    // The codec tables: an old name moves to the new one, a missing table
    // starts from its template.
    gGeneralLog.WriteMessDate(QStringLiteral("Ext 1"));
    // QFile::rename does not overwrite. When both names exist the newer table stays in use and the
    // old file is left where it is.
    if (QFile::exists(GetExtOutIniFileNameObsolete()))
        QFile::rename(GetExtOutIniFileNameObsolete(), GetExtOutIniFileName());
    gGeneralLog.WriteMessDate(QStringLiteral("Ext 2"));
    // Has to follow the rename: a template copied first would occupy the new name, and the user's
    // old table could no longer move there.
    if (!QFile::exists(GetExtOutIniFileName()))
        CopyWritable(GetExtOutIniTemplateFileName(), GetExtOutIniFileName());
    gGeneralLog.WriteMessDate(QStringLiteral("Ext 3"));
    if (!QFile::exists(GetExtInIniFileName()))
        CopyWritable(GetExtInIniTemplateFileName(), GetExtInIniFileName());

    gGeneralLog.WriteMessDate(QStringLiteral("Set interface and control"));
    SetInputFileTableHeaders();
    ui->InFilesList->setAttribute(Qt::WA_MacShowFocusRect, false);
    ui->DestDirEd->setAttribute(Qt::WA_MacShowFocusRect, false);
    for (int page = 0; page < ui->FileAndInfoTab->count(); ++page) {
        ui->FileAndInfoTab->setCurrentIndex(page);
        ui->FileAndInfoTab->setAttribute(Qt::WA_MacShowFocusRect, false);
        ui->FileAndInfoTab->setFocusPolicy(Qt::NoFocus);
    }
    ui->FileAndInfoTab->setCurrentIndex(0);

    mBWFEnabled = false;
    mBWFCreate = false;
    mBWFRewrite = false;
    mSuppressMessages = false;

    CreateShortcutActions();

    mSettingsLocked = false;
    mMaxCPUCoresUsed = -1;

    gGeneralLog.WriteMessDate(QStringLiteral("Init settings"));
    gGeneralLog.WriteMessDate(QStringLiteral("Styles initialization"));
    MergeOutputCmbAssignItems();
    // Its items are longer than the form's width for it; the fonts fit it
    // again once they are applied.
    AdjustComboBoxItemWidth(ui->MergeOutputCmb);
    gGeneralLog.WriteMessDate(QStringLiteral("Read S"));

    mpLabel = new QLabel(ui->statusBar);
    mpLabel->setObjectName(QStringLiteral("mpLabel"));
    mpLabel->setMaximumWidth(100);
    ui->statusBar->addWidget(mpLabel, 0);

    ui->CorrPeakNoOverloadChk->setChecked(true);

    // Fills mSettings, so it comes before the status labels and RestoreOutputChoices, which show
    // or apply the stored options, and before the translated texts, which need the chosen
    // language.
    ReadSettings(mSettings, QString());
    // The pool always has its ten slots, whatever the reader found.
    if (mThreadCount != kThreadSlots)
        mThreadCount = kThreadSlots;

    BuildTranslatedTexts();

    InstallDesktopEntry();

    // The eleven switches, shown with the options just read.
    CreateStatusLabels();
    // A stored buttons font was applied before the switches existed; they
    // take it as the first start's fitting gives it to them.
    if (!mFitDefaultFonts)
        SetFontButtonsChild(ui->statusBar->children(), mButtonsFont);

    CreateMenus();

    gGeneralLog.WriteMessDate(QStringLiteral("Clear Cashe"));
    ClearCacheDir();

    gGeneralLog.WriteMessDate(QStringLiteral("Prepare e1"));
    mpLabel->setText(tr("Ready work"));
    mpLabel->setToolTip(tr("Ready work"));
    ui->progressAllBar->hide();
    gGeneralLog.WriteMessDate(QStringLiteral("Ctrl initialization"));

    // Both arrays get the same length, so one index from 0 to mThreadCount - 1 names a worker and
    // its slot.
    mConvThreads = new TConvThread[mThreadCount];
    mThreadSlots = new TThreadSlot[mThreadCount];
    // Owned here until it is installed on the label.
    auto barsLayout = std::make_unique<QVBoxLayout>();

    gGeneralLog.WriteMessDate(QStringLiteral("Prepare e2"));
    for (QWidget* hidden : {static_cast<QWidget*>(ui->ErrorTable), static_cast<QWidget*>(ui->RippingErrorsBt),
                            static_cast<QWidget*>(ui->RipHelpLb), static_cast<QWidget*>(ui->ErrorLedLb),
                            static_cast<QWidget*>(ui->PreEmphasisLedLb)})
        hidden->hide();
    ui->BrandLabel->setMaximumHeight(150);
    ui->BrandLabel->setScaledContents(true);
    ui->progressAllBar->setMaximumHeight(30);

    // The bars are children of BrandLabel from the start, but their layout is installed only after
    // the loop, when every bar exists. If the bar for i = 3 fails, slots 0 to 2 hold bars, the
    // layout is dropped and the constructor ends.
    for (int i = 0; i < mThreadCount; ++i) {
        ConnectWorker(i);
        QString error;
        try {
            mThreadSlots[i].ProgressBar = sCreatePoolProgressBar(ui->BrandLabel);
        } catch (const std::exception& exception) {
            error = QString::fromLocal8Bit(exception.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        if (!error.isEmpty()) {
            // The layout goes first: its items name bars that Destroy deletes.
            barsLayout.reset();
            FailConstruction(i, error);
            return;
        }
        barsLayout->addWidget(mThreadSlots[i].ProgressBar, 0);
        mThreadSlots[i].ProgressBar->hide();
    }

    gGeneralLog.WriteMessDate(QStringLiteral("Prepare e3"));
    barsLayout->setContentsMargins(0, 0, 0, 0);
    barsLayout->setSpacing(0);
    // setLayout takes ownership, so the pointer is released here; keeping it would delete the
    // layout twice.
    ui->BrandLabel->setLayout(barsLayout.release());
    QSizePolicy brandPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    brandPolicy.setVerticalStretch(50);
    ui->BrandLabel->setSizePolicy(brandPolicy);
    QSizePolicy allBarPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    allBarPolicy.setVerticalStretch(20);
    ui->progressAllBar->setSizePolicy(allBarPolicy);

    // setChecked does not emit clicked, so the slot is called directly to apply the stored choice,
    // and the button is then set to match.
    on_AndSubDirBt_clicked(mSettings.IncludeSubDirectories);
    ui->AndSubDirBt->setChecked(mSettings.IncludeSubDirectories);

    gGeneralLog.WriteMessDate(QStringLiteral("ExL initialization"));
    RestoreOutputChoices();

    MakeConnection(&mObsoleteFilesTimer, SIGNAL(timeout()), this, SLOT(onDeleteObsoleteFiles()), Qt::AutoConnection);
    mObsoleteFilesTimer.setInterval(60000);

    CheckCodecsForDownloading();

    onLogMessage(QStringLiteral("beg DataLocationList"), QDateTime::currentDateTime());
    onLogMessage(QStringLiteral("UserHomePath: ") + QDir::homePath(), QDateTime::currentDateTime());
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation))
        onLogMessage(folder, QDateTime::currentDateTime());
    onLogMessage(QStringLiteral("end DataLocationList"), QDateTime::currentDateTime());

    mMetaEditRow = -1;
    ui->MtEdFileNameSourceCmb->clear();
    ui->MtEdTrackSourceCmb->clear();
    ConnectPictureLabels();
    FillMetadataChoices();

    gGeneralLog.WriteMessDate(QStringLiteral("End initialization"));

    mDirScanActive = false;
    mConvertRunning = false;
    for (QWidget* volume : {static_cast<QWidget*>(ui->VolumeLb5), static_cast<QWidget*>(ui->VolumeSlider5),
                            static_cast<QWidget*>(ui->VolumeEd5), static_cast<QWidget*>(ui->ResetVolumeBt5)})
        volume->setEnabled(true);
    ManageTabs();
    for (QWidget* volume : {static_cast<QWidget*>(ui->VolumeLb), static_cast<QWidget*>(ui->VolumeSlider),
                            static_cast<QWidget*>(ui->VolumeEd), static_cast<QWidget*>(ui->ResetVolumeBt)})
        volume->hide();

    mLevelsMeasured = false;
    mLevelsApplied = false;
    mLevelValue_dB = -1000.0;
    LevelTableSetHeaders();
    AssingLevelControlLists();
    // The reader saw the stored method and domain before these lists had
    // items; they are chosen now, and the status bar shows them.
    RestoreStoredLevelChoices();
    ShowSettingsInStatus();

    ui->ChInvChk->hide();
    ui->ChInvChk->setEnabled(false);
    // Every start is a traditional one; the status bar follows the box.
    ui->GaplessAlbChk->setChecked(false);
    ui->GaplessAlbChk->setVisible(true);
    ui->GaplessAlbChk->setEnabled(true);
    ShowSettingsInStatus();
    ui->FileAndInfoTab->setCurrentIndex(0);
    ui->RightTab->setCurrentIndex(0);
    SetWindowKeyboardOrder(this, ui);
    NameToolkitButtons(this);
    NameWindowFields(ui);
    // Once is enough for the life of the window: the event filter it installs follows later tool
    // tip changes and added widgets. That is why changeEvent repeats the naming calls but not this
    // one.
    DescribeToolTipsPlainly(this);
    KeepWindowTextsWhole(ui);
    TFocusFrame::Install();

    ConnectInputWorkers();

    MakeConnection(&mLogTimer, SIGNAL(timeout()), this, SLOT(onLogToScreen()), Qt::AutoConnection);
    mLogTimer.setSingleShot(false);
    mLogTimer.start(5000);

    // Queued, so the slot runs from the event loop after the code that emitted the signal has
    // returned.
    MakeConnection(this, SIGNAL(sigStartBt_clicked()), this, SLOT(on_StartBt_clicked()), Qt::QueuedConnection);
    mUpdateCheckRunning = false;
    mUserUpdateCheck = false;
    ConnectUpdater();

    const int statistics = SearchTabByName(ui->RightTab, tr("Statistics"));
    if (statistics > 0)
        ui->RightTab->removeTab(statistics);

    ConnectMetadataScanner();
    ui->InFilesList->setContextMenuPolicy(Qt::CustomContextMenu);
    MakeConnection(ui->InFilesList, SIGNAL(customContextMenuRequested(QPoint)), this,
                   SLOT(slotCustomMenuRequested(QPoint)), Qt::AutoConnection);
    MakeConnection(this, SIGNAL(sigNotifyAboutProcessingComplete()), this, SLOT(onNotifyAboutProcessingComplete()),
                   Qt::AutoConnection);

    AppendShortcutsToButtons();

    // From here on changeEvent acts on language changes; earlier ones would meet lists and labels
    // that are not filled yet. The zero timer lets ShowWin run from the event loop, after the
    // constructor has returned.
    mConstructed = true;
    QTimer::singleShot(0, this, &MainWindow::ShowWin);
}

// Ends a construction that failed at the bar of the given slot. The slot is set to null first, so
// Destroy finds no pointer without a bar behind it. The message counts workers from 1: slot 0 is
// reported as worker 1. The destructor calls Destroy again later, so Destroy has to bear a second
// call on the same window.
void MainWindow::FailConstruction(int Slot, const QString& Error)
{
    mThreadSlots[Slot].ProgressBar = nullptr;
    mConstructionError = tr("The progress bar of worker %1 could not be created: %2").arg(Slot + 1).arg(Error);
    gGeneralLog.WriteMessDate(mConstructionError);
    Destroy();
}

// A queued signal copies its arguments by registered type, and Qt refuses to queue one it does not
// know. The constructor therefore calls this before it connects the workers; a new type sent
// across threads belongs here too.
void MainWindow::RegisterQueuedTypes()
{
    RegisterCuttedFilesMetaTypes();
    qRegisterMetaType<TDomainAlbumData>("TDomainAlbumData");
    qRegisterMetaType<TFileMeasurements>("TFileMeasurements");
    qRegisterMetaType<TMeasurements>("TMeasurements");
    qRegisterMetaType<TCDErrorDisplay>("TCDErrorDisplay");
}

void MainWindow::BuildTranslatedTexts()
{
    // After the settings read: the chosen language's translations are in.
    mHzText = tr(" Hz               ");
    mMHzText = tr("MHz");
    mOutAsInputText = tr("as input ");
    // Reads mHzText at each call, so that text must be set first. 44100 becomes "44100" followed
    // by the translated unit with its padding spaces.
    const auto rateText = [this](int hertz) { return QString::number(hertz) + mHzText; };
    mRateText44100 = rateText(44100);
    mRateText48000 = rateText(48000);
    mRateText88200 = rateText(88200);
    mRateText96000 = rateText(96000);
    mRateText176400 = rateText(176400);
    mRateText192000 = rateText(192000);
    mRateText352800 = rateText(352800);
    mRateText384000 = rateText(384000);
    mRateText705600 = rateText(705600);
    mRateText768000 = rateText(768000);
    mRateText1411200 = rateText(1411200);
    mRateText1536000 = rateText(1536000);
    // The DSD texts are put together from mMHzText in the same way: "D64 (2.8 " and "MHz" and the
    // closing part give "D64 (2.8 MHz)" with four spaces after it.
    mRateTextD64 = tr("D64 (2.8 ") + mMHzText + QStringLiteral(")    ");
    mRateTextD128 = tr("D128 (5.6 ") + mMHzText + QStringLiteral(")    ");
    mRateTextD256 = tr("D256 (11.3 ") + mMHzText + QStringLiteral(")    ");
    mRateTextD512 = tr("D512 (22.6 ") + mMHzText + QStringLiteral(")    ");
    mRateTextD1024 = tr("D1024 (45.2 ") + mMHzText + QStringLiteral(")    ");
    mOutputVolumeText = tr("Output file volume, dB");
    mTargetPeakText = tr("Target peak level, dB");
    mTargetAverageText = tr("Target average level, dB");
    mMsgCancelledByUser = tr("Cancelled by user");
    mDropPictureText = tr("Drop picture here");
    mFileNameCustomText = tr("Custom");
    mFileNameTrkText = tr("Trk#-name");
    mFileNameAllTrkText = tr("All trk#-name");
    mTrackCustomText = tr("Custom");
    mTrackAsFileText = tr("As file name");
    mTrackAllFileText = tr("All file name");
    mCommonCustomText = tr("Custom");
    mForAllText = tr("For all");
    mParametersTabName = tr("Parameters");
    mLevelsTabName = tr("Levels");
    mInfoTabName = tr("Your Info");
    ui->AlbumArtLb->setText(mDropPictureText);
}

// Runs at each start that gets this far, but logs only when an entry was written. If the system
// names no data folder, the path is empty and WriteDesktopEntryOnce does nothing.
void MainWindow::InstallDesktopEntry()
{
    const QString written = WriteDesktopEntryOnce(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                                  QCoreApplication::applicationFilePath(),
                                                  QStringLiteral(":/new/prefix1/TarnwellIcon.png"));
    if (!written.isEmpty())
        gGeneralLog.WriteMessDate(QStringLiteral("Copy script: ") + written);
}

// Puts the stored format, rate and bit depth back into their lists. The three indexes are copied
// first, so the restore does not depend on what refilling the lists does to mSettings. The format
// goes first and its handler runs before the other two are checked, so they are measured against
// the lists as they stand for that format.
void MainWindow::RestoreOutputChoices()
{
    const int outFormat = mSettings.OutFormatIndex;
    const int samplingRate = mSettings.SamplingRateIndex;
    const int bitDepth = mSettings.BitDepthIndex;
    LoadAddOutExtentions(false, QString(), QString());
    if (ui->DestDirEd->text().isEmpty())
        ui->DestDirEd->setText(QStringLiteral("ConvertResult"));
    // An index the lists no longer hold becomes the first item, in the
    // record as well.
    const auto inRange = [](int index, const QComboBox* combo) {
        // With five items, a stored 4 is kept, while 5 and -1 both become 0.
        return index >= 0 && index < combo->count() ? index : 0;
    };
    mSettings.OutFormatIndex = inRange(outFormat, ui->OutFormatCmb);
    ui->OutFormatCmb->setCurrentIndex(mSettings.OutFormatIndex);
    gGeneralLog.WriteMessDate(QStringLiteral("ExOF initialization"));
    // Called directly because setCurrentIndex emits nothing when the index stays the same, as with
    // a stored 0 in a list already at 0.
    OutFormatCmbcurrentIndexChanged(mSettings.OutFormatIndex);
    mSettings.SamplingRateIndex = inRange(samplingRate, ui->FreqDiskrCmb);
    ui->FreqDiskrCmb->setCurrentIndex(mSettings.SamplingRateIndex);
    mSettings.BitDepthIndex = inRange(bitDepth, ui->OutBitCmb);
    ui->OutBitCmb->setCurrentIndex(mSettings.BitDepthIndex);
    on_OutBitCmb_currentIndexChanged(mSettings.BitDepthIndex);
}

// Unlike the output choices, a negative stored index leaves the list as it is. An index past the
// end selects the first item: a stored 3 in a list of three becomes 0.
void MainWindow::RestoreStoredLevelChoices()
{
    const auto restore = [](QComboBox* combo, int stored) {
        if (stored >= 0)
            combo->setCurrentIndex(stored < combo->count() ? stored : 0);
    };
    restore(ui->LevAdjMethodCmb, mStoredLevAdjMethod);
    restore(ui->LevAdjDomainCmb, mStoredLevAdjDomain);
}

void MainWindow::FillMetadataChoices()
{
    const auto fill = [](QComboBox* combo, const QStringList& items) {
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(0);
    };
    fill(ui->MtEdFileNameSourceCmb, {mFileNameCustomText, mFileNameTrkText, mFileNameAllTrkText});
    AdjustComboBoxItemWidth(ui->MtEdFileNameSourceCmb);
    fill(ui->MtEdTrackSourceCmb, {mTrackCustomText, mTrackAsFileText, mTrackAllFileText});
    AdjustComboBoxItemWidth(ui->MtEdTrackSourceCmb);
    const QStringList common{mCommonCustomText, mForAllText};
    fill(ui->MtEdAlbumSourceCmb, common);
    fill(ui->MtEdAlbumArtistSourceCmb, common);
    fill(ui->MtEdArtworkSourceCmb, common);
    fill(ui->MtEdArtistSourceCmb, common);
    fill(ui->MtEdGenreSourceCmb, common);
    AdjustComboBoxItemWidth(ui->MtEdGenreSourceCmb);
    fill(ui->MtEdComposerSourceCmb, common);

    ui->MtEdYearCmb->clear();
    for (int year = 1950; year <= 2019; ++year)
        ui->MtEdYearCmb->addItem(QString::number(year));

    mGenres = Id3v1Genres();
    // mGenres keeps the ID3v1 order, where the position is the genre number; only the copy for the
    // box is sorted. "Acid" is number 34 in mGenres but first in the sorted list, so a row of the
    // box must not be used as a genre number.
    QStringList sorted = mGenres;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a < b; });
    ui->MtEdGenreCmb->addItems(sorted);
}

MainWindow::~MainWindow()
{
    {
        // The lock ends with this block. Holding it through Destroy would block a thread that
        // still wants to log while the window is being taken down.
        QMutexLocker lock(&mLogMutex);
        // With DebugLog every line is in the file already.
        if (!mLogBuffer.isEmpty() && !mSettings.DebugLog)
            gGeneralLog.WriteMess(mLogBuffer.join(QString()));
        mLogBuffer.clear();
    }
    // An archiver still unpacking a codec ends with the window, unheard.
    mProcess.disconnect(this);
    if (mProcess.state() != QProcess::NotRunning) {
        // kill only asks the system to end the process, so the wait gives it up to three seconds
        // to go before the QProcess member is destroyed.
        mProcess.kill();
        mProcess.waitForFinished(3000);
    }
    Destroy();
    if (ui && mpLabel) {
        ui->statusBar->removeWidget(mpLabel);
        delete mpLabel;
        mpLabel = nullptr;
    }
    // Frees the form's record of pointers, not the widgets, which go with the window as its
    // children. Everything that reaches a widget through ui, Destroy included, has to come before
    // this.
    delete ui;
    ui = nullptr;
}
bool MainWindow::event(QEvent* event)
{
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The workers stop when the window is destroyed.
    WriteSettings(QString());
    onLogMessageNative(QStringLiteral("Wx93388712h"), QDateTime::currentDateTime());
    QMainWindow::closeEvent(event);
}

// Rebuilds the window's texts in a new language without losing the user's choices. It notes the
// selections, cuts the output lists from their slots, refills and retranslates, connects the slots
// again and then puts the selections back. A language change that arrives before the constructor
// has finished is passed to the base class alone.
void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (!event || event->type() != QEvent::LanguageChange || !mConstructed)
        return;

    // Refilling the output lists must run none of their slots. Only the
    // connections to this window are cut: the toolkit keeps connections of
    // its own on every widget (the style sheet's caches forget a widget
    // through its destroyed signal), and cutting those leaves a dangling
    // widget behind for the next application style sheet.
    QComboBox* const outputCombos[] = {ui->OutFormatCmb, ui->FreqDiskrCmb, ui->OutBitCmb};
    // Positions are noted rather than texts, because the texts may differ in the new language.
    const int format = ui->OutFormatCmb->currentIndex();
    const int rate = ui->FreqDiskrCmb->currentIndex();
    const int bits = ui->OutBitCmb->currentIndex();
    for (QComboBox* combo : outputCombos)
        QObject::disconnect(combo, nullptr, this, nullptr);
    // Method and domain are noted by item data, not by position, so they are found again even if
    // the rebuilt lists have another order or length.
    const QVariant method = ui->LevAdjMethodCmb->currentData();
    const QVariant domain = ui->LevAdjDomainCmb->currentData();
    const int merge = ui->MergeOutputCmb->currentIndex();
    const QString destination = ui->DestDirEd->text();

    LoadAddOutExtentions(false, QString(), QString());
    ui->retranslateUi(this);
    // The form's texts come back as designed: the title, the shortcuts in
    // their designed modifiers and the guide links without their host.
    setWindowTitle(QStringLiteral("Tarnwell") + QStringLiteral(" v.") + tr(kTarnwellVersion));
    ApplyNativeShortcuts(this);
    ApplyGuideLinks(this);

    MergeOutputCmbAssignItems();
    ui->MergeOutputCmb->setCurrentIndex(merge);
    // The translated items may be longer.
    KeepWindowTextsWhole(ui);
    NameToolkitButtons(this);
    NameWindowFields(ui);
    SetInputFileTableHeaders();
    LevelTableSetHeaders();

    // Back to the slots the form bound by name.
    for (QComboBox* combo : outputCombos) {
        // Gives the name Qt uses for automatic connections, for example
        // "on_OutBitCmb_currentIndexChanged(int)". The "1" put in front below is what the SLOT
        // macro adds. A list without such a slot is skipped, where connect would only print a
        // warning.
        const QByteArray slot = "on_" + combo->objectName().toLatin1() + "_currentIndexChanged(int)";
        if (metaObject()->indexOfSlot(slot.constData()) >= 0)
            connect(combo, SIGNAL(currentIndexChanged(int)), this, ("1" + slot).constData());
    }

    ui->OutFormatCmb->setCurrentIndex(format);
    // The handler runs even if the format index did not change, and before rate and bit depth are
    // set, since their ranges are checked against the lists it leaves.
    OutFormatCmbcurrentIndexChanged(format);
    ui->FreqDiskrCmb->setCurrentIndex(rate >= 0 && rate < ui->FreqDiskrCmb->count() ? rate : 0);
    const int bitsUsed = bits >= 0 && bits < ui->OutBitCmb->count() ? bits : 0;
    ui->OutBitCmb->setCurrentIndex(bitsUsed);
    on_OutBitCmb_currentIndexChanged(bitsUsed);

    ui->AlbumArtPicTypeCmb->setCurrentIndex(3);
    // Cut for the moment of the selection, so setting it here does not run the slot as if the user
    // had picked a type.
    QObject::disconnect(ui->MtEdPicTypeCmb, nullptr, this, nullptr);
    ui->MtEdPicTypeCmb->setCurrentIndex(3);
    connect(ui->MtEdPicTypeCmb, SIGNAL(currentIndexChanged(int)), this, SLOT(on_MtEdPicTypeCmb_currentIndexChanged(int)));

    // Puts back the folder read before the refill, whatever the form's own texts have made of the
    // field.
    ui->DestDirEd->setText(destination);

    AssingLevelControlLists();
    // A result of -1 means the noted value is not in the new list, which then keeps the selection
    // it was built with.
    const int methodItem = ui->LevAdjMethodCmb->findData(method, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (methodItem >= 0)
        ui->LevAdjMethodCmb->setCurrentIndex(methodItem);
    const int domainItem = ui->LevAdjDomainCmb->findData(domain, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (domainItem >= 0)
        ui->LevAdjDomainCmb->setCurrentIndex(domainItem);

    ManageTabs();
    AppendShortcutsToButtons();
}
