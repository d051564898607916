// The built main window: what its construction leaves, its menus and keys,
// the connections to its workers, the first show, the teardown of running
// threads, the language change and the control and message switches.

#include "platform/net/tdownloadfile.h"
#include "app/tools/tupdater.h"
#include "app/window/mainwindow.h"
#include "app/window/tlabelclicked.h"
#include "app/window/twebinfodialog.h"
#include "accessiblechecks.h"
#include "engine/tconvthread.h"
#include "guitest.h"
#include "judges.h"
#include "processthreads.h"
#include "tmodalanswerer.h"
#include "windowtestlog.h"

#include "ui_mainwindow.h"
#include "ui_twebinfodialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The constructor's steps that the window keeps to itself.
class TOpenWindow : public MainWindow
{
public:
    using MainWindow::RestoreOutputChoices;
    using MainWindow::changeEvent;
};

// A separator becomes "-", so a comparison with an expected list covers the order of the entries
// and the place of any separator in one step. The lists in menus_data() hold no "-", so a
// separator added to one of those five menus makes menus() fail.
QStringList ActionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Reads the whole log anew at each call and gives an empty string when it cannot be opened, so a
// caller that counts lines then gets 0 instead of an error of its own. Lines that still wait in a
// window's buffer are not seen here. That is why tests looking for such lines destroy the window
// before they call this.
QString LogFileText()
{
    QFile file(MainWindow::GetLogFileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The window's native store, as the harness seeds it for each test.
QString StoreFile()
{
    // The path is worked out at each call from the generic configuration directory, so it follows
    // the environment the process runs in. WriteStore() truncates whatever lies there and does not
    // create missing folders: without the directory the open fails and the caller's QVERIFY
    // reports it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/brisken/Tarnwell.conf");
}

// QSettings writes the blank of the group name as %20 in an INI file, so the text spells it that
// way. A CheckInfo of 1 counts as an answered first-run question. firstRunDialog() has to set the
// value to -1 to see the dialog, and the other tests can show the window without a modal box in
// the way.
const QByteArray kSeededStore = "[Main%20Settings]\nCheckInfo=1\n";

// Replaces the store completely and reports a short write as false. The file is closed when the
// function returns, so a window built afterwards reads the full text. Call it while no window
// lives, because a window writes its own settings to the same file when it closes.
bool WriteStore(const QByteArray& text)
{
    QFile file(StoreFile());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Values of the store as another INI reader sees them, joined by blanks;
// each key given as "group/key" in the file's own spelling.
judges::TRun StoredValues(const QStringList& keys)
{
    // configparser lowers the case of keys by default; setting optionxform to str keeps names such
    // as OutFormatIndex as written. "Main%20Settings/OutFormatIndex" is split at the slash into
    // section and key. A missing file or key raises an error in the script instead of printing a
    // blank, so a caller sees a failed run and not a shifted list of values.
    return judges::RunPython(QStringLiteral("import configparser, sys\n"
                                            "c = configparser.RawConfigParser()\n"
                                            "c.optionxform = str\n"
                                            "c.read(sys.argv[1], encoding='utf-8')\n"
                                            "print(' '.join(c[k.split('/')[0]][k.split('/')[1]]"
                                            " for k in sys.argv[2:]))\n"),
                             QStringList{StoreFile()} + keys);
}

// Runs `body` in a thread of its own and waits for it; false when it has
// not ended within a minute (a deadlock, not a measure of speed).
bool RunInThread(const std::function<void()>& body)
{
    // The caller owns what QThread::create() returns, hence the smart pointer. The calling thread
    // blocks in wait() without running an event loop. Tests use just that: queued signals emitted
    // by the body stay undelivered until the test calls processEvents(), and a blocking hand-over
    // to this thread could not end.
    std::unique_ptr<QThread> thread(QThread::create(body));
    thread->start();
    const bool ended = thread->wait(60000);
    // A QThread object must not be destroyed while its thread still runs, so a body that hangs is
    // terminated and waited for once more. The result was taken from the first wait and stays
    // false even though the second one succeeds, which turns a deadlock into a failed check
    // instead of a hanging test program.
    if (!ended)
        thread->terminate();
    thread->wait();
    return ended;
}

// The stop flag that the check's own run polls, read by the test's hold.
struct TCheckStopAccess : TCheckBeforeConvert {
    // A derived class may name a protected member through itself. The pointer formed as
    // &TCheckStopAccess::StopRequested still has the type of a member of TCheckBeforeConvert, so
    // it can be applied to an object that is only the base. No object of this struct is needed and
    // nothing is cast.
    static bool Get(const TCheckBeforeConvert& check) { return (check.*(&TCheckStopAccess::StopRequested))(); }
};
bool CheckStopRequested(const TCheckBeforeConvert& check)
{
    return TCheckStopAccess::Get(check);
}

} // namespace

// Drives one real main window through its life. Qt Test calls init() and cleanup() around each
// test and each data row, so a row starts with a freshly built window that has not been shown and
// leaves the seeded store behind. Tests that need the first show call show(), wait for the
// exposure and then until mFirstShowPending falls. Those concerned with start or teardown drop
// mWindow, prepare the store, the log or the cache folder, and build another. A method named with
// _data supplies the rows of the test of the same name.
class TstWindowConstruct : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startState();
    void pool();
    void metadataLists();
    void outputIndices_data();
    void outputIndices();
    void gaplessStartsTraditional();
    void storedStart_data();
    void storedStart();
    void restartKeepsValues_data();
    void restartKeepsValues();
    void firstShowWritesStartGeometry();

    void menus_data();
    void menus();
    void keysUnique();
    void rotaryKeys_data();
    void rotaryKeys();
    void iconButtonsNamed();
    void editorPanelAccessible();
    void editorFieldNames_data();
    void editorFieldNames();
    void walkFindsNamesOfNothing();
    void windowAccessible();
    void windowFieldNames_data();
    void windowFieldNames();
    void plainDescriptions();

    void connectionTable();
    void albumDataToTheOthers();
    void workerLogLineOnce();
    void blockingAnswer();
    void measurementsDoNotBlock();

    void splitter_data();
    void splitter();
    void firstRunDialog_data();
    void firstRunDialog();
    void tipsText();
    void firstShowSkipsTabHandler();
    void firstShowIcon();

    void teardownEndsThreads();
    void pendingLines_data();
    void pendingLines();
    void cacheFilesKept();

    void languageChange();

    void enableControls_data();
    void enableControls();
    void displayMessage_data();
    void displayMessage();

    void webInfoDialog_data();
    void webInfoDialog();

private:
    // Owns the window of the current row. A test may reset it and leave it null, since cleanup()
    // only resets it again. References such as `w` taken from it end with the reset, so a test
    // that goes on with a new window has to take a new reference.
    std::unique_ptr<MainWindow> mWindow;
};

// Runs once, ahead of the first init(). A failure here keeps Qt Test from running any test
// function, so no window is built without a log that the later checks can read.
void TstWindowConstruct::initTestCase()
{
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

// Runs before each data row, not just once for each test function. The window is built but not
// shown; startState() relies on that when it finds the first show still pending.
void TstWindowConstruct::init()
{
    mWindow = NewTestWindow();
}

void TstWindowConstruct::cleanup()
{
    // The window goes before the store is written again. A window that closed later would put its
    // own settings over the seed, and the next row would start from the values of this one.
    mWindow.reset();
    // Each test starts from the store the harness seeds.
    QVERIFY(WriteStore(kSeededStore));
}

// Looks at the window as the constructor leaves it with the seeded store, before any event of a
// first show. The values here are what a start without stored choices gives, so a changed default
// in the form or in the settings shows up in this test first.
void TstWindowConstruct::startState()
{
    MainWindow& w = *mWindow;
    QVERIFY(w.mConstructed);
    QCOMPARE(w.windowTitle(), QStringLiteral("Tarnwell v.13.4.0"));
    QCOMPARE(w.ui->DestDirEd->text(), QStringLiteral("ConvertResult"));
    // The statistics page is gone; no page of that title is left.
    QCOMPARE(MainWindow::SearchTabByName(w.ui->RightTab, QStringLiteral("Statistics")), -1);
    QCOMPARE(w.ui->RightTab->currentIndex(), 0);
    QCOMPARE(w.ui->FileAndInfoTab->currentIndex(), 0);
    // isHidden() is asked because the window itself is not on screen yet: isVisible() would be
    // false for its children whatever their state. isHidden() is true only for those hidden on
    // purpose, so it tells the preset frame and the Pause button from widgets that will appear
    // together with the window.
    QVERIFY(w.ui->PresetFrame->isHidden());
    QVERIFY(w.ui->PauseBt->isHidden());
    QCOMPARE(w.ui->PauseBt->text(), QStringLiteral("Pause"));
    QVERIFY(w.ui->ChInvChk->isHidden());
    QVERIFY(!w.ui->ChInvChk->isEnabled());
    QVERIFY(w.ui->VolumeSlider5->isEnabled());
    QVERIFY(w.ui->VolumeSlider->isHidden());
    QVERIFY(w.ui->CorrPeakNoOverloadChk->isChecked());
    QCOMPARE(w.ui->AlbumArtLb->text(), QStringLiteral("Drop picture here"));
    QCOMPARE(w.mpLabel->text(), QStringLiteral("Ready work"));
    QCOMPARE(w.mpLabel->objectName(), QStringLiteral("mpLabel"));
    QCOMPARE(w.mpLabel->maximumWidth(), 100);
    QVERIFY(w.acceptDrops());
    QCOMPARE(w.mMetaEditRow, -1);
    QCOMPARE(w.mLevelValue_dB, -1000.0);
    // No thread of the window runs before a run, scan or check.
    QVERIFY(!w.mDirFileScaner.isRunning());
    QVERIFY(!w.mCheckBeforeConvert.isRunning());
    QVERIFY(!w.mScanMetaData.isRunning());
    for (int i = 0; i < w.mThreadCount; ++i)
        QVERIFY(!w.mConvThreads[i].isRunning());
    // The first show is still ahead.
    QVERIFY(w.mFirstShowPending);
    // The hold on codec downloads is on from construction. firstRunDialog() finds it lifted once
    // the first show has ended, so downloads have to wait until the first-run question has been
    // dealt with.
    QVERIFY(w.mHoldCodecDownloads);
}

// Checks that one index means one worker everywhere: slot i holds a pointer to element i of
// mConvThreads, its own progress bar, and that bar sits at place i of the layout in BrandLabel.
// Code that reports progress for a worker depends on this pairing. The slots point into the array,
// so the array may not be moved or rebuilt without them.
void TstWindowConstruct::pool()
{
    MainWindow& w = *mWindow;
    // Other tests count on this number too: connectionTable() writes its loops with a literal 10.
    // A change of the pool size has to be made there as well as here.
    QCOMPARE(w.mThreadCount, 10);
    QLayout* layout = w.ui->BrandLabel->layout();
    QVERIFY(layout);
    QCOMPARE(layout->count(), 10);
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(layout->spacing(), 0);
    QSet<QProgressBar*> bars;
    for (int i = 0; i < w.mThreadCount; ++i) {
        QCOMPARE(w.mThreadSlots[i].Thread, &w.mConvThreads[i]);
        QProgressBar* bar = w.mThreadSlots[i].ProgressBar;
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), w.ui->BrandLabel);
        QCOMPARE(layout->itemAt(i)->widget(), bar);
        QVERIFY(bar->isHidden());
        // An empty FileIn together with a hidden bar is the state of an idle slot, as the pool has
        // it before any file is handed out.
        QVERIFY(w.mThreadSlots[i].FileIn.isEmpty());
        bars.insert(bar);
    }
    // The bars went into a set, so ten entries prove ten different widgets. A bar entered in two
    // slots would leave the set smaller.
    QCOMPARE(bars.size(), 10);
    QCOMPARE(w.ui->BrandLabel->maximumHeight(), 150);
    QVERIFY(w.ui->BrandLabel->hasScaledContents());
    QCOMPARE(w.ui->BrandLabel->sizePolicy().verticalStretch(), 50);
    QCOMPARE(w.ui->progressAllBar->sizePolicy().verticalStretch(), 20);
    QVERIFY(w.ui->progressAllBar->isHidden());
}

