// WAV and RF64 reading, writing and sample data: round trips judged by
// ffmpeg/ffprobe and an independent chunk walker, the sample conversion rules,
// pad bytes, the sticky I/O error, RF64 choice and 32-bit saturation, files
// above 4 GiB, markers and the loudness hooks.

#include "wavtesthelpers.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <limits>

#include <unistd.h>

using namespace WavTest;

namespace {

// Integer-valued test signal: the extremes first, then a deterministic
// pseudo-random walk over the whole range.
Planar MakeSignal(const TFormat& f, int frames)
{
    // The planes hold samples in the units of the target type: whole numbers from -2^(Bits-1) to
    // 2^(Bits-1)-1 for integers, -1.0 to 1.0 for float. The writing and reading tests use this
    // scale on both sides, so no gain enters a round trip.
    Planar s(f.Channels, QVector<double>(frames));
    // The seed depends on bit depth and channel count alone, so a later call with the same format
    // and frame count rebuilds the identical signal. ffmpegDecodesRoundTrips and
    // updateGrowsIntoRf64 rely on this. The generator runs on from one channel to the next, so for
    // several channels the frame count also shapes the values of the later ones.
    quint64 state = 0x9E3779B97F4A7C15ull ^ static_cast<quint64>(f.Bits * 131 + f.Channels);
    const double top = f.Float ? 1.0 : std::ldexp(1.0, f.Bits - 1);
    for (int c = 0; c < f.Channels; ++c) {
        for (int i = 0; i < frames; ++i) {
            // A linear congruential step modulo 2^64; the unsigned wrap is defined behaviour. The
            // low bits of such a generator repeat after short periods, which is why the branches
            // below shift them out before use.
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            double v;
            if (f.Float) {
                // k / 2^23 lies exactly on the single-precision grid.
                v = static_cast<double>(static_cast<qint64>(state >> 40) - (1 << 23)) / 8388608.0;
            } else if (f.Bits == 64) {
                // 53 random bits, centred on zero and multiplied by 2^11, cover -2^63 to 2^63 -
                // 2048 in steps of 2048. Such a value fits the 53-bit mantissa of a double
                // exactly, so it can pass through a 64-bit integer and come back with no bit
                // changed.
                v = std::ldexp(static_cast<double>(static_cast<qint64>(state >> 11) - (qint64(1) << 52)), 11);
            } else {
                // Depths up to 32 bits come here; 64 has its own branch above, as shifting a
                // 64-bit one by 64 is undefined.
                const quint64 span = quint64(1) << f.Bits;
                // For 16 bits the remainder lies in 0 to 65535, and taking off 32768 gives -32768
                // to 32767. The shift by 8 leaves 56 bits, so the cast to a signed type cannot
                // turn negative.
                v = static_cast<double>(static_cast<qint64>((state >> 8) % span)) - top;
            }
            // Frames 0, 1 and 2 are the minimum, the maximum and zero, so even a one-frame file
            // tests the lower limit. At 64 bits top - 1.0 is not representable and rounds to 2^63;
            // the encoder must store that as the largest integer without counting a clip, and it
            // reads back as 2^63.
            if (i == 0)
                v = -top;
            else if (i == 1)
                v = f.Float ? 1.0 : top - 1.0;
            else if (i == 2)
                v = 0.0;
            s[c][i] = v;
        }
    }
    // With a frame count of 0 the inner loop never runs, and the result has its channels but no
    // samples.
    return s;
}


// ffmpeg writes a 10 ms file of the codec with a different tone and level on
// every channel, so that a swapped or misread channel shows. From 3 channels
// on its fmt chunk is the 40-byte extensible one (tag 0xFFFE).
judges::TRun FfmpegTones(const QString& file, const QString& codec, int channels)
{
    // Channel 0 is 0.1 at 300 Hz, channel 1 is 0.2 at 400 Hz, up to 0.6 at 800 Hz for the sixth.
    // None exceeds full scale, so integer codecs do not clip the tones.
    QStringList exprs;
    for (int c = 0; c < channels; ++c)
        exprs << QStringLiteral("%1*sin(2*PI*%2*t)").arg(0.1 * (c + 1)).arg(300 + 100 * c);
    // 0.01 s at 48000 Hz makes 480 frames, the count the extensible tests expect. The -y switch
    // lets data rows that share a file name overwrite the file of the row before.
    return judges::Run(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("aevalsrc=exprs=%1:s=48000:d=0.01").arg(exprs.join(QLatin1Char('|'))),
                        QStringLiteral("-c:a"), codec, file});
}

// Offset of the payload of the first fmt chunk, -1 when there is none.
int FmtPayload(const QByteArray& d)
{
    // The walk starts behind the 12 bytes of form id, size and WAVE, and goes on while a whole
    // 8-byte chunk header fits. Callers find the chunk's size field 4 bytes before the returned
    // offset.
    for (int p = 12; p + 8 <= d.size();) {
        const quint32 size = qFromLittleEndian<quint32>(d.constData() + p + 4);
        if (d.mid(p, 4) == "fmt ")
            return p + 8;
        // An odd chunk is followed by a pad byte its size does not count: a payload of 5 bytes
        // moves the walk by 8 + 5 + 1 = 14.
        p += 8 + int(size) + int(size & 1u);
    }
    // A found payload starts at 20 or later, so callers can test for a result above 0.
    return -1;
}

// Reads the file through TWavWork and writes it anew the way the worker
// converts: the source's chunks taken over, then the output format.
bool ConvertWav(const QString& in, const QString& out, int bits, bool isFloat)
{
    // The reader stays open until the end, as the writer takes chunks from it first and the loop
    // then draws samples from it.
    TWavWork r;
    TWavWork::TParams rp;
    rp.FileName = in;
    if (!r.Create(&rp, nullptr) || !r.OpenFile(false, false, nullptr))
        return false;
    TWavWork w;
    TWavWork::TParams wp;
    wp.FileName = out;
    if (!w.Create(&wp, nullptr) || !w.OpenFile(true, false, nullptr) || !w.CopyChunksFromAnotherFile(&r))
        return false;
    // The setters must follow the chunk copy: they replace the format that came over with the
    // source's chunks. They must also come before SaveAllChunksNoData, which puts the header in
    // front of the samples.
    const unsigned short channels = r.GetChannels();
    w.SetChannels(channels);
    w.SetFloatPointSample(isFloat);
    w.SetBitDepth(static_cast<unsigned short>(bits));
    w.SetSampleRate(r.GetSampleRate());
    bool ok = w.SaveAllChunksNoData(nullptr);
    // Samples are in the units of their file's type, so a change of type needs a factor. From
    // float to 16 bits it is 32768 / 1; from 24 bits to float it is 1 / 8388608. The 24-bit value
    // 4194304 thus becomes 0.5.
    const double gain = (isFloat ? 1.0 : std::ldexp(1.0, bits - 1))
                        / (r.IsFloatPointSample() ? 1.0 : std::ldexp(1.0, r.GetBitDepth() - 1));
    const unsigned block = r.GetBlockForRead_smpls();
    Planar buffer(channels, QVector<double>(static_cast<int>(block)));
    // The planes made by the fill constructor share one block of memory through Qt's implicit
    // sharing. The non-const data() detaches them, so the channels get separate memory; the
    // pointers then stay valid because no plane is resized or copied afterwards.
    QVector<double*> pointers(channels);
    for (int c = 0; c < channels; ++c)
        pointers[c] = buffer[c].data();
    while (ok) {
        // A result of 0 ends the loop, be it the end of the data or samples the reader cannot
        // deliver. In the second case the output has a header and no samples.
        const unsigned n = r.ReadData(pointers.data(), channels, block, nullptr);
        if (n == 0)
            break;
        // The whole plane is scaled, also behind the n frames just read. That tail is not written,
        // since WriteData gets n as its frame count.
        for (QVector<double>& plane : buffer)
            for (double& v : plane)
                v *= gain;
        // A short write makes ok false and ends the loop, so a failure cannot be covered up by a
        // later block that succeeds.
        ok = w.WriteData(pointers.data(), channels, n, nullptr) == n;
    }
    // CloseFile stands on the left of the && so that it runs even after a failed write; swapped,
    // the short circuit would skip it. Its own result counts too, as closing can fail.
    return w.CloseFile() && ok;
}

} // namespace

// Qt Test runs the private slots in order of declaration and fills the table of a slot from the
// slot of the same name with _data. path and roundTripCases stand outside the slots section, so
// they are not taken for tests. The files lie in one temporary directory that goes away with the
// object. roundTrip leaves its files there for ffmpegDecodesRoundTrips, and rows of other tests
// often overwrite one fixed name.
class TstContainersWav : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Joins the name to the directory and creates nothing. Equal names from two tests or rows mean
    // the same file.
    QString path(const QString& name) const { return mDir.filePath(name); }

    // One combination of sample type, channel count and length, with the path of its file. Frames
    // counts per channel, so a 6-channel case with 1001 frames has 6006 samples.
    struct TRoundTripCase
    {
        int Bits;
        bool Float;
        int Channels;
        int Frames;
        QString File;
    };
    // Builds 7 types x 4 channel counts x 4 lengths = 112 cases. The table is made anew on each
    // call and must come out in the same order, because roundTrip finds its case by the index
    // stored in the row.
    QList<TRoundTripCase> roundTripCases() const
    {
        // File names spell the case: 16-bit integer, 2 channels, 1001 frames is rt_16i_2_1001.wav.
        // Bits, type, channels and frames all have to be in the name, or two cases would share a
        // file and ffmpeg would judge the wrong one.
        QList<TRoundTripCase> cases;
        const struct { int bits; bool isFloat; } types[] = {{8, false}, {16, false}, {24, false}, {32, false},
                                                             {64, false}, {32, true}, {64, true}};
        // The length 0 gives an empty data chunk, and 1001 makes the chunk odd for mono at 8 bits
        // (1001 bytes) and 24 bits (3003 bytes), where a pad byte is due. The last case, 64-bit
        // float with 6 channels and 30000 frames, is the one the ffprobe checks use.
        for (const auto& t : types)
            for (const int channels : {1, 2, 3, 6})
                for (const int frames : {0, 1, 1001, 30000})
                    cases.append({t.bits, t.isFloat, channels, frames,
                                  path(QStringLiteral("rt_%1%2_%3_%4.wav")
                                           .arg(t.bits).arg(t.isFloat ? "f" : "i").arg(channels).arg(frames))});
        return cases;
    }

