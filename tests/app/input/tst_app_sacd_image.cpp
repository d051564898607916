// The table of contents of SACD disc images, on synthetic images that the
// test writes from the format's tables (sacdimagewriter.h): the image
// description with its error texts, one row per case; one area's table and
// its track text items; the decoding of texts by character set, with the
// byte codes taken from Python's codecs; and hostile images (a seeded
// mutation loop over the table sectors, an area said to be 65,535 sectors
// long in a 2 MB file). Runs under AddressSanitizer too, where no
// allocation may exceed a few megabytes (ASAN_OPTIONS of this test).

#include "app/input/siso.h"

#include "sacdimagewriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <cstring>
#include <memory>

using namespace sacdimage;

namespace {

// Every field of a description, one line each, so that a difference shows
// where it is.
QString Describe(const TSISOImgInfo& info)
{
    // The descriptions are compared as text, so QCOMPARE prints both sides when they differ.
    // Channels, areas and tracks are written in list order, which makes their order part of the
    // comparison.
    QStringList lines;
    lines << QStringLiteral("catalog '%1' date %2-%3-%4")
                 .arg(info.DiscCatalogNumber)
                 .arg(info.Year)
                 .arg(info.Month)
                 .arg(info.Day);
    for (const TMasterTxt& t : info.MasterTexts) {
        lines << QStringLiteral("text channel '%1'").arg(t.LanguageCode);
        // The index printed with a field is its place here: 0 to 7 are the album's texts, 8 to 15
        // the disc's, and odd indices are the phonetic forms, so DiscTitle shows as field 8. The
        // bound of the loop below has to follow the length of this array. Empty fields give no
        // line.
        const QString fields[] = {t.AlbumTitle,      t.AlbumTitlePhonetic,  t.AlbumArtist,    t.AlbumArtistPhonetic,
                                  t.AlbumPublisher,  t.AlbumPublisherPhonetic, t.AlbumCopyright, t.AlbumCopyrightPhonetic,
                                  t.DiscTitle,       t.DiscTitlePhonetic,   t.DiscArtist,     t.DiscArtistPhonetic,
                                  t.DiscPublisher,   t.DiscPublisherPhonetic, t.DiscCopyright, t.DiscCopyrightPhonetic};
        for (int i = 0; i < 16; ++i)
            if (!fields[i].isEmpty())
                lines << QStringLiteral("  field %1 '%2'").arg(i).arg(fields[i]);
    }
    // An area without tracks still gives its heading line, "area 2 channels, 0 tracks", so it is
    // told apart from an area that was not described at all.
    for (const TSISOImgArea& a : info.Areas) {
        lines << QStringLiteral("area %1 channels, %2 tracks").arg(a.ChannelNumber).arg(a.Tracks.size());
        for (const TSISOImgTrack& t : a.Tracks)
            lines << QStringLiteral("  %1 '%2' by '%3' %4:%5:%6 %7")
                         .arg(t.TrackNumber)
                         .arg(t.Title, t.Performer)
                         .arg(t.Minutes)
                         .arg(t.Seconds)
                         .arg(t.Frames)
                         .arg(t.Selected ? QStringLiteral("selected") : QStringLiteral("not selected"));
    }
    return lines.join(QLatin1Char('\n'));
}

// Builds one expected track. Selected is set here because the rows expect the reader to hand out
// its tracks already selected.
TSISOImgTrack Tr(int number, const QString& title, const QString& performer, int m, int s, int f)
{
    TSISOImgTrack t;
    t.TrackNumber = number;
    t.Title = title;
    t.Performer = performer;
    t.Minutes = m;
    t.Seconds = s;
    t.Frames = f;
    t.Selected = true;
    return t;
}

// The expected reading of the tracks StereoDisc() writes, so a change to either has to be made in
// both. The third track has no performer, which covers a text that is absent.
TSISOImgArea StereoTracks()
{
    return {2, {Tr(1, QStringLiteral("Café"), QStringLiteral("Anna"), 3, 15, 20),
                Tr(2, QStringLiteral("Noël"), QStringLiteral("Bert"), 4, 0, 74),
                Tr(3, QStringLiteral("Third"), QString(), 0, 59, 1)}};
}

// The expected reading of MultiArea(), whichever first sector the area is given.
TSISOImgArea MultiTracks()
{
    return {6, {Tr(1, QStringLiteral("Surround one"), QStringLiteral("Cora"), 1, 2, 3),
                Tr(2, QStringLiteral("Surround two"), QStringLiteral("Dirk"), 4, 5, 6)}};
}

// The one text channel expected of StereoDisc(). The fields not set stay empty, so Describe()
// prints just fields 0, 2 and 8 for it.
TMasterTxt EnglishTexts()
{
    TMasterTxt t;
    t.LanguageCode = QStringLiteral("en");
    t.AlbumTitle = QStringLiteral("Café Album");
    t.AlbumArtist = QStringLiteral("The Ensemble");
    t.DiscTitle = QStringLiteral("Disc One");
    return t;
}

// What StereoDisc() describes, with the given areas.
TSISOImgInfo Described(const QList<TSISOImgArea>& areas, const QList<TMasterTxt>& texts = {EnglishTexts()})
{
    // The catalogue number stands here without the blanks that Disc() pads it with, so a
    // comparison of the two also checks the trimming. Rows with other texts, or with none, pass
    // their own list.
    TSISOImgInfo info;
    info.DiscCatalogNumber = QStringLiteral("CAT-0001");
    info.Year = 2004;
    info.Month = 6;
    info.Day = 21;
    info.MasterTexts = texts;
    info.Areas = areas;
    return info;
}

// The disc's padded catalogue number, as discs carry it.
TImage Disc()
{
    TImage image = StereoDisc();
    image.Catalog = "CAT-0001        ";
    return image;
}

// The texts of one area's tracks that are not empty, "track field=text".
QStringList TrackTexts(const TSISOArea& area)
{
    // The names run parallel to the fields array below, plain form before phonetic form. An item
    // of type n lands at index 2 * (n - 1), plus one if its bit 0x80 is set: 0x85 gives 2 * 4 + 1
    // = 9, ArrangerPhonetic.
    static const char* names[] = {"Title",     "TitlePhonetic",      "Performer",    "PerformerPhonetic",
                                  "Songwriter", "SongwriterPhonetic", "Composer",     "ComposerPhonetic",
                                  "Arranger",  "ArrangerPhonetic",   "Message",      "MessagePhonetic",
                                  "ExtraMessage", "ExtraMessagePhonetic"};
    QStringList out;
    // The loop covers all slots and not just those up to TrackCount, so a text stored past the
    // last track shows up as a difference. The number printed is the slot, counted from 0, unlike
    // TrackNumber, which starts at 1.
    for (int t = 0; t < TSISOArea::MaxTracks; ++t) {
        const TTrackTxt& x = area.TrackTxt[t];
        const QString fields[] = {x.Title,    x.TitlePhonetic, x.Performer, x.PerformerPhonetic, x.Songwriter,
                                  x.SongwriterPhonetic, x.Composer, x.ComposerPhonetic, x.Arranger,
                                  x.ArrangerPhonetic, x.Message, x.MessagePhonetic, x.ExtraMessage,
                                  x.ExtraMessagePhonetic};
        for (int i = 0; i < 14; ++i)
            if (!fields[i].isEmpty())
                out << QStringLiteral("%1 %2=%3").arg(t).arg(QLatin1String(names[i]), fields[i]);
    }
    return out;
}

// An exact-size copy, so that AddressSanitizer sees a read one byte past it.
std::unique_ptr<char[]> ExactCopy(const QByteArray& bytes)
{
    // A QByteArray keeps a NUL behind its data, so a decoder reading one byte too far would find a
    // terminator there and go unnoticed. This block ends with the last byte of the array; the
    // caller owns it.
    std::unique_ptr<char[]> copy(new char[size_t(bytes.size())]);
    std::memcpy(copy.get(), bytes.constData(), size_t(bytes.size()));
    return copy;
}

} // namespace

