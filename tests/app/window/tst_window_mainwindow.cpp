// The main window object: its start state, the form fixes of its
// construction, the small helpers and widgets it is built from.

#include "app/window/mainwindow.h"
#include "app/window/tfocusframe.h"
#include "app/window/tlabelclicked.h"
#include "formtesthelpers.h"
#include "guitest.h"
#include "textwidgetchecks.h"
#include "tmodalanswerer.h"
#include "windowtestlog.h"
#include "judges.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

using TMember = std::function<QVariant(const MainWindow&)>;

// Makes one map entry: the field's name as the key, and a lambda without captures that copies the
// field into a QVariant. fromValue keeps the field's own type, which members() compares before it
// compares the value.
#define MEMBER(name) {QStringLiteral(#name), [](const MainWindow& w) { return QVariant::fromValue(w.name); }}

// Lets a data row name a field by its text, since C++ cannot look a member up by name at run time.
// A field needs an entry here as well as a row in members_data(): a row without an entry fails in
// members() with the field's name.
const std::map<QString, TMember>& Members()
{
    // Built on the first call and shared by all later rows. The entries hold no window, so they
    // stay valid while init() and cleanup() replace the window.
    static const std::map<QString, TMember> members = {
        MEMBER(mConstructed),       MEMBER(mIconProgressTop),   MEMBER(mExtInModified),
        MEMBER(mExtOutModified),    MEMBER(mLevelValue_dB),     MEMBER(mThreadCount),
        MEMBER(mMaxCPUCoresUsed),   MEMBER(mFirstShowPending),  MEMBER(mNoStoredGeometry),
        MEMBER(mMetaEditRow),       MEMBER(mSettingsLocked),    MEMBER(mSuppressMessages),
        MEMBER(mFontFitDone),       MEMBER(mFitDefaultFonts),   MEMBER(mConvertRunning),
        MEMBER(mPaused),            MEMBER(mStoppedForDiskSpace), MEMBER(mHoldCodecDownloads),
        MEMBER(mHandleTabChange),   MEMBER(mUpdateCheckRunning), MEMBER(mUserUpdateCheck),
        MEMBER(mBWFEnabled),        MEMBER(mBWFCreate),         MEMBER(mBWFRewrite),
        MEMBER(mHzText),            MEMBER(mMHzText),           MEMBER(mDefaultSkinFile),
        MEMBER(mParametersTabName), MEMBER(mLevelsTabName),     MEMBER(mInfoTabName),
        MEMBER(mTargetPeakText),    MEMBER(mTargetAverageText), MEMBER(mMsgCancelledByUser),
        MEMBER(mDropPictureText),   MEMBER(mOutputVolumeText),  MEMBER(mRateText44100),
        MEMBER(mRateText48000),     MEMBER(mRateText88200),     MEMBER(mRateText96000),
        MEMBER(mRateText176400),    MEMBER(mRateText192000),    MEMBER(mRateText352800),
        MEMBER(mRateText384000),    MEMBER(mRateText705600),    MEMBER(mRateText768000),
        MEMBER(mRateText1411200),   MEMBER(mRateText1536000),   MEMBER(mRateTextD64),
        MEMBER(mRateTextD128),      MEMBER(mRateTextD256),      MEMBER(mRateTextD512),
        MEMBER(mRateTextD1024),     MEMBER(mFileNameCustomText), MEMBER(mFileNameTrkText),
        MEMBER(mFileNameAllTrkText), MEMBER(mTrackCustomText),  MEMBER(mTrackAsFileText),
        MEMBER(mTrackAllFileText),  MEMBER(mCommonCustomText),  MEMBER(mForAllText),
    };
    return members;
}

#undef MEMBER

// A button with a tool tip and, optionally, its own key or an action's.
// The points of the outline of `rect` grown by `grow` on every side
// (shrunk when negative).
QList<QPoint> Outline(const QRect& rect, int grow)
{
    const QRect r = rect.adjusted(-grow, -grow, grow, grow);
    QList<QPoint> points;
    // The top and bottom edges take the corners. The left and right edges below start one row
    // inside, so a corner is not counted twice: a 10 by 4 rectangle gives 20 points here and 4
    // there, 24 in all.
    for (int x = r.left(); x <= r.right(); ++x)
        points << QPoint(x, r.top()) << QPoint(x, r.bottom());
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        points << QPoint(r.left(), y) << QPoint(r.right(), y);
    return points;
}

// Where the keyboard focus is shown: the frame is on the focus widget, and
// one of the lines it draws changes what the window shows there by at
// least 3:1 (the median over the line of each pixel's contrast between the
// window without and with the frame). Empty when it does; else what is
// wrong.
QString FocusFrameProblem(QWidget& window)
{
    // When the inner line edit of a spin box or combo box holds the focus, the frame is expected
    // around the whole box. So the box, recognised by its focus proxy pointing at the line edit,
    // takes the line edit's place in the checks below.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->parentWidget() && focus->parentWidget()->focusProxy() == focus
        && (qobject_cast<QAbstractSpinBox*>(focus->parentWidget()) || qobject_cast<QComboBox*>(focus->parentWidget())))
        focus = focus->parentWidget();
    TFocusFrame* frame = TFocusFrame::Of(&window);
    if (!focus || !frame)
        return QStringLiteral("no focus frame");
    // A hidden frame has to fail here, because the comparison below hides and shows the frame
    // itself and would otherwise measure one that the user does not see.
    if (frame->Widget() != focus || !frame->isVisible())
        return QStringLiteral("the frame is not on ") + focus->objectName();
    // Both pictures are of the whole window, so the same coordinates address the same pixel in
    // each and only the frame differs between them. The frame is shown again at once, or the next
    // call would report it as not being on its widget.
    const QImage with = window.grab().toImage();
    frame->hide();
    const QImage without = window.grab().toImage();
    frame->show();
    // The outline is computed in window coordinates, while the grabbed image counts device pixels.
    // At a ratio of 2 the window point (30, 10) is read at pixel (60, 20).
    const QRect widget(focus->mapTo(&window, QPoint(0, 0)), focus->size());
    const qreal scale = with.devicePixelRatio();
    double best = 0.0;
    // Walks inwards ring by ring from the widget's own edge, one ring for each pixel of the
    // frame's two line widths. Only the best ring counts, so one of the two lines may blend into
    // the background as long as the other stands out.
    for (int inset = 0; inset < TFocusFrame::kOuter + TFocusFrame::kInner; ++inset) {
        QList<double> ratios;
        for (const QPoint& point : Outline(widget, -inset)) {
            const QPoint at(int(point.x() * scale), int(point.y() * scale));
            // Points outside the picture are left out, for instance where the widget reaches
            // beyond the window's edge.
            if (with.rect().contains(at))
                ratios << ContrastRatio(with.pixelColor(at), without.pixelColor(at));
        }
        // Without a single point there is no median, and the index below would lie outside the
        // list.
        if (ratios.isEmpty())
            continue;
        std::sort(ratios.begin(), ratios.end());
        // The middle element of the sorted list is the median; with an even count it is the upper
        // of the two, index 2 of 4. A few strongly changed pixels therefore cannot make up for a
        // ring that is mostly unchanged.
        best = std::max(best, ratios[ratios.size() / 2]);
    }
    if (best < 3.0)
        return QStringLiteral("the frame around %1 changes it by %2:1 at best")
            .arg(focus->objectName())
            .arg(best, 0, 'f', 2);
    return QString();
}

