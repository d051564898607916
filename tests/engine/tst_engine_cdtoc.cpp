// The full-TOC parser on replies written byte by byte: records, raw TOC
// image, diagnostic lines, and the CD metadata tool's variant of them.

#include "engine/records/cdfulltoc.h"

#include "cdtocbytes.h"

#include <QTest>

using namespace toctest;

namespace {

// Expected images can be written in spaced groups; the spaces are dropped before decoding, so "02
// 00" gives two bytes.
QByteArray Hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Runs the parser with the tool's options and gathers the outcome in the same TParsed form that
// Parse returns, so a test can put both variants side by side. Lines arrive through the callback
// and not through the list argument; pass stamps to receive the time handed over with each line as
// well.
TParsed ParseAsTool(const QByteArray& reply, QList<QDateTime>* stamps = nullptr)
{
    TParsed p;
    // A sentinel: the tool variant must leave the raw argument alone, and records() checks that
    // this text survives the call.
    p.Raw = "untouched";
    QList<QString> unused;
    const TCDTocOptions tool = TCDTocOptions::Tool([&](const QString& line, const QDateTime& when) {
        p.Lines << line;
        if (stamps)
            *stamps << when;
    });
    p.Ok = ParseCDFullTOC(reply, p.Sessions, p.Tracks, p.Raw, unused, tool);
    // The warning alone fails no test. A line that went into the list would be missing from
    // p.Lines, which is what the line tests compare.
    if (!unused.isEmpty())
        qWarning("the tool's lines went into the list");
    return p;
}

// Trace of TwoTrackDisc() from the first descriptor on, identical for both variants;
// twoTrackLines() puts the differing opening lines in front. For A0 and A1 the m value is a track
// number, for the others it is minutes: lead-out 30000 plus 150 is frame 30150, which at 4500
// frames a minute falls in minute 6. The order of the lines matters, since the lists are compared
// as a whole.
const QStringList kTwoTrackDescriptorLines = {
    QStringLiteral("read TOC: desc #0/5 p=A0 adr=1 s=1 m=1 c=0"),
    QStringLiteral("read TOC: ft0"),
    QStringLiteral("read TOC: ft1"),
    QStringLiteral("read TOC: first track 1"),
    QStringLiteral("read TOC: desc #1/5 p=A1 adr=1 s=1 m=2 c=0"),
    QStringLiteral("read TOC: ft0"),
    QStringLiteral("read TOC: lt0"),
    QStringLiteral("read TOC: lt1"),
    QStringLiteral("read TOC: last track 2"),
    QStringLiteral("read TOC: desc #2/5 p=A2 adr=1 s=1 m=6 c=0"),
    QStringLiteral("read TOC: ft0"),
    QStringLiteral("read TOC: lt0"),
    QStringLiteral("read TOC: lo0"),
    QStringLiteral("read TOC: lo1"),
    QStringLiteral("read TOC: leadout 30000"),
    QStringLiteral("read TOC: desc #3/5 p=1 adr=1 s=1 m=0 c=0"),
    QStringLiteral("read TOC: normal track (session=1 Num=1 FirstSect=0>+150>150 Ch=2 PreEmph=0 Data=0"),
    QStringLiteral("read TOC: desc #4/5 p=2 adr=1 s=1 m=3 c=0"),
    QStringLiteral("read TOC: normal track (session=1 Num=2 FirstSect=15000>+150>15150 Ch=2 PreEmph=0 Data=0"),
    QStringLiteral("read TOC: track correction beg"),
    QStringLiteral("read TOC: track correction FS=0 TS=1"),
    QStringLiteral("read TOC: track correction FS=1 TS=1"),
    QStringLiteral("read TOC: track correction end"),
};

} // namespace

// Most tests feed a built reply to Parse, to ParseAsTool or to both, and compare records as short
// text, the raw image as bytes and the trace as a list of lines. Qt Test runs the private slots
// and pairs a test with the slot of the same name ending in _data, so both must be renamed
// together.
class TestEngineCdToc : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void controlTable_data();
    void controlTable();
    void enhancedCd();
    void twoTrackLines();
    void otherSessionLines();
    void tooShort_data();
    void tooShort();
};

