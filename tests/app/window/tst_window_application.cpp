// The application object: desktop file-open events become FileOpened and
// still go on to QApplication's own handling; the signal reaches the
// window's slot through the connection the program start makes.

#include "app/window/mainwindow.h"
#include "app/window/qcustomapplication.h"
#include "customappmain.h"
#include "guitest.h"
#include "windowtestlog.h"

#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QSignalSpy>

class TstWindowApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileOpen_data();
    void fileOpen();
    void otherEventsEmitNothing();
    void connectsToTheWindow();
};

namespace {

QCustomApplication* App()
{
    return qobject_cast<QCustomApplication*>(QCoreApplication::instance());
}

} // namespace

void TstWindowApplication::initTestCase()
{
    QVERIFY(App());
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstWindowApplication::fileOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("absolute") << QStringLiteral("/music/album/01 track.flac");
    QTest::newRow("as carried, relative") << QStringLiteral("a b.wav");
    QTest::newRow("non-ASCII") << QStringLiteral("/music/Björk/Jóga.dsf");
}

void TstWindowApplication::fileOpen()
{
    QFETCH(QString, file);
    QSignalSpy spy(App(), &QCustomApplication::FileOpened);
    QFileOpenEvent event(file);
    // QApplication leaves a file-open event unhandled; so does the
    // application object after it has emitted the signal.
    const bool handled = QCoreApplication::sendEvent(App(), &event);
    QVERIFY(!handled);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toString(), file);
}

void TstWindowApplication::otherEventsEmitNothing()
{
    QSignalSpy spy(App(), &QCustomApplication::FileOpened);
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(App(), &event);
    QCOMPARE(spy.count(), 0);
}

void TstWindowApplication::connectsToTheWindow()
{
    MainWindow window;
    // The program start's connection, by signature.
    QVERIFY(QObject::connect(App(), SIGNAL(FileOpened(QString)), &window, SLOT(onFileOpened(QString))));
    const int index = window.metaObject()->indexOfSlot("onFileOpened(QString)");
    QVERIFY(index >= 0);
    // Through it an emission reaches the slot, which logs the file.
    const QString log = QFileInfo(MainWindow::GetLogFileName()).absoluteFilePath();
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 before = file.size();
    file.close();
    emit App()->FileOpened(QStringLiteral("/music/z.wav"));
    window.onLogToScreen();   // the log view's periodic flush writes the file
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.seek(before);
    QCOMPARE(QString::fromUtf8(file.readAll()).count(QStringLiteral("Open file: '/music/z.wav'")), 1);
}

TARNWELL_CUSTOM_APP_TEST_MAIN(TstWindowApplication)

#include "tst_window_application.moc"
