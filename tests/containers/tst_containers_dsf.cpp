// DSF: what we write is read by mutagen (rate, channels, sample count, tags)
// and decoded by ffmpeg (dsd_lsbf_planar) to a 1 kHz tone of the right level
// and in-band SNR; direct 1-bit copy is bit-exact; the block layout and its
// padding; clip counting; reading hostile headers; the in-place tag
// replacement and its refusals; short writes; gapless files that continue
// one modulator.

#include "containers/tdsffilework.h"

#include "judges.h"
#include "testfiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

using TFrame = TAudioFileWork::TId3FrameDecoded;
// 64 times 44100 Hz. One sample is one bit, so the same number is also the sample count of one
// second.
constexpr unsigned kDsd64 = 2822400;

TFrame TextFrame(const char* id, const QString& text)
{
    TFrame f;
    f.Id = QString::fromLatin1(id);
    f.Text = text;
    // Encoding 3 is UTF-8 in ID3v2, so names outside Latin-1 can be written as well.
    f.TextEncoding = 3;
    return f;
}

// Callers fill this by position, as in {kDsd64, 2, true, {}}, so the order of the members must
// stay as it is.
struct TDsfWrite
{
    unsigned rate = kDsd64;
    unsigned short channels = 2;
    bool directCopy = false;
    QList<TFrame> tags;
};

// Feeds `frames` samples per channel from `source(c, i)` in uneven blocks.
template <typename Source>
bool WriteDsf(const QString& path, const TDsfWrite& spec, quint64 frames, Source source,
              quint64* clipped = nullptr, qint64 failAfter = -1)
{
    TDSFFileWork w;
    TAudioFileWork::TParams params;
    params.FileName = path;
    params.DirectCopy = spec.directCopy;
    params.Id3Frames = spec.tags;
    // Create, OpenFile, the format and the header must come in this order, before the first
    // samples. The early returns lie ahead of the write budget, so they leave no budget set.
    if (!w.Create(&params, nullptr) || !w.OpenFile(true, false, nullptr))
        return false;
    w.SetChannels(spec.channels);
    w.SetSampleRate(spec.rate);
    if (!w.SaveAllChunksNoData(nullptr))
        return false;
    // 50000 is the larger of the two steps, so the buffers hold any block of the loop.
    std::vector<std::vector<double>> block(spec.channels, std::vector<double>(50000));
    std::vector<double*> ptrs(spec.channels);
    quint64 done = 0;
    unsigned step = 12345;
    bool writes = true;
    // Set after the header is saved, so its 92 bytes do not count and failAfter can be worked out
    // from sample and tag bytes alone. -1 means no limit.
    TAudioFileWork::SetWriteFailAfterForTest(failAfter);
    while (done < frames) {
        // The last step is cut to what remains: 100000 frames go in as 12345, 50000, 12345 and
        // 25310.
        const unsigned n = static_cast<unsigned>(std::min<quint64>(step, frames - done));
        for (unsigned c = 0; c < spec.channels; ++c) {
            for (unsigned i = 0; i < n; ++i)
                block[c][i] = source(c, done + i);
            ptrs[c] = block[c].data();
        }
        // The returned count is not compared with n, because it counts whole blocks written and
        // not samples taken in; mergedPiecesContinueTheBlock shows 32768 for 50000. A failed write
        // shows in the result of CloseFile.
        w.WriteData(ptrs.data(), spec.channels, n, nullptr);
        done += n;
        // 12345 is no multiple of 8 and neither step matches the 32768 samples of a block, so
        // blocks end inside bytes and inside file blocks.
        step = step == 12345 ? 50000 : 12345;
    }
    if (clipped)
        *clipped = w.GetClippedSamples();
    // Closing still writes the unfinished block and the tag, so the budget has to stay in force
    // until after this call. It is shared by all writers and must then be lifted.
    const bool closed = w.CloseFile();
    TAudioFileWork::SetWriteFailAfterForTest(-1);
    return writes && closed;
}

QByteArray DsfHeader(quint32 channels, quint32 rate, quint64 samples, quint64 dataBytes, quint64 tagBytes,
                     quint64 metadataOffset)
{
    // 28 bytes for the DSD chunk, 52 for fmt and 12 for the head of the data chunk. The counts and
    // offsets go in as given, so a caller can declare values that do not match the bytes that
    // follow. Fields not set below stay zero.
    QByteArray h(92, '\0');
    auto p = reinterpret_cast<unsigned char*>(h.data());
    std::memcpy(p, "DSD ", 4);
    qToLittleEndian<quint64>(28, p + 4);
    qToLittleEndian<quint64>(92 + dataBytes + tagBytes, p + 12);
    qToLittleEndian<quint64>(metadataOffset, p + 20);
    std::memcpy(p + 28, "fmt ", 4);
    qToLittleEndian<quint64>(52, p + 32);
    qToLittleEndian<quint32>(1, p + 40);
    // Right for one and two channels; the other counts passed in are those a reader has to refuse.
    qToLittleEndian<quint32>(channels == 1 ? 1 : 2, p + 48);
    qToLittleEndian<quint32>(channels, p + 52);
    qToLittleEndian<quint32>(rate, p + 56);
    // One bit per sample, which also says that the lowest bit of a byte is played first.
    qToLittleEndian<quint32>(1, p + 60);
    qToLittleEndian<quint64>(samples, p + 64);
    // A block is 4096 bytes of one channel, or 32768 samples.
    qToLittleEndian<quint32>(4096, p + 72);
    std::memcpy(p + 80, "data", 4);
    // The chunk size includes the chunk's own 12-byte head, so readers take 12 off to get the
    // sample bytes.
    qToLittleEndian<quint64>(dataBytes + 12, p + 84);
    return h;
}

