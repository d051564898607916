// Preparing one input as a file the program reads itself: native containers
// come back as they are, FLAC is decoded into the requested WAV with its
// tags (ffmpeg compares the samples, mutagen reads the tags), a stop or a
// broken stream leaves no WAV behind, other formats are refused.

#include "app/codecs/codectables.h"
#include "app/codecs/tconvertfile.h"
#include "judges.h"
#include "simulatedcd.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs TConvertFile against real files and checks the outcome with independent tools. A typical
// test builds its input in a temporary folder, fills a TParams, calls Create and then
// InFileConvertToWAV, whose result is the path to read next, or an empty string on failure.
// Samples, tags and leftover files are then compared with what sox, ffmpeg, flac, metaflac or
// mutagen report. Stops are requested from the progress signal inside the decode, through the
// owner's flag, or from a second thread. The static metadata reader is tested apart from
// conversion, on fixtures from MakeInfoFixture. The class holds no data members, so a test takes
// nothing from the one before it.
class TstAppConvertFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs slots by name: a slot ending in _data fills the table, and its namesake then
    // runs once per row and reads the columns with QFETCH. Renaming one of the pair without the
    // other breaks the link.
    void nativeInputsAsTheyAre_data();
    void nativeInputsAsTheyAre();
    void flacDecodedWithTags();
    void stopLeavesNoWav_data();
    void stopLeavesNoWav();
    void brokenFlacLeavesNoWav();
    void otherFormatsRefused();
    void createOnce();
    void flacCommentsAndSamples();
    void shippedDecoders_data();
    void shippedDecoders();
    void noCodecEntry_data();
    void noCodecEntry();
    void dffOutputName_data();
    void dffOutputName();
    void cdTrackCopied();
    void stopDuringCdCopy();
    void terminateDuringLongFlacDecode();
    void flacInformation_data();
    void flacInformation();
    void flacInformationRejects_data();
    void flacInformationRejects();
    void flacInformationReused();
    void pictureBufferAndFrames();

private:
    QString MakeFlac(const QString& folder, const QString& name);
};

// Qt Test calls this slot once before the test functions, so the tools named here are a
// requirement of the whole class.
void TstAppConvertFile::initTestCase()
{
    JUDGES_REQUIRE("ffmpeg", "sox", "flac", "metaflac", judges::Python());
}

// Builds a three-second 24-bit, 96 kHz stereo FLAC with three tags and a front cover, and returns
// its path. An empty string means a tool or a write failed, so callers check it before going on.
// The intermediate src.wav and cover.png stay in the folder, which therefore has to be a temporary
// one.
QString TstAppConvertFile::MakeFlac(const QString& folder, const QString& name)
{
    const QString wav = folder + QStringLiteral("/src.wav");
    const QString flac = folder + QLatin1Char('/') + name;
    const QString png = folder + QStringLiteral("/cover.png");
    if (!judges::Run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-b"), QStringLiteral("24"),
                                             QStringLiteral("-r"), QStringLiteral("96000"), QStringLiteral("-c"),
                                             QStringLiteral("2"), wav, QStringLiteral("synth"), QStringLiteral("3"),
                                             QStringLiteral("sine"), QStringLiteral("997")})
             .Ok())
        return QString();
    // A one-pixel PNG. flacDecodedWithTags repeats the same base64 text to work out the expected
    // cover size, so the two literals have to change together.
    QByteArray pngBytes = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    // The cover has to be on disk before flac runs, because the picture option below names it by
    // path.
    if (!testfiles::WriteBytes(png, pngBytes))
        return QString();
    // The picture option reads type, MIME type, description, size and file, separated by bars.
    // Type 3 is the front cover, and that number comes back in the APIC check of
    // flacDecodedWithTags.
    if (!judges::Run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"),
                                              QStringLiteral("--tag=TITLE=Prepared Title"),
                                              QStringLiteral("--tag=ARTIST=Somebody"),
                                              QStringLiteral("--tag=ALBUM=Some Album"),
                                              QStringLiteral("--picture=3|image/png|front|1x1x24/0|") + png,
                                              QStringLiteral("-o"), flac, wav})
             .Ok())
        return QString();
    return flac;
}

void TstAppConvertFile::nativeInputsAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("WAV") << "a.wav";
    QTest::newRow("AIFF") << "a.aiff";
    // The upper-case suffix shows that the type is matched without regard to case.
    QTest::newRow("AIF") << "a.AIF";
    QTest::newRow("DSF") << "a.dsf";
}

