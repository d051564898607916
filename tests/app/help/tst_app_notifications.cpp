// Desktop notifications on a private session bus: the bus is made by
// dbus-run-session around a helper that only tells its address, the
// notification service is a fake the helper registers, and dbus-monitor is
// the judge of what goes over the wire.

#include "app/help/tmacnotification.h"
#include "app/window/mainwindow.h"
#include "guitest.h"
#include "judges.h"
#include "platform/desktopnotifications.h"
#include "windowtestlog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace {

const QString kMarker = QStringLiteral("TARNWELL_NOTIFY_TEST_MARK");
constexpr int kWatchdog_ms = 60000;

// A helper process and what it printed so far.
class THelper
{
public:
    // `terminate`: ended by SIGTERM (dbus-monitor); the helpers end when
    // their standard input closes.
    THelper(const QStringList& command, const QString& busAddress = QString(), bool terminate = false)
        : mTerminate(terminate)
    {
        if (!busAddress.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
            mProcess.setProcessEnvironment(environment);
        }
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        mProcess.start(command.first(), command.mid(1));
    }
    ~THelper()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        if (mTerminate)
            mProcess.terminate();
        else
            mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(10000)) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }
    // Waits (events running) until the output holds `part`; false when the
    // process ended or the watchdog ran out first.
    bool WaitFor(const QString& part)
    {
        const QDeadlineTimer watchdog(kWatchdog_ms);
        while (!watchdog.hasExpired()) {
            mOut += mProcess.readAllStandardOutput();
            if (QString::fromUtf8(mOut).contains(part))
                return true;
            if (mProcess.state() == QProcess::NotRunning && !mProcess.bytesAvailable())
                return false;
            mProcess.waitForReadyRead(50);
            QCoreApplication::processEvents();
        }
        return false;
    }
    QString Out()
    {
        mOut += mProcess.readAllStandardOutput();
        return QString::fromUtf8(mOut);
    }
    QProcess& Process() { return mProcess; }

private:
    QProcess mProcess;
    QByteArray mOut;
    bool mTerminate = false;
};

QMessageBox* FailureBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("NotificationFailureBox") && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

// The argument lines dbus-monitor printed for the first Notify call, each
// trimmed, blank runs made one blank.
QStringList NotifyArguments(const QString& monitorOutput)
{
    const QStringList lines = monitorOutput.split(QLatin1Char('\n'));
    QStringList arguments;
    bool inCall = false;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (!line.startsWith(QLatin1Char(' '))) {
            if (inCall)
                break;
            inCall = line.startsWith(QStringLiteral("method call")) && line.contains(QStringLiteral("member=Notify"));
            continue;
        }
        if (inCall)
            arguments.append(line.simplified());
    }
    return arguments;
}

// Processes of this user whose environment holds the marker and whose name
// is one a bus start would run.
QStringList MarkedBusProcesses(const QString& marker)
{
    QStringList found;
    const QByteArray needle = (kMarker + QLatin1Char('=') + marker).toUtf8();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (!name.startsWith("dbus-"))
            continue;
        QFile environ(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(needle))
            found.append(pid + QLatin1Char(' ') + QString::fromUtf8(name));
    }
    return found;
}

} // namespace

class TstAppNotifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void available_data();
    void available();
    void wireForm_data();
    void wireForm();
    void postDoesNotWait();
    void errorAnswer();

private:
    // Makes the fake service activatable (or not) and has the bus read it.
    bool SetActivatable(bool On);

    QTemporaryDir mDir{QStringLiteral("/tmp/tnXXXXXX")};
    std::unique_ptr<THelper> mBus;
    QString mAddress;
    QString mLogPath;
    QString mMarker;
};

