// The form binds the window's slots by object name: every pair of the design
// by exact signature, and nothing runs while the form is built.

#include "formhostwindow.h"
#include "formtesthelpers.h"
#include "guitest.h"

#include <QMetaMethod>

#include <memory>

namespace {

// One row of the design. The texts must be in Qt's normalised form, as in splitterMoved(int,int)
// without a space, because they are looked up and compared letter by letter.
struct TPair
{
    // Also the middle part of the slot's name: Qt binds on_StartBt_clicked to the child named
    // StartBt, so renaming a widget in the form breaks its pair.
    const char* object;
    const char* signal;  // normalised signature of the object's signal
    // A slot may take fewer arguments than its signal: clicked(bool) drives on_StartBt_clicked()
    // but also on_PauseBt_clicked(bool), which needs the state.
    const char* slot;    // normalised signature of the window's slot
};

// Object, signal and the slot each drives, as the design assigns them.
const TPair kPairs[] = {
    {"SettingsBt", "clicked(bool)", "on_SettingsBt_clicked()"},

    {"AboutBt", "clicked(bool)", "on_AboutBt_clicked()"},
    {"HelpButton", "clicked(bool)", "on_HelpButton_clicked()"},
    {"SaveLogBt", "clicked(bool)", "on_SaveLogBt_clicked()"},
    {"ClearLogBt", "clicked(bool)", "on_ClearLogBt_clicked()"},
    {"FileAndInfoTab", "currentChanged(int)", "on_FileAndInfoTab_currentChanged(int)"},
    {"MainSplitter", "splitterMoved(int,int)", "on_MainSplitter_splitterMoved(int,int)"},
    {"PresetFav0_Bt", "toggled(bool)", "on_PresetFav0_Bt_toggled(bool)"},
    {"PresetFav1_Bt", "toggled(bool)", "on_PresetFav1_Bt_toggled(bool)"},
    {"PresetFav2_Bt", "toggled(bool)", "on_PresetFav2_Bt_toggled(bool)"},
    {"PresetFav3_Bt", "toggled(bool)", "on_PresetFav3_Bt_toggled(bool)"},

    {"OpenSourFileBt", "clicked(bool)", "on_OpenSourFileBt_clicked()"},
    {"AddSourFileBt", "clicked(bool)", "on_AddSourFileBt_clicked()"},
    {"DelSourFileBt", "clicked(bool)", "on_DelSourFileBt_clicked()"},
    {"ClearSourFileBt", "clicked(bool)", "on_ClearSourFileBt_clicked()"},
    {"OpenSourFileDirBt", "clicked(bool)", "on_OpenSourFileDirBt_clicked()"},
    {"AddSourFileDirBt", "clicked(bool)", "on_AddSourFileDirBt_clicked()"},
    {"AndSubDirBt", "clicked(bool)", "on_AndSubDirBt_clicked(bool)"},
    {"InFilesList", "cellClicked(int,int)", "on_InFilesList_cellClicked(int,int)"},

    {"StartBt", "clicked(bool)", "on_StartBt_clicked()"},
    {"PauseBt", "clicked(bool)", "on_PauseBt_clicked(bool)"},
    {"DitherBt", "clicked(bool)", "on_DitherBt_clicked(bool)"},
    {"DestDirBt", "clicked(bool)", "on_DestDirBt_clicked()"},
    {"SaveStructDirBt", "clicked(bool)", "on_SaveStructDirBt_clicked(bool)"},
    {"SaveNameDirBt", "clicked(bool)", "on_SaveNameDirBt_clicked(bool)"},
    {"ProgressDescCloseBt", "clicked(bool)", "on_ProgressDescCloseBt_clicked()"},
    {"GaplessAlbChk", "clicked(bool)", "on_GaplessAlbChk_clicked()"},
    {"DestDirEd", "textChanged(QString)", "on_DestDirEd_textChanged(QString)"},
    {"OutFormatCmb", "currentIndexChanged(int)", "on_OutFormatCmb_currentIndexChanged(int)"},
    {"OutBitCmb", "currentIndexChanged(int)", "on_OutBitCmb_currentIndexChanged(int)"},
    {"MergeOutputCmb", "currentIndexChanged(int)", "on_MergeOutputCmb_currentIndexChanged(int)"},
    {"LevAdjMethodCmb", "currentIndexChanged(int)", "on_LevAdjMethodCmb_currentIndexChanged(int)"},
    {"LevAdjDomainCmb", "currentIndexChanged(int)", "on_LevAdjDomainCmb_currentIndexChanged(int)"},
    {"ProcessPriorCmb", "currentIndexChanged(int)", "on_ProcessPriorCmb_currentIndexChanged(int)"},
    {"VolumeSlider", "valueChanged(int)", "on_VolumeSlider_valueChanged(int)"},
    {"VolumeEd", "valueChanged(double)", "on_VolumeEd_valueChanged(double)"},
    {"VolumeSlider5", "valueChanged(int)", "on_VolumeSlider5_valueChanged(int)"},
    {"VolumeEd5", "valueChanged(double)", "on_VolumeEd5_valueChanged(double)"},
    {"ResetVolumeBt", "pressed()", "on_ResetVolumeBt_pressed()"},
    {"ResetVolumeBt5", "pressed()", "on_ResetVolumeBt5_pressed()"},
    {"NormNoOverloadChk", "stateChanged(int)", "on_NormNoOverloadChk_stateChanged(int)"},
    {"CorrPeakNoOverloadChk", "stateChanged(int)", "on_CorrPeakNoOverloadChk_stateChanged(int)"},
    {"LevelsTable", "itemSelectionChanged()", "on_LevelsTable_itemSelectionChanged()"},

    {"MtEdSaveBt", "pressed()", "on_MtEdSaveBt_pressed()"},
    {"MtEdCancelBt", "pressed()", "on_MtEdCancelBt_pressed()"},
    {"MtEdPicOpenBt", "pressed()", "on_MtEdPicOpenBt_pressed()"},
    {"AlbumArtPicOpenBt", "pressed()", "on_AlbumArtPicOpenBt_pressed()"},
    {"SearchSongInfoBt", "clicked(bool)", "on_SearchSongInfoBt_clicked()"},
    {"RightTab", "currentChanged(int)", "on_RightTab_currentChanged(int)"},
    {"MtEdFileNameSourceCmb", "currentIndexChanged(int)", "on_MtEdFileNameSourceCmb_currentIndexChanged(int)"},
    {"MtEdTrackSourceCmb", "currentIndexChanged(int)", "on_MtEdTrackSourceCmb_currentIndexChanged(int)"},
    {"MtEdArtworkSourceCmb", "currentIndexChanged(int)", "on_MtEdArtworkSourceCmb_currentIndexChanged(int)"},
    {"MtEdPicTypeCmb", "currentIndexChanged(int)", "on_MtEdPicTypeCmb_currentIndexChanged(int)"},
    {"MtEdFileNameCmb", "currentTextChanged(QString)", "on_MtEdFileNameCmb_currentTextChanged(QString)"},
    {"MtEdTrackCmb", "currentTextChanged(QString)", "on_MtEdTrackCmb_currentTextChanged(QString)"},
    {"MtEdArtistCmb", "currentTextChanged(QString)", "on_MtEdArtistCmb_currentTextChanged(QString)"},
    {"MtEdTrackNumEd", "textChanged(QString)", "on_MtEdTrackNumEd_textChanged(QString)"},
    {"InFilesList", "itemSelectionChanged()", "on_InFilesList_itemSelectionChanged()"},

    {"RippingErrorsBt", "clicked(bool)", "on_RippingErrorsBt_clicked()"},
    {"ErrorTable", "cellDoubleClicked(int,int)", "on_ErrorTable_cellDoubleClicked(int,int)"},

    {"ToolsBt", "clicked(bool)", "on_ToolsBt_clicked()"},
};

} // namespace

