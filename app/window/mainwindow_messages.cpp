/*
 * Tells the user things and locks the form: it shows message boxes, opens the about dialog and the
 * site pages, and switches the main window's controls on or off as one group. Requests for a box
 * arrive at the onMessage slot and pass to DisplayMessage, which drops them when no pop-up is
 * wanted or messages are suppressed. setEnableControls works out some states from the form's
 * present content, so a call with true can still leave single controls disabled.
 */
#include "app/window/mainwindow.h"

#include "app/help/sitepages.h"
#include "app/help/taboutdialog.h"

#include "app/window/qmessageboxcustom.h"
#include "app/window/tlabelclicked.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMenu>

// Blocks until the user closes the box, as exec() runs its own event loop; slots of this window
// can therefore run before the call returns.
void MainWindow::DisplayMessage(QString Message, int Icon, bool PopUp)
{
    if (!PopUp || mSuppressMessages)
        return;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (Icon) {
    case 0:
        title = QCoreApplication::applicationName();
        icon = QMessageBox::NoIcon;
        break;
    case 1:
        title = QStringLiteral("Warning");
        icon = QMessageBox::Information;
        break;
    case 2:
        title = QStringLiteral("Warning");
        icon = QMessageBox::Warning;
        break;
    default:
        // Other numbers are taken as Qt's own icon values, 3 being Critical and 4 Question, and
        // the title is passed on empty.
        icon = QMessageBox::Icon(Icon);
        break;
    }
    QMessageBoxCustom box(icon, title, Message, QMessageBox::Ok, this,
                          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

void MainWindow::setEnableControls(bool Enable)
{
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->AddSourFileBt), static_cast<QWidget*>(ui->OpenSourFileBt),
          static_cast<QWidget*>(ui->DelSourFileBt), static_cast<QWidget*>(ui->ClearSourFileBt),
          static_cast<QWidget*>(ui->OpenSourFileDirBt), static_cast<QWidget*>(ui->AddSourFileDirBt),
          static_cast<QWidget*>(ui->AndSubDirBt), static_cast<QWidget*>(ui->FreqDiskrCmb),
          static_cast<QWidget*>(ui->DestDirBt), static_cast<QWidget*>(ui->DestDirEd),
          static_cast<QWidget*>(ui->AlbumArtLb), static_cast<QWidget*>(ui->AlbumArtPicOpenBt),
          static_cast<QWidget*>(ui->AlbumArtPicTypeCmb)})
        widget->setEnabled(Enable);

    // The folder-structure buttons need an absolute output folder.
    const bool absolute = !QDir(ui->DestDirEd->text()).isRelative();
    // With Enable true and an empty folder field both buttons stay disabled, since QDir takes an
    // empty path as the relative ".".
    ui->SaveStructDirBt->setEnabled(Enable && absolute);
    ui->SaveNameDirBt->setEnabled(Enable && absolute);

    for (QWidget* widget :
         {static_cast<QWidget*>(ui->OutBitCmb), static_cast<QWidget*>(ui->OutFormatCmb),
          static_cast<QWidget*>(ui->DitherBt), static_cast<QWidget*>(ui->SettingsBt),
          static_cast<QWidget*>(ui->ToolsBt), static_cast<QWidget*>(ui->GaplessAlbChk),
          static_cast<QWidget*>(ui->MergeOutputCmb), static_cast<QWidget*>(ui->VolumeLb5),
          static_cast<QWidget*>(ui->VolumeSlider5), static_cast<QWidget*>(ui->VolumeEd5),
          static_cast<QWidget*>(ui->ResetVolumeBt5), static_cast<QWidget*>(ui->LevAdjMethodCmb)})
        widget->setEnabled(Enable);

    // The item's data, not its position, names the method. Method 2 lets the domain list follow
    // Enable, method 3 also wants NormNoOverloadChk ticked, and with other methods the list keeps
    // the state it had.
    const int method = ui->LevAdjMethodCmb->currentData().toInt();
    if (method == 2)
        ui->LevAdjDomainCmb->setEnabled(Enable);
    else if (method == 3)
        ui->LevAdjDomainCmb->setEnabled(Enable && ui->NormNoOverloadChk->isChecked());

    ui->LevelsTable->setEnabled(Enable);
    ui->NormNoOverloadChk->setEnabled(Enable);
    ui->CorrPeakNoOverloadChk->setEnabled(Enable);

    // Actions, menus and the status labels below are tested for null, so the call also works while
    // some of these pointers are null.
    for (QAction* action : {mActPreferences, mActDither, mActSubDir, mActFormatDown, mActFormatUp, mActBitDepthDown,
                            mActBitDepthUp, mActRateDown, mActRateUp})
        if (action)
            action->setEnabled(Enable);
    for (QMenu* menu : {mMenuOptions, mMenuFile, mMenuFormat, mMenuBitDepth, mMenuRate})
        if (menu)
            menu->setEnabled(Enable);

    ui->InFilesList->setEnabled(Enable);

    for (QWidget* label :
         {static_cast<QWidget*>(mpISOStereoMchLabel), static_cast<QWidget*>(mpBitPerfectLabel),
          static_cast<QWidget*>(mpFilterModeLabel), static_cast<QWidget*>(mpMinPhaseFilterLabel),
          static_cast<QWidget*>(mpTGMLabel), static_cast<QWidget*>(mpMergeLabel),
          static_cast<QWidget*>(mpLNormLabel), static_cast<QWidget*>(mpLNormLevelLabel),
          static_cast<QWidget*>(mpLNormOptionLabel), static_cast<QWidget*>(mpDownmixOptionLabel),
          static_cast<QWidget*>(mpCDRipOptionLabel)})
        if (label)
            label->setEnabled(Enable);
}

void MainWindow::onMessage(QString Message, int Icon, bool PopUp)
{
    DisplayMessage(Message, Icon, PopUp);
}

void MainWindow::MakeClose()
{
    onLogMessageNative(QStringLiteral("Wx11661092h"), QDateTime::currentDateTime());
    // quit() only asks the event loop to end, so the caller's code after this call still runs.
    QCoreApplication::quit();
}

void MainWindow::on_AboutBt_clicked()
{
    TAboutDialog about(this);
    about.exec();
}

void MainWindow::on_HelpButton_clicked()
{
    OpenSitePage(kTutorialsPage);
}

void MainWindow::on_AboutProxy()
{
    // Uses the button's slot, so both ways in open the same dialog.
    on_AboutBt_clicked();
}

void MainWindow::on_Tutorials()
{
    OpenSitePage(kTutorialsPage);
}

void MainWindow::on_Troubleshooting()
{
    OpenSitePage(kTroubleshootingPage);
}

void MainWindow::on_FAQ()
{
    OpenSitePage(kFaqPage);
}

void MainWindow::on_TechSupport()
{
    OpenSitePage(kTechSupportPage);
}
