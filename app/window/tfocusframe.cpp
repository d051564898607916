#include "app/window/tfocusframe.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>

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
    static void Follow(QWidget* /*old*/, QWidget* now)
    {
        if (!now || qobject_cast<TFocusFrame*>(now))
            return;
        // The frame goes on the control a person sees: a scroll area for its
        // viewport, a spin box or combo box for the line edit inside.
        QWidget* target = now;
        if (QWidget* parent = now->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(parent);
            const bool field = qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent);
            if ((area && area->viewport() == now) || (field && parent->focusProxy() == now))
                target = parent;
        }
        QWidget* window = target->window();
        TFocusFrame* frame = TFocusFrame::Of(window);
        if (!(target->focusPolicy() & Qt::TabFocus) || target == window) {
            if (frame)
                frame->SetWidget(nullptr);
            return;
        }
        if (!frame)
            frame = new TFocusFrame(window);
        frame->SetWidget(target);
    }
};

QRegion FocusRing(const QRect& outside, int width)
{
    return QRegion(outside) - QRegion(outside.adjusted(width, width, -width, -width));
}

} // namespace

TFocusFrame::TFocusFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tarnwellFocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoChildEventsForParent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TFocusFrame::Install()
{
    if (!qApp || qApp->findChild<QObject*>(QStringLiteral("tarnwellFocusFrameTracker"), Qt::FindDirectChildrenOnly))
        return;
    new TFocusFrameTracker(qApp);
}

TFocusFrame* TFocusFrame::Of(const QWidget* window)
{
    // The frame lives on the widget it frames: look through the whole
    // window, but only at frames of this window.
    const QList<TFocusFrame*> frames = window->findChildren<TFocusFrame*>(QStringLiteral("tarnwellFocusFrame"));
    for (TFocusFrame* frame : frames)
        if (frame->window() == window)
            return frame;
    return nullptr;
}

void TFocusFrame::SetWidget(QWidget* widget)
{
    if (widget == mWidget)
        return;
    if (mWidget)
        mWidget->removeEventFilter(this);
    mWidget = widget;
    if (!widget) {
        hide();
        return;
    }
    // A child of the framed widget, drawn over its edge and above its own
    // children (a table's viewport, a spin box's line edit).
    setParent(widget);
    widget->installEventFilter(this);
    Place();
    show();
}

void TFocusFrame::Place()
{
    if (!mWidget)
        return;
    setGeometry(mWidget->rect());
    setMask(FocusRing(rect(), kOuter + kInner));
    raise();
}

bool TFocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWidget) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ChildAdded:
            Place();
            break;
        default:
            break;
        }
    }
    return false;
}

QColor TFocusFrame::FrameColour() const
{
    // A skin's "color" reaches the palette's foreground; without one the
    // foreground is the ordinary text colour, and the highlight stands out
    // more.
    const QColor foreground = palette().color(QPalette::Active, QPalette::WindowText);
    const QColor plain = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    return foreground != plain ? foreground : palette().color(QPalette::Active, QPalette::Highlight);
}

QColor TFocusFrame::InnerColour() const
{
    // Relative luminance by WCAG 2: black or white, whichever has the
    // higher contrast with the outer line.
    const QColor outer = FrameColour().toRgb();
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * channel(outer.redF()) + 0.7152 * channel(outer.greenF()) + 0.0722 * channel(outer.blueF());
    return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

void TFocusFrame::paintEvent(QPaintEvent* /*event*/)
{
    if (!mWidget)
        return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setClipRegion(FocusRing(rect(), kOuter));
    painter.fillRect(rect(), FrameColour());
    painter.setClipRegion(FocusRing(rect().adjusted(kOuter, kOuter, -kOuter, -kOuter), kInner));
    painter.fillRect(rect(), InnerColour());
}
