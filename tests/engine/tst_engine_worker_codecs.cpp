// The worker's input step with outside decoders: inputs that Debian's
// encoders make from a synthesized WAV, decoded by ffmpeg through the input
// template, converted to WAV and judged against the source sample by sample;
// their tags and covers in the decoder's side files; FLAC inputs with their
// tags; missing decoders, broken inputs and stops.

#include "app/window/logmarkup.h"
#include "engine/process/commandline.h"
#include "engine/tconvthread.h"
#include "tconverter1ch.h"

#include "containers/filework.h"
#include "dsdifffixture.h"
#include "testfiles.h"
#include "workertesthelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <vector>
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

// The end of a job's log, for a failure message (Qt Test cuts long ones).
QString Tail(const TJobRecorder& rec)
{
    QStringList lines;
    for (const QString& line : rec.Log())
        if (line.startsWith(QLatin1String("Error")) || line.startsWith(QLatin1String("app e")))
            lines << line.left(200);
    return lines.mid(qMax<qsizetype>(0, lines.size() - 6)).join(QLatin1Char('\n'));
}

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
        JUDGES_REQUIRE("sox", "ffmpeg", "ffprobe", "flac", "metaflac", "wavpack", "wvunpack", "lame", "oggenc", "oggdec",
                       "opusenc", "opusdec", "mpcenc", "mpcdec", judges::Python());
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
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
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

    // Lossy inputs keep the source's rate, channels, length and 1 kHz level,
    // as the format's own decoder gives them; decoded through the shipped
    // table's template for the extension.
    void lossyInputs_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("mp3") << "mp3";
        QTest::newRow("ogg") << "ogg";
        QTest::newRow("opus") << "opus";
        QTest::newRow("aac m4a") << "m4a";
        QTest::newRow("wma") << "wma";
        QTest::newRow("mpc") << "mpc";
    }
    void lossyInputs()
    {
        QFETCH(QString, suffix);
        const QString in = EncodeLossy(Source(16), suffix);
        QVERIFY(!in.isEmpty());
        const QString out = mDir.filePath(QStringLiteral("lossy out %1.wav").arg(suffix));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = ShippedDecodeJob(in, out, suffix);
        QCOMPARE(job.InConverterParams.size(), 1);
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        const QString ref = ReferenceDecode(in, suffix);
        QVERIFY(!ref.isEmpty());
        QCOMPARE(judges::SoxInfo(out, QStringLiteral("-r")), judges::SoxInfo(ref, QStringLiteral("-r")));
        QCOMPARE(judges::SoxInfo(out, QStringLiteral("-c")), QStringLiteral("2"));
        QCOMPARE(judges::SoxInfo(ref, QStringLiteral("-c")), QStringLiteral("2"));
        // Decoders differ by at most a frame of encoder padding.
        const qint64 outFrames = judges::SoxInfo(out, QStringLiteral("-s")).toLongLong();
        const qint64 refFrames = judges::SoxInfo(ref, QStringLiteral("-s")).toLongLong();
        QVERIFY2(outFrames > 0 && qAbs(outFrames - refFrames) <= 2048,
                 qPrintable(QStringLiteral("%1 against %2").arg(outFrames).arg(refFrames)));
        const double level = LevelDb(out);
        QVERIFY2(qAbs(level - LevelDb(ref)) < 0.1, qPrintable(QString::number(level)));
        QVERIFY2(qAbs(level - LevelDb(Source(16))) < 0.1, qPrintable(QString::number(level)));
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // A DSDIFF input holding the bits of a DSF our writer made: ffmpeg's
    // decode through the shipped template gives the 1 kHz level the
    // program's own DSF reading gives.
    void dsdiffInput()
    {
        const QString dsf = mDir.filePath(QStringLiteral("tone.dsf"));
        {
            TConvThread worker;
            TJobRecorder rec(&worker);
            TConvThread::TParams job = Job(Source(16), dsf, mCache);
            job.OutFreq = 2822400;
            job.OutBit = 1;
            job.FilterBandType = TConverter1Ch::KindPlain;
            QVERIFY(Run(worker, job));
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        }
        QFile f(dsf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        f.close();
        // DSF: little-endian chunks; block groups of 4,096 bytes per
        // channel, least significant bit first.
        quint32 channels = 0;
        quint64 samples = 0;
        QByteArray data;
        for (qsizetype pos = 0; pos + 12 <= file.size();) {
            const QByteArray id = file.mid(pos, 4);
            const quint64 size = qFromLittleEndian<quint64>(file.constData() + pos + 4);
            if (size < 12 || pos + qsizetype(size) > file.size())
                break;
            if (id == "fmt ") {
                channels = qFromLittleEndian<quint32>(file.constData() + pos + 24);
                samples = qFromLittleEndian<quint64>(file.constData() + pos + 36);
            } else if (id == "data") {
                data = file.mid(pos + 12, qsizetype(size) - 12);
            }
            pos += qsizetype(size);
        }
        QCOMPARE(channels, 2u);
        QVERIFY(samples >= 2822400 / 2);
        const qsizetype bytes = qsizetype(samples / 8);
        QByteArray sound(bytes * 2, '\0');
        for (qsizetype i = 0; i < bytes; ++i)
            for (qsizetype c = 0; c < 2; ++c) {
                quint8 b = quint8(data.at((i / 4096 * 2 + c) * 4096 + i % 4096));
                quint8 r = 0;
                for (int k = 0; k < 8; ++k)
                    r = quint8(r | (((b >> k) & 1) << (7 - k)));
                sound[i * 2 + c] = char(r);
            }
        dsdiff::TSpec spec;
        spec.Frames = quint64(bytes) * 8;
        spec.Sound = sound;
        const QString dff = mDir.filePath(QStringLiteral("tone.dff"));
        QFile d(dff);
        QVERIFY(d.open(QIODevice::WriteOnly));
        QCOMPARE(d.write(dsdiff::Build(spec)), qint64(dsdiff::Build(spec).size()));
        d.close();

        const QStringList entry = ShippedInputEntry(QStringLiteral("dff"));
        QCOMPARE(entry.size(), 2);
        const QString viaFfmpeg = mDir.filePath(QStringLiteral("dff out.wav"));
        {
            TConvThread worker;
            TJobRecorder rec(&worker);
            TConvThread::TParams job = Job(dff, viaFfmpeg, mCache);
            job.InConverterExeNames = {entry.at(0)};
            job.InConverterParams = {entry.at(1)};
            QVERIFY(Run(worker, job));
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        }
        QCOMPARE(judges::SoxInfo(viaFfmpeg, QStringLiteral("-r")), QStringLiteral("352800"));
        const QString viaDsf = mDir.filePath(QStringLiteral("dsf out.wav"));
        {
            TConvThread worker;
            TJobRecorder rec(&worker);
            TConvThread::TParams job = Job(dsf, viaDsf, mCache);
            job.OutFreq = 352800;
            job.OutBit = 32;
            job.FilterBandType = TConverter1Ch::KindFP;
            QVERIFY(Run(worker, job));
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        }
        const double level = ToneLevelDb(viaFfmpeg, 1000.0);
        const double reference = ToneLevelDb(viaDsf, 1000.0);
        QCOMPARE(FilesIn(mCache), QStringList());
        // The two files hold the same bits: ffmpeg reads both alike.
        const double dsfByFfmpeg = ToneLevelDb(dsf, 1000.0);
        QVERIFY2(qAbs(ToneLevelDb(dff, 1000.0) - dsfByFfmpeg) < 0.01, qPrintable(QString::number(dsfByFfmpeg)));
        // The bits themselves, read with no decoder: ffmpeg takes full
        // modulation as full scale, the program's DSF path 50 % modulation
        // (plus the 0.4 dB its modulator stays under it).
        const double bits = DsfBitsToneLevelDb(dsf, 1000.0);
        QVERIFY2(qAbs(dsfByFfmpeg - bits) < 0.05, qPrintable(QStringLiteral("%1 %2").arg(dsfByFfmpeg).arg(bits)));
        QVERIFY2(qAbs(reference - bits - 6.42) < 0.1, qPrintable(QStringLiteral("%1 %2").arg(reference).arg(bits)));
        // The dff template makes up the difference: both containers of the
        // same bits convert to the same level.
        QVERIFY2(qAbs(level - reference) < 0.1,
                 qPrintable(QStringLiteral("DSDIFF through ffmpeg at %1 dB, the DSF path at %2 dB").arg(level).arg(reference)));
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
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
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
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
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
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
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

    // With a help page the log line links it, as the log view shows a
    // line: a live link, the rest (program path, the table's advice) text.
    void missingDecoderHelpLink()
    {
        const QString in = Encode(Source(16), QStringLiteral("tta"), QStringLiteral("missing"), false);
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = DecodeJob(in, mDir.filePath(QStringLiteral("missing out.wav")),
                                             QStringLiteral("tta"));
        job.InConverterExeNames = {QStringLiteral("/usr/bin/no-such-decoder")};
        job.InUnavailableCodecMess = QStringLiteral("Install <b>no-such-package</b>.");
        job.MissingCodecHelpUrl = QStringLiteral("https://help.example/codecs?a=1&b=2");
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{TConvThread::EndFailed});
        QString shown;
        for (const QString& line : rec.Log())
            if (line.contains(QStringLiteral("No input decoder app")))
                shown = LogLineMarkup(line);
        QCOMPARE(shown, QStringLiteral("Error: No input decoder app '/usr/bin/no-such-decoder'<br />"
                                       "Install &lt;b&gt;no-such-package&lt;/b&gt;.<br />What possibly to do "
                                       "<a href=\"https://help.example/codecs?a=1&amp;b=2\">read here &gt;&gt;</a>"));
        // The box keeps its own markup.
        QCOMPARE(rec.LowDisk().size(), 1);
        QVERIFY(rec.LowDisk().first().contains(
            QStringLiteral("<a href=\"https://help.example/codecs?a=1&amp;b=2\">read here &gt;&gt;</a>")));
    }

    // Broken inputs fail the job (code 30) and leave no output.
    void brokenInputs_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("shipped");
        QTest::newRow("truncated wv") << "wv" << "truncate" << false;
        QTest::newRow("truncated flac") << "flac" << "truncate" << false;
        QTest::newRow("flac with a wrong MD5") << "flac" << "md5" << false;
        // The shipped table's templates: ffmpeg ends these cut streams with
        // code 0 unless told to stop at the first error.
        QTest::newRow("truncated wv, shipped template") << "wv" << "truncate" << true;
        QTest::newRow("truncated tta, shipped template") << "tta" << "truncate" << true;
        QTest::newRow("truncated mpc, shipped template") << "mpc" << "truncate" << true;
        QTest::newRow("truncated wma, shipped template") << "wma" << "truncate" << true;
    }
    void brokenInputs()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, damage);
        QFETCH(bool, shipped);
        const bool lossy = suffix == QLatin1String("mpc") || suffix == QLatin1String("wma");
        const QString in = lossy ? EncodeLossy(Source(16), suffix)
                                 : Encode(Source(24), suffix, QStringLiteral("broken ") + damage, false);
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
        if (shipped) {
            const QStringList entry = ShippedInputEntry(suffix);
            QCOMPARE(entry.size(), 2);
            job.InConverterExeNames = {entry.at(0)};
            job.InConverterParams = {entry.at(1)};
        }
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndFailed}, qPrintable(Tail(rec)));
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // A damaged MP3 that ffmpeg decodes with code 0 (the shipped template):
    // where most of the stream is lost the job fails with the decoder's
    // first error line and leaves no output; a few frames lost in an
    // otherwise whole file are logged, and the file converts. ffprobe says
    // how long the source is and how much of it a plain decode gives.
    void damagedLossyInput_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("fails");
        QTest::newRow("three quarters zeroed") << "zero tail" << true;
        QTest::newRow("cut to a third") << "truncate" << true;
        QTest::newRow("a few frames zeroed") << "zero few" << false;
    }
    void damagedLossyInput()
    {
        QFETCH(QString, damage);
        QFETCH(bool, fails);
        const QString wav = mDir.filePath(QStringLiteral("six seconds.wav"));
        if (!QFileInfo::exists(wav))
            JUDGE_VERIFY(MakeTone(wav, 44100, 16, 2, 6.0, 1000.0, 0.5));
        const QString in = mDir.filePath(QStringLiteral("damaged ") + damage + QStringLiteral(".mp3"));
        QFile::remove(in);
        JUDGE_VERIFY(judges::Run(QStringLiteral("lame"), {"--quiet", "-b", "192", wav, in}, SlowJudge()));
        const double sourceSeconds = ProbeSeconds(in);
        QVERIFY2(qAbs(sourceSeconds - 6.0) < 0.1, qPrintable(QString::number(sourceSeconds)));
        QFile f(in);
        const qint64 size = f.size();
        if (damage == QLatin1String("truncate")) {
            QVERIFY(f.resize(size / 3));
        } else {
            const qint64 from = damage == QLatin1String("zero tail") ? size / 4 : size / 2;
            const qint64 bytes = damage == QLatin1String("zero tail") ? size - from : 1500;
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(from));
            QCOMPARE(f.write(QByteArray(bytes, '\0')), bytes);
            f.close();
        }
        // The damage as ffprobe sees it: the same length announced, and a
        // plain decode that gives clearly less, or nearly all of it.
        QVERIFY2(qAbs(ProbeSeconds(in) - sourceSeconds) < 0.1, qPrintable(QString::number(ProbeSeconds(in))));
        const QString plain = mDir.filePath(QStringLiteral("damaged plain.wav"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), {"-v", "quiet", "-y", "-i", in, plain}, SlowJudge()));
        const double plainSeconds = ProbeSeconds(plain);
        QVERIFY2(fails ? plainSeconds < sourceSeconds - 1.0 : plainSeconds > sourceSeconds - 0.5,
                 qPrintable(QString::number(plainSeconds)));

        const QString out = mDir.filePath(QStringLiteral("damaged out ") + damage + QStringLiteral(".wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = ShippedDecodeJob(in, out, QStringLiteral("mp3"));
        QCOMPARE(job.InConverterParams.size(), 1);
        QVERIFY(Run(worker, job));
        const QString failure = QStringLiteral("Error decoding (") + in + QStringLiteral("): ");
        if (fails) {
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndFailed}, qPrintable(Tail(rec)));
            const QStringList lines = rec.Log().filter(failure);
            QCOMPARE(lines.size(), 1);
            // The decoder's own words where it had any (a cut stream ends
            // without an error), and the two lengths.
            if (damage == QLatin1String("zero tail"))
                QVERIFY2(lines.first().contains(QStringLiteral("Error while decoding stream")), qPrintable(lines.first()));
            QVERIFY2(lines.first().contains(QStringLiteral(" s of the ")), qPrintable(lines.first()));
            QVERIFY(!QFileInfo::exists(out));
        } else {
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
            QVERIFY(rec.Log().filter(failure).isEmpty());
            QVERIFY2(!rec.Log().filter(QStringLiteral("Decoder warnings, the input decoded whole (")).isEmpty(),
                     qPrintable(Tail(rec)));
            const double outSeconds = ProbeSeconds(out);
            QVERIFY2(qAbs(outSeconds - sourceSeconds) < 0.5, qPrintable(QString::number(outSeconds)));
        }
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // Inputs with a longer stream beside the decoded audio (the container's
    // length is the longest stream's): a whole audio stream converts whole,
    // one cut short still fails, by the length of its own stream
    // (ffprobe beside ffmpeg gives an MP4 track's). ffmpeg makes the files
    // (the AAC track 3 s, the other 10 s); ffprobe measures the output.
    void inputWithALongerStream_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("cut");
        QTest::newRow("mp4, 10 s video and 3 s AAC") << "mp4" << false;
        QTest::newRow("mka, 3 s and 10 s audio tracks") << "mka" << false;
        QTest::newRow("mp4, 10 s video, file cut to a tenth") << "mp4" << true;
    }
    void inputWithALongerStream()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, cut);
        const QString in = mDir.filePath(QStringLiteral("longer stream%1.").arg(cut ? " cut" : "") + suffix);
        QStringList args{"-v", "error", "-y"};
        if (suffix == QLatin1String("mp4"))
            // The index first, so that a cut file still names both tracks.
            args << "-f" << "lavfi" << "-i" << "testsrc=duration=10:size=160x120:rate=25" << "-f" << "lavfi"
                 << "-i" << "sine=frequency=1000:duration=3:sample_rate=44100" << "-c:v" << "mpeg4" << "-c:a"
                 << "aac" << "-movflags" << "+faststart" << in;
        else
            args << "-f" << "lavfi" << "-i" << "sine=frequency=1000:duration=3:sample_rate=44100" << "-f" << "lavfi"
                 << "-i" << "sine=frequency=500:duration=10:sample_rate=44100" << "-map" << "0" << "-map" << "1"
                 << "-c:a" << "flac" << in;
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), args, SlowJudge()));
        QVERIFY2(qAbs(ProbeSeconds(in) - 10.0) < 0.1, qPrintable(QString::number(ProbeSeconds(in))));
        if (cut) {
            QFile f(in);
            QVERIFY(f.resize(f.size() / 10));
        }
        const QString out = mDir.filePath(QStringLiteral("longer stream out.wav"));
        QFile::remove(out);
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = ShippedDecodeJob(in, out, suffix);
        QCOMPARE(job.InConverterParams.size(), 1);
        QVERIFY(Run(worker, job));
        const QStringList failures = rec.Log().filter(QStringLiteral("Error decoding (") + in + QStringLiteral("): "));
        if (cut) {
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndFailed}, qPrintable(Tail(rec)));
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().contains(QStringLiteral(" s of the 3.0")), qPrintable(failures.first()));
            QVERIFY(!QFileInfo::exists(out));
        } else {
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
            const double outSeconds = ProbeSeconds(out);
            QVERIFY2(qAbs(outSeconds - 3.0) < 0.05, qPrintable(QString::number(outSeconds)));
        }
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // MP3s without a Xing/Info header (lame -t), whose length ffmpeg only
    // estimates from the bit rate: a CBR file zeroed from 1.6 s on fails
    // (the decoder's errors and a quarter of the estimate decoded); whole
    // files convert, a VBR one though the estimate misses by more than
    // 10 %, and the log says their length was not checked rather than that
    // they decoded whole.
    void headerlessMp3_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fails");
        QTest::newRow("CBR zeroed from 1.6 s") << "zeroed" << true;
        QTest::newRow("CBR whole") << "cbr" << false;
        QTest::newRow("VBR whole") << "vbr" << false;
    }
    void headerlessMp3()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fails);
        const bool vbr = kind == QLatin1String("vbr");
        const QString wav = mDir.filePath(vbr ? QStringLiteral("quiet then noise.wav") : QStringLiteral("six seconds.wav"));
        if (!QFileInfo::exists(wav)) {
            // The VBR file starts with a second that takes few bits: the
            // estimate, made from the first frames, comes out long.
            if (vbr)
                JUDGE_VERIFY(judges::Run(QStringLiteral("sox"),
                                         {"-n", "-r", "44100", "-b", "16", "-c", "2", wav, "synth", "1", "sine", "1000",
                                          "vol", "0.0001", ":", "synth", "9", "whitenoise", "vol", "0.5"},
                                         SlowJudge()));
            else
                JUDGE_VERIFY(MakeTone(wav, 44100, 16, 2, 6.0, 1000.0, 0.5));
        }
        const QString in = mDir.filePath(QStringLiteral("header-less ") + kind + QStringLiteral(".mp3"));
        QFile::remove(in);
        JUDGE_VERIFY(judges::Run(QStringLiteral("lame"),
                                 vbr ? QStringList{"--quiet", "-t", "-V2", wav, in}
                                     : QStringList{"--quiet", "-t", "-b", "192", wav, in},
                                 SlowJudge()));
        const double estimate = ProbeSeconds(in);
        if (kind == QLatin1String("zeroed")) {
            // 192 kb/s from 1.6 s on: 24000 bytes a second.
            QVERIFY(ZeroFrom(in, 16 * 2400));
            QCOMPARE(ProbeSeconds(in), estimate);
        }
        const QString plain = mDir.filePath(QStringLiteral("header-less plain.wav"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), {"-v", "quiet", "-y", "-i", in, plain}, SlowJudge()));
        const double plainSeconds = ProbeSeconds(plain);
        if (vbr)
            QVERIFY2(estimate > 1.1 * plainSeconds, qPrintable(QStringLiteral("%1 %2").arg(estimate).arg(plainSeconds)));
        else
            QVERIFY2(fails ? plainSeconds < 2.0 : qAbs(plainSeconds - estimate) < 0.1, qPrintable(QString::number(plainSeconds)));

        const QString out = mDir.filePath(QStringLiteral("header-less out ") + kind + QStringLiteral(".wav"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = ShippedDecodeJob(in, out, QStringLiteral("mp3"));
        QCOMPARE(job.InConverterParams.size(), 1);
        QVERIFY(Run(worker, job));
        const QStringList failures = rec.Log().filter(QStringLiteral("Error decoding (") + in + QStringLiteral("): "));
        QVERIFY(rec.Log().filter(QStringLiteral("decoded whole")).isEmpty());
        if (fails) {
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndFailed}, qPrintable(Tail(rec)));
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().contains(QStringLiteral("Error while decoding stream"))
                         && failures.first().contains(QStringLiteral("estimated")),
                     qPrintable(failures.first()));
            QVERIFY(!QFileInfo::exists(out));
        } else {
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
            QVERIFY(failures.isEmpty());
            QCOMPARE(rec.Log().filter(QStringLiteral("Length of the decoded input not checked (") + in).size(), 1);
            const double outSeconds = ProbeSeconds(out);
            QVERIFY2(qAbs(outSeconds - plainSeconds) < 0.05, qPrintable(QString::number(outSeconds)));
        }
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // "error" in the folder and the title is no decoder error: a whole file
    // converts without a warning, a damaged one fails with the decoder's
    // own line as its reason.
    void errorInPathAndTitle_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("whole") << false;
        QTest::newRow("damaged") << true;
    }
    void errorInPathAndTitle()
    {
        QFETCH(bool, damaged);
        const QString wav = mDir.filePath(QStringLiteral("six seconds.wav"));
        if (!QFileInfo::exists(wav))
            JUDGE_VERIFY(MakeTone(wav, 44100, 16, 2, 6.0, 1000.0, 0.5));
        const QString folder = mDir.filePath(QStringLiteral("Terror"));
        QVERIFY(QDir().mkpath(folder));
        const QString in = folder + (damaged ? QStringLiteral("/Damaged.mp3") : QStringLiteral("/Whole.mp3"));
        QFile::remove(in);
        JUDGE_VERIFY(judges::Run(QStringLiteral("lame"), {"--quiet", "-b", "192", "--tt", "Trial and Error", wav, in},
                                 SlowJudge()));
        if (damaged)
            QVERIFY(ZeroFrom(in, QFileInfo(in).size() / 4));
        const QString out = folder + QStringLiteral("/out.wav");
        QFile::remove(out);
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = ShippedDecodeJob(in, out, QStringLiteral("mp3"));
        QCOMPARE(job.InConverterParams.size(), 1);
        QVERIFY(Run(worker, job));
        const QStringList failures = rec.Log().filter(QStringLiteral("Error decoding (") + in + QStringLiteral("): "));
        QVERIFY2(rec.Log().filter(QStringLiteral("Decoder warnings")).isEmpty(), qPrintable(Tail(rec)));
        if (damaged) {
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndFailed}, qPrintable(Tail(rec)));
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().startsWith(QStringLiteral("Error decoding (") + in
                                                 + QStringLiteral("): Error while decoding stream #0:0: ")),
                     qPrintable(failures.first()));
            QVERIFY(!QFileInfo::exists(out));
        } else {
            QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
            QVERIFY(failures.isEmpty());
            QVERIFY(rec.Log().filter(QStringLiteral("not checked")).isEmpty());
            QVERIFY2(qAbs(ProbeSeconds(out) - 6.0) < 0.1, qPrintable(QString::number(ProbeSeconds(out))));
        }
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


    // ---- the output step ----

    // Every external output of the tables: codec, rate, channels and length
    // by ffprobe; lossless rows sample for sample against the source, lossy
    // rows by their 1 kHz level; tags and cover by mutagen.
    void externalOutputs_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("writerParams");
        QTest::addColumn<QString>("bitCode");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("lossless");
        QTest::addColumn<bool>("cover");
        const QString ffTags = QStringLiteral("-metadata title=%ptracktitle% -metadata artist=%partist% -metadata "
                                              "album=%palbum% -metadata date=%pyear% -metadata track=%ptracknumber% "
                                              "-metadata genre=%pgenre% ");
        QTest::newRow("wv") << "wv" << "wavpack"
                            << "-y -q -h -w Title=%ptracktitle% -w Artist=%partist% -w Album=%palbum% -w Year=%pyear% "
                               "-w Track=%ptracknumber% -w Genre=%pgenre% %metadataartworkfilewp% %inputfile% -o "
                               "%outputfile%"
                            << "" << "" << "" << "wavpack" << 96000 << true << true;
        QTest::newRow("mp3") << "mp3" << "lame"
                             << "--quiet --preset extreme --id3v2-only --tt %ptracktitle% --ta %partist% --tl %palbum% "
                                "--ty %pyear% --tn %ptracknumber% --tg %pgenre% --ti %pmetadataartworkfile% %inputfile% "
                                "%outputfile%"
                             << "" << "" << "" << "mp3" << 48000 << false << true;
        QTest::newRow("opus") << "opus" << "opusenc"
                              << "--quiet --bitrate 192 --title %ptracktitle% --artist %partist% --album %palbum% "
                                 "--date %pyear% --tracknumber %ptracknumber% --genre %pgenre% --picture "
                                 "%pmetadataartworkfile% %inputfile% %outputfile%"
                              << "" << "" << "" << "opus" << 48000 << false << true;
        QTest::newRow("ogg") << "ogg" << "oggenc"
                             << "-Q -q 6 -t %ptracktitle% -a %partist% -l %palbum% -d %pyear% -N %ptracknumber% -G "
                                "%pgenre% -o %outputfile% %inputfile%"
                             << "" << "" << "" << "vorbis" << 96000 << false << false;
        // "%srcode%" stays empty (the rate follows the input): no "-ar".
        QTest::newRow("m4a alac") << "m4a" << "ffmpeg"
                                  << "-y -v error -i %inputfile% %metadataartworkfilef% -c:a alac -ar %srcode% "
                                     "-sample_fmt %bdcode% "
                                         + ffTags + "%outputfile%"
                                  << "" << "" << "s32p" << "alac" << 96000 << true << true;
        QTest::newRow("tta") << "tta" << "ffmpeg"
                             << "-y -v error -i %inputfile% -map 0:a:0 -c:a tta " + ffTags + "%outputfile%" << ""
                             << "" << "" << "tta" << 96000 << true << false;
        // Rows named "shipped" take the program and its templates from the
        // shipped output table's group.
        QTest::newRow("wma shipped") << "wma" << "08-wma" << "shipped" << "" << "" << "" << "wmav2" << 48000 << false
                                     << false;
        // mpcenc reads the intermediate WAV itself: it looks for "fmt "
        // right after the RIFF header.
        QTest::newRow("mpc shipped") << "mpc" << "05-mpc" << "shipped" << "" << "" << "" << "musepack8" << 48000
                                     << false << false;
        QTest::newRow("m4a alac shipped") << "m4a" << "06-m4a-alac" << "shipped" << "" << "" << "s32p" << "alac"
                                          << 96000 << true << true;
        QTest::newRow("m4a aac, tags by AtomicParsley")
            << "m4a" << "ffmpeg" << "-y -v error -i %inputfile% -map 0:a:0 -c:a aac -b:a 256k -ar 48000 %outputfile%"
            << "AtomicParsley"
            << "%inputfile% --output %tempfile% --title %ptracktitle% --artist %partist% --album %palbum% --year "
               "%pyear% --tracknum %ptracknumber% --genre %pgenre% %metadataartworkfilea%"
            << "" << "aac" << 48000 << false << true;
    }
    void externalOutputs()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, exe);
        QFETCH(QString, params);
        QFETCH(QString, writer);
        QFETCH(QString, writerParams);
        QFETCH(QString, bitCode);
        QFETCH(QString, codec);
        QFETCH(int, rate);
        QFETCH(bool, lossless);
        QFETCH(bool, cover);
        if (params == QLatin1String("shipped")) {
            const QMap<QString, QString> entry = ShippedEntry(QStringLiteral("extensions_out.ini"), exe);
            exe = entry.value(QStringLiteral("ExeName"));
            params = entry.value(QStringLiteral("Params"));
            writer = entry.value(QStringLiteral("MetaWriterExeName"));
            writerParams = entry.value(QStringLiteral("MetaWriterParams"));
            QVERIFY(!exe.isEmpty() && !params.isEmpty());
        }
        if (!judges::Missing({exe}).isEmpty() || (!writer.isEmpty() && !judges::Missing({writer}).isEmpty()))
            QFAIL(qPrintable(QStringLiteral("missing: ") + exe + QLatin1Char(' ') + writer));
        const QString in = TaggedSource();
        QVERIFY(!in.isEmpty());
        const QString out = mDir.filePath(QStringLiteral("outputs/") + QString::fromLatin1(QTest::currentDataTag())
                                          + QLatin1Char('.') + suffix);
        QVERIFY(QDir().mkpath(QFileInfo(out).absolutePath()));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutConverterExeNames = {exe};
        job.OutConverterParams = {params};
        if (!writer.isEmpty()) {
            job.OutMetaWriterExeNames = {writer};
            job.OutMetaWriterParams = {writerParams};
        }
        job.OutBitDepthCode = bitCode;
        job.OutFreq = rate;
        // MPC takes 16-bit samples only.
        if (suffix == QLatin1String("mpc"))
            job.OutBit = 16;
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        QCOMPARE(FilesIn(mCache), QStringList());

        const judges::TRun probe = judges::Run(
            QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=codec_name,sample_rate,channels:format=duration", "-of",
                                        "default=noprint_wrappers=1", out});
        JUDGE_VERIFY(probe);
        const QString facts = QString::fromUtf8(probe.Out);
        QVERIFY2(facts.contains(QStringLiteral("codec_name=") + codec), qPrintable(facts));
        QVERIFY2(facts.contains(QStringLiteral("sample_rate=") + QString::number(rate)), qPrintable(facts));
        QVERIFY2(facts.contains(QStringLiteral("channels=2")), qPrintable(facts));
        double duration = facts.section(QStringLiteral("duration="), 1).section('\n', 0, 0).toDouble();
        if (facts.contains(QStringLiteral("duration=N/A"))) {
            // ffprobe gives Musepack no length: the format's own decoder does.
            const QString ref = ReferenceDecode(out, suffix);
            QVERIFY(!ref.isEmpty());
            duration = judges::SoxInfo(ref, QStringLiteral("-D")).toDouble();
        }
        QVERIFY2(qAbs(duration - 1.0) < 0.06, qPrintable(facts + QString::number(duration)));

        if (lossless) {
            QCOMPARE(CompareSamples(out, {Source(24)}).section(' ', 2), QStringLiteral("0"));
        } else {
            const double level = LevelDb(out);
            QVERIFY2(qAbs(level - LevelDb(Source(24))) < 0.1, qPrintable(QString::number(level)));
        }
        const QJsonObject tags = ReadTags(out);
        if (tags.value("title").toString() != kTitle)
            qWarning("%s", qPrintable(Tail(rec)));
        QCOMPARE(tags.value("title").toString(), kTitle);
        QCOMPARE(tags.value("artist").toString(), kArtist);
        QCOMPARE(tags.value("album").toString(), QStringLiteral("%album%"));
        QCOMPARE(tags.value("year").toString(), QStringLiteral("2024"));
        QCOMPARE(tags.value("genre").toString(), QStringLiteral("Jazz"));
        QCOMPARE(tags.value("track").toString().section('/', 0, 0), QStringLiteral("3"));
        QCOMPARE(tags.value("cover").toString(), cover ? QStringLiteral("500x400") : QString());
    }

    // FLAC outputs: valid, padded, tagged with the scaled cover, or bare.
    void flacOutputs_data()
    {
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<bool>("forceNoId3");
        QTest::addColumn<int>("level");
        QTest::newRow("tags and cover") << true << false << 5;
        QTest::newRow("no tags") << false << false << 5;
        QTest::newRow("tags refused") << true << true << 8;
        QTest::newRow("verbatim") << false << false << -1;
    }
    void flacOutputs()
    {
        QFETCH(bool, tagged);
        QFETCH(bool, forceNoId3);
        QFETCH(int, level);
        const QString in = tagged ? TaggedSource() : Source(24);
        const QString out = mDir.filePath(QStringLiteral("flac/") + QString::fromLatin1(QTest::currentDataTag())
                                          + QStringLiteral(".flac"));
        QVERIFY(QDir().mkpath(QFileInfo(out).absolutePath()));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.ForceNoId3 = forceNoId3;
        job.FlacCompressing = level;
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        JUDGE_VERIFY(judges::Run(QStringLiteral("flac"), {"-s", "-t", out}));
        const judges::TRun list = judges::Run(QStringLiteral("metaflac"), {"--list", out});
        JUDGE_VERIFY(list);
        const QString blocks = QString::fromUtf8(list.Out);
        if (!tagged || forceNoId3) {
            QVERIFY2(blocks.contains(QStringLiteral("type: 1 (PADDING)\n  is last: true\n  length: 200000"))
                         || blocks.contains(QStringLiteral("length: 200000")),
                     qPrintable(blocks));
            QVERIFY2(!blocks.contains(QStringLiteral("comment[")), qPrintable(blocks));
            QVERIFY(!blocks.contains(QStringLiteral("(PICTURE)")));
        } else {
            const QJsonObject tags = ReadTags(out);
            QCOMPARE(tags.value("title").toString(), kTitle);
            QCOMPARE(tags.value("artist").toString(), kArtist);
            QCOMPARE(tags.value("album").toString(), QStringLiteral("%album%"));
            QCOMPARE(tags.value("track").toString(), kTrack);
            QCOMPARE(tags.value("year").toString(), QStringLiteral("2024"));
            QCOMPARE(tags.value("genre").toString(), QStringLiteral("Jazz"));
            QCOMPARE(tags.value("cover").toString(), QStringLiteral("500x400"));
        }
        if (level < 0) {
            const QString analysis = ChangeFileExt(out, QStringLiteral("ana"));
            JUDGE_VERIFY(judges::Run(QStringLiteral("flac"), {"-s", "-a", "-f", out, "-o", analysis}));
            const QString text = QString::fromUtf8(testfiles::ReadBytes(analysis));
            QVERIFY(text.contains(QStringLiteral("type=VERBATIM")));
            for (const char* other : {"type=CONSTANT", "type=FIXED", "type=LPC"})
                QVERIFY2(!text.contains(QLatin1String(other)), other);
        }
        QCOMPARE(CompareSamples(out, {Source(24)}).section(' ', 2), QStringLiteral("0"));
    }

    // Failing encoders and tag writers: the batch stops or the job fails,
    // and no partial output stays in the output tree.
    void failingOutputPrograms_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("writerParams");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("lowDisk");
        QTest::addColumn<bool>("outputLeft");
        const QString enc = QStringLiteral("-y -v error -i %inputfile% -map 0:a:0 -c:a tta %outputfile%");
        QTest::newRow("encoder missing") << "/usr/bin/no-such-encoder" << enc << "" << "" << 30 << true << false;
        QTest::newRow("encoder exits 1") << "ffmpeg" << "-y -v error -i %inputfile% -c:a no_such_codec %outputfile%"
                                         << "" << "" << 30 << false << false;
        QTest::newRow("writer missing") << "ffmpeg" << enc << "/usr/bin/no-such-writer" << "%inputfile%" << 30
                                        << true << true;
        QTest::newRow("writer crashes") << "ffmpeg" << enc << "sh" << "-c \"kill -SEGV $$\"" << 30 << false
                                        << false;
    }
    void failingOutputPrograms()
    {
        QFETCH(QString, exe);
        QFETCH(QString, params);
        QFETCH(QString, writer);
        QFETCH(QString, writerParams);
        QFETCH(int, code);
        QFETCH(bool, lowDisk);
        QFETCH(bool, outputLeft);
        const QString out = mDir.filePath(QStringLiteral("failing/") + QString::fromLatin1(QTest::currentDataTag())
                                          + QStringLiteral(".tta"));
        QVERIFY(QDir().mkpath(QFileInfo(out).absolutePath()));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(Source(16), out, mCache);
        job.OutConverterExeNames = {exe};
        job.OutConverterParams = {params};
        if (!writer.isEmpty()) {
            job.OutMetaWriterExeNames = {writer};
            job.OutMetaWriterParams = {writerParams};
        }
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{code}, qPrintable(Tail(rec)));
        QCOMPARE(rec.LowDisk().size(), lowDisk ? 1 : 0);
        if (lowDisk)
            QVERIFY(rec.LowDisk().first().contains(writer.isEmpty() ? exe : writer));
        QCOMPARE(QFileInfo::exists(out), outputLeft);
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // A tagged file that cannot take the encoded file's place: the encoded
    // output stays whole and the writer's file goes.
    void writerFileThatCannotBeMoved()
    {
        const QString out = mDir.filePath(QStringLiteral("unmoved.m4a"));
        TConvThread worker;
        TToolRunnerTiming timing;
        timing.ReplaceFile = [](const QString&, const QString&, QString* why) {
            *why = QStringLiteral("refused by the test");
            return false;
        };
        worker.SetToolRunnerTiming(timing);
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(TaggedSource(), out, mCache);
        job.OutConverterExeNames = {QStringLiteral("ffmpeg")};
        job.OutConverterParams = {QStringLiteral("-y -v error -i %inputfile% -map 0:a:0 -c:a aac %outputfile%")};
        job.OutMetaWriterExeNames = {QStringLiteral("AtomicParsley")};
        job.OutMetaWriterParams = {QStringLiteral("%inputfile% --output %tempfile% --title %ptracktitle%")};
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{TConvThread::EndFailed});
        QVERIFY(rec.LogHas(QStringLiteral("refused by the test")));
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", out, "-f", "null", "-"}));
        QCOMPARE(FilesIn(mCache), QStringList());
    }


    // ---- the tag macros of encoders and tag writers ----
    void macrosFromFrames_data()
    {
        QTest::addColumn<QStringList>("frames");   // "ID=text"
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first of two TPE1") << QStringList{"TPE1=first", "TPE1=second"}
                                           << "--ta %artist% %partist%" << QStringList{"--ta", "first", "first"};
        QTest::newRow("TDRC before TYER") << QStringList{"TDRC=2001", "TYER=1999"} << "--ty %year%"
                                          << QStringList{"--ty", "2001"};
        QTest::newRow("a value holding another macro's name")
            << QStringList{"TALB=%artist% %inputfile%", "TPE1=x"} << "--tl %album% --ta %artist%"
            << QStringList{"--tl", "%artist% %inputfile%", "--ta", "x"};
        // A field left without its value goes with its switch: encoders
        // would write it empty.
        QTest::newRow("no TALB") << QStringList{"TPE1=x"} << "--tl %album% -metadata album=%palbum% -x"
                                 << QStringList{"-x"};
        QTest::newRow("fields left empty")
            << QStringList{"TIT2=t"}
            << "-c COMPOSER=%pcomposer% -c TRACKTOTAL=%ptracktotal% -N %ptracknumberonly% \"-w\" \"Album Artist=%palbumartist%\" -x"
            << QStringList{"-x"};
        QTest::newRow("a field with text besides the macro stays")
            << QStringList{"TIT2=t"} << "-c NOTE=%pcomposer%! -x" << QStringList{"-c", "NOTE=!", "-x"};
        QTest::newRow("track number and count apart")
            << QStringList{"TRCK=3/12", "TCOM=c"}
            << "-N %ptracknumberonly% -c TRACKTOTAL=%ptracktotal% --tn %ptracknumber% -c COMPOSER=%pcomposer%"
            << QStringList{"-N", "3", "-c", "TRACKTOTAL=12", "--tn", "3/12", "-c", "COMPOSER=c"};
        QTest::newRow("track number without a count")
            << QStringList{"TRCK=3"} << "-N %ptracknumberonly% -c TRACKTOTAL=%ptracktotal% -x"
            << QStringList{"-N", "3", "-x"};
        QTest::newRow("group description from TIT1") << QStringList{"TIT1=grp"} << "%groupdescription% %description%"
                                                     << QStringList{"grp", "grp"};
        QTest::newRow("lower-case id") << QStringList{"tit2=t"} << "%tracktitle%" << QStringList{"t"};
        QTest::newRow("no picture, no url") << QStringList{"TIT2=t"}
                                            << "--ti %metadataartworkfile% %urlwp% %metadataartworkfilef% -x"
                                            << QStringList{"-x"};
    }
    void macrosFromFrames()
    {
        QFETCH(QStringList, frames);
        QFETCH(QString, templateText);
        QFETCH(QStringList, expected);
        TConvThread worker;
        PrimeWorker(worker, 500);
        QList<TAudioFileWork::TId3FrameDecoded> list;
        for (const QString& f : frames) {
            TAudioFileWork::TId3FrameDecoded frame;
            frame.Id = f.section('=', 0, 0);
            frame.Text = f.section('=', 1);
            list << frame;
        }
        TCommandMacros macros;
        QString address;
        worker.ReplaceParamMacros(macros, list, mCache + QStringLiteral("/out1.wav"), &address);
        QCOMPARE(FillCommandTemplate(templateText, macros), expected);
        QVERIFY(address.isEmpty());
        QCOMPARE(FilesIn(mCache), QStringList());
    }

    // W frames: one data file with each address and a zero byte after it;
    // the picture scaled to the limits (0: as it is); a picture the decoder
    // left is used as it is.
    void addressesAndPictures_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("size");
        QTest::newRow("limit 500") << 500 << "500x400";
        QTest::newRow("limit 0") << 0 << "1000x800";
    }
    void addressesAndPictures()
    {
        QFETCH(int, limit);
        QFETCH(QString, size);
        TConvThread worker;
        PrimeWorker(worker, limit);
        QList<TAudioFileWork::TId3FrameDecoded> list;
        for (const char* url : {"https://a.example/1", "http://b.example/\u00e9"}) {
            TAudioFileWork::TId3FrameDecoded frame;
            frame.Id = QStringLiteral("WXXX");
            frame.Text = QString::fromUtf8(url);
            list << frame;
        }
        TAudioFileWork::TId3FrameDecoded picture;
        picture.Id = QStringLiteral("APIC");
        QImage cover(mCover);
        QVERIFY(picture.SetPixmap(&cover, QStringLiteral("png"), 3));
        list << picture;
        TCommandMacros macros;
        QString address;
        worker.ReplaceParamMacros(macros, list, mCache + QStringLiteral("/out1.wav"), &address);
        QVERIFY(!address.isEmpty());
        QCOMPARE(testfiles::ReadBytes(address), QByteArray("https://a.example/1\0http://b.example/\xc3\xa9\0", 40));
        const QStringList args = FillCommandTemplate(QStringLiteral("%urlwp% --url %purl% %metadataartworkfilea%"), macros);
        QCOMPARE(args.mid(0, 4), (QStringList{"--write-binary-tag", "Related=@" + address, "--url", "https://a.example/1"}));
        QCOMPARE(args.value(4), QStringLiteral("--artwork"));
        const QImage saved(args.value(5));
        QCOMPARE(QStringLiteral("%1x%2").arg(saved.width()).arg(saved.height()), size);
        // A second call (the tag writer's) uses the same picture file.
        TCommandMacros again;
        worker.ReplaceParamMacros(again, list, mCache + QStringLiteral("/out1.wav"), &address);
        QCOMPARE(again.Text(QStringLiteral("%metadataartworkfile%")), args.value(5));
        QFile::remove(address);
        QFile::remove(args.value(5));
    }

    // A picture the decoder wrote fills the picture macros although the
    // frames hold none.
    void pictureLeftByTheDecoder()
    {
        const QString in = Encode(Source(16), QStringLiteral("m4a"), QStringLiteral("decoder cover"), true);
        QVERIFY(!in.isEmpty());
        const QString out = mDir.filePath(QStringLiteral("decoder cover out.m4a"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = DecodeJob(in, out, QStringLiteral("m4a"));
        job.ApplyCDAlbumData = false;
        job.OutConverterExeNames = {QStringLiteral("ffmpeg")};
        job.OutConverterParams = {QStringLiteral("-y -v error -i %inputfile% %metadataartworkfilef% -c:a alac %outputfile%")};
        job.OutFreq = 44100;
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        QCOMPARE(ReadTags(out).value("cover").toString(), QStringLiteral("1000x800"));
        QCOMPARE(FilesIn(mCache), QStringList());
    }


    // Ten inputs of four formats on ten workers at once: every output
    // whole, the side files apart, the cache folder empty afterwards.
    void tenWorkersAtOnce()
    {
        const QStringList suffixes{"wv", "tta", "m4a", "flac"};
        QList<QString> inputs;
        for (int i = 0; i < 10; ++i) {
            const QString suffix = suffixes.at(i % suffixes.size());
            const QString in = Encode(Source(24), suffix, QStringLiteral("parallel %1").arg(i),
                                      suffix == QLatin1String("m4a") && i % 2 == 0);
            QVERIFY(!in.isEmpty());
            inputs << in;
        }
        std::vector<std::unique_ptr<TConvThread>> workers;
        std::vector<std::unique_ptr<TJobRecorder>> recorders;
        QStringList outs;
        for (int i = 0; i < 10; ++i) {
            workers.push_back(std::make_unique<TConvThread>());
            recorders.push_back(std::make_unique<TJobRecorder>(workers.back().get()));
            outs << mDir.filePath(QStringLiteral("parallel out %1.wav").arg(i));
            TConvThread::TParams job = inputs.at(i).endsWith(QLatin1String(".flac"))
                                           ? Job(inputs.at(i), outs.last(), mCache)
                                           : DecodeJob(inputs.at(i), outs.last(), QString());
            QVERIFY(workers.back()->Create(&job));
        }
        for (auto& w : workers)
            w->WaitFor();
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(recorders[size_t(i)]->EndCodes() == QList<int>{TConvThread::EndOk},
                     qPrintable(Tail(*recorders[size_t(i)])));
            QVERIFY2(CompareSamples(outs.at(i), {Source(24)}).section(' ', 2) == QStringLiteral("0"),
                     qPrintable(inputs.at(i)));
        }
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


    // The 16/44.1 source in a lossy format by the format's usual encoder.
    QString EncodeLossy(const QString& wav, const QString& suffix)
    {
        const QString out = mDir.filePath(QStringLiteral("lossy in.") + suffix);
        QFile::remove(out);
        judges::TRun run;
        if (suffix == QLatin1String("mp3"))
            run = judges::Run(QStringLiteral("lame"), {"--quiet", "-b", "256", wav, out}, SlowJudge());
        else if (suffix == QLatin1String("ogg"))
            run = judges::Run(QStringLiteral("oggenc"), {"-Q", "-q", "6", "-o", out, wav}, SlowJudge());
        else if (suffix == QLatin1String("opus"))
            run = judges::Run(QStringLiteral("opusenc"), {"--quiet", "--bitrate", "192", wav, out}, SlowJudge());
        else if (suffix == QLatin1String("mpc"))
            run = judges::Run(QStringLiteral("mpcenc"), {"--silent", "--standard", wav, out}, SlowJudge());
        else
            run = judges::Run(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-y", "-i", wav, "-c:a", suffix == QLatin1String("m4a") ? "aac" : "wmav2",
                               "-b:a", "192k", out},
                              SlowJudge());
        if (!run) {
            qWarning("%s", qPrintable(run.Failure()));
            return QString();
        }
        return out;
    }

    // The format's own decoder's WAV of `in` (ffmpeg for AAC and WMA).
    QString ReferenceDecode(const QString& in, const QString& suffix)
    {
        const QString ref = mDir.filePath(QStringLiteral("lossy ref %1.wav").arg(suffix));
        QFile::remove(ref);
        judges::TRun run;
        if (suffix == QLatin1String("mp3"))
            run = judges::Run(QStringLiteral("lame"), {"--quiet", "--decode", in, ref}, SlowJudge());
        else if (suffix == QLatin1String("ogg"))
            run = judges::Run(QStringLiteral("oggdec"), {"-Q", "-o", ref, in}, SlowJudge());
        else if (suffix == QLatin1String("opus"))
            // Opus always codes at 48 kHz; opusdec would resample to the
            // rate noted in the header, ffmpeg hands over the coded rate.
            run = judges::Run(QStringLiteral("opusdec"), {"--quiet", "--rate", "48000", in, ref}, SlowJudge());
        else if (suffix == QLatin1String("mpc"))
            run = judges::Run(QStringLiteral("mpcdec"), {in, ref}, SlowJudge());
        else
            run = judges::Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", in, "-c:a", "pcm_f32le", ref},
                              SlowJudge());
        if (!run) {
            qWarning("%s", qPrintable(run.Failure()));
            return QString();
        }
        return ref;
    }

    // ffprobe's length of a file in seconds; -1 when it gives none.
    static double ProbeSeconds(const QString& path)
    {
        const judges::TRun run = judges::Run(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries",
                                                                         "format=duration", "-of", "csv=p=0", path});
        bool ok = false;
        const double seconds = run ? run.Text().toDouble(&ok) : -1.0;
        return ok ? seconds : -1.0;
    }

    // The program and parameter template of the shipped input table's group
    // for `suffix`, read line by line (the table reader lives in the app).
    // The keys of one group of a shipped codec table, read as text.
    static QMap<QString, QString> ShippedEntry(const QString& table, const QString& groupName)
    {
        QMap<QString, QString> entry;
        QFile f(judges::SourcePath(QStringLiteral("resources/templates/") + table));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return entry;
        const QString group = QLatin1Char('[') + groupName + QLatin1Char(']');
        bool inGroup = false;
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')))
                inGroup = line == group;
            else if (inGroup && !line.startsWith(QLatin1Char(';')) && line.contains(QLatin1Char('=')))
                entry.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
        }
        return entry;
    }

    // A job that decodes `in` as the shipped table's entry for `suffix`
    // says (no decoder where the table has no entry).
    TConvThread::TParams ShippedDecodeJob(const QString& in, const QString& out, const QString& suffix) const
    {
        TConvThread::TParams job = Job(in, out, mCache);
        const QStringList entry = ShippedInputEntry(suffix);
        job.InConverterExeNames = entry.mid(0, 1);
        job.InConverterParams = entry.mid(1, 1);
        return job;
    }

    // Zeros over a file from byte `from` to its end.
    static bool ZeroFrom(const QString& path, qint64 from)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite) || !f.seek(from))
            return false;
        const qint64 bytes = f.size() - from;
        return f.write(QByteArray(bytes, '\0')) == bytes;
    }

    static QStringList ShippedInputEntry(const QString& suffix)
    {
        const QMap<QString, QString> entry = ShippedEntry(QStringLiteral("extensions_in.ini"), suffix);
        const QString exe = entry.value(QStringLiteral("ExeName"));
        const QString params = entry.value(QStringLiteral("Params"));
        if (exe.isEmpty() || params.isEmpty())
            return {};
        return {exe, params};
    }

    // The 24/96 source with ID3 tags written by mutagen: title, artist, an
    // album written "%album%", track, year, genre, a web address and the
    // 1000 x 800 cover.
    QString TaggedSource()
    {
        const QString path = mDir.filePath(QStringLiteral("tagged source.wav"));
        if (QFileInfo::exists(path))
            return path;
        if (!QFile::copy(Source(24), path))
            return QString();
        const judges::TRun run = judges::RunPython(
            QStringLiteral("import sys\n"
                           "from mutagen.wave import WAVE\n"
                           "from mutagen.id3 import TIT2, TPE1, TALB, TRCK, TDRC, TCON, WXXX, APIC\n"
                           "f = WAVE(sys.argv[1]); f.add_tags(); t = f.tags\n"
                           "t.add(TIT2(encoding=3, text=sys.argv[2])); t.add(TPE1(encoding=3, text=sys.argv[3]))\n"
                           "t.add(TALB(encoding=3, text='%album%')); t.add(TRCK(encoding=3, text=sys.argv[4]))\n"
                           "t.add(TDRC(encoding=3, text='2024')); t.add(TCON(encoding=3, text='Jazz'))\n"
                           "t.add(WXXX(encoding=3, desc='', url='https://example.org/a?b=1'))\n"
                           "t.add(APIC(encoding=3, mime='image/png', type=3, desc='', data=open(sys.argv[5], 'rb').read()))\n"
                           "f.save(v2_version=3)\n"),
            {path, kTitle, kArtist, kTrack, mCover});
        if (!run) {
            qWarning("%s", qPrintable(run.Failure()));
            return QString();
        }
        return path;
    }

    // Title, artist, album, track, year, genre and the cover's size
    // ("WxH" of its PNG header) as mutagen reads them, whatever the format.
    static QJsonObject ReadTags(const QString& path)
    {
        const judges::TRun run = judges::RunPython(QStringLiteral(R"(
import sys, json, base64, mutagen
f = mutagen.File(sys.argv[1]); t = f.tags; name = type(f).__name__
def first(v):
    if v is None: return None
    if isinstance(v, list): v = v[0] if v else None
    return None if v is None else str(v)
pic = None
if name == 'MP3' or name == 'WAVE':
    g = lambda k: first(t[k].text) if k in t else None
    out = dict(title=g('TIT2'), artist=g('TPE1'), album=g('TALB'), track=g('TRCK'), year=g('TDRC'), genre=g('TCON'))
    apic = t.getall('APIC'); pic = apic[0].data if apic else None
elif name == 'MP4':
    trk = t.get('trkn')
    out = dict(title=first(t.get('\xa9nam')), artist=first(t.get('\xa9ART')), album=first(t.get('\xa9alb')),
               track=('%d/%d' % trk[0]) if trk else None, year=first(t.get('\xa9day')), genre=first(t.get('\xa9gen')))
    covr = t.get('covr'); pic = bytes(covr[0]) if covr else None
elif name in ('OggVorbis', 'OggOpus', 'FLAC'):
    g = lambda k: first(t.get(k))
    # Vorbis comments keep the track count apart: "n/m" of both.
    track = g('tracknumber') if not g('tracktotal') else '%s/%s' % (g('tracknumber'), g('tracktotal'))
    out = dict(title=g('title'), artist=g('artist'), album=g('album'), track=track, year=g('date'), genre=g('genre'))
    pics = list(f.pictures) if name == 'FLAC' else []
    if name == 'OggOpus' and t.get('metadata_block_picture'):
        from mutagen.flac import Picture
        pics = [Picture(base64.b64decode(t['metadata_block_picture'][0]))]
    pic = pics[0].data if pics else None
elif name == 'ASF':
    g = lambda k: first(t.get(k))
    out = dict(title=g('Title'), artist=g('Author'), album=g('WM/AlbumTitle'), track=g('WM/TrackNumber'),
               year=g('WM/Year'), genre=g('WM/Genre'))
else:
    if t is None:
        import mutagen.apev2
        t = mutagen.apev2.APEv2(sys.argv[1])
    g = lambda k: str(t[k]) if t is not None and k in t else None
    out = dict(title=g('Title'), artist=g('Artist'), album=g('Album'), track=g('Track'), year=g('Year') or g('date'),
               genre=g('Genre'))
    if t is not None and 'Cover Art (Front)' in t:
        v = t['Cover Art (Front)'].value; pic = v[v.index(b'\0') + 1:]
if pic and pic[:8] == b'\x89PNG\r\n\x1a\n':
    out['cover'] = '%dx%d' % (int.from_bytes(pic[16:20], 'big'), int.from_bytes(pic[20:24], 'big'))
elif pic:
    out['cover'] = 'not a PNG: ' + pic[:16].hex()
print(json.dumps(out))
)"), {path});
        if (!run) {
            qWarning("%s", qPrintable(run.Failure()));
            return QJsonObject();
        }
        return QJsonDocument::fromJson(run.Out).object();
    }

    // Level in dB of full scale of the `hz` tone alone (its sine and cosine
    // parts over the middle half of the file), whatever noise lies above.
    static double ToneLevelDb(const QString& path, double hz)
    {
        const judges::TRun run = judges::RunPython(QStringLiteral(R"(
import subprocess, sys
import numpy as np
raw = subprocess.run(["ffmpeg", "-v", "error", "-i", sys.argv[1], "-ac", "1", "-ar", "48000", "-f", "f64le", "-"], check=True, capture_output=True).stdout
x = np.frombuffer(raw, dtype="<f8")
n = x.size
x = x[n // 4: 3 * n // 4]
t = np.arange(x.size) / 48000.0
w = np.exp(-2j * np.pi * float(sys.argv[2]) * t)
print(20 * np.log10(2 * abs(np.sum(x * w)) / x.size / np.sqrt(2)))
)"), {path, QString::number(hz)});
        return run ? run.Text().toDouble() : 1000.0;
    }

    // The `hz` tone's peak level in dB of full scale (ToneLevelDb's figure
    // for a stereo file of equal channels), taken straight from the first
    // channel's bits of a DSF file (each bit +1 or -1, full scale the extremes),
    // with no decoder between: the level the 1-bit stream holds.
    static double DsfBitsToneLevelDb(const QString& path, double hz)
    {
        const judges::TRun run = judges::RunPython(QStringLiteral(R"(
import sys
import numpy as np
d = open(sys.argv[1], 'rb').read()
pos = 0; ch = rate = block = 0; data = None
while pos + 12 <= len(d):
    cid = d[pos:pos + 4]; size = int.from_bytes(d[pos + 4:pos + 12], 'little')
    if cid == b'fmt ':
        ch = int.from_bytes(d[pos + 24:pos + 28], 'little'); rate = int.from_bytes(d[pos + 28:pos + 32], 'little')
        block = int.from_bytes(d[pos + 44:pos + 48], 'little')
    elif cid == b'data':
        data = np.frombuffer(d[pos + 12:pos + size], dtype=np.uint8)
    if cid == b'DSD ':
        pos += 28
    else:
        pos += size
groups = data[:data.size // (block * ch) * block * ch].reshape(-1, ch, block)
bits = np.unpackbits(groups[:, 0, :].reshape(-1), bitorder='little').astype(np.float64) * 2.0 - 1.0
n = bits.size
x = bits[n // 4: 3 * n // 4]
t = np.arange(x.size) / float(rate)
w = np.exp(-2j * np.pi * float(sys.argv[2]) * t)
print(20 * np.log10(2 * abs(np.sum(x * w)) / x.size))
)"), {path, QString::number(hz)});
        return run ? run.Text().toDouble() : 1000.0;
    }

    // RMS level in dB of full scale of the middle half second.
    static double LevelDb(const QString& path)
    {
        const judges::TRun run = judges::RunPython(QStringLiteral(R"(
import subprocess, sys
import numpy as np
raw = subprocess.run(["ffmpeg", "-v", "error", "-i", sys.argv[1], "-ac", "1", "-f", "f64le", "-"], check=True, capture_output=True).stdout
x = np.frombuffer(raw, dtype="<f8")
n = x.size
x = x[n // 4: 3 * n // 4]
print(20 * np.log10(np.sqrt(np.mean(x * x))))
)"), {path});
        return run ? run.Text().toDouble() : 1000.0;
    }


    // A worker that has run a job (of an input that does not exist) keeps
    // that job's cache folder and picture limits for direct calls.
    void PrimeWorker(TConvThread& worker, int limit)
    {
        TConvThread::TParams job = Job(mDir.filePath(QStringLiteral("no such input.wav")),
                                       mDir.filePath(QStringLiteral("never.wav")), mCache);
        job.MtDataArtworkMaxWidth = limit;
        job.MtDataArtworkMaxHeight = limit;
        QVERIFY(Run(worker, job));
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
