// The input-preparation thread, headless, with a receiver as the window
// would be (queued connections): plain files pass through, a cue sheet is
// split into a group folder, an SACD image is extracted by a fake extractor
// (this test program copied under the name "sacd_extract", writing three
// small DSF files and, when asked, the sheet of the disc), the gain pass
// hands its lists back, and a stop at any point hands nothing over.

#include "app/codecs/tconvertfile.h"
#include "app/input/convertinputgroup.h"
#include "judges.h"
#include "sacdimagewriter.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

// A DSD64 stereo DSF of one block group of a 1-bit square wave.
QByteArray TinyDsf()
{
    // The 92 header bytes are three chunks of 28, 52 and 12 bytes. The buffer starts as zeros, so
    // fields not set here, such as the metadata offset at 20, stay 0. The sizes must agree with
    // the 8192 data bytes appended at the end, because a reader goes by them.
    QByteArray h(92, '\0');
    std::memcpy(h.data(), "DSD ", 4);
    qToLittleEndian<quint64>(28, h.data() + 4);
    qToLittleEndian<quint64>(92 + 8192, h.data() + 12);
    std::memcpy(h.data() + 28, "fmt ", 4);
    qToLittleEndian<quint64>(52, h.data() + 32);
    qToLittleEndian<quint32>(1, h.data() + 40);
    qToLittleEndian<quint32>(2, h.data() + 48);
    qToLittleEndian<quint32>(2, h.data() + 52);
    qToLittleEndian<quint32>(2822400, h.data() + 56);
    qToLittleEndian<quint32>(1, h.data() + 60);
    // Samples per channel: each of the two channels has one 4096-byte block, and 4096 * 8 bits =
    // 32768. Changing the block count means changing this, both sizes that add 8192, and the data
    // array together.
    qToLittleEndian<quint64>(32768, h.data() + 64);
    qToLittleEndian<quint32>(4096, h.data() + 72);
    std::memcpy(h.data() + 80, "data", 4);
    qToLittleEndian<quint64>(12 + 8192, h.data() + 84);
    // Two channel blocks of 4096 bytes. Four bytes of zeros alternate with four of ones, so 32
    // samples low and 32 high make a period of 64 samples, which at 2822400 Hz is 44100 Hz.
    QByteArray data(8192, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = (i / 4) % 2 ? char(0xFF) : char(0x00);
    return h + data;
}

// The fake extractor: records its arguments, writes its files into the
// folder after "-o" (relative to where it runs) and, with
// TARNWELL_FAKE_SHEET set, "<folder>.cue" where it runs.
int Fake(int argc, char** argv)
{
    // The mode and the switches come through the environment, which the child inherits from the
    // test process, so the command line stays exactly what the code under test built.
    const QByteArray mode = qgetenv("TARNWELL_FAKE_MODE");
    // Written before the mode is looked at, so that a run that hangs, crashes or fails still
    // leaves its arguments behind. The tests also take the existence of this file as proof that
    // the extractor was started.
    QFile record(qEnvironmentVariable("TARNWELL_FAKE_RECORD"));
    if (record.open(QIODevice::WriteOnly)) {
        // Each argument ends with a zero byte, the one character an argument cannot contain.
        // Blanks and quotes in an image name therefore cannot blur where one argument stops. The
        // program name, argument 0, is left out.
        for (int i = 1; i < argc; ++i)
            record.write(QByteArray(argv[i]) + '\0');
        record.close();
    }
    // pause returns after a handled signal, so the loop goes back to sleep; the process ends only
    // when a signal kills it.
    if (mode == "hang") {
        for (;;)
            ::pause();
    }
    // abort ends the process by a signal, which a parent can tell from an ordinary exit code. Like
    // the two modes after it, it leaves before any folder or file is made.
    if (mode == "crash")
        std::abort();
    if (mode == "silent")
        return 0;
    if (mode == "fail")
        return 3;
    QString folder;
    // The loop stops one short of the end, so a trailing "-o" without a value is ignored and
    // argv[i + 1] always exists. With several "-o" the last one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "-o")
            folder = QString::fromLocal8Bit(argv[i + 1]);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return 2;
    // Three names begin with a track number and "Bonus.dsf" has none, so one run covers both ways
    // of numbering a file. The expected lists in imageExtraction_data and
    // groupFileThatIsNotAnImage follow these names in sorted order.
    QList<const char*> names{"01 - A.dsf", "02 - B.dsf", "03 - Some Title.dsf", "Bonus.dsf"};
    // Two names sharing their number: both cannot become "02 - group".
    if (!qEnvironmentVariableIsEmpty("TARNWELL_FAKE_TWIN"))
        names << "02 - Twin.dsf";
    for (const char* name : std::as_const(names)) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        const QByteArray dsf = TinyDsf();
        if (!f.open(QIODevice::WriteOnly) || f.write(dsf) != dsf.size())
            return 2;
    }
    if (!qEnvironmentVariableIsEmpty("TARNWELL_FAKE_SHEET")) {
        // Only the last part of the folder is used, so for "-o /x/group1" the sheet is
        // "group1.cue" in the working directory, not inside /x/group1 unless the process runs
        // there.
        QFile sheet(QFileInfo(folder).fileName() + QStringLiteral(".cue"));
        if (!sheet.open(QIODevice::WriteOnly))
            return 2;
        sheet.write("FILE \"x.dff\" WAVE\n");
        // One arg call fills all three places marked %1. For t = 3 that gives track 3, the title
        // "Sheet 3" and an index at 00:03:00. The titles differ from the file names, so a test can
        // tell which of the two a record came from.
        for (int t = 1; t <= 4; ++t)
            sheet.write(QStringLiteral("TRACK %1 AUDIO\nTITLE \"Sheet %1\"\nINDEX 01 00:0%1:00\n")
                            .arg(t)
                            .toUtf8());
    }
    return 0;
}

