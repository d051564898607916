// Every signal and slot that the window connects by name, or that the form
// binds by object name, resolves through the meta-object system by its
// exact signature: one table of the signatures as the design writes them,
// normalised here, so a string connect made later cannot fail at run time.
// The pairs the window connects are connected by name here too, on real
// objects (the harness fails on any connection warning).

#include "app/input/convertinputgroup.h"
#include "app/input/tcheckbeforeconvert.h"
#include "app/input/tdirfilescaner.h"
#include "app/metadata/qdraganddroplabel.h"
#include "app/metadata/tscanmetadata.h"
#include "platform/net/tdownloadfile.h"
#include "app/tools/tupdater.h"
#include "app/window/mainwindow.h"
#include "engine/tconvthread.h"

#include "guitest.h"

#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

// Checks signal and slot signatures in two stages, each driven by a constant table. The rows of
// kSignatures go through resolves, which looks each one up in the class's static meta-object
// without creating an instance. The rows of kPairs go through connectsByName, which builds the
// real objects and makes the string connection with the listed type. Both normalise the text
// first, so the tables may keep free spacing and const references. A signature renamed in a class
// has to be changed in both tables where it occurs in both.
struct TSignature
{
    // Points to a static meta-object, which lives as long as the program, so the table can hold
    // plain pointers.
    const QMetaObject* Class;
    // Chooses which lookup resolves uses. A signal listed as a slot, or the reverse, is not found.
    QMetaMethod::MethodType Kind;
    // Apart from spacing and const references the match is textual: type names must be spelled as
    // in the class's declaration, because an alias for the same type is a different name here.
    const char* Text;  // as the design writes it
};

// Short names for the Kind column of the table below. Inside TPair the members Signal and Slot
// hide them.
constexpr auto Signal = QMetaMethod::Signal;
constexpr auto Slot = QMetaMethod::Slot;

