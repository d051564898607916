// Shortcuts designed with Meta (the other desktop's Control key) become
// Ctrl here, on buttons and actions, after every retranslation.

#include "platform/nativeshortcuts.h"

#include "guitest.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QVBoxLayout>

class TTestNativeShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void nativeShortcut_data();
    void nativeShortcut();
    void formButtons_data();
    void formButtons();
    void actions();
    void translatedShortcuts();
    void keysReachTheButtons();
};

namespace {

// The shortcut buttons of the main window's input and output rows, with the
// shortcut texts their form gives them.
struct TFormButton
{
    // Serves as the label, the object name Button() searches for and the tag of the test row, so
    // it must be unique.
    const char* name;
    const char* designed;
    // Compared as portable text, so modifiers must stand in the order QKeySequence prints them.
    const char* native;
};
const TFormButton kFormButtons[] = {
    {"DestDirBt", "Meta+D", "Ctrl+D"},
    {"AddSourFileBt", "Meta+Shift+O", "Ctrl+Shift+O"},
    {"DelSourFileBt", "Del", "Del"},
    {"ClearSourFileBt", "Meta+Del", "Ctrl+Del"},
    {"AddSourFileDirBt", "Meta+Shift+F", "Ctrl+Shift+F"},
};

// A stand-in form: buttons whose shortcut texts go through translation in
// the context "ShortcutForm", as uic's retranslateUi does.
class TShortcutForm : public QWidget
{
public:
    TShortcutForm()
    {
        auto* layout = new QVBoxLayout(this);
        for (const TFormButton& button : kFormButtons) {
            auto* widget = new QPushButton(QString::fromLatin1(button.name), this);
            // findChild goes by this name; without it Button() returns null and Retranslate would
            // dereference that.
            widget->setObjectName(QString::fromLatin1(button.name));
            layout->addWidget(widget);
        }
        // Has to follow the loop, because it looks up every button in the table.
        Retranslate();
    }
    void Retranslate()
    {
        // Setting the designed text again undoes the earlier conversion: DestDirBt goes from
        // Ctrl+D back to Meta+D, then to Ctrl+D once more. With no translator installed,
        // translate() returns the source text itself.
        for (const TFormButton& button : kFormButtons)
            Button(button.name)->setShortcut(
                QKeySequence(QCoreApplication::translate("ShortcutForm", button.designed)));
        ApplyNativeShortcuts(this);
    }
    QPushButton* Button(const char* name) const { return findChild<QPushButton*>(QString::fromLatin1(name)); }
};

} // namespace

void TTestNativeShortcuts::nativeShortcut_data()
{
    QTest::addColumn<QString>("designed");
    QTest::addColumn<QString>("native");
    QTest::newRow("Meta") << "Meta+D" << "Ctrl+D";
    QTest::newRow("Meta and Shift") << "Meta+Shift+O" << "Ctrl+Shift+O";
    QTest::newRow("no modifier") << "Del" << "Del";
    QTest::newRow("Ctrl stays") << "Ctrl+S" << "Ctrl+S";
    QTest::newRow("Alt stays") << "Alt+F4" << "Alt+F4";
    // Turning Meta into Ctrl here would merge the two modifiers into Ctrl+F, a different shortcut.
    // The sequence stays the same; only the text differs, as Qt prints Meta before Ctrl.
    QTest::newRow("Meta next to Ctrl is kept") << "Ctrl+Meta+F" << "Meta+Ctrl+F";
    QTest::newRow("every chord") << "Meta+K, Meta+L" << "Ctrl+K, Ctrl+L";
    QTest::newRow("empty") << "" << "";
}

void TTestNativeShortcuts::nativeShortcut()
{
    QFETCH(QString, designed);
    QFETCH(QString, native);
    const QKeySequence result = NativeShortcut(QKeySequence(designed, QKeySequence::PortableText));
    QCOMPARE(result.toString(QKeySequence::PortableText), native);
}

void TTestNativeShortcuts::formButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("native");
    for (const TFormButton& button : kFormButtons)
        QTest::newRow(button.name) << button.name << button.native;
}

void TTestNativeShortcuts::formButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, native);
    TShortcutForm form;
    QPushButton* button = form.Button(name.toLatin1().constData());
    QCOMPARE(button->shortcut().toString(QKeySequence::PortableText), native);
    // A second run (a retranslation without a language change) keeps it.
    ApplyNativeShortcuts(&form);
    QCOMPARE(button->shortcut().toString(QKeySequence::PortableText), native);
    // Unlike the run above, which starts from the converted shortcut, this one starts again from
    // the designed text.
    form.Retranslate();
    QCOMPARE(button->shortcut().toString(QKeySequence::PortableText), native);
}

void TTestNativeShortcuts::actions()
{
    QWidget window;
    auto* owned = new QAction(QStringLiteral("Owned"), &window);
    // One shortcut that changes beside one that doesn't: F3 must survive, and in its place in the
    // list.
    owned->setShortcuts({QKeySequence(QStringLiteral("Meta+O")), QKeySequence(QStringLiteral("F3"))});
    // Has no parent, so only addAction ties it to the window; this covers actions that aren't the
    // window's children.
    QAction added(QStringLiteral("Added"));
    added.setShortcut(QKeySequence(QStringLiteral("Meta+Shift+A")));
    window.addAction(&added);
    QSignalSpy unchanged(owned, &QAction::changed);
    ApplyNativeShortcuts(&window);
    QCOMPARE(owned->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+O")),
                                                      QKeySequence(QStringLiteral("F3"))}));
    QCOMPARE(added.shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    // Drops the signals of the first, converting run, so the count below covers the second run
    // alone.
    unchanged.clear();
    ApplyNativeShortcuts(&window);
    QCOMPARE(unchanged.count(), 0); // nothing left to change, nothing touched
}

void TTestNativeShortcuts::translatedShortcuts()
{
    TShortcutForm form;
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/nativeshortcuts_test.qm")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    form.Retranslate();
    QCOMPARE(form.Button("DelSourFileBt")->shortcut(), QKeySequence(Qt::Key_Backspace));
    QCOMPARE(form.Button("DestDirBt")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    QCOMPARE(form.Button("ClearSourFileBt")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Must come before the next Retranslate, so that the lookups fall back to the designed texts.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    form.Retranslate();
    QCOMPARE(form.Button("DelSourFileBt")->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(form.Button("DestDirBt")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
}

void TTestNativeShortcuts::keysReachTheButtons()
{
    TShortcutForm form;
    form.show();
    // Qt delivers shortcuts only within the active window, so the keys have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A button's shortcut animates a click, which lands a moment later.
    QSignalSpy dest(form.Button("DestDirBt"), &QPushButton::clicked);
    QSignalSpy add(form.Button("AddSourFileDirBt"), &QPushButton::clicked);
    // Must click nothing: the single click expected on DestDirBt belongs to the Ctrl+D that
    // follows.
    QTest::keyClick(&form, Qt::Key_D, Qt::MetaModifier);
    QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(dest.count(), 1);
    QTRY_COMPARE(add.count(), 1);
    // QTRY_COMPARE returns as soon as the count reaches 1, so a late second click needs this time
    // to show up.
    QTest::qWait(300);
    QCOMPARE(dest.count(), 1);
}

TARNWELL_GUI_TEST_MAIN(TTestNativeShortcuts)

#include "tst_platform_nativeshortcuts.moc"
