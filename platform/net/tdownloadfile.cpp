#include "platform/net/tdownloadfile.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QTimer>
#include <QVariant>

namespace {

const char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)";

// Read once: tests shorten the 30 s of silence after which a transfer fails.
int TransferTimeoutMs()
{
    static const int timeoutMs = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("TARNWELL_NET_TIMEOUT_MS", &ok);
        return ok && ms > 0 ? ms : int(QNetworkRequest::DefaultTransferTimeoutConstant);
    }();
    return timeoutMs;
}

} // namespace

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
    wait();
}

bool TDownloadFile::Create(TParams& params)
{
    if (mRunning)
        return false;
    mParams = params;
    mFinished = false;
    mOverLimit = false;
    mRedirected = false;
    connect(mNetworkManager, &QNetworkAccessManager::finished, this, &TDownloadFile::onDownloadFinished,
            Qt::UniqueConnection);

    const QByteArray urlBytes = IsToolVariant() ? mParams.URL.toUtf8() : mParams.URL.toLocal8Bit();
    mRequest = QNetworkRequest(QUrl::fromEncoded(urlBytes, QUrl::TolerantMode));
    mRequest.setRawHeader("User-Agent", kUserAgent);
    mRequest.setTransferTimeout(TransferTimeoutMs());

    mReply = mNetworkManager->get(mRequest);
    if (!mReply && !IsToolVariant())
        return false;
    if (mReply) {
        connect(mReply, &QNetworkReply::downloadProgress, this, &TDownloadFile::onDownloadProgress);
        connect(mReply, &QNetworkReply::sslErrors, this, &TDownloadFile::onSslErrors);
        connect(mReply, &QNetworkReply::redirected, this, &TDownloadFile::onRedirected);
        if (IsToolVariant()) {
            connect(mReply, &QNetworkReply::metaDataChanged, this, &TDownloadFile::onReadyRead);
            connect(mReply, &QNetworkReply::readyRead, this, &TDownloadFile::onReadyRead);
        }
        connect(mReply, &QNetworkReply::errorOccurred, this, &TDownloadFile::onError);
    }

    if (IsToolVariant()) {
        start(QThread::InheritPriority);
        mRunning = true;
    } else {
        mRunning = true;
        start(QThread::InheritPriority);
    }
    return true;
}

bool TDownloadFile::Destroy()
{
    if (!mRunning)
        return true;
    mRunning = false;
    mFinished = true;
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
        reply->deleteLater();
    }
    return true;
}

void TDownloadFile::intTerminate()
{
    mFinished = true;
    wait();
}

void TDownloadFile::Sleep(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TDownloadFile::run()
{
    if (!mRunning || mFinished)
        return;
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
    mReceived = received;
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
    if (mReply->bytesAvailable() > ToolBodyLimit || (announced.isValid() && announced.toLongLong() > ToolBodyLimit))
        AbortOverLimit();
}

void TDownloadFile::AbortOverLimit()
{
    mOverLimit = true;
    emit ErrorAppear(QStringLiteral("Reply larger than %1 bytes").arg(ToolBodyLimit));
    // The abort ends the reply through onError (silent for this cause) and
    // onDownloadFinished (a failure).
    mReply->abort();
}

void TDownloadFile::onError(QNetworkReply::NetworkError NetworkError)
{
    if (!IsToolVariant() && !mRunning)
        return;
    if (mOverLimit && NetworkError == QNetworkReply::OperationCanceledError)
        return;
    emit ErrorAppear(QStringLiteral("Network error code (") + QString::number(int(NetworkError)) + QLatin1Char(')')
                     + ErrorSuffix());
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
    emit ErrorAppear((IsToolVariant() ? QStringLiteral("Network error(s) (") : QStringLiteral("Network error(s) SSL ("))
                     + joined + QLatin1Char(')'));
}

void TDownloadFile::onRedirected(const QUrl& url)
{
    mRedirected = true;
    if (!IsToolVariant())
        emit sigRedirected(url);
}

bool TDownloadFile::JudgeReply(QNetworkReply* reply, const QByteArray& body)
{
    // Both were reported as they happened (onError, AbortOverLimit).
    if (reply->error() != QNetworkReply::NoError || mOverLimit)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        emit ErrorAppear(QStringLiteral("No HTTP status") + ErrorSuffix());
        return false;
    }
    if (status.toInt() < 200 || status.toInt() > 299) {
        emit ErrorAppear(QStringLiteral("HTTP status (") + QString::number(status.toInt()) + QLatin1Char(')')
                         + ErrorSuffix());
        return false;
    }
    // Qt drops the header when it decompresses the body, so a length that is
    // still there counts the bytes we hold. After a redirect it may be the
    // redirect's own: Qt keeps the first Content-Length a reply is given,
    // and under load a final 200 with its whole 50000 bytes has come with
    // its 301's 162. The progress total is read from the same header, so
    // neither speaks for the final response; its framing is enforced by the
    // network layer, which ends a body short of it with a network error.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!mRedirected && announced.isValid() && announced.toLongLong() != body.size()) {
        emit ErrorAppear(QStringLiteral("Length mismatch: received %1 of %2 bytes")
                             .arg(body.size())
                             .arg(announced.toLongLong())
                         + ErrorSuffix());
        return false;
    }
    if (IsToolVariant() && body.size() > ToolBodyLimit) {
        emit ErrorAppear(QStringLiteral("Reply larger than %1 bytes").arg(ToolBodyLimit));
        return false;
    }
    if (!mParams.Sha256.isEmpty()) {
        const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
        if (QString::fromLatin1(digest).compare(mParams.Sha256, Qt::CaseInsensitive) != 0) {
            emit ErrorAppear(QStringLiteral("Checksum mismatch (") + mParams.URL + QLatin1Char(')'));
            return false;
        }
    }
    return true;
}

bool TDownloadFile::SaveBody(const QByteArray& body) const
{
    if (mParams.FileName.isEmpty())
        return false;
    // The temporary file beside the target replaces it only on commit; the
    // destructor of an uncommitted QSaveFile removes it.
    QSaveFile file(mParams.FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(body) != body.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TDownloadFile::onDownloadFinished(QNetworkReply* pReply)
{
    if (!mRunning || pReply != mReply)
        return;
    mReply = nullptr;
    pReply->disconnect(this);

    const QByteArray body = pReply->error() == QNetworkReply::NoError ? pReply->readAll() : QByteArray();
    const bool transferred = JudgeReply(pReply, body);
    const bool saved = transferred && SaveBody(body);

    mFinished = true;
    if (IsToolVariant())
        emit DownloadFinished(saved, transferred ? body : QByteArray());
    emit DownloadFinished(saved, saved ? mParams.FileName : QString());
    pReply->deleteLater();
}
