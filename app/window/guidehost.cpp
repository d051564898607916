/*
 * Supplies the guide's host name and turns page paths into https addresses on it. The override and
 * the build's value are read under one mutex, so GuideHost may be called from several threads.
 */
#include "app/window/guidehost.h"

#include "buildconfig/tarnwellbuildconfig.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gHostMutex;
std::optional<QString> gHostOverride;

} // namespace

QString GuideHost()
{
    QMutexLocker lock(&gHostMutex);
    if (gHostOverride)
        return *gHostOverride;
    return QString::fromUtf8(kTarnwellGuideHost);
}

void SetGuideHostForTests(const std::optional<QString>& host)
{
    QMutexLocker lock(&gHostMutex);
    gHostOverride = host;
}

QUrl GuideUrl(const QString& path)
{
    const QString host = GuideHost();
    // "//other/x" also starts with a slash, but it would resolve to the host "other".
    if (host.isEmpty() || !path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return {};
    QUrl base;
    base.setScheme(QStringLiteral("https"));
    base.setAuthority(host, QUrl::StrictMode);
    base.setPath(QStringLiteral("/"));
    const QUrl page = QUrl(path, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty() || !page.isValid() || !page.isRelative())
        return {};
    const QUrl url = base.resolved(page);
    // A path cannot move the link to another site or scheme.
    if (url.scheme() != base.scheme() || url.authority() != base.authority())
        return {};
    return url;
}
