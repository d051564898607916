/*
 * A scripted HTTP/1.1 server for tests, listening on the loopback address in a thread of its own.
 * Each complete request picks one TExchange from the shared script, which ResponseSteps turns into
 * a list of timed writes that RunSteps plays on the socket. The script, the recorded requests and
 * the counters sit in TShared behind its mutex, so the owner's accessors can read them while the
 * server thread works; signals reach the owner through queued calls. StartServer creates the
 * server object and moves it to the thread, and Stop tears down sockets there before it ends the
 * thread. MakeSelfSignedTls makes the certificate for the TLS variant with the openssl command.
 */
#include "httpresponder.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QProcess>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>

namespace httptest {

namespace {

// A request head larger than this is not HTTP from a test client.
const int kMaxHeadBytes = 64 * 1024;

// Used only when the exchange names no reason itself. A status not listed still gives a
// well-formed line, for example "HTTP/1.1 418 Status".
QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// One chunk of a chunked body (none for no bytes: an empty chunk is the last).
QByteArray Chunk(const QByteArray& bytes)
{
    // The size line is hexadecimal: 26 bytes are sent as "1a", CRLF, the bytes, CRLF.
    return bytes.isEmpty() ? QByteArray() : QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

const char kLastChunk[] = "0\r\n\r\n";

// One write of a response: after DelayMs, send Bytes, then close (or reset)
// when asked.
struct TStep
{
    int DelayMs = 0;
    QByteArray Bytes;
    bool Close = false;
    // Read only when Close is set; a step without Close ignores it.
    bool Reset = false;
};

// The head is the first step and each body piece gets a step of its own, so every piece keeps its
// delay. The last chunk and the close follow as further steps when the exchange calls for them.
QList<TStep> ResponseSteps(const TExchange& exchange)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(exchange.Status) + ' '
                      + (exchange.Reason.isEmpty() ? ReasonPhrase(exchange.Status) : exchange.Reason) + "\r\n";
    switch (exchange.Framing) {
    case TExchange::TFraming::ContentLength:
        // A length of zero or more replaces the true body size, so the header can promise more
        // than is sent: 3 body bytes with AnnouncedLength 10 leave the client waiting for 7.
        head += "Content-Length: "
                + QByteArray::number(exchange.AnnouncedLength >= 0 ? exchange.AnnouncedLength
                                                                    : qint64(exchange.BodyBytes().size()))
                + "\r\n";
        break;
    case TExchange::TFraming::Chunked:
        // TransferCodings changes only the header value; the body is still framed as chunks below.
        head += "Transfer-Encoding: " + (exchange.TransferCodings.isEmpty() ? QByteArray("chunked")
                                                                            : exchange.TransferCodings)
                + "\r\n";
        break;
    case TExchange::TFraming::CloseDelimited:
        head += "Connection: close\r\n";
        break;
    }
    for (const auto& header : exchange.Headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";

    const bool chunked = exchange.Framing == TExchange::TFraming::Chunked;
    const bool cut = chunked && exchange.CutChunkAt >= 0;
    QList<TStep> steps{{exchange.HeadDelayMs, head}};
    for (int i = 0; i < exchange.Body.size(); ++i) {
        const TBodyPiece& piece = exchange.Body.at(i);
        if (!chunked || piece.Bytes.isEmpty()) {
            // An empty chunk would end the body: in chunked framing an
            // empty piece is a pause only.
            steps.append({piece.DelayMs, chunked ? QByteArray() : piece.Bytes});
            continue;
        }
        // The cut chunk announces its full size but stops early: a last piece of 10 bytes with
        // CutChunkAt 4 sends "a", CRLF and 4 bytes, without the closing CRLF. Earlier pieces stay
        // whole.
        steps.append({piece.DelayMs, cut && i == exchange.Body.size() - 1
                                         ? QByteArray::number(piece.Bytes.size(), 16) + "\r\n"
                                               + piece.Bytes.left(exchange.CutChunkAt)
                                         : Chunk(piece.Bytes)});
    }
    // An endless body must not be terminated, since RunSteps goes on repeating its last chunk, and
    // a cut body has to look broken off.
    if (chunked && !exchange.Endless && !cut)
        steps.append({0, kLastChunk});
    // With close-delimited framing the close is what marks the end of the body. A cut closes too,
    // whatever CloseAfter says, or the client would wait for the rest of the chunk.
    if (exchange.CloseAfter || cut || exchange.Framing == TExchange::TFraming::CloseDelimited)
        steps.append({0, QByteArray(), true, exchange.Reset});
    return steps;
}

} // namespace

// Gives a complete chunked body as plain bytes: 10 bytes with chunkSize 4 become chunks of 4, 4
// and 2 and then the last chunk. Empty input gives the last chunk alone. chunkSize must be above
// zero, because the loop advances by it.
QByteArray ChunkFramed(const QByteArray& bytes, int chunkSize)
{
    QByteArray framed;
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
        framed += Chunk(bytes.mid(at, chunkSize));
    return framed + kLastChunk;
}

// Joins the pieces without delays or chunk framing; ResponseSteps takes the Content-Length from
// it.
QByteArray TExchange::BodyBytes() const
{
    QByteArray all;
    for (const TBodyPiece& piece : Body)
        all += piece.Bytes;
    return all;
}

TExchange TExchange::Ok(const QByteArray& body, TFraming framing)
{
    return Pieces({{body, 0}}, framing);
}

TExchange TExchange::Pieces(const QList<TBodyPiece>& pieces, TFraming framing)
{
    TExchange exchange;
    exchange.Body = pieces;
    exchange.Framing = framing;
    return exchange;
}

TExchange TExchange::WithStatus(int status, const QByteArray& body)
{
    TExchange exchange = Ok(body);
    exchange.Status = status;
    return exchange;
}

// The location goes into the header exactly as given, so a test can send relative or malformed
// targets.
TExchange TExchange::Redirect(int status, const QByteArray& location)
{
    TExchange exchange = WithStatus(status);
    exchange.Headers.append(qMakePair(QByteArray("Location"), location));
    return exchange;
}

// For a truncated download `announced` has to exceed the size of `sent`; the close then comes
// before the promised length is reached.
TExchange TExchange::CloseEarly(const QByteArray& sent, qint64 announced)
{
    TExchange exchange = Ok(sent);
    exchange.AnnouncedLength = announced;
    exchange.CloseAfter = true;
    return exchange;
}

// `keep` counts bytes of the last piece only. CloseAfter need not be set, since a cut closes the
// connection by itself.
TExchange TExchange::CutMidChunk(const QList<TBodyPiece>& pieces, int keep)
{
    TExchange exchange = Pieces(pieces, TFraming::Chunked);
    exchange.CutChunkAt = keep;
    return exchange;
}

// Returns a changed copy. The flag matters only where the server ends the connection: after a
// closing response, or for HangUp and Refuse.
TExchange TExchange::Resetting() const
{
    TExchange exchange = *this;
    exchange.Reset = true;
    return exchange;
}

// The request is read and recorded but gets no answer. The connection stays busy, so further
// requests on it are not parsed either.
TExchange TExchange::Silent()
{
    TExchange exchange;
    exchange.Kind = TKind::Silent;
    return exchange;
}

// As the first entry of a script it makes StartServer close the port before any client comes.
// Further down, the request that draws it closes the listener and its own connection.
TExchange TExchange::Refuse()
{
    TExchange exchange;
    exchange.Kind = TKind::Refuse;
    return exchange;
}

TExchange TExchange::HangUp()
{
    TExchange exchange;
    exchange.Kind = TKind::HangUp;
    return exchange;
}

// `answer` runs in the responder's thread, so state it shares with the test needs its own
// synchronisation. The exchange it returns is used as it is: an Answer set in that one is not
// called.
TExchange TExchange::FromRequest(std::function<TExchange(const TRecordedRequest&)> answer)
{
    TExchange exchange;
    exchange.Answer = std::move(answer);
    return exchange;
}

// The piece must not be empty, because an empty chunk cannot be repeated. It is sent once as a
// normal step and then over and over by FeedEndless.
TExchange TExchange::EndlessChunks(const QByteArray& piece)
{
    TExchange exchange = Pieces({{piece, 0}}, TFraming::Chunked);
    exchange.Endless = true;
    return exchange;
}

// An exchange bound to a target goes before unbound ones for that target, and it is served again
// when the target is requested after its bound exchanges are used up.
TExchange TExchange::For(const QByteArray& target) const
{
    TExchange exchange = *this;
    exchange.Target = target;
    return exchange;
}

// Matches the name without regard to case and keeps duplicates in the order they arrived; the list
// is empty when the header is absent.
QList<QByteArray> TRecordedRequest::Values(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& header : Headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    return values;
}

// Lives in the responder's thread; every member runs there.
class TResponderServer : public QObject
{
public:
    TResponderServer(std::shared_ptr<THttpResponder::TShared> shared, THttpResponder* owner)
        : mShared(std::move(shared)), mOwner(owner)
    {
    }

