// The codec-unavailable dialog: a link in its message opens through the
// desktop services and leaves it open, "Open settings..." closes it with
// the flag set, Ok accepts it; shot under Xvfb.

#include "app/codecs/tmessdialog.h"
#include "guitest.h"
#include "textwidgetchecks.h"
#include "urlrecorder.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Each slot builds its own TMessDialog, so no flag or result carries over between cases. Widgets
// are found by object name, so label_1 and OpenSettingsBt must keep their names in the form. The
// dialog is opened with show() and not exec(), which leaves the test function in control to act on
// it and to read its state after it closes.
class TstAppMessDialog : public QObject
{
    Q_OBJECT

private slots:
    void texts()
    {
        TMessDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Codec unavailable"));
        // The label's text before any SetTextMess call.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label_1"))->text(), QStringLiteral("TextLabel"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("OpenSettingsBt"))->text(),
                 QStringLiteral("Open settings..."));
        QCOMPARE(dialog.size(), QSize(600, 482));
        QVERIFY(dialog.styleSheet().trimmed().isEmpty());
        QVERIFY(!dialog.mOpenSettings);
    }

    void linkOpensAndDialogStays()
    {
        TUrlRecorder recorder;
        // Handlers are process-wide and matched by scheme; this one keeps the https link from
        // reaching a real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        TMessDialog dialog;
        dialog.SetTextMess(QStringLiteral("The decoder is missing. <a href=\"https://guide.test/codecs#ape\">Read "
                                          "here</a>"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLabel* label = dialog.findChild<QLabel*>(QStringLiteral("label_1"));
        // Emits the label's signal by name, so the test does not depend on where the link is laid
        // out.
        QVERIFY(QMetaObject::invokeMethod(label, "linkActivated",
                                          Q_ARG(QString, QStringLiteral("https://guide.test/codecs#ape"))));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // Comparing the whole list also catches a link opened twice or one that lost its "#ape"
        // fragment.
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://guide.test/codecs#ape"))});
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.mOpenSettings);
    }

    void openSettingsCloses()
    {
        TMessDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The click is delivered before mouseClick returns, so the checks below need no wait.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OpenSettingsBt")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.mOpenSettings);
    }

    void okAccepts()
    {
        TMessDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        // A new dialog's result is 0, which is Rejected, so Accepted can only come from the click.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.mOpenSettings);
    }

    void screenshot()
    {
        TMessDialog dialog;
        dialog.SetTextMess(QStringLiteral("The decoder <b>/usr/bin/ffmpeg</b> is missing. Install the Debian package "
                                          "ffmpeg, then add the files again.<br/><a href=\"https://guide.test/x\">"
                                          "What possibly to do</a>"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Handles events still queued after exposure, so that they take effect before the picture
        // is taken.
        QCoreApplication::processEvents();
        QVERIFY(!SaveScreenshot(&dialog, QStringLiteral("codec-unavailable")).isEmpty());
        // Problems are gathered first, so one failure message lists them all.
        QStringList failures;
        CheckTextWidgets(&dialog, &failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppMessDialog)
#include "tst_app_messdialog.moc"
