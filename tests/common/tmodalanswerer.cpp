#include "tmodalanswerer.h"

#include "guitest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

constexpr int kPollMs = 10;

QString KindName(QWidget* window)
{
    if (qobject_cast<QMessageBox*>(window))
        return QStringLiteral("message box");
    if (qobject_cast<QFileDialog*>(window))
        return QStringLiteral("file dialog");
    if (qobject_cast<QDialog*>(window))
        return QStringLiteral("dialog");
    if (qobject_cast<QMenu*>(window))
        return QStringLiteral("menu");
    return QStringLiteral("window");
}

} // namespace

TModalAnswerer::TModalAnswerer(TOnFailure onFailure, QObject* parent)
    : QObject(parent)
    , mOnFailure(onFailure)
    // An answerer made while a modal window is open (in the step that
    // answers it) answers what opens above that window, not the window.
    , mOwnerModal(QApplication::activeModalWidget())
{
    mTimer.setInterval(kPollMs);
    connect(&mTimer, &QTimer::timeout, this, &TModalAnswerer::Poll);
    mTimer.start();
}

TModalAnswerer::~TModalAnswerer()
{
    mTimer.stop();
    for (const TExpected& expected : std::as_const(mExpected)) {
        Fail(QStringLiteral("expected modal window never came (%1%2)")
                 .arg(expected.className,
                      expected.textPart.isEmpty() ? QString() : QStringLiteral(", \"%1\"").arg(expected.textPart)));
    }
}

void TModalAnswerer::AnswerMessageBox(QMessageBox::StandardButton button, const QString& textPart)
{
    mExpected.append({TKind::MessageBox, QStringLiteral("QMessageBox"), textPart,
                      [button](QWidget* window, QString* reason) {
                          auto* box = qobject_cast<QMessageBox*>(window);
                          QAbstractButton* target = box->button(button);
                          if (!target) {
                              *reason = QStringLiteral("message box has no button %1").arg(int(button));
                              return false;
                          }
                          target->click();
                          return true;
                      }});
}

void TModalAnswerer::EscapeMessageBox(const QString& textPart)
{
    mExpected.append({TKind::MessageBox, QStringLiteral("QMessageBox"), textPart, [](QWidget* window, QString*) {
                          QTest::keyClick(window, Qt::Key_Escape);
                          return true;
                      }});
}

void TModalAnswerer::AnswerFileDialog(const QStringList& paths, const QString& titlePart,
                                      std::function<void()> beforeAccept)
{
    mExpected.append({TKind::FileDialog, QStringLiteral("QFileDialog"), titlePart,
                      [paths, beforeAccept](QWidget* window, QString* reason) {
                          auto* dialog = qobject_cast<QFileDialog*>(window);
                          if (paths.isEmpty()) {
                              *reason = QStringLiteral("file dialog answer without paths");
                              return false;
                          }
                          const QFileInfo first(paths.first());
                          dialog->setDirectory(first.absolutePath());
                          QString typed = first.fileName();
                          if (paths.size() > 1) {
                              QStringList quoted;
                              for (const QString& path : paths)
                                  quoted.append(QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"'));
                              typed = quoted.join(QLatin1Char(' '));
                          }
                          // selectFile() leaves the name field alone while it has
                          // the focus, and whether it has it yet depends on when
                          // the window was activated; type the names as a user
                          // would instead.
                          auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                          if (!nameEdit) {
                              *reason = QStringLiteral("file dialog without a file name field");
                              return false;
                          }
                          nameEdit->setText(typed);
                          if (beforeAccept)
                              beforeAccept();
                          // Accepted once this poll has returned: a save dialog
                          // asks about replacing a file in a box of its own from
                          // accept(), and the poll timer does not fire again
                          // while its own slot runs. A dialog the accept leaves
                          // open is seen, unexpected, by the next poll.
                          // QFileDialog::accept is protected; QDialog's is the same virtual.
                          QMetaObject::invokeMethod(
                              dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); }, Qt::QueuedConnection);
                          return true;
                      }});
}

void TModalAnswerer::CancelFileDialog(const QString& titlePart)
{
    mExpected.append({TKind::FileDialog, QStringLiteral("QFileDialog"), titlePart,
                      [](QWidget* window, QString*) {
                          qobject_cast<QFileDialog*>(window)->reject();
                          return true;
                      }});
}

void TModalAnswerer::AnswerDialog(const QString& className, std::function<void(QDialog*)> answer,
                                  const QString& titlePart)
{
    mExpected.append({TKind::Dialog, className, titlePart, [answer](QWidget* window, QString*) {
                          answer(qobject_cast<QDialog*>(window));
                          return true;
                      }});
}

void TModalAnswerer::AcceptDialog(const QString& className, const QString& titlePart)
{
    AnswerDialog(className, [](QDialog* dialog) { dialog->accept(); }, titlePart);
}

