#pragma once

// What the conversion tests from the Start button share: a folder with two
// tone inputs, a fresh window per test function, the output choices of the
// form, one checked run and the judging of its output against the tone
// (ffprobe, ffmpeg, numpy and mutagen through judge_output.py).
//
// Needs the window (link TarnwellApp, include tests/app/window and
// tests/engine).

#include "app/window/mainwindow.h"
#include "guitest.h"
#include "judges.h"
#include "ui_mainwindow.h"
#include "windowrun.h"
#include "windowtestlog.h"
#include "workertesthelpers.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

class TConvertRig
{
public:
    static constexpr double kToneHz = 1000.0;
    static constexpr double kToneAmp = 0.5;  // -6.02 dBFS
    // Long enough for the level judge's middle half, short enough that a
    // row costs about a second of conversion.
    static constexpr double kSeconds = 0.5;

    QTemporaryDir mDir;
    QString mIn44;
    QString mIn96;
    std::unique_ptr<MainWindow> mWindow;

    static QString Problems(const QStringList& problems) { return problems.join(QLatin1Char('\n')); }
    static double ToneLevel() { return 20.0 * std::log10(kToneAmp); }

    // Disc images go to the given fake extractor, read as stereo DSF files
    // (the window's settings and its input codec table).
    void UseFakeImageExtractor(const QString& fake)
    {
        MainWindow& w = *mWindow;
        w.mSettings.ISO1bitForceReadStereo = true;
        w.mSettings.ISOThruDff = false;
        w.mSettings.ISO1bitOnlySelectedChNum = false;
        TAdditionalExtensions iso;
        iso.GroupName = QStringLiteral("iso");
        iso.NameExtension = QStringLiteral("iso");
        iso.NameExtensionDisplayed = QStringLiteral("ISO");
        iso.ExeName = fake;
        iso.Params = QStringLiteral("-i %inputfile% %mch% -p -o %outgroupdir%");
        w.mAddExtensionsIn = {iso};
    }

    QString InFolder() const { return mDir.filePath(QStringLiteral("in")); }
    QString OutFolder() const { return mDir.filePath(QStringLiteral("out")); }

    // For initTestCase: the judges, the log and the two tones.
    void Prepare()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("sox", "ffmpeg", "ffprobe", judges::Python());
        QVERIFY(!OpenWindowTestLog().isEmpty());
        QVERIFY(QDir().mkpath(InFolder()));
        mIn44 = mDir.filePath(QStringLiteral("in/tone44.wav"));
        mIn96 = mDir.filePath(QStringLiteral("in/tone96.wav"));
        JUDGE_VERIFY(workertest::MakeTone(mIn44, 44100, 16, 2, kSeconds, kToneHz, kToneAmp));
        JUDGE_VERIFY(workertest::MakeTone(mIn96, 96000, 24, 2, kSeconds, kToneHz, kToneAmp));
    }
    // A stereo tone input of the given format, made once per test run.
    QString Tone(int rate, int bits, double seconds)
    {
        const QString path = mDir.filePath(
            QStringLiteral("in/tone%1_%2_%3ms.wav").arg(rate).arg(bits).arg(qRound(seconds * 1000)));
        if (!QFileInfo::exists(path)) {
            const judges::TRun made = workertest::MakeTone(path, rate, bits, 2, seconds, kToneHz, kToneAmp);
            if (!made) {
                QTest::qFail(qPrintable(made.Failure()), __FILE__, __LINE__);
                return QString();
            }
        }
        return path;
    }
    void NewWindow()
    {
        mWindow = NewTestWindow();
        QVERIFY(mWindow->mConstructed);
        // These conversions are judged by their flat output names; the
        // naming template has tests of its own.
        mWindow->mSettings.ReNameLastDirsArtistAlbum = false;
    }
    void Clean()
    {
        mWindow.reset();
        QDir(OutFolder()).removeRecursively();
    }

    // The output choices of the form: format by its caption, rate and bit
    // depth by theirs, dither and filter by the settings.
    void Choose(const QString& format, int rate, const QString& bits, bool dither,
                int filter = TConverter1Ch::KindFP)
    {
        MainWindow& w = *mWindow;
        const int f = w.ui->OutFormatCmb->findText(format);
        QVERIFY2(f >= 0, qPrintable(format));
        w.ui->OutFormatCmb->setCurrentIndex(f);
        const QString rateText = w.SampleRateIntToStr(rate);
        const int r = w.ui->FreqDiskrCmb->findText(rateText);
        QVERIFY2(r >= 0, qPrintable(rateText + QStringLiteral(" among ") + QString::number(w.ui->FreqDiskrCmb->count())));
        w.ui->FreqDiskrCmb->setCurrentIndex(r);
        const int b = w.ui->OutBitCmb->findText(bits);
        QVERIFY2(b >= 0, qPrintable(bits));
        w.ui->OutBitCmb->setCurrentIndex(b);
        w.mSettings.Dither = dither;
        w.mSettings.FilterBandType = filter;
    }

    // One run of the window over `inputs` into `folder`, checked as every
    // run is, ending in "Work completed"; the made files, one per input
    // unless `count` says how many (the tracks of a cue sheet).
    QStringList Convert(const QStringList& inputs, const QString& folder, const QString& outputsIn,
                        const QString& suffix, int count = -1)
    {
        TWindowRun run(*mWindow);
        run.SetInputs(inputs);
        run.SetOutputFolder(folder);
        if (!run.Start()) {
            QTest::qFail(qPrintable(run.Failure() + QLatin1Char('\n') + run.Log().join(QLatin1Char('\n'))), __FILE__,
                         __LINE__);
            return {};
        }
        const QStringList problems = run.AfterRunProblems(outputsIn, suffix, count < 0 ? int(inputs.size()) : count);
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

    // Judges one output against the tone it was made from.
    static void JudgeTone(const QString& out, const QString& codecPrefix, int rate, int bits, qint64 expectedSamples)
    {
        const QJsonObject j = workertest::Judge(out, kToneHz);
        QVERIFY(!j.isEmpty());
        QVERIFY2(j.value(QStringLiteral("codec")).toString().startsWith(codecPrefix),
                 qPrintable(j.value(QStringLiteral("codec")).toString()));
        QCOMPARE(j.value(QStringLiteral("rate")).toInt(), rate);
        QCOMPARE(j.value(QStringLiteral("channels")).toInt(), 2);
        QCOMPARE(j.value(QStringLiteral("bits")).toInt(), bits);
        const qint64 samples = j.value(QStringLiteral("samples")).toVariant().toLongLong();
        const double level = j.value(QStringLiteral("level_db")).toDouble();
        qInfo("%s: %lld samples, level %.4f dBFS (input %.4f)", qPrintable(QFileInfo(out).fileName()), samples, level,
              ToneLevel());
        if (bits == 1) {
            // DSF ends on whole bytes; ffmpeg's DSD decoder has a reference
            // level of its own, so only a gross level error is caught.
            QVERIFY2(std::llabs(samples - expectedSamples) <= 8, qPrintable(QString::number(samples)));
            QVERIFY(std::fabs(level - ToneLevel()) < 10.0);
        } else {
            QCOMPARE(samples, expectedSamples);
            QVERIFY2(std::fabs(level - ToneLevel()) <= 0.05, qPrintable(QString::number(level)));
        }
    }
};