struct TTipCase
{
    QKeySequence own;
    QKeySequence action;
    bool withAction;
};

// The widget that takes the focus for `widget`: the end of its chain of
// focus proxies (a spin box hands it to its line edit, the line edit of an
// editable combo box to the box).
QWidget* FocusTaker(QWidget* widget)
{
    // Ends at the widget itself when it has no proxy. The loop is finite because Qt refuses a
    // proxy that would close a ring.
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// The window's Tab stops, judged apart from its Tab chain: every widget of
// it that is shown, enabled and takes focus by Tab, as the widget that then
// holds the focus.
QList<QWidget*> TabStops(QWidget& window)
{
    // findChildren follows the object tree, not the Tab chain, so the order of this list means
    // nothing. Callers may use its size and its members only.
    QList<QWidget*> stops;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        QWidget* taker = FocusTaker(widget);
        // isVisible() is true only when all ancestors are shown too, which drops the fields on tab
        // pages that are not current. isWindow() drops child widgets that are windows of their
        // own.
        const auto usable = [](const QWidget* w) { return w->isVisible() && w->isEnabled() && !w->isWindow(); };
        // Several widgets can lead to the same taker, such as a spin box and its line edit, and
        // contains() keeps that taker to one entry. The policy test is a bit mask, so StrongFocus
        // passes as well as TabFocus, while ClickFocus does not.
        if (!usable(widget) || !usable(taker) || !(taker->focusPolicy() & Qt::TabFocus) || stops.contains(taker))
            continue;
        stops << taker;
    }
    return stops;
}

// Used for failure messages. A widget without a name, or with one of Qt's internal "qt_" names, is
// shown as its parent's name and its class, for instance a box's name followed by /QLineEdit. Such
// a stop must have a parent widget. A null entry is allowed and prints as (none).
QString StopNames(const QList<QWidget*>& stops)
{
    QStringList names;
    for (const QWidget* stop : stops) {
        if (!stop)
            names << QStringLiteral("(none)");
        else if (!stop->objectName().isEmpty() && !stop->objectName().startsWith(QLatin1String("qt_")))
            names << stop->objectName();
        else
            names << stop->parentWidget()->objectName() + QLatin1Char('/') + stop->metaObject()->className();
    }
    return names.join(QLatin1String(", "));
}

// The stops Tab (or Shift+Tab) passes from the focus widget until it comes
// back there, at most `limit` presses.
QList<QWidget*> TabRound(Qt::KeyboardModifiers modifiers, int limit)
{
    // The start is remembered but not put in the list, so a closed round ends with it: from A over
    // B and C the result is B, C, A.
    QWidget* const start = QApplication::focusWidget();
    QList<QWidget*> stops;
    // The limit ends the walk when Tab gets caught in a smaller ring that does not contain the
    // start. The caller can tell this from a last entry that is not the start.
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        stops << QApplication::focusWidget();
        // Losing the focus ends the walk too, with null as the last entry, because the next key
        // press would have no widget to go to.
        if (stops.last() == start || !stops.last())
            break;
    }
    return stops;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each row
// gets a newly built window and may change its fields and settings freely. A slot named like a
// test with _data added supplies that test's rows.
class TstWindowMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void members_data();
    void members();
    void rateTextsEndInHz();
    void genres();
    void statics();
    void shortcuts_data();
    void shortcuts();

    void searchTabByName_data();
    void searchTabByName();
    void removeTabByTitle();
    void appendShortcutToToolTip_data();
    void appendShortcutToToolTip();
    void adjustComboBoxItemWidth();
    void manageTabs_data();
    void manageTabs();
    void infoTabMarksNewsRead();

    void labelClicked_data();
    void labelClicked();

    void keyboardOrder();
    void tabCycle_data();
    void tabCycle();
    void statusSwitchesByKeyboard();
    void dialogFocusFrame();
    void statusSwitchesFitEveryState();

private:
    // Holds a window only between init() and cleanup().
    std::unique_ptr<MainWindow> mWindow;
};

