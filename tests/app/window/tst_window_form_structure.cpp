// The main window form against its design: members, layouts, sizes, fonts,
// icons, ranges and the state the form leaves.

#include "formtesthelpers.h"
#include "guitest.h"
#include "formtree.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace FormTree;
using FormTest::Find;
using FormTest::FindAs;
using FormTest::ItemOf;
using FormTest::PolicyByName;
using FormTest::TForm;

namespace {

// QWIDGETSIZE_MAX is Qt's upper bound for a widget's width or height. A maximumSize of kMax by
// kMax therefore means that the widget has no limit of its own.
constexpr int kMax = QWIDGETSIZE_MAX;

// Gives the text by which declarationOrder() and creationOrder() compare a row of kMembers. A row
// with an empty name stands for a spacer and becomes "(spacer)", and both tests put the same word
// in place of the name they read from the code, so a renamed spacer changes nothing while a moved
// or missing one still shows.
QString MemberKey(int i)
{
    const TMember& m = kMembers[i];
    return QString::fromLatin1(*m.name ? m.name : "(spacer)");
}

} // namespace

// Compares the main window form with the tables kMembers and kSpacers and with the values written
// out in the _data() functions. Most checks read one live form held in mForm. declarationOrder(),
// creationOrder(), pagesAddedWhenFilled() and closingSteps() instead search the text from
// FormTest::GeneratedFormCode(), because the order of declarations and statements can hardly be
// read back from finished objects. windowName() builds windows of its own, since it has to act
// before setupUi runs.
class TstWindowFormStructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test calls the function with the _data suffix first and then runs its partner once for
    // each row, so a failing row names the object concerned and the remaining rows still run.
    void members_data();
    void members();
    void spacers_data();
    void spacers();
    void declarationOrder();
    void creationOrder();
    void pagesAddedWhenFilled();
    void closingSteps();

    void window();
    void windowName_data();
    void windowName();

    void layouts_data();
    void layouts();
    void properties_data();
    void properties();
    void sizePolicies_data();
    void sizePolicies();
    void fonts_data();
    void fonts();
    void otherFontsInherited();
    void icons_data();
    void icons();
    void comboItems_data();
    void comboItems();
    void presetButtonGroup();
    void levelsTableRaised();

    void initialState();
    void columnCounts_data();
    void columnCounts();

private:
    // Filled by initTestCase(), which Qt Test runs before the other test functions, and freed with
    // the test object. A test that changed this form would alter what later rows see, so new tests
    // must leave it as they found it or build their own.
    std::unique_ptr<TForm> mForm;
};

// The checks only read the form, so one form serves them all.
void TstWindowFormStructure::initTestCase()
{
    // Doing this in init() instead would set up the whole form again for each data row, as Qt Test
    // runs init() that often.
    mForm = std::make_unique<TForm>();
}

// Passes the index into kMembers and not the fields, so members() can reach the whole entry,
// including place, container and spans, through a single column.
void TstWindowFormStructure::members_data()
{
    QTest::addColumn<int>("row");
    int i = 0;
    for (const TMember& m : kMembers) {
        // Spacers have no name to search for and are left to spacers().
        if (*m.name)
            QTest::newRow(m.name) << i;
        // Counts the skipped spacers as well, because the number must stay an index into kMembers.
        // With a widget at 0, a spacer at 1 and a widget at 2, the rows carry 0 and 2.
        ++i;
    }
}

// Finds the object by name, checks its exact class and then checks where it sits. The place field
// decides which of container, index, column, spans and parent are compared.
void TstWindowFormStructure::members()
{
    QFETCH(int, row);
    const TMember& m = kMembers[row];
    QMainWindow* window = &mForm->window;
    QObject* object = Find(window, QString::fromLatin1(m.name));
    QVERIFY(object);
    // Compares the class name itself, so a subclass does not pass here as it would with
    // qobject_cast.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), QString::fromLatin1(m.className));

    // The meaning of this name depends on the object: for a widget it is the parent widget, for a
    // layout nested in another layout it is that outer layout, and for an installed layout the
    // widget that carries it.
    const QString parentName = QString::fromLatin1(m.parent);
    auto* widget = qobject_cast<QWidget*>(object);
    auto* layout = qobject_cast<QLayout*>(object);
    switch (m.place) {
    case TPlace::Window:
        QCOMPARE(object->parent(), window);
        break;
    case TPlace::Installed:
        QVERIFY(layout);
        QCOMPARE(layout->parent()->objectName(), parentName);
        // The parent link alone shows ownership. Asking the widget for its layout() confirms that
        // this is the layout that arranges it.
        QCOMPARE(qobject_cast<QWidget*>(layout->parent())->layout(), layout);
        break;
    case TPlace::Splitter: {
        auto* splitter = FindAs<QSplitter>(window, QString::fromLatin1(m.container));
        QVERIFY(splitter);
        // indexOf() gives -1 for a widget the splitter does not hold, so this one comparison
        // covers both membership and position.
        QCOMPARE(splitter->indexOf(widget), m.index);
        QCOMPARE(widget->parentWidget()->objectName(), parentName);
        break;
    }
    // A page's direct parent is a stacked widget inside QTabWidget and not the tab widget, so the
    // parent's name is not compared here. The index in the tab widget shows where the page
    // belongs.
    case TPlace::Page: {
        auto* tabs = FindAs<QTabWidget>(window, QString::fromLatin1(m.container));
        QVERIFY(tabs);
        QCOMPARE(tabs->indexOf(widget), m.index);
        break;
    }
    // Box and grid entries share the search for the layout item and the parent check at the end.
    // They differ in how a position is expressed: one index in a box, row, column and two spans in
    // a grid.
    case TPlace::Box:
    case TPlace::Grid: {
        auto* container = FindAs<QLayout>(window, QString::fromLatin1(m.container));
        QVERIFY(container);
        QLayoutItem* item = ItemOf(container, object);
        QVERIFY2(item, "not an item of its layout");
        if (m.place == TPlace::Box) {
            QVERIFY(qobject_cast<QBoxLayout*>(container));
            // The index counts items of each kind, spacers and nested layouts included. Adding a
            // spacer before a widget therefore shifts the index expected for that widget.
            QCOMPARE(container->indexOf(item), m.index);
        } else {
            auto* grid = qobject_cast<QGridLayout*>(container);
            QVERIFY(grid);
            // Starting from -1 keeps a position that was not filled in from looking like row 0,
            // column 0.
            int r = -1, c = -1, rs = -1, cs = -1;
            grid->getItemPosition(grid->indexOf(item), &r, &c, &rs, &cs);
            // For a grid entry the table's index field holds the row, while for the other places
            // it is a plain position.
            QCOMPARE(r, m.index);
            QCOMPARE(c, m.column);
            QCOMPARE(rs, m.rowSpan);
            QCOMPARE(cs, m.columnSpan);
        }
        // Adding a widget to a layout makes it a child of the widget that carries the layout,
        // whereas a nested layout becomes a child of the outer layout. The same name column is
        // thus checked against two different kinds of parent.
        if (widget)
            QCOMPARE(widget->parentWidget()->objectName(), parentName);
        else
            QCOMPARE(layout->parent()->objectName(), parentName);
        break;
    }
    }
}

