// Every picture the forms name resolves to a picture of our generator at
// its stated size, and its shape stands out on light and dark backgrounds.

#include "guitest.h"
#include "textwidgetchecks.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>

// Reads pictures from the compiled-in resources and checks their pixels. The rows of pictures_data
// feed pictures, which checks size and transparency and then asks StandingOut how much of the
// shape can be seen on a light and a dark ground. The test windowIcon covers what a single read
// cannot: the several images inside the icon file and the one QIcon picks.
class TTestPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void windowIcon();
};

namespace {

// Share of the picture's visible pixels that stand out against `background`
// by at least 3:1 once drawn on it.
double StandingOut(const QImage& picture, const QColor& background)
{
    // A format without alpha keeps the blended colour, which is what the eye sees and what the
    // contrast must be measured on.
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(background);
    // The painter is a temporary, so painting has ended by the time the pixels are read.
    QPainter(&drawn).drawImage(0, 0, picture);
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    int visible = 0;
    int standing = 0;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // Pixels less than about half opaque, such as soft edges, count neither for nor
            // against the picture.
            if (qAlpha(source.pixel(x, y)) < 128)
                continue;
            ++visible;
            if (ContrastRatio(drawn.pixelColor(x, y), background) >= 3.0)
                ++standing;
        }
    }
    // A picture with no visible pixel gives 0 instead of a division by zero, and so fails the 0.2
    // limit in pictures.
    return visible ? double(standing) / visible : 0.0;
}

} // namespace

void TTestPictures::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("File") << ":/new/prefix1/File.png" << QSize(25, 27);
    QTest::newRow("FileAdd") << ":/new/prefix1/FileAdd.png" << QSize(25, 27);
    QTest::newRow("FileDel") << ":/new/prefix1/FileDel.png" << QSize(25, 27);
    QTest::newRow("Folder") << ":/new/prefix1/Folder.png" << QSize(27, 25);
    QTest::newRow("FolderAdd") << ":/new/prefix1/FolderAdd.png" << QSize(27, 25);
    QTest::newRow("StructDir") << ":/new/prefix1/StructDir.png" << QSize(16, 16);
    QTest::newRow("NameDir") << ":/new/prefix1/NameDir.png" << QSize(16, 16);
    QTest::newRow("Led On") << ":/new/prefix1/Led On.png" << QSize(16, 16);
    QTest::newRow("Led Off") << ":/new/prefix1/Led Off.png" << QSize(16, 16);
    QTest::newRow("TarnwellIcon") << ":/new/prefix1/TarnwellIcon.png" << QSize(256, 256);
    // A plain read returns the first image of the file, which is the 16 by 16 one.
    QTest::newRow("Halvard.ico") << ":/new/prefix1/Halvard.ico" << QSize(16, 16);
}

void TTestPictures::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QImageReader reader(path);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
    // Drawn on a clear ground: no square behind the shape.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int clear = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            clear += qAlpha(argb.pixel(x, y)) == 0 ? 1 : 0;
    QVERIFY2(clear >= 4, qPrintable(QString::number(clear)));
    for (const QColor background : {QColor(0xf0, 0xf0, 0xf0), QColor(0x2b, 0x2b, 0x2b)}) {
        const double share = StandingOut(image, background);
        // With 500 visible pixels at least 100 must stand out. They may be different pixels on
        // each ground, so a dark outline can serve the light one and a pale fill the dark one.
        QVERIFY2(share >= 0.2, qPrintable(QStringLiteral("%1 on %2: %3 of the picture stands out")
                                              .arg(path, background.name())
                                              .arg(share, 0, 'f', 2)));
    }
}

void TTestPictures::windowIcon()
{
    QImageReader reader(QStringLiteral(":/new/prefix1/Halvard.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QCOMPARE(reader.imageCount(), 5);
    QList<QSize> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        sizes.append(image.size());
    }
    // The order counts as well as the set of sizes.
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    // The form's window icon size.
    const QIcon icon(QStringLiteral(":/new/prefix1/Halvard.ico"));
    QCOMPARE(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    // QIcon could also reach 32 by 32 by shrinking a larger image; this proves that the size
    // itself is present.
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
}

TARNWELL_GUI_TEST_MAIN(TTestPictures)

#include "tst_app_pictures.moc"
