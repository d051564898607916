#pragma once

// TDownloadFile fetches one file by HTTP GET and reports progress, errors and
// the outcome through signals. One class serves two users:
// - the window and the updater: TDownloadFile(manager, parent) on the
//   process-wide manager, which it does not own; several workers may share
//   it, and each acts only on its own reply;
// - the CD metadata tool: TDownloadFile(parent), with a manager of its own;
//   it also hands the whole reply body to its caller, and refuses bodies over
//   ToolBodyLimit.
//
// The worker, its manager and its replies belong to the thread that created
// the worker, and every slot runs there. The thread itself does no network
// work: while a transfer is under way it only waits in 200 ms event loops,
// reading mRunning and mFinished (atomic) that the creating thread writes.
//
// Use: Destroy(), then Create(params), for every download; a worker whose
// transfer has finished refuses Create until it is reset by Destroy.
//
// A download succeeds when the final reply finished without a network error,
// with an HTTP status of 2xx, with a body of exactly its own Content-Length
// (when it announced one, as one number or that number repeated), without a
// content coding, without a transfer coding other than chunked named once
// and, when TParams::Sha256 is set, with that
// SHA-256. Only then is the target file replaced, through QSaveFile: on any
// failure an older file of that name stays as it was and no temporary file
// is left. Every refused reply is explained by ErrorAppear before its
// DownloadFinished, and Refusal() tells which rule refused it.
//
// Redirects are followed here, one request and one reply per response, not
// by the manager: after a redirect Qt may end a body cut short without an
// error, and may keep the Content-Length of the redirect's own page, so only
// a reply of its own can be judged by its length. A 301, 302, 303, 305, 307
// or 308 with a Location is followed (a relative one resolved against the
// address that gave it) up to MaxRedirects times; a move from https to http
// or to another scheme is refused, with the code the manager gives for it.
//
// Every request asks for the body as it is ("Accept-Encoding: identity") and
// goes over HTTP/1.1, as replycheck.h says why; a reply that comes coded all
// the same (a content coding, a transfer coding other than chunked, chunked
// twice) is refused, after the length rule, so a cut one is refused for its
// length. A Content-Length that is no length (replycheck.h) is refused,
// whole or cut, before the length rule.
//
// After the status line of a 2xx, a close or reset by the server that the
// network layer reports as an error cut the body short: it is refused for its
// length, whether or not one was announced. Where the network layer reports
// no error (a body without a length, ended by the close), the worker cannot
// tell, and keeps it.
//
// Every request carries a transfer timeout (30 s without a byte); the
// environment variable TARNWELL_NET_TIMEOUT_MS, read at every request, sets
// it for tests.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

class QNetworkAccessManager;

class TDownloadFile : public QThread
{
    Q_OBJECT

public:
    struct TParams
    {
        QString URL;      // the address, as text
        QString FileName; // receives the body; empty in the tool's variant = body signal only
        QString Sha256;   // expected digest of the body in hex; empty = no check
    };

    // The tool's variant never holds more than this in memory (CDDB entries
    // are a few KB); a larger body aborts the transfer as an error.
    static constexpr qint64 ToolBodyLimit = 4 * 1024 * 1024;
    // Redirects followed for one download, as many as the manager allows.
    static constexpr int MaxRedirects = 50;

    // Which rule refused the last transfer. Network covers what the network
    // layer refused (no connection, an error status, SSL, a redirect not
    // followed); a reply that came with a 2xx status and whose body the
    // server's close then cut short is a Length refusal, though Qt reports
    // the close as a network error. Encoding: the body came with a content
    // coding other than identity, or a transfer coding other than chunked
    // once, which were not asked for. Framing: its Content-Length was no
    // length, so the network layer could not tell where the body ends.
    enum class TRefusal { None, Network, Status, Length, TooLarge, Checksum, Encoding, Framing };
    Q_ENUM(TRefusal)

