// The folder scanner on folder trees the tests make: which files a scan
// finds and in which order, the cue pairing per folder, hidden, unreadable
// and linked folders, its log lines and progress, and stopping a scan held
// at a known folder. Also run under ThreadSanitizer.

#include "app/input/tdirfilescaner.h"
#include "filetree.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <thread>

namespace {

// What one scan reported, collected in the test's thread.
struct TReport
{
    // Log lines in the order they were emitted. The tests rely on that order when they check the
    // first line and the last ones.
    QStringList log;
    QList<quint64> progress;
    // Counts deliveries rather than setting a flag, so a test can tell a scan that reported once
    // from one that reported twice or, after a stop, not at all.
    int processed = 0;
    QString searchDir;
    QStringList found;
    QStringList exts;
};

// Connects the three signals the way the window does (queued into this
// thread).
void Collect(TDirFileScaner& scanner, QObject* context, TReport& report)
{
    // The lambdas run in the thread of context, while the signals come from the scan thread. So
    // report needs no lock, but it stays empty until that thread's events are processed. It is
    // captured by reference and must still exist when they are.
    QObject::connect(&scanner, &TDirFileScaner::onLogMessage, context,
                     [&report](QString line) { report.log << line; });
    QObject::connect(&scanner, &TDirFileScaner::Processing, context,
                     [&report](quint64 count) { report.progress << count; });
    QObject::connect(&scanner, &TDirFileScaner::Processed, context,
                     [&report](QString dir, QStringList found, QStringList exts, bool cdTracks) {
                         ++report.processed;
                         report.searchDir = dir;
                         report.found = found;
                         report.exts = exts;
                         // A failing QVERIFY only leaves this lambda. It marks the test as failed,
                         // but the fields above are already stored and the test function goes on.
                         QVERIFY(!cdTracks);
                     });
}

// Runs one scan to its end and delivers what it reported.
bool RunScan(TDirFileScaner& scanner, TDirFileScaner::TParams params)
{
    // A refused request returns before start(), so no thread is running on this path.
    if (!scanner.Create(params))
        return false;
    scanner.start();
    // The wait is limited to 60 seconds, so a scan that hangs fails the test instead of blocking
    // the whole run.
    const bool ended = scanner.wait(60000);
    // wait() does not deliver queued signals. Without this call the report would still be empty
    // when the caller compares it.
    QCoreApplication::processEvents();
    return ended && scanner.Destroy();
}

// Strips the random temporary folder, so "/tmp/x/a/1.wav" with base "/tmp/x" becomes "a/1.wav".
// The slash in the prefix keeps "/tmp/xy/1.wav" from matching that base. A path outside the base
// stays whole and so shows up in a failed comparison.
QStringList Relative(const QString& base, const QStringList& paths)
{
    QStringList relative;
    for (const QString& path : paths)
        relative.append(path.startsWith(base + QLatin1Char('/')) ? path.mid(base.size() + 1) : path);
    return relative;
}

// One scan on a fresh tree: the base folder, the scanner with its signals
// collected, and a request for the base folder.
struct TScanRig
{
    TScanRig(QObject* context, const QStringList& exts)
    {
        Collect(scanner, context, report);
        params.Dir = base.path();
        params.Extensions = exts;
    }
    QStringList Found() const { return Relative(base.path(), report.found); }

    // Declared before the scanner and therefore destroyed after it, so the folder is removed only
    // once the scanner is gone.
    QTemporaryDir base;
    TDirFileScaner scanner;
    TReport report;
    TDirFileScaner::TParams params;
};

} // namespace

