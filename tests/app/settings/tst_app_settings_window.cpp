// The window's side of the settings store: reading into the widgets and
// members, the lock, the geometry rule, failures, the level controls, and a
// value written by one window process and read by another.

#include "app/settings/settingsstore.h"
#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "storetesthelpers.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFontInfo>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using namespace StoreTest;

namespace {

// Drives a MainWindow against a settings store on disk. Outside the child processes, init() gives
// each test an empty config folder and a new window; the test then seeds or inspects the store
// file directly and calls ReadSettings() or WriteSettings(), where an empty path means the native
// store. Results are checked in widgets, members, the file's bytes or the log. For the two-process
// case the executable starts itself again: these two environment variables tell init() and
// twoProcessesChild() which half to play and where, and the values come back as dump files in the
// shared folder.
const char kRoleVariable[] = "TARNWELL_STORE_TEST_ROLE";
const char kFolderVariable[] = "TARNWELL_STORE_TEST_FOLDER";

// init() deletes this folder with all its contents, so it must resolve to a place that holds
// nothing but test data. QSettings::setPath() has no effect on this path: in a child process it
// does not name the shared folder.
QString ConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/brisken");
}

QString StoreFile()
{
    return ConfigFolder() + QStringLiteral("/Tarnwell.conf");
}

// A file that cannot be opened and an empty file both give an empty array, so tests that care
// about the difference ask QFileInfo::exists().
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates what was there, but creates no parent folder; callers run
// mkpath() first. The file is flushed and closed when the local QFile goes out of scope.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An absent group gives an empty list. The keys come in the order ConfKeys() gives them, so a
// comparison of several keys sorts them first.
QStringList GroupKeys(const QByteArray& text, const QString& group)
{
    for (const auto& g : ConfKeys(text))
        if (g.first == group)
            return g.second;
    return {};
}

// The values that the window round trip sets and compares.
QVariantMap WindowValues(MainWindow& w)
{
    // Both roles build their dump here, so the key sets match and twoProcesses() can compare entry
    // by entry. WinGeometry and StoredLevAdjMethod come from members that hold what was read, not
    // the live state; the writing role therefore replaces these two before it saves its dump.
    return {
        {"TargetDir", w.ui->DestDirEd->text()},
        {"FlacCompressing", w.mSettings.FlacCompressing},
        {"OutputAttenuator_dB", w.mSettings.OutputAttenuator_dB},
        {"Language", w.mSettings.Language},
        {"ProcessCode", w.mBWFProcessCode},
        {"Description", TWavWork::ConvertBWFStrToQString(w.mBextTemplate.Description, 256)},
        {"Gapless", w.ui->GaplessAlbChk->isChecked()},
        {"Merge", w.ui->MergeOutputCmb->currentIndex()},
        {"Dither", w.ui->DitherBt->isChecked()},
        {"ButtonsFont", w.mButtonsFont.toString()},
        {"WinGeometry", w.mWinGeometry},
        {"NoStoredGeometry", w.mNoStoredGeometry},
        {"StoredLevAdjMethod", w.mStoredLevAdjMethod},
        {"Level", w.ui->VolumeEd5->value()},
        {"ThreadCount", w.mThreadCount},
    };
}

} // namespace

class TstAppSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyStore();
    void storedControlsReachTheWidgets();
    void fonts_data();
    void fonts();
    void lockKeepsTheFile();
    void resetStoreStaysEmpty();
    void geometryRule();
    void levelInTheSpinBoxLocale();
    void unsaveableStore();
    void unreadableStoreKeptAside();
    void iniPathRewritesNativeStore();
    void creationFailureLeavesWindow();
    void twoProcesses();
    // A slot of its own so that twoProcesses() can name it on the child's command line; in an
    // ordinary run it skips itself.
    void twoProcessesChild();

private:
    // The log is opened once in initTestCase() and grows across tests. A test that expects no new
    // message must compare the text before and after.
    QString LogText() const { return QString::fromUtf8(ReadFile(mLog)); }

    // Each process has its own temporary folder, so a child's log never mixes with the parent's.
    // The folder is deleted with the test object.
    QTemporaryDir mDir;
    QString mLog;
    std::unique_ptr<MainWindow> mWindow;
};

void TstAppSettingsWindow::initTestCase()
{
    QVERIFY(mDir.isValid());
    mLog = mDir.filePath(QStringLiteral("window.log.html"));
    TLogFileMltThread::TProp prop;
    prop.FileName = mLog;
    prop.MaxSize = 8 * 1048576;
    QVERIFY(gGeneralLog.Create(&prop));
}

