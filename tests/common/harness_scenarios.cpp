// Scenarios the harness must fail or pass, one test function each. Not a
// test of its own: tst_common_harness runs it once per function in a child
// process and reads the exit code and output.

#include "guitest.h"
#include "tmodalanswerer.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <thread>

namespace {

// A type the meta-type system never sees complete, so a queued connection
// cannot carry it.
struct TUnknown;

class TSender : public QObject
{
    Q_OBJECT

signals:
    void sigUnknown(const TUnknown& value);
};

class TReceiver : public QObject
{
    Q_OBJECT

public slots:
    void onUnknown(const TUnknown&) {}
};

} // namespace

class TScenarios : public QObject
{
    Q_OBJECT

public:
    ~TScenarios() override
    {
        if (qEnvironmentVariableIsSet("TARNWELL_SCENARIO_WARN_AT_EXIT"))
            qWarning("warning while the test object is destroyed");
    }

private slots:
    void unexpectedWarning() { qWarning("something went wrong"); }

    void expectedWarning()
    {
        QTest::ignoreMessage(QtWarningMsg, "something went wrong");
        qWarning("something went wrong");
    }

    void allowedNotice() { qWarning("This plugin does not support propagateSizeHints()"); }

    void criticalMessage() { qCritical("a critical problem"); }

    void badConnection()
    {
        QObject a;
        QObject b;
        QObject::connect(&a, SIGNAL(noSuchSignal()), &b, SLOT(deleteLater()));
    }

    void unqueueableArgument()
    {
        TSender sender;
        TReceiver receiver;
        QObject::connect(&sender, SIGNAL(sigUnknown(TUnknown)), &receiver, SLOT(onUnknown(TUnknown)),
                         Qt::QueuedConnection);
    }

    void badStyleSheet()
    {
        QLabel label(QStringLiteral("x"));
        label.setStyleSheet(QStringLiteral("QLabel { color: "));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
    }

    void timerFromAnotherThread()
    {
        QTimer timer;
        std::thread other([&timer] { timer.start(10); });
        other.join();
    }

    void unexpectedDialog()
    {
        TModalAnswerer answerer;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Nobody expects me"),
                        QMessageBox::Ok);
        box.exec();
    }

    void missingDialog()
    {
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok);
    }

    void quiet() {}
};

TARNWELL_GUI_TEST_MAIN(TScenarios)

#include "harness_scenarios.moc"
