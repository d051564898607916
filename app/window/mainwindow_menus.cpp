/*
 * Builds the menus and function keys and wires the downloader, the updater, the scanners and the
 * conversion workers to the window's slots. Connections to the workers go through MakeConnection,
 * which notes each one and its outcome in mMadeConnections; the menu commands use plain connect.
 * Several menu actions are also added to the matching button, where AppendShortcutToToolTip finds
 * their key. The Connect methods need their sender and receiver objects to exist, and
 * ConnectWorker also needs mThreadCount set.
 */
#include "app/window/mainwindow.h"

#include "app/help/sitepages.h"
#include "platform/net/tdownloadfile.h"
#include "app/tools/tupdater.h"
#include "engine/tconvthread.h"
#include "platform/nativeshortcuts.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

// The menu bar, the window-wide shortcut actions and every connection the
// constructor makes between the workers and the window. Connections name
// their signals as strings so that each one states its delivery: queued for
// reports from a worker thread, blocking where the worker waits for the
// window, automatic elsewhere.

bool MainWindow::MakeConnection(const QObject* Sender, const char* Signal, const QObject* Receiver, const char* Slot,
                                Qt::ConnectionType Type)
{
    // Signatures given as strings are matched at run time, so a misspelt one compiles and shows
    // only as false here. The false result is recorded too. SIGNAL(Scanned_sig()), for instance,
    // is the string "2Scanned_sig()" and is noted as "Scanned_sig()".
    const bool made = bool(QObject::connect(Sender, Signal, Receiver, Slot, Type));
    // SIGNAL() and SLOT() put a code digit in front of the signature.
    mMadeConnections.append({Sender, QString::fromLatin1(Signal + 1), Receiver, QString::fromLatin1(Slot + 1), Type,
                             made});
    return made;
}

// Makes the six function-key actions from one table, then the Copy action for MtEdCommTable. The
// window is the parent of them all and deletes them with itself.
void MainWindow::CreateShortcutActions()
{
    struct TRotary
    {
        // A pointer to member lets the loop store each new action in its own field of the window.
        QAction* MainWindow::*member;
        const char* key;
        const char* slot;
    };
    // The keys are translatable texts, read as portable key sequences.
    const TRotary rotaries[] = {
        {&MainWindow::mActFormatDown, QT_TR_NOOP("F3"), SLOT(RotaryDnOutFileFormat())},
        {&MainWindow::mActFormatUp, QT_TR_NOOP("F4"), SLOT(RotaryUpOutFileFormat())},
        {&MainWindow::mActBitDepthDown, QT_TR_NOOP("F5"), SLOT(RotaryDnBitPerSample())},
        {&MainWindow::mActBitDepthUp, QT_TR_NOOP("F6"), SLOT(RotaryUpBitPerSample())},
        {&MainWindow::mActRateDown, QT_TR_NOOP("F7"), SLOT(RotaryDnFreqDiskr())},
        {&MainWindow::mActRateUp, QT_TR_NOOP("F8"), SLOT(RotaryUpFreqDiskr())},
    };
    for (const TRotary& rotary : rotaries) {
        QAction* action = new QAction(this);
        // QT_TR_NOOP only marks the text for translation; tr() looks it up here, so the key is the
        // one of the language in force when the action is made.
        action->setShortcut(QKeySequence(tr(rotary.key), QKeySequence::PortableText));
        connect(action, SIGNAL(triggered()), this, rotary.slot);
        // On the window itself, so the key works wherever the focus is.
        addAction(action);
        this->*rotary.member = action;
    }

    mActCopy = new QAction(tr("Copy"), this);
    connect(mActCopy, SIGNAL(triggered()), this, SLOT(onCopyMtEdCommTabl()));
    // Without this policy the table never emits customContextMenuRequested, and onShowContextMenu
    // would not be called.
    ui->MtEdCommTable->setContextMenuPolicy(Qt::CustomContextMenu);
    MakeConnection(ui->MtEdCommTable, SIGNAL(customContextMenuRequested(const QPoint&)), this,
                   SLOT(onShowContextMenu(const QPoint&)), Qt::AutoConnection);
}

