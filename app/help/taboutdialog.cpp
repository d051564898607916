/*
 * Shows the form's texts after two adjustments: SetOwnTexts() overwrites the version and feature
 * labels, and PointSiteLinks() rewrites the site links inside the form's rich text. Both work on
 * what setupUi() or retranslateUi() has just put there, so they run after it, at construction and
 * again when the language changes.
 */
#include "app/help/taboutdialog.h"

#include "app/help/sitepages.h"
#include "app/window/dialogstyle.h"
#include "app/window/guidehost.h"
#include "buildconfig/tarnwellbuildconfig.h"
#include "ui_taboutdialog.h"

#include <QDesktopServices>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <algorithm>

TAboutDialog::TAboutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TAboutDialog)
{
    ui->setupUi(this);
    SetDialogStyle(this);
    SetOwnTexts();
    PointSiteLinks();
}

TAboutDialog::~TAboutDialog()
{
    delete ui;
}

void TAboutDialog::SetOwnTexts()
{
    ui->AdvLb->setText(QStringLiteral("64-bit floating point processing"));
    ui->VersionLb->setTextFormat(Qt::RichText);
    ui->VersionLb->setText(QStringLiteral("<html><head/><body><p>") + tr(" Version: ") + tr(kTarnwellVersion)
                           + QStringLiteral("</p></body></html>"));
}

void TAboutDialog::PointSiteLinks()
{
    struct TLink
    {
        int Position;
        int Length;
        QString Href;
    };
    QTextDocument doc;
    // The label's font, so the text written back keeps its size.
    doc.setDefaultFont(ui->label->font());
    doc.setHtml(ui->label->text());
    // Collected first and edited afterwards, since an edit would change the blocks and fragments
    // being walked.
    QList<TLink> links;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString href = format.anchorHref();
            // Links with a scheme of their own are left alone. A link already pointed at the site
            // no longer begins with "/", so a second run finds nothing to do unless the form's
            // text is restored first.
            if (format.isAnchor() && href.startsWith(QLatin1Char('/')))
                links.append({fragment.position(), fragment.length(), href});
        }
    }
    // From the end, so that a changed caption does not move the links before it.
    std::sort(links.begin(), links.end(), [](const TLink& a, const TLink& b) { return a.Position > b.Position; });
    for (const TLink& link : links) {
        QTextCursor cursor(&doc);
        cursor.setPosition(link.Position);
        cursor.setPosition(link.Position + link.Length, QTextCursor::KeepAnchor);
        // The cursor stands at the link's end and charFormat() describes the character before it,
        // so this is the link's own format.
        QTextCharFormat format = cursor.charFormat();
        const QUrl url = GuideUrl(link.Href);
        if (url.isValid() && !url.isEmpty()) {
            format.setAnchorHref(url.toString(QUrl::FullyEncoded));
            if (link.Href == QStringLiteral("/")) {
                // The home page link reads as the site's address.
                cursor.insertText(url.scheme() + QStringLiteral("://") + url.authority(), format);
                // The inserted text has replaced the selection and already carries the format.
                continue;
            }
        } else {
            // Without a site the caption stays but loses anchor, underline and colour, so that it
            // does not look like a link.
            format.setAnchor(false);
            format.setAnchorHref(QString());
            format.setFontUnderline(false);
            format.clearForeground();
        }
        cursor.setCharFormat(format);
    }
    ui->label->setText(doc.toHtml());
    ui->label->setToolTip(SiteConfigured() ? QString() : NoSiteToolTip());
}

void TAboutDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event && event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The retranslation put the form's texts back.
        SetOwnTexts();
        PointSiteLinks();
    }
}

void TAboutDialog::on_label_linkActivated(QString link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void TAboutDialog::on_buttonBox_rejected()
{
    close();
}
