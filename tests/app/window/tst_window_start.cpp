// Start-up through the program's entry function, in a child process on the
// offscreen platform with a private home: the log it writes, where it
// writes it, its size limit, the exit code and the files handed over by the
// desktop.

#include "judges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the start-up probe as a child process and judges it by what it leaves behind: exit code,
// standard error, log file, desktop entry and settings store. Run gathers the first three into a
// TStart, Texts strips the stamps from its log lines, and InOrder compares them with an expected
// sequence. The tests share mHome, which init renews before each test and each data row, so
// whatever a start should find there has to be written between init and Run. A test that needs
// state to survive from one start to the next calls Run twice within the same row.
struct TStart
{
    int exitCode = -1;
    // Also set when the child could not be started or ran past the time limit of Run.
    bool crashed = false;
    QString stderrText;
    QString logFolder;
    QStringList lines; // paragraphs of the log, in order
};

// The file's own stamp, or the window's inside the paragraph of a flush.
const QRegularExpression kDated(QStringLiteral(
    "^(?:<p>)?(?:\\d\\d/\\d\\d/\\d{4}|\\d\\d\\.\\d\\d\\.\\d\\d) \\d\\d:\\d\\d:\\d\\d\\.\\d{3} &gt; (.*)$"));

// Returns one entry for each log line that holds a complete paragraph; other lines are skipped.
// The match is greedy, so an inner `<p>` stays at the front of the text, which kDated allows for.
// A log that cannot be opened gives an empty list, the same as a log without paragraphs.
QStringList Paragraphs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paragraphs;
    const QRegularExpression paragraph(QStringLiteral("<p>(.*)</p>"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = paragraph.match(line);
        if (match.hasMatch())
            paragraphs.append(match.captured(1));
    }
    return paragraphs;
}

// Empty when `expected` occur in `texts` in their order (others may come
// between); else the first line missing or out of order, and the log.
QString InOrder(const QStringList& texts, const QStringList& expected)
{
    int at = 0;
    for (const QString& line : expected) {
        // Compares whole lines, not parts of them, from just after the previous hit. With the log
        // B, A and the expectation A, B, A is found at 1, the search for B starts at 2, and B is
        // reported.
        const int found = texts.indexOf(line, at);
        if (found < 0)
            return QStringLiteral("missing or out of order: ") + line + QStringLiteral("\nlog:\n")
                   + texts.join(QLatin1Char('\n'));
        at = found + 1;
    }
    return QString();
}

} // namespace

class TstWindowStart : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void startAndClose();
    void exitCode_data();
    void exitCode();
    void commandLineFiles();
    void fileOpenEvent();
    void logLimit_data();
    void logLimit();
    void constructionLines();
    void progressBarFailure();
    void desktopEntry_data();
    void desktopEntry();
    void desktopEntryOnce();
    void networkManagerLife();
    void firstRunQuestion_data();
    void firstRunQuestion();

private:
    // The mode reaches the probe in TARNWELL_PROBE, and the environment entries have the form
    // NAME=value. The log is read after the child has ended, so a second Run in the same home also
    // returns the lines of the first unless the log was removed.
    TStart Run(const QString& mode, const QStringList& arguments = {}, const QStringList& environment = {},
               const QString& program = QStringLiteral(TARNWELL_START_PROBE));
    // The texts of the log lines, dates checked and cut off.
    QStringList Texts(const TStart& start);

    // Replacing the pointer deletes the previous folder with its contents, so nothing passes from
    // one test to the next.
    std::unique_ptr<QTemporaryDir> mHome;
};

void TstWindowStart::init()
{
    mHome = std::make_unique<QTemporaryDir>();
    QVERIFY(mHome->isValid());
}

