/*
 * Gates the state shared by the containers and moves their bytes, tags and names. Most methods
 * that touch the object's state first test mCreated, so an object not created, or destroyed,
 * answers with zeros, false or empty lists even while old values remain in its fields. Chunk
 * payloads are read from mFile into array-new'ed buffers and collected in mChunks; the save
 * methods write at the current position and advance mContainerSize and mFilePos. Tag merging edits
 * mId3Frames, after which CorrectChunks lets the container follow.
 */
#include "containers/taudiofilework.h"

#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

TAudioFileWork::TAudioFileWork(QObject* parent)
    : QObject(parent)
{
}

TAudioFileWork::~TAudioFileWork()
{
    // Frees only the conversion buffer; payloads referenced from mChunks are not released here.
    delete[] mBuff;
}

void TAudioFileWork::Log(const QString& message)
{
    // The time is taken at the emit, so a receiver on a queued connection still sees when the
    // event happened.
    emit onLogMessage(message, QDateTime::currentDateTime());
}

void TAudioFileWork::ClearFormat()
{
    mRF64 = false;
    mSampleRate = 0;
    mChannels = 0;
    mBitDepth = 0;
    mFullScale = 0.0;
    mFloatPoint = false;
}

void TAudioFileWork::StepPause()
{
    // The test for a positive delay also keeps a negative value from becoming a huge unsigned
    // sleep.
    if (mParams.StepDelay && mParams.StepDelay_ms > 0)
        QThread::msleep(static_cast<unsigned long>(mParams.StepDelay_ms));
}

// ---- base implementations of the virtual slots ----

bool TAudioFileWork::Destroy()
{
    // Clearing the flag is enough to silence the getters. The chunk list, the open file and the
    // buffer are not touched here.
    mCreated = false;
    mMetatags.Reset();
    mId3Frames.clear();
    return true;
}

unsigned short TAudioFileWork::GetBitDepth()
{
    return mCreated ? mBitDepth : 0;
}

bool TAudioFileWork::IsFloatPointSample()
{
    return mCreated && mFloatPoint;
}

unsigned short TAudioFileWork::GetChannels()
{
    return mCreated ? mChannels : 0;
}

void TAudioFileWork::SetChannels(unsigned short channels)
{
    if (mCreated)
        mChannels = channels;
}

unsigned int TAudioFileWork::GetBlockForRead_smpls()
{
    return mCreated ? 304 : 0;
}

void TAudioFileWork::TruncBuff()
{
    delete[] mBuff;
    mBuff = nullptr;
    mBuffSize = 0;
}

quint64 TAudioFileWork::GetDataLen_smpls()
{
    // A created object without channels or with fewer than 8 bits has no
    // sample length; 0 rather than a division by zero.
    if (!mCreated || mChannels == 0 || mBitDepth < 8)
        return 0;
    // Gives samples per channel, rounding down: 1000 bytes in 2 channels of 24 bits are 500 bytes
    // each, and 500 / 3 gives 166.
    return mDataLen_bytes / mChannels / (mBitDepth / 8);
}

// ---- getters ----

unsigned int TAudioFileWork::GetSampleRate() const
{
    return mCreated ? mSampleRate : 0;
}

quint64 TAudioFileWork::GetDataLen_bytes() const
{
    return mCreated ? mDataLen_bytes : 0;
}

bool TAudioFileWork::IsRF64() const
{
    return mCreated && mRF64;
}

int TAudioFileWork::GetSampleType() const
{
    if (!mCreated)
        return 0;
    // Float is decided first because 32 and 64 bits occur in both families: 32 bits give 5 here
    // but 3 in the switch below.
    if (mFloatPoint) {
        if (mBitDepth == 32)
            return 5;
        if (mBitDepth == 64)
            return 6;
        return 0;
    }
    switch (mBitDepth) {
    case 8: return 7;
    case 16: return 1;
    case 24: return 2;
    case 32: return 3;
    case 64: return 4;
    default: return 0;
    }
}

