/*
 * Holds one tag frame and moves its picture bytes between an owned memory buffer and a file in the
 * cache folder. The setters encode an image into the buffer and park it at once when CacheFolder
 * is set, so the folder has to be assigned before the picture. Reading tries the cache file first
 * and memory second. MovePixmapToCache leaves DataSize above zero, because CopyContent takes zero
 * to mean that there is no payload. Frames share the file counter, and copies of a parked frame
 * share its file.
 */
#include "containers/tid3framedecoded.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>

#include <cstring>
#include <new>

qint64 TId3FrameDecoded::ArtCacheFileNameCntr = 0;
QBasicMutex TId3FrameDecoded::ArtCacheFileNameCntr_mutex;

TId3FrameDecoded::TId3FrameDecoded(const TId3FrameDecoded& source)
{
    // The member initialisers have already set Buffer to null, so the reset inside CopyContent has
    // nothing stale to free.
    CopyContent(source);
}

TId3FrameDecoded& TId3FrameDecoded::operator=(const TId3FrameDecoded& source)
{
    if (this != &source)
        CopyContent(source);
    return *this;
}

TId3FrameDecoded::~TId3FrameDecoded()
{
    FreeBuffer();
}

// Leaves Data and DataSize alone. Data points into Buffer, so a caller has to reset it as well or
// it dangles.
void TId3FrameDecoded::FreeBuffer()
{
    delete[] Buffer;
    Buffer = nullptr;
    BufferCapacity = 0;
    BufferUsed = 0;
}

// CacheFolder and CacheFile survive this, which lets a setter drop the old bytes and still park
// the new picture in the same folder.
void TId3FrameDecoded::DropPayload()
{
    FreeBuffer();
    Data = nullptr;
    DataSize = 0;
}

void TId3FrameDecoded::Reset_inernalonly()
{
    Id.clear();
    Text.clear();
    MIME.clear();
    Description.clear();
    CacheFolder.clear();
    CacheFile.clear();
    DropPayload();
    PictureType = 0;
    PictureHeight = 0;
    PictureWidth = 0;
    TextEncoding = 0;
    std::memset(Language, 0, sizeof(Language));
}

void TId3FrameDecoded::CopyContent(const TId3FrameDecoded& src)
{
    // Without this test the reset below would wipe the source before it is read.
    if (this == &src)
        return;
    Reset_inernalonly();
    // CacheFolder travels only with a parked picture. A copy of bytes held in memory has no
    // folder, so it will not park a picture until it is given one.
    if (src.DataSize != 0) {
        if (!src.CacheFolder.isEmpty() && !src.CacheFile.isEmpty()) {
            CacheFolder = src.CacheFolder;
            CacheFile = src.CacheFile;
            DataSize = src.DataSize;
        } else if (src.Data != nullptr) {
            // When memory runs out the copy stays blank, without even an Id.
            if (!CreateBinBuff(src.DataSize))
                return;
            std::memcpy(Data, src.Data, static_cast<size_t>(src.DataSize));
        }
        MIME = src.MIME;
        PictureType = src.PictureType;
        PictureHeight = src.PictureHeight;
        PictureWidth = src.PictureWidth;
    }
    Id = src.Id;
    Text = src.Text;
    Description = src.Description;
    TextEncoding = src.TextEncoding;
    std::memcpy(Language, src.Language, sizeof(Language));
}

// Makes Data point at n bytes of undefined content, which the caller has to fill. A negative n
// changes nothing, while zero frees the buffer and also returns false. A buffer that is large
// enough is reused: after 1000 bytes, a request for 400 keeps the capacity at 1000 and sets
// BufferUsed and DataSize to 400.
bool TId3FrameDecoded::CreateBinBuff(int n)
{
    if (n < 0)
        return false;
    Data = nullptr;
    DataSize = 0;
    if (n == 0) {
        FreeBuffer();
        return false;
    }
    const quint32 needed = static_cast<quint32>(n);
    if (BufferCapacity < needed) {
        FreeBuffer();
        Buffer = new (std::nothrow) unsigned char[needed];
        if (Buffer == nullptr)
            return false;
        BufferCapacity = needed;
    }
    BufferUsed = needed;
    Data = Buffer;
    DataSize = n;
    return true;
}

static QString MimeForFormat(const QString& upperFormat)
{
    if (upperFormat == QLatin1String("JPG") || upperFormat == QLatin1String("JPEG"))
        return QStringLiteral("image/jpeg");
    if (upperFormat == QLatin1String("PNG"))
        return QStringLiteral("image/png");
    if (upperFormat == QLatin1String("TIFF"))
        return QStringLiteral("image/tiff");
    if (upperFormat == QLatin1String("GIF"))
        return QStringLiteral("image/gif");
    return QString();
}

// Compares in lower case only. An empty result means that the format is not known here.
static QString FormatForMime(const QString& mime)
{
    if (mime == QLatin1String("image/jpeg") || mime == QLatin1String("image/jpg"))
        return QStringLiteral("JPG");
    if (mime == QLatin1String("image/png"))
        return QStringLiteral("PNG");
    if (mime == QLatin1String("image/tiff"))
        return QStringLiteral("TIFF");
    if (mime == QLatin1String("image/gif"))
        return QStringLiteral("GIF");
    return QString();
}

// Encodes the image and copies the bytes into the frame; false when the image
// writer produced nothing (format unknown to it) or memory ran out.
bool TId3FrameDecoded::StoreEncoded(const QImage& image, const QByteArray& format)
{
    QByteArray encoded;
    QBuffer device(&encoded);
    device.open(QIODevice::WriteOnly);
    if (format.isEmpty() || !image.save(&device, format.constData()) || encoded.isEmpty())
        return false;
    if (!CreateBinBuff(static_cast<int>(encoded.size())))
        return false;
    std::memcpy(Data, encoded.constData(), static_cast<size_t>(encoded.size()));
    return true;
}

