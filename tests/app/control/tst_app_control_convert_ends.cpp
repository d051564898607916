// Runs from the window's Start button that cannot convert everything still
// end, say so, and leave the inputs as they were.

#include "convertrig.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <QFile>

namespace {

// The window's own start of a job, wrapped so that the long-running input
// of a row is slowed by the worker's step delay: it is still converting
// when the other input's failure reaches the window, whatever the load.
bool (*gWindowStartJob)(TConvThread*, TConvThread::TParams&) = nullptr;
// The input whose start fails, as a worker that cannot start would.
QString gRefused;

bool StartWithSlowFirst(TConvThread* Worker, TConvThread::TParams& Job)
{
    if (!gRefused.isEmpty() && Job.FileIn.endsWith(gRefused))
        return false;
    if (Job.FileIn.endsWith(QLatin1String("/a.wav"))) {
        Job.StepDelay = true;
        Job.StepDelay_ms = 100;
    }
    return gWindowStartJob(Worker, Job);
}

} // namespace

class TstAppControlConvertEnds : public QObject
{
    Q_OBJECT

    TConvertRig mRig;

private slots:
    void initTestCase()
    {
        mRig.Prepare();
        gWindowStartJob = MainWindow::sStartJob;
    }
    void init()
    {
        mRig.NewWindow();
        MainWindow::sStartJob = StartWithSlowFirst;
    }
    void cleanup()
    {
        MainWindow::sStartJob = gWindowStartJob;
        gRefused.clear();
        mRig.Clean();
    }

