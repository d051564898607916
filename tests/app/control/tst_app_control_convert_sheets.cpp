// Cue sheets and SACD disc images from the window's Start button, through
// the pre-conversion check, the cut of the sheet and the extraction of the
// image (a fake extractor: this test program copied under the name
// "sacd_extract", writing three DSF tracks): one output per track, a
// merged output whose sheet points where the tracks begin, a gapless album
// that joins to the very samples of the whole file, the track choice of the
// tag scan, the pieces kept for the gain pass of level normalisation, the
// low-disk report of a failed preparation as the log view and its box
// show it. Judged by ffprobe, ffmpeg, numpy and mutagen.

#include "convertrig.h"
#include "sacdimagewriter.h"
#include "tmodalanswerer.h"

#include "app/codecs/tconvertfile.h"
#include "engine/tconvthread.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>

#include <atomic>

namespace {

// Three tracks of a 1.6 s tone, starting at whole cue frames (1/75 s).
const QStringList kTitles{QStringLiteral("First Light"), QStringLiteral("Second \"Wind\""),
                          QStringLiteral("Third Way")};
const QStringList kIndexes{QStringLiteral("00:00:00"), QStringLiteral("00:00:40"), QStringLiteral("00:01:00")};
constexpr double kWholeSeconds = 1.6;
constexpr qint64 kTrackStarts44[] = {0, 23520, 44100};  // samples at 44.1 kHz
constexpr qint64 kWhole44 = 70560;

// The fake extractor: copies the DSF named by TARNWELL_FAKE_SOURCE to three
// numbered tracks in the folder after "-o" (relative to where it runs).
int FakeExtractor(int argc, char** argv)
{
    QString folder;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "-o")
            folder = QString::fromLocal8Bit(argv[i + 1]);
    const QString source = qEnvironmentVariable("TARNWELL_FAKE_SOURCE");
    if (folder.isEmpty() || source.isEmpty() || !QDir().mkpath(folder))
        return 2;
    for (const char* name : {"01 - Caf.dsf", "02 - Noel.dsf", "03 - Third.dsf"})
        if (!QFile::copy(source, folder + QLatin1Char('/') + QLatin1String(name)))
            return 2;
    // Counts the extractions when a test asks.
    const QString count = qEnvironmentVariable("TARNWELL_FAKE_COUNT");
    if (!count.isEmpty()) {
        QFile f(count);
        if (!f.open(QIODevice::Append) || f.write("extracted\n") < 0)
            return 2;
    }
    return 0;
}

// The jobs of a run as they start: the file, whether it only measures, and
// whether the file was there to be read.
struct TPieceJob
{
    QString FileIn;
    bool OnlyMeasure = false;
    bool Existed = false;
};
QList<TPieceJob> gPieceJobs;
bool (*gStartJobBefore)(TConvThread*, TConvThread::TParams&) = nullptr;

bool WatchPieceJob(TConvThread* Worker, TConvThread::TParams& Job)
{
    gPieceJobs.append({Job.FileIn, Job.OnlyMeasure, QFileInfo::exists(Job.FileIn)});
    return gStartJobBefore(Worker, Job);
}

// The INDEX 01 times of a sheet, in order.
QStringList IndexTimes(const QString& sheet)
{
    QFile f(sheet);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot read ") + sheet + QLatin1Char('>')};
    QStringList times;
    const QRegularExpression index(QStringLiteral("^\\s*INDEX 01 (\\d\\d:\\d\\d:\\d\\d)\\s*$"));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (const QRegularExpressionMatch m = index.match(line); m.hasMatch())
            times << m.captured(1);
    return times;
}

// What a rich text shows, its line breaks and runs of blanks as one space.
QString Shown(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html)
        .toPlainText()
        .replace(QChar::LineSeparator, QLatin1Char(' '))
        .simplified();
}

} // namespace

class TstAppControlConvertSheets : public QObject
{
    Q_OBJECT

    TConvertRig mRig;
    QString mWhole;    // the album's audio
    QString mSheet;    // its cue sheet
    QString mFake;     // the fake extractor
    QString mDsfTone;  // what the fake extractor writes for every track