// Fills the menu bar from left to right; entries appear in the order they are added. Actions and
// submenus kept in members can be reached after this call, the others belong to their menu and
// need no pointer here.
void MainWindow::CreateMenus()
{
    QMenuBar* bar = menuBar();

    mMenuFile = bar->addMenu(tr("File"));
    QAction* openFile = mMenuFile->addAction(tr("Open file..."));
    openFile->setShortcut(QKeySequence::Open);
    connect(openFile, SIGNAL(triggered()), this, SLOT(on_OpenSourFileBt_clicked()));
    // The button shares the action, key included, but a click on it does not trigger the action;
    // the tool tip code reads the key of the button's first action.
    ui->OpenSourFileBt->addAction(openFile);
    QAction* openDir = mMenuFile->addAction(tr("Open dir..."));
    // Control+O is Open's key here, so the folder takes Alt as well.
    openDir->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    connect(openDir, SIGNAL(triggered()), this, SLOT(on_OpenSourFileDirBt_clicked()));
    ui->OpenSourFileDirBt->addAction(openDir);
    mActSubDir = mMenuFile->addAction(tr("Subdir..."));
    mActSubDir->setShortcut(NativeShortcut(QKeySequence(Qt::META | Qt::Key_U)));
    // A checkable action changes its state before it emits triggered(), so the slot already sees
    // the new state. The same holds for Dither below.
    mActSubDir->setCheckable(true);
    connect(mActSubDir, SIGNAL(triggered()), this, SLOT(on_AndSubDirMenu()));
    ui->AndSubDirBt->addAction(mActSubDir);
    // Called between Subdir and Quit, so anything it appends to the File menu stands above Quit.
    SetMenuCDEject();
    // Where no desktop gives an application menu with Quit, the File menu
    // holds it; it closes the window as its close button does.
    QAction* quit = mMenuFile->addAction(tr("Quit"));
    // The desktop's own key; Control+Q where the platform names none.
    quit->setShortcuts(QKeySequence::Quit);
    // shortcut() is the first key of the list and is empty when the platform's list is.
    if (quit->shortcut().isEmpty())
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The role matters on macOS, where Qt moves the entry into the application menu; elsewhere it
    // stays here.
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    mMenuConvert = bar->addMenu(tr("Convert"));
    QAction* startStop = mMenuConvert->addAction(tr("Start/Stop"));
    startStop->setShortcut(NativeShortcut(QKeySequence(Qt::META | Qt::Key_R)));
    // One command for both directions: it runs the same slot whether a conversion is to start or
    // to stop.
    connect(startStop, SIGNAL(triggered()), this, SLOT(on_StartBt_clicked()));
    ui->StartBt->addAction(startStop);
    // The three submenus are created empty here and kept in members, to be filled elsewhere.
    mMenuFormat = mMenuConvert->addMenu(tr("Format"));
    mMenuBitDepth = mMenuConvert->addMenu(tr("Bit depth"));
    mMenuRate = mMenuConvert->addMenu(tr("Sampling rate"));
    mActDither = mMenuConvert->addAction(tr("Dither"));
    mActDither->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mActDither->setCheckable(true);
    connect(mActDither, SIGNAL(triggered()), this, SLOT(on_DitherMenu()));
    ui->DitherBt->addAction(mActDither);

    QMenu* preferences = bar->addMenu(tr("Preferences"));
    mActPreferences = preferences->addAction(tr("Preferences") + QStringLiteral("..."));
    // On macOS the roles of these three entries take them out of this menu and into the
    // application menu, whatever their translated texts are.
    mActPreferences->setMenuRole(QAction::PreferencesRole);
    connect(mActPreferences, SIGNAL(triggered()), this, SLOT(on_SettingsBt_clicked()));
    QAction* about = preferences->addAction(tr("About Tarnwell"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, SIGNAL(triggered()), this, SLOT(on_AboutBt_clicked()));
    QAction* updates = preferences->addAction(tr("Check updates") + QStringLiteral("..."));
    updates->setMenuRole(QAction::ApplicationSpecificRole);
    connect(updates, SIGNAL(triggered()), this, SLOT(onStartUpdate()));

    mMenuOptions = bar->addMenu(tr("Options"));
    connect(mMenuOptions->addAction(tr("Options") + QStringLiteral("...")), SIGNAL(triggered()), this,
            SLOT(on_SettingsProxy()));
    connect(mMenuOptions->addAction(tr("Reset all codecs")), SIGNAL(triggered()), this, SLOT(on_ResetCodecs()));
    connect(mMenuOptions->addAction(tr("Reset settings")), SIGNAL(triggered()), this, SLOT(on_ResetSettings()));

    QMenu* info = bar->addMenu(tr("Info"));
    QAction* help = info->addAction(tr("Online Help"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, SIGNAL(triggered()), this, SLOT(on_HelpButton_clicked()));
    QAction* tutorials = info->addAction(tr("Tutorials"));
    connect(tutorials, SIGNAL(triggered()), this, SLOT(on_Tutorials()));
    QAction* troubleshooting = info->addAction(tr("Troubleshooting"));
    connect(troubleshooting, SIGNAL(triggered()), this, SLOT(on_Troubleshooting()));
    QAction* faq = info->addAction(tr("F.A.Q."));
    connect(faq, SIGNAL(triggered()), this, SLOT(on_FAQ()));
    QAction* support = info->addAction(tr("Tech Support"));
    connect(support, SIGNAL(triggered()), this, SLOT(on_TechSupport()));
    // Without a web site the page commands (F1 with them) are off and say why.
    if (!SiteConfigured()) {
        // A QMenu shows no tool tips unless told to, so the reason set below would stay unseen.
        info->setToolTipsVisible(true);
        for (QAction* page : {help, tutorials, troubleshooting, faq, support}) {
            page->setEnabled(false);
            page->setToolTip(NoSiteToolTip());
        }
    }
    // Added outside the list above, so this entry stays enabled even when there is no web site.
    connect(info->addAction(tr("About software") + QStringLiteral("...")), SIGNAL(triggered()), this,
            SLOT(on_AboutProxy()));
}

// mDownloadFile must be set before this runs: Qt refuses a connection from a null sender, which
// would only be noted as not made.
void MainWindow::ConnectDownloadFile()
{
    MakeConnection(mDownloadFile, SIGNAL(DownloadFinished(bool, QString)), this,
                   SLOT(onDownloadFinished(bool, QString)), Qt::AutoConnection);
    // onDownloadUpdProgress has two forms. This one takes two numbers; the updater's connection
    // uses the one with an additional bool.
    MakeConnection(mDownloadFile, SIGNAL(DownloadProgress(qint64, qint64)), this,
                   SLOT(onDownloadUpdProgress(qint64, qint64)), Qt::AutoConnection);
    MakeConnection(mDownloadFile, SIGNAL(ErrorAppear(QString)), this, SLOT(onDownloadErrorAppear(QString)),
                   Qt::AutoConnection);
}

// Call once for each index below mThreadCount. Nothing here guards against repeats: a second call
// for the same index would deliver each report twice.
void MainWindow::ConnectWorker(int Index)
{
    // This address is used for the connections and kept in mThreadSlots, so the element must stay
    // where it is in mConvThreads.
    TConvThread* worker = &mConvThreads[Index];
    // The album data a worker finds goes to every other worker; their slots
    // run in this thread, which owns the worker objects.
    for (int other = 0; other < mThreadCount; ++other) {
        // Leaves out the worker itself, which has the data already. With three workers, worker 0
        // is connected to 1 and 2, and after all three calls there are six such connections.
        if (other != Index)
            MakeConnection(worker, SIGNAL(AppearDomainAlbumData(const TDomainAlbumData&)), &mConvThreads[other],
                           SLOT(onAppearDomainAlbumData(const TDomainAlbumData&)), Qt::QueuedConnection);
    }
    // A queued call copies its arguments into an event, so their types, TCDErrorDisplay among
    // them, must be known to Qt's meta-type system.
    MakeConnection(worker, SIGNAL(sigCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)), this,
                   SLOT(onCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)),
                   Qt::QueuedConnection);
    MakeConnection(worker, SIGNAL(sigLowDiskSpace(bool, QString)), this, SLOT(onLowDiskSpace(bool, QString)),
                   Qt::QueuedConnection);
    // The worker waits for the entry the user chooses.
    MakeConnection(worker, SIGNAL(SelectDBMetadataEntry(qint32 *, QList<TDomainAlbumData> &)), this,
                   SLOT(onSelectDBMetadataEntry(qint32 *, QList<TDomainAlbumData> &)),
                   Qt::BlockingQueuedConnection);
    // Only the value of the void pointer is copied into the queue. What it points to must still be
    // valid when ExternalEvent runs, after the worker has moved on.
    MakeConnection(worker, SIGNAL(sigProcess(void *, int, long, int)), this,
                   SLOT(ExternalEvent(void *, int, long, int)), Qt::QueuedConnection);
    MakeConnection(worker, SIGNAL(onMessage(QString, int, bool)), this, SLOT(onMessage(QString, int, bool)),
                   Qt::QueuedConnection);
    // onLogMessageNative compares and sets mLastLogMessage outside its mutex; queued delivery
    // keeps that in the window's thread. The missing space in the signature makes no difference to
    // Qt.
    MakeConnection(worker, SIGNAL(onLogMessage(QString,QDateTime)), this, SLOT(onLogMessage(QString,QDateTime)),
                   Qt::QueuedConnection);
    // Automatic delivery is decided at each emit: queued when the worker's thread emits, a direct
    // call when the window's own thread does.
    MakeConnection(worker, SIGNAL(ProgressClbk(qint64, qint64, QString)), this,
                   SLOT(onProgressClbk(qint64, qint64, QString)), Qt::AutoConnection);
    mThreadSlots[Index].Thread = worker;
    // Queued, not blocking: the measurements are a copy, and a worker held
    // in its emit would deadlock against the window waiting for it at the
    // pass end, at Stop or at close.
    MakeConnection(worker, SIGNAL(sigMeasuredFile(TMeasurements)), this, SLOT(onMeasuredFile(TMeasurements)),
                   Qt::QueuedConnection);
}

