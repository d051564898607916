// The skin applied to the window: the default skin from the resources and
// its palette, the link colour in the guide labels and option boxes, the
// tables' selection style, the brand image, and a skin that cannot be read.

#include "app/window/mainwindow.h"
#include "app/window/skinpalette.h"
#include "guitest.h"
#include "textwidgetchecks.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// Checks the skin from three sides: the text and palette of the skin resource, the pictures it
// names, and what SetSkin does to a real MainWindow. Each test gets a fresh window in mWindow from
// init, and cleanup destroys it and clears the application style sheet, the state the tests would
// otherwise share. Tests that need another skin put its path in mDefaultSkinFile before they call
// SetSkin, then read the result back from the window's widgets and from qApp. Two tests, for the
// palette and the pictures, work on the resources directly and leave the window alone.
const char kDefaultSkin[] = ":/new/prefix1/styles/style al.qss";

// Compared as a whole string with each table's own style sheet, so spacing and rule order count.
// The second rule covers selected cells while the window is inactive.
const QString kSelection = QStringLiteral(
    "QTableWidget::item::selected {background-color:#777777;color:#FFFFFF;} "
    "QTableWidget::item::selected:!active {background-color:#CCCCCC;color:#000000;}");

// The labels whose links must take the skin's colour. The window owns them, so the pointers hold
// only until cleanup. A label left out of this list goes unchecked in the link colour test.
QList<QLabel*> GuideLabels(Ui_MainWindow* ui)
{
    return {ui->LNormGuideLb,    ui->TGMLb,           ui->RipHelpLb,        ui->MetaGuideLb,
            ui->AlbArtGuideLb,   ui->DirOutGuideLb,   ui->OutFormatGuideLb, ui->BitDepthGuideLb,
            ui->SampleRateGuideLb, ui->DitherGuideLb, ui->FmtGuideLb,       ui->MergeOutputGuideLb};
}

// Replaces existing content and returns false if the file can't be opened or fewer bytes are
// written than given; write returns -1 on error, which fails the comparison too. The file closes
// on return, so a caller can read it at once.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

class TstWindowSkin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultSkinPalette();
    void defaultSkinApplies();
    void skinPictures();
    void linkColourReachesLabelsAndBoxes();
    void brandImage_data();
    void brandImage();
    void unreadableSkinChangesNothing();

private:
    // Owned here and rebuilt for each test and each data row, so no test sees labels or style
    // sheets changed by an earlier one.
    std::unique_ptr<MainWindow> mWindow;
};

void TstWindowSkin::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions of the class.
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstWindowSkin::init()
{
    mWindow = std::make_unique<MainWindow>();
}

void TstWindowSkin::cleanup()
{
    // The window goes first, so clearing the sheet doesn't restyle widgets that are about to be
    // destroyed. The sheet belongs to qApp and would otherwise outlive the window and reach the
    // next test.
    mWindow.reset();
    qApp->setStyleSheet(QString());
}