    // A fresh window that reads the tracks of sheets and images itself
    // (the stereo area of an image) and knows the fake extractor.
    void NewWindow()
    {
        mRig.NewWindow();
        MainWindow& w = *mRig.mWindow;
        // The choices of the previous window come back from the settings.
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(0));
        w.ui->GaplessAlbChk->setChecked(false);
        mRig.UseFakeImageExtractor(mFake);
    }
    // Waits until the tag scan has handed its track lists to the window.
    bool WaitForScan()
    {
        MainWindow& w = *mRig.mWindow;
        if (!QTest::qWaitFor([&w] { return w.mScanMetaData.IsScanned() && w.mScanMetaData.isFinished(); }, 20000))
            return false;
        for (int hop = 0; hop < 3; ++hop)
            QCoreApplication::sendPostedEvents();
        return true;
    }
    // The tracks of the tag model of row 0.
    QList<TSISOImgTrack>* Tracks()
    {
        MainWindow& w = *mRig.mWindow;
        if (w.mMetaTagEditors.isEmpty() || w.mMetaTagEditors[0].ISOImgInfo().Areas.isEmpty())
            return nullptr;
        return &w.mMetaTagEditors[0].ISOImgInfo().Areas[0].Tracks;
    }
    static QStringList Sorted(QStringList files)
    {
        files.sort();
        return files;
    }