// Overloads need a row each, since the argument list is part of the key: onDownloadUpdProgress is
// listed once with two arguments and once with an additional bool. Lookups also search base
// classes, so a row may name an inherited member. Each row becomes a test case of its own, and one
// failure does not hide the others.
const TSignature kSignatures[] = {
    // The conversion worker.
    {&TConvThread::staticMetaObject, Signal, "AppearDomainAlbumData(const TDomainAlbumData&)"},
    {&TConvThread::staticMetaObject, Signal,
     "sigCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)"},
    {&TConvThread::staticMetaObject, Signal, "sigLowDiskSpace(bool, QString)"},
    {&TConvThread::staticMetaObject, Signal, "SelectDBMetadataEntry(qint32 *, QList<TDomainAlbumData> &)"},
    {&TConvThread::staticMetaObject, Signal, "sigProcess(void *, int, long, int)"},
    {&TConvThread::staticMetaObject, Signal, "onMessage(QString, int, bool)"},
    {&TConvThread::staticMetaObject, Signal, "onLogMessage(QString,QDateTime)"},
    {&TConvThread::staticMetaObject, Signal, "ProgressClbk(qint64, qint64, QString)"},
    {&TConvThread::staticMetaObject, Signal, "sigMeasuredFile(TMeasurements)"},
    {&TConvThread::staticMetaObject, Slot, "onAppearDomainAlbumData(const TDomainAlbumData&)"},
    // Input.
    {&TDirFileScaner::staticMetaObject, Signal, "onLogMessage(QString, QDateTime)"},
    {&TDirFileScaner::staticMetaObject, Signal, "Processing(quint64)"},
    {&TDirFileScaner::staticMetaObject, Signal, "Processed(QString, QStringList, QStringList, bool)"},
    {&TCheckBeforeConvert::staticMetaObject, Signal, "Processing(int)"},
    {&TCheckBeforeConvert::staticMetaObject, Signal,
     "FilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)"},
    {&ConvertInputGroup::staticMetaObject, Signal, "LogMessage(QString, QDateTime)"},
    {&ConvertInputGroup::staticMetaObject, Signal,
     "AppendToInputFilesList(const QStringList&, const QStringList&, const QList<TCuttedFiles>&)"},
    {&ConvertInputGroup::staticMetaObject, Signal, "StartConvert()"},
    {&ConvertInputGroup::staticMetaObject, Signal, "sigLowDiskSpace(bool, QString)"},
    {&ConvertInputGroup::staticMetaObject, Signal, "sigTerminate()"},
    {&ConvertInputGroup::staticMetaObject, Slot, "onLogMessage(QString, QDateTime)"},
    // Metadata.
    {&TScanMetaData::staticMetaObject, Signal, "LogMessage_sig(QString, QDateTime)"},
    {&TScanMetaData::staticMetaObject, Signal, "Scanned_sig()"},
    {&TScanMetaData::staticMetaObject, Signal, "Scanned_progress_perc_sig(float)"},
    {&QDragAndDropLabel::staticMetaObject, Signal, "PictureUpdated(QImage &, QString)"},
    // Updates.
    {&TDownloadFile::staticMetaObject, Signal, "DownloadFinished(bool, QString)"},
    {&TDownloadFile::staticMetaObject, Signal, "DownloadProgress(qint64, qint64)"},
    {&TDownloadFile::staticMetaObject, Signal, "ErrorAppear(QString)"},
    {&TUpdater::staticMetaObject, Slot, "onStartDownloadInstaller()"},
    {&TUpdater::staticMetaObject, Signal, "ResultInfoRequest(QString)"},
    {&TUpdater::staticMetaObject, Signal, "ResultVersionRequest(QString, QString, QString, QString)"},
    {&TUpdater::staticMetaObject, Signal, "ResultDownloadInstaller(QString, QString)"},
    {&TUpdater::staticMetaObject, Signal, "DownloadProgress(qint64, qint64, bool)"},
    {&TUpdater::staticMetaObject, Signal, "LogMessage(QString, QDateTime)"},
    // The window: its signal to the updater, the slots of the workers' and
    // labels' signals, the menu slots and the slots the form binds by name.
    {&MainWindow::staticMetaObject, Signal, "StartDownloadInstaller(bool)"},
    {&MainWindow::staticMetaObject, Slot, "onMessage(QString, int, bool)"},
    {&MainWindow::staticMetaObject, Slot, "onLogMessage(QString, QDateTime)"},
    {&MainWindow::staticMetaObject, Slot, "onFileOpened(QString)"},
    {&MainWindow::staticMetaObject, Slot, "on_OpenSourFileBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_OpenSourFileDirBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_AddSourFileBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_DelSourFileBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_ClearSourFileBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_AddSourFileDirBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_AndSubDirBt_clicked(bool)"},
    {&MainWindow::staticMetaObject, Slot, "on_InFilesList_cellClicked(int, int)"},
    {&MainWindow::staticMetaObject, Slot, "Processing(quint64)"},
    {&MainWindow::staticMetaObject, Slot, "Processed(QString, QStringList, QStringList, bool)"},
    {&MainWindow::staticMetaObject, Slot, "onDeleteObsoleteFiles()"},
    {&MainWindow::staticMetaObject, Slot, "on_OutBitCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_FreqDiskrCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_OutBitMenu(QAction*)"},
    {&MainWindow::staticMetaObject, Slot, "on_FreqDiskrMenu(QAction*)"},
    {&MainWindow::staticMetaObject, Slot, "RotaryDnOutFileFormat()"},
    {&MainWindow::staticMetaObject, Slot, "RotaryUpOutFileFormat()"},
    {&MainWindow::staticMetaObject, Slot, "RotaryDnBitPerSample()"},
    {&MainWindow::staticMetaObject, Slot, "RotaryUpBitPerSample()"},
    {&MainWindow::staticMetaObject, Slot, "RotaryDnFreqDiskr()"},
    {&MainWindow::staticMetaObject, Slot, "RotaryUpFreqDiskr()"},
    {&MainWindow::staticMetaObject, Slot, "on_StartBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_DitherMenu()"},
    {&MainWindow::staticMetaObject, Slot, "on_AndSubDirMenu()"},
    {&MainWindow::staticMetaObject, Slot, "ExternalEvent(void*, int, long, int)"},
    {&MainWindow::staticMetaObject, Slot, "onLowDiskSpace(bool, QString)"},
    {&MainWindow::staticMetaObject, Slot, "onProgressClbk(qint64, qint64, QString)"},
    {&MainWindow::staticMetaObject, Slot, "onMeasuredFile(TMeasurements)"},
    {&MainWindow::staticMetaObject, Slot, "onCheckBeforeConvertProcessing(int)"},
    {&MainWindow::staticMetaObject, Slot,
     "onFilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)"},
    {&MainWindow::staticMetaObject, Slot, "onNotifyAboutProcessingComplete()"},
    {&MainWindow::staticMetaObject, Slot, "on_GaplessAlbChk_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_MergeOutputCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_LevAdjMethodCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_LevAdjDomainCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_CorrPeakNoOverloadChk_stateChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_NormNoOverloadChk_stateChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_VolumeSlider5_valueChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_VolumeEd5_valueChanged(double)"},
    {&MainWindow::staticMetaObject, Slot, "on_ProcessPriorCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_PauseBt_clicked(bool)"},
    {&MainWindow::staticMetaObject, Slot, "on_DitherBt_clicked(bool)"},
    {&MainWindow::staticMetaObject, Slot, "on_DestDirBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_SaveStructDirBt_clicked(bool)"},
    {&MainWindow::staticMetaObject, Slot, "on_SaveNameDirBt_clicked(bool)"},
    {&MainWindow::staticMetaObject, Slot, "on_ProgressDescCloseBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_DestDirEd_textChanged(const QString&)"},
    {&MainWindow::staticMetaObject, Slot, "on_OutFormatCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_VolumeSlider_valueChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_VolumeEd_valueChanged(double)"},
    {&MainWindow::staticMetaObject, Slot, "on_ResetVolumeBt_pressed()"},
    {&MainWindow::staticMetaObject, Slot, "on_ResetVolumeBt5_pressed()"},
    {&MainWindow::staticMetaObject, Slot, "on_LevelsTable_itemSelectionChanged()"},
    {&MainWindow::staticMetaObject, Slot, "on_ResetCodecs()"},
    {&MainWindow::staticMetaObject, Slot, "on_FileFormatMenu()"},
    {&MainWindow::staticMetaObject, Slot, "onDownloadFinished(bool, QString)"},
    {&MainWindow::staticMetaObject, Slot, "onDownloadUpdProgress(qint64, qint64)"},
    {&MainWindow::staticMetaObject, Slot, "onDownloadErrorAppear(QString)"},
    {&MainWindow::staticMetaObject, Slot, "onScanned()"},
    {&MainWindow::staticMetaObject, Slot, "Scanned_progress_perc_sig(float)"},
    {&MainWindow::staticMetaObject, Slot, "MetadataPictureUpdated(QImage&, QString)"},
    {&MainWindow::staticMetaObject, Slot, "AlbumArtPicUpdated(QImage&, QString)"},
    {&MainWindow::staticMetaObject, Slot, "onCopyMtEdCommTabl()"},
    {&MainWindow::staticMetaObject, Slot, "onShowContextMenu(const QPoint&)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdSaveBt_pressed()"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdCancelBt_pressed()"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdPicOpenBt_pressed()"},
    {&MainWindow::staticMetaObject, Slot, "on_AlbumArtPicOpenBt_pressed()"},
    {&MainWindow::staticMetaObject, Slot, "on_SearchSongInfoBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_RightTab_currentChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdFileNameSourceCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdTrackSourceCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdArtworkSourceCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdPicTypeCmb_currentIndexChanged(int)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdFileNameCmb_currentTextChanged(const QString&)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdTrackCmb_currentTextChanged(const QString&)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdArtistCmb_currentTextChanged(const QString&)"},
    {&MainWindow::staticMetaObject, Slot, "on_MtEdTrackNumEd_textChanged(const QString&)"},
    {&MainWindow::staticMetaObject, Slot, "on_InFilesList_itemSelectionChanged()"},
    {&MainWindow::staticMetaObject, Slot, "on_EjectCD()"},
    {&MainWindow::staticMetaObject, Slot,
     "onCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)"},
    {&MainWindow::staticMetaObject, Slot, "onSelectDBMetadataEntry(qint32*, QList<TDomainAlbumData>&)"},
    {&MainWindow::staticMetaObject, Slot, "on_RippingErrorsBt_clicked()"},
    {&MainWindow::staticMetaObject, Slot, "on_ErrorTable_cellDoubleClicked(int, int)"},
    {&MainWindow::staticMetaObject, Slot, "onStartUpdate()"},
    {&MainWindow::staticMetaObject, Slot, "onResultInfoRequest(QString)"},
    {&MainWindow::staticMetaObject, Slot, "onResultVersionRequest(QString, QString, QString, QString)"},
    {&MainWindow::staticMetaObject, Slot, "onResultDownloadInstaller(QString, QString)"},
    {&MainWindow::staticMetaObject, Slot, "onDownloadUpdProgress(qint64, qint64, bool)"},
    {&MainWindow::staticMetaObject, Slot, "on_ToolsBt_clicked()"},
};