TStart TstWindowStart::Run(const QString& mode, const QStringList& arguments, const QStringList& environment,
                           const QString& program)
{
    const QString home = mHome->path();
    // The runtime folder must belong to its owner alone; Qt prints a warning about looser
    // permissions, and tests that allow no toolkit messages would then fail.
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                 | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    // Nothing here creates a socket at this path, so the child cannot reach the session bus of the
    // desktop the test runs on.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The plain event dispatcher: an exception passes through it as through
    // any C++ code.
    env.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    env.insert(QStringLiteral("TARNWELL_PROBE"), mode);
    // Inserted last, so an entry can override any variable set above. The split is at the first
    // equals sign: `NAME=/x/a=b` gives the value `/x/a=b`.
    for (const QString& nameValue : environment)
        env.insert(nameValue.section(QLatin1Char('='), 0, 0), nameValue.section(QLatin1Char('='), 1));

    QProcess process;
    process.setProcessEnvironment(env);
    // Relative file arguments resolve against this folder; commandLineFiles relies on it.
    process.setWorkingDirectory(home);
    process.start(program, arguments);
    TStart start;
    // False after 60 seconds, and also when the program could not be started, where the exit
    // status alone would not show a failure. The second wait lets the killed child end before its
    // output is read.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        start.crashed = true;
    }
    start.crashed = start.crashed || process.exitStatus() != QProcess::NormalExit;
    start.exitCode = process.exitCode();
    start.stderrText = QString::fromLocal8Bit(process.readAllStandardError());
    start.logFolder = home + QStringLiteral("/data/brisken/Tarnwell/Logs");
    start.lines = Paragraphs(start.logFolder + QStringLiteral("/LogFile.html"));
    return start;
}

// Returns what follows the stamp, so a dated `Main Window` line becomes just `Main Window`. An
// undated line marks the test as failed, but qFail does not leave the caller, which carries on
// with an empty list. Logs seeded with undated paragraphs must therefore be read through
// TStart::lines.
QStringList TstWindowStart::Texts(const TStart& start)
{
    QStringList texts;
    for (const QString& line : start.lines) {
        const QRegularExpressionMatch match = kDated.match(line);
        if (!match.hasMatch()) {
            QTest::qFail(qPrintable(QStringLiteral("undated log line: ") + line), __FILE__, __LINE__);
            return {};
        }
        texts.append(match.captured(1));
    }
    return texts;
}

void TstWindowStart::startAndClose()
{
    const TStart start = Run(QStringLiteral("close"));
    QVERIFY(!start.crashed);
    QCOMPARE(start.exitCode, 0);
    QVERIFY2(!start.stderrText.contains(QStringLiteral("PROBE-QT-MESSAGE")), qPrintable(start.stderrText));
    // The folder "Logs" under the XDG data folder, made on the first start.
    QVERIFY(QFileInfo(start.logFolder).isDir());
    const QStringList texts = Texts(start);
    // The expected library path is compared as text, with its `/../` left unresolved.
    const QString probeFolder = QFileInfo(QStringLiteral(TARNWELL_START_PROBE)).absolutePath();
    const QStringList expected{
        QStringLiteral("Application launched"),
        QStringLiteral("Application path: ") + QStringLiteral(TARNWELL_START_PROBE),
        QStringLiteral("Library paths"),
        probeFolder + QStringLiteral("/../PlugIns"),
        QStringLiteral("Main Window"),
        QStringLiteral("Before main window show"),
        QStringLiteral("Before app executing"),
        QStringLiteral("End application"),
    };
    // In this order; the window's own lines may come between.
    QVERIFY2(InOrder(texts, expected).isEmpty(), qPrintable(InOrder(texts, expected)));
    // InOrder tolerates other lines before the first expected one, so this is what proves that
    // nothing was logged earlier.
    QCOMPARE(texts.first(), expected.first());
    // Once: after it only the window's teardown writes (its pending lines
    // and the clean-up of the workers).
    QCOMPARE(texts.count(expected.last()), 1);
    // The window's close marker, through the window's own log.
    QCOMPARE(start.lines.filter(QStringLiteral("Wx93388712h")).size(), 1);
    // The first five follow one another.
    QCOMPARE(texts.mid(0, 5), expected.mid(0, 5));
}