// The form is built on a stand-alone host window whose slots note each run in mCalls, with slot,
// object and signal. The tests compare that list with kPairs, so a new slot in the form needs a
// row in the table and a slot in the host.
class TstWindowFormConnections : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingRunsWhileBuilt();
    void pairs_data();
    void pairs();
    void everyNamedSlotIsAPair();
    void userActionsReachSlots();

private:
    std::unique_ptr<TFormHostWindow> mWindow;
    // Holds bare pointers to widgets that the window owns. Declared after the window, so it is
    // also destroyed first.
    std::unique_ptr<Ui_MainWindow> mUi;
};

void TstWindowFormConnections::init()
{
    // A slot without its signal would warn here, and the harness fails every
    // warning of the binding.
    mWindow = std::make_unique<TFormHostWindow>();
    mUi = std::make_unique<Ui_MainWindow>();
    // Creates the widgets as children of the window and ends by connecting the slots by name, so
    // the host must exist in full before this call.
    mUi->setupUi(mWindow.get());
}

void TstWindowFormConnections::cleanup()
{
    // The same order as in destruction: the pointers go before the widgets they point to.
    mUi.reset();
    mWindow.reset();
}

// The initial selections come before the binding, so no slot has run.
void TstWindowFormConnections::nothingRunsWhileBuilt()
{
    QVERIFY(mWindow->mCalls.isEmpty());
    // By now the slots are bound, so a translated text that made a combo box or an edit field emit
    // a change would show up in the list.
    mUi->retranslateUi(mWindow.get());
    QVERIFY(mWindow->mCalls.isEmpty());
}

