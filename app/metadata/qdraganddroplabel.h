#pragma once

// The picture label of the metadata editor ("MtEdPictureLb") and of the
// album-art page ("AlbumArtLb"). It shows its picture scaled to its own size
// (aspect kept, smooth), keeps the picture at full size in mDropImage, and
// takes pictures dropped on it: image data, local image files, inline
// "data:image/jpeg;base64," links and web links to images, which it
// downloads itself. A drop that yields a picture emits PictureUpdated with
// the full picture and "PNG", the format it is to be stored in.
//
// Downloads are asynchronous: the drop starts the request and returns. The
// reply belongs to the label (its own network access manager, made once);
// a new drop aborts the one in flight, and the destructor aborts and frees
// it, so nothing reaches a deleted label. A transfer ends after 30 s without
// data (TARNWELL_NET_TIMEOUT_MS shortens it for tests) and when the body is
// over MaxPictureBytes. The body is read as it comes into a buffer counted
// against that limit, and the reply's own buffer is bounded, so a download
// holds at most the limit and a small margin however long its body, even
// while this thread is busy. A download asks for the body as it is over
// HTTP/1.1 and is judged by the download worker's rules (replycheck.h): a
// body short of its length or cut by the server's close or reset, one whose
// Content-Length is no length, and one that comes with a content coding or a
// transfer coding other than chunked named once, is refused. A failed,
// refused, timed-out or oversized download emits a null picture, which the
// window's receivers ignore, and logs why.
// Redirects follow Qt's default policy (https to http is not followed); SSL
// errors are logged and never ignored.
//
// GUI thread only.

#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class QDragAndDropLabel : public QLabel
{
    Q_OBJECT

public:
    // The most a dropped picture may hold, downloaded or as base64 data.
    static constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;

    explicit QDragAndDropLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QDragAndDropLabel() override;

    // Empties the label and forgets its picture.
    void clear();
    // The full picture, or the shown pixmap when there is none.
    QPixmap GetPixmap();
    // The full picture; null when the label holds none.
    const QImage& DropImage() const { return mDropImage; }
    // A download is under way.
    bool IsDownloading() const { return !mReply.isNull(); }

signals:
    void PictureUpdated(QImage& Image, QString Suffix);
    void LogMessage(QString Message, QDateTime DateTime = QDateTime::currentDateTime());

public slots:
    // Keeps the pixmap as the full picture and shows it scaled; emits
    // nothing. A null pixmap leaves the label without a picture.
    void setPixmap(const QPixmap& Pixmap);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Log(const QString& text);
    // Shows mDropImage scaled to `size` (an empty pixmap when it is null).
    void ShowScaled(const QSize& size);
    void ShowFilled(const QColor& colour);
    void DropUrl(const QUrl& url);
    void StartDownload(const QString& address);
    // Aborts and frees the download in flight, if any, without a signal.
    void CancelDownload();
    void OnDownloadData();
    // Moves what the reply holds into mBody; false (nothing taken) when
    // the body would pass MaxPictureBytes.
    bool TakeBody(QNetworkReply& reply);
    void OnDownloadFinished(QNetworkReply* reply);
    // Ends a download with no picture: the reason logged, a null picture sent.
    void FailDownload(const QString& reason);

    QImage mDropImage;
    QNetworkAccessManager* mNetwork = nullptr; // made at the first download; child of the label
    QPointer<QNetworkReply> mReply;
    QByteArray mBody; // the download's bytes so far, at most MaxPictureBytes
    bool mOverLimit = false;
};
