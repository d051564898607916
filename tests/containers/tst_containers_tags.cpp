// Tag records, the file base class's shared code, the LIST/INFO codec and the
// CDDB text files.

#include "containers/filework.h"
#include "containers/tlistinfochunk.h"
#include "engine/records/tcuttedfiles.h"

#include "id3testbytes.h"
#include "tstubfilework.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using TFrame = TAudioFileWork::TId3FrameDecoded;
using TChunk = TAudioFileWork::TChunk;

namespace {

// Only Id and Text are set; the other fields keep the defaults of a new frame.
TFrame textFrame(const char* id, const QString& text)
{
    TFrame f;
    f.Id = QLatin1String(id);
    f.Text = text;
    return f;
}

// Makes a deep copy, so the result stays valid after the caller has freed chunk.Data.
QByteArray chunkBytes(const TChunk& chunk)
{
    return QByteArray(reinterpret_cast<const char*>(chunk.Data), int(chunk.Size));
}

// Gives the bytes in RIFF order whatever the byte order of the host, so expected files can be put
// together by plain concatenation.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

} // namespace

// Most tests drive TStubFileWork or the static functions of TAudioFileWork and TListInfoChunk and
// compare with literal bytes or values. That way an encoder and a decoder that share a mistake
// cannot hide it from each other.
class TestTags : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;

    // Creates missing parent folders and replaces an existing file of that name. The destructor of
    // f closes the file on return, so the caller can open it at once.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = mDir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(mDir.isValid()); }

    // ---- track tag record ----

    void trackNumbers_data()
    {
        QTest::addColumn<QString>("text");
        // The number is what stands before the slash, with blanks ignored. -1 stands for no usable
        // number, which includes a value beyond the range of int such as 99999999999.
        QTest::addColumn<int>("number");
        QTest::newRow("3/12") << "3/12" << 3;
        QTest::newRow("padded") << " 3 " << 3;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("/12") << "/12" << -1;
        QTest::newRow("x") << "x" << -1;
        QTest::newRow("too big") << "99999999999" << -1;
    }
    void trackNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        TAudioMetatags tags;
        tags.TrackNumber = text;
        QCOMPARE(tags.GetTrackNum(), number);
    }

    void metatagsResetAndOrder()
    {
        // The braces value-initialise the record, which gives a Duration of 0, while Reset sets
        // -1. The two states are different, and -1 is also what a CDDB track without a known
        // length gets.
        TAudioMetatags value{};
        QCOMPARE(value.Duration, 0.0f);
        value.Title = QStringLiteral("t");
        value.Isrc = QStringLiteral("i");
        value.Reset();
        QVERIFY(value.Title.isEmpty() && value.Isrc.isEmpty());
        QCOMPARE(value.Duration, -1.0f);

        // The order follows the parsed track number: 2 comes before 10, although as text \"10\"
        // would sort before \"2/10\". The record without a number is neither less nor greater than
        // a.
        TAudioMetatags a, b, c;
        a.TrackNumber = QStringLiteral("2/10");
        b.TrackNumber = QStringLiteral("10");
        c.TrackNumber = QStringLiteral("x");
        QVERIFY(a < b);
        QVERIFY(!(b < a));
        QVERIFY(!(a < c) && !(c < a));
    }

    void cueTimeToSamples()
    {
        // A new TCueTime holds no position, and that gives -1; a time of zero is a valid position
        // and gives 0.
        TCueTime t;
        QCOMPARE(t.ToSamples(44100), qint64(-1));
        t.Min = 0; t.Sec = 0; t.Frames = 0;
        QCOMPARE(t.ToSamples(192000), qint64(0));
        // 3 min 12 s are 192 s, and 192 * 44100 = 8467200 samples.
        t.Min = 3; t.Sec = 12; t.Frames = 0;
        QCOMPARE(t.ToSamples(44100), qint64(8467200));
        // A CD second has 75 frames, so one frame is 44100 / 75 = 588 samples. 37 frames add
        // 21756, and 8467200 + 21756 = 8488956.
        t.Frames = 37;
        QCOMPARE(t.ToSamples(44100), qint64(8488956));   // 192.49333 s in single precision
        TCuttedFiles piece;
        QCOMPARE(piece.TrackNum, -1);
        QCOMPARE(piece.Index01.ToSamples(44100), qint64(-1));
    }

    // ---- tag frame record and picture cache ----

    void binaryBuffer()
    {
        TFrame f;
        QVERIFY(f.CreateBinBuff(10));
        // A negative size is refused without touching the buffer already there, as the capacity of
        // 10 shows.
        QVERIFY(!f.CreateBinBuff(-1));
        QCOMPARE(f.BufferCapacity, 10u);
        QVERIFY(f.CreateBinBuff(4));
        QCOMPARE(f.BufferCapacity, 10u);   // reused
        QCOMPARE(f.DataSize, 4);
        // Size 0 also returns false but, unlike a negative size, releases the buffer and clears
        // the pointers. A caller that keeps a copy of Data must not use it after this.
        QVERIFY(!f.CreateBinBuff(0));
        QVERIFY(f.Buffer == nullptr && f.Data == nullptr && f.BufferCapacity == 0);
    }

    void setPictureFormats_data()
    {
        QTest::addColumn<bool>("byMime");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("mime");
        // Tells whether encoded picture bytes are expected, which is not the same as success: the
        // image/bmp row succeeds and keeps its MIME type but has no Data.
        QTest::addColumn<bool>("hasBytes");
        QTest::newRow("format jpeg") << false << "jpeg" << true << "image/jpeg" << true;
        QTest::newRow("format BMP") << false << "BMP" << false << "" << false;
        QTest::newRow("mime IMAGE/PNG") << true << "IMAGE/PNG" << true << "image/png" << true;
        QTest::newRow("mime image/bmp") << true << "image/bmp" << true << "image/bmp" << false;
    }
    void setPictureFormats()
    {
        QFETCH(bool, byMime);
        QFETCH(QString, name);
        QFETCH(bool, result);
        QFETCH(QString, mime);
        QFETCH(bool, hasBytes);
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        TFrame f;
        // SetPixmap takes a format name and SetPixmapMIME a MIME type, both in any letter case.
        // BMP as a format is refused and leaves MIME empty, yet the frame is marked APIC in that
        // row too.
        QCOMPARE(byMime ? f.SetPixmapMIME(&image, name, 3) : f.SetPixmap(&image, name, 3), result);
        QCOMPARE(f.Id, QStringLiteral("APIC"));
        QCOMPARE(f.MIME, mime);
        QCOMPARE(f.Data != nullptr, hasBytes);
        if (hasBytes) {
            QImage back;
            QString format;
            char type = 0;
            QVERIFY(f.GetPixmap(back, format, type));
            // Only the size is compared, because JPEG is lossy and its pixels need not come back
            // exactly.
            QCOMPARE(back.size(), image.size());
            QCOMPARE(int(type), 3);
        }
    }

    void getPictureFormatAndTextFrame()
    {
        TFrame f;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(f.SetPixmap(&image, QStringLiteral("JPG"), 3));
        // Replaces the stored type with the common but non-standard image/jpg; GetPixmap has to
        // accept it and name the format JPG.
        f.MIME = QStringLiteral("image/jpg");
        QString format;
        char type = 0;
        QImage back;
        QVERIFY(f.GetPixmap(back, format, type));
        QCOMPARE(format, QStringLiteral("JPG"));

        TFrame text = textFrame("TIT2", QStringLiteral("x"));
        // Format and type get values beforehand, so the checks below show that a failed GetPixmap
        // clears its outputs and does not leave the caller with old ones.
        format = QStringLiteral("keep?");
        type = 9;
        QVERIFY(!text.GetPixmap(back, format, type));
        QVERIFY(format.isEmpty());
        QCOMPARE(int(type), 0);

        // f still holds the picture from above. Copying a text frame into it must drop MIME, Data
        // and PictureType, otherwise the result would be a mixture of both frames.
        f.CopyContent(text);
        QVERIFY(f.MIME.isEmpty() && f.Data == nullptr && f.PictureType == 0);
        QCOMPARE(f.Text, QStringLiteral("x"));
    }

    void pictureCache()
    {
        // Neither folder level exists yet, so storing the first picture also has to create the
        // path.
        const QString cache = mDir.filePath(QStringLiteral("cache/nested"));
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(Qt::blue);
        TFrame first;
        first.CacheFolder = cache;
        QVERIFY(first.SetPixmap(&image, QStringLiteral("PNG"), 3));
        const QString firstFile = first.CacheFile;
        // Storing again gives a new file name and leaves the earlier file in place, so a frame
        // copied before the second call would still find the file it names.
        QVERIFY(first.SetPixmap(&image, QStringLiteral("PNG"), 3));
        QVERIFY(first.CacheFile != firstFile);
        // With a cache folder set, the bytes are in the file and not in memory: Data is null,
        // while DataSize still tells their length.
        QVERIFY(first.Data == nullptr && first.DataSize > 0);
        QVERIFY(QFile::exists(cache + QLatin1Char('/') + firstFile));
        QVERIFY(QFile::exists(cache + QLatin1Char('/') + first.CacheFile));
        QVERIFY(first.CacheFile.startsWith(QStringLiteral("cachemeta")) && first.CacheFile.endsWith(QStringLiteral(".bin")));

        // A copied frame takes over the file name only, so both frames now refer to one cache file
        // and nothing is loaded.
        TFrame copy(first);
        QCOMPARE(copy.CacheFile, first.CacheFile);
        QVERIFY(copy.Data == nullptr);
        // Brings the bytes into memory and clears both cache fields, so the copy no longer depends
        // on the folder. The frame first still has no Data and yields no picture afterwards.
        copy.MovePixmapFromCache(true);
        QVERIFY(copy.Data != nullptr && copy.CacheFile.isEmpty() && copy.CacheFolder.isEmpty());
        QImage back;
        QString format;
        char type = 0;
        QVERIFY(copy.GetPixmap(back, format, type));
        QCOMPARE(back.size(), QSize(6, 6));
        QVERIFY(!first.GetPixmap(back, format, type));
    }

    // Pictures are QImage so that workers may build and re-encode them.
    void picturesInWorkerThread()
    {
        bool ok = false;
        QSize size;
        // The results leave the thread through ok and size, which are captured by reference; they
        // are read only after wait has returned. Each step runs only if the ones before it
        // succeeded.
        QThread* worker = QThread::create([&] {
            QImage image(800, 600, QImage::Format_RGB32);
            image.fill(Qt::yellow);
            QList<TFrame> frames(1);
            ok = frames[0].SetPixmap(&image, QStringLiteral("PNG"), 3);
            unsigned char* out = nullptr;
            unsigned int length = 0;
            // The limit of 400 by 400 keeps the aspect ratio: 800 x 600 is scaled by 0.5 to 400 x
            // 300. The frame in the list is changed as well, which is why the smaller picture can
            // be read back from it.
            ok = ok && TAudioFileWork::EncodeId3Tag(out, length, frames, false, 3, 400, 400, QStringLiteral("JPG"));
            QImage scaled;
            QString format;
            char type = 0;
            ok = ok && frames[0].GetPixmap(scaled, format, type);
            size = scaled.size();
            // The encoded tag belongs to the caller and is an array, hence delete[]. If the
            // encoder was not reached, out is still null and this does nothing.
            delete[] out;
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        QVERIFY(ok);
        QCOMPARE(size, QSize(400, 300));
    }

    // ---- file base class ----

    void neverCreatedObject()
    {
        // Create is left out on purpose: the getters must answer with neutral values, the file
        // size with -1, and the calls that need a created object must return false.
        TStubFileWork w;
        QCOMPARE(w.GetSampleRate(), 0u);
        QCOMPARE(w.GetBitDepth(), quint16(0));
        QCOMPARE(w.GetChannels(), quint16(0));
        QCOMPARE(w.GetDataLen_bytes(), quint64(0));
        QCOMPARE(w.GetDataLen_smpls(), quint64(0));
        QCOMPARE(w.GetBlockForRead_smpls(), 0u);
        QVERIFY(!w.IsFloatPointSample());
        QVERIFY(!w.IsRF64());
        QCOMPARE(w.GetFileSize(), qint64(-1));
        QVERIFY(w.GetID3Frames().isEmpty());
        QVERIFY(!w.ResizeBuff(10));
        QList<TDomainAlbumData> albums;
        QVERIFY(!w.GetDomainAlbumData(albums));
    }

    void sampleTypes_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("floatPoint");
        // 1 to 4 are the integer types of 16, 24, 32 and 64 bits, 5 and 6 the float types of 32
        // and 64 bits, 7 is 8 bits. 0 means not supported, which covers float at 16 or 24 bits
        // although integers of that width are accepted.
        QTest::addColumn<int>("type");
        QTest::newRow("16") << 16 << false << 1;
        QTest::newRow("24") << 24 << false << 2;
        QTest::newRow("32") << 32 << false << 3;
        QTest::newRow("64") << 64 << false << 4;
        QTest::newRow("32f") << 32 << true << 5;
        QTest::newRow("64f") << 64 << true << 6;
        QTest::newRow("16f") << 16 << true << 0;
        QTest::newRow("24f") << 24 << true << 0;
        QTest::newRow("8") << 8 << false << 7;
        for (const int bits : {40, 48, 56})
            QTest::addRow("%d", bits) << bits << false << 0;
    }
    void sampleTypes()
    {
        QFETCH(int, bits);
        QFETCH(bool, floatPoint);
        QFETCH(int, type);
        TStubFileWork w;
        TAudioFileWork::TParams p;
        // No file name is needed here, since the sample type depends only on the format set on the
        // next line.
        QVERIFY(w.Create(&p, nullptr));
        w.setFormat(2, quint16(bits), floatPoint);
        QCOMPARE(w.GetSampleType(), type);
    }

    void chunkIoAndBuffers()
    {
        TStubFileWork w;
        TAudioFileWork::TParams p;
        p.FileName = writeFile(QStringLiteral("base.bin"), QByteArray(64, 'z'));
        QVERIFY(w.Create(&p, nullptr));
        QCOMPARE(w.GetFileSize(), qint64(64));
        QVERIFY(w.OpenFile(false, false, nullptr));
        // A chunk without content is no error: reading it succeeds and allocates nothing, and
        // adding it succeeds as well.
        TChunk empty;
        QVERIFY(w.ReadChunkData(empty, nullptr));
        QVERIFY(empty.Data == nullptr);
        TAudioFileWork::TChunkHeader header;
        std::memcpy(header.Id, "data", 4);
        // This object was opened without write access, so the header must be refused; the size of
        // 64 shows that nothing reached the file.
        QVERIFY(!w.SaveChunkHeader(&header));
        QCOMPARE(w.file().size(), qint64(64));
        QVERIFY(w.AddNewChunk(empty));
        w.CloseFile();

        p.FileName = mDir.filePath(QStringLiteral("written.bin"));
        TStubFileWork writer;
        QVERIFY(writer.Create(&p, nullptr));
        QVERIFY(writer.OpenFile(true, false, nullptr));
        // The header is written as it lies in memory, so the size must already be in little-endian
        // order here.
        header.Size = qToLittleEndian<quint32>(3);
        QVERIFY(writer.SaveChunkHeader(&header));
        QVERIFY(writer.SaveChunkData("abc", 3));
        // 8 bytes of header and 3 of data make 11. SaveChunkData adds no padding byte after the
        // odd length, so position and container size both stay at 11.
        QCOMPARE(writer.filePos(), quint64(11));
        QCOMPARE(writer.containerSize(), quint64(11));
        writer.CloseFile();
        QFile written(p.FileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The length is given because the literal contains zero bytes; without it the array would
        // end after the 3.
        QCOMPARE(written.readAll(), QByteArray("data\x03\0\0\0abc", 11));

        // Two channels of 24 bits take 6 bytes per frame, so 1000 frames need 6000 bytes.
        w.setFormat(2, 24, false);
        QVERIFY(w.ResizeBuff(1000));
        QCOMPARE(w.buffSize(), quint64(6000));
        const unsigned char* kept = w.buff();
        // A smaller request keeps the larger buffer and its address, so pointers into it stay
        // valid as long as the buffer does not have to grow.
        QVERIFY(w.ResizeBuff(500));
        QCOMPARE(w.buffSize(), quint64(6000));
        QCOMPARE(w.buff(), kept);
        w.setDataLen(6000);
        QCOMPARE(w.GetDataLen_smpls(), quint64(1000));

        // The two halves form one 64-bit number. 0xFFFFFFFF * 2 = 0x1FFFFFFFE, so the low word
        // becomes 0xFFFFFFFE and the carry of 1 goes into the high word.
        unsigned int lo = 0xFFFFFFFFu, hi = 0;
        TAudioFileWork::Mul64x2u(lo, hi, 2.0);
        QCOMPARE(lo, 0xFFFFFFFEu);
        QCOMPARE(hi, 1u);
        QCOMPARE(TAudioFileWork::MessageMake(QStringLiteral("Error (%s)"), QStringLiteral("é")), QStringLiteral("Error (é)"));
    }

    void tagOperations()
    {
        TStubFileWork w;
        TAudioFileWork::TParams p;
        p.MetadataTextEncoding = 3;
        QVERIFY(w.Create(&p, nullptr));
        w.frames() = {textFrame("TIT2", QStringLiteral("old")), textFrame("COMM", QStringLiteral("keep"))};
        QList<TFrame> incoming = {textFrame("TIT2", QStringLiteral("new")), textFrame("COMM", QStringLiteral("other")),
                                  textFrame("TALB", QStringLiteral("album"))};
        // With true, incoming frames take precedence: TIT2 is replaced at its old index and the
        // unknown TALB is appended. COMM is the exception and keeps the text it had.
        QVERIFY(w.CorrectingMetadata(incoming, true));
        QCOMPARE(w.frames().size(), 3);
        QCOMPARE(w.frames()[0].Text, QStringLiteral("new"));
        QCOMPARE(w.frames()[1].Text, QStringLiteral("keep"));
        QCOMPARE(w.frames()[2].Text, QStringLiteral("album"));

        QList<TFrame> more = {textFrame("TIT2", QStringLiteral("x")), textFrame("TPE1", QStringLiteral("first")),
                              textFrame("TPE1", QStringLiteral("second"))};
        // Only the difference is checked below, so calls made during the earlier steps do not
        // matter.
        const int calls = w.correctChunksCalls;
        // With false, existing frames win: TIT2 stays \"new\" and only TPE1 is added. Of the two
        // TPE1 frames the first is taken, so the count goes from 3 to 4 and not to 5.
        QVERIFY(w.SetId3Tags(more, false));
        QCOMPARE(w.correctChunksCalls, calls + 1);
        QCOMPARE(w.frames().size(), 4);
        QCOMPARE(w.frames()[0].Text, QStringLiteral("new"));
        QCOMPARE(w.frames()[3].Text, QStringLiteral("first"));

        // Updates the existing frame at index 3 and trims the text on both sides. An empty value
        // is refused below, while a missing id with a text gets a new frame at the end.
        QVERIFY(w.SetStringTag(QStringLiteral("TPE1"), QStringLiteral("  trimmed ")));
        QCOMPARE(w.frames()[3].Text, QStringLiteral("trimmed"));
        QVERIFY(!w.SetStringTag(QStringLiteral("TCON"), QString()));
        QVERIFY(w.SetStringTag(QStringLiteral("TCON"), QStringLiteral(" Jazz")));
        QCOMPARE(w.frames().last().Text, QStringLiteral("Jazz"));
        // A frame made by SetStringTag takes its encoding from MetadataTextEncoding in the
        // parameters.
        QCOMPARE(int(w.frames().last().TextEncoding), 3);

        TStubFileWork noId3;
        // Reuses the same parameters, so this flag alone accounts for the refusal.
        p.ForceNoId3 = true;
        QVERIFY(noId3.Create(&p, nullptr));
        QVERIFY(!noId3.CorrectingMetadata(incoming, true));
    }

    void fileNameSanitisers_data()
    {
        QTest::addColumn<bool>("wholePath");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // A colon becomes \" - \" in a single name but only \"-\" in a whole path, where slashes
        // are also kept.
        QTest::newRow("AC/DC") << false << "AC/DC:Live?" << "AC-DC - Live-";
        // Without the underscore a name made of dots alone would end up empty; an input that is
        // empty from the start stays so.
        QTest::newRow("dots only") << false << "..." << "_";
        QTest::newRow("empty") << false << "" << "";
        QTest::newRow("trailing dots") << false << "a..." << "a";
        // This row and the next fix the order: trailing dots go first, blanks after that. \"name.
        // \" ends in a blank, so its dot stays, while \"name .\" loses the dot and then the blank.
        QTest::newRow("dot then space") << false << "name. " << "name.";
        QTest::newRow("space then dot") << false << "name ." << "name";
        QTest::newRow("backslash quote pipe") << false << "a\\b\"c|d" << "a-bc-d";
        QTest::newRow("path keeps slashes") << true << "/m/a:b*c<d>e?f" << "/m/a-b-c-d-e-f";
        // Tab and line feed become blanks, other control characters vanish. The literal is split
        // because a hex escape takes as many hex digits as follow: \"\\x01c\" would be one
        // character.
        QTest::newRow("path controls") << true << QStringLiteral("a\tb\x01" "c\x7F" "d\ne") << "a bcd e";
    }
    void fileNameSanitisers()
    {
        QFETCH(bool, wholePath);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(wholePath ? TAudioFileWork::NormalizeForFullFilePathName(input)
                           : TAudioFileWork::NormalizeForFileName(input),
                 expected);
    }

    void classFileType()
    {
        QCOMPARE(TAudioFileWork::GetFileType(QStringLiteral("x.AIF")), 2);
        // Suffixes are matched without regard to case, yet rf64 gives -1, the value for an unknown
        // type.
        QCOMPARE(TAudioFileWork::GetFileType(QStringLiteral("x.rf64")), -1);
        QCOMPARE(TAudioFileWork::GetFileType(QStringLiteral("x.Wav")), 0);
        QCOMPARE(TAudioFileWork::GetFileType(QStringLiteral("x.cda")), 5);
    }

    // ---- LIST/INFO ----

    void infoEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("software");
        // An entry is the id, a little-endian size, the UTF-8 text with a closing zero, and
        // padding to an even length. For \"ab\" that is 2 + 1 = 3, padded to 4, and the size says
        // 4.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a") << "a" << false << QByteArray("INAM\x02\0\0\0a\0", 10);
        QTest::newRow("ab") << "ab" << false << QByteArray("INAM\x04\0\0\0ab\0\0", 12);
        // With the software flag the size leaves out the padding: 8 letters and the zero give 9,
        // although 10 bytes follow, so the entry takes 8 + 10 = 18 bytes.
        QTest::newRow("software") << "Tarnwell" << true << QByteArray("INAM\x09\0\0\0Tarnwell\0\0", 18);
        QTest::newRow("non-ASCII") << "é" << false << QByteArray("INAM\x04\0\0\0\xC3\xA9\0\0", 12);
    }
    void infoEntries()
    {
        QFETCH(QString, text);
        QFETCH(bool, software);
        QFETCH(QByteArray, bytes);
        QByteArray payload;
        QVERIFY(TListInfoChunk::AppendListTag(payload, QStringLiteral("INAM"), text, software));
        QCOMPARE(payload, bytes);
        // An empty text is refused and must not leave half an entry behind, so the payload is
        // compared again.
        QVERIFY(!TListInfoChunk::AppendListTag(payload, QStringLiteral("INAM"), QString(), false));
        QCOMPARE(payload, bytes);
    }

    void infoRoundTrip()
    {
        TAudioMetatags tags;
        tags.Album = QStringLiteral("Альбом ♪");
        tags.Performer = QStringLiteral("Performer");
        tags.Genre = QStringLiteral("Jazz");
        tags.Comment = QStringLiteral("c");
        tags.Title = QStringLiteral("Title é");
        tags.TrackNumber = QStringLiteral("3/12");
        tags.Date = QStringLiteral("1999");
        TChunk chunk;
        QVERIFY(TListInfoChunk::EncodeListChunk(chunk, tags));
        // The payload begins with the list type INFO; the LIST id and size are not part of it and
        // have to be added by whoever writes the file.
        const QByteArray payload = chunkBytes(chunk);
        QVERIFY(payload.startsWith("INFOIPRD"));
        // The ISFT entry is added by the encoder itself, after the fields of the record.
        QVERIFY(payload.endsWith(QByteArray("ISFT\x09\0\0\0Tarnwell\0\0", 18)));
        TAudioMetatags back;
        // Decoding first resets the target record, so a field that the chunk does not carry must
        // come back empty and not with its earlier value.
        back.Isrc = QStringLiteral("cleared by Reset");
        QVERIFY(TListInfoChunk::DecodeListChunk(chunk, back));
        QCOMPARE(back.Album, tags.Album);
        QCOMPARE(back.Title, tags.Title);
        QCOMPARE(back.TrackNumber, tags.TrackNumber);
        QCOMPARE(back.Date, tags.Date);
        QVERIFY(back.Isrc.isEmpty());

        // The last entry may end exactly at the end of the payload.
        QByteArray exact("INFOINAM\x04\0\0\0ab\0\0", 16);
        TChunk exactChunk;
        // Points into the byte array, which keeps ownership. Only the memory allocated by
        // EncodeListChunk is released with delete[] at the end.
        exactChunk.Data = reinterpret_cast<unsigned char*>(exact.data());
        exactChunk.Size = quint32(exact.size());
        TAudioMetatags fromExact;
        QVERIFY(TListInfoChunk::DecodeListChunk(exactChunk, fromExact));
        QCOMPARE(fromExact.Title, QStringLiteral("ab"));

        // A LIST chunk may hold other types than INFO. Such a chunk is refused before the record
        // is reset, so the title decoded above is still there.
        QByteArray adtl("adtlINAM\x02\0\0\0a\0", 14);
        TChunk other;
        other.Data = reinterpret_cast<unsigned char*>(adtl.data());
        other.Size = quint32(adtl.size());
        QVERIFY(!TListInfoChunk::DecodeListChunk(other, fromExact));
        QCOMPARE(fromExact.Title, QStringLiteral("ab"));
        delete[] chunk.Data;
    }

    void infoFromFrames()
    {
        // The result follows the encoder's own order, INAM, ITRK, IART, and not the order of the
        // frames. TPE2 supplies IART, and \"3/12\" is cut to \"3\".
        const QList<TFrame> frames = {textFrame("TIT2", QStringLiteral("X")), textFrame("TPE2", QStringLiteral("B")),
                                      textFrame("TRCK", QStringLiteral("3/12"))};
        TChunk chunk;
        QVERIFY(TListInfoChunk::EncodeListChunk(chunk, frames));
        QCOMPARE(chunkBytes(chunk), QByteArray("INFO", 4) + QByteArray("INAM\x02\0\0\0X\0", 10)
                                        + QByteArray("ITRK\x02\0\0\0" "3\0", 10) + QByteArray("IART\x02\0\0\0" "B\0", 10)
                                        + QByteArray("ISFT\x09\0\0\0Tarnwell\0\0", 18));
        TAudioMetatags tags;
        // The way through a record gives another result than the direct one: the track text stays
        // \"3/12\", 4 letters and a zero padded to 6, and TPE2 does not become IART.
        TListInfoChunk::ID3toListSource(tags, frames);
        QVERIFY(TListInfoChunk::EncodeListChunk(chunk, tags));
        const QByteArray viaRecord = chunkBytes(chunk);
        QVERIFY(viaRecord.contains(QByteArray("ITRK\x06\0\0\0" "3/12\0\0", 14)));
        QVERIFY(!viaRecord.contains("IART"));
        delete[] chunk.Data;
        QCOMPARE(TListInfoChunk::FormatFile("RF64", 4), 64);
        QCOMPARE(TListInfoChunk::FormatFile("RIFF", 4), 32);
        // The second argument is the number of bytes available; with 3 the four-letter id cannot
        // be complete, so the answer is 0.
        QCOMPARE(TListInfoChunk::FormatFile("RIFF", 3), 0);
    }

    // ffprobe, which nobody here wrote, reads the INFO fields we write.
    void infoReadByFfprobe()
    {
        TAudioMetatags tags;
        tags.Album = QStringLiteral("Album ä");
        tags.Performer = QStringLiteral("Artist Ж");
        tags.Genre = QStringLiteral("Jazz");
        tags.Comment = QStringLiteral("A comment");
        tags.Title = QStringLiteral("Title ♪");
        tags.TrackNumber = QStringLiteral("7");
        tags.Date = QStringLiteral("2001");
        TChunk chunk;
        QVERIFY(TListInfoChunk::EncodeListChunk(chunk, tags));
        QByteArray list = chunkBytes(chunk);
        delete[] chunk.Data;
        QByteArray wav("WAVE");
        // 16-bit PCM in mono at 8000 Hz: 2 bytes per frame and 8000 * 2 = 16000 bytes per second.
        // The 1600 bytes of silence below last 0.1 s.
        wav += "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
        wav += "LIST" + le32(quint32(list.size())) + list;
        // RIFF chunks start at even offsets. The padding byte is not counted in the chunk size but
        // is in the file, so the reader would miss the data chunk without it.
        if (list.size() % 2)
            wav += '\0';
        wav += "data" + le32(1600) + QByteArray(1600, '\0');
        // wav already begins with WAVE, so its length is exactly what the RIFF size counts: the
        // file without its first 8 bytes.
        const QString path = writeFile(QStringLiteral("info.wav"), "RIFF" + le32(quint32(wav.size())) + wav);

        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                QStringLiteral("format_tags"), QStringLiteral("-of"), QStringLiteral("json"), path});
        // A program that cannot be started skips the test; once it runs, a timeout or a bad exit
        // code is a failure.
        if (!probe.waitForStarted(10000))
            QSKIP("ffprobe is not installed (Debian package ffmpeg)");
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        const QJsonObject found = QJsonDocument::fromJson(probe.readAllStandardOutput())
                                      .object().value(QStringLiteral("format")).toObject()
                                      .value(QStringLiteral("tags")).toObject();
        QCOMPARE(found.value(QStringLiteral("album")).toString(), tags.Album);
        QCOMPARE(found.value(QStringLiteral("artist")).toString(), tags.Performer);
        QCOMPARE(found.value(QStringLiteral("genre")).toString(), tags.Genre);
        QCOMPARE(found.value(QStringLiteral("comment")).toString(), tags.Comment);
        QCOMPARE(found.value(QStringLiteral("title")).toString(), tags.Title);
        QCOMPARE(found.value(QStringLiteral("track")).toString(), tags.TrackNumber);
        QCOMPARE(found.value(QStringLiteral("date")).toString(), tags.Date);
        // This value was not set in the record: it comes from the ISFT entry, which ffprobe shows
        // as encoder.
        QCOMPARE(found.value(QStringLiteral("encoder")).toString(), QStringLiteral("Tarnwell"));
    }

    // ---- CDDB text files ----

    void cddbAlbumTitles_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("performer");
        QTest::addColumn<QString>("album");
        QTest::addColumn<bool>("tpe2");
        QTest::newRow("artist / title") << QByteArray("DTITLE=Artist / Title\n") << "Artist" << "Title" << true;
        // The split is at the first slash, whatever surrounds it, and a further slash is dropped
        // from the album: \"DC / Live\" becomes \"DC  Live\" with two blanks.
        QTest::newRow("AC/DC") << QByteArray("DTITLE=AC/DC / Live\n") << "AC" << "DC  Live" << true;
        QTest::newRow("title only") << QByteArray("DTITLE=Title only\n") << "" << "Title only" << false;
        // With nothing before the slash there is no split, so the whole text is the album and no
        // TPE2 frame is made.
        QTest::newRow("empty performer") << QByteArray("DTITLE= / Title\n") << "" << "/ Title" << false;
        // Repeated DTITLE lines are trimmed and then joined without a blank, which makes \"Long\"
        // and \"Title\" one word.
        QTest::newRow("joined") << QByteArray("DTITLE=Artist / Long\nDTITLE= Title\n") << "Artist" << "LongTitle" << true;
        QTest::newRow("quoted") << QByteArray("DTITLE='Quoted'\n") << "" << "Quoted" << false;
    }
    void cddbAlbumTitles()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, performer);
        QFETCH(QString, album);
        QFETCH(bool, tpe2);
        // Each row has a folder of its own, because ReadMultiCDDB picks up the CDDB files that lie
        // beside the given name. The audio file itself is not created.
        QTemporaryDir folder;
        QFile f(folder.filePath(QStringLiteral("audio0.cddb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# xmcd\n" + lines);
        f.close();
        TStubFileWork w;
        TAudioFileWork::TParams p;
        p.FileName = folder.filePath(QStringLiteral("01 Track.aiff"));
        QVERIFY(w.Create(&p, nullptr));
        QVERIFY(w.ReadMultiCDDB(p.FileName, QString()));
        QList<TDomainAlbumData> albums;
        QVERIFY(w.GetDomainAlbumData(albums));
        QCOMPARE(albums.size(), 1);
        QCOMPARE(albums[0].Performer, performer);
        QCOMPARE(albums[0].Album, album);
        const TFrame* talb = nullptr;
        bool hasTpe2 = false;
        for (const TFrame& frame : w.frames()) {
            if (frame.Id == QLatin1String("TALB"))
                talb = &frame;
            // The text is compared as well, so an empty TPE2 frame would be noticed in the rows
            // that expect none.
            hasTpe2 |= frame.Id == QLatin1String("TPE2") && frame.Text == performer;
        }
        QVERIFY(talb && talb->Text == album);
        QCOMPARE(hasTpe2, tpe2);
    }

    void cddbTracksAndLengths()
    {
        QTemporaryDir folder;
        // Offsets count 75 per second. Track 1 lasts (15000 - 150) / 75 = 198 s; the last track
        // runs to the end of the disc, 400 - 15000 / 75 = 200 s. Titles come in reverse order and
        // one is spread over two lines, so they must be sorted by index and joined.
        const QByteArray reply =
            "# xmcd\n#\n# Track frame offsets:\n#       150\n#\t15000\n#\n# Disc length: 400 seconds\n#\n"
            "DISCID=1a02b403\nDTITLE=Band / Record\nDYEAR='1999'\nDGENRE=Rock\n"
            "TTITLE1=Second\nTTITLE0=Part one\nTTITLE0=part two\nEXTD=\nEXTT0=\nPLAYORDER=\n";
        QFile f(folder.filePath(QStringLiteral("audio0.cddb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(reply);
        f.close();
        // The upper-case name checks that the search ignores case. Its content has gaps: title
        // indexes 0, 1 and 9, and no frame offsets.
        QFile second(folder.filePath(QStringLiteral("AUDIO1.cddb")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write("DTITLE=Other / Entry\nDYEAR=2005\nTTITLE9=Ten\nTTITLE1=Two\nTTITLE0=One\n");
        second.close();
        // Has no DTITLE line and therefore adds no album, which is why two albums are expected
        // from three files.
        QFile noTitle(folder.filePath(QStringLiteral("audio2.cddb")));
        QVERIFY(noTitle.open(QIODevice::WriteOnly));
        noTitle.write("DGENRE=Pop\nEXTD=Mix DYEAR\n");
        noTitle.close();

        TStubFileWork w;
        TAudioFileWork::TParams p;
        p.FileName = folder.filePath(QStringLiteral("track.wav"));
        QVERIFY(w.Create(&p, nullptr));
        w.frames() = {textFrame("TCON", QStringLiteral("From file"))};
        QVERIFY(w.ReadMultiCDDB(p.FileName, QString()));
        QList<TDomainAlbumData> albums;
        QVERIFY(w.GetDomainAlbumData(albums));
        QCOMPARE(albums.size(), 2);
        const TDomainAlbumData& a = albums[0];
        QCOMPARE(a.DiscId, QStringLiteral("1a02b403"));
        QCOMPARE(a.Year, QStringLiteral("1999"));
        QCOMPARE(a.Genre, QStringLiteral("Rock"));
        QCOMPARE(a.Tracks.size(), 2);
        QCOMPARE(a.Tracks[0].TrackNumber, QStringLiteral("1/2"));
        QCOMPARE(a.Tracks[0].Title, QStringLiteral("Part onepart two"));
        QCOMPARE(a.Tracks[0].Duration, 198.0f);
        QCOMPARE(a.Tracks[1].TrackNumber, QStringLiteral("2/2"));
        QCOMPARE(a.Tracks[1].Duration, 200.0f);
        const TDomainAlbumData& b = albums[1];
        QCOMPARE(b.Album, QStringLiteral("Entry"));
        QCOMPARE(b.Tracks.size(), 3);
        QCOMPARE(b.Tracks[0].TrackNumber, QStringLiteral("1/3"));
        QCOMPARE(b.Tracks[1].TrackNumber, QStringLiteral("2/3"));
        // The index counts from 0, so TTITLE9 is track 10. The part after the slash is the number
        // of titles found, 3, and not the highest track number.
        QCOMPARE(b.Tracks[2].TrackNumber, QStringLiteral("10/3"));
        // Without offsets and disc length there is nothing to compute a duration from, and -1
        // marks it as unknown.
        QCOMPARE(b.Tracks[2].Duration, -1.0f);

        // Frames only added, first file first; the file's own TCON wins.
        QHash<QString, QString> frames;
        for (const TFrame& frame : w.frames()) {
            // Both albums offer the same ids, so a second frame with an id already present would
            // show up here.
            QVERIFY2(!frames.contains(frame.Id), qPrintable(frame.Id));
            frames.insert(frame.Id, frame.Text);
        }
        QCOMPARE(frames.value(QStringLiteral("TCON")), QStringLiteral("From file"));
        QCOMPARE(frames.value(QStringLiteral("TYER")), QStringLiteral("1999"));
        QCOMPARE(frames.value(QStringLiteral("TALB")), QStringLiteral("Record"));
        QCOMPARE(frames.value(QStringLiteral("TPE2")), QStringLiteral("Band"));
    }

    void cddbKeyInsideOtherLine()
    {
        QTemporaryDir folder;
        QFile f(folder.filePath(QStringLiteral("audio0.cddb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("EXTD=Mix DYEAR\nDTITLE=X\n");
        f.close();
        TStubFileWork w;
        TAudioFileWork::TParams p;
        // The file is named directly, so this test does not depend on the folder search.
        p.CDDBFile = f.fileName();
        QVERIFY(w.Create(&p, nullptr));
        w.ReadCDDBMetatags(QString());
        QCOMPARE(w.albums().size(), 1);
        QCOMPARE(w.albums()[0].Year, QStringLiteral("EXTDMix"));
        // value(0) gives a default frame for an empty list, so a missing frame fails the
        // comparison instead of reading out of range.
        QCOMPARE(w.frames().value(0).Id, QStringLiteral("TYER"));
        QCOMPARE(w.frames().value(0).Text, QStringLiteral("EXTDMix"));
        QCOMPARE(w.albums()[0].Tracks.size(), 0);

        int index = 0;
        // The digits after TTITLE go into index, here 12, and the quotes around the title are
        // removed.
        QCOMPARE(TAudioFileWork::ParseFileInfoTTitleStr(QStringLiteral("TTITLE12='Quoted'"), index), QStringLiteral("Quoted"));
        QCOMPARE(index, 12);
        // Without digits the line is not a track title: the text is empty and index is set to -1,
        // so the 12 from the call before does not remain.
        QVERIFY(TAudioFileWork::ParseFileInfoTTitleStr(QStringLiteral("TTITLE=x"), index).isEmpty());
        QCOMPARE(index, -1);
        QVERIFY(TAudioFileWork::ParseFileInfoTTitleStr(QStringLiteral("TTITLEa=x"), index).isEmpty());
        // The key alone is not enough; without an equals sign the line has no value.
        QVERIFY(TAudioFileWork::ParseFileInfoStr(QStringLiteral("DYEAR 1999"), QStringLiteral("DYEAR")).isEmpty());
    }

    void cddbEmptyFolderAndListFrames()
    {
        QTemporaryDir folder;
        TStubFileWork w;
        TAudioFileWork::TParams p;
        p.FileName = folder.filePath(QStringLiteral("a.wav"));
        QVERIFY(w.Create(&p, nullptr));
        // Finding no CDDB file is not a failure: the call returns true and leaves albums and
        // frames empty.
        QVERIFY(w.ReadMultiCDDB(p.FileName, QString()));
        QVERIFY(w.albums().isEmpty() && w.frames().isEmpty());

        TAudioMetatags tags;
        tags.Album = QStringLiteral(" Album ");
        tags.Title = QStringLiteral("Title");
        tags.Isrc = QStringLiteral("ISRC1");
        tags.Date = QStringLiteral("no frame");
        tags.Comment = QStringLiteral("no frame");
        tags.EncodedBy = QStringLiteral("Enc");
        // The frame put in here must be gone afterwards, since the list is rebuilt and not
        // extended.
        QList<TFrame> frames = {textFrame("XXXX", QStringLiteral("cleared"))};
        QVERIFY(w.CopyChunkListDataToID3(frames, tags));
        // Six fields are set but only Album, Title, Isrc and EncodedBy lead to a frame, in this
        // order and with trimmed text; Date and Comment do not.
        QCOMPARE(frames.size(), 4);
        QCOMPARE(frames[0].Id, QStringLiteral("TALB"));
        QCOMPARE(frames[0].Text, QStringLiteral("Album"));
        QCOMPARE(frames[1].Id, QStringLiteral("TIT2"));
        QCOMPARE(frames[2].Id, QStringLiteral("TSRC"));
        QCOMPARE(frames[3].Id, QStringLiteral("TENC"));
        QCOMPARE(int(frames[3].TextEncoding), 3);
    }
};

// A guiless main is enough because the pictures are QImage, which unlike QPixmap needs no GUI
// application. The moc file is included below since the class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestTags)
#include "tst_containers_tags.moc"
