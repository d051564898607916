// FLAC decoder and encoder: streams that flac (or libFLAC itself, for the
// depths the flac command does not take) writes decode to the samples that
// flac -d gives, channel order included; our encoder's files pass flac -t,
// metaflac lists their blocks, and level -1 is all VERBATIM for flac -a;
// failures (no total sample count, corrupt or truncated streams) leave no WAV.

#include "containers/tflacdecoder.h"
#include "containers/tflacencoder.h"

#include "flacmismatch.h"
#include "judges.h"
#include "testfiles.h"

#include <FLAC/stream_encoder.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

// Writes interleaved integer samples as FLAC with libFLAC's own encoder.
bool WriteFlacWithLibFlac(const QString& path, unsigned bits, unsigned channels, unsigned rate,
                          const std::vector<FLAC__int32>& interleaved)
{
    // The chain stops at the first call that fails. The settings come before the init call because
    // libFLAC refuses to change them once the encoder is initialised.
    FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
    bool ok = e != nullptr && FLAC__stream_encoder_set_channels(e, channels)
              && FLAC__stream_encoder_set_bits_per_sample(e, bits) && FLAC__stream_encoder_set_sample_rate(e, rate)
              && FLAC__stream_encoder_set_compression_level(e, 5)
              && FLAC__stream_encoder_init_file(e, path.toUtf8().constData(), nullptr, nullptr)
                     == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    // libFLAC counts samples per channel here, so the interleaved length is divided by the channel
    // count: 8,000 values in stereo are 4,000 samples.
    ok = ok && FLAC__stream_encoder_process_interleaved(e, interleaved.data(),
                                                        static_cast<unsigned>(interleaved.size() / channels));
    // Finishing stands before ok in the condition so that it runs even after a failed step. It
    // writes out the last frame and closes the file, so its own failure counts too.
    ok = e != nullptr && FLAC__stream_encoder_finish(e) && ok;
    if (e)
        FLAC__stream_encoder_delete(e);
    return ok;
}

// sox writes a WAV whose channel c holds a sine of 200 + 100 c Hz.
judges::TRun SoxTones(const QString& path, unsigned rate, unsigned bits, unsigned channels, const QString& seconds)
{
    QStringList args{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-b"),
                     QString::number(bits), QStringLiteral("-c"), QString::number(channels), path,
                     QStringLiteral("synth"), seconds};
    // Each channel gets its own tone, 200 to 700 Hz for six channels, so that channels in the
    // wrong order show up as different samples.
    for (unsigned c = 0; c < channels; ++c)
        args << QStringLiteral("sine") << QString::number(200 + 100 * c);
    args << QStringLiteral("vol") << QStringLiteral("0.7");
    return judges::Run(QStringLiteral("sox"), args);
}

// Adds silent mode and permission to overwrite, so the command neither clutters the test output
// nor stops at an output file that already exists.
judges::TRun Flac(const QStringList& args)
{
    return judges::Run(QStringLiteral("flac"), QStringList{QStringLiteral("-s"), QStringLiteral("-f")} + args);
}

// Starts out as failed, so a decode that ends early needs no further assignment. The log is kept
// to explain an unexpected failure.
struct TDecodeResult
{
    bool ok = false;
    QStringList log;
};

// Runs the decoder in the order it needs: output path, CreateOutFile, then Decode. The decoder is
// a local object, so its destructor has run before the caller looks at the WAV file.
TDecodeResult Decode(const QString& flac, const QString& wav)
{
    TDecodeResult r;
    TFlacDecoder decoder(wav);
    QObject::connect(&decoder, &TFlacDecoder::WriteLogMessage, [&r](QString m) { r.log.append(m); });
    // Left empty, so no tag frames are handed over for the WAV file.
    QList<TAudioFileWork::TId3FrameDecoded> frames;
    if (!decoder.CreateOutFile(frames))
        return r;
    r.ok = decoder.Decode(flac);
    return r;
}