// Feeds spacers() from kSpacers. Size policies travel as names and are turned into enum values by
// PolicyByName() in the test.
void TstWindowFormStructure::spacers_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    for (const TSpacer& s : kSpacers) {
        // One layout can hold several spacers, so the tag joins layout name and index to tell the
        // rows apart, for example "someLayout 0" and "someLayout 2".
        QTest::addRow("%s %d", s.layout, s.index) << QString::fromLatin1(s.layout) << s.index
                                                  << QSize(s.width, s.height) << QString::fromLatin1(s.horizontal)
                                                  << QString::fromLatin1(s.vertical);
    }
}

// A QSpacerItem is not a QObject and has no object name, so it can be reached only by its position
// in a box layout.
void TstWindowFormStructure::spacers()
{
    QFETCH(QString, layout);
    QFETCH(int, index);
    QFETCH(QSize, size);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);
    auto* box = FindAs<QBoxLayout>(&mForm->window, layout);
    QVERIFY(box);
    // itemAt() returns null past the end, and the next line calls a method on its result. This
    // check has to come first.
    QVERIFY(index < box->count());
    // For an item that holds a widget or a layout, spacerItem() returns null. The check below then
    // reports that something else stands at this index.
    QSpacerItem* spacer = box->itemAt(index)->spacerItem();
    QVERIFY2(spacer, "no spacer at this place");
    QCOMPARE(spacer->sizeHint(), size);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), PolicyByName(horizontal));
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), PolicyByName(vertical));
}

// The pointer members as uic declared them: same names, classes and order as
// the design's member list (spacers are QSpacerItem members of our naming).
void TstWindowFormStructure::declarationOrder()
{
    // Works on the text of the generated code: cuts out the part of the class before setupUi,
    // collects the pointer declarations in order and compares them with kMembers as a whole list,
    // so a missing, extra, renamed or moved member is found.
    const QString code = FormTest::GeneratedFormCode();
    QVERIFY(!code.isEmpty());
    const int classStart = code.indexOf(QLatin1String("class Ui_MainWindow"));
    // The search begins at the class, and the check below also fails if either text is absent,
    // since -1 can satisfy neither condition.
    const int classEnd = code.indexOf(QLatin1String("void setupUi"), classStart);
    QVERIFY(classStart >= 0 && classEnd > classStart);
    const QString body = code.mid(classStart, classEnd - classStart);
    // Matches a whole line made of indentation, type, space, asterisk, name and semicolon. A line
    // "    QPushButton *StartBt;" yields QPushButton and StartBt. MultilineOption is needed for ^
    // and $ to match at line breaks and not just at the ends of the text.
    static const QRegularExpression declaration(QStringLiteral(R"(^\s+(\w+) \*(\w+);$)"),
                                                QRegularExpression::MultilineOption);
    QStringList declared;
    for (auto it = declaration.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The name given to a spacer in the code is dropped here, because kMembers holds none and
        // MemberKey() yields "(spacer)" on the expected side.
        declared << (match.captured(1) == QLatin1String("QSpacerItem")
                         ? QStringLiteral("QSpacerItem (spacer)")
                         : match.captured(1) + QLatin1Char(' ') + match.captured(2));
    }
    QStringList expected;
    for (int i = 0; i < int(std::size(kMembers)); ++i)
        expected << QString::fromLatin1(kMembers[i].className) + QLatin1Char(' ') + MemberKey(i);
    QCOMPARE(declared, expected);
}

// Objects come into being in member order, containers before their content;
// the button group together with the first favourite button.
void TstWindowFormStructure::creationOrder()
{
    // Reads the assignments with new inside setupUi in the order they are written and compares
    // them with kMembers, with one exception for the button group.
    const QString code = FormTest::GeneratedFormCode();
    const int setupStart = code.indexOf(QLatin1String("void setupUi"));
    const int setupEnd = code.indexOf(QLatin1String("} // setupUi"));
    QVERIFY(setupStart >= 0 && setupEnd > setupStart);
    const QString body = code.mid(setupStart, setupEnd - setupStart);
    // The name has to be the first word on the line, directly followed by " = new". A local such
    // as "QTableWidgetItem *item = new ..." begins with its type and does not match, which leaves
    // the members of the form.
    static const QRegularExpression creation(QStringLiteral(R"(^\s+(\w+) = new (\w+)\()"),
                                             QRegularExpression::MultilineOption);
    QStringList created;
    for (auto it = creation.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The second capture is the class. Spacers are reduced to the same word that MemberKey()
        // gives, as in declarationOrder().
        created << (match.captured(2) == QLatin1String("QSpacerItem") ? QStringLiteral("(spacer)")
                                                                        : match.captured(1));
    }
    QStringList expected;
    for (int i = 0; i < int(std::size(kMembers)); ++i) {
        const QString key = MemberKey(i);
        // The group's place in the member list is not the place where it is created, so it is left
        // out here and put in after PresetFav0_Bt below. Without this the lists would differ
        // although both orders are right.
        if (key == QLatin1String("PresetButtonGroup"))
            continue;
        expected << key;
        if (key == QLatin1String("PresetFav0_Bt"))
            expected << QStringLiteral("PresetButtonGroup");
    }
    QCOMPARE(created, expected);
}

// Each page is created without a parent, filled, and then added with an
// empty title: every object made on the page comes before its addTab.
void TstWindowFormStructure::pagesAddedWhenFilled()
{
    // Compares positions in the text for each page: creation first, then the last object made
    // directly on the page, then its addTab call.
    const QString code = FormTest::GeneratedFormCode();
    // The pages of both tab widgets. A new page has to be added here to be covered.
    const QStringList pages = {"SourceFilesTab", "LogTab", "ParametersTab", "LevelsTableTab", "InfoTab",
                               "ControlTab", "MetaEdTab", "AlbumArtTab", "StatisticsTab"};
    for (const QString& page : pages) {
        // The empty parentheses are part of the search, so a page created with a parent is
        // reported as not found.
        const int created = code.indexOf(page + QLatin1String(" = new QWidget();"));
        QVERIFY2(created >= 0, qPrintable(page));
        static const QRegularExpression add(QStringLiteral(R"((\w+)->addTab\((\w+), QString\(\)\);)"));
        // Stays at -1 when no addTab call names this page. As created is at least 0 by then, the
        // comparison after the loop fails for a page that was not added.
        int added = -1;
        for (auto it = add.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.captured(2) == page)
                added = match.capturedStart();
        }
        QVERIFY2(added > created, qPrintable(page));
        // Finds calls that take the page as their last argument with nothing before it, such as
        // "new QGridLayout(LogTab);". The addTab call does not match, because there the page
        // follows a comma-free bracket but is itself followed by a comma, as in "addTab(LogTab,
        // QString());".
        const int lastOnPage = code.lastIndexOf(QLatin1String("(") + page + QLatin1String(");"));
        QVERIFY2(lastOnPage < added, qPrintable(page));
    }
    // The levels table is raised once its page is in the tab widget.
    const int raised = code.indexOf(QLatin1String("LevelsTable->raise();"));
    // A missing raise() gives -1, which cannot be greater than the other position, so absence
    // fails as well as wrong order.
    QVERIFY(raised > code.indexOf(QLatin1String("FileAndInfoTab->addTab(LevelsTableTab, QString());")));
}