// Who the window connects to whom by name: sender, signal, receiver, slot.
enum class TParty { Worker, Check, Scanner, Group, Scan, Label, Download, Updater, Window };

// The connection type the window uses: workers of other threads queue, or
// block where they wait for the answer; objects of the window's thread
// connect directly (automatic).
struct TPair
{
    // Sender and Receiver are indexes into the array of objects in connectsByName. They may be
    // equal, as in the row where the worker delivers AppearDomainAlbumData to itself through its
    // own event queue.
    TParty Sender;
    // Holds the bare signature; the code digit that SIGNAL() would add is put on in the test.
    const char* Signal;
    TParty Receiver;
    // May take fewer arguments than the signal, as long as those it takes match from the left.
    // StartDownloadInstaller(bool) thus fits onStartDownloadInstaller(), and the bool is dropped.
    const char* Slot;
    // A row that names no type is queued: its arguments are copied and the slot runs later in the
    // receiver's thread. Signals with non-const reference arguments cannot use this default,
    // because such arguments cannot be copied into an event.
    Qt::ConnectionType Type = Qt::QueuedConnection;
};

// The emitting thread sleeps until the slot has returned. SelectDBMetadataEntry needs this: it
// hands over a pointer and a reference, which must stay valid while the window's slot uses them.
// Emitting over such a connection from the receiver's own thread would deadlock.
constexpr auto Blocking = Qt::BlockingQueuedConnection;
// Qt decides at each emission: a direct call if the receiver lives in the emitting thread,
// otherwise a queued one. For PictureUpdated, which passes a QImage by reference, the call has to
// be direct.
constexpr auto Automatic = Qt::AutoConnection;

