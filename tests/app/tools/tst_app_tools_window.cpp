// Updates and tools in the window: when a check starts and what it asks
// for, the page it shows, the updater stand-in on a manager that sends
// nothing (a loopback responder counts it); the Tools dialog (its lists,
// search states, downmix and clipping tabs, guide links) and what the Tools
// button takes back from it.

#include "app/settings/settingsguidetopics.h"
#include "app/tools/searchfilter.h"
#include "app/tools/ttoolsdialog.h"
#include "app/tools/tupdater.h"
#include "app/window/guidehost.h"
#include "app/window/mainwindow.h"
#include "app/window/tlabelclicked.h"
#include "guitest.h"
#include "httpresponder.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace {

template <typename T>
T* Child(QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qWarning("no child %s", name);
    return child;
}

QStringList ListTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

TAdditionalExtensions Codec(const QString& extension)
{
    TAdditionalExtensions entry;
    entry.NameExtension = extension;
    return entry;
}

bool MakeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

using httptest::TExchange;
using httptest::THttpResponder;

class TstAppToolsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }

    void startUpdate_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("info");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("starts");
        QTest::newRow("never, no news") << 3 << 0 << false << false;
        QTest::newRow("never, no news, asked") << 3 << 0 << true << true;
        QTest::newRow("news only") << 3 << 1 << false << true;
        QTest::newRow("weekly") << 1 << 0 << false << true;
    }
    void startUpdate()
    {
        QFETCH(int, period);
        QFETCH(int, info);
        QFETCH(bool, user);
        QFETCH(bool, starts);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok("news")}));
        QNetworkAccessManager manager;
        MainWindow w;
        // The first show (first-run question answered, as the harness seeds
        // the store) runs before the test's own update start.
        w.mSettings.CheckInfo = 1;
        QCoreApplication::processEvents();
        delete w.mUpdater;
        w.mUpdater = new TUpdater(&manager, &w);
        QStringList log;
        connect(w.mUpdater, &TUpdater::LogMessage, this, [&log](QString line) { log << line; });
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("FileAndInfoTab"));
        tabs->setCurrentIndex(0);
        w.mSettings.CheckUpdPeriod = period;
        w.mSettings.CheckInfo = info;
        w.mSettings.CacheDir = QDir::tempPath();
        if (user)
            w.onStartUpdate();
        else
            w.StartUpdate();
        QCOMPARE(w.mUserUpdateCheck, user);
        QCOMPARE(tabs->currentIndex(), starts ? 1 : 0);
        QCOMPARE(log.size(), starts ? 1 : 0);
        if (starts)
            QCOMPARE(log[0], QStringLiteral("Update server not configured"));
        QTest::qWait(200);
        QCOMPARE(server.Connections(), 0);
    }

    void startUpdateWithoutUpdater()
    {
        MainWindow w;
        delete w.mUpdater;
        w.mUpdater = nullptr;
        w.mSettings.CheckUpdPeriod = 1;
        w.StartUpdate();
        w.onLogToScreen();   // the log view's periodic flush writes the file
        QFile file(mLogFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Update and news checks: not available")));
    }

    void toolsDownmixMode_data()
    {
        QTest::addColumn<bool>("downMix");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("derived");
        QTest::addColumn<QString>("status");
        QTest::newRow("off") << false << 2 << -1 << "[Downmix OFF]";
        QTest::newRow("mode 0") << true << 0 << 0 << "[Downmix 0]";
        QTest::newRow("mode 1") << true << 1 << 1 << "[Downmix 1]";
        QTest::newRow("mode 2") << true << 2 << 2 << "[Downmix 2]";
        QTest::newRow("mode 7") << true << 7 << 0 << "[Downmix 0]";
    }
    // The dialog opens with the window's downmix settings and its controls
    // go back into them, the status bar following.
    void toolsDownmixMode()
    {
        QFETCH(bool, downMix);
        QFETCH(int, mode);
        QFETCH(int, derived);
        QFETCH(QString, status);
        MainWindow w;
        w.mSettings.DownMix = !downMix;
        w.mSettings.DownMixMode = 1;
        w.mDownmixMode = 99;
        TModalAnswerer answerer;
        bool shownAsSet = false;
        answerer.AnswerDialog(QStringLiteral("TToolsDialog"), [&](QDialog* dialog) {
            auto* check = Child<QCheckBox>(dialog, "DnMixChk");
            auto* combo = Child<QComboBox>(dialog, "DnMixPresetCmb");
            shownAsSet = check->isChecked() == !downMix && combo->currentIndex() == 1;
            check->setChecked(downMix);
            combo->setCurrentIndex(mode < combo->count() ? mode : 0);
            dialog->reject();
        });
        w.on_ToolsBt_clicked();
        QVERIFY(answerer.Done());
        QVERIFY(shownAsSet);
        QCOMPARE(w.mSettings.DownMix, downMix);
        QCOMPARE(w.mDownmixMode, derived);
        QCOMPARE(w.mpDownmixOptionLabel->text(), status);
    }

    // ---- the Tools dialog ----

    void dialogLists()
    {
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        params.AdditionalExtensions = {Codec("ape"), Codec("WAV"), Codec("Ape"), Codec("ogg"), Codec("FLAC")};
        QVERIFY(dialog.Create(params));
        auto* extensions = Child<QListWidget>(&dialog, "ExtensionsList");
        QCOMPARE(ListTexts(extensions), QStringList({"mp3", "wav", "rf64", "aiff", "flac", "dsf", "ape", "ogg"}));
        QVERIFY(!dialog.AddExtensionList("Mp3"));
        QVERIFY(dialog.AddExtensionList("wv"));
        QCOMPARE(Child<QListWidget>(&dialog, "SampleRatesList")->count(), 16);
        QCOMPARE(ListTexts(Child<QListWidget>(&dialog, "BitDepthsList")),
                 QStringList({"1 bit", "16 bit", "24 bit", "32 bit", "32 bit float", "64 bit", "64 bit float"}));
        // The Streams tab is gone; the others keep their titles.
        auto* tabs = Child<QTabWidget>(&dialog, "tabWidget");
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, QStringList({"Search files", "Downmix", "Clipping"}));
        QCOMPARE(dialog.SearchTabByName("Streams"), -1);
        QCOMPARE(dialog.SearchTabByName("clipping"), -1);
        QCOMPARE(dialog.SearchTabByName("Clipping"), 2);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tools"));
        QCOMPARE(dialog.size(), QSize(1048, 825));
    }

    void captions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("floating");
        QTest::newRow("DSD64") << "2 822 400 Hz (DSD64)" << 2822400 << 0 << false;
        QTest::newRow("DSD1024") << "45 158 400 Hz (DSD1024)" << 45158400 << 0 << false;
        QTest::newRow("22 050 Hz") << "22 050 Hz" << 22050 << 0 << false;
        QTest::newRow("1 bit") << "1 bit" << 0 << 1 << false;
        QTest::newRow("32 bit float") << "32 bit float" << 0 << 32 << true;
        QTest::newRow("64 bit float") << "64 bit float" << 0 << 64 << true;
        QTest::newRow("24 bit") << "24 bit" << 0 << 24 << false;
        QTest::newRow("no number") << "fast Hz" << 0 << 0 << false;
    }
    void captions()
    {
        QFETCH(QString, caption);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(bool, floating);
        if (caption.contains(QLatin1String("Hz")))
            QCOMPARE(SampleRateFromCaption(caption), rate);
        else {
            QCOMPARE(BitDepthFromCaption(caption).BitDepth, bits);
            QCOMPARE(BitDepthFromCaption(caption).FloatPoint, floating);
        }
    }

    // What the lists' selection gives, and the select button's two states.
    void dialogSelection()
    {
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        dialog.Create(params);
        auto* extensions = Child<QListWidget>(&dialog, "ExtensionsList");
        auto* rates = Child<QListWidget>(&dialog, "SampleRatesList");
        auto* depths = Child<QListWidget>(&dialog, "BitDepthsList");
        TSearchFilesTool::TFilter filter = dialog.CurrentFilter();
        QCOMPARE(filter.Extensions, QStringList({"mp3", "wav", "rf64", "aiff", "flac", "dsf"}));
        QVERIFY(filter.SampleRates.isEmpty());
        QVERIFY(filter.BitDepths.isEmpty());
        extensions->item(4)->setSelected(true);
        extensions->item(1)->setSelected(true);
        rates->item(11)->setSelected(true);
        depths->item(4)->setSelected(true);
        filter = dialog.CurrentFilter();
        QCOMPARE(filter.Extensions, QStringList({"wav", "flac"}));
        QCOMPARE(filter.SampleRates, QList<qint32>({2822400}));
        QCOMPARE(filter.BitDepths, QList<TBitDepth>({TBitDepth{32, true}}));
        auto* select = Child<QPushButton>(&dialog, "SelectAllBt");
        QTest::mouseClick(select, Qt::LeftButton);
        QCOMPARE(select->text(), QStringLiteral("Clear all"));
        QCOMPARE(extensions->selectedItems().size(), 6);
        QCOMPARE(rates->selectedItems().size(), 16);
        QCOMPARE(depths->selectedItems().size(), 7);
        QTest::mouseClick(select, Qt::LeftButton);
        QCOMPARE(select->text(), QStringLiteral("Select all"));
        QCOMPARE(extensions->selectedItems().size() + rates->selectedItems().size() + depths->selectedItems().size(), 0);
    }

    // A search: the folder chooser, the controls while it runs, a stop with
    // its notice and then the count of the partial result.
    void dialogSearchAndStop()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 5; ++i)
            QVERIFY(MakeFile(folder.filePath(QStringLiteral("f%1.wav").arg(i))));
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        params.LastDirectory = QDir::tempPath();
        dialog.Create(params);
        std::atomic<int> reads{0};
        TSearchFilesTool& tool = dialog.SearchTool();
        tool.ReadDescForTest = [&](TSearchFilesTool::TFileDesc&, const QString&) {
            if (++reads == 2) {
                QElapsedTimer waited;
                waited.start();
                while (!tool.IsStopRequested() && waited.elapsed() < 20000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        };
        dialog.show();
        auto* search = Child<QPushButton>(&dialog, "SearchFilesBt");
        auto* select = Child<QPushButton>(&dialog, "SelectAllBt");
        auto* add = Child<QPushButton>(&dialog, "AddFilesToListBt");
        auto* buttons = Child<QDialogButtonBox>(&dialog, "buttonBox");
        auto* result = Child<QLabel>(&dialog, "SearchResultLb");
        {
            TModalAnswerer answerer;
            answerer.AnswerFileDialog({folder.path()});
            QTest::mouseClick(search, Qt::LeftButton);
            QVERIFY(answerer.Done());
        }
        QCOMPARE(dialog.GetLastDirectory(), folder.path());
        QCOMPARE(search->text(), QStringLiteral("Stop Search"));
        QVERIFY(search->isEnabled());
        QVERIFY(select->isEnabled());
        QVERIFY(!add->isEnabled());
        QVERIFY(!buttons->isEnabled());
        for (const char* list : {"ExtensionsList", "SampleRatesList", "BitDepthsList"})
            QVERIFY(!Child<QWidget>(&dialog, list)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(reads.load() == 2, 20000);
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(result->text(), QStringLiteral("Cancelled by user"));
        QCOMPARE(search->text(), QStringLiteral("Search Files"));
        QVERIFY(buttons->isEnabled());
        QVERIFY(add->isEnabled());
        QTRY_COMPARE(result->text(), QStringLiteral("Found 2 files"));
        QCOMPARE(reads.load(), 2);
        QCOMPARE(dialog.GetFindedFiles().size(), 2);
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(dialog.IsSentFoundFilesToInputList());
    }

    void dialogCountWording_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Found 0 files";
        QTest::newRow("1") << 1 << "Found 1 file";
        QTest::newRow("2") << 2 << "Found 2 files";
    }
    void dialogCountWording()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        TToolsDialog dialog;
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << QStringLiteral("/music/%1.wav").arg(i);
        dialog.OnEndOfSearchFiles(files);
        QCOMPARE(Child<QLabel>(&dialog, "SearchResultLb")->text(), text);
        QCOMPARE(dialog.GetFindedFiles(), files);
    }

    // Add does nothing before a search has finished, and nothing while the
    // result is empty (a later search whose folder chooser was cancelled).
    void dialogAddNeedsFiles()
    {
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        dialog.Create(params);
        dialog.on_AddFilesToListBt_clicked();
        QVERIFY(!dialog.IsSentFoundFilesToInputList());
        dialog.OnEndOfSearchFiles({QStringLiteral("/music/a.wav")});
        {
            TModalAnswerer answerer;
            answerer.CancelFileDialog();
            dialog.on_SearchFilesBt_clicked();
            QVERIFY(answerer.Done());
        }
        QVERIFY(dialog.GetFindedFiles().isEmpty());
        QCOMPARE(Child<QPushButton>(&dialog, "SearchFilesBt")->text(), QStringLiteral("Search Files"));
        dialog.on_AddFilesToListBt_clicked();
        QVERIFY(!dialog.IsSentFoundFilesToInputList());
    }

    void dialogDownmixMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << 3 << "Mode 0 (elementary)";
        QTest::newRow("-1") << -1 << "Mode 0 (elementary)";
        QTest::newRow("2") << 2 << "Mode 2 (minimalistic)";
    }
    void dialogDownmixMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        TToolsDialog dialog;
        dialog.SetDownMixMode(1);
        dialog.SetDownMixMode(mode);
        QCOMPARE(Child<QComboBox>(&dialog, "DnMixPresetCmb")->currentText(), text);
        dialog.SetDownMixEnabled(true);
        QVERIFY(dialog.GetDownMixEnabled());
    }

    // The clipping table: an empty cell for no clipped samples, tool tips
    // repeating the texts, the header state carried to the next dialog.
    void dialogClippingTable()
    {
        QList<TClippingListEl> clips = {{QStringLiteral("/out/a.flac"), 12}, {QStringLiteral("/out/b.flac"), 0},
                                        {QStringLiteral("/out/c.flac"), -3}};
        QByteArray state;
        {
            TToolsDialog dialog;
            TToolsDialog::TParams params;
            params.ClippingList = &clips;
            dialog.Create(params);
            auto* table = Child<QTableWidget>(&dialog, "ClippingTabl");
            QCOMPARE(table->rowCount(), 3);
            QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("File"));
            QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Overloaded (samples)"));
            const QStringList counts = {"12", "", ""};
            for (int row = 0; row < 3; ++row) {
                QCOMPARE(table->item(row, 0)->text(), clips[row].FileName);
                QCOMPARE(table->item(row, 1)->text(), counts[row]);
                QCOMPARE(table->item(row, 0)->toolTip(), clips[row].FileName);
                QCOMPARE(table->item(row, 1)->toolTip(), counts[row]);
            }
            table->horizontalHeader()->resizeSection(0, 333);
            state = dialog.getClippingTableState();
        }
        TToolsDialog again;
        TToolsDialog::TParams params;
        params.ClippingList = &clips;
        params.ClippingTableState = state;
        again.Create(params);
        QCOMPARE(Child<QTableWidget>(&again, "ClippingTabl")->horizontalHeader()->sectionSize(0), 333);
    }

    // The two guide links point at the tools' own guide pages.
    void dialogGuideLinks()
    {
        SetGuideHostForTests(QStringLiteral("guide.example.test"));
        TToolsDialog dialog;
        SetGuideHostForTests(std::nullopt);
        const char* labels[] = {"DownmixGuideLb", "ClippingGuideLb"};
        QSet<QString> settingsPaths;
        for (const TSettingsGuideTopic& topic : kSettingsGuideTopics)
            settingsPaths.insert(QString::fromLatin1(topic.path));
        for (int i = 0; i < 2; ++i) {
            const QString text = Child<QLabel>(&dialog, labels[i])->text();
            const QString path = QString::fromLatin1(kToolsGuideTopics[i].path);
            QVERIFY2(text.contains(GuideUrl(path).toString()), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Read guide...")));
            QVERIFY(!settingsPaths.contains(path));
        }
    }

    // ---- the Tools button ----

    // Settings go back into the record however the dialog closed.
    void toolsWritesSettingsBack()
    {
        MainWindow w;
        QTemporaryDir folder;
        w.mSettings.LastDir = QStringLiteral("/nowhere/before");
        w.mSettings.ClippingTableState.clear();
        TModalAnswerer answerer;
        answerer.AnswerDialog(QStringLiteral("TToolsDialog"), [&](QDialog* dialog) {
            Child<QTableWidget>(dialog, "ClippingTabl")->horizontalHeader()->resizeSection(0, 250);
            Child<QComboBox>(dialog, "DnMixPresetCmb")->setCurrentIndex(2);
            Child<QCheckBox>(dialog, "DnMixChk")->setChecked(true);
            Child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Close)->click();
        });
        w.on_ToolsBt_clicked();
        QVERIFY(answerer.Done());
        QVERIFY(w.mSettings.DownMix);
        QCOMPARE(w.mSettings.DownMixMode, 2);
        QCOMPARE(w.mSettings.LastDir, QStringLiteral("/nowhere/before"));
        QVERIFY(!w.mSettings.ClippingTableState.isEmpty());
        QCOMPARE(w.mpDownmixOptionLabel->text(), QStringLiteral("[Downmix 2]"));
    }

    // Found files replace the input list and a new scan starts; an empty
    // result leaves the list and its tag models alone.
    void toolsReplacesInputList()
    {
        QTemporaryDir folder;
        const QString a = folder.filePath("a.wav"), b = folder.filePath("b.wav"), c = folder.filePath("c.wav");
        for (const QString& path : {a, b, c})
            QVERIFY(MakeFile(path));
        MainWindow w;
        w.InFilesListInsertRows({c});
        w.CreateMetaTagEditorList();
        QTRY_VERIFY_WITH_TIMEOUT(w.mScanMetaData.IsScanned() && w.mScanMetaData.isFinished(), 10000);
        QCOMPARE(w.mMetaTagEditors.size(), 1);
        {
            TModalAnswerer answerer;
            answerer.AnswerDialog(QStringLiteral("TToolsDialog"), [](QDialog* dialog) {
                auto* tools = qobject_cast<TToolsDialog*>(dialog);
                tools->OnEndOfSearchFiles({});
                tools->on_AddFilesToListBt_clicked();   // does nothing
                dialog->reject();
            });
            w.on_ToolsBt_clicked();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(w.ui->InFilesList->rowCount(), 1);
        QCOMPARE(w.mMetaTagEditors.size(), 1);
        {
            TModalAnswerer answerer;
            answerer.AnswerDialog(QStringLiteral("TToolsDialog"), [&](QDialog* dialog) {
                auto* tools = qobject_cast<TToolsDialog*>(dialog);
                tools->OnEndOfSearchFiles({a, b});
                Child<QPushButton>(dialog, "AddFilesToListBt")->click();
            });
            w.on_ToolsBt_clicked();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(w.ui->InFilesList->rowCount(), 2);
        QCOMPARE(w.ui->InFilesList->item(0, 0)->text(), a);
        QCOMPARE(w.ui->InFilesList->item(1, 0)->text(), b);
        QCOMPARE(w.mMetaTagEditors.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(w.mScanMetaData.IsScanned() && w.mScanMetaData.isFinished(), 10000);
    }

private:
    QString mLogFile;
};

TARNWELL_GUI_TEST_MAIN(TstAppToolsWindow)
#include "tst_app_tools_window.moc"
