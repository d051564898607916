// System folders from the XDG variables, the log file's folder, the log
// tab's Save Log and Clear Log, and the installed memory.

#include "app/window/mainwindow.h"
#include "app/window/ramsize.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "tmodalanswerer.h"
#include "windowtestlog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// Pulls the message texts out of the log's HTML, one per line of the file. A line without a stamp
// in either accepted form is dropped, so the hand-written "previous log" paragraph would give
// nothing. The texts stay HTML-escaped as they are in the file, and expected lines have to be
// written the same way.
QStringList Paragraphs(const QByteArray& html)
{
    QStringList texts;
    // The file's own stamp, or the window's inside the paragraph of a flush.
    const QRegularExpression paragraph(
        QStringLiteral("<p>(?:<p>)?(?:\\d\\d/\\d\\d/\\d{4}|\\d\\d\\.\\d\\d\\.\\d\\d) [0-9:.]+ &gt; (.*)</p>"));
    for (const QString& line : QString::fromUtf8(html).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = paragraph.match(line);
        if (match.hasMatch())
            texts.append(match.captured(1));
    }
    return texts;
}

// A file that is missing or cannot be opened reads as empty. A comparison with non-empty content
// therefore also proves that the file exists, while an empty result does not tell a missing file
// from an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates an existing file, and counts a short write as failure as well as a failed open. The
// parent folder must already exist, because opening a file does not create it.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Sets environment variables for the life of the object.
class TEnvironment
{
public:
    // The old value is recorded before it is overwritten. The name is kept as a bare pointer, so
    // it must outlive the object; the string literals passed here do.
    void Set(const char* name, const QString& value)
    {
        mSaved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value.toLocal8Bit());
    }
    // Undoes the changes newest first, so a variable set twice ends with the value it had before
    // the first call.
    ~TEnvironment()
    {
        for (auto it = mSaved.crbegin(); it != mSaved.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct TSaved
    {
        const char* name;
        QByteArray value;
        // qgetenv gives an empty array both for an unset variable and for one set to nothing. This
        // flag lets the destructor unset the former and restore the latter.
        bool wasSet;
    };
    QList<TSaved> mSaved;
};

} // namespace

// Each test gets a fresh window and temporary folder, but the log file and its folder are shared
// by the whole run. Tests therefore compare what was added to the log since the last read, not the
// entire file, except after a clear.
class TstWindowFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sysPath_data();
    void sysPath();
    void sysPathNoCandidates();
    void logFileName();
    void logFileNameWithoutDataFolder();

    void ramSize();
    void ramSizeFailedQuery();

    void saveLog();
    void saveLogIntoLogFolder();
    void saveLogCancelled();
    void clearLog_data();
    void clearLog();

private:
    // The log lines written since the last call.
    QStringList NewLogLines();
    // A log folder with both logs, a text file and a sub-folder.
    void FillLogFolder();

    QString mLogFile;
    QString mLogFolder;
    // Offset in bytes, not characters, up to which the log file has been read.
    qsizetype mLogRead = 0;
    std::unique_ptr<QTemporaryDir> mTemp;
    std::unique_ptr<MainWindow> mWindow;
};

void TstWindowFolders::initTestCase()
{
    // The clear-log test can close the one visible window. Without this setting that would ask the
    // application to quit while tests are still to run.
    QApplication::setQuitOnLastWindowClosed(false);
    mLogFile = OpenWindowTestLog();
    // A failure here makes Qt Test skip the remaining tests, which all rely on an open log.
    QVERIFY(!mLogFile.isEmpty());
    mLogFolder = QFileInfo(mLogFile).absolutePath();
}

void TstWindowFolders::init()
{
    mTemp = std::make_unique<QTemporaryDir>();
    QVERIFY(mTemp->isValid());
    mWindow = NewTestWindow();
    // The first show's log lines, and the construction's lines that wait for
    // the log view's flush, are written before a test looks at the log.
    QCoreApplication::processEvents();
    // Comes after the event processing so that lines produced by those events are flushed too.
    mWindow->onLogToScreen();
    // The result is dropped on purpose: the call moves the read offset to the end of the file, so
    // a test's first read starts with its own lines.
    NewLogLines();
}

void TstWindowFolders::cleanup()
{
    // The window goes first, so that it never outlives the temporary folder its test worked with.
    mWindow.reset();
    mTemp.reset();
}

