#pragma once

#include <QString>

// Outside text (tag texts, descriptions, MIME types, paths) made safe for a
// worker's log line: the log view and file turn "%%%lt%%%" and "%%%gt%%%"
// into the brackets of markup, so no run of three "%" is left standing: a
// blank goes after every second "%" of a run. Everything else stays as it
// is, and text without such a run comes back unchanged.
QString LogSafeText(const QString& text);

// The log line of a program that is missing: `message` (outside text: the
// path, the codec table's advice) made safe, then, when `helpUrl` is given,
// the advice to read it as a link of the log view's own markup.
QString MissingProgramLogLine(const QString& message, const QString& helpUrl);