void TstWindowSkin::defaultSkinPalette()
{
    // The palette block exactly: 31 entries in this order.
    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"_mainwindowbackground_", "background-image:url(:/new/prefix1/BaseAl.png)"},
        {"_brandlabelimg_", ":/new/prefix1/Styles/logos/drel-text-logo-wt-300x52.png"},
        {"_textcolor_", "rgb(200,200,200)"},
        {"_lineeditcolor_", "rgb(0,0,0)"},
        {"_dragdroplabelcolor_", "rgb(0,0,0)"},
        {"_linkcolor_", "rgb(190,190,255)"},
        {"_texthovercolor_", "rgb(210,210,210)"},
        {"_bordercolor_", "rgb(140,145,154)"},
        {"_textcheckedcolor_", "rgb(255,255,255)"},
        {"_bordercheckedcolor_", "rgb(255,255,255)"},
        {"_textdisabledcolor_", "rgb(120,120,120)"},
        {"_borderdisabledcolor_", "rgb(120,120,120)"},
        {"_backgrounddisablecolor_", "rgb(200,200,200)"},
        {"_textpressedcolor_", "rgb(100,100,100)"},
        {"_borderpressedcolor_", "rgb(100,100,100)"},
        {"_progresstextcolor_", "rgb(26,12,11)"},
        {"_progresschunkbackground_",
         "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgb(109,113,174), stop: 1 rgb(171,175,222))"},
        {"_spinboxupdnbuttoncolor_", "#8C919A"},
        {"_comboboxdownbkcolor_", "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #FAFBFE, stop: 1 #DCDEF1)"},
        {"_comboitemcolor_", "rgb(255, 255, 255)"},
        {"_comboitembkcolor_", "rgb(70,70,70)"},
        {"_comboitemselcolor_", "rgb(0, 0, 0)"},
        {"_comboitemselbkcolor_", "rgb(255, 255, 255)"},
        {"_splittercolor_", "rgb(140,145,154)"},
        {"_framecolor_", "rgb(140,145,154)"},
        {"_tabactivecolor_", "rgb(255,255,255)"},
        {"_tabinactivecolor_", "rgb(210,210,210)"},
        {"_tabactivebkcolor_", "rgb(140,145,154)"},
        {"_tabinactivebkcolor_", "rgb(100,105,114)"},
        {"_tabhoverbkcolor_", "rgb(120,125,134)"},
        {"_tabbkcolor_", "rgb(140,145,154)"},
        // The keyboard focus frame on the window and on dialogs.
        {"_focuscolor_", "rgb(255,255,255)"},
        {"_dialogfocuscolor_", "rgb(0,90,200)"},
    };
    QFile file(QString::fromLatin1(kDefaultSkin));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const QList<QByteArray> lines = content.split('\n');
    // Guards the indexing below: two opening lines, the entries and the closing brace must all be
    // there, with at least one more line for the rules after them.
    QVERIFY(lines.size() > expected.size() + 3);
    QCOMPARE(lines[0], QByteArray("MyPalette"));
    QCOMPARE(lines[1], QByteArray("{"));
    // Entry i sits on line i + 2, after the name and the opening brace. The match is byte for
    // byte, so an added space, a changed order or a carriage return at the line end fails it.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(lines[i + 2], expected[i].first + ':' + expected[i].second + ';');
    QCOMPARE(lines[expected.size() + 2], QByteArray("}"));

    const TSkinSheet skin = ParseSkin(content);
    QVERIFY(skin.PaletteApplied);
    QCOMPARE(skin.BrandImagePath, QStringLiteral(":/new/prefix1/Styles/logos/drel-text-logo-wt-300x52.png"));
    // Every placeholder replaced; the background value with its colons.
    QVERIFY2(!QString::fromUtf8(skin.StyleSheet).contains(QRegularExpression(QStringLiteral("_[a-z]+_"))),
             skin.StyleSheet.constData());
    // The value itself contains colons, so an entry has to be cut at its first colon only. Cut at
    // the last one, it would lose everything before the resource path.
    QVERIFY(skin.StyleSheet.contains("MainWindow {\n    background-image:url(:/new/prefix1/BaseAl.png);\n}"));
    // The result is a whole declaration with its semicolon, the same form the guide labels and
    // option boxes are later checked for.
    QCOMPARE(SkinLinkColour(skin.StyleSheet), QByteArray("color:rgb(190,190,255);"));
    // The pictures it names are in the resources, at their sizes.
    QVERIFY(!QImage(QStringLiteral(":/new/prefix1/BaseAl.png")).isNull());
    QCOMPARE(QImage(skin.BrandImagePath).size(), QSize(300, 52));
}

