// The input table's player and editor: which program a file goes to (the
// codec entry, the PCM or DSD settings, the desktop's default application)
// and with which arguments, recorded by a fake program that writes its
// argv NUL-separated; hostile file names arrive as one argument, byte for
// byte, and run nothing; the context menu leaves nothing behind.
//
// The fake program is this test executable itself: started with
// TARNWELL_FAKE_PLAYER_RECORD in its environment it only records.

#include "app/window/mainwindow.h"
#include "guitest.h"
#include "testfiles.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "urlrecorder.h"
#include "windowtestlog.h"

#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// The variable is both switch and parameter: main() takes a non-empty value as the order to act as
// the fake, and FakePlayer() uses that value as the path to write. initTestCase() sets it after
// main() has looked, so the test process stays a test while the programs it starts inherit it.
constexpr char kRecordVariable[] = "TARNWELL_FAKE_PLAYER_RECORD";
constexpr int kWatchdog_ms = 60000;

// The fake program: argv[0] and every argument, each followed by a zero
// byte, written to a side file and then moved into place so the test never
// reads half a record.
int FakePlayer(int argc, char** argv)
{
    const QString record = qEnvironmentVariable(kRecordVariable);
    QByteArray bytes;
    // Counting starts at 0 so that the record tells which link was started, not just its
    // arguments. A zero byte cannot occur inside an argument, so a name holding a line feed still
    // comes back as one field.
    for (int i = 0; i < argc; ++i)
        bytes += QByteArray(argv[i]) + '\0';
    const QString part = record + QStringLiteral(".part");
    if (!testfiles::WriteBytes(part, bytes))
        return 1;
    // QFile::rename() does not replace an existing file, so the old record must be gone before the
    // fake runs; init() sees to that.
    return QFile::rename(part, record) ? 0 : 1;
}

} // namespace

// A test row fills the window's tables and settings, puts a file in the input table and picks a
// menu item. The outcome then shows in one of two places: the record file when a fake program ran,
// or mUrls when the file went to the default application. Most checks look at both, so that a
// program started in addition to the right one does not go unnoticed.
class TstAppPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choice_data();
    void choice();
    void hostileNames_data();
    void hostileNames();
    void noCurrentRow();
    void menuGoesAway();
    void pcmSuffixes_data();
    void pcmSuffixes();

private:
    // A program of the temporary folder that is the fake.
    QString FakeProgram(const QString& name);
    // One row holding `file`, made current.
    void SetInput(const QString& file);
    // Right click in the row, then the menu item; true once answered.
    bool ChooseFromMenu(const QString& item);
    // The record of the fake's run; empty when none came in time.
    QStringList WaitForRecord();

    QTemporaryDir mDir;
    // The existence of this file is the signal that the fake has finished, since the complete
    // record is moved here in one step.
    QString mRecord;
    std::unique_ptr<MainWindow> mWindow;
    TUrlRecorder mUrls;
};

void TstAppPlayer::initTestCase()
{
    QVERIFY(mDir.isValid());
    QVERIFY(!OpenWindowTestLog().isEmpty());
    mRecord = mDir.filePath(QStringLiteral("record"));
    qputenv(kRecordVariable, mRecord.toUtf8());
    // Programs started from here run in the temporary folder, so a command
    // that leaked out of a name would leave its "x" there.
    QVERIFY(QDir::setCurrent(mDir.path()));
}

