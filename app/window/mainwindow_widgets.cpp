#include "app/window/mainwindow.h"

#include "app/tools/newsitems.h"
#include "ui_mainwindow.h"

#include <QIcon>
#include <QPixmap>
#include <QTabWidget>

void MainWindow::on_FileAndInfoTab_currentChanged(int index)
{
    // The window clears mHandleTabChange while it turns the pages itself.
    if (!mHandleTabChange)
        return;
    if (ui->FileAndInfoTab->tabText(index) != mInfoTabName)
        return;
    // Opening the news page marks the news shown there as read, each date
    // once; the settings are written when the window closes.
    ui->FileAndInfoTab->setTabIcon(index, QIcon(QPixmap()));
    MarkNewsRead(mSettings.ReadDataList, mShownInfoItems);
    mShownInfoItems.clear();
}

void MainWindow::on_MainSplitter_splitterMoved(int pos, int index)
{
    Q_UNUSED(pos);
    Q_UNUSED(index);
    adjustMtEdAlbumArt();
}

// The preset buttons toggle themselves and do nothing else.
void MainWindow::on_PresetFav0_Bt_toggled(bool checked)
{
    Q_UNUSED(checked);
}

void MainWindow::on_PresetFav1_Bt_toggled(bool checked)
{
    Q_UNUSED(checked);
}

void MainWindow::on_PresetFav2_Bt_toggled(bool checked)
{
    Q_UNUSED(checked);
}

void MainWindow::on_PresetFav3_Bt_toggled(bool checked)
{
    Q_UNUSED(checked);
}

bool MainWindow::RemoveTabByTitle(QTabWidget* Tabs, QString Title)
{
    // Disabled, not removed.
    const int index = SearchTabByName(Tabs, Title);
    if (index < 0)
        return false;
    Tabs->setTabEnabled(index, false);
    return true;
}
