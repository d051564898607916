// Splitting a cue sheet's audio into track files. The sources are written
// here byte by byte: a 32-bit stereo WAV whose samples hold their own index
// (the second channel negated) and a DSF of seeded random bits. Python's
// wave module, a DSF reader of the judge script, ffmpeg, flac and mutagen
// read what the split wrote.

#include "app/codecs/codectables.h"
#include "app/input/tcuetomultiplefiles.h"
#include "filesizelimit.h"
#include "judges.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

// A canonical 44-byte-header WAV, 32-bit integer stereo: frame i holds
// offset + i and -(offset + i).
bool WriteIndexWav(const QString& path, int rate, qint64 frames, qint32 offset = 0)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A frame takes 8 bytes, two channels of 4. The size fields of a WAV have 32 bits, so callers
    // must keep the audio below 4 GiB.
    const quint32 dataBytes = quint32(frames * 8);
    QByteArray header(44, '\0');
    char* h = header.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own field: the file's length less 8, which is 36
    // bytes of header plus the samples.
    qToLittleEndian<quint32>(36 + dataBytes, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    // Format 1 is integer PCM. The fields after it must agree with each other: 2 channels of 32
    // bits make 8 bytes a frame, and the byte rate is the sample rate times 8.
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(2, h + 22);
    qToLittleEndian<quint32>(quint32(rate), h + 24);
    qToLittleEndian<quint32>(quint32(rate) * 8, h + 28);
    qToLittleEndian<quint16>(8, h + 32);
    qToLittleEndian<quint16>(32, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(dataBytes, h + 40);
    if (f.write(header) != header.size())
        return false;
    std::vector<qint32> block;
    for (qint64 done = 0; done < frames;) {
        // Written in blocks of at most 65,536 frames, 512 KiB each, so that an album of minutes
        // does not have to fit in memory at once.
        const qint64 n = std::min<qint64>(65536, frames - done);
        block.resize(size_t(n) * 2);
        for (qint64 i = 0; i < n; ++i) {
            // The value must stay within 32 bits. The largest offset used is 100,000,000 and the
            // longest source has 8,820,000 frames, so there is ample room.
            const qint32 v = qint32(offset + done + i);
            block[size_t(i) * 2] = qToLittleEndian(v);
            // The negated copy in the second channel lets a reader notice channels that were
            // swapped, or shifted against each other.
            block[size_t(i) * 2 + 1] = qToLittleEndian(-v);
        }
        if (f.write(reinterpret_cast<const char*>(block.data()), n * 8) != n * 8)
            return false;
        done += n;
    }
    return true;
}

// A stereo DSF of `samples` random 1-bit samples per channel, in 4,096-byte
// blocks, the last block filled up with zero bits.
bool WriteRandomDsf(const QString& path, int rate, qint64 samples, quint32 seed)
{
    const qint64 blockBytes = 4096;
    // Rounds up to whole blocks of 32,768 samples per channel. Six seconds of DSD64 and 12,345
    // samples are 16,946,745 samples, or 517 full blocks and 5,689 samples over, which makes 518
    // blocks.
    const qint64 blocks = (samples + blockBytes * 8 - 1) / (blockBytes * 8);
    const qint64 dataBytes = blocks * blockBytes * 2;
    // The 92 bytes are three parts: the DSD chunk of 28, the fmt chunk of 52 and the 12-byte head
    // of the data chunk. The offsets below follow from these sizes.
    QByteArray out(92, '\0');
    char* h = out.data();
    std::memcpy(h, "DSD ", 4);
    qToLittleEndian<quint64>(28, h + 4);
    qToLittleEndian<quint64>(quint64(92 + dataBytes), h + 12);
    // A zero offset to the metadata means that the file carries no tag.
    qToLittleEndian<quint64>(0, h + 20);
    std::memcpy(h + 28, "fmt ", 4);
    qToLittleEndian<quint64>(52, h + 32);
    qToLittleEndian<quint32>(1, h + 40);
    qToLittleEndian<quint32>(0, h + 44);
    qToLittleEndian<quint32>(2, h + 48);   // stereo
    qToLittleEndian<quint32>(2, h + 52);
    qToLittleEndian<quint32>(quint32(rate), h + 56);
    // In this field 1 means one bit per sample with the earliest sample in the lowest bit. The
    // mask for the last byte relies on that order.
    qToLittleEndian<quint32>(1, h + 60);
    // The true length per channel. It tells a reader where the samples end and the filling of the
    // last block begins.
    qToLittleEndian<quint64>(quint64(samples), h + 64);
    qToLittleEndian<quint32>(quint32(blockBytes), h + 72);
    std::memcpy(h + 80, "data", 4);
    qToLittleEndian<quint64>(quint64(12 + dataBytes), h + 84);
    QRandomGenerator random(seed);
    QByteArray data(dataBytes, '\0');
    for (qint64 b = 0; b < blocks; ++b)
        for (int c = 0; c < 2; ++c)
            for (qint64 i = 0; i < blockBytes; ++i) {
                const qint64 firstSample = b * blockBytes * 8 + i * 8;
                // Past the last sample the bytes stay as they were created, which gives the zero
                // filling.
                if (firstSample >= samples)
                    break;
                quint8 byte = quint8(random.bounded(256));
                const qint64 valid = samples - firstSample;
                // Keeps only the bits that are samples, counted from the lowest. With 12,345
                // samples over six seconds of DSD64 one sample is left for the last byte, so the
                // mask is 1 and the other seven bits are zero.
                if (valid < 8)
                    byte &= quint8((1u << valid) - 1);
                // The channels alternate by whole block: block 0 of the first channel, block 0 of
                // the second, then block 1 of each.
                data[(b * 2 + c) * blockBytes + i] = char(byte);
            }
    out += data;
    return testfiles::WriteBytes(path, out);
}

bool WriteText(const QString& path, const QString& text)
{
    return testfiles::WriteBytes(path, text.toUtf8());
}

// What one run of the splitter gives: the paths of the pieces it reports, the records and the log
// lines in the order they were sent.
struct TSplit
{
    QList<QString> Pieces;
    QList<TCuttedFiles> Records;
    QStringList Log;
};

// The common request of these tests. They pass an output and a temporary folder that mostly do not
// exist yet, so they also rely on the splitter to cope with that.
TCueToMultipleFiles::TParams Request(const QString& cue, const QString& out, const QString& temp)
{
    TCueToMultipleFiles::TParams p;
    p.CueFileName = cue;
    p.OutPath = out;
    p.TempPath = temp;
    // The .aiff of aiffInput is not among these, yet its sheet is split: there the FILE line names
    // the file itself. baseFiles, whose FILE line names a missing file, has its album found as
    // .flac or .wav.
    p.InExtsList = {QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("dsf")};
    return p;
}

TSplit Split(TCueToMultipleFiles::TParams params)
{
    TSplit s;
    TCueToMultipleFiles cue;
    // The handler has no receiver object, so it runs directly inside the signal and the log is
    // complete when the cut returns. The splitter is declared after s and so is destroyed before
    // it, which keeps the captured reference valid.
    QObject::connect(&cue, &TCueToMultipleFiles::sigLogMessage, [&s](QString m, QDateTime) { s.Log.append(m); });
    if (!cue.Create(params))
        qFatal("Create refused");
    s.Pieces = cue.CutFileToFiles();
    // Read after the cut, so the records can name the base file that was really used. baseFiles
    // relies on this where its sheet names a file that does not exist.
    cue.GetCuttedFilesList(s.Records);
    return s;
}

// "first last count ok" per piece, from the judge.
QStringList WavRanges(const QList<QString>& pieces)
{
    const judges::TRun run = judges::RunPythonScript(QStringLiteral("tests/app/input/judge_cue_pieces.py"),
                                                     QStringList{QStringLiteral("wav")} + pieces);
    // A failed judge is only logged here. The lines it did not print then make the caller's
    // comparison fail, with the reason above it in the output.
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    return run.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Builds the line the judge is expected to print for one piece: Range(0, 44099) is "0 44099 44100
// 1". A last value below the first stands for a piece without samples, written "- - 0 1".
QString Range(qint64 first, qint64 last)
{
    if (last < first)
        return QStringLiteral("- - 0 1");
    return QStringLiteral("%1 %2 %3 1").arg(first).arg(last).arg(last - first + 1);
}

// Builds a time in the order in which a sheet writes it, so that an expectation reads like its
// INDEX line.
TCueTime Cue(int m, int s, int f)
{
    TCueTime t;
    t.Min = m;
    t.Sec = s;
    t.Frames = f;
    return t;
}

// The child of the full-disk test: splits the sheet with files limited to
// the given size and prints the pieces it reports, one a line.
int FullDiskChild(const QString& cue, const QString& out, quint64 limit)
{
    // An exit code of its own, so that a run in which the limit could not be set does not pass for
    // a split that met a full disk.
    if (!LimitFileSize(limit))
        return 3;
    // The output folder serves as the temporary folder too, so the parent's listing of that folder
    // would also show a temporary file left behind.
    const TSplit s = Split(Request(cue, out, out));
    for (const QString& p : s.Pieces)
        std::printf("%s\n", qPrintable(p));
    return 0;
}

} // namespace

// The tests share one pattern: write a source whose samples are known, write a sheet over it,
// split, and let an independent reader say which samples each piece holds. Each test works in its
// own temporary folder, so they do not depend on the order in which they run.
class TstAppCueSplit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleAccurate_data();
    void sampleAccurate();
    void aiffInput();
    void dsfBitExact();
    void dsfPiecesStartAnywhere_data();
    void dsfPiecesStartAnywhere();
    void tags();
    void baseFiles_data();
    void baseFiles();
    void externalBaseFile_data();
    void externalBaseFile();
    void unquotedFileLineSearchesTheSheetsFolder();
    void fileGroupsReturnToFirst();
    void startPastTheEnd();
    void repeatedTrackGetsTwoFiles();
    void stopDuringThirdPiece();
    void longTitle();
    void unwritablePieceIsLogged();
    void fullDisk();
};

