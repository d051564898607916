// The file search: the format readers, judged on files that sox, ffmpeg,
// flac, lame, mutagen, our DSF writer and the DSDIFF fixture writer made,
// against what ffprobe, metaflac and mutagen say of them; hand-made MPEG
// headers; hostile and cut files; two threads reading the same files.

#include "app/tools/tsearchfile.h"
#include "app/tools/tsearchfilestool.h"
#include "containers/tdsffilework.h"

#include "dsdifffixture.h"
#include "judges.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using TFileDesc = TSearchFilesTool::TFileDesc;

// A record whose every field says "not written by the reader".
TFileDesc Untouched()
{
    // Tests compare against these values to tell a field that the reader left alone from one it
    // set. Length_smpls is unsigned and gets 5 instead of -5, and FloatPoint starts as true
    // because the tests expect readers of integer formats to set it to false.
    TFileDesc desc;
    desc.SampleRate = -5;
    desc.BitDepth = -5;
    desc.FloatPoint = true;
    desc.Channels = -5;
    desc.Length_smpls = 5;
    return desc;
}

// ffprobe's key=value lines for the first audio stream and the format.
QMap<QString, QString> ProbeStream(const QString& path)
{
    // The flat writer with "_" as separator prints one key per line, which the loop below can cut
    // at the first "=". A failed run gives an empty map, and realFiles checks for that before it
    // uses a value.
    const judges::TRun run = judges::Run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
         QStringLiteral("-show_entries"),
         QStringLiteral("stream=sample_rate,channels,bits_per_sample,codec_name,duration_ts,duration:format=duration"),
         QStringLiteral("-of"), QStringLiteral("flat=s=_"), path});
    QMap<QString, QString> values;
    if (!run) {
        qWarning("%s", qPrintable(run.Failure()));
        return values;
    }
    // "streams_stream_0_sample_rate=..." and "format_duration=..."
    for (const QString& line : run.Text().split(QLatin1Char('\n'))) {
        // For example, streams_stream_0_codec_name="pcm_s16le" is stored as codec_name with the
        // value pcm_s16le. The format's key keeps its prefix as format_duration, so it can't
        // overwrite the stream's own duration. Lines without a key before the "=" are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq).remove(QStringLiteral("streams_stream_0_")),
                          line.mid(eq + 1).remove(QLatin1Char('"')));
    }
    return values;
}

// 0.5 s of a sine by sox into `path` with the given sox output options.
bool Sox(const QString& path, const QStringList& outputOptions, int rate = 44100, int channels = 2,
         const QString& seconds = QStringLiteral("0.5"))
{
    // The order matters to sox: -n stands for the input, the options after it describe the output
    // file that follows them, and the synth effect comes last. With options such as "-b 24" placed
    // elsewhere they would not apply to the output.
    const judges::TRun run = judges::Run(
        QStringLiteral("sox"), QStringList{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate),
                                           QStringLiteral("-c"), QString::number(channels)}
                                   + outputOptions
                                   + QStringList{path, QStringLiteral("synth"), seconds,
                                                 QStringLiteral("sine"), QStringLiteral("440")});
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    return run.Ok();
}

bool Tool(const QString& program, const QStringList& args)
{
    // The failure text is logged here because the caller's QVERIFY sees only the false result.
    const judges::TRun run = judges::Run(program, args);
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    return run.Ok();
}

// A DSF file by our writer: 1-bit samples copied straight in.
bool WriteDsf(const QString& path, unsigned rate, unsigned short channels, quint64 frames)
{
    // The writer is driven in a fixed order: create, open, set the format, save the chunks without
    // data, then write the samples and close. Channels and rate have to be set before
    // SaveAllChunksNoData, which writes the headers ahead of the sound.
    TDSFFileWork w;
    TAudioFileWork::TParams params;
    params.FileName = path;
    params.DirectCopy = true;
    if (!w.Create(&params, nullptr) || !w.OpenFile(true, false, nullptr))
        return false;
    w.SetChannels(channels);
    w.SetSampleRate(rate);
    if (!w.SaveAllChunksNoData(nullptr))
        return false;
    // One buffer per channel, with ptrs pointing into them, so the buffers must not be resized
    // once the pointers are taken. The samples are full-scale values in runs of three: frames 0 to
    // 2 are -1.0, frames 3 to 5 are 1.0, and so on.
    std::vector<std::vector<double>> block(channels, std::vector<double>(size_t(frames)));
    std::vector<double*> ptrs(channels);
    for (unsigned c = 0; c < channels; ++c) {
        for (quint64 i = 0; i < frames; ++i)
            block[c][size_t(i)] = (i / 3) % 2 ? 1.0 : -1.0;
        ptrs[c] = block[c].data();
    }
    w.WriteData(ptrs.data(), channels, unsigned(frames), nullptr);
    return w.CloseFile();
}

// MPEG audio frame header bytes.
QByteArray Mpeg(uchar b1, uchar b2, uchar b3)
{
    // The first byte is fixed as sync. b1 holds the rest of the sync, the version, the layer and
    // the CRC bit; b2 holds the bitrate index in its high four bits and the rate index in the next
    // two; the top two bits of b3 are the channel mode. So 0xFB, 0x90 means MPEG 1, Layer III, no
    // CRC, bitrate index 9 and rate index 0.
    return QByteArray("\xFF", 1) + char(b1) + char(b2) + char(b3);
}

QByteArray Synchsafe(quint32 v)
{
    // ID3v2 sizes use seven bits of each byte, so that no size byte can look like an MPEG sync.
    // For example, 300 is 2 * 128 + 44 and becomes 00 00 02 2C. The largest value that fits is
    // 0x0FFFFFFF; higher bits are dropped.
    return QByteArray() + char((v >> 21) & 0x7F) + char((v >> 14) & 0x7F) + char((v >> 7) & 0x7F) + char(v & 0x7F);
}

// A TIT2 frame of ID3v2.4 (UTF-8 text).
QByteArray Tit2v24(const QByteArray& text)
{
    // The leading 3 is the ID3 code for UTF-8. The frame's size counts that byte and the text but
    // not the ten-byte frame header: "Six" gives a size of 4 and a frame of 14 bytes in all.
    const QByteArray payload = QByteArray(1, '\x03') + text;
    return QByteArray("TIT2") + Synchsafe(quint32(payload.size())) + QByteArray(2, '\0') + payload;
}

QString FrameText(const TFileDesc& desc, const QString& id)
{
    // The first frame with the id wins. An absent frame gives a null string, which compares equal
    // to an empty one, so callers should expect a text that isn't empty.
    for (const auto& frame : desc.Tags)
        if (frame.Id == id)
            return frame.Text;
    return QString();
}

// GNU find's set of files below `root` (links followed, hidden names left
// out) whose names end with one of the extensions in any letter case.
QSet<QString> FoundByFind(const QString& root, const QStringList& extensions)
{
    QStringList args{QStringLiteral("-L"), root, QStringLiteral("-not"), QStringLiteral("-path"),
                     QStringLiteral("*/.*"), QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("(")};
    for (const QString& extension : extensions) {
        // "-o" goes between the name tests but not before the first one: {"wav", "flac"} becomes (
        // -iname *.wav -o -iname *.flac ). The list needs at least one extension, as find rejects
        // empty parentheses.
        if (args.last() != QLatin1String("("))
            args << QStringLiteral("-o");
        args << QStringLiteral("-iname") << QStringLiteral("*.") + extension;
    }
    args << QStringLiteral(")");
    const judges::TRun run = judges::Run(QStringLiteral("find"), args);
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    // A set drops the order, so this result judges only which files are found. The caller checks
    // the order on its own.
    QSet<QString> files;
    for (const QString& line : run.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        files.insert(line);
    return files;
}

bool Touch(const QString& path)
{
    // One byte is enough because the tests that use Touch judge names and folders, or replace the
    // reader, and so don't parse the content.
    return testfiles::WriteMakingFolders(path, QByteArray("x"));
}

} // namespace

