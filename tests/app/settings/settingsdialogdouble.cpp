/*
 * Logs form events instead of acting on them. Two macros generate the slot bodies, and each body
 * passes its own signature text to Record, which adds the sending object and signal index and
 * appends one entry to mCalls, so the list keeps the order in which slots ran.
 */
#include "settingsdialogdouble.h"

// Builds no widgets: the form has to be set up on this dialog afterwards, and until then no
// control exists that could call a slot.
TSettingsDialogDouble::TSettingsDialogDouble(QWidget* parent)
    : QDialog(parent)
{
}

// Must run directly inside a slot. Qt keeps the sender only while the slot a signal invoked is
// running; after a plain function call sender() is null and the signal index is -1.
void TSettingsDialogDouble::Record(const char* slot)
{
    mCalls.append(FormTest::RecordedCall(slot, sender(), senderSignalIndex()));
}

// Each slot records its own signature, written out by the macro from the
// slot's name and parameter list.
#define TW_RECORD(name)                                                                                    \
    void TSettingsDialogDouble::name()                                                                     \
    {                                                                                                      \
        Record(#name "()");                                                                                \
    }
// The # operator and literal joining give the text without the argument's name:
// on_InExtCmb_currentIndexChanged, int, index becomes "on_InExtCmb_currentIndexChanged(int)". The
// argument's value is dropped.
#define TW_RECORD_ARG(name, type, arg)                                                                     \
    void TSettingsDialogDouble::name(type arg)                                                             \
    {                                                                                                      \
        Q_UNUSED(arg);                                                                                     \
        Record(#name "(" #type ")");                                                                       \
    }

// Name and parameter type must match a slot declared in the header, otherwise the definition does
// not compile.
TW_RECORD(on_buttonBox_accepted)
TW_RECORD(on_buttonBox_rejected)

TW_RECORD_ARG(on_UsedCPUCoresCmb_currentIndexChanged, int, index)
TW_RECORD_ARG(on_InExtCmb_currentIndexChanged, int, index)
TW_RECORD_ARG(on_OutExtCmb_currentIndexChanged, int, index)

TW_RECORD(on_SaveLogBt_clicked)
TW_RECORD(on_InExtAddBt_clicked)
TW_RECORD(on_InExtDelBt_clicked)
TW_RECORD(on_InExtDefaultBt_clicked)
TW_RECORD(on_InExtConverterExePathBt_clicked)
TW_RECORD(on_InExtDecompressExePathBt_clicked)
TW_RECORD(on_PlayerExePathBt_clicked)
TW_RECORD(on_EditorExePathBt_clicked)
TW_RECORD(on_LunettaExeBt_clicked)
TW_RECORD(on_OutExtAddBt_clicked)
TW_RECORD(on_OutExtDelBt_clicked)
TW_RECORD(on_OutExtDefaultBt_clicked)
TW_RECORD(on_pushButton_clicked)
TW_RECORD(on_FontButtonsBt_clicked)
TW_RECORD(on_TableFontBt_clicked)
TW_RECORD(on_DefaultSkinBt_clicked)
TW_RECORD(on_UnarchiverOpenBt_clicked)
TW_RECORD(on_DirInstallCodecsBt_clicked)
TW_RECORD(on_CacheDirBt_clicked)
TW_RECORD(on_CheckUpd_Bt_clicked)
TW_RECORD(on_PlayerExePathPCMBt_clicked)
TW_RECORD(on_EditorExePathPCMBt_clicked)
TW_RECORD(on_PlayerExePathDSDBt_clicked)
TW_RECORD(on_EditorExePathDSDBt_clicked)

TW_RECORD_ARG(on_DontDSPForEqualSRChk_clicked, bool, checked)
TW_RECORD_ARG(on_DCSmoothChk_clicked, bool, checked)
TW_RECORD_ARG(on_DCSmoothBegFirstTrackChk_clicked, bool, checked)
TW_RECORD_ARG(on_DontLimitPathLenChk_clicked, bool, checked)

TW_RECORD_ARG(on_RAMForCacheSlider_valueChanged, int, value)
