// Preparing one input as a file the program reads itself: native containers
// come back as they are, FLAC is decoded into the requested WAV with its
// tags (ffmpeg compares the samples, mutagen reads the tags), a stop or a
// broken stream leaves no WAV behind, other formats are refused.

#include "app/codecs/tconvertfile.h"
#include "judges.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

class TstAppConvertFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nativeInputsAsTheyAre_data();
    void nativeInputsAsTheyAre();
    void flacDecodedWithTags();
    void stopLeavesNoWav_data();
    void stopLeavesNoWav();
    void brokenFlacLeavesNoWav();
    void otherFormatsRefused();
    void createOnce();

private:
    QString MakeFlac(const QString& folder, const QString& name);
};

void TstAppConvertFile::initTestCase()
{
    JUDGES_REQUIRE("ffmpeg", "sox", "flac", judges::Python());
}

QString TstAppConvertFile::MakeFlac(const QString& folder, const QString& name)
{
    const QString wav = folder + QStringLiteral("/src.wav");
    const QString flac = folder + QLatin1Char('/') + name;
    const QString png = folder + QStringLiteral("/cover.png");
    if (!judges::Run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-b"), QStringLiteral("24"),
                                             QStringLiteral("-r"), QStringLiteral("96000"), QStringLiteral("-c"),
                                             QStringLiteral("2"), wav, QStringLiteral("synth"), QStringLiteral("3"),
                                             QStringLiteral("sine"), QStringLiteral("997")})
             .Ok())
        return QString();
    QByteArray pngBytes = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    if (!testfiles::WriteBytes(png, pngBytes))
        return QString();
    if (!judges::Run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"),
                                              QStringLiteral("--tag=TITLE=Prepared Title"),
                                              QStringLiteral("--tag=ARTIST=Somebody"),
                                              QStringLiteral("--tag=ALBUM=Some Album"),
                                              QStringLiteral("--picture=3|image/png|front|1x1x24/0|") + png,
                                              QStringLiteral("-o"), flac, wav})
             .Ok())
        return QString();
    return flac;
}

void TstAppConvertFile::nativeInputsAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("WAV") << "a.wav";
    QTest::newRow("AIFF") << "a.aiff";
    QTest::newRow("AIF") << "a.AIF";
    QTest::newRow("DSF") << "a.dsf";
}

void TstAppConvertFile::nativeInputsAsTheyAre()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    TConvertFile convert;
    TConvertFile::TParams params;
    params.FileIn = dir.filePath(name);
    params.FileOut = dir.filePath(QStringLiteral("out.wav"));
    params.CachePath = dir.path();
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), params.FileIn);
    QVERIFY(!QFileInfo::exists(params.FileOut));
}

void TstAppConvertFile::flacDecodedWithTags()
{
    QTemporaryDir dir;
    const QString flac = MakeFlac(dir.path(), QStringLiteral("in.flac"));
    QVERIFY(!flac.isEmpty());
    TConvertFile convert;
    int progress = 0;
    connect(&convert, &TConvertFile::ProgressClbk, this, [&](qint64 done, qint64 total, QString) {
        QVERIFY(done > 0 && done <= total);
        ++progress;
    });
    TConvertFile::TParams params;
    params.FileIn = flac;
    params.FileOut = dir.filePath(QStringLiteral("decoded.wav"));
    params.CachePath = dir.path();
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), params.FileOut);
    QVERIFY(progress > 0);
    QCOMPARE(judges::AudioMd5(params.FileOut), judges::AudioMd5(flac));
    QCOMPARE(judges::SoxInfo(params.FileOut, QStringLiteral("-b")), QStringLiteral("24"));
    const judges::TRun tags = judges::RunPython(
        QStringLiteral("import sys, mutagen.wave\n"
                       "t = mutagen.wave.WAVE(sys.argv[1]).tags\n"
                       "print(t['TIT2'].text[0]); print(t['TPE1'].text[0]); print(t['TALB'].text[0])\n"
                       "a = t.getall('APIC')[0]; print(a.mime, int(a.type), len(a.data))\n"),
        {params.FileOut});
    JUDGE_VERIFY(tags);
    QCOMPARE(tags.Text(), QStringLiteral("Prepared Title\nSomebody\nSome Album\nimage/png 3 %1")
                              .arg(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42m"
                                                          "Nk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==")
                                       .size()));
}