// Sessions read as number:first-last@lead-out and tracks as session/track@sector, followed by
// attribute digits that start with the channel count and end with the data flag. In the raw image
// a little-endian length, which excludes its own two bytes, precedes the first and last track and
// then the 8-byte entries: three entries give 2 + 3 * 8 = 26, or 1A 00. A0 and A1 get no entry of
// their own, and the lead-out comes after the tracks even where its descriptor came first.
void TestEngineCdToc::records_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("sessions");
    QTest::addColumn<QString>("tracks");
    QTest::addColumn<QByteArray>("raw");

    const QByteArray a0 = Desc(1, 0x10, 0xA0, 1, 0, 0);
    const QByteArray a1 = Desc(1, 0x10, 0xA1, 1, 0, 0);
    const QByteArray track1 = DescAt(1, 0x10, 1, 0);

    QTest::newRow("two tracks, lead-out 30000")
        << TwoTrackDisc() << "1:1-2@30000" << "1/1@0 2000 1/2@15000 2000"
        << Hex("1A 00 01 02  00 10 01 00 00 00 00 00  00 10 02 00 98 3A 00 00  00 10 A2 00 30 75 00 00");
    // (79 * 60 + 30) * 75 + 45 = 357795 frames, less 150 gives sector 357645, stored as 0D 75 05
    // 00.
    QTest::newRow("lead-out at 79:30:45")
        << Reply(1, 1, {a0, a1, Desc(1, 0x10, 0xA2, 79, 30, 45), track1}) << "1:1-1@357645" << "1/1@0 2000"
        << Hex("12 00 01 01  00 10 01 00 00 00 00 00  00 10 A2 00 0D 75 05 00");
    // Sectors are signed: frame 0 less 150 is -150, which the raw image holds as 6A FF FF FF.
    QTest::newRow("track at 00:00:00 lies in the lead-in")
        << Reply(1, 1, {Desc(1, 0x10, 1, 0, 0, 0)}) << "1:0-0@0" << "1/1@-150 2000"
        << Hex("0A 00 00 00  00 10 01 00 6A FF FF FF");
    // L rules the count even where more bytes follow.
    QTest::newRow("L = 0") << Reply(1, 1, {a0, a1, track1}, 0) << "1:0-0@0" << "" << Hex("02 00 00 00");
    QTest::newRow("L = 2") << Reply(1, 1, {a0, a1, track1}, 2) << "1:0-0@0" << "" << Hex("02 00 00 00");
    // L counts the two session bytes plus 11 for each descriptor, so 13 admits A0 alone: the first
    // track becomes 1 while the last track stays 0.
    QTest::newRow("L = 13, one descriptor")
        << Reply(1, 1, {a0, a1, track1}, 13) << "1:1-0@0" << "" << Hex("02 00 01 00");
    QTest::newRow("header alone") << Reply(1, 1, {}) << "1:0-0@0" << "" << Hex("02 00 00 00");
    // The cut leaves the header, two complete descriptors and 5 bytes of the third. The partial
    // one is ignored, so the lead-out stays 0 and no track is recorded.
    QTest::newRow("L beyond the bytes returned")
        << TwoTrackDisc().left(4 + 2 * 11 + 5) << "1:1-2@0" << "" << Hex("02 00 01 02");
    // A0 counts with ADR 1 alone; here the 7 must not become the first track.
    QTest::newRow("A0 with ADR 5") << Reply(1, 1, {Desc(1, 0x50, 0xA0, 7, 0, 0)}) << "1:0-0@0" << ""
                                   << Hex("02 00 00 00");
    QTest::newRow("A0 naming session 0") << Reply(1, 1, {Desc(0, 0x10, 0xA0, 7, 0, 0)}) << "1:0-0@0" << ""
                                         << Hex("02 00 00 00");
    QTest::newRow("A1 and A2 beyond the sessions")
        << Reply(1, 1, {Desc(2, 0x10, 0xA1, 7, 0, 0), DescAt(2, 0x10, 0xA2, 900)}) << "1:0-0@0" << ""
        << Hex("02 00 00 00");
    QTest::newRow("track of ADR 2 is no track")
        << Reply(1, 1, {a0, a1, DescAt(1, 0x20, 1, 0)}) << "1:1-1@0" << "" << Hex("02 00 01 01");
    // First session 2 is above last session 1, so no session record exists for A0 to fill. The
    // track is still recorded, but the raw image comes out empty, without even a header.
    QTest::newRow("no session records: no raw image")
        << Reply(2, 1, {a0, track1}) << "" << "1/1@0 2000" << QByteArray();
    // Together with the next row this bounds the track correction: neither a data track in session
    // 1 nor an audio track in session 2 is enough to remove anything. enhancedCd() shows the case
    // that does cut.
    QTest::newRow("data track in the first session stays")
        << Reply(1, 1, {DescAt(1, 0x14, 1, 0), DescAt(1, 0x10, 2, 9000)}) << "1:0-0@0"
        << "1/1@0 0001 1/2@9000 2000"
        << Hex("12 00 00 00  00 14 01 00 00 00 00 00  00 10 02 00 28 23 00 00");
    QTest::newRow("audio track in a second session stays")
        << Reply(1, 2, {DescAt(1, 0x10, 1, 0), DescAt(2, 0x10, 2, 20000)}) << "1:0-0@0 2:0-0@0"
        << "1/1@0 2000 2/2@20000 2000"
        << Hex("12 00 00 00  00 10 01 00 00 00 00 00  00 10 02 00 20 4E 00 00");
}

