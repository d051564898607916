/*
 * Builds the row of option labels in the status bar and keeps labels, settings and form controls
 * in step. CreateStatusLabels makes the labels and runs the first ShowSettingsInStatus, which ties
 * each switch to the variable it changes. A click opens a menu through RunSwitchMenu; the chosen
 * action's slot writes its value through the pointer stored with the action and has the labels
 * refreshed. Some variables are settings fields written directly, while others (mISOMode,
 * mDownmixMode, mMergeMode, mLevelNormMode, mGaplessMode) are copies that the refresh or the slot
 * has to carry on. The menus stay closed while a conversion runs.
 */
#include "app/window/mainwindow.h"

#include "app/window/textroom.h"
#include "app/window/tlabelclicked.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>

#include <memory>
#include <vector>

// The status-bar switches: short bracketed labels that show the options a
// user changes most, each opening a pop-up menu on a left click. The menus
// write the window's mirrors or the option record; the refresh carries the
// mirrors into the settings and into the form's controls.

namespace {

// One item of a switch's menu: its (translatable) text and the value it
// writes, 0 and 1 standing for false and true in on/off menus.
struct TMenuItem
{
    // Source text for tr() in the MainWindow context; the callers mark it with QT_TR_NOOP so the
    // translation tools find it.
    const char* text;
    qint32 value;
};

// The pop-up of one switch. The records the actions point at are locals of
// this call; the menu is modal, so they outlive every triggered signal.
void RunSwitchMenu(MainWindow* window, const QPoint& point, void* variable, const char* title,
                   const std::vector<TMenuItem>& items, bool onOff)
{
    // The menu is declared before the actions, so on return the actions are destroyed first and
    // take themselves out of a menu that still exists.
    QMenu menu(MainWindow::tr(title));
    // Sized in full before the loop: each action keeps the address of its record, and a vector
    // that grew would move the records away.
    std::vector<TSetCheckBoxData> records(items.size());
    std::vector<std::unique_ptr<QAction>> actions;
    actions.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // The action has no parent and addAction() does not take ownership, so the unique_ptr in
        // actions keeps it alive until exec() returns.
        auto action = std::make_unique<QAction>(MainWindow::tr(items[i].text));
        action->setCheckable(true);
        TSetCheckBoxData& record = records[i];
        if (onOff) {
            // The cast relies on onOff: it must be true for a bool variable and false for a qint32
            // one, or the read here and the later write go through a pointer of the wrong type.
            record.BoolTarget = static_cast<bool*>(variable);
            record.BoolValue = items[i].value != 0;
            action->setChecked(*record.BoolTarget == record.BoolValue);
        } else {
            record.IntTarget = static_cast<qint32*>(variable);
            record.IntValue = items[i].value;
            // Ticks the item whose value the variable holds now. A number that matches no item
            // leaves the menu without a tick.
            action->setChecked(*record.IntTarget == record.IntValue);
        }
        action->setData(QVariant::fromValue(static_cast<void*>(&record)));
        // The slot must fit the kind of record filled above, because each setter reads only its
        // own target field.
        QObject::connect(action.get(), SIGNAL(triggered(bool)), window,
                         onOff ? SLOT(onSetCheckBox(bool)) : SLOT(onMultipleSetCheckBox(bool)),
                         Qt::AutoConnection);
        menu.addAction(action.get());
        actions.push_back(std::move(action));
    }
    menu.exec(point);
}

// The record of the action that sent a setter slot, or null.
const TSetCheckBoxData* SenderRecord(QObject* sender)
{
    // sender() is null when a setter is called directly rather than by a signal; the cast then
    // gives null too and the setter does nothing.
    auto* action = qobject_cast<QAction*>(sender);
    if (!action)
        return nullptr;
    QVariant data = action->data();
    if (data.metaType() != QMetaType::fromType<void*>() && !data.convert(QMetaType::fromType<void*>()))
        return nullptr;
    return static_cast<const TSetCheckBoxData*>(data.value<void*>());
}

} // namespace

