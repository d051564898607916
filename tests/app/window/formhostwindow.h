/*
 * Declares the slots in a form that Qt can search at run time: Q_OBJECT and the slots section put
 * them into the class's meta-object, where the form's set-up code looks them up by name. mCalls is
 * the only state the class adds, filled by the slots through Record and open for a test to read.
 * The form has to be set up on an object of this class itself, because the names are looked up in
 * the object passed to setupUi.
 */
#pragma once

#include "tests/app/formtestcommon.h"

#include <QList>
#include <QMainWindow>
#include <QString>

// Test-only host of the main window form until the real window exists. It
// declares every slot that the form binds by object name, with the same
// signatures the window will have, and records each call with the object and
// the signal that made it.
class TFormHostWindow : public QMainWindow
{
    Q_OBJECT

public:
    using TCall = FormTest::TSlotCall;

    // With a parent, Qt deletes the window together with it; with null, the creator has to do so.
    explicit TFormHostWindow(QWidget* parent = nullptr);

    // Calls in order of arrival. No method here empties the list, so a test of a single step has
    // to clear it first or count from its earlier size.
    QList<TCall> mCalls;

public slots:
    // The part between on_ and the signal name has to equal the object name letter for letter. A
    // mismatch still builds; Qt only prints a warning at run time.
    void on_SettingsBt_clicked();

    void on_AboutBt_clicked();
    void on_HelpButton_clicked();
    void on_SaveLogBt_clicked();
    void on_ClearLogBt_clicked();
    void on_FileAndInfoTab_currentChanged(int index);
    void on_MainSplitter_splitterMoved(int pos, int index);
    void on_PresetFav0_Bt_toggled(bool checked);
    void on_PresetFav1_Bt_toggled(bool checked);
    void on_PresetFav2_Bt_toggled(bool checked);
    void on_PresetFav3_Bt_toggled(bool checked);

    void on_OpenSourFileBt_clicked();
    void on_AddSourFileBt_clicked();
    void on_DelSourFileBt_clicked();
    void on_ClearSourFileBt_clicked();
    void on_OpenSourFileDirBt_clicked();
    void on_AddSourFileDirBt_clicked();
    void on_AndSubDirBt_clicked(bool checked);
    void on_InFilesList_cellClicked(int row, int column);

    void on_StartBt_clicked();
    void on_PauseBt_clicked(bool checked);
    void on_DitherBt_clicked(bool checked);
    void on_DestDirBt_clicked();
    void on_SaveStructDirBt_clicked(bool checked);
    void on_SaveNameDirBt_clicked(bool checked);
    void on_ProgressDescCloseBt_clicked();
    void on_GaplessAlbChk_clicked();
    void on_DestDirEd_textChanged(const QString& text);
    void on_OutFormatCmb_currentIndexChanged(int index);
    void on_OutBitCmb_currentIndexChanged(int index);
    void on_MergeOutputCmb_currentIndexChanged(int index);
    void on_LevAdjMethodCmb_currentIndexChanged(int index);
    void on_LevAdjDomainCmb_currentIndexChanged(int index);
    void on_ProcessPriorCmb_currentIndexChanged(int index);
    void on_VolumeSlider_valueChanged(int value);
    void on_VolumeEd_valueChanged(double value);
    void on_VolumeSlider5_valueChanged(int value);
    void on_VolumeEd5_valueChanged(double value);
    void on_ResetVolumeBt_pressed();
    void on_ResetVolumeBt5_pressed();
    void on_NormNoOverloadChk_stateChanged(int state);
    void on_CorrPeakNoOverloadChk_stateChanged(int state);
    void on_LevelsTable_itemSelectionChanged();

    // MtEdCancelAllBt and MtEdSaveAllBt have no slot here, so clicking them leaves no record.
    void on_MtEdSaveBt_pressed();
    void on_MtEdCancelBt_pressed();
    void on_MtEdPicOpenBt_pressed();
    void on_AlbumArtPicOpenBt_pressed();
    void on_SearchSongInfoBt_clicked();
    void on_RightTab_currentChanged(int index);
    void on_MtEdFileNameSourceCmb_currentIndexChanged(int index);
    void on_MtEdTrackSourceCmb_currentIndexChanged(int index);
    void on_MtEdArtworkSourceCmb_currentIndexChanged(int index);
    void on_MtEdPicTypeCmb_currentIndexChanged(int index);
    void on_MtEdFileNameCmb_currentTextChanged(const QString& text);
    void on_MtEdTrackCmb_currentTextChanged(const QString& text);
    void on_MtEdArtistCmb_currentTextChanged(const QString& text);
    void on_MtEdTrackNumEd_textChanged(const QString& text);
    void on_InFilesList_itemSelectionChanged();

    void on_RippingErrorsBt_clicked();
    void on_ErrorTable_cellDoubleClicked(int row, int column);

    void on_ToolsBt_clicked();

private:
    // Kept out of the slots section, so Qt does not see it as a connection target.
    void Record(const char* slot);
};
