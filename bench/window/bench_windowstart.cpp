// The program's start to the end of the main window's first show, and the
// window's close to the program's exit, each start in a child process of
// its own with a private home: once with an empty settings store (a first
// start: the first-run question is answered at once) and once with a full
// one (the store a previous start wrote on close). Times are taken on the
// system's monotonic clock, which parent and child share, so the start
// counts from the moment the parent starts the child (loading included).
// The first show and the close each write the store once, and each write
// sleeps 200 ms after it; those sleeps are shown apart from the rest.
//
// Usage: bench_windowstart [runs]
#include "app/window/mainwindow.h"
#include "app/window/tarnwellmain.h"

#include "bench/common/benchargs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char kChildVariable[] = "TARNWELL_BENCH_WINDOW_CHILD";

// Each of the first show's and the close's store writes sleeps this long.
constexpr double kStoreSleep_ms = 200.0;

qint64 Now_ms()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

MainWindow* Window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget))
            return window;
    return nullptr;
}

qint64 gCloseAt = 0;

// In the child: answers the first-run question as offered, notes the end of
// the first show, and closes the window at once.
void Arm()
{
    if (qgetenv(kChildVariable).isEmpty())
        return;
    auto* watcher = new QTimer(qApp);
    QObject::connect(watcher, &QTimer::timeout, [watcher] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* box = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                box->button(QDialogButtonBox::Apply)->click();
            return;
        }
        MainWindow* window = Window();
        if (!window || window->mFirstShowPending)
            return;
        watcher->stop();
        std::printf("shown %lld\n", static_cast<long long>(Now_ms()));
        gCloseAt = Now_ms();
        window->close();
    });
    watcher->start(1);
}

struct TTimes
{
    double Show_ms = -1.0;
    double Close_ms = -1.0;
};

TTimes RunChild(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    // The program's runtime folders too (its CD volumes among them), which
    // would otherwise stay in the session's or the temporary folder.
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = Now_ms();
    child.start(QCoreApplication::applicationFilePath(), {});
    TTimes times;
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "child failed: %s\n", child.readAllStandardError().constData());
        return times;
    }
    qint64 shown = 0;
    qint64 closed = 0;
    qint64 exited = 0;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2)
            continue;
        if (words[0] == "shown")
            shown = words[1].toLongLong();
        else if (words[0] == "close")
            closed = words[1].toLongLong();
        else if (words[0] == "exit")
            exited = words[1].toLongLong();
    }
    if (shown > 0)
        times.Show_ms = double(shown - started);
    if (closed > 0 && exited > 0)
        times.Close_ms = double(exited - closed);
    return times;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Parent(int runs)
{
    std::printf("%-6s %4s %12s %12s %12s %12s\n", "store", "run", "show ms", "show-200", "close ms", "close-200");
    for (const char* kind : {"empty", "full"}) {
        std::vector<double> shows;
        std::vector<double> closes;
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir home;
            if (!home.isValid())
                return 1;
            // A full store is the one a previous start wrote on close.
            if (kind[0] == 'f' && RunChild(home.path()).Show_ms < 0)
                return 1;
            const TTimes t = RunChild(home.path());
            if (t.Show_ms < 0 || t.Close_ms < 0)
                return 1;
            shows.push_back(t.Show_ms);
            closes.push_back(t.Close_ms);
            std::printf("%-6s %4d %12.0f %12.0f %12.0f %12.0f\n", kind, run + 1, t.Show_ms, t.Show_ms - kStoreSleep_ms,
                        t.Close_ms, t.Close_ms - kStoreSleep_ms);
        }
        const double show = Median(shows);
        const double close = Median(closes);
        std::printf("%-6s %4s %12.0f %12.0f %12.0f %12.0f\n", kind, "med", show, show - kStoreSleep_ms, close,
                    close - kStoreSleep_ms);
    }
    std::printf("(each of show and close holds one store write with its %.0f ms sleep)\n", kStoreSleep_ms);
    return 0;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Arm)

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty(kChildVariable)) {
        int runs = 5;
        bench::TArgs args("The program's start to the end of the main window's first show, and its close to\n"
                          "the exit, each start a child process with a private home: with an empty and with\n"
                          "a full settings store (medians of the runs).");
        args.Count("runs", &runs, "starts of each kind (default 5)");
        args.Read(argc, argv);
        QCoreApplication app(argc, argv);
        return Parent(runs);
    }
    const int result = TarnwellMain(argc, argv);
    std::printf("close %lld\nexit %lld\n", static_cast<long long>(gCloseAt), static_cast<long long>(Now_ms()));
    return result;
}
