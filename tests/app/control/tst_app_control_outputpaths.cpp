// Output folders and files of an input, and the rule that drops inputs the
// batch itself would write. A CD track is made the way the platform layer
// presents one: a volume folder with its marker under a private runtime
// folder (XDG_RUNTIME_DIR), so the real CD test answers yes.

#include "app/control/outputpaths.h"
#include "platform/iscdfile.h"
#include "simulatedcd.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The rule as the list of pairs states it: input k goes when it equals the
// output of any other input l. Quadratic; the judge of the fast form.
QStringList PairWalk(const QStringList& paths, const QString& outDir, bool saveStruct, bool saveName,
                     const QString& format)
{
    // The outputs are worked out from the full list before anything is dropped, so an input that
    // goes itself still marks others. Entry l of outputs belongs to entry l of paths, which is
    // what lets the walk below skip an input's own output by index.
    QStringList outputs;
    for (const QString& path : paths) {
        // OutputFileOf needs a string for its last argument. The walk has no use for it and works
        // with the returned path alone.
        QString unused;
        outputs.append(OutputFileOf(path, outDir, saveStruct, saveName, format, unused));
    }
    QStringList kept;
    for (qsizetype k = 0; k < paths.size(); ++k) {
        bool marked = false;
        // The inner walk ends at the first match. Leaving out l == k keeps an input that is only
        // its own output, while a path listed twice at k and l is compared with the output of its
        // twin and can go.
        for (qsizetype l = 0; l < paths.size() && !marked; ++l)
            marked = l != k && paths[k] == outputs[l];
        if (!marked)
            kept.append(paths[k]);
    }
    return kept;
}

} // namespace