private slots:
    // Runs once before the tests. When it fails, Qt Test runs none of them, so a missing temporary
    // directory does not show up as a row of unrelated failures.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("ffmpeg", "ffprobe", "sox", "mpcenc", judges::Python());
    }
    // Runs after each data row, also when a check has failed and left the test early. Both hooks
    // are static and would carry over into the next test; -1 ends the simulated write failure and
    // 0 restores the normal size limit.
    void cleanup() { TAudioFileWork::SetWriteFailAfterForTest(-1); TWavWork::SetSize32LimitForTest(0); }

    void roundTrip_data()
    {
        // The row holds only an index, not the case itself, since TRoundTripCase is not declared
        // as a metatype that a column could store.
        QTest::addColumn<int>("index");
        const QList<TRoundTripCase> cases = roundTripCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(QFileInfo(cases[i].File).completeBaseName())) << i;
    }
    // Written and read back bit-exact; ffmpeg judges the same files below.
    void roundTrip()
    {
        QFETCH(int, index);
        const TRoundTripCase t = roundTripCases()[index];
        const TFormat f{t.Bits, t.Float, t.Channels, 48000};
        const Planar signal = MakeSignal(f, t.Frames);
        // Starts at a value that is not expected, so the check for 0 also fails if WriteWav leaves
        // the count alone.
        quint64 clipped = 99;
        QVERIFY(WriteWav(t.File, f, signal, TWavWork::TParams(), &clipped));
        QCOMPARE(clipped, quint64(0));
        TFormat back;
        Planar read;
        QVERIFY(ReadWav(t.File, back, read));
        QCOMPARE(back.Bits, t.Bits);
        QCOMPARE(back.Float, t.Float);
        QCOMPARE(back.Channels, t.Channels);
        QCOMPARE(back.Rate, 48000u);
        // The comparison is by bytes, not by value, so a zero that came back as negative zero
        // would show as well. With no frames memcmp is not called at all, and the size check alone
        // decides.
        for (int c = 0; c < t.Channels; ++c) {
            QCOMPARE(read[c].size(), t.Frames);
            QVERIFY2(t.Frames == 0 || std::memcmp(read[c].constData(), signal[c].constData(), sizeof(double) * t.Frames) == 0,
                     qPrintable(QStringLiteral("channel %1 differs").arg(c)));
        }
    }

    // One ffmpeg run decodes every file of the table to 64-bit float; each
    // must give the written samples at full scale 1.0, interleaved in
    // channel order (a wrong channel count would scramble them).
    void ffmpegDecodesRoundTrips()
    {
        // When this test is run alone, roundTrip has left no files, so the missing ones are
        // written here. MakeSignal gives the same samples in both tests.
        const QList<TRoundTripCase> cases = roundTripCases();
        for (const TRoundTripCase& t : cases)
            if (!QFile::exists(t.File)) {
                const TFormat f{t.Bits, t.Float, t.Channels, 48000};
                QVERIFY(WriteWav(t.File, f, MakeSignal(f, t.Frames)));
            }
        // All 112 inputs come first in the command line and the outputs follow, because ffmpeg
        // applies options to the next file named after them.
        QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
        for (const TRoundTripCase& t : cases)
            args << QStringLiteral("-i") << t.File;
        // The map %1:a picks the audio of input i for the output that follows it. Without it
        // ffmpeg would choose an input stream by its own rules, and the outputs would not match
        // their cases.
        for (int i = 0; i < cases.size(); ++i)
            args << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i) << QStringLiteral("-c:a")
                 << QStringLiteral("pcm_f64le") << QStringLiteral("-f") << QStringLiteral("f64le")
                 << cases[i].File + QStringLiteral(".f64");
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), args));
        for (const TRoundTripCase& t : cases) {
            const QByteArray raw = ReadBytes(t.File + QStringLiteral(".f64"));
            // Eight bytes per decoded sample, so 1001 frames of 6 channels must give 48048 bytes,
            // and a case without frames an empty file.
            QVERIFY2(raw.size() == 8 * t.Frames * t.Channels, qPrintable(t.File));
            const TFormat f{t.Bits, t.Float, t.Channels, 48000};
            const Planar signal = MakeSignal(f, t.Frames);
            // Full scale of the type: at 16 bits -32768 becomes -1.0 and 16384 becomes 0.5.
            // Dividing by a power of two loses nothing in a double, so apart from 64-bit integers
            // the values can be compared for equality.
            const double scale = t.Float ? 1.0 : std::ldexp(1.0, t.Bits - 1);
            // ffmpeg converts 64-bit integers to double itself.
            const double tolerance = (t.Bits == 64 && !t.Float) ? 1e-15 : 0.0;
            for (int i = 0; i < t.Frames; ++i)
                for (int c = 0; c < t.Channels; ++c) {
                    // The raw stream is interleaved: frame 2, channel 1 of 6 lies at byte 8 * (2 *
                    // 6 + 1) = 104.
                    const double got = qFromLittleEndian<double>(raw.constData() + 8 * (i * t.Channels + c));
                    const double expected = signal[c][i] / scale;
                    if (std::fabs(got - expected) > tolerance)
                        QFAIL(qPrintable(QStringLiteral("%1 frame %2 channel %3: ffmpeg %4, written %5")
                                             .arg(t.File).arg(i).arg(c).arg(got, 0, 'g', 17).arg(expected, 0, 'g', 17)));
                }
        }
        // The header fields ffprobe reports, on two of them.
        QCOMPARE(judges::Probe(cases.last().File, QStringLiteral("stream=channels")), QStringLiteral("6"));
        QCOMPARE(judges::Probe(cases.last().File, QStringLiteral("stream=sample_rate")), QStringLiteral("48000"));
    }

    // 24-bit mono with an odd frame count has an odd data chunk: the pad byte
    // must keep LIST and ID3 reachable for other readers.
    void oddDataKeepsTagsVisible()
    {
        // 1001 frames of 3 bytes make 3003 bytes of data, so LIST can start at an even offset only
        // behind a pad byte.
        const TFormat f{24, false, 1, 44100};
        const QString file = path(QStringLiteral("odd24.wav"));
        TWavWork::TParams params;
        params.Id3Frames = {TextFrame("TIT2", QStringLiteral("Odd Title")), TextFrame("TPE1", QStringLiteral("Odd Artist"))};
        QVERIFY(WriteWav(file, f, MakeSignal(f, 1001), params));
        QCOMPARE(QFileInfo(file).size() % 2, 0);
        // An independent walker sees the order of the chunks. Were the pad byte missing or counted
        // in the data size, it would land one byte off and lose both LIST and ID3.
        QCOMPARE(PyChunkIds(file), QStringLiteral("JUNK fmt r64m data LIST ID3"));
        QCOMPARE(judges::Probe(file, QStringLiteral("format_tags=title")), QStringLiteral("Odd Title"));
        QCOMPARE(judges::Probe(file, QStringLiteral("format_tags=artist")), QStringLiteral("Odd Artist"));
        // A third reader, mutagen, takes the tags from the ID3 chunk and prints both on one line,
        // so one comparison covers the two frames.
        QCOMPARE(judges::RunPython(QStringLiteral("import sys,mutagen.wave\n"
                                                  "t=mutagen.wave.WAVE(sys.argv[1]).tags\n"
                                                  "print(t['TIT2'].text[0]+'|'+t['TPE1'].text[0])"),
                                   {file})
                     .Text(),
                 QStringLiteral("Odd Title|Odd Artist"));
        // And our reader finds them again.
        TWavWork r;
        TWavWork::TParams rp;
        rp.FileName = file;
        // Even with this flag set, the reader is expected to hand back both frames, as the last
        // check of the test shows.
        rp.ForceNoId3 = true;
        QVERIFY(r.Create(&rp, nullptr));
        QVERIFY(r.OpenFile(false, false, nullptr));
        QCOMPARE(r.GetDataLen_smpls(), quint64(1001));
        // Ids are taken as exactly 4 characters and trimmed, so that "fmt " and "ID3 " match the
        // walker's spelling.
        QList<QString> ids;
        for (const TWavWork::TChunkPlace& place : r.ChunkLayout())
            ids.append(QString::fromLatin1(place.Id, 4).trimmed());
        QCOMPARE(ids.join(QLatin1Char(' ')), QStringLiteral("JUNK fmt r64m data LIST ID3"));
        QCOMPARE(r.GetID3Frames().size(), 2);
    }

    // ---- sample conversion rules ----

    void encodeRules_data()
    {
        // The type numbers are 1 to 4 for integers of 16, 24, 32 and 64 bits, 5 and 6 for 32- and
        // 64-bit float, and 7 for unsigned 8 bits. A reader reports 0 when it has no samples to
        // deliver.
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("bytes");   // stored little-endian form
        QTest::addColumn<int>("clipped");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Clipping is judged before rounding: 32767.4 would round to 32767, yet it lies above the
        // maximum and is counted. The same goes for -32768.1 below.
        QTest::newRow("16 32767.4") << 1 << 32767.4 << QByteArray::fromHex("ff7f") << 1;
        // Halves round away from zero: 0.5 gives 1, -0.5 gives -1 and -2.5 gives -3 (fdff).
        // Rounding halves to even would give 0, 0 and -2.
        QTest::newRow("16 0.5") << 1 << 0.5 << QByteArray::fromHex("0100") << 0;
        QTest::newRow("16 -0.5") << 1 << -0.5 << QByteArray::fromHex("ffff") << 0;
        QTest::newRow("16 0") << 1 << 0.0 << QByteArray::fromHex("0000") << 0;
        QTest::newRow("16 -32768") << 1 << -32768.0 << QByteArray::fromHex("0080") << 0;
        QTest::newRow("16 -32768.1") << 1 << -32768.1 << QByteArray::fromHex("0080") << 1;
        QTest::newRow("16 1.5") << 1 << 1.5 << QByteArray::fromHex("0200") << 0;
        QTest::newRow("16 -2.5") << 1 << -2.5 << QByteArray::fromHex("fdff") << 0;
        // NaN has no place on the scale; it is stored as zero and counted as clipped. Infinities
        // go to the limit on their side.
        QTest::newRow("16 NaN") << 1 << nan << QByteArray::fromHex("0000") << 1;
        QTest::newRow("16 +inf") << 1 << inf << QByteArray::fromHex("ff7f") << 1;
        QTest::newRow("16 -inf") << 1 << -inf << QByteArray::fromHex("0080") << 1;
        QTest::newRow("24 8388607") << 2 << 8388607.0 << QByteArray::fromHex("ffff7f") << 0;
        QTest::newRow("24 -1") << 2 << -1.0 << QByteArray::fromHex("ffffff") << 0;
        QTest::newRow("24 9e6") << 2 << 9e6 << QByteArray::fromHex("ffff7f") << 1;
        QTest::newRow("24 NaN") << 2 << nan << QByteArray::fromHex("000000") << 1;
        QTest::newRow("32 -inf") << 3 << -inf << QByteArray::fromHex("00000080") << 1;
        QTest::newRow("32 2147483647.4") << 3 << 2147483647.4 << QByteArray::fromHex("ffffff7f") << 1;
        // The largest 64-bit integer, 2^63 - 1, has no exact double, and the nearest one is 2^63.
        // That value therefore stands for full scale and is stored as the maximum without a count;
        // 2^64 is stored alike but counted.
        QTest::newRow("64 2^63") << 4 << std::ldexp(1.0, 63) << QByteArray::fromHex("ffffffffffffff7f") << 0;
        QTest::newRow("64 2^64") << 4 << std::ldexp(1.0, 64) << QByteArray::fromHex("ffffffffffffff7f") << 1;
        QTest::newRow("64 -2^63") << 4 << -std::ldexp(1.0, 63) << QByteArray::fromHex("0000000000000080") << 0;
        QTest::newRow("64 +inf") << 4 << inf << QByteArray::fromHex("ffffffffffffff7f") << 1;
        QTest::newRow("64 NaN") << 4 << nan << QByteArray::fromHex("0000000000000000") << 1;
        QTest::newRow("f32 1.0") << 5 << 1.0 << QByteArray::fromHex("0000803f") << 0;
        // One float step above 1.0, stored as it is. Float samples beyond full scale keep their
        // value and are only counted, as -1.5 in the next row and 2.0 at 64 bits.
        QTest::newRow("f32 1.0000001") << 5 << 1.0000001 << QByteArray::fromHex("0100803f") << 1;
        QTest::newRow("f32 -1.5") << 5 << -1.5 << QByteArray::fromHex("0000c0bf") << 1;
        QTest::newRow("f32 NaN") << 5 << nan << QByteArray::fromHex("00000000") << 1;
        // Infinity becomes 1.0, not the largest float. A finite value too big for single
        // precision, such as 1e300 in the next row, is instead held at the largest finite float.
        QTest::newRow("f32 +inf") << 5 << inf << QByteArray::fromHex("0000803f") << 1;
        QTest::newRow("f32 1e300") << 5 << 1e300 << QByteArray::fromHex("ffff7f7f") << 1;
        QTest::newRow("f64 -1.0") << 6 << -1.0 << QByteArray::fromHex("000000000000f0bf") << 0;
        QTest::newRow("f64 2.0") << 6 << 2.0 << QByteArray::fromHex("0000000000000040") << 1;
        QTest::newRow("f64 -inf") << 6 << -inf << QByteArray::fromHex("000000000000f0bf") << 1;
        // Unsigned 8-bit samples are stored with an offset of 128: -128 is 00, 0 is 80 and 127 is
        // ff. Rounding comes before the offset, so -0.5 becomes -1 and then 7f, and NaN becomes
        // the mid value 80.
        QTest::newRow("u8 127") << 7 << 127.0 << QByteArray::fromHex("ff") << 0;
        QTest::newRow("u8 -128") << 7 << -128.0 << QByteArray::fromHex("00") << 0;
        QTest::newRow("u8 0") << 7 << 0.0 << QByteArray::fromHex("80") << 0;
        QTest::newRow("u8 200") << 7 << 200.0 << QByteArray::fromHex("ff") << 1;
        QTest::newRow("u8 -0.5") << 7 << -0.5 << QByteArray::fromHex("7f") << 0;
        QTest::newRow("u8 NaN") << 7 << nan << QByteArray::fromHex("80") << 1;
    }
    void encodeRules()
    {
        QFETCH(int, type);
        QFETCH(double, value);
        QFETCH(QByteArray, bytes);
        QFETCH(int, clipped);
        // Eight bytes hold the widest sample type. Only the first bytes.size() of them are
        // compared, and the check on BytesPerSample makes sure that this is the size of the type.
        unsigned char out[8] = {};
        double sample = value;
        double* planes[1] = {&sample};
        QCOMPARE(TAudioFileWork::BytesPerSample(type), unsigned(bytes.size()));
        const quint64 count = TAudioFileWork::EncodeSamples(type, false, true, planes, 1, 1, out);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), bytes.size()).toHex(), bytes.toHex());
        QCOMPARE(int(count), clipped);
    }

    // The opposite direction. The bytes 00 00 80 must have their sign extended from bit 23 to give
    // -8388608, and the unsigned byte 00 must lose its offset of 128. With the two flags swapped,
    // 80 01 is read high byte first as 0x8001 = -32767; read low byte first it would be 384.
    void decodeRules()
    {
        double v = 0.0;
        double* planes[1] = {&v};
        const unsigned char min24[3] = {0x00, 0x00, 0x80};
        TAudioFileWork::DecodeSamples(2, false, true, min24, 1, 1, planes);
        QCOMPARE(v, -8388608.0);
        const unsigned char u8[1] = {0x00};
        TAudioFileWork::DecodeSamples(7, false, true, u8, 1, 1, planes);
        QCOMPARE(v, -128.0);
        const unsigned char be16[2] = {0x80, 0x01};
        TAudioFileWork::DecodeSamples(1, true, false, be16, 1, 1, planes);
        QCOMPARE(v, -32767.0);
    }

    // The clip count of WriteData, NaN and infinities included.
    void writeDataCountsClips()
    {
        const TFormat f{16, false, 2, 44100};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Three samples clip in the first channel (NaN, infinity, 40000) and two in the second
        // (minus infinity, -40000), which makes 5. The values 1.0, 0.0 and 32767.0 are in range
        // and must not be counted.
        const Planar s{{nan, inf, 40000.0, 1.0}, {-inf, -40000.0, 0.0, 32767.0}};
        const QString file = path(QStringLiteral("clips.wav"));
        quint64 clipped = 0;
        QVERIFY(WriteWav(file, f, s, TWavWork::TParams(), &clipped));
        QCOMPARE(clipped, quint64(5));
        TFormat back;
        Planar read;
        QVERIFY(ReadWav(file, back, read));
        QCOMPARE(read[0], (QVector<double>{0.0, 32767.0, 32767.0, 1.0}));
        QCOMPARE(read[1], (QVector<double>{-32768.0, -32768.0, 0.0, 32767.0}));
    }

    void readStopsAtEnd()
    {
        const TFormat f{16, false, 2, 44100};
        const QString file = path(QStringLiteral("end.wav"));
        QVERIFY(WriteWav(file, f, MakeSignal(f, 100)));
        TWavWork r;
        TWavWork::TParams p;
        p.FileName = file;
        QVERIFY(r.Create(&p, nullptr));
        QVERIFY(r.OpenFile(false, false, nullptr));
        QVector<double> a(304), b(304);
        double* planes[2] = {a.data(), b.data()};
        // Asking for one channel of a stereo file yields nothing and must not move the read
        // position, since the next call still gets all 100 frames.
        QCOMPARE(r.ReadData(planes, 1, 304, nullptr), 0u);
        // A request beyond the end returns the frames that are left, and the next call returns 0,
        // the value on which read loops stop.
        QCOMPARE(r.ReadData(planes, 2, 304, nullptr), 100u);
        QCOMPARE(r.ReadData(planes, 2, 304, nullptr), 0u);
    }

    // ---- layout ----

    void defaultLayout()
    {
        const TFormat f{16, false, 2, 44100};
        const QString file = path(QStringLiteral("layout.wav"));
        TWavWork::TParams params;
        params.Id3Frames = {TextFrame("TIT2", QStringLiteral("T"))};
        QVERIFY(WriteWav(file, f, MakeSignal(f, 10), params));
        const QByteArray d = ReadBytes(file);
        // The offsets add up: the 12-byte header, JUNK with 8 + 28 bytes up to 48, fmt with 8 + 16
        // up to 72, r64m with 8 + 48000 up to 48080, then the data header, so samples start at
        // 48088. Other tests build on that number, so a change of layout has to be carried through
        // to them.
        QCOMPARE(d.mid(12, 4), QByteArray("JUNK"));
        QCOMPARE(d.mid(48, 4), QByteArray("fmt "));
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 52), 16u);
        QCOMPARE(d.mid(72, 4), QByteArray("r64m"));
        QCOMPARE(d.mid(48080, 4), QByteArray("data"));
        // 10 frames of 4 bytes. The length is even, so LIST follows at once without a pad byte.
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 48084), 40u);
        QCOMPARE(d.mid(48088 + 40, 4), QByteArray("LIST"));
        // The size in the header leaves out the 8 bytes of the form id and of the size field
        // itself.
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 4), quint32(d.size() - 8));
    }

    // The form outside encoders are given: "fmt " right after the header
    // (mpcenc refuses anything else), nothing but the tags besides, sizes
    // that hold.
    void plainLayoutForEncoders()
    {
        const TFormat f{16, false, 2, 44100};
        const QString file = path(QStringLiteral("plain layout.wav"));
        TWavWork::TParams params;
        // Leaves out the JUNK placeholder and the r64m chunk that otherwise stand before and
        // behind fmt.
        params.PlainHeader = true;
        params.Id3Frames = {TextFrame("TIT2", QStringLiteral("T"))};
        QVERIFY(WriteWav(file, f, MakeSignal(f, 4410), params));
        const QByteArray d = ReadBytes(file);
        QCOMPARE(d.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 4), quint32(d.size() - 8));
        QCOMPARE(PyChunkIds(file), QStringLiteral("fmt data LIST ID3"));
        // sox counts frames per channel, so the stereo file must give 4410 and not 8820.
        QCOMPARE(judges::SoxInfo(file, QStringLiteral("-s")), QStringLiteral("4410"));
        const judges::TRun mpc = judges::Run(QStringLiteral("mpcenc"),
                                             {"--silent", "--overwrite", file, path(QStringLiteral("plain layout.mpc"))});
        JUDGE_VERIFY(mpc);
    }

    void wideFmt_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("isFloat");
        QTest::addColumn<int>("fmtSize");
        QTest::addColumn<int>("tag");
        QTest::addColumn<quint32>("mask");
        // Up to 3 channels the short 16-byte chunk is written, and it has no field for a mask,
        // hence the 0. From 4 channels on the 40-byte form appears.
        QTest::newRow("3 int") << 3 << false << 16 << 1 << 0u;
        // The mask has one bit set for every channel: 0x33 is bits 0, 1, 4 and 5 for four
        // channels, 0x3F the lowest six bits. Integer samples get tag 0xFFFE, while float keeps
        // tag 3 in the 40-byte form as well.
        QTest::newRow("4 int") << 4 << false << 40 << 0xFFFE << 0x33u;
        QTest::newRow("4 float") << 4 << true << 40 << 3 << 0x33u;
        QTest::newRow("6 int") << 6 << false << 40 << 0xFFFE << 0x3Fu;
    }
    void wideFmt()
    {
        QFETCH(int, channels);
        QFETCH(bool, isFloat);
        QFETCH(int, fmtSize);
        QFETCH(int, tag);
        QFETCH(quint32, mask);
        const TFormat f{isFloat ? 32 : 24, isFloat, channels, 48000};
        const QString file = path(QStringLiteral("wide%1%2.wav").arg(channels).arg(isFloat));
        QVERIFY(WriteWav(file, f, MakeSignal(f, 5)));
        const QByteArray d = ReadBytes(file);
        // The fmt chunk starts at 48, so its size is at 52 and its payload at 56. Within the
        // payload the mask lies at 20 and the sub-format at 24.
        QCOMPARE(int(qFromLittleEndian<quint32>(d.constData() + 52)), fmtSize);
        QCOMPARE(int(qFromLittleEndian<quint16>(d.constData() + 56)), tag);
        if (fmtSize == 40) {
            QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 56 + 20), mask);
            // The same sub-format is expected for the integer and the float rows; for float it is
            // the tag, 3, that tells the type.
            QCOMPARE(d.mid(56 + 24, 16).toHex(), QByteArray("0100000000001000800000aa00389b71"));
        }
    }

    // ---- extensible fmt chunks (tag 0xFFFE): the sub-format decides ----

    void extensibleRead_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        QTest::addColumn<QByteArray>("subformat");   // replaces ffmpeg's GUID when not empty
        // The codecs, with the depth and type the reader must report. At both 3 and 6 channels
        // ffmpeg writes the same tag, 0xFFFE, so only the sub-format can tell 32-bit integers from
        // 32-bit float.
        const struct { const char* codec; int bits; bool isFloat; } types[] = {
            {"pcm_s16le", 16, false}, {"pcm_s24le", 24, false}, {"pcm_s32le", 32, false},
            {"pcm_f32le", 32, true}, {"pcm_f64le", 64, true}};
        for (const int channels : {3, 6})
            for (const auto& t : types)
                QTest::addRow("%s %d ch", t.codec, channels)
                    << QString::fromLatin1(t.codec) << channels << t.bits << t.isFloat << QByteArray();
        // MS-ADPCM's GUID: the bytes are no integers to read.
        QTest::newRow("unknown sub-format") << QStringLiteral("pcm_s16le") << 3 << 16 << false
                                            << QByteArray::fromHex("0200000000001000800000aa00389b71");
    }
    // Samples as ffmpeg decodes the same file; an unknown sub-format is
    // refused as an unsupported file.
    void extensibleRead()
    {
        QFETCH(QString, codec);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        QFETCH(QByteArray, subformat);
        // The row with the unknown sub-format shares its name with the 3-channel 16-bit row.
        // ffmpeg writes the file anew for each row, so the bytes changed below do not reach
        // another row.
        const QString file = path(QStringLiteral("ext_%1_%2.wav").arg(codec).arg(channels));
        JUDGE_VERIFY(FfmpegTones(file, codec, channels));
        QByteArray d = ReadBytes(file);
        const int fmt = FmtPayload(d);
        QVERIFY(fmt > 0);
        // These checks make sure that ffmpeg did write an extensible chunk. If it wrote a plain
        // one, the rest would pass without testing the sub-format.
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + fmt - 4), 40u);
        QCOMPARE(int(qFromLittleEndian<quint16>(d.constData() + fmt)), 0xFFFE);
        QCOMPARE(d.mid(fmt + 24, 16).toHex(), QByteArray(isFloat ? "03" : "01") + "00000000001000800000aa00389b71");
        if (!subformat.isEmpty()) {
            // The 16 bytes are exchanged in place, so all sizes and offsets stay right and the
            // sub-format is the sole reason for the refusal.
            d.replace(fmt + 24, 16, subformat);
            QVERIFY(WriteBytes(file, d));
            TWavWork r;
            TWavWork::TParams p;
            p.FileName = file;
            QVERIFY(r.Create(&p, nullptr));
            QList<QString> errs;
            QVERIFY(!r.OpenFile(false, false, &errs));
            QVERIFY2(errs.contains(QStringLiteral("Unsupported type of file (") + file + QStringLiteral(")")),
                     qPrintable(errs.join(QLatin1Char('|'))));
            return;
        }
        TFormat f;
        Planar s;
        QVERIFY(ReadWav(file, f, s));
        QCOMPARE(f.Bits, bits);
        QCOMPARE(f.Float, isFloat);
        QCOMPARE(f.Channels, channels);
        QCOMPARE(f.Rate, 48000u);
        const std::vector<double> ref = judges::DecodeF64(file);
        QCOMPARE(ref.size(), size_t(480 * channels));
        // ffmpeg delivers samples at full scale 1.0, the reader in units of the type. Dividing by
        // a power of two is exact, so the comparison below allows no difference at all.
        const double scale = isFloat ? 1.0 : std::ldexp(1.0, bits - 1);
        for (int c = 0; c < channels; ++c) {
            QCOMPARE(s[c].size(), 480);
            for (int i = 0; i < 480; ++i)
                if (s[c][i] / scale != ref[size_t(i * channels + c)])
                    QFAIL(qPrintable(QStringLiteral("frame %1 channel %2: read %3, ffmpeg %4")
                                         .arg(i).arg(c).arg(s[c][i] / scale, 0, 'g', 17)
                                         .arg(ref[size_t(i * channels + c)], 0, 'g', 17)));
        }
    }

    void extensibleConvert_data()
    {
        QTest::addColumn<QString>("inCodec");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        QTest::addColumn<QString>("outCodec");
        QTest::addColumn<QString>("soxEncoding");
        const QString soxInt = QStringLiteral("Signed Integer PCM");
        const QString soxFloat = QStringLiteral("Floating Point PCM");
        // The 3-channel and 4-channel rows lie on both sides of the point where the writer changes
        // to the 40-byte fmt chunk. The sources are extensible in every row.
        QTest::newRow("f32 3 ch -> s16") << "pcm_f32le" << 3 << 16 << false << "pcm_s16le" << soxInt;
        QTest::newRow("f32 3 ch -> s24") << "pcm_f32le" << 3 << 24 << false << "pcm_s24le" << soxInt;
        QTest::newRow("f32 3 ch -> s32") << "pcm_f32le" << 3 << 32 << false << "pcm_s32le" << soxInt;
        QTest::newRow("f32 3 ch -> f64") << "pcm_f32le" << 3 << 64 << true << "pcm_f64le" << soxFloat;
        QTest::newRow("f64 6 ch -> s24") << "pcm_f64le" << 6 << 24 << false << "pcm_s24le" << soxInt;
        QTest::newRow("f64 6 ch -> f32") << "pcm_f64le" << 6 << 32 << true << "pcm_f32le" << soxFloat;
        QTest::newRow("f32 4 ch -> s16") << "pcm_f32le" << 4 << 16 << false << "pcm_s16le" << soxInt;
        QTest::newRow("s24 6 ch -> f32") << "pcm_s24le" << 6 << 32 << true << "pcm_f32le" << soxFloat;
    }
    // An extensible source converted: ffprobe and sox must read the codec
    // written and the samples, within the rounding of the output type.
    void extensibleConvert()
    {
        QFETCH(QString, inCodec);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        QFETCH(QString, outCodec);
        QFETCH(QString, soxEncoding);
        // Rows with the same source codec and channel count share the input file, which is
        // rewritten each time; the output name also carries the target codec.
        const QString in = path(QStringLiteral("conv_%1_%2.wav").arg(inCodec).arg(channels));
        const QString out = path(QStringLiteral("conv_%1_%2_to_%3.wav").arg(inCodec).arg(channels).arg(outCodec));
        JUDGE_VERIFY(FfmpegTones(in, inCodec, channels));
        QVERIFY(ConvertWav(in, out, bits, isFloat));
        const QByteArray d = ReadBytes(out);
        const int fmt = FmtPayload(d);
        QVERIFY(fmt > 0);
        // Integer samples under a source's float sub-format are unreadable
        // (float output has tag 3, which says so by itself).
        if (!isFloat && qFromLittleEndian<quint32>(d.constData() + fmt - 4) == 40)
            QCOMPARE(d.mid(fmt + 24, 16).toHex(), QByteArray("0100000000001000800000aa00389b71"));
        QCOMPARE(judges::Probe(out, QStringLiteral("stream=codec_name")), outCodec);
        QCOMPARE(judges::Probe(out, QStringLiteral("stream=channels")), QString::number(channels));
        const judges::TRun soxInfo = judges::Run(QStringLiteral("sox"), {QStringLiteral("--i"), out});
        JUDGE_VERIFY(soxInfo);
        // sox prints the encoding as, for example, "24-bit Signed Integer PCM", so one search
        // covers both depth and type.
        QVERIFY2(soxInfo.Text().contains(QStringLiteral("%1-bit %2").arg(bits).arg(soxEncoding)),
                 qPrintable(soxInfo.Text()));
        // The dash sends the samples to standard output as raw 64-bit float, so sox serves as a
        // second decoder beside ffmpeg.
        const judges::TRun soxRaw = judges::Run(QStringLiteral("sox"), {out, QStringLiteral("-t"), QStringLiteral("f64"),
                                                                        QStringLiteral("-")});
        JUDGE_VERIFY(soxRaw);
        const std::vector<double> ref = judges::DecodeF64(in);
        const std::vector<double> got = judges::DecodeF64(out);
        QCOMPARE(ref.size(), size_t(480 * channels));
        QCOMPARE(got.size(), ref.size());
        QCOMPARE(size_t(soxRaw.Out.size()), 8 * ref.size());
        // Half a step of the output; sox passes samples through 32-bit integers.
        const double step = isFloat ? (bits == 32 ? 1e-7 : 0.0) : std::ldexp(0.5, 1 - bits);
        // For 16 bits the tolerance is 2^-16, half of the step 2^-15. For 64-bit float it is 0, so
        // ffmpeg must give back the source exactly. The extra 1e-9 for sox covers half a step of
        // 32 bits, about 2.3e-10.
        for (size_t k = 0; k < ref.size(); ++k) {
            const double bySox = qFromLittleEndian<double>(soxRaw.Out.constData() + 8 * k);
            if (std::fabs(got[k] - ref[k]) > step || std::fabs(bySox - ref[k]) > step + 1e-9)
                QFAIL(qPrintable(QStringLiteral("sample %1: source %2, ffmpeg %3, sox %4")
                                     .arg(k).arg(ref[k], 0, 'g', 17).arg(got[k], 0, 'g', 17).arg(bySox, 0, 'g', 17)));
        }
    }

    // Files the reader opens for their format and tags but has no samples
    // for: it says so by sample type 0 and reads nothing, which the worker
    // takes as an unsupported input.
    void undeliverableSamples_data()
    {
        QTest::addColumn<QString>("codec");   // ffmpeg's encoder, or empty for the bytes below
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bits");
        // These files open, unlike one with an unknown extensible sub-format or with tag 0x55,
        // which OpenFile refuses.
        QTest::newRow("MS-ADPCM by ffmpeg") << QStringLiteral("adpcm_ms") << QByteArray() << 4;
        QTest::newRow("12-bit PCM") << QString() << Riff(Fmt16(1, 8000, 12) + Chunk("data", QByteArray(64, 1))) << 12;
    }
    void undeliverableSamples()
    {
        QFETCH(QString, codec);
        QFETCH(QByteArray, bytes);
        QFETCH(int, bits);
        const QString file = path(QStringLiteral("undeliverable.wav"));
        if (codec.isEmpty())
            QVERIFY(WriteBytes(file, bytes));
        else
            JUDGE_VERIFY(FfmpegTones(file, codec, 1));
        TWavWork r;
        TWavWork::TParams p;
        p.FileName = file;
        QVERIFY(r.Create(&p, nullptr));
        QVERIFY(r.OpenFile(false, false, nullptr));
        QCOMPARE(r.GetChannels(), (unsigned short)1);
        QCOMPARE(r.GetSampleRate(), codec.isEmpty() ? 8000u : 48000u);
        QCOMPARE(int(r.GetBitDepth()), bits);
        // Callers have to look at the sample type: OpenFile succeeded and the depth is reported,
        // so neither tells that the samples cannot be had.
        QCOMPARE(r.GetSampleType(), 0);
        QVector<double> plane(304);
        double* planes[1] = {plane.data()};
        QCOMPARE(r.ReadData(planes, 1, 304, nullptr), 0u);
    }

    // ---- pad bytes when reading ----

    void padBytes_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray fmt = Fmt16(1, 8000, 16);
        // Two mono samples, 1 and 2. If the reader steps over the odd chunk by one byte too many
        // or too few, it misses the data header and these values do not appear.
        const QByteArray data = Chunk("data", QByteArray::fromHex("01000200"));
        QTest::newRow("odd chunk with pad") << fmt + Chunk("odd ", "abc", true) + data;
        // The size field is the same in both rows, so the reader can tell them apart only by the
        // byte behind the payload: 0 is a pad, the "d" of "data" already belongs to the next
        // header.
        QTest::newRow("odd chunk without pad") << fmt + Chunk("odd ", "abc", false) + data;
        // An odd chunk without pad whose next header starts with a byte that
        // is no id character would be misread as padded; a real pad is 0.
        QTest::newRow("odd LIST with pad") << fmt + Chunk("LIST", "INFOx", true) + data;
    }
    void padBytes()
    {
        QFETCH(QByteArray, body);
        const QString file = path(QStringLiteral("pad.wav"));
        QVERIFY(WriteBytes(file, Riff(body)));
        TFormat f;
        Planar s;
        QVERIFY(ReadWav(file, f, s));
        QCOMPARE(f.Channels, 1);
        QCOMPARE(s[0], (QVector<double>{1.0, 2.0}));
    }

    // Damaged and unusual files: a false result or a defined reading, never
    // a crash (this test also runs under AddressSanitizer/UBSan).
    void unusualFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<qint64>("dataLen");
        QTest::addColumn<int>("markers");
        const QByteArray fmt = Fmt16(1, 8000, 16);
        const QByteArray data = Chunk("data", QByteArray(8, '\x01'));
        const QByteArray body = fmt + data;
        QByteArray wave = Riff(body);
        wave.replace(0, 4, "WAVE");
        QByteArray bw64 = Riff(body);
        bw64.replace(0, 4, "BW64");
        // The fields are, low half first: file size 0, data size 6, frame count 3, and an empty
        // table. The data chunk itself says 8 bytes, so the expected length of 6 shows that ds64
        // has precedence over it.
        const QByteArray ds64 = Chunk("ds64", Le32(0) + Le32(0) + Le32(6) + Le32(0) + Le32(3) + Le32(0) + Le32(0));
        // The header size is 0x0FFFFFFF instead of the usual 0xFFFFFFFF, and the file must still
        // be taken as RF64.
        const QByteArray rf64Head = QByteArray("RF64") + Le32(0x0FFFFFFF) + QByteArray("WAVE");
        QTest::newRow("WAVE instead of RIFF") << wave << true << qint64(8) << 0;
        QTest::newRow("BW64") << bw64 << false << qint64(0) << 0;
        QTest::newRow("short header") << QByteArray("RIFF\x04\0\0") << false << qint64(0) << 0;
        QTest::newRow("RF64 size 0x0FFFFFFF") << rf64Head + ds64 + fmt + Chunk("data", QByteArray(8, 1)) << true
                                            << qint64(6) << 0;
        QTest::newRow("RF64 without ds64") << rf64Head + fmt + data << true << qint64(0) << 0;
        // A cue chunk is a 4-byte count and 24 bytes per point, so 28 bytes hold exactly one. With
        // a count of 2 the chunk would need 52 bytes, and the file is refused.
        QTest::newRow("cue 28 bytes, count 1") << Riff(fmt + Chunk("cue ", Le32(1) + QByteArray(24, 0)) + data) << true
                                             << qint64(8) << 0;
        QTest::newRow("cue 28 bytes, count 2") << Riff(fmt + Chunk("cue ", Le32(2) + QByteArray(24, 0)) + data) << false
                                             << qint64(0) << 0;
        // A marker entry takes 320 bytes: 319 hold none, 48000 hold 150. Trailing bytes that do
        // not fill an entry are no error.
        QTest::newRow("r64m 319 bytes") << Riff(fmt + Chunk("r64m", QByteArray(319, 0)) + data) << true << qint64(8) << 0;
        QTest::newRow("r64m 48000 bytes") << Riff(fmt + Chunk("r64m", QByteArray(48000, 0)) + data) << true << qint64(8)
                                        << 150;
        // The last header claims almost 4 GiB that are not there. It must neither fail the file
        // nor disturb the data chunk found before it.
        QTest::newRow("chunk beyond the end") << Riff(fmt + data + QByteArray("huge") + Le32(0xFFFFFFF0u)) << true
                                            << qint64(8) << 0;
        QTest::newRow("truncated data") << Riff(fmt + QByteArray("data") + Le32(1000) + QByteArray(10, 1)) << true
                                      << qint64(10) << 0;
        // The 10 bytes are fewer than the 16 that a plain fmt chunk needs, so the fields at its
        // end would lie in the next chunk.
        QTest::newRow("fmt too short") << Riff(Chunk("fmt ", QByteArray(10, 1)) + data) << false << qint64(0) << 0;
        QTest::newRow("format tag 0x55") << Riff(Fmt16(1, 8000, 16, 0x55) + data) << false << qint64(0) << 0;
        QTest::newRow("no fmt, no data") << Riff(Chunk("abcd", "12")) << false << qint64(0) << 0;
        QTest::newRow("data without fmt") << Riff(data) << false << qint64(0) << 0;
        QTest::newRow("zero channels") << Riff(Fmt16(0, 8000, 16) + data) << false << qint64(0) << 0;
        QTest::newRow("rate 0") << Riff(Fmt16(1, 0, 16) + data) << false << qint64(0) << 0;
        QTest::newRow("12-bit samples") << Riff(Fmt16(1, 8000, 12) + data) << true << qint64(8) << 0;
    }
    void unusualFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QFETCH(qint64, dataLen);
        QFETCH(int, markers);
        const QString file = path(QStringLiteral("unusual.wav"));
        QVERIFY(WriteBytes(file, bytes));
        TWavWork r;
        TWavWork::TParams p;
        p.FileName = file;
        QVERIFY(r.Create(&p, nullptr));
        QList<QString> errs;
        // Two outcomes are fixed here: refused files end the test, and opened ones go on to have
        // their length and markers checked.
        QCOMPARE(r.OpenFile(false, false, &errs), opens);
        if (!opens)
            return;
        QCOMPARE(qint64(r.GetDataLen_bytes()), dataLen);
        QCOMPARE(r.Markers().size(), markers);
        // Reading delivers what the file holds and then stops.
        QVector<double> a(304), b(304);
        double* planes[2] = {a.data(), b.data()};
        quint64 total = 0;
        // Ten reads of 304 frames are far more than any row holds, so the limit matters only if
        // the reader failed to stop.
        for (int i = 0; i < 10; ++i) {
            const unsigned n = r.ReadData(planes, r.GetChannels(), 304, nullptr);
            if (n == 0)
                break;
            total += n;
        }
        // Samples read here take 2 bytes each, so more of them than the file has bytes for would
        // mean that data was made up.
        QVERIFY(total * qMax(1, int(r.GetChannels())) * 2 <= quint64(bytes.size()));
    }

    // The sample count is what the file holds from the data chunk on, not
    // what its header claims: a claim beyond the end of the file would have
    // the worker pad the output with silence up to it.
    void dataLengthIsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("frames");
        QTest::addColumn<quint64>("declared");
        // 2 channels of 16 bits; 1000 frames of a ramp that names its place.
        const int total = 1000;
        // The left channel counts up from 0 and the right one down from -1, so a shifted start or
        // swapped channels change the values at once.
        QByteArray samples;
        for (int i = 0; i < total; ++i)
            samples += Le16(static_cast<quint16>(i)) + Le16(static_cast<quint16>(-i - 1));
        const QByteArray fmt = Fmt16(2, 8000, 16);
        // Sets the declared size of the data chunk apart from the bytes that follow it, which is
        // all the plain rows vary.
        const auto plain = [&](quint32 declared, const QByteArray& present) {
            return Riff(fmt + QByteArray("data") + Le32(declared) + present);
        };
        // The four values tie up as bytes over 4: 4000 declared bytes are 1000 frames. In the next
        // row 2002 bytes hold 500 whole frames and half of another, while 1000 stay declared.
        QTest::newRow("exact") << plain(4000, samples) << total << quint64(1000);
        // Cut inside a frame: the partial frame is not a sample.
        QTest::newRow("short by half") << plain(4000, samples.left(2002)) << 500 << quint64(1000);
        QTest::newRow("declares ten times its data") << plain(40000, samples) << total << quint64(10000);
        QTest::newRow("size 0xFFFFFFFF of a streaming writer") << plain(0xFFFFFFFFu, samples) << total
                                                         << quint64(0xFFFFFFFFu / 4);
        // The data size has 0x100 in its high half, which is 2^40 bytes. At 4 bytes per frame that
        // is 2^38 frames, matching the 0x40 in the high half of the frame count.
        const QByteArray ds64 = Chunk("ds64", Le32(0xFFFFFFFFu) + Le32(0) + Le32(0) + Le32(0x100) + Le32(0)
                                                  + Le32(0x40) + Le32(0));
        QTest::newRow("RF64 with a ds64 data size of 2^40")
            << QByteArray("RF64") + Le32(0xFFFFFFFFu) + QByteArray("WAVE") + ds64 + fmt + QByteArray("data")
                   + Le32(0xFFFFFFFFu) + samples
            << total << (quint64(1) << 38);
    }
    void dataLengthIsWhatTheFileHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, frames);
        QFETCH(quint64, declared);
        const QString file = path(QStringLiteral("claims.wav"));
        QVERIFY(WriteBytes(file, bytes));
        TWavWork r;
        TWavWork::TParams p;
        p.FileName = file;
        QVERIFY(r.Create(&p, nullptr));
        QVERIFY(r.OpenFile(false, false, nullptr));
        // The count goes by the whole frames present. If it followed the declaration, the
        // streaming row would promise about a thousand million frames.
        QCOMPARE(r.GetDataLen_smpls(), quint64(frames));
        // The claim stays known: a reader of its own output checks by it.
        QCOMPARE(r.GetDeclaredDataLen_smpls(), declared);
        // Closed before ReadWav opens the same file with an object of its own.
        r.CloseFile();
        TFormat f;
        Planar s;
        QVERIFY(ReadWav(file, f, s));
        QCOMPARE(f.Channels, 2);
        QCOMPARE(s[0].size(), frames);
        for (int i = 0; i < frames; ++i) {
            QCOMPARE(s[0][i], double(i));
            QCOMPARE(s[1][i], double(-i - 1));
        }
    }

    // ---- the sticky I/O error ----

    void writeFailureIsReported_data()
    {
        QTest::addColumn<qint64>("budget");
        // The budget is the number of bytes that may be written before writes fail. 100 runs out
        // inside the header, 48088 + 1000 among the samples, and 48088 + 16000 + 3 just after the
        // last sample, in the tags.
        QTest::newRow("header") << qint64(100);
        QTest::newRow("samples") << qint64(48088 + 1000);
        QTest::newRow("tail chunks") << qint64(48088 + 4 * 4000 + 3);
    }
    void writeFailureIsReported()
    {
        QFETCH(qint64, budget);
        const TFormat f{16, false, 2, 44100};
        const QString file = path(QStringLiteral("short.wav"));
        TWavWork::TParams params;
        // The tag supplies the chunks behind the samples; without it the third row would have
        // nothing left to write when its budget ends.
        params.Id3Frames = {TextFrame("TIT2", QStringLiteral("Title"))};
        TAudioFileWork::SetWriteFailAfterForTest(budget);
        // Starts as true, so the test sees that WriteWav really reported a failed close. The error
        // has to last until then, even if it happened in the header.
        bool closeOk = true;
        const bool ok = WriteWav(file, f, MakeSignal(f, 4000), params, nullptr, &closeOk);
        // Switched off before the checks, which may leave the function.
        TAudioFileWork::SetWriteFailAfterForTest(-1);
        QVERIFY(!ok);
        QVERIFY(!closeOk);
    }

    // ---- RF64 ----

    void rf64ByName()
    {
        const TFormat f{16, false, 2, 44100};
        // The extension alone asks for RF64; the file is far below any size limit.
        const QString file = path(QStringLiteral("named.RF64"));
        QVERIFY(WriteWav(file, f, MakeSignal(f, 22050)));
        const QByteArray d = ReadBytes(file);
        QCOMPARE(d.left(4), QByteArray("RF64"));
        // The 32-bit size fields hold 0xFFFFFFFF, which tells readers to look in ds64. Its payload
        // starts at 20 with the file size, then the data size at 28 and the frame count at 36, 8
        // bytes each.
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 4), 0xFFFFFFFFu);
        QCOMPARE(d.mid(12, 4), QByteArray("ds64"));
        QCOMPARE(qFromLittleEndian<quint64>(d.constData() + 20), quint64(d.size() - 8));
        QCOMPARE(qFromLittleEndian<quint64>(d.constData() + 28), quint64(22050 * 4));
        QCOMPARE(qFromLittleEndian<quint64>(d.constData() + 36), quint64(22050));
        // The data header is at the same offset as in a RIFF file, because ds64 takes exactly the
        // room of the JUNK chunk.
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 48084), 0xFFFFFFFFu);
        QCOMPARE(judges::Probe(file, QStringLiteral("stream=duration")).toDouble(), 0.5);
        TFormat back;
        Planar s;
        QVERIFY(ReadWav(file, back, s));
        QCOMPARE(s[0].size(), 22050);
    }

    // A total size that reaches the 32-bit limit is RF64, one byte less RIFF.
    void rf64Threshold_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("rf64");
        QTest::newRow("at limit") << 0 << true;
        QTest::newRow("one below") << 1 << false;
    }
    void rf64Threshold()
    {
        QFETCH(int, extra);
        QFETCH(bool, rf64);
        const TFormat f{16, false, 2, 44100};
        // 48088 bytes of header and 4000 of samples make 52088, with no tags behind them. The
        // limit is this total or one more, so one byte decides the form.
        const quint64 total = 48088 + 4 * 1000;
        TWavWork::SetSize32LimitForTest(total + extra);
        const QString file = path(QStringLiteral("threshold%1.wav").arg(extra));
        QVERIFY(WriteWav(file, f, MakeSignal(f, 1000)));
        TWavWork::SetSize32LimitForTest(0);
        const QByteArray d = ReadBytes(file);
        // Both forms have the same length: the choice changes the header and moves no sample.
        QCOMPARE(quint64(d.size()), total);
        QCOMPARE(d.left(4), rf64 ? QByteArray("RF64") : QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 4), rf64 ? 0xFFFFFFFFu : quint32(total - 8));
        QCOMPARE(judges::Probe(file, QStringLiteral("stream=duration_ts")), QStringLiteral("1000"));
    }

    // Force32bitFormat above the limit: saturated sizes, no chunk behind the
    // data (a reader would take it for samples), and a log line.
    void force32Saturates()
    {
        const TFormat f{16, false, 2, 44100};
        const quint64 limit = 20000;
        TWavWork::SetSize32LimitForTest(limit);
        const QString file = path(QStringLiteral("force32.wav"));
        TWavWork::TParams params;
        params.FileName = file;
        params.Force32bitFormat = true;
        params.Id3Frames = {TextFrame("TIT2", QStringLiteral("Title"))};
        TWavWork w;
        QStringList log;
        // Written out by hand instead of through WriteWav, since the log line can be caught only
        // by connecting to the writer before it starts.
        connect(&w, &TAudioFileWork::onLogMessage, this, [&log](QString m, QDateTime) { log.append(m); });
        QVERIFY(w.Create(&params, nullptr));
        QVERIFY(w.OpenFile(true, false, nullptr));
        QVERIFY(w.CreateChunks());
        w.SetChannels(2);
        w.SetBitDepth(16);
        w.SetSampleRate(44100);
        QVERIFY(w.SaveAllChunksNoData(nullptr));
        // 6000 frames are 24000 bytes, so the samples alone exceed the limit of 20000.
        Planar s = MakeSignal(f, 6000);
        double* planes[2] = {s[0].data(), s[1].data()};
        QCOMPARE(w.WriteData(planes, 2, 6000, nullptr), 6000u);
        QVERIFY(w.CloseFile());
        TWavWork::SetSize32LimitForTest(0);
        const QByteArray d = ReadBytes(file);
        QCOMPARE(d.left(4), QByteArray("RIFF"));
        QCOMPARE(d.mid(12, 4), QByteArray("JUNK"));
        QCOMPARE(d.mid(48, 4), QByteArray("fmt "));
        // With Force32bitFormat there is no r64m chunk, so data follows fmt directly and the
        // samples start at 80.
        QCOMPARE(d.mid(72, 4), QByteArray("data"));
        // Both size fields stop at the limit instead of wrapping or turning to 0xFFFFFFFF.
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 4), quint32(limit));
        QCOMPARE(qFromLittleEndian<quint32>(d.constData() + 76), quint32(limit));
        // All samples are on disk although the sizes say less, and nothing follows them: the tag
        // given in the parameters is left out.
        QCOMPARE(d.size(), 80 + 6000 * 4);
        QVERIFY(!log.filter(QStringLiteral("saturated")).isEmpty());
    }

    // A sparse RF64 file of 4.5 GiB of samples: no disk is used.
    void sparseAbove4GiB()
    {
        const quint64 dataLen = (quint64(9) << 29) + 4;   // 4.5 GiB + one frame
        const QString file = path(QStringLiteral("big.wav"));
        // Only the data size is filled in, split into two 32-bit halves because it does not fit
        // one. File size and frame count stay 0, and the reader must manage with that.
        QByteArray ds64 = Le32(0) + Le32(0) + Le32(quint32(dataLen)) + Le32(quint32(dataLen >> 32)) + Le32(0) + Le32(0)
                          + Le32(0);
        QByteArray head = QByteArray("RF64") + Le32(0xFFFFFFFFu) + QByteArray("WAVE") + Chunk("ds64", ds64)
                          + Fmt16(2, 48000, 16) + QByteArray("data") + Le32(0xFFFFFFFFu);
        QVERIFY(WriteBytes(file, head));
        // Making the file longer with truncate leaves a hole that reads as zeros and, on a file
        // system with sparse files, takes no blocks.
        QVERIFY(::truncate(QFile::encodeName(file).constData(), static_cast<off_t>(head.size() + dataLen)) == 0);
        TWavWork r;
        TWavWork::TParams p;
        p.FileName = file;
        QVERIFY(r.Create(&p, nullptr));
        QVERIFY(r.OpenFile(false, false, nullptr));
        QVERIFY(r.IsRF64());
        QCOMPARE(r.GetDataLen_bytes(), dataLen);
        QCOMPARE(r.GetDataLen_smpls(), dataLen / 4);
        // Filled with 7.0 so that the zero found after reading must come from the file and not
        // from the fresh buffer.
        QVector<double> a(304, 7.0), b(304, 7.0);
        double* planes[2] = {a.data(), b.data()};
        QCOMPARE(r.ReadData(planes, 2, 304, nullptr), 304u);
        QCOMPARE(a[303], 0.0);
        r.CloseFile();

        // Opened for update, one block appended: the ds64 sizes follow.
        TWavWork u;
        QVERIFY(u.Create(&p, nullptr));
        // The two flags together open an existing file for update; true and false, as elsewhere,
        // start a new one.
        QVERIFY(u.OpenFile(true, true, nullptr));
        QCOMPARE(u.GetDataLen_bytes(), dataLen);
        a.fill(1.0);
        QCOMPARE(u.WriteData(planes, 2, 304, nullptr), 304u);
        QVERIFY(u.CloseFile());
        QFile check(file);
        QVERIFY(check.open(QIODevice::ReadOnly));
        // 48 bytes cover the 12-byte header and the whole ds64 chunk. The file size in it was 0
        // before and must now be right, and the data size must have grown by 304 * 4 = 1216 bytes.
        const QByteArray top = check.read(48);
        QCOMPARE(qFromLittleEndian<quint64>(top.constData() + 28), dataLen + 304 * 4);
        QCOMPARE(qFromLittleEndian<quint64>(top.constData() + 20), quint64(check.size() - 8));
        check.close();
        QFile::remove(file);
    }

    // Update of a file cut short: the declared length is clamped to what the
    // file holds, so the close writes true sizes.
    void updateClampsDataLength()
    {
        const TFormat f{16, false, 1, 8000};
        const QString file = path(QStringLiteral("cut.wav"));
        QVERIFY(WriteWav(file, f, MakeSignal(f, 1000)));
        const qint64 size = QFileInfo(file).size();
        // The header still declares 2000 bytes, but 1600 are left, which is 800 frames of 2 bytes.
        QVERIFY(QFile::resize(file, size - 400));   // 200 frames gone
        TWavWork u;
        TWavWork::TParams p;
        p.FileName = file;
        QVERIFY(u.Create(&p, nullptr));
        QVERIFY(u.OpenFile(true, true, nullptr));
        QCOMPARE(u.GetDataLen_bytes(), quint64(1600));
        Planar s = MakeSignal(f, 100);
        double* planes[1] = {s[0].data()};
        QCOMPARE(u.WriteData(planes, 1, 100, nullptr), 100u);
        QVERIFY(u.CloseFile());
        // 800 frames kept and 100 added. Had the update trusted the declared length, the close
        // would have counted 200 frames that do not exist.
        QCOMPARE(judges::Probe(file, QStringLiteral("stream=duration_ts")), QStringLiteral("900"));
        QCOMPARE(PyChunkIds(file), QStringLiteral("JUNK fmt r64m data"));
    }

    // A file that grows past the 32-bit sizes while opened for update turns
    // into RF64 through its JUNK placeholder.
    void updateGrowsIntoRf64()
    {
        const TFormat f{16, false, 2, 44100};
        const QString file = path(QStringLiteral("grow.wav"));
        QVERIFY(WriteWav(file, f, MakeSignal(f, 1000)));
        QCOMPARE(ReadBytes(file).left(4), QByteArray("RIFF"));
        // Set after the first file is written, so that one is still RIFF. It has 52088 bytes, the
        // limit is 54088, and the 1000 frames added bring it to 56088.
        TWavWork::SetSize32LimitForTest(48088 + 4 * 1500);
        TWavWork u;
        TWavWork::TParams p;
        p.FileName = file;
        QVERIFY(u.Create(&p, nullptr));
        QVERIFY(u.OpenFile(true, true, nullptr));
        Planar s = MakeSignal(f, 1000);
        double* planes[2] = {s[0].data(), s[1].data()};
        QCOMPARE(u.WriteData(planes, 2, 1000, nullptr), 1000u);
        QVERIFY(u.CloseFile());
        TWavWork::SetSize32LimitForTest(0);
        const QByteArray d = ReadBytes(file);
        QCOMPARE(d.left(4), QByteArray("RF64"));
        QCOMPARE(d.mid(12, 4), QByteArray("ds64"));
        QCOMPARE(qFromLittleEndian<quint64>(d.constData() + 20), quint64(d.size() - 8));
        QCOMPARE(qFromLittleEndian<quint64>(d.constData() + 28), quint64(8000));
        QCOMPARE(qFromLittleEndian<quint64>(d.constData() + 36), quint64(2000));
        QCOMPARE(judges::Probe(file, QStringLiteral("stream=duration_ts")), QStringLiteral("2000"));
        TFormat back;
        Planar read;
        QVERIFY(ReadWav(file, back, read));
        QCOMPARE(read[0].size(), 2000);
        // The appended block is the same signal as the first one, so the second half must match it
        // sample by sample. This shows that the header was changed without moving or overwriting
        // data.
        QCOMPARE(read[0].mid(1000), s[0]);
    }

    void readsFfmpegRf64()
    {
        const QString file = path(QStringLiteral("ff.wav"));
        // The muxer option makes ffmpeg write RF64 for a short file too. A quarter of a second at
        // 48000 Hz is 12000 frames, or 24000 interleaved values in stereo.
        JUDGE_VERIFY(judges::Run(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=0.25"),
             QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("pcm_s24le"),
             QStringLiteral("-rf64"), QStringLiteral("always"), file}));
        QCOMPARE(ReadBytes(file).left(4), QByteArray("RF64"));
        TFormat f;
        Planar s;
        QVERIFY(ReadWav(file, f, s));
        QCOMPARE(f.Bits, 24);
        QCOMPARE(f.Channels, 2);
        const std::vector<double> ref = judges::DecodeF64(file);
        QCOMPARE(s[0].size(), 12000);
        QCOMPARE(ref.size(), size_t(24000));
        for (int i = 0; i < 12000; ++i)
            for (int c = 0; c < 2; ++c)
                QCOMPARE(s[c][i] / 8388608.0, ref[2 * i + c]);
    }

    // Markers of a source r64m chunk and a cue point follow a rate change;
    // only the first 150 markers are written.
    void markersRescaled()
    {
        QByteArray r64m;
        // An entry of 320 bytes has its sample offset at 4 and its byte offset at 12. The markers
        // stand 1000 samples apart; the byte offset 12345 is there to be reset, as it would no
        // longer fit the converted file.
        for (int k = 0; k < 200; ++k) {
            QByteArray entry(320, '\0');
            qToLittleEndian<quint32>(quint32(k) * 1000u, entry.data() + 4);
            qToLittleEndian<quint32>(12345u, entry.data() + 12);
            r64m += entry;
        }
        // One cue point: the count 1, then id 7, position 0, the chunk id, two zero offsets and
        // the sample offset 44100, which is one second at the source rate.
        const QByteArray cue = Le32(1) + Le32(7) + Le32(0) + QByteArray("data") + Le32(0) + Le32(0) + Le32(44100);
        const QString source = path(QStringLiteral("markers_src.wav"));
        QVERIFY(WriteBytes(source, Riff(Fmt16(2, 44100, 16) + Chunk("r64m", r64m) + Chunk("cue ", cue)
                                        + Chunk("data", QByteArray(400, '\0')))));
        TWavWork r;
        TWavWork::TParams rp;
        rp.FileName = source;
        QVERIFY(r.Create(&rp, nullptr));
        QVERIFY(r.OpenFile(false, false, nullptr));
        QCOMPARE(r.Markers().size(), 200);

        const QString out = path(QStringLiteral("markers_out.wav"));
        TWavWork w;
        TWavWork::TParams wp;
        wp.FileName = out;
        QVERIFY(w.Create(&wp, nullptr));
        QVERIFY(w.OpenFile(true, false, nullptr));
        QVERIFY(w.CopyChunksFromAnotherFile(&r));
        w.SetChannels(2);
        w.SetFloatPointSample(false);
        w.SetBitDepth(16);
        // The rate change itself moves the markers, so it must come after
        // CopyChunksFromAnotherFile, which brings the markers and the old rate of 44100.
        w.SetSampleRate(96000);
        w.SetSampleRate(96000);   // no change: nothing rescaled twice
        QVERIFY(w.SaveAllChunksNoData(nullptr));
        // The 100 source frames last 217.7 frames at 96000 Hz, rounded up to 218.
        Planar s(2, QVector<double>(218, 0.0));
        double* planes[2] = {s[0].data(), s[1].data()};
        QCOMPARE(w.WriteData(planes, 2, 218, nullptr), 218u);
        QVERIFY(w.CloseFile());

        TWavWork check;
        TWavWork::TParams cp;
        cp.FileName = out;
        QVERIFY(check.Create(&cp, nullptr));
        QVERIFY(check.OpenFile(false, false, nullptr));
        QCOMPARE(check.GetSampleRate(), 96000u);
        const QList<TWavWork::TMarkerEntry64> markers = check.Markers();
        QCOMPARE(markers.size(), 150);
        for (int k = 0; k < 150; ++k) {
            // Marker 1 goes from 1000 to 1000 * 96000 / 44100 = 2176.87 and is rounded to 2177. A
            // second rescaling by the repeated SetSampleRate would give about 4739.
            const quint64 expected = static_cast<quint64>(std::trunc(k * 1000.0 * 96000.0 / 44100.0 + 0.5));
            QCOMPARE((quint64(markers[k].SampleOffsetHigh) << 32) | markers[k].SampleOffsetLow, expected);
            QCOMPARE(markers[k].ByteOffsetLow, 0u);
        }
        const int cueIndex = check.FindChunk(TWavWork::ctCue);
        QVERIFY(cueIndex >= 0);
        const TAudioFileWork::TChunk c = check.Chunks()[cueIndex];
        // The point starts behind the 4-byte count. Its sample offset, at 20, moves from 44100 to
        // 96000 and so still marks one second, while the position at 4 stays 0.
        QCOMPARE(qFromLittleEndian<quint32>(c.Data + 4 + 20), 96000u);
        QCOMPARE(qFromLittleEndian<quint32>(c.Data + 4 + 4), 0u);
        QCOMPARE(judges::Probe(out, QStringLiteral("stream=sample_rate")), QStringLiteral("96000"));
    }

    // ---- loudness hooks ----

    void peakRule_data()
    {
        QTest::addColumn<QVector<double>>("samples");
        QTest::addColumn<double>("peak");
        QTest::newRow("both polarities") << QVector<double>{-32768.0, 16384.0} << 0.0;
        // Positive samples are scaled by 32768, as the 0.5 for 16384 in the next row shows. The
        // highest one, 32767, would then give -0.000265 dB, but it must count as full scale and
        // report 0.
        QTest::newRow("just below full scale") << QVector<double>{32767.0, -16384.0} << 0.0;
        QTest::newRow("only positive") << QVector<double>{16384.0, 100.0} << 20.0 * std::log10(0.5);
        QTest::newRow("only negative") << QVector<double>{-8192.0, -1.0} << 20.0 * std::log10(0.25);
        // Silence has no logarithm, so a fixed -1000 dB stands for it.
        QTest::newRow("silent") << QVector<double>{0.0, 0.0} << -1000.0;
    }
    void peakRule()
    {
        QFETCH(QVector<double>, samples);
        QFETCH(double, peak);
        TWavWork w;
        TWavWork::TParams p;
        p.FileName = path(QStringLiteral("measure.wav"));
        p.OnlyMeasure = true;
        QVERIFY(w.Create(&p, nullptr));
        QVERIFY(w.OpenFile(true, false, nullptr));
        QVERIFY(w.CreateChunks());
        w.SetChannels(1);
        w.SetBitDepth(16);
        w.SetSampleRate(44100);
        double* planes[1] = {samples.data()};
        // The file is set to one channel and planes has one pointer, so a call for two must be
        // refused before a second pointer is read.
        QVERIFY(!w.MeasureData(planes, 2, 2, nullptr));
        QVERIFY(w.MeasureData(planes, 1, 2, nullptr));
        QList<TFileMeasurements> m;
        QVERIFY(w.GetFileMeasurementsByCh(m));
        QCOMPARE(m.size(), 1);
        QVERIFY2(std::fabs(m[0].Peak_dBFS - peak) < 1e-9, qPrintable(QString::number(m[0].Peak_dBFS)));
    }

    // The measuring pass feeds the meter: a stereo 1 kHz sine at -23 dBFS is
    // -23 LUFS (EBU Tech 3341, case 1).
    void measuringPassLoudness()
    {
        TWavWork w;
        TWavWork::TParams p;
        p.FileName = path(QStringLiteral("loudness.wav"));
        p.OnlyMeasure = true;
        p.LoudR128 = true;
        p.CachePath = mDir.path();
        QVERIFY(w.Create(&p, nullptr));
        QVERIFY(w.OpenFile(true, false, nullptr));
        QVERIFY(w.CreateChunks());
        w.SetChannels(2);
        w.SetFloatPointSample(true);
        w.SetBitDepth(32);
        w.SetSampleRate(48000);
        // Called once channels, type and rate are set, and before the first block is measured.
        QVERIFY(w.SetUpMeasure());
        // About 0.0708 as peak amplitude; with float samples full scale is 1.0, so no further
        // factor is needed.
        const double amplitude = std::pow(10.0, -23.0 / 20.0);
        QVector<double> left(4800), right(4800);
        double* planes[2] = {left.data(), right.data()};
        // 50 blocks of 4800 frames are 240000 frames, or 5 seconds. The sine is computed from the
        // position in the whole signal, so it runs on without a jump between blocks.
        for (int block = 0; block < 50; ++block) {
            for (int i = 0; i < 4800; ++i)
                left[i] = right[i] = amplitude * std::sin(2.0 * M_PI * 1000.0 * (block * 4800 + i) / 48000.0);
            QVERIFY(w.MeasureData(planes, 2, 4800, nullptr));
        }
        const TGateLoudness1770::TLoudnessParams loudness = w.GetLoudnessParams();
        QVERIFY(loudness.IntegratedValid);
        QVERIFY2(std::fabs(loudness.Integrated + 23.0f) < 0.1f, qPrintable(QString::number(loudness.Integrated)));
        QList<TFileMeasurements> m;
        QVERIFY(w.GetFileMeasurementsByCh(m));
        QCOMPARE(m.size(), 2);
        QCOMPARE(m[0].Count, qint64(240000));
        // At 1 kHz a period has 48 samples, and the 12th falls exactly on the crest, so the sample
        // peak reaches the amplitude itself.
        QVERIFY(std::fabs(m[1].Peak_dBFS + 23.0) < 0.01);
        QVERIFY(w.CloseFile());
        QVERIFY(!QFile::exists(p.FileName));   // a measuring pass writes nothing
    }

    void channelLabels_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<QString>("labels");
        // Without a mask the labels follow from the channel count, and the places after the sixth
        // get OT.
        QTest::newRow("2 no mask") << 2 << 0u << "LF RF";
        QTest::newRow("5 no mask") << 5 << 0u << "LF RF SW LR RR";
        QTest::newRow("8 no mask") << 8 << 0u << "LF RF CF SW LR RR OT OT";
        QTest::newRow("6 mask 3F") << 6 << 0x3Fu << "LF RF CF SW LR RR";
        // 0x60F is bits 0 to 3, 9 and 10. The first four have labels of their own; bits 9 and 10
        // come out as OT, unlike bits 4 and 5 of the mask 3F.
        QTest::newRow("6 mask 60F") << 6 << 0x60Fu << "LF RF CF SW OT OT";
    }
    void channelLabels()
    {
        QFETCH(int, channels);
        QFETCH(quint32, mask);
        QFETCH(QString, labels);
        // A 40-byte fmt chunk carries the mask into the reader.
        QByteArray fmt = Le16(0xFFFE) + Le16(quint16(channels)) + Le32(48000) + Le32(48000u * 2 * channels)
                         + Le16(quint16(2 * channels)) + Le16(16) + Le16(22) + Le16(16) + Le32(mask)
                         + QByteArray::fromHex("0100000000001000800000aa00389b71");
        const QString file = path(QStringLiteral("labels.wav"));
        // A mask of 0 selects the 16-byte chunk, which has no mask field. Fmt16 returns a whole
        // chunk, so mid(8) takes off its header before Chunk adds one again. The data is a single
        // silent frame.
        QVERIFY(WriteBytes(file, Riff(Chunk("fmt ", mask ? fmt : Fmt16(quint16(channels), 48000, 16).mid(8))
                                      + Chunk("data", QByteArray(2 * channels, '\0')))));
        TWavWork r;
        TWavWork::TParams p;
        p.FileName = file;
        QVERIFY(r.Create(&p, nullptr));
        QVERIFY(r.OpenFile(false, false, nullptr));
        QList<QString> list;
        QVERIFY(r.SetChannelsMaskForLoudnessMeasure(list));
        QCOMPARE(list.join(QLatin1Char(' ')), labels);
    }
};

// Starts the tests with a core application only, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstContainersWav)
#include "tst_containers_wav.moc"