void TstWindowMainWindow::initTestCase()
{
    // A failure here makes Qt Test skip all the tests. statics() relies on this step, as it
    // expects the data folder to be set already.
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstWindowMainWindow::init()
{
    mWindow = NewTestWindow();
}

void TstWindowMainWindow::cleanup()
{
    // Runs after a failed row as well, so the next row never starts beside an old window.
    mWindow.reset();
}

void TstWindowMainWindow::members_data()
{
    QTest::addColumn<QString>("member");
    // The variant carries the type of the literal in the row, and members() insists on that type.
    // A float field needs 0.9f, and a double field needs -1000.0 rather than -1000.
    QTest::addColumn<QVariant>("expected");
    // The field's name doubles as the row's name, so a failure report names the field directly.
    auto row = [](const char* member, const QVariant& expected) {
        QTest::newRow(member) << QString::fromLatin1(member) << expected;
    };
    row("mConstructed", true); // the construction ran to its end
    row("mIconProgressTop", 0.9f);
    row("mExtInModified", false);
    row("mExtOutModified", false);
    row("mLevelValue_dB", -1000.0);
    row("mThreadCount", 10); // the pool's slots
    row("mMaxCPUCoresUsed", -1);
    row("mFirstShowPending", true);
    // The seeded store holds no geometry and no fonts: the reader arms the
    // fitting of the default fonts.
    row("mNoStoredGeometry", true);
    row("mMetaEditRow", -1);
    row("mSettingsLocked", false);
    row("mSuppressMessages", false);
    row("mFontFitDone", false);
    row("mFitDefaultFonts", true);
    row("mConvertRunning", false);
    row("mPaused", false);
    row("mStoppedForDiskSpace", false);
    row("mHoldCodecDownloads", true);
    row("mHandleTabChange", true);
    row("mUpdateCheckRunning", false);
    row("mUserUpdateCheck", false);
    row("mBWFEnabled", false);
    row("mBWFCreate", false);
    row("mBWFRewrite", false);
    // The trailing spaces belong to the value. The hertz texts below repeat them, and
    // rateTextsEndInHz() ties the two together, so a change of the unit text has to be made in
    // every one of these rows.
    row("mHzText", QStringLiteral(" Hz               "));
    row("mMHzText", QStringLiteral("MHz"));
    // The leading colon marks a path in Qt's compiled-in resources, not a file on disk.
    row("mDefaultSkinFile", QStringLiteral(":/new/prefix1/styles/style al.qss"));
    row("mParametersTabName", QStringLiteral("Parameters"));
    row("mLevelsTabName", QStringLiteral("Levels"));
    row("mInfoTabName", QStringLiteral("Your Info"));
    row("mTargetPeakText", QStringLiteral("Target peak level, dB"));
    row("mTargetAverageText", QStringLiteral("Target average level, dB"));
    row("mMsgCancelledByUser", QStringLiteral("Cancelled by user"));
    row("mDropPictureText", QStringLiteral("Drop picture here"));
    row("mOutputVolumeText", QStringLiteral("Output file volume, dB"));
    row("mRateText44100", QStringLiteral("44100 Hz               "));
    row("mRateText48000", QStringLiteral("48000 Hz               "));
    row("mRateText88200", QStringLiteral("88200 Hz               "));
    row("mRateText96000", QStringLiteral("96000 Hz               "));
    row("mRateText176400", QStringLiteral("176400 Hz               "));
    row("mRateText192000", QStringLiteral("192000 Hz               "));
    row("mRateText352800", QStringLiteral("352800 Hz               "));
    row("mRateText384000", QStringLiteral("384000 Hz               "));
    row("mRateText705600", QStringLiteral("705600 Hz               "));
    row("mRateText768000", QStringLiteral("768000 Hz               "));
    row("mRateText1411200", QStringLiteral("1411200 Hz               "));
    row("mRateText1536000", QStringLiteral("1536000 Hz               "));
    // The figure in brackets is the number after the D times 44100 Hz, rounded to one decimal: 64
    // * 44100 = 2822400 Hz gives 2.8 MHz, and 256 * 44100 = 11289600 Hz gives 11.3 MHz.
    row("mRateTextD64", QStringLiteral("D64 (2.8 MHz)    "));
    row("mRateTextD128", QStringLiteral("D128 (5.6 MHz)    "));
    row("mRateTextD256", QStringLiteral("D256 (11.3 MHz)    "));
    row("mRateTextD512", QStringLiteral("D512 (22.6 MHz)    "));
    row("mRateTextD1024", QStringLiteral("D1024 (45.2 MHz)    "));
    row("mFileNameCustomText", QStringLiteral("Custom"));
    row("mFileNameTrkText", QStringLiteral("Trk#-name"));
    row("mFileNameAllTrkText", QStringLiteral("All trk#-name"));
    row("mTrackCustomText", QStringLiteral("Custom"));
    row("mTrackAsFileText", QStringLiteral("As file name"));
    row("mTrackAllFileText", QStringLiteral("All file name"));
    row("mCommonCustomText", QStringLiteral("Custom"));
    row("mForAllText", QStringLiteral("For all"));
}

void TstWindowMainWindow::members()
{
    QFETCH(QString, member);
    QFETCH(QVariant, expected);
    const auto found = Members().find(member);
    // Checked before found is dereferenced below. The message is the name that has no entry in
    // Members().
    QVERIFY2(found != Members().end(), qPrintable(member));
    const QVariant actual = found->second(*mWindow);
    // Compared first because QVariant converts between number types when it compares values: an
    // int 10 equals a double 10.0. Without this line a change of a field's type could go
    // unnoticed.
    QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual, expected);
}

void TstWindowMainWindow::rateTextsEndInHz()
{
    // The rate item texts are the rate followed by the unit text, whatever
    // the unit text is.
    QVERIFY(mWindow->mRateText44100.endsWith(mWindow->mHzText));
    // Tested with contains() because a closing bracket and spaces follow the unit here, unlike in
    // the hertz texts.
    QVERIFY(mWindow->mRateTextD512.contains(mWindow->mMHzText));
    QVERIFY(mWindow->mGaplessResamplers.isEmpty());
    // The tables come from the shipped templates: 17 decoders; the six
    // native formats followed by nine encoders.
    QCOMPARE(mWindow->mAddExtensionsIn.size(), 17);
    // Six native formats plus nine encoders make 15. Both sizes change when a template is added or
    // removed.
    QCOMPARE(mWindow->mAddExtensionsOut.size(), 15);
    QVERIFY(mWindow->mAlbumArtPixmap.isNull());
    QCOMPARE(mWindow->mConvertInputGroup, nullptr);
    QVERIFY(mWindow->mConvThreads);
    QVERIFY(mWindow->mThreadSlots);
    QCOMPARE(mWindow->mSettingsStore, nullptr);
    QVERIFY(mWindow->ui);
}

