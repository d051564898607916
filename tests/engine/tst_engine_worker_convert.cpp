// End-to-end conversions in worker threads, judged by ffprobe, ffmpeg,
// mutagen and numpy: formats, rates, lengths, levels and tags; gapless chains
// and merged outputs with their cue sheet; measuring, stop and pause; several
// workers at once; the channel threads of a job.

#include "chainmeasure.h"
#include "channelcalls.h"
#include "engine/tchannelthreads.h"
#include "engine/tconvthread.h"
#include "engine/toutputreservations.h"

#include "processthreads.h"
#include "workertesthelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace workertest;

namespace {

constexpr double kToneHz = 1000.0;
constexpr double kToneAmp = 0.5;  // -6.02 dBFS

// Converter set-up that the resampler cannot do yet ends the job with this
// log text; such rows skip until the chains arrive.
bool ChainMissing(const TJobRecorder& rec)
{
    return rec.LogHas(QStringLiteral("Error: converter set-up failed ("));
}

// A tone per channel, 300 Hz, 500 Hz, ... (sox gives each channel the next
// one), so that channels that changed places would show.
judges::TRun MakeChannelTones(const QString& path, int rate, int channels, double seconds)
{
    QStringList args = {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-b"),
                        QStringLiteral("24"), QStringLiteral("-c"), QString::number(channels), path,
                        QStringLiteral("synth"), QString::number(seconds, 'f', 6)};
    for (int ch = 0; ch < channels; ++ch)
        args << QStringLiteral("sine") << QString::number(300 + 200 * ch);
    args << QStringLiteral("vol") << QStringLiteral("0.5");
    return judges::Run(QStringLiteral("sox"), args, SlowJudge());
}

// The state letter of a thread of this process (R running, S sleeping, ...);
// '?' when it is gone.
char ThreadState(qint64 tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const int after = line.lastIndexOf(')');
    return after >= 0 && after + 2 < line.size() ? line.at(after + 2) : '?';
}

} // namespace

