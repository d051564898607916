/*
 * Downloads one URL into memory, checks the whole reply, and only then writes the file and
 * reports. Create resets the state, sends the request through Get and starts a thread that merely
 * waits; the network signals do the work. onDownloadFinished either follows a redirect with
 * another Get or has the body judged, and Complete saves it and emits the result. Failures pass
 * through Refuse, which records the kind and emits the text. Destroy ends a download and has to be
 * called before the object can be used for the next one.
 */
#include "platform/net/tdownloadfile.h"

#include "platform/net/replacefile.h"
#include "platform/net/replycheck.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QVariant>

namespace {

const char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)";

// Read at every request: tests shorten the 30 s of silence after which a
// transfer fails, and lengthen it again where a loaded machine may be slow
// to shake hands.
int TransferTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TARNWELL_NET_TIMEOUT_MS", &ok);
    // Unset, unreadable, zero and negative values all give Qt's default; 5000 gives 5 s.
    return ok && ms > 0 ? ms : int(QNetworkRequest::DefaultTransferTimeoutConstant);
}

QString CodeText(QNetworkReply::NetworkError error)
{
    // The number is that of Qt's enum: HostNotFoundError gives "Network error code (3)".
    return QStringLiteral("Network error code (") + QString::number(int(error)) + QLatin1Char(')');
}

int HttpStatus(const QNetworkReply* reply)
{
    // A reply without a status gives 0, which matches no redirect code.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Where a redirect that the manager would follow points, resolved against
// the address that answered; empty for any other reply.
QUrl RedirectTarget(const QNetworkReply* reply)
{
    switch (HttpStatus(reply)) {
    case 301: case 302: case 303: case 305: case 307: case 308:
        break;
    // Other 3xx codes, 304 for one, are not followed and later fail the status check in
    // JudgeReply.
    default:
        return QUrl();
    }
    const QByteArray location = reply->rawHeader("Location");
    if (location.isEmpty())
        return QUrl();
    // A relative Location works too: ../f.bin answered from /a/b/c leads to /a/f.bin.
    return reply->url().resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
}

TDownloadFile::TRefusal RefusalFor(replycheck::TVerdict::TFault fault)
{
    switch (fault) {
    case replycheck::TVerdict::TFault::None: return TDownloadFile::TRefusal::None;
    case replycheck::TVerdict::TFault::Length: return TDownloadFile::TRefusal::Length;
    case replycheck::TVerdict::TFault::Encoding: return TDownloadFile::TRefusal::Encoding;
    case replycheck::TVerdict::TFault::Framing: return TDownloadFile::TRefusal::Framing;
    }
    return TDownloadFile::TRefusal::None;
}

} // namespace

// The manager is only borrowed and has to outlive the download, since Destroy still disconnects
// from it.
TDownloadFile::TDownloadFile(QNetworkAccessManager* manager, QObject* parent)
    : QThread(parent), mNetworkManager(manager)
{
}

TDownloadFile::TDownloadFile(QObject* parent)
    : QThread(parent), mOwnManager(std::make_unique<QNetworkAccessManager>()), mNetworkManager(mOwnManager.get())
{
}

TDownloadFile::~TDownloadFile()
{
    Destroy();
    // A thread that Create started while mRunning was still clear (the
    // tool's order) has ended at once, but must be joined all the same.
    mFinished = true;
    // Qt aborts the program when a QThread object is destroyed while its thread runs.
    wait();
}