// setupUi ends with the installation of the bars, the buddies of the
// labels that name a field beside them, the texts, the initial selections
// and the auto-connection, in this order.
void TstWindowFormStructure::closingSteps()
{
    const QString code = FormTest::GeneratedFormCode();
    // The order carries meaning in places: a bar must exist before it is installed, and
    // connectSlotsByName() finds senders by object name, so the objects have to be made and named
    // before it. The last entry is the closing brace, which serves as an end mark and not as a
    // statement.
    const QStringList steps = {
        "MainWindow->setCentralWidget(centralWidget);",
        "menuBar = new QMenuBar(MainWindow);",
        "MainWindow->setMenuBar(menuBar);",
        "statusBar = new QStatusBar(MainWindow);",
        "MainWindow->setStatusBar(statusBar);",
        "label_dof->setBuddy(DestDirEd);",
        "VolumeLb->setBuddy(VolumeSlider);",
        "MergeOutputLb->setBuddy(MergeOutputCmb);",
        "VolumeLb5->setBuddy(VolumeSlider5);",
        "label_fmt->setBuddy(OutFormatCmb);",
        "label_bd->setBuddy(OutBitCmb);",
        "label_sr->setBuddy(FreqDiskrCmb);",
        "MtEdFileNameLb->setBuddy(MtEdFileNameCmb);",
        "MtEdTrackLb->setBuddy(MtEdTrackCmb);",
        "MtEdArtistLb->setBuddy(MtEdArtistCmb);",
        "MtEdAlbumArtistLb->setBuddy(MtEdAlbumArtistCmb);",
        "MtEdAlbumLb->setBuddy(MtEdAlbumCmb);",
        "MtEdTrackNumLb->setBuddy(MtEdTrackNumEd);",
        "MtEdDiskNumLb->setBuddy(MtEdDiskNumEd);",
        "MtEdGenreLb->setBuddy(MtEdGenreCmb);",
        "MtEdComposerLb->setBuddy(MtEdComposerCmb);",
        "retranslateUi(MainWindow);",
        "FileAndInfoTab->setCurrentIndex(3);",
        "RightTab->setCurrentIndex(0);",
        "PauseBt->setDefault(false);",
        "StartBt->setDefault(false);",
        "MtEdFileNameSourceCmb->setCurrentIndex(-1);",
        "MtEdPicTypeCmb->setCurrentIndex(3);",
        "AlbumArtPicTypeCmb->setCurrentIndex(3);",
        "QMetaObject::connectSlotsByName(MainWindow);",
        "} // setupUi",
    };
    int at = code.indexOf(QLatin1String("void setupUi"));
    QVERIFY(at >= 0);
    // Each search starts at the place of the step before. A step that is absent, or that stands
    // earlier than its predecessor, gives -1 and fails the check, and the message names it.
    for (const QString& step : steps) {
        const int next = code.indexOf(step, at);
        QVERIFY2(next > at, qPrintable(QStringLiteral("missing or out of order: ") + step));
        at = next;
    }
    // No other statement among these steps.
    const int setCentral = code.indexOf(QLatin1String("MainWindow->setCentralWidget(centralWidget);"));
    // After the loop, at points to the closing brace of setupUi, so the cut runs from the first
    // step up to but not including that brace.
    const QString tail = code.mid(setCentral, at - setCentral);
    QStringList lines;
    for (const QString& line : tail.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Blank lines are dropped so that the count below depends on statements and preprocessor
        // lines and not on spacing.
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    // The two bars also get their names and the menu bar its geometry; the
    // buddies stand between "#if QT_CONFIG(shortcut)" and its "#endif".
    QCOMPARE(lines.size(), steps.size() - 1 + 3 + 2);
}

// Checks the window's own values and that the form leaves menu bar, actions and status bar empty.
void TstWindowFormStructure::window()
{
    QMainWindow& w = mForm->window;
    Ui_MainWindow& ui = mForm->ui;
    QCOMPARE(w.size(), QSize(985, 832));
    QCOMPARE(w.windowTitle(), QStringLiteral("MainWindow"));
    QCOMPARE(w.iconSize(), QSize(32, 32));
    QVERIFY(FormTest::IconShows(w.windowIcon(), QStringLiteral(":/new/prefix1/Halvard.ico")));
    QCOMPARE(w.centralWidget(), ui.centralWidget);
    // QMainWindow creates a bar on demand when none is set, so a null check would prove nothing.
    // Comparing with the form's own pointer shows that this very bar was installed; the same holds
    // for the status bar.
    QCOMPARE(w.menuBar(), ui.menuBar);
    QCOMPARE(w.statusBar(), ui.statusBar);
    QCOMPARE(ui.menuBar->geometry(), QRect(0, 0, 985, 24));
    QVERIFY(ui.menuBar->actions().isEmpty());
    QVERIFY(w.actions().isEmpty());
    QVERIFY(w.findChildren<QMenu*>().isEmpty());
    QVERIFY(ui.statusBar->currentMessage().isEmpty());
    QVERIFY(ui.statusBar->findChildren<QLabel*>().isEmpty());
}

void TstWindowFormStructure::windowName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unnamed") << QString() << QStringLiteral("MainWindow");
    QTest::newRow("named") << QStringLiteral("TarnwellMain") << QStringLiteral("TarnwellMain");
}

// setupUi may give the window its name only if it has none yet. The unnamed row must end as
// "MainWindow", and the other must keep "TarnwellMain".
void TstWindowFormStructure::windowName()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    // A fresh window is needed here, because the name has to be set before setupUi and the form in
    // mForm has been set up already.
    QMainWindow window;
    window.setObjectName(given);
    Ui_MainWindow ui;
    ui.setupUi(&window);
    QCOMPARE(window.objectName(), expected);
}