// The store's location is settled before the window is built, because the constructor already
// reads the store. In a child nothing is deleted: the reading process must find what the writing
// one left.
void TstAppSettingsWindow::init()
{
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (!role.isEmpty())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable(kFolderVariable));
    else
        QDir(ConfigFolder()).removeRecursively();
    mWindow = std::make_unique<MainWindow>();
}

// Qt Test also calls this after a failed check, so a throwing factory left behind by
// creationFailureLeavesWindow() cannot reach the next test. An empty factory brings back the
// normal store creation.
void TstAppSettingsWindow::cleanup()
{
    mWindow.reset();
    SetSettingsStoreFactory({});
}

void TstAppSettingsWindow::emptyStore()
{
    MainWindow& w = *mWindow;
    // An empty store is not a failure: the read succeeds and supplies defaults.
    QVERIFY(w.ReadSettings(w.mSettings, QString()));
    QVERIFY(w.mNoStoredGeometry);
    QCOMPARE(w.mSettings.Language, LanguageFromLocale(QLocale::system().name()));
    QCOMPARE(w.mThreadCount, 10);
    QCOMPARE(w.mIdealThreadCount, 10);
    QCOMPARE(w.mSettings.MetaArtworkRAMCache, 20);
    QCOMPARE(w.mSettings.PickUpArtworkFile, true);
    QCOMPARE(w.mSettings.CacheDir, MainWindow::GetCachPathStatic());
    QCOMPARE(w.mSettings.InstallCodecsDir, MainWindow::GetDataLocationPath());
    QCOMPARE(w.mSkinName, w.mDefaultSkinFile);
    // No fonts stored: the defaults are fitted at the first resize.
    QVERIFY(w.mFitDefaultFonts);
    QVERIFY(!w.mFontFitDone);
    // The store object lives only during the call; no pointer to it stays in the window.
    QCOMPARE(w.mSettingsStore, nullptr);
    // Reading the native store never writes it.
    QVERIFY(!QFileInfo::exists(StoreFile()));
}

void TstAppSettingsWindow::storedControlsReachTheWidgets()
{
    QVERIFY(QDir().mkpath(ConfigFolder()));
    // QSettings escapes the space of "Main Settings" as %20 in the file. The switches are given
    // both as words and as numbers, and both forms must be understood.
    const QByteArray text = "[Main%20Settings]\n"
                            "TargetDir=/out/a b\n"
                            "TargetSaveStructDir=true\n"
                            "Dither=true\n"
                            "ProcessingPriority=3\n"
                            "TrueGaplessConversion=1\n"
                            "MergeOutput=1\n"
                            "MaxCPUCoresUsed=0\n"
                            "[BWF]\n"
                            "ProcessCode=Zürich\n"
                            "Enabled=1\n";
    // The window already exists and has read an empty store, so the values below can only come
    // from the explicit read.
    QVERIFY(WriteFile(StoreFile(), text));
    MainWindow& w = *mWindow;
    // The list needs its items before the read, since a combo box cannot select index 1 while it
    // is empty.
    w.MergeOutputCmbAssignItems();
    QVERIFY(w.ReadSettings(w.mSettings, QString()));
    QCOMPARE(w.ui->DestDirEd->text(), QStringLiteral("/out/a b"));
    QVERIFY(w.ui->SaveStructDirBt->isChecked());
    QVERIFY(!w.ui->SaveNameDirBt->isChecked());
    QVERIFY(w.ui->DitherBt->isChecked());
    QCOMPARE(w.ui->ProcessPriorCmb->currentIndex(), 3);
    QVERIFY(w.ui->GaplessAlbChk->isChecked());
    QCOMPARE(w.ui->MergeOutputCmb->currentIndex(), 1);
    // The stored 0 is kept as the choice, while the thread count becomes 10, the same as the ideal
    // count that emptyStore() expects.
    QCOMPARE(w.mMaxCPUCoresUsed, 0);
    QCOMPARE(w.mThreadCount, 10);
    QCOMPARE(w.mBWFProcessCode, QStringLiteral("Zürich"));
    QVERIFY(w.mBWFEnabled);
    // The text has no Version key, so 2 is the default.
    QCOMPARE(int(w.mBextTemplate.Version), 2);
}

