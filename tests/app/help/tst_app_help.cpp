// The help commands (menu entries, the help button and F1 anywhere in the
// window), the About box, the CD hint and the system-version test. The
// desktop services are the judge of what opens: a URL handler records every
// address handed to them, so nothing reaches a real browser.

#include "app/help/taboutdialog.h"
#include "app/help/thelpmess.h"
#include "app/window/guidehost.h"
#include "app/window/mainwindow.h"
#include "guitest.h"
#include "platform/osversion.h"
#include "textwidgetchecks.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "ui_taboutdialog.h"
#include "urlrecorder.h"
#include "windowtestlog.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include <memory>

namespace {

// Host the tests configure and build their expected addresses from; the .test top-level domain is
// reserved, so it belongs to no real site.
const QString kHost = QStringLiteral("help.example.test");

// Records what reaches the desktop services while it lives.
struct TDesktopJudge
{
    // The registered handlers point at this recorder, so they must not outlive it; the destructor
    // body unregisters them before the members are destroyed.
    TUrlRecorder recorder;
    // The pages under test are https. The other schemes are caught as well, so an address sent out
    // under one of them shows up in the recorded list instead of starting a program.
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                              QStringLiteral("file")};
    TDesktopJudge()
    {
        // Qt calls the handler by its slot name, so the recorder needs an invokable "open" that
        // takes a QUrl.
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    ~TDesktopJudge()
    {
        // Handlers are registered for the whole process, and leaving one in place would carry it
        // into the next test row.
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
};

// Compares texts exactly and looks only at the direct entries of the menu, not at submenus. It
// gives null when nothing matches, so callers check the result before using it.
QAction* InfoEntry(MainWindow& window, const QString& text)
{
    for (QAction* top : window.menuBar()->actions()) {
        // A menu bar action may have no menu; it is passed over here, before menu() is used below.
        if (!top->menu() || top->text() != QStringLiteral("Info"))
            continue;
        for (QAction* action : top->menu()->actions())
            if (action->text() == text)
                return action;
    }
    return nullptr;
}

// The anchors of a rich text: (href, caption) in text order.
QList<QPair<QString, QString>> Anchors(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QList<QPair<QString, QString>> anchors;
    // Position just past the last link fragment, or -1 before the first. A link at position 10
    // whose first two letters are bold gives a fragment of length 2, so end becomes 12; the rest
    // starts at 12 and is joined. Had plain text come between, the next fragment would start later
    // and become a second anchor, even with the same address.
    int end = -1;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // A named target without an href also counts as an anchor in Qt, so an empty address
            // is skipped too.
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            // One link split over fragments stays one anchor.
            if (!anchors.isEmpty() && anchors.last().first == format.anchorHref() && end == it.fragment().position())
                anchors.last().second += it.fragment().text();
            else
                anchors.append({format.anchorHref(), it.fragment().text()});
            // Moves on after every link fragment, joined or new, so a link split into three or
            // more pieces still ends up as one. A paragraph break takes up one position, which
            // keeps links in neighbouring paragraphs apart.
            end = it.fragment().position() + it.fragment().length();
        }
    }
    return anchors;
}

// Paragraphs and line breaks both come out as a newline, which aboutTexts relies on when it splits
// the text.
QString PlainText(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

} // namespace

// Each function ending in _data fills a table, and QtTest runs the function of the same name once
// per row, with cleanup() after every row. A row therefore starts without a window and without a
// host set by the row before.
class TstAppHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void helpCommands_data();
    void helpCommands();
    void helpWithoutSite_data();
    void helpWithoutSite();

    void aboutTexts_data();
    void aboutTexts();
    void aboutLinks_data();
    void aboutLinks();
    void aboutCloses_data();
    void aboutCloses();
    void aboutScreenshots_data();
    void aboutScreenshots();

    void cdHint();
    void osVersion_data();
    void osVersion();

private:
    // A shown, active window built while the host is `host`.
    bool NewActiveWindow(const QString& host);

    // Null until NewActiveWindow() fills it and again after cleanup(); the tests that need only
    // the About box never set it.
    std::unique_ptr<MainWindow> mWindow;
};