void TestEngineCdToc::records()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, sessions);
    QFETCH(QString, tracks);
    QFETCH(QByteArray, raw);

    const TParsed p = Parse(reply);
    QVERIFY(p.Ok);
    QCOMPARE(Describe(p.Sessions), sessions);
    QCOMPARE(Describe(p.Tracks), tracks);
    QCOMPARE(p.Raw.toHex(' '), raw.toHex(' '));

    // The same expectations hold for the tool's variant; the raw image is the one result that
    // differs.
    const TParsed tool = ParseAsTool(reply);
    QVERIFY(tool.Ok);
    QCOMPARE(Describe(tool.Sessions), sessions);
    QCOMPARE(Describe(tool.Tracks), tracks);
    QCOMPARE(tool.Raw, QByteArray("untouched"));
}

// All 16 values of the control nibble. Bit 0 is pre-emphasis, bit 1 copy permitted, bit 2 data and
// bit 3 four channels, but the bits are not decoded independently: 5, 7 and 12 to 15 must yield
// zero channels and no flags, so 7 does not report copy permitted although bit 1 is set.
void TestEngineCdToc::controlTable_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("preEmphasis");
    QTest::addColumn<bool>("copyPermitted");
    QTest::addColumn<bool>("dataTrack");

    struct Row
    {
        int Control, Channels;
        bool Pre, Copy, Data;
    };
    const Row rows[] = {
        {0, 2, false, false, false},  {1, 2, true, false, false},   {2, 2, false, true, false},
        {3, 2, true, true, false},    {4, 0, false, false, true},   {5, 0, false, false, false},
        {6, 0, false, true, true},    {7, 0, false, false, false},  {8, 4, false, false, false},
        {9, 4, true, false, false},   {10, 4, false, true, false},  {11, 4, true, true, false},
        {12, 0, false, false, false}, {13, 0, false, false, false}, {14, 0, false, false, false},
        {15, 0, false, false, false},
    };
    for (const Row& r : rows)
        QTest::addRow("control %d", r.Control) << r.Control << r.Channels << r.Pre << r.Copy << r.Data;
}

