#include "app/metadata/qdraganddroplabel.h"

QDragAndDropLabel::QDragAndDropLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
}
