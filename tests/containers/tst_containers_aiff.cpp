// AIFF and AIFF-C: files that ffmpeg and sox write are read to the values
// ffmpeg decodes; files we write are read by sox, ffprobe, ffmpeg and mutagen;
// the SSND offset, pad bytes, sample-rate field, short writes, update mode
// and the tag replacement through a raw copy.

#include "containers/taiffwork.h"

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

// Distinct tones per channel, `amplitude` relative to full scale.
std::vector<std::vector<double>> Tones(unsigned channels, unsigned frames, unsigned rate, double amplitude)
{
    // Channel c gets a sine of 440 * (c + 1) Hz, so channel 0 is 440 Hz and channel 1 is 880 Hz.
    // Because the channels differ, a reader or writer that swaps or mixes them gives wrong sample
    // values and not merely a different order of equal data.
    std::vector<std::vector<double>> out(channels, std::vector<double>(frames));
    for (unsigned c = 0; c < channels; ++c)
        for (unsigned i = 0; i < frames; ++i)
            out[c][i] = amplitude * std::sin(2.0 * M_PI * (440.0 * (c + 1)) * i / rate);
    return out;
}

// The tests fill this by position, as in {24, false, 44100, 2}, so the order of the fields is part
// of its interface: bits, float flag, rate, channels. Reordering them would silently change what
// those tests write.
struct TWriteSpec
{
    unsigned short bits = 16;
    bool floatPoint = false;
    unsigned rate = 44100;
    unsigned short channels = 2;
};

// Writes `signal` (full scale 1.0) through TAiffWork in uneven blocks.
bool WriteAiff(const QString& path, const TWriteSpec& spec, const std::vector<std::vector<double>>& signal,
               const QList<TFrame>& tags = {}, quint64* clipped = nullptr)
{
    // The calls follow a fixed order: open, create the chunks, set the format and the tags, write
    // the header with SaveAllChunksNoData, then the samples, then close. The format has to be
    // known before the header goes out, and the lengths are only settled at the close.
    TAiffWork w;
    TAudioFileWork::TParams params;
    params.FileName = path;
    if (!w.Create(&params, nullptr) || !w.OpenFile(true, false, nullptr) || !w.CreateChunks())
        return false;
    w.SetChannels(spec.channels);
    w.SetFloatPointSample(spec.floatPoint);
    w.SetBitDepth(spec.bits);
    w.SetSampleRate(spec.rate);
    QList<TFrame> frames = tags;
    if (!frames.isEmpty())
        w.SetId3Tags(frames, true);
    if (!w.SaveAllChunksNoData(nullptr))
        return false;
    // WriteData takes integer formats in units of their own sample steps, so full scale becomes
    // 2^(bits - 1): at 16 bits a signal of 0.5 is handed over as 16384. Float formats are passed
    // unscaled.
    const double scale = spec.floatPoint ? 1.0 : std::ldexp(1.0, spec.bits - 1);
    const unsigned total = static_cast<unsigned>(signal[0].size());
    // The block holds 1000 frames, the larger of the two step sizes used below; a larger step
    // would need a larger block.
    std::vector<std::vector<double>> block(spec.channels, std::vector<double>(1000));
    std::vector<double*> ptrs(spec.channels);
    // The step alternates between 333 and 1000 frames, so block borders fall at irregular places.
    // 4410 frames go out as 333, 1000, 333, 1000, 333, 1000, 333 and a rest of 78. The increment
    // adds the step just used before it switches to the other one.
    for (unsigned done = 0, step = 333; done < total; done += step, step = step == 333 ? 1000 : 333) {
        const unsigned n = std::min(step, total - done);
        for (unsigned c = 0; c < spec.channels; ++c) {
            for (unsigned i = 0; i < n; ++i)
                block[c][i] = signal[c][done + i] * scale;
            ptrs[c] = block[c].data();
        }
        // A count below n is a short write and fails the whole call; the object is then destroyed
        // without an explicit CloseFile.
        if (w.WriteData(ptrs.data(), spec.channels, n, nullptr) != n)
            return false;
    }
    if (clipped)
        *clipped = w.GetClippedSamples();
    // The result of the close is passed on because the header is rewritten there, and that write
    // can fail after all samples went through.
    return w.CloseFile();
}

// Everything a reader delivers, planar, at full scale 1.0.
struct TReadResult
{
    // Stays false when the file cannot be opened; the format fields then keep their zeros while
    // errors may still hold messages. After a successful open it carries the result of CloseFile.
    bool ok = false;
    unsigned rate = 0;
    unsigned short channels = 0;
    unsigned short bits = 0;
    bool floatPoint = false;
    quint64 frames = 0;
    // Indexed as samples[channel][frame], unlike the interleaved vectors the judges deliver.
    std::vector<std::vector<double>> samples;
    QList<TFrame> tags;
    QList<QString> errors;
};

// Opens for reading, copies the format and the tags, then pulls samples until none are left.
// Callers check ok first, since a refused file returns early with empty samples.
TReadResult ReadAiff(const QString& path)
{
    TReadResult r;
    TAiffWork w;
    TAudioFileWork::TParams params;
    params.FileName = path;
    params.ForceNoId3 = false;
    if (!w.Create(&params, nullptr) || !w.OpenFile(false, false, &r.errors))
        return r;
    r.rate = w.GetSampleRate();
    r.channels = w.GetChannels();
    r.bits = w.GetBitDepth();
    r.floatPoint = w.IsFloatPointSample();
    r.frames = w.GetDataLen_smpls();
    r.tags = w.GetID3Frames();
    // The inverse of the scaling in WriteAiff: a 16-bit value of -400 becomes -400 / 32768.
    // Dividing by a power of two loses nothing here, so tests can compare exactly or multiply
    // back.
    const double scale = r.floatPoint ? 1.0 : std::ldexp(1.0, r.bits - 1);
    r.samples.assign(r.channels, {});
    // The capacity of 304 frames has to match the count passed to ReadData below, which fills
    // these buffers through the raw pointers in ptrs.
    std::vector<std::vector<double>> block(r.channels, std::vector<double>(304));
    std::vector<double*> ptrs(r.channels);
    for (unsigned c = 0; c < r.channels; ++c)
        ptrs[c] = block[c].data();
    // The loop ends on a count of zero and does not look at r.frames, so a test can compare the
    // length the reader declares with the number of frames it really delivers.
    for (;;) {
        const unsigned n = w.ReadData(ptrs.data(), r.channels, 304, nullptr);
        if (n == 0)
            break;
        for (unsigned c = 0; c < r.channels; ++c)
            for (unsigned i = 0; i < n; ++i)
                r.samples[c].push_back(block[c][i] / scale);
    }
    r.ok = w.CloseFile();
    return r;
}

