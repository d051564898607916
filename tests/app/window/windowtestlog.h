#pragma once

#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

// What the program's start does before the window exists: the names that
// select the data folder, and the process-wide log on the window's log file
// (in the test's private XDG data folder). Returns the log file's path, or
// an empty text when the log could not be created.
inline QString OpenWindowTestLog()
{
    QCoreApplication::setOrganizationName(QStringLiteral("brisken"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwell"));
    TLogFileMltThread::TProp prop;
    prop.FileName = MainWindow::GetLogFileName();
    prop.MaxSize = 1048576;
    return gGeneralLog.Create(&prop) ? prop.FileName : QString();
}

// A window as a start with the harness's seeded store makes it: the
// first-run question was answered, so its first show asks nothing.
inline std::unique_ptr<MainWindow> NewTestWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->mSettings.CheckInfo = 1;
    return window;
}
