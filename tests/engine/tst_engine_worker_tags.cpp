// Tags of a conversion job: the input decoder's tag file (ffmpeg's
// ffmetadata) as the reader gives it and as the frames of a job; the CD path
// tags on a simulated CD volume; setting and merging frames; cover pictures
// beside the source; every output format with its tags and cover, judged by
// mutagen, metaflac and ffprobe; the tag dump and what the log view makes of
// it.

#include "app/window/logmarkup.h"
#include "engine/decodertagfile.h"
#include "engine/logsafetext.h"
#include "engine/tconvthread.h"

#include "judges.h"
#include "simulatedcd.h"
#include "workertesthelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace workertest;

namespace {

using TFrames = QList<TAudioFileWork::TId3FrameDecoded>;

// Texts that a settings reader or a careless escape gets wrong.
const QString kTitle = QStringLiteral("Don't \"12\" AC\\DC, Pt. 1");
// The comma would split this artist in two if a reader treated the value as a list, and the
// ampersand would show up changed if something escaped it as markup.
const QString kArtist = QStringLiteral("Earth, Wind & Fire");
// This text holds the four characters that a ffmetadata file escapes with a backslash: the equals
// sign, the semicolon, the hash and the backslash itself. Any escape left in or undone twice
// changes the album and fails the comparison.
const QString kAlbum = QStringLiteral("a=b;c#d\\e");
// Latin and Japanese letters beyond ASCII, so a value that passes through an 8-bit code page
// instead of UTF-8 does not come back equal.
const QString kAlbumArtist = QStringLiteral("Bj\u00f6rk \u65e5\u672c");
// A letter beyond ASCII and a comma together, for the composer that trackCountComposerAndPicture
// follows through every output of its table.
const QString kComposer = QStringLiteral("Zo\u00eb Composer, Op. 3");

// Builds a frame as the worker keeps it in memory. The text encoding is 3, ID3's number for UTF-8,
// which cdPathTags also expects of the frames the worker makes itself.
TAudioFileWork::TId3FrameDecoded TextFrame(const QString& id, const QString& text, const QString& desc = QString())
{
    TAudioFileWork::TId3FrameDecoded f;
    f.Id = id;
    f.Text = text;
    f.Description = desc;
    f.TextEncoding = 3;
    return f;
}

// Builds a cover frame from a small solid image. SetPixmap encodes the image as PNG and fills in
// the frame's remaining fields; tagDump relies on that when it expects the id APIC, the MIME type
// image/png and the size in DataSize.
TAudioFileWork::TId3FrameDecoded PictureFrame(QRgb colour, char type)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    TAudioFileWork::TId3FrameDecoded f;
    f.SetPixmap(&image, QStringLiteral("png"), type);
    return f;
}

// "ID=text" per frame, pictures as "APIC#type=<bytes>".
QStringList Describe(const TFrames& frames)
{
    // Frames become plain strings so that one QCOMPARE checks their number, order and content
    // together. A picture shows its type and byte count, a front cover of 120 bytes for instance
    // as "APIC#3=120"; descriptions and encodings are left out and need checks of their own.
    QStringList out;
    for (const TAudioFileWork::TId3FrameDecoded& f : frames)
        out << (f.Id == QLatin1String("APIC")
                    ? QStringLiteral("APIC#%1=%2").arg(int(f.PictureType)).arg(f.DataSize)
                    : f.Id + QLatin1Char('=') + f.Text);
    return out;
}

// A solid picture file of `colour` in the format of its extension (BMP, PNG,
// JPEG, GIF); GIF by ffmpeg, since Qt writes none.
bool WritePicture(const QString& path, QRgb colour)
{
    // Some names hold a sub-folder, such as Scans/front.jpg, and saving an image does not create
    // folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    // The suffix is put in lower case for the comparison and in capitals as the format name, so
    // Cover.JPG is saved as "JPG" while the file keeps its own spelling.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("gif"))
        return image.save(path, ext.toUpper().toLatin1().constData(), 95);
    // For folder.gif the intermediate file is folder.gif.src.png in the same folder.
    const QString png = path + QStringLiteral(".src.png");
    if (!image.save(png, "PNG"))
        return false;
    const judges::TRun run = judges::Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", png, path});
    // Removed before the result is looked at, so it goes away on failure too. Left behind, it
    // would be a second picture in a folder whose exact content the cover tests depend on.
    QFile::remove(png);
    return run.Ok();
}

// The first picture mutagen finds in a file: "mime type size rrggbb" (the
// colour of its middle pixel), or "none".
QString MutagenCover(const QString& path)
{
    // The script prints the number of pictures, then MIME type, picture type and base64 bytes of
    // the first, parted by blanks. The function passes on the first three and turns the bytes into
    // a colour, so a result reads "1 image/png 3 ff0000" and callers split it at the blanks. An
    // MP4 cover carries no picture type, so the script reports 3 for it.
    const judges::TRun run = judges::RunPython(QStringLiteral(R"(
import sys, base64, mutagen
f = mutagen.File(sys.argv[1]); name = type(f).__name__; pics = []
if name in ('FLAC',):
    pics = [(p.mime, p.type, p.data) for p in f.pictures]
elif name == 'OggOpus':
    from mutagen.flac import Picture
    for v in (f.tags or {}).get('metadata_block_picture', []):
        p = Picture(base64.b64decode(v)); pics.append((p.mime, p.type, p.data))
elif name == 'MP4':
    for c in (f.tags or {}).get('covr', []):
        pics.append(('image/png' if c.imageformat == 14 else 'image/jpeg', 3, bytes(c)))
elif f.tags is not None and hasattr(f.tags, 'getall'):
    pics = [(a.mime, a.type, a.data) for a in f.tags.getall('APIC')]
if not pics:
    print('none')
else:
    m, t, d = pics[0]
    print(len(pics), m, int(t), base64.b64encode(d).decode())
)"),
                                               {path});
    // A failed script gives its reason in angle brackets instead of a cover, which then appears in
    // the caller's failed comparison.
    if (!run)
        return QLatin1Char('<') + run.Failure() + QLatin1Char('>');
    const QStringList parts = run.Text().split(QLatin1Char(' '));
    // Fewer than four words means there is no picture to decode; the script's "none" is handed on
    // as it is.
    if (parts.size() < 4)
        return run.Text();
    // Base64 contains no blank, so the split above leaves the bytes whole in the fourth word.
    const QByteArray data = QByteArray::fromBase64(parts.at(3).toLatin1());
    const QImage image = QImage::fromData(data);
    const QRgb c = image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
    // JPEG shifts a solid colour a little: each channel to a step of 0x40.
    const auto step = [](int v) { return QString::number(qMin(255, (v + 32) / 64 * 64), 16).rightJustified(2, '0'); };
    // A JPEG red of 254, 1, 0 becomes ff0000: 254 + 32 = 286, divided by 64 is 4, times 64 is 256,
    // capped at 255; 1 + 32 = 33 divides to 0. A picture that Qt cannot decode says so in place of
    // a colour.
    return parts.at(0) + QLatin1Char(' ') + parts.at(1) + QLatin1Char(' ') + parts.at(2) + QLatin1Char(' ')
           + (image.isNull() ? QStringLiteral("undecodable") : step(qRed(c)) + step(qGreen(c)) + step(qBlue(c)));
}

// Title, artist, album and album artist as mutagen reads them, whatever the
// format; "<failure>" when it cannot.
QJsonObject MutagenTexts(const QString& path)
{
    // The script picks its keys by the kind of tag: ID3 frames when the tags offer getall, atoms
    // for MP4, otherwise named comments, where the album artist may stand under three spellings.
    // Lists are cut to their first value. The track is read for ID3 alone, so a caller may ask for
    // it only of such a file.
    const judges::TRun run = judges::RunPython(QStringLiteral(R"(
import sys, json, mutagen
f = mutagen.File(sys.argv[1]); t = f.tags; name = type(f).__name__
def first(v):
    if v is None: return None
    if isinstance(v, list): v = v[0] if v else None
    return None if v is None else str(v)
if hasattr(t, 'getall'):
    g = lambda k: first(t[k].text) if k in t else None
    out = dict(title=g('TIT2'), artist=g('TPE1'), album=g('TALB'), albumartist=g('TPE2'), track=g('TRCK'))
elif name == 'MP4':
    out = dict(title=first(t.get('\xa9nam')), artist=first(t.get('\xa9ART')), album=first(t.get('\xa9alb')),
               albumartist=first(t.get('aART')))
else:
    g = lambda k: first(t.get(k)) if t is not None else None
    out = dict(title=g('title'), artist=g('artist'), album=g('album'), albumartist=g('albumartist') or g('album_artist') or g('album artist'))
print(json.dumps(out))
)"),
                                               {path});
    // On failure the reason goes out as a warning and the object stays empty. A missing key reads
    // as an empty string, so the callers' comparisons with the expected texts then fail.
    if (!run) {
        qWarning("%s", qPrintable(run.Failure()));
        return QJsonObject();
    }
    return QJsonDocument::fromJson(run.Out).object();
}

