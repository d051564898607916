// The levels tab without workers: measurement lists made here, the level
// controls set, the levels computation run as at the end of a measuring
// pass, then the job builder asked for every file's gain; and the controls
// of the tab themselves.

#include "app/window/mainwindow.h"
#include "guitest.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMutexLocker>
#include <QSlider>
#include <QTableWidget>

#include <memory>

namespace {

// One measured file as "path|container|peak|loudness": an empty container
// for a plain file (or a piece of a cue sheet), a loudness of "-" for none,
// and "!<LUFS>" for a number the meter delivered without marking it valid.
TMeasurements Record(const QString& spec)
{
    const QStringList f = spec.split(QLatin1Char('|'));
    TMeasurements m;
    m.FilePath = f.value(0);
    m.ContainerPath = f.value(1);
    TFileMeasurements channel;
    // The first channel carries the peak given in the record. The expected rows show exactly this
    // number, so the file's peak has to be the maximum over its channels.
    channel.Peak_dBFS = f.value(2).toDouble();
    m.ChannelMeasurements << channel;
    // For a peak of -3.0 this channel gets -60.0, so reading the last channel or averaging the two
    // would show up in the table. For a peak of -1000 it stays at -1000, so a silent record is
    // silent in both channels.
    channel.Peak_dBFS = qMin(-60.0, channel.Peak_dBFS);  // the quieter channel
    m.ChannelMeasurements << channel;
    const QString loudness = f.value(3);
    // The marked number is stored but IntegratedValid is left as constructed. Such a row checks
    // that the levels code looks at the flag and not at the number alone.
    if (loudness.startsWith(QLatin1Char('!'))) {
        m.Loudness.Integrated = loudness.mid(1).toFloat();
    } else if (loudness != QStringLiteral("-")) {
        // An empty field also arrives here and becomes a valid loudness of 0.0, so a record
        // without loudness has to say "-". The value is stored as a float, which matters for the
        // tolerance used in gainTable.
        m.Loudness.Integrated = loudness.toFloat();
        m.Loudness.IntegratedValid = true;
    }
    return m;
}

// Turns the "volumes" column into numbers, one per input and in the same order. An empty string
// gives an empty list, and text that is not a number becomes 0.0.
QList<double> Numbers(const QString& list)
{
    QList<double> values;
    for (const QString& v : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << v.toDouble();
    return values;
}

} // namespace

// Runs each test function, and each data row of one, on a main window of its own, so controls,
// measurements and groups left by one case cannot reach the next. The tests fill the window's
// members directly and call its methods themselves, which is why no audio file has to exist under
// the paths used.
class TstAppControlLevels : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture: init() fills it and cleanup() destroys it, so it is set for the whole
    // of a test function but not in initTestCase().
    std::unique_ptr<MainWindow> mWindow;

    // The method, then its target (choosing "To average" puts the default
    // target in), then the domain and the boxes.
    void SetControls(int method, int domain, double target, bool correctAlways, bool noOverload)
    {
        MainWindow& w = *mWindow;
        // This has to come first, since a change of method also changes the range of VolumeEd5. A
        // target of 4.5 fits the manual method but would be clamped to 0 under a target method.
        w.ui->LevAdjMethodCmb->setCurrentIndex(method);
        w.ui->VolumeEd5->setValue(target);
        w.ui->LevAdjDomainCmb->setCurrentIndex(domain);
        w.ui->CorrPeakNoOverloadChk->setChecked(correctAlways);
        w.ui->NormNoOverloadChk->setChecked(noOverload);
        // Catches a target that was clamped, or rounded because it had more than the spin box's
        // one decimal. A failing QCOMPARE returns from this helper only; the calling test goes on,
        // though it is recorded as failed.
        QCOMPARE(w.ui->VolumeEd5->value(), target);
    }
    // Reads one table row as text. A cell without an item and a cell with empty text give the same
    // empty string, so the expected rows do not tell them apart; a row with no content joins to
    // "||||||", seven empty cells.
    QStringList Row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < mWindow->ui->LevelsTable->columnCount(); ++c) {
            const QTableWidgetItem* item = mWindow->ui->LevelsTable->item(r, c);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }

