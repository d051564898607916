/*
 * Installs a downloaded file and then moves the codec queue on. Unarchive makes the install folder
 * and either copies a bare program into it or starts the archiver, whose end reaches
 * EndArchiverRun through the process signals. EndArchiverRun queues EndUnArchiving, where all
 * paths meet: it may call Unarchive once more for the inner archive of a gz file, otherwise it
 * finds the program, updates the tables, cleans up, resets the members and starts the next offer.
 * mDownloadOk and mCodecInstallBroken tell it how far the earlier steps got, so they must be set
 * before it is called.
 */
#include "app/window/mainwindow.h"

#include "app/codecs/codecdownload.h"
#include "app/codecs/necessarycodecs.h"
#include "app/control/cachefolder.h"
#include "app/window/qmessageboxcustom.h"
#include "engine/process/commandline.h"
#include "engine/process/programpath.h"
#include "platform/programallowance.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>

// Installing a verified download. Everything of one installation goes into
// a fresh folder, InstallCodecsDir/<codec>/<time stamp>, and the program is
// taken from there only: an older copy, another codec's file of that name or
// a link out of the folder is never installed. The folder of an older
// installation of the codec is removed once the new one is in the tables.

namespace {

// Has to match the names FreshInstallFolder makes: eight digits, a hyphen, nine digits and perhaps
// a counter such as "-1". If the two drift apart, older installations are no longer removed. The
// anchors keep folders with other names out of the removal.
const QRegularExpression& InstallStampPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}-\\d{9}(-\\d+)?$"));
    return pattern;
}

// The stamp goes down to milliseconds; if the name is taken all the same, "-1", "-2" and so on are
// tried until one is free. Missing parent folders are created too. An empty result means the
// folder could not be made.
QString FreshInstallFolder(const QString& codecFolder)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString folder = codecFolder + QLatin1Char('/') + stamp;
    for (int i = 1; QFileInfo::exists(folder); ++i)
        folder = codecFolder + QLatin1Char('/') + stamp + QLatin1Char('-') + QString::number(i);
    return QDir().mkpath(folder) ? folder : QString();
}