void TstWindowFormStructure::layouts_data()
{
    // Margins: -1 stands for the style's value (a nested layout has none).
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("horizontalSpacing");
    QTest::addColumn<int>("verticalSpacing");
    QTest::addColumn<bool>("marginsGiven");
    QTest::addColumn<QMargins>("margins");
    // For layouts with the same spacing in both directions, the one number fills both columns. The
    // margins are compared, side by side in the order left, top, right, bottom.
    auto row = [](const char* name, int spacing, QMargins margins = QMargins(), bool given = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << spacing << spacing << given << margins;
    };
    // Passes false for marginsGiven, so layouts() skips the margins of these rows and the empty
    // QMargins is just a filler.
    auto spacingOnly = [](const char* name, int spacing) {
        QTest::newRow(name) << QString::fromLatin1(name) << spacing << spacing << false << QMargins();
    };
    row("horizontalLayout_11", 0, QMargins(0, 0, 0, 0));
    row("gridLayout", 0, QMargins(0, 0, 0, 0));
    row("verticalLayout_5", 0, QMargins(2, 2, 2, 2));
    spacingOnly("horizontalLayout_2", 6);
    spacingOnly("horizontalLayout", 4);
    row("gridLayout_2", 0, QMargins(0, 0, 0, 0));
    row("verticalLayout_8", 6, QMargins(2, 0, 2, 0));
    spacingOnly("horizontalLayout_29", 6);
    row("verticalLayout_3", 6, QMargins(11, 11, 11, 11));
    spacingOnly("horizontalLayoutVol", 6);
    spacingOnly("horizontalLayout_32", 6);
    spacingOnly("horizontalLayout_30", 6);
    spacingOnly("horizontalLayout_25", 6);
    row("verticalLayout_16", 6, QMargins(11, 11, 11, 11));
    spacingOnly("horizontalLayout_31", 6);
    spacingOnly("horizontalLayout_13", 6);
    spacingOnly("horizontalLayoutVol5", 6);
    spacingOnly("horizontalLayoutLevels", 6);
    row("verticalLayout_10", 6, QMargins(0, 0, 0, 0));
    row("verticalLayout_11", 0, QMargins(0, 0, 0, 0));
    row("gridLayout_4", 4, QMargins(4, 4, 4, 4));
    row("verticalLayout_6", 0, QMargins(0, 0, 0, 0));
    // Written out because its spacings differ, 4 across and 6 down, and the helper takes a single
    // number for both.
    QTest::newRow("gridLayout_6") << QStringLiteral("gridLayout_6") << 4 << 6 << true << QMargins(4, 4, 4, 4);
    spacingOnly("horizontalLayout_6", 4);
    row("verticalLayout_2", 0, QMargins(0, 0, 0, 0));
    row("horizontalLayout_5", 4, QMargins(0, -1, 0, -1));
    // Three sides are left to the style and the bottom is fixed at 4. If the layout is nested
    // inside another, layouts() expects the margins 0, 0, 0, 4.
    row("PauseLayout", 4, QMargins(-1, -1, -1, 4));
    spacingOnly("PausePriorityLayout", 4);
    row("verticalLayout", 6, QMargins(0, 0, 0, 0));
    row("horizontalLayout_8", 6, QMargins(2, 2, 2, 2));
    row("horizontalLayout_3", 4, QMargins(4, 0, 4, 4));
    row("verticalLayout_4", 4, QMargins(0, 0, 0, 0));
    spacingOnly("gridLayout_3", 6);
    spacingOnly("AlbumLayout", 6);
    spacingOnly("ArtworkLayout", 2);
    spacingOnly("verticalLayout_14", 0);
    spacingOnly("horizontalLayout_12", 2);
    spacingOnly("horizontalLayout_23", 6);
    spacingOnly("gridLayout_5", 6);
    spacingOnly("CtrlButtonLayout", 0);
    row("verticalLayout_9", 6, QMargins(11, 11, 11, 11));
    spacingOnly("horizontalLayout_7", 6);
    row("horizontalLayout_4", 0, QMargins(0, 0, 0, 0));
    row("verticalLayout_7", 0, QMargins(0, 0, 0, 0));
    spacingOnly("horizontalLayout_26", 6);
    spacingOnly("horizontalLayout_27", 6);
    spacingOnly("horizontalLayout_28", 6);
}

// Checks spacing, margins where the row gives them, and the size constraint of one layout found by
// name.
void TstWindowFormStructure::layouts()
{
    QFETCH(QString, layout);
    QFETCH(int, horizontalSpacing);
    QFETCH(int, verticalSpacing);
    QFETCH(bool, marginsGiven);
    QFETCH(QMargins, margins);
    auto* l = FindAs<QLayout>(&mForm->window, layout);
    QVERIFY(l);
    // QGridLayout keeps two spacings, and its spacing() gives -1 when they differ, as in
    // gridLayout_6. A box layout has a single spacing, so the vertical column is not read for it.
    if (auto* grid = qobject_cast<QGridLayout*>(l)) {
        QCOMPARE(grid->horizontalSpacing(), horizontalSpacing);
        QCOMPARE(grid->verticalSpacing(), verticalSpacing);
    } else {
        QCOMPARE(l->spacing(), horizontalSpacing);
    }
    if (marginsGiven) {
        // The style's value: the layout metric for a widget's own layout, none
        // for a layout inside another.
        const bool nested = qobject_cast<QLayout*>(l->parent()) != nullptr;
        // A margin of -1 cannot be compared directly, since contentsMargins() reports the resolved
        // number. The expected number is taken from the style in use, which keeps the test
        // independent of the platform's style.
        auto styleValue = [&](QStyle::PixelMetric metric) {
            return nested ? 0 : l->parentWidget()->style()->pixelMetric(metric, nullptr, l->parentWidget());
        };
        const QMargins expected(margins.left() < 0 ? styleValue(QStyle::PM_LayoutLeftMargin) : margins.left(),
                                margins.top() < 0 ? styleValue(QStyle::PM_LayoutTopMargin) : margins.top(),
                                margins.right() < 0 ? styleValue(QStyle::PM_LayoutRightMargin) : margins.right(),
                                margins.bottom() < 0 ? styleValue(QStyle::PM_LayoutBottomMargin)
                                                     : margins.bottom());
        QCOMPARE(l->contentsMargins(), expected);
    }
    // One layout in the table is expected to hold its widget to the minimum size; the others keep
    // Qt's default. This is checked for rows without given margins too.
    const QLayout::SizeConstraint constraint =
        layout == QLatin1String("horizontalLayout_4") ? QLayout::SetMinimumSize : QLayout::SetDefaultConstraint;
    QCOMPARE(l->sizeConstraint(), constraint);
}

