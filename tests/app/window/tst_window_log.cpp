// The log view: lines made into paragraphs (escaping, the senders' markup,
// colours), repeats, the buffer and its flush into the view and the log
// file, the summary after a batch, and the links the view opens. The log
// file is read back by Python's HTML parser.

#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "judges.h"
#include "ui_mainwindow.h"
#include "urlrecorder.h"
#include "windowtestlog.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include <memory>

namespace {

// One step of a row: a plain or native line, a flush, the batch flag, a
// summary line, or a look at the log file (how many of the window's
// paragraphs it holds so far).
struct TStep
{
    enum TKind
    {
        Plain,
        Native,
        Flush,
        Running,
        Resume,
        FileCount,
    };
    TKind kind = Plain;
    QString text;
    int value = 0;   // Plain/Native: milliseconds of the stamp; Running: 0/1; FileCount: expected
};

// A fragment of the view to look at: the run of text that holds `text`,
// with its colour (empty: the view's own; "*": any), weight and link.
struct TFragmentCheck
{
    // The text must lie inside one fragment: a change of format splits the run, so a check cannot
    // span plain and bold words. view() looks at the first fragment in document order that
    // contains it.
    QString text;
    // Compared with QColor::name(), which writes lower case, so a row says "#ff0000" even though
    // the markup says "#FF0000".
    QString colour;
    bool bold = false;
    QString href;
};

using TSteps = QList<TStep>;
using TFragments = QList<TFragmentCheck>;

TStep Plain(const QString& text, int ms = 0) { return {TStep::Plain, text, ms}; }
TStep Native(const QString& text, int ms = 0) { return {TStep::Native, text, ms}; }
TStep Flush() { return {TStep::Flush, QString(), 0}; }
TStep Running(bool on) { return {TStep::Running, QString(), on ? 1 : 0}; }
TStep Resume(const QString& text) { return {TStep::Resume, text, 0}; }
TStep FileCount(int count) { return {TStep::FileCount, QString(), count}; }

const QDate kDay(2026, 12, 14);

QDateTime Stamp(int ms)
{
    // Stamp(89) is 05:06:07.089 on kDay. addMSecs() wraps at midnight without moving the date; the
    // rows' values, at most 120, stay far from that.
    return QDateTime(kDay, QTime(5, 6, 7).addMSecs(ms));
}

// "14.12.26 05:06:07.089 > text" -> "text"; other blocks unchanged.
const QRegularExpression kWindowStamp(QStringLiteral(R"(^\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d\.\d{3} > )"));

// The view's paragraphs as a reader sees them, the window's stamps taken
// off; blocks that hold nothing but blank space are skipped.
QStringList ViewParagraphs(QTextBrowser* view)
{
    QStringList out;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        // A line break inside a paragraph is U+2028 in the block's text; turned into a line feed,
        // the result can be compared with the plain line that was logged.
        QString text = block.text().replace(QChar::LineSeparator, QLatin1Char('\n'));
        // The pattern ends in a blank, which an empty message may have lost at the end of its
        // block, so one is added for the match.
        const QRegularExpressionMatch stamp = kWindowStamp.match(text + QLatin1Char(' '));
        // The line feed that ends each paragraph's markup shows as a blank.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        // An empty message still gives an entry: "14.12.26 05:06:07.003 >" is 23 characters after
        // the chop, the match is 24 long, and mid(24) is empty. Blocks without a stamp, such as
        // the summary's, are kept whole unless blank.
        if (stamp.hasMatch())
            out.append(text.mid(stamp.capturedLength()));
        else if (!text.trimmed().isEmpty())
            out.append(text);
    }
    return out;
}

// The window's paragraphs in the log file, by Python's HTML parser: the
// text of every paragraph that carries the window's stamp, stamp removed,
// line breaks as line feeds.
const char kFileParagraphs[] = R"PY(
import html.parser, json, re, sys
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paragraphs = []
        self.current = None
    def handle_starttag(self, tag, attrs):
        if tag == 'p':
            if self.current is not None:
                self.paragraphs.append(self.current)
            self.current = ''
        elif tag == 'br' and self.current is not None:
            self.current += '\n'
    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
    def handle_endtag(self, tag):
        if tag == 'p' and self.current is not None:
            self.paragraphs.append(self.current)
            self.current = None
    def handle_data(self, data):
        if self.current is not None:
            self.current += data
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
stamp = re.compile(r'^\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d\.\d{3} > ')
print(json.dumps([stamp.sub('', s, count=1) for s in p.paragraphs if stamp.match(s)]))
)PY";