// Each row is one connection, so a signal with two receivers' slots has two rows, as
// PictureUpdated has for the metadata picture and the album art. When adding a row, choose the
// type by the arguments and threads: leave it out for a queued delivery, and name Blocking or
// Automatic where the slot takes a non-const reference.
const TPair kPairs[] = {
    {TParty::Worker, "sigProcess(void *, int, long, int)", TParty::Window, "ExternalEvent(void*, int, long, int)"},
    {TParty::Worker, "sigMeasuredFile(TMeasurements)", TParty::Window, "onMeasuredFile(TMeasurements)", Blocking},
    {TParty::Worker, "ProgressClbk(qint64, qint64, QString)", TParty::Window,
     "onProgressClbk(qint64, qint64, QString)"},
    {TParty::Worker, "sigLowDiskSpace(bool, QString)", TParty::Window, "onLowDiskSpace(bool, QString)"},
    {TParty::Worker, "onMessage(QString, int, bool)", TParty::Window, "onMessage(QString, int, bool)"},
    {TParty::Worker, "onLogMessage(QString,QDateTime)", TParty::Window, "onLogMessage(QString, QDateTime)"},
    {TParty::Worker, "sigCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)", TParty::Window,
     "onCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)"},
    {TParty::Worker, "SelectDBMetadataEntry(qint32 *, QList<TDomainAlbumData> &)", TParty::Window,
     "onSelectDBMetadataEntry(qint32*, QList<TDomainAlbumData>&)", Blocking},
    {TParty::Worker, "AppearDomainAlbumData(const TDomainAlbumData&)", TParty::Worker,
     "onAppearDomainAlbumData(const TDomainAlbumData&)"},
    {TParty::Check, "Processing(int)", TParty::Window, "onCheckBeforeConvertProcessing(int)"},
    {TParty::Check, "FilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)", TParty::Window,
     "onFilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)"},
    {TParty::Scanner, "onLogMessage(QString, QDateTime)", TParty::Window, "onLogMessage(QString, QDateTime)"},
    {TParty::Scanner, "Processing(quint64)", TParty::Window, "Processing(quint64)"},
    {TParty::Scanner, "Processed(QString, QStringList, QStringList, bool)", TParty::Window,
     "Processed(QString, QStringList, QStringList, bool)"},
    {TParty::Group, "LogMessage(QString, QDateTime)", TParty::Window, "onLogMessage(QString, QDateTime)"},
    {TParty::Group, "sigLowDiskSpace(bool, QString)", TParty::Window, "onLowDiskSpace(bool, QString)"},
    {TParty::Scan, "LogMessage_sig(QString, QDateTime)", TParty::Window, "onLogMessage(QString, QDateTime)"},
    {TParty::Scan, "Scanned_sig()", TParty::Window, "onScanned()"},
    {TParty::Scan, "Scanned_progress_perc_sig(float)", TParty::Window, "Scanned_progress_perc_sig(float)"},
    {TParty::Label, "PictureUpdated(QImage &, QString)", TParty::Window,
     "MetadataPictureUpdated(QImage&, QString)", Automatic},
    {TParty::Label, "PictureUpdated(QImage &, QString)", TParty::Window,
     "AlbumArtPicUpdated(QImage&, QString)", Automatic},
    {TParty::Download, "DownloadFinished(bool, QString)", TParty::Window,
     "onDownloadFinished(bool, QString)", Automatic},
    {TParty::Download, "DownloadProgress(qint64, qint64)", TParty::Window,
     "onDownloadUpdProgress(qint64, qint64)", Automatic},
    {TParty::Download, "ErrorAppear(QString)", TParty::Window, "onDownloadErrorAppear(QString)", Automatic},
    {TParty::Updater, "ResultInfoRequest(QString)", TParty::Window, "onResultInfoRequest(QString)", Automatic},
    {TParty::Updater, "ResultVersionRequest(QString, QString, QString, QString)", TParty::Window,
     "onResultVersionRequest(QString, QString, QString, QString)", Automatic},
    {TParty::Updater, "ResultDownloadInstaller(QString, QString)", TParty::Window,
     "onResultDownloadInstaller(QString, QString)", Automatic},
    {TParty::Updater, "DownloadProgress(qint64, qint64, bool)", TParty::Window,
     "onDownloadUpdProgress(qint64, qint64, bool)", Automatic},
    {TParty::Updater, "LogMessage(QString, QDateTime)", TParty::Window, "onLogMessage(QString, QDateTime)", Automatic},
    {TParty::Window, "StartDownloadInstaller(bool)", TParty::Updater, "onStartDownloadInstaller()", Automatic},
};

} // namespace

