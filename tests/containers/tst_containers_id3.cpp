// ID3v2 codec: read what mutagen writes, write what mutagen reads, and the
// decoder's and encoder's rules on hand-built bytes.

#include "id3testbytes.h"
#include "tstubfilework.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace id3bytes;
using TFrame = TAudioFileWork::TId3FrameDecoded;

namespace {

// The interpreter is looked up on each call: TARNWELL_PYTHON if it is set, otherwise the system
// python3. It has to be one that can import mutagen, which initTestCase probes before the tests
// run.
QString python()
{
    return qEnvironmentVariable("TARNWELL_PYTHON", QStringLiteral("/usr/bin/python3"));
}

// Runs a script through "python -c", so the script sees args from sys.argv[1] on. Returns false
// when the process can't start, takes over 60 seconds, crashes or exits with a non-zero code; only
// the last two log stderr.
bool runPython(const QString& script, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    // The scripts carry non-ASCII literals; Python reads them as UTF-8
    // whatever the locale of the test run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(python(), QStringList{QStringLiteral("-c"), script} + args);
    // On a timeout the local QProcess goes out of scope, and its destructor kills the child, so a
    // hung script doesn't outlive the call.
    if (!p.waitForFinished(60000))
        return false;
    // Standard output is handed over before the exit code is checked, so out may hold partial
    // output when the function returns false.
    if (out)
        *out = p.readAllStandardOutput();
    // The exit code means something only after a normal exit, which is why the exit status is
    // tested first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("python: %s", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Returns the first frame with that id, or nullptr. The pointer goes into the caller's list, so it
// is valid only while that list lives unchanged; callers keep the list const and check the pointer
// before use.
const TFrame* find(const QList<TFrame>& frames, const char* id)
{
    for (const TFrame& f : frames)
        if (f.Id == QLatin1String(id))
            return &f;
    return nullptr;
}

// Copies the frame's binary buffer so it can be compared with QCOMPARE. A frame without a buffer
// gives an empty array.
QByteArray payloadOf(const TFrame& f)
{
    return f.Data ? QByteArray(reinterpret_cast<const char*>(f.Data), f.DataSize) : QByteArray();
}

// Must yield the same bytes as the MCDI expression in kWriteFixture, because readsMutagenTags
// compares the two. Each value is i * 7 cut to 8 bits: i = 37 gives 259, stored as 3. Zeros occur
// at 0 and 256, so code treating the payload as a zero-terminated string would fail.
QByteArray mcdiBytes()
{
    QByteArray b;
    for (int i = 0; i < 300; ++i)
        b += char(i * 7);
    return b;
}

// Values that every encoding can carry; Latin-1 only for encoding 0.
QString valueFor(int encoding, const QString& base)
{
    // The non-Latin variant ends in characters of different widths. The clef U+1D11E lies outside
    // the basic plane, so it takes a surrogate pair in UTF-16 and four bytes in UTF-8, which
    // catches code that assumes one unit per character. In the Latin-1 variant the last character
    // is the byte 0xFF.
    return encoding == 0 ? base + QStringLiteral(" Café ÿ") : base + QStringLiteral(" Жук ♪ 𝄞 日本");
}

// Arguments are the target path, the minor version (3 or 4) and the cover file. The frames spread
// over encodings 0 to 3. For 2.3 the tag is converted before saving, which turns TDRC into TYER;
// readsMutagenTags expects that id.
const char kWriteFixture[] = R"PY(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TCON, TDRC, TXXX, COMM, APIC, MCDI, WXXX, WOAR
path, ver, png = sys.argv[1], int(sys.argv[2]), sys.argv[3]
open(path, 'wb').close()
t = ID3()
t.add(TIT2(encoding=1, text=['Title ünï ♪']))
t.add(TPE1(encoding=3, text=['Performer 𝄞 Жук']))
t.add(TALB(encoding=0, text=['Album Café']))
t.add(TRCK(encoding=2, text=['3/12']))
t.add(TCON(encoding=3, text=['Jazz']))
t.add(TDRC(encoding=3, text=['1999']))
t.add(TXXX(encoding=2, desc='MyKey', text=['Значение']))
t.add(COMM(encoding=1, lang='eng', desc='Desc', text=['Comment ü']))
t.add(APIC(encoding=3, mime='image/png', type=3, desc='Cover ü', data=open(png, 'rb').read()))
t.add(MCDI(data=bytes((i * 7) & 0xFF for i in range(300))))
t.add(WXXX(encoding=1, desc='Site', url='http://example.org/a'))
t.add(WOAR(url='http://example.org/artist'))
if ver == 3:
    t.update_to_v23()
t.save(path, v2_version=ver)
)PY";

// Prints the tag as JSON. translate=False keeps the frame ids as stored instead of upgrading them
// to their 2.4 forms. The hasattr tests are there because each frame class has its own set of
// fields, and binary data goes out as hex because JSON can't hold raw bytes.
const char kReadBack[] = R"PY(
import sys, json
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
out = {'version': list(t.version), 'frames': []}
for key, f in t.items():
    d = {'id': f.FrameID}
    for name in ('encoding', 'desc', 'lang', 'mime', 'type', 'url'):
        if hasattr(f, name):
            v = getattr(f, name)
            d[name] = int(v) if name in ('encoding', 'type') else str(v)
    if hasattr(f, 'text'):
        d['text'] = [str(x) for x in f.text]
    if hasattr(f, 'data'):
        d['data'] = f.data.hex()
    out['frames'].append(d)
print(json.dumps(out))
)PY";

} // namespace