void MainWindow::CreateStatusLabels()
{
    QStatusBar* bar = statusBar();
    // Addresses of the members, so one loop can fill them all. The order here is the order in
    // which the labels join the bar, and names must follow it: the static_assert compares the
    // lengths only.
    TLabelClicked** const labels[] = {&mpISOStereoMchLabel, &mpBitPerfectLabel,   &mpFilterModeLabel,
                                      &mpMinPhaseFilterLabel, &mpTGMLabel,       &mpMergeLabel,
                                      &mpLNormLabel,        &mpLNormLevelLabel,   &mpLNormOptionLabel,
                                      &mpDownmixOptionLabel, &mpCDRipOptionLabel};
    const char* const names[] = {"mpISOStereoMchLabel", "mpBitPerfectLabel",   "mpFilterModeLabel",
                                 "mpMinPhaseFilterLabel", "mpTGMLabel",       "mpMergeLabel",
                                 "mpLNormLabel",        "mpLNormLevelLabel",   "mpLNormOptionLabel",
                                 "mpDownmixOptionLabel", "mpCDRipOptionLabel"};
    static_assert(std::size(labels) == std::size(names), "one name per label");
    for (size_t i = 0; i < std::size(labels); ++i) {
        auto* label = new TLabelClicked(bar, Qt::WindowFlags());
        label->setObjectName(QString::fromLatin1(names[i]));
        bar->addWidget(label, 0);
        *labels[i] = label;
    }
    // Hidden until a refresh calls show(): the first refresh does so for downmix and CD rip, and
    // the level method decides for the other two.
    mpLNormLevelLabel->hide();
    mpLNormOptionLabel->hide();
    mpDownmixOptionLabel->hide();
    mpCDRipOptionLabel->hide();
    // Needs the members set above, since a null label makes its block be skipped, connection
    // included.
    ShowSettingsInStatus();
}

// Folds two flags into one number for the menu: stereo gives 1, or 3 with the "only" flag;
// multichannel gives 2, or 4 with it. ShowSettingsInStatus unfolds the number with the same table,
// so both must change together.
qint32 MainWindow::SetISOMode()
{
    const bool stereo = mSettings.ISO1bitForceReadStereo;
    const bool only = mSettings.ISO1bitOnlySelectedChNum;
    mISOMode = stereo ? (only ? 3 : 1) : (only ? 4 : 2);
    return mISOMode;
}

// Gives -1 for downmix off, otherwise the mode; a stored mode other than 1 or 2 counts as 0, which
// keeps the result within the range the label's text tables can be indexed with.
qint32 MainWindow::SetDownmixMode()
{
    if (!mSettings.DownMix)
        mDownmixMode = -1;
    else if (mSettings.DownMixMode == 1 || mSettings.DownMixMode == 2)
        mDownmixMode = mSettings.DownMixMode;
    else
        mDownmixMode = 0;
    return mDownmixMode;
}

