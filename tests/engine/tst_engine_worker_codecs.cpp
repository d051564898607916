// The worker's input step with outside decoders: inputs that Debian's
// encoders make from a synthesized WAV, decoded by ffmpeg through the input
// template, converted to WAV and judged against the source sample by sample;
// their tags and covers in the decoder's side files; FLAC inputs with their
// tags; missing decoders, broken inputs and stops.

#include "engine/tconvthread.h"

#include "workertesthelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace workertest;

namespace {

const QString kTitle = QStringLiteral("Don't \"12\" AC\\DC, Pt. 1");
const QString kArtist = QStringLiteral("\u00c6r\u00f8 \u6771\u4eac");
const QString kTrack = QStringLiteral("3/12");

// The input template of the shipped table for ffmpeg (24-bit integer), with
// -xerror: without it ffmpeg ends a cut stream with code 0.
const QString kFfmpegParams = QStringLiteral("-xerror -y -i %inputfile% -an %metadataartworkfilef% -f ffmetadata "
                                             "%metadatafile% -map 0:a:0 -c:a pcm_s24le %outputfile%");

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// ffmetadata's escapes ("\" before "=", ";", "#", "\" and a line feed)
// undone, key by key.
QMap<QString, QString> ReadFfmetadata(const QString& path)
{
    QMap<QString, QString> tags;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return tags;
    const QString text = QString::fromUtf8(f.readAll());
    QString key;
    QString value;
    bool inValue = false;
    const auto flush = [&] {
        if (inValue)
            tags.insert(key.toLower(), value);
        key.clear();
        value.clear();
        inValue = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            (inValue ? value : key) += text.at(++i);
        } else if (c == QLatin1Char('\n')) {
            flush();
        } else if (c == QLatin1Char('=') && !inValue) {
            inValue = true;
        } else {
            (inValue ? value : key) += c;
        }
    }
    flush();
    return tags;
}

} // namespace