// Qt Test stores column values by their meta type, so the types used as columns below are declared
// to it. The macro specialises a Qt template and therefore has to stand at global scope, outside
// the unnamed namespace, and before the class that uses the types.
Q_DECLARE_METATYPE(const QMetaObject*)
Q_DECLARE_METATYPE(QMetaMethod::MethodType)
Q_DECLARE_METATYPE(TParty)
Q_DECLARE_METATYPE(Qt::ConnectionType)

class TstAppSignatures : public QObject
{
    Q_OBJECT

private slots:
    void resolves_data()
    {
        // The column names and types must agree with the QFETCH lines in resolves, which look the
        // values up by variable name and check the type.
        QTest::addColumn<const QMetaObject*>("metaObject");
        QTest::addColumn<QMetaMethod::MethodType>("kind");
        QTest::addColumn<QByteArray>("signature");
        // Turns the table into rows named after class and signature, such as
        // "TConvThread::sigLowDiskSpace(bool, QString)", so a failure names the entry at once. The
        // signature is passed as an argument of the format, not as the format itself.
        for (const TSignature& s : kSignatures)
            QTest::addRow("%s::%s", s.Class->className(), s.Text) << s.Class << s.Kind << QByteArray(s.Text);
    }
    void resolves()
    {
        QFETCH(const QMetaObject*, metaObject);
        QFETCH(QMetaMethod::MethodType, kind);
        QFETCH(QByteArray, signature);
        // Removes needless spaces and reduces a const reference to the plain type, the form in
        // which the meta-object stores signatures. "on_DestDirEd_textChanged(const QString&)"
        // becomes "on_DestDirEd_textChanged(QString)", while in "PictureUpdated(QImage &,
        // QString)" the non-const reference stays and gives "PictureUpdated(QImage&,QString)".
        const QByteArray normalised = QMetaObject::normalizedSignature(signature.constData());
        // Both lookups return -1 when nothing matches. Otherwise the index counts inherited
        // methods too, so it can go straight to method().
        const int index = kind == QMetaMethod::Signal ? metaObject->indexOfSignal(normalised.constData())
                                                      : metaObject->indexOfSlot(normalised.constData());
        // Must come before method(index), which has no method to give for -1. The message is the
        // normalised text, the very string that was searched for.
        QVERIFY2(index >= 0, normalised.constData());
        const QMetaMethod method = metaObject->method(index);
        QCOMPARE(method.methodType(), kind);
        // Every argument passed by value is known to the meta-type system,
        // so a queued delivery can copy it. Arguments by reference are only
        // ever delivered directly or through a blocking connection, which
        // copies nothing.
        for (int i = 0; i < method.parameterCount(); ++i) {
            // Const references have already become plain types, so what still ends in an ampersand
            // is a non-const reference. For PictureUpdated argument 0, the QImage&, is skipped and
            // argument 1, the QString, is checked.
            if (method.parameterTypes().at(i).endsWith('&'))
                continue;
            // An unknown type would otherwise show up only when a queued connection is made. The
            // argument number in the message counts from 0.
            QVERIFY2(method.parameterMetaType(i).isValid(),
                     qPrintable(QStringLiteral("argument %1 of %2").arg(i).arg(QString::fromLatin1(normalised))));
        }
    }

