// The built window as a person sees it after its first show: at its
// designed size and at its minimum size, every page of each side current
// once, with the harness's clipping and contrast checks on every text.

#include "app/window/mainwindow.h"
#include "app/window/tlogline.h"
#include "guitest.h"
#include "textwidgetchecks.h"
#include "windowtestlog.h"

#include "ui_mainwindow.h"

#include <QFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QFontInfo>
#include <QMap>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

// The colour the log view shows at the end of the first block holding `part`.
QColor ColourOf(QTextDocument* doc, const QString& part)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.text().contains(part)) {
            QTextCursor cursor(b);
            cursor.setPosition(b.position() + int(b.text().indexOf(part)) + 1);
            return cursor.charFormat().foreground().color();
        }
    return QColor();
}

} // namespace

class TstWindowScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void tabsKeepSplitter();
    void focusFrame_data();
    void focusFrame();
    void sameFontsAtEveryStart();
    void logViewMarkup();
};

void TstWindowScreens::initTestCase()
{
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstWindowScreens::pages_data()
{
    QTest::addColumn<bool>("minimum");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("name");
    // Left: source files, log, parameters, levels, your info; right:
    // control, metatag editor, album art.
    const struct
    {
        int left;
        int right;
        const char* name;
    } pairs[] = {{0, 0, "sourcefiles-control"},
                 {1, 1, "log-metatageditor"},
                 {2, 2, "parameters-albumart"},
                 {3, 0, "levels-control"},
                 {4, 1, "yourinfo-metatageditor"}};
    for (bool minimum : {false, true}) {
        for (const auto& pair : pairs) {
            const QString name = QStringLiteral("window-%1-%2").arg(minimum ? "minimum" : "985x832", pair.name);
            QTest::newRow(qPrintable(name)) << minimum << pair.left << pair.right << name;
        }
    }
}

void TstWindowScreens::pages()
{
    QFETCH(bool, minimum);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QString, name);
    std::unique_ptr<MainWindow> window = NewTestWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!window->mFirstShowPending);
    QCOMPARE(window->ui->RightTab->count(), 3);
    if (minimum)
        window->resize(window->minimumSizeHint().expandedTo(window->minimumSize()));
    window->ui->FileAndInfoTab->setCurrentIndex(left);
    window->ui->RightTab->setCurrentIndex(right);
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    if (!minimum)
        QCOMPARE(window->size(), QSize(985, 832));
    QVERIFY(!SaveScreenshot(window.get(), name).isEmpty());
    QStringList failures;
    TTextCheckOptions options;
    options.fields = true;
    QVERIFY(CheckTextWidgets(window.get(), &failures, options) > 10);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void TstWindowScreens::focusFrame_data()
{
    QTest::addColumn<QString>("widget");
    for (const char* name : {"InFilesList", "OpenSourFileBt", "OutFormatCmb", "DestDirEd", "StartBt"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The keyboard focus as a person sees it, on a table that fills its page,
// a button, a combo box, a line edit and the Start button.
void TstWindowScreens::focusFrame()
{
    QFETCH(QString, widget);
    std::unique_ptr<MainWindow> window = NewTestWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!window->mFirstShowPending);
    window->InFilesListInsertRows({QStringLiteral("/music/album/01 - first.flac"),
                                   QStringLiteral("/music/album/02 - second.flac")});
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* target = window->findChild<QWidget*>(widget);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    QVERIFY(!SaveScreenshot(window.get(), QStringLiteral("window-focus-") + widget).isEmpty());
}

// Switching the pages of either side moves no border: the two panels keep
// their widths, so the buttons on the right stay under the pointer.
void TstWindowScreens::tabsKeepSplitter()
{
    std::unique_ptr<MainWindow> window = NewTestWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!window->mFirstShowPending);
    const auto settle = [] {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    settle();
    const QList<int> sizes = window->ui->MainSplitter->sizes();
    QStringList moved;
    for (QTabWidget* tabs : {window->ui->RightTab, window->ui->FileAndInfoTab}) {
        for (int round = 0; round < 2; ++round) {
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                settle();
                if (window->ui->MainSplitter->sizes() != sizes)
                    moved << QStringLiteral("%1 page %2: %3 -> %4")
                                 .arg(tabs->objectName())
                                 .arg(page)
                                 .arg(QString::number(sizes.value(0)))
                                 .arg(QString::number(window->ui->MainSplitter->sizes().value(0)));
            }
        }
        tabs->setCurrentIndex(0);
        settle();
    }
    window->ui->RightTab->setCurrentIndex(1);
    window->ui->FileAndInfoTab->setCurrentIndex(0);
    // A long path in the file column shows its file name (elided in the
    // middle).
    window->InFilesListInsertRows({QStringLiteral("/home/someone/Music/A long folder name of an album/"
                                                  "Disc 1/Another folder/01 - the track name.wav")});
    settle();
    QVERIFY(!SaveScreenshot(window.get(), QStringLiteral("window-splitter-after-tab-switches")).isEmpty());
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
}

// Three starts from a fresh settings store: the first fits the buttons font
// and stores it, the next two read it back. Every widget shows the same
// font size at each start.
void TstWindowScreens::sameFontsAtEveryStart()
{
    const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/brisken/Tarnwell.conf");
    QFile::remove(store);
    QList<QMap<QString, double>> starts;
    for (int start = 1; start <= 3; ++start) {
        std::unique_ptr<MainWindow> window = NewTestWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(!window->mFirstShowPending);
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        QMap<QString, double> sizes;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->objectName().isEmpty())
                continue;
            widget->ensurePolished();
            sizes.insert(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                             + widget->objectName(),
                         QFontInfo(widget->font()).pointSizeF());
        }
        starts << sizes;
        if (start != 2)
            QVERIFY(!SaveScreenshot(window.get(), QStringLiteral("window-fonts-start-%1").arg(start)).isEmpty());
        window->close();
        QVERIFY(QFile::exists(store));
    }
    QStringList changed;
    for (auto it = starts[0].cbegin(); it != starts[0].cend(); ++it)
        for (int start = 1; start < 3; ++start)
            if (!qFuzzyCompare(starts[start].value(it.key(), -1.0), it.value()))
                changed << QStringLiteral("%1: %2 pt at the first start, %3 pt at start %4")
                               .arg(it.key())
                               .arg(it.value())
                               .arg(starts[start].value(it.key(), -1.0))
                               .arg(start + 1);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.mid(0, 20).join(QLatin1Char('\n'))));
}