void TstWindowStart::exitCode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toolkitMessage");
    QTest::newRow("loop's result 0") << QStringLiteral("exit:0") << 0 << QString();
    QTest::newRow("loop's result 7") << QStringLiteral("exit:7") << 7 << QString();
    // The toolkit's event loop says what it lets through.
    QTest::newRow("exception in the loop") << QStringLiteral("throw") << 0
                                           << QStringLiteral("Qt has caught an exception thrown from an event handler.");
}

// The log must show that the loop was reached and the end line written once, whatever the exit
// code, and that includes the row with the exception.
void TstWindowStart::exitCode()
{
    QFETCH(QString, mode);
    QFETCH(int, code);
    QFETCH(QString, toolkitMessage);
    const TStart start = Run(mode);
    QVERIFY2(!start.crashed, qPrintable(start.stderrText));
    QCOMPARE(start.exitCode, code);
    QString messages = start.stderrText;
    if (!toolkitMessage.isEmpty()) {
        QVERIFY(messages.contains(QStringLiteral("PROBE-QT-MESSAGE: ") + toolkitMessage));
        // The expected message is taken out so that the check below can reject every other toolkit
        // message. That check prints the untouched standard error on failure.
        messages.remove(QStringLiteral("PROBE-QT-MESSAGE: ") + toolkitMessage);
    }
    QVERIFY2(!messages.contains(QStringLiteral("PROBE-QT-MESSAGE")), qPrintable(start.stderrText));
    const QStringList texts = Texts(start);
    QVERIFY(texts.contains(QStringLiteral("Before app executing")));
    QCOMPARE(texts.count(QStringLiteral("End application")), 1);
}

// Covers a relative path, an absolute path and a file URL, with an option between them. Only the
// folder is created, not the files, so the log lines must appear whether or not the files exist.
// The URL is expected decoded: `d%20e.wav` becomes `d e.wav`.
void TstWindowStart::commandLineFiles()
{
    const QString home = mHome->path();
    QDir().mkpath(home + QStringLiteral("/music"));
    const QString relative = QStringLiteral("music/a b.flac");
    const QString absolute = home + QStringLiteral("/music/c.dsf");
    const QString url = QStringLiteral("file://") + home + QStringLiteral("/music/d%20e.wav");
    const TStart start = Run(QStringLiteral("close"), {relative, QStringLiteral("--some-option"), absolute, url});
    QCOMPARE(start.exitCode, 0);
    const QStringList texts = Texts(start);
    const QStringList paths{home + QStringLiteral("/music/a b.flac"), absolute, home + QStringLiteral("/music/d e.wav")};
    for (const QString& path : paths)
        QCOMPARE(texts.count(QStringLiteral("Open file: '") + path + QStringLiteral("'")), 1);
    // Three lines for four arguments: the option must not be reported as a file.
    QCOMPARE(texts.filter(QStringLiteral("Open file: ")).size(), paths.size());
    // After the loop started: the window was there to receive them.
    QVERIFY(texts.indexOf(QStringLiteral("Open file: '") + paths.first() + QStringLiteral("'"))
            > texts.indexOf(QStringLiteral("Before app executing")));
}

// The path travels in an environment variable and the argument list is empty, so the line cannot
// come from the command-line handling tested above.
void TstWindowStart::fileOpenEvent()
{
    const QString path = mHome->path() + QStringLiteral("/dropped/x.wav");
    const TStart start = Run(QStringLiteral("fileopen"), {}, {QStringLiteral("TARNWELL_PROBE_FILE=") + path});
    QCOMPARE(start.exitCode, 0);
    QCOMPARE(Texts(start).count(QStringLiteral("Open file: '") + path + QStringLiteral("'")), 1);
}

