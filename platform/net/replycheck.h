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
// but chunked (no TE header is sent, so chunked is the only one a server may
// use, and Qt decodes no other).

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
    enum class TFault { None, Length, Encoding };
    TFault Fault = TFault::None;
    QString Reason;

    explicit operator bool() const { return Fault != TFault::None; }
};

// The status line of a 2xx came, then the network layer ended the reply with
// `error`: a close or reset by the server (RemoteHostClosedError) cut the
// body short after `received` bytes, a Length fault. Anything else (no 2xx
// status, another error) is no verdict of the body's: None.
TVerdict CutShort(const QNetworkReply& reply, QNetworkReply::NetworkError error, qint64 received);

// A reply that ended without an error, holding `received` bytes: its length
// first (a compressed body cut short is refused for its length), then its
// content and transfer codings.
TVerdict JudgeBody(const QNetworkReply& reply, qint64 received);

// The codings a header value lists other than `allowed` (in any case, with
// or without parameters): the value as sent, trimmed, when it lists any;
// empty when it lists none. Qt joins repeated headers with commas.
QByteArray OtherCodings(const QByteArray& codings, const QByteArray& allowed);

} // namespace replycheck
