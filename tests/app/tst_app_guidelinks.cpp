// Guide links: with a guide host a label holds one link to its page and
// opens it through the desktop services; with none it holds no link and
// says why.

#include "app/window/guidehost.h"
#include "app/window/guidelinks.h"

#include "guitest.h"
#include "textwidgetchecks.h"
#include "urlrecorder.h"

#include <QDesktopServices>
#include <QLabel>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QVBoxLayout>

// Drives GuideUrl and ApplyGuideLinks with label text shaped like the forms' own. Most tests
// choose a host with SetGuideHostForTests, build labels, run ApplyGuideLinks and then inspect the
// labels. The host is not an argument of ApplyGuideLinks but shared state, so it must be set
// before the call, and init and cleanup reset it around each test. Links and Shown parse a label's
// rich text, which lets the checks compare link targets and visible words instead of exact markup.
class TTestGuideLinks : public QObject
{
    Q_OBJECT

private slots:
    // The tests withoutHost and mutedTextStaysReadable set no host themselves, and
    // hostChangesAndRetranslation starts without one; they rely on this reset leaving none.
    void init();
    void cleanup();
    void guideUrl_data();
    void guideUrl();
    void withHost_data();
    void withHost();
    void withoutHost();
    void hostChangesAndRetranslation();
    void otherLabelsUntouched_data();
    void otherLabelsUntouched();
    void linkOpensInBrowser();
    void mutedTextStaysReadable();
};

namespace {

// A guide label's text as the forms write it.
QString GuideText(const QString& path, const QString& linkText = QStringLiteral("Read guide..."))
{
    // Both markers are replaced in one arg call, so a percent sign followed by a digit in the path
    // is not taken for a marker. The path goes into the attribute unescaped, so callers must pass
    // text that is valid there.
    return QStringLiteral("<html><head/><body><p><a href=\"%1\"><span style=\" text-decoration: underline; "
                          "color:#0000ff;\">%2</span></a></p></body></html>")
        .arg(path, linkText);
}

// Returns the distinct link targets in document order. A link whose text is split into several
// fragments by formatting still counts once, and so do two links to the same target.
QStringList Links(const QString& text)
{
    QTextDocument doc;
    doc.setHtml(text);
    QStringList links;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor() && !links.contains(it.fragment().charFormat().anchorHref()))
                links.append(it.fragment().charFormat().anchorHref());
    return links;
}

// For the one-paragraph text of GuideText this gives just the link text, such as "Read guide...",
// without a trailing line break.
QString Shown(const QString& text)
{
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

} // namespace

void TTestGuideLinks::init()
{
    SetGuideHostForTests(std::nullopt);
}

void TTestGuideLinks::cleanup()
{
    SetGuideHostForTests(std::nullopt);
}

void TTestGuideLinks::guideUrl_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("page") << "guide.test" << "/tutorials/output-directory" << "https://guide.test/tutorials/output-directory";
    QTest::newRow("fragment") << "guide.test" << "/educational/hi-res-audio#what-hi-res-audio"
                              << "https://guide.test/educational/hi-res-audio#what-hi-res-audio";
    QTest::newRow("port") << "guide.test:8443" << "/a" << "https://guide.test:8443/a";
    // An invalid or refused address is expected as an empty QUrl, whose toString is the empty
    // string.
    QTest::newRow("no host") << "" << "/a" << "";
    QTest::newRow("relative path") << "guide.test" << "tutorials/x" << "";
    QTest::newRow("other host") << "guide.test" << "//elsewhere.test/x" << "";
    QTest::newRow("other scheme") << "guide.test" << "javascript:alert(1)" << "";
}

void TTestGuideLinks::guideUrl()
{
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, url);
    // In the "no host" row this passes an optional that holds an empty string, which is not the
    // same argument as the nullopt in init.
    SetGuideHostForTests(host);
    QCOMPARE(GuideHost(), host);
    QCOMPARE(GuideUrl(path).toString(), url);
}

void TTestGuideLinks::withHost_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("linkText");
    QTest::newRow("Read guide") << "/tutorials/true-gapless-conversion" << "Read guide...";
    QTest::newRow("[?]") << "/educational/hi-res-audio#what-hi-res-audio" << "[?]";
}

void TTestGuideLinks::withHost()
{
    QFETCH(QString, path);
    QFETCH(QString, linkText);
    SetGuideHostForTests(QStringLiteral("guide.test"));
    QWidget form;
    auto* label = new QLabel(GuideText(path, linkText), &form);
    label->setObjectName(QStringLiteral("TGMLb"));
    label->setOpenExternalLinks(true);
    ApplyGuideLinks(&form);
    QCOMPARE(Links(label->text()), QStringList{QStringLiteral("https://guide.test") + path});
    QCOMPARE(Shown(label->text()), linkText);
    QVERIFY(label->text().contains(QStringLiteral("color:#0000ff;"))); // the form's formatting stays
    QVERIFY(label->toolTip().isEmpty());
    QCOMPARE(label->foregroundRole(), QPalette::WindowText);
}