void TstWindowStart::logLimit_data()
{
    QTest::addColumn<qint64>("previous");
    QTest::addColumn<bool>("rotated");
    // Above the log's own default of 512 KiB, below 1 MiB: kept.
    QTest::newRow("600000 bytes kept") << qint64(600000) << false;
    // The start-up lines of one run keep it below 1 MiB.
    QTest::newRow("1000000 bytes kept") << qint64(1000000) << false;
    // 1048576 is 1024 times 1024, so a log of exactly the limit is already moved. The row above
    // leaves 48576 bytes for the run's own lines.
    QTest::newRow("1 MiB moved aside") << qint64(1048576) << true;
}

void TstWindowStart::logLimit()
{
    QFETCH(qint64, previous);
    QFETCH(bool, rotated);
    const QString folder = mHome->path() + QStringLiteral("/data/brisken/Tarnwell/Logs");
    QVERIFY(QDir().mkpath(folder));
    {
        // The inner block closes the file, and so flushes it, before the child opens the same
        // path.
        QFile old(folder + QStringLiteral("/LogFile.html"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        const QByteArray paragraph("<p>old</p>\n");
        QByteArray content;
        while (content.size() < previous)
            content += paragraph;
        // The paragraph is 11 bytes long, so the loop overshoots: for 600000 it stops at 600006
        // after 54546 paragraphs, and the cut leaves the exact size with a broken last paragraph.
        content.truncate(previous);
        QCOMPARE(old.write(content), previous);
    }
    const TStart start = Run(QStringLiteral("close"));
    QCOMPARE(start.exitCode, 0);
    // Built after Run, since QFileInfo may cache what it has read about a file.
    const QFileInfo backup(folder + QStringLiteral("/~LogFile.html"));
    QCOMPARE(backup.exists(), rotated);
    const QFileInfo current(folder + QStringLiteral("/LogFile.html"));
    if (rotated) {
        QCOMPARE(backup.size(), previous);
        QVERIFY(current.size() < 100000);
        // Reads the raw line and cuts it at the first separator. A first line of `Application
        // launched` shows that the new log took over none of the old paragraphs.
        QCOMPARE(start.lines.first().section(QStringLiteral(" &gt; "), 1), QStringLiteral("Application launched"));
    } else {
        QVERIFY(current.size() > previous);
    }
}

// The `Copy script` line is expected because the fresh home has no desktop entry yet;
// desktopEntryOnce covers the opposite case. `Set skin` stands after `Before app executing`, so
// the skin belongs to the running loop and not to the construction.
void TstWindowStart::constructionLines()
{
    const TStart start = Run(QStringLiteral("close"));
    QCOMPARE(start.exitCode, 0);
    const QStringList texts = Texts(start);
    // The lines of main and of the construction, in this order; the lines
    // of the steps that other parts of the window write come between.
    const QStringList expected{
        QStringLiteral("Main Window"),
        QStringLiteral("UI initialized"),
        QStringLiteral("Dialogs initialization beg"),
        QStringLiteral("Dialogs initialization end"),
        QStringLiteral("Ext 1"),
        QStringLiteral("Ext 2"),
        QStringLiteral("Ext 3"),
        QStringLiteral("Set interface and control"),
        QStringLiteral("Init settings"),
        QStringLiteral("Styles initialization"),
        QStringLiteral("Read S"),
        QStringLiteral("Copy script: ") + mHome->path() + QStringLiteral("/data/applications/tarnwell.desktop"),
        QStringLiteral("Clear Cashe"),
        QStringLiteral("Prepare e1"),
        QStringLiteral("Ctrl initialization"),
        QStringLiteral("Prepare e2"),
        QStringLiteral("Prepare e3"),
        QStringLiteral("ExL initialization"),
        QStringLiteral("ExOF initialization"),
        QStringLiteral("End initialization"),
        QStringLiteral("Before main window show"),
        QStringLiteral("Before app executing"),
        QStringLiteral("Set skin"),
        QStringLiteral("End application"),
    };
    QVERIFY2(InOrder(texts, expected).isEmpty(), qPrintable(InOrder(texts, expected)));
    // The window's own lines: its title and the toolkit it was built with.
    const QString all = start.lines.join(QLatin1Char('\n'));
    // These three are searched as parts of the joined log, since they need not be whole lines. The
    // title holds the program's version and has to follow it, and QT_VERSION_STR is the Qt this
    // test was built with, so probe and test need the same one.
    QVERIFY(all.contains(QStringLiteral("Tarnwell v.13.4.0")));
    QVERIFY(all.contains(QStringLiteral("Qt version: ") + QStringLiteral(QT_VERSION_STR)));
    QVERIFY(all.contains(QStringLiteral("UserHomePath: ") + mHome->path()));
}

// A failed construction must end in an orderly way: exit code 1, one message box on standard
// error, and a log that gives the reason and still closes with its end line.
void TstWindowStart::progressBarFailure()
{
    const TStart start = Run(QStringLiteral("nobar"));
    QVERIFY2(!start.crashed, qPrintable(start.stderrText));
    QCOMPARE(start.exitCode, 1);
    // One critical box (icon 3) that says why.
    const QStringList boxes = start.stderrText.split(QLatin1Char('\n')).filter(QStringLiteral("PROBE-BOX: "));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("PROBE-BOX: 3 Tarnwell | Tarnwell could not start.")),
             qPrintable(boxes.first()));
    QVERIFY(boxes.first().contains(QStringLiteral("progress bar")));
    QVERIFY2(!start.stderrText.contains(QStringLiteral("PROBE-QT-MESSAGE")), qPrintable(start.stderrText));
    const QStringList texts = Texts(start);
    // The window was never shown, its loop never ran.
    QVERIFY(!texts.contains(QStringLiteral("Before main window show")));
    QVERIFY(!texts.contains(QStringLiteral("Before app executing")));
    QVERIFY(!texts.contains(QStringLiteral("End initialization")));
    QCOMPARE(texts.filter(QStringLiteral("Main window construction failed: ")).size(), 1);
    QCOMPARE(texts.count(QStringLiteral("End application")), 1);
}

