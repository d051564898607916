// The metadata side of the window: picture label sizes, the album picture
// kept for the jobs, the comment copy and its menu, the artwork budget
// against the memory the kernel reports.

#include "app/window/mainwindow.h"
#include "guitest.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTableWidget>

#include <memory>

class TstAppMetadataWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!OpenWindowTestLog().isEmpty()); }
    void init()
    {
        mWindow = std::make_unique<MainWindow>();
        // The first-run question answered, as the harness seeds the store.
        mWindow->mSettings.CheckInfo = 1;
    }
    void cleanup() { mWindow.reset(); }

    void pictureLabelSizes()
    {
        MainWindow& w = *mWindow;
        w.resize(1000, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.adjustMtEdAlbumArt();
        QLabel* preview = w.findChild<QLabel*>(QStringLiteral("MtEdPictureLb"));
        QLabel* album = w.findChild<QLabel*>(QStringLiteral("AlbumArtLb"));
        QCOMPARE(preview->minimumSize(), QSize(w.height() / 5, w.height() / 5));
        QCOMPARE(preview->maximumSize(), preview->minimumSize());
        const QWidget* page = album->parentWidget();
        const int side = qMin(int(page->width() * 0.9), int(page->height() * 0.4));
        QCOMPARE(album->minimumSize(), QSize(side, side));
        QCOMPARE(album->maximumSize(), QSize(side, side));
    }

    // The picture is kept scaled to the largest size within the limits.
    void albumPictureKept_data()
    {
        QTest::addColumn<QSize>("dropped");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("3000 x 3000") << QSize(3000, 3000) << QSize(400, 400);
        QTest::newRow("1000 x 500") << QSize(1000, 500) << QSize(400, 200);
        QTest::newRow("200 x 100") << QSize(200, 100) << QSize(400, 200);
    }
    void albumPictureKept()
    {
        QFETCH(QSize, dropped);
        QFETCH(QSize, kept);
        MainWindow& w = *mWindow;
        w.mSettings.MtDataArtworkMaxWidth = 400;
        w.mSettings.MtDataArtworkMaxHeight = 400;
        QImage image(dropped, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        w.AlbumArtPicUpdated(image, QStringLiteral("png"));
        QCOMPARE(w.mAlbumArtPixmap.size(), kept);
        QCOMPARE(w.mAlbumArtPixmap.toImage().pixelColor(kept.width() / 2, kept.height() / 2), QColor(Qt::darkCyan));
        // A picture that cannot be converted leaves the kept one.
        QImage none;
        w.AlbumArtPicUpdated(none, QString());
        QCOMPARE(w.mAlbumArtPixmap.size(), kept);
    }

    void commentCopy()
    {
        MainWindow& w = *mWindow;
        auto* table = w.findChild<QTableWidget*>(QStringLiteral("MtEdCommTable"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        table->setRowCount(0);
        w.onCopyMtEdCommTabl();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        table->setColumnCount(2);
        table->setRowCount(2);
        table->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Catalog Number")));
        table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("CDP 7 46382 2")));
        table->setCurrentCell(1, 0);
        // The menu offers the copy action and nothing else.
        w.mActCopy = new QAction(QStringLiteral("Copy"), &w);
        connect(w.mActCopy, &QAction::triggered, &w, &MainWindow::onCopyMtEdCommTabl);
        w.show();
        TModalAnswerer answerer;
        answerer.AnswerMenu(QStringLiteral("Copy"));
        w.onShowContextMenu(QPoint(5, 5));
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().first().text, QStringLiteral("Copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("album catalog CDP 7 46382 2"));
    }

    // percent / 100 x half of MemTotal, within the rounding of /proc/meminfo
    // (kB).
    void artworkBudget()
    {
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB"))
                                              .match(QString::fromLatin1(meminfo.readAll()));
        QVERIFY(m.hasMatch());
        const double total = m.captured(1).toDouble() * 1024.0;
        for (int percent : {1, 50, 100}) {
            const double expected = percent / 100.0 * total / 2.0;
            const double got = double(mWindow->GetRAMSizeForMeataArtworkCache_bytes(percent));
            QVERIFY2(qAbs(got - expected) <= expected * 0.01, qPrintable(QString::number(got)));
        }
        QCOMPARE(mWindow->GetRAMSizeForMeataArtworkCache_bytes(0), qint64(0));
    }

private:
    std::unique_ptr<MainWindow> mWindow;
};

TARNWELL_GUI_TEST_MAIN(TstAppMetadataWindow)
#include "tst_app_metadata_window.moc"