// None of the named inputs is ever created, so the test also shows that these types are settled by
// name alone: Create accepts the path and the conversion hands it back without opening it.
void TstAppConvertFile::nativeInputsAsTheyAre()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    TConvertFile convert;
    TConvertFile::TParams params;
    params.FileIn = dir.filePath(name);
    params.FileOut = dir.filePath(QStringLiteral("out.wav"));
    params.CachePath = dir.path();
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), params.FileIn);
    QVERIFY(!QFileInfo::exists(params.FileOut));
}

void TstAppConvertFile::flacDecodedWithTags()
{
    QTemporaryDir dir;
    const QString flac = MakeFlac(dir.path(), QStringLiteral("in.flac"));
    QVERIFY(!flac.isEmpty());
    TConvertFile convert;
    int progress = 0;
    // The signal is handled inside the decode, as no event loop runs here. A failing QVERIFY
    // leaves only the lambda, but it still marks the test as failed; the count grows only for
    // reports whose position lies above zero and no higher than the total.
    connect(&convert, &TConvertFile::ProgressClbk, this, [&](qint64 done, qint64 total, QString) {
        QVERIFY(done > 0 && done <= total);
        ++progress;
    });
    TConvertFile::TParams params;
    params.FileIn = flac;
    params.FileOut = dir.filePath(QStringLiteral("decoded.wav"));
    params.CachePath = dir.path();
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), params.FileOut);
    QVERIFY(progress > 0);
    // Hashing the decoded audio rather than the files leaves headers and tags out of the
    // comparison, so a WAV and a FLAC can match.
    QCOMPARE(judges::AudioMd5(params.FileOut), judges::AudioMd5(flac));
    // The source was made with 24 bits, and the WAV has to keep that depth instead of dropping to
    // 16.
    QCOMPARE(judges::SoxInfo(params.FileOut, QStringLiteral("-b")), QStringLiteral("24"));
    // Reads the ID3 frames inside the WAV with mutagen: title, artist, album, then the cover's
    // MIME type, picture type and byte count. One string holds all four lines, so a missing or
    // swapped frame fails the comparison.
    const judges::TRun tags = judges::RunPython(
        QStringLiteral("import sys, mutagen.wave\n"
                       "t = mutagen.wave.WAVE(sys.argv[1]).tags\n"
                       "print(t['TIT2'].text[0]); print(t['TPE1'].text[0]); print(t['TALB'].text[0])\n"
                       "a = t.getall('APIC')[0]; print(a.mime, int(a.type), len(a.data))\n"),
        {params.FileOut});
    JUDGE_VERIFY(tags);
    QCOMPARE(tags.Text(), QStringLiteral("Prepared Title\nSomebody\nSome Album\nimage/png 3 %1")
                              .arg(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42m"
                                                          "Nk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==")
                                       .size()));
}

void TstAppConvertFile::stopLeavesNoWav_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Terminate while decoding") << "terminate";
    QTest::newRow("owner's stop flag while decoding") << "flag";
    QTest::newRow("Terminate before the decode") << "before";
}

void TstAppConvertFile::stopLeavesNoWav()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString flac = MakeFlac(dir.path(), QStringLiteral("in.flac"));
    QVERIFY(!flac.isEmpty());
    TConvertFile convert;
    // The converter receives only the address of this flag through OwnerStopFlag, so a change made
    // during the decode is seen without another call. It is atomic because an owner may set it
    // from a different thread.
    std::atomic<bool> ownerStop{false};
    TConvertFile::TParams params;
    params.FileIn = flac;
    params.FileOut = dir.filePath(QStringLiteral("decoded.wav"));
    params.CachePath = dir.path();
    params.OwnerStopFlag = &ownerStop;
    // The first progress report asks to stop; the decode gives up at the
    // next frame.
    connect(&convert, &TConvertFile::ProgressClbk, this, [&](qint64, qint64, QString) {
        if (how == QLatin1String("terminate"))
            convert.Terminate();
        else
            ownerStop = true;
    });
    QVERIFY(convert.Create(params));
    // This Terminate comes after Create and before any decoding. The request has to be remembered,
    // since the conversion that follows must still give an empty result.
    if (how == QLatin1String("before"))
        convert.Terminate();
    QCOMPARE(convert.InFileConvertToWAV(), QString());
    QVERIFY(!QFileInfo::exists(params.FileOut));
}

void TstAppConvertFile::brokenFlacLeavesNoWav()
{
    QTemporaryDir dir;
    const QString flac = MakeFlac(dir.path(), QStringLiteral("in.flac"));
    QVERIFY(!flac.isEmpty());
    QByteArray bytes = testfiles::ReadBytes(flac);
    // Half the file keeps the header and the first audio frames, so decoding starts properly and
    // fails only when the stream ends early. That is the case where a partly written WAV could be
    // left behind.
    bytes.truncate(bytes.size() / 2);
    QVERIFY(testfiles::WriteBytes(flac, bytes));
    TConvertFile convert;
    QStringList log;
    connect(&convert, &TConvertFile::sigLogMessage, this, [&](QString m, QDateTime) { log.append(m); });
    TConvertFile::TParams params;
    params.FileIn = flac;
    params.FileOut = dir.filePath(QStringLiteral("decoded.wav"));
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), QString());
    QVERIFY(!QFileInfo::exists(params.FileOut));
    // The log is passed as the failure text too, so a changed message shows up in the test output.
    QVERIFY2(log.join(QLatin1Char('\n')).contains(QStringLiteral("Error decoding FLAC")), qPrintable(log.join('\n')));
}