// Reads the whole file, keeps the bytes past the stored offset and moves the offset to the new
// end. With an offset of 500, a file of 620 bytes yields the last 120, and one of 120 bytes yields
// all of it. A file that was cleared and has since grown past the old offset cannot be recognised
// by its size; the caller must then reset mLogRead itself.
QStringList TstWindowFolders::NewLogLines()
{
    const QByteArray all = ReadFile(mLogFile);
    // The log may have been cleared: then everything is new.
    const QByteArray fresh = all.size() >= mLogRead ? all.mid(mLogRead) : all;
    mLogRead = all.size();
    return Paragraphs(fresh);
}

// Can be called by one test after another although the log folder is shared: the files are
// overwritten, and mkpath also succeeds for a folder that exists. The text file and the sub-folder
// are there to show that saving and clearing handle the two logs and nothing else.
void TstWindowFolders::FillLogFolder()
{
    gGeneralLog.WriteMessDate(QStringLiteral("current log"));
    QVERIFY(WriteFile(mLogFolder + QStringLiteral("/~LogFile.html"), "<p>previous log</p>\n"));
    QVERIFY(WriteFile(mLogFolder + QStringLiteral("/notes.txt"), "not a log"));
    QVERIFY(QDir().mkpath(mLogFolder + QStringLiteral("/old")));
    QVERIFY(WriteFile(mLogFolder + QStringLiteral("/old/older.html"), "<p>in a sub-folder</p>\n"));
}

// Each row gives the XDG folders, the path expected back and the exact log lines. In the data rows
// the candidates are the user's folder, then the shared ones in their order, and the one below the
// home path is selected. In the look-alike row a plain prefix test would accept "/d2/..." as lying
// below "/d" and select two paths instead of one.
void TstWindowFolders::sysPath_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("dataHome");   // below the test's folder
    QTest::addColumn<QStringList>("dataDirs");
    QTest::addColumn<QString>("cacheHome");
    QTest::addColumn<QString>("expected");   // below the test's folder
    QTest::addColumn<bool>("preexisting");
    QTest::addColumn<QStringList>("log");    // "@" stands for the test's folder

    // QStandardPaths appends the organisation and application names to the base folder for both
    // locations used in these rows.
    const QString app = QStringLiteral("/brisken/Tarnwell");
    // With a single candidate there is no selection step and no folder is made, hence just the two
    // log lines. The data folders in this row play no part in the result.
    QTest::newRow("cache: one candidate, returned uncreated")
        << int(QStandardPaths::CacheLocation) << "data" << QStringList{"shared"} << "cache"
        << "cache" + app << false
        << QStringList{"Detect path locations beg [CacheLocation]",
                       "Detect path locations end (1 item) end (@/cache" + app + ")"};
    QTest::newRow("data: several, the user's one made")
        << int(QStandardPaths::AppLocalDataLocation) << "home/share" << QStringList{"usr/local", "usr"} << "cache"
        << "home/share" + app << false
        << QStringList{"Detect path locations beg [DataLocation]",
                       "Available Locations beg ",
                       "Available Location #0: @/home/share" + app,
                       "Available Location #1: @/usr/local" + app,
                       "Available Location #2: @/usr" + app,
                       "Available Locations end ",
                       "Home path @/home/share",
                       "Selected paths beg",
                       "Selected paths #0: @/home/share" + app,
                       "Selected paths end",
                       "Create path: @/home/share" + app,
                       "Created path [res=1]: @/home/share" + app};
    // Same choice as in the row before, but the folder exists, so the log closes with the
    // "locations end" line instead of the two lines about creating it.
    QTest::newRow("data: several, the user's one there")
        << int(QStandardPaths::AppLocalDataLocation) << "home/share" << QStringList{"usr"} << "cache"
        << "home/share" + app << true
        << QStringList{"Detect path locations beg [DataLocation]",
                       "Available Locations beg ",
                       "Available Location #0: @/home/share" + app,
                       "Available Location #1: @/usr" + app,
                       "Available Locations end ",
                       "Home path @/home/share",
                       "Selected paths beg",
                       "Selected paths #0: @/home/share" + app,
                       "Selected paths end",
                       "Detect path locations end: @/home/share" + app};
    // A shared folder whose name merely begins like the user's is not his.
    QTest::newRow("data: a look-alike shared folder")
        << int(QStandardPaths::AppLocalDataLocation) << "d" << QStringList{"d2"} << "cache"
        << "d" + app << false
        << QStringList{"Detect path locations beg [DataLocation]",
                       "Available Locations beg ",
                       "Available Location #0: @/d" + app,
                       "Available Location #1: @/d2" + app,
                       "Available Locations end ",
                       "Home path @/d",
                       "Selected paths beg",
                       "Selected paths #0: @/d" + app,
                       "Selected paths end",
                       "Create path: @/d" + app,
                       "Created path [res=1]: @/d" + app};
    // A folder that cannot be made is still the answer.
    QTest::newRow("data: cannot be made")
        << int(QStandardPaths::AppLocalDataLocation) << "file/share" << QStringList{"usr"} << "cache"
        << "file/share" + app << false
        << QStringList{"Detect path locations beg [DataLocation]",
                       "Available Locations beg ",
                       "Available Location #0: @/file/share" + app,
                       "Available Location #1: @/usr" + app,
                       "Available Locations end ",
                       "Home path @/file/share",
                       "Selected paths beg",
                       "Selected paths #0: @/file/share" + app,
                       "Selected paths end",
                       "Create path: @/file/share" + app,
                       "Created path [res=0]: @/file/share" + app};
}