namespace {

// An Exec value split as the Desktop Entry rules say: the string escapes
// of the file first, then the quoting of arguments, field codes kept.
QStringList SplitExec(const QString& value)
{
    // The first pass undoes the escapes of the file format, the second the quoting. A single
    // backslash in a path is written as four: the first pass leaves two, the second one.
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            // Stepping over the second character keeps it from being read again: two backslashes
            // and an `s` give a backslash and an `s`, not a blank. An unknown escape keeps its
            // backslash for the second pass.
            const QChar next = value[++i];
            if (next == QLatin1Char('s'))
                unescaped += QLatin1Char(' ');
            else if (next == QLatin1Char('n'))
                unescaped += QLatin1Char('\n');
            else if (next == QLatin1Char('t'))
                unescaped += QLatin1Char('\t');
            else if (next == QLatin1Char('r'))
                unescaped += QLatin1Char('\r');
            else if (next == QLatin1Char('\\'))
                unescaped += QLatin1Char('\\');
            else
                unescaped += QLatin1Char('\\') + QString(next);
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Remembers that a quote was opened, so that `""` counts as an empty argument while a run of
    // blanks adds none.
    bool any = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < unescaped.size()
                       && QStringLiteral("\"`$\\").contains(unescaped[i + 1])) {
                // Inside quotes a backslash escapes just the quote, backquote, dollar sign and
                // backslash. Before another character it stays as text.
                current += unescaped[++i];
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote does not end the argument, so `a"b c"d` is read as the single argument `ab
            // cd`.
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(' ')) {
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // The last argument has no blank after it to store it.
    if (any || !current.isEmpty())
        arguments << current;
    // "%%" stands for one "%" outside the field codes.
    for (QString& argument : arguments)
        if (argument != QStringLiteral("%F"))
            argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

QString EntryValue(const QString& entry, const QString& key)
{
    // Takes the first matching line and ignores groups. With the equals sign in the prefix, a
    // longer key that begins the same way does not match. The value comes back with its escapes,
    // hence SplitExec for Exec.
    for (const QString& line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}

} // namespace

void TstWindowStart::desktopEntry_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("build folder") << QString();
    QTest::newRow("blank and quote") << QStringLiteral("my \"best\" tools");
    // The literal's doubled backslash is one in the folder name. Together with the row above, this
    // covers the four characters that need escaping inside quotes, and the percent sign, which is
    // doubled in Exec.
    QTest::newRow("dollar, backquote, backslash, percent") << QStringLiteral("a$b`c\\d%e");
}

void TstWindowStart::desktopEntry()
{
    QFETCH(QString, folder);
    QString program = QStringLiteral(TARNWELL_START_PROBE);
    if (!folder.isEmpty()) {
        const QString dir = mHome->path() + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(dir));
        program = dir + QStringLiteral("/tarnwell_start_probe");
        // The entry has to name the program that was started, so the probe is copied to a path
        // with the awkward characters and started from there.
        QVERIFY(QFile::copy(QStringLiteral(TARNWELL_START_PROBE), program));
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ExeOwner));
    }
    const TStart start = Run(QStringLiteral("close"), {}, {}, program);
    QCOMPARE(start.exitCode, 0);
    const QString entryPath = mHome->path() + QStringLiteral("/data/applications/tarnwell.desktop");
    QFile file(entryPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());

    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entryPath});
    // Also false when the validator is not installed, so the test fails here instead of passing
    // unchecked.
    QVERIFY(validate.waitForFinished(30000));
    const QString verdict = QString::fromLocal8Bit(validate.readAllStandardOutput() + validate.readAllStandardError());
    QCOMPARE(validate.exitCode(), 0);
    // An exit code of 0 is not enough: a remark from the validator fails the test as well.
    QVERIFY2(verdict.trimmed().isEmpty(), qPrintable(verdict));

    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(SplitExec(EntryValue(entry, QStringLiteral("Exec"))), (QStringList{program, QStringLiteral("%F")}));
    QVERIFY(EntryValue(entry, QStringLiteral("MimeType")).contains(QStringLiteral("audio/flac;")));
    // The icon beside it, a PNG of 256 by 256.
    const QImage icon(mHome->path() + QStringLiteral("/data/icons/hicolor/256x256/apps/tarnwell.png"));
    // An image that could not be loaded has the size 0 by 0, so a missing icon fails here too.
    QCOMPARE(icon.size(), QSize(256, 256));
    QCOMPARE(EntryValue(entry, QStringLiteral("Icon")), QStringLiteral("tarnwell"));
}

