/*
 * Turns signals from the form's widgets into entries in mCalls, so that a test can see which
 * connections the form makes. Once the form is set up on this window, Qt matches a slot to a
 * widget and a signal by its on_ObjectName_signal name. The signal runs the slot, the slot passes
 * its own signature text to Record, and Record adds the sender and the signal index. No slot uses
 * its arguments, so a record shows that a connection fired, not what value it carried.
 */
#include "formhostwindow.h"

// The form is not put on the window here. The caller has to run setupUi on the new object; until
// then no form widget exists that could reach the slots.
TFormHostWindow::TFormHostWindow(QWidget* parent)
    : QMainWindow(parent)
{
}

// sender() and senderSignalIndex() are protected in QObject and describe only the signal being
// delivered at that moment. Record therefore has to be a member of the receiving object and to run
// directly inside the slot; a deferred call would lose the sender.
void TFormHostWindow::Record(const char* slot)
{
    // A slot called as a plain function, outside any signal delivery, gives a null sender and a
    // signal index of -1.
    mCalls.append(FormTest::RecordedCall(slot, sender(), senderSignalIndex()));
}

// clicked has a default argument, clicked(bool checked = false). For such a signal Qt reports the
// index of the full form, so the index passed on here is that of clicked(bool), although the slot
// takes no argument.
void TFormHostWindow::on_SettingsBt_clicked()
{
    // The compiler cannot check this text against the function's name, so renaming a slot means
    // changing both.
    Record("on_SettingsBt_clicked()");
}

void TFormHostWindow::on_AboutBt_clicked()
{
    Record("on_AboutBt_clicked()");
}

void TFormHostWindow::on_HelpButton_clicked()
{
    Record("on_HelpButton_clicked()");
}

void TFormHostWindow::on_SaveLogBt_clicked()
{
    Record("on_SaveLogBt_clicked()");
}

void TFormHostWindow::on_ClearLogBt_clicked()
{
    Record("on_ClearLogBt_clicked()");
}

void TFormHostWindow::on_FileAndInfoTab_currentChanged(int index)
{
    // A move from tab 0 to tab 2 leaves one record that holds neither number.
    Q_UNUSED(index);
    Record("on_FileAndInfoTab_currentChanged(int)");
}

void TFormHostWindow::on_MainSplitter_splitterMoved(int pos, int index)
{
    Q_UNUSED(pos);
    Q_UNUSED(index);
    // The text keeps the space after the comma, unlike moc's normalised form, which ends in
    // (int,int).
    Record("on_MainSplitter_splitterMoved(int, int)");
}

// The underscore before Bt belongs to the object name, PresetFav0_Bt. toggled also fires when code
// changes the check state, and checking and unchecking leave the same record.
void TFormHostWindow::on_PresetFav0_Bt_toggled(bool checked)
{
    Q_UNUSED(checked);
    Record("on_PresetFav0_Bt_toggled(bool)");
}

void TFormHostWindow::on_PresetFav1_Bt_toggled(bool checked)
{
    Q_UNUSED(checked);
    Record("on_PresetFav1_Bt_toggled(bool)");
}

void TFormHostWindow::on_PresetFav2_Bt_toggled(bool checked)
{
    Q_UNUSED(checked);
    Record("on_PresetFav2_Bt_toggled(bool)");
}

void TFormHostWindow::on_PresetFav3_Bt_toggled(bool checked)
{
    Q_UNUSED(checked);
    Record("on_PresetFav3_Bt_toggled(bool)");
}

void TFormHostWindow::on_OpenSourFileBt_clicked()
{
    Record("on_OpenSourFileBt_clicked()");
}

void TFormHostWindow::on_AddSourFileBt_clicked()
{
    Record("on_AddSourFileBt_clicked()");
}

void TFormHostWindow::on_DelSourFileBt_clicked()
{
    Record("on_DelSourFileBt_clicked()");
}

void TFormHostWindow::on_ClearSourFileBt_clicked()
{
    Record("on_ClearSourFileBt_clicked()");
}

// Differs from on_OpenSourFileBt_clicked only by Dir; the object name has to match in full, so the
// two cannot receive each other's signal.
void TFormHostWindow::on_OpenSourFileDirBt_clicked()
{
    Record("on_OpenSourFileDirBt_clicked()");
}

void TFormHostWindow::on_AddSourFileDirBt_clicked()
{
    Record("on_AddSourFileDirBt_clicked()");
}

void TFormHostWindow::on_AndSubDirBt_clicked(bool checked)
{
    Q_UNUSED(checked);
    Record("on_AndSubDirBt_clicked(bool)");
}

void TFormHostWindow::on_InFilesList_cellClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    Record("on_InFilesList_cellClicked(int, int)");
}

void TFormHostWindow::on_StartBt_clicked()
{
    Record("on_StartBt_clicked()");
}

void TFormHostWindow::on_PauseBt_clicked(bool checked)
{
    Q_UNUSED(checked);
    Record("on_PauseBt_clicked(bool)");
}

void TFormHostWindow::on_DitherBt_clicked(bool checked)
{
    Q_UNUSED(checked);
    Record("on_DitherBt_clicked(bool)");
}

void TFormHostWindow::on_DestDirBt_clicked()
{
    Record("on_DestDirBt_clicked()");
}

void TFormHostWindow::on_SaveStructDirBt_clicked(bool checked)
{
    Q_UNUSED(checked);
    Record("on_SaveStructDirBt_clicked(bool)");
}