QList<TAudioFileWork::TId3FrameDecoded> TAudioFileWork::GetID3Frames() const
{
    return mCreated ? mId3Frames : QList<TId3FrameDecoded>();
}

qint64 TAudioFileWork::GetFileSize() const
{
    if (!mCreated)
        return -1;
    // Asks the file system by name, so mFile need not be open; -1 is kept for an object that is
    // not created.
    return QFileInfo(mParams.FileName).size();
}

// ---- chunk payload I/O ----

static QString ChunkMessage(const char* format, const char id[4], const QString& fileName)
{
    // The format must hold four %c and then one %s. The id goes in byte by byte because it has no
    // terminating zero.
    return QString::asprintf(format, id[0], id[1], id[2], id[3], fileName.toUtf8().constData());
}

bool TAudioFileWork::ReadChunkData(TChunk& chunk, QList<QString>* errs)
{
    if (!mCreated)
        return false;
    // Cleared first so that every later failure leaves a null pointer. A payload already held is
    // not freed, so the caller must release it beforehand.
    chunk.Data = nullptr;
    if (chunk.Size == 0)
        return true;
    // A size beyond the end of the file is a damaged or hostile header: refuse
    // it before allocating, so a 4 GiB claim costs nothing.
    const qint64 pos = mFile.pos();
    const qint64 size = mFile.size();
    // pos > size is tested before the subtraction, since a negative difference would turn into a
    // huge unsigned limit. With pos 100 and size 150, a chunk of 50 bytes passes and one of 51 is
    // refused.
    if (pos < 0 || pos > size || static_cast<quint64>(chunk.Size) > static_cast<quint64>(size - pos)) {
        if (errs)
            errs->append(ChunkMessage("Error read data of chunk(%c%c%c%c) in file (%s)", chunk.Id,
                                      mParams.FileName));
        return false;
    }
    unsigned char* buffer = new (std::nothrow) unsigned char[chunk.Size];
    if (buffer == nullptr) {
        if (errs)
            errs->append(ChunkMessage("No memory allocated for data chunk (%c%c%c%c) in file (%s)",
                                      chunk.Id, mParams.FileName));
        return false;
    }
    // One read may deliver less than asked, so it repeats; end of file and a read error both leave
    // got short and are caught below.
    quint64 got = 0;
    while (got < chunk.Size) {
        const qint64 n = mFile.read(reinterpret_cast<char*>(buffer + got),
                                    static_cast<qint64>(chunk.Size - got));
        if (n <= 0)
            break;
        got += static_cast<quint64>(n);
    }
    if (got != chunk.Size) {
        delete[] buffer;
        if (errs)
            errs->append(ChunkMessage("Error read data of chunk(%c%c%c%c) in file (%s)", chunk.Id,
                                      mParams.FileName));
        return false;
    }
    chunk.Data = buffer;
    return true;
}

// Copies n bytes, so src may be released afterwards. chunk.Size is neither read nor set; the
// caller keeps it equal to n.
bool TAudioFileWork::CreateChunkData(TChunk& chunk, const void* src, unsigned long n, QList<QString>* errs)
{
    if (!mCreated)
        return false;
    if (n == 0) {
        chunk.Data = nullptr;
        return true;
    }
    unsigned char* buffer = new (std::nothrow) unsigned char[n];
    if (buffer == nullptr) {
        if (errs)
            errs->append(ChunkMessage("No memory allocated for data chunk (%c%c%c%c) in file (%s)",
                                      chunk.Id, mParams.FileName));
        return false;
    }
    std::memcpy(buffer, src, n);
    chunk.Data = buffer;
    return true;
}

// The list entry shares chunk.Data with the caller's record, so only one of them may free it. On
// false nothing was stored and the payload stays with the caller.
bool TAudioFileWork::AddNewChunk(TChunk& chunk)
{
    if (mCreated)
        mChunks.append(chunk);
    return mCreated;
}

