// The Tools dialog as a person sees it, under Xvfb: its three tabs, the
// search tab mid-search. Every shot is checked for clipped text and
// contrast.

#include "app/tools/ttoolsdialog.h"
#include "app/window/mainwindow.h"
#include "guitest.h"
#include "textwidgetchecks.h"
#include "tmodalanswerer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

class TstAppToolsScreens : public QObject
{
    Q_OBJECT

private:
    void Shoot(TToolsDialog& dialog, const QString& name)
    {
        QVERIFY(!SaveScreenshot(&dialog, name).isEmpty());
        QStringList failures;
        QVERIFY(CheckTextWidgets(&dialog, &failures) > 3);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

private slots:
    void tabs()
    {
        QList<TClippingListEl> clips = {{QStringLiteral("/home/user/Music/out/01 - Overture.flac"), 1234},
                                        {QStringLiteral("/home/user/Music/out/02 - Aria.flac"), 0},
                                        {QStringLiteral("/home/user/Music/out/03 - Finale.dsf"), 17}};
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        params.ClippingList = &clips;
        dialog.Create(params);
        dialog.SetDownMixEnabled(true);
        dialog.SetDownMixMode(1);
        auto* rates = dialog.findChild<QListWidget*>(QStringLiteral("SampleRatesList"));
        rates->item(1)->setSelected(true);
        rates->item(11)->setSelected(true);
        dialog.findChild<QListWidget*>(QStringLiteral("BitDepthsList"))->item(0)->setSelected(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        const char* names[] = {"tools-search", "tools-downmix", "tools-clipping"};
        for (int i = 0; i < 3; ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(50);
            Shoot(dialog, QString::fromLatin1(names[i]));
        }
    }

    void midSearch()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 4; ++i) {
            QFile file(folder.filePath(QStringLiteral("track%1.wav").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TToolsDialog dialog;
        TToolsDialog::TParams params;
        dialog.Create(params);
        std::atomic<bool> reading{false};
        TSearchFilesTool& tool = dialog.SearchTool();
        tool.ReadDescForTest = [&](TSearchFilesTool::TFileDesc&, const QString&) {
            reading = true;
            QElapsedTimer waited;
            waited.start();
            while (!tool.IsStopRequested() && waited.elapsed() < 20000)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        };
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            TModalAnswerer answerer;
            answerer.AnswerFileDialog({folder.path()});
            dialog.on_SearchFilesBt_clicked();
            QVERIFY(answerer.Done());
        }
        QTRY_VERIFY(reading.load());
        auto* result = dialog.findChild<QLabel*>(QStringLiteral("SearchResultLb"));
        QTRY_VERIFY(result->text().startsWith(QStringLiteral("Found files: ")));
        QTest::qWait(50);
        Shoot(dialog, QStringLiteral("tools-search-running"));
        dialog.on_SearchFilesBt_clicked();
        QTRY_COMPARE(result->text(), QStringLiteral("Found 1 file"));
        QTest::qWait(50);
        Shoot(dialog, QStringLiteral("tools-search-stopped"));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppToolsScreens)
#include "tst_app_tools_screens.moc"
