#pragma once

// THttpResponder: a scripted HTTP/1.1 server on 127.0.0.1 (a free port) for
// network tests, plain or TLS.
//
// A script is a list of exchanges. Every request that arrives, on any
// connection, takes the next exchange of the script and is answered as it
// says (an exchange bound to a target answers by request instead, below): status line, headers, body pieces with pauses, framed by
// Content-Length, chunked or by closing the connection; or the connection is
// cut early, or the request gets no answer at all, or the port refuses
// connections. A request that finds the script used up gets a "500
// Unscripted request" answer. Connections stay open between exchanges
// (keep-alive) unless an exchange closes them.
//
// An exchange with a Target answers the request for that target (as sent)
// whenever it comes, before or after the others. A client may send a request
// again on a new connection (Qt's does when a body without length ends with
// the connection); such a repeat of a target whose bound exchange was taken
// is answered alike and recorded with Repeat set, so a test counts it once.
// Requests for other targets take the unbound exchanges in script order.
//
// The server runs in a thread of its own, so a test may block (waiting for a
// child process, a judge, a worker) while it serves. Every request line and
// header is recorded; the accessors and Start/Stop are called from the
// thread that owns the responder, and its signals arrive there.
//
// Example: a redirect, then the file in two pieces 100 ms apart.
//   THttpResponder server;
//   server.Start({TExchange::Redirect(301, "/file"),
//                 TExchange::Pieces({{"abc", 0}, {"def", 100}})});
//   ... GET server.Url("/old") ...
//   server.Requests().at(1).Target == "/file"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>

namespace httptest {

struct TRecordedRequest;

// Bytes sent after a pause of DelayMs.
struct TBodyPiece
{
    QByteArray Bytes;
    int DelayMs = 0;
};

using THeaderList = QList<QPair<QByteArray, QByteArray>>;

struct TExchange
{
    enum class TKind {
        Reply,  // answer as below
        Silent, // read the request and never answer; the connection stays open
        Refuse, // first in a script: nothing listens on the port; later: stop
                // listening and drop the connection without an answer (with
                // Reset: reset it)
        HangUp, // read the request and close the connection without an
                // answer (with Reset: reset it); the port stays open
    };
    enum class TFraming {
        ContentLength,  // "Content-Length: " AnnouncedLength (or the body's size)
        Chunked,        // one chunk per non-empty piece, then the last chunk
        CloseDelimited, // no length; "Connection: close" and the connection closes after the body
    };

    TKind Kind = TKind::Reply;
    int Status = 200;
    QByteArray Reason;       // empty: the usual phrase of Status
    THeaderList Headers;     // sent after the framing header, as given
    int HeadDelayMs = 0;     // pause before the status line
    QList<TBodyPiece> Body;
    TFraming Framing = TFraming::ContentLength;
    qint64 AnnouncedLength = -1; // ContentLength framing: the size announced; -1 = the body's size
    bool CloseAfter = false;     // close the connection once the body is out
    // Where the exchange closes the connection, it resets it instead (RST,
    // no FIN), once what was written has gone to the system.
    bool Reset = false;
    // Chunked framing: the last piece's chunk is announced whole, but only
    // its first CutChunkAt bytes are sent; no last chunk follows and the
    // connection closes (or resets). -1: the body ends as framed.
    int CutChunkAt = -1;
    // Chunked framing: the Transfer-Encoding header's value (empty:
    // "chunked"), for a server that applies codings of its own before the
    // chunking ("gzip, chunked", or "chunked, chunked" over pieces of
    // ChunkFramed bytes); the pieces are sent as they are.
    QByteArray TransferCodings;
    QByteArray Target;           // when set: answers the requests for this target (see above)
    // Chunked framing: after the pieces, the last piece goes out again and
    // again, as the client takes it (at most 1 MiB waits in the socket), and
    // the body never ends; the connection stays until the client closes it.
    bool Endless = false;
    // When set, the exchange is made from the request as it arrives (in the
    // responder's thread) and the fields above are not used.
    std::function<TExchange(const TRecordedRequest&)> Answer;

    // The body as served, pieces joined.
    QByteArray BodyBytes() const;