    void connectsByName_data()
    {
        // As in resolves_data, these names have to match the variables fetched in connectsByName.
        QTest::addColumn<TParty>("sender");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<TParty>("receiver");
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<Qt::ConnectionType>("type");
        // The texts are copied into byte arrays as written; normalising is left to the test. The
        // type is passed on for the default rows too, where it is QueuedConnection.
        for (const TPair& p : kPairs)
            QTest::addRow("%s -> %s", p.Signal, p.Slot) << p.Sender << QByteArray(p.Signal) << p.Receiver
                                                       << QByteArray(p.Slot) << p.Type;
    }
    // Builds the full set of objects anew for each row, although a row uses at most two of them.
    // No connection from one row can therefore affect the next: it ends when the objects are
    // destroyed at the end of the function.
    void connectsByName()
    {
        QFETCH(TParty, sender);
        QFETCH(QByteArray, signal);
        QFETCH(TParty, receiver);
        QFETCH(QByteArray, slot);
        QFETCH(Qt::ConnectionType, type);
        // Locals are destroyed in reverse order. The manager and the window are declared first so
        // that they outlive the download and the updater, which are given pointers to both.
        QNetworkAccessManager manager;
        MainWindow window;
        TConvThread worker;
        TCheckBeforeConvert check(nullptr);
        TDirFileScaner scanner(nullptr);
        ConvertInputGroup group(nullptr);
        TScanMetaData scan(nullptr);
        QDragAndDropLabel label(nullptr);
        TDownloadFile download(&manager, &window);
        TUpdater updater(&manager, &window);
        // The order must be that of TParty, whose values serve as indexes: Worker is 0 and Window
        // is 8. A new party needs an entry at the same place in both, since nothing checks the
        // index and a shifted entry would connect the wrong object.
        QObject* const parties[] = {&worker, &check, &scanner, &group, &scan, &label, &download, &updater, &window};
        // SIGNAL() and SLOT() put "2" and "1" before the signature.
        const QByteArray signalText = "2" + QMetaObject::normalizedSignature(signal.constData());
        // For onMessage(QString, int, bool) this gives "1onMessage(QString,int,bool)".
        // QObject::connect reads the leading digit to tell slots from signals and rejects a signal
        // text without its "2".
        const QByteArray slotText = "1" + QMetaObject::normalizedSignature(slot.constData());
        // The returned connection converts to false when a signature is missing, when the
        // arguments do not fit each other, or when a queued argument has an unknown type. Nothing
        // is emitted here, so the blocking rows can be connected although sender and receiver
        // share the test's thread.
        QVERIFY(QObject::connect(parties[int(sender)], signalText.constData(), parties[int(receiver)],
                                 slotText.constData(), type));
    }
};

// The class carries Q_OBJECT and is defined in a source file, so its generated moc code is
// included below, where the definition is already visible.
TARNWELL_GUI_TEST_MAIN(TstAppSignatures)
#include "tst_app_signatures.moc"