// Each test slot runs once per row of the slot with the same name plus _data. The CD paths are set
// up once for the whole class and only read afterwards, so the tests do not depend on each other's
// order.
class TstAppControlOutputPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(mRuntime.isValid());
        mCdFolder = MountSimulatedAudioCd(mRuntime.path());
        QVERIFY(!mCdFolder.isEmpty());
        mCdTrack = mCdFolder + QStringLiteral("/1 Audio Track.aiff");
        // Both answers are checked here because cdTrack() relies on them: a CD test that said yes
        // or no to everything would make its comparisons meaningless. A failure in this slot keeps
        // the other tests from running.
        QVERIFY(IsFileFromCD(mCdTrack));
        QVERIFY(!IsFileFromCD(QStringLiteral("/Users/a/Music/Album/01.flac")));
    }

    void folder_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("outDir");
        QTest::addColumn<bool>("saveStruct");
        QTest::addColumn<bool>("saveName");
        QTest::addColumn<QString>("expected");
        const QString in = QStringLiteral("/Users/a/Music/Album/01.flac");
        // With no output folder the name of the input's own folder is repeated below it: files in
        // /Users/a/Music/Album go to /Users/a/Music/Album/Album.
        QTest::newRow("empty") << in << "" << false << false << "/Users/a/Music/Album/Album";
        QTest::newRow("relative") << in << "Converted" << false << false << "/Users/a/Music/Album/Converted";
        // A relative folder already lies inside the input's folder, so the structure option has
        // nothing to add and the result equals that of the row above.
        QTest::newRow("relative ignores struct") << in << "Converted" << true << false
                                                 << "/Users/a/Music/Album/Converted";
        QTest::newRow("absolute") << in << "/Out" << false << false << "/Out";
        QTest::newRow("save name") << in << "/Out" << false << true << "/Out/Album";
        QTest::newRow("save struct") << in << "/Out" << true << false << "/Out/Users/a/Music/Album";
        QTest::newRow("struct wins over name") << in << "/Out" << true << true << "/Out/Users/a/Music/Album";
        QTest::newRow("quoted input") << "'" + in + "'" << "/Out" << true << false << "/Out/Users/a/Music/Album";
        QTest::newRow("quoted input, empty folder") << "'" + in + "'" << "" << false << false
                                                    << "/Users/a/Music/Album/Album";
        QTest::newRow("backslashes and trailing one") << in << "\\Out\\Sub\\" << false << true << "/Out/Sub/Album";
        QTest::newRow("trailing slash") << in << "/Out/" << false << false << "/Out";
        // A file directly below the root has no folder name to repeat, so the result is an empty
        // string and not "/".
        QTest::newRow("below the root, empty folder") << "/01.flac" << "" << false << false << "";
        QTest::newRow("below the root, absolute") << "/01.flac" << "/Out" << false << false << "/Out";
        // Each forbidden character turns into a dash, in the path of the input's folder as well as
        // in the repeated name: A:B? gives A-B- twice.
        QTest::newRow("forbidden characters cleaned") << "/m/A:B?/01.flac" << "" << false << false
                                                      << "/m/A-B-/A-B-";
    }
    void folder()
    {
        QFETCH(QString, in);
        QFETCH(QString, outDir);
        QFETCH(bool, saveStruct);
        QFETCH(bool, saveName);
        QFETCH(QString, expected);
        // The argument starts with a text of its own, so the last comparison proves that the call
        // empties it and does not merely leave it alone.
        QString out = QStringLiteral("stale");
        QCOMPARE(OutputFolderOf(in, outDir, saveStruct, saveName, out), expected);
        QCOMPARE(out, QString());
    }

    void file_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("outDir");
        QTest::addColumn<bool>("saveStruct");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        const QString in = QStringLiteral("/Users/a/Music/Album/01.flac");
        QTest::newRow("absolute") << in << "/Out" << false << "wav" << "/Out/01.wav";
        QTest::newRow("struct") << in << "/Out" << true << "dsf" << "/Out/Users/a/Music/Album/01.dsf";
        QTest::newRow("format text as given") << in << "Converted" << false << "WAV"
                                              << "/Users/a/Music/Album/Converted/01.WAV";
        // Only the part after the last dot is replaced. The dots in "01. Intro.v2" stay, and flac
        // alone becomes aiff.
        QTest::newRow("dots in the name") << "/m/A/01. Intro.v2.flac" << "/Out" << false << "aiff"
                                          << "/Out/01. Intro.v2.aiff";
        QTest::newRow("quoted input") << "'" + in + "'" << "/Out" << false << "wav" << "/Out/01.wav";
    }
    void file()
    {
        QFETCH(QString, in);
        QFETCH(QString, outDir);
        QFETCH(bool, saveStruct);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        QString out;
        // The name option is fixed to false here because it changes the folder only, and folder()
        // covers that.
        QCOMPARE(OutputFileOf(in, outDir, saveStruct, false, ext, out), expected);
    }

    // A CD track with the structure option goes straight into the output
    // folder, without the volume's folder path; the name option still counts.
    void cdTrack()
    {
        QString out;
        QCOMPARE(OutputFolderOf(mCdTrack, QStringLiteral("/Out"), true, false, out), QStringLiteral("/Out"));
        QCOMPARE(OutputFileOf(mCdTrack, QStringLiteral("/Out"), true, false, QStringLiteral("flac"), out),
                 QStringLiteral("/Out/1 Audio Track.flac"));
        // The name added is that of the volume folder, "Audio CD", just as an album folder's name
        // would be for an ordinary file.
        QCOMPARE(OutputFolderOf(mCdTrack, QStringLiteral("/Out"), false, true, out),
                 QStringLiteral("/Out/Audio CD"));
        // The same path without its marker is an ordinary file.
        const QString plain = QStringLiteral("/media/Audio CD/1 Audio Track.aiff");
        QCOMPARE(OutputFolderOf(plain, QStringLiteral("/Out"), true, false, out),
                 QStringLiteral("/Out/media/Audio CD"));
    }

    void removeOutputs_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("outDir");
        QTest::addColumn<bool>("saveStruct");
        QTest::addColumn<bool>("saveName");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("expected");
        // /m/A/1.flac is written to /m/A/Conv/1.wav, which is the second input, so that one goes.
        // Its own output would be /m/A/Conv/Conv/1.wav and marks nothing.
        QTest::newRow("relative: converted copy dropped")
            << QStringList{"/m/A/1.flac", "/m/A/Conv/1.wav", "/m/A/2.flac"} << "Conv" << false << false << "wav"
            << QStringList{"/m/A/1.flac", "/m/A/2.flac"};
        QTest::newRow("own output stays") << QStringList{"/Out/1.wav", "/m/2.flac"} << "/Out" << false << false
                                          << "wav" << QStringList{"/Out/1.wav", "/m/2.flac"};
        // The dropped input stands before the one that writes it, so a single pass that knows only
        // the outputs of earlier inputs would miss it.
        QTest::newRow("absolute: output of another dropped")
            << QStringList{"/Out/1.wav", "/m/1.flac"} << "/Out" << false << false << "wav"
            << QStringList{"/m/1.flac"};
        QTest::newRow("case counts") << QStringList{"/Out/1.WAV", "/m/1.flac"} << "/Out" << false << false
                                     << "wav" << QStringList{"/Out/1.WAV", "/m/1.flac"};
        QTest::newRow("save name") << QStringList{"/m/A/1.flac", "/Out/A/1.wav"} << "/Out" << false << true
                                   << "wav" << QStringList{"/m/A/1.flac"};
        // /m/A/1.flac goes to /Out/m/A/1.wav and drops the first input. /Out/1.wav stays, because
        // with the structure option its own output is /Out/Out/1.wav and no other input writes to
        // /Out/1.wav.
        QTest::newRow("save struct") << QStringList{"/Out/m/A/1.wav", "/m/A/1.flac", "/Out/1.wav"} << "/Out"
                                     << true << false << "wav" << QStringList{"/m/A/1.flac", "/Out/1.wav"};
        // Each copy is the output of the other, so both go and nothing is left. A form that
        // compares paths without counting the copies would keep them.
        QTest::newRow("twice listed, own output") << QStringList{"/Out/1.wav", "/Out/1.wav"} << "/Out" << false
                                                  << false << "wav" << QStringList{};
        QTest::newRow("empty list") << QStringList{} << "/Out" << false << false << "wav" << QStringList{};
    }
    void removeOutputs()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, outDir);
        QFETCH(bool, saveStruct);
        QFETCH(bool, saveName);
        QFETCH(QString, format);
        QFETCH(QStringList, expected);
        // The pair walk is held against the expected list first, so a wrong row shows up here and
        // not as an error of the function. RemoveOutputsOfInputs then changes paths in place,
        // which is why this order matters.
        QCOMPARE(PairWalk(paths, outDir, saveStruct, saveName, format), expected);
        RemoveOutputsOfInputs(paths, outDir, saveStruct, saveName, format);
        QCOMPARE(paths, expected);
    }

    // 20,000 inputs, some outputs of others, some their own output, some
    // listed twice: the same list as the pair walk.
    void removeOutputsLargeList()
    {
        // The fixed seed gives the same list on every run, so a difference found once can be found
        // again.
        QRandomGenerator random(20000);
        QStringList paths;
        for (int i = 0; i < 20000; ++i) {
            const QString name = QStringLiteral("/m/d%1/t%2").arg(random.bounded(50)).arg(random.bounded(5000));
            switch (random.bounded(10)) {
            case 0:
            case 1:
                paths.append(QStringLiteral("/m/d%1/Conv/t%2.wav").arg(random.bounded(50)).arg(random.bounded(5000)));
                break;
            case 2:
                paths.append(name + QStringLiteral(".wav"));
                break;
            default:
                paths.append(name + QStringLiteral(".flac"));
                break;
            }
        }
        // Into "/m/<own folder>": a .wav input is its own output and stays
        // unless a .flac of the same name is listed too.
        const QString outDir = QStringLiteral("/m");
        const QStringList expected = PairWalk(paths, outDir, false, true, QStringLiteral("wav"));
        // Without this check a list in which nothing is dropped would pass even if the function
        // did nothing at all.
        QVERIFY(expected.size() < paths.size());
        QStringList got = paths;
        RemoveOutputsOfInputs(got, outDir, false, true, QStringLiteral("wav"));
        QCOMPARE(got, expected);
    }

private:
    // The simulated CD lies in this folder, which is removed with the object, so it has to live as
    // long as the test class does.
    QTemporaryDir mRuntime;
    QString mCdFolder;
    QString mCdTrack;
};

// The guiless main sets up a core application only, so these tests run without a display.
QTEST_GUILESS_MAIN(TstAppControlOutputPaths)
#include "tst_app_control_outputpaths.moc"