// Qt Test calls this before the other tests. It names the outside programs that they run as
// judges.
void TstAppCueSplit::initTestCase()
{
    JUDGES_REQUIRE(judges::Python(), "ffmpeg", "ffprobe", "flac", "sox");
}

void TstAppCueSplit::sampleAccurate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("sheet");
    // Per base file: its length in frames.
    QTest::addColumn<QList<qint64>>("lengths");
    // Expected pieces as (base index, first, last); last < first: empty.
    QTest::addColumn<QList<QList<qint64>>>("expected");

    // Positions that are not round are worked out with ToSamples, the arithmetic that the splitter
    // cuts with. Its own values are checked against fixed numbers in the cue parsing tests.
    const auto s = [](int rate, int m, int sec, int f) { return Cue(m, sec, f).ToSamples(rate); };

    // 3:12:00 is 192 seconds, or 8,467,200 frames. The first piece ends one frame before that and
    // the second begins on it, so no frame is lost or doubled.
    QTest::newRow("two tracks at 0:00:00 and 3:12:00, 44.1 kHz")
        << 44100 << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 03:12:00\n"
        << QList<qint64>{qint64(44100) * 200}
        << QList<QList<qint64>>{{0, 0, 8467199}, {0, 8467200, qint64(44100) * 200 - 1}};
    // The first piece ends before INDEX 00 at frame 8,379,000 and the second starts at INDEX 01,
    // so the 88,200 frames of the pre-gap belong to no piece.
    QTest::newRow("pre-gap from 3:10:00 to 3:12:00, 44.1 kHz")
        << 44100
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 03:10:00\n"
           "INDEX 01 03:12:00\n"
        << QList<qint64>{qint64(44100) * 200}
        << QList<QList<qint64>>{{0, 0, s(44100, 3, 10, 0) - 1}, {0, 8467200, qint64(44100) * 200 - 1}};
    // Track 1 starts at its INDEX 01, 33/75 of a second or 42,240 frames in, and what lies before
    // is left out. The extra 1,234 frames put the end of the file between two cue frames (1,280
    // samples each at this rate), so the last piece must follow the real length.
    QTest::newRow("frames and pre-gaps, 96 kHz")
        << 96000
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:00:33\nTRACK 02 AUDIO\n"
           "INDEX 01 00:03:17\nTRACK 03 AUDIO\nINDEX 00 00:07:00\nINDEX 01 00:07:74\nTRACK 04 AUDIO\n"
           "INDEX 01 00:11:01\n"
        << QList<qint64>{qint64(96000) * 15 + 1234}
        << QList<QList<qint64>>{{0, s(96000, 0, 0, 33), s(96000, 0, 3, 17) - 1},
                                {0, s(96000, 0, 3, 17), s(96000, 0, 7, 0) - 1},
                                {0, s(96000, 0, 7, 74), s(96000, 0, 11, 1) - 1},
                                {0, s(96000, 0, 11, 1), qint64(96000) * 15 + 1233}};
    // Times count from the start of the track's own base file. Track 2 runs to the end of a.wav
    // because the next track belongs to another file, and track 3 starts again at 0.
    QTest::newRow("FILE groups, 192 kHz")
        << 192000
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:04:10\n"
           "INDEX 01 00:04:40\nFILE \"b.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\nTRACK 04 AUDIO\n"
           "INDEX 01 00:05:07\n"
        << QList<qint64>{qint64(192000) * 9, qint64(192000) * 7}
        << QList<QList<qint64>>{{0, 0, s(192000, 0, 4, 10) - 1},
                                {0, s(192000, 0, 4, 40), qint64(192000) * 9 - 1},
                                {1, 0, s(192000, 0, 5, 7) - 1},
                                {1, s(192000, 0, 5, 7), qint64(192000) * 7 - 1}};
}

