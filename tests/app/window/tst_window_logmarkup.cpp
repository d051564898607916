// A plain log line made into markup: the exact markup of marked-up and
// hostile lines, and, over many lines built from the markers' pieces, the
// promise that only bold, line breaks and web links come out, balanced.

#include "app/window/logmarkup.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

// The three table tests pin the exact results of LogLineMarkup(), LogLineColoured() and
// LogLinkOpens(); the last test covers what a table cannot list, by checking rules on the output
// of random lines.
class TstWindowLogMarkup : public QObject
{
    Q_OBJECT

private slots:
    void markup_data();
    void markup();
    void coloured_data();
    void coloured();
    void linkOpens_data();
    void linkOpens();
    void onlyAllowedMarkupComesOut();
};

void TstWindowLogMarkup::markup_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("markup");
    QTest::newRow("signs") << "a<b>&c \"q\"" << "a&lt;b&gt;&amp;c &quot;q&quot;";
    // Entities in the input are text, not markup: the "&" of "&lt;" is escaped again, so the view
    // shows the name as it was typed.
    QTest::newRow("an escaped name stays as written") << "file &lt;1&gt;.wav" << "file &amp;lt;1&amp;gt;.wav";
    QTest::newRow("line feeds") << "one\ntwo\n" << "one<br />two<br />";
    QTest::newRow("bold") << "%%%lt%%%b%%%gt%%%x%%%lt%%%/b%%%gt%%%" << "<b>x</b>";
    // Tag names match in either case and come out in lower case.
    QTest::newRow("bold in capitals") << "%%%lt%%%B%%%gt%%%x%%%lt%%%/B%%%gt%%%" << "<b>x</b>";
    QTest::newRow("link in double quotes")
        << "%%%lt%%%a href=\"https://h.example/p?q=1&r=2\"%%%gt%%%go%%%lt%%%/a%%%gt%%%"
        << "<a href=\"https://h.example/p?q=1&amp;r=2\">go</a>";
    // Single quotes are accepted, but the markup is written with double quotes, the one form the
    // link pattern in the random test allows.
    QTest::newRow("link in single quotes") << "%%%lt%%%a href='http://h.example/'%%%gt%%%go%%%lt%%%/a%%%gt%%%"
                                           << "<a href=\"http://h.example/\">go</a>";
    // Tags still open at the end are closed innermost first, here </a> before </b>.
    QTest::newRow("unclosed tags closed at the end")
        << "%%%lt%%%b%%%gt%%%%%%lt%%%a href=\"https://h.example/\"%%%gt%%%x"
        << "<b><a href=\"https://h.example/\">x</a></b>";
    QTest::newRow("closing without opening") << "%%%lt%%%/b%%%gt%%%%%%lt%%%/a%%%gt%%%" << "&lt;/b&gt;&lt;/a&gt;";
    // The "/b" arrives while the link is the innermost open tag, so it is shown as text. The "/a"
    // then closes the link, and the bold, still open, is closed at the end after "z".
    QTest::newRow("crossed closings")
        << "%%%lt%%%b%%%gt%%%%%%lt%%%a href=\"https://h.example/\"%%%gt%%%x%%%lt%%%/b%%%gt%%%y%%%lt%%%/a%%%gt%%%z"
        << "<b><a href=\"https://h.example/\">x&lt;/b&gt;y</a>z</b>";
    // A tag already open cannot be opened again: the second "b" turns into text, and one </b> at
    // the end is enough.
    QTest::newRow("bold twice") << "%%%lt%%%b%%%gt%%%%%%lt%%%b%%%gt%%%x" << "<b>&lt;b&gt;x</b>";
    QTest::newRow("nested link") << "%%%lt%%%a href=\"https://a.example/\"%%%gt%%%%%%lt%%%a href=\"https://b.example/\"%%%gt%%%"
                                 << "<a href=\"https://a.example/\">&lt;a href=&quot;https://b.example/&quot;&gt;</a>";
    // The whole tag is refused, not just the extra attribute: a link counts only when href stands
    // alone in it.
    QTest::newRow("attribute breaking out") << "%%%lt%%%a href=\"https://h.example/\" onclick=\"x()\"%%%gt%%%"
                                            << "&lt;a href=&quot;https://h.example/&quot; onclick=&quot;x()&quot;&gt;";
    QTest::newRow("quote inside the address")
        << "%%%lt%%%a href=\"https://h.example/\"x\"%%%gt%%%" << "&lt;a href=&quot;https://h.example/&quot;x&quot;&gt;";
    QTest::newRow("no host") << "%%%lt%%%a href=\"https:///x\"%%%gt%%%" << "&lt;a href=&quot;https:///x&quot;&gt;";
    QTest::newRow("data address") << "%%%lt%%%a href=\"data:text/html,x\"%%%gt%%%"
                                  << "&lt;a href=&quot;data:text/html,x&quot;&gt;";
    QTest::newRow("style element") << "%%%lt%%%style%%%gt%%%p{}%%%lt%%%/style%%%gt%%%"
                                   << "&lt;style&gt;p{}&lt;/style&gt;";
    // The line feed keeps the tag from being recognised; it becomes a <br /> between the two
    // escaped brackets.
    QTest::newRow("markers split by a line feed") << "%%%lt%%%b\n%%%gt%%%" << "&lt;b<br />&gt;";
    QTest::newRow("stray markers") << "%%%gt%%%x%%%lt%%%" << "&gt;x&lt;";
    // A marker needs three percent signs on both sides; with two on one side the text passes
    // unchanged.
    QTest::newRow("half markers") << "%%%lt%%b%%%gt%%" << "%%%lt%%b%%%gt%%";
    QTest::newRow("empty") << "" << "";
}