void TstAppConvertFile::otherFormatsRefused()
{
    QTemporaryDir dir;
    TConvertFile convert;
    QStringList log;
    connect(&convert, &TConvertFile::sigLogMessage, this, [&](QString m, QDateTime) { log.append(m); });
    TConvertFile::TParams params;
    params.FileIn = dir.filePath(QStringLiteral("a.ape"));
    params.FileOut = dir.filePath(QStringLiteral("decoded.wav"));
    // Create does not judge the format. With no codec table set, the refusal comes from
    // InFileConvertToWAV, as an empty path and at least one log message.
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), QString());
    QVERIFY(!log.isEmpty());
}

// Checks the order of calls: converting before Create gives an empty string, a second Create is
// refused until Destroy has run, and after that the same object works again.
void TstAppConvertFile::createOnce()
{
    TConvertFile convert;
    TConvertFile::TParams params;
    params.FileIn = QStringLiteral("/x/a.wav");
    QCOMPARE(convert.InFileConvertToWAV(), QString());   // not created
    QVERIFY(convert.Create(params));
    QVERIFY(!convert.Create(params));
    convert.Destroy();
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), params.FileIn);
    // Row 0 keeps an empty extension and row 1 holds "ape". "/m/x.APE" therefore gives 1, which
    // shows both the case-blind match and that the empty row is passed over; "/m/x.wv" matches
    // neither row and gives -1.
    QList<TAdditionalExtensions> table(2);
    table[1].NameExtension = QStringLiteral("ape");
    QCOMPARE(TConvertFile::GetIndexOfAdditionalExtension(QStringLiteral("/m/x.APE"), table), 1);
    QCOMPARE(TConvertFile::GetIndexOfAdditionalExtension(QStringLiteral("/m/x.wv"), table), -1);
}

namespace {

// Splits a tool's output into lines and drops the empty ones. The newline that ends the output
// would otherwise add an empty last entry and break the list comparisons; no output at all gives
// an empty list.
QStringList Lines(const judges::TRun& run)
{
    QStringList lines = QString::fromUtf8(run.Out).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

// A request for one input with the shipped input codec table.
TConvertFile::TParams Request(const QString& in, const QString& out, const QString& cache)
{
    TConvertFile::TParams p;
    p.FileIn = in;
    p.FileOut = out;
    p.CachePath = cache;
    // The macro has to be a string literal, since it is joined with the file name at compile time.
    // Reading the shipped table means that an edit to that file is tested here as well.
    p.AdditionalExtensionsIn = ReadInputCodecTable(QStringLiteral(TARNWELL_TEMPLATES_DIR "/extensions_in.ini"));
    return p;
}

// Fills only the three fields the tests need; the rest of the entry keeps its defaults.
TAdditionalExtensions Entry(const QString& ext, const QString& exe, const QString& params)
{
    TAdditionalExtensions e;
    e.NameExtension = ext;
    e.ExeName = exe;
    e.Params = params;
    return e;
}

bool Sox(const QStringList& args)
{
    return judges::Run(QStringLiteral("sox"), args).Ok();
}

} // namespace

// The comments the decode collects are metaflac's, the samples flac's own.
void TstAppConvertFile::flacCommentsAndSamples()
{
    QTemporaryDir dir;
    const QString flac = MakeFlac(dir.path(), QStringLiteral("in.flac"));
    QVERIFY(!flac.isEmpty());
    // Adds a value that itself contains an equals sign and a colon, plus a second ARTIST with a
    // non-ASCII letter. A reader that splits at the wrong sign, merges repeated names or
    // mishandles UTF-8 would differ from metaflac's export.
    JUDGE_VERIFY(judges::Run(QStringLiteral("metaflac"),
                             {QStringLiteral("--set-tag=COMMENT=a = b: c"), QStringLiteral("--set-tag=ARTIST=Ärger"), flac}));
    // The reference is decoded by the flac program itself, so the sample check does not rest on
    // the converter's own decoder.
    const QString reference = dir.filePath(QStringLiteral("reference.wav"));
    JUDGE_VERIFY(judges::Run(QStringLiteral("flac"), {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("-f"),
                                                      QStringLiteral("-o"), reference, flac}));
    const judges::TRun tags =
        judges::Run(QStringLiteral("metaflac"), {QStringLiteral("--export-tags-to=-"), flac});
    JUDGE_VERIFY(tags);
    TConvertFile convert;
    TConvertFile::TParams p = Request(flac, dir.filePath(QStringLiteral("out.wav")), dir.path());
    QVERIFY(convert.Create(p));
    QCOMPARE(convert.InFileConvertToWAV(), p.FileOut);
    // The lists are compared as a whole, so order and repeated names count as well as the text.
    QCOMPARE(convert.FlacComments(), Lines(tags));
    QCOMPARE(judges::AudioMd5(p.FileOut), judges::AudioMd5(reference));
}

// Formats of the shipped input table go through its ffmpeg templates: the
// WAV holds the samples ffmpeg decodes from the input, and nothing of the
// tags and cover the templates ask for is left behind.
void TstAppConvertFile::shippedDecoders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encode");
    QTest::newRow("wv") << "a.wv" << QStringList{"-c:a", "wavpack"};
    QTest::newRow("ogg") << "a.ogg" << QStringList{"-c:a", "libvorbis"};
    QTest::newRow("mp3") << "a.mp3" << QStringList{"-c:a", "libmp3lame"};
    // The M4A suffix can hold different codecs; this row covers ALAC.
    QTest::newRow("ALAC m4a") << "a.m4a" << QStringList{"-c:a", "alac"};
}