// Reads one little-endian header field. The tests use offsets 12 for the file size, 20 for the
// metadata offset, 64 for the sample count and 84 for the data chunk size. The file must hold
// eight bytes from there on.
quint64 Field64(const QByteArray& file, int at)
{
    return qFromLittleEndian<quint64>(file.constData() + at);
}

// Encodes with the same settings that replaceTag passes to AddOrReplaceID3Data, so the length can
// be compared with the tag in the file. The encoder hands over a new[] buffer, which is freed here
// after the copy; a failure gives an empty array.
QByteArray Id3Of(const QList<TFrame>& tags)
{
    QList<TFrame> frames = tags;
    unsigned char* tag = nullptr;
    unsigned int length = 0;
    if (!TAudioFileWork::EncodeId3Tag(tag, length, frames, false, 3, -1, -1, QStringLiteral("JPG")))
        return QByteArray();
    QByteArray out(reinterpret_cast<char*>(tag), int(length));
    delete[] tag;
    return out;
}

// mutagen: "rate channels samples" and the text frames.
QString Mutagen(const QString& path)
{
    // The keys are sorted, so the result does not depend on the order of the frames in the file.
    // Without a tag there is just the first line.
    const QString script = QStringLiteral(
        "import sys\nfrom mutagen.dsf import DSF\nf = DSF(sys.argv[1])\n"
        "print(f.info.sample_rate, f.info.channels, f.info.fmt_chunk.sample_count)\n"
        "if f.tags is not None:\n"
        "    print('\\n'.join(sorted(k + '=' + str(f.tags[k]) for k in f.tags.keys() if k[:1] == 'T')))\n");
    return judges::RunPython(script, {path}).Text();
}

} // namespace