void TstWindowSkin::defaultSkinApplies()
{
    // The harness fails the test on any style-sheet warning, which Qt gives
    // when the widgets are polished: show and lay out the skinned window.
    MainWindow& window = *mWindow;
    window.SetSkin();
    QCOMPARE(window.mSkinName, QString::fromLatin1(kDefaultSkin));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("background-image:url(:/new/prefix1/BaseAl.png)")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Widgets on a page that was never current may not be polished yet, so each page is made
    // current once and its events are processed to bring out any warnings.
    for (int tab = 0; tab < window.ui->FileAndInfoTab->count(); ++tab) {
        window.ui->FileAndInfoTab->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    for (int tab = 0; tab < window.ui->RightTab->count(); ++tab) {
        window.ui->RightTab->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    // Renders the whole window into a pixmap, so the style sheet's painting runs as well as its
    // polishing.
    window.grab();
    // Text colour of the window's labels and the tables' selection style.
    QCOMPARE(window.ui->MergeOutputLb->palette().color(QPalette::WindowText), QColor(200, 200, 200));
    for (QTableWidget* table :
         {window.ui->InFilesList, window.ui->MtEdCommTable, window.ui->LevelsTable, window.ui->ErrorTable})
        QCOMPARE(table->styleSheet(), kSelection);
}

void TstWindowSkin::skinPictures()
{
    // The window ground: opaque, dark enough everywhere for the skin's text
    // colour, rgb(200,200,200), to keep 4.5:1.
    const QImage ground = QImage(QStringLiteral(":/new/prefix1/BaseAl.png")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!ground.isNull());
    const QColor text(200, 200, 200);
    // 21 is the highest contrast ratio there is, black against white, so the first pixel already
    // replaces it or equals it.
    double worst = 21.0;
    for (int y = 0; y < ground.height(); ++y) {
        for (int x = 0; x < ground.width(); ++x) {
            QCOMPARE(qAlpha(ground.pixel(x, y)), 255);
            worst = qMin(worst, ContrastRatio(ground.pixelColor(x, y), text));
        }
    }
    QVERIFY2(worst >= 4.5, qPrintable(QString::number(worst)));
    // Seamless when repeated: the first and last rows and columns differ
    // no more than neighbours inside do.
    auto step = [&ground](int x0, int y0, int x1, int y1) {
        const QColor a = ground.pixelColor(x0, y0);
        const QColor b = ground.pixelColor(x1, y1);
        return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
    };
    int inner = 0;
    int seam = 0;
    for (int y = 0; y < ground.height(); ++y) {
        // The second step swaps the coordinates to compare vertical neighbours in the same pass,
        // which relies on the picture being square. The loop stops one short because each step
        // reads x + 1.
        for (int x = 0; x + 1 < ground.width(); ++x)
            inner = qMax(inner, qMax(step(x, y, x + 1, y), step(y, x, y, x + 1)));
        // The last column against the first in row y, then the last row against the first in
        // column y: the pairs that touch when the picture is tiled.
        seam = qMax(seam, qMax(step(ground.width() - 1, y, 0, y), step(y, ground.height() - 1, y, 0)));
    }
    QVERIFY2(seam <= inner, qPrintable(QStringLiteral("%1 > %2").arg(seam).arg(inner)));

    // The wordmark: 300 x 52, a clear ground, light ink that stands out on
    // the window ground.
    const QImage mark = QImage(QStringLiteral(":/new/prefix1/Styles/logos/drel-text-logo-wt-300x52.png"))
                            .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(mark.size(), QSize(300, 52));
    int clear = 0;
    int ink = 0;
    int standing = 0;
    const QColor dark = ground.pixelColor(0, 0);
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            const QRgb pixel = mark.pixel(x, y);
            // Partly transparent pixels count as neither clear nor ink, so smoothed letter edges
            // don't enter the contrast check.
            if (qAlpha(pixel) == 0) {
                ++clear;
            } else if (qAlpha(pixel) == 255) {
                ++ink;
                standing += ContrastRatio(QColor::fromRgb(pixel), dark) >= 4.5 ? 1 : 0;
            }
        }
    }
    // For 300 x 52 that is more than 11700 of the 15600 pixels.
    QVERIFY2(clear > mark.width() * mark.height() * 3 / 4, qPrintable(QString::number(clear)));
    // Without a minimum of ink, an empty picture would pass the next comparison as 0 equal to 0.
    QVERIFY2(ink > 500, qPrintable(QString::number(ink)));
    QCOMPARE(standing, ink);
}

void TstWindowSkin::linkColourReachesLabelsAndBoxes()
{
    MainWindow& window = *mWindow;
    // The form's own texts, which colour the links #0000ff.
    window.ui->retranslateUi(&window);
    // Confirms the starting state. If the blue were already gone, the check after SetSkin that it
    // is absent would prove nothing.
    for (QLabel* label : GuideLabels(window.ui))
        QVERIFY2(label->text().contains(QStringLiteral("color:#0000ff;")), qPrintable(label->objectName()));
    // Holds a selection colour but no text colour, so the exact place where SetSkin inserts the
    // link colour shows in the result.
    const QString boxSheet = QStringLiteral("QCheckBox { font-size:13px;selection-background-color:#BBBBBB; }");
    window.ui->NormNoOverloadChk->setStyleSheet(boxSheet);
    window.ui->CorrPeakNoOverloadChk->setStyleSheet(boxSheet);

    window.SetSkin();
    for (QLabel* label : GuideLabels(window.ui)) {
        QVERIFY2(!label->text().contains(QStringLiteral("#0000ff")), qPrintable(label->objectName()));
        QVERIFY2(label->text().contains(QStringLiteral("color:rgb(190,190,255);")), qPrintable(label->objectName()));
    }
    const QString extended = QStringLiteral(
        "QCheckBox { font-size:13px;color:rgb(190,190,255);selection-background-color:#BBBBBB; }");
    QCOMPARE(window.ui->NormNoOverloadChk->styleSheet(), extended);
    QCOMPARE(window.ui->CorrPeakNoOverloadChk->styleSheet(), extended);
    // A second call finds no blue left in the labels and puts the colour in
    // front of the boxes' selection colour once more.
    window.SetSkin();
    QCOMPARE(window.ui->NormNoOverloadChk->styleSheet(),
             QStringLiteral("QCheckBox { font-size:13px;color:rgb(190,190,255);color:rgb(190,190,255);"
                            "selection-background-color:#BBBBBB; }"));
}

