#pragma once

// DSF files for tests, written by the containers' own writer (ffmpeg and sox
// write none): stereo DSD64 holding `frames` samples on both channels, of
// one value (WriteConstant) or of a sine (WriteTone). With `directCopy` the
// values are the DSD bits themselves (1.0 gives all ones), else PCM that the
// modulator turns into DSD (1.0 is 0 dB).

#include "containers/tdsffilework.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dsffixture {

constexpr unsigned kRate = 2822400;

// `fill(first, n, out)` writes samples first .. first + n - 1 to out.
template <typename TFill>
bool Write(const QString& path, unsigned frames, bool directCopy, TFill fill)
{
    TDSFFileWork w;
    TAudioFileWork::TParams params;
    params.FileName = path;
    params.DirectCopy = directCopy;
    if (!w.Create(&params, nullptr) || !w.OpenFile(true, false, nullptr))
        return false;
    w.SetChannels(2);
    w.SetSampleRate(kRate);
    if (!w.SaveAllChunksNoData(nullptr))
        return false;
    constexpr unsigned kBlock = 282240;
    std::vector<double> samples(std::min(frames, kBlock));
    double* rows[2] = {samples.data(), samples.data()};
    for (unsigned done = 0; done < frames;) {
        const unsigned n = std::min(kBlock, frames - done);
        fill(done, n, samples.data());
        // The modulator may hold samples back until the close, so the count
        // a call returns is no measure of success; the close is.
        w.WriteData(rows, 2, n, nullptr);
        done += n;
    }
    return w.CloseFile();
}

inline bool WriteConstant(const QString& path, unsigned frames, double value = 0.0, bool directCopy = false)
{
    return Write(path, frames, directCopy,
                 [value](unsigned, unsigned n, double* out) { std::fill(out, out + n, value); });
}

inline bool WriteTone(const QString& path, unsigned frames, double hz, double amplitude)
{
    return Write(path, frames, false, [hz, amplitude](unsigned first, unsigned n, double* out) {
        const double step = 2.0 * M_PI * hz / kRate;
        for (unsigned i = 0; i < n; ++i)
            out[i] = amplitude * std::sin(step * static_cast<double>(first + i));
    });
}

} // namespace dsffixture
