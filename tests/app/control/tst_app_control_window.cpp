// The window's run controls as far as they are built: the combo fillers,
// the output choices with their menus, the bit-depth captions through the
// window, the level value pair, the obsolete-file queues with their retry
// timer, and a cache clean-up that deletes nothing of anybody's.

#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

QString Make(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("decoy");
    return path;
}

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QList<int> Codes(const QComboBox* combo)
{
    QList<int> codes;
    for (int i = 0; i < combo->count(); ++i)
        codes << combo->itemData(i).toInt();
    return codes;
}

} // namespace

class TstAppControlWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }
    void init() { mWindow = std::make_unique<MainWindow>(); }
    void cleanup() { mWindow.reset(); }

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
        QCOMPARE(merge->count(), 2);
        QCOMPARE(method->count(), 4);
        QCOMPARE(domain->count(), 3);
    }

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
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        QTest::newRow("32 float") << "32 bit float" << true << 32 << true;
        QTest::newRow("24") << "24 bit" << true << 24 << false;
        QTest::newRow("as input") << "as input " << true << 0 << false;
        QTest::newRow("no match") << "loud" << false << -1 << false;
    }
    void bitDepthCaptions()
    {
        QFETCH(QString, caption);
        QFETCH(bool, result);
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        int gotBits = 99;
        bool gotFloat = !isFloat;
        QCOMPARE(mWindow->DecodeBitDepth(gotBits, gotFloat, caption), result);
        QCOMPARE(gotBits, bits);
        if (result && bits > 0)
            QCOMPARE(mWindow->EncodeBitDepth(gotBits, gotFloat), caption);
    }

    // Each format offers its rates and depths, "as input " last, and the
    // positions carry over from one format to the next.
    void outputChoices_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("bitPos");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("rateCount");
        QTest::addColumn<QStringList>("bits");
        QTest::addColumn<int>("expectedBitPos");
        const QString in = QStringLiteral("as input ");
        const QStringList full{"16 bit", "24 bit", "32 bit", "32 bit float", "64 bit", "64 bit float", in};
        QTest::newRow("dsf") << "WAV" << 0 << "DSF" << 6 << QStringList{"1 bit", in} << 0;
        QTest::newRow("wav 64 bit to flac") << "WAV" << 4 << "FLAC" << 9
                                            << QStringList{"16 bit", "24 bit", "32 bit", in} << 0;
        QTest::newRow("flac 32 bit to aiff") << "FLAC" << 2 << "AIFF" << 13 << full << 2;
        QTest::newRow("flac as input to wav") << "FLAC" << 3 << "WAV" << 13 << full << 3;
        QTest::newRow("rf64") << "DSF" << 0 << "RF64" << 13 << full << 0;
    }
    void outputChoices()
    {
        QFETCH(QString, from);
        QFETCH(int, bitPos);
        QFETCH(QString, to);
        QFETCH(int, rateCount);
        QFETCH(QStringList, bits);
        QFETCH(int, expectedBitPos);
        MainWindow& w = *mWindow;
        w.mMenuBitDepth = new QMenu(&w);
        w.mMenuRate = new QMenu(&w);
        w.LoadAddOutExtentions(false, QString(), QString());
        auto* format = w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"));
        auto* bit = w.findChild<QComboBox*>(QStringLiteral("OutBitCmb"));
        auto* rate = w.findChild<QComboBox*>(QStringLiteral("FreqDiskrCmb"));
        format->setCurrentIndex(format->findText(from));
        bit->setCurrentIndex(bitPos);
        format->setCurrentIndex(format->findText(to));
        QCOMPARE(w.mSettings.OutFormatIndex, format->findText(to));
        QCOMPARE(rate->count(), rateCount);
        QCOMPARE(rate->itemText(rateCount - 1), QStringLiteral("as input "));
        QCOMPARE(Items(bit), bits);
        QCOMPARE(bit->currentIndex(), expectedBitPos);
        QCOMPARE(w.mSettings.BitDepthIndex, expectedBitPos);
        // The menus mirror the combos, one exclusive group each, the current
        // item checked.
        QCOMPARE(w.mMenuBitDepth->actions().size(), bit->count());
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
        w.LoadAddOutExtentions(false, QString(), QString());
        auto* format = w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"));
        auto* bit = w.findChild<QComboBox*>(QStringLiteral("OutBitCmb"));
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
    }

    // Every value from -40.0 to 40.0 dB in steps of 0.1: the slider shows
    // ten times it, and neither widget sends the other back a second change.
    void volumePairFollowsWithoutLoop()
    {
        MainWindow& w = *mWindow;
        auto* edit = w.findChild<QDoubleSpinBox*>(QStringLiteral("VolumeEd5"));
        auto* slider = w.findChild<QSlider*>(QStringLiteral("VolumeSlider5"));
        edit->setRange(-40.0, 40.0);
        slider->setRange(-400, 400);
        QSignalSpy editChanges(edit, &QDoubleSpinBox::valueChanged);
        QSignalSpy sliderChanges(slider, &QSlider::valueChanged);
        for (int tenths = -400; tenths <= 400; ++tenths) {
            if (tenths == qRound(edit->value() * 10.0))
                continue;
            editChanges.clear();
            sliderChanges.clear();
            edit->setValue(tenths / 10.0);
            QCOMPARE(slider->value(), tenths);
            QCOMPARE(qRound(edit->value() * 10.0), tenths);
            QCOMPARE(editChanges.size(), 1);
            QCOMPARE(sliderChanges.size(), 1);
        }
        editChanges.clear();
        slider->setValue(-123);
        QCOMPARE(edit->value(), -12.3);
        QCOMPARE(editChanges.size(), 1);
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
        method->setCurrentIndex(0);
        edit->setValue(6.0);
        QCOMPARE(slider->value(), 60);
        method->setCurrentIndex(2);
        QCOMPARE(w.mLevelNormMode, 2);
        QCOMPARE(edit->value(), 0.0);
        QCOMPARE(slider->value(), 0);
        QCOMPARE(slider->maximum(), 0);
        w.mSettings.DefaultAvgNormLv = -23;
        method->setCurrentIndex(3);
        QCOMPARE(edit->value(), -23.0);
        QCOMPARE(slider->value(), -230);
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
        QVERIFY(!w.mConstructed);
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
        w.mObsoleteFilesTimer.setInterval(60000);
        const QString inside = Make(cache + QStringLiteral("/out2.wav"));
        const QString outside = Make(root.filePath(QStringLiteral("user/song.wav")));
        const QString folder = cache + QStringLiteral("/group1");
        QVERIFY(QDir().mkpath(folder));
        w.mObsoleteFiles << inside << outside;
        w.mObsoleteDirs << folder;
        w.onDeleteObsoleteFiles();
        QVERIFY(!QFileInfo::exists(inside));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo::exists(outside));
        QCOMPARE(w.mObsoleteFiles, QStringList{outside});
        QVERIFY(w.mObsoleteDirs.isEmpty());
        QVERIFY(w.mObsoleteFilesTimer.isActive());
        // The user moved the file away: nothing is left to do.
        QVERIFY(QFile::rename(outside, outside + QStringLiteral(".kept")));
        w.onDeleteObsoleteFiles();
        QVERIFY(w.mObsoleteFiles.isEmpty());
        QVERIFY(!w.mObsoleteFilesTimer.isActive());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral(".kept")));
    }

    // Name masks in a shared folder would take other people's files: until
    // the program has a folder of its own, nothing is deleted, and the log
    // says so.
    void clearCacheDirDeletesNothing()
    {
        MainWindow& w = *mWindow;
        QTemporaryDir cache;
        w.mSettings.CacheDir = cache.path();
        const QStringList decoys{Make(cache.filePath(QStringLiteral("x.cue"))),
                                 Make(cache.filePath(QStringLiteral("in1.wav"))),
                                 Make(cache.filePath(QStringLiteral("out7.wav"))),
                                 Make(cache.filePath(QStringLiteral("audio1.cddb"))),
                                 Make(cache.filePath(QStringLiteral("group2024/track.wav")))};
        w.ClearCacheDir();
        for (const QString& decoy : decoys)
            QVERIFY2(QFileInfo::exists(decoy), qPrintable(decoy));
        QFile log(mLogFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral(" &gt; Clear Cache Dir")));
        QVERIFY(text.contains(QStringLiteral("Cache clearing is not available in this version yet: nothing deleted in ")
                              + TLogFileMltThread::EscapeText(cache.path())));
    }

    void ditherAndSubfolderSwitches()
    {
        MainWindow& w = *mWindow;
        w.mActDither = new QAction(&w);
        w.mActDither->setCheckable(true);
        w.mActSubDir = new QAction(&w);
        w.mActSubDir->setCheckable(true);
        auto* ditherBt = w.findChild<QPushButton*>(QStringLiteral("DitherBt"));
        auto* subDirBt = w.findChild<QPushButton*>(QStringLiteral("AndSubDirBt"));
        auto* led = w.findChild<QLabel*>(QStringLiteral("Dither_Lb"));
        w.on_DitherMenu();
        QVERIFY(w.mSettings.Dither);
        QVERIFY(w.mActDither->isChecked());
        QVERIFY(ditherBt->isChecked());
        QCOMPARE(led->pixmap().toImage(), QPixmap(QStringLiteral(":/new/prefix1/Led On.png")).toImage());
        w.on_DitherBt_clicked(false);
        QVERIFY(!w.mSettings.Dither);
        QVERIFY(!w.mActDither->isChecked());
        QCOMPARE(led->pixmap().toImage(), QPixmap(QStringLiteral(":/new/prefix1/Led Off.png")).toImage());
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
    QString mLogFile;
    std::unique_ptr<MainWindow> mWindow;
};

TARNWELL_GUI_TEST_MAIN(TstAppControlWindow)
#include "tst_app_control_window.moc"
