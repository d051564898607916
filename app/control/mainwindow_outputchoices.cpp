/*
 * Keeps the format, sample rate and bit depth combos consistent and mirrored in menus. A change of
 * format refills the other two lists, rebuilds their menus and carries the old positions over; the
 * handler of each combo then stores its position in mSettings and checks the matching menu action.
 * A choice made in the rate or bit depth menu goes through the combo, so the same handler stores
 * it. Action i of a group stands for item i of its combo, so a menu has to be rebuilt after its
 * list changes.
 */
#include "app/window/mainwindow.h"

#include "app/control/outputchoices.h"
#include "engine/process/programpath.h"
#include "engine/records/bitdepthcaptions.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>

// The output choices: format, sample rate and bit depth kept consistent with
// each other, their menu mirrors and function keys, dither, gapless and
// merge. The combos carry no item data: items are known by position and
// text.

namespace {

// Rebuilds `menu` with one checkable action per item of `combo` in a new
// exclusive group that replaces `group` (the old one is disconnected and
// released later: it may be the sender of the signal being delivered).
QActionGroup* MirrorComboInMenu(QObject* owner, QComboBox* combo, QMenu* menu, QActionGroup* group)
{
    if (group) {
        group->disconnect();
        group->deleteLater();
    }
    // The actions belong to their group and are deleted with it, which happens only when the event
    // loop runs; without clear() the old ones would stay in the menu until then.
    if (menu)
        menu->clear();
    group = new QActionGroup(owner);
    group->setExclusive(true);
    for (int i = 0; i < combo->count(); ++i) {
        QAction* action = group->addAction(combo->itemText(i));
        action->setCheckable(true);
        if (menu)
            menu->addAction(action);
    }
    return group;
}

// An index out of range, such as -1 for an emptied combo, leaves the marks as they are. setChecked
// sends toggled but not triggered, so marking an action does not call the menu handlers back.
void CheckAction(QActionGroup* group, int index)
{
    if (group && index >= 0 && index < group->actions().size())
        group->actions().at(index)->setChecked(true);
}

// Makes current the first item whose text equals the action's exactly.
void SelectByActionText(QComboBox* combo, const QAction* action)
{
    if (!action)
        return;
    const int item = combo->findText(action->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        combo->setCurrentIndex(item);
}

// The previous (direction < 0) or next item, wrapping at both ends; with
// no current item, down goes to the last and up to the first.
void StepCombo(QComboBox* combo, int direction)
{
    const int count = combo->count();
    if (count == 0)
        return;
    const int current = combo->currentIndex();
    int next = direction > 0 ? current + 1 : current - 1;
    if (current < 0 && direction < 0)
        next = count - 1;
    // In C++ the remainder of a negative number is negative, hence the added count: with five
    // items -1 gives 4, and 5 gives 0.
    combo->setCurrentIndex((next % count + count) % count);
}

} // namespace

const QString& MainWindow::AsInputText()
{
    // Built once and kept. The trailing space is part of the text, and items are later matched
    // against it, so both sides must use the same string.
    if (mOutAsInputText.isEmpty())
        mOutAsInputText = tr("as input ");
    return mOutAsInputText;
}

QList<QPair<int, QString>> MainWindow::SampleRateCaptions() const
{
    // One table serves both directions, so rates and captions each have to be unique; the first
    // match wins. The last five rates are 64 to 1024 times 44100 Hz, for example 64 * 44100 =
    // 2822400.
    return {{44100, mRateText44100},     {48000, mRateText48000},       {88200, mRateText88200},
            {96000, mRateText96000},     {176400, mRateText176400},     {192000, mRateText192000},
            {352800, mRateText352800},   {384000, mRateText384000},     {705600, mRateText705600},
            {768000, mRateText768000},   {1411200, mRateText1411200},   {1536000, mRateText1536000},
            {2822400, mRateTextD64},     {5644800, mRateTextD128},      {11289600, mRateTextD256},
            {22579200, mRateTextD512},   {45158400, mRateTextD1024}};
}

QString MainWindow::SampleRateIntToStr(int rate) const
{
    for (const auto& [hz, caption] : SampleRateCaptions())
        if (hz == rate)
            return caption;
    // A rate outside the table gives an empty caption, which the list builders would still add as
    // an item.
    return QString();
}

int MainWindow::SampleRateStrToInt(const QString& caption) const
{
    for (const auto& [hz, text] : SampleRateCaptions())
        if (text == caption)
            return hz;
    return 0;
}

void MainWindow::MergeOutputCmbAssignItems()
{
    ui->MergeOutputCmb->clear();
    // Unlike the format, rate and bit depth combos, this one carries data: its handler reads it as
    // the merge mode.
    ui->MergeOutputCmb->addItem(tr("Separate files"), 0);
    ui->MergeOutputCmb->addItem(tr("Merge by Source (ISO, CUE)/Directory"), 1);
}

void MainWindow::FillFLACRangeSRateCmb()
{
    ui->FreqDiskrCmb->clear();
    for (int rate : NativeOutRates(TOutFormatKind::Flac))
        ui->FreqDiskrCmb->addItem(SampleRateIntToStr(rate));
    ui->FreqDiskrCmb->addItem(AsInputText());
}

void MainWindow::FillFullRangeSRateCmb()
{
    ui->FreqDiskrCmb->clear();
    for (int rate : NativeOutRates(TOutFormatKind::Pcm))
        ui->FreqDiskrCmb->addItem(SampleRateIntToStr(rate));
    ui->FreqDiskrCmb->addItem(AsInputText());
}

// False for a negative index, or when an external format still has to fetch a program; in the
// latter case the lists are filled all the same.
bool MainWindow::OutFormatCmbcurrentIndexChanged(int index)
{
    if (index < 0)
        return false;
    // Read before the refill, since clear() resets both combos to -1.
    const int bitPos = ui->OutBitCmb->currentIndex();
    const int ratePos = ui->FreqDiskrCmb->currentIndex();
    const TOutFormatKind kind = OutFormatKindOf(ui->OutFormatCmb->itemText(index));
    bool usable = true;
    // The combos stay connected: their handlers also see the emptied and
    // the first-filled states; the positions restored below are the last.
    switch (kind) {
    case TOutFormatKind::Dsd:
        ui->FreqDiskrCmb->clear();
        for (int rate : NativeOutRates(kind))
            ui->FreqDiskrCmb->addItem(SampleRateIntToStr(rate));
        ui->OutBitCmb->clear();
        ui->OutBitCmb->addItems(NativeOutBitDepths(kind));
        ui->FreqDiskrCmb->addItem(AsInputText());
        break;
    case TOutFormatKind::Flac:
        FillFLACRangeSRateCmb();
        ui->OutBitCmb->clear();
        ui->OutBitCmb->addItems(NativeOutBitDepths(kind));
        break;
    case TOutFormatKind::Pcm:
        FillFullRangeSRateCmb();
        ui->OutBitCmb->clear();
        ui->OutBitCmb->addItems(NativeOutBitDepths(kind));
        break;
    case TOutFormatKind::External:
        usable = OutFormatCmbcurrentIndexChangedAdd(index);
        break;
    }
    ui->OutBitCmb->addItem(AsInputText());
    // The menus copy the finished lists, and must be new before the positions are restored,
    // because the handlers mark actions in them.
    OutBitAssignMenu();
    FreqDiskrMenu();
    CheckAction(mFormatActionGroup, index);

    // The position carries over, not the text; a combo already standing at
    // it sends no change, so its handler runs here.
    const int newBitPos = CarriedPosition(bitPos, ui->OutBitCmb->count());
    // The direct call is needed even at an unchanged position: the rebuilt menu has nothing
    // checked yet.
    if (ui->OutBitCmb->currentIndex() == newBitPos)
        on_OutBitCmb_currentIndexChanged(newBitPos);
    else
        ui->OutBitCmb->setCurrentIndex(newBitPos);
    const int newRatePos = CarriedPosition(ratePos, ui->FreqDiskrCmb->count());
    if (ui->FreqDiskrCmb->currentIndex() == newRatePos)
        on_FreqDiskrCmb_currentIndexChanged(newRatePos);
    else
        ui->FreqDiskrCmb->setCurrentIndex(newRatePos);
    return usable;
}

void MainWindow::ReloadOutFormatsKeepingChoices()
{
    // Texts are kept rather than positions, as the refilled list may place a format elsewhere. The
    // format comes back first, because its handler refills the other two lists and would undo
    // their choices.
    const QString format = ui->OutFormatCmb->currentText();
    const QString bits = ui->OutBitCmb->currentText();
    const QString rate = ui->FreqDiskrCmb->currentText();
    LoadAddOutExtentions(true, QString(), QString());
    const Qt::MatchFlags exact = Qt::MatchExactly | Qt::MatchCaseSensitive;
    const int formatPos = ui->OutFormatCmb->findText(format, exact);
    if (formatPos < 0)
        return;
    // The refill chose its first item before the format menu was rebuilt:
    // the handler runs again so the menu and the dependent lists follow.
    if (ui->OutFormatCmb->currentIndex() == formatPos)
        on_OutFormatCmb_currentIndexChanged(formatPos);
    else
        ui->OutFormatCmb->setCurrentIndex(formatPos);
    const int bitPos = ui->OutBitCmb->findText(bits, exact);
    if (bitPos >= 0)
        ui->OutBitCmb->setCurrentIndex(bitPos);
    const int ratePos = ui->FreqDiskrCmb->findText(rate, exact);
    if (ratePos >= 0)
        ui->FreqDiskrCmb->setCurrentIndex(ratePos);
}

// Prepares an external format: starts a download when its program or tag writer is missing and
// fills both lists from the entry. mAddExtensionsOut is indexed by the position in the format
// combo; an index outside it yields a default entry.
bool MainWindow::OutFormatCmbcurrentIndexChangedAdd(int index)
{
    if (index < 0)
        return false;
    const TAdditionalExtensions entry = mAddExtensionsOut.value(index);
    const QString program = ResolveProgramPath(entry.ExeName, QCoreApplication::applicationDirPath());

    // Cleared first so that a request left by the format chosen before does not carry over.
    mNeedMetaWriterDownload = false;
    mMetaWriterDownloadStarted = false;
    // The tag writer's path is taken as written, not resolved.
    const bool writerMissing = !QFileInfo(entry.MetaWriterExeName).isFile() && !entry.MetaWriterDownloadURL.isEmpty();
    if (writerMissing && !entry.MetaWriterExeName.isEmpty()) {
        mNeedMetaWriterDownload = true;
        mMetaWriterExePath = entry.MetaWriterExeName;
        mMetaWriterDownloadURL = entry.MetaWriterDownloadURL;
    }

    bool usable = true;
    // One download is started at a time, the main program first: if both are missing, the tag
    // writer stays marked as needed but not started. A missing program without a download address
    // does not make the format unusable here.
    if (!QFileInfo(program).isFile() && !entry.DownloadURL.isEmpty()) {
        StartDownloadCodec(entry.NameExtensionDisplayed, entry.ExeName, entry.DownloadURL,
                           entry.UnavailableCodecMess);
        usable = false;
    } else if (mNeedMetaWriterDownload) {
        mMetaWriterDownloadStarted = true;
        StartDownloadCodec(entry.NameExtensionDisplayed, entry.MetaWriterExeName, entry.MetaWriterDownloadURL,
                           entry.MetaWriterUnavailableMess);
        usable = false;
    }

    ui->FreqDiskrCmb->clear();
    for (int rate : entry.AllowedSampleRates_Hz)
        ui->FreqDiskrCmb->addItem(SampleRateIntToStr(rate));
    ui->FreqDiskrCmb->addItem(AsInputText());
    ui->OutBitCmb->clear();
    // The caller appends the as input item to this list, but not to the rates above.
    ui->OutBitCmb->addItems(entry.AllowedBitDepth);
    return usable;
}

void MainWindow::OutBitAssignMenu()
{
    // Each rebuild yields a new group without connections, so the connect below has to follow it
    // every time.
    mBitDepthActionGroup = MirrorComboInMenu(this, ui->OutBitCmb, mMenuBitDepth, mBitDepthActionGroup);
    connect(mBitDepthActionGroup, &QActionGroup::triggered, this, &MainWindow::on_OutBitMenu);
}

void MainWindow::FreqDiskrMenu()
{
    mRateActionGroup = MirrorComboInMenu(this, ui->FreqDiskrCmb, mMenuRate, mRateActionGroup);
    connect(mRateActionGroup, &QActionGroup::triggered, this, &MainWindow::on_FreqDiskrMenu);
}

bool MainWindow::DecodeBitDepth(int& bits, bool& isFloat, QString caption)
{
    bits = 0;
    isFloat = false;
    const QString asInput = mOutAsInputText.isEmpty() ? tr("as input ") : mOutAsInputText;
    return DecodeBitDepthCaption(caption, asInput, bits, isFloat);
}

void MainWindow::DisplayDither()
{
    ui->Dither_Lb->setPixmap(QPixmap(mSettings.Dither ? QStringLiteral(":/new/prefix1/Led On.png")
                                                      : QStringLiteral(":/new/prefix1/Led Off.png")));
}

void MainWindow::on_DitherBt_clicked(bool checked)
{
    mSettings.Dither = checked;
    DisplayDither();
    // setChecked sends neither triggered nor clicked, so the button and the menu entry can update
    // each other without a loop.
    if (mActDither)
        mActDither->setChecked(checked);
}

void MainWindow::on_GaplessAlbChk_clicked()
{
    mGaplessMode = ui->GaplessAlbChk->isChecked() ? 1 : 0;
    ShowSettingsInStatus();
}

void MainWindow::on_OutFormatCmb_currentIndexChanged(int index)
{
    // A refill empties the combo for a moment; ignoring -1 keeps the stored format.
    if (index < 0)
        return;
    // An unusable format is stored as 0 while the combo goes on showing it.
    mSettings.OutFormatIndex = OutFormatCmbcurrentIndexChanged(index) ? index : 0;
}

void MainWindow::on_OutBitCmb_currentIndexChanged(int index)
{
    if (index != -1) {
        int bits = 0;
        bool isFloat = false;
        // A caption that does not decode is stored as -1, and CheckAction then marks nothing.
        if (!DecodeBitDepth(bits, isFloat, ui->OutBitCmb->currentText()))
            index = -1;
    }
    mSettings.BitDepthIndex = index;
    CheckAction(mBitDepthActionGroup, index);
}

void MainWindow::on_FreqDiskrCmb_currentIndexChanged(int index)
{
    mSettings.SamplingRateIndex = index;
    CheckAction(mRateActionGroup, index);
}

void MainWindow::on_OutBitMenu(QAction* Action)
{
    SelectByActionText(ui->OutBitCmb, Action);
}

void MainWindow::on_FreqDiskrMenu(QAction* Action)
{
    SelectByActionText(ui->FreqDiskrCmb, Action);
}

void MainWindow::on_MergeOutputCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    mMergeMode = ui->MergeOutputCmb->currentData().toInt();
    ShowSettingsInStatus();
}