void TstAppCueSplit::sampleAccurate()
{
    QFETCH(int, rate);
    QFETCH(QString, sheet);
    QFETCH(QList<qint64>, lengths);
    QFETCH(QList<QList<qint64>>, expected);
    QTemporaryDir dir;
    // Base file k holds values from k x 100,000,000 on, so a piece shows
    // which file it was cut from.
    const qint32 kOffset = 100000000;
    // The files are called a.wav, b.wav and so on, in the order of the lengths, and the sheets of
    // the table must use these names.
    for (int k = 0; k < lengths.size(); ++k)
        QVERIFY(WriteIndexWav(dir.filePath(QString(QLatin1Char('a' + k)) + QStringLiteral(".wav")), rate,
                              lengths.at(k), k * kOffset));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, sheet));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(s.Pieces.size(), expected.size());
    QStringList want;
    // Turns (base, first, last) into sample values: frame 5 of the second file is expected as
    // 100,000,005. An entry whose last is below its first becomes the empty range.
    for (const QList<qint64>& e : expected)
        want.append(e.at(2) < e.at(1) ? Range(1, 0) : Range(e.at(0) * kOffset + e.at(1), e.at(0) * kOffset + e.at(2)));
    QCOMPARE(WavRanges(s.Pieces), want);
    // The sources are never touched.
    for (int k = 0; k < lengths.size(); ++k)
        QCOMPARE(QFileInfo(dir.filePath(QString(QLatin1Char('a' + k)) + QStringLiteral(".wav"))).size(),
                 44 + lengths.at(k) * 8);
}

// An AIFF input is read as AIFF and cut into WAV pieces.
void TstAppCueSplit::aiffInput()
{
    QTemporaryDir dir;
    const int rate = 48000;
    const QString wav = dir.filePath(QStringLiteral("src.wav"));
    QVERIFY(WriteIndexWav(wav, rate, rate * 3));
    JUDGE_VERIFY(judges::Run(QStringLiteral("sox"), {wav, dir.filePath(QStringLiteral("album.aiff"))}));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"album.aiff\" AIFF\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                          "TRACK 02 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:01:30\n")));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(s.Pieces.size(), 2);
    // INDEX 01 at 0:01:30 is 48,000 + 19,200 = frame 67,200. The first piece ends at INDEX 00, one
    // second in, so the 19,200 frames between them are in neither piece.
    QCOMPARE(WavRanges(s.Pieces), (QStringList{Range(0, rate - 1), Range(rate + rate * 30 / 75, rate * 3 - 1)}));
}

