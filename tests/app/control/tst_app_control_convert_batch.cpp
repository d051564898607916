// A batch from the window's Start button: 25 short inputs on ten workers,
// the icon's progress band and the notice at the end of the run.

#include "convertrig.h"
#include "tmodalanswerer.h"

#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QSignalSpy>

class TstAppControlConvertBatch : public QObject
{
    Q_OBJECT

    TConvertRig mRig;

private slots:
    void initTestCase() { mRig.Prepare(); }
    void init() { mRig.NewWindow(); }
    void cleanup() { mRig.Clean(); }

    // All ten slots take a file before the first one ends; the icon's band
    // is reset after the run; the end is announced once, by the
    // notification signal when the desktop has a service, else by a box.
    void manyInputs_data()
    {
        QTest::addColumn<int>("showEnd");
        QTest::addColumn<bool>("service");
        QTest::newRow("notice off") << 0 << true;
        QTest::newRow("notification") << 1 << true;
        QTest::newRow("box without a service") << 1 << false;
    }
    void manyInputs()
    {
        QFETCH(int, showEnd);
        QFETCH(bool, service);
        const QString many = mRig.mDir.filePath(QStringLiteral("in/many"));
        QVERIFY(QDir().mkpath(many));
        QStringList inputs;
        for (int i = 0; i < 25; ++i) {
            const QString path = many + QStringLiteral("/t%1.wav").arg(i, 2, 10, QLatin1Char('0'));
            if (!QFileInfo::exists(path))
                JUDGE_VERIFY(workertest::MakeTone(path, 44100, 16, 2, 0.3, TConvertRig::kToneHz,
                                                  TConvertRig::kToneAmp));
            inputs << path;
        }
        MainWindow& w = *mRig.mWindow;
        w.mSettings.ShowMessEndProc = showEnd;
        const auto saved = MainWindow::sNotificationsAvailable;
        MainWindow::sNotificationsAvailable = service ? [] { return true; } : [] { return false; };
        mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("24 bit"), false);
        const QImage plain = QPixmap(QStringLiteral(":/new/prefix1/TarnwellIcon.png")).toImage();
        QSignalSpy notices(&w, &MainWindow::sigNotifyAboutProcessingComplete);
        TModalAnswerer answerer;
        if (showEnd && !service)
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Conversion complete"));
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        const bool ended = run.Start();
        MainWindow::sNotificationsAvailable = saved;
        QVERIFY2(ended, qPrintable(run.Failure()));
        QVERIFY(answerer.Done());
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("flac"), 25);
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems)));
        QCOMPARE(notices.size(), showEnd && service ? 1 : 0);
        // Every slot was taken before the first file ended.
        const QStringList log = run.Log();
        int lastSlotTaken = -1;
        int firstEnd = -1;
        for (int i = 0; i < log.size(); ++i) {
            if (lastSlotTaken < 0 && log[i].contains(QStringLiteral("SCF 4.1.1 9/10")))
                lastSlotTaken = i;
            if (firstEnd < 0 && log[i].contains(QStringLiteral("Closed dest after all")))
                firstEnd = i;
        }
        QVERIFY(lastSlotTaken >= 0);
        QVERIFY2(firstEnd > lastSlotTaken, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(QGuiApplication::windowIcon().pixmap(plain.size()).toImage().convertToFormat(plain.format()), plain);
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertBatch)

#include "tst_app_control_convert_batch.moc"
