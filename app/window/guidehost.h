#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The guide host: the web site behind the program's guide links, help
// commands and other page links. Pages are named by path; the host comes
// from the build (TARNWELL_GUIDE_HOST) and is empty when the build names
// none, in which case the program shows no page links at all.

// Host name, optionally with ":port"; empty when there is no guide.
QString GuideHost();

// Replaces the build's host until called again; std::nullopt goes back to
// the build's host. For tests, which need a host whatever the build says.
void SetGuideHostForTests(const std::optional<QString>& host);

// The https address of a page of the guide, `path` starting with "/" and
// possibly ending in a "#fragment". An empty QUrl when there is no host or
// the path does not name a page of it.
QUrl GuideUrl(const QString& path);
