#include "app/window/windowkeyboard.h"

#include "app/window/accessiblenames.h"
#include "app/window/textroom.h"
#include "app/window/tlabelclicked.h"
#include "ui_mainwindow.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <utility>

void SetWindowKeyboardOrder(QMainWindow* window, Ui_MainWindow* ui)
{
    for (QTableView* table : window->findChildren<QTableView*>())
        table->setTabKeyNavigation(false);
    // The right side's tab bar is the Tab stop for its pages. The tab widget
    // around it must not be one: while the bar is its focus proxy, Qt counts
    // the widget as a stop of its own (even with NoFocus, as long as the bar
    // takes Tab focus), at its place in the creation order between the
    // status bar and the output folder. Tab from the last switch would land
    // there, hand the focus to the bar and skip the output folder row and
    // the left pages for good. The proxy goes first, so that NoFocus is not
    // passed on to the bar.
    QTabBar* const rightTabs = ui->RightTab->tabBar();
    ui->RightTab->setFocusProxy(nullptr);
    ui->RightTab->setFocusPolicy(Qt::NoFocus);
    rightTabs->setFocusPolicy(Qt::TabFocus);
    // Hidden and disabled widgets stay in the chain; Tab passes over them.
    QWidget* const chain[] = {
        // The output folder row.
        ui->DestDirEd, ui->DestDirBt, ui->SaveStructDirBt, ui->SaveNameDirBt,
        // The left pages, only the current one visible.
        ui->InFilesList, ui->LogBrowser, ui->ErrorTable, ui->SaveLogBt, ui->ClearLogBt, ui->RippingErrorsBt,
        ui->VolumeSlider, ui->VolumeEd, ui->ResetVolumeBt, ui->ChInvChk, ui->GaplessAlbChk, ui->MergeOutputCmb,
        ui->LevAdjMethodCmb, ui->LevAdjDomainCmb, ui->NormNoOverloadChk, ui->CorrPeakNoOverloadChk,
        ui->VolumeSlider5, ui->VolumeEd5, ui->ResetVolumeBt5, ui->LevelsTable, ui->InfoBrowser,
        // The right side's tabs, then the control page top to bottom.
        rightTabs, ui->OpenSourFileBt, ui->AddSourFileBt, ui->DelSourFileBt, ui->ClearSourFileBt,
        ui->OpenSourFileDirBt, ui->AddSourFileDirBt, ui->AndSubDirBt, ui->OutFormatCmb, ui->OutBitCmb,
        ui->FreqDiskrCmb, ui->DitherBt, ui->ProgressDescCloseBt, ui->ProcessPriorCmb, ui->PauseBt, ui->StartBt,
        ui->PresetFav0_Bt, ui->PresetFav1_Bt, ui->PresetFav2_Bt, ui->PresetFav3_Bt, ui->PresetMenuBt, ui->ToolsBt,
        ui->SettingsBt, ui->AboutBt, ui->HelpButton,
        // The metadata editor, row by row.
        ui->MtEdFileNameSourceCmb, ui->MtEdFileNameCmb, ui->MtEdTrackSourceCmb, ui->MtEdTrackCmb,
        ui->MtEdArtistSourceCmb, ui->MtEdArtistCmb, ui->MtEdAlbumArtistSourceCmb, ui->MtEdAlbumArtistCmb,
        ui->MtEdAlbumSourceCmb, ui->MtEdAlbumCmb, ui->MtEdYearCmb, ui->MtEdArtworkSourceCmb, ui->MtEdPicTypeCmb,
        ui->MtEdPicOpenBt, ui->MtEdPicExportBt, ui->SearchSongInfoBt, ui->MtEdTrackNumEd, ui->MtEdTrackCntEd,
        ui->MtEdDiskNumEd, ui->MtEdDiskCntEd, ui->MtEdGenreSourceCmb, ui->MtEdGenreCmb, ui->MtEdComposerSourceCmb,
        ui->MtEdComposerCmb, ui->MtEdCommTable, ui->MtEdCancelAllBt, ui->MtEdCancelBt, ui->MtEdSaveBt,
        ui->MtEdSaveAllBt,
        // The album art page.
        ui->AlbumArtPicTypeCmb, ui->AlbumArtPicOpenBt};
    QWidget* previous = nullptr;
    for (QWidget* widget : chain) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    // Then the status bar's switches, left to right.
    for (TLabelClicked* label : window->statusBar()->findChildren<TLabelClicked*>(Qt::FindDirectChildrenOnly)) {
        QWidget::setTabOrder(previous, label);
        previous = label;
    }
}

