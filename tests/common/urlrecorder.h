#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the addresses the desktop services are asked to open, when a test
// installs it with QDesktopServices::setUrlHandler(scheme, &recorder, "open").
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};
