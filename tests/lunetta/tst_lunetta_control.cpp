// The controller constructed in-process, as the tool's main does: every end
// of a run comes back as the code of the event loop (or, for an end during
// construction, as the recorded code), the download worker's thread is gone,
// the busy lock is free (the destructor takes it), and several runs share
// one process without "QThread: Destroyed while thread is still running".

#include "lunetta/tgeneralcontrol.h"

#include "lunettatest.h"

#include "httpresponder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using httptest::TExchange;
using httptest::THttpResponder;

namespace {

// Threads of this process, from the kernel's list.
int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

QString ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        names << (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : task);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

class TestLunettaControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void successThenFailure();
    void endsDuringConstruction_data();
    void endsDuringConstruction();
    void destroyedDuringExchange();

private:
    QString TocFile() const { return mDir->filePath(QStringLiteral("Audio CD/.TOC.plist")); }
    QString Pattern() const { return mDir->filePath(QStringLiteral("entry%num%.cddb")); }
    // One controller from construction to destruction on the server's
    // script; `end` (when set) is called once the server has the request.
    // Gives the code the run ended with, -2 when it did not end in 30 s.
    int Run(const httptest::TScript& script, const std::function<void(TGeneralControl&)>& end);

    std::unique_ptr<QTemporaryDir> mDir;
    int mThreadsBefore = 0;
};

void TestLunettaControl::initTestCase()
{
    // Any warning fails: among them Qt's about a thread destroyed running.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestLunettaControl::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    QVERIFY(lunettatest::InsertDisc(mDir->filePath(QStringLiteral("drive")), mDir->filePath(QStringLiteral("Audio CD")),
                                    cddisc::FullTocReply(lunettatest::TwoTracks())));
    mThreadsBefore = ThreadCount();
}

int TestLunettaControl::Run(const httptest::TScript& script, const std::function<void(TGeneralControl&)>& end)
{
    THttpResponder server;
    if (!server.Start(script))
        return -3;
    const QString url = QStringLiteral("http://127.0.0.1:") + QString::number(server.Port());
    int code = -2;
    {
        TGeneralControl control(TocFile(), Pattern(), url, QString());
        if (control.ExitCode() >= 0)
            return control.ExitCode();
        if (end)
            connect(&server, &THttpResponder::RequestReceived, &control, [&] { end(control); });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-2); });
        guard.start(30000);
        code = QCoreApplication::exec();
        if (control.ExitCode() != code)
            code = -4;
    }
    server.Stop();
    return code;
}

void TestLunettaControl::successThenFailure()
{
    // The end that the finished exchange takes, while request 1 is still
    // open: its waiting thread and the busy lock are this run's to release.
    QCOMPARE(Run({TExchange::Silent()}, [](TGeneralControl& c) { c.End(0); }), 0);
    // The worker's error ends the run from a slot.
    QCOMPARE(Run({TExchange::WithStatus(404)}, nullptr), 1);
    // Qt's network threads end with their manager, inside the destructor. A
    // joined thread may take a moment to leave the kernel's list.
    QTRY_VERIFY2(ThreadCount() == mThreadsBefore, qPrintable(ThreadNames()));
}

void TestLunettaControl::endsDuringConstruction_data()
{
    QTest::addColumn<QByteArray>("marker");  // of the volume folder
    QTest::addColumn<QString>("server");     // "%server%": the responder

    QTest::newRow("no disc") << QByteArray("toc=00\n") << QStringLiteral("%server%");
    QTest::newRow("request cannot be given to the network") << QByteArray() << QStringLiteral("%server%");
}

void TestLunettaControl::endsDuringConstruction()
{
    QFETCH(QByteArray, marker);
    QFETCH(QString, server);
    if (!marker.isEmpty())
        QVERIFY(cddisc::WriteBytes(TocFile(), marker));

    THttpResponder responder;
    QVERIFY(responder.Start({TExchange::WithStatus(404)}));
    server.replace(QStringLiteral("%server%"), QStringLiteral("http://127.0.0.1:") + QString::number(responder.Port()));
    {
        TGeneralControl control(TocFile(), Pattern(), server, QString());
        if (marker.isEmpty()) {
            // Constructed and under way: ends later, through the loop.
            QCOMPARE(control.ExitCode(), -1);
            QCOMPARE(QCoreApplication::exec(), 1);
        } else {
            QCOMPARE(control.ExitCode(), 1);
        }
    }
    // The loop that follows an end during construction still runs.
    QTimer::singleShot(10, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 7);
}

void TestLunettaControl::destroyedDuringExchange()
{
    THttpResponder server;
    QVERIFY(server.Start({TExchange::Silent()}));
    {
        TGeneralControl control(TocFile(), Pattern(), QStringLiteral("http://127.0.0.1:") + QString::number(server.Port()),
                                QString());
        QCOMPARE(control.ExitCode(), -1);
        QTRY_COMPARE(server.RequestCount(), 1);
        // No end: the destructor meets its own busy lock still held.
    }
    server.Stop();
    QTRY_VERIFY2(ThreadCount() == mThreadsBefore, qPrintable(ThreadNames()));
}

QTEST_GUILESS_MAIN(TestLunettaControl)
#include "tst_lunetta_control.moc"
