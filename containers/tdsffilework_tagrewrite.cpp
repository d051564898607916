// DSF: replacing the ID3v2 tag of an existing file in place.

#include "containers/tdsffilework.h"

#include "containers/tdsffilework_layout.h"

#include <QFile>

#include <cstring>
#include <memory>

using namespace TDsfLayout;

bool TDSFFileWork::AddOrReplaceID3Data(QString path, QList<TId3FrameDecoded> frames, bool iTunesCompatible,
                                       char textEncoding, int maxWidth, int maxHeight, QString artworkFormat,
                                       QList<QString>* log)
{
    if (log)
        log->clear();
    // With no frames the file is not even opened, so an empty list keeps the old tag instead of
    // removing it.
    if (frames.isEmpty())
        return true;
    // Returning false lets each error path log and leave in one statement, and a null log is
    // accepted.
    auto note = [log](const QString& text) {
        if (log)
            log->append(text);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return note(QStringLiteral("Impossible to open file (") + path + QStringLiteral(")"));
    unsigned char header[kHeaderSize];
    if (file.read(reinterpret_cast<char*>(header), kHeaderSize) != static_cast<qint64>(kHeaderSize)
        || std::memcmp(header, "DSD ", 4) != 0 || std::memcmp(header + 28, "fmt ", 4) != 0
        || Get64(header, kDataSize) < 12)
        return note(QStringLiteral("Error read header of file (") + path + QStringLiteral(")"));
    const quint64 fileSize = static_cast<quint64>(file.size());
    // The size field of the data chunk includes the chunk's own 12-byte head, which is already
    // part of the 92 bytes. A field of 8,204 gives 92 + 8,192 = 8,284.
    const quint64 dataEnd = kHeaderSize + (Get64(header, kDataSize) - 12);
    // The first comparison catches a huge size field whose sum wrapped around 64 bits.
    if (dataEnd < kHeaderSize || dataEnd > fileSize)
        return note(QStringLiteral("Error data len of file (") + path + QStringLiteral(")"));
    // The old tag starts at the metadata offset; it must lie between the end
    // of the sample data and the end of the file.
    const quint64 metadata = Get64(header, kMetadataOffset);
    if (metadata != 0 && (metadata < dataEnd || metadata > fileSize))
        return note(QStringLiteral("Wrong metadata offset in file (") + path + QStringLiteral(")"));

    for (TId3FrameDecoded& frame : frames)
        frame.MovePixmapFromCache(false);
    unsigned char* tagBytes = nullptr;
    unsigned int tagLength = 0;
    if (!EncodeId3Tag(tagBytes, tagLength, frames, iTunesCompatible, textEncoding, maxWidth, maxHeight,
                      artworkFormat)
        || tagLength == 0) {
        // The encoder may have left a buffer behind when it reports failure or a length of zero;
        // deleting a null pointer does nothing.
        delete[] tagBytes;
        return note(QStringLiteral("Error encode tag of file (") + path + QStringLiteral(")"));
    }
    const std::unique_ptr<unsigned char[]> tag(tagBytes);

    const quint64 at = metadata != 0 ? metadata : fileSize;
    bool whole = file.seek(static_cast<qint64>(at))
                 && file.write(reinterpret_cast<const char*>(tag.get()), tagLength) == static_cast<qint64>(tagLength);
    quint64 end = at + tagLength;
    if (!whole)
        end = at;   // a partial tag is cut off again and not counted
    // Cuts off what a longer old tag leaves behind the new one. A tag of 3,000 bytes over one of
    // 5,000 at offset 8,284 ends the file at 11,284.
    if (!file.resize(static_cast<qint64>(end)))
        whole = false;
    // The header is rewritten even after a failed tag write, because the old tag may be partly
    // overwritten by then. An offset of 0 says there is no tag, and the total size is taken from
    // the file as it stands after the cut.
    Put64(header, kMetadataOffset, whole ? at : 0);
    Put64(header, kTotalSize, static_cast<quint64>(file.size()));
    const bool headerWritten = file.seek(0)
                               && file.write(reinterpret_cast<const char*>(header), kHeaderSize)
                                      == static_cast<qint64>(kHeaderSize);
    file.close();
    if (!whole || !headerWritten)
        return note(QStringLiteral("Error write tag of file (") + path + QStringLiteral(")"));
    return true;
}
