// FLAC tags as frames: files tagged by metaflac read into the frames the
// comment names stand for; what we write is read back by metaflac and by
// mutagen (names, values and order of the comments; every picture's fields,
// its data decoded by ImageMagick), and after every write flac -t passes,
// exactly one block is flagged last and the audio and STREAMINFO are the
// original's. Failed writes leave the file byte for byte.

#include "containers/tflacblock.h"
#include "containers/tflacmetadatafileaccess.h"

#include "judges.h"
#include "testfiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using TFrame = TId3FrameDecoded;

namespace {

// Set as the product host in initTestCase, so the product comment expected after a write can be
// spelled out in full: "COMMENT=Tarnwell ( guide.example.org )".
const char kHost[] = "guide.example.org";
// Hexadecimal parts joined by "+": the track count 3, three track starts, then the lead-out. The
// digits are upper case here on purpose, while McdiToCdtoc gives lower case, so comparisons after
// a round trip expect "3+96+4b66+9a3f+d3c7".
const char kCdtoc[] = "3+96+4B66+9A3F+D3C7";

// Only runs the tool. Callers that depend on the outcome test the returned run themselves, mostly
// through JUDGE_VERIFY.
judges::TRun Metaflac(const QStringList& args)
{
    return judges::Run(QStringLiteral("metaflac"), args);
}

// A short stereo FLAC file made by sox and flac (no padding unless asked).
bool MakeFlac(const QString& path, const QStringList& flacOptions = {QStringLiteral("--no-padding")})
{
    // The intermediate WAV sits beside the target, so it lands in the same temporary folder.
    const QString wav = path + QStringLiteral(".wav");
    // 0.2 seconds at 44100 Hz is 8820 samples per channel: enough for flac to encode and check,
    // yet quick to make again for each data row.
    const judges::TRun sox = judges::Run(
        QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("2"),
                                wav, QStringLiteral("synth"), QStringLiteral("0.2"), QStringLiteral("sine"),
                                QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5")});
    if (!sox)
        return false;
    // -f lets flac overwrite an existing target. Several tests use one file name for all their
    // data rows, and each row must start from a freshly encoded file without the tags of the row
    // before.
    const judges::TRun flac = judges::Run(QStringLiteral("flac"), QStringList{QStringLiteral("-s"), QStringLiteral("-f")}
                                                                      + flacOptions
                                                                      + QStringList{wav, QStringLiteral("-o"), path});
    // The WAV goes whether or not flac succeeded; the result is taken from the finished run
    // afterwards.
    QFile::remove(wav);
    return flac.Ok();
}

// A picture file of the size, in the format ("PNG", "JPG").
bool MakePicture(const QString& path, int width, int height, const char* format, QColor colour = Qt::darkCyan)
{
    // RGB32 has four bytes per pixel and no transparency. writePictures expects a depth of 32 for
    // pictures made here.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    // Only the top left quarter turns yellow. In a 40 x 30 picture that is x below 20 and y below
    // 15, which leaves the pixel (30, 20) that readPictures probes in the fill colour.
    p.fillRect(0, 0, width / 2, height / 2, Qt::yellow);
    // The painter must let go of the image before it is saved.
    p.end();
    return image.save(path, format);
}

// The comments as metaflac exports them, without the vendor string.
QStringList ExportTags(const QString& path)
{
    const judges::TRun run = Metaflac({QStringLiteral("--export-tags-to=-"), path});
    // A failed run comes back as a one-entry list with the run's text, so the caller's comparison
    // fails and shows that text instead of an empty list.
    if (!run)
        return {run.Text()};
    // One line is one comment, so a value with a line break in it would come out as two entries.
    // Skipping empty parts drops the one after the final newline.
    return QString::fromUtf8(run.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The full listing of all metadata blocks. Tests search it for fixed phrases such as "is last:
// true" or "type: 1 (PADDING)", so they depend on metaflac's wording.
QString List(const QString& path)
{
    return Metaflac({QStringLiteral("--list"), path}).Text();
}

// mutagen's view of the file (judge_flactags.py).
QJsonObject Mutagen(const QString& path)
{
    const judges::TRun run = judges::RunPythonScript(QStringLiteral("tests/containers/judge_flactags.py"), {path});
    // When the script fails, the reason goes to the log and an empty object is returned. Lookups
    // in it then give empty arrays and zeros, so callers that expect comments or a number of
    // pictures still fail.
    if (!run) {
        qWarning("%s", qPrintable(run.Failure()));
        return {};
    }
    return QJsonDocument::fromJson(run.Out).object();
}

// Turns mutagen's [name, value] pairs into "NAME=value" in file order. Only the name is put in
// upper case: ["title", "a=b"] becomes "TITLE=a=b". Expected lists must therefore have upper-case
// names too, which numbering() sees to by converting its own.
QStringList MutagenComments(const QJsonObject& tags)
{
    QStringList out;
    for (const QJsonValue& pair : tags.value(QStringLiteral("comments")).toArray())
        out << pair.toArray().at(0).toString().toUpper() + QLatin1Char('=') + pair.toArray().at(1).toString();
    return out;
}

// ImageMagick's "format width height" of picture bytes.
QString Identify(const QByteArray& bytes)
{
    // The lone "-" makes identify read the picture from standard input, which Feed supplies, so
    // picture bytes taken from mutagen's output need no file of their own.
    return judges::Run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"),
                                                    QStringLiteral("-")},
                       judges::TOptions().Feed(bytes))
        .Text();
}

// Hashes the bare samples. Raw output carries no header, and byte order and sign are fixed, so the
// hash depends on the audio alone and not on the tags or the machine. If decoding fails, the run's
// text takes the place of the hash.
QString DecodedMd5(const QString& path)
{
    const judges::TRun run = judges::Run(QStringLiteral("flac"),
                                         {QStringLiteral("-d"), QStringLiteral("-c"), QStringLiteral("-s"),
                                          QStringLiteral("--force-raw-format"), QStringLiteral("--endian=little"),
                                          QStringLiteral("--sign=signed"), path});
    if (!run)
        return run.Text();
    return QString::fromLatin1(QCryptographicHash::hash(run.Out, QCryptographicHash::Md5).toHex());
}

// Limited to the one block, because the rest of the listing is expected to change when tags are
// written.
QString StreamInfo(const QString& path)
{
    return Metaflac({QStringLiteral("--list"), QStringLiteral("--block-type=STREAMINFO"), path}).Text();
}

// What a write must keep of the file: decoded audio and STREAMINFO.
struct TOriginal
{
    QString AudioMd5;
    QString StreamInfo;
};

// Call it after metaflac has prepared the file and before the write under test. The result is what
// VerifyIntact compares with later.
TOriginal Remember(const QString& path)
{
    return {DecodedMd5(path), StreamInfo(path)};
}

// Checks that every write must pass; fails the calling test.
void VerifyIntact(const QString& path, const TOriginal& original)
{
    // flac -t decodes the whole file and checks it against the MD5 stored in STREAMINFO. A failing
    // check here returns from this helper only: the test is marked as failed, but the calling
    // function runs on.
    JUDGE_VERIFY(judges::Run(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), path}));
    const QString list = List(path);
    // No block flagged last would let a reader run on into the audio, and a flag set too early
    // would hide the blocks behind it.
    QCOMPARE(list.count(QStringLiteral("is last: true")), 1);
    QCOMPARE(DecodedMd5(path), original.AudioMd5);
    QCOMPARE(StreamInfo(path), original.StreamInfo);
}