// The shipped input table's parameter template for `suffix`.
QString ShippedInputParams(const QString& suffix)
{
    // The template is read from the source tree, so the tests run the parameters that ship and not
    // a copy that could drift from them.
    QFile f(judges::SourcePath(QStringLiteral("resources/templates/extensions_in.ini")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // True between the header of the wanted group and the next header, so a Params line of another
    // group is passed over.
    bool inGroup = false;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Trimming also removes a carriage return, which would otherwise keep the group header
        // from matching.
        const QString line = raw.trimmed();
        // The header must match whole: "[opus]" opens the group for "opus" and closes any other.
        // The first line in the group that starts with "Params=" is returned without those seven
        // characters.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1Char('[') + suffix + QLatin1Char(']');
        else if (inGroup && line.startsWith(QLatin1String("Params=")))
            return line.mid(7).trimmed();
    }
    // An empty string stands for a group or key that was not found, the same as for a file that
    // could not be opened.
    return QString();
}

// The end of a job's log, as the message of a failed check.
QString Tail(const TJobRecorder& rec)
{
    const QStringList log = rec.Log();
    // At most the last twelve lines: of 20 lines it starts at index 8, and with fewer than twelve
    // qMax keeps the start at 0. The cut to 3000 characters keeps the message readable when a line
    // is very long.
    return log.mid(qMax<qsizetype>(0, log.size() - 12)).join(QLatin1Char('\n')).left(3000);
}

} // namespace