void TstAppCueSplit::dsfBitExact()
{
    QTemporaryDir dir;
    const int rate = 2822400;
    // The 12,345 samples beyond six seconds leave the last block of the source partly filled, so
    // the end of the album is not a block boundary.
    const qint64 samples = qint64(rate) * 6 + 12345;
    const QString source = dir.filePath(QStringLiteral("album.dsf"));
    QVERIFY(WriteRandomDsf(source, rate, samples, 77));
    // The source is what ffmpeg takes for DSD64.
    QCOMPARE(judges::Probe(source, QStringLiteral("stream=codec_name")), QStringLiteral("dsd_lsbf_planar"));
    QCOMPARE(judges::Probe(source, QStringLiteral("stream=channels")), QStringLiteral("2"));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"album.dsf\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                          "TRACK 02 AUDIO\nINDEX 01 00:01:37\nTRACK 03 AUDIO\nINDEX 01 00:02:00\n"
                                          "TRACK 04 AUDIO\nINDEX 01 00:04:71\n")));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(s.Pieces.size(), 4);
    for (const QString& p : s.Pieces)
        QVERIFY2(p.endsWith(QStringLiteral(".dsf")), qPrintable(p));
    const judges::TRun run = judges::RunPythonScript(QStringLiteral("tests/app/input/judge_cue_pieces.py"),
                                                     QStringList{QStringLiteral("dsf"), source} + s.Pieces);
    JUDGE_VERIFY(run);
    const QStringList lines = run.Text().split(QLatin1Char('\n'));
    // One line with a sample count for each of the four pieces, then the judge's verdict on the
    // whole.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.last(), QStringLiteral("equal"));
    // The pieces before the last must hold whole blocks of 4,096 bytes, 32,768 samples per
    // channel. A partly filled block in the middle of the album would put filling between two
    // tracks. The last piece is exempt, as it ends with the source.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(lines.at(i).toLongLong() > 0 && lines.at(i).toLongLong() % 32768 == 0, qPrintable(lines.at(i)));
    // A second reader decodes each piece to nowhere; -xerror makes it stop with a failure at the
    // first error.
    for (const QString& p : s.Pieces)
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                            QStringLiteral("-xerror"), QStringLiteral("-i"), p,
                                                            QStringLiteral("-f"), QStringLiteral("null"),
                                                            QStringLiteral("-")}));
}

void TstAppCueSplit::dsfPiecesStartAnywhere_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("shifted");   // some piece starts inside a byte

    // Has a first track that starts late, two tracks with a pre-gap and one without. The lists of
    // starts and ends in the test repeat these times and have to change with them.
    const QString sheet = QStringLiteral("FILE \"album.dsf\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:10\n"
                                         "TRACK 02 AUDIO\nINDEX 00 00:01:20\nINDEX 01 00:01:37\n"
                                         "TRACK 03 AUDIO\nINDEX 01 00:02:01\nTRACK 04 AUDIO\nINDEX 00 00:03:50\n"
                                         "INDEX 01 00:04:71\n");
    QTest::newRow("DSD64, pre-gaps, first track late") << 2822400 << sheet << false;
    // At a rate that is no multiple of 600 a frame is no whole number of
    // bytes, so pieces start inside a byte.
    QTest::newRow("odd rate, starts inside bytes") << 2822411 << sheet << true;
}