void TstAppPlayer::init()
{
    // A record left by the row before would end WaitForRecord() at once with the wrong arguments.
    QFile::remove(mRecord);
    mUrls.opened.clear();
    // While this handler is set, QDesktopServices hands file URLs to mUrls instead of starting a
    // desktop program. cleanup() takes it away again.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &mUrls, "open");
    mWindow = NewTestWindow();
    mWindow->resize(1100, 800);
    mWindow->show();
    // The click is placed by the row's rectangle and menuGoesAway() asks whether the menu is
    // visible, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

void TstAppPlayer::cleanup()
{
    mWindow.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Makes a symbolic link to the running test executable, so one binary stands for many programs
// that differ by argv[0]. A link made by an earlier row is used again.
QString TstAppPlayer::FakeProgram(const QString& name)
{
    const QString path = mDir.filePath(name);
    if (!QFileInfo::exists(path))
        QFile::link(QCoreApplication::applicationFilePath(), path);
    return path;
}

// The file need not exist; the table gets just its path. The table owns the new item and deletes
// the one it replaces.
void TstAppPlayer::SetInput(const QString& file)
{
    QTableWidget* table = mWindow->ui->InFilesList;
    table->setRowCount(1);
    table->setItem(0, 0, new QTableWidgetItem(file));
    table->setCurrentCell(0, 0);
}

bool TstAppPlayer::ChooseFromMenu(const QString& item)
{
    QTableWidget* table = mWindow->ui->InFilesList;
    TModalAnswerer answerer;
    // The answerer is armed before the click, so it is ready when the menu opens. It is a local
    // object and has to live until the menu is answered, hence the wait below, which keeps events
    // running.
    answerer.AnswerMenu(item);
    const QPoint at = table->visualItemRect(table->item(0, 0)).center();
    // The item's rectangle is in viewport coordinates, so the event goes to the viewport and the
    // global position is mapped from there.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &click);
    const QDeadlineTimer watchdog(kWatchdog_ms);
    while (!answerer.Done() && !watchdog.hasExpired())
        QTest::qWait(20);
    return answerer.Done();
}

QStringList TstAppPlayer::WaitForRecord()
{
    const QDeadlineTimer watchdog(kWatchdog_ms);
    // An opened URL ends the wait too; without that, rows that expect the default application
    // would sit out the whole watchdog.
    while (!QFileInfo::exists(mRecord) && !watchdog.hasExpired() && mUrls.opened.isEmpty())
        QTest::qWait(20);
    return testfiles::ZeroSeparated(mRecord);
}

void TstAppPlayer::choice_data()
{
    QTest::addColumn<QString>("suffix");   // of the input; empty: none
    QTest::addColumn<QString>("entry");    // codec entry: "usable", "no program", "no parameters", "none"
    QTest::addColumn<QString>("settings"); // "filled", "empty", "no program"
    QTest::addColumn<QString>("item");     // "Play" or "Edit"
    QTest::addColumn<QString>("program");  // expected fake; empty: the default application
    QTest::addColumn<QStringList>("args"); // expected, "F" standing for the file

    const QStringList codecPlay{"--codec-play", "F", "--end"};
    // Here the file is part of a larger argument; choice() turns "open=F" into "open=" followed by
    // the path.
    const QStringList codecEdit{"-e", "open=F"};
    const QStringList pcmPlay{"--volume", "3", "F"};
    const QStringList pcmEdit{"--edit", "F"};
    const QStringList dsdPlay{"F", "--dsd"};
    const QStringList dsdEdit{"--dsd-edit", "F"};
    QTest::newRow("flac, entry usable, Play") << "flac" << "usable" << "filled" << "Play" << "codec-play" << codecPlay;
    QTest::newRow("flac, entry usable, Edit") << "flac" << "usable" << "filled" << "Edit" << "codec-edit" << codecEdit;
    // An entry that matches the suffix but has no program to run is passed over, and the settings
    // for the file's kind decide.
    QTest::newRow("flac, entry program missing, Play") << "flac" << "no program" << "filled" << "Play" << "pcm-play"
                                                       << pcmPlay;
    QTest::newRow("flac, entry without parameters, Edit") << "flac" << "no parameters" << "filled" << "Edit"
                                                          << "pcm-edit" << pcmEdit;
    QTest::newRow("flac, no entry, settings empty, Play") << "flac" << "none" << "empty" << "Play" << ""
                                                          << QStringList();
    QTest::newRow("wav, no entry, Play") << "wav" << "none" << "filled" << "Play" << "pcm-play" << pcmPlay;
    QTest::newRow("wav, no entry, Edit") << "wav" << "none" << "filled" << "Edit" << "pcm-edit" << pcmEdit;
    QTest::newRow("wav, settings program missing, Edit") << "wav" << "none" << "no program" << "Edit" << ""
                                                         << QStringList();
    QTest::newRow("dsf, no entry, Play") << "dsf" << "none" << "filled" << "Play" << "dsd-play" << dsdPlay;
    QTest::newRow("dsf, entry without program, Edit") << "dsf" << "no program" << "filled" << "Edit" << "dsd-edit"
                                                      << dsdEdit;
    QTest::newRow("dff, no entry, Edit") << "dff" << "none" << "filled" << "Edit" << "dsd-edit" << dsdEdit;
    QTest::newRow("dff, settings empty, Play") << "dff" << "none" << "empty" << "Play" << "" << QStringList();
    // The settings are empty here, so the codec entry alone must be enough. The next row has no
    // entry and shows that iso falls to the DSD settings.
    QTest::newRow("iso, entry usable, Play") << "iso" << "usable" << "empty" << "Play" << "codec-play" << codecPlay;
    QTest::newRow("iso, no entry, Play") << "iso" << "none" << "filled" << "Play" << "dsd-play" << dsdPlay;
    QTest::newRow("no suffix, no entry, Play") << "" << "none" << "filled" << "Play" << "pcm-play" << pcmPlay;
    QTest::newRow("no suffix, settings empty, Edit") << "" << "none" << "empty" << "Edit" << "" << QStringList();
}

void TstAppPlayer::choice()
{
    QFETCH(QString, suffix);
    QFETCH(QString, entry);
    QFETCH(QString, settings);
    QFETCH(QString, item);
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    MainWindow& w = *mWindow;

    QList<TAdditionalExtensions> table;
    // A decoy for a suffix that no row uses, placed first: a lookup that took the first entry
    // instead of the matching one would be recorded as "wrong-play".
    TAdditionalExtensions other;
    other.NameExtension = QStringLiteral("ape");
    other.PlayerExePath = FakeProgram(QStringLiteral("wrong-play"));
    other.PlayerExeParams = QStringLiteral("%inputfile%");
    table << other;
    if (entry != QStringLiteral("none")) {
        TAdditionalExtensions codec;
        codec.NameExtension = suffix.toUpper();   // the case of the table does not matter
        codec.PlayerExePath = FakeProgram(QStringLiteral("codec-play"));
        // The macro stands in quotes here and bare in the editor's parameters. The path holds
        // blanks, and both forms must still give a single argument.
        codec.PlayerExeParams = QStringLiteral("--codec-play \"%inputfile%\" --end");
        codec.EditorExePath = FakeProgram(QStringLiteral("codec-edit"));
        codec.EditorExeParams = QStringLiteral("-e open=%inputfile%");
        if (entry == QStringLiteral("no program")) {
            // Two ways to have no program: the player's path names a file that does not exist, the
            // editor's is empty. The flac Play row meets the first, the dsf Edit row the second.
            codec.PlayerExePath = mDir.filePath(QStringLiteral("missing-play"));
            codec.EditorExePath = QString();
        } else if (entry == QStringLiteral("no parameters")) {
            // The program paths stay usable, so the missing parameters alone must make the entry
            // be passed over.
            codec.PlayerExeParams.clear();
            codec.EditorExeParams.clear();
        }
        table << codec;
    }
    w.mAddExtensionsIn = table;
    if (settings != QStringLiteral("empty")) {
        w.mSettings.PlayerExePathPCM = FakeProgram(QStringLiteral("pcm-play"));
        // The outer blanks must not become empty arguments: the expected list is "--volume", "3"
        // and the file.
        w.mSettings.PlayerExeParamsPCM = QStringLiteral(" --volume 3 %inputfile% ");
        w.mSettings.EditorExePathPCM = FakeProgram(QStringLiteral("pcm-edit"));
        w.mSettings.EditorExeParamsPCM = QStringLiteral("--edit \"%inputfile%\"");
        w.mSettings.PlayerExePathDSD = FakeProgram(QStringLiteral("dsd-play"));
        w.mSettings.PlayerExeParamsDSD = QStringLiteral("%inputfile% --dsd");
        w.mSettings.EditorExePathDSD = FakeProgram(QStringLiteral("dsd-edit"));
        w.mSettings.EditorExeParamsDSD = QStringLiteral("--dsd-edit %inputfile%");
        if (settings == QStringLiteral("no program")) {
            // The parameters stay filled, so the fallback to the default application has to come
            // from the missing program.
            for (QString* path : {&w.mSettings.PlayerExePathPCM, &w.mSettings.EditorExePathPCM,
                                  &w.mSettings.PlayerExePathDSD, &w.mSettings.EditorExePathDSD})
                *path = mDir.filePath(QStringLiteral("gone"));
        }
    } else {
        for (QString* field : {&w.mSettings.PlayerExePathPCM, &w.mSettings.PlayerExeParamsPCM,
                               &w.mSettings.EditorExePathPCM, &w.mSettings.EditorExeParamsPCM,
                               &w.mSettings.PlayerExePathDSD, &w.mSettings.PlayerExeParamsDSD,
                               &w.mSettings.EditorExePathDSD, &w.mSettings.EditorExeParamsDSD})
            field->clear();
    }
    // Both the folder and the file name hold a blank. With an empty suffix no dot is added, so the
    // name is just "a track".
    const QString file =
        mDir.filePath(QStringLiteral("in folder/a track")) + (suffix.isEmpty() ? QString() : "." + suffix);
    SetInput(file);
    QVERIFY(ChooseFromMenu(item));
    const QStringList record = WaitForRecord();
    if (program.isEmpty()) {
        QCOMPARE(mUrls.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
        QCOMPARE(record, QStringList());
        return;
    }
    // The first field is the link's path. After it "F" becomes the file, "=F" inside an argument
    // gets the path after the equals sign, and others such as "--end" stay as they are.
    QStringList expected{FakeProgram(program)};
    for (const QString& arg : args)
        expected << (arg == QStringLiteral("F") ? file : QString(arg).replace(QStringLiteral("=F"), "=" + file));
    QCOMPARE(record, expected);
    QCOMPARE(mUrls.opened, QList<QUrl>());
}

void TstAppPlayer::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("single quote") << "it's.flac";
    QTest::newRow("blanks") << "two  blanks .flac";
    QTest::newRow("command substitution") << "$(touch x).flac";
    QTest::newRow("backquotes") << "`touch x`.flac";
    QTest::newRow("line feed") << "line\nfeed; touch x.flac";
    QTest::newRow("leading dash") << "-x --help.flac";
    QTest::newRow("double quote and semicolon") << "a\"; touch x; \".flac";
    // The name contains the very text that is replaced in the parameters, so replacing a second
    // time would put the path inside itself.
    QTest::newRow("the macro itself") << "%inputfile%.flac";
}

// The name arrives as one argument, byte for byte, and nothing else runs.
void TstAppPlayer::hostileNames()
{
    QFETCH(QString, name);
    MainWindow& w = *mWindow;
    TAdditionalExtensions codec;
    codec.NameExtension = QStringLiteral("flac");
    codec.PlayerExePath = FakeProgram(QStringLiteral("codec-play"));
    codec.PlayerExeParams = QStringLiteral("--first %inputfile% --last");
    // All the names end in ".flac", so this one entry serves every row.
    w.mAddExtensionsIn = {codec};
    const QString folder = mDir.filePath(QStringLiteral("names"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QLatin1Char('/') + name;
    QVERIFY(testfiles::WriteBytes(file, QByteArray("fLaC")));
    SetInput(file);
    QVERIFY(ChooseFromMenu(QStringLiteral("Play")));
    QCOMPARE(WaitForRecord(), (QStringList{codec.PlayerExePath, QStringLiteral("--first"), file,
                                           QStringLiteral("--last")}));
    // A name run as a command would create "x" in the current folder, which initTestCase() set to
    // mDir; the file's own folder is checked as well. Both checks come after the record has
    // arrived, when the program has been started.
    QVERIFY(!QFileInfo::exists(mDir.filePath(QStringLiteral("x"))));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/x")));
}

// Without a current row both entries do nothing.
void TstAppPlayer::noCurrentRow()
{
    MainWindow& w = *mWindow;
    // A working player is set up so that nothing starting is due to the missing row and not to
    // missing settings.
    w.mSettings.PlayerExePathPCM = FakeProgram(QStringLiteral("pcm-play"));
    w.mSettings.PlayerExeParamsPCM = QStringLiteral("%inputfile%");
    SetInput(mDir.filePath(QStringLiteral("a.flac")));
    // This clears the current cell but keeps the row, which ChooseFromMenu() needs as a place to
    // click. The click is a bare context menu event without a mouse press, so it does not select
    // the row again.
    w.ui->InFilesList->setCurrentCell(-1, -1);
    QCOMPARE(w.ui->InFilesList->currentRow(), -1);
    QVERIFY(ChooseFromMenu(QStringLiteral("Play")));
    QVERIFY(ChooseFromMenu(QStringLiteral("Edit")));
    QCoreApplication::processEvents();
    QVERIFY(!QFileInfo::exists(mRecord));
    QCOMPARE(mUrls.opened, QList<QUrl>());
}

// Every right click makes a menu of two entries; once closed (chosen or
// not), neither the menu nor its actions remain.
void TstAppPlayer::menuGoesAway()
{
    MainWindow& w = *mWindow;
    SetInput(mDir.filePath(QStringLiteral("a.flac")));
    // Counted before the first menu opens; the search goes through all levels of children, so
    // actions left behind by any round would raise the count at the end.
    const int actionsBefore = w.findChildren<QAction*>().size();
    for (const QString& item : {QString(), QStringLiteral("Play"), QString()}) {
        // The pointer turns null when the menu is destroyed, which is how the test sees that it
        // was deleted and not merely hidden.
        QPointer<QMenu> seen;
        TModalAnswerer answerer;
        answerer.AnswerMenu(item);
        QTableWidget* table = w.ui->InFilesList;
        const QPoint at = table->visualItemRect(table->item(0, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &click);
        // The menu must already be open when sendEvent() returns, and its entries are read before
        // events run again and the answerer can close it.
        const QList<QMenu*> menus = w.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        for (QMenu* menu : menus)
            if (menu->isVisible())
                seen = menu;
        QVERIFY(seen);
        QCOMPARE(seen->actions().size(), 2);
        QCOMPARE(seen->actions().at(0)->text(), QStringLiteral("Play"));
        QCOMPARE(seen->actions().at(1)->text(), QStringLiteral("Edit"));
        QTRY_VERIFY_WITH_TIMEOUT(answerer.Done(), kWatchdog_ms);
        // The deletion may come only after the menu has closed, so events are kept running until
        // the pointer is null.
        QTRY_VERIFY_WITH_TIMEOUT(seen.isNull(), kWatchdog_ms);
    }
    QCOMPARE(w.findChildren<QAction*>().size(), actionsBefore);
    // The one Play went to the desktop's default application.
    QTRY_COMPARE_WITH_TIMEOUT(mUrls.opened.size(), 1, kWatchdog_ms);
}

void TstAppPlayer::pcmSuffixes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pcm");
    QTest::newRow("flac") << "/m/a.flac" << true;
    QTest::newRow("wav") << "/m/a.wav" << true;
    QTest::newRow("dsf") << "/m/a.dsf" << false;
    QTest::newRow("DFF upper case") << "/m/a.DFF" << false;
    QTest::newRow("iso") << "/m/disc.iso" << false;
    QTest::newRow("no suffix") << "/m/a" << true;
    // Only the file's own suffix counts; the ".dsf" in the folder name must not make a flac file
    // DSD.
    QTest::newRow("dsf folder, flac file") << "/m/x.dsf/a.flac" << true;
}

void TstAppPlayer::pcmSuffixes()
{
    QFETCH(QString, path);
    QFETCH(bool, pcm);
    QCOMPARE(MainWindow::isPCM(path), pcm);
}

int main(int argc, char** argv)
{
    // This comes before QApplication is made, so the fake needs no display and Qt does not take
    // options out of the arguments it has to record.
    if (!qEnvironmentVariableIsEmpty(kRecordVariable))
        return FakePlayer(argc, argv);
    TGuiTestEnvironment environment;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int result = 0;
    {
        // The inner scope destroys the test object, and with it the temporary folder, while the
        // application still exists and before FinishGuiTest() settles the result.
        TstAppPlayer test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = RunGuiTest(&test, argc, argv);
    }
    return FinishGuiTest(result);
}

#include "tst_app_player.moc"
