#pragma once

#include "engine/records/tfilemeasurements.h"
#include "engine/records/tloudnessparams.h"

#include <QList>
#include <QMetaType>
#include <QString>

// Level and loudness results of one measured file, sent from the conversion
// worker to the main window (queued signal) and kept there in a list sorted
// by folder, container name and file name.
class TMeasurements
{
public:
    QString FilePath;       // full path of the measured file
    QString ContainerPath;  // file (such as a disc image) holding this track; empty for a plain file
    QString Folder;         // absolute folder of ContainerPath when set, else of FilePath; sorted first
    QString ContainerName;  // file name of ContainerPath; sorted second
    QString FileName;       // file name of FilePath; sorted third
    double PeakLevel_dBFS = -1000.0;
    TLoudnessParams Loudness;
    double Gain_dB = 0.0;
    double CorrPeak_dBFS = -1000.0;
    bool Valid = false;     // the name fields were derived from the paths
    QList<TFileMeasurements> ChannelMeasurements;  // one per channel, in channel order

    TMeasurements() = default;
    TMeasurements(const TMeasurements &other) = default;
    TMeasurements &operator=(const TMeasurements &other) = default;
    // Exchanges the strings with the source, copies the numbers and takes
    // over the channel list, leaving the source's list empty.
    TMeasurements &operator=(TMeasurements &&other) noexcept;
    ~TMeasurements() = default;

    // Derives Folder, ContainerName, FileName and the peak level from the
    // paths and channel entries, and marks the record Valid. A record
    // without FilePath names no file: false, and it stays invalid.
    bool Parse();

    // The largest channel peak; -1000.0 without channels.
    double GetPeakLevel_dBFS() const;

    // Folder, then ContainerName, then FileName, case-sensitive (UTF-16 code
    // units); false when either record is not Valid.
    bool operator<(const TMeasurements &other) const;
};

Q_DECLARE_METATYPE(TMeasurements)
