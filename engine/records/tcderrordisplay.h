#pragma once

#include "tsmartpointerarr.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// The read-error map of one ripped audio-CD track: the byte positions in the
// track's audio data (16-bit samples, channels interleaved, position 0 = the
// first audio byte) where the ripper met trouble, each with the kinds seen
// there, plus what turns positions into samples and times.
//
// A value class: the ripper owns one per worker and the window receives
// copies through a queued signal, so copying is deep (the slot array is
// duplicated). No lock of its own: one thread fills a map, others only see
// copies.
//
// Entries are appended in rising position order; a mark for the position of
// the last entry joins it, a mark for an earlier position is dropped. The
// slots are allocated once in Create, so marking never allocates.
class TCDErrorDisplay
{
public:
    // One entry; a free slot has BytePos -1 and no flag.
    struct TCDAudioByte
    {
        qint64 BytePos = -1;
        bool C2Error = false;         // the drive flagged the byte
        bool FatalError = false;      // judged not recoverable
        bool RecoveredError = false;  // judged probably recovered
        bool ReadError = false;       // a read of its sector failed
    };

    struct TParams
    {
        QString FileName;
        qint32 Channels = 0;
        qint64 FileSize = 0;    // audio data bytes
        qint64 SampleRate = 0;  // Hz, at least 1
    };

    static constexpr qint64 kMaxErrorsCnt = 20000;

    TCDErrorDisplay() = default;
    TCDErrorDisplay(const TCDErrorDisplay& other);
    TCDErrorDisplay& operator=(const TCDErrorDisplay& other);
    ~TCDErrorDisplay();

    // False on a ready map, a rate below 1 or when the slots cannot be had
    // (the map then stays not ready).
    bool Create(TParams& params);
    // Not ready, slots freed; name, channels, size and rate stay. True.
    bool Destroy();
    // Exact copy of `source`, free slots included. False only when the slots
    // cannot be allocated: this map is then not ready and has none.
    bool CopyContent(const TCDErrorDisplay& source);

    // The adders: nothing on a map that is not ready.
    void AddReadedError(qint64 pos);
    void AddDetectedC2Error(qint64 pos);
    void AddFatalError(qint64 pos);
    void AddRecoveredErrors(qint64 pos);
    // The append-or-match step alone: the slot index of the new or matching
    // entry, -1 when the mark is dropped (earlier position, map full, no
    // slots). Does not look at the ready flag.
    qint64 PosError(qint64 pos);

    void SetChannels(qint32 channels) { mChannels = channels; }
    void SetFileSize(qint64 size) { mFileSize = size; }

    // Checkpoint and rollback of the ripper: -1 when not ready; the setters
    // ignore negative values, a map that is not ready and (the count) values
    // above the capacity.
    qint64 GetLastByte() const;
    qint64 GetLastBytePositionInArr() const;
    void SetLastByte(qint64 value);
    void SetLastBytePositionInArr(qint64 value);

    // Ready and at least one entry.
    bool IsCorrect() const;
    qint64 GetErrCnt() const;
    // Null for an index outside 0..count-1 or a map without slots.
    const TCDAudioByte* GetCDError(qint64 index) const;
    QString GetFileName() const;
    // -1 (false, empty) also when the channel count is below 1.
    qint64 GetNumByte(qint64 index) const;
    qint64 GetNumSample(qint64 index) const;
    bool GetNumSampleChannel(qint64& sample, qint32& channel, qint64 index) const;
    // "hh:mm:ss.zzz" of the entry's sample frame.
    QString GetTime(qint64 index) const;
    qint64 GetAudioDataInFileSize_bytes() const;
    // Sample frames; 0 when not ready or without channels.
    qint64 GetAudioDataInFileSize_smpl() const;

    bool IsReady() const { return mReady; }
    bool IsOverflow() const { return mOverflow; }
    qint32 GetChannels() const { return mChannels; }
    qint64 GetSampleRate() const { return mSampleRate; }

private:
    enum TFlag { FlagRead, FlagC2, FlagFatal, FlagRecovered };
    void Mark(qint64 pos, TFlag flag);
    bool ValidIndex(qint64 index) const;

    qint64 mMaxErrorsCnt = kMaxErrorsCnt;
    qint64 mLastByte = 0;
    qint64 mLastBytePositionInArr = 0;  // entries in use
    TSmartPointerArr<TCDAudioByte> mErrors;
    bool mReady = false;
    QString mFileName;
    qint32 mChannels = 0;
    qint64 mFileSize = 0;
    qint64 mSampleRate = 0;
    bool mOverflow = false;  // a mark was dropped because the map was full
};

Q_DECLARE_METATYPE(TCDErrorDisplay)
