#include "app/metadata/qdraganddroplabel.h"
#include "app/metadata/thirtytwobit.h"
#include "platform/net/replycheck.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QResizeEvent>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

const char kDropUserAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)";
const QString kJpegDataPrefix = QStringLiteral("data:image/jpeg;base64,");

// 30 s without a byte ends a transfer; tests shorten it.
// What the network thread may hold for the label before this thread has
// taken it: the margin over MaxPictureBytes that a download may use.
constexpr qint64 kDropReadChunk = 256 * 1024;

int DropTransferTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TARNWELL_NET_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : 30000;
}

QString DropSizeText(const QImage& image)
{
    return QString::number(image.width()) + QLatin1Char('x') + QString::number(image.height());
}

} // namespace

QDragAndDropLabel::QDragAndDropLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    setAcceptDrops(true);
}

QDragAndDropLabel::~QDragAndDropLabel()
{
    CancelDownload();
}

void QDragAndDropLabel::Log(const QString& text)
{
    emit LogMessage(text, QDateTime::currentDateTime());
}

void QDragAndDropLabel::ShowScaled(const QSize& size)
{
    if (mDropImage.isNull()) {
        QLabel::setPixmap(QPixmap());
        return;
    }
    QLabel::setPixmap(
        QPixmap::fromImage(ThirtyTwoBit(mDropImage, size).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void QDragAndDropLabel::ShowFilled(const QColor& colour)
{
    QPixmap fill(size());
    fill.fill(colour);
    QLabel::setPixmap(fill);
}

void QDragAndDropLabel::setPixmap(const QPixmap& Pixmap)
{
    mDropImage = Pixmap.isNull() ? QImage() : Pixmap.toImage();
    ShowScaled(size());
}

void QDragAndDropLabel::clear()
{
    QLabel::clear();
    mDropImage = QImage();
}

QPixmap QDragAndDropLabel::GetPixmap()
{
    if (mDropImage.isNull()) {
        Log(QStringLiteral("Drop img is null"));
        return pixmap();
    }
    Log(QStringLiteral("From drop img"));
    return QPixmap::fromImage(mDropImage);
}

void QDragAndDropLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (!mDropImage.isNull())
        ShowScaled(event->size());
}

void QDragAndDropLabel::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || (!data->hasImage() && !data->hasUrls())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    ShowFilled(Qt::darkGray);
    Log(QStringLiteral("Enter drop ") + (data->hasImage() ? QStringLiteral("image") : QString())
        + (data->hasUrls() ? QStringLiteral("url") : QString()));
}

void QDragAndDropLabel::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event);
    if (mDropImage.isNull())
        ShowFilled(Qt::transparent);
    else
        ShowScaled(size());
}

void QDragAndDropLabel::dropEvent(QDropEvent* event)
{
    // Whatever came before, this drop is the one the label answers.
    CancelDownload();
    const QMimeData* data = event->mimeData();
    mDropImage = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    Log(QStringLiteral("Drop event ") + DropSizeText(mDropImage));
    if (!data)
        return;
    if (data->hasImage()) {
        event->acceptProposedAction();
        Log(QStringLiteral("Droppped image scale"));
        ShowScaled(size());
        emit PictureUpdated(mDropImage, QStringLiteral("PNG"));
        Log(QStringLiteral("Droppped image finished"));
        return;
    }
    if (!data->hasUrls())
        return;
    event->acceptProposedAction();
    Log(QStringLiteral("Droppped url beg"));
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty()) {
        Log(QStringLiteral("Droppped url end"));
        return;
    }
    DropUrl(urls.first());
}

void QDragAndDropLabel::DropUrl(const QUrl& url)
{
    // A file URL becomes a path as it is, escapes and "#" included, so a
    // cover named "50% off #2.jpg" loads.
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        Log(QStringLiteral("URL ") + path);
        mDropImage.load(path);
        if (!mDropImage.isNull()) {
            ShowScaled(size());
            emit PictureUpdated(mDropImage, QStringLiteral("PNG"));
        }
        Log(QStringLiteral("Droppped url end"));
        return;
    }

    QString text = url.toString().remove(QStringLiteral("file://"));
    Log(QStringLiteral("URL ") + text);
    if (text.startsWith(kJpegDataPrefix)) {
        Log(QStringLiteral("Base64 image"));
        text.remove(kJpegDataPrefix);
        // Four characters carry three bytes.
        if (qint64(text.size()) / 4 * 3 > MaxPictureBytes) {
            Log(QStringLiteral("Base64 image larger than %1 bytes").arg(MaxPictureBytes));
            return;
        }
        if (mDropImage.loadFromData(QByteArray::fromBase64(text.toLocal8Bit()))) {
            Log(QStringLiteral("Dimensions ") + DropSizeText(mDropImage));
            ShowScaled(size());
            emit PictureUpdated(mDropImage, QStringLiteral("PNG"));
        }
        return;
    }

    // Search results wrap the picture's address in a parameter of their own.
    const QString key = text.contains(QStringLiteral("img_url=")) ? QStringLiteral("img_url=")
                        : text.contains(QStringLiteral("imgurl=")) ? QStringLiteral("imgurl=")
                                                                    : QString();
    if (!key.isEmpty()) {
        const QStringList parts = text.mid(text.indexOf(key)).split(QLatin1Char('&'));
        for (const QString& part : parts)
            if (part.startsWith(key)) {
                text = part;
                text.remove(key);
                break;
            }
    }
    Log(QStringLiteral("URL2 ") + text);

    if (text.startsWith(QStringLiteral("http"))) {
        text.replace(QStringLiteral("%25"), QStringLiteral("%"));
        text.replace(QStringLiteral("%2F"), QStringLiteral("/"));
        text.replace(QStringLiteral("%3A"), QStringLiteral(":"));
        text.replace(QStringLiteral("%3D"), QStringLiteral("="));
        text.replace(QStringLiteral("%3F"), QStringLiteral("?"));
        const QStringList parts = text.split(QLatin1Char('?'));
        if (parts.size() > 1)
            text = parts.first();
        Log(QStringLiteral("http read ") + text);
        StartDownload(text);
        return;
    }

    mDropImage.load(text);
    if (!mDropImage.isNull()) {
        ShowScaled(size());
        emit PictureUpdated(mDropImage, QStringLiteral("PNG"));
    }
    Log(QStringLiteral("Droppped url end"));
}

