// The GUI test harness tested: the private environment, the warning guard
// (in child processes running harness_scenarios), the modal answerer and
// the measured text checks.

#include "guitest.h"
#include "textwidgetchecks.h"
#include "tmodalanswerer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <sys/stat.h>

// Tests a GUI test harness with Qt Test slots, where a slot ending in _data fills a table and the
// slot it is named after runs once per row. Tests of the answerer queue their answers first and
// then call exec(), which blocks until the answerer's timer closes the window; the result of
// exec(), Done() and Seen() are compared afterwards. They build the answerer with RecordOnly, so
// an expected failure can be read as text instead of failing the running slot. Scenarios that must
// themselves fail run in a child process, where exit code and output can be examined. The slots
// share no fields, so each builds its own windows, folders and answerer.
class TTestHarness : public QObject
{
    Q_OBJECT

private slots:
    void privateEnvironment();
    void messagePolicy_data();
    void messagePolicy();
    void guardInChild_data();
    void guardInChild();
    void guardOutsideTests();
    void answersMessageBox();
    void answersFileDialogs_data();
    void answersFileDialogs();
    void picksInFileDialogs_data();
    void picksInFileDialogs();
    void answersDialogs();
    void answersMenus();
    void recordsUnexpectedAndMismatched();
    void textChecks_data();
    void textChecks();
    void contrastRatio_data();
    void contrastRatio();
    void withoutMnemonic_data();
    void withoutMnemonic();
};

void TTestHarness::privateEnvironment()
{
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(home.contains(QStringLiteral("tarnwell-guitest-")));
    // The slash after the home path matters: without it a sibling such as "/tmp/x-10" would pass
    // as lying inside "/tmp/x-1".
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        QVERIFY2(qEnvironmentVariable(name).startsWith(home + QLatin1Char('/')), name);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(QFileInfo(runtime).isDir());
    QVERIFY(!runtime.startsWith(QStringLiteral("/run/user")));
    // stat() returns the file type together with the permissions, so the mask 0777 keeps the
    // permission bits alone. 0700 gives access to the owner and nobody else, which the XDG rules
    // demand of a runtime directory.
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(runtime).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0700));

    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QVERIFY(bus.startsWith(QStringLiteral("unix:path=") + runtime));
    // Cutting the prefix "unix:path=", ten characters, leaves the socket's file path. No file may
    // exist there, so a D-Bus client in a test fails to connect instead of reaching the desktop
    // session's bus.
    QVERIFY(!QFileInfo::exists(bus.mid(int(qstrlen("unix:path=")))));

    // The variables alone do not prove where Qt will write, so the paths Qt derives from them are
    // compared too.
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).startsWith(home));
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).startsWith(home));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

void TTestHarness::messagePolicy_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("offscreen size hints") << "default" << "This plugin does not support propagateSizeHints()" << true;
    QTest::newRow("offscreen raise") << "default" << "This plugin does not support raise()" << true;
    // The text is one that is allowed under "default", so this row fails if the policy looks at
    // the message and ignores the category.
    QTest::newRow("notice under another category") << "qt.widgets"
                                                    << "This plugin does not support propagateSizeHints()" << false;
    // An allowed notice with something in front of it must be refused, which rules out a policy
    // that merely searches for the notice within the message.
    QTest::newRow("notice inside a longer message") << "default"
                                                    << "QThread: This plugin does not support raise()" << false;
    QTest::newRow("any other warning") << "default" << "something went wrong" << false;
    // From here on the rows hold messages by which Qt reports mistakes in the calling code at run
    // time. Qt prints them and carries on, so a policy that let one through would leave the
    // mistake unnoticed.
    QTest::newRow("failed connection") << "default" << "QObject::connect: No such signal QObject::x()" << false;
    QTest::newRow("slot by name") << "default"
                                  << "QMetaObject::connectSlotsByName: No matching signal for on_x_clicked()"
                                  << false;
    QTest::newRow("queued type") << "default" << "QObject::connect: Cannot queue arguments of type 'T'" << false;
    QTest::newRow("style sheet") << "default" << "Could not parse stylesheet of object QLabel(0x1)" << false;
    QTest::newRow("thread") << "default" << "QThread: Destroyed while thread is still running" << false;
    QTest::newRow("timer") << "default" << "QObject::startTimer: Timers cannot be started from another thread"
                           << false;
}

