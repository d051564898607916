#include "containers/tracktotal.h"

namespace {

bool IsTotalFrame(const TId3FrameDecoded& frame)
{
    if (frame.Id.toUpper() != QLatin1String("TXXX"))
        return false;
    const QString name = frame.Description.trimmed().toUpper();
    return name == QLatin1String("TRACKTOTAL") || name == QLatin1String("TOTALTRACKS");
}

} // namespace

void SplitTrackText(const QString& text, QString* number, QString* total)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (number != nullptr)
        *number = (slash < 0 ? text : text.left(slash)).trimmed();
    if (total != nullptr)
        *total = slash < 0 ? QString() : text.mid(slash + 1).trimmed();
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
    if (track < 0)
        return;
    QString number;
    QString present;
    SplitTrackText(frames.at(track).Text, &number, &present);
    if (present.isEmpty() && !total.isEmpty())
        frames[track].Text = number + QLatin1Char('/') + total;
    for (qsizetype i = frames.size() - 1; i >= 0; --i)
        if (IsTotalFrame(frames.at(i)))
            frames.removeAt(i);
}