void TstAppConvertFile::shippedDecoders()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encode);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src.wav"));
    // The gain of -6 dB brings the sine to about half of full scale, which leaves room for the
    // small overshoots of the lossy codecs.
    QVERIFY(Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "1", "sine", "440", "gain", "-6"}));
    // Input and cache get separate folders, with the source WAV outside both, so the listings at
    // the end can demand exactly one file in each.
    const QString input = dir.filePath(QStringLiteral("in/") + name);
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
    // The title gives the decoder template a tag to work on, which makes the later check for
    // leftover files meaningful.
    JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-i", source, "-metadata", "title=T"}
                                                           + encode + QStringList{input}));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(cache));
    TConvertFile convert;
    TConvertFile::TParams p = Request(input, cache + QStringLiteral("/in1.wav"), cache);
    QVERIFY(convert.Create(p));
    QCOMPARE(convert.InFileConvertToWAV(), p.FileOut);
    const std::vector<double> expected = judges::DecodeF64(input);
    const std::vector<double> got = judges::DecodeF64(p.FileOut);
    QVERIFY(!expected.empty());
    // The sizes have to agree before the loop below, which indexes both vectors with one counter;
    // a mismatch ends the test here.
    QCOMPARE(got.size(), expected.size());
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - expected[i]));
    // The limit is tight enough to notice a loss of depth. With samples scaled to 1.0, rounding to
    // 16 bits can be off by 1/65536, about 1.5e-5, and would fail, while rounding to 24 bits stays
    // near 6e-8 and passes.
    QVERIFY2(worst < 1e-6, qPrintable(QString::number(worst)));
    QCOMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"in1.wav"});
    QCOMPARE(QDir(dir.filePath(QStringLiteral("in"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{name});
}

// Types without a branch of their own go to the external decoder; without
// an entry for them nothing runs and nothing is written.
void TstAppConvertFile::noCodecEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("rf64") << "a.rf64";
    QTest::newRow("cda") << "Track 01.cda";
    QTest::newRow("unknown") << "a.xyz";
}

void TstAppConvertFile::noCodecEntry()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString in = dir.filePath(name);
    // The input really exists, so the refusal cannot be put down to a missing file.
    QVERIFY(testfiles::WriteBytes(in, QByteArray(64, 'x')));
    TConvertFile convert;
    QStringList log;
    connect(&convert, &TConvertFile::sigLogMessage, this, [&](QString m, QDateTime) { log << m; });
    TConvertFile::TParams p;
    p.FileIn = in;
    p.FileOut = dir.filePath(QStringLiteral("out.wav"));
    p.CachePath = dir.path();
    // The table is filled on purpose, but only for "ape". Were this entry picked for another type,
    // cp would create out.wav and the last check would fail.
    p.AdditionalExtensionsIn = {Entry(QStringLiteral("ape"), QStringLiteral("/bin/cp"),
                                      QStringLiteral("%inputfile% %outputfile%"))};
    QVERIFY(convert.Create(p));
    QCOMPARE(convert.InFileConvertToWAV(), QString());
    // Comparing the whole list demands this one message and nothing else, with the input path
    // inside it.
    QCOMPARE(log, QStringList{QStringLiteral("app error: no extension (") + in + QStringLiteral(")")});
    QVERIFY(!QFileInfo::exists(p.FileOut));
}

