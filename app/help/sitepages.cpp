/*
 * Builds page addresses through GuideUrl() and hands them to the desktop; an invalid address for
 * "/" is what tells that no site is configured.
 */
#include "app/help/sitepages.h"

#include "app/window/guidehost.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

bool SiteConfigured()
{
    return GuideUrl(QStringLiteral("/")).isValid();
}

bool OpenSitePage(const QString& Path)
{
    const QUrl url = GuideUrl(Path);
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

QString NoSiteToolTip()
{
    return QCoreApplication::translate("SitePages", "No web site is configured in this build.");
}