// Runs the script above with the path as its argument and reads the JSON array it prints. Check
// *ok before the list: output that is not JSON also gives an empty list.
QStringList FileParagraphs(const QString& path, bool* ok)
{
    const judges::TRun run = judges::RunPython(QString::fromLatin1(kFileParagraphs), {path});
    *ok = run.Ok();
    QStringList out;
    for (const QJsonValue& value : QJsonDocument::fromJson(run.Text().toUtf8()).array())
        out.append(value.toString());
    return out;
}

// Counts in the raw HTML, without a Python run, so view() can look at the file between two steps.
// A file that cannot be opened counts as holding none.
int WindowParagraphsInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The ">" after the stamp is escaped in the file, hence "&gt;" here where kWindowStamp has the
    // bare sign.
    static const QRegularExpression stamp(QStringLiteral(R"(<p>\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d\.\d{3} &gt; )"));
    return int(QString::fromUtf8(file.readAll()).count(stamp));
}

// Where the character at `position` of the view is drawn, in viewport
// coordinates.
QPoint CharacterPoint(QTextBrowser* view, int position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    // cursorRect() is the thin caret rectangle in front of the character; three pixels past its
    // right edge, at half its height, the point moves onto the character itself, where a click can
    // hit its link.
    const QRect rect = view->cursorRect(cursor);
    return QPoint(rect.right() + 3, rect.center().y());
}

// The position of the first character of `text` in the view, or -1.
int PositionOf(QTextBrowser* view, const QString& text)
{
    // When nothing is found, find() returns a null cursor, whose selectionStart() is -1; links()
    // checks for that before it uses the position.
    return int(view->document()->find(text).selectionStart());
}

} // namespace

Q_DECLARE_METATYPE(TStep)
Q_DECLARE_METATYPE(TFragmentCheck)

class TstWindowLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each data row, so no row sees the window, buffer
    // or log file of the one before.
    void init();
    void cleanup();

    void view_data();
    void view();
    void links_data();
    void links();

private:
    std::unique_ptr<MainWindow> mWindow;
    std::unique_ptr<QTemporaryDir> mDir;
    QString mLogPath;
};