// Chunks of an IFF file: id -> payload, in file order, pad bytes skipped.
QList<QPair<QByteArray, QByteArray>> Chunks(const QByteArray& file)
{
    QList<QPair<QByteArray, QByteArray>> out;
    // The first chunk starts after twelve bytes: the FORM id, its size and the four-byte form
    // type.
    int pos = 12;
    // A rest of fewer than eight bytes cannot hold an id and a size, so the walk stops there.
    while (file.size() - pos >= 8) {
        const quint32 size = qFromBigEndian<quint32>(file.constData() + pos + 4);
        // The size counts the payload alone, and mid() cuts it short if the file ends earlier. The
        // walk does no other check on the size, so it suits files the tests trust to be well
        // formed.
        out.append({file.mid(pos, 4), file.mid(pos + 8, static_cast<int>(size))});
        // Chunks start at even offsets while the size field leaves the pad byte out: a payload of
        // 5 bytes moves the position by 8 + 5 + 1 = 14.
        pos += 8 + static_cast<int>(size) + static_cast<int>(size & 1u);
    }
    return out;
}

// Builds one chunk from an id of four characters. "abcde" gets a size field of 5 and takes 14
// bytes with its pad byte; with pad set to false it takes 13, which lets a test build files whose
// writers forgot the padding.
QByteArray Chunk(const char* id, const QByteArray& payload, bool pad = true)
{
    QByteArray out(id, 4);
    char size[4];
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), size);
    out.append(size, 4);
    out.append(payload);
    if (pad && (payload.size() & 1))
        out.append('\0');
    return out;
}

// The size field covers the form type and the chunks but not the first eight bytes, so it is the
// file length minus 8.
QByteArray Form(const char* type, const QByteArray& chunks)
{
    QByteArray out("FORM");
    char size[4];
    qToBigEndian<quint32>(static_cast<quint32>(chunks.size() + 4), size);
    out.append(size, 4);
    out.append(type, 4);
    out.append(chunks);
    return out;
}

// COMM of a 16-bit file at 8 kHz.
QByteArray Comm16(quint16 channels, quint32 frames, const QByteArray& rate80 = QByteArray())
{
    // The 18 bytes are channels (2), frames (4), bits per sample (2) and the sample rate as an
    // 80-bit float (10), all big-endian. An AIFF-C header continues after them, which
    // refusedCompression makes use of.
    QByteArray p(18, '\0');
    qToBigEndian<quint16>(channels, p.data());
    qToBigEndian<quint32>(frames, p.data() + 2);
    qToBigEndian<quint16>(16, p.data() + 6);
    // A given rate field must be exactly ten bytes long, or the payload would no longer be 18
    // bytes. It goes in unchecked, so that a test can plant values the encoder would not produce.
    if (rate80.isEmpty())
        TAiffWork::LongToFloat80bit754(reinterpret_cast<unsigned char*>(p.data() + 8), 8000);
    else
        p.replace(8, 10, rate80);
    return p;
}

// Stores the values big-endian in the order given; with more than one channel the caller would
// have to interleave them.
QByteArray Samples16(const std::vector<qint16>& values)
{
    QByteArray out(static_cast<int>(values.size() * 2), '\0');
    for (size_t i = 0; i < values.size(); ++i)
        qToBigEndian<qint16>(values[i], out.data() + 2 * i);
    return out;
}

// Sets the same encoding on each frame. writeJudged passes a check mark through it, a character
// that Latin-1 cannot hold.
TFrame TextFrame(const char* id, const QString& text)
{
    TFrame f;
    f.Id = QString::fromLatin1(id);
    f.Text = text;
    f.TextEncoding = 1;
    return f;
}

// mutagen's view of the ID3 chunk: "TIT2=...\nTPE1=...".
QString MutagenTags(const QString& path)
{
    // Only text frames, whose ids begin with T, are printed, and they are sorted, so the result
    // does not depend on the order of the frames in the file.
    const QString script = QStringLiteral(
        "import sys\nfrom mutagen.aiff import AIFF\nf = AIFF(sys.argv[1])\n"
        "print('\\n'.join(sorted(k + '=' + str(f.tags[k]) for k in f.tags.keys() if k[:1] == 'T')))\n");
    const judges::TRun run = judges::RunPython(script, {path});
    // A failed run comes back as text in angle brackets, so the comparison in the test fails and
    // shows the reason, where an empty string would look like a file without tags.
    if (!run)
        return QLatin1Char('<') + run.Failure() + QLatin1Char('>');
    QString text = QString::fromUtf8(run.Out);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);   // only the line end: trailing blanks of a value count
    return text;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named X_data supplies the rows for X. Tests
