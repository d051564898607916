// The guide links of the settings dialog form: which labels hold one, in
// which colour, to which page of the guide, and what a click opens, with and
// without a guide host.

#include "app/settings/settingsguidetopics.h"
#include "app/window/guidehost.h"
#include "app/window/guidelinks.h"
#include "guitest.h"
#include "settingsformhelpers.h"
#include "urlrecorder.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPalette>
#include <QTextDocument>
#include <QUrl>

#include <memory>

using FormTest::FindAs;
using SettingsFormTest::kGuides;
using SettingsFormTest::TForm;
using SettingsFormTest::TGuide;

namespace {

// A host of the reserved test domain: no real site.
const QString kTestHost = QStringLiteral("guide.example.test");

QString PlainText(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

} // namespace

class TstSettingsFormLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formLinks_data() { AddGuideRows(); }
    void formLinks();
    void onlyTheGuideLabelsLink();
    void pathsPerTopic();
    void withHost_data() { AddGuideRows(); }
    void withHost();
    void withoutHost();

private:
    static void AddGuideRows();

    std::unique_ptr<TForm> mForm;
};

void TstSettingsFormLinks::init()
{
    SetGuideHostForTests(std::nullopt);
    mForm = std::make_unique<TForm>();
}

void TstSettingsFormLinks::cleanup()
{
    mForm.reset();
    SetGuideHostForTests(std::nullopt);
}

void TstSettingsFormLinks::AddGuideRows()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("path");
    for (const TGuide& g : kGuides) {
        QTest::newRow(g.label) << QString::fromLatin1(g.label) << QString::fromLatin1(g.caption)
                               << QString::fromLatin1(g.colour) << SettingsGuidePath(QString::fromLatin1(g.topic));
    }
}

// As the form builds it: one paragraph with one underlined link in the
// design's colour to the topic's page, opened outside the program.
void TstSettingsFormLinks::formLinks()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, colour);
    QFETCH(QString, path);
    QVERIFY2(path.startsWith(QLatin1Char('/')), "the topic has no page in the topic table");
    auto* widget = FindAs<QLabel>(&mForm->dialog, label);
    QVERIFY(widget);
    QVERIFY(widget->openExternalLinks());
    const QString text = widget->text();
    QVERIFY(text.startsWith(QLatin1String("<html><head/><body><p>")));
    QTextDocument doc;
    doc.setHtml(text);
    QCOMPARE(doc.blockCount(), 1);
    QCOMPARE(doc.toPlainText(), caption);
    const QList<FormTest::TAnchor> anchors = FormTest::Anchors(text);
    QCOMPARE(anchors.size(), 1);
    QCOMPARE(anchors.first().href, path);
    QCOMPARE(anchors.first().text, caption);
    QVERIFY(anchors.first().underlined);
    QCOMPARE(anchors.first().colour, QColor(colour));
}

// Exactly the 39 labels of the table hold a link; no other text does.
void TstSettingsFormLinks::onlyTheGuideLabelsLink()
{
    QSet<QString> tabled;
    for (const TGuide& g : kGuides)
        tabled.insert(QString::fromLatin1(g.label));
    QCOMPARE(tabled.size(), 39);
    QSet<QString> linking;
    for (QWidget* widget : mForm->dialog.findChildren<QWidget*>()) {
        const QStringList texts = {widget->property("text").toString(), widget->toolTip()};
        for (const QString& text : texts) {
            for (const FormTest::TAnchor& anchor : FormTest::Anchors(text)) {
                if (!anchor.href.isEmpty())
                    linking.insert(widget->objectName());
            }
        }
    }
    QCOMPARE(linking, tabled);
}

// Each topic has a page of its own: two labels share a page exactly when
// they are about the same topic, and the table has no topic without a label.
void TstSettingsFormLinks::pathsPerTopic()
{
    SetGuideHostForTests(kTestHost);
    QSet<QString> paths;
    for (const TSettingsGuideTopic& t : kSettingsGuideTopics) {
        const QString path = QString::fromLatin1(t.path);
        QVERIFY2(!paths.contains(path), qPrintable(path));
        paths.insert(path);
        QVERIFY2(GuideUrl(path).isValid(), qPrintable(path));  // a page of the guide's site
    }
    QSet<QString> used;
    for (const TGuide& a : kGuides) {
        used.insert(QString::fromLatin1(a.topic));
        for (const TGuide& b : kGuides) {
            const bool samePath = SettingsGuidePath(QString::fromLatin1(a.topic))
                                  == SettingsGuidePath(QString::fromLatin1(b.topic));
            QCOMPARE(samePath, qstrcmp(a.topic, b.topic) == 0);
        }
    }
    QCOMPARE(used.size(), int(std::size(kSettingsGuideTopics)));
    QCOMPARE(used.size(), 36);
}

// With a host each label links to https://host/path, keeps the design's
// text and colour, and a click hands exactly that address to the desktop
// services.
void TstSettingsFormLinks::withHost()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, colour);
    QFETCH(QString, path);
    SetGuideHostForTests(kTestHost);
    ApplyGuideLinks(&mForm->dialog);
    auto* widget = FindAs<QLabel>(&mForm->dialog, label);
    QVERIFY(widget);
    const QUrl expected(QStringLiteral("https://") + kTestHost + path);
    const QList<FormTest::TAnchor> anchors = FormTest::Anchors(widget->text());
    QCOMPARE(anchors.size(), 1);
    QCOMPARE(QUrl(anchors.first().href), expected);
    QCOMPARE(anchors.first().colour, QColor(colour));
    QCOMPARE(PlainText(widget->text()), caption);

    TUrlRecorder catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    SettingsFormTest::ShowPageOf(mForm->ui, widget);
    mForm->dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mForm->dialog));
    QVERIFY(widget->isVisible());
    const QRect room = widget->contentsRect();
    const int textWidth = widget->fontMetrics().horizontalAdvance(caption);
    int x = room.left() + textWidth / 2;
    if (widget->alignment() & Qt::AlignRight)
        x = room.right() - textWidth / 2;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(x, room.center().y()));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.opened, QList<QUrl>{expected});
}

// Without a host no label links anywhere: each shows its link text alone,
// muted, with a tool tip that says why.
void TstSettingsFormLinks::withoutHost()
{
    SetGuideHostForTests(QString());
    ApplyGuideLinks(&mForm->dialog);
    for (QLabel* label : mForm->dialog.findChildren<QLabel*>()) {
        for (const FormTest::TAnchor& anchor : FormTest::Anchors(label->text()))
            QVERIFY2(anchor.href.isEmpty(), qPrintable(label->objectName()));
    }
    TUrlRecorder catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    mForm->dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mForm->dialog));
    for (const TGuide& g : kGuides) {
        auto* label = FindAs<QLabel>(&mForm->dialog, QString::fromLatin1(g.label));
        QCOMPARE(PlainText(label->text()), QString::fromLatin1(g.caption));
        QCOMPARE(label->foregroundRole(), QPalette::PlaceholderText);
        QVERIFY(!label->toolTip().isEmpty());
        SettingsFormTest::ShowPageOf(mForm->ui, label);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->contentsRect().center());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QVERIFY(catcher.opened.isEmpty());
}

TARNWELL_GUI_TEST_MAIN(TstSettingsFormLinks)
#include "tst_settings_form_links.moc"
