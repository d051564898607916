#pragma once

#include <QString>
#include <QUrl>

// A plain log line made into the markup of one paragraph of the log view
// and file: escaped as the log file escapes plain text ("&" first, then
// "<", ">" and '"'; line feeds as <br />), then the markers "%%%lt%%%" and
// "%%%gt%%%" that senders write for the brackets of their own markup
// turned back. Of that markup only what senders use
// survives: bold (<b>, </b>) and a link to an http or https address
// (<a href="...">, </a>), well nested. Any other marked-up tag, a stray
// marker, a second opening of an open element or a closing tag that does
// not close the innermost open one shows as text, so a file name, a tag or
// a program's output cannot put markup of its own into the view. Elements
// left open are closed at the end of the line.
QString LogLineMarkup(const QString& plainText);

// The log view's colouring of a marked-up line (case-insensitive words):
// "warning" wraps it in #990099, then "error" and "Module request:" each
// wrap it in #FF0000. The innermost span decides the colour shown.
QString LogLineColoured(const QString& markup);

// Whether the log view opens this address: http and https only.
bool LogLinkOpens(const QUrl& url);