// Qt Test runs the private slots one after another. A slot with a partner named _data runs once
// for each row the partner adds, and fetches the columns by name. Whole images go through
// GetSISOImgInfo(), a single area's bytes through SISOGetAreaTOC(), and single texts through
// DecodeByCharset().
class TstAppSacdImage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots, and a failure here keeps them from running. They need the
    // temporary directory, and in an AddressSanitizer build the allocation limit: without it the
    // tests with 65,535 sectors would pass whatever the reader allocates.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
#if defined(__SANITIZE_ADDRESS__)
        // The allocation bound of the hostile rows is AddressSanitizer's.
        QVERIFY(qgetenv("ASAN_OPTIONS").contains("max_allocation_size_mb="));
#endif
    }

    // The expected description is compared for failing rows too, since the reader may fail and
    // still leave what it had read. The reverse occurs as well: a row can expect true together
    // with an error text, when one area is unusable and the other is not. Texts about an area
    // begin with a blank, so that several can follow one another.
    void imageDescription_data()
    {
        QTest::addColumn<TImage>("image");
        QTest::addColumn<bool>("expectedResult");
        QTest::addColumn<QString>("expectedError");
        QTest::addColumn<TSISOImgInfo>("expected");

        QTest::newRow("stereo area, three Latin-1 tracks")
            << Disc() << true << QString() << Described({StereoTracks()});
        {
            // The multichannel table lies before the 2-channel one.
            TImage image = Disc();
            // The expected list still starts with the 2-channel area, so the order of the areas
            // must not follow their place in the image.
            image.Multi = MultiArea(1050);
            QTest::newRow("both areas, 2-channel first")
                << image << true << QString() << Described({StereoTracks(), MultiTracks()});
        }
        {
            TImage image = Disc();
            image.Multi = MultiArea();
            // One bad signature costs just that area: the 2-channel area is still described and
            // the result stays true, while the error text names the trouble.
            image.Multi->Signature = "MULCHTXX";
            QTest::newRow("damaged multichannel table")
                << image << true << QStringLiteral(" ISO wrong area TOC ID.") << Described({StereoTracks()});
        }
        {
            TImage image = Disc();
            // An unsupported master version is expected to stop the reader before it fills in
            // anything, hence the default description, without even the catalogue number.
            image.Minor = 21;
            QTest::newRow("master version 1.21")
                << image << false << QStringLiteral("ISO unsupported ver.1.21") << TSISOImgInfo();
        }
        {
            TImage image = Disc();
            // One more than the eight text channels that mutatedTables() accepts as the upper
            // bound. Here too nothing may have been filled in.
            image.TextChannelCountField = 9;
            QTest::newRow("nine text channels")
                << image << false << QStringLiteral("ISO wrong text area") << TSISOImgInfo();
        }
        {
            TImage image = Disc();
            // A channel without a language is left out of the description, so "Hidden" must not
            // appear in the expected texts.
            TChannel unused = Unused();
            unused.Texts = {{0, "Hidden"}};
            image.Channels << unused;
            QTest::newRow("channel without language, sector present")
                << image << true << QString() << Described({StereoTracks()});
            // The row above holds its own copy of the image, so this change affects the next row
            // alone. It shows that the sector's signature is checked even for a channel that is
            // not described; the English texts, from the channel before it, are kept.
            image.Channels[1].Signature = false;
            QTest::newRow("channel without language, SACDText missing")
                << image << false << QStringLiteral("ISO no SACDText") << Described({StereoTracks()});
        }
        {
            TImage image = Disc();
            // With the only channel damaged, the result is false and no texts are expected, yet
            // the catalogue number, the date and the tracks are still filled in.
            image.Channels[0].Signature = false;
            QTest::newRow("SACDText missing")
                << image << false << QStringLiteral("ISO no SACDText") << Described({StereoTracks()}, {});
        }
        {
            TImage image = Disc();
            // The result is false although the expected description is complete, so a caller must
            // not take a filled description as a sign of success.
            image.Manufacturer = false;
            QTest::newRow("SACD_Man missing")
                << image << false << QStringLiteral("ISO no SACD_Man") << Described({StereoTracks()});
        }
        {
            TImage image = Disc();
            image.Multi = MultiArea();
            image.Multi->Minor = 21;
            QTest::newRow("multichannel area version 1.21")
                << image << true << QStringLiteral(" ISO unsupported version area TOC (1.21).")
                << Described({StereoTracks()});
            // With the multichannel area gone and the other one unsupported, no area is left and
            // the result turns false. The catalogue number and date are then expected to be empty
            // as well, and just the master texts remain.
            image.Multi.reset();
            image.Stereo->Major = 2;
            image.Stereo->Minor = 0;
            TSISOImgInfo onlyTexts;
            onlyTexts.MasterTexts = {EnglishTexts()};
            QTest::newRow("only area of version 2.0")
                << image << false << QStringLiteral(" ISO unsupported version area TOC (2.0).") << onlyTexts;
        }
        {
            TImage image = Disc();
            // Without this list the area is still described, but with no tracks, although the
            // sector with the track texts is there. That is not an error.
            image.Stereo->Trl1 = false;
            QTest::newRow("SACDTRL1 missing") << image << true << QString() << Described({TSISOImgArea{2, {}}});
        }
        {
            TImage image = Disc();
            // Without this list the tracks keep their numbers and texts and have zero times. As in
            // the row before, the result is true and the error text empty.
            image.Stereo->Trl2 = false;
            TSISOImgArea area = StereoTracks();
            for (TSISOImgTrack& t : area.Tracks)
                t.Minutes = t.Seconds = t.Frames = 0;
            QTest::newRow("SACDTRL2 missing") << image << true << QString() << Described({area});
        }
        {
            // Album title at offset 2048; album artist at 2040, eight bytes
            // without NUL running into the next sector ("SACDText...").
            TImage image = Disc();
            // Offsets are stored high byte first: 08 00 is 2048, the first byte outside the
            // sector, and 07 F8 is 2040, so the eight X fill the sector to its end. Both texts are
            // expected to be empty, not cut short, while the disc title is not affected.
            image.Patches = {{SectorSize + 16, QByteArray("\x08\x00", 2)},
                             {SectorSize + 18, QByteArray("\x07\xF8", 2)},
                             {SectorSize + 2040, QByteArray("XXXXXXXX")}};
            TMasterTxt texts = EnglishTexts();
            texts.AlbumTitle.clear();
            texts.AlbumArtist.clear();
            QTest::newRow("text offset 2048, text past byte 2048")
                << image << true << QString() << Described({StereoTracks()}, {texts});
        }
        {
            TImage image = Disc();
            // The character set belongs to each text channel and to each area, so this row uses a
            // different one for each of them.
            image.Channels[0].Charset = 3;
            image.Channels[0].Texts = {{0, QByteArray::fromHex("93fa967b82cc89cc")}};
            image.Stereo->Charset = 6;
            image.Stereo->Tracks[0].Items = {TItem{1, QByteArray::fromHex("a4a4a4e5bcd0c344")}};
            // The title "Noël" is replaced because its Latin-1 byte for ë would not read as that
            // letter in Big5. The third track is left as it was, since ASCII letters are the same
            // in both sets.
            image.Stereo->Tracks[1].Items = {TItem{1, "Two"}, TItem{2, "Bert"}};
            TMasterTxt texts;
            texts.LanguageCode = QStringLiteral("en");
            texts.AlbumTitle = QStringLiteral("日本の歌");
            TSISOImgArea area = StereoTracks();
            area.Tracks[0].Title = QStringLiteral("中文標題");
            // The new item list of track 0 holds a title alone, so the performer "Anna" of the
            // standard disc is gone.
            area.Tracks[0].Performer.clear();
            area.Tracks[1].Title = QStringLiteral("Two");
            QTest::newRow("Shift-JIS and Big5 titles")
                << image << true << QString() << Described({area}, {texts});
        }
        {
            TImage image = Disc();
            // The two leading and three trailing blanks go; the two inside the number stay.
            image.Catalog = "  SACD 123 45   ";
            TSISOImgInfo info = Described({StereoTracks()});
            info.DiscCatalogNumber = QStringLiteral("SACD 123 45");
            QTest::newRow("catalogue number, blanks trimmed") << image << true << QString() << info;
        }
        {
            TImage image = Disc();
            // In 32 bits the byte position would wrap to 4,505,600,000 - 4,294,967,296 =
            // 210,632,704, so the row fails if the sector number is multiplied by 2048 in a 32-bit
            // type.
            image.Stereo->FirstSector = 2200000;   // byte 4,505,600,000
            QTest::newRow("area table beyond 4 GiB") << image << true << QString() << Described({StereoTracks()});
        }
        {
            // The table says 65,535 sectors (128 MiB) in an image of 2 MB:
            // a short read, so an empty area.
            TImage image = Disc();
            // Sector 1020 starts at byte 2,088,960, and the length asks for 65,535 * 2048 =
            // 134,215,680 bytes from there. The multichannel table at sector 1030 must still be
            // found and described.
            image.Stereo->FirstSector = 1020;
            image.Stereo->LengthField = 65535;
            image.Multi = MultiArea(1030);
            QTest::newRow("area table running past the end")
                << image << true << QStringLiteral(" ISO wrong area TOC ID.") << Described({MultiTracks()});
            image.Multi.reset();
            TSISOImgInfo onlyTexts;
            onlyTexts.MasterTexts = {EnglishTexts()};
            QTest::newRow("only area running past the end")
                << image << false << QStringLiteral(" ISO wrong area TOC ID.") << onlyTexts;
        }
        {
            TImage image = Disc();
            // One byte below the smallest size accepted, 1020 * 2048 = 2,088,960. The reader is
            // expected to return false with an empty error text, so a caller cannot rely on a text
            // being there for each failure.
            image.TruncateTo = MinimumImageSize - 1;
            QTest::newRow("file of 2,088,959 bytes") << image << false << QString() << TSISOImgInfo();
        }
    }
    void imageDescription()
    {
        QFETCH(TImage, image);
        QFETCH(bool, expectedResult);
        QFETCH(QString, expectedError);
        QFETCH(TSISOImgInfo, expected);
        const QString path = mDir.filePath(QStringLiteral("disc.iso"));
        QVERIFY(WriteImage(image, path));
        TSISOImgInfo info;
        // Starting with a text proves that the reader clears the error itself; rows that expect an
        // empty string would fail otherwise.
        QString error = QStringLiteral("left over");
        QCOMPARE(GetSISOImgInfo(info, error, path), expectedResult);
        QCOMPARE(error, expectedError);
        // Compared after the error text, so that a failing row shows the reader's own reason
        // first.
        QCOMPARE(Describe(info), Describe(expected));
        // The rows share one file name and one of the images reaches beyond 4 GiB, so the file is
        // removed before the next row writes its own.
        QVERIFY(QFile::remove(path));
    }

    // A file that cannot be opened is reported like one that is too short: false, the error
    // cleared and no text given, and the description left as it was.
    void missingFile()
    {
        TSISOImgInfo info;
        QString error = QStringLiteral("left over");
        QVERIFY(!GetSISOImgInfo(info, error, mDir.filePath(QStringLiteral("none.iso"))));
        QVERIFY(error.isEmpty());
        QCOMPARE(Describe(info), Describe(TSISOImgInfo()));
    }

    // The caller's master texts are appended to; its areas are replaced.
    void descriptionIsFilledInPlace()
    {
        const QString path = mDir.filePath(QStringLiteral("disc.iso"));
        QVERIFY(WriteImage(Disc(), path));
        // The channel "xx" must come before the disc's "en", and the multichannel area must give
        // way to the disc's 2-channel one. A caller that reuses a description for a second image
        // therefore collects the texts of both unless it clears them.
        TSISOImgInfo info;
        TMasterTxt earlier;
        earlier.LanguageCode = QStringLiteral("xx");
        info.MasterTexts = {earlier};
        info.Areas = {MultiTracks()};
        QString error;
        QVERIFY(GetSISOImgInfo(info, error, path));
        QCOMPARE(Describe(info), Describe(Described({StereoTracks()}, {earlier, EnglishTexts()})));
    }

    void areaTable_data()
    {
        QTest::addColumn<TArea>("area");
        QTest::addColumn<QStringList>("expectedTexts");
        QTest::addColumn<QList<quint32>>("expectedLengths");

        // For rows in which the walk does not reach the track lists, so that all the lengths stay
        // zero.
        const QList<quint32> noLengths;
        TArea base;
        // Two tracks with default values; the rows that do reach the lists expect the length 4000
        // for each of them.
        base.Tracks = {TTrack{}, TTrack{}};
        {
            TArea a = base;
            a.Tracks[0].Items = {TItem{1, "Song"}, TItem{0x85, "Arr phon"}};
            QTest::newRow("type 0x85 is the arranger's phonetic form")
                << a << QStringList{"0 Title=Song", "0 ArrangerPhonetic=Arr phon"} << QList<quint32>{4000, 4000};
        }
        {
            TArea a = base;
            // Known types are 1 to 7, with or without bit 0x80. The known items stand behind the
            // unknown ones, so the reader has to step over an unknown item's text to find the next
            // item instead of giving up the block.
            a.Tracks[1].Items = {TItem{8, "odd"}, TItem{3, "Writer"}, TItem{0x88, "odd too"}, TItem{6, "Msg"}};
            QTest::newRow("types 8 and 0x88 passed over")
                << a << QStringList{"1 Songwriter=Writer", "1 Message=Msg"} << QList<quint32>{4000, 4000};
        }
        {
            TArea a = base;
            // Items are written in the order 1, 0x81, 2, 0x82 and so on, each with its own text,
            // so two kinds that were swapped would show.
            for (int type = 1; type <= 7; ++type) {
                a.Tracks[0].Items << TItem{quint8(type), "t" + QByteArray::number(type)};
                a.Tracks[0].Items << TItem{quint8(0x80 | type), "p" + QByteArray::number(type)};
            }
            QTest::newRow("all fourteen kinds")
                << a
                << QStringList{"0 Title=t1",      "0 TitlePhonetic=p1",    "0 Performer=t2", "0 PerformerPhonetic=p2",
                               "0 Songwriter=t3", "0 SongwriterPhonetic=p3", "0 Composer=t4", "0 ComposerPhonetic=p4",
                               "0 Arranger=t5",   "0 ArrangerPhonetic=p5", "0 Message=t6",   "0 MessagePhonetic=p6",
                               "0 ExtraMessage=t7", "0 ExtraMessagePhonetic=p7"}
                << QList<quint32>{4000, 4000};
        }
        {
            TArea a = base;
            // Zero bytes after a text must be taken neither for an item nor for the end of the
            // block. The empty performer item must not hide the second one of the same type, whose
            // text "B" is expected.
            a.Tracks[0].Items = {TItem{1, "A", 9}, TItem{2, "", 0}, TItem{2, "B", 0}};
            QTest::newRow("zero bytes between items, an empty item")
                << a << QStringList{"0 Title=A", "0 Performer=B"} << QList<quint32>{4000, 4000};
        }
        {
            // Track 0's block at 2044: count 5, one item whose text runs to
            // the end of the table (the texts are its last sector).
            TArea a = base;
            a.Trl1 = a.Trl2 = false;
            a.Tracks[0].Items = {TItem{1, "x"}};
            // 07 FC is 2044, so the four bytes with the count end exactly at 2048 and the first of
            // the five items would begin outside the table.
            a.Patches = {{SectorSize + 8, QByteArray("\x07\xFC", 2)}, {SectorSize + 2044, QByteArray("\x05\0\0\0", 4)}};
            QTest::newRow("items running past the loaded bytes") << a << QStringList{} << noLengths;
            // 07 F8 is 2040: four bytes of count, the type, the byte 0x20 and "ab" make eight and
            // end at 2048 without a NUL. The literal is split before "ab" because a and b are hex
            // digits and would otherwise be read as part of \x20.
            a.Patches = {{SectorSize + 8, QByteArray("\x07\xF8", 2)},
                         {SectorSize + 2040, QByteArray("\x05\0\0\0\x01\x20" "ab", 8)}};
            QTest::newRow("item text without NUL at the end") << a << QStringList{} << noLengths;
            // The offset 65,535 lies far outside a table of two sectors, so it has to be checked
            // before the block is read.
            a.Patches = {{SectorSize + 8, QByteArray("\xFF\xFF", 2)}};
            QTest::newRow("block offset beyond the table") << a << QStringList{} << noLengths;
        }
        {
            TArea a = base;
            // The walk has to move on by two sectors here to land on the track texts, and from
            // there on the two track lists.
            a.Igl = true;
            a.Tracks[0].Items = {TItem{1, "After IGL"}};
            QTest::newRow("SACD_IGL takes two sectors")
                << a << QStringList{"0 Title=After IGL"} << QList<quint32>{4000, 4000};
        }
        {
            TArea a = base;
            a.Tracks[0].Items = {TItem{1, "Only"}};
            a.LengthField = 2;   // header and texts; the track lists lie outside
            QTest::newRow("walk bounded by the length field") << a << QStringList{"0 Title=Only"} << noLengths;
        }
        {
            TArea a = base;
            a.Tracks[0].Items = {TItem{1, "Unread"}};
            // Overwrites the signature of the texts sector. The track lists behind it are intact,
            // yet no lengths are expected: the walk ends at an unknown sector and does not look
            // for a known one further on.
            a.Patches = {{SectorSize, QByteArray("SACDXXXX")}};
            QTest::newRow("unknown sector ends the walk") << a << QStringList{} << noLengths;
        }
        {
            // A second texts sector after the track lists is passed over.
            TArea a = base;
            a.Tracks[0].Items = {TItem{1, "First"}};
            TArea other = base;
            other.Tracks[0].Items = {TItem{1, "Second"}};
            // Header, texts and two track lists make four sectors, so the second texts sector is
            // the fifth. Without this length it would lie outside the walk and the row would prove
            // nothing.
            a.LengthField = 5;
            a.Patches = {{4 * SectorSize, TrackTextSector(other)}};
            QTest::newRow("only the first SACDTTxt")
                << a << QStringList{"0 Title=First"} << QList<quint32>{4000, 4000};
        }
    }
    void areaTable()
    {
        QFETCH(TArea, area);
        QFETCH(QStringList, expectedTexts);
        QFETCH(QList<quint32>, expectedLengths);
        auto parsed = std::make_unique<TSISOArea>();
        // The parser works on bytes already placed in TOC, so these rows need neither a file nor
        // the master tables.
        parsed->TOC = AreaTable(area);
        QString error;
        QVERIFY(SISOGetAreaTOC(parsed.get(), error));
        QVERIFY(parsed->Valid);
        QVERIFY(error.isEmpty());
        QCOMPARE(parsed->ChannelNumber, 2);
        // The count holds even for rows in which no track list is read.
        QCOMPARE(parsed->TrackCount, int(area.Tracks.size()));
        QCOMPARE(TrackTexts(*parsed), expectedTexts);
        QList<quint32> lengths;
        // Slots with zero are left out, so an empty expected list means that no slot at all was
        // given a length.
        for (int t = 0; t < TSISOArea::MaxTracks; ++t)
            if (parsed->TrackLength[t] != 0)
                lengths << parsed->TrackLength[t];
        QCOMPARE(lengths, expectedLengths);
    }

    // Starts from a good table with one track and damages one thing at a time, so that each row
    // has a single reason to fail.
    void areaTableFailures_data()
    {
        QTest::addColumn<QByteArray>("toc");
        QTest::addColumn<QString>("expectedError");
        TArea area;
        area.Tracks = {TTrack{}};
        const QByteArray good = AreaTable(area);
        QTest::newRow("empty") << QByteArray() << QStringLiteral(" ISO wrong area TOC ID.");
        QTest::newRow("signature only") << good.left(8) << QStringLiteral(" ISO wrong area TOC ID.");
        // One byte less than a sector gives the text about a wrong ID although the signature is
        // right: a table without its whole first sector is treated like one that is not there.
        QTest::newRow("first sector short") << good.left(2047) << QStringLiteral(" ISO wrong area TOC ID.");
        QByteArray v = good;
        // The version follows the eight signature bytes: major number at 8, minor number at 9. The
        // rows keep their own copies, so the array can be changed again for the next one.
        v[8] = 1;
        v[9] = 21;
        QTest::newRow("version 1.21") << v << QStringLiteral(" ISO unsupported version area TOC (1.21).");
        v[8] = 2;
        v[9] = 0;
        QTest::newRow("version 2.0") << v << QStringLiteral(" ISO unsupported version area TOC (2.0).");
    }
    void areaTableFailures()
    {
        QFETCH(QByteArray, toc);
        QFETCH(QString, expectedError);
        auto parsed = std::make_unique<TSISOArea>();
        parsed->TOC = toc;
        // Set beforehand to prove that a failure resets the flag.
        parsed->Valid = true;
        // SISOGetAreaTOC() appends to the error, unlike GetSISOImgInfo(), which clears it first.
        // This lets the messages of two areas stand side by side.
        QString error = QStringLiteral("before.");
        QVERIFY(!SISOGetAreaTOC(parsed.get(), error));
        QVERIFY(!parsed->Valid);
        QCOMPARE(error, QStringLiteral("before.") + expectedError);
    }

    void decodeByCharset_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<qlonglong>("offset");
        QTest::addColumn<int>("charset");
        QTest::addColumn<QString>("expected");

        // The length is given because the literal starts with NUL bytes, at which the constructor
        // would otherwise stop. The text begins at offset 2 and ends at the NUL in the last byte.
        const QByteArray cafe("\0\0Caf\xe9\0", 7);
        QTest::newRow("1 Latin-1") << cafe << 2LL << 1 << QStringLiteral("Café");
        QTest::newRow("2 Latin-1") << cafe << 2LL << 2 << QStringLiteral("Café");
        QTest::newRow("7 Latin-1") << cafe << 2LL << 7 << QStringLiteral("Café");
        QTest::newRow("0 none") << cafe << 2LL << 0 << QString();
        QTest::newRow("3 Shift-JIS") << QByteArray::fromHex("93fa967b82cc89cc00") << 0LL << 3 << QStringLiteral("日本の歌");
        QTest::newRow("4 EUC-KR") << QByteArray::fromHex("c7d1b1b900") << 0LL << 4 << QStringLiteral("한국");
        QTest::newRow("5 GB2312") << QByteArray::fromHex("d6d0b9fa00") << 0LL << 5 << QStringLiteral("中国");
        QTest::newRow("6 Big5") << QByteArray::fromHex("a4a4a4e5bcd0c34400") << 0LL << 6 << QStringLiteral("中文標題");

        // These rows fix the limits within a sector: a text must start before byte 2048, but its
        // NUL may lie at 2048 itself. From 2047 that leaves one character, from 2040 eight.
        QByteArray sector(4096, 'X');
        sector[2048] = '\0';
        QTest::newRow("offset 2048") << sector << 2048LL << 1 << QString();
        QTest::newRow("offset 2047, NUL at 2048") << sector << 2047LL << 1 << QStringLiteral("X");
        QTest::newRow("ends at byte 2048") << sector << 2040LL << 1 << QStringLiteral("XXXXXXXX");
        // Moves the NUL one byte on. The text from 2040 would now have nine characters, and the
        // result is expected to be empty, not the first eight.
        sector[2048] = 'X';
        sector[2049] = '\0';
        QTest::newRow("runs past byte 2048") << sector << 2040LL << 1 << QString();
        // With three bytes loaded, the end of the buffer is the limit that counts, well before
        // byte 2048.
        QTest::newRow("no NUL in the loaded bytes") << QByteArray("abc") << 0LL << 1 << QString();
        QTest::newRow("offset at the end of the loaded bytes") << QByteArray("abc", 3) << 3LL << 1 << QString();
        QTest::newRow("negative offset") << QByteArray("abc\0", 4) << -1LL << 1 << QString();
    }
    void decodeByCharset()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(qlonglong, offset);
        QFETCH(int, charset);
        QFETCH(QString, expected);
        // The size passed below is that of this copy, so AddressSanitizer reports a decoder that
        // ignores it.
        const auto exact = ExactCopy(buffer);
        QCOMPARE(DecodeByCharset(exact.get(), offset, charset, buffer.size()), expected);
    }

    // The four codecs the character sets name are there on Debian (Qt's
    // compatibility module, built with ICU).
    void codecsResolve()
    {
        // codecForName() returns null for a name it does not know. Checked apart from the
        // decoding, so that an absent codec is not mistaken for a wrong result in the rows above.
        for (const char* name : {"Shift-JIS", "EUC-KR", "GB2312", "Big5"})
            QVERIFY2(QTextCodec::codecForName(name), name);
    }

    // The records cross queued connections.
    void recordsAreMetaTypes()
    {
        // Has to come before the lookups, which find a type by name only once it is registered.
        RegisterSISOImgMetaTypes();
        for (const char* name : {"TMasterTxt", "TSISOImgTrack", "TSISOImgArea", "TSISOImgInfo", "TTrackTxt", "TSISOArea"})
            QVERIFY2(QMetaType::fromName(name).isValid(), name);
        TSISOImgInfo info = Described({StereoTracks()});
        const QVariant v = QVariant::fromValue(info);
        QCOMPARE(Describe(v.value<TSISOImgInfo>()), Describe(info));
    }

    // Damaged tables never crash the reader nor make it read outside what it
    // loaded (AddressSanitizer), and what it returns stays in range.
    void mutatedTables()
    {
        TImage image = Disc();
        image.Multi = MultiArea();
        // Adds the two-sector SACD_IGL to the walk, so that its handling is mutated as well.
        image.Stereo->Igl = true;
        // One image, mutated in place and restored after each round.
        QByteArray bytes = ImageBytes(image);
        // The two arrays share their data until the first write to bytes, which gives bytes a copy
        // of its own; base keeps the undamaged image.
        const QByteArray base = bytes;
        // The sectors the tables consist of: master region and both areas.
        QList<QPair<qint64, qint64>> tables = {{MasterStart, 10 * SectorSize}};
        // Each entry is a start byte and a length in bytes. An edit picks an entry first and a
        // sector within it second, so short tables are hit as often as long ones.
        for (const TArea& a : {*image.Stereo, *image.Multi})
            tables.append({qint64(a.FirstSector) * SectorSize, AreaTable(a).size()});
        // Values at the edges of the checks, such as the unknown item type 8 and the rejected
        // minor version 21, and the extremes of a signed and an unsigned byte.
        const char interesting[] = {0, 1, 2, 6, 7, 8, 20, 21, char(0x7F), char(0x80), char(0xFF)};
        // The fixed seed gives the same edits in each run, so a failure can be repeated.
        QRandomGenerator random(20261214);
        int described = 0;
        for (int round = 0; round < 600; ++round) {
            const int edits = 1 + random.bounded(10);
            QList<qint64> edited;
            for (int e = 0; e < edits; ++e) {
                const auto& table = tables[random.bounded(int(tables.size()))];
                // Mostly the first bytes of a sector: the headers that steer
                // the walk.
                const int sector = random.bounded(int(table.second / SectorSize));
                // One edit in three may fall anywhere in the sector; the others stay within its
                // first 128 bytes.
                const int within = random.bounded(3) == 0 ? random.bounded(int(SectorSize)) : random.bounded(128);
                const qint64 at = table.first + qint64(sector) * SectorSize + within;
                edited << at;
                bytes[at] =
                    random.bounded(2) ? char(random.bounded(256)) : interesting[random.bounded(int(sizeof interesting))];
            }
            // The overload that takes a device reads the image from memory, so the 600 rounds
            // write no files.
            QBuffer device(&bytes);
            QVERIFY(device.open(QIODevice::ReadOnly));
            TSISOImgInfo info;
            QString error;
            if (GetSISOImgInfo(info, error, device))
                ++described;
            // The bounds are checked whatever the reader returned, because a failed call can leave
            // a partly filled description.
            QVERIFY(info.MasterTexts.size() <= 8);
            QVERIFY(info.Areas.size() <= 2);
            for (const TSISOImgArea& area : info.Areas) {
                QVERIFY(area.ChannelNumber >= 0 && area.ChannelNumber <= 255);
                QVERIFY(area.Tracks.size() <= TSISOArea::MaxTracks);
                for (int t = 0; t < area.Tracks.size(); ++t) {
                    // Numbers have to run from 1 without a gap, however the tables are damaged.
                    QCOMPARE(area.Tracks[t].TrackNumber, t + 1);
                    QVERIFY(area.Tracks[t].Minutes <= 255 && area.Tracks[t].Frames <= 255);
                }
            }
            // An edit may hit the same byte twice. Since the old value is taken from base and not
            // from a note of what was overwritten, the order of restoring does not matter.
            for (qint64 at : edited)
                bytes[at] = base[at];
        }
        // The loop exercises the reader past its first checks.
        QVERIFY2(described > 50, qPrintable(QString::number(described)));
    }

    // 65,535 sectors said, about one there: nothing larger than the file is
    // allocated (AddressSanitizer's allocation limit of this test), and the
    // area is empty.
    void hugeAreaLengthInSmallFile()
    {
        TImage image = Disc();
        image.Stereo->FirstSector = 1020;
        image.Stereo->LengthField = 65535;
        // Sector 1030 lies inside the range the first area claims, and this area claims as much
        // again.
        image.Multi = MultiArea(1030);
        image.Multi->LengthField = 65535;
        const QString path = mDir.filePath(QStringLiteral("huge.iso"));
        QVERIFY(WriteImage(image, path));
        QVERIFY(QFileInfo(path).size() < 3 * 1024 * 1024);
        TSISOImgInfo info;
        QString error;
        QVERIFY(!GetSISOImgInfo(info, error, path));
        // The same message twice, once for each area, joined without a separator because each
        // begins with a blank. With no area left the result is false.
        QCOMPARE(error, QStringLiteral(" ISO wrong area TOC ID. ISO wrong area TOC ID."));
        QVERIFY(info.Areas.isEmpty());
    }

private:
    // Shared by the tests that write images; the directory is deleted together with its contents
    // when the test object is destroyed.
    QTemporaryDir mDir;
};

// Provides a main() with a QCoreApplication, so the test needs no display. The moc file is
// included because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstAppSacdImage)
#include "tst_app_sacd_image.moc"