// Qt Test runs initTestCase first, then calls each test once per row of the table that its _data
// function fills. The rows share one temporary folder and one tone, and the tagged sources made
// from it are kept there and reused, so a test must not alter a source it was given.
class TstEngineWorkerTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The outside programs are asked for once, up front, so that a missing one is reported as
        // such and not as a tag that went wrong.
        JUDGES_REQUIRE("sox", "ffmpeg", "ffprobe", "flac", "metaflac", "lame", "opusenc", "oggenc", "mpcenc", "wavpack",
                       "AtomicParsley", judges::Python());
        QVERIFY(mDir.isValid());
        // The jobs' cache gets a folder of its own, apart from sources and outputs, because
        // tagFilesOfRealSources expects to find no file in it after a job.
        mCache = mDir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(mCache));
        mTone = mDir.filePath(QStringLiteral("tone.wav"));
        // The encoders, the WAV source and the scripted decoder all start from this one file, so
        // it must exist before any test runs.
        JUDGE_VERIFY(MakeTone(mTone, 48000, 16, 2, 0.2, 1000.0, 0.5));
    }

    // ---- the tag file reader ----

    void tagFileReader_data()
    {
        // The entries are written as "key|value" in the order of the file. The C++ literals double
        // each backslash, so the file itself holds AC\\DC, which the reader must turn into AC\DC.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("escapes undone") << QByteArray(";FFMETADATA1\ntitle=Don't \"12\" AC\\\\DC, Pt. 1\n"
                                                      "album=a\\=b\\;c\\#d\\\\e\nartist=Earth, Wind & Fire\n")
                                        << QStringList{"title|" + kTitle, "album|" + kAlbum, "artist|" + kArtist};
        // A line starting with a hash or semicolon is a comment, and a line without an equals sign
        // is dropped. An escaped semicolon starts a key instead, and a line that begins with the
        // equals sign gives an entry with an empty key.
        QTest::newRow("comments and lines without =")
            << QByteArray("#x=1\n;y=2\nno equals\n\\;z=3\n\n=empty key\n")
            << QStringList{";z|3", "|empty key"};
        // The file says k\=ey=v=w. The first equals sign is escaped and belongs to the key, the
        // second splits, and the third stays in the value: key "k=ey", value "v=w".
        QTest::newRow("split at the first unescaped =") << QByteArray("k\\=ey=v=w\n") << QStringList{"k=ey|v=w"};
        // A backslash before the line feed carries the value on into the next line, so lines
        // cannot simply be split before escapes are read. The last entry also counts without a
        // line feed after it.
        QTest::newRow("escaped line feed") << QByteArray("comment=two\\\nlines\nnext=1")
                                           << QStringList{"comment|two\nlines", "next|1"};
        // Tags of streams and chapters come after a bracketed header. If reading went on past it,
        // the chapter's title would take the place of the global one.
        QTest::newRow("only the global section")
            << QByteArray("title=global\n[STREAM]\ntitle=stream\n[CHAPTER]\ntitle=chapter\n")
            << QStringList{"title|global"};
        // With the backslash the bracket is the first letter of a key, so the line is an entry;
        // the plain [CHAPTER] after it still ends the section.
        QTest::newRow("an escaped bracket is a key") << QByteArray("\\[STREAM]=x\n[CHAPTER]\n")
                                                     << QStringList{"[STREAM]|x"};
        // The bytes are decoded as UTF-8, and a backslash with nothing behind it is dropped from
        // the value.
        QTest::newRow("UTF-8 and a backslash at the end")
            << QByteArray("artist=Bj\xc3\xb6rk \xe6\x97\xa5\xe6\x9c\xac\nend=x\\")
            << QStringList{"artist|" + kAlbumArtist, "end|x"};
    }
    void tagFileReader()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QStringList got;
        // Each tag becomes one "key|value" string, so a failure shows the wrong entry as text.
        for (const TDecoderTag& tag : ReadDecoderTagFile(file))
            got << tag.Key + QLatin1Char('|') + tag.Value;
        QCOMPARE(got, entries);
    }

    // The table of the job's frames: keys in any case, the year's fallbacks,
    // the disc name for a missing album.
    void tagFileFrames_data()
    {
        // The second column is the name of the disc the source lies on, empty for an ordinary
        // file.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QStringList>("frames");
        // The frames come in a fixed order, not in that of the file: TITLE stands first here but
        // TIT2 comes third. DATE fills the year frame, as no year key is present.
        QTest::newRow("keys of a FLAC source in capitals")
            << QByteArray("TITLE=t\nARTIST=a\nDATE=1999\nAlbum_Artist=aa\nTRACK=3/12\n") << QString()
            << QStringList{"TPE1=a", "TPE2=aa", "TIT2=t", "TRCK=3/12", "TYER=1999"};
        // All three keys feed the one frame TYER. The file lists them from weakest to strongest,
        // and the strongest wins by its rank.
        QTest::newRow("year over date over WM/Year")
            << QByteArray("WM/Year=1990\ndate=2000\nyear=2010\n") << QString() << QStringList{"TYER=2010"};
        QTest::newRow("date over WM/Year") << QByteArray("wm/year=1990\ndate=2000\n") << QString()
                                           << QStringList{"TYER=2000"};
        // A year key that is there but empty counts as missing, so the fallback is still taken.
        QTest::newRow("WM/Year last") << QByteArray("year=\nWM/Year=1990\n") << QString() << QStringList{"TYER=1990"};
        // Without an album the disc's name takes its place and stands where the album would, ahead
        // of the title.
        QTest::newRow("album from the disc name") << QByteArray("title=t\n") << QStringLiteral("Audio CD")
                                                  << QStringList{"TALB=Audio CD", "TIT2=t"};
        // The disc name given here must not appear, since the file has an album of its own. The
        // keys are listed out of order to show that the result follows the fixed order.
        QTest::newRow("every key in the table's order")
            << QByteArray("WM/ISRC=I\ncomposer=C\npublisher=P\ngenre=G\ncopyright=R\nalbum=B\n")
            << QStringLiteral("unused") << QStringList{"TALB=B", "TCOP=R", "TCON=G", "TPUB=P", "TCOM=C", "TSRC=I"};
        // "title" and "Title" are the same key, so the second entry replaces the first instead of
        // adding another TIT2.
        QTest::newRow("a later entry of a key wins") << QByteArray("title=one\nTitle=two\n") << QString()
                                                     << QStringList{"TIT2=two"};
    }
    void tagFileFrames()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, disc);
        QFETCH(QStringList, frames);
        QStringList got;
        // The two steps are chained as the code under test offers them: the reader yields the raw
        // tags, and DecoderTagFrames picks and orders frames from them.
        for (const TDecoderFrameText& f : DecoderTagFrames(ReadDecoderTagFile(file), disc))
            got << f.FrameId + QLatin1Char('=') + f.Text;
        QCOMPARE(got, frames);
    }

    // Tag files the real ffmpeg writes from sources mutagen tagged, read
    // exactly; then the same sources as jobs through the shipped input
    // template into a WAV output, whose frames mutagen reads.
    void tagFilesOfRealSources_data()
    {
        // The suffix chooses the tagged source; the row names the group of the shipped input table
        // whose template decodes it.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("row");
        QTest::newRow("mp3") << "mp3" << "mp3";
        // The FLAC source uses the template of the mka group, and the job below sees it under the
        // name flac source.mka to match.
        QTest::newRow("flac") << "flac" << "mka";
        QTest::newRow("opus") << "opus" << "opus";
    }
    void tagFilesOfRealSources()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, row);
        const QString source = TaggedSource(suffix);
        QVERIFY(!source.isEmpty());
        const QString params = ShippedInputParams(row);
        QVERIFY(!params.isEmpty());
        // The tag file as the template asks ffmpeg for it.
        const QString txt = mDir.filePath(QStringLiteral("real %1.txt").arg(suffix));
        QStringList args{"-v", "error", "-y", "-i", source};
        const QStringList words = params.split(QLatin1Char(' '));
        // The words between the artwork placeholder and the template's first -f are the options it
        // applies to the tag file. They are lifted out so that ffmpeg writes the file here as it
        // does in a job. The placeholder has to stand before that -f.
        const qsizetype f = words.indexOf(QStringLiteral("-f"));
        for (qsizetype i = words.indexOf(QStringLiteral("%metadataartworkfilef%")) + 1; i < f; ++i)
            args << words.at(i);
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"), args + QStringList{"-f", "ffmetadata", txt}));
        QFile file(txt);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList frames;
        // The disc name is empty, so an album in the result can only have come from the tag file.
        for (const TDecoderFrameText& t : DecoderTagFrames(ReadDecoderTagFile(file.readAll()), QString()))
            frames << t.FrameId + QLatin1Char('=') + t.Text;
        // The same six frames are expected of all three formats. The year was written as DATE, or
        // as TDRC in the MP3, and arrives as TYER by way of the date key.
        const QStringList want{"TPE1=" + kArtist, "TPE2=" + kAlbumArtist, "TALB=" + kAlbum, "TIT2=" + kTitle,
                               "TRCK=7", "TYER=2001"};
        QCOMPARE(frames, want);

        // A FLAC source under another name goes through the decoder too.
        QString in = source;
        if (suffix == QLatin1String("flac")) {
            in = mDir.filePath(QStringLiteral("flac source.mka"));
            // QFile::copy refuses to overwrite, so an earlier copy has to go first.
            QFile::remove(in);
            QVERIFY(QFile::copy(source, in));
        }
        const QString out = mDir.filePath(QStringLiteral("real out %1.wav").arg(suffix));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        // Program and parameters are lists with one entry each, the entry at an index of one
        // belonging to the same index of the other.
        job.InConverterExeNames = {QStringLiteral("ffmpeg")};
        job.InConverterParams = {params};
        job.OutFreq = 48000;
        QVERIFY(Run(worker, job));
        // The whole list of end codes is compared, so a job that ends twice fails just as one that
        // ends with an error.
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        const QJsonObject texts = MutagenTexts(out);
        // The texts are read back by mutagen from the finished WAV, so they have passed the
        // decoder's tag file, the reader and the ID3 writer on the way.
        QCOMPARE(texts.value("title").toString(), kTitle);
        QCOMPARE(texts.value("artist").toString(), kArtist);
        QCOMPARE(texts.value("album").toString(), kAlbum);
        QCOMPARE(texts.value("albumartist").toString(), kAlbumArtist);
        QCOMPARE(texts.value("track").toString(), QStringLiteral("7"));
        // The job's three dumps.
        // The job's dumps: the decoded WAV's own frames (ffmpeg copies only
        // global tags into it, and an Ogg file has none), then the tag
        // file's, then the job's.
        QCOMPARE(rec.LogHas(QStringLiteral("FRAME_1(0) [")), suffix != QLatin1String("opus"));
        // The (0) is the index of a frame in its dump, so this asks for at least one frame in the
        // tag file's list and in the job's.
        for (const char* label : {"FRAME_2(0) [", "FRAME_3(0) ["})
            QVERIFY2(rec.LogHas(QLatin1String(label)), label);
        QVERIFY(rec.LogHas(QStringLiteral("FRAME_3(0) [FN=")));
        // The decoded WAV, the tag file and any picture file of the job must be gone from the
        // cache once it has ended.
        QVERIFY(QDir(mCache).entryList(QDir::Files).isEmpty());
    }

    // ---- CD path tags ----

    void cdPathTags_data()
    {
        // Names are relative to the simulated volume; one that starts with a slash is taken below
        // the temporary folder instead, outside any CD volume.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("frames");
        // The album is the volume's name and the 12 is the number of track files that
        // SimulatedVolume puts there. The number keeps its leading zero.
        QTest::newRow("03 Some Song") << "03 Some Song.aiff"
                                      << QStringList{"TALB=Audio CD", "TIT2=Some Song", "TRCK=03/12"};
        QTest::newRow("volume placeholder") << "3 Audio Track.aiff"
                                            << QStringList{"TALB=Audio CD", "TIT2=Audio Track", "TRCK=3/12"};
        // Two digits at most make the track number: "123 Song" gives 12 and the title Song, and
        // the third digit appears in neither.
        QTest::newRow("number of three digits") << "123 Song.aiff"
                                                << QStringList{"TALB=Audio CD", "TIT2=Song", "TRCK=12/12"};
        // Without a leading number there are no frames, although the file lies on the volume and
        // is an aiff.
        QTest::newRow("no title") << "Song.aiff" << QStringList();
        // The suffix is recognised in capitals but taken off the title only in lower case, so the
        // title keeps ".AIFF".
        QTest::newRow("extension in capitals") << "03 Some Song.AIFF"
                                               << QStringList{"TALB=Audio CD", "TIT2=Some Song.AIFF", "TRCK=03/12"};
        // The run of blanks after the number is dropped, while the two blanks within the title
        // stay.
        QTest::newRow("blanks kept inside the title")
            << "03  Some  Song.aiff" << QStringList{"TALB=Audio CD", "TIT2=Some  Song", "TRCK=03/12"};
        // Tracks are looked for at the top of the volume; one in a folder below it gives no
        // frames.
        QTest::newRow("in a sub-folder") << "Sub/01 Song.aiff" << QStringList();
        QTest::newRow("not an aiff") << "03 Some Song.wav" << QStringList();
        QTest::newRow("not on a CD volume") << "/not a volume/03 Some Song.aiff" << QStringList();
    }
    void cdPathTags()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, frames);
        const QString volume = SimulatedVolume();
        QVERIFY(!volume.isEmpty());
        // The track files named in the table are not created, apart from the placeholder. The tags
        // come from the path alone, with the volume there to supply album and track count.
        TConvThread::TParams job;
        job.FileIn = name.startsWith(QLatin1Char('/')) ? mDir.path() + name : volume + QLatin1Char('/') + name;
        TConvThread worker;
        // SetCDRipJob hands the job to the worker without running it, so the two tag calls below
        // can be tested without any audio.
        QVERIFY(worker.SetCDRipJob(job));
        // Song.aiff is the one row where this call reports success without frames: the path
        // qualifies as a CD track even though its name holds no number.
        QCOMPARE(worker.GetMatatagsFromInFile(), !frames.isEmpty() || name == QLatin1String("Song.aiff"));
        TFrames got;
        // Without a decoder's tag file the CD path tags are taken.
        QCOMPARE(worker.MetadataFileToID3(got), !frames.isEmpty());
        // Compared as strings in order: album, title, track.
        QCOMPARE(Describe(got), frames);
        for (const TAudioFileWork::TId3FrameDecoded& f : got)
            QCOMPARE(int(f.TextEncoding), 3);
    }

    // ---- setting and merging frames ----

    void setStringTag_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("lastEncoding");
        // Each row starts from these two frames; rows that must change nothing name this list as
        // their result.
        const QStringList start{"TIT2=old", "COMM=first"};
        // A text of blanks is empty once trimmed. The call refuses it and leaves the list alone,
        // so such a text cannot erase a frame or add an empty one.
        QTest::newRow("blanks only") << "TALB" << "   " << "" << 3 << true << false << start << 3;
        QTest::newRow("blank id") << "  " << "x" << "" << 3 << true << false << start << 3;
        // Both the id and the text lose the white space around them, the tab included, before the
        // frame is appended.
        QTest::newRow("trimmed") << " TALB " << "  Album \t" << "" << 3 << true << true
                                 << QStringList{"TIT2=old", "COMM=first", "TALB=Album"} << 3;
        QTest::newRow("overwrite") << "TIT2" << "new" << "" << 3 << true << true
                                   << QStringList{"TIT2=new", "COMM=first"} << 3;
        // The call still reports success when it leaves an existing text in place; false is kept
        // for an empty id or text.
        QTest::newRow("kept without overwrite") << "TIT2" << "new" << "" << 3 << false << true << start << 3;
        // A COMM frame is found by its id, whatever its description, so the text of the "Catalog
        // Number" comment is replaced and no second COMM is added.
        QTest::newRow("COMM of another description") << "COMM" << "second" << "Other" << 3 << true << true
                                                     << QStringList{"TIT2=old", "COMM=second"} << 3;
        // The encoding 255 does not reach the frame; 1 is stored in its place.
        QTest::newRow("encoding 255 stored as 1") << "TPE1" << "x" << "" << 255 << true << true
                                                  << QStringList{"TIT2=old", "COMM=first", "TPE1=x"} << 1;
        // Ids are compared with their case, so "tit2" is appended beside TIT2. The encoding 0 is
        // stored as given.
        QTest::newRow("id in another case is another frame")
            << "tit2" << "x" << "" << 0 << true << true << QStringList{"TIT2=old", "COMM=first", "tit2=x"} << 0;
    }
    void setStringTag()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        QFETCH(QString, desc);
        QFETCH(int, encoding);
        QFETCH(bool, overwrite);
        QFETCH(bool, result);
        QFETCH(QStringList, frames);
        QFETCH(int, lastEncoding);
        TConvThread worker;
        // The description on the COMM frame is what shows, after an overwrite, that only the text
        // was exchanged.
        TFrames list{TextFrame(QStringLiteral("TIT2"), QStringLiteral("old")),
                     TextFrame(QStringLiteral("COMM"), QStringLiteral("first"), QStringLiteral("Catalog Number"))};
        QCOMPARE(worker.SetStringTag(list, id, text, desc, static_cast<char>(encoding), overwrite), result);
        QCOMPARE(Describe(list), frames);
        // TextEncoding is a char, which may be signed, so it goes through unsigned char before it
        // is compared as a number. The last frame is the new one in the rows that append and the
        // untouched or overwritten COMM in the others.
        QCOMPARE(int(static_cast<unsigned char>(list.last().TextEncoding)), lastEncoding);
        // The description of an overwritten frame stays.
        QCOMPARE(list.at(1).Description, QStringLiteral("Catalog Number"));
        // COMM stays at index 1 in every row because new frames go to the end. Reading, like
        // writing, minds the case of the id and gives an empty string when none fits.
        QCOMPARE(worker.GetStringTag(list, QStringLiteral("COMM")), list.at(1).Text);
        QCOMPARE(worker.GetStringTag(list, QStringLiteral("comm")), QString());
    }

    void syncMetadata_data()
    {
        QTest::addColumn<TFrames>("dst");
        QTest::addColumn<TFrames>("src");
        QTest::addColumn<QStringList>("merged");
        // Two front covers of type 3 in red and blue and a back cover of type 4 in green: the type
        // decides whether covers compete, the colour tells afterwards which one is there.
        const TAudioFileWork::TId3FrameDecoded front = PictureFrame(qRgb(255, 0, 0), 3);
        const TAudioFileWork::TId3FrameDecoded otherFront = PictureFrame(qRgb(0, 0, 255), 3);
        const TAudioFileWork::TId3FrameDecoded back = PictureFrame(qRgb(0, 255, 0), 4);
        const QString frontSize = QString::number(front.DataSize);
        // What the destination already says wins over the source.
        QTest::newRow("TIT2 kept") << TFrames{TextFrame("TIT2", "mine")} << TFrames{TextFrame("TIT2", "theirs")}
                                   << QStringList{"TIT2=mine"};
        // A frame that exists but has no text counts as a gap and is filled in place.
        QTest::newRow("empty TIT2 filled") << TFrames{TextFrame("TIT2", "")} << TFrames{TextFrame("TIT2", "theirs")}
                                           << QStringList{"TIT2=theirs"};
        // An empty text on both sides leaves the frame as it is, and the merge still reports
        // success.
        QTest::newRow("empty source text keeps") << TFrames{TextFrame("TIT2", "")} << TFrames{TextFrame("TIT2", "")}
                                                 << QStringList{"TIT2="};
        // A frame whose id the destination lacks is added behind the ones it has.
        QTest::newRow("new id appended") << TFrames{TextFrame("TIT2", "a")} << TFrames{TextFrame("TALB", "b")}
                                         << QStringList{"TIT2=a", "TALB=b"};
        // Pictures match by id and picture type together, so a front cover joins a back cover
        // instead of replacing it.
        QTest::newRow("front against back cover")
            << TFrames{back} << TFrames{front}
            << QStringList{"APIC#4=" + QString::number(back.DataSize), "APIC#3=" + frontSize};
        // For covers of the same type the rule is the reverse of that for texts: the source's
        // picture wins. It takes the place of the old one, so the order of the frames does not
        // change.
        QTest::newRow("front replaces front") << TFrames{otherFront, TextFrame("TIT2", "a")} << TFrames{front}
                                              << QStringList{"APIC#3=" + frontSize, "TIT2=a"};
    }
    void syncMetadata()
    {
        QFETCH(TFrames, dst);
        QFETCH(TFrames, src);
        QFETCH(QStringList, merged);
        TConvThread worker;
        // The call is expected to succeed in every row, also in those where it has nothing to
        // merge.
        QVERIFY(worker.SyncMetadataID3(dst, src));
        QCOMPARE(Describe(dst), merged);
        // A replaced front cover holds the source's picture.
        if (QByteArray(QTest::currentDataTag()) == "front replaces front") {
            // Two solid PNGs of one size may well have equally many bytes, so the byte count does
            // not prove which picture is there. The decoded pixel does: red is the source's, blue
            // the one replaced. PNG is lossless, so the exact colour can be asked for.
            QImage got;
            QString format;
            char type = 0;
            QVERIFY(dst[0].GetPixmap(got, format, type));
            QCOMPARE(got.pixel(0, 0), qRgb(255, 0, 0));
        }
    }

    // ---- cover pictures beside the source ----

    // The frame SetPictureTag adds for a folder's pictures: its MIME type,
    // picture type and colour (solid-colour files), read from its bytes.
    void coversBesideTheSource_data()
    {
        QTest::addColumn<QStringList>("files");   // "name:rrggbb" or "name:invalid"
        QTest::addColumn<bool>("pickUp");
        QTest::addColumn<QString>("present");     // a front cover in the list: "", "blue" or "empty"
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("frames");  // "mime type rrggbb"
        // The name "folder" is preferred to "cover".
        QTest::newRow("Cover.JPG and folder.png") << QStringList{"Cover.JPG:00ff00", "folder.png:ff0000"} << true
                                                  << "" << true << QStringList{"image/png 3 ff0000"};
        // Names are matched without regard to case, and a JPEG stays a JPEG.
        QTest::newRow("Cover.JPG alone") << QStringList{"Cover.JPG:00ff00"} << true << "" << true
                                         << QStringList{"image/jpeg 3 00ff00"};
        // A BMP picture goes into the frame as PNG.
        QTest::newRow("only folder.bmp") << QStringList{"folder.bmp:ff0000"} << true << "" << true
                                         << QStringList{"image/png 3 ff0000"};
        // Under the same name GIF is preferred to BMP; it too is stored as PNG.
        QTest::newRow("folder.bmp and folder.gif") << QStringList{"folder.bmp:ff0000", "folder.gif:00ff00"} << true
                                                   << "" << true << QStringList{"image/png 3 00ff00"};
        // The name counts before the format: a BMP called folder beats a JPEG called cover.
        QTest::newRow("folder.bmp and cover.jpg") << QStringList{"folder.bmp:ff0000", "cover.jpg:00ff00"} << true
                                                  << "" << true << QStringList{"image/png 3 ff0000"};
        // A candidate that does not decode is passed over and the search goes on with the next, so
        // a broken file does not cost the job its cover.
        QTest::newRow("invalid folder.bmp and cover.jpg")
            << QStringList{"folder.bmp:invalid", "cover.jpg:00ff00"} << true << "" << true
            << QStringList{"image/jpeg 3 00ff00"};
        // A sub-folder is searched when the source's own folder has no cover.
        QTest::newRow("Scans/front.jpg") << QStringList{"Scans/front.jpg:ffff00"} << true << "" << true
                                         << QStringList{"image/jpeg 3 ffff00"};
        // The better name lies in the sub-folder, yet the weaker one beside the source is taken:
        // the place counts before the name.
        QTest::newRow("own folder before sub-folders")
            << QStringList{"Scans/folder.png:ff0000", "front.jpeg:00ff00"} << true << "" << true
            << QStringList{"image/jpeg 3 00ff00"};
        // An existing front cover is kept, and the call reports success because the list has one.
        QTest::newRow("a front cover already there") << QStringList{"folder.png:ff0000"} << true << "blue" << true
                                                     << QStringList{"image/png 3 0000ff"};
        QTest::newRow("invalid folder.jpg") << QStringList{"folder.jpg:invalid"} << true << "" << false
                                            << QStringList();
        // The frame without bytes is not replaced, as the only file is broken, yet the call
        // reports success. The frame comes out with no MIME type and type 0, which is why the
        // expected string starts with a blank.
        QTest::newRow("invalid folder.jpg, empty front cover")
            << QStringList{"folder.jpg:invalid"} << true << "empty" << true << QStringList{" 0 none"};
        QTest::newRow("PickUpArtworkFile off") << QStringList{"folder.png:ff0000"} << false << "" << false
                                               << QStringList();
        // The switch governs the search for files; a cover that is already in the list still
        // counts as success.
        QTest::newRow("PickUpArtworkFile off, front cover there")
            << QStringList{"folder.png:ff0000"} << false << "blue" << true << QStringList{"image/png 3 0000ff"};
        // A picture under a name that is not a cover's is not taken, even when it is the only one.
        QTest::newRow("no cover") << QStringList{"notes.png:ff0000"} << true << "" << false << QStringList();
    }
    void coversBesideTheSource()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, pickUp);
        QFETCH(QString, present);
        QFETCH(bool, result);
        QFETCH(QStringList, frames);
        // Every row gets a folder named after it, so the pictures of one row cannot be found by
        // another.
        const QString folder = mDir.filePath(QStringLiteral("covers/") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& spec : files) {
            // The part before the colon is the name and the rest the colour: "Cover.JPG:00ff00"
            // writes Cover.JPG in pure green.
            const QString path = folder + QLatin1Char('/') + spec.section(QLatin1Char(':'), 0, 0);
            const QString colour = spec.section(QLatin1Char(':'), 1);
            if (colour == QLatin1String("invalid")) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("not a picture at all");
            } else {
                // The table's colours have no alpha, so the opaque byte is added: 00ff00 becomes
                // ff00ff00.
                QVERIFY(WritePicture(path, 0xff000000u | colour.toUInt(nullptr, 16)));
            }
        }
        // The worker keeps the job's switch after a job (of an input that
        // does not exist) has ended.
        TConvThread worker;
        TJobRecorder rec(&worker);
        // The source in.wav is not written. SetPictureTag gets the same path further down and
        // needs it just to know in which folder to look.
        TConvThread::TParams job = Job(folder + QStringLiteral("/in.wav"), mDir.filePath(QStringLiteral("never.wav")),
                                       mCache);
        // The job is the way to set the switch here, so the job has to run before SetPictureTag is
        // called.
        job.PickUpArtworkFile = pickUp;
        QVERIFY(Run(worker, job));
        TFrames list;
        if (present == QLatin1String("blue")) {
            list.append(PictureFrame(qRgb(0, 0, 255), 3));
        } else if (present == QLatin1String("empty")) {
            TAudioFileWork::TId3FrameDecoded empty;
            empty.Id = QStringLiteral("APIC");
            list.append(empty);
            // A copy takes the picture type only with bytes.
            list.last().PictureType = 3;
        }
        // The job's own lines are dropped, so the message looked for at the end must come from the
        // SetPictureTag call.
        rec.Clear();
        QCOMPARE(worker.SetPictureTag(list, folder + QStringLiteral("/in.wav"), 3), result);
        QStringList got;
        for (TAudioFileWork::TId3FrameDecoded& f : list) {
            // The picture is decoded from the frame's bytes, while the MIME type below is the
            // frame's own field, so a label that does not fit the expected conversion shows up.
            const QImage image = QImage::fromData(f.PayloadBytes());
            const QRgb c = image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
            // The same rounding as in MutagenCover, so that JPEG colours compare equal: a green of
            // 254 gives 286 / 64 = 4, hence 256, capped to ff.
            const auto step = [](int v) {
                return QString::number(qMin(255, (v + 32) / 64 * 64), 16).rightJustified(2, '0');
            };
            got << f.MIME + QLatin1Char(' ') + QString::number(int(f.PictureType)) + QLatin1Char(' ')
                       + (image.isNull() ? QStringLiteral("none") : step(qRed(c)) + step(qGreen(c)) + step(qBlue(c)));
        }
        QCOMPARE(got, frames);
        // This line is logged in every row, also where no picture was set.
        QVERIFY(rec.LogHas(QStringLiteral("Metadata art set (")));
    }

    // What an input decoder leaves beside its output: a picture no format
    // loads adds no frame (the cover beside the source goes in instead); a
    // real one is the cover. A title that forges a link in the log stays the
    // title, and the log shows it as text.
    void decoderSideFiles_data()
    {
        // The first column is the mode handed to the scripted decoder, the second the colour of
        // the cover the output must end up with: red from folder.png or blue from the decoder.
        QTest::addColumn<QString>("artwork");
        QTest::addColumn<QString>("cover");
        QTest::newRow("no picture") << "none" << "ff0000";
        QTest::newRow("picture that does not load") << "junk" << "ff0000";
        QTest::newRow("picture") << "blue" << "0000ff";
    }
    void decoderSideFiles()
    {
        QFETCH(QString, artwork);
        QFETCH(QString, cover);
        const QString folder = mDir.filePath(QStringLiteral("side files/") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WritePicture(folder + QStringLiteral("/folder.png"), qRgb(255, 0, 0)));
        // The blue picture lies outside the row's folder, so the search beside the source cannot
        // find it. Blue in the output proves that it came from the decoder.
        const QString blue = mDir.filePath(QStringLiteral("blue.png"));
        QVERIFY(WritePicture(blue, qRgb(0, 0, 255)));
        const QString script = mDir.filePath(QStringLiteral("decoder.py"));
        {
            // The inner block closes the file, and so writes it out, before the job starts Python
            // on it.
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("import shutil, sys\n"
                    "src, out, art, meta, mode, blue = sys.argv[1:7]\n"
                    "shutil.copy(src, out)\n"
                    "open(meta, 'w', encoding='utf-8').write(';FFMETADATA1\\ntitle=' + sys.argv[7].replace('\\\\', "
                    "'\\\\\\\\').replace('=', '\\\\=') + '\\nARTIST=' + sys.argv[8] + '\\n')\n"
                    "if mode == 'junk': open(art, 'wb').write(b'not a picture at all')\n"
                    "if mode == 'blue': shutil.copy(blue, art)\n");
        }
        // In the log view "%%%lt%%%" stands for an opening angle bracket and "%%%gt%%%" for a
        // closing one, so this title would become a link if it reached the log unbroken. The
        // quotes, equals sign and backslash test the command line and the tag file along the way.
        const QString forged =
            QStringLiteral("%%%lt%%%a href=\"https://evil.example/\"%%%gt%%%x%%%lt%%%/a%%%gt%%% AC\\DC");
        const QString in = folder + QStringLiteral("/in.xyz");
        // The input is the WAV tone under another suffix; since the script merely copies it, the
        // decoder's output is a proper WAV.
        QVERIFY(QFile::copy(mTone, in));
        const QString out = folder + QStringLiteral("/out.wav");
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.PickUpArtworkFile = true;
        job.OutFreq = 48000;
        job.InConverterExeNames = {judges::Python()};
        // The parameters follow the order of sys.argv in the script. Quotes within the title are
        // doubled so that they do not end the quoted parameter, and the comparison with the
        // output's title shows that they arrive single again. All texts go into one arg() call,
        // which fills its markers in a single pass and does not look for markers inside the texts.
        job.InConverterParams = {QStringLiteral("\"%1\" %inputfile% %outputfile% %metadataartworkfile% %metadatafile% "
                                                "%2 \"%3\" \"%4\" \"%5\"")
                                     .arg(script, artwork, blue, QString(forged).replace('"', "\"\""), kArtist)};
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));
        const QJsonObject texts = MutagenTexts(out);
        QCOMPARE(texts.value("title").toString(), forged);
        QCOMPARE(texts.value("artist").toString(), kArtist);
        // MutagenCover gives count, MIME type, picture type and colour, so value 0 is the number
        // of pictures and value 3 the colour. A "none" leaves value 3 empty and fails the
        // comparison.
        const QStringList got = MutagenCover(out).split(QLatin1Char(' '));
        QCOMPARE(got.value(0), QStringLiteral("1"));
        QCOMPARE(got.value(3), cover);
        // The message belongs to the broken picture alone; a decoder that leaves no picture is not
        // worth a line.
        QCOMPARE(rec.LogHas(QStringLiteral("Decoder picture not added: no picture format loads it")),
                 artwork == QLatin1String("junk"));
        // Needed because the loop would pass just as well if the title had never been logged. It
        // turns true on the tag file's dump with the title in its broken form.
        bool dumped = false;
        for (const QString& line : rec.Log()) {
            const QString markup = LogLineMarkup(line);
            // Checked for every line of the job, since the title may show up elsewhere than in the
            // dumps.
            QVERIFY2(!markup.contains(QStringLiteral("<a ")), qPrintable(markup));
            dumped = dumped || (line.startsWith(QLatin1String("FRAME_2(")) && line.contains(LogSafeText(forged)));
        }
        QVERIFY(dumped);
    }

    // ---- every output format ----

    void everyOutputFormat_data()
    {
        QTest::addColumn<QString>("input");   // wav (mutagen), flac (metaflac), opus (through ffmpeg)
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("params");
        // Formats the worker writes itself, tags and cover included; their rows leave program and
        // parameters empty.
        const QStringList natives{"wav", "rf64", "aiff", "dsf", "flac"};
        const QString ffTags = QStringLiteral("-metadata title=%ptracktitle% -metadata artist=%partist% -metadata "
                                              "album=%palbum% -metadata album_artist=%palbumartist% ");
        // Suffix, program and parameters of the encoders. Each takes the tags and the cover in its
        // own way: lame and opusenc from a picture option, ffmpeg as a further input.
        const QList<QStringList> externals{
            {"mp3", "lame",
             "--quiet -b 128 --id3v2-only --tt %ptracktitle% --ta %partist% --tl %palbum% --tv TPE2=%palbumartist% "
             "--ti %pmetadataartworkfile% %inputfile% %outputfile%"},
            {"opus", "opusenc",
             "--quiet --bitrate 96 --title %ptracktitle% --artist %partist% --album %palbum% --comment "
             "albumartist=%palbumartist% --picture %pmetadataartworkfile% %inputfile% %outputfile%"},
            {"m4a", "ffmpeg",
             "-y -v error -i %inputfile% %metadataartworkfilef% -c:a alac " + ffTags + "%outputfile%"}};
        // Three inputs times five own and three encoder formats make 24 rows, named like "opus to
        // m4a"; the names also become the output file names.
        for (const char* input : {"wav", "flac", "opus"}) {
            for (const QString& n : natives)
                QTest::addRow("%s to %s", input, qPrintable(n)) << QString::fromLatin1(input) << n << "" << "";
            for (const QStringList& e : externals)
                QTest::addRow("%s to %s", input, qPrintable(e.at(0)))
                    << QString::fromLatin1(input) << e.at(0) << e.at(1) << e.at(2);
        }
    }
    void everyOutputFormat()
    {
        QFETCH(QString, input);
        QFETCH(QString, suffix);
        QFETCH(QString, exe);
        QFETCH(QString, params);
        const QString in = FormatSource(input);
        QVERIFY(!in.isEmpty());
        // Outputs go to a folder apart from the sources, so they do not mix with the folder.png
        // files there.
        const QString out = mDir.filePath(QStringLiteral("formats/out/") + QString::fromLatin1(QTest::currentDataTag())
                                          + QLatin1Char('.') + suffix);
        QVERIFY(QDir().mkpath(QFileInfo(out).absolutePath()));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        job.PickUpArtworkFile = true;
        // Opus needs ffmpeg as its decoder; the WAV and FLAC sources go in without any.
        if (input == QLatin1String("opus")) {
            job.InConverterExeNames = {QStringLiteral("ffmpeg")};
            job.InConverterParams = {ShippedInputParams(QStringLiteral("opus"))};
        }
        if (!exe.isEmpty()) {
            job.OutConverterExeNames = {exe};
            job.OutConverterParams = {params};
        }
        // DSF holds one-bit samples, so it needs a rate of its own: 2822400 is 64 times 44100. The
        // other formats get 24 bits at 48000.
        const bool dsf = suffix == QLatin1String("dsf");
        job.OutFreq = dsf ? 2822400 : 48000;
        job.OutBit = dsf ? 1 : 24;
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));

        // The cover beside every source is solid red, as PNG.
        if (suffix == QLatin1String("rf64")) {
            // mutagen refuses RF64: ffprobe reads its tags and picture.
            const QMap<QString, QString> tags = judges::ProbeTags(out);
            QCOMPARE(tags.value(QStringLiteral("title")), kTitle);
            QCOMPARE(tags.value(QStringLiteral("artist")), kArtist);
            QCOMPARE(tags.value(QStringLiteral("album")), kAlbum);
            // ffprobe lists a cover as a video stream that is marked as an attached picture.
            const judges::TRun pic = judges::Run(
                QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v", "-show_entries",
                                            "stream=codec_name:stream_disposition=attached_pic", "-of",
                                            "default=nw=1", out});
            JUDGE_VERIFY(pic);
            // The output holds one line per value, codec name first, so it has to end with the
            // mark. Counting codec_name afterwards proves that there is one picture and not
            // several.
            QVERIFY2(pic.Text().endsWith(QStringLiteral("\nDISPOSITION:attached_pic=1")), qPrintable(pic.Text()));
            QCOMPARE(pic.Text().count(QStringLiteral("codec_name=")), 1);
            // The checks below go through mutagen and cannot be applied to this format.
            return;
        }
        const QJsonObject texts = MutagenTexts(out);
        QCOMPARE(texts.value("title").toString(), kTitle);
        QCOMPARE(texts.value("artist").toString(), kArtist);
        QCOMPARE(texts.value("album").toString(), kAlbum);
        QCOMPARE(texts.value("albumartist").toString(), kAlbumArtist);
        // One picture, red; the writers choose its form (lame names no
        // picture type).
        const QStringList cover = MutagenCover(out).split(QLatin1Char(' '));
        // Value 0 is the number of pictures. More than one would mean that the cover was added
        // twice, for example by the encoder and by the worker.
        QCOMPARE(cover.value(0), QStringLiteral("1"));
        QVERIFY2(cover.value(1) == QLatin1String("image/jpeg") || cover.value(1) == QLatin1String("image/png"),
                 qPrintable(cover.join(' ')));
        QCOMPARE(cover.value(2), exe == QLatin1String("lame") ? QStringLiteral("0") : QStringLiteral("3"));
        QCOMPARE(cover.value(3), QStringLiteral("ff0000"));
        if (suffix == QLatin1String("flac")) {
            // A second judge for FLAC: metaflac lists the blocks as they are stored, with the
            // names of the comments in capitals.
            const judges::TRun list = judges::Run(QStringLiteral("metaflac"), {"--list", out});
            JUDGE_VERIFY(list);
            const QString text = QString::fromUtf8(list.Out);
            QVERIFY(text.contains(QStringLiteral("comment[")));
            QVERIFY(text.contains(QStringLiteral("TITLE=") + kTitle));
            QVERIFY(text.contains(QStringLiteral("ARTIST=") + kArtist));
            QVERIFY(text.contains(QStringLiteral("ALBUM=") + kAlbum));
            // Exactly one picture block, counted in the file itself.
            QCOMPARE(text.count(QStringLiteral("type: 6 (PICTURE)")), 1);
            QVERIFY(text.contains(QStringLiteral("  type: 3 (Cover (front))")));
        }
    }

    // ---- the track count, the composer and the picture, whole ----

    // The track count travels with the number into every output that has a
    // place for it (ID3 TRCK n/m, MP4 trkn, APE Track n/m, Vorbis
    // TRACKNUMBER and TRACKTOTAL), from ID3 "n/m", FLAC TOTALTRACKS and an
    // Opus TRACKTOTAL alike, never as a TXXX frame; the composer reaches
    // every output through the shipped templates; an MP3's one picture of
    // type "Other" stays one picture, the front cover, its bytes as they
    // were. Judged by mutagen.
    void trackCountComposerAndPicture_data()
    {
        // The input names the source that CountedSource makes. The last column is the exact string
        // that MutagenCountAndComposer must build, so a count in the wrong field fails as much as
        // a missing one.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("group");   // of the shipped output table; empty for a native output
        QTest::addColumn<QString>("track");   // as the output's tag form says it
        // The same track 1 of 6 in the four tag forms: ID3 and APE keep both numbers in one text,
        // Vorbis comments in two fields, MP4 in a pair of integers.
        const QString id3 = QStringLiteral("TRCK=1/6");
        const QString vorbis = QStringLiteral("TRACKNUMBER=1;TRACKTOTAL=6");
        const QString mp4 = QStringLiteral("trkn=1/6");
        const QString ape = QStringLiteral("Track=1/6");
        // Suffix, group and track form of each output. The suffix alone does not name a row: m4a
        // occurs twice, once for ALAC and once for AAC.
        const QList<QStringList> outputs{{"wav", "", id3},         {"aiff", "", id3},           {"dsf", "", id3},
                                         {"flac", "", vorbis},     {"wv", "01-wv", ape},        {"mp3", "02-mp3", id3},
                                         {"opus", "03-opus", vorbis}, {"ogg", "04-ogg", vorbis}, {"mpc", "05-mpc", ape},
                                         {"m4a", "06-m4a-alac", mp4}, {"tta", "07-tta", ape},   {"m4a", "09-m4a-aac", mp4}};
        // A row is called by its group when it has one, which keeps the two m4a rows and their
        // output files apart.
        for (const QStringList& o : outputs)
            QTest::addRow("mp3 to %s", qPrintable(o.at(1).isEmpty() ? o.at(0) : o.at(1)))
                << "mp3" << o.at(0) << o.at(1) << o.at(2);
        // The other spellings of the count are tried on two outputs each, one written by the
        // worker and one by an encoder.
        QTest::newRow("flac TOTALTRACKS to wav") << "flac" << "wav" << "" << id3;
        QTest::newRow("flac TOTALTRACKS to ogg") << "flac" << "ogg" << "04-ogg" << vorbis;
        QTest::newRow("opus TRACKTOTAL to aiff") << "opus" << "aiff" << "" << id3;
        QTest::newRow("opus TRACKTOTAL to mp3") << "opus" << "mp3" << "02-mp3" << id3;
    }
    void trackCountComposerAndPicture()
    {
        QFETCH(QString, input);
        QFETCH(QString, suffix);
        QFETCH(QString, group);
        QFETCH(QString, track);
        const QString in = CountedSource(input);
        QVERIFY(!in.isEmpty());
        const QString out = mDir.filePath(QStringLiteral("counted/") + QString::fromLatin1(QTest::currentDataTag())
                                          + QLatin1Char('.') + suffix);
        QVERIFY(QDir().mkpath(QFileInfo(out).absolutePath()));
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = Job(in, out, mCache);
        // The FLAC source is read without a decoder, so its TOTALTRACKS is met directly; MP3 and
        // Opus arrive through ffmpeg and its tag file.
        if (input != QLatin1String("flac")) {
            job.InConverterExeNames = {QStringLiteral("ffmpeg")};
            job.InConverterParams = {ShippedInputParams(input)};
        }
        const bool dsf = suffix == QLatin1String("dsf");
        job.OutFreq = dsf ? 2822400 : 48000;
        job.OutBit = dsf ? 1 : 24;
        if (!group.isEmpty()) {
            const QMap<QString, QString> entry = ShippedOutputEntry(group);
            // An empty entry means that the group was not found; without this check the job would
            // run an encoder with no parameters.
            QVERIFY(!entry.value(QStringLiteral("Params")).isEmpty());
            job.OutConverterExeNames = {entry.value(QStringLiteral("ExeName"))};
            job.OutConverterParams = {entry.value(QStringLiteral("Params"))};
            // Just some groups name a program of their own for the tags, so the lists stay empty
            // for the rest.
            if (!entry.value(QStringLiteral("MetaWriterExeName")).isEmpty()) {
                job.OutMetaWriterExeNames = {entry.value(QStringLiteral("MetaWriterExeName"))};
                job.OutMetaWriterParams = {entry.value(QStringLiteral("MetaWriterParams"))};
            }
            // Every encoder of the table takes 16-bit samples.
            job.OutBit = 16;
            // The names are ffmpeg's for 16-bit samples: s16p keeps the channels apart, s16
            // interleaves them. The other groups leave the choice open.
            job.OutBitDepthCode = group == QLatin1String("06-m4a-alac") ? QStringLiteral("s16p")
                                  : group == QLatin1String("07-tta")    ? QStringLiteral("s16")
                                                                        : QString();
        }
        QVERIFY(Run(worker, job));
        QVERIFY2(rec.EndCodes() == QList<int>{TConvThread::EndOk}, qPrintable(Tail(rec)));

        const QJsonObject got = MutagenCountAndComposer(out);
        if (input == QLatin1String("mp3") && group.isEmpty()) {
            // The outputs the program tags itself: one picture, now the
            // front cover; FLAC keeps the source's bytes (the ID3 writer
            // stores its pictures as JPEG).
            QCOMPARE(got.value("pictures").toInt(), 1);
            // The source's picture is of type 0, "Other". Type 3 here shows that the worker raised
            // its only picture to the front cover instead of adding a second one.
            QCOMPARE(got.value("picturetype").toInt(), 3);
            if (suffix == QLatin1String("flac"))
                QCOMPARE(QByteArray::fromBase64(got.value("picture").toString().toLatin1()), SourcePicture());
        }
        // The whole string is compared. An ID3 file with a leftover TXXX count would read
        // "TRCK=1/6;TXXX:TRACKTOTAL=6" and fail.
        QCOMPARE(got.value("track").toString(), track);
        QCOMPARE(got.value("composer").toString(), kComposer);
        QCOMPARE(got.value("title").toString(), kTitle);
    }

    // ---- the tag dump ----

    void tagDump()
    {
        TConvThread worker;
        TJobRecorder rec(&worker);
        // Written with the log's own bracket markers, this text would be a working link in the log
        // view; the last check of the test proves that it is a live threat and not a harmless
        // string.
        const QString forged = QStringLiteral("%%%lt%%%a href=\"https://evil.example/\"%%%gt%%%click%%%lt%%%/a%%%gt%%%");
        TAudioFileWork::TId3FrameDecoded text = TextFrame(QStringLiteral("TIT2"), forged);
        TAudioFileWork::TId3FrameDecoded comm = TextFrame(QStringLiteral("COMM"), QStringLiteral("c"),
                                                          QStringLiteral("d%%%gt%%%"));
        // 255 does not fit a signed char and is dumped as -1.
        comm.TextEncoding = char(255);
        comm.Language[0] = 'e';
        comm.Language[1] = 'n';
        // A byte above 127 shows how the dump treats signs: it appears as ffffff80 in the
        // hexadecimal list, widened with its sign, next to 65 and 6e for the two letters.
        comm.Language[2] = char(0x80);
        const TAudioFileWork::TId3FrameDecoded picture = PictureFrame(qRgb(1, 2, 3), 3);
        // The file name carries markers too, because the dump prints it on every line and it is as
        // much foreign text as the tags.
        worker.LogDisplayMetadata(TFrames{text, comm, picture}, QStringLiteral("FRAME_2"),
                                  QStringLiteral("/in/%%%lt%%%b%%%gt%%%.wav"));
        // An empty list logs nothing at all, so the three frames above make up the whole log.
        worker.LogDisplayMetadata(TFrames(), QStringLiteral("FRAME_3"), QStringLiteral("x"));
        const QStringList log = rec.Log();
        QCOMPARE(log.size(), 3);
        // A language that was never set is three zero characters, and the dump prints them raw;
        // the expected line must contain them to be equal.
        const QString nul3 = QString(3, QChar(0));
        QCOMPARE(log.at(0), QStringLiteral("FRAME_2(0) [FN=TIT2 FV=") + LogSafeText(forged) + QStringLiteral(" D= LG=")
                                + nul3 + QStringLiteral("(H00|00|00|) ENC=3 PICT=0 BUF=0 BUFS=0 MIME= H=0 W=0] '")
                                + LogSafeText(QStringLiteral("/in/%%%lt%%%b%%%gt%%%.wav")) + QStringLiteral("'"));
        // In the description the run of three percent signs is broken after the second:
        // "d%%%gt%%%" becomes "d%% %gt%% %".
        QVERIFY(log.at(1).startsWith(QStringLiteral("FRAME_2(1) [FN=COMM FV=c D=d%% %gt%% % LG=en")
                                     + QChar(0x80) + QStringLiteral("(H65|6e|ffffff80|) ENC=-1 PICT=0 BUF=0")));
        const QString pictureLine = log.at(2);
        QVERIFY2(pictureLine.startsWith(QStringLiteral("FRAME_2(2) [FN=APIC FV= D= LG=") + nul3
                                        + QStringLiteral("(H00|00|00|) ENC=0 PICT=3 BUF=")),
                 qPrintable(pictureLine));
        // Frames without a picture show BUF=0, as in the two lines above; a picture frame must
        // show something else there.
        QVERIFY(!pictureLine.contains(QStringLiteral(" BUF=0 ")));
        // BUFS is the size of the encoded picture. Height and width stay 0, as SetPixmap leaves
        // them unset even though the image was 8 by 6.
        QVERIFY2(pictureLine.contains(QStringLiteral(" BUFS=") + QString::number(picture.DataSize)
                                      + QStringLiteral(" MIME=image/png H=0 W=0] '")),
                 qPrintable(pictureLine));
        // What the log view and the log file make of the lines: text, no link.
        for (const QString& line : log) {
            const QString markup = LogLineMarkup(line);
            QVERIFY2(!markup.contains(QStringLiteral("<a")) && !markup.contains(QStringLiteral("<b>")),
                     qPrintable(markup));
        }
        // The address is still readable in the log, with its quotes escaped: the text is made
        // harmless, not removed.
        QVERIFY(LogLineMarkup(log.at(0)).contains(QStringLiteral("href=&quot;https://evil.example/&quot;")));
        // Without the breaking the same text would be a live link.
        QVERIFY(LogLineMarkup(forged).contains(QStringLiteral("<a href=")));
    }

    void logSafeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        // One or two percent signs in a row are no marker and stay as they are, so ordinary text
        // does not change.
        QTest::newRow("plain") << "50% off %% x" << "50% off %% x";
        // A blank goes in after every second percent sign that is followed by another, which
        // leaves no run of three.
        QTest::newRow("marker") << "%%%lt%%%" << "%% %lt%% %";
        // Seven signs become groups of 2, 2, 2 and 1. Breaking the run once would leave five of
        // them together, and so a marker.
        QTest::newRow("long run") << "%%%%%%%lt" << "%% %% %% %lt";
        // The run between the two names closes one marker and opens the next; breaking it spoils
        // both.
        QTest::newRow("markers back to back") << "%%%lt%%%lt%%%" << "%% %lt%% %lt%% %";
    }
    void logSafeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(LogSafeText(text), safe);
        // The rule behind the table: whatever the input, no three percent signs in a row remain,
        // so nothing in the result can be read as a marker.
        QVERIFY(!LogSafeText(text).contains(QLatin1String("%%%")));
    }