void TTestHarness::messagePolicy()
{
    QFETCH(QString, category);
    QFETCH(QString, message);
    QFETCH(bool, allowed);
    // The policy function is called directly and no message is emitted, so a refused text does not
    // count as a warning of this test.
    QCOMPARE(IsAllowedQtMessage(category, message), allowed);
}

namespace {

struct TChildRun
{
    // Stays -1 unless the child ended normally, so a start that failed, a timeout and a crash can
    // all be told from an ordinary exit code, which is zero or more.
    int exitCode = -1;
    QString output;
};

TChildRun RunScenario(const QString& function, const QStringList& extraEnvironment = {})
{
    QProcess child;
    // Starting from this process's environment hands the child the same private directories; the
    // extra entries then add to it or replace single variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The name is what stands before the first '=', and the value is all that follows, so "A=b=c"
    // sets A to "b=c".
    for (const QString& entry : extraEnvironment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(environment);
    // With the channels merged, readAll() returns standard error as well as standard output, so
    // text is found whichever of the two the child wrote it to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(HARNESS_SCENARIOS), {function});
    TChildRun run;
    // Waits up to 60 seconds. After kill() the second wait lets the process really end, because
    // destroying a QProcess that still runs makes Qt print a warning.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("timed out");
        return run;
    }
    // After a crash exitCode() has no meaning, so the exit status decides first whether it is
    // used.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

// Under `dir`: the folders named and the empty files "a.wav" and "b c.flac"
// that the file dialog tests choose from; false when one cannot be made.
bool MakeDialogFixture(const QTemporaryDir& dir, const QStringList& folders)
{
    // mkpath() also creates missing parents, so "elsewhere/inner" yields both folders, and it
    // succeeds for a folder that already exists.
    for (const QString& folder : folders)
        if (!QDir(dir.path()).mkpath(folder))
            return false;
    // Opening for writing is enough to create an empty file; the QFile closes it at the end of
    // each round.
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b c.flac")}) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

void TTestHarness::guardInChild_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("said");
    // Each row names a function of the scenario program, whether it must pass, and a text its
    // output must contain.
    QTest::newRow("quiet") << "quiet" << true << "";
    QTest::newRow("unexpected warning") << "unexpectedWarning" << false << "something went wrong";
    QTest::newRow("expected warning") << "expectedWarning" << true << "";
    QTest::newRow("allowed notice") << "allowedNotice" << true << "";
    QTest::newRow("critical") << "criticalMessage" << false << "a critical problem";
    QTest::newRow("bad connection") << "badConnection" << false << "QObject::connect";
    QTest::newRow("unqueueable argument") << "unqueueableArgument" << false << "Cannot queue arguments";
    QTest::newRow("bad style sheet") << "badStyleSheet" << false << "Could not parse";
    QTest::newRow("timer from another thread") << "timerFromAnotherThread" << false << "Timers cannot";
    QTest::newRow("unexpected dialog") << "unexpectedDialog" << false << "Nobody expects me";
    QTest::newRow("missing dialog") << "missingDialog" << false << "never came";
}

void TTestHarness::guardInChild()
{
    QFETCH(QString, function);
    QFETCH(bool, passes);
    QFETCH(QString, said);
    const TChildRun run = RunScenario(function);
    // Comes first because a crash or a timeout gives -1, which is not 0 and would otherwise count
    // as the failure some rows expect.
    QVERIFY2(run.exitCode >= 0, qPrintable(run.output));
    QVERIFY2((run.exitCode == 0) == passes, qPrintable(run.output));
    // For a passing row the output must not hold "FAIL!", for a failing one it must. Together with
    // the exit code this shows that the failure was reported by a test function and did not merely
    // spoil the exit code.
    QVERIFY2(run.output.contains(QStringLiteral("FAIL!")) != passes, qPrintable(run.output));
    QVERIFY2(run.output.contains(said), qPrintable(run.output));
}

void TTestHarness::guardOutsideTests()
{
    // The function is the one that passes with exit code 0 in guardInChild(), so a nonzero code
    // here must come from the warning the variable asks for. The output must also say when that
    // warning came.
    const TChildRun run = RunScenario(QStringLiteral("quiet"), {QStringLiteral("TARNWELL_SCENARIO_WARN_AT_EXIT=1")});
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("outside any test function")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("while the test object is destroyed")), qPrintable(run.output));
}

