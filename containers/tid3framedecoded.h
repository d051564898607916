#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QImage;
class QBasicMutex;

// One tag frame in ID3v2 terms: text, URL, comment, raw bytes (MCDI) or a
// picture (APIC). Known to the rest of the program as
// TAudioFileWork::TId3FrameDecoded.
//
// Pictures can be parked in a file of CacheFolder so that long lists of frames
// do not hold every picture in memory; copies of a parked frame refer to the
// same file and no frame ever deletes it on destruction (the owner of the
// cache folder clears it, or MovePixmapFromCache(true) removes it).
//
// Pictures are QImage, not QPixmap: frames are built and re-encoded in worker
// threads, where pixmaps are not allowed.
class TId3FrameDecoded
{
public:
    QString Id;                  // "TIT2", "TXXX", "COMM", "APIC", "MCDI", ...
    QString Text;                // text value, URL or comment text
    unsigned char* Data = nullptr;   // payload inside Buffer, or null
    int DataSize = 0;            // payload bytes; kept while the picture is parked
    QString MIME;                // picture MIME type
    char PictureType = 0;        // APIC picture type (3 = front cover)
    int PictureHeight = 0;       // pixels; carried, never measured here
    int PictureWidth = 0;        // pixels; carried, never measured here
    QString Description;         // TXXX, WXXX, COMM, APIC description
    char TextEncoding = 0;       // 0 Latin-1, 1 UTF-16 with BOM, 2 UTF-16BE, 3 UTF-8
    char Language[3] = {0, 0, 0};    // COMM language, as stored (not terminated)
    QString CacheFolder;         // empty: this frame never parks its picture
    QString CacheFile;           // name inside CacheFolder; empty: bytes in memory
    unsigned char* Buffer = nullptr; // owned (array new / array delete)
    quint32 BufferCapacity = 0;
    quint32 BufferUsed = 0;

    // Numbers the cache files of the whole process.
    static qint64 ArtCacheFileNameCntr;
    static QBasicMutex ArtCacheFileNameCntr_mutex;

    TId3FrameDecoded() = default;
    TId3FrameDecoded(const TId3FrameDecoded& source);
    TId3FrameDecoded& operator=(const TId3FrameDecoded& source);
    ~TId3FrameDecoded();

    void Reset_inernalonly();
    void CopyContent(const TId3FrameDecoded& src);
    bool CreateBinBuff(int n);

    bool SetPixmap(const QImage* pixmap, QString format, char pictureType);
    bool SetPixmapMIME(const QImage* pixmap, QString mime, char pictureType);
    bool GetPixmap(QImage& pixmap, QString& format, char& pictureType);
    bool GetPixmapFromCache(QImage& pixmap, QString format);
    bool GetPixmapBinFromCache(QByteArray& bytes);
    void MovePixmapToCache();
    void MovePixmapFromCache(bool deleteFile);

    // The picture or MCDI bytes from the cache file when the frame names a
    // readable one, else from memory; empty when they are in neither place.
    QByteArray PayloadBytes() const;

private:
    void DropPayload();
    void FreeBuffer();
    bool StoreEncoded(const QImage& image, const QByteArray& format);
};