// Each piece is the source's bits from where its samples belong: pieces
// start at INDEX 01 less what the previous piece left over past its last
// whole block, and end before the next INDEX 00 (or INDEX 01) less their
// own leftover; the last reaches the end.
void TstAppCueSplit::dsfPiecesStartAnywhere()
{
    QFETCH(int, rate);
    QFETCH(QString, sheet);
    QFETCH(bool, shifted);
    QTemporaryDir dir;
    const qint64 samples = qint64(rate) * 6 + 12345;
    const QString source = dir.filePath(QStringLiteral("album.dsf"));
    QVERIFY(WriteRandomDsf(source, rate, samples, 91));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, sheet));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(s.Pieces.size(), 4);
    const QList<TCueTime> index01 = {Cue(0, 0, 10), Cue(0, 1, 37), Cue(0, 2, 1), Cue(0, 4, 71)};
    // The ends of the first three pieces: INDEX 00 of the next track, or its INDEX 01 where it has
    // none, as for track 3. The fourth piece has no entry because it runs to the end of the
    // source.
    const QList<TCueTime> ends = {Cue(0, 1, 20), Cue(0, 2, 1), Cue(0, 3, 50)};
    QStringList args{QStringLiteral("dsfat"), source};
    QStringList expected;
    // The samples the previous piece could not store in a whole block. They carry over from turn
    // to turn and move the next start back.
    qint64 left = 0;
    bool inside = false;
    for (int k = 0; k < 4; ++k) {
        const qint64 first = index01.at(k).ToSamples(rate) - left;
        qint64 last = samples - 1;
        if (k < 3) {
            last = ends.at(k).ToSamples(rate) - 1;
            // In the DSD64 row the first piece starts at sample 376,320 and its track ends before
            // 3,575,040. Those 3,198,720 samples are 97 blocks and 20,224 over, so the piece stops
            // 20,224 samples early and the second starts at 4,214,784 - 20,224 = 4,194,560.
            left = (last - first + 1) % 32768;
            last -= left;
        }
        inside = inside || first % 8 != 0;
        args << QString::number(first) << s.Pieces.at(k);
        expected << QStringLiteral("%1 equal").arg(last - first + 1);
    }
    // Checks the row itself: the odd rate must really produce a start inside a byte, and DSD64
    // must not. Otherwise the row would not cover what its name says.
    QCOMPARE(inside, shifted);
    const judges::TRun run = judges::RunPythonScript(QStringLiteral("tests/app/input/judge_cue_pieces.py"), args);
    JUDGE_VERIFY(run);
    QCOMPARE(run.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

void TstAppCueSplit::tags()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("album.wav"));
    QVERIFY(WriteIndexWav(source, 44100, 44100 * 4));
    // The input carries a picture, a comment and a title of its own.
    JUDGE_VERIFY(judges::RunPython(
        QStringLiteral("import sys, mutagen.wave\n"
                       "from mutagen.id3 import APIC, COMM, TIT2\n"
                       "f = mutagen.wave.WAVE(sys.argv[1]); f.add_tags()\n"
                       "f.tags.add(APIC(encoding=3, mime='image/png', type=3, desc='cover', data=b'\\x89PNG' + bytes(300)))\n"
                       "f.tags.add(COMM(encoding=3, lang='eng', desc='', text='input comment'))\n"
                       "f.tags.add(TIT2(encoding=3, text='input title'))\n"
                       "f.save()\n"),
        {source}));
    QString sheet = QStringLiteral("REM GENRE Jazz\nREM DATE 1987\nPERFORMER \"Band\"\nTITLE \"Album\"\n"
                                   "CATALOG 5012345678900\nFILE \"album.wav\" WAVE\n");
    // Twelve tracks, each 5 cue frames after the one before, so the last starts at 0:00:60, still
    // below the 75 frames of a second. Numbers and frames are filled to two digits, as sheets
    // write them.
    for (int t = 1; t <= 12; ++t)
        sheet += QStringLiteral("TRACK %1 AUDIO\nTITLE \"Song %1\"\nPERFORMER \"Singer %1\"\nISRC XX%1\n"
                                "INDEX 01 00:00:%2\n")
                     .arg(t, 2, 10, QLatin1Char('0'))
                     .arg(t * 5, 2, 10, QLatin1Char('0'));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, sheet));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(s.Pieces.size(), 12);
    // The third piece stands for all. It has neighbours on both sides, so a tag taken from the
    // wrong track would show, and its track number appears as 3/12 without the sheet's leading
    // zero.
    const judges::TRun run = judges::RunPythonScript(QStringLiteral("tests/app/input/judge_cue_pieces.py"),
                                                     {QStringLiteral("tags"), s.Pieces.at(2)});
    JUDGE_VERIFY(run);
    const QString json = run.Text();
    // The sheet's values replace the input's title and comment, while the picture, which a sheet
    // cannot supply, is carried over. Its 304 bytes are the 4 of the signature and the 300 zero
    // bytes added above.
    for (const char* want : {"\"TALB\": [\"Album\"]", "\"TPE2\": [\"Band\"]", "\"TCON\": [\"Jazz\"]",
                             "\"COMM\": [\"Catalog Number=5012345678900\"]", "\"TIT2\": [\"Song 03\"]",
                             "\"TPE1\": [\"Singer 03\"]", "\"TSRC\": [\"XX03\"]", "\"TRCK\": [\"3/12\"]",
                             "\"APIC\": [\"image/png:304\"]"})
        QVERIFY2(json.contains(QString::fromUtf8(want)), qPrintable(json + QStringLiteral(" lacks ") + want));
    // The year: mutagen shows the year frame under its version 2.4 name.
    QVERIFY2(json.contains(QStringLiteral("\"TYER\": [\"1987\"]")) || json.contains(QStringLiteral("\"TDRC\": [\"1987\"]")),
             qPrintable(json));
    // Both the title and the comment put into the source contain the word "input", so one search
    // shows that neither got through.
    QVERIFY2(!json.contains(QStringLiteral("input")), qPrintable(json));
}

void TstAppCueSplit::baseFiles_data()
{
    QTest::addColumn<QString>("candidate");   // "flac" or "wav"
    QTest::newRow("FLAC of the album beside the sheet") << "flac";
    QTest::newRow("WAV of the album beside the sheet") << "wav";
}

void TstAppCueSplit::baseFiles()
{
    QFETCH(QString, candidate);
    QTemporaryDir dir;
    const int rate = 48000;
    const qint64 frames = qint64(rate) * 5;
    const QString wav = dir.filePath(QStringLiteral("recording.wav"));
    QVERIFY(WriteIndexWav(wav, rate, frames));
    // In the WAV case the temporary folder is the very folder of the source. A clean-up that went
    // by location would delete the user's recording.
    const QString temp = candidate == QLatin1String("flac") ? dir.filePath(QStringLiteral("tmp")) : dir.path();
    QDir().mkpath(temp);
    QString source = wav;
    if (candidate == QLatin1String("flac")) {
        // flac keeps 32-bit samples as they are (it needs to be told it may).
        source = dir.filePath(QStringLiteral("recording.flac"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("--no-padding"),
                                                          QStringLiteral("-o"), source, wav}));
        // Leaves the FLAC as the only candidate beside the sheet, so the samples can come from
        // nowhere else.
        QVERIFY(QFile::remove(wav));
    }
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    // The FILE line names a file that does not exist, and the recording shares its name with
    // neither that line nor the sheet. It has to be found by looking in the sheet's folder.
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"missing.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                          "TRACK 02 AUDIO\nINDEX 01 00:02:00\n")));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), temp));
    // The log would hold exactly this line, with nothing after the colon, if no base file had been
    // found. The list is searched for the whole line, so one that goes on with a file name does
    // not match.
    QVERIFY2(s.Log.contains(QStringLiteral("Input base file: ")) == false, "a base file was found");
    QCOMPARE(s.Pieces.size(), 2);
    QCOMPARE(WavRanges(s.Pieces), (QStringList{Range(0, rate * 2 - 1), Range(rate * 2, frames - 1)}));
    if (candidate == QLatin1String("flac")) {
        // The decode's progress reaches the log as "name[NN%]".
        QVERIFY(!s.Log.filter(QRegularExpression(QStringLiteral("^in\\d+\\.wav\\[\\d+%\\]$"))).isEmpty());
        // The decoded copy is gone; nothing is left in the temporary folder.
        QCOMPARE(QDir(temp).entryList(QDir::Files), QStringList());
        // Only the decoded copy may be removed; the FLAC it was made from must still be there.
        QVERIFY(QFileInfo::exists(source));
    } else {
        // Split where it lies and never deleted, although it lies in the
        // temporary folder.
        QCOMPARE(QFileInfo(wav).size(), 44 + frames * 8);
        QCOMPARE(s.Records.first().BaseFileName, wav);
    }
}