void TTestHarness::answersMessageBox()
{
    TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
    // Both answers are queued before a window opens. The first needs "Delete" in the box's text,
    // the second takes a message box with whatever text.
    answerer.AnswerMessageBox(QMessageBox::No, QStringLiteral("Delete"));
    answerer.AnswerMessageBox(QMessageBox::Yes);
    QMessageBox first(QMessageBox::Question, QStringLiteral("Files"), QStringLiteral("Delete all files?"),
                      QMessageBox::Yes | QMessageBox::No);
    first.setInformativeText(QStringLiteral("The list is emptied."));
    QCOMPARE(first.exec(), int(QMessageBox::No));
    // The static function builds and runs a box of its own, so the test holds no pointer to it;
    // the answerer has to find it as the active modal window.
    QCOMPARE(QMessageBox::question(nullptr, QStringLiteral("Again"), QStringLiteral("Sure?")), QMessageBox::Yes);
    QVERIFY2(answerer.Done(), qPrintable(answerer.Failures().join(QLatin1Char('\n'))));
    const QList<TModalAnswerer::TSeen> seen = answerer.Seen();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].kind, QStringLiteral("message box"));
    QCOMPARE(seen[0].title, QStringLiteral("Files"));
    QCOMPARE(seen[0].text, QStringLiteral("Delete all files?\nThe list is emptied."));
    QCOMPARE(seen[1].text, QStringLiteral("Sure?"));
}

void TTestHarness::answersFileDialogs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one file") << int(QFileDialog::ExistingFile) << QStringList{"a.wav"};
    QTest::newRow("two files") << int(QFileDialog::ExistingFiles) << QStringList{"a.wav", "b c.flac"};
    QTest::newRow("folder") << int(QFileDialog::Directory) << QStringList{"folder"};
    // An empty list of names stands for cancelling: the test then queues a cancel and expects
    // Rejected.
    QTest::newRow("cancelled") << int(QFileDialog::ExistingFile) << QStringList{};
}

void TTestHarness::answersFileDialogs()
{
    QFETCH(int, mode);
    QFETCH(QStringList, names);
    // Declared before the dialog, so it is destroyed after it and the folder exists for as long as
    // the dialog does.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MakeDialogFixture(dir, {QStringLiteral("folder")}));
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));

    TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
    if (paths.isEmpty())
        answerer.CancelFileDialog(QStringLiteral("Open"));
    else
        answerer.AnswerFileDialog(paths, QStringLiteral("Open"));
    // Opens in the home folder and not in the fixture's, so the answer has to work with full paths
    // from elsewhere.
    QFileDialog dialog(nullptr, QStringLiteral("Open files"), QDir::homePath());
    dialog.setFileMode(QFileDialog::FileMode(mode));
    const int result = dialog.exec();
    // Checked before the result, so that a failed answer shows the answerer's own reason and not
    // just two differing numbers.
    QVERIFY2(answerer.Done(), qPrintable(answerer.Failures().join(QLatin1Char('\n'))));
    QCOMPARE(answerer.Seen().first().kind, QStringLiteral("file dialog"));
    QCOMPARE(result, paths.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
    if (!paths.isEmpty())
        QCOMPARE(dialog.selectedFiles(), paths);
}