void TstWindowLog::initTestCase()
{
    JUDGES_REQUIRE(judges::Python());
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstWindowLog::init()
{
    // A log file of the row's own, so the judge reads this row's lines only.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mLogPath = mDir->filePath(QStringLiteral("LogFile.html"));
    // gGeneralLog is global and may still be open on another file, so it is closed before Create()
    // points it at this row's file. The window comes last: what it logs while being built then has
    // a log to go to.
    gGeneralLog.Destroy();
    TLogFileMltThread::TProp prop;
    prop.FileName = mLogPath;
    prop.MaxSize = 1048576;
    QVERIFY(gGeneralLog.Create(&prop));
    mWindow = std::make_unique<MainWindow>();
}

void TstWindowLog::cleanup()
{
    // The reverse order of init(): the window goes while the log still exists, and the log is
    // closed before the directory is deleted, because Windows refuses to delete an open file.
    mWindow.reset();
    gGeneralLog.Destroy();
    mDir.reset();
}

void TstWindowLog::view_data()
{
    QTest::addColumn<bool>("debugLog");
    QTest::addColumn<TSteps>("steps");
    QTest::addColumn<QStringList>("view");        // paragraphs shown at the end, stamps off
    QTest::addColumn<TFragments>("fragments");
    QTest::addColumn<QStringList>("file");        // the window's paragraphs in the file, in order

    // The "&lt;x&gt;" is part of the message, not markup, so it must be read back with its
    // entities spelled out; if its "&" were not escaped, the view would show "<x>".
    const QString plainSigns = QStringLiteral("a<b & c>d\nnext \"line\" & &lt;x&gt;");
    QTest::newRow("brackets, ampersand, line feeds")
        << false << TSteps{Plain(plainSigns), Flush()} << QStringList{plainSigns}
        << TFragments{{QStringLiteral("a<b & c>d"), QString(), false, QString()}} << QStringList{plainSigns};

    QTest::newRow("bold and an https link by markers")
        << false
        << TSteps{Plain(QStringLiteral("see %%%lt%%%b%%%gt%%%this%%%lt%%%/b%%%gt%%% and "
                                       "%%%lt%%%a href=\"https://example.org/x?a=1&b=2\"%%%gt%%%that%%%lt%%%/a%%%gt%%%")),
                  Flush()}
        << QStringList{QStringLiteral("see this and that")}
        << TFragments{{QStringLiteral("this"), QString(), true, QString()},
                      {QStringLiteral("that"), QStringLiteral("*"), false, QStringLiteral("https://example.org/x?a=1&b=2")},
                      {QStringLiteral("see "), QString(), false, QString()}}
        << QStringList{QStringLiteral("see this and that")};

    // Marked-up tags that senders do not use show as text.
    const QString script = QStringLiteral("%%%lt%%%script%%%gt%%%alert(1)%%%lt%%%/script%%%gt%%%");
    const QString image = QStringLiteral("%%%lt%%%img src=\"https://example.org/i.png\"%%%gt%%%");
    const QString fileLink = QStringLiteral("%%%lt%%%a href=\"file:///etc/passwd\"%%%gt%%%f%%%lt%%%/a%%%gt%%%");
    const QString jsLink = QStringLiteral("%%%lt%%%a href='javascript:alert(1)'%%%gt%%%j%%%lt%%%/a%%%gt%%%");
    // The first marker closes a tag that was not opened, and the "<" marker has no closing
    // partner, so both are shown as bare signs.
    const QString stray = QStringLiteral("x %%%gt%%% y %%%lt%%%b z");
    QTest::newRow("other markup shown as text")
        << false
        << TSteps{Plain(script, 1), Plain(image, 2), Plain(fileLink, 3), Plain(jsLink, 4), Plain(stray, 5), Flush()}
        << QStringList{QStringLiteral("<script>alert(1)</script>"),
                       QStringLiteral("<img src=\"https://example.org/i.png\">"),
                       QStringLiteral("<a href=\"file:///etc/passwd\">f</a>"),
                       QStringLiteral("<a href='javascript:alert(1)'>j</a>"), QStringLiteral("x > y <b z")}
        << TFragments{{QStringLiteral("alert(1)"), QString(), false, QString()},
                      {QStringLiteral("passwd"), QString(), false, QString()},
                      {QStringLiteral("y <b z"), QString(), false, QString()}}
        << QStringList{QStringLiteral("<script>alert(1)</script>"),
                       QStringLiteral("<img src=\"https://example.org/i.png\">"),
                       QStringLiteral("<a href=\"file:///etc/passwd\">f</a>"),
                       QStringLiteral("<a href='javascript:alert(1)'>j</a>"), QStringLiteral("x > y <b z")};

    // The words match whatever their case and inside longer words ("errors"). A line with both
    // words ends up purple, because the warning's span is the inner one and the inner colour wins.
    QTest::newRow("colours")
        << false
        << TSteps{Plain(QStringLiteral("a WARNING here"), 1), Plain(QStringLiteral("an Error here"), 2),
                  Plain(QStringLiteral("3 errors"), 3), Plain(QStringLiteral("warning and error both"), 4),
                  Plain(QStringLiteral("Module request: codec"), 5), Plain(QStringLiteral("all fine"), 6), Flush()}
        << QStringList{QStringLiteral("a WARNING here"), QStringLiteral("an Error here"), QStringLiteral("3 errors"),
                       QStringLiteral("warning and error both"), QStringLiteral("Module request: codec"),
                       QStringLiteral("all fine")}
        << TFragments{{QStringLiteral("a WARNING here"), QStringLiteral("#990099"), false, QString()},
                      {QStringLiteral("an Error here"), QStringLiteral("#ff0000"), false, QString()},
                      {QStringLiteral("3 errors"), QStringLiteral("#ff0000"), false, QString()},
                      {QStringLiteral("warning and error both"), QStringLiteral("#990099"), false, QString()},
                      {QStringLiteral("Module request: codec"), QStringLiteral("#ff0000"), false, QString()},
                      {QStringLiteral("all fine"), QString(), false, QString()}}
        << QStringList{QStringLiteral("a WARNING here"), QStringLiteral("an Error here"), QStringLiteral("3 errors"),
                       QStringLiteral("warning and error both"), QStringLiteral("Module request: codec"),
                       QStringLiteral("all fine")};

    // A line equal to the one directly before it is dropped even though its stamp differs, and an
    // empty line counts as a line too. So "same, same, empty, empty, same" leaves "same, empty,
    // same": the last one has an empty line before it.
    QTest::newRow("repeats")
        << false
        << TSteps{Plain(QStringLiteral("same"), 1), Plain(QStringLiteral("same"), 2), Plain(QString(), 3),
                  Plain(QString(), 4), Plain(QStringLiteral("same"), 5), Flush()}
        << QStringList{QStringLiteral("same"), QString(), QStringLiteral("same")} << TFragments{}
        << QStringList{QStringLiteral("same"), QString(), QStringLiteral("same")};

    QStringList burst;
    TSteps burstSteps{Plain(QStringLiteral("before the burst")), Flush()};
    for (int i = 1; i <= 120; ++i) {
        burst.append(QStringLiteral("burst line %1").arg(i));
        burstSteps.append(Plain(burst.last(), i));
    }
    burstSteps.append(Flush());
    QTest::newRow("burst of 120") << false << burstSteps << burst.mid(70) << TFragments{}
                                  << (QStringList{QStringLiteral("before the burst")} + burst);

    // 20 lines of about 140 characters of markup fill the view to nearly
    // 3000; five more do not fit, and the view starts again with them.
    QStringList first;
    QStringList second;
    TSteps fillSteps;
    for (int i = 0; i < 20; ++i) {
        first.append(QStringLiteral("first %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(90, QLatin1Char('x')));
        fillSteps.append(Plain(first.last(), i));
    }
    fillSteps.append(Flush());
    for (int i = 0; i < 5; ++i) {
        second.append(QStringLiteral("second %1 ").arg(i) + QString(90, QLatin1Char('y')));
        fillSteps.append(Plain(second.last(), 100 + i));
    }
    // After this flush the view holds the second list alone, but the file holds both, 25
    // paragraphs: clearing the view takes nothing from the file.
    fillSteps.append(Flush());
    QTest::newRow("cleared past 3000 characters") << false << fillSteps << second << TFragments{} << (first + second);

    // Each flush's paragraphs start on a line of their own, in their own
    // colour.
    QTest::newRow("two flushes kept apart")
        << false << TSteps{Plain(QStringLiteral("one error")), Flush(), Plain(QStringLiteral("two")), Flush()}
        << QStringList{QStringLiteral("one error"), QStringLiteral("two")}
        << TFragments{{QStringLiteral("one error"), QStringLiteral("#ff0000"), false, QString()},
                      {QStringLiteral("two"), QString(), false, QString()}}
        << QStringList{QStringLiteral("one error"), QStringLiteral("two")};

    // With DebugLog on, a line must be in the file before any flush, hence the counts 1 and 2
    // right after the lines. The count is still 2 after the flush, which must not write them a
    // second time.
    QTest::newRow("DebugLog writes at once")
        << true
        << TSteps{Plain(QStringLiteral("d1"), 1), FileCount(1), Plain(QStringLiteral("d2 <&>"), 2), FileCount(2),
                  Flush(), FileCount(2)}
        << QStringList{QStringLiteral("d1"), QStringLiteral("d2 <&>")} << TFragments{}
        << QStringList{QStringLiteral("d1"), QStringLiteral("d2 <&>")};

    // HTML shows the header's two blanks as one.
    QTest::newRow("summary after a batch")
        << false
        << TSteps{Running(true), Plain(QStringLiteral("converting")), Resume(QStringLiteral("file a: 2 errors")),
                  Resume(QStringLiteral("file b: clipped")), Flush(), Running(false), Plain(QStringLiteral("done")),
                  Flush()}
        << QStringList{QStringLiteral("converting"), QStringLiteral("done"),
                       QStringLiteral("*********** RESUME **************"), QStringLiteral("file a: 2 errors"),
                       QStringLiteral("file b: clipped")}
        << TFragments{} << QStringList{QStringLiteral("converting"), QStringLiteral("done")};

    // Both summary rows flush once while the batch flag is set and once after it is cleared. In
    // the row above, "done" stands before the summary, so the summary is held back until the
    // second flush and follows the buffered lines. Here that flush has no buffered line and must
    // still bring the summary out; the file gets nothing.
    QTest::newRow("summary with nothing pending")
        << false
        << TSteps{Running(true), Resume(QStringLiteral("only the summary")), Flush(), Running(false), Flush()}
        << QStringList{QStringLiteral("*********** RESUME **************"), QStringLiteral("only the summary")}
        << TFragments{} << QStringList{};

    QTest::newRow("native markup passes")
        << false << TSteps{Native(QStringLiteral("<b>bold</b> &amp; more"))} + TSteps{Flush()}
        << QStringList{QStringLiteral("bold & more")}
        << TFragments{{QStringLiteral("bold"), QString(), true, QString()}}
        << QStringList{QStringLiteral("bold & more")};
}

// Plays the row's steps on a real window by calling its log methods directly, with fixed stamps,
// then judges the result three ways: the view's paragraphs, the format of chosen fragments, and
// the file as the Python parser reads it.
void TstWindowLog::view()
{
    QFETCH(bool, debugLog);
    QFETCH(TSteps, steps);
    QFETCH(QStringList, view);
    QFETCH(TFragments, fragments);
    QFETCH(QStringList, file);

    MainWindow& window = *mWindow;
    QTextBrowser* browser = window.ui->LogBrowser;
    // Whatever the window logged while it was built goes first.
    window.onLogToScreen();
    // Clearing drops the start-up lines from the view but not from the file; the count in "before"
    // covers those, so FileCount and the final comparison start from it.
    browser->clear();
    window.mSettings.DebugLog = debugLog;
    const int before = WindowParagraphsInFile(mLogPath);

    for (const TStep& step : steps) {
        switch (step.kind) {
        case TStep::Plain:
            window.onLogMessage(step.text, Stamp(step.value));
            break;
        case TStep::Native:
            window.onLogMessageNative(step.text, Stamp(step.value));
            break;
        case TStep::Flush:
            window.onLogToScreen();
            break;
        case TStep::Running:
            window.mConvertRunning = step.value != 0;
            break;
        case TStep::Resume:
            // Entries of this list are handled as markup, unlike the text passed to
            // onLogMessage(), so the escaping is done here.
            window.mLogResumeList.append(step.text.toHtmlEscaped());
            break;
        case TStep::FileCount:
            QCOMPARE(WindowParagraphsInFile(mLogPath), before + step.value);
            break;
        }
    }

    QCOMPARE(ViewParagraphs(browser), view);
    // Every row ends with a flush, apart from a closing FileCount, and the summary rows clear the
    // batch flag before it, so nothing may be left waiting.
    QVERIFY(window.mLogBuffer.isEmpty());
    QVERIFY(window.mLogResumeList.isEmpty());

    for (const TFragmentCheck& check : fragments) {
        bool found = false;
        for (QTextBlock block = browser->document()->begin(); block.isValid() && !found; block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.text().contains(check.text))
                    continue;
                // The first fragment that holds the text settles the check: the break leaves this
                // block and !found stops the outer loop.
                found = true;
                const QTextCharFormat format = fragment.charFormat();
                // Without this test a fragment with no colour of its own would report "#000000",
                // the colour of the default brush, and could not be told from one set to black.
                const QString colour =
                    format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : QString();
                if (check.colour != QLatin1String("*"))   // links take the palette's link colour
                    QCOMPARE(colour, check.colour);
                QCOMPARE(format.fontWeight() >= QFont::Bold, check.bold);
                QCOMPARE(format.anchorHref(), check.href);
                break;
            }
        }
        QVERIFY2(found, qPrintable(check.text));
    }

    bool judged = false;
    const QStringList inFile = FileParagraphs(mLogPath, &judged);
    QVERIFY(judged);
    // The size ties the raw count in "before" to the parser's list, so that mid(before) starts at
    // this row's first paragraph.
    QCOMPARE(inFile.size(), before + file.size());
    QCOMPARE(inFile.mid(before), file);
    // The summary is for the view only.
    QFile raw(mLogPath);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Searched in the raw bytes, because FileParagraphs() leaves out paragraphs without a stamp
    // and would not show a summary that got into the file.
    QVERIFY(!raw.readAll().contains("RESUME"));
}

void TstWindowLog::links_data()
{
    QTest::addColumn<bool>("plain");      // through onLogMessage (else native markup)
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("click");   // text of the line to click on
    QTest::addColumn<QString>("opened");  // what reaches the handlers; empty: nothing

    QTest::newRow("https by markers")
        << true << QStringLiteral("advice: %%%lt%%%a href=\"https://example.org/advice\"%%%gt%%%Read advice...%%%lt%%%/a%%%gt%%%")
        << QStringLiteral("Read advice") << QStringLiteral("https://example.org/advice");
    QTest::newRow("http native")
        << false << QStringLiteral("<a href=\"http://example.org/page\">page link</a>") << QStringLiteral("page link")
        << QStringLiteral("http://example.org/page");
    QTest::newRow("file native")
        << false << QStringLiteral("<a href=\"file:///etc/hosts\">hosts link</a>") << QStringLiteral("hosts link")
        << QString();
    QTest::newRow("file by markers is text")
        << true << QStringLiteral("%%%lt%%%a href=\"file:///etc/hosts\"%%%gt%%%hosts text%%%lt%%%/a%%%gt%%%")
        << QStringLiteral("hosts text") << QString();
    // QTextBrowser can follow a relative address by itself, so links() also checks that its source
    // stays empty.
    QTest::newRow("relative native")
        << false << QStringLiteral("<a href=\"guide/page\">relative link</a>") << QStringLiteral("relative link")
        << QString();
}

void TstWindowLog::links()
{
    QFETCH(bool, plain);
    QFETCH(QString, line);
    QFETCH(QString, click);
    QFETCH(QString, opened);

    TUrlRecorder recorder;
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")};
    // From here QDesktopServices::openUrl() calls the recorder's "open" for these schemes instead
    // of starting a program. "file" is among them so that a file link that got through would be
    // recorded.
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    struct TUnset
    {
        QStringList schemes;
        // Runs on each way out, the early return of a failed check included. The recorder is
        // declared before this object and so is destroyed after it, which keeps the handlers from
        // pointing at a dead object.
        ~TUnset()
        {
            for (const QString& scheme : schemes)
                QDesktopServices::unsetUrlHandler(scheme);
        }
    } unset{schemes};

    MainWindow& window = *mWindow;
    QTextBrowser* browser = window.ui->LogBrowser;
    window.resize(1000, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first show ends on the first page; the log page is chosen after it.
    QTRY_VERIFY(!window.mFirstShowPending);
    window.ui->FileAndInfoTab->setCurrentWidget(window.ui->LogTab);
    browser->clear();
    if (plain)
        window.onLogMessage(line, Stamp(0));
    else
        window.onLogMessageNative(line, Stamp(0));
    window.onLogToScreen();
    // With both off, QTextBrowser neither follows nor opens a link itself and just emits
    // anchorClicked(), so what reaches the recorder was opened by the window's code.
    QVERIFY(!browser->openLinks());
    QVERIFY(!browser->openExternalLinks());
    QVERIFY(browser->isVisible());

    const int position = PositionOf(browser, click);
    QVERIFY2(position >= 0, qPrintable(browser->toPlainText()));
    const QPoint point = CharacterPoint(browser, position);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), point);
    QCoreApplication::processEvents();

    QCOMPARE(recorder.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(recorder.opened.first(), QUrl(opened));
    // The view went nowhere: it still shows the log.
    QVERIFY(browser->source().isEmpty());
    QVERIFY(browser->toPlainText().contains(click));
}

TARNWELL_GUI_TEST_MAIN(TstWindowLog)
#include "tst_window_log.moc"

