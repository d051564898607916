// Reading cue sheets into track records: the grammar's edge cases as one
// table, each sheet read as written, with a byte-order mark and with CRLF
// line ends, through the system encoding and through the UTF-8 codec; sheets
// in Windows-1251, Shift-JIS and Latin-1 through those codecs; the sample
// positions of cue times; piece names that fit a file name; and a seeded
// mutation loop over broken sheets (run under the sanitizers too).

#include "app/input/tcuetomultiplefiles.h"

#include <QFile>
#include <QMetaType>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <iterator>
#include <string>
#include <utility>

namespace {

// The fields are printed without padding and an unset field shows as -1, so an expected record
// tells a track without INDEX 00 ("-1:-1:-1") from one whose INDEX 00 is at the very start
// ("0:0:0").
QString Time(const TCueTime& t)
{
    return QStringLiteral("%1:%2:%3").arg(t.Min).arg(t.Sec).arg(t.Frames);
}

// One record as "num|total|title|performer|base|index00|index01|piece name",
// paths relative to the sheet's and the output folder.
QString Describe(const TCuttedFiles& r, const QString& cueFolder, const QString& outPath)
{
    // The sheet lies in a temporary folder with a new name on each run, so that prefix is taken
    // off before the path can be compared with a fixed text. A base file that is not under the
    // folder keeps its full path, and an empty one stays empty.
    QString base = r.BaseFileName;
    if (base.startsWith(cueFolder + QLatin1Char('/')))
        base = base.mid(cueFolder.size() + 1);
    QString name = r.FileName;
    if (name.startsWith(outPath + QLatin1Char('/')))
        name = name.mid(outPath.size() + 1);
    return QStringList{QString::number(r.TrackNum), QString::number(r.TrackTotal), r.Title, r.Performer, base,
                       Time(r.Index00), Time(r.Index01), name}
        .join(QLatin1Char('|'));
}

// The outcome of reading one sheet, flattened to strings so that a test compares whole sheets with
// plain list comparisons and a mismatch prints readably.
struct TRead
{
    QStringList Records;
    QString Album;     // "title|catalog|performer|genre|year"
    QStringList AlbumOfRecords;   // the album fields of each record, same form
};

// Writes the bytes to a fresh folder, parses them with a new parser and describes the result, so
// no state passes from one call to the next. Failures of the set-up end the run through qFatal,
// because QVERIFY returns without a value and cannot stand in a function that returns one.
TRead ReadSheet(const QByteArray& bytes, const QString& encoding)
{
    QTemporaryDir dir;
    const QString cue = dir.filePath(QStringLiteral("album.cue"));
    QFile file(cue);
    // The file is opened without the Text flag, so the bytes reach the disk unchanged. The LF and
    // CRLF variants depend on that.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the sheet");
    // Closing flushes the buffered bytes; the parser opens the sheet by name and would otherwise
    // find it incomplete.
    file.close();
    TCueToMultipleFiles parser;
    TCueToMultipleFiles::TParams params;
    params.CueFileName = cue;
    // A fixed prefix for the piece names, which Describe strips again. This function asks for the
    // records only and cuts no audio.
    params.OutPath = QStringLiteral("/out");
    params.Encoding = encoding;
    if (!parser.Create(params))
        qFatal("Create refused");
    QList<TCuttedFiles> list;
    // The result is not checked here: a sheet that is refused shows up as missing records in the
    // caller's comparison. unreadableSheets covers the return value itself.
    parser.GetCuttedFilesList(list);
    TRead read;
    for (const TCuttedFiles& r : list) {
        read.Records.append(Describe(r, dir.path(), params.OutPath));
        read.AlbumOfRecords.append(
            QStringList{r.Album, r.Catalog, r.AlbumPerformer, r.Genre, r.Year}.join(QLatin1Char('|')));
    }
    read.Album = QStringList{parser.AlbumTitle(), parser.Catalog(), parser.AlbumPerformer(), parser.Genre(),
                             parser.Year()}
                     .join(QLatin1Char('|'));
    return read;
}

// Takes its own copy, so the caller's bytes keep their LF ends. The input must hold bare LF only,
// as an existing CRLF would become CR CR LF.
QByteArray Crlf(QByteArray bytes)
{
    return bytes.replace("\n", "\r\n");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner named "..._data" once for
// every row that the partner adds. Tests of single sheets go through ReadSheet; those about the
// life of a parser drive TCueToMultipleFiles themselves.
class TstAppCueParse : public QObject
{
    Q_OBJECT

private slots:
    void toSamples_data();
    void toSamples();
    void sheets_data();
    void sheets();
    void codecSheets_data();
    void codecSheets();
    void namedCodecsResolve();
    void secondSheetStartsClean();
    void unreadableSheets_data();
    void unreadableSheets();
    void pieceNameFits_data();
    void pieceNameFits();
    void recordMetaTypes();
    void mutatedSheets();
};

void TstAppCueParse::toSamples_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("sec");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("samples");
    QTest::newRow("zero at 44.1 kHz") << 0 << 0 << 0 << 44100 << qint64(0);
    QTest::newRow("zero at 192 kHz") << 0 << 0 << 0 << 192000 << qint64(0);
    QTest::newRow("zero at DSD64") << 0 << 0 << 0 << 2822400 << qint64(0);
    QTest::newRow("3:12:00 at 44.1 kHz") << 3 << 12 << 0 << 44100 << qint64(8467200);
    // Exact arithmetic gives 4200 x 44,100 + 588 = 185,220,588. Near 4200 a single-precision value
    // moves in steps of 1/2048 second, so 1/75 becomes 27/2048, which is 581.4 samples, and the
    // expected position is seven samples lower.
    QTest::newRow("70:00:01 at 44.1 kHz") << 70 << 0 << 1 << 44100 << qint64(185220581);
    // Single-precision seconds: an exact computation gives 921,597,440; the
    // splitter cuts with the same arithmetic.
    QTest::newRow("79:59:74 at 192 kHz") << 79 << 59 << 74 << 192000 << qint64(921597469);
    // One unset field is enough to make the whole time unset. The answer is then -1 and not a
    // position worked out from the other two fields.
    QTest::newRow("minutes unset") << -1 << 0 << 0 << 44100 << qint64(-1);
    QTest::newRow("seconds unset") << 0 << -1 << 0 << 44100 << qint64(-1);
    QTest::newRow("frames unset") << 0 << 0 << -1 << 44100 << qint64(-1);
}

void TstAppCueParse::toSamples()
{
    QFETCH(int, min);
    QFETCH(int, sec);
    QFETCH(int, frames);
    QFETCH(int, rate);
    QFETCH(qint64, samples);
    TCueTime t;
    t.Min = min;
    t.Sec = sec;
    t.Frames = frames;
    QCOMPARE(t.ToSamples(rate), samples);
}

// Each row holds a sheet with LF line ends, its records in the form of Describe, and its album
// values as "title|catalog|performer|genre|year". sheets() reads every row in eight encodings and
// line-end variants, so a row states what all eight must give.
void TstAppCueParse::sheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("album");

