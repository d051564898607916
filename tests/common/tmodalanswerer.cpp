/*
 * Answers the dialogs and menus that would otherwise block a GUI test inside exec(). The test
 * queues its expected windows, in the order they will open, before the step that opens them. A
 * timer, which also runs in the nested event loop, then finds the open window, records it and
 * gives it the answer at the front of the queue. A wrong, unexpected or unanswerable window is
 * noted as a failure and closed, so that the blocked call returns and the test goes on.
 * Expectations still queued at destruction are failures too.
 */
#include "tmodalanswerer.h"

#include "guitest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {

constexpr int kPollMs = 10;

// Names the window for failure messages. Message boxes and file dialogs are QDialogs as well, so
// they have to be tested before the general case.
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

// How long a file dialog may take to list a folder: its file model reads
// it on a thread of its own, slow on a loaded machine. Waited for as a
// condition; the time only bounds a dialog that never lists it.
constexpr int kListedMs = 30000;

// The file view Qt's own file dialog shows (list or details); null for
// any other dialog.
QAbstractItemView* ShownFileView(QFileDialog* dialog)
{
    // The dialog can hold both views while showing one, so being found is not enough; the view
    // must also be visible to take clicks.
    for (const char* name : {"listView", "treeView"}) {
        auto* view = dialog->findChild<QAbstractItemView*>(QLatin1String(name));
        if (view && view->isVisible())
            return view;
    }
    return nullptr;
}

// Found by its role, since the button's text depends on what the dialog is for and on the
// language.
QAbstractButton* AcceptButton(QFileDialog* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!box)
        return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    return nullptr;
}

// Mouse clicks through the dialog's window, as the window system delivers
// them: that is where a double click is made of two clicks.
QPoint InWindow(QWidget* widget, QPoint pos)
{
    return widget->mapTo(widget->window(), pos);
}

// Sends the click to the native window, so the widget's window must already have a handle;
// PickInFileDialog checks this before its first click.
void ClickAt(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, modifiers, InWindow(widget, pos));
}

// The row of `path` once the view lists it where a click reaches it, as
// a person waits for the folder to fill; invalid when it never does.
QModelIndex WaitListed(QAbstractItemView* view, const QString& path)
{
    // The path lookup needs Qt's file system model. A view with some other model gives an invalid
    // index, which callers report as a file that was never listed.
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    if (!model)
        return {};
    QModelIndex index;
    const bool listed = QTest::qWaitFor(
        [&] {
            // Looked up again at each try, because rows move while the folder is still being read.
            index = model->index(path);
            // The model can know a path outside the folder on show, so the row must also lie
            // directly under the view's root.
            if (!index.isValid() || index.parent() != view->rootIndex())
                return false;
            // Scrolled to before measuring: a row outside the viewport could not be clicked. The
            // centre is tested because that is where the callers click.
            view->scrollTo(index);
            const QRect rect = view->visualRect(index);
            return rect.isValid() && view->viewport()->rect().contains(rect.center());
        },
        kListedMs);
    return listed ? index : QModelIndex();
}

} // namespace

// Polling starts at once, so a window that opens before its answer is queued counts as unexpected.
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

// Every expectation still in the queue is reported, so a dialog that has stopped appearing fails
// the test instead of passing unnoticed. The object has to outlive the step that opens the
// windows.
TModalAnswerer::~TModalAnswerer()
{
    mTimer.stop();
    for (const TExpected& expected : std::as_const(mExpected)) {
        Fail(QStringLiteral("expected modal window never came (%1%2)")
                 .arg(expected.className,
                      expected.textPart.isEmpty() ? QString() : QStringLiteral(", \"%1\"").arg(expected.textPart)));
    }
}

