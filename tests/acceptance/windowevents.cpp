// Preloaded into the program by the acceptance run (LD_PRELOAD): every
// close, show, hide and modal blocking of a top-level window goes to the
// program's error output with the time, so a run that stalls at a close
// request shows whether the request reached the toolkit's window, the
// program's widget, or neither, and whether a modal window still blocked
// the main window.
#include <QApplication>
#include <QEvent>
#include <QTime>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

const char* EventName(QEvent::Type type)
{
    switch (type) {
    case QEvent::Close: return "Close";
    case QEvent::Show: return "Show";
    case QEvent::Hide: return "Hide";
    case QEvent::WindowBlocked: return "WindowBlocked";
    case QEvent::WindowUnblocked: return "WindowUnblocked";
    default: return nullptr;
    }
}

class TWindowEvents : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const char* name = EventName(event->type());
        if (!name)
            return false;
        QString what;
        if (object->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(object);
            if (!widget->isWindow())
                return false;
            what = QStringLiteral("widget %1 '%2' modality %3")
                       .arg(QString::fromLatin1(object->metaObject()->className()), widget->windowTitle())
                       .arg(int(widget->windowModality()));
        } else if (object->isWindowType()) {
            const auto* window = static_cast<QWindow*>(object);
            what = QStringLiteral("window '%1' modality %2").arg(window->title()).arg(int(window->modality()));
        } else {
            return false;
        }
        std::fprintf(stderr, "window event %s %s %s%s\n",
                     qPrintable(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))), name,
                     qPrintable(what), event->spontaneous() ? " (spontaneous)" : "");
        std::fflush(stderr);
        return false;
    }
};

void InstallWindowEvents()
{
    qApp->installEventFilter(new TWindowEvents(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallWindowEvents)
