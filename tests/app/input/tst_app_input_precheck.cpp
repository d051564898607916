// The pre-conversion check: classes, estimates and progress of a list of
// real files (written here at the sizes a row names), through the thread
// and its queued signals as the window receives them. A CD track is made
// the way the platform presents one: a volume folder with its marker under
// a private runtime folder (XDG_RUNTIME_DIR), so the real CD test answers.

#include "app/input/tcheckbeforeconvert.h"
#include "platform/iscdfile.h"
#include "simulatedcd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One input of a row: a name under the row's folder ("%cd%/" puts it on the
// CD volume) and its size, -1 for a file that is not there.
struct TInput
{
    // Joined to the row's folder as it stands. The extension decides the class, and its case is
    // part of what the rows test.
    QString Name;
    qint64 Size = 0;
};

// The fields stand in the order of the signal's arguments, and the rows fill them by position.
// Swapping two of the flags would still compile and give every row another meaning.
struct TExpected
{
    bool NotCD_ISO_DSD = false;
    bool HasCD = false;
    bool HasDsfDff = false;
    bool HasISO = false;
    qint64 ISOTempSize_bytes = 0;
    qint64 FileTempSize_bytes = 0;
};

} // namespace

// Test columns travel as QVariant, which needs these two types declared, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(TInput)
Q_DECLARE_METATYPE(TExpected)

class TstAppInputPrecheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A queued signal may look up an argument type by its written name, and qint64 is a
        // typedef, so that name is registered as well.
        qRegisterMetaType<qint64>("qint64");
        QVERIFY(mRuntime.isValid());
        mCdFolder = MountSimulatedAudioCd(mRuntime.path());
        QVERIFY(!mCdFolder.isEmpty());
        // Checks the simulated volume itself first, so that a CD row failing later points to the
        // check and not to the setup.
        QVERIFY(IsFileFromCD(mCdFolder + QStringLiteral("/1 Audio Track.aiff")));
    }

    void classesAndEstimates_data()
    {
        QTest::addColumn<QList<TInput>>("inputs");
        QTest::addColumn<TExpected>("expected");
        // All estimates below include a fifth on top. Images and sheets are added up, while of the
        // other files only the largest need counts.
        QTest::newRow("empty list") << QList<TInput>{} << TExpected{};
        // A sheet counts a fixed 10160640000 bytes whatever its own size: two of them times 1.2
        // give 24385536000.
        QTest::newRow("two cue sheets") << QList<TInput>{{"a.cue", 300}, {"b.cue", 400}}
                                        << TExpected{true, false, false, false, 24385536000LL, 0};
        // The WAV needs 3000 * 2 = 6000, and 1.2 times that is 7200; the need of the FLAC is
        // smaller and is not added.
        QTest::newRow("flac 1000 and wav 3000: the larger need")
            << QList<TInput>{{"a.flac", 1000}, {"b.wav", 3000}} << TExpected{true, false, false, false, 0, 7200};
        // The needs are 400, 800, 600 and 900, so the smallest file decides: 900 * 1.2 = 1080.
        QTest::newRow("ape and wv 4x, aif 2x, other 10x")
            << QList<TInput>{{"a.ape", 100}, {"b.wv", 200}, {"c.aif", 300}, {"d.m4a", 90}}
            << TExpected{true, false, false, false, 0, 1080};
        // 3 * (1000 + 2000) * 1.2 = 10800; the upper-case extension counts the same.
        QTest::newRow("image: three times its size")
            << QList<TInput>{{"disc.iso", 1000}, {"disc2.ISO", 2000}} << TExpected{false, false, false, true, 10800, 0};
        QTest::newRow("dsd files 2x") << QList<TInput>{{"a.dsf", 500}, {"b.dff", 700}}
                                      << TExpected{false, false, true, false, 0, 1680};
        // A missing sheet still counts its fixed amount, because its size is not used.
        QTest::newRow("missing file counts 0") << QList<TInput>{{"gone.flac", -1}, {"gone.cue", -1}}
                                               << TExpected{true, false, false, false, 12192768000LL, 0};
        QTest::newRow("cd track") << QList<TInput>{{"%cd%/1 Audio Track.aiff", -1}}
                                  << TExpected{false, true, false, false, 0, 0};
        // The name of a CD track is not enough, the place decides: off the CD it is an ordinary
        // AIFF with 50 * 2 * 1.2 = 120.
        QTest::newRow("aiff off the cd is a file") << QList<TInput>{{"1 Audio Track.aiff", 50}}
                                                   << TExpected{true, false, false, false, 0, 120};
        // The image gives 10 * 3 * 1.2 = 36. The DSF and the WAV need 20 each, and the larger
        // need, not the sum, gives 20 * 1.2 = 24.
        QTest::newRow("all kinds")
            << QList<TInput>{{"%cd%/2 Audio Track.aiff", -1}, {"x.dsf", 10}, {"y.iso", 10}, {"z.wav", 10}}
            << TExpected{true, true, true, true, 36, 24};
    }

    void classesAndEstimates()
    {
        QFETCH(QList<TInput>, inputs);
        QFETCH(TExpected, expected);
        QTemporaryDir dir;
        QStringList files;
        for (const TInput& input : inputs) {
            QString path = dir.filePath(input.Name);
            // The placeholder is replaced together with the folder before it, so "<dir>/%cd%/1
            // Audio Track.aiff" becomes that name directly on the CD volume.
            path.replace(dir.filePath(QStringLiteral("%cd%")), mCdFolder);
            if (input.Size >= 0) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // Sets the length without writing any data, since the estimates go by size alone.
                QVERIFY(f.resize(input.Size));
            }
            files << path;
        }
        QList<QVariant> result;
        QList<int> progress;
        QVERIFY(Run(files, result, progress));
        QCOMPARE(result.at(0).toStringList(), files);
        QCOMPARE(result.at(1).toBool(), expected.NotCD_ISO_DSD);
        QCOMPARE(result.at(2).toBool(), expected.HasCD);
        QCOMPARE(result.at(3).toBool(), expected.HasDsfDff);
        QCOMPARE(result.at(4).toBool(), expected.HasISO);
        QCOMPARE(result.at(5).toLongLong(), expected.ISOTempSize_bytes);
        QCOMPARE(result.at(6).toLongLong(), expected.FileTempSize_bytes);
        // The last value is the length of the longest folder path, without the file name; it is 0
        // for an empty list.
        qint64 longest = 0;
        for (const QString& f : files)
            longest = std::max<qint64>(longest, QFileInfo(f).absolutePath().size());
        QCOMPARE(result.at(7).toLongLong(), longest);
        if (files.isEmpty())
            QVERIFY(progress.isEmpty());
    }

    // Entries 0, 10, 20 report nothing; the others i / n, rounded.
    void progressOf25()
    {
        QStringList files;
        for (int i = 0; i < 25; ++i)
            files << QStringLiteral("/nowhere/%1.flac").arg(i);
        QList<QVariant> result;
        QList<int> progress;
        QVERIFY(Run(files, result, progress));
        // Entry 1 of 25 gives 4 and entry 9 gives 36. Entry 10 would be 40 and is skipped, as is
        // 80 for entry 20. The last entry is 24, so the list ends at 96 and 100 is not reported.
        QCOMPARE(progress, (QList<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 44, 48, 52, 56, 60, 64, 68, 72, 76, 84, 88,
                                       92, 96}));
    }

    // An input that another input of the list would write is not converted.
    void outputsOfOtherInputsDropped()
    {
        // With "wav" as output, the first file would be written to /m/Album/Album/01.wav, which is
        // the second input, so that one is dropped. None of the files exist: the paths alone
        // decide.
        const QStringList files{QStringLiteral("/m/Album/01.flac"), QStringLiteral("/m/Album/Album/01.wav"),
                                QStringLiteral("/m/Album/02.flac")};
        QList<QVariant> result;
        QList<int> progress;
        QVERIFY(Run(files, result, progress, QStringLiteral("wav")));
        QCOMPARE(result.at(0).toStringList(), (QStringList{files.at(0), files.at(2)}));
    }

    // Estimates past 32 bits stay exact.
    void largeEstimates()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("big.iso"));
        QFile f(image);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(5000000000LL));   // sparse
        f.close();
        QStringList files{image};
        for (int i = 0; i < 300; ++i)
            files << dir.filePath(QStringLiteral("%1.cue").arg(i));
        QList<QVariant> result;
        QList<int> progress;
        QVERIFY(Run(files, result, progress));
        // (15000000000 + 3048192000000) * 12 / 10 = 3675830400000. Multiplying before dividing
        // keeps the whole-number result exact.
        QCOMPARE(result.at(5).toLongLong(), (3 * 5000000000LL + 300 * 10160640000LL) * 12 / 10);
    }

    // A stop while the loop runs: no result reaches the receiver.
    void stopWhileChecking()
    {
        // Long enough that the loop is still running when the first report has been received and
        // the stop is sent.
        QStringList files;
        for (int i = 0; i < 300000; ++i)
            files << QStringLiteral("/n/%1.wav").arg(i);
        TCheckBeforeConvert check;
        QObject receiver;
        int done = 0;
        int progress = 0;
        connect(&check, &TCheckBeforeConvert::FilesPreProcessed, &receiver, [&done] { ++done; });
        connect(&check, &TCheckBeforeConvert::Processing, &receiver, [&progress] { ++progress; });
        TCheckBeforeConvert::TParams p;
        p.InFiles = files;
        QVERIFY(check.Create(p));
        check.start();
        QTRY_VERIFY_WITH_TIMEOUT(progress > 0, 20000);
        QVERIFY(check.Destroy());
        QVERIFY(check.isFinished());
        // Delivers what was queued before the stop; without it a result already posted would go
        // unnoticed and done would be 0 for the wrong reason.
        QCoreApplication::processEvents();
        // Entries 0, 10, 20, ... report nothing: 270,000 reports for all.
        QVERIFY2(progress < 270000, qPrintable(QString::number(progress)));
        QCOMPARE(done, 0);
    }

