// The settings dialog form against its design: objects, layouts, ranges,
// items and the state the form leaves, and the order uic builds them in.

#include "guitest.h"
#include "settingsformhelpers.h"
#include "settingsformtree.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaEnum>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <memory>
#include <utility>

using namespace SettingsTree;
using FormTest::Find;
using FormTest::FindAs;
using FormTest::ItemOf;
using FormTest::PolicyByName;
using SettingsFormTest::TForm;

namespace {

// Holds the dialog built by setupUi, and the source uic generated for it, against a table of
// expected members and expected values listed in the data slots. AllMembers flattens the table's
// per-page parts into TRow entries, and the checks of members, spacers, counts and order start
// from that one list. GeneratedBody cuts out a section of the generated source for the checks of
// order, which the finished objects cannot show. The form made in initTestCase is only read; slots
// that type, click or set values build a TForm of their own, so nothing they change reaches
// another slot.
struct TRow
{
    // Object name of the tab page the member lies on, in the form PageOf returns it: empty for a
    // member outside the pages, since members() compares the two as strings.
    const char* page;
    // Points into the array of the member's part. The row owns nothing and is good only as long as
    // that table lives.
    const TMember* member;
};

// Rows come part by part in table order. The list is built anew on each call but comes out the
// same, so a row number stored by members_data still fits the list members() fetches.
// declarationOrder and creationOrder compare this very order, so moving an entry in the table
// changes what they expect.
QList<TRow> AllMembers()
{
    QList<TRow> rows;
    for (const TPart& part : kParts) {
        for (std::size_t i = 0; i < part.count; ++i)
            rows.append({part.page, part.begin + i});
    }
    return rows;
}

// An object of the form, not one of the toolkit's inner widgets: those carry
// "qt_" names or none, or sit inside such a widget (the tab bar's scroll
// buttons); the pages sit in the tab widget's stack all the same.
bool IsFormObject(QObject* object)
{
    // Starts at the object itself and climbs to the root, so one inner ancestor is enough to rule
    // it out. A field on page "tab" passes through tab, qt_tabwidget_stackedwidget, tabWidget and
    // the dialog; without the exception for the stack, the pages and all they hold would be
    // dropped.
    for (QObject* at = object; at; at = at->parent()) {
        if (at->objectName().startsWith(QLatin1String("qt_"))
            && at->objectName() != QLatin1String("qt_tabwidget_stackedwidget"))
            return false;
    }
    // The loop lets the stack through as an ancestor, but the stack is no form object itself, so
    // the object's own name is tested for the prefix once more.
    return !object->objectName().isEmpty() && !object->objectName().startsWith(QLatin1String("qt_"));
}

// Spacers have an empty name in the table and share one key here. The order checks thus compare
// where a spacer stands, not what uic called it.
QString MemberKey(const TMember& m)
{
    return QString::fromLatin1(*m.name ? m.name : "(spacer)");
}

// The tab page a widget lies on, or "" outside the pages.
QString PageOf(QTabWidget* tabs, QWidget* widget)
{
    // A widget is not its own ancestor, so the page itself needs the separate comparison. The tab
    // widget and the button box lie on no page and fall through to the empty string.
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        if (page == widget || page->isAncestorOf(widget))
            return page->objectName();
    }
    return QString();
}

// The widget a layout arranges: its own widget, or that of the outer layout.
QWidget* WidgetOfLayout(QLayout* layout)
{
    // A nested layout has the outer layout as its parent, so the climb goes on until a widget
    // turns up: a row inside a column inside "tab" gives "tab". A null layout gives null.
    QObject* at = layout;
    while (at && !at->isWidgetType())
        at = at->parent();
    return qobject_cast<QWidget*>(at);
}

// Returns the lines from the first marker, included, up to the second, left out. The list is empty
// when either marker is not found, and callers check for that first: an empty body would otherwise
// show up as a puzzling difference in order.
QStringList GeneratedBody(const QString& from, const QString& to)
{
    const QString code = FormTest::GeneratedFormCode();
    const int start = code.indexOf(from);
    // Searching from the first marker on skips an earlier occurrence of the second. If the first
    // was not found, this result means nothing, and the test below rejects the pair.
    const int end = code.indexOf(to, start);
    if (start < 0 || end < 0)
        return {};
    // The first line begins at the marker itself, without its indentation, and the last one holds
    // whatever stood before the second marker on its line. closingSteps trims the lines and drops
    // empty ones for this reason.
    return code.mid(start, end - start).split(QLatin1Char('\n'));
}

} // namespace

// Qt Test pairs the slots by name: one ending in _data fills the rows for the slot of the same
// name without the ending and is not run as a test itself. Rename both together, or the test loses
// its rows.
class TstSettingsFormStructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void members_data();
    void members();
    void spacers_data();
    void spacers();
    void counts_data();
    void counts();
    void everyNamedObjectIsTabled();
    void declarationOrder();
    void creationOrder();
    void pagesAddedWhenFilled();
    void closingSteps();

    void dialog();
    void dialogName_data();
    void dialogName();
    void pages();
    void layouts_data();
    void layouts();
    void sizePolicies_data();
    void sizePolicies();
    void spinBoxes_data();
    void spinBoxes();
    void sliders_data();
    void sliders();
    void lineEdits_data();
    void lineEdits();
    void alignments_data();
    void alignments();
    void combos_data();
    void combos();
    void lists_data();
    void lists();
    void frames();
    void tipPanes();

    void edgeCases_data();
    void edgeCases();
    void initialState();

private:
    // Made once and not rebuilt between slots, so a slot that changed it would alter what later
    // slots read. A check that needs to change the form takes a local TForm instead.
    std::unique_ptr<TForm> mForm;
};

// The checks that only read the form share one.
void TstSettingsFormStructure::initTestCase()
{
    mForm = std::make_unique<TForm>();
}

// One row per named member, tagged with its name. The number passed on counts spacers too, as
// members() indexes the full list: for a label, a spacer and a field in this order, the rows get 0
// and 2.
void TstSettingsFormStructure::members_data()
{
    QTest::addColumn<int>("row");
    const QList<TRow> rows = AllMembers();
    for (int i = 0; i < rows.size(); ++i) {
        // A spacer has no object name to be looked up by. The spacers slot finds those by layout
        // and position.
        if (*rows[i].member->name)
            QTest::newRow(rows[i].member->name) << i;
    }
}

