// The additional files of an album copied beside the outputs of a run from
// the window's Start button: once, in their sub-folders, only what the
// filter names; a second run overwrites nothing and says so; a relative
// output folder inside the album does not nest copies over three runs; a
// folder name that recurs deeper in the path; nothing when the option is
// off or the run only measures.

#include "convertrig.h"
#include "testfiles.h"
#include "tmodalanswerer.h"

#include <QDirIterator>
#include <QFile>
#include <QMessageBox>

using namespace testfiles;

class TstAppControlConvertAddFiles : public QObject
{
    Q_OBJECT

    TConvertRig mRig;
    QString mAlbum;
    QStringList mTracks;
    QString mDeepRelative;  // the note below a folder named like the album's path

    void NewWindow()
    {
        mRig.NewWindow();
        MainWindow& w = *mRig.mWindow;
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(0));
        w.ui->GaplessAlbChk->setChecked(false);
        w.ui->LevAdjMethodCmb->setCurrentIndex(w.ui->LevAdjMethodCmb->findData(0));
        w.ui->SaveStructDirBt->setChecked(false);
        w.ui->SaveNameDirBt->setChecked(false);
        w.mSettings.CopyAddFiles = 1;
        w.mSettings.CopyAddFilesFilter = QStringLiteral("*.jpg;*.jpeg;*.bmp;*.doc;*.txt");
        w.mLogTimer.stop();
        mRig.Choose(QStringLiteral("WAV"), 44100, QStringLiteral("16 bit"), false);
    }
    static int Count(const TWindowRun& run, const QString& part)
    {
        int n = 0;
        for (const QString& line : run.Log())
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    QStringList Extras() const
    {
        return {"booklet/page1.jpg", "cover.jpg", "extras" + mDeepRelative, "notes.txt"};
    }

private slots:
    void initTestCase()
    {
        mRig.Prepare();
        mAlbum = mRig.mDir.filePath(QStringLiteral("in/Album"));
        for (const char* name : {"01.wav", "02.wav", "03.wav"}) {
            const QString track = mAlbum + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(QDir().mkpath(mAlbum));
            JUDGE_VERIFY(workertest::MakeTone(track, 44100, 16, 2, 0.3, TConvertRig::kToneHz, TConvertRig::kToneAmp));
            mTracks << track;
        }
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/cover.jpg"), "cover"));
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/notes.txt"), "notes"));
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/booklet/page1.jpg"), "page 1"));
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/back.png"), "not named by the filter"));
        // The album's own path again below it: only the leading folder is
        // the source folder.
        mDeepRelative = mAlbum + QStringLiteral("/deep.txt");
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/extras") + mDeepRelative, "deep"));
    }
    void init() { NewWindow(); }
    void cleanup() { mRig.Clean(); }

    // Into an absolute output folder, twice.
    void besideTheOutputs()
    {
        MainWindow& w = *mRig.mWindow;
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs(mTracks);
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QString log = run.Log().join('\n');
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Work completed"));
        QVERIFY2(run.Logged(QStringLiteral("Converting is complete")), qPrintable(log));
        QStringList expected = Extras() + QStringList{"01.wav", "02.wav", "03.wav"};
        expected.sort();
        QCOMPARE(FilesBelow(out), expected);
        QCOMPARE(ReadBytes(out + QStringLiteral("/cover.jpg")), QByteArray("cover"));
        QCOMPARE(ReadBytes(out + QStringLiteral("/booklet/page1.jpg")), QByteArray("page 1"));
        QCOMPARE(ReadBytes(out + QStringLiteral("/extras") + mDeepRelative), QByteArray("deep"));
        QVERIFY2(!run.Logged(QStringLiteral("Unable c")), qPrintable(log));
        for (const QString& track : mTracks)
            TConvertRig::JudgeTone(out + QLatin1Char('/') + QFileInfo(track).fileName(), QStringLiteral("pcm_s16"),
                                   44100, 16, 13230);

        QVERIFY(WriteMakingFolders(out + QStringLiteral("/notes.txt"), "edited"));
        TWindowRun again(w);
        again.SetInputs(mTracks);
        again.SetOutputFolder(out);
        QVERIFY2(again.Start(), qPrintable(again.Failure()));
        QCOMPARE(Count(again, QStringLiteral("Unable copy additional file")), int(Extras().size()));
        QVERIFY(again.Logged(QStringLiteral("Unable copy additional file</span><span style=\"color: #FF0000;\"> to '")
                             + out + QStringLiteral("/cover.jpg' from '") + mAlbum + QStringLiteral("/cover.jpg'")));
        QCOMPARE(ReadBytes(out + QStringLiteral("/notes.txt")), QByteArray("edited"));
        QCOMPARE(FilesBelow(out), expected);
    }

    // A relative output folder lies in the album folder: three runs leave
    // one copy of each file there, none nested deeper.
    void relativeOutputThreeRuns()
    {
        MainWindow& w = *mRig.mWindow;
        const QString out = mAlbum + QStringLiteral("/converted");
        for (int i = 1; i <= 3; ++i) {
            TWindowRun run(w);
            run.SetInputs(mTracks);
            run.SetOutputFolder(QStringLiteral("converted"));
            run.SetOutputTree(out);
            QVERIFY2(run.Start(), qPrintable(run.Failure()));
            QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Work completed"));
            QCOMPARE(Count(run, QStringLiteral("Unable copy additional file")), i == 1 ? 0 : int(Extras().size()));
            QStringList expected = Extras() + QStringList{"01.wav", "02.wav", "03.wav"};
            expected.sort();
            QCOMPARE(FilesBelow(out), expected);
        }
        QVERIFY(QDir(out).removeRecursively());
    }

    // Option off, or a run that only measures: nothing copied, nothing said.
    void nothingCopied_data()
    {
        QTest::addColumn<int>("copy");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("outputs");
        QTest::newRow("option off") << 0 << 0 << 3;
        QTest::newRow("Analyze w/o convert") << 1 << 1 << 0;
    }
    void nothingCopied()
    {
        QFETCH(int, copy);
        QFETCH(int, method);
        QFETCH(int, outputs);
        MainWindow& w = *mRig.mWindow;
        w.mSettings.CopyAddFiles = copy;
        w.ui->LevAdjMethodCmb->setCurrentIndex(w.ui->LevAdjMethodCmb->findData(method));
        TModalAnswerer answerer;
        if (method == 1)
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Levels are measured"));
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs(mTracks);
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        QCOMPARE(FilesBelow(out).size(), outputs);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/cover.jpg")));
        QVERIFY(!run.Logged(QStringLiteral("additional file")));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertAddFiles)

#include "tst_app_control_convert_addfiles.moc"
