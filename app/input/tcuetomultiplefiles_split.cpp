// TCueToMultipleFiles: finding and preparing the base file, and cutting it
// into one file per track.
#include "app/input/tcuetomultiplefiles.h"

#include "app/codecs/tconvertfile.h"
#include "containers/filework.h"
#include "containers/taiffwork.h"
#include "containers/tdsffilework.h"
#include "containers/tflacdecoder.h"
#include "containers/twavwork.h"

#include "tsmartpointerarr2d.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

const QStringList kNativeMasks = {QStringLiteral("*.wav"), QStringLiteral("*.flac"), QStringLiteral("*.aiff"),
                                  QStringLiteral("*.aif"), QStringLiteral("*.dsf"), QStringLiteral("*.dff")};

const unsigned kPcmBlocksPerRead = 32;

// Start of a position in seconds in the single precision of ToSamples.
float CueSeconds(const TCueTime& t)
{
    const double frameSeconds = static_cast<double>(static_cast<float>(t.Frames)) / 75.0;
    return static_cast<float>(frameSeconds + (t.Min * 60.0 + t.Sec));
}

// A file's duration as a cue position, truncated to whole frames.
TCueTime DurationAsCueTime(quint64 frames, unsigned rate)
{
    TCueTime t;
    if (rate == 0)
        return t;
    const float d = static_cast<float>(frames) / static_cast<float>(rate);
    t.Min = static_cast<qint32>(d / 60.0f);
    const float s = d - static_cast<float>(t.Min) * 60.0f;
    t.Sec = static_cast<qint32>(s);
    t.Frames = static_cast<qint32>((s - static_cast<float>(t.Sec)) / (1.0f / 75.0f));
    return t;
}

enum class TCopyEnd { Done, Failed, Stopped };

// The samples of one base file that are read but not yet written or passed:
// a planar buffer whose first sample lies at input position Pos. Dropping
// moves the rest to the front, so writes always start at row 0.
struct TCarry
{
    TSmartPointerArr2D<double> Buffer;
    unsigned Channels = 0;
    quint64 Count = 0;   // samples held per channel
    qint64 Pos = 0;      // input position of the first held sample

    void Reset()
    {
        Count = 0;
        Pos = 0;
    }
    void Drop(quint64 n)
    {
        n = std::min(n, Count);
        if (n == 0)
            return;
        for (unsigned c = 0; c < Channels; ++c)
            std::memmove(Buffer.Data[c], Buffer.Data[c] + n, (Count - n) * sizeof(double));
        Count -= n;
        Pos += qint64(n);
    }
    // Appends n samples per channel; false when the buffer cannot grow.
    bool Append(double* const* rows, unsigned n)
    {
        const quint64 need = Count + n;
        if (need > Buffer.Columns) {
            if (need * 2 > 0xFFFFFFFFu || Buffer.ReCreateSaveData(Channels, std::uint32_t(need * 2)) == nullptr)
                return false;
        }
        for (unsigned c = 0; c < Channels; ++c)
            std::memcpy(Buffer.Data[c] + Count, rows[c], n * sizeof(double));
        Count = need;
        return true;
    }
};


// Raw copies move this many bytes per read and write (rounded to whole
// frames or block groups), through buffers made once per base file.
const quint64 kCopyBytes = 2u << 20;

// Frames of a WAV read as they lie in the file: the buffer holds input
// frames [Pos, Pos + Count) from frame Head on.
struct TFrameCarry
{
    std::vector<unsigned char> Buffer;
    unsigned FrameBytes = 0;
    unsigned Capacity = 0;   // frames
    unsigned Head = 0;
    unsigned Count = 0;
    qint64 Pos = 0;

