#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Text and byte helpers of the ID3v2 codec. Every reader is bounded by the
// byte count it is given; nothing reads past it.
class TId3Text
{
public:
    // Decodes one string of ID3 text encoding `encoding` from p[0..n) up to
    // its terminator (one zero byte, or one zero 16-bit unit for UTF-16).
    // consumed = bytes used including the terminator, or n when none found.
    // found (optional) tells whether a terminator was met.
    //   0 Latin-1, 3 UTF-8;
    //   1 UTF-16: a BOM decides, else little-endian unless the bytes plainly
    //     are big-endian;
    //   2 UTF-16BE: a BOM decides, else big-endian unless the bytes plainly
    //     are little-endian (files written before encoding 2 became BE).
    static QString Decode(int encoding, const unsigned char* p, size_t n, size_t* consumed = nullptr,
                          bool* found = nullptr);

    // Bytes up to the first zero byte (or n) as UTF-8 when valid, else Latin-1.
    static QString DecodeUtf8OrLatin1(const unsigned char* p, size_t n, size_t* consumed, bool* found);

    // The string in `encoding` followed by its terminator:
    //   0 Latin-1 + 00; 1 FF FE + UTF-16LE + 00 00; 2 UTF-16BE + 00 00; 3 UTF-8 + 00.
    static QByteArray Encode(int encoding, const QString& text);

    // Encodings 0 to 3 are the only ones ID3v2.3 and 2.4 define.
    static bool IsKnownEncoding(int encoding) { return encoding >= 0 && encoding <= 3; }

    static bool IsValidUtf8(const unsigned char* p, size_t n);

    // Undoes ID3 unsynchronisation: every FF 00 becomes FF.
    static QByteArray Resynchronise(const unsigned char* p, size_t n);

    // 28-bit synchsafe number of four bytes (top bits ignored).
    static quint32 SynchsafeToUInt(const unsigned char* p);
    static bool HasTopBitSet(const unsigned char* p);
    static quint32 BigEndian32(const unsigned char* p);
    static void PutSynchsafe(unsigned char* p, quint32 value);
    static void PutBigEndian32(unsigned char* p, quint32 value);
};