// A DSDIFF input gets a DSF output only from a decoder that writes one; the
// shipped ffmpeg entry writes the WAV it is given. cp stands in for the
// decoder: the file it copies shows which name it was handed.
void TstAppConvertFile::dffOutputName_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a WAV decoder") << "%inputfile% %outputfile%" << "out.wav";
    QTest::newRow("a DSF decoder") << "%inputfile% %outputfiledsf%" << "out.dsf";
    QTest::newRow("a DSF decoder naming both") << "%inputfile% %outputfile%" << "out.wav";
}

void TstAppConvertFile::dffOutputName()
{
    QFETCH(QString, params);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("a.dff"));
    QVERIFY(testfiles::WriteBytes(in, QByteArray("FRM8 stand-in")));
    TConvertFile convert;
    TConvertFile::TParams p;
    p.FileIn = in;
    p.FileOut = dir.filePath(QStringLiteral("out.wav"));
    p.CachePath = dir.path();
    // cp receives the two names after the placeholders are replaced, so the file that appears is
    // the one the converter named.
    p.AdditionalExtensionsIn = {Entry(QStringLiteral("dff"), QStringLiteral("/bin/cp"), params)};
    QVERIFY(convert.Create(p));
    // The returned path may differ from FileOut: with %outputfiledsf%, a request for out.wav comes
    // back as out.dsf in the same folder. Callers have to use the result, not the name they asked
    // for.
    QCOMPARE(convert.InFileConvertToWAV(), dir.filePath(expected));
    QCOMPARE(testfiles::ReadBytes(dir.filePath(expected)), QByteArray("FRM8 stand-in"));
}

// An AIFF track of an audio CD is copied off the disc, byte for byte; the
// same name outside a CD volume is read where it lies.
void TstAppConvertFile::cdTrackCopied()
{
    QTemporaryDir runtime;
    const QString disc = MountSimulatedAudioCd(runtime.path());
    QVERIFY(!disc.isEmpty());
    // The size is three MiB plus 12345 bytes, so a copy made in round blocks has to deal with a
    // short last one.
    QByteArray bytes(3 * 1048576 + 12345, Qt::Uninitialized);
    // Multiplying by 131 alone would repeat every 256 bytes. The shifted term changes the pattern
    // every 512 bytes: byte 0 is 0, while byte 512 is 0 ^ 1 = 1, so data moved by one such stretch
    // shows up.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    const QString track = disc + QStringLiteral("/1 Audio Track.aiff");
    QVERIFY(testfiles::WriteBytes(track, bytes));
    QTemporaryDir dir;
    TConvertFile convert;
    TConvertFile::TParams p;
    p.FileIn = track;
    p.FileOut = dir.filePath(QStringLiteral("in1.aiff"));
    p.CachePath = dir.path();
    QVERIFY(convert.Create(p));
    QCOMPARE(convert.InFileConvertToWAV(), p.FileOut);
    QVERIFY(testfiles::ReadBytes(p.FileOut) == bytes);

    // The path contains the words of a CD volume but lies in an ordinary temporary folder. A test
    // on the path text alone would copy this file; the right answer is the input path and no
    // output.
    const QString elsewhere = dir.filePath(QStringLiteral("Volumes/Audio CD/1 Audio Track.aiff"));
    QVERIFY(testfiles::WriteMakingFolders(elsewhere, bytes));
    TConvertFile other;
    p.FileIn = elsewhere;
    p.FileOut = dir.filePath(QStringLiteral("in2.aiff"));
    QVERIFY(other.Create(p));
    QCOMPARE(other.InFileConvertToWAV(), elsewhere);
    QVERIFY(!QFileInfo::exists(p.FileOut));
}

