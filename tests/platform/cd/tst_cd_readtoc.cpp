// ReadCDTOC through a CD drive: the path form with its volume marker, the
// open-drive form, their failures, the tool's variant, and cd-info's reading
// of the same discs as the judge of the parser.

#include "platform/cd/readcdtoc.h"

#include "cddiscwriter.h"
#include "cdtocbytes.h"
#include "judges.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>

namespace {

using toctest::Parse;
using toctest::TParsed;

// A file that can't be opened and an empty one both give an empty array, so callers must check the
// content itself, as cdInfoAgrees does through Parse's Ok.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Eight 300-sector tracks that cover each combination of control bits 0, 1 and 3: pre-emphasis,
// copy permitted and four channels. Bit 2 would mark a track as data, so the values 4 to 7 are
// left out.
cddisc::TDisc FlagDisc()
{
    cddisc::TSession session;
    const int controls[] = {0, 1, 2, 3, 8, 9, 10, 11};
    for (int i = 0; i < 8; ++i)
        session.Tracks.append(cddisc::TTrack{i + 1, controls[i], i * 300});
    session.LeadOut = 8 * 300;
    return cddisc::TDisc{{session}};
}

// Each track is 23 sectors longer than the one before, so a start taken from the wrong row can't
// match by chance. Starts run 0, 300, 623, 969 and so on; the lead-out is at 6915.
cddisc::TDisc FifteenTracks()
{
    QList<qint32> starts;
    qint32 start = 0;
    for (int i = 0; i < 15; ++i) {
        starts << start;
        start += 300 + 23 * i;
    }
    return cddisc::AudioDisc(starts, start, 2);
}

// One row of cd-info's track list.
struct TInfoTrack
{
    int Number = 0;
    // Counted from the first sector of the program area, so 00:02:00 on the disc's clock is sector
    // 0.
    qint32 Lsn = 0;
    QString Type;
    bool Copy = false;
    int Channels = 0;
    bool PreEmphasis = false;
};

} // namespace

// The tests share only mDir, which init() replaces before each test function and each data row. A
// test may therefore delete or overwrite files of the drive without putting them back.
class TestCdReadToc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pathForm();
    void openDrive();
    void enhancedCd();
    void failures_data();
    void failures();
    void toolVariant();
    void cdInfoAgrees_data();
    void cdInfoAgrees();

private:
    QString DriveFolder() const { return mDir->filePath(QStringLiteral("drive")); }
    QString VolumeFolder() const { return mDir->filePath(QStringLiteral("Audio CD")); }
    // The failures test creates only the folder and its marker, not this file; the path serves to
    // find the marker beside it.
    QString TrackPath() const { return VolumeFolder() + QStringLiteral("/1 Audio Track.aiff"); }
    // A disc in the drive, and the volume folder that names it.
    bool Insert(const cddisc::TDisc& disc);

    // Owns the folder on disk; replacing the object removes the previous test's files.
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestCdReadToc::initTestCase()
{
    // Done once before the tests, because cdInfoAgrees can't judge the parser without the program.
    JUDGES_REQUIRE(QStringLiteral("cd-info"));
}

void TestCdReadToc::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

// The marker carries the device string and the TOC of the same disc. Both must agree with the
// drive, since ReadCDTOC refuses a marker whose toc value belongs to another disc. A failed disc
// write leaves the marker unwritten.
bool TestCdReadToc::Insert(const cddisc::TDisc& disc)
{
    return cddisc::WriteDisc(disc, DriveFolder())
           && cddisc::WriteVolumeMarker(VolumeFolder(), cddisc::SimDeviceString(DriveFolder()),
                                        cddisc::FullTocReply(disc));
}

