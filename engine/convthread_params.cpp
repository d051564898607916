#include "engine/tconvthread.h"

TConvThread::TParams::TParams() = default;

// Qt values share their data until one side changes it; the modulator and the
// album entry are deep copies by their own operations.
TConvThread::TParams::TParams(const TParams& other) = default;

TConvThread::TParams& TConvThread::TParams::operator=(const TParams& other)
{
    if (this == &other)
        return *this;
    Param = other.Param;
    FileIn = other.FileIn;
    FileInOriginal = other.FileInOriginal;
    FirstFileForMerging = other.FirstFileForMerging;
    FirstMergedOutFile = other.FirstMergedOutFile;
    MergedOutFileName = other.MergedOutFileName;
    FirstMergedInFile = other.FirstMergedInFile;
    LastFileForMerging = other.LastFileForMerging;
    Merge = other.Merge;
    MergedTrackNum = other.MergedTrackNum;
    TotalMergedSamplesBeg = other.TotalMergedSamplesBeg;
    FileOut = other.FileOut;
    ApplyCDAlbumData = other.ApplyCDAlbumData;
    OutFreq = other.OutFreq;
    OutBit = other.OutBit;
    Dither = other.Dither;
    DitheringInvolving = other.DitheringInvolving;
    FlacCompressing = other.FlacCompressing;
    OutputVolume = other.OutputVolume;
    OutputAttenuator_dB = other.OutputAttenuator_dB;
    DontDSPForEqualSR = other.DontDSPForEqualSR;
    DCSmooth = other.DCSmooth;
    DCSmoothBegFirstTrackOnly = other.DCSmoothBegFirstTrackOnly;
    FirstTrackInFolder = other.FirstTrackInFolder;
    ISOFirstTrack = other.ISOFirstTrack;
    ISOFirstTrackRemoveSilenceLen_ms = other.ISOFirstTrackRemoveSilenceLen_ms;
    ISOFirstTrackRemoveSilence = other.ISOFirstTrackRemoveSilence;
    ISOAllTrackRemoveSilence = other.ISOAllTrackRemoveSilence;
    InConverterExeNames = other.InConverterExeNames;
    InConverterParams = other.InConverterParams;
    InDecompressor = other.InDecompressor;
    OutConverterExeNames = other.OutConverterExeNames;
    OutConverterParams = other.OutConverterParams;
    OutSampleRateCode = other.OutSampleRateCode;
    OutBitDepthCode = other.OutBitDepthCode;
    OutMetaWriterExeNames = other.OutMetaWriterExeNames;
    OutMetaWriterParams = other.OutMetaWriterParams;
    OutCodec = other.OutCodec;
    BWFCreate = other.BWFCreate;
    BWFRewrite = other.BWFRewrite;
    BWFEnabled = other.BWFEnabled;
    BWFVersion = other.BWFVersion;
    BextTemplate = other.BextTemplate;
    BWFProcessCode = other.BWFProcessCode;
    LoudR128 = other.LoudR128;
    CachePath = other.CachePath;
    MinPhaseFilter = other.MinPhaseFilter;
    FilterBandType = other.FilterBandType;
    InvertPolarity = other.InvertPolarity;
    EncodeId3iTunesCompatible = other.EncodeId3iTunesCompatible;
    PickUpArtworkFile = other.PickUpArtworkFile;
    ReNameLastDirsArtistAlbum = other.ReNameLastDirsArtistAlbum;
    ExtractFileToISODir = other.ExtractFileToISODir;
    ForceUnknownChunks = other.ForceUnknownChunks;
    ForceNoId3 = other.ForceNoId3;
    ID3PreDataChunk = other.ID3PreDataChunk;
    ForceNoAllChunks = other.ForceNoAllChunks;
    Force32bitFormat = other.Force32bitFormat;
    ForceNo64bitMarkers = other.ForceNo64bitMarkers;
    CDDBNumTrying = other.CDDBNumTrying;
    CDDBFailPhrase1 = other.CDDBFailPhrase1;
    CDDBFailPhrase2 = other.CDDBFailPhrase2;
    CDDBReadingParameters = other.CDDBReadingParameters;
    FastCDRipper = other.FastCDRipper;
    ForceCDx1Speed = other.ForceCDx1Speed;
    GetMetadataFromInputFilePath = other.GetMetadataFromInputFilePath;
    CuttedFile = other.CuttedFile;
    MetadataTextEncoding = other.MetadataTextEncoding;
    Gapless = other.Gapless;
    ConvertersList = other.ConvertersList;
    SigmaDeltaMod = other.SigmaDeltaMod;
    GaplessInPos = other.GaplessInPos;
    GaplessOutPos = other.GaplessOutPos;
    DomainAlbumData.Copy(other.DomainAlbumData);
    OnlyMeasure = other.OnlyMeasure;
    ISOSourceFile = other.ISOSourceFile;
    DSDOutputAtt_dB = other.DSDOutputAtt_dB;
    MtDataArtworkMaxWidth = other.MtDataArtworkMaxWidth;
    MtDataArtworkMaxHeight = other.MtDataArtworkMaxHeight;
    CDPreEmphasis = other.CDPreEmphasis;
    Artwork = other.Artwork;
    ArtworkPictureType = other.ArtworkPictureType;
    DownMix = other.DownMix;
    DownMixMode = other.DownMixMode;
    StepDelay = other.StepDelay;
    StepDelay_ms = other.StepDelay_ms;
    FileNameTemplate = other.FileNameTemplate;
    DontLimitPathLen = other.DontLimitPathLen;
    LunettaExe = other.LunettaExe;
    LunettaParams = other.LunettaParams;
    return *this;
}

TConvThread::TParams::~TParams() = default;
