/*
 * Describes one measured file so that results can be grouped and sorted by location. Parse derives
 * the folder, container and file names and the overall peak from the paths and channel records, so
 * those must be filled in first; operator< then orders parsed records by these names.
 */
#include "engine/records/tmeasurements.h"

#include <QFileInfo>

#include <utility>

TMeasurements &TMeasurements::operator=(TMeasurements &&other) noexcept
{
    // Without this test a self-move would clear its own channel list below.
    if (this == &other)
        return *this;
    FilePath.swap(other.FilePath);
    ContainerPath.swap(other.ContainerPath);
    Folder.swap(other.Folder);
    ContainerName.swap(other.ContainerName);
    FileName.swap(other.FileName);
    PeakLevel_dBFS = other.PeakLevel_dBFS;
    Loudness = other.Loudness;
    Gain_dB = other.Gain_dB;
    CorrPeak_dBFS = other.CorrPeak_dBFS;
    Valid = other.Valid;
    ChannelMeasurements = std::move(other.ChannelMeasurements);
    other.ChannelMeasurements.clear();
    return *this;
}

bool TMeasurements::Parse()
{
    Folder.clear();
    ContainerName.clear();
    FileName.clear();
    if (FilePath.isEmpty()) {
        // The names are already empty at this point, while the stored peak keeps its earlier
        // value.
        Valid = false;
        return false;
    }
    // Absolute, as the job builder compares it with the absolute folder of
    // an input: a relative path must land in the same group.
    if (ContainerPath.isEmpty()) {
        Folder = QFileInfo(FilePath).absolutePath();
    } else {
        const QFileInfo container(ContainerPath);
        Folder = container.absolutePath();
        ContainerName = container.fileName();
    }
    FileName = QFileInfo(FilePath).fileName();
    PeakLevel_dBFS = GetPeakLevel_dBFS();
    Valid = true;
    return true;
}

double TMeasurements::GetPeakLevel_dBFS() const
{
    if (ChannelMeasurements.isEmpty())
        return -1000.0;
    double peak = ChannelMeasurements.first().Peak_dBFS;
    for (const TFileMeasurements &channel : ChannelMeasurements)
        if (channel.Peak_dBFS > peak)
            peak = channel.Peak_dBFS;
    return peak;
}

// Order exists only between valid records. Within a folder, files without a container come first,
// because their empty container name compares lowest.
bool TMeasurements::operator<(const TMeasurements &other) const
{
    if (!Valid || !other.Valid)
        return false;
    if (int c = QString::compare(Folder, other.Folder, Qt::CaseSensitive))
        return c < 0;
    if (int c = QString::compare(ContainerName, other.ContainerName, Qt::CaseSensitive))
        return c < 0;
    return QString::compare(FileName, other.FileName, Qt::CaseSensitive) < 0;
}