void TstAppSettingsWindow::fonts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("valid");
    QTest::newRow("a font") << QFont(QStringLiteral("DejaVu Sans"), 15).toString() << true;
    // Thirty commas make 31 empty fields, which QFont::fromString() rejects with a warning.
    QTest::newRow("not a font description") << QString(30, QLatin1Char(',')) << false;
}

void TstAppSettingsWindow::fonts()
{
    QFETCH(QString, stored);
    QFETCH(bool, valid);
    QVERIFY(QDir().mkpath(ConfigFolder()));
    // The quotes matter: QSettings would take an unquoted value with commas as a list of strings
    // instead of one string.
    QVERIFY(WriteFile(StoreFile(), "[Main%20Settings]\nButtonsFont=\"" + stored.toUtf8() + "\"\nTableFont=\""
                                       + stored.toUtf8() + "\"\n"));
    // One ignoreMessage() call covers one message. Two font keys are stored, so two warnings are
    // announced, and the test fails if either does not come.
    if (!valid)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QFont::fromString")));
    if (!valid)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QFont::fromString")));
    MainWindow& w = *mWindow;
    // Taken before the read, because these are the fonts that the invalid row must fall back to.
    const QFont windowFont = w.font();
    const QFont tableFont = w.ui->InFilesList->font();
    // The construction's read of the empty store armed the fitting of the
    // default fonts; a read of stored fonts arms nothing.
    w.mFontFitDone = true;
    QVERIFY(w.ReadSettings(w.mSettings, QString()));
    // This holds for the invalid row too: a font key that is present counts as stored, even when
    // its text describes no font.
    QVERIFY(!w.mFitDefaultFonts);
    QVERIFY(w.mFontFitDone);
    if (valid) {
        QFont font;
        QVERIFY(font.fromString(stored));
        QCOMPARE(w.mButtonsFont, font);
        QCOMPARE(w.mTableFont, font);
        // The buttons take it; the window's own font, which every other
        // widget inherits, stays.
        QCOMPARE(QFontInfo(w.ui->OpenSourFileBt->font()).pixelSize(), QFontInfo(font).pixelSize());
        QCOMPARE(w.font(), windowFont);
        QCOMPARE(w.ui->InFilesList->font(), font);
    } else {
        QCOMPARE(w.mButtonsFont, windowFont);
        QCOMPARE(w.mTableFont, tableFont);
        QCOMPARE(w.font(), windowFont);
    }
}

// A locked write reports success but touches nothing, so callers cannot tell it from a real write
// by the result.
void TstAppSettingsWindow::lockKeepsTheFile()
{
    MainWindow& w = *mWindow;
    QVERIFY(w.WriteSettings(QString()));
    const QByteArray before = ReadFile(StoreFile());
    // Shows that the file holds 5 before the lock; the 9 set below would change the bytes if it
    // were written.
    QVERIFY(before.contains("FlacCompressing=5"));
    w.mSettingsLocked = true;
    w.mSettings.FlacCompressing = 9;
    w.ui->DestDirEd->setText(QStringLiteral("/elsewhere"));
    QVERIFY(w.WriteSettings(QString()));
    QCOMPARE(ReadFile(StoreFile()), before);
    QCOMPARE(w.mSettingsStore, nullptr);
}

void TstAppSettingsWindow::resetStoreStaysEmpty()
{
    // A reset empties the store and locks it; the write of the close that
    // follows leaves it empty.
    MainWindow& w = *mWindow;
    // Fills the store first, so that the emptiness at the end is the work of clear() and not of a
    // file that never had content.
    QVERIFY(w.WriteSettings(QString()));
    // On success the window holds an open store in mSettingsStore. The test deletes it and nulls
    // the pointer itself, after sync() has put the cleared state on disk.
    QVERIFY(w.CreateSettings(QString()));
    w.mSettingsStore->clear();
    w.mSettingsStore->sync();
    delete w.mSettingsStore;
    w.mSettingsStore = nullptr;
    w.mSettingsLocked = true;
    QVERIFY(w.WriteSettings(QString()));
    QVERIFY(ConfKeys(ReadFile(StoreFile())).isEmpty());
}

