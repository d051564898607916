// Where the window's conversions go, from the Start button: an absolute
// output folder, a folder name beside each input, none, and the two
// folder-structure buttons; inputs of a run that would give one output
// name; each run checked as every run is (windowrun.h).

#include "convertrig.h"

#include "tmodalanswerer.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

    // Inputs whose outputs would bear one name: each job writes its own
    // file (" (2)", " (3)" before the extension), the log says so, and every
    // output holds its whole input (lengths by ffprobe; the inputs differ in
    // length so a lost or doubled one shows).
    void sameOutputName_data()
    {
        QTest::addColumn<QStringList>("inputs");  // "folder/name:milliseconds"; .dsf made from a tone
        QTest::addColumn<QStringList>("names");   // the outputs' names
        QTest::newRow("a WAV and a DSF of one name")
            << QStringList{"pair/tone96.wav:500", "pair/tone96.dsf:300"}
            << QStringList{"tone96 (2).wav", "tone96.wav"};
        QTest::newRow("one name in three folders")
            << QStringList{"a/tone.wav:200", "b/tone.wav:300", "c/tone.wav:400"}
            << QStringList{"tone (2).wav", "tone (3).wav", "tone.wav"};
    }
    void sameOutputName()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, names);
        const QString root = mRig.mDir.filePath(QStringLiteral("same"));
        QDir(root).removeRecursively();
        QStringList paths;
        QList<qint64> expected;  // frames at 88.2 kHz
        for (const QString& spec : inputs) {
            const QString path = root + QLatin1Char('/') + spec.section(QLatin1Char(':'), 0, 0);
            const double seconds = spec.section(QLatin1Char(':'), 1).toDouble() / 1000.0;
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            if (path.endsWith(QLatin1String(".dsf"))) {
                const QString tone = root + QStringLiteral("/dsf-source.wav");
                JUDGE_VERIFY(workertest::MakeTone(tone, 96000, 24, 2, seconds, TConvertRig::kToneHz,
                                                  TConvertRig::kToneAmp));
                TConvThread maker;
                TConvThread::TParams job = workertest::Job(tone, path, mRig.mDir.path());
                job.OutFreq = 2822400;
                job.OutBit = 1;
                QVERIFY(workertest::Run(maker, job));
                maker.Destroy();
                QVERIFY(QFile::remove(tone));
                QVERIFY(QFileInfo::exists(path));
            } else {
                JUDGE_VERIFY(workertest::MakeTone(path, 96000, 24, 2, seconds, TConvertRig::kToneHz,
                                                  TConvertRig::kToneAmp));
            }
            paths << path;
            expected << qRound64(seconds * 88200);
        }
        mRig.Choose(QStringLiteral("WAV"), 88200, QStringLiteral("24 bit"), false);
        const QString out = mRig.OutFolder();
        TWindowRun run(*mRig.mWindow);
        run.SetInputs(paths);
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), int(inputs.size()));
        QVERIFY2(problems.isEmpty(),
                 qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + run.Log().join('\n')));
        QVERIFY(run.Logged(QStringLiteral("is taken in this run")));
        QStringList made;
        QList<qint64> lengths;
        for (const QString& file : run.NewFiles()) {
            made << QFileInfo(file).fileName();
            const QJsonObject j = workertest::Judge(file, TConvertRig::kToneHz);
            QVERIFY(!j.isEmpty());
            QCOMPARE(j.value(QStringLiteral("rate")).toInt(), 88200);
            lengths << j.value(QStringLiteral("samples")).toVariant().toLongLong();
        }
        made.sort();
        QCOMPARE(made, names);
        // Which job took which name depends on which started first.
        std::sort(lengths.begin(), lengths.end());
        std::sort(expected.begin(), expected.end());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(std::llabs(lengths[i] - expected[i]) <= 8,  // a DSF ends on whole bytes
                     qPrintable(QStringLiteral("%1 frames, %2 expected").arg(lengths[i]).arg(expected[i])));
        QDir(root).removeRecursively();
    }

    // An output folder the system refuses: before any job starts, a box
    // and the log name the folder and the system's reason, and nothing is
    // converted. (The tests may run as root, whom permission bits do not
    // stop: a path through a file, and sysfs, refuse root too.)
    // A WAV tagged by mutagen, converted from the Start button with the
    // default naming template: the output lands in <performer>/<year> -
    // <album>/<nn> - <title>, each made a safe name (AC/DC, a full date, a
    // colon and a final dot), and mutagen reads the tags back from there.
    void defaultTemplateFromTags()
    {
        MainWindow& w = *mRig.mWindow;
        const QString tagged = mRig.mDir.filePath(QStringLiteral("in/tagged.wav"));
        QFile::remove(tagged);
        QVERIFY(QFile::copy(mRig.mIn44, tagged));
        JUDGE_VERIFY(judges::RunPython(QStringLiteral("import sys, mutagen.wave, mutagen.id3 as i\n"
                                                      "f = mutagen.wave.WAVE(sys.argv[1])\n"
                                                      "f.add_tags()\n"
                                                      "for frame in (i.TPE1, i.TPE2):\n"
                                                      "    f.tags.add(frame(encoding=3, text='AC/DC'))\n"
                                                      "f.tags.add(i.TDRC(encoding=3, text='1980-07-25'))\n"
                                                      "f.tags.add(i.TALB(encoding=3, text='Live:Paris.'))\n"
                                                      "f.tags.add(i.TRCK(encoding=3, text='1/10'))\n"
                                                      "f.tags.add(i.TIT2(encoding=3, text='Hells Bells'))\n"
                                                      "f.save()\n"),
                                       {tagged}));
        QCOMPARE(w.mSettings.FileNameTemplate, QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%"));
        w.mSettings.ReNameLastDirsArtistAlbum = true;
        mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("16 bit"), false);
        const QString out = mRig.OutFolder();
        const QString expected = out + QStringLiteral("/AC-DC/1980 - Live - Paris");
        TWindowRun run(w);
        run.SetInputs({tagged});
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QStringList problems = run.AfterRunProblems(expected, QStringLiteral("flac"), 1);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + run.Log().join('\n')));
        QCOMPARE(run.NewFiles(), QStringList{expected + QStringLiteral("/01 - Hells Bells.flac")});
        const judges::TRun tags = judges::RunPython(
            QStringLiteral("import sys, mutagen.flac\n"
                           "t = mutagen.flac.FLAC(sys.argv[1])\n"
                           "for k in ('artist', 'albumartist', 'album', 'title', 'date'):\n"
                           "    print(k + '=' + '|'.join(t.get(k, [])))\n"),
            {run.NewFiles().value(0)});
        JUDGE_VERIFY(tags);
        QCOMPARE(QString::fromUtf8(tags.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"artist=AC/DC", "albumartist=AC/DC", "album=Live:Paris.", "title=Hells Bells",
                              "date=1980-07-25"}));
        QVERIFY(QFile::remove(tagged));
    }

    void outputFolderRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a path through a file") << mRig.mDir.filePath(QStringLiteral("in/tone44.wav/out"))
                                               << QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QTest::newRow("a folder that takes no new file") << QStringLiteral("/sys") << QString();
    }
    void outputFolderRefused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        if (reason.isEmpty()) {
            QFile probe(folder + QStringLiteral("/tarnwell-test-probe"));
            if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                probe.remove();
                QSKIP("this system lets the test write there");
            }
            reason = probe.errorString();
        }
        MainWindow& w = *mRig.mWindow;
        mRig.Choose(QStringLiteral("FLAC"), 44100, QStringLiteral("16 bit"), false);
        TWindowRun run(w);
        run.SetInputs({mRig.mIn44});
        run.SetOutputFolder(folder);
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Cannot write to the output folder"));
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        QVERIFY(answerer.Done());
        const QString text = answerer.Seen().value(0).text;
        QVERIFY2(text.contains(folder) && text.contains(reason), qPrintable(text));
        QVERIFY2(run.Logged(QStringLiteral("Cannot write to the output folder")), qPrintable(run.Log().join('\n')));
        QVERIFY(run.Logged(reason.toHtmlEscaped()));
        QVERIFY(!run.Logged(QStringLiteral("Starting in=")));
        QVERIFY(run.NewFiles().isEmpty());
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Some issues are there.\nSee log for details."));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvertFolders)

#include "tst_app_control_convert_folders.moc"
