// Ripping a CD track from the simulated drive: the AIFF file (judged by sox
// and ffprobe), the read-error map, the drive's reads and speeds, and the
// result signal; then the error map on its own.

#include "engine/records/tcderrordisplay.h"
#include "engine/tconvthread.h"
#include "platform/cd/cdvolumes.h"
#include "platform/iscdfile.h"

#include "cddiscwriter.h"
#include "judges.h"
#include "workertesthelpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <QScopeGuard>

#include <functional>
#include <memory>

namespace {

// Every sector carries a pattern of its own: a misplaced or re-used sector
// shows in the comparison.
qint16 PatternSample(qint64 sector, int frame, int channel)
{
    // Sector 0, frame 0 gives 11 on the left and 7930 on the right; sector 1 starts with 1042. The
    // factor 1031 is odd, so for a given frame and channel the value comes back only after 65536
    // sectors, far more than the test discs hold.
    return static_cast<qint16>((sector * 1031 + frame * 37 + channel * 7919 + 11) & 0xFFFF);
}

// Builds the samples as a CD drive delivers them: four bytes per frame, left sample before right,
// low byte first. The values depend on the absolute sector, so PatternSectors(2000, 150) equals
// the same stretch of the whole disc's image, which is what rip() relies on when it compares a
// single track.
QByteArray PatternSectors(qint64 first, qint64 count)
{
    QByteArray bytes(int(count * cddisc::kSectorBytes), '\0');
    for (qint64 s = 0; s < count; ++s)
        for (int f = 0; f < cddisc::kFramesPerSector; ++f)
            for (int c = 0; c < 2; ++c)
                qToLittleEndian<qint16>(PatternSample(first + s, f, c),
                                        bytes.data() + s * cddisc::kSectorBytes + 4 * f + 2 * c);
    return bytes;
}

// A table of contents together with the length of the audio image that belongs to it;
// initTestCase() writes the image and MakeDrive() the table of contents.
struct TDiscKind
{
    cddisc::TDisc Disc;
    qint32 AudioEnd = 0;  // sectors in audio.raw
};

// Maps a disc name to its layout. A name that matches none of the three comparisons gets the
// "plain" layout, so a misspelt name is not reported here.
TDiscKind MakeDiscKind(const QString& name)
{
    if (name == QLatin1String("twelve")) {
        // Tracks start at 0, 20, 40 and so on up to 220, with the lead-out at 240: twenty sectors
        // each, too few for a cache read.
        QList<qint32> starts;
        for (int i = 0; i < 12; ++i)
            starts << i * 20;
        return {cddisc::AudioDisc(starts, 240), 240};
    }
    // The last audio track runs from 200 to the first session's lead-out at 300; the data session
    // that follows must not lengthen it.
    if (name == QLatin1String("enhanced"))
        return {cddisc::WithDataSession(cddisc::AudioDisc({0, 100, 200}, 300), 10), 300};
    // Tracks 2 and 3 both start at 100, which leaves track 2 without a single sector.
    if (name == QLatin1String("equal"))
        return {cddisc::AudioDisc({0, 100, 100}, 200), 200};
    // plain: a two-block track, a short one, a short one with pre-emphasis
    cddisc::TDisc disc = cddisc::AudioDisc({0, 2000, 2150}, 2300);
    // Index 2 is track 3; the lowest control bit marks pre-emphasis.
    disc.Sessions[0].Tracks[2].Control = 1;
    return {disc, 2300};
}

// One "read" line of drive.log. The members stand in the order of the line's words, because
// ReadDriveLog() fills them by position.
struct TDriveRead
{
    qint32 Lba = 0;
    int Count = 0;
    int Speed = 0;
};

struct TDriveLog
{
    QList<TDriveRead> Reads;
    QStringList Speeds;
};

// Splits the drive's log into reads and speed requests, each in the order they were made. A log
// that cannot be opened gives an empty result, so a rip refused before it touched the drive
// compares as no reads and no speeds.
TDriveLog ReadDriveLog(const QString& folder)
{
    TDriveLog log;
    QFile file(folder + QStringLiteral("/drive.log"));
    if (!file.open(QIODevice::ReadOnly))
        return log;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The empty piece after the last newline yields one empty word, which matches neither
        // branch; value() also copes with a missing word.
        const QList<QByteArray> w = line.split(' ');
        // Four words are required before at() is used, since at() must not be given an index out
        // of range.
        if (w.value(0) == "read" && w.size() == 4)
            log.Reads.append({w.at(1).toInt(), w.at(2).toInt(), w.at(3).toInt()});
        else if (w.value(0) == "speed")
            log.Speeds << QString::fromLatin1(w.value(1));
    }
    return log;
}

// "pos:flags" per entry, flags from C (C2), F (fatal), R (recovered), E (read).
QString MapText(const TCDErrorDisplay& map)
{
    // The text form lets a whole map be compared in one QCOMPARE: a byte flagged by C2 and then
    // recovered reads "23621:CR". The flags come out in the fixed order C, F, R, E, whatever the
    // order in which they were set.
    QStringList entries;
    for (qint64 i = 0; i < map.GetErrCnt(); ++i) {
        // A null entry below GetErrCnt() would mean that count and slots disagree; the returned
        // text matches no expected value, so the comparison fails instead of the test crashing.
        const TCDErrorDisplay::TCDAudioByte* e = map.GetCDError(i);
        if (!e)
            return QStringLiteral("<missing entry>");
        QString flags;
        if (e->C2Error)
            flags += QLatin1Char('C');
        if (e->FatalError)
            flags += QLatin1Char('F');
        if (e->RecoveredError)
            flags += QLatin1Char('R');
        if (e->ReadError)
            flags += QLatin1Char('E');
        entries << QString::number(e->BytePos) + QLatin1Char(':') + flags;
    }
    return entries.join(QLatin1Char(' '));
}

// The arguments of one sigCDRipresult emission, kept for checks after the rip. The slot in rip()
// fills the members by position, so their order has to follow the signal's.
struct TRipSignal
{
    QString TrackFile;
    quint64 Errors = 0;
    quint64 Recovered = 0;
    quint64 FileLen = 0;
    bool PreEmphasis = false;
    TCDErrorDisplay Map;
};

// Reads a big-endian size field of the AIFF header. There is no range check: the caller has to
// make sure that at + 4 bytes are present, which rip() does by comparing the file size first.
quint32 BE32(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

} // namespace

// The tests share one temporary folder, one tool script and the static settings of TConvThread,
// all set up by initTestCase() before the first test. Each test makes its own drive folders in
// there, so reads and speeds logged for one rip never mix with those of another.
class TestEngineCdRip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rip_data();
    void rip();
    void cacheReadsNeverOverlapTheirBlock_data();
    void cacheReadsNeverOverlapTheirBlock();
    void mapCopyReadWhileTheNextRipRuns();
    void sectorHelpers();

    void mapMarks_data();
    void mapMarks();
    void mapOverflowKeepsTheFirstEntries();
    void mapCheckpointLimits();
    void mapReadersAndTimes();
    void mapCopyCarriesEverything();
    void mapCreateRefusals();

    void lookupOncePerDisc();
    void choiceSharedThroughTheRun_data();
    void choiceSharedThroughTheRun();
    void lookupChoiceTagsTheOutput();
    void lookupFailures_data();
    void lookupFailures();
    void lookupInAFolderWithQuotes();
    void noServerSaidOncePerRun();
    void serverArguments_data();
    void serverArguments();

private:
    // A simulated disc as the program shows it: its volume folder under the
    // CD volumes root. Returns the volume folder.
    QString MountDisc(const QString& disc, const QString& volumeName, const QString& faults = QString());
    // The fake tool's script; its runs are counted in script + ".runs".
    QString WriteToolScript(const QString& text);
    int ToolRuns() const;
    QStringList LookupFolders(const QString& cache) const;
    // A drive folder for `disc` with `faults`, its volume folder with the
    // marker; returns the volume folder.
    QString MakeDrive(const QString& disc, const QString& faults, QString* driveFolder = nullptr,
                      const QString& marker = QString());

    // Holds everything the tests write, and is deleted with its content when the test object is
    // destroyed.
    QTemporaryDir mDir;
    // Raised by each MakeDrive() call and part of the folder name, so no two drives share a
    // folder; lookupFailures() also takes its volume, cache and output names from it.
    int mDrives = 0;
    // The path stays the same for the whole run, since the environment variable naming it is set
    // once; tests change only the content through WriteToolScript().
    QString mScript;
};

void TestEngineCdRip::initTestCase()
{
    JUDGES_REQUIRE("sox", "ffprobe", judges::Python());
    QVERIFY(mDir.isValid());
    // The XDG base directory specification asks for a runtime directory that only its owner can
    // access, hence the explicit permissions. The variable is set before CDVolumesRoot() is asked
    // for its folder.
    const QString runtime = mDir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QVERIFY(QDir().mkpath(CDVolumesRoot()));
    mScript = mDir.filePath(QStringLiteral("tool.script"));
    // Only the path is published here. The script itself does not exist until a lookup test writes
    // it.
    qputenv("TARNWELL_FAKE_LUNETTA", QFile::encodeName(mScript));
    TConvThread::SetCDMetadataToolPath(QStringLiteral(FAKE_LUNETTA));
    // A static member, so the short delay holds for all workers of this program that rip with
    // StepDelay set.
    TConvThread::sCDStepDelay_ms = 1;
    // Each image is written once and then linked into every drive folder that needs it. These
    // names are therefore the ones MakeDrive() can serve with audio.
    for (const char* name : {"plain", "twelve", "enhanced", "equal"}) {
        const TDiscKind kind = MakeDiscKind(QLatin1String(name));
        QVERIFY(cddisc::WriteBytes(mDir.filePath(QLatin1String(name) + QStringLiteral(".raw")),
                                   PatternSectors(0, kind.AudioEnd)));
    }
}