// Until the first show is over, a write keeps the geometry read at start and leaves out the other
// geometry keys, even the dialog's, which is known here. Afterwards the live layout is written.
void TstAppSettingsWindow::geometryRule()
{
    MainWindow& w = *mWindow;
    w.mWinGeometry = QByteArray("as read at start");
    w.mCDDatabaseWinGeometry = QByteArray("dialog");
    QVERIFY(w.mFirstShowPending);
    QVERIFY(w.WriteSettings(QString()));
    QCOMPARE(GroupKeys(ReadFile(StoreFile()), QStringLiteral("Geometry")), QStringList{"WinGeometry"});
    {
        // The block ends this reader before the window writes the same file again.
        QSettings store(StoreFile(), QSettings::IniFormat);
        QCOMPARE(store.value(QStringLiteral("Geometry/WinGeometry")).toByteArray(), w.mWinGeometry);
    }

    w.resize(900, 640);
    // The first-run question was answered: the first show asks nothing.
    w.mSettings.CheckInfo = 1;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.mFirstShowPending = false;
    QVERIFY(w.WriteSettings(QString()));
    QStringList keys = GroupKeys(ReadFile(StoreFile()), QStringLiteral("Geometry"));
    keys.sort();
    // The extra parentheses keep the commas of the list from being taken as separators of macro
    // arguments.
    QCOMPARE(keys, (QStringList{"CDDatabaseWinGeometry", "LevelsTableHeaders", "MainWinFileTable",
                                "MainWinSplitter", "WinGeometry"}));
    QSettings store(StoreFile(), QSettings::IniFormat);
    // Compares with the live geometry, so the window must not be moved or resized between the
    // write and this line.
    QCOMPARE(store.value(QStringLiteral("Geometry/WinGeometry")).toByteArray(), w.saveGeometry());
    QCOMPARE(store.value(QStringLiteral("Geometry/MainWinSplitter")).toByteArray(), w.ui->MainSplitter->saveState());

    // Unknown dialog geometry: that key stays out.
    w.mCDDatabaseWinGeometry.clear();
    QVERIFY(w.WriteSettings(QString()));
    // Four of the five keys remain: the dialog's key from the previous write is removed, not
    // merely left unwritten.
    QCOMPARE(GroupKeys(ReadFile(StoreFile()), QStringLiteral("Geometry")).size(), 4);
}

void TstAppSettingsWindow::levelInTheSpinBoxLocale()
{
    MainWindow& w = *mWindow;
    // Fills the combo boxes first; indexes 2 and 1 cannot be selected in empty lists.
    w.AssingLevelControlLists();
    w.ui->LevAdjMethodCmb->setCurrentIndex(2);
    w.ui->LevAdjDomainCmb->setCurrentIndex(1);
    w.ui->NormNoOverloadChk->setChecked(false);
    w.ui->VolumeEd5->setLocale(QLocale(QLocale::German));
    w.ui->VolumeEd5->setValue(-1.5);
    w.mSettings.SaveLNorm = true;
    QVERIFY(w.WriteSettings(QString()));
    const QByteArray written = ReadFile(StoreFile());
    // The level is stored as the spin box's locale writes it. German has a decimal comma, so -1.5
    // becomes -1,5, and QSettings puts a value with a comma in quotes.
    QVERIFY2(written.contains("LevelNorm=\"-1,5\""), written.constData());

    // This window's constructor reads the store before the German locale is set, so the read is
    // repeated after it.
    MainWindow second;
    second.ui->VolumeEd5->setLocale(QLocale(QLocale::German));
    QVERIFY(second.ReadSettings(second.mSettings, QString()));
    QCOMPARE(second.ui->VolumeEd5->value(), -1.5);
    // The test does not fill this window's lists, so the stored indexes are checked in the members
    // and not in the combo boxes.
    QCOMPARE(second.mStoredLevAdjMethod, 2);
    QCOMPARE(second.mStoredLevAdjDomain, 1);
    QVERIFY(!second.ui->NormNoOverloadChk->isChecked());
}

void TstAppSettingsWindow::unsaveableStore()
{
    // The organisation's folder is a regular file.
    QDir(ConfigFolder()).removeRecursively();
    // The parent folder must exist for a regular file to be created under the folder's name.
    QVERIFY(QDir().mkpath(QFileInfo(ConfigFolder()).path()));
    QVERIFY(WriteFile(ConfigFolder(), "not a folder"));
    MainWindow& w = *mWindow;
    QVERIFY(!w.WriteSettings(QString()));
    QVERIFY(LogText().contains(QStringLiteral("Settings store not saved (access error): ") + StoreFile()));
    QCOMPARE(w.mSettingsStore, nullptr);
    // Needed for the tests that follow: removeRecursively() in init() deletes a folder, but would
    // leave this regular file in place.
    QVERIFY(QFile::remove(ConfigFolder()));
}