// A sheet over a format of the shipped input table: the album goes through
// its decoder into the temporary folder, the pieces hold its samples in
// order, and nothing of the decode is left behind.
void TstAppCueSplit::externalBaseFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encode");
    // The second column is what ffmpeg needs to encode this format. An empty list marks the format
    // that cannot be encoded here and selects the other branch of the test.
    QTest::newRow("WV") << "album.wv" << QStringList{"-c:a", "wavpack"};
    QTest::newRow("APE") << "album.ape" << QStringList{};
}

void TstAppCueSplit::externalBaseFile()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encode);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("src.wav"));
    // Five seconds of 16-bit audio with a different tone in each channel, so that swapped channels
    // would not compare equal.
    JUDGE_VERIFY(judges::Run(QStringLiteral("sox"), {"-n", "-r", "48000", "-c", "2", "-b", "16", wav, "synth", "5",
                                                     "sine", "300", "sine", "700", "gain", "-6"}));
    const QString album = dir.filePath(name);
    if (encode.isEmpty()) {
        // No APE encoder in Debian: the decoder's entry serves an APE name
        // holding WavPack data, which ffmpeg reads by its content.
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", wav, "-c:a", "wavpack", "-f", "wv",
                                                            album}));
    } else {
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-i", wav} + encode
                                                               + QStringList{album}));
    }
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"") + name
                               + QStringLiteral("\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                                "TRACK 02 AUDIO\nINDEX 01 00:02:00\n")));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    TCueToMultipleFiles::TParams request = Request(cue, dir.filePath(QStringLiteral("out")), temp);
    // Uses the input table that ships with the program, so the test covers its entries for these
    // two extensions and not a copy made for the test.
    request.AdditionalExtentionsIn =
        ReadInputCodecTable(QStringLiteral(TARNWELL_TEMPLATES_DIR "/extensions_in.ini"));
    const TSplit s = Split(request);
    QCOMPARE(s.Pieces.size(), 2);
    // The cut lies at two of five seconds: 2 x 48,000 = 96,000 frames, and 144,000 for the rest.
    QCOMPARE(judges::SoxInfo(s.Pieces.at(0), QStringLiteral("-s")), QStringLiteral("96000"));
    QCOMPARE(judges::SoxInfo(s.Pieces.at(1), QStringLiteral("-s")), QStringLiteral("144000"));
    std::vector<double> joined = judges::DecodeF64(s.Pieces.at(0));
    const std::vector<double> second = judges::DecodeF64(s.Pieces.at(1));
    // The pieces are joined again and compared with the original, so a frame lost, doubled or
    // moved at the cut shifts everything after it and shows.
    joined.insert(joined.end(), second.begin(), second.end());
    const std::vector<double> expected = judges::DecodeF64(wav);
    QCOMPARE(joined.size(), expected.size());
    // The tolerance is far below one step of 16-bit audio, about 0.00003, so it only forgives
    // rounding in the conversion to double and not a changed sample.
    for (size_t i = 0; i < joined.size(); ++i)
        QVERIFY2(std::abs(joined[i] - expected[i]) < 1e-9, qPrintable(QString::number(i)));
    // Lists folders as well as files, so a working folder left by the decoder would fail the test
    // too.
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// FILE without quotes names no base file; the candidates are those beside
// the sheet, wherever the process runs.
void TstAppCueSplit::unquotedFileLineSearchesTheSheetsFolder()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // The two files start at different values, 7 here and 100,000,000 in the other folder, so the
    // samples of the piece tell which file was split.
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("beside.wav")), 44100, 44100 * 2, 7));
    QVERIFY(WriteIndexWav(elsewhere.filePath(QStringLiteral("elsewhere.wav")), 44100, 44100 * 2, 100000000));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE beside.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n")));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    // The working folder belongs to the whole process. It is put back before any check, because a
    // failed check leaves the function at once and later tests would run in the wrong place.
    QDir::setCurrent(before);
    QCOMPARE(WavRanges(s.Pieces), QStringList{Range(7, 7 + 88199)});
}

void TstAppCueSplit::fileGroupsReturnToFirst()
{
    QTemporaryDir dir;
    const int rate = 44100;
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("wa.wav")), rate, rate * 4, 0));
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("wb.wav")), rate, rate * 4, 100000000));
    // A is handed over as FLAC, so it is read from a prepared copy.
    JUDGE_VERIFY(judges::Run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-o"),
                                                      dir.filePath(QStringLiteral("A.flac")),
                                                      dir.filePath(QStringLiteral("wa.wav"))}));
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("wb.wav")), dir.filePath(QStringLiteral("B.wav"))));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    // The sheet returns to A after B, so the splitter has to come back to a FLAC it has already
    // read once for track 1.
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"A.flac\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                          "FILE \"B.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n"
                                          "FILE \"A.flac\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:02:00\n")));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), temp));
    QCOMPARE(s.Pieces.size(), 3);
    // Track 1 ends where A's first group ends: at A's duration.
    QCOMPARE(WavRanges(s.Pieces), (QStringList{Range(0, rate * 4 - 1), Range(100000000 + rate, 100000000 + rate * 4 - 1),
                                               Range(rate * 2, rate * 4 - 1)}));
    // By the end of the run the copy prepared from the FLAC is gone, although two separate groups
    // read from it.
    QCOMPARE(QDir(temp).entryList(QDir::Files), QStringList());
}