void TestEngineCdToc::controlTable()
{
    QFETCH(int, control);
    QFETCH(int, channels);
    QFETCH(bool, preEmphasis);
    QFETCH(bool, copyPermitted);
    QFETCH(bool, dataTrack);

    // ADR 1 in the high nibble makes the descriptor count as a track, and the control value fills
    // the low one. No A0 or A1 is needed for the track to be recorded, and session 1 keeps the
    // data rows from being cut by the track correction.
    const TParsed p = Parse(Reply(1, 1, {DescAt(1, 0x10 | control, 5, 300)}));
    QVERIFY(p.Ok);
    QCOMPARE(p.Tracks.size(), 1);
    const TCDTrackDesc& t = p.Tracks.first();
    QCOMPARE(int(t.Channels), channels);
    QCOMPARE(t.PreEmphasis, preEmphasis);
    QCOMPARE(t.CopyPermitted, copyPermitted);
    QCOMPARE(t.DataTrack, dataTrack);
    // The raw entry keeps the ADR/control byte as read.
    QCOMPARE(quint8(p.Raw.at(5)), quint8(0x10 | control));
    QVERIFY(p.Lines.contains(QStringLiteral("read TOC: normal track (session=1 Num=5 FirstSect=300>+150>450 Ch=%1 "
                                            "PreEmph=%2 Data=%3")
                                 .arg(channels)
                                 .arg(int(preEmphasis))
                                 .arg(int(dataTrack))));
}

// Twelve audio tracks are followed by a data track in a second session. The correction removes
// that track and its session from the records, while the raw image keeps describing the disc as
// read.
void TestEngineCdToc::enhancedCd()
{
    const TParsed p = Parse(EnhancedCd());
    QVERIFY(p.Ok);
    QCOMPARE(Describe(p.Sessions), QStringLiteral("1:1-12@180000"));
    QCOMPARE(p.Tracks.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(int(p.Tracks.at(i).TrackNum), i + 1);
        QCOMPARE(p.Tracks.at(i).FirstSector, i * 15000);
    }
    // The raw image still lists all 13 tracks and the data session's lead-out.
    QCOMPARE(p.Raw.size(), 4 + 14 * 8);
    // 0x72 is 114, the two track-number bytes plus 14 entries of 8; the last track is still 13.
    QCOMPARE(p.Raw.left(4).toHex(' '), QByteArray("72 00 01 0d"));
    // Skips twelve entries to reach track 13 at sector 191400 and the lead-out at 200000, whereas
    // the remaining session record ends at 180000.
    QCOMPARE(p.Raw.mid(4 + 12 * 8).toHex(' '), QByteArray("00 14 0d 00 a8 eb 02 00 00 14 a2 00 40 0d 03 00"));
    QVERIFY(p.Lines.contains(QStringLiteral("read TOC: track correction: data sessions=12")));
    QCOMPARE(p.Lines.last(), QStringLiteral("read TOC: track correction end"));
    // The walk stops at the cut.
    QCOMPARE(p.Lines.filter(QStringLiteral("track correction FS=")).size(), 13);
}

void TestEngineCdToc::twoTrackLines()
{
    // The "Session: 1" line belongs to this variant alone; the tool's trace starts with the
    // session count.
    const QStringList worker = QStringList{QStringLiteral("Session: 1"), QStringLiteral("read TOC: sessions 1")}
                               + kTwoTrackDescriptorLines;
    QCOMPARE(QStringList(Parse(TwoTrackDisc()).Lines), worker);

    QList<QDateTime> stamps;
    const TParsed tool = ParseAsTool(TwoTrackDisc(), &stamps);
    QCOMPARE(QStringList(tool.Lines), QStringList{QStringLiteral("read TOC: sessions 1")} + kTwoTrackDescriptorLines);
    // Without this count the loop below would pass on an empty list.
    QCOMPARE(stamps.size(), tool.Lines.size());
    for (const QDateTime& when : stamps)
        QVERIFY(when.isNull());
}