// Checks the lists the constructor fills for the metadata editor: the years, the sorted genres and
// the source choices next to the fields.
void TstWindowConstruct::metadataLists()
{
    MainWindow& w = *mWindow;
    QCOMPARE(w.ui->MtEdYearCmb->count(), 70);
    QCOMPARE(w.ui->MtEdYearCmb->itemText(0), QStringLiteral("1950"));
    QCOMPARE(w.ui->MtEdYearCmb->itemText(69), QStringLiteral("2019"));
    // The year follows from the position: item 0 is 1950 and item 69 is 1950 + 69 = 2019. Seventy
    // entries with these two ends leave room for no gap, and the loop proves it for each one.
    for (int i = 0; i < 70; ++i)
        QCOMPARE(w.ui->MtEdYearCmb->itemText(i), QString::number(1950 + i));

    QComboBox* combo = w.ui->MtEdGenreCmb;
    QCOMPARE(combo->count(), 80);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    // Python sorts by code points, as the window's list is sorted by code
    // units (all these names are ASCII).
    const judges::TRun judged = judges::RunPython(
        QStringLiteral("import sys\nprint('\\n'.join(sorted(sys.argv[1:])))\n"), w.mGenres);
    QVERIFY2(judged.Ok(), qPrintable(judged.Failure()));
    // trimmed() takes off the newline that print adds, which would otherwise give an extra empty
    // entry after the split. Comparing whole lists covers the number of entries as well as their
    // order.
    QCOMPARE(shown, QString::fromUtf8(judged.Out).trimmed().split(QLatin1Char('\n')));
    // Shows that the order is by character code and not by language rules. Both names begin with
    // "Altern"; then 'R' (0x52) meets 'a' (0x61), so AlternRock comes first. A sort that ignores
    // case would compare 'r' with 'a' and put Alternative first.
    QVERIFY(shown.indexOf(QStringLiteral("AlternRock")) < shown.indexOf(QStringLiteral("Alternative")));
    // mGenres keeps its own order, since in a sorted list AlternRock would stand before Blues. The
    // combo box therefore shows a sorted copy, and a position in the box must not be used as an
    // index into mGenres.
    QCOMPARE(w.mGenres.first(), QStringLiteral("Blues"));

    const auto items = [](QComboBox* c) {
        QStringList texts;
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    };
    QCOMPARE(items(w.ui->MtEdFileNameSourceCmb),
             (QStringList{QStringLiteral("Custom"), QStringLiteral("Trk#-name"), QStringLiteral("All trk#-name")}));
    QCOMPARE(items(w.ui->MtEdTrackSourceCmb),
             (QStringList{QStringLiteral("Custom"), QStringLiteral("As file name"), QStringLiteral("All file name")}));
    for (QComboBox* c : {w.ui->MtEdAlbumSourceCmb, w.ui->MtEdAlbumArtistSourceCmb, w.ui->MtEdArtworkSourceCmb,
                         w.ui->MtEdArtistSourceCmb, w.ui->MtEdGenreSourceCmb, w.ui->MtEdComposerSourceCmb}) {
        // These six boxes offer two choices each, while the file name and track boxes above have a
        // third that derives the value from the other field. Code that reads the index as a
        // meaning has to keep the two kinds apart.
        QCOMPARE(items(c), (QStringList{QStringLiteral("Custom"), QStringLiteral("For all")}));
        QCOMPARE(c->currentIndex(), 0);
    }
}

// Each row gives the three stored indices and what should be left of them. An index outside its
// list goes to 0 and not to the nearest end: 99 does not become the last entry.
void TstWindowConstruct::outputIndices_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("formatAfter");
    QTest::addColumn<int>("rateAfter");
    QTest::addColumn<int>("bitsAfter");
    QTest::newRow("in range") << 1 << 3 << 2 << 1 << 3 << 2;
    QTest::newRow("negative") << -1 << -5 << -2 << 0 << 0 << 0;
    QTest::newRow("beyond the lists") << 99 << 99 << 99 << 0 << 0 << 0;
    // Six native formats and the nine shipped encoders.
    QTest::newRow("one past the last format") << 15 << 0 << 0 << 0 << 0 << 0;
    // Six native formats and nine encoders make 15 entries with the indices 0 to 14. So 14 is
    // kept, while 15 in the row above is the first value to fall back to 0. Both rows move when a
    // format or a shipped encoder is added.
    QTest::newRow("the last shipped encoder") << 14 << 0 << 0 << 14 << 0 << 0;
}

// Puts raw indices into the settings record, runs the constructor's restoring step again and then
// reads the result twice, in the record and in the boxes. Both must agree, because a corrected box
// over an uncorrected record would let the bad value be saved again.
void TstWindowConstruct::outputIndices()
{
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, formatAfter);
    QFETCH(int, rateAfter);
    QFETCH(int, bitsAfter);
    auto* w = static_cast<TOpenWindow*>(mWindow.get());
    w->mSettings.OutFormatIndex = format;
    w->mSettings.SamplingRateIndex = rate;
    w->mSettings.BitDepthIndex = bits;
    // The constructor has already put the default folder into this field. Emptying it makes sure
    // that the "ConvertResult" found at the end comes from the call below and not from the start
    // of the window.
    w->ui->DestDirEd->clear();
    w->RestoreOutputChoices();
    // Written back into the record as well.
    QCOMPARE(w->mSettings.OutFormatIndex, formatAfter);
    QCOMPARE(w->mSettings.SamplingRateIndex, rateAfter);
    QCOMPARE(w->mSettings.BitDepthIndex, bitsAfter);
    QCOMPARE(w->ui->OutFormatCmb->currentIndex(), formatAfter);
    QCOMPARE(w->ui->FreqDiskrCmb->currentIndex(), rateAfter);
    QCOMPARE(w->ui->OutBitCmb->currentIndex(), bitsAfter);
    QCOMPARE(w->ui->DestDirEd->text(), QStringLiteral("ConvertResult"));
}

// The gapless box starts unchecked but is neither disabled nor hidden, so the user can still
// switch it on in a session. storedStart() covers the harder case, in which the store says it was
// on.
void TstWindowConstruct::gaplessStartsTraditional()
{
    QVERIFY(!mWindow->ui->GaplessAlbChk->isChecked());
    QVERIFY(mWindow->ui->GaplessAlbChk->isEnabled());
    QVERIFY(!mWindow->ui->GaplessAlbChk->isHidden());
    // The status bar shows the box's state, once it shows it at all.
    if (mWindow->mpTGMLabel)
        QVERIFY(!mWindow->mpTGMLabel->text().contains(QStringLiteral("[Gapless]")));
}

// Each row is the text of a whole store. `main` ends inside the group Main%20Settings, so index
// keys added straight after it belong to that group, while the level keys need the line [BWF]
// first. A key put after [BWF] would no longer be read as a main setting.
void TstWindowConstruct::storedStart_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QList<int>>("indices");  // format, rate, bit depth after the start
    QTest::addColumn<int>("method");          // level method code shown
    QTest::addColumn<int>("domain");          // level domain code shown
    QTest::addColumn<QString>("methodStatus"); // the status switch of the method
    QTest::addColumn<QString>("optionStatus"); // the switch with the domain, when shown
    // Every row stores the gapless mode on: each start is a traditional one.
    const QByteArray main = "[Main%20Settings]\nCheckInfo=1\nTrueGaplessConversion=1\n";
    QTest::newRow("indices beyond the lists become 0")
        << main + "OutFormatIndex=99\nSamplingRateIndex=-4\nBitDepthIndex=40\n" << QList<int>{0, 0, 0} << 0 << 0
        << QStringLiteral("[Manual Level]") << QString();
    QTest::newRow("indices in range kept")
        << main + "OutFormatIndex=1\nSamplingRateIndex=3\nBitDepthIndex=2\n" << QList<int>{1, 3, 2} << 0 << 0
        << QStringLiteral("[Manual Level]") << QString();
    // The status text is split over two labels. "[Avg Level" and " | Per directory]" read as one
    // pair of brackets when they stand side by side, which is why each expected string holds only
    // one of the brackets.
    QTest::newRow("kept level: to average, per directory")
        << main + "[BWF]\nSaveLNorm=1\nLevAdjMethod=3\nLevAdjDomain=1\nNormNoOverload=0\n" << QList<int>{0, 0, 0}
        << 3 << 1 << QStringLiteral("[Avg Level") << QStringLiteral(" | Per directory]");
    QTest::newRow("kept level: to peak, per file")
        << main + "[BWF]\nSaveLNorm=1\nLevAdjMethod=2\nLevAdjDomain=2\nCorrPeakNoOverload=0\n"
        << QList<int>{0, 0, 0} << 2 << 2 << QStringLiteral("[Peak Level") << QStringLiteral(" | Per file]");
    // SaveLNorm decides whether the stored level choices count. With 0, the stored method 3 and
    // domain 2 are ignored and both boxes show code 0, the manual level.
    QTest::newRow("level not kept without SaveLNorm")
        << main + "[BWF]\nSaveLNorm=0\nLevAdjMethod=3\nLevAdjDomain=2\n" << QList<int>{0, 0, 0} << 0 << 0
        << QStringLiteral("[Manual Level]") << QString();
}

// Starts a window from a prepared store and follows the values through four places: the settings
// record, the boxes, the status bar and, after the first show, the file again.
void TstWindowConstruct::storedStart()
{
    QFETCH(QByteArray, store);
    QFETCH(QList<int>, indices);
    QFETCH(int, method);
    QFETCH(int, domain);
    QFETCH(QString, methodStatus);
    QFETCH(QString, optionStatus);
    // The window made by init() was built from the seeded store and would keep its values. It goes
    // first, then the store is replaced, and only then is the window built that reads it, because
    // the settings are taken over at construction.
    mWindow.reset();
    QVERIFY(WriteStore(store));
    mWindow = std::make_unique<MainWindow>();
    MainWindow& w = *mWindow;

    QCOMPARE(w.mSettings.OutFormatIndex, indices[0]);
    QCOMPARE(w.mSettings.SamplingRateIndex, indices[1]);
    QCOMPARE(w.mSettings.BitDepthIndex, indices[2]);
    QCOMPARE(w.ui->OutFormatCmb->currentIndex(), indices[0]);
    QCOMPARE(w.ui->FreqDiskrCmb->currentIndex(), indices[1]);
    QCOMPARE(w.ui->OutBitCmb->currentIndex(), indices[2]);
    // The level boxes are compared by the code kept as item data and not by position. The store
    // and the window work with these codes, so the entries can be reordered without touching the
    // expected numbers.
    QCOMPARE(w.ui->LevAdjMethodCmb->currentData().toInt(), method);
    QCOMPARE(w.ui->LevAdjDomainCmb->currentData().toInt(), domain);
    // The status bar shows the choices the combos show.
    QCOMPARE(w.mpLNormLabel->text(), methodStatus);
    // An empty expected text means that the row makes no statement about the second label, not
    // that the label has to be empty.
    if (!optionStatus.isEmpty())
        QCOMPARE(w.mpLNormOptionLabel->text(), optionStatus);
    QVERIFY(!w.ui->GaplessAlbChk->isChecked());
    QVERIFY2(!w.mpTGMLabel->text().contains(QStringLiteral("[Gapless]")), qPrintable(w.mpTGMLabel->text()));

    // The first show writes the corrected indices back.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    // The window is still open here, so what is in the file was written by the first show and not
    // by a close. Another INI reader is used so that the check sees the bytes on disk, free of
    // anything QSettings may hold in memory.
    const judges::TRun stored = StoredValues({QStringLiteral("Main%20Settings/OutFormatIndex"),
                                              QStringLiteral("Main%20Settings/SamplingRateIndex"),
                                              QStringLiteral("Main%20Settings/BitDepthIndex"),
                                              QStringLiteral("Main%20Settings/TrueGaplessConversion")});
    QVERIFY2(stored.Ok(), qPrintable(stored.Failure()));
    // The fixed 0 at the end is the gapless switch: the rows store 1 and the first show has to
    // write it back as off. For the row with indices in range, the expected line is "1 3 2 0".
    QCOMPARE(QString::fromUtf8(stored.Out).trimmed(),
             QStringLiteral("%1 %2 %3 0").arg(indices[0]).arg(indices[1]).arg(indices[2]));
}