    bool Prepare(unsigned frameBytes)
    {
        FrameBytes = frameBytes;
        Capacity = unsigned(std::max<quint64>(1, kCopyBytes / frameBytes));
        Head = Count = 0;
        Pos = 0;
        try {
            Buffer.resize(size_t(Capacity) * frameBytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Frames [start, end] of the input (what lies before the carry's
    // position passed over, never read twice) into the writer.
    TCopyEnd Copy(TWavWork& reader, TWavWork& writer, qint64 start, qint64 end, const std::atomic<bool>& stop,
                  QList<QString>& errs)
    {
        for (;;) {
            if (Pos < start) {
                const unsigned n = unsigned(std::min<qint64>(Count, start - Pos));
                Head += n;
                Count -= n;
                Pos += n;
            }
            if (Count > 0 && Pos <= end) {
                const unsigned n = unsigned(std::min<qint64>(Count, end - Pos + 1));
                const unsigned written =
                    writer.WriteRawFrames(Buffer.data() + size_t(Head) * FrameBytes, n, &errs);
                if (writer.HasIoError() || written != n)
                    return TCopyEnd::Failed;
                Head += n;
                Count -= n;
                Pos += n;
            }
            if (Count > 0 || Pos > end)
                return TCopyEnd::Done;
            Head = 0;
            Count = reader.ReadRawFrames(Buffer.data(), Capacity);
            if (Count == 0)
                return TCopyEnd::Done;   // end of input
            if (stop)
                return TCopyEnd::Stopped;
        }
    }
};

// 1-bit samples of a DSF, copied bit for bit into pieces that start
// anywhere: a piece's first sample becomes bit 0 of its first block.
//
// Input groups are read as they lie into Read. Channel c's input bytes are
// numbered from Pos / 8 on: byte 0 is Carried[c] when Lead is 1 (the byte a
// shifted copy still needed when the previous read ran out), the others lie
// in Read's blocks. A piece starting inside a byte is a shift of two
// neighbouring bytes. Next is the first sample not yet taken. Output is
// gathered as block groups in Out and written whole.
struct TDsdCarry
{
    static constexpr quint64 kBlock = 4096;   // bytes per channel block
    std::vector<unsigned char> Read;
    std::vector<unsigned char> Out;
    std::vector<unsigned char> Carried;
    unsigned Channels = 0;
    unsigned Groups = 0;      // groups per read and per write
    quint64 Lead = 0;         // 0 or 1
    quint64 Count = 0;        // input bytes held per channel, Lead included
    qint64 Pos = 0;           // a multiple of 8
    qint64 Next = 0;
    quint64 Total = 0;        // samples per channel of the input
    bool Ended = false;

    bool Prepare(unsigned channels, quint64 total)
    {
        Channels = channels;
        Groups = unsigned(std::max<quint64>(1, kCopyBytes / (kBlock * channels)));
        Lead = Count = 0;
        Pos = Next = 0;
        Total = total;
        Ended = false;
        try {
            Read.resize(size_t(Groups) * channels * kBlock);
            Out.resize(size_t(Groups) * channels * kBlock);
            Carried.resize(channels);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    const unsigned char* At(unsigned c, quint64 byte) const
    {
        if (byte < Lead)
            return &Carried[c];
        byte -= Lead;
        return Read.data() + ((byte / kBlock) * Channels + c) * kBlock + byte % kBlock;
    }

    // Drops the bytes before Next's and reads the next groups; false at the
    // end of the input.
    bool Refill(TDSFFileWork& reader)
    {
        const quint64 drop = std::min<quint64>(Count, quint64(Next - Pos) >> 3);
        const quint64 keep = Count - drop;
        if (keep > 1)
            return false;   // cannot happen: a refill comes with at most a byte left
        if (keep == 1)
            for (unsigned c = 0; c < Channels; ++c)
                Carried[c] = *At(c, drop);
        Lead = keep;
        Count = keep;
        Pos += qint64(drop * 8);
        const unsigned got = reader.ReadBlockGroups(Read.data(), Groups);
        if (got == 0) {
            Ended = true;
            return false;
        }
        Count += got * kBlock;
        return true;
    }

    // Writes the `bytes` per channel gathered in Out, holding `samples`.
    bool Flush(TDSFFileWork& writer, quint64 bytes, quint64 samples)
    {
        if (bytes == 0)
            return true;
        const quint64 groups = (bytes + kBlock - 1) / kBlock;
        const quint64 used = bytes - (groups - 1) * kBlock;
        if (used < kBlock)
            for (unsigned c = 0; c < Channels; ++c)
                std::memset(Out.data() + ((groups - 1) * Channels + c) * kBlock + used, 0, kBlock - used);
        return writer.WriteBlockGroups(Out.data(), unsigned(groups), samples);
    }

    // Samples [start, end] of every channel (what lies before Next passed
    // over, never read twice) into the writer.
    TCopyEnd Copy(TDSFFileWork& reader, TDSFFileWork& writer, qint64 start, qint64 end, const std::atomic<bool>& stop)
    {
        Next = std::max(Next, start);
        if (Total > 0)
            end = std::min(end, qint64(Total) - 1);
        const quint64 outCap = quint64(Groups) * kBlock;
        quint64 outBytes = 0;     // per channel, in Out
        quint64 outSamples = 0;   // what those bytes hold
        while (Next <= end) {
            const quint64 at = quint64(Next - Pos) >> 3;
            const unsigned shift = unsigned(Next & 7);
            const quint64 avail = Count > at ? Count - at : 0;
            // A shifted byte needs its successor unless the input has none.
            const quint64 ready = shift == 0 || Ended ? avail : (avail > 0 ? avail - 1 : 0);
            if (ready == 0) {
                if (Ended)
                    break;
                if (!Refill(reader)) {
                    if (Ended)
                        break;
                    return TCopyEnd::Failed;
                }
                if (stop)
                    return TCopyEnd::Stopped;
                continue;
            }
            // One run stays inside one input block and one output block.
            const quint64 inLeft = at < Lead ? 1 : kBlock - (at - Lead) % kBlock;
            const quint64 wanted = (quint64(end - Next) + 8) / 8;
            const quint64 n = std::min({ready, inLeft, kBlock - outBytes % kBlock, wanted});
            const quint64 samples = std::min<quint64>(n * 8, quint64(end - Next) + 1);
            unsigned char* const group = Out.data() + (outBytes / kBlock) * Channels * kBlock + outBytes % kBlock;
            for (unsigned c = 0; c < Channels; ++c) {
                const unsigned char* src = At(c, at);
                unsigned char* dst = group + c * kBlock;
                if (shift == 0) {
                    std::memcpy(dst, src, n);
                } else {
                    for (quint64 k = 0; k + 1 < n; ++k)
                        dst[k] = static_cast<unsigned char>((src[k] >> shift) | (src[k + 1] << (8 - shift)));
                    const unsigned following = at + n < Count ? *At(c, at + n) : 0u;
                    dst[n - 1] = static_cast<unsigned char>((src[n - 1] >> shift) | (following << (8 - shift)));
                }
                // DSF holds the first sample of a byte in its lowest bit.
                if (samples < n * 8)
                    dst[n - 1] &= static_cast<unsigned char>((1u << (samples % 8)) - 1);
            }
            Next += qint64(samples);
            outBytes += n;
            outSamples += samples;
            if (outBytes == outCap) {
                if (!Flush(writer, outBytes, outSamples))
                    return TCopyEnd::Failed;
                outBytes = outSamples = 0;
            }
        }
        return Flush(writer, outBytes, outSamples) ? TCopyEnd::Done : TCopyEnd::Failed;
    }
};

// Samples [start, end] through planar doubles (AIFF input): what the carry
// holds before the start is passed over, what it holds up to the end written.
TCopyEnd CopySamples(TAudioFileWork& reader, TAudioFileWork& writer, TSmartPointerArr2D<double>& readBuffer,
                     TCarry& carry, unsigned block, qint64 start, qint64 end, const std::atomic<bool>& stop,
                     QList<QString>& errs)
{
    const unsigned short channels = static_cast<unsigned short>(carry.Channels);
    for (;;) {
        if (carry.Pos < start)
            carry.Drop(quint64(start - carry.Pos));
        if (carry.Count > 0 && carry.Pos <= end) {
            const quint64 n = std::min<quint64>(carry.Count, quint64(end - carry.Pos + 1));
            const unsigned written = writer.WriteData(carry.Buffer.Data, channels, unsigned(n), &errs);
            if (writer.HasIoError() || written != n)
                return TCopyEnd::Failed;
            carry.Drop(n);
        }
        if (carry.Count > 0 || carry.Pos > end)
            return TCopyEnd::Done;
        const unsigned got = reader.ReadData(readBuffer.Data, channels, block, &errs);
        if (got == 0)
            return TCopyEnd::Done;   // end of input
        if (!carry.Append(readBuffer.Data, got))
            return TCopyEnd::Failed;
        if (stop)
            return TCopyEnd::Stopped;
    }
}

// "<folder>/<name> (n).<ext>", the number before the last extension.
QString NumberedPieceName(const QString& path, int n)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return info.path() + QLatin1Char('/') + base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
}

} // namespace

void TCueToMultipleFiles::RemoveInstance(TAudioFileWork* file)
{
    delete file;
}

void TCueToMultipleFiles::NormalizeCueIndexes()
{
    if (mCreated)
        intNormalizeCueIndexes();
}

void TCueToMultipleFiles::intNormalizeCueIndexes()
{
    if (mCuttedFiles.size() < 2)
        return;
    for (qsizetype i = 0; i < mCuttedFiles.size();) {
        if (!mCuttedFiles.at(i).Index01.IsValid()) {
            mCuttedFiles.removeAt(i);
            continue;
        }
        if (i + 1 < mCuttedFiles.size()) {
            const TCuttedFiles& next = mCuttedFiles.at(i + 1);
            if (mCuttedFiles.at(i).BaseFileName == next.BaseFileName)
                mCuttedFiles[i].End = next.Index00.IsValid() ? next.Index00 : next.Index01;
        }
        ++i;
    }
}

float TCueToMultipleFiles::GetLastSongBegin_sec()
{
    if (mCuttedFiles.isEmpty())
        return -1.0f;
    return CueSeconds(mCuttedFiles.last().Index01);
}

float TCueToMultipleFiles::GetFileSize_sec(QString fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    std::unique_ptr<TAudioFileWork> work;
    if (suffix == QLatin1String("wav"))
        work = std::make_unique<TWavWork>();
    else if (suffix == QLatin1String("aiff"))
        work = std::make_unique<TAiffWork>();
    else if (suffix == QLatin1String("dsf"))
        work = std::make_unique<TDSFFileWork>();
    if (work) {
        TWavWork::TParams params;
        params.FileName = fileName;
        QList<QString> errs;
        if (!work->Create(&params, &errs) || !work->OpenFile(false, false, &errs) || work->GetSampleRate() == 0) {
            work->Destroy();
            return -1.0f;
        }
        const float d = static_cast<float>(static_cast<double>(work->GetDataLen_smpls()) / work->GetSampleRate());
        work->Destroy();
        return d;
    }
    if (suffix == QLatin1String("flac")) {
        TFlacDecoder decoder(QString{});
        if (!decoder.is_valid())
            return -1.0f;
        decoder.set_md5_checking(true);
        if (decoder.init(QFile::encodeName(fileName).constData()) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return 1e-5f;
        decoder.process_until_end_of_metadata();
        decoder.finish();
        if (decoder.mSampleRate == 0)
            return -1.0f;
        return static_cast<float>(static_cast<double>(decoder.mTotalSamples) / decoder.mSampleRate);
    }
    return -1.0f;
}

QString TCueToMultipleFiles::ConvertInBaseFileToWAV()
{
    TConvertFile* convert = nullptr;
    {
        QMutexLocker lock(&mConvertFileMutex);
        convert = mConvertFile;
    }
    if (convert == nullptr || mStop)
        return QString();
    // The prepared copy's folder may not exist yet; failing to make it shows
    // as a failed preparation.
    QDir().mkpath(mParams.TempPath);
    TConvertFile::TParams request;
    request.FileIn = mBaseFileName;
    // Two preparations within one millisecond must not share a file.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    request.FileOut = mParams.TempPath + QStringLiteral("/in") + stamp + QStringLiteral(".wav");
    for (int n = 1; QFileInfo::exists(request.FileOut); ++n)
        request.FileOut = mParams.TempPath + QStringLiteral("/in") + stamp + QLatin1Char('-')
                          + QString::number(n) + QStringLiteral(".wav");
    request.WorkDir = mParams.TempPath;
    request.CachePath = mParams.TempPath;
    request.AdditionalExtensionsIn = mParams.AdditionalExtentionsIn;
    if (!convert->Create(request))
        return QString();
    // A stop that came before Create reached no TConvertFile.
    if (mStop)
        convert->Terminate();
    const QString prepared = convert->InFileConvertToWAV();
    convert->Destroy();
    return prepared;
}

QString TCueToMultipleFiles::PrepareBaseFile()
{
    const QString source = mBaseFileName;
    const QString prepared = ConvertInBaseFileToWAV();
    if (!prepared.isEmpty() && prepared != source && !mPreparedCopies.contains(prepared))
        mPreparedCopies.append(prepared);
    return prepared;
}

QString TCueToMultipleFiles::SearchConvertInBaseFile()
{
    if (QFileInfo::exists(mBaseFileName))
        return PrepareBaseFile();
    QStringList masks = kNativeMasks;
    for (const TAdditionalExtensions& entry : mParams.AdditionalExtentionsIn)
        masks.append(QStringLiteral("*.") + entry.NameExtension.toLower());
    QList<QString> candidates;
    // A sheet without a usable FILE line has no base file name: its folder
    // is the sheet's, never the process's working folder.
    const QString folder =
        mBaseFileName.isEmpty() ? QFileInfo(mParams.CueFileName).path() : QFileInfo(mBaseFileName).path();
    FindFileMaskWithNestedDirs(candidates, folder, masks, 0);
    if (candidates.isEmpty())
        return QString();
    const float lastStart = GetLastSongBegin_sec();
    for (const QString& candidate : candidates) {
        if (mStop)
            return QString();
        const float d = GetFileSize_sec(candidate);
        Log(QStringLiteral("File size, sec [") + candidate + QStringLiteral("] ") + QString::number(d, 'g', 6)
            + QStringLiteral(" Last song beg: ") + QString::number(lastStart, 'g', 6));
        const QString previous = mBaseFileName;
        mBaseFileName = candidate;
        if (d > 0 && lastStart > 0 && d > lastStart)
            return PrepareBaseFile();
        const QString prepared = PrepareBaseFile();
        if (!prepared.isEmpty())
            return prepared;
        mBaseFileName = previous;
    }
    return QString();
}

QList<QString> TCueToMultipleFiles::CutFileToFiles()
{
    QList<QString> pieces;
    mPreparedCopies.clear();
    if (mCuttedFiles.isEmpty())
        return pieces;
    if (!QDir().mkpath(QFileInfo(mCuttedFiles.first().FileName).path())) {
        Log(QStringLiteral("ERROR: cannot create the folder of ") + mCuttedFiles.first().FileName);
        return pieces;
    }
    mBaseFileName = mCuttedFiles.first().BaseFileName;
    intNormalizeCueIndexes();
    Log(QStringLiteral("Search input base file"));
    const QString firstPrepared = SearchConvertInBaseFile();
    Log(QStringLiteral("Input base file: ") + firstPrepared);
    if (firstPrepared.isEmpty() || mCuttedFiles.isEmpty()) {
        for (const QString& copy : mPreparedCopies)
            SafeDeleteFile(mParams.TempPath, copy);
        mPreparedCopies.clear();
        return pieces;
    }

    const QString firstKey = mCuttedFiles.first().BaseFileName;
    const bool oneBase = std::all_of(mCuttedFiles.cbegin(), mCuttedFiles.cend(),
                                     [&](const TCuttedFiles& r) { return r.BaseFileName == firstKey; });
    if (oneBase)
        for (TCuttedFiles& r : mCuttedFiles)
            r.BaseFileName = firstPrepared;
    const QString firstBase = mCuttedFiles.first().BaseFileName;

    std::unique_ptr<TAudioFileWork> reader;
    std::unique_ptr<TAudioFileWork> writer;
    const int type = GetFileType(firstPrepared);
    const bool dsd = type == 3;
    if (type == 2) {
        reader = std::make_unique<TAiffWork>();
        writer = std::make_unique<TWavWork>();
    } else if (dsd) {
        reader = std::make_unique<TDSFFileWork>();
        writer = std::make_unique<TDSFFileWork>();
    } else {
        reader = std::make_unique<TWavWork>();
        writer = std::make_unique<TWavWork>();
    }

    QList<TId3FrameDecoded> inputFrames;
    bool framesKept = false;
    // WAV to WAV and DSF to DSF copy the stored bytes; AIFF goes through
    // samples, since its bytes are big-endian.
    TSmartPointerArr2D<double> readBuffer;
    TCarry carry;
    TFrameCarry frameCarry;
    TDsdCarry dsdCarry;
    bool rawPcm = false;
    unsigned block = 0;
    unsigned channels = 0;
    unsigned rate = 0;
    qint64 dsdRemainder = -1;
    bool readerOpen = false;
    QString openBase;
    QList<QString> errs;

    QSet<QString> takenNames;
    const qsizetype count = mCuttedFiles.size();
    for (qsizetype i = 0; i < count && !mStop; ++i) {
        TCuttedFiles& record = mCuttedFiles[i];
        QList<TId3FrameDecoded> tags;
        const auto addFrame = [&tags](const char* id, const QString& text, const QString& description = QString()) {
            TId3FrameDecoded frame;
            frame.Id = QString::fromLatin1(id);
            frame.Text = text;
            frame.Description = description;
            tags.append(frame);
        };
        addFrame("TALB", mAlbumTitle);
        addFrame("COMM", mCatalog, QStringLiteral("Catalog Number"));
        addFrame("TPE2", mAlbumPerformer);
        addFrame("TYER", mYear);
        addFrame("TCON", mGenre);
        Log(QStringLiteral("Splitting (") + QString::number(i) + QStringLiteral("): ") + record.FileName
            + QStringLiteral(" [") + record.BaseFileName + QStringLiteral("]"));

        if (!readerOpen || record.BaseFileName != openBase) {
            openBase = record.BaseFileName;
            QString prepared;
            if (openBase == firstBase) {
                prepared = firstPrepared;
            } else {
                mBaseFileName = openBase;
                prepared = PrepareBaseFile();
            }
            reader->Destroy();
            readerOpen = false;
            TWavWork::TParams readParams;
            readParams.FileName = prepared;
            if (prepared.isEmpty() || !reader->Create(&readParams, &errs) || !reader->OpenFile(false, false, &errs)) {
                Log(QStringLiteral("ERROR: cannot open input base file [") + prepared + QStringLiteral("]"));
                break;
            }
            readerOpen = true;
            if (!framesKept) {
                inputFrames = reader->GetID3Frames();
                framesKept = !inputFrames.isEmpty();
            }
            qsizetype last = count - 1;
            if (!oneBase) {
                last = i;
                while (last + 1 < count && mCuttedFiles.at(last + 1).BaseFileName == openBase)
                    ++last;
            }
            rate = reader->GetSampleRate();
            mCuttedFiles[last].End = DurationAsCueTime(reader->GetDataLen_smpls(), rate);
            // DSD pieces are aligned to one native block (the remainder
            // starts the next piece).
            block = reader->GetBlockForRead_smpls();
            channels = reader->GetChannels();
            rawPcm = !dsd && type != 2 && TAudioFileWork::BytesPerSample(reader->GetSampleType()) > 0;
            bool ready = block != 0 && channels != 0;
            if (ready && dsd) {
                ready = dsdCarry.Prepare(channels, reader->GetDataLen_smpls());
            } else if (ready && rawPcm) {
                ready = frameCarry.Prepare(static_cast<TWavWork*>(reader.get())->FrameBytes());
            } else if (ready) {
                // A 304-frame read costs more in calls than in copying.
                carry.Channels = channels;
                ready = readBuffer.Create(channels, block * kPcmBlocksPerRead) != nullptr
                        && carry.Buffer.Create(channels, block * kPcmBlocksPerRead * 4) != nullptr;
                carry.Reset();
            }
            if (!ready) {
                Log(QStringLiteral("ERROR: not enough memory to split [") + prepared + QStringLiteral("]"));
                break;
            }
            dsdRemainder = -1;
        }

        writer->Destroy();
        qint64 start = record.Index01.ToSamples(int(rate));
        qint64 end = 0;
        const bool lastOfList = i == count - 1;
        if (lastOfList) {
            end = qint64(reader->GetDataLen_smpls());
        } else {
            end = record.End.ToSamples(int(rate));
            if (end > start)
                end -= 1;
        }
        if (end < 0)
            continue;
        if (dsd) {
            start -= std::max<qint64>(0, dsdRemainder);
            if (end > 0) {
                dsdRemainder = (end - start + 1) % qint64(block);
                if (dsdRemainder < 0)
                    dsdRemainder = 0;
                if (!lastOfList)
                    end -= dsdRemainder;
            }
        }

        addFrame("TIT2", record.Title);
        addFrame("TRCK", QString::number(record.TrackNum) + QLatin1Char('/') + QString::number(count));
        addFrame("TPE1", record.Performer);
        addFrame("TSRC", record.ISRC);
        static const QStringList kOwnIds = {QStringLiteral("talb"), QStringLiteral("comm"), QStringLiteral("tpe2"),
                                            QStringLiteral("tyer"), QStringLiteral("tcon"), QStringLiteral("tit2"),
                                            QStringLiteral("trck"), QStringLiteral("tpe1"), QStringLiteral("tsrc")};
        for (const TId3FrameDecoded& frame : inputFrames)
            if (!kOwnIds.contains(frame.Id.toLower()))
                tags.append(frame);
        if (dsd)
            record.FileName = ChangeFileExt(record.FileName, QStringLiteral("dsf"));
        // Two records of one number and title (a sheet that repeats a
        // track) would write one file twice: the later one is numbered.
        if (takenNames.contains(record.FileName)) {
            int n = 2;
            while (takenNames.contains(NumberedPieceName(record.FileName, n)))
                ++n;
            Log(QStringLiteral("Track file name taken in this split: ") + record.FileName);
            record.FileName = NumberedPieceName(record.FileName, n);
        }
        takenNames.insert(record.FileName);

        TWavWork::TParams writeParams;
        writeParams.FileName = record.FileName;
        writeParams.ForceUnknownChunks = mParams.ForceUnknownChunks;
        writeParams.ForceNoId3 = mParams.ForceNoId3;
        writeParams.Force32bitFormat = mParams.Force32bitFormat;
        writeParams.ForceNo64bitMarkers = mParams.ForceNo64bitMarkers;
        writeParams.DirectCopy = dsd;
        if (!writer->Create(&writeParams, &errs) || !writer->OpenFile(true, false, &errs)) {
            writer->Destroy();
            Log(QStringLiteral("ERROR: cannot create the track file [") + record.FileName + QStringLiteral("] ")
                + errs.join(QLatin1Char(' ')));
            continue;
        }
        // A piece that cannot be written whole is removed, never listed.
        const auto abandon = [&](const QString& why) {
            writer->CloseFile();
            writer->Destroy();
            QFile::remove(record.FileName);
            Log(QStringLiteral("ERROR: ") + why + QStringLiteral(" [") + record.FileName + QStringLiteral("] ")
                + writer->IoErrorText());
        };
        writer->CopyChunksFromAnotherFile(reader.get());
        writer->SetId3Tags(tags, true);
        if (!writer->SaveAllChunksNoData(&errs) || writer->HasIoError()) {
            abandon(QStringLiteral("cannot write the track file"));
            continue;
        }
        if (mStop) {
            abandon(QStringLiteral("stopped, track file removed"));
            break;
        }

        TCopyEnd copied = TCopyEnd::Done;
        if (dsd) {
            copied = dsdCarry.Copy(*static_cast<TDSFFileWork*>(reader.get()), *static_cast<TDSFFileWork*>(writer.get()),
                                   start, end, mStop);
        } else if (rawPcm) {
            auto& wavReader = *static_cast<TWavWork*>(reader.get());
            auto& wavWriter = *static_cast<TWavWork*>(writer.get());
            if (wavWriter.GetSampleType() != wavReader.GetSampleType() || wavWriter.FrameBytes() != frameCarry.FrameBytes)
                copied = TCopyEnd::Failed;
            else
                copied = frameCarry.Copy(wavReader, wavWriter, start, end, mStop, errs);
        } else {
            copied = CopySamples(*reader, *writer, readBuffer, carry, block * kPcmBlocksPerRead, start, end, mStop, errs);
        }
        const bool failed = copied == TCopyEnd::Failed;
        const bool stopped = copied == TCopyEnd::Stopped;
        if (failed) {
            abandon(QStringLiteral("cannot write the track file, left out"));
            continue;
        }
        if (stopped) {
            abandon(QStringLiteral("stopped, track file removed"));
            break;
        }
        const bool closed = writer->CloseFile() && !writer->HasIoError();
        if (!closed) {
            abandon(QStringLiteral("cannot complete the track file, left out"));
            continue;
        }
        writer->Destroy();
        pieces.append(record.FileName);
        if (mStop)
            break;
        Log(QStringLiteral("Splitted (") + QString::number(i) + QStringLiteral("): ") + record.FileName
            + QStringLiteral(" [") + QLocale::system().toString(QFileInfo(record.FileName).size())
            + QStringLiteral(" bytes]\n"));
    }

    writer->Destroy();
    reader->Destroy();
    writer.reset();
    reader.reset();
    for (const QString& copy : mPreparedCopies)
        SafeDeleteFile(mParams.TempPath, copy);
    mPreparedCopies.clear();
    return pieces;
}
