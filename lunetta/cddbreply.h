#pragma once

// What the CD metadata tool makes of one CDDB reply: bytes in, a decision
// out, with no transfer, file or output in between, so that canned replies
// and the fuzz harness can drive it. TGeneralControl::onDownloadFinished
// only prints what the decision says and carries it out.
//
// The server speaks CDDB protocol level 6 through "/~cddb/cddb.cgi" (UTF-8
// text; line ends CRLF or LF, both seen in the wild). A sample of each kind:
//
//   disc id (stage 0):        200 Disc ID is 06019002
//   single match (stage 1):   200 rock 06019002 Artist / Album
//   exact list (stage 1):     210 Found exact matches, list follows (until terminating `.')
//                             rock 06019002 Artist / Album
//                             jazz 06019002 Other Artist / Other Album
//                             .
//   entry read (stage 2):     210 rock 06019002 CD database entry follows (until terminating `.')
//                             # xmcd
//                             #
//                             # Track frame offsets:
//                             #       150
//                             #       15150
//                             #
//                             # Disc length: 402 seconds
//                             #
//                             DISCID=06019002
//                             DTITLE=Artist / Album
//                             DYEAR=1999
//                             DGENRE=Rock
//                             TTITLE0=First
//                             TTITLE1=Second
//                             EXTD=
//                             PLAYORDER=
//                             .
//   anything else fails, among them:
//                             202 No match for disc ID 06019002.
//                             211 Found inexact matches, list follows (until terminating `.')
//                             403 Database entry is corrupt
//                             500 Command syntax error
//
// A list and an entry end with the terminating line "." and its line end.
// A body without it was cut short on the way, though the transfer may have
// ended without an error (a chunked or close-delimited body that the server
// cut): a cut list would drop entries without a word, a cut entry would be
// kept as a whole one, so neither is taken.
//
// The disc id and the categories go into the next request's query, so they
// are held to the form the protocol gives them: eight hexadecimal digits,
// and one word of letters, digits, "-" and "_". A reply carrying anything
// else fails as one that no stage expects, before a request is made with it.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TCddbDecision
{
    enum class TAction {
        StoreDiscId,  // stage 0: DiscId is the server's; next the query
        QueueEntries, // stage 1: Entries (possibly none) are to be read in order
        ReadNext,     // stage 2: the reply is the entry asked for; next entry
        SkipEntry,    // stage 2: the entry asked for (or the start of its read
                      // header), cut short: no file; next entry
        Failed,       // the run ends with exit code 1 after Lines
    };

    TAction Action = TAction::Failed;
    // The reply as judged: the bytes up to the first zero byte, as UTF-8,
    // without white space at either end.
    QString Text;
    // Printed after the reply, before the action is carried out; for
    // Failed they are the last lines of the run.
    QStringList Lines;
    QString DiscId;      // StoreDiscId
    QStringList Entries; // QueueEntries: "200 " + category + " " + disc id + " " + title
};

// `stage` is 0, 1 or 2 (the request under way); `discId` and `category` are
// those of the run so far (empty before they are known).
TCddbDecision DecideCddbReply(int stage, const QByteArray& content, const QString& discId, const QString& category);

// The category of an entry line: the text between "200 " and the blank
// before the disc id, or, when the line lacks the disc id, everything after
// "200 ".
QString CddbEntryCategory(const QString& entry, const QString& discId);

// Whether `bytes` end with the terminating line: a line feed, ".", and the
// line end CRLF or LF. Nothing may follow it.
bool EndsWithCddbTerminator(const QByteArray& bytes);

bool IsCddbDiscId(const QString& text);
bool IsCddbCategory(const QString& text);

// "210 " + category + " " + disc id + " CD database entry follows (until
// terminating `.')": how an entry read must begin.
QString CddbReadHeader(const QString& category, const QString& discId);
