#pragma once

// A CDDB server at protocol level 6 for the responder's scripts: the disc id
// answer that computes the id from request 1 as the protocol defines it,
// and the replies a test serves to the query and the reads (exact lists and
// entries in xmcd form, built from the disc they describe).

#include "httpresponder.h"
#include "lunettatest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace lunettatest {

// A disc as request 1 describes it: track offsets and the lead-out offset,
// in frames from the start of the disc (the 150 of the lead-in included).
struct TCddbDisc
{
    QList<int> Offsets;
    int LeadOut = 0;

    int Seconds() const { return LeadOut / 75; }
};

// The CDDB disc id: the digit sums of every track's start in whole
// seconds, modulo 255, in the top byte; the playing time in seconds from
// the first track to the end of the disc in the middle two; the track count
// in the lowest.
inline QString CddbDiscId(const QList<int>& offsets, int seconds)
{
    int sum = 0;
    for (int offset : offsets)
        for (int s = offset / 75; s > 0; s /= 10)
            sum += s % 10;
    const int playing = seconds - (offsets.isEmpty() ? 0 : offsets.first() / 75);
    const quint32 id = (quint32(sum % 0xff) << 24) | (quint32(playing) << 8) | quint32(offsets.size());
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

inline QString CddbDiscId(const TCddbDisc& disc)
{
    return CddbDiscId(disc.Offsets, disc.Seconds());
}

// A body that only the end of the connection ends.
inline httptest::TExchange CloseDelimited(const QByteArray& body)
{
    return httptest::TExchange::Ok(body, httptest::TExchange::TFraming::CloseDelimited);
}

// The answer to request 1, computed from what the request says; a request
// that is not a disc id request of the right form gets "500 Command syntax
// error".
inline httptest::TExchange DiscIdAnswer(const QByteArray& lineEnd = "\r\n",
                                        httptest::TExchange::TFraming framing =
                                            httptest::TExchange::TFraming::ContentLength)
{
    return httptest::TExchange::FromRequest([lineEnd, framing](const httptest::TRecordedRequest& request) {
        const TDiscIdRequest sent = ParseDiscIdTarget(QString::fromUtf8(request.Target));
        const QByteArray text = sent.Ok && sent.Hello == Hello()
                                    ? "200 Disc ID is " + CddbDiscId(sent.Offsets, sent.Seconds).toUtf8()
                                    : QByteArray("500 Command syntax error");
        return httptest::TExchange::Ok(text + lineEnd, framing);
    });
}

// One database entry.
struct TCddbAlbum
{
    QString Category;
    QString Artist;
    QString Title;
    QString Year;
    QString Genre;
    QStringList Tracks;
};

inline QByteArray ReadHeader(const QString& category, const QString& discId)
{
    return "210 " + category.toUtf8() + ' ' + discId.toUtf8()
           + " CD database entry follows (until terminating `.')";
}

// The reply to "cddb read": the read header, the entry in xmcd form with the
// disc's frame offsets and length, the terminating ".".
inline QByteArray XmcdEntry(const TCddbDisc& disc, const TCddbAlbum& album, const QByteArray& lineEnd = "\r\n")
{
    const QString id = CddbDiscId(disc);
    QList<QByteArray> lines{ReadHeader(album.Category, id), "# xmcd", "#", "# Track frame offsets:"};
    for (int offset : disc.Offsets)
        lines << "#\t" + QByteArray::number(offset);
    lines << "#" << "# Disc length: " + QByteArray::number(disc.Seconds()) + " seconds" << "#"
          << "# Revision: 0" << "# Submitted via: tst_lunetta 1.0" << "#"
          << "DISCID=" + id.toUtf8() << "DTITLE=" + album.Artist.toUtf8() + " / " + album.Title.toUtf8()
          << "DYEAR=" + album.Year.toUtf8() << "DGENRE=" + album.Genre.toUtf8();
    for (int i = 0; i < album.Tracks.size(); ++i)
        lines << "TTITLE" + QByteArray::number(i) + '=' + album.Tracks.at(i).toUtf8();
    lines << "EXTD=";
    for (int i = 0; i < album.Tracks.size(); ++i)
        lines << "EXTT" + QByteArray::number(i) + '=';
    lines << "PLAYORDER=" << ".";
    QByteArray body;
    for (const QByteArray& line : lines)
        body += line + lineEnd;
    return body;
}

inline QByteArray ListHeader()
{
    return "210 Found exact matches, list follows (until terminating `.')";
}

// The reply to "cddb query" with several exact matches.
inline QByteArray ExactList(const TCddbDisc& disc, const QList<TCddbAlbum>& albums,
                            const QByteArray& lineEnd = "\r\n")
{
    QByteArray body = ListHeader() + lineEnd;
    for (const TCddbAlbum& album : albums)
        body += album.Category.toUtf8() + ' ' + CddbDiscId(disc).toUtf8() + ' ' + album.Artist.toUtf8() + " / "
                + album.Title.toUtf8() + lineEnd;
    return body + '.' + lineEnd;
}

// The request targets of the query and of an entry read.
inline QString QueryTarget(const TCddbDisc& disc)
{
    QString target = QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+query+") + CddbDiscId(disc) + QLatin1Char('+')
                     + QString::number(disc.Offsets.size());
    for (int offset : disc.Offsets)
        target += QLatin1Char('+') + QString::number(offset);
    return target + QLatin1Char('+') + QString::number(disc.Seconds()) + QStringLiteral("&hello=") + Hello()
           + QStringLiteral("&proto=6");
}

inline QString ReadTarget(const TCddbDisc& disc, const QString& category)
{
    return QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+read+") + category + QLatin1Char('+') + CddbDiscId(disc)
           + QStringLiteral("&hello=") + Hello() + QStringLiteral("&proto=6");
}

} // namespace lunettatest