// Writes 16-bit stereo at 44100 Hz and returns false if the file cannot be opened or a write falls
// short. The samples are built in memory in one piece, so it suits short files.
bool WriteSilentWav(const QString& path, int seconds)
{
    // A frame is two channels of two bytes, so 10 seconds take 44100 * 4 * 10 = 1764000 bytes.
    const quint32 bytes = quint32(44100 * 4 * seconds);
    QByteArray h(44, '\0');
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own eight leading bytes: a 44-byte header less 8 is 36, plus
    // the samples.
    qToLittleEndian<quint32>(36 + bytes, h.data() + 4);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h.data() + 16);
    qToLittleEndian<quint16>(1, h.data() + 20);
    qToLittleEndian<quint16>(2, h.data() + 22);
    qToLittleEndian<quint32>(44100, h.data() + 24);
    qToLittleEndian<quint32>(44100 * 4, h.data() + 28);
    qToLittleEndian<quint16>(4, h.data() + 32);
    qToLittleEndian<quint16>(16, h.data() + 34);
    std::memcpy(h.data() + 36, "data", 4);
    qToLittleEndian<quint32>(bytes, h.data() + 40);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == 44 && f.write(QByteArray(int(bytes), '\0')) == bytes;
}

// What reaches the window, in order.
struct TReceived
{
    // Counts deliveries, since the lists below hold just the latest one; a test that expects a
    // single hand-over has to check this too.
    int HandOvers = 0;
    int Starts = 0;
    // Set at a hand-over to whether no StartConvert had arrived by then. Without a hand-over it
    // keeps its initial true, so it says something only together with HandOvers.
    bool StartAfterLists = true;
    QStringList Files;
    QStringList Originals;
    QList<TCuttedFiles> Records;
    QStringList Log;
    // One entry for each low-disk message, true when the message is about the temporary folder.
    // The length of the list tells how many were sent.
    QList<bool> LowDisk;
};

// The slots run in the thread of the receiver, and only while that thread delivers events, so got
// needs no lock. It is captured by reference and has to exist for as long as events may still be
// delivered. Connect before starting the group, or early signals are lost.
void Connect(ConvertInputGroup& group, QObject& receiver, TReceived& got)
{
    QObject::connect(&group, &ConvertInputGroup::AppendToInputFilesList, &receiver,
                     [&got](const QStringList& files, const QStringList& originals, const QList<TCuttedFiles>& records) {
                         // StartAfterLists is read from Starts at this moment, which works because
                         // queued events from one thread to one receiver arrive in the order they
                         // were posted.
                         ++got.HandOvers;
                         got.StartAfterLists = got.Starts == 0;
                         got.Files = files;
                         got.Originals = originals;
                         got.Records = records;
                     },
                     Qt::QueuedConnection);
    QObject::connect(&group, &ConvertInputGroup::StartConvert, &receiver, [&got] { ++got.Starts; },
                     Qt::QueuedConnection);
    QObject::connect(&group, &ConvertInputGroup::LogMessage, &receiver,
                     [&got](QString line, QDateTime) { got.Log << line; }, Qt::QueuedConnection);
    QObject::connect(&group, &ConvertInputGroup::sigLowDiskSpace, &receiver,
                     [&got](bool temp, QString) { got.LowDisk << temp; }, Qt::QueuedConnection);
}

} // namespace

