/*
 * Paints a cached error picture with a translucent marker column on top. SetCDErrorDisplay
 * discards the cache, and paintEvent rebuilds it when its size differs from the widget's. Moving
 * the marker only schedules a repaint, so the walk over all entries is not repeated for it. The
 * mutex covers the map and the marker, which the setters change and paintEvent reads.
 */
#include "app/cd/tdisplaycderrorlabel.h"

#include <QMutexLocker>
#include <QPainter>

const QColor TDisplayCDErrorLabel::kColorC2(150, 0, 255);
const QColor TDisplayCDErrorLabel::kColorFatal(255, 0, 0);
const QColor TDisplayCDErrorLabel::kColorRecover(0, 200, 0);
const QColor TDisplayCDErrorLabel::kColorRead(255, 255, 0);
const QColor TDisplayCDErrorLabel::kColorLine(100, 100, 100);

TDisplayCDErrorLabel::TDisplayCDErrorLabel(QWidget* parent)
    : QWidget(parent)
{
}

QImage TDisplayCDErrorLabel::ErrorsImage(const TCDErrorDisplay& map, int width, int height)
{
    const qint64 total = map.GetAudioDataInFileSize_smpl();
    if (width <= 0 || height <= 0 || total <= 0 || map.GetErrCnt() <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0));
    const int lane = height / 4;
    QPainter p(&image);
    p.setPen(kColorLine);
    p.drawLine(0, 2 * lane, width, 2 * lane);
    // Below 4 pixels of height a lane has no rows, so the picture holds the line alone.
    if (lane == 0)
        return image;
    auto mark = [&](qint64 frame, qint32 channel, bool flag, int offset, const QColor& color) {
        if (!flag)
            return;
        // With width 101 and 1000 frames, frame 500 lands on column 100 * 500 / 1000 = 50; a frame
        // past the end is held at the last column.
        const int x = static_cast<int>(qMin<double>(double(width - 1) * double(frame) / double(total), width - 1));
        // With height 100 a lane is 25, so a fatal mark of channel 1 starts at 2 * 25 * 1 + 25 =
        // 75.
        const int y = qMin(2 * lane * channel + offset, height);
        p.fillRect(x, y, 1, lane, color);
    };
    for (qint64 i = 0;; ++i) {
        const TCDErrorDisplay::TCDAudioByte* entry = map.GetCDError(i);
        qint64 frame = 0;
        qint32 channel = 0;
        // The loop has no count of its own: the first index without an entry or a channel ends it.
        if (!entry || !map.GetNumSampleChannel(frame, channel, i))
            break;
        mark(frame, channel, entry->C2Error, 0, kColorC2);
        // These three share a lane, so where marks meet in a column the last one painted covers
        // the others.
        mark(frame, channel, entry->FatalError, lane, kColorFatal);
        mark(frame, channel, entry->ReadError, lane, kColorRead);
        mark(frame, channel, entry->RecoveredError, lane, kColorRecover);
    }
    return image;
}

QImage TDisplayCDErrorLabel::MarkerImage(const TCDErrorDisplay& map, qint64 marker, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage overlay(width, height, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    const qint64 total = map.GetAudioDataInFileSize_smpl();
    // -1 stands for a marker whose entry does not exist.
    const qint64 m = map.GetCDError(marker) ? map.GetNumSample(marker) : -1;
    if (m < 0 || total <= 0)
        return overlay;
    int x = static_cast<int>(double(width - 1) * double(m) / double(total));
    // The marker keeps off the last column: at width 101 an x of 100 becomes 99. At width 1 this
    // gives -1, which the next check lifts to 0.
    if (x >= width - 1)
        x = width - 2;
    if (x <= 0)
        x = 0;
    QPainter p(&overlay);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(x, 0, 1, height, QColor(255, 255, 255, 150));
    return overlay;
}

void TDisplayCDErrorLabel::SetCDErrorDisplay(const TCDErrorDisplay& map)
{
    QMutexLocker lock(&mMutex);
    mCDErrors.CopyContent(map);
    mMarker = 0;
    // Needed even at an unchanged size, as the old picture shows the old map.
    mImage = QImage();
}

void TDisplayCDErrorLabel::SetMarker(qint64 index)
{
    {
        QMutexLocker lock(&mMutex);
        // An index out of range leaves the marker where it was.
        if (index >= 0 && mCDErrors.IsCorrect() && index < mCDErrors.GetErrCnt())
            mMarker = index;
    }
    update();
}

qint64 TDisplayCDErrorLabel::Marker()
{
    QMutexLocker lock(&mMutex);
    return mMarker;
}

void TDisplayCDErrorLabel::paintEvent(QPaintEvent*)
{
    QImage overlay;
    {
        QMutexLocker lock(&mMutex);
        // A null image has size 0 x 0, so a discarded picture is rebuilt here as well.
        if (mImage.size() != size())
            mImage = ErrorsImage(mCDErrors, width(), height());
        if (mImage.isNull())
            return;
        overlay = MarkerImage(mCDErrors, mMarker, width(), height());
    }
    QPainter p(this);
    // Blends by alpha, so marks under the marker column stay visible.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, mImage);
    p.drawImage(0, 0, overlay);
}