// With a null drive, ReadCDTOC has to find the device through the marker in the track's folder and
// open it by itself.
void TestCdReadToc::pathForm()
{
    const cddisc::TDisc disc = cddisc::AudioDisc({0, 600, 1000}, 1500);
    QVERIFY(Insert(disc));
    TParsed r;
    r.Ok = ReadCDTOC(nullptr, TrackPath(), r.Sessions, r.Tracks, r.Raw, r.Lines);
    QVERIFY(r.Ok);
    const TParsed expected = Parse(cddisc::FullTocReply(disc));
    QCOMPARE(r.Records(), expected.Records());
    // Spelled out so that the check doesn't rest on Parse alone. "1:1-3@1500" is session 1 with
    // tracks 1 to 3 and lead-out 1500; "1/2@600 2000" is track 2 of session 1 from sector 600,
    // with two channels and its flags off.
    QCOMPARE(r.Records(), QStringLiteral("1:1-3@1500 | 1/1@0 2000 1/2@600 2000 1/3@1000 2000"));
    QCOMPARE(r.Raw, expected.Raw);
    // The path form adds this one line ahead of the parser's own, which is why the next comparison
    // starts at index 1.
    QCOMPARE(r.Lines.first(), QStringLiteral("Open device '") + cddisc::SimDeviceString(DriveFolder()) + "'");
    QCOMPARE(r.Lines.mid(1), expected.Lines);
}

// With a drive handed in, no marker is needed: none is written here and the path leads nowhere.
void TestCdReadToc::openDrive()
{
    const cddisc::TDisc disc = cddisc::AudioDisc({0, 750}, 1500, 1);
    QVERIFY(cddisc::WriteDisc(disc, DriveFolder()));
    QString error;
    const auto drive = OpenCdDevice(cddisc::SimDeviceString(DriveFolder()), error);
    QVERIFY2(drive, qPrintable(error));
    TParsed r;
    // Appends to what the lists hold.
    r.Tracks << TCDTrackDesc{9, 9, 9, 0, false, false, false};
    // Unlike the lists, the raw image is replaced: the later comparison finds the new disc's bytes
    // alone.
    r.Raw = "earlier disc";
    r.Ok = ReadCDTOC(drive.get(), QStringLiteral("/ignored"), r.Sessions, r.Tracks, r.Raw, r.Lines);
    QVERIFY(r.Ok);
    // The old track 9 stays in front of the new ones. Control 1 on the disc shows as the second
    // digit of 2100, the pre-emphasis flag.
    QCOMPARE(r.Records(), QStringLiteral("1:1-2@1500 | 9/9@9 0000 1/1@0 2100 1/2@750 2100"));
    QCOMPARE(r.Raw, Parse(cddisc::FullTocReply(disc)).Raw);
    // No "Open device" line here, as the caller did the opening.
    QCOMPARE(r.Lines.first(), QStringLiteral("Session: 1"));
}

// An audio session followed by a data session: the records must list the audio session only, while
// the raw image keeps both.
void TestCdReadToc::enhancedCd()
{
    const cddisc::TDisc disc = cddisc::WithDataSession(cddisc::AudioDisc({0, 300, 700}, 1000), 500);
    QVERIFY(Insert(disc));
    // The image holds the gap between the sessions as well, so sector numbers of the second
    // session are still plain offsets into the file.
    QCOMPARE(QFileInfo(DriveFolder() + QStringLiteral("/audio.raw")).size(),
             qint64(1000 + cddisc::kNextSessionGap + 500) * cddisc::kSectorBytes);
    QVERIFY(!QFile::exists(DriveFolder() + QStringLiteral("/disc.cue")));
    TParsed r;
    QVERIFY(ReadCDTOC(nullptr, TrackPath(), r.Sessions, r.Tracks, r.Raw, r.Lines));
    // Track 4, the data track, is absent, and the lead-out is that of the audio session, 1000, not
    // the end of the disc.
    QCOMPARE(r.Records(), QStringLiteral("1:1-3@1000 | 1/1@0 2000 1/2@300 2000 1/3@700 2000"));
    // Four tracks and the data session's lead-out stay in the raw image.
    QCOMPARE(r.Raw.size(), 4 + 5 * 8);
    // The length field is little-endian and doesn't count its own two bytes: 44 - 2 = 42, or 0x2a.
    // Then come the first and last track numbers, 1 and 4.
    QCOMPARE(r.Raw.left(4).toHex(' '), QByteArray("2a 00 01 04"));
    // The fourth 8-byte entry, at offset 28. In 0x14 the low half, 4, is the control value of a
    // data track; the byte after it is the track number.
    QCOMPARE(r.Raw.mid(4 + 3 * 8, 4).toHex(' '), QByteArray("00 14 04 00"));
    // An entry's address is its last four bytes, so track 4's start is read at offset 32 and the
    // lead-out's at offset 40.
    QCOMPARE(qFromLittleEndian<qint32>(r.Raw.constData() + 4 + 3 * 8 + 4), 1000 + cddisc::kNextSessionGap);
    QCOMPARE(qFromLittleEndian<qint32>(r.Raw.constData() + 4 + 4 * 8 + 4), 1000 + cddisc::kNextSessionGap + 500);
}

