// The two fonts of the main window: the tree walk that applies the buttons
// font through style sheets, the table font after it, the one-time fitting
// of the default fonts to the buttons, the dialog style and message boxes.

#include "app/window/dialogstyle.h"
#include "app/window/mainwindow.h"
#include "app/window/qmessageboxcustom.h"
#include "app/window/tlabelclicked.h"
#include "guitest.h"
#include "windowtestlog.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTextBrowser>

#include <memory>

// A push button under a class name of its own.
class TOwnButton : public QPushButton
{
    Q_OBJECT
};

// The window with its resize handler reachable.
class TFontWindow : public MainWindow
{
public:
    using MainWindow::resizeEvent;
};

namespace {

// The fragment texts for a font of 13 pixels, weight bold.
const QString kHead = QStringLiteral(" { font-family:%1; font-size:13px; font-weight:700");

// kHead spells out 13px and weight 700, so the pixel size and weight here must change together
// with it. A pixel size keeps the expected text free of the screen's resolution.
QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    return font;
}

// The order here gives the shares of fitting_data their meaning: the second number belongs to
// OpenSourFileBt. The array is static and refilled on each call, so the pointers are good only
// while the window of that ui lives.
QPushButton* const* FittedButtons(Ui_MainWindow* ui, int& count)
{
    static QPushButton* buttons[5];
    buttons[0] = ui->SettingsBt;
    buttons[1] = ui->OpenSourFileBt;
    buttons[2] = ui->ToolsBt;
    buttons[3] = ui->AboutBt;
    buttons[4] = ui->HelpButton;
    count = 5;
    return buttons;
}

// Measures with the font the button has at this moment, not with mButtonsFont, so a share set
// earlier no longer holds once the button's font changes.
int TextWidth(QPushButton* button)
{
    return QFontMetrics(button->font()).size(Qt::TextSingleLine, button->text()).width();
}

// Gives the button a text that fills `percent` of its width exactly.
bool SetTextShare(QPushButton* button, int percent)
{
    // Tries longer and longer texts until the matching button width is a whole number of pixels.
    // At 60 percent a text of 36 pixels gives 3600 / 60 = 60 and is taken, while 35 pixels leaves
    // a remainder of 20 and is passed over.
    QString text = QStringLiteral("Xy");
    for (int i = 0; i < 40; ++i) {
        button->setText(text);
        const int width = TextWidth(button);
        // A width of 0 would pass the remainder test for every percentage, hence the first
        // condition. The percentage itself must not be 0, or the remainder divides by zero.
        if (width > 0 && (width * 100) % percent == 0) {
            // The form's size limits would clamp the width.
            button->setFixedWidth(width * 100 / percent);
            // Sets the size at once, without waiting for a layout. The width is then read back, so
            // a clamped button is reported as a failure instead of standing in with a wrong share.
            button->setGeometry(0, 0, width * 100 / percent, 30);
            return button->geometry().width() == width * 100 / percent;
        }
        // A narrow and a wide letter in turn vary the step in width, which gives more chances of a
        // width that divides evenly: Xy, Xyi, Xyin and so on.
        text += QLatin1Char(i % 2 ? 'n' : 'i');
    }
    return false;
}

} // namespace

// Qt Test runs init and cleanup around each data row as well as each plain test, so every row
// works on a window of its own. The tests set the window's fields directly to reach states that
// its setters would not leave behind.
class TstWindowFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeWalk_data();
    void treeWalk();
    void tablesGetButtonsFontThenTableFont();
    void getters();
    void fitting_data();
    void fitting();
    void fittingOnce();
    void dialogStyle();
    void messageBox();

private:
    std::unique_ptr<TFontWindow> mWindow;
};