void TstWindowMainWindow::genres()
{
    const QStringList& genres = mWindow->mGenres;
    // The position in the list is the genre's number, so the order matters as much as the names.
    // Numbers 0 to 79 make 80 entries, and 79 is the last.
    QCOMPARE(genres.size(), 80);
    QCOMPARE(genres.at(0), QStringLiteral("Blues"));
    QCOMPARE(genres.at(79), QStringLiteral("Hard Rock"));
    QCOMPARE(genres.indexOf(QStringLiteral("AlternRock")), 40);

    // mutagen's table of the same numbers; it spells three names the newer
    // way, where ours keep the ID3v1 table's spelling.
    const judges::TRun judged = judges::RunPython(
        QStringLiteral("from mutagen._constants import GENRES\nprint('\\n'.join(GENRES[:80]))\n"), QStringList());
    // The test needs a Python that can import mutagen; otherwise it stops here and shows the
    // reason the helper gives.
    QVERIFY2(judged.Ok(), qPrintable(judged.Failure()));
    // print() ends its output with a newline. Without trimmed() the split would yield an empty
    // 81st entry and the size check would fail.
    const QStringList theirs = QString::fromUtf8(judged.Out).trimmed().split(QLatin1Char('\n'));
    QCOMPARE(theirs.size(), 80);
    const std::map<int, QString> ownSpelling = {
        {40, QStringLiteral("AlternRock")}, {59, QStringLiteral("Gangsta")}, {67, QStringLiteral("Psychadelic")}};
    for (int i = 0; i < 80; ++i) {
        const auto own = ownSpelling.find(i);
        // The three listed numbers are compared with our own spelling and the other 77 with
        // mutagen's, so the exceptions are pinned as well and not just skipped.
        QCOMPARE(genres.at(i), own != ownSpelling.end() ? own->second : theirs.at(i));
    }
}

void TstWindowMainWindow::statics()
{
    // The cached data folder is the one the log was opened under.
    QVERIFY(!MainWindow::mDataLocationPathStatic.isEmpty());
    // The slash at the end of the prefix matters: a sibling folder whose name merely begins with
    // Logs would not pass.
    QVERIFY(MainWindow::GetLogFileName().startsWith(MainWindow::mDataLocationPathStatic + QStringLiteral("/Logs/")));
}

void TstWindowMainWindow::shortcuts_data()
{
    // The rows come from a shared helper and must provide the columns button and keys, which
    // shortcuts() fetches.
    FormTest::AddShortcutRows();
}

void TstWindowMainWindow::shortcuts()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, keys);
    auto* b = FormTest::FindAs<QAbstractButton>(mWindow.get(), button);
    // Ends the row when no button of that name and kind is found, before the pointer is used.
    QVERIFY(b);
    QCOMPARE(b->shortcut(), keys);
}

void TstWindowMainWindow::searchTabByName_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("index");
    // The same title stands at 1 and 2 so that the search has to choose, and the rows expect the
    // lower index. The remaining rows pin an exact match that respects case, with -1 for no match.
    const QStringList titles{QStringLiteral("Log"), QStringLiteral("Levels"), QStringLiteral("Levels")};
    QTest::newRow("first") << titles << QStringLiteral("Log") << 0;
    QTest::newRow("equal titles: the lower index") << titles << QStringLiteral("Levels") << 1;
    QTest::newRow("case differs") << titles << QStringLiteral("levels") << -1;
    QTest::newRow("prefix only") << titles << QStringLiteral("Lev") << -1;
    QTest::newRow("no tabs") << QStringList() << QStringLiteral("Log") << -1;
    // An empty title must not match by accident either: with no tabs there is no index to return
    // but -1.
    QTest::newRow("empty title, no tabs") << QStringList() << QString() << -1;
}

void TstWindowMainWindow::searchTabByName()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, title);
    QFETCH(int, index);
    // addTab() makes each page a child of the tab widget, so the pages are deleted with it at the
    // end of the row.
    QTabWidget tabs;
    for (const QString& t : titles)
        tabs.addTab(new QWidget, t);
    QCOMPARE(MainWindow::SearchTabByName(&tabs, title), index);
}

void TstWindowMainWindow::removeTabByTitle()
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("A"));
    tabs.addTab(new QWidget, QStringLiteral("B"));
    // True means that the title was found. B keeps its place at index 1, so the indexes of the
    // other pages do not shift.
    QVERIFY(MainWindow::RemoveTabByTitle(&tabs, QStringLiteral("B")));
    QCOMPARE(tabs.count(), 2); // disabled, not removed
    QVERIFY(!tabs.isTabEnabled(1));
    QVERIFY(tabs.isTabEnabled(0));
    // An unknown title is answered with false.
    QVERIFY(!MainWindow::RemoveTabByTitle(&tabs, QStringLiteral("C")));
}

void TstWindowMainWindow::appendShortcutToToolTip_data()
{
    QTest::addColumn<QKeySequence>("own");
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<QKeySequence>("actionKeys");
    QTest::addColumn<QString>("tip");
    QTest::newRow("own key") << QKeySequence(Qt::CTRL | Qt::Key_D) << false << QKeySequence() << "Tip [Ctrl+D]";
    // Qt's portable text for this key is Meta+K, so the row fails if the sequence's own text goes
    // into the tip unchanged.
    QTest::newRow("Meta shown as Ctrl") << QKeySequence(Qt::META | Qt::Key_K) << false << QKeySequence()
                                        << "Tip [Ctrl+K]";
    QTest::newRow("plain key") << QKeySequence(Qt::Key_Delete) << false << QKeySequence() << "Tip [Del]";
    QTest::newRow("first action's key") << QKeySequence() << true << QKeySequence(Qt::CTRL | Qt::Key_R)
                                        << "Tip [Ctrl+R]";
    // When both exist, the button's own key wins and the action's key is not added as a second
    // one.
    QTest::newRow("own key before the action's") << QKeySequence(Qt::Key_F2) << true
                                                 << QKeySequence(Qt::CTRL | Qt::Key_R) << "Tip [F2]";
    // Without any key the tip must stay exactly as it was, with no empty brackets added.
    QTest::newRow("none keeps the tip") << QKeySequence() << false << QKeySequence() << "Tip";
    QTest::newRow("action without key keeps the tip") << QKeySequence() << true << QKeySequence() << "Tip";
}

