#include "app/window/mainwindow.h"

#include "app/window/logmarkup.h"
#include "containers/tlogfilemltthread.h"
#include "ui_mainwindow.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QMutexLocker>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

// Every component's log lines end here. A line becomes one time-stamped
// paragraph in a buffer; every five seconds the buffer moves into the log
// view and, in one write, into the log file (with DebugLog each line goes
// to the file at once instead). The paragraphs are markup: the file gets
// them as they are, never escaped a second time.

namespace {

// At most this many lines of one flush reach the view; the rest stay in
// the file only.
constexpr qsizetype kMaxLinesShown = 50;
// Past this many characters (view text plus what it holds) the view is
// cleared rather than trimmed.
constexpr qsizetype kMaxViewChars = 3000;

} // namespace

void MainWindow::onLogMessage(QString Message, QDateTime DateTime)
{
    if (!Message.isEmpty())
        Message = LogLineColoured(LogLineMarkup(Message));
    onLogMessageNative(Message, DateTime);
}

void MainWindow::onLogMessageNative(QString Message, QDateTime DateTime)
{
    // Repeats are told by their text alone: a worker that says the same
    // thing twice says it once.
    if (Message == mLastLogMessage)
        return;
    mLastLogMessage = Message;
    const QString line = QStringLiteral("<p>") + DateTime.toString(QStringLiteral("dd.MM.yy hh:mm:ss.zzz"))
                         + QStringLiteral(" &gt; ") + Message + QStringLiteral("</p>\n");
    {
        QMutexLocker lock(&mLogMutex);
        mLogBuffer.append(line);
    }
    if (mSettings.DebugLog)
        gGeneralLog.WriteMessDate(line);
}

void MainWindow::onLogToScreen()
{
    ConnectLogViewLinks();
    QMutexLocker lock(&mLogMutex);
    const qsizetype count = mLogBuffer.size();
    if (count > 0) {
        if (!mSettings.DebugLog)
            gGeneralLog.WriteMess(mLogBuffer.join(QString()));
        QString viewText;
        if (count > kMaxLinesShown) {
            viewText = mLogBuffer.mid(count - kMaxLinesShown).join(QString());
            ui->LogBrowser->clear();
        } else {
            viewText = mLogBuffer.join(QString());
        }
        if (mLogFlushTap)
            mLogFlushTap(mLogBuffer);
        mLogBuffer.clear();
        if (!viewText.isEmpty()) {
            QTextCursor cursor = ui->LogBrowser->textCursor();
            cursor.movePosition(QTextCursor::End);
            ui->LogBrowser->setTextCursor(cursor);
            if (cursor.position() + viewText.size() > kMaxViewChars)
                ui->LogBrowser->clear();
            InsertLogViewHtml(viewText);
        }
        if (mShowLogEnd) {
            mShowLogEnd = false;
            QScrollBar* scroll = ui->LogBrowser->verticalScrollBar();
            scroll->setValue(scroll->maximum());
        }
    }
    // The batch's summary, once the batch is over; the view only.
    if (!mConvertRunning && !mLogResumeList.isEmpty()) {
        QString resume;
        for (const QString& line : std::as_const(mLogResumeList))
            resume += QStringLiteral("<p>") + line + QStringLiteral("</p>");
        InsertLogViewHtml(tr("<p><br /></p><p>*********** RESUME  **************</p>") + resume);
        mLogResumeList.clear();
    }
}

void MainWindow::InsertLogViewHtml(const QString& Html)
{
    // Inserted HTML would run its first paragraph into the block the
    // cursor stands in: the last line shown. A fresh block keeps every
    // paragraph a line of its own, without the last line's colour.
    QTextCursor cursor = ui->LogBrowser->textCursor();
    if (!cursor.block().text().isEmpty()) {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        ui->LogBrowser->setTextCursor(cursor);
    }
    ui->LogBrowser->insertHtml(Html);
}

void MainWindow::ConnectLogViewLinks()
{
    // The view opens links itself, and only web addresses: its own
    // navigation would follow any scheme a line carried.
    QTextBrowser* view = ui->LogBrowser;
    if (view->openLinks() || view->openExternalLinks()) {
        view->setOpenExternalLinks(false);
        view->setOpenLinks(false);
    }
    connect(view, SIGNAL(anchorClicked(QUrl)), this, SLOT(onLogAnchorClicked(QUrl)),
            Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
}

void MainWindow::onLogAnchorClicked(const QUrl& Link)
{
    if (LogLinkOpens(Link))
        QDesktopServices::openUrl(Link);
}

void MainWindow::LogNotAvailable(const QString& Feature)
{
    onLogMessage(Feature + QStringLiteral(": not available in this version yet"), QDateTime::currentDateTime());
}