    QTest::newRow("two tracks with a pre-gap")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"Two\"\n"
           "INDEX 00 03:10:00\nINDEX 01 03:12:00\n"
        << QStringList{"1|2|One||a.wav|-1:-1:-1|0:0:0|01-One.wav", "2|2|Two||a.wav|3:10:0|3:12:0|02-Two.wav"}
        << "||||";
    // The album values stand after the FILE line but before the first TRACK, and still count for
    // the album. Of the quoted genre only the first word is expected, while the title and the
    // performer keep their spaces.
    QTest::newRow("album values, first sheet line a FILE line")
        << "FILE \"album.flac\" WAVE\nREM GENRE \"Classic Rock\"\nREM DATE 1999\nPERFORMER \"The Band\"\n"
           "TITLE \"Best Of\"\nCATALOG 0123456789012\n  TRACK 01 AUDIO\n    TITLE \"Song\"\n"
           "    PERFORMER \"Singer\"\n    ISRC USABC9900001\n    INDEX 01 00:00:00\n"
        << QStringList{"1|1|Song|Singer|album.flac|-1:-1:-1|0:0:0|01-Song.wav"}
        << "Best Of|0123456789012|The Band|Classic|1999";
    QTest::newRow("genre without quotes")
        << "REM GENRE Jazz\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        << QStringList{"1|1|||a.wav|-1:-1:-1|0:0:0|01-.wav"} << "|||Jazz|";
    // The two levels differ: without quotes a track's TITLE is kept, but the album's TITLE gives
    // an empty album title.
    QTest::newRow("titles without quotes")
        << "TITLE Album\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE Song\nINDEX 01 00:00:00\n"
        << QStringList{"1|1|Song||a.wav|-1:-1:-1|0:0:0|01-Song.wav"} << "||||";
    // Inner quotes stay in the track title and are dropped from the album title. In the piece name
    // each one turns into a dash.
    QTest::newRow("quotes inside titles")
        << "TITLE \"He said \"hi\"\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"She said \"no\"\"\n"
           "INDEX 01 00:00:00\n"
        << QStringList{"1|1|She said \"no\"||a.wav|-1:-1:-1|0:0:0|01-She said -no-.wav"} << "He said hi||||";
    QTest::newRow("REM TITLE sets the album title")
        << "REM TITLE \"Live\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        << QStringList{"1|1|||a.wav|-1:-1:-1|0:0:0|01-.wav"} << "Live||||";
    QTest::newRow("lower-case keywords")
        << "file \"a.wav\" wave\ntrack 01 audio\ntitle \"x\"\nindex 01 00:00:00\ntrack 02 audio\n"
           "index 00 01:00:00\nindex 01 01:02:03\n"
        << QStringList{"1|2|x||a.wav|-1:-1:-1|0:0:0|01-x.wav", "2|2|||a.wav|1:0:0|1:2:3|02-.wav"} << "||||";
    // The record keeps the title as written; only the piece name has ":", "/" and "?" replaced,
    // one dash for each character.
    QTest::newRow("forbidden characters in a title")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"Album:Live/1?\"\nINDEX 01 00:00:00\n"
        << QStringList{"1|1|Album:Live/1?||a.wav|-1:-1:-1|0:0:0|01-Album-Live-1-.wav"} << "||||";
    // TRACK 00 and TRACK AA give no record, so one record is left. Its number 3 is higher than
    // that count of 1, and the total is then -1 instead of a count that would read as "3 of 1".
    QTest::newRow("track numbers that are no number")
        << "FILE \"a.wav\" WAVE\nTRACK 00 AUDIO\nINDEX 01 00:00:00\nTRACK AA AUDIO\nINDEX 01 00:10:00\n"
           "TRACK 03 AUDIO\nTITLE \"Three\"\nINDEX 01 00:20:00\n"
        << QStringList{"3|-1|Three||a.wav|-1:-1:-1|0:20:0|03-Three.wav"} << "||||";
    // A track without INDEX 01 has no start and is dropped. It does not count in the total either,
    // so track 1 is 1 of 1.
    QTest::newRow("last track without INDEX 01")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"No start\"\n"
           "INDEX 00 01:00:00\n"
        << QStringList{"1|1|||a.wav|-1:-1:-1|0:0:0|01-.wav"} << "||||";
    QTest::newRow("three-digit track number")
        << "FILE \"a.wav\" WAVE\nTRACK 100 AUDIO\nTITLE \"Far\"\nINDEX 01 00:00:00\n"
        << QStringList{"100|-1|Far||a.wav|-1:-1:-1|0:0:0|100-Far.wav"} << "||||";
    // Fields need no leading zeros and an empty field reads as 0, so "::" is a valid start at
    // zero. A time with only two fields is no start, which drops track 3 and leaves a total of 2.
    QTest::newRow("times short, empty and incomplete")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 3:2:1\nTRACK 02 AUDIO\nINDEX 01 ::\nTRACK 03 AUDIO\n"
           "INDEX 01 1:2\n"
        << QStringList{"1|2|||a.wav|-1:-1:-1|3:2:1|01-.wav", "2|2|||a.wav|-1:-1:-1|0:0:0|02-.wav"} << "||||";
    QTest::newRow("FILE without quotes gives no base file")
        << "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        << QStringList{"1|1||||-1:-1:-1|0:0:0|01-.wav"} << "||||";
    // The total is decided per record: five records give 5 for tracks 1 to 4, while track 9 lies
    // beyond the count and gets -1.
    QTest::newRow("last TRACK number beyond the count")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n"
           "TRACK 03 AUDIO\nINDEX 01 00:02:00\nTRACK 04 AUDIO\nINDEX 01 00:03:00\nTRACK 09 AUDIO\n"
           "INDEX 01 00:04:00\n"
        << QStringList{"1|5|||a.wav|-1:-1:-1|0:0:0|01-.wav", "2|5|||a.wav|-1:-1:-1|0:1:0|02-.wav",
                       "3|5|||a.wav|-1:-1:-1|0:2:0|03-.wav", "4|5|||a.wav|-1:-1:-1|0:3:0|04-.wav",
                       "9|-1|||a.wav|-1:-1:-1|0:4:0|09-.wav"}
        << "||||";
    // The data track opens no record, so its TITLE falls to the audio track before it. Three
    // records remain: tracks 1 and 3 are within that count, track 4 is not. A later FILE line may
    // return to an earlier base file.
    QTest::newRow("FILE groups and a data track")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\nTITLE \"Data\"\n"
           "FILE \"b.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\nFILE \"a.wav\" WAVE\nTRACK 04 AUDIO\n"
           "INDEX 01 00:30:00\n"
        << QStringList{"1|3|Data||a.wav|-1:-1:-1|0:0:0|01-Data.wav", "3|3|||b.wav|-1:-1:-1|0:0:0|03-.wav",
                       "4|-1|||a.wav|-1:-1:-1|0:30:0|04-.wav"}
        << "||||";
}

