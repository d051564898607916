#include "app/window/logmarkup.h"

#include "containers/tlogfilemltthread.h"

#include <QList>
#include <QRegularExpression>

namespace {

const QString kLt = QStringLiteral("%%%lt%%%");
const QString kGt = QStringLiteral("%%%gt%%%");

// The tag a sender may write between the markers, already escaped once:
// "b", "/b", "/a" or an http(s) link with its address in quotes.
enum class TTag
{
    None,
    BoldOpen,
    BoldClose,
    LinkOpen,
    LinkClose,
};

TTag ReadTag(const QString& inner, QString* href)
{
    const QString tag = inner.trimmed();
    if (tag.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0)
        return TTag::BoldOpen;
    if (tag.compare(QLatin1String("/b"), Qt::CaseInsensitive) == 0)
        return TTag::BoldClose;
    if (tag.compare(QLatin1String("/a"), Qt::CaseInsensitive) == 0)
        return TTag::LinkClose;
    // The quotes around the address come escaped: &quot; or '.
    static const QRegularExpression link(QStringLiteral(R"(^a\s+href\s*=\s*(&quot;|')((?:(?!&quot;)[^'\s])*)\1$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = link.match(tag);
    if (!match.hasMatch())
        return TTag::None;
    // The address was escaped with the rest of the line: "&amp;" stands for
    // "&" and is right as it is inside the attribute.
    QString address = match.captured(2);
    const QUrl url(QString(address).replace(QLatin1String("&amp;"), QLatin1String("&")), QUrl::StrictMode);
    if (!LogLinkOpens(url) || url.host().isEmpty())
        return TTag::None;
    *href = address;
    return TTag::LinkOpen;
}

QString Span(const QString& colour, const QString& text)
{
    return QStringLiteral("<span style=\"color: ") + colour + QStringLiteral(";\">") + text
           + QStringLiteral("</span>");
}

} // namespace

bool LogLinkOpens(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString LogLineMarkup(const QString& plainText)
{
    // The log file's own escaping of plain text: '&' first, then the
    // brackets and quotes, line feeds as <br />.
    const QString escaped = TLogFileMltThread::EscapeText(plainText);
    QString out;
    out.reserve(escaped.size());
    // The elements open at this point, innermost last: each at most once,
    // closed only in order, so the markup stays well nested.
    QList<TTag> open;
    qsizetype pos = 0;
    while (pos < escaped.size()) {
        const qsizetype lt = escaped.indexOf(kLt, pos);
        const qsizetype gtBefore = escaped.indexOf(kGt, pos);
        if (gtBefore >= 0 && (lt < 0 || gtBefore < lt)) {
            // A closing marker without an opening one.
            out += escaped.mid(pos, gtBefore - pos) + QLatin1String("&gt;");
            pos = gtBefore + kGt.size();
            continue;
        }
        if (lt < 0) {
            out += escaped.mid(pos);
            break;
        }
        out += escaped.mid(pos, lt - pos);
        const qsizetype innerStart = lt + kLt.size();
        const qsizetype gt = escaped.indexOf(kGt, innerStart);
        const qsizetype nextLt = escaped.indexOf(kLt, innerStart);
        if (gt < 0 || (nextLt >= 0 && nextLt < gt)) {
            // An opening marker without its closing one.
            out += QLatin1String("&lt;");
            pos = innerStart;
            continue;
        }
        const QString inner = escaped.mid(innerStart, gt - innerStart);
        QString href;
        const TTag tag = ReadTag(inner, &href);
        QString markup;
        switch (tag) {
        case TTag::BoldOpen:
            if (!open.contains(TTag::BoldOpen)) {
                markup = QStringLiteral("<b>");
                open.append(tag);
            }
            break;
        case TTag::LinkOpen:
            if (!open.contains(TTag::LinkOpen)) {
                markup = QStringLiteral("<a href=\"") + href + QStringLiteral("\">");
                open.append(tag);
            }
            break;
        case TTag::BoldClose:
            if (!open.isEmpty() && open.last() == TTag::BoldOpen) {
                markup = QStringLiteral("</b>");
                open.removeLast();
            }
            break;
        case TTag::LinkClose:
            if (!open.isEmpty() && open.last() == TTag::LinkOpen) {
                markup = QStringLiteral("</a>");
                open.removeLast();
            }
            break;
        case TTag::None:
            break;
        }
        out += markup.isEmpty() ? QLatin1String("&lt;") + inner + QLatin1String("&gt;") : markup;
        pos = gt + kGt.size();
    }
    while (!open.isEmpty())
        out += open.takeLast() == TTag::BoldOpen ? QLatin1String("</b>") : QLatin1String("</a>");
    return out;
}

QString LogLineColoured(const QString& markup)
{
    QString text = markup;
    if (text.contains(QLatin1String("warning"), Qt::CaseInsensitive))
        text = Span(QStringLiteral("#990099"), text);
    if (text.contains(QLatin1String("error"), Qt::CaseInsensitive))
        text = Span(QStringLiteral("#FF0000"), text);
    if (text.contains(QLatin1String("Module request:"), Qt::CaseInsensitive))
        text = Span(QStringLiteral("#FF0000"), text);
    return text;
}
