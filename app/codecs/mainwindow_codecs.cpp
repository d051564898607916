/*
 * Keeps the window's two codec tables, mAddExtensionsIn and mAddExtensionsOut, in step with their
 * ini files and with the widgets built over them. LoadAddOutExtentions reads both tables and
 * rebuilds the format list and menu, so that a row of the list is also an index into the output
 * table. A reset deletes an ini file and raises a flag that makes the next save of that table do
 * nothing, so the old table is not written back. The decoder checks fill mCodecsToDownload, while
 * StartNextQueuedCodec works through four separate parallel queues.
 */
#include "app/window/mainwindow.h"

#include "app/codecs/codectables.h"
#include "app/codecs/necessarycodecs.h"
#include "app/window/qmessageboxcustom.h"
#include "containers/filework.h"
#include "engine/records/bitdepthcaptions.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QUrl>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

// The codec tables as the window holds them: the table files, the
// output-format list and menu built over the output table, the decoder
// lookups and the resets. The files are read and written by the core
// functions of codectables.h.

namespace {

// The formats the program writes itself, at the head of the output table.
const char* const kNativeOutFormats[] = {"WAV", "FLAC", "AIFF", "AIF", "RF64", "DSF"};
constexpr int kNativeOutCount = 6;

} // namespace

QString MainWindow::GetExtOutIniFileNameObsolete()
{
    return GetDataLocationPath() + QStringLiteral("/extentions_out.ini");
}

QString MainWindow::GetExtOutIniFileName()
{
    return GetDataLocationPath() + QStringLiteral("/extensions_out.ini");
}

QString MainWindow::GetExtOutIniTemplateFileName()
{
    return QStringLiteral(":/templates/extensions_out.ini");
}

QString MainWindow::GetExtInIniFileName()
{
    return GetDataLocationPath() + QStringLiteral("/extensions_in.ini");
}

QString MainWindow::GetExtInIniTemplateFileName()
{
    return QStringLiteral(":/templates/extensions_in.ini");
}

// An empty InPath selects the default input table file. The order matters: the choices are noted
// before the list is cleared, the native names go in first, and the output table is given as many
// blank entries before its file is read. Row i of the list then stands for entry i of the table:
// with two further codecs the table has 8 entries, and rows 6 and 7 show them.
void MainWindow::LoadAddOutExtentions(bool Reload, QString InPath, QString OutPath)
{
    Q_UNUSED(OutPath);
    // After the settings dialog the output choices survive the rebuild, as
    // they do for the constructor and a language change (whose callers
    // restore them themselves).
    const int format = ui->OutFormatCmb->currentIndex();
    const int rate = ui->FreqDiskrCmb->currentIndex();
    const int bits = ui->OutBitCmb->currentIndex();

    AdditionalExtentionsInRead(mAddExtensionsIn, InPath);
    mAddExtensionsOut.clear();

    // Clearing the list and adding its first item both move the current index, which makes the
    // combo box emit its change signal; the flag is up during that time. Items appended later
    // leave the current row at 0.
    mSettingsLocked = true;
    ui->OutFormatCmb->clear();
    for (const char* native : kNativeOutFormats)
        ui->OutFormatCmb->addItem(QString::fromLatin1(native));
    mSettingsLocked = false;
    // Blank entries stand in for the native formats, so that table indices and list rows agree.
    mAddExtensionsOut = QList<TAdditionalExtensions>(ui->OutFormatCmb->count());
    AdditionalExtentionsOutRead(mAddExtensionsOut, QString());
    for (qsizetype i = ui->OutFormatCmb->count(); i < mAddExtensionsOut.size(); ++i)
        ui->OutFormatCmb->addItem(mAddExtensionsOut.at(i).NameExtensionDisplayed);

    // The actions belong to the action group, not to the menu, so clear() only takes them out;
    // they are destroyed with the old group below.
    if (mMenuFormat)
        mMenuFormat->clear();
    if (mFormatActionGroup) {
        mFormatActionGroup->disconnect();
        // Deletion waits for the event loop, so a rebuild reached from the signal of one of these
        // actions does not destroy its sender.
        mFormatActionGroup->deleteLater();
    }
    mFormatActionGroup = new QActionGroup(this);
    mFormatActionGroup->setExclusive(true);
    for (int i = 0; i < ui->OutFormatCmb->count(); ++i) {
        QAction* action = mFormatActionGroup->addAction(ui->OutFormatCmb->itemText(i));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &MainWindow::on_FileFormatMenu);
        if (mMenuFormat)
            mMenuFormat->addAction(action);
    }
    OutBitAssignMenu();
    FreqDiskrMenu();

    if (Reload) {
        // A saved row may be gone after the rebuild, or be -1 for an empty list; both fall back to
        // row 0. With 7 rows now present, a saved 7 gives 0 and a saved 6 is kept.
        const auto inRange = [](int index, const QComboBox* combo) {
            return index >= 0 && index < combo->count() ? index : 0;
        };
        ui->OutFormatCmb->setCurrentIndex(inRange(format, ui->OutFormatCmb));
        ui->FreqDiskrCmb->setCurrentIndex(inRange(rate, ui->FreqDiskrCmb));
        ui->OutBitCmb->setCurrentIndex(inRange(bits, ui->OutBitCmb));
    }
}

