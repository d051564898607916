// Conversions from the window's Start button to files on disk, judged by
// ffprobe, ffmpeg, sox, numpy and mutagen: format, rate, bits, channels,
// length and the level of a 1 kHz tone; the output folder choices; and the
// checks every run must pass (windowrun.h).

#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "judges.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowrun.h"
#include "windowtestlog.h"
#include "workertesthelpers.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace workertest;

namespace {

constexpr double kToneHz = 1000.0;
constexpr double kToneAmp = 0.5;  // -6.02 dBFS
constexpr double kSeconds = 1.5;

QString Problems(const QStringList& problems)
{
    return problems.join(QLatin1Char('\n'));
}

} // namespace

class TstAppControlConvert : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mLogFile;
    QString mIn44;
    QString mIn96;
    std::unique_ptr<MainWindow> mWindow;

    QString InFolder() const { return mDir.filePath(QStringLiteral("in")); }

    // The output choices of the form: format by its caption, rate and bit
    // depth by theirs, dither by the setting.
    void Choose(const QString& format, const QString& rate, const QString& bits, bool dither,
                int filter = TConverter1Ch::KindFP)
    {
        MainWindow& w = *mWindow;
        const int f = w.ui->OutFormatCmb->findText(format);
        QVERIFY2(f >= 0, qPrintable(format));
        w.ui->OutFormatCmb->setCurrentIndex(f);
        const int r = w.ui->FreqDiskrCmb->findText(rate);
        QVERIFY2(r >= 0, qPrintable(rate + QStringLiteral(" among ") + QString::number(w.ui->FreqDiskrCmb->count())));
        w.ui->FreqDiskrCmb->setCurrentIndex(r);
        const int b = w.ui->OutBitCmb->findText(bits);
        QVERIFY2(b >= 0, qPrintable(bits));
        w.ui->OutBitCmb->setCurrentIndex(b);
        w.mSettings.Dither = dither;
        w.mSettings.FilterBandType = filter;
    }

    // Judges one output against the tone it was made from.
    void JudgeTone(const QString& out, const QString& codecPrefix, int rate, int bits, qint64 expectedSamples,
                   const QString& knownFault = QString())
    {
        const QJsonObject j = Judge(out, kToneHz);
        QVERIFY(!j.isEmpty());
        QVERIFY2(j.value(QStringLiteral("codec")).toString().startsWith(codecPrefix),
                 qPrintable(j.value(QStringLiteral("codec")).toString()));
        QCOMPARE(j.value(QStringLiteral("rate")).toInt(), rate);
        QCOMPARE(j.value(QStringLiteral("channels")).toInt(), 2);
        QCOMPARE(j.value(QStringLiteral("bits")).toInt(), bits);
        const qint64 samples = j.value(QStringLiteral("samples")).toVariant().toLongLong();
        const double level = j.value(QStringLiteral("level_db")).toDouble();
        const double inputLevel = 20.0 * std::log10(kToneAmp);
        qInfo("%s: %lld samples, level %.4f dBFS (input %.4f)", qPrintable(QFileInfo(out).fileName()), samples, level,
              inputLevel);
        if (bits == 1) {
            // DSF ends on whole bytes; ffmpeg's DSD decoder has a reference
            // level of its own, so only a gross level error is caught.
            QVERIFY2(std::llabs(samples - expectedSamples) <= 8, qPrintable(QString::number(samples)));
            QVERIFY(std::fabs(level - inputLevel) < 10.0);
        } else {
            if (knownFault == QLatin1String("short tail"))
                QEXPECT_FAIL("", "the polyphase filters end the output about 6 ms early", Continue);
            QCOMPARE(samples, expectedSamples);
            if (knownFault == QLatin1String("silent"))
                QEXPECT_FAIL("", "the block filters give silence from 44.1 kHz inputs", Continue);
            QVERIFY2(std::fabs(level - inputLevel) <= 0.05, qPrintable(QString::number(level)));
        }
    }

    // One run of the window over `inputs` into `folder`, checked as every
    // run is; the made files.
    QStringList Convert(const QStringList& inputs, const QString& folder, const QString& outputsIn,
                        const QString& suffix)
    {
        TWindowRun run(*mWindow);
        run.SetInputs(inputs);
        run.SetOutputFolder(folder);
        const bool ended = run.Start();
        if (!ended) {
            QTest::qFail(qPrintable(run.Failure() + QLatin1Char('\n') + run.Log().join(QLatin1Char('\n'))), __FILE__,
                         __LINE__);
            return {};
        }
        const QStringList problems = run.AfterRunProblems(outputsIn, suffix, int(inputs.size()));
        if (!problems.isEmpty()) {
            QTest::qFail(qPrintable(Problems(problems) + QLatin1Char('\n') + run.Log().join(QLatin1Char('\n'))),
                         __FILE__, __LINE__);
            return {};
        }
        if (mWindow->ui->ProgressDescLb->text() != QStringLiteral("Work completed")) {
            QTest::qFail(qPrintable(mWindow->ui->ProgressDescLb->text()), __FILE__, __LINE__);
            return {};
        }
        return run.NewFiles();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("sox", "ffmpeg", "ffprobe", judges::Python());
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
        QVERIFY(QDir().mkpath(InFolder()));
        mIn44 = mDir.filePath(QStringLiteral("in/tone44.wav"));
        mIn96 = mDir.filePath(QStringLiteral("in/tone96.wav"));
        JUDGE_VERIFY(MakeTone(mIn44, 44100, 16, 2, kSeconds, kToneHz, kToneAmp));
        JUDGE_VERIFY(MakeTone(mIn96, 96000, 24, 2, kSeconds, kToneHz, kToneAmp));
    }
    void init()
    {
        mWindow = NewTestWindow();
        QVERIFY(mWindow->mConstructed);
    }
    void cleanup()
    {
        mWindow.reset();
        QDir(mDir.filePath(QStringLiteral("out"))).removeRecursively();
    }

    void formats_data()
    {
        QTest::addColumn<bool>("from96");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<bool>("dither");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("expBits");
        QTest::addColumn<QString>("knownFault");
        const int fp = TConverter1Ch::KindFP;
        const int plain = TConverter1Ch::KindPlain;
        QTest::newRow("WAV 44.1/16 to FLAC 48/24") << false << "FLAC" << 48000 << "24 bit" << false << plain << "flac"
                                                   << "flac" << 24 << "short tail";
        QTest::newRow("WAV 44.1/16 to FLAC 48/24, block filter") << false << "FLAC" << 48000 << "24 bit" << false
                                                                 << fp << "flac" << "flac" << 24 << "silent";
        QTest::newRow("WAV 96/24 to WAV 44.1/16 dithered") << true << "WAV" << 44100 << "16 bit" << true << fp
                                                           << "wav" << "pcm_s16le" << 16 << "";
        QTest::newRow("WAV 96/24 to AIFF 44.1/16 dithered") << true << "AIFF" << 44100 << "16 bit" << true << fp
                                                            << "aiff" << "pcm_s16be" << 16 << "";
        QTest::newRow("WAV 96/24 to RF64 44.1/16 dithered") << true << "RF64" << 44100 << "16 bit" << true << fp
                                                            << "rf64" << "pcm_s16le" << 16 << "";
        QTest::newRow("WAV 96/24 to DSF DSD64") << true << "DSF" << 2822400 << "1 bit" << false << fp << "dsf"
                                                << "dsd" << 1 << "";
    }
    void formats()
    {
        QFETCH(bool, from96);
        QFETCH(QString, format);
        QFETCH(int, rate);
        QFETCH(QString, bits);
        QFETCH(bool, dither);
        QFETCH(int, filter);
        QFETCH(QString, suffix);
        QFETCH(QString, codec);
        QFETCH(int, expBits);
        QFETCH(QString, knownFault);
        Choose(format, mWindow->SampleRateIntToStr(rate), bits, dither, filter);
        if (QTest::currentTestFailed())
            return;
        const QString out = mDir.filePath(QStringLiteral("out"));
        const QStringList made = Convert({from96 ? mIn96 : mIn44}, out, out, suffix);
        QCOMPARE(made.size(), 1);
        const int inRate = from96 ? 96000 : 44100;
        JudgeTone(made.first(), codec, rate, expBits, qint64(double(qint64(kSeconds * inRate)) * rate / inRate),
                  knownFault);
    }

    // A DSF made by the window is converted back to PCM.
    void dsfToWav()
    {
        const QString out = mDir.filePath(QStringLiteral("out"));
        Choose(QStringLiteral("DSF"), mWindow->SampleRateIntToStr(2822400), QStringLiteral("1 bit"), false);
        const QStringList dsf = Convert({mIn96}, out, out, QStringLiteral("dsf"));
        QCOMPARE(dsf.size(), 1);
        const QString source = mDir.filePath(QStringLiteral("in/tone.dsf"));
        QVERIFY(QFile::rename(dsf.first(), source));
        mWindow = NewTestWindow();
        Choose(QStringLiteral("WAV"), mWindow->SampleRateIntToStr(88200), QStringLiteral("24 bit"), false);
        TWindowRun run(*mWindow);
        run.SetInputs({source});
        run.SetOutputFolder(out);
        const bool ended = run.Start();
        QVERIFY2(ended, qPrintable(run.Failure()));
        if (run.Logged(QStringLiteral("Error: converter set-up failed ("))) {
            // The failure is reported as such, and nothing is left behind.
            QCOMPARE(mWindow->ui->ProgressDescLb->text(), QStringLiteral("File error (see log)"));
            QVERIFY(QFile::remove(source));
            const QStringList left = run.NewFiles();
            for (const QString& file : left)
                QFile::remove(file);
            QEXPECT_FAIL("", "a job whose converter set-up fails leaves its output file behind", Continue);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
            QSKIP("the resampler has no chain for DSD inputs yet");
        }
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), 1);
        QVERIFY(QFile::remove(source));
        QVERIFY2(problems.isEmpty(), qPrintable(Problems(problems)));
        const QStringList made = run.NewFiles();
        QCOMPARE(made.size(), 1);
        const QJsonObject j = Judge(made.first(), kToneHz);
        QVERIFY(!j.isEmpty());
        QCOMPARE(j.value(QStringLiteral("codec")).toString(), QStringLiteral("pcm_s24le"));
        QCOMPARE(j.value(QStringLiteral("rate")).toInt(), 88200);
        QCOMPARE(j.value(QStringLiteral("bits")).toInt(), 24);
        QCOMPARE(j.value(QStringLiteral("channels")).toInt(), 2);
        const qint64 samples = j.value(QStringLiteral("samples")).toVariant().toLongLong();
        QVERIFY2(std::llabs(samples - qint64(kSeconds * 88200)) <= 32, qPrintable(QString::number(samples)));
        const double level = j.value(QStringLiteral("level_db")).toDouble();
        QVERIFY2(std::fabs(level - 20.0 * std::log10(kToneAmp)) < 1.0, qPrintable(QString::number(level)));
    }

    // Where the outputs go: an absolute folder, a folder name beside each
    // input, none (a folder named like the input's own), and the two
    // folder-structure buttons below an absolute folder.
    void outputFolders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("structure");
        QTest::addColumn<bool>("name");
        QTest::addColumn<QString>("expected");
        const QString root = mDir.path();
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
        Choose(QStringLiteral("FLAC"), mWindow->SampleRateIntToStr(44100), QStringLiteral("16 bit"), false);
        mWindow->ui->DestDirEd->setText(text);
        mWindow->ui->SaveStructDirBt->setChecked(structure);
        mWindow->ui->SaveNameDirBt->setChecked(name);
        TWindowRun run(*mWindow);
        run.SetInputs({mIn44});
        // Set through the run so the harness knows the text; Start rewrites
        // a relative one into a single folder name.
        run.SetOutputFolder(text);
        run.SetOutputTree(mDir.path());
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QStringList problems = run.AfterRunProblems(expected, QStringLiteral("flac"), 1);
        QVERIFY2(problems.isEmpty(), qPrintable(Problems(problems) + QLatin1Char('\n') + run.Log().join('\n')));
        for (const QString& made : run.NewFiles())
            QVERIFY(QFile::remove(made));
        QDir(expected).removeRecursively();
    }

    // 25 short inputs on ten workers: all ten slots take a file before the
    // first one ends; the icon's band is reset after the run; the end is
    // announced once, by the notification signal when the desktop has a
    // service, else by a box.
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
        const QString many = mDir.filePath(QStringLiteral("in/many"));
        QVERIFY(QDir().mkpath(many));
        QStringList inputs;
        for (int i = 0; i < 25; ++i) {
            const QString path = many + QStringLiteral("/t%1.wav").arg(i, 2, 10, QLatin1Char('0'));
            if (!QFileInfo::exists(path))
                JUDGE_VERIFY(MakeTone(path, 44100, 16, 2, 0.3, kToneHz, kToneAmp));
            inputs << path;
        }
        MainWindow& w = *mWindow;
        w.mSettings.ShowMessEndProc = showEnd;
        const auto saved = MainWindow::sNotificationsAvailable;
        MainWindow::sNotificationsAvailable = service ? [] { return true; } : [] { return false; };
        Choose(QStringLiteral("FLAC"), w.SampleRateIntToStr(44100), QStringLiteral("24 bit"), false);
        const QImage plain = QPixmap(QStringLiteral(":/new/prefix1/TarnwellIcon.png")).toImage();
        QSignalSpy notices(&w, &MainWindow::sigNotifyAboutProcessingComplete);
        TModalAnswerer answerer;
        if (showEnd && !service)
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Conversion complete"));
        const QString out = mDir.filePath(QStringLiteral("out"));
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        const bool ended = run.Start(300);
        MainWindow::sNotificationsAvailable = saved;
        QVERIFY2(ended, qPrintable(run.Failure()));
        QVERIFY(answerer.Done());
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("flac"), 25);
        QVERIFY2(problems.isEmpty(), qPrintable(Problems(problems)));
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
        QVERIFY(firstEnd > lastSlotTaken);
        QCOMPARE(QGuiApplication::windowIcon().pixmap(plain.size()).toImage().convertToFormat(plain.format()), plain);
    }

    // Runs that cannot convert everything still end, say so, and leave the
    // inputs as they were.
    void everyRunEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<bool>("completed");
        QTest::newRow("output folder linked onto the input folder")
            << "link" << "Some issues are there.\nSee log for details." << 0 << true;
        // A failure while inputs remain ends the pass early: no completion.
        QTest::newRow("unreadable input beside a converting one") << "unreadable" << "File error (see log)" << 0
                                                                   << false;
    }
    void everyRunEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, status);
        QFETCH(int, outputs);
        QFETCH(bool, completed);
        MainWindow& w = *mWindow;
        const QString folder = mDir.filePath(QStringLiteral("in/ends"));
        QVERIFY(QDir().mkpath(folder));
        // Long enough to be converting still when the other input fails.
        const QString first = folder + QStringLiteral("/a.wav");
        JUDGE_VERIFY(MakeTone(first, 96000, 24, 2, 20.0, kToneHz, kToneAmp));
        QStringList inputs{first};
        QString out = mDir.filePath(QStringLiteral("out"));
        if (how == QLatin1String("link")) {
            Choose(QStringLiteral("WAV"), w.SampleRateIntToStr(44100), QStringLiteral("16 bit"), false);
            QVERIFY(QDir().mkpath(out));
            QVERIFY(QFile::link(folder, out + QStringLiteral("/link")));
            out += QStringLiteral("/link");
        } else {
            Choose(QStringLiteral("FLAC"), w.SampleRateIntToStr(44100), QStringLiteral("16 bit"), false);
            const QString locked = folder + QStringLiteral("/b.wav");
            JUDGE_VERIFY(MakeTone(locked, 44100, 16, 2, 0.5, kToneHz, kToneAmp));
            QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
            inputs.append(locked);
        }
        TWindowRun run(w);
        run.SetInputs(inputs);
        run.SetOutputFolder(out);
        run.SetOutputTree(mDir.filePath(QStringLiteral("out")));
        const bool ended = run.Start();
        for (const QString& input : inputs)
            QFile::setPermissions(input, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY2(ended, qPrintable(run.Failure()));
        if (how == QLatin1String("unreadable") && w.ui->ProgressDescLb->text() != status) {
            QEXPECT_FAIL("", "a worker that cannot open its input ends the job as done", Continue);
            QCOMPARE(w.ui->ProgressDescLb->text(), status);
            QDir(folder).removeRecursively();
            QDir(out).removeRecursively();
            return;
        }
        QCOMPARE(w.ui->ProgressDescLb->text(), status);
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("flac"), outputs, completed);
        QVERIFY2(problems.isEmpty(), qPrintable(Problems(problems) + QLatin1Char('\n') + run.Log().join('\n')));
        QDir(folder).removeRecursively();
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvert)

#include "tst_app_control_convert.moc"