    static TExchange Ok(const QByteArray& body, TFraming framing = TFraming::ContentLength);
    static TExchange Pieces(const QList<TBodyPiece>& pieces, TFraming framing = TFraming::ContentLength);
    static TExchange WithStatus(int status, const QByteArray& body = QByteArray());
    static TExchange Redirect(int status, const QByteArray& location);
    // Announces `announced` bytes, sends `sent` (fewer) and closes.
    static TExchange CloseEarly(const QByteArray& sent, qint64 announced);
    // Chunked: `pieces` as chunks, the last one cut after `keep` of its
    // bytes, then the connection closes (or resets, see Reset).
    static TExchange CutMidChunk(const QList<TBodyPiece>& pieces, int keep);
    // This exchange with its close made a reset.
    TExchange Resetting() const;
    static TExchange Silent();
    static TExchange Refuse();
    static TExchange HangUp();
    static TExchange FromRequest(std::function<TExchange(const TRecordedRequest&)> answer);
    // A chunked body of `piece` repeated without end (see Endless).
    static TExchange EndlessChunks(const QByteArray& piece);
    // This exchange bound to the requests for `target`.
    TExchange For(const QByteArray& target) const;
};

using TScript = QList<TExchange>;

// `bytes` as chunked framing sends them: chunks of at most `chunkSize` bytes,
// then the last chunk. Sent as the pieces of a chunked exchange, they make a
// body chunked twice.
QByteArray ChunkFramed(const QByteArray& bytes, int chunkSize);

struct TRecordedRequest
{
    int Connection = -1; // which connection it came on, counted from 0 in order of acceptance
    QByteArray Line;     // the request line without its line end
    QByteArray Method;
    QByteArray Target;   // as sent, percent-encoding kept
    QByteArray Version;
    THeaderList Headers; // in order, names and values as sent (values trimmed)
    bool Repeat = false; // a target whose bound exchange was already taken: the client asked again

    // Values of the header `name` (case-insensitive), in order.
    QList<QByteArray> Values(const QByteArray& name) const;
};

class THttpResponder : public QObject
{
    Q_OBJECT

public:
    explicit THttpResponder(QObject* parent = nullptr);
    ~THttpResponder() override;

    // Listens on 127.0.0.1 at a free port and serves `script`; false when it
    // cannot listen. A responder serves one script; Stop before the next.
    bool Start(const TScript& script);
    // The same over TLS with the server's certificate and key in `tls`.
    bool StartTls(const TScript& script, const QSslConfiguration& tls);
    // Closes the port and every connection; the records stay.
    void Stop();

    quint16 Port() const;
    // "http://127.0.0.1:<port>" (or https) followed by `path`, as text that
    // QUrl and curl take unchanged.
    QString UrlText(const QString& path = QStringLiteral("/")) const;
    QUrl Url(const QString& path = QStringLiteral("/")) const;

    QList<TRecordedRequest> Requests() const;
    int RequestCount() const;
    // Connections accepted (after the TLS handshake, for TLS).
    int Connections() const;
    // Connections the client closed (not the ones an exchange closed).
    int PeerClosedConnections() const;
    // TLS handshakes that did not complete (the client refused our certificate).
    int FailedHandshakes() const;
    // Exchanges of the script that no request has taken yet.
    int ExchangesLeft() const;
    // Bytes of endless bodies (chunk framing included) the sockets have
    // handed to the system so far.
    qint64 EndlessBytesWritten() const;

signals:
    void RequestReceived();
    void PeerClosed();

private:
    friend class TResponderServer;
    bool StartServer(const TScript& script, const QSslConfiguration* tls);

    struct TShared
    {
        mutable QMutex Mutex;
        TScript Script;
        QList<QPair<QByteArray, TExchange>> Answered;   // bound exchanges taken, by target
        QList<TRecordedRequest> Requests;
        int Connections = 0;
        int PeerClosed = 0;
        int FailedHandshakes = 0;
        qint64 EndlessBytesWritten = 0;
    };
    std::shared_ptr<TShared> mShared;
    QThread mThread;
    class TResponderServer* mServer = nullptr;
    quint16 mPort = 0;
    bool mTls = false;
};

// Makes a self-signed certificate and key with `openssl req` in `folder` and
// fills `server` for StartTls. `commonName` names the subject; `ipAddress`,
// when not empty, goes into subjectAltName so that clients asking for that
// address accept the name. The certificate (for a client's CA list, or
// curl's --cacert) is written to *certificatePath. False, with the reason in
// *error, when openssl fails.
bool MakeSelfSignedTls(const QString& folder, const QString& commonName, const QString& ipAddress,
                       QSslConfiguration* server, QString* certificatePath, QString* error);

} // namespace httptest