void MainWindow::ConnectPictureLabels()
{
    // The image is passed by a non-const reference, which a queued call cannot carry. Label and
    // window live in the same thread, so the slot runs inside the emit and works on the sender's
    // own image.
    MakeConnection(ui->MtEdPictureLb, SIGNAL(PictureUpdated(QImage &, QString)), this,
                   SLOT(MetadataPictureUpdated(QImage &, QString)), Qt::AutoConnection);
    MakeConnection(ui->AlbumArtLb, SIGNAL(PictureUpdated(QImage &, QString)), this,
                   SLOT(AlbumArtPicUpdated(QImage &, QString)), Qt::AutoConnection);
    ConnectMtEdPictureMenu();
    ConnectAlbumArtMenu();
}

// The directory scanner and the check before conversion are both wired here. The scanner's reports
// arrive directly if sent from the window's thread, while those of the check always wait for the
// event loop.
void MainWindow::ConnectInputWorkers()
{
    MakeConnection(&mDirFileScaner, SIGNAL(onLogMessage(QString, QDateTime)), this,
                   SLOT(onLogMessage(QString, QDateTime)), Qt::AutoConnection);
    MakeConnection(&mDirFileScaner, SIGNAL(Processing(quint64)), this, SLOT(Processing(quint64)),
                   Qt::AutoConnection);
    MakeConnection(&mDirFileScaner, SIGNAL(Processed(QString, QStringList, QStringList, bool)), this,
                   SLOT(Processed(QString, QStringList, QStringList, bool)), Qt::AutoConnection);
    // Both senders have a signal named Processing. The scanner's, with a quint64, goes to the slot
    // of that name; this one, with an int, has a slot of its own. Since FilesPreProcessed below is
    // queued too, progress sent before it from the same thread also arrives before it.
    MakeConnection(&mCheckBeforeConvert, SIGNAL(Processing(int)), this, SLOT(onCheckBeforeConvertProcessing(int)),
                   Qt::QueuedConnection);
    MakeConnection(&mCheckBeforeConvert,
                   SIGNAL(FilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)), this,
                   SLOT(onFilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)),
                   Qt::QueuedConnection);
}