// Reduces a table's program path to its file name, with either kind of slash: "tools\enc\enc.exe"
// gives "enc.exe". Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole name is
// kept.
QString ExpectedProgramName(const QString& exeName)
{
    QString name = exeName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Returns false only when the archiver is not there. True does not mean success: the run may have
// failed already or may still be going on, and the outcome is settled in EndUnArchiving, which
// each early return calls itself.
bool MainWindow::Unarchive(QString Folder, QString File)
{
    Q_UNUSED(Folder);
    const QFileInfo downloaded(File);
    if (downloaded.exists())
        LogCodecLine(QStringLiteral("Downloaded file \"") + File + QStringLiteral("\" exists (")
                     + QString::number(downloaded.size()) + QStringLiteral(" bytes)"));
    else
        LogCodecLine(QStringLiteral("Downloaded file \"") + File + QStringLiteral("\" Error: don't exists"));

    // The second stage of a gz archive unpacks into the folder of the first.
    if (!mGzSecondStageDone) {
        // Without a configured folder the codecs go below the data location.
        const QString root = mSettings.InstallCodecsDir.isEmpty() ? GetDataLocationPath() : mSettings.InstallCodecsDir;
        mCodecInstallFolder = FreshInstallFolder(root + QLatin1Char('/') + CodecFolderBaseName(mCodecExePath));
        if (mCodecInstallFolder.isEmpty()) {
            LogCodecLine(QStringLiteral("Error: cannot make a folder for the codec in ") + root);
            // Keeps EndUnArchiving from searching for a program, as there is no folder to search.
            mCodecInstallBroken = true;
            EndUnArchiving();
            return true;
        }
    }

    switch (CodecFileKind(File)) {
    case TCodecFileKind::Program: {
        // The download is the program itself: it takes the name the tables
        // give it.
        const QString target = mCodecInstallFolder + QLatin1Char('/') + ExpectedProgramName(mCodecExePath);
        LogCodecLine(QStringLiteral("Target codec path \"") + target + QLatin1Char('"'));
        // The result is only logged. EndUnArchiving judges by whether it finds the program in the
        // install folder.
        const bool copied = QFile::copy(File, target);
        LogCodecLine(QStringLiteral("Copy codec ") + (copied ? QStringLiteral("OK") : QStringLiteral("err")));
        EndUnArchiving();
        return true;
    }
    case TCodecFileKind::Other:
        // Nothing was put into the fresh folder, so EndUnArchiving reports a failed installation.
        LogCodecLine(QStringLiteral("Error: neither a program nor an archive: ") + File);
        EndUnArchiving();
        return true;
    case TCodecFileKind::Archive:
        break;
    }

    // Only the last suffix counts: "enc.tar.gz" asks for a second stage, "enc.tgz" does not. In
    // the second stage mGzSecondStageDone is already true, so the request is dropped and a gz
    // inside a gz is not followed further.
    if (!mGzSecondStageDone && downloaded.suffix().compare(QLatin1String("gz"), Qt::CaseInsensitive) == 0) {
        mGzArchiveFile = File;
        mGzTargetDir = mCodecInstallFolder;
        mGzSecondStage = true;
    } else {
        mGzSecondStage = false;
    }

    const QString appDir = QCoreApplication::applicationDirPath();
    const QString archiver = ResolveProgramPath(mSettings.UnarchiverPath, appDir);
    const bool present = QFileInfo(archiver).isFile();
    LogCodecLine(QStringLiteral("Unarchiver \"") + archiver + QLatin1Char('"')
                 + (present ? QStringLiteral("OK") : QStringLiteral("no exists")));
    if (!present) {
        LogCodecLine(QStringLiteral("File do not exists (") + QFileInfo(archiver).absoluteFilePath() + QLatin1Char(')'));
        // Set before EndUnArchiving, which then neither tries a second stage nor looks for the
        // program.
        mCodecInstallBroken = true;
        ShowArchiverFailure(tr("The archiver %1 does not exist.").arg(archiver));
        EndUnArchiving();
        return false;
    }

    TCommandMacros macros;
    macros.Set(QStringLiteral("%inputfile%"), File);
    macros.Set(QStringLiteral("%codecinstalldir%"), mCodecInstallFolder);
    // Each element reaches the archiver as one argument, spaces included, because QProcess starts
    // it without a shell. The joined text below is for the log only.
    const QStringList arguments = FillCommandTemplate(mSettings.UnarchiverParams, macros);
    LogCodecLine(QStringLiteral("Unarchive codec"));
    LogCodecLine(QLatin1Char('"') + archiver + QStringLiteral("\" ") + arguments.join(QLatin1Char(' ')));

    // The same process object serves every run, so whatever it still runs is ended before it is
    // set up again.
    mProcess.close();
    mProcess.waitForFinished(10000);
    mProcess.setReadChannel(QProcess::StandardOutput);
    // Without these two calls a second run would connect everything again, and each slot would be
    // called twice for one signal.
    disconnect(&mProcess, nullptr, this, nullptr);
    disconnect(&mProcess, nullptr, &mProcess, nullptr);
    connect(&mProcess, &QProcess::readyReadStandardOutput, &mProcess, &TQCustomProcess::readyReadStandardOutputSlot,
            Qt::DirectConnection);
    connect(&mProcess, &QProcess::readyReadStandardError, &mProcess, &TQCustomProcess::readyReadStandardErrorSlot,
            Qt::DirectConnection);
    connect(&mProcess, &QProcess::finished, this, &MainWindow::onUnarchiveFinished, Qt::DirectConnection);
    connect(&mProcess, &QProcess::errorOccurred, this, &MainWindow::onUnarchiveErrorOccurred, Qt::DirectConnection);
    // Queued, so the window logs the text from its event loop and not inside the process's own
    // signal.
    connect(&mProcess, &TQCustomProcess::ReadyReadStandardOutputSig, this, &MainWindow::onUnarchiveCatchConsoleStdOut,
            Qt::QueuedConnection);
    connect(&mProcess, &TQCustomProcess::ReadyReadStandardErrorSig, this, &MainWindow::onUnarchiveCatchConsoleErrOut,
            Qt::QueuedConnection);

    mUnarchivedFile = File;
    // Must be true before the start, because EndArchiverRun ignores an end that comes while it is
    // false, and a failed start would then leave the installation hanging.
    mCodecUnpacking = true;
    mUnarchiveTimer.setSingleShot(true);
    // Drops the handler of an earlier run, which would otherwise fire along with the new one.
    mUnarchiveTimer.disconnect(this);
    connect(&mUnarchiveTimer, &QTimer::timeout, this, [this] {
        if (!mCodecUnpacking)
            return;
        LogCodecLine(QStringLiteral("Error: the archiver did not end within %1 s and was stopped")
                         .arg(mUnarchiveLimitMs / 1000));
        // Only stops the process. The kill comes back as a crash through the process signals, and
        // that ends the run in the usual way.
        mProcess.kill();
    });
    mUnarchiveTimer.start(mUnarchiveLimitMs);
    mProcess.setWorkingDirectory(GetCachPath());
    mProcess.start(archiver, arguments, QIODevice::ReadWrite);
    return true;
}

// A failure is only logged here; EndUnArchiving tests for itself whether the file can be run.
void MainWindow::AddAppException(QString FilePath, QWidget* Parent)
{
    Q_UNUSED(Parent);
    if (AllowDownloadedProgram(FilePath))
        LogCodecLine(QStringLiteral("Codec program ready: ") + FilePath);
    else
        LogCodecLine(QStringLiteral("Error: Codec program cannot be made executable: ") + FilePath);
}

// Reason is escaped because it can hold a file path, while the advice is markup of our own and is
// added as it is.
void MainWindow::ShowArchiverFailure(const QString& Reason, bool SuggestPackage)
{
    // An archiver that ran and failed (a full disk, a damaged archive) is
    // there already: naming the package would send the user the wrong way.
    const QString advice = SuggestPackage ? tr("<br />The codec cannot be unpacked. Install the Debian package "
                                               "p7zip-full (apt install p7zip-full).")
                                          : tr("<br />The codec was not installed; an older installation of it "
                                               "is kept.");
    QMessageBoxCustom box(QMessageBox::Critical, tr("Error"), Reason.toHtmlEscaped() + advice, QMessageBox::Ok,
                          nullptr);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

// The archiver's end, however it came: once per run.
void MainWindow::EndArchiverRun(bool Broken, const QString& Reason, bool SuggestPackage)
{
    // A crash arrives as both errorOccurred and finished. The first call clears the flag and the
    // second returns here, so EndUnArchiving is queued once for each run.
    if (!mCodecUnpacking)
        return;
    mCodecUnpacking = false;
    mUnarchiveTimer.stop();
    mProcess.DrainAll();
    if (Broken) {
        mCodecInstallBroken = true;
        LogCodecLine(QStringLiteral("Error: ") + Reason);
    }
    // Not inside the process's own signal: the box runs an event loop, and
    // the end may start the archiver again.
    QMetaObject::invokeMethod(
        this,
        [this, Broken, Reason, SuggestPackage] {
            if (Broken)
                ShowArchiverFailure(Reason, SuggestPackage);
            EndUnArchiving();
        },
        Qt::QueuedConnection);
}

// The exit status is tested first because the exit code has a meaning only after a normal exit.
void MainWindow::onUnarchiveFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    LogCodecLine(QStringLiteral("Unarchiver ended with code ") + QString::number(exitCode));
    if (exitStatus != QProcess::NormalExit)
        EndArchiverRun(true, tr("The archiver %1 ended abnormally.").arg(mProcess.program()));
    else if (exitCode != 0)
        // 7z ends with 2 on a full disk or a damaged archive and leaves the
        // pieces it wrote: what lies in the fresh folder is not the program.
        EndArchiverRun(true, tr("The archiver %1 ended with code %2: the unpacking failed.")
                                 .arg(mProcess.program())
                                 .arg(exitCode),
                       false);
    else
        EndArchiverRun(false, QString());
}

// After a failed start QProcess sends no finished signal, so this is the only end of such a run.
// Errors other than these two are ignored, and the run then ends with finished, if need be after
// the timer's kill.
void MainWindow::onUnarchiveErrorOccurred(QProcess::ProcessError error)
{
    // A crash is followed by finished as well; the first end counts.
    if (error == QProcess::FailedToStart)
        EndArchiverRun(true, tr("The archiver %1 could not be started.").arg(mProcess.program()));
    else if (error == QProcess::Crashed)
        EndArchiverRun(true, tr("The archiver %1 ended abnormally.").arg(mProcess.program()));
}

void MainWindow::onUnarchiveCatchConsoleStdOut(QString Mess)
{
    LogCodecLine(Mess);
}

void MainWindow::onUnarchiveCatchConsoleErrOut(QString Mess)
{
    LogCodecLine(Mess);
}

// Also called for failed downloads: mDownloadOk is then false, and only the cleaning up, the reset
// and the next offer remain. The order matters: installing needs the members, the reset clears
// them, and the next offer can start only after the reset.
void MainWindow::EndUnArchiving()
{
    LogCodecLine(QStringLiteral("EndArchiving"));
    LogCodecLine((mDownloadOk ? QStringLiteral("Download Finihed OK ") : QStringLiteral("Download Finihed error "))
                 + mCodecExePath);
    const QString name = ExpectedProgramName(mCodecExePath);
    bool installed = false;
    if (mDownloadOk && !mCodecExePath.isEmpty()) {
        // A gz archive holds the real archive: it is unpacked once more, and
        // only once, whatever it holds.
        if (mGzSecondStage && !mGzSecondStageDone && !mCodecInstallBroken
            && QFileInfo(mGzArchiveFile).suffix().compare(QLatin1String("gz"), Qt::CaseInsensitive) == 0) {
            // Set before Unarchive is called, which reads it to stay in the same install folder.
            mGzSecondStageDone = true;
            mGzSecondStage = false;
            // The inner archive is named by the gz header or, without one,
            // by the download's name less ".gz": whatever the first stage
            // wrote, when it wrote one file.
            QString inner = mGzTargetDir + QLatin1Char('/') + QFileInfo(mGzArchiveFile).completeBaseName();
            // For "enc.tar.gz" the expected name is "enc.tar". If that is missing and the stage
            // wrote exactly one file, that file is taken; with several files the choice would be a
            // guess, so none is made.
            const QStringList written = QDir(mGzTargetDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
            if (!QFileInfo::exists(inner) && written.size() == 1)
                inner = mGzTargetDir + QLatin1Char('/') + written.first();
            LogCodecLine(QStringLiteral("UnArchiving ") + inner);
            // A link is not followed. If the inner file is not an archive, for example the bare
            // program, control goes on to the search below.
            if (QFileInfo(inner).isFile() && !QFileInfo(inner).isSymLink()
                && CodecFileKind(inner) == TCodecFileKind::Archive) {
                // Returns without resetting anything: the second stage needs these members, and
                // this method runs again when that stage ends.
                Unarchive(GetCachPath(), inner);
                return;
            }
        }
        LogCodecLine(QStringLiteral("CodecExeName ") + name);
        const QString found =
            mCodecInstallBroken ? QString() : FindProgramInFolder(mCodecInstallFolder, name);
        if (!found.isEmpty()) {
            LogCodecLine(QStringLiteral("Unpacked CodecExePath ") + found);
            AddAppException(found, this);
            // Read from the file after AddAppException, so a program that could not be made
            // executable counts as not installed.
            installed = QFileInfo(found).isExecutable();
        }
        if (!installed) {
            LogCodecLine(QStringLiteral("Error: Installing failed ") + name);
        } else {
            QList<TAdditionalExtensions> out = mAddExtensionsOut;
            QList<TAdditionalExtensions> in = mAddExtensionsIn;
            bool saved = true;
            // The column follows the kind found when the download began. Every entry that names
            // the old program gets the new path, so one download can serve several formats, for
            // reading as well as writing.
            if (!mDownloadForMetaWriter) {
                for (TAdditionalExtensions& entry : out)
                    if (entry.ExeName == mCodecExePath) {
                        LogCodecLine(QStringLiteral("Replaced OUT codec ") + entry.NameExtensionDisplayed);
                        entry.ExeName = found;
                    }
                for (TAdditionalExtensions& entry : in)
                    if (entry.ExeName == mCodecExePath) {
                        LogCodecLine(QStringLiteral("Replaced IN codec ") + entry.NameExtensionDisplayed);
                        entry.ExeName = found;
                    }
                saved = AdditionalExtentionsOutSave(out, QString());
                // The call stands before "&& saved" so that the input table is written even when
                // saving the output table failed.
                saved = AdditionalExtentionsInSave(in, QString()) && saved;
                CheckCodecsForDownloading();
            } else {
                for (TAdditionalExtensions& entry : out)
                    if (entry.MetaWriterExeName == mCodecExePath) {
                        LogCodecLine(QStringLiteral("Replaced MetaWriter ") + entry.NameExtensionDisplayed
                                     + QStringLiteral(" | ") + found);
                        entry.MetaWriterExeName = found;
                    }
                saved = AdditionalExtentionsOutSave(out, QString());
                // The pending writer is the one just installed; left set, these members would have
                // it considered again at the end of this method.
                mNeedMetaWriterDownload = false;
                mMetaWriterDownloadStarted = false;
                mMetaWriterExePath.clear();
                mMetaWriterDownloadURL.clear();
            }
            if (!saved) {
                QMessageBoxCustom box(QMessageBox::Critical, tr("Error"),
                                      tr("The codec was installed, but the codec tables could not be saved: see "
                                         "the log."),
                                      QMessageBox::Ok, nullptr);
                box.exec();
            }
            // Older installations of this codec are no longer named by the
            // tables.
            const QDir codecFolder(QFileInfo(mCodecInstallFolder).absolutePath());
            // Folders whose names are not install stamps stay, and so does the one just filled.
            for (const QString& old : codecFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (InstallStampPattern().match(old).hasMatch()
                    && codecFolder.absoluteFilePath(old) != QFileInfo(mCodecInstallFolder).absoluteFilePath())
                    TCacheFolder::RemoveTree(codecFolder.absoluteFilePath(old));
        }
        // A failed installation takes only its own folder with it; the tables have not been
        // changed at this point.
        if (!installed && !mCodecInstallFolder.isEmpty())
            TCacheFolder::RemoveTree(mCodecInstallFolder);
    }

    // The download is ours to delete in every outcome.
    const QString cache = GetCachPath();
    // Only files below the cache folder are deleted. The added slash matters: without it a
    // neighbour such as "cache2" would pass as part of "cache".
    for (const QString& file : {mCodecDownloadFile, mGzArchiveFile})
        if (!file.isEmpty() && !cache.isEmpty() && QFileInfo(file).absoluteFilePath().startsWith(cache + QLatin1Char('/')))
            QFile::remove(file);

    // After a failed download the label keeps the status that EndCodecDownloadFailed put there.
    if (mDownloadOk) {
        const QString status = installed ? tr("Installation complete ") + name : tr("Installation failed ") + name;
        mpLabel->setText(status);
        mpLabel->setToolTip(status);
        LogCodecLine(status);
    }
    // Worked out before the reset, because mCodecExePath is cleared just below.
    const bool needDff = installed && mCodecExePath.contains(QLatin1String("sacd_extract")) && !DFFInDecoderExists();

    mDownloadErrorReported = false;
    mDownloadOk = false;
    mCodecExePath.clear();
    mCodecDownloadFile.clear();
    mUnarchivedFile.clear();
    mGzArchiveFile.clear();
    mGzTargetDir.clear();
    mGzSecondStage = false;
    mGzSecondStageDone = false;
    mCodecInstallBroken = false;
    mCodecInstallFolder.clear();
    mDownloadForMetaWriter = false;
    // Must be false before the next offer, because StartDownloadCodec returns at once while it is
    // true.
    mCodecDownloadRunning = false;
    setEnableControlsForCodecsDownload(true);

    if (needDff) {
        LogCodecLine(QStringLiteral("Check necessary downloading codecs 3 - beg"));
        QStringList names, programs, urls, messages;
        if (NecessaryDownloadingCodecsIn(names, programs, urls, messages, {QStringLiteral("*.dff")}, mCodecsToDownload,
                                         mAddExtensionsIn, [this](const QString& line) { LogCodecLine(line); })) {
            LogCodecLine(QStringLiteral("Found necessary of DFF decoder"));
            // An address already queued is not added twice. The four lists run in parallel, one
            // offer per index, so each must be extended at the same end; putting the decoder in
            // front makes it the next offer.
            if (!mCodecDownloadURLs.contains(urls.first())) {
                LogCodecLine(QStringLiteral("Add DFF decoder for download"));
                mCodecDownloadNames.prepend(names.first());
                mCodecDownloadPrograms.prepend(programs.first());
                mCodecDownloadURLs.prepend(urls.first());
                mCodecDownloadMessages.prepend(messages.first());
            }
            LogCodecLine(QStringLiteral("Need start downloading codec 3 ") + mCodecDownloadNames.value(0)
                         + QStringLiteral(" | ") + mCodecDownloadPrograms.value(0));
            StartNextQueuedCodec();
        }
        LogCodecLine(QStringLiteral("Check necessary downloading codecs 3 - end"));
    } else {
        LogCodecLine(QStringLiteral("Need download codec more - beg"));
        // An empty queue starts nothing, which leaves room for the metadata writer below.
        if (!mCodecDownloadPrograms.isEmpty()) {
            LogCodecLine(QStringLiteral("Need download codec more URL =") + mCodecDownloadURLs.value(0));
            StartNextQueuedCodec();
        }
        LogCodecLine(QStringLiteral("Need download codec more - end"));
    }

    // A pending metadata writer is offered when nothing else was started;
    // otherwise it waits for the end of that installation.
    if (mNeedMetaWriterDownload && !mMetaWriterDownloadURL.isEmpty() && !mMetaWriterExePath.isEmpty()) {
        // mMetaWriterDownloadStarted is raised before the call and stays up when the download or
        // installation fails, so a failed writer is not offered again from here.
        if (!mMetaWriterDownloadStarted && !mCodecDownloadRunning) {
            mMetaWriterDownloadStarted = true;
            LogCodecLine(QStringLiteral("Need start downloading meta writer ") + mMetaWriterDownloadURL);
            StartDownloadCodec(QStringLiteral("MetaWriter"), mMetaWriterExePath, mMetaWriterDownloadURL, QString());
        }
    } else {
        // Without both an address and a program there is nothing to offer, so a half-filled
        // request is dropped whole.
        mNeedMetaWriterDownload = false;
        mMetaWriterDownloadStarted = false;
        mMetaWriterExePath.clear();
        mMetaWriterDownloadURL.clear();
    }
}
