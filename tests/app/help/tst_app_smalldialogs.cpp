// The preset list dialog, the folder message dialog and the list that
// leaves cut, copy and paste to its parent.

#include "app/window/destdirdialog.h"
#include "app/window/presetdlg.h"
#include "app/window/qcustomlistwidget.h"
#include "guitest.h"
#include "tmodalanswerer.h"
#include "ui_destdirdialog.h"
#include "ui_presetdlg.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

namespace {

// "id:name:favorite" -> a preset; its carried data marks it.
PresetDlg::TItem Preset(const QString& spec)
{
    // A missing field reads as an empty string, and a missing favorite as 0. "b:B:2" gives Id "b",
    // Name "B" and Favorite 2. A name cannot contain a colon, since the split would cut it.
    const QStringList parts = spec.split(QLatin1Char(':'));
    PresetDlg::TItem item;
    item.Id = parts.value(0);
    item.Name = parts.value(1);
    item.Favorite = parts.value(2).toInt();
    // Both maps are derived from the Id, so Describe() can check them later without keeping a
    // second record of what each preset started with.
    item.Data.insert(QStringLiteral("carried"), item.Id);
    item.Extra.insert(QStringLiteral("also"), item.Id + QStringLiteral("!"));
    return item;
}

// "id:name:favorite:changed", the carried data checked too.
QStringList Describe(const QList<PresetDlg::TItem>& presets)
{
    QStringList out;
    for (const PresetDlg::TItem& p : presets) {
        QString line = QStringLiteral("%1:%2:%3:%4").arg(p.Id, p.Name).arg(p.Favorite).arg(p.Changed ? 1 : 0);
        // Catches a preset that was rebuilt from its row or mixed up with another during a
        // reorder. The suffix then shows up in the failed comparison.
        if (p.Data.value(QStringLiteral("carried")).toString() != p.Id
            || p.Extra.value(QStringLiteral("also")).toString() != p.Id + QStringLiteral("!"))
            line += QStringLiteral(" (carried data lost)");
        out << line;
    }
    return out;
}

QStringList RowTexts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A parent that records the keys its child left to it.
class TKeyParent : public QWidget
{
public:
    // Kept in order of arrival, so one comparison with the keys sent covers their order, losses
    // and repeats.
    QList<QKeySequence> keys;

protected:
    // Qt offers a key event to the parent widget only when the child has left it unaccepted, so a
    // key that arrives here was not consumed by the list.
    void keyPressEvent(QKeyEvent* event) override
    {
        // The modifiers' own presses travel too; only the shortcuts count.
        const int key = event->key();
        // QTest::keySequence sends a separate press for Ctrl before the letter. Without this
        // filter each shortcut would add an extra entry and the comparison in customListKeys()
        // would fail.
        if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta)
            return;
        // The key and its modifiers are stored together, so that an entry compares equal to the
        // QKeySequence that was sent.
        keys.append(QKeySequence(event->keyCombination()));
        event->accept();
    }
};

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its table by the _data suffix, so
// both names must change together. Each test builds its own widgets; customListKeys() also
// overwrites the application clipboard.
class TstAppSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void presets_data();
    void presets();
    void presetForm();
    void customListKeys();
    void destDirForm();
    void destDirCloses_data();
    void destDirCloses();
};