bool TDownloadFile::Create(TParams& params)
{
    // Complete does not clear mRunning, so a finished download blocks the next Create until
    // Destroy has run.
    if (mRunning)
        return false;
    mParams = params;
    mFinished = false;
    mOverLimit = false;
    mRedirects = 0;
    mRefusal = TRefusal::None;
    // The connection to the manager outlasts a single reply; UniqueConnection keeps a repeated
    // Create from having each finish delivered twice.
    connect(mNetworkManager, &QNetworkAccessManager::finished, this, &TDownloadFile::onDownloadFinished,
            Qt::UniqueConnection);

    const QByteArray urlBytes = IsToolVariant() ? mParams.URL.toUtf8() : mParams.URL.toLocal8Bit();
    // fromEncoded keeps the percent escapes already in the text, so a%20b does not turn into
    // a%2520b.
    Get(QUrl::fromEncoded(urlBytes, QUrl::TolerantMode));
    if (!mReply && !IsToolVariant())
        return false;

    if (IsToolVariant()) {
        start(QThread::InheritPriority);
        mRunning = true;
    } else {
        // Set before the start, because run returns at once when it finds mRunning clear.
        mRunning = true;
        start(QThread::InheritPriority);
    }
    return true;
}

void TDownloadFile::Get(const QUrl& url)
{
    // Serves the first request and each redirect alike; callers learn of a failure from a null
    // mReply.
    mRequest = QNetworkRequest(url);
    mRequest.setRawHeader("User-Agent", kUserAgent);
    replycheck::AskForBodyAsItIs(mRequest);
    mRequest.setTransferTimeout(TransferTimeoutMs());
    // Redirects then arrive as ordinary finished replies, which lets FollowRedirect count and
    // check them.
    mRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    mReply = mNetworkManager->get(mRequest);
    if (!mReply)
        return;
    connect(mReply, &QNetworkReply::downloadProgress, this, &TDownloadFile::onDownloadProgress);
    connect(mReply, &QNetworkReply::sslErrors, this, &TDownloadFile::onSslErrors);
    // Only this variant limits the size of the body, so only it watches the headers and data as
    // they arrive.
    if (IsToolVariant()) {
        connect(mReply, &QNetworkReply::metaDataChanged, this, &TDownloadFile::onReadyRead);
        connect(mReply, &QNetworkReply::readyRead, this, &TDownloadFile::onReadyRead);
    }
    connect(mReply, &QNetworkReply::errorOccurred, this, &TDownloadFile::onError);
}

bool TDownloadFile::Destroy()
{
    if (!mRunning)
        return true;
    mRunning = false;
    mFinished = true;
    // The thread looks at mFinished about every 200 ms, so this can block for that long.
    wait();
    disconnect(mNetworkManager, nullptr, this, nullptr);
    if (mReply) {
        // Disconnected first: the abort emits finished and errorOccurred,
        // which belong to nobody now.
        QNetworkReply* reply = mReply;
        mReply = nullptr;
        reply->disconnect(this);
        if (reply->error() == QNetworkReply::NoError)
            reply->abort();
        // Deleted later, not here, because Destroy may be called from a slot that one of the
        // reply's own signals has reached.
        reply->deleteLater();
    }
    return true;
}

void TDownloadFile::intTerminate()
{
    // Ends the waiting thread only: mRunning and the reply stay as they are, so a transfer under
    // way can still complete.
    mFinished = true;
    wait();
}

