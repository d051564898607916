/*
 * Appends each piece to one HTML string in call order; the methods return the object itself, so
 * calls chain.
 */
#include "app/window/tlogline.h"

#include "containers/tlogfilemltthread.h"

TLogLine& TLogLine::Text(const QString& text)
{
    mHtml += TLogFileMltThread::EscapeText(text);
    return *this;
}

TLogLine& TLogLine::Red(const QString& text)
{
    mHtml += QStringLiteral("<span style=\"color: #FF0000;\">") + TLogFileMltThread::EscapeText(text)
             + QStringLiteral("</span>");
    return *this;
}

TLogLine& TLogLine::Bold(const QString& text)
{
    mHtml += QStringLiteral("<b>") + TLogFileMltThread::EscapeText(text) + QStringLiteral("</b>");
    return *this;
}

TLogLine& TLogLine::Break()
{
    mHtml += QStringLiteral("<br />");
    return *this;
}

TLogLine& TLogLine::Markup(const QString& html)
{
    // Nothing is escaped here, so a tag left open also takes in the pieces added after it.
    mHtml += html;
    return *this;
}