// Adds to the end of the queue, like the other answer methods; nothing happens until Poll() meets
// a window. The lambda relies on Matches() having confirmed the window's class, so its cast is not
// checked.
void TModalAnswerer::AnswerMessageBox(QMessageBox::StandardButton button, const QString& textPart)
{
    mExpected.append({TKind::MessageBox, QStringLiteral("QMessageBox"), textPart,
                      [button](QWidget* window, QString* reason) {
                          auto* box = qobject_cast<QMessageBox*>(window);
                          // Null when the box does not offer this button; the reason then goes
                          // into the failure and Poll() closes the box.
                          QAbstractButton* target = box->button(button);
                          if (!target) {
                              *reason = QStringLiteral("message box has no button %1").arg(int(button));
                              return false;
                          }
                          target->click();
                          return true;
                      }});
}

// Presses Escape as a user would. A box that has no button for Escape stays open, and Poll()
// reports that.
void TModalAnswerer::EscapeMessageBox(const QString& textPart)
{
    mExpected.append({TKind::MessageBox, QStringLiteral("QMessageBox"), textPart, [](QWidget* window, QString*) {
                          QTest::keyClick(window, Qt::Key_Escape);
                          return true;
                      }});
}

// Enters the names in the dialog's name field and accepts it, without clicking in the file list.
// `beforeAccept` runs with the names in place and the dialog still open, so a test can look at it
// or change something on disk first.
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
                          // The folder comes from the first path alone and the others add just
                          // their file names, so all paths must lie in one folder.
                          dialog->setDirectory(first.absolutePath());
                          QString typed = first.fileName();
                          // Several names are quoted and separated by spaces, the form the name
                          // field reads as a list: "a.txt" "b.txt". A single name is entered
                          // without quotes.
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

// Needs no queued call, unlike accepting: rejecting opens no further box, so the dialog can be
// closed within the poll.
void TModalAnswerer::CancelFileDialog(const QString& titlePart)
{
    mExpected.append({TKind::FileDialog, QStringLiteral("QFileDialog"), titlePart,
                      [](QWidget* window, QString*) {
                          qobject_cast<QFileDialog*>(window)->reject();
                          return true;
                      }});
}

