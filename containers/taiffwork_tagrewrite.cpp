// Tag replacement of an existing AIFF/AIFF-C file through a raw copy.

#include "containers/taiffwork.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <memory>

namespace {

bool WriteAll(QFile& out, const void* p, qint64 n)
{
    return n == 0 || out.write(static_cast<const char*>(p), n) == n;
}

} // namespace

bool TAiffWork::AddOrReplaceID3Data(QString path, QList<TId3FrameDecoded> frames, bool iTunesCompatible,
                                    char textEncoding, int maxWidth, int maxHeight, QString artworkFormat,
                                    QList<QString>* log)
{
    if (log)
        log->clear();
    const QString failText = QStringLiteral("Move id3 to end file (") + path + QStringLiteral(")");

    // The file must read as AIFF before anything is copied.
    unsigned short bits = 0;
    // Where the SSND chunk the reader plays lies, header to last sample byte.
    quint64 soundStart = 0;
    quint64 soundEnd = 0;
    {
        TAiffWork reader;
        TAudioFileWork::TParams params;
        params.FileName = path;
        params.ForceNoId3 = true;
        if (!reader.Create(&params, nullptr) || !reader.OpenFile(false, false, nullptr)
            || reader.GetChannels() == 0)
            return false;
        bits = reader.GetBitDepth();
        if (reader.mDataLen_bytes > 0) {
            soundEnd = reader.mContainerSize + reader.mDataLen_bytes;
            soundStart = reader.mContainerSize - 16 - reader.mSoundOffset;
        }
        reader.Destroy();
    }

    // Same 16-bit album-title rule as the writer's tag.
    if (bits == 16) {
        for (TId3FrameDecoded& frame : frames) {
            if (frame.Id == QLatin1String("TALB")) {
                if (frame.Text.size() == 24)
                    frame.Text += QLatin1Char(' ');
                break;
            }
        }
    }
    unsigned char* tagBytes = nullptr;
    unsigned int tagLength = 0;
    if (!frames.isEmpty()
        && (!EncodeId3Tag(tagBytes, tagLength, frames, iTunesCompatible, textEncoding, maxWidth, maxHeight,
                          artworkFormat)
            || tagLength == 0)) {
        delete[] tagBytes;
        if (log)
            log->append(failText);
        return false;
    }
    const std::unique_ptr<unsigned char[]> tag(tagBytes);

    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        if (log)
            log->append(failText);
        return false;
    }
    const quint64 fileSize = static_cast<quint64>(source.size());

    // Every chunk but the tag, payload and pad byte as they are, then the new
    // tag; the FORM size is patched last.
    const TFillCopy fill = [&](QFile& out, quint64& expected, QString& err) -> bool {
        unsigned char form[12];
        if (!source.seek(0) || source.read(reinterpret_cast<char*>(form), 12) != 12) {
            err = QStringLiteral("cannot read the FORM header");
            return false;
        }
        if (!WriteAll(out, form, 12))
            return false;
        quint64 written = 12;
        quint64 pos = 12;
        while (fileSize - pos >= 8) {
            unsigned char header[8];
            if (!source.seek(static_cast<qint64>(pos)) || source.read(reinterpret_cast<char*>(header), 8) != 8)
                return false;
            const quint64 size = qFromBigEndian<quint32>(header + 4);
            if (size > fileSize - pos - 8) {
                err = QStringLiteral("a chunk runs past the end of the file");
                return false;
            }
            const quint64 padded = PaddedSize(size);
            quint64 next = pos + 8 + size;
            // A pad byte is taken when it is there, unless what follows
            // already is a chunk header (files written without pad bytes).
            if (padded != size && next < fileSize) {
                unsigned char peek[4] = {0, 0, 0, 0};
                const bool followedByChunk = fileSize - next >= 4 && source.seek(static_cast<qint64>(next))
                                             && source.read(reinterpret_cast<char*>(peek), 4) == 4
                                             && IsPlausibleChunkId(peek);
                if (!followedByChunk)
                    next += 1;
            }
            const bool tag = IsTagChunk(reinterpret_cast<const char*>(header));
            // A tag chunk whose declared size covers the sound (which the
            // reader's recovery scan then finds inside it) cannot be dropped
            // without dropping the sound.
            if (tag && soundEnd > pos && soundStart < next) {
                err = QStringLiteral("the sound data lies inside the tag chunk to be replaced");
                return false;
            }
            if (!tag) {
                if (!WriteAll(out, header, 8) || !CopyFileBytes(source, pos + 8, size, out, &err))
                    return false;
                const char zero = 0;
                if (padded != size && !WriteAll(out, &zero, 1))
                    return false;
                written += 8 + padded;
            }
            pos = next;
        }
        if (tagLength > 0) {
            unsigned char header[8] = {'I', 'D', '3', ' '};
            qToBigEndian<quint32>(tagLength, header + 4);
            const char zero = 0;
            if (!WriteAll(out, header, 8) || !WriteAll(out, tag.get(), tagLength)
                || ((tagLength & 1u) != 0 && !WriteAll(out, &zero, 1)))
                return false;
            written += 8 + PaddedSize(tagLength);
        }
        if (written - 8 > 0xFFFFFFFFu) {
            err = QStringLiteral("the file would exceed the 32-bit FORM size");
            return false;
        }
        qToBigEndian<quint32>(static_cast<quint32>(written - 8), form + 4);
        if (!out.seek(4) || !WriteAll(out, form + 4, 4))
            return false;
        expected = written;
        return true;
    };
    QString err;
    const bool ok = ReplaceFileThroughCopy(path, fill, &err);
    source.close();
    if (!ok && log)
        log->append(failText + QStringLiteral(": ") + err);
    return ok;
}
