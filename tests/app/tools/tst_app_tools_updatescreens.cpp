// The update and tools dialogs as a person sees them, under Xvfb, with the
// harness's clipping and contrast checks on every text.

#include "app/tools/tnewverdialog.h"
#include "app/tools/tsearchdlg.h"
#include "guitest.h"
#include "textwidgetchecks.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Shows each dialog on a real display, saves a screenshot and runs CheckTextWidgets over its
// texts. Both tests follow the same path: fill the dialog, show it, wait until the window is
// exposed, then check. The checker returns how many texts it looked at and collects its complaints
// in a list, so each test asserts a minimum count as well as an empty list; a dialog that showed
// no text would otherwise pass.
class TstAppToolsScreens : public QObject
{
    Q_OBJECT

private slots:
    void newVersion()
    {
        TNewVerDialog dialog;
        dialog.SetCurrentVersion(QStringLiteral("13.4.0"));
        dialog.SetLastVersion(QStringLiteral("13.5.0"));
        dialog.SetInfo(QStringLiteral("<b>What is new</b><br />- Faster DSD to PCM conversion<br />- Fixes in the "
                                      "CD ripper<br />\n<br />\nIf you use version 12 or older, read this first."));
        dialog.SetYourLastVersion(QStringLiteral("13.5.0"));
        dialog.DisplayInfo();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!SaveScreenshot(&dialog, QStringLiteral("newversion")).isEmpty());
        QStringList failures;
        QVERIFY(CheckTextWidgets(&dialog, &failures) >= 2);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    void search_data()
    {
        QTest::addColumn<int>("presets");
        QTest::newRow("search-empty") << 0;
        QTest::newRow("search-two-presets") << 2;
    }
    void search()
    {
        QFETCH(int, presets);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("search_engines.ini"));
        {
            // The inner block ends before the dialog is made, because QSettings may hold writes
            // back until it is destroyed. ReadSearchPreset then finds the finished file.
            QSettings store(ini, QSettings::IniFormat);
            store.beginGroup(QStringLiteral("Main"));
            store.setValue(QStringLiteral("AlbumChk"), true);
            store.setValue(QStringLiteral("ArtistChk"), true);
            store.beginWriteArray(QStringLiteral("SearchPresets"), presets);
            // Two names limit the presets column to 0, 1 or 2. A row with 3 would read past this
            // array.
            const char* names[] = {"Music database", "Images"};
            for (int i = 0; i < presets; ++i) {
                store.setArrayIndex(i);
                store.setValue(QStringLiteral("Name"), QString::fromLatin1(names[i]));
                store.setValue(QStringLiteral("SearchURL"), QStringLiteral("https://search.example/find"));
                store.setValue(QStringLiteral("SearchParam"), QStringLiteral("?"));
                store.setValue(QStringLiteral("PerformerParam"), QStringLiteral("artist="));
                store.setValue(QStringLiteral("AlbumNameParam"), QStringLiteral("&album="));
                store.setValue(QStringLiteral("TrackNameParam"), QStringLiteral("&track="));
                // Only the second preset has an image parameter and a browser, so the first one,
                // "Music database", covers empty values.
                store.setValue(QStringLiteral("ImgParam"), i == 1 ? QStringLiteral("&type=images") : QString());
                store.setValue(QStringLiteral("WebBrowserPathName"), i == 1 ? QStringLiteral("firefox") : QString());
            }
            store.endArray();
            store.endGroup();
        }
        TSearchDlg dialog;
        dialog.SetAlbumName(QStringLiteral("Kind of Blue"));
        dialog.SetTrackName(QStringLiteral("So What"));
        dialog.SetPerformer(QStringLiteral("Miles Davis"));
        dialog.mSearchEngineFileName = ini;
        dialog.ReadSearchPreset();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!SaveScreenshot(&dialog, QString::fromLatin1(QTest::currentDataTag())).isEmpty());
        QStringList failures;
        QVERIFY(CheckTextWidgets(&dialog, &failures) >= 10);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // The dialog is destroyed before the temporary directory, since it was declared later.
        // Clearing the name first means that it no longer points at the test's file while it goes
        // away.
        dialog.mSearchEngineFileName.clear();
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppToolsScreens)
#include "tst_app_tools_updatescreens.moc"