void TstWindowMainWindow::appendShortcutToToolTip()
{
    QFETCH(QKeySequence, own);
    QFETCH(bool, withAction);
    QFETCH(QKeySequence, actionKeys);
    QFETCH(QString, tip);
    QPushButton button;
    button.setToolTip(QStringLiteral("Tip"));
    button.setShortcut(own);
    if (withAction) {
        // addAction() does not take ownership. The button is made the parent so that the action is
        // deleted with it.
        auto* action = new QAction(&button);
        action->setShortcut(actionKeys);
        button.addAction(action);
    }
    mWindow->AppendShortcutToToolTip(&button);
    QCOMPARE(button.toolTip(), tip);
}

void TstWindowMainWindow::adjustComboBoxItemWidth()
{
    QComboBox combo;
    // An arbitrary small width that no measured text would produce, so any change made for the
    // empty box shows.
    combo.setMinimumWidth(7);
    mWindow->AdjustComboBoxItemWidth(&combo);
    QCOMPARE(combo.minimumWidth(), 7); // empty: unchanged

    // The longest item stands in the middle, so a width taken from the first or the last item
    // alone would fail.
    combo.addItems({QStringLiteral("a"), QStringLiteral("a much longer item"), QStringLiteral("mid item")});
    mWindow->AdjustComboBoxItemWidth(&combo);
    const QFontMetrics metrics(combo.font());
    // The expected width is that of the longest text with four zeros added as spare room, measured
    // in the box's own font.
    const int longest = metrics.horizontalAdvance(QStringLiteral("a much longer item0000"));
    QVERIFY(combo.minimumWidth() > metrics.horizontalAdvance(QStringLiteral("mid item0000")));
    // One pixel of difference is allowed for rounding of the text widths.
    QVERIFY(qAbs(combo.minimumWidth() - longest) <= 1);
}

void TstWindowMainWindow::manageTabs_data()
{
    // An index for insertTab(), where -1 stands for the place after the last page.
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("kept");
    QTest::newRow("at 0 kept") << 0 << true;
    QTest::newRow("at 1 removed") << 1 << false;
    QTest::newRow("last removed") << -1 << false;
}

void TstWindowMainWindow::manageTabs()
{
    QFETCH(int, at);
    QFETCH(bool, kept);
    QTabWidget* tabs = mWindow->ui->RightTab;
    // Start from a tab widget without the form's statistics page.
    mWindow->ManageTabs();
    QCOMPARE(MainWindow::SearchTabByName(tabs, QStringLiteral("Statistics")), -1);
    const int pages = tabs->count();
    // With a single page, index 1 would be the end of the bar and the last two rows would test the
    // same case.
    QVERIFY(pages >= 2);
    // The end depends on the form, so it is worked out here: with 3 pages, -1 becomes 3 and the
    // new page is appended.
    const int index = at < 0 ? pages : at;
    tabs->insertTab(index, new QWidget, QStringLiteral("Statistics"));
    mWindow->ManageTabs();
    // Only a page titled Statistics at index 0 survives the second call. Removal here means that
    // the page really leaves the widget, so the count goes back to its earlier value, unlike with
    // RemoveTabByTitle().
    QCOMPARE(tabs->count(), kept ? pages + 1 : pages);
    QCOMPARE(MainWindow::SearchTabByName(tabs, QStringLiteral("Statistics")), kept ? 0 : -1);
}