// Chooses files through mouse and key events, so that the dialog's own selection and completion
// code takes part. `Click` selects every path, while the other two ways use the first path alone.
void TModalAnswerer::PickInFileDialog(const QStringList& paths, TPick how, const QString& titlePart)
{
    mExpected.append({TKind::FileDialog, QStringLiteral("QFileDialog"), titlePart,
                      [paths, how](QWidget* window, QString* reason) {
                          auto* dialog = qobject_cast<QFileDialog*>(window);
                          auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                          QAbstractItemView* view = ShownFileView(dialog);
                          QAbstractButton* acceptButton = AcceptButton(dialog);
                          // The child widgets exist only in the dialog Qt draws itself; a native
                          // one has no view or name field to act on.
                          if (!nameEdit || !view || !acceptButton || !dialog->windowHandle()) {
                              *reason = QStringLiteral("not Qt's own file dialog");
                              return false;
                          }
                          if (paths.isEmpty()) {
                              *reason = QStringLiteral("file dialog answer without paths");
                              return false;
                          }
                          const QString first = QFileInfo(paths.first()).absoluteFilePath();
                          switch (how) {
                          case TPick::Click:
                              for (const QString& path : paths) {
                                  const QModelIndex index = WaitListed(view, QFileInfo(path).absoluteFilePath());
                                  if (!index.isValid()) {
                                      *reason = QStringLiteral("the file dialog never listed ") + path;
                                      return false;
                                  }
                                  // The first plain click replaces any earlier selection and the
                                  // following ones add to it with Control. For a, b and c, the
                                  // clicks are plain, Control, Control.
                                  ClickAt(view->viewport(), view->visualRect(index).center(),
                                          path == paths.first() ? Qt::NoModifier : Qt::ControlModifier);
                              }
                              break;
                          case TPick::OpenAndAccept: {
                              const QModelIndex index = WaitListed(view, first);
                              if (!index.isValid()) {
                                  *reason = QStringLiteral("the file dialog never listed ") + first;
                                  return false;
                              }
                              QTest::mouseDClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                                 InWindow(view->viewport(), view->visualRect(index).center()));
                              // The folder opens in reaction to events, so the step waits for the
                              // dialog to report it as its directory. Accepting earlier would act
                              // on the old folder.
                              if (!QTest::qWaitFor([&] { return dialog->directory().absolutePath() == first; },
                                                   kListedMs)) {
                                  *reason = QStringLiteral("a double click did not open ") + first;
                                  return false;
                              }
                              break;
                          }
                          case TPick::TypeAndReturn:
                              for (const QChar c : first) {
                                  // Key events are sent as single Latin-1 characters, so just
                                  // printable ASCII, 0x20 to 0x7e, is accepted. A path with "é"
                                  // (0xe9) is refused before anything has been typed.
                                  if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
                                      *reason = QStringLiteral("cannot type ") + first;
                                      return false;
                                  }
                              }
                              // The click gives the field the focus, since the keys go to the
                              // window, which passes them to the focused widget. Control+A then
                              // selects the old content so that typing replaces it.
                              ClickAt(nameEdit, nameEdit->rect().center());
                              QTest::keyClick(dialog->windowHandle(), Qt::Key_A, Qt::ControlModifier);
                              for (const QChar c : first)
                                  QTest::keyClick(dialog->windowHandle(), c.toLatin1());
                              // The field's completion list, when it shows, is
                              // closed first: Return would leave it open over
                              // nothing once the dialog has gone.
                              if (QApplication::activePopupWidget())
                                  QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
                              // Escape reaches the dialog itself if no list takes it and would
                              // cancel it, so both are checked: the list gone and the dialog still
                              // there.
                              if (QApplication::activePopupWidget() || !dialog->isVisible()) {
                                  *reason = QStringLiteral("Escape did not close only the completion list");
                                  return false;
                              }
                              // Completion can change what was typed, so the field is compared
                              // with the path before Return is sent.
                              if (nameEdit->text() != first) {
                                  *reason = QStringLiteral("the name field took \"%1\"").arg(nameEdit->text());
                                  return false;
                              }
                              break;
                          }
                          // Accepted once this poll has returned, as in
                          // AnswerFileDialog.
                          if (how == TPick::TypeAndReturn) {
                              // The queued call runs later, when the native window may already be
                              // gone; the guarded pointer is then null and no key is sent.
                              QPointer<QWindow> handle = dialog->windowHandle();
                              QMetaObject::invokeMethod(
                                  dialog,
                                  [handle] {
                                      if (handle)
                                          QTest::keyClick(handle.data(), Qt::Key_Return);
                                  },
                                  Qt::QueuedConnection);
                          } else {
                              // A click on a disabled button does nothing and would leave the
                              // dialog open, so this is reported here with its cause.
                              if (!acceptButton->isEnabled()) {
                                  *reason = QStringLiteral("the accept button is disabled");
                                  return false;
                              }
                              QPointer<QAbstractButton> button = acceptButton;
                              QMetaObject::invokeMethod(
                                  dialog,
                                  [button] {
                                      if (button)
                                          ClickAt(button.data(), button->rect().center());
                                  },
                                  Qt::QueuedConnection);
                          }
                          return true;
                      }});
}

// Hands the dialog to the callback, which must close it before returning; Poll() reports a dialog
// left open. `className` may name a base class, and an empty one accepts any dialog that is
// neither a message box nor a file dialog.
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

