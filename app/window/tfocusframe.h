#pragma once

#include <QFocusFrame>

// The frame around the widget that has the keyboard focus, in every window
// of the program: a 2 px line just outside the widget, in the colour the
// skin gives the frame ("TFocusFrame { color: ...; }"), else the palette's
// highlight. One frame per window follows the focus; widgets that take no
// focus from the keyboard (Tab) get none.
class TFocusFrame : public QFocusFrame
{
    Q_OBJECT
public:
    explicit TFocusFrame(QWidget* parent = nullptr);

    // Starts the frames for the whole application; later calls do nothing.
    static void Install();

    // The frame of `window`, or null when it has none yet.
    static TFocusFrame* Of(const QWidget* window);

    // The colour the frame is drawn in.
    QColor FrameColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
