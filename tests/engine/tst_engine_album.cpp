// The CD database album record: value semantics, reset and track order.
#include "engine/records/tdomainalbumdata.h"

#include <QTest>

namespace {

// Fills only the two tags these tests look at; the rest stay as TAudioMetatags constructs them.
TAudioMetatags Track(const QString &number, const QString &title)
{
    TAudioMetatags t;
    t.TrackNumber = number;
    t.Title = title;
    return t;
}

} // namespace

// QTest runs the private slots as tests in declaration order. sortTracks_data() is no test itself:
// it fills the table whose rows sortTracks() is run through.
class TstEngineAlbum : public QObject
{
    Q_OBJECT

private slots:
    void copyKeepsItsOwnTracks()
    {
        TDomainAlbumData album;
        album.Album = QStringLiteral("Album");
        album.DiscId = QStringLiteral("940aac0d");
        album.ParentFolder = QStringLiteral("/Volumes/CD");
        album.Tracks = {Track(QStringLiteral("1/2"), QStringLiteral("One")),
                        Track(QStringLiteral("2/2"), QStringLiteral("Two"))};
        TDomainAlbumData copy;
        copy.Copy(album);
        // The source is changed only after the copy was taken, so a copy that still referred to
        // the source's tracks would show "Changed" or a size of 1.
        album.Tracks[0].Title = QStringLiteral("Changed");
        album.Tracks.removeLast();
        album.Album = QStringLiteral("Other");
        QCOMPARE(copy.Tracks.size(), 2);
        QCOMPARE(copy.Tracks[0].Title, QStringLiteral("One"));
        QCOMPARE(copy.Album, QStringLiteral("Album"));
        QCOMPARE(copy.DiscId, QStringLiteral("940aac0d"));
        QCOMPARE(copy.ParentFolder, QStringLiteral("/Volumes/CD"));

        // The round trip through QVariant needs the type to be known to Qt's meta-type system, and
        // the list must survive it.
        const QVariant v = QVariant::fromValue(copy);
        QCOMPARE(v.value<TDomainAlbumData>().Tracks.size(), 2);
    }

    void sortTracks_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("sorted");
        // As text the order would be 1, 10, 2.
        QTest::newRow("numeric, not textual") << QStringList{"10", "2", "1"} << QStringList{"1", "2", "10"};
        // The part before the slash decides, and the leading blank of " 1/12" is ignored for the
        // order but kept in the value.
        QTest::newRow("number/total") << QStringList{"3/12", "12/12", " 1/12"}
                                      << QStringList{" 1/12", "3/12", "12/12"};
        // "x" and "" have no number and keep their input order behind the numbered tracks.
        QTest::newRow("unnumbered last") << QStringList{"x", "2", "", "1"} << QStringList{"1", "2", "x", ""};
        QTest::newRow("empty list") << QStringList{} << QStringList{};
    }

    void sortTracks()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, sorted);
        TDomainAlbumData album;
        for (const QString &n : numbers)
            album.Tracks.append(Track(n, n));
        album.SortTracks();
        QStringList got;
        for (const TAudioMetatags &t : album.Tracks)
            got.append(t.TrackNumber);
        QCOMPARE(got, sorted);
    }

    void resetEmptiesEverything()
    {
        // Each field gets a non-empty value first, so a field that Reset() forgets shows up below.
        TDomainAlbumData album;
        album.Album = QStringLiteral("A");
        album.Catalog = QStringLiteral("C");
        album.Year = QStringLiteral("1999");
        album.Performer = QStringLiteral("P");
        album.DiscId = QStringLiteral("D");
        album.Genre = QStringLiteral("G");
        album.ParentFolder = QStringLiteral("/cd");
        album.WrongData = true;
        album.Tracks.append(Track(QStringLiteral("1"), QStringLiteral("t")));
        album.Reset();
        QVERIFY(album.Album.isEmpty() && album.Catalog.isEmpty() && album.Year.isEmpty());
        QVERIFY(album.Performer.isEmpty() && album.DiscId.isEmpty() && album.Genre.isEmpty());
        QVERIFY(album.ParentFolder.isEmpty());
        QVERIFY(!album.WrongData);
        QVERIFY(album.Tracks.isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstEngineAlbum)
#include "tst_engine_album.moc"
