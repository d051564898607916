// The window's run controls as far as they are built: the combo fillers,
// the output choices with their menus, function keys and external encoder
// entries, the bit-depth and rate captions through the window, the output
// folder controls, the level value pair, the obsolete-file queues with
// their retry timer, and a cache clean-up that deletes nothing of anybody's.

#include "app/codecs/codectables.h"
#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Creates the file with any missing parent folders, holding only a short text, and hands the path
// back so it can be used inside an initializer list. A failed open is not reported; the path is
// returned all the same.
QString Make(const QString& path)
{
    // Opening a file for writing does not create its folders, so the parents must come first for
    // paths such as group2024/track.wav.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("decoy");
    return path;
}

// Copies the visible texts in combo order, so one comparison catches a missing, extra, misplaced
// or duplicate item.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Same idea as Items, for a menu: the result can be compared directly with a combo's texts to show
// that both hold the same entries in the same order.
QStringList ActionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Builds a table entry for an external encoder in memory. Nothing reaches the window until
// SaveEncoders has written the entry and LoadAddOutExtentions has read it.
TAdditionalExtensions Encoder(const QString& name)
{
    TAdditionalExtensions entry;
    entry.GroupName = name;
    entry.NameExtension = name.toLower();
    entry.NameExtensionDisplayed = name;
    entry.ExeName = QStringLiteral("/usr/bin/true");
    entry.Params = QStringLiteral("%inputfile% %outputfile%");
    entry.MetaWriterParams = QStringLiteral("%inputfile%");
    // Two PCM rates and one DSD rate, and only two depths: few enough to spell out in the
    // expectations. "as input " is not listed, yet the combos are expected to end with it.
    entry.AllowedSampleRates_Hz = {44100, 96000, 2822400};
    entry.AllowedBitDepth = {"16 bit", "24 bit"};
    return entry;
}

// The three output combos after the format table is loaded; with menus,
// the bit-depth and rate menus exist first, as the window's construction
// makes them.
struct TChoices
{
    // The order of the members matters: callers unpack them as [format, bit, rate], and swapping
    // two would compile without complaint. The combos belong to the window, so the pointers are
    // good only while it lives.
    QComboBox* format = nullptr;
    QComboBox* bit = nullptr;
    QComboBox* rate = nullptr;
};

// The window reads its encoders from the output table file: the external
// entries put into the window's table become that file, in their order.
void SaveEncoders(MainWindow& w)
{
    // Works on copies, so the window's own table keeps its plain names. Entries with an empty
    // GroupName are skipped, which drops the six default-constructed ones that some tests put in
    // front.
    QList<TAdditionalExtensions> entries;
    for (TAdditionalExtensions entry : w.mAddExtensionsOut)
        if (!entry.GroupName.isEmpty()) {
            // The number is the count of entries taken so far, padded to two digits: two encoders
            // named Opus become "00 Opus" and "01 Opus". That keeps equal names distinct and in
            // order. The prefix is not part of the caption: after loading, the format combo is
            // expected to show plain "Opus" twice.
            entry.GroupName = QStringLiteral("%1 %2").arg(entries.size(), 2, 10, QLatin1Char('0')).arg(entry.GroupName);
            entries << entry;
        }
    QString error;
    // QVERIFY2 returns only from this helper. After a failed save the test is marked as failed,
    // but the caller still runs on.
    QVERIFY2(SaveOutputCodecTable(w.GetExtOutIniFileName(), entries, &error), qPrintable(error));
}

// Common start of the output tests: write the encoder file, create the menus if wanted, load the
// table, then look up the combos. Any external entries must be in mAddExtensionsOut before the
// call.
TChoices LoadChoices(MainWindow& w, bool menus)
{
    // Must come before the load, which takes the external encoders from this file and not from the
    // list in memory.
    SaveEncoders(w);
    // The menus have to exist before the load so that filling the combos fills them too. Their
    // parent is the window, which deletes them.
    if (menus) {
        w.mMenuBitDepth = new QMenu(&w);
        w.mMenuRate = new QMenu(&w);
    }
    w.LoadAddOutExtentions(false, QString(), QString());
    return {w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb")), w.findChild<QComboBox*>(QStringLiteral("OutBitCmb")),
            w.findChild<QComboBox*>(QStringLiteral("FreqDiskrCmb"))};
}

// Reads the number stored behind each item rather than its text. An item without data reads as 0,
// so a filler that forgot the codes fails at the second item.
QList<int> Codes(const QComboBox* combo)
{
    QList<int> codes;
    for (int i = 0; i < combo->count(); ++i)
        codes << combo->itemData(i).toInt();
    return codes;
}

} // namespace