void TstWindowConstruct::restartKeepsValues_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("output folder") << QStringLiteral("folder");
    QTest::newRow("output format and rate") << QStringLiteral("format");
    QTest::newRow("dither") << QStringLiteral("dither");
    QTest::newRow("level method kept") << QStringLiteral("level");
}

// Changes one choice in a shown window, closes it, builds another and compares what the two
// display. The comparison is made on texts and states the user sees, so saving, storing and
// restoring are judged together.
void TstWindowConstruct::restartKeepsValues()
{
    QFETCH(QString, what);
    // Describes the part of the window that the row is about as one string. It takes the window as
    // an argument because it is asked of two different objects, before and after the restart. The
    // last return serves the remaining row, the level method.
    const auto state = [&](MainWindow& w) -> QString {
        if (what == QStringLiteral("folder"))
            return w.ui->DestDirEd->text();
        if (what == QStringLiteral("format"))
            return w.ui->OutFormatCmb->currentText() + QLatin1Char('/') + w.ui->FreqDiskrCmb->currentText();
        if (what == QStringLiteral("dither"))
            return QString::number(w.ui->DitherBt->isChecked());
        return w.ui->LevAdjMethodCmb->currentText() + QLatin1Char('/') + w.ui->LevAdjDomainCmb->currentText();
    };
    QString before;
    {
        MainWindow& w = *mWindow;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(!w.mFirstShowPending);
        const QString unchanged = state(w);
        if (what == QStringLiteral("folder")) {
            // The quotation marks, the blank and the letter outside ASCII are characters an INI
            // file has to escape or encode. A plain path would come back unharmed even from a
            // store that handles these wrongly.
            w.ui->DestDirEd->setText(QStringLiteral("/music/kept \"here\" ä"));
        } else if (what == QStringLiteral("format")) {
            // The format is set before the rate, because a change of format fills the rate list
            // again. A rate chosen first could be lost with the old list.
            w.ui->OutFormatCmb->setCurrentIndex(w.ui->OutFormatCmb->findText(QStringLiteral("FLAC")));
            w.ui->FreqDiskrCmb->setCurrentIndex(2);
        } else if (what == QStringLiteral("dither")) {
            // A click emits clicked(), which setChecked() would not do. The button is used as a
            // person uses it, so the handler behind the click takes part in the test.
            QTest::mouseClick(w.ui->DitherBt, Qt::LeftButton);
        } else {
            // Without this switch the level choices are not taken over at the next start, as the
            // last row of storedStart_data() shows. The two boxes are then set by their codes, 3
            // for the method and 2 for the domain.
            w.mSettings.SaveLNorm = true;
            w.ui->LevAdjMethodCmb->setCurrentIndex(w.ui->LevAdjMethodCmb->findData(3));
            w.ui->LevAdjDomainCmb->setCurrentIndex(w.ui->LevAdjDomainCmb->findData(2));
        }
        before = state(w);
        // Guards the comparison at the end. If the step above had changed nothing, a window that
        // stores nothing at all would pass as well, since the new one would show the same default.
        QVERIFY(before != unchanged);
        // The close writes the store, so it must succeed before the window is dropped. The
        // reference `w` ends with this block and cannot be used after the reset below.
        QVERIFY(w.close());
    }
    mWindow.reset();
    mWindow = std::make_unique<MainWindow>();
    QCOMPARE(state(*mWindow), before);
}

// Tells apart the geometry read at start and the one the window has at its first show. Only a
// close may store a new one; the write made by the first show has to repeat what was read.
void TstWindowConstruct::firstShowWritesStartGeometry()
{
    // A close stores where the window was.
    MainWindow& first = *mWindow;
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QTRY_VERIFY(!first.mFirstShowPending);
    // The size is changed and the events are processed before the close, so that the stored
    // geometry belongs to a window that really has this size.
    first.resize(760, 700);
    QCoreApplication::processEvents();
    QVERIFY(first.close());
    const QByteArray atClose = QSettings(StoreFile(), QSettings::IniFormat).value(QStringLiteral("Geometry/WinGeometry")).toByteArray();
    QVERIFY(!atClose.isEmpty());
    mWindow.reset();

    // The next start moves its window before the first show's write: the
    // store keeps the geometry read at start.
    mWindow = std::make_unique<MainWindow>();
    MainWindow& second = *mWindow;
    QCOMPARE(second.mWinGeometry, atClose);
    // 980 x 820 differs from the 760 x 700 that was stored. If the first show saved the current
    // geometry, the bytes read back at the end could not equal those of the earlier close.
    second.resize(980, 820);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QTRY_VERIFY(!second.mFirstShowPending);
    QCOMPARE(QSettings(StoreFile(), QSettings::IniFormat).value(QStringLiteral("Geometry/WinGeometry")).toByteArray(),
             atClose);
}

// `menu` is the position in the menu bar. `entries` and `keys` run in parallel, with an empty
// string for an entry without a key, while `checkable` names the entries that carry a check mark.
// An entry added in the middle therefore needs a key at the same place.
void TstWindowConstruct::menus_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("checkable");
    QTest::newRow("File") << 0 << QStringLiteral("File")
                          << QStringList{QStringLiteral("Open file..."), QStringLiteral("Open dir..."),
                                         QStringLiteral("Subdir..."), QStringLiteral("Eject CD..."),
                                         QStringLiteral("Quit")}
                          << QStringList{QStringLiteral("Ctrl+O"), QStringLiteral("Ctrl+Alt+O"),
                                         QStringLiteral("Ctrl+U"), QString(), QStringLiteral("Ctrl+Q")}
                          << QStringList{QStringLiteral("Subdir...")};
    QTest::newRow("Convert") << 1 << QStringLiteral("Convert")
                             << QStringList{QStringLiteral("Start/Stop"), QStringLiteral("Format"),
                                            QStringLiteral("Bit depth"), QStringLiteral("Sampling rate"),
                                            QStringLiteral("Dither")}
                             << QStringList{QStringLiteral("Ctrl+R"), QString(), QString(), QString(),
                                            QStringLiteral("Ctrl+T")}
                             << QStringList{QStringLiteral("Dither")};
    QTest::newRow("Preferences") << 2 << QStringLiteral("Preferences")
                                 << QStringList{QStringLiteral("Preferences..."), QStringLiteral("About Tarnwell"),
                                                QStringLiteral("Check updates...")}
                                 << QStringList{QString(), QString(), QString()} << QStringList();
    QTest::newRow("Options") << 3 << QStringLiteral("Options")
                             << QStringList{QStringLiteral("Options..."), QStringLiteral("Reset all codecs"),
                                            QStringLiteral("Reset settings")}
                             << QStringList{QString(), QString(), QString()} << QStringList();
    QTest::newRow("Info") << 4 << QStringLiteral("Info")
                          << QStringList{QStringLiteral("Online Help"), QStringLiteral("Tutorials"),
                                         QStringLiteral("Troubleshooting"), QStringLiteral("F.A.Q."),
                                         QStringLiteral("Tech Support"), QStringLiteral("About software...")}
                          << QStringList{QStringLiteral("F1"), QString(), QString(), QString(), QString(), QString()}
                          << QStringList();
}

// Checks one menu of the bar for each row: texts, keys, check marks and, where an entry opens a
// submenu, the size of that submenu. The File and Preferences rows go on with checks of their own.
void TstWindowConstruct::menus()
{
    QFETCH(int, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, checkable);
    const QList<QAction*> bar = mWindow->menuBar()->actions();
    QCOMPARE(bar.size(), 5);
    QAction* menuAction = bar.at(menu);
    QCOMPARE(menuAction->text(), title);
    QVERIFY(menuAction->menu());
    const QList<QAction*> actions = menuAction->menu()->actions();
    // This comparison also protects the loop below: if the number of entries differs, the test
    // ends here, and entries[i] and keys[i] are not read beyond their ends. The portable key text
    // used there does not change with the desktop's language.
    QCOMPARE(ActionTexts(actions), entries);
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->shortcut().toString(QKeySequence::PortableText), keys[i]);
        QCOMPARE(actions[i]->isCheckable(), checkable.contains(entries[i]));
        // The output submenus mirror their lists, which the construction
        // has filled.
        if (actions[i]->menu()) {
            // Anything that is neither "Format" nor "Bit depth" is compared with the sampling-rate
            // list. A new submenu in one of these menus needs a branch of its own here, or it is
            // measured against the wrong list.
            QComboBox* list = entries[i] == QStringLiteral("Format")      ? mWindow->ui->OutFormatCmb
                              : entries[i] == QStringLiteral("Bit depth") ? mWindow->ui->OutBitCmb
                                                                          : mWindow->ui->FreqDiskrCmb;
            QCOMPARE(actions[i]->menu()->actions().size(), list->count());
        }
    }
    // The role entries stay where they are on this desktop.
    if (title == QStringLiteral("Preferences")) {
        // On macOS Qt moves entries with these roles into the application menu. The checks by
        // position hold on a desktop where the entries remain in the menu they were added to.
        QCOMPARE(actions[0]->menuRole(), QAction::PreferencesRole);
        QCOMPARE(actions[1]->menuRole(), QAction::AboutRole);
        QCOMPARE(actions[2]->menuRole(), QAction::ApplicationSpecificRole);
        QCOMPARE(actions[0], mWindow->mActPreferences);
    }
    // Quit closes the window through its close path: the window goes and
    // its settings are written.
    if (title == QStringLiteral("File")) {
        QCOMPARE(actions.last()->menuRole(), QAction::QuitRole);
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        QTRY_VERIFY(!mWindow->mFirstShowPending);
        // The first show writes the store too, so the file is removed only after that show has
        // ended. If it exists again after the trigger, Quit itself went through the path that
        // saves the settings.
        QFile::remove(StoreFile());
        actions.last()->trigger();
        QVERIFY(!mWindow->isVisible());
        QVERIFY(QFileInfo::exists(StoreFile()));
    }
}

// Collects the key sequences of buttons and actions in one map from key text to owner. Two owners
// for one sequence would make the key ambiguous, and Qt then triggers neither of them in the usual
// way.
void TstWindowConstruct::keysUnique()
{
    // Every key of the window's buttons and actions, each sequence once.
    QMap<QString, QString> owners;
    // A failed check inside the lambda leaves only the lambda. The loops go on, so one run can
    // name several clashes. The same owner may bring a sequence twice without being reported.
    const auto add = [&owners](const QKeySequence& keys, const QString& owner) {
        if (keys.isEmpty())
            return;
        const QString text = keys.toString(QKeySequence::PortableText);
        const QString earlier = owners.value(text);
        QVERIFY2(earlier.isEmpty() || earlier == owner,
                 qPrintable(text + QStringLiteral(": ") + owner + QStringLiteral(" and ") + earlier));
        owners.insert(text, owner);
    };
    for (QAbstractButton* button : mWindow->findChildren<QAbstractButton*>())
        add(button->shortcut(), QStringLiteral("button ") + button->objectName());
    // Actions are gathered from two sources: those that are children of the window and those
    // merely added to it, whose parent may be another object. The set keeps an action found both
    // ways from being visited twice.
    QSet<QAction*> actions;
    for (QAction* action : mWindow->findChildren<QAction*>())
        actions.insert(action);
    for (QAction* action : mWindow->actions())
        actions.insert(action);
    // The address is part of the owner's name, so two different actions with the same text still
    // count as two owners and their clash is reported. shortcuts() is used instead of shortcut()
    // to include the alternative keys of an action.
    for (QAction* action : actions)
        for (const QKeySequence& keys : action->shortcuts())
            add(keys, QStringLiteral("action ") + action->text() + QString::number(quintptr(action), 16));
    // Uniqueness alone would also hold for a window without any keys. This list demands that the
    // known ones are really there, among them the six keys that rotaryKeys() presses.
    for (const char* key : {"F3", "F4", "F5", "F6", "F7", "F8", "F1", "Ctrl+O", "Ctrl+Alt+O", "Ctrl+U", "Ctrl+R",
                            "Ctrl+T", "Ctrl+Q"})
        QVERIFY2(owners.contains(QString::fromLatin1(key)), key);
}