// The menu action and the list row are tied by their text alone, so both must show the same
// caption, letter case included. Called other than through an action's signal, it does nothing.
void MainWindow::on_FileFormatMenu()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const int item = ui->OutFormatCmb->findText(action->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        ui->OutFormatCmb->setCurrentIndex(item);
}

void MainWindow::LogCodecLine(const QString& Line)
{
    onLogMessage(Line, QDateTime::currentDateTime());
}

// Replaces the whole list of missing decoders, including extensions that were taken out of it
// after an earlier check.
void MainWindow::CheckCodecsForDownloading()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    LogCodecLine(QStringLiteral("App path \"") + appDir + QLatin1Char('"'));
    mCodecsToDownload = MissingDecoders(mAddExtensionsIn, appDir, [this](const QString& line) { LogCodecLine(line); });
}

// Narrows mCodecsToDownload to this one question: afterwards it is empty or holds just "dff". The
// full list comes back with CheckCodecsForDownloading. One "dff" entry with an existing program is
// enough, even if another such entry lacks its program.
bool MainWindow::DFFInDecoderExists()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    LogCodecLine(QStringLiteral("App path \"") + appDir + QLatin1Char('"'));
    mCodecsToDownload.clear();
    for (const TAdditionalExtensions& entry : mAddExtensionsIn)
        if (entry.NameExtension.toLower() == QLatin1String("dff") && CodecProgramExists(entry.ExeName, appDir))
            return true;
    mCodecsToDownload.append(QStringLiteral("dff"));
    return false;
}

// Starts one codec per call and takes the head of all four queues together, so that they stay
// aligned. The names decide whether anything is left; a shorter companion queue yields an empty
// string instead of stopping the download.
void MainWindow::StartNextQueuedCodec()
{
    if (mCodecDownloadNames.isEmpty())
        return;
    const QString name = mCodecDownloadNames.takeFirst();
    const QString program = mCodecDownloadPrograms.isEmpty() ? QString() : mCodecDownloadPrograms.takeFirst();
    const QString url = mCodecDownloadURLs.isEmpty() ? QString() : mCodecDownloadURLs.takeFirst();
    const QString message = mCodecDownloadMessages.isEmpty() ? QString() : mCodecDownloadMessages.takeFirst();
    StartDownloadCodec(name, program, url, message);
}

bool MainWindow::AdditionalExtentionsOutSave(QList<TAdditionalExtensions>& List, QString Path)
{
    // The flag swallows exactly one save and reports success. Without it the table still in memory
    // would recreate the file that the reset deleted.
    if (mExtOutModified) {
        // The table was reset: its template comes back at the next start.
        mExtOutModified = false;
        return true;
    }
    // The window adopts the table before writing, so a failed write still leaves the new entries
    // in use for this session.
    mAddExtensionsOut = List;
    const QString path = Path.isEmpty() ? GetExtOutIniFileName() : Path;
    QString error;
    if (SaveOutputCodecTable(path, List, &error))
        return true;
    onLogMessage(QStringLiteral("Error: Output codec table not saved: ") + error, QDateTime::currentDateTime());
    return false;
}

// Follows the same steps as the output save, with its own flag: one save after a reset is skipped,
// and otherwise the table is adopted first and then written.
bool MainWindow::AdditionalExtentionsInSave(QList<TAdditionalExtensions>& List, QString Path)
{
    if (mExtInModified) {
        mExtInModified = false;
        return true;
    }
    mAddExtensionsIn = List;
    const QString path = Path.isEmpty() ? GetExtInIniFileName() : Path;
    QString error;
    if (SaveInputCodecTable(path, List, &error))
        return true;
    onLogMessage(QStringLiteral("Error: Input codec table not saved: ") + error, QDateTime::currentDateTime());
    return false;
}

bool MainWindow::AdditionalExtentionsOutRead(QList<TAdditionalExtensions>& List, QString Path)
{
    ReadOutputCodecTable(Path.isEmpty() ? GetExtOutIniFileName() : Path, AsInputText(), List);
    return true;
}

// Replaces List as a whole, then hands each ISO program found in the table to the settings
// defaults. The result is true in every case, so it says nothing about whether the file could be
// read.
bool MainWindow::AdditionalExtentionsInRead(QList<TAdditionalExtensions>& List, QString Path)
{
    QStringList isoPrograms;
    List = ReadInputCodecTable(Path.isEmpty() ? GetExtInIniFileName() : Path, &isoPrograms);
    for (const QString& program : isoPrograms)
        CreateISO1bitCUEParams(program);
    return true;
}