// Looks the object up by name, then checks its class, its page and finally its place, where the
// table's place value decides which of index, column and container are read.
void TstSettingsFormStructure::members()
{
    QFETCH(int, row);
    const TRow r = AllMembers().at(row);
    const TMember& m = *r.member;
    QDialog* dialog = &mForm->dialog;
    QObject* object = Find(dialog, QString::fromLatin1(m.name));
    QVERIFY(object);
    // Compares the exact class. A cast or inherits() would also accept a subclass, such as a
    // QLabel where the table says QFrame.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), QString::fromLatin1(m.className));

    const QString parentName = QString::fromLatin1(m.parent);
    auto* widget = qobject_cast<QWidget*>(object);
    auto* layout = qobject_cast<QLayout*>(object);
    // A layout has no place on screen of its own, so the widget it arranges decides which page it
    // belongs to.
    QWidget* onPage = widget ? widget : WidgetOfLayout(layout);
    QCOMPARE(PageOf(mForm->ui.tabWidget, onPage), QString::fromLatin1(r.page));

    switch (m.place) {
    // The top layout of a widget: its parent is that widget directly, and the widget must name it
    // as its layout in return.
    case TPlace::Installed:
        QVERIFY(layout);
        QCOMPARE(layout->parent()->objectName(), parentName);
        QCOMPARE(qobject_cast<QWidget*>(layout->parent())->layout(), layout);
        break;
    // A page's parent is the tab widget's inner stack, not an object of the design, so the tab
    // position is checked in place of a parent name. indexOf gives -1 for a widget that is not a
    // page.
    case TPlace::Page: {
        QCOMPARE(mForm->ui.tabWidget->indexOf(widget), m.index);
        break;
    }
    // Dialog and Box entries are both checked as items of a QBoxLayout, with index as the position
    // in it. For Grid, index is the row and column comes into play.
    case TPlace::Dialog:
    case TPlace::Box:
    case TPlace::Grid: {
        auto* container = FindAs<QLayout>(dialog, QString::fromLatin1(m.container));
        QVERIFY(container);
        QLayoutItem* item = ItemOf(container, object);
        QVERIFY2(item, "not an item of its layout");
        if (m.place == TPlace::Grid) {
            auto* grid = qobject_cast<QGridLayout*>(container);
            QVERIFY(grid);
            // Starting at -1 makes a position that was not filled in fail the comparisons, since
            // the spans must be 1. An object of the design takes a single cell of its grid.
            int rr = -1, c = -1, rs = -1, cs = -1;
            grid->getItemPosition(grid->indexOf(item), &rr, &c, &rs, &cs);
            QCOMPARE(rr, m.index);
            QCOMPARE(c, m.column);
            QCOMPARE(rs, 1);
            QCOMPARE(cs, 1);
        } else {
            auto* box = qobject_cast<QBoxLayout*>(container);
            QVERIFY(box);
            QCOMPARE(box->indexOf(item), m.index);
            QCOMPARE(box->stretch(m.index), 0);
        }
        // No alignment on the item means the object fills the space its layout gives it, as far as
        // its size policy allows.
        QCOMPARE(item->alignment(), Qt::Alignment());
        // The table's parent name means two things. A widget is the child of the widget being
        // arranged, however deep its layout is nested, whereas a nested layout is the child of the
        // layout around it.
        if (widget)
            QCOMPARE(widget->parentWidget()->objectName(), parentName);
        else
            QCOMPARE(layout->parent()->objectName(), parentName);
        break;
    }
    }
}

// Derives the expected size and policies from the kind of layout a spacer sits in, then lets
// kOddSpacers replace them. A spacer that follows the usual pattern needs no entry there.
void TstSettingsFormStructure::spacers_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("column");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    for (const TRow& r : AllMembers()) {
        const TMember& m = *r.member;
        if (*m.name)
            continue;
        // A spacer in a column keeps the page's content at the top; one in a
        // row or a grid closes the row.
        const bool column = qstrncmp(m.container, "verticalLayout", 14) == 0;
        // The first 14 characters, the length of "verticalLayout", decide: "verticalLayout_19"
        // gets 20 by 40 and grows downwards, while a container of another name gets 40 by 20 and
        // grows sideways.
        QSize size = column ? QSize(20, 40) : QSize(40, 20);
        const char* h = column ? "Minimum" : "Expanding";
        const char* v = column ? "Expanding" : "Minimum";
        // An entry replaces the size and both policies together. Only spacers placed as Box are
        // matched, because in a grid the index is a row and the same number could belong to
        // several columns.
        for (const TSpacer& odd : kOddSpacers) {
            if (qstrcmp(odd.layout, m.container) == 0 && odd.index == m.index && m.place == TPlace::Box)
                size = QSize(odd.width, odd.height), h = odd.horizontal, v = odd.vertical;
        }
        // Spacers have no names, so layout, index and column together make the tag that tells one
        // row from another in the test output.
        QTest::addRow("%s %d %d", m.container, m.index, m.column)
            << QString::fromLatin1(m.container) << m.index << m.column << size << QString::fromLatin1(h)
            << QString::fromLatin1(v);
    }
}

void TstSettingsFormStructure::spacers()
{
    QFETCH(QString, layout);
    QFETCH(int, index);
    QFETCH(int, column);
    QFETCH(QSize, size);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);
    auto* container = FindAs<QLayout>(&mForm->dialog, layout);
    QVERIFY(container);
    QLayoutItem* item = nullptr;
    // A grid numbers its items in the order they were added, so there the cell is asked for by row
    // and column. In a box the index is the position itself, and one past the end leaves item null
    // for the check below.
    if (auto* grid = qobject_cast<QGridLayout*>(container))
        item = grid->itemAtPosition(index, column);
    else if (index < container->count())
        item = container->itemAt(index);
    QVERIFY(item);
    // spacerItem() gives null when a widget or a layout holds this place, which the next check
    // reports.
    QSpacerItem* spacer = item->spacerItem();
    QVERIFY2(spacer, "no spacer at this place");
    QCOMPARE(spacer->sizeHint(), size);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), PolicyByName(horizontal));
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), PolicyByName(vertical));
}