void MainWindow::ConnectUpdater()
{
    // The one connection here that runs from the window to the updater. The slot takes no
    // argument, which Qt allows: the signal's bool is dropped.
    MakeConnection(this, SIGNAL(StartDownloadInstaller(bool)), mUpdater, SLOT(onStartDownloadInstaller()),
                   Qt::AutoConnection);
    MakeConnection(mUpdater, SIGNAL(ResultInfoRequest(QString)), this, SLOT(onResultInfoRequest(QString)),
                   Qt::AutoConnection);
    MakeConnection(mUpdater, SIGNAL(ResultVersionRequest(QString, QString, QString, QString)), this,
                   SLOT(onResultVersionRequest(QString, QString, QString, QString)), Qt::AutoConnection);
    MakeConnection(mUpdater, SIGNAL(ResultDownloadInstaller(QString, QString)), this,
                   SLOT(onResultDownloadInstaller(QString, QString)), Qt::AutoConnection);
    // Uses the form of onDownloadUpdProgress with three arguments, so the slot can tell these
    // reports from those of mDownloadFile.
    MakeConnection(mUpdater, SIGNAL(DownloadProgress(qint64, qint64, bool)), this,
                   SLOT(onDownloadUpdProgress(qint64, qint64, bool)), Qt::AutoConnection);
    MakeConnection(mUpdater, SIGNAL(LogMessage(QString, QDateTime)), this, SLOT(onLogMessage(QString, QDateTime)),
                   Qt::AutoConnection);
    ConnectInfoBrowser();
}

void MainWindow::ConnectMetadataScanner()
{
    MakeConnection(&mScanMetaData, SIGNAL(LogMessage_sig(QString, QDateTime)), this,
                   SLOT(onLogMessage(QString, QDateTime)), Qt::AutoConnection);
    MakeConnection(&mScanMetaData, SIGNAL(Scanned_sig()), this, SLOT(onScanned()), Qt::AutoConnection);
    // Signal and slot share one name: the first belongs to the scanner, the second to the window.
    MakeConnection(&mScanMetaData, SIGNAL(Scanned_progress_perc_sig(float)), this,
                   SLOT(Scanned_progress_perc_sig(float)), Qt::AutoConnection);
}
