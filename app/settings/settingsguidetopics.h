#pragma once

#include <QString>

// The guide pages the settings dialog links to: one page path of the online
// guide per topic. The topics are the subjects of the dialog's guide labels;
// two labels on one subject share its page. The paths are root-relative, so
// the form's texts carry no host: the guide-link pass (ApplyGuideLinks) puts
// the configured guide host in front of them, or shows plain text when the
// build has none. The form (forms/tsettingsdialog.ui) links to exactly these
// paths, and its tests hold it to this table.

struct TSettingsGuideTopic
{
    const char* topic;
    const char* path;
};

inline constexpr TSettingsGuideTopic kSettingsGuideTopics[] = {
    {"using several processor cores", "/tutorials/multi-core-processing"},
    {"bit-perfect conversion of ISO images", "/tutorials/bit-perfect-iso-conversion"},
    {"DC smoothing", "/tutorials/dc-smoothing"},
    {"improving sound quality", "/content/how-improve-sound-quality"},
    {"noise, overload and stability of DSD audio", "/educational/dsd-noise-overload-stability"},
    {"distortions when ISO images are converted to DSF, WAV, FLAC or AIFF", "/tutorials/iso-conversion-distortions"},
    {"dithering", "/educational/dithering-audio"},
    {"uncompressed FLAC", "/tutorials/uncompressed-flac"},
    {"FLAC sound quality", "/educational/flac-sound-quality"},
    {"the default average normalisation level", "/tutorials/normalize-audio#default-average-level"},
    {"the Broadcast Wave Format", "/educational/broadcast-wave-format"},
    {"level analysis for normalisation", "/tutorials/normalize-audio#level-analysis"},
    {"external audio codecs", "/tutorials/external-audio-codecs"},
    {"extracting stereo and multichannel tracks from ISO images", "/iso-conversion/stereo-multichannel-tracks"},
    {"removing the pause at the start of first tracks of ISO images", "/iso-conversion/first-track-pause"},
    {"the ISO conversion manual as a whole", "/iso-conversion"},
    {"the fast CD ripper", "/cd-ripper/fast-cd-ripper"},
    {"using a custom CD metadata program when ripping", "/cd-ripper/custom-cd-metadata-program"},
    {"iTunes-compatible metadata", "/metadata/itunes-compatible-tags"},
    {"unknown chunks", "/metadata/unknown-chunks"},
    {"32-bit WAV files", "/metadata/32-bit-wav"},
    {"omitting RF64 markers", "/metadata/no-rf64-markers"},
    {"omitting metadata", "/metadata/no-metadata"},
    {"metadata at the beginning of the file", "/metadata/metadata-before-audio-data"},
    {"omitting chunks", "/metadata/no-chunks"},
    {"picking up album artwork", "/metadata-editor/album-artwork#artwork-from-source-folder"},
    {"the file path and name template", "/tutorials/output-file-name-template"},
    {"the output directory", "/tutorials/output-directory"},
    {"the target directory of files extracted from ISO images", "/iso-conversion/extracted-files-directory"},
    {"metadata text encoding", "/metadata/text-encoding"},
    {"the maximum artwork size", "/metadata-editor/album-artwork#maximum-size"},
    {"copying additional files", "/tutorials/copy-additional-files"},
    {"the text encoding of cue sheets", "/tutorials/cue-sheet-encoding"},
    {"skins", "/tutorials/skins"},
    {"processing priority", "/tutorials/processing-priority"},
    {"updating the program", "/tutorials/updates"},
};

// The two guide links of the Tools dialog (forms/ttoolsdialog.ui), in the
// same form.
inline constexpr TSettingsGuideTopic kToolsGuideTopics[] = {
    {"downmixing multichannel audio to stereo", "/tutorials/multichannel-downmix"},
    {"counting clipped samples of the output files", "/tutorials/clipping-detection"},
};

// The page path of a topic of the table; empty for a topic it does not hold.
inline QString SettingsGuidePath(const QString& topic)
{
    for (const TSettingsGuideTopic& t : kSettingsGuideTopics) {
        if (topic == QLatin1String(t.topic))
            return QString::fromLatin1(t.path);
    }
    return QString();
}