    void everyRunEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<bool>("completed");
        QTest::newRow("output folder linked onto the input folder")
            << "link" << "Some issues are there.\nSee log for details." << 0 << true;
        // The worker that cannot take the second input: the first converts,
        // the run ends and says that not everything went well.
        QTest::newRow("second input refused") << "refused" << "Some issues are there.\nSee log for details." << 1
                                              << true;
        // A failure while inputs remain ends the pass early: no completion.
        QTest::newRow("unreadable input beside a converting one") << "unreadable" << "File error (see log)\nb.wav"
                                                                   << 0 << false;
    }
    void everyRunEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, status);
        QFETCH(int, outputs);
        QFETCH(bool, completed);
        MainWindow& w = *mRig.mWindow;
        const QString folder = mRig.mDir.filePath(QStringLiteral("in/ends"));
        QVERIFY(QDir().mkpath(folder));
        const QString first = folder + QStringLiteral("/a.wav");
        JUDGE_VERIFY(workertest::MakeTone(first, 96000, 24, 2, TConvertRig::kSeconds, TConvertRig::kToneHz,
                                          TConvertRig::kToneAmp));
        QStringList inputs{first};
        QString out = mRig.OutFolder();
        if (how == QLatin1String("link")) {
            mRig.Choose(QStringLiteral("WAV"), 44100, QStringLiteral("16 bit"), false);
            QVERIFY(QDir().mkpath(out));
            QVERIFY(QFile::link(folder, out + QStringLiteral("/link")));
            out += QStringLiteral("/link");
        } else if (how == QLatin1String("refused")) {
            mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("16 bit"), false);
            const QString second = folder + QStringLiteral("/b.wav");
            JUDGE_VERIFY(workertest::MakeTone(second, 44100, 16, 2, TConvertRig::kSeconds, TConvertRig::kToneHz,
                                              TConvertRig::kToneAmp));
            inputs.append(second);
            gRefused = QStringLiteral("/b.wav");
        } else {
            mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("16 bit"), false);
            // No RIFF header: unreadable whatever the permissions, which
            // the super-user would not heed.
            const QString unreadable = folder + QStringLiteral("/b.wav");
            QFile bad(unreadable);
            QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
            bad.write("this is no RIFF file at all, only text");
            bad.close();
            inputs.append(unreadable);
        }
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        run.SetOutputTree(mRig.OutFolder());
        const bool ended = run.Start();
        QVERIFY2(ended, qPrintable(run.Failure()));
        QVERIFY2(w.ui->ProgressDescLb->text() == status,
                 qPrintable(w.ui->ProgressDescLb->text() + QLatin1Char('\n') + run.Log().join('\n')));
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("flac"), outputs, completed);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + run.Log().join('\n')));
        if (how == QLatin1String("unreadable")) {
            // Where the status points: the log page, scrolled to its end at
            // the next flush, whose last line names the failed input in red.
            w.onLogToScreen();
            QCOMPARE(w.ui->FileAndInfoTab->tabText(w.ui->FileAndInfoTab->currentIndex()), QStringLiteral("Log"));
            const QScrollBar* scroll = w.ui->LogBrowser->verticalScrollBar();
            QCOMPARE(scroll->value(), scroll->maximum());
            // The red line naming the input lies inside the shown part.
            QTextDocument* doc = w.ui->LogBrowser->document();
            QTextBlock line;
            for (QTextBlock b = doc->lastBlock(); b.isValid() && !line.isValid(); b = b.previous())
                if (b.text().contains(QStringLiteral("Error")) && b.text().contains(folder + QStringLiteral("/b.wav")))
                    line = b;
            QVERIFY2(line.isValid(), qPrintable(w.ui->LogBrowser->toPlainText().right(2000)));
            // Coloured, not a colour written out as text.
            QVERIFY2(line.text().endsWith(QStringLiteral(" > Error: the file could not be converted (") + folder
                                          + QStringLiteral("/b.wav)")),
                     qPrintable(line.text()));
            const QRectF box = doc->documentLayout()->blockBoundingRect(line);
            const int top = scroll->value();
            const int bottom = top + w.ui->LogBrowser->viewport()->height();
            QVERIFY2(box.top() >= top && box.bottom() <= bottom,
                     qPrintable(QStringLiteral("line at %1..%2, shown %3..%4").arg(box.top()).arg(box.bottom()).arg(top).arg(bottom)));
            QTextCursor cursor(line);
            cursor.movePosition(QTextCursor::EndOfBlock);
            cursor.movePosition(QTextCursor::PreviousCharacter);
            QCOMPARE(cursor.charFormat().foreground().color(), QColor(0xFF, 0, 0));
        }
        QDir(folder).removeRecursively();
    }

    // Three inputs of one folder merged into one file and its sheet, one of
    // them refused at its start: the chain is made of the others, or, when
    // no input is left to end it, nothing of it stays; the run says so.
    void mergeRefusal_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("pieces"); // in the merged file; 0: none left
        QTest::newRow("none refused") << "WAV" << "" << 3;
        QTest::newRow("first refused") << "WAV" << "m1.wav" << 2;
        QTest::newRow("middle refused") << "WAV" << "m2.wav" << 2;
        QTest::newRow("last refused") << "WAV" << "m3.wav" << 0;
        QTest::newRow("last refused, FLAC") << "FLAC" << "m3.wav" << 0;
    }
    void mergeRefusal()
    {
        QFETCH(QString, format);
        QFETCH(QString, refused);
        QFETCH(int, pieces);
        MainWindow& w = *mRig.mWindow;
        const QString folder = mRig.mDir.filePath(QStringLiteral("in/merge"));
        QVERIFY(QDir().mkpath(folder));
        QStringList inputs;
        constexpr double kPiece = 0.5;
        for (const char* name : {"m1.wav", "m2.wav", "m3.wav"}) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(name);
            if (!QFileInfo::exists(path))
                JUDGE_VERIFY(workertest::MakeTone(path, 44100, 16, 2, kPiece, TConvertRig::kToneHz,
                                                  TConvertRig::kToneAmp));
            inputs << path;
        }
        mRig.Choose(format, 44100, QStringLiteral("16 bit"), false, TConverter1Ch::KindPlain);
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(1));
        QCOMPARE(w.ui->MergeOutputCmb->currentData().toInt(), 1);
        gRefused = refused.isEmpty() ? QString() : QLatin1Char('/') + refused;
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QString log = run.Log().join(QLatin1Char('\n'));
        QCOMPARE(w.ui->ProgressDescLb->text(), refused.isEmpty() ? QStringLiteral("Work completed")
                                                                 : QStringLiteral("Some issues are there.\nSee log for details."));
        const QString suffix = format.toLower();
        const QStringList problems =
            run.AfterRunProblems(out, QStringList{suffix, QStringLiteral("cue")}, pieces ? 2 : 0);
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + log));
        QCOMPARE(run.Logged(QStringLiteral("Merged output removed")), pieces == 0);
        if (pieces == 0)
            return;
        QString merged;
        QString sheet;
        for (const QString& file : run.NewFiles())
            (file.endsWith(QStringLiteral(".cue")) ? sheet : merged) = file;
        QVERIFY(!merged.isEmpty() && !sheet.isEmpty());
        const QJsonObject j = workertest::Judge(merged, TConvertRig::kToneHz);
        QVERIFY(!j.isEmpty());
        // Which pieces went in, not the last sample: a piece is 22050 samples.
        const qint64 samples = j.value(QStringLiteral("samples")).toVariant().toLongLong();
        QVERIFY2(std::llabs(samples - qint64(pieces * kPiece * 44100)) < 2000, qPrintable(QString::number(samples)));
        QFile cue(sheet);
        QVERIFY(cue.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(cue.readAll()).count(QStringLiteral("TRACK ")), pieces);
    }

    // A job that fails before it opens an output says so, without naming
    // the output its worker wrote in an earlier run.
    void failedJobNamesNoEarlierOutput()
    {
        MainWindow& w = *mRig.mWindow;
        const QString folder = mRig.mDir.filePath(QStringLiteral("in/stale"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString good = folder + QStringLiteral("/good.wav");
        JUDGE_VERIFY(workertest::MakeTone(good, 44100, 16, 2, 0.3, TConvertRig::kToneHz, TConvertRig::kToneAmp));
        const QString bad = folder + QStringLiteral("/bad.wav");
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        badFile.write("this is no RIFF file at all, only text");
        badFile.close();
        mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("16 bit"), false);
        // What an earlier window left in the settings: one output per input.
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(0));
        const QString out = mRig.OutFolder();
        const QStringList made = mRig.Convert({good}, out, out, QStringLiteral("flac"));
        QCOMPARE(made.size(), 1);
        TWindowRun run(w);
        run.SetInputs({bad});
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QString log = run.Log().join(QLatin1Char('\n'));
        QVERIFY2(w.ui->ProgressDescLb->text().startsWith(QStringLiteral("File error (see log)\n")), qPrintable(log));
        QStringList closed;
        for (const QString& line : run.Log())
            if (line.contains(QStringLiteral("Closed dest after all (")))
                closed << line;
        QCOMPARE(closed.size(), 1);
        QVERIFY2(!closed.first().contains(QStringLiteral("good")), qPrintable(closed.first()));
        QVERIFY2(closed.first().contains(QStringLiteral("Closed dest after all (no output) '") + bad),
                 qPrintable(closed.first()));
        QDir(folder).removeRecursively();
    }

    // Three inputs of one folder merged, a later one failing in its worker
    // (no RIFF header): the run ends there, so no piece finishes the merged
    // file; neither it nor its sheet may stay looking complete.
    void mergeBrokenByFailure_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("failing");
        QTest::newRow("middle fails") << "WAV" << "n2.wav";
        QTest::newRow("last fails") << "WAV" << "n3.wav";
        QTest::newRow("middle fails, FLAC") << "FLAC" << "n2.wav";
    }
    void mergeBrokenByFailure()
    {
        QFETCH(QString, format);
        QFETCH(QString, failing);
        MainWindow& w = *mRig.mWindow;
        const QString folder = mRig.mDir.filePath(QStringLiteral("in/mergebroken"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QStringList inputs;
        for (const char* name : {"n1.wav", "n2.wav", "n3.wav"}) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(name);
            if (failing == QLatin1String(name)) {
                QFile bad(path);
                QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
                bad.write("this is no RIFF file at all, only text");
            } else {
                JUDGE_VERIFY(workertest::MakeTone(path, 44100, 16, 2, 0.5, TConvertRig::kToneHz,
                                                  TConvertRig::kToneAmp));
            }
            inputs << path;
        }
        mRig.Choose(format, 44100, QStringLiteral("16 bit"), false, TConverter1Ch::KindPlain);
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(1));
        QCOMPARE(w.ui->MergeOutputCmb->currentData().toInt(), 1);
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QString log = run.Log().join(QLatin1Char('\n'));
        QVERIFY2(w.ui->ProgressDescLb->text().startsWith(QStringLiteral("File error (see log)\n")), qPrintable(log));
        // The last input failing ends the pass at its end, as it would anyway.
        const bool completed = failing == QLatin1String("n3.wav");
        const QStringList problems =
            run.AfterRunProblems(out, QStringList{format.toLower(), QStringLiteral("cue")}, 0, completed);
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + log));
        QVERIFY(run.Logged(QStringLiteral("Merged output removed")));
        QDir(folder).removeRecursively();
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertEnds)

#include "tst_app_control_convert_ends.moc"
