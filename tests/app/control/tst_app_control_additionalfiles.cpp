// The additional files of a run's source folders, copied beside the
// outputs without the window: the filter text, what is copied where, what a
// second run says, a relative output folder inside the source folder over
// several runs, a folder name that recurs deeper in the path, disc images.

#include "app/control/additionalfiles.h"
#include "app/control/outputpaths.h"

#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testfiles;

class TstAppControlAdditionalFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mAlbum;  // three tracks, a cover, notes, a booklet folder, other files

    // A request as the window makes it, for the output-folder text OutDir
    // (absolute: into a folder named like the source's own, as the window's
    // "save name" choice does).
    TAdditionalFilesRequest Request(const QStringList& originals, const QString& outDir, int* lookups = nullptr,
                                    bool saveName = true)
    {
        TAdditionalFilesRequest r;
        r.OriginalFiles = originals;
        r.Filter = QStringLiteral("*.jpg;*.jpeg;*.bmp;*.doc;*.txt");
        r.OutputFolderOf = [outDir, lookups, saveName](const QString& in) {
            if (lookups)
                ++*lookups;
            QString unused;
            return OutputFolderOf(in, outDir, false, saveName, unused);
        };
        return r;
    }
    QStringList Tracks() const
    {
        return {mAlbum + QStringLiteral("/01.wav"), mAlbum + QStringLiteral("/02.wav"),
                mAlbum + QStringLiteral("/03.wav")};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        mAlbum = mDir.filePath(QStringLiteral("music/Album"));
        for (const QString& track : Tracks())
            QVERIFY(WriteMakingFolders(track, "RIFF"));
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/cover.jpg"), "cover"));
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/notes.txt"), "notes"));
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/booklet/page1.jpg"), "page 1"));
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/album.cue"), "FILE"));
        QVERIFY(WriteMakingFolders(mAlbum + QStringLiteral("/COVER.PNG"), "png"));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("masks");
        QTest::newRow("default") << "*.jpg;*.jpeg;*.bmp;*.doc;*.txt"
                                 << QStringList{"*.jpg", "*.jpeg", "*.bmp", "*.doc", "*.txt"};
        QTest::newRow("empty pieces") << ";*.jpg;;*.txt;" << QStringList{"*.jpg", "*.txt"};
        QTest::newRow("kept as written") << "Cover.JPG; *.txt" << QStringList{"Cover.JPG", " *.txt"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only separators") << ";;;" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, masks);
        QCOMPARE(CopyAddFilesFilter(filter), masks);
    }

    // Three tracks of one folder: one source folder, its named files copied
    // once into the output folder, sub-folders kept; other files not. A
    // second run into the same folder overwrites nothing and logs each.
    void albumTwice()
    {
        const QString out = mDir.filePath(QStringLiteral("out-album"));
        int lookups = 0;
        QStringList failures = CopyAdditionalFilesOf(Request(Tracks(), out, &lookups));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        // One look-up per input (the rule's log line) and one per source folder.
        QCOMPARE(lookups, 3 + 1);
        const QString target = out + QStringLiteral("/Album");
        QCOMPARE(FilesBelow(out), (QStringList{"Album/booklet/page1.jpg", "Album/cover.jpg", "Album/notes.txt"}));
        QCOMPARE(ReadBytes(target + QStringLiteral("/cover.jpg")), QByteArray("cover"));
        QCOMPARE(ReadBytes(target + QStringLiteral("/booklet/page1.jpg")), QByteArray("page 1"));

        QVERIFY(WriteMakingFolders(target + QStringLiteral("/notes.txt"), "edited"));
        failures = CopyAdditionalFilesOf(Request(Tracks(), out));
        QCOMPARE(failures.size(), 3);
        for (const QString& line : failures)
            QVERIFY2(line.startsWith(QStringLiteral("<span style=\"color: #FF0000;\">Unable copy additional file</span>"
                                                    "<span style=\"color: #FF0000;\"> to '")),
                     qPrintable(line));
        QVERIFY(failures.contains(QStringLiteral("<span style=\"color: #FF0000;\">Unable copy additional file</span>"
                                                 "<span style=\"color: #FF0000;\"> to '")
                                  + target + QStringLiteral("/cover.jpg' from '") + mAlbum
                                  + QStringLiteral("/cover.jpg'</span>")));
        QCOMPARE(ReadBytes(target + QStringLiteral("/notes.txt")), QByteArray("edited"));
    }

    // A relative output folder lies inside the source folder: what the
    // earlier runs copied there is no source, so nothing nests deeper.
    void relativeOutputDoesNotNest()
    {
        QTemporaryDir dir;
        const QString album = dir.filePath(QStringLiteral("Album"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/01.wav"), "RIFF"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/cover.jpg"), "cover"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/scans/back.jpg"), "back"));
        for (int run = 1; run <= 3; ++run) {
            const QStringList failures =
                CopyAdditionalFilesOf(Request({album + QStringLiteral("/01.wav")}, QStringLiteral("converted")));
            QCOMPARE(failures.size(), run == 1 ? 0 : 2);
            QCOMPARE(FilesBelow(album), (QStringList{"01.wav", "converted/cover.jpg", "converted/scans/back.jpg",
                                               "cover.jpg", "scans/back.jpg"}));
        }
    }

    // The source folder's name again deeper down: only the leading folder
    // is replaced by the output folder.
    void recurringFolderName()
    {
        QTemporaryDir dir;
        const QString album = dir.filePath(QStringLiteral("Disc"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/01.wav"), "RIFF"));
        const QString deep = album + QStringLiteral("/extras") + album + QStringLiteral("/note.txt");
        QVERIFY(WriteMakingFolders(deep, "deep"));
        const QString out = dir.filePath(QStringLiteral("out"));
        const QStringList failures = CopyAdditionalFilesOf(Request({album + QStringLiteral("/01.wav")}, out));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        const QString expected = out + QStringLiteral("/Disc/extras") + album + QStringLiteral("/note.txt");
        QCOMPARE(ReadBytes(expected), QByteArray("deep"));
        QCOMPARE(FilesBelow(out).size(), 1);
    }

    // A folder that cannot be made is logged and the others go on.
    void folderCannotBeMade()
    {
        QTemporaryDir dir;
        const QString album = dir.filePath(QStringLiteral("Album"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/01.wav"), "RIFF"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/cover.jpg"), "cover"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/sub/notes.txt"), "notes"));
        const QString out = dir.filePath(QStringLiteral("out"));
        // A file where the sub-folder's target folder would be.
        QVERIFY(WriteMakingFolders(out + QStringLiteral("/Album/sub"), "in the way"));
        const QStringList failures = CopyAdditionalFilesOf(Request({album + QStringLiteral("/01.wav")}, out));
        QCOMPARE(failures, QStringList{QStringLiteral("<span style=\"color: #FF0000;\">Unable create directory for "
                                                      "additional files</span><span style=\"color: #FF0000;\"> '")
                                       + out + QStringLiteral("/Album/sub'.</span>")});
        QCOMPARE(ReadBytes(out + QStringLiteral("/Album/cover.jpg")), QByteArray("cover"));
    }

    // Names are text in the log's HTML, not markup.
    void namesEscapedInTheLog()
    {
        QTemporaryDir dir;
        const QString album = dir.filePath(QStringLiteral("A<b>&"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/01.wav"), "RIFF"));
        QVERIFY(WriteMakingFolders(album + QStringLiteral("/cover.jpg"), "cover"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(WriteMakingFolders(out + QStringLiteral("/cover.jpg"), "there"));
        const QStringList failures =
            CopyAdditionalFilesOf(Request({album + QStringLiteral("/01.wav")}, out, nullptr, false));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains(QStringLiteral("A&lt;b&gt;&amp;/cover.jpg'")), qPrintable(failures[0]));
        QVERIFY(!failures[0].contains(QStringLiteral("<b>")));
    }

    // Disc images extracted into their own folder are no source; other
    // inputs of the run still are.
    void discImages_data()
    {
        QTest::addColumn<bool>("extractToImageDir");
        QTest::newRow("into the image's folder") << true;
        QTest::newRow("into the output folder") << false;
    }
    void discImages()
    {
        QFETCH(bool, extractToImageDir);
        QTemporaryDir dir;
        const QString disc = dir.filePath(QStringLiteral("Disc"));
        QVERIFY(WriteMakingFolders(disc + QStringLiteral("/disc.ISO"), "image"));
        QVERIFY(WriteMakingFolders(disc + QStringLiteral("/cover.jpg"), "cover"));
        const QString out = dir.filePath(QStringLiteral("out"));
        TAdditionalFilesRequest r = Request({disc + QStringLiteral("/disc.ISO")}, out);
        r.ExtractFileToISODir = extractToImageDir;
        QVERIFY(CopyAdditionalFilesOf(r).isEmpty());
        QCOMPARE(QFileInfo::exists(out + QStringLiteral("/Disc/cover.jpg")), !extractToImageDir);
    }
};

QTEST_GUILESS_MAIN(TstAppControlAdditionalFiles)

#include "tst_app_control_additionalfiles.moc"