void MainWindow::on_DitherMenu()
{
    mSettings.Dither = !mSettings.Dither;
    DisplayDither();
    if (mActDither)
        mActDither->setChecked(mSettings.Dither);
    ui->DitherBt->setChecked(mSettings.Dither);
}

void MainWindow::on_AndSubDirMenu()
{
    // The button's own handler is called with the opposite value, and the button then follows the
    // setting as that call left it.
    on_AndSubDirBt_clicked(!mSettings.IncludeSubDirectories);
    ui->AndSubDirBt->setChecked(mSettings.IncludeSubDirectories);
}

void MainWindow::RotaryOutFileFormat(int direction)
{
    StepCombo(ui->OutFormatCmb, direction == 1 ? 1 : -1);
}

void MainWindow::RotaryBitPerSample(int direction)
{
    StepCombo(ui->OutBitCmb, direction == 1 ? 1 : -1);
}

void MainWindow::RotaryFreqDiskr(int direction)
{
    StepCombo(ui->FreqDiskrCmb, direction == 1 ? 1 : -1);
}

// The six slots without a parameter fix the direction, 1 for Up and -1 for Dn; StepCombo wraps
// them at the ends.
void MainWindow::RotaryDnOutFileFormat()
{
    RotaryOutFileFormat(-1);
}