private:
    // Returns true only if exactly one result came and the check could be destroyed. Progress is
    // appended to the caller's list, which should therefore start empty.
    static bool Run(const QStringList& files, QList<QVariant>& result, QList<int>& progress,
                    const QString& outExt = QStringLiteral("flac"))
    {
        // The signals cross to this thread queued, as they reach the window.
        TCheckBeforeConvert check;
        QObject receiver;
        int done = 0;
        QObject::connect(&check, &TCheckBeforeConvert::Processing, &receiver,
                         [&progress](int percent) { progress << percent; });
        QObject::connect(&check, &TCheckBeforeConvert::FilesPreProcessed, &receiver,
                         [&](QStringList list, bool notCdIsoDsd, bool cd, bool dsd, bool iso, qint64 isoTemp,
                             qint64 fileTemp, qint64 longest) {
                             ++done;
                             // Kept in the order of the signal's arguments; the tests read the
                             // values by that index.
                             result = {list, notCdIsoDsd, cd, dsd, iso, isoTemp, fileTemp, longest};
                         });
        TCheckBeforeConvert::TParams p;
        p.InFiles = files;
        p.OutExt = outExt;
        if (!check.Create(p))
            return false;
        check.start();
        if (!QTest::qWaitFor([&done] { return done > 0; }, 20000))
            return false;
        // After the thread has ended, one more round of events brings in anything still queued, so
        // a second result would raise done to 2 and fail the run.
        check.wait();
        QCoreApplication::processEvents();
        return done == 1 && check.Destroy();
    }

    // Holds the simulated CD volume and so has to last through all tests.
    QTemporaryDir mRuntime;
    QString mCdFolder;
};

QTEST_GUILESS_MAIN(TstAppInputPrecheck)
#include "tst_app_input_precheck.moc"
