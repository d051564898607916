#pragma once

#include <QString>

// Pages of the program's web site, opened in the desktop's browser. The
// host comes from the build (GuideHost()); without one nothing opens and the
// commands that would open a page are disabled.

// The page paths of the help commands.
inline const QString kTutorialsPage = QStringLiteral("/tutorials");
inline const QString kTroubleshootingPage = QStringLiteral("/support/troubleshooting");
inline const QString kFaqPage = QStringLiteral("/support/faq");
inline const QString kTechSupportPage = QStringLiteral("/support");
inline const QString kContactsPage = QStringLiteral("/contacts");

// True when the build names a web site.
bool SiteConfigured();

// Hands https://host + path to the desktop services (no shell, no program of
// ours in between). False, with nothing opened, without a host or when the
// desktop refused the address.
bool OpenSitePage(const QString& Path);

// The tool tip of a command that cannot open its page.
QString NoSiteToolTip();