private slots:
    void initTestCase()
    {
        mRig.Prepare();
        const QString album = mRig.mDir.filePath(QStringLiteral("in/album"));
        QVERIFY(QDir().mkpath(album));
        mWhole = album + QStringLiteral("/album.wav");
        JUDGE_VERIFY(workertest::MakeTone(mWhole, 44100, 16, 2, kWholeSeconds, TConvertRig::kToneHz,
                                          TConvertRig::kToneAmp));
        mSheet = album + QStringLiteral("/album.cue");
        QFile sheet(mSheet);
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        QString text =
            QStringLiteral("PERFORMER \"The Ensemble\"\r\nTITLE \"Tone Album\"\r\nFILE \"album.wav\" WAVE\r\n");
        for (int t = 0; t < kTitles.size(); ++t)
            text += QStringLiteral("  TRACK %1 AUDIO\r\n    TITLE \"%2\"\r\n    PERFORMER \"Player %3\"\r\n"
                                   "    INDEX 01 %4\r\n")
                        .arg(t + 1, 2, 10, QLatin1Char('0'))
                        .arg(kTitles[t])
                        .arg(t + 1)
                        .arg(kIndexes[t]);
        sheet.write(text.toUtf8());
        sheet.close();

        const QString bin = mRig.mDir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        mFake = bin + QStringLiteral("/sacd_extract");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), mFake));
        QVERIFY(QFile::setPermissions(mFake, QFile::permissions(mFake) | QFileDevice::ExeOwner));
        // The extractor's tracks: a DSD64 tone made by the worker.
        mDsfTone = mRig.mDir.filePath(QStringLiteral("bin/tone.dsf"));
        TConvThread worker;
        TConvThread::TParams job;
        job.FileIn = mRig.Tone(96000, 24, 0.5);
        job.FileInOriginal = job.FileIn;
        job.FileOut = mDsfTone;
        job.OutFreq = 2822400;
        job.OutBit = 1;
        job.CachePath = mRig.mDir.filePath(QStringLiteral("bin/cache"));
        QVERIFY(QDir().mkpath(job.CachePath));
        QVERIFY(worker.Create(&job));
        worker.WaitFor();
        QVERIFY(QFileInfo(mDsfTone).size() > 4096);
        qputenv("TARNWELL_FAKE_SOURCE", QFile::encodeName(mDsfTone));
    }
    void init() { NewWindow(); }
    void cleanup() { mRig.Clean(); }

    // The sheet alone in the list: one output per track, each as long as
    // its track at the output rate, at the tone's level, with the sheet's
    // texts in its tags.
    void trackPerOutput_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("expBits");
        // FLAC outputs carry no Vorbis comments until the FLAC tag writer
        // is built.
        QTest::addColumn<bool>("tagged");
        QTest::newRow("FLAC 48k 24") << "FLAC" << 48000 << "24 bit" << "flac" << 24 << false;
        QTest::newRow("WAV 44.1k 16") << "WAV" << 44100 << "16 bit" << "pcm_s16le" << 16 << true;
    }
    void trackPerOutput()
    {
        QFETCH(QString, format);
        QFETCH(int, rate);
        QFETCH(QString, bits);
        QFETCH(QString, codec);
        QFETCH(int, expBits);
        QFETCH(bool, tagged);
        mRig.Choose(format, rate, bits, false);
        const QString out = mRig.OutFolder();
        const QStringList made = Sorted(mRig.Convert({mSheet}, out, out, format.toLower(), int(kTitles.size())));
        QCOMPARE(made.size(), kTitles.size());
        for (int t = 0; t < made.size(); ++t) {
            const QJsonObject j = workertest::Judge(made[t], TConvertRig::kToneHz);
            QVERIFY(!j.isEmpty());
            QVERIFY2(j.value(QStringLiteral("codec")).toString().startsWith(codec),
                     qPrintable(j.value(QStringLiteral("codec")).toString()));
            QCOMPARE(j.value(QStringLiteral("rate")).toInt(), rate);
            QCOMPARE(j.value(QStringLiteral("bits")).toInt(), expBits);
            QCOMPARE(j.value(QStringLiteral("channels")).toInt(), 2);
            const qint64 end = t + 1 < kTitles.size() ? kTrackStarts44[t + 1] : kWhole44;
            const qint64 expected = (end - kTrackStarts44[t]) * rate / 44100;
            QCOMPARE(j.value(QStringLiteral("samples")).toVariant().toLongLong(), expected);
            const double level = j.value(QStringLiteral("level_db")).toDouble();
            QVERIFY2(std::fabs(level - TConvertRig::ToneLevel()) <= 0.05, qPrintable(QString::number(level)));
            if (!tagged)
                continue;
            QCOMPARE(j.value(QStringLiteral("title")).toString(), kTitles[t]);
            QCOMPARE(j.value(QStringLiteral("artist")).toString(), QStringLiteral("Player %1").arg(t + 1));
            QCOMPARE(j.value(QStringLiteral("album")).toString(), QStringLiteral("Tone Album"));
        }
    }

    // Merged by source: one output and a sheet whose INDEX times are those
    // of the input's sheet, the output as long as the whole album.
    void mergedWithSheet_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("bits");
        QTest::newRow("WAV 44.1k") << "WAV" << 44100 << "24 bit";
        QTest::newRow("WAV 48k") << "WAV" << 48000 << "24 bit";
        // The modulator goes on from piece to piece, its last block open.
        QTest::newRow("DSF DSD64") << "DSF" << 2822400 << "1 bit";
    }
    void mergedWithSheet()
    {
        QFETCH(QString, format);
        QFETCH(int, rate);
        QFETCH(QString, bits);
        MainWindow& w = *mRig.mWindow;
        mRig.Choose(format, rate, bits, false);
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(1));
        QCOMPARE(w.ui->MergeOutputCmb->currentData().toInt(), 1);
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs({mSheet});
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QString log = run.Log().join(QLatin1Char('\n'));
        QVERIFY2(w.ui->ProgressDescLb->text() == QStringLiteral("Work completed"),
                 qPrintable(w.ui->ProgressDescLb->text() + QLatin1Char('\n') + log));
        const QStringList problems = run.AfterRunProblems(out, {format.toLower(), QStringLiteral("cue")}, 2);
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + log));
        QString merged;
        QString sheet;
        for (const QString& file : run.NewFiles())
            (file.endsWith(QStringLiteral(".cue")) ? sheet : merged) = file;
        QCOMPARE(IndexTimes(sheet), kIndexes);
        const QJsonObject j = workertest::Judge(merged, TConvertRig::kToneHz);
        QCOMPARE(j.value(QStringLiteral("rate")).toInt(), rate);
        const qint64 samples = j.value(QStringLiteral("samples")).toVariant().toLongLong();
        const double level = j.value(QStringLiteral("level_db")).toDouble();
        const double snr = j.value(QStringLiteral("snr_db")).toDouble();
        qInfo("%s: %lld samples, level %.4f dBFS, SNR %.1f dB", QTest::currentDataTag(), samples, level, snr);
        if (rate > 384000) {
            // DSF ends on whole bytes; ffmpeg reads DSD on a scale of its
            // own. A seam at a join would show as noise around the tone.
            QVERIFY2(std::llabs(samples - kWhole44 * (rate / 44100)) <= 8, qPrintable(QString::number(samples)));
            QVERIFY2(snr > 60.0, qPrintable(QString::number(snr)));
            return;
        }
        QCOMPARE(samples, kWhole44 * rate / 44100);
        QVERIFY2(std::fabs(level - TConvertRig::ToneLevel()) <= 0.05, qPrintable(QString::number(level)));
        // The album is a 16-bit tone: its own noise is all there may be.
        QVERIFY2(snr > 80.0, qPrintable(QString::number(snr)));
    }

    // A gapless album from 44.1 to 96 kHz without dither: its tracks joined
    // are, sample for sample, the whole file converted at once.
    void gaplessJoinsToWhole()
    {
        MainWindow& w = *mRig.mWindow;
        mRig.Choose(QStringLiteral("WAV"), 96000, QStringLiteral("24 bit"), false);
        w.ui->GaplessAlbChk->setChecked(true);
        const QString out = mRig.OutFolder();
        const QStringList tracks = Sorted(mRig.Convert({mSheet}, out, out, QStringLiteral("wav"), int(kTitles.size())));
        QCOMPARE(tracks.size(), kTitles.size());
        const QString pieces = mRig.mDir.filePath(QStringLiteral("pieces"));
        QDir(pieces).removeRecursively();
        QVERIFY(QDir().rename(out, pieces));

        // The whole file as an album of one track: the same stream, drained
        // at its end, and no fades.
        NewWindow();
        mRig.Choose(QStringLiteral("WAV"), 96000, QStringLiteral("24 bit"), false);
        mRig.mWindow->ui->GaplessAlbChk->setChecked(true);
        const QStringList whole = mRig.Convert({mWhole}, out, out, QStringLiteral("wav"));
        QCOMPARE(whole.size(), 1);
        QStringList joined;
        for (const QString& track : tracks)
            joined << pieces + QLatin1Char('/') + QFileInfo(track).fileName();
        const QStringList r = workertest::CompareSamples(whole.first(), joined).split(QLatin1Char(' '));
        qInfo("whole %s samples, tracks %s samples, largest difference %s", qPrintable(r.value(0)),
              qPrintable(r.value(1)), qPrintable(r.value(2)));
        QDir(pieces).removeRecursively();
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0], QString::number(kWhole44 * 96000 / 44100 * 2));
        QCOMPARE(r[1], r[0]);
        QCOMPARE(r[2], QStringLiteral("0"));
    }

    // The track choice of the tag scan: unticked tracks are skipped and
    // counted as done; a sheet with none ticked ends its run all the same.
    // A disc image goes through the fake extractor, its DSD tracks to PCM.
    void trackChoice_data()
    {
        QTest::addColumn<bool>("image");
        QTest::addColumn<QList<int>>("unticked");
        QTest::addColumn<QStringList>("expected");  // output names begin so
        QTest::newRow("image, track 2 unticked") << true << QList<int>{2} << QStringList{"01", "03"};
        QTest::newRow("sheet, track 2 unticked") << false << QList<int>{2} << QStringList{"01", "03"};
        QTest::newRow("sheet, every track unticked") << false << QList<int>{1, 2, 3} << QStringList{};
    }
    void trackChoice()
    {
        QFETCH(bool, image);
        QFETCH(QList<int>, unticked);
        QFETCH(QStringList, expected);
        MainWindow& w = *mRig.mWindow;
        QString input = mSheet;
        if (image) {
            input = mRig.mDir.filePath(QStringLiteral("in/disc.iso"));
            QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), input));
        }
        mRig.Choose(QStringLiteral("WAV"), 88200, QStringLiteral("24 bit"), false);
        TWindowRun run(w);
        run.SetInputs({input});
        // As after the add-files dialog: the tag scan starts over the list.
        w.CreateMetaTagEditorList();
        QVERIFY(WaitForScan());
        QList<TSISOImgTrack>* tracks = Tracks();
        QVERIFY(tracks);
        QCOMPARE(tracks->size(), 3);
        for (int t : unticked)
            (*tracks)[t - 1].Selected = false;
        const QString out = mRig.OutFolder();
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QString log = run.Log().join(QLatin1Char('\n'));
        QVERIFY2(w.ui->ProgressDescLb->text() == QStringLiteral("Work completed"),
                 qPrintable(w.ui->ProgressDescLb->text() + QLatin1Char('\n') + log));
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), int(expected.size()));
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + log));
        const QStringList made = Sorted(run.NewFiles());
        for (int i = 0; i < made.size(); ++i)
            QVERIFY2(QFileInfo(made[i]).fileName().startsWith(expected[i]), qPrintable(made.join(QLatin1Char(' '))));
        if (image)
            QFile::remove(input);
    }

    // "To peak" over a sheet and a disc image: the pieces cut and extracted
    // for the measuring pass are the very files the gain pass converts,
    // made once, still there when it starts, and gone after the run.
    void levelsKeepPieces()
    {
        MainWindow& w = *mRig.mWindow;
        const QString image = mRig.mDir.filePath(QStringLiteral("in/disc.iso"));
        QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), image));
        const QString count = mRig.mDir.filePath(QStringLiteral("bin/extractions"));
        QFile::remove(count);
        qputenv("TARNWELL_FAKE_COUNT", QFile::encodeName(count));
        mRig.Choose(QStringLiteral("WAV"), 44100, QStringLiteral("24 bit"), false);
        w.ui->LevAdjMethodCmb->setCurrentIndex(2);
        w.ui->VolumeEd5->setValue(-1.0);
        w.ui->LevAdjDomainCmb->setCurrentIndex(1);
        w.ui->CorrPeakNoOverloadChk->setChecked(true);
        gPieceJobs.clear();
        gStartJobBefore = MainWindow::sStartJob;
        MainWindow::sStartJob = WatchPieceJob;
        const QString out = mRig.OutFolder();
        const QStringList made = mRig.Convert({mSheet, image}, out, out, QStringLiteral("wav"), 6);
        MainWindow::sStartJob = gStartJobBefore;
        qunsetenv("TARNWELL_FAKE_COUNT");
        QFile::remove(image);
        QCOMPARE(made.size(), 6);
        QCOMPARE(gPieceJobs.size(), 12);
        QStringList measured;
        QStringList converted;
        for (int i = 0; i < gPieceJobs.size(); ++i) {
            QCOMPARE(gPieceJobs[i].OnlyMeasure, i < 6);
            QVERIFY2(gPieceJobs[i].Existed, qPrintable(gPieceJobs[i].FileIn));
            (i < 6 ? measured : converted) << gPieceJobs[i].FileIn;
        }
        QCOMPARE(Sorted(converted), Sorted(measured));
        QFile extractions(count);
        QVERIFY(extractions.open(QIODevice::ReadOnly));
        QCOMPARE(extractions.readAll(), QByteArray("extracted\n"));
        QCOMPARE(w.ui->LevelsTable->rowCount(), 6);
    }

    // The preparation of an input fails on a disk judged full, with a
    // cache folder whose name looks like markup. The log view shows the
    // line as it was written, without markup of its own; the image's box
    // (the cue sheet's audio file has none) shows the folder as written.
    void lowDiskWhilePreparing_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("cue sheet's audio file") << false;
        QTest::newRow("disc image") << true;
    }
    void lowDiskWhilePreparing()
    {
        QFETCH(bool, image);
        MainWindow& w = *mRig.mWindow;
        const QString failing = QStandardPaths::findExecutable(QStringLiteral("false"));
        QVERIFY(!failing.isEmpty());
        const QString folder = mRig.mDir.filePath(QStringLiteral("in/low disk"));
        QVERIFY(QDir().mkpath(folder));
        QString input;
        if (image) {
            input = folder + QStringLiteral("/disc.iso");
            QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), input));
        } else {
            QFile audio(folder + QStringLiteral("/album.ape"));
            QVERIFY(audio.open(QIODevice::WriteOnly));
            audio.write(QByteArray(4096, 'x'));
            audio.close();
            input = folder + QStringLiteral("/album.cue");
            QFile sheet(input);
            QVERIFY(sheet.open(QIODevice::WriteOnly));
            sheet.write("FILE \"album.ape\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
        }
        // Both inputs go to a program that fails at once; the image's
        // entry makes a group folder in the cache folder.
        w.mAddExtensionsIn.clear();
        for (const QString& extension : {QStringLiteral("ape"), QStringLiteral("iso")}) {
            TAdditionalExtensions entry;
            entry.GroupName = extension;
            entry.NameExtension = extension;
            entry.NameExtensionDisplayed = extension.toUpper();
            entry.ExeName = failing;
            entry.Params = extension == QLatin1String("iso") ? QStringLiteral("-i %inputfile% -o %outgroupdir%")
                                                             : QStringLiteral("%inputfile% %outputfile%");
            w.mAddExtensionsIn << entry;
        }
        const QString cache = mRig.mDir.filePath(QStringLiteral("c<b>x & y"));
        QVERIFY(QDir().mkpath(cache));
        const QString cacheBefore = w.mSettings.CacheDir;
        w.mSettings.CacheDir = cache;
        TConvertFile::TTiming full;
        full.FreeSpace = [](const QString&) { return qint64(0); };
        full.GroupListings = 4;
        full.GroupListingMs = 50;
        TConvertFile::SetDefaultTiming(full);
        mRig.Choose(QStringLiteral("WAV"), 44100, QStringLiteral("16 bit"), false);
        TWindowRun run(w);
        run.SetInputs({input});
        run.SetOutputFolder(mRig.OutFolder());
        TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
        if (image)
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Possibly low disk"));
        run.Click();
        const bool over = run.WaitOver();
        TConvertFile::SetDefaultTiming(TConvertFile::TTiming());
        w.mSettings.CacheDir = cacheBefore;
        QFile::remove(input);
        QVERIFY2(over, qPrintable(run.Failure()));
        QVERIFY2(answerer.Done(), qPrintable(answerer.Failures().join(QLatin1Char('\n'))));

        QStringList shown;
        for (const QString& line : run.Log())
            shown << Shown(line);
        const QString log = shown.join(QLatin1Char('\n'));
        const QStringList lines = shown.filter(QStringLiteral("Possibly low disk"));
        QCOMPARE(lines.size(), 1);
        const QRegularExpression plain(QStringLiteral("> Error: conversion to '") + QRegularExpression::escape(cache)
                                       + QStringLiteral("/[^']+'\\. Possibly low disk space\\. Available disk space "
                                                        "is 0 Mbytes\\.$"));
        QVERIFY2(plain.match(lines.first()).hasMatch(), qPrintable(lines.first()));
        QVERIFY2(!log.contains(QStringLiteral("spase")), qPrintable(log));

        QCOMPARE(answerer.Seen().size(), image ? 1 : 0);
        if (image) {
            const QString box = Shown(answerer.Seen().first().text);
            QVERIFY2(box.startsWith(QStringLiteral("Error: conversion to '") + cache + QLatin1Char('/')),
                     qPrintable(box));
            QVERIFY2(box.contains(QStringLiteral("'. Possibly low disk space. Available disk space is 0 Mbytes. ")),
                     qPrintable(box));
            QVERIFY2(!box.contains(QStringLiteral("spase")), qPrintable(box));
        }
    }

    // Start while the tag scan has not reached the sheet (a latch holds
    // it): no track list decides yet, so every track converts.
    void startBeforeTheScan()
    {
        MainWindow& w = *mRig.mWindow;
        std::atomic<bool> released{false};
        std::atomic<int> held{0};
        w.mScanMetaData.SetBeforeFileForTest([&](const std::function<bool()>& stopRequested) {
            ++held;
            while (!released && !stopRequested())
                QThread::msleep(5);
        });
        mRig.Choose(QStringLiteral("WAV"), 44100, QStringLiteral("16 bit"), false);
        const QString out = mRig.OutFolder();
        TWindowRun run(w);
        run.SetInputs({mSheet});
        w.CreateMetaTagEditorList();
        QVERIFY(QTest::qWaitFor([&held] { return held > 0; }, 20000));
        run.SetOutputFolder(out);
        const bool ended = run.Start();
        released = true;
        QVERIFY2(ended, qPrintable(run.Failure()));
        QVERIFY(Tracks() == nullptr);
        const QString log = run.Log().join(QLatin1Char('\n'));
        QVERIFY2(w.ui->ProgressDescLb->text() == QStringLiteral("Work completed"),
                 qPrintable(w.ui->ProgressDescLb->text() + QLatin1Char('\n') + log));
        const QStringList problems = run.AfterRunProblems(out, QStringLiteral("wav"), int(kTitles.size()));
        QVERIFY2(problems.isEmpty(), qPrintable(TConvertRig::Problems(problems) + QLatin1Char('\n') + log));
        w.mScanMetaData.Destroy();
        w.mScanMetaData.SetBeforeFileForTest({});
    }
};

int main(int argc, char** argv)
{
    if (QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() == QLatin1String("sacd_extract"))
        return FakeExtractor(argc, argv);
    TGuiTestEnvironment environment;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int result = 0;
    {
        TstAppControlConvertSheets test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = RunGuiTest(&test, argc, argv);
    }
    return FinishGuiTest(result);
}

#include "tst_app_control_convert_sheets.moc"