void TstSettingsFormStructure::counts_data()
{
    // The design's count of each kind of object.
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("count");
    // These add up to 335, the total everyNamedObjectIsTabled expects: 253 widgets and 82 layouts.
    // Adding an object to the form means changing its count here, the total there and the table.
    const QList<QPair<const char*, int>> kinds = {
        {"QWidget", 8},       {"QCheckBox", 34},   {"QComboBox", 14},     {"QLineEdit", 43},
        {"QSpinBox", 4},      {"QSlider", 3},      {"QPushButton", 24},   {"QLabel", 113},
        {"QListWidget", 4},   {"QTextBrowser", 2}, {"QFrame", 2},         {"QTabWidget", 1},
        {"QDialogButtonBox", 1}, {"QVBoxLayout", 24}, {"QHBoxLayout", 53}, {"QGridLayout", 5},
    };
    for (const auto& kind : kinds)
        QTest::newRow(kind.first) << QString::fromLatin1(kind.first) << kind.second;
}

// Counted on the built dialog and in the table.
void TstSettingsFormStructure::counts()
{
    QFETCH(QString, className);
    QFETCH(int, count);
    int built = 0;
    // The search goes through all levels but leaves out the dialog itself. Comparing the exact
    // class name keeps labels and other subclasses out of the QWidget count, whose 8 are the tab
    // pages.
    for (QObject* object : mForm->dialog.findChildren<QObject*>()) {
        if (IsFormObject(object) && QLatin1String(object->metaObject()->className()) == className)
            ++built;
    }
    QCOMPARE(built, count);
    int tabled = 0;
    // A match adds 1, as the sum takes the truth value of both conditions. An empty name starts
    // with a zero character, so spacers add nothing.
    for (const TRow& r : AllMembers())
        tabled += QLatin1String(r.member->className) == className && *r.member->name;
    QCOMPARE(tabled, count);
}

// 335 named objects and 46 spacers, and no named object the table lacks.
void TstSettingsFormStructure::everyNamedObjectIsTabled()
{
    QSet<QString> tabled;
    int spacers = 0;
    for (const TRow& r : AllMembers()) {
        if (*r.member->name)
            tabled.insert(QString::fromLatin1(r.member->name));
        else
            ++spacers;
    }
    // The names went into a set, where a name entered twice counts once. The total of 335
    // therefore also shows that no name stands in the table twice.
    QCOMPARE(tabled.size(), 335);
    QCOMPARE(spacers, 46);
    QSet<QString> built;
    for (QObject* object : mForm->dialog.findChildren<QObject*>()) {
        if (IsFormObject(object))
            built.insert(object->objectName());
    }
    // The first difference holds objects built but not in the table, the second names in the table
    // that were not built. Two objects sharing a name would pass here as one; counts() tells them
    // apart.
    QCOMPARE(built - tabled, QSet<QString>());
    QCOMPARE(tabled - built, QSet<QString>());
}

// The pointer members as uic declared them: same names, classes and order as
// the design's list (spacers are QSpacerItem members of uic's naming).
void TstSettingsFormStructure::declarationOrder()
{
    const QStringList body = GeneratedBody(QStringLiteral("class Ui_TSettingsDialog"), QStringLiteral("void setupUi"));
    QVERIFY(!body.isEmpty());
    // Matches an indented line made up of just a class, a pointer and a semicolon: "    QLabel
    // *label_2;" gives QLabel and label_2. Access labels, braces and the like do not match and are
    // skipped.
    static const QRegularExpression declaration(QStringLiteral(R"(^\s+(\w+) \*(\w+);$)"));
    QStringList declared;
    for (const QString& line : body) {
        const QRegularExpressionMatch match = declaration.match(line);
        if (!match.hasMatch())
            continue;
        // The name uic gives a spacer is not in the table, so it is replaced by the key MemberKey
        // returns. The class stays, to match the class name the table gives in front of it.
        declared << (match.captured(1) == QLatin1String("QSpacerItem")
                         ? QStringLiteral("QSpacerItem (spacer)")
                         : match.captured(1) + QLatin1Char(' ') + match.captured(2));
    }
    QStringList expected;
    for (const TRow& r : AllMembers())
        expected << QString::fromLatin1(r.member->className) + QLatin1Char(' ') + MemberKey(*r.member);
    QCOMPARE(declared, expected);
}

// Objects come into being in the table's order, containers before content.
void TstSettingsFormStructure::creationOrder()
{
    const QStringList body = GeneratedBody(QStringLiteral("void setupUi"), QStringLiteral("} // setupUi"));
    QVERIFY(!body.isEmpty());
    // Wants a plain member name before the equals sign, so a line that declares a local variable
    // or creates an object without storing it does not count. "    tab = new QWidget();" gives
    // tab, QWidget and an empty argument list.
    static const QRegularExpression creation(QStringLiteral(R"(^\s+(\w+) = new (\w+)\(([^)]*)\))"));
    QStringList created;
    for (const QString& line : body) {
        const QRegularExpressionMatch match = creation.match(line);
        if (!match.hasMatch())
            continue;
        created << (match.captured(2) == QLatin1String("QSpacerItem") ? QStringLiteral("(spacer)")
                                                                        : match.captured(1));
        // Pages are made without a parent; everything else with one.
        if (match.captured(2) == QLatin1String("QWidget"))
            QCOMPARE(match.captured(3), QString());
    }
    QStringList expected;
    for (const TRow& r : AllMembers())
        expected << MemberKey(*r.member);
    QCOMPARE(created, expected);
}

// Each page is added with an empty title once everything on it is built, in
// tab order; the button box comes after the last page.
void TstSettingsFormStructure::pagesAddedWhenFilled()
{
    const QString code = FormTest::GeneratedFormCode();
    const QStringList pages = {"tab", "tab_2", "InputFormatsTab", "tab_4", "tab_3", "tab_7", "tab_5", "tab_6"};
    // Position at which the last page was added. At -1 it also makes the first page fail if its
    // creation is not found, since -1 is not greater than -1.
    int previous = -1;
    for (const QString& page : pages) {
        // The spaces around the name keep "tab" from matching inside a longer name or as the start
        // of "tab_2".
        const int created = code.indexOf(QLatin1Char(' ') + page + QLatin1String(" = new QWidget();"));
        const int added = code.indexOf(QLatin1String("tabWidget->addTab(") + page + QLatin1String(", QString());"));
        QVERIFY2(created > previous && added > created, qPrintable(page));
        // Finds the last call before addTab that takes the page as its sole argument, such as the
        // constructor of a child. The addTab line has a comma after the page name and so cannot
        // match. A page with nothing built on it fails, as no such call follows its creation.
        const int lastOnPage = code.lastIndexOf(QLatin1String("(") + page + QLatin1String(");"), added);
        QVERIFY2(lastOnPage > created && lastOnPage < added, qPrintable(page));
        // The next page must be created after this one was added, so the building of two pages
        // cannot overlap.
        previous = added;
    }
    QVERIFY(code.indexOf(QLatin1String("buttonBox = new QDialogButtonBox(TSettingsDialog);")) > previous);
}