void TFormHostWindow::on_SaveNameDirBt_clicked(bool checked)
{
    Q_UNUSED(checked);
    Record("on_SaveNameDirBt_clicked(bool)");
}

void TFormHostWindow::on_ProgressDescCloseBt_clicked()
{
    Record("on_ProgressDescCloseBt_clicked()");
}

void TFormHostWindow::on_GaplessAlbChk_clicked()
{
    Record("on_GaplessAlbChk_clicked()");
}

// textChanged is emitted for setText() as well as for typing, so a test that fills the field from
// code is recorded too.
void TFormHostWindow::on_DestDirEd_textChanged(const QString& text)
{
    Q_UNUSED(text);
    Record("on_DestDirEd_textChanged(const QString&)");
}

// Where a signal has overloads, the parameter type in the slot selects which one is connected.
void TFormHostWindow::on_OutFormatCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_OutFormatCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_OutBitCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_OutBitCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_MergeOutputCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_MergeOutputCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_LevAdjMethodCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_LevAdjMethodCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_LevAdjDomainCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_LevAdjDomainCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_ProcessPriorCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_ProcessPriorCmb_currentIndexChanged(int)");
}

// Setting the value the slider already holds emits nothing, so a test has to change it to get a
// record.
void TFormHostWindow::on_VolumeSlider_valueChanged(int value)
{
    Q_UNUSED(value);
    Record("on_VolumeSlider_valueChanged(int)");
}

void TFormHostWindow::on_VolumeEd_valueChanged(double value)
{
    Q_UNUSED(value);
    Record("on_VolumeEd_valueChanged(double)");
}

// VolumeSlider5 is a second slider on another tab page. The 5 is part of its object name and keeps
// its records apart from those of VolumeSlider.
void TFormHostWindow::on_VolumeSlider5_valueChanged(int value)
{
    Q_UNUSED(value);
    Record("on_VolumeSlider5_valueChanged(int)");
}

void TFormHostWindow::on_VolumeEd5_valueChanged(double value)
{
    Q_UNUSED(value);
    Record("on_VolumeEd5_valueChanged(double)");
}

// pressed fires when the button goes down, so a press without a release is already recorded.
void TFormHostWindow::on_ResetVolumeBt_pressed()
{
    Record("on_ResetVolumeBt_pressed()");
}

void TFormHostWindow::on_ResetVolumeBt5_pressed()
{
    Record("on_ResetVolumeBt5_pressed()");
}

void TFormHostWindow::on_NormNoOverloadChk_stateChanged(int state)
{
    Q_UNUSED(state);
    Record("on_NormNoOverloadChk_stateChanged(int)");
}

void TFormHostWindow::on_CorrPeakNoOverloadChk_stateChanged(int state)
{
    Q_UNUSED(state);
    Record("on_CorrPeakNoOverloadChk_stateChanged(int)");
}

void TFormHostWindow::on_LevelsTable_itemSelectionChanged()
{
    Record("on_LevelsTable_itemSelectionChanged()");
}

void TFormHostWindow::on_MtEdSaveBt_pressed()
{
    Record("on_MtEdSaveBt_pressed()");
}

void TFormHostWindow::on_MtEdCancelBt_pressed()
{
    Record("on_MtEdCancelBt_pressed()");
}

void TFormHostWindow::on_MtEdPicOpenBt_pressed()
{
    Record("on_MtEdPicOpenBt_pressed()");
}

void TFormHostWindow::on_AlbumArtPicOpenBt_pressed()
{
    Record("on_AlbumArtPicOpenBt_pressed()");
}

void TFormHostWindow::on_SearchSongInfoBt_clicked()
{
    Record("on_SearchSongInfoBt_clicked()");
}

void TFormHostWindow::on_RightTab_currentChanged(int index)
{
    Q_UNUSED(index);
    Record("on_RightTab_currentChanged(int)");
}

void TFormHostWindow::on_MtEdFileNameSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_MtEdFileNameSourceCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_MtEdTrackSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_MtEdTrackSourceCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_MtEdArtworkSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_MtEdArtworkSourceCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_MtEdPicTypeCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    Record("on_MtEdPicTypeCmb_currentIndexChanged(int)");
}

void TFormHostWindow::on_MtEdFileNameCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
    Record("on_MtEdFileNameCmb_currentTextChanged(const QString&)");
}

void TFormHostWindow::on_MtEdTrackCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
    Record("on_MtEdTrackCmb_currentTextChanged(const QString&)");
}

void TFormHostWindow::on_MtEdArtistCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
    Record("on_MtEdArtistCmb_currentTextChanged(const QString&)");
}

void TFormHostWindow::on_MtEdTrackNumEd_textChanged(const QString& text)
{
    Q_UNUSED(text);
    Record("on_MtEdTrackNumEd_textChanged(const QString&)");
}

// Second slot on InFilesList, beside the cellClicked one. A click that also changes the selection
// can leave two records, told apart by their signatures.
void TFormHostWindow::on_InFilesList_itemSelectionChanged()
{
    Record("on_InFilesList_itemSelectionChanged()");
}

void TFormHostWindow::on_RippingErrorsBt_clicked()
{
    Record("on_RippingErrorsBt_clicked()");
}

void TFormHostWindow::on_ErrorTable_cellDoubleClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    Record("on_ErrorTable_cellDoubleClicked(int, int)");
}

void TFormHostWindow::on_ToolsBt_clicked()
{
    Record("on_ToolsBt_clicked()");
}
