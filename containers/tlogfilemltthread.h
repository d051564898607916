#pragma once

#include <QMutex>
#include <QString>
#include <QtGlobal>

// Appends log lines to one HTML file (UTF-8) from any thread, one paragraph a
// message, opening and closing the file each time so it is always complete
// on disk. At MaxSize the file moves to "~" + its name in the same folder
// (replacing an older backup) and a new file starts with the header.
//
// WriteMess and WriteMessDate take markup (the window hands over finished,
// coloured paragraphs). Any text from outside (file names, tags, program
// output) goes through WriteTextDate, which escapes it.
class TLogFileMltThread
{
public:
    struct TProp
    {
        QString FileName;
        qint64 MaxSize = 0;     // bytes
    };

    TLogFileMltThread() = default;
    ~TLogFileMltThread();
    TLogFileMltThread(const TLogFileMltThread&) = delete;
    TLogFileMltThread& operator=(const TLogFileMltThread&) = delete;

    bool Create(TProp* prop);
    bool Destroy();

    void WriteMess(QString text);
    void WriteMessDate(QString text);
    void WriteMessDateParams(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Plain text: escaped, line feeds become <br />, then WriteMessDate.
    void WriteTextDate(QString plainText);

    static QString EscapeText(const QString& plainText);

private:
    bool mCreated = false;
    QString mFileName;
    qint64 mMaxSize = 0x80000;
    bool mEnabled = true;
    QMutex mMutex;
};

// The process-wide log; the program's start creates it on the main window's
// log file name (MainWindow::GetLogFileName) before anything else logs.
extern TLogFileMltThread gGeneralLog;