    // The port listened on (or reserved and closed for a refusing script); 0
    // when nothing could listen.
    quint16 Listen(const QSslConfiguration* tls, bool refuse)
    {
        if (tls) {
            auto* server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            // A failed handshake may report more than one error.
            connect(server, &QSslServer::errorOccurred, this, [this](QSslSocket* socket, QAbstractSocket::SocketError) {
                // The set counts each socket once, so two errors from one handshake still add one
                // failure.
                mFailedSockets.insert(socket);
                QMutexLocker lock(&mShared->Mutex);
                mShared->FailedHandshakes = int(mFailedSockets.size());
            });
            mServer = server;
        } else {
            mServer = new QTcpServer(this);
        }
        // With TLS this signal comes only once the handshake is done, so Accept gets sockets that
        // are ready for plain reads and writes.
        connect(mServer, &QTcpServer::pendingConnectionAvailable, this, &TResponderServer::Accept);
        // Port 0 lets the system choose a free port, so test processes running side by side do not
        // collide.
        if (!mServer->listen(QHostAddress::LocalHost, 0))
            return 0;
        // Read before the close below, since a server that no longer listens reports port 0.
        const quint16 port = mServer->serverPort();
        if (refuse)
            mServer->close();
        return port;
    }

    // Must run in the server's thread, where the sockets live. The listener closes first so that
    // no connection is added during the loop, and the sockets are deleted before the server object
    // that is their parent.
    void Shutdown()
    {
        if (mServer)
            mServer->close();
        for (const auto& conn : std::as_const(mConnections)) {
            conn->ClosingByUs = true;
            // Without this, abort() would run the disconnected handler, which removes the entry
            // from mConnections while the loop walks over it.
            conn->Socket->disconnect(this);
            conn->Socket->abort();
            delete conn->Socket;
        }
        mConnections.clear();
        delete mServer;
        mServer = nullptr;
    }

private:
    // Held by shared pointer, because signal handlers and timers capture it and may still use it
    // after it has left mConnections.
    struct TConnection
    {
        QTcpSocket* Socket = nullptr;
        int Id = 0;
        // Bytes received but not yet consumed: part of a request, or several requests sent back to
        // back.
        QByteArray In;
        // Set while a response is under way, so that answers go out in request order. It is never
        // cleared for a silent or endless exchange.
        bool Busy = false;
        // Tells a close by the server from one by the client, which alone counts as PeerClosed. It
        // also stops parsing and the endless feed.
        bool ClosingByUs = false;
        QByteArray Endless; // the chunk an endless body repeats
    };
    using TConnectionPtr = std::shared_ptr<TConnection>;