void TModalAnswerer::RejectDialog(const QString& className, const QString& titlePart)
{
    AnswerDialog(className, [](QDialog* dialog) { dialog->reject(); }, titlePart);
}

void TModalAnswerer::AnswerMenu(const QString& itemText)
{
    mExpected.append({TKind::Menu, QStringLiteral("QMenu"), itemText, [itemText](QWidget* window, QString* reason) {
                          auto* menu = qobject_cast<QMenu*>(window);
                          if (itemText.isEmpty()) {
                              menu->close();
                              return true;
                          }
                          for (QAction* action : menu->actions()) {
                              if (action->isSeparator() || !action->isVisible()
                                  || WithoutMnemonic(action->text()) != itemText)
                                  continue;
                              if (!action->isEnabled()) {
                                  *reason = QStringLiteral("menu item \"%1\" is disabled").arg(itemText);
                                  return false;
                              }
                              // As a user would: the item becomes current and
                              // Return activates it, so exec() returns it.
                              menu->setActiveAction(action);
                              QTest::keyClick(menu, Qt::Key_Return);
                              return true;
                          }
                          *reason = QStringLiteral("menu has no item \"%1\"").arg(itemText);
                          return false;
                      }});
}

TModalAnswerer::TSeen TModalAnswerer::Describe(QWidget* window) const
{
    TSeen seen;
    seen.kind = KindName(window);
    seen.className = QString::fromLatin1(window->metaObject()->className());
    seen.title = window->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        seen.text = box->text();
        if (!box->informativeText().isEmpty())
            seen.text += QLatin1Char('\n') + box->informativeText();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
        seen.text = dialog->directory().absolutePath();
    } else if (auto* menu = qobject_cast<QMenu*>(window)) {
        QStringList items;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            items.append(WithoutMnemonic(action->text()));
            if (action->isChecked())
                seen.checked.append(items.last());
        }
        seen.text = items.join(QLatin1Char('\n'));
    }
    return seen;
}

bool TModalAnswerer::Matches(const TExpected& expected, QWidget* window, const TSeen& seen)
{
    switch (expected.kind) {
    case TKind::MessageBox:
        return qobject_cast<QMessageBox*>(window) && seen.text.contains(expected.textPart);
    case TKind::FileDialog:
        return qobject_cast<QFileDialog*>(window) && seen.title.contains(expected.textPart);
    case TKind::Dialog:
        return qobject_cast<QDialog*>(window) && !qobject_cast<QMessageBox*>(window)
               && !qobject_cast<QFileDialog*>(window)
               && (expected.className.isEmpty() || window->inherits(expected.className.toLatin1().constData()))
               && seen.title.contains(expected.textPart);
    case TKind::Menu:
        return qobject_cast<QMenu*>(window) != nullptr;
    }
    return false;
}

void TModalAnswerer::Close(QWidget* window)
{
    if (!window)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
    // A window that refuses to close would come back at every poll.
    if (window->isVisible())
        window->hide();
}

void TModalAnswerer::Fail(const QString& failure)
{
    mFailures.append(failure);
    if (mOnFailure == TOnFailure::FailTest && QTest::currentTestFunction())
        QTest::qFail(failure.toLocal8Bit().constData(), __FILE__, __LINE__);
}

void TModalAnswerer::Poll()
{
    QWidget* active = QApplication::activePopupWidget();
    if (!active)
        active = QApplication::activeModalWidget();
    if (!active || !active->isVisible() || (mOwnerModal && active == mOwnerModal))
        return;
    QPointer<QWidget> window = active;

    const TSeen seen = Describe(window);
    mSeen.append(seen);
    if (mInspect) {
        mInspect(window);
        if (!window)
            return;
    }
    const QString shown = QStringLiteral("%1 %2 \"%3\": %4").arg(seen.kind, seen.className, seen.title, seen.text);
    if (mExpected.isEmpty()) {
        Fail(QStringLiteral("unexpected ") + shown);
        Close(window);
        return;
    }
    const TExpected expected = mExpected.takeFirst();
    if (!Matches(expected, window, seen)) {
        Fail(QStringLiteral("expected %1%2, got %3")
                 .arg(expected.className,
                      expected.textPart.isEmpty() ? QString() : QStringLiteral(" with \"%1\"").arg(expected.textPart),
                      shown));
        Close(window);
        return;
    }
    QString reason;
    if (!expected.answer(window, &reason)) {
        Fail(reason + QStringLiteral(" (") + shown + QLatin1Char(')'));
        Close(window);
        return;
    }
    // Every answer closes its window at once; exec() returns when this
    // timer slot does.
    if (window && window->isVisible() && expected.kind != TKind::FileDialog) {
        Fail(QStringLiteral("answer left it open: ") + shown);
        Close(window);
    }
}