// Terminate during a copy of a 200 MiB track: it returns at once, the
// copy reports failure and no partial file is left. The track is a pipe fed
// slowly enough that the copy is surely running when the stop comes.
void TstAppConvertFile::stopDuringCdCopy()
{
    // Without this, a write to a pipe whose reader has gone would kill the whole test process.
    // Ignored, the signal turns into a failed write, which ends the feeder's loop.
    std::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir runtime;
    const QString disc = MountSimulatedAudioCd(runtime.path());
    QVERIFY(!disc.isEmpty());
    const QString track = disc + QStringLiteral("/2 Audio Track.aiff");
    QCOMPARE(::mkfifo(QFile::encodeName(track).constData(), 0600), 0);
    std::atomic<bool> feederDone{false};
    // Opening the pipe for writing blocks until someone opens it for reading, so the feeder sits
    // here until the copy starts. Its 200 blocks of one MiB with pauses of 5 ms take at least a
    // second, which leaves time to stop midway.
    std::thread feeder([&] {
        QFile pipe(track);
        if (pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QByteArray block(1048576, 'a');
            for (int i = 0; i < 200; ++i) {
                if (pipe.write(block) != block.size())
                    break;
                QThread::msleep(5);
            }
        }
        feederDone = true;
    });
    QTemporaryDir dir;
    TConvertFile convert;
    TConvertFile::TParams p;
    p.FileIn = track;
    p.FileOut = dir.filePath(QStringLiteral("in1.aiff"));
    p.CachePath = dir.path();
    QVERIFY(convert.Create(p));
    QString result = QStringLiteral("not run");
    // The worker writes the result, and the main thread reads it only after join, so the string
    // needs no lock.
    std::thread worker([&] { result = convert.InFileConvertToWAV(); });
    QElapsedTimer wait;
    wait.start();
    // Eight MiB in the output prove that the copy is under way. The 30-second limit keeps a copy
    // that never starts from hanging the test.
    while (QFileInfo(p.FileOut).size() < 8 * 1048576 && wait.elapsed() < 30000)
        QThread::msleep(10);
    QElapsedTimer stop;
    stop.start();
    convert.Terminate();
    // Only the Terminate call is timed; waiting for the worker to finish comes afterwards and is
    // not counted.
    const qint64 took = stop.elapsed();
    worker.join();
    if (!feederDone) {
        // A feeder still waiting for a reader gets one that goes at once,
        // so that its next write fails.
        const int reader = ::open(QFile::encodeName(track).constData(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0)
            ::close(reader);
    }
    feeder.join();
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(result, QString());
    QVERIFY(!QFileInfo::exists(p.FileOut));
}

// Terminate from another thread during the decode of a ten-minute FLAC file
// returns within a second and leaves no WAV.
void TstAppConvertFile::terminateDuringLongFlacDecode()
{
    QTemporaryDir dir;
    const QString flac = dir.filePath(QStringLiteral("long.flac"));
    // Ten minutes at 48 kHz, two channels and 3 bytes a sample come to about 173 MB of WAV. The 4
    // MiB awaited below are some 15 seconds of sound, so the stop is asked for early in the
    // decode.
    QVERIFY(Sox({"-n", "-r", "48000", "-c", "2", "-b", "24", flac, "synth", "600", "sine", "997", "gain", "-3"}));
    TConvertFile convert;
    TConvertFile::TParams p = Request(flac, dir.filePath(QStringLiteral("out.wav")), dir.path());
    QVERIFY(convert.Create(p));
    QString result = QStringLiteral("not run");
    std::thread worker([&] { result = convert.InFileConvertToWAV(); });
    QElapsedTimer wait;
    wait.start();
    while (QFileInfo(p.FileOut).size() < 4 * 1048576 && wait.elapsed() < 30000)
        QThread::msleep(5);
    QElapsedTimer stop;
    stop.start();
    convert.Terminate();
    const qint64 took = stop.elapsed();
    // The join comes before the checks because a failing check returns at once, and destroying a
    // std::thread that was not joined ends the process.
    worker.join();
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(result, QString());
    QVERIFY(!QFileInfo::exists(p.FileOut));
}

namespace {

// A FLAC file of one kind, made by sox, flac and metaflac; empty on failure.
QString MakeInfoFixture(const QString& kind, const QString& folder, QString* secondPicture)
{
    const QString path = folder + QStringLiteral("/info.flac");
    // Appends the path to each call, so the callers below list only the options. metaflac changes
    // the file in place.
    const auto metaflac = [&](const QStringList& args) {
        return judges::Run(QStringLiteral("metaflac"), args + QStringList{path}).Ok();
    };
    if (kind == QLatin1String("total samples 0")) {
        // Headerless samples go through standard input to flac, whose output is a pipe as well.
        // flac neither knows the length beforehand nor can go back to fill it in, so STREAMINFO
        // keeps a total of 0, which the format reads as unknown.
        const judges::TRun raw = judges::Run(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", "16", "-e",
                                                                     "signed-integer", "-t", "raw", "-", "synth", "1",
                                                                     "sine", "440"});
        if (!raw.Ok())
            return QString();
        const judges::TRun coded = judges::Run(
            QStringLiteral("flac"),
            {"-s", "--force-raw-format", "--endian=little", "--sign=signed", "--channels=2", "--bps=16",
             "--sample-rate=44100", "-T", "TITLE=Raw", "--stdout", "-"},
            judges::TOptions().Feed(raw.Out));
        return coded.Ok() && testfiles::WriteBytes(path, coded.Out) ? path : QString();
    }
    const bool six = kind == QLatin1String("24/96 six channels");
    if (!Sox({"-n", "-r", six ? "96000" : "44100", "-c", six ? "6" : "2", "-b", six ? "24" : "16", path, "synth",
              "0.5", "sine", "440", "gain", "-6"}))
        return QString();
    // Every kind made by sox gets these tags, including the one whose comment block is removed
    // next; the block is thus known to have held something.
    if (!metaflac({QStringLiteral("--set-tag=ARTIST=Somebody"), QStringLiteral("--set-tag=TITLE=Live: 1999"),
                   QStringLiteral("--set-tag=ALBUM=Ölfeld")}))
        return QString();
    if (kind == QLatin1String("no VORBIS_COMMENT block")
        && !metaflac({QStringLiteral("--remove"), QStringLiteral("--block-type=VORBIS_COMMENT")}))
        return QString();
    if (kind == QLatin1String("two PICTURE blocks")) {
        const QString first = folder + QStringLiteral("/first.png");
        const QString second = folder + QStringLiteral("/second.png");
        // The two pictures differ in size, colour and type, so a test can tell which of them a
        // reader kept.
        QImage a(3, 2, QImage::Format_RGB32);
        a.fill(Qt::red);
        QImage b(5, 4, QImage::Format_RGB32);
        b.fill(Qt::blue);
        if (!a.save(first) || !b.save(second))
            return QString();
        // The imports run one after the other, so the 5x4 picture becomes the later block, the one
        // flacInformation expects to find.
        if (!metaflac({QStringLiteral("--import-picture-from=3|image/png|front|3x2x24/0|") + first})
            || !metaflac({QStringLiteral("--import-picture-from=4|image/png|back|5x4x24/0|") + second}))
            return QString();
        *secondPicture = second;
    }
    return path;
}

} // namespace