// Qt Test runs initTestCase first, then each slot, once per row where a matching _data slot
// exists. The tests share one work object, a scratch directory and a small PNG, all prepared in
// initTestCase; a skip there skips the whole class. Tests build tag bytes with the id3bytes
// helpers, mutagen or the encoder, pass them through decode() and compare the resulting frames.
class TestId3 : public QObject
{
    Q_OBJECT

private:
    // Holds the fixture files and is removed with the test object. ours.id3 is rewritten for every
    // row of writtenTagsReadByMutagen, so that file carries nothing from one row to the next.
    QTemporaryDir mDir;
    // The decoder and GetID3TagFromFile run on this instance, and its log signal is what the spies
    // watch. The encoder is called statically and doesn't use it.
    TStubFileWork mWork;
    // The same bytes are also saved as cover.png for the Python script, so pictures written by
    // either side can be compared with this copy.
    QByteArray mPng;

    // Returns whatever frames the decoder left in the list, even when it reports failure. A caller
    // that cares about the difference must pass ok; the error text is dropped.
    QList<TFrame> decode(const QByteArray& tagBytes, bool* ok = nullptr)
    {
        QList<TFrame> frames;
        QString err;
        const bool result = mWork.DecodeId3Tag(frames, reinterpret_cast<const unsigned char*>(tagBytes.constData()),
                                               static_cast<unsigned int>(tagBytes.size()), err);
        if (ok)
            *ok = result;
        return frames;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        TAudioFileWork::TParams params;
        // This name comes back in the log message that id3TagFromMp3File expects for an oversized
        // tag, so the two have to change together.
        params.FileName = QStringLiteral("fixture.id3");
        QVERIFY(mWork.Create(&params, nullptr));
        mPng = pngBytes(40, 30);
        QFile png(mDir.filePath(QStringLiteral("cover.png")));
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write(mPng);
        // Closing flushes the picture to disk; the Python script opens the file by path later.
        png.close();
        // Importing mutagen is the whole probe. A missing interpreter and a missing module both
        // end here as a skip rather than as failures in the tests that follow.
        if (!runPython(QStringLiteral("import mutagen"), {}))
            QSKIP("python3-mutagen is missing for TARNWELL_PYTHON; install python3-mutagen");
    }

