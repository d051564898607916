#include "app/window/tarnwellmain.h"

#include "app/window/mainwindow.h"
#include "platform/net/networkaccess.h"
#include "app/window/qcustomapplication.h"
#include "app/window/qmessageboxcustom.h"
#include "containers/tlogfilemltthread.h"
#include "platform/cd/cdvolumewatcher.h"
#include "platform/desktopopen.h"

#include <QIcon>

namespace {

// The log starts a new file at 1 MiB, keeping the previous one with "~" in
// front of its name.
constexpr qint64 kLogFileLimit = 1048576;

// The exit code of a start whose main window could not be built.
constexpr int kConstructionFailed = 1;

} // namespace

int TarnwellMain(int& argc, char** argv)
{
    // High-DPI scaling is always on in Qt 6; the attribute that switched it
    // on is deprecated and does nothing.
    QCustomApplication app(argc, argv);
    // The download worker and the updater share one network manager, which
    // must end before the application object does.
    TNetworkAccessScope network;
    // The names select the per-user data folder, which holds the logs; the
    // settings store takes the same folder name.
    QCoreApplication::setOrganizationName(QStringLiteral("brisken"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/Halvard.ico")));

    TLogFileMltThread::TProp logProp;
    logProp.FileName = MainWindow::GetLogFileName();
    logProp.MaxSize = kLogFileLimit;
    gGeneralLog.Create(&logProp);

    gGeneralLog.WriteMessDate(QStringLiteral("Application launched"));
    gGeneralLog.WriteTextDate(QStringLiteral("Application path: ")
                              + (argc > 0 && argv[0] ? QString::fromUtf8(argv[0]) : QString()));
    gGeneralLog.WriteMessDate(QStringLiteral("Library paths"));
    // Only logged: the toolkit keeps its own library search path.
    const QStringList libraryPaths{QCoreApplication::applicationDirPath() + QString::fromLocal8Bit("/../PlugIns")};
    for (const QString& path : libraryPaths)
        gGeneralLog.WriteTextDate(path);
    gGeneralLog.WriteMessDate(QStringLiteral("Main Window"));

    MainWindow window(nullptr);
    if (!window.mConstructed) {
        // A half-built window has no workers to run a conversion with: say
        // why and end, rather than show it.
        gGeneralLog.WriteMessDate(QStringLiteral("Main window construction failed: ") + window.mConstructionError);
        QMessageBoxCustom box(QMessageBox::Critical, QStringLiteral("Tarnwell"),
                              QObject::tr("Tarnwell could not start.") + QLatin1Char('\n')
                                  + window.mConstructionError,
                              QMessageBox::Ok, nullptr);
        box.exec();
        gGeneralLog.WriteMessDate(QStringLiteral("End application"));
        return kConstructionFailed;
    }
    QObject::connect(&app, SIGNAL(FileOpened(QString)), &window, SLOT(onFileOpened(QString)));
    // Files the desktop passed on the command line arrive as file-open
    // events once the loop runs.
    PostCommandLineFileOpens(&app, QCoreApplication::arguments());
    gGeneralLog.WriteMessDate(QStringLiteral("Before main window show"));

    // Discs put in or taken out while the program runs.
    CdVolumeWatcher cdVolumes;
    cdVolumes.start(QThread::LowPriority);

    int result = 0;
    try {
        window.show();
        gGeneralLog.WriteMessDate(QStringLiteral("Before app executing"));
        result = app.exec();
    } catch (...) {
        result = 0;
    }
    gGeneralLog.WriteMessDate(QStringLiteral("End application"));
    return result;
}