// Points the XDG variables into the temporary folder, asks for the path, then checks three things:
// the returned path, whether the folder exists afterwards, and the log lines in their exact order.
void TstWindowFolders::sysPath()
{
    QFETCH(int, location);
    QFETCH(QString, dataHome);
    QFETCH(QStringList, dataDirs);
    QFETCH(QString, cacheHome);
    QFETCH(QString, expected);
    QFETCH(bool, preexisting);
    QFETCH(QStringList, log);
    const QString root = mTemp->path();
    // "file" is a file, so nothing can be made below it.
    QVERIFY(WriteFile(root + QStringLiteral("/file"), "x"));
    // Must be filled before the path is asked for, since QStandardPaths reads the variables at the
    // time of the call. Being a local, it restores them on each way out, including the early
    // return of a failed check.
    TEnvironment env;
    env.Set("XDG_DATA_HOME", root + QLatin1Char('/') + dataHome);
    QStringList dirs;
    for (const QString& dir : dataDirs)
        dirs.append(root + QLatin1Char('/') + dir);
    // XDG_DATA_DIRS is a colon-separated list in order of preference, so "usr/local" and "usr"
    // become candidates #1 and #2 behind the user's own folder.
    env.Set("XDG_DATA_DIRS", dirs.join(QLatin1Char(':')));
    env.Set("XDG_CACHE_HOME", root + QLatin1Char('/') + cacheHome);
    const QString expectedPath = root + QLatin1Char('/') + expected;
    if (preexisting)
        QVERIFY(QDir().mkpath(expectedPath));

    const QString result = MainWindow::GetSysPathStatic(QStandardPaths::StandardLocation(location));
    QCOMPARE(result, expectedPath);
    // False for "file/share" alone: its parent is the ordinary file written above, so mkpath has
    // to fail there.
    const bool makeable = !expected.startsWith(QLatin1String("file/"));
    const bool single = location == int(QStandardPaths::CacheLocation);
    // The folder is there if it was before, or if it could be made and there was a choice to make.
    // The cache row is makeable but single, so it expects no folder; the "file/share" row expects
    // none either, although its path is still returned.
    QCOMPARE(QFileInfo(expectedPath).isDir(), preexisting || (makeable && !single));
    QStringList expectedLog;
    for (const QString& line : log)
        expectedLog.append(QString(line).replace(QLatin1Char('@'), root));
    // No flush is needed before this read, unlike in clearLog: these lines reach the file during
    // the call itself.
    QCOMPARE(NewLogLines(), expectedLog);
}

void TstWindowFolders::sysPathNoCandidates()
{
    // Every location has a candidate here (the XDG rules fall back to the
    // home folder), so the choice is given an empty list.
    QCOMPARE(MainWindow::ChooseSysPath(QStandardPaths::TempLocation, QStringList()), QString());
    // Each read consumes the lines it returns, so the check after the second call sees that call's
    // lines alone.
    QCOMPARE(NewLogLines(), (QStringList{QStringLiteral("Detect path locations beg [TempLocation]"),
                                         QStringLiteral("Detect path locations end (empty)")}));
    // A location for which the log has no name shows up as empty brackets; the result is the same
    // empty string.
    QCOMPARE(MainWindow::ChooseSysPath(QStandardPaths::MusicLocation, QStringList()), QString());
    QCOMPARE(NewLogLines(), (QStringList{QStringLiteral("Detect path locations beg []"),
                                         QStringLiteral("Detect path locations end (empty)")}));
}

void TstWindowFolders::logFileName()
{
    // Under the XDG data home of the test's private home.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QCOMPARE(mLogFile, dataHome + QStringLiteral("/brisken/Tarnwell/Logs/LogFile.html"));
    const QString folder = mTemp->path() + QStringLiteral("/data");
    // Asking for the name also creates the Logs folder. Neither "data" nor "Logs" exists at this
    // point, so the missing parent has to be made as well.
    QCOMPARE(MainWindow::GetLogFileNameIn(folder), folder + QStringLiteral("/Logs/LogFile.html"));
    QVERIFY(QFileInfo(folder + QStringLiteral("/Logs")).isDir());
}