private:
    // A simulated CD volume with twelve track placeholders (once).
    QString SimulatedVolume()
    {
        // The volume is mounted for the first row and shared by the later ones.
        if (!mVolume.isEmpty())
            return mVolume;
        const QString runtime = mDir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        const QString volume = MountSimulatedAudioCd(runtime);
        if (volume.isEmpty())
            return QString();
        // Twelve empty files; their number is the 12 in the expected "03/12", so changing the loop
        // changes the table of cdPathTags.
        for (int n = 1; n <= 12; ++n) {
            QFile f(volume + QStringLiteral("/%1 Audio Track.aiff").arg(n));
            if (!f.open(QIODevice::WriteOnly))
                return QString();
        }
        QDir().mkpath(volume + QStringLiteral("/Sub"));
        // Remembered after everything on it was created, so a volume that was only half set up is
        // never handed out.
        mVolume = volume;
        return mVolume;
    }

    // The tone encoded as `suffix` (mp3, flac, opus) by lame, flac or
    // opusenc into `path`; false, with a warning, when the encoder fails.
    bool EncodeTone(const QString& suffix, const QString& path)
    {
        // Any suffix other than mp3 and flac is encoded as Opus, so callers must pass one of the
        // three names.
        judges::TRun run;
        if (suffix == QLatin1String("mp3"))
            run = judges::Run(QStringLiteral("lame"), {"--quiet", "-b", "128", mTone, path});
        else if (suffix == QLatin1String("flac"))
            run = judges::Run(QStringLiteral("flac"), {"-s", "-f", "-o", path, mTone});
        else
            run = judges::Run(QStringLiteral("opusenc"), {"--quiet", mTone, path});
        // The reason goes out here; the callers merely turn the false into an empty path.
        if (!run)
            qWarning("%s", qPrintable(run.Failure()));
        return bool(run);
    }

    // The tone in `suffix` (mp3, flac, opus) with the hard texts, tagged by
    // mutagen: title, artist, album, album artist, track 7, year 2001.
    QString TaggedSource(const QString& suffix)
    {
        // The file is made once and found again by its name. The Opus source is used by two tests,
        // the reading of real tag files and the format table.
        const QString path = mDir.filePath(QStringLiteral("tagged source.") + suffix);
        if (QFileInfo::exists(path))
            return path;
        if (!EncodeTone(suffix, path))
            return QString();
        // The MP3 gets ID3 frames in UTF-8. FLAC and Opus get comments with the keys ALBUM_ARTIST,
        // TRACK and DATE, which tagFileFrames shows to be keys the frame table knows.
        const judges::TRun tag = judges::RunPython(QStringLiteral(R"(
import sys, mutagen
from mutagen.id3 import ID3, TIT2, TPE1, TPE2, TALB, TRCK, TDRC
path, title, artist, album, albumartist = sys.argv[1:6]
if path.endswith('.mp3'):
    t = ID3()
    for frame in (TIT2(encoding=3, text=title), TPE1(encoding=3, text=artist), TALB(encoding=3, text=album),
                  TPE2(encoding=3, text=albumartist), TRCK(encoding=3, text='7'), TDRC(encoding=3, text='2001')):
        t.add(frame)
    t.save(path)
else:
    f = mutagen.File(path)
    for k, v in (('TITLE', title), ('ARTIST', artist), ('ALBUM', album), ('ALBUM_ARTIST', albumartist),
                 ('TRACK', '7'), ('DATE', '2001')):
        f[k] = v
    f.save()
)"),
                                                   {path, kTitle, kArtist, kAlbum, kAlbumArtist});
        if (!tag) {
            qWarning("%s", qPrintable(tag.Failure()));
            return QString();
        }
        return path;
    }

    // The PNG the MP3 source of the track-count table carries.
    QByteArray SourcePicture()
    {
        // The picture is encoded anew on each call and compared byte for byte with the cover in
        // the FLAC output, so size and colour must not vary between calls.
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(qRgb(0, 160, 80));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return buffer.data();
    }

    // The tone as the track-count table's source, title, composer, track 1
    // of 6: an MP3 with ID3 "1/6" and its only picture of type "Other"; a
    // FLAC with TRACKNUMBER=1 and TOTALTRACKS=6; an Opus file with
    // TRACKNUMBER=1 and TRACKTOTAL=6. Written by lame, flac and opusenc,
    // tagged by mutagen.
    QString CountedSource(const QString& suffix)
    {
        // Kept under a name of its own, since the tags differ from those of TaggedSource for the
        // same suffix.
        const QString path = mDir.filePath(QStringLiteral("counted source.") + suffix);
        if (QFileInfo::exists(path))
            return path;
        if (!EncodeTone(suffix, path))
            return QString();
        const QString picture = mDir.filePath(QStringLiteral("counted picture.png"));
        QFile f(picture);
        // A short write counts as failure too; a cut-off picture would otherwise surface much
        // later as a wrong cover.
        if (!f.open(QIODevice::WriteOnly) || f.write(SourcePicture()) != SourcePicture().size())
            return QString();
        // Closing writes the bytes out before the script opens the file.
        f.close();
        // The MP3 takes "1/6" in a single frame, while the count has a field of its own in the
        // others: TOTALTRACKS in FLAC, TRACKTOTAL in Opus. The picture goes into the MP3 alone.
        const judges::TRun tag = judges::RunPython(QStringLiteral(R"(
import sys, mutagen
from mutagen.id3 import ID3, TIT2, TRCK, TCOM, APIC
path, title, composer, picture = sys.argv[1:5]
if path.endswith('.mp3'):
    t = ID3()
    for frame in (TIT2(encoding=3, text=title), TRCK(encoding=3, text='1/6'), TCOM(encoding=3, text=composer),
                  APIC(encoding=3, mime='image/png', type=0, desc='', data=open(picture, 'rb').read())):
        t.add(frame)
    t.save(path)
else:
    f = mutagen.File(path)
    f['TITLE'] = title; f['COMPOSER'] = composer; f['TRACKNUMBER'] = '1'
    f['TOTALTRACKS' if path.endswith('.flac') else 'TRACKTOTAL'] = '6'
    f.save()
)"),
                                                   {path, kTitle, kComposer, picture});
        if (!tag) {
            qWarning("%s", qPrintable(tag.Failure()));
            return QString();
        }
        return path;
    }

    // The keys of a group of the shipped output table.
    static QMap<QString, QString> ShippedOutputEntry(const QString& group)
    {
        // Stays empty when the table cannot be opened or has no such group; the caller sees that
        // by the missing Params.
        QMap<QString, QString> entry;
        QFile f(judges::SourcePath(QStringLiteral("resources/templates/extensions_out.ini")));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return entry;
        bool inGroup = false;
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            // Lines that start with a semicolon are comments and are left out. The rest is split
            // at the first equals sign, so a value may hold more of them: "Params=-x a=b" gives
            // the key Params and the value "-x a=b".
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')))
                inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            else if (inGroup && !line.startsWith(QLatin1Char(';')) && line.contains(QLatin1Char('=')))
                entry.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
        }
        return entry;
    }

    // The track fields in the output's own form ("TRCK=1/6" with any TXXX
    // track count after it, "TRACKNUMBER=1;TRACKTOTAL=6", "trkn=1/6",
    // "Track=1/6"), the title, the composer and the pictures (count, the
    // first one's type and bytes) as mutagen reads them.
    static QJsonObject MutagenCountAndComposer(const QString& path)
    {
        // The branches follow the tag forms: ID3, MP4, Vorbis comments and, for whatever is left,
        // APE. A TXXX count or a TOTALTRACKS comment is appended to the track string so that it
        // spoils the comparison instead of going unseen. Where mutagen finds no tags in the file,
        // the APE tag is opened directly. Pictures are collected for ID3, MP4 and FLAC; for the
        // others the count is 0.
        const judges::TRun run = judges::RunPython(QStringLiteral(R"(
import sys, json, base64, mutagen
f = mutagen.File(sys.argv[1]); t = f.tags; name = type(f).__name__
out = {}; pics = []
if name in ('MP3', 'WAVE', 'AIFF', 'DSF') or (t is not None and hasattr(t, 'getall')):
    track = ';'.join('TRCK=' + str(v) for v in t.getall('TRCK')[0].text) if t.getall('TRCK') else ''
    for x in t.getall('TXXX'):
        if x.desc.upper() in ('TRACKTOTAL', 'TOTALTRACKS'):
            track += ';TXXX:' + x.desc + '=' + str(x.text[0])
    out = dict(track=track, composer=str(t['TCOM'].text[0]) if 'TCOM' in t else None,
               title=str(t['TIT2'].text[0]) if 'TIT2' in t else None)
    pics = [(a.type, a.data) for a in t.getall('APIC')]
elif name == 'MP4':
    trkn = t.get('trkn')
    out = dict(track=';'.join('trkn=%d/%d' % v for v in trkn) if trkn else '',
               composer=(t.get('©wrt') or [None])[0], title=(t.get('©nam') or [None])[0])
    pics = [(3, bytes(c)) for c in t.get('covr', [])]
elif name in ('FLAC', 'OggVorbis', 'OggOpus'):
    parts = ['TRACKNUMBER=' + v for v in t.get('tracknumber', [])] + ['TRACKTOTAL=' + v for v in t.get('tracktotal', [])]
    parts += ['TOTALTRACKS=' + v for v in t.get('totaltracks', [])]
    out = dict(track=';'.join(parts), composer=(t.get('composer') or [None])[0], title=(t.get('title') or [None])[0])
    if name == 'FLAC':
        pics = [(p.type, p.data) for p in f.pictures]
else:
    if t is None:
        import mutagen.apev2
        t = mutagen.apev2.APEv2(sys.argv[1])
    g = lambda k: str(t[k]) if k in t else None
    out = dict(track='Track=' + g('Track') if g('Track') else '', composer=g('Composer'), title=g('Title'))
out['pictures'] = len(pics)
if pics:
    out['picturetype'] = int(pics[0][0]); out['picture'] = base64.b64encode(pics[0][1]).decode()
print(json.dumps(out))
)"),
                                                   {path});
        // As in MutagenTexts, a failure leaves an empty object, which no expected value equals.
        if (!run) {
            qWarning("%s", qPrintable(run.Failure()));
            return QJsonObject();
        }
        return QJsonDocument::fromJson(run.Out).object();
    }

    // The inputs of the format table, each in a folder of its own with a
    // solid red folder.png beside it: a WAV tagged by mutagen, a FLAC
    // tagged by metaflac, an Opus file tagged by mutagen.
    QString FormatSource(const QString& kind)
    {
        // One folder per kind, because the cover is found by its place beside the source.
        const QString folder = mDir.filePath(QStringLiteral("formats/") + kind);
        const QString path = folder + QStringLiteral("/source.") + kind;
        if (QFileInfo::exists(path))
            return path;
        QDir().mkpath(folder);
        if (!WritePicture(folder + QStringLiteral("/folder.png"), qRgb(255, 0, 0)))
            return QString();
        judges::TRun run;
        // The WAV is the tone itself with an ID3 tag added, so it has to be a copy: tagging the
        // shared tone would pass the tags on to every source made from it.
        if (kind == QLatin1String("wav")) {
            if (!QFile::copy(mTone, path))
                return QString();
            run = judges::RunPython(QStringLiteral(R"(
import sys
from mutagen.wave import WAVE
from mutagen.id3 import TIT2, TPE1, TPE2, TALB
f = WAVE(sys.argv[1]); f.add_tags()
for frame in (TIT2(encoding=3, text=sys.argv[2]), TPE1(encoding=3, text=sys.argv[3]), TALB(encoding=3, text=sys.argv[4]),
              TPE2(encoding=3, text=sys.argv[5])):
    f.tags.add(frame)
f.save()
)"),
                                    {path, kTitle, kArtist, kAlbum, kAlbumArtist});
        } else if (kind == QLatin1String("flac")) {
            run = judges::Run(QStringLiteral("flac"), {"-s", "-f", "-o", path, mTone});
            // The tags are set only if the encoder succeeded; otherwise run keeps the encoder's
            // failure, which is the one reported below.
            if (run)
                run = judges::Run(QStringLiteral("metaflac"),
                                  {"--set-tag=TITLE=" + kTitle, "--set-tag=ARTIST=" + kArtist,
                                   "--set-tag=ALBUM=" + kAlbum, "--set-tag=ALBUMARTIST=" + kAlbumArtist, path});
        } else {
            // The Opus source is a copy of the tagged one, so its folder holds both the file and
            // its cover while the original stays as it was.
            const QString tagged = TaggedSource(QStringLiteral("opus"));
            if (tagged.isEmpty() || !QFile::copy(tagged, path))
                return QString();
            return path;
        }
        if (!run) {
            qWarning("%s", qPrintable(run.Failure()));
            return QString();
        }
        return path;
    }

    // Holds every file of the tests apart from the shipped tables; QTemporaryDir removes it with
    // all its content when the test object goes.
    QTemporaryDir mDir;
    // Where the jobs put their intermediate files; shared by the jobs, which run one after
    // another.
    QString mCache;
    // The untagged WAV tone of initTestCase, read and copied but never changed.
    QString mTone;
    // Path of the simulated CD volume, empty until SimulatedVolume has set it up completely.
    QString mVolume;
};

// The guiless main gives an event loop without a display, which is enough: QImage works without a
// window system. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TstEngineWorkerTags)
#include "tst_engine_worker_tags.moc"