// setupUi ends with the texts, the BWF page, the initial selections and the
// auto-connection, in this order and with nothing else among them.
void TstSettingsFormStructure::closingSteps()
{
    const QStringList body = GeneratedBody(QStringLiteral("retranslateUi(TSettingsDialog);"),
                                           QStringLiteral("} // setupUi"));
    // Holds the statements without blank lines or indentation, so that the positions below count
    // statements.
    QStringList lines;
    for (const QString& line : body) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    // Ensures one selection at least between the two fixed lines at the front and the one at the
    // end, and keeps the indexing below within range.
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.first(), QStringLiteral("retranslateUi(TSettingsDialog);"));
    QCOMPARE(lines.at(1), QStringLiteral("tabWidget->setCurrentIndex(1);"));
    // connectSlotsByName finds the children by object name, so they must exist and be named by
    // then. Coming last, it also keeps the initial selections above from reaching the slots it
    // connects.
    QCOMPARE(lines.last(), QStringLiteral("QMetaObject::connectSlotsByName(TSettingsDialog);"));
    // Drops the first two lines and the last: with 11 statements, mid(2, 8) leaves the 8
    // selections.
    const QStringList selections = lines.mid(2, lines.size() - 3);
    const QSet<QString> expected = {
        "UsedCPUCoresCmb->setCurrentIndex(-1);", "SkinsCmb->setCurrentIndex(-1);",
        "LangCmb->setCurrentIndex(-1);",         "CheckUpdPeriod_Cmb->setCurrentIndex(-1);",
        "FilterModeCmb->setCurrentIndex(0);",    "DSDOutputAttCmb->setCurrentIndex(0);",
        "BWFVersionCmb->setCurrentIndex(0);",    "ProcessingPriorityCmb->setCurrentIndex(0);",
    };
    // The number is compared before the sets, because a set would hide a line that occurs twice.
    // The order of the selections among themselves is left open.
    QCOMPARE(selections.size(), expected.size());
    QCOMPARE(QSet<QString>(selections.begin(), selections.end()), expected);
    // retranslateUi is called once, and only there.
    QCOMPARE(FormTest::GeneratedFormCode().count(QLatin1String("retranslateUi(TSettingsDialog);")), 1);
}

void TstSettingsFormStructure::dialog()
{
    QDialog& d = mForm->dialog;
    Ui_TSettingsDialog& ui = mForm->ui;
    QCOMPARE(d.size(), QSize(867, 703));
    QCOMPARE(d.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(d.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(d.sizePolicy().horizontalStretch(), 0);
    QCOMPARE(d.sizePolicy().verticalStretch(), 0);
    // The layout holds just the tab widget and the button box. Both are children of the dialog,
    // since a layout arranges widgets without becoming their parent.
    QCOMPARE(d.layout(), ui.verticalLayout_19);
    QCOMPARE(ui.verticalLayout_19->sizeConstraint(), QLayout::SetDefaultConstraint);
    QCOMPARE(ui.verticalLayout_19->count(), 2);
    QCOMPARE(ui.tabWidget->parent(), &d);
    QCOMPARE(ui.buttonBox->parent(), &d);
    QCOMPARE(ui.buttonBox->orientation(), Qt::Horizontal);
    QCOMPARE(ui.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(ui.buttonBox->buttons().size(), 2);
    QCOMPARE(d.windowModality(), Qt::NonModal);
}

// setupUi gives the dialog its name only if it has none, so a name set beforehand survives.
void TstSettingsFormStructure::dialogName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unnamed") << QString() << QStringLiteral("TSettingsDialog");
    QTest::newRow("named") << QStringLiteral("Options") << QStringLiteral("Options");
}

void TstSettingsFormStructure::dialogName()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    // Needs a dialog that has not been through setupUi yet: the shared form already has its name,
    // and a second run on it would build the contents again. The name must be set before the call
    // to have an effect.
    TSettingsDialogDouble dialog;
    dialog.setObjectName(given);
    Ui_TSettingsDialog ui;
    ui.setupUi(&dialog);
    QCOMPARE(dialog.objectName(), expected);
}

// Eight pages in the design's order, "BWF" in front.
void TstSettingsFormStructure::pages()
{
    QTabWidget* tabs = mForm->ui.tabWidget;
    // The numbers in the names are not positions: tab_4 stands at index 3 and tab_3 at index 4,
    // and tab_7 at 5 comes before tab_5 at 6. Code that selects a page by index must follow this
    // list.
    const QStringList order = {"tab", "tab_2", "InputFormatsTab", "tab_4", "tab_3", "tab_7", "tab_5", "tab_6"};
    QCOMPARE(tabs->count(), order.size());
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(tabs->widget(i)->objectName(), order.at(i));
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(tabs->currentWidget(), mForm->ui.tab_2);
    // addTab was given an empty title, so the text read here was set afterwards, by retranslateUi.
    QCOMPARE(tabs->tabText(1), QStringLiteral("BWF"));
}

void TstSettingsFormStructure::layouts_data()
{
    // -1: the style's own value (not set by the form).
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("margin");
    // The object name serves both as tag of the row and as the key the test looks the layout up
    // by.
    auto row = [](const char* name, int spacing, int margin) {
        QTest::newRow(name) << QString::fromLatin1(name) << spacing << margin;
    };
    row("horizontalLayout_26", 24, -1);
    row("horizontalLayout_24", 24, -1);
    row("horizontalLayout_25", 24, -1);
    row("horizontalLayout_30", 24, -1);
    row("horizontalLayout_32", 24, -1);
    row("verticalLayout_6", 6, 0);
    row("verticalLayout_21", -1, 0);
    row("verticalLayout_4", -1, 12);
    row("horizontalLayout_5", 6, -1);
    row("horizontalLayout_20", 20, -1);
    row("verticalLayout", 6, 0);
    row("horizontalLayout_14", 0, -1);
}

void TstSettingsFormStructure::layouts()
{
    QFETCH(QString, layout);
    QFETCH(int, spacing);
    QFETCH(int, margin);
    // A fresh dialog: the style's values are what an unset property reads.
    TForm form;
    auto* l = FindAs<QLayout>(&form.dialog, layout);
    QVERIFY(l);
    // An expected value below 0 skips its check, so "horizontalLayout_26" is tested for a spacing
    // of 24 and not for margins, and "verticalLayout_21" the other way round.
    if (spacing >= 0)
        QCOMPARE(l->spacing(), spacing);
    // One number stands for the four sides, so a row can only describe a layout with equal
    // margins.
    if (margin >= 0)
        QCOMPARE(l->contentsMargins(), QMargins(margin, margin, margin, margin));
}

void TstSettingsFormStructure::sizePolicies_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    auto row = [](const char* object, const char* h, const char* v) {
        QTest::newRow(object) << QString::fromLatin1(object) << QString::fromLatin1(h) << QString::fromLatin1(v);
    };
    row("tabWidget", "Expanding", "Expanding");
    row("ISOframe", "Expanding", "Expanding");
    row("InputFormatTextBrowser", "Expanding", "Expanding");
    row("buttonBox", "Expanding", "Minimum");
    // These fields share one pair of policies: Expanding lets them take the spare width of their
    // row, and Minimum keeps them from becoming lower than their size hint.
    for (const char* field :
         {"InExtConverterExePathEd", "InExtConverterParamsEd", "InExtDecompressExePathEd", "InExtDecompressParamsEd",
          "PlayerExePathEd", "PlayerExeParamsEd", "EditorExePathEd", "EditorExeParamsEd", "LunettaExeEd",
          "LunettaParamsEd", "CDDBServerEd", "OutExtConverterExePathEd", "OutExtConverterParamsEd", "UnarchiverEd",
          "UnarchiverParamsEd", "DirInstallCodecsEd", "CacheDirEd", "PlayerExePathPCMEd", "PlayerExeParamsPCMEd",
          "EditorExePathPCMEd", "EditorExeParamsPCMEd", "PlayerExePathDSDEd", "PlayerExeParamsDSDEd",
          "EditorExePathDSDEd", "EditorExeParamsDSDEd"})
        row(field, "Expanding", "Minimum");
    row("FileNameTemplateCmb", "Expanding", "Fixed");
    row("DitherInvolvingSlider", "Expanding", "Maximum");
    row("FlacCompressingSlider", "Expanding", "Maximum");
    row("RAMForCacheSlider", "Minimum", "Preferred");
    row("FontButtonsBt", "Expanding", "Minimum");
    row("TableFontBt", "Expanding", "Minimum");
}