void TstAppCueParse::sheets()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, records);
    QFETCH(QString, album);
    const QByteArray utf8 = sheet.toUtf8();
    const QByteArray bom = QByteArray("\xEF\xBB\xBF") + utf8;
    // The table's sheets are plain ASCII, so the byte-order mark holds the only bytes above 0x7F
    // and must not end up in the first keyword or value.
    const struct { const char* Name; QByteArray Bytes; const char* Encoding; } variants[] = {
        {"UTF-8 through Local", utf8, "Local"},
        {"BOM through Local", bom, "Local"},
        {"CRLF through Local", Crlf(utf8), "Local"},
        {"BOM and CRLF through Local", Crlf(bom), "Local"},
        {"UTF-8 through the UTF-8 codec", utf8, "UTF-8"},
        {"BOM through the UTF-8 codec", bom, "UTF-8"},
        {"CRLF through the UTF-8 codec", Crlf(utf8), "UTF-8"},
        {"BOM and CRLF through the UTF-8 codec", Crlf(bom), "UTF-8"},
    };
    for (const auto& v : variants) {
        const TRead read = ReadSheet(v.Bytes, QString::fromLatin1(v.Encoding));
        // A failed comparison names the table row but not the variant, so the variant and what it
        // gave are logged first.
        if (read.Records != records || read.Album != album)
            qWarning("%s: records %s, album %s", v.Name, qPrintable(read.Records.join(QStringLiteral(" / "))),
                     qPrintable(read.Album));
        QCOMPARE(read.Records, records);
        QCOMPARE(read.Album, album);
    }
}

