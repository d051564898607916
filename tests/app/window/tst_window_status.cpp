// The status-bar switches: each switch's menu, the variable it writes, what
// the refresh shows and writes back; the level labels by method; which
// clicks open a menu and when none does. Menus are answered by the
// harness's answerer, with real clicks on the labels.

#include "app/window/mainwindow.h"
#include "app/window/tlabelclicked.h"
#include "guitest.h"
#include "judges.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using TWindowStep = std::function<void(MainWindow&)>;
// Checks a window after a choice; returns what is wrong, or nothing.
using TWindowCheck = std::function<QString(MainWindow&)>;

// Compares one value and returns an empty string on a match, so that All() can drop it. Both
// arguments have to deduce to the same T, so a field and its expected value must share one type,
// and that type must convert to a string through QVariant or the message loses its values.
template <typename T>
QString Expect(const char* what, const T& actual, const T& expected)
{
    if (actual == expected)
        return QString();
    // With mISOMode at 2 and 1 expected, this reads "mISOMode: got 2, expected 1". The three
    // strings go into one arg() call, so a percent sign inside a value is not taken for a
    // placeholder.
    return QStringLiteral("%1: got %2, expected %3")
        .arg(QString::fromLatin1(what), QVariant::fromValue(actual).toString(),
             QVariant::fromValue(expected).toString());
}

// Joins the failures of several Expect() calls into one message. The calls have all run by the
// time the list is built, so a row with two wrong fields reports both, and an empty result means
// that nothing failed.
QString All(const QStringList& failures)
{
    QStringList out;
    for (const QString& failure : failures)
        if (!failure.isEmpty())
            out.append(failure);
    return out.join(QStringLiteral("; "));
}

// Finds a switch by its object name, at any depth below the status bar. The result is null when no
// label has that name, and Click() dereferences its argument, so a renamed label has to be renamed
// in the name lists here too.
TLabelClicked* Label(MainWindow& window, const QString& name)
{
    return window.statusBar()->findChild<TLabelClicked*>(name);
}

// A real click: press and release of `button` in the middle of the label.
void Click(TLabelClicked* label, Qt::MouseButton button = Qt::LeftButton)
{
    // Callers queue the menu's answer before they call this, since they ask the answerer for its
    // result as soon as the click returns.
    QTest::mouseClick(label, button, Qt::KeyboardModifiers(), label->rect().center());
}

} // namespace

// QTest::addColumn() and QFETCH() carry values through Qt's meta-type system, which has to be told
// about these function types. The macro specializes a Qt template, so it must stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(TWindowStep)
Q_DECLARE_METATYPE(TWindowCheck)

class TstWindowStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // so a row starts with a new window.
    void init();
    void cleanup();

    void labels();
    // Qt Test pairs a test with its data by name: the slot with the _data suffix fills the table
    // and the slot without it runs once per row.
    void switches_data();
    void switches();
    void levelLabels_data();
    void levelLabels();
    void onlyLeftReleaseOpens_data();
    void onlyLeftReleaseOpens();
    void nothingWhileRunning_data();
    void nothingWhileRunning();
    void dismissedMenuChangesNothing();
    void levelLabelOpensLevelsTab();
    void derivations_data();
    void derivations();
    void refillingMirroredCombos();
    void gaplessChoiceReachesStore_data();
    void gaplessChoiceReachesStore();

private:
    // Owned here, created in init() and destroyed in cleanup(). Tests write straight into its
    // settings and widgets and need not restore them, because the next row gets another window.
    std::unique_ptr<MainWindow> mWindow;
};

