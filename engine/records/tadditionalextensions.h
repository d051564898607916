#pragma once

#include "engine/records/tdecompressor.h"

#include <QList>
#include <QMetaType>
#include <QString>

// A sample format code of a job: 1, 16, 24, 25 (32-bit integer), 26 (64-bit
// integer), 32 (32-bit float) or 64 (64-bit float); see bitdepthcaptions.h.
using TSampleBit = qint32;

// One entry of a codec table: an external decoder (input table, one per file
// extension) or an external encoder (output table, one per output format).
// A plain value: copy and assignment copy every field. A default entry has
// every text and list empty; the six native formats at the head of the
// window's output table are such entries with an empty GroupName.
class TAdditionalExtensions
{
public:
    QString GroupName;               // INI group the entry came from; empty: never written
    QString NameExtension;           // extension without the dot, lower case
    QString NameExtensionDisplayed;  // shown in the format list, the menu and the settings
    QString UnavailableCodecMess;    // shown when the program is missing
    QString DownloadURL;             // archive of the program
    QString DownloadSHA256;          // its SHA-256, 64 hex digits; without it nothing is fetched
    QString ExeName;                 // program; "../" and "./" are relative to the application
    QString Params;                  // command-line template with %-macros
    QList<int> AllowedSampleRates_Hz;     // output: accepted rates, ascending
    QList<QString> AllowedSampleRatesCodes; // output: one "%srcode%" per rate
    QList<QString> AllowedBitDepth;       // output: captions such as "24 bit" or "32 bit float"
    QList<QString> AllowedBitDepthCodes;  // output: one "%bdcode%" per caption
    TDecompressor Decompressor;      // input: compressed DSDIFF
    QString PlayerExePath;
    QString PlayerExeParams;
    QString EditorExePath;
    QString EditorExeParams;
    QString MetaWriterUnavailableMess;  // output: shown when the tag writer is missing
    QString MetaWriterDownloadURL;      // output: archive of the tag writer
    QString MetaWriterDownloadSHA256;   // output: its SHA-256
    QString MetaWriterExeName;          // output: run on the encoded file; empty = none
    QString MetaWriterParams;           // output: its command-line template
    // Output: allowed channel counts; the table file keeps an empty
    // "AllowedChannelsCount" key for it and nothing reads it.
    QList<int> AllowedChannelsCount;
};

Q_DECLARE_METATYPE(TAdditionalExtensions)
