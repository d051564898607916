/*
 * Gives widgets one shared style object, created at the first request.
 */
#include "app/window/dialogstyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

QStyle* SharedDialogStyle()
{
    // The pointer turns null when the application object deletes the style, so a later call
    // creates a new one and hands out no dangling pointer.
    static QPointer<QStyle> style;
    if (style)
        return style;
    const QStringList keys = QStyleFactory::keys();
    for (const char* name : {"Fusion", "macintosh"}) {
        if (keys.contains(QLatin1String(name))) {
            style = QStyleFactory::create(QLatin1String(name));
            if (style)
                style->setParent(qApp);
            break;
        }
    }
    return style;
}

} // namespace

void SetDialogStyle(QWidget* widget)
{
    if (!widget)
        return;
    if (QStyle* style = SharedDialogStyle())
        widget->setStyle(style);
}
