// The window's side of a run without workers: the job records the dispatch
// hands over (read through the start seam), the refusals of a start, the
// end of every pass, the run start's own refusals and checks, the track
// choice, the slot bars and the progress drawn into the application icon.

#include "app/input/convertinputgroup.h"
#include "app/codecs/codectables.h"
#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>

namespace {

// Job records in the order they were started. Tests take a job's Param from here to report
// progress or the end for it, and init() empties the list before each row.
QList<TConvThread::TParams> gJobs;

// Takes the place of the worker start. Returning true tells the window that the job is under way,
// yet no thread runs, so a job ends only when a test sends its end through ExternalEvent.
bool CaptureJob(TConvThread* Worker, TConvThread::TParams& Job)
{
    Q_UNUSED(Worker);
    gJobs.append(Job);
    return true;
}

// Makes the missing parent folders and replaces the contents of a file that already exists. The
// path comes back unchanged, so the call can stand where a path is needed.
QString Touch(const QString& path, const QByteArray& bytes = QByteArrayLiteral("RIFF"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// The lock is held only while the list is copied. Callers walk the copy, so they never hold the
// log mutex while they compare lines.
QStringList LogLines(MainWindow& w)
{
    QMutexLocker lock(&w.mLogMutex);
    return w.mLogBuffer;
}

// Counts the lines that contain the part, not the lines equal to it, and case matters. A short
// part also matches longer traces: "Push Start 4.1" is found in "Push Start 4.1.5" too.
int CountLines(MainWindow& w, const QString& part)
{
    int n = 0;
    for (const QString& line : LogLines(w))
        n += line.contains(part) ? 1 : 0;
    return n;
}

// Turns the compact form of the data rows into numbers, "1,0,1" into {1, 0, 1}. Empty parts are
// skipped, so an empty string gives an empty list.
QList<int> Ints(const QString& list)
{
    QList<int> values;
    for (const QString& v : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << v.toInt();
    return values;
}

// A codec entry whose value lists and code lists run in parallel: the second rate, 96000, has the
// second code, r96. The indexes in codecFields_data() depend on this order and on there being
// three rates and two depths.
TAdditionalExtensions Encoder(const QString& exe)
{
    TAdditionalExtensions entry;
    entry.GroupName = QStringLiteral("Opus");
    entry.NameExtension = QStringLiteral("opus");
    entry.NameExtensionDisplayed = QStringLiteral("Opus");
    entry.ExeName = exe;
    entry.Params = QStringLiteral("%infile% %outfile%");
    entry.MetaWriterExeName = exe;
    entry.MetaWriterParams = QStringLiteral("%outfile%");
    entry.AllowedSampleRates_Hz = {44100, 96000, 2822400};
    entry.AllowedSampleRatesCodes = {QStringLiteral("r44"), QStringLiteral("r96"), QStringLiteral("d64")};
    entry.AllowedBitDepth = {QStringLiteral("16 bit"), QStringLiteral("24 bit")};
    entry.AllowedBitDepthCodes = {QStringLiteral("b16"), QStringLiteral("b24")};
    return entry;
}

} // namespace

// A test sets the window's run state directly or calls its slots, then reads the captured jobs,
// the log buffer and the widgets. CaptureJob ends the path where a worker would begin, so the
// thread timing of real conversions plays no part.
class TstAppControlRun : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> mWindow;
    QTemporaryDir mDir;
    QString mLogFile;

    MainWindow& W() { return *mWindow; }
    // Creates the file as well as naming it, so an input handed to the window exists on disk.
    // cleanup() removes the whole folder again.
    QString In(const QString& name) { return Touch(mDir.filePath(QStringLiteral("in/") + name)); }

    // One pass over prepared inputs: every captured job reports its end,
    // as its worker would, until the pass is over.
    void RunPass(const QStringList& inputs, QList<TCuttedFiles> pieces = {})
    {
        MainWindow& w = W();
        // The three run lists are read by the same index, so inputs without a piece get an empty
        // one until the lengths agree.
        while (pieces.size() < inputs.size())
            pieces << TCuttedFiles();
        // These fields are what a finished preparation would leave behind. They have to be
        // complete before onStartConvert() runs, because it hands out the first jobs from them.
        w.mRunInputs = inputs;
        w.mRunAdditionalFiles = inputs;
        w.mRunCuttedFiles = pieces;
        w.mConvertRunning = true;
        w.onStartConvert();
        // Event 20 is the end of a job. It can start the next input, which appends to gJobs inside
        // the loop, so the size is read again on every turn and a range-based loop would not do.
        for (int reported = 0; reported < gJobs.size() && w.mConvertRunning; ++reported)
            w.ExternalEvent(gJobs[reported].Param, 20, 100, 0);
    }

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
        QVERIFY(mDir.isValid());
    }
    // Runs before every data row, not just every test, so counts of jobs and log lines belong to
    // one row. The buffer is emptied last, which removes the lines written while the window was
    // built and set up.
    void init()
    {
        gJobs.clear();
        MainWindow::sStartJob = CaptureJob;
        mWindow = NewTestWindow();
        QVERIFY(W().mConstructed);
        W().ui->DestDirEd->setText(mDir.filePath(QStringLiteral("out")));
        W().ui->OutFormatCmb->setCurrentIndex(1);  // FLAC
        { QMutexLocker lock(&W().mLogMutex); W().mLogBuffer.clear(); }
    }
    void cleanup()
    {
        // The window goes first, so nothing of it is left to use the folders when they are
        // deleted. Removing both folders keeps files of one row from being found by the next.
        mWindow.reset();
        QDir(mDir.filePath(QStringLiteral("out"))).removeRecursively();
        QDir(mDir.filePath(QStringLiteral("in"))).removeRecursively();
    }

    // Merge and gapless chains: which job starts a chain, the track count,
    // the end of a merge chain at a folder change, the gapless carry.
    void chains_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("gapless");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("folderStart");
        const QStringList one{"a/1.wav", "a/2.wav", "a/3.wav"};
        const QStringList two{"a/1.wav", "a/2.wav", "b/1.wav"};
        QTest::newRow("merge, one folder") << 1 << false << one << "1,0,0" << "1,2,3" << "0,0,1" << "1,0,0";
        // The folder change ends the chain: a/2.wav is the last of the first one, and b/1.wav is
        // first and last of its own, with the track count back at 1.
        QTest::newRow("merge, two folders") << 1 << false << two << "1,0,1" << "1,2,1" << "0,1,1" << "1,0,1";
        QTest::newRow("gapless, two folders") << 0 << true << two << "1,0,1" << "1,2,1" << "0,1,1" << "1,0,1";
        // Without a chain the merge fields stay at zero, but the folder start is still marked for
        // a/1.wav and b/1.wav, so it does not depend on merging.
        QTest::newRow("separate files") << 0 << false << two << "0,0,0" << "0,0,0" << "0,0,0" << "1,0,1";
    }
    void chains()
    {
        QFETCH(int, mode);
        QFETCH(bool, gapless);
        QFETCH(QStringList, files);
        QFETCH(QString, first);
        QFETCH(QString, track);
        QFETCH(QString, last);
        QFETCH(QString, folderStart);
        MainWindow& w = W();
        // The mode is looked up as the item's data. Its place in the list may differ from the
        // value, so the index is not used directly.
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(mode));
        w.ui->GaplessAlbChk->setChecked(gapless);
        QStringList inputs;
        for (const QString& f : files)
            inputs << In(f);
        RunPass(inputs);
        QCOMPARE(gJobs.size(), files.size());
        QList<int> firsts, tracks, lasts, folderStarts;
        QString chainHead;
        for (const TConvThread::TParams& job : gJobs) {
            firsts << job.FirstFileForMerging;
            tracks << job.MergedTrackNum;
            lasts << job.LastFileForMerging;
            folderStarts << job.FirstTrackInFolder;
            QCOMPARE(job.Merge, mode == 1);
            QCOMPARE(job.Gapless, gapless);
            // The head is moved before the comparison, so the first job of a chain is expected to
            // name itself. For two merged folders the sequence is a/1.wav, a/1.wav, b/1.wav.
            if (job.FirstTrackInFolder)
                chainHead = job.FileIn;
            QCOMPARE(job.FirstMergedInFile, mode == 1 ? chainHead : QString());
            // Zero opens the running sample count of a chain, and -1 marks a job that belongs to
            // none.
            QCOMPARE(job.TotalMergedSamplesBeg, mode == 1 || gapless ? qint64(0) : qint64(-1));
        }
        QCOMPARE(firsts, Ints(first));
        QCOMPARE(tracks, Ints(track));
        QCOMPARE(lasts, Ints(last));
        QCOMPARE(folderStarts, Ints(folderStart));
        // The carry of the converters goes to every job of a gapless or
        // merge chain but its first.
        QCOMPARE(CountLines(w, QStringLiteral("Copy prev conversion condition ")),
                 gapless || mode == 1 ? int(firsts.count(0)) : 0);
        // The end must be logged once per pass, not once per job or per chain, even though every
        // job here has reported its own end.
        QCOMPARE(CountLines(w, QStringLiteral("Converting is complete")), 1);
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Work completed"));
        QVERIFY(!w.mConvertRunning);
    }

    // The output sample format of every caption; float captions the
    // writers cannot make refuse the start.
    void outBitCodes_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("refusedBits");
        QTest::newRow("1 bit") << "1 bit" << 1 << 0;
        QTest::newRow("16 bit") << "16 bit" << 16 << 0;
        QTest::newRow("24 bit") << "24 bit" << 24 << 0;
        // The integer captions of 32 and 64 bit have the codes 25 and 26, since 32 and 64 are the
        // codes of the float captions with the same width.
        QTest::newRow("32 bit") << "32 bit" << 25 << 0;
        QTest::newRow("64 bit") << "64 bit" << 26 << 0;
        QTest::newRow("32 bit float") << "32 bit float" << 32 << 0;
        QTest::newRow("64 bit float") << "64 bit float" << 64 << 0;
        QTest::newRow("as input") << "as input " << 0 << 0;
        QTest::newRow("8 bit: as input") << "8 bit" << 0 << 0;
        // A refusal is the code -1, and the second value carries the width for the log line. Zero
        // is no refusal, it means the format of the input.
        QTest::newRow("1 bit float") << "1 bit float" << -1 << 1;
        QTest::newRow("16 bit float") << "16 bit float" << -1 << 16;
        QTest::newRow("24 bit float") << "24 bit float" << -1 << 24;
        // A caption without a number is refused as well but has no width to report, so the refused
        // bits alone do not tell whether a caption was accepted.
        QTest::newRow("no caption") << "loud" << -1 << 0;
    }
    void outBitCodes()
    {
        QFETCH(QString, caption);
        QFETCH(int, code);
        QFETCH(int, refusedBits);
        // The start value occurs in no row, so a call that leaves the argument unset fails even
        // where 0 is expected.
        int refused = -5;
        QCOMPARE(W().OutBitCodeOf(caption, refused), code);
        QCOMPARE(refused, refusedBits);
    }

    // A refused bit depth frees the slot, and with no other input the pass
    // ends at once with the issues status.
    void floatCaptionRefused()
    {
        MainWindow& w = W();
        // The caption is added by hand and then chosen as the last item, so the refusal is reached
        // through the same combo box a user would set.
        w.ui->OutBitCmb->addItem(QStringLiteral("24 bit float"));
        w.ui->OutBitCmb->setCurrentIndex(w.ui->OutBitCmb->count() - 1);
        const QString input = In(QStringLiteral("a/1.wav"));
        RunPass({input});
        // With no job captured, the loop in RunPass() never turns and sends no end event. The pass
        // therefore has to close itself within onStartConvert().
        QCOMPARE(gJobs.size(), 0);
        QCOMPARE(CountLines(w, QStringLiteral("Start file fail: bit depth decode 24. Original name=") + input), 1);
        // An empty FileIn marks a free slot. One left filled after the refusal would count as a
        // job that never reports its end.
        for (int i = 0; i < w.mThreadCount; ++i)
            QVERIFY(w.mThreadSlots[i].FileIn.isEmpty());
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Some issues are there.\nSee log for details."));
        QCOMPARE(CountLines(w, QStringLiteral("Converting is complete")), 1);
        QVERIFY(!w.mConvertRunning);
    }

    // Codec fields of an external encoder: the codes of the chosen rate and
    // depth, or the codec entry itself where a choice follows the input.
    void codecFields_data()
    {
        QTest::addColumn<int>("bitIndex");
        QTest::addColumn<int>("rateIndex");
        QTest::addColumn<QString>("bitCode");
        QTest::addColumn<QString>("rateCode");
        QTest::addColumn<bool>("codecCopied");
        QTest::addColumn<QList<int>>("allowedBits");
        QTest::addColumn<int>("outBit");
        QTest::addColumn<int>("outFreq");
        // Both choices are fixed, so index 1 gives b24 and 24 as well as r96 and 96000, and the
        // job needs no copy of the codec entry.
        QTest::newRow("explicit") << 1 << 1 << "b24" << "r96" << false << QList<int>{} << 24 << 96000;
        // Index 3 follows the three rates and means as input: the rate code is empty and the rate
        // 0. The job gets the codec entry to choose from later, along with the allowed depths 16
        // and 24.
        QTest::newRow("rate as input") << 0 << 3 << "b16" << "" << true << QList<int>{16, 24} << 16 << 0;
        // Here the depth follows the input, at index 2 after the two depths. The codec entry goes
        // along again, but the list of allowed depths stays empty because the rate is fixed.
        QTest::newRow("bits as input") << 2 << 0 << "" << "r44" << true << QList<int>{} << 0 << 44100;
    }
    void codecFields()
    {
        QFETCH(int, bitIndex);
        QFETCH(int, rateIndex);
        QFETCH(QString, bitCode);
        QFETCH(QString, rateCode);
        QFETCH(bool, codecCopied);
        QFETCH(QList<int>, allowedBits);
        QFETCH(int, outBit);
        QFETCH(int, outFreq);
        MainWindow& w = W();
        const QString exe = Touch(mDir.filePath(QStringLiteral("enc")));
        // The entry takes the way of a stored codec: it is written to the table file and read back
        // by the window, so the fields checked below have also survived saving and loading.
        QVERIFY(SaveOutputCodecTable(w.GetExtOutIniFileName(), {Encoder(exe)}));
        w.LoadAddOutExtentions(false, QString(), QString());
        w.ui->OutFormatCmb->setCurrentIndex(6);
        // These two checks guard the indexes in the data rows. If the captions moved, the rows
        // would quietly choose something else than their names say.
        QCOMPARE(w.ui->OutBitCmb->itemText(2), QStringLiteral("as input "));
        QCOMPARE(w.ui->FreqDiskrCmb->itemText(3), QStringLiteral("as input "));
        w.ui->OutBitCmb->setCurrentIndex(bitIndex);
        w.ui->FreqDiskrCmb->setCurrentIndex(rateIndex);
        const QString input = In(QStringLiteral("a/1.wav"));
        RunPass({input});
        QCOMPARE(gJobs.size(), 1);
        const TConvThread::TParams& job = gJobs.first();
        QCOMPARE(job.FileOut, mDir.filePath(QStringLiteral("out/1.opus")));
        QCOMPARE(job.OutConverterExeNames, QStringList{exe});
        QCOMPARE(job.OutMetaWriterExeNames, QStringList{exe});
        QCOMPARE(job.OutBitDepthCode, bitCode);
        QCOMPARE(job.OutSampleRateCode, rateCode);
        QCOMPARE(job.OutCodec.NameExtension, codecCopied ? QStringLiteral("opus") : QString());
        QCOMPARE(job.AllowedBitCodes, allowedBits);
        QCOMPARE(job.OutBit, outBit);
        QCOMPARE(job.OutFreq, outFreq);
        // The external encoder concerns the output only. A WAV input must not bring an external
        // decoder with it.
        QVERIFY(job.InConverterExeNames.isEmpty());
    }

    // The input is never the output, however the output folder reaches it.
    void sameFileRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("same folder") << "same";
        QTest::newRow("folder link") << "symlink";
        QTest::newRow("dot segment") << "dot";
        QTest::newRow("hard link") << "hardlink";
    }
    void sameFileRefused()
    {
        QFETCH(QString, how);
        MainWindow& w = W();
        w.ui->OutFormatCmb->setCurrentIndex(0);  // WAV
        // The contents are told apart from Touch()'s default, so the comparison at the end shows
        // that the refused start has neither emptied nor rewritten the input.
        const QByteArray bytes = QByteArrayLiteral("RIFF-input-bytes");
        const QString input = Touch(mDir.filePath(QStringLiteral("in/a/1.wav")), bytes);
        const QString inDir = QFileInfo(input).absolutePath();
        QString dest = inDir;
        // The destination has another path than the input's folder but leads to it. The out folder
        // is made first because creating a link does not make its parents.
        if (how == QLatin1String("symlink")) {
            dest = mDir.filePath(QStringLiteral("out/link"));
            QDir().mkpath(mDir.filePath(QStringLiteral("out")));
            QVERIFY(QFile::link(inDir, dest));
        } else if (how == QLatin1String("dot")) {
            dest = inDir + QStringLiteral("/./");
        } else if (how == QLatin1String("hardlink")) {
            // A hard link is a second name of the same file. Both paths stay different after links
            // and dot segments are resolved, so only a comparison of the files themselves can find
            // this case.
            dest = mDir.filePath(QStringLiteral("out/hard"));
            QDir().mkpath(dest);
            QCOMPARE(::link(QFile::encodeName(input).constData(), QFile::encodeName(dest + "/1.wav").constData()), 0);
        }
        w.ui->DestDirEd->setText(dest);
        QString error;
        // The start is called directly instead of through a pass, so the refusal text can be read
        // from the error argument.
        QVERIFY(!w.StartConvertFile(input, input, TCuttedFiles(), 0, 1, error));
        QCOMPARE(gJobs.size(), 0);
        QVERIFY2(error.startsWith(QStringLiteral("Input and output files are the same. Overwriting disabled (")),
                 qPrintable(error));
        QCOMPARE(CountLines(w, QStringLiteral("SCF 11.1 ") + input), 1);
        for (int i = 0; i < w.mThreadCount; ++i)
            QVERIFY(w.mThreadSlots[i].FileIn.isEmpty());
        QFile f(input);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }

    // A refused start while another input converts: the slot takes the
    // next input or, with none left, the pass ends with the issues status
    // and the refusal in the resume lines.
    void refusedNextStartEndsPass()
    {
        MainWindow& w = W();
        w.ui->MergeOutputCmb->setCurrentIndex(w.ui->MergeOutputCmb->findData(1));
        const QString good = In(QStringLiteral("a/1.wav"));
        const QString odd = In(QStringLiteral("a/2.xyz"));
        RunPass({good, odd});
        // Only the good input reaches the start seam. The odd one is refused for its extension
        // before a job is handed over, so it has no end to report and the pass must not wait for
        // it.
        QCOMPARE(gJobs.size(), 1);
        QVERIFY(!w.mConvertRunning);
        QCOMPARE(CountLines(w, QStringLiteral("Start file fail: extension. Original name=") + odd), 1);
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Some issues are there.\nSee log for details."));
        QCOMPARE(CountLines(w, QStringLiteral("Converting is complete")), 1);
        QVERIFY(w.mLogResumeList.join("\n").contains(odd));
        QCOMPARE(w.ui->StartBt->text(), QStringLiteral("Start"));
    }

    // CD album entries go to the inputs of their CD's folder.
    void cdAlbumEntry_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("album");
        QTest::newRow("first CD") << "cd1" << "One";
        QTest::newRow("second CD") << "cd2" << "Two";
        QTest::newRow("no CD") << "disk" << "";
    }
    void cdAlbumEntry()
    {
        QFETCH(QString, folder);
        QFETCH(QString, album);
        MainWindow& w = W();
        // Both entries are in the list for every row, so a match that simply took the first or the
        // last one would fail in one of the CD rows.
        for (const auto& [dir, title] : {std::pair<QString, QString>{"cd1", "One"}, {"cd2", "Two"}}) {
            TDomainAlbumData entry;
            entry.ParentFolder = mDir.filePath(QStringLiteral("in/") + dir);
            entry.Album = title;
            entry.Tracks << TAudioMetatags();
            w.mAlbumList << entry;
        }
        const QString input = In(folder + QStringLiteral("/01.wav"));
        QString error;
        QVERIFY(w.StartConvertFile(input, input, TCuttedFiles(), 0, 1, error));
        QCOMPARE(gJobs.size(), 1);
        QCOMPARE(gJobs.first().DomainAlbumData.Album, album);
        // The log says whether an album entry was taken. For the folder "disk" neither parent
        // folder fits, so the album stays empty and the line reads accepted=0.
        QCOMPARE(CountLines(w, QStringLiteral(" accepted=") + (album.isEmpty() ? "0" : "1")), 1);
    }

    // The track choice of disc image and cue sheet pieces.
    void trackChoice_data()
    {
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("track");
        QTest::addColumn<bool>("forceStereo");
        QTest::addColumn<bool>("onlySelected");
        QTest::addColumn<int>("choice");
        // Area 0 has tracks 1 and 3 ticked; area 1 track 2 only.
        QTest::newRow("stereo area, ticked") << QList<int>{2, 6} << true << 1 << true << false << 1;
        // Track numbers count from 1, so track 2 is the second tick of area 0, which is false. The
        // answers are 1 for take, -1 for leave out and 0 for no decision.
        QTest::newRow("stereo area, unticked") << QList<int>{2, 6} << true << 2 << true << false << -1;
        // Without forced stereo the six channel area decides. Track 2 is ticked there, although it
        // is not in the stereo area.
        QTest::newRow("multichannel area") << QList<int>{2, 6} << true << 2 << false << false << 1;
        // Each area has three ticks, so track 4 has none. The answer is 0 and not -1, as it is for
        // track 0 in the next row.
        QTest::newRow("track past the area") << QList<int>{2, 6} << true << 4 << true << false << 0;
        QTest::newRow("track 0") << QList<int>{2, 6} << true << 0 << true << false << 0;
        // Track 1 is ticked in this area and is still left out, because an area with 0 channels
        // does not pass as stereo when stereo is forced.
        QTest::newRow("cue area, stereo forced, only selected") << QList<int>{0} << true << 1 << true << true << -1;
        QTest::newRow("cue area, stereo forced") << QList<int>{0} << true << 2 << true << false << -1;
        QTest::newRow("cue area") << QList<int>{0} << true << 3 << false << false << 1;
        // Scanned without a result and not scanned yet are different cases: the first leaves the
        // track out, the second in the next row makes no decision even with only selected tracks
        // wanted.
        QTest::newRow("filled, no areas") << QList<int>{} << true << 1 << false << false << -1;
        QTest::newRow("not scanned yet") << QList<int>{} << false << 1 << false << true << 0;
    }
    void trackChoice()
    {
        QFETCH(QList<int>, channels);
        QFETCH(bool, filled);
        QFETCH(int, track);
        QFETCH(bool, forceStereo);
        QFETCH(bool, onlySelected);
        QFETCH(int, choice);
        QList<MainWindow::TTrackChoiceArea> areas;
        for (int i = 0; i < channels.size(); ++i)
            areas << MainWindow::TTrackChoiceArea{channels[i], i == 0 ? QList<bool>{true, false, true}
                                                                      : QList<bool>{false, true, false}};
        QCOMPARE(MainWindow::TrackChoice(areas, filled, track, forceStereo, onlySelected), choice);
    }

    // The output path length limits with the defaults 1024 and 32.
    void pathLength_data()
    {
        QTest::addColumn<int>("destLength");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<qint64>("longestInput");
        QTest::addColumn<bool>("accepted");
        // For a relative folder the two lengths add up: 973 + 10 = 983 is accepted, and one
        // character more is refused.
        QTest::newRow("relative, 973") << 10 << true << qint64(973) << true;
        QTest::newRow("relative, 974") << 10 << true << qint64(974) << false;
        // An absolute folder replaces the input's folder, so an input length of 5000 does no harm.
        // In the next row an input length of 0 does not help either.
        QTest::newRow("absolute 985") << 985 << false << qint64(5000) << true;
        QTest::newRow("absolute 986") << 986 << false << qint64(0) << false;
    }
    void pathLength()
    {
        QFETCH(int, destLength);
        QFETCH(bool, relative);
        QFETCH(qint64, longestInput);
        QFETCH(bool, accepted);
        QCOMPARE(MainWindow::OutputPathLengthAcceptable(destLength, relative, longestInput, 1024, 32), accepted);
    }

    // A too long output path refuses the run after the pre-check, with its
    // box and resume line; nothing is prepared.
    void pathLengthRefusesRun()
    {
        MainWindow& w = W();
        // The slash and 985 letters make 986 characters, the first absolute length that is
        // refused.
        w.ui->DestDirEd->setText(QStringLiteral("/") + QString(985, QLatin1Char('x')));
        // A result counts only while the pre-check is marked as running, as lateResultDropped()
        // shows, so the flag has to be set before the call.
        w.mPreCheckRunning = true;
        w.mConvertRunning = true;
        TModalAnswerer answerer;
        // The answer is prepared beforehand because the box opens inside the call below, which
        // does not return until it is closed. Done() then shows that the box really came.
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("File path will too long (more 1024"));
        w.onFilesPreProcessed({In(QStringLiteral("a/1.wav"))}, true, false, false, false, 0, 0, 10);
        QVERIFY(answerer.Done());
        QVERIFY(!w.mConvertRunning);
        QVERIFY(!w.mConvertInputGroup);
        QCOMPARE(w.mLogResumeList, QStringList{QStringLiteral("Error: File path is too long(1024)")});
        // The file table is filled before the length is judged, so the user keeps the list after a
        // refusal.
        QCOMPARE(w.ui->InFilesList->rowCount(), 1);
    }

    // Temporary space: required against 10/8 of the available bytes.
    void tempSpace_data()
    {
        QTest::addColumn<qint64>("availableMiB");
        QTest::addColumn<bool>("low");
        // 800 MiB times 10/8 is 1000 MiB, exactly the need of ten threads with 100 MiB each, and
        // equal is still enough. 799 MiB gives 998.75 MiB and is low.
        QTest::newRow("800 MiB") << qint64(800) << false;
        QTest::newRow("799 MiB") << qint64(799) << true;
    }
    void tempSpace()
    {
        QFETCH(qint64, availableMiB);
        QFETCH(bool, low);
        const qint64 mib = 1048576;
        QCOMPARE(MainWindow::TempSpaceLow(availableMiB * mib, 100 * mib * 10), low);
    }

    // The pre-check result through the window: the output path length with
    // the defaults 1024 and 32 (a relative folder of 10 characters against
    // the longest input folder, an absolute one by its own length), and the
    // temporary space for 10 threads of 100 MiB each against 10/8 of what is
    // free. A refused run shows its box and starts nothing; an accepted one
    // prepares its input and hands it to a worker; low space only warns.
    void preCheckLimits_data()
    {
        QTest::addColumn<int>("destLength"); // 10: relative; else absolute
        QTest::addColumn<qint64>("longestInput");
        QTest::addColumn<qint64>("availableMiB");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("warned");
        // 1 << 20 MiB is 1 TiB, so the rows about path length never meet the space warning.
        const qint64 plenty = 1 << 20;
        QTest::newRow("relative 10, input folder 973") << 10 << qint64(973) << plenty << false << false;
        QTest::newRow("relative 10, input folder 974") << 10 << qint64(974) << plenty << true << false;
        QTest::newRow("absolute 985") << 985 << qint64(20) << plenty << false << false;
        QTest::newRow("absolute 986") << 986 << qint64(20) << plenty << true << false;
        QTest::newRow("800 MiB free: no warning") << 10 << qint64(20) << qint64(800) << false << false;
        QTest::newRow("799 MiB free: warning") << 10 << qint64(20) << qint64(799) << false << true;
    }
    void preCheckLimits()
    {
        QFETCH(int, destLength);
        QFETCH(qint64, longestInput);
        QFETCH(qint64, availableMiB);
        QFETCH(bool, refused);
        QFETCH(bool, warned);
        MainWindow& w = W();
        QString dest;
        if (destLength == 10) {
            dest = QStringLiteral("ten_chars_");
        } else {
            // Folders of at most 200 characters, so that the accepted one
            // can be made.
            dest = mDir.filePath(QStringLiteral("out"));
            // Each turn adds a slash and up to 200 letters, and the - 1 pays for the slash. If a
            // single character is missing, only the slash is added, so the length is met exactly
            // in every case.
            while (dest.size() < destLength)
                dest += QLatin1Char('/') + QString(qMin(200, int(destLength - dest.size() - 1)), QLatin1Char('d'));
        }
        QCOMPARE(dest.size(), destLength);
        w.ui->DestDirEd->setText(dest);
        // A lambda without captures can read a static local. It is assigned separately on the next
        // line because the initializer would run for the first data row only.
        static qint64 sAvailable = 0;
        sAvailable = availableMiB * 1048576;
        const auto savedSpace = MainWindow::sAvailableTempSpace;
        MainWindow::sAvailableTempSpace = [](const QString&) { return sAvailable; };
        const QString input = In(QStringLiteral("a/1.wav"));
        w.mPreCheckRunning = true;
        w.mConvertRunning = true;
        {
            TModalAnswerer answerer;
            if (refused)
                answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("File path will too long (more 1024"));
            if (warned)
                answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Recommended for temporary files: "));
            w.onFilesPreProcessed({input}, true, false, false, false, 0, 100 * 1048576, longestInput);
            // The real space query is put back before the next check, since a failed QVERIFY
            // leaves the function at once and would carry the replaced query into later tests.
            MainWindow::sAvailableTempSpace = savedSpace;
            QVERIFY(answerer.Done());
            if (warned) {
                const QString text = answerer.Seen().last().text;
                QVERIFY2(text.contains(QStringLiteral("files will not be converted entirely or partially.")),
                         qPrintable(text));
            }
        }
        QCOMPARE(CountLines(w, QStringLiteral("LowSpaceMessage=1")), warned ? 1 : 0);
        // A refused run has no preparation to wait for, so its row ends here. The checks further
        // down hold for accepted runs, with or without the warning.
        if (refused) {
            QVERIFY(!w.mConvertRunning);
            QVERIFY(!w.mConvertInputGroup);
            QCOMPARE(w.ui->StartBt->text(), QStringLiteral("Start"));
            QCOMPARE(w.mLogResumeList, QStringList{QStringLiteral("Error: File path is too long(1024)")});
            QCOMPARE(CountLines(w, QStringLiteral("Start converting")), 0);
            return;
        }
        QVERIFY(w.mConvertInputGroup);
        // Waiting for the thread is not enough, because its lists are handed over as a queued
        // event. The QTRY line after it keeps the event loop turning until the job arrives.
        QVERIFY(w.mConvertInputGroup->wait(20000));
        QTRY_COMPARE_WITH_TIMEOUT(gJobs.size(), 1, 10000);
        QCOMPARE(gJobs.first().FileIn, input);
        QVERIFY(w.mLogResumeList.isEmpty());
    }

    // A pre-check result that arrives after Stop starts nothing.
    void lateResultDropped()
    {
        MainWindow& w = W();
        // This is the state Stop leaves behind. The result has to be dropped before the table is
        // filled, which is why no row is expected, unlike after a refused path length.
        w.mPreCheckRunning = false;
        w.onFilesPreProcessed({In(QStringLiteral("a/1.wav"))}, true, false, false, false, 0, 0, 10);
        QVERIFY(!w.mConvertInputGroup);
        QCOMPARE(w.ui->InFilesList->rowCount(), 0);
        QCOMPARE(CountLines(w, QStringLiteral("Start converting")), 0);
    }

    // The preparation hands its lists over queued: a run that is replaced
    // (the next Start deletes it) or told to stop before they arrive adds
    // nothing and starts nothing; only the current run's lists count. The
    // old preparation ends without the window's event loop, which a
    // blocking hand-over would never let it do.
    void staleHandOverIgnored_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("replaced by a new run") << true;
        QTest::newRow("told to stop") << false;
    }
    void staleHandOverIgnored()
    {
        QFETCH(bool, replaced);
        MainWindow& w = W();
        const QString first = In(QStringLiteral("a/1.wav"));
        const QString second = In(QStringLiteral("b/2.wav"));
        w.mPreCheckRunning = true;
        w.mConvertRunning = true;
        w.onFilesPreProcessed({first}, true, false, false, false, 0, 0, 10);
        ConvertInputGroup* old = w.mConvertInputGroup;
        QVERIFY(old);
        // The wait blocks without turning the event loop, so the thread is over while its
        // hand-over still lies undelivered in the queue. Both rows depend on this state.
        QVERIFY(old->wait(20000));
        old->Terminate();
        if (!replaced) {
            // Several rounds give a start that the hand-over might post in turn the chance to show
            // up, so the checks do not pass merely by looking too early.
            for (int hop = 0; hop < 3; ++hop)
                QCoreApplication::sendPostedEvents();
            QVERIFY(w.mRunInputs.isEmpty());
            QVERIFY(gJobs.isEmpty());
            QCOMPARE(CountLines(w, QStringLiteral("StartC B")), 0);
            return;
        }
        // Deleting the old run does not clear the window's queue. The pointer is set to null right
        // after it, so the window cannot reach the deleted object when the second result comes in.
        delete old;
        w.mConvertInputGroup = nullptr;
        w.mPreCheckRunning = true;
        w.onFilesPreProcessed({second}, true, false, false, false, 0, 0, 10);
        QVERIFY(w.mConvertInputGroup);
        QVERIFY(w.mConvertInputGroup->wait(20000));
        QTRY_COMPARE_WITH_TIMEOUT(gJobs.size(), 1, 10000);
        // The wait above ends as soon as one job is there. This extra round delivers what is still
        // queued, so a second start from the stale lists would be seen by the counts below.
        QCoreApplication::processEvents();
        QCOMPARE(w.mRunInputs, QStringList{second});
        QCOMPARE(gJobs.size(), 1);
        QCOMPARE(CountLines(w, QStringLiteral("StartC B")), 1);
    }

    // The Start button's own refusals.
    void startRefusals_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("gapless");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("trace");
        QTest::newRow("empty table") << false << false << 0 << "Add source files" << "Push Start 4.1";
        // Average normalizing is method 3 by item data. The table needs a row here, since an empty
        // one is refused earlier with the message of the first row.
        QTest::newRow("gapless with average") << true << true << 3
                                              << "True Gapless mode and average normalizing are not compatible"
                                              << "Push Start 4.1.5";
    }
    void startRefusals()
    {
        QFETCH(bool, rows);
        QFETCH(bool, gapless);
        QFETCH(int, method);
        QFETCH(QString, message);
        QFETCH(QString, trace);
        MainWindow& w = W();
        if (rows)
            w.InFilesListInsertRows({In(QStringLiteral("a/1.wav"))});
        w.ui->GaplessAlbChk->setChecked(gapless);
        w.ui->LevAdjMethodCmb->setCurrentIndex(w.ui->LevAdjMethodCmb->findData(method));
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok, message);
        w.on_StartBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(CountLines(w, trace), 1);
        QVERIFY(!w.mConvertRunning);
        QVERIFY(!w.mPreCheckRunning);
        // This trace stands for the part after the refusals. Its absence shows that the click
        // returned early and did not just show the box and go on.
        QCOMPARE(CountLines(w, QStringLiteral("Push Start 5")), 0);
    }

    // Stop while the pre-check runs: the check ends, the run is cancelled.
    void stopDuringPreCheck()
    {
        MainWindow& w = W();
        w.InFilesListInsertRows({In(QStringLiteral("a/1.wav"))});
        w.on_StartBt_clicked();
        QVERIFY(w.mConvertRunning);
        QVERIFY(w.mPreCheckRunning);
        QCOMPARE(w.ui->StartBt->text(), QStringLiteral("Stop"));
        // The event loop does not turn between the two clicks, so a queued result of the check
        // cannot slip in and the second click meets a running pre-check.
        w.on_StartBt_clicked();
        QVERIFY(!w.mConvertRunning);
        QVERIFY(!w.mPreCheckRunning);
        // The thread has to be over when the click returns, not only told to end, so that a
        // following Start finds it idle.
        QVERIFY(!w.mCheckBeforeConvert.isRunning());
        QCOMPARE(w.ui->StartBt->text(), QStringLiteral("Start"));
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Cancelled by user"));
        QCOMPARE(CountLines(w, QStringLiteral("Push Start 7.2.1")), 1);
    }

    // The total bar follows the jobs under way, not only the jobs done: a
    // run of one file moves with its job.
    void totalBarFollowsJobs_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QList<int>>("progress");  // of jobs 0, 1, ...
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("afterFirstEnds");
        QTest::newRow("one file at 50 %") << 1 << QList<int>{50} << 50 << 100;
        QTest::newRow("one file at 99 %") << 1 << QList<int>{99} << 99 << 100;
        // The total is the mean over all files, with 0 for a job that has not reported: (60 + 30 +
        // 0) / 3 = 30. When the first ends it is (100 + 30 + 0) / 3 = 43.3, shown as 43.
        QTest::newRow("three files at 60 and 30 %") << 3 << QList<int>{60, 30} << 30 << 43;
    }
    void totalBarFollowsJobs()
    {
        QFETCH(int, files);
        QFETCH(QList<int>, progress);
        QFETCH(int, expected);
        QFETCH(int, afterFirstEnds);
        MainWindow& w = W();
        QStringList inputs;
        for (int i = 0; i < files; ++i)
            inputs << In(QStringLiteral("t%1.wav").arg(i));
        w.mRunInputs = inputs;
        w.mRunAdditionalFiles = inputs;
        w.mRunCuttedFiles = QList<TCuttedFiles>(files);
        w.mConvertRunning = true;
        w.onStartConvert();
        // All jobs have to be under way at once, since the test reports progress for several of
        // them before any has ended.
        QCOMPARE(gJobs.size(), files);
        for (int i = 0; i < progress.size(); ++i)
            w.ExternalEvent(gJobs[i].Param, 10, progress[i], 0);
        QCOMPARE(w.ui->progressAllBar->value(), expected);
        w.ExternalEvent(gJobs[0].Param, 20, 100, 0);
        // With one file the end of the job is also the end of the pass, so the bar is compared
        // only while other jobs remain.
        if (files > 1)
            QCOMPARE(w.ui->progressAllBar->value(), afterFirstEnds);
        // The remaining jobs are ended too, so the window is not destroyed in the middle of a run.
        for (int i = 1; i < files && w.mConvertRunning; ++i)
            w.ExternalEvent(gJobs[i].Param, 20, 100, 0);
    }

    // The slot bars stack from the top of their frame without gaps.
    void slotBars_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("y");
        // Each bar is 18 high and the first starts at 4, so slot 1 begins at 4 + 18 = 22 and slot
        // 9 at 4 + 162 = 166.
        QTest::newRow("slot 0") << 0 << 4;
        QTest::newRow("slot 1") << 1 << 22;
        QTest::newRow("slot 9") << 9 << 166;
    }
    void slotBars()
    {
        QFETCH(int, slot);
        QFETCH(int, y);
        // The width follows from the frame: 300 less 2 on either side gives 296 at x = 2, the same
        // for every slot.
        QCOMPARE(MainWindow::SlotBarGeometry(208, 300, 10, slot), QRect(2, y, 296, 18));
    }

    // The icon's progress band: rows int(0.9 H) to H - 2; values outside
    // 0..100 change nothing.
    void iconProgress()
    {
        MainWindow& w = W();
        const QImage plain = QPixmap(QStringLiteral(":/new/prefix1/TarnwellIcon.png")).toImage();
        QVERIFY(!plain.isNull());
        // Setting the plain picture first gives a known state to compare with, whatever icon the
        // application had before.
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(plain)));
        const qint64 before = QGuiApplication::windowIcon().cacheKey();
        w.DrawProgressMac(-1);
        w.DrawProgressMac(101);
        // A new icon would have a new cache key, so the same key shows that the values -1 and 101
        // did not even replace the icon with an equal one.
        QCOMPARE(QGuiApplication::windowIcon().cacheKey(), before);
        w.DrawProgressMac(50);
        const QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
        QVERIFY(!sizes.isEmpty());
        const QImage drawn = QGuiApplication::windowIcon().pixmap(sizes.first()).toImage();
        const int h = drawn.height();
        const int w0 = drawn.width();
        // The fraction is cut off, not rounded: a height of 256 gives 230.4 and the band starts at
        // row 230.
        const int top = int(h * 0.9f);
        // At 50 percent the left end of the band is done and white, while the right end is still
        // the grey of the remaining part.
        QCOMPARE(drawn.pixelColor(0, top), QColor(Qt::white));
        QCOMPARE(drawn.pixelColor(w0 - 1, h - 2), QColor(100, 100, 100));
        // The rows just below and just above the band must keep the picture. The plain image is
        // converted to the drawn one's format first, because raw pixel values can be compared only
        // within one format.
        QCOMPARE(drawn.pixel(0, h - 1), plain.convertToFormat(drawn.format()).pixel(0, h - 1));
        QCOMPARE(drawn.pixel(0, top - 1), plain.convertToFormat(drawn.format()).pixel(0, top - 1));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlRun)

#include "tst_app_control_run.moc"