// Each row gives the marker, the drive's TOC and the exact log lines expected. The drive's folder
// is known only at run time, hence the placeholder, which failures() fills in.
void TestCdReadToc::failures_data()
{
    QTest::addColumn<QByteArray>("marker");  // none when empty; "%sim%" is the drive's device string
    QTest::addColumn<QByteArray>("toc");     // toc.bin; the disc's own when empty, none for "-"
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("no marker") << QByteArray() << QByteArray() << QStringList{QStringLiteral("Wrong BSD path ''")};
    // A marker without a device line ends like a missing marker or an empty device: with an empty
    // BSD path, before any drive is opened.
    QTest::newRow("marker names no drive") << QByteArray("toc=00\n") << QByteArray()
                                           << QStringList{QStringLiteral("Wrong BSD path ''")};
    QTest::newRow("empty device") << QByteArray("device=\ntoc=00\n") << QByteArray()
                                  << QStringList{QStringLiteral("Wrong BSD path ''")};
    QTest::newRow("drive not there")
        << QByteArray("device=/dev/sr9\n") << QByteArray()
        << QStringList{QStringLiteral("Open device '/dev/sr9'"),
                       QStringLiteral("Impossibly open device '/dev/sr9': ") + qt_error_string(ENOENT)};
    QTest::newRow("simulated drive missing")
        << QByteArray("device=sim:/nonexistent/drive\n") << QByteArray()
        << QStringList{QStringLiteral("Open device 'sim:/nonexistent/drive'"),
                       QStringLiteral("Impossibly open device 'sim:/nonexistent/drive': ") + qt_error_string(ENOENT)};
    QTest::newRow("no disc") << QByteArray("device=%sim%\n") << QByteArray("-")
                             << QStringList{QStringLiteral("Open device '%sim%'"),
                                            QStringLiteral("read TOC failed: ") + qt_error_string(ENOMEDIUM)};
    // The marker holds the SHA-256 of the TOC in hex. Here it is the hash of something else, so
    // the mismatch is reported as a failure to open, and no TOC is parsed.
    QTest::newRow("another disc in the drive")
        << QByteArray("device=%sim%\ntoc=")
               + QCryptographicHash::hash("another disc", QCryptographicHash::Sha256).toHex() + "\n"
        << QByteArray()
        << QStringList{QStringLiteral("Open device '%sim%'"),
                       QStringLiteral("Impossibly open device '%sim%': Disc changed in '%sim%'")};
    // The hash is that of the same three bytes, so the disc check passes and the length check is
    // what fails: a reply needs at least its 4-byte header. The explicit size is needed because
    // the data starts with a zero byte.
    QTest::newRow("reply of 3 bytes")
        << QByteArray("device=%sim%\ntoc=") + QCryptographicHash::hash(QByteArray("\0\2\1", 3), QCryptographicHash::Sha256).toHex()
        << QByteArray("\0\2\1", 3)
        << QStringList{QStringLiteral("Open device '%sim%'"), QStringLiteral("read TOC 3 bytes (4)")};
}

