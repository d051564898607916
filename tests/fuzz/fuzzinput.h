#pragma once

// Shared by the libFuzzer harnesses: the input as a file in a folder of the
// harness's own (the readers open paths, and the WAV and AIFF readers look
// for companion CD database files beside the file), and a read of a few
// blocks of samples through any container.

#include "containers/taudiofilework.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fuzzinput {

// Writes the input to <private folder>/<name> and returns its path; the
// folder lives as long as the process and holds nothing else.
inline QString AsFile(const uint8_t* data, size_t size, const QString& name)
{
    static QTemporaryDir folder(QDir(QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm")
                                                                                : QDir::tempPath())
                                    .filePath(QStringLiteral("tarnwell-fuzz-XXXXXX")));
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        abort();   // the harness itself is broken, not the reader
    return path;
}

// Opens `path` for reading through `work` and reads up to `blocks` blocks of
// samples, as a conversion does at its start, then closes the file.
inline void OpenAndRead(TAudioFileWork& work, const QString& path, int blocks = 4)
{
    TAudioFileWork::TParams params;
    params.FileName = path;
    QList<QString> errs;
    if (!work.Create(&params, &errs) || !work.OpenFile(false, false, &errs)) {
        work.Destroy();
        return;
    }
    work.GetID3Frames();
    QList<TDomainAlbumData> albums;
    work.GetDomainAlbumData(albums);
    const unsigned channels = work.GetChannels();
    const unsigned block = work.GetBlockForRead_smpls();
    // A header may claim thousands of channels; the reader's own buffers are
    // its business, the harness keeps its own within a few megabytes. One
    // exact allocation, left uninitialised: the reader writes before anyone
    // reads, and AddressSanitizer sees a write past the end.
    const quint64 samples = quint64(channels) * block;
    if (samples > 0 && samples <= (quint64(1) << 20)) {
        const std::unique_ptr<double[]> buffer(new double[samples]);
        std::vector<double*> planes(channels);
        for (unsigned c = 0; c < channels; ++c)
            planes[c] = buffer.get() + quint64(c) * block;
        for (int i = 0; i < blocks; ++i)
            if (work.ReadData(planes.data(), static_cast<unsigned short>(channels), block, &errs) == 0)
                break;
    }
    work.CloseFile();
    work.Destroy();
}

} // namespace fuzzinput