void TstAppConvertFile::flacInformation_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"16/44.1 stereo", "24/96 six channels", "total samples 0", "two PICTURE blocks",
                             "no VORBIS_COMMENT block"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// The four stream values are metaflac's, the comments its export; the last
// of two pictures stays; a file without a comment block still gives its
// stream.
void TstAppConvertFile::flacInformation()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString picture;
    const QString path = MakeInfoFixture(kind, dir.path(), &picture);
    QVERIFY(!path.isEmpty());
    const judges::TRun stream = judges::Run(QStringLiteral("metaflac"),
                                            {"--show-sample-rate", "--show-bps", "--show-channels",
                                             "--show-total-samples", path});
    JUDGE_VERIFY(stream);
    const judges::TRun tags = judges::Run(QStringLiteral("metaflac"), {"--export-tags-to=-", path});
    JUDGE_VERIFY(tags);

    TConvertFile::TFlacMetadata md;
    QVERIFY(TConvertFile::ExtractFLACMetadata(md, path));
    // The fields are listed in the order of the options given to metaflac above, since it prints
    // one value per line in that order.
    QCOMPARE((QStringList{QString::number(md.SampleRate), QString::number(md.BitsPerSample),
                          QString::number(md.Channels), QString::number(md.TotalSamples)}),
             Lines(stream));
    QCOMPARE(md.Comments, Lines(tags));
    // Also checks the fixture: had flac stored a real length, the comparison with metaflac would
    // still pass, but the unknown length would go untested.
    if (kind == QLatin1String("total samples 0"))
        QCOMPARE(md.TotalSamples, quint64(0));
    if (kind == QLatin1String("no VORBIS_COMMENT block"))
        QVERIFY(md.Comments.isEmpty());
    if (picture.isEmpty()) {
        QVERIFY(md.PictureData == nullptr);
        QCOMPARE(md.PictureDataLen, 0u);
    } else {
        QVERIFY(md.PictureData != nullptr);
        // The buffer is raw bytes with a separate length, so the length is passed along instead of
        // relying on a closing zero.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(md.PictureData), md.PictureDataLen),
                 testfiles::ReadBytes(picture));
        QCOMPARE(md.PictureMimeType, QStringLiteral("image/png"));
        QCOMPARE(md.PictureWidth, 5);
        QCOMPARE(md.PictureHeight, 4);
    }
}

// A truncated FLAC file and a text file: false, and a record that held
// another file's values comes back empty.
void TstAppConvertFile::flacInformationRejects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated inside STREAMINFO") << "truncated";
    QTest::newRow("a text file") << "text";
}