    // Tags written by mutagen come through with every kept frame intact.
    void readsMutagenTags_data()
    {
        // The number is used twice: as v2_version for mutagen and to choose the expected date
        // frame, TYER or TDRC.
        QTest::addColumn<int>("version");
        QTest::newRow("v2.3") << 3;
        QTest::newRow("v2.4") << 4;
    }
    void readsMutagenTags()
    {
        QFETCH(int, version);
        const QString path = mDir.filePath(QStringLiteral("mutagen%1.id3").arg(version));
        QVERIFY(runPython(QString::fromUtf8(kWriteFixture),
                          {path, QString::number(version), mDir.filePath(QStringLiteral("cover.png"))}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bool ok = false;
        const QList<TFrame> frames = decode(file.readAll(), &ok);
        QVERIFY(ok);

        // A URL frame such as WOAR has no encoding byte of its own, and the decoder is expected to
        // deliver its address in Text like ordinary text. That is why it can share this table.
        const struct {
            const char* id;
            QString text;
        } texts[] = {
            {"TIT2", QStringLiteral("Title ünï ♪")}, {"TPE1", QStringLiteral("Performer 𝄞 Жук")},
            {"TALB", QStringLiteral("Album Café")},  {"TRCK", QStringLiteral("3/12")},
            {"TCON", QStringLiteral("Jazz")},        {version == 3 ? "TYER" : "TDRC", QStringLiteral("1999")},
            {"WOAR", QStringLiteral("http://example.org/artist")},
        };
        for (const auto& t : texts) {
            const TFrame* f = find(frames, t.id);
            QVERIFY2(f, t.id);
            QCOMPARE(f->Text, t.text);
        }
        const TFrame* txxx = find(frames, "TXXX");
        QVERIFY(txxx);
        QCOMPARE(txxx->Description, QStringLiteral("MyKey"));
        QCOMPARE(txxx->Text, QStringLiteral("Значение"));
        const TFrame* comm = find(frames, "COMM");
        QVERIFY(comm);
        // Language is compared as exactly three bytes, so the test doesn't depend on a terminating
        // zero after the code.
        QCOMPARE(QByteArray(comm->Language, 3), QByteArray("eng"));
        QCOMPARE(comm->Description, QStringLiteral("Desc"));
        QCOMPARE(comm->Text, QStringLiteral("Comment ü"));
        const TFrame* wxxx = find(frames, "WXXX");
        QVERIFY(wxxx);
        QCOMPARE(wxxx->Description, QStringLiteral("Site"));
        // For WXXX the label goes to Description and the address to Text, the same split as for
        // TXXX.
        QCOMPARE(wxxx->Text, QStringLiteral("http://example.org/a"));
        const TFrame* apic = find(frames, "APIC");
        QVERIFY(apic);
        QCOMPARE(apic->MIME, QStringLiteral("image/png"));
        QCOMPARE(int(apic->PictureType), 3);
        QCOMPARE(apic->Description, QStringLiteral("Cover ü"));
        QCOMPARE(payloadOf(*apic), mPng);
        const TFrame* mcdi = find(frames, "MCDI");
        QVERIFY(mcdi);
        QCOMPARE(payloadOf(*mcdi), mcdiBytes());
        // Encoding 2 exists only in 2.4; 2.3 defines just 0 and 1, so the stored byte is checked
        // for version 4 alone. The TRCK lookup needs no null check because the loop over texts has
        // already found that frame.
        if (version == 4) {
            QCOMPARE(int(find(frames, "TRCK")->TextEncoding), 2);   // UTF-16BE, read as such
            QCOMPARE(int(txxx->TextEncoding), 2);
        }
    }

    // What we write, mutagen reads with the same values, in every encoding.
    void writtenTagsReadByMutagen_data()
    {
        // Two versions times five encodings give ten rows. 0 to 3 force that encoding on all
        // frames, whatever their own TextEncoding says.
        QTest::addColumn<bool>("iTunes");
        QTest::addColumn<int>("encoding");
        for (const bool iTunes : {false, true})
            for (const int e : {0, 1, 2, 3, 255})
                QTest::addRow("%s enc %d", iTunes ? "v2.3" : "v2.4", e) << iTunes << e;
    }
    void writtenTagsReadByMutagen()
    {
        QFETCH(bool, iTunes);
        QFETCH(int, encoding);
        // With 255 each frame keeps its own encoding byte.
        const int own[] = {0, 1, 2, 3, 2, 1, 3};
        // Index i runs over the frames that have an encoding byte: 0 to 3 are the textIds, 4 is
        // TXXX, 5 COMM and 6 APIC. MCDI and WOAR have none.
        auto effective = [&](int i) { return encoding == 255 ? own[i] : encoding; };
        // The encoding expected in the file. 2.3 knows only 0 and 1, so 2 and 3 must come out as
        // 1. With iTunes and 255, TCON (i = 3) has its own 3 and is written as 1; in 2.4 it stays
        // 3.
        auto written = [&](int e) { return iTunes && (e == 2 || e == 3) ? 1 : e; };

        QList<TFrame> frames;
        const char* textIds[] = {"TIT2", "TPE1", "TALB", "TCON"};
        for (int i = 0; i < 4; ++i) {
            TFrame f;
            f.Id = QLatin1String(textIds[i]);
            f.TextEncoding = char(own[i]);
            // The text is picked by the encoding that ends up in the file, so a frame written as
            // Latin-1 never gets characters Latin-1 can't hold. TextEncoding still carries own[i],
            // which makes a forced encoding differ from the frame's own in many rows.
            f.Text = valueFor(written(effective(i)), QLatin1String(textIds[i]));
            frames.append(f);
        }
        TFrame txxx;
        txxx.Id = QStringLiteral("TXXX");
        txxx.TextEncoding = char(own[4]);
        txxx.Description = valueFor(written(effective(4)), QStringLiteral("Key"));
        txxx.Text = valueFor(written(effective(4)), QStringLiteral("Value"));
        frames.append(txxx);
        TFrame comm;
        comm.Id = QStringLiteral("COMM");
        comm.TextEncoding = char(own[5]);
        std::memcpy(comm.Language, "deu", 3);
        comm.Description = valueFor(written(effective(5)), QStringLiteral("Note"));
        comm.Text = valueFor(written(effective(5)), QStringLiteral("Comment"));
        frames.append(comm);
        TFrame apic;
        apic.Id = QStringLiteral("APIC");
        apic.TextEncoding = char(own[6]);
        apic.MIME = QStringLiteral("image/png");
        apic.PictureType = 3;
        apic.Description = valueFor(written(effective(6)), QStringLiteral("Cover"));
        // The buffer has to be created at the picture's size before memcpy writes into Data.
        QVERIFY(apic.CreateBinBuff(int(mPng.size())));
        std::memcpy(apic.Data, mPng.constData(), size_t(mPng.size()));
        frames.append(apic);
        TFrame mcdi;
        mcdi.Id = QStringLiteral("MCDI");
        const QByteArray toc = mcdiBytes();
        QVERIFY(mcdi.CreateBinBuff(int(toc.size())));
        std::memcpy(mcdi.Data, toc.constData(), size_t(toc.size()));
        frames.append(mcdi);
        TFrame url;
        url.Id = QStringLiteral("WOAR");
        // URL frames are Latin-1 by definition, so the non-ASCII letter checks that the address
        // isn't written as UTF-8.
        url.Text = QStringLiteral("http://example.org/ä");
        frames.append(url);

        unsigned char* out = nullptr;
        unsigned int length = 0;
        // Limits of -1 keep the picture as stored, which the byte-for-byte comparison with mPng
        // below relies on.
        QVERIFY(TAudioFileWork::EncodeId3Tag(out, length, frames, iTunes, char(encoding), -1, -1,
                                             QStringLiteral("JPG")));
        const QString path = mDir.filePath(QStringLiteral("ours.id3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(out), length);
        file.close();
        // The encoder's buffer belongs to the caller and is released with delete[], here once its
        // bytes are in the file.
        delete[] out;

        QByteArray json;
        QVERIFY(runPython(QString::fromUtf8(kReadBack), {path}, &json));
        const QJsonObject root = QJsonDocument::fromJson(json).object();
        // mutagen reports the version as a list such as [2, 4, 0]; index 1 is the part that
        // differs between the formats.
        QCOMPARE(root.value(QStringLiteral("version")).toArray().at(1).toInt(), iTunes ? 3 : 4);
        // Keying by id works because each id occurs once in the tag. A lost frame or a wrong id
        // would change the count of nine: four text frames, TXXX, COMM, APIC, MCDI and WOAR.
        QHash<QString, QJsonObject> byId;
        for (const QJsonValue& v : root.value(QStringLiteral("frames")).toArray())
            byId.insert(v.toObject().value(QStringLiteral("id")).toString(), v.toObject());
        QCOMPARE(byId.size(), 9);

        for (int i = 0; i < 4; ++i) {
            const QJsonObject f = byId.value(QLatin1String(textIds[i]));
            QCOMPARE(f.value(QStringLiteral("text")).toArray().at(0).toString(), frames[i].Text);
            QCOMPARE(f.value(QStringLiteral("encoding")).toInt(), written(effective(i)));
        }
        const QJsonObject mx = byId.value(QStringLiteral("TXXX"));
        QCOMPARE(mx.value(QStringLiteral("desc")).toString(), txxx.Description);
        QCOMPARE(mx.value(QStringLiteral("text")).toArray().at(0).toString(), txxx.Text);
        QCOMPARE(mx.value(QStringLiteral("encoding")).toInt(), written(effective(4)));
        const QJsonObject mc = byId.value(QStringLiteral("COMM"));
        QCOMPARE(mc.value(QStringLiteral("lang")).toString(), QStringLiteral("deu"));
        QCOMPARE(mc.value(QStringLiteral("desc")).toString(), comm.Description);
        QCOMPARE(mc.value(QStringLiteral("text")).toArray().at(0).toString(), comm.Text);
        const QJsonObject ma = byId.value(QStringLiteral("APIC"));
        QCOMPARE(ma.value(QStringLiteral("mime")).toString(), QStringLiteral("image/png"));
        QCOMPARE(ma.value(QStringLiteral("type")).toInt(), 3);
        QCOMPARE(ma.value(QStringLiteral("desc")).toString(), apic.Description);
        QCOMPARE(ma.value(QStringLiteral("encoding")).toInt(), written(effective(6)));
        QCOMPARE(QByteArray::fromHex(ma.value(QStringLiteral("data")).toString().toLatin1()), mPng);
        QCOMPARE(QByteArray::fromHex(byId.value(QStringLiteral("MCDI")).value(QStringLiteral("data")).toString().toLatin1()),
                 toc);
        QCOMPARE(byId.value(QStringLiteral("WOAR")).value(QStringLiteral("url")).toString(), url.Text);

        // And our own decoder reads the same values back.
        // (Round trip through the bytes, not through the frame objects.)
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        const QList<TFrame> back = decode(again.readAll());
        QCOMPARE(back.size(), 9);
        // Comparing by index also fixes the order: the encoder must write frames in list order and
        // the decoder must return them in file order.
        for (int i = 0; i < back.size(); ++i) {
            QCOMPARE(back[i].Id, frames[i].Id);
            QCOMPARE(back[i].Text, frames[i].Text);
            QCOMPARE(back[i].Description, frames[i].Description);
        }
    }

    // ID3v2.2 keeps exactly the ten text frames, renamed.
    void readsV22TextFrames()
    {
        // The order of this table matters: the index of an entry goes into its value, "Wert 0 ä"
        // for TT2, and is also the position expected in the decoded list.
        const struct {
            const char* id;
            const char* expectedId;
        } kept[] = {{"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TCM", "TCOM"}, {"TAL", "TALB"},
                    {"TRK", "TRCK"}, {"TPA", "TPOS"}, {"TYE", "TYER"}, {"TCO", "TCON"}, {"TEN", "TENC"}};
        // A 2.2 frame header is six bytes: a three-letter id and a three-byte big-endian size,
        // with no flags. A nine-byte payload is stored as 00 00 09.
        auto frame22 = [](const char* id, const QByteArray& payload) {
            QByteArray f(id, 3);
            f += char(payload.size() >> 16);
            f += char(payload.size() >> 8);
            f += char(payload.size());
            return f + payload;
        };
        QByteArray body;
        // The picture frame comes first, so the decoder has to step over it by its size to reach
        // TT2. The explicit length is needed because the literal contains zero bytes.
        body += frame22("PIC", QByteArray("\0PNG\x03\0abc", 9));
        int n = 0;
        for (const auto& k : kept) {
            const QString value = QStringLiteral("Wert %1 ä").arg(n);
            // Even entries are Latin-1 and odd ones UTF-16 with a BOM, so both encodings of 2.2
            // are covered.
            if (n % 2 == 0) {
                body += frame22(k.id, textPayload(0, value.toLatin1()));
            } else {
                QByteArray utf16("\xFF\xFE", 2);
                for (const QChar c : value) {
                    // Low byte first, to match the FF FE mark in front.
                    utf16 += char(c.unicode() & 0xFF);
                    utf16 += char(c.unicode() >> 8);
                }
                body += frame22(k.id, textPayload(1, utf16));
            }
            // Puts a comment frame between TAL and TRK, so an unwanted frame is skipped in the
            // middle of the list too, not just at its start.
            if (n == 4)
                body += frame22("COM", QByteArray("\0engd\0comment", 13));
            ++n;
        }
        // TXX starts with T like the kept frames but isn't one of the ten, so a check on the first
        // letter alone would let it through.
        body += frame22("TXX", textPayload(0, "x"));
        // Zero padding after the last frame must end the list without adding a frame or failing
        // the decode.
        body += QByteArray(20, '\0');
        bool ok = false;
        const QList<TFrame> frames = decode(tag(2, body), &ok);
        QVERIFY(ok);
        QCOMPARE(frames.size(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(frames[i].Id, QLatin1String(kept[i].expectedId));
            QCOMPARE(frames[i].Text, QStringLiteral("Wert %1 ä").arg(i));
        }
    }

    // UTF-16 byte order: BOM first, then the bytes' own evidence, then the
    // encoding's default (1: little-endian, 2: big-endian).
    void readsUtf16ByteOrders_data()
    {
        QTest::addColumn<char>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("enc2 BE") << char(2) << QByteArray("\0A\0b\0c", 6) << QStringLiteral("Abc");
        // The zeros stand at odd offsets, which for Latin letters means low byte first. That
        // evidence outweighs the big-endian default of encoding 2.
        QTest::newRow("enc2 LE legacy") << char(2) << QByteArray("A\0b\0c\0", 6) << QStringLiteral("Abc");
        // There is no zero byte to hint at the order, so the default decides: 04 16 is U+0416.
        // Read the other way it would be U+1604.
        QTest::newRow("enc2 BE non-Latin") << char(2) << QByteArray("\x04\x16\x04\x43", 4) << QStringLiteral("Жу");
        QTest::newRow("enc2 with LE BOM") << char(2) << QByteArray("\xFF\xFE\x16\x04", 4) << QStringLiteral("Ж");
        // The literal is split because A is a hex digit and would otherwise be taken into the \xFE
        // escape.
        QTest::newRow("enc1 LE BOM") << char(1) << QByteArray("\xFF\xFE" "A\0", 4) << QStringLiteral("A");
        QTest::newRow("enc1 BE BOM") << char(1) << QByteArray("\xFE\xFF\0A", 4) << QStringLiteral("A");
        // The bytes 16 04 without a BOM show the default of encoding 1: little-endian gives
        // U+0416.
        QTest::newRow("enc1 no BOM") << char(1) << QByteArray("\x16\x04", 2) << QStringLiteral("Ж");
        QTest::newRow("enc0 Latin-1") << char(0) << QByteArray("Caf\xE9", 4) << QStringLiteral("Café");
        QTest::newRow("enc3 UTF-8") << char(3) << QByteArray("Caf\xC3\xA9", 5) << QStringLiteral("Café");
    }
    void readsUtf16ByteOrders()
    {
        QFETCH(char, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QList<TFrame> frames = decode(tag(4, frame(4, "TIT2", textPayload(encoding, bytes))));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].Text, expected);
    }

    // Encoding-0 APIC descriptions: UTF-8 when valid, else Latin-1.
    void apicLatin1Description_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf8") << QByteArray("Caf\xC3\xA9") << QStringLiteral("Café");
        // A lone E9 opens a three-byte UTF-8 sequence that never follows, so the text isn't valid
        // UTF-8 and is read as Latin-1. Both rows must give the same description.
        QTest::newRow("latin1") << QByteArray("Caf\xE9") << QStringLiteral("Café");
    }
    void apicLatin1Description()
    {
        QFETCH(QByteArray, description);
        QFETCH(QString, expected);
        // The payload is laid out as encoding byte, zero-terminated MIME type, picture type,
        // zero-terminated description and image data. The zeros are added as one-byte arrays
        // because appending a string literal stops at its terminator.
        const QByteArray payload = QByteArray(1, '\0') + "image/png" + QByteArray(1, '\0') + char(3) + description
            + QByteArray(1, '\0') + mPng;
        const QList<TFrame> frames = decode(tag(3, frame(3, "APIC", payload)));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].Description, expected);
        QCOMPARE(payloadOf(frames[0]), mPng);
    }

    // Decoder rules on frame boundaries, padding and identifiers.
    void decoderBoundaries()
    {
        bool ok = true;
        // A bare ten-byte header with size 0 has no room for a frame, and the decoder must report
        // failure rather than an empty success.
        decode(QByteArray("ID3\x04\0\0\0\0\0\0", 10), &ok);
        QVERIFY(!ok);

        // With the encoding byte the payload is 200 bytes, stored synchsafe as 00 00 01 48. Read
        // as a plain number that would be 328, past the end of the tag. The frame also ends
        // exactly where the tag does, with no padding after it.
        const QByteArray text200 = textPayload(3, QByteArray(199, 'a'));
        QList<TFrame> frames = decode(tag(4, frame(4, "TIT2", textPayload(3, "x")) + frame(4, "TPE1", text200)), &ok);
        QVERIFY(ok);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[1].Text.size(), 199);

        // An unsupported frame between two supported ones is dropped but must not stop the walk,
        // and the 30 zero bytes must not produce a third frame.
        frames = decode(tag(4, frame(4, "TIT2", textPayload(3, "a")) + frame(4, "PRIV", "owner\0data")
                                   + frame(4, "TPE1", textPayload(3, "b")) + QByteArray(30, '\0')),
                        &ok);
        QVERIFY(ok);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[1].Text, QStringLiteral("b"));

