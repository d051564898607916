// The CDDB exchange after request 1: each reply is judged by
// DecideCddbReply (cddbreply.h, with a sample of every reply) and carried
// out here, one request at a time. The worker writes each entry read into
// its numbered file itself (whole or not at all), so a reader never sees
// half an entry; the file names come from the pattern and the entry number
// alone.

#include "lunetta/tgeneralcontrol.h"

#include "lunetta/cddbreply.h"

#include <QMutexLocker>

void TGeneralControl::onDownloadFinished(bool Success, QByteArray Content)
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
        NextEntryAfter(Success);
        return;
    case TCddbDecision::TAction::Failed:
        End(1);
        return;
    }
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
    if (!StartRequest(url, QString())) {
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
    const QString fileName = QString(mMetadataFile).replace(QStringLiteral("%num%"), QString::number(mEntryNum));
    const QString url = mServer + QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+read+") + mCategory + QLatin1Char('+')
                        + mDiscID + QStringLiteral("&hello=") + Hello() + QStringLiteral("&proto=6");
    LogMessage(QStringLiteral("Lunetta clear server connection 2"));
    LogMessage(QStringLiteral("Attempt request (") + url + QLatin1Char(')'));
    mDownloadFile.Destroy();
    LogMessage(QStringLiteral("Lunetta request 3"));
    if (!StartRequest(url, fileName)) {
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
