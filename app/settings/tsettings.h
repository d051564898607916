#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A record that no operation reads or writes; it keeps its place in the
// record's layout.
class TSettingsTools
{
public:
    QList<int> Ints;
    QList<qint64> Items;
};

// Every persistent option of the program. One instance lives in the main
// window (MainWindow::mSettings); the window's settings reader fills it from
// the store once, the settings dialog and the status-bar switches edit it in
// place and the writer stores it back. Fields are named after their store
// keys; the constructor's defaults below are not always the values a
// missing key reads as (the reader has its own).
//
// Fields marked "no key" keep their default for the whole run.
class TSettings
{
public:
    TSettings();
    ~TSettings() = default;
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    // "%performer%/%year% - %album%/%tracknumm%%trackname%", set by static
    // initialisation before any record exists; copied into FileNameTemplate
    // by the constructor and taken for a missing FileNameTemplate key.
    static const QString DefaultFileNameTemplate;

    int ShowMessEndProc = 0;           // 1: the end of a run is announced by a notification
    int ShowMessLowDiskSpace = 1;      // no key; non-zero: warn when the disk runs low
    bool DontDSPForEqualSR = false;    // bit-perfect copy when the rates are equal
    bool DCSmooth = true;
    bool DownMix = false;
    int DownMixMode = 0;               // 0..2
    bool DCSmoothBegFirstTrackOnly = false;
    bool MinPhaseFilter = false;
    float ISOFirstTrackRemoveSilenceLen_ms = 2.0f; // seconds, despite the key's name (the store holds ms)
    bool ISOFirstTrackRemoveSilence = false;
    bool ISOAllTrackRemoveSilence = false;
    int FilterBandType = 0;            // the resampler's five filter kinds, 0..4
    bool Spare1 = false;               // no key
    bool ISOThruDff = true;
    bool Spare2 = false;               // no key
    bool Dither = false;
    int DitheringInvolving = 0;        // percent, 0..99
    int FlacCompressing = 5;           // -1..9
    QString SpareText;                 // no key
    bool IncludeSubDirectories = false;
    int CDDBNumTrying = 35;            // 1..35
    QString CDDBFailPhrase1;
    QString CDDBFailPhrase2;
    QString CDDBReadingParameters;
    bool FastCDRipper = true;          // false: safe ripping
    bool ForceCDx1Speed = false;
    QString LunettaExe;                // empty: the bundled CD metadata tool
    QString LunettaParams;
    QString CDDBServer;                // "http://host[:port]" of CD lookups; empty: the tool's build decides
    QString UnarchiverPath;            // "../" resolves against the program's folder
    QString ObsoleteUnarchiverPath1;   // no key; older defaults of UnarchiverPath
    QString ObsoleteUnarchiverPath2;   // no key
    QString UnarchiverParams;
    QString InstallCodecsDir;
    QString CacheDir;
    QString LastDir;
    QString LastPicDir;
    int SamplingRateIndex = 0;         // index of FreqDiskrCmb
    int BitDepthIndex = 0;             // index of OutBitCmb
    int OutFormatIndex = 0;            // index of OutFormatCmb
    bool TargetSaveNameDir = false;    // never true together with TargetSaveStructDir
    bool TargetSaveStructDir = false;
    TSettingsTools Tools;              // no key
    bool ForceUnknownChunks = false;
    bool Force32bitFormat = false;     // plain RIFF WAV, never RF64
    bool ForceNo64bitMarkers = true;
    bool ForceNoId3 = false;
    bool ID3PreDataChunk = false;
    bool ForceNoAllChunks = false;
    bool EncodeId3iTunesCompatible = false;
    qint8 MetadataTextEncoding = 1;    // ID3 text encoding 0..3; -1 keeps each frame's own
    bool PickUpArtworkFile = false;
    bool ReNameLastDirsArtistAlbum = true;
    bool DontLimitPathLen = false;
    bool ExtractFileToISODir = false;
    bool ISO1bitForceReadStereo = true;
    QString ISO1bitForceStereoKey;
    QString ISO1bitForceMltChKey;
    bool ISO1bitOnlySelectedChNum = false;
    QString ISO1bitChNumTemplate;
    int ProcessingPriority = 7;        // a QThread::Priority; 7 = inherit
    int DSDOutputAtt_dB = 0;
    int OutputAttenuator_dB = 0;
    int MtDataArtworkMaxWidth = 400;   // pixels
    int MtDataArtworkMaxHeight = 400;  // pixels
    QString CopyAddFilesFilter;
    int CopyAddFiles = 0;              // 1: copy the additional files
    QString DateLastCheckUpdate;
    int CheckUpdPeriod = 2;            // 0..6
    int CheckInfo = -1;                // news: -1 not asked yet, 0 off, 1 on
    QStringList ReadDataList;          // news items already read
    QString UpdateServer;              // "https://host[:port]"; default: the build's, often empty
    QString UpdateChecksumURL;         // the installer's checksum file; empty: the installer's + ".sha256"
    QString Encoding;                  // cue sheets: "Local" or a codec name
    QString Language;
    bool DebugLog = false;
    int DebugStepDelay_ms = 15000;     // no key
    QString FileNameTemplate;
    bool LoudR128 = false;
    int DefaultAvgNormLv = 0;          // dB
    bool SaveLNorm = false;
    bool PreferFilesToCUE = false;     // no key
    int MaxPathLenReserve = 32;        // no key; characters
    int SpareInt = 255;                // no key
    int MaxPathLen = 1024;             // no key; characters
    QString PlayerExePathPCM;
    QString PlayerExeParamsPCM;
    QString EditorExePathPCM;
    QString EditorExeParamsPCM;
    QString PlayerExePathDSD;
    QString PlayerExeParamsDSD;
    QString EditorExePathDSD;
    QString EditorExeParamsDSD;
    int MetaArtworkRAMCache = 50;      // percent of the installed memory
    QByteArray ClippingTableState;
};
