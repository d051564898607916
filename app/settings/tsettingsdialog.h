#pragma once

#include "engine/records/tadditionalextensions.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>

#include <array>

class MainWindow;
class QLineEdit;
class Ui_TSettingsDialog;

// The modal dialog in which the user edits the persistent options. It works
// on the main window's record in place (no copy), keeps working copies of
// the two codec tables, and reports how it ended through three flags that
// the window reads after exec().
class TSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // `parent` must be the main window.
    explicit TSettingsDialog(QWidget* parent);
    ~TSettingsDialog() override;

    void SetActiveTab(int index);
    void ISOSettingsVisible(bool show);
    void CDSettingsVisible(bool show);

    void StoreOutExt(int index);
    void StoreInExt(int index);

    // The shared file picker: `path` becomes the chosen file, or empty when
    // the picker is cancelled.
    void OpenExecutableDialog(QString& path);

    QString mButtonsFontText;
    QString mTableFontText;
    QFont mButtonsFont;
    QFont mTableFont;
    bool mCheckUpdateRequested = false;
    int mOutExtIndex = -1;
    int mInExtIndex = -1;
    Ui_TSettingsDialog* ui = nullptr;
    bool mRestartRequired = false;
    bool mAccepted = false;
    QList<TAdditionalExtensions> mOutExtensions;
    QList<TAdditionalExtensions> mInExtensions;
    int mInitialCoresIndex = 0;
    std::array<QString, 8> mPageTitles;

public slots:
    void ShowWin();

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_UsedCPUCoresCmb_currentIndexChanged(int index);
    void on_CheckUpd_Bt_clicked();
    void on_DCSmoothBegFirstTrackChk_clicked(bool checked);
    void on_DCSmoothChk_clicked(bool checked);
    void on_DontDSPForEqualSRChk_clicked(bool checked);
    void on_DontLimitPathLenChk_clicked(bool checked);
    void on_RAMForCacheSlider_valueChanged(int value);
    void on_FilterModeCmb_activated(int index);
    void on_FontButtonsBt_clicked();
    void on_TableFontBt_clicked();
    void on_SaveLogBt_clicked();
    void on_DefaultSkinBt_clicked();

    void on_pushButton_clicked();
    void on_InExtConverterExePathBt_clicked();
    void on_InExtDecompressExePathBt_clicked();
    void on_PlayerExePathBt_clicked();
    void on_EditorExePathBt_clicked();
    void on_LunettaExeBt_clicked();
    void on_UnarchiverOpenBt_clicked();
    void on_DirInstallCodecsBt_clicked();
    void on_CacheDirBt_clicked();
    void on_PlayerExePathPCMBt_clicked();
    void on_EditorExePathPCMBt_clicked();
    void on_PlayerExePathDSDBt_clicked();
    void on_EditorExePathDSDBt_clicked();

    void on_OutExtCmb_currentIndexChanged(int index);
    void on_InExtCmb_currentIndexChanged(int index);
    void on_OutExtDefaultBt_clicked();
    void on_InExtDefaultBt_clicked();
    void on_OutExtAddBt_clicked();
    void on_OutExtDelBt_clicked();
    void on_InExtAddBt_clicked();
    void on_InExtDelBt_clicked();

private:
    MainWindow* Window() const;
    void FillFromSettings();
    void StoreIntoSettings();
    void FillCodecPages();
    void ExclusiveTrioClicked(QObject* clicked, bool checked);
    void PickFile(QLineEdit* field);
    void PickFolder(QLineEdit* field);
    void PickExecutable(QLineEdit* field);
    void PickFont(QFont start, QWidget* button);

    // FilterBandType as found at opening; kept at OK unless the user picked
    // a filter, since the list cannot show every kind.
    int mOpeningFilterBandType = 0;
    bool mFilterPicked = false;
};