void TstAppCueSplit::startPastTheEnd()
{
    QTemporaryDir dir;
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("a.wav")), 44100, 44100 * 3));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    // The audio lasts three seconds, and tracks 3 and 4 start at five and six.
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                          "TRACK 02 AUDIO\nINDEX 01 00:02:00\nTRACK 03 AUDIO\nINDEX 01 00:05:00\n"
                                          "TRACK 04 AUDIO\nINDEX 01 00:06:00\n")));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(s.Pieces.size(), 4);
    // Track 2 ends with the audio at frame 132,299 and not at the start of track 3. The two tracks
    // beyond the end still give files, with no samples in them, so the count of pieces matches the
    // sheet.
    QCOMPARE(WavRanges(s.Pieces), (QStringList{Range(0, 88199), Range(88200, 132299), Range(1, 0), Range(1, 0)}));
    // Each header declares the bytes the piece holds, none included, and
    // the empty pieces carry their tags as the others do.
    const judges::TRun headers = judges::RunPythonScript(QStringLiteral("tests/app/input/judge_cue_pieces.py"),
                                                         QStringList{QStringLiteral("header")} + s.Pieces);
    JUDGE_VERIFY(headers);
    // The first two numbers are byte counts at 8 bytes a frame: 88,200 frames make 705,600 and
    // 44,100 frames make 352,800.
    QCOMPARE(headers.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"705600 705600 1", "352800 352800 1", "0 0 1", "0 0 1"}));
    for (int i = 2; i < 4; ++i) {
        const judges::TRun tags = judges::RunPythonScript(QStringLiteral("tests/app/input/judge_cue_pieces.py"),
                                                          {QStringLiteral("tags"), s.Pieces[i]});
        JUDGE_VERIFY(tags);
        // The track number is read from the parsed object, which must exist even in a piece
        // without audio. Tracks 3 and 4 count in the total of 4.
        const QJsonObject frames = QJsonDocument::fromJson(tags.Out).object();
        QCOMPARE(frames.value(QStringLiteral("TRCK")).toArray().first().toString(), QStringLiteral("%1/4").arg(i + 1));
    }
}

// A sheet that repeats a track (same number and title): two files, the
// second numbered, each with its own samples.
void TstAppCueSplit::repeatedTrackGetsTwoFiles()
{
    QTemporaryDir dir;
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("a.wav")), 44100, 44100 * 3));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"a.wav\" WAVE\nTRACK 05 AUDIO\nTITLE \"Again\"\nINDEX 01 00:00:00\n"
                                          "TRACK 05 AUDIO\nTITLE \"Again\"\nINDEX 01 00:01:00\n")));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(s.Pieces.size(), 2);
    // Two pieces under one path would mean that the second had overwritten the first. The folder
    // is counted as well, to show that the two reported paths are two real files and that there is
    // no third.
    QVERIFY2(s.Pieces[0] != s.Pieces[1], qPrintable(s.Pieces[0]));
    QVERIFY(s.Pieces[1].endsWith(QStringLiteral(" (2).wav")));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 2);
    QCOMPARE(WavRanges(s.Pieces), (QStringList{Range(0, 44099), Range(44100, 132299)}));
}

void TstAppCueSplit::stopDuringThirdPiece()
{
    QTemporaryDir dir;
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("a.wav")), 44100, 44100 * 8));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                          "TRACK 02 AUDIO\nINDEX 01 00:02:00\nTRACK 03 AUDIO\nINDEX 01 00:04:00\n"
                                          "TRACK 04 AUDIO\nINDEX 01 00:06:00\n")));
    const QString out = dir.filePath(QStringLiteral("out"));
    TCueToMultipleFiles splitter;
    TCueToMultipleFiles::TParams params = Request(cue, out, dir.filePath(QStringLiteral("tmp")));
    QVERIFY(splitter.Create(params));
    // The splitter waits in its log line until this thread has stopped it.
    QSemaphore thirdStarted;
    QSemaphore stopped;
    // Counts the log lines that announce a piece. The handler that changes it runs in the worker
    // thread alone, so it needs no lock.
    int splitting = 0;
    // The connection must be direct. The splitter belongs to the test's thread, so an automatic
    // one would queue the call there, while that thread is waiting for the semaphore, and the
    // splitter would not be held up.
    QObject::connect(&splitter, &TCueToMultipleFiles::sigLogMessage, &splitter,
                     [&](QString m, QDateTime) {
                         if (m.startsWith(QStringLiteral("Splitting (")) && ++splitting == 3) {
                             thirdStarted.release();
                             stopped.acquire();
                         }
                     },
                     Qt::DirectConnection);
    QList<QString> pieces;
    QThread* worker = QThread::create([&] { pieces = splitter.CutFileToFiles(); });
    worker->start();
    // Waits up to two minutes, so a splitter that never reaches the third piece fails the test
    // instead of hanging it.
    QVERIFY(thirdStarted.tryAcquire(1, 120000));
    // The order matters: the stop is requested while the splitter is held in its log line, and
    // only then is it let go. The request is thus in place before any work on the third piece
    // continues.
    splitter.Terminate();
    stopped.release();
    // The pieces are written by the worker, so they may be read only after it has ended.
    QVERIFY(worker->wait(120000));
    delete worker;
    QCOMPARE(pieces.size(), 2);
    QCOMPARE(WavRanges(pieces), (QStringList{Range(0, 88199), Range(88200, 176399)}));
    // The interrupted piece is neither reported nor left on the disk as a partial file.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2);
}