void TstSettingsFormStructure::sizePolicies()
{
    QFETCH(QString, object);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);
    auto* widget = FindAs<QWidget>(&mForm->dialog, object);
    QVERIFY(widget);
    QCOMPARE(widget->sizePolicy().horizontalPolicy(), PolicyByName(horizontal));
    QCOMPARE(widget->sizePolicy().verticalPolicy(), PolicyByName(vertical));
}

void TstSettingsFormStructure::spinBoxes_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::newRow("DefaultAvgNormLvEd") << QStringLiteral("DefaultAvgNormLvEd") << -40 << 40 << 0;
    // A start value of 1 is also what a spin box gets when none is set, because a minimum of 1
    // lifts its default of 0. The next two rows have values well above their minimum, so those
    // must be set.
    QTest::newRow("CDDBNumTryingEd") << QStringLiteral("CDDBNumTryingEd") << 1 << 40 << 1;
    QTest::newRow("ISOFirstTrackRemoveSilenceLen_sEd")
        << QStringLiteral("ISOFirstTrackRemoveSilenceLen_sEd") << 100 << 2500 << 2000;
    QTest::newRow("MaxSizeArtworkFileEd") << QStringLiteral("MaxSizeArtworkFileEd") << 16 << 10000 << 500;
}

void TstSettingsFormStructure::spinBoxes()
{
    QFETCH(QString, object);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    auto* spin = FindAs<QSpinBox>(&mForm->dialog, object);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->displayIntegerBase(), 10);
    QCOMPARE(spin->singleStep(), 1);
}

void TstSettingsFormStructure::sliders_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("ticks");  // QSlider::TickPosition
    QTest::addColumn<int>("tickInterval");
    QTest::newRow("DitherInvolvingSlider") << QStringLiteral("DitherInvolvingSlider") << 0 << 99 << 0 << 10
                                           << int(QSlider::TicksBothSides) << 10;
    // With a page step of 1, a click beside the handle moves one step of the ten from 0 to 9. The
    // other two sliders move by 10 on their 0 to 99.
    QTest::newRow("FlacCompressingSlider") << QStringLiteral("FlacCompressingSlider") << 0 << 9 << 5 << 1
                                           << int(QSlider::TicksBothSides) << 1;
    // A tick interval of 0 leaves the spacing of the ticks to the slider, which works it out from
    // its steps.
    QTest::newRow("RAMForCacheSlider") << QStringLiteral("RAMForCacheSlider") << 0 << 99 << 0 << 10
                                       << int(QSlider::TicksBelow) << 0;
}

void TstSettingsFormStructure::sliders()
{
    QFETCH(QString, object);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, pageStep);
    QFETCH(int, ticks);
    QFETCH(int, tickInterval);
    auto* slider = FindAs<QSlider>(&mForm->dialog, object);
    QVERIFY(slider);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->value(), value);
    QCOMPARE(slider->pageStep(), pageStep);
    QCOMPARE(int(slider->tickPosition()), ticks);
    QCOMPARE(slider->tickInterval(), tickInterval);
    // With neither inverted, the minimum lies on the left in a left-to-right layout and the keys
    // for more raise the value.
    QVERIFY(!slider->invertedAppearance());
    QVERIFY(!slider->invertedControls());
}