// The rows put the focus on widgets that handle keys themselves. The combo box is the hard case:
// Qt's own reaction to F4 there is to open the list, and the window's key has to win over it.
void TstWindowConstruct::rotaryKeys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("input list") << QStringLiteral("InFilesList");
    QTest::newRow("line edit") << QStringLiteral("DestDirEd");
    QTest::newRow("combo box") << QStringLiteral("MergeOutputCmb");
}

// Presses each rotary key once with the focus in a given widget and expects the matching box to
// move by one entry, from the last to the first and the other way round where the list ends.
void TstWindowConstruct::rotaryKeys()
{
    QFETCH(QString, focus);
    MainWindow& w = *mWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // A window's shortcuts work only while the window is active, so being exposed is not enough.
    // The focus is set after the activation and awaited, since it may arrive only with a later
    // event.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget* target = w.findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);

    struct TKey
    {
        Qt::Key key;
        QComboBox* combo;
        int step;
    };
    // The higher key of each pair steps forward and the lower one back, in that order, so each box
    // is moved on and then returned. The position and the number of entries are read again before
    // each key.
    const TKey keys[] = {{Qt::Key_F4, w.ui->OutFormatCmb, 1},   {Qt::Key_F3, w.ui->OutFormatCmb, -1},
                         {Qt::Key_F6, w.ui->OutBitCmb, 1},      {Qt::Key_F5, w.ui->OutBitCmb, -1},
                         {Qt::Key_F8, w.ui->FreqDiskrCmb, 1},   {Qt::Key_F7, w.ui->FreqDiskrCmb, -1}};
    for (const TKey& key : keys) {
        const int before = key.combo->currentIndex();
        const int count = key.combo->count();
        QVERIFY(count > 1);
        QTest::keyClick(target, key.key);
        // In C++ the remainder of a negative number is negative, hence the added count and the
        // second remainder. With 9 entries at position 0 and a step of -1: -1 % 9 is -1, plus 9 is
        // 8, and 8 % 9 is 8, the last entry.
        QCOMPARE(key.combo->currentIndex(), ((before + key.step) % count + count) % count);
    }
}

// Compares the window's own record of its connections with this table, entry by entry and in the
// same order. Each of the ten workers has 9 rows to the other workers and 8 to the window, so
// there are 4 + 10 * 17 + 21 = 195 rows. A connection added to the window needs a row at the same
// place here.
void TstWindowConstruct::connectionTable()
{
    MainWindow& w = *mWindow;
    struct TRow
    {
        const QObject* sender;
        const char* signal;
        const QObject* receiver;
        const char* slot;
        Qt::ConnectionType type;
    };
    const QObject* win = &w;
    QList<TRow> rows = {
        {w.mDownloadFile, "DownloadFinished(bool, QString)", win, "onDownloadFinished(bool, QString)", Qt::AutoConnection},
        {w.mDownloadFile, "DownloadProgress(qint64, qint64)", win, "onDownloadUpdProgress(qint64, qint64)", Qt::AutoConnection},
        {w.mDownloadFile, "ErrorAppear(QString)", win, "onDownloadErrorAppear(QString)", Qt::AutoConnection},
        {w.ui->MtEdCommTable, "customContextMenuRequested(const QPoint&)", win, "onShowContextMenu(const QPoint&)", Qt::AutoConnection},
    };
    // The rows are grouped by worker, as the window makes them: first the album data to the other
    // nine, then the eight signals to the window. Grouping them by signal would give the same set
    // but fail the comparison by position.
    for (int i = 0; i < 10; ++i) {
        const QObject* worker = &w.mConvThreads[i];
        for (int j = 0; j < 10; ++j)
            if (j != i)
                rows.append({worker, "AppearDomainAlbumData(const TDomainAlbumData&)", &w.mConvThreads[j],
                             "onAppearDomainAlbumData(const TDomainAlbumData&)", Qt::QueuedConnection});
        rows.append({worker, "sigCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)", win,
                     "onCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)", Qt::QueuedConnection});
        rows.append({worker, "sigLowDiskSpace(bool, QString)", win, "onLowDiskSpace(bool, QString)", Qt::QueuedConnection});
        // This signal hands over a pointer and a reference to variables of the sender and expects
        // an answer in them. It has to block: with a merely queued call the sender would read its
        // variables before the window had filled them in, and they might be gone when the slot
        // ran.
        rows.append({worker, "SelectDBMetadataEntry(qint32 *, QList<TDomainAlbumData> &)", win,
                     "onSelectDBMetadataEntry(qint32 *, QList<TDomainAlbumData> &)", Qt::BlockingQueuedConnection});
        rows.append({worker, "sigProcess(void *, int, long, int)", win, "ExternalEvent(void *, int, long, int)", Qt::QueuedConnection});
        rows.append({worker, "onMessage(QString, int, bool)", win, "onMessage(QString, int, bool)", Qt::QueuedConnection});
        rows.append({worker, "onLogMessage(QString,QDateTime)", win, "onLogMessage(QString,QDateTime)", Qt::QueuedConnection});
        // Without a fixed type Qt decides at each emit. A signal emitted in the worker's thread is
        // queued to the window's thread, while one emitted in the window's own thread calls the
        // slot at once.
        rows.append({worker, "ProgressClbk(qint64, qint64, QString)", win, "onProgressClbk(qint64, qint64, QString)", Qt::AutoConnection});
        // Queued where a blocking hand-over would deadlock (see
        // measurementsDoNotBlock).
        rows.append({worker, "sigMeasuredFile(TMeasurements)", win, "onMeasuredFile(TMeasurements)", Qt::QueuedConnection});
    }
    rows += QList<TRow>{
        {&w.mObsoleteFilesTimer, "timeout()", win, "onDeleteObsoleteFiles()", Qt::AutoConnection},
        {w.ui->MtEdPictureLb, "PictureUpdated(QImage &, QString)", win, "MetadataPictureUpdated(QImage &, QString)", Qt::AutoConnection},
        {w.ui->AlbumArtLb, "PictureUpdated(QImage &, QString)", win, "AlbumArtPicUpdated(QImage &, QString)", Qt::AutoConnection},
        {&w.mDirFileScaner, "onLogMessage(QString, QDateTime)", win, "onLogMessage(QString, QDateTime)", Qt::AutoConnection},
        {&w.mDirFileScaner, "Processing(quint64)", win, "Processing(quint64)", Qt::AutoConnection},
        {&w.mDirFileScaner, "Processed(QString, QStringList, QStringList, bool)", win, "Processed(QString, QStringList, QStringList, bool)", Qt::AutoConnection},
        {&w.mCheckBeforeConvert, "Processing(int)", win, "onCheckBeforeConvertProcessing(int)", Qt::QueuedConnection},
        {&w.mCheckBeforeConvert, "FilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)", win,
         "onFilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)", Qt::QueuedConnection},
        {&w.mLogTimer, "timeout()", win, "onLogToScreen()", Qt::AutoConnection},
        {win, "sigStartBt_clicked()", win, "on_StartBt_clicked()", Qt::QueuedConnection},
        {win, "StartDownloadInstaller(bool)", w.mUpdater, "onStartDownloadInstaller()", Qt::AutoConnection},
        {w.mUpdater, "ResultInfoRequest(QString)", win, "onResultInfoRequest(QString)", Qt::AutoConnection},
        {w.mUpdater, "ResultVersionRequest(QString, QString, QString, QString)", win, "onResultVersionRequest(QString, QString, QString, QString)", Qt::AutoConnection},
        {w.mUpdater, "ResultDownloadInstaller(QString, QString)", win, "onResultDownloadInstaller(QString, QString)", Qt::AutoConnection},
        {w.mUpdater, "DownloadProgress(qint64, qint64, bool)", win, "onDownloadUpdProgress(qint64, qint64, bool)", Qt::AutoConnection},
        {w.mUpdater, "LogMessage(QString, QDateTime)", win, "onLogMessage(QString, QDateTime)", Qt::AutoConnection},
        {&w.mScanMetaData, "LogMessage_sig(QString, QDateTime)", win, "onLogMessage(QString, QDateTime)", Qt::AutoConnection},
        {&w.mScanMetaData, "Scanned_sig()", win, "onScanned()", Qt::AutoConnection},
        {&w.mScanMetaData, "Scanned_progress_perc_sig(float)", win, "Scanned_progress_perc_sig(float)", Qt::AutoConnection},
        {w.ui->InFilesList, "customContextMenuRequested(QPoint)", win, "slotCustomMenuRequested(QPoint)", Qt::AutoConnection},
        {win, "sigNotifyAboutProcessingComplete()", win, "onNotifyAboutProcessingComplete()", Qt::AutoConnection},
    };
    const QList<TMadeConnection>& made = w.mMadeConnections;
    QCOMPARE(made.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Put in front of a failure, this tells which row differs. The sender and receiver checks
        // would otherwise name only an expression that is the same for all rows.
        const QString where = QStringLiteral("connection %1: ").arg(i) + QString::fromLatin1(rows[i].signal);
        QVERIFY2(made[i].Sender == rows[i].sender, qPrintable(where));
        QVERIFY2(made[i].Receiver == rows[i].receiver, qPrintable(where));
        // The signatures are compared as plain text, so blanks count: the workers'
        // "onLogMessage(QString,QDateTime)" is spelled without one, the scanner's with one.
        // Changing the spelling in the window's connect call needs the same change here.
        QCOMPARE(made[i].Signal, QString::fromLatin1(rows[i].signal));
        QCOMPARE(made[i].Slot, QString::fromLatin1(rows[i].slot));
        QCOMPARE(made[i].Type, rows[i].type);
        QVERIFY2(made[i].Made, qPrintable(where));
    }
    // The toolkit holds each of them: taking one away succeeds once.
    for (const TRow& row : rows) {
        // The digits are what the SIGNAL and SLOT macros put in front of a signature: 2 for a
        // signal, 1 for a slot. The loop takes the connections apart, so checks that need a
        // working window have to come before it.
        const QByteArray signal = QByteArray("2") + row.signal;
        const QByteArray slot = QByteArray("1") + row.slot;
        QVERIFY2(QObject::disconnect(row.sender, signal.constData(), row.receiver, slot.constData()), row.signal);
    }
    // The context menus ask the window because their policy is custom.
    QCOMPARE(w.ui->MtEdCommTable->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(w.ui->InFilesList->contextMenuPolicy(), Qt::CustomContextMenu);
}

// Ten workers give 100 ordered pairs. For 90 of them disconnect() must find something to remove;
// for the ten pairs of a worker with itself it must find nothing, so a worker does not receive the
// album data it sent out.
void TstWindowConstruct::albumDataToTheOthers()
{
    MainWindow& w = *mWindow;
    const char* signal = SIGNAL(AppearDomainAlbumData(const TDomainAlbumData&));
    const char* slot = SLOT(onAppearDomainAlbumData(const TDomainAlbumData&));
    // What the toolkit holds, asked without our own record: worker i
    // reaches j exactly when j is another worker.
    for (int i = 0; i < w.mThreadCount; ++i)
        for (int j = 0; j < w.mThreadCount; ++j)
            QCOMPARE(QObject::disconnect(&w.mConvThreads[i], signal, &w.mConvThreads[j], slot), i != j);
}

// Follows one line from a worker's thread to the log file and counts it there. A count of 0 would
// mean that it was lost on the way, a count of 2 that it was connected twice or written again at
// the end.
void TstWindowConstruct::workerLogLineOnce()
{
    MainWindow& w = *mWindow;
    // The time in milliseconds makes the line differ from those of earlier runs, so an older log
    // in the same file cannot add to the count.
    const QString line = QStringLiteral("worker line %1").arg(QDateTime::currentMSecsSinceEpoch());
    TConvThread* worker = &w.mConvThreads[3];
    QVERIFY(RunInThread([worker, line] { emit worker->onLogMessage(line, QDateTime::currentDateTime()); }));
    // The emit in the other thread only posted a call. The first round delivers it to the window,
    // and the second handles what that delivery may have posted in turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Wherever the window keeps it before the file: once in all.
    mWindow.reset();
    QCOMPARE(LogFileText().count(line), 1);
}

// Proves from the worker's side that the signal blocks. `entry` starts at 5 and the window answers
// an empty album list with -1; the worker looks at it directly after its emit returns. With a
// queued call it would still read 5 there.
void TstWindowConstruct::blockingAnswer()
{
    MainWindow& w = *mWindow;
    TConvThread* worker = &w.mConvThreads[0];
    qint32 entry = 5;
    bool answeredBeforeReturn = false;
    // The worker waits in its emit until the window has answered; the
    // window answers in its own thread while the test's loop runs.
    std::unique_ptr<QThread> thread(QThread::create([worker, &entry, &answeredBeforeReturn] {
        QList<TDomainAlbumData> albums;
        emit worker->SelectDBMetadataEntry(&entry, albums);
        answeredBeforeReturn = entry == -1;
    }));
    thread->start();
    // The wait has to run the event loop, because the window's slot is carried out by this thread.
    // A plain thread->wait() at this point would leave each side waiting for the other.
    QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 60000);
    thread->wait();
    QVERIFY(answeredBeforeReturn);
}