// Runs at creation and after a menu choice, and can be repeated freely. Each block reserves room
// for the label's texts, connects the label the first time, then sets text and tip from the
// current value. The connected flags matter: a second connect() of the same slot would call it
// twice a click and open the menu twice.
void MainWindow::ShowSettingsInStatus()
{
    auto setText = [](QLabel* label, const QString& text, const QString& tip) {
        label->setText(text);
        label->setToolTip(tip);
    };

    if (TLabelClicked* label = mpISOStereoMchLabel) {
        // The list holds every text the switch below can set; a text added there belongs here too.
        KeepTextRoom(label,
                     {tr("[ISO Stereo]"), tr("[ISO Multich]"), tr("[ISO Stereo only]"), tr("[ISO Multich only]")}, 80);
        if (!mStatusSwitchConnectedISO) {
            // The settings are read into mISOMode this one time. From then on the copy leads and
            // the switch below writes it back on each refresh, so code that changes the two flags
            // itself must call SetISOMode before refreshing, or its change is overwritten.
            SetISOMode();
            label->SetParameter(&mISOMode);
            connect(label, SIGNAL(clicked(QPoint,void*)), this, SLOT(onClickISOSettingsMenu(QPoint,void*)),
                    Qt::AutoConnection);
            mStatusSwitchConnectedISO = true;
        }
        // Example: "Stereo only" in the menu writes 3, and case 3 sets both flags to true, from
        // which SetISOMode would give 3 again.
        switch (mISOMode) {
        case 1:
            setText(label, tr("[ISO Stereo]"),
                    tr("Stereo track extraction. If no such track type inside ISO, available tracks will be extracted"));
            mSettings.ISO1bitForceReadStereo = true;
            mSettings.ISO1bitOnlySelectedChNum = false;
            break;
        case 2:
            setText(label, tr("[ISO Multich]"),
                    tr("Multichannel track extraction. If no such track type inside ISO, available tracks will be "
                       "extracted"));
            mSettings.ISO1bitForceReadStereo = false;
            mSettings.ISO1bitOnlySelectedChNum = false;
            break;
        case 3:
            setText(label, tr("[ISO Stereo only]"),
                    tr("Only stereo track extraction. If no such track type inside ISO, available tracks will NOT be "
                       "extracted"));
            mSettings.ISO1bitForceReadStereo = true;
            mSettings.ISO1bitOnlySelectedChNum = true;
            break;
        case 4:
            setText(label, tr("[ISO Multich only]"),
                    tr("Only multichannel track extraction. If no such track type inside ISO, available tracks will "
                       "NOT be extracted"));
            mSettings.ISO1bitForceReadStereo = false;
            mSettings.ISO1bitOnlySelectedChNum = true;
            break;
        default:
            break;
        }
    }

    if (TLabelClicked* label = mpBitPerfectLabel) {
        KeepTextRoom(label, {tr("[bit-perfect]"), tr("[process]")}, 80);
        if (!mStatusSwitchConnectedBitPerfect) {
            // This switch has no copy: the label gets the address of the settings field, so a menu
            // choice is in the settings before the refresh begins.
            label->SetParameter(&mSettings.DontDSPForEqualSR);
            connect(label, SIGNAL(clicked(QPoint,void*)), this,
                    SLOT(onClickDontMakeDSPSettingsMenu(QPoint,void*)), Qt::AutoConnection);
            mStatusSwitchConnectedBitPerfect = true;
        }
        if (mSettings.DontDSPForEqualSR)
            setText(label, tr("[bit-perfect]"), tr("Bit-perfect when input and output sample rates are same"));
        else
            setText(label, tr("[process]"), tr("Always process audio"));
    }

    if (TLabelClicked* label = mpFilterModeLabel) {
        KeepTextRoom(label,
                     {tr("[Non-optimized]"), tr("[Non-optimized wide]"), tr("[Optimized G5]"),
                      tr("[Optimized G5 440 to 432 Hz transpose]"), tr("[Optimized]")},
                     100);
        if (!mStatusSwitchConnectedFilterMode) {
            // FilterBandType is also written in place, so the menu's values must stay the numbers
            // tested in the switch below.
            label->SetParameter(&mSettings.FilterBandType);
            connect(label, SIGNAL(clicked(QPoint,void*)), this,
                    SLOT(onClickFilterModeSettingsMenu(QPoint,void*)), Qt::AutoConnection);
            mStatusSwitchConnectedFilterMode = true;
        }
        switch (mSettings.FilterBandType) {
        case 1:
            setText(label, tr("[Non-optimized]"), tr("Non-optimized resampling filter (not recommended)"));
            break;
        case 2:
            setText(label, tr("[Non-optimized wide]"), tr("Non-optimized wide resampling filter (not recommended)"));
            break;
        case 3:
            setText(label, tr("[Optimized G5]"), tr("Optimized G5 resampling filter (shorter ringing, slower)"));
            break;
        case 4:
            setText(label, tr("[Optimized G5 440 to 432 Hz transpose]"),
                    tr("Optimized G5 resampling filter with transposition 440 to 432 Hz (slower)"));
            break;
        // Takes 0, the menu's "Optimized", and also a value outside 1 to 4.
        default:
            setText(label, tr("[Optimized]"), tr("Optimized resampling filter (recommended)"));
            break;
        }
    }

    if (TLabelClicked* label = mpMinPhaseFilterLabel) {
        KeepTextRoom(label, {tr("[min phase]"), tr("[lin phase]")}, 80);
        if (!mStatusSwitchConnectedMinPhase) {
            label->SetParameter(&mSettings.MinPhaseFilter);
            connect(label, SIGNAL(clicked(QPoint,void*)), this, SLOT(onClickMinPhaseSettingsMenu(QPoint,void*)),
                    Qt::AutoConnection);
            mStatusSwitchConnectedMinPhase = true;
        }
        if (mSettings.MinPhaseFilter)
            setText(label, tr("[min phase]"), tr("Minimum phase filter (choose, that you like more by sound)"));
        else
            setText(label, tr("[lin phase]"), tr("Linear phase filter (choose, that you like more by sound)"));
    }

    if (TLabelClicked* label = mpTGMLabel) {
        KeepTextRoom(label, {tr("[Gapless]"), tr("[Traditional]")}, 80);
        // Read from the box on each refresh, so here the form leads and the copy follows;
        // mMergeMode below works the other way round after its first pass.
        mGaplessMode = ui->GaplessAlbChk->isChecked();
        if (!mStatusSwitchConnectedTGM) {
            label->SetParameter(&mGaplessMode);
            connect(label, SIGNAL(clicked(QPoint,void*)), this, SLOT(onClickTGMSettingsMenu(QPoint,void*)),
                    Qt::AutoConnection);
            mStatusSwitchConnectedTGM = true;
        }
        if (mGaplessMode)
            setText(label, tr("[Gapless]"), tr("True Gapless conversion mode. Files are processed sequentially"));
        else
            setText(label, tr("[Traditional]"), tr("Traditional conversion mode"));
    }

    if (TLabelClicked* label = mpMergeLabel) {
        KeepTextRoom(label, {tr("[1 FILE+CUE]"), tr("[Separate out]")}, 100);
        if (!mStatusSwitchConnectedMerge) {
            // The first pass takes the combo's choice. Later passes push the copy into the combo,
            // so a merge choice made in the menu (1, say) selects the item whose data is 1.
            // mLevelNormMode is handled the same way.
            mMergeMode = ui->MergeOutputCmb->currentData().toInt();
            label->SetParameter(&mMergeMode);
            connect(label, SIGNAL(clicked(QPoint,void*)), this, SLOT(onClickMergeSettingsMenu(QPoint,void*)),
                    Qt::AutoConnection);
            mStatusSwitchConnectedMerge = true;
        } else {
            SyncStatusCombo(ui->MergeOutputCmb, mMergeMode);
        }
        // Asks the combo rather than the copy, so the label shows what is selected there; with no
        // item selected the data is invalid, toInt() gives 0 and the label says separate files.
        if (ui->MergeOutputCmb->currentData().toInt() == 1)
            setText(label, tr("[1 FILE+CUE]"),
                    tr("Merge output files in big one + CUE sheet. Files are processed sequentially"));
        else
            setText(label, tr("[Separate out]"), tr("Separate output files"));
    }

    // The three labels read as one text: with method 2, a slider at -15 and the option ticked they
    // show "[Peak Level", "-1.5 dB" and " | domain | option]", so the last visible label carries
    // the closing bracket.
    if (mpLNormLabel && mpLNormLevelLabel && mpLNormOptionLabel) {
        KeepTextRoom(mpLNormLabel,
                     {tr("[Manual Level]"), QStringLiteral("[Analyze]"), QStringLiteral("[Peak Level"),
                      QStringLiteral("[Avg Level")},
                     80);
        // The widest level the sliders reach, with the closing bracket.
        KeepTextRoom(mpLNormLevelLabel,
                     {QString::asprintf(tr("%2.1f dB").toUtf8().constData(),
                                        ui->VolumeSlider5->minimum() / 10.0)
                          + QStringLiteral("]"),
                      QString::asprintf(tr("%2.1f dB").toUtf8().constData(),
                                        ui->VolumeSlider5->maximum() / 10.0)
                          + QStringLiteral("]")},
                     80);
        if (!mStatusSwitchConnectedLNorm) {
            mLevelNormMode = ui->LevAdjMethodCmb->currentData().toInt();
            mpLNormLabel->SetParameter(&mLevelNormMode);
            connect(mpLNormLabel, SIGNAL(clicked(QPoint,void*)), this, SLOT(onClickLNormSettingsMenu(QPoint,void*)),
                    Qt::AutoConnection);
            // These two labels get no variable, as their slot only opens the levels tab and
            // ignores the pointer.
            connect(mpLNormLevelLabel, SIGNAL(clicked(QPoint,void*)), this,
                    SLOT(onClickLevelStatusLb(QPoint,void*)), Qt::AutoConnection);
            connect(mpLNormOptionLabel, SIGNAL(clicked(QPoint,void*)), this,
                    SLOT(onClickLevelStatusLb(QPoint,void*)), Qt::AutoConnection);
            mStatusSwitchConnectedLNorm = true;
        } else {
            SyncStatusCombo(ui->LevAdjMethodCmb, mLevelNormMode);
        }
        const int method = ui->LevAdjMethodCmb->currentData().toInt();
        // The slider counts tenths of a decibel: 5 becomes 0.5.
        const double level = ui->VolumeSlider5->value() / 10.0;
        const QString levelText = QString::asprintf(tr("%2.1f dB").toUtf8().constData(), level);
        // Builds the closing part from the domain list and, when ticked, the option's own caption;
        // unticked it is just " | domain]".
        auto options = [this](QCheckBox* option) {
            QString text = QStringLiteral(" | ") + ui->LevAdjDomainCmb->currentText();
            if (option->isChecked())
                text += QStringLiteral(" | ") + option->text();
            return text + QStringLiteral("]");
        };
        switch (method) {
        case 0:
            setText(mpLNormLabel, tr("[Manual Level]"), tr("Manual level adjustment"));
            mpLNormLevelLabel->setText(levelText + QStringLiteral("]"));
            mpLNormLevelLabel->show();
            mpLNormOptionLabel->hide();
            break;
        case 1:
            setText(mpLNormLabel, QStringLiteral("[Analyze]"), QStringLiteral("Analyze output files"));
            // No level is shown for this method, so both side labels go and the first one closes
            // its bracket itself.
            mpLNormLevelLabel->hide();
            mpLNormOptionLabel->hide();
            break;
        case 2:
            setText(mpLNormLabel, QStringLiteral("[Peak Level"), QStringLiteral("Peak level normalization of output files"));
            mpLNormLevelLabel->setText(levelText);
            mpLNormLevelLabel->show();
            mpLNormOptionLabel->setText(options(ui->CorrPeakNoOverloadChk));
            mpLNormOptionLabel->show();
            break;
        case 3:
            setText(mpLNormLabel, QStringLiteral("[Avg Level"),
                    QStringLiteral("Average level normalization of output files"));
            mpLNormLevelLabel->setText(levelText);
            mpLNormLevelLabel->show();
            mpLNormOptionLabel->setText(options(ui->NormNoOverloadChk));
            mpLNormOptionLabel->show();
            break;
        default:
            break;
        }
    }

    if (TLabelClicked* label = mpDownmixOptionLabel) {
        KeepTextRoom(label, {tr("[Downmix 0]"), tr("[Downmix 1]"), tr("[Downmix 2]"), tr("[Downmix OFF]")}, 100);
        if (!mStatusSwitchConnectedDownmix) {
            // As with the ISO switch, the settings are read once and the copy leads afterwards;
            // the cases below write it back.
            SetDownmixMode();
            label->SetParameter(&mDownmixMode);
            connect(label, SIGNAL(clicked(QPoint,void*)), this,
                    SLOT(onClickDownmixModeSettingsMenu(QPoint,void*)), Qt::AutoConnection);
            mStatusSwitchConnectedDownmix = true;
        }
        switch (mDownmixMode) {
        // Only 0 to 2 get here, so the mode can index the two tables; another mode needs an entry
        // in both.
        case 0:
        case 1:
        case 2: {
            static const char* const texts[] = {QT_TR_NOOP("[Downmix 0]"), QT_TR_NOOP("[Downmix 1]"),
                                                QT_TR_NOOP("[Downmix 2]")};
            static const char* const tips[] = {QT_TR_NOOP("Downmix mode 0 [5.0/5.1 to 2.0]"),
                                               QT_TR_NOOP("Downmix mode 1 [5.0/5.1 to 2.0]"),
                                               QT_TR_NOOP("Downmix mode 2 [5.0/5.1 to 2.0]")};
            setText(label, tr(texts[mDownmixMode]), tr(tips[mDownmixMode]));
            mSettings.DownMix = true;
            mSettings.DownMixMode = mDownmixMode;
            break;
        }
        default:
            // Off keeps the last mode, so choosing downmix again finds it.
            setText(label, tr("[Downmix OFF]"), tr("Downmix off"));
            mSettings.DownMix = false;
            break;
        }
        label->show();
    }

    if (TLabelClicked* label = mpCDRipOptionLabel) {
        KeepTextRoom(label,
                     {QStringLiteral("[") + tr("Fast CD rip") + QStringLiteral("]"),
                      QStringLiteral("[") + tr("Safe CD rip") + QStringLiteral("]")},
                     80);
        if (!mStatusSwitchConnectedCDRip) {
            label->SetParameter(&mSettings.FastCDRipper);
            connect(label, SIGNAL(clicked(QPoint,void*)), this, SLOT(onClickCDRipSettingsMenu(QPoint,void*)),
                    Qt::AutoConnection);
            mStatusSwitchConnectedCDRip = true;
        }
        const QString mode = mSettings.FastCDRipper ? tr("Fast CD rip") : tr("Safe CD rip");
        label->show();
        setText(label, QStringLiteral("[") + mode + QStringLiteral("]"), mode);
    }
}

