#pragma once

#include <QString>

// Outside text (tag texts, descriptions, MIME types, paths) made safe for a
// worker's log line: the log view and file turn "%%%lt%%%" and "%%%gt%%%"
// into the brackets of markup, so no run of three "%" is left standing: a
// blank goes after every second "%" of a run. Everything else stays as it
// is, and text without such a run comes back unchanged.
QString LogSafeText(const QString& text);
