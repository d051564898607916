#pragma once

// The fixed 92-byte head of a DSF file ("DSD " chunk, "fmt " chunk, the
// "data" chunk header), shared by the reader, the writer and the tag
// replacement. All fields little-endian.

#include <QtEndian>

namespace TDsfLayout {

constexpr quint64 kHeaderSize = 92;
constexpr quint64 kBlockSize = 4096;            // bytes per channel block

// Header field offsets.
enum : int {
    kTotalSize = 12,
    kMetadataOffset = 20,
    kChannelType = 48,
    kChannelCount = 52,
    kSamplingFrequency = 56,
    kBitsPerSample = 60,
    kSampleCount = 64,
    kBlockSizeField = 72,
    kDataSize = 84,
};

inline quint64 Get64(const unsigned char* h, int at) { return qFromLittleEndian<quint64>(h + at); }
inline quint32 Get32(const unsigned char* h, int at) { return qFromLittleEndian<quint32>(h + at); }
inline void Put64(unsigned char* h, int at, quint64 v) { qToLittleEndian(v, h + at); }
inline void Put32(unsigned char* h, int at, quint32 v) { qToLittleEndian(v, h + at); }

} // namespace TDsfLayout