void TstAppConvertFile::flacInformationRejects()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString picture;
    const QString good = MakeInfoFixture(QStringLiteral("two PICTURE blocks"), dir.path(), &picture);
    QVERIFY(!good.isEmpty());
    TConvertFile::TFlacMetadata md;
    // The record is filled from a good file with comments and a picture first; otherwise the empty
    // fields checked after the failure would prove nothing.
    QVERIFY(TConvertFile::ExtractFLACMetadata(md, good));
    QVERIFY(md.PictureData != nullptr && !md.Comments.isEmpty());
    const QString bad = dir.filePath(QStringLiteral("bad.flac"));
    // A FLAC file begins with a 4-byte marker, a 4-byte block header and 34 bytes of STREAMINFO,
    // 42 in all. Cutting at 30 leaves 22 of the 34, so the marker is valid but the block is
    // incomplete. The text has no marker at all.
    QVERIFY(testfiles::WriteBytes(bad, kind == QLatin1String("text") ? QByteArray("ARTIST=nobody\nthis is text\n")
                                                                     : testfiles::ReadBytes(good).left(30)));
    QVERIFY(!TConvertFile::ExtractFLACMetadata(md, bad));
    QCOMPARE(md.SampleRate, 0u);
    QCOMPARE(md.BitsPerSample, 0u);
    QCOMPARE(md.Channels, 0u);
    QCOMPARE(md.TotalSamples, quint64(0));
    QVERIFY(md.Comments.isEmpty());
    QVERIFY(md.PictureData == nullptr);
    QCOMPARE(md.PictureDataLen, 0u);
    QVERIFY(md.PictureMimeType.isEmpty());
}

// A record read twice holds only the second file's comments and values.
void TstAppConvertFile::flacInformationReused()
{
    // Both fixtures are written under the same file name, so they need separate folders.
    QTemporaryDir first;
    QTemporaryDir second;
    QString picture;
    const QString a = MakeInfoFixture(QStringLiteral("24/96 six channels"), first.path(), &picture);
    const QString b = MakeInfoFixture(QStringLiteral("total samples 0"), second.path(), &picture);
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    TConvertFile::TFlacMetadata md;
    QVERIFY(TConvertFile::ExtractFLACMetadata(md, a));
    QVERIFY(TConvertFile::ExtractFLACMetadata(md, b));
    // The first file had three comments, six channels and 96 kHz. Anything kept or appended from
    // it would show in these three checks.
    QCOMPARE(md.Comments, QList<QString>{QStringLiteral("TITLE=Raw")});
    QCOMPARE(md.Channels, 2u);
    QCOMPARE(md.SampleRate, 44100u);
}

// The picture buffer grows only, and comments become ID3 frames by name.
void TstAppConvertFile::pictureBufferAndFrames()
{
    TConvertFile::TFlacMetadata md;
    QVERIFY(!md.SetPictureBuffLen(0));
    QVERIFY(md.PictureData == nullptr);
    QVERIFY(md.SetPictureBuffLen(100));
    const unsigned char* buffer = md.PictureData;
    // A smaller request keeps the same memory: the length drops from 100 to 10, while the pointer
    // and the capacity of 100 stay.
    QVERIFY(md.SetPictureBuffLen(10));
    QCOMPARE(md.PictureData, buffer);
    QCOMPARE(md.PictureDataLen, 10u);
    QCOMPARE(md.PictureBuffer.Capacity, 100u);
    // Zero returns false, yet it has an effect: the capacity falls to 0, so the buffer is given
    // up.
    QVERIFY(!md.SetPictureBuffLen(0));
    QCOMPARE(md.PictureBuffer.Capacity, 0u);

    TConvertFile convert;
    TConvertFile::TParams p;
    QVERIFY(convert.Create(p));
    // Three blank frames are there beforehand, and the conversion has to replace them, not append
    // to them, for the count of 6 below to hold.
    QList<TId3FrameDecoded> frames(3);
    // Names are trimmed and matched without regard to case, and the split is at the first equals
    // sign: " performer =P=Q" gives TPE1 with the text P=Q. NOEQUALS has no sign and FOO has no
    // frame, so eight comments make six frames.
    convert.ConvertFLACMetadataToWAVID3(
        frames, {"ARTIST=A", " performer =P=Q", "NOEQUALS", "title=Live: 1999", "FOO=bar", "DATE=1999",
                 "TRACKNUMBER=3/12", "CDTOC=3+96+2D2B+6256+B327"});
    QStringList got;
    // MCDI holds binary data, so its size is listed in place of a text.
    for (const TId3FrameDecoded& f : std::as_const(frames))
        got << f.Id + QLatin1Char(':') + (f.Id == QLatin1String("MCDI") ? QString::number(f.DataSize) : f.Text);
    QCOMPARE(got.mid(0, 5), (QStringList{"TPE1:A", "TPE1:P=Q", "TIT2:Live: 1999", "TYER:1999", "TRCK:3/12"}));
    QCOMPARE(got.size(), 6);
    QVERIFY(got.last().startsWith(QStringLiteral("MCDI:")));
    QVERIFY(frames.last().DataSize > 0);
}

// The runner needs no display: QImage, used for the cover fixtures, works without a GUI
// application.
QTEST_GUILESS_MAIN(TstAppConvertFile)
#include "tst_app_convertfile.moc"
