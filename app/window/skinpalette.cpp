/*
 * Splits a skin into palette and rules, writes the palette's values into the rules and joins them
 * again. SkinLinkColour is a plain text search that expects a sheet with its placeholders already
 * replaced.
 */
#include "app/window/skinpalette.h"

#include <QList>

namespace {

const QByteArray kBrandImageName("_brandlabelimg_");

} // namespace

TSkinSheet ParseSkin(const QByteArray& content)
{
    TSkinSheet skin;
    QList<QByteArray> lines = content.split('\n');
    qsizetype closing = -1;
    if (lines.size() >= 4 && lines[0].contains("MyPalette") && lines[1].contains('{')) {
        for (qsizetype i = 2; i < lines.size(); ++i) {
            if (lines[i].contains('}')) {
                closing = i;
                break;
            }
        }
    }
    // No complete block: the whole content passes through unchanged and PaletteApplied stays
    // false.
    if (closing < 0) {
        skin.StyleSheet = content;
        return skin;
    }
    for (qsizetype i = 2; i < closing; ++i) {
        const QByteArray& entry = lines[i];
        const qsizetype colon = entry.indexOf(':');
        if (colon < 0)
            continue;
        // The name is not trimmed, so an indented entry matches only where the rules have the same
        // indentation.
        const QByteArray name = entry.left(colon);
        QByteArray value = entry.mid(colon + 1);
        value.replace(";", "").replace("\r", "");
        value = value.trimmed();
        if (name == kBrandImageName)
            skin.BrandImagePath = QString::fromUtf8(value);
        // An empty name would match between every two characters.
        if (name.isEmpty())
            continue;
        for (qsizetype k = closing + 1; k < lines.size(); ++k)
            lines[k].replace(name, value);
    }
    // Each line gets a newline, the last one too: rules "a\n" split into "a" and "" and come out
    // as "a\n\n".
    for (qsizetype k = closing + 1; k < lines.size(); ++k)
        skin.StyleSheet += lines[k] + '\n';
    skin.PaletteApplied = true;
    return skin;
}

QByteArray SkinLinkColour(const QByteArray& styleSheet)
{
    const QByteArray declaration("color:");
    const qsizetype rule = styleSheet.indexOf("=\"MGainGuideLb\"");
    if (rule < 0)
        return QByteArray();
    const qsizetype colour = styleSheet.indexOf(declaration, rule);
    if (colour < 0)
        return QByteArray();
    const qsizetype end = styleSheet.indexOf(';', colour);
    if (end < 0)
        return QByteArray();
    // For "color:red;" at 0, end is 9 and the length 9 + 1 - 0 - 6 = 4, which is "red;" with its
    // semicolon.
    return declaration + styleSheet.mid(colour + declaration.size(), end + 1 - colour - declaration.size());
}