bool MainWindow::CreateISO1bitCUEParams(QString ExePath)
{
    ApplyIsoProgramDefaults(ExePath, mSettings.ISO1bitForceStereoKey, mSettings.ISO1bitForceMltChKey);
    return true;
}

// Entry is left untouched when Index is out of range, which covers the -1 of
// GetIndexOfAdditionalExtensionIn.
bool MainWindow::GetAdditionalExtensionParams(TAdditionalExtensions& Entry, int Index)
{
    if (Index < 0 || Index >= mAddExtensionsIn.size())
        return false;
    Entry = mAddExtensionsIn.at(Index);
    return true;
}

void MainWindow::GetAdditionalExtentionsIn(QList<TAdditionalExtensions>& List)
{
    List = mAddExtensionsIn;
}

void MainWindow::setEnableControlsForCodecsDownload(bool Enabled)
{
    setEnableControls(Enabled);
    ui->StartBt->setEnabled(Enabled);
}

bool MainWindow::ResetAdditionalExtentionsIn()
{
    // The flag goes up before the file is deleted, so a save that follows finds it raised.
    mExtInModified = true;
    return SafeDeleteFile(GetDataLocationPath(), GetExtInIniFileName());
}

bool MainWindow::ResetAdditionalExtentionsOut()
{
    mExtOutModified = true;
    // The slot is called directly with row 0; this does not itself move the combo box.
    on_OutBitCmb_currentIndexChanged(0);
    return SafeDeleteFile(GetDataLocationPath(), GetExtOutIniFileName());
}

QString MainWindow::EncodeBitDepth(int bits, bool isFloat)
{
    return EncodeBitDepthCaption(bits, isFloat);
}

// File types 0 and 6 share class 0, types 1 to 3 keep their number, and any other type gives -1,
// which callers read as "not native".
int MainWindow::GetIndexOfNativeExtensionIn(QString Path)
{
    // The input classes: WAV and RF64 0, FLAC 1, AIFF and AIF 2, DSF 3.
    const int type = GetFileType(Path);
    switch (type) {
    case 0:
    case 6:
        return 0;
    case 1:
    case 2:
    case 3:
        return type;
    default:
        return -1;
    }
}

// Native formats are ruled out first, so a table entry with the same extension does not take them
// over. A result of -1 therefore means either native or unknown. Only the last suffix counts,
// without regard to case: "a.b.APE" is looked up as "ape", and the first matching entry wins.
int MainWindow::GetIndexOfAdditionalExtensionIn(QList<TAdditionalExtensions>& Table, QString Path)
{
    if (GetIndexOfNativeExtensionIn(Path) >= 0)
        return -1;
    const QString suffix = QFileInfo(Path).suffix().toLower();
    for (int i = 0; i < Table.size(); ++i)
        if (Table[i].NameExtension.toLower() == suffix)
            return i;
    return -1;
}

bool MainWindow::IsGroupFileIn(QList<TAdditionalExtensions>& Table, QString Path)
{
    return IsGroupFile(Table, Path);
}

// Once a reset has been carried out, further calls return true without asking again. Any answer
// other than Yes returns false and leaves the tables and files as they are.
bool MainWindow::ResetCodecs(QString Text)
{
    if (mCodecsResetDone)
        return true;
    if (Text.isEmpty())
        Text = tr("It is recommended to reset the codecs.<br />Reset input and output codecs? (Yes-recommended)");
    QMessageBoxCustom ask(QMessageBox::Information, tr("Codecs"), Text, QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::Yes);
    if (ask.exec() != QMessageBox::Yes)
        return false;
    // Both resets run before close(), so that a save made while the window closes meets the raised
    // flags.
    ResetAdditionalExtentionsIn();
    ResetAdditionalExtentionsOut();
    QMessageBoxCustom restart(QMessageBox::Information, tr("Restart software"),
                              QStringLiteral("Restart the software now"), QMessageBox::Ok, this);
    restart.exec();
    mCodecsResetDone = true;
    onLogMessageNative(QStringLiteral("Wx242039h"), QDateTime::currentDateTime());
    close();
    return true;
}

// Unlike ResetCodecs, this asks on each call, whatever mCodecsResetDone says, and closes the
// window without a restart notice.
void MainWindow::on_ResetCodecs()
{
    QMessageBoxCustom ask(QMessageBox::Critical, tr("WARNING: Reset all codecs"),
                          tr("WARNING: This action can cause necessity to download codecs again.<br />If you use "
                             "non-latest version, <strong>downloading inability</strong> may happen.<br /><span "
                             "style=\"color:#FF0000;\">DO YOU WANT RESET ALL CODECS?</span>"),
                          QMessageBox::Yes | QMessageBox::No, nullptr);
    if (ask.exec() == QMessageBox::No)
        return;
    ResetAdditionalExtentionsIn();
    ResetAdditionalExtentionsOut();
    onLogMessageNative(QStringLiteral("Wx3312697h"), QDateTime::currentDateTime());
    close();
}