// A null image is a request to remove the picture and succeeds, leaving an APIC frame without
// bytes in memory. An unsupported format drops the old bytes too but returns false.
bool TId3FrameDecoded::SetPixmap(const QImage* pixmap, QString format, char pictureType)
{
    if (pixmap == nullptr)
        return false;
    Id = QStringLiteral("APIC");
    format = format.toUpper();
    MIME.clear();
    PictureType = 0;
    if (pixmap->isNull()) {
        DropPayload();
        return true;
    }
    MIME = MimeForFormat(format);
    if (MIME.isEmpty()) {
        DropPayload();
        return false;
    }
    PictureType = pictureType;
    DropPayload();
    if (!StoreEncoded(*pixmap, format.toLocal8Bit()))
        return false;
    if (!CacheFolder.isEmpty())
        MovePixmapToCache();
    return true;
}

bool TId3FrameDecoded::SetPixmapMIME(const QImage* pixmap, QString mime, char pictureType)
{
    if (pixmap == nullptr)
        return false;
    Id = QStringLiteral("APIC");
    MIME.clear();
    PictureType = 0;
    if (pixmap->isNull()) {
        DropPayload();
        return true;
    }
    // FormatForMime compares against lower case, so "IMAGE/PNG" still finds PNG.
    MIME = mime.toLower();
    if (MIME.isEmpty()) {
        DropPayload();
        return false;
    }
    PictureType = pictureType;
    DropPayload();
    StoreEncoded(*pixmap, FormatForMime(MIME).toLocal8Bit());
    if (!CacheFolder.isEmpty())
        MovePixmapToCache();
    return true;
}

bool TId3FrameDecoded::GetPixmap(QImage& pixmap, QString& format, char& pictureType)
{
    // A known MIME type overrides the caller's format; otherwise the format passed in serves as
    // the hint for the image reader.
    const QString known = FormatForMime(MIME);
    if (!known.isEmpty())
        format = known;
    pictureType = PictureType;
    if (GetPixmapFromCache(pixmap, format))
        return true;
    // True says that bytes were found. If they cannot be decoded pixmap ends up null, so a caller
    // has to test that as well.
    if (Id == QLatin1String("APIC") && Data != nullptr && DataSize != 0) {
        pixmap.loadFromData(Data, DataSize, format.toLocal8Bit().constData());
        return true;
    }
    format.clear();
    pictureType = 0;
    return false;
}

bool TId3FrameDecoded::GetPixmapBinFromCache(QByteArray& bytes)
{
    if (CacheFolder.isEmpty() || CacheFile.isEmpty())
        return false;
    QFile file(CacheFolder + QLatin1Char('/') + CacheFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // Brings DataSize in line with the file. Data is not touched; the bytes go only to the
    // caller's array.
    DataSize = static_cast<int>(bytes.size());
    return !bytes.isEmpty();
}

bool TId3FrameDecoded::GetPixmapFromCache(QImage& pixmap, QString format)
{
    QByteArray bytes;
    if (!GetPixmapBinFromCache(bytes))
        return false;
    pixmap.loadFromData(bytes, format.toLocal8Bit().constData());
    return true;
}

void TId3FrameDecoded::MovePixmapToCache()
{
    if (DataSize == 0 || Data == nullptr || CacheFolder.isEmpty())
        return;
    qint64 counter = 0;
    {
        // The lock covers just the counter, so threads do not wait for each other's disk writes.
        // The number keeps names apart even when they are made in the same millisecond.
        QMutexLocker lock(&ArtCacheFileNameCntr_mutex);
        counter = ArtCacheFileNameCntr++;
    }
    const QString name = QStringLiteral("cachemeta")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
        + QLatin1Char('_') + QString::number(counter) + QStringLiteral(".bin");
    QDir().mkpath(CacheFolder);
    const QString path = CacheFolder + QLatin1Char('/') + name;
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const qint64 written = file.write(reinterpret_cast<const char*>(Data), DataSize);
    file.close();
    // A short write must not leave a truncated file behind; the frame goes on holding its bytes in
    // memory.
    if (written != DataSize) {
        file.remove();
        CacheFile.clear();
        return;
    }
    const int size = DataSize;
    // Memory is released only after the write has been checked. Data must follow Buffer to null,
    // while DataSize keeps the length.
    FreeBuffer();
    Data = nullptr;
    DataSize = size;
    CacheFile = name;
}

void TId3FrameDecoded::MovePixmapFromCache(bool deleteFile)
{
    QByteArray bytes;
    const bool read = GetPixmapBinFromCache(bytes);
    // The bytes have been read by now. Copies of the frame name the same file, so deleting it
    // takes the picture from them too.
    if (deleteFile && !CacheFolder.isEmpty() && !CacheFile.isEmpty())
        QFile::remove(CacheFolder + QLatin1Char('/') + CacheFile);
    CacheFolder.clear();
    CacheFile.clear();
    // A frame that was not parked leaves here with its memory bytes still in place.
    if (!read)
        return;
    Data = nullptr;
    DataSize = 0;
    if (CreateBinBuff(static_cast<int>(bytes.size())))
        std::memcpy(Data, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Unlike GetPixmapBinFromCache this leaves DataSize as it is, so it can be const.
QByteArray TId3FrameDecoded::PayloadBytes() const
{
    if (!CacheFolder.isEmpty() && !CacheFile.isEmpty()) {
        QFile file(CacheFolder + QLatin1Char('/') + CacheFile);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    if (Data != nullptr && DataSize > 0)
        return QByteArray(reinterpret_cast<const char*>(Data), DataSize);
    return QByteArray();
}