void TstAppCueSplit::longTitle()
{
    QTemporaryDir dir;
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("a.wav")), 44100, 44100));
    // The first 150 characters take two bytes each, 300 in all, so the limit falls among them and
    // none of the x's can appear in the name.
    const QString title = QString(150, QChar(0x00E9)) + QString(150, QLatin1Char('x'));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"%1\"\nINDEX 01 00:00:00\n")
                               .arg(title)));
    const TSplit s = Split(Request(cue, dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("tmp"))));
    QCOMPARE(s.Pieces.size(), 1);
    const QString name = QFileInfo(s.Pieces.first()).fileName();
    // 248 bytes are left for the title: 124 two-byte characters.
    QCOMPARE(name, QStringLiteral("01-") + QString(124, QChar(0x00E9)) + QStringLiteral(".wav"));
    // The prefix "01-" and ".wav" take 7 bytes and the title 124 x 2 = 248, which uses the 255
    // bytes to the last one.
    QCOMPARE(name.toUtf8().size(), 255);
    QCOMPARE(WavRanges(s.Pieces), QStringList{Range(0, 44099)});
}

void TstAppCueSplit::unwritablePieceIsLogged()
{
    QTemporaryDir dir;
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("a.wav")), 44100, 44100 * 3));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"A\"\nINDEX 01 00:00:00\n"
                                          "TRACK 02 AUDIO\nTITLE \"B\"\nINDEX 01 00:01:00\nTRACK 03 AUDIO\n"
                                          "TITLE \"C\"\nINDEX 01 00:02:00\n")));
    const QString out = dir.filePath(QStringLiteral("out"));
    // A folder where the second piece would go: its file cannot be opened.
    QVERIFY(QDir().mkpath(out + QStringLiteral("/02-B.wav")));
    const TSplit s = Split(Request(cue, out, dir.filePath(QStringLiteral("tmp"))));
    // The failed piece is left out of the list without a placeholder, and the next one is still
    // cut. A caller therefore cannot match pieces to tracks by their position in the list.
    QCOMPARE(s.Pieces, (QList<QString>{out + QStringLiteral("/01-A.wav"), out + QStringLiteral("/03-C.wav")}));
    QCOMPARE(WavRanges(s.Pieces), (QStringList{Range(0, 44099), Range(88200, 132299)}));
    bool logged = false;
    // A log line must both start as an error and name the file, so that a reader of the log can
    // tell which track is missing.
    for (const QString& line : s.Log)
        logged = logged || (line.startsWith(QStringLiteral("ERROR")) && line.contains(QStringLiteral("02-B.wav")));
    QVERIFY(logged);
}

void TstAppCueSplit::fullDisk()
{
    QTemporaryDir dir;
    // Piece 2 is about 1.4 MB, pieces 1 and 3 about 0.35 MB; files may grow
    // to 1 MB.
    QVERIFY(WriteIndexWav(dir.filePath(QStringLiteral("a.wav")), 44100, 44100 * 6));
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QVERIFY(WriteText(cue, QStringLiteral("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"A\"\nINDEX 01 00:00:00\n"
                                          "TRACK 02 AUDIO\nTITLE \"B\"\nINDEX 01 00:01:00\nTRACK 03 AUDIO\n"
                                          "TITLE \"C\"\nINDEX 01 00:05:00\n")));
    const QString out = dir.filePath(QStringLiteral("out"));
    // Starts this same program again. The environment variables make its main run the split
    // instead of the tests, so the file size limit holds in the child and does not hamper this
    // process.
    const judges::TRun child =
        judges::Run(QCoreApplication::applicationFilePath(), {},
                    judges::TOptions()
                        .With(QStringLiteral("TARNWELL_CUE_CHILD=") + cue)
                        .With(QStringLiteral("TARNWELL_CUE_CHILD_OUT=") + out)
                        .With(QStringLiteral("TARNWELL_CUE_CHILD_LIMIT=1000000")));
    JUDGE_VERIFY(child);
    QCOMPARE(child.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{out + QStringLiteral("/01-A.wav"), out + QStringLiteral("/03-C.wav")}));
    // The second piece would need 4 x 44,100 x 8 = 1,411,200 bytes of audio. What was written of
    // it before the limit must be gone, not left as a short file that looks like a track.
    QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{QStringLiteral("01-A.wav"), QStringLiteral("03-C.wav")}));
    // Piece 3 still starts at its own place, five seconds in or frame 220,500, so the failure
    // before it did not move the reading position.
    QCOMPARE(WavRanges({out + QStringLiteral("/01-A.wav"), out + QStringLiteral("/03-C.wav")}),
             (QStringList{Range(0, 44099), Range(220500, 264599)}));
}

// Written out instead of using Qt's macro because the program has two roles, and which one applies
// must be settled before the tests start.
int main(int argc, char** argv)
{
    // Needed in both roles: fullDisk asks it for the program's path, and the child splits with the
    // same Qt classes.
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable("TARNWELL_CUE_CHILD");
    // Set only by fullDisk for its child. The child answers through its output and exit code and
    // must not enter the tests, as it would then start further children.
    if (!child.isEmpty())
        return FullDiskChild(child, qEnvironmentVariable("TARNWELL_CUE_CHILD_OUT"),
                             qEnvironmentVariable("TARNWELL_CUE_CHILD_LIMIT").toULongLong());
    TstAppCueSplit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_cue_split.moc"