// A person's answers in Qt's own file dialog: the names the dialog
// announces as accepted, and the folder it then shows as its directory,
// which stays the parent of a folder clicked or typed.
void TTestHarness::picksInFileDialogs_data()
{
    using TPick = TModalAnswerer::TPick;
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("shown"); // the directory after the accept, under the folder
    // One click selects the folder without entering it, so the accepted path is the folder while
    // the dialog still shows its parent.
    QTest::newRow("folder clicked") << int(QFileDialog::Directory) << int(TPick::Click) << QStringList{"folder"} << "";
    // Here the dialog has entered the folder before the accept, so the accepted path and the
    // directory shown are the same folder.
    QTest::newRow("folder opened") << int(QFileDialog::Directory) << int(TPick::OpenAndAccept) << QStringList{"folder"}
                                   << "folder";
    QTest::newRow("folder elsewhere typed") << int(QFileDialog::Directory) << int(TPick::TypeAndReturn)
                                            << QStringList{"elsewhere/inner"} << "";
    // The names are clicked against their alphabetical order. The announced list must keep the
    // order of the clicks, so a list sorted by name would fail.
    QTest::newRow("two files clicked") << int(QFileDialog::ExistingFiles) << int(TPick::Click)
                                       << QStringList{"b c.flac", "a.wav"} << "";
    QTest::newRow("file typed") << int(QFileDialog::ExistingFile) << int(TPick::TypeAndReturn) << QStringList{"a.wav"}
                                << "";
}

void TTestHarness::picksInFileDialogs()
{
    QFETCH(int, mode);
    QFETCH(int, pick);
    QFETCH(QStringList, names);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MakeDialogFixture(dir, {QStringLiteral("folder"), QStringLiteral("elsewhere/inner")}));
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));

    TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
    answerer.PickInFileDialog(paths, TModalAnswerer::TPick(pick), QStringLiteral("Open"));
    // Starts in the fixture's folder because the clicking answers need names that the dialog's
    // view already lists.
    QFileDialog dialog(nullptr, QStringLiteral("Open files"), dir.path());
    dialog.setFileMode(QFileDialog::FileMode(mode));
    QStringList announced;
    // Catches the list the dialog emits on accepting, which is what code connected to the signal
    // would get, instead of asking selectedFiles() afterwards.
    connect(&dialog, &QFileDialog::filesSelected, this, [&announced](const QStringList& files) { announced = files; });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY2(answerer.Done(), qPrintable(answerer.Failures().join(QLatin1Char('\n'))));
    QCOMPARE(announced, paths);
    // An empty `shown` stands for the start folder; otherwise it is a path below it.
    QCOMPARE(dialog.directory().absolutePath(), shown.isEmpty() ? dir.path() : dir.filePath(shown));
}

void TTestHarness::answersDialogs()
{
    TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
    answerer.AcceptDialog(QStringLiteral("QDialog"), QStringLiteral("Settings"));
    // Without a class name or title part this answer fits whatever QDialog comes second.
    answerer.RejectDialog(QString());
    answerer.AnswerDialog(QStringLiteral("QDialog"), [](QDialog* dialog) {
        // Apply has no closing effect of its own in a button box; the dialog closes because the
        // handler connected below calls done().
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
    });
    QDialog settings;
    settings.setWindowTitle(QStringLiteral("Settings"));
    QCOMPARE(settings.exec(), int(QDialog::Accepted));
    QDialog other;
    QCOMPARE(other.exec(), int(QDialog::Rejected));
    QDialog withButtons;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel, &withButtons);
    // 7 is neither Rejected (0) nor Accepted (1), so getting it back from exec() proves that the
    // click reached this handler.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, &withButtons,
            [&withButtons] { withButtons.done(7); });
    QCOMPARE(withButtons.exec(), 7);
    QVERIFY2(answerer.Done(), qPrintable(answerer.Failures().join(QLatin1Char('\n'))));
    QCOMPARE(answerer.Seen().size(), 3);
    QCOMPARE(answerer.Seen()[0].title, QStringLiteral("Settings"));
}