void TTestGuideLinks::withoutHost()
{
    QWidget form;
    // One label has no tool tip and gets the explanation; the other has its own, which must
    // survive.
    auto* plain = new QLabel(GuideText(QStringLiteral("/tutorials/audio-joiner")), &form);
    auto* withTip = new QLabel(GuideText(QStringLiteral("/tutorials/normalize-audio")), &form);
    withTip->setToolTip(QStringLiteral("A tool tip of the form"));
    ApplyGuideLinks(&form);
    for (QLabel* label : {plain, withTip}) {
        QVERIFY(Links(label->text()).isEmpty());
        QCOMPARE(Shown(label->text()), QStringLiteral("Read guide..."));
        QCOMPARE(label->foregroundRole(), QPalette::PlaceholderText);
    }
    QCOMPARE(plain->toolTip(), QStringLiteral("The online guide is not configured in this build."));
    QCOMPARE(withTip->toolTip(), QStringLiteral("A tool tip of the form"));
}

// Takes one label through several hosts to show that ApplyGuideLinks can be repeated. After the
// first run the text holds no link, yet the next run produces it, so the page path has to be kept
// somewhere other than the current anchors.
void TTestGuideLinks::hostChangesAndRetranslation()
{
    const QString formText = GuideText(QStringLiteral("/metadata-editor/album-artwork"));
    QLabel label(formText);
    ApplyGuideLinks(&label);
    QVERIFY(Links(label.text()).isEmpty());

    SetGuideHostForTests(QStringLiteral("guide.test"));
    ApplyGuideLinks(&label);
    QCOMPARE(Links(label.text()), QStringList{QStringLiteral("https://guide.test/metadata-editor/album-artwork")});
    // The explanation and the muted colour from the run without a host must both be taken back.
    QVERIFY(label.toolTip().isEmpty());
    QCOMPARE(label.foregroundRole(), QPalette::WindowText);

    // The label now holds an absolute https link to guide.test, which must still be recognised as
    // a guide link and moved to the new host.
    SetGuideHostForTests(QStringLiteral("other.test"));
    ApplyGuideLinks(&label);
    QCOMPARE(Links(label.text()), QStringList{QStringLiteral("https://other.test/metadata-editor/album-artwork")});

    // retranslateUi puts the form's text back; the next run treats it anew.
    label.setText(formText);
    ApplyGuideLinks(&label);
    QCOMPARE(Links(label.text()), QStringList{QStringLiteral("https://other.test/metadata-editor/album-artwork")});

    SetGuideHostForTests(QString());
    ApplyGuideLinks(&label);
    QVERIFY(Links(label.text()).isEmpty());
    QVERIFY(!label.toolTip().isEmpty());
}

void TTestGuideLinks::otherLabelsUntouched_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain caption") << "Directory of output files";
    QTest::newRow("rich caption") << "<html><head/><body><p>Conversion started</p></body></html>";
    QTest::newRow("link elsewhere") << "<a href=\"https://elsewhere.test/x\">Elsewhere</a>";
    // A label is left alone when it holds two guide pages, or one beside a foreign link.
    QTest::newRow("two guide pages") << "<a href=\"/a\">A</a> <a href=\"/b\">B</a>";
    QTest::newRow("guide and elsewhere") << "<a href=\"/a\">A</a> <a href=\"https://elsewhere.test/\">B</a>";
}

void TTestGuideLinks::otherLabelsUntouched()
{
    QFETCH(QString, text);
    for (const QString& host : {QString(), QStringLiteral("guide.test")}) {
        SetGuideHostForTests(host);
        QLabel label(text);
        ApplyGuideLinks(&label);
        // The raw text is compared here, so even an equivalent rewrite of the markup would fail.
        QCOMPARE(label.text(), text);
        QVERIFY(label.toolTip().isEmpty());
        QCOMPARE(label.foregroundRole(), QPalette::WindowText);
    }
}

void TTestGuideLinks::linkOpensInBrowser()
{
    SetGuideHostForTests(QStringLiteral("guide.test"));
    TUrlRecorder recorder;
    // While this handler is registered, https addresses go to the recorder's "open" slot by name
    // instead of to a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* label = new QLabel(GuideText(QStringLiteral("/educational/dithering-audio"), QStringLiteral("[?]")));
    label->setOpenExternalLinks(true);
    layout->addWidget(label);
    ApplyGuideLinks(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The label is only its link; click in the middle of the text.
    const QPoint centre = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                              label->sizeHint() - QSize(2 * label->margin(), 2 * label->margin()),
                                              label->contentsRect())
                              .center();
    // The layout may make the label wider than "[?]", so its own centre could miss the link. The
    // point is the centre of the text's rectangle: the size hint less the margin on both sides,
    // aligned within the contents. It depends on the laid-out geometry, hence the wait for the
    // window first.
    QTest::mouseClick(label, Qt::LeftButton, {}, centre);
    // Comes before the comparison because a failing QCOMPARE returns at once and would skip it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://guide.test/educational/dithering-audio"))});
}

void TTestGuideLinks::mutedTextStaysReadable()
{
    QWidget form;
    form.resize(240, 60);
    auto* layout = new QVBoxLayout(&form);
    auto* label = new QLabel(GuideText(QStringLiteral("/tutorials/output-directory")));
    label->setObjectName(QStringLiteral("DirOutGuideLb"));
    layout->addWidget(label);
    // No host is set, so the label takes the muted PlaceholderText role whose legibility is under
    // test.
    ApplyGuideLinks(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList failures;
    QCOMPARE(CheckTextWidgets(&form, &failures), 1);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

TARNWELL_GUI_TEST_MAIN(TTestGuideLinks)

#include "tst_app_guidelinks.moc"