private slots:
    // Qt Test runs this once before the other functions and skips them if it fails, so no window
    // is made without a log to write to.
    void initTestCase() { QVERIFY(!OpenWindowTestLog().isEmpty()); }
    void init()
    {
        mWindow = NewTestWindow();
        QVERIFY(mWindow->mConstructed);
        // A fixed starting point for the loudness column, whatever the settings held. Rows that
        // want the column filled under "To peak" switch it on in gainTable().
        mWindow->mSettings.LoudR128 = false;
    }
    void cleanup() { mWindow.reset(); }

    // One row per case: the controls, the records of the measuring pass,
    // the table and the reference label it leaves, then the gain every
    // input of the next pass gets. Inputs are "file|disc image"; an input
    // without a record gets what the rule gives a missing one.
    void gainTable_data()
    {
        // Each row below must stream its values in the order of these columns and with the exact
        // type: a target is written -2.0, because the int -2 would not match a double column.
        // String literals are accepted for QString columns.
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("domain");
        QTest::addColumn<double>("target");
        QTest::addColumn<bool>("correctAlways");
        QTest::addColumn<bool>("noOverload");
        QTest::addColumn<bool>("loudR128");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("rows");  // "Dir|Container|File|Peak|Loudness|Gain|Corr"
        QTest::addColumn<QString>("totalPeak");
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("gainPass");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("volumes");
        QTest::addColumn<bool>("onlyMeasure");

        // Shared by many rows: the loudest peak, -1.0, is in the middle, so taking the first or
        // the last file as the reference gives a wrong gain.
        const QStringList three{"/m/a/1.wav||-3.0|-", "/m/a/2.wav||-1.0|-", "/m/a/3.wav||-6.0|-"};
        // The last three cells, loudness, gain and corrected peak, are empty because "To peak"
        // computes no loudness gain and LoudR128 is off.
        const QStringList threeRows{"/m/a||1.wav|-3.00|||", "/m/a||2.wav|-1.00|||", "/m/a||3.wav|-6.00|||"};
        const QStringList threeIn{"/m/a/1.wav|", "/m/a/2.wav|", "/m/a/3.wav|"};

        // To peak: the reference -1.0 is not above -0.5, so nothing moves
        // unless every peak is to land on the target.
        QTest::newRow("to peak, total, target above the reference")
            << 2 << 0 << -0.5 << false << false << false << three << threeRows << "-1.00" << 1 << true << threeIn
            << "0,0,0" << false;
        // With the box on, the gain is target minus reference even when that raises the level:
        // -0.5 - (-1.0) = 0.5, the same for the three files, so their relative levels are kept.
        QTest::newRow("to peak, total, correct always")
            << 2 << 0 << -0.5 << true << false << false << three << threeRows << "-1.00" << 1 << true << threeIn
            << "0.5,0.5,0.5" << false;
        // -2.0 - (-1.0) = -1. Under the total domain 3.wav comes down as well, although its own
        // peak of -6.0 is already below the target.
        QTest::newRow("to peak, total, reference above the target")
            << 2 << 0 << -2.0 << false << false << false << three << threeRows << "-1.00" << 1 << true << threeIn
            << "-1,-1,-1" << false;
        // Same controls as the "correct always" row, but the pass that only measures must leave
        // the signal alone: the gain is 0 instead of 0.5 and the job is marked as measuring only.
        QTest::newRow("to peak, measuring pass") << 2 << 0 << -0.5 << true << false << false << three << threeRows
                                                 << "-1.00" << 1 << false << threeIn << "0,0,0" << true;
        // Per file: only what is above the target comes down, to it; with
        // the box on every peak lands on it.
        QTest::newRow("to peak, per file") << 2 << 2 << -2.0 << false << false << false << three << threeRows
                                           << "-1.00" << 1 << true << threeIn << "0,-1,0" << false;
        // Each file against its own peak: -2 - (-3) = 1, -2 - (-1) = -1 and -2 - (-6) = 4. The
        // label still shows the loudest peak of the whole list.
        QTest::newRow("to peak, per file, correct always")
            << 2 << 2 << -2.0 << true << false << false << three << threeRows << "-1.00" << 1 << true << threeIn
            << "1,-1,4" << false;
        // The records arrive out of order and the table sorts them by folder, then by file. Folder
        // /m/a has the reference -2.0 and gets 1 dB, /m/b has -6.0 and gets 5 dB; the equal file
        // names check that the folder is part of the match.
        QTest::newRow("to peak, per folder")
            << 2 << 1 << -1.0 << true << false << false
            << QStringList{"/m/b/1.wav||-6.0|-", "/m/a/1.wav||-3.0|-", "/m/a/2.wav||-2.0|-"}
            << QStringList{"/m/a||1.wav|-3.00|||", "/m/a||2.wav|-2.00|||", "/m/b||1.wav|-6.00|||"} << "-2.00" << 2
            << true << QStringList{"/m/a/1.wav|", "/m/a/2.wav|", "/m/b/1.wav|"} << "1,1,5" << false;
        // Two disc images and two loose files in one folder: a group per
        // image, one for the folder's own files, which sort first.
        const QStringList images{"/cache/x/t2.wav|/m/a/x.iso|-5.0|-", "/cache/y/t1.wav|/m/a/y.iso|-6.0|-",
                                 "/m/a/z.wav||-4.0|-", "/cache/x/t1.wav|/m/a/x.iso|-3.0|-", "/m/a/b.wav||-2.0|-"};
        // The first cell is the folder the image lies in, not the cache folder its tracks were
        // extracted to. Otherwise the two images would not sort under /m/a next to the loose
        // files.
        const QStringList imageRows{"/m/a||b.wav|-2.00|||",         "/m/a||z.wav|-4.00|||",
                                    "/m/a|x.iso|t1.wav|-3.00|||",   "/m/a|x.iso|t2.wav|-5.00|||",
                                    "/m/a|y.iso|t1.wav|-6.00|||"};
        // In the order of the rows above, so the expected gains can be read against the table line
        // by line.
        const QStringList imageIn{"/m/a/b.wav|", "/m/a/z.wav|", "/cache/x/t1.wav|/m/a/x.iso",
                                  "/cache/x/t2.wav|/m/a/x.iso", "/cache/y/t1.wav|/m/a/y.iso"};
        // Target -1.0 against three references: -2.0 for the loose files gives 1, -3.0 for x.iso
        // gives 2, and -6.0 for y.iso gives 5. Grouping by folder alone would give 1 throughout.
        QTest::newRow("to peak, per folder, images") << 2 << 1 << -1.0 << true << false << false << images
                                                     << imageRows << "-2.00" << 3 << true << imageIn << "1,1,2,2,5"
                                                     << false;
        // Here each track uses its own peak, so t2.wav gets -1 - (-5) = 4 and no longer the 2 of
        // its image. The group count stays at 3, as the groups are built whatever the domain.
        QTest::newRow("to peak, per file, images") << 2 << 2 << -1.0 << true << false << false << images
                                                   << imageRows << "-2.00" << 3 << true << imageIn << "1,3,2,4,5"
                                                   << false;
        // A plain file in a folder where only an image was measured has no
        // group: the target, not the image's reference.
        QTest::newRow("to peak, per folder, only an image measured")
            << 2 << 1 << -1.0 << true << false << false << QStringList{"/cache/x/t1.wav|/m/a/x.iso|-3.0|-"}
            << QStringList{"/m/a|x.iso|t1.wav|-3.00|||"} << "-3.00" << 1 << true
            << QStringList{"/m/a/new.wav|", "/cache/x/t1.wav|/m/a/x.iso"} << "-1,2" << false;
        // The pieces of a cue sheet lie in the cache folder: one group.
        QTest::newRow("to peak, per folder, cue pieces")
            << 2 << 1 << -1.0 << true << false << false
            << QStringList{"/cache/c1/02.wav||-7.0|-", "/cache/c1/01.wav||-4.0|-"}
            << QStringList{"/cache/c1||01.wav|-4.00|||", "/cache/c1||02.wav|-7.00|||"} << "-4.00" << 1 << true
            << QStringList{"/cache/c1/01.wav|", "/cache/c1/02.wav|"} << "3,3" << false;
        // A record without a file path names nothing: its row stays empty
        // and comes last, and its peak counts nowhere.
        QTest::newRow("to peak, record without a path")
            << 2 << 0 << -2.0 << true << false << false
            << QStringList{"/m/a/2.wav||-3.0|-", "||-0.5|-", "/m/a/1.wav||-4.0|-"}
            << QStringList{"/m/a||1.wav|-4.00|||", "/m/a||2.wav|-3.00|||", "||||||"} << "-3.00" << 1 << true
            << QStringList{"/m/a/1.wav|", "/m/a/2.wav|"} << "1,1" << false;
        // Nothing measured: no row, no reference; the gain pass keeps the
        // target instead of a thousand dB.
        QTest::newRow("to peak, total, nothing measured") << 2 << 0 << -1.0 << true << false << false << QStringList()
                                                          << QStringList() << "-1000.00" << 0 << true
                                                          << QStringList{"/m/a/1.wav|"} << "-1" << false;
        // 4.wav was not measured although its neighbours were. It gets the target itself, -1,
        // which is what a peak of 0 dBFS would give, and not the gain of another file.
        QTest::newRow("to peak, per file, no record") << 2 << 2 << -1.0 << true << false << false << three
                                                      << threeRows << "-1.00" << 1 << true
                                                      << QStringList{"/m/a/4.wav|"} << "-1" << false;
        // The same fallback by folder: /m/c has no group, so the gain is the target and not one
        // taken from /m/a.
        QTest::newRow("to peak, per folder, no group") << 2 << 1 << -1.0 << true << false << false << three
                                                       << threeRows << "-1.00" << 1 << true
                                                       << QStringList{"/m/c/4.wav|"} << "-1" << false;
        // Plain subtraction would give -1 - (-1000) = 999 dB. A silent file is treated like one
        // without a record, though it keeps its row and its group.
        QTest::newRow("to peak, per file, silent record")
            << 2 << 2 << -1.0 << true << false << false << QStringList{"/m/a/1.wav||-1000|-"}
            << QStringList{"/m/a||1.wav|-1000.00|||"} << "-1000.00" << 1 << true << QStringList{"/m/a/1.wav|"}
            << "-1" << false;
        // LoudR128 fills the loudness column even under "To peak": -20.004 is shown with two
        // decimals and a missing loudness as -inf. It has no influence on the gain, which is 0
        // because the reference -2.0 is not above the target -1.0.
        QTest::newRow("to peak, loudness shown")
            << 2 << 0 << -1.0 << false << false << true << QStringList{"/m/a/1.wav||-3.0|-20.004", "/m/a/2.wav||-2|-"}
            << QStringList{"/m/a||1.wav|-3.00|-20.00||", "/m/a||2.wav|-2.00|-inf||"} << "-2.00" << 1 << true
            << QStringList{"/m/a/1.wav|", "/m/a/2.wav|"} << "0,0" << false;

        // To average at -18 LUFS: gain = target - loudness, held back by
        // "No overload" when the peak would pass 0 dBFS.
        QTest::newRow("to average, no overload, clear")
            << 3 << 0 << -18.0 << false << true << false << QStringList{"/m/a/1.wav||-4|-20"}
            << QStringList{"/m/a||1.wav|-4.00|-20.00|2.00|-2.00"} << "-2.00" << 1 << true
            << QStringList{"/m/a/1.wav|"} << "2" << false;
        // The loudness asks for -18 - (-20) = 2 dB, but that would put the peak at -1 + 2 = 1
        // dBFS. The gain is cut by the excess to 1, and the corrected peak ends at 0.00. The label
        // shows the corrected peak under this method.
        QTest::newRow("to average, no overload, held back")
            << 3 << 0 << -18.0 << false << true << false << QStringList{"/m/a/1.wav||-1|-20"}
            << QStringList{"/m/a||1.wav|-1.00|-20.00|1.00|0.00"} << "0.00" << 1 << true
            << QStringList{"/m/a/1.wav|"} << "1" << false;
        // Equal loudness and different peaks, so any difference between the two gains can come
        // only from the overload rule and its domain.
        const QStringList pair{"/m/a/1.wav||-4|-20", "/m/a/2.wav||-1|-20"};
        // 2.wav would pass 0 dBFS by 1 dB, so both files get 1 instead of 2. That leaves 1.wav at
        // -4 + 1 = -3.00 although it had room for the full gain.
        QTest::newRow("to average, total: the loudest peak holds all back")
            << 3 << 0 << -18.0 << false << true << false << pair
            << QStringList{"/m/a||1.wav|-4.00|-20.00|1.00|-3.00", "/m/a||2.wav|-1.00|-20.00|1.00|0.00"} << "0.00"
            << 1 << true << QStringList{"/m/a/1.wav|", "/m/a/2.wav|"} << "1,1" << false;
        // Each file is held back by its own peak alone: 1.wav keeps its 2 dB and 2.wav is cut to
        // 1.
        QTest::newRow("to average, per file")
            << 3 << 2 << -18.0 << false << true << false << pair
            << QStringList{"/m/a||1.wav|-4.00|-20.00|2.00|-2.00", "/m/a||2.wav|-1.00|-20.00|1.00|0.00"} << "0.00"
            << 1 << true << QStringList{"/m/a/1.wav|", "/m/a/2.wav|"} << "2,1" << false;
        // Nothing is held back, so 2.wav ends above full scale at -1 + 2 = 1.00, and the label has
        // to show that positive peak.
        QTest::newRow("to average, overload allowed")
            << 3 << 0 << -18.0 << false << false << false << pair
            << QStringList{"/m/a||1.wav|-4.00|-20.00|2.00|-2.00", "/m/a||2.wav|-1.00|-20.00|2.00|1.00"} << "1.00"
            << 1 << true << QStringList{"/m/a/1.wav|", "/m/a/2.wav|"} << "2,2" << false;
        // The loudest peak of /m/a is -4, which leaves room for 2 dB for both its files. Only
        // /m/b, with a peak of -1, is cut to 1, so a loud folder does not hold back another.
        QTest::newRow("to average, per folder")
            << 3 << 1 << -18.0 << false << true << false
            << QStringList{"/m/a/1.wav||-4|-20", "/m/b/1.wav||-1|-20", "/m/a/2.wav||-6|-20"}
            << QStringList{"/m/a||1.wav|-4.00|-20.00|2.00|-2.00", "/m/a||2.wav|-6.00|-20.00|2.00|-4.00",
                           "/m/b||1.wav|-1.00|-20.00|1.00|0.00"}
            << "0.00" << 2 << true << QStringList{"/m/a/1.wav|", "/m/a/2.wav|", "/m/b/1.wav|"} << "2,2,1" << false;
        // Halves away from zero.
        QTest::newRow("to average, eighths of a dB")
            << 3 << 0 << -18.0 << false << false << false
            << QStringList{"/m/a/1.wav||-10|-18.125", "/m/a/2.wav||-10|-17.875"}
            << QStringList{"/m/a||1.wav|-10.00|-18.13|0.13|-9.88", "/m/a||2.wav|-10.00|-17.88|-0.13|-10.13"}
            << "-9.88" << 1 << true << QStringList{"/m/a/1.wav|", "/m/a/2.wav|"} << "0.125,-0.125" << false;
        // The table already shows the planned gains and corrected peaks, while the jobs of the
        // measuring pass still get 0.
        QTest::newRow("to average, measuring pass")
            << 3 << 0 << -18.0 << false << true << false << pair
            << QStringList{"/m/a||1.wav|-4.00|-20.00|1.00|-3.00", "/m/a||2.wav|-1.00|-20.00|1.00|0.00"} << "0.00"
            << 1 << false << QStringList{"/m/a/1.wav|", "/m/a/2.wav|"} << "0,0" << true;
        // Without a valid loudness there is no gain to compute, so both files pass at 0 dB. Using
        // the unmarked -30 would ask for -18 + 30 = 12 dB. With no corrected peak to show, the
        // label reads -999.00, not the -1000.00 of an empty list.
        QTest::newRow("to average, no valid loudness")
            << 3 << 0 << -18.0 << false << true << true << QStringList{"/m/a/1.wav||-4|-", "/m/a/2.wav||-3|!-30"}
            << QStringList{"/m/a||1.wav|-4.00|-inf||", "/m/a||2.wav|-3.00|-inf||"} << "-999.00" << 1 << true
            << QStringList{"/m/a/1.wav|", "/m/a/2.wav|"} << "0,0" << false;
        // The fallback differs from that of "To peak": a file without a record gets 0 here, not
        // the target, since -18 dB would simply make it quiet.
        QTest::newRow("to average, no record") << 3 << 2 << -18.0 << false << true << false << pair
                                               << QStringList{"/m/a||1.wav|-4.00|-20.00|2.00|-2.00",
                                                              "/m/a||2.wav|-1.00|-20.00|1.00|0.00"}
                                               << "0.00" << 1 << true << QStringList{"/m/a/3.wav|"} << "0" << false;
        // A silent track beside loud ones: its loudness number (-200 here,
        // a peak 160 dB over it) must neither set the batch's reference nor
        // its folder's; the others get what they get without it.
        const QStringList withSilence{"/m/a/1.wav||-4|-20", "/m/a/2.wav||-1|-20", "/m/a/s.wav||-40|!-200"};
        // The silent track keeps its measured peak but has no loudness, gain or corrected peak.
        // The loudness cell is empty and not -inf because LoudR128 is off in these rows.
        const QStringList withSilenceRows{"/m/a||1.wav|-4.00|-20.00|1.00|-3.00",
                                          "/m/a||2.wav|-1.00|-20.00|1.00|0.00", "/m/a||s.wav|-40.00|||"};
        const QStringList withSilenceIn{"/m/a/1.wav|", "/m/a/2.wav|", "/m/a/s.wav|"};
        // Taking -200 at its word would ask for 182 dB and put the peak at 142 dBFS, and holding
        // that back would pull the other two files far down. They must get the 1 dB of the row
        // without silence.
        QTest::newRow("to average, silent track, total") << 3 << 0 << -18.0 << false << true << false << withSilence
                                                         << withSilenceRows << "0.00" << 1 << true << withSilenceIn
                                                         << "1,1,0" << false;
        // The three files share one folder, so the result has to equal that of the total domain;
        // this row goes through the folder's reference instead of the batch's.
        QTest::newRow("to average, silent track, per folder")
            << 3 << 1 << -18.0 << false << true << false << withSilence << withSilenceRows << "0.00" << 1 << true
            << withSilenceIn << "1,1,0" << false;

        // No gain pass: the value as it stands.
        QTest::newRow("manual") << 0 << 0 << 4.5 << false << false << false << QStringList() << QStringList()
                                << "-1000.00" << 0 << false << QStringList{"/m/a/1.wav|"} << "4.5" << false;
        // Neither this row nor "manual" is a gain pass, so the method alone decides here that the
        // job only measures.
        QTest::newRow("analyze without converting") << 1 << 0 << 0.0 << false << false << false << three
                                                    << threeRows << "-1.00" << 1 << false
                                                    << QStringList{"/m/a/1.wav|"} << "0" << true;
    }

    // Checks one row in two stages: first what FillLevelsTable() leaves in the table, label and
    // groups, then what FillJobLevels() makes of that state for each input. The second stage
    // depends on the first, so the order cannot be swapped.
    void gainTable()
    {
        QFETCH(int, method);
        QFETCH(int, domain);
        QFETCH(double, target);
        QFETCH(bool, correctAlways);
        QFETCH(bool, noOverload);
        QFETCH(bool, loudR128);
        QFETCH(QStringList, records);
        QFETCH(QStringList, rows);
        QFETCH(QString, totalPeak);
        QFETCH(int, groups);
        QFETCH(bool, gainPass);
        QFETCH(QStringList, inputs);
        QFETCH(QString, volumes);
        QFETCH(bool, onlyMeasure);
        MainWindow& w = *mWindow;
        // Has to be set before the table is filled, because it decides whether the loudness column
        // shows anything under "To peak".
        w.mSettings.LoudR128 = loudR128;
        SetControls(method, domain, target, correctAlways, noOverload);

        w.mMeasurements.clear();
        for (const QString& spec : records)
            w.mMeasurements << Record(spec);
        w.FillLevelsTable();

        QCOMPARE(w.ui->TotalPeakLb->text(), totalPeak);
        QCOMPARE(w.mMeasurementGroups.size(), groups);
        // Compared before the loop, so that a surplus row cannot go unnoticed and the index into
        // rows matches a row of the table.
        QCOMPARE(w.ui->LevelsTable->rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(Row(r).join(QLatin1Char('|')), rows[r]);
            // Columns 3 to 6 hold the numbers: peak, loudness, gain and corrected peak. A cell
            // without an item has no alignment to check and is passed over.
            for (int c = 3; c < 7; ++c)
                if (const QTableWidgetItem* item = w.ui->LevelsTable->item(r, c))
                    QCOMPARE(item->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        }
        if (!rows.isEmpty()) {
            // Filling the table also selects its first cell; rowSelection() relies on this when it
            // reads the labels without selecting anything first.
            QCOMPARE(w.ui->LevelsTable->currentRow(), 0);
            QCOMPARE(w.ui->LevelsTable->currentColumn(), 0);
        }

        // Set by hand in place of the running conversion. FillJobLevels() gives the computed gain
        // only with this on, while the manual value passes either way.
        w.mGainPass = gainPass;
        const QList<double> expected = Numbers(volumes);
        // Guards the indexing of expected below, and catches a row whose gains and inputs were not
        // edited together.
        QCOMPARE(expected.size(), inputs.size());
        for (int i = 0; i < inputs.size(); ++i) {
            const QStringList in = inputs[i].split(QLatin1Char('|'));
            // For a plain file the job builder is given the file's own path as its source as well.
            // For a track of an image it gets the image's path, which is what links the cached
            // file to its group.
            const bool image = !in.value(1).isEmpty();
            // A new job for each input, so a gain or flag that is not written cannot pass on the
            // value of the input before.
            TConvThread::TParams job;
            w.FillJobLevels(job, method, in[0], image ? in[1] : in[0], image);
            // The tolerance is far below float precision. It holds because the loudness values
            // used for gains, such as -20 or -18.125, are exact as floats; a value like -20.1
            // would miss it by about a millionth.
            QVERIFY2(qAbs(job.OutputVolume - expected[i]) < 1e-9,
                     qPrintable(inputs[i] + QStringLiteral(": ") + QString::number(job.OutputVolume, 'f', 6)));
            QCOMPARE(job.OnlyMeasure, onlyMeasure);
        }
    }

    // The widest file name widens its column; the log keeps the R128 lines
    // with five decimals.
    void tableLayoutAndLog()
    {
        MainWindow& w = *mWindow;
        SetControls(3, 0, -18.0, false, true);
        const QString longName = QStringLiteral("a rather long file name of a track of some album.wav");
        w.mMeasurements << Record(QStringLiteral("/m/a/") + longName + QStringLiteral("||-4|-20"));
        {
            // The lock ends with this block, so it is not held while FillLevelsTable() writes its
            // lines. Clearing drops what was logged while the window was set up.
            QMutexLocker lock(&w.mLogMutex);
            w.mLogBuffer.clear();
        }
        w.FillLevelsTable();
        // The expected width is the name's advance in the table's own font plus a tenth, cut to
        // whole pixels. It is computed here because the font differs between systems.
        const int width = int(QFontMetrics(w.ui->LevelsTable->font()).horizontalAdvance(longName) * 1.1);
        // A font that measures text as next to nothing would make the width comparison pass
        // without proving that the name widened the column.
        QVERIFY(width > 100);
        QCOMPARE(w.ui->LevelsTable->columnWidth(2), width);
        QCOMPARE(w.ui->LevelsTable->item(0, 2)->toolTip(), longName);
        QStringList log;
        {
            // Copies the buffer under the lock and searches the copy after releasing it.
            QMutexLocker lock(&w.mLogMutex);
            log = w.mLogBuffer;
        }
        const QString all = log.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("Measurement table beg")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("Measurement table size = 1")));
        QVERIFY(all.contains(QStringLiteral("[R128] Measurement item (0)")));
        QVERIFY(all.contains(QStringLiteral("Avg=-20.00000 Gain=2.00000 Target=-18.00000")));
        // Group peak is the distance from loudness to peak, -4 - (-20) = 16. Added to the target
        // it tells where the peak lands: 16 - 18 = -2. As that is below 0, nothing is held back
        // and the corrected gain stays at 2.
        QVERIFY(all.contains(QStringLiteral("[R128] Gain off=-2.00000 Group peak=16.00000")));
        QVERIFY(all.contains(QStringLiteral("Corr gain=2.00000 Corr file peak=-2.00000 No overload=1")));
        QVERIFY(all.contains(QStringLiteral("Measurement table end")));
    }

    // ---- the controls

    // Captions, ranges and what each method shows, hides and enables.
    void methodControls_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("caption");
        // In the slider's unit, tenths of a dB: 400 stands for 40.0 dB, and 0 means that a target
        // cannot lie above full scale.
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("valueShown");
        QTest::addColumn<bool>("domainShown");
        QTest::addColumn<bool>("noOverloadShown");
        QTest::addColumn<bool>("correctAlwaysShown");
        QTest::newRow("manual") << 0 << "Output file volume, dB" << 400 << true << false << false << false;
        QTest::newRow("analyze") << 1 << "Output file volume, dB" << 400 << false << false << false << false;
        QTest::newRow("to peak") << 2 << "Target peak level, dB" << 0 << true << true << false << true;
        QTest::newRow("to average") << 3 << "Target average level, dB" << 0 << true << true << true << false;
    }

    void methodControls()
    {
        QFETCH(int, method);
        QFETCH(QString, caption);
        QFETCH(int, maximum);
        QFETCH(bool, valueShown);
        QFETCH(bool, domainShown);
        QFETCH(bool, noOverloadShown);
        QFETCH(bool, correctAlwaysShown);
        MainWindow& w = *mWindow;
        // From every other method, so that nothing is left of the last one.
        for (int from = 0; from < 4; ++from) {
            // Choosing the index a combo box already has is no change and would test nothing.
            if (from == method)
                continue;
            w.ui->LevAdjMethodCmb->setCurrentIndex(from);
            w.ui->LevAdjMethodCmb->setCurrentIndex(method);
            QCOMPARE(w.mLevelNormMode, method);
            QCOMPARE(w.ui->VolumeLb5->text(), caption);
            QCOMPARE(w.ui->VolumeSlider5->minimum(), -400);
            QCOMPARE(w.ui->VolumeSlider5->maximum(), maximum);
            QCOMPARE(w.ui->VolumeEd5->minimum(), -40.0);
            QCOMPARE(w.ui->VolumeEd5->maximum(), maximum / 10.0);
            // isHidden() tells whether the widget itself was hidden. isVisible() would also be
            // false as long as the window around it is not shown. The casts give the list one
            // element type.
            for (QWidget* v : {static_cast<QWidget*>(w.ui->VolumeSlider5), static_cast<QWidget*>(w.ui->VolumeEd5),
                               static_cast<QWidget*>(w.ui->ResetVolumeBt5)})
                QCOMPARE(!v->isHidden(), valueShown);
            QVERIFY(!w.ui->LevAdjLb->isHidden());
            QVERIFY(!w.ui->LevAdjMethodCmb->isHidden());
            QCOMPARE(!w.ui->LevAdjDomainCmb->isHidden(), domainShown);
            QCOMPARE(!w.ui->NormNoOverloadChk->isHidden(), noOverloadShown);
            QCOMPARE(!w.ui->CorrPeakNoOverloadChk->isHidden(), correctAlwaysShown);
            // Coming from "To average" the box holds a negative default target, so this method has
            // to put it back to 0.
            if (method == 1)
                QCOMPARE(w.ui->VolumeEd5->value(), 0.0);
        }
    }

    // A gain above a target method's range is clamped, spin box and slider
    // alike; "To average" puts its default in each time, the reset button
    // restores it there and 0.0 elsewhere.
    void methodValues()
    {
        MainWindow& w = *mWindow;
        // Set before "To average" is chosen, since the default is read at that moment.
        w.mSettings.DefaultAvgNormLv = -23;
        w.ui->LevAdjMethodCmb->setCurrentIndex(0);
        w.ui->VolumeEd5->setValue(6.0);
        QCOMPARE(w.ui->VolumeSlider5->value(), 60);
        // The range now ends at 0, so the 6.0 set under the manual method no longer fits.
        w.ui->LevAdjMethodCmb->setCurrentIndex(2);
        QCOMPARE(w.ui->VolumeEd5->value(), 0.0);
        QCOMPARE(w.ui->VolumeSlider5->value(), 0);
        // The second round enters "To average" from "To peak" with -12.5 in the box, which shows
        // that the default replaces a value that would have been within range.
        for (int round = 0; round < 2; ++round) {
            w.ui->LevAdjMethodCmb->setCurrentIndex(3);
            QCOMPARE(w.ui->VolumeEd5->value(), -23.0);
            QCOMPARE(w.ui->VolumeSlider5->value(), -230);
            w.ui->VolumeEd5->setValue(-12.5);
            w.on_ResetVolumeBt5_pressed();
            QCOMPARE(w.ui->VolumeEd5->value(), -23.0);
            QCOMPARE(w.ui->VolumeSlider5->value(), -230);
            w.ui->VolumeEd5->setValue(-12.5);
            // Leaving "To average" keeps the value, as -12.5 is within the range of "To peak" as
            // well.
            w.ui->LevAdjMethodCmb->setCurrentIndex(2);
            QCOMPARE(w.ui->VolumeEd5->value(), -12.5);
        }
        for (int method : {0, 2}) {
            w.ui->LevAdjMethodCmb->setCurrentIndex(method);
            w.ui->VolumeEd5->setValue(-7.0);
            w.on_ResetVolumeBt5_pressed();
            QCOMPARE(w.ui->VolumeEd5->value(), 0.0);
            QCOMPARE(w.ui->VolumeSlider5->value(), 0);
        }
    }

    // "No overload" decides the domain under "To average" only.
    void domainEnabled()
    {
        MainWindow& w = *mWindow;
        w.ui->NormNoOverloadChk->setChecked(true);
        w.ui->LevAdjMethodCmb->setCurrentIndex(3);
        QVERIFY(w.ui->LevAdjDomainCmb->isEnabled());
        QVERIFY(w.ui->NormNoOverloadChk->isEnabled());
        // Without the overload rule a file's gain comes from its own loudness alone, so there is
        // no group to choose and the domain is switched off.
        w.ui->NormNoOverloadChk->setChecked(false);
        QVERIFY(!w.ui->LevAdjDomainCmb->isEnabled());
        // The box is still unchecked but hidden now, and must no longer keep the domain disabled.
        w.ui->LevAdjMethodCmb->setCurrentIndex(2);
        QVERIFY(w.ui->LevAdjDomainCmb->isEnabled());
        QVERIFY(!w.ui->CorrPeakNoOverloadChk->isHidden());
        QVERIFY(w.ui->NormNoOverloadChk->isHidden());
        // Coming back, the unchecked box counts again at once, without being clicked.
        w.ui->LevAdjMethodCmb->setCurrentIndex(3);
        QVERIFY(!w.ui->LevAdjDomainCmb->isEnabled());
        w.ui->NormNoOverloadChk->setChecked(true);
        QVERIFY(w.ui->LevAdjDomainCmb->isEnabled());
    }

    // Every value in tenths from -40.0 to 40.0 dB: the slider at ten times
    // it and back; a step is 0.1 dB, a page 1.0 dB.
    void valueAndSlider()
    {
        MainWindow& w = *mWindow;
        // The manual method is the one that offers the range up to 40.0 dB for setting; under a
        // target method the values above 0 would be clamped.
        w.ui->LevAdjMethodCmb->setCurrentIndex(0);
        QDoubleSpinBox* edit = w.ui->VolumeEd5;
        QSlider* slider = w.ui->VolumeSlider5;
        QCOMPARE(edit->decimals(), 1);
        QCOMPARE(edit->singleStep(), 0.1);
        for (int tenths = -400; tenths <= 400; ++tenths) {
            edit->setValue(tenths / 10.0);
            QCOMPARE(slider->value(), tenths);
            // Moves the slider away first. It already stands at this value, and setting it again
            // would emit no change, so the way back to the spin box would go untested.
            slider->setValue(0);
            slider->setValue(tenths);
            QCOMPARE(qRound(edit->value() * 10.0), tenths);
            QCOMPARE(edit->value(), tenths / 10.0);
        }
        // Traced in tenths: -123 plus a step of 1 is -122, minus a page of 10 is -132, and the
        // spin box's own step of 0.1 dB then brings the slider to -131.
        slider->setValue(-123);
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(edit->value(), -12.2);
        slider->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(edit->value(), -13.2);
        edit->stepUp();
        QCOMPARE(slider->value(), -131);
    }

    // The selected row's group: an image track shows its image's peak and
    // name, a plain file its folder's group and no container; without
    // groups only the peak label is cleared.
    void rowSelection()
    {
        MainWindow& w = *mWindow;
        // Domain 1 is per folder. FillLevelsTable() sorts the loose file first, so row 0 is b.wav
        // and rows 1 and 2 are the tracks of x.iso.
        SetControls(2, 1, -1.0, true, false);
        for (const char* spec : {"/m/a/b.wav||-2.0|-", "/cache/x/t1.wav|/m/a/x.iso|-3.0|-",
                                 "/cache/x/t2.wav|/m/a/x.iso|-5.0|-"})
            w.mMeasurements << Record(QString::fromLatin1(spec));
        w.FillLevelsTable();
        QCOMPARE(w.ui->AlbumPeakLb->text(), QStringLiteral("-2.00"));
        QCOMPARE(w.ui->DirStatValueLb->text(), QStringLiteral("/m/a"));
        QCOMPARE(w.ui->ISOStatValueLb->text(), QString());
        QCOMPARE(w.ui->FileNameStatLb->text(), QStringLiteral("b.wav"));
        // The selected track has a peak of -5.0, but the label has to show -3.00, the loudest of
        // its image. The folder shown is again the image's, not the cache folder.
        w.ui->LevelsTable->setCurrentCell(2, 0);
        QCOMPARE(w.ui->AlbumPeakLb->text(), QStringLiteral("-3.00"));
        QCOMPARE(w.ui->DirStatValueLb->text(), QStringLiteral("/m/a"));
        QCOMPARE(w.ui->DirStatValueLb->toolTip(), QStringLiteral("/m/a"));
        QCOMPARE(w.ui->ISOStatValueLb->text(), QStringLiteral("x.iso"));
        QCOMPARE(w.ui->ISOStatValueLb->toolTip(), QStringLiteral("x.iso"));
        QCOMPARE(w.ui->FileNameStatLb->text(), QStringLiteral("t2.wav"));
        QCOMPARE(w.ui->FileNameStatLb->toolTip(), QStringLiteral("t2.wav"));

        // The table keeps its rows while the groups are gone. Selecting row 0 then clears the peak
        // label and leaves the other labels on t2.wav, the row selected before.
        w.mMeasurementGroups.clear();
        w.ui->LevelsTable->setCurrentCell(0, 0);
        QCOMPARE(w.ui->AlbumPeakLb->text(), QString());
        QCOMPARE(w.ui->ISOStatValueLb->text(), QStringLiteral("x.iso"));
        QCOMPARE(w.ui->FileNameStatLb->text(), QStringLiteral("t2.wav"));
    }
};

// The test class is declared in a source file, so the code moc generates for it has to be included
// here, after the class is complete.
TARNWELL_GUI_TEST_MAIN(TstAppControlLevels)
#include "tst_app_control_levels.moc"