void TTestHarness::answersMenus()
{
    QWidget anchor;
    anchor.show();
    // The menu is placed relative to the anchor, so the anchor has to be on screen before its
    // position is mapped to global coordinates.
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    QMenu menu(&anchor);
    // The two texts cover both uses of '&': a single one marks the mnemonic and is not shown, a
    // double one shows as one. The answer and the recorded text use the shown form, "First" and
    // "Second & more", and the separator adds no line.
    menu.addAction(QStringLiteral("&First"));
    menu.addSeparator();
    QAction* second = menu.addAction(QStringLiteral("Second && more"));
    TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
    answerer.AnswerMenu(QStringLiteral("Second & more"));
    answerer.AnswerMenu(QString());
    QCOMPARE(menu.exec(anchor.mapToGlobal(QPoint(5, 5))), second);
    // The same menu is run again with the second answer, which closes it without a choice; exec()
    // then returns null.
    QCOMPARE(menu.exec(anchor.mapToGlobal(QPoint(5, 5))), nullptr);
    QVERIFY2(answerer.Done(), qPrintable(answerer.Failures().join(QLatin1Char('\n'))));
    QCOMPARE(answerer.Seen().first().kind, QStringLiteral("menu"));
    QCOMPARE(answerer.Seen().first().text, QStringLiteral("First\nSecond & more"));
}

void TTestHarness::recordsUnexpectedAndMismatched()
{
    TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
    QMessageBox unexpected(QMessageBox::Warning, QStringLiteral("Oops"), QStringLiteral("Unexpected"),
                           QMessageBox::Ok);
    // Nothing is queued, so exec() returns only because the answerer closes the box. The failures
    // add up over the three cases of this test, which is why the index grows from 0 to 2.
    unexpected.exec();
    QCOMPARE(answerer.Failures().size(), 1);
    QVERIFY(answerer.Failures()[0].contains(QStringLiteral("unexpected message box")));
    QVERIFY(answerer.Failures()[0].contains(QStringLiteral("Unexpected")));

    answerer.CancelFileDialog();
    QMessageBox mismatched(QMessageBox::Warning, QStringLiteral("Oops"), QStringLiteral("Not a file dialog"),
                           QMessageBox::Ok);
    // A mismatch uses up the queued answer. If it stayed in the queue, the next box would meet the
    // file dialog answer again and the third failure would not be "no button".
    mismatched.exec();
    QCOMPARE(answerer.Failures().size(), 2);
    QVERIFY(answerer.Failures()[1].contains(QStringLiteral("expected QFileDialog")));

    // The kind of window fits this time, but the box has just an Ok button, so the failure comes
    // from carrying out the answer and not from matching it.
    answerer.AnswerMessageBox(QMessageBox::Save);
    QMessageBox noSuchButton(QMessageBox::Warning, QStringLiteral("Oops"), QStringLiteral("Only Ok"),
                             QMessageBox::Ok);
    noSuchButton.exec();
    QCOMPARE(answerer.Failures().size(), 3);
    QVERIFY(answerer.Failures()[2].contains(QStringLiteral("no button")));
    QCOMPARE(answerer.Seen().size(), 3);
    // Zero confirms that both failed answers left the queue; one left over would be reported as
    // never come when the answerer is destroyed.
    QCOMPARE(answerer.Pending(), 0);
}

