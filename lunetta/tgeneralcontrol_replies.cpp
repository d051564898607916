// The CDDB exchange after request 1: each reply is judged by
// DecideCddbReply (cddbreply.h, with a sample of every reply) and carried
// out here, one request at a time. An entry read is written to its numbered
// file only after it was judged: the worker is given no file and hands the
// body over, since a body cut short may reach us without an error from the
// network, and only the terminating line tells. The file is replaced whole
// or not at all, so a reader never sees half an entry; the file names come
// from the pattern and the entry number alone.

#include "lunetta/tgeneralcontrol.h"

#include "lunetta/cddbreply.h"
#include "platform/net/replacefile.h"

#include <QMutexLocker>

// `Success` is always false here: the worker writes no file for this tool.
void TGeneralControl::onDownloadFinished(bool, QByteArray Content)
{
    if (ReadRefused()) {
        NextEntryAfter(false);
        return;
    }
    const TCddbDecision decision = DecideCddbReply(mStage, Content, mDiscID, mCategory);
    LogMessage(QStringLiteral("Stage ") + QString::number(mStage));
    LogMessage(QStringLiteral("Received from CD database: \n") + decision.Text);
    for (const QString& line : decision.Lines)
        LogMessage(line);

    switch (decision.Action) {
    case TCddbDecision::TAction::StoreDiscId:
        mDiscID = decision.DiscId;
        mStage = 1;
        RequestMatches();
        return;
    case TCddbDecision::TAction::QueueEntries: {
        QMutexLocker lock(&mEntriesMutex);
        mEntries += decision.Entries;
        lock.unlock();
        if (!RequestByDatabaseEntry())
            Finish();
        return;
    }
    case TCddbDecision::TAction::ReadNext:
        NextEntryAfter(WriteEntry(Content));
        return;
    case TCddbDecision::TAction::SkipEntry:
        NextEntryAfter(false);
        return;
    case TCddbDecision::TAction::Failed:
        // A read answered with something other than its entry is kept as it
        // came, beside the failed run, for whoever looks into it.
        if (mStage == 2)
            WriteEntry(Content);
        End(1);
        return;
    }
}

bool TGeneralControl::WriteEntry(const QByteArray& body) const
{
    return ReplaceFileWith(mEntryFile, body);
}

void TGeneralControl::NextEntryAfter(bool written)
{
    LogMessage(QStringLiteral("Metadata received ") + (written ? QStringLiteral("successfully") : QStringLiteral("wrong")));
    if (!written)
        ++mUnwritten;
    if (!RequestByDatabaseEntry())
        Finish();
}

void TGeneralControl::RequestMatches()
{
    const QString url = mServer + QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+query+") + mDiscID + DiscData()
                        + QStringLiteral("&hello=") + Hello() + QStringLiteral("&proto=6");
    LogMessage(QStringLiteral("Lunetta clear server connection 1"));
    LogMessage(QStringLiteral("Attempt request (") + url + QLatin1Char(')'));
    mDownloadFile.Destroy();
    LogMessage(QStringLiteral("Lunetta request 2"));
    if (!StartRequest(url)) {
        LogMessage(QStringLiteral("Error start request 2 (") + url + QLatin1Char(')'));
        End(1);
        return;
    }
    LogMessage(QStringLiteral("Request 2 started (") + url + QLatin1Char(')'));
}

bool TGeneralControl::RequestByDatabaseEntry()
{
    QString entry;
    bool taken = false;
    {
        QMutexLocker lock(&mEntriesMutex);
        if (!mEntries.isEmpty()) {
            entry = mEntries.takeFirst();
            ++mEntryNum;
            taken = true;
        }
    }
    LogMessage(QStringLiteral("Entries ") + QString::number(mEntryNum));
    if (!taken)
        return false;

    // The decision let only entries of a well-formed category through.
    mCategory = CddbEntryCategory(entry, mDiscID);
    mStage = 2;
    LogMessage(QStringLiteral("Disk category '") + mCategory + QLatin1Char('\''));
    mEntryFile = QString(mMetadataFile).replace(QStringLiteral("%num%"), QString::number(mEntryNum));
    const QString url = mServer + QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+read+") + mCategory + QLatin1Char('+')
                        + mDiscID + QStringLiteral("&hello=") + Hello() + QStringLiteral("&proto=6");
    LogMessage(QStringLiteral("Lunetta clear server connection 2"));
    LogMessage(QStringLiteral("Attempt request (") + url + QLatin1Char(')'));
    mDownloadFile.Destroy();
    LogMessage(QStringLiteral("Lunetta request 3"));
    if (!StartRequest(url)) {
        LogMessage(QStringLiteral("Error start request 3 (") + url + QLatin1Char(')'));
        End(1);
        return true;
    }
    LogMessage(QStringLiteral("Request 3 started (") + url + QLatin1Char(')'));
    return true;
}

void TGeneralControl::Finish()
{
    // Every listed entry has been asked for; one that was not written makes
    // the run a failure, though the files that were written stay.
    if (mUnwritten > 0) {
        LogMessage(QStringLiteral("Database transaction failed"));
        LogMessage(QStringLiteral("Application finished"));
        End(1);
        return;
    }
    LogMessage(QStringLiteral("Database transaction successfully finished"));
    LogMessage(QStringLiteral("Application finished"));
    End(0);
}
