#pragma once

// The checks that every download of the program makes of an HTTP reply, shared
// by the download worker and the artwork label, so that both ask alike and
// judge a body by the same rules.
//
// A download asks for the body as it is ("Accept-Encoding: identity") over
// HTTP/1.1. Left to itself, Qt asks for compression, decodes the reply and
// drops its Content-Length, and a compressed stream that the server's close
// cut short may then pass as whole; asked for nothing, Qt decodes nothing, so
// the length is the body's own. Over HTTP/2, which Qt speaks to any https
// server that offers it, a server or proxy ends one body early with a stream
// reset, which Qt reports as a network error named after the reset's code
// (InternalServerError, ProtocolFailure, ...); over HTTP/1.1 the only way to
// end a body early is to close or reset the connection, which Qt reports as
// RemoteHostClosedError, so CutShort below knows every such end.
//
// A body then passes when it has exactly its own Content-Length (when it
// announced one), comes without a content coding and with no transfer coding
// but chunked, named once (no TE header is sent, so chunked is the only one a
// server may use; Qt decodes no other, and takes any list that names it as
// chunked once, so a body chunked twice would keep one layer of framing).
//
// A Content-Length that is no length frames no body: Qt then reads the body
// up to the server's close and reports no length at all, so a body cut short
// would pass. It is refused whole or cut (Framing), except the same number
// repeated as a list ("42, 42", as a sender may send it and as Qt joins two
// header lines), which counts as that number.

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

class QNetworkRequest;

namespace replycheck {

// Sets on `request` what every download asks (see above).
void AskForBodyAsItIs(QNetworkRequest& request);

// What is wrong with a reply's body: None, or the rule it fails and its
// reason, which names no address.
struct TVerdict
{
    // Framing: the Content-Length is no length.
    enum class TFault { None, Length, Encoding, Framing };
    TFault Fault = TFault::None;
    QString Reason;

    explicit operator bool() const { return Fault != TFault::None; }
};

// The status line of a 2xx came, then the network layer ended the reply with
// `error`: a close or reset by the server (RemoteHostClosedError) cut the
// body short after `received` bytes, a Length fault (Framing when its
// Content-Length is no length). Anything else (no 2xx status, another error)
// is no verdict of the body's: None.
TVerdict CutShort(const QNetworkReply& reply, QNetworkReply::NetworkError error, qint64 received);

// A reply that ended without an error, holding `received` bytes: its
// Content-Length and length first (a compressed body cut short is refused
// for its length), then its content and transfer codings.
TVerdict JudgeBody(const QNetworkReply& reply, qint64 received);

// How often a header value may name the coding it allows.
enum class TTimes { Any, Once };

// The codings a header value lists other than `allowed` (in any case, with
// or without parameters), or `allowed` named more than once when `times` is
// Once: the value as sent, trimmed, when it does; empty when it does not.
// Qt joins repeated headers with commas; empty list items are no coding.
QByteArray OtherCodings(const QByteArray& codings, const QByteArray& allowed, TTimes times);

// The length a Content-Length value announces: one decimal number (digits
// only, within qint64), or that number repeated as a comma-separated list;
// -1 for anything else (no digits, a sign, other characters, an empty item,
// two different numbers).
qint64 AnnouncedLength(const QByteArray& value);

} // namespace replycheck