// Widgets placed by hand in a fixed-size panel, so the room of each text
// is known.
void TTestHarness::textChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("failure");
    // Used in two columns: as colour it leaves the widget's palette alone, as failure it means
    // that no complaint is expected.
    const QString none;
    QTest::newRow("label fits") << "label" << "Output file volume, dB" << 300 << none << true << none;
    QTest::newRow("label clipped") << "label" << "Output file volume, dB" << 60 << none << true << "clipped";
    // Against white this grey has a contrast ratio of about 1.4, while #6e6e6e in the next row
    // reaches about 5.1. The width is ample for both, so contrast is what differs.
    QTest::newRow("label low contrast") << "label" << "Pale" << 200 << "#d8d8d8" << true << "contrast";
    QTest::newRow("label dark enough") << "label" << "Grey" << 200 << "#6e6e6e" << true << none;
    QTest::newRow("disabled label, low contrast") << "label" << "Pale" << 200 << "#d8d8d8" << false << none;
    QTest::newRow("rich text fits") << "label" << "<b>Bold</b> and plain" << 300 << none << true << none;
    QTest::newRow("rich text clipped") << "label" << "<b>Bold</b> and plain" << 40 << none << true << "clipped";
    // The colour stands in the markup and not in the palette, so this row passes only if the check
    // looks at the colours inside the rich text.
    QTest::newRow("rich text pale link")
        << "label" << "<a href=\"/x\"><span style=\"color:#e0e0ff;\">Read guide...</span></a>" << 300 << none
        << true << "contrast";
    QTest::newRow("rich text blue link")
        << "label" << "<a href=\"/x\"><span style=\"color:#0000ff;\">Read guide...</span></a>" << 300 << none
        << true << none;
    QTest::newRow("word wrap is not clipping") << "wrapped label" << "Conversion started, please wait" << 60 << none
                                               << true << none;
    QTest::newRow("elides by design") << "eliding label" << "Output file volume, dB" << 60 << none << true << none;
    QTest::newRow("button fits") << "button" << "Start" << 200 << none << true << none;
    QTest::newRow("button clipped") << "button" << "Clear Log Files" << 40 << none << true << "clipped";
    QTest::newRow("check box clipped") << "check box" << "True Gapless Mode" << 50 << none << true << "clipped";
    QTest::newRow("check box fits") << "check box" << "True Gapless Mode" << 250 << none << true << none;
    QTest::newRow("combo clipped") << "combo" << "Time critical priority" << 70 << none << true << "clipped";
    QTest::newRow("combo fits") << "combo" << "Time critical priority" << 300 << none << true << none;
    QTest::newRow("tabs elide by design") << "eliding tabs" << "Metatag Editor" << 90 << none << true << none;
}

