// The CD database runner against the fake metadata tool, which records the
// arguments of every run: the argument lists built from templates (folders
// with blanks, quotes and backslashes stay one argument), the track number
// rule, the refusals, a private output folder that leaves the temporary
// folder as it was after a normal run, a crash and a kill, and a cancel
// while the tool hangs.

#include "app/cd/tgetlunetta.h"
#include "platform/cd/readcdtoc.h"
#include "simulatedcd.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// Hidden entries are listed too, so a leftover dot file shows up, and sorting by name lets the
// result be compared with a fixed list. A folder that does not exist also gives an empty list.
QStringList FolderContents(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Opening with WriteOnly empties an existing file first, so a second call replaces the text. A
// short write counts as failure.
bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// One string per run of the tool, with the arguments of that run joined by '|'. No file means that
// the tool never ran since Prepare, which gives an empty list; SkipEmptyParts drops the empty
// piece after the last line end.
QStringList RecordedRuns(const QString& script)
{
    QFile file(script + QStringLiteral(".runs"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList runs = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return runs;
}

} // namespace

// The simulated disc is mounted once in initTestCase and shared by the tests. Each test that
// starts the tool calls Prepare first, because the script, the record of runs and the temporary
// folder would otherwise still be those of an earlier test.
class TstAppCdLunetta : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Folder of the mounted disc; the tests append names such as "/1 Audio Track.aiff" to get a
    // track path.
    QString mDisc;
    QString mScript;
    QString mTemp;

    // A track of the simulated disc, a script for the tool and an empty
    // temporary folder; the runs file starts empty.
    void Prepare(const QByteArray& script)
    {
        QVERIFY(WriteText(mScript, script));
        // The result is not checked, since there is no such file before the first run. Removing it
        // matters to cancelWhileToolHangs, which takes the appearance of this file as the sign
        // that the tool has started.
        QFile::remove(mScript + QStringLiteral(".runs"));
        QDir(mTemp).removeRecursively();
        QVERIFY(QDir().mkpath(mTemp));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        const QString runtime = mDir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        mDisc = MountSimulatedAudioCd(runtime);
        QVERIFY(!mDisc.isEmpty());
        mScript = mDir.filePath(QStringLiteral("tool.script"));
        mTemp = mDir.filePath(QStringLiteral("temp"));
        // Child processes inherit this environment by default. The path stays the same for all
        // tests; Prepare only rewrites the file behind it.
        qputenv("TARNWELL_FAKE_LUNETTA", QFile::encodeName(mScript));
    }

    void templates_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("discFolder");
        QTest::addColumn<QStringList>("expected");
        const QString out = QStringLiteral("/t/x/audio%num%.cddb");
        const QString marker = CDTocMarkerName();
        // An empty template gives the same two arguments as "%tocfilepathname% %cddbfilename%":
        // the marker file of the disc, then the output file.
        QTest::newRow("empty") << QString() << QStringLiteral("/v/Audio CD")
                               << QStringList{QStringLiteral("/v/Audio CD/") + marker, out};
        QTest::newRow("extra word") << QStringLiteral("%tocfilepathname% %cddbfilename% extra")
                                    << QStringLiteral("/v/Audio CD")
                                    << QStringList{QStringLiteral("/v/Audio CD/") + marker, out,
                                                   QStringLiteral("extra")};
        // These two macros stand for the folders alone: the disc folder without the marker name,
        // and the output folder without the file name.
        QTest::newRow("bare folders") << QStringLiteral("-d %tocfilepath% -o %cddbfilepath%")
                                      << QStringLiteral("/v/Audio CD")
                                      << QStringList{QStringLiteral("-d"), QStringLiteral("/v/Audio CD"),
                                                     QStringLiteral("-o"), QStringLiteral("/t/x")};
        // The template is split at its blanks and nothing is added, so a template without macros
        // passes neither the disc nor the output file.
        QTest::newRow("no macros") << QStringLiteral("--help me") << QStringLiteral("/v/Audio CD")
                                   << QStringList{QStringLiteral("--help"), QStringLiteral("me")};
        QTest::newRow("quote and backslash")
            << QStringLiteral("%tocfilepathname% %cddbfilename%") << QStringLiteral("/v/My \"Best\" \\ CD")
            << QStringList{QStringLiteral("/v/My \"Best\" \\ CD/") + marker, out};
        // The folder name itself contains the text of a macro. An inserted value must not be
        // searched for macros again, or "%cddbfilename%" inside the folder name would be replaced
        // as well.
        QTest::newRow("macro inside a switch") << QStringLiteral("--toc=%tocfilepathname%")
                                               << QStringLiteral("/v/A %cddbfilename% B")
                                               << QStringList{QStringLiteral("--toc=/v/A %cddbfilename% B/") + marker};
    }

    void templates()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, discFolder);
        QFETCH(QStringList, expected);
        // The %num% in the output name is no macro of the template: it has to reach the tool
        // unchanged, as the expected lists show.
        QCOMPARE(TGetLunetta::BuildArguments(templateText, discFolder, QStringLiteral("/t/x/audio%num%.cddb"),
                                             QStringLiteral("/t/x")),
                 expected);
    }

    // The tool really gets them: a disc folder with blanks, a quote and a
    // backslash arrives as one argument.
    void toolGetsOneArgumentPerFolder()
    {
        const QString runtime = mDir.filePath(QStringLiteral("runtime2"));
        QVERIFY(QDir().mkpath(runtime));
        // Kept from before the second disc is mounted and put back after the lookup, so that the
        // later tests, which use the first disc, find the earlier value.
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QString disc = MountSimulatedAudioCd(runtime);
        QVERIFY(!disc.isEmpty());
        // The new name stays in the same parent folder, so the rename moves the disc folder with
        // its marker and changes nothing but the name.
        const QString odd = QFileInfo(disc).absolutePath() + QStringLiteral("/My \"Best\" \\ CD");
        QVERIFY(QDir().rename(disc, odd));
        Prepare("entries=1\n");
        TGetLunetta runner;
        TGetLunetta::TParams p{QStringLiteral(FAKE_LUNETTA), QStringLiteral("%tocfilepathname% %cddbfilename% -x"),
                               mTemp};
        QVERIFY(runner.Create(p));
        QVERIFY(runner.ReadData(odd + QStringLiteral("/1 Audio Track.aiff")));
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        const QStringList runs = RecordedRuns(mScript);
        QCOMPARE(runs.size(), 1);
        const QStringList args = runs.first().split(QLatin1Char('|'));
        // Three fields prove that the blanks in the disc folder split nothing; each split would
        // add a field.
        QCOMPARE(args.size(), 3);
        QCOMPARE(args.at(0), odd + QLatin1Char('/') + CDTocMarkerName());
        // The name of the private folder is not known here, so only the start and the end of the
        // path are compared.
        QVERIFY(args.at(1).startsWith(mTemp + QLatin1Char('/')));
        QVERIFY(args.at(1).endsWith(QStringLiteral("/audio%num%.cddb")));
        QCOMPARE(args.at(2), QStringLiteral("-x"));
        QCOMPARE(runner.GetLunetta().size(), 1);
        // The runner still exists at this point, so the private folder must be gone when ReadData
        // returns, not only when the runner is destroyed.
        QCOMPARE(FolderContents(mTemp), QStringList());
    }

    void trackNumbers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("number");
        // The number is what stands before the first blank of the file name, read as decimal: "12
        // Title.aiff" gives 12 and "03 Intro.aiff" gives 3. Anything else gives -1.
        QTest::newRow("12") << QStringLiteral("/v/CD/12 Title.aiff") << 12;
        QTest::newRow("03") << QStringLiteral("/v/CD/03 Intro.aiff") << 3;
        QTest::newRow("no blank") << QStringLiteral("/v/CD/03Intro.aiff") << -1;
        QTest::newRow("leading blank") << QStringLiteral("/v/CD/ 3 Intro.aiff") << -1;
        QTest::newRow("not a number") << QStringLiteral("/v/CD/Intro 3.aiff") << -1;
        // 99999999999 does not fit a 32-bit int and must be refused, not wrapped to some other
        // number.
        QTest::newRow("too large") << QStringLiteral("/v/CD/99999999999 x.aiff") << -1;
        // The blank in "Audio CD" must not count: only the file name is looked at, and "7.aiff"
        // has none.
        QTest::newRow("blank in folder only") << QStringLiteral("/v/Audio CD/7.aiff") << -1;
    }

    void trackNumbers()
    {
        QFETCH(QString, path);
        QFETCH(int, number);
        QCOMPARE(TGetLunetta::GetCDTrackNum(path), number);
    }

    void normalizePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dot slash") << QStringLiteral("./lunetta") << QStringLiteral("/app/lunetta");
        QTest::newRow("quoted dot slash") << QStringLiteral("\"./lunetta\"") << QStringLiteral("\"/app/lunetta\"");
        // Only the leading dot is replaced by the program's folder; the separator after it stays
        // as written.
        QTest::newRow("dot backslash") << QStringLiteral(".\\lunetta") << QStringLiteral("/app\\lunetta");
        // The folder goes in after the opening quote, and the ".." is kept, not resolved.
        QTest::newRow("quoted dot dot") << QStringLiteral("\"../bin/lunetta\"")
                                        << QStringLiteral("\"/app/../bin/lunetta\"");
        QTest::newRow("absolute") << QStringLiteral("/usr/bin/lunetta") << QStringLiteral("/usr/bin/lunetta");
        QTest::newRow("bare name") << QStringLiteral("lunetta") << QStringLiteral("lunetta");
    }

    void normalizePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TGetLunetta::NormalizePath(path, QStringLiteral("/app")), expected);
    }

    void refusals()
    {
        Prepare("entries=2\n");
        const QString track = mDisc + QStringLiteral("/1 Audio Track.aiff");
        {
            TGetLunetta runner;
            TGetLunetta::TParams p{QStringLiteral(FAKE_LUNETTA), QString(), QString()};
            QVERIFY(!runner.Create(p));  // no temporary folder
            QVERIFY(!runner.IsReady());
        }
        {
            TGetLunetta runner;
            TGetLunetta::TParams p{mDir.filePath(QStringLiteral("no-such-tool")), QString(), mTemp};
            // A missing tool does not make Create fail; it shows in IsReady and makes ReadData
            // refuse.
            QVERIFY(runner.Create(p));
            QVERIFY(!runner.IsReady());
            QVERIFY(!runner.ReadData(track));
        }
        {
            TGetLunetta runner;
            TGetLunetta::TParams p{QString(), QString(), mTemp};
            QVERIFY(runner.Create(p));
            // Create fills in the caller's parameters: an empty tool path becomes "lunetta" in the
            // program's folder.
            QCOMPARE(p.LunettaExe, QCoreApplication::applicationDirPath() + QStringLiteral("/lunetta"));
        }
        TGetLunetta runner;
        TGetLunetta::TParams p{QStringLiteral(FAKE_LUNETTA), QString(), mTemp};
        QVERIFY(runner.Create(p));
        QVERIFY(runner.IsReady());
        // A second Create without Destroy is refused and leaves the runner usable as it was.
        QVERIFY(!runner.Create(p));
        QVERIFY(runner.IsReady());
        // Off a CD, and on a volume folder without the marker.
        QVERIFY(!runner.ReadData(mDir.filePath(QStringLiteral("1 Audio Track.aiff"))));
        // Placed beside the real disc folder, so the missing marker is what sets it apart.
        const QString bare = QFileInfo(mDisc).absolutePath() + QStringLiteral("/No Marker");
        QVERIFY(QDir().mkpath(bare));
        QVERIFY(!runner.ReadData(bare + QStringLiteral("/1 Audio Track.aiff")));
        // None of the refused lookups above may have started the tool.
        QCOMPARE(RecordedRuns(mScript), QStringList());

        QVERIFY(runner.ReadData(track));
        QCOMPARE(runner.GetLunetta().size(), 2);
        QCOMPARE(runner.GetLunetta().at(1).Tracks.at(0).Title, QStringLiteral("Song 1 of 1"));
        QVERIFY(runner.Destroy());
        QVERIFY(runner.GetLunetta().isEmpty());
        QVERIFY(runner.Create(p));  // ready again
    }

    // Each lookup works in a folder of its own: after a normal run, a crash
    // and a failing exit the temporary folder holds only what was there.
    void temporaryFolderLeftAsItWas_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("entries");
        QTest::newRow("normal") << QByteArray("entries=3\nsay=found three\n") << 3;
        // A crash does not discard what the tool wrote before it: both entries are still read, and
        // ReadData still returns true.
        QTest::newRow("crash") << QByteArray("entries=2\ncrash=1\n") << 2;
        QTest::newRow("exit code") << QByteArray("entries=0\ncode=5\n") << 0;
    }

    void temporaryFolderLeftAsItWas()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, entries);
        Prepare(script);
        // Another lookup's entry file, in the shared temporary folder.
        QVERIFY(WriteText(mTemp + QStringLiteral("/audio0.cddb"), "DTITLE=Someone / Else\n"));
        TGetLunetta runner;
        QStringList log;
        connect(&runner, &TGetLunetta::LogMessage_sig, this, [&log](QString line) { log << line; });
        TGetLunetta::TParams p{QStringLiteral(FAKE_LUNETTA), QString(), mTemp};
        QVERIFY(runner.Create(p));
        QVERIFY(runner.ReadData(mDisc + QStringLiteral("/2 Audio Track.aiff")));
        QCOMPARE(runner.GetLunetta().size(), entries);
        for (const TDomainAlbumData& album : runner.GetLunetta())
            QVERIFY(!album.Album.contains(QStringLiteral("Else")));
        QCOMPARE(FolderContents(mTemp), QStringList{QStringLiteral("audio0.cddb")});
        QVERIFY(log.contains(QStringLiteral("Lunetta | CD database entries (%1)").arg(entries)));
        QVERIFY(log.contains(QStringLiteral("Lunetta | End processing")));
    }

    void cancelWhileToolHangs()
    {
        Prepare("entries=2\nhang=1\n");
        TGetLunetta runner;
        QStringList log;
        connect(&runner, &TGetLunetta::LogMessage_sig, this, [&log](QString line) { log << line; });
        TGetLunetta::TParams p{QStringLiteral(FAKE_LUNETTA), QString(), mTemp};
        QVERIFY(runner.Create(p));
        // The owner's thread cancels while the tool hangs in this one.
        QElapsedTimer clock;
        std::atomic<bool> cancelled{false};
        // ReadData blocks this thread until the tool ends, so Destroy has to come from another
        // one. It waits for the record of runs, then 100 ms more, so that the cancel meets a tool
        // already running.
        std::thread owner([&] {
            while (!QFileInfo::exists(mScript + QStringLiteral(".runs")))
                QThread::msleep(10);
            QThread::msleep(100);
            clock.start();
            cancelled = true;
            runner.Destroy();
        });
        // A cancelled lookup still returns true; the cancel shows in the log and in the empty
        // result.
        QVERIFY(runner.ReadData(mDisc + QStringLiteral("/1 Audio Track.aiff")));
        const qint64 elapsed = clock.elapsed();
        owner.join();
        QVERIFY(cancelled);
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        QCOMPARE(log.last(), QStringLiteral("Lunetta | End processing"));
        QCOMPARE(RecordedRuns(mScript).size(), 1);
        QVERIFY(!log.filter(QStringLiteral("Lunetta | Exit status: 1 for ")).isEmpty());
        // The script asks for two entries, but after a cancel none are counted or kept.
        QVERIFY(log.filter(QStringLiteral("CD database entries")).isEmpty());
        QVERIFY(runner.GetLunetta().isEmpty());
        QCOMPARE(FolderContents(mTemp), QStringList());
    }
};

// Creates a QCoreApplication without a GUI; refusals needs it for applicationDirPath.
QTEST_GUILESS_MAIN(TstAppCdLunetta)
#include "tst_app_cd_lunetta.moc"