// Goes through the encoder's whole sequence and stops at the first refusal. Opening the input
// comes before init, and the padding size is given at that point. The log pointer is optional and
// must stay valid until the call returns.
bool Encode(const QString& wav, const QString& flac, int level, int padding, QStringList* log = nullptr)
{
    TFlacEncoder encoder(nullptr, wav, level);
    if (log)
        QObject::connect(&encoder, &TFlacEncoder::WriteLogMessage, [log](QString m, QDateTime) { log->append(m); });
    if (!encoder.is_valid() || !encoder.OpenInFile(padding))
        return false;
    if (encoder.init(flac.toUtf8().constData()) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return false;
    const bool processed = encoder.ProcessInFile();
    // Close is called first so that it also runs when processing has failed; the result is true
    // only if both succeeded.
    return encoder.Close() && processed;
}

// Both files are decoded to doubles by the same outside tool, so values must match exactly and no
// tolerance is needed. A failed check returns from this helper only: the test is marked as failed,
// but the calling function carries on.
void CompareDecodes(const QString& ours, const QString& reference)
{
    const std::vector<double> a = judges::DecodeF64(ours);
    const std::vector<double> b = judges::DecodeF64(reference);
    // Two empty results would compare as equal, so the reference must hold samples before the
    // sizes mean anything.
    QVERIFY(!b.empty());
    QCOMPARE(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            QFAIL(qPrintable(QStringLiteral("value %1 differs: %2 against %3").arg(i).arg(a[i]).arg(b[i])));
}

} // namespace

class TestFlac : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before all other tests, so the outside programs that act as judges
    // are dealt with before any test depends on them.
    void initTestCase()
    {
        JUDGES_REQUIRE("flac", "metaflac", "sox", "ffmpeg", "ffprobe");
    }

    // ---- decoding: against flac -d ----

    void decodeLikeFlac_data()
    {
        // The columns are unsigned, and the rows need the u suffix to match: Qt Test checks the
        // type of each value against its column.
        QTest::addColumn<uint>("rate");
        QTest::addColumn<uint>("bits");
        QTest::addColumn<uint>("channels");
        QTest::newRow("16 bit mono") << 44100u << 16u << 1u;
        QTest::newRow("16 bit stereo") << 48000u << 16u << 2u;
        QTest::newRow("24 bit stereo 96k") << 96000u << 24u << 2u;
        QTest::newRow("16 bit 6 channels") << 48000u << 16u << 6u;
        QTest::newRow("24 bit 5 channels") << 48000u << 24u << 5u;
        QTest::newRow("24 bit 6 channels") << 48000u << 24u << 6u;
        QTest::newRow("24 bit 7 channels") << 44100u << 24u << 7u;
        QTest::newRow("16 bit 8 channels") << 48000u << 16u << 8u;
        QTest::newRow("32 bit stereo") << 44100u << 32u << 2u;
    }
    void decodeLikeFlac()
    {
        QFETCH(uint, rate);
        QFETCH(uint, bits);
        QFETCH(uint, channels);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.wav"));
        const QString flac = dir.filePath(QStringLiteral("in.flac"));
        const QString reference = dir.filePath(QStringLiteral("reference.wav"));
        const QString ours = dir.filePath(QStringLiteral("ours.wav"));
        JUDGE_VERIFY(SoxTones(source, rate, bits, channels, QStringLiteral("0.25")));
        // Without channel mapping flac takes the channels in the order the WAV holds them, so the
        // tones stay tied to their channel numbers.
        JUDGE_VERIFY(Flac({QStringLiteral("--channel-map=none"), source, QStringLiteral("-o"), flac}));
        // The reference WAV comes from the same FLAC file that our decoder reads, so any
        // difference lies in the decoding and not in the source.
        JUDGE_VERIFY(Flac({QStringLiteral("-d"), flac, QStringLiteral("-o"), reference}));
        const TDecodeResult r = Decode(flac, ours);
        QVERIFY2(r.ok, qPrintable(r.log.join(QLatin1Char('\n'))));
        QCOMPARE(judges::Probe(ours, QStringLiteral("stream=sample_rate")), QString::number(rate));
        QCOMPARE(judges::Probe(ours, QStringLiteral("stream=channels")), QString::number(channels));
        // 7 and 8 channels keep their meaning: the speaker layout is the
        // reference decoder's, the tones (200 + 100 c Hz) in its order.
        // Fewer channels take the WAV writer's own table.
        if (channels >= 7)
            QCOMPARE(judges::Probe(ours, QStringLiteral("stream=channel_layout")),
                     judges::Probe(reference, QStringLiteral("stream=channel_layout")));
        // This covers both values and channel order, because every channel carries a different
        // tone.
        CompareDecodes(ours, reference);
    }

    // Frames that disagree with STREAMINFO, or change format between
    // frames, end the decode with the reason; no WAV is left.
    void decodeFormatMismatch_data()
    {
        // The rows come from a helper and have to supply the name and reason columns that the test
        // fetches.
        flacmismatch::AddCaseRows();
    }
    void decodeFormatMismatch()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString flac = dir.filePath(QStringLiteral("in.flac"));
        const QString ours = dir.filePath(QStringLiteral("ours.wav"));
        QString why;
        QVERIFY2(flacmismatch::WriteCase(name, flac, dir.path(), &why), qPrintable(why));
        // The reference tool's opinion is only printed for information; nothing is asserted on it.
        qInfo("%s", qPrintable(flacmismatch::ReferenceVerdict(flac)));
        // The decoder is used directly and not through the helper above, because LastError has to
        // be read from the object afterwards.
        TFlacDecoder decoder(ours);
        QList<TAudioFileWork::TId3FrameDecoded> frames;
        // Opening the output succeeds, since the FLAC stream is first named in the Decode call
        // that follows.
        QVERIFY(decoder.CreateOutFile(frames));
        QVERIFY(!decoder.Decode(flac));
        QCOMPARE(decoder.LastError(), reason);
        // The decoder still exists at this point, so the WAV must have been removed during Decode
        // and not merely by the destructor.
        QVERIFY(!QFile::exists(ours));
    }

    // Depths the WAV writer does not take are widened, level kept.
    void decodeWidened_data()
    {
        QTest::addColumn<uint>("bits");
        QTest::addColumn<uint>("wavBits");
        QTest::newRow("8 -> 16") << 8u << 16u;
        QTest::newRow("12 -> 16") << 12u << 16u;
        QTest::newRow("20 -> 24") << 20u << 24u;
    }
    void decodeWidened()
    {
        QFETCH(uint, bits);
        QFETCH(uint, wavBits);
        QTemporaryDir dir;
        const QString flac = dir.filePath(QStringLiteral("in.flac"));
        const QString ours = dir.filePath(QStringLiteral("ours.wav"));
        std::vector<FLAC__int32> samples;
        // The largest positive value of the depth, for example 2,047 for 12 bits.
        const double peak = std::ldexp(1.0, int(bits) - 1) - 1;
        // The two channels have different frequencies and opposite signs, so a swap or a lost sign
        // would be noticed.
        for (int i = 0; i < 4000; ++i) {
            samples.push_back(static_cast<FLAC__int32>(std::lround(peak * std::sin(i * 0.01))));
            samples.push_back(static_cast<FLAC__int32>(std::lround(-peak * std::sin(i * 0.003))));
        }
        // Index 1 is the right channel of the first frame, where the sine was 0. For 12 bits the
        // value becomes -2,048, the one level that has no positive counterpart.
        samples[1] = static_cast<FLAC__int32>(-peak - 1);   // the most negative value
        QVERIFY(WriteFlacWithLibFlac(flac, bits, 2, 44100, samples));
        const TDecodeResult r = Decode(flac, ours);
        QVERIFY2(r.ok, qPrintable(r.log.join(QLatin1Char('\n'))));
        const QByteArray wav = testfiles::ReadBytes(ours);
        QCOMPARE(judges::Probe(ours, QStringLiteral("stream=bits_per_sample")), QString::number(wavBits));
        // ffmpeg left-justifies the stream's depth in its own sample format,
        // which is what widening by a shift gives.
        CompareDecodes(ours, flac);
        const std::vector<double> level = judges::DecodeF64(ours);
        // Widening by a shift keeps full scale: -2,048 times 16 is -32,768, which is exactly -1.0
        // in 16 bits. Scaling by the largest positive values would miss it.
        QCOMPARE(level[1], -1.0);
    }

    void decodeFailures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("total samples 0") << QStringLiteral("zero-total");
        QTest::newRow("corrupt frames") << QStringLiteral("corrupt");
        QTest::newRow("truncated") << QStringLiteral("truncated");
        QTest::newRow("not a FLAC file") << QStringLiteral("garbage");
    }
    void decodeFailures()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.wav"));
        const QString flac = dir.filePath(QStringLiteral("in.flac"));
        const QString ours = dir.filePath(QStringLiteral("ours.wav"));
        JUDGE_VERIFY(SoxTones(source, 44100, 16, 2, QStringLiteral("0.5")));
        // Leaving out padding and the seek table keeps the metadata short, so that the middle of
        // the file, which is damaged below, lies in the audio frames.
        JUDGE_VERIFY(Flac({QStringLiteral("--no-padding"), QStringLiteral("--no-seektable"), source,
                      QStringLiteral("-o"), flac}));
        QByteArray bytes = testfiles::ReadBytes(flac);
        // The byte offsets used below count from this marker, so it has to stand at the very start
        // of the file.
        QCOMPARE(bytes.left(4), QByteArray("fLaC"));
        if (damage == QLatin1String("zero-total")) {
            // STREAMINFO from byte 8; total samples: the low 4 bits of byte
            // 21 and bytes 22 to 25.
            bytes[21] = static_cast<char>(bytes[21] & 0xF0);
            for (int i = 22; i <= 25; ++i)
                bytes[i] = 0;
        } else if (damage == QLatin1String("corrupt")) {
            // Flips bits in 64 bytes at the middle. An exclusive-or with a value other than zero
            // changes every byte, whatever it was, so the damage cannot turn out to be without
            // effect.
            for (int i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
                bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        } else if (damage == QLatin1String("truncated")) {
            // Removes the last third, so the header still declares more samples than the frames
            // deliver.
            bytes.chop(bytes.size() / 3);
        } else {
            // No FLAC marker anywhere, so there is no stream to find and the decode cannot even
            // reach the metadata.
            bytes = QByteArray(4096, 'x');
        }
        QVERIFY(testfiles::WriteBytes(flac, bytes));
        const TDecodeResult r = Decode(flac, ours);
        QVERIFY(!r.ok);
        // A failed decode must not leave a partial file that could be taken for a finished one.
        QVERIFY(!QFile::exists(ours));
        // Only this case pins the wording of the message; for the others failing without a WAV is
        // enough.
        if (damage == QLatin1String("zero-total"))
            QVERIFY(r.log.contains(QStringLiteral(
                "ERROR: the software only works for FLAC files that have a total samples count in STREAMINFO")));
    }

    // ---- encoding ----

    void encode_data()
    {
        QTest::addColumn<uint>("bits");
        QTest::addColumn<uint>("channels");
        // Levels from 0 upwards compress, and -1 asks for uncompressed storage.
        QTest::addColumn<int>("level");
        QTest::newRow("16 bit stereo level 5") << 16u << 2u << 5;
        QTest::newRow("24 bit mono level 8") << 24u << 1u << 8;
        QTest::newRow("24 bit 6 channels level 0") << 24u << 6u << 0;
        QTest::newRow("16 bit stereo uncompressed") << 16u << 2u << -1;
        QTest::newRow("24 bit 3 channels uncompressed") << 24u << 3u << -1;
    }
    void encode()
    {
        QFETCH(uint, bits);
        QFETCH(uint, channels);
        QFETCH(int, level);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.wav"));
        const QString flac = dir.filePath(QStringLiteral("out.flac"));
        // 2.3 s at 44.1 kHz: many blocks, the last one partial.
        JUDGE_VERIFY(SoxTones(source, 44100, bits, channels, QStringLiteral("2.3")));
        QStringList log;
        // An odd padding size is easy to recognise, so finding it in the block list below shows
        // that the number passed in was used.
        QVERIFY2(Encode(source, flac, level, 12345, &log), qPrintable(log.join(QLatin1Char('\n'))));
        // Decodes the whole stream and compares it with the MD5 sum stored in it, which tests the
        // file independently of our own decoder.
        JUDGE_VERIFY(judges::Run(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), flac}));
        // The source WAV is the reference here, because lossless coding has to give back exactly
        // what went in.
        CompareDecodes(flac, source);

        const judges::TRun list = judges::Run(QStringLiteral("metaflac"), {QStringLiteral("--list"), flac});
        JUDGE_VERIFY(list);
        const QString text = QString::fromUtf8(list.Out);
        // The comment block has to be present even though it holds no comments.
        QVERIFY(text.contains(QStringLiteral("type: 4 (VORBIS_COMMENT)")));
        QVERIFY(text.contains(QStringLiteral("comments: 0")));
        // The text spans several lines on purpose: it ties the length to the padding block and
        // shows that this block is the last one.
        QVERIFY(text.contains(QStringLiteral("type: 1 (PADDING)\n  is last: true\n  length: 12345")));
        QVERIFY(!text.contains(QStringLiteral("PICTURE")));

        QByteArray analysis;
        const QString ana = dir.filePath(QStringLiteral("out.ana"));
        JUDGE_VERIFY(Flac({QStringLiteral("-a"), flac, QStringLiteral("-o"), ana}));
        analysis = testfiles::ReadBytes(ana);
        // The analysis has one such line for each channel of each frame. The leading tab keeps the
        // count to the field itself.
        const int subframes = analysis.count("\tsubframe=");
        const int verbatim = analysis.count("type=VERBATIM");
        QVERIFY(subframes > 0);
        if (level < 0) {
            QCOMPARE(verbatim, subframes);
            // 2.3 s = 101,430 frames: 22 blocks of 4,608 and a last partial one.
            QCOMPARE(analysis.count("blocksize=4608"), 22);
        } else {
            // Some subframes may still be stored verbatim at a compressing level, so the check
            // asks only that not all of them are.
            QVERIFY(verbatim < subframes);
        }
    }

    void encodeRefusals()
    {
        QTemporaryDir dir;
        const QString floatWav = dir.filePath(QStringLiteral("float.wav"));
        const QString flac = dir.filePath(QStringLiteral("out.flac"));
        // Called directly because the tone helper has no way to ask for floating-point samples.
        JUDGE_VERIFY(judges::Run(QStringLiteral("sox"),
                                 {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                  QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
                                  QStringLiteral("32"), floatWav, QStringLiteral("synth"), QStringLiteral("0.1"),
                                  QStringLiteral("sine"), QStringLiteral("440")}));
        QStringList log;
        QVERIFY(!Encode(floatWav, flac, 5, 0, &log));
        // The message names the file, so the full text including the path is compared.
        QVERIFY(log.contains(QStringLiteral("FLAC enc: Impossible to open float point in wav-file (") + floatWav + ")"));

        // A WAV that declares more samples than it holds fails the encode.
        const QString shortWav = dir.filePath(QStringLiteral("short.wav"));
        JUDGE_VERIFY(SoxTones(shortWav, 44100, 16, 2, QStringLiteral("1")));
        QByteArray bytes = testfiles::ReadBytes(shortWav);
        // Confirms that there is a data chunk behind the header before the end of the file is cut
        // away.
        const int data = bytes.indexOf("data");
        QVERIFY(data > 0);
        // The header is left alone and goes on declaring 44,100 samples. At 4 bytes per stereo
        // sample, 10,000 bytes are 2,500 samples, which leaves the 41,600 named in the message
        // below.
        bytes.chop(10000);
        QVERIFY(testfiles::WriteBytes(shortWav, bytes));
        // Drops the messages of the float case, so that the last entry checked below comes from
        // this encode.
        log.clear();
        QVERIFY(!Encode(shortWav, flac, 5, 0, &log));
        // The shortage has to be the last message logged. Only its beginning is compared, so
        // further details may follow.
        QVERIFY2(log.last().startsWith(QStringLiteral("FLAC enc: wav-file ends after 41600 of 44100 samples")),
                 qPrintable(log.join(QLatin1Char('\n'))));
    }
};

// The suite needs an event-capable core application but no GUI, so it can run on a machine without
// a display.
QTEST_GUILESS_MAIN(TestFlac)
#include "tst_containers_flac.moc"
