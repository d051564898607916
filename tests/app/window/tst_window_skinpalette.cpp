// The skin file's palette block: how entries are read and substituted, and
// where the link colour is found. Pure functions, no widgets.

#include "app/window/skinpalette.h"

#include <QTest>

// Checks ParseSkin and SkinLinkColour by exact comparison of bytes, so blanks and line ends in the
// tables count. In the parse rows where the palette is applied, the expected sheet ends in one
// more newline than the input; where it is not, the input comes back unchanged. The two data
// tables are independent, share no state and can be extended row by row.
class TstWindowSkinPalette : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void linkColour_data();
    void linkColour();
};

void TstWindowSkinPalette::parse_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("styleSheet");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<bool>("palette");

    // The name ends at the first colon, so later colons belong to the value. The closing semicolon
    // is not part of the value: the rule `_bg_;` supplies its own, and the result has one.
    QTest::newRow("values with colons")
        << QByteArray("MyPalette\n{\n"
                      "_bg_:background-image:url(:/new/prefix1/BaseAl.png);\n"
                      "_grad_:qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #FAFBFE, stop: 1 #DCDEF1);\n"
                      "}\n"
                      "MainWindow { _bg_; }\n"
                      "QComboBox::drop-down { background: _grad_; }\n")
        << QByteArray("MainWindow { background-image:url(:/new/prefix1/BaseAl.png); }\n"
                      "QComboBox::drop-down { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
                      "#FAFBFE, stop: 1 #DCDEF1); }\n\n")
        << QString() << true;
    // The name here is `_c_` with its trailing blank, so `_c_ ;` becomes `rgb(1,2,3);` without a
    // gap. The value is trimmed on both sides, and the sheet keeps its CRLF ends.
    QTest::newRow("CRLF lines")
        << QByteArray("MyPalette\r\n{\r\n_c_ : rgb(1,2,3) ;\r\n}\r\nQLabel { color:_c_ ; }\r\nQLabel { border-color:_c_ ; }\r\n")
        << QByteArray("QLabel { color:rgb(1,2,3); }\r\nQLabel { border-color:rgb(1,2,3); }\r\n\n") << QString() << true;
    QTest::newRow("first line without the palette word")
        << QByteArray("MyColours\n{\n_c_:red;\n}\nQLabel { color:_c_; }\n")
        << QByteArray("MyColours\n{\n_c_:red;\n}\nQLabel { color:_c_; }\n") << QString() << false;
    QTest::newRow("no opening brace")
        << QByteArray("MyPalette\n_c_:red;\n}\nQLabel { color:_c_; }\n")
        << QByteArray("MyPalette\n_c_:red;\n}\nQLabel { color:_c_; }\n") << QString() << false;
    QTest::newRow("no closing line")
        << QByteArray("MyPalette\n{\n_c_:red;\n_d_:blue;\nQLabel { color:_c_;\n")
        << QByteArray("MyPalette\n{\n_c_:red;\n_d_:blue;\nQLabel { color:_c_;\n") << QString() << false;
    // The QLabel line holds the first closing brace after the opening one, so it ends the block
    // and is swallowed with it. Only the QFrame rule is left, with `_c_` already known as red.
    QTest::newRow("a rule line closes a block left open")
        << QByteArray("MyPalette\n{\n_c_:red;\nQLabel { color:_c_; }\nQFrame { color:_c_; }\n")
        << QByteArray("QFrame { color:red; }\n\n") << QString() << true;
    QTest::newRow("fewer than four lines")
        << QByteArray("MyPalette\n{\n}") << QByteArray("MyPalette\n{\n}") << QString() << false;
    // Entries are substituted in file order: `_border_` first brings `_colour_` into the sheet,
    // then the `_colour_` entry replaces it. In the next row the order is reversed, and the name
    // brought in last stays as text.
    QTest::newRow("a value naming a later entry")
        << QByteArray("MyPalette\n{\n_border_:1px solid _colour_;\n_colour_:rgb(9,9,9);\n}\nQFrame { border:_border_; }\n")
        << QByteArray("QFrame { border:1px solid rgb(9,9,9); }\n\n") << QString() << true;
    QTest::newRow("an earlier entry's name in a later value stays")
        << QByteArray("MyPalette\n{\n_colour_:rgb(9,9,9);\n_border_:1px solid _colour_;\n}\nQFrame { border:_border_; }\n")
        << QByteArray("QFrame { border:1px solid _colour_; }\n\n") << QString() << true;
    QTest::newRow("a name used nowhere, used twice")
        << QByteArray("MyPalette\n{\n_tabbkcolor_:rgb(140,145,154);\n_t_:white;\n}\nA { color:_t_; }\nB { color:_t_; background:_t_; }\n")
        << QByteArray("A { color:white; }\nB { color:white; background:white; }\n\n") << QString() << true;
    // The value itself starts with a colon, the resource prefix, so the entry has two in a row.
    // The path is both substituted into the sheet and returned in BrandImagePath.
    QTest::newRow("the brand path")
        << QByteArray("MyPalette\n{\n_brandlabelimg_::/new/prefix1/Styles/logos/drel-text-logo-wt-300x52.png;\n}\n"
                      "QLabel#BrandLabel { image: url(_brandlabelimg_); }\n")
        << QByteArray("QLabel#BrandLabel { image: url(:/new/prefix1/Styles/logos/drel-text-logo-wt-300x52.png); }\n\n")
        << QStringLiteral(":/new/prefix1/Styles/logos/drel-text-logo-wt-300x52.png") << true;
    QTest::newRow("lines without a colon, an empty name")
        << QByteArray("MyPalette\n{\nno colon here\n:red;\n_c_:blue;\n}\nA { color:_c_; }\n")
        << QByteArray("A { color:blue; }\n\n") << QString() << true;
    // The name is a blank followed by `_c_`. It is not found in `color:_c_`, but it is in `color:
    // _c_`, where the blank is replaced too and `color:blue` results.
    QTest::newRow("names are not trimmed")
        << QByteArray("MyPalette\n{\n _c_:blue;\n}\nA { color:_c_; }\nB { color: _c_; }\n")
        << QByteArray("A { color:_c_; }\nB { color:blue; }\n\n") << QString() << true;
    // What follows the first closing brace is plain sheet text, even if it looks like an entry:
    // `_d_:blue;` and the second brace pass through.
    QTest::newRow("the first closing brace closes the block")
        << QByteArray("MyPalette\n{\n_c_:red;\n}\n_d_:blue;\n}\nA { color:_c_; }\n")
        << QByteArray("_d_:blue;\n}\nA { color:red; }\n\n") << QString() << true;
}