    template <typename TSignal>
    void Notify(TSignal signal)
    {
        // The queued call runs in the owner's thread, perhaps after this object is gone, so the
        // lambda captures a copy of the pointer instead of `this`.
        THttpResponder* owner = mOwner;
        QMetaObject::invokeMethod(owner, [owner, signal] { (owner->*signal)(); }, Qt::QueuedConnection);
    }

    void Accept()
    {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = mServer->nextPendingConnection()) {
            auto conn = std::make_shared<TConnection>();
            conn->Socket = socket;
            {
                QMutexLocker lock(&mShared->Mutex);
                conn->Id = mShared->Connections++;
            }
            mConnections.append(conn);
            connect(socket, &QTcpSocket::readyRead, this, [this, conn] {
                conn->In += conn->Socket->readAll();
                TryServe(conn);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, conn] {
                if (!conn->ClosingByUs) {
                    {
                        QMutexLocker lock(&mShared->Mutex);
                        ++mShared->PeerClosed;
                    }
                    Notify(&THttpResponder::PeerClosed);
                }
                mConnections.removeOne(conn);
                // The handler runs inside a signal of this very socket, so the deletion has to
                // wait for the event loop.
                conn->Socket->deleteLater();
            });
            // Bytes that came with the handshake are already waiting.
            if (socket->bytesAvailable() > 0) {
                conn->In += socket->readAll();
                TryServe(conn);
            }
        }
    }