    // The window's variant: `manager` is shared and must outlive the worker.
    TDownloadFile(QNetworkAccessManager* manager, QObject* parent);
    // A manager alone would bind to the tool's constructor as its parent.
    explicit TDownloadFile(QNetworkAccessManager* manager) = delete;
    // The tool's variant, with a manager of its own (no parent, destroyed
    // with the worker).
    explicit TDownloadFile(QObject* parent = nullptr);
    ~TDownloadFile() override;

    // Starts one GET. False while a transfer is under way or has finished
    // without Destroy, and in the window's variant when the manager gives no
    // reply; the outcome comes later through the signals.
    bool Create(TParams& params);
    // Ends the current transfer, finished or not: the waiting thread is
    // joined and the reply disconnected, aborted and deleted, so nothing of
    // it reaches anyone afterwards. Always true.
    bool Destroy();
    // Stops the waiting thread and waits for it.
    void intTerminate();
    // Runs a local event loop for `ms` milliseconds.
    void Sleep(int ms);

    // The manager the worker sends through (the shared one, or its own).
    QNetworkAccessManager* NetworkManager() const { return mNetworkManager; }
    bool IsToolVariant() const { return mOwnManager != nullptr; }
    // Set before the ErrorAppear that explains a refusal; None while a
    // transfer runs and after a success.
    TRefusal Refusal() const { return mRefusal; }

signals:
    // Success: the body is in DownloadedFileName; otherwise the name is empty.
    void DownloadFinished(bool Success, QString DownloadedFileName);
    // The tool's variant only, just before the signal above: the whole body
    // of a transfer that succeeded (whether or not a file was written), an
    // empty array after a failed one.
    void DownloadFinished(bool Success, QByteArray Content);
    void DownloadProgress(qint64 Recieved, qint64 Total);
    // Sent before the failed DownloadFinished it explains.
    void ErrorAppear(QString Error);
    // The window's variant only: a redirect about to be followed.
    void sigRedirected(const QUrl& url);

public slots:
    void onDownloadFinished(QNetworkReply* pReply);
    void onDownloadProgress(qint64 received, qint64 total);
    void onError(QNetworkReply::NetworkError NetworkError);
    void onSslErrors(QList<QSslError> SSLErrors);
    // The tool's variant: aborts a body over ToolBodyLimit (held or announced).
    void onReadyRead();

protected:
    void run() override;

private:
    // Issues one GET of `url` as the current reply (null when the manager
    // gives none) and connects it.
    void Get(const QUrl& url);
    // Follows the redirect to `target` that `reply` answered with, or
    // refuses it; false when the transfer ended there.
    bool FollowRedirect(QNetworkReply* reply, const QUrl& target);
    // Ends the transfer: saves the body when it was judged whole, then the
    // finished signals.
    void Complete(bool transferred, const QByteArray& body);
    // Records the kind and sends the reason.
    void Refuse(TRefusal kind, const QString& reason);
    // True when the finished reply passes the success rule above (the
    // checksum included); otherwise emits ErrorAppear with the reason, unless
    // it was reported already (a network error, a body over the limit).
    bool JudgeReply(QNetworkReply* reply, const QByteArray& body);
    // Replaces FileName with body; false, with any older file untouched,
    // when it cannot.
    bool SaveBody(const QByteArray& body) const;
    void AbortOverLimit();
    QString ErrorSuffix() const;

    TParams mParams;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mFinished{false};
    // The tool's own manager; null in the window's variant.
    std::unique_ptr<QNetworkAccessManager> mOwnManager;
    QNetworkAccessManager* mNetworkManager = nullptr;
    QNetworkRequest mRequest;
    QNetworkReply* mReply = nullptr;
    qint64 mReceived = 0;
    qint64 mTotal = 0;
    // The tool's variant aborted the current reply for its size.
    bool mOverLimit = false;
    // Redirects followed by the current download.
    int mRedirects = 0;
    TRefusal mRefusal = TRefusal::None;
};