void TstAppSmallDialogs::presets_data()
{
    // Every row must stream its values in the order and types of these columns, and presets()
    // fetches them by these names.
    QTest::addColumn<QStringList>("presets");   // "id:name:favorite"
    QTest::addColumn<QString>("currentId");
    QTest::addColumn<QStringList>("steps");     // see presets()
    // The index right after the dialog is filled, before any step runs. It does not follow later
    // moves.
    QTest::addColumn<int>("selectedIndex");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QString>("radio");         // the ticked radio at the end
    QTest::addColumn<QStringList>("rows");      // list row texts at the end
    QTest::addColumn<QStringList>("expected");  // mPresets at the end, "id:name:favorite:changed"
    QTest::addColumn<QString>("end");           // "open", "saved", "deleted", "closed"

    // A has no slot (-1), B holds slot 2 and C holds slot 0, which leaves slots 1 and 3 free for
    // the rows below.
    const QStringList abc{"a:A:-1", "b:B:2", "c:C:0"};
    QTest::newRow("unknown current identifier")
        << abc << "zz" << QStringList() << -1 << "" << "FavNoRBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"} << "open";
    QTest::newRow("current identifier found")
        << abc << "b" << QStringList() << 1 << "B" << "Fav2RBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"} << "open";
    // B held slot 2, so it falls back to -1 and is marked changed. The edited preset A takes the
    // slot with its own mark still 0.
    QTest::newRow("a slot moves to the current preset")
        << abc << "a" << QStringList{"fav:Fav2RBt"} << 0 << "A" << "Fav2RBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:2:0", "b:B:-1:1", "c:C:0:0"} << "open";
    QTest::newRow("a free slot")
        << abc << "a" << QStringList{"fav:Fav3RBt"} << 0 << "A" << "Fav3RBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:3:0", "b:B:2:0", "c:C:0:0"} << "open";
    QTest::newRow("no slot")
        << abc << "b" << QStringList{"fav:FavNoRBt"} << 1 << "B" << "FavNoRBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:-1:0", "b:B:-1:0", "c:C:0:0"} << "open";
    // The typed name reaches mPresets without a "from" or "save" step, while the row still reads
    // "C".
    QTest::newRow("rename, the row keeps its text")
        << abc << "c" << QStringList{"name:Cello"} << 2 << "Cello" << "Fav0RBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:-1:0", "b:B:2:0", "c:Cello:0:0"} << "open";
    QTest::newRow("top row up: nothing")
        << abc << "a" << QStringList{"up", "from"} << 0 << "A" << "FavNoRBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"} << "open";
    QTest::newRow("bottom row down: nothing")
        << abc << "c" << QStringList{"down", "from"} << 2 << "C" << "Fav0RBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"} << "open";
    // The rows end as B, A, C and "from" gives mPresets the same order. The index column stays 0
    // because A was at 0 when the dialog opened.
    QTest::newRow("down, then the order from the rows")
        << abc << "a" << QStringList{"down", "from"} << 0 << "A" << "FavNoRBt" << QStringList{"B", "A", "C"}
        << QStringList{"b:B:2:0", "a:A:-1:0", "c:C:0:0"} << "open";
    // A, B, C becomes A, C, B and then C, A, B. This works only if the current row follows the
    // moved item; if it stayed at 2, the second click would move B instead.
    QTest::newRow("up twice from the bottom")
        << abc << "c" << QStringList{"up", "up", "from"} << 2 << "C" << "Fav0RBt" << QStringList{"C", "A", "B"}
        << QStringList{"c:C:0:0", "a:A:-1:0", "b:B:2:0"} << "open";
    QTest::newRow("no current row: moves do nothing")
        << abc << "b" << QStringList{"norow", "up", "down", "from"} << 1 << "B" << "Fav2RBt"
        << QStringList{"A", "B", "C"} << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"} << "open";
    // D is added after the rows were filled, so it has no row, and rebuilding mPresets from the
    // rows leaves it out.
    QTest::newRow("order from the rows drops presets without a row")
        << abc << "a" << QStringList{"append:d:D:1", "from"} << 0 << "A" << "FavNoRBt"
        << QStringList{"A", "B", "C"} << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"} << "open";
    // Only mPresets loses B. The rows keep all three texts, as the dialog is ending anyway.
    QTest::newRow("delete the current preset")
        << abc << "b" << QStringList{"delete:yes"} << 1 << "B" << "Fav2RBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:-1:0", "c:C:0:0"} << "deleted";
    // With no current row nothing is removed, yet a Yes still closes the dialog and sets mDeleted.
    QTest::newRow("delete without a current row")
        << abc << "b" << QStringList{"norow", "delete:yes"} << 1 << "B" << "Fav2RBt"
        << QStringList{"A", "B", "C"} << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"} << "deleted";
    QTest::newRow("delete answered No")
        << abc << "b" << QStringList{"delete:no"} << 1 << "B" << "Fav2RBt" << QStringList{"A", "B", "C"}
        << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"} << "open";
    QTest::newRow("save") << abc << "a" << QStringList{"name:Alto", "save"} << 0 << "Alto" << "FavNoRBt"
                          << QStringList{"A", "B", "C"} << QStringList{"a:Alto:-1:0", "b:B:2:0", "c:C:0:0"}
                          << "saved";
    QTest::newRow("close") << abc << "a" << QStringList{"close"} << 0 << "A" << "FavNoRBt"
                           << QStringList{"A", "B", "C"} << QStringList{"a:A:-1:0", "b:B:2:0", "c:C:0:0"}
                           << "closed";
}

