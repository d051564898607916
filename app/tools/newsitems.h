#pragma once

// The news of the "Your Info" page and the due rule of the version check,
// apart from the window: every rule takes "now" as an argument.
//
// A news text is a sequence of items "<news>" fields "</news>"; a field is
// "<name>" contents "</name>" with the names "date", "actualbeforedate",
// "fx" and "newstext", matched case-sensitively. Dates are 15 characters,
// local time: year at 0-3, month at 5-6, day at 8-9, hour at 11-12, minute
// at 13-14; the characters at 4, 7 and 10 are not read. An item is known by
// its date text alone.

#include <QDateTime>
#include <QString>
#include <QStringList>

// The contents of the first field `tag` of `data`: empty unless both tags
// are found past the first character and the contents are at least two
// characters long.
QString NewsFieldContent(const QString& data, const QString& tag);

// A news date; false, with `result` untouched, when `text` is not 15
// characters long, else whether the date read is valid.
bool DecodeNewsDateTime(QDateTime& result, const QString& text);

struct TNewsPage
{
    QString Page;             // rich text for the page; empty when no item is shown
    QStringList ReadDataList; // the read list without dates no shown item has
    QStringList NewDates;     // dates of shown items not read yet, each once
};

// The page for the news text `info`, given the dates already read.
TNewsPage BuildNewsPage(const QString& info, const QStringList& readDataList, const QDateTime& now);

// Appends to `readDataList` the dates of `newDates` it does not hold yet.
void MarkNewsRead(QStringList& readDataList, const QStringList& newDates);

struct TUpdateDue
{
    bool Present = false;     // present the version result now
    QString StoreDate;        // when not empty: the new DateLastCheckUpdate
};

// Whether a version result is presented: CheckUpdPeriod 3 never unless
// asked; the next check is due one period (0: a day, 2: 30 days, else a
// week) after DateLastCheckUpdate (Qt's text date format; empty or
// unreadable: now). An empty date stores the due time.
TUpdateDue UpdateResultDue(int checkUpdPeriod, const QString& dateLastCheckUpdate, bool userRequest,
                           const QDateTime& now);