class TstAppInputGrouping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Queued signals copy their arguments through Qt's meta-type system, so this comes before
        // the first connection.
        RegisterCuttedFilesMetaTypes();
        QVERIFY(mBin.isValid());
        // The file name matters: main compares it with the name it was started under and becomes
        // the fake extractor instead of running the tests.
        mFake = mBin.filePath(QStringLiteral("sacd_extract"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), mFake));
        QVERIFY(QFile::setPermissions(mFake, QFile::permissions(mFake) | QFileDevice::ExeOwner));
        // A second copy under another name main knows. It behaves the same, but lets a test use a
        // group decoder that is not called "sacd_extract".
        mDecoder = mBin.filePath(QStringLiteral("groupdec"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), mDecoder));
        QVERIFY(QFile::setPermissions(mDecoder, QFile::permissions(mDecoder) | QFileDevice::ExeOwner));
        mRecord = mBin.filePath(QStringLiteral("args"));
        // Set once for the whole program; init leaves this variable alone and removes the file it
        // points to.
        qputenv("TARNWELL_FAKE_RECORD", QFile::encodeName(mRecord));
        // An extractor that wrote nothing is waited for 0.2 s, not 120.
        TConvertFile::TTiming timing;
        timing.GroupListings = 4;
        timing.GroupListingMs = 50;
        TConvertFile::SetDefaultTiming(timing);
    }
    void init()
    {
        // Runs before every data row. A record left by an earlier row would make imageAreas
        // believe an extractor ran, and would end the wait in terminateDuringAHungExtractor before
        // its child had started. The switches belong to the whole process, so they too would carry
        // over.
        QFile::remove(mRecord);
        qunsetenv("TARNWELL_FAKE_MODE");
        qunsetenv("TARNWELL_FAKE_SHEET");
        qunsetenv("TARNWELL_FAKE_TWIN");
    }

    void plainFilesPassThrough()
    {
        QTemporaryDir dir;
        // Neither file is created: plain inputs pass on their names alone, and the same list comes
        // back both as files and as originals.
        const QStringList inputs{dir.filePath(QStringLiteral("a.wav")), dir.filePath(QStringLiteral("b.flac"))};
        const TReceived got = Run(Params(dir, inputs));
        QCOMPARE(got.HandOvers, 1);
        QCOMPARE(got.Starts, 1);
        QVERIFY(got.StartAfterLists);
        QCOMPARE(got.Files, inputs);
        QCOMPARE(got.Originals, inputs);
        QCOMPARE(got.Records.size(), 2);
        // A track number of -1 marks a file that was not cut from anything.
        for (const TCuttedFiles& r : got.Records)
            QCOMPARE(r.TrackNum, -1);
        for (const QString& line : got.Log)
            QVERIFY2(!line.startsWith(QStringLiteral("Begin prepare")), qPrintable(line));
    }

    void cueSheetOfFive()
    {
        QTemporaryDir dir;
        // Ten seconds of sound for five tracks, so that each start the sheet names lies inside the
        // file and each track lasts two seconds.
        QVERIFY(WriteSilentWav(dir.filePath(QStringLiteral("album.wav")), 10));
        const QString cue = dir.filePath(QStringLiteral("album.cue"));
        QFile sheet(cue);
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("FILE \"album.wav\" WAVE\n");
        // The first argument fills both the track number and the title, the second the start in
        // seconds. For t = 3 the sheet says track 03, "Song 3" and 00:04:00.
        for (int t = 1; t <= 5; ++t)
            sheet.write(QStringLiteral("TRACK 0%1 AUDIO\nTITLE \"Song %1\"\nINDEX 01 00:0%2:00\n")
                            .arg(t)
                            .arg((t - 1) * 2)
                            .toUtf8());
        // Closing flushes the sheet to disk; the grouping thread opens it by name and could
        // otherwise find it empty.
        sheet.close();
        const TReceived got = Run(Params(dir, {cue}));
        QCOMPARE(got.Files.size(), 5);
        // Each of the five pieces names the cue sheet as its original, not the WAV the sheet
        // refers to.
        QCOMPARE(got.Originals, QStringList(5, cue));
        // The folder of the first piece is the reference: it has to lie directly in the cache
        // under a name starting with "group", and the loop below holds the other pieces to the
        // same folder.
        const QString folder = QFileInfo(got.Files.first()).path();
        QCOMPARE(QFileInfo(folder).path(), dir.filePath(QStringLiteral("cache")));
        QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("group")));
        for (int t = 0; t < 5; ++t) {
            QVERIFY(QFileInfo::exists(got.Files.at(t)));
            QCOMPARE(QFileInfo(got.Files.at(t)).path(), folder);
            QCOMPARE(got.Records.at(t).TrackNum, t + 1);
            QCOMPARE(got.Records.at(t).Title, QStringLiteral("Song %1").arg(t + 1));
        }
        QVERIFY(got.Log.contains(QStringLiteral("Begin prepare '") + cue + QStringLiteral("'")));
        QVERIFY(got.Log.contains(QStringLiteral("End prepare (5) '") + cue + QStringLiteral("'")));
    }

    void imageExtraction_data()
    {
        QTest::addColumn<bool>("thruDff");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("twin");
        QTest::addColumn<QStringList>("names");
        // The numbers and titles are listed in the sorted order of the extracted names, matching
        // "names" entry by entry.
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("titles");
        // The part after the number is replaced by the group name, so "03 - Some Title.dsf"
        // becomes "03 - group.dsf". "Bonus.dsf" has no number: its whole name stands in that
        // place, and its track number is its position counted from 0, which is 3.
        QTest::newRow("to dsf, numbers from the names")
            << false << false << false
            << QStringList{"01 - group.dsf", "02 - group.dsf", "03 - group.dsf", "Bonus.dsf - group.dsf"}
            << QList<int>{1, 2, 3, 3} << QStringList{"", "", "", ""};
        // The sheet has a fourth track, so "Bonus.dsf" gets number 4 and a title from it instead
        // of its position. The fake writes the same .dsf names as before; the .dff ending comes
        // from the renaming.
        QTest::newRow("to dff, records from the extractor's sheet")
            << true << true << false
            << QStringList{"01 - group.dff", "02 - group.dff", "03 - group.dff", "Bonus.dsf - group.dff"}
            << QList<int>{1, 2, 3, 4} << QStringList{"Sheet 1", "Sheet 2", "Sheet 3", "Sheet 4"};
        // "02 - B.dsf" sorts first and takes "02 - group.dsf", so "02 - Twin.dsf" stays as it was,
        // and both keep track number 2. The extra file moves "Bonus.dsf" to position 4.
        QTest::newRow("a name collision keeps the old name")
            << false << false << true
            << QStringList{"01 - group.dsf", "02 - group.dsf", "02 - Twin.dsf", "03 - group.dsf",
                           "Bonus.dsf - group.dsf"}
            << QList<int>{1, 2, 2, 3, 4} << QStringList{"", "", "", "", ""};
    }
    void imageExtraction()
    {
        QFETCH(bool, thruDff);
        QFETCH(bool, sheet);
        QFETCH(bool, twin);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, titles);
        if (sheet)
            qputenv("TARNWELL_FAKE_SHEET", "1");
        if (twin)
            qputenv("TARNWELL_FAKE_TWIN", "1");
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("My \"Disc\".iso"));
        // An empty file is enough, since the fake does not open the image. The temporary QFile
        // closes at the end of the statement and leaves the file in place.
        QVERIFY(QFile(image).open(QIODevice::WriteOnly));
        ConvertInputGroup::TParams p = Params(dir, {image});
        p.ISOThruDff = thruDff;
        const TReceived got = Run(p);
        const int count = int(names.size());
        QCOMPARE(got.Files.size(), count);
        QStringList found;
        for (const QString& f : got.Files) {
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
            found << QFileInfo(f).fileName();
        }
        QCOMPARE(found, names);
        // However many files come out, each one names the image as its original.
        QCOMPARE(got.Originals, QStringList(count, image));
        for (int i = 0; i < count; ++i) {
            QCOMPARE(got.Records.at(i).TrackNum, numbers.at(i));
            QCOMPARE(got.Records.at(i).Title, titles.at(i));
        }
        // The table keeps " -p "; the run used " -s " for DSF.
        QCOMPARE(p.AdditionalExtentionsIn.first().Params, QStringLiteral("-i %inputfile% %mch% -p -o %outgroupdir%"));
        const QStringList args = testfiles::ZeroSeparated(mRecord);
        // The third argument is what %mch% became: Params asks for the stereo area, so it is the
        // stereo key "-2". The double quotes in the image name arrive unchanged.
        QCOMPARE(args.mid(0, 3), (QStringList{"-i", image, "-2"}));
        QCOMPARE(args.at(3), thruDff ? QStringLiteral("-p") : QStringLiteral("-s"));
        // The extractor's sheet is gone; the files are DSD ffmpeg reads.
        QVERIFY(QDir(dir.filePath(QStringLiteral("cache"))).entryList({QStringLiteral("*.cue")}, QDir::Files).isEmpty());
        // The DFF row is left out because the fake writes DSF bytes whatever the file is called,
        // so the content would not match the ending there.
        if (!thruDff)
            QCOMPARE(judges::Probe(got.Files.first(), QStringLiteral("stream=codec_name")),
                     QStringLiteral("dsd_lsbf_planar"));
    }

    // The areas of an image decide, with the two area options, whether it
    // is extracted at all; an image the disc reader cannot read is never
    // dropped for its areas.
    void imageAreas_data()
    {
        QTest::addColumn<bool>("stereoArea");
        QTest::addColumn<bool>("multiArea");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("forceStereo");
        QTest::addColumn<bool>("onlySelected");
        // The areas found, as the log reports them: 1 for stereo, 2 for multichannel, 3 for both,
        // and -1 for an image that could not be read.
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("extracted");
        QTest::newRow("multichannel only, stereo wanted, only that area") << false << true << true << true << true << 2 << false;
        // The same disc as in the row above. Without the restriction to the chosen area it is
        // extracted although the wanted stereo area is missing.
        QTest::newRow("multichannel only, stereo wanted, any area") << false << true << true << true << false << 2 << true;
        QTest::newRow("stereo only, multichannel wanted, only that area") << true << false << true << false << true << 1 << false;
        QTest::newRow("both areas, multichannel wanted, only that area") << true << true << true << false << true << 3 << true;
        QTest::newRow("stereo only, stereo wanted, only that area") << true << false << true << true << true << 1 << true;
        // With no areas known the restriction does not apply, so the extractor gets its chance.
        QTest::newRow("unreadable image, only that area") << false << false << false << true << true << -1 << true;
    }
    void imageAreas()
    {
        QFETCH(bool, stereoArea);
        QFETCH(bool, multiArea);
        QFETCH(bool, readable);
        QFETCH(bool, forceStereo);
        QFETCH(bool, onlySelected);
        QFETCH(int, channels);
        QFETCH(bool, extracted);
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("disc.iso"));
        if (readable) {
            // The disc starts with a stereo area. Taking that away and adding a multichannel one
            // are separate steps, so the two flags give stereo only, multichannel only or both.
            sacdimage::TImage disc = sacdimage::StereoDisc();
            if (!stereoArea)
                disc.Stereo.reset();
            if (multiArea)
                disc.Multi = sacdimage::MultiArea();
            QVERIFY(sacdimage::WriteImage(disc, image));
        } else {
            // 4096 equal bytes make a file that exists and can be opened but holds no disc
            // structure.
            QFile f(image);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(QByteArray(4096, 'x')), 4096);
        }
        ConvertInputGroup::TParams p = Params(dir, {image});
        p.ISO1bitForceReadStereo = forceStereo;
        p.ISO1bitOnlySelectedChNum = onlySelected;
        const TReceived got = Run(p);
        // The line is expected in every row, so the areas are read and logged for a skipped image
        // too.
        QVERIFY(got.Log.contains(QStringLiteral("ISO desc read performed %1 '").arg(channels) + image
                                 + QStringLiteral("'")));
        // A skipped image does not hold up the run: StartConvert arrives even when no files do.
        QCOMPARE(got.Starts, 1);
        // The record shows whether the extractor was started at all, which an empty file list
        // alone could not: an extractor that fails gives an empty list too.
        QCOMPARE(QFileInfo::exists(mRecord), extracted);
        QCOMPARE(got.Files.size(), extracted ? 4 : 0);
        // The key follows the wanted area and not the one found. The row with a multichannel disc,
        // stereo wanted and any area allowed is still run with "-2".
        if (extracted)
            QCOMPARE(testfiles::ZeroSeparated(mRecord).value(2), forceStereo ? QStringLiteral("-2") : QStringLiteral("-m"));
    }

    // A group file that is not a disc image: whatever its decoder leaves in
    // the group folder, cue sheets aside, is an input under its own name.
    void groupFileThatIsNotAnImage()
    {
        QTemporaryDir dir;
        // The decoder also writes a sheet into the folder, which is no input.
        qputenv("TARNWELL_FAKE_SHEET", "1");
        const QString input = dir.filePath(QStringLiteral("bundle.grp"));
        QVERIFY(QFile(input).open(QIODevice::WriteOnly));
        ConvertInputGroup::TParams p = Params(dir, {input});
        TAdditionalExtensions grp;
        // Upper case here against "bundle.grp" as the input: the extension is matched without
        // regard to case. "grp" is not in InExtsList either, so this table entry is what makes the
        // file a group.
        grp.NameExtension = QStringLiteral("GRP");
        grp.ExeName = mDecoder;
        grp.Params = QStringLiteral("-i %inputfile% -o %outgroupdir%");
        p.AdditionalExtentionsIn << grp;
        const TReceived got = Run(p);
        QStringList names;
        for (const QString& f : got.Files) {
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
            // Two levels up from a file is the cache, so the decoder was given a folder of its own
            // directly below it.
            QCOMPARE(QFileInfo(QFileInfo(f).path()).path(), p.CachePath);
            names << QFileInfo(f).fileName();
        }
        // The names are the decoder's own, without the "NN - group" renaming that image files get,
        // and the sheet is not among them.
        QCOMPARE(names, (QStringList{"01 - A.dsf", "02 - B.dsf", "03 - Some Title.dsf", "Bonus.dsf"}));
        for (const TCuttedFiles& r : got.Records)
            QCOMPARE(r.TrackNum, -1);
        // Not run in the temporary folder: the output is a full path.
        const QStringList args = testfiles::ZeroSeparated(mRecord);
        // The arguments are "-i", the input, "-o" and the folder, which makes the folder number 3.
        QCOMPARE(args.value(3), QFileInfo(got.Files.first()).path());
    }

    // An extractor that fails in any way gives no files, a log line with
    // what happened, and the run still starts (with nothing).
    void failingExtractor_data()
    {
        QTest::addColumn<QByteArray>("mode");
        // The part of the log line that follows the program's path. It opens with the quote that
        // closes the path, and the crash text stops before the exit code, so no particular code is
        // required.
        QTest::addColumn<QString>("line");
        QTest::newRow("crash") << QByteArray("crash") << QStringLiteral("' crashed (exit code ");
        // Exit code 0 does not count as success when the folder stays empty. This is the case in
        // which the code under test waits for files to appear, for the time set in initTestCase.
        QTest::newRow("silent") << QByteArray("silent") << QStringLiteral("' ended with exit code 0, nothing written");
        QTest::newRow("exit code 3") << QByteArray("fail") << QStringLiteral("' ended with exit code 3, nothing written");
    }
    void failingExtractor()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, line);
        qputenv("TARNWELL_FAKE_MODE", mode);
        QTemporaryDir dir;
        // A blank, a double quote and a leading "-": still one argument.
        const QString image = dir.filePath(QStringLiteral("-x \"Live\" at 'Ten'.iso"));
        QVERIFY(QFile(image).open(QIODevice::WriteOnly));
        const TReceived got = Run(Params(dir, {image}));
        QCOMPARE(got.HandOvers, 0);
        QCOMPARE(got.Starts, 1);
        // The image is empty, so it cannot exceed half the free space; a failure alone must not
        // produce a low-disk message.
        QVERIFY(got.LowDisk.isEmpty());
        QCOMPARE(testfiles::ZeroSeparated(mRecord).value(1), image);
        bool logged = false;
        for (const QString& l : got.Log)
            logged = logged || (l.startsWith(QStringLiteral("Error: '") + mFake) && l.contains(line));
        QVERIFY2(logged, qPrintable(got.Log.join(QLatin1Char('\n'))));
        // The closing line is still written, with a count of 0, so the log pairs each beginning
        // with an end even after a failure.
        QVERIFY(got.Log.contains(QStringLiteral("End prepare (0) '") + image + QStringLiteral("'")));
    }

    // A failing extractor on an image larger than half the free space of
    // the temporary folder: one low-disk message about the temporary folder.
    void failingExtractorOnAHugeImage()
    {
        qputenv("TARNWELL_FAKE_MODE", "fail");
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("huge.iso"));
        QFile f(image);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The free space is read once and kept in this object, so both uses below see the same
        // figure. The image gets half of it plus 64 MiB. Since the limit is half the free space,
        // up to 128 MiB may be freed on the disk meanwhile before the image drops below it.
        const QStorageInfo storage(dir.path());
        QVERIFY(storage.bytesAvailable() > 0);
        // A sparse file: it takes no room.
        QVERIFY(f.resize(storage.bytesAvailable() / 2 + (qint64(64) << 20)));
        f.close();
        const TReceived got = Run(Params(dir, {image}));
        QCOMPARE(got.LowDisk, QList<bool>{true});
        QCOMPARE(got.HandOvers, 0);
    }

    // A stop while a cue sheet is being cut: nothing is handed over, no
    // StartConvert, and Terminate returns after run has.
    void terminateDuringASplit()
    {
        QTemporaryDir dir;
        QVERIFY(WriteSilentWav(dir.filePath(QStringLiteral("album.wav")), 10));
        const QString cue = dir.filePath(QStringLiteral("album.cue"));
        QFile sheet(cue);
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        // Two tracks of five seconds each, so one cut is still to come when the first is held up.
        sheet.write("FILE \"album.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n");
        sheet.close();
        ConvertInputGroup group;
        QObject receiver;
        TReceived got;
        Connect(group, receiver, got);
        QSemaphore cutting;
        // Held in the grouping thread at the start of the cut until the stop.
        QObject::connect(&group, &ConvertInputGroup::LogMessage, &group,
                         [&](QString line, QDateTime) {
                             // Other log lines have to pass at once; holding one of them would
                             // stop the thread before it reaches the cut.
                             if (!line.startsWith(QStringLiteral("Cut '")))
                                 return;
                             // The release tells the test thread that the cut has begun. The
                             // grouping thread then stays here until the stop is set, so the stop
                             // falls inside the cut on any machine, however fast.
                             cutting.release();
                             while (!group.IsTerminated())
                                 QThread::msleep(5);
                         },
                         Qt::DirectConnection);
        // The plain WAV after the sheet would pass through if the thread went on to the next
        // input, so it shows that the stop ends the whole list.
        ConvertInputGroup::TParams p = Params(dir, {cue, dir.filePath(QStringLiteral("album.wav"))});
        QVERIFY(group.Create(&p));
        group.start();
        // Blocks without running the event loop, and gives up after 20 seconds if no cut starts.
        QVERIFY(cutting.tryAcquire(1, 20000));
        group.Terminate();
        QVERIFY(group.isFinished());
        // Queued signals arrive only while this thread runs its event loop. Without this wait the
        // two counts would be 0 even if the group had sent something.
        QTest::qWait(50);
        QCOMPARE(got.HandOvers, 0);
        QCOMPARE(got.Starts, 0);
    }

    void gainPassHandsTheListsBack()
    {
        QTemporaryDir dir;
        // The sheet does not exist. With the prepared lists filled, the input list is not worked
        // on again, which the missing "Cut create" line confirms at the end.
        ConvertInputGroup::TParams p = Params(dir, {dir.filePath(QStringLiteral("x.cue"))});
        TCuttedFiles record;
        record.TrackNum = 7;
        // These paths do not exist either, so the lists come back without a look at the disk.
        // Track number 7 cannot be mistaken for a default or a position in a list of one.
        p.PreparedFiles = {QStringLiteral("/c/group1/07.wav")};
        p.PreparedOriginalFilesNames = {QStringLiteral("/m/x.cue")};
        p.PreparedCuttedFiles = {record};
        const TReceived got = Run(p);
        QCOMPARE(got.HandOvers, 1);
        QCOMPARE(got.Starts, 1);
        QVERIFY(got.StartAfterLists);
        QCOMPARE(got.Files, p.PreparedFiles);
        QCOMPARE(got.Originals, p.PreparedOriginalFilesNames);
        QCOMPARE(got.Records.first().TrackNum, 7);
        QVERIFY(!got.Log.contains(QStringLiteral("Cut create '") + p.InFiles.first() + QStringLiteral("'")));
    }

    void emptyListStillStarts()
    {
        QTemporaryDir dir;
        // No empty lists are handed over, but StartConvert still comes, so whoever waits for it is
        // not left waiting.
        const TReceived got = Run(Params(dir, {}));
        QCOMPARE(got.HandOvers, 0);
        QCOMPARE(got.Starts, 1);
    }

    // A stop during a hung extractor: the child ends, nothing is handed
    // over, no StartConvert.
    void terminateDuringAHungExtractor()
    {
        qputenv("TARNWELL_FAKE_MODE", "hang");
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("disc.iso"));
        QVERIFY(QFile(image).open(QIODevice::WriteOnly));
        ConvertInputGroup group;
        QObject receiver;
        TReceived got;
        Connect(group, receiver, got);
        // The second input needs no extractor; it must be held back as well once the stop has
        // come.
        ConvertInputGroup::TParams p = Params(dir, {image, dir.filePath(QStringLiteral("b.wav"))});
        QVERIFY(group.Create(&p));
        group.start();
        // The fake writes its record just before it hangs, so the file appearing means that the
        // child is running. The macro keeps delivering events while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mRecord), 20000);
        // The child does not end by itself, so Terminate can return with the thread finished only
        // if the extractor is ended too.
        group.Terminate();
        QVERIFY(group.isFinished());
        QTest::qWait(50);
        QCOMPARE(got.HandOvers, 0);
        QCOMPARE(got.Starts, 0);
    }

    // A stop while run stands at the hand-over: the GUI thread does not wait
    // for a thread that waits for it, and nothing arrives.
    void terminateAtTheHandOver()
    {
        QTemporaryDir dir;
        ConvertInputGroup group;
        QObject receiver;
        TReceived got;
        Connect(group, receiver, got);
        QSemaphore atHandOver;
        // Set before start, since the grouping thread calls it. It reports that the lists are
        // ready and holds the thread until the stop is set, which puts the stop in the narrow gap
        // before the hand-over.
        group.SetBeforeHandOverForTest([&] {
            atHandOver.release();
            while (!group.IsTerminated())
                QThread::msleep(5);
        });
        ConvertInputGroup::TParams p = Params(dir, {dir.filePath(QStringLiteral("a.wav"))});
        QVERIFY(group.Create(&p));
        group.start();
        // This thread handles no events from here to the end of Terminate. A hand-over that waited
        // for the receiver would lock both threads.
        QVERIFY(atHandOver.tryAcquire(1, 20000));
        group.Terminate();
        QVERIFY(group.isFinished());
        QTest::qWait(50);
        QCOMPARE(got.HandOvers, 0);
        QCOMPARE(got.Starts, 0);
    }