void TstWindowMainWindow::infoTabMarksNewsRead()
{
    QTabWidget* tabs = mWindow->ui->FileAndInfoTab;
    const int info = MainWindow::SearchTabByName(tabs, mWindow->mInfoTabName);
    // The page must exist and must not be the first, since index 0 serves below as the page that
    // is not the info page.
    QVERIFY(info > 0);
    mWindow->mSettings.ReadDataList = QStringList{QStringLiteral("n1")};
    // One item is already in the read list and one is new, so the test sees both the adding of n2
    // and the skipping of n1.
    mWindow->mShownInfoItems = QStringList{QStringLiteral("n1"), QStringLiteral("n2")};

    // Page changes the window makes itself leave the list alone.
    mWindow->mHandleTabChange = false;
    // The slot is called directly, so the outcome depends on the flag and the index passed, not on
    // which page is really current.
    mWindow->on_FileAndInfoTab_currentChanged(info);
    QCOMPARE(mWindow->mSettings.ReadDataList, QStringList{QStringLiteral("n1")});

    mWindow->mHandleTabChange = true;
    // With handling switched on, opening another page must still mark nothing as read.
    mWindow->on_FileAndInfoTab_currentChanged(0);
    QCOMPARE(mWindow->mSettings.ReadDataList.size(), 1);
    mWindow->on_FileAndInfoTab_currentChanged(info);
    // The second call finds the list of shown items already emptied and must add nothing.
    mWindow->on_FileAndInfoTab_currentChanged(info);
    // Each new date once, however often the page is opened.
    QCOMPARE(mWindow->mSettings.ReadDataList, (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
    QVERIFY(mWindow->mShownInfoItems.isEmpty());
    QVERIFY(tabs->tabIcon(info).isNull());
}

void TstWindowMainWindow::labelClicked_data()
{
    // The button travels as an int and is cast back to Qt::MouseButton when the event is built.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("emits");
    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
    QTest::newRow("middle") << int(Qt::MiddleButton) << false;
}

void TstWindowMainWindow::labelClicked()
{
    QFETCH(int, button);
    QFETCH(bool, emits);
    QWidget host;
    // The host and the label are both moved away from their origins, so a position reported in
    // label or host coordinates would differ from the global one expected below.
    host.move(40, 30);
    auto* label = new TLabelClicked(&host, Qt::WindowFlags());
    label->move(15, 20);
    label->resize(60, 20);
    // Only the address matters. The label has to hand the same pointer back with its signal.
    int parameter = 0;
    label->SetParameter(&parameter);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QSignalSpy spy(label, &TLabelClicked::clicked);
    // Both coordinates lie exactly on a half, where ways of rounding differ, and the negative one
    // separates rounding away from zero from rounding up. The point lies above the label, but the
    // event is sent to the label directly and arrives all the same.
    const QPointF local(10.5, -3.5);
    QMouseEvent release(QEvent::MouseButtonRelease, local, label->mapToGlobal(local), Qt::MouseButton(button),
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &release);
    QCOMPARE(spy.count(), emits ? 1 : 0);
    if (!emits)
        return;
    // Rounded half away from zero: (11, -4), not qRound's (11, -3).
    QCOMPARE(spy.first().at(0).toPoint(), label->mapToGlobal(QPoint(11, -4)));
    QCOMPARE(spy.first().at(1).value<void*>(), static_cast<void*>(&parameter));
}

// The window with the keyboard alone: with 40 files listed, Tab goes from
// the output folder through the input table (once, not cell by cell) and
// the control page to Start within 25 presses, Shift+Tab the same way back,
// and a frame that stands out shows every stop.
void TstWindowMainWindow::keyboardOrder()
{
    MainWindow& w = *mWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The flag starts as true. QTRY_VERIFY keeps the event loop running until it is cleared, so
    // the focus is not set while the first show is still in progress.
    QTRY_VERIFY(!w.mFirstShowPending);
    QStringList files;
    for (int i = 1; i <= 40; ++i)
        files << QStringLiteral("/music/album/%1 - track.flac").arg(i, 2, 10, QLatin1Char('0'));
    w.InFilesListInsertRows(files);
    QCOMPARE(w.ui->InFilesList->rowCount(), 40);
    // Gives the table a known current cell. The check near the end that the row is still 0 shows
    // that Tab did not move through the cells.
    w.ui->InFilesList->setCurrentCell(0, 0);
    w.activateWindow();
    // QApplication::focusWidget() is null while none of the program's windows is active, so
    // everything below depends on this.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ui->DestDirEd->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ui->DestDirEd));
    QString problem = FocusFrameProblem(w);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Stops at the goal or after 25 presses, whichever comes first, so callers must check where it
    // ended. The starting widget is not recorded, and the goal is the last entry. Only the first
    // frame problem is kept, as that is the one to look at.
    const auto walk = [&](Qt::KeyboardModifiers modifiers, QWidget* goal, QList<QWidget*>* stops) {
        for (int press = 0; press < 25 && QApplication::focusWidget() != goal; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            stops->append(QApplication::focusWidget());
            const QString frame = FocusFrameProblem(w);
            if (!frame.isEmpty() && problem.isEmpty())
                problem = frame;
        }
    };
    QList<QWidget*> forward;
    walk(Qt::NoModifier, w.ui->StartBt, &forward);
    QStringList names;
    for (QWidget* stop : std::as_const(forward))
        names << (stop ? stop->objectName() : QStringLiteral("(none)"));
    // If the last stop is not Start, the walk ran out of presses; the message lists the way it
    // took.
    QVERIFY2(!forward.isEmpty() && forward.last() == w.ui->StartBt, qPrintable(names.join(QLatin1String(", "))));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A table that used Tab to move between its cells would be listed once for every press.
    QCOMPARE(forward.count(w.ui->InFilesList), qsizetype(1));
    // Output folder, input table, the control page's buttons and combos,
    // Start.
    const QList<QWidget*> landmarks{w.ui->DestDirBt, w.ui->InFilesList, w.ui->OpenSourFileBt, w.ui->AddSourFileBt,
                                    w.ui->OpenSourFileDirBt, w.ui->AndSubDirBt, w.ui->OutFormatCmb, w.ui->OutBitCmb,
                                    w.ui->FreqDiskrCmb, w.ui->DitherBt, w.ui->StartBt};
    // Other stops may lie between the landmarks; only their order counts. Starting at -1 also
    // catches an absent landmark, because indexOf() then gives -1, which is not greater than any
    // earlier position.
    qsizetype previous = -1;
    for (QWidget* landmark : landmarks) {
        const qsizetype at = forward.indexOf(landmark);
        QVERIFY2(at > previous, qPrintable(landmark->objectName() + QStringLiteral(" in ") + names.join(", ")));
        previous = at;
    }
    // The table kept its current cell: Tab left it at once.
    QCOMPARE(w.ui->InFilesList->currentRow(), 0);

    QList<QWidget*> backward;
    walk(Qt::ShiftModifier, w.ui->DestDirEd, &backward);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The way back starts on Start, so Start is left out and the goal is added at the end: a
    // forward list of A, B, Start gives B, A, output folder.
    QList<QWidget*> expected(forward.crbegin() + 1, forward.crend());
    expected.append(w.ui->DestDirEd);
    QCOMPARE(backward, expected);
}

// Tab runs one cycle over the whole window whichever pages are current:
// from the last status switch to the output folder, from there over every
// shown and enabled input once (the input table and the current pages'
// fields among them) and back; Shift+Tab the same cycle backwards.
void TstWindowMainWindow::tabCycle_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    // Names that the round has to contain. The list is neither complete nor ordered; tabCycle()
    // finds the full set of stops itself.
    QTest::addColumn<QStringList>("passes");
    const std::pair<const char*, QStringList> rights[] = {
        {"ControlTab", {"OpenSourFileBt", "OutFormatCmb", "StartBt", "ToolsBt"}},
        {"MetaEdTab",
         {"MtEdFileNameSourceCmb", "MtEdFileNameCmb", "MtEdArtistCmb", "MtEdYearCmb", "MtEdTrackNumEd",
          "MtEdComposerCmb", "MtEdCommTable", "MtEdSaveAllBt"}},
        {"AlbumArtTab", {"AlbumArtPicTypeCmb", "AlbumArtPicOpenBt"}},
    };
    const std::pair<const char*, QStringList> lefts[] = {
        {"SourceFilesTab", {"InFilesList"}},
        {"LogTab", {"LogBrowser", "SaveLogBt", "ClearLogBt"}},
        {"ParametersTab", {"GaplessAlbChk", "MergeOutputCmb"}},
        {"LevelsTableTab", {"LevelsTable"}},
        {"InfoTab", {"InfoBrowser"}},
    };
    // Three right pages times five left pages give 15 rows, named like "ControlTab, LogTab". Each
    // expects the folder button, then the names of its own two pages.
    for (const auto& [right, rightPasses] : rights)
        for (const auto& [left, leftPasses] : lefts)
            QTest::addRow("%s, %s", right, left)
                << QString::fromLatin1(right) << QString::fromLatin1(left)
                << (QStringList{QStringLiteral("DestDirBt")} + leftPasses + rightPasses);
}

void TstWindowMainWindow::tabCycle()
{
    QFETCH(QString, right);
    QFETCH(QString, left);
    QFETCH(QStringList, passes);
    MainWindow& w = *mWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    QStringList files;
    for (int i = 1; i <= 12; ++i)
        files << QStringLiteral("/music/album/%1 - track.flac").arg(i, 2, 10, QLatin1Char('0'));
    w.InFilesListInsertRows(files);
    w.ui->InFilesList->setCurrentCell(0, 0);
    auto* const rightPage = w.ui->RightTab->findChild<QWidget*>(right);
    auto* const leftPage = w.ui->FileAndInfoTab->findChild<QWidget*>(left);
    QVERIFY(rightPage && leftPage);
    w.ui->RightTab->setCurrentWidget(rightPage);
    w.ui->FileAndInfoTab->setCurrentWidget(leftPage);
    // A page is visible only when it is current, so this confirms that both switches took effect
    // before the stops are collected.
    QVERIFY(rightPage->isVisible() && leftPage->isVisible());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Must come after the pages are set and the window is shown, since visibility decides what
    // counts as a stop.
    const QList<QWidget*> stops = TabStops(w);
    QWidget* const folder = w.ui->DestDirEd;
    QVERIFY2(stops.contains(folder), qPrintable(StopNames(stops)));
    // The last switch shown, by where it stands.
    TLabelClicked* last = nullptr;
    // The order of findChildren() need not be the order on screen, so the switch with the largest
    // x is taken.
    for (TLabelClicked* label : w.statusBar()->findChildren<TLabelClicked*>())
        if (label->isVisible() && label->isEnabled() && (!last || label->x() > last->x()))
            last = label;
    QVERIFY(last && stops.contains(last));

    last->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(last));
    // The step that closes the ring. It also leaves the focus on the output folder, where both
    // rounds below begin.
    QTest::keyClick(last, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), folder);

    // Once around: every stop once, the output folder last.
    const QList<QWidget*> forward = TabRound(Qt::NoModifier, int(stops.size()) + 1);
    const QString forwardNames = StopNames(forward);
    QVERIFY2(!forward.isEmpty() && forward.last() == folder, qPrintable(forwardNames));
    QCOMPARE(forward.size(), stops.size());
    // With equal sizes and each stop found exactly once, the round holds the same widgets as the
    // list and nothing else.
    for (QWidget* stop : stops)
        QVERIFY2(forward.count(stop) == 1, qPrintable(StopNames({stop}) + QStringLiteral(" in ") + forwardNames));
    // The names belong to the form's fields, while the round lists the widgets that hold the
    // focus, so each field is first followed to its focus taker.
    for (const QString& name : std::as_const(passes)) {
        auto* const widget = w.findChild<QWidget*>(name);
        QVERIFY2(widget && forward.contains(FocusTaker(widget)),
                 qPrintable(name + QStringLiteral(" in ") + forwardNames));
    }
    // The folder is the last entry, so the one before it must be the last switch, the same
    // neighbour that the single key press showed.
    QCOMPARE(forward.at(forward.size() - 2), static_cast<QWidget*>(last));

    // Backwards: the same stops in the opposite order.
    const QList<QWidget*> backward = TabRound(Qt::ShiftModifier, int(stops.size()) + 1);
    // Both rounds start and end on the folder. A forward round of A, B, switch, folder therefore
    // has to give switch, B, A, folder backwards.
    QList<QWidget*> expected(forward.crbegin() + 1, forward.crend());
    expected << folder;
    QVERIFY2(backward == expected,
             qPrintable(StopNames(backward) + QStringLiteral("\nexpected ") + StopNames(expected)));
}