void TstWindowSkinPalette::parse()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, styleSheet);
    QFETCH(QString, brand);
    QFETCH(bool, palette);
    const TSkinSheet skin = ParseSkin(content);
    QCOMPARE(skin.StyleSheet, styleSheet);
    QCOMPARE(skin.BrandImagePath, brand);
    QCOMPARE(skin.PaletteApplied, palette);
}

void TstWindowSkinPalette::linkColour_data()
{
    QTest::addColumn<QByteArray>("styleSheet");
    QTest::addColumn<QByteArray>("colour");
    QTest::newRow("the default skin's rule")
        << QByteArray("QLabel { color:red; }\nQLabel[objectName=\"MGainGuideLb\"]{color:rgb(190,190,255);"
                      "text-decoration: underline;}\n")
        << QByteArray("color:rgb(190,190,255);");
    // The match falls inside `background-color:`, so the result starts in the middle of that
    // property's name and the real `color:#aabbcc;` is not reached.
    QTest::newRow("the first colour declaration after the rule, whatever its property")
        << QByteArray("QLabel[objectName=\"MGainGuideLb\"] {\n    background-color: black;\n    color:#aabbcc;\n}\n"
                      "QLabel { color:red; }")
        << QByteArray("color: black;");
    QTest::newRow("an id selector is not found")
        << QByteArray("QLabel#MGainGuideLb { color:rgb(1,1,1); }\n") << QByteArray();
    // The red of the QLabel rule stands before the link's rule and must not be taken, so the
    // result is empty.
    QTest::newRow("no colour after the rule")
        << QByteArray("QLabel { color:red; }\nQLabel[objectName=\"MGainGuideLb\"] { border: none; }\n") << QByteArray();
    QTest::newRow("no semicolon")
        << QByteArray("QLabel[objectName=\"MGainGuideLb\"] { color:red }\n") << QByteArray();
}

void TstWindowSkinPalette::linkColour()
{
    QFETCH(QByteArray, styleSheet);
    QFETCH(QByteArray, colour);
    QCOMPARE(SkinLinkColour(styleSheet), colour);
}

QTEST_APPLESS_MAIN(TstWindowSkinPalette)
#include "tst_window_skinpalette.moc"
