// The screenshot job itself: runs under Xvfb on the xcb platform with the
// system's fonts, writes PNGs into the build folder, and its two measured
// checks find a clipped and a pale text in a real grab and pass a sound
// panel.

#include "guitest.h"
#include "textwidgetchecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Checks the screenshot path end to end on a real display: first the platform and font, then a
// panel expected to pass, then one with two planted faults. Both panel tests show the widget, wait
// until it is exposed, save a picture and then run CheckTextWidgets, which returns how many texts
// it checked and appends its complaints to a list. The sound panel guards against false alarms,
// the faulty one against missed faults.
class TTestScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void realDisplayAndFonts();
    void soundPanelPasses();
    void faultyPanelFails();
};

namespace {

// A panel of the kinds of text widgets the windows use, laid out so that
// everything fits.
QWidget* SoundPanel()
{
    // The panel has no parent, so the caller owns it; the tabs, layouts and widgets below end up
    // in its object tree and are deleted with it.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("SoundPanel"));
    auto* tabs = new QTabWidget(panel);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("Control"));
    // The second page stays empty, so only its tab title adds to the number of checked texts.
    tabs->addTab(new QWidget, QStringLiteral("Metatag Editor"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Directory of output files")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLineEdit(QStringLiteral("ConvertResult")));
    row->addWidget(new QPushButton(QStringLiteral("...")));
    layout->addLayout(row);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("44100 Hz"), QStringLiteral("48000 Hz")});
    layout->addWidget(combo);
    layout->addWidget(new QCheckBox(QStringLiteral("True Gapless Mode")));
    auto* link = new QLabel(QStringLiteral(
        "<html><head/><body><p><a href=\"https://guide.test/x\"><span style=\" text-decoration: underline; "
        "color:#0000ff;\">Read guide...</span></a></p></body></html>"));
    layout->addWidget(link);
    auto* group = new QGroupBox(QStringLiteral("Output"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QPushButton(QStringLiteral("Start")));
    layout->addWidget(group);
    auto* outer = new QVBoxLayout(panel);
    outer->addWidget(tabs);
    return panel;
}

} // namespace

void TTestScreenshots::realDisplayAndFonts()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // QFontInfo describes the font actually matched, not the one requested, so a substituted
    // family shows up here.
    const QFontInfo font(QApplication::font());
    QVERIFY2(font.family().contains(QStringLiteral("DejaVu")), qPrintable(font.family()));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
}

void TTestScreenshots::soundPanelPasses()
{
    std::unique_ptr<QWidget> panel(SoundPanel());
    panel->show();
    // The window must be exposed before the grab and the checks, as showing it only asks the
    // window system to map it.
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    const QString path = SaveScreenshot(panel.get(), QStringLiteral("harness-sound-panel"));
    QVERIFY(!path.isEmpty());
    QVERIFY(path.startsWith(qEnvironmentVariable("TARNWELL_SCREENSHOT_DIR")));
    // Widget sizes are in logical pixels and the PNG in device pixels: at a ratio of 2, a 300 x
    // 200 panel must give a 600 x 400 image.
    QCOMPARE(QImageReader(path).size(), panel->size() * panel->devicePixelRatio());

    QStringList failures;
    const int checked = CheckTextWidgets(panel.get(), &failures);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    // Tabs (2), label, line edit, button, combo, check box, link, group title, button.
    QCOMPARE(checked, 10);
}

void TTestScreenshots::faultyPanelFails()
{
    QWidget panel;
    panel.setObjectName(QStringLiteral("FaultyPanel"));
    panel.resize(300, 90);
    auto* clipped = new QLabel(QStringLiteral("Directory of output files"), &panel);
    // The object name matters, since the failure text is expected to start with it.
    clipped->setObjectName(QStringLiteral("ClippedLb"));
    // No layout manages this panel, so the label keeps its 70 pixels although its text needs more.
    clipped->setGeometry(10, 10, 70, 24);
    auto* pale = new QLabel(QStringLiteral("Hardly readable"), &panel);
    pale->setObjectName(QStringLiteral("PaleLb"));
    // Wide enough for its text, so that this label fails on contrast alone.
    pale->setGeometry(10, 50, 200, 24);
    pale->setStyleSheet(QStringLiteral("color: #d4d4d4;"));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(!SaveScreenshot(&panel, QStringLiteral("harness-faulty-panel")).isEmpty());

    QStringList failures;
    CheckTextWidgets(&panel, &failures);
    // Exactly two, one per label; a mismatch also returns here, before the list is indexed below.
    QCOMPARE(failures.size(), 2);
    QVERIFY2(failures[0].startsWith(QStringLiteral("ClippedLb")) && failures[0].contains(QStringLiteral("clipped")),
             qPrintable(failures[0]));
    QVERIFY2(failures[1].startsWith(QStringLiteral("PaleLb")) && failures[1].contains(QStringLiteral("contrast")),
             qPrintable(failures[1]));
}

TARNWELL_GUI_TEST_MAIN(TTestScreenshots)

#include "tst_common_screenshots.moc"