void TstWindowFormConnections::pairs_data()
{
    QTest::addColumn<QString>("object");
    // A byte array, because the meta object looks signals up by a plain char pointer.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("slot");
    // The row's name needs the signal as well as the object: InFilesList appears twice, with
    // cellClicked and with itemSelectionChanged.
    for (const TPair& p : kPairs)
        QTest::addRow("%s %s", p.object, p.signal) << QString::fromLatin1(p.object) << QByteArray(p.signal)
                                                    << QString::fromLatin1(p.slot);
}

// Emitting the signal runs exactly its slot, once.
void TstWindowFormConnections::pairs()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, signal);
    QFETCH(QString, slot);
    QObject* sender = FormTest::Find(mWindow.get(), object);
    // An object name missing from the form ends the row here, before its meta object is used.
    QVERIFY(sender);
    // The index counts among all methods of the class, inherited ones included, so it can be
    // passed straight to method() below. It is -1 when the signature does not match exactly.
    const int index = sender->metaObject()->indexOfSignal(signal.constData());
    QVERIFY2(index >= 0, "no such signal");
    // Going through the meta method lets one test drive signals with different arguments, from
    // pressed() to cellClicked(int,int).
    QVERIFY(FormTest::EmitWithDefaults(sender, sender->metaObject()->method(index)));
    const TFormHostWindow::TCall expected{slot, object, QString::fromLatin1(signal)};
    // Comparing the whole list catches a slot that did not run, one that ran twice through a
    // double connection, and a second slot set off by the same signal.
    QCOMPARE(mWindow->mCalls, QList<TFormHostWindow::TCall>{expected});
}

// The host declares the design's slots and no other named slot.
void TstWindowFormConnections::everyNamedSlotIsAPair()
{
    // Built from the slot column alone, since each slot belongs to a single row.
    QSet<QString> designed;
    for (const TPair& p : kPairs)
        designed.insert(QString::fromLatin1(p.slot));
    const QSet<QString> declared = FormTest::DeclaredByNameSlots(mWindow->metaObject());
    // Works both ways: a slot in the host without a row fails, and so does a row whose slot the
    // host lacks.
    QCOMPARE(declared, designed);
    // The comparison above would still hold if a slot vanished from the table and the host
    // together; the fixed number notices that. It has to be raised or lowered with the design.
    QCOMPARE(designed.size(), 61);
}

// Real use reaches the same slots: a click, a page change, a typed text.
void TstWindowFormConnections::userActionsReachSlots()
{
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    // Emptied after the window is up, so whatever showing it may set off does not count.
    mWindow->mCalls.clear();

    QTest::mouseClick(mUi->PauseBt, Qt::LeftButton);
    // A tab widget emits currentChanged only for a real change, so this relies on the form opening
    // on a page other than 1. The same goes for the text below, which must differ from the one
    // already in the field.
    mUi->RightTab->setCurrentIndex(1);
    mUi->DestDirEd->setText(QStringLiteral("Music"));

    using TCall = TFormHostWindow::TCall;
    // In the order of the actions, as the calls are recorded one after another. Each action may
    // lead to its own slot and nothing more.
    const QList<TCall> expected = {
        {"on_PauseBt_clicked(bool)", "PauseBt", "clicked(bool)"},
        {"on_RightTab_currentChanged(int)", "RightTab", "currentChanged(int)"},
        {"on_DestDirEd_textChanged(QString)", "DestDirEd", "textChanged(QString)"},
    };
    QCOMPARE(mWindow->mCalls, expected);
}

// The class with Q_OBJECT lives in this source file, so its moc output is included after it.
TARNWELL_GUI_TEST_MAIN(TstWindowFormConnections)
#include "tst_window_form_connections.moc"