// The log view as a person sees it: the window's own lines coloured, bold
// and broken as built, names from outside shown as written.
void TstWindowScreens::logViewMarkup()
{
    std::unique_ptr<MainWindow> window = NewTestWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!window->mFirstShowPending);
    window->mLogTimer.stop();
    window->ui->FileAndInfoTab->setCurrentIndex(1);
    window->ui->LogBrowser->clear();
    const QString name = QStringLiteral("/music/<b>Bold</b> & <span style=\"color:#00FF00\">green</span>.wav");
    window->LogRun(QStringLiteral("Start: Track # 1 for ") + name);
    window->LogRun(TLogLine().Red(QStringLiteral("Error: the file could not be converted (") + name
                                  + QStringLiteral(")")));
    window->LogRun(TLogLine(QStringLiteral("Recommended: 10 Mbytes."))
                       .Break()
                       .Text(QStringLiteral("Available: "))
                       .Red(QStringLiteral("1 Mbytes"))
                       .Break()
                       .Markup(QStringLiteral("Push <b>Settings</b> button."))
                       .Text(QStringLiteral(" Folder '") + name + QStringLiteral("'")));
    window->onLogToScreen();
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    QVERIFY(!SaveScreenshot(window.get(), QStringLiteral("window-log-markup")).isEmpty());
    QTextDocument* doc = window->ui->LogBrowser->document();
    const QString shown = doc->toPlainText();
    // The outside name as written, once in each of the three lines.
    QCOMPARE(int(shown.count(name)), 3);
    // The window's own markup is nowhere shown as text.
    QVERIFY2(!shown.contains(QStringLiteral("<br")) && !shown.contains(QStringLiteral("color:#FF0000"))
                 && !shown.contains(QStringLiteral("<b>Settings")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Recommended: 10 Mbytes.\nAvailable: 1 Mbytes\nPush Settings button."))
                 || shown.contains(QStringLiteral("Recommended: 10 Mbytes.\u2028Available: 1 Mbytes\u2028Push Settings button.")),
             qPrintable(shown));
    QCOMPARE(ColourOf(doc, QStringLiteral("Error: the file")), QColor(0xFF, 0, 0));
    QCOMPARE(ColourOf(doc, QStringLiteral("1 Mbytes")), QColor(0xFF, 0, 0));
    QVERIFY(ColourOf(doc, QStringLiteral("Available: ")) != QColor(0xFF, 0, 0));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.text().contains(QStringLiteral("Push Settings"))) {
            QTextCursor cursor(b);
            cursor.setPosition(b.position() + int(b.text().indexOf(QStringLiteral("Settings"))) + 1);
            QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
        }
}

TARNWELL_GUI_TEST_MAIN(TstWindowScreens)
#include "tst_window_screens.moc"