// Each row names an object, a Qt property and its expected value. Enums and flags are passed as
// int, and properties() brings the actual value to the same type.
void TstWindowFormStructure::properties_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    auto row = [](const char* object, const char* property, const QVariant& value) {
        QTest::addRow("%s %s", object, property) << QString::fromLatin1(object) << QByteArray(property) << value;
    };
    // Two rows for each frame: the shape is the same for the frames listed through this helper,
    // and the shadow is what varies.
    auto frame = [&](const char* object, QFrame::Shadow shadow) {
        row(object, "frameShape", int(QFrame::StyledPanel));
        row(object, "frameShadow", int(shadow));
    };
    auto links = [&](const char* object) { row(object, "openExternalLinks", true); };
    const int rightCentred = int(Qt::AlignRight | Qt::AlignVCenter);

    row("MainSplitter", "orientation", int(Qt::Horizontal));
    row("MainSplitter", "handleWidth", 14);

    frame("frameLeft", QFrame::Plain);
    row("frameLeft", "maximumSize", QSize(kMax, kMax));
    frame("frameOutDir", QFrame::Raised);
    row("frameOutDir", "maximumHeight", 100);
    row("label_dof", "maximumHeight", 24);
    links("DirOutGuideLb");
    row("DestDirEd", "minimumHeight", 26);
    row("DestDirBt", "minimumHeight", 26);
    row("SaveStructDirBt", "minimumHeight", 26);
    row("SaveStructDirBt", "checkable", true);
    row("SaveStructDirBt", "enabled", false);
    row("SaveNameDirBt", "minimumHeight", 26);
    row("SaveNameDirBt", "checkable", true);
    row("SaveNameDirBt", "enabled", false);

    row("FileAndInfoTab", "focusPolicy", int(Qt::NoFocus));
    row("InFilesList", "editTriggers", int(QAbstractItemView::NoEditTriggers));
    row("InFilesList", "alternatingRowColors", true);
    row("InFilesList", "selectionBehavior", int(QAbstractItemView::SelectRows));
    // The prefix "header." is no Qt property path. properties() takes it as a sign to read the
    // rest from the table's horizontal header.
    row("InFilesList", "header.stretchLastSection", true);
    row("splitter", "orientation", int(Qt::Vertical));
    row("LogBrowser", "mouseTracking", true);
    links("LogBrowser");
    row("ErrorTable", "editTriggers", int(QAbstractItemView::NoEditTriggers));
    row("ErrorTable", "header.stretchLastSection", true);
    for (const char* led : {"ErrorLedLb", "PreEmphasisLedLb"}) {
        row(led, "scaledContents", false);
        row(led, "alignment", rightCentred);
    }
    links("RipHelpLb");

    links("TGMLb");
    row("MergeOutputCmb", "sizeAdjustPolicy", int(QComboBox::AdjustToContents));
    links("MergeOutputGuideLb");
    links("LNormGuideLb");

    // The two volume pairs are alike; only VolumeEd5 corrects to the nearest value.
    for (const char* slider : {"VolumeSlider", "VolumeSlider5"}) {
        row(slider, "orientation", int(Qt::Horizontal));
        // The slider's whole numbers are ten times the spin box values below: -400 to 400 against
        // -40.0 to 40.0, and a step of 1 against 0.1. A change to one range has to be matched in
        // the other to keep this ratio.
        row(slider, "minimum", -400);
        row(slider, "maximum", 400);
        row(slider, "singleStep", 1);
        row(slider, "pageStep", 10);
        row(slider, "tickPosition", int(QSlider::TicksAbove));
        // Over a range of 800, an interval of 100 puts ticks at -400, -300 and so on up to 400,
        // which makes nine.
        row(slider, "tickInterval", 100);
    }
    for (const char* spin : {"VolumeEd", "VolumeEd5"}) {
        row(spin, "decimals", 1);
        row(spin, "minimum", -40.0);
        row(spin, "maximum", 40.0);
        row(spin, "singleStep", 0.1);
        row(spin, "maximumWidth", 80);
    }
    row("VolumeEd", "correctionMode", int(QAbstractSpinBox::CorrectToPreviousValue));
    row("VolumeEd5", "correctionMode", int(QAbstractSpinBox::CorrectToNearestValue));

    row("LevelsTable", "sizeAdjustPolicy", int(QAbstractScrollArea::AdjustToContents));
    row("LevelsTable", "editTriggers", int(QAbstractItemView::NoEditTriggers));
    row("LevelsTable", "alternatingRowColors", true);
    row("LevelsTable", "selectionMode", int(QAbstractItemView::ExtendedSelection));
    row("LevelsTable", "selectionBehavior", int(QAbstractItemView::SelectRows));
    row("LevelsTable", "header.stretchLastSection", true);
    links("InfoBrowser");

    row("RightTab", "elideMode", int(Qt::ElideRight));

    frame("frameOpen", QFrame::Sunken);
    row("OpenSourFileBt", "minimumSize", QSize(130, 43));
    row("AddSourFileBt", "minimumSize", QSize(20, 43));
    row("DelSourFileBt", "minimumSize", QSize(20, 43));
    row("ClearSourFileBt", "minimumSize", QSize(80, 43));
    row("OpenSourFileDirBt", "minimumSize", QSize(130, 43));
    row("AddSourFileDirBt", "minimumSize", QSize(20, 43));
    row("AddSubDir_Lb", "minimumSize", QSize(40, 43));
    row("AddSubDir_Lb", "scaledContents", false);
    row("AddSubDir_Lb", "alignment", rightCentred);
    row("AndSubDirBt", "minimumSize", QSize(80, 43));
    // This is about being checkable; the checked state is covered by initialState().
    row("AndSubDirBt", "checkable", true);

    frame("frameFormat", QFrame::Sunken);
    for (const char* guide : {"OutFormatGuideLb", "FmtGuideLb", "BitDepthGuideLb", "SampleRateGuideLb",
                              "DitherGuideLb"})
        links(guide);
    row("Dither_Lb", "scaledContents", false);
    row("Dither_Lb", "alignment", rightCentred);
    row("DitherBt", "checkable", true);
    for (const char* combo : {"OutFormatCmb", "OutBitCmb", "FreqDiskrCmb"}) {
        row(combo, "maxVisibleItems", 20);
        row(combo, "sizeAdjustPolicy", int(QComboBox::AdjustToContents));
    }

    frame("frameProgress", QFrame::Sunken);
    row("BrandLabel", "minimumHeight", 100);
    row("BrandLabel", "frameShape", int(QFrame::NoFrame));
    row("BrandLabel", "scaledContents", true);
    row("BrandLabel", "alignment", rightCentred);
    row("BrandLabel", "margin", 0);
    row("progressAllBar", "minimumHeight", 30);
    row("ProgressDescLb", "wordWrap", true);
    for (const char* run : {"PauseBt", "StartBt"}) {
        // These two buttons must not be the default button. closingSteps() looks for the
        // statements that say so, while these rows check the result.
        row(run, "flat", false);
        row(run, "default", false);
    }
    row("PauseBt", "checkable", true);
    row("StartBt", "checkable", false);

    frame("frameStart", QFrame::Sunken);
    frame("PresetFrame", QFrame::Raised);
    for (const char* fav : {"PresetFav0_Bt", "PresetFav1_Bt", "PresetFav2_Bt", "PresetFav3_Bt"}) {
        row(fav, "checkable", true);
        row(fav, "autoExclusive", true);
    }

    row("MetaGuideLb", "alignment", int(Qt::AlignLeft | Qt::AlignVCenter));
    links("MetaGuideLb");
    for (const char* source : kSourceCombos) {
        row(source, "sizeAdjustPolicy", int(QComboBox::AdjustToContents));
        // The form leaves these boxes without entries, so a text typed into the design by mistake
        // shows up here.
        row(source, "count", 0);
    }
    for (const char* value : kValueCombos) {
        row(value, "editable", true);
        row(value, "count", 0);
    }
    row("MtEdTrackCmb", "sizeAdjustPolicy", int(QComboBox::AdjustToContentsOnFirstShow));
    row("MtEdAlbumCmb", "sizeAdjustPolicy", int(QComboBox::AdjustToContentsOnFirstShow));
    row("MtEdYearCmb", "maximumWidth", 100);
    // The style sheet is compared as a string, so a different spelling of the same colour fails.
    // Both picture labels use this one text.
    const QString grey = QStringLiteral("background-color: rgb(150, 150, 150);");
    row("MtEdPictureLb", "styleSheet", grey);
    row("MtEdPictureLb", "scaledContents", false);
    row("MtEdPictureLb", "alignment", int(Qt::AlignCenter));
    row("MtEdPictureLb", "wordWrap", true);
    row("MtEdPicTypeCmb", "maximumWidth", 200);
    row("MtEdPicOpenBt", "maximumWidth", 200);
    row("MtEdPicExportBt", "maximumWidth", 200);
    for (const char* edit : {"MtEdTrackNumEd", "MtEdTrackCntEd", "MtEdDiskNumEd", "MtEdDiskCntEd"})
        row(edit, "clearButtonEnabled", true);
    row("MtEdCommTable", "minimumHeight", 20);
    row("MtEdCommTable", "sizeAdjustPolicy", int(QAbstractScrollArea::AdjustToContents));
    row("MtEdCommTable", "header.stretchLastSection", true);

    row("AlbumArtLb", "styleSheet", grey);
    row("AlbumArtLb", "scaledContents", false);
    row("AlbumArtLb", "alignment", int(Qt::AlignCenter));
    links("AlbArtGuideLb");

    row("MergeOutputCmb", "count", 0);
    row("LevAdjMethodCmb", "count", 0);
    row("LevAdjDomainCmb", "count", 0);
}