// Steps: "fav:<radio>" ticks it, "name:<text>" types a name, "up"/"down"
// click the arrows, "norow" clears the current row, "append:<preset>" adds
// a preset behind the dialog's back, "from" runs PresetsFromInterface,
// "delete:yes|no" clicks Delete and answers, "save" and "close" click.
void TstAppSmallDialogs::presets()
{
    QFETCH(QStringList, presets);
    QFETCH(QString, currentId);
    QFETCH(QStringList, steps);
    QFETCH(int, selectedIndex);
    QFETCH(QString, nameField);
    QFETCH(QString, radio);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    QFETCH(QString, end);

    PresetDlg dialog;
    Ui_PresetDlg* ui = dialog.Form();
    for (const QString& spec : presets)
        dialog.mPresets << Preset(spec);
    // The presets and the current identifier must be in place before PresetsToInterface(), which
    // works out the rows and mSelectedIndex from them.
    dialog.mCurrentId = currentId;
    // The delete question quotes this text rather than the name of the selected preset, so the
    // expected question below is the same for every row.
    dialog.mPresetName = QStringLiteral("My preset");
    dialog.PresetsToInterface();
    dialog.show();
    // The dialog has to be really on screen first: the steps click its widgets, and the final
    // visibility check tells an open dialog from a closed one.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.mSelectedIndex, selectedIndex);
    if (selectedIndex >= 0)
        QCOMPARE(ui->PresetLst->currentRow(), selectedIndex);

    for (const QString& step : steps) {
        // Takes everything after the first colon, so "append:d:D:1" yields "d:D:1" whole. A step
        // without a colon yields an empty string.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QStringLiteral("fav:"))) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(arg), Qt::LeftButton);
        } else if (step.startsWith(QStringLiteral("name:"))) {
            // keyClicks adds to the text already there, so "Alto" typed over "A" would otherwise
            // give "AAlto".
            ui->PresetNameEd->clear();
            QTest::keyClicks(ui->PresetNameEd, arg);
        } else if (step == QStringLiteral("up")) {
            QTest::mouseClick(ui->PresetMoveUpBt, Qt::LeftButton);
        } else if (step == QStringLiteral("down")) {
            QTest::mouseClick(ui->PresetMoveDownBt, Qt::LeftButton);
        } else if (step == QStringLiteral("norow")) {
            ui->PresetLst->setCurrentRow(-1);
        } else if (step.startsWith(QStringLiteral("append:"))) {
            dialog.mPresets << Preset(arg);
        } else if (step == QStringLiteral("from")) {
            dialog.PresetsFromInterface();
        } else if (step.startsWith(QStringLiteral("delete:"))) {
            // The answer is arranged before the click, because a modal message box holds up the
            // click until it has been closed.
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(arg == QStringLiteral("yes") ? QMessageBox::Yes : QMessageBox::No,
                                      QStringLiteral("Do you want to delete preset? [My preset]"));
            QTest::mouseClick(ui->DelBt, Qt::LeftButton);
            QVERIFY(answerer.Done());
            // value(0) returns a default entry when nothing was seen, so the title comparison
            // fails instead of reading past the end.
            QCOMPARE(answerer.Seen().value(0).title, QStringLiteral("Delete preset"));
        } else if (step == QStringLiteral("save")) {
            QTest::mouseClick(ui->SaveBt, Qt::LeftButton);
        } else if (step == QStringLiteral("close")) {
            QTest::mouseClick(ui->CloseBt, Qt::LeftButton);
        } else {
            // A misspelled step fails the row, which might otherwise pass without having done
            // anything.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    // The dialog lives on the stack, so its widgets can still be read after Save, Close or Delete
    // has hidden it.
    QCOMPARE(ui->PresetNameEd->text(), nameField);
    QVERIFY(dialog.findChild<QRadioButton*>(radio)->isChecked());
    QCOMPARE(RowTexts(ui->PresetLst), rows);
    QCOMPARE(Describe(dialog.mPresets), expected);
    // The three checks split one end value: "closed" means hidden with both flags false, "saved"
    // and "deleted" mean hidden with just their own flag set.
    QCOMPARE(dialog.isVisible(), end == QStringLiteral("open"));
    QCOMPARE(dialog.mSaved, end == QStringLiteral("saved"));
    QCOMPARE(dialog.mDeleted, end == QStringLiteral("deleted"));
}

void TstAppSmallDialogs::presetForm()
{
    PresetDlg dialog;
    Ui_PresetDlg* ui = dialog.Form();
    QCOMPARE(dialog.objectName(), QStringLiteral("PresetDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preset"));
    QCOMPARE(dialog.size(), QSize(825, 521));
    // This is the state before PresetsToInterface() has run, so no preset is selected yet.
    QCOMPARE(dialog.mSelectedIndex, -1);
    QVERIFY(!dialog.mSaved && !dialog.mDeleted);
    QVERIFY(!ui->PresetLst->isEnabled());
    QVERIFY(ui->FavNoRBt->isChecked());
    const QList<QPair<QWidget*, QString>> texts{
        {ui->PresetNameLb, "Preset Name"}, {ui->PresetMoveDownBt, "▼"}, {ui->PresetMoveUpBt, "▲"},
        {ui->FavNoRBt, "No"}, {ui->Fav0RBt, "Favorite 0"}, {ui->Fav1RBt, "Favorite 1"},
        {ui->Fav2RBt, "Favorite 2"}, {ui->Fav3RBt, "Favorite 3"}, {ui->DelBt, "Delete"},
        {ui->SaveBt, "Save"}, {ui->CloseBt, "Close"}};
    // The label and the buttons share no base class with a text() method, so the text is read
    // through the Qt property of that name.
    for (const auto& [widget, text] : texts)
        QCOMPARE(widget->property("text").toString(), text);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Checked first so that the later result can only come from the call in between; children of a
    // dialog not yet shown count as invisible too.
    QVERIFY(ui->DelBt->isVisible());
    dialog.SetDeleteButtonInvisible();
    QVERIFY(!ui->DelBt->isVisible());
}

// Copy, cut and paste reach the parent and leave the list and the
// clipboard alone; arrows still move the current row.
void TstAppSmallDialogs::customListKeys()
{
    TKeyParent parent;
    auto* list = new QCustomListWidget(&parent);
    list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // The stock item view copies the current item's text on Copy, so a current row is needed for a
    // wrongly handled key to turn "before" into "one".
    list->setCurrentRow(0);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    list->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The platform's own bindings are used instead of fixed letters, so the test holds wherever
    // the standard shortcuts differ.
    const QList<QKeySequence> keys{QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::Cut),
                                   QKeySequence(QKeySequence::Paste)};
    for (const QKeySequence& key : keys)
        QTest::keySequence(list, key);
    QCOMPARE(parent.keys, keys);
    QCOMPARE(RowTexts(list), (QStringList{"one", "two", "three"}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    // From row 0, two presses down lead to row 2 and one up to row 1. The unchanged key count then
    // shows that the list used the arrows itself.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(parent.keys.size(), keys.size());
}

void TstAppSmallDialogs::destDirForm()
{
    DestDirDialog dialog;
    Ui_DestDirDialog* ui = dialog.Form();
    QCOMPARE(dialog.objectName(), QStringLiteral("DestDirDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(400, 300));
    QCOMPARE(dialog.styleSheet(), QStringLiteral(" "));
    // Without a layout the positions are fixed. The right button ends at 270 + 121 = 391, in line
    // with the label's 20 + 371.
    QCOMPARE(dialog.layout(), nullptr);
    QCOMPARE(ui->MessageLb->text(), QStringLiteral("TextLabel"));
    QCOMPARE(ui->MessageLb->geometry(), QRect(20, 20, 371, 20));
    // As written: the right button, SelDirBt, reads "Cancel".
    QCOMPARE(ui->SelDirBt->text(), QStringLiteral("Cancel"));
    QCOMPARE(ui->SelDirBt->geometry(), QRect(270, 260, 121, 32));
    QCOMPARE(ui->CancelBt->text(), QStringLiteral("Select directory"));
    QCOMPARE(ui->CancelBt->geometry(), QRect(104, 260, 161, 32));
    QCOMPARE(ui->SelDirBt->font().pointSize(), 13);
    QCOMPARE(ui->CancelBt->font().pointSize(), 13);
}

void TstAppSmallDialogs::destDirCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close control") << "close";
}

// Its buttons do nothing; Escape and the close control end it.
void TstAppSmallDialogs::destDirCloses()
{
    QFETCH(QString, how);
    DestDirDialog dialog;
    bool stayedOpen = false;
    TModalAnswerer answerer;
    // The callback is registered before exec(), which does not return until the dialog ends, so
    // all the clicking has to happen in here.
    answerer.AnswerDialog(QStringLiteral("DestDirDialog"), [&](QDialog* shown) {
        auto* self = static_cast<DestDirDialog*>(shown);
        QTest::mouseClick(self->Form()->SelDirBt, Qt::LeftButton);
        QTest::mouseClick(self->Form()->CancelBt, Qt::LeftButton);
        // Read after both clicks and before the dialog is ended, the only moment at which it shows
        // that neither button closed it.
        stayedOpen = shown->isVisible();
        if (how == QStringLiteral("escape"))
            QTest::keyClick(shown, Qt::Key_Escape);
        else
            shown->close();
    });
    // QDialog treats both Escape and closing a visible dialog as a rejection, so the two rows
    // expect the same result.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(answerer.Done());
    QVERIFY(stayedOpen);
}

TARNWELL_GUI_TEST_MAIN(TstAppSmallDialogs)
#include "tst_app_smalldialogs.moc"
