// Shared I/O mechanisms of the containers: the sticky I/O error, pad bytes,
// the data-length clamp, sample conversion dispatch and the safe replacement
// of a file through a copy.

#include "containers/taudiofilework.h"

#include "containers/taudiofilework_samples.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Test seam: bytes the calling thread may still write, -1 = no limit.
thread_local qint64 gWriteBudget = -1;

// Writes through the seam; returns the bytes the file took (may be short).
qint64 SeamWrite(QFile& file, const char* p, qint64 n)
{
    qint64 allowed = n;
    // The budget only shortens the write. With 10 bytes left and n = 16, 10 bytes go to the file
    // and 10 is returned, so callers meet the same short count as on a full disk.
    if (gWriteBudget >= 0 && allowed > gWriteBudget)
        allowed = gWriteBudget;
    qint64 done = 0;
    // One write may take fewer bytes than offered, so the loop goes on until the allowance is used
    // up or a call makes no progress.
    while (done < allowed) {
        const qint64 put = file.write(p + done, allowed - done);
        if (put <= 0)
            break;
        done += put;
    }
    // Charged with what the file really took, not with what was allowed.
    if (gWriteBudget >= 0)
        gWriteBudget -= done;
    return done;
}

} // namespace

// Zero makes the next non-empty write fail, and a negative value lifts the limit again. The budget
// belongs to the calling thread and covers both WriteFileBytes and CopyFileBytes.
void TAudioFileWork::SetWriteFailAfterForTest(qint64 bytes)
{
    gWriteBudget = bytes < 0 ? -1 : bytes;
}

void TAudioFileWork::SetIoError(const QString& what)
{
    // Only the first error is kept and logged. Later ones are usually consequences of it and would
    // hide the cause, so the text stays until ClearIoError.
    if (!mIoError) {
        mIoError = true;
        mIoErrorText = what;
        Log(QStringLiteral("I/O error: ") + what + QStringLiteral(" '") + mParams.FileName + QStringLiteral("'"));
    }
}

void TAudioFileWork::ClearIoError()
{
    mIoError = false;
    mIoErrorText.clear();
}

bool TAudioFileWork::SeekFile(quint64 pos)
{
    // QFile positions are signed. Without the range check, a position above 2^63 - 1 would turn
    // negative in the cast.
    if (pos > static_cast<quint64>(std::numeric_limits<qint64>::max()) || !mFile.seek(static_cast<qint64>(pos))) {
        SetIoError(QStringLiteral("seek to %1 failed: %2").arg(pos).arg(mFile.errorString()));
        return false;
    }
    return true;
}

// Succeeds only if all n bytes were taken. A short write latches the I/O error and leaves the
// bytes already written in place. mFilePos and mContainerSize are not touched here, so the caller
// has to advance them.
bool TAudioFileWork::WriteFileBytes(const void* p, quint64 n)
{
    if (n == 0)
        return true;
    if (n > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
        SetIoError(QStringLiteral("write too large"));
        return false;
    }
    const qint64 done = SeamWrite(mFile, static_cast<const char*>(p), static_cast<qint64>(n));
    if (done != static_cast<qint64>(n)) {
        SetIoError(QStringLiteral("short write (%1 of %2 bytes): %3").arg(done).arg(n).arg(mFile.errorString()));
        return false;
    }
    return true;
}

bool TAudioFileWork::SaveChunkPad(quint64 payloadSize)
{
    // Chunks start at even offsets: a payload of 5 bytes gets one zero byte, a payload of 6 gets
    // none and counts as success.
    if ((payloadSize & 1u) == 0)
        return true;
    if (!mCreated || !mOpenedForWrite)
        return false;
    const char zero = 0;
    if (!WriteFileBytes(&zero, 1))
        return false;
    // Advanced only after the byte was written, so both counters stay in step with the file when
    // the write fails.
    mContainerSize += 1;
    mFilePos += 1;
    return true;
}

bool TAudioFileWork::IsPlausibleChunkId(const unsigned char* id4)
{
    // Printable ASCII including the space, which ids such as "fmt " use as filler. The caller must
    // supply four readable bytes.
    for (int i = 0; i < 4; ++i)
        if (id4[i] < 0x20 || id4[i] > 0x7E)
            return false;
    return true;
}