// Reads the property by name through Qt's meta-object system, so one function serves widgets of
// many classes.
void TstWindowFormStructure::properties()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    QObject* target = Find(&mForm->window, object);
    QVERIFY(target);
    if (property.startsWith("header.")) {
        auto* table = qobject_cast<QTableView*>(target);
        QVERIFY(table);
        target = table->horizontalHeader();
        // Cuts the seven characters of "header.", turning "header.stretchLastSection" into
        // "stretchLastSection", to be read from the header chosen in the line above.
        property = property.mid(7);
    }
    QVariant actual = target->property(property.constData());
    // property() gives an invalid value for a name the object does not have. Checking this first
    // separates a misspelt name from a wrong value.
    QVERIFY2(actual.isValid(), "no such property");
    // An enum property comes back with its own type, and QVariant does not treat it as equal to an
    // int of the same number. For orientation, Qt::Horizontal is converted to 1 before the
    // comparison. Rows expecting other types, such as bool or QSize, are compared unchanged.
    if (expected.metaType() == QMetaType::fromType<int>() && actual.metaType() != expected.metaType())
        QVERIFY(actual.convert(QMetaType::fromType<int>()));
    QCOMPARE(actual, expected);
}

void TstWindowFormStructure::sizePolicies_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QSizePolicy::Policy>("horizontal");
    QTest::addColumn<QSizePolicy::Policy>("vertical");
    using P = QSizePolicy;
    // The horizontal policy comes first and the vertical one second, as in the QSizePolicy
    // constructor.
    auto row = [](const char* object, P::Policy h, P::Policy v) {
        QTest::newRow(object) << QString::fromLatin1(object) << h << v;
    };
    row("frameLeft", P::Expanding, P::Expanding);
    row("frameOutDir", P::Expanding, P::Minimum);
    row("ErrorLedLb", P::Minimum, P::Minimum);
    row("PreEmphasisLedLb", P::Minimum, P::Minimum);
    row("RipHelpLb", P::Expanding, P::Preferred);
    row("ChInvChk", P::Expanding, P::Fixed);
    row("TGMLb", P::Expanding, P::Preferred);
    row("MergeOutputCmb", P::Maximum, P::Fixed);
    row("LevAdjMethodCmb", P::Minimum, P::Fixed);
    row("LevAdjDomainCmb", P::Minimum, P::Fixed);
    row("VolumeSlider5", P::Expanding, P::Fixed);
    row("ResetVolumeBt5", P::Maximum, P::Fixed);
    for (const char* peak : {"label_totalpeak", "TotalPeakLb", "label_albumpeak", "AlbumPeakLb"})
        row(peak, P::Minimum, P::Preferred);
    row("RightTab", P::Expanding, P::Minimum);
    row("ControlTab", P::Expanding, P::Expanding);
    row("frameOpen", P::Expanding, P::Expanding);
    for (const char* cell : {"OpenSourFileBt", "AddSourFileBt", "DelSourFileBt", "ClearSourFileBt",
                             "OpenSourFileDirBt", "AddSourFileDirBt", "AddSubDir_Lb", "AndSubDirBt"})
        row(cell, P::Expanding, P::Expanding);
    row("frameFormat", P::Expanding, P::Expanding);
    row("label_out", P::Maximum, P::Expanding);
    row("DitherBt", P::Expanding, P::Expanding);
    row("OutFormatCmb", P::Expanding, P::Minimum);
    row("OutBitCmb", P::Expanding, P::Minimum);
    // The vertical policy differs from that of the two boxes above: Maximum makes the size hint
    // the greatest height, where Minimum makes it the least.
    row("FreqDiskrCmb", P::Expanding, P::Maximum);
    row("frameProgress", P::Expanding, P::Expanding);
    row("ProgressDescLb", P::Expanding, P::Maximum);
    row("ProgressDescCloseBt", P::Minimum, P::Fixed);
    row("ProcessPriorCmb", P::Expanding, P::Minimum);
    row("PauseBt", P::Expanding, P::Minimum);
    row("StartBt", P::Expanding, P::MinimumExpanding);
    row("frameStart", P::Expanding, P::Expanding);
    row("PresetFrame", P::Expanding, P::Expanding);
    for (const char* fav : {"PresetFav0_Bt", "PresetFav1_Bt", "PresetFav2_Bt", "PresetFav3_Bt", "PresetMenuBt"})
        row(fav, P::Minimum, P::Minimum);
    for (const char* tool : {"ToolsBt", "SettingsBt", "AboutBt", "HelpButton"})
        row(tool, P::Expanding, P::Expanding);
    row("MetaGuideLb", P::Minimum, P::Minimum);
    for (const char* caption : {"MtEdFileNameLb", "MtEdTrackLb", "MtEdArtistLb", "MtEdAlbumArtistLb", "MtEdAlbumLb"})
        row(caption, P::Maximum, P::Minimum);
    for (const char* source : kSourceCombos)
        row(source, P::Minimum, P::Minimum);
    for (const char* value : kValueCombos)
        row(value, P::Expanding, P::Minimum);
    row("MtEdPictureLb", P::Preferred, P::Preferred);
    row("MtEdPicOpenBt", P::Minimum, P::Minimum);
    row("MtEdPicExportBt", P::Minimum, P::Minimum);
    for (const char* number : {"MtEdTrackNumLb", "MtEdTrackNumEd", "MtEdTrackCntLb", "MtEdTrackCntEd",
                               "MtEdDiskNumLb", "MtEdDiskNumEd", "MtEdDiskCntLb", "MtEdDiskCntEd"})
        row(number, P::Expanding, P::Minimum);
    row("MtEdCommTable", P::Expanding, P::Expanding);
    row("MtEdCancelAllBt", P::Expanding, P::Minimum);
    // Again Maximum against the Minimum of the button above, so these rows cannot be folded into
    // one loop with it.
    row("MtEdCancelBt", P::Expanding, P::Maximum);
    row("MtEdSaveBt", P::Expanding, P::Maximum);
    row("MtEdSaveAllBt", P::Expanding, P::Maximum);
    row("AlbumArtLb", P::MinimumExpanding, P::MinimumExpanding);
    row("AlbumArtPicTypeCmb", P::Expanding, P::Minimum);
    row("AlbumArtPicOpenBt", P::Minimum, P::Minimum);
    for (const char* stat : {"label_DirStat", "DirStatValueLb", "label_ISOStat", "ISOStatValueLb",
                             "label_FileNameStat", "FileNameStatLb"})
        row(stat, P::Expanding, P::Preferred);
}