void TstAppSettingsWindow::unreadableStoreKeptAside()
{
    QVERIFY(QDir().mkpath(ConfigFolder()));
    // The group header without its closing bracket is a format error for QSettings, yet the
    // entries before it stay readable. That is why 7 is still read below and the read returns
    // true.
    const QByteArray broken = "[Main%20Settings]\nFlacCompressing=7\n[BWF\nVersion=3\n";
    QVERIFY(WriteFile(StoreFile(), broken));
    MainWindow& w = *mWindow;
    QVERIFY(w.ReadSettings(w.mSettings, QString()));
    QCOMPARE(w.mSettings.FlacCompressing, 7);
    QVERIFY(LogText().contains(QStringLiteral("Settings store unreadable (format error): ") + StoreFile()));
    // The write first keeps the damaged file under a new name, byte for byte, and then puts a
    // well-formed store in its place.
    QVERIFY(w.WriteSettings(QString()));
    const QStringList copies =
        QDir(ConfigFolder()).entryList({QStringLiteral("Tarnwell.conf.unreadable-*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(ReadFile(ConfigFolder() + QLatin1Char('/') + copies.first()), broken);
    QSettings again(StoreFile(), QSettings::IniFormat);
    QCOMPARE(again.status(), QSettings::NoError);
    // The 7 read from the damaged file is carried over into the new one.
    QCOMPARE(again.value(QStringLiteral("Main Settings/FlacCompressing")).toString(), QStringLiteral("7"));
}

void TstAppSettingsWindow::iniPathRewritesNativeStore()
{
    const QString ini = mDir.filePath(QStringLiteral("exported.ini"));
    QVERIFY(WriteFile(ini, "[Main%20Settings]\nFlacCompressing=2\n"));
    MainWindow& w = *mWindow;
    // Building the window wrote no store, so the file found after the read comes from that read
    // alone.
    QVERIFY(!QFileInfo::exists(StoreFile()));
    QVERIFY(w.ReadSettings(w.mSettings, ini));
    QCOMPARE(w.mSettings.FlacCompressing, 2);
    // ShowMessEndProc was missing: the native store is written whole.
    QVERIFY(QFileInfo::exists(StoreFile()));
    QSettings store(StoreFile(), QSettings::IniFormat);
    QCOMPARE(store.value(QStringLiteral("Main Settings/FlacCompressing")).toString(), QStringLiteral("2"));
    QCOMPARE(store.value(QStringLiteral("Main Settings/ShowMessEndProc")).toString(), QStringLiteral("0"));
    // The file that was read stays as it was; only the native store receives the missing keys.
    QCOMPARE(ReadFile(ini), QByteArray("[Main%20Settings]\nFlacCompressing=2\n"));
}

void TstAppSettingsWindow::creationFailureLeavesWindow()
{
    // Stands in for running out of memory during creation. The return type is spelled out because
    // a body that only throws would be deduced as void.
    SetSettingsStoreFactory([](const QString&, QObject*) -> QSettings* { throw std::bad_alloc(); });
    MainWindow& w = *mWindow;
    const QString logBefore = LogText();
    QVERIFY(!w.CreateSettings(QString()));
    QCOMPARE(w.mSettingsStore, nullptr);
    QVERIFY(!w.WriteSettings(QString()));
    QVERIFY(!w.ReadSettings(w.mSettings, QString()));
    // A failed creation is reported through the return values alone; none of the three calls adds
    // to the log.
    QCOMPARE(LogText(), logBefore);
    // The window goes on: its form and workers are in place.
    QVERIFY(w.ui != nullptr);
    w.ui->DestDirEd->setText(QStringLiteral("/still here"));
    QCOMPARE(w.ui->DestDirEd->text(), QStringLiteral("/still here"));
    SetSettingsStoreFactory({});
    // The same window saves once creation works again, so the earlier failure left no lasting
    // state.
    QVERIFY(w.WriteSettings(QString()));
    QVERIFY(ReadFile(StoreFile()).contains("/still here"));
}

// The order of the roles matters: the reader needs the store that the writer saved in the shared
// folder. A new process for each rules out values surviving in memory.
void TstAppSettingsWindow::twoProcesses()
{
    QTemporaryDir shared;
    QVariantMap written;
    for (const char* role : {"write", "read"}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kRoleVariable), QLatin1String(role));
        env.insert(QLatin1String(kFolderVariable), shared.path());
        child.setProcessEnvironment(env);
        // Runs just this one slot of the same executable, though initTestCase(), init() and
        // cleanup() still run around it.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("twoProcessesChild")});
        QVERIFY(child.waitForFinished(120000));
        // Qt Test exits with a non-zero code when a check fails; the child's output is then shown
        // as the reason.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError())));
        // The writer's dump is loaded after the first pass. Once it has content the second pass
        // leaves it alone.
        if (written.isEmpty())
            written = LoadDump(shared.filePath(QStringLiteral("written.bin")));
    }
    const QVariantMap read = LoadDump(shared.filePath(QStringLiteral("read.bin")));
    QVERIFY(!written.isEmpty());
    QCOMPARE(read.keys(), written.keys());
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // The writer began without a store, so its flag for missing geometry is no model for the
        // reader. Both values are checked against fixed expectations after the loop.
        if (it.key() == QLatin1String("NoStoredGeometry") || it.key() == QLatin1String("ThreadCount"))
            continue;
        QVERIFY2(SameValue(read.value(it.key()), it.value()),
                 qPrintable(it.key() + QStringLiteral(": ") + Show(read.value(it.key())) + QStringLiteral(" != ")
                            + Show(it.value())));
    }
    QCOMPARE(read.value(QStringLiteral("NoStoredGeometry")).toBool(), false);
    QCOMPARE(read.value(QStringLiteral("ThreadCount")).toInt(), 10);
    // Two empty geometries would have compared equal in the loop, so the content is checked as
    // well.
    QVERIFY(!read.value(QStringLiteral("WinGeometry")).toByteArray().isEmpty());
}