void TDownloadFile::Sleep(int ms)
{
    // The nested loop keeps delivering events, so other slots of the calling thread can run during
    // the pause.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TDownloadFile::run()
{
    if (!mRunning || mFinished)
        return;
    // No transfer happens here; the short slices exist so that a change of mFinished is noticed.
    while (!mFinished) {
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QString TDownloadFile::ErrorSuffix() const
{
    return IsToolVariant() ? QString() : QStringLiteral(" for ") + mParams.URL;
}

void TDownloadFile::onDownloadProgress(qint64 received, qint64 total)
{
    // A redirect's own page is no part of the file.
    if (const auto* reply = qobject_cast<const QNetworkReply*>(sender()); reply && !RedirectTarget(reply).isEmpty())
        return;
    mReceived = received;
    // Qt gives -1 as the total when the size is unknown.
    mTotal = total;
    emit DownloadProgress(received, total);
}

void TDownloadFile::onReadyRead()
{
    // Progress reports come at most every 100 ms, so the size is checked
    // on every arrival, and the announced size as soon as it is known.
    if (!mReply || mOverLimit)
        return;
    const QVariant announced = mReply->header(QNetworkRequest::ContentLengthHeader);
    // The body stays unread until the end, so bytesAvailable is all that has come so far. A body
    // of exactly ToolBodyLimit bytes passes.
    if (mReply->bytesAvailable() > ToolBodyLimit || (announced.isValid() && announced.toLongLong() > ToolBodyLimit))
        AbortOverLimit();
}

void TDownloadFile::AbortOverLimit()
{
    // Set before the abort, because onError recognizes the cancellation by it and onReadyRead then
    // stops checking.
    mOverLimit = true;
    Refuse(TRefusal::TooLarge, QStringLiteral("Reply larger than %1 bytes").arg(ToolBodyLimit));
    // The abort ends the reply through onError (silent for this cause) and
    // onDownloadFinished (a failure).
    mReply->abort();
}

void TDownloadFile::onError(QNetworkReply::NetworkError NetworkError)
{
    if (!IsToolVariant() && !mRunning)
        return;
    // Reporting the cancellation would overwrite TooLarge with a network error.
    if (mOverLimit && NetworkError == QNetworkReply::OperationCanceledError)
        return;
    const auto* reply = qobject_cast<const QNetworkReply*>(sender());
    // Nothing has read the body yet, so what the reply holds is what came.
    const replycheck::TVerdict cut =
        reply ? replycheck::CutShort(*reply, NetworkError, reply->bytesAvailable()) : replycheck::TVerdict();
    // A 2xx reply that announced 1000 bytes and was closed after 400 is refused as Length, not as
    // Network.
    if (cut)
        Refuse(RefusalFor(cut.Fault), cut.Reason + ErrorSuffix());
    else
        Refuse(TRefusal::Network, CodeText(NetworkError) + ErrorSuffix());
}

void TDownloadFile::onSslErrors(QList<QSslError> SSLErrors)
{
    if (!IsToolVariant() && !mRunning)
        return;
    QString joined;
    for (const QSslError& error : SSLErrors) {
        if (!joined.isEmpty())
            joined += QStringLiteral("; ");
        joined += error.errorString();
    }
    // The errors are reported, not ignored. Unless ignoreSslErrors is called, Qt goes on to fail
    // the request, and onError reports that as well.
    Refuse(TRefusal::Network,
           (IsToolVariant() ? QStringLiteral("Network error(s) (") : QStringLiteral("Network error(s) SSL (")) + joined
               + QLatin1Char(')'));
}

void TDownloadFile::Refuse(TRefusal kind, const QString& reason)
{
    // Stored before the signal, so a listener can already read the kind; a later refusal replaces
    // an earlier one.
    mRefusal = kind;
    emit ErrorAppear(reason);
}

bool TDownloadFile::JudgeReply(QNetworkReply* reply, const QByteArray& body)
{
    // Both were reported as they happened (onError, AbortOverLimit).
    if (reply->error() != QNetworkReply::NoError || mOverLimit)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Replies of other schemes, file for instance, carry no HTTP status and are refused here.
    if (!status.isValid()) {
        Refuse(TRefusal::Status, QStringLiteral("No HTTP status") + ErrorSuffix());
        return false;
    }
    if (status.toInt() < 200 || status.toInt() > 299) {
        Refuse(TRefusal::Status, QStringLiteral("HTTP status (") + QString::number(status.toInt()) + QLatin1Char(')')
                                     + ErrorSuffix());
        return false;
    }
    // This reply answered one request (redirects are followed here), so the
    // length it announced is its own.
    if (const replycheck::TVerdict verdict = replycheck::JudgeBody(*reply, body.size())) {
        Refuse(RefusalFor(verdict.Fault), verdict.Reason + ErrorSuffix());
        return false;
    }
    // Covers a body that was complete before onReadyRead saw the excess.
    if (IsToolVariant() && body.size() > ToolBodyLimit) {
        Refuse(TRefusal::TooLarge, QStringLiteral("Reply larger than %1 bytes").arg(ToolBodyLimit));
        return false;
    }
    // An empty Sha256 skips this test; otherwise the hex digits are compared in either case.
    if (!mParams.Sha256.isEmpty()) {
        const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
        if (QString::fromLatin1(digest).compare(mParams.Sha256, Qt::CaseInsensitive) != 0) {
            Refuse(TRefusal::Checksum, QStringLiteral("Checksum mismatch (") + mParams.URL + QLatin1Char(')'));
            return false;
        }
    }
    return true;
}

bool TDownloadFile::SaveBody(const QByteArray& body) const
{
    // Without a file name nothing is written and the result is false, though the body can still
    // reach listeners through Complete.
    return !mParams.FileName.isEmpty() && ReplaceFileWith(mParams.FileName, body);
}

void TDownloadFile::onDownloadFinished(QNetworkReply* pReply)
{
    // The manager announces the replies of all its users, so any but the current one is passed
    // over.
    if (!mRunning || pReply != mReply)
        return;
    // Let go of first, so that a Destroy called by a listener does not abort this reply;
    // deleteLater keeps it readable until control returns to the event loop.
    mReply = nullptr;
    pReply->disconnect(this);
    pReply->deleteLater();

    if (pReply->error() == QNetworkReply::NoError && !mOverLimit) {
        const QUrl target = RedirectTarget(pReply);
        if (!target.isEmpty()) {
            if (!FollowRedirect(pReply, target))
                Complete(false, QByteArray());
            return;
        }
    }
    // A failed reply's partial bytes are dropped, and JudgeReply turns it down by its error.
    const QByteArray body = pReply->error() == QNetworkReply::NoError ? pReply->readAll() : QByteArray();
    Complete(JudgeReply(pReply, body), body);
}

bool TDownloadFile::FollowRedirect(QNetworkReply* reply, const QUrl& target)
{
    // The manager's own codes for the redirects it would refuse.
    QNetworkReply::NetworkError refusal = QNetworkReply::NoError;
    const QString from = reply->url().scheme();
    const QString to = target.scheme();
    // The count runs over the whole download, as only Create resets it: were MaxRedirects 3, the
    // fourth redirect would be refused. Going from http to https is allowed, the way back is not.
    if (++mRedirects > MaxRedirects)
        refusal = QNetworkReply::TooManyRedirectsError;
    else if (to != QLatin1String("http") && to != QLatin1String("https"))
        refusal = QNetworkReply::ProtocolUnknownError;
    else if (from == QLatin1String("https") && to == QLatin1String("http"))
        refusal = QNetworkReply::InsecureRedirectError;
    if (refusal != QNetworkReply::NoError) {
        Refuse(TRefusal::Network, CodeText(refusal) + ErrorSuffix());
        return false;
    }
    if (!IsToolVariant())
        emit sigRedirected(target);
    // Get puts the new reply into mReply, which onDownloadFinished had cleared; the body of the
    // redirect page is never read.
    Get(target);
    if (!mReply) {
        Refuse(TRefusal::Network, CodeText(QNetworkReply::UnknownNetworkError) + ErrorSuffix());
        return false;
    }
    return true;
}

void TDownloadFile::Complete(bool transferred, const QByteArray& body)
{
    const bool saved = transferred && SaveBody(body);
    // A listener to the first signal may start the next download.
    const QString fileName = saved ? mParams.FileName : QString();
    // Set before the signals: a listener may start the next download, and setting it afterwards
    // would end that one's thread.
    mFinished = true;
    // The body is passed on even when saving failed, and is empty when the reply was refused; the
    // signal with the file name follows.
    if (IsToolVariant())
        emit DownloadFinished(saved, transferred ? body : QByteArray());
    emit DownloadFinished(saved, fileName);
}