// A0, A1 and A2 name sessions 0, 3 and 0 in a reply that has session 1 alone. Both variants trace
// the descriptors but store nothing from them, so lines such as "first track" are missing. The
// tool adds one complaint after each descriptor's trace, with a different prefix for each of the
// three points.
void TestEngineCdToc::otherSessionLines()
{
    const QByteArray reply =
        Reply(1, 1, {Desc(0, 0x10, 0xA0, 5, 0, 0), Desc(3, 0x10, 0xA1, 5, 0, 0), Desc(0, 0x10, 0xA2, 1, 0, 0)});
    const QStringList a0 = {QStringLiteral("read TOC: desc #0/3 p=A0 adr=1 s=0 m=5 c=0"),
                            QStringLiteral("read TOC: ft0"), QStringLiteral("read TOC: ft1")};
    const QStringList a1 = {QStringLiteral("read TOC: desc #1/3 p=A1 adr=1 s=3 m=5 c=0"),
                            QStringLiteral("read TOC: ft0"), QStringLiteral("read TOC: lt0"),
                            QStringLiteral("read TOC: lt1")};
    const QStringList a2 = {QStringLiteral("read TOC: desc #2/3 p=A2 adr=1 s=0 m=1 c=0"),
                            QStringLiteral("read TOC: ft0"), QStringLiteral("read TOC: lt0"),
                            QStringLiteral("read TOC: lo0"), QStringLiteral("read TOC: lo1")};
    // No track was recorded, so nothing stands between the two correction lines.
    const QStringList end = {QStringLiteral("read TOC: track correction beg"),
                             QStringLiteral("read TOC: track correction end")};

    const TParsed worker = Parse(reply);
    const QStringList workerLines =
        QStringList{QStringLiteral("Session: 1"), QStringLiteral("read TOC: sessions 1")} + a0 + a1 + a2 + end;
    QCOMPARE(QStringList(worker.Lines), workerLines);
    const TParsed tool = ParseAsTool(reply);
    QCOMPARE(QStringList(tool.Lines), QStringList{QStringLiteral("read TOC: sessions 1")} + a0
                                          + QStringList{QStringLiteral("read TOC: other track session num 0")} + a1
                                          + QStringList{QStringLiteral("read TOC 2: other track session num 3")}
                                          + a2
                                          + QStringList{QStringLiteral("read TOC 3: other track session num 0")}
                                          + end);
    QCOMPARE(Describe(tool.Sessions), QStringLiteral("1:0-0@0"));
}

// A reply needs its 4 header bytes. The line gives the bytes received and then that minimum;
// exactly 4 bytes are accepted, as "header alone" in records_data() shows.
void TestEngineCdToc::tooShort_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("line");
    QTest::newRow("nothing") << QByteArray() << "read TOC 0 bytes (4)";
    QTest::newRow("3 bytes") << Hex("00 02 01") << "read TOC 3 bytes (4)";
}

void TestEngineCdToc::tooShort()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, line);

    TParsed p;
    // Earlier contents make the failure behaviour visible: the session and track lists keep their
    // entry, while the raw image is emptied.
    p.Sessions << TCDSessionDesc{7, 1, 2, 3};
    p.Tracks << TCDTrackDesc{};
    p.Raw = "left over";
    QVERIFY(!ParseCDFullTOC(reply, p.Sessions, p.Tracks, p.Raw, p.Lines));
    QCOMPARE(QStringList(p.Lines), QStringList{line});
    QCOMPARE(p.Sessions.size(), 1);
    QCOMPARE(p.Tracks.size(), 1);
    QVERIFY(p.Raw.isEmpty());

    const TParsed tool = ParseAsTool(reply);
    QVERIFY(!tool.Ok);
    QCOMPARE(QStringList(tool.Lines), QStringList{line});
}

// No GUI application is created, so the test runs without a display. The moc include has to follow
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestEngineCdToc)
#include "tst_engine_cdtoc.moc"