void NameToolkitButtons(QMainWindow* window)
{
    // Without a name of its own an icon-only button is read as "button".
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->isClearButtonEnabled())
            continue;
        for (QToolButton* button : edit->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (button->text().isEmpty())
                button->setAccessibleName(QCoreApplication::translate("MainWindow", "Clear"));
    }
    if (auto* more = window->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
        more->setAccessibleName(QCoreApplication::translate("MainWindow", "More menus"));
}

void NameWindowFields(Ui_MainWindow* ui)
{
    // The labels beside the output folder, the format boxes, the merge box
    // and the volume sliders name them as buddies. Named here: the second
    // field of a pair that shares one label, named as the label reads with
    // its role ("Artist source"), or, where both show one value, as the
    // label reads; the tables and views by what they show; the "..."
    // buttons by what they open; the fields without a label. The editor's
    // totals stand after a "/" label, its artwork boxes beside the picture
    // without one.
    const std::pair<QWidget*, const char*> names[] = {
        {ui->DestDirBt, QT_TRANSLATE_NOOP("MainWindow", "Choose the directory of output files")},
        {ui->InFilesList, QT_TRANSLATE_NOOP("MainWindow", "Input files")},
        {ui->LogBrowser, QT_TRANSLATE_NOOP("MainWindow", "Log")},
        {ui->ErrorTable, QT_TRANSLATE_NOOP("MainWindow", "Errors")},
        {ui->VolumeEd, QT_TRANSLATE_NOOP("MainWindow", "Output file volume, dB")},
        {ui->LevAdjMethodCmb, QT_TRANSLATE_NOOP("MainWindow", "Level adjustment method")},
        {ui->LevAdjDomainCmb, QT_TRANSLATE_NOOP("MainWindow", "Level adjustment scope")},
        {ui->VolumeEd5, QT_TRANSLATE_NOOP("MainWindow", "Output file volume, dB")},
        {ui->LevelsTable, QT_TRANSLATE_NOOP("MainWindow", "Levels")},
        {ui->InfoBrowser, QT_TRANSLATE_NOOP("MainWindow", "Your Info")},
        {ui->ProcessPriorCmb, QT_TRANSLATE_NOOP("MainWindow", "Processing priority")},
        {ui->PresetFav0_Bt, QT_TRANSLATE_NOOP("MainWindow", "Preset 1")},
        {ui->PresetFav1_Bt, QT_TRANSLATE_NOOP("MainWindow", "Preset 2")},
        {ui->PresetFav2_Bt, QT_TRANSLATE_NOOP("MainWindow", "Preset 3")},
        {ui->PresetFav3_Bt, QT_TRANSLATE_NOOP("MainWindow", "Preset 4")},
        {ui->PresetMenuBt, QT_TRANSLATE_NOOP("MainWindow", "Preset menu")},
        {ui->MtEdFileNameSourceCmb, QT_TRANSLATE_NOOP("MainWindow", "File name source")},
        {ui->MtEdTrackSourceCmb, QT_TRANSLATE_NOOP("MainWindow", "Track name source")},
        {ui->MtEdArtistSourceCmb, QT_TRANSLATE_NOOP("MainWindow", "Artist source")},
        {ui->MtEdAlbumArtistSourceCmb, QT_TRANSLATE_NOOP("MainWindow", "Album artist source")},
        {ui->MtEdAlbumSourceCmb, QT_TRANSLATE_NOOP("MainWindow", "Album / Year source")},
        {ui->MtEdYearCmb, QT_TRANSLATE_NOOP("MainWindow", "Year")},
        {ui->MtEdArtworkSourceCmb, QT_TRANSLATE_NOOP("MainWindow", "Artwork source")},
        {ui->MtEdPicTypeCmb, QT_TRANSLATE_NOOP("MainWindow", "Picture type")},
        {ui->MtEdTrackCntEd, QT_TRANSLATE_NOOP("MainWindow", "Track total")},
        {ui->MtEdDiskCntEd, QT_TRANSLATE_NOOP("MainWindow", "Disk total")},
        {ui->MtEdGenreSourceCmb, QT_TRANSLATE_NOOP("MainWindow", "Genre source")},
        {ui->MtEdComposerSourceCmb, QT_TRANSLATE_NOOP("MainWindow", "Composer source")},
        {ui->MtEdCommTable, QT_TRANSLATE_NOOP("MainWindow", "Comments")},
        {ui->AlbumArtPicTypeCmb, QT_TRANSLATE_NOOP("MainWindow", "Picture type")},
    };
    for (const auto& [field, name] : names)
        NameField(field, QCoreApplication::translate("MainWindow", name));
}

void KeepWindowTextsWhole(Ui_MainWindow* ui)
{
    for (QAbstractSpinBox* spin : {static_cast<QAbstractSpinBox*>(ui->VolumeEd),
                                   static_cast<QAbstractSpinBox*>(ui->VolumeEd5)})
        KeepTextRoom(spin);
    KeepTextRoom(ui->MergeOutputCmb);
}
