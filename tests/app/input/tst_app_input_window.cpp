// The input side of the window as far as it is built: opened files are
// logged (and that adding them is not there yet), the include-subfolders
// switch.

#include "app/window/mainwindow.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "windowtestlog.h"

#include <QAction>
#include <QFile>
#include <QPushButton>

class TstAppInputWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
    }

    void openedFileLogged()
    {
        MainWindow w;
        const QString path = QStringLiteral("/music/Bach & Sons/01 \"Air\".flac");
        w.onFileOpened(path);
        QFile file(mLogFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        const int open = log.indexOf(TLogFileMltThread::EscapeText(QStringLiteral("Open file: '") + path + "'"));
        QVERIFY(open >= 0);
        QVERIFY(log.indexOf(QStringLiteral("Adding opened files: not available"), open) > open);
    }

    void subfolderSwitch()
    {
        MainWindow w;
        auto* button = w.findChild<QPushButton*>(QStringLiteral("AndSubDirBt"));
        w.on_AndSubDirBt_clicked(true);
        QVERIFY(w.mSettings.IncludeSubDirectories);
        QVERIFY(button->isChecked());
        w.mActSubDir = new QAction(&w);
        w.mActSubDir->setCheckable(true);
        w.on_AndSubDirBt_clicked(false);
        QVERIFY(!w.mSettings.IncludeSubDirectories);
        QVERIFY(!button->isChecked());
        QVERIFY(!w.mActSubDir->isChecked());
        w.on_AndSubDirBt_clicked(true);
        QVERIFY(w.mActSubDir->isChecked());
    }

private:
    QString mLogFile;
};

TARNWELL_GUI_TEST_MAIN(TstAppInputWindow)
#include "tst_app_input_window.moc"
