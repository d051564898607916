/*
 * Breaks up runs of three percent signs in outside text, and builds a log line in which only the
 * markup added here keeps such runs.
 */
#include "engine/logsafetext.h"

QString LogSafeText(const QString& text)
{
    if (!text.contains(QLatin1String("%%%")))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 2);
    int run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('%')) {
            // The blank goes in before a third sign and the count restarts, so "%%%%%" becomes "%%
            // %% %".
            if (run == 2) {
                out += QLatin1Char(' ');
                run = 0;
            }
            ++run;
        } else {
            run = 0;
        }
        out += c;
    }
    return out;
}

QString MissingProgramLogLine(const QString& message, const QString& helpUrl)
{
    QString line = LogSafeText(message);
    if (!helpUrl.isEmpty())
        line += QStringLiteral("\nWhat possibly to do %%%lt%%%a href=\"") + LogSafeText(helpUrl)
                + QStringLiteral("\"%%%gt%%%read here >>%%%lt%%%/a%%%gt%%%");
    return line;
}