class TstEngineWorkerCodecs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        JUDGES_REQUIRE("sox", "ffmpeg", "ffprobe", "flac", "wavpack", judges::Python());
        QVERIFY(mDir.isValid());
        mCache = mDir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(mCache));
        mCover = mDir.filePath(QStringLiteral("cover.png"));
        QImage cover(1000, 800, QImage::Format_RGB32);
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1000; ++x)
                cover.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QVERIFY(cover.save(mCover, "PNG"));
        for (int bits : {16, 24}) {
            const QString wav = Source(bits);
            JUDGE_VERIFY(MakeTone(wav, bits == 16 ? 44100 : 96000, bits, 2, 1.0, 1000.0, 0.5));
        }
    }

    void init() { QVERIFY(FilesIn(mCache).isEmpty()); }
    void cleanup()
    {
        for (const QString& name : FilesIn(mCache))
            QFile::remove(mCache + QLatin1Char('/') + name);
    }

    // Lossless inputs come out with exactly the source's samples.
    void losslessInputs_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("bits");
        QTest::newRow("wv 16") << "wv" << 16;
        QTest::newRow("wv 24") << "wv" << 24;
        QTest::newRow("tta 16") << "tta" << 16;
        QTest::newRow("alac m4a 24") << "m4a" << 24;
        QTest::newRow("flac 24") << "flac" << 24;
    }
    void losslessInputs()
    {
        QFETCH(QString, suffix);
        QFETCH(int, bits);
        const QString in = Encode(Source(bits), suffix, QStringLiteral("lossless %1.%2").arg(bits).arg(suffix), false);
        QVERIFY(!in.isEmpty());
        const QString out = mDir.filePath(QStringLiteral("lossless out %1 %2.wav").arg(bits).arg(suffix));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = DecodeJob(in, out, suffix);
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(rec.Log().join('\n')));
        const QStringList diff = CompareSamples(out, {Source(bits)}).split(' ');
        QCOMPARE(diff.value(2), QStringLiteral("0"));
        QCOMPARE(diff.value(0), diff.value(1));
        // The reference decoder of the format agrees with the source too.
        if (suffix == QLatin1String("wv")) {
            const QString ref = mDir.filePath(QStringLiteral("ref %1.wav").arg(bits));
            JUDGE_VERIFY(judges::Run(QStringLiteral("wvunpack"), {"-q", "-y", in, "-o", ref}));
            QCOMPARE(CompareSamples(out, {ref}).section(' ', 2), QStringLiteral("0"));
        }
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // The decoder's tag file and cover, caught in the cache folder while the
    // job runs; an input without a cover runs twice and succeeds.
    void tagsAndCoverOfAnExternalInput_data()
    {
        QTest::addColumn<bool>("withCover");
        QTest::newRow("with cover") << true;
        QTest::newRow("without cover") << false;
    }
    void tagsAndCoverOfAnExternalInput()
    {
        QFETCH(bool, withCover);
        const QString in = Encode(Source(16), QStringLiteral("m4a"),
                                  withCover ? QStringLiteral("tagged cover") : QStringLiteral("tagged"), withCover);
        QVERIFY(!in.isEmpty());
        const QString keep = mDir.filePath(withCover ? QStringLiteral("kept1") : QStringLiteral("kept2"));
        QVERIFY(QDir().mkpath(keep));
        TConvThread worker;
        TJobRecorder rec(&worker);
        // Runs in the worker thread, while the side files exist.
        connect(&worker, &TConvThread::onLogMessage, this,
                [&](const QString& line, const QDateTime&) {
                    if (!line.startsWith(QLatin1String("Temp file '")))
                        return;
                    for (const QString& name : FilesIn(mCache))
                        QFile::copy(mCache + QLatin1Char('/') + name, keep + QLatin1Char('/') + name);
                },
                Qt::DirectConnection);
        const QString out = mDir.filePath(QStringLiteral("tagged out %1.wav").arg(withCover));
        TConvThread::TParams job = DecodeJob(in, out, QStringLiteral("m4a"));
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(rec.Log().join('\n')));
        QCOMPARE(rec.Log().filter(QStringLiteral("Convert app P2: ")).size(), withCover ? 1 : 2);

        const QStringList txt = QDir(keep).entryList({"in*.txt"}, QDir::Files);
        QCOMPARE(txt.size(), 1);
        const QMap<QString, QString> tags = ReadFfmetadata(keep + QLatin1Char('/') + txt.first());
        // ffprobe reads the source's tags for comparison.
        const judges::TRun probe = judges::Run(
            QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format_tags=title,artist,track", "-of",
                                        "default=noprint_wrappers=1", in});
        JUDGE_VERIFY(probe);
        QVERIFY(QString::fromUtf8(probe.Out).contains(QStringLiteral("TAG:title=") + kTitle));
        QCOMPARE(tags.value(QStringLiteral("title")), kTitle);
        QCOMPARE(tags.value(QStringLiteral("artist")), kArtist);
        QCOMPARE(tags.value(QStringLiteral("track")), kTrack);

        const QStringList art = QDir(keep).entryList({"albart*.png"}, QDir::Files);
        if (withCover) {
            QCOMPARE(art.size(), 1);
            QImage got(keep + QLatin1Char('/') + art.first());
            QImage want(mCover);
            QCOMPARE(got.size(), want.size());
            QVERIFY(got.convertToFormat(QImage::Format_RGB32) == want.convertToFormat(QImage::Format_RGB32));
        } else {
            QVERIFY(art.isEmpty());
        }
        QCOMPARE(CompareSamples(out, {Source(16)}).section(' ', 2), QStringLiteral("0"));
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // A FLAC input's tags reach the WAV output.
    void flacTagsReachTheOutput()
    {
        const QString in = Encode(Source(24), QStringLiteral("flac"), QStringLiteral("flac tags"), true);
        QVERIFY(!in.isEmpty());
        const QString out = mDir.filePath(QStringLiteral("flac tags out.wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(rec.Log().join('\n')));
        const judges::TRun read = judges::RunPython(
            QStringLiteral("import sys, mutagen.wave\n"
                           "t = mutagen.wave.WAVE(sys.argv[1]).tags\n"
                           "sys.stdout.buffer.write('\\0'.join([str(t['TIT2']), str(t['TPE1']), str(t['TRCK'])])"
                           ".encode('utf-8'))"),
            {out});
        JUDGE_VERIFY(read);
        QCOMPARE(QString::fromUtf8(read.Out).split(QChar(0)), (QStringList{kTitle, kArtist, kTrack}));
    }

    // Inputs named with a quote, blanks, a leading "-", a backslash and a
    // line feed decode; nothing else appears beside them or stays behind.
    void hostileInputNames()
    {
        const QString folder = mDir.filePath(QStringLiteral("hostile"));
        QVERIFY(QDir().mkpath(folder));
        const QString in = folder + QStringLiteral("/-\"odd\" name \\ x\ny.m4a");
        const QString made = Encode(Source(16), QStringLiteral("m4a"), QStringLiteral("plain hostile"), false);
        QVERIFY(QFile::rename(made, in));
        const QStringList before = FilesIn(folder);
        const QString out = mDir.filePath(QStringLiteral("hostile out.wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = DecodeJob(in, out, QStringLiteral("m4a"));
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(rec.Log().join('\n')));
        QCOMPARE(FilesIn(folder), before);
        QCOMPARE(FilesIn(mCache), QStringList());
        QCOMPARE(CompareSamples(out, {Source(16)}).section(' ', 2), QStringLiteral("0"));
    }

    // The decoder program missing: one message naming program and package,
    // the batch is stopped (TempFolder false), nothing left in the cache.
    void missingDecoder()
    {
        const QString in = Encode(Source(16), QStringLiteral("tta"), QStringLiteral("missing"), false);
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = DecodeJob(in, mDir.filePath(QStringLiteral("missing out.wav")),
                                             QStringLiteral("tta"));
        job.InConverterExeNames = {QStringLiteral("/usr/bin/no-such-decoder")};
        job.InUnavailableCodecMess = QStringLiteral("Install the Debian package no-such-package.");
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{TConvThread::EndFailed});
        const QStringList low = rec.LowDisk();
        QCOMPARE(low.size(), 1);
        QVERIFY(low.first().startsWith(QStringLiteral("false ")) || low.first().contains("no-such-decoder"));
        QVERIFY(low.first().contains(QStringLiteral("/usr/bin/no-such-decoder")));
        QVERIFY(low.first().contains(QStringLiteral("no-such-package")));
        QVERIFY(!low.first().contains(QStringLiteral("href")));
        QCOMPARE(FilesIn(mCache), QStringList());
        QVERIFY(!QFileInfo::exists(mDir.filePath(QStringLiteral("missing out.wav"))));
    }

    // Broken inputs fail the job (code 30) and leave no output.
    void brokenInputs_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("damage");
        QTest::newRow("truncated wv") << "wv" << "truncate";
        QTest::newRow("truncated flac") << "flac" << "truncate";
        QTest::newRow("flac with a wrong MD5") << "flac" << "md5";
    }
    void brokenInputs()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, damage);
        const QString in = Encode(Source(24), suffix, QStringLiteral("broken ") + damage, false);
        QVERIFY(!in.isEmpty());
        QFile f(in);
        if (damage == QLatin1String("truncate")) {
            QVERIFY(f.resize(f.size() * 2 / 3));
        } else {
            // STREAMINFO's MD5 is its last 16 bytes (file offset 8 + 18).
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(8 + 18));
            QVERIFY(f.write(QByteArray(16, '\x5a')) == 16);
            f.close();
        }
        const QString out = mDir.filePath(QStringLiteral("broken out ") + damage + QLatin1Char(' ') + suffix
                                          + QStringLiteral(".wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = suffix == QLatin1String("flac") ? Job(in, out, mCache) : DecodeJob(in, out, suffix);
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndFailed}, qPrintable(rec.Log().join('\n')));
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // Stop while a decoder runs: code 10 soon after, nothing left.
    void stopDuringDecode_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("ffmpeg") << "tta" << 600;
        QTest::newRow("flac") << "flac" << 1000;
    }
    void stopDuringDecode()
    {
        QFETCH(QString, suffix);
        QFETCH(int, limitMs);
        const QString wav = mDir.filePath(QStringLiteral("long.wav"));
        if (!QFileInfo::exists(wav))
            JUDGE_VERIFY(MakeTone(wav, 44100, 16, 2, 600.0, 1000.0, 0.5));
        const QString in = Encode(wav, suffix, QStringLiteral("long"), false);
        QVERIFY(!in.isEmpty());
        const QString out = mDir.filePath(QStringLiteral("long out.wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = suffix == QLatin1String("flac") ? Job(in, out, mCache) : DecodeJob(in, out, suffix);
        if (suffix != QLatin1String("flac"))
            job.InConverterParams = {QStringLiteral("-re ") + kFfmpegParams};   // a decode that takes ten minutes
        worker.Destroy();
        QVERIFY(worker.Create(&job));
        QTRY_VERIFY_WITH_TIMEOUT(rec.LogHas(suffix == QLatin1String("flac") ? QStringLiteral("Prepare input file beg")
                                                                            : QStringLiteral("Convert app P2: ")),
                                 20000);
        QThread::msleep(300);
        QElapsedTimer clock;
        clock.start();
        worker.Terminate(false);
        worker.WaitFor();
        QVERIFY2(clock.elapsed() < limitMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(rec.EndCodes(), QList<int>{TConvThread::EndCancelled});
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(FilesIn(mCache), QStringList());
    }

private:
    QString Source(int bits) const { return mDir.filePath(QStringLiteral("source %1.wav").arg(bits)); }

    // The source encoded by the format's own encoder, tagged; empty when the
    // encoder fails.
    QString Encode(const QString& wav, const QString& suffix, const QString& name, bool cover)
    {
        const QString out = mDir.filePath(name + QLatin1Char('.') + suffix);
        QFile::remove(out);
        judges::TRun run;
        if (suffix == QLatin1String("wv")) {
            run = judges::Run(QStringLiteral("wavpack"), {"-q", "-y", "-w", "Title=" + kTitle, "-w",
                                                          "Artist=" + kArtist, "-w", "Track=" + kTrack, wav, "-o", out},
                              SlowJudge());
        } else if (suffix == QLatin1String("flac")) {
            QStringList args{"-s", "-f", "-0", "-T", "TITLE=" + kTitle, "-T", "ARTIST=" + kArtist, "-T",
                             "TRACKNUMBER=" + kTrack};
            if (cover)
                args << "--picture=" + mCover;
            run = judges::Run(QStringLiteral("flac"), args + QStringList{wav, "-o", out}, SlowJudge());
        } else {
            QStringList args{"-v", "error", "-y", "-i", wav};
            if (cover)
                args << "-i" << mCover << "-map" << "0" << "-map" << "1" << "-c:v" << "copy" << "-disposition:v"
                     << "attached_pic";
            args << "-metadata" << "title=" + kTitle << "-metadata" << "artist=" + kArtist << "-metadata"
                 << "track=" + kTrack << "-c:a" << (suffix == QLatin1String("m4a") ? "alac" : "tta") << out;
            run = judges::Run(QStringLiteral("ffmpeg"), args, SlowJudge());
        }
        if (!run) {
            qWarning("%s", qPrintable(run.Failure()));
            return QString();
        }
        return out;
    }

    TConvThread::TParams DecodeJob(const QString& in, const QString& out, const QString& suffix)
    {
        Q_UNUSED(suffix);
        TConvThread::TParams job = Job(in, out, mCache);
        job.InConverterExeNames = {QStringLiteral("ffmpeg")};
        job.InConverterParams = {kFfmpegParams};
        return job;
    }

    QTemporaryDir mDir;
    QString mCache;
    QString mCover;
};

QTEST_GUILESS_MAIN(TstEngineWorkerCodecs)
#include "tst_engine_worker_codecs.moc"