void TstWindowStart::desktopEntryOnce()
{
    const TStart first = Run(QStringLiteral("close"));
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(Texts(first).filter(QStringLiteral("Copy script: ")).size(), 1);
    const QString entryPath = mHome->path() + QStringLiteral("/data/applications/tarnwell.desktop");
    // The user's own edit stays.
    QFile entry(entryPath);
    QVERIFY(entry.open(QIODevice::Append));
    QVERIFY(entry.write("X-Edited-By-User=true\n") > 0);
    // Writes the buffered edit to disk before the file is read back as the expected content.
    entry.close();
    const QByteArray edited = [&] {
        QFile f(entryPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QFile logFile(first.logFolder + QStringLiteral("/LogFile.html"));
    // A later start appends to the log, so the `Copy script` line of the first one would still be
    // there and spoil the check below.
    QVERIFY(logFile.remove());

    const TStart second = Run(QStringLiteral("close"));
    QCOMPARE(second.exitCode, 0);
    QVERIFY(Texts(second).filter(QStringLiteral("Copy script: ")).isEmpty());
    QFile after(entryPath);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), edited);
}

// Judged by the probe's own lines on standard error: the pointer must be set inside the loop and
// null by the time the application object ends.
void TstWindowStart::networkManagerLife()
{
    const TStart start = Run(QStringLiteral("close"));
    QCOMPARE(start.exitCode, 0);
    // There while the window works, gone before the application object.
    QVERIFY2(start.stderrText.contains(QStringLiteral("PROBE-NAM-IN-LOOP: set")), qPrintable(start.stderrText));
    QVERIFY2(start.stderrText.contains(QStringLiteral("PROBE-NAM-AT-APP-END: null")), qPrintable(start.stderrText));
}

