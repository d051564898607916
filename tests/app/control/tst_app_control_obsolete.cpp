// The obsolete-file queues: what leaves them, what stays for a later try,
// and that nothing outside the cache folder is deleted. Files are made and
// looked at through the file system (ls-style listings), not our helpers.

#include "app/control/obsoletefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes a one-byte file and hands the path back, so a call can stand inside a larger expression.
// A failed open is not reported here; the path is returned either way.
QString Make(const QString& path)
{
    // QFile creates no missing folders, so without this the open would fail for names such as
    // "outside/b.wav".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
    return path;
}

} // namespace

class TstAppControlObsolete : public QObject
{
    Q_OBJECT

private slots:
    void workOff_data()
    {
        // Names relative to a test folder holding "cache/" and "outside/";
        // a leading "!" means: queued, but not made.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("dirs");
        QTest::addColumn<QStringList>("remainingFiles");
        QTest::addColumn<QStringList>("remainingDirs");
        // The expected return value: true when at least one entry is still queued after the call.
        QTest::addColumn<bool>("remain");
        QTest::newRow("all deleted") << QStringList{"cache/in1.wav", "cache/out2.wav"} << QStringList{"cache/group1"}
                                     << QStringList{} << QStringList{} << false;
        // The refused entry sits in the middle on purpose: c.wav behind it must still be deleted,
        // so one refusal doesn't end the run.
        QTest::newRow("second outside the cache")
            << QStringList{"cache/a.wav", "outside/b.wav", "cache/c.wav"} << QStringList{}
            << QStringList{"outside/b.wav"} << QStringList{} << true;
        // An entry with nothing on disk counts as done: it leaves its queue and doesn't make the
        // result true.
        QTest::newRow("gone already") << QStringList{"!cache/gone.wav"} << QStringList{"!cache/gonedir"}
                                      << QStringList{} << QStringList{} << false;
        // The file in the way is cache/full/x.tmp, which workOff() makes for every row. The folder
        // must not be deleted along with its contents.
        QTest::newRow("folder still holds a file")
            << QStringList{} << QStringList{"cache/full"} << QStringList{} << QStringList{"cache/full"} << true;
        // Holds only if files are worked off before folders: x.tmp goes first, then the now empty
        // folder can go in the same call.
        QTest::newRow("file emptied the folder first")
            << QStringList{"cache/full/x.tmp"} << QStringList{"cache/full"} << QStringList{} << QStringList{}
            << false;
        QTest::newRow("empty queues") << QStringList{} << QStringList{} << QStringList{} << QStringList{}
                                      << false;
    }
    void workOff()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, dirs);
        QFETCH(QStringList, remainingFiles);
        QFETCH(QStringList, remainingDirs);
        QFETCH(bool, remain);
        QTemporaryDir root;
        const QString cache = root.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));
        // Made before the queues are built, so that "cache/full" is never empty at the start, even
        // in rows that don't name the file.
        Make(root.filePath(QStringLiteral("cache/full/x.tmp")));
        auto queue = [&root](const QStringList& names, bool isDir) {
            QStringList paths;
            for (QString name : names) {
                const bool make = !name.startsWith(QLatin1Char('!'));
                // Strips the mark only where there is one: "!cache/gone.wav" becomes
                // "cache/gone.wav", while remove(0, 0) leaves other names as they are.
                name.remove(0, make ? 0 : 1);
                const QString path = root.filePath(name);
                if (make && !isDir)
                    Make(path);
                if (make && isDir)
                    QDir().mkpath(path);
                paths << path;
            }
            return paths;
        };
        QStringList fileQueue = queue(files, false);
        QStringList dirQueue = queue(dirs, true);
        // Copied before the call, which shortens both lists in place; the loop at the end needs
        // the deleted paths too.
        const QStringList queued = fileQueue + dirQueue;
        QCOMPARE(DeleteObsoleteEntries(cache, fileQueue, dirQueue), remain);
        QStringList expectedFiles;
        for (const QString& name : remainingFiles)
            expectedFiles << root.filePath(name);
        QStringList expectedDirs;
        for (const QString& name : remainingDirs)
            expectedDirs << root.filePath(name);
        // Compares order as well as content, so entries that stay must keep their sequence.
        QCOMPARE(fileQueue, expectedFiles);
        QCOMPARE(dirQueue, expectedDirs);
        // What stays queued is still on disk; what left is gone.
        for (const QString& path : queued) {
            const bool stays = expectedFiles.contains(path) || expectedDirs.contains(path);
            // Checks both directions: in the row with b.wav outside, that file must exist, and
            // a.wav and c.wav must not.
            QVERIFY2(QFileInfo::exists(path) == stays, qPrintable(path));
        }
    }

    // A link in the cache folder is removed as a link; its target outside
    // stays.
    void linkRemovedNotItsTarget()
    {
        QTemporaryDir root;
        const QString cache = root.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));
        const QString target = Make(root.filePath(QStringLiteral("outside/keep.wav")));
        const QString link = cache + QStringLiteral("/link.wav");
        QVERIFY(QFile::link(target, link));
        QStringList files{link};
        QStringList dirs;
        QVERIFY(!DeleteObsoleteEntries(cache, files, dirs));
        // Asks about the link itself, because exists() follows links and would answer for the
        // target instead.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(target));
    }
};

QTEST_GUILESS_MAIN(TstAppControlObsolete)
#include "tst_app_control_obsolete.moc"