// that need files create their own temporary directory, so the injected write failure is the state
// that could leak from one test to the next.
class TestAiff : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The programs named here are the independent judges that the
    // comparisons below depend on.
    void initTestCase()
    {
        JUDGES_REQUIRE("ffmpeg", "ffprobe", "sox", judges::Python());
    }

    // Runs after each test and each data row, also when a check has left the test early. It
    // switches the injected write failure off, which is static and would otherwise break later
    // tests that write files.
    void cleanup() { TAudioFileWork::SetWriteFailAfterForTest(-1); }

    // ---- the sample-rate field ----

    void rateField_data()
    {
        // Rows with a lead compare the encoded bytes as well; rows with an empty lead check only
        // that the rate survives encoding and decoding.
        QTest::addColumn<uint>("rate");
        QTest::addColumn<QByteArray>("lead");
        // Doubling a rate raises the exponent and leaves the mantissa alone: 44100 is 400E AC44
        // and 88200 is 400F AC44. A wrong entry therefore stands out against its neighbours.
        const struct { unsigned rate; const char* hex; } table[] = {
            {22050, "400DAC44"}, {44100, "400EAC44"}, {48000, "400EBB80"}, {88200, "400FAC44"},
            {96000, "400FBB80"}, {176400, "4010AC44"}, {192000, "4010BB80"}, {352800, "4011AC44"},
            {384000, "4011BB80"}, {705600, "4012AC44"}, {768000, "4012BB80"}, {1411200, "4013AC44"},
            {1536000, "4013BB80"}};
        for (const auto& row : table)
            QTest::addRow("%u", row.rate) << row.rate << QByteArray::fromHex(row.hex);
        // The general conversion: no table behind it.
        for (unsigned rate : {1u, 7u, 8000u, 11025u, 32000u, 2822400u, 4294967295u})
            QTest::addRow("%u", rate) << rate << QByteArray();
    }
    void rateField()
    {
        QFETCH(uint, rate);
        QFETCH(QByteArray, lead);
        unsigned char bytes[10];
        QVERIFY(TAiffWork::LongToFloat80bit754(bytes, rate));
        if (!lead.isEmpty()) {
            // The first four bytes hold the sign, the exponent and the top 16 bits of the
            // mantissa. The table rates need no more than these 16 bits, so the other six bytes
            // have to be zero.
            QCOMPARE(QByteArray(reinterpret_cast<char*>(bytes), 4), lead);
            QCOMPARE(QByteArray(reinterpret_cast<char*>(bytes) + 4, 6), QByteArray(6, '\0'));
        }
        // Checked for each row. The largest, 4294967295, needs all 32 bits of the result, so a
        // conversion that goes through a signed or a narrower type would fail here.
        QCOMPARE(TAiffWork::Float80bit754ToLong(bytes), rate);
    }

    void refusedRates_data()
    {
        // Each field is one that no usable unsigned 32-bit rate can stand for: not a number,
        // negative, too large for the type, or less than one whole hertz.
        QTest::addColumn<QByteArray>("rate80");
        QTest::newRow("NaN") << QByteArray::fromHex("7FFFC000000000000000");
        QTest::newRow("infinite") << QByteArray::fromHex("7FFF8000000000000000");
        QTest::newRow("negative") << QByteArray::fromHex("C00EAC44000000000000");
        QTest::newRow("2^40 Hz") << QByteArray::fromHex("40278000000000000000");
        QTest::newRow("zero") << QByteArray(10, '\0');
        QTest::newRow("below 1 Hz") << QByteArray::fromHex("3FFD8000000000000000");
    }
    void refusedRates()
    {
        QFETCH(QByteArray, rate80);
        // Starts at a value other than zero, so the check after the call proves that a refusal
        // also resets the output.
        unsigned rate = 1;
        QVERIFY(!TAiffWork::Float80bit754ToRate(reinterpret_cast<const unsigned char*>(rate80.constData()), rate));
        QCOMPARE(rate, 0u);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad-rate.aiff"));
        // Apart from the rate field the file is well formed: one channel and two samples. The
        // eight zero bytes in front of the samples are the SSND offset and block size, so the
        // refusal can only come from the rate.
        QVERIFY(testfiles::WriteBytes(path, Form("AIFF", Chunk("COMM", Comm16(1, 2, rate80))
                                                         + Chunk("SSND", QByteArray(8, '\0') + Samples16({1, 2})))));
        const TReadResult r = ReadAiff(path);
        QVERIFY(!r.ok);
        QVERIFY(r.errors.contains(QStringLiteral("Unsupported sample rate of aiff-file (%1)").arg(path)));
    }

    // ---- reading what ffmpeg and sox write ----

    void readForeign_data()
    {
        QTest::addColumn<QStringList>("make");       // program, then arguments; %1 = output path
        QTest::addColumn<uint>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("floatPoint");
        // The %1 inside these expressions is the sample rate and is filled by arg() when a row is
        // built. The list entry that is just "%1" stands for the output path and stays until
        // readForeign replaces it. The two channels differ in pitch and level, which exposes a
        // swap.
        const QString two = QStringLiteral("aevalsrc=exprs='0.5*sin(2*PI*1000*t)|0.25*sin(2*PI*1500*t)':s=%1:d=0.05");
        const QString one = QStringLiteral("aevalsrc=exprs='0.7*sin(2*PI*997*t)':s=%1:d=0.05");
        // A peak of 1.5 lies beyond full scale, which only the float formats can store, so a
        // reader that clips to 1.0 would differ from ffmpeg.
        const QString hot = QStringLiteral("aevalsrc=exprs='1.5*sin(2*PI*1000*t)|-0.25':s=%1:d=0.05");
        auto ff = [](const QString& src, const char* codec) {
            return QStringList{QStringLiteral("ffmpeg"), QStringLiteral("-v"), QStringLiteral("error"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), src,
                               QStringLiteral("-c:a"), QString::fromLatin1(codec), QStringLiteral("-f"),
                               QStringLiteral("aiff"), QStringLiteral("%1")};
        };
        QTest::newRow("AIFF s16 44.1k stereo") << ff(two.arg(44100), "pcm_s16be") << 44100u << 2 << 16 << false;
        QTest::newRow("AIFF s24 384k mono") << ff(one.arg(384000), "pcm_s24be") << 384000u << 1 << 24 << false;
        QTest::newRow("AIFF s32 32k stereo") << ff(two.arg(32000), "pcm_s32be") << 32000u << 2 << 32 << false;
        QTest::newRow("AIFF s8 22.05k mono") << ff(one.arg(22050), "pcm_s8") << 22050u << 1 << 8 << false;
        // Here the samples are stored little-endian, so a reader that assumes the usual AIFF byte
        // order would return swapped bytes and fail the comparison.
        QTest::newRow("AIFF-C sowt 48k") << ff(two.arg(48000), "pcm_s16le") << 48000u << 2 << 16 << false;
        QTest::newRow("AIFF-C fl32 96k, beyond 1.0") << ff(hot.arg(96000), "pcm_f32be") << 96000u << 2 << 32 << true;
        QTest::newRow("AIFF-C fl64 32k") << ff(one.arg(32000), "pcm_f64be") << 32000u << 1 << 64 << true;
        // This row takes a second encoder, and a channel count beyond stereo. Each of the three
        // sines feeds one channel, at 300, 600 and 900 Hz.
        QTest::newRow("sox AIFF s24 3 channels")
            << QStringList{QStringLiteral("sox"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("32000"),
                           QStringLiteral("-b"), QStringLiteral("24"), QStringLiteral("-c"), QStringLiteral("3"),
                           QStringLiteral("%1"), QStringLiteral("synth"), QStringLiteral("0.05"),
                           QStringLiteral("sine"), QStringLiteral("300"), QStringLiteral("sine"),
                           QStringLiteral("600"), QStringLiteral("sine"), QStringLiteral("900")}
            << 32000u << 3 << 24 << false;
    }
    void readForeign()
    {
        QFETCH(QStringList, make);
        QFETCH(uint, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(bool, floatPoint);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.aiff"));
        // The first entry is the program and the rest are its arguments. An argument is replaced
        // only when it equals "%1" as a whole, so the filter expressions pass through unchanged.
        QStringList args = make.mid(1);
        for (QString& a : args)
            if (a == QLatin1String("%1"))
                a = path;
        JUDGE_VERIFY(judges::Run(make[0], args));
        const TReadResult r = ReadAiff(path);
        QVERIFY2(r.ok, qPrintable(r.errors.join(QLatin1Char('\n'))));
        QCOMPARE(r.rate, rate);
        QCOMPARE(int(r.channels), channels);
        QCOMPARE(int(r.bits), bits);
        QCOMPARE(r.floatPoint, floatPoint);
        // The judge's samples are interleaved, so frame i of channel c is at i * channels + c, and
        // the number of frames is the length divided by the channels.
        const std::vector<double> judge = judges::DecodeF64(path);
        QVERIFY(!judge.empty());
        QCOMPARE(r.frames, quint64(judge.size() / channels));
        // The header's frame count and the samples actually delivered must agree; this also keeps
        // the indexing in the loop below within the vectors.
        QCOMPARE(quint64(r.samples[0].size()), r.frames);
        // Values are compared without a tolerance, since both sides should have decoded the same
        // stored bits. The loop stops at the first difference and names its frame and channel.
        for (size_t i = 0; i < r.frames; ++i)
            for (int c = 0; c < channels; ++c)
                if (r.samples[c][i] != judge[i * channels + c])
                    QFAIL(qPrintable(QStringLiteral("frame %1 channel %2: %3, ffmpeg %4")
                                         .arg(i).arg(c).arg(r.samples[c][i]).arg(judge[i * channels + c])));
    }

    void refusedCompression()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none.aifc"));
        // AIFF-C adds a compression type and a name to the 18 COMM bytes. The length 6 is given
        // explicitly because the literal contains zero bytes, at which a plain conversion from a C
        // string would stop. The test pins that this type is refused with its own message.
        QByteArray comm = Comm16(1, 2) + QByteArray("NONE\0\0", 6);
        QVERIFY(testfiles::WriteBytes(path, Form("AIFC", Chunk("COMM", comm) + Chunk("SSND", QByteArray(8, '\0') + Samples16({1, 2})))));
        const TReadResult r = ReadAiff(path);
        QVERIFY(!r.ok);
        QVERIFY(r.errors.contains(QStringLiteral("Unsupported AIFFC format (%1)").arg(path)));
    }

    // ---- writing, judged by sox, ffprobe, ffmpeg ----

    void writeJudged_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("floatPoint");
        QTest::addColumn<uint>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<uint>("frames");
        QTest::newRow("s16 44.1k stereo") << 16 << false << 44100u << 2 << 4410u;
        // 3201 frames of three bytes are 9603 bytes of samples, and with the eight bytes of offset
        // and block size the SSND payload is 9611 bytes. That is odd, so this row needs the pad
        // byte.
        QTest::newRow("s24 32k mono, odd data") << 24 << false << 32000u << 1 << 3201u;
        QTest::newRow("s32 384k stereo") << 32 << false << 384000u << 2 << 9600u;
        QTest::newRow("s8 11.025k mono") << 8 << false << 11025u << 1 << 1103u;
        QTest::newRow("AIFF-C fl32 48k stereo") << 32 << true << 48000u << 2 << 4800u;
        QTest::newRow("AIFF-C fl64 32k 3 channels") << 64 << true << 32000u << 3 << 3200u;
    }
    void writeJudged()
    {
        QFETCH(int, bits);
        QFETCH(bool, floatPoint);
        QFETCH(uint, rate);
        QFETCH(int, channels);
        QFETCH(uint, frames);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.aiff"));
        // A level of 0.6 stays clear of full scale, so no format clips and the expected values
        // below need rounding only.
        const auto signal = Tones(channels, frames, rate, 0.6);
        const QList<TFrame> tags{TextFrame("TIT2", QStringLiteral("Tïtle ✓")), TextFrame("TPE1", QStringLiteral("Ärtist"))};
        QVERIFY(WriteAiff(path, {quint16(bits), floatPoint, rate, quint16(channels)}, signal, tags));

        const QByteArray file = testfiles::ReadBytes(path);
        QCOMPARE(file.left(4), QByteArray("FORM"));
        QCOMPARE(file.mid(8, 4), QByteArray(floatPoint ? "AIFC" : "AIFF"));
        // The size in the FORM header leaves out its own eight bytes. A header that was not
        // updated at the close, or a pad byte left out of the count, shows up here.
        QCOMPARE(quint64(qFromBigEndian<quint32>(file.constData() + 4)) + 8, quint64(file.size()));
        QCOMPARE(file.size() % 2, 0);   // odd SSND and tag payloads are padded

        // Rate and channels are asked of two programs with separate parsers, so a header that only
        // one of them tolerates is still caught.
        QCOMPARE(judges::Probe(path, QStringLiteral("stream=sample_rate")), QString::number(rate));
        QCOMPARE(judges::Probe(path, QStringLiteral("stream=channels")), QString::number(channels));
        QCOMPARE(judges::SoxInfo(path, QStringLiteral("-r")), QString::number(rate));
        QCOMPARE(judges::SoxInfo(path, QStringLiteral("-c")), QString::number(channels));
        QCOMPARE(judges::SoxInfo(path, QStringLiteral("-s")), QString::number(frames));
        const std::vector<double> judge = judges::DecodeF64(path);
        QCOMPARE(judge.size(), size_t(frames) * channels);
        const double scale = floatPoint ? 1.0 : std::ldexp(1.0, bits - 1);
        for (uint i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                // The expected value repeats the loss of the stored format. At 16 bits 0.3 becomes
                // 9830.4, is rounded to 9830 and divided by 32768 again; 32-bit float goes through
                // a float, and 64-bit float stays as it is. The comparison can then be exact.
                double expected = signal[c][i];
                if (!floatPoint)
                    expected = std::round(expected * scale) / scale;
                else if (bits == 32)
                    expected = static_cast<float>(expected);
                if (judge[size_t(i) * channels + c] != expected)
                    QFAIL(qPrintable(QStringLiteral("frame %1 channel %2").arg(i).arg(c)));
            }
        }
        QCOMPARE(MutagenTags(path), QStringLiteral("TIT2=Tïtle ✓\nTPE1=Ärtist"));
        // The judges have accepted the file by now, so a failure from here on points at the reader
        // and not at the writer.
        const TReadResult back = ReadAiff(path);
        QVERIFY(back.ok);
        QCOMPARE(back.frames, quint64(frames));
    }

    // 64-bit integers have no judge among the tools; numpy reads them.
    void writeInt64()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s64.aiff"));
        // Full scale is 2^63 here, so 0.5 becomes 4611686018427387904. 1.0 would be
        // 9223372036854775808, one more than the type holds, and must be stored as the maximum and
        // not wrap to a negative value; -1.0 is exactly the minimum.
        std::vector<std::vector<double>> signal{{0.0, 0.5, -0.5, 1.0, -1.0, 0.25}};
        QVERIFY(WriteAiff(path, {64, false, 48000, 1}, signal));
        // The script walks the chunks itself. From COMM it prints channels, frames and bits; in
        // SSND it starts 16 bytes in, past the chunk header and the offset and block size, and
        // reads big-endian 64-bit integers up to the end of the payload.
        const QString script = QStringLiteral(
            "import sys, struct, numpy as np\nb = open(sys.argv[1], 'rb').read()\np = 12\n"
            "while p + 8 <= len(b):\n"
            "    i, n = b[p:p+4], struct.unpack('>I', b[p+4:p+8])[0]\n"
            "    if i == b'COMM': print(struct.unpack('>hIh', b[p+8:p+16]))\n"
            "    if i == b'SSND': print(list(np.frombuffer(b[p+16:p+8+n], dtype='>i8')))\n"
            "    p += 8 + n + (n & 1)\n");
        const judges::TRun run = judges::RunPython(script, {path});
        JUDGE_VERIFY(run);
        QCOMPARE(run.Text(),
                 QStringLiteral("(1, 6, 64)\n[0, 4611686018427387904, -4611686018427387904, "
                                "9223372036854775807, -9223372036854775808, 2305843009213693952]"));
    }

    // ---- SSND offset and pad bytes on reading ----

    void soundOffset()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("offset.aiff"));
        // offset 6: six bytes of alignment, then four samples.
        QByteArray ssnd(8, '\0');
        // The first four SSND bytes are the offset, counted from the end of the eight header
        // bytes. If it were ignored, the filler would be read as samples of 0x7F7F, which is
        // 32639, and the comparison would fail.
        qToBigEndian<quint32>(6, ssnd.data());
        ssnd += QByteArray(6, '\x7f') + Samples16({100, -200, 300, -400});
        QVERIFY(testfiles::WriteBytes(path, Form("AIFF", Chunk("COMM", Comm16(1, 4)) + Chunk("SSND", ssnd))));
        const TReadResult r = ReadAiff(path);
        QVERIFY(r.ok);
        QCOMPARE(r.frames, quint64(4));
        const std::vector<double> judge = judges::DecodeF64(path);
        QCOMPARE(judge.size(), size_t(4));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(r.samples[0][i], judge[i]);
        QCOMPARE(r.samples[0][3] * 32768, -400.0);

        // An offset beyond the chunk fails the open.
        qToBigEndian<quint32>(16, ssnd.data());
        // After its eight header bytes the chunk holds 6 + 8 = 14 bytes, so an offset of 16 points
        // past its end. The file is otherwise the one that was just read successfully.
        QVERIFY(testfiles::WriteBytes(path, Form("AIFF", Chunk("COMM", Comm16(1, 4)) + Chunk("SSND", ssnd))));
        const TReadResult bad = ReadAiff(path);
        QVERIFY(!bad.ok);
        QVERIFY(bad.errors.contains(QStringLiteral("Read ERROR of file (%1)").arg(path)));
    }

    void oddChunks_data()
    {
        // The files without pad bytes break the format, yet the reader has to find the next chunk
        // in both variants.
        QTest::addColumn<bool>("padded");
        QTest::newRow("with pad bytes") << true;
        QTest::newRow("without pad bytes") << false;
    }
    void oddChunks()
    {
        QFETCH(bool, padded);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd.aiff"));
        unsigned char* tag = nullptr;
        unsigned int tagLength = 0;
        QList<TFrame> frames{TextFrame("TIT2", QStringLiteral("odd"))};
        // The encoder returns a buffer through its first argument, which the caller releases with
        // delete[]. The bytes are therefore copied into a QByteArray before that.
        QVERIFY(TAudioFileWork::EncodeId3Tag(tag, tagLength, frames, false, 3, -1, -1, QStringLiteral("JPG")));
        QByteArray id3(reinterpret_cast<char*>(tag), int(tagLength));
        delete[] tag;
        if (id3.size() % 2 == 0)
            id3.append('\0');   // an odd tag chunk
        // The odd payloads stand in front of COMM, the tag and SSND. A reader that loses step by
        // one byte at any of them would miss the format, the title or the samples, all of which
        // are checked below.
        const QByteArray body = Chunk("NAME", "abcde", padded) + Chunk("COMM", Comm16(1, 3))
                                + Chunk("ANNO", "xyz", padded) + Chunk("ID3 ", id3, padded)
                                + Chunk("SSND", QByteArray(8, '\0') + Samples16({7, -7, 1000}));
        QVERIFY(testfiles::WriteBytes(path, Form("AIFF", body)));
        const TReadResult r = ReadAiff(path);
        QVERIFY2(r.ok, qPrintable(r.errors.join(QLatin1Char('\n'))));
        QCOMPARE(r.frames, quint64(3));
        QCOMPARE(r.samples[0][2] * 32768, 1000.0);
        QCOMPARE(r.tags.size(), 1);
        QCOMPARE(r.tags[0].Text, QStringLiteral("odd"));
    }

    void structureEdgeCases()
    {
        QTemporaryDir dir;
        // Encodes a title into a complete tag and copies it out, so the tests below can place tags
        // at any position and under any chunk id without managing the raw buffer.
        auto tagOf = [](const char* title) {
            QList<TFrame> frames{TextFrame("TIT2", QString::fromLatin1(title))};
            unsigned char* tag = nullptr;
            unsigned int length = 0;
            TAudioFileWork::EncodeId3Tag(tag, length, frames, false, 3, -1, -1, QStringLiteral("JPG"));
            QByteArray out(reinterpret_cast<char*>(tag), int(length));
            delete[] tag;
            return out;
        };
        const QByteArray comm = Chunk("COMM", Comm16(1, 2));
        const QByteArray ssnd = Chunk("SSND", QByteArray(8, '\0') + Samples16({5, -5}));
        const QString path = dir.filePath(QStringLiteral("edge.aiff"));

        // Two tag chunks: the first counts, the walk goes on to SSND.
        QVERIFY(testfiles::WriteBytes(path, Form("AIFF", comm + Chunk("ID3 ", tagOf("first")) + Chunk("id3 ", tagOf("second")) + ssnd)));
        TReadResult r = ReadAiff(path);
        QVERIFY(r.ok);
        QCOMPARE(r.frames, quint64(2));
        QCOMPARE(r.tags.size(), 1);
        QCOMPARE(r.tags[0].Text, QStringLiteral("first"));

        // A chunk with a wrong size hides the rest of the walk; the scan
        // still finds the sample data and the upper-case tag.
        QByteArray broken = Chunk("APPL", "abcd");
        // Overwrites the size field, which follows the four id bytes. The position of the next
        // chunk computed from it lies almost 2 GiB further on, far past the end of this small
        // file.
        qToBigEndian<quint32>(0x7FFFFFF0, broken.data() + 4);
        QVERIFY(testfiles::WriteBytes(path, Form("AIFF", comm + broken + ssnd + Chunk("ID3 ", tagOf("found")))));
        r = ReadAiff(path);
        QVERIFY(r.ok);
        QCOMPARE(r.frames, quint64(2));
        QCOMPARE(r.samples[0][1] * 32768, -5.0);
        QCOMPARE(r.tags.size(), 1);
        QCOMPARE(r.tags[0].Text, QStringLiteral("found"));

        // No SSND: reads as empty, cannot be continued.
        QVERIFY(testfiles::WriteBytes(path, Form("AIFF", comm)));
        r = ReadAiff(path);
        QVERIFY(r.ok);
        QCOMPARE(r.frames, quint64(0));
        TAiffWork w;
        TAudioFileWork::TParams params;
        params.FileName = path;
        QList<QString> errs;
        QVERIFY(w.Create(&params, nullptr));
        // The second true asks to continue an existing file. Without sample data there is nothing
        // to append to, so the open has to fail with its own message.
        QVERIFY(!w.OpenFile(true, true, &errs));
        QVERIFY(errs.contains(QStringLiteral("Error data len of file (%1)").arg(path)));
        // A refused update must not have changed the file, so its bytes are compared with what was
        // written.
        QCOMPARE(testfiles::ReadBytes(path), Form("AIFF", comm));

        // No COMM at all.
        QVERIFY(testfiles::WriteBytes(path, Form("AIFF", ssnd)));
        r = ReadAiff(path);
        QVERIFY(!r.ok);
        QVERIFY(r.errors.contains(QStringLiteral("Unknown format of aiff-file (%1)").arg(path)));
    }

    // ---- failures that must be reported ----

    void shortWriteReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("short.aiff"));
        // 4410 stereo frames of 16 bits are 17640 bytes of samples, so the limit of 1000 is
        // reached before the file is complete. WriteAiff has to return false, whichever of its
        // calls notices the failure.
        TAudioFileWork::SetWriteFailAfterForTest(1000);
        QVERIFY(!WriteAiff(path, {16, false, 44100, 2}, Tones(2, 4410, 44100, 0.5)));
        TAudioFileWork::SetWriteFailAfterForTest(-1);

        // The header rewrite at close fails as well.
        TAiffWork w;
        TAudioFileWork::TParams params;
        params.FileName = path;
        QVERIFY(w.Create(&params, nullptr) && w.OpenFile(true, false, nullptr) && w.CreateChunks());
        w.SetChannels(1);
        w.SetBitDepth(16);
        w.SetSampleRate(44100);
        QVERIFY(w.SaveAllChunksNoData(nullptr));
        std::vector<double> data(100, 1000.0);
        double* ptr = data.data();
        QCOMPARE(w.WriteData(&ptr, 1, 100, nullptr), 100u);
        // The failure is armed only after the samples were accepted, so what remains to fail is
        // the work done by the close. An error there must reach the caller, since the header would
        // be left with wrong lengths.
        TAudioFileWork::SetWriteFailAfterForTest(4);
        QVERIFY(!w.CloseFile());
    }

    void updateClampsDeclaredLength()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("merged.aiff"));
        const auto signal = Tones(2, 1000, 44100, 0.5);
        QVERIFY(WriteAiff(path, {16, false, 44100, 2}, signal, {TextFrame("TIT2", QStringLiteral("merged"))}));
        std::vector<double> l(100, 1234.0), r(100, -1234.0);
        double* ptrs[2] = {l.data(), r.data()};
        // Opens the file in update mode and appends 100 frames. The comparison comes first in the
        // chain, so nothing is written when the length found differs from the expected one; a
        // short write or a failed close also gives false.
        auto append = [&](quint64 expectedBefore) {
            TAiffWork w;
            TAudioFileWork::TParams params;
            params.FileName = path;
            QList<QString> errs;
            if (!w.Create(&params, nullptr) || !w.OpenFile(true, true, &errs))
                return false;
            return w.GetDataLen_smpls() == expectedBefore && w.WriteData(ptrs, 2, 100, nullptr) == 100
                   && w.CloseFile();
        };
        // A later piece appended to an intact file keeps its tag.
        QVERIFY(append(1000));
        QCOMPARE(judges::SoxInfo(path, QStringLiteral("-s")), QStringLiteral("1100"));
        QCOMPARE(MutagenTags(path), QStringLiteral("TIT2=merged"));

        // Cut the file inside frame 400: the header still declares 1100.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The sum is the FORM header (12), the COMM chunk (8 + 18 = 26), the SSND header with
        // offset and block size (16), 400 frames of four bytes and three bytes of the next frame:
        // 1657 bytes. It relies on the writer placing SSND directly after COMM. The tag behind the
        // samples is cut off too.
        QVERIFY(f.resize(12 + 26 + 16 + 400 * 4 + 3));
        f.close();
        // Only the 400 whole frames count, although the header says 1100. The three left-over
        // bytes must be overwritten, or the appended samples would be shifted against the frame
        // grid.
        QVERIFY(append(400));
        QCOMPARE(judges::SoxInfo(path, QStringLiteral("-s")), QStringLiteral("500"));
        const std::vector<double> judge = judges::DecodeF64(path);
        QCOMPARE(judge.size(), size_t(1000));
        // The first frame and the last whole one must have survived, and the new samples must fill
        // frames 400 to 499. The appended values were given in 16-bit steps, so they decode as
        // 1234 / 32768.
        QCOMPARE(judge[0 * 2 + 1], std::round(signal[1][0] * 32768) / 32768);
        QCOMPARE(judge[399 * 2], std::round(signal[0][399] * 32768) / 32768);
        QCOMPARE(judge[400 * 2], 1234.0 / 32768);
        QCOMPARE(judge[499 * 2 + 1], -1234.0 / 32768);
    }

    void albumTitleRule_data()
    {
        // The title has exactly 24 characters. The two rows pin a rule that depends on the bit
        // depth: in the 16-bit file the stored title gains a trailing blank, in the 24-bit file it
        // stays as given. MutagenTags must keep trailing blanks for this to be visible.
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("album");
        QTest::newRow("16-bit") << 16 << QStringLiteral("Twenty-four characters!! ");
        QTest::newRow("24-bit") << 24 << QStringLiteral("Twenty-four characters!!");
    }
    void albumTitleRule()
    {
        QFETCH(int, bits);
        QFETCH(QString, album);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("album.aiff"));
        QVERIFY(WriteAiff(path, {quint16(bits), false, 44100, 1}, Tones(1, 100, 44100, 0.1),
                          {TextFrame("TALB", QStringLiteral("Twenty-four characters!!"))}));
        QCOMPARE(MutagenTags(path), QStringLiteral("TALB=") + album);
    }

    void measureHooks()
    {
        // In measuring mode no file name is given, but the calls run in the same order as for
        // writing: open, create the chunks, then set the format. The channel count and bit depth
        // have to be set before the measuring is prepared.
        TAiffWork w;
        TAudioFileWork::TParams params;
        params.OnlyMeasure = true;
        QVERIFY(w.Create(&params, nullptr) && w.OpenFile(true, false, nullptr) && w.CreateChunks());
        w.SetChannels(5);
        w.SetBitDepth(16);
        w.SetSampleRate(48000);
        QList<QString> labels;
        QVERIFY(w.SetChannelsMaskForLoudnessMeasure(labels));
        QCOMPARE(labels, (QList<QString>{"LF", "RF", "CF", "LR", "RR"}));
        QVERIFY(w.SetUpMeasure());
        // -32768 is full scale at 16 bits, so the peak is 32768 / 32768 = 1.0, or 0 dBFS. It is
        // negative on purpose: a peak search that forgets the absolute value would find the 16384
        // and report about -6 dBFS.
        std::vector<double> samples(10, -32768.0);
        samples[3] = 16384.0;
        // All five channels point to the same buffer, so they have to yield the same levels.
        std::vector<double*> ptrs(5, samples.data());
        // Four channels do not match the five that were set, so the call is refused. The count of
        // 10 checked below shows that it added no samples to the statistics.
        QVERIFY(!w.MeasureData(ptrs.data(), 4, 10, nullptr));
        QVERIFY(w.MeasureData(ptrs.data(), 5, 10, nullptr));
        QList<TFileMeasurements> levels;
        QVERIFY(w.GetFileMeasurementsByCh(levels));
        QCOMPARE(levels.size(), 5);
        QCOMPARE(levels[0].Peak_dBFS, 0.0);
        QCOMPARE(levels[0].Count, qint64(10));
        QVERIFY(w.CloseFile());
    }

    // Every prefix of a small tagged file, and copies with bytes flipped at
    // random, open and read (or are refused) without harm; the sanitizer
    // build watches the memory.
    void hostileFiles()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.aiff"));
        QVERIFY(WriteAiff(good, {24, false, 44100, 2}, Tones(2, 40, 44100, 0.5),
                          {TextFrame("TIT2", QStringLiteral("hostile"))}));
        const QByteArray bytes = testfiles::ReadBytes(good);
        const QString path = dir.filePath(QStringLiteral("bad.aiff"));
        // The fixed seed gives the same damaged files in each run, so a failure can be repeated by
        // its variant number.
        QRandomGenerator random(1234);
        // The first bytes.size() variants are the prefixes, from the empty file to one byte short
        // of the whole; the 400 after them keep the length and get up to four changed bytes.
        for (int variant = 0; variant < bytes.size() + 400; ++variant) {
            QByteArray bad = bytes;
            if (variant < bytes.size()) {
                bad.truncate(variant);
            } else {
                for (int k = 0; k < 4; ++k)
                    bad[random.bounded(bad.size())] = char(random.bounded(256));
            }
            QVERIFY(testfiles::WriteBytes(path, bad));
            const TReadResult r = ReadAiff(path);
            // A damaged file may still open, but then the length it reports must fit into the
            // bytes that exist. This catches a frame count taken from the header without clamping
            // it to the file.
            if (r.ok)
                QVERIFY(r.frames * r.channels * (r.bits / 8) <= quint64(bad.size()));
        }
    }

    // ---- tag replacement through a raw copy ----

    void retagKeepsEverything_data()
    {
        // The first two rows would suffer from decoding and encoding again: samples of 1.5 could
        // be clipped, and a double has 53 significant bits, too few for each 64-bit integer. A raw
        // copy leaves both alone.
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("floatPoint");
        QTest::newRow("float beyond 1.0") << 32 << true;
        QTest::newRow("64-bit integer") << 64 << false;
        QTest::newRow("16-bit") << 16 << false;
    }
    void retagKeepsEverything()
    {
        QFETCH(int, bits);
        QFETCH(bool, floatPoint);
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("plain.aiff"));
        QVERIFY(WriteAiff(plain, {quint16(bits), floatPoint, 48000, 2}, Tones(2, 777, 48000, floatPoint ? 1.5 : 0.9),
                          {TextFrame("TIT2", QStringLiteral("old title")), TextFrame("TALB", QStringLiteral("old"))}));
        // Give it chunks our writer never writes: text, markers, instrument.
        const QByteArray written = testfiles::ReadBytes(plain);
        QByteArray body;
        body += Chunk("NAME", "odd name");
        // This payload has 13 bytes and so needs a pad byte. If the copy lost it, the chunks
        // behind it would be out of step and the comparison would fail.
        body += Chunk("MARK", QByteArray::fromHex("0001000100000010046d61726b"));
        body += Chunk("INST", QByteArray::fromHex("3c003c007f00007f0000000000000000000000000000"));
        // The writer's own chunks follow in their old order, with the old tag among them, so the
        // replacement has to drop one chunk and keep its neighbours.
        for (const auto& chunk : Chunks(written))
            body += Chunk(chunk.first.constData(), chunk.second);
        const QString path = dir.filePath(QStringLiteral("tagged.aiff"));
        QVERIFY(testfiles::WriteBytes(path, Form(written.mid(8, 4).constData(), body)));
        const QByteArray before = testfiles::ReadBytes(path);
        const TReadResult original = ReadAiff(path);
        QVERIFY(original.ok);

        QList<TFrame> tags{TextFrame("TIT2", QStringLiteral("new title")), TextFrame("TPE1", QStringLiteral("Ünïcode"))};
        QList<QString> log;
        QVERIFY2(TAiffWork::AddOrReplaceID3Data(path, tags, false, 1, -1, -1, QStringLiteral("JPG"), &log),
                 qPrintable(log.join(QLatin1Char('\n'))));
        const QByteArray after = testfiles::ReadBytes(path);
        QCOMPARE(quint64(qFromBigEndian<quint32>(after.constData() + 4)) + 8, quint64(after.size()));
        QCOMPARE(after.mid(8, 4), before.mid(8, 4));
        // The tag chunks are left out on both sides, and the rest is compared as an ordered list.
        // A chunk that was lost, changed, doubled or moved makes the lists differ.
        QList<QPair<QByteArray, QByteArray>> kept, had;
        for (const auto& c : Chunks(after))
            if (c.first != "ID3 ")
                kept.append(c);
        for (const auto& c : Chunks(before))
            if (c.first != "ID3 ")
                had.append(c);
        QCOMPARE(kept, had);   // NAME, MARK, INST, COMM, SSND byte for byte
        QCOMPARE(Chunks(after).last().first, QByteArray("ID3 "));
        // The old tag also had an album title. Its absence here shows that the new frames replace
        // the old tag as a whole and are not merged into it.
        QCOMPARE(MutagenTags(path), QStringLiteral("TIT2=new title\nTPE1=Ünïcode"));
        const TReadResult r = ReadAiff(path);
        QVERIFY(r.ok);
        QCOMPARE(r.samples, original.samples);
        // The directory may hold just plain.aiff and tagged.aiff. Hidden files are counted too, so
        // a temporary copy left behind would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void retagFailureLeavesFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.aiff"));
        QVERIFY(WriteAiff(path, {24, false, 44100, 2}, Tones(2, 5000, 44100, 0.5),
                          {TextFrame("TIT2", QStringLiteral("keep"))}));
        const QByteArray before = testfiles::ReadBytes(path);
        QList<TFrame> tags{TextFrame("TIT2", QStringLiteral("never"))};
        // Armed only after the good file was written, so the failure hits the replacement. The
        // 5000 frames alone are 30000 bytes, far more than the limit of 100 lets through.
        TAudioFileWork::SetWriteFailAfterForTest(100);
        QList<QString> log;
        QVERIFY(!TAiffWork::AddOrReplaceID3Data(path, tags, false, 1, -1, -1, QStringLiteral("JPG"), &log));
        TAudioFileWork::SetWriteFailAfterForTest(-1);
        QVERIFY(!log.isEmpty());
        QVERIFY(log[0].startsWith(QStringLiteral("Move id3 to end file (") + path + QLatin1Char(')')));
        // The original must still be there byte for byte, which means a replacement may not take
        // its place before it has been written completely.
        QCOMPARE(testfiles::ReadBytes(path), before);
        // The half-written copy has to be removed after the failure as well; only the original may
        // remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.aiff")});

        // Not an AIFF file: refused, untouched.
        const QString text = dir.filePath(QStringLiteral("text.aiff"));
        QVERIFY(testfiles::WriteBytes(text, "not an aiff file at all"));
        // There is no FORM header, so the call must give up before it writes anything to the file.
        QVERIFY(!TAiffWork::AddOrReplaceID3Data(text, tags, false, 1, -1, -1, QStringLiteral("JPG"), &log));
        QCOMPARE(testfiles::ReadBytes(text), QByteArray("not an aiff file at all"));
    }
};

// The tests need no window system, so the main function creates an application object without a
// GUI. The moc output is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestAiff)
#include "tst_containers_aiff.moc"