// An empty data folder simply joined with "/Logs/LogFile.html" would point at the root of the file
// system. The fallback must create its Logs folder too, and report the switch in exactly one error
// line that names the temporary folder.
void TstWindowFolders::logFileNameWithoutDataFolder()
{
    // Not "/Logs" at the root: the temporary folder, and a line saying so.
    const QString name = MainWindow::GetLogFileNameIn(QString());
    QCOMPARE(name, QDir::tempPath() + QStringLiteral("/Logs/LogFile.html"));
    QVERIFY(QFileInfo(QDir::tempPath() + QStringLiteral("/Logs")).isDir());
    const QStringList lines = NewLogLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("Error: ")));
    QVERIFY(lines.first().contains(QDir::tempPath()));
}

void TstWindowFolders::ramSize()
{
    // The kernel's own figure: MemTotal of /proc/meminfo, in KiB.
    const QString meminfo = QString::fromLatin1(ReadFile(QStringLiteral("/proc/meminfo")));
    // The multiline option lets the anchors match at the start and end of any line, as MemTotal is
    // one line among many.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^MemTotal:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption)
            .match(meminfo);
    QVERIFY(match.hasMatch());
    const double memTotal = match.captured(1).toDouble() * 1024.0;
    const double ours = double(GetRAMSize());
    // Allows a difference of one percent. For a MemTotal of 16000000 kB that is 16384000000 bytes,
    // give or take 163840000.
    QVERIFY2(qAbs(ours - memTotal) <= memTotal * 0.01,
             qPrintable(QStringLiteral("%1 against MemTotal %2").arg(ours).arg(memTotal)));
    // A query that succeeds must leave no trace in the log.
    QVERIFY(NewLogLines().isEmpty());
}

void TstWindowFolders::ramSizeFailedQuery()
{
    // Both a negative and a zero answer fall back to 4 GiB, 4294967296 bytes. The first factor is
    // a qint64 because the product does not fit into a 32-bit int.
    QCOMPARE(RAMSizeFrom(-1), qint64(4) * 1024 * 1024 * 1024);
    QCOMPARE(RAMSizeFrom(0), qint64(4) * 1024 * 1024 * 1024);
    const QStringList lines = NewLogLines();
    // One line for each of the two failed values.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.first().startsWith(QStringLiteral("Error: ")));
    // A positive value is passed through unchanged, even one far below the fallback.
    QCOMPARE(RAMSizeFrom(123456789), qint64(123456789));
}

void TstWindowFolders::saveLog()
{
    FillLogFolder();
    const QString destination = mTemp->path() + QStringLiteral("/saved");
    QVERIFY(QDir().mkpath(destination));
    // An older copy there is replaced.
    QVERIFY(WriteFile(destination + QStringLiteral("/LogFile.html"), "stale"));
    // Taken before the click, so the saved copy has to match the log as it stood when saving was
    // requested.
    const QByteArray current = ReadFile(mLogFile);
    TModalAnswerer answerer;
    // The answer has to be prepared before the click, because the slot shows the dialog and
    // finishes the copying before it returns.
    answerer.AnswerFileDialog({destination});
    mWindow->on_SaveLogBt_clicked();
    QVERIFY(answerer.Done());
    QCOMPARE(ReadFile(destination + QStringLiteral("/LogFile.html")), current);
    QCOMPARE(ReadFile(destination + QStringLiteral("/~LogFile.html")), QByteArray("<p>previous log</p>\n"));
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("/notes.txt")));
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("/old")));
    // Two entries are the current and the previous log. The count also catches anything unexpected
    // that the two checks above do not name.
    QCOMPARE(QDir(destination).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    // The log folder as it was.
    QCOMPARE(ReadFile(mLogFolder + QStringLiteral("/notes.txt")), QByteArray("not a log"));
    QCOMPARE(ReadFile(mLogFolder + QStringLiteral("/~LogFile.html")), QByteArray("<p>previous log</p>\n"));
}

