/*
 * Rewrites labels that hold a guide link, either to a full address or, without a host, to muted
 * plain wording. Each label remembers the form's text, path and link text in dynamic properties,
 * together with the text last shown. That last text tells a label this code has rewritten from one
 * whose owner has since changed it.
 */
#include "app/window/guidelinks.h"

#include "app/window/guidehost.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QVariant>

#include <optional>

namespace {

// Dynamic properties a guide label keeps between runs, so a second run
// without a retranslation still knows the form's text.
constexpr char kFormTextProperty[] = "tarnwellGuideFormText";
constexpr char kPathProperty[] = "tarnwellGuidePath";
constexpr char kLinkTextProperty[] = "tarnwellGuideLinkText";
constexpr char kShownTextProperty[] = "tarnwellGuideShownText";
constexpr char kOwnToolTipProperty[] = "tarnwellGuideToolTip";

bool IsGuidePath(const QString& href)
{
    return href.startsWith(QLatin1Char('/')) && !href.startsWith(QLatin1String("//"));
}

struct TGuideLink
{
    QString path;
    QString linkText;
};

// The one guide link of a rich text, if it holds exactly one (other links
// or several guide links make it no guide label).
std::optional<TGuideLink> FindGuideLink(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return std::nullopt;
    // Parsing through a document gives the decoded address and the visible text of a link,
    // whatever markup lies inside it.
    QTextDocument doc;
    doc.setHtml(text);
    std::optional<TGuideLink> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const QString href = format.anchorHref();
            if (!IsGuidePath(href))
                return std::nullopt;
            // A link that is partly bold arrives as several fragments with the same address. They
            // count as one link, and their texts are joined below.
            if (found && found->path != href)
                return std::nullopt;
            if (!found)
                found = TGuideLink{href, QString()};
            found->linkText += fragment.text();
        }
    }
    if (found)
        found->linkText = found->linkText.trimmed();
    return found;
}

QString NotConfiguredToolTip()
{
    return QCoreApplication::translate("GuideLinks", "The online guide is not configured in this build.");
}

void ApplyToLabel(QLabel* label)
{
    const QString current = label->text();
    const QVariant shown = label->property(kShownTextProperty);
    QString formText;
    QString path;
    QString linkText;
    // A fresh form text is recognised by its root-relative link. After a rewrite the link has a
    // host or is gone, so the next run reaches the second branch and takes the form's text from
    // the properties.
    if (const std::optional<TGuideLink> link = FindGuideLink(current)) {
        formText = current;
        path = link->path;
        linkText = link->linkText;
    } else if (shown.isValid() && shown.toString() == current) {
        formText = label->property(kFormTextProperty).toString();
        path = label->property(kPathProperty).toString();
        linkText = label->property(kLinkTextProperty).toString();
    } else {
        return; // not a guide label, or its owner has put other text in it
    }
    label->setProperty(kFormTextProperty, formText);
    label->setProperty(kPathProperty, path);
    label->setProperty(kLinkTextProperty, linkText);

    // The tool tip is ours while the flag is set and the text still matches; a tip set by other
    // code is kept. After a language change the translated text differs, so an older tip no longer
    // matches.
    const bool ownToolTip = label->property(kOwnToolTipProperty).toBool()
                            && label->toolTip() == NotConfiguredToolTip();
    const QUrl url = GuideUrl(path);
    QString text;
    if (url.isValid()) {
        const QRegularExpression href(QLatin1String(R"(href\s*=\s*(["']))")
                                      + QRegularExpression::escape(path) + QLatin1String(R"(\1)"));
        const QString target = QLatin1String("href=\"")
                               + url.toString(QUrl::FullyEncoded).toHtmlEscaped() + QLatin1Char('"');
        text = formText;
        text.replace(href, target);
        label->setForegroundRole(QPalette::WindowText);
        if (ownToolTip)
            label->setToolTip(QString());
        label->setProperty(kOwnToolTipProperty, false);
    } else {
        // A span keeps the label in rich text, whatever text format the form
        // chose, so the escaped link text shows as written.
        text = QLatin1String("<span>") + linkText.toHtmlEscaped() + QLatin1String("</span>");
        label->setForegroundRole(QPalette::PlaceholderText);
        if (label->toolTip().isEmpty() || ownToolTip) {
            label->setToolTip(NotConfiguredToolTip());
            label->setProperty(kOwnToolTipProperty, true);
        }
    }
    label->setText(text);
    // Must hold exactly the text just set, or the next run would take the label for one changed by
    // its owner.
    label->setProperty(kShownTextProperty, text);
}

} // namespace

void ApplyGuideLinks(QWidget* root)
{
    if (!root)
        return;
    if (auto* label = qobject_cast<QLabel*>(root))
        ApplyToLabel(label);
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    for (QLabel* label : labels)
        ApplyToLabel(label);
}