void TstAppCueParse::codecSheets_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("performer");
    QTest::addColumn<QString>("title");
    QTest::newRow("Windows-1251") << "Windows-1251" << QString::fromUtf8("Кино") << QString::fromUtf8("Группа крови");
    QTest::newRow("Shift-JIS") << "Shift-JIS" << QString::fromUtf8("東京事変") << QString::fromUtf8("群青日和");
    QTest::newRow("ISO-8859-1") << "ISO-8859-1" << QString::fromUtf8("Zoé Noël") << QString::fromUtf8("Café à façon");
}

void TstAppCueParse::codecSheets()
{
    QFETCH(QString, codec);
    QFETCH(QString, performer);
    QFETCH(QString, title);
    QTextCodec* c = QTextCodec::codecForName(codec.toLatin1());
    // Which codecs exist depends on how Qt was built. A missing one has to stop the test here,
    // before the pointer is used to encode the sheet.
    QVERIFY(c != nullptr);
    // Both texts go in with a single arg() call, which replaces %1 and %2 in one pass; chained
    // calls would search the inserted performer for place markers again.
    const QString sheet = QStringLiteral("PERFORMER \"%1\"\nTITLE \"%2\"\nCATALOG 42\nFILE \"%2.wav\" WAVE\n"
                                         "  TRACK 01 AUDIO\n    TITLE \"%2\"\n    PERFORMER \"%1\"\n"
                                         "    INDEX 01 00:00:00\n")
                              .arg(performer, title);
    // The text is encoded first and its line ends widened afterwards. This is sound for these
    // codecs because the LF byte never occurs inside a Shift-JIS double-byte character.
    const QByteArray bytes = Crlf(c->fromUnicode(sheet));
    QVERIFY(!bytes.contains('?'));   // every character has its code in the codec
    const TRead read = ReadSheet(bytes, codec);
    // Here %1 is the title and %2 the performer, the reverse of the sheet's template above.
    QCOMPARE(read.Records,
             QStringList{QStringLiteral("1|1|%1|%2|%1.wav|-1:-1:-1|0:0:0|01-%1.wav").arg(title, performer)});
    QCOMPARE(read.Album, QStringLiteral("%1|42|%2||").arg(title, performer));
    QCOMPARE(read.AlbumOfRecords, QStringList{QStringLiteral("%1|42|%2||").arg(title, performer)});
}