void TstWindowStart::firstRunQuestion_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<int>("starts");
    QTest::addColumn<QStringList>("asked");   // the questions, as offered
    QTest::addColumn<QString>("storedAfter"); // CheckInfo and CheckUpdPeriod in the store at the end
    const QString plain = QStringLiteral("PROBE-FIRST-RUN: updates 0 news 0");
    QTest::newRow("empty store: asked once") << QString() << 1 << QStringList{plain} << QStringLiteral("0 3");
    // Two starts but one expected question: the second start must find the stored answer.
    QTest::newRow("empty store, two starts: the answer is kept")
        << QString() << 2 << QStringList{plain} << QStringLiteral("0 3");
    // The store has no CheckUpdPeriod, and 1 is expected at the end although no question was
    // asked.
    QTest::newRow("no news chosen: not asked")
        << QStringLiteral("[Main%20Settings]\nCheckInfo=0\n") << 1 << QStringList() << QStringLiteral("0 1");
    QTest::newRow("news chosen: not asked")
        << QStringLiteral("[Main%20Settings]\nCheckInfo=1\nCheckUpdPeriod=2\n") << 1 << QStringList()
        << QStringLiteral("1 2");
    // In this row and the next CheckInfo is -1 and a last check is recorded, so the period decides
    // the box: 0 offers it checked and ends as 1, while 3 offers it clear and stays 3.
    QTest::newRow("never asked, checked for updates before: update box offered checked")
        << QStringLiteral("[Main%20Settings]\nCheckInfo=-1\nCheckUpdPeriod=0\nDateLastCheckUpdate=2026-01-05\n") << 1
        << QStringList{QStringLiteral("PROBE-FIRST-RUN: updates 1 news 0")} << QStringLiteral("0 1");
    QTest::newRow("never asked, checks off: update box offered clear")
        << QStringLiteral("[Main%20Settings]\nCheckInfo=-1\nCheckUpdPeriod=3\nDateLastCheckUpdate=2026-01-05\n") << 1
        << QStringList{plain} << QStringLiteral("0 3");
}

void TstWindowStart::firstRunQuestion()
{
    QFETCH(QString, store);
    QFETCH(int, starts);
    QFETCH(QStringList, asked);
    QFETCH(QString, storedAfter);
    const QString path = mHome->path() + QStringLiteral("/config/brisken/Tarnwell.conf");
    // An empty store means that no file is written, so the program starts without one. Otherwise
    // the file is closed at the end of this block, before the first Run.
    if (!store.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(store.toUtf8());
    }
    QStringList questions;
    // Questions from the starts are collected in one list, so a repeated question shows up as an
    // extra entry.
    for (int i = 0; i < starts; ++i) {
        const TStart start = Run(QStringLiteral("close"));
        QCOMPARE(start.exitCode, 0);
        // The probe answers with the boxes as offered.
        questions += start.stderrText.split(QLatin1Char('\n')).filter(QStringLiteral("PROBE-FIRST-RUN: "));
    }
    QCOMPARE(questions, asked);
    // The store as another INI reader sees it.
    const judges::TRun judged = judges::RunPython(
        QStringLiteral("import configparser, sys\n"
                       "c = configparser.RawConfigParser()\n"
                       "c.optionxform = str\n"
                       "c.read(sys.argv[1], encoding='utf-8')\n"
                       "s = c['Main%20Settings']\n"
                       "print(s['CheckInfo'], s['CheckUpdPeriod'])\n"),
        {path});
    QVERIFY2(judged.Ok(), qPrintable(judged.Failure()));
    QCOMPARE(QString::fromUtf8(judged.Out).trimmed(), storedAfter);
}

// The test process needs no GUI application of its own; the window lives in the child.
QTEST_GUILESS_MAIN(TstWindowStart)
#include "tst_window_start.moc"
