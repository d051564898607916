#pragma once

#include <QPointer>
#include <QWidget>

// The frame on the widget that has the keyboard focus, in every window of
// the program: drawn over the widget's outer edge, so that a widget which
// fills its page shows it as well, as a 2 px line in the colour the skin
// gives the frame ("TFocusFrame { color: ...; }", else the palette's
// highlight) with a 1 px line inside it in black or white, whichever stands
// out more from that colour, so the frame shows on a dark and on a light
// widget alike. One frame per window follows the focus; widgets that take
// no focus from Tab get none.
class TFocusFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TFocusFrame(QWidget* parent = nullptr);

    // Starts the frames for the whole application; later calls do nothing.
    static void Install();

    // The frame of `window`, or null when it has none yet.
    static TFocusFrame* Of(const QWidget* window);

    // Puts the frame on `widget` (null: nowhere).
    void SetWidget(QWidget* widget);
    QWidget* Widget() const { return mWidget; }

    // The colours of the outer and the inner line.
    QColor FrameColour() const;
    QColor InnerColour() const;

    static constexpr int kOuter = 2;
    static constexpr int kInner = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    QPointer<QWidget> mWidget;
};