void TstSettingsFormStructure::lineEdits_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("minimumWidth");
    QTest::newRow("BWFDescritionEd") << QStringLiteral("BWFDescritionEd") << 256 << 0;
    QTest::newRow("BWFOriginatorEd") << QStringLiteral("BWFOriginatorEd") << 32 << 0;
    QTest::newRow("BWFOriginatorRefEd") << QStringLiteral("BWFOriginatorRefEd") << 32 << 0;
    // For a field with an input mask, maxLength() reports the length of the mask, separators
    // included.
    QTest::newRow("BWFUMIDEd") << QStringLiteral("BWFUMIDEd") << 36 << 0;
    // 32767 is the default of QLineEdit, so this row and the next state that the form sets no
    // limit. A minimum width of 0 likewise means none is set.
    QTest::newRow("BWFCodingProcessEd") << QStringLiteral("BWFCodingProcessEd") << 32767 << 0;
    QTest::newRow("ISO1bitStereoKeyEd") << QStringLiteral("ISO1bitStereoKeyEd") << 32767 << 71;
}

void TstSettingsFormStructure::lineEdits()
{
    QFETCH(QString, object);
    QFETCH(int, maxLength);
    QFETCH(int, minimumWidth);
    auto* edit = FindAs<QLineEdit>(&mForm->dialog, object);
    QVERIFY(edit);
    QCOMPARE(edit->maxLength(), maxLength);
    QCOMPARE(edit->minimumWidth(), minimumWidth);
}

void TstSettingsFormStructure::alignments_data()
{
    QTest::addColumn<QString>("label");
    for (const char* label : {"DitherInvolvingMaxLb", "FlacCompressingMaxLb", "BWFGuideLb"})
        QTest::newRow(label) << QString::fromLatin1(label);
}

void TstSettingsFormStructure::alignments()
{
    QFETCH(QString, label);
    auto* widget = FindAs<QLabel>(&mForm->dialog, label);
    QVERIFY(widget);
    // alignment() holds both directions in one value. The masks separate them, as a direct
    // comparison with AlignRight would fail on the vertical flag.
    QCOMPARE(widget->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(widget->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
}

void TstSettingsFormStructure::combos_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("adjustsToContents");
    auto row = [](const char* object, int count, int current, bool editable, bool adjusts) {
        QTest::newRow(object) << QString::fromLatin1(object) << count << current << editable << adjusts;
    };
    // The 14 rows match the 14 combo boxes of counts_data. A box without items has the current
    // index -1, and the ones with items start on their first, 0.
    row("UsedCPUCoresCmb", 0, -1, false, true);
    row("FilterModeCmb", 3, 0, false, false);
    row("DSDOutputAttCmb", 7, 0, false, true);
    row("OutputAttenuatorCmb", 0, -1, false, false);
    row("BWFVersionCmb", 3, 0, false, false);
    row("InExtCmb", 0, -1, false, true);
    row("OutExtCmb", 0, -1, false, true);
    row("MetaDataTextEncodingCmb", 1, 0, false, false);
    row("CueEncodingCmb", 14, 0, false, false);
    row("FileNameTemplateCmb", 1, 0, true, false);
    row("SkinsCmb", 0, -1, false, true);
    row("LangCmb", 0, -1, false, false);
    row("ProcessingPriorityCmb", 8, 0, false, false);
    row("CheckUpdPeriod_Cmb", 0, -1, false, false);
}

void TstSettingsFormStructure::combos()
{
    QFETCH(QString, object);
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(bool, editable);
    QFETCH(bool, adjustsToContents);
    auto* combo = FindAs<QComboBox>(&mForm->dialog, object);
    QVERIFY(combo);
    QCOMPARE(combo->count(), count);
    QCOMPARE(combo->currentIndex(), current);
    QCOMPARE(combo->isEditable(), editable);
    QCOMPARE(combo->sizeAdjustPolicy() == QComboBox::AdjustToContents, adjustsToContents);
    // Items carry text alone, with neither user data nor an icon, so one can be told from another
    // only by its index or its text. For an empty box the loop does not run.
    for (int i = 0; i < count; ++i) {
        QVERIFY(!combo->itemData(i).isValid());
        QVERIFY(combo->itemIcon(i).isNull());
    }
}

void TstSettingsFormStructure::lists_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("selection");  // QAbstractItemView::SelectionMode
    QTest::addColumn<int>("flags");      // of every item
    QTest::addColumn<bool>("autoScroll");
    // These are the flags a new QListWidgetItem has anyway. The code lists differ from them by
    // ItemIsEditable alone, which is what initialState relies on when it opens an editor in one
    // kind of list and expects none in the other.
    const int defaults = int(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    const int codes = int(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable
                          | Qt::ItemIsEnabled);
    QTest::newRow("OutExtSampleRateLst") << QStringLiteral("OutExtSampleRateLst")
                                         << int(QAbstractItemView::MultiSelection) << defaults << false;
    QTest::newRow("OutExtSampleRateCodeLst") << QStringLiteral("OutExtSampleRateCodeLst")
                                             << int(QAbstractItemView::SingleSelection) << codes << true;
    QTest::newRow("OutExtBitDepthLst") << QStringLiteral("OutExtBitDepthLst")
                                       << int(QAbstractItemView::MultiSelection) << defaults << true;
    QTest::newRow("OutExtBitDepthCodeLst") << QStringLiteral("OutExtBitDepthCodeLst")
                                           << int(QAbstractItemView::SingleSelection) << codes << true;
}

void TstSettingsFormStructure::lists()
{
    QFETCH(QString, object);
    QFETCH(int, selection);
    QFETCH(int, flags);
    QFETCH(bool, autoScroll);
    auto* list = FindAs<QListWidget>(&mForm->dialog, object);
    QVERIFY(list);
    QCOMPARE(list->count(), 6);
    QCOMPARE(int(list->selectionMode()), selection);
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(int(list->item(i)->flags()), flags);
    QCOMPARE(list->hasAutoScroll(), autoScroll);
    QCOMPARE(list->frameShape(), QFrame::StyledPanel);
    QCOMPARE(list->frameShadow(), QFrame::Sunken);
    // Without scroll bars there is no handle to bring a hidden row into view, so the size has to
    // follow the contents for the six rows to be reachable.
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(list->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContents);
    QVERIFY(!list->autoFillBackground());
    // A sorted list would move an item as soon as its text was edited. Unsorted, a row keeps its
    // number after a code is changed in place.
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(list->selectedItems().isEmpty());
}

void TstSettingsFormStructure::frames()
{
    for (QFrame* frame : {static_cast<QFrame*>(mForm->ui.ISOframe), static_cast<QFrame*>(mForm->ui.CDRipframe)}) {
        QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
    }
    QCOMPARE(mForm->ui.ISOframe->layout(), mForm->ui.verticalLayout_4);
    QCOMPARE(mForm->ui.CDRipframe->layout(), mForm->ui.verticalLayout_20);
}

// The two text panes differ on purpose in this table of values: the output pane takes its size
// hint from its text, while the input pane ignores its contents and is sized by its layout and
// policy.
void TstSettingsFormStructure::tipPanes()
{
    QCOMPARE(mForm->ui.OutputFormatTextBrowser->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContents);
    QCOMPARE(mForm->ui.InputFormatTextBrowser->sizeAdjustPolicy(), QAbstractScrollArea::AdjustIgnored);
}

void TstSettingsFormStructure::edgeCases_data()
{
    // action: "set" a value (spin boxes, sliders), "type" characters into a
    // line edit, "typeCombo" into an editable combo box; result as text.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    auto row = [](const char* tag, const char* object, const char* action, const QString& input, const QString& result) {
        QTest::newRow(tag) << QString::fromLatin1(object) << QString::fromLatin1(action) << input << result;
    };
    // Many of these inputs lie just one step outside a range, so that a limit off by one shows:
    // -41 must become -40, while -7 lies inside and stays.
    row("norm level below", "DefaultAvgNormLvEd", "set", "-41", "-40");
    row("norm level above", "DefaultAvgNormLvEd", "set", "1000", "40");
    row("norm level inside", "DefaultAvgNormLvEd", "set", "-7", "-7");
    row("CDDB tries below", "CDDBNumTryingEd", "set", "0", "1");
    row("CDDB tries above", "CDDBNumTryingEd", "set", "41", "40");
    row("ISO pause below", "ISOFirstTrackRemoveSilenceLen_sEd", "set", "99", "100");
    row("ISO pause above", "ISOFirstTrackRemoveSilenceLen_sEd", "set", "2501", "2500");
    row("artwork below", "MaxSizeArtworkFileEd", "set", "-5", "16");
    row("artwork above", "MaxSizeArtworkFileEd", "set", "10001", "10000");
    row("FLAC above", "FlacCompressingSlider", "set", "10", "9");
    row("FLAC below", "FlacCompressingSlider", "set", "-1", "0");
    row("dither above", "DitherInvolvingSlider", "set", "100", "99");
    row("RAM above", "RAMForCacheSlider", "set", "250", "99");
    row("RAM below", "RAMForCacheSlider", "set", "-3", "0");
    row("description", "BWFDescritionEd", "type", QString(300, QLatin1Char('d')), QString(256, QLatin1Char('d')));
    row("originator", "BWFOriginatorEd", "type", QString(40, QLatin1Char('o')), QString(32, QLatin1Char('o')));
    row("originator reference", "BWFOriginatorRefEd", "type", QString(40, QLatin1Char('r')),
        QString(32, QLatin1Char('r')));
    // The mask asks for 32 hexadecimal digits and puts a dash after every
    // eighth: 36 characters, in upper case, whatever else is typed.
    row("UMID", "BWFUMIDEd", "type", QStringLiteral("0123456789abcdefABCDEF0123456789fedcba98"),
        QStringLiteral("01234567-89ABCDEF-ABCDEF01-23456789-"));
    row("template", "FileNameTemplateCmb", "typeCombo", QStringLiteral("%album%/%trackname%"),
        QStringLiteral("%album%/%trackname%"));
}

