// Hostile input for the tag parsers: damaged sizes, truncations and a seeded,
// bounded mutation loop. Runs under AddressSanitizer/UBSan as well, with every
// buffer allocated to its exact size so that a one-byte overread is caught.
// Then one fixture for each hostile file that was found to do harm (by the
// fuzz harnesses of tests/fuzz or by reading the code), named after it.

#include "containers/taiffwork.h"
#include "containers/tlistinfochunk.h"
#include "containers/twavwork.h"
#include "engine/records/tcuetime.h"

#include "id3testbytes.h"
#include "judges.h"
#include "testfiles.h"
#include "tstubfilework.h"
#include "wavtesthelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <limits>
#include <memory>

#include <unistd.h>

using namespace id3bytes;
using TFrame = TAudioFileWork::TId3FrameDecoded;

namespace {

QByteArray Be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(v, b.data());
    return b;
}

// An AIFF chunk: big-endian size, padded to even.
QByteArray BeChunk(const char* id, const QByteArray& payload)
{
    return QByteArray(id, 4) + Be32(quint32(payload.size())) + payload + QByteArray(payload.size() & 1, '\0');
}

// COMM of a mono 16-bit AIFF at 44.1 kHz.
QByteArray AiffComm(quint32 frames)
{
    QByteArray p(18, '\0');
    qToBigEndian<quint16>(1, p.data());
    qToBigEndian<quint32>(frames, p.data() + 2);
    qToBigEndian<quint16>(16, p.data() + 6);
    TAiffWork::LongToFloat80bit754(reinterpret_cast<unsigned char*>(p.data() + 8), 44100);
    return BeChunk("COMM", p);
}

// SSND of 16-bit big-endian samples: a ramp that no tag byte resembles.
QByteArray AiffSound(quint32 frames)
{
    QByteArray p(8, '\0');
    for (quint32 i = 0; i < frames; ++i) {
        const qint16 v = qint16(1000 + 37 * i);
        p += char(quint16(v) >> 8);
        p += char(quint16(v) & 0xFF);
    }
    return BeChunk("SSND", p);
}

QByteArray Form(const QByteArray& chunks)
{
    return QByteArray("FORM") + Be32(quint32(chunks.size() + 4)) + QByteArray("AIFF") + chunks;
}

// Every sample our AIFF reader delivers, mono.
QVector<double> ReadAiffSamples(const QString& path)
{
    TAiffWork r;
    TAudioFileWork::TParams params;
    params.FileName = path;
    params.ForceNoId3 = true;
    QVector<double> out;
    if (!r.Create(&params, nullptr) || !r.OpenFile(false, false, nullptr) || r.GetChannels() != 1)
        return out;
    QVector<double> block(4096);
    double* planes[1] = {block.data()};
    while (const unsigned n = r.ReadData(planes, 1, 4096, nullptr))
        out += block.mid(0, int(n));
    r.CloseFile();
    return out;
}

QList<TFrame> TitleFrames(const QString& title)
{
    TFrame frame;
    frame.Id = QStringLiteral("TIT2");
    frame.Text = title;
    frame.TextEncoding = 3;
    return {frame};
}

// The album entries read from `text` as the CD database file beside an
// audio file; empty when the file cannot be written.
QList<TDomainAlbumData> ReadCddbBeside(const QByteArray& text)
{
    QTemporaryDir dir;
    TStubFileWork w;
    TAudioFileWork::TParams params;
    params.FileName = dir.filePath(QStringLiteral("a.wav"));
    QList<TDomainAlbumData> albums;
    if (testfiles::WriteBytes(dir.filePath(QStringLiteral("audio0.cddb")), text) && w.Create(&params, nullptr)
        && w.ReadMultiCDDB(params.FileName, QString()))
        w.GetDomainAlbumData(albums);
    return albums;
}

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