void TestCdReadToc::failures()
{
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, toc);
    QFETCH(QStringList, lines);

    // Starts from a good one-track disc, so each row spoils only what it names.
    QVERIFY(cddisc::WriteDisc(cddisc::AudioDisc({0}, 300), DriveFolder()));
    const QString toc_bin = DriveFolder() + QStringLiteral("/toc.bin");
    if (toc == "-")
        QVERIFY(QFile::remove(toc_bin));
    else if (!toc.isEmpty())
        QVERIFY(cddisc::WriteBytes(toc_bin, toc));
    const QString sim = cddisc::SimDeviceString(DriveFolder());
    QVERIFY(QDir().mkpath(VolumeFolder()));
    // An empty marker means no file at all, not an empty file.
    if (!marker.isEmpty())
        QVERIFY(cddisc::WriteBytes(VolumeFolder() + QStringLiteral("/.TOC.plist"),
                                   marker.replace("%sim%", sim.toUtf8())));

    TParsed r;
    // Values from an earlier call. After a failure the two lists must still hold them, while the
    // raw image must be cleared so that no old TOC passes for this disc's.
    r.Sessions << TCDSessionDesc{5, 1, 2, 3};
    r.Tracks << TCDTrackDesc{};
    r.Raw = "earlier disc";
    QVERIFY(!ReadCDTOC(nullptr, TrackPath(), r.Sessions, r.Tracks, r.Raw, r.Lines));
    QCOMPARE(QStringList(r.Lines), lines.replaceInStrings(QStringLiteral("%sim%"), sim));
    QCOMPARE(r.Records(), QStringLiteral("5:1-2@3 | 0/0@0 0000"));
    QVERIFY(r.Raw.isEmpty());
}

// The variant with options sends its log to a callback: r.Lines stays empty, the raw image isn't
// touched, and the "Session: " lines are left out.
void TestCdReadToc::toolVariant()
{
    const cddisc::TDisc disc = cddisc::AudioDisc({0, 750}, 1500);
    QVERIFY(cddisc::WriteDisc(disc, DriveFolder()));
    QString error;
    const auto drive = OpenCdDevice(cddisc::SimDeviceString(DriveFolder()), error);
    QVERIFY2(drive, qPrintable(error));

    QStringList lines;
    bool nullStamps = true;
    const TCDTocOptions tool = TCDTocOptions::Tool([&](const QString& line, const QDateTime& when) {
        lines << line;
        // One line with a valid time turns this false for good. It would also stay true with no
        // lines at all, a case the comparison of the lines rules out.
        nullStamps = nullStamps && when.isNull();
    });
    TParsed r;
    r.Raw = "untouched";
    QVERIFY(ReadCDTOC(*drive, r.Sessions, r.Tracks, r.Raw, r.Lines, tool));
    QVERIFY(r.Lines.isEmpty());
    QVERIFY(nullStamps);
    QCOMPARE(r.Raw, QByteArray("untouched"));
    const TParsed worker = Parse(cddisc::FullTocReply(disc));
    QCOMPARE(r.Records(), worker.Records());
    // The lookahead matches lines that don't begin with "Session: ", so the filter keeps the rest
    // in their order.
    QCOMPARE(lines, QStringList(worker.Lines).filter(QRegularExpression(QStringLiteral("^(?!Session: )"))));

    // The callback still writes to this same list, so it must be emptied before the second read.
    lines.clear();
    // The drive is already open; its next TOC read looks for the file again and reports that no
    // disc is there.
    QVERIFY(QFile::remove(DriveFolder() + QStringLiteral("/toc.bin")));
    QVERIFY(!ReadCDTOC(*drive, r.Sessions, r.Tracks, r.Raw, r.Lines, tool));
    QCOMPARE(lines, QStringList{QStringLiteral("read TOC failed: ") + qt_error_string(ENOMEDIUM)});
    QVERIFY(r.Lines.isEmpty());
}