void TstAppNotifications::initTestCase()
{
    JUDGES_REQUIRE("dbus-run-session", "dbus-monitor");
    QVERIFY(mDir.isValid());
    mLogPath = OpenWindowTestLog();
    QVERIFY(!mLogPath.isEmpty());
    QVERIFY(QDir().mkpath(mDir.filePath(QStringLiteral("services"))));
    // A bus of the test's own: its own socket folder and service folder,
    // monitoring allowed.
    QFile config(mDir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig>\n"
                     "  <type>session</type>\n"
                     "  <listen>unix:dir=%1</listen>\n"
                     "  <servicedir>%2</servicedir>\n"
                     "  <policy context=\"default\">\n"
                     "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                     "    <allow eavesdrop=\"true\"/>\n"
                     "    <allow own=\"*\"/>\n"
                     "  </policy>\n"
                     "</busconfig>\n")
                     .arg(mDir.path(), mDir.filePath(QStringLiteral("services")))
                     .toUtf8());
    config.close();
    mBus = std::make_unique<THelper>(QStringList{QStringLiteral("dbus-run-session"),
                                                 QStringLiteral("--config-file=") + config.fileName(),
                                                 QStringLiteral("--"), QStringLiteral(NOTIFY_HELPER),
                                                 QStringLiteral("bus")});
    QVERIFY(mBus->WaitFor(QStringLiteral("\n")));
    mAddress = mBus->Out().trimmed();
    QVERIFY2(mAddress.startsWith(QStringLiteral("unix:")), qPrintable(mAddress));
    // Everything started from here on carries the marker.
    mMarker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    qputenv(kMarker.toUtf8(), mMarker.toUtf8());
}

void TstAppNotifications::init()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", mAddress.toUtf8());
}

void TstAppNotifications::cleanup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("NotificationFailureBox"))
            delete widget;
    SetActivatable(false);
}

void TstAppNotifications::cleanupTestCase()
{
    mBus.reset();
    // dbus-run-session can end before its daemon has unlinked its socket in
    // our folder; the folder's removal racing with that unlink fails.
    QTRY_VERIFY_WITH_TIMEOUT(
        QDir(mDir.path()).entryList({QStringLiteral("dbus-*")}, QDir::System | QDir::Files | QDir::Hidden).isEmpty(),
        10000);
}

bool TstAppNotifications::SetActivatable(bool On)
{
    const QString path = mDir.filePath(QStringLiteral("services/org.freedesktop.Notifications.service"));
    if (On) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=%1 answer\n")
                       .arg(QStringLiteral(NOTIFY_HELPER))
                       .toUtf8());
    } else if (!QFile::exists(path)) {
        return true;
    } else {
        QFile::remove(path);
    }
    QDBusConnection bus = QDBusConnection::connectToBus(mAddress, QStringLiteral("test-bus"));
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
    return reply.type() == QDBusMessage::ReplyMessage;
}

void TstAppNotifications::available_data()
{
    QTest::addColumn<QString>("service"); // "running", "activatable", "none"
    QTest::addColumn<QString>("address"); // "private", "nowhere", "autolaunch", "unset"
    QTest::addColumn<bool>("expected");
    QTest::newRow("service running") << "running" << "private" << true;
    QTest::newRow("service activatable") << "activatable" << "private" << true;
    QTest::newRow("no service") << "none" << "private" << false;
    QTest::newRow("bus address leads nowhere") << "running" << "nowhere" << false;
    QTest::newRow("autolaunch address") << "running" << "autolaunch" << false;
    QTest::newRow("no bus address") << "running" << "unset" << false;
}

// The predicate says whether the service is there; without a bus it says no
// at once, starts no bus and warns of nothing (the harness fails on any
// warning).
void TstAppNotifications::available()
{
    QFETCH(QString, service);
    QFETCH(QString, address);
    QFETCH(bool, expected);
    std::unique_ptr<THelper> fake;
    if (service == QStringLiteral("running")) {
        fake = std::make_unique<THelper>(QStringList{QStringLiteral(NOTIFY_HELPER), QStringLiteral("answer")},
                                         mAddress);
        QVERIFY(fake->WaitFor(QStringLiteral("ready")));
    } else if (service == QStringLiteral("activatable")) {
        QVERIFY(SetActivatable(true));
    }
    if (address == QStringLiteral("nowhere"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + mDir.filePath(QStringLiteral("no-bus"))).toUtf8());
    else if (address == QStringLiteral("autolaunch"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "autolaunch:");
    else if (address == QStringLiteral("unset"))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    QCOMPARE(DesktopNotificationsAvailable(), expected);
    QCOMPARE(MarkedBusProcesses(mMarker), QStringList());
    if (service == QStringLiteral("activatable")) {
        // Asking did not start the service.
        QDBusConnection bus = QDBusConnection::connectToBus(mAddress, QStringLiteral("test-bus"));
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("NameHasOwner"));
        ask << QStringLiteral("org.freedesktop.Notifications");
        QCOMPARE(bus.call(ask).arguments().value(0).toBool(), false);
    }
}

