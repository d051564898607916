// The input list's rules without a window: a cue sheet listed with the files
// of its folder (on real folders, so the extensions found beside a sheet
// come from the file system), file-name cleaning, accepted extensions, the
// add-files dialog's filters, duplicates and the order of the list.

#include "app/input/cueaudiopairing.h"
#include "app/input/inputlistrules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates `names` (relative paths) under `root`; returns nothing, fails on
// the first file it cannot make.
bool MakeFiles(const QString& root, const QStringList& names)
{
    // Stops at the first failure and leaves the files already made in place; the caller's
    // QTemporaryDir removes them.
    for (const QString& name : names) {
        const QString path = root + QLatin1Char('/') + name;
        // mkpath also succeeds on a folder that exists, so several names may share one. It has to
        // come first, since opening a file does not create its parent folders.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        QFile file(path);
        // Opening for writing is enough to create the file. It stays empty, so a sheet made here
        // names no audio; the file closes when the loop step ends.
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// Joins text only and never looks at the disk. Input and expected lists both go through it, so the
// tests can compare whole paths, order included.
QStringList Rooted(const QString& root, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths.append(root + QLatin1Char('/') + name);
    return paths;
}

} // namespace

// Qt Test runs each slot once per row of its _data partner. QFETCH finds a value by column name
// and type, and the values of a row must be streamed in the order of the addColumn calls.
class TstAppInputRules : public QObject
{
    Q_OBJECT

private slots:
    void pairing_data()
    {
        QTest::addColumn<QStringList>("onDisk");    // files that exist
        QTest::addColumn<QStringList>("files");     // the list handed in
        QTest::addColumn<QStringList>("exts");
        QTest::addColumn<bool>("preferAudio");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("foundExts");
        const QStringList album{"m/a.cue", "m/1.flac", "m/2.flac", "n/x.wav"};
        const QStringList flacWav{"flac", "wav"};
        // The sheet replaces both FLAC files and moves behind n/x.wav, although it was listed
        // first. flac is reported once for two files, and the wav of folder n is not reported.
        QTest::newRow("sheet takes its folder")
            << album << album << flacWav << false << QStringList{"n/x.wav", "m/a.cue"} << QStringList{"flac"};
        // Two audio files in the folder are enough for them to win: the sheet is dropped, they
        // follow n/x.wav, and no extension is reported.
        QTest::newRow("prefer audio keeps the files")
            << album << album << flacWav << true << QStringList{"n/x.wav", "m/1.flac", "m/2.flac"}
            << QStringList{};
        // With a single audio file the sheet wins in spite of the preference, as one file beside a
        // sheet is taken to be the whole album.
        QTest::newRow("prefer audio with one file keeps the sheet")
            << QStringList{"m/a.cue", "m/1.flac", "n/x.wav"} << QStringList{"m/a.cue", "m/1.flac", "n/x.wav"}
            << flacWav << true << QStringList{"n/x.wav", "m/a.cue"} << QStringList{"flac"};
        // The audio is on disk but not in the list, so the extensions must come from the folder.
        // wav is asked for but absent, and jpg is present but not asked for; neither is reported.
        QTest::newRow("sheet alone is kept, extensions found")
            << QStringList{"m/a.cue", "m/1.flac", "m/2.dsf", "m/cover.jpg"} << QStringList{"m/a.cue"}
            << QStringList{"wav", "flac", "dsf"} << false << QStringList{"m/a.cue"}
            << QStringList{"flac", "dsf"};
        // The suffix is matched without regard to case, and the sheet keeps its own spelling in
        // the result.
        QTest::newRow("upper-case sheet")
            << QStringList{"m/A.CUE", "m/1.wav", "n/x.wav"} << QStringList{"m/1.wav", "m/A.CUE", "n/x.wav"}
            << flacWav << false << QStringList{"n/x.wav", "m/A.CUE"} << QStringList{"wav"};
        // jpg is not among the extensions passed in, yet the cover goes: a sheet that names
        // nothing clears its folder's other entries from the list.
        QTest::newRow("listed cover goes too")
            << QStringList{"m/a.cue", "m/1.flac", "m/cover.jpg"}
            << QStringList{"m/cover.jpg", "m/a.cue", "m/1.flac"} << flacWav << false << QStringList{"m/a.cue"}
            << QStringList{"flac"};
        // Extensions are gathered per sheet and not merged, so one wav file seen by two sheets is
        // reported twice. The sheets keep their order.
        QTest::newRow("two sheets of one folder, extension twice")
            << QStringList{"m/a.cue", "m/b.cue", "m/1.wav"} << QStringList{"m/a.cue", "m/1.wav", "m/b.cue"}
            << flacWav << false << QStringList{"m/a.cue", "m/b.cue"} << QStringList{"wav", "wav"};
        // z/2.wav stays ahead of a/1.wav, which shows that pairing does not sort; only the sheet
        // moves to the end.
        QTest::newRow("entries of other folders keep their order")
            << QStringList{"a/1.wav", "m/a.cue", "m/1.wav", "z/2.wav"}
            << QStringList{"z/2.wav", "m/1.wav", "a/1.wav", "m/a.cue"} << flacWav << false
            << QStringList{"z/2.wav", "a/1.wav", "m/a.cue"} << QStringList{"wav"};
        QTest::newRow("no sheet, nothing moves")
            << QStringList{"m/2.wav", "m/1.wav"} << QStringList{"m/2.wav", "m/1.wav"} << flacWav << false
            << QStringList{"m/2.wav", "m/1.wav"} << QStringList{};
        // Folders must match exactly: m/cd1/1.wav goes with its sheet, while m/1.wav one level up
        // stays.
        QTest::newRow("sheet of a subfolder leaves the parent's files")
            << QStringList{"m/1.wav", "m/cd1/a.cue", "m/cd1/1.wav"}
            << QStringList{"m/1.wav", "m/cd1/a.cue", "m/cd1/1.wav"} << flacWav << false
            << QStringList{"m/1.wav", "m/cd1/a.cue"} << QStringList{"wav"};
    }
    void pairing()
    {
        QFETCH(QStringList, onDisk);
        QFETCH(QStringList, files);
        QFETCH(QStringList, exts);
        QFETCH(bool, preferAudio);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, foundExts);
        QTemporaryDir root;
        QVERIFY(MakeFiles(root.path(), onDisk));
        QList<QString> list = Rooted(root.path(), files);
        // The leftover entry proves that the call replaces the contents of the found list; if it
        // only appended, every row would fail.
        QList<QString> found{"stale"};
        FixSimulltaneousCUEandAudio(list, exts, found, preferAudio);
        QCOMPARE(list, Rooted(root.path(), expected));
        QCOMPARE(found, foundExts);
    }

    // A sheet that names its audio stands for those files only: the other
    // audio files of its folder stay listed.
    void pairingByNames_data()
    {
        QTest::addColumn<QString>("sheet");        // m/a.cue's text
        // The sheet is left out because MakeFiles would create it empty. At least one name under
        // m/ is needed, or the folder for the sheet would not exist.
        QTest::addColumn<QStringList>("onDisk");   // besides m/a.cue; also the list handed in
        QTest::addColumn<bool>("preferAudio");
        QTest::addColumn<QStringList>("expected");
        const QStringList folder{"m/album.wav", "m/x1.wav", "m/x2.wav", "m/x3.wav", "m/x4.wav"};
        QTest::newRow("named file goes, four others stay")
            << "REM GENRE Test\r\nFILE \"album.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
            << folder << false << QStringList{"m/x1.wav", "m/x2.wav", "m/x3.wav", "m/x4.wav", "m/a.cue"};
        // The sheet says album.wav but the disk has album.flac. The base name decides, so the FLAC
        // file still counts as named and goes.
        QTest::newRow("named WAV kept as FLAC")
            << "FILE \"album.wav\" WAVE\n" << QStringList{"m/album.flac", "m/x1.wav"} << false
            << QStringList{"m/x1.wav", "m/a.cue"};
        // The quoted name keeps its blank, and the unquoted one ends before the word WAVE.
        QTest::newRow("two named files, lower-case keyword, unquoted name")
            << "file \"cd 1.wav\" WAVE\nFILE cd2.wav WAVE\n" << QStringList{"m/cd 1.wav", "m/cd2.wav", "m/x1.wav"}
            << false << QStringList{"m/x1.wav", "m/a.cue"};
        // Two named files outweigh the sheet. They move behind x1.wav, which the sheet does not
        // name and which therefore keeps its place.
        QTest::newRow("prefer audio keeps the two named files")
            << "FILE \"cd1.wav\" WAVE\nFILE \"cd2.wav\" WAVE\n" << QStringList{"m/cd1.wav", "m/cd2.wav", "m/x1.wav"}
            << true << QStringList{"m/x1.wav", "m/cd1.wav", "m/cd2.wav"};
        // The name is resolved from the sheet's folder, so m/disc/album.wav goes and m/album.wav
        // stays despite the same file name.
        QTest::newRow("a named file in a subfolder")
            << "FILE \"disc/album.wav\" WAVE\n" << QStringList{"m/disc/album.wav", "m/album.wav"} << false
            << QStringList{"m/album.wav", "m/a.cue"};
        QTest::newRow("names nothing: stands for the folder")
            << "REM only a comment\n" << QStringList{"m/x1.wav", "m/x2.wav"} << false << QStringList{"m/a.cue"};
    }
    void pairingByNames()
    {
        QFETCH(QString, sheet);
        QFETCH(QStringList, onDisk);
        QFETCH(bool, preferAudio);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        QVERIFY(MakeFiles(root.path(), onDisk));
        QFile cue(root.filePath(QStringLiteral("m/a.cue")));
        QVERIFY(cue.open(QIODevice::WriteOnly));
        QVERIFY(cue.write(sheet.toUtf8()) == sheet.toUtf8().size());
        // Closing flushes the text to disk; the pairing reads the sheet by its path and could
        // otherwise find it empty.
        cue.close();
        // The sheet goes in first, so finding it last in the expected lists shows that it was
        // moved.
        QList<QString> list = Rooted(root.path(), QStringList{"m/a.cue"} + onDisk);
        QList<QString> found;
        FixSimulltaneousCUEandAudio(list, {"wav", "flac"}, found, preferAudio);
        QCOMPARE(list, Rooted(root.path(), expected));
    }

    void forbiddenSymbols_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("album") << "Album:Live/1?" << "Album-Live-1-";
        // Each forbidden character becomes one hyphen, so the length of the text does not change.
        QTest::newRow("all nine") << "a>b<c\"d|e:f*g?h/i\\j" << "a-b-c-d-e-f-g-h-i-j";
        // Blanks at either end are kept: the function replaces characters and does not trim.
        QTest::newRow("unchanged") << " Bach & Sons. (1985) " << " Bach & Sons. (1985) ";
        QTest::newRow("control characters stay") << QString("a\tb\x01") << QString("a\tb\x01");
        QTest::newRow("empty") << "" << "";
    }
    void forbiddenSymbols()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceForbiddenSymbols(text), expected);
    }

    void acceptedExtensions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<bool>("expected");
        const QStringList lower = NativeInExtensions() + QStringList{"ape"};
        const QStringList upper = NativeInExtensions() + QStringList{"APE"};
        QTest::newRow("native") << "/m/1.flac" << lower << true;
        QTest::newRow("native, upper-case file") << "/m/1.FLAC" << lower << true;
        QTest::newRow("codec stored in lower case") << "/m/1.ape" << lower << true;
        // The file's suffix is lowered but the list is not: APE becomes ape, which does not equal
        // the stored APE. Even a file spelled exactly like the entry is refused.
        QTest::newRow("codec stored in upper case") << "/m/1.APE" << upper << false;
        QTest::newRow("codec stored in upper case, lower file") << "/m/1.ape" << upper << false;
        QTest::newRow("last dot counts") << "/m/1.flac.txt" << lower << false;
        QTest::newRow("no suffix") << "/m/flac" << lower << false;
        QTest::newRow("cue") << "/m/a.Cue" << lower << true;
    }
    void acceptedExtensions()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, accepted);
        QFETCH(bool, expected);
        QCOMPARE(ExtensionAccepted(path, accepted), expected);
    }

    void nativeExtensions()
    {
        QCOMPARE(NativeInExtensions(), (QStringList{"wav", "rf64", "flac", "aiff", "aif", "dsf", "cue"}));
    }

    void dialogFilters_data()
    {
        QTest::addColumn<QStringList>("codecExts");
        QTest::addColumn<QStringList>("codecNames");
        QTest::addColumn<QStringList>("expected");
        // Six lines for seven native extensions: cue appears in the combined filter but has no
        // line of its own.
        const QStringList natives{"Microsoft WAV files (*.wav)", "WAV RF64 files (*.rf64)",
                                  "FLAC lossless files (*.flac)", "Audio IFF files (*.aiff)",
                                  "Audio IFF files (*.aif)",      "DSD stream file (*.dsf)"};
        QTest::newRow("no codecs")
            << QStringList{} << QStringList{}
            << QStringList{"All supported files (*.wav *.rf64 *.flac *.aiff *.aif *.dsf *.cue)"} + natives;
        // Codec extensions follow the native ones with their case untouched. Names are paired with
        // them by position, APE with the first and wv with the second.
        QTest::newRow("codec as stored")
            << QStringList{"APE", "wv"} << QStringList{"Monkey's Audio", "WavPack"}
            << QStringList{"All supported files (*.wav *.rf64 *.flac *.aiff *.aif *.dsf *.cue *.APE *.wv)"}
                   + natives + QStringList{"Monkey's Audio files (*.APE)", "WavPack files (*.wv)"};
    }
    void dialogFilters()
    {
        QFETCH(QStringList, codecExts);
        QFETCH(QStringList, codecNames);
        QFETCH(QStringList, expected);
        QCOMPARE(OpenDialogFilters(QStringLiteral("All supported files ("), NativeInExtensions(), codecExts,
                                   codecNames),
                 expected);
    }

    void duplicates()
    {
        // The first occurrence keeps its place and nothing is sorted. The second /b and the second
        // /a go, while /A stays because the comparison respects case.
        QCOMPARE(WithoutDuplicates({"/b", "/a", "/b", "/A", "/a", "/c"}), (QStringList{"/b", "/a", "/A", "/c"}));
        QCOMPARE(WithoutDuplicates({}), QStringList{});
    }

    void order_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("upper before lower") << QStringList{"/m/a.wav", "/m/B.wav"}
                                            << QStringList{"/m/B.wav", "/m/a.wav"};
        // Digits compare as characters, not as numbers: 10 comes before 2 because 1 is less than
        // 2, and after 1 because 1 is its prefix.
        QTest::newRow("digits first") << QStringList{"/m/b", "/m/10", "/m/2", "/m/1"}
                                      << QStringList{"/m/1", "/m/10", "/m/2", "/m/b"};
        // U+00E4 is greater than z at U+007A; sorting by a language's rules would usually put the
        // umlaut near a.
        QTest::newRow("umlaut after z") << QStringList{"/m/\u00e4", "/m/z"} << QStringList{"/m/z", "/m/\u00e4"};
        // By code units a surrogate pair (U+D83D...) sorts before U+FF21.
        QTest::newRow("code units, not code points")
            << QStringList{QString::fromUtf8("/m/\xef\xbc\xa1"), QString::fromUtf8("/m/\xf0\x9f\x8e\xb5")}
            << QStringList{QString::fromUtf8("/m/\xf0\x9f\x8e\xb5"), QString::fromUtf8("/m/\xef\xbc\xa1")};
        QTest::newRow("prefix first") << QStringList{"/m/ab", "/m/a"} << QStringList{"/m/a", "/m/ab"};
    }
    void order()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, expected);
        // Sorts in place; QFETCH made a local copy, so the row's data is not touched.
        SortByCodeUnits(paths);
        QCOMPARE(paths, expected);
    }
};

QTEST_GUILESS_MAIN(TstAppInputRules)
#include "tst_app_input_rules.moc"