// Returns the bytes read; a short count is the only sign of failure, as no message is added.
// Earlier messages in errs are dropped.
quint64 TAudioFileWork::ReadAllData(unsigned char* p, unsigned long n, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    quint64 done = 0;
    while (done < n) {
        const qint64 got = mFile.read(reinterpret_cast<char*>(p + done), static_cast<qint64>(n - done));
        if (got <= 0)
            break;
        done += static_cast<quint64>(got);
    }
    return done;
}

quint64 TAudioFileWork::WriteAllData(const unsigned char* p, unsigned long n, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    const qint64 before = mFile.pos();
    if (WriteFileBytes(p, n))
        return n;
    // What reached the file before the failure.
    const qint64 after = mFile.pos();
    // With before at 1000 and after at 1300, a failed write of 500 bytes reports 300. The
    // container counters are not advanced by this method.
    return after > before ? static_cast<quint64>(after - before) : 0;
}

bool TAudioFileWork::SaveChunkHeader(const TChunkHeader* header)
{
    if (!mCreated || !mOpenedForWrite || header == nullptr)
        return false;
    char bytes[8];
    std::memcpy(bytes, header->Id, 4);
    std::memcpy(bytes + 4, &header->Size, 4);   // already in the container's byte order
    if (!WriteFileBytes(bytes, 8))
        return false;
    // Both counters move only after all 8 bytes are written, so a failed write is never counted.
    mContainerSize += 8;
    mFilePos += 8;
    return true;
}

bool TAudioFileWork::SaveChunkData(const void* p, unsigned int n)
{
    if (!mCreated || !mOpenedForWrite)
        return false;
    if (!WriteFileBytes(p, n))
        return false;
    // Counts the bare payload; the pad byte of an odd n is left to SaveChunkPad.
    mContainerSize += n;
    mFilePos += n;
    return true;
}

// Makes mBuff hold at least the given frames, for example 304 x 2 channels x 24 bits / 8 = 1824
// bytes. A larger buffer is kept as it is; growing discards the old contents.
bool TAudioFileWork::ResizeBuff(unsigned long frames)
{
    if (!mCreated)
        return false;
    // frames x channels x bits fits 64 bits for any 32-bit frame count.
    const quint64 needed = static_cast<quint64>(frames) * mChannels * mBitDepth / 8;
    if (mBuffSize >= needed && mBuff != nullptr)
        return true;
    // Freeing first avoids holding both buffers at once and leaves a null pointer with size 0 if
    // the allocation fails.
    TruncBuff();
    if (needed == 0 || needed > std::numeric_limits<size_t>::max())
        return false;
    mBuff = new (std::nothrow) unsigned char[static_cast<size_t>(needed)];
    if (mBuff == nullptr)
        return false;
    mBuffSize = needed;
    return true;
}

// Scales the 64-bit number split over hi and lo, rounding to nearest. For hi 1, lo 0 and factor
// 0.5 the result is 2147483648, so hi becomes 0 and lo 0x80000000. Values above 2^53 may lose low
// bits in the double.
void TAudioFileWork::Mul64x2u(unsigned int& lo, unsigned int& hi, double factor)
{
    const quint64 value = (static_cast<quint64>(hi) << 32) | lo;
    const double scaled = std::trunc(static_cast<double>(value) * factor + 0.5);
    quint64 result = 0;
    // Converting a double outside the 64-bit range is undefined, so results from 2^64 up are
    // capped; negative and NaN results fail both tests and stay 0.
    if (scaled >= 18446744073709551616.0)
        result = std::numeric_limits<quint64>::max();
    else if (scaled > 0.0)
        result = static_cast<quint64>(scaled);
    hi = static_cast<unsigned int>(result >> 32);
    lo = static_cast<unsigned int>(result & 0xFFFFFFFFu);
}

QString TAudioFileWork::MessageMake(QString format, QString arg)
{
    return QString::asprintf(format.toUtf8().constData(), arg.toUtf8().constData());
}

// ---- tags ----

