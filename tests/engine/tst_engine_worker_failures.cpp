// Jobs that cannot succeed: unreadable input, full disk (a child process
// with RLIMIT_FSIZE that ignores SIGXFSZ) and the low-disk warning (a child
// with a small file system of its own), an output that is the input, a
// chain the resampler cannot build, an SACD track of no length, a DSF output
// at a PCM rate, a failed FLAC encode. Each ends with its status code and log
// line, leaves no partial output behind as if complete, and never touches the
// input.

#include "engine/tchannelthreads.h"
#include "engine/tconvthread.h"

#include "filesizelimit.h"
#include "flacmismatch.h"
#include "workertesthelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

using namespace workertest;

namespace {

const char kChildSwitch[] = "--full-disk-child";
const char kLowDiskChildSwitch[] = "--low-disk-child";
// Exit code of a child that cannot make its own small file system (no
// privilege for a private mount namespace).
const int kNoMountNamespace = 77;

// This program run again as the full-disk child with `args`: whether it
// ended within a minute, its exit code and what it printed.
struct TChildRun
{
    bool Finished = false;
    int Code = -1;
    QString Report;
};

TChildRun RunFullDiskChild(const QStringList& args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(kChildSwitch)} + args);
    TChildRun run;
    run.Finished = child.waitForFinished(60000);
    run.Code = child.exitCode();
    run.Report = QString::fromLocal8Bit(child.readAllStandardOutput());
    return run;
}

// Converts in to out and prints the end codes, the log, the low-disk
// messages and the delete list for the parent to check.
int RunJobAndReport(const QString& in, const QString& out, const QString& cache)
{
    TConvThread worker;
    TJobRecorder rec(&worker);
    TConvThread::TParams job = Job(in, out, cache);
    job.OutFreq = 44100;
    job.FilterBandType = TConverter1Ch::KindFP;
    if (out.endsWith(QStringLiteral(".dsf"))) {
        // The modulator writes beside the conversion where the job has
        // channel threads: its failures reach the job from that thread.
        job.OutFreq = 5644800;
        job.OutBit = 1;
        job.FilterBandType = TConverter1Ch::KindPlain;
    }
    job.CuttedFile.Title = QStringLiteral("A title long enough to need some bytes at the end of the file");
    if (!Run(worker, job))
        return 4;
    for (int code : rec.EndCodes())
        std::printf("END %d\n", code);
    for (const QString& line : rec.Log())
        std::printf("LOG %s\n", line.toLocal8Bit().constData());
    for (const QString& line : rec.LowDisk())
        std::printf("LOWDISK %s\n", line.toLocal8Bit().constData());
    for (const QString& path : worker.GetFileListForDeleting())
        std::printf("DELETE %s\n", path.toLocal8Bit().constData());
    // Seen from inside: a child's own file system goes with it.
    if (QFileInfo::exists(out))
        std::printf("EXISTS %s\n", out.toLocal8Bit().constData());
    return 0;
}

// Child: converts argv[2] to argv[3] (cache argv[4]) with files limited to
// argv[5] bytes; with argv[6] "serial" every channel on the job's thread (a
// FLAC output then is encoded after the loop instead of beside it).
int RunFullDiskChild(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    QCoreApplication app(argc, argv);
    if (argc > 6 && std::strcmp(argv[6], "serial") == 0)
        TChannelThreads::LimitThreads(1);
    if (!LimitFileSize(QByteArray(argv[5]).toULongLong()))
        return 3;
    return RunJobAndReport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
}

// Child: mounts a file system of argv[5] MiB on the folder argv[3] in a
// mount namespace of its own (gone with the child), then converts argv[2]
// into it (cache argv[4]), to the file argv[6] (low.wav without it).
int RunLowDiskChild(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return kNoMountNamespace;
    const QByteArray options = QByteArray("size=") + argv[5] + "m";
    if (mount("tmpfs", argv[3], "tmpfs", 0, options.constData()) != 0)
        return kNoMountNamespace;
    QCoreApplication app(argc, argv);
    // "serial": every channel on the job's thread, so a FLAC output is
    // encoded after the loop instead of beside it.
    if (argc > 7 && std::strcmp(argv[7], "serial") == 0)
        TChannelThreads::LimitThreads(1);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString name = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QStringLiteral("low.wav");
    return RunJobAndReport(QString::fromLocal8Bit(argv[2]), folder + QLatin1Char('/') + name,
                           QString::fromLocal8Bit(argv[4]));
}

} // namespace

