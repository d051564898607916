#pragma once

#include "tsmartpointerarr.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QTemporaryFile>

#include <memory>
#include <type_traits>

// A temporary file of fixed-size records of type T in host byte order. The
// file is private to one process and one object: it is created exclusively
// (a fresh random part in the name, O_EXCL, mode 0600) so that no other file
// of that name can be opened, followed or truncated, and it is removed by
// Destroy and by the destructor.
template <class T>
class TFileBuffTmp
{
    static_assert(std::is_trivially_copyable<T>::value, "records are stored as raw bytes");

public:
    struct TParams
    {
        QString Folder;  // "%TEMP%" = the system's temporary folder
    };

    TFileBuffTmp() = default;
    ~TFileBuffTmp() { Destroy(); }
    TFileBuffTmp(const TFileBuffTmp &) = delete;
    TFileBuffTmp &operator=(const TFileBuffTmp &) = delete;

    // False when already open or when the file cannot be created; nothing is
    // left on disk then.
    bool Create(TParams params)
    {
        if (mOpen)
            return false;
        mFolder = params.Folder;
        auto file = std::make_unique<QTemporaryFile>(GenerateFilePath());
        file->setAutoRemove(true);
        if (!file->open()) {
            mBuffer.Create(0);
            return false;
        }
        // On Linux the file may start unnamed; asking for its name links it
        // into the folder now, so that it is visible (and named) for its
        // whole life rather than from the first time someone looks.
        if (file->fileName().isEmpty() || !QFile::exists(file->fileName())) {
            file->remove();
            mBuffer.Create(0);
            return false;
        }
        mFile = std::move(file);
        mOpen = true;
        return true;
    }

    // Closes and deletes the file, frees the read buffer.
    void Destroy()
    {
        if (mFile) {
            mFile->remove();
            mFile.reset();
        }
        mOpen = false;
        mBuffer.Create(0);
    }

    bool IsOpen() const { return mOpen; }
    QString FileName() const { return mFile ? mFile->fileName() : QString(); }

    // Appends the records at the current position and pushes them to the
    // system. Returns the number of whole records that reached the file: less
    // than records.size() on a full disk or a write error.
    qint64 Write(const QList<T> &records)
    {
        if (!mOpen || records.isEmpty())
            return 0;
        const qint64 bytes = qint64(records.size()) * qint64(sizeof(T));
        const qint64 written = mFile->write(reinterpret_cast<const char *>(records.constData()), bytes);
        if (written < 0)
            return 0;
        // A buffered write is only accepted by Qt; flush reports whether the
        // system took it.
        if (!mFile->flush())
            return 0;
        return written / qint64(sizeof(T));
    }

    bool Rewind() { return mOpen && mFile->seek(0); }
    bool SeekToEnd() { return mOpen && mFile->seek(mFile->size()); }
    qint64 Size() const { return mOpen ? mFile->size() : 0; }

    // The read buffer, grown to at least count records; null when that fails.
    T *ReadBuffer(std::uint32_t count)
    {
        if (mBuffer.Capacity >= count && mBuffer.Data)
            return mBuffer.Data;
        return mBuffer.Create(count);
    }
    std::uint32_t ReadBufferCapacity() const { return mBuffer.Capacity; }

    // Reads up to count records into dest from the current position: the
    // number of whole records read, 0 at the end, -1 on a read error.
    qint64 Read(T *dest, std::uint32_t count)
    {
        if (!mOpen)
            return -1;
        const qint64 got = mFile->read(reinterpret_cast<char *>(dest), qint64(count) * qint64(sizeof(T)));
        if (got < 0)
            return -1;
        return got / qint64(sizeof(T));
    }

    // Folder + "/tmpmeasure" + this object's address in decimal + local time
    // "yyyyMMddhhmmsszzz" + a random part + ".~tmp". The random part (the
    // template's XXXXXX) is what makes the name unpredictable.
    QString GenerateFilePath()
    {
        if (mFolder == QLatin1String("%TEMP%"))
            mFolder = QDir::tempPath();
        return mFolder + QLatin1String("/tmpmeasure")
               + QString::number(reinterpret_cast<quintptr>(this))
               + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
               + QLatin1String("XXXXXX.~tmp");
    }

private:
    bool mOpen = false;
    QString mFolder;
    std::unique_ptr<QTemporaryFile> mFile;
    TSmartPointerArr<T> mBuffer;
};