bool TAudioFileWork::SetId3Tags(QList<TId3FrameDecoded>& frames, bool replace)
{
    if (replace) {
        mId3Frames = frames;
    } else {
        // Frames already held win over incoming ones. Appended frames take part in the next
        // search, so a repeated Id within the incoming list is added once.
        for (const TId3FrameDecoded& frame : frames) {
            bool present = false;
            for (const TId3FrameDecoded& existing : mId3Frames) {
                if (existing.Id == frame.Id) {
                    present = true;
                    break;
                }
            }
            if (!present)
                mId3Frames.append(frame);
        }
    }
    return CorrectChunks();
}

bool TAudioFileWork::CorrectingMetadata(QList<TId3FrameDecoded>& frames, bool overwrite)
{
    if (!mCreated || mParams.ForceNoId3)
        return false;
    for (const TId3FrameDecoded& frame : frames) {
        TId3FrameDecoded* existing = nullptr;
        for (TId3FrameDecoded& candidate : mId3Frames) {
            if (candidate.Id == frame.Id) {
                existing = &candidate;
                break;
            }
        }
        // An existing comment frame is never overwritten, even with overwrite set. The pointer
        // into mId3Frames stays valid because the list grows only when nothing was found.
        if (existing == nullptr)
            mId3Frames.append(frame);
        else if (overwrite && existing->Id.toUpper() != QLatin1String("COMM"))
            existing->CopyContent(frame);
    }
    CorrectChunks();
    // True means the merge ran; the result of CorrectChunks is not passed on.
    return true;
}

// Changes only the first frame with this id, which keeps its own encoding. Empty text blanks an
// existing frame but creates no new one. CorrectChunks is not called here.
bool TAudioFileWork::SetStringTag(QString id, QString text)
{
    for (TId3FrameDecoded& frame : mId3Frames) {
        if (frame.Id == id) {
            frame.Text = text.trimmed();
            return true;
        }
    }
    if (text.isEmpty())
        return false;
    TId3FrameDecoded frame;
    frame.Id = id;
    frame.Text = text.trimmed();
    frame.TextEncoding = static_cast<char>(mParams.MetadataTextEncoding);
    mId3Frames.append(frame);
    return true;
}

// ---- file names ----

QString TAudioFileWork::NormalizeForFullFilePathName(QString s)
{
    s.replace(QLatin1Char('|'), QLatin1Char('-'));
    s.remove(QLatin1Char('"'));
    for (const char c : {':', '*', '<', '>', '?'})
        s.replace(QLatin1Char(c), QLatin1Char('-'));
    // Must run before the removal below: a tab or line break becomes a space, so "A<tab>B" gives
    // "A B" and not "AB".
    for (ushort c = 0x07; c <= 0x0D; ++c)
        s.replace(QChar(c), QLatin1Char(' '));
    for (ushort c = 0x00; c <= 0x1F; ++c)
        s.remove(QChar(c));
    s.remove(QChar(0x7F));
    return s;
}

QString TAudioFileWork::RemoveLastDotAndTrim(QString s)
{
    if (s.isEmpty())
        return s;
    // A name of dots alone must not become empty: "..." shrinks to "." and then turns into "_",
    // which ends the loop.
    while (s.endsWith(QLatin1Char('.'))) {
        if (s.size() >= 2)
            s.chop(1);
        else
            s = QStringLiteral("_");
    }
    return s.trimmed();
}

QString TAudioFileWork::NormalizeForFileName(QString s)
{
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    s.replace(QLatin1Char('\\'), QLatin1Char('-'));
    // Done before the general pass, which would turn the colon into a bare dash: "1:2" becomes "1
    // - 2".
    s.replace(QLatin1Char(':'), QStringLiteral(" - "));
    return RemoveLastDotAndTrim(NormalizeForFullFilePathName(s));
}

// Judges by the text after the last dot, ignoring case, and never opens the file: "a.b.FLAC" gives
// 1. An unknown or absent suffix gives -1.
int TAudioFileWork::GetFileType(QString path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("wav"))
        return 0;
    if (suffix == QLatin1String("flac"))
        return 1;
    if (suffix == QLatin1String("aiff") || suffix == QLatin1String("aif"))
        return 2;
    if (suffix == QLatin1String("dsf"))
        return 3;
    if (suffix == QLatin1String("cda"))
        return 5;
    return -1;
}