void TstWindowLogMarkup::markup()
{
    QFETCH(QString, plain);
    QFETCH(QString, markup);
    QCOMPARE(LogLineMarkup(plain), markup);
}

void TstWindowLogMarkup::coloured_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("coloured");
    const QString purple = QStringLiteral("<span style=\"color: #990099;\">");
    const QString red = QStringLiteral("<span style=\"color: #FF0000;\">");
    const QString end = QStringLiteral("</span>");
    QTest::newRow("plain") << "fine" << "fine";
    QTest::newRow("warning") << "A Warning" << purple + "A Warning" + end;
    QTest::newRow("error") << "ERRORS" << red + "ERRORS" + end;
    QTest::newRow("both") << "warning error" << red + purple + "warning error" + end + end;
    QTest::newRow("module request") << "module request: x" << red + "module request: x" + end;
    // Each rule adds its own span, so two red ones nest; the second changes nothing on screen but
    // is part of the exact result.
    QTest::newRow("error and module request") << "Error Module request: x"
                                              << red + red + "Error Module request: x" + end + end;
}

void TstWindowLogMarkup::coloured()
{
    QFETCH(QString, markup);
    QFETCH(QString, coloured);
    QCOMPARE(LogLineColoured(markup), coloured);
}

void TstWindowLogMarkup::linkOpens_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << QUrl(QStringLiteral("https://h.example/x")) << true;
    // QUrl stores the scheme in lower case, so the capitals are gone before LogLinkOpens() sees
    // the address.
    QTest::newRow("http in capitals") << QUrl(QStringLiteral("HTTP://h.example/")) << true;
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/hosts")) << false;
    QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
    QTest::newRow("relative") << QUrl(QStringLiteral("guide/page")) << false;
    QTest::newRow("empty") << QUrl() << false;
}

void TstWindowLogMarkup::linkOpens()
{
    QFETCH(QUrl, url);
    QFETCH(bool, opens);
    QCOMPARE(LogLinkOpens(url), opens);
}

void TstWindowLogMarkup::onlyAllowedMarkupComesOut()
{
    // Lines built at random (fixed seed) from the pieces a hostile sender
    // would use. Whatever comes out holds no tag but <b>, </b>, <br />,
    // <a href="http(s)://..."> and </a>, no bare '&' and no unbalanced tag.
    const QStringList pieces{"%%%lt%%%", "%%%gt%%%", "%%", "%", "lt", "gt", "<", ">", "&", "&amp;", "&lt;", "\"",
                             "'", "\n", " ", "a", "b", "/", "=", "href", "a href=\"https://h.example/\"",
                             "a href='http://h.example/?a=1&b=2'", "a href=\"file:///x\"", "/a", "/b", "script",
                             "img src=x", "x", "https://", "javascript:"};
    const QRegularExpression tag(QStringLiteral("<(/?)([^>]*)>"));
    const QRegularExpression link(QStringLiteral("^a href=\"https?://[^\"<>\\s]+\"$"));
    // Finds an "&" that does not begin one of the four entities the escaping writes.
    const QRegularExpression entity(QStringLiteral("&(?!amp;|lt;|gt;|quot;)"));
    QRandomGenerator random(20261214);
    for (int line = 0; line < 20000; ++line) {
        QString plain;
        // The upper bound is exclusive, so a line has 1 to 11 pieces.
        const int count = random.bounded(1, 12);
        for (int i = 0; i < count; ++i)
            plain += pieces.at(random.bounded(int(pieces.size())));
        const QString out = LogLineMarkup(plain);
        QVERIFY2(!out.contains(entity), qPrintable(plain + QLatin1String(" -> ") + out));
        const QByteArray shown = (plain + QLatin1String(" -> ") + out).toUtf8();
        // Works as a stack: an opening tag is added, a closing one must match the last name. For a
        // link inside bold it holds b, then b and a, then b, then nothing.
        QStringList open;   // element names, innermost last
        for (auto it = tag.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const bool closing = !match.captured(1).isEmpty();
            const QString body = match.captured(2);
            // A <br /> has no closing partner, so it never goes on the stack. Its slash is at the
            // end, which leaves it in the body and not in the first capture.
            if (body == QLatin1String("br /") && !closing)
                continue;
            if (closing) {
                QVERIFY2(!open.isEmpty() && open.last() == body, shown.constData());
                open.removeLast();
                continue;
            }
            // The name is left empty for a tag that is neither bold nor a link to http or https,
            // and the next check fails on it.
            const QString name = body == QLatin1String("b") ? body
                                 : link.match(body).hasMatch() ? QStringLiteral("a")
                                                               : QString();
            QVERIFY2(!name.isEmpty(), shown.constData());
            QVERIFY2(!open.contains(name), shown.constData());
            open.append(name);
        }
        QVERIFY2(open.isEmpty(), shown.constData());
        // Every '<' is a tag's.
        QVERIFY2(out.count(QLatin1Char('<')) == out.count(tag), shown.constData());
    }
}

QTEST_APPLESS_MAIN(TstWindowLogMarkup)
#include "tst_window_logmarkup.moc"
