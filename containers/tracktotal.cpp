/*
 * Splits, joins and folds the "n/m" texts of track and disc numbers. FoldTrackTotal looks for a
 * TRCK frame and a separately named total, merges the two through JoinTotal and then drops the
 * frames that IsTotalFrame accepts.
 */
#include "containers/tracktotal.h"

namespace {

bool IsTotalFrame(const TId3FrameDecoded& frame)
{
    return frame.Id.toUpper() == QLatin1String("TXXX") && IsTrackTotalName(frame.Description);
}

} // namespace

void SplitTrackText(const QString& text, QString* number, QString* total)
{
    // The first slash divides, so "3/12/1" gives "3" and "12/1".
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (number != nullptr)
        *number = (slash < 0 ? text : text.left(slash)).trimmed();
    if (total != nullptr)
        *total = slash < 0 ? QString() : text.mid(slash + 1).trimmed();
}

bool IsTrackTotalName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    return upper == QLatin1String("TRACKTOTAL") || upper == QLatin1String("TOTALTRACKS");
}

bool IsDiscTotalName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    return upper == QLatin1String("DISCTOTAL") || upper == QLatin1String("TOTALDISCS");
}

QString JoinTotal(const QString& text, const QString& total)
{
    QString number;
    QString present;
    SplitTrackText(text, &number, &present);
    if (!present.isEmpty() || total.isEmpty())
        return text;
    return number + QLatin1Char('/') + total;
}

void FoldTrackTotal(QList<TId3FrameDecoded>& frames)
{
    qsizetype track = -1;
    QString total;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (track < 0 && frames.at(i).Id.toUpper() == QLatin1String("TRCK"))
            track = i;
        else if (total.isEmpty() && IsTotalFrame(frames.at(i)))
            total = frames.at(i).Text.trimmed();
    }
    // Nothing has been removed yet, so without a TRCK frame the total stays in its own frame.
    if (track < 0)
        return;
    frames[track].Text = JoinTotal(frames.at(track).Text, total);
    // Runs backwards, so a removal does not shift the indexes still to be visited.
    for (qsizetype i = frames.size() - 1; i >= 0; --i)
        if (IsTotalFrame(frames.at(i)))
            frames.removeAt(i);
}