class TestWorkerFailures : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mCache;
    QString mIn;
    QByteArray mInMd5;

private slots:
    void initTestCase()
    {
        JUDGES_REQUIRE("sox", "flac", "ffprobe");
        mCache = mDir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(mCache));
        mIn = mDir.filePath(QStringLiteral("in.wav"));
        JUDGE_VERIFY(MakeTone(mIn, 88200, 24, 2, 1.0, 1000.0, 0.5));
        mInMd5 = Md5(mIn);
    }

    void cleanup()
    {
        // Nothing in any test may change the input.
        QCOMPARE(Md5(mIn), mInMd5);
    }

    void unreadableInput_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");   // in the log after the file name when not empty
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("not audio") << QByteArray("this is no RIFF file at all, only text", 38) << QString();
        QTest::newRow("truncated header") << QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16) << QString();
        // The reader opens these (their tags stay readable) but has no
        // samples to give: converted they would end as an empty success.
        const auto wav = [](quint16 tag, quint16 bits, quint16 align) {
            QByteArray fmt(16, '\0');
            qToLittleEndian<quint16>(tag, fmt.data());
            qToLittleEndian<quint16>(1, fmt.data() + 2);
            qToLittleEndian<quint32>(8000, fmt.data() + 4);
            qToLittleEndian<quint32>(8000u * align, fmt.data() + 8);
            qToLittleEndian<quint16>(align, fmt.data() + 12);
            qToLittleEndian<quint16>(bits, fmt.data() + 14);
            const QByteArray data(512, '\x11');
            QByteArray body = QByteArray("WAVEfmt ") + QByteArray("\x10\0\0\0", 4) + fmt + QByteArray("data");
            QByteArray size(4, '\0');
            qToLittleEndian<quint32>(quint32(data.size()), size.data());
            body += size + data;
            qToLittleEndian<quint32>(quint32(body.size()), size.data());
            return QByteArray("RIFF") + size + body;
        };
        QTest::newRow("MS-ADPCM") << wav(2, 4, 256) << QStringLiteral("Unsupported type of file (");
        QTest::newRow("12-bit PCM") << wav(1, 12, 2) << QStringLiteral("Unsupported type of file (");
    }
    void unreadableInput()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString in = mDir.filePath(QStringLiteral("bad.wav"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        const QString out = mDir.filePath(QStringLiteral("bad_out.wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        QVERIFY(Run(worker, job));
        if (!rec.LogHas(QStringLiteral("Error opening (")))
            for (const QString& line : rec.Log())
                qWarning("%s", qPrintable(line));
        QVERIFY(rec.LogHas(QStringLiteral("Error opening (") + in + QStringLiteral("): ")));
        if (!reason.isEmpty())
            QVERIFY(rec.LogHas(reason + in + QStringLiteral(")")));
        // A failed job, so that the window's run says so.
        QCOMPARE(rec.EndCodes(), QList<int>{int(TConvThread::EndFailed)});
        QVERIFY(!QFileInfo::exists(out));
    }

    // A FLAC input whose frames disagree with its STREAMINFO, or change
    // format, ends as unreadable: its reason in the log, code 30, no output,
    // no temporary WAV in the cache.
    void flacFormatMismatch_data()
    {
        flacmismatch::AddCaseRows();
    }
    void flacFormatMismatch()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir sections;
        const QString in = mDir.filePath(name + QStringLiteral(".flac"));
        QString why;
        QVERIFY2(flacmismatch::WriteCase(name, in, sections.path(), &why), qPrintable(why));
        qInfo("%s", qPrintable(flacmismatch::ReferenceVerdict(in)));
        const QString out = mDir.filePath(name + QStringLiteral("_out.wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        const QString line = QStringLiteral("Error decoding FLAC (") + in + QStringLiteral("): ") + reason;
        if (!rec.LogHas(line))
            for (const QString& l : rec.Log())
                qWarning("%s", qPrintable(l));
        QVERIFY(rec.LogHas(line));
        QCOMPARE(rec.EndCodes(), QList<int>{int(TConvThread::EndFailed)});
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(!worker.GetFileListForDeleting().contains(out));
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    // RLIMIT_FSIZE makes the kernel refuse writes past the limit: in the
    // header, in the samples, and in the tag written when the file closes.
    void fullDisk_data()
    {
        QTest::addColumn<qint64>("limitBytes");
        QTest::addColumn<bool>("beforeClose");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("in the header") << qint64(200) << true << QStringLiteral("wav");
        QTest::newRow("in the samples") << qint64(100000) << true << QStringLiteral("wav");
        QTest::newRow("at close") << qint64(-60) << false << QStringLiteral("wav");
        QTest::newRow("DSF, in the samples") << qint64(100000) << true << QStringLiteral("dsf");
        QTest::newRow("DSF, at close") << qint64(-60) << false << QStringLiteral("dsf");
    }
    void fullDisk()
    {
        QFETCH(qint64, limitBytes);
        QFETCH(QString, suffix);
        QTemporaryDir outside;
        const QString out = outside.filePath(QStringLiteral("full.") + suffix);
        if (limitBytes < 0) {
            // The complete output's size less a few bytes of its tag.
            const QString probe = outside.filePath(QStringLiteral("probe.") + suffix);
            const TChildRun whole = RunFullDiskChild({mIn, probe, mCache, QStringLiteral("1000000000")});
            QVERIFY(whole.Finished);
            QVERIFY(whole.Report.contains(QStringLiteral("END 0")));
            limitBytes += QFileInfo(probe).size();
            QVERIFY(limitBytes > 100000);
        }
        const TChildRun child = RunFullDiskChild({mIn, out, mCache, QString::number(limitBytes)});
        QVERIFY(child.Finished);
        QCOMPARE(child.Code, 0);
        const QString report = child.Report;
        const QStringList lines = report.split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("END 30")), qPrintable(report.right(3000)));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^END "))).size(), 1);
        QVERIFY(report.contains(QStringLiteral("LOG Error writing (") + out + QStringLiteral("): ")));
        // The box carries the system's reason: the volume has room and the
        // name is short, so the storage hint would mislead.
        const QStringList boxes = lines.filter(QRegularExpression(QStringLiteral("^LOWDISK ")));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("LOWDISK Error writing (") + out + QStringLiteral("): "))
                     && boxes.first().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(boxes.first()));
        // The partial output lies outside the cache folder: it is handed over.
        QVERIFY(!QFileInfo::exists(out) || lines.contains(QStringLiteral("DELETE ") + out));
        QVERIFY(lines.contains(QStringLiteral("DELETE ") + out));
    }

    // A FLAC output that cannot grow (a file-size limit; the WAV file in the
    // cache stays below it): the job fails with code 30, leaves no FLAC
    // file, and log and box say the system's reason, with libFLAC's words
    // beside it, instead of libFLAC's CLIENT_ERROR alone.
    void flacTooLarge_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<qint64>("limitBytes");   // below 0: the whole file's size less that many bytes
        for (const bool serial : {false, true}) {
            const char* where = serial ? "after the loop" : "beside the conversion";
            // The header blocks carry 200,000 bytes of padding.
            QTest::addRow("%s, in the header", where) << serial << qint64(150000);
            QTest::addRow("%s, in the frames", where) << serial << qint64(230000);
            QTest::addRow("%s, at close", where) << serial << qint64(-10);
        }
    }
    void flacTooLarge()
    {
        QFETCH(bool, serial);
        QFETCH(qint64, limitBytes);
        const QString noise = mDir.filePath(QStringLiteral("short noise.wav"));
        if (!QFileInfo::exists(noise))
            JUDGE_VERIFY(judges::Run(QStringLiteral("sox"),
                                     {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                      QStringLiteral("-b"), QStringLiteral("24"), QStringLiteral("-c"),
                                      QStringLiteral("2"), noise, QStringLiteral("synth"), QStringLiteral("0.3"),
                                      QStringLiteral("whitenoise"), QStringLiteral("vol"), QStringLiteral("0.5")},
                                     SlowJudge()));
        const QString mode = serial ? QStringLiteral("serial") : QStringLiteral("threads");
        QTemporaryDir outside;
        const QString out = outside.filePath(QStringLiteral("large.flac"));
        if (limitBytes < 0) {
            const QString probe = outside.filePath(QStringLiteral("probe.flac"));
            const TChildRun whole = RunFullDiskChild({noise, probe, mCache, QStringLiteral("1000000000"), mode});
            QVERIFY(whole.Finished);
            QVERIFY(whole.Report.contains(QStringLiteral("END 0")));
            limitBytes += QFileInfo(probe).size();
            QVERIFY(limitBytes > 230000);
        }
        const TChildRun child = RunFullDiskChild({noise, out, mCache, QString::number(limitBytes), mode});
        QVERIFY(child.Finished);
        QCOMPARE(child.Code, 0);
        const QString report = child.Report;
        const QStringList lines = report.split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("END 30")), qPrintable(report.right(3000)));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^END "))).size(), 1);
        const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
        QVERIFY2(report.contains(QStringLiteral("LOG Error writing (") + out + QStringLiteral("): ") + reason),
                 qPrintable(report.right(3000)));
        const QStringList boxes = lines.filter(QRegularExpression(QStringLiteral("^LOWDISK ")));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("LOWDISK Error writing (") + out + QStringLiteral("): ")
                                          + reason),
                 qPrintable(boxes.first()));
        QVERIFY(!lines.contains(QStringLiteral("EXISTS ") + out));
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    // After a job the worker warns when the output's volume has 10 MiB or
    // less left: a small file system of the child's own shows it.
    void lowDiskWarning_data()
    {
        QTest::addColumn<int>("sizeMiB");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("warns");
        QTest::newRow("8 MiB volume") << 8 << QStringLiteral("low.wav") << true;
        // The box is rich text and the log plain: the name reads as written in both.
        QTest::newRow("8 MiB volume, markup in the name") << 8 << QStringLiteral("l<b>w & y.wav") << true;
        QTest::newRow("64 MiB volume") << 64 << QStringLiteral("low.wav") << false;
    }
    void lowDiskWarning()
    {
        QFETCH(int, sizeMiB);
        QFETCH(QString, name);
        QFETCH(bool, warns);
        QTemporaryDir mountPoint;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kLowDiskChildSwitch), mIn, mountPoint.path(), mCache,
                     QString::number(sizeMiB), name});
        QVERIFY(child.waitForFinished(60000));
        if (child.exitCode() == kNoMountNamespace)
            QSKIP("no privilege for a private mount namespace here");
        QCOMPARE(child.exitCode(), 0);
        const QString report = QString::fromLocal8Bit(child.readAllStandardOutput());
        const QStringList lines = report.split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("END 0")), qPrintable(report.right(3000)));
        const QStringList lowDisk = lines.filter(QRegularExpression(QStringLiteral("^LOWDISK ")));
        QCOMPARE(lowDisk.size(), warns ? 1 : 0);
        if (!warns)
            return;
        const QString out = mountPoint.filePath(name);
        const QRegularExpression shape(QStringLiteral("^Error: Possible low disk space \\(\\d+ MBytes\\) for file (.*) "
                                                      "recommended to use other disk$"));
        const QRegularExpressionMatch box = shape.match(lowDisk.first().mid(8));
        QVERIFY2(box.hasMatch(), qPrintable(lowDisk.first()));
        QCOMPARE(box.captured(1), out.toHtmlEscaped());
        const QStringList logged = lines.filter(QRegularExpression(QStringLiteral("^LOG Error: Possible low disk space")));
        QCOMPARE(logged.size(), 1);
        QCOMPARE(shape.match(logged.first().mid(4)).captured(1), out);
    }

    // A FLAC output larger than its volume (the WAV file in the cache
    // fits): the encoder fails, beside the conversion where the job has
    // channel threads, after the loop otherwise; the job ends failed with
    // the encoder's message and leaves no partial FLAC file.
    void flacOnFullVolume_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("encoded beside the conversion") << false;
        QTest::newRow("encoded after the loop") << true;
    }
    void flacOnFullVolume()
    {
        QFETCH(bool, serial);
        const QString noise = mDir.filePath(QStringLiteral("noise.wav"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("sox"),
                                 {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("88200"), QStringLiteral("-b"),
                                  QStringLiteral("24"), QStringLiteral("-c"), QStringLiteral("2"), noise,
                                  QStringLiteral("synth"), QStringLiteral("12"), QStringLiteral("whitenoise"),
                                  QStringLiteral("vol"), QStringLiteral("0.5")},
                                 SlowJudge()));
        QTemporaryDir mountPoint;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kLowDiskChildSwitch), noise, mountPoint.path(), mCache, QStringLiteral("1"),
                     QStringLiteral("full.flac"), serial ? QStringLiteral("serial") : QStringLiteral("threads")});
        QVERIFY(child.waitForFinished(60000));
        if (child.exitCode() == kNoMountNamespace)
            QSKIP("no privilege for a private mount namespace here");
        QCOMPARE(child.exitCode(), 0);
        const QString out = mountPoint.filePath(QStringLiteral("full.flac"));
        const QString report = QString::fromLocal8Bit(child.readAllStandardOutput());
        const QStringList lines = report.split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("END 30")), qPrintable(report.right(3000)));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^END "))).size(), 1);
        QVERIFY2(report.contains(QStringLiteral("LOG Error: FLAC encoding failed (") + out + QStringLiteral(")")),
                 qPrintable(report.right(3000)));
        // The volume is full: the box keeps the storage hint (beside the
        // low-disk warning every job's end gives there).
        const QStringList boxes = lines.filter(QRegularExpression(QStringLiteral("^LOWDISK ")))
                                      .filter(QRegularExpression(QStringLiteral("^(?!LOWDISK Error: Possible low disk space)")));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("LOWDISK Error: Possible small storage size (")),
                 qPrintable(boxes.first()));
        QVERIFY(!lines.contains(QStringLiteral("EXISTS ") + out));
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    void outputIsInput_data()
    {
        QTest::addColumn<QString>("outName");
        QTest::addColumn<bool>("viaLink");
        QTest::newRow("same path") << "in.wav" << false;
        QTest::newRow("dot-dot path") << "cache/../in.wav" << false;
        QTest::newRow("symlink to the input") << "link.wav" << true;
        QTest::newRow("link to the folder") << "folderlink/in.wav" << false;
    }
    void outputIsInput()
    {
        QFETCH(QString, outName);
        QFETCH(bool, viaLink);
        if (viaLink && !QFileInfo::exists(mDir.filePath(outName)))
            QVERIFY(QFile::link(mIn, mDir.filePath(outName)));
        if (!QFileInfo::exists(mDir.filePath(QStringLiteral("folderlink"))))
            QVERIFY(QFile::link(mDir.path(), mDir.filePath(QStringLiteral("folderlink"))));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(mIn, mDir.filePath(outName), mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        QVERIFY(rec.LogHas(QStringLiteral("Error: Input and output files are the same (")));
        QCOMPARE(rec.EndCodes(), QList<int>{30});
        // The user hears of it too, without a box.
        const QList<TJobRecorder::TUserMessage> messages = rec.Messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].Text.startsWith(QStringLiteral("Error: Input and output files are the same (")));
        QCOMPARE(messages[0].Status, -2);
        QVERIFY(!messages[0].Popup);
    }

    // A FLAC job writes a temporary WAV first; its final name is checked too.
    void flacOutputIsFlacInput()
    {
        const QString flac = mDir.filePath(QStringLiteral("in.flac"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("flac"),
                                 {QStringLiteral("-s"), QStringLiteral("-f"), mIn, QStringLiteral("-o"), flac},
                                 SlowJudge()));
        const QByteArray before = Md5(flac);
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(flac, flac, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        QVERIFY(rec.LogHas(QStringLiteral("Error: Input and output files are the same (")));
        QCOMPARE(rec.EndCodes(), QList<int>{30});
        QCOMPARE(Md5(flac), before);
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    // Jobs refused before their first block, with their reason: the
    // resampler has no chain for 8 kHz input; an SACD track whose cue end
    // lies at or before its start (the cue parser takes indexes in any
    // order) has no length. Neither may leave a header-only file behind as
    // if converted.
    void refusedBeforeFirstBlock_data()
    {
        QTest::addColumn<int>("inRate");
        QTest::addColumn<bool>("sacdTrack");
        QTest::addColumn<bool>("firstTrack");
        QTest::addColumn<int>("endSec");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no chain for 8 kHz input") << 8000 << false << false << 0 << "converter set-up failed (%1): Output";
        QTest::newRow("SACD track ending before its start")
            << 88200 << true << false << 1 << "SACD track has no length (%1): from 00:03:00 to 00:01:00";
        QTest::newRow("SACD track ending at its start")
            << 88200 << true << false << 3 << "SACD track has no length (%1): from 00:03:00 to 00:03:00";
        QTest::newRow("SACD first track ending before its start")
            << 88200 << true << true << 1 << "SACD track has no length (%1): from 00:03:00 to 00:01:00";
    }
    void refusedBeforeFirstBlock()
    {
        QFETCH(int, inRate);
        QFETCH(bool, sacdTrack);
        QFETCH(bool, firstTrack);
        QFETCH(int, endSec);
        QFETCH(QString, reason);
        QString in = mIn;
        if (inRate != 88200) {
            in = mDir.filePath(QStringLiteral("in%1.wav").arg(inRate));
            JUDGE_VERIFY(MakeTone(in, inRate, 16, 2, 0.2, 1000.0, 0.5));
        }
        QTemporaryDir outside;
        const QString out = outside.filePath(QStringLiteral("o.wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = sacdTrack ? 44100 : 48000;
        if (sacdTrack) {
            // A later track of the image, read from the extracted file.
            job.FileInOriginal = mDir.filePath(QStringLiteral("disc.iso"));
            job.ISOAllTrackRemoveSilence = true;
            job.ISOFirstTrack = firstTrack;
            job.CuttedFile.Index01.Min = 0;
            job.CuttedFile.Index01.Sec = 3;
            job.CuttedFile.Index01.Frames = 0;
            job.CuttedFile.End.Min = 0;
            job.CuttedFile.End.Sec = endSec;
            job.CuttedFile.End.Frames = 0;
        }
        QVERIFY(Run(worker, job));
        const QString line = QStringLiteral("Error: ") + reason.arg(in);
        if (!rec.LogHas(line))
            for (const QString& l : rec.Log())
                qWarning("%s", qPrintable(l));
        QVERIFY(rec.LogHas(line));
        QCOMPARE(rec.EndCodes(), QList<int>{30});
        QCOMPARE(rec.Messages().size(), 1);
        QVERIFY(rec.Messages()[0].Text.startsWith(line));
        QVERIFY(!QFileInfo::exists(out) || worker.GetFileListForDeleting().contains(out));
    }

    void dsfAtPcmRateRefused()
    {
        const QString out = mDir.filePath(QStringLiteral("pcm.dsf"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(mIn, out, mCache);
        job.OutFreq = 88200;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        QVERIFY(rec.LogHas(QStringLiteral("Error: DSF output needs a DSD sample rate")));
        QCOMPARE(rec.EndCodes(), QList<int>{30});
        QCOMPARE(rec.Messages().size(), 1);
        QVERIFY(rec.Messages()[0].Text.startsWith(QStringLiteral("Error: DSF output needs a DSD sample rate")));
        QVERIFY(!QFileInfo::exists(out));
    }

    // The final FLAC cannot be written (its folder is gone): failure code,
    // log line, no temporary WAV left in the cache.
    void flacEncodeFails()
    {
        const QString out = mDir.filePath(QStringLiteral("missing_folder/o.flac"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(mIn, out, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        QVERIFY(rec.LogHas(QStringLiteral("Error: FLAC encoding failed (") + out));
        // The line says why: libFLAC's state and the system's reason.
        QVERIFY2(rec.LogHas(QStringLiteral("Error: FLAC encoding failed (") + out + QStringLiteral("): "))
                     && rec.LogHas(QString::fromLocal8Bit(std::strerror(ENOENT))),
                 qPrintable(rec.Log().join(QLatin1Char('\n'))));
        QCOMPARE(rec.EndCodes(), QList<int>{30});
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    // An output that cannot be opened: the box names the system's reason,
    // and the storage/name hint only where the name is too long.
    void outputOpenRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("storageHint");
        QTest::addColumn<int>("error");
        QTest::newRow("a folder of that name") << QStringLiteral("taken.wav") << false << int(EISDIR);
        QTest::newRow("a name too long") << QString(300, QLatin1Char('n')) + QStringLiteral(".wav") << true
                                         << int(ENAMETOOLONG);
        QTest::newRow("a name too long, markup in it")
            << QString(300, QLatin1Char('n')) + QStringLiteral("c<b>x.wav") << true << int(ENAMETOOLONG);
        QTest::newRow("a folder of that name, markup in it") << QStringLiteral("c<b>x & y.wav") << false << int(EISDIR);
    }
    void outputOpenRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, storageHint);
        QFETCH(int, error);
        QTemporaryDir outside;
        const QString out = outside.filePath(name);
        if (!storageHint)
            QVERIFY(QDir().mkpath(out));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(mIn, out, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{30});
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        QVERIFY2(rec.LogHas(reason), qPrintable(rec.Log().join(QLatin1Char('\n'))));
        QCOMPARE(rec.LowDisk().size(), 1);
        const QString box = rec.LowDisk().first();
        QVERIFY2(box.startsWith(QStringLiteral("Error: Possible small storage size (")) == storageHint, qPrintable(box));
        if (!storageHint)
            QVERIFY2(box.startsWith(QStringLiteral("Error writing (")) && box.contains(reason), qPrintable(box));
        // The box is rich text: the name reads there as it was written.
        QVERIFY2(box.contains(out.toHtmlEscaped()), qPrintable(box));
    }

    // An input without samples: progress is reported without dividing by
    // its length of 0, and the output is a valid empty file.
    void emptyInput()
    {
        const QString in = mDir.filePath(QStringLiteral("empty88.wav"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("sox"),
                                 {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("88200"),
                                  QStringLiteral("-b"), QStringLiteral("24"), QStringLiteral("-c"), QStringLiteral("2"),
                                  in, QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("0")},
                                 SlowJudge()));
        const QString out = mDir.filePath(QStringLiteral("empty_out.wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{0});
        QCOMPARE(rec.Progressed(), 1);
        const judges::TRun probe = judges::Run(
            QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=sample_rate"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), out},
            SlowJudge());
        JUDGE_VERIFY(probe);
        QCOMPARE(probe.Out.trimmed(), QByteArray("44100"));
    }

    // An input the worker has no decoder for fails with a clear message.
    void unsupportedInputFormat()
    {
        const QString in = mDir.filePath(QStringLiteral("in.ogg"));
        QVERIFY(QFile::copy(mIn, in));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, mDir.filePath(QStringLiteral("ogg_out.wav")), mCache);
        QVERIFY(Run(worker, job));
        QVERIFY(rec.LogHas(QStringLiteral("Error: no decoder for this input format (")));
        QVERIFY(rec.LogHas(QStringLiteral("No temp file name for '")));
        QCOMPARE(rec.EndCodes(), QList<int>{30});
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildSwitch) == 0)
        return RunFullDiskChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kLowDiskChildSwitch) == 0)
        return RunLowDiskChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestWorkerFailures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine_worker_failures.moc"
