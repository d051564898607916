#include "lunetta/cddbreply.h"

namespace {

const QLatin1String kDiscIdReply("200 Disc ID is ");
const QLatin1String kSingleMatch("200 ");
const QLatin1String kListHeader("210 Found exact matches, list follows (until terminating `.')");

bool IsAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

TCddbDecision Fail(TCddbDecision decision)
{
    decision.Action = TCddbDecision::TAction::Failed;
    decision.Lines << QStringLiteral("Database transaction failed") << QStringLiteral("Application finished");
    decision.DiscId.clear();
    decision.Entries.clear();
    return decision;
}

// Stage 1: the single match or the exact list, as entry lines to read.
// `examined` is the reply up to its first zero byte.
TCddbDecision DecideMatches(TCddbDecision decision, const QByteArray& examined, const QString& discId)
{
    decision.Lines << QStringLiteral("Process stage 1");
    QStringList entries;
    if (decision.Text.startsWith(kListHeader)) {
        // Lines are kept as sent: a carriage return stays at the end of an
        // entry's title, where it does no harm.
        const QStringList lines = decision.Text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
        decision.Lines << QStringLiteral("Process stage 1: Lines (") + QString::number(lines.size()) + QLatin1Char(')');
        if (lines.size() < 2) {
            decision.Action = TCddbDecision::TAction::Failed;
            decision.Lines << QStringLiteral("Error decoding album response (lines=") + QString::number(lines.size())
                                  + QLatin1Char(')');
            return decision;
        }
        // Without it the last line would be taken for the terminating "."
        // and dropped, and so would every entry after the cut.
        if (!EndsWithCddbTerminator(examined)) {
            decision.Action = TCddbDecision::TAction::Failed;
            decision.Lines << QStringLiteral("List ends without its terminating line")
                           << QStringLiteral("Error decoding album response (lines=") + QString::number(lines.size())
                                  + QLatin1Char(')');
            return decision;
        }
        // The first line is the header, the last the terminating ".".
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            entries << QStringLiteral("200 ") + lines.at(i);
    } else {
        entries << decision.Text;
    }
    for (const QString& entry : std::as_const(entries))
        if (!IsCddbCategory(CddbEntryCategory(entry, discId)))
            return Fail(decision);
    decision.Action = TCddbDecision::TAction::QueueEntries;
    decision.Entries = entries;
    return decision;
}

} // namespace

bool EndsWithCddbTerminator(const QByteArray& bytes)
{
    return bytes.endsWith("\n.\r\n") || bytes.endsWith("\n.\n");
}

bool IsCddbDiscId(const QString& text)
{
    if (text.size() != 8)
        return false;
    for (QChar c : text)
        if (!IsHexDigit(c))
            return false;
    return true;
}

bool IsCddbCategory(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!IsAsciiAlnum(c) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    return true;
}

QString CddbEntryCategory(const QString& entry, const QString& discId)
{
    const qsizetype at = entry.indexOf(discId, 5);
    return at < 0 ? entry.mid(4) : entry.mid(4, at - 5);
}

QString CddbReadHeader(const QString& category, const QString& discId)
{
    return QStringLiteral("210 ") + category + QLatin1Char(' ') + discId
           + QStringLiteral(" CD database entry follows (until terminating `.')");
}

TCddbDecision DecideCddbReply(int stage, const QByteArray& content, const QString& discId, const QString& category)
{
    TCddbDecision decision;
    const qsizetype zero = content.indexOf('\0');
    const QByteArray examined = zero < 0 ? content : content.left(zero);
    decision.Text = QString::fromUtf8(examined).trimmed();
    const QString& text = decision.Text;

    if (stage == 0 && text.startsWith(kDiscIdReply)) {
        const QString id = QString(text).remove(kDiscIdReply).trimmed();
        if (!IsCddbDiscId(id))
            return Fail(decision);
        decision.Action = TCddbDecision::TAction::StoreDiscId;
        decision.DiscId = id;
        decision.Lines << QStringLiteral("Disk ID '") + id + QLatin1Char('\'');
        return decision;
    }
    if (stage == 1 && (text.startsWith(kSingleMatch) || text.startsWith(kListHeader)))
        return DecideMatches(decision, examined, discId);
    if (stage != 2)
        return Fail(decision);
    const QString readHeader = CddbReadHeader(category, discId);
    // The file holds the whole body, so the whole body must end with the
    // terminating line, zero bytes or not. A body cut inside its header
    // line (or before it) is the entry cut short too, not another reply.
    const bool terminated = EndsWithCddbTerminator(content);
    if (terminated && text.startsWith(readHeader)) {
        decision.Action = TCddbDecision::TAction::ReadNext;
        return decision;
    }
    if (!terminated && (text.startsWith(readHeader) || readHeader.startsWith(text))) {
        decision.Action = TCddbDecision::TAction::SkipEntry;
        decision.Lines << QStringLiteral("Entry ends without its terminating line");
        return decision;
    }
    return Fail(decision);
}