class TstAppDirScan : public QObject
{
    Q_OBJECT

private slots:
    // Trees below a base folder; the scan starts at base/root. Found files
    // are compared relative to the base.
    void orderAndChoice_data()
    {
        // The names and types here must match the QFETCH calls in orderAndChoice(), and each row
        // must stream its values in this column order. An entry in links reads "link=>target",
        // both relative to the base.
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("exts");
        QTest::addColumn<bool>("subdirs");
        QTest::addColumn<QString>("dirSuffix");
        QTest::addColumn<bool>("preferFiles");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("expectedExts");

        const QStringList wavFlac{"wav", "flac"};
        // The order of the requested extensions comes first, then the name: all wav files precede
        // A.flac, although "A" sorts before "b". The reported extensions keep the spelling found
        // on disk, so "WAV" and "wav" are separate entries. A file merely named "wav" has no
        // suffix and does not match.
        QTest::newRow("own files by extension, names ignoring case, upper-case suffixes")
            << QStringList{"root/b.wav", "root/a.WAV", "root/C.wav", "root/A.flac", "root/x.txt", "root/.h.wav",
                           "root/wav", "root/sub/s.wav"}
            << QStringList{} << wavFlac << false << "" << false
            << QStringList{"root/a.WAV", "root/b.wav", "root/C.wav", "root/A.flac"}
            << QStringList{"WAV", "wav", "flac"};
        // Mixed case is deliberate: a2, B, c is the order when case is ignored, while a plain
        // character comparison would put B first. Within a2 its own a.wav comes before the deeper
        // x/y/deep.flac.
        const QStringList deepTree{"root/r.flac", "root/r.wav",          "root/B/b.wav",
                                   "root/a2/x/y/deep.flac", "root/a2/a.wav", "root/c/c.wav",
                                   "root/.hid/h.wav", "root/B/.h.wav",    "root/empty/"};
        const QStringList deepFound{"root/r.wav", "root/r.flac", "root/a2/a.wav", "root/a2/x/y/deep.flac",
                                    "root/B/b.wav", "root/c/c.wav"};
        QTest::newRow("every depth, sub-folders in name order, hidden ones skipped")
            << deepTree << QStringList{} << wavFlac << true << "" << false << deepFound
            << QStringList{"wav", "flac"};
        QTest::newRow("trailing slash finds the same")
            << deepTree << QStringList{} << wavFlac << true << "/" << false << deepFound
            << QStringList{"wav", "flac"};
        QTest::newRow("switch off: the folder's own files only")
            << deepTree << QStringList{} << wavFlac << false << "" << false
            << QStringList{"root/r.wav", "root/r.flac"} << QStringList{"wav", "flac"};
        // The cue sheet replaces both flac files of album, yet "flac" is still expected among the
        // extensions, after those of the files that were kept. The extension list is therefore not
        // just the suffixes of the found files.
        QTest::newRow("cue sheet kept for its folder")
            << QStringList{"root/album/1.flac", "root/album/2.flac", "root/album/a.cue", "root/album/cover.jpg",
                           "root/other/x.wav"}
            << QStringList{} << QStringList{"wav", "flac", "cue"} << true << "" << false
            << QStringList{"root/album/a.cue", "root/other/x.wav"} << QStringList{"cue", "wav", "flac"};
        // With the preference reversed the sheet is dropped, and "cue" is missing from the
        // extensions as well.
        QTest::newRow("audio files kept instead of the cue sheet")
            << QStringList{"root/album/1.flac", "root/album/2.flac", "root/album/a.cue", "root/other/x.wav"}
            << QStringList{} << QStringList{"wav", "flac", "cue"} << true << "" << true
            << QStringList{"root/album/1.flac", "root/album/2.flac", "root/other/x.wav"}
            << QStringList{"flac", "wav"};
        QTest::newRow("a cue sheet leaves the files of other folders")
            << QStringList{"root/a.cue", "root/1.wav", "root/sub/2.wav"} << QStringList{}
            << QStringList{"wav", "cue"} << true << "" << false << QStringList{"root/a.cue", "root/sub/2.wav"}
            << QStringList{"cue", "wav"};
        QTest::newRow("an extension listed twice finds each file once")
            << QStringList{"root/a.wav", "root/b.flac"} << QStringList{} << QStringList{"wav", "flac", "wav"}
            << false << "" << false << QStringList{"root/a.wav", "root/b.flac"} << QStringList{"wav", "flac"};
        // Both links lead back to root. Following them without remembering visited folders would
        // list a.wav again as root/self/a.wav, then deeper still.
        QTest::newRow("a loop of links ends, each file once")
            << QStringList{"root/a.wav", "root/sub/b.wav"} << QStringList{"root/sub/up=>root", "root/self=>root"}
            << wavFlac << true << "" << false << QStringList{"root/a.wav", "root/sub/b.wav"}
            << QStringList{"wav"};
        // The file is reported under the path of the link, root/linked/o.flac, not under its real
        // place in outside.
        QTest::newRow("a linked folder elsewhere is searched")
            << QStringList{"root/a.wav", "outside/o.flac"} << QStringList{"root/linked=>outside"} << wavFlac
            << true << "" << false << QStringList{"root/a.wav", "root/linked/o.flac"}
            << QStringList{"wav", "flac"};
    }
    void orderAndChoice()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, links);
        QFETCH(QStringList, exts);
        QFETCH(bool, subdirs);
        QFETCH(QString, dirSuffix);
        QFETCH(bool, preferFiles);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, expectedExts);
        TScanRig rig(this, exts);
        QVERIFY(filetree::Make(rig.base.path(), tree));
        QVERIFY(filetree::Link(rig.base.path(), links));
        // Replaces the base folder set by the rig, so that "outside" lies beyond the searched tree
        // and can only be reached through a link.
        rig.params.Dir = rig.base.filePath(QStringLiteral("root")) + dirSuffix;
        rig.params.IncludeSubDirs = subdirs;
        rig.params.PreferFilesToCue = preferFiles;
        QVERIFY(RunScan(rig.scanner, rig.params));
        const TReport& report = rig.report;
        QCOMPARE(report.processed, 1);
        // The folder comes back exactly as requested, including a trailing slash, while the found
        // paths must not contain a doubled one.
        QCOMPARE(report.searchDir, rig.params.Dir);
        QCOMPARE(rig.Found(), expected);
        QCOMPARE(report.exts, expectedExts);
        QCOMPARE(report.log.first(), QStringLiteral("Scan directory started"));
        QCOMPARE(report.log.mid(report.log.size() - 3),
                 (QStringList{"Scan directory RIF", "Scan directory PRCD", "Scan directory finished"}));
    }

    // Outputs the batch would write are no inputs.
    void outputsOfTheBatchLeftOut()
    {
        TScanRig rig(this, {"wav", "flac"});
        QVERIFY(filetree::Make(rig.base.path(), {"a.flac", "b.wav", "Conv/a.wav", "Conv/other.wav"}));
        // A relative output folder, expected to be taken below the scanned one. Input a.flac would
        // be written to Conv/a.wav, so that file is left out. Conv/other.wav matches no input and
        // stays. IncludeSubDirs is not set here, so the test relies on its default reaching Conv.
        rig.params.OutDir = QStringLiteral("Conv");
        rig.params.OutExt = QStringLiteral("wav");
        QVERIFY(RunScan(rig.scanner, rig.params));
        QCOMPARE(rig.Found(), (QStringList{"b.wav", "a.flac", "Conv/other.wav"}));
    }

    void nothingFound_data()
    {
        QTest::addColumn<bool>("subdirs");
        QTest::addColumn<QString>("dirSuffix");
        QTest::addColumn<QString>("tail");
        QTest::newRow("switch off") << false << "" << "";
        // Two slashes are appended, but the expected log line shows the folder without any.
        QTest::newRow("switch on, trailing slash") << true << "//" << " and subdirs";
    }
    // Nothing accepted: one line naming the folder, an empty result.
    void nothingFound()
    {
        QFETCH(bool, subdirs);
        QFETCH(QString, dirSuffix);
        QFETCH(QString, tail);
        TScanRig rig(this, {"wav", "flac"});
        QVERIFY(filetree::Make(rig.base.path(), {"notes.txt", "sub/x.mp3"}));
        rig.params.Dir += dirSuffix;
        rig.params.IncludeSubDirs = subdirs;
        QVERIFY(RunScan(rig.scanner, rig.params));
        // An empty result is still reported, exactly once, which sets it apart from a stopped
        // scan.
        QCOMPARE(rig.report.processed, 1);
        QVERIFY(rig.report.found.isEmpty());
        QVERIFY(rig.report.exts.isEmpty());
        QVERIFY2(rig.report.log.contains(QStringLiteral("No files in directory \"") + rig.base.path() + "\"" + tail),
                 qPrintable(rig.report.log.join('\n')));
    }

    // A folder the scan may not read gives nothing; its siblings are found.
    void unreadableFolderSkipped()
    {
        // The superuser can list a folder without any permission bits, so b/2.wav would be found
        // and the comparison below would fail.
        if (geteuid() == 0)
            QSKIP("folder permissions do not bind the superuser");
        TScanRig rig(this, {"wav"});
        QVERIFY(filetree::Make(rig.base.path(), {"a/1.wav", "b/2.wav", "c/3.wav"}));
        const QString unreadable = rig.base.filePath("b");
        QVERIFY(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
        const bool ran = RunScan(rig.scanner, rig.params);
        // Restored before the first check that could leave the function, which is why the scan
        // result is held in ran. Otherwise a failed scan would leave a folder that the temporary
        // directory may be unable to clean up.
        QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(ran);
        QCOMPARE(rig.Found(), (QStringList{"a/1.wav", "c/3.wav"}));
    }

    // Progress after each sub-folder: what this level has found so far.
    void progressPerSubFolder()
    {
        TScanRig rig(this, {"wav"});
        QVERIFY(filetree::Make(rig.base.path(), {"a/1.wav", "a/2.wav", "b/3.wav", "top.wav"}));
        QVERIFY(RunScan(rig.scanner, rig.params));
        // top.wav is counted before any sub-folder: 1 + 2 from a gives 3, and 1 more from b gives
        // 4. No progress is expected for the folder's own files alone.
        QCOMPARE(rig.report.progress, (QList<quint64>{3, 4}));
        QVERIFY(rig.report.log.contains(QStringLiteral("Found 1 files (") + rig.base.path() + ")"));
        // The number is the running total at this point, not the 2 files that a itself holds.
        QVERIFY(rig.report.log.contains(QStringLiteral("Found 3 files (") + rig.base.path() + "/a)"));
    }

    void stopMidScan_data()
    {
        QTest::addColumn<bool>("byDestroy");
        QTest::newRow("Terminate with wait") << false;
        QTest::newRow("Destroy") << true;
    }
    // A scan held after its first folder and then told to stop lists no
    // further folder, says so, and reports no result; the stop returns only
    // when the thread has ended.
    void stopMidScan()
    {
        QFETCH(bool, byDestroy);
        QTemporaryDir base;
        QVERIFY(filetree::Make(base.path(), {"top.wav", "a/1.wav", "b/2.wav"}));
        TDirFileScaner scanner;
        TReport report;
        Collect(scanner, this, report);
        QStringList listed;   // written by the scan thread, read after it ended
        QSemaphore reached;
        // The hook runs in the scan thread and holds it until the stop request is visible. Without
        // that, this small tree could be finished before the test asks for the stop.
        scanner.SetFolderListedHook([&](const QString& folder) {
            listed << folder;
            reached.release();
            while (!scanner.StopRequested())
                QThread::msleep(1);
        });
        TDirFileScaner::TParams params;
        params.Dir = base.path();
        params.Extensions = {"wav"};
        QVERIFY(scanner.Create(params));
        scanner.start();
        // Once this succeeds, the first folder has been listed and the scan is held inside the
        // hook, so the stop below hits a known point.
        QVERIFY(reached.tryAcquire(1, 30000));
        if (byDestroy)
            QVERIFY(scanner.Destroy());
        else
            scanner.Terminate(true);
        // Checked right after the call, with no wait of its own, so it holds only if either way of
        // stopping has waited for the thread.
        QVERIFY(scanner.isFinished());
        QCoreApplication::processEvents();
        // One entry means the scan left the hook and went into neither a nor b. Reading the list
        // without a lock relies on the thread having ended.
        QCOMPARE(listed, QStringList{base.path()});
        QCOMPARE(report.processed, 0);
        QVERIFY(report.log.contains(QStringLiteral("Scan directory terminated")));
        QVERIFY(!report.log.contains(QStringLiteral("Scan directory PRCD")));
        QCOMPARE(report.log.last(), QStringLiteral("Scan directory finished"));
        // Stopped scans leave the object ready for the next request.
        scanner.SetFolderListedHook({});
        // Destroy() was already called in the other case. Here it closes the stopped request
        // before RunScan() calls Create() again.
        if (!byDestroy)
            QVERIFY(scanner.Destroy());
        // Clears the contents but keeps the object, so the connections made by Collect() still
        // write to it.
        report = TReport();
        QVERIFY(RunScan(scanner, params));
        QCOMPARE(Relative(base.path(), report.found), (QStringList{"top.wav", "a/1.wav", "b/2.wav"}));
    }

    // Terminate without wait only asks: the scan ends by itself at the next
    // point it looks, and the destructor waits for it.
    void terminateWithoutWaitThenDestructor()
    {
        QTemporaryDir base;
        QVERIFY(filetree::Make(base.path(), {"top.wav", "a/1.wav"}));
        auto scanner = std::make_unique<TDirFileScaner>();
        QSemaphore reached;
        QSemaphore release;
        // Unlike the hook in stopMidScan(), this one ignores the stop request and waits for a
        // permit. The thread is therefore certain to be running still when isRunning() is checked.
        // Only one permit is ever given, so a scan that went on to list folder a would block here
        // for good.
        scanner->SetFolderListedHook([&](const QString&) {
            reached.release();
            release.acquire();
        });
        TDirFileScaner::TParams params;
        params.Dir = base.path();
        params.Extensions = {"wav"};
        QVERIFY(scanner->Create(params));
        scanner->start();
        QVERIFY(reached.tryAcquire(1, 30000));
        scanner->Terminate(false);
        QVERIFY(scanner->StopRequested());
        QVERIFY(scanner->isRunning());
        // Released from another thread once the destructor has begun to wait.
        std::thread releaser([&] {
            QThread::msleep(50);
            release.release();
        });
        scanner.reset();
        // Must come before the end of the scope: the thread uses the local semaphore, and
        // destroying a std::thread that was not joined ends the program.
        releaser.join();
    }
};

// Creates a QCoreApplication without a GUI, which the processEvents() calls need to deliver the
// queued signals.
QTEST_GUILESS_MAIN(TstAppDirScan)
#include "tst_app_dirscan.moc"