void QDragAndDropLabel::StartDownload(const QString& address)
{
    if (!mNetwork)
        mNetwork = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode));
    request.setRawHeader("User-Agent", kDropUserAgent);
    // Judged by the worker's rules, so the length test holds for every body.
    replycheck::AskForBodyAsItIs(request);
    request.setTransferTimeout(DropTransferTimeoutMs());
    mOverLimit = false;
    mBody = QByteArray();
    QNetworkReply* reply = mNetwork->get(request);
    // Without a bound the network thread reads the socket as fast as it
    // can and queues every piece for this thread: a busy window then holds
    // whatever an endless body brings. With it, the network thread waits
    // until this thread has taken the pieces into mBody, which is counted
    // against MaxPictureBytes.
    reply->setReadBufferSize(kDropReadChunk);
    mReply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &QDragAndDropLabel::OnDownloadData);
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors)
            texts << error.errorString();
        Log(QStringLiteral("SSL error: ") + texts.join(QStringLiteral("; ")));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnDownloadFinished(reply); });
}

void QDragAndDropLabel::CancelDownload()
{
    if (!mReply)
        return;
    QNetworkReply* reply = mReply;
    mReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    delete reply;
    mBody = QByteArray();
}

// On every arrival: what the reply holds moves into mBody, so the reply's
// buffer is free again and the transfer goes on; a body that would pass
// MaxPictureBytes (or announces more) ends the download. The announced size
// is judged as soon as data arrives with it.
void QDragAndDropLabel::OnDownloadData()
{
    QNetworkReply* reply = mReply;
    if (!reply || mOverLimit)
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!TakeBody(*reply) || (announced.isValid() && announced.toLongLong() > MaxPictureBytes)) {
        mOverLimit = true;
        mBody = QByteArray();
        // Aborted from the event loop, not inside the reply's own signal
        // (the reply may be ending with an error of its own just then);
        // finished() then ends the download as a failure.
        QTimer::singleShot(0, reply, [reply] { reply->abort(); });
    }
}

bool QDragAndDropLabel::TakeBody(QNetworkReply& reply)
{
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return true;
    if (available > MaxPictureBytes - mBody.size())
        return false;
    // Grown to at most the limit, so the held bytes never take more room
    // than the limit itself (a doubling would reserve twice that).
    const qint64 needed = mBody.size() + available;
    if (needed > mBody.capacity())
        mBody.reserve(qsizetype(qMin<qint64>(MaxPictureBytes, qMax<qint64>(needed, 2 * qint64(mBody.capacity())))));
    const qsizetype old = mBody.size();
    mBody.resize(qsizetype(needed));
    const qint64 got = reply.read(mBody.data() + old, available);
    mBody.resize(old + qsizetype(qMax<qint64>(got, 0)));
    return true;
}

void QDragAndDropLabel::OnDownloadFinished(QNetworkReply* reply)
{
    if (reply != mReply)
        return;
    mReply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    Log(QStringLiteral("http ready read"));
    if (mOverLimit) {
        mBody = QByteArray();
        FailDownload(QStringLiteral("Download larger than %1 bytes").arg(MaxPictureBytes));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // A close or reset after the status line cut the picture short; the
        // bytes that came are in mBody or still in the reply.
        const replycheck::TVerdict cut =
            replycheck::CutShort(*reply, reply->error(), mBody.size() + reply->bytesAvailable());
        mBody = QByteArray();
        if (reply->error() == QNetworkReply::OperationCanceledError)
            FailDownload(QStringLiteral("Download timed out"));
        else
            FailDownload(QStringLiteral("Download failed: ") + (cut ? cut.Reason : reply->errorString()));
        return;
    }
    if (!TakeBody(*reply)) {
        mBody = QByteArray();
        FailDownload(QStringLiteral("Download larger than %1 bytes").arg(MaxPictureBytes));
        return;
    }
    const QByteArray body = std::exchange(mBody, QByteArray());
    // A server that closes the connection midway can be reported as a clean
    // end, and a coded body (not asked for, so not decoded) is no picture
    // file: neither must be taken for a whole picture.
    if (const replycheck::TVerdict verdict = replycheck::JudgeBody(*reply, body.size())) {
        FailDownload(QStringLiteral("Download failed: ") + verdict.Reason);
        return;
    }
    Log(QStringLiteral("Size = ") + QString::number(body.size()));
    mDropImage = QImage::fromData(body);
    if (mDropImage.isNull())
        Log(QStringLiteral("Download is not a picture"));
    Log(QStringLiteral("Dimensions ") + DropSizeText(mDropImage));
    ShowScaled(size());
    emit PictureUpdated(mDropImage, QStringLiteral("PNG"));
}

void QDragAndDropLabel::FailDownload(const QString& reason)
{
    Log(reason);
    mDropImage = QImage();
    Log(QStringLiteral("Dimensions ") + DropSizeText(mDropImage));
    ShowScaled(size());
    emit PictureUpdated(mDropImage, QStringLiteral("PNG"));
}
