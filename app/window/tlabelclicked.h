#pragma once

#include <QLabel>
#include <QPoint>

// A status-bar label that reports a left click: where it happened, in
// screen coordinates, and the untyped parameter the window gave it (the
// setting the label shows). It takes focus from Tab, and Space or Enter
// acts as a click at its lower left corner, so its menu opens below it.
class TLabelClicked : public QLabel
{
    Q_OBJECT

public:
    TLabelClicked(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void SetParameter(void* Param);

signals:
    void clicked(QPoint Point, void* pParam);

protected:
    // Emits clicked for a left release only, at the release position rounded
    // half away from zero; the base class does not see the release.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void* parameter = nullptr;
};