void MainWindow::SyncStatusCombo(QComboBox* Combo, qint32 Value)
{
    // The combo's change slot copies the item back and refreshes again;
    // that inner refresh leaves the combos alone, or a combo emptied by
    // clear() (its slot then reading 0 from no item) would bounce the
    // choice back and forth without end.
    if (mStatusComboSync)
        return;
    // The combo emits its change signal inside setCurrentIndex(), so the flag has to be up before
    // that call and down only after it.
    mStatusComboSync = true;
    // findData() gives -1 for a value no item has, which leaves the combo without a selection.
    Combo->setCurrentIndex(Combo->findData(Value));
    mStatusComboSync = false;
}

// Gate for the switch menus. It keeps their options fixed during a conversion, and stops a null
// pointer that RunSwitchMenu would otherwise read through.
bool MainWindow::StatusMenuAllowed(void* VariableToSet) const
{
    return !mConvertRunning && VariableToSet != nullptr;
}

void MainWindow::onClickISOSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("ISO context menu"),
                  {{QT_TR_NOOP("Stereo"), 1},
                   {QT_TR_NOOP("Multichannel"), 2},
                   {QT_TR_NOOP("Stereo only"), 3},
                   {QT_TR_NOOP("Multichannel only"), 4}},
                  false);
}

