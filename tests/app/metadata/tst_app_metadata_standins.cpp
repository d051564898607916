// The tag model's binding and artwork limits, and the metadata scan's life
// cycle: a scan that reads the disc images (synthetic images,
// sacdimagewriter.h) and the cue sheets of its list and ends, one stopped by Destroy or the destructor,
// judged by the kernel's thread list, and a cache clean-up that deletes
// nothing. Also run under ThreadSanitizer.

#include "app/metadata/artworkcachebudget.h"
#include "app/metadata/tmetatageditor.h"
#include "app/metadata/tscanmetadata.h"
#include "processthreads.h"
#include "sacdimagewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

class TstAppMetadataStandins : public QObject
{
    Q_OBJECT

private slots:
    void artworkLimits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("15") << 15 << 500;
        QTest::newRow("16") << 16 << 16;
        QTest::newRow("10000") << 10000 << 10000;
        QTest::newRow("10001") << 10001 << 500;
        QTest::newRow("0") << 0 << 500;
        QTest::newRow("-16") << -16 << 500;
    }
    void artworkLimits()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        TMetaTagEditor model;
        TMetaTagEditor::TParams p;
        p.FileName = QStringLiteral("/music/a.flac");
        QVERIFY(model.Create(p));
        model.SetMaxWidth(value);
        QCOMPARE(model.GetParams().MtDataArtworkMaxWidth, stored);
        QCOMPARE(model.GetParams().MtDataArtworkMaxHeight, 500);
        model.SetMaxHeight(value);
        QCOMPARE(model.GetParams().MtDataArtworkMaxHeight, stored);
        QCOMPARE(model.GetParams().MtDataArtworkMaxWidth, stored);

        // An unbound model keeps its limits whatever the value.
        TMetaTagEditor unbound;
        unbound.SetMaxWidth(value);
        unbound.SetMaxHeight(value);
        QCOMPARE(unbound.GetParams().MtDataArtworkMaxWidth, 500);
        QCOMPARE(unbound.GetParams().MtDataArtworkMaxHeight, 500);
    }

    // percent / 100.0 x half the memory, truncated.
    void artworkCacheBudget_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("ram");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("50 % of 8 GiB") << 50 << (qint64(8) << 30) << (qint64(2) << 30);
        QTest::newRow("100 % of 16 GiB") << 100 << (qint64(16) << 30) << (qint64(8) << 30);
        QTest::newRow("0 %") << 0 << (qint64(8) << 30) << qint64(0);
        QTest::newRow("truncated") << 33 << qint64(1001) << qint64(165);  // 165.165
        QTest::newRow("odd memory") << 100 << qint64(3) << qint64(1);     // 1.5
        QTest::newRow("1 % of 4 GiB") << 1 << (qint64(4) << 30) << qint64(21474836);  // 21474836.48
    }
    void artworkCacheBudget()
    {
        QFETCH(int, percent);
        QFETCH(qint64, ram);
        QFETCH(qint64, budget);
        QCOMPARE(ArtworkCacheBudget_bytes(percent, ram), budget);
    }

    void bindsOnceAndCopiesAsAValue()
    {
        TMetaTagEditor model;
        QVERIFY(!model.IsCreated());
        TMetaTagEditor::TParams p;
        p.FileName = QStringLiteral("/music/Album/01 Song.flac");
        p.MtDataArtworkMaxWidth = 300;
        QVERIFY(model.Create(p));
        QCOMPARE(model.GetFilePathName(), p.FileName);
        QCOMPARE(model.GetFileName(), QStringLiteral("01 Song.flac"));
        // Binding a bound model changes nothing, and says so with true (the
        // scan binds models the window bound).
        p.FileName = QStringLiteral("/music/other.wav");
        QVERIFY(model.Create(p));
        QCOMPARE(model.GetFilePathName(), QStringLiteral("/music/Album/01 Song.flac"));

        QList<TMetaTagEditor> list{model};
        list[0].SetMaxWidth(1000);
        QCOMPARE(list[0].GetParams().MtDataArtworkMaxWidth, 1000);
        QCOMPARE(model.GetParams().MtDataArtworkMaxWidth, 300);
        QVERIFY(list[0].IsCreated());
    }

    // The scan reads the description of each disc image of its list (any
    // case of ".iso") into the image's model, hands the list over in the
    // receiver's thread, and ends; other files and unreadable images give
    // nothing.
    void scanReadsImagesAndEnds()
    {
        QTemporaryDir dir;
        const QString disc = dir.filePath(QStringLiteral("disc.iso"));
        const QString upper = dir.filePath(QStringLiteral("other.ISO"));
        QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), disc));
        sacdimage::TImage multi = sacdimage::StereoDisc();
        multi.Stereo.reset();
        multi.Multi = sacdimage::MultiArea();
        QVERIFY(sacdimage::WriteImage(multi, upper));
        const QString broken = dir.filePath(QStringLiteral("broken.iso"));
        QFile small(broken);
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write("not an image");
        small.close();

        const int before = SettledThreadCount();
        QList<TMetaTagEditor> results;
        bool inOwnThread = true;
        int scannedSignals = 0;
        // The scan created again at the end may report after this function
        // has returned: its queued report dies with this receiver.
        QObject receiver;
        TScanMetaData scan(nullptr);
        connect(&scan, &TScanMetaData::Scanned_sig, &receiver, [&] {
            inOwnThread = inOwnThread && QThread::currentThread() == receiver.thread();
            ++scannedSignals;
            results = *scan.GetMetaTagEditorList();
        });
        TScanMetaData::TParams p;
        for (const QString& path : {disc, dir.filePath(QStringLiteral("song.wav")), broken, upper}) {
            TMetaTagEditor model;
            TMetaTagEditor::TParams mp;
            mp.FileName = path;
            QVERIFY(model.Create(mp));
            p.MetaTagEditorList << model;
        }
        p.CachePath = dir.path();
        QVERIFY(scan.Create(p));
        QVERIFY(!scan.Create(p));
        QTRY_COMPARE_WITH_TIMEOUT(scannedSignals, 1, 10000);
        QVERIFY(scan.IsScanned());
        QVERIFY(inOwnThread);
        QCOMPARE(results.size(), 4);
        const TSISOImgInfo& first = results[0].ISOImgInfo();
        QCOMPARE(first.Areas.size(), 1);
        QCOMPARE(first.Areas[0].ChannelNumber, 2);
        QCOMPARE(first.Areas[0].Tracks.size(), 3);
        QCOMPARE(first.MasterTexts.size(), 1);
        for (int i : {1, 2}) {
            QVERIFY(results[i].ISOImgInfo().Areas.isEmpty());
            QVERIFY(results[i].ISOImgInfo().MasterTexts.isEmpty());
        }
        QCOMPARE(results[3].ISOImgInfo().Areas[0].ChannelNumber, 6);
        QVERIFY(scan.Destroy());
        QVERIFY(!scan.isRunning());
        QVERIFY(scan.Create(p));
        QVERIFY(!scan.IsScanned());
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 2000);
    }

    // A cue sheet's row gets one area of channel count 0 holding a selected
    // track per record, in the sheet's codec; a sheet without a usable track
    // gives nothing.
    void scanReadsCueSheets_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("performers");
        const QByteArray three = "PERFORMER \"Band\"\nFILE \"a.wav\" WAVE\n"
                                 "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n"
                                 "TRACK 02 AUDIO\nTITLE \"Two\"\nPERFORMER \"Guest\"\nINDEX 01 01:00:00\n"
                                 "TRACK 05 AUDIO\nTITLE \"Five\"\nINDEX 00 02:00:00\nINDEX 01 02:02:00\n";
        QTest::newRow("three tracks") << QStringLiteral("UTF-8") << three << QList<int>{1, 2, 3}
                                      << QStringList{"One", "Two", "Five"} << QStringList{"Band", "Guest", "Band"};
        // "Песня" in Windows-1251.
        QTest::newRow("Windows-1251")
            << QStringLiteral("Windows-1251")
            << QByteArray("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"\xcf\xe5\xf1\xed\xff\"\nINDEX 01 00:00:00\n")
            << QList<int>{1} << QStringList{QStringLiteral("Песня")} << QStringList{""};
        QTest::newRow("no INDEX 01") << QStringLiteral("UTF-8")
                                     << QByteArray("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"x\"\n") << QList<int>{}
                                     << QStringList{} << QStringList{};
        QTest::newRow("not a sheet") << QStringLiteral("UTF-8") << QByteArray("\x01\x02 binary\n") << QList<int>{}
                                     << QStringList{} << QStringList{};
    }
    void scanReadsCueSheets()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, sheet);
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, performers);
        QTemporaryDir dir;
        const QString cue = dir.filePath(QStringLiteral("album.CUE"));
        QFile f(cue);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(sheet), sheet.size());
        f.close();
        TScanMetaData scan(nullptr);
        QList<TMetaTagEditor> results;
        int scanned = 0;
        connect(&scan, &TScanMetaData::Scanned_sig, this, [&] {
            ++scanned;
            results = *scan.GetMetaTagEditorList();
        });
        TScanMetaData::TParams p;
        p.CueCodec = encoding;
        p.CachePath = dir.path();
        TMetaTagEditor model;
        TMetaTagEditor::TParams mp;
        mp.FileName = cue;
        QVERIFY(model.Create(mp));
        p.MetaTagEditorList << model;
        QVERIFY(scan.Create(p));
        QTRY_COMPARE_WITH_TIMEOUT(scanned, 1, 10000);
        QCOMPARE(results.size(), 1);
        const TSISOImgInfo& info = results[0].ISOImgInfo();
        if (numbers.isEmpty()) {
            QVERIFY(info.Areas.isEmpty());
            QVERIFY(info.MasterTexts.isEmpty());
            return;
        }
        QCOMPARE(info.Areas.size(), 1);
        QCOMPARE(info.Areas[0].ChannelNumber, 0);
        QCOMPARE(info.Areas[0].Tracks.size(), numbers.size());
        for (qsizetype t = 0; t < numbers.size(); ++t) {
            const TSISOImgTrack& track = info.Areas[0].Tracks[t];
            QCOMPARE(track.TrackNumber, numbers[t]);
            QCOMPARE(track.Title, titles[t]);
            QCOMPARE(track.Performer, performers[t]);
            QVERIFY(track.Selected);
        }
        QCOMPARE(info.MasterTexts.size(), 1);
        // Nothing is cut: no piece folder appears.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // Stopped while it reads a long list, the scan ends at the next file
    // and is scanned only when it had gone through the whole list.
    void scanStopsWhenTold_data()
    {
        QTest::addColumn<bool>("byDestructor");
        QTest::newRow("Destroy") << false;
        QTest::newRow("destructor") << true;
    }
    void scanStopsWhenTold()
    {
        QFETCH(bool, byDestructor);
        QTemporaryDir dir;
        const QString disc = dir.filePath(QStringLiteral("disc.iso"));
        QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), disc));
        const int before = SettledThreadCount();
        auto scan = std::make_unique<TScanMetaData>(nullptr);
        QStringList log;
        int results = 0;
        // Results the scan queued before it stopped may still be on their
        // way when this function returns: they go with this receiver, which
        // ends before the counters they write to.
        QObject receiver;
        connect(scan.get(), &TScanMetaData::LogMessage_sig, &receiver, [&log](QString line) { log << line; });
        connect(scan.get(), &TScanMetaData::Scanned_progress_perc_sig, &receiver, [&results] { ++results; });
        TScanMetaData::TParams p;
        TMetaTagEditor model;
        TMetaTagEditor::TParams mp;
        mp.FileName = disc;
        QVERIFY(model.Create(mp));
        for (int i = 0; i < 2000; ++i)
            p.MetaTagEditorList << model;
        p.CachePath = dir.path();
        QVERIFY(scan->Create(p));
        QTRY_VERIFY_WITH_TIMEOUT(!log.isEmpty(), 5000);
        QCOMPARE(log[0], QStringLiteral("RAM size max 0"));
        if (byDestructor) {
            scan.reset();
        } else {
            QVERIFY(scan->Destroy());
            QVERIFY(scan->isFinished());
            QCoreApplication::processEvents();
            QVERIFY(results <= 2000);
            QVERIFY(!scan->IsScanned());
            // Destroyed, it can be created again; that scan runs until its
            // own Destroy, however long the list.
            QVERIFY(scan->Create(p));
            QVERIFY(scan->Destroy());
        }
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 2000);
    }

    void destructorEndsAThreadWithoutRequest()
    {
        // A scan with nothing to read ends at once: a long list keeps it
        // running until the destructor comes.
        QTemporaryDir dir;
        const QString disc = dir.filePath(QStringLiteral("disc.iso"));
        QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), disc));
        TMetaTagEditor model;
        TMetaTagEditor::TParams mp;
        mp.FileName = disc;
        QVERIFY(model.Create(mp));
        TScanMetaData::TParams p;
        for (int i = 0; i < 20000; ++i)
            p.MetaTagEditorList << model;
        p.CachePath = dir.path();
        const int before = SettledThreadCount();
        auto scan = std::make_unique<TScanMetaData>(nullptr);
        QVERIFY(scan->Create(p));
        QVERIFY(QTest::qWaitFor([&scan] { return scan->isRunning(); }, 5000));
        scan.reset();
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 2000);
    }

    // The scan folders (prefix "scanmeta") go with their files, any other
    // folder stays; the folder of a created scan is spared by ClearCache
    // and removed by Destroy.
    void clearCacheRemovesScanFolders()
    {
        QTemporaryDir dir;
        for (const char* name : {"scanmeta1/cachemeta1_0.bin", "scanmeta2/a.bin", "other/keep.bin", "x.bin"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        TScanMetaData scan(nullptr);
        scan.ClearCache(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"other", "x.bin"}));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("other/keep.bin"))));

        TScanMetaData::TParams p;
        p.CachePath = dir.path();
        int scanned = 0;
        connect(&scan, &TScanMetaData::Scanned_sig, this, [&scanned] { ++scanned; });
        QVERIFY(scan.Create(p));
        QTRY_COMPARE_WITH_TIMEOUT(scanned, 1, 10000);
        const QString live = scan.ScanCacheDir();
        QVERIFY(live.startsWith(dir.path() + QStringLiteral("/scanmeta")));
        QVERIFY(QDir().mkpath(live));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("scanmeta0"))));
        scan.ClearCache(dir.path());
        QVERIFY(QFileInfo(live).isDir());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("scanmeta0"))));
        QVERIFY(scan.Destroy());
        QVERIFY(!QFileInfo::exists(live));
        QVERIFY(!scan.Destroy());
    }

    // Whatever the scan (or the probe program it ran in its folder) left
    // there goes with the folder, whatever its name: no dot, hidden, in a
    // sub-folder. A link goes as a link; what it points to, and anything
    // outside the scan's folders, stays.
    void clearCacheRemovesEveryFileOfScanFolders()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("precious"));
        QStringList files{"scanmeta20240101/cover", "scanmeta20240101/.probe-state", "scanmeta20240101/tmp/part",
                          "scanmeta20240101/a.bin", "other/nodot", "nodot"};
        for (const QString& name : files) {
            const QString path = dir.filePath(name);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("scanmeta20240101/link"))));
        QVERIFY(QFile::link(outside.path(), dir.filePath(QStringLiteral("scanmeta20240101/folderlink"))));
        TScanMetaData::ClearScanCacheFolders(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"nodot", "other"}));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("other/nodot"))));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"precious"});
    }
};

QTEST_GUILESS_MAIN(TstAppMetadataStandins)
#include "tst_app_metadata_standins.moc"