// Looks up the codec names by themselves, so that a Qt build without one of them fails with the
// codec's name and not with a puzzling parse result.
void TstAppCueParse::namedCodecsResolve()
{
    for (const char* name : {"Windows-1251", "Shift-JIS", "ISO-8859-1", "UTF-8"}) {
        QTextCodec* codec = QTextCodec::codecForName(name);
        QVERIFY2(codec != nullptr, name);
    }
}

// Reads a second sheet with a parser that has already read a full one. The second has neither a
// FILE line nor album values, so anything found in its record beyond track and start would be left
// over from the first.
void TstAppCueParse::secondSheetStartsClean()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.cue"));
    const QString second = dir.filePath(QStringLiteral("second.cue"));
    for (const auto& [path, text] : {std::pair{first, QByteArray("PERFORMER \"P\"\nTITLE \"T\"\nREM DATE 2001\n"
                                                                 "REM GENRE Rock\nCATALOG 7\nFILE \"a.wav\" WAVE\n"
                                                                 "TRACK 01 AUDIO\nINDEX 01 00:00:00\n")},
                                     std::pair{second, QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:00\n")}}) {
        // The file object ends with each turn of the loop, which closes and flushes the sheet
        // before the parser opens it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TCueToMultipleFiles parser;
    TCueToMultipleFiles::TParams params;
    params.CueFileName = first;
    params.OutPath = dir.path();
    QVERIFY(parser.Create(params));
    // Shows that the first sheet's values really were taken in; without this the empty fields
    // checked below would prove nothing.
    QCOMPARE(parser.Year(), QStringLiteral("2001"));
    QList<TCuttedFiles> list;
    QVERIFY(parser.DecodeIndexFile(list, second));
    QCOMPARE(list.size(), 1);
    const TCuttedFiles& r = list.first();
    QVERIFY(r.Album.isEmpty() && r.Catalog.isEmpty() && r.Performer.isEmpty() && r.Year.isEmpty()
            && r.Genre.isEmpty() && r.BaseFileName.isEmpty());
    // Create and Destroy must alternate: a second Create is refused, reading after Destroy fails,
    // and Destroy makes the parser ready for a new Create.
    QVERIFY(!parser.Create(params));   // already created
    QVERIFY(parser.Destroy());
    QVERIFY(!parser.GetCuttedFilesList(list));
    QVERIFY(parser.Create(params));
}

void TstAppCueParse::unreadableSheets_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("missing sheet") << false << "Local";
    QTest::newRow("unknown codec") << true << "No-Such-Codec";
}

void TstAppCueParse::unreadableSheets()
{
    QFETCH(bool, exists);
    QFETCH(QString, encoding);
    QTemporaryDir dir;
    const QString cue = dir.filePath(QStringLiteral("a.cue"));
    // In the unknown-codec row the sheet itself is complete and valid, so the codec is the one
    // thing that can fail.
    if (exists) {
        QFile f(cue);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    }
    TCueToMultipleFiles parser;
    TCueToMultipleFiles::TParams params;
    params.CueFileName = cue;
    params.OutPath = dir.path();
    params.Encoding = encoding;
    // Create accepts the request in both rows. The failure shows only when the records are asked
    // for, and CutFileToFiles then answers with an empty list.
    QVERIFY(parser.Create(params));
    QList<TCuttedFiles> list;
    QVERIFY(!parser.GetCuttedFilesList(list));
    QVERIFY(list.isEmpty());
    QVERIFY(parser.CutFileToFiles().isEmpty());
}

// Every title is far longer than a name of 255 bytes can hold, with characters of one to four
// UTF-8 bytes, so that the cut has to be counted in bytes and not in characters.
void TstAppCueParse::pieceNameFits_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("track");
    QTest::newRow("300 ASCII characters") << QString(300, QLatin1Char('a')) << 1;
    QTest::newRow("300 two-byte characters") << QString(300, QChar(0x00E9)) << 7;
    QTest::newRow("300 three-byte characters") << QString(300, QChar(0x6771)) << 12;
    // Each of these characters is a surrogate pair in a QString, so a cut between two QChars could
    // leave half of one.
    QTest::newRow("150 four-byte characters") << QString::fromUcs4(std::u32string(150, U'\U0001F3B5').c_str()) << 3;
    QTest::newRow("mixed widths, three-digit track")
        << (QString(100, QLatin1Char('x')) + QString::fromUcs4(std::u32string(100, U'\U0001F3B5').c_str()))
        << 123;
    QTest::newRow("forbidden characters") << QString(300, QLatin1Char('/')) << 1;
}

