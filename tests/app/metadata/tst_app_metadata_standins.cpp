// The tag model's binding and artwork limits, and the metadata scan's life
// cycle: a running scan that only ends on its stop flag, Destroy and the
// destructor judged by the kernel's thread list, and a cache clean-up that
// deletes nothing. Also run under ThreadSanitizer.

#include "app/metadata/artworkcachebudget.h"
#include "app/metadata/tmetatageditor.h"
#include "app/metadata/tscanmetadata.h"
#include "processthreads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
        p.FileName = QStringLiteral("/music/other.wav");
        QVERIFY(!model.Create(p));
        QCOMPARE(model.GetFilePathName(), QStringLiteral("/music/Album/01 Song.flac"));

        QList<TMetaTagEditor> list{model};
        list[0].SetMaxWidth(1000);
        QCOMPARE(list[0].GetParams().MtDataArtworkMaxWidth, 1000);
        QCOMPARE(model.GetParams().MtDataArtworkMaxWidth, 300);
        QVERIFY(list[0].IsCreated());
    }

    void scanStopsOnlyWhenTold_data()
    {
        QTest::addColumn<bool>("byDestructor");
        QTest::newRow("Destroy") << false;
        QTest::newRow("destructor") << true;
    }
    void scanStopsOnlyWhenTold()
    {
        QFETCH(bool, byDestructor);
        const int before = SettledThreadCount();
        auto scan = std::make_unique<TScanMetaData>(nullptr);
        QStringList log;
        connect(scan.get(), &TScanMetaData::LogMessage_sig, this, [&log](QString line) { log << line; });
        TScanMetaData::TParams p;
        p.MetaTagEditorList.resize(3);
        QVERIFY(scan->Create(p));
        QVERIFY(!scan->Create(p));
        scan->start();
        QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1, 5000);
        QCOMPARE(log[0], QStringLiteral("Metadata scanning is not available in this build yet (3 files)"));
        QTest::qWait(100);
        QVERIFY(scan->isRunning());
        QCOMPARE(ProcessThreadCount(), before + 1);
        if (byDestructor) {
            scan.reset();
        } else {
            QVERIFY(scan->Destroy());
            QVERIFY(scan->isFinished());
            QVERIFY(!scan->IsScanned());
            QVERIFY(scan->Create(p));
        }
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 2000);
    }

    void destructorEndsAThreadWithoutRequest()
    {
        const int before = SettledThreadCount();
        auto scan = std::make_unique<TScanMetaData>(nullptr);
        scan->start();
        QVERIFY(QTest::qWaitFor([&scan] { return scan->isRunning(); }, 5000));
        scan.reset();
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 2000);
    }

    // Any folder may be named: the stand-in deletes nothing and says so.
    void clearCacheDeletesNothing()
    {
        QTemporaryDir dir;
        for (const char* name : {"x.cue", "artwork.jpg", "noext"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        TScanMetaData scan(nullptr);
        QStringList log;
        connect(&scan, &TScanMetaData::LogMessage_sig, this, [&log](QString line) { log << line; });
        scan.ClearCache(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
        QCOMPARE(log, QStringList{QStringLiteral("Artwork cache clearing is not available in this build yet; "
                                                 "nothing deleted in ")
                                  + dir.path()});
    }
};

QTEST_GUILESS_MAIN(TstAppMetadataStandins)
#include "tst_app_metadata_standins.moc"
