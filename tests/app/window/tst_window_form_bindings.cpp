// What the form gets after each translation run: the shortcuts in this
// system's modifiers and the guide links with or without a guide host.

#include "app/window/guidehost.h"
#include "app/window/guidelinks.h"
#include "formhostwindow.h"
#include "formtesthelpers.h"
#include "formtree.h"
#include "guitest.h"
#include "platform/nativeshortcuts.h"
#include "urlrecorder.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <memory>

using FormTree::kGuides;
using FormTree::TGuide;

namespace {

// A host of the reserved test domain: no real site.
const QString kTestHost = QStringLiteral("guide.example.test");

QStringList Hrefs(const QString& text)
{
    QStringList hrefs;
    for (const FormTest::TAnchor& anchor : FormTest::Anchors(text))
        hrefs << anchor.href;
    return hrefs;
}

} // namespace

class TstWindowFormBindings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shortcuts_data();
    void shortcuts();
    void shortcutsUnique();
    void shortcutsAfterSecondRun();
    void shortcutClicksButton();

    void guideLinksWithHost_data();
    void guideLinksWithHost();
    void guideLinksWithoutHost();

private:
    // As the window will do after every retranslateUi.
    void AfterTranslation();

    std::unique_ptr<TFormHostWindow> mWindow;
    std::unique_ptr<Ui_MainWindow> mUi;
};

void TstWindowFormBindings::init()
{
    SetGuideHostForTests(std::nullopt);
    mWindow = std::make_unique<TFormHostWindow>();
    mUi = std::make_unique<Ui_MainWindow>();
    mUi->setupUi(mWindow.get());
    AfterTranslation();
}

void TstWindowFormBindings::cleanup()
{
    mUi.reset();
    mWindow.reset();
    SetGuideHostForTests(std::nullopt);
}

void TstWindowFormBindings::AfterTranslation()
{
    ApplyNativeShortcuts(mWindow.get());
    ApplyGuideLinks(mWindow.get());
}

void TstWindowFormBindings::shortcuts_data()
{
    FormTest::AddShortcutRows();
}

void TstWindowFormBindings::shortcuts()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, keys);
    auto* b = FormTest::FindAs<QAbstractButton>(mWindow.get(), button);
    QVERIFY(b);
    QCOMPARE(b->shortcut(), keys);
}

// Exactly the five buttons hold a shortcut, each a different one.
void TstWindowFormBindings::shortcutsUnique()
{
    QHash<QKeySequence, QString> owners;
    for (QAbstractButton* button : mWindow->findChildren<QAbstractButton*>()) {
        if (button->shortcut().isEmpty())
            continue;
        QVERIFY2(!owners.contains(button->shortcut()),
                 qPrintable(button->objectName() + QLatin1String(" and ") + owners.value(button->shortcut())));
        owners.insert(button->shortcut(), button->objectName());
    }
    QCOMPARE(owners.size(), 5);
}

// A second translation run brings the designed texts back; the mapping after
// it gives the same keys again.
void TstWindowFormBindings::shortcutsAfterSecondRun()
{
    mUi->retranslateUi(mWindow.get());
    QCOMPARE(mUi->DestDirBt->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Meta+D"));
    AfterTranslation();
    QCOMPARE(mUi->DestDirBt->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(mUi->ClearSourFileBt->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    AfterTranslation();
    QCOMPARE(mUi->AddSourFileDirBt->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
}

// The keys work on the shown window: Ctrl+Delete runs the clear slot.
void TstWindowFormBindings::shortcutClicksButton()
{
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    mWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mWindow.get()));
    mWindow->mCalls.clear();
    auto ran = [this] {
        QStringList slotNames;
        for (const TFormHostWindow::TCall& call : mWindow->mCalls)
            slotNames << call.Slot;
        return slotNames;
    };
    // A button's shortcut clicks it with a short animation, so wait for each.
    QTest::keyClick(mWindow.get(), Qt::Key_Delete, Qt::ControlModifier);
    QTRY_COMPARE(ran(), QStringList{"on_ClearSourFileBt_clicked()"});
    QTest::keyClick(mWindow.get(), Qt::Key_D, Qt::ControlModifier);
    QTRY_COMPARE(ran(), (QStringList{"on_ClearSourFileBt_clicked()", "on_DestDirBt_clicked()"}));
    // The designed Meta (the Super key here) no longer opens anything.
    QTest::keyClick(mWindow.get(), Qt::Key_Delete, Qt::MetaModifier);
    QTest::qWait(300);
    QCOMPARE(ran().size(), 2);
}

void TstWindowFormBindings::guideLinksWithHost_data()
{
    FormTest::AddGuideRows();
}

// With a host each guide label holds one link to https://host/path, and a
// click on it hands exactly that address to the desktop services.
void TstWindowFormBindings::guideLinksWithHost()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, path);
    SetGuideHostForTests(kTestHost);
    mUi->retranslateUi(mWindow.get());
    AfterTranslation();

    auto* widget = FormTest::FindAs<QLabel>(mWindow.get(), label);
    QVERIFY(widget);
    const QUrl expected(QStringLiteral("https://") + kTestHost + path);
    QCOMPARE(Hrefs(widget->text()), QStringList{expected.toString()});
    QTextDocument doc;
    doc.setHtml(widget->text());
    QCOMPARE(doc.toPlainText(), caption);

    TUrlRecorder catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // Bring the label's page to the front, then click the middle of the link.
    for (QTabWidget* tabs : mWindow->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(widget))
                tabs->setCurrentIndex(i);
        }
    }
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    QVERIFY(widget->isVisible());
    const QRect room = widget->contentsRect();
    const int textWidth = widget->fontMetrics().horizontalAdvance(caption);
    int x = room.left() + textWidth / 2;
    if (widget->alignment() & Qt::AlignHCenter)
        x = room.center().x();
    const QPoint at(x, room.center().y());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.opened, QList<QUrl>{expected});
}

// Without a host no label of the form holds a link.
void TstWindowFormBindings::guideLinksWithoutHost()
{
    SetGuideHostForTests(QString());
    mUi->retranslateUi(mWindow.get());
    AfterTranslation();
    int checked = 0;
    for (QLabel* label : mWindow->findChildren<QLabel*>()) {
        QVERIFY2(Hrefs(label->text()).isEmpty(), qPrintable(label->objectName()));
        ++checked;
    }
    QVERIFY(checked >= int(std::size(kGuides)));
    for (const TGuide& g : kGuides) {
        auto* label = FormTest::FindAs<QLabel>(mWindow.get(), QString::fromLatin1(g.label));
        QTextDocument doc;
        doc.setHtml(label->text());
        QCOMPARE(doc.toPlainText(), QString::fromLatin1(g.caption));
    }
}

TARNWELL_GUI_TEST_MAIN(TstWindowFormBindings)
#include "tst_window_form_bindings.moc"
