/*
 * Reports a left release or an activating key through one signal, with a screen point and the
 * parameter last set.
 */
#include "app/window/tlabelclicked.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

TLabelClicked::TLabelClicked(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    setFocusPolicy(Qt::TabFocus);
}

void TLabelClicked::SetParameter(void* Param)
{
    // Only the pointer is kept; the label never frees it.
    parameter = Param;
}

void TLabelClicked::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // qRound rounds -3.5 up to -3; the click point rounds away from zero.
    const QPointF position = event->position();
    const QPoint local(int(std::round(position.x())), int(std::round(position.y())));
    emit clicked(mapToGlobal(local), parameter);
}

void TLabelClicked::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a label 20 px high, rect().bottom() is 19, so the point is (0, 19) before mapping.
        emit clicked(mapToGlobal(rect().bottomLeft()), parameter);
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}