void TstSettingsFormStructure::edgeCases()
{
    QFETCH(QString, object);
    QFETCH(QString, action);
    QFETCH(QString, input);
    QFETCH(QString, result);
    // Each row changes the form, so it gets a fresh one and starts from the form's own values.
    TForm form;
    QObject* target = Find(&form.dialog, object);
    QVERIFY(target);
    if (action == QLatin1String("set")) {
        // setProperty returns false if the object declares no such property, which catches an
        // object of the wrong kind. The widget's setter clamps the value, so 1000 on the range -40
        // to 40 reads back as 40, compared as text.
        QVERIFY(target->setProperty("value", input.toInt()));
        QCOMPARE(target->property("value").toString(), result);
    } else if (action == QLatin1String("type")) {
        auto* edit = qobject_cast<QLineEdit*>(target);
        form.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form.dialog));
        // The BWF fields lie on this page. A field on a page that is not in front is not visible
        // and could not take the focus for typing.
        form.ui.tabWidget->setCurrentWidget(form.ui.tab_2);
        edit->setFocus();
        // Puts the cursor at the start without selecting anything. In a masked field typing begins
        // at the cursor, so from another position the digits would land in the wrong places.
        edit->home(false);
        QTest::keyClicks(edit, input);
        // For the UMID row 40 digits are typed and 32 find a place; the last eight, fedcba98, are
        // refused, and the text ends with the mask's fourth dash.
        QCOMPARE(edit->text(), result);
        QCOMPARE(edit->text().size(), result.size());
    } else {
        auto* combo = qobject_cast<QComboBox*>(target);
        form.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form.dialog));
        form.ui.tabWidget->setCurrentWidget(form.ui.tab_7);
        // The box starts with its one item as text. Selecting it lets the typed characters replace
        // it; otherwise they would be added to it.
        combo->lineEdit()->selectAll();
        // No Return follows, and that key is what makes an editable combo box insert its text as
        // an item. The text is therefore current without being in the list.
        QTest::keyClicks(combo->lineEdit(), input);
        QCOMPARE(combo->currentText(), result);
        QCOMPARE(combo->findText(result), -1);  // a template of its own, not an item
    }
}