void TstAppSettingsWindow::twoProcessesChild()
{
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (role.isEmpty())
        QSKIP("runs in the child processes of twoProcesses");
    const QString shared = qEnvironmentVariable(kFolderVariable);
    MainWindow& w = *mWindow;
    // Both roles need filled lists: the writer to select its items, the reader to have its stored
    // indexes shown.
    w.MergeOutputCmbAssignItems();
    w.AssingLevelControlLists();
    if (role == QLatin1String("write")) {
        // The text holds a non-ASCII letter, a space, an equals sign and quotes, which must all
        // survive the escaping in the file.
        w.ui->DestDirEd->setText(QStringLiteral("/out/ä b=c \"q\""));
        w.mSettings.FlacCompressing = 8;
        w.mSettings.OutputAttenuator_dB = -3;
        w.mSettings.Language = QStringLiteral("eo");
        w.mSettings.Dither = true;
        w.ui->DitherBt->setChecked(true);
        w.mBWFProcessCode = QStringLiteral("Zürich");
        // In UTF-8 these 130 letters take 260 bytes, more than the size of 256 given here.
        // WindowValues() converts the field back, so the comparison uses what the field kept, not
        // the text passed in.
        TWavWork::ConvertQStringToBWFStr(w.mBextTemplate.Description, 256, QString(130, QChar(0xe9)));
        w.ui->GaplessAlbChk->setChecked(true);
        w.ui->MergeOutputCmb->setCurrentIndex(1);
        w.SetButtonsFont(QFont(QStringLiteral("DejaVu Sans"), 13));
        w.mSettings.SaveLNorm = true;
        w.ui->LevAdjMethodCmb->setCurrentIndex(3);
        w.ui->VolumeEd5->setValue(-4.5);
        w.resize(820, 610);
        // The first-run question was answered: the first show asks nothing.
        w.mSettings.CheckInfo = 1;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.mFirstShowPending = false;
        QVERIFY(w.WriteSettings(QString()));
        QVariantMap values = WindowValues(w);
        // The member still holds the geometry from the start; the reader will see the live one
        // that was just written.
        values.insert(QStringLiteral("WinGeometry"), w.saveGeometry());
        // The same applies here: the member reflects the last read, while the store received the
        // index 3 selected above.
        values.insert(QStringLiteral("StoredLevAdjMethod"), w.ui->LevAdjMethodCmb->currentIndex());
        QVERIFY(SaveDump(shared + QStringLiteral("/written.bin"), values));
        return;
    }
    // The constructor has already read the shared store, but before the lists were filled, so it
    // is read once more.
    QVERIFY(w.ReadSettings(w.mSettings, QString()));
    QVERIFY(SaveDump(shared + QStringLiteral("/read.bin"), WindowValues(w)));
}

TARNWELL_GUI_TEST_MAIN(TstAppSettingsWindow)
#include "tst_app_settings_window.moc"