// The status bar's switches come after the pages in the Tab order, and
// Space or Enter on one acts as a click below it (its menu opens there).
void TstWindowMainWindow::statusSwitchesByKeyboard()
{
    MainWindow& w = *mWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ui->StartBt->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ui->StartBt));
    QStringList stops;
    // Forty presses are the upper bound. The names passed are collected so that a failure shows
    // where the focus went instead.
    for (int press = 0; press < 40 && QApplication::focusWidget() != w.mpISOStereoMchLabel; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)"));
    }
    QVERIFY2(QApplication::focusWidget() == w.mpISOStereoMchLabel, qPrintable(stops.join(QLatin1String(", "))));
    // One further Tab checks that the two switches are direct neighbours in the order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.mpBitPerfectLabel));
    const QString problem = FocusFrameProblem(w);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The window's own handlers open a menu; a label of the same class shows
    // what the keys send.
    TLabelClicked label(nullptr, Qt::WindowFlags());
    int parameter = 7;
    label.SetParameter(&parameter);
    label.resize(120, 20);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QSignalSpy clicks(&label, &TLabelClicked::clicked);
    // Space and both Enter keys give one click each, and the A after them gives none, which makes
    // the 3 counted below.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(&label, key);
    QTest::keyClick(&label, Qt::Key_A);
    QCOMPARE(clicks.size(), 3);
    // A key has no mouse position, so the signal carries the label's lower left corner.
    // QRect::bottomLeft() is the last row inside the rectangle, (0, 19) for this height of 20.
    QCOMPARE(clicks.at(0).at(0).toPoint(), label.mapToGlobal(label.rect().bottomLeft()));
    QCOMPARE(clicks.at(0).at(1).value<void*>(), static_cast<void*>(&parameter));
}

