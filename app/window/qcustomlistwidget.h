#pragma once

#include <QListWidget>

class QKeyEvent;

// A list that leaves cut, copy and paste to its parent: those keys are
// ignored here and travel on; every other key works as in any list.
class QCustomListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit QCustomListWidget(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