// Expects the file to stand directly behind the payload. Returns how far it moved on, 0 or 1, so
// that the caller can add this to its own position.
quint64 TAudioFileWork::SkipPadByte(quint64 payloadSize)
{
    if ((payloadSize & 1u) == 0)
        return 0;
    // Read and step back rather than peek: files opened for update are
    // unbuffered.
    const qint64 pos = mFile.pos();
    unsigned char next[4];
    // Four bytes are enough to tell the cases apart: "LIST" is the next header, so nothing is
    // skipped, while a zero followed by "LIS" is a pad byte. With only one to three bytes left no
    // header fits, and the first of them counts as padding.
    const qint64 got = mFile.read(reinterpret_cast<char*>(next), 4);
    // Files written without pad bytes continue with the next header at once.
    const bool skip = got >= 1 && !(got == 4 && IsPlausibleChunkId(next));
    if (!mFile.seek(skip ? pos + 1 : pos))
        return 0;
    return skip ? 1 : 0;
}

quint64 TAudioFileWork::ClampDataLenToFile(quint64 dataStart, quint64 declared) const
{
    const qint64 size = mFile.size();
    // This check also keeps the subtraction below from wrapping around. With a file of 1000 bytes
    // and data at 44, a declared length of 2000 becomes 956.
    if (size < 0 || dataStart >= static_cast<quint64>(size))
        return 0;
    const quint64 held = static_cast<quint64>(size) - dataStart;
    return declared > held ? held : declared;
}

// ---- samples ----

unsigned TAudioFileWork::BytesPerSample(int sampleType)
{
    // These codes must agree with the cases in EncodeOrder and DecodeOrder. An unknown code gives
    // 0, so test the result before dividing by it.
    switch (sampleType) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 8;
    case 5: return 4;
    case 6: return 8;
    case 7: return 1;
    default: return 0;
    }
}

// The byte order is a template argument, so it is settled once per block and not for each sample.
// Returns the number of samples the kernel counted as clipped or out of range.
template <bool BigEndian>
static quint64 EncodeOrder(int sampleType, bool unsigned8, double* const* b, unsigned ch, unsigned n,
                           unsigned char* out)
{
    using namespace TSampleKernel;
    switch (sampleType) {
    case 1: return EncodeInteger<2, BigEndian, false>(b, ch, n, out);
    case 2: return EncodeInteger<3, BigEndian, false>(b, ch, n, out);
    case 3: return EncodeInteger<4, BigEndian, false>(b, ch, n, out);
    case 4: return EncodeInteger<8, BigEndian, false>(b, ch, n, out);
    case 5: return EncodeFloat<float, std::uint32_t, BigEndian>(b, ch, n, out);
    case 6: return EncodeFloat<double, std::uint64_t, BigEndian>(b, ch, n, out);
    case 7:
        return unsigned8 ? EncodeInteger<1, BigEndian, true>(b, ch, n, out)
                         : EncodeInteger<1, BigEndian, false>(b, ch, n, out);
    // Nothing is written for an unknown type, and the 0 looks the same as a block without
    // clipping.
    default: return 0;
    }
}

template <bool BigEndian>
static void DecodeOrder(int sampleType, bool unsigned8, const unsigned char* in, unsigned ch, unsigned n,
                        double* const* b)
{
    using namespace TSampleKernel;
    switch (sampleType) {
    case 1: DecodeInteger<2, BigEndian, false>(in, ch, n, b); break;
    case 2: DecodeInteger<3, BigEndian, false>(in, ch, n, b); break;
    case 3: DecodeInteger<4, BigEndian, false>(in, ch, n, b); break;
    case 4: DecodeInteger<8, BigEndian, false>(in, ch, n, b); break;
    case 5: DecodeFloat<float, std::uint32_t, BigEndian>(in, ch, n, b); break;
    case 6: DecodeFloat<double, std::uint64_t, BigEndian>(in, ch, n, b); break;
    case 7:
        if (unsigned8)
            DecodeInteger<1, BigEndian, true>(in, ch, n, b);
        else
            DecodeInteger<1, BigEndian, false>(in, ch, n, b);
        break;
    // The buffers keep their old contents for an unknown type.
    default: break;
    }
}

quint64 TAudioFileWork::EncodeSamples(int sampleType, bool bigEndian, bool unsigned8, double* const* buffers,
                                      unsigned channels, unsigned frames, unsigned char* out)
{
    // `out` must hold channels * frames * BytesPerSample(sampleType) bytes. unsigned8 matters for
    // type 7 only.
    return bigEndian ? EncodeOrder<true>(sampleType, unsigned8, buffers, channels, frames, out)
                     : EncodeOrder<false>(sampleType, unsigned8, buffers, channels, frames, out);
}