// Drives TDSFFileWork as writer, reader and tag editor and has the results judged by mutagen,
// ffmpeg, numpy or a look at the raw bytes. WriteDsf makes whole files through the writer, while
// DsfHeader and Id3Of build files by hand, so reading is also tested against bytes the writer did
// not make. The tests of joined pieces carry a TSigmaDeltaMod from one writer to the next. The
// write budget is shared by all writers and has to be lifted after each use.
class TestDsf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        JUDGES_REQUIRE("ffmpeg", "ffprobe", judges::Python());
    }

    // Runs after every test function, even one that a failed check ended early, so a leftover
    // budget cannot make the next test fail.
    void cleanup() { TAudioFileWork::SetWriteFailAfterForTest(-1); }

    // A 1 kHz tone at -6 dBFS through the modulator: ffmpeg decodes it at the
    // right level, and its in-band noise stays 85 dB below the tone.
    void modulatedToneDecodedByFfmpeg()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.dsf"));
        // -6 dBFS is a factor of about 0.501.
        const double amplitude = std::pow(10.0, -6.0 / 20.0);
        const quint64 frames = kDsd64;   // 1 s
        QVERIFY(WriteDsf(path, {kDsd64, 1, false, {TextFrame("TIT2", QStringLiteral("tone"))}}, frames,
                         [&](unsigned, quint64 i) { return amplitude * std::sin(2.0 * M_PI * 1000.0 * double(i) / kDsd64); }));
        QCOMPARE(judges::Probe(path, QStringLiteral("stream=codec_name")), QStringLiteral("dsd_lsbf_planar"));
        QCOMPARE(Mutagen(path), QStringLiteral("2822400 1 2822400\nTIT2=tone"));

        // Level and SNR measured by numpy: on ffmpeg's PCM, and on the 1-bit
        // stream itself (the loop's own noise floor, no decoder filter).
        const QString pcm = dir.filePath(QStringLiteral("tone.f64"));
        // The output is bare 64-bit floats without a header, so numpy can load the file as it is.
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                           QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                           QStringLiteral("f64le"), pcm}));
        // Fitting a sine and a cosine gives the level whatever the phase. The middle half of a
        // second gives bins 2 Hz apart; a Blackman main lobe reaches 3 bins, or 6 Hz, so the tone
        // stays within its 990 to 1010 Hz band and does not leak into the noise sum. ffmpeg gives
        // one value per byte, hence 2822400 / 8 = 352800 Hz. With one channel the blocks follow
        // each other in time, so the raw bytes can be unpacked in one go, lowest bit first, and
        // cut at the sample count to drop the padding.
        const QString script = QStringLiteral(R"(
import sys, numpy as np
def measure(x, rate):
    x = x[len(x) // 4: len(x) // 4 + len(x) // 2]      # away from both ends
    t = np.arange(len(x)) / rate
    basis = np.stack([np.sin(2 * np.pi * 1000 * t), np.cos(2 * np.pi * 1000 * t)], axis=1)
    coef = np.linalg.lstsq(basis, x, rcond=None)[0]
    level = 20 * np.log10(np.hypot(*coef))
    w = np.blackman(len(x))
    s = np.abs(np.fft.rfft(x * w)) ** 2
    f = np.fft.rfftfreq(len(x), 1.0 / rate)
    tone = (f > 990) & (f < 1010)
    noise = (f >= 20) & (f <= 20000) & ~((f > 980) & (f < 1020))
    return level, 10 * np.log10(s[tone].sum() / s[noise].sum())
pcm = np.fromfile(sys.argv[1], dtype='<f8')
raw = open(sys.argv[2], 'rb').read()
n = int.from_bytes(raw[64:72], 'little')
blocks = np.frombuffer(raw[92:92 + int.from_bytes(raw[84:92], 'little') - 12], dtype=np.uint8)
stream = np.unpackbits(blocks, bitorder='little')[:n].astype(np.float64) * 2 - 1
lp, sp = measure(pcm, 352800)
ls, ss = measure(stream, 2822400)
print('%.3f %.2f %.3f %.2f' % (lp, sp, ls, ss))
)");
        const judges::TRun run = judges::RunPython(script, {pcm, path});
        JUDGE_VERIFY(run);
        const QStringList v = QString::fromUtf8(run.Out).split(QLatin1Char(' '));
        // A script that printed something else stops here, before the pieces are used by index.
        QCOMPARE(v.size(), 4);
        const double level = v[0].toDouble(), snr = v[1].toDouble();
        const double loopLevel = v[2].toDouble(), loopSnr = v[3].toDouble();
        qInfo("DSD64 1 kHz -6 dBFS: ffmpeg PCM tone %.3f dB re the 1-bit swing, in-band SNR %.2f dB; "
              "1-bit stream tone %.3f dB, loop noise floor %.2f dB below the tone (20 Hz to 20 kHz)",
              level, snr, loopLevel, loopSnr);
        // 1.0 stands for 0 dB, which is half the 1-bit swing (a bit reads
        // back as +-2.0): -6 dBFS is a tone of 0.25 of the +-1 swing that
        // ffmpeg's decoder maps to +-1.0, -12.04 dB. The modulator's own
        // input scaling at DSD64 lowers it by a few tenths of a dB.
        QVERIFY2(std::fabs(level - (-12.04)) < 1.0, qPrintable(QString::number(level)));
        // The two levels come from the same bits, once through ffmpeg and once directly, so a
        // larger gap would mean that the two read the stream differently.
        QVERIFY2(std::fabs(level - loopLevel) < 0.1, qPrintable(QString::number(level - loopLevel)));
        QVERIFY2(snr >= 85.0, qPrintable(QString::number(snr)));
        QVERIFY2(loopSnr >= 85.0, qPrintable(QString::number(loopSnr)));
    }

    // ---- layout ----

    void blockLayout_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<quint64>("samples");
        QTest::addColumn<bool>("directCopy");
        QTest::addColumn<quint32>("channelType");
        // Four groups: three full ones take 98304 samples, and the last 1696 fill 212 bytes of
        // each block.
        QTest::newRow("stereo 100,000 modulated") << 2 << quint64(100000) << false << 2u;
        // Exactly one full block, so there is no padding and no empty block may follow.
        QTest::newRow("mono 32,768 exactly") << 1 << quint64(32768) << true << 1u;
        // The channel type is a code and not the count: five channels give 6 and six give 7.
        QTest::newRow("5 channels") << 5 << quint64(40000) << true << 6u;
        QTest::newRow("6 channels") << 6 << quint64(8) << true << 7u;
        // The last block gets 1699 samples, or 212 bytes and 3 bits, so its last real byte is
        // 0x07.
        QTest::newRow("stereo 100,003 copied") << 2 << quint64(100003) << true << 2u;
    }
    void blockLayout()
    {
        QFETCH(int, channels);
        QFETCH(quint64, samples);
        QFETCH(bool, directCopy);
        QFETCH(quint32, channelType);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("layout.dsf"));
        // Copied bits: every sample +1 so that padding is told apart.
        QVERIFY(WriteDsf(path, {kDsd64, quint16(channels), directCopy, {}}, samples,
                         [&](unsigned c, quint64 i) { return directCopy ? 1.0 : 0.5 * std::sin(0.001 * double(i + c)); }));
        const QByteArray file = testfiles::ReadBytes(path);
        // Rounds up to whole groups, a group being one 4096-byte block for each channel.
        const quint64 groups = (samples + 32767) / 32768;
        const quint64 data = groups * channels * 4096;
        // These files have no tag, so they end with the sample data and the metadata offset below
        // is 0.
        QCOMPARE(quint64(file.size()), 92 + data);
        QCOMPARE(Field64(file, 12), 92 + data);
        QCOMPARE(Field64(file, 20), quint64(0));
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 48), channelType);
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 52), quint32(channels));
        QCOMPARE(Field64(file, 64), samples);
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 72), 4096u);
        QCOMPARE(Field64(file, 84), data + 12);
        // The last block of every channel: real bits, then zero bits.
        const quint64 lastReal = samples - (groups - 1) * 32768;   // samples in the last block
        for (int c = 0; c < channels; ++c) {
            // Within a group the blocks stand in channel order, so the last group starts after
            // (groups - 1) * channels blocks.
            const char* block = file.constData() + 92 + ((groups - 1) * channels + c) * 4096;
            // Starts at the first byte without a real sample; a partly used byte is rounded up and
            // checked below. A full block starts at 4096 and skips the loop.
            for (quint64 byte = lastReal / 8 + (lastReal % 8 ? 1 : 0); byte < 4096; ++byte)
                if (block[byte] != 0)
                    QFAIL(qPrintable(QStringLiteral("channel %1: byte %2 of the last block is not 0").arg(c).arg(byte)));
            if (directCopy) {
                for (quint64 byte = 0; byte < lastReal / 8; ++byte)
                    QCOMPARE(quint8(block[byte]), quint8(0xFF));
                // Samples fill a byte from its lowest bit, so 3 leftover samples give (1 << 3) - 1
                // = 7 and the upper bits are padding.
                if (lastReal % 8)
                    QCOMPARE(quint8(block[lastReal / 8]), quint8((1u << (lastReal % 8)) - 1));
            }
        }
        // The same padding with the numbers written out, apart from the formulas above: group 3,
        // channel 1, from byte 212 on.
        if (samples == 100000 && !directCopy)
            QCOMPARE(file.mid(92 + (3 * 2 + 1) * 4096 + 212), QByteArray(4096 - 212, '\0'));
    }

    // A DSF fixture built from the format description is copied bit for bit.
    void directCopyBitExact()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.dsf"));
        const QString out = dir.filePath(QStringLiteral("out.dsf"));
        const quint64 samples = 70001;   // 3 groups, the last byte partial
        const quint64 groups = 3;
        QByteArray data(int(groups * 2 * 4096), '\0');
        // The fixed seed gives the same bits on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        // Sample 40000 of channel 1 is number 7232 in group 1, so it is bit 0 of byte 3 * 4096 +
        // 904 = 13192. The bit number can use i directly because a block is a multiple of 8
        // samples.
        for (int c = 0; c < 2; ++c)
            for (quint64 i = 0; i < samples; ++i)
                if (random.bounded(2))
                    data[int(((i / 32768) * 2 + c) * 4096 + (i % 32768) / 8)] |= char(1 << (i % 8));
        const QByteArray tag = Id3Of({TextFrame("TIT2", QStringLiteral("copied"))});
        QVERIFY(testfiles::WriteBytes(in, DsfHeader(2, kDsd64, samples, data.size(), tag.size(), 92 + data.size()) + data + tag));

        TDSFFileWork reader;
        TAudioFileWork::TParams rp;
        rp.FileName = in;
        QVERIFY(reader.Create(&rp, nullptr) && reader.OpenFile(false, false, nullptr));
        QCOMPARE(reader.GetDataLen_smpls(), samples);
        QCOMPARE(reader.GetBlockForRead_smpls(), 32768u);
        TDSFFileWork writer;
        TAudioFileWork::TParams wp;
        wp.FileName = out;
        wp.DirectCopy = true;
        QVERIFY(writer.Create(&wp, nullptr) && writer.OpenFile(true, false, nullptr));
        // The writer gets neither a channel count nor a rate of its own; both come from the reader
        // here, together with the tag, as the mutagen check at the end shows.
        QVERIFY(writer.CopyChunksFromAnotherFile(&reader));
        QVERIFY(writer.SaveAllChunksNoData(nullptr));
        std::vector<double> l(32768), r(32768);
        double* ptrs[2] = {l.data(), r.data()};
        quint64 total = 0;
        // Each read gives up to one block per channel and 0 at the end; the last of the three
        // gives 70001 - 65536 = 4465 samples.
        for (unsigned n; (n = reader.ReadData(ptrs, 2, 32768, nullptr)) > 0; total += n)
            writer.WriteData(ptrs, 2, n, nullptr);
        QCOMPARE(total, samples);
        QVERIFY(writer.CloseFile());
        reader.CloseFile();

        const QByteArray copy = testfiles::ReadBytes(out);
        // Compares whole blocks, so the zero bits after the last sample must match too.
        QCOMPARE(copy.mid(92, data.size()), data);
        QCOMPARE(Field64(copy, 64), samples);
        QCOMPARE(Mutagen(out), QStringLiteral("2822400 2 70001\nTIT2=copied"));
    }

    void clipsCountedBothSides()
    {
        QTemporaryDir dir;
        quint64 clipped = 0;
        // Every hundredth sample lies outside the range, at +1.5 in one channel and -1.5 in the
        // other. The -1.0 values are full scale but not over it and must not count.
        QVERIFY(WriteDsf(dir.filePath(QStringLiteral("clip.dsf")), {kDsd64, 2, false, {}}, 1000,
                         [](unsigned c, quint64 i) { return i % 100 == 0 ? (c ? -1.5 : 1.5) : i % 7 == 0 ? -1.0 : 0.1; },
                         &clipped));
        // 10 samples in each of 2 channels. 1000 samples fill no block and WriteDsf asks before
        // closing, so clips are counted as samples are taken in.
        QCOMPARE(clipped, quint64(20));
    }

    // ---- reading hostile or damaged headers ----

    void readHeaders_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<quint64>("samples");
        QTest::addColumn<int>("tagFrames");
        // Two mono blocks, room for 65536 samples; 0x55 gives alternating bits that start with a
        // 1.
        const QByteArray data(2 * 4096, '\x55');
        const QByteArray tag = Id3Of({TextFrame("TIT2", QStringLiteral("x"))});
        QTest::newRow("tag") << DsfHeader(1, kDsd64, 20000, data.size(), tag.size(), 92 + data.size()) + data + tag
                             << true << quint64(20000) << 1;
        QTest::newRow("metadata offset past the end")
            << DsfHeader(1, kDsd64, 65536, data.size(), 0, 1 << 30) + data << true << quint64(65536) << 0;
        // The declared count is cut to the 8192 * 8 = 65536 samples that the data can hold, and
        // the file still opens.
        QTest::newRow("sample count beyond the data")
            << DsfHeader(1, kDsd64, 1000000, data.size(), 0, 0) + data << true << quint64(65536) << 0;
        QTest::newRow("no channels") << DsfHeader(0, kDsd64, 100, data.size(), 0, 0) + data << false << quint64(0) << 0;
        QTest::newRow("65535 channels") << DsfHeader(65535, kDsd64, 100, data.size(), 0, 0) + data << false << quint64(0) << 0;
        // 60 bytes end inside the fmt chunk, before the sample count.
        QTest::newRow("short header") << DsfHeader(1, kDsd64, 100, 0, 0, 0).left(60) << false << quint64(0) << 0;
        QTest::newRow("not DSD") << QByteArray("RIFF") + DsfHeader(1, kDsd64, 100, 0, 0, 0).mid(4) << false << quint64(0) << 0;
    }
    void readHeaders()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, opens);
        QFETCH(quint64, samples);
        QFETCH(int, tagFrames);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.dsf"));
        QVERIFY(testfiles::WriteBytes(path, file));
        TDSFFileWork reader;
        TAudioFileWork::TParams params;
        params.FileName = path;
        QList<QString> errs;
        QVERIFY(reader.Create(&params, nullptr));
        QCOMPARE(reader.OpenFile(false, false, &errs), opens);
        if (!opens) {
            // Each refused header gives the same single message with the path, and nothing
            // besides.
            QCOMPARE(errs, QList<QString>{QStringLiteral("Error read header of file (%1)").arg(path)});
            return;
        }
        QCOMPARE(reader.GetDataLen_smpls(), samples);
        QCOMPARE(reader.GetID3Frames().size(), tagFrames);
        std::vector<double> buffer(32768);
        double* ptr = buffer.data();
        quint64 total = 0;
        for (unsigned n; (n = reader.ReadData(&ptr, 1, 32768, nullptr)) > 0;)
            total += n;
        QCOMPARE(total, samples);
        // Later reads overwrite the buffer, but every block has the same pattern, so the first two
        // values hold whichever block came last.
        QCOMPARE(buffer[0], 2.0);    // 0x55: bit 0 set
        QCOMPARE(buffer[1], -2.0);
    }

    void hostileHeaders()
    {
        QTemporaryDir dir;
        const QByteArray tag = Id3Of({TextFrame("TIT2", QStringLiteral("x"))});
        const QByteArray data(2 * 4096, '\x33');
        const QByteArray bytes = DsfHeader(2, kDsd64, 20000, data.size(), tag.size(), 92 + data.size()) + data + tag;
        const QString path = dir.filePath(QStringLiteral("bad.dsf"));
        // A fixed seed, so a variant that fails can be built again.
        QRandomGenerator random(99);
        std::vector<double> l(32768), r(32768);
        double* ptrs[2] = {l.data(), r.data()};
        // The main point is that neither opening nor reading goes wrong on any variant. Refusing a
        // file is a good result, and so is opening it.
        for (int variant = 0; variant < 600; ++variant) {
            QByteArray bad = bytes;
            if (variant < 100) {
                // Cuts the file in steps of one percent, from an empty file in variant 0 up to
                // almost the whole.
                bad.truncate(variant * bytes.size() / 100);
            } else {
                // Flip bytes of the header and of the tag.
                for (int k = 0; k < 3; ++k) {
                    // Picks the header or the tag with equal chance. The sample bytes are left
                    // alone, since any value there is valid.
                    const int at = random.bounded(2) ? random.bounded(92) : 92 + data.size() + random.bounded(tag.size());
                    bad[at] = char(random.bounded(256));
                }
            }
            QVERIFY(testfiles::WriteBytes(path, bad));
            TDSFFileWork reader;
            TAudioFileWork::TParams params;
            params.FileName = path;
            QVERIFY(reader.Create(&params, nullptr));
            if (!reader.OpenFile(false, false, nullptr))
                continue;
            const unsigned short channels = reader.GetChannels();
            // There are buffers for two channels, so a file that now declares another count is not
            // read.
            if (channels == 2)
                while (reader.ReadData(ptrs, 2, 32768, nullptr) > 0) {
                }
            // A byte holds 8 samples at most, even with one channel, so a larger length would come
            // from the header and not from the file.
            QVERIFY(reader.GetDataLen_smpls() <= quint64(bad.size()) * 8);
        }
    }

    // ---- tag replacement in place ----

    void replaceTag()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tagged.dsf"));
        const QByteArray data(2 * 2 * 4096, '\x69');
        // The old tag is longer than the new one, so the file has to shrink and no old bytes may
        // stay behind the new tag.
        QList<TFrame> big{TextFrame("TIT2", QString(9900, QLatin1Char('a')))};
        const QByteArray oldTag = Id3Of(big);
        QVERIFY(oldTag.size() > 9900);
        QVERIFY(testfiles::WriteBytes(path, DsfHeader(2, kDsd64, 65536, data.size(), oldTag.size(), 92 + data.size())
                                           + data + oldTag));
        const qint64 before = QFileInfo(path).size();
        QList<TFrame> small{TextFrame("TIT2", QString(3900, QLatin1Char('b'))), TextFrame("TPE1", QStringLiteral("Ärtist"))};
        const QByteArray newTag = Id3Of(small);
        QList<QString> log;
        QVERIFY2(TDSFFileWork::AddOrReplaceID3Data(path, small, false, 3, -1, -1, QStringLiteral("JPG"), &log),
                 qPrintable(log.join(QLatin1Char('\n'))));
        const QByteArray after = testfiles::ReadBytes(path);
        // The tag is the last part of the file, so the size changes by the difference between the
        // two tags. The file size in the header has to follow, while the metadata offset and the
        // samples stay.
        QCOMPARE(qint64(after.size()), before - oldTag.size() + newTag.size());
        QCOMPARE(Field64(after, 12), quint64(after.size()));
        QCOMPARE(Field64(after, 20), quint64(92 + data.size()));
        QCOMPARE(after.mid(92, data.size()), data);
        QVERIFY(Mutagen(path).endsWith(QStringLiteral("TPE1=Ärtist")));

        // A file without a tag gets one at its end.
        const QString bare = dir.filePath(QStringLiteral("bare.dsf"));
        // Metadata offset 0 means that there is no tag; afterwards the offset points to the end of
        // the sample data.
        QVERIFY(testfiles::WriteBytes(bare, DsfHeader(2, kDsd64, 65536, data.size(), 0, 0) + data));
        QVERIFY(TDSFFileWork::AddOrReplaceID3Data(bare, small, false, 3, -1, -1, QStringLiteral("JPG"), &log));
        QCOMPARE(Field64(testfiles::ReadBytes(bare), 20), quint64(92 + data.size()));
        QCOMPARE(QFileInfo(bare).size(), qint64(92 + data.size() + newTag.size()));
    }

    void replaceTagRefusals_data()
    {
        QTest::addColumn<quint64>("metadataOffset");
        QTest::newRow("inside the sample data") << quint64(92 + 4096);
        QTest::newRow("inside the header") << quint64(40);
        // 1 is a marker that the test turns into an offset of 1 << 40.
        QTest::newRow("past the end of the file") << quint64(1);
    }
    void replaceTagRefusals()
    {
        QFETCH(quint64, metadataOffset);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.dsf"));
        const QByteArray data(2 * 4096, '\x69');
        const QByteArray tag = Id3Of({TextFrame("TIT2", QStringLiteral("old"))});
        const quint64 offset = metadataOffset == 1 ? quint64(1) << 40 : metadataOffset;
        const QByteArray bytes = DsfHeader(1, kDsd64, 65536, data.size(), tag.size(), offset) + data + tag;
        QVERIFY(testfiles::WriteBytes(path, bytes));
        QList<QString> log;
        QVERIFY(!TDSFFileWork::AddOrReplaceID3Data(path, {TextFrame("TIT2", QStringLiteral("new"))}, false, 3, -1, -1,
                                                   QStringLiteral("JPG"), &log));
        // A refusal must come before the first write: the file stays as it was to the last byte,
        // even with its wrong offset.
        QCOMPARE(testfiles::ReadBytes(path), bytes);
    }

    // ---- failures reported ----

    void shortWriteReported()
    {
        QTemporaryDir dir;
        // A stereo group takes 8192 bytes, so a budget of three groups and 100 bytes ends in the
        // fourth of the seven groups that 200000 samples need.
        const QString path = dir.filePath(QStringLiteral("short.dsf"));
        // The budget runs out inside the sample data.
        QVERIFY(!WriteDsf(path, {kDsd64, 2, true, {}}, 200000, [](unsigned, quint64 i) { return i % 3 ? 1.0 : -1.0; },
                          nullptr, 3 * 8192 + 100));

        // The budget runs out at the tag: the header never counts it.
        const QString tagged = dir.filePath(QStringLiteral("tag.dsf"));
        // 65536 mono samples fill two blocks, or 8192 bytes, which leaves 5 bytes for the tag.
        QVERIFY(!WriteDsf(tagged, {kDsd64, 1, true, {TextFrame("TIT2", QStringLiteral("lost"))}}, 65536,
                          [](unsigned, quint64) { return 1.0; }, nullptr, 2 * 4096 + 5));
        const QByteArray file = testfiles::ReadBytes(tagged);
        QCOMPARE(Field64(file, 20), quint64(0));
        // The 5 tag bytes that were written are gone as well: the file ends with the sample data.
        QCOMPARE(file.size(), 92 + 2 * 4096);
    }

    // Pieces of a merged output: the first keeps its unfinished block in the
    // modulator, the next continues it in the same file, reopened for update.
    void mergedPiecesContinueTheBlock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("merged.dsf"));
        std::vector<double> ones(50000, 1.0);
        double* ptr = ones.data();
        // Lives outside both blocks, because it has to outlast the first writer and reach the
        // second.
        TSigmaDeltaMod carried;
        {
            TDSFFileWork first;
            TAudioFileWork::TParams params;
            params.FileName = path;
            params.DirectCopy = true;
            QVERIFY(first.Create(&params, nullptr) && first.OpenFile(true, false, nullptr));
            first.SetChannels(1);
            first.SetSampleRate(kDsd64);
            QVERIFY(first.SaveAllChunksNoData(nullptr));
            // One whole block is written and the other 17232 samples wait in the modulator.
            QCOMPARE(first.WriteData(&ptr, 1, 50000, nullptr), 32768u);
            // Has to be set before closing, which would otherwise pad the unfinished block with
            // zeros and write it, leaving a gap in the merged stream.
            first.mSkipLastBlockWrite = true;
            QVERIFY(first.GetSigmaDeltaMod(carried));
            QVERIFY(first.CloseFile());
        }
        QCOMPARE(QFileInfo(path).size(), qint64(92 + 4096));
        {
            TDSFFileWork next;
            TAudioFileWork::TParams params;
            params.FileName = path;
            params.DirectCopy = true;
            // The second true opens the existing file for update, so the samples go on after the
            // block that is already there.
            QVERIFY(next.Create(&params, nullptr) && next.OpenFile(true, true, nullptr));
            next.SetChannels(1);
            next.SetSampleRate(kDsd64 * 2);
            QVERIFY(!next.SetSigmaDeltaMod(carried));   // another rate: refused
            // The modulator is accepted once the rate is the one it ran at, so the rate has to be
            // set first.
            next.SetSampleRate(kDsd64);
            QVERIFY(next.SetSigmaDeltaMod(carried));
            // 17232 carried and 30000 new samples make 47232: one whole block now, and 14464
            // samples left for closing.
            QCOMPARE(next.WriteData(&ptr, 1, 30000, nullptr), 32768u);
            QVERIFY(next.CloseFile());
        }
        const QByteArray file = testfiles::ReadBytes(path);
        // The count covers both pieces, 50000 + 30000, and not just the one written last.
        QCOMPARE(Field64(file, 64), quint64(80000));
        QCOMPARE(file.size(), 92 + 3 * 4096);
        // 80000 samples of +1 are 10000 bytes of 0xff. Padding between the pieces would show as
        // zeros in this range.
        QCOMPARE(file.mid(92, 10000), QByteArray(10000, '\xff'));   // no gap between the pieces
        QCOMPARE(file.mid(92 + 10000), QByteArray(3 * 4096 - 10000, '\0'));
    }

    void nextFileContinuesAfterTheLastByte_data()
    {
        QTest::addColumn<bool>("directCopy");
        QTest::newRow("modulated") << false;
        QTest::newRow("1-bit copy") << true;
    }
    // Gapless files: the first ends inside a byte and a block, the next
    // takes the modulator as the first's close leaves it. mutagen reads each
    // count, numpy the bits: the two played in turn are the one file written
    // at once, bit for bit, each sample in one file only.
    void nextFileContinuesAfterTheLastByte()
    {
        QFETCH(bool, directCopy);
        QTemporaryDir dir;
        const unsigned short channels = 2;
        // 75413 samples: two full blocks, 1234 full bytes and 5 bits, so the first file ends with
        // a partly filled byte.
        const quint64 first = 2 * 32768 + 1234 * 8 + 5;
        const quint64 total = first + 50000;
        QRandomGenerator random(7);
        // The signal is worked out once and kept, so the single file and the two pieces get the
        // same values, random bits included.
        std::vector<std::vector<double>> signal(channels, std::vector<double>(total));
        for (unsigned c = 0; c < channels; ++c)
            for (quint64 i = 0; i < total; ++i)
                signal[c][i] = directCopy ? (random.bounded(2) ? 1.0 : -1.0)
                                          : 0.5 * std::sin(2.0 * M_PI * (300.0 + 200.0 * c) * double(i) / kDsd64);
        const auto source = [&](unsigned c, quint64 i) { return signal[c][i]; };
        const QString whole = dir.filePath(QStringLiteral("whole.dsf"));
        QVERIFY(WriteDsf(whole, {kDsd64, channels, directCopy, {}}, total, source));

        const QStringList pieces{dir.filePath(QStringLiteral("one.dsf")), dir.filePath(QStringLiteral("two.dsf"))};
        TSigmaDeltaMod carried;
        for (int k = 0; k < 2; ++k) {
            TDSFFileWork w;
            TAudioFileWork::TParams params;
            params.FileName = pieces[k];
            params.DirectCopy = directCopy;
            QVERIFY(w.Create(&params, nullptr) && w.OpenFile(true, false, nullptr));
            w.SetChannels(channels);
            w.SetSampleRate(kDsd64);
            // The modulator is handed over after the rate is set and before the header is saved,
            // so no sample goes through a fresh one.
            if (k == 1)
                QVERIFY(w.SetSigmaDeltaMod(carried));
            QVERIFY(w.SaveAllChunksNoData(nullptr));
            const quint64 from = k == 0 ? 0 : first;
            const quint64 to = k == 0 ? first : total;
            for (quint64 at = from; at < to;) {
                // Other steps than in WriteDsf, so equal bits also show that the block size has no
                // effect on the stream.
                const unsigned n = static_cast<unsigned>(std::min<quint64>(20011, to - at));
                std::vector<double*> ptrs(channels);
                for (unsigned c = 0; c < channels; ++c)
                    ptrs[c] = signal[c].data() + at;
                w.WriteData(ptrs.data(), channels, n, nullptr);
                at += n;
            }
            if (k == 0) {
                // Unlike GetSigmaDeltaMod in the merged case, this leaves the unfinished byte and
                // block to the first file. The two counts below must be 0, or the next file would
                // begin with samples that the first one holds too.
                QVERIFY(w.GetSigmaDeltaModForNextFile(carried));
                QCOMPARE(carried.GetInputBitsCnt(), 0);
                QCOMPARE(carried.GetPosInBlock(), 0);
            }
            QVERIFY(w.CloseFile());
        }
        // The sample bytes are arranged as groups, channels and 4096 bytes, then turned so that
        // each channel's blocks follow each other. Every file is cut at its own sample count
        // before the two are joined; padding left in the first would shift the second and show as
        // a difference.
        const QString script = QStringLiteral(R"(
import sys, numpy as np
from mutagen.dsf import DSFFile
def bits(path):
    with open(path, 'rb') as f:
        d = DSFFile(f)
        f.seek(d.data_chunk.chunk_offset + 12)
        raw = np.frombuffer(f.read(d.data_chunk.chunk_size - 12), dtype=np.uint8)
    ch, n = d.fmt_chunk.channel_num, d.fmt_chunk.sample_count
    planes = raw.reshape(-1, ch, 4096).transpose(1, 0, 2).reshape(ch, -1)
    return np.unpackbits(planes, axis=1, bitorder='little')[:, :n]
one, two, whole = (bits(p) for p in sys.argv[1:])
joined = np.concatenate([one, two], axis=1)
same = joined.shape == whole.shape and bool(np.all(joined == whole))
print(one.shape[1], two.shape[1], whole.shape[1], 'same' if same else 'differ')
)");
        const judges::TRun run = judges::RunPython(script, pieces + QStringList{whole});
        JUDGE_VERIFY(run);
        QCOMPARE(run.Text(), QStringLiteral("%1 %2 %3 same").arg(first).arg(total - first).arg(total));
    }

    // Opened for update, a file continues after the whole block groups it
    // really holds, whatever its header declares.
    void updateClampsDeclaredLength()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.dsf"));
        const QByteArray data(3 * 2 * 4096, '\x0f');
        // The header declares three groups, 98304 samples, but the file holds two whole ones and
        // 100 bytes of the third.
        QVERIFY(testfiles::WriteBytes(path, DsfHeader(2, kDsd64, 3 * 32768, data.size(), 0, 0) + data.left(2 * 8192 + 100)));
        TDSFFileWork w;
        TAudioFileWork::TParams params;
        params.FileName = path;
        params.DirectCopy = true;
        QVERIFY(w.Create(&params, nullptr) && w.OpenFile(true, true, nullptr));
        w.SetChannels(2);
        w.SetSampleRate(kDsd64);
        std::vector<double> l(8, 1.0), r(8, -1.0);
        double* ptrs[2] = {l.data(), r.data()};
        w.WriteData(ptrs, 2, 8, nullptr);
        QVERIFY(w.CloseFile());
        const QByteArray file = testfiles::ReadBytes(path);
        // Two groups are kept and 8 samples added: 65536 + 8. The declared third group does not
        // count.
        QCOMPARE(Field64(file, 64), quint64(2 * 32768 + 8));
        QCOMPARE(Field64(file, 84), quint64(3 * 8192 + 12));
        // The new group starts where the torn one stood and is padded to its full 8192 bytes.
        QCOMPARE(file.size(), 92 + 3 * 8192);
        // Eight samples are one byte per channel: all ones on the left and all zeros on the right,
        // one block further on. The old bytes were 0x0f, so neither value can be a leftover.
        QCOMPARE(quint8(file[92 + 2 * 8192]), quint8(0xFF));
        QCOMPARE(quint8(file[92 + 2 * 8192 + 4096]), quint8(0x00));
    }

    void channelLabels()
    {
        QTemporaryDir dir;
        TDSFFileWork w;
        TAudioFileWork::TParams params;
        params.FileName = dir.filePath(QStringLiteral("m.dsf"));
        // With this set the object is opened as a writer and given a channel count, but no header
        // and no samples follow.
        params.OnlyMeasure = true;
        QVERIFY(w.Create(&params, nullptr) && w.OpenFile(true, false, nullptr));
        w.SetChannels(5);
        QList<QString> labels;
        QVERIFY(w.SetChannelsMaskForLoudnessMeasure(labels));
        QCOMPARE(labels, (QList<QString>{"LF", "RF", "CF", "LR", "RR"}));
        // The object reports 32-bit float, the form in which samples pass through it, and not the
        // single bit of the file.
        QCOMPARE(w.GetBitDepth(), quint16(32));
        QVERIFY(w.IsFloatPointSample());
    }
};

QTEST_GUILESS_MAIN(TestDsf)
#include "tst_containers_dsf.moc"
