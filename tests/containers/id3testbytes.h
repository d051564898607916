/*
 * Builds ID3v2 tags in memory from the inside out: a payload goes into a frame, joined frames form
 * the body, and the tag puts its header in front. Nothing is validated, so callers can also
 * combine versions, flags and sizes freely.
 */
#pragma once

// Hand-built ID3v2 bytes for the codec tests.

#include <QByteArray>
#include <QBuffer>
#include <QImage>

#include <cstring>

namespace id3bytes {

// Spreads the value over four bytes of seven bits, high byte first: 257 becomes 00 00 02 01. Bits
// above the 28th are dropped.
inline QByteArray synchsafe(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char((v >> 21) & 0x7F);
    b[1] = char((v >> 14) & 0x7F);
    b[2] = char((v >> 7) & 0x7F);
    b[3] = char(v & 0x7F);
    return b;
}

inline QByteArray plain32(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// One 2.3 (plain size) or 2.4 (synchsafe size) frame.
inline QByteArray frame(int major, const char* id, const QByteArray& payload, quint8 statusFlags = 0,
                        quint8 formatFlags = 0)
{
    // Exactly four bytes are read from id, whatever its length.
    QByteArray f(id, 4);
    // A payload of 200 bytes gives 00 00 00 C8 for major 3 and 00 00 01 48 otherwise.
    f += major == 3 ? plain32(quint32(payload.size())) : synchsafe(quint32(payload.size()));
    f += char(statusFlags);
    f += char(formatFlags);
    f += payload;
    return f;
}

inline QByteArray tag(int major, const QByteArray& body, quint8 flags = 0)
{
    QByteArray t("ID3");
    t += char(major);
    t += char(0);
    t += char(flags);
    // The size leaves out the ten header bytes.
    t += synchsafe(quint32(body.size()));
    t += body;
    return t;
}

// ID3 unsynchronisation: 00 after every FF that precedes 00 or a byte >= E0,
// and after a final FF.
inline QByteArray unsynchronise(const QByteArray& in)
{
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        out += in[i];
        // FF E0 becomes FF 00 E0, while FF 41 stays as it is.
        if (quint8(in[i]) == 0xFF && (i + 1 == in.size() || quint8(in[i + 1]) >= 0xE0 || in[i + 1] == 0))
            out += char(0);
    }
    return out;
}

inline QByteArray textPayload(char encoding, const QByteArray& encodedText)
{
    return QByteArray(1, encoding) + encodedText;
}

inline QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 90));
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0xFF));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

} // namespace id3bytes
