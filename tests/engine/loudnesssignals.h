#pragma once

// Signals and judges shared by the loudness tests: stereo sine segments at
// given levels, a 32-bit float WAV writer and ffmpeg's ebur128 filter.

#include "judges.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace loudnesstest {

struct TSegment
{
    double Level_dBFS;  // sine peak level
    double Seconds;
};

// Planar channels of a sine at frequency hz, the same on every channel, with
// the level changing from segment to segment (phase continuous).
inline std::vector<std::vector<double>> SineSegments(const std::vector<TSegment> &segments, double rate,
                                                     int channels, double hz = 1000.0)
{
    std::size_t total = 0;
    for (const TSegment &s : segments)
        total += std::size_t(std::llround(s.Seconds * rate));
    std::vector<std::vector<double>> out(static_cast<std::size_t>(channels), std::vector<double>(total));
    std::size_t i = 0;
    for (const TSegment &s : segments) {
        const double amplitude = std::pow(10.0, s.Level_dBFS / 20.0);
        const std::size_t n = std::size_t(std::llround(s.Seconds * rate));
        for (std::size_t k = 0; k < n; ++k, ++i) {
            const double v = amplitude * std::sin(2.0 * M_PI * hz * double(i) / rate);
            for (auto &channel : out)
                channel[i] = v;
        }
    }
    return out;
}

inline void PutLE16(QByteArray &b, std::uint16_t v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

inline void PutLE32(QByteArray &b, std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

// A plain RIFF/WAVE file of 32-bit IEEE float samples, interleaved,
// little-endian. Samples are at full scale 1.0.
inline bool WriteFloatWav(const QString &path, const std::vector<std::vector<double>> &channels, std::uint32_t rate)
{
    const auto channelCount = std::uint16_t(channels.size());
    const std::size_t frames = channels.empty() ? 0 : channels[0].size();
    const std::uint64_t dataBytes = std::uint64_t(frames) * channelCount * 4u;
    if (dataBytes > 0xFFFFFFFFull - 64)
        return false;
    QByteArray header;
    header.append("RIFF");
    PutLE32(header, std::uint32_t(4 + (8 + 18) + (8 + dataBytes)));
    header.append("WAVE");
    header.append("fmt ");
    PutLE32(header, 18);
    PutLE16(header, 3);  // IEEE float
    PutLE16(header, channelCount);
    PutLE32(header, rate);
    PutLE32(header, rate * channelCount * 4u);
    PutLE16(header, std::uint16_t(channelCount * 4u));
    PutLE16(header, 32);
    PutLE16(header, 0);
    header.append("data");
    PutLE32(header, std::uint32_t(dataBytes));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        return false;
    QByteArray block;
    const std::size_t framesPerBlock = 65536;
    for (std::size_t start = 0; start < frames; start += framesPerBlock) {
        const std::size_t end = std::min(frames, start + framesPerBlock);
        block.resize(qsizetype((end - start) * channelCount * 4u));
        char *p = block.data();
        for (std::size_t f = start; f < end; ++f) {
            for (const auto &channel : channels) {
                const float sample = float(channel[f]);
                std::uint32_t bits;
                std::memcpy(&bits, &sample, 4);
                qToLittleEndian(bits, p);
                p += 4;
            }
        }
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

struct TFfmpegLoudness
{
    bool Ok = false;
    double Integrated = 0.0;  // LUFS, one decimal as ffmpeg prints it
    double Range = 0.0;       // LU (EBU Tech 3342 method)
    QString Log;
};

// Integrated loudness and range of a file by ffmpeg's ebur128 filter, read
// from the summary it prints at the end.
inline TFfmpegLoudness FfmpegEbur128(const QString &path)
{
    TFfmpegLoudness result;
    const judges::TRun ffmpeg = judges::Run(
        QStringLiteral("ffmpeg"), {QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-i"), path,
                                   QStringLiteral("-filter_complex"), QStringLiteral("ebur128"), QStringLiteral("-f"),
                                   QStringLiteral("null"), QStringLiteral("-")});
    // The filter prints its summary to stderr; a failed run leaves its reason.
    result.Log = ffmpeg ? QString::fromLocal8Bit(ffmpeg.Err) : ffmpeg.Failure();
    const qsizetype summary = result.Log.lastIndexOf(QStringLiteral("Summary:"));
    if (!ffmpeg || summary < 0)
        return result;
    const QString tail = result.Log.mid(summary);
    const QRegularExpression integrated(QStringLiteral("\\bI:\\s*(-?[0-9.]+) LUFS"));
    const QRegularExpression range(QStringLiteral("\\bLRA:\\s*(-?[0-9.]+) LU"));
    const auto i = integrated.match(tail);
    const auto r = range.match(tail);
    if (!i.hasMatch() || !r.hasMatch())
        return result;
    result.Integrated = i.captured(1).toDouble(&result.Ok);
    bool rangeOk = false;
    result.Range = r.captured(1).toDouble(&rangeOk);
    result.Ok = result.Ok && rangeOk;
    return result;
}

// Row pointers of planar channels starting at sample offset.
inline std::vector<double *> Rows(std::vector<std::vector<double>> &channels, std::size_t offset = 0)
{
    std::vector<double *> rows;
    for (auto &c : channels)
        rows.push_back(c.data() + offset);
    return rows;
}

} // namespace loudnesstest
