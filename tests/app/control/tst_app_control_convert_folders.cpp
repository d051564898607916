// Where the window's conversions go, from the Start button: an absolute
// output folder, a folder name beside each input, none, and the two
// folder-structure buttons; each run checked as every run is (windowrun.h).

#include "convertrig.h"

#include <QFile>

class TstAppControlConvertFolders : public QObject
{
    Q_OBJECT

    TConvertRig mRig;

private slots:
    void initTestCase() { mRig.Prepare(); }
    void init() { mRig.NewWindow(); }
    void cleanup() { mRig.Clean(); }

    // An absolute folder, a folder name beside each input, none (a folder
    // named like the input's own), and the two folder-structure buttons
    // below an absolute folder.
    void outputFolders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("structure");
        QTest::addColumn<bool>("name");
        QTest::addColumn<QString>("expected");
        const QString root = mRig.mDir.path();
        QTest::newRow("absolute") << root + "/out" << false << false << root + "/out";
        QTest::newRow("relative") << "converted" << false << false << root + "/in/converted";
        QTest::newRow("relative with a slash") << "conv/erted" << false << false << root + "/in/conv-erted";
        QTest::newRow("empty") << "" << false << false << root + "/in/in";
        QTest::newRow("folder structure") << root + "/out" << true << false << root + "/out" + root + "/in";
        QTest::newRow("folder name") << root + "/out" << false << true << root + "/out/in";
    }
    void outputFolders()
    {
        QFETCH(QString, text);
        QFETCH(bool, structure);
        QFETCH(bool, name);
        QFETCH(QString, expected);
        MainWindow& w = *mRig.mWindow;
        mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("16 bit"), false);
        w.ui->DestDirEd->setText(text);
        w.ui->SaveStructDirBt->setChecked(structure);
        w.ui->SaveNameDirBt->setChecked(name);
        TWindowRun run(w);
        run.SetInputs({mRig.mIn44});
        // Set through the run so the harness knows the text; Start rewrites
        // a relative one into a single folder name.
        run.SetOutputFolder(text);
        run.SetOutputTree(mRig.mDir.path());
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QStringList problems = run.AfterRunProblems(expected, QStringLiteral("flac"), 1);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + run.Log().join('\n')));
        for (const QString& made : run.NewFiles())
            QVERIFY(QFile::remove(made));
        QDir(expected).removeRecursively();
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertFolders)

#include "tst_app_control_convert_folders.moc"