void TstAppHelp::initTestCase()
{
    // A failure here makes QtTest skip all the test functions.
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstAppHelp::cleanup()
{
    // Runs after failed rows too. The window is destroyed first, so it lives its whole life under
    // the host it was built with.
    mWindow.reset();
    // Passing nullopt is not the same as passing an empty string, which the tests use for "no web
    // site".
    SetGuideHostForTests(std::nullopt);
}

bool TstAppHelp::NewActiveWindow(const QString& host)
{
    // Set before the window is built, so anything its construction reads from the host already has
    // the test's value.
    SetGuideHostForTests(host);
    mWindow = NewTestWindow();
    mWindow->resize(1100, 800);
    mWindow->show();
    if (!QTest::qWaitForWindowExposed(mWindow.get()))
        return false;
    // Qt reports a focus widget only while a window of the application is active, and the F1 rows
    // wait for that widget. The result is returned rather than verified here because QVERIFY
    // leaves with a plain return, which a bool function cannot use.
    mWindow->activateWindow();
    return QTest::qWaitForWindowActive(mWindow.get());
}

void TstAppHelp::helpCommands_data()
{
    QTest::addColumn<QString>("how");     // "menu:<entry>", "button", "F1:<object name>"
    QTest::addColumn<QString>("path");
    QTest::newRow("Online Help") << "menu:Online Help" << "/tutorials";
    QTest::newRow("Tutorials") << "menu:Tutorials" << "/tutorials";
    QTest::newRow("Troubleshooting") << "menu:Troubleshooting" << "/support/troubleshooting";
    QTest::newRow("F.A.Q.") << "menu:F.A.Q." << "/support/faq";
    QTest::newRow("Tech Support") << "menu:Tech Support" << "/support";
    QTest::newRow("help button") << "button" << "/tutorials";
    QTest::newRow("F1 in the input list") << "F1:InFilesList" << "/tutorials";
    QTest::newRow("F1 in the output folder field") << "F1:DestDirEd" << "/tutorials";
    QTest::newRow("F1 in the log view") << "F1:LogBrowser" << "/tutorials";
    QTest::newRow("F1 on the start button") << "F1:StartBt" << "/tutorials";
}

// Each command hands exactly its one address to the desktop services.
void TstAppHelp::helpCommands()
{
    QFETCH(QString, how);
    QFETCH(QString, path);
    QVERIFY(NewActiveWindow(kHost));
    MainWindow& window = *mWindow;
    // Created after the window, so only what the command itself opens is recorded. As a local it
    // also unregisters its handlers when a QVERIFY below leaves early.
    TDesktopJudge judge;
    if (how.startsWith(QStringLiteral("menu:"))) {
        // Cuts off the five characters of "menu:", so "menu:F.A.Q." looks for "F.A.Q.".
        QAction* entry = InfoEntry(window, how.mid(5));
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        entry->trigger();
    } else if (how == QStringLiteral("button")) {
        QVERIFY(window.ui->HelpButton->isEnabled());
        QTest::mouseClick(window.ui->HelpButton, Qt::LeftButton);
    } else {
        // Cuts off "F1:", so "F1:StartBt" looks for the widget with the object name StartBt.
        auto* target = window.findChild<QWidget*>(how.mid(3));
        QVERIFY(target);
        // The page holding the widget comes to the front first.
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(target))
                    tabs->setCurrentIndex(i);
        // A widget on a hidden page cannot take the focus yet, which is why the page is switched
        // first. The wait below makes sure the focus has arrived before the key is sent.
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_F1);
    }
    QCoreApplication::processEvents();
    QCOMPARE(judge.recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://") + kHost + path)});
}

void TstAppHelp::helpWithoutSite_data()
{
    QTest::addColumn<QString>("host");
    // A missing host and one that cannot be used, here because of its spaces, must lead to the
    // same switched-off state.
    QTest::newRow("no host") << QString();
    QTest::newRow("host not usable") << QStringLiteral("bad host name");
}

// Without a web site nothing opens, the commands are off and say why.
void TstAppHelp::helpWithoutSite()
{
    QFETCH(QString, host);
    QVERIFY(NewActiveWindow(host));
    MainWindow& window = *mWindow;
    TDesktopJudge judge;
    for (const char* text : {"Online Help", "Tutorials", "Troubleshooting", "F.A.Q.", "Tech Support"}) {
        QAction* entry = InfoEntry(window, QString::fromLatin1(text));
        QVERIFY2(entry, text);
        QVERIFY2(!entry->isEnabled(), text);
        QVERIFY2(entry->toolTip().contains(QStringLiteral("No web site is configured")), text);
        // Triggering a disabled action does nothing in Qt, so this goes the way a user would; the
        // direct slot calls further down get past the disabled state.
        entry->trigger();
    }
    // The About box needs no web site, so its entry has to stay on while its neighbours are off.
    QVERIFY(InfoEntry(window, QStringLiteral("About software..."))->isEnabled());
    QVERIFY(!window.ui->HelpButton->isEnabled());
    QVERIFY(window.ui->HelpButton->toolTip().contains(QStringLiteral("No web site is configured")));
    window.ui->InFilesList->setFocus();
    QTest::keyClick(window.ui->InFilesList, Qt::Key_F1);
    // The slots themselves open nothing either.
    window.on_HelpButton_clicked();
    window.on_Tutorials();
    window.on_Troubleshooting();
    window.on_FAQ();
    window.on_TechSupport();
    QCoreApplication::processEvents();
    // One check at the end covers the menu entries, F1 and the direct slot calls together.
    QCOMPARE(judge.recorder.opened, QList<QUrl>());
}