void MainWindow::RotaryUpOutFileFormat()
{
    RotaryOutFileFormat(1);
}

void MainWindow::RotaryDnBitPerSample()
{
    RotaryBitPerSample(-1);
}

void MainWindow::RotaryUpBitPerSample()
{
    RotaryBitPerSample(1);
}

void MainWindow::RotaryDnFreqDiskr()
{
    RotaryFreqDiskr(-1);
}

void MainWindow::RotaryUpFreqDiskr()
{
    RotaryFreqDiskr(1);
}

// Turns a short rate code into a position in the rate combo, or -1 when the code is unknown or the
// list now shown does not offer the rate. Number codes have to match exactly; as_in is accepted in
// upper or lower case.
int MainWindow::SampleRateToCode(QString code)
{
    static const QList<QPair<const char*, const char*>> kCodes{
        {"44", "44100"},   {"48", "48000"},   {"88", "88200"},   {"96", "96000"},
        {"176", "176400"}, {"192", "192000"}, {"352", "352800"}, {"384", "384000"},
        {"705", "705600"}, {"768", "768000"}, {"1411", "1411200"}, {"1536", "1536000"}};
    QString wanted;
    if (code.compare(QLatin1String("as_in"), Qt::CaseInsensitive) == 0) {
        wanted = AsInputText();
    } else {
        for (const auto& [shortCode, rate] : kCodes)
            if (code == QLatin1String(shortCode))
                wanted = QLatin1String(rate);
    }
    if (wanted.isEmpty())
        return -1;
    // The full number is searched inside the item text: 96 looks for 96000 and returns the first
    // item whose caption contains these digits unbroken.
    for (int i = 0; i < ui->FreqDiskrCmb->count(); ++i)
        if (ui->FreqDiskrCmb->itemText(i).contains(wanted, Qt::CaseInsensitive))
            return i;
    return -1;
}