        // Frame ids consist of capital letters and digits, so "Tab1" doesn't count as one and only
        // TIT2 is returned.
        frames = decode(tag(4, frame(4, "TIT2", textPayload(3, "a")) + frame(4, "Tab1", textPayload(3, "b"))), &ok);
        QVERIFY(ok);
        QCOMPARE(frames.size(), 1);

        // The description is only a BOM and a two-byte terminator, and the text then brings a BOM
        // of its own. The decoder must treat the first as empty and start the text after both
        // zeros. The second literal is split because a is a hex digit and would extend the \xFE
        // escape.
        QByteArray comm = QByteArray(1, '\1') + "eng" + QByteArray("\xFF\xFE\0\0", 4) + QByteArray("\xFF\xFE" "a\0b\0c\0", 8);
        frames = decode(tag(3, frame(3, "COMM", comm)));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(QByteArray(frames[0].Language, 3), QByteArray("eng"));
        QVERIFY(frames[0].Description.isEmpty());
        QCOMPARE(frames[0].Text, QStringLiteral("abc"));
    }

    // A 2.4 size of 00 00 01 00: synchsafe 128 unless the plain 256 is what
    // lands on the next frame.
    void v24PlainSizeHeuristic()
    {
        // The synchsafe reading (128) would land on "Tppp", no frame id.
        QByteArray payload = textPayload(3, QByteArray(255, 'p'));
        // With the encoding byte at index 0, offset 128 of the payload is where the synchsafe
        // reading expects the next header. The T makes that spot look like the start of an id, so
        // testing only one letter would choose the wrong size.
        payload[128] = 'T';
        QByteArray plainFrame("TIT2", 4);
        plainFrame += plain32(256);
        plainFrame += QByteArray(2, '\0');
        plainFrame += payload;
        QList<TFrame> frames = decode(tag(4, plainFrame + frame(4, "TPE1", textPayload(3, "next"))));
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0].Text.size(), 255);
        QCOMPARE(frames[1].Text, QStringLiteral("next"));

        // One encoding byte and 127 letters make 128, whose synchsafe form is the same 00 00 01 00
        // as above. Here 128 lands on TPE1, while 256 would land among its 200 letters n, still
        // inside the tag, so the choice rests on the id and not on the bounds.
        QByteArray synchFrame = frame(4, "TIT2", textPayload(3, QByteArray(127, 's')));
        QCOMPARE(synchFrame.mid(4, 4), QByteArray("\0\0\x01\0", 4));
        frames = decode(tag(4, synchFrame + frame(4, "TPE1", textPayload(3, QByteArray(200, 'n')))));
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0].Text.size(), 127);
    }

    // Unsynchronisation (tag level in 2.3, frame level in 2.4), the
    // data-length indicator and the grouping byte are undone; compressed and
    // encrypted frames are skipped with a log line.
    void unsynchronisationAndFrameFlags()
    {
        // The three bytes after the PNG hold FF E0, which looks like an MPEG sync and needs a zero
        // inserted between the two, and a final FF at the very end of the payload.
        const QByteArray apicPayload = QByteArray(1, '\0') + "image/png" + QByteArray(1, '\0') + char(3) + "d"
            + QByteArray(1, '\0') + mPng + QByteArray("\xFF\xE0\xFF", 3);
        QVERIFY(apicPayload.contains("\xFF"));
        const QByteArray expectedPicture = mPng + QByteArray("\xFF\xE0\xFF", 3);

        // 2.3: the whole body after the header is unsynchronised.
        const QByteArray body23 = frame(3, "APIC", apicPayload) + frame(3, "TIT2", textPayload(3, "after"));
        // Tag flag 0x80 marks unsynchronisation. The frame sizes were computed before the zeros
        // were inserted, so the decoder has to undo the whole body before it walks the frames;
        // otherwise it would miss the start of TIT2.
        QList<TFrame> frames = decode(tag(3, unsynchronise(body23), 0x80));
        QCOMPARE(frames.size(), 2);
        QCOMPARE(payloadOf(frames[0]), expectedPicture);
        QCOMPARE(frames[1].Text, QStringLiteral("after"));

        // 2.4: unsync + data-length indicator on the frame; the size counts
        // the stored (unsynchronised) bytes and the indicator.
        const QByteArray stored = synchsafe(quint32(apicPayload.size())) + unsynchronise(apicPayload);
        frames = decode(tag(4, frame(4, "APIC", stored, 0, 0x03) + frame(4, "TIT2", textPayload(3, "after"))));
        QCOMPARE(frames.size(), 2);
        QCOMPARE(payloadOf(frames[0]), expectedPicture);

        // Grouping byte in 2.4 and 2.3.
        frames = decode(tag(4, frame(4, "TIT2", QByteArray(1, '\x07') + textPayload(3, "grouped"), 0, 0x40)));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].Text, QStringLiteral("grouped"));
        // The flag bits differ by version: grouping is 0x40 in 2.4 but 0x20 in 2.3, where 0x40
        // means encryption. If the group byte 07 were left in place, it would be read as the text
        // encoding.
        frames = decode(tag(3, frame(3, "TIT2", QByteArray(1, '\x07') + textPayload(3, "grouped"), 0, 0x20)));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].Text, QStringLiteral("grouped"));

        // Compressed (2.4) and encrypted (2.3) frames are skipped and logged.
        QSignalSpy spy(&mWork, &TAudioFileWork::onLogMessage);
        // 0x09 is compression (0x08) with a data-length indicator (0x01), so the four synchsafe
        // bytes come before the compressed data. TPE1 behind it shows that the skip lands on the
        // next frame.
        frames = decode(tag(4, frame(4, "TIT2", synchsafe(50) + QByteArray("x\x9c garbage"), 0, 0x09)
                                   + frame(4, "TPE1", textPayload(3, "kept"))));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].Id, QStringLiteral("TPE1"));
        frames = decode(tag(3, frame(3, "TIT2", QByteArray("\x01secret"), 0, 0x40) + frame(3, "TPE1", textPayload(3, "kept"))));
        QCOMPARE(frames.size(), 1);
        // Both skipped frames are called TIT2, so one matching message from either decode is
        // enough to pass.
        bool logged = false;
        for (const QList<QVariant>& args : spy)
            logged |= args.at(0).toString().startsWith(QStringLiteral("Skip compressed or encrypted frame ID=TIT2"));
        QVERIFY(logged);
    }

    // Frame and tag sizes as the encoder writes them.
    void encoderSizes()
    {
        QList<TFrame> frames(1);
        frames[0].Id = QStringLiteral("TIT2");
        frames[0].Text = QString(198, QLatin1Char('a'));   // encoding + 198 + zero = 200
        unsigned char* out = nullptr;
        unsigned int length = 0;
        QVERIFY(TAudioFileWork::EncodeId3Tag(out, length, frames, false, 0, -1, -1, QStringLiteral("JPG")));
        // Offset 14 is the size field of the first frame, after the ten-byte tag header and the
        // four-letter id. In 2.4 it is synchsafe: 200 = 1 * 128 + 72, so 01 48. Byte 3 of the tag
        // is the version.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out) + 14, 4), QByteArray("\0\0\x01\x48", 4));
        QCOMPARE(int(out[3]), 4);
        QVERIFY(TAudioFileWork::EncodeId3Tag(out, length, frames, true, 0, -1, -1, QStringLiteral("JPG")));
        // 2.3 stores frame sizes as plain big-endian numbers, so 200 is just C8. The tag size at
        // offset 6 is synchsafe in both versions and leaves out the tag header: 10 + 200 = 210.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out) + 14, 4), QByteArray("\0\0\0\xC8", 4));
        QCOMPARE(int(out[3]), 3);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out) + 6, 4), synchsafe(210));

        frames[0].Text = QString(89, QLatin1Char('b'));   // 10 + 1 + 89 + 1 = 101 bytes of frames
        QVERIFY(TAudioFileWork::EncodeId3Tag(out, length, frames, false, 3, -1, -1, QStringLiteral("JPG")));
        // The odd total of 101 is expected to grow by one byte to 102, while the even 210 above
        // stayed as it was. The other 10 are the tag header.
        QCOMPARE(length, 10u + 102u);

        // Skipped: empty text, MCDI and APIC without payload, unknown ids.
        QList<TFrame> skipped(4);
        skipped[0].Id = QStringLiteral("TIT2");
        skipped[1].Id = QStringLiteral("MCDI");
        skipped[2].Id = QStringLiteral("APIC");
        skipped[3].Id = QStringLiteral("PRIV");
        skipped[3].Text = QStringLiteral("x");
        // When every frame is skipped the call still succeeds and yields just the ten-byte header,
        // a tag that the decoder itself refuses.
        QVERIFY(TAudioFileWork::EncodeId3Tag(out, length, skipped, false, 3, -1, -1, QStringLiteral("JPG")));
        QCOMPARE(length, 10u);
        delete[] out;

        out = nullptr;
        QList<TFrame> none;
        // An empty list is a failure, unlike a list whose frames are all skipped. length still
        // holds 10 from the previous call, so the check below proves that it is reset.
        QVERIFY(!TAudioFileWork::EncodeId3Tag(out, length, none, false, 3, -1, -1, QStringLiteral("JPG")));
        QCOMPARE(length, 0u);
        QVERIFY(out == nullptr);
    }

    // Picture limits: scaled into the box, or re-encoded, or kept as stored.
    void encoderPictureLimits_data()
    {
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<QString>("expectedMime");
        // The source is 1000 x 800. The width needs a factor of 0.5 and the height 0.625; the
        // smaller one applies to both, which gives 500 x 400 and keeps the proportions.
        QTest::newRow("500x500") << 500 << 500 << QStringLiteral("JPG") << QSize(500, 400) << QStringLiteral("image/jpeg");
        QTest::newRow("unlimited") << -1 << -1 << QStringLiteral("JPG") << QSize(1000, 800) << QStringLiteral("image/png");
        // Zero and -1 both leave the size alone, but zero still converts the picture to the
        // requested format.
        QTest::newRow("0x0 re-encodes") << 0 << 0 << QStringLiteral("JPG") << QSize(1000, 800) << QStringLiteral("image/jpeg");
        // A refused format also cancels the scaling: the picture stays at 1000 x 800 as PNG
        // although the box is 500 x 500.
        QTest::newRow("refused format keeps picture") << 500 << 500 << QStringLiteral("BMP") << QSize(1000, 800)
                                                      << QStringLiteral("image/png");
    }
    void encoderPictureLimits()
    {
        QFETCH(int, maxWidth);
        QFETCH(int, maxHeight);
        QFETCH(QString, format);
        QFETCH(QSize, expectedSize);
        QFETCH(QString, expectedMime);
        const QByteArray big = pngBytes(1000, 800);
        QList<TFrame> frames(1);
        frames[0].Id = QStringLiteral("APIC");
        frames[0].MIME = QStringLiteral("image/png");
        frames[0].PictureType = 3;
        QVERIFY(frames[0].CreateBinBuff(int(big.size())));
        std::memcpy(frames[0].Data, big.constData(), size_t(big.size()));
        unsigned char* out = nullptr;
        unsigned int length = 0;
        QVERIFY(TAudioFileWork::EncodeId3Tag(out, length, frames, false, 3, maxWidth, maxHeight, format));
        const QList<TFrame> back = decode(QByteArray(reinterpret_cast<char*>(out), int(length)));
        delete[] out;
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].MIME, expectedMime);
        QImage image;
        // The size is taken from the decoded image itself, so this also proves that the stored
        // picture can be read.
        QVERIFY(image.loadFromData(payloadOf(back[0])));
        QCOMPARE(image.size(), expectedSize);
        // Only the unlimited row promises the identical bytes; the others are judged by MIME type
        // and dimensions.
        if (maxWidth < 0)
            QCOMPARE(payloadOf(back[0]), big);
    }

    void id3TagFromMp3File()
    {
        QString err;
        QByteArray tagBytes;
        const QByteArray small = tag(4, frame(4, "TIT2", textPayload(3, "mp3")));
        // The upper-case extension checks that the file type is matched without regard to case.
        // The bytes after the tag stand for audio and must not appear in tagBytes.
        QFile upper(mDir.filePath(QStringLiteral("A.MP3")));
        QVERIFY(upper.open(QIODevice::WriteOnly));
        upper.write(small + QByteArray("\xFF\xFB audio", 8));
        upper.close();
        QVERIFY(mWork.GetID3TagFromFile(tagBytes, upper.fileName(), err));
        QCOMPARE(tagBytes, small);

        QFile mp4(mDir.filePath(QStringLiteral("a.mp4")));
        QVERIFY(mp4.open(QIODevice::WriteOnly));
        mp4.write(small);
        mp4.close();
        // The content is the same valid tag, so only the extension can be the reason for the
        // refusal. It counts as "not applicable" rather than as an error, hence the empty err.
        QVERIFY(!mWork.GetID3TagFromFile(tagBytes, mp4.fileName(), err));
        QVERIFY(err.isEmpty());

        QFile none(mDir.filePath(QStringLiteral("none.mp3")));
        QVERIFY(none.open(QIODevice::WriteOnly));
        none.write(QByteArray(20, 'x'));
        none.close();
        // With the right extension but no ID3 header the call fails with a message that names the
        // file.
        QVERIFY(!mWork.GetID3TagFromFile(tagBytes, none.fileName(), err));
        QCOMPARE(err, QStringLiteral("No ID3 (") + none.fileName() + QLatin1Char(')'));

        // The limit covers the tag with its header: 20971510 + 10 = 20971520 bytes, exactly 20
        // MiB, is accepted, and one byte more is refused.
        for (const quint32 size : {20971510u, 20971511u}) {
            QFile big(mDir.filePath(QStringLiteral("big%1.mp3").arg(size)));
            QVERIFY(big.open(QIODevice::WriteOnly));
            big.write(QByteArray("ID3\x04\0\0", 6) + synchsafe(size));
            big.resize(10 + qint64(size));   // sparse
            big.close();
            // A new spy for each file, so a message from one size can't be counted for the other.
            QSignalSpy spy(&mWork, &TAudioFileWork::onLogMessage);
            const bool read = mWork.GetID3TagFromFile(tagBytes, big.fileName(), err);
            QCOMPARE(read, size == 20971510u);
            if (read)
                QCOMPARE(tagBytes.size(), qsizetype(size) + 10);
            bool refused = false;
            for (const QList<QVariant>& args : spy)
                refused |= args.at(0).toString() == QStringLiteral("Too big lengh ID3 'fixture.id3'");
            // The message must appear exactly when the read fails: a silent refusal breaks the
            // test, and so does a warning about an accepted file.
            QCOMPARE(refused, !read);
        }
    }
};

// Runs with a QCoreApplication, so no display is needed; QImage works without a GUI application.
// The moc include below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestId3)
#include "tst_containers_id3.moc"