// Source and destination are the same files here. Replacing an older copy by deleting it first,
// which is harmless in saveLog, would destroy the log itself, so both logs must come through with
// their content intact.
void TstWindowFolders::saveLogIntoLogFolder()
{
    FillLogFolder();
    const QByteArray current = ReadFile(mLogFile);
    TModalAnswerer answerer;
    answerer.AnswerFileDialog({mLogFolder});
    mWindow->on_SaveLogBt_clicked();
    QVERIFY(answerer.Done());
    QCOMPARE(ReadFile(mLogFile), current);
    QCOMPARE(ReadFile(mLogFolder + QStringLiteral("/~LogFile.html")), QByteArray("<p>previous log</p>\n"));
    QCOMPARE(ReadFile(mLogFolder + QStringLiteral("/notes.txt")), QByteArray("not a log"));
    // Other lines may be logged, but none that mentions an error, so copying a file onto itself
    // must not be attempted and reported as a failure.
    QCOMPARE(NewLogLines().filter(QStringLiteral("Error")), QStringList());
}

// A cancelled dialog supplies no folder, so the slot has to return without copying anything.
void TstWindowFolders::saveLogCancelled()
{
    FillLogFolder();
    const QString destination = mTemp->path() + QStringLiteral("/saved");
    QVERIFY(QDir().mkpath(destination));
    TModalAnswerer answerer;
    answerer.CancelFileDialog();
    mWindow->on_SaveLogBt_clicked();
    QVERIFY(answerer.Done());
    QVERIFY(QDir(destination).isEmpty());
}

// The two answers are independent, so all four combinations are listed: the first decides whether
// the logs are deleted, the second whether the window closes.
void TstWindowFolders::clearLog_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("restart");
    QTest::newRow("OK, then Cancel") << true << false;
    QTest::newRow("Cancel, then Cancel") << false << false;
    QTest::newRow("Cancel, then OK") << false << true;
    QTest::newRow("OK, then OK") << true << true;
}

void TstWindowFolders::clearLog()
{
    QFETCH(bool, clear);
    QFETCH(bool, restart);
    FillLogFolder();
    // The window has to be visible first; otherwise the final visibility check could not tell a
    // closed window from one that was never shown.
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    const QByteArray current = ReadFile(mLogFile);
    // Moves the offset past the lines from filling the folder and showing the window, so that the
    // later read returns just what the slot caused.
    NewLogLines();

    TModalAnswerer answerer;
    // Both answers are queued in the order the questions appear, each with the text expected in
    // its box.
    answerer.AnswerMessageBox(clear ? QMessageBox::Ok : QMessageBox::Cancel,
                              QStringLiteral("Do you want to clear log files?"));
    // Asked whatever the first answer was.
    answerer.AnswerMessageBox(restart ? QMessageBox::Ok : QMessageBox::Cancel,
                              QStringLiteral("Please restart the software"));
    mWindow->on_ClearLogBt_clicked();
    mWindow->onLogToScreen();   // the log view's periodic flush writes the file
    QVERIFY(answerer.Done());
    QCOMPARE(answerer.Seen().first().title, QStringLiteral("WARNING"));

    // The close writes the store; then the restart marker and the window's
    // close marker reach the file with the flush.
    const QStringList restartLines{QStringLiteral("Settings write beg"), QStringLiteral("Settings synchronizing"),
                                   QStringLiteral("Settings write end"), QStringLiteral("Wx931624211h"),
                                   QStringLiteral("Wx93388712h")};
    // The previous log goes if, and only if, the first question was answered with OK. The text
    // file and the log inside the sub-folder survive in every row.
    QCOMPARE(QFileInfo::exists(mLogFolder + QStringLiteral("/~LogFile.html")), !clear);
    QCOMPARE(ReadFile(mLogFolder + QStringLiteral("/notes.txt")), QByteArray("not a log"));
    QVERIFY(QFileInfo::exists(mLogFolder + QStringLiteral("/old/older.html")));
    if (clear) {
        // Only what was written after the deletion.
        QCOMPARE(Paragraphs(ReadFile(mLogFile)), restart ? restartLines : QStringList());
        // Set by hand because the cleared file may already have grown beyond the old offset, which
        // NewLogLines would take for ordinary growth and cut off the beginning.
        mLogRead = 0;
    } else {
        // Without clearing, the file may only have been appended to.
        QVERIFY(ReadFile(mLogFile).startsWith(current));
        QCOMPARE(NewLogLines(), restart ? restartLines : QStringList());
    }
    // OK to the restart question closes the window; Cancel leaves it open even if the logs were
    // deleted.
    QCOMPARE(mWindow->isVisible(), !restart);
    // After a clear this reads the new file from its start and leaves the offset at its end.
    NewLogLines();
}

// The moc include after the main macro is required because the Q_OBJECT class is defined in a
// source file and not in a header.
TARNWELL_GUI_TEST_MAIN(TstWindowFolders)
#include "tst_window_folders.moc"
