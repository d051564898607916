// The track picker of the input list, offscreen in the window: once the
// metadata scan has read a disc image row (a synthetic image of one text
// channel, sacdimagewriter.h), a click opens the area and track dialog;
// what OK stores in the row's model, what a second opening shows, what
// Cancel keeps; and the clicks that open nothing (a WAV row, any row during
// a run). Also what the scan hands over: the image rows' descriptions, and
// nothing for a row that went meanwhile.

#include "app/input/ttrackdialog.h"
#include "app/window/mainwindow.h"

#include "guitest.h"
#include "sacdimagewriter.h"
#include "tmodalanswerer.h"
#include "trackdialogchecks.h"
#include "ui_mainwindow.h"
#include "ui_ttrackdialog.h"
#include "windowtestlog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

class TstAppSacdPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!OpenWindowTestLog().isEmpty());
        QVERIFY(mFolder.isValid());
        sacdimage::TImage image = sacdimage::StereoDisc();
        image.Multi = sacdimage::MultiArea();
        QVERIFY(sacdimage::WriteImage(image, Path("disc.ISO")));
        QFile wav(Path("song.wav"));
        QVERIFY(wav.open(QIODevice::WriteOnly));
    }
    void init()
    {
        mWindow = std::make_unique<MainWindow>();
        // The first-run question answered, as the harness seeds the store.
        mWindow->mSettings.CheckInfo = 1;
        mWindow->SetInputFileTableHeaders();
        mWindow->mSettings.ISO1bitForceReadStereo = true;
        mWindow->mSettings.ISO1bitOnlySelectedChNum = false;
    }
    void cleanup() { mWindow.reset(); }

    // Rows: the image, then the WAV file; the scan has read the image.
    void scanReadsImageRows()
    {
        MainWindow& w = *mWindow;
        ListAndScan(w);
        const TSISOImgInfo& info = w.mMetaTagEditors[0].ISOImgInfo();
        QCOMPARE(info.MasterTexts.size(), 1);
        QCOMPARE(info.MasterTexts[0].AlbumTitle, QStringLiteral("Café Album"));
        QCOMPARE(info.Areas.size(), 2);
        QCOMPARE(info.Areas[0].ChannelNumber, 2);
        QCOMPARE(info.Areas[0].Tracks.size(), 3);
        QCOMPARE(info.Areas[1].ChannelNumber, 6);
        QCOMPARE(w.mMetaTagEditorsSaved[0].ISOImgInfo().Areas.size(), 2);
        QVERIFY(w.mMetaTagEditors[1].ISOImgInfo().MasterTexts.isEmpty());
        QVERIFY(w.mMetaTagEditors[1].ISOImgInfo().Areas.isEmpty());
    }

    // The image row goes while the scan is held before its first file: the
    // rebuild's scan hands over the song's model alone, without a
    // description.
    void resultForAGoneRowIsSkipped()
    {
        MainWindow& w = *mWindow;
        std::atomic<bool> released{false};
        std::atomic<int> held{0};
        w.mScanMetaData.SetBeforeFileForTest([&](const std::function<bool()>& stopRequested) {
            ++held;
            while (!released && !stopRequested())
                QThread::msleep(2);
        });
        w.InFilesListInsertRows({Path("disc.ISO"), Path("song.wav")});
        w.CreateMetaTagEditorList();
        QVERIFY(QTest::qWaitFor([&held] { return held > 0; }, 10000));
        w.ui->InFilesList->removeRow(0);
        w.CreateMetaTagEditorList();
        released = true;
        QTRY_VERIFY_WITH_TIMEOUT(w.ui->MetaEdTab->isEnabled(), 10000);
        w.mScanMetaData.SetBeforeFileForTest({});
        QCOMPARE(w.mMetaTagEditors.size(), 1);
        QCOMPARE(w.mMetaTagEditors[0].GetFilePathName(), Path("song.wav"));
        QVERIFY(w.mMetaTagEditors[0].ISOImgInfo().MasterTexts.isEmpty());
        QVERIFY(w.mMetaTagEditors[0].ISOImgInfo().Areas.isEmpty());
    }

    void pickTracks()
    {
        MainWindow& w = *mWindow;
        ListAndScan(w);
        const QList<TSISOImgArea> scanned = w.mMetaTagEditors[0].ISOImgInfo().Areas;

        // First opening: all ticked; track 2 unticked, OK.
        TModalAnswerer answerer;
        QList<int> shown;
        QString title, label;
        AnswerTrackDialog(
            answerer,
            [&](TTrackDialog* d) {
                title = d->windowTitle();
                label = d->ui->AreaSelLb->text();
                shown = CheckStates(*d);
                d->ui->TrackList->item(1)->setCheckState(Qt::Unchecked);
            },
            QDialogButtonBox::Ok);
        w.on_InFilesList_cellClicked(0, 4);
        QVERIFY(answerer.Done());
        QCOMPARE(title, QStringLiteral("Select tracks for extraction"));
        QCOMPARE(label, QStringLiteral("Stereo(Stereo here)"));
        QCOMPARE(shown, (QList<int>{2, 2, 2}));
        const QList<TSISOImgArea>& areas = w.mMetaTagEditors[0].ISOImgInfo().Areas;
        QCOMPARE(Selected(areas[0]), (QList<bool>{true, false, true}));
        QCOMPARE(areas[1], scanned[1]);
        QCOMPARE(w.mMetaTagEditorsSaved[0].ISOImgInfo().Areas, scanned);

        // Second opening shows it; Cancel after unticking track 3 keeps it.
        AnswerTrackDialog(
            answerer,
            [&](TTrackDialog* d) {
                shown = CheckStates(*d);
                d->ui->TrackList->item(2)->setCheckState(Qt::Unchecked);
            },
            QDialogButtonBox::Cancel);
        w.on_InFilesList_cellClicked(0, 0);
        QVERIFY(answerer.Done());
        QCOMPARE(shown, (QList<int>{2, 0, 2}));
        QCOMPARE(Selected(w.mMetaTagEditors[0].ISOImgInfo().Areas[0]), (QList<bool>{true, false, true}));

        // The multichannel choice shows the other area.
        w.mSettings.ISO1bitForceReadStereo = false;
        AnswerTrackDialog(
            answerer,
            [&](TTrackDialog* d) {
                shown = CheckStates(*d);
                label = d->ui->AreaSelLb->text();
            },
            QDialogButtonBox::Cancel);
        w.on_InFilesList_cellClicked(0, 1);
        QVERIFY(answerer.Done());
        QCOMPARE(shown, (QList<int>{2, 2}));
        QCOMPARE(label, QStringLiteral("Multich(Multich here)"));
    }

    // A row that is no ".iso" file but carries areas gets no area label.
    void areaLabelOnlyForImages()
    {
        MainWindow& w = *mWindow;
        ListAndScan(w);
        w.mMetaTagEditors[1].SetISOImgInfo(w.mMetaTagEditors[0].ISOImgInfo());
        TModalAnswerer answerer;
        QString label = QStringLiteral("not seen");
        AnswerTrackDialog(
            answerer, [&label](TTrackDialog* d) { label = d->ui->AreaSelLb->text(); }, QDialogButtonBox::Cancel);
        w.on_InFilesList_cellClicked(1, 0);
        QVERIFY(answerer.Done());
        QCOMPARE(label, QString());
    }

    void clicksThatOpenNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("running");
        QTest::newRow("WAV row") << 1 << false;
        QTest::newRow("image row during a run") << 0 << true;
        QTest::newRow("WAV row during a run") << 1 << true;
        QTest::newRow("row beyond the list") << 2 << false;
        QTest::newRow("no row") << -1 << false;
    }
    void clicksThatOpenNothing()
    {
        QFETCH(int, row);
        QFETCH(bool, running);
        MainWindow& w = *mWindow;
        ListAndScan(w);
        w.mConvertRunning = running;
        const QList<TSISOImgArea> before = w.mMetaTagEditors[0].ISOImgInfo().Areas;
        TModalAnswerer answerer;
        w.on_InFilesList_cellClicked(row, 0);
        QCoreApplication::processEvents();
        QVERIFY(answerer.Seen().isEmpty());
        QCOMPARE(w.mMetaTagEditors[0].ISOImgInfo().Areas, before);
    }

private:
    QString Path(const QString& name) const { return mFolder.filePath(name); }

    // Lists the image and the WAV file as the add-files dialog does, and
    // waits for the scan and for its results to arrive.
    void ListAndScan(MainWindow& w)
    {
        w.InFilesListInsertRows({Path("disc.ISO"), Path("song.wav")});
        w.CreateMetaTagEditorList();
        QTRY_VERIFY_WITH_TIMEOUT(!w.mMetaTagEditors[0].ISOImgInfo().MasterTexts.isEmpty(), 10000);
    }

    QTemporaryDir mFolder;
    std::unique_ptr<MainWindow> mWindow;
};

TARNWELL_GUI_TEST_MAIN(TstAppSacdPicker)
#include "tst_app_sacd_picker.moc"