// Chooses the item by its visible text. An empty text closes the menu without choosing. `itemText`
// serves to describe the expectation in failures as well, but does not decide whether the menu
// matches.
void TModalAnswerer::AnswerMenu(const QString& itemText)
{
    mExpected.append({TKind::Menu, QStringLiteral("QMenu"), itemText, [itemText](QWidget* window, QString* reason) {
                          auto* menu = qobject_cast<QMenu*>(window);
                          if (itemText.isEmpty()) {
                              menu->close();
                              return true;
                          }
                          for (QAction* action : menu->actions()) {
                              // Compared without the mnemonic, so "&Open" is found as "Open".
                              // Separators and hidden actions cannot be chosen by a user and are
                              // passed over.
                              if (action->isSeparator() || !action->isVisible()
                                  || WithoutMnemonic(action->text()) != itemText)
                                  continue;
                              // A disabled item counts as a failure rather than a missing one,
                              // which tells a wrong state from a wrong text.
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

// Copies what the window shows into plain strings, before any answer is given, because the window
// may be gone afterwards. A menu gives one line per visible item and lists its checked items
// separately.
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

// Message boxes are compared by their text, other dialogs by their title, and a menu by its type
// alone. An empty text part is contained in every string and so accepts any window of the kind.
bool TModalAnswerer::Matches(const TExpected& expected, QWidget* window, const TSeen& seen)
{
    switch (expected.kind) {
    case TKind::MessageBox:
        return qobject_cast<QMessageBox*>(window) && seen.text.contains(expected.textPart);
    case TKind::FileDialog:
        return qobject_cast<QFileDialog*>(window) && seen.title.contains(expected.textPart);
    case TKind::Dialog:
        // Message boxes and file dialogs are QDialogs too; without excluding them, an expected
        // dialog with no class name would take one of them.
        return qobject_cast<QDialog*>(window) && !qobject_cast<QMessageBox*>(window)
               && !qobject_cast<QFileDialog*>(window)
               && (expected.className.isEmpty() || window->inherits(expected.className.toLatin1().constData()))
               && seen.title.contains(expected.textPart);
    case TKind::Menu:
        return qobject_cast<QMenu*>(window) != nullptr;
    }
    return false;
}

// Gets a window out of the way after a failure, so that the blocked exec() returns. Dialogs are
// rejected, which their caller sees as a cancel.
void TModalAnswerer::Close(QWidget* window)
{
    // The guarded pointer passed by Poll() is null when the window was deleted while being
    // answered.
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

// Keeps the failure in the list in either mode. With FailTest it also fails the running test
// function; outside a test function there is none to fail, so it is just recorded.
void TModalAnswerer::Fail(const QString& failure)
{
    mFailures.append(failure);
    if (mOnFailure == TOnFailure::FailTest && QTest::currentTestFunction())
        QTest::qFail(failure.toLocal8Bit().constData(), __FILE__, __LINE__);
}

// Handles at most one window per call: find, record, inspect, match, answer. Each failure path
// closes the window, since one left open would be met again at the next poll.
void TModalAnswerer::Poll()
{
    // A popup comes first, because a menu opened from a modal dialog lies above it and has to be
    // dealt with before the dialog.
    QWidget* active = QApplication::activePopupWidget();
    if (!active)
        active = QApplication::activeModalWidget();
    if (!active || !active->isVisible() || (mOwnerModal && active == mOwnerModal))
        return;
    // The inspector and the answer run foreign code that may delete the window, so it is held by a
    // guarded pointer and tested again after each.
    QPointer<QWidget> window = active;

    const TSeen seen = Describe(window);
    // Recorded before matching, so the list also holds windows that turn out to be unexpected.
    mSeen.append(seen);
    if (mInspect) {
        mInspect(window);
        // When the inspector has deleted the window there is nothing left to answer, and the
        // expectation stays in the queue for the next one.
        if (!window)
            return;
    }
    const QString shown = QStringLiteral("%1 %2 \"%3\": %4").arg(seen.kind, seen.className, seen.title, seen.text);
    if (mExpected.isEmpty()) {
        Fail(QStringLiteral("unexpected ") + shown);
        Close(window);
        return;
    }
    // Taken off before matching, so a mismatch uses up its expectation and the next window meets
    // the next one. Being a copy, it stays valid if the answer queues more.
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
    // False means the answer could not be given; its reason is reported together with the
    // description made before the attempt.
    if (!expected.answer(window, &reason)) {
        Fail(reason + QStringLiteral(" (") + shown + QLatin1Char(')'));
        Close(window);
        return;
    }
    // Every answer closes its window at once; exec() returns when this
    // timer slot does.
    if (window && window->isVisible() && expected.kind != TKind::FileDialog) {
        // File dialogs are left out of this check because their accept or click is queued and runs
        // after this slot, so still being open is normal for them here.
        Fail(QStringLiteral("answer left it open: ") + shown);
        Close(window);
    }
}