void TstWindowFonts::initTestCase()
{
    // A failure here keeps Qt Test from running the test functions at all.
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstWindowFonts::init()
{
    mWindow = std::make_unique<TFontWindow>();
    // The first-run question answered, as the harness seeds the store.
    mWindow->mSettings.CheckInfo = 1;
}

void TstWindowFonts::cleanup()
{
    // The window goes before the application's sheet is cleared, so its widgets are not restyled
    // once more on the way out.
    mWindow.reset();
    // A window's first show skins the whole application; the next test
    // starts from the bare styles.
    qApp->setStyleSheet(QString());
}

void TstWindowFonts::treeWalk_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("styleSheet"); // %1: the font family; empty: untouched
    const QString general = QStringLiteral(";selection-background-color:#BBBBBB; }");
    // With the family filled in by treeWalk this row expects: QPushButton { font-family:DejaVu
    // Sans; font-size:13px; font-weight:700;selection-background-color:#BBBBBB; }. The comparison
    // is by exact text, so spaces and letter case count.
    QTest::newRow("QPushButton") << "QPushButton" << "QPushButton" + kHead + general;
    // The combo box gets two rules in one sheet and no selection colour in the first. The run of
    // spaces between them is part of the expected text.
    QTest::newRow("QComboBox") << "QComboBox"
                               << "QComboBox" + kHead
                                      + ";combobox-popup:1; }         QComboBox::item:selected {background:#bbbbbb;}";
    QTest::newRow("QLabel") << "QLabel" << "QLabel" + kHead + general;
    // A plain QLabel told apart by its object name alone. The selector stays QLabel, only the
    // colours differ from the row above.
    QTest::newRow("ProgressDescLb") << "ProgressDescLb" << "QLabel" + kHead + ";background:#FFFFFF;color:#000000;}";
    QTest::newRow("TLabelClicked") << "TLabelClicked" << "TLabelClicked" + kHead + general;
    QTest::newRow("QListWidget") << "QListWidget" << "QListWidget" + kHead + general;
    QTest::newRow("QLineEdit") << "QLineEdit" << "QLineEdit" + kHead + general;
    QTest::newRow("QTextBrowser") << "QTextBrowser" << "QTextBrowser" + kHead + general;
    QTest::newRow("QCheckBox") << "QCheckBox" << "QCheckBox" + kHead + general;
    QTest::newRow("QDoubleSpinBox") << "QDoubleSpinBox" << "QDoubleSpinBox" + kHead + general;
    // The walk goes by the exact class name, not by inheritance. Q_OBJECT gives TOwnButton that
    // name; without it the meta object would still say QPushButton.
    QTest::newRow("subclass of QPushButton untouched") << "TOwnButton" << QString();
    QTest::newRow("QRadioButton untouched") << "QRadioButton" << QString();
    QTest::newRow("QTableWidget: font, no sheet") << "QTableWidget" << QString();
}

void TstWindowFonts::treeWalk()
{
    QFETCH(QString, kind);
    QFETCH(QString, styleSheet);
    QWidget parent;
    auto* holder = new QWidget(&parent); // the walk reaches grandchildren
    QWidget* widget = nullptr;
    if (kind == QLatin1String("QPushButton"))
        widget = new QPushButton(holder);
    else if (kind == QLatin1String("QComboBox"))
        widget = new QComboBox(holder);
    else if (kind == QLatin1String("QLabel"))
        widget = new QLabel(holder);
    else if (kind == QLatin1String("ProgressDescLb"))
        widget = new QLabel(holder);
    else if (kind == QLatin1String("TLabelClicked"))
        widget = new TLabelClicked(holder);
    else if (kind == QLatin1String("QListWidget"))
        widget = new QListWidget(holder);
    else if (kind == QLatin1String("QLineEdit"))
        widget = new QLineEdit(holder);
    else if (kind == QLatin1String("QTextBrowser"))
        widget = new QTextBrowser(holder);
    else if (kind == QLatin1String("QCheckBox"))
        widget = new QCheckBox(holder);
    else if (kind == QLatin1String("QDoubleSpinBox"))
        widget = new QDoubleSpinBox(holder);
    else if (kind == QLatin1String("TOwnButton"))
        widget = new TOwnButton;
    else if (kind == QLatin1String("QRadioButton"))
        widget = new QRadioButton(holder);
    else if (kind == QLatin1String("QTableWidget"))
        widget = new QTableWidget(2, 2, holder);
    // A kind in the data without a branch above leaves the pointer null and stops here.
    QVERIFY(widget);
    // TOwnButton declares no constructor that takes a parent, so it joins the tree only now.
    // Without this the walk would not meet it and nothing would delete it.
    if (kind == QLatin1String("TOwnButton"))
        widget->setParent(holder);
    // The name decides for ProgressDescLb, which is otherwise built just like the QLabel row.
    widget->setObjectName(kind);
    widget->setStyleSheet(QString());
    const QFont font = TestFont();

    // The tree is not part of the window: the walk covers the widgets it is handed, here from the
    // parent down.
    mWindow->SetFontButtonsChild({&parent}, font);

    // An empty text has no %1, and calling arg on it would print a warning, which fails the test.
    const QString expected = styleSheet.isEmpty() ? QString() : styleSheet.arg(font.family());
    QCOMPARE(widget->styleSheet(), expected);
    // The walk passes through a plain container without giving it a sheet, which would otherwise
    // cascade to the children.
    QCOMPARE(holder->styleSheet(), QString());
    if (kind == QLatin1String("QPushButton") || kind == QLatin1String("QTableWidget"))
        QCOMPARE(widget->font(), font);
    // The header is a widget with a font of its own, so the table's font alone does not prove it.
    if (auto* table = qobject_cast<QTableWidget*>(widget))
        QCOMPARE(table->horizontalHeader()->font(), font);
    // Children inherit fonts from their parents, so this also shows that neither the parent nor
    // the holder took the font.
    if (kind == QLatin1String("TOwnButton"))
        QVERIFY(widget->font() != font);
    // The sheet is one the style engine reads: polishing it says nothing
    // (any warning would fail the test).
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
}

