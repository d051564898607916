#pragma once

#include <QString>

// One log line the window builds itself, its own markup kept apart from the
// outside text it names. Text() takes outside text (file names, tags, tool
// output, reasons of the system): always escaped as the log file escapes
// plain text, line feeds shown as line breaks. Red(), Bold() and Break()
// are the window's own markup around such text; Markup() takes a piece of
// the window's own rich text as it is (a translated sentence with its bold
// words, a guide link) and must never hold outside text.
//
//     LogRun(TLogLine().Red(tr("Cannot write to ")).Text(folder));
//
// Html() is the line's markup as MainWindow::onLogMessageNative takes it;
// a message box in rich text takes it too.
class TLogLine
{
public:
    TLogLine() = default;
    explicit TLogLine(const QString& text) { Text(text); }

    TLogLine& Text(const QString& text);
    // The same colour as the log view gives an error line.
    TLogLine& Red(const QString& text);
    TLogLine& Bold(const QString& text);
    TLogLine& Break();
    TLogLine& Markup(const QString& html);

    QString Html() const { return mHtml; }
    bool IsEmpty() const { return mHtml.isEmpty(); }

private:
    QString mHtml;
};