// Compares the two directions one by one, so a failure shows which of them is off.
void TstWindowFormStructure::sizePolicies()
{
    QFETCH(QString, object);
    QFETCH(QSizePolicy::Policy, horizontal);
    QFETCH(QSizePolicy::Policy, vertical);
    auto* widget = FindAs<QWidget>(&mForm->window, object);
    QVERIFY(widget);
    QCOMPARE(widget->sizePolicy().horizontalPolicy(), horizontal);
    QCOMPARE(widget->sizePolicy().verticalPolicy(), vertical);
}

namespace {
// Widgets whose font the design names; all others inherit their parent's.
struct TNamedFont
{
    const char* object;
    int pointSize;    // 0: the parent's size
    int weight;       // 0: the parent's weight
};
// Serves two tests: fonts() checks the widgets listed here, and otherFontsInherited() checks the
// widget members that are not. Adding or removing an entry moves that widget from one test to the
// other, and the expected count there follows the size of this table.
const TNamedFont kNamedFonts[] = {
    {"label_dof", 12, 0},
    {"DestDirEd", 12, 0},
    {"OpenSourFileBt", 12, QFont::Bold},
    {"AddSourFileBt", 12, 0},
    {"DelSourFileBt", 12, 0},
    {"ClearSourFileBt", 12, 0},
    {"AddSourFileDirBt", 12, QFont::Normal},
    {"AndSubDirBt", 12, QFont::Bold},
    {"frameFormat", 0, QFont::Bold},
    {"DitherBt", 12, QFont::Bold},
    {"OutFormatCmb", 12, QFont::Bold},
    {"OutBitCmb", 12, QFont::Bold},
    {"FreqDiskrCmb", 12, QFont::Bold},
    {"frameProgress", 0, QFont::Bold},
    {"PauseBt", 16, QFont::Bold},
    {"StartBt", 16, QFont::Bold},
    {"frameStart", 0, QFont::Bold},
};
} // namespace

void TstWindowFormStructure::fonts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    for (const TNamedFont& f : kNamedFonts)
        QTest::newRow(f.object) << QString::fromLatin1(f.object) << f.pointSize << f.weight;
}

void TstWindowFormStructure::fonts()
{
    QFETCH(QString, object);
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    auto* widget = FindAs<QWidget>(&mForm->window, object);
    QVERIFY(widget);
    // Qt sets this attribute when a widget is given a font of its own. Without the check, a widget
    // that merely inherits a matching font would pass.
    QVERIFY(widget->testAttribute(Qt::WA_SetFont));
    const QFont parentFont = widget->parentWidget()->font();
    // A 0 in the table means that the design leaves this part open, so the parent's value is
    // expected. For frameFormat, with 0 and Bold, the size must equal the parent's and the weight
    // must be bold. QFont::Normal is not 0, so the Normal given for AddSourFileDirBt is a real
    // demand and not an open value.
    QCOMPARE(widget->font().pointSize(), pointSize ? pointSize : parentFont.pointSize());
    QCOMPARE(widget->font().weight(), weight ? QFont::Weight(weight) : parentFont.weight());
}

// The counterpart of fonts(): widget members missing from kNamedFonts must have no font of their
// own and must show their parent's font.
void TstWindowFormStructure::otherFontsInherited()
{
    QSet<QString> named;
    for (const TNamedFont& f : kNamedFonts)
        named.insert(QString::fromLatin1(f.object));
    int checked = 0;
    for (const TMember& m : kMembers) {
        auto* widget = qobject_cast<QWidget*>(mForm->window.findChild<QObject*>(QString::fromLatin1(m.name)));
        // Members that are not widgets, such as layouts and the button group, come out of the cast
        // as null and are passed over.
        if (!widget || named.contains(widget->objectName()))
            continue;
        QVERIFY2(!widget->testAttribute(Qt::WA_SetFont), m.name);
        QCOMPARE(widget->font(), widget->parentWidget() ? widget->parentWidget()->font() : widget->font());
        ++checked;
    }
    // The 17 named fonts leave 144 widgets to be checked here. The count catches members that the
    // loop skipped because they were not found by name. When a widget is added to the form, 161
    // has to grow with it.
    QCOMPARE(checked, 161 - int(std::size(kNamedFonts))); // every widget member
    // Bold frames pass their weight on to what they hold.
    QVERIFY(FindAs<QLabel>(&mForm->window, QStringLiteral("label_fmt"))->font().bold());
    // None of the three widgets checked here is in kNamedFonts, and the loop has found no font of
    // their own on them, so the bold weight must come from an ancestor.
    QVERIFY(FindAs<QLabel>(&mForm->window, QStringLiteral("BrandLabel"))->font().bold());
    QVERIFY(FindAs<QWidget>(&mForm->window, QStringLiteral("ToolsBt"))->font().bold());
}

// Two values switch a check off or around in icons(): an empty icon path demands that the button
// has no icon, and a default QSize(), which is invalid, leaves the icon size unchecked.
void TstWindowFormStructure::icons_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("icon");      // empty: no icon
    QTest::addColumn<QSize>("iconSize");   // invalid: the style's size
    auto row = [](const char* object, const char* icon, QSize size) {
        QTest::newRow(object) << QString::fromLatin1(object) << QString::fromLatin1(icon) << size;
    };
    row("SaveStructDirBt", ":/new/prefix1/StructDir.png", QSize());
    row("SaveNameDirBt", ":/new/prefix1/NameDir.png", QSize());
    row("OpenSourFileBt", ":/new/prefix1/File.png", QSize(25, 27));
    row("AddSourFileBt", ":/new/prefix1/FileAdd.png", QSize(25, 27));
    row("DelSourFileBt", ":/new/prefix1/FileDel.png", QSize(25, 27));
    // A button without an icon can still have an icon size set, and icons() compares it all the
    // same.
    row("ClearSourFileBt", "", QSize(25, 27));
    // The folder icons are 27 wide and 25 high, the reverse of the file icons above.
    row("OpenSourFileDirBt", ":/new/prefix1/Folder.png", QSize(27, 25));
    row("AddSourFileDirBt", ":/new/prefix1/FolderAdd.png", QSize(27, 25));
    row("AndSubDirBt", "", QSize(16, 16));
    row("DitherBt", "", QSize(16, 16));
}

void TstWindowFormStructure::icons()
{
    QFETCH(QString, object);
    QFETCH(QString, icon);
    QFETCH(QSize, iconSize);
    // QAbstractButton is the common base of push buttons and tool buttons, so the table can hold
    // both kinds.
    auto* button = FindAs<QAbstractButton>(&mForm->window, object);
    QVERIFY(button);
    if (icon.isEmpty())
        QVERIFY(button->icon().isNull());
    else
        QVERIFY2(FormTest::IconShows(button->icon(), icon), qPrintable(icon));
    if (iconSize.isValid())
        QCOMPARE(button->iconSize(), iconSize);
}