// Items carry their value with them, so their order in the list is free: 1 writes true, 0 writes
// false.
void MainWindow::onClickDontMakeDSPSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("NoDSP context menu"),
                  {{QT_TR_NOOP("Bit-perfect (same samplerate+bitdepth)"), 1},
                   {QT_TR_NOOP("Digital audio processing"), 0}},
                  true);
}

void MainWindow::onClickFilterModeSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("Filter mode context menu"),
                  {{QT_TR_NOOP("Optimized"), 0},
                   {QT_TR_NOOP("Non-optimized"), 1},
                   {QT_TR_NOOP("Non-optimized wide"), 2},
                   {QT_TR_NOOP("Optimized G5"), 3},
                   {QT_TR_NOOP("Optimized G5 440 to 432 Hz trans"), 4}},
                  false);
}

void MainWindow::onClickMinPhaseSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("Min phase context menu"),
                  {{QT_TR_NOOP("Linear phase filter"), 0}, {QT_TR_NOOP("Minimum phase filter"), 1}}, true);
}

void MainWindow::onClickTGMSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("TGM context menu"),
                  {{QT_TR_NOOP("True Gapless Mode"), 1}, {QT_TR_NOOP("Traditional Mode"), 0}}, true);
}

// The values must equal the item data of MergeOutputCmb, as SyncStatusCombo finds the item by
// them.
void MainWindow::onClickMergeSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("Filter mode context menu"),
                  {{QT_TR_NOOP("Separate output files"), 0}, {QT_TR_NOOP("Merge output files + CUE"), 1}}, false);
}