void TstWindowFonts::tablesGetButtonsFontThenTableFont()
{
    QFont buttons = TestFont();
    QFont table(QStringLiteral("DejaVu Serif"));
    table.setPixelSize(17);
    mWindow->SetButtonsFont(buttons);
    const QList<QTableWidget*> tables = mWindow->findChildren<QTableWidget*>();
    // Keeps the loop below from passing on an empty list.
    QVERIFY(tables.size() >= 2);
    for (QTableWidget* t : tables) {
        // The same exact class name rule as in the walk: a subclass of QTableWidget is not
        // expected to get the font.
        if (QByteArray(t->metaObject()->className()) != "QTableWidget")
            continue;
        QCOMPARE(t->font(), buttons);
        QCOMPARE(t->horizontalHeader()->font(), buttons);
    }
    // The order matters. The buttons font reaches the plain tables too, so a table font set before
    // it would be overwritten. Only InFilesList is expected to change here; LevelsTable keeps the
    // buttons font.
    mWindow->SetTableFont(table);
    QCOMPARE(mWindow->ui->InFilesList->font(), table);
    QCOMPARE(mWindow->ui->InFilesList->horizontalHeader()->font(), table);
    QCOMPARE(mWindow->ui->LevelsTable->font(), buttons);
    QCOMPARE(mWindow->mButtonsFont, buttons);
    QCOMPARE(mWindow->mTableFont, table);
}

void TstWindowFonts::getters()
{
    QFont buttons = TestFont();
    QFont table(QStringLiteral("DejaVu Serif"));
    table.setPixelSize(17);
    mWindow->SetButtonsFont(buttons);
    mWindow->SetTableFont(table);
    QCOMPARE(mWindow->GetButtonsFont(), buttons);
    QCOMPARE(mWindow->GetTableFont(), table);
}

void TstWindowFonts::fitting_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<int>>("shares"); // percent of each button's width its text fills; 0: no text
    QTest::addColumn<int>("pixels");        // the buttons font after the fitting
    // int(1.5 x 13 x 0.8 + 0.5) = 16
    QTest::newRow("de, all at 60 %") << "de" << QList<int>{60, 60, 60, 60, 60} << 16;
    // The button at 60 percent sets the limit. Were a 50 percent one to decide, the factor would
    // be 0.9 x 100 / 50 = 1.8 and the size int(1.8 x 13 x 0.8 + 0.5) = 19.
    QTest::newRow("de, the fullest decides") << "de" << QList<int>{50, 60, 45, 50, 50} << 16;
    QTest::newRow("de, a button without text") << "de" << QList<int>{60, 0, 50, 60, 50} << 16;
    // 0.7 x 100 / 70 = 1: int(13 x 0.8 + 0.5) = 10
    QTest::newRow("en, all at 70 %") << "en" << QList<int>{70, 70, 70, 70, 70} << 10;
    // 0.6 x 100 / 40 = 1.5
    QTest::newRow("other language") << "fr" << QList<int>{40, 40, 40, 40, 40} << 16;
    // The 13 is also the sign for no fitting in the test below, so a row that fits and happens to
    // end at 13 would take the wrong branch there.
    QTest::newRow("no text at all: no fitting") << "de" << QList<int>{0, 0, 0, 0, 0} << 13;
}