void TstAppNotifications::wireForm_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromWindow"); // the window's end-of-run slot posts it
    QTest::newRow("end of a run") << "Tarnwell" << "Conversion complete" << false;
    QTest::newRow("the window's end of a run") << "Tarnwell" << "Conversion complete" << true;
    QTest::newRow("empty title and text") << "" << "" << false;
    QTest::newRow("quotes, markup, other scripts") << "Tarnwell \"1\"" << "<b>Готово</b> & 完成 's'" << false;
}

// What reaches the bus, as dbus-monitor prints it.
void TstAppNotifications::wireForm()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, fromWindow);
    THelper fake({QStringLiteral(NOTIFY_HELPER), QStringLiteral("answer")}, mAddress);
    QVERIFY(fake.WaitFor(QStringLiteral("ready")));
    THelper monitor({QStringLiteral("dbus-monitor"), QStringLiteral("--address"), mAddress,
                     QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',member='Notify'")},
                    QString(), true);
    // The monitor has taken its place once the bus took its name back.
    QVERIFY(monitor.WaitFor(QStringLiteral("member=NameLost")));

    std::unique_ptr<MainWindow> window;
    if (fromWindow) {
        window = NewTestWindow();
        QCOMPARE(MainWindow::sNotificationsAvailable(), true);
        window->onNotifyAboutProcessingComplete();
    } else {
        TMacNotification::postNotification(title, text);
    }
    QVERIFY(fake.WaitFor(QStringLiteral("notify 1")));
    QVERIFY(monitor.WaitFor(QStringLiteral("int32 -1")));
    const QStringList expected{
        QStringLiteral("string \"Tarnwell\""),
        QStringLiteral("uint32 0"),
        QStringLiteral("string \"tarnwell\""),
        QStringLiteral("string \"") + title + QLatin1Char('"'),
        QStringLiteral("string \"") + text + QLatin1Char('"'),
        QStringLiteral("array ["),
        QStringLiteral("]"),
        QStringLiteral("array ["),
        QStringLiteral("dict entry("),
        QStringLiteral("string \"sound-name\""),
        QStringLiteral("variant string \"complete\""),
        QStringLiteral(")"),
        QStringLiteral("]"),
        QStringLiteral("int32 -1"),
    };
    QCOMPARE(NotifyArguments(monitor.Out()), expected);
    // The answer came back and was no error.
    QCoreApplication::processEvents();
    QCOMPARE(FailureBox(), nullptr);
}

// The post returns while the service still holds the call.
void TstAppNotifications::postDoesNotWait()
{
    THelper fake({QStringLiteral(NOTIFY_HELPER), QStringLiteral("hold")}, mAddress);
    QVERIFY(fake.WaitFor(QStringLiteral("ready")));
    TMacNotification::postNotification(QStringLiteral("Tarnwell"), QStringLiteral("Conversion complete"));
    // Returned; the call is still unanswered.
    QVERIFY(fake.WaitFor(QStringLiteral("notify 1")));
    fake.Process().write("answer\n");
    QVERIFY(fake.WaitFor(QStringLiteral("answered 1")));
    // A round trip over the bus after the answer was sent, then its
    // delivery: an error answer would have shown its box by now.
    QVERIFY(DesktopNotificationsAvailable());
    QCoreApplication::processEvents();
    QCOMPARE(FailureBox(), nullptr);
}

// An error answer: a log line and a box that does not block.
void TstAppNotifications::errorAnswer()
{
    THelper fake({QStringLiteral(NOTIFY_HELPER), QStringLiteral("error")}, mAddress);
    QVERIFY(fake.WaitFor(QStringLiteral("ready")));
    TMacNotification::postNotification(QStringLiteral("Tarnwell"), QStringLiteral("Conversion complete"));
    QTRY_VERIFY_WITH_TIMEOUT(FailureBox(), kWatchdog_ms);
    QMessageBox* box = FailureBox();
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(box->text().contains(QStringLiteral("org.freedesktop.Notifications.Error.Refused")));
    QVERIFY(box->text().contains(QStringLiteral("the test service refuses notifications")));
    QFile log(mLogPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(QStringLiteral("Desktop notification failed: org.freedesktop.Notifications.Error.Refused")));
}

TARNWELL_GUI_TEST_MAIN(TstAppNotifications)
#include "tst_app_notifications.moc"