// If this signal were connected as blocking, the emit could not return while the test's thread
// sits in RunInThread(). The minute there would run out and the check would fail instead of
// hanging.
void TstWindowConstruct::measurementsDoNotBlock()
{
    MainWindow& w = *mWindow;
    TConvThread* worker = &w.mConvThreads[2];
    // The window waits for the worker's thread without running its loop,
    // as at the pass end, at Stop and at close: the hand-over must not
    // wait for the window.
    QVERIFY(RunInThread([worker] { emit worker->sigMeasuredFile(TMeasurements()); }));
    // Delivers the queued measurements while the window still lives, so the slot is also run once
    // with a record that holds only default values.
    QCoreApplication::processEvents();
}

// The rescued rows fit one rule: the second pane gets 33 percent of the sum, cut to a whole
// number, and the first gets the rest. For 900 that is 297 and 603, for 333 it is 109 and 224, and
// for 3 it is 0 and 3. Which side had collapsed makes no difference. Two visible panes, two empty
// ones and a list of three come back unchanged.
void TstWindowConstruct::splitter_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("right collapsed, 900") << QList<int>{900, 0} << QList<int>{603, 297};
    QTest::newRow("left collapsed, 900") << QList<int>{0, 900} << QList<int>{603, 297};
    QTest::newRow("333") << QList<int>{333, 0} << QList<int>{224, 109};
    QTest::newRow("3") << QList<int>{0, 3} << QList<int>{3, 0};
    QTest::newRow("1") << QList<int>{1, 0} << QList<int>{1, 0};
    QTest::newRow("two visible") << QList<int>{500, 400} << QList<int>{500, 400};
    QTest::newRow("two empty") << QList<int>{0, 0} << QList<int>{0, 0};
    QTest::newRow("three panes") << QList<int>{900, 0, 0} << QList<int>{900, 0, 0};
}

void TstWindowConstruct::splitter()
{
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, shown);
    QCOMPARE(MainWindow::RescuedSplitterSizes(stored), shown);
}

// The news box decides CheckInfo, 1 or 0, and the updates box decides the period, 1 when checked
// and 3 when not. The last two rows leave the dialog without Apply and still expect the boxes to
// count, so closing it is an answer and not a cancellation.
void TstWindowConstruct::firstRunDialog_data()
{
    QTest::addColumn<bool>("news");
    QTest::addColumn<bool>("updates");
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<int>("checkInfo");
    QTest::addColumn<int>("period");
    QTest::newRow("nothing") << false << false << QStringLiteral("apply") << 0 << 3;
    QTest::newRow("updates only") << false << true << QStringLiteral("apply") << 0 << 1;
    QTest::newRow("news only") << true << false << QStringLiteral("apply") << 1 << 3;
    QTest::newRow("both") << true << true << QStringLiteral("apply") << 1 << 1;
    QTest::newRow("both, title-bar close") << true << true << QStringLiteral("close") << 1 << 1;
    QTest::newRow("news, Escape") << true << false << QStringLiteral("escape") << 1 << 3;
}

