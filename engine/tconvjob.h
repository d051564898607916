#pragma once

#include "containers/tflacencoder.h"
#include "engine/dsp/tdownmixer.h"
#include "engine/tblockwriter.h"
#include "engine/tchannelthreads.h"
#include "engine/tconvthread.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <vector>

// Everything one call of TConvThread::run works on: the private copy of the
// job record, the file objects, the processing chain, the buffers and the
// loop values. Owned by run; released by TConvThread::ReleaseJobObjects.
struct TConvJob
{
    TConvThread::TParams P;  // the private copy of the job

    // Input preparation
    QString PreparedInFile;
    TAudioFileWork* In = nullptr;   // owned, released through RemoveInstance
    bool InIsDSF = false;
    bool InFromSACDImage = false;
    bool InIsCuePiece = false;
    bool InIsCDTrack = false;
    int CDTrackNumber = -1;
    QElapsedTimer Elapsed;

    // Naming
    QString NamingAlbum, NamingAlbumPerformer, NamingYear, NamingTrackName, NamingTrackNum,
        NamingTrackPerformer, NamingISRC;
    int AlbumTrackIndex = -1;
    int EffectiveOutRate = 0;

    // Output and chain
    TAudioFileWork* Out = nullptr;  // owned, released through RemoveInstance
    int OutType = -1;
    bool WritesHeader = true;
    // The written file was made by this job, not a merge chain's file it
    // continues.
    bool MadeWrittenFile = false;
    // The merged output's cue sheet was created (truncated) by this job, the
    // first piece of its chain.
    bool MadeCueSheet = false;
    bool DsdToPcm = false;
    int InRate = 0;
    int InBits = 0;
    int InChannels = 0;
    bool InFloat = false;
    int OutChannels = 0;
    std::vector<TConverter1Ch> Converters;
    // Declared after Converters, so that its threads end before those go.
    TChannelThreads Channels;
    std::vector<std::int32_t> Produced;  // per output channel: the block's Convert4 results
    TDownMixer DownMixer;
    TSmartPointerArr<double*> InRows;
    TSmartPointerArr<double*> OutRows;
    TSmartPointerArr<double> InBuf;    // InChannels x InCapacity, one block
    TSmartPointerArr<double> OutBuf;   // OutChannels x OutCapacity, one block
    TSmartPointerArr<double> ZeroRow;  // InCapacity zeros, the tail drain's input
    TSmartPointerArr<double*> ZeroRows;
    quint64 InCapacity = 0;
    quint64 OutCapacity = 0;
    double RateRatio = 1.0;
    qint64 SkipBlocks = 0;
    qint64 SamplesToProcess = 0;
    // The length at the output rate of the input samples the converters
    // really get (up to the track's end or the file's, whichever comes
    // first, less the lead-in that is skipped): what this job owes the
    // stream. The drain, the end fade and the gapless and merge counters
    // all count from it, so a dropped lead-in shortens the track instead of
    // coming back as silence at its end.
    qint64 OutLength = 0;
    qint64 ProgressStep = 0;
    bool CheckInFade = false;
    qint64 StartRampLen = 0;
    qint64 FadeInLen = 0;
    qint64 FadeOutLen = 0;
    qint64 FadeOutHalf = 0;
    qint64 FadeOutStart = 0;

    // Block loop
    bool LastBlock = false;
    bool StoppedInLoop = false;
    bool WriteFailed = false;
    qint64 BlockIndex = 0;
    qint64 TotalRead = 0;
    qint64 ProgressCount = 0;
    qint64 OutPos = 0;
    qint64 TotalWritten = 0;
    std::vector<qint64> RampPos;
    qint64 FadeInPos = 0;
    qint64 FadeOutPos = 0;

    // Output work beside the conversion (where the output does much of its
    // own: the DSD modulator, the FLAC encoder): the writer writes a block from one set of
    // output rows while the next block converts into the other. The
    // modulator's channels then run on threads of their own. Declared last,
    // so that the writer ends before anything it uses goes.
    TSmartPointerArr<double*> OutRowsB;
    TSmartPointerArr<double> OutBufB;
    TChannelThreads WriterChannels;
    qint64 WriterWritten = 0;   // samples the writer wrote, touched by the writer only while it writes
    bool WriterShort = false;   // the writer met a failed or short write
    // A FLAC output encoded by the writer from every block it writes to the
    // WAV file, in place of the pass over that file after the loop.
    std::unique_ptr<TFlacEncoder> Flac;
    bool FlacStreamed = false;  // the job encodes its FLAC output beside the conversion
    bool FlacFailed = false;    // libFLAC refused a block (set by the writer)
    TBlockWriter Writer;
};