void TstWindowFonts::fitting()
{
    QFETCH(QString, language);
    QFETCH(QList<int>, shares);
    QFETCH(int, pixels);
    mWindow->mSettings.Language = language;
    QFont font = mWindow->font();
    font.setPixelSize(13);
    // Written to the field and not through SetButtonsFont, so no style sheet is applied and the
    // buttons keep the fonts SetTextShare measures with.
    mWindow->mButtonsFont = font;
    int count = 0;
    QPushButton* const* buttons = FittedButtons(mWindow->ui, count);
    for (int i = 0; i < count; ++i) {
        // A share of 0 must not reach SetTextShare, which divides by it.
        if (shares.at(i) == 0) {
            buttons[i]->setText(QString());
            buttons[i]->setFixedWidth(80);
            buttons[i]->setGeometry(0, 0, 80, 30);
        } else {
            QVERIFY(SetTextShare(buttons[i], shares.at(i)));
        }
    }
    // The two flags together arm the fitting; fittingOnce covers the cases where one is missing.
    mWindow->mFontFitDone = false;
    mWindow->mFitDefaultFonts = true;
    const QFont tableBefore = mWindow->GetTableFont();
    // Called directly, so the window need not be shown or change size. The handler has to cope
    // with a null event.
    mWindow->resizeEvent(nullptr);
    // Set even when no button has a text, so an attempt without result counts as done.
    QVERIFY(mWindow->mFontFitDone);
    QCOMPARE(QFontInfo(mWindow->mButtonsFont).pixelSize(), pixels);
    if (pixels != 13) {
        // The getter has to agree with the field, which shows that the new size was applied and
        // not just stored.
        QCOMPARE(QFontInfo(mWindow->GetButtonsFont()).pixelSize(), pixels);
        // The table font after the buttons font.
        QCOMPARE(mWindow->GetTableFont(), mWindow->mTableFont);
    } else {
        QCOMPARE(mWindow->GetTableFont(), tableBefore);
    }
}

void TstWindowFonts::fittingOnce()
{
    QFont font = mWindow->font();
    font.setPixelSize(13);
    mWindow->mButtonsFont = font;
    mWindow->mSettings.Language = QStringLiteral("de");
    int count = 0;
    QPushButton* const* buttons = FittedButtons(mWindow->ui, count);
    for (int i = 0; i < count; ++i)
        QVERIFY(SetTextShare(buttons[i], 60));
    // Not armed: nothing changes, and the flag stays set.
    mWindow->resizeEvent(nullptr);
    // German texts at 60 percent would give 16 if the fitting ran.
    QCOMPARE(QFontInfo(mWindow->mButtonsFont).pixelSize(), 13);
    // Not done yet, but the fonts are not the defaults: the handler marks the fitting as done and
    // leaves the size alone.
    mWindow->mFontFitDone = false;
    mWindow->mFitDefaultFonts = false;
    mWindow->resizeEvent(nullptr);
    QVERIFY(mWindow->mFontFitDone);
    QCOMPARE(QFontInfo(mWindow->mButtonsFont).pixelSize(), 13);
    // Armed once: fitted once.
    mWindow->mFontFitDone = false;
    mWindow->mFitDefaultFonts = true;
    mWindow->resizeEvent(nullptr);
    QCOMPARE(QFontInfo(mWindow->mButtonsFont).pixelSize(), 16);
    // Texts this short leave room for a larger font, so a second fitting would not stay at 16.
    for (int i = 0; i < count; ++i)
        QVERIFY(SetTextShare(buttons[i], 30));
    mWindow->resizeEvent(nullptr);
    QCOMPARE(QFontInfo(mWindow->mButtonsFont).pixelSize(), 16);
}

void TstWindowFonts::dialogStyle()
{
    // Checked first, so a missing Fusion plugin shows as that and not as a wrong style name below.
    QVERIFY(QStyleFactory::keys().contains(QStringLiteral("Fusion")));
    QWidget first;
    QWidget second;
    SetDialogStyle(&first);
    SetDialogStyle(&second);
    QCOMPARE(first.style()->name(), QStringLiteral("fusion"));
    // One style object for all dialogs.
    QCOMPARE(first.style(), second.style());
    // Nothing to compare: the call passes by returning.
    SetDialogStyle(nullptr);
}

void TstWindowFonts::messageBox()
{
    QMessageBoxCustom box(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Text"),
                          QMessageBox::Ok | QMessageBox::Cancel, nullptr);
    QCOMPARE(box.styleSheet(), QStringLiteral("background:#e4e4e4;"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Title"));
    QCOMPARE(box.text(), QStringLiteral("Text"));
    QCOMPARE(box.icon(), QMessageBox::Warning);
    QCOMPARE(box.standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    // The mask leaves out other flags the box may carry; both of these must be set in full.
    QCOMPARE(box.windowFlags() & (Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
             Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Without a style sheet the dialog style shows as itself.
    QMessageBoxCustom plain;
    QCOMPARE(plain.styleSheet(), QString());
    QCOMPARE(plain.style()->name(), QStringLiteral("fusion"));
    QWidget other;
    SetDialogStyle(&other);
    QCOMPARE(plain.style(), other.style());
}

// The moc file has to follow, as classes with Q_OBJECT are defined in this source file.
TARNWELL_GUI_TEST_MAIN(TstWindowFonts)
#include "tst_window_fonts.moc"