// The form hides, disables and checks nothing; its labels name their fields
// as buddies; fields are empty but for the
// presets, the code lists edit in place and the rate and depth lists select
// several items.
void TstSettingsFormStructure::initialState()
{
    TForm form;
    QDialog& d = form.dialog;
    // The tab widget hides the pages that are not in front, so the pages themselves are exempt
    // from the check for hidden widgets below.
    QWidgetList pages;
    for (int i = 0; i < form.ui.tabWidget->count(); ++i)
        pages << form.ui.tabWidget->widget(i);
    for (QWidget* widget : d.findChildren<QWidget*>()) {
        if (!IsFormObject(widget))
            continue;
        // The dialog is not shown yet, so isVisible() would be false throughout. isHidden() is
        // true just for a widget hidden in its own right, not for one whose parent is not on
        // screen.
        if (!pages.contains(widget))
            QVERIFY2(!widget->isHidden(), qPrintable(widget->objectName()));
        // isEnabled() is also false below a disabled parent, so a disabled container would be
        // noticed through its contents.
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
    }
    for (QCheckBox* check : d.findChildren<QCheckBox*>()) {
        QVERIFY2(!check->isChecked(), qPrintable(check->objectName()));
        QVERIFY(!check->isTristate());
    }
    for (QPushButton* button : d.findChildren<QPushButton*>()) {
        if (!IsFormObject(button))
            continue;  // the button box's own buttons
        QVERIFY2(!button->isCheckable() && !button->isFlat(), qPrintable(button->objectName()));
        QVERIFY2(button->icon().isNull(), qPrintable(button->objectName()));
    }
    // A label that names a field has it as buddy, so that a screen reader
    // names the field after it: a field beside it under the same parent
    // (where Qt looks for it). Headings, guide links and value labels have
    // none.
    int buddies = 0;
    for (QLabel* label : d.findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy)
            continue;
        ++buddies;
        // Check boxes and push buttons are ruled out as buddies because they carry a text of their
        // own.
        QVERIFY2(buddy->parentWidget() == label->parentWidget() && IsFormObject(buddy)
                     && !qobject_cast<QLabel*>(buddy) && !qobject_cast<QAbstractButton*>(buddy),
                 qPrintable(label->objectName()));
    }
    // The loop passes over labels without a buddy, so a buddy that got lost shows only in this
    // total: 61 of the form's 113 labels have one.
    QCOMPARE(buddies, 61);
    // The total and the rule above would still hold if two labels swapped their fields. These
    // pairs pin some to the exact field, among them a slider, a list and a text pane.
    const std::pair<QLabel*, QWidget*> named[] = {
        {form.ui.UsedCPULb, form.ui.UsedCPUCoresCmb},
        {form.ui.label_7, form.ui.RAMForCacheSlider},
        {form.ui.label_2, form.ui.BWFDescritionEd},
        {form.ui.CDDBFailMessLb, form.ui.CDDBFailPhrase1Ed},
        {form.ui.label_16, form.ui.OutExtBitDepthCodeLst},
        {form.ui.label_13, form.ui.OutputFormatTextBrowser},
        {form.ui.PlayerPCMLb, form.ui.PlayerExePathPCMEd},
    };
    for (const auto& [label, field] : named)
        QVERIFY2(label->buddy() == field, qPrintable(label->objectName()));
    for (QLabel* label : {form.ui.RAMForCacheLb, form.ui.PlayerExeParamsCommonLb, form.ui.ISO_IPPortDivLb,
                          form.ui.UsedCPUGuideLb, form.ui.ISOTitleLb})
        QVERIFY2(!label->buddy(), qPrintable(label->objectName()));
    // The search also finds the editors inside spin boxes and the editable combo box, which do
    // hold text. IsFormObject leaves them out.
    for (QLineEdit* edit : d.findChildren<QLineEdit*>()) {
        if (!IsFormObject(edit))
            continue;
        // A masked field returns its separators even when nothing is typed: the empty UMID reads
        // "----". With dashes and dots removed, it counts as empty.
        QString text = edit->text();
        text.remove(QLatin1Char('-')).remove(QLatin1Char('.'));  // the separators of a mask
        // The dots are gone from this preset as well, so "*.doc" is compared as "*doc".
        if (edit == form.ui.CopyAddFilesFilterEd)
            QCOMPARE(text, QStringLiteral("*doc;*jpg;*png;*txt"));
        else
            QVERIFY2(text.isEmpty(), qPrintable(edit->objectName()));
    }
    QCOMPARE(form.ui.RAMForCacheLb->text(), QStringLiteral("0% [0 MB]"));

    // Editing and selection of the four lists, as a person uses them.
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The four lists lie on this page. It has to be in front before the clicks, so that the rows
    // have their real positions on screen.
    form.ui.tabWidget->setCurrentWidget(form.ui.tab_3);
    // Clicks go to the viewport, which is the widget that takes the mouse in an item view and the
    // one visualItemRect measures from.
    auto click = [](QListWidget* list, int row, bool twice = false) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    for (QListWidget* list : {form.ui.OutExtSampleRateLst, form.ui.OutExtBitDepthLst}) {
        // A double click would open an editor on an editable item. The items of these two lists
        // lack that flag, so no QLineEdit may appear inside the list.
        click(list, 1, true);
        // That something does not happen cannot be polled for, so the test gives a late editor
        // some time to appear before it looks.
        QTest::qWait(50);
        QVERIFY2(!list->findChild<QLineEdit*>(), qPrintable(list->objectName()));
        // The double click may have left row 1 selected, and in a list that selects several,
        // further clicks keep it so. Clearing first makes the count come from the three clicks
        // alone.
        list->clearSelection();
        for (int row : {0, 2, 5})
            click(list, row);
        QCOMPARE(list->selectedItems().size(), 3);
    }
    for (QListWidget* list : {form.ui.OutExtSampleRateCodeLst, form.ui.OutExtBitDepthCodeLst}) {
        // In a single selection each click replaces the one before, so of rows 0, 2 and 5 only the
        // last stays selected.
        for (int row : {0, 2, 5})
            click(list, row);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(5)});
        // The click makes row 3 the current item, which is the one F2 opens for editing.
        click(list, 3);
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The assignment sits inside the condition so that each retry searches again and editor
        // holds the one found in the end. It must be visible before it is typed into.
        QTRY_VERIFY((editor = list->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("x9"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits the text through a queued call, so the item may still show its old text
        // at first; the check retries while events are processed.
        QTRY_COMPARE(list->item(3)->text(), QStringLiteral("x9"));
    }
}

TARNWELL_GUI_TEST_MAIN(TstSettingsFormStructure)
#include "tst_settings_form_structure.moc"
