// The program's entry function with a scripted user: the environment
// variable TARNWELL_PROBE says what happens once the event loop runs.
//   close         the main window is closed
//   exit:<code>   the event loop is left with <code>
//   throw         a handler throws
//   fileopen      a desktop file-open event for TARNWELL_PROBE_FILE, then close
//   nobar         the worker pool's progress bars cannot be made; the box
//                 that says so is answered
// The first-run question, when it comes, is answered with both boxes as
// they are and reported as "PROBE-FIRST-RUN: updates <0|1> news <0|1>".
// A modal box is reported as "PROBE-BOX: <icon> <title> | <text>" and closed.
// Qt warnings that the GUI tests would not let pass are printed with the
// marker "PROBE-QT-MESSAGE: ".

#include "platform/net/networkaccess.h"
#include "app/window/mainwindow.h"
#include "app/window/tarnwellmain.h"
#include "guitest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QFileOpenEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <new>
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

// Answers the modal windows of a start: the first-run question with its
// boxes as they are, any message box with its default button.
void AnswerModals()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (modal->inherits("TWebInfoDialog")) {
        auto* updates = modal->findChild<QCheckBox*>(QStringLiteral("UpdateChk"));
        auto* news = modal->findChild<QCheckBox*>(QStringLiteral("NewsChk"));
        std::fprintf(stderr, "PROBE-FIRST-RUN: updates %d news %d\n", updates && updates->isChecked() ? 1 : 0,
                     news && news->isChecked() ? 1 : 0);
        if (auto* box = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            box->button(QDialogButtonBox::Apply)->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        std::fprintf(stderr, "PROBE-BOX: %d %s | %s\n", int(box->icon()), qPrintable(box->windowTitle()),
                     qPrintable(box->text().replace(QLatin1Char('\n'), QLatin1Char(' '))));
        box->done(QMessageBox::Ok);
    }
}

void CloseMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("MainWindow"))
            window->close();
    }
}

// Where the shared network manager stands: once the loop runs, and when
// the application object ends.
void ReportNetworkManagerAtAppEnd()
{
    std::fprintf(stderr, "PROBE-NAM-AT-APP-END: %s\n", gNetworkAccessManager ? "set" : "null");
}

void Arm()
{
    qAddPostRoutine(ReportNetworkManagerAtAppEnd);
    QTimer::singleShot(0, [] {
        std::fprintf(stderr, "PROBE-NAM-IN-LOOP: %s\n", gNetworkAccessManager ? "set" : "null");
    });
    qInstallMessageHandler(ReportMessage);
    auto* answerer = new QTimer(qApp);
    QObject::connect(answerer, &QTimer::timeout, AnswerModals);
    answerer->start(50);
    const QByteArray mode = qgetenv("TARNWELL_PROBE");
    if (mode == "close") {
        QTimer::singleShot(kDelay_ms, CloseMainWindow);
    } else if (mode.startsWith("exit:")) {
        const int code = mode.mid(5).toInt();
        QTimer::singleShot(kDelay_ms, [code] { QCoreApplication::exit(code); });
    } else if (mode == "throw") {
        QTimer::singleShot(kDelay_ms, [] { throw std::runtime_error("thrown in the event loop"); });
    } else if (mode == "nobar") {
        MainWindow::sCreatePoolProgressBar = [](QWidget*) -> QProgressBar* { throw std::bad_alloc(); };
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
