// The job record, the output rate/format rules, the same-file and cue-text
// helpers and the worker's job control, without converting anything.

#include "engine/tconvthread.h"

#include "workertesthelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <set>

class TestWorkerUnits : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecord()
    {
        const TConvThread::TParams p;
        QVERIFY(p.FileIn.isEmpty() && p.FileOut.isEmpty());
        QCOMPARE(p.OutBit, 24);
        QCOMPARE(p.OutFreq, 0);
        QCOMPARE(p.TotalMergedSamplesBeg, qint64(-1));
        QCOMPARE(p.CDDBFailPhrase1, QStringLiteral("Cddb connect failed."));
        QVERIFY(p.Artwork.isNull());
        QCOMPARE(p.CuttedFile.TrackNum, -1);
        QVERIFY(!p.CuttedFile.Index01.IsValid());
    }

    // Copies are independent values, the modulator state included.
    void copiesAreIndependent()
    {
        TConvThread::TParams a;
        a.FileIn = QStringLiteral("a.wav");
        a.DomainAlbumData.Album = QStringLiteral("Album");
        a.ConvertersList.append(TConverter1Ch());
        a.Artwork = QImage(4, 4, QImage::Format_RGB32);
        TSigmaDeltaMod::TParams mp;
        mp.Channels = 1;
        mp.SampleRate = 2822400;
        QVERIFY(a.SigmaDeltaMod.Create(mp));
        // Advances a modulator by 64 samples (8 bytes of its open block).
        const auto advance = [](TSigmaDeltaMod& mod) {
            double zeros[64] = {};
            double* rows[1] = {zeros};
            const long long need = mod.OutputBytesNeeded(64);
            if (need <= 0)
                return false;
            std::vector<unsigned char> out(static_cast<size_t>(need));
            mod.MultiBitToOneBit(out.data(), static_cast<unsigned>(out.size()), rows, 1, 64);
            return true;
        };
        QVERIFY(advance(a.SigmaDeltaMod));
        QCOMPARE(a.SigmaDeltaMod.GetPosInBlock(), 8);

        TConvThread::TParams b(a);
        TConvThread::TParams c;
        c = a;
        for (TConvThread::TParams* copy : {&b, &c}) {
            copy->FileIn = QStringLiteral("changed");
            copy->DomainAlbumData.Album = QStringLiteral("changed");
            copy->ConvertersList.clear();
            QVERIFY(advance(copy->SigmaDeltaMod));
            QCOMPARE(copy->SigmaDeltaMod.GetPosInBlock(), 16);
        }
        QCOMPARE(a.FileIn, QStringLiteral("a.wav"));
        QCOMPARE(a.DomainAlbumData.Album, QStringLiteral("Album"));
        QCOMPARE(a.ConvertersList.size(), 1);
        QCOMPARE(a.SigmaDeltaMod.GetPosInBlock(), 8);
    }

    void autoAdjust_data()
    {
        QTest::addColumn<QString>("fileOut");
        QTest::addColumn<int>("outBit");
        QTest::addColumn<int>("outFreq");
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("inBits");
        QTest::addColumn<bool>("inFloat");
        QTest::addColumn<QList<int>>("codecRates");
        QTest::addColumn<QStringList>("codecBits");  // the codec's bit-depth captions
        QTest::addColumn<int>("expBit");
        QTest::addColumn<int>("expFreq");
        const QList<int> none;
        const QStringList noCaptions;
        QTest::newRow("wav 96k/24") << "o.wav" << 0 << 0 << 96000 << 24 << false << none << noCaptions << 24 << 96000;
        QTest::newRow("wav float32") << "o.wav" << 0 << 0 << 48000 << 32 << true << none << noCaptions << 32 << 48000;
        QTest::newRow("aiff float32") << "o.aiff" << 0 << 0 << 48000 << 32 << true << none << noCaptions << 25 << 48000;
        QTest::newRow("flac int32") << "o.FLAC" << 0 << 0 << 48000 << 32 << false << none << noCaptions << 25 << 48000;
        QTest::newRow("wav 16") << "o.wav" << 0 << 0 << 44100 << 16 << false << none << noCaptions << 16 << 44100;
        QTest::newRow("dsf in to wav") << "o.wav" << 0 << 0 << 2822400 << 1 << false << none << noCaptions << 24 << 44100;
        QTest::newRow("dsd64 to dsf") << "o.dsf" << 0 << 0 << 2822400 << 1 << false << none << noCaptions << 1 << 2822400;
        QTest::newRow("pcm to dff") << "o.dff" << 0 << 0 << 44100 << 24 << false << none << noCaptions << 1 << 2822400;
        QTest::newRow("dsd128 to dsf") << "o.dsf" << 0 << 0 << 5644800 << 1 << false << none << noCaptions << 1 << 5644800;
        QTest::newRow("705.6k wav") << "o.wav" << 0 << 0 << 705600 << 24 << false << none << noCaptions << 24 << 705600;
        QTest::newRow("705.6k aif") << "o.aif" << 0 << 0 << 705600 << 24 << false << none << noCaptions << 24 << 705600;
        QTest::newRow("705.6k flac") << "o.flac" << 0 << 0 << 705600 << 24 << false << none << noCaptions << 24 << 44100;
        QTest::newRow("384k flac") << "o.flac" << 0 << 0 << 384000 << 24 << false << none << noCaptions << 24 << 384000;
        QTest::newRow("rf64 external") << "o.rf64" << 0 << 0 << 96000 << 24 << false << none << noCaptions << 16 << 44100;
        const QList<int> rates{44100, 48000, 96000};
        const QStringList bits{QStringLiteral("16 bit"), QStringLiteral("24 bit")};
        QTest::newRow("ext 96k") << "o.m4a" << 0 << 0 << 96000 << 24 << false << rates << bits << 24 << 96000;
        QTest::newRow("ext 88.2k") << "o.m4a" << 0 << 0 << 88200 << 24 << false << rates << bits << 24 << 44100;
        QTest::newRow("ext 48k") << "o.m4a" << 0 << 0 << 48000 << 24 << false << rates << bits << 24 << 48000;
        QTest::newRow("ext float no 32") << "o.m4a" << 0 << 0 << 48000 << 32 << true << rates << bits << 24 << 48000;
        QTest::newRow("ext float 32") << "o.m4a" << 0 << 0 << 48000 << 32 << true << rates
                                      << QStringList{QStringLiteral("32 bit float")} << 32 << 48000;
        // "32 bit" is the integer code 25, not the float 32 the rule asks for.
        QTest::newRow("ext int 32 caption") << "o.m4a" << 0 << 0 << 48000 << 32 << true << rates
                                            << QStringList{QStringLiteral("16 bit"), QStringLiteral("32 bit")} << 16
                                            << 48000;
        // A float caption of 24 bits is no 24-bit choice.
        QTest::newRow("ext 24 bit float caption") << "o.m4a" << 0 << 0 << 96000 << 24 << false << rates
                                                  << QStringList{QStringLiteral("24 bit float")} << 16 << 96000;
        QTest::newRow("ext dsd in") << "o.m4a" << 0 << 0 << 2822400 << 1 << false << rates << bits << 24 << 44100;
        QTest::newRow("ext 8 bit") << "o.m4a" << 0 << 0 << 8000 << 8 << false << rates << bits << 16 << 44100;
        QTest::newRow("keeps 16, picks rate") << "o.wav" << 16 << 0 << 96000 << 24 << false << none << noCaptions << 16
                                              << 96000;
        QTest::newRow("keeps rate") << "o.wav" << 0 << 48000 << 96000 << 24 << false << none << noCaptions << 24
                                    << 48000;
    }
    void autoAdjust()
    {
        QFETCH(QString, fileOut);
        QFETCH(int, outBit);
        QFETCH(int, outFreq);
        QFETCH(int, inRate);
        QFETCH(int, inBits);
        QFETCH(bool, inFloat);
        QFETCH(QList<int>, codecRates);
        QFETCH(QStringList, codecBits);
        QFETCH(int, expBit);
        QFETCH(int, expFreq);
        TConvThread worker;
        TConvThread::TParams job;
        job.FileOut = fileOut;
        job.OutBit = outBit;
        job.OutFreq = outFreq;
        job.OutCodec.AllowedSampleRates_Hz = codecRates;
        job.OutCodec.AllowedBitDepth = codecBits;
        worker.AutoAdjustSampleRateBitDepth(job, inRate, inBits, inFloat);
        QCOMPARE(job.OutBit, expBit);
        QCOMPARE(job.OutFreq, expFreq);
    }

    void cueSafeText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << "Abbey Road" << "Abbey Road";
        QTest::newRow("quote") << "12\" Mix \"A\"" << "12' Mix 'A'";
        QTest::newRow("line break") << "one\r\ntwo" << "one  two";
        QTest::newRow("tab and nul") << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c") << "a b c";
        QTest::newRow("unicode kept") << QStringLiteral("Dvořák") << QStringLiteral("Dvořák");
    }
    void cueSafeText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TConvThread::CueSafeText(in), out);
    }

    void sameFile()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.wav"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("touch"), {a}));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(a, dir.filePath(QStringLiteral("link.wav"))));
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/up"))));
        QVERIFY(TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("link.wav"))));
        QVERIFY(TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("sub/../a.wav"))));
        QVERIFY(TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("sub/up/a.wav"))));
        // Not existing yet: canonical folder plus name.
        QVERIFY(TConvThread::IsSameFile(dir.filePath(QStringLiteral("new.wav")),
                                        dir.filePath(QStringLiteral("sub/up/new.wav"))));
        QVERIFY(!TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("A.wav"))));
        QVERIFY(!TConvThread::IsSameFile(a, dir.filePath(QStringLiteral("b.wav"))));
        QVERIFY(!TConvThread::IsSameFile(a, QString()));
    }

    // The run's output reservations: a taken name or an input of the run
    // gets the first free number before its extension; the same folder
    // reached through ".." or a link is the same name; Reset forgets.
    void outputReservations()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/up"))));
        const QString out = dir.filePath(QStringLiteral("tone.wav"));
        TOutputReservations r;
        r.Reset({dir.filePath(QStringLiteral("in.flac"))});
        QCOMPARE(r.Reserve(out), out);
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("sub/../tone.wav"))), dir.filePath(QStringLiteral("sub/../tone (2).wav")));
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("sub/up/tone.wav"))), dir.filePath(QStringLiteral("sub/up/tone (3).wav")));
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("Tone.wav"))), dir.filePath(QStringLiteral("Tone.wav")));
        // An input of the run is never an output, though no job reserved it.
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("in.flac"))), dir.filePath(QStringLiteral("in (2).flac")));
        QVERIFY(r.IsReserved(dir.filePath(QStringLiteral("tone (2).wav"))));
        r.Reset({});
        QVERIFY(!r.IsReserved(out));
        QCOMPARE(r.Reserve(out), out);
        QCOMPARE(r.Reserve(dir.filePath(QStringLiteral("in.flac"))), dir.filePath(QStringLiteral("in.flac")));
        // Names without an extension, hidden names, dots in folders.
        QCOMPARE(TOutputReservations::NumberedPath(QStringLiteral("/a.b/name"), 2), QStringLiteral("/a.b/name (2)"));
        QCOMPARE(TOutputReservations::NumberedPath(QStringLiteral("/x/.hidden"), 3), QStringLiteral("/x/.hidden (3)"));
        QCOMPARE(TOutputReservations::NumberedPath(QStringLiteral("/x/a.tar.gz"), 2), QStringLiteral("/x/a.tar (2).gz"));
    }

    void createRefusals()
    {
        QTemporaryDir dir;
        TConvThread worker;
        TJobRecorder rec(&worker);
        TConvThread::TParams job = workertest::Job(dir.filePath(QStringLiteral("missing.wav")),
                                                   dir.filePath(QStringLiteral("o.wav")), QString());
        QVERIFY(!worker.Create(&job));
        QVERIFY(rec.LogHas(QStringLiteral("Empty cache path")));
        QVERIFY(worker.GetFileInName().isEmpty());

        job.CachePath = dir.path();
        job.StepDelay = true;  // holds the job at its first pause
        job.StepDelay_ms = 300;
        QVERIFY(worker.Create(&job));
        QCOMPARE(worker.GetFileInName(), job.FileIn);
        QVERIFY(!worker.Create(&job));
        QVERIFY(rec.LogHas(QStringLiteral("Converter channel created")));
        worker.Terminate(false);
        worker.Pause(true);  // no effect after Terminate
        worker.WaitFor();
        QCOMPARE(rec.EndCodes().size(), 1);
        worker.Destroy();
        QVERIFY(worker.GetFileInName().isEmpty());
    }

    void safeRemoveFile()
    {
        QTemporaryDir cache;
        QTemporaryDir outside;
        TConvThread worker;
        TConvThread::TParams job = workertest::Job(QStringLiteral("/nonexistent/in.wav"),
                                                   cache.filePath(QStringLiteral("o.dff")), cache.path());
        QVERIFY(worker.Create(&job));
        worker.WaitFor();
        const QString inCache = cache.filePath(QStringLiteral("x.tmp"));
        const QString elsewhere = outside.filePath(QStringLiteral("y.tmp"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("touch"), {inCache, elsewhere}));
        QVERIFY(!worker.SafeRemoveFile(cache.filePath(QStringLiteral("missing"))));
        QVERIFY(worker.SafeRemoveFile(inCache));
        QVERIFY(!QFile::exists(inCache));
        QVERIFY(!worker.SafeRemoveFile(elsewhere));
        QVERIFY(!worker.SafeRemoveFile(elsewhere));
        QVERIFY(QFile::exists(elsewhere));
        QCOMPARE(worker.GetFileListForDeleting(), QList<QString>{elsewhere});
        QVERIFY(worker.GetFileListForDeleting().isEmpty());
    }

    void tempCounterIsUnique()
    {
        std::set<qint64> seen;
        QMutex mutex;
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&]() {
                for (int i = 0; i < 500; ++i) {
                    const qint64 v = TConvThread::GetCntrTmpFiles();
                    QMutexLocker lock(&mutex);
                    seen.insert(v);
                }
            }));
            threads.last()->start();
        }
        for (QThread* t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(seen.size(), size_t(2000));
    }
};

QTEST_GUILESS_MAIN(TestWorkerUnits)
#include "tst_engine_worker_units.moc"
