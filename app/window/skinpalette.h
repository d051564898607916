#pragma once

#include <QByteArray>
#include <QString>

// A skin file: a style sheet with a leading palette block of named
// placeholders,
//     MyPalette
//     {
//     _textcolor_:rgb(200,200,200);
//     ...
//     }
//     <style sheet rules naming _textcolor_ ...>
// Line 0 holds "MyPalette", line 1 "{", the entries follow up to the first
// line from line 2 on that holds "}". An entry's name is everything before
// its first colon, as written; its value everything after it (more colons
// included) without semicolons and carriage returns, trimmed. Each entry in
// file order replaces every occurrence of its name in the rules, so a value
// naming a later entry is replaced again. A file without such a block (at
// least 4 lines, both markers and the closing line) is a plain style sheet.
struct TSkinSheet
{
    QByteArray StyleSheet;    // what to apply; empty: nothing
    QString BrandImagePath;   // the value of "_brandlabelimg_", if any
    bool PaletteApplied = false;
};

TSkinSheet ParseSkin(const QByteArray& content);

// The skin's link colour: the first "color:...;" declaration at or after
// the selector text ="MGainGuideLb" (as in QLabel[objectName="MGainGuideLb"]),
// returned as "color:" + value + ";". Empty when the rule or its colour is
// missing.
QByteArray SkinLinkColour(const QByteArray& styleSheet);
