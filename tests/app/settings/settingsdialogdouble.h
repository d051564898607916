#pragma once

#include "tests/app/formtestcommon.h"

#include <QDialog>
#include <QList>
#include <QString>

// Test-only stand-in for the settings dialog until the real dialog class
// exists. It declares every slot that the form binds by object name, with
// the signatures the dialog will have, and records each call with the object
// and the signal that made it. The form is built on it exactly as the dialog
// will build it: setupUi(this).
class TSettingsDialogDouble : public QDialog
{
    Q_OBJECT

public:
    using TCall = FormTest::TSlotCall;

    explicit TSettingsDialogDouble(QWidget* parent = nullptr);

    QList<TCall> mCalls;

public slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

    void on_UsedCPUCoresCmb_currentIndexChanged(int index);
    void on_InExtCmb_currentIndexChanged(int index);
    void on_OutExtCmb_currentIndexChanged(int index);

    void on_SaveLogBt_clicked();
    void on_InExtAddBt_clicked();
    void on_InExtDelBt_clicked();
    void on_InExtDefaultBt_clicked();
    void on_InExtConverterExePathBt_clicked();
    void on_InExtDecompressExePathBt_clicked();
    void on_PlayerExePathBt_clicked();
    void on_EditorExePathBt_clicked();
    void on_LunettaExeBt_clicked();
    void on_OutExtAddBt_clicked();
    void on_OutExtDelBt_clicked();
    void on_OutExtDefaultBt_clicked();
    void on_pushButton_clicked();
    void on_FontButtonsBt_clicked();
    void on_TableFontBt_clicked();
    void on_DefaultSkinBt_clicked();
    void on_UnarchiverOpenBt_clicked();
    void on_DirInstallCodecsBt_clicked();
    void on_CacheDirBt_clicked();
    void on_CheckUpd_Bt_clicked();
    void on_PlayerExePathPCMBt_clicked();
    void on_EditorExePathPCMBt_clicked();
    void on_PlayerExePathDSDBt_clicked();
    void on_EditorExePathDSDBt_clicked();

    void on_DontDSPForEqualSRChk_clicked(bool checked);
    void on_DCSmoothChk_clicked(bool checked);
    void on_DCSmoothBegFirstTrackChk_clicked(bool checked);
    void on_DontLimitPathLenChk_clicked(bool checked);

    void on_RAMForCacheSlider_valueChanged(int value);

private:
    void Record(const char* slot);
};