private:
    TStubFileWork mWork;
    QTemporaryDir mDir;

    bool decodeExact(const QByteArray& bytes, QList<TFrame>* framesOut = nullptr)
    {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[size_t(qMax<qsizetype>(bytes.size(), 1))]);
        std::memcpy(exact.get(), bytes.constData(), size_t(bytes.size()));
        QList<TFrame> frames;
        QString err;
        const bool ok = mWork.DecodeId3Tag(frames, exact.get(), unsigned(bytes.size()), err);
        if (framesOut)
            *framesOut = frames;
        return ok;
    }

    bool decodeInfoExact(const QByteArray& bytes, TAudioMetatags& tags)
    {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[size_t(qMax<qsizetype>(bytes.size(), 1))]);
        std::memcpy(exact.get(), bytes.constData(), size_t(bytes.size()));
        TAudioFileWork::TChunk chunk;
        std::memcpy(chunk.Id, "LIST", 4);
        chunk.Size = quint32(bytes.size());
        chunk.Data = exact.get();
        return TListInfoChunk::DecodeListChunk(chunk, tags);
    }

    static QByteArray apic(const QByteArray& tail)
    {
        return QByteArray(1, '\0') + tail;
    }

    QList<QByteArray> seeds()
    {
        QList<QByteArray> out;
        QList<TFrame> frames(6);
        const char* ids[] = {"TIT2", "TXXX", "COMM", "WXXX", "WOAR", "APIC"};
        for (int i = 0; i < 6; ++i) {
            frames[i].Id = QLatin1String(ids[i]);
            frames[i].Text = QStringLiteral("value ä %1").arg(i);
            frames[i].Description = QStringLiteral("desc");
            frames[i].TextEncoding = char(i % 4);
        }
        const QByteArray png = pngBytes(8, 8);
        frames[5].MIME = QStringLiteral("image/png");
        frames[5].CreateBinBuff(int(png.size()));
        std::memcpy(frames[5].Data, png.constData(), size_t(png.size()));
        for (const bool iTunes : {false, true}) {
            unsigned char* tagBytes = nullptr;
            unsigned int length = 0;
            if (TAudioFileWork::EncodeId3Tag(tagBytes, length, frames, iTunes, char(255), -1, -1, QStringLiteral("JPG")))
                out.append(QByteArray(reinterpret_cast<char*>(tagBytes), int(length)));
            delete[] tagBytes;
        }
        out.append(tag(3, unsynchronise(frame(3, "APIC", apic("image/png" + QByteArray(1, '\0') + "\x03" + "d" + QByteArray(1, '\0') + png))), 0x80));
        out.append(tag(4, frame(4, "TIT2", synchsafe(6) + unsynchronise(textPayload(3, "\xFF\xE0xyz")), 0, 0x43)));
        QByteArray v22("TT2\0\0\x05\0Song", 11);
        v22 += QByteArray("TAL\0\0\x03\0Al", 9) + QByteArray(12, '\0');
        out.append(tag(2, v22));
        out.append(tag(3, plain32(6) + QByteArray(6, '\0') + frame(3, "TIT2", textPayload(0, "ext")), 0x40));
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        TAudioFileWork::TParams params;
        params.FileName = mDir.filePath(QStringLiteral("hostile.bin"));
        QVERIFY(mWork.Create(&params, nullptr));
    }

    void hostileTags_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("expected");
        const QByteArray text = frame(3, "TIT2", textPayload(0, "ok"));
        QByteArray huge23 = QByteArray("TIT2", 4) + plain32(0xFFFFFFFF) + QByteArray(2, '\0') + "abc";
        QTest::newRow("2.3 frame size FFFFFFFF") << tag(3, huge23) << false;
        QByteArray huge24 = QByteArray("TIT2", 4) + QByteArray(4, '\xFF') + QByteArray(2, '\0') + "abc";
        QTest::newRow("2.4 frame size FFFFFFFF") << tag(4, huge24) << false;
        QByteArray synch24 = QByteArray("TIT2", 4) + QByteArray(4, '\x7F') + QByteArray(2, '\0') + "abc";
        QTest::newRow("2.4 frame size 7F7F7F7F") << tag(4, synch24) << false;
        QByteArray near = QByteArray("TIT2", 4) + plain32(0xFFFFFFF6) + QByteArray(2, '\0') + "abc";
        QTest::newRow("2.3 size wrapping to the header") << tag(3, near + text) << false;
        QTest::newRow("2.3 ext header FFFFFFFF") << tag(3, plain32(0xFFFFFFFF) + QByteArray(6, '\0') + text, 0x40) << false;
        QTest::newRow("2.3 ext header past tag") << tag(3, plain32(100) + QByteArray(6, '\0') + text, 0x40) << false;
        QTest::newRow("2.4 ext header past tag") << tag(4, synchsafe(0x0FFFFFFF) + QByteArray(6, '\0') + text, 0x40) << false;
        QTest::newRow("APIC without MIME end") << tag(3, frame(3, "APIC", apic("image/png"))) << false;
        QTest::newRow("APIC without picture type") << tag(3, frame(3, "APIC", apic(QByteArray("image/png\0", 10)))) << false;
        QTest::newRow("APIC empty") << tag(3, frame(3, "APIC", QByteArray(1, '\0')) + text) << false;
        QTest::newRow("v2.2 frame size FFFFFF") << tag(2, QByteArray("TT2\xFF\xFF\xFF", 6) + QByteArray(10, 'a')) << false;
        QTest::newRow("v2.2 junk after a frame") << tag(2, QByteArray("TT2\0\0\x02\0a", 8) + QByteArray("TA", 2)) << true;
        QTest::newRow("2.4 length indicator too big")
            << tag(4, frame(4, "TIT2", synchsafe(1000) + textPayload(3, "x"), 0, 0x01) + frame(4, "TPE1", textPayload(3, "y")))
            << true;
        QTest::newRow("2.4 grouping without byte") << tag(4, frame(4, "TIT2", QByteArray(1, '\x01'), 0, 0x41)) << true;
        QTest::newRow("2.3 unsync ending in FF") << tag(3, text + QByteArray("\xFF", 1), 0x80) << true;
        QTest::newRow("COMM of 3 bytes") << tag(3, frame(3, "COMM", "\0en") + text) << true;
        QTest::newRow("TXXX odd UTF-16") << tag(3, frame(3, "TXXX", QByteArray("\x01\xFF\xFE" "a", 4)) + text) << true;
    }
    void hostileTags()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, expected);
        QCOMPARE(decodeExact(bytes), expected);
    }

    // Every prefix of every seed: no crash, no read past the prefix.
    void truncatedTags()
    {
        int decoded = 0;
        for (const QByteArray& seed : seeds()) {
            for (qsizetype n = 0; n <= seed.size(); ++n) {
                decodeExact(seed.left(n));
                ++decoded;
            }
        }
        QVERIFY(decoded > 100);
    }

    void mutationLoop()
    {
        QRandomGenerator random(0x7A2D0613u);
        const QList<QByteArray> bases = seeds();
        const unsigned char extremes[] = {0x00, 0x7F, 0x80, 0xFF};
        int kept = 0;
        for (int round = 0; round < 4000; ++round) {
            QByteArray bytes = bases[int(random.bounded(quint32(bases.size())))];
            const int edits = 1 + int(random.bounded(4u));
            for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
                const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
                switch (random.bounded(5u)) {
                case 0: bytes[at] = char(random.bounded(256u)); break;
                case 1:
                    for (qsizetype i = at; i < qMin(at + 4, bytes.size()); ++i)
                        bytes[i] = char(extremes[random.bounded(4u)]);
                    break;
                case 2: bytes.truncate(at); break;
                case 3: bytes.insert(at, QByteArray(int(random.bounded(8u)) + 1, char(random.bounded(256u)))); break;
                default: bytes[at] = char(bytes[at] ^ (1 << random.bounded(8u))); break;
                }
            }
            QList<TFrame> frames;
            decodeExact(bytes, &frames);
            kept += int(frames.size());
            TAudioMetatags tags;
            decodeInfoExact(QByteArray("INFO", 4) + bytes, tags);
        }
        QVERIFY(kept > 0);
    }

    void hostileInfoLists_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("size 7FFFFFFF") << QByteArray("INFOINAM\xFF\xFF\xFF\x7F" "abcdefgh", 20);
        QTest::newRow("negative size") << QByteArray("INFOINAM\xFF\xFF\xFF\xFF" "abcdefgh", 20);
        QTest::newRow("entry cut short") << QByteArray("INFOINAM\x10\0\0\0abcdefgh", 20);
        QTest::newRow("no terminator") << QByteArray("INFOINAM\x08\0\0\0abcdefgh", 20);
        QTest::newRow("only zeros") << QByteArray("INFO", 4) + QByteArray(40, '\0');
    }
    void hostileInfoLists()
    {
        QFETCH(QByteArray, payload);
        TAudioMetatags tags;
        QVERIFY(decodeInfoExact(payload, tags));
        if (payload.mid(8, 4) == QByteArray("\x08\0\0\0", 4))
            QCOMPARE(tags.Title, QStringLiteral("abcdefgh"));
        else
            QVERIFY(tags.Title.isEmpty());
    }

    // A chunk claiming more bytes than the file holds is refused before any
    // allocation.
    void chunkSizeBeyondFile()
    {
        QFile f(mDir.filePath(QStringLiteral("hostile.bin")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
        f.close();
        QVERIFY(mWork.OpenFile(false, false, nullptr));
        QVERIFY(mWork.file().seek(40));
        TAudioFileWork::TChunk chunk;
        std::memcpy(chunk.Id, "ID3 ", 4);
        QList<QString> errs;
        for (const quint32 size : {0xFFFFFFFFu, 0x80000000u, 61u}) {
            chunk.Size = size;
            QVERIFY(!mWork.ReadChunkData(chunk, &errs));
            QVERIFY(chunk.Data == nullptr);
        }
        QCOMPARE(errs.size(), 3);
        QVERIFY(errs[0].startsWith(QStringLiteral("Error read data of chunk(ID3 ) in file (")));
        chunk.Size = 60;
        QVERIFY(mWork.ReadChunkData(chunk, &errs));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(chunk.Data), 60), QByteArray(60, 'x'));
        delete[] chunk.Data;
        mWork.CloseFile();
    }

    // ---- fixtures of hostile files ----

    // An "ID3 " chunk whose size also covers the SSND chunk behind it: the
    // reader's recovery scan finds the sound inside the tag (ffprobe counts
    // it from COMM; ffmpeg's strict chunk walk decodes nothing), so dropping
    // the old tag would write a file without sound. Refused, the file byte
    // for byte as it was; a replacement elsewhere leaves the samples our
    // reader and ffmpeg see as they were.
    void aiffId3ChunkCoveringSound_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("replaced");
        const QByteArray oldTag = tag(3, frame(3, "TIT2", textPayload(0, "Old")));
        const QByteArray sound = AiffSound(300);
        const QByteArray covering = QByteArray("ID3 ", 4) + Be32(quint32(oldTag.size() + sound.size())) + oldTag;
        QTest::newRow("tag covering the sound") << Form(AiffComm(300) + covering + sound) << false;
        QTest::newRow("tag before the sound") << Form(AiffComm(300) + BeChunk("ID3 ", oldTag) + sound) << true;
        QTest::newRow("tag after the sound") << Form(AiffComm(300) + sound + BeChunk("ID3 ", oldTag)) << true;
    }
    void aiffId3ChunkCoveringSound()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, replaced);
        const QString path = mDir.filePath(QStringLiteral("covering.aiff"));
        QVERIFY(testfiles::WriteBytes(path, file));
        const QVector<double> ours = ReadAiffSamples(path);
        QCOMPARE(ours.size(), 300);
        QCOMPARE(judges::Probe(path, QStringLiteral("stream=duration_ts")), QStringLiteral("300"));
        const std::vector<double> judged = judges::DecodeF64(path);
        QCOMPARE(judged.size(), replaced ? size_t(300) : size_t(0));
        QList<QString> log;
        QCOMPARE(TAiffWork::AddOrReplaceID3Data(path, TitleFrames(QStringLiteral("New")), false, 3, -1, -1,
                                                QStringLiteral("JPG"), &log),
                 replaced);
        QCOMPARE(ReadAiffSamples(path), ours);
        QCOMPARE(judges::Probe(path, QStringLiteral("stream=duration_ts")), QStringLiteral("300"));
        QCOMPARE(judges::DecodeF64(path), judged);
        if (replaced) {
            QCOMPARE(judges::Probe(path, QStringLiteral("format_tags=title")), QStringLiteral("New"));
        } else {
            QCOMPARE(testfiles::ReadBytes(path), file);
            QCOMPARE(log.size(), 1);
            QVERIFY2(log[0].contains(QStringLiteral("the sound data lies inside the tag chunk")), qPrintable(log[0]));
        }
    }

    // 100,000 TTITLE lines, and one title continued over 20,000 lines: read
    // in linear time. The old track search made such a file (beside audio
    // files, read by every open in its folder) take minutes; this test's
    // time limit is what catches a return of the square.
    void cddbManyTitleLinesLinear()
    {
        QByteArray text = "DTITLE=Many / Lines\n";
        for (int i = 99999; i >= 0; --i)
            text += "TTITLE" + QByteArray::number(i) + "=t" + QByteArray::number(i) + "\n";
        const QByteArray piece(100, 'x');
        for (int i = 0; i < 20000; ++i)
            text += "TTITLE7=" + piece + "\n";
        const QList<TDomainAlbumData> albums = ReadCddbBeside(text);
        QCOMPARE(albums.size(), 1);
        const QList<TAudioMetatags>& tracks = albums[0].Tracks;
        QCOMPARE(tracks.size(), 100000);
        QCOMPARE(tracks[0].TrackNumber, QStringLiteral("1/100000"));
        QCOMPARE(tracks[99999].TrackNumber, QStringLiteral("100000/100000"));
        QCOMPARE(tracks[99999].Title, QStringLiteral("t99999"));
        QCOMPARE(tracks[7].Title.size(), 2 + 20000 * 100);
    }

    // Track indexes and frame offsets at the ends of the int range: the track
    // number index + 1 and the difference of two offsets overflowed.
    void cddbIntegerOverflows()
    {
        const QList<TDomainAlbumData> albums =
            ReadCddbBeside("# Track frame offsets:\n# -2147483648\n# 2147483647\n# Disc length: 100 seconds\n"
                           "DTITLE=Edge / Numbers\nTTITLE0=first\nTTITLE2147483647=refused\nTTITLE2147483646=last\n");
        QCOMPARE(albums.size(), 1);
        const QList<TAudioMetatags>& tracks = albums[0].Tracks;
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[0].Title, QStringLiteral("first"));
        // 2^32 - 1 frames of 1/75 s, to the float's step of 4 s there.
        QVERIFY2(qAbs(double(tracks[0].Duration) - 4294967295.0 / 75.0) <= 4.0,
                 qPrintable(QString::number(tracks[0].Duration)));
        QCOMPARE(tracks[1].TrackNumber, QStringLiteral("2147483647/2"));
        QCOMPARE(tracks[1].Title, QStringLiteral("last"));
    }

    // A huge minute count at a rate above about 71 MHz is beyond the 64-bit
    // sample range: held at the bound instead of an undefined conversion.
    void cueTimeBeyondSampleRange_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("expected");
        const qint64 bound = 9223372036854774784;   // the largest double below 2^63
        QTest::newRow("100 MHz") << 100000000 << bound;
        QTest::newRow("INT_MAX Hz") << std::numeric_limits<int>::max() << bound;
        QTest::newRow("-100 MHz") << -100000000 << -bound;
    }
    void cueTimeBeyondSampleRange()
    {
        QFETCH(int, rate);
        QFETCH(qint64, expected);
        TCueTime t;
        t.Min = std::numeric_limits<qint32>::max();
        t.Sec = 59;
        t.Frames = 74;
        QCOMPARE(t.ToSamples(rate), expected);
        t.Min = 3;
        t.Sec = 12;
        t.Frames = 0;
        QCOMPARE(t.ToSamples(44100), qint64(8467200));
    }

    // A WAVE file the reader opens (fmt, tags) but without a data chunk: the
    // tag replacement has nothing to lay the tags around. It refuses and says
    // why, the file as it was.
    void wavTagRewriteWithoutDataChunk()
    {
        const QString path = mDir.filePath(QStringLiteral("nodata.wav"));
        const QByteArray file =
            WavTest::Riff(WavTest::Fmt16(2, 44100, 16) + WavTest::Chunk("LIST", QByteArray("INFOINAM\x02\0\0\0a\0", 14)));
        QVERIFY(testfiles::WriteBytes(path, file));
        {
            TWavWork r;
            TWavWork::TParams params;
            params.FileName = path;
            params.ForceNoId3 = true;
            QVERIFY(r.Create(&params, nullptr));
            QVERIFY(r.OpenFile(false, false, nullptr));
            QCOMPARE(r.GetChannels(), quint16(2));
            r.CloseFile();
        }
        QList<QString> errors;
        QVERIFY(!TWavWork::AddOrReplaceID3Data(path, TitleFrames(QStringLiteral("New")), false, 3, -1, -1,
                                               QStringLiteral("JPG"), false, false, &errors));
        QCOMPARE(errors, QList<QString>{QStringLiteral("Replace id3 refused, no data chunk in file (") + path
                                        + QStringLiteral(")")});
        QCOMPARE(testfiles::ReadBytes(path), file);
    }

    // With Force32bitFormat, a file opened for update and grown past 4 GiB
    // keeps saturated sizes; the LIST and ID3 chunks that followed its data
    // would lie behind the saturated data, where readers play them as noise.
    // Left out, as the writing path leaves them out. A sparse file: the
    // gigabytes of zeros take no disk.
    void wavForce32UpdatePast4GiBSparse()
    {
        const QString path = mDir.filePath(QStringLiteral("force32update.wav"));
        const quint64 dataLen = 0xFFFFF000ull;   // 1,024 frames short of the 32-bit sizes, less the tags
        const QByteArray head = WavTest::Riff(WavTest::Fmt16(2, 48000, 16) + QByteArray("data") + WavTest::Le32(quint32(dataLen)));
        const QByteArray tail = WavTest::Chunk("LIST", QByteArray("INFOINAM\x02\0\0\0a\0", 14))
                                + WavTest::Chunk("ID3 ", tag(3, frame(3, "TIT2", textPayload(0, "Old"))));
        const quint64 dataStart = quint64(head.size());
        QVERIFY(testfiles::WriteBytes(path, head));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(qint64(dataStart + dataLen)));
            QCOMPARE(f.write(tail), qint64(tail.size()));
            QVERIFY(f.seek(4));
            QCOMPARE(f.write(WavTest::Le32(quint32(dataStart + dataLen + quint64(tail.size()) - 8))), qint64(4));
        }

        TWavWork u;
        TWavWork::TParams params;
        params.FileName = path;
        params.Force32bitFormat = true;
        params.ForceNoId3 = true;
        QStringList log;
        connect(&u, &TAudioFileWork::onLogMessage, this, [&log](QString m, QDateTime) { log.append(m); });
        QVERIFY(u.Create(&params, nullptr));
        QVERIFY(u.OpenFile(true, true, nullptr));
        QCOMPARE(u.GetDataLen_bytes(), dataLen);
        const unsigned frames = 2048;   // 8 KiB: past 4 GiB
        QVector<double> left(frames, 1000.0), right(frames, -1000.0);
        double* planes[2] = {left.data(), right.data()};
        QCOMPARE(u.WriteData(planes, 2, frames, nullptr), frames);
        QVERIFY(u.CloseFile());

        const quint64 end = dataStart + dataLen + 4 * frames;
        QCOMPARE(quint64(QFileInfo(path).size()), end);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray top = f.read(qint64(dataStart));
        QCOMPARE(top.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(top.constData() + 4), 0xFFFFFFFFu);
        QCOMPARE(qFromLittleEndian<quint32>(top.constData() + dataStart - 4), 0xFFFFFFFFu);
        // The last bytes are the samples appended, not the old tag chunks.
        QVERIFY(f.seek(qint64(end - 8)));
        QCOMPARE(f.read(8), QByteArray("\xE8\x03\x18\xFC\xE8\x03\x18\xFC", 8));
        f.close();
        QVERIFY2(!log.filter(QStringLiteral("chunks after the data left out")).isEmpty(), qPrintable(log.join('\n')));
        // An independent reader agrees on the format and takes the data to the
        // end of the file.
        QCOMPARE(judges::Probe(path, QStringLiteral("stream=channels")), QStringLiteral("2"));
        QVERIFY(QFile::remove(path));
    }

    // On a machine set up by scripts/install-deps.sh, running it again (as
    // every ./run.sh and ./test.sh does) must not start the package
    // manager: a package name Debian 12 does not have made it do so each
    // time. apt-get and sudo are replaced by stand-ins that leave a mark.
    void installDepsLeavesSetUpMachineAlone()
    {
        QTemporaryDir bin;
        const QString mark = bin.filePath(QStringLiteral("package-manager-started"));
        for (const char* name : {"apt-get", "sudo"}) {
            const QString stub = bin.filePath(QString::fromLatin1(name));
            QVERIFY(testfiles::WriteBytes(stub, "#!/bin/sh\necho \"$0 $*\" >> '" + QFile::encodeName(mark) + "'\nexit 1\n"));
            QVERIFY(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const judges::TRun run =
            judges::Run(judges::SourcePath(QStringLiteral("scripts/install-deps.sh")), {QStringLiteral("--test")},
                        judges::TOptions().With(QStringLiteral("PATH=") + bin.path() + QLatin1Char(':')
                                                + qEnvironmentVariable("PATH")));
        JUDGE_VERIFY(run);
        QVERIFY2(!QFile::exists(mark), testfiles::ReadBytes(mark).constData());
    }
};

QTEST_GUILESS_MAIN(TestHostile)
#include "tst_containers_hostile.moc"