private:
    // Every path lies under the caller's temporary folder, which has to exist until the run is
    // over.
    ConvertInputGroup::TParams Params(const QTemporaryDir& dir, const QStringList& inputs) const
    {
        ConvertInputGroup::TParams p;
        p.InFiles = inputs;
        p.CachePath = dir.filePath(QStringLiteral("cache"));
        QDir().mkpath(p.CachePath);
        // Neither "cue" nor "grp" is listed: sheets are taken without it, and the GRP test adds a
        // table entry instead.
        p.InExtsList = {QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("dsf"), QStringLiteral("iso")};
        p.ISO1bitForceReadStereo = true;
        p.ISO1bitForceStereoKey = QStringLiteral("-2");
        p.ISO1bitForceMltChKey = QStringLiteral("-m");
        TAdditionalExtensions iso;
        iso.GroupName = QStringLiteral("iso");
        iso.NameExtension = QStringLiteral("iso");
        iso.ExeName = mFake;
        // The tests find arguments by position: "-i" is 0, the image 1, the area key 2, the format
        // switch 3. Changing this order breaks their indexes.
        iso.Params = QStringLiteral("-i %inputfile% %mch% -p -o %outgroupdir%");
        p.AdditionalExtentionsIn = {iso};
        return p;
    }

    TReceived Run(ConvertInputGroup::TParams p)
    {
        ConvertInputGroup group;
        QObject receiver;
        TReceived got;
        Connect(group, receiver, got);
        // The untouched result has no starts and no files, so the caller's own checks fail if the
        // group cannot be created.
        if (!group.Create(&p))
            return got;
        group.start();
        // Every run here ends with StartConvert; the checks say when not.
        (void)QTest::qWaitFor([&got] { return got.Starts > 0; }, 60000);
        // StartConvert can arrive while the thread is still on its way out, so its end is awaited
        // before the last events are collected and the group is destroyed.
        group.wait();
        // Lines and signals of the decoder reach the receiver through the
        // grouping object: two hops of posted events.
        for (int hop = 0; hop < 3; ++hop)
            QCoreApplication::sendPostedEvents();
        return got;
    }

    // Holds both program copies and the record. It is removed with the test object, so the copies
    // last through all tests.
    QTemporaryDir mBin;
    QString mFake;
    QString mDecoder;
    QString mRecord;
};

int main(int argc, char** argv)
{
    // The base name of argv[0] decides the role, so a full path works as well. This comes before
    // the QCoreApplication, and the child ends without ever setting up Qt Test.
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (self == QLatin1String("sacd_extract") || self == QLatin1String("groupdec"))
        return Fake(argc, argv);
    QCoreApplication app(argc, argv);
    TstAppInputGrouping test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_input_grouping.moc"