// The default limits of -1 leave pictures as they are, 0 re-encodes without scaling and a positive
// limit scales down; writeScaledPictures has a row for each.
TFLACMetadataFileAccess::TParams Params(const QString& path, int maxWidth = -1, int maxHeight = -1)
{
    TFLACMetadataFileAccess::TParams p;
    p.FileName = path;
    p.MtDataArtworkMaxWidth = maxWidth;
    p.MtDataArtworkMaxHeight = maxHeight;
    return p;
}

// Uses a new accessor for each call, because a bound one refuses a second Create. If binding
// fails, ReadMetadata is not reached and the caller's frames stay as they were passed in.
bool Read(const QString& path, QList<TFrame>& frames)
{
    TFLACMetadataFileAccess access;
    TFLACMetadataFileAccess::TParams p = Params(path);
    return access.Create(p) && access.ReadMetadata(frames);
}

// Counterpart of Read, also with an accessor of its own. False can mean either that binding failed
// or that the write did; the failure tests do not tell these apart.
bool Write(const QString& path, const QList<TFrame>& frames, int maxWidth = -1, int maxHeight = -1)
{
    TFLACMetadataFileAccess access;
    TFLACMetadataFileAccess::TParams p = Params(path, maxWidth, maxHeight);
    return access.Create(p) && access.WriteMetadata(frames);
}

// The text goes in exactly as given, with outer spaces, so tests can see where the conversion
// trims.
TFrame Text(const char* id, const QString& text, const QString& description = QString())
{
    TFrame f;
    f.Id = QLatin1String(id);
    f.Text = text;
    f.Description = description;
    return f;
}

// The frame owns its buffer, so the bytes are copied in. The copy happens only when CreateBinBuff
// succeeded; otherwise the frame keeps its id and no data.
TFrame Bytes(const char* id, const QByteArray& bytes)
{
    TFrame f;
    f.Id = QLatin1String(id);
    if (f.CreateBinBuff(static_cast<int>(bytes.size())))
        std::memcpy(f.Data, bytes.constData(), static_cast<size_t>(bytes.size()));
    return f;
}

// Sets no width or height. The 40 x 30 that writePictures expects in the file therefore has to be
// found from the picture data during the write.
TFrame Picture(const QString& file, const QString& mime, char type)
{
    TFrame f = Bytes("APIC", testfiles::ReadBytes(file));
    f.MIME = mime;
    f.PictureType = type;
    return f;
}

// "ID|description|text", or "ID|description|hex" for byte frames, or
// "APIC|type|mime|width x height".
QStringList Describe(const QList<TFrame>& frames)
{
    QStringList out;
    for (const TFrame& f : frames) {
        // The type is a char and is cast to int, because QString::arg would otherwise insert it as
        // a character: type 3 must show as "3" and not as a control character.
        if (f.Id == QLatin1String("APIC"))
            out << QStringLiteral("APIC|%1|%2|%3x%4").arg(int(f.PictureType)).arg(f.MIME).arg(f.PictureWidth)
                       .arg(f.PictureHeight);
        else if (f.Id == QLatin1String("MCDI"))
            out << QStringLiteral("MCDI||") + QString::fromLatin1(f.PayloadBytes().toHex());
        else
            out << f.Id + QLatin1Char('|') + f.Description + QLatin1Char('|') + f.Text;
    }
    return out;
}

// The MCDI bytes of kCdtoc, written out field by field.
QByteArray ExpectedMcdi()
{
    QByteArray b;
    // Both lambdas write the low byte first, whatever the machine's own byte order: le16(34)
    // appends 22 00 in hex.
    const auto le16 = [&b](quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&b](qint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((quint32(v) >> (8 * i)) & 0xFF));
    };
    // The length counts what follows it: two bytes for the first and last track plus four
    // descriptors of eight bytes, 2 + 32 = 34. The whole buffer is 36 bytes.
    le16(34);
    b.append(char(1)).append(char(3));
    // Each start is the string's part less 150, the two seconds of 75 frames that CDTOC addresses
    // include. 0x96 is 150 and gives 0; 0x4B66 is 19302 and gives 19152; 0x9A3F gives 39337. The
    // fourth row holds the string's last part, the lead-out, 54065.
    const struct { int track; qint32 start; } rows[] = {
        {1, 0x96 - 150}, {2, 0x4B66 - 150}, {3, 0x9A3F - 150}, {0xA2, 0xD3C7 - 150}};
    for (const auto& r : rows) {
        // Eight bytes for each descriptor: four single bytes with the track number in third place,
        // then the start as a 32-bit number.
        b.append(char(0)).append(char(0x10)).append(char(r.track)).append(char(0));
        le32(r.start);
    }
    return b;
}

} // namespace

// Each test slot takes its rows from the slot of the same name ending in _data, if there is one.
// Shared between tests are the temporary folder, the two PNG files made in initTestCase and the
// product host, which is static in the accessor class. Tests build their own FLAC file with
// MakeFlac, so they do not depend on each other's order, provided a test that changes the host
// puts it back.
class TestFlacTags : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mPng;        // 40 x 30 PNG
    QString mBigPng;     // 1000 x 1000 PNG

