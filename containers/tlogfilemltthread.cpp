/*
 * Turns log messages into HTML paragraphs and appends them to one file. The plain-text and dated
 * calls add their escaping and time stamp and then hand on to WriteMess, the one method that
 * touches the file. Its mutex covers the size check, the move to the backup and the append as one
 * step, so two threads cannot both move the file. Create has to run first; before it, and after
 * Destroy, messages are dropped.
 */
#include "containers/tlogfilemltthread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdarg>
#include <cstdio>

TLogFileMltThread gGeneralLog;

namespace {

const char kHeader[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n"
    "<meta content=\"text/html; charset=utf-8\" http-equiv=\"Content-Type\" />\n";

} // namespace

TLogFileMltThread::~TLogFileMltThread()
{
    mCreated = false;
}

bool TLogFileMltThread::Create(TProp* prop)
{
    // A second Create without a Destroy between is refused, so name and limit of a running log
    // stay as they are.
    if (mCreated || prop == nullptr)
        return false;
    mFileName = prop->FileName;
    mMaxSize = prop->MaxSize;
    // An empty name still counts as created but turns writing off.
    mEnabled = !mFileName.isEmpty();
    mCreated = true;
    return true;
}

bool TLogFileMltThread::Destroy()
{
    mCreated = false;
    return true;
}

void TLogFileMltThread::WriteMess(QString text)
{
    if (!mCreated || !mEnabled)
        return;
    // Text only: control characters a message may carry from outside data
    // (NUL above all) have no place in the HTML file; tabs and line ends
    // stay.
    text.removeIf([](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r');
    });
    // Built before the lock is taken, so other threads wait for the file work alone.
    const QByteArray line = (QStringLiteral("<p>") + text + QStringLiteral("</p>\n")).toUtf8();
    QMutexLocker lock(&mMutex);
    bool headerDue = false;
    const QFileInfo info(mFileName);
    if (info.exists()) {
        // Tested before the append, so the last message may carry the file past the limit.
        if (info.size() >= mMaxSize) {
            const QString backup = info.absolutePath() + QStringLiteral("/~") + info.fileName();
            // QFile::rename does not overwrite, so the old backup goes first. If the rename fails,
            // the line is added to the full file without a second header.
            QFile::remove(backup);
            if (QFile::rename(mFileName, backup))
                headerDue = true;
        }
    } else {
        headerDue = true;
        QDir().mkpath(info.absolutePath());
    }
    QFile file(mFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    if (headerDue)
        file.write(kHeader);
    file.write(line);
    file.close();
}

void TLogFileMltThread::WriteMessDate(QString text)
{
    if (!mCreated)
        return;
    WriteMess(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"))
              + QStringLiteral(" &gt; ") + text);
}

void TLogFileMltThread::WriteMessDateParams(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 1023 bytes plus the closing zero.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // The arguments are outside text as often as not: escape the result.
    WriteTextDate(QString::fromUtf8(buffer));
}

void TLogFileMltThread::WriteTextDate(QString plainText)
{
    WriteMessDate(EscapeText(plainText));
}

QString TLogFileMltThread::EscapeText(const QString& plainText)
{
    QString out;
    out.reserve(plainText.size() + plainText.size() / 8);
    // One pass over the source, so the ampersand of an inserted entity is not escaped again.
    for (const QChar c : plainText) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\n': out += QStringLiteral("<br />"); break;
        default: out += c; break;
        }
    }
    return out;
}
