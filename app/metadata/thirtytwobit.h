#pragma once

#include <QImage>
#include <QSize>

// Qt scales a 1-bit or palette picture smoothly in its own format, which
// leaves a one-colour PNG black or grey: such a picture is scaled from a
// 32-bit copy. The copy is cut down to twice `box` first (in its own format,
// by nearest pixel), so that a large line-art scan does not take a gigabyte.
// Shared by the tag model and the drop label, which links nothing else of
// the window's.
inline QImage ThirtyTwoBit(const QImage& picture, const QSize& box)
{
    if (picture.depth() >= 32)
        return picture;
    QImage small = picture;
    const QSize twice = picture.size().scaled(box * 2, Qt::KeepAspectRatio);
    if (twice.width() < picture.width() && !twice.isEmpty())
        small = picture.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return small.convertToFormat(small.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}
