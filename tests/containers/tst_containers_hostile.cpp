// Hostile input for the tag parsers: damaged sizes, truncations and a seeded,
// bounded mutation loop. Runs under AddressSanitizer/UBSan as well, with every
// buffer allocated to its exact size so that a one-byte overread is caught.

#include "containers/tlistinfochunk.h"

#include "id3testbytes.h"
#include "tstubfilework.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace id3bytes;
using TFrame = TAudioFileWork::TId3FrameDecoded;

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
};

QTEST_GUILESS_MAIN(TestHostile)
#include "tst_containers_hostile.moc"