void TstAppHelp::aboutTexts_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("with a web site") << kHost;
    QTest::newRow("without") << QString();
}

void TstAppHelp::aboutTexts()
{
    QFETCH(QString, host);
    SetGuideHostForTests(host);
    TAboutDialog about;
    Ui_TAboutDialog* ui = about.Form();
    QCOMPARE(about.objectName(), QStringLiteral("TAboutDialog"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    // The box is never shown in this test, so this is the size it has after construction, before a
    // window system could change it.
    QCOMPARE(about.size(), QSize(815, 783));
    const QStringList paragraphs = PlainText(ui->label->text()).split(QLatin1Char('\n'));
    const QString site = host.isEmpty() ? QStringLiteral("(not configured)") : QStringLiteral("https://") + host;
    QCOMPARE(paragraphs.mid(0, 3),
             (QStringList{QStringLiteral("About Brisken's Tarnwell"),
                          QStringLiteral("HD audio converter for change resolution and format audio files."),
                          QStringLiteral("Full 64-bit floating point (double precision) processing")}));
    // The remaining paragraphs are joined with a bar to make empty ones visible: the double bar is
    // the blank paragraph before "Contact us...". Without a host the site part reads "(not
    // configured)".
    QCOMPARE(paragraphs.mid(3).join(QLatin1Char('|')),
             QStringLiteral("Online Technical Support Official site ") + site + QStringLiteral("||Contact us..."));
    QCOMPARE(ui->VersionLb->text(), QStringLiteral("<html><head/><body><p> Version: 13.4.0</p></body></html>"));
    QCOMPARE(ui->VersionLb->textFormat(), Qt::RichText);
    QCOMPARE(ui->AdvLb->text(), QStringLiteral("64-bit floating point processing"));
    const QString notices = ui->AuthorsTxtBrws->toPlainText();
    for (const char* part : {"Qt 6", "GNU Lesser General Public License version 3", "libFLAC", "libFLAC++",
                             "BSD licence"})
        QVERIFY2(notices.contains(QString::fromUtf8(part)), part);
    QCOMPARE(ui->buttonBox->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Close));
    // With this property on, QLabel would open links by itself and not emit linkActivated, the
    // signal aboutLinks uses to stand for a click.
    QVERIFY(!ui->label->openExternalLinks());
    if (host.isEmpty()) {
        // The captions stay in the text without a site, as checked above, but none of them may
        // still be a link.
        QCOMPARE(Anchors(ui->label->text()).size(), 0);
        QVERIFY(ui->label->toolTip().contains(QStringLiteral("No web site is configured")));
    }
}

void TstAppHelp::aboutLinks_data()
{
    // Index of the link in text order. The first and the last link share an address, so index and
    // caption are what tell them apart.
    QTest::addColumn<int>("link");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("address");
    QTest::newRow("technical support") << 0 << "Online Technical Support" << "https://" + kHost + "/contacts";
    // The caption shows the bare site address, while the link itself ends in a slash.
    QTest::newRow("official site") << 1 << "https://" + kHost << "https://" + kHost + "/";
    QTest::newRow("contact us") << 2 << "Contact us..." << "https://" + kHost + "/contacts";
}

// A link of the text goes to the desktop services; the box stays open.
void TstAppHelp::aboutLinks()
{
    QFETCH(int, link);
    QFETCH(QString, caption);
    QFETCH(QString, address);
    SetGuideHostForTests(kHost);
    TAboutDialog about;
    QLabel* label = about.Form()->label;
    const auto anchors = Anchors(label->text());
    // Also guards the at(link) calls below, which need an index from 0 to 2.
    QCOMPARE(anchors.size(), 3);
    QCOMPARE(anchors.at(link).second, caption);
    QCOMPARE(anchors.at(link).first, address);

    TDesktopJudge judge;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // What the label sends for a click on the link.
    emit label->linkActivated(anchors.at(link).first);
    QCoreApplication::processEvents();
    QCOMPARE(judge.recorder.opened, QList<QUrl>{QUrl(address)});
    QVERIFY(about.isVisible());
}

void TstAppHelp::aboutCloses_data()
{
    QTest::addColumn<QString>("opener");   // "button", "menu:<entry>", "proxy"
    QTest::addColumn<bool>("closeButton"); // false: the window's close control
    // Three ways to open times two ways to close gives six rows.
    for (const bool closeButton : {true, false}) {
        const char* how = closeButton ? "Close" : "close control";
        QTest::addRow("About button, %s", how) << "button" << closeButton;
        QTest::addRow("About software..., %s", how) << "menu:About software..." << closeButton;
        QTest::addRow("About Tarnwell, %s", how) << "app:About Tarnwell" << closeButton;
    }
}

// Every way in runs the box modally; Close and the close control end it
// alike, and nothing of it stays behind.
void TstAppHelp::aboutCloses()
{
    QFETCH(QString, opener);
    QFETCH(bool, closeButton);
    QVERIFY(NewActiveWindow(kHost));
    MainWindow& window = *mWindow;
    // Neither Rejected (0) nor Accepted (1), so a box that never finished cannot pass for a
    // rejected one.
    int result = -1;
    Qt::WindowModality modality = Qt::NonModal;
    TModalAnswerer answerer;
    // The answer has to be arranged before the box is opened, because a modal run does not return
    // to this function until the box is closed.
    answerer.AnswerDialog(QStringLiteral("TAboutDialog"), [&](QDialog* dialog) {
        // Read while the box is open, since the dialog may no longer exist when the checks below
        // run.
        modality = dialog->windowModality();
        // Both endings go through reject(), so finished delivers Rejected for the Close button as
        // well as for the close control.
        QObject::connect(dialog, &QDialog::finished, dialog, [&result](int code) { result = code; });
        if (closeButton)
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
        else
            dialog->close();
    }, QStringLiteral("About"));
    if (opener == QStringLiteral("button")) {
        QTest::mouseClick(window.ui->AboutBt, Qt::LeftButton);
    } else if (opener.startsWith(QStringLiteral("menu:"))) {
        QAction* entry = InfoEntry(window, opener.mid(5));
        QVERIFY(entry);
        entry->trigger();
    } else {
        // The "app:" rows search every menu rather than only Info. The prefix has four characters,
        // hence mid(4).
        QAction* about = nullptr;
        for (QAction* top : window.menuBar()->actions())
            for (QAction* action : top->menu() ? top->menu()->actions() : QList<QAction*>())
                if (action->text() == opener.mid(4))
                    about = action;
        QVERIFY(about);
        // This role is what lets Qt move the entry into the application menu on macOS.
        QCOMPARE(about->menuRole(), QAction::AboutRole);
        about->trigger();
    }
    QVERIFY(answerer.Done());
    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(result, int(QDialog::Rejected));
    QCoreApplication::processEvents();
    // Finds only boxes that are children of the window; the next check covers a modal one left
    // open without that parent.
    QCOMPARE(window.findChildren<TAboutDialog*>().size(), 0);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TstAppHelp::aboutScreenshots_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("name");
    // Each row has its own picture name, so the two states of the box are kept apart.
    QTest::newRow("with a web site") << kHost << "about-box";
    QTest::newRow("without") << QString() << "about-box-no-site";
}

// The box as shown, with the clipping and contrast checks.
void TstAppHelp::aboutScreenshots()
{
    QFETCH(QString, host);
    QFETCH(QString, name);
    SetGuideHostForTests(host);
    TAboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCoreApplication::processEvents();
    QVERIFY(!SaveScreenshot(&about, name).isEmpty());
    QStringList failures;
    // The lower bound keeps an empty failure list from passing merely because hardly any text
    // widgets were looked at.
    QVERIFY(CheckTextWidgets(&about, &failures) >= 4);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void TstAppHelp::cdHint()
{
    // The text is compared with its markup, so a changed tag fails as much as a changed word.
    QCOMPARE(THelpMess::ForCDNeedAbsolutePath(),
             QStringLiteral("For <b>CD ripping</b>, in <b>Directory output files</b> field, set <b>absolute path</b> "
                            "(example '/home/MyUserName/Music').<br /> To create directory with name of CD, set ON "
                            "state of <b>Last directory</b> button."));
}

void TstAppHelp::osVersion_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::newRow("10.14") << 10 << 14;
    QTest::newRow("10.8") << 10 << 8;
    QTest::newRow("any version") << -1 << 5;
    // Any version number is at least 0.0, so a false here shows that the platform decides and not
    // the comparison of numbers.
    QTest::newRow("0.0") << 0 << 0;
}

// Only macOS versions count; this system is none.
void TstAppHelp::osVersion()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QCOMPARE(OSVerMoreOrEqualThan(major, minor), false);
}

TARNWELL_GUI_TEST_MAIN(TstAppHelp)
#include "tst_app_help.moc"