// Brings up the first-run question on a window that has none to ask by default, answers it as the
// row says and checks what reaches the settings.
void TstWindowConstruct::firstRunDialog()
{
    QFETCH(bool, news);
    QFETCH(bool, updates);
    QFETCH(QString, closeBy);
    QFETCH(int, checkInfo);
    QFETCH(int, period);
    MainWindow& w = *mWindow;
    // -1 stands for a question not yet answered and makes the dialog appear. The period is set to
    // 2, which no row expects, so a result of 1 or 3 can only have come from the answer.
    w.mSettings.CheckInfo = -1;
    w.mSettings.CheckUpdPeriod = 2;
    w.mSettings.DateLastCheckUpdate.clear();
    QStringList offered;
    // The answerer is set up before show(), because the dialog comes up during the first show,
    // while the test is waiting in an event loop and cannot act itself.
    TModalAnswerer answerer;
    answerer.AnswerDialog(
        QStringLiteral("TWebInfoDialog"),
        [&](QDialog* dialog) {
            auto* updateBox = dialog->findChild<QCheckBox*>(QStringLiteral("UpdateChk"));
            auto* newsBox = dialog->findChild<QCheckBox*>(QStringLiteral("NewsChk"));
            // The state of both boxes is noted before they are changed. It is compared only after
            // the show, since a failed check inside the lambda would leave the dialog open.
            offered << QString::number(updateBox->isChecked()) << QString::number(newsBox->isChecked());
            updateBox->setChecked(updates);
            newsBox->setChecked(news);
            if (closeBy == QStringLiteral("apply"))
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
            else if (closeBy == QStringLiteral("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        },
        QStringLiteral("Check options"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    QVERIFY(answerer.Done());
    QCOMPARE(answerer.Seen().size(), 1);
    // Nothing checked on a first start without an earlier update check.
    QCOMPARE(offered, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    QCOMPARE(w.mSettings.CheckInfo, checkInfo);
    QCOMPARE(w.mSettings.CheckUpdPeriod, period);
    QVERIFY(!w.mHoldCodecDownloads);
}

// With CheckInfo at 0 the question counts as answered with no. No window may come up then, and the
// info page tells the user where the tips can be switched on. The text is compared in its plain
// form, so the markup around it may change.
void TstWindowConstruct::tipsText()
{
    MainWindow& w = *mWindow;
    w.mSettings.CheckInfo = 0;
    TModalAnswerer answerer; // fails on any window
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    QVERIFY(answerer.Done());
    QVERIFY(answerer.Seen().isEmpty());
    const QString text = w.ui->InfoBrowser->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("To read tips, advices and others, in Settings > Misc > check Read tips, "
                                          "advices and others into \"Your Info\" tab of Tarnwell")),
             qPrintable(text));
}

void TstWindowConstruct::firstShowSkipsTabHandler()
{
    MainWindow& w = *mWindow;
    // News shown as new: a visit by the user would mark them read.
    w.mShownInfoItems = QStringList{QStringLiteral("news-17")};
    // The list of items already read is emptied, so an entry found in it after the show can only
    // have been put there by the tab handler.
    w.mSettings.ReadDataList.clear();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    QVERIFY(!w.mSettings.ReadDataList.contains(QStringLiteral("news-17")));
    QCOMPARE(w.ui->FileAndInfoTab->currentIndex(), 0);
    // The handler is off only for the duration of the first show. If the flag stayed down, later
    // visits to the info page would no longer mark news as read.
    QVERIFY(w.mHandleTabChange);
}

// The icon is checked on the application and not on the window, after the first show has ended.
void TstWindowConstruct::firstShowIcon()
{
    MainWindow& w = *mWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.mFirstShowPending);
    const QImage expected = QPixmap(QStringLiteral(":/new/prefix1/TarnwellIcon.png")).toImage();
    QVERIFY(!expected.isNull());
    const QIcon icon = QGuiApplication::windowIcon();
    QVERIFY(!icon.isNull());
    // The icon is drawn at the size of the picture itself, so no scaling alters the pixels. The
    // conversion is needed because a pixmap may hold its pixels in another format, and images in
    // different formats do not compare as equal.
    QCOMPARE(icon.pixmap(expected.size()).toImage().convertToFormat(expected.format()), expected);
}

// Destroys the window while two conversions, a folder scan and a check are running and expects the
// process to have as many threads afterwards as it had without a window. The scan and the check
// are held in place by the test, so the outcome does not depend on how fast the machine is.
void TstWindowConstruct::teardownEndsThreads()
{
    // A missing sox fails the test instead of skipping it, so an environment without the tool
    // cannot pass unnoticed.
    const QStringList missing = judges::Missing({QStringLiteral("sox")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    mWindow.reset();
    // The baseline is taken with no window alive. Counting while the first window existed would
    // include whatever threads it keeps, and the number at the end could not be compared.
    const int before = SettledThreadCount();
    mWindow = NewTestWindow();
    MainWindow& w = *mWindow;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Long enough that both conversions still run when the window goes.
    const QString input = dir.filePath(QStringLiteral("long.wav"));
    // Makes 120 seconds of a 997 Hz tone, stereo, 16 bits at 96000 Hz: 96000 * 120 * 2 channels *
    // 2 bytes is about 46 MB of samples. The input is generated at half volume from no input file,
    // which is what -n stands for.
    const judges::TRun made = judges::Run(
        QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("96000"), QStringLiteral("-b"),
         QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("2"), input, QStringLiteral("synth"),
         QStringLiteral("120"), QStringLiteral("sine"), QStringLiteral("997"), QStringLiteral("vol"),
         QStringLiteral("0.5")},
        judges::TOptions().Within(300));
    QVERIFY2(made.Ok(), qPrintable(made.Failure()));

    // Both jobs read the same input and write to files of their own, out0.wav and out1.wav. An
    // output rate of 44100 makes each of them convert the rate of the 96000 Hz input. No start()
    // follows, yet the threads are found running further down, so Create() sets these workers
    // going; the scanner and the checker need a start() of their own.
    for (int i = 0; i < 2; ++i) {
        TConvThread::TParams job;
        job.FileIn = input;
        job.FileInOriginal = input;
        job.FileOut = dir.filePath(QStringLiteral("out%1.wav").arg(i));
        job.CachePath = dir.path();
        job.OutFreq = 44100;
        QVERIFY(w.mConvThreads[i].Create(&job));
    }
    TDirFileScaner::TParams scan;
    scan.Dir = dir.path();
    // The scan holds at its folder until the teardown stops it.
    TDirFileScaner& scanner = w.mDirFileScaner;
    // The hook is in place before the scanner starts, so the scan cannot get past its folder
    // first. The loop has no other way out than the stop request, and it sleeps for a millisecond
    // each time to leave the processor to the conversions.
    scanner.SetFolderListedHook([&scanner](const QString&) {
        while (!scanner.StopRequested())
            QThread::msleep(1);
    });
    QVERIFY(w.mDirFileScaner.Create(scan));
    w.mDirFileScaner.start();
    TCheckBeforeConvert::TParams check;
    // The check of two files reports its progress once; it holds there
    // until the teardown stops it (one file was checked before the thread
    // was asked whether it ran).
    check.InFiles = {input, input};
    TCheckBeforeConvert& checker = w.mCheckBeforeConvert;
    // The direct connection makes the lambda run in the thread that emits, which is the checker's.
    // The checker object itself belongs to the test's thread, so an automatic connection would
    // queue the call to this thread and hold up the test instead of the check.
    QObject::connect(
        &checker, &TCheckBeforeConvert::Processing, &checker,
        [&checker](int) {
            while (!CheckStopRequested(checker))
                QThread::msleep(1);
        },
        Qt::DirectConnection);
    QVERIFY(w.mCheckBeforeConvert.Create(check));
    w.mCheckBeforeConvert.start();
    // Lines of the workers wait in the window's queue.
    for (int i = 0; i < 2; ++i)
        emit w.mConvThreads[i].onLogMessage(QStringLiteral("pending worker line"), QDateTime::currentDateTime());

    // The four must be running at this moment; otherwise the teardown would have nothing to end
    // and the test would pass without showing anything.
    QVERIFY(w.mConvThreads[0].isRunning());
    QVERIFY(w.mConvThreads[1].isRunning());
    QVERIFY(w.mDirFileScaner.isRunning());
    QVERIFY(w.mCheckBeforeConvert.isRunning());
    // At least the four; each job adds its channel threads as it gets going.
    QVERIFY(ProcessThreadCount() >= before + 4);

    // The scan and the check leave their loops only when asked to stop. The teardown therefore has
    // to request the stop before it waits for these threads, or this step would not come to an
    // end.
    w.close();
    mWindow.reset();
    // The close marker waits with the window's lines; the destructor writes
    // them.
    QVERIFY(LogFileText().contains(QStringLiteral("Wx93388712h")));
    // Every thread ended before its object went (a thread that outlived
    // its object would stay in the list, or crash the process).
    QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 10000);
}

void TstWindowConstruct::pendingLines_data()
{
    QTest::addColumn<bool>("debugLog");
    QTest::addColumn<int>("inFile");
    QTest::newRow("DebugLog off: written at the end") << false << 1;
    // With DebugLog on every line is in the file already.
    QTest::newRow("DebugLog on: not again") << true << 0;
}

// Puts a line straight into the buffer and destroys the window. With DebugLog on, the destructor
// takes buffered lines for already written and leaves them out, so a line that never went the
// usual way appears 0 times in the file; with it off, it appears once.
void TstWindowConstruct::pendingLines()
{
    QFETCH(bool, debugLog);
    QFETCH(int, inFile);
    const QString line = QStringLiteral("<p>pending %1 %2</p>").arg(debugLog).arg(QDateTime::currentMSecsSinceEpoch());
    mWindow->mSettings.DebugLog = debugLog;
    {
        // The lock lives in a block of its own. It has to be released before the reset below,
        // which destroys the mutex together with the window; a lock still held would also be in
        // the way of a destructor that takes it.
        QMutexLocker lock(&mWindow->mLogMutex);
        mWindow->mLogBuffer.append(line);
    }
    mWindow.reset();
    QCOMPARE(LogFileText().count(line), inFile);
}

// Files of the user that happen to lie in the cache folder must survive a complete run. The window
// from init() is dropped first, so that the files are already there when the next one starts, is
// shown, closes and is destroyed.
void TstWindowConstruct::cacheFilesKept()
{
    mWindow.reset();
    const QString cache = MainWindow::GetCachPathStatic();
    QVERIFY(!cache.isEmpty());
    // mkpath() also succeeds when the folder exists, so the test works on a first run and on later
    // ones. The path comes from a static function because no window is alive here.
    QVERIFY(QDir().mkpath(cache));
    const QStringList names{QStringLiteral("song.cue"), QStringLiteral("in1.wav")};
    for (const QString& name : names) {
        QFile file(cache + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("the user's own file") > 0);
    }
    mWindow = NewTestWindow();
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    QTRY_VERIFY(!mWindow->mFirstShowPending);
    mWindow->close();
    mWindow.reset();
    for (const QString& name : names) {
        QFile file(cache + QLatin1Char('/') + name);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        // The content is compared and not just the presence, since a file that was emptied or
        // written anew under the same name would still exist.
        QCOMPARE(file.readAll(), QByteArray("the user's own file"));
    }
}

// A screen reader names every button that shows only an icon, the form's
// and those the toolkit adds (clear buttons, the menu bar's overflow): each
// has an accessible name of its own (its tool tip is no name), which the
// accessibility interface hands on.
void TstWindowConstruct::iconButtonsNamed()
{
    MainWindow* w = mWindow.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(!w->mFirstShowPending);
    QStringList iconOnly;
    QStringList unnamed;
    for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
        // Only buttons with an icon and no text are of interest. Text made of blanks counts as
        // none, and a button with neither text nor icon is passed over.
        if (!button->text().trimmed().isEmpty() || button->icon().isNull())
            continue;
        iconOnly << button->objectName();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
        // Two names are asked for. The accessible name set on the widget must be there, because
        // the interface could fill a gap with some other text; and the interface must give a name,
        // because that is what a screen reader reads. A button without an interface counts as
        // unnamed.
        if (button->accessibleName().trimmed().isEmpty() || name.isEmpty())
            unnamed << QStringLiteral("%1 (%2 in %3)").arg(button->objectName(),
                                                           QString::fromLatin1(button->metaObject()->className()),
                                                           button->parentWidget()->objectName());
    }
    // Makes sure that the walk has met the buttons it is meant for. With a wrong filter the list
    // of unnamed ones would be empty and the next check would pass for no reason.
    for (const char* name : {"AddSourFileBt", "DelSourFileBt", "AddSourFileDirBt", "SaveStructDirBt", "SaveNameDirBt"})
        QVERIFY2(iconOnly.contains(QLatin1String(name)), name);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    QVERIFY(iconOnly.contains(QStringLiteral("qt_menubar_ext_button")));
    // Short names of what they do, as their tool tips say.
    QCOMPARE(w->ui->AddSourFileBt->accessibleName(), QStringLiteral("Add source files"));
    QCOMPARE(w->ui->DelSourFileBt->accessibleName(), QStringLiteral("Delete selected source files"));
    QCOMPARE(w->ui->AddSourFileDirBt->accessibleName(), QStringLiteral("Add source files from directory"));
    QCOMPARE(w->ui->SaveStructDirBt->accessibleName(), QStringLiteral("Full structure"));
    QCOMPARE(w->ui->SaveNameDirBt->accessibleName(), QStringLiteral("Last directory"));
}

// A screen reader reaches every field of the metadata editor by a name and
// reads no markup there. On Linux Qt reports a combo box's current item as
// its name, so a combo box is named by a label (its buddy).
void TstWindowConstruct::editorPanelAccessible()
{
    MainWindow* w = mWindow.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(!w->mFirstShowPending);
    w->ui->RightTab->setCurrentWidget(w->ui->MetaEdTab);
    // The count expected below adds up as 17 combo boxes, 4 * 2 for the line edits with their
    // clear buttons, 1 table and 7 buttons: 33. A field added to the page changes the number,
    // which is a reminder to name it.
    int inputs = 0;
    QStringList problems = AccessibilityProblems(w->ui->MetaEdTab, &inputs);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // 17 combo boxes, 4 line edits with their clear buttons, the comment
    // table and 7 buttons.
    QCOMPARE(inputs, 33);
    // Nowhere in the window is markup read aloud.
    problems = AccessibilityProblems(w);
    // Keeps only the complaints about markup. Missing names outside the editor page are the
    // business of windowAccessible(), and a failure here would otherwise not say which rule was
    // broken.
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [](const QString& line) { return !line.contains(QLatin1String("holds markup")); }),
                   problems.end());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The name a screen reader gives `widget`; a combo box keeps it whatever
// item it shows (the window's own slots are kept out: the item is no
// format, rate or level choice).
static void CheckFieldName(QWidget* widget, const QString& name)
{
    // A failed check returns from this function only, not from the test that called it. Callers
    // therefore make it their last step. It also catches a name that findChild() did not find.
    QVERIFY(widget);
    QCOMPARE(AccessibleFieldName(QAccessible::queryAccessibleInterface(widget)), name);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const QSignalBlocker quiet(combo);
        // The extra item is selected because Qt may report the current item as the name of a combo
        // box. A box without a proper label would now be called "Another item". The item is left
        // in the box, as the window is thrown away after the row.
        combo->addItem(QStringLiteral("Another item"));
        combo->setCurrentIndex(combo->count() - 1);
        QCOMPARE(AccessibleFieldName(QAccessible::queryAccessibleInterface(widget)), name);
    }
}

