#include "app/window/mainwindow.h"

#include "app/help/sitepages.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeySequence>
#include <QTabWidget>

int MainWindow::SearchTabByName(QTabWidget* Tabs, QString Title)
{
    if (!Tabs)
        return -1;
    for (int i = 0; i < Tabs->count(); ++i) {
        if (Tabs->tabText(i) == Title)
            return i;
    }
    return -1;
}

void MainWindow::AppendShortcutToToolTip(QAbstractButton* Button)
{
    if (!Button)
        return;
    QString keys = Button->shortcut().toString(QKeySequence::NativeText);
    // A button without its own key shows the key of its first action; an
    // action without a key adds nothing either.
    if (keys.isEmpty() && !Button->actions().isEmpty())
        keys = Button->actions().first()->shortcut().toString(QKeySequence::NativeText);
    if (keys.isEmpty())
        return;
    keys.replace(QStringLiteral("Meta"), QStringLiteral("Ctrl"));
    Button->setToolTip(Button->toolTip() + QStringLiteral(" [") + keys + QStringLiteral("]"));
}

void MainWindow::AppendShortcutsToButtons()
{
    // Tool tips grow with every call: run once after each retranslation.
    QAbstractButton* const buttons[] = {
        ui->OpenSourFileBt, ui->AddSourFileBt, ui->DelSourFileBt, ui->ClearSourFileBt, ui->OpenSourFileDirBt,
        ui->AddSourFileDirBt, ui->AndSubDirBt, ui->DitherBt, ui->StartBt, ui->PauseBt,
        ui->ToolsBt, ui->SettingsBt, ui->AboutBt, ui->HelpButton, ui->DestDirBt};
    for (QAbstractButton* button : buttons)
        AppendShortcutToToolTip(button);
    // Here rather than at construction: a retranslation puts the form's tool
    // tip back.
    if (!SiteConfigured()) {
        ui->HelpButton->setEnabled(false);
        ui->HelpButton->setToolTip(NoSiteToolTip());
    }
}

void MainWindow::AdjustComboBoxItemWidth(QComboBox* Combo)
{
    if (!Combo || Combo->count() == 0)
        return;
    const QFontMetrics metrics(Combo->font());
    int widest = 0;
    for (int i = 0; i < Combo->count(); ++i) {
        const int width =
            metrics.size(Qt::TextSingleLine, Combo->itemText(i) + QStringLiteral("0000")).width();
        widest = qMax(widest, width);
    }
    if (widest > 0)
        Combo->setMinimumWidth(widest);
}

void MainWindow::ManageTabs()
{
    // The statistics page is never shown; one at index 0 would be the only
    // page left and stays.
    const int index = SearchTabByName(ui->RightTab, tr("Statistics"));
    if (index > 0)
        ui->RightTab->removeTab(index);
}