void TstAppConvertFile::stopLeavesNoWav_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Terminate while decoding") << "terminate";
    QTest::newRow("owner's stop flag while decoding") << "flag";
    QTest::newRow("Terminate before the decode") << "before";
}

void TstAppConvertFile::stopLeavesNoWav()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString flac = MakeFlac(dir.path(), QStringLiteral("in.flac"));
    QVERIFY(!flac.isEmpty());
    TConvertFile convert;
    std::atomic<bool> ownerStop{false};
    TConvertFile::TParams params;
    params.FileIn = flac;
    params.FileOut = dir.filePath(QStringLiteral("decoded.wav"));
    params.CachePath = dir.path();
    params.OwnerStopFlag = &ownerStop;
    // The first progress report asks to stop; the decode gives up at the
    // next frame.
    connect(&convert, &TConvertFile::ProgressClbk, this, [&](qint64, qint64, QString) {
        if (how == QLatin1String("terminate"))
            convert.Terminate();
        else
            ownerStop = true;
    });
    QVERIFY(convert.Create(params));
    if (how == QLatin1String("before"))
        convert.Terminate();
    QCOMPARE(convert.InFileConvertToWAV(), QString());
    QVERIFY(!QFileInfo::exists(params.FileOut));
}

void TstAppConvertFile::brokenFlacLeavesNoWav()
{
    QTemporaryDir dir;
    const QString flac = MakeFlac(dir.path(), QStringLiteral("in.flac"));
    QVERIFY(!flac.isEmpty());
    QByteArray bytes = testfiles::ReadBytes(flac);
    bytes.truncate(bytes.size() / 2);
    QVERIFY(testfiles::WriteBytes(flac, bytes));
    TConvertFile convert;
    QStringList log;
    connect(&convert, &TConvertFile::sigLogMessage, this, [&](QString m, QDateTime) { log.append(m); });
    TConvertFile::TParams params;
    params.FileIn = flac;
    params.FileOut = dir.filePath(QStringLiteral("decoded.wav"));
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), QString());
    QVERIFY(!QFileInfo::exists(params.FileOut));
    QVERIFY2(log.join(QLatin1Char('\n')).contains(QStringLiteral("Error decoding FLAC")), qPrintable(log.join('\n')));
}

void TstAppConvertFile::otherFormatsRefused()
{
    QTemporaryDir dir;
    TConvertFile convert;
    QStringList log;
    connect(&convert, &TConvertFile::sigLogMessage, this, [&](QString m, QDateTime) { log.append(m); });
    TConvertFile::TParams params;
    params.FileIn = dir.filePath(QStringLiteral("a.ape"));
    params.FileOut = dir.filePath(QStringLiteral("decoded.wav"));
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), QString());
    QVERIFY(!log.isEmpty());
}

void TstAppConvertFile::createOnce()
{
    TConvertFile convert;
    TConvertFile::TParams params;
    params.FileIn = QStringLiteral("/x/a.wav");
    QCOMPARE(convert.InFileConvertToWAV(), QString());   // not created
    QVERIFY(convert.Create(params));
    QVERIFY(!convert.Create(params));
    convert.Destroy();
    QVERIFY(convert.Create(params));
    QCOMPARE(convert.InFileConvertToWAV(), params.FileIn);
    QList<TAdditionalExtensions> table(2);
    table[1].NameExtension = QStringLiteral("ape");
    QCOMPARE(TConvertFile::GetIndexOfAdditionalExtension(QStringLiteral("/m/x.APE"), table), 1);
    QCOMPARE(TConvertFile::GetIndexOfAdditionalExtension(QStringLiteral("/m/x.wv"), table), -1);
}

QTEST_GUILESS_MAIN(TstAppConvertFile)
#include "tst_app_convertfile.moc"