void TstAppCueParse::pieceNameFits()
{
    QFETCH(QString, title);
    QFETCH(int, track);
    const QString path = TCueToMultipleFiles::PieceFileName(QStringLiteral("/out"), track, title);
    QVERIFY(path.startsWith(QStringLiteral("/out/")));
    const QString name = path.mid(5);
    const QByteArray bytes = name.toUtf8();
    QVERIFY2(bytes.size() <= 255, bytes.constData());
    // With a three-digit track the frame "123-" and ".wav" takes 8 bytes and leaves 247: 100 for
    // the x's and 144 for 36 four-byte characters. The name has 252 bytes, the shortest in this
    // table, as a whole character can leave up to 3 bytes unused.
    QVERIFY(bytes.size() > 250);   // cut only as far as it must be
    QVERIFY(name.startsWith(QString::asprintf("%02d-", track)));
    QVERIFY(name.endsWith(QStringLiteral(".wav")));
    // Cut at a character boundary: the bytes decode back to the same text.
    QCOMPARE(QString::fromUtf8(bytes), name);
    QVERIFY(!name.contains(QChar(0xFFFD)));
    QString cleaned = title;
    cleaned.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The text between the first dash and ".wav" must be the beginning of the cleaned title. This
    // catches a cut that drops or changes characters in the middle. The slash is the only
    // forbidden character in this table, so replacing it is enough.
    QVERIFY(cleaned.startsWith(name.mid(name.indexOf(QLatin1Char('-')) + 1).chopped(4)));
    // The system takes it.
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

void TstAppCueParse::recordMetaTypes()
{
    // The names can be looked up only after they are registered, so the parser has to exist before
    // the checks. The list's name is spelled with a single t after "Cu", and lookups must use that
    // spelling.
    TCueToMultipleFiles parser;   // registers both names
    QVERIFY(QMetaType::fromName("TCuttedFiles").isValid());
    QVERIFY(QMetaType::fromName("TCutedFilesList").isValid());
    QCOMPARE(QMetaType::fromName("TCutedFilesList"), QMetaType::fromType<QList<TCuttedFiles>>());
}

// Broken sheets never crash the reader, and every record it keeps has a
// valid start, a positive number and a name that fits.
void TstAppCueParse::mutatedSheets()
{
    const QByteArray seeds[] = {
        "REM GENRE Rock\nREM DATE 1999\nPERFORMER \"P\"\nTITLE \"T\"\nCATALOG 1\nFILE \"a.wav\" WAVE\n"
        "  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"X\"\n    ISRC AB\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    INDEX 00 01:00:00\n    INDEX 01 01:02:03\nFILE \"b.flac\" WAVE\n"
        "  TRACK 03 AUDIO\n    FLAGS DCP\n    INDEX 01 00:00:00\n",
        "file a.wav wave\ntrack 1 audio\nindex 01 ::\ntrack 2 audio\nindex 01 9:9:9\n",
    };
    // Grammar words and separators mixed with hard input: a stray byte-order mark, lone bytes that
    // are not valid UTF-8, a number too large for 32 bits and a zero byte. The zero byte needs the
    // count constructor, since a C string would end before it.
    const QByteArray tokens[] = {"TRACK", "INDEX", "FILE", "TITLE", "PERFORMER", "REM", "\"", ":", " ", "\n",
                                 "\r\n", "01", "AUDIO", "\xEF\xBB\xBF", "\xFF", QByteArray(1, '\0'), "99999999999", "\xD0"};
    const char* encodings[] = {"Local", "UTF-8", "Windows-1251", "Shift-JIS"};
    // The fixed seed makes the rounds the same on every run, so a failing round can be repeated.
    QRandomGenerator random(20261214);
    QTemporaryDir dir;
    const QString cue = dir.filePath(QStringLiteral("m.cue"));
    // One parser serves all 1500 rounds, which also puts its clean-up between sheets to the test.
    TCueToMultipleFiles parser;
    for (int round = 0; round < 1500; ++round) {
        // The bound is the number of seed sheets and has to grow with them.
        QByteArray sheet = seeds[random.bounded(2)];
        const int edits = 1 + random.bounded(12);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = sheet.isEmpty() ? 0 : random.bounded(int(sheet.size()));
            switch (random.bounded(5)) {
            case 0: sheet.insert(at, tokens[random.bounded(int(std::size(tokens)))]); break;
            case 1: sheet.remove(at, random.bounded(8)); break;
            case 2:
                if (!sheet.isEmpty())
                    sheet[at] = char(random.bounded(256));
                break;
            // Runs of one letter, up to 20,000 long, make lines and values far beyond what a real
            // sheet holds.
            case 3: sheet.insert(at, QByteArray(1 + random.bounded(20000), char('A' + random.bounded(26)))); break;
            case 4: sheet.insert(at, sheet.mid(random.bounded(int(sheet.size()) + 1), random.bounded(64))); break;
            }
        }
        QFile f(cue);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sheet);
        f.close();
        TCueToMultipleFiles::TParams params;
        params.CueFileName = cue;
        params.OutPath = dir.path();
        // The encodings take turns, so each of the four reads 375 of the 1500 sheets.
        params.Encoding = QString::fromLatin1(encodings[round % 4]);
        QVERIFY(parser.Create(params));
        QList<TCuttedFiles> list;
        // A broken sheet may be refused, so the result is not checked; the rules below apply to
        // whatever records are returned.
        parser.GetCuttedFilesList(list);
        for (const TCuttedFiles& r : list) {
            QVERIFY(r.Index01.IsValid());
            QVERIFY(r.TrackNum >= 1);
            QVERIFY(QFileInfo(r.FileName).fileName().toUtf8().size() <= 255);
            QVERIFY(r.Index01.ToSamples(192000) >= 0);
        }
        // Called without any audio behind the sheet. Nothing is compared: the call just has to get
        // through any indexes the broken sheet left.
        parser.intNormalizeCueIndexes();
        // Needed on each round, as the next Create is refused while the parser is still created.
        parser.Destroy();
    }
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TstAppCueParse)
#include "tst_app_cue_parse.moc"
