// ID3v2 encoding: ID3v2.4 with synchsafe frame sizes, or ID3v2.3 with plain
// frame sizes in the iTunes-compatible mode. No extended header, no footer,
// no padding beyond one byte that makes the frames' length even.

#include "containers/taudiofilework.h"

#include "containers/tid3text.h"

#include <QImage>
#include <QUrl>

#include <cstring>
#include <new>

namespace {

// Synchsafe numbers hold 28 bits.
constexpr quint32 kMaxSynchsafe = 0x0FFFFFFF;

// URL frames are Latin-1 by the standard. A URL with characters beyond it is
// written percent-encoded, which every reader takes as the same address.
QByteArray UrlBytes(const QString& url)
{
    for (const QChar c : url)
        if (c.unicode() > 0xFF)
            return QUrl(url).toEncoded() + QByteArray(1, '\0');
    return TId3Text::Encode(0, url);
}

// Re-encodes the frame's picture within the limits. A format the image
// writer refuses leaves the frame as it was.
void ReencodePicture(TId3FrameDecoded& frame, int maxWidth, int maxHeight, const QString& artworkFormat)
{
    QImage image;
    QString format;
    char pictureType = 0;
    if (!frame.GetPixmap(image, format, pictureType) || image.isNull())
        return;
    if (maxWidth > 0 && maxHeight > 0 && (image.width() > maxWidth || image.height() > maxHeight))
        image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const TId3FrameDecoded backup(frame);
    if (!frame.SetPixmap(&image, artworkFormat, frame.PictureType) || frame.DataSize == 0)
        frame = backup;
}

} // namespace

bool TAudioFileWork::EncodeId3Tag(unsigned char*& out, unsigned int& outLength, QList<TId3FrameDecoded>& frames,
                                  bool iTunesCompatible, char textEncoding, int maxWidth, int maxHeight,
                                  QString artworkFormat)
{
    if (frames.isEmpty()) {
        outLength = 0;
        return false;
    }
    QByteArray body;
    for (TId3FrameDecoded& frame : frames) {
        if (frame.Id.size() != 4)
            continue;
        const QByteArray id = frame.Id.toLatin1();
        int e = static_cast<unsigned char>(textEncoding) == 0xFF ? static_cast<unsigned char>(frame.TextEncoding)
                                                                 : static_cast<unsigned char>(textEncoding);
        // ID3v2.3 knows only Latin-1 and UTF-16 with BOM.
        if (iTunesCompatible && (e == 2 || e == 3))
            e = 1;

        QByteArray payload;
        if (id == "TXXX") {
            if (frame.Text.isEmpty() || !TId3Text::IsKnownEncoding(e))
                continue;
            payload.append(char(e));
            payload.append(TId3Text::Encode(e, frame.Description));
            payload.append(TId3Text::Encode(e, frame.Text));
        } else if (id == "WXXX") {
            if (frame.Text.isEmpty() || !TId3Text::IsKnownEncoding(e))
                continue;
            payload.append(char(e));
            payload.append(TId3Text::Encode(e, frame.Description));
            payload.append(UrlBytes(frame.Text));
        } else if (id.startsWith('T')) {
            if (frame.Text.isEmpty() || !TId3Text::IsKnownEncoding(e))
                continue;
            payload.append(char(e));
            payload.append(TId3Text::Encode(e, frame.Text));
        } else if (id.startsWith('W')) {
            if (frame.Text.isEmpty())
                continue;
            payload.append(UrlBytes(frame.Text));
        } else if (id == "COMM") {
            if (frame.Text.isEmpty() || !TId3Text::IsKnownEncoding(e))
                continue;
            payload.append(char(e));
            payload.append(frame.Language, 3);
            payload.append(TId3Text::Encode(e, frame.Description));
            payload.append(TId3Text::Encode(e, frame.Text));
        } else if (id == "MCDI") {
            if (frame.DataSize == 0)
                continue;
            const QByteArray bytes = frame.PayloadBytes();
            if (bytes.isEmpty())
                continue;
            payload = bytes;
        } else if (id == "APIC") {
            if (frame.DataSize == 0)
                continue;
            // A parked picture is in memory only while the tag is built.
            QByteArray picture = frame.PayloadBytes();
            if (picture.isEmpty())
                continue;
            if (maxWidth >= 0 && maxHeight >= 0) {
                ReencodePicture(frame, maxWidth, maxHeight, artworkFormat);
                picture = frame.PayloadBytes();
                if (picture.isEmpty())
                    continue;
            }
            // A picture with an encoding byte this codec cannot write gets
            // Latin-1 and no description rather than an unreadable frame.
            const int pe = TId3Text::IsKnownEncoding(e) ? e : 0;
            payload.append(char(pe));
            payload.append(frame.MIME.toUtf8());
            payload.append('\0');
            payload.append(frame.PictureType);
            payload.append(TId3Text::Encode(pe, TId3Text::IsKnownEncoding(e) ? frame.Description : QString()));
            payload.append(picture);
        } else {
            continue;
        }
        if (static_cast<quint64>(payload.size()) > kMaxSynchsafe)
            continue;
        unsigned char header[10];
        std::memcpy(header, id.constData(), 4);
        const quint32 size = static_cast<quint32>(payload.size());
        if (iTunesCompatible)
            TId3Text::PutBigEndian32(header + 4, size);
        else
            TId3Text::PutSynchsafe(header + 4, size);
        header[8] = 0;
        header[9] = 0;
        body.append(reinterpret_cast<const char*>(header), 10);
        body.append(payload);
    }
    if (body.size() % 2 != 0)
        body.append('\0');
    if (static_cast<quint64>(body.size()) > kMaxSynchsafe)
        return false;
    const quint32 total = 10u + static_cast<quint32>(body.size());
    unsigned char* tag = new (std::nothrow) unsigned char[total];
    if (tag == nullptr)
        return false;
    std::memcpy(tag, "ID3", 3);
    tag[3] = iTunesCompatible ? 3 : 4;
    tag[4] = 0;
    tag[5] = 0;
    TId3Text::PutSynchsafe(tag + 6, static_cast<quint32>(body.size()));
    if (!body.isEmpty())
        std::memcpy(tag + 10, body.constData(), static_cast<size_t>(body.size()));
    delete[] out;
    out = tag;
    outLength = total;
    return true;
}