// Each field is named as its label reads; where one label serves two fields
// the second is named by the label and its role.
void TstWindowConstruct::editorFieldNames_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    const char* const rows[][2] = {
        {"MtEdFileNameCmb", "File name"},
        {"MtEdFileNameSourceCmb", "File name source"},
        {"MtEdTrackCmb", "Track name"},
        {"MtEdTrackSourceCmb", "Track name source"},
        {"MtEdArtistCmb", "Artist"},
        {"MtEdArtistSourceCmb", "Artist source"},
        {"MtEdAlbumArtistCmb", "Album artist"},
        {"MtEdAlbumArtistSourceCmb", "Album artist source"},
        {"MtEdAlbumCmb", "Album / Year"},
        {"MtEdYearCmb", "Year"},
        {"MtEdAlbumSourceCmb", "Album / Year source"},
        {"MtEdArtworkSourceCmb", "Artwork source"},
        {"MtEdPicTypeCmb", "Picture type"},
        {"MtEdTrackNumEd", "Track"},
        {"MtEdTrackCntEd", "Track total"},
        {"MtEdDiskNumEd", "Disk"},
        {"MtEdDiskCntEd", "Disk total"},
        {"MtEdGenreCmb", "Genre"},
        {"MtEdGenreSourceCmb", "Genre source"},
        {"MtEdComposerCmb", "Composer"},
        {"MtEdComposerSourceCmb", "Composer source"},
        {"MtEdCommTable", "Comments"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void TstWindowConstruct::editorFieldNames()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    // The search is limited to the editor's page, so a field moved elsewhere gives a null pointer
    // and fails, even if it exists under the same name in another part of the window.
    CheckFieldName(mWindow->ui->MetaEdTab->findChild<QWidget*>(field), name);
}

// The walk takes a name that is only a field's content for no name, on a
// hidden tab page too, and passes fields named by a label or a text.
void TstWindowConstruct::walkFindsNamesOfNothing()
{
    // Tests the checker itself on a small tab widget with five inputs that are named badly or not
    // at all and three that are named well. The other accessibility tests expect an empty list of
    // problems, which means something only if faults like these are found.
    QTabWidget tabs;
    tabs.setObjectName(QStringLiteral("tabs"));
    auto* shown = new QWidget;
    auto* hidden = new QWidget;
    tabs.addTab(shown, QStringLiteral("Shown"));
    tabs.addTab(hidden, QStringLiteral("Hidden"));
    // Gives the widget its page as parent, so the page owns it, and an object name by which the
    // problem list can refer to it. The result is a plain QWidget pointer, hence the casts back to
    // the real type.
    auto add = [](QWidget* page, QWidget* widget, const char* name) {
        widget->setParent(page);
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto* dots = static_cast<QPushButton*>(add(hidden, new QPushButton(QStringLiteral("...")), "dots"));
    auto* font = static_cast<QPushButton*>(add(hidden, new QPushButton(QFont().toString()), "font"));
    auto* box = static_cast<QComboBox*>(add(hidden, new QComboBox, "box"));
    box->addItem(QStringLiteral("Item"));
    auto* edit = static_cast<QLineEdit*>(add(hidden, new QLineEdit(QStringLiteral("content")), "edit"));
    // The name is set to the very content of the field. A check that only asks whether a name
    // exists would be satisfied with it.
    edit->setAccessibleName(edit->text());
    add(hidden, new QTableWidget(2, 2), "table");
    // Named as they should be.
    add(shown, new QPushButton(QStringLiteral("Start")), "start");
    add(shown, new QCheckBox(QStringLiteral("Subdir")), "subdir");
    auto* labelled = static_cast<QComboBox*>(add(shown, new QComboBox, "labelled"));
    labelled->addItem(QStringLiteral("WAV"));
    (new QLabel(QStringLiteral("Format"), shown))->setBuddy(labelled);
    // Five inputs on the hidden page, three on the shown one and the two scroll buttons of the tab
    // bar make the ten expected below. The label is not an input and is not counted.
    int inputs = 0;
    QStringList problems = AccessibilityProblems(&tabs, &inputs);
    // The tab bar's two scroll buttons are inputs too, named by Qt.
    QCOMPARE(inputs, 10);
    // Sorting makes the comparison independent of the order in which the widgets are walked. The
    // expected list is therefore in alphabetical order, too.
    problems.sort();
    QCOMPARE(problems, QStringList({QStringLiteral("box (QComboBox): no name"),
                                    QStringLiteral("dots (QPushButton): named only \"...\""),
                                    QStringLiteral("edit (QLineEdit): named by its value: content"),
                                    QStringLiteral("font (QPushButton): named by the font it shows: ") + font->text(),
                                    QStringLiteral("table (QTableWidget): no name")}));
    // Names of their own mend them all.
    for (QWidget* widget : std::initializer_list<QWidget*>{dots, font, edit, hidden->findChild<QWidget*>("table")})
        widget->setAccessibleName(QStringLiteral("What it is"));
    // The combo box gets a label and not an accessible name, for the reason given at
    // editorPanelAccessible(). The label stands on the stack with a parent; it is destroyed before
    // `tabs` and takes itself out of the page, so it is not deleted a second time.
    QLabel boxName(QStringLiteral("Box"), hidden);
    boxName.setBuddy(box);
    QVERIFY2(AccessibilityProblems(&tabs).isEmpty(), qPrintable(AccessibilityProblems(&tabs).join(QLatin1Char('\n'))));
}

// A screen reader reaches every input of the whole window by a name that
// says what it is: every page of both tab widgets, the widgets hidden until
// a run or a rip (the error table, the presets) and the editor panel too.
void TstWindowConstruct::windowAccessible()
{
    MainWindow* w = mWindow.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(!w->mFirstShowPending);
    // The walk reaches hidden widgets as a screen reader does: these are.
    QVERIFY(w->ui->PresetFav0_Bt->isHidden());
    // The page with the levels table is not the current one, so its inputs are reached only by a
    // walk that enters the pages behind as well.
    QVERIFY(w->ui->FileAndInfoTab->currentWidget() != w->ui->LevelsTableTab);
    int inputs = 0;
    const QStringList problems = AccessibilityProblems(w, &inputs);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Each page's inputs are among those looked at: the walk went into every
    // page, the current ones and the others.
    int onPages = 0;
    for (QTabWidget* tabs : {w->ui->FileAndInfoTab, w->ui->RightTab})
        for (int page = 0; page < tabs->count(); ++page) {
            // Each page is walked by itself and must have at least one input. A page the walk
            // cannot enter would report no problems either, and the count of 0 gives it away.
            int inputsOnPage = 0;
            QVERIFY(AccessibilityProblems(tabs->widget(page), &inputsOnPage).isEmpty());
            QVERIFY2(inputsOnPage > 0, qPrintable(tabs->widget(page)->objectName()));
            onPages += inputsOnPage;
        }
    // The whole window must have more inputs than its pages together, which shows that the walk
    // also covers those outside the two tab widgets. The message gives both numbers.
    QVERIFY2(inputs > onPages, qPrintable(QStringLiteral("%1 of %2").arg(inputs).arg(onPages)));
}

// The window's inputs outside the editor, named as the label beside them
// reads, a table or view by what it shows, a "..." button by what it opens.
void TstWindowConstruct::windowFieldNames_data()
{
    // Several fields share a name where they set the same value: the two volume sliders and their
    // edit fields. The preset buttons count from 0 in their object names and from 1 in what is
    // read out, so PresetFav0_Bt is "Preset 1".
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    const char* const rows[][2] = {
        {"DestDirEd", "Directory of output files"},
        {"DestDirBt", "Choose the directory of output files"},
        {"OutFormatCmb", "Format"},
        {"OutBitCmb", "Bit depth"},
        {"FreqDiskrCmb", "Sampling rate"},
        {"ProcessPriorCmb", "Processing priority"},
        {"VolumeSlider", "Output file volume, dB"},
        {"VolumeEd", "Output file volume, dB"},
        {"VolumeSlider5", "Output file volume, dB"},
        {"VolumeEd5", "Output file volume, dB"},
        {"MergeOutputCmb", "Output file merging"},
        {"LevAdjMethodCmb", "Level adjustment method"},
        {"LevAdjDomainCmb", "Level adjustment scope"},
        {"AlbumArtPicTypeCmb", "Picture type"},
        {"InFilesList", "Input files"},
        {"LevelsTable", "Levels"},
        {"ErrorTable", "Errors"},
        {"LogBrowser", "Log"},
        {"InfoBrowser", "Your Info"},
        {"PresetFav0_Bt", "Preset 1"},
        {"PresetFav1_Bt", "Preset 2"},
        {"PresetFav2_Bt", "Preset 3"},
        {"PresetFav3_Bt", "Preset 4"},
        {"PresetMenuBt", "Preset menu"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void TstWindowConstruct::windowFieldNames()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    // The search covers the whole window here, unlike in editorFieldNames(), because these fields
    // lie on different pages and outside them.
    CheckFieldName(mWindow->findChild<QWidget*>(field), name);
}

// A rich tool tip stays rich on screen; a screen reader gets it as plain
// text, also when the tip is set while the program runs, on a widget made
// after the window, and back as it is once the tip is plain.
void TstWindowConstruct::plainDescriptions()
{
    MainWindow* w = mWindow.get();
    auto description = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Description) : QString();
    };
    // First makes sure that the tool tip is rich at all; a plain one would pass the next check
    // without any conversion. The line break after the heading must survive while the tags go.
    QVERIFY(Qt::mightBeRichText(w->ui->SaveStructDirBt->toolTip()));
    const QString structure = description(w->ui->SaveStructDirBt);
    QVERIFY2(structure.startsWith(QLatin1String("Full Structure\n")) && !HoldsMarkup(structure), qPrintable(structure));

    // The file-name box shows the file's folder, set as the editor fills it.
    const QString folder = QStringLiteral("/music/Folder & Co/CD 1");
    // The conversion turns the "&" of the folder into an entity and wraps the path in markup. The
    // description has to give back the exact path, so entities must be resolved and not just tags
    // removed.
    w->ui->MtEdFileNameCmb->setToolTip(Qt::convertFromPlainText(folder, Qt::WhiteSpaceNoWrap));
    QCOMPARE(description(w->ui->MtEdFileNameCmb), folder);
    // Two paragraphs become two lines, and the bold text keeps its words without the tags. Setting
    // a plain tip afterwards shows that nothing of the earlier rich one is left behind.
    w->ui->MtEdFileNameCmb->setToolTip(QStringLiteral("<p>first</p><p>second <b>line</b></p>"));
    QCOMPARE(description(w->ui->MtEdFileNameCmb), QStringLiteral("first\nsecond line"));
    w->ui->MtEdFileNameCmb->setToolTip(QStringLiteral("a plain tip"));
    QCOMPARE(description(w->ui->MtEdFileNameCmb), QStringLiteral("a plain tip"));

    // This field did not exist when the window was built. It gets its plain description only if
    // tool tips are watched while the program runs and not just converted once at the start.
    auto* later = new QLineEdit(w->ui->MetaEdTab);
    later->setToolTip(QStringLiteral("<html><body><p>made <i>later</i></p></body></html>"));
    QCOMPARE(description(later), QStringLiteral("made later"));
    // A description of its own is never replaced.
    auto* own = new QLineEdit(w->ui->MetaEdTab);
    own->setAccessibleDescription(QStringLiteral("its own"));
    own->setToolTip(QStringLiteral("<p>tip</p>"));
    QCOMPARE(description(own), QStringLiteral("its own"));
}

// Installs a translation while the window is open and compares what must change, the names read
// aloud and the texts, with what must stay: the format, the level method and the folder. The
// translation is then removed again, and the original texts have to return unaltered.
void TstWindowConstruct::languageChange()
{
    auto* w = static_cast<TOpenWindow*>(mWindow.get());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(!w->mFirstShowPending);

    // FLAC offers 8 rates and "as input ": the rate list holds 9 items; a
    // choice at 11 cannot stay.
    const int flac = w->ui->OutFormatCmb->findText(QStringLiteral("FLAC"));
    QVERIFY(flac >= 0);
    w->ui->OutFormatCmb->setCurrentIndex(flac);
    QCOMPARE(w->ui->FreqDiskrCmb->count(), 9);
    // 9 items and 3 more make 12, so the last index is 11. When the language change builds the
    // list anew with 9 items, this index lies outside it and has to become 0.
    w->ui->FreqDiskrCmb->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    w->ui->FreqDiskrCmb->setCurrentIndex(11);
    const int toAverage = w->ui->LevAdjMethodCmb->findData(3);
    QVERIFY(toAverage >= 0);
    w->ui->LevAdjMethodCmb->setCurrentIndex(toAverage);
    w->ui->DestDirEd->setText(QStringLiteral("/music/out put"));
    const QString tipBefore = w->ui->OpenSourFileBt->toolTip();
    QVERIFY(tipBefore.endsWith(QStringLiteral("[Ctrl+O]")));

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/form_test_de.qm")));
    // The program learns of the new translation by events, which are handled in processEvents().
    // Reading the texts directly after the installation could still find the old ones.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QCoreApplication::processEvents();

    QCOMPARE(w->windowTitle(), QStringLiteral("Tarnwell v.13.4.0"));
    // A screen reader gets the names in the new language, a combo box's
    // (through its hidden label) too.
    auto nameOf = [](QWidget* widget) { return AccessibleFieldName(QAccessible::queryAccessibleInterface(widget)); };
    QCOMPARE(nameOf(w->ui->LevelsTable), QStringLiteral("Pegel"));
    QCOMPARE(nameOf(w->ui->ProcessPriorCmb), QStringLiteral("Prozesspriorität"));
    QCOMPARE(nameOf(w->ui->DestDirBt), QStringLiteral("Ausgabeordner wählen"));
    QCOMPARE(w->ui->FreqDiskrCmb->count(), 9);
    QCOMPARE(w->ui->FreqDiskrCmb->currentIndex(), 0);
    QCOMPARE(w->ui->OutFormatCmb->currentIndex(), flac);
    QCOMPARE(w->ui->LevAdjMethodCmb->currentData().toInt(), 3);
    QCOMPARE(w->ui->DestDirEd->text(), QStringLiteral("/music/out put"));
    QCOMPARE(w->ui->AlbumArtPicTypeCmb->currentIndex(), 3);
    QCOMPARE(w->ui->MtEdPicTypeCmb->currentIndex(), 3);
    // Each tool tip carries its key once, in this system's modifiers.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(w->ui->OpenSourFileBt),
                                    static_cast<QAbstractButton*>(w->ui->StartBt),
                                    static_cast<QAbstractButton*>(w->ui->DitherBt)}) {
        // The key is appended to the translated tip. If a language change appended it to the
        // finished tip instead, there would be a second "[" here.
        const QString tip = button->toolTip();
        QCOMPARE(tip.count(QLatin1Char('[')), 1);
        QVERIFY2(!tip.contains(QStringLiteral("Meta")), qPrintable(tip));
    }
    // The combos' own slots are back: a new format refills the lists.
    const int wav = w->ui->OutFormatCmb->findText(QStringLiteral("WAV"));
    // FLAC left 9 rates in the list and WAV has 13. If the slots cut off during the change had not
    // been connected again, the list would still hold 9.
    w->ui->OutFormatCmb->setCurrentIndex(wav);
    QCOMPARE(w->ui->FreqDiskrCmb->count(), 13);

    // The translator is a local object, so it is removed while it still exists. The tool tip must
    // then equal the one noted before, which also shows that two changes in a row do not pile up
    // keys.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    QCoreApplication::processEvents();
    QCOMPARE(w->ui->OpenSourFileBt->toolTip(), tipBefore);
    QCOMPARE(nameOf(w->ui->LevelsTable), QStringLiteral("Levels"));
    QCOMPARE(nameOf(w->ui->ProcessPriorCmb), QStringLiteral("Processing priority"));
    QCOMPARE(nameOf(w->ui->DestDirBt), QStringLiteral("Choose the directory of output files"));

    // The combos kept the toolkit's own connections: once the window is
    // gone, the next window's skin finds none of its widgets left in the
    // style sheet's caches (a dangling one crashed there).
    mWindow.reset();
    mWindow = NewTestWindow();
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    QTRY_VERIFY(!mWindow->mFirstShowPending);
}