void TestCdReadToc::cdInfoAgrees_data()
{
    // An index into the discs array of cdInfoAgrees; the rows and that array must keep the same
    // order.
    QTest::addColumn<int>("disc");
    QTest::newRow("2 tracks") << 0;
    QTest::newRow("15 tracks") << 1;
    QTest::newRow("pre-emphasis, copy permitted, four channels") << 2;
}

// Lets cd-info read the cue sheet and image of the simulated drive, then compares its track list
// field by field with our parse of toc.bin from the same folder.
void TestCdReadToc::cdInfoAgrees()
{
    QFETCH(int, disc);
    const cddisc::TDisc discs[] = {cddisc::AudioDisc({0, 600}, 1500), FifteenTracks(), FlagDisc()};
    QVERIFY(cddisc::WriteDisc(discs[disc], DriveFolder()));
    const QDir drive(DriveFolder());
    // cd-info takes the image's name from the cue sheet's; a link gives it.
    QVERIFY(QFile::link(drive.filePath(QStringLiteral("audio.raw")), drive.filePath(QStringLiteral("disc.bin"))));

    // The cue file is given by a relative name, so the program must run in the drive's folder. The
    // other switches drop output that isn't the track list.
    const judges::TRun info = judges::Run(
        QStringLiteral("cd-info"),
        {QStringLiteral("--no-header"), QStringLiteral("--no-device-info"), QStringLiteral("--no-analyze"),
         QStringLiteral("--no-disc-mode"), QStringLiteral("--cue-file=disc.cue")},
        judges::TOptions().In(DriveFolder()).Within(60));
    JUDGE_VERIFY(info);
    const QString out = QString::fromUtf8(info.Out);

    // "  1: 00:02:00  000000 audio  false  no    2        yes"
    // "170: 06:42:00  030000 leadout (67 MB raw, 67 MB formatted)"
    const QRegularExpression row(QStringLiteral(R"(^\s*(\d+): \d\d:\d\d:\d\d\s+(\d+) (\w+)\s*(.*)$)"));
    QList<TInfoTrack> tracks;
    // No real lead-out is negative, so output without a leadout row fails the comparison below.
    qint32 leadOut = -1;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch())
            continue;
        // Must come before the column check: the sizes in brackets split into six words, not the
        // four columns of a track row.
        if (m.captured(3) == QLatin1String("leadout")) {
            leadOut = m.captured(2).toInt();
            continue;
        }
        // The columns are padded with runs of spaces. "false  no    2        yes" gives four
        // parts: the first isn't compared, then copy permitted no, 2 channels, pre-emphasis yes.
        const QStringList columns = m.captured(4).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() == 4, qPrintable(line));
        tracks.append(TInfoTrack{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3),
                                 columns.at(1) == QLatin1String("yes"), columns.at(2).toInt(),
                                 columns.at(3) == QLatin1String("yes")});
    }

    const TParsed ours = Parse(ReadFile(drive.filePath(QStringLiteral("toc.bin"))));
    QVERIFY(ours.Ok);
    // Equal counts keep the index into our list valid in the loop below.
    QVERIFY2(tracks.size() == ours.Tracks.size(), qPrintable(out));
    QCOMPARE(leadOut, ours.Sessions.first().LeadOut);
    for (int i = 0; i < tracks.size(); ++i) {
        const TInfoTrack& theirs = tracks.at(i);
        const TCDTrackDesc& mine = ours.Tracks.at(i);
        // QCOMPARE wants one type on both sides, hence the conversion to int.
        QCOMPARE(theirs.Number, int(mine.TrackNum));
        QCOMPARE(theirs.Type, QStringLiteral("audio"));
        QCOMPARE(theirs.Lsn, mine.FirstSector);
        QCOMPARE(theirs.Channels, int(mine.Channels));
        QCOMPARE(theirs.Copy, mine.CopyPermitted);
        QCOMPARE(theirs.PreEmphasis, mine.PreEmphasis);
    }
}

// Needs no GUI application. The moc output is included below because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCdReadToc)
#include "tst_cd_readtoc.moc"