// The settings dialog, on the light ground of the dialogs, shows the
// focus as clearly: a line edit, a combo box, a check box, a spin box and
// the OK button.
void TstWindowMainWindow::dialogFocusFrame()
{
    MainWindow& w = *mWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    QStringList problems;
    int framed = 0;
    TModalAnswerer answerer;
    // Set up before the dialog is opened, because the click handler below returns only after the
    // dialog has been closed, and the checks have to run while it is open.
    answerer.AnswerDialog(QStringLiteral("TSettingsDialog"), [&](QDialog* dialog) {
        QWidget* ok = nullptr;
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            ok = box->button(QDialogButtonBox::Ok);
        // Apart from the named line edit and the OK button, the first widget of each kind stands
        // for its kind. A search without a result gives null and is reported in the loop.
        const QList<QWidget*> widgets{dialog->findChild<QWidget*>(QStringLiteral("ISO1bitChNumTemplateEd")),
                                      dialog->findChild<QComboBox*>(), dialog->findChild<QCheckBox*>(),
                                      dialog->findChild<QAbstractSpinBox*>(), ok};
        // QTabWidget keeps its pages in an inner stacked widget, so a page's tab widget is its
        // grandparent. The climb goes on up to the top, which also switches the outer page when
        // tab widgets are nested.
        for (QWidget* widget : widgets) {
            if (!widget) {
                problems << QStringLiteral("a widget is missing");
                continue;
            }
            // Its page current, so that it is shown.
            for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(up->parentWidget() ? up->parentWidget()->parentWidget()
                                                                               : nullptr))
                    tabs->setCurrentWidget(up);
            dialog->activateWindow();
            widget->setFocus(Qt::TabFocusReason);
            // Lets the focus change and the frame's move take effect before the dialog is grabbed.
            QCoreApplication::processEvents();
            const QString problem = FocusFrameProblem(*dialog);
            if (!problem.isEmpty())
                problems << problem;
            else
                ++framed;
        }
        // Closes the dialog without accepting it; the click handler is waiting for this.
        dialog->reject();
    });
    w.on_SettingsBt_clicked();
    QVERIFY(answerer.Done());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // One for each widget in the list. Together with Done() this rules out a pass where the list
    // of problems is empty only because nothing was checked.
    QCOMPARE(framed, 5);
}

// Every state of every status switch fits the room the switch has.
void TstWindowMainWindow::statusSwitchesFitEveryState()
{
    MainWindow& w = *mWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    QStringList failures;
    // Failures are gathered and not raised at once, so a single run names every text that is too
    // wide and the state it belongs to.
    const auto check = [&](const QString& state) {
        // The states below are set straight in the fields, so the texts must be rebuilt from them
        // before measuring.
        w.ShowSettingsInStatus();
        // Carries out the layout requests that the new texts have posted. Without it the widths
        // read below could still be those of the previous state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QLabel* label : w.statusBar()->findChildren<QLabel*>()) {
            // isHidden() is true only for a label hidden itself, so a label is not skipped merely
            // because an ancestor is not shown.
            if (label->isHidden())
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            // The text is measured against the contents rectangle, which leaves out the label's
            // frame and margins.
            if (needed > label->contentsRect().width())
                failures << QStringLiteral("%1, %2 \"%3\": %4 px of %5")
                                .arg(state, label->objectName(), label->text())
                                .arg(needed)
                                .arg(label->contentsRect().width());
        }
    };
    for (int mode = 1; mode <= 4; ++mode) {
        w.mISOMode = mode;
        check(QStringLiteral("ISO %1").arg(mode));
    }
    // The three switches alternate with the band, so both values of each are seen without trying
    // every combination: band 2 turns DontDSPForEqualSR on and the other two off, band 3 the
    // reverse.
    for (int band = 0; band <= 4; ++band) {
        w.mSettings.FilterBandType = band;
        w.mSettings.DontDSPForEqualSR = band % 2 == 0;
        w.mSettings.MinPhaseFilter = band % 2 == 1;
        w.mSettings.FastCDRipper = band % 2 == 1;
        check(QStringLiteral("filter %1").arg(band));
    }
    // Runs over whatever methods the box holds, so a method added to the form is covered as well.
    // The slider goes to its maximum for even methods and its minimum for odd ones, so that the
    // ends of its range are tried.
    for (int method = 0; method < w.ui->LevAdjMethodCmb->count(); ++method) {
        w.ui->LevAdjMethodCmb->setCurrentIndex(method);
        w.ui->VolumeSlider5->setValue(method % 2 ? w.ui->VolumeSlider5->minimum() : w.ui->VolumeSlider5->maximum());
        check(QStringLiteral("level method %1").arg(method));
    }
    for (int downmix = -1; downmix <= 2; ++downmix) {
        w.mDownmixMode = downmix;
        check(QStringLiteral("downmix %1").arg(downmix));
    }
    // A message in the status bar is one more state in which the switches must keep enough room.
    w.SetStatusText(QStringLiteral("Folder opening is cancelled"));
    check(QStringLiteral("status message"));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// The include after this line brings in the code moc generates for the test class. It is needed
// because a class with Q_OBJECT is defined in a .cpp file here and not in a header.
TARNWELL_GUI_TEST_MAIN(TstWindowMainWindow)
#include "tst_window_mainwindow.moc"
