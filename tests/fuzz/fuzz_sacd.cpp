// The table sectors of an SACD disc image through the reader. The input is
// laid at sector 510 of an otherwise empty image of at least 1020 sectors,
// so it holds the master table, the text and manufacturer sectors and,
// where the master table points into it (sectors 520 on), the areas'
// tables; it is also given to the area parser as one area's table. Beyond
// the sanitizers it checks what the reader promises: at most eight text
// channels and two areas, at most 255 tracks numbered from 1.

#include "app/input/siso.h"

#include <QByteArray>
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The image as a read-only device: zeros, the input from sector 510 on. No
// copy of the image is made, so an execution costs what the reader costs.
class TSparseImage : public QIODevice
{
public:
    TSparseImage(const uint8_t* data, qint64 size)
        : mData(data)
        , mSize(size)
    {
    }
    static constexpr qint64 TablesAt = 510 * 2048;
    qint64 size() const override { return qMax<qint64>(1020 * 2048, TablesAt + mSize); }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* out, qint64 maxSize) override
    {
        const qint64 at = pos();
        const qint64 n = qMax<qint64>(0, qMin(maxSize, size() - at));
        std::memset(out, 0, size_t(n));
        // The part of [at, at + n) that the input covers.
        const qint64 from = qMax(at, TablesAt);
        const qint64 to = qMin(at + n, TablesAt + mSize);
        if (from < to)
            std::memcpy(out + (from - at), mData + (from - TablesAt), size_t(to - from));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const uint8_t* mData;
    qint64 mSize;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TSparseImage device(data, qint64(size));
    if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        abort();
    TSISOImgInfo info;
    QString error;
    GetSISOImgInfo(info, error, device);
    if (info.MasterTexts.size() > 8 || info.Areas.size() > 2)
        abort();
    for (const TSISOImgArea& area : info.Areas) {
        if (area.Tracks.size() > TSISOArea::MaxTracks)
            abort();
        for (qsizetype t = 0; t < area.Tracks.size(); ++t)
            if (area.Tracks[t].TrackNumber != t + 1)
                abort();
    }

    auto area = std::make_unique<TSISOArea>();
    area->TOC = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    if (SISOGetAreaTOC(area.get(), error) && (area->TrackCount > TSISOArea::MaxTracks || !area->Valid))
        abort();
    return 0;
}