// Needed for the QList<TBitDepth> column of worker_data. The macro specializes a Qt template and
// therefore stands outside the anonymous namespace and the class.
Q_DECLARE_METATYPE(TBitDepth)

class TestSearchFiles : public QObject
{
    Q_OBJECT

private:
    // All tests share this folder and the fixtures that initTestCase puts in it. Later tests copy
    // from them, so a test that needs a changed file writes it under another name.
    QTemporaryDir mDir;
    QString Path(const QString& name) const { return mDir.filePath(name); }
    QMap<QString, QString> mKinds; // fixture name -> kind of judge

private slots:
    // Builds the fixtures and enters each finished one in mKinds under the kind that selects its
    // branch in realFiles. The src*.wav files are only input for the encoders and stay out of the
    // map, so they get no rows.
    void initTestCase()
    {
        JUDGES_REQUIRE(QStringLiteral("ffprobe"), QStringLiteral("ffmpeg"), QStringLiteral("sox"),
                       QStringLiteral("flac"), QStringLiteral("metaflac"), QStringLiteral("lame"), judges::Python());
        QVERIFY(mDir.isValid());
        // PCM by sox and ffmpeg.
        QVERIFY(Sox(Path("s16.wav"), {"-b", "16"}));
        QVERIFY(Sox(Path("s24_96k.wav"), {"-b", "24"}, 96000));
        QVERIFY(Sox(Path("f32_192k.wav"), {"-b", "32", "-e", "floating-point"}, 192000));
        // "-rf64 always" forces the RF64 header, which a file this short would not need. ffmpeg
        // can't tell the container from the suffix .rf64, so the format is named with -f.
        QVERIFY(Tool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.3",
                                "-c:a", "pcm_s24le", "-rf64", "always", "-f", "wav", Path("s24_48k.rf64")}));
        QVERIFY(Sox(Path("s16.aiff"), {"-b", "16"}));
        // Floating-point samples need AIFF-C, since plain AIFF holds integers. "-t aifc" overrides
        // the type that sox would take from the suffix, and the name still ends in .aiff.
        QVERIFY(Sox(Path("f32.aiff"), {"-t", "aifc", "-b", "32", "-e", "floating-point"}, 48000));
        for (const char* name : {"s16.wav", "s24_96k.wav", "f32_192k.wav", "s24_48k.rf64", "s16.aiff", "f32.aiff"})
            mKinds.insert(QString::fromLatin1(name), QStringLiteral("pcm"));
        // FLAC by flac.
        QVERIFY(Sox(Path("src16.wav"), {"-b", "16"}));
        QVERIFY(Sox(Path("src24.wav"), {"-b", "24"}, 192000));
        QVERIFY(Sox(Path("src6.wav"), {"-b", "16"}, 48000, 6));
        QVERIFY(Tool("flac", {"-s", "-f", "-o", Path("s16.flac"), Path("src16.wav")}));
        QVERIFY(Tool("flac", {"-s", "-f", "-o", Path("s24_192k.flac"), Path("src24.wav")}));
        // Without --channel-map=none flac may refuse a multichannel WAV whose speaker layout it
        // doesn't support.
        QVERIFY(Tool("flac", {"-s", "-f", "--channel-map=none", "-o", Path("6ch.flac"), Path("src6.wav")}));
        for (const char* name : {"s16.flac", "s24_192k.flac", "6ch.flac"})
            mKinds.insert(QString::fromLatin1(name), QStringLiteral("flac"));
        // MP3 by lame.
        QVERIFY(Sox(Path("src22k.wav"), {"-b", "16"}, 22050));
        // This source is longer than the others because its MP3 is judged by a whole-second
        // estimate, and 3.3 s leaves whole seconds to count.
        QVERIFY(Sox(Path("src8k.wav"), {"-b", "16"}, 8000, 2, "3.3"));
        QVERIFY(Sox(Path("srcmono.wav"), {"-b", "16"}, 44100, 1));
        QVERIFY(Tool("lame", {"--quiet", "-b", "128", "--cbr", Path("src16.wav"), Path("cbr_info.mp3")}));
        QVERIFY(Tool("lame", {"--quiet", "-V", "2", Path("src16.wav"), Path("vbr_xing.mp3")}));
        // -t keeps lame from writing its Info frame, so the reader has no frame count and must
        // work out the length from the bitrate.
        QVERIFY(Tool("lame", {"--quiet", "-t", "-b", "128", Path("src16.wav"), Path("notag.mp3")}));
        QVERIFY(Tool("lame", {"--quiet", "-b", "64", Path("src22k.wav"), Path("mpeg2_22k.mp3")}));
        QVERIFY(Tool("lame", {"--quiet", "-b", "16", Path("src8k.wav"), Path("mpeg25_8k.mp3")}));
        QVERIFY(Tool("lame", {"--quiet", "-m", "m", "-b", "96", Path("srcmono.wav"), Path("mono.mp3")}));
        for (const char* name : {"cbr_info.mp3", "vbr_xing.mp3", "mpeg2_22k.mp3", "mono.mp3"})
            mKinds.insert(QString::fromLatin1(name), QStringLiteral("mp3"));
        // lame writes no Info frame into frames this small.
        for (const char* name : {"notag.mp3", "mpeg25_8k.mp3"})
            mKinds.insert(QString::fromLatin1(name), QStringLiteral("mp3estimate"));
        // DSF by our writer, DSDIFF by the fixture writer.
        QVERIFY(WriteDsf(Path("dsd64.dsf"), 2822400, 2, 282240));
        mKinds.insert(QStringLiteral("dsd64.dsf"), QStringLiteral("dsf"));
        dsdiff::TSpec stereo;
        QVERIFY(testfiles::WriteBytes(Path("dsd64_2ch.dff"), dsdiff::Build(stereo)));
        dsdiff::TSpec six;
        six.Channels = 6;
        // Twice the DSD64 rate; 56448 frames at 5644800 Hz last 0.01 s.
        six.SampleRate = 5644800;
        six.Frames = 56448;
        six.Comment = true;
        // The tag's size leaves out its own ten-byte header. It is 14 here: the ten-byte frame
        // header, the encoding byte and three letters.
        six.Id3Tag = QByteArray("ID3\x04\x00\x00", 6) + Synchsafe(quint32(Tit2v24("Six").size())) + Tit2v24("Six");
        QVERIFY(testfiles::WriteBytes(Path("dsd128_6ch_comt_id3.dff"), dsdiff::Build(six)));
        for (const char* name : {"dsd64_2ch.dff", "dsd128_6ch_comt_id3.dff"})
            mKinds.insert(QString::fromLatin1(name), QStringLiteral("dff"));
    }

    // Every reader against the judges on files of real tools.
    void realFiles_data()
    {
        QTest::addColumn<QString>("name");
        // mKinds is already filled, as initTestCase runs before any data function. A fixture added
        // there gets its row without a change here.
        for (auto it = mKinds.cbegin(); it != mKinds.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

    void realFiles()
    {
        QFETCH(QString, name);
        const QString kind = mKinds.value(name);
        const QString path = Path(name);
        // The record starts with marker values, so a field that a reader forgets to set can't pass
        // by happening to hold a default.
        TFileDesc desc = Untouched();
        QVERIFY(TSearchFilesTool::GetFileDesc(desc, path));
        const QMap<QString, QString> probe = ProbeStream(path);
        QVERIFY2(!probe.isEmpty(), "ffprobe gave nothing");
        if (kind == QLatin1String("pcm")) {
            QCOMPARE(desc.SampleRate, probe.value("sample_rate").toInt());
            QCOMPARE(desc.BitDepth, probe.value("bits_per_sample").toInt());
            // ffprobe names float PCM codecs pcm_f32le or pcm_f32be and integer ones pcm_s16le and
            // the like, so the "pcm_f" prefix decides.
            QCOMPARE(desc.FloatPoint, probe.value("codec_name").startsWith(QLatin1String("pcm_f")));
            QCOMPARE(desc.Channels, qint16(-5));   // not this reader's field
            QCOMPARE(desc.Length_smpls, quint64(5));
        } else if (kind == QLatin1String("flac")) {
            const judges::TRun meta = judges::Run("metaflac", {"--show-sample-rate", "--show-bps", "--show-channels",
                                                               "--show-total-samples", path});
            JUDGE_VERIFY(meta);
            const QStringList v = meta.Text().split(QLatin1Char('\n'));
            // metaflac prints one value a line in the order of the options. The size check also
            // keeps the indexes below in range.
            QCOMPARE(v.size(), 4);
            QCOMPARE(desc.SampleRate, v[0].toInt());
            QCOMPARE(desc.BitDepth, v[1].toInt());
            QCOMPARE(int(desc.Channels), v[2].toInt());
            QCOMPARE(desc.Length_smpls, v[3].toULongLong());
            QCOMPARE(desc.FloatPoint, false);
        } else if (kind.startsWith(QLatin1String("mp3"))) {
            const judges::TRun info = judges::RunPython(
                "import sys, mutagen.mp3\ni = mutagen.mp3.MP3(sys.argv[1]).info\n"
                "print(i.sample_rate); print(i.channels); print(i.length)",
                {path});
            JUDGE_VERIFY(info);
            const QStringList v = info.Text().split(QLatin1Char('\n'));
            QCOMPARE(desc.SampleRate, v[0].toInt());
            QCOMPARE(int(desc.Channels), v[1].toInt());
            QCOMPARE(desc.BitDepth, 16);
            QCOMPARE(desc.FloatPoint, false);
            // Both kinds of MP3 length are compared in seconds, because the judges report
            // durations and not sample counts.
            const double seconds = double(desc.Length_smpls) / desc.SampleRate;
            if (kind == QLatin1String("mp3estimate")) {
                // A whole-second estimate: within a second of ffprobe.
                const double probed = probe.value("format_duration").toDouble();
                QVERIFY2(std::abs(seconds - probed) < 1.0, qPrintable(QStringLiteral("%1 s against %2 s").arg(seconds).arg(probed)));
                // The estimate has to be a whole number of seconds. A fraction would mean that the
                // length came from a frame count or another calculation.
                QCOMPARE(std::fmod(seconds, 1.0), 0.0);
            } else {
                // A frame count: mutagen takes the encoder delay off.
                QVERIFY2(std::abs(seconds - v[2].toDouble()) < 0.1,
                         qPrintable(QStringLiteral("%1 s against %2 s").arg(seconds).arg(v[2])));
            }
        } else if (kind == QLatin1String("dsf")) {
            // ffprobe counts DSD in bytes per channel, eight 1-bit samples each, and reports
            // 352800 for a 2822400 Hz file. The factor 8 brings it back to the bit rate of one
            // channel.
            QCOMPARE(desc.SampleRate, probe.value("sample_rate").toInt() * 8);
            QCOMPARE(desc.SampleRate, 2822400);
            QCOMPARE(desc.BitDepth, 1);
            QCOMPARE(desc.FloatPoint, false);
        } else if (kind == QLatin1String("dff")) {
            QCOMPARE(desc.SampleRate, probe.value("sample_rate").toInt() * 8);
            QCOMPARE(int(desc.Channels), probe.value("channels").toInt());
            QCOMPARE(desc.BitDepth, 1);
            QCOMPARE(desc.FloatPoint, false);
            QCOMPARE(desc.Compressed, false);
            const double probed = probe.value("duration").toDouble();
            // Length_smpls counts 1-bit samples per channel, so dividing by the DSD rate gives
            // seconds. The six-channel file shows this well: 56448 / 5644800 is 0.01 s, whatever
            // the number of channels.
            QVERIFY2(std::abs(double(desc.Length_smpls) / desc.SampleRate - probed) < 0.001,
                     qPrintable(QStringLiteral("%1 frames against %2 s").arg(desc.Length_smpls).arg(probed)));
        } else {
            QFAIL("unknown kind");
        }
    }

    // ID3v2.3 and v2.4 tags written by mutagen, read back frame by frame.
    void mp3Tags_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("ID3v2.3") << 3;
        QTest::newRow("ID3v2.4") << 4;
    }

    void mp3Tags()
    {
        QFETCH(int, version);
        const QString path = Path(QStringLiteral("tagged_v%1.mp3").arg(version));
        // QFile::copy does not overwrite an existing file, so a leftover copy has to go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(Path("notag.mp3"), path));
        // The picture is large enough for the two size encodings to differ. In ID3v2.4 the APIC
        // payload is 3014 bytes: the encoding byte, "image/png" and its zero, the type, "c" and
        // its zero, then the picture. Its synchsafe size is 00 00 17 46, which read as a plain
        // number, the way ID3v2.3 stores sizes, would be 5958.
        const QByteArray picture(3000, '\x42');
        const judges::TRun tag = judges::RunPython(
            "import sys\nfrom mutagen.id3 import ID3, TIT2, TPE1, APIC\n"
            "t = ID3()\nt.add(TIT2(encoding=3, text='Título'))\nt.add(TPE1(encoding=1, text='Artist'))\n"
            "t.add(APIC(encoding=3, mime='image/png', type=3, desc='c', data=b'\\x42' * 3000))\n"
            "t.save(sys.argv[1], v2_version=int(sys.argv[2]))",
            {path, QString::number(version)});
        JUDGE_VERIFY(tag);
        TFileDesc desc;
        QVERIFY(TSearchFilesTool::GetMp3Desc(desc, path));
        QCOMPARE(desc.SampleRate, 44100);
        QCOMPARE(FrameText(desc, "TIT2"), QStringLiteral("Título"));
        QCOMPARE(FrameText(desc, "TPE1"), QStringLiteral("Artist"));
        // Without this flag a tag that lost its APIC frame would pass, since none of the checks in
        // the loop would run.
        bool apic = false;
        for (const auto& frame : desc.Tags)
            if (frame.Id == QLatin1String("APIC")) {
                apic = true;
                QCOMPARE(frame.MIME, QStringLiteral("image/png"));
                QCOMPARE(int(frame.PictureType), 3);
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(frame.Data), frame.DataSize), picture);
            }
        QVERIFY(apic);
    }

    // DSDIFF: compressed sound and the layout variants ffprobe does not read.
    void dsdiff_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<quint64>("length");
        dsdiff::TSpec dst;
        // For DST sound the reader has to return false and still set Compressed, so a caller can
        // tell a compressed file from a broken one.
        dst.Compression = "DST ";
        QTest::newRow("DST compressed") << dsdiff::Build(dst) << false << true << quint64(0);
        dsdiff::TSpec mono;
        mono.Channels = 1;
        mono.Frames = 800;
        QTest::newRow("mono") << dsdiff::Build(mono) << true << false << quint64(800);
    }

    // The slot has the name of the fixture namespace. That works because C++ ignores functions
    // when it looks up a name before "::", so dsdiff::TSpec still finds the namespace inside this
    // class.
    void dsdiff()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        QFETCH(bool, compressed);
        QFETCH(quint64, length);
        const QString path = Path("case.dff");
        QVERIFY(testfiles::WriteBytes(path, bytes));
        TFileDesc desc;
        QCOMPARE(TSearchFilesTool::GetDFMetadata(desc, path), result);
        QCOMPARE(desc.Compressed, compressed);
        QCOMPARE(desc.Length_smpls, length);
    }

    // MPEG headers made by hand.
    void mp3Headers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<quint64>("length");
        const QByteArray mpeg1 = Mpeg(0xFB, 0x90, 0x00);   // MPEG 1 Layer III, 128 kbit/s, 44100, stereo
        // The fields after "VBRI" are version, delay, quality, byte count and frame count. The
        // frame count of 1000 gives the expected length: a Layer III frame of MPEG 1 holds 1152
        // samples, so 1152000 in all. The tag sits 32 bytes after the frame header whatever the
        // channel mode.
        const QByteArray vbri = QByteArray("VBRI") + dsdiff::BE16(1) + dsdiff::BE16(0) + dsdiff::BE16(75)
                                + dsdiff::BE32(100000) + dsdiff::BE32(1000);
        QTest::newRow("VBRI at P + 32") << mpeg1 + QByteArray(32, '\0') + vbri + QByteArray(400, '\0') << true
                                        << 44100 << 2 << quint64(1000 * 1152);
        // The mode bits of 0xC0 mean mono, for which MPEG 1 has 17 bytes of side information
        // before the Xing tag. Flag 1 says that a frame count follows: 77 frames are 88704
        // samples.
        const QByteArray xingMono = Mpeg(0xFB, 0x90, 0xC0) + QByteArray(17, '\0') + "Xing" + dsdiff::BE32(1)
                                    + dsdiff::BE32(77) + QByteArray(400, '\0');
        QTest::newRow("Xing after mono side information") << xingMono << true << 44100 << 1 << quint64(77 * 1152);
        const QByteArray body = Tit2v24("Footer");
        // Flag 0x10 announces a ten-byte footer, which the tag's size does not count. The body is
        // 17 bytes, so the first audio frame starts at 10 + 17 + 10 = 37; a reader that ignored
        // the footer would look for the frame header in "3DI".
        const QByteArray footerTag = QByteArray("ID3\x04\x00\x10", 6) + Synchsafe(quint32(body.size())) + body
                                     + QByteArray("3DI\x04\x00\x10", 6) + Synchsafe(quint32(body.size()));
        QTest::newRow("ID3v2.4 with footer") << footerTag + mpeg1 + QByteArray(32, '\0') + vbri + QByteArray(400, '\0')
                                             << true << 44100 << 2 << quint64(1000 * 1152);
        // Bitrate index 0 is the free format, which gives no rate to estimate a length from. Rate
        // and channels are already set when the reader gives up, while the length keeps its marker
        // 5.
        QTest::newRow("free format bitrate") << mpeg1.left(2) + char(0x00) + char(0) + QByteArray(17 + 32, '\0')
                                             << false << 44100 << 2 << quint64(5);
        // 0x9C has rate index 3, which is reserved. In contrast to the free-format row, the rate
        // and the length are expected to be 0 and not the markers.
        QTest::newRow("rate index 3") << Mpeg(0xFB, 0x9C, 0x00) + QByteArray(400, '\0') << false << 0 << 2 << quint64(0);
        QTest::newRow("reserved version") << Mpeg(0xEB, 0x90, 0x00) + QByteArray(400, '\0') << false << 0 << 2
                                          << quint64(0);
        // 0xF9 has the layer bits 00. The sample rate doesn't depend on the layer, so 44100 is set
        // before the file is refused.
        QTest::newRow("reserved layer") << Mpeg(0xF9, 0x90, 0x00) + QByteArray(400, '\0') << false << 44100 << 2
                                        << quint64(5);
        // MPEG 2 Layer III, 64 kbit/s, 22050 Hz: 3 s of bytes after the header.
        QTest::newRow("MPEG 2 estimate") << Mpeg(0xF3, 0x80, 0x00) + QByteArray(24000 + 500, '\0') << true << 22050 << 2
                                         << quint64(3 * 22050);
        // One byte early: the bytes 00 FF FB 90 read as a header of a
        // forbidden bitrate.
        QTest::newRow("no sync search") << QByteArray(1, '\0') + mpeg1 + QByteArray(400, '\0') << false << 32000 << 2
                                        << quint64(5);
        // The tag claims 268435455 bytes and 100 follow. Rate 0 and bit depth 16 are expected
        // although no frame header is reached, so the reader sets these two first; channels and
        // length keep their markers.
        QTest::newRow("tag longer than the file") << QByteArray("ID3\x03\x00\x00", 6) + Synchsafe(0x0FFFFFFF)
                                                         + QByteArray(100, '\0')
                                                  << false << 0 << -5 << quint64(5);
    }

    void mp3Headers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(quint64, length);
        const QString path = Path("case.mp3");
        QVERIFY(testfiles::WriteBytes(path, bytes));
        TFileDesc desc = Untouched();
        QCOMPARE(TSearchFilesTool::GetMp3Desc(desc, path), result);
        // In the row "no sync search" the 32000 comes from reading one byte early: FB stands where
        // the bitrate byte belongs, its high bits 1111 are the forbidden bitrate, and the next two
        // bits, 10, are rate index 2, which is 32000 Hz in MPEG 1.
        QCOMPARE(desc.SampleRate, rate);
        QCOMPARE(int(desc.Channels), channels);
        // The row "MPEG 2 estimate" traces the rounding: 64 kbit/s is 8000 bytes a second, 24500
        // bytes are 3.06 s, and only the 3 whole seconds count, so 66150 samples are expected.
        QCOMPARE(desc.Length_smpls, length);
        QCOMPARE(desc.BitDepth, 16);
        if (QTest::currentDataTag() == QLatin1String("ID3v2.4 with footer"))
            QCOMPARE(FrameText(desc, "TIT2"), QStringLiteral("Footer"));
    }

    void sacdImage_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<bool>("result");
        // The end of the eight-byte mark, and so the smallest size at which an image can be
        // recognized. The rows test this size, one byte less, and a larger one.
        const qint64 end = TSearchFilesTool::SacdMasterTocOffset + 8;
        QTest::newRow("mark") << end << QByteArray("SACDMTOC") << true;
        QTest::newRow("mark in a larger image") << end + 4096 << QByteArray("SACDMTOC") << true;
        QTest::newRow("one byte too short") << end - 1 << QByteArray("SACDMTOC") << false;
        QTest::newRow("other bytes") << end << QByteArray("SACDMTOc") << false;
        QTest::newRow("empty") << qint64(0) << QByteArray() << false;
    }

    void sacdImage()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, mark);
        QFETCH(bool, result);
        const QString path = Path("disc.iso");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(size));   // sparse
        if (!mark.isEmpty()) {
            QVERIFY(file.seek(TSearchFilesTool::SacdMasterTocOffset));
            // The mark is cut to what fits, since writing past `size` would make the file grow
            // again. In the row one byte too short only "SACDMTO" is written.
            file.write(mark.left(int(size - TSearchFilesTool::SacdMasterTocOffset)));
        }
        file.close();
        TFileDesc desc = Untouched();
        QCOMPARE(TSearchFilesTool::GetFileDesc(desc, path), result);
        // A refused image must leave the record alone, so the markers are expected. The accepted
        // one gets the fixed DSD64 values, as nothing but the mark is in the file to read them
        // from.
        QCOMPARE(desc.SampleRate, result ? 2822400 : -5);
        QCOMPARE(desc.BitDepth, result ? 1 : -5);
    }

    // Which reader a name reaches.
    void dispatch_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        // A rate of -5 in the rows below means that no reader touched the record. The sources are
        // real audio files, so only the name can be the reason that a file isn't read.
        QTest::newRow("WAV in upper case") << "s24_96k.wav" << "UPPER.WAV" << 96000;
        QTest::newRow("Flac mixed case") << "s16.flac" << "Mixed.Flac" << 44100;
        QTest::newRow("aif not read") << "s16.aiff" << "short.aif" << -5;
        QTest::newRow("m4a not read") << "s16.wav" << "song.m4a" << -5;
        QTest::newRow("unknown suffix") << "s16.wav" << "song.ogg" << -5;
        QTest::newRow("no suffix") << "s16.wav" << "song" << -5;
        // The suffix has to come from the last part of the path. Searching the whole path for the
        // last dot would give "wav/song".
        QTest::newRow("dot in the folder") << "s16.wav" << "folder.wav/song" << -5;
    }

    void dispatch()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(int, rate);
        const QString path = Path("dispatch/" + name);
        QVERIFY(testfiles::WriteMakingFolders(path, testfiles::ReadBytes(Path(source))));
        TFileDesc desc = Untouched();
        // The result is true even for names that no reader handles. An untouched record is not a
        // failure, and the worker's row with both lists empty depends on that.
        QVERIFY(TSearchFilesTool::GetFileDesc(desc, path));
        QCOMPARE(desc.SampleRate, rate);
    }

    // Hostile files: false, never a crash, nothing allocated at a declared
    // size the file does not hold (the sanitizer build runs these).
    void hostile_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        using namespace dsdiff;
        const QByteArray fver = Chunk("FVER", BE32(0x01050000));
        const QByteArray fs = Chunk("FS  ", BE32(2822400));
        const QByteArray chnl = Chunk("CHNL", BE16(2) + ChannelIds(2));
        // The compression name is a counted string: 14 is the length of "not compressed".
        const QByteArray cmpr = Chunk("CMPR", QByteArray("DSD ") + char(14) + "not compressed");
        const QByteArray sound = Chunk("DSD ", QByteArray(64, '\x69'));
        // form and prop wrap their content in the outer chunk and the property chunk, so each row
        // below shows only the part that departs from a sound file.
        auto form = [](const QByteArray& body) { return Chunk("FRM8", "DSD " + body); };
        auto prop = [](const QByteArray& locals) { return Chunk("PROP", "SND " + locals); };

        // Without CHNL the bytes of sound can't be turned into frames per channel. hostile() also
        // checks that the length stays 0 here.
        QTest::newRow("dff sound before a channel count")
            << "dff" << form(fver + prop(fs + cmpr) + sound) << false;
        // A count of zero would be the divisor when the frames are worked out.
        QTest::newRow("dff channel count 0")
            << "dff" << form(fver + prop(fs + Chunk("CHNL", BE16(0)) + cmpr) + sound) << false;
        // The size is still positive as a signed 64-bit number, but adding a file position of 16
        // or more to it overflows. Comparing it with the bytes that remain avoids the sum.
        QTest::newRow("dff PROP beyond the file")
            << "dff" << form(fver + ChunkHeader("PROP", 0x7FFFFFFFFFFFFFF0ull) + "SND " + fs) << false;
        // Read as a signed number this size is -1, which would slip through a check for sizes that
        // are too large.
        QTest::newRow("dff PROP size 2^64-1")
            << "dff" << form(fver + ChunkHeader("PROP", ~0ull) + "SND " + fs) << false;
        // Here the file really holds the declared bytes. The JUNK chunk alone fills 1 MiB, so the
        // other property chunks take PROP over the limit.
        QTest::newRow("dff PROP over 1 MiB")
            << "dff" << form(fver + prop(fs + chnl + cmpr + Chunk("JUNK", QByteArray(1 << 20, '\0'))) + sound) << false;
        QTest::newRow("dff FS of size 5")
            << "dff" << form(fver + prop(Chunk("FS  ", BE32(2822400) + 'x') + chnl + cmpr) + sound) << false;
        // The count is kept before the check ends the property walk, so the
        // sound chunk still has a length.
        QTest::newRow("dff CHNL count x 4 != size - 2")
            << "dff" << form(fver + prop(fs + Chunk("CHNL", BE16(3) + ChannelIds(2)) + cmpr) + sound) << true;
        QTest::newRow("dff chunk before FRM8") << "dff" << Chunk("JUNK", "ab") + form(fver + prop(fs + chnl + cmpr) + sound)
                                               << false;
        QTest::newRow("dff other form type") << "dff" << Chunk("FRM8", "AIFF" + fver) << false;
        // The FS chunk declares 4000 bytes inside a property body that holds only four more. Its
        // size must be checked against that body, not just against the file.
        QTest::newRow("dff local size past the body")
            << "dff" << form(fver + prop(ChunkHeader("FS  ", 4000) + BE32(1)) + sound) << false;
        // The size is 2^63 - 1, the largest signed 64-bit value. Even a chunk that is only skipped
        // has to end inside the file.
        QTest::newRow("dff skipped chunk past the file")
            << "dff" << form(fver + prop(fs + chnl + cmpr) + ChunkHeader("COMT", ~0ull >> 1)) << false;
        QTest::newRow("dff empty") << "dff" << QByteArray() << false;
        QTest::newRow("mp3 tag longer than the file")
            << "mp3" << QByteArray("ID3\x04\x00\x00", 6) + Synchsafe(0x0FFFFFFF) + Mpeg(0xFB, 0x90, 0) << false;
        // Header, body and footer would need 10 + 4 + 10 = 24 bytes, and the file has 18. The four
        // bytes after the body are a valid frame header, which must not be taken in place of the
        // footer.
        QTest::newRow("mp3 footer past the file")
            << "mp3" << QByteArray("ID3\x04\x00\x10", 6) + Synchsafe(4) + "abcd" + Mpeg(0xFB, 0x90, 0) << false;
        QTest::newRow("mp3 empty") << "mp3" << QByteArray() << false;
    }

    void hostile()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        const QString path = Path("hostile." + suffix);
        QVERIFY(testfiles::WriteBytes(path, bytes));
        TFileDesc desc;
        QCOMPARE(TSearchFilesTool::GetFileDesc(desc, path), result);
        if (QTest::currentDataTag() == QLatin1String("dff sound before a channel count"))
            QCOMPARE(desc.Length_smpls, quint64(0));
    }

    // Every fixture cut at every length up to its last header byte.
    void cutFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        // The end is exclusive: cutFiles tries each length from 0 to headerEnd - 1 and expects it
        // to be refused.
        QTest::addColumn<qsizetype>("headerEnd");
        dsdiff::TSpec stereo;
        stereo.Frames = 64;
        const QByteArray dff = dsdiff::Build(stereo);
        QTest::newRow("dff 2 channels") << "dff" << dff << dff.indexOf("DSD ", 20) + 12;
        dsdiff::TSpec six;
        six.Channels = 6;
        six.Frames = 64;
        six.Comment = true;
        six.Id3Tag = QByteArray("ID3\x04\x00\x00", 6) + Synchsafe(quint32(Tit2v24("Six").size())) + Tit2v24("Six");
        const QByteArray dff6 = dsdiff::Build(six);
        QTest::newRow("dff 6 channels, COMT, ID3") << "dff" << dff6 << dff6.lastIndexOf("DSD ") + 12;
        const QByteArray body = Tit2v24("Cut");
        // With "Cut" the body is 14 bytes and the file 10 + 14 + 10 + 4 = 38. Each length up to 37
        // has to fail, and the whole file passes with a bare frame header and no sound after it.
        const QByteArray mp3 = QByteArray("ID3\x04\x00\x10", 6) + Synchsafe(quint32(body.size())) + body
                               + QByteArray("3DI\x04\x00\x10", 6) + Synchsafe(quint32(body.size()))
                               + Mpeg(0xFB, 0x90, 0x00);
        QTest::newRow("mp3 tag with footer") << "mp3" << mp3 << mp3.size();
        const QByteArray tagged = testfiles::ReadBytes(Path("vbr_xing.mp3"));
        // Only cuts inside the four-byte frame header are sure to fail. From there on a shortened
        // file can still be read, as the row above shows for a header with nothing behind it.
        QTest::newRow("lame VBR") << "mp3" << tagged << qsizetype(4);
    }

    void cutFiles()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, headerEnd);
        // Catches a search in the data function that found nothing: indexOf gives -1, which makes
        // headerEnd 11. The MP3 rows are exempt because their end isn't searched for and can be as
        // small as 4.
        QVERIFY(headerEnd > 12 || suffix == QLatin1String("mp3"));
        const QString path = Path("cut." + suffix);
        for (qsizetype n = 0; n < headerEnd; ++n) {
            QVERIFY(testfiles::WriteBytes(path, bytes.left(n)));
            TFileDesc desc;
            QVERIFY2(!TSearchFilesTool::GetFileDesc(desc, path), qPrintable(QStringLiteral("cut at %1").arg(n)));
        }
        // The uncut file has to be accepted, otherwise the refusals above would prove nothing
        // about the cuts.
        QVERIFY(testfiles::WriteBytes(path, bytes));
        TFileDesc whole;
        QVERIFY(TSearchFilesTool::GetFileDesc(whole, path));
    }

    // ---- the folder walker ----

    // The walk finds what GNU find finds, in the order of extensions, then
    // names ignoring case, then sub-folders depth first.
    void finderAgreesWithFind()
    {
        // The names mix letter cases and depths and put hidden files and folders at two levels, so
        // the order and the filter are both tested in one tree.
        const QString root = Path("tree");
        for (const char* name : {"b.wav", "A.WAV", "c.Wav", ".hidden.wav", "x.txt", "z.flac", "sub1/d.wav",
                                 "sub1/E.flac", "sub1/deep/f.wav", ".hid/g.wav", "Sub2/h.wav", "Sub2/.i.wav"})
            QVERIFY(Touch(root + "/" + name));
        TSearchFile finder;
        QStringList signals_;
        connect(&finder, &TSearchFile::ShowCurrentDir, this, [&signals_](QString dir) { signals_ << dir; });
        TSearchFile::TParams params;
        params.Extensions = {"wav", "flac"};
        params.NestedDirs = true;
        QVERIFY(finder.Create(params));
        QList<QString> found;
        QVERIFY(finder.FindFilesWithNestedDirs(found, root));
        // z.flac comes after all the wav files because each extension is a pass of its own, and
        // A.WAV stands before b.wav because case is ignored. A folder's own files come before
        // those of its sub-folders.
        const QStringList expected = {root + "/A.WAV", root + "/b.wav", root + "/c.Wav", root + "/z.flac",
                                      root + "/sub1/d.wav", root + "/sub1/E.flac", root + "/sub1/deep/f.wav",
                                      root + "/Sub2/h.wav"};
        QCOMPARE(QStringList(found), expected);
        QCOMPARE(QSet<QString>(found.cbegin(), found.cend()), FoundByFind(root, params.Extensions));
        // The signal comes on entering a folder and carries the count up to then: the root gives 4
        // files, sub1 adds 2 and deep adds 1. No signal names .hid, so hidden folders aren't
        // entered at all.
        QCOMPARE(signals_, QStringList({"Found files: 0 - " + root, "Found files: 4 - " + root + "/sub1",
                                        "Found files: 6 - " + root + "/sub1/deep",
                                        "Found files: 7 - " + root + "/Sub2"}));
    }

    void finderVariants_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QStringList>("expected");  // after the walked text (one separator dropped)
        QTest::addColumn<int>("folders");
        // Each extension is searched on its own and ignores case, so "wav" and "WAV" both match
        // both files. Duplicates are kept; a caller that wants each file once must not list an
        // extension twice.
        QTest::newRow("an extension twice in two cases")
            << "" << QStringList{"wav", "WAV"} << false << QStringList{"/a.wav", "/B.WAV", "/a.wav", "/B.WAV"} << 1;
        QTest::newRow("a trailing separator") << "/" << QStringList{"wav"} << false << QStringList{"/a.wav", "/B.WAV"} << 1;
        QTest::newRow("two trailing separators, one dropped")
            << "//" << QStringList{"wav"} << false << QStringList{"/a.wav", "/B.WAV"} << 1;
        QTest::newRow("nesting off") << "" << QStringList{"wav"} << false << QStringList{"/a.wav", "/B.WAV"} << 1;
        // The four folders are the root, s, s/t and u. The hidden .h is neither counted nor
        // searched.
        QTest::newRow("nesting on") << "" << QStringList{"wav"} << true
                                    << QStringList{"/a.wav", "/B.WAV", "/s/c.wav", "/s/t/d.wav", "/u/e.wav"} << 4;
        QTest::newRow("no extensions: every folder visited") << "" << QStringList{} << true << QStringList{} << 4;
    }

    void finderVariants()
    {
        QFETCH(QString, suffix);
        QFETCH(QStringList, extensions);
        QFETCH(bool, nested);
        QFETCH(QStringList, expected);
        QFETCH(int, folders);
        const QString root = Path("variants");
        for (const char* name : {"a.wav", "B.WAV", "s/c.wav", "s/t/d.wav", "u/e.wav", ".h/f.wav"})
            QVERIFY(Touch(root + "/" + name));
        TSearchFile finder;
        int signalled = 0;
        connect(&finder, &TSearchFile::ShowCurrentDir, this, [&signalled] { ++signalled; });
        TSearchFile::TParams params;
        params.Extensions = extensions;
        params.NestedDirs = nested;
        finder.Create(params);
        QList<QString> found;
        QVERIFY(finder.FindFilesWithNestedDirs(found, root + suffix));
        QStringList expectedPaths;
        // Works out the text that the results should start with. For "//" one separator stays, so
        // the path expected is "variants//a.wav" below the temporary folder. The test for an empty
        // suffix is needed because chopped(1) requires at least one character.
        const QString walked = suffix.isEmpty() ? root : root + suffix.chopped(1);
        for (const QString& relative : expected)
            expectedPaths << walked + relative;
        QCOMPARE(QStringList(found), expectedPaths);
        QCOMPARE(signalled, folders);
    }

    // A cycle of links ends; every real folder is walked once.
    void finderLinkCycle()
    {
        const QString root = Path("cycle");
        QVERIFY(Touch(root + "/a/one.wav"));
        QVERIFY(Touch(root + "/a/b/two.wav"));
        // "up" leads back to the root and "again" to a folder that contains the link itself. A
        // walker that compared only path texts would see a new path on each round.
        QVERIFY(QFile::link(root, root + "/a/b/up"));
        QVERIFY(QFile::link(root + "/a", root + "/a/b/again"));
        TSearchFile finder;
        QStringList folders;
        connect(&finder, &TSearchFile::ShowCurrentDir, this, [&folders](QString dir) { folders << dir; });
        TSearchFile::TParams params;
        params.Extensions = {"wav"};
        params.NestedDirs = true;
        finder.Create(params);
        QList<QString> found;
        QVERIFY(finder.FindFilesWithNestedDirs(found, root));
        QCOMPARE(QStringList(found), QStringList({root + "/a/one.wav", root + "/a/b/two.wav"}));
        // The root, a and a/b. A signal for a link would raise the count even if its files were
        // left out of the result.
        QCOMPARE(folders.size(), 3);
    }

    // Terminate mid-walk: the paths so far come back and no later signal.
    void finderTerminate()
    {
        const QString root = Path("terminate");
        for (const char* name : {"a/1.wav", "b/2.wav", "c/3.wav", "d/4.wav"})
            QVERIFY(Touch(root + "/" + name));
        TSearchFile finder;
        QStringList folders;
        connect(&finder, &TSearchFile::ShowCurrentDir, this, [&](QString dir) {
            folders << dir;
            // The signals come for the root, a and b in that order. Terminate is called from
            // inside the third one, so the walk has to notice it before it collects the files of
            // b.
            if (folders.size() == 3)   // entering "b": "a" is done
                finder.Terminate();
        });
        TSearchFile::TParams params;
        params.Extensions = {"wav"};
        params.NestedDirs = true;
        finder.Create(params);
        QList<QString> found;
        QVERIFY(!finder.FindFilesWithNestedDirs(found, root));
        QCOMPARE(QStringList(found), QStringList({root + "/a/1.wav"}));
        QCOMPARE(folders.size(), 3);
        QList<QString> names;
        // The stop outlasts the walk it ended: FindFiles is refused as well until Create is called
        // again.
        QVERIFY(!finder.FindFiles(names, root + "/a", "*.wav"));
        QVERIFY(names.isEmpty());
        finder.Create(params);   // usable again
        QVERIFY(finder.FindFiles(names, root + "/a", "*.wav"));
        // FindFiles gives bare names, unlike FindFilesWithNestedDirs, which gives full paths.
        QCOMPARE(names, QList<QString>({"1.wav"}));
    }

    // The root folder is walked as "/", not as the working folder.
    void finderRoot()
    {
        TSearchFile finder;
        QStringList folders;
        connect(&finder, &TSearchFile::ShowCurrentDir, this, [&folders](QString dir) { folders << dir; });
        TSearchFile::TParams params;
        // A suffix that no file should have keeps the result empty. NestedDirs stays at its
        // default, and the single signal expected below shows that the walk doesn't descend from
        // "/".
        params.Extensions = {"no-such-extension-here"};
        finder.Create(params);
        QList<QString> found;
        // Dropping one trailing separator, as finderVariants expects for other roots, would leave
        // an empty text here, so "/" has to be kept.
        QVERIFY(finder.FindFilesWithNestedDirs(found, "/"));
        QCOMPARE(folders, QStringList({"Found files: 0 - /"}));
        QVERIFY(found.isEmpty());
    }

    // ---- the search worker ----

    void worker_data()
    {
        QTest::addColumn<QList<qint32>>("rates");
        QTest::addColumn<QList<TBitDepth>>("depths");
        QTest::addColumn<QStringList>("expected");
        // An empty list of rates lets any rate pass, so only the depth decides here. In each row
        // dst.dff is absent because its reader returns false.
        QTest::newRow("1 bit") << QList<qint32>{} << QList<TBitDepth>{{1, false}}
                               << QStringList{"disc.iso", "dsd64.dsf", "dsd64_2ch.dff"};
        QTest::newRow("32 bit float") << QList<qint32>{} << QList<TBitDepth>{{32, true}}
                                      << QStringList{"f32.aiff", "f32_192k.wav"};
        QTest::newRow("44100 and 16 bit") << QList<qint32>{44100} << QList<TBitDepth>{{16, false}}
                                          << QStringList{"cbr_info.mp3", "s16.aiff", "s16.flac", "s16.wav"};
        // The two files that no reader handles, short.aif and song.m4a, appear only in this row.
        // With any filter set, their unread records don't match.
        QTest::newRow("both lists empty")
            << QList<qint32>{} << QList<TBitDepth>{}
            << QStringList{"cbr_info.mp3", "disc.iso", "dsd64.dsf", "dsd64_2ch.dff", "f32.aiff", "f32_192k.wav",
                           "s16.aiff", "s16.flac", "s16.wav", "short.aif", "song.m4a"};
        QTest::newRow("2822400 Hz") << QList<qint32>{2822400} << QList<TBitDepth>{}
                                    << QStringList{"disc.iso", "dsd64.dsf", "dsd64_2ch.dff"};
    }

    void worker()
    {
        QFETCH(QList<qint32>, rates);
        QFETCH(QList<TBitDepth>, depths);
        QFETCH(QStringList, expected);
        const QString root = Path("worker");
        // The folder is built by the first row and reused by the others. All rows therefore search
        // the same files and differ only in the filter.
        if (!QFile::exists(root)) {
            for (const char* name : {"s16.wav", "f32_192k.wav", "s16.aiff", "f32.aiff", "s16.flac", "cbr_info.mp3",
                                     "dsd64.dsf", "dsd64_2ch.dff"})
                QVERIFY(testfiles::WriteMakingFolders(root + "/sub/" + name, testfiles::ReadBytes(Path(name))));
            dsdiff::TSpec dst;
            dst.Compression = "DST ";
            QVERIFY(testfiles::WriteBytes(root + "/dst.dff", dsdiff::Build(dst)));
            QVERIFY(testfiles::WriteBytes(root + "/short.aif", "not read"));
            QVERIFY(testfiles::WriteBytes(root + "/song.m4a", "not read"));
            QFile iso(root + "/disc.iso");
            QVERIFY(iso.open(QIODevice::WriteOnly));
            // The file is sized up to the offset and the mark is written behind it, so it ends at
            // the smallest size sacdImage accepts.
            QVERIFY(iso.resize(TSearchFilesTool::SacdMasterTocOffset));
            QVERIFY(iso.seek(TSearchFilesTool::SacdMasterTocOffset));
            iso.write("SACDMTOC");
        }
        TSearchFilesTool tool;
        // The spy is attached before Create starts the work, so the end signal can't come too
        // early to be seen.
        QSignalSpy ended(&tool, &TSearchFilesTool::EndOfProcessing);
        TSearchFilesTool::TParams params;
        params.RootDir = root;
        params.Filter.Extensions = {"wav", "aiff", "flac", "mp3", "dsf", "dff", "iso", "aif", "m4a"};
        params.Filter.SampleRates = rates;
        params.Filter.BitDepths = depths;
        QVERIFY(tool.Create(params));
        QVERIFY(!tool.Create(params));   // refused while marked running
        QVERIFY(ended.wait(20000));
        QStringList names;
        for (const QString& path : ended.first().first().toStringList())
            names << QFileInfo(path).fileName();
        // The expected names are listed alphabetically, while the walk delivers files folder by
        // folder.
        names.sort();
        QCOMPARE(names, expected);
        QVERIFY(tool.Destroy());
    }

    // A stop ends the reading too: no file is opened after it, and the files
    // that passed before it are delivered.
    void workerStopDeliversThePrefix()
    {
        const QString root = Path("stop");
        // The number is padded to two digits, f00 to f39, so that the order of names is also the
        // order of numbers.
        for (int i = 0; i < 40; ++i)
            QVERIFY(Touch(root + QStringLiteral("/f%1.wav").arg(i, 2, 10, QLatin1Char('0'))));
        TSearchFilesTool tool;
        // Both variables are atomic because the callback runs on the worker's thread while the
        // test reads them from its own.
        std::atomic<int> reads{0};
        std::atomic<bool> third{false};
        // Replaces the real reader and is set before Create, so the worker has it from its first
        // file. The files hold one byte and could not be read as WAV.
        tool.ReadDescForTest = [&](TFileDesc& desc, const QString& path) {
            const int n = ++reads;
            // f01 gets a rate that the filter rejects. Its absence below shows that the delivered
            // list is the filtered one.
            desc.SampleRate = path.endsWith(QLatin1String("f01.wav")) ? 1 : 44100;
            if (n == 3) {
                third = true;
                QElapsedTimer waited;
                waited.start();
                // The third read is held until the stop has been requested, which makes the moment
                // of the stop certain. The limit of 20 s keeps a stop that is never signalled from
                // hanging the test.
                while (!tool.IsStopRequested() && waited.elapsed() < 20000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        };
        QSignalSpy ended(&tool, &TSearchFilesTool::EndOfProcessing);
        TSearchFilesTool::TParams params;
        params.RootDir = root;
        params.Filter.Extensions = {"wav"};
        params.Filter.SampleRates = {44100};
        QVERIFY(tool.Create(params));
        // Destroy must not come before the third read has begun, or fewer files would have been
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(third.load(), 20000);
        QVERIFY(tool.Destroy());
        // Three of the 40 files were read, so none was opened after the stop.
        QCOMPARE(reads.load(), 3);
        QCOMPARE(ended.size(), 1);
        // f02 was being read when the stop came and still counts, because its read ended normally.
        QCOMPARE(ended.first().first().toStringList(), QStringList({root + "/f00.wav", root + "/f02.wav"}));
    }

    // The readers keep no state: two threads over the same 200 files agree.
    void twoThreads()
    {
        const QStringList kinds = mKinds.keys();
        QStringList files;
        QDir().mkpath(Path("many"));
        for (int i = 0; i < 200; ++i) {
            const QString name = kinds[i % kinds.size()];
            // The number in front makes each copy unique, and the fixture's name at the end keeps
            // the suffix that selects the reader.
            const QString copy = Path(QStringLiteral("many/%1_%2").arg(i).arg(name));
            if (!QFile::exists(copy))
                QVERIFY(QFile::copy(Path(name), copy));
            files << copy;
        }
        struct TRecord
        {
            bool ok;
            qint32 rate, bits;
            bool floating;
            qint16 channels;
            quint64 length;
            // Only the number of tags is compared, not their content.
            qsizetype tags;
            bool operator==(const TRecord& o) const
            {
                return ok == o.ok && rate == o.rate && bits == o.bits && floating == o.floating
                       && channels == o.channels && length == o.length && tags == o.tags;
            }
        };
        // The list is captured by reference and only read, and it is complete before either thread
        // starts, so it needs no lock. Each thread writes to a vector of its own.
        auto readAll = [&files](std::vector<TRecord>& out) {
            for (const QString& f : files) {
                TFileDesc d;
                const bool ok = TSearchFilesTool::GetFileDesc(d, f);
                out.push_back({ok, d.SampleRate, d.BitDepth, d.FloatPoint, d.Channels, d.Length_smpls, d.Tags.size()});
            }
        };
        std::vector<TRecord> a, b;
        // std::thread copies its arguments, so std::ref is needed for the results to end up in a
        // and b.
        std::thread first(readAll, std::ref(a));
        std::thread second(readAll, std::ref(b));
        // Both threads are joined before the first check. A failing QVERIFY returns from the
        // function, and destroying a thread that is still joinable ends the program.
        first.join();
        second.join();
        QCOMPARE(a.size(), size_t(200));
        QVERIFY(a == b);
        // The comparison alone would also hold if both threads failed on the same file.
        for (const TRecord& r : a)
            QVERIFY(r.ok);
    }

    // M4A through the media probe: the stream values ffprobe gives, the
    // tags mutagen reads and the cover as a PNG front cover; the probe's
    // picture file does not stay in the cache folder.
    void m4aThroughTheProbe()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("t.wav"));
        QVERIFY(Sox(wav, {"-b", "16"}, 44100));
        const QString png = dir.filePath(QStringLiteral("cover.png"));
        QImage cover(6, 4, QImage::Format_RGB32);
        cover.fill(qRgb(10, 200, 30));
        QVERIFY(cover.save(png));
        const QString m4a = dir.filePath(QStringLiteral("a.m4a"));
        // The picture is mapped first and marked as attached, so the probe meets a video stream
        // that is really the cover. ALAC is lossless, which allows the length to be compared with
        // the WAV that was encoded.
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"),
                                 {"-v", "error", "-i", png, "-i", wav, "-map", "0", "-map", "1", "-c:v", "copy",
                                  "-disposition:v", "attached_pic", "-c:a", "alac", "-metadata", "album=Alb",
                                  "-metadata", "artist=Art", "-metadata", "title=Tit", "-metadata", "track=2/7",
                                  m4a}));
        const QString cache = dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));
        TSearchFilesTool::TReadMetadataService service;
        service.CachePath = cache;
        service.ExeName = QStringLiteral("/usr/bin/ffmpeg");
        service.Params = QStringLiteral(" -i %inputfile% %metadataartworkfilef%");
        TSearchFilesTool::TFileDesc desc;
        QVERIFY(TSearchFilesTool::GetM4ADesc(desc, m4a, service));
        QCOMPARE(QString::number(desc.SampleRate), judges::Probe(m4a, QStringLiteral("stream=sample_rate")));
        QCOMPARE(QString::number(desc.Channels), judges::Probe(m4a, QStringLiteral("stream=channels")));
        QCOMPARE(desc.BitDepth, 16);
        // sox counts samples per channel, 0.5 s * 44100 = 22050, so Length_smpls must not be
        // multiplied by the two channels.
        QCOMPARE(QString::number(desc.Length_smpls), judges::SoxInfo(wav, QStringLiteral("-s")));
        QStringList got;
        for (const TAudioFileWork::TId3FrameDecoded& f : std::as_const(desc.Tags))
            got << f.Id + QLatin1Char('=') + (f.Id == QLatin1String("APIC") ? f.MIME : f.Text);
        // The list fixes the order of the frames too. TPE2 is there with an empty text although
        // ffmpeg was given no album artist.
        QCOMPARE(got, (QStringList{"TALB=Alb", "TPE2=", "TPE1=Art", "TIT2=Tit", "TRCK=2/7", "APIC=image/png"}));
        // Checked after a successful read, since that is when the picture file has been made and
        // has to be removed again.
        QCOMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // A program that can't be started must give false, not a record with default values and a
        // true result.
        service.ExeName = dir.filePath(QStringLiteral("no-such-probe"));
        TSearchFilesTool::TFileDesc none;
        QVERIFY(!TSearchFilesTool::GetM4ADesc(none, m4a, service));
    }
};

QTEST_GUILESS_MAIN(TestSearchFiles)
#include "tst_app_tools_search.moc"