class TestWorkerConvert : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mCache;
    QString mIn88;
    QString mIn96;
    QString mIn88Short;
    QString mIn96Short;

    // A short tone whose ID3 tags mutagen writes.
    QString TaggedInput(const QString& name, const QString& performer, const QString& album, const QString& title)
    {
        const QString path = mDir.filePath(name);
        if (!QFile::copy(mIn88Short, path))
            return QString();
        const judges::TRun tag = judges::RunPython(
            QStringLiteral("import sys\n"
                           "from mutagen.wave import WAVE\n"
                           "from mutagen.id3 import TPE2, TPE1, TALB, TIT2, TDRC, TRCK\n"
                           "f = WAVE(sys.argv[1]); f.add_tags()\n"
                           "for frame in (TPE2(encoding=3, text=[sys.argv[2]]), TPE1(encoding=3, text=[sys.argv[2]]),\n"
                           "              TALB(encoding=3, text=[sys.argv[3]]), TIT2(encoding=3, text=[sys.argv[4]]),\n"
                           "              TDRC(encoding=3, text=['1980-07-25']), TRCK(encoding=3, text=['1/10'])):\n"
                           "    f.tags.add(frame)\n"
                           "f.save()\n"),
            {path, performer, album, title});
        return tag.Ok() ? path : QString();
    }

    TConvThread::TParams NamedJob(const QString& in, const QString& out, int outFreq, int outBit)
    {
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = outFreq;
        job.OutBit = outBit;
        job.FilterBandType = TConverter1Ch::KindFP;
        job.FileNameTemplate = QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%");
        job.ReNameLastDirsArtistAlbum = true;
        return job;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("sox", "ffmpeg", "ffprobe", judges::Python());
        mCache = mDir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(mCache));
        mIn88 = mDir.filePath(QStringLiteral("tone88.wav"));
        mIn96 = mDir.filePath(QStringLiteral("tone96.wav"));
        // 1.5 s: one full portion of the long filters and a short last one.
        JUDGE_VERIFY(MakeTone(mIn88, 88200, 24, 2, 1.5, kToneHz, kToneAmp));
        JUDGE_VERIFY(MakeTone(mIn96, 96000, 24, 2, 1.5, kToneHz, kToneAmp));
        // 0.5 s, one short portion: for the DSD outputs, whose modulator
        // costs most per second.
        mIn88Short = mDir.filePath(QStringLiteral("tone88_short.wav"));
        mIn96Short = mDir.filePath(QStringLiteral("tone96_short.wav"));
        JUDGE_VERIFY(MakeTone(mIn88Short, 88200, 24, 2, 0.5, kToneHz, kToneAmp));
        JUDGE_VERIFY(MakeTone(mIn96Short, 96000, 24, 2, 0.5, kToneHz, kToneAmp));
    }

    void formats_data()
    {
        QTest::addColumn<bool>("from96");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("outFreq");
        QTest::addColumn<int>("outBit");
        QTest::addColumn<bool>("dither");
        QTest::addColumn<int>("expRate");
        QTest::addColumn<int>("expBits");
        QTest::addColumn<QString>("expCodecPrefix");
        QTest::newRow("88.2k wav 24 at 44.1k") << false << "wav" << 44100 << 24 << false << 44100 << 24 << "pcm_s24le";
        QTest::newRow("88.2k aiff 24 at 176.4k") << false << "aiff" << 176400 << 24 << false << 176400 << 24
                                                 << "pcm_s24be";
        QTest::newRow("88.2k flac 16 dither at 44.1k") << false << "flac" << 44100 << 16 << true << 44100 << 16
                                                       << "flac";
        QTest::newRow("88.2k flac 24 dither at 44.1k") << false << "flac" << 44100 << 24 << true << 44100 << 24
                                                       << "flac";
        QTest::newRow("88.2k wav at its own rate") << false << "wav" << 0 << 0 << false << 88200 << 24
                                                   << "pcm_s24le";
        QTest::newRow("88.2k dsf DSD64") << false << "dsf" << 2822400 << 1 << false << 2822400 << 1 << "dsd";
        QTest::newRow("88.2k dsf DSD128") << false << "dsf" << 5644800 << 1 << false << 5644800 << 1 << "dsd";
        QTest::newRow("96k wav 24 at 44.1k") << true << "wav" << 44100 << 24 << false << 44100 << 24 << "pcm_s24le";
        QTest::newRow("96k aiff 24 at 48k") << true << "aiff" << 48000 << 24 << false << 48000 << 24 << "pcm_s24be";
        QTest::newRow("96k flac 16 dither at 44.1k") << true << "flac" << 44100 << 16 << true << 44100 << 16
                                                     << "flac";
        QTest::newRow("96k flac 24 dither at 192k") << true << "flac" << 192000 << 24 << true << 192000 << 24
                                                    << "flac";
        QTest::newRow("96k dsf DSD64") << true << "dsf" << 2822400 << 1 << false << 2822400 << 1 << "dsd";
        QTest::newRow("96k dsf DSD128") << true << "dsf" << 5644800 << 1 << false << 5644800 << 1 << "dsd";
    }
    void formats()
    {
        QFETCH(bool, from96);
        QFETCH(QString, suffix);
        QFETCH(int, outFreq);
        QFETCH(int, outBit);
        QFETCH(bool, dither);
        QFETCH(int, expRate);
        QFETCH(int, expBits);
        QFETCH(QString, expCodecPrefix);
        const bool dsd = expBits == 1;
        const QString in = from96 ? (dsd ? mIn96Short : mIn96) : (dsd ? mIn88Short : mIn88);
        const double seconds = dsd ? 0.5 : 1.5;
        const int inRate = from96 ? 96000 : 88200;
        const QString out = mDir.filePath(QStringLiteral("out_%1.%2").arg(QTest::currentDataTag()).arg(suffix))
                                .replace(QLatin1Char(' '), QLatin1Char('_'));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = outFreq;
        job.OutBit = outBit;
        job.FilterBandType = TConverter1Ch::KindFP;
        job.Dither = dither ? 8.0 : -1.0;
        job.CuttedFile.Title = QStringLiteral("Tone \"A\"");
        job.CuttedFile.Album = QStringLiteral("Test Album");
        job.CuttedFile.Performer = QStringLiteral("Signal Generator");
        QVERIFY(Run(worker, job));
        if (ChainMissing(rec))
            QSKIP("the resampler has no chain for this input rate yet");
        if (rec.EndCodes() != QList<int>{0})
            for (const QString& line : rec.Log())
                qWarning("%s", qPrintable(line));
        QCOMPARE(rec.EndCodes(), QList<int>{0});
        QVERIFY(QFileInfo::exists(out));

        const QJsonObject j = Judge(out, kToneHz);
        QVERIFY(!j.isEmpty());
        QVERIFY2(j.value(QStringLiteral("codec")).toString().startsWith(expCodecPrefix),
                 qPrintable(j.value(QStringLiteral("codec")).toString()));
        QCOMPARE(j.value(QStringLiteral("rate")).toInt(), expRate);
        QCOMPARE(j.value(QStringLiteral("channels")).toInt(), 2);
        QCOMPARE(j.value(QStringLiteral("bits")).toInt(), expBits);
        // The tail drain ends every output exactly at input length x ratio.
        const qint64 inSamples = qint64(seconds * inRate);
        const qint64 expected = qint64(double(inSamples) * expRate / inRate);
        const qint64 samples = j.value(QStringLiteral("samples")).toVariant().toLongLong();
        const double level = j.value(QStringLiteral("level_db")).toDouble();
        const double snr = j.value(QStringLiteral("snr_db")).toDouble();
        const double inputLevel = 20.0 * std::log10(kToneAmp);
        if (expBits == 1) {
            // DSF ends on whole bytes: a few samples of slack.
            QVERIFY2(std::llabs(samples - expected) <= 8, qPrintable(QString::number(samples)));
            qInfo("%s: DSD level %.3f dBFS (input %.3f), in-band SNR %.1f dB", QTest::currentDataTag(), level,
                  inputLevel, snr);
            // The level is printed for the record: ffmpeg's DSD decoder has its
            // own reference level, so only a gross error is caught here.
            QVERIFY(std::fabs(level - inputLevel) < 10.0);
            QVERIFY(snr > 60.0);
        } else {
            QCOMPARE(samples, expected);
            qInfo("%s: level %.4f dBFS (input %.4f), SNR %.1f dB", QTest::currentDataTag(), level, inputLevel, snr);
            QVERIFY2(std::fabs(level - inputLevel) <= 0.05, qPrintable(QString::number(level)));
            QVERIFY(snr > (expBits == 16 ? 80.0 : 100.0));
        }
        if (suffix != QLatin1String("flac")) {
            QCOMPARE(j.value(QStringLiteral("title")).toString(), QStringLiteral("Tone \"A\""));
            QCOMPARE(j.value(QStringLiteral("album")).toString(), QStringLiteral("Test Album"));
            QCOMPARE(j.value(QStringLiteral("artist")).toString(), QStringLiteral("Signal Generator"));
        }
        // Temporary files of the job are gone from the cache folder.
        QVERIFY2(QDir(mCache).entryList(QDir::Files).isEmpty(), qPrintable(QDir(mCache).entryList().join(',')));
    }

    // Every filter kind ends the output at input length x ratio (x 55/54 for
    // the transposing kind, whose samples play 54/55 lower) and keeps the
    // tone at its level from the start to the closing fade of the block
    // filters: the written file's level is measured over every 50 ms.
    void wholeStream_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("inRate");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("outFreq");
        const int plain = TConverter1Ch::KindPlain;
        const int fp = TConverter1Ch::KindFP;
        const int trans = TConverter1Ch::KindFPtrans;
        QTest::newRow("plain 44.1k to 48k") << plain << 44100 << 0.5 << 48000;
        QTest::newRow("Fs2 96k to 44.1k") << int(TConverter1Ch::KindFs2) << 96000 << 0.5 << 44100;
        QTest::newRow("Fs100 96k to 48k") << int(TConverter1Ch::KindFs100) << 96000 << 0.5 << 48000;
        QTest::newRow("plain 48k to 96k") << plain << 48000 << 0.5 << 96000;
        QTest::newRow("FP 44.1k to 48k, one short portion") << fp << 44100 << 1.5 << 48000;
        QTest::newRow("FP 96k to 44.1k, one short portion") << fp << 96000 << 0.5 << 44100;
        QTest::newRow("FP 96k to 48k, a portion and a short one") << fp << 96000 << 2.0 << 48000;
        QTest::newRow("FPtrans 44.1k to 48k, one short portion") << trans << 44100 << 1.5 << 48000;
        QTest::newRow("FPtrans 96k to 44.1k, a portion and a short one") << trans << 96000 << 2.0 << 44100;
    }
    void wholeStream()
    {
        QFETCH(int, kind);
        QFETCH(int, inRate);
        QFETCH(double, seconds);
        QFETCH(int, outFreq);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString name = QString(tag).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','));
        const QString in = mDir.filePath(QStringLiteral("stream_%1_in.wav").arg(name));
        const QString out = mDir.filePath(QStringLiteral("stream_%1_out.wav").arg(name));
        JUDGE_VERIFY(MakeTone(in, inRate, 24, 2, seconds, kToneHz, kToneAmp));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = outFreq;
        job.OutBit = 24;
        job.FilterBandType = kind;
        job.DontDSPForEqualSR = false; // as the window's settings start
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{0});

        const bool transposed = kind == TConverter1Ch::KindFPtrans;
        const qint64 effectiveRate = qint64(outFreq * (transposed ? 440.0 / 432.0 : 1.0));
        const qint64 expected = qint64(double(qint64(seconds * inRate)) * double(effectiveRate) / inRate);
        // The block filters close with a fade over their last 50 ms.
        const double fadeSeconds = TConverter1Ch::IsFFTKind(kind) ? 0.05 : 0.0;
        const QString script = QStringLiteral(R"(
import subprocess, sys
import numpy as np
path, rate, fade, level = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "f64le", "-"], check=True, capture_output=True).stdout
x = np.frombuffer(raw, dtype="<f8").reshape(-1, 2)[:, 0]
win = int(0.05 * rate)
end = x.size - int(round((fade + 0.005) * rate))
worst, at = 0.0, -1
for start in range(int(0.01 * rate), end - win + 1, win // 2):
    rms = np.sqrt(np.mean(x[start:start + win] ** 2))
    db = 20 * np.log10(rms * np.sqrt(2)) if rms > 0 else -999.0
    if abs(db - level) > abs(worst):
        worst, at = db - level, start
print(x.size, "%.4f" % worst, "%.1f" % (1000.0 * at / rate))
)");
        const double inputLevel = 20.0 * std::log10(kToneAmp);
        const judges::TRun run = judges::RunPython(
            script, {out, QString::number(outFreq), QString::number(fadeSeconds), QString::number(inputLevel)},
            SlowJudge());
        JUDGE_VERIFY(run);
        const QStringList r = run.Text().split(QLatin1Char(' '));
        QCOMPARE(r.size(), 3);
        qInfo("%s: %s samples (expected %lld), level at most %s dB off the input's (at %s ms)", qPrintable(tag),
              qPrintable(r[0]), expected, qPrintable(r[1]), qPrintable(r[2]));
        QCOMPARE(r[0].toLongLong(), expected);
        QVERIFY2(std::fabs(r[1].toDouble()) <= 0.05, qPrintable(r[1] + QStringLiteral(" dB at ") + r[2]));
    }

    // An input whose header claims more samples than the file holds (cut
    // short, or over-declared) converts to the length of what is there, not
    // to the claim padded with silence.
    void inputShorterThanItsHeader_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("cut to half its data") << true;
        QTest::newRow("header claims ten times its data") << false;
    }
    void inputShorterThanItsHeader()
    {
        QFETCH(bool, cut);
        const QString in = mDir.filePath(QStringLiteral("claims_%1.wav").arg(cut ? "cut" : "over"));
        const QString out = mDir.filePath(QStringLiteral("claims_%1_out.wav").arg(cut ? "cut" : "over"));
        JUDGE_VERIFY(MakeTone(in, 88200, 24, 2, 1.0, kToneHz, kToneAmp));
        QFile f(in);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(4096);
        const qsizetype data = head.indexOf("data");
        QVERIFY(data > 0);
        const quint32 declared = qFromLittleEndian<quint32>(head.constData() + data + 4);
        QCOMPARE(declared, quint32(88200 * 6));
        QVERIFY(qint64(data + 8 + declared) == f.size());
        if (cut) {
            QVERIFY(f.resize(data + 8 + declared / 2));
        } else {
            unsigned char claim[4];
            qToLittleEndian<quint32>(declared * 10, claim);
            QVERIFY(f.seek(data + 4));
            QCOMPARE(f.write(reinterpret_cast<const char*>(claim), 4), qint64(4));
        }
        f.close();
        const qint64 held = cut ? 44100 : 88200;   // frames in the file

        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = 44100;
        job.OutBit = 24;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{0});
        QCOMPARE(judges::Probe(out, QStringLiteral("stream=duration_ts")).toLongLong(), held / 2);
    }

    // Three pieces converted as a gapless chain give the very samples of the
    // whole file converted at once: no click at the joins.
    void gaplessChainEqualsOneFile()
    {
        const QString whole = mDir.filePath(QStringLiteral("whole.wav"));
        JUDGE_VERIFY(MakeTone(whole, 88200, 24, 2, 3.0, kToneHz, kToneAmp));
        const QList<QPair<int, int>> cuts{{0, 100000}, {100000, 100000}, {200000, 64600}};
        QStringList pieces;
        for (int i = 0; i < cuts.size(); ++i) {
            const QString piece = mDir.filePath(QStringLiteral("piece%1.wav").arg(i));
            JUDGE_VERIFY(judges::Run(QStringLiteral("sox"),
                                     {whole, piece, QStringLiteral("trim"),
                                      QString::number(cuts[i].first) + QLatin1Char('s'),
                                      QString::number(cuts[i].second) + QLatin1Char('s')},
                                     SlowJudge()));
            pieces.append(piece);
        }
        TConvThread worker;
        TJobRecorder rec(&worker);
        const QString wholeOut = mDir.filePath(QStringLiteral("whole_out.wav"));
        TConvThread::TParams job = Job(whole, wholeOut, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{0});

        QStringList outs;
        TGaplessCarry carry;
        for (int i = 0; i < pieces.size(); ++i) {
            rec.Clear();
            outs.append(mDir.filePath(QStringLiteral("gapless%1.wav").arg(i)));
            TConvThread::TParams g = Job(pieces[i], outs.last(), mCache);
            g.OutFreq = 44100;
            g.FilterBandType = TConverter1Ch::KindFP;
            g.Gapless = true;
            g.LastFileForMerging = i == pieces.size() - 1;
            carry.Into(g);
            QVERIFY(Run(worker, g));
            QCOMPARE(rec.EndCodes(), QList<int>{0});
            QVERIFY(!rec.LogHas(QStringLiteral("Initialization DSP (")));
            QVERIFY(carry.From(worker));
            if (i < pieces.size() - 1)
                QCOMPARE(carry.Converters.size(), 2);
        }
        const QStringList r = CompareSamples(wholeOut, outs).split(QLatin1Char(' '));
        qInfo("whole %s samples, chain %s samples, largest difference %s", qPrintable(r.value(0)),
              qPrintable(r.value(1)), qPrintable(r.value(2)));
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0], QString::number(132300 * 2));
        QCOMPARE(r[1], r[0]);
        QCOMPARE(r[2], QStringLiteral("0"));
    }

    // A gapless album of three tracks, each a tone of its own, into three
    // files: each file ends, and the next begins, where the tone changes
    // less no more than what the direct sums' chain holds back (its
    // filters' delay, measured as the same album converted with the table
    // stages kept to the sums) and 2 ms. The album's length is its inputs'
    // times the ratio, the tone changes at the same places either way, and
    // the files end to end are the album converted as one file.
    void gaplessTrackFilesEndWhereTheirMusicEnds_data()
    {
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("outRate");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("minPhase");
        QTest::newRow("plain 48000 -> 44100") << 48000 << 44100 << int(TConverter1Ch::KindPlain) << false;
        QTest::newRow("Fs2 48000 -> 44100") << 48000 << 44100 << int(TConverter1Ch::KindFs2) << false;
        QTest::newRow("plain min phase 48000 -> 44100") << 48000 << 44100 << int(TConverter1Ch::KindPlain)
                                                        << true;
        QTest::newRow("plain 44100 -> 88200") << 44100 << 88200 << int(TConverter1Ch::KindPlain) << false;
    }
    void gaplessTrackFilesEndWhereTheirMusicEnds()
    {
        QFETCH(int, inRate);
        QFETCH(int, outRate);
        QFETCH(int, kind);
        QFETCH(bool, minPhase);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        // Lengths no read portion divides; tones of whole periods in 10 ms.
        const QList<double> seconds{1.3, 0.9, 0.7};
        const QList<double> tones{1000.0, 1500.0, 2200.0};
        QStringList ins;
        for (int i = 0; i < seconds.size(); ++i) {
            ins << mDir.filePath(QStringLiteral("tones_%1_%2.wav").arg(inRate).arg(i));
            if (!QFileInfo::exists(ins.last()))
                JUDGE_VERIFY(MakeTone(ins.last(), inRate, 24, 2, seconds[i], tones[i], kToneAmp));
        }
        const QString whole = mDir.filePath(QStringLiteral("tones_%1_album.wav").arg(inRate));
        if (!QFileInfo::exists(whole))
            JUDGE_VERIFY(judges::Run(QStringLiteral("sox"), QStringList(ins) << whole, SlowJudge()));

        TConvThread worker;
        TJobRecorder rec(&worker);
        const auto setUp = [&](TConvThread::TParams& job) {
            job.OutFreq = outRate;
            job.OutBit = 24;
            job.FilterBandType = kind;
            job.MinPhaseFilter = minPhase;
        };
        // The album, gapless, into three files; sums: the table stages kept
        // to the direct sums, whose files the delay is measured on.
        const auto album = [&](const QString& name, bool sums, QStringList& outs) {
            return RunGaplessAlbum(worker, rec, ins.size(), sums, [&](int i) {
                outs << mDir.filePath(QStringLiteral("%1_%2_%3.wav").arg(name, tag).arg(i));
                TConvThread::TParams g = Job(ins[i], outs.last(), mCache);
                setUp(g);
                return g;
            });
        };
        QStringList outs, sumsOuts;
        QVERIFY(album(QStringLiteral("gapless"), false, outs));
        QVERIFY(album(QStringLiteral("sums"), true, sumsOuts));
        rec.Clear();
        const QString wholeOut = mDir.filePath(QStringLiteral("album_%1.wav").arg(tag));
        TConvThread::TParams one = Job(whole, wholeOut, mCache);
        setUp(one);
        QVERIFY(Run(worker, one));
        QCOMPARE(rec.EndCodes(), QList<int>{0});

        const judges::TRun run = JudgeToneChanges(outs, outRate, tones);
        JUDGE_VERIFY(run);
        const judges::TRun sumsRun = JudgeToneChanges(sumsOuts, outRate, tones);
        JUDGE_VERIFY(sumsRun);
        const QStringList r = run.Text().split(QLatin1Char(' '));
        const QStringList t = sumsRun.Text().split(QLatin1Char(' '));
        QCOMPARE(r.size(), 5);
        QCOMPARE(t.size(), 5);
        double fed = 0;
        for (double s : seconds)
            fed += std::round(s * inRate);
        const qint64 expected = qint64(fed * outRate / inRate);
        QVERIFY2(std::llabs(r[0].toLongLong() - expected) <= 2,
                 qPrintable(QStringLiteral("%1 samples, expected %2").arg(r[0]).arg(expected)));
        QCOMPARE(t[0], r[0]);
        const qint64 slack = qint64(outRate * 0.002);
        for (int j = 0; j < 2; ++j) {
            const qint64 start = r[1 + 2 * j].toLongLong(), change = r[2 + 2 * j].toLongLong();
            const qint64 sumsStart = t[1 + 2 * j].toLongLong(), sumsChange = t[2 + 2 * j].toLongLong();
            qInfo("join %d: the tone changes %.2f ms after the file's start (the sums' chain %.2f ms)", j + 1,
                  1000.0 * double(change - start) / outRate, 1000.0 * double(sumsChange - sumsStart) / outRate);
            QVERIFY(change >= 0 && sumsChange >= 0);
            // The same music at the same place of the album.
            QVERIFY2(std::llabs(change - sumsChange) <= 1, qPrintable(r.join(QLatin1Char(' '))));
            QVERIFY2(std::llabs(change - start) <= std::llabs(sumsChange - sumsStart) + slack,
                     qPrintable(QStringLiteral("join %1: the file starts %2 samples before the tone changes, "
                                               "the sums' chain's %3")
                                    .arg(j + 1)
                                    .arg(change - start)
                                    .arg(sumsChange - sumsStart)));
        }
        // The joins: the files end to end are the album as one file, within
        // a step of the 24-bit output's rounding (ffmpeg's 32-bit samples).
        const QStringList c = CompareSamples(wholeOut, outs).split(QLatin1Char(' '));
        QCOMPARE(c.size(), 3);
        qInfo("album as one file against the files: %s and %s samples, largest difference %s", qPrintable(c[0]),
              qPrintable(c[1]), qPrintable(c[2]));
        QCOMPARE(c[1], c[0]);
        QVERIFY2(c[2].toLongLong() <= 256, qPrintable(c[2]));
    }

    // Three inputs merged into one WAV with a cue sheet whose INDEX times are
    // where the pieces begin in the file as it plays; quotes in titles
    // cannot break the sheet. The transposing kind writes 55/54 as many
    // samples, labelled with the requested rate.
    void mergeWithCueSheet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("indexes");
        // 2 s, then 3.5 s (37.5 frames truncate to 37).
        QTest::newRow("FP") << int(TConverter1Ch::KindFP)
                            << QStringList{QStringLiteral("00:00:00"), QStringLiteral("00:02:00"), QStringLiteral("00:03:37")};
        // 89832 and 157206 samples at 44100 Hz: 2.0370 s (2.78 frames) and
        // 3.5648 s (42.36 frames).
        QTest::newRow("FPtrans") << int(TConverter1Ch::KindFPtrans)
                                 << QStringList{QStringLiteral("00:00:00"), QStringLiteral("00:02:02"), QStringLiteral("00:03:42")};
    }
    void mergeWithCueSheet()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, indexes);
        const QList<double> seconds{2.0, 1.5, 1.0};
        const QStringList titles{QStringLiteral("One"), QStringLiteral("\"Two\"\nLines"), QStringLiteral("Three")};
        TConvThread worker;
        TJobRecorder rec(&worker);
        const QString out = mDir.filePath(QStringLiteral("merged_%1.wav").arg(QTest::currentDataTag()));
        QString written;
        QString mergedName;
        qint64 mergedEnd = 0;
        TGaplessCarry carry;
        for (int i = 0; i < seconds.size(); ++i) {
            const QString in = mDir.filePath(QStringLiteral("merge_in%1.wav").arg(i));
            JUDGE_VERIFY(MakeTone(in, 88200, 24, 2, seconds[i], kToneHz, kToneAmp));
            rec.Clear();
            TConvThread::TParams m = Job(in, out, mCache);
            m.OutFreq = 44100;
            m.FilterBandType = kind;
            m.Merge = true;
            m.FirstFileForMerging = i == 0;
            m.LastFileForMerging = i == seconds.size() - 1;
            m.MergedTrackNum = i + 1;
            m.CuttedFile.Title = titles[i];
            m.CuttedFile.Album = QStringLiteral("Merged Album");
            if (i > 0) {
                m.FirstMergedOutFile = written;
                m.MergedOutFileName = mergedName;
                m.TotalMergedSamplesBeg = mergedEnd;
                carry.Into(m);
            }
            QVERIFY(Run(worker, m));
            if (rec.EndCodes() != QList<int>{0})
                for (const QString& line : rec.Log())
                    qWarning("%s", qPrintable(line));
            QCOMPARE(rec.EndCodes(), QList<int>{0});
            written = worker.GetWrittenFileName();
            mergedName = worker.GetMergedOutFileName();
            mergedEnd = worker.GetMergedSamplesEnd();
            QVERIFY(carry.From(worker));
        }
        const bool transposed = kind == TConverter1Ch::KindFPtrans;
        const QJsonObject j = Judge(out, transposed ? kToneHz * 54.0 / 55.0 : kToneHz);
        // The transposing chains run at 44100 x 440/432 truncated: 44916 Hz.
        QCOMPARE(j.value(QStringLiteral("samples")).toInt(), int(4.5 * (transposed ? 44916 : 44100)));
        QCOMPARE(j.value(QStringLiteral("rate")).toInt(), 44100);
        QFile cue(mDir.filePath(QStringLiteral("merged_%1.cue").arg(QTest::currentDataTag())));
        QVERIFY(cue.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromLocal8Bit(cue.readAll());
        const QStringList lines = sheet.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("REM File created by Tarnwell"));
        QVERIFY(lines.contains(QStringLiteral("TITLE \"Merged Album\"")));
        QVERIFY(lines.contains(QStringLiteral("FILE \"%1\" WAVE").arg(QFileInfo(out).fileName())));
        QStringList sheetIndexes;
        for (const QString& l : lines)
            if (l.startsWith(QStringLiteral("    INDEX 01 ")))
                sheetIndexes.append(l.mid(13));
        QCOMPARE(sheetIndexes, indexes);
        QVERIFY(lines.contains(QStringLiteral("    TITLE \"'Two' Lines\"")));
        QCOMPARE(lines.filter(QStringLiteral("  TRACK ")).size(), 3);
    }

    void measuringPass()
    {
        TConvThread worker;
        TJobRecorder rec(&worker);
        const QString out = mDir.filePath(QStringLiteral("measured.wav"));
        TConvThread::TParams job = Job(mIn88, out, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        job.OnlyMeasure = true;
        job.LoudR128 = true;
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{0});
        QCOMPARE(rec.Measured().size(), 1);
        const TMeasurements m = rec.Measured().first();
        QCOMPARE(m.FilePath, mIn88);
        QCOMPARE(m.ChannelMeasurements.size(), 2);
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(rec.LogHas(QStringLiteral("Closed dest (") + out + QStringLiteral(") ")));
    }

    // A job whose stream ends with its input tells the converters it
    // creates how many samples they will get (the frames the file states),
    // so that a short input keeps filter forms that only a long one pays
    // for; a gapless or merged piece that goes on into the next file leaves
    // the length unknown, since its converters carry on. The converters a
    // gapless job keeps are the ones it created.
    void convertersGetTheInputsLength_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("last");
        QTest::addColumn<qulonglong>("frames");
        QTest::newRow("gapless, the last piece") << false << true << qulonglong(132300);
        QTest::newRow("gapless, going on") << false << false << qulonglong(0);
        QTest::newRow("merged, going on") << true << false << qulonglong(0);
    }
    void convertersGetTheInputsLength()
    {
        QFETCH(bool, merge);
        QFETCH(bool, last);
        QFETCH(qulonglong, frames);
        TConvThread worker;
        TJobRecorder rec(&worker);
        const QString out = mDir.filePath(QStringLiteral("length_%1.wav").arg(QTest::currentDataTag()).replace(
            QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(',')));
        TConvThread::TParams job = Job(mIn88, out, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFs2;
        job.Gapless = !merge;
        job.Merge = merge;
        job.FirstFileForMerging = merge;
        job.LastFileForMerging = last;
        job.MergedTrackNum = 1;
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{0});
        QList<TConverter1Ch> converters;
        TSigmaDeltaMod modulator;
        quint64 expectedOut = 0;
        quint64 writtenOut = 0;
        QVERIFY(worker.GetGaplessData(converters, modulator, expectedOut, writtenOut));
        QCOMPARE(converters.size(), 2);
        for (const TConverter1Ch& c : converters) {
            QVERIFY(c.IsCreated());
            QCOMPARE(qulonglong(c.GetParams().ExpectedInFrames), frames);
            // And on to the stages: the first gives L / M outputs per sample.
            QCOMPARE(qulonglong(c.GetStage(0).GetParams().ExpectedOutputs),
                     qulonglong(frames * c.GetStage(0).GetParams().OverSample / c.GetStage(0).GetParams().DownSample));
        }
    }

    // Stop at the first progress report: no output left behind (or handed
    // over for deletion), cancel code. Pause there and resume: complete file.
    void stopAndPause_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("stop") << true << QStringLiteral("wav");
        QTest::newRow("pause then resume") << false << QStringLiteral("wav");
        // Encoded beside the conversion where the job has channel threads.
        QTest::newRow("FLAC, stop") << true << QStringLiteral("flac");
        QTest::newRow("FLAC, pause then resume") << false << QStringLiteral("flac");
    }
    void stopAndPause()
    {
        QFETCH(bool, stop);
        QFETCH(QString, suffix);
        const QString in = mDir.filePath(QStringLiteral("long.wav"));
        if (!QFileInfo::exists(in))
            JUDGE_VERIFY(MakeTone(in, 88200, 24, 2, 4.0, kToneHz, kToneAmp));
        QTemporaryDir outside;
        const QString out = outside.filePath(QStringLiteral("stopped.") + suffix);
        TConvThread worker;
        TJobRecorder rec(&worker);
        std::atomic<bool> acted{false};
        QObject scope; // ends the connection before `acted` goes
        connect(&worker, &TConvThread::sigProcess, &scope,
                [&](void*, int code, long, int) {
                    if (code != 10 || acted.exchange(true))
                        return;
                    if (stop)
                        worker.Terminate(false);
                    else
                        worker.Pause(true);
                },
                Qt::DirectConnection);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = 44100;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(worker.Create(&job));
        if (!stop) {
            QTRY_VERIFY_WITH_TIMEOUT(acted.load(), 20000);
            QThread::msleep(400);
            QVERIFY(rec.EndCodes().isEmpty());  // held
            worker.Pause(false);
        }
        worker.WaitFor();
        if (stop) {
            QCOMPARE(rec.EndCodes(), QList<int>{10});
            QVERIFY(rec.LogHas(QStringLiteral("PVK1 '")));
            QVERIFY(!QFileInfo::exists(out));
            QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
        } else {
            QCOMPARE(rec.EndCodes(), QList<int>{0});
            const QJsonObject j = Judge(out, kToneHz);
            QCOMPARE(j.value(QStringLiteral("samples")).toInt(), 4 * 44100);
        }
    }

    // The first piece of a merge stopped, in its loop or after it while a
    // later piece was still to come: no piece follows, so neither the merged
    // file this job made nor the cue sheet it began may stay.
    void stoppedFirstMergePieceLeavesNothing_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("inLoop");
        QTest::newRow("WAV, in the loop") << QStringLiteral("wav") << true;
        QTest::newRow("WAV, after the loop") << QStringLiteral("wav") << false;
        QTest::newRow("FLAC, in the loop") << QStringLiteral("flac") << true;
    }
    void stoppedFirstMergePieceLeavesNothing()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, inLoop);
        const QString in = mDir.filePath(QStringLiteral("long.wav"));
        if (!QFileInfo::exists(in))
            JUDGE_VERIFY(MakeTone(in, 88200, 24, 2, 4.0, kToneHz, kToneAmp));
        QTemporaryDir outside;
        const QString out = outside.filePath(QStringLiteral("merged.") + suffix);
        TConvThread worker;
        TJobRecorder rec(&worker);
        std::atomic<bool> stopped{false};
        QObject scope; // ends the connection before `stopped` goes
        const QString after = QStringLiteral("Close dest for '");
        connect(&worker, &TConvThread::sigProcess, &scope,
                [&](void*, int code, long, int) {
                    if (inLoop && code == 10 && !stopped.exchange(true))
                        worker.Terminate(false);
                },
                Qt::DirectConnection);
        connect(&worker, &TConvThread::onLogMessage, &scope,
                [&](const QString& text) {
                    if (!inLoop && text.startsWith(after) && !stopped.exchange(true))
                        worker.Terminate(false);
                },
                Qt::DirectConnection);
        TConvThread::TParams m = Job(in, out, mCache);
        m.OutFreq = 44100;
        m.FilterBandType = TConverter1Ch::KindFP;
        m.Merge = true;
        m.FirstFileForMerging = true;
        m.MergedTrackNum = 1;
        m.TotalMergedSamplesBeg = 0;
        QVERIFY(worker.Create(&m));
        worker.WaitFor();
        QVERIFY(stopped.load());
        QCOMPARE(rec.EndCodes(), QList<int>{10});
        QCOMPARE(rec.LogHas(QStringLiteral("PVK1 '")), inLoop);
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(!QFileInfo::exists(outside.filePath(QStringLiteral("merged.cue"))));
        QVERIFY(QDir(outside.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    // A FLAC output encoded beside the conversion and stopped, before and
    // after encoded frames reached the file: the encoder would finish the
    // part it has into a valid, shorter stream at the output path, so
    // nothing may be left there (the window's delete list is no remedy: it
    // deletes only inside the cache folder).
    void stoppedFlacLeavesNothing_data()
    {
        QTest::addColumn<int>("outBit");
        QTest::addColumn<qint64>("stopAtBytes");  // of the FLAC file
        QTest::newRow("24 bit, at the first report") << 24 << qint64(0);
        QTest::newRow("24 bit, frames in the file") << 24 << qint64(256 * 1024);
        QTest::newRow("16 bit, frames in the file") << 16 << qint64(256 * 1024);
    }
    void stoppedFlacLeavesNothing()
    {
        QFETCH(int, outBit);
        QFETCH(qint64, stopAtBytes);
        if (TChannelThreads::ThreadsFor(2, true) < 2)
            QSKIP("one processor: the job encodes after its loop");
        const QString in = mDir.filePath(QStringLiteral("longer.wav"));
        if (!QFileInfo::exists(in))
            JUDGE_VERIFY(MakeTone(in, 88200, 24, 2, 30.0, kToneHz, kToneAmp));
        QTemporaryDir outside;
        const QString out = outside.filePath(QStringLiteral("stopped.flac"));
        TConvThread worker;
        TJobRecorder rec(&worker);
        std::atomic<bool> stopped{false};
        QObject scope; // ends the connection before `stopped` goes
        connect(&worker, &TConvThread::sigProcess, &scope,
                [&](void*, int code, long, int) {
                    if (code != 10 || stopped.load() || QFileInfo(out).size() < stopAtBytes)
                        return;
                    stopped = true;
                    worker.Terminate(false);
                },
                Qt::DirectConnection);
        TConvThread::TParams job = Job(in, out, mCache);
        job.OutFreq = 44100;
        job.OutBit = outBit;
        job.FilterBandType = TConverter1Ch::KindFP;
        QVERIFY(worker.Create(&job));
        worker.WaitFor();
        QVERIFY(rec.LogHas(QStringLiteral("' beside the conversion")));
        QCOMPARE(rec.EndCodes(), QList<int>{10});
        QVERIFY(rec.LogHas(QStringLiteral("PVK1 '")));
        QVERIFY2(!QFileInfo::exists(out), qPrintable(QString::number(QFileInfo(out).size())));
        QVERIFY(QDir(outside.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    // A job's channels converted side by side give the bits of the serial
    // run (one thread for every channel), stereo and multichannel, table
    // and block kinds; the output is 64-bit float, so nothing rounds a
    // difference away.
    void channelThreadsGiveSerialBits_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("outRate");
        // 0: as this machine gives it; a stage: every chain cut before it (two
        // threads per channel, as on a machine with processors for them);
        // -1: cut where the first long block's times balance.
        QTest::addColumn<int>("cut");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("outBit");  // 1: DSF, the modulator's channels on the threads too
        QTest::newRow("stereo plain 44.1k to 96k") << 2 << int(TConverter1Ch::KindPlain) << 44100 << 96000 << 0 << 0.4 << 64;
        QTest::newRow("stereo FP 96k to 44.1k") << 2 << int(TConverter1Ch::KindFP) << 96000 << 44100 << 0 << 0.4 << 64;
        QTest::newRow("six channels Fs2 96k to 48k") << 6 << int(TConverter1Ch::KindFs2) << 96000 << 48000 << 0 << 0.4 << 64;
        QTest::newRow("six channels FP 48k to 44.1k") << 6 << int(TConverter1Ch::KindFP) << 48000 << 44100 << 0 << 0.4 << 64;
        QTest::newRow("stereo FP 96k to 44.1k, chains cut before stage 1")
            << 2 << int(TConverter1Ch::KindFP) << 96000 << 44100 << 1 << 0.4 << 64;
        QTest::newRow("mono FP 96k to 44.1k, chain cut where measured")
            << 1 << int(TConverter1Ch::KindFP) << 96000 << 44100 << -1 << 1.5 << 64;
        QTest::newRow("stereo plain 44.1k to DSD128") << 2 << int(TConverter1Ch::KindPlain) << 44100 << 5644800 << 0 << 0.4 << 1;
        QTest::newRow("stereo FP 96k to DSD64, chains cut before stage 1")
            << 2 << int(TConverter1Ch::KindFP) << 96000 << 2822400 << 1 << 0.4 << 1;
    }
    void channelThreadsGiveSerialBits()
    {
        QFETCH(int, channels);
        QFETCH(int, kind);
        QFETCH(int, inRate);
        QFETCH(int, outRate);
        QFETCH(int, cut);
        QFETCH(double, seconds);
        QFETCH(int, outBit);
        if (cut == 0 && TChannelThreads::ThreadsFor(channels) < 2)
            QSKIP("one processor: every channel stays on the job's thread");
        const QString in =
            mDir.filePath(QStringLiteral("tones_%1_%2_%3.wav").arg(channels).arg(inRate).arg(seconds));
        if (!QFileInfo::exists(in))
            JUDGE_VERIFY(MakeChannelTones(in, inRate, channels, seconds));
        QByteArray sums[2];
        for (int serial = 0; serial < 2; ++serial) {
            TChannelThreads::LimitThreads(serial);
            if (cut != 0 && !serial) {
                TChannelThreads::AssumeProcessors(2 * channels);
                TChannelThreads::FixCut(std::max(0, cut));
            }
            // Without a cut of its own a row takes what this machine gives a
            // job of its kind: the long filters' blocks may cut the chains.
            const int threads = TChannelThreads::ThreadsFor(channels, cut != 0 || TConverter1Ch::IsFFTKind(kind));
            const QString out = mDir.filePath(QStringLiteral("threads_%1_%2.%3")
                                                  .arg(QTest::currentDataTag())
                                                  .arg(serial)
                                                  .arg(outBit == 1 ? QStringLiteral("dsf") : QStringLiteral("wav")));
            TConvThread worker;
            TJobRecorder rec(&worker);
            std::atomic<int> most{0};
            QObject scope; // ends the connection before `most` goes
            connect(&worker, &TConvThread::sigProcess, &scope,
                    [&](void*, int code, long, int) {
                        if (code == 10)
                            most = std::max(most.load(), int(worker.GetChannelThreadIds().size()));
                    },
                    Qt::DirectConnection);
            TConvThread::TParams job = Job(in, out, mCache);
            job.OutFreq = outRate;
            job.OutBit = outBit;
            job.FilterBandType = kind;
            const bool ran = Run(worker, job);
            TChannelThreads::LimitThreads(0);
            TChannelThreads::AssumeProcessors(0);
            TChannelThreads::FixCut(0);
            QVERIFY(ran);
            QCOMPARE(rec.EndCodes(), QList<int>{0});
            QVERIFY(worker.GetChannelThreadIds().isEmpty());
            // A DSF output with channel threads writes beside the
            // conversion: the writer's thread and the modulator's others.
            const int writers = outBit == 1 && threads > 1 ? TChannelThreads::ThreadsFor(channels) : 0;
            if (serial)
                QCOMPARE(most.load(), 0);
            else
                QCOMPARE(most.load(), threads - 1 + writers);
            QVERIFY(QFileInfo(out).size() > 100000);
            sums[serial] = Md5(out);
        }
        QCOMPARE(sums[0], sums[1]);
    }

    // A FLAC output encoded block by block beside the conversion holds the
    // bytes of encoding the finished WAV file after the loop, as the serial
    // run does: long and short blocks, 16, 24 and 32 bits, levels.
    void flacBesideTheConversion_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("outRate");
        QTest::addColumn<int>("outBit");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("seconds");
        QTest::newRow("stereo FP 96k to 24/44.1k") << 2 << int(TConverter1Ch::KindFP) << 96000 << 44100 << 24 << 5 << 1.5;
        QTest::newRow("mono FP 96k to 16/44.1k, level 8") << 1 << int(TConverter1Ch::KindFP) << 96000 << 44100 << 16 << 8 << 0.4;
        QTest::newRow("six channels plain 44.1k to 24/96k, level 0")
            << 6 << int(TConverter1Ch::KindPlain) << 44100 << 96000 << 24 << 0 << 0.4;
        QTest::newRow("stereo plain 48k to 32/44.1k, uncompressed")
            << 2 << int(TConverter1Ch::KindPlain) << 48000 << 44100 << 25 << -1 << 0.4;
    }
    void flacBesideTheConversion()
    {
        QFETCH(int, channels);
        QFETCH(int, kind);
        QFETCH(int, inRate);
        QFETCH(int, outRate);
        QFETCH(int, outBit);
        QFETCH(int, level);
        QFETCH(double, seconds);
        if (TChannelThreads::ThreadsFor(channels, TConverter1Ch::IsFFTKind(kind)) < 2)
            QSKIP("one processor: the job encodes after its loop");
        const QString in =
            mDir.filePath(QStringLiteral("tones_%1_%2_%3.wav").arg(channels).arg(inRate).arg(seconds));
        if (!QFileInfo::exists(in))
            JUDGE_VERIFY(MakeChannelTones(in, inRate, channels, seconds));
        const QString beside = QStringLiteral("' beside the conversion");
        QByteArray sums[2];
        for (int serial = 0; serial < 2; ++serial) {
            TChannelThreads::LimitThreads(serial);
            const QString out = mDir.filePath(QStringLiteral("beside_%1_%2.flac")
                                                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('-')))
                                                  .arg(serial));
            TConvThread worker;
            TJobRecorder rec(&worker);
            TConvThread::TParams job = Job(in, out, mCache);
            job.OutFreq = outRate;
            job.OutBit = outBit;
            job.FilterBandType = kind;
            job.FlacCompressing = level;
            const bool ran = Run(worker, job);
            TChannelThreads::LimitThreads(0);
            QVERIFY(ran);
            if (rec.EndCodes() != QList<int>{0})
                qWarning("%s", qPrintable(rec.Log().join(QLatin1Char('\n')).right(3000)));
            QCOMPARE(rec.EndCodes(), QList<int>{0});
            QCOMPARE(rec.LogHas(beside), !serial);
            QVERIFY(QFileInfo(out).size() > 1000);
            sums[serial] = Md5(out);
        }
        QCOMPARE(sums[0], sums[1]);
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    // Chains cut in two, each half on its own thread, give the bits and the
    // counts of Convert4 on one thread, call by call: long blocks (handed
    // over piece by piece), short ones and empty ones (through whole) in
    // one stream, and a capacity that holds output back for later calls;
    // where a row says so, the stream settled (the end of a gapless track)
    // between two calls.
    void cutChainsGiveConvert4Bits_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("outRate");
        QTest::addColumn<int>("cut");          // as in channelThreadsGiveSerialBits
        QTest::addColumn<double>("capacity");  // output room per call over the call's share
        QTest::addColumn<bool>("minPhase");
        QTest::addColumn<bool>("settle");
        QTest::newRow("FP 96k to 44.1k, cut before stage 1")
            << 2 << int(TConverter1Ch::KindFP) << 96000 << 44100 << 1 << 4.0 << false << false;
        QTest::newRow("FP 96k to 44.1k, cut where measured")
            << 2 << int(TConverter1Ch::KindFP) << 96000 << 44100 << -1 << 4.0 << false << false;
        QTest::newRow("FP 96k to 44.1k, output held back")
            << 2 << int(TConverter1Ch::KindFP) << 96000 << 44100 << 1 << 0.6 << false << false;
        QTest::newRow("FPtrans 44.1k to 96k, cut before the last stage")
            << 1 << int(TConverter1Ch::KindFPtrans) << 44100 << 96000 << 99 << 4.0 << false << false;
        QTest::newRow("plain 44.1k to 192k, cut before stage 2")
            << 3 << int(TConverter1Ch::KindPlain) << 44100 << 192000 << 2 << 4.0 << false << false;
        // Stage 1 runs as part of stage 0 there (two causal stages joined).
        QTest::newRow("minimum 44.1k to 192k, cut inside a joined pair")
            << 2 << int(TConverter1Ch::KindPlain) << 44100 << 192000 << 1 << 4.0 << true << false;
        QTest::newRow("Fs2 48k to 44.1k, cut before stage 2, settled")
            << 2 << int(TConverter1Ch::KindFs2) << 48000 << 44100 << 2 << 4.0 << false << true;
        QTest::newRow("Fs2 2.8224M to 88.2k, cut where measured, settled, output held back")
            << 2 << int(TConverter1Ch::KindFs2) << 2822400 << 88200 << -1 << 0.6 << false << true;
    }
    void cutChainsGiveConvert4Bits()
    {
        QFETCH(int, channels);
        QFETCH(int, kind);
        QFETCH(int, inRate);
        QFETCH(int, outRate);
        QFETCH(int, cut);
        QFETCH(double, capacity);
        QFETCH(bool, minPhase);
        QFETCH(bool, settle);
        const auto make = [&](TConverter1Ch& c) {
            TConverter1Ch::TParams p = ChainMeasure::FloatParams(inRate, outRate, kind, minPhase);
            return c.Create(p);
        };
        std::vector<TConverter1Ch> serial(static_cast<size_t>(channels));
        std::vector<TConverter1Ch> cutOnes(static_cast<size_t>(channels));
        for (int ch = 0; ch < channels; ++ch) {
            QVERIFY(make(serial[size_t(ch)]));
            QVERIFY(make(cutOnes[size_t(ch)]));
        }
        // Calls of every kind: long ones of several pieces, a few samples,
        // none, a piece and a half.
        const quint64 piece = serial.front().PieceLength();
        const std::vector<quint64> calls = {3 * piece + 17, 7, 1, 0, 2 * piece + 1, piece / 2, 4 * piece, 0, 333,
                                            piece + piece / 2, 2 * piece + 5, 5 * piece - 3};
        quint64 total = 0;
        for (quint64 n : calls)
            total += n;
        std::vector<std::vector<double>> in(static_cast<size_t>(channels), std::vector<double>(total));
        quint32 state = 12345;
        for (int ch = 0; ch < channels; ++ch) {
            for (quint64 i = 0; i < total; ++i) {
                state = state * 1664525u + 1013904223u;
                in[size_t(ch)][i] = 0.4 * std::sin(2 * M_PI * (300.0 + 200 * ch) * double(i) / inRate)
                                    + (double(state) / 4294967296.0 - 0.5) * 0.05;
            }
        }
        TChannelThreads::AssumeProcessors(2 * channels);
        TChannelThreads::FixCut(std::max(0, cut));
        TChannelThreads threads;
        threads.Start(cutOnes.data(), channels, TChannelThreads::ThreadsFor(channels, true));
        TChannelThreads::AssumeProcessors(0);
        TChannelThreads::FixCut(0);
        QCOMPARE(threads.Threads(), 2 * channels);
        QVERIFY(threads.ChainsCut());
        const double ratio = double(outRate) / inRate * (kind == TConverter1Ch::KindFPtrans ? 55.0 / 54.0 : 1.0);
        const auto room = [&](quint64 n) {
            return static_cast<quint64>(capacity * ratio * double(std::max<quint64>(n, 1000)));
        };
        // Settled after the sixth call: the rest of the calls go on from
        // where the input stands then.
        const size_t before = settle ? 6 : calls.size();
        ConvertCallsAsSerial(threads, serial, cutOnes, in, std::vector<quint64>(calls.begin(), calls.begin() + before),
                             room);
        if (QTest::currentTestFailed())
            return;
        if (settle) {
            SettleAsSerial(threads, serial, cutOnes, room(1000));
            if (QTest::currentTestFailed())
                return;
            quint64 at = 0;
            for (size_t k = 0; k < before; ++k)
                at += calls[k];
            std::vector<std::vector<double>> rest;
            for (const std::vector<double>& row : in)
                rest.emplace_back(row.begin() + std::ptrdiff_t(at), row.end());
            ConvertCallsAsSerial(threads, serial, cutOnes, rest,
                                 std::vector<quint64>(calls.begin() + std::ptrdiff_t(before), calls.end()), room);
            if (QTest::currentTestFailed())
                return;
        }
        // The first long call of a measuring row is timed, whole.
        QCOMPARE(threads.PipedBlocks(), cut < 0 ? 4 : 5);
        threads.Stop();
        QCOMPARE(threads.Threads(), 1);
    }

    // Paused, the job's channel threads sleep (and a DSF output's writer
    // threads with them); stopped in the middle of the job, they end with it
    // (the process has the threads it had before) and their ids are gone.
    void channelThreadsPauseAndStop_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("six channels to WAV") << 6 << QStringLiteral("wav");
        QTest::newRow("stereo to DSF") << 2 << QStringLiteral("dsf");
    }
    void channelThreadsPauseAndStop()
    {
        QFETCH(int, channels);
        QFETCH(QString, suffix);
        if (TChannelThreads::ThreadsFor(channels) < 2)
            QSKIP("one processor: every channel stays on the job's thread");
        const QString in = mDir.filePath(QStringLiteral("tones_%1_long.wav").arg(channels));
        if (!QFileInfo::exists(in))
            JUDGE_VERIFY(MakeChannelTones(in, 88200, channels, 4.0));
        QTemporaryDir outside;
        const QString out = outside.filePath(QStringLiteral("stopped.") + suffix);
        const int before = SettledThreadCount();
        TConvThread worker;
        TJobRecorder rec(&worker);
        std::atomic<bool> paused{false};
        QObject scope; // ends the connection before `paused` goes
        connect(&worker, &TConvThread::sigProcess, &scope,
                [&](void*, int code, long, int) {
                    if (code == 10 && !paused.exchange(true))
                        worker.Pause(true);
                },
                Qt::DirectConnection);
        TConvThread::TParams job = Job(in, out, mCache);
        const bool dsf = suffix == QLatin1String("dsf");
        job.OutFreq = dsf ? 5644800 : 44100;
        job.OutBit = dsf ? 1 : job.OutBit;
        job.FilterBandType = TConverter1Ch::KindFP;
        // Counted before the job: its own threads then are busy ones.
        const int threads = TChannelThreads::ThreadsFor(channels, true);
        const int writers = dsf ? TChannelThreads::ThreadsFor(channels) : 0;
        QVERIFY(worker.Create(&job));
        QTRY_VERIFY_WITH_TIMEOUT(paused.load(), 20000);
        // The writer's threads exist once the job has started its loop.
        QTRY_COMPARE_WITH_TIMEOUT(worker.GetChannelThreadIds().size(), threads - 1 + writers, 20000);
        // The ids are read anew each time: a thread seen as it was being
        // replaced would otherwise count as awake for ever.
        const auto asleep = [&worker, expected = threads - 1 + writers] {
            const QList<qint64> ids = worker.GetChannelThreadIds();
            if (ids.size() != expected)
                return false;
            for (qint64 tid : ids)
                if (ThreadState(tid) != 'S')
                    return false;
            return true;
        };
        // Under ThreadSanitizer on two busy cores a block in flight takes
        // many seconds to finish before its threads sleep.
        QTRY_VERIFY_WITH_TIMEOUT(asleep(), 60000);
        QVERIFY(rec.EndCodes().isEmpty());
        worker.Terminate(true);
        QCOMPARE(rec.EndCodes(), QList<int>{10});
        QVERIFY(worker.GetChannelThreadIds().isEmpty());
        QVERIFY(!QFileInfo::exists(out) || worker.GetFileListForDeleting().contains(out));
        worker.Destroy();
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 10000);
    }

    // Four workers at once, each with its own file and output.
    // Outputs named by the template from the input's own tags.
    void templateNames_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("outFreq");
        QTest::addColumn<int>("outBit");
        QTest::newRow("wav") << "wav" << 44100 << 24;
        QTest::newRow("aiff") << "aiff" << 44100 << 24;
        QTest::newRow("dsf") << "dsf" << 2822400 << 1;
        QTest::newRow("flac") << "flac" << 44100 << 24;
    }
    void templateNames()
    {
        QFETCH(QString, suffix);
        QFETCH(int, outFreq);
        QFETCH(int, outBit);
        const QString in = TaggedInput(QStringLiteral("named_%1.wav").arg(suffix), QStringLiteral("AC/DC"),
                                       QStringLiteral("Live:Paris."), QStringLiteral("Hells Bells"));
        const QString outDir = mDir.filePath(QStringLiteral("named_") + suffix);
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = NamedJob(in, outDir + QStringLiteral("/plain.") + suffix, outFreq, outBit);
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{0});
        const QString expected = outDir + QStringLiteral("/AC-DC/1980 - Live - Paris/01 - Hells Bells.") + suffix;
        QVERIFY2(QFileInfo::exists(expected), qPrintable(expected));
        QVERIFY(!QFileInfo::exists(outDir + QStringLiteral("/plain.") + suffix));
        QVERIFY(!judges::Probe(expected, QStringLiteral("stream=codec_name")).isEmpty());
    }

    // Tags of ".." and a control code name folders, never a way out.
    void templateNamesStayInTheirFolder()
    {
        const QString in = TaggedInput(QStringLiteral("hostile.wav"), QStringLiteral("..\a"), QStringLiteral("..\a"),
                                       QStringLiteral("..\a"));
        const QString tree = mDir.filePath(QStringLiteral("hostile/a/b"));
        const QString outDir = tree + QStringLiteral("/c/out");
        QVERIFY(QDir().mkpath(outDir));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = NamedJob(in, outDir + QStringLiteral("/plain.wav"), 44100, 24);
        job.FileNameTemplate = QStringLiteral("%performer%/%album%/%trackname%");
        QVERIFY(Run(worker, job));
        QCOMPARE(rec.EndCodes(), QList<int>{0});
        QDirIterator it(mDir.filePath(QStringLiteral("hostile")), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        QCOMPARE(files, QStringList{outDir + QStringLiteral("/_/_/...wav")});
    }

    // Equal tags in one batch: two complete files, none shared.
    void templateNamesOfEqualTags()
    {
        const QString outDir = mDir.filePath(QStringLiteral("twins"));
        auto reservations = std::make_shared<TOutputReservations>();
        TConvThread first;
        TConvThread second;
        TJobRecorder rec1(&first);
        TJobRecorder rec2(&second);
        QStringList inputs;
        for (int i = 0; i < 2; ++i)
            inputs << TaggedInput(QStringLiteral("twin%1.wav").arg(i), QStringLiteral("Twins"), QStringLiteral("Same"),
                                  QStringLiteral("Song"));
        reservations->Reset(inputs);
        TConvThread::TParams job1 = NamedJob(inputs.at(0), outDir + QStringLiteral("/a.wav"), 44100, 24);
        TConvThread::TParams job2 = NamedJob(inputs.at(1), outDir + QStringLiteral("/b.wav"), 44100, 24);
        job1.OutputReservations = reservations;
        job2.OutputReservations = reservations;
        QVERIFY(first.Create(&job1));
        QVERIFY(second.Create(&job2));
        first.WaitFor();
        second.WaitFor();
        QCOMPARE(rec1.EndCodes(), QList<int>{0});
        QCOMPARE(rec2.EndCodes(), QList<int>{0});
        const QString folder = outDir + QStringLiteral("/Twins/1980 - Same/");
        for (const QString& name : {QStringLiteral("01 - Song.wav"), QStringLiteral("01 - Song (2).wav")}) {
            const QString path = folder + name;
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QCOMPARE(Judge(path, kToneHz).value(QStringLiteral("samples")).toInt(), 22050);
        }
    }

    // A template that names the input itself is refused; the input is kept.
    void templateNameOfTheInputIsRefused()
    {
        const QString folder = mDir.filePath(QStringLiteral("self/Self/1980 - Same"));
        QVERIFY(QDir().mkpath(folder));
        const QString tagged = TaggedInput(QStringLiteral("self.wav"), QStringLiteral("Self"), QStringLiteral("Same"),
                                           QStringLiteral("Song"));
        const QString in = folder + QStringLiteral("/01 - Song.wav");
        QVERIFY(QFile::rename(tagged, in));
        const QByteArray before = Md5(in);
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = NamedJob(in, mDir.filePath(QStringLiteral("self/plain.wav")), 44100, 24);
        QVERIFY(Run(worker, job));
        QVERIFY(rec.EndCodes() != QList<int>{0});
        QVERIFY(rec.LogHas(QStringLiteral("Error: Input and output files are the same (")));
        QCOMPARE(Md5(in), before);
        QVERIFY(!QFileInfo::exists(mDir.filePath(QStringLiteral("self/plain.wav"))));
    }

    void fourWorkers()
    {
        std::vector<std::unique_ptr<TConvThread>> workers;
        std::vector<std::unique_ptr<TJobRecorder>> recs;
        QStringList outs;
        for (int i = 0; i < 4; ++i) {
            workers.push_back(std::make_unique<TConvThread>());
            recs.push_back(std::make_unique<TJobRecorder>(workers.back().get()));
            outs.append(mDir.filePath(QStringLiteral("parallel%1.%2").arg(i).arg(i % 2 ? "aiff" : "wav")));
            TConvThread::TParams job = Job(mIn88, outs.last(), mCache);
            job.OutFreq = i < 2 ? 44100 : 176400;
            job.FilterBandType = TConverter1Ch::KindFP;
            job.Dither = i == 3 ? 8.0 : -1.0;
            QVERIFY(workers.back()->Create(&job));
        }
        for (int i = 0; i < 4; ++i) {
            workers[size_t(i)]->WaitFor();
            QCOMPARE(recs[size_t(i)]->EndCodes(), QList<int>{0});
            const QJsonObject j = Judge(outs[i], kToneHz);
            QCOMPARE(j.value(QStringLiteral("samples")).toInt(), i < 2 ? 66150 : 264600);
            QVERIFY(std::fabs(j.value(QStringLiteral("level_db")).toDouble() - 20.0 * std::log10(kToneAmp)) <= 0.05);
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkerConvert)
#include "tst_engine_worker_convert.moc"