void TAudioFileWork::DecodeSamples(int sampleType, bool bigEndian, bool unsigned8, const unsigned char* in,
                                   unsigned channels, unsigned frames, double* const* buffers)
{
    if (bigEndian)
        DecodeOrder<true>(sampleType, unsigned8, in, channels, frames, buffers);
    else
        DecodeOrder<false>(sampleType, unsigned8, in, channels, frames, buffers);
}

// ---- replacing a file through a copy ----

bool TAudioFileWork::CopyFileBytes(QFile& from, quint64 offset, quint64 length, QFile& to, QString* err)
{
    // Moves the read position of `from`, while `to` is written from wherever it stands. `err` may
    // be null.
    if (offset > static_cast<quint64>(std::numeric_limits<qint64>::max()) || !from.seek(static_cast<qint64>(offset))) {
        if (err)
            *err = QStringLiteral("seek failed in ") + from.fileName();
        return false;
    }
    std::vector<char> block(1 << 20);
    quint64 left = length;
    while (left > 0) {
        const qint64 want = static_cast<qint64>(left < block.size() ? left : block.size());
        const qint64 got = from.read(block.data(), want);
        // The caller asked for an exact length, so reaching the end of the file early is a failure
        // and not a normal end.
        if (got != want) {
            if (err)
                *err = QStringLiteral("short read in ") + from.fileName();
            return false;
        }
        if (SeamWrite(to, block.data(), got) != got) {
            if (err)
                *err = QStringLiteral("short write to ") + to.fileName() + QStringLiteral(": ") + to.errorString();
            return false;
        }
        left -= static_cast<quint64>(got);
    }
    return true;
}

// The new contents go into a temporary file that takes the target's name only after every check
// has passed. Until the rename the target keeps its old contents. Once a step fails, `ok` makes
// the later ones pass by, so the first message survives.
bool TAudioFileWork::ReplaceFileThroughCopy(const QString& target, const TFillCopy& fill, QString* err)
{
    QString message;
    const QFileInfo info(target);
    const QByteArray targetPath = QFile::encodeName(info.absoluteFilePath());
    struct stat original;
    // The target must already exist, since its mode and owner are carried over to the copy.
    if (::stat(targetPath.constData(), &original) != 0) {
        if (err)
            *err = QStringLiteral("cannot stat ") + target;
        return false;
    }
    // Hidden, unique and in the same folder, so rename(2) replaces atomically
    // and no file of the user's can be in the way.
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                           + QStringLiteral(".tmp-XXXXXX"));
    // mkstemp replaces the X characters in place, so from here on `pattern` holds the real name
    // used by rename and unlink.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (err)
            *err = QStringLiteral("cannot create a temporary file beside ") + target + QStringLiteral(": ")
                   + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QString tempName = QFile::decodeName(pattern);
    // mkstemp creates the file for its owner alone. Without this step other users would lose their
    // access to the replaced file.
    bool ok = ::fchmod(fd, original.st_mode & 07777) == 0;
    if (!ok)
        message = QStringLiteral("cannot set permissions of ") + tempName;
    // Best effort: keep the owner when allowed to; a refusal leaves ours.
    if (ok && ::fchown(fd, original.st_uid, original.st_gid) != 0)
        errno = 0;
    QFile out;
    // DontCloseHandle keeps fd valid after out.close(), because the length check, the sync and the
    // final close still need it.
    if (ok && !out.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        ok = false;
        message = QStringLiteral("cannot open ") + tempName;
    }
    quint64 expected = 0;
    if (ok)
        ok = fill(out, expected, message);
    if (ok && !out.flush()) {
        ok = false;
        message = QStringLiteral("cannot flush ") + tempName;
    }
    out.close();
    struct stat written;
    // `fill` states how long the result should be, and the size on disk has to match it before the
    // target is given up.
    if (ok && (::fstat(fd, &written) != 0 || static_cast<quint64>(written.st_size) != expected)) {
        ok = false;
        message = QStringLiteral("length check failed for ") + tempName;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        message = QStringLiteral("cannot sync ") + tempName;
    }
    // The descriptor is closed on the failure path too. A close error is reported only when
    // nothing failed earlier.
    if (::close(fd) != 0 && ok) {
        ok = false;
        message = QStringLiteral("cannot close ") + tempName;
    }
    if (ok && ::rename(pattern.constData(), targetPath.constData()) != 0) {
        ok = false;
        message = QStringLiteral("cannot rename ") + tempName + QStringLiteral(" to ") + target;
    }
    // All failures after mkstemp end here, so no temporary file is left beside the target.
    if (!ok) {
        ::unlink(pattern.constData());
        if (err)
            *err = message;
        return false;
    }
    return true;
}
