// Ripping one audio-CD track into an AIFF file: sectors with their C2 error
// flags in blocks of up to 1600, read three times and compared byte by byte
// (safe mode) or once (fast mode). The first sign of trouble lowers the
// drive to single speed, once per track; after that every doubtful byte is
// judged fatal or recovered and marked in the worker's error map.
//
// The drive is the one the marker of the track's volume folder names
// (platform/cd/readcdtoc.h); the caller holds mCopyFromCDMutex.
#include "engine/tconvthread.h"

#include "containers/taiffwork.h"
#include "platform/cd/cddevice.h"
#include "platform/cd/readcdtoc.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <array>
#include <climits>
#include <cstring>

// Pause in milliseconds, taken after each read pass and once more after the file is closed, when
// the job's StepDelay is set. Atomic because the rip reads it without holding a lock.
std::atomic<int> TConvThread::sCDStepDelay_ms{20000};

namespace {

// A full block is 1600 * 2352 / 176400, about 21.3 seconds of audio, and is read in 16 chunks of
// 100 sectors.
constexpr int kRipBlockSectors = 1600;
constexpr int kRipChunkSectors = 100;
constexpr int kRipAudioBytes = CdDevice::kUserDataBytes;                                 // 2352
// The 294 flag bytes hold one bit for each of the 2352 audio bytes (294 * 8 = 2352) and follow the
// audio within each raw sector. The unpacking loop relies on this layout, so kRipAreas has to ask
// for exactly these two areas.
constexpr int kRipRawSectorBytes = CdDevice::kUserDataBytes + CdDevice::kErrorFlagsBytes;  // 2646
constexpr unsigned char kRipAreas = CdDevice::AreaUserData | CdDevice::AreaErrorFlags;
// In kilobytes per second: 44100 frames of 4 bytes make about 176 kB.
constexpr unsigned short kRipSingleSpeed = 176;
constexpr unsigned short kRipFastestSpeed = 0xFFFF;
constexpr int kRipSampleRate = 44100;
// One pass of a full block. The flags are unpacked to one byte per audio byte, so their rows have
// the same size as the sample rows.
constexpr std::uint32_t kRipRowBytes = kRipBlockSectors * kRipAudioBytes;  // 3763200
// Three is the smallest number of passes in which two equal readings can outvote a third; it also
// sizes the per-pass arrays and the vote tables.
constexpr int kRipMaxPasses = 3;

// The marker's first line as it stands, for the message of a marker that
// names no drive.
QString RipMarkerFirstLine(const QString& trackFile)
{
    QFile marker(QFileInfo(trackFile).absolutePath() + QLatin1Char('/') + CDTocMarkerName());
    if (!marker.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(marker.readLine(4096)).trimmed();
}

// Goes through memcpy because the header fields are not all aligned for a direct store, the one at
// offset 22 for instance.
void RipPutBE32(unsigned char* dst, quint32 value)
{
    const int swapped = TAiffWork::SwapBytesL(static_cast<int>(value));
    std::memcpy(dst, &swapped, 4);
}

void RipPutBE16(unsigned char* dst, quint16 value)
{
    const short swapped = TAiffWork::SwapBytesS(static_cast<short>(value));
    std::memcpy(dst, &swapped, 2);
}

} // namespace

// Bits 0x10 and 0x02 together give 2352 + 294 = 2646. Bits not tested here add nothing, so a mask
// with none of the three yields 0, which ReadCDAudio refuses.
unsigned int TConvThread::SectorSize(unsigned char areas)
{
    unsigned int size = 0;
    if (areas & 0x10)
        size += CdDevice::kUserDataBytes;
    if (areas & 0x02)
        size += CdDevice::kErrorFlagsBytes;
    if (areas & 0x04)
        size += 9;
    return size;
}

// 176400 is 44100 frames * 2 channels * 2 bytes, so 352800 bytes give 2.0 seconds.
float TConvThread::ByteToSec(unsigned int bytes)
{
    return static_cast<float>(bytes) / 176400.0f;
}

// Takes over just the four fields a rip needs and leaves the rest of mParams alone. It refuses
// once mCreated is set.
bool TConvThread::SetCDRipJob(const TParams& params)
{
    if (mCreated)
        return false;
    QMutexLocker lock(&mParamsMutex);
    mParams.FileIn = params.FileIn;
    mParams.FastCDRipper = params.FastCDRipper;
    mParams.ForceCDx1Speed = params.ForceCDx1Speed;
    mParams.StepDelay = params.StepDelay;
    return true;
}

// Hands out a copy made under the lock, so the caller can go through it while the rip keeps
// marking errors.
void TConvThread::GetCDErrorDisplay(TCDErrorDisplay& out)
{
    QMutexLocker lock(&mCDErrorsMutex);
    out.CopyContent(mCDErrors);
}

// Returns the number of bytes read, or -1 on failure. data points into mCDReadBuffer, which the
// worker owns and the next call reuses, so the caller copies what it needs before reading again
// and never frees the pointer.
int TConvThread::ReadCDAudio(CdDevice* device, unsigned char*& data, unsigned char areas, int firstSector,
                             int sectorCount)
{
    data = nullptr;
    // Computed in 64 bits so that a large sector count is caught by the INT_MAX test instead of
    // wrapping; a zero or negative count is refused as well.
    const qint64 total = qint64(SectorSize(areas)) * sectorCount;
    if (total <= 0 || total > INT_MAX || !device)
        return -1;
    if (!mCDReadBuffer.Create(static_cast<std::uint32_t>(total)))
        return -1;
    // After a short read the rest of the buffer holds zeros and not bytes of an earlier read.
    std::memset(mCDReadBuffer.Data, 0, static_cast<size_t>(total));
    data = mCDReadBuffer.Data;
    const int got = device->ReadCd(firstSector, sectorCount, areas, data);
    if (got < 0) {
        Log(QStringLiteral("Read CD audio error ") + device->ErrorString());
        return -1;
    }
    // Never reports more than the buffer holds, since the caller uses the result as a copy length.
    return static_cast<int>(qMin<qint64>(got, total));
}

// ForceCDx1Speed overrides the requested speed. With it set, even the fastest-speed request at the
// start of a rip becomes single speed.
bool TConvThread::CDRomSetReadSpeed(CdDevice* device, unsigned short speed)
{
    bool single = false;
    {
        QMutexLocker lock(&mParamsMutex);
        single = mParams.ForceCDx1Speed;
    }
    if (device)
        device->SetSpeed(single ? kRipSingleSpeed : speed);
    return true;
}

// pos is a byte offset into the audio data, not into the file, so the 54 header bytes are not
// counted. Kind 0 is a failed read, 1 a C2 flag, 2 a fatal byte and any other value a recovered
// one.
void TConvThread::MarkCDError(int kind, qint64 pos)
{
    // Marks are rare (doubtful bytes only); the lock lets GetCDErrorDisplay
    // copy the map from any thread while a rip runs.
    QMutexLocker lock(&mCDErrorsMutex);
    switch (kind) {
    case 0: mCDErrors.AddReadedError(pos); break;
    case 1: mCDErrors.AddDetectedC2Error(pos); break;
    case 2: mCDErrors.AddFatalError(pos); break;
    default: mCDErrors.AddRecoveredErrors(pos); break;
    }
}

// Finds the track's sector range in the disc's TOC, writes the AIFF header from it and then
// appends the audio block by block. True means that every sector was read and written. After a
// failure or a stop in the loop the file stays on disk incomplete, so the caller has to go by the
// result and not by the file's existence.
bool TConvThread::MakeCopyFile(QString outFile, QString trackFile)
{
    QString fileIn;
    bool fast = false;
    bool stepDelay = false;
    {
        QMutexLocker lock(&mParamsMutex);
        fileIn = mParams.FileIn;
        fast = mParams.FastCDRipper;
        stepDelay = mParams.StepDelay;
    }
    bool mapCreated = false;
    {
        // The map is rebuilt for each track, so marks of the previous one do not carry over. If it
        // can't be created, that is only logged and the rip goes on.
        QMutexLocker lock(&mCDErrorsMutex);
        mCDErrors.Destroy();
        TCDErrorDisplay::TParams params;
        params.FileName = fileIn;
        params.SampleRate = kRipSampleRate;
        mapCreated = mCDErrors.Create(params);
    }
    if (!mapCreated)
        Log(QStringLiteral("Can't create '") + fileIn + QStringLiteral("'"));
    if (mStop)
        return false;
    if (QFileInfo(trackFile).suffix().compare(QLatin1String("aiff"), Qt::CaseInsensitive) != 0)
        return false;

    // The drive: the one the volume's marker names, holding the disc the
    // marker was made for. Closed on every way out by the owner.
    QString deviceString;
    QByteArray tocHash;
    if (!ReadCDTocMarker(trackFile, deviceString, tocHash)) {
        Log(QStringLiteral("Wrong BSD path '") + RipMarkerFirstLine(trackFile) + QStringLiteral("'"));
        return false;
    }
    QString openError;
    std::unique_ptr<CdDevice> device = OpenCdDevice(deviceString, openError, tocHash);
    if (!device) {
        Log(QStringLiteral("Impossibly open device '") + deviceString + QStringLiteral("': ") + openError);
        return false;
    }
    device->SetLog([this](const QString& line) { Log(line); });

    mCDSessions.clear();
    mCDTracks.clear();
    QList<QString> tocLines;
    const bool tocRead = ReadCDTOC(device.get(), trackFile, mCDSessions, mCDTracks, mCDRawTOC, tocLines);
    const QString tocText = tocLines.join(QString());
    if (!tocRead) {
        Log(QStringLiteral("Impossibly read TOC: ") + tocText);
        return false;
    }
    Log(QStringLiteral("Read TOC complete: ") + tocText);
    if (mCDTracks.isEmpty() || mCDSessions.isEmpty()) {
        Log(QStringLiteral("Impossibly found tracks ") + QString::number(mCDTracks.size())
            + QStringLiteral(" / sessions ") + QString::number(mCDSessions.size()));
        return false;
    }

    const QString baseName = QFileInfo(trackFile).completeBaseName();
    const QStringList parts = baseName.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (baseName.isEmpty() || parts.isEmpty()) {
        Log(QStringLiteral("Wrong track file name '") + trackFile + QStringLiteral("'"));
        return false;
    }
    // The track number comes from the first word of the file name: "Track07 Intro.aiff" gives
    // "Track07" and then "7", while "Track12" gives "12". "Track00" gives 0 and is refused below.
    const QString token = parts.first();
    QString digits = token;
    digits.remove(QStringLiteral("Track0")).remove(QStringLiteral("Track"));
    bool isNumber = false;
    const int number = digits.toInt(&isNumber, 10);
    // Track numbers count from 1: 0 or less would index before the list.
    if (!isNumber || number < 1) {
        Log(QStringLiteral("Wrong extracting track num for '") + token + QStringLiteral("'"));
        return false;
    }
    // The TOC list is taken to start with track 1, so "Track03" uses entry 2.
    const int index = number - 1;
    if (index >= mCDTracks.size()) {
        Log(QStringLiteral("Too big track num (") + QString::number(index) + QStringLiteral(") for '") + token
            + QStringLiteral("'"));
        return false;
    }
    const TCDTrackDesc track = mCDTracks.at(index);
    const qint64 first = track.FirstSector;
    // A track ends where the next one begins, and the last one at the first session's lead-out.
    // With starts at 1000 and 5000 the track has 4000 sectors, or 9408000 audio bytes.
    const qint64 end = index + 1 < mCDTracks.size() ? mCDTracks.at(index + 1).FirstSector : mCDSessions.first().LeadOut;
    if (end <= first) {
        Log(QStringLiteral("Wrong track sectors (") + QString::number(first) + QLatin1Char('-') + QString::number(end)
            + QLatin1Char(')'));
        return false;
    }
    mCDPreEmphasis = track.PreEmphasis;
    const qint64 sectors = end - first;
    const qint64 audioBytes = sectors * kRipAudioBytes;
    // The readable end for the reads that empty the drive's cache.
    const qint64 leadOut = qMax<qint64>(end, mCDSessions.first().LeadOut);

    QFile out(outFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    {
        // 12 bytes of FORM, 26 of COMM and 16 of SSND before the audio. The zero fill matters:
        // bytes 46 to 53, the SSND offset and block size, are not set again and have to be 0.
        unsigned char header[54] = {};
        std::memcpy(header, "FORM", 4);
        // The FORM size leaves out its own first 8 bytes, hence 54 - 8 = 46 on top of the audio.
        // All sizes come from the TOC and are not corrected later, so the loop below must deliver
        // exactly this many bytes or fail.
        RipPutBE32(header + 4, static_cast<quint32>(audioBytes + 46));
        std::memcpy(header + 8, "AIFF", 4);
        std::memcpy(header + 12, "COMM", 4);
        RipPutBE32(header + 16, 18);
        RipPutBE16(header + 20, 2);
        // Counts frames, not bytes: 2352 / 4 = 588 per sector, so 4000 sectors give 2352000.
        RipPutBE32(header + 22, static_cast<quint32>(sectors * (kRipAudioBytes / 4)));
        RipPutBE16(header + 26, 16);
        TAiffWork::LongToFloat80bit754(header + 28, kRipSampleRate);
        std::memcpy(header + 38, "SSND", 4);
        // The 8 extra bytes are the offset and block size fields, which belong to the SSND chunk's
        // contents.
        RipPutBE32(header + 42, static_cast<quint32>(audioBytes + 8));
        // The header goes out in pieces so that a failure can be logged with the chunk it hit.
        // Offsets and sizes must cover all 54 bytes without a gap: 12 + 8 + 18 + 8 + 8.
        struct
        {
            int Offset, Size;
            const char* Failure;
        } const pieces[] = {{0, 12, "Error writing header'"},
                            {12, 8, "Error writing comm chunk'"},
                            {20, 18, "Error writing comm chunk'"},
                            {38, 8, "Error writing ssnd chunk'"},
                            {46, 8, "Error writing ssnd chunk'"}};
        for (const auto& piece : pieces) {
            if (out.write(reinterpret_cast<const char*>(header + piece.Offset), piece.Size) != piece.Size) {
                Log(QLatin1String(piece.Failure) + outFile + QStringLiteral("'"));
                return false;
            }
        }
    }

    const int passes = fast ? 1 : kRipMaxPasses;
    std::array<TSmartPointerArr<unsigned char>, kRipMaxPasses> samples;
    std::array<TSmartPointerArr<unsigned char>, kRipMaxPasses> flags;
    TSmartPointerArr<unsigned char> blockBuffer;
    bool result = true;
    // A failed allocation does not return here: it clears result, so the loop is skipped and the
    // drive, the error map and the file still go through the common ending.
    for (int p = 0; p < passes; ++p) {
        if (!samples[p].Create(kRipRowBytes) || !flags[p].Create(kRipRowBytes))
            result = false;
    }
    if (!blockBuffer.Create(kRipBlockSectors * kRipRawSectorBytes))
        result = false;
    if (!result)
        Log(QStringLiteral("Error allocation out/err buffers"));
    CDRomSetReadSpeed(device.get(), kRipFastestSpeed);

    qint64 done = 0;
    qint64 bytesWritten = 0;
    qint64 bytesRead = 0;
    quint64 errorCnt = 0;
    quint64 recoveredCnt = 0;
    // Can turn false once and is not set again within the track. It is what keeps the repeats
    // below finite: each of them requires it to be true and clears it.
    bool canLowerSpeed = true;
    int pass = 0;
    unsigned char* data = nullptr;
    // Each turn reads one pass of the current block. done and bytesWritten move only after the
    // last pass has been judged and written, so a continue before that stays on the same block.
    while (result && done < sectors) {
        if (mStop) {
            Log(QStringLiteral("Terminate CD reading '") + token + QStringLiteral("'"));
            result = false;
            break;
        }
        // The last block may be shorter: 4000 sectors are read as 1600, 1600 and 800.
        const int block = static_cast<int>(qMin<qint64>(kRipBlockSectors, sectors - done));
        const qint64 current = first + done;
        const int expected = block * kRipRawSectorBytes;
        int count = 0;
        bool readMain = true;
        if (!fast) {
            // A read away from the block, so that the next pass comes from
            // the disc and not from the drive's cache: just after the block
            // while that stays before the lead-out, else just before it.
            int cacheCount = block / 48;
            // A full block gives 1600 / 48 = 33 sectors to read away; a block of fewer than 48
            // sectors gives 0 and goes without this read.
            qint64 cacheStart = current + block;
            if (cacheStart + cacheCount > leadOut) {
                // Close to the start of the disc the count shrinks so that the read still ends
                // right before the block: with current at 10 it covers sectors 0 to 9.
                cacheStart = qMax<qint64>(0, current - cacheCount);
                cacheCount = static_cast<int>(current - cacheStart);
            }
            if (cacheCount >= 1) {
                const int got = ReadCDAudio(device.get(), data, kRipAreas, static_cast<int>(cacheStart), cacheCount);
                Log(QStringLiteral("RB ") + QString::number(mStop ? 1 : 0) + QLatin1Char('/') + QString::number(got)
                    + QLatin1Char(' ') + fileIn);
                // If this read fails or brings nothing, the main read is skipped and its result
                // stands in as count. As that can't equal expected, the pass is handled as a read
                // failure below.
                if (got <= 0) {
                    count = got;
                    readMain = false;
                }
            }
        }
        if (readMain) {
            bool failed = false;
            for (int c = 0; c * kRipChunkSectors < block; ++c) {
                const int n = qMin(kRipChunkSectors, block - c * kRipChunkSectors);
                const int got = ReadCDAudio(device.get(), data, kRipAreas, static_cast<int>(current + c * kRipChunkSectors), n);
                Log(QStringLiteral("ReadP CD ") + QString::number(got) + QLatin1Char(' ') + fileIn);
                if (got < 0) {
                    failed = true;
                } else if (!failed && got > 0) {
                    // Chunks are packed one behind the other. A short chunk would shift those
                    // after it, which does no harm because count then misses expected and the
                    // whole pass is discarded.
                    const int take = qMin(got, expected - count);
                    std::memcpy(blockBuffer.Data + count, data, static_cast<size_t>(take));
                    count += take;
                }
            }
            if (failed)
                count = -1;
        }
        Log(QStringLiteral("Rip track ") + QString::number(qRound(double(done) / double(sectors) * 100.0))
            + QStringLiteral("% ") + QString::number(done) + QLatin1Char('/') + QString::number(sectors)
            + QLatin1Char('*') + QString::number(block) + QLatin1Char('/') + QString::number(count) + QLatin1Char('*')
            + QString::number(pass));
        // Asked again because a stop may have come during the long read; the pass just read is
        // then dropped.
        if (mStop) {
            Log(QStringLiteral("Terminate CD reading '") + token + QStringLiteral("'"));
            result = false;
            break;
        }
        if (stepDelay)
            QThread::msleep(static_cast<unsigned long>(qMax(0, sCDStepDelay_ms.load())));

        // A pass that brought less than the whole block (nothing at all, a
        // short read, a failure) is a read failure: writing it would leave
        // a file shorter than its header or with bytes never read.
        if (count != expected) {
            if (count >= 0)
                Log(QStringLiteral("Short CD read ") + QString::number(count) + QLatin1Char('/')
                    + QString::number(expected));
            Log(QStringLiteral("Error reading '") + token + QStringLiteral("'"));
            // Only the failed pass is repeated, now at single speed, and earlier passes of this
            // block stay valid. The reread after the verdict differs: it starts again from pass 0.
            if (canLowerSpeed) {
                Log(QStringLiteral("Speed decreasing x4242 '") + token + QStringLiteral("'"));
                CDRomSetReadSpeed(device.get(), kRipSingleSpeed);
                canLowerSpeed = false;
                continue;  // the same pass again
            }
            // Nothing of this block has been written yet, so bytesWritten is the position of its
            // first byte.
            MarkCDError(0, bytesWritten);
            Log(QStringLiteral("Error CD reading. Speed can't be decreased more '") + token + QStringLiteral("'"));
            result = false;
            break;
        }

        const std::uint32_t rowBytes = static_cast<std::uint32_t>(block) * kRipAudioBytes;
        // Fits the rows to this block, which matters for a shorter last one. The row pointers are
        // taken only after this call, as it may move the data.
        if (!samples[pass].ReCreateSaveData(rowBytes) || !flags[pass].ReCreateSaveData(rowBytes)) {
            Log(QStringLiteral("Error allocation out/err buffers"));
            result = false;
            break;
        }
        // The samples become big-endian, as the file holds them; the flag
        // of drive byte b goes with the byte it flags, at b ^ 1.
        quint64 flagBits = 0;
        unsigned char* rowSamples = samples[pass].Data;
        unsigned char* rowFlags = flags[pass].Data;
        for (int s = 0; s < block; ++s) {
            const unsigned char* src = blockBuffer.Data + qint64(s) * kRipRawSectorBytes;
            unsigned char* dstSamples = rowSamples + qint64(s) * kRipAudioBytes;
            unsigned char* dstFlags = rowFlags + qint64(s) * kRipAudioBytes;
            for (int i = 0; i < kRipAudioBytes; i += 2) {
                dstSamples[i] = src[i + 1];
                dstSamples[i + 1] = src[i];
            }
            // The rows are reused from block to block, and below only set flags are stored, so old
            // ones have to be cleared first.
            std::memset(dstFlags, 0, kRipAudioBytes);
            const unsigned char* srcFlags = src + kRipAudioBytes;
            for (int j = 0; j < CdDevice::kErrorFlagsBytes; ++j) {
                const unsigned char f = srcFlags[j];
                if (!f)
                    continue;
                for (int k = 0; k < 8; ++k) {
                    if (f & (1u << k)) {
                        // Byte j = 0, bit k = 3 flags drive byte 3, which the swap above moved to
                        // file byte 2, and 3 ^ 1 = 2. The verdict only tests for nonzero, so which
                        // bit is stored makes no difference there.
                        dstFlags[(8 * j + k) ^ 1] = static_cast<unsigned char>(1u << k);
                        ++flagBits;
                    }
                }
            }
        }
        if (flagBits)
            Log(QStringLiteral("Raw problem ") + QString::number(flagBits));
        // In safe mode the verdict waits until all three passes are in; in fast mode the first
        // pass is already the last.
        if (pass + 1 < passes) {
            ++pass;
            continue;
        }

        // The verdict on every byte of the block.
        const qint64 n = rowBytes;
        qint64 checkByte = 0;
        qint64 checkCount = 0;
        {
            QMutexLocker lock(&mCDErrorsMutex);
            // Remembers where the map stands, so that it can be put back if this verdict is
            // abandoned for a reread.
            checkByte = mCDErrors.GetLastByte();
            checkCount = mCDErrors.GetLastBytePositionInArr();
        }
        quint64 c2Fatal = 0, tieFatal = 0, minorityFatal = 0, blockRecovered = 0;
        bool reread = false;
        // The row of pass 0 is also the output: the verdict corrects it in place and it is then
        // written to the file.
        unsigned char* const out0 = samples[0].Data;
        for (qint64 b = 0; b < n && !reread; ++b) {
            unsigned char anyFlag = 0;
            bool same = true;
            // With a single pass same stays true, so in fast mode only the C2 flags can make a
            // byte doubtful.
            for (int p = 0; p < passes; ++p) {
                anyFlag |= flags[p].Data[b];
                same = same && samples[p].Data[b] == out0[b];
            }
            if (!anyFlag && same)
                continue;
            const qint64 pos = bytesWritten + b;
            int c2 = 0;
            unsigned char values[kRipMaxPasses];
            // Counts how often each value was read, in order of first appearance. Readings 5, 7, 7
            // give values {5, 7}, frequency {1, 2} and distinct 2.
            int frequency[kRipMaxPasses] = {};
            int distinct = 0;
            for (int p = 0; p < passes; ++p) {
                if (flags[p].Data[b]) {
                    MarkCDError(1, pos);
                    ++c2;
                }
                const unsigned char v = samples[p].Data[b];
                int i = 0;
                while (i < distinct && values[i] != v)
                    ++i;
                if (i == distinct)
                    values[distinct++] = v;
                ++frequency[i];
            }
            // While the speed can still be lowered, the first flagged byte ends the verdict, so
            // the block is read again before anything is judged fatal.
            if (c2 > 0 && canLowerSpeed) {
                reread = true;
                break;
            }
            // With three passes, two or more flags together with differing values mean that the
            // vote can't be relied on. The byte is fatal and keeps the value of pass 0, because
            // continue skips the assignment at the end.
            if (2 * c2 >= passes && distinct >= 2) {
                MarkCDError(2, pos);
                Log(QStringLiteral("DF x4365 ") + QString::number(pos) + QStringLiteral(" - ") + QString::number(passes)
                    + QStringLiteral(" EBC ") + QString::number(c2));
                ++errorCnt;
                ++c2Fatal;
                continue;
            }
            if (c2 == 0 && distinct == 1)
                continue;
            // The strict comparison keeps the earlier value on a tie, so readings 5, 7, 9 leave
            // pass 0's 5 as best.
            int best = 0;
            for (int i = 1; i < distinct; ++i)
                if (frequency[i] > frequency[best])
                    best = i;
            int sharing = 0;
            for (int i = 0; i < distinct; ++i)
                if (frequency[i] == frequency[best])
                    ++sharing;
            // Reached with no flag set: the passes merely disagree, and that too is worth one
            // reread at single speed.
            if (canLowerSpeed) {
                reread = true;
                break;
            }
            // With three passes this takes three different values, each read once, so no reading
            // has support from another.
            if (sharing > 1) {
                MarkCDError(2, pos);
                ++errorCnt;
                ++tieFatal;
            } else if (2 * frequency[best] <= passes) {
                MarkCDError(2, pos);
                ++errorCnt;
                ++minorityFatal;
            } else {
                // A majority stands: readings 5, 7, 7 give 7, since 2 * 2 > 3. A flagged byte
                // whose passes all agree also lands here, and so does every flagged byte in fast
                // mode, where the single reading is kept as it is.
                MarkCDError(3, pos);
                ++recoveredCnt;
                ++blockRecovered;
            }
            out0[b] = values[best];
        }
        // Nothing of the block has been written, so all its passes can be read afresh.
        if (reread) {
            Log(QStringLiteral("Error reading '") + token + QStringLiteral("'"));
            {
                // Takes the map's position back to where it was before this verdict, as the same
                // bytes will be judged again.
                QMutexLocker lock(&mCDErrorsMutex);
                mCDErrors.SetLastByte(checkByte);
                mCDErrors.SetLastBytePositionInArr(checkCount);
            }
            CDRomSetReadSpeed(device.get(), kRipSingleSpeed);
            canLowerSpeed = false;
            pass = 0;
            continue;
        }
        if (errorCnt || recoveredCnt || c2Fatal || tieFatal || minorityFatal || blockRecovered)
            Log(QStringLiteral("Errors: ") + QString::number(errorCnt) + QLatin1Char('/') + QString::number(recoveredCnt)
                + QLatin1Char('*') + QString::number(c2Fatal) + QLatin1Char('/') + QString::number(tieFatal)
                + QLatin1Char('/') + QString::number(minorityFatal) + QLatin1Char('/')
                + QString::number(blockRecovered));
        if (out.write(reinterpret_cast<const char*>(out0), n) != n) {
            Log(QStringLiteral("Error writing to hdd"));
            result = false;
            break;
        }
        // count includes the flag bytes, so the log shows 2646 bytes read for every 2352 written.
        bytesRead += count;
        bytesWritten += n;
        Log(QStringLiteral("Rip res: Rd=") + QString::number(count) + QLatin1Char('/') + QString::number(bytesRead)
            + QStringLiteral(" Wr=") + QString::number(n) + QLatin1Char('/') + QString::number(bytesWritten));
        std::memset(out0, 0xFF, static_cast<size_t>(n));
        done += block;
        pass = 0;
    }

    // The drive is released before the file is closed and before the final pause, so it is not
    // held during either.
    device.reset();
    TCDErrorDisplay copy;
    {
        QMutexLocker lock(&mCDErrorsMutex);
        // Completed before the copy for the signal is taken. After an aborted rip the size is what
        // was really written, not the size the TOC promised.
        mCDErrors.SetChannels(track.Channels);
        mCDErrors.SetFileSize(bytesWritten);
    }
    out.close();
    Log(QStringLiteral("File is closed '") + outFile + QStringLiteral("'"));
    if (stepDelay)
        QThread::msleep(static_cast<unsigned long>(qMax(0, sCDStepDelay_ms.load())));
    // The signal is not tied to success: an aborted rip with counted errors sends it too. A track
    // without fatal or recovered bytes and without pre-emphasis sends none. The receiver gets a
    // copy of the map, so it needs no lock.
    if (errorCnt || recoveredCnt || track.PreEmphasis) {
        GetCDErrorDisplay(copy);
        emit sigCDRipresult(trackFile, errorCnt, recoveredCnt, static_cast<quint64>(audioBytes), track.PreEmphasis,
                            copy);
    }
    return result;
}