    // Answers every complete request in the buffer, one exchange at a time.
    void TryServe(const TConnectionPtr& conn)
    {
        // Loops because one read may bring several requests. When a response has to wait for a
        // timer, Busy ends the loop and RunSteps calls back here once it is done.
        while (!conn->Busy && !conn->ClosingByUs) {
            const int headEnd = conn->In.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                // The limit applies only while the end of the head is missing; a large body after
                // a complete head is not affected.
                if (conn->In.size() > kMaxHeadBytes)
                    Close(conn);
                return;
            }
            TRecordedRequest request;
            request.Connection = conn->Id;
            // Splitting at the line feed leaves a carriage return on each line, which the trimming
            // below removes.
            const QList<QByteArray> lines = conn->In.left(headEnd).split('\n');
            request.Line = lines.first().trimmed();
            const QList<QByteArray> parts = request.Line.split(' ');
            // value() gives an empty string for a part that is missing, so a malformed request
            // line is still recorded and answered.
            request.Method = parts.value(0);
            request.Target = parts.value(1);
            request.Version = parts.value(2);
            qint64 bodyLength = 0;
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = lines.at(i).left(colon).trimmed();
                const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
                request.Headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    bodyLength = value.toLongLong();
            }
            // The body is not complete yet. Nothing has been removed or recorded, so the next read
            // parses the same head again. With headEnd at 100 and 110 bytes in the buffer, 6 body
            // bytes are there; a Content-Length of 10 waits for 4 more.
            if (conn->In.size() - (headEnd + 4) < bodyLength)
                return;
            conn->In.remove(0, headEnd + 4 + int(bodyLength));

