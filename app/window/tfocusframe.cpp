#include "app/window/tfocusframe.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// The focus frame follows the application's focus; this object lives as a
// child of the application, so there is one at most.
class TFocusFrameTracker : public QObject
{
public:
    explicit TFocusFrameTracker(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("tarnwellFocusFrameTracker"));
        connect(qApp, &QApplication::focusChanged, this, &TFocusFrameTracker::Follow);
    }

private:
    void Follow(QWidget* /*old*/, QWidget* now)
    {
        if (!now || qobject_cast<QFocusFrame*>(now))
            return;
        // A scroll area's viewport passes its focus to the area.
        QWidget* target = now;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(now->parentWidget()); area && area->viewport() == now)
            target = area;
        QWidget* window = target->window();
        TFocusFrame* frame = TFocusFrame::Of(window);
        if (!(target->focusPolicy() & Qt::TabFocus) || target == window) {
            if (frame)
                frame->setWidget(nullptr);
            return;
        }
        if (!frame)
            frame = new TFocusFrame(window);
        frame->setWidget(target);
    }
};

} // namespace

TFocusFrame::TFocusFrame(QWidget* parent)
    : QFocusFrame(parent)
{
    setObjectName(QStringLiteral("tarnwellFocusFrame"));
}

void TFocusFrame::Install()
{
    if (!qApp || qApp->findChild<QObject*>(QStringLiteral("tarnwellFocusFrameTracker"), Qt::FindDirectChildrenOnly))
        return;
    new TFocusFrameTracker(qApp);
}

TFocusFrame* TFocusFrame::Of(const QWidget* window)
{
    // The frame moves to the parent of the widget it frames: look through
    // the whole window, but only at frames of this window.
    const QList<TFocusFrame*> frames = window->findChildren<TFocusFrame*>(QStringLiteral("tarnwellFocusFrame"));
    for (TFocusFrame* frame : frames)
        if (frame->window() == window)
            return frame;
    return nullptr;
}

QColor TFocusFrame::FrameColour() const
{
    // A skin's "color" reaches the palette's foreground; without one the
    // foreground is the ordinary text colour, and the highlight stands out
    // more.
    const QColor foreground = palette().color(QPalette::Active, QPalette::WindowText);
    const QColor plain = QApplication::palette(this).color(QPalette::Active, QPalette::WindowText);
    return testAttribute(Qt::WA_SetPalette) || foreground != plain
               ? foreground
               : palette().color(QPalette::Active, QPalette::Highlight);
}

void TFocusFrame::paintEvent(QPaintEvent* /*event*/)
{
    if (!widget())
        return;
    // The frame widget reaches the style's focus margin beyond the framed
    // widget on every side (its mask keeps only that ring): the line fills
    // up to 2 px of it next to the widget.
    const int h = std::clamp(style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this), 1, 2);
    const int v = std::clamp(style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this), 1, 2);
    const int hOut = std::max(0, style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this));
    const int vOut = std::max(0, style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this));
    const QRect inner = rect().adjusted(hOut, vOut, -hOut, -vOut);
    QRegion ring(inner.adjusted(-h, -v, h, v));
    ring -= QRegion(inner);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FrameColour());
    for (const QRect& r : ring)
        painter.drawRect(r);
}
