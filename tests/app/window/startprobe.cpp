// The program's entry function with a scripted user: the environment
// variable TARNWELL_PROBE says what happens once the event loop runs.
//   close         the main window is closed
//   exit:<code>   the event loop is left with <code>
//   throw         a handler throws
//   fileopen      a desktop file-open event for TARNWELL_PROBE_FILE, then close
// Qt warnings that the GUI tests would not let pass are printed with the
// marker "PROBE-QT-MESSAGE: ".

#include "app/window/tarnwellmain.h"
#include "guitest.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kDelay_ms = 300;

void ReportMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (IsAllowedQtMessage(category, message))
        return;
    std::fprintf(stderr, "PROBE-QT-MESSAGE: %s\n", qPrintable(message));
}

void CloseMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("MainWindow"))
            window->close();
    }
}

void Arm()
{
    qInstallMessageHandler(ReportMessage);
    const QByteArray mode = qgetenv("TARNWELL_PROBE");
    if (mode == "close") {
        QTimer::singleShot(kDelay_ms, CloseMainWindow);
    } else if (mode.startsWith("exit:")) {
        const int code = mode.mid(5).toInt();
        QTimer::singleShot(kDelay_ms, [code] { QCoreApplication::exit(code); });
    } else if (mode == "throw") {
        QTimer::singleShot(kDelay_ms, [] { throw std::runtime_error("thrown in the event loop"); });
    } else if (mode == "fileopen") {
        QTimer::singleShot(kDelay_ms, [] {
            QCoreApplication::postEvent(qApp, new QFileOpenEvent(qEnvironmentVariable("TARNWELL_PROBE_FILE")));
        });
        QTimer::singleShot(2 * kDelay_ms, CloseMainWindow);
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Arm)

int main(int argc, char** argv)
{
    return TarnwellMain(argc, argv);
}