void TstWindowFormStructure::comboItems_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::newRow("OutFormatCmb") << QStringLiteral("OutFormatCmb") << 3 << 0;
    QTest::newRow("OutBitCmb") << QStringLiteral("OutBitCmb") << 4 << 0;
    QTest::newRow("FreqDiskrCmb") << QStringLiteral("FreqDiskrCmb") << 6 << 0;
    QTest::newRow("ProcessPriorCmb") << QStringLiteral("ProcessPriorCmb") << 8 << 0;
    // Index 3 is set at the end of setupUi, as closingSteps() shows. initialState() reads the text
    // at this index as "Cover (front)", so inserting an entry before it would break both.
    QTest::newRow("MtEdPicTypeCmb") << QStringLiteral("MtEdPicTypeCmb") << 21 << 3;
    QTest::newRow("AlbumArtPicTypeCmb") << QStringLiteral("AlbumArtPicTypeCmb") << 21 << 3;
    // With no entries there is nothing to select, and -1 is how QComboBox says so.
    QTest::newRow("MtEdFileNameSourceCmb") << QStringLiteral("MtEdFileNameSourceCmb") << 0 << -1;
}

void TstWindowFormStructure::comboItems()
{
    QFETCH(QString, combo);
    QFETCH(int, count);
    QFETCH(int, current);
    auto* box = FindAs<QComboBox>(&mForm->window, combo);
    QVERIFY(box);
    QCOMPARE(box->count(), count);
    QCOMPARE(box->currentIndex(), current);
}

void TstWindowFormStructure::presetButtonGroup()
{
    Ui_MainWindow& ui = mForm->ui;
    QCOMPARE(ui.PresetButtonGroup->parent(), &mForm->window);
    QCOMPARE(ui.PresetButtonGroup->objectName(), QStringLiteral("PresetButtonGroup"));
    QVERIFY(ui.PresetButtonGroup->exclusive());
    const QList<QAbstractButton*> expected = {ui.PresetFav0_Bt, ui.PresetFav1_Bt, ui.PresetFav2_Bt,
                                              ui.PresetFav3_Bt};
    // buttons() returns the buttons in the order they were added, so this fixes the order as well
    // as the members. The loop below then expects -2 for PresetFav0_Bt, -3 and -4 for the next two
    // and -5 for PresetFav3_Bt.
    QCOMPARE(ui.PresetButtonGroup->buttons(), expected);
    // Added with -1: the group numbers them itself, from -2 down.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(ui.PresetButtonGroup->id(expected[i]), -2 - i);
    // The menu button stands outside the group, so pressing it does not uncheck a favourite.
    QCOMPARE(ui.PresetMenuBt->group(), nullptr);
}

// For widgets, the order of children() is the stacking order, and raise() moves a widget to the
// end of it. The last widget child is therefore the topmost one.
void TstWindowFormStructure::levelsTableRaised()
{
    Ui_MainWindow& ui = mForm->ui;
    QWidget* top = nullptr;
    for (QObject* child : ui.LevelsTableTab->children()) {
        // The list also holds objects that are not widgets, such as the page's layout, and these
        // must not count as the top.
        if (auto* widget = qobject_cast<QWidget*>(child))
            top = widget;
    }
    QCOMPARE(top, ui.LevelsTable);
}

// Looks at the state a user would meet right after setupUi: current pages, checked buttons,
// indicator pictures and selected entries.
void TstWindowFormStructure::initialState()
{
    Ui_MainWindow& ui = mForm->ui;
    QCOMPARE(ui.FileAndInfoTab->currentIndex(), 3);
    QCOMPARE(ui.FileAndInfoTab->currentWidget(), ui.LevelsTableTab);
    QCOMPARE(ui.RightTab->currentIndex(), 0);
    QCOMPARE(ui.RightTab->currentWidget(), ui.ControlTab);
    QVERIFY(!ui.SaveStructDirBt->isEnabled());
    QVERIFY(!ui.SaveNameDirBt->isEnabled());
    // Buttons and pictures have to agree at the start: this one is checked and AddSubDir_Lb shows
    // "Led On", while DitherBt is unchecked and Dither_Lb shows "Led Off". A change to a button's
    // first state needs the matching picture changed too.
    QVERIFY(ui.AndSubDirBt->isChecked());
    QVERIFY(!ui.DitherBt->isChecked());
    for (QLabel* led : {ui.ErrorLedLb, ui.PreEmphasisLedLb, ui.Dither_Lb})
        QVERIFY2(FormTest::PixmapShows(led->pixmap(), QStringLiteral(":/new/prefix1/Led Off.png")),
                 qPrintable(led->objectName()));
    QVERIFY(FormTest::PixmapShows(ui.AddSubDir_Lb->pixmap(), QStringLiteral(":/new/prefix1/Led On.png")));
    QCOMPARE(ui.OutFormatCmb->currentText(), QStringLiteral("WAV"));
    // The fixed positions are checked as well as the current text, so entries that change places
    // are noticed.
    QCOMPARE(ui.OutFormatCmb->itemText(0), QStringLiteral("WAV"));
    QCOMPARE(ui.OutFormatCmb->itemText(1), QStringLiteral("FLAC"));
    QCOMPARE(ui.OutFormatCmb->itemText(2), QStringLiteral("AIFF"));
    QCOMPARE(ui.OutBitCmb->currentIndex(), 0);
    QCOMPARE(ui.OutBitCmb->currentText(), QStringLiteral("16 bit"));
    QCOMPARE(ui.FreqDiskrCmb->currentIndex(), 0);
    QCOMPARE(ui.FreqDiskrCmb->currentText(), QStringLiteral("44100 Hz"));
    QCOMPARE(ui.progressAllBar->value(), 0);
    QCOMPARE(ui.MtEdPicTypeCmb->currentText(), QStringLiteral("Cover (front)"));
    QCOMPARE(ui.AlbumArtPicTypeCmb->currentText(), QStringLiteral("Cover (front)"));
    QCOMPARE(ui.MtEdFileNameSourceCmb->currentIndex(), -1);
    QVERIFY(!ui.PauseBt->isDefault());
    QVERIFY(!ui.StartBt->isDefault());
}

void TstWindowFormStructure::columnCounts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("columns");
    QTest::newRow("InFilesList") << QStringLiteral("InFilesList") << 1;
    QTest::newRow("ErrorTable") << QStringLiteral("ErrorTable") << 6;
    QTest::newRow("LevelsTable") << QStringLiteral("LevelsTable") << 0;
    QTest::newRow("MtEdCommTable") << QStringLiteral("MtEdCommTable") << 0;
}

// Checks the number of columns, that there are no rows yet, and that the columns have header
// items.
void TstWindowFormStructure::columnCounts()
{
    QFETCH(QString, table);
    QFETCH(int, columns);
    auto* widget = FindAs<QTableWidget>(&mForm->window, table);
    QVERIFY(widget);
    QCOMPARE(widget->columnCount(), columns);
    QCOMPARE(widget->rowCount(), 0);
    // horizontalHeaderItem() returns null for a column that was counted but given no header, which
    // the column count alone would not reveal. Tables expected to have 0 columns skip this loop.
    for (int c = 0; c < columns; ++c)
        QVERIFY(widget->horizontalHeaderItem(c));
}

TARNWELL_GUI_TEST_MAIN(TstWindowFormStructure)
#include "tst_window_form_structure.moc"