void TstWindowSkin::brandImage_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QSize>("shown");
    // The tighter side sets the scale: 300 to 150 is one half, so 52 becomes 26. In the next row
    // the height sets it, 52 to 26, and 300 becomes 150 though the label is 400 wide.
    QTest::newRow("larger: scaled down by width") << QSize(300, 52) << QSize(150, 100) << QSize(150, 26);
    QTest::newRow("larger: scaled down by height") << QSize(300, 52) << QSize(400, 26) << QSize(150, 26);
    QTest::newRow("wider only") << QSize(300, 20) << QSize(150, 100) << QSize(150, 10);
    // A picture that fits is never enlarged, however much room the label has.
    QTest::newRow("smaller: own size") << QSize(100, 20) << QSize(400, 150) << QSize(100, 20);
    QTest::newRow("same size") << QSize(300, 52) << QSize(300, 52) << QSize(300, 52);
}

void TstWindowSkin::brandImage()
{
    QFETCH(QSize, image);
    QFETCH(QSize, label);
    QFETCH(QSize, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("brand.png"));
    QImage drawn(image, QImage::Format_ARGB32);
    drawn.fill(QColor(10, 200, 30));
    QVERIFY(drawn.save(picture));
    const QString skin = dir.filePath(QStringLiteral("skin.qss"));
    // A minimal skin: the palette names the picture and one colour, and a single rule uses that
    // colour.
    QVERIFY(WriteFile(skin, "MyPalette\n{\n_brandlabelimg_:" + picture.toUtf8() + ";\n_c_:rgb(1,2,3);\n}\n"
                            "QLabel[objectName=\"MGainGuideLb\"] { color:_c_; }\n"));

    MainWindow& window = *mWindow;
    window.mDefaultSkinFile = skin;
    QLabel* brand = window.ui->BrandLabel;
    // Set to the opposite of the expected result, so the check further down shows that SetSkin
    // switched it off.
    brand->setScaledContents(true);
    // setGeometry respects the minimum size, so a minimum from the form could keep the label
    // larger than the row asks for.
    brand->setMinimumSize(0, 0);
    brand->setGeometry(QRect(QPoint(0, 0), label));
    QCOMPARE(brand->size(), label);
    window.SetSkin();
    QCOMPARE(window.mSkinName, skin);
    QVERIFY(!brand->pixmap().isNull());
    QCOMPARE(brand->pixmap().size(), shown);
    QVERIFY(!brand->hasScaledContents());
    QCOMPARE(brand->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    // The picture is one solid colour, so scaling leaves the centre pixel unchanged.
    QCOMPARE(brand->pixmap().toImage().pixelColor(shown.width() / 2, shown.height() / 2), QColor(10, 200, 30));
}

void TstWindowSkin::unreadableSkinChangesNothing()
{
    MainWindow& window = *mWindow;
    const QString before = QStringLiteral("QLabel { color: rgb(1,2,3); }");
    qApp->setStyleSheet(before);
    QLabel* brand = window.ui->BrandLabel;
    QPixmap mark(20, 10);
    mark.fill(Qt::red);
    brand->setPixmap(mark);
    // Scaling and the alignment below differ from what a readable skin leaves behind, so a partly
    // applied skin would show.
    brand->setScaledContents(true);
    brand->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    window.ui->retranslateUi(&window);
    const QString guide = window.ui->TGMLb->text();

    window.mDefaultSkinFile = QStringLiteral(":/no/such/skin.qss");
    window.SetSkin();
    QCOMPARE(qApp->styleSheet(), before);
    // Copies of a pixmap share the cache key, so equal keys mean the label still holds this very
    // picture and not a similar one.
    QCOMPARE(brand->pixmap().cacheKey(), mark.cacheKey());
    QVERIFY(brand->hasScaledContents());
    QCOMPARE(brand->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(window.ui->TGMLb->text(), guide);
    // The tables' selection style does not depend on the skin.
    QCOMPARE(window.ui->LevelsTable->styleSheet(), kSelection);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here; without
// it the class has no meta-object and the program doesn't link.
TARNWELL_GUI_TEST_MAIN(TstWindowSkin)
#include "tst_window_skin.moc"