// Lays out one drive folder: toc.bin, a link to the audio image, faults.txt if there are faults,
// and an "Audio CD" volume folder inside it. Any failing step returns an empty string, which
// callers have to test; `driveFolder` is written only on success.
QString TestEngineCdRip::MakeDrive(const QString& disc, const QString& faults, QString* driveFolder,
                                   const QString& marker)
{
    const QString folder = mDir.filePath(QStringLiteral("drive%1").arg(++mDrives));
    const TDiscKind kind = MakeDiscKind(disc);
    // The chain stops at the first failure, and mkpath() has to come first because the other steps
    // write into the folder. faults.txt is left out altogether when no faults are wanted.
    if (!QDir().mkpath(folder)
        || !cddisc::WriteBytes(folder + QStringLiteral("/toc.bin"), cddisc::FullTocReply(kind.Disc))
        || !QFile::link(mDir.filePath(disc + QStringLiteral(".raw")), folder + QStringLiteral("/audio.raw"))
        || (!faults.isEmpty() && !cddisc::WriteBytes(folder + QStringLiteral("/faults.txt"), faults.toUtf8())))
        return QString();
    const QString volume = folder + QStringLiteral("/Audio CD");
    // Without a marker text the usual marker is written, which leads from the volume folder back
    // to the simulated device of this drive. A given text goes into .TOC.plist as it stands.
    if (marker.isEmpty()) {
        if (!cddisc::WriteVolumeMarker(volume, cddisc::SimDeviceString(folder), cddisc::FullTocReply(kind.Disc)))
            return QString();
    } else if (!QDir().mkpath(volume) || !cddisc::WriteBytes(volume + QStringLiteral("/.TOC.plist"), marker.toUtf8())) {
        return QString();
    }
    if (driveFolder)
        *driveFolder = folder;
    return volume;
}

// Track 2 of the plain disc is sectors 2000-2149 (one block of 150: chunks
// of 100 and 50); track 1 is 0-1999 (blocks of 1600 and 400). Positions in
// marks count bytes from the track's start: sector 10 of track 2 begins at
// 23520. A rule on sector 2000 or 2010 is met by the first chunk only, so
// its ordinal counts that chunk's reads: an "eio" on the first read drops
// the speed, and the three passes at 176 are reads 2, 3 and 4.
void TestEngineCdRip::rip_data()
{
    // Each row describes one rip: the disc and its faults, the job's two switches, and then what
    // rip() must find in the return value, the file, the map, the drive's log, the signal and the
    // message log.
    QTest::addColumn<QString>("disc");
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("stopOn");      // a log line starting so stops the rip
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("writtenSectors");  // -1: no output file
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("speeds");
    QTest::addColumn<QString>("firstChunkReads");  // reads at the track's first sector: above 176 / at 176
    QTest::addColumn<QString>("signal");           // errors/recovered/pre-emphasis, "" none
    QTest::addColumn<QString>("logHas");           // "|"-separated
    QTest::addColumn<QString>("logLacks");
    QTest::addColumn<QString>("patch");  // "pos^xor": a written byte that differs from the disc

    const QString none;
    // 396900 is 150 sectors of 2646 bytes as read, 2352 of audio plus 294 of C2 flags; 352800 is
    // the same 150 sectors with the audio alone. "3/0" is three passes over the block without a
    // speed drop. No signal is expected for a track with neither marks nor pre-emphasis.
    QTest::newRow("clean track") << "plain" << 2 << none << false << false << none << true << 150 << none << "65535"
                                 << "3/0" << none << "Rip res: Rd=396900/396900 Wr=352800/352800"
                                 << "Errors: |Speed decreasing" << none;
    // The counterpart of the row above: nothing went wrong here either, but pre-emphasis alone is
    // enough for the signal to be sent, with both counts at zero.
    QTest::newRow("clean pre-emphasis track") << "plain" << 3 << none << false << false << none << true << 150 << none
                                              << "65535" << "3/0" << "0/0/1" << none << "Errors: " << none;
    // "3/3" shows that the block starts over: its first chunk is read in three passes at full
    // speed and, after the drop, in three more at 176. The marks of the abandoned passes must not
    // survive, so the map ends empty.
    QTest::newRow("C2 at full speed: one drop, the block again from pass 0, marks rolled back")
        << "plain" << 2 << "2010 any c2 100" << false << false << none << true << 150 << none << "65535 176"
        << "3/3" << none << "Raw problem 1|Error reading '2'" << "Errors: |Speed decreasing" << none;
    // Sector 10 of the track begins at 23520, and drive byte 100 is the low byte of a sample. The
    // AIFF file stores the high byte first, so it lands at offset 101: 23520 + 101 = 23621. Marks
    // use the file's positions, which are the drive's with the lowest bit inverted.
    QTest::newRow("one pass of three flagged, values agree: recovered")
        << "plain" << 2 << "2000 1 eio\n2010 3 c2 100" << false << false << none << true << 150 << "23621:CR"
        << "65535 176" << "1/3" << "0/1/0" << "Errors: 0/1*0/0/0/1" << none << none;
    // Reads 3 and 4 are the second and third pass, so the first pass is the undamaged one. Since
    // that is the one written, the samples still equal the disc's and the patch stays empty. Drive
    // byte 0 becomes file byte 1, hence 23521.
    QTest::newRow("drive byte 0 flagged and flipped in two passes: fatal at 1, first pass written")
        << "plain" << 2 << "2000 1 eio\n2010 3 flip 0\n2010 4 flip 0" << false << false << none << true << 150
        << "23521:CF" << "65535 176" << "1/3" << "1/0/0" << "DF x4365 23521 - 3 EBC 2|Errors: 1/0*1/0/0/0" << none << none;
    // The passes deliver v, v^1 and v^2, no two alike, so the byte counts as fatal. Taken bit by
    // bit, two of the three still agree with v, and the file matches the disc without a patch. The
    // mark has no C because the drive flagged nothing.
    QTest::newRow("three values without flags: tie, fatal, majority value")
        << "plain" << 2 << "2000 1 eio\n2010 3 alter 200 1\n2010 4 alter 200 2" << false << false << none << true
        << 150 << "23721:F" << "65535 176" << "1/3" << "1/0/0" << "Errors: 1/0*0/1/0/0" << "DF x4365" << none;
    // Two equal wrong values outvote the right one, and without C2 flags nothing tells them from
    // good data. The byte is counted as recovered although it differs from the disc, so the patch
    // tells rip() to expect the difference of 9. Drive byte 7 becomes file byte 6: 23520 + 6 =
    // 23526.
    QTest::newRow("two passes misread alike without flags: the majority written, recovered")
        << "plain" << 2 << "2000 1 eio\n2010 3 alter 7 9\n2010 4 alter 7 9" << false << false << none << true
        << 150 << "23526:R" << "65535 176" << "1/3" << "0/1/0" << "Errors: 0/1*0/0/0/1" << none << "23526^9";
    // "1/3" is the failed read at full speed followed by the three passes at 176. A failure that
    // the slower speed cures leaves no mark and sends no signal.
    QTest::newRow("read failure at full speed: drop, then success")
        << "plain" << 2 << "2000 1 eio" << false << false << none << true << 150 << none << "65535 176" << "1/3"
        << none << "Read CD audio error |Speed decreasing x4242 '2'" << "Errors: " << none;
    // Sector 1700 lies in the second block, 1600 to 1999, so the first block is already in the
    // file: 1600 * 2352 = 3763200 bytes, which is where the read mark goes. "3/0" counts reads at
    // sector 0 only, and that block was finished before the speed dropped.
    QTest::newRow("second read failure: false, read mark at the bytes written")
        << "plain" << 1 << "1700 1 eio\n1700 2 eio" << false << false << none << false << 1600 << "3763200:E"
        << "65535 176" << "3/0" << none << "Error CD reading. Speed can't be decreased more '1'" << none << none;
    // Fast mode makes a single pass, and only the flagged block is read once more at 176, hence
    // "1/1". The second read is flagged too but holds the right value, and the samples must match
    // the disc. Drive byte 10 becomes file byte 11, giving 23531, and no cache reads appear in the
    // log.
    QTest::newRow("fast mode: a flagged byte read again at 176, recovered")
        << "plain" << 2 << "2010 1 flip 10\n2010 2 c2 10" << true << false << none << true << 150 << "23531:CR"
        << "65535 176" << "1/1" << "0/1/0" << none << "RB " << none;
    // The failed read still leads to a second speed request, but both ask for 176. All four reads
    // of the first chunk, the failed one and three passes, therefore count as slow.
    QTest::newRow("ForceCDx1Speed: every speed request is 176")
        << "plain" << 2 << "2000 1 eio" << false << true << none << true << 150 << none << "176 176" << "0/4"
        << none << "Speed decreasing" << none << none;
    // The rip is stopped from inside its own first "ReadP CD" message, so just one read of the
    // first chunk is made. No sector is written, yet the output file exists and holds its header.
    QTest::newRow("stop during a block") << "plain" << 2 << none << false << false << "ReadP CD" << false << 0 << none
                                         << "65535" << "1/0" << none << "Terminate CD reading '2'" << "Rip res" << none;
    // The block of 150 sectors should bring 396900 bytes. The first chunk of 100 brings none and
    // the second still brings its 50, which is 50 * 2646 = 132300. The shortfall is treated like a
    // failed read: the speed drops and the block is read again.
    QTest::newRow("zero-length read: drop, then success") << "plain" << 2 << "2000 1 zero" << false << false << none
                                                          << true << 150 << none << "65535 176" << "1/3" << none
                                                          << "Short CD read 132300/396900|Speed decreasing" << none << none;
    // The second shortfall comes at 176, from where there is no further drop, so the rip fails.
    // Nothing had been written by then, which puts the read mark at 0.
    QTest::newRow("zero-length reads twice: false") << "plain" << 2 << "2000 1 zero\n2000 2 zero" << false << false
                                                    << none << false << 0 << "0:E" << "65535 176" << "1/1" << none
                                                    << "Error CD reading. Speed can't be decreased more '2'" << none << none;
    // 40 sectors of the first chunk and all 50 of the second make 90 * 2646 = 238140 bytes. A
    // partly filled block is not written, so the file keeps only its header.
    QTest::newRow("short reads twice: false") << "plain" << 2 << "2000 1 short 40\n2000 2 short 40" << false << false
                                              << none << false << 0 << "0:E" << "65535 176" << "1/1" << none
                                              << "Short CD read 238140/396900" << none << none;
    // An impossible track number is turned down before the drive is used: no speed request, no
    // read and no output file. The map still carries the track's file name, which rip() checks for
    // every row.
    QTest::newRow("track 0 refused without a read") << "twelve" << 0 << none << false << false << none << false << -1
                                                    << none << none << "0/0" << none
                                                    << "Wrong extracting track num for '0'" << "ReadP" << none;
    QTest::newRow("track 13 of 12 refused without a read") << "twelve" << 13 << none << false << false << none << false
                                                           << -1 << none << none << "0/0" << none
                                                           << "Too big track num (12) for '13'" << "ReadP" << none;
    // A cache read is a 48th of its block, and 20 / 48 is 0 in whole sectors, so the three passes
    // follow each other directly.
    QTest::newRow("last of twelve, too short for a cache read") << "twelve" << 12 << none << false << false << none
                                                                << true << 20 << none << "65535" << "3/0" << none
                                                                << none << "RB " << none;
    // Track 3 begins at 200 and the audio session's lead-out is 300, so 100 sectors are due.
    // Taking the end from the data session would read past the audio image.
    QTest::newRow("enhanced CD: the last audio track ends at the audio session's lead-out")
        << "enhanced" << 3 << none << false << false << none << true << 100 << none << "65535" << "3/0" << none
        << "Read TOC complete: " << none << none;
    // Tracks 2 and 3 both begin at 100. The empty range has to be refused before an output file is
    // created.
    QTest::newRow("track without sectors refused") << "equal" << 2 << none << false << false << none << false << -1
                                                   << none << none << "0/0" << none << "Wrong track sectors (100-100)"
                                                   << "ReadP" << none;
}

