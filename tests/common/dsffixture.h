#pragma once

// DSF files for tests, written by the containers' own writer (ffmpeg and sox
// write none): stereo DSD64 holding `frames` samples of one value on both
// channels. With `directCopy` the values are the DSD bits themselves (1.0
// gives all ones), else PCM that the modulator turns into DSD.

#include "containers/tdsffilework.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace dsffixture {

inline bool WriteConstant(const QString& path, unsigned frames, double value = 0.0, bool directCopy = false)
{
    TDSFFileWork w;
    TAudioFileWork::TParams params;
    params.FileName = path;
    params.DirectCopy = directCopy;
    if (!w.Create(&params, nullptr) || !w.OpenFile(true, false, nullptr))
        return false;
    w.SetChannels(2);
    w.SetSampleRate(2822400);
    if (!w.SaveAllChunksNoData(nullptr))
        return false;
    constexpr unsigned kBlock = 282240;
    std::vector<double> samples(std::min(frames, kBlock), value);
    double* rows[2] = {samples.data(), samples.data()};
    for (unsigned done = 0; done < frames;) {
        const unsigned n = std::min(kBlock, frames - done);
        // The modulator may hold samples back until the close, so the count
        // a call returns is no measure of success; the close is.
        w.WriteData(rows, 2, n, nullptr);
        done += n;
    }
    return w.CloseFile();
}

} // namespace dsffixture