void TstWindowStatus::initTestCase()
{
    // A failure here makes Qt Test skip the test functions altogether.
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstWindowStatus::init()
{
    mWindow = std::make_unique<MainWindow>();
    // The combos the merge and level switches mirror, filled as the
    // constructor fills them.
    mWindow->MergeOutputCmbAssignItems();
    // The fills leave two items in the merge combo and four in the method combo. The rows below
    // select from them by index or by data, so this has to come before any test body.
    mWindow->AssingLevelControlLists();
    mWindow->show();
    // The tests send mouse events and ask isVisible(), and both need a window that is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

void TstWindowStatus::cleanup()
{
    mWindow.reset();
}

void TstWindowStatus::labels()
{
    // Eleven switches after the status bar's first widgets, in order, with
    // their widths; the last four hidden until a refresh shows them.
    const QStringList names{"mpISOStereoMchLabel", "mpBitPerfectLabel",   "mpFilterModeLabel",
                            "mpMinPhaseFilterLabel", "mpTGMLabel",       "mpMergeLabel",
                            "mpLNormLabel",        "mpLNormLevelLabel",   "mpLNormOptionLabel",
                            "mpDownmixOptionLabel", "mpCDRipOptionLabel"};
    // Matched to the names by index, so a switch added to one list needs its entry at the same
    // place in the other. QWIDGETSIZE_MAX, for mpLNormOptionLabel, is Qt's value for no upper
    // limit.
    const QList<int> widths{80, 80, 100, 80, 80, 100, 80, 80, QWIDGETSIZE_MAX, 100, 80};
    const QList<TLabelClicked*> labels = mWindow->statusBar()->findChildren<TLabelClicked*>();
    // The search finds all clickable labels in the status bar, so a twelfth one fails here even if
    // its name is not in the list.
    QCOMPARE(labels.size(), names.size());
    // Starts below zero so that a first label at x = 0 still counts as further right.
    int previousX = -1;
    for (int i = 0; i < names.size(); ++i) {
        TLabelClicked* label = Label(*mWindow, names[i]);
        QVERIFY2(label, qPrintable(names[i]));
        // findChild() also looks inside nested widgets, so this makes sure that the label sits
        // directly in the status bar.
        QCOMPARE(label->parentWidget(), static_cast<QWidget*>(mWindow->statusBar()));
        // The designed width, or room for the switch's longest state.
        QVERIFY2(label->maximumWidth() == widths[i]
                     || (label->maximumWidth() > widths[i] && label->maximumWidth() == label->minimumWidth()),
                 qPrintable(names[i] + QStringLiteral(" %1").arg(label->maximumWidth())));
        // Hidden labels are left out of the order check, since a layout gives them no place and
        // their x means nothing.
        if (label->isVisible()) {
            QVERIFY2(label->x() > previousX, qPrintable(names[i]));
            previousX = label->x();
        }
    }
    // With the record's defaults: manual level, downmix off, fast ripping.
    QCOMPARE(mWindow->mpLNormLevelLabel->isVisible(), true);
    QCOMPARE(mWindow->mpLNormOptionLabel->isVisible(), false);
    QCOMPARE(mWindow->mpDownmixOptionLabel->text(), QStringLiteral("[Downmix OFF]"));
    QVERIFY(mWindow->mpDownmixOptionLabel->isVisible());
    QCOMPARE(mWindow->mpCDRipOptionLabel->text(), QStringLiteral("[Fast CD rip]"));
    QVERIFY(mWindow->mpCDRipOptionLabel->isVisible());
}

// A row is one choice from one menu. The setup puts the window into a starting state, items and
// checked describe the menu that must open from it, and text, toolTip and check describe the
// window after choosing.
void TstWindowStatus::switches_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<TWindowStep>("setup");
    QTest::addColumn<QStringList>("items");
    // A list rather than one string, because a stored value without a menu item leaves nothing
    // ticked.
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    // The switches write different variables, so a row brings its own function to compare them.
    QTest::addColumn<TWindowCheck>("check");

    // The order matches the ISO modes 1 to 4. Stereo counts 1 and multichannel 2, and "only" adds
    // 2, so "Multichannel only" is 2 + 2 = 4.
    const QStringList iso{"Stereo", "Multichannel", "Stereo only", "Multichannel only"};
    const QStringList dsp{"Bit-perfect (same samplerate+bitdepth)", "Digital audio processing"};
    const QStringList filter{"Optimized", "Non-optimized", "Non-optimized wide", "Optimized G5",
                             "Optimized G5 440 to 432 Hz trans"};
    const QStringList phase{"Linear phase filter", "Minimum phase filter"};
    const QStringList tgm{"True Gapless Mode", "Traditional Mode"};
    const QStringList merge{"Separate output files", "Merge output files + CUE"};
    const QStringList norm{"Manual level", "Analyze", "To peak", "To average"};
    // "Downmix OFF" stands for mode -1, so a menu position is one more than its mode: "Downmix 2"
    // is at position 3.
    const QStringList downmix{"Downmix OFF", "Downmix 0", "Downmix 1", "Downmix 2"};
    const QStringList rip{"Fast CD ripper", "Safe CD ripper (recommended)"};
    // For rows that start from the window as init() leaves it. Their checked column therefore
    // depends on the default settings, and a changed default shows up there.
    const TWindowStep none = [](MainWindow&) {};

    // Sets the two stored flags, then lets SetISOMode() derive mISOMode from them before the
    // refresh, so flags, mode and label agree when the menu opens.
    auto isoSettings = [](bool stereo, bool only) {
        // The values are captured by copy because the step runs long after this function has
        // returned.
        return TWindowStep([stereo, only](MainWindow& w) {
            w.mSettings.ISO1bitForceReadStereo = stereo;
            w.mSettings.ISO1bitOnlySelectedChNum = only;
            w.SetISOMode();
            w.ShowSettingsInStatus();
        });
    };
    // Checks the derived mode together with the two flags, so a choice that updates one and
    // forgets the other fails.
    auto isoCheck = [](int mode, bool stereo, bool only) {
        return TWindowCheck([=](MainWindow& w) {
            return All({Expect("mISOMode", w.mISOMode, mode),
                        Expect("ISO1bitForceReadStereo", w.mSettings.ISO1bitForceReadStereo, stereo),
                        Expect("ISO1bitOnlySelectedChNum", w.mSettings.ISO1bitOnlySelectedChNum, only)});
        });
    };
    // Starts from mode 3 with both flags set and must end at mode 2 with both cleared, so this one
    // choice has to write both flags.
    QTest::newRow("ISO: stereo only to multichannel")
        << "mpISOStereoMchLabel" << isoSettings(true, true) << iso << QStringList{"Stereo only"} << "Multichannel"
        << "[ISO Multich]"
        << "Multichannel track extraction. If no such track type inside ISO, available tracks will be extracted"
        << isoCheck(2, false, false);
    QTest::newRow("ISO: stereo to multichannel only")
        << "mpISOStereoMchLabel" << isoSettings(true, false) << iso << QStringList{"Stereo"} << "Multichannel only"
        << "[ISO Multich only]"
        << "Only multichannel track extraction. If no such track type inside ISO, available tracks will NOT be "
           "extracted"
        << isoCheck(4, false, true);
    QTest::newRow("ISO: multichannel to stereo only")
        << "mpISOStereoMchLabel" << isoSettings(false, false) << iso << QStringList{"Multichannel"} << "Stereo only"
        << "[ISO Stereo only]"
        << "Only stereo track extraction. If no such track type inside ISO, available tracks will NOT be extracted"
        << isoCheck(3, true, true);
    QTest::newRow("ISO: multichannel only to stereo")
        << "mpISOStereoMchLabel" << isoSettings(false, true) << iso << QStringList{"Multichannel only"} << "Stereo"
        << "[ISO Stereo]"
        << "Stereo track extraction. If no such track type inside ISO, available tracks will be extracted"
        << isoCheck(1, true, false);

    auto bitPerfect = [](bool value) {
        return TWindowCheck([value](MainWindow& w) {
            return Expect("DontDSPForEqualSR", w.mSettings.DontDSPForEqualSR, value);
        });
    };
    QTest::newRow("bit-perfect: on") << "mpBitPerfectLabel" << none << dsp << QStringList{dsp[1]} << dsp[0]
                                     << "[bit-perfect]" << "Bit-perfect when input and output sample rates are same"
                                     << bitPerfect(true);
    // Choosing the ticked item must leave the value true. A handler that toggled instead of
    // setting would turn it off here.
    QTest::newRow("bit-perfect: checked item again")
        << "mpBitPerfectLabel" << TWindowStep([](MainWindow& w) {
               w.mSettings.DontDSPForEqualSR = true;
               w.ShowSettingsInStatus();
           })
        << dsp << QStringList{dsp[0]} << dsp[0] << "[bit-perfect]"
        << "Bit-perfect when input and output sample rates are same" << bitPerfect(true);
    QTest::newRow("bit-perfect: off")
        << "mpBitPerfectLabel" << TWindowStep([](MainWindow& w) {
               w.mSettings.DontDSPForEqualSR = true;
               w.ShowSettingsInStatus();
           })
        << dsp << QStringList{dsp[0]} << dsp[1] << "[process]" << "Always process audio" << bitPerfect(false);

    // The value is the item's position in the filter menu, 0 for "Optimized" up to 4 for the
    // transposing one.
    auto filterType = [](int value) {
        return TWindowCheck([value](MainWindow& w) {
            return Expect("FilterBandType", w.mSettings.FilterBandType, value);
        });
    };
    auto filterSetup = [](int value) {
        return TWindowStep([value](MainWindow& w) {
            w.mSettings.FilterBandType = value;
            w.ShowSettingsInStatus();
        });
    };
    // The menu covers 0 to 4, so 7 matches no item and the checked list is empty. Choosing
    // "Non-optimized" must still replace it with 1.
    QTest::newRow("filter: 7 shows optimized, nothing checked")
        << "mpFilterModeLabel" << filterSetup(7) << filter << QStringList{} << "Non-optimized"
        << "[Non-optimized]" << "Non-optimized resampling filter (not recommended)" << filterType(1);
    QTest::newRow("filter: wide") << "mpFilterModeLabel" << none << filter << QStringList{"Optimized"}
                                  << "Non-optimized wide" << "[Non-optimized wide]"
                                  << "Non-optimized wide resampling filter (not recommended)" << filterType(2);
    QTest::newRow("filter: G5") << "mpFilterModeLabel" << none << filter << QStringList{"Optimized"}
                                << "Optimized G5" << "[Optimized G5]"
                                << "Optimized G5 resampling filter (shorter ringing, slower)" << filterType(3);
    // The menu item ends in "trans" while the label spells out "transpose", so the two texts are
    // kept separately and can't be derived from each other.
    QTest::newRow("filter: G5 transpose")
        << "mpFilterModeLabel" << filterSetup(3) << filter << QStringList{"Optimized G5"}
        << "Optimized G5 440 to 432 Hz trans" << "[Optimized G5 440 to 432 Hz transpose]"
        << "Optimized G5 resampling filter with transposition 440 to 432 Hz (slower)" << filterType(4);
    QTest::newRow("filter: back to optimized")
        << "mpFilterModeLabel" << filterSetup(4) << filter << QStringList{"Optimized G5 440 to 432 Hz trans"}
        << "Optimized" << "[Optimized]" << "Optimized resampling filter (recommended)" << filterType(0);

    QTest::newRow("phase: minimum")
        << "mpMinPhaseFilterLabel" << none << phase << QStringList{"Linear phase filter"} << "Minimum phase filter"
        << "[min phase]" << "Minimum phase filter (choose, that you like more by sound)"
        << TWindowCheck([](MainWindow& w) { return Expect("MinPhaseFilter", w.mSettings.MinPhaseFilter, true); });
    QTest::newRow("phase: linear")
        << "mpMinPhaseFilterLabel" << TWindowStep([](MainWindow& w) {
               w.mSettings.MinPhaseFilter = true;
               w.ShowSettingsInStatus();
           })
        << phase << QStringList{"Minimum phase filter"} << "Linear phase filter" << "[lin phase]"
        << "Linear phase filter (choose, that you like more by sound)"
        << TWindowCheck([](MainWindow& w) { return Expect("MinPhaseFilter", w.mSettings.MinPhaseFilter, false); });

    // The gapless choice lands in its check box, which the refresh reads.
    auto gapless = [](bool value) {
        // Compares the mode variable with the check box, so a choice that sets the variable but
        // leaves the box behind is caught.
        return TWindowCheck([value](MainWindow& w) {
            return All({Expect("mGaplessMode", w.mGaplessMode, value),
                        Expect("GaplessAlbChk", w.ui->GaplessAlbChk->isChecked(), value)});
        });
    };
    QTest::newRow("gapless: on") << "mpTGMLabel" << none << tgm << QStringList{"Traditional Mode"}
                                 << "True Gapless Mode" << "[Gapless]"
                                 << "True Gapless conversion mode. Files are processed sequentially" << gapless(true);
    QTest::newRow("gapless: off") << "mpTGMLabel" << TWindowStep([](MainWindow& w) {
        // click() flips the box as a user would and sends its signals. It turns gapless on because
        // the box starts unchecked.
        w.ui->GaplessAlbChk->click();
    }) << tgm << QStringList{"True Gapless Mode"}
                                  << "Traditional Mode" << "[Traditional]" << "Traditional conversion mode"
                                  << gapless(false);

    // Reads the combo's item data and not its index, so the check holds on to the value that the
    // item stands for.
    auto mergeCheck = [](int value) {
        return TWindowCheck([value](MainWindow& w) {
            return All({Expect("mMergeMode", w.mMergeMode, value),
                        Expect("MergeOutputCmb", w.ui->MergeOutputCmb->currentData().toInt(), value)});
        });
    };
    QTest::newRow("merge: one file") << "mpMergeLabel" << none << merge << QStringList{"Separate output files"}
                                     << "Merge output files + CUE" << "[1 FILE+CUE]"
                                     << "Merge output files in big one + CUE sheet. Files are processed sequentially"
                                     << mergeCheck(1);
    QTest::newRow("merge: separate") << "mpMergeLabel" << TWindowStep([](MainWindow& w) {
        // No refresh call is needed after this, because the switch follows the combo's change, as
        // refillingMirroredCombos() also shows.
        w.ui->MergeOutputCmb->setCurrentIndex(1);
    }) << merge << QStringList{"Merge output files + CUE"}
                                     << "Separate output files" << "[Separate out]" << "Separate output files"
                                     << mergeCheck(0);

    // The two extra labels depend on the method: analyze (1) shows neither, manual (0) shows the
    // level, and peak (2) and average (3) show both.
    auto normCheck = [](int value, bool level, bool option) {
        return TWindowCheck([=](MainWindow& w) {
            return All({Expect("mLevelNormMode", w.mLevelNormMode, value),
                        Expect("LevAdjMethodCmb", w.ui->LevAdjMethodCmb->currentData().toInt(), value),
                        Expect("level label shown", !w.mpLNormLevelLabel->isHidden(), level),
                        Expect("option label shown", !w.mpLNormOptionLabel->isHidden(), option)});
        });
    };
    QTest::newRow("level: analyze") << "mpLNormLabel" << none << norm << QStringList{"Manual level"} << "Analyze"
                                    << "[Analyze]" << "Analyze output files" << normCheck(1, false, false);
    // The text has no closing bracket because it runs on through the next two labels. The bracket
    // comes at the end of the option label.
    QTest::newRow("level: to peak") << "mpLNormLabel" << none << norm << QStringList{"Manual level"} << "To peak"
                                    << "[Peak Level" << "Peak level normalization of output files"
                                    << normCheck(2, true, true);
    QTest::newRow("level: to average") << "mpLNormLabel" << none << norm << QStringList{"Manual level"}
                                       << "To average" << "[Avg Level" << "Average level normalization of output files"
                                       << normCheck(3, true, true);
    QTest::newRow("level: back to manual") << "mpLNormLabel" << TWindowStep([](MainWindow& w) {
        // Starting on peak has both extra labels showing, so going back to manual has to hide the
        // option label again.
        w.ui->LevAdjMethodCmb->setCurrentIndex(2);
    }) << norm << QStringList{"To peak"}
                                           << "Manual level" << "[Manual Level]" << "Manual level adjustment"
                                           << normCheck(0, true, false);

    // SetDownmixMode() turns the flag and the stored mode into mDownmixMode, and has to run before
    // the refresh for the menu to open on the state being set up.
    auto downmixSetup = [](bool on, int mode) {
        return TWindowStep([=](MainWindow& w) {
            w.mSettings.DownMix = on;
            w.mSettings.DownMixMode = mode;
            w.SetDownmixMode();
            w.ShowSettingsInStatus();
        });
    };
    // Takes the effective mode and the stored one separately, because they differ while downmix is
    // off.
    auto downmixCheck = [](int mode, bool on, int stored) {
        return TWindowCheck([=](MainWindow& w) {
            return All({Expect("mDownmixMode", w.mDownmixMode, mode), Expect("DownMix", w.mSettings.DownMix, on),
                        Expect("DownMixMode", w.mSettings.DownMixMode, stored)});
        });
    };
    QTest::newRow("downmix: off to 2") << "mpDownmixOptionLabel" << downmixSetup(false, 0) << downmix
                                       << QStringList{"Downmix OFF"} << "Downmix 2" << "[Downmix 2]"
                                       << "Downmix mode 2 [5.0/5.1 to 2.0]" << downmixCheck(2, true, 2);
    // Turning downmix off gives the effective mode -1 but leaves DownMixMode at 1, so the earlier
    // choice is still in the settings.
    QTest::newRow("downmix: 1 to off keeps the mode")
        << "mpDownmixOptionLabel" << downmixSetup(true, 1) << downmix << QStringList{"Downmix 1"} << "Downmix OFF"
        << "[Downmix OFF]" << "Downmix off" << downmixCheck(-1, false, 1);
    QTest::newRow("downmix: 2 to 0") << "mpDownmixOptionLabel" << downmixSetup(true, 2) << downmix
                                     << QStringList{"Downmix 2"} << "Downmix 0" << "[Downmix 0]"
                                     << "Downmix mode 0 [5.0/5.1 to 2.0]" << downmixCheck(0, true, 0);
    QTest::newRow("downmix: 0 to 1") << "mpDownmixOptionLabel" << downmixSetup(true, 0) << downmix
                                     << QStringList{"Downmix 0"} << "Downmix 1" << "[Downmix 1]"
                                     << "Downmix mode 1 [5.0/5.1 to 2.0]" << downmixCheck(1, true, 1);

    auto ripCheck = [](bool fast) {
        return TWindowCheck([fast](MainWindow& w) { return Expect("FastCDRipper", w.mSettings.FastCDRipper, fast); });
    };
    QTest::newRow("CD rip: safe") << "mpCDRipOptionLabel" << none << rip << QStringList{"Fast CD ripper"}
                                  << "Safe CD ripper (recommended)" << "[Safe CD rip]" << "Safe CD rip"
                                  << ripCheck(false);
    // As with bit-perfect, choosing the ticked item must keep the value and not toggle it.
    QTest::newRow("CD rip: fast checked again") << "mpCDRipOptionLabel" << none << rip << QStringList{"Fast CD ripper"}
                                                << "Fast CD ripper" << "[Fast CD rip]" << "Fast CD rip" << ripCheck(true);
}

void TstWindowStatus::switches()
{
    QFETCH(QString, label);
    QFETCH(TWindowStep, setup);
    QFETCH(QStringList, items);
    QFETCH(QStringList, checked);
    QFETCH(QString, choose);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(TWindowCheck, check);

    MainWindow& window = *mWindow;
    // Has to come before the click, since the menu's tick shows the state at the moment it opens.
    setup(window);
    TLabelClicked* target = Label(window, label);
    QVERIFY(target);
    {
        TModalAnswerer answerer;
        answerer.AnswerMenu(choose);
        Click(target);
        QVERIFY(answerer.Done());
        // One click must open exactly one menu. A second menu or dialog would appear here as
        // another entry.
        QCOMPARE(answerer.Seen().size(), 1);
        QCOMPARE(answerer.Seen().first().kind, QStringLiteral("menu"));
        // The answerer reports a menu as its item texts joined by newlines, so this compares the
        // items and their order in one step.
        QCOMPARE(answerer.Seen().first().text.split(QLatin1Char('\n')), items);
        QCOMPARE(answerer.Seen().first().checked, checked);
    }
    // Nothing here refreshes the window, so the new text and tool tip prove that the choice itself
    // led to a refresh.
    QCOMPARE(target->text(), text);
    QCOMPARE(target->toolTip(), toolTip);
    const QString failure = check(window);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TstWindowStatus::levelLabels_data()
{
    QTest::addColumn<int>("method");
    // In tenths of a decibel: -35 must read "-3.5 dB" and -230 must read "-23.0 dB".
    QTest::addColumn<int>("slider");
    // An index into the domain combo: 0 shows as "Total", 1 as "Per directory" and 2 as "Per
    // file".
    QTest::addColumn<int>("domain");
    // Peak and average have a no-overload box of their own. The peak and average rows set the two
    // boxes to opposite values, so a label that reads the wrong box fails.
    QTest::addColumn<bool>("peakOption");
    QTest::addColumn<bool>("averageOption");
    QTest::addColumn<QString>("methodText");
    QTest::addColumn<QString>("levelText");    // empty: hidden
    QTest::addColumn<QString>("optionText");   // empty: hidden

    const QString peakOption = QStringLiteral("CorrPeakNoOverloadChk");
    const QString averageOption = QStringLiteral("NormNoOverloadChk");
    QTest::newRow("manual at 0") << 0 << 0 << 0 << false << false << "[Manual Level]" << "0.0 dB]" << QString();
    QTest::newRow("manual at -3.5") << 0 << -35 << 0 << false << false << "[Manual Level]" << "-3.5 dB]" << QString();
    // Positive levels are shown without a plus sign. Both boxes are on, and the option label must
    // stay hidden all the same.
    QTest::newRow("manual at +12.0") << 0 << 120 << 0 << true << true << "[Manual Level]" << "12.0 dB]" << QString();
    // Analyze changes no level, so neither extra label may show, even with both boxes checked.
    QTest::newRow("analyze") << 1 << 0 << 0 << true << true << "[Analyze]" << QString() << QString();
    QTest::newRow("peak, option on") << 2 << -10 << 0 << true << false << "[Peak Level" << "-1.0 dB"
                                     << " | Total | " + peakOption + "]";
    // -3 is -0.3 dB, a value whose whole part is zero, so the minus sign would be lost if the text
    // were put together from a whole part and a remainder.
    QTest::newRow("peak, option off, per file") << 2 << -3 << 2 << false << true << "[Peak Level" << "-0.3 dB"
                                                << QStringLiteral(" | Per file]");
    QTest::newRow("average, option on, per directory") << 3 << -230 << 1 << false << true << "[Avg Level"
                                                       << "-23.0 dB" << " | Per directory | " + averageOption + "]";
    QTest::newRow("average, option off") << 3 << -180 << 0 << true << false << "[Avg Level" << "-18.0 dB"
                                         << QStringLiteral(" | Total]");
}

void TstWindowStatus::levelLabels()
{
    QFETCH(int, method);
    QFETCH(int, slider);
    QFETCH(int, domain);
    QFETCH(bool, peakOption);
    QFETCH(bool, averageOption);
    QFETCH(QString, methodText);
    QFETCH(QString, levelText);
    QFETCH(QString, optionText);

    MainWindow& window = *mWindow;
    // The option texts name the boxes, so the expected texts do not depend
    // on the form's wording.
    window.ui->CorrPeakNoOverloadChk->setText(QStringLiteral("CorrPeakNoOverloadChk"));
    window.ui->NormNoOverloadChk->setText(QStringLiteral("NormNoOverloadChk"));
    // Looks the method up by its data, so the rows keep working if the combo's items change
    // places.
    window.ui->LevAdjMethodCmb->setCurrentIndex(window.ui->LevAdjMethodCmb->findData(method));
    window.ui->LevAdjDomainCmb->setCurrentIndex(domain);
    window.ui->CorrPeakNoOverloadChk->setChecked(peakOption);
    window.ui->NormNoOverloadChk->setChecked(averageOption);
    window.ui->VolumeSlider5->setValue(slider);
    // A Qt slider clamps a value outside its range without a word. Reading it back shows such a
    // row as a slider problem and not as a wrong label text.
    QCOMPARE(window.ui->VolumeSlider5->value(), slider);
    // Needed because setText() on a check box sends no signal that could bring the new wording
    // into the labels.
    window.ShowSettingsInStatus();

    QCOMPARE(window.mpLNormLabel->text(), methodText);
    // An empty expected text means a hidden label, and its text is then not compared, so it may
    // still hold something from an earlier state.
    QCOMPARE(!window.mpLNormLevelLabel->isHidden(), !levelText.isEmpty());
    if (!levelText.isEmpty())
        QCOMPARE(window.mpLNormLevelLabel->text(), levelText);
    QCOMPARE(!window.mpLNormOptionLabel->isHidden(), !optionText.isEmpty());
    if (!optionText.isEmpty())
        QCOMPARE(window.mpLNormOptionLabel->text(), optionText);
}

void TstWindowStatus::onlyLeftReleaseOpens_data()
{
    // Stored as a plain int and turned back into Qt::MouseButton at the click.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
    QTest::newRow("middle") << int(Qt::MiddleButton) << false;
}

void TstWindowStatus::onlyLeftReleaseOpens()
{
    QFETCH(int, button);
    QFETCH(bool, opens);
    MainWindow& window = *mWindow;
    window.mSettings.FastCDRipper = true;
    window.ShowSettingsInStatus();
    // Every switch: a menu only for the left button; the answerer fails
    // the test on any menu it does not expect.
    const QStringList switches{"mpISOStereoMchLabel", "mpBitPerfectLabel", "mpFilterModeLabel",
                               "mpMinPhaseFilterLabel", "mpTGMLabel", "mpMergeLabel",
                               "mpLNormLabel", "mpDownmixOptionLabel", "mpCDRipOptionLabel"};
    // One answerer spans the whole loop, so a menu that opens for the wrong button is noticed
    // whichever switch it came from.
    TModalAnswerer answerer;
    for (const QString& name : switches) {
        if (opens)
            answerer.AnswerMenu(QString());
        // The list has nine of the eleven labels. The level and option labels are missing because
        // they lead to a tab and not to a menu.
        Click(Label(window, name), Qt::MouseButton(button));
    }
    QVERIFY(answerer.Done());
    // Nine menus for the left button and none for the others.
    QCOMPARE(answerer.Seen().size(), opens ? switches.size() : 0);
}

void TstWindowStatus::nothingWhileRunning_data()
{
    QTest::addColumn<bool>("running");
    // The control row: the same clicks do open menus here, so the silence in the other row comes
    // from the running flag.
    QTest::newRow("idle") << false;
    QTest::newRow("batch running") << true;
}

void TstWindowStatus::nothingWhileRunning()
{
    QFETCH(bool, running);
    MainWindow& window = *mWindow;
    // Starts on the first tab, so that a click on the level label has a visible effect.
    window.ui->FileAndInfoTab->setCurrentIndex(0);
    // Sets the flag directly. No batch is started, so the test covers what the clicks do with the
    // flag and nothing else.
    window.mConvertRunning = running;
    const QStringList switches{"mpISOStereoMchLabel", "mpBitPerfectLabel", "mpFilterModeLabel",
                               "mpMinPhaseFilterLabel", "mpTGMLabel", "mpMergeLabel",
                               "mpLNormLabel", "mpDownmixOptionLabel", "mpCDRipOptionLabel"};
    {
        TModalAnswerer answerer;
        for (const QString& name : switches) {
            if (!running)
                answerer.AnswerMenu(QString());
            Click(Label(window, name));
        }
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().size(), running ? 0 : switches.size());
    }
    // This label opens a tab, so no answer is queued for it. It is showing because the default
    // method is manual.
    Click(window.mpLNormLevelLabel);
    const int levels = MainWindow::SearchTabByName(window.ui->FileAndInfoTab, window.mLevelsTabName);
    // The levels tab must exist and must not be the first one, or staying on tab 0 and moving to
    // it could not be told apart below.
    QVERIFY(levels > 0);
    QCOMPARE(window.ui->FileAndInfoTab->currentIndex(), running ? 0 : levels);
}

void TstWindowStatus::dismissedMenuChangesNothing()
{
    MainWindow& window = *mWindow;
    // The opposite of the default, so a dismissed menu that put the default back would be noticed.
    window.mSettings.DontDSPForEqualSR = true;
    window.ShowSettingsInStatus();
    // A marker that no refresh would write. If it survives the click, the label was not refreshed.
    window.mpBitPerfectLabel->setText(QStringLiteral("untouched"));
    TModalAnswerer answerer;
    answerer.AnswerMenu(QString());
    Click(window.mpBitPerfectLabel);
    QVERIFY(answerer.Done());
    QCOMPARE(window.mSettings.DontDSPForEqualSR, true);
    // No refresh either.
    QCOMPARE(window.mpBitPerfectLabel->text(), QStringLiteral("untouched"));
}

void TstWindowStatus::levelLabelOpensLevelsTab()
{
    MainWindow& window = *mWindow;
    // Peak is one of the two methods that show both labels. With manual the option label would be
    // hidden and could not be clicked.
    window.ui->LevAdjMethodCmb->setCurrentIndex(window.ui->LevAdjMethodCmb->findData(2));
    window.ShowSettingsInStatus();
    const int levels = MainWindow::SearchTabByName(window.ui->FileAndInfoTab, window.mLevelsTabName);
    QVERIFY(levels > 0);
    for (TLabelClicked* label : {window.mpLNormLevelLabel, window.mpLNormOptionLabel}) {
        // Goes back to the first tab before each click, so the second label cannot pass on the
        // first one's result.
        window.ui->FileAndInfoTab->setCurrentIndex(0);
        QVERIFY(label->isVisible());
        Click(label);
        QCOMPARE(window.ui->FileAndInfoTab->currentIndex(), levels);
    }
}

void TstWindowStatus::derivations_data()
{
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<bool>("only");
    QTest::addColumn<int>("isoMode");
    QTest::addColumn<bool>("downMix");
    // The stored value, as opposed to the effective mode in the next column.
    QTest::addColumn<int>("downMixMode");
    QTest::addColumn<int>("downmix");
    // The stored mode 2 must not come through while downmix is off: the result is -1.
    QTest::newRow("stereo, off") << true << false << 1 << false << 2 << -1;
    QTest::newRow("multichannel, mode 0") << false << false << 2 << true << 0 << 0;
    QTest::newRow("stereo only, mode 1") << true << true << 3 << true << 1 << 1;
    QTest::newRow("multichannel only, mode 2") << false << true << 4 << true << 2 << 2;
    // Stored modes outside 0 to 2 fall back to 0 while downmix is on. This row tries one above the
    // range and the next one below it.
    QTest::newRow("mode 7 counts as 0") << true << false << 1 << true << 7 << 0;
    QTest::newRow("mode -3 counts as 0") << true << false << 1 << true << -3 << 0;
}

void TstWindowStatus::derivations()
{
    QFETCH(bool, stereo);
    QFETCH(bool, only);
    QFETCH(int, isoMode);
    QFETCH(bool, downMix);
    QFETCH(int, downMixMode);
    QFETCH(int, downmix);
    MainWindow& window = *mWindow;
    window.mSettings.ISO1bitForceReadStereo = stereo;
    window.mSettings.ISO1bitOnlySelectedChNum = only;
    window.mSettings.DownMix = downMix;
    window.mSettings.DownMixMode = downMixMode;
    // The function both returns the mode and stores it in the member, so the two are compared
    // separately. No refresh runs in between, which means the settings alone must be enough.
    QCOMPARE(window.SetISOMode(), isoMode);
    QCOMPARE(window.mISOMode, isoMode);
    QCOMPARE(window.SetDownmixMode(), downmix);
    QCOMPARE(window.mDownmixMode, downmix);
}

void TstWindowStatus::refillingMirroredCombos()
{
    // Filling the combos again empties them first; the switches follow the
    // refilled combos and the refresh does not chase their emptying.
    MainWindow& window = *mWindow;
    // Moves both combos off their first item, so that the return to it after the refill is a real
    // change.
    window.ui->MergeOutputCmb->setCurrentIndex(1);
    window.ui->LevAdjMethodCmb->setCurrentIndex(window.ui->LevAdjMethodCmb->findData(2));
    QCOMPARE(window.mpMergeLabel->text(), QStringLiteral("[1 FILE+CUE]"));
    QCOMPARE(window.mpLNormLabel->text(), QStringLiteral("[Peak Level"));
    window.MergeOutputCmbAssignItems();
    window.AssingLevelControlLists();
    // Two and four items prove that the old ones were removed. A refill that just appended would
    // give four and eight.
    QCOMPARE(window.ui->MergeOutputCmb->count(), 2);
    QCOMPARE(window.ui->LevAdjMethodCmb->count(), 4);
    // A refilled combo starts at its first item.
    QCOMPARE(window.ui->MergeOutputCmb->currentIndex(), 0);
    QCOMPARE(window.ui->LevAdjMethodCmb->currentIndex(), 0);
    // The mode variables must go back with the combos, here from 1 to 0 for merge and from 2 to 0
    // for level, without a call to the refresh.
    QCOMPARE(window.mMergeMode, 0);
    QCOMPARE(window.mLevelNormMode, 0);
    QCOMPARE(window.mpMergeLabel->text(), QStringLiteral("[Separate out]"));
    QCOMPARE(window.mpLNormLabel->text(), QStringLiteral("[Manual Level]"));
}

void TstWindowStatus::gaplessChoiceReachesStore_data()
{
    // The opposite of the choice in both rows, so the stored value has to come from the menu and
    // not from the starting state.
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("stored");
    QTest::newRow("True Gapless Mode") << false << QStringLiteral("True Gapless Mode") << QStringLiteral("1");
    QTest::newRow("Traditional Mode") << true << QStringLiteral("Traditional Mode") << QStringLiteral("0");
}

void TstWindowStatus::gaplessChoiceReachesStore()
{
    QFETCH(bool, startOn);
    QFETCH(QString, choose);
    QFETCH(QString, stored);
    MainWindow& w = *mWindow;
    if (startOn)
        w.ui->GaplessAlbChk->click();
    // Makes sure that the click above led to the wanted start, since click() flips the box and
    // does not set it.
    QCOMPARE(w.ui->GaplessAlbChk->isChecked(), startOn);
    {
        TModalAnswerer answerer;
        answerer.AnswerMenu(choose);
        Click(Label(w, QStringLiteral("mpTGMLabel")));
        QVERIFY(answerer.Done());
    }
    // The directory and the file in it are removed when this goes out of scope, so the test leaves
    // nothing behind.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("store.ini"));
    QVERIFY(w.WriteSettings(ini));
    // Read back by Python's own INI reader.
    const judges::TRun judged = judges::RunPython(QStringLiteral("import configparser, sys\n"
                                                                 "c = configparser.RawConfigParser()\n"
                                                                 "c.optionxform = str\n"
                                                                 "c.read(sys.argv[1], encoding='utf-8')\n"
                                                                 "print(c['Main%20Settings']['TrueGaplessConversion'])\n"),
                                                  {ini});
    // The script keeps the case of the keys, which configparser would otherwise turn to lower
    // case, and reads values raw, so percent signs stay as they are. The section name has its
    // space written as %20. A missing section or key raises an error in Python and fails the run
    // here.
    QVERIFY2(judged.Ok(), qPrintable(judged.Failure()));
    // trimmed() takes off the line end that print() adds.
    QCOMPARE(QString::fromUtf8(judged.Out).trimmed(), stored);
}

// The test class has Q_OBJECT and is defined in this .cpp, so the moc output has to be included
// here, after the class.
TARNWELL_GUI_TEST_MAIN(TstWindowStatus)
#include "tst_window_status.moc"