// Rips one track and compares the result from five sides: the message log, the drive's own log,
// the error map, the signal and the file. The file is decoded by sox and ffprobe, so the code that
// wrote the AIFF does not get to judge itself.
void TestEngineCdRip::rip()
{
    QFETCH(QString, disc);
    QFETCH(int, track);
    QFETCH(QString, faults);
    QFETCH(bool, fast);
    QFETCH(bool, force);
    QFETCH(QString, stopOn);
    QFETCH(bool, result);
    QFETCH(int, writtenSectors);
    QFETCH(QString, marks);
    QFETCH(QString, speeds);
    QFETCH(QString, firstChunkReads);
    QFETCH(QString, signal);
    QFETCH(QString, logHas);
    QFETCH(QString, logLacks);
    QFETCH(QString, patch);

    QString driveFolder;
    const QString volume = MakeDrive(disc, faults, &driveFolder);
    QVERIFY(!volume.isEmpty());
    const QString trackFile = volume + QStringLiteral("/%1 Audio Track.aiff").arg(track);
    const QString outFile = driveFolder + QStringLiteral("/out.aiff");

    // The worker is not started as a thread. MakeCopyFile() is called directly, so the whole rip
    // and the directly connected slots run in the test's thread and can fill the local lists
    // without a lock.
    TConvThread worker;
    TConvThread::TParams job;
    job.FileIn = trackFile;
    job.FastCDRipper = fast;
    job.ForceCDx1Speed = force;
    job.StepDelay = true;  // shortened in initTestCase
    QVERIFY(worker.SetCDRipJob(job));
    QStringList log;
    connect(&worker, &TConvThread::onLogMessage, this,
            [&](const QString& line, const QDateTime&) {
                log << line;
                // The stop request arrives while the worker is inside its own log call, so the rip
                // is interrupted at the same step every time and not after some delay.
                if (!stopOn.isEmpty() && line.startsWith(stopOn))
                    worker.StopCDRip();
            },
            Qt::DirectConnection);
    // The trailing underscore keeps the name apart from Qt's `signals` macro.
    QList<TRipSignal> signals_;
    connect(&worker, &TConvThread::sigCDRipresult, this,
            [&](QString file, quint64 errors, quint64 recovered, quint64 length, bool pre, TCDErrorDisplay map) {
                signals_.append({file, errors, recovered, length, pre, map});
            },
            Qt::DirectConnection);

    QCOMPARE(worker.MakeCopyFile(outFile, trackFile), result);
    const QString logText = log.join(QLatin1Char('\n'));
    for (const QString& part : logHas.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        QVERIFY2(logText.contains(part), qPrintable(part + QStringLiteral(" missing in:\n") + logText));
    for (const QString& part : logLacks.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        QVERIFY2(!logText.contains(part), qPrintable(part + QStringLiteral(" found in:\n") + logText));

    // The drive: speeds asked for, and the reads of the track's first chunk.
    const TDriveLog drive = ReadDriveLog(driveFolder);
    QCOMPARE(drive.Speeds.join(QLatin1Char(' ')), speeds);
    const TDiscKind kind = MakeDiscKind(disc);
    const QList<cddisc::TTrack>& tracks = kind.Disc.Sessions.first().Tracks;
    // A track number outside the disc gives -1, which no read can match, so refused rips count
    // "0/0".
    const qint32 first = track >= 1 && track <= tracks.size() ? tracks.at(track - 1).Start : -1;
    int fastReads = 0;
    int slowReads = 0;
    for (const TDriveRead& r : drive.Reads) {
        // Only reads starting exactly at the track's first sector count. The block's second chunk
        // starts 100 sectors later, so the numbers are passes over the first chunk and not single
        // reads of the whole track.
        if (r.Lba == first)
            ++(r.Speed > 176 ? fastReads : slowReads);
    }
    QCOMPARE(QStringLiteral("%1/%2").arg(fastReads).arg(slowReads), firstChunkReads);
    if (writtenSectors < 0)
        QVERIFY(drive.Reads.isEmpty());

    // The map, as the worker holds it.
    TCDErrorDisplay map;
    // Reads the worker's own map, which is there for failed and refused rips as well, while the
    // signal is expected only in the rows that name one.
    worker.GetCDErrorDisplay(map);
    QCOMPARE(MapText(map), marks);
    QCOMPARE(map.GetFileName(), trackFile);

    // The signal.
    if (signal.isEmpty()) {
        QCOMPARE(signals_.size(), 0);
    } else {
        QCOMPARE(signals_.size(), 1);
        const TRipSignal& s = signals_.first();
        const QStringList counts = signal.split(QLatin1Char('/'));
        QCOMPARE(s.TrackFile, trackFile);
        QCOMPARE(s.Errors, counts.at(0).toULongLong());
        QCOMPARE(s.Recovered, counts.at(1).toULongLong());
        QCOMPARE(s.PreEmphasis, counts.at(2) == QLatin1String("1"));
        // `track` counts from 1, so at(track) is the following track and its start is this one's
        // end. The last track ends at the lead-out of the first session, not at that of a later
        // one.
        const qint32 end = track < tracks.size() ? tracks.at(track).Start : kind.Disc.Sessions.first().LeadOut;
        // The signal's length is that of the whole track, whereas the map's size counts the
        // sectors actually written.
        QCOMPARE(s.FileLen, quint64(end - first) * cddisc::kSectorBytes);
        QCOMPARE(MapText(s.Map), marks);
        QCOMPARE(s.Map.GetChannels(), 2);
        QCOMPARE(s.Map.GetAudioDataInFileSize_bytes(), qint64(writtenSectors) * cddisc::kSectorBytes);
    }

    // The file: header of the whole track, the sectors written.
    if (writtenSectors < 0) {
        QVERIFY(!QFile::exists(outFile));
        return;
    }
    QFile file(outFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qint32 end = track < tracks.size() ? tracks.at(track).Start : kind.Disc.Sessions.first().LeadOut;
    // The header announces the whole track even if the rip ended early: after a stop, the file of
    // 54 bytes still declares the audio of 150 sectors, 352800 bytes.
    const quint32 audio = quint32(end - first) * cddisc::kSectorBytes;
    // The header takes 12 bytes for FORM and its type, 26 for COMM and 16 for the start of SSND,
    // 54 together.
    QCOMPARE(bytes.size(), 54 + writtenSectors * cddisc::kSectorBytes);
    QCOMPARE(bytes.left(4), QByteArray("FORM"));
    // The FORM size leaves out its own first 8 bytes, which gives audio + 54 - 8. The SSND size
    // further down counts the 8 bytes of offset and block size in front of the samples.
    QCOMPARE(BE32(bytes, 4), audio + 46);
    QCOMPARE(bytes.mid(8, 8), QByteArray("AIFFCOMM"));
    QCOMPARE(bytes.mid(38, 4), QByteArray("SSND"));
    QCOMPARE(BE32(bytes, 42), audio + 8);
    // After a failed rip the header promises more audio than the file holds, so decoding it would
    // say nothing useful.
    if (!result)
        return;

    QByteArray image = PatternSectors(first, end - first);
    if (!patch.isEmpty()) {
        // The file holds big-endian samples; the image little-endian ones.
        const int at = patch.section(QLatin1Char('^'), 0, 0).toInt() ^ 1;
        image[at] = char(image.at(at) ^ patch.section(QLatin1Char('^'), 1, 1).toInt());
    }
    const judges::TRun probe = judges::Run(
        "ffprobe", {"-v", "error", "-show_entries", "stream=sample_rate,channels,bits_per_sample,duration_ts", "-of",
                    "csv=p=0", outFile});
    JUDGE_VERIFY(probe);
    // duration_ts counts sample frames, 588 to a sector: 150 sectors give 88200.
    QCOMPARE(probe.Text(), QStringLiteral("44100,2,16,%1").arg((end - first) * cddisc::kFramesPerSector));
    // sox writes the samples as signed 16-bit little-endian without a header, the same layout
    // PatternSectors() produces, so the two can be compared byte for byte.
    const judges::TRun sox = judges::Run("sox", {outFile, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-"});
    JUDGE_VERIFY(sox);
    QVERIFY2(sox.Out == image, "the samples differ from the disc's");
}

void TestEngineCdRip::cacheReadsNeverOverlapTheirBlock_data()
{
    // The blocks are listed as sector ranges with the end left out. Track 1 covers a long and a
    // short block; track 3 ends with the disc, so its cache reads have to go to sectors before it.
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("blocks");  // first-end of each block
    QTest::newRow("two blocks, reads after each") << 1 << "0-1600 1600-2000";
    QTest::newRow("last track, read before it") << 3 << "2150-2300";
}

// Between passes the worker reads somewhere else on the disc, so that the drive cannot answer the
// next pass from its cache. Such a read serves its purpose only if it stays clear of the block,
// and it must also stay on the disc. The test finds these reads in the drive's log.
void TestEngineCdRip::cacheReadsNeverOverlapTheirBlock()
{
    QFETCH(int, track);
    QFETCH(QString, blocks);

    QString driveFolder;
    const QString volume = MakeDrive(QStringLiteral("plain"), QString(), &driveFolder);
    QVERIFY(!volume.isEmpty());
    const QString trackFile = volume + QStringLiteral("/%1 Audio Track.aiff").arg(track);
    TConvThread worker;
    QVERIFY(worker.MakeCopyFile(driveFolder + QStringLiteral("/out.aiff"), trackFile));

    // A read that is not a chunk of the block read next is its cache read.
    const QList<TDriveRead> reads = ReadDriveLog(driveFolder).Reads;
    int cacheReads = 0;
    for (const QString& b : blocks.split(QLatin1Char(' '))) {
        const qint32 begin = b.section(QLatin1Char('-'), 0, 0).toInt();
        const qint32 end = b.section(QLatin1Char('-'), 1, 1).toInt();
        // Looks at neighbouring reads. If the later one is a block's first chunk (begin, with 100
        // sectors or the whole block if shorter) and the earlier one lies outside that block, the
        // earlier one is taken for the cache read.
        for (int i = 0; i + 1 < reads.size(); ++i) {
            const TDriveRead& r = reads.at(i);
            if (reads.at(i + 1).Lba != begin || reads.at(i + 1).Count != qMin(100, end - begin) || r.Lba == begin
                || (r.Lba >= begin && r.Lba < end))
                continue;
            ++cacheReads;
            // A 48th of the block in whole sectors: 33 for 1600 sectors, 8 for 400 and 3 for 150.
            QCOMPARE(r.Count, (end - begin) / 48);
            QVERIFY2(r.Lba + r.Count <= begin || r.Lba >= end,
                     qPrintable(QStringLiteral("cache read %1+%2 overlaps %3").arg(r.Lba).arg(r.Count).arg(b)));
            // 2300 is the lead-out of the plain disc.
            QVERIFY(r.Lba >= 0 && r.Lba + r.Count <= 2300);
        }
    }
    // Each block is read in three passes with a cache read before each one. Blocks are separated
    // by blanks, so one blank means two blocks and six cache reads, and no blank means three.
    QCOMPARE(cacheReads, 3 * blocks.count(QLatin1Char(' ')) + 3);
}

// The copy that travels with the signal is read in the window's thread while
// the worker already rips the next track.
void TestEngineCdRip::mapCopyReadWhileTheNextRipRuns()
{
    QString driveFolder;
    // Sectors 2000 and 2010 belong to track 2, 2200 and 2210 to track 3, so both rips drop the
    // speed once and end with one recovered byte.
    const QString volume = MakeDrive(QStringLiteral("plain"), QStringLiteral("2000 1 eio\n2010 3 c2 100\n2200 1 eio\n"
                                                                               "2210 3 c2 5\n"),
                                     &driveFolder);
    QVERIFY(!volume.isEmpty());
    TConvThread worker;
    QList<TCDErrorDisplay> received;
    QStringList times;
    // The queued connection copies the map into an event for the test's thread. The slot therefore
    // runs only while that thread handles events, by which time the worker may have started over
    // with its own map.
    connect(&worker, &TConvThread::sigCDRipresult, this,
            [&](QString, quint64, quint64, quint64, bool, TCDErrorDisplay map) {
                received.append(map);
                for (qint64 i = 0; i < map.GetErrCnt(); ++i)
                    times << map.GetTime(i);
            },
            Qt::QueuedConnection);
    QSemaphore firstDone;
    // The lambda holds references to the test's local variables, so the thread has to be finished
    // before the function returns; the wait() below sees to that.
    std::unique_ptr<QThread> ripper(QThread::create([&] {
        worker.MakeCopyFile(driveFolder + QStringLiteral("/a.aiff"), volume + QStringLiteral("/2 Audio Track.aiff"));
        firstDone.release();
        worker.MakeCopyFile(driveFolder + QStringLiteral("/b.aiff"), volume + QStringLiteral("/3 Audio Track.aiff"));
    }));
    ripper->start();
    // tryAcquire() blocks without handling events. The first map is still queued when the second
    // rip is allowed to begin, and it is read only by the comparison loop that follows.
    QVERIFY(firstDone.tryAcquire(1, 20000));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 20000);
    QVERIFY(ripper->wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 20000);
    QCOMPARE(MapText(received.at(0)), QStringLiteral("23621:CR"));
    // Track 3 starts at 2150, so sector 2210 is its sector 60: 60 * 2352 = 141120. Drive byte 5
    // becomes file byte 4, giving 141124.
    QCOMPARE(MapText(received.at(1)), QStringLiteral("141124:CR"));
    // At 176400 bytes per second, 23621 bytes are 0.1339 seconds and 141124 are 0.80002; the
    // milliseconds are cut off, not rounded.
    QCOMPARE(times, QStringList({QStringLiteral("00:00:00.133"), QStringLiteral("00:00:00.800")}));
}

void TestEngineCdRip::sectorHelpers()
{
    // 2646 is 2352 bytes of audio and 294 of C2 flags, one bit for each audio byte. A selection of
    // 0x00 transfers nothing.
    QCOMPARE(TConvThread::SectorSize(0x12), 2646u);
    QCOMPARE(TConvThread::SectorSize(0x10), 2352u);
    QCOMPARE(TConvThread::SectorSize(0x16), 2655u);
    QCOMPARE(TConvThread::SectorSize(0x00), 0u);
    // One second of CD audio is 44100 frames of two 16-bit samples, 176400 bytes.
    QCOMPARE(TConvThread::ByteToSec(176400), 1.0f);
}

// Ops: "C5" (C2 at 5), "F", "R", "E"; "S<byte>,<count>" restores a
// checkpoint.
void TestEngineCdRip::mapMarks_data()
{
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("entries");
    // Position 0 is also what an empty last-byte value could look like, so the very first mark has
    // to be kept there too.
    QTest::newRow("first mark at 0") << "C0" << "0:C";
    QTest::newRow("a second kind at the same position merges") << "C7 F7" << "7:CF";
    // At position 7 a second kind joins the existing entry. At 0 it does not: the same position
    // appears twice, once for each kind.
    QTest::newRow("another mark at 0 while the last byte is 0 appends") << "C0 F0" << "0:C 0:F";
    // Positions may only rise. After 10 the mark at 5 is ignored, while R10 still joins the last
    // entry.
    QTest::newRow("an earlier position is dropped") << "C10 F5 R10" << "10:CR";
    QTest::newRow("rising positions append") << "E3 C4 F900" << "3:E 4:C 900:F";
    // "S3,1" sets the last byte to 3 and the number of used entries to 1, so the entry at 10 is
    // gone and 12 follows directly on 3.
    QTest::newRow("rollback drops what came after") << "C3 F10 S3,1 R12" << "3:C 12:R";
    // C10 goes into the slot that held F10. If the old flags were left in place the entry would
    // read "10:CF".
    QTest::newRow("a slot used again starts clean") << "F10 S0,0 C10" << "10:C";
}

// Plays a row's marks in order on a fresh map. The first character of each word picks the call and
// the rest is the position, or a pair of byte and entry count for "S".
void TestEngineCdRip::mapMarks()
{
    QFETCH(QString, ops);
    QFETCH(QString, entries);

    TCDErrorDisplay map;
    TCDErrorDisplay::TParams params;
    params.SampleRate = 44100;
    params.Channels = 2;
    QVERIFY(map.Create(params));
    for (const QString& op : ops.split(QLatin1Char(' '))) {
        const QString arg = op.mid(1);
        switch (op.at(0).toLatin1()) {
        case 'C': map.AddDetectedC2Error(arg.toLongLong()); break;
        case 'F': map.AddFatalError(arg.toLongLong()); break;
        case 'R': map.AddRecoveredErrors(arg.toLongLong()); break;
        case 'E': map.AddReadedError(arg.toLongLong()); break;
        case 'S':
            // A checkpoint consists of both values. Restoring the last byte alone would leave the
            // later entries in the map, and restoring the count alone would make it drop marks
            // that lie before the old last byte.
            map.SetLastByte(arg.section(QLatin1Char(','), 0, 0).toLongLong());
            map.SetLastBytePositionInArr(arg.section(QLatin1Char(','), 1, 1).toLongLong());
            break;
        }
    }
    QCOMPARE(MapText(map), entries);
}

void TestEngineCdRip::mapOverflowKeepsTheFirstEntries()
{
    TCDErrorDisplay map;
    TCDErrorDisplay::TParams params;
    params.SampleRate = 44100;
    params.Channels = 2;
    QVERIFY(map.Create(params));
    // Fills all 20000 slots with the positions 2, 4 and so on up to 40000. A full map is not yet
    // an overflow; only one more new position makes it one.
    for (qint64 i = 1; i <= 20000; ++i)
        map.AddDetectedC2Error(i * 2);
    QVERIFY(!map.IsOverflow());
    map.AddFatalError(40002);
    QVERIFY(map.IsOverflow());
    QCOMPARE(map.GetErrCnt(), qint64(20000));
    // The refused mark at 40002 must not move the last byte, or the mark at 40000 further down
    // would be dropped as an earlier position.
    QCOMPARE(map.GetLastByte(), qint64(40000));
    QCOMPARE(map.GetCDError(19999)->BytePos, qint64(40000));
    QVERIFY(!map.GetCDError(19999)->FatalError);
    // The last entry still takes further kinds.
    map.AddRecoveredErrors(40000);
    QVERIFY(map.GetCDError(19999)->RecoveredError);
}

// Checks the two setters used for a rollback. Before Create() the readers answer -1 and marks are
// ignored; afterwards the setters ignore values outside their range and keep the old one.
void TestEngineCdRip::mapCheckpointLimits()
{
    TCDErrorDisplay map;
    QCOMPARE(map.GetLastByte(), qint64(-1));
    QCOMPARE(map.GetLastBytePositionInArr(), qint64(-1));
    map.AddFatalError(5);
    QCOMPARE(map.GetErrCnt(), qint64(0));
    TCDErrorDisplay::TParams params;
    params.SampleRate = 44100;
    QVERIFY(map.Create(params));
    map.AddFatalError(5);
    map.AddFatalError(9);
    // One more than the 20000 slots, so the count stays at 2.
    map.SetLastBytePositionInArr(20001);
    QCOMPARE(map.GetLastBytePositionInArr(), qint64(2));
    map.SetLastBytePositionInArr(-1);
    map.SetLastByte(-1);
    QCOMPARE(map.GetLastBytePositionInArr(), qint64(2));
    QCOMPARE(map.GetLastByte(), qint64(9));
    // The limit is the number of slots and not the number of marks made so far: 20000 is accepted
    // although only two entries were added.
    map.SetLastBytePositionInArr(20000);
    QCOMPARE(map.GetLastBytePositionInArr(), qint64(20000));
    map.SetLastBytePositionInArr(0);
    QCOMPARE(map.GetLastBytePositionInArr(), qint64(0));
    // A map without entries does not count as correct, even though it has been created.
    QVERIFY(!map.IsCorrect());
}

// Follows a map through its states (not created, created but empty, with entries but no channel
// count, complete, destroyed) and checks what the readers answer in each.
void TestEngineCdRip::mapReadersAndTimes()
{
    TCDErrorDisplay map;
    QVERIFY(!map.IsCorrect());
    QCOMPARE(map.GetAudioDataInFileSize_smpl(), qint64(0));
    QCOMPARE(map.GetCDError(0), nullptr);
    TCDErrorDisplay::TParams params;
    params.FileName = QStringLiteral("/v/2 Audio Track.aiff");
    params.SampleRate = 44100;
    params.FileSize = 1000;
    QVERIFY(map.Create(params));
    // Being created is not enough; IsCorrect() turns true with the first entry below.
    QVERIFY(!map.IsCorrect());
    QCOMPARE(map.GetFileName(), params.FileName);
    // No channels yet: the readers that divide by them answer empty.
    QCOMPARE(map.GetAudioDataInFileSize_smpl(), qint64(0));
    map.AddFatalError(176400);
    QVERIFY(map.IsCorrect());
    QCOMPARE(map.GetNumByte(0), qint64(-1));
    QCOMPARE(map.GetTime(0), QString());
    // The value -7 cannot be a result, so it shows that a refused call leaves its output arguments
    // alone.
    qint64 sample = -7;
    qint32 channel = -7;
    QVERIFY(!map.GetNumSampleChannel(sample, channel, 0));
    QCOMPARE(sample, qint64(-7));

    // The channel count may be set after the first mark: entry 0, unreadable until now, gets its
    // time and sample from here on.
    map.SetChannels(2);
    map.AddFatalError(176402);
    map.AddFatalError(635040000);
    // 1000 bytes at 4 bytes per frame are 250 samples for each channel.
    QCOMPARE(map.GetAudioDataInFileSize_smpl(), qint64(250));
    QCOMPARE(map.GetTime(0), QStringLiteral("00:00:01.000"));
    // 635040000 / 176400 = 3600 seconds.
    QCOMPARE(map.GetTime(2), QStringLiteral("01:00:00.000"));
    QCOMPARE(map.GetNumByte(1), qint64(176402));
    // 176402 / 4 is frame 44100 with 2 bytes left over, which is the second sample of the frame
    // and so channel 1.
    QCOMPARE(map.GetNumSample(1), qint64(44100));
    QVERIFY(map.GetNumSampleChannel(sample, channel, 1));
    QCOMPARE(sample, qint64(44100));
    QCOMPARE(channel, 1);
    QVERIFY(map.GetNumSampleChannel(sample, channel, 0));
    QCOMPARE(channel, 0);
    // There are three entries, 0 to 2, so 3 is the first index past the end.
    for (qint64 bad : {qint64(-1), qint64(3)}) {
        QCOMPARE(map.GetCDError(bad), nullptr);
        QCOMPARE(map.GetNumByte(bad), qint64(-1));
        QCOMPARE(map.GetNumSample(bad), qint64(-1));
        QCOMPARE(map.GetTime(bad), QString());
    }
    QVERIFY(map.Destroy());
    QVERIFY(!map.IsCorrect());
    QCOMPARE(map.GetErrCnt(), qint64(0));
    QCOMPARE(map.GetFileName(), QString());
}

void TestEngineCdRip::mapCopyCarriesEverything()
{
    TCDErrorDisplay map;
    TCDErrorDisplay::TParams params;
    params.FileName = QStringLiteral("/v/7 Audio Track.aiff");
    params.SampleRate = 48000;
    params.Channels = 2;
    params.FileSize = 4096;
    QVERIFY(map.Create(params));
    // One mark more than there are slots: position 20001 is refused and sets the overflow state,
    // so that state can be checked in the copies. The last kept entry is at 20000, which lets the
    // read mark below join it.
    for (qint64 i = 1; i <= 20001; ++i)
        map.AddDetectedC2Error(i);
    map.AddReadedError(20000);
    const TCDErrorDisplay copy(map);
    TCDErrorDisplay assigned;
    assigned = copy;
    // Runs the same checks on a map made by the copy constructor and on one made by assignment.
    // The cast gives both list elements the same pointer type, which the initializer list needs.
    for (const TCDErrorDisplay* c : {&copy, static_cast<const TCDErrorDisplay*>(&assigned)}) {
        QCOMPARE(MapText(*c), MapText(map));
        QVERIFY(c->IsOverflow());
        QVERIFY(c->GetCDError(19999)->ReadError);
        QCOMPARE(c->GetLastByte(), qint64(20000));
        QCOMPARE(c->GetFileName(), params.FileName);
        QCOMPARE(c->GetChannels(), 2);
        QCOMPARE(c->GetAudioDataInFileSize_bytes(), qint64(4096));
        QCOMPARE(c->GetSampleRate(), qint64(48000));
        // Deep: the copy's slots are its own.
        QVERIFY(c->GetCDError(0) != map.GetCDError(0));
    }
    // A copy of a map that is not ready is not ready either.
    TCDErrorDisplay empty;
    assigned = empty;
    QVERIFY(!assigned.IsReady());
    QCOMPARE(assigned.GetErrCnt(), qint64(0));
}

// Create() needs a sample rate and a map that is not in use. Reusing a map takes Destroy() first,
// and the new start must carry over neither entries nor overflow.
void TestEngineCdRip::mapCreateRefusals()
{
    TCDErrorDisplay map;
    TCDErrorDisplay::TParams params;
    QVERIFY(!map.Create(params));  // rate 0
    params.SampleRate = 44100;
    QVERIFY(map.Create(params));
    QVERIFY(!map.Create(params));  // already ready
    map.AddFatalError(3);
    QVERIFY(map.Destroy());
    QVERIFY(map.Create(params));
    QCOMPARE(map.GetErrCnt(), qint64(0));
    QVERIFY(!map.IsOverflow());
}

// Makes a drive and then shows it under the CD volumes root by copying its marker, which is enough
// to lead from the volume folder to the drive. QFile::copy() does not overwrite, so each mounted
// disc needs a volume name that has not been used yet.
QString TestEngineCdRip::MountDisc(const QString& disc, const QString& volumeName, const QString& faults)
{
    QString driveFolder;
    const QString inner = MakeDrive(disc, faults, &driveFolder);
    if (inner.isEmpty())
        return QString();
    const QString volume = CDVolumesRoot() + QLatin1Char('/') + volumeName;
    if (!QDir().mkpath(volume) || !QFile::copy(inner + QStringLiteral("/.TOC.plist"), volume + QStringLiteral("/.TOC.plist")))
        return QString();
    return volume;
}

// Deletes the record of earlier runs first, so ToolRuns() counts from this script on. Returns an
// empty string if the script could not be written.
QString TestEngineCdRip::WriteToolScript(const QString& text)
{
    QFile::remove(mScript + QStringLiteral(".runs"));
    return cddisc::WriteBytes(mScript, text.toUtf8()) ? mScript : QString();
}

// The record has one line for each run. If there is no record yet, the tool was not started and
// the count is 0.
int TestEngineCdRip::ToolRuns() const
{
    QFile runs(mScript + QStringLiteral(".runs"));
    if (!runs.open(QIODevice::ReadOnly))
        return 0;
    return runs.readAll().count('\n');
}

// A lookup works in a "cddb-" folder of its own inside the cache. An empty list after a rip means
// that it was removed again.
QStringList TestEngineCdRip::LookupFolders(const QString& cache) const
{
    return QDir(cache).entryList({QStringLiteral("cddb-*")}, QDir::Dirs | QDir::Hidden);
}

namespace {

// A worker together with what it reported. The log is filled from the worker's thread while the
// test polls it, so both sides take the mutex. Tests read Choices directly only after the worker
// has finished.
struct TWorkerRun
{
    std::unique_ptr<TConvThread> Worker;
    QStringList Log;
    QMutex Mutex;
    QList<int> Choices;  // entry counts the window was asked about

    // Takes the lock on each call, so QTRY_VERIFY can poll it to wait until a running worker
    // reaches a certain step.
    bool Has(const QString& part)
    {
        QMutexLocker lock(&Mutex);
        for (const QString& line : Log)
            if (line.contains(part))
                return true;
        return false;
    }
    QString Text()
    {
        QMutexLocker lock(&Mutex);
        return Log.join(QLatin1Char('\n'));
    }
};

// A worker whose log is kept and whose choice requests are answered with
// `answer` at once (or with the `onAsk` action).
std::unique_ptr<TWorkerRun> MakeWorker(qint32 answer, std::function<void()> onAsk = {})
{
    auto run = std::make_unique<TWorkerRun>();
    run->Worker = std::make_unique<TConvThread>();
    // The slots keep this raw pointer. It stays valid when the unique_ptr is moved to the caller,
    // because the object itself remains where it is on the heap.
    TWorkerRun* r = run.get();
    QObject::connect(r->Worker.get(), &TConvThread::onLogMessage, r->Worker.get(),
                     [r](const QString& line, const QDateTime&) {
                         QMutexLocker lock(&r->Mutex);
                         r->Log << line;
                     },
                     Qt::DirectConnection);
    // The direct connection makes the emission work like a function call: `index` is filled by the
    // time the worker goes on. With no entries the answer is -1 whatever the test asked for.
    QObject::connect(r->Worker.get(), &TConvThread::SelectDBMetadataEntry, r->Worker.get(),
                     [r, answer, onAsk](qint32* index, QList<TDomainAlbumData>& entries) {
                         {
                             QMutexLocker lock(&r->Mutex);
                             r->Choices << int(entries.size());
                         }
                         // The lock has ended with the block above, so `onAsk` may call Has() or
                         // Text() without blocking on a mutex its own thread holds.
                         if (onAsk)
                             onAsk();
                         *index = entries.isEmpty() ? -1 : answer;
                     },
                     Qt::DirectConnection);
    return run;
}

TConvThread::TParams CdJob(const QString& track, const QString& outFolder, const QString& cache)
{
    TConvThread::TParams job = workertest::Job(track, outFolder + QStringLiteral("/out.wav"), cache);
    job.OutBit = 16;
    return job;
}

} // namespace

// Tracks 1 and 2 of one disc on two workers: one tool run, the second
// worker takes the first one's entry; a track of another disc keeps its own.
void TestEngineCdRip::lookupOncePerDisc()
{
    // Both discs have the same table of contents and differ only in their volume folder. The third
    // worker's refusal of the entry therefore has to come from the folder.
    const QString discA = MountDisc(QStringLiteral("twelve"), QStringLiteral("Audio CD"));
    const QString discB = MountDisc(QStringLiteral("twelve"), QStringLiteral("Audio CD 2"));
    QVERIFY(!discA.isEmpty() && !discB.isEmpty());
    // The lookup lasts until the other workers hold their jobs: an entry
    // shared before a worker has a job is not for it.
    QVERIFY(!WriteToolScript(QStringLiteral("entries=1\nalbum=First\nwait=1500\n")).isEmpty());
    const QString cache = mDir.filePath(QStringLiteral("once-cache"));
    const QString out = mDir.filePath(QStringLiteral("once-out"));
    QVERIFY(QDir().mkpath(cache) && QDir().mkpath(out + QStringLiteral("/a")) && QDir().mkpath(out + QStringLiteral("/b"))
            && QDir().mkpath(out + QStringLiteral("/c")));

    auto first = MakeWorker(0);
    auto second = MakeWorker(0);
    auto other = MakeWorker(0);
    // The window connects every worker to every other one.
    for (TWorkerRun* from : {first.get(), second.get(), other.get()})
        for (TWorkerRun* to : {first.get(), second.get(), other.get()})
            if (from != to)
                connect(from->Worker.get(), &TConvThread::AppearDomainAlbumData, to->Worker.get(),
                        &TConvThread::onAppearDomainAlbumData, Qt::DirectConnection);

    TConvThread::TParams jobA = CdJob(discA + QStringLiteral("/1 Audio Track.aiff"), out + QStringLiteral("/a"), cache);
    TConvThread::TParams jobB = CdJob(discA + QStringLiteral("/2 Audio Track.aiff"), out + QStringLiteral("/b"), cache);
    TConvThread::TParams jobC = CdJob(discB + QStringLiteral("/3 Audio Track.aiff"), out + QStringLiteral("/c"), cache);
    QVERIFY(IsFileFromCD(jobA.FileIn));
    // The second and third workers hold their jobs before the first shares
    // its entry: they wait on the CD lock.
    QVERIFY(first->Worker->Create(&jobA));
    // From this message on the first worker is in its lookup, which the script stretches to 1.5
    // seconds; the other two jobs are created within that time.
    QTRY_VERIFY(first->Has(QStringLiteral("Read CD db beg")));
    QVERIFY(second->Worker->Create(&jobB));
    QVERIFY(other->Worker->Create(&jobC));
    first->Worker->WaitFor();
    second->Worker->WaitFor();
    other->Worker->WaitFor();

    QVERIFY2(first->Has(QStringLiteral("Read CD db success end")), qPrintable(first->Text()));
    QVERIFY2(second->Has(QStringLiteral(" accepted=1 is CD track=1 samedir=1 ")), qPrintable(second->Text()));
    QVERIFY(!second->Has(QStringLiteral("Read CD db beg")));
    QVERIFY(second->Has(QStringLiteral("Track from CD copied sucessfully")));
    // The other disc's worker also sees the entry but turns it down because the folder differs,
    // and then does its own lookup. That makes two tool runs in all.
    QVERIFY2(other->Has(QStringLiteral(" accepted=0 is CD track=1 samedir=0 ")), qPrintable(other->Text()));
    QVERIFY(other->Has(QStringLiteral("Read CD db beg")));
    QCOMPARE(ToolRuns(), 2);
    QCOMPARE(LookupFolders(cache), QStringList());
    TDomainAlbumData album;
    QVERIFY(second->Worker->GetDomainAlbumData(album));
    // The tool numbers its entries from 0, so the single entry of album "First" is "First 0".
    QCOMPARE(album.Album, QStringLiteral("First 0"));
    QCOMPARE(album.ParentFolder, QFileInfo(discA).absoluteFilePath());
}

// Two tracks of one disc on two workers that send each other nothing (as
// when the window's thread is too busy to pass an entry on): the second
// worker, started during the first one's lookup, takes its answer from the
// run's register. An entry is taken with its album; a cancelled choice
// means no database metadata for the disc, and no second question.
void TestEngineCdRip::choiceSharedThroughTheRun_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("album");  // the second worker's entry; "?" no-data
    QTest::newRow("second entry taken") << 1 << "Pick 1";
    QTest::newRow("choice cancelled") << -1 << "?";
}

void TestEngineCdRip::choiceSharedThroughTheRun()
{
    QFETCH(int, answer);
    QFETCH(QString, album);
    // The answers 1 and -1 become the suffixes 2 and 0, which keeps the names of the two rows
    // apart.
    const QString disc = MountDisc(QStringLiteral("twelve"), QStringLiteral("Audio CD shared %1").arg(answer + 1));
    QVERIFY(!disc.isEmpty());
    QVERIFY(!WriteToolScript(QStringLiteral("entries=3\nalbum=Pick\nperformer=Band\ntracks=12\n")).isEmpty());
    const QString cache = mDir.filePath(QStringLiteral("shared-cache%1").arg(answer + 1));
    const QString out = mDir.filePath(QStringLiteral("shared-out%1").arg(answer + 1));
    QVERIFY(QDir().mkpath(cache) && QDir().mkpath(out + QStringLiteral("/a")) && QDir().mkpath(out + QStringLiteral("/b")));

    // Both jobs hold the same register. The workers are deliberately not connected to each other,
    // so it is the only way the second one can learn of the first one's choice.
    auto albums = std::make_shared<TCDAlbumRegister>();
    auto first = MakeWorker(answer);
    auto second = MakeWorker(answer);
    TConvThread::TParams jobA = CdJob(disc + QStringLiteral("/1 Audio Track.aiff"), out + QStringLiteral("/a"), cache);
    TConvThread::TParams jobB = CdJob(disc + QStringLiteral("/2 Audio Track.aiff"), out + QStringLiteral("/b"), cache);
    jobA.CDAlbums = albums;
    jobB.CDAlbums = albums;
    // The first holds the drive from its lookup to the end of its rip.
    QVERIFY(first->Worker->Create(&jobA));
    // The second job is created only once the first lookup is under way; otherwise the second
    // worker might be the one to do it.
    QTRY_VERIFY(first->Has(QStringLiteral("Read CD db beg")));
    QVERIFY(second->Worker->Create(&jobB));
    first->Worker->WaitFor();
    second->Worker->WaitFor();

    QCOMPARE(first->Choices, QList<int>{3});
    // The second worker neither asks nor starts the tool, and after a cancelled choice it does not
    // ask again either.
    QCOMPARE(second->Choices, QList<int>());
    QCOMPARE(ToolRuns(), 1);
    QVERIFY2(!second->Has(QStringLiteral("Read CD db beg")), qPrintable(second->Text()));
    QVERIFY2(second->Has(QStringLiteral("CD db entry of an earlier track parent='")), qPrintable(second->Text()));
    QVERIFY2(second->Has(QStringLiteral("Track from CD copied sucessfully")), qPrintable(second->Text()));
    TDomainAlbumData entry;
    QVERIFY(second->Worker->GetDomainAlbumData(entry));
    // A cancelled choice is still an entry, one with WrongData set and the disc's folder, and so
    // differs from having no entry at all.
    QCOMPARE(entry.WrongData ? QStringLiteral("?") : entry.Album, album);
    QCOMPARE(QFileInfo(entry.ParentFolder).absoluteFilePath(), QFileInfo(disc).absoluteFilePath());
    if (!entry.WrongData) {
        const judges::TRun tags = judges::WaveCdTags(second->Worker->GetResultFileName());
        JUDGE_VERIFY(tags);
        // "Song 2 of 1" is track 2 of entry 1. The section leaves out the fourth field, the table
        // of contents, which lookupChoiceTagsTheOutput() checks.
        QCOMPARE(tags.Text().section(QLatin1Char('|'), 0, 2), QStringLiteral("Pick 1|Band|Song 2 of 1"));
    }
    QCOMPARE(LookupFolders(cache), QStringList());
}

// Three entries: the window is asked once and picks the second; the output
// carries its album and the disc's table of contents.
void TestEngineCdRip::lookupChoiceTagsTheOutput()
{
    const QString disc = MountDisc(QStringLiteral("plain"), QStringLiteral("Audio CD 3"));
    QVERIFY(!disc.isEmpty());
    QVERIFY(!WriteToolScript(QStringLiteral("entries=3\nalbum=Pick\nperformer=Band\ntracks=3\n")).isEmpty());
    const QString cache = mDir.filePath(QStringLiteral("choice-cache"));
    const QString out = mDir.filePath(QStringLiteral("choice-out"));
    QVERIFY(QDir().mkpath(cache) && QDir().mkpath(out));
    // The answer 1 is the second entry, since entries count from 0; its album is "Pick 1".
    auto run = MakeWorker(1);
    TConvThread::TParams job = CdJob(disc + QStringLiteral("/2 Audio Track.aiff"), out, cache);
    QVERIFY(workertest::Run(*run->Worker, job));
    QCOMPARE(run->Choices, QList<int>{3});
    QVERIFY2(run->Has(QStringLiteral("Read CD db success end")), qPrintable(run->Text()));
    const QString result = run->Worker->GetResultFileName();
    QVERIFY2(QFileInfo::exists(result), qPrintable(run->Text()));
    // The expected table of contents is built from the disc description and not from the worker's
    // files, and is compared as hexadecimal text.
    const QByteArray toc = cddisc::RawTocOf(MakeDiscKind(QStringLiteral("plain")).Disc);
    const judges::TRun tags = judges::WaveCdTags(result);
    JUDGE_VERIFY(tags);
    QCOMPARE(tags.Text(), QStringLiteral("Pick 1|Band|Song 2 of 1|") + QString::fromLatin1(toc.toHex()));
    QCOMPARE(LookupFolders(cache), QStringList());
    // The temporary input was an AIFF file of the rip, and it is gone.
    QVERIFY(run->Has(QStringLiteral(".aiff' (")) || run->Has(QStringLiteral(".aiff")));
}

void TestEngineCdRip::lookupFailures_data()
{
    // In all rows but the last the track is ripped although the lookup went wrong or was
    // cancelled, since missing metadata must not cost the user the audio. The "asked" column stays
    // empty when there was a single entry, which is taken without a question.
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("tool");       // false: no tool at the path
    QTest::addColumn<bool>("stale");      // an old entry file of another disc in the cache folder
    QTest::addColumn<bool>("stopInTool");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");   // entry counts the window was asked about
    QTest::addColumn<QString>("logHas");
    QTest::addColumn<QString>("album");   // the worker's entry afterwards: "-" none, "?" no-data
    QTest::addColumn<bool>("ripped");

    QTest::newRow("Cancel with three entries") << "entries=3\n" << true << false << false << -1 << "3"
                                                << "Multy CD database entry cancelled (3)|Send wrong data CD db" << "?"
                                                << true;
    // The window is asked even with an empty list, hence "0" and not "". MakeWorker() answers -1
    // to that, so the case ends like a cancelled choice.
    QTest::newRow("no entry") << "entries=0\n" << true << false << false << 0 << "0"
                              << "Multy CD database entry cancelled (0)" << "?" << true;
    // One entry is there, but without any title it is as good as none and is replaced by the
    // no-data entry.
    QTest::newRow("titles all empty") << "entries=1\nemptytitles=1\n" << true << false << false << 0 << ""
                                      << "Trying read CD db fault end (|Send wrong data CD db" << "?" << true;
    // "-" and not "?": without a tool the worker does not even get a no-data entry.
    QTest::newRow("tool missing") << "" << false << false << false << 0 << "" << "Error: No metadata app (" << "-"
                                  << true;
    // The entry is sent on before the failure phrase is evaluated, so the log shows both and the
    // worker keeps the album.
    QTest::newRow("failure phrase after an entry was taken")
        << "entries=1\nsay=Cddb connect failed.\n" << true << false << false << 0 << ""
        << "Send data CD db|Trying read CD db fault end (" << "Album 0" << true;
    QTest::newRow("tool crashes after one entry") << "entries=1\ncrash=1\n" << true << false << false << 0 << ""
                                                  << "did not end normally" << "Album 0" << true;
    // The old file lies directly in the cache folder. A lookup that read from there and not from
    // its own subfolder would return the other disc's album.
    QTest::newRow("stale entry of another disc is not read") << "entries=1\nalbum=Fresh\n" << true << true << false << 0
                                                             << "" << "Read CD db success end" << "Fresh 0" << true;
    // The tool hangs, so the worker can only finish if the stop request ends the tool as well.
    // Nothing is ripped then, and no entry is held.
    QTest::newRow("Stop while the tool runs") << "entries=1\nhang=1\n" << true << false << true << 0 << ""
                                              << "Exit status: 1 for " << "-" << false;
}

void TestEngineCdRip::lookupFailures()
{
    QFETCH(QString, script);
    QFETCH(bool, tool);
    QFETCH(bool, stale);
    QFETCH(bool, stopInTool);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(QString, logHas);
    QFETCH(QString, album);
    QFETCH(bool, ripped);

    // mDrives grows with each mounted disc, so each row gets volume, cache and output folders that
    // no other row has used.
    const QString disc = MountDisc(QStringLiteral("twelve"), QStringLiteral("Audio CD f%1").arg(mDrives));
    QVERIFY(!disc.isEmpty());
    QVERIFY(!WriteToolScript(script).isEmpty());
    const QString cache = mDir.filePath(QStringLiteral("fail-cache%1").arg(mDrives));
    const QString out = mDir.filePath(QStringLiteral("fail-out%1").arg(mDrives));
    QVERIFY(QDir().mkpath(cache) && QDir().mkpath(out));
    if (stale)
        QVERIFY(cddisc::WriteBytes(cache + QStringLiteral("/audio0.cddb"),
                                   "210 rock 0 x\nDTITLE=Old / Other disc\nTTITLE0=Old song\n.\n"));
    const QString missing = mDir.filePath(QStringLiteral("no-such-tool"));
    if (!tool)
        TConvThread::SetCDMetadataToolPath(missing);
    // The path is static and would stay wrong for the following tests. The guard restores it on
    // every way out, including the early return of a failing QVERIFY.
    auto restore = qScopeGuard([] { TConvThread::SetCDMetadataToolPath(QStringLiteral(FAKE_LUNETTA)); });

    auto run = MakeWorker(answer);
    TConvThread::TParams job = CdJob(disc + QStringLiteral("/4 Audio Track.aiff"), out, cache);
    QVERIFY(run->Worker->Create(&job));
    if (stopInTool) {
        // The message tells that the tool is being started; the extra wait gives it time to reach
        // its hang before the stop request comes.
        QTRY_VERIFY(run->Has(QStringLiteral("Convert app P2: ")));
        QTest::qWait(300);
        run->Worker->Terminate(false);
    }
    run->Worker->WaitFor();

    const QString log = run->Text();
    for (const QString& part : logHas.split(QLatin1Char('|')))
        QVERIFY2(log.contains(part), qPrintable(part + QStringLiteral(" missing in:\n") + log));
    if (!tool)
        QVERIFY(log.contains(QStringLiteral("Error: No metadata app (") + missing + QStringLiteral(")")));
    QStringList askedCounts;
    for (int n : run->Choices)
        askedCounts << QString::number(n);
    QCOMPARE(askedCounts.join(QLatin1Char(',')), asked);
    TDomainAlbumData entry;
    // False when the worker holds no entry.
    QCOMPARE(run->Worker->GetDomainAlbumData(entry), album != QLatin1String("-"));
    // An entry without a folder is taken as none. That is tested first, since only a held entry
    // can be told apart by WrongData or its album.
    const QString held = entry.ParentFolder.isEmpty() ? QStringLiteral("-")
                         : entry.WrongData            ? QStringLiteral("?")
                                                      : entry.Album;
    QCOMPARE(held, album);
    QCOMPARE(log.contains(QStringLiteral("Track from CD copied sucessfully")), ripped);
    QCOMPARE(LookupFolders(cache), QStringList());
    // With the tool missing there is nothing that could have recorded a run.
    if (tool)
        QCOMPARE(ToolRuns(), 1);
}

// A tool without a server says so on the run's first lookup; the run's
// other discs are not looked up again (the error stays a single line) and
// their tracks are ripped without metadata; the next run asks again.
void TestEngineCdRip::noServerSaidOncePerRun()
{
    QVERIFY(!WriteToolScript(QStringLiteral("entries=0\nsay=Error: no CDDB server given\ncode=1\n")).isEmpty());
    const QString cache = mDir.filePath(QStringLiteral("noserver-cache"));
    QVERIFY(QDir().mkpath(cache));
    QString log;
    // Rips track 1 of a new disc with the given flag and leaves the worker's log in `log`. It
    // reports failure through its return value, because the QVERIFY macros contain a bare return
    // and do not fit a lambda that returns bool.
    auto lookUp = [&](const std::shared_ptr<std::atomic<bool>>& flag, int n) {
        const QString disc = MountDisc(QStringLiteral("twelve"), QStringLiteral("Audio CD n%1").arg(n));
        const QString out = mDir.filePath(QStringLiteral("noserver-out%1").arg(n));
        if (disc.isEmpty() || !QDir().mkpath(out))
            return false;
        auto run = MakeWorker(0);
        TConvThread::TParams job = CdJob(disc + QStringLiteral("/1 Audio Track.aiff"), out, cache);
        job.CDDBServer.clear();
        // The flag stands for one run of the program's job list: jobs that share it share the
        // knowledge that no server is set.
        job.CDDBServerMissing = flag;
        if (!workertest::Run(*run->Worker, job))
            return false;
        log = run->Text();
        return log.contains(QStringLiteral("Track from CD copied sucessfully"));
    };
    // Counts in the latest log only, since each lookUp() replaces it.
    const auto said = [&] { return log.count(QStringLiteral("Error: no CDDB server given")); };

    auto firstRun = std::make_shared<std::atomic<bool>>(false);
    QVERIFY2(lookUp(firstRun, 1), qPrintable(log));
    QCOMPARE(said(), 1);
    // Set by the first worker; this is what makes the next lookup with the same flag skip the
    // tool.
    QVERIFY(firstRun->load());
    QVERIFY2(lookUp(firstRun, 2), qPrintable(log));
    QCOMPARE(said(), 0);
    QVERIFY2(log.contains(QStringLiteral("CD db lookup skipped, no CDDB server (")), qPrintable(log));
    QCOMPARE(ToolRuns(), 1);

    // A new flag stands for a new run, so the tool is started a second time and reports the error
    // again.
    QVERIFY2(lookUp(std::make_shared<std::atomic<bool>>(false), 3), qPrintable(log));
    QCOMPARE(said(), 1);
    QCOMPARE(ToolRuns(), 2);
    QCOMPARE(LookupFolders(cache), QStringList());
}

// Quotes and backslashes in the cache folder reach the tool unchanged: its
// arguments are a list.
void TestEngineCdRip::lookupInAFolderWithQuotes()
{
    const QString disc = MountDisc(QStringLiteral("twelve"), QStringLiteral("Audio CD q"));
    QVERIFY(!disc.isEmpty());
    QVERIFY(!WriteToolScript(QStringLiteral("entries=1\nalbum=Quoted\n")).isEmpty());
    // A double quote, a backslash, a single quote and blanks in one name: a command line put
    // together as text would be split or altered at these.
    const QString cache = mDir.filePath(QStringLiteral("ca\"che \\ 'x"));
    const QString out = mDir.filePath(QStringLiteral("quoted-out"));
    QVERIFY(QDir().mkpath(cache) && QDir().mkpath(out));
    auto run = MakeWorker(0);
    TConvThread::TParams job = CdJob(disc + QStringLiteral("/5 Audio Track.aiff"), out, cache);
    QVERIFY(workertest::Run(*run->Worker, job));
    QVERIFY2(run->Has(QStringLiteral("Read CD db success end")), qPrintable(run->Text()));
    TDomainAlbumData album;
    QVERIFY(run->Worker->GetDomainAlbumData(album));
    QCOMPARE(album.Album, QStringLiteral("Quoted 0"));
    QFile runs(mScript + QStringLiteral(".runs"));
    QVERIFY(runs.open(QIODevice::ReadOnly));
    // The tool records its arguments on one line, separated by "|": first the volume's marker
    // file, then the name pattern for the entry files.
    const QStringList args = QString::fromUtf8(runs.readAll()).trimmed().split(QLatin1Char('|'));
    QCOMPARE(args.value(0), disc + QStringLiteral("/.TOC.plist"));
    QVERIFY2(args.value(1).startsWith(cache + QStringLiteral("/cddb-")), qPrintable(args.value(1)));
    // The pattern's %num% has to reach the tool as it is, for the tool to fill in.
    QVERIFY(args.value(1).endsWith(QStringLiteral("/audio%num%.cddb")));
    QCOMPARE(LookupFolders(cache), QStringList());
}

void TestEngineCdRip::serverArguments_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("none") << "" << QStringList();
    // The colon of "http:" must not be taken for the start of a port.
    QTest::newRow("host") << "http://cddb.example" << QStringList{"http://cddb.example"};
    // Address and port become two separate arguments for the tool, divided at the last colon.
    QTest::newRow("host and port") << "http://127.0.0.1:8880" << QStringList{"http://127.0.0.1", "8880"};
    QTest::newRow("blanks around") << "  http://h:1  " << QStringList{"http://h", "1"};
}

// Calls the static function on its own, without a worker or a tool run.
void TestEngineCdRip::serverArguments()
{
    QFETCH(QString, server);
    QFETCH(QStringList, args);
    QCOMPARE(TConvThread::CDDBServerArguments(server), args);
}

// Runs on QCoreApplication, so no display is needed, while the event loop that the queued signals
// and the QTRY macros depend on is there.
QTEST_GUILESS_MAIN(TestEngineCdRip)
#include "tst_engine_cdrip.moc"