void TTestHarness::textChecks()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, colour);
    QFETCH(bool, enabled);
    QFETCH(QString, failure);

    QWidget panel;
    panel.setObjectName(QStringLiteral("panel"));
    // Wide enough for the widest probe, which ends at 10 + 300 = 310, so the panel's edge never
    // cuts a text and the probe's own width decides.
    panel.resize(400, 120);
    QWidget* widget = nullptr;
    // The ending covers "label", "wrapped label" and "eliding label", which differ in word wrap
    // and in the property set below.
    if (kind.endsWith(QLatin1String("label"))) {
        auto* label = new QLabel(text, &panel);
        label->setWordWrap(kind == QLatin1String("wrapped label"));
        if (kind == QLatin1String("eliding label"))
            label->setProperty(kElidesByDesignProperty, true);
        widget = label;
    } else if (kind == QLatin1String("button")) {
        widget = new QPushButton(text, &panel);
    } else if (kind == QLatin1String("check box")) {
        widget = new QCheckBox(text, &panel);
    } else if (kind == QLatin1String("combo")) {
        auto* combo = new QComboBox(&panel);
        combo->addItem(text);
        widget = combo;
    } else if (kind == QLatin1String("eliding tabs")) {
        auto* tabs = new QTabBar(&panel);
        tabs->setElideMode(Qt::ElideRight);
        // Keeps the tabs from being stretched to fill the bar. Three tabs in 90 pixels do not fit,
        // so eliding has to set in.
        tabs->setExpanding(false);
        tabs->addTab(QStringLiteral("Control"));
        tabs->addTab(text);
        tabs->addTab(QStringLiteral("Statistics"));
        widget = tabs;
    }
    // Stops a row whose kind matches no branch before the null pointer is used.
    QVERIFY(widget);
    widget->setObjectName(QStringLiteral("Probe"));
    // No layout is involved, so the geometry stays as set. The height follows the size hint, which
    // leaves the width as the tested quantity; a wrapped label gets 40 pixels more for its
    // additional lines.
    widget->setGeometry(10, 10, width, widget->sizeHint().height() + (kind == QLatin1String("wrapped label") ? 40 : 0));
    if (!colour.isEmpty()) {
        QPalette palette = widget->palette();
        // Without a colour group the colour is set for all of them, the disabled one included. The
        // disabled row therefore really shows the pale text, and its pass comes from the check
        // sparing disabled widgets.
        palette.setColor(QPalette::WindowText, QColor(colour));
        widget->setPalette(palette);
    }
    widget->setEnabled(enabled);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QStringList failures;
    // The count must be at least one, otherwise a probe that the check overlooked would pass as a
    // text without failures.
    QVERIFY(CheckTextWidgets(&panel, &failures) >= 1);
    if (failure.isEmpty()) {
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    } else {
        // Exactly one, so a clipped text may not be reported for contrast as well, nor a pale one
        // for clipping; it also makes reading failures[0] valid.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].startsWith(QStringLiteral("Probe (")), qPrintable(failures[0]));
        QVERIFY2(failures[0].contains(failure), qPrintable(failures[0]));
    }
}

void TTestHarness::contrastRatio_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("ratio");
    // Reference values of the WCAG 2 definition.
    QTest::newRow("black on white") << "#000000" << "#ffffff" << 21.0;
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. Equal colours give 1,
    // and black on white above gives 1.05 / 0.05 = 21, the two ends of the range.
    QTest::newRow("same colour") << "#777777" << "#777777" << 1.0;
    QTest::newRow("grey 767676 on white") << "#767676" << "#ffffff" << 4.54;
    // Pure blue has luminance 0.0722, so the ratio is 1.05 / 0.1222, about 8.59. The next row
    // swaps the arguments and must give the same value.
    QTest::newRow("blue on white") << "#0000ff" << "#ffffff" << 8.59;
    QTest::newRow("order does not matter") << "#ffffff" << "#0000ff" << 8.59;
}

void TTestHarness::contrastRatio()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, ratio);
    // The table's values are rounded to two decimals, so a margin of 0.01 is used; QCOMPARE on
    // doubles would demand far closer agreement.
    QVERIFY2(qAbs(ContrastRatio(QColor(a), QColor(b)) - ratio) < 0.01,
             qPrintable(QString::number(ContrastRatio(QColor(a), QColor(b)))));
}

void TTestHarness::withoutMnemonic_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Start" << "Start";
    QTest::newRow("mnemonic") << "&Open" << "Open";
    // A doubled '&' is an escaped ampersand and leaves one behind, unlike the single one in
    // "&Open", which vanishes.
    QTest::newRow("ampersand") << "Save && Quit" << "Save & Quit";
    // The '&' has no character after it to mark; it must be dropped without reading past the end
    // of the text.
    QTest::newRow("trailing") << "End&" << "End";
}

void TTestHarness::withoutMnemonic()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(WithoutMnemonic(text), shown);
}

TARNWELL_GUI_TEST_MAIN(TTestHarness)

#include "tst_common_harness.moc"
