/*
 * Loads a picture file whole and picks the format name a picture is stored under. ReadPictureFile
 * checks the file, then decodes it with its own message handler installed, so that decoder
 * warnings land in a local list. Those warnings count as failure even when a picture came out. The
 * handler reaches that list through file-level pointers, which are set and cleared under the
 * mutex.
 */
#include "app/metadata/picturefile.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {

// One read at a time captures: the handler is process-wide.
QMutex gPictureReadMutex;
QtMessageHandler gPictureReadPrevious = nullptr;
QThread* gPictureReadThread = nullptr;
QStringList* gPictureReadMessages = nullptr;

void PictureReadHandler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    // Messages from other threads, and debug, info and fatal ones, are passed on instead of
    // captured.
    if (QThread::currentThread() == gPictureReadThread && gPictureReadMessages && Type != QtFatalMsg
        && Type != QtDebugMsg && Type != QtInfoMsg) {
        gPictureReadMessages->append(Message.trimmed());
        return;
    }
    if (gPictureReadPrevious)
        gPictureReadPrevious(Type, Context, Message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Message)));
}

} // namespace

bool ReadPictureFile(const QString& Path, QImage& Image, QString& Reason)
{
    const QFileInfo info(Path);
    if (!info.isFile()) {
        Reason = QStringLiteral("File not found");
        return false;
    }
    if (info.size() == 0) {
        Reason = QStringLiteral("The file is empty");
        return false;
    }
    QImage picture;
    QString error;
    QStringList messages;
    {
        QMutexLocker lock(&gPictureReadMutex);
        // Thread and list are set before the handler goes in, because it tests both.
        gPictureReadThread = QThread::currentThread();
        gPictureReadMessages = &messages;
        gPictureReadPrevious = qInstallMessageHandler(PictureReadHandler);
        QImageReader reader(Path);
        picture = reader.read();
        if (picture.isNull())
            error = reader.errorString();
        // The handler comes out before the list it writes to is detached and goes out of scope.
        qInstallMessageHandler(gPictureReadPrevious);
        gPictureReadPrevious = nullptr;
        gPictureReadMessages = nullptr;
        gPictureReadThread = nullptr;
    }
    messages.removeAll(QString());
    messages.removeDuplicates();
    if (picture.isNull() || !messages.isEmpty()) {
        QStringList parts;
        if (!error.isEmpty())
            parts << error;
        // A picture refused for its warnings alone has no reader error, so these texts make up the
        // whole reason.
        parts << messages;
        if (parts.isEmpty())
            parts << QStringLiteral("Unable to read image data");
        Reason = parts.join(QStringLiteral("; "));
        return false;
    }
    Image = picture;
    return true;
}

QString StorablePictureFormat(const QString& Suffix)
{
    const QString format = Suffix.toUpper();
    if (format != QLatin1String("JPG") && format != QLatin1String("JPEG") && format != QLatin1String("PNG"))
        return QStringLiteral("PNG");
    // The writer lists its formats in lower case, hence the conversion; "jpeg" is looked up as
    // such and returned as "JPEG".
    if (!QImageWriter::supportedImageFormats().contains(format.toLower().toLatin1()))
        return QStringLiteral("PNG");
    return format;
}
