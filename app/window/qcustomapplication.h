#pragma once

#include <QApplication>
#include <QString>

// The application object. A desktop file-open event (a file opened with the
// program from the desktop; here also every file of the command line, see
// platform/desktopopen.h) becomes FileOpened with the file's path, and then
// takes its normal way through QApplication.
class QCustomApplication : public QApplication
{
    Q_OBJECT

public:
    QCustomApplication(int& argc, char** argv);

signals:
    void FileOpened(QString FileName);

protected:
    bool event(QEvent* event) override;
};