// 0 to 3 are looked up in the data of LevAdjMethodCmb and are the cases of the level switch in
// ShowSettingsInStatus; a value missing in the combo would clear its selection.
void MainWindow::onClickLNormSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("Normalization context menu"),
                  {{QT_TR_NOOP("Manual level"), 0},
                   {QT_TR_NOOP("Analyze"), 1},
                   {QT_TR_NOOP("To peak"), 2},
                   {QT_TR_NOOP("To average"), 3}},
                  false);
}

// Off is -1 and not 0, because 0 is a real downmix mode.
void MainWindow::onClickDownmixModeSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("Downmix context menu"),
                  {{QT_TR_NOOP("Downmix OFF"), -1},
                   {QT_TR_NOOP("Downmix 0"), 0},
                   {QT_TR_NOOP("Downmix 1"), 1},
                   {QT_TR_NOOP("Downmix 2"), 2}},
                  false);
}

void MainWindow::onClickCDRipSettingsMenu(QPoint Point, void* VariableToSet)
{
    if (!StatusMenuAllowed(VariableToSet))
        return;
    RunSwitchMenu(this, Point, VariableToSet, QT_TR_NOOP("CD Rip context menu"),
                  {{QT_TR_NOOP("Fast CD ripper"), 1}, {QT_TR_NOOP("Safe CD ripper (recommended)"), 0}}, true);
}

