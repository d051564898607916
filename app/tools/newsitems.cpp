/*
 * Turns a news text into rich text for a page and decides when a version result is due.
 * BuildNewsPage pulls the fields out of each item with NewsFieldContent, tests its dates with
 * DecodeNewsDateTime and sorts the shown dates into read and new ones, which MarkNewsRead can then
 * merge. UpdateResultDue works on its own, and no function keeps state between calls.
 */
#include "app/tools/newsitems.h"


QString NewsFieldContent(const QString& data, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    // The tags are searched for independently, so a closing tag ahead of the opening one makes end
    // - from negative and the length test returns empty. For "x<fx>ab</fx>" start is 1, from 5 and
    // end 7, giving "ab".
    const qsizetype start = data.indexOf(open);
    const qsizetype end = data.indexOf(close);
    // A tag at the very first character does not count.
    if (start <= 0 || end <= 0)
        return QString();
    const qsizetype from = start + open.size();
    if (end - from < 2)
        return QString();
    return data.mid(from, end - from);
}

bool DecodeNewsDateTime(QDateTime& result, const QString& text)
{
    if (text.size() != 15)
        return false;
    // An unreadable number becomes 0: as a month or day that makes the date invalid, but
    // "2024-03-05 xx30" still reads as 00:30.
    auto number = [&text](int at, int length) {
        bool ok = false;
        const int value = text.mid(at, length).toInt(&ok);
        return ok ? value : 0;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(13, 2), 0, 0);
    result = QDateTime(date, time, Qt::LocalTime);
    return result.isValid();
}

TNewsPage BuildNewsPage(const QString& info, const QStringList& readDataList, const QDateTime& now)
{
    TNewsPage news;
    QStringList current;
    const QStringList items = info.split(QStringLiteral("</news>"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& item : items) {
        const QString t = item.trimmed();
        const QString dateText = NewsFieldContent(t, QStringLiteral("date")).trimmed();
        QDateTime date;
        if (!DecodeNewsDateTime(date, dateText))
            continue;
        const QString expiryText = NewsFieldContent(t, QStringLiteral("actualbeforedate")).trimmed();
        QDateTime expiry;
        // Only a readable expiry before now hides the item; a missing, unreadable or equal one
        // keeps it.
        if (!expiryText.isEmpty() && DecodeNewsDateTime(expiry, expiryText) && expiry < now)
            continue;
        if (!NewsFieldContent(t, QStringLiteral("fx")).isEmpty())
            continue;
        const QString text = NewsFieldContent(t, QStringLiteral("newstext"));
        if (text.isEmpty())
            continue;
        // Dates are collected after all the filters, so a hidden item's date is never new and
        // leaves the read list unless a shown item shares it.
        current << dateText;
        if (!readDataList.contains(dateText) && !news.NewDates.contains(dateText))
            news.NewDates << dateText;
        if (!news.Page.isEmpty())
            news.Page += QStringLiteral("<br /><hr />");
        news.Page += QStringLiteral("<p>") + date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("</p>");
        news.Page += QStringLiteral("<p>") + text + QStringLiteral("</p>");
    }
    for (const QString& read : readDataList)
        if (current.contains(read))
            news.ReadDataList << read;
    return news;
}

void MarkNewsRead(QStringList& readDataList, const QStringList& newDates)
{
    for (const QString& date : newDates)
        if (!readDataList.contains(date))
            readDataList << date;
}

TUpdateDue UpdateResultDue(int checkUpdPeriod, const QString& dateLastCheckUpdate, bool userRequest,
                           const QDateTime& now)
{
    TUpdateDue due;
    if (checkUpdPeriod == 3 && !userRequest)
        return due;
    QDateTime last = QDateTime::fromString(dateLastCheckUpdate, Qt::TextDate);
    if (dateLastCheckUpdate.isEmpty() || !last.isValid())
        last = now;
    // Period 3 gets here only on a user request and counts as 7 days. With period 2, a last check
    // on 1 March falls due on 31 March.
    const int days = checkUpdPeriod == 2 ? 30 : checkUpdPeriod == 0 ? 1 : 7;
    const QDateTime next = last.addDays(days);
    if (dateLastCheckUpdate.isEmpty())
        due.StoreDate = next.toString(Qt::TextDate);
    due.Present = next < now || userRequest;
    return due;
}