private slots:
    void initTestCase()
    {
        // Names the programs the helpers start, ahead of any test that relies on them. Python
        // stands for the mutagen script.
        JUDGES_REQUIRE("sox", "flac", "metaflac", "identify", judges::Python());
        mPng = mDir.filePath(QStringLiteral("small.png"));
        mBigPng = mDir.filePath(QStringLiteral("big.png"));
        QVERIFY(MakePicture(mPng, 40, 30, "PNG"));
        // Larger in both directions than the limit of 500 used later, so scaling has something to
        // do.
        QVERIFY(MakePicture(mBigPng, 1000, 1000, "PNG", Qt::darkRed));
        // The setting is static and so holds for accessors created later in all the tests, not for
        // a single object.
        TFLACMetadataFileAccess::SetProductHostForTests(QString::fromLatin1(kHost));
    }

    void cleanupTestCase()
    {
        // nullopt takes the override away. An empty string would not do: that is itself an
        // override, and productCommentWithoutHost uses it to suppress the comment.
        TFLACMetadataFileAccess::SetProductHostForTests(std::nullopt);
    }

    // ---- the pure parts ----

    void cdtoc_data()
    {
        // An empty expected value means that the string must be rejected as a whole; no row
        // expects a partly filled table.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("mcdi");
        QTest::newRow("four descriptors") << QString::fromLatin1(kCdtoc) << ExpectedMcdi();
        QTest::newRow("spaces around") << QStringLiteral("  3+96+4b66+9a3f+d3c7 ") << ExpectedMcdi();
        // A count of 3 needs five parts: the count, three track starts and the lead-out. Here
        // there are only four.
        QTest::newRow("fewer than n + 2 parts") << QStringLiteral("3+96+4B66+D3C7") << QByteArray();
        QTest::newRow("bad track part") << QStringLiteral("3+96+zz+9A3F+D3C7") << QByteArray();
        // Splitting still gives five parts, one of them empty, so the check on the number of parts
        // passes and the part itself has to be refused.
        QTest::newRow("empty track part") << QStringLiteral("3+96++9A3F+D3C7") << QByteArray();
        QTest::newRow("bad lead-out") << QStringLiteral("3+96+4B66+9A3F+xyz") << QByteArray();
        QTest::newRow("bad count") << QStringLiteral("q+96+4B66+9A3F+D3C7") << QByteArray();
        // Forty bits of ones do not fit a 32-bit int. The conversion has to fail rather than wrap
        // to some small count that the three parts might satisfy.
        QTest::newRow("count beyond int") << QStringLiteral("FFFFFFFFFF+96+D3C7") << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void cdtoc()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, mcdi);
        // Compared as hex, so a mismatch prints readable bytes.
        QCOMPARE(TFLACMetadataFileAccess::CdtocToMcdi(value).toHex(), mcdi.toHex());
        // Only good strings are converted back. The result is the same for both good rows, because
        // spaces and letter case are lost on the way through the bytes.
        if (!mcdi.isEmpty())
            QCOMPARE(TFLACMetadataFileAccess::McdiToCdtoc(mcdi), QStringLiteral("3+96+4b66+9a3f+d3c7"));
    }

    void mcdiTooShort()
    {
        // The smallest usable table is 20 bytes: four of header and two descriptors of eight, one
        // track and the lead-out. 19 bytes are one short and give an empty string.
        QCOMPARE(TFLACMetadataFileAccess::McdiToCdtoc(ExpectedMcdi().left(19)), QString());
        // The header still claims 34 bytes and last track 3, yet the answer has one track. The
        // count thus comes from the descriptors present: the first gives 0 + 150 = 0x96, and the
        // second, 19152 + 150 = 0x4b66, ends up in the lead-out's place.
        QCOMPARE(TFLACMetadataFileAccess::McdiToCdtoc(ExpectedMcdi().left(20)), QStringLiteral("1+96+4b66"));
    }

    void splitComment_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "TITLE=x" << true << "TITLE" << "x";
        // The split is at the first "=", so later ones belong to the value.
        QTest::newRow("= in the value") << "TITLE=a=b" << true << "TITLE" << "a=b";
        QTest::newRow("empty value") << "ALBUM=" << true << "ALBUM" << "";
        QTest::newRow("no =") << "TITLE" << false << "" << "";
        // An empty name still counts as split; only a missing "=" makes the call fail.
        QTest::newRow("empty name") << "=x" << true << "" << "x";
    }
    void splitComment()
    {
        QFETCH(QString, entry);
        QFETCH(bool, ok);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QString n;
        QString v;
        QCOMPARE(TFLACMetadataFileAccess::SplitComment(entry, n, v), ok);
        // What a failed call leaves in the two strings is not tested, so callers should not rely
        // on it.
        if (ok) {
            QCOMPARE(n, name);
            QCOMPARE(v, value);
        }
    }

    void readingNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("frame");   // "id|description", empty: not read
        // Names match in any letter case, as "title" and "TrackNumber" show, but the spelling must
        // be complete: "ALBUM ARTIST" is read and "ALBUMARTIST" is not. Several names may lead to
        // one frame, as PUBLISHER and ORGANIZATION do; which of them wins in a file is a matter
        // for read().
        const char* rows[][2] = {
            {"ALBUM", "TALB|"},          {"title", "TIT2|"},         {"TrackNumber", "TRCK|"},
            {"ORGANIZATION", "TPUB|"},   {"PUBLISHER", "TPUB|"},     {"GENRE", "TCON|"},
            {"DATE", "TYER|"},           {"COMPOSER", "TCOM|"},      {"ARTIST", "TPE1|"},
            {"PERFORMER", "TPE1|"},      {"ALBUM ARTIST", "TPE2|"},  {"COMMENT", "COMM|"},
            {"UPC", "COMM|UPC"},         {"DESCRIPTION", "COMM|Description"},
            {"CATALOG #", "COMM|Catalog Number"}, {"CDTOC", "MCDI|"},
            {"DiscNumber", "TPOS|"},     {"ISRC", ""},               {"ENCODED-BY", ""},
            {"ALBUMARTIST", ""},         {"REPLAYGAIN_TRACK_GAIN", ""},
            // The counts are no frames of their own: they join TRCK and TPOS.
            {"TRACKTOTAL", ""},          {"DISCTOTAL", ""},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }
    void readingNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, frame);
        QString id;
        QString description;
        const bool ok = TFLACMetadataFileAccess::ReadingFrame(name, id, description);
        // A refused name becomes an empty string, which cannot be mistaken for a match: an
        // accepted one has at least the bar, as in "TALB|".
        QCOMPARE(ok ? id + QLatin1Char('|') + description : QString(), frame);
    }

    void id3ToComment_data()
    {
        QTest::addColumn<QList<TFrame>>("frames");
        QTest::addColumn<QStringList>("comments");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QStringList>("left");   // ids left in the frame list
        // Shortens the rows. Id and text come first, and the description may be left out because
        // COMM is the only frame here that uses it.
        const auto t = [](const char* id, const char* text, const char* d = "") {
            return Text(id, QString::fromUtf8(text), QString::fromUtf8(d));
        };
        // One comment for each frame except TRCK, whose "3/9" splits into TRACKNUMBER and
        // TRACKTOTAL. The frame text " a " has to arrive as "a", so the conversion trims.
        const QStringList plain{"ALBUM=a", "TITLE=b", "TRACKNUMBER=3", "TRACKTOTAL=9", "ORGANIZATION=o", "GENRE=g",
                                "DATE=2001", "COMPOSER=c", "ALBUM ARTIST=aa", "ISRC=XY"};
        // The counter is the length of each comment plus one: "ALBUM=a" has 7 characters and adds
        // 8. padding() relies on the same sum for the size it expects.
        int plainCount = 0;
        for (const QString& s : plain)
            plainCount += int(s.size()) + 1;
        QTest::newRow("text frames")
            << QList<TFrame>{t("TALB", " a "), t("TIT2", "b"), t("TRCK", "3/9"), t("TPUB", "o"), t("TCON", "g"),
                             t("TYER", "2001"), t("TCOM", "c"), t("TPE2", "aa"), t("TSRC", "XY")}
            << plain << plainCount << QStringList();
        // One TPE1 frame yields two comments, PERFORMER first. "PERFORMER=p" is 11 + 1 and
        // "ARTIST=p" is 8 + 1, hence 12 + 9.
        QTest::newRow("TPE1 twice over")
            << QList<TFrame>{t("TPE1", "p")} << QStringList{"PERFORMER=p", "ARTIST=p"} << 12 + 9 << QStringList();
        QTest::newRow("empty text") << QList<TFrame>{t("TALB", "")} << QStringList{"ALBUM="} << 7 << QStringList();
        // An empty side of the slash gives no comment: "/12" yields only the total and "4/" only
        // the number. A wholly empty text still yields "DISCNUMBER=". Spaces around both numbers
        // are dropped.
        QTest::newRow("numbers and counts")
            << QList<TFrame>{t("TPOS", " 1 / 2 "), t("TRCK", "/12"), t("TRCK", "4/"), t("TPOS", "")}
            << QStringList{"DISCNUMBER=1", "DISCTOTAL=2", "TRACKTOTAL=12", "TRACKNUMBER=4", "DISCNUMBER="}
            << 13 + 12 + 14 + 14 + 12 << QStringList();
        // The descriptions that reading assigns (UPC, Description, Catalog Number) turn back into
        // their own names. Any other description moves into the value, as in "note: y", and one
        // made of spaces counts as none.
        QTest::newRow("comments")
            << QList<TFrame>{t("COMM", "x"), t("COMM", "y", "note"), t("COMM", "y", "  "), t("COMM", "1", "UPC"),
                             t("COMM", "d", "Description"), t("COMM", "c", "Catalog Number")}
            << QStringList{"COMMENT=x", "COMMENT=note: y", "COMMENT=y", "UPC=1", "DESCRIPTION=d", "CATALOG #=c"}
            << 10 + 16 + 10 + 6 + 14 + 12 << QStringList();
        // "CDTOC=" has 6 characters and the string 19, so with the extra one the counter is 26.
        QTest::newRow("MCDI") << QList<TFrame>{Bytes("MCDI", ExpectedMcdi())}
                              << QStringList{"CDTOC=3+96+4b66+9a3f+d3c7"} << 26 << QStringList();
        // 19 bytes cannot be converted. The frame yields no comment and adds nothing to the
        // counter, but it still leaves the list and the call succeeds.
        QTest::newRow("short MCDI") << QList<TFrame>{Bytes("MCDI", QByteArray(19, '\1'))} << QStringList() << 0
                                    << QStringList();
        // Pictures count their plain bytes, 100 + 7 = 107, without the extra one; "TITLE=b" adds 7
        // + 1. TXXX and WXXX have no comment name and vanish without being counted.
        QTest::newRow("pictures stay, others go")
            << QList<TFrame>{t("TXXX", "x"), Bytes("APIC", QByteArray(100, 'p')), t("TIT2", "b"),
                             Bytes("APIC", QByteArray(7, 'q')), t("WXXX", "u")}
            << QStringList{"TITLE=b"} << 107 + 8 << QStringList{"APIC", "APIC"};
    }
    void id3ToComment()
    {
        QFETCH(QList<TFrame>, frames);
        QFETCH(QStringList, comments);
        QFETCH(int, counter);
        QFETCH(QStringList, left);
        int count = 0;
        QList<QString> out;
        // The call takes frames out of the list it is given, so pass a copy when the frames are
        // needed later.
        QVERIFY(TFLACMetadataFileAccess::ID3toFLAComment(count, out, frames));
        QCOMPARE(QStringList(out), comments);
        QCOMPARE(count, counter);
        QStringList ids;
        for (const TFrame& f : frames)
            ids << f.Id;
        // The pictures left over must keep their order, since they go into blocks of their own and
        // not into the comments.
        QCOMPARE(ids, left);
    }

    void presentDuplicated_data()
    {
        QTest::addColumn<QList<TFrame>>("frames");
        QTest::addColumn<TFrame>("frame");
        QTest::addColumn<bool>("duplicate");
        // Copies keep a picture's type only with its bytes.
        TFrame cover = Bytes("APIC", QByteArray("png"));
        cover.PictureType = 3;
        TFrame back = Bytes("APIC", QByteArray("png"));
        back.PictureType = 4;
        TFrame other = Bytes("APIC", QByteArray("png"));
        TFrame lowerCover = Bytes("apic", QByteArray("png"));
        lowerCover.PictureType = 3;
        // A frame without id is reported as a duplicate even against an empty list, which keeps it
        // from being added.
        QTest::newRow("empty id") << QList<TFrame>{} << Text("", "x") << true;
        QTest::newRow("empty list") << QList<TFrame>{} << Text("TIT2", "x") << false;
        QTest::newRow("same id") << QList<TFrame>{Text("TIT2", "a")} << Text("TIT2", "b") << true;
        // Ids are compared with their letter case here, unlike comment names and unlike the "apic"
        // entry further down.
        QTest::newRow("id compared exactly") << QList<TFrame>{Text("tit2", "a")} << Text("TIT2", "b") << false;
        QTest::newRow("other id") << QList<TFrame>{Text("TALB", "a")} << Text("TIT2", "b") << false;
        QTest::newRow("picture of the type") << QList<TFrame>{cover} << cover << true;
        QTest::newRow("picture of another type") << QList<TFrame>{cover} << back << false;
        QTest::newRow("lower-case apic entry") << QList<TFrame>{lowerCover} << cover << true;
        // Pictures are compared by type whatever the frame's id.
        QTest::newRow("text frame against a picture of type 0")
            << QList<TFrame>{other} << Text("TIT2", "b") << true;
        QTest::newRow("text frame against a picture of another type")
            << QList<TFrame>{back, Text("TALB", "a")} << Text("TIT2", "b") << false;
    }
    void presentDuplicated()
    {
        QFETCH(QList<TFrame>, frames);
        QFETCH(TFrame, frame);
        QFETCH(bool, duplicate);
        // Static in the base class, so no file or accessor is needed.
        QCOMPARE(TMetadataFileAccess::PresentDuplicatedMetadata(frames, frame), duplicate);
    }

    void blockHolder()
    {
        TFLACBlock holder;
        // FLAC's block types run from 0 to 7, so 8 is refused. The holder stays empty, and the
        // next Create can fill it.
        QCOMPARE(holder.Create(static_cast<FLAC__MetadataType>(8)), nullptr);
        FLAC::Metadata::Prototype* padding = holder.Create(FLAC__METADATA_TYPE_PADDING);
        QVERIFY(padding != nullptr);
        QCOMPARE(holder.Type(), FLAC__METADATA_TYPE_PADDING);
        // A full holder keeps its block.
        QCOMPARE(holder.Create(FLAC__METADATA_TYPE_PICTURE), padding);
        QVERIFY(holder.Destroy());
        QCOMPARE(holder.Block(), nullptr);
        QCOMPARE(holder.Type(), FLAC__METADATA_TYPE_UNDEFINED);
        // Destroy has to come before the next round. Without it Create would hand back the old
        // block, and the types after the first would pass untested.
        for (int type = 0; type <= 7; ++type) {
            QVERIFY(holder.Create(static_cast<FLAC__MetadataType>(type)) != nullptr);
            QVERIFY(holder.Destroy());
        }
    }

    // ---- reading files metaflac tagged ----

    void read_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("frames");
        // Both names map to TPE1, and the one that comes first in the file wins; the row below
        // swaps them.
        QTest::newRow("artist then performer") << QStringList{"ARTIST=A", "PERFORMER=B"} << QStringList{"TPE1||A"};
        QTest::newRow("performer then artist") << QStringList{"PERFORMER=B", "ARTIST=A"} << QStringList{"TPE1||B"};
        // COMMENT is exempt from the rule that the first of a kind wins: both are kept, although
        // their id and description are equal.
        QTest::newRow("two comments") << QStringList{"COMMENT=x", "COMMENT=y"}
                                      << QStringList{"COMM||x", "COMM||y"};
        QTest::newRow("named comments") << QStringList{"UPC=123", "DESCRIPTION=d", "CATALOG #=C1"}
                                        << QStringList{"COMM|UPC|123", "COMM|Description|d",
                                                       "COMM|Catalog Number|C1"};
        QTest::newRow("unknown names") << QStringList{"REPLAYGAIN_TRACK_GAIN=-3 dB", "ISRC=X", "ENCODED-BY=e"}
                                       << QStringList();
        QTest::newRow("= in the value") << QStringList{"TITLE=a=b"} << QStringList{"TIT2||a=b"};
        // ORGANIZATION and PUBLISHER share TPUB, so "P" is dropped. The spaces in " Al " survive
        // reading; they are trimmed only when frames are turned into comments.
        QTest::newRow("names in any case, values untrimmed")
            << QStringList{"album= Al ", "Genre=Jazz", "organization=O", "publisher=P", "ALBUM ARTIST=AA",
                           "Date=1999", "composer=C", "TrackNumber=2/9", "title=T"}
            << QStringList{"TALB|| Al ", "TCON||Jazz", "TPUB||O", "TPE2||AA", "TYER||1999", "TCOM||C",
                           "TRCK||2/9", "TIT2||T"};
        QTest::newRow("UTF-8") << QStringList{QStringLiteral("TITLE=Grüße ♫")}
                               << QStringList{QStringLiteral("TIT2||Grüße ♫")};
        QTest::newRow("CDTOC") << QStringList{QStringLiteral("CDTOC=") + kCdtoc}
                               << QStringList{QStringLiteral("MCDI||") + QString::fromLatin1(ExpectedMcdi().toHex())};
        // A CDTOC that cannot be converted gives no frame at all, and the read as a whole still
        // succeeds.
        QTest::newRow("CDTOC too short") << QStringList{"CDTOC=3+96+4B66+D3C7"} << QStringList();
        QTest::newRow("CDTOC with a bad part") << QStringList{"CDTOC=3+96+zz+9A3F+D3C7"} << QStringList();
    }
    void read()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, frames);
        const QString flac = mDir.filePath(QStringLiteral("read.flac"));
        QVERIFY(MakeFlac(flac));
        QStringList args;
        // metaflac adds a comment for each --set-tag and does not replace one of the same name, so
        // the rows can hold repeated names in a chosen order.
        for (const QString& tag : tags)
            args << QStringLiteral("--set-tag=") + tag;
        JUDGE_VERIFY(Metaflac(args << flac));
        // The leftover frame must be gone afterwards: a successful read replaces the list and does
        // not append to it.
        QList<TFrame> read{Text("TXXX", "stale")};
        QVERIFY(Read(flac, read));
        QCOMPARE(Describe(read), frames);
    }

    void readPictures()
    {
        const QString flac = mDir.filePath(QStringLiteral("pictures.flac"));
        const QString jpg = mDir.filePath(QStringLiteral("back.jpg"));
        QVERIFY(MakePicture(jpg, 64, 48, "JPG"));
        QVERIFY(MakeFlac(flac));
        // The fields between the bars are type, MIME type, description and dimensions. Those left
        // empty are worked out by metaflac from the picture file.
        JUDGE_VERIFY(Metaflac({QStringLiteral("--set-tag=TITLE=t"),
                               QStringLiteral("--import-picture-from=3||front||") + mPng,
                               QStringLiteral("--import-picture-from=3||second front||") + mBigPng,
                               QStringLiteral("--import-picture-from=4||back||") + jpg, flac}));
        QList<TFrame> frames;
        QVERIFY(Read(flac, frames));
        // Two blocks of one type: the first wins.
        QCOMPARE(Describe(frames), (QStringList{"TIT2||t", "APIC|3|image/png|40x30", "APIC|4|image/jpeg|64x48"}));
        QImage image;
        QString format;
        char type = 0;
        // frames[1] is the 40 x 30 PNG. It also has to decode into an image, not just carry the
        // right numbers.
        QVERIFY(frames[1].GetPixmap(image, format, type));
        QCOMPARE(image.size(), QSize(40, 30));
        // PNG is lossless, so the colour can be compared exactly; the point lies outside the
        // yellow quarter.
        QCOMPARE(image.pixelColor(30, 20), QColor(Qt::darkCyan));
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no comment block") << "no-comments";
        QTest::newRow("not a FLAC file") << "garbage";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("unbound accessor") << "unbound";
        QTest::newRow("bound twice") << "twice";
    }
    void readFailures()
    {
        QFETCH(QString, kind);
        const QString flac = mDir.filePath(QStringLiteral("readfail.flac"));
        // Rows share one file name. Without the removal the "missing" row would find the file of
        // an earlier row.
        QFile::remove(flac);
        if (kind == QLatin1String("no-comments") || kind == QLatin1String("unbound") || kind == QLatin1String("twice")) {
            QVERIFY(MakeFlac(flac));
            JUDGE_VERIFY(Metaflac({QStringLiteral("--set-tag=TITLE=t"),
                                   QStringLiteral("--import-picture-from=3||||") + mPng, flac}));
        }
        // The picture block stays in the file. The read has to fail all the same and must not hand
        // out the picture.
        if (kind == QLatin1String("no-comments"))
            JUDGE_VERIFY(Metaflac({QStringLiteral("--remove"), QStringLiteral("--block-type=VORBIS_COMMENT"), flac}));
        if (kind == QLatin1String("garbage"))
            QVERIFY(testfiles::WriteBytes(flac, QByteArray(5000, 'x')));
        TFLACMetadataFileAccess access;
        TFLACMetadataFileAccess::TParams p = Params(flac);
        // Binding succeeds even for a missing or garbage file; the error appears only once
        // metadata is read.
        if (kind != QLatin1String("unbound"))
            QVERIFY(access.Create(p));
        if (kind == QLatin1String("twice")) {
            // A bound accessor keeps its file.
            TFLACMetadataFileAccess::TParams other = Params(mDir.filePath(QStringLiteral("other.flac")));
            // The refused second Create must not disturb the first binding, so the read below
            // still returns the tags of readfail.flac.
            QVERIFY(!access.Create(other));
            QList<TFrame> frames;
            QVERIFY(access.ReadMetadata(frames));
            QCOMPARE(Describe(frames), (QStringList{"TIT2||t", "APIC|3|image/png|40x30"}));
            // After Destroy the accessor behaves like one that was never bound.
            QVERIFY(access.Destroy());
            QVERIFY(!access.ReadMetadata(frames));
            return;
        }
        // Frames and log both start out filled, so it shows which of them a failing read clears.
        // The log is emptied in each case, the frames only if a file was bound.
        QList<TFrame> frames{Text("TIT2", "stale")};
        QList<QString> log{QStringLiteral("old line")};
        QVERIFY(!access.ReadMetadata(frames, &log));
        QVERIFY(log.isEmpty());
        if (kind == QLatin1String("unbound"))
            QCOMPARE(frames.size(), 1);   // untouched
        else
            QVERIFY(frames.isEmpty());    // and no pictures
    }

    // ---- writing ----

    // The comments the frames give, in their order, then ENCODED-BY and the
    // product comment, then the file's comments that reading does not map;
    // metaflac and mutagen agree. A second write adds no second product
    // comment.
    void writeComments()
    {
        const QString flac = mDir.filePath(QStringLiteral("write.flac"));
        // The padding gives the write some room to work with; other tests cover files that have
        // none.
        QVERIFY(MakeFlac(flac, {QStringLiteral("--padding=300")}));
        JUDGE_VERIFY(Metaflac({QStringLiteral("--set-tag=TITLE=old"), QStringLiteral("--set-tag=REPLAYGAIN_TRACK_GAIN=-3.20 dB"),
                               QStringLiteral("--set-tag=UPC=999"), QStringLiteral("--set-tag=MUSICBRAINZ_TRACKID=abc-123"),
                               QStringLiteral("--set-tag=ENCODED-BY=someone"), QStringLiteral("--set-tag=DISCSUBTITLE=Side B"),
                               QStringLiteral("--set-tag=ISRC=USXXX0000001"), QStringLiteral("--set-tag=LYRICS=la la"),
                               QStringLiteral("--set-tag=ARTIST=gone"), flac}));
        // Taken once and used for both checks below, so the audio must survive all three writes.
        const TOriginal original = Remember(flac);
        QList<TFrame> frames;
        QVERIFY(Read(flac, frames));
        // Only TITLE, UPC and ARTIST are mapped by reading. The other six comments are invisible
        // to the caller, and the write has to look after them on its own.
        QCOMPARE(Describe(frames), (QStringList{"TIT2||old", "COMM|UPC|999", "TPE1||gone"}));
        // Replaces the list that was read, so UPC=999 and ARTIST=gone have to disappear: for names
        // that reading maps, the frames alone decide.
        frames = {Text("TALB", " Album "), Text("TIT2", "a=b"), Text("TPE1", "P"), Bytes("MCDI", ExpectedMcdi()),
                  Text("COMM", "plain"), Text("COMM", "123", "UPC"), Text("COMM", "C1", "Catalog Number"),
                  Text("TXXX", "not written")};
        QVERIFY(Write(flac, frames));
        VerifyIntact(flac, original);
        // The file's ENCODED-BY=someone is not mapped either, but it is replaced and not carried
        // over. The TXXX frame leaves no trace, and " Album " is trimmed.
        const QStringList expected{"ALBUM=Album", "TITLE=a=b", "PERFORMER=P", "ARTIST=P",
                                   "CDTOC=3+96+4b66+9a3f+d3c7", "COMMENT=plain", "UPC=123", "CATALOG #=C1",
                                   "ENCODED-BY=Tarnwell v.13.4.0",
                                   QStringLiteral("COMMENT=Tarnwell ( ") + kHost + QStringLiteral(" )"),
                                   "REPLAYGAIN_TRACK_GAIN=-3.20 dB", "MUSICBRAINZ_TRACKID=abc-123",
                                   "DISCSUBTITLE=Side B", "ISRC=USXXX0000001", "LYRICS=la la"};
        QCOMPARE(ExportTags(flac), expected);
        QCOMPARE(MutagenComments(Mutagen(flac)), expected);

        // Read back and written again: the same comments, the product
        // comment once (now read as a comment frame, so before ENCODED-BY);
        // a TSRC frame replaces the file's ISRC.
        QVERIFY(Read(flac, frames));
        QVERIFY(Write(flac, frames));
        QStringList again = expected;
        // Entries 8 and 9 are ENCODED-BY and the product comment. PERFORMER and ARTIST come back
        // as a single TPE1 frame, which is written as both again, so the rest of the order holds.
        again.swapItemsAt(8, 9);
        QCOMPARE(ExportTags(flac), again);
        // Reading does not map ISRC, so the list has no TSRC frame until now and the file's own
        // value was carried over up to here.
        frames.append(Text("TSRC", "GBXXX9999999"));
        QVERIFY(Write(flac, frames));
        VerifyIntact(flac, original);
        const QStringList tags = ExportTags(flac);
        QVERIFY2(tags.contains(QStringLiteral("ISRC=GBXXX9999999")), qPrintable(tags.join(QLatin1Char('\n'))));
        // A carried-over comment has to give way once a frame produces the same name; otherwise
        // the file would hold two ISRCs.
        QVERIFY(!tags.contains(QStringLiteral("ISRC=USXXX0000001")));
        QCOMPARE(tags.count(QStringLiteral("COMMENT=Tarnwell ( ") + kHost + QStringLiteral(" )")), 1);
    }

    // Track and disc numbers: a count kept apart (TRACKTOTAL or TOTALTRACKS,
    // DISCTOTAL or TOTALDISCS) or after a slash (older files) reads as ID3's
    // "n/m"; a write gives them as the conversion writes them (TRACKNUMBER=n
    // and TRACKTOTAL=m, DISCNUMBER and DISCTOTAL alike), a cleared count
    // leaves no stale field behind, and the file's other comments stay as
    // they were. Judged by metaflac and mutagen.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("tags");      // set by metaflac
        QTest::addColumn<QStringList>("read");      // Describe() of what reads in
        QTest::addColumn<QStringList>("edits");     // "ID=text": the frame's new text, added when missing
        QTest::addColumn<QStringList>("written");   // the comments the frames give
        QTest::addColumn<QStringList>("kept");      // the file's comments after ENCODED-BY and ours
        QTest::newRow("number and total")
            << QStringList{"TITLE=t", "TRACKNUMBER=3", "TRACKTOTAL=12", "REPLAYGAIN_TRACK_GAIN=-3.20 dB"}
            << QStringList{"TIT2||t", "TRCK||3/12"} << QStringList()
            << QStringList{"TITLE=t", "TRACKNUMBER=3", "TRACKTOTAL=12"}
            << QStringList{"REPLAYGAIN_TRACK_GAIN=-3.20 dB"};
        // TOTALTRACKS is understood on reading but written under the other name, TRACKTOTAL.
        QTest::newRow("TOTALTRACKS, any case") << QStringList{"TRACKNUMBER=3", "TotalTracks=12"}
                                                << QStringList{"TRCK||3/12"} << QStringList()
                                                << QStringList{"TRACKNUMBER=3", "TRACKTOTAL=12"} << QStringList();
        // The kept comment stays in lower case: comments that are carried over are not rewritten.
        QTest::newRow("total edited")
            << QStringList{"TRACKNUMBER=3", "TRACKTOTAL=12", "musicbrainz_trackid=abc"} << QStringList{"TRCK||3/12"}
            << QStringList{"TRCK=3/13"} << QStringList{"TRACKNUMBER=3", "TRACKTOTAL=13"}
            << QStringList{"musicbrainz_trackid=abc"};
        // The file has the total under both names. Both must go, or the cleared count would return
        // with the next read.
        QTest::newRow("total cleared") << QStringList{"TRACKNUMBER=3", "TRACKTOTAL=12", "TOTALTRACKS=12"}
                                       << QStringList{"TRCK||3/12"} << QStringList{"TRCK=3"}
                                       << QStringList{"TRACKNUMBER=3"} << QStringList();
        QTest::newRow("older n/m file") << QStringList{"TRACKNUMBER=3/12"} << QStringList{"TRCK||3/12"}
                                        << QStringList() << QStringList{"TRACKNUMBER=3", "TRACKTOTAL=12"}
                                        << QStringList();
        QTest::newRow("older n/m file edited") << QStringList{"TRACKNUMBER=3/12"} << QStringList{"TRCK||3/12"}
                                               << QStringList{"TRCK=4/13"}
                                               << QStringList{"TRACKNUMBER=4", "TRACKTOTAL=13"} << QStringList();
        // The count after the slash wins over the separate field, so 11 is lost on writing.
        QTest::newRow("n/m before a total field") << QStringList{"TRACKNUMBER=3/12", "TRACKTOTAL=11"}
                                                  << QStringList{"TRCK||3/12"} << QStringList()
                                                  << QStringList{"TRACKNUMBER=3", "TRACKTOTAL=12"} << QStringList();
        // The missing number is shown by an empty part before the slash, so the total survives a
        // read and a write without a TRACKNUMBER being invented.
        QTest::newRow("total without number") << QStringList{"TRACKTOTAL=12"} << QStringList{"TRCK||/12"}
                                              << QStringList() << QStringList{"TRACKTOTAL=12"} << QStringList();
        QTest::newRow("disc number and total") << QStringList{"DISCNUMBER=1", "DISCTOTAL=2"}
                                               << QStringList{"TPOS||1/2"} << QStringList()
                                               << QStringList{"DISCNUMBER=1", "DISCTOTAL=2"} << QStringList();
        QTest::newRow("disc total edited, TOTALDISCS") << QStringList{"DISCNUMBER=1", "TOTALDISCS=2"}
                                                       << QStringList{"TPOS||1/2"} << QStringList{"TPOS=2/3"}
                                                       << QStringList{"DISCNUMBER=2", "DISCTOTAL=3"} << QStringList();
        QTest::newRow("disc total cleared") << QStringList{"DISCNUMBER=1", "DISCTOTAL=2"}
                                            << QStringList{"TPOS||1/2"} << QStringList{"TPOS=1"}
                                            << QStringList{"DISCNUMBER=1"} << QStringList();
        QTest::newRow("older n/m disc") << QStringList{"DISCNUMBER=1/2"} << QStringList{"TPOS||1/2"}
                                        << QStringList() << QStringList{"DISCNUMBER=1", "DISCTOTAL=2"}
                                        << QStringList();
        QTest::newRow("disc number typed, no total") << QStringList{"TITLE=t"} << QStringList{"TIT2||t"}
                                                     << QStringList{"TPOS=2"}
                                                     << QStringList{"TITLE=t", "DISCNUMBER=2"} << QStringList();
        // Neither frame exists after reading, so both are appended in the order of the edits. The
        // spaces in " 3 / 12 " must not reach the file.
        QTest::newRow("both typed with totals")
            << QStringList{"LYRICS=la la"} << QStringList() << QStringList{"TRCK= 3 / 12 ", "TPOS=1/2"}
            << QStringList{"TRACKNUMBER=3", "TRACKTOTAL=12", "DISCNUMBER=1", "DISCTOTAL=2"}
            << QStringList{"LYRICS=la la"};
    }
    void numbering()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, read);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, written);
        QFETCH(QStringList, kept);
        const QString flac = mDir.filePath(QStringLiteral("numbering.flac"));
        QVERIFY(MakeFlac(flac, {QStringLiteral("--padding=200")}));
        QStringList args;
        for (const QString& tag : tags)
            args << QStringLiteral("--set-tag=") + tag;
        JUDGE_VERIFY(Metaflac(args << flac));
        const TOriginal original = Remember(flac);
        QList<TFrame> frames;
        QVERIFY(Read(flac, frames));
        QCOMPARE(Describe(frames), read);
        for (const QString& edit : edits) {
            const QByteArray id = edit.section(QLatin1Char('='), 0, 0).toLatin1();
            // Everything after the first "=", so a text may contain further ones.
            const QString text = edit.section(QLatin1Char('='), 1);
            // Finds the first frame with the id. That is enough, since TRCK and TPOS are the only
            // ids the rows edit and reading gives at most one of each.
            const auto it = std::find_if(frames.begin(), frames.end(),
                                         [&id](const TFrame& f) { return f.Id == QLatin1String(id); });
            if (it == frames.end())
                frames.append(Text(id.constData(), text));
            else
                it->Text = text;
        }
        QVERIFY(Write(flac, frames));
        VerifyIntact(flac, original);
        const QStringList expected = written
                                     + QStringList{QStringLiteral("ENCODED-BY=Tarnwell v.13.4.0"),
                                                   QStringLiteral("COMMENT=Tarnwell ( ") + kHost
                                                       + QStringLiteral(" )")}
                                     + kept;
        QCOMPARE(ExportTags(flac), expected);
        // mutagen gives the names in upper case.
        QStringList upper;
        // Needed for "musicbrainz_trackid=abc", which metaflac shows as stored; the value keeps
        // its case.
        for (const QString& c : expected)
            upper << c.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') + c.section(QLatin1Char('='), 1);
        QCOMPARE(MutagenComments(Mutagen(flac)), upper);
    }

    void productCommentWithoutHost()
    {
        const QString flac = mDir.filePath(QStringLiteral("nohost.flac"));
        QVERIFY(MakeFlac(flac));
        TFLACMetadataFileAccess::SetProductHostForTests(QString());
        const bool written = Write(flac, {Text("TIT2", "t")});
        // Puts the host back before the result is checked. A failing QVERIFY leaves the function
        // at once, and the tests after it would then run without a product host.
        TFLACMetadataFileAccess::SetProductHostForTests(QString::fromLatin1(kHost));
        QVERIFY(written);
        // Without a host only the product comment is left out; ENCODED-BY is still written.
        QCOMPARE(ExportTags(flac), (QStringList{"TITLE=t", "ENCODED-BY=Tarnwell v.13.4.0"}));
    }

    // metaflac writes a title with "=" in it; it reads whole and survives
    // our write.
    void titleWithEqualsSign()
    {
        const QString flac = mDir.filePath(QStringLiteral("equals.flac"));
        QVERIFY(MakeFlac(flac));
        JUDGE_VERIFY(Metaflac({QStringLiteral("--set-tag=TITLE=a=b"), flac}));
        QList<TFrame> frames;
        QVERIFY(Read(flac, frames));
        QCOMPARE(Describe(frames), QStringList{"TIT2||a=b"});
        QVERIFY(Write(flac, frames));
        QCOMPARE(ExportTags(flac).first(), QStringLiteral("TITLE=a=b"));
    }

    // Old pictures go; every APIC frame becomes a block, two of one type
    // too; a picture that does not load is a block without picture.
    void writePictures()
    {
        const QString flac = mDir.filePath(QStringLiteral("writepic.flac"));
        QVERIFY(MakeFlac(flac, {QStringLiteral("--padding=100")}));
        JUDGE_VERIFY(Metaflac({QStringLiteral("--import-picture-from=3||old||") + mBigPng,
                               QStringLiteral("--import-picture-from=8||old fish||") + mPng, flac}));
        const TOriginal original = Remember(flac);
        // Its type and MIME type are valid and only the data is not, so the loading of the picture
        // is what fails.
        TFrame broken = Bytes("APIC", QByteArray("this is not a picture"));
        broken.MIME = QStringLiteral("image/png");
        broken.PictureType = 5;
        // The text frame between the pictures shows that they are collected from anywhere in the
        // list while keeping their order.
        const QList<TFrame> frames{Picture(mPng, QStringLiteral("image/png"), 3), Text("TIT2", "t"),
                                   Picture(mPng, QStringLiteral("image/png"), 3), broken};
        QVERIFY(Write(flac, frames));
        VerifyIntact(flac, original);
        const QJsonArray pictures = Mutagen(flac).value(QStringLiteral("pictures")).toArray();
        // Three blocks for three APIC frames. On writing, two pictures of type 3 are both kept,
        // although reading the file again would return only the first.
        QCOMPARE(pictures.size(), 3);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject p = pictures[i].toObject();
            QCOMPARE(p.value(QStringLiteral("type")).toInt(), 3);
            QCOMPARE(p.value(QStringLiteral("mime")).toString(), QStringLiteral("image/png"));
            QCOMPARE(p.value(QStringLiteral("width")).toInt(), 40);
            QCOMPARE(p.value(QStringLiteral("height")).toInt(), 30);
            QCOMPARE(p.value(QStringLiteral("depth")).toInt(), 32);
            const QByteArray data = QByteArray::fromBase64(p.value(QStringLiteral("data")).toString().toLatin1());
            QCOMPARE(Identify(data), QStringLiteral("PNG 40 30"));
        }
        // The broken picture does not make the write fail. Its block keeps the type, while
        // dimensions, colours and data are zero or empty.
        const QJsonObject p = pictures[2].toObject();
        QCOMPARE(p.value(QStringLiteral("type")).toInt(), 5);
        QCOMPARE(p.value(QStringLiteral("width")).toInt(), 0);
        QCOMPARE(p.value(QStringLiteral("height")).toInt(), 0);
        QCOMPARE(p.value(QStringLiteral("depth")).toInt(), 0);
        QCOMPARE(p.value(QStringLiteral("colors")).toInt(), 0);
        QCOMPARE(p.value(QStringLiteral("data")).toString(), QString());
        // Both imported descriptions begin with "old", so this one search covers them.
        QVERIFY(!List(flac).contains(QStringLiteral("description: old")));
    }

    void writeScaledPictures_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("identify");
        QTest::addColumn<QString>("mime");
        QTest::newRow("limits 500 x 500") << 500 << "JPEG 500 500" << "image/jpeg";
        // 0 does not mean "no limit, no change": the picture is still converted to JPEG and only
        // its size stays.
        QTest::newRow("limits 0: re-encoded, not scaled") << 0 << "JPEG 1000 1000" << "image/jpeg";
        QTest::newRow("limits -1: as it was") << -1 << "PNG 1000 1000" << "image/png";
    }
    void writeScaledPictures()
    {
        QFETCH(int, limit);
        QFETCH(QString, identify);
        QFETCH(QString, mime);
        const QString flac = mDir.filePath(QStringLiteral("scaled.flac"));
        QVERIFY(MakeFlac(flac));
        // One limit serves for width and height; the picture is square, so the proportions do not
        // matter here.
        QVERIFY(Write(flac, {Picture(mBigPng, QStringLiteral("image/png"), 3)}, limit, limit));
        const QJsonArray pictures = Mutagen(flac).value(QStringLiteral("pictures")).toArray();
        QCOMPARE(pictures.size(), 1);
        const QJsonObject p = pictures[0].toObject();
        QCOMPARE(p.value(QStringLiteral("mime")).toString(), mime);
        const QByteArray data = QByteArray::fromBase64(p.value(QStringLiteral("data")).toString().toLatin1());
        QCOMPARE(Identify(data), identify);
        // "JPEG 500 500" splits into format, width and height. The size recorded in the block must
        // agree with the one ImageMagick finds in the data.
        const QStringList size = identify.split(QLatin1Char(' '));
        QCOMPARE(QString::number(p.value(QStringLiteral("width")).toInt()), size[1]);
        QCOMPARE(QString::number(p.value(QStringLiteral("height")).toInt()), size[2]);
        // With -1 the data must be the original file byte for byte, which a picture re-encoded as
        // PNG would hardly be.
        if (limit < 0)
            QCOMPARE(data, testfiles::ReadBytes(mBigPng));
    }

    // A file without comment block gets one, after its last block.
    void writeWithoutCommentBlock()
    {
        const QString flac = mDir.filePath(QStringLiteral("nocomments.flac"));
        QVERIFY(MakeFlac(flac));
        // Without --dont-use-padding metaflac would turn the removed block into padding, and the
        // file would not end with the seek table as the next checks require.
        JUDGE_VERIFY(Metaflac({QStringLiteral("--remove"), QStringLiteral("--block-type=VORBIS_COMMENT"),
                               QStringLiteral("--dont-use-padding"), flac}));
        QVERIFY(!List(flac).contains(QStringLiteral("VORBIS_COMMENT")));
        QVERIFY(List(flac).contains(QStringLiteral("METADATA block #1\n  type: 3 (SEEKTABLE)\n  is last: true")));
        const TOriginal original = Remember(flac);
        QVERIFY(Write(flac, {Text("TIT2", "new")}));
        VerifyIntact(flac, original);
        const QString list = List(flac);
        // The new block takes number 2, right behind the seek table. It is not the last one,
        // because the write puts padding after it.
        QVERIFY(list.contains(QStringLiteral("METADATA block #2\n  type: 4 (VORBIS_COMMENT)\n  is last: false")));
        QCOMPARE(ExportTags(flac).first(), QStringLiteral("TITLE=new"));
    }

    // Comments that outgrow the old comment, picture and padding room get
    // a padding of 1.2 x what the frames count; smaller ones keep the old
    // padding.
    void padding_data()
    {
        QTest::addColumn<int>("oldPadding");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("grows");
        QTest::newRow("outgrows padding") << 100 << 3000 << true;
        QTest::newRow("outgrows, no padding") << -1 << 3000 << true;
        QTest::newRow("fits the padding") << 4000 << 100 << false;
    }
    void padding()
    {
        QFETCH(int, oldPadding);
        QFETCH(int, textLength);
        QFETCH(bool, grows);
        const QString flac = mDir.filePath(QStringLiteral("padding.flac"));
        // -1 stands for a file without any padding block; a number goes to flac as the size.
        QVERIFY(MakeFlac(flac, {oldPadding < 0 ? QStringLiteral("--no-padding")
                                               : QStringLiteral("--padding=%1").arg(oldPadding)}));
        const TOriginal original = Remember(flac);
        const QString text(textLength, QLatin1Char('x'));
        QVERIFY(Write(flac, {Text("TIT2", text)}));
        VerifyIntact(flac, original);
        const QString list = List(flac);
        // One padding block, the last one.
        QCOMPARE(list.count(QStringLiteral("type: 1 (PADDING)")), 1);
        const qsizetype at = list.indexOf(QStringLiteral("type: 1 (PADDING)"));
        QVERIFY(list.mid(at).contains(QStringLiteral("is last: true")));
        // Only the frames are counted, not ENCODED-BY or the product comment. For 3000 characters
        // that is 6 + 3000 + 1 = 3007.
        const int counted = 6 + textLength + 1;   // "TITLE=" + text, + 1
        // Takes the number after the first "length: " that follows the start of the padding block,
        // up to the end of the line.
        const QString length = list.mid(at).section(QStringLiteral("length: "), 1, 1).section(QLatin1Char('\n'), 0, 0);
        // 3007 x 1.2 is 3608.4, and the cast cuts it to 3608. The old padding of 100 bytes plays
        // no part in the new size.
        if (grows)
            QCOMPARE(length.toInt(), int(counted * 1.2));
        else
            QVERIFY2(length.toInt() < oldPadding && length.toInt() > 0, qPrintable(length));
    }

    void writeFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << "read-only";
        QTest::newRow("not a FLAC file") << "garbage";
        QTest::newRow("truncated metadata") << "truncated";
        QTest::newRow("unbound accessor") << "unbound";
        QTest::newRow("missing file") << "missing";
    }
    void writeFailures()
    {
        QFETCH(QString, kind);
        // Each kind has its own file, so the read-only one cannot get in the way of another row.
        const QString flac = mDir.filePath(QStringLiteral("writefail_%1.flac").arg(kind));
        if (kind != QLatin1String("missing")) {
            QVERIFY(MakeFlac(flac));
            JUDGE_VERIFY(Metaflac({QStringLiteral("--set-tag=TITLE=keep"),
                                   QStringLiteral("--import-picture-from=3||||") + mPng, flac}));
        }
        if (kind == QLatin1String("garbage"))
            QVERIFY(testfiles::WriteBytes(flac, QByteArray(5000, 'x')));
        // Keeps only the first 200 bytes: the file still starts like a FLAC file, but most of it
        // is gone.
        if (kind == QLatin1String("truncated"))
            QVERIFY(testfiles::WriteBytes(flac, testfiles::ReadBytes(flac).left(200)));
        if (kind == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(flac, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = testfiles::ReadBytes(flac);
        // The title and the large picture need far more room than this file without padding has,
        // so the write cannot get by with changing a few bytes in place.
        const QList<TFrame> frames{Text("TIT2", QString(5000, QLatin1Char('n'))),
                                   Picture(mBigPng, QStringLiteral("image/png"), 3)};
        // The Write helper binds the accessor first, so this case has to call WriteMetadata
        // directly.
        if (kind == QLatin1String("unbound")) {
            TFLACMetadataFileAccess access;
            QVERIFY(!access.WriteMetadata(frames));
        } else {
            QVERIFY(!Write(flac, frames, 500, 500));
        }
        QCOMPARE(testfiles::ReadBytes(flac), before);
        // A failed write must not create the missing file either.
        QCOMPARE(QFile::exists(flac), kind != QLatin1String("missing"));
        // Gives the owner write access again, so that the temporary folder can be cleared on
        // systems that refuse to delete read-only files.
        QFile::setPermissions(flac, QFile::ReadOwner | QFile::WriteOwner);
    }
};

// No GUI application is needed: QImage and a painter that only fills rectangles work without one,
// so the tests run on machines without a display.
QTEST_GUILESS_MAIN(TestFlacTags)
#include "tst_containers_flactags.moc"