// Opens no menu but brings the levels tab to the front. The tab is looked up by name at each
// click, and a negative result leaves the current tab.
void MainWindow::onClickLevelStatusLb(QPoint Point, void* VariableToSet)
{
    Q_UNUSED(Point);
    Q_UNUSED(VariableToSet);
    if (mConvertRunning)
        return;
    const int tab = SearchTabByName(ui->FileAndInfoTab, mLevelsTabName);
    if (tab >= 0)
        ui->FileAndInfoTab->setCurrentIndex(tab);
}

void MainWindow::onSetCheckBox(bool Checked)
{
    // Clicking the item already ticked sends false, because a checkable action toggles. The value
    // therefore comes from the record, and such a click writes the same value again.
    Q_UNUSED(Checked);
    const TSetCheckBoxData* record = SenderRecord(sender());
    if (!record || !record->BoolTarget)
        return;
    *record->BoolTarget = record->BoolValue;
    if (record->BoolTarget == &mGaplessMode) {
        // The refresh reads the gapless state from its check box, which is
        // also what a run and the settings store use: the choice goes
        // there, as a click on the box would put it.
        ui->GaplessAlbChk->setChecked(mGaplessMode);
        // setChecked() does not emit clicked(), so the slot of a real click is called by hand.
        on_GaplessAlbChk_clicked();
        return;
    }
    ShowSettingsInStatus();
}

void MainWindow::onMultipleSetCheckBox(bool Checked)
{
    Q_UNUSED(Checked);
    const TSetCheckBoxData* record = SenderRecord(sender());
    if (!record || !record->IntTarget)
        return;
    *record->IntTarget = record->IntValue;
    // Needed for more than the labels: mISOMode, mDownmixMode, mMergeMode and mLevelNormMode are
    // carried to the settings or the combos in this refresh. Choosing downmix 2, for example,
    // writes 2 to mDownmixMode here, and the refresh then sets DownMix to true and DownMixMode to
    // 2.
    ShowSettingsInStatus();
}