// QtTest calls initTestCase once, then init and cleanup around each test and each data row. A slot
// ending in _data supplies the rows for the test of the same name. Every run gets a new
// MainWindow, so combos, settings and queues changed by one test do not reach the next; the log
// file path is shared by all of them.
class TstAppControlWindow : public QObject
{
    Q_OBJECT

private slots:
    // Must succeed before anything else: when initTestCase fails, QtTest runs none of the tests.
    // The path is kept because two tests read the log back.
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }
    void init()
    {
        mWindow = std::make_unique<MainWindow>();
        // The first-run question answered, as the harness seeds the store.
        mWindow->mSettings.CheckInfo = 1;
    }
    // Runs after a failed test as well, so the window and the menus and actions parented to it are
    // gone before the next init.
    void cleanup() { mWindow.reset(); }

    // Checks texts and codes together. The code of an item equals its position, so "To average"
    // sits at index 3 with code 3.
    void comboFillers()
    {
        MainWindow& w = *mWindow;
        w.MergeOutputCmbAssignItems();
        w.AssingLevelControlLists();
        const auto* merge = w.findChild<QComboBox*>(QStringLiteral("MergeOutputCmb"));
        const auto* method = w.findChild<QComboBox*>(QStringLiteral("LevAdjMethodCmb"));
        const auto* domain = w.findChild<QComboBox*>(QStringLiteral("LevAdjDomainCmb"));
        QCOMPARE(Items(merge), (QStringList{"Separate files", "Merge by Source (ISO, CUE)/Directory"}));
        QCOMPARE(Codes(merge), (QList<int>{0, 1}));
        QCOMPARE(Items(method), (QStringList{"Manual", "Analyze w/o convert", "To peak", "To average"}));
        QCOMPARE(Codes(method), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(Items(domain), (QStringList{"Total", "Per directory", "Per file"}));
        QCOMPARE(Codes(domain), (QList<int>{0, 1, 2}));
        // Filling again replaces, never appends.
        w.MergeOutputCmbAssignItems();
        w.AssingLevelControlLists();
        // Fillers that appended would give 4, 8 and 6 at this point.
        QCOMPARE(merge->count(), 2);
        QCOMPARE(method->count(), 4);
        QCOMPARE(domain->count(), 3);
    }

    // The line breaks are part of the titles, so they are compared as well. For the level table
    // the window also keeps the titles in mLevelTableHeaders, which must agree with what the
    // widget shows.
    void tableHeaders()
    {
        MainWindow& w = *mWindow;
        w.LevelTableSetHeaders();
        w.SetInputFileTableHeaders();
        const auto* levels = w.findChild<QTableWidget*>(QStringLiteral("LevelsTable"));
        const auto* inputs = w.findChild<QTableWidget*>(QStringLiteral("InFilesList"));
        const QStringList levelTitles{"Dir",        "Container", "File/Track",        "Peak\ndBFS",
                                      "Level R128\ndBFS", "Gain\ndB", "Corr Peak\ndBFS"};
        QCOMPARE(levels->columnCount(), 7);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(levels->horizontalHeaderItem(i)->text(), levelTitles[i]);
        QCOMPARE(w.mLevelTableHeaders, levelTitles);
        const QStringList inputTitles{"File name",  "Track name", "Album",           "Performer", "Alb. Perf.",
                                      "Sample rate,\nkHz", "Bit\ndepth", "Channels", "Length,\nh:m:s"};
        QCOMPARE(inputs->columnCount(), 9);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(inputs->horizontalHeaderItem(i)->text(), inputTitles[i]);
    }

    // The window decodes and encodes as the shared caption rules do
    // (tst_engine_codecentry has their tables), with its own "as input ".
    void bitDepthCaptions_data()
    {
        // The last two columns are what the decoder must leave in its output arguments, even when
        // it returns false: "loud" and the empty caption give -1 and no float.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        QTest::newRow("32 float") << "32 bit float" << true << 32 << true;
        QTest::newRow("24") << "24 bit" << true << 24 << false;
        QTest::newRow("as input") << "as input " << true << 0 << false;
        QTest::newRow("no match") << "loud" << false << -1 << false;
        // A known form with a depth that is not supported still counts as decoded, with 0 bits:
        // "20 bit" gives 0. The float flag is judged on its own, so "24 bit float" gives 0 with
        // float set.
        QTest::newRow("20 bit") << "20 bit" << true << 0 << false;
        QTest::newRow("24 bit float") << "24 bit float" << true << 0 << true;
        QTest::newRow("64 bit") << "64 bit" << true << 64 << false;
        QTest::newRow("1 bit") << "1 bit" << true << 1 << false;
        QTest::newRow("empty") << "" << false << -1 << false;
    }
    void bitDepthCaptions()
    {
        QFETCH(QString, caption);
        QFETCH(bool, result);
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        // Both outputs start with a wrong value, 99 occurring in no row and the flag being the
        // opposite of the expected one. A decoder that left either untouched would fail.
        int gotBits = 99;
        bool gotFloat = !isFloat;
        QCOMPARE(MainWindow::DecodeBitDepth(gotBits, gotFloat, caption), result);
        QCOMPARE(gotBits, bits);
        QCOMPARE(gotFloat, isFloat);
        // Only depths above 1 are encoded back. Zero cannot be reversed, as "as input " and "20
        // bit" both decode to 0 without float; "32 bit float" gives 32 with float and must return
        // as the same caption.
        if (result && bits > 1)
            QCOMPARE(mWindow->EncodeBitDepth(gotBits, gotFloat), caption);
    }

    // Each format offers its rates and depths, "as input " last, and the
    // positions carry over from one format to the next.
    void outputChoices_data()
    {
        // bitPos is the depth chosen in the first format, expectedBitPos the one found after the
        // switch. rateCount includes the "as input " item: 6 for DSF is five DSD rates plus one, 9
        // for FLAC is eight plus one, 13 is twelve plus one.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("bitPos");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("rateCount");
        QTest::addColumn<QStringList>("bits");
        QTest::addColumn<int>("expectedBitPos");
        QTest::addColumn<QString>("expectedBitText");
        // The trailing space belongs to the caption; without it the exact comparisons would fail.
        const QString in = QStringLiteral("as input ");
        const QStringList full{"16 bit", "24 bit", "32 bit", "32 bit float", "64 bit", "64 bit float", in};
        QTest::newRow("dsf") << "WAV" << 0 << "DSF" << 6 << QStringList{"1 bit", in} << 0 << "1 bit";
        // Position 4 is "64 bit" in WAV, but the FLAC list has only positions 0 to 3, so the
        // choice falls back to 0, "16 bit".
        QTest::newRow("wav 64 bit to flac") << "WAV" << 4 << "FLAC" << 9
                                            << QStringList{"16 bit", "24 bit", "32 bit", in} << 0 << "16 bit";
        QTest::newRow("flac 32 bit to aiff") << "FLAC" << 2 << "AIFF" << 13 << full << 2 << "32 bit";
        // It is the position that carries over, not the meaning: "as input " is number 3 in FLAC,
        // and number 3 in WAV is "32 bit float".
        QTest::newRow("flac as input to wav") << "FLAC" << 3 << "WAV" << 13 << full << 3 << "32 bit float";
        QTest::newRow("rf64") << "DSF" << 0 << "RF64" << 13 << full << 0 << "16 bit";
        // Position 6 does not exist in the two-item DSF list, so "as input " is not kept and "1
        // bit" is selected.
        QTest::newRow("wav as input to dsf") << "WAV" << 6 << "DSF" << 6 << QStringList{"1 bit", in} << 0
                                             << "1 bit";
        QTest::newRow("aif 64 bit float to rf64") << "AIF" << 5 << "RF64" << 13 << full << 5 << "64 bit float";
    }
    // Drives the window through the combos alone: choose a format and a depth, switch the format,
    // then compare combos, settings and menus, which must all tell the same story.
    void outputChoices()
    {
        QFETCH(QString, from);
        QFETCH(int, bitPos);
        QFETCH(QString, to);
        QFETCH(int, rateCount);
        QFETCH(QStringList, bits);
        QFETCH(int, expectedBitPos);
        QFETCH(QString, expectedBitText);
        MainWindow& w = *mWindow;
        const auto [format, bit, rate] = LoadChoices(w, true);
        format->setCurrentIndex(format->findText(from));
        // Has to follow the choice of the first format, because bitPos counts within that format's
        // list, and precede the second, which is the switch under test.
        bit->setCurrentIndex(bitPos);
        format->setCurrentIndex(format->findText(to));
        QCOMPARE(w.mSettings.OutFormatIndex, format->findText(to));
        QCOMPARE(rate->count(), rateCount);
        // Together with the count this pins "as input " to the end of the list.
        QCOMPARE(rate->itemText(rateCount - 1), QStringLiteral("as input "));
        QCOMPARE(Items(bit), bits);
        QCOMPARE(bit->currentIndex(), expectedBitPos);
        QCOMPARE(bit->currentText(), expectedBitText);
        QCOMPARE(w.mSettings.BitDepthIndex, expectedBitPos);
        QCOMPARE(w.mSettings.SamplingRateIndex, rate->currentIndex());
        // The menus mirror the combos, one exclusive group each, the current
        // item checked.
        QCOMPARE(w.mMenuBitDepth->actions().size(), bit->count());
        // One action per item, so an action's position in the menu is also the item's position in
        // the combo.
        QCOMPARE(w.mMenuRate->actions().size(), rate->count());
        QVERIFY(w.mBitDepthActionGroup->isExclusive());
        QCOMPARE(w.mBitDepthActionGroup->checkedAction()->text(), bit->currentText());
        QCOMPARE(w.mRateActionGroup->checkedAction()->text(), rate->currentText());
        // A menu entry selects its item.
        w.mMenuBitDepth->actions().first()->trigger();
        QCOMPARE(bit->currentIndex(), 0);
        w.mMenuRate->actions().last()->trigger();
        QCOMPARE(rate->currentText(), QStringLiteral("as input "));
    }

    // An unlisted rate such as 8000 gives an empty caption, and "as input ", which names no rate,
    // gives 0. 2822400 is 64 times 44100, the D64 rate.
    void rateCaptions()
    {
        MainWindow& w = *mWindow;
        QCOMPARE(w.SampleRateIntToStr(44100), w.mRateText44100);
        QCOMPARE(w.SampleRateIntToStr(2822400), w.mRateTextD64);
        QCOMPARE(w.SampleRateIntToStr(8000), QString());
        QCOMPARE(w.SampleRateStrToInt(w.mRateText1536000), 1536000);
        QCOMPARE(w.SampleRateStrToInt(QStringLiteral("as input ")), 0);
    }

    void rotaryWraps()
    {
        MainWindow& w = *mWindow;
        // The combos must be filled first; on an empty one count() - 1 would be -1, which means no
        // item at all.
        w.LoadAddOutExtentions(false, QString(), QString());
        auto* format = w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"));
        auto* bit = w.findChild<QComboBox*>(QStringLiteral("OutBitCmb"));
        // Starting at the last item makes a single step up show the wrap to 0, and the step down
        // then shows the wrap back.
        format->setCurrentIndex(format->count() - 1);
        w.RotaryUpOutFileFormat();
        QCOMPARE(format->currentIndex(), 0);
        w.RotaryDnOutFileFormat();
        QCOMPARE(format->currentIndex(), format->count() - 1);
        bit->setCurrentIndex(0);
        w.RotaryDnBitPerSample();
        QCOMPARE(bit->currentIndex(), bit->count() - 1);
        w.RotaryUpBitPerSample();
        QCOMPARE(bit->currentIndex(), 0);
        // One step from the middle of the range, so that plain moves are covered and not only the
        // wraps.
        w.RotaryUpBitPerSample();
        QCOMPARE(bit->currentIndex(), 1);
        auto* rate = w.findChild<QComboBox*>(QStringLiteral("FreqDiskrCmb"));
        rate->setCurrentIndex(rate->count() - 1);
        w.RotaryUpFreqDiskr();
        QCOMPARE(rate->currentIndex(), 0);
        // Turning the rate must update the stored index too, on the wrap up as well as on the wrap
        // down below.
        QCOMPARE(w.mSettings.SamplingRateIndex, 0);
        w.RotaryDnFreqDiskr();
        QCOMPARE(rate->currentIndex(), rate->count() - 1);
        QCOMPARE(w.mSettings.SamplingRateIndex, rate->count() - 1);
        // With no current item, down goes to the last and up to the first.
        format->setCurrentIndex(-1);
        w.RotaryDnOutFileFormat();
        QCOMPARE(format->currentIndex(), format->count() - 1);
        format->setCurrentIndex(-1);
        w.RotaryUpOutFileFormat();
        QCOMPARE(format->currentIndex(), 0);
    }

    // The one-body forms: 1 moves up, any other value down.
    void rotaryDirections()
    {
        MainWindow& w = *mWindow;
        const auto [format, bit, rate] = LoadChoices(w, false);
        format->setCurrentIndex(0);
        w.RotaryOutFileFormat(0);
        QCOMPARE(format->currentIndex(), format->count() - 1);
        w.RotaryOutFileFormat(1);
        QCOMPARE(format->currentIndex(), 0);
        // The argument is a direction, not a number of steps: 2 from position 0 ends on the last
        // item, not on item 2.
        w.RotaryOutFileFormat(2);
        QCOMPARE(format->currentIndex(), format->count() - 1);
        bit->setCurrentIndex(bit->count() - 1);
        w.RotaryBitPerSample(1);
        QCOMPARE(bit->currentIndex(), 0);
        rate->setCurrentIndex(0);
        // A negative value counts as down like 0 and 2 above, so from the first item it wraps to
        // the last.
        w.RotaryFreqDiskr(-1);
        QCOMPARE(rate->currentIndex(), rate->count() - 1);
    }

    // A code is the rate in kHz with the fraction cut off: 44 for 44100, 705 for 705600. The
    // position counts within the chosen format's list, so "as_in" is 12 after the twelve WAV rates
    // but 8 after the eight of FLAC. -1 means that the format has no such item.
    void rateCodes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("position");
        QTest::newRow("44") << "WAV" << "44" << 0;
        QTest::newRow("192") << "WAV" << "192" << 5;
        QTest::newRow("1536") << "WAV" << "1536" << 11;
        QTest::newRow("as input, any case") << "WAV" << "AS_IN" << 12;
        QTest::newRow("not offered") << "FLAC" << "705" << -1;
        QTest::newRow("flac as input") << "FLAC" << "as_in" << 8;
        QTest::newRow("dsd item has no pcm rate") << "DSF" << "44" << -1;
        QTest::newRow("unknown code") << "WAV" << "22" << -1;
        QTest::newRow("full number is no code") << "WAV" << "44100" << -1;
    }
    void rateCodes()
    {
        QFETCH(QString, format);
        QFETCH(QString, code);
        QFETCH(int, position);
        MainWindow& w = *mWindow;
        // Kept as one object instead of being unpacked, since the fetched column already uses the
        // name format in this scope.
        const auto choices = LoadChoices(w, false);
        choices.format->setCurrentIndex(choices.format->findText(format));
        QCOMPARE(w.SampleRateToCode(code), position);
    }

    // The captions of the 17 rates, exactly, in combo order.
    void rateCaptionTexts()
    {
        MainWindow& w = *mWindow;
        // The padding after the unit is part of the caption and is compared to the last space.
        const QString hz = QStringLiteral(" Hz               ");
        QStringList expected;
        for (int rate : {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 705600, 768000, 1411200,
                         1536000})
            expected << QString::number(rate) + hz;
        expected << "D64 (2.8 MHz)    " << "D128 (5.6 MHz)    " << "D256 (11.3 MHz)    "
                 << "D512 (22.6 MHz)    " << "D1024 (45.2 MHz)    ";
        QStringList captions;
        for (const auto& [rate, caption] : w.SampleRateCaptions()) {
            captions << caption;
            // Each caption must lead back to its own rate and each rate to its caption, which also
            // rules out two rates sharing one caption.
            QCOMPARE(w.SampleRateStrToInt(caption), rate);
            QCOMPARE(w.SampleRateIntToStr(rate), caption);
        }
        QCOMPARE(captions, expected);
        w.LoadAddOutExtentions(false, QString(), QString());
        auto* format = w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"));
        auto* rate = w.findChild<QComboBox*>(QStringLiteral("FreqDiskrCmb"));
        format->setCurrentIndex(format->findText(QStringLiteral("DSF")));
        // The expected list holds twelve PCM captions at 0 to 11, then five DSD captions, so
        // mid(12) is the DSD part that DSF offers.
        QCOMPARE(Items(rate), expected.mid(12) + QStringList{"as input "});
        format->setCurrentIndex(format->findText(QStringLiteral("FLAC")));
        // The first eight captions end at 384000 Hz, the highest rate offered for FLAC.
        QCOMPARE(Items(rate), expected.mid(0, 8) + QStringList{"as input "});
        format->setCurrentIndex(format->findText(QStringLiteral("AIF")));
        QCOMPARE(Items(rate), expected.mid(0, 12) + QStringList{"as input "});
    }

    // Formats whose lists keep the remembered positions still run both
    // handlers: the new menus' checks follow the combos.
    void unchangedPositionsRunBothHandlers()
    {
        MainWindow& w = *mWindow;
        const auto [format, bit, rate] = LoadChoices(w, true);
        format->setCurrentIndex(format->findText(QStringLiteral("WAV")));
        bit->setCurrentIndex(0);
        rate->setCurrentIndex(0);
        // A QPointer turns null when its object is deleted, which a plain pointer could not show
        // at the end of the test.
        const QPointer<QActionGroup> first = w.mBitDepthActionGroup;
        // These formats have the same depth and rate lists as WAV, so position 0 stays valid
        // throughout and a combo has no reason of its own to report a change.
        for (const char* next : {"AIFF", "RF64", "AIF"}) {
            QActionGroup* oldBits = w.mBitDepthActionGroup;
            QActionGroup* oldRates = w.mRateActionGroup;
            format->setCurrentIndex(format->findText(QString::fromLatin1(next)));
            // Comparing addresses works because the old group is released later, not at once:
            // while it is alive, a new group cannot be given the same address.
            QVERIFY(w.mBitDepthActionGroup != oldBits);
            QVERIFY(w.mRateActionGroup != oldRates);
            QVERIFY(w.mBitDepthActionGroup->checkedAction());
            // The new group starts without a history, so the check on its first action proves that
            // the handler ran after the menu was rebuilt.
            QCOMPARE(w.mBitDepthActionGroup->checkedAction(), w.mBitDepthActionGroup->actions().at(0));
            QVERIFY(w.mRateActionGroup->checkedAction());
            QCOMPARE(w.mRateActionGroup->checkedAction(), w.mRateActionGroup->actions().at(0));
            QCOMPARE(w.mSettings.BitDepthIndex, 0);
            QCOMPARE(w.mSettings.SamplingRateIndex, 0);
        }
        // Stale groups are released once control returns to the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The test body does not return to an event loop, so the pending deletions had to be sent
        // by hand before this could hold.
        QVERIFY(first.isNull());
    }

    // Menu actions select the first item with exactly their text.
    void menuSelectsByExactText()
    {
        MainWindow& w = *mWindow;
        // The format menu is needed as well, which LoadChoices does not create, so its steps are
        // repeated with three menus.
        w.mMenuFormat = new QMenu(&w);
        w.mMenuBitDepth = new QMenu(&w);
        w.mMenuRate = new QMenu(&w);
        // Six empty entries stand for the built-in formats at positions 0 to 5. SaveEncoders
        // leaves them out; the two encoders with the same caption follow at 6 and 7.
        w.mAddExtensionsOut = QList<TAdditionalExtensions>(6);
        w.mAddExtensionsOut << Encoder(QStringLiteral("Opus")) << Encoder(QStringLiteral("Opus"));
        SaveEncoders(w);
        w.LoadAddOutExtentions(false, QString(), QString());
        auto* format = w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"));
        auto* bit = w.findChild<QComboBox*>(QStringLiteral("OutBitCmb"));
        QCOMPARE(Items(format), (QStringList{"WAV", "FLAC", "AIFF", "AIF", "RF64", "DSF", "Opus", "Opus"}));
        QCOMPARE(ActionTexts(w.mMenuFormat), Items(format));
        // The second "Opus" action is triggered, but the lookup goes by text and stops at the
        // first match, so item 6 is selected and not 7.
        w.mMenuFormat->actions().at(7)->trigger();
        QCOMPARE(format->currentIndex(), 6);
        // The check mark follows the combo to action 6 and does not stay on the clicked action 7.
        QVERIFY(w.mFormatActionGroup->actions().at(6)->isChecked());
        QCOMPARE(ActionTexts(w.mMenuBitDepth), (QStringList{"16 bit", "24 bit", "as input "}));
        w.mMenuBitDepth->actions().at(1)->trigger();
        QCOMPARE(bit->currentText(), QStringLiteral("24 bit"));
        QCOMPARE(w.mSettings.BitDepthIndex, 1);
        // An action whose text is in no item changes nothing.
        QAction stray(QStringLiteral("24 BIT"));
        // The text differs from "24 bit" only in case, which shows that the match is
        // case-sensitive. The depth chosen above stays at 1.
        w.on_OutBitMenu(&stray);
        QCOMPARE(bit->currentIndex(), 1);
        // A null action must be tolerated. No comparison follows; the point is that the call
        // returns.
        w.on_FreqDiskrMenu(nullptr);
    }

    // A missing tool makes the format unusable only if it has a download address. The encoder
    // comes before the metadata writer: with both missing the writer is noted as needed, but its
    // download is not started. With no address there is nothing to offer, and the format stays
    // selectable.
    void externalEncoder_data()
    {
        QTest::addColumn<bool>("programThere");
        QTest::addColumn<QString>("downloadUrl");
        QTest::addColumn<bool>("writerThere");
        QTest::addColumn<QString>("writerUrl");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("needWriter");
        QTest::addColumn<bool>("writerStarted");
        const QString url = QStringLiteral("http://127.0.0.1:9/codec.zip");
        QTest::newRow("program there") << true << url << true << url << true << false << false;
        QTest::newRow("program missing, no address") << false << "" << true << url << true << false << false;
        QTest::newRow("program missing, downloadable") << false << url << true << url << false << false << false;
        QTest::newRow("writer missing, downloadable") << true << url << false << url << false << true << true;
        QTest::newRow("both missing: program first") << false << url << false << url << false << true << false;
        QTest::newRow("writer missing, no address") << true << url << false << "" << true << false << false;
    }
    // An external encoder's entry fills the choices whatever happens; a
    // download offer makes the format unusable for now, stored as 0.
    void externalEncoder()
    {
        QFETCH(bool, programThere);
        QFETCH(QString, downloadUrl);
        QFETCH(bool, writerThere);
        QFETCH(QString, writerUrl);
        QFETCH(bool, usable);
        QFETCH(bool, needWriter);
        QFETCH(bool, writerStarted);
        MainWindow& w = *mWindow;
        QTemporaryDir folder;
        // One file serves as encoder and as metadata writer. Make puts only text into it, so the
        // rows depend on the file being present, not on a working program.
        const QString program = Make(folder.filePath(QStringLiteral("enc")));
        TAdditionalExtensions entry = Encoder(QStringLiteral("Opus"));
        entry.ExeName = programThere ? program : folder.filePath(QStringLiteral("missing"));
        entry.DownloadURL = downloadUrl;
        entry.MetaWriterExeName = writerThere ? program : folder.filePath(QStringLiteral("writer"));
        entry.MetaWriterDownloadURL = writerUrl;
        w.mAddExtensionsOut = QList<TAdditionalExtensions>(6);
        w.mAddExtensionsOut << entry;
        const auto [format, bit, rate] = LoadChoices(w, false);
        // Stores 2 first, a value that neither outcome produces. The 6 or 0 found later must
        // therefore have been written by selecting the encoder.
        format->setCurrentIndex(2);
        QCOMPARE(w.mSettings.OutFormatIndex, 2);
        format->setCurrentIndex(6);
        // Selecting the item has already run the handler through the combo's signal; the direct
        // call is there for its return value. The handler thus runs twice, and the second run must
        // come to the same result.
        QCOMPARE(w.OutFormatCmbcurrentIndexChanged(6), usable);
        QCOMPARE(w.mSettings.OutFormatIndex, usable ? 6 : 0);
        QCOMPARE(w.mNeedMetaWriterDownload, needWriter);
        QCOMPARE(w.mMetaWriterDownloadStarted, writerStarted);
        if (needWriter) {
            // The path and address are compared only when a writer is needed, the one case in
            // which they are expected to be set.
            QCOMPARE(w.mMetaWriterExePath, entry.MetaWriterExeName);
            QCOMPARE(w.mMetaWriterDownloadURL, writerUrl);
        }
        // Checked for all rows, the unusable ones included: the lists come from the entry and do
        // not depend on the tools being present.
        QCOMPARE(Items(bit), (QStringList{"16 bit", "24 bit", "as input "}));
        QCOMPARE(Items(rate), (QStringList{w.mRateText44100, w.mRateText96000, w.mRateTextD64, "as input "}));
    }

    // The merge combo reports its change through its signal, so setting the index is enough there;
    // the check box needs the extra call below.
    void gaplessAndMerge()
    {
        MainWindow& w = *mWindow;
        w.MergeOutputCmbAssignItems();
        auto* merge = w.findChild<QComboBox*>(QStringLiteral("MergeOutputCmb"));
        auto* gapless = w.findChild<QCheckBox*>(QStringLiteral("GaplessAlbChk"));
        merge->setCurrentIndex(1);
        QCOMPARE(w.mMergeMode, 1);
        merge->setCurrentIndex(0);
        QCOMPARE(w.mMergeMode, 0);
        gapless->setChecked(true);
        // setChecked does not emit clicked(), so the slot has to be called by hand after the state
        // is set.
        w.on_GaplessAlbChk_clicked();
        QCOMPARE(w.mGaplessMode, 1);
        gapless->setChecked(false);
        w.on_GaplessAlbChk_clicked();
        QCOMPARE(w.mGaplessMode, 0);
    }

    // The output-folder controls: options only for an absolute folder, at
    // most one option on, the settings following.
    void outputFolderControls()
    {
        MainWindow& w = *mWindow;
        auto* edit = w.findChild<QLineEdit*>(QStringLiteral("DestDirEd"));
        auto* structBt = w.findChild<QPushButton*>(QStringLiteral("SaveStructDirBt"));
        auto* nameBt = w.findChild<QPushButton*>(QStringLiteral("SaveNameDirBt"));
        // A relative name switches both option buttons off; the absolute "/Out" below switches
        // them on. The folder is not created, so the text of the path decides.
        edit->setText(QStringLiteral("Converted"));
        QVERIFY(!structBt->isEnabled());
        QVERIFY(!nameBt->isEnabled());
        edit->setText(QStringLiteral("/Out"));
        QVERIFY(structBt->isEnabled());
        QVERIFY(nameBt->isEnabled());
        // A real click is used because a disabled button would ignore it, so the step also depends
        // on the enabling above.
        QTest::mouseClick(structBt, Qt::LeftButton);
        QVERIFY(structBt->isChecked());
        QVERIFY(w.mSettings.TargetSaveStructDir);
        // Choosing the second option must switch the first one off, in the buttons and in the
        // settings alike.
        QTest::mouseClick(nameBt, Qt::LeftButton);
        QVERIFY(nameBt->isChecked());
        QVERIFY(!structBt->isChecked());
        QVERIFY(w.mSettings.TargetSaveNameDir);
        QVERIFY(!w.mSettings.TargetSaveStructDir);
        QString out;
        // With the name option on, the last folder of the source is added to the target:
        // "/m/Album/01.flac" gives "/Out" plus "Album".
        QCOMPARE(w.GetOutFilePathInt(QStringLiteral("/m/Album/01.flac"), out), QStringLiteral("/Out/Album"));
        w.LoadAddOutExtentions(false, QString(), QString());
        w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"))->setCurrentIndex(1);
        // Format 1 is FLAC, so "01.wav" becomes "01.FLAC": the base name stays, and the extension
        // is the format's name in capitals.
        QCOMPARE(w.GetOutFileNameInt(QStringLiteral("/m/Album/01.wav"), out), QStringLiteral("/Out/Album/01.FLAC"));
        w.onLogToScreen();   // the log view's periodic flush writes the file
        QFile log(mLogFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log stores its text escaped, so the expected message has to pass through the same
        // escaping before the search.
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains(TLogFileMltThread::EscapeText(
                        QStringLiteral("Input file '/m/Album/01.flac'; Dest path '/Out'; Save struct=0; Save name=1"))));
    }

    void outputFolderDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void outputFolderDialog()
    {
        QFETCH(bool, accept);
        MainWindow& w = *mWindow;
        QTemporaryDir folder;
        const QString chosen = folder.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(chosen));
        // The dialog must open in this folder, which is checked through the text the answerer
        // recorded. On cancel it must also remain the stored folder.
        w.mSettings.LastDir = folder.path();
        auto* edit = w.findChild<QLineEdit*>(QStringLiteral("DestDirEd"));
        edit->setText(QStringLiteral("Converted"));
        // The answer has to be lined up before the button slot is called, because that call does
        // not return until the modal dialog is closed.
        TModalAnswerer answerer;
        if (accept)
            answerer.AnswerFileDialog({chosen});
        else
            answerer.CancelFileDialog();
        w.on_DestDirBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().first().text, folder.path());
        QCOMPARE(edit->text(), accept ? chosen : QStringLiteral("Converted"));
        QCOMPARE(w.mSettings.LastDir, accept ? chosen : folder.path());
    }

    // Every value from -40.0 to 40.0 dB in steps of 0.1: the slider shows
    // ten times it, and neither widget sends the other back a second change.
    void volumePairFollowsWithoutLoop()
    {
        MainWindow& w = *mWindow;
        auto* edit = w.findChild<QDoubleSpinBox*>(QStringLiteral("VolumeEd5"));
        auto* slider = w.findChild<QSlider*>(QStringLiteral("VolumeSlider5"));
        // Both ranges are set to match, tenths of a dB on the slider, so that none of the 801
        // values is clamped.
        edit->setRange(-40.0, 40.0);
        slider->setRange(-400, 400);
        QSignalSpy editChanges(edit, &QDoubleSpinBox::valueChanged);
        QSignalSpy sliderChanges(slider, &QSlider::valueChanged);
        for (int tenths = -400; tenths <= 400; ++tenths) {
            // Setting the value already shown emits no signal, so the counts below would be 0
            // instead of 1. That value is skipped.
            if (tenths == qRound(edit->value() * 10.0))
                continue;
            editChanges.clear();
            sliderChanges.clear();
            edit->setValue(tenths / 10.0);
            // For example -123 sets the edit to -12.3, and the slider must follow to -123 without
            // a rounding slip.
            QCOMPARE(slider->value(), tenths);
            QCOMPARE(qRound(edit->value() * 10.0), tenths);
            // One change from each widget. If the slider answered by setting the edit again to a
            // different value, a second change would be counted.
            QCOMPARE(editChanges.size(), 1);
            QCOMPARE(sliderChanges.size(), 1);
        }
        editChanges.clear();
        slider->setValue(-123);
        QCOMPARE(edit->value(), -12.3);
        QCOMPARE(editChanges.size(), 1);
        // The other direction through a user action: slider units are tenths, so a page step of 10
        // would raise the gain by 1.0 dB, from -12.3 to -11.3.
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(edit->value(), -12.3 + slider->pageStep() / 10.0);
    }

    // A target method narrows the range: +6.0 dB becomes 0.0.
    void levelMethodClampsGain()
    {
        MainWindow& w = *mWindow;
        w.AssingLevelControlLists();
        auto* method = w.findChild<QComboBox*>(QStringLiteral("LevAdjMethodCmb"));
        auto* edit = w.findChild<QDoubleSpinBox*>(QStringLiteral("VolumeEd5"));
        auto* slider = w.findChild<QSlider*>(QStringLiteral("VolumeSlider5"));
        // The manual method is the one that accepts a positive gain, so +6.0 dB is set here first,
        // to have something for the next method to clamp.
        method->setCurrentIndex(0);
        edit->setValue(6.0);
        QCOMPARE(slider->value(), 60);
        // Peak mode allows nothing above 0 dB. Edit, slider and the slider's maximum all have to
        // drop to 0.
        method->setCurrentIndex(2);
        QCOMPARE(w.mLevelNormMode, 2);
        QCOMPARE(edit->value(), 0.0);
        QCOMPARE(slider->value(), 0);
        QCOMPARE(slider->maximum(), 0);
        // Must be set before the method changes, since choosing "To average" loads this default
        // into the edit.
        w.mSettings.DefaultAvgNormLv = -23;
        method->setCurrentIndex(3);
        QCOMPARE(edit->value(), -23.0);
        QCOMPARE(slider->value(), -230);
        // Moves away from the default, so that the reset has something to undo; it returns to the
        // average default of -23.0 and not to 0.
        edit->setValue(-10.0);
        w.on_ResetVolumeBt5_pressed();
        QCOMPARE(edit->value(), -23.0);
    }

    void obsoleteFilesWaitForConstruction()
    {
        MainWindow& w = *mWindow;
        QTemporaryDir cache;
        w.mSettings.CacheDir = cache.path();
        const QString file = Make(cache.filePath(QStringLiteral("in1.wav")));
        w.mObsoleteFiles << file;
        // A window still under construction.
        w.mConstructed = false;
        // During construction the call must leave everything alone: the file stays in the queue
        // for a later call, and the timer is not started.
        w.DeleteObsoleteFiles();
        QCOMPARE(w.mObsoleteFiles, QStringList{file});
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!w.mObsoleteFilesTimer.isActive());
    }

    // A file that cannot be deleted (outside the cache folder) keeps the
    // timer running; once the queue empties it stops.
    void obsoleteFilesTimer()
    {
        MainWindow& w = *mWindow;
        QTemporaryDir root;
        const QString cache = root.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));
        w.mSettings.CacheDir = cache;
        w.mConstructed = true;
        // Sixty seconds is far longer than the test, so only the two direct calls below do the
        // work and the timer state can be read in between.
        w.mObsoleteFilesTimer.setInterval(60000);
        const QString inside = Make(w.GetCachPath() + QStringLiteral("/out2.wav"));
        const QString outside = Make(root.filePath(QStringLiteral("user/song.wav")));
        // Folders have a queue of their own, mObsoleteDirs, which the same call empties.
        const QString folder = w.GetCachPath() + QStringLiteral("/group1");
        QVERIFY(QDir().mkpath(folder));
        w.mObsoleteFiles << inside << outside;
        w.mObsoleteDirs << folder;
        w.onDeleteObsoleteFiles();
        QVERIFY(!QFileInfo::exists(inside));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo::exists(outside));
        // Only what could not be deleted stays queued. The leftover entry is what keeps the timer
        // active.
        QCOMPARE(w.mObsoleteFiles, QStringList{outside});
        QVERIFY(w.mObsoleteDirs.isEmpty());
        QVERIFY(w.mObsoleteFilesTimer.isActive());
        // The user moved the file away: nothing is left to do.
        QVERIFY(QFile::rename(outside, outside + QStringLiteral(".kept")));
        w.onDeleteObsoleteFiles();
        // A queued path that no longer exists counts as done and leaves the queue, otherwise the
        // timer would go on for good.
        QVERIFY(w.mObsoleteFiles.isEmpty());
        QVERIFY(!w.mObsoleteFilesTimer.isActive());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral(".kept")));
    }

    // Name masks in a shared folder would take other people's files: they
    // act only in the program's own folder inside it.
    void clearCacheDirActsInItsOwnFolder()
    {
        MainWindow& w = *mWindow;
        QTemporaryDir cache;
        w.mSettings.CacheDir = cache.path();
        // These lie directly in the shared folder and have names like those of the program's own
        // files, so only their location can spare them.
        const QStringList decoys{Make(cache.filePath(QStringLiteral("x.cue"))),
                                 Make(cache.filePath(QStringLiteral("song.cue"))),
                                 Make(cache.filePath(QStringLiteral("in1.wav"))),
                                 Make(cache.filePath(QStringLiteral("out7.wav"))),
                                 Make(cache.filePath(QStringLiteral("audio1.cddb"))),
                                 Make(cache.filePath(QStringLiteral("group2024/track.wav")))};
        const QString owned = w.GetCachPath();
        // The program's own folder is a direct child of the configured cache folder, not that
        // folder itself.
        QCOMPARE(QFileInfo(owned).path(), cache.path());
        // Three of these repeat decoy names, which leaves the folder as the only difference
        // between deleted and kept. Subfolders are cleared with their contents.
        const QStringList ours{Make(owned + QStringLiteral("/x.cue")), Make(owned + QStringLiteral("/in1.wav")),
                               Make(owned + QStringLiteral("/group2024/track.wav")),
                               Make(owned + QStringLiteral("/editarts/a.png"))};
        // Even in the program's own folder a file that fits no mask survives, so the clean-up does
        // not simply empty the folder.
        const QString kept = Make(owned + QStringLiteral("/notes.txt"));
        w.ClearCacheDir();
        for (const QString& decoy : decoys)
            QVERIFY2(QFileInfo::exists(decoy), qPrintable(decoy));
        for (const QString& file : ours)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QVERIFY(!QFileInfo::exists(owned + QStringLiteral("/editarts")));
        QVERIFY(QFileInfo::exists(kept));
        QFile log(mLogFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // The greater-than sign reaches the file as an HTML entity, so the entity is what has to
        // be searched for.
        QVERIFY(text.contains(QStringLiteral(" &gt; Clear Cache Dir")));
    }

    void ditherAndSubfolderSwitches()
    {
        MainWindow& w = *mWindow;
        // The test supplies the menu actions itself. They must be checkable, because setChecked
        // has no effect on an action that is not.
        w.mActDither = new QAction(&w);
        w.mActDither->setCheckable(true);
        w.mActSubDir = new QAction(&w);
        w.mActSubDir->setCheckable(true);
        auto* ditherBt = w.findChild<QPushButton*>(QStringLiteral("DitherBt"));
        auto* subDirBt = w.findChild<QPushButton*>(QStringLiteral("AndSubDirBt"));
        auto* led = w.findChild<QLabel*>(QStringLiteral("Dither_Lb"));
        // The menu slot is given no state. Setting, menu action, button and indicator must all be
        // on afterwards.
        w.on_DitherMenu();
        QVERIFY(w.mSettings.Dither);
        QVERIFY(w.mActDither->isChecked());
        QVERIFY(ditherBt->isChecked());
        // QPixmap has no equality operator, so the pictures are compared as images.
        QCOMPARE(led->pixmap().toImage(), QPixmap(QStringLiteral(":/new/prefix1/Led On.png")).toImage());
        // The button slot takes the new state as its argument and must bring the menu action along
        // with it.
        w.on_DitherBt_clicked(false);
        QVERIFY(!w.mSettings.Dither);
        QVERIFY(!w.mActDither->isChecked());
        QCOMPARE(led->pixmap().toImage(), QPixmap(QStringLiteral(":/new/prefix1/Led Off.png")).toImage());
        // Sets the start value, so that the switch to on does not depend on the default.
        w.mSettings.IncludeSubDirectories = false;
        w.on_AndSubDirMenu();
        QVERIFY(w.mSettings.IncludeSubDirectories);
        QVERIFY(subDirBt->isChecked());
        QVERIFY(w.mActSubDir->isChecked());
        w.on_AndSubDirBt_clicked(false);
        QVERIFY(!w.mSettings.IncludeSubDirectories);
        QVERIFY(!subDirBt->isChecked());
        QVERIFY(!w.mActSubDir->isChecked());
    }

private:
    // Filled once by initTestCase and then only read, to open the log for checking.
    QString mLogFile;
    // Holds a window only between init and cleanup, so there is never more than one from this
    // class at a time.
    std::unique_ptr<MainWindow> mWindow;
};

// Supplies the program's entry point. The moc file after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
TARNWELL_GUI_TEST_MAIN(TstAppControlWindow)
#include "tst_app_control_window.moc"