            TExchange exchange;
            bool scripted = false;
            {
                // Choosing the exchange and recording the request happen under one lock, so a
                // reader does not see the script shortened without the matching request.
                QMutexLocker lock(&mShared->Mutex);
                TScript& script = mShared->Script;
                // Order of choice: an exchange bound to this target, then a repeat of a bound one
                // already served, then the first unbound one. With a script of A and B.For("/x"),
                // "/x" gets B, "/x" again gets B marked as Repeat, and "/y" gets A.
                auto bound = std::find_if(script.begin(), script.end(), [&request](const TExchange& e) {
                    return !e.Target.isEmpty() && e.Target == request.Target;
                });
                if (bound != script.end()) {
                    exchange = *bound;
                    script.erase(bound);
                    mShared->Answered.append({request.Target, exchange});
                    scripted = true;
                } else {
                    // Only bound exchanges are kept in Answered, so a repeated request for another
                    // target uses up the next unbound exchange. The earliest match is the one
                    // repeated.
                    for (const auto& [target, answered] : std::as_const(mShared->Answered))
                        if (!scripted && target == request.Target) {
                            exchange = answered;
                            request.Repeat = true;
                            scripted = true;
                        }
                    auto next = std::find_if(script.begin(), script.end(),
                                             [](const TExchange& e) { return e.Target.isEmpty(); });
                    if (!scripted && next != script.end()) {
                        exchange = *next;
                        script.erase(next);
                        scripted = true;
                    }
                }
                mShared->Requests.append(request);
            }
            // Sent after the request is stored and the lock released, so a slot that calls
            // Requests() finds it there.
            Notify(&THttpResponder::RequestReceived);
            if (!scripted) {
                exchange = TExchange::WithStatus(500, "Unscripted request\n");
                exchange.Reason = "Unscripted request";
            } else if (exchange.Answer) {
                // Called without the lock held, so the function may use the responder's accessors,
                // which take the same mutex.
                exchange = exchange.Answer(request);
            }
            conn->Busy = true;
            switch (exchange.Kind) {
            case TExchange::TKind::Silent:
                return;
            case TExchange::TKind::Refuse:
                // Stops new connections only; those already accepted go on.
                mServer->close();
                [[fallthrough]];
            case TExchange::TKind::HangUp:
                if (exchange.Reset)
                    ResetConnection(conn);
                else
                    Close(conn);
                return;
            case TExchange::TKind::Reply:
                // An empty Endless means "not endless" to RunSteps, hence the check that the last
                // piece has bytes.
                if (exchange.Endless && exchange.Framing == TExchange::TFraming::Chunked && !exchange.Body.isEmpty()
                    && !exchange.Body.last().Bytes.isEmpty())
                    conn->Endless = Chunk(exchange.Body.last().Bytes);
                RunSteps(conn, std::make_shared<QList<TStep>>(ResponseSteps(exchange)), 0, false);
                break;
            }
        }
    }

    // Plays the steps until one has a delay, then returns and lets a timer resume at the same
    // index. `waited` keeps that step from being delayed twice and is reset as the loop moves on:
    // a step with DelayMs 50 is met once to start the timer and once more to write.
    void RunSteps(const TConnectionPtr& conn, const std::shared_ptr<QList<TStep>>& steps, int index, bool waited)
    {
        for (; index < steps->size(); ++index, waited = false) {
            const TStep& step = steps->at(index);
            if (step.DelayMs > 0 && !waited) {
                // The socket is the context: a connection gone meanwhile cancels the rest.
                QTimer::singleShot(step.DelayMs, conn->Socket,
                                   [this, conn, steps, index] { RunSteps(conn, steps, index, true); });
                return;
            }
            if (!step.Bytes.isEmpty())
                conn->Socket->write(step.Bytes);
            if (step.Close) {
                if (step.Reset)
                    ResetConnection(conn);
                else
                    Close(conn);
                return;
            }
        }
        if (!conn->Endless.isEmpty()) {
            // The connection stays busy: its body never ends.
            connect(conn->Socket, &QIODevice::bytesWritten, this, [this, conn](qint64 written) {
                {
                    QMutexLocker lock(&mShared->Mutex);
                    mShared->EndlessBytesWritten += written;
                }
                FeedEndless(conn);
            });
            // The first fill has to be made here: if the earlier writes have already gone out, no
            // bytesWritten would come to start the feed.
            FeedEndless(conn);
            return;
        }
        conn->Busy = false;
        // After a delayed step the loop in TryServe has long returned, so requests still in the
        // buffer need this call. Going through the event loop also avoids recursion between the
        // two methods.
        QTimer::singleShot(0, conn->Socket, [this, conn] { TryServe(conn); });
    }

    void FeedEndless(const TConnectionPtr& conn)
    {
        // Stops filling at 1 MiB of unsent data, or the buffer would grow without end against a
        // slow client. Each bytesWritten tops it up again.
        while (!conn->ClosingByUs && conn->Socket->state() == QAbstractSocket::ConnectedState
               && conn->Socket->bytesToWrite() < 1024 * 1024)
            conn->Socket->write(conn->Endless);
    }

    void Close(const TConnectionPtr& conn)
    {
        // Set before the disconnect, because the disconnected handler reads it and may run within
        // that call. disconnectFromHost still sends what has been written.
        conn->ClosingByUs = true;
        conn->Socket->disconnectFromHost();
    }

    // A linger time of zero makes the close a reset. Written bytes go to the
    // system first, so the peer has them before the reset.
    void ResetConnection(const TConnectionPtr& conn)
    {
        conn->ClosingByUs = true;
        // Gives up when a wait of one second makes no progress, so a client that stops reading
        // cannot block the server thread for good.
        while (conn->Socket->bytesToWrite() > 0 && conn->Socket->waitForBytesWritten(1000)) {
        }
        const linger reset{1, 0};
        ::setsockopt(int(conn->Socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        conn->Socket->abort();
    }

    std::shared_ptr<THttpResponder::TShared> mShared;
    // Serves only as the target of queued signals. The owner outlives this object because its
    // destructor calls Stop.
    THttpResponder* mOwner;
    QTcpServer* mServer = nullptr;
    QList<TConnectionPtr> mConnections;
    QSet<QSslSocket*> mFailedSockets;
};

// The shared state exists from construction on, so the accessors work before Start and after Stop.
THttpResponder::THttpResponder(QObject* parent) : QObject(parent), mShared(std::make_shared<TShared>())
{
    mThread.setObjectName(QStringLiteral("THttpResponder"));
}

THttpResponder::~THttpResponder()
{
    // A QThread must not be destroyed while it is running.
    Stop();
}

bool THttpResponder::Start(const TScript& script)
{
    return StartServer(script, nullptr);
}

bool THttpResponder::StartTls(const TScript& script, const QSslConfiguration& tls)
{
    return StartServer(script, &tls);
}

// Returns false when already started or when no port could be opened; in the second case the
// thread runs on, and Stop is needed before another start. Only the script is replaced here, so
// requests and counters of an earlier run remain.
bool THttpResponder::StartServer(const TScript& script, const QSslConfiguration* tls)
{
    if (mServer)
        return false;
    TScript rest = script;
    const bool refuse = !rest.isEmpty() && rest.first().Kind == TExchange::TKind::Refuse;
    // A leading Refuse is carried out by Listen, so it is taken out of the script and does not
    // count in ExchangesLeft.
    if (refuse)
        rest.removeFirst();
    {
        QMutexLocker lock(&mShared->Mutex);
        mShared->Script = rest;
    }
    mTls = tls != nullptr;
    mThread.start();
    // Created without a parent, since Qt does not move an object that has one to another thread.
    mServer = new TResponderServer(mShared, this);
    mServer->moveToThread(&mThread);
    quint16 port = 0;
    // The call blocks until Listen has returned, which is what makes it valid to capture the local
    // port and the caller's TLS pointer by reference.
    QMetaObject::invokeMethod(
        mServer, [&] { port = mServer->Listen(tls, refuse); }, Qt::BlockingQueuedConnection);
    mPort = port;
    return port != 0;
}

void THttpResponder::Stop()
{
    if (!mServer)
        return;
    // Must not be called from the responder's own thread, for example inside an Answer function: a
    // blocking call to the same thread deadlocks.
    QMetaObject::invokeMethod(mServer, [this] { mServer->Shutdown(); }, Qt::BlockingQueuedConnection);
    mThread.quit();
    mThread.wait();
    // Its thread has ended, so nothing of it runs any more.
    delete mServer;
    mServer = nullptr;
}

quint16 THttpResponder::Port() const
{
    return mPort;
}

QString THttpResponder::UrlText(const QString& path) const
{
    // The path is appended as it is, so it has to begin with a slash.
    return (mTls ? QStringLiteral("https") : QStringLiteral("http")) + QStringLiteral("://127.0.0.1:")
           + QString::number(mPort) + path;
}

QUrl THttpResponder::Url(const QString& path) const
{
    return QUrl(UrlText(path));
}

QList<TRecordedRequest> THttpResponder::Requests() const
{
    // The returned list is a snapshot; requests that arrive later do not change it.
    QMutexLocker lock(&mShared->Mutex);
    return mShared->Requests;
}

int THttpResponder::RequestCount() const
{
    QMutexLocker lock(&mShared->Mutex);
    return int(mShared->Requests.size());
}

int THttpResponder::Connections() const
{
    QMutexLocker lock(&mShared->Mutex);
    return mShared->Connections;
}

int THttpResponder::PeerClosedConnections() const
{
    QMutexLocker lock(&mShared->Mutex);
    return mShared->PeerClosed;
}

int THttpResponder::FailedHandshakes() const
{
    QMutexLocker lock(&mShared->Mutex);
    return mShared->FailedHandshakes;
}

qint64 THttpResponder::EndlessBytesWritten() const
{
    QMutexLocker lock(&mShared->Mutex);
    return mShared->EndlessBytesWritten;
}

int THttpResponder::ExchangesLeft() const
{
    QMutexLocker lock(&mShared->Mutex);
    return int(mShared->Script.size());
}

// commonName is used both in the certificate's subject and in the two file names. *server and
// *certificatePath are set only on success, *error only on failure.
bool MakeSelfSignedTls(const QString& folder, const QString& commonName, const QString& ipAddress,
                       QSslConfiguration* server, QString* certificatePath, QString* error)
{
    const QString keyPath = QDir(folder).filePath(commonName + QStringLiteral(".key.pem"));
    const QString certPath = QDir(folder).filePath(commonName + QStringLiteral(".cert.pem"));
    QStringList args{QStringLiteral("req"),     QStringLiteral("-x509"),
                     QStringLiteral("-newkey"), QStringLiteral("ec"),
                     QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                     QStringLiteral("-nodes"),  QStringLiteral("-days"),
                     QStringLiteral("2"),       QStringLiteral("-subj"),
                     QStringLiteral("/CN=") + commonName,
                     QStringLiteral("-keyout"), keyPath,
                     QStringLiteral("-out"),    certPath};
    // Clients that connect by address check it against the alternative names, not the common name.
    if (!ipAddress.isEmpty())
        args << QStringLiteral("-addext") << QStringLiteral("subjectAltName=IP:") + ipAddress;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), args);
    // waitForFinished also returns false when openssl could not be started, so a missing program
    // ends here with its error text.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl req failed: ") + openssl.errorString() + QLatin1Char(' ')
                 + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    QFile keyFile(keyPath);
    QFile certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("openssl wrote no key or certificate");
        return false;
    }
    // The algorithm has to match the "ec" key requested above, or the key loads as null.
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    if (key.isNull() || certificate.isNull()) {
        *error = QStringLiteral("the key or certificate of openssl does not load");
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // The server asks clients for no certificate; how a client checks the server is not affected.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    *server = configuration;
    *certificatePath = certPath;
    return true;
}

} // namespace httptest