// The folder buttons need both the controls on and an absolute folder; "Music" alone is relative.
// The domain box depends on the method: to peak (2) it follows `on`, to average (3) it also needs
// the no-overload box, and with the manual level (0) it is not touched at all.
void TstWindowConstruct::enableControls_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("noOverload");
    QTest::addColumn<bool>("folderButtons");
    QTest::addColumn<int>("domain"); // 1 enabled, 0 disabled, -1 unchanged
    QTest::newRow("on, relative Music") << true << QStringLiteral("Music") << 0 << false << false << -1;
    QTest::newRow("on, absolute") << true << QStringLiteral("/home/u/Music") << 0 << false << true << -1;
    QTest::newRow("off, absolute") << false << QStringLiteral("/home/u/Music") << 0 << false << false << -1;
    QTest::newRow("on, to peak") << true << QStringLiteral("Music") << 2 << false << false << 1;
    QTest::newRow("off, to peak") << false << QStringLiteral("Music") << 2 << false << false << 0;
    QTest::newRow("on, to average, no overload") << true << QStringLiteral("Music") << 3 << true << false << 1;
    QTest::newRow("on, to average") << true << QStringLiteral("Music") << 3 << false << false << 0;
    QTest::newRow("off, to average, no overload") << false << QStringLiteral("Music") << 3 << true << false << 0;
    QTest::newRow("off, manual") << false << QStringLiteral("Music") << 0 << false << false << -1;
}

void TstWindowConstruct::enableControls()
{
    QFETCH(bool, on);
    QFETCH(QString, folder);
    QFETCH(int, method);
    QFETCH(bool, noOverload);
    QFETCH(bool, folderButtons);
    QFETCH(int, domain);
    MainWindow& w = *mWindow;
    w.ui->DestDirEd->setText(folder);
    // The method and the no-overload box are set before the domain box is put into its starting
    // state, since their own slots may switch the domain box and would undo what the test
    // prepared.
    w.ui->LevAdjMethodCmb->setCurrentIndex(w.ui->LevAdjMethodCmb->findData(method));
    w.ui->NormNoOverloadChk->setChecked(noOverload);
    // The domain's state before, the opposite of what `on` would give.
    w.ui->LevAdjDomainCmb->setEnabled(!on);
    // Only this call is under test; the widgets, actions and menus below are read directly after
    // it without any events in between, so the switch has to take effect at once.
    w.setEnableControls(on);

    for (QWidget* widget :
         {static_cast<QWidget*>(w.ui->AddSourFileBt), static_cast<QWidget*>(w.ui->OpenSourFileBt),
          static_cast<QWidget*>(w.ui->DelSourFileBt), static_cast<QWidget*>(w.ui->ClearSourFileBt),
          static_cast<QWidget*>(w.ui->OpenSourFileDirBt), static_cast<QWidget*>(w.ui->AddSourFileDirBt),
          static_cast<QWidget*>(w.ui->AndSubDirBt), static_cast<QWidget*>(w.ui->FreqDiskrCmb),
          static_cast<QWidget*>(w.ui->DestDirBt), static_cast<QWidget*>(w.ui->DestDirEd),
          static_cast<QWidget*>(w.ui->AlbumArtLb), static_cast<QWidget*>(w.ui->AlbumArtPicOpenBt),
          static_cast<QWidget*>(w.ui->AlbumArtPicTypeCmb), static_cast<QWidget*>(w.ui->OutBitCmb),
          static_cast<QWidget*>(w.ui->OutFormatCmb), static_cast<QWidget*>(w.ui->DitherBt),
          static_cast<QWidget*>(w.ui->SettingsBt), static_cast<QWidget*>(w.ui->ToolsBt),
          static_cast<QWidget*>(w.ui->GaplessAlbChk), static_cast<QWidget*>(w.ui->MergeOutputCmb),
          static_cast<QWidget*>(w.ui->VolumeSlider5), static_cast<QWidget*>(w.ui->LevAdjMethodCmb),
          static_cast<QWidget*>(w.ui->LevelsTable), static_cast<QWidget*>(w.ui->NormNoOverloadChk),
          static_cast<QWidget*>(w.ui->CorrPeakNoOverloadChk), static_cast<QWidget*>(w.ui->InFilesList)})
        QVERIFY2(widget->isEnabled() == on, qPrintable(widget->objectName()));
    QCOMPARE(w.ui->SaveStructDirBt->isEnabled(), folderButtons);
    QCOMPARE(w.ui->SaveNameDirBt->isEnabled(), folderButtons);
    // -1 expects the state the test set before the call, which is !on. For "on, absolute" the box
    // was disabled beforehand and must still be disabled, which a call that switched it along with
    // the others would break.
    QCOMPARE(w.ui->LevAdjDomainCmb->isEnabled(), domain < 0 ? !on : domain == 1);
    for (QAction* action : {w.mActPreferences, w.mActDither, w.mActSubDir, w.mActFormatDown, w.mActRateUp})
        QCOMPARE(action->isEnabled(), on);
    for (QMenu* menu : {w.mMenuFile, w.mMenuOptions, w.mMenuFormat, w.mMenuBitDepth, w.mMenuRate})
        QCOMPARE(menu->isEnabled(), on);
}

// The row without a pop-up expects an icon of -1, the value the test starts with and which no box
// can have. The box for status 3 has no title on purpose of the table, so an empty title is
// compared there as well.
void TstWindowConstruct::displayMessage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::newRow("0") << 0 << true << QStringLiteral("Tarnwell") << int(QMessageBox::NoIcon);
    QTest::newRow("1") << 1 << true << QStringLiteral("Warning") << int(QMessageBox::Information);
    QTest::newRow("2") << 2 << true << QStringLiteral("Warning") << int(QMessageBox::Warning);
    QTest::newRow("3") << 3 << true << QString() << int(QMessageBox::Critical);
    QTest::newRow("no pop-up") << 2 << false << QString() << -1;
}

void TstWindowConstruct::displayMessage()
{
    QFETCH(int, status);
    QFETCH(bool, popup);
    QFETCH(QString, title);
    QFETCH(int, icon);
    MainWindow& w = *mWindow;
    const QString message = QStringLiteral("Message %1").arg(status);
    // The log may already hold lines from earlier rows. Only what comes after this text is
    // searched at the end, so an old message cannot be taken for a new one.
    const QString logBefore = LogFileText();
    int shown = 0;
    int shownIcon = -1;
    QString shownTitle;
    QString shownText;
    Qt::WindowFlags flags;
    QWidget* parent = nullptr;
    // Looks at the box the way a person would, then presses OK.
    QTimer watcher;
    // The box may keep onMessage() from returning until it is answered, so the answer has to come
    // from a timer that runs inside the box's own event loop. What the test wants to know is
    // copied before the click, because the box may be gone afterwards.
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++shown;
        shownIcon = int(box->icon());
        shownTitle = box->windowTitle();
        shownText = box->text();
        flags = box->windowFlags();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    watcher.start(20);
    // Through the slot a worker's message reaches.
    w.onMessage(message, status, popup);
    QCoreApplication::processEvents();
    watcher.stop();
    // The counter finds a second box too, which a plain flag would hide. In the row without a
    // pop-up it has to stay at 0.
    QCOMPARE(shown, popup ? 1 : 0);
    if (popup) {
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownText, message);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(parent, &w);
        QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    }
    // The box is the whole effect.
    QVERIFY(!LogFileText().mid(logBefore.size()).contains(message));
}

void TstWindowConstruct::webInfoDialog_data()
{
    QTest::addColumn<bool>("updates");
    QTest::addColumn<bool>("news");
    QTest::newRow("none") << false << false;
    QTest::newRow("updates") << true << false;
    QTest::newRow("news") << false << true;
    QTest::newRow("both") << true << true;
}

// Tests the dialog by itself, without a main window: its form, the way the setters and getters
// mirror the two boxes, and that Apply ends it.
void TstWindowConstruct::webInfoDialog()
{
    QFETCH(bool, updates);
    QFETCH(bool, news);
    TWebInfoDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Check options"));
    QCOMPARE(dialog.size(), QSize(526, 160));
    auto* updateBox = dialog.findChild<QCheckBox*>(QStringLiteral("UpdateChk"));
    auto* newsBox = dialog.findChild<QCheckBox*>(QStringLiteral("NewsChk"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // The three pointers are checked together before they are used, so a renamed widget ends the
    // test here instead of crashing it.
    QVERIFY(updateBox && newsBox && buttons);
    QCOMPARE(updateBox->text(), QStringLiteral("Check last updates"));
    QCOMPARE(newsBox->text(), QStringLiteral("Read tips, advices and others into \"Your Info\" tab of Tarnwell"));
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Apply));
    QVERIFY(buttons->centerButtons());
    dialog.SetCheckUpdates(updates);
    dialog.SetCheckNews(news);
    QCOMPARE(dialog.GetCheckUpdates(), updates);
    QCOMPARE(dialog.GetCheckNews(), news);
    // Apply closes it; the boxes stay as the user left them.
    TModalAnswerer answerer;
    // exec() returns only when the dialog is closed, so the click on Apply has to be arranged
    // before it is called.
    answerer.AnswerDialog(QStringLiteral("TWebInfoDialog"), [](QDialog* d) {
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
    });
    dialog.exec();
    QVERIFY(answerer.Done());
    QVERIFY(!dialog.isVisible());
    // The getters are read after the dialog has closed, as a caller has to do it. Closing must not
    // reset the boxes.
    QCOMPARE(dialog.GetCheckUpdates(), updates);
    QCOMPARE(dialog.GetCheckNews(), news);
}

// Provides the program's entry point for this class. The .moc file is included below because a
// class with Q_OBJECT is declared in this source file and not in a header; without it the
// generated code for its slots would be missing at link time.
TARNWELL_GUI_TEST_MAIN(TstWindowConstruct)
#include "tst_window_construct.moc"
