#pragma once

#include "engine/records/tcderrordisplay.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QWidget>

// The graph of a ripped track's read errors: the width is the track, the
// height four lanes of L = H / 4 pixels; channel 0 (left) takes the upper
// band, channel 1 the lower one, and in each band C2 marks take the upper
// lane, fatal, read and recovered marks the lower one. A white column marks
// the entry selected in the dialog's table.
//
// Both pictures are pure functions of the map and the size, so that what the
// widget shows can be read pixel by pixel; paintEvent only composes them.
class TDisplayCDErrorLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TDisplayCDErrorLabel(QWidget* parent = nullptr);

    // The error picture: opaque black with a grey line at y = 2L and one
    // mark per flag of every entry. Null when the map has no sample frames
    // or no entries: the widget then shows its background.
    static QImage ErrorsImage(const TCDErrorDisplay& map, int width, int height);
    // Transparent, with a white column (alpha 150) at the marked entry's
    // sample frame; without it when the entry does not exist.
    static QImage MarkerImage(const TCDErrorDisplay& map, qint64 marker, int width, int height);

    static const QColor kColorC2;
    static const QColor kColorFatal;
    static const QColor kColorRecover;
    static const QColor kColorRead;
    static const QColor kColorLine;

    // A copy of the map; the marker goes back to entry 0. No repaint.
    void SetCDErrorDisplay(const TCDErrorDisplay& map);
    // Moves the marker to an existing entry; repaints.
    void SetMarker(qint64 index);
    qint64 Marker();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage mImage;
    QMutex mMutex;  // mCDErrors, mMarker
    TCDErrorDisplay mCDErrors;
    qint64 mMarker = 0;
};
