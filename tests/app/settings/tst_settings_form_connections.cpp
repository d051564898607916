// The form binds the dialog's slots by object name: every pair of the design
// by exact signature, and nothing runs or warns while the form is built.

#include "guitest.h"
#include "settingsformhelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QMetaMethod>
#include <QPushButton>

#include <memory>

namespace {

struct TPair
{
    const char* object;
    const char* signal;  // normalised signature of the object's signal
    const char* slot;    // normalised signature of the dialog's slot
};

#define TW_BUTTON(name) {#name, "clicked(bool)", "on_" #name "_clicked()"}
#define TW_CHECK(name) {#name, "clicked(bool)", "on_" #name "_clicked(bool)"}
#define TW_COMBO(name) {#name, "currentIndexChanged(int)", "on_" #name "_currentIndexChanged(int)"}

// Object, signal and the slot each drives, as the design assigns them.
const TPair kPairs[] = {
    {"buttonBox", "accepted()", "on_buttonBox_accepted()"},
    {"buttonBox", "rejected()", "on_buttonBox_rejected()"},
    TW_COMBO(UsedCPUCoresCmb),
    TW_COMBO(InExtCmb),
    TW_COMBO(OutExtCmb),
    TW_BUTTON(SaveLogBt),
    TW_BUTTON(InExtAddBt),
    TW_BUTTON(InExtDelBt),
    TW_BUTTON(InExtDefaultBt),
    TW_BUTTON(InExtConverterExePathBt),
    TW_BUTTON(InExtDecompressExePathBt),
    TW_BUTTON(PlayerExePathBt),
    TW_BUTTON(EditorExePathBt),
    TW_BUTTON(LunettaExeBt),
    TW_BUTTON(OutExtAddBt),
    TW_BUTTON(OutExtDelBt),
    TW_BUTTON(OutExtDefaultBt),
    TW_BUTTON(pushButton),
    TW_BUTTON(FontButtonsBt),
    TW_BUTTON(TableFontBt),
    TW_BUTTON(DefaultSkinBt),
    TW_BUTTON(UnarchiverOpenBt),
    TW_BUTTON(DirInstallCodecsBt),
    TW_BUTTON(CacheDirBt),
    TW_BUTTON(CheckUpd_Bt),
    TW_BUTTON(PlayerExePathPCMBt),
    TW_BUTTON(EditorExePathPCMBt),
    TW_BUTTON(PlayerExePathDSDBt),
    TW_BUTTON(EditorExePathDSDBt),
    TW_CHECK(DontDSPForEqualSRChk),
    TW_CHECK(DCSmoothChk),
    TW_CHECK(DCSmoothBegFirstTrackChk),
    TW_CHECK(DontLimitPathLenChk),
    {"RAMForCacheSlider", "valueChanged(int)", "on_RAMForCacheSlider_valueChanged(int)"},
};

#undef TW_BUTTON
#undef TW_CHECK
#undef TW_COMBO

QStringList gMessages;

void Collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    gMessages << message;
}

} // namespace

using TCall = TSettingsDialogDouble::TCall;

class TstSettingsFormConnections : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setupIsQuiet();
    void nothingRunsWhileBuilt();
    void pairs_data();
    void pairs();
    void everyNamedSlotIsAPair();
    void userActionsReachSlots();

private:
    std::unique_ptr<SettingsFormTest::TForm> mForm;
};

void TstSettingsFormConnections::init()
{
    mForm = std::make_unique<SettingsFormTest::TForm>();
}

void TstSettingsFormConnections::cleanup()
{
    mForm.reset();
}

// setupUi prints nothing at all: a slot without its signal, or a signal
// without its slot's signature, would be reported by the binding.
void TstSettingsFormConnections::setupIsQuiet()
{
    gMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    {
        TSettingsDialogDouble dialog;
        Ui_TSettingsDialog ui;
        ui.setupUi(&dialog);
        ui.retranslateUi(&dialog);
    }
    qInstallMessageHandler(previous);
    QCOMPARE(gMessages, QStringList());
}

// The initial selections come before the binding, so no slot has run.
void TstSettingsFormConnections::nothingRunsWhileBuilt()
{
    QVERIFY(mForm->dialog.mCalls.isEmpty());
    mForm->ui.retranslateUi(&mForm->dialog);
    QVERIFY(mForm->dialog.mCalls.isEmpty());
}

void TstSettingsFormConnections::pairs_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("slot");
    for (const TPair& p : kPairs)
        QTest::addRow("%s %s", p.object, p.signal)
            << QString::fromLatin1(p.object) << QByteArray(p.signal) << QString::fromLatin1(p.slot);
}

// Emitting the signal runs exactly its slot, once.
void TstSettingsFormConnections::pairs()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, signal);
    QFETCH(QString, slot);
    QObject* sender = FormTest::Find(&mForm->dialog, object);
    QVERIFY(sender);
    const int index = sender->metaObject()->indexOfSignal(signal.constData());
    QVERIFY2(index >= 0, "no such signal");
    QVERIFY(FormTest::EmitWithDefaults(sender, sender->metaObject()->method(index)));
    const TCall expected{slot, object, QString::fromLatin1(signal)};
    QCOMPARE(mForm->dialog.mCalls, QList<TCall>{expected});
}

// The stand-in declares the design's slots and no other named slot.
void TstSettingsFormConnections::everyNamedSlotIsAPair()
{
    QSet<QString> designed;
    for (const TPair& p : kPairs)
        designed.insert(QString::fromLatin1(p.slot));
    const QSet<QString> declared = FormTest::DeclaredByNameSlots(mForm->dialog.metaObject());
    QCOMPARE(declared, designed);
    QCOMPARE(designed.size(), 34);
}

// Real use reaches the same slots: clicks, a filled list, a moved slider.
void TstSettingsFormConnections::userActionsReachSlots()
{
    TSettingsDialogDouble& dialog = mForm->dialog;
    Ui_TSettingsDialog& ui = mForm->ui;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    ui.tabWidget->setCurrentWidget(ui.tab);
    QTest::mouseClick(ui.DCSmoothChk, Qt::LeftButton);
    QTest::mouseClick(ui.SaveLogBt, Qt::LeftButton);
    ui.UsedCPUCoresCmb->addItem(QStringLiteral("4"));  // the first item becomes current
    ui.tabWidget->setCurrentWidget(ui.tab_6);
    ui.RAMForCacheSlider->setValue(25);
    QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);

    const QList<TCall> expected = {
        {"on_DCSmoothChk_clicked(bool)", "DCSmoothChk", "clicked(bool)"},
        {"on_SaveLogBt_clicked()", "SaveLogBt", "clicked(bool)"},
        {"on_UsedCPUCoresCmb_currentIndexChanged(int)", "UsedCPUCoresCmb", "currentIndexChanged(int)"},
        {"on_RAMForCacheSlider_valueChanged(int)", "RAMForCacheSlider", "valueChanged(int)"},
        {"on_buttonBox_rejected()", "buttonBox", "rejected()"},
        {"on_buttonBox_accepted()", "buttonBox", "accepted()"},
    };
    QCOMPARE(dialog.mCalls, expected);
    QVERIFY(ui.DCSmoothChk->isChecked());
}

TARNWELL_GUI_TEST_MAIN(TstSettingsFormConnections)
#include "tst_settings_form_connections.moc"
