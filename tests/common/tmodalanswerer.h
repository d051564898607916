#pragma once

// Answers the modal windows a test provokes: message boxes, dialogs, file
// dialogs and pop-up menus. The code under test blocks in exec(); a timer
// of the answerer looks at QApplication::activePopupWidget() and
// activeModalWidget() and answers each new one with the next expected
// answer, in order, recording what every window said. A window nobody
// expected, or one that does not match its answer, is closed (so the test
// does not hang) and fails the test function; RecordOnly keeps the failure
// in Failures() instead.
//
//     TModalAnswerer answerer;
//     answerer.AnswerMessageBox(QMessageBox::Yes, "Delete");
//     window.on_ClearSourFileBt_clicked();
//     QVERIFY(answerer.Done());
//     QCOMPARE(answerer.Seen().first().text, "Delete all files?");

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

class QDialog;
class QFileDialog;
class QMenu;

class TModalAnswerer : public QObject
{
    Q_OBJECT

public:
    enum class TOnFailure
    {
        FailTest,   // QTest::qFail in the running test function
        RecordOnly, // only Failures(); for tests of the harness itself
    };

    // What a modal window showed.
    struct TSeen
    {
        QString kind;      // "message box", "file dialog", "dialog", "menu", "window"
        QString className; // the window's class, e.g. "QMessageBox"
        QString title;     // window title (empty for menus)
        QString text;      // message box: text, then the informative text on its own line;
                           // file dialog: directory; menu: item texts, one a line
        QStringList checked; // menu: the texts of its checked items, in order
    };

    explicit TModalAnswerer(TOnFailure onFailure = TOnFailure::FailTest, QObject* parent = nullptr);
    // Expected windows that never came fail the test (or are recorded).
    ~TModalAnswerer() override;

    // Expectations, answered in the order given. `textPart`, when not
    // empty, must occur in the window's text (message boxes, menus) or
    // title (dialogs, file dialogs).
    void AnswerMessageBox(QMessageBox::StandardButton button, const QString& textPart = QString());
    // The Escape key, as a user closes a box without choosing; a box
    // without an escape button stays open and fails the test.
    void EscapeMessageBox(const QString& textPart = QString());
    // `beforeAccept`, when set, runs once the names are typed, just before
    // the dialog is accepted: a test changes the disk there as another
    // program could while the dialog is open.
    void AnswerFileDialog(const QStringList& paths, const QString& titlePart = QString(),
                          std::function<void()> beforeAccept = {});
    void CancelFileDialog(const QString& titlePart = QString());
    // How a person answers Qt's own file dialog, the widget one that runs
    // here offscreen and under X alike (no platform theme brings a native
    // one). The answer fails when the dialog is not that one.
    enum class TPick
    {
        // Clicks the first name once in the dialog's file view, Ctrl-clicks
        // the others in order, then clicks the accept button. The dialog
        // must show their folder; the answer waits until the view lists
        // them.
        Click,
        // A double click on the first name, which opens that folder; once
        // the dialog shows it, a click on the accept button.
        OpenAndAccept,
        // Clicks the name field and types the first path in full, closes
        // the field's completion list with Escape when it shows, then
        // presses Return; keys go through the dialog's window, so the
        // completion list gets them while it shows.
        TypeAndReturn,
    };
    void PickInFileDialog(const QStringList& paths, TPick how, const QString& titlePart = QString());
    // Any QDialog (not a message box or file dialog) of class `className`
    // (empty: any); `answer` must close it at once, e.g. by accept(),
    // reject() or a click on one of its buttons.
    void AnswerDialog(const QString& className, std::function<void(QDialog*)> answer,
                      const QString& titlePart = QString());
    void AcceptDialog(const QString& className, const QString& titlePart = QString());
    void RejectDialog(const QString& className, const QString& titlePart = QString());
    // Triggers the item with this text (mnemonic '&' ignored) of a pop-up
    // menu, or closes the menu when `itemText` is empty.
    void AnswerMenu(const QString& itemText);

    // `inspect` runs on every modal window seen, before it is answered (or
    // closed as unexpected): a test reads there what the window shows.
    void InspectEach(std::function<void(QWidget*)> inspect) { mInspect = std::move(inspect); }

    // Every modal window seen, answered or not, in order.
    QList<TSeen> Seen() const { return mSeen; }
    QStringList Failures() const { return mFailures; }
    int Pending() const { return int(mExpected.size()); }
    // All expectations answered and no failure.
    bool Done() const { return mExpected.isEmpty() && mFailures.isEmpty(); }

private:
    enum class TKind
    {
        MessageBox,
        FileDialog,
        Dialog,
        Menu,
    };
    struct TExpected
    {
        TKind kind;
        QString className;
        QString textPart;
        std::function<bool(QWidget*, QString*)> answer; // false: could not answer, reason set
    };

    void Poll();
    TSeen Describe(QWidget* window) const;
    void Fail(const QString& failure);
    static void Close(QWidget* window);
    static bool Matches(const TExpected& expected, QWidget* window, const TSeen& seen);

    TOnFailure mOnFailure;
    QTimer mTimer;
    QPointer<QWidget> mOwnerModal;
    QList<TExpected> mExpected;
    std::function<void(QWidget*)> mInspect;
    QList<TSeen> mSeen;
    QStringList mFailures;
};
