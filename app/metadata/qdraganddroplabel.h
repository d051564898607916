// Stand-in for the album-art drop label; the metadata subsystem replaces it.
#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

// The picture label of the metadata editor and of the album-art page. The
// form builds it with its parent only; the flags are the window flags of QLabel.
class QDragAndDropLabel : public QLabel
{
    Q_OBJECT

public:
    explicit QDragAndDropLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    // A picture dropped on the label and the path of the file it came from.
    void PictureUpdated(QImage& image, QString path);
};
