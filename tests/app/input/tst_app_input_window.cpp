// The input table of the window, offscreen: adding files through the
// add-files dialog (answered by the harness), opening, deleting and clearing
// rows, the tag models kept in step with the rows, desktop open events (also
// from the command line, through the program's application object), the
// accepted extensions and the dialog's filters, and the include-subfolders
// switch.

#include "app/window/mainwindow.h"
#include "app/window/qcustomapplication.h"
#include "customappmain.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "platform/desktopopen.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

namespace {

QStringList Rows(const MainWindow& w)
{
    return w.InFilesListPaths();
}

QStringList ModelPaths(const QList<TMetaTagEditor>& models)
{
    QStringList paths;
    for (const TMetaTagEditor& model : models)
        paths.append(model.GetFilePathName());
    return paths;
}

QString LogText(const QString& logFile)
{
    QFile file(logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TAdditionalExtensions CodecIn(const QString& ext, const QString& name)
{
    TAdditionalExtensions entry;
    entry.NameExtension = ext;
    entry.NameExtensionDisplayed = name;
    return entry;
}

} // namespace

class TstAppInputWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mLogFile = OpenWindowTestLog();
        QVERIFY(!mLogFile.isEmpty());
        QVERIFY(mFolder.isValid());
        for (const char* name : {"b.wav", "A.wav", "c.flac", "d.dsf", "notes.txt", "e.APE"}) {
            QFile file(mFolder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    void init()
    {
        mWindow = std::make_unique<MainWindow>();
        // The first-run question answered, as the harness seeds the store.
        mWindow->mSettings.CheckInfo = 1;
        // As the window's construction does.
        mWindow->SetInputFileTableHeaders();
    }
    void cleanup() { mWindow.reset(); }

    // Adding files to a listed set: a file already listed stays one row, the
    // whole table ends sorted (upper case first), each row with its model.
    void addFilesKeepsOneRowSorted()
    {
        MainWindow& w = *mWindow;
        TModalAnswerer answerer;
        answerer.AnswerFileDialog({Path("c.flac"), Path("b.wav")});
        w.on_AddSourFileBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(Rows(w), (QStringList{Path("b.wav"), Path("c.flac")}));
        answerer.AnswerFileDialog({Path("b.wav"), Path("A.wav")});
        w.on_AddSourFileBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(Rows(w), (QStringList{Path("A.wav"), Path("b.wav"), Path("c.flac")}));
        QCOMPARE(ModelPaths(w.mMetaTagEditors), Rows(w));
        QCOMPARE(ModelPaths(w.mMetaTagEditorsSaved), Rows(w));
        QCOMPARE(w.mSettings.LastDir, mFolder.path());
        QCOMPARE(w.mMetaEditRow, -1);
        const QString log = LogText(mLogFile);
        for (const char* trace : {"ASF 1", "ASF 2", "ASF 2.1", "Check necessary downloading codecs 2 - beg",
                                  "Check necessary downloading codecs 2 - end", "ASF 2.2", "ASF 3", "ASF 4", "ASF 5"})
            QVERIFY2(log.contains(QStringLiteral(" &gt; ") + QLatin1String(trace)), trace);
    }

    // A cue sheet chosen with the files of its folder stands for them.
    void addFilesWithCueSheet()
    {
        MainWindow& w = *mWindow;
        QTemporaryDir album;
        for (const char* name : {"a.cue", "1.flac", "2.flac"}) {
            QFile file(album.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        w.InFilesListInsertRows({Path("b.wav")});
        TModalAnswerer answerer;
        answerer.AnswerFileDialog(
            {album.filePath(QStringLiteral("1.flac")), album.filePath(QStringLiteral("a.cue")),
             album.filePath(QStringLiteral("2.flac"))});
        w.on_AddSourFileBt_clicked();
        QVERIFY(answerer.Done());
        QStringList expected{Path("b.wav"), album.filePath(QStringLiteral("a.cue"))};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(Rows(w), expected);
    }

    // Open files replaces the table with the chosen files; a cancelled
    // dialog leaves the table and its models as they were.
    void openFilesCancelled()
    {
        MainWindow& w = *mWindow;
        w.InFilesListInsertRows({Path("A.wav"), Path("b.wav")});
        TModalAnswerer answerer;
        answerer.CancelFileDialog();
        w.on_OpenSourFileBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(Rows(w), (QStringList{Path("A.wav"), Path("b.wav")}));
        QCOMPARE(ModelPaths(w.mMetaTagEditors), Rows(w));
        answerer.AnswerFileDialog({Path("c.flac")});
        w.on_OpenSourFileBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(Rows(w), QStringList{Path("c.flac")});
        QCOMPARE(ModelPaths(w.mMetaTagEditors), Rows(w));
    }

    // The file column elides a long path in the middle, so the file name
    // stays in view; its tool tip holds the whole path as plain text.
    void fileColumnElidesInTheMiddle()
    {
        MainWindow& w = *mWindow;
        const QString path = QStringLiteral("/very/long/folder/of/someone/<b>who</b>/keeps/music/deep/down/"
                                            "in/many/folders/the-file-name-at-the-end.wav");
        w.InFilesListInsertRows({path});
        QTableWidget* table = w.ui->InFilesList;
        const QTableWidgetItem* item = table->item(0, 0);
        QCOMPARE(item->text(), path);
        QTextDocument tip;
        tip.setHtml(item->toolTip());
        QCOMPARE(tip.toPlainText(), path);

        // What the column's delegate paints into a narrow cell is what a
        // plain delegate paints when told to elide in the middle on one line.
        const QModelIndex index = table->model()->index(0, 0);
        const auto paint = [&](QAbstractItemDelegate* delegate, Qt::TextElideMode mode, bool wrap) {
            QImage image(160, 24, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QStyleOptionViewItem option;
            option.initFrom(table);
            option.rect = image.rect();
            option.textElideMode = mode;
            option.features |= QStyleOptionViewItem::HasDisplay;
            if (wrap)  // as the table asks, its word wrap on
                option.features |= QStyleOptionViewItem::WrapText;
            QPainter painter(&image);
            delegate->paint(&painter, option, index);
            return image;
        };
        QStyledItemDelegate plain;
        QAbstractItemDelegate* column = table->itemDelegateForColumn(0);
        QVERIFY(column);
        QVERIFY(table->wordWrap());
        const QImage painted = paint(column, Qt::ElideRight, true);
        QVERIFY(painted == paint(&plain, Qt::ElideMiddle, false));
        QVERIFY(painted != paint(&plain, Qt::ElideRight, true));
    }

    // Deleting rows 2, 5 and 3 of a selection removes exactly those.
    void deleteSelectedRows()
    {
        MainWindow& w = *mWindow;
        QStringList paths;
        for (int i = 0; i < 7; ++i)
            paths.append(QStringLiteral("/m/%1.wav").arg(i));
        w.InFilesListInsertRows(paths);
        auto* table = w.findChild<QTableWidget*>(QStringLiteral("InFilesList"));
        for (int row : {2, 5, 3})
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.on_DelSourFileBt_clicked();
        QCOMPARE(Rows(w), (QStringList{"/m/0.wav", "/m/1.wav", "/m/4.wav", "/m/6.wav"}));
        QCOMPARE(ModelPaths(w.mMetaTagEditors), Rows(w));
        // Nothing selected: nothing removed, the models rebuilt all the same.
        table->clearSelection();
        w.on_DelSourFileBt_clicked();
        QCOMPARE(Rows(w).size(), 4);
        QCOMPARE(ModelPaths(w.mMetaTagEditors), Rows(w));
    }

    void clearAsksFirst_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("cancel keeps the rows") << false;
        QTest::newRow("ok empties") << true;
    }
    void clearAsksFirst()
    {
        QFETCH(bool, ok);
        MainWindow& w = *mWindow;
        w.InFilesListInsertRows({Path("A.wav"), Path("b.wav")});
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(ok ? QMessageBox::Ok : QMessageBox::Cancel,
                                  QStringLiteral("Do you want to clear file list?"));
        w.on_ClearSourFileBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().first().title, QStringLiteral("Warning"));
        const QStringList expected = ok ? QStringList{} : QStringList{Path("A.wav"), Path("b.wav")};
        QCOMPARE(Rows(w), expected);
        QCOMPARE(ModelPaths(w.mMetaTagEditors), expected);
        QCOMPARE(ModelPaths(w.mMetaTagEditorsSaved), expected);
    }

    // Rows are appended behind the table; models follow the inserted paths,
    // moved by exact path or made new.
    void insertRowsMovesModels()
    {
        MainWindow& w = *mWindow;
        w.InFilesListInsertRows({"/m/1.wav", "/m/2.wav"});
        w.mMetaTagEditors[1].SetMaxWidth(321);
        w.findChild<QTableWidget*>(QStringLiteral("InFilesList"))->setRowCount(0);
        w.InFilesListInsertRows({"/m/2.wav", "/m/3.wav", "/m/1.WAV"});
        QCOMPARE(ModelPaths(w.mMetaTagEditors), (QStringList{"/m/2.wav", "/m/3.wav", "/m/1.WAV"}));
        QCOMPARE(w.mMetaTagEditors[0].GetParams().MtDataArtworkMaxWidth, 321);
        QCOMPARE(w.mMetaTagEditors[1].GetParams().MtDataArtworkMaxWidth, 500);
        auto* table = w.findChild<QTableWidget*>(QStringLiteral("InFilesList"));
        QCOMPARE(table->item(0, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QVERIFY(table->item(2, 8));
    }

    // Sorting drops duplicates and outputs of the batch under the window's
    // output choices, and orders by code units.
    void sortDropsOutputsOfTheBatch()
    {
        MainWindow& w = *mWindow;
        w.LoadAddOutExtentions(false, QString(), QString());
        w.findChild<QComboBox*>(QStringLiteral("OutFormatCmb"))->setCurrentIndex(0);
        w.findChild<QLineEdit*>(QStringLiteral("DestDirEd"))->setText(QStringLiteral("Conv"));
        w.InFilesListInsertRows({"/m/b.flac", "/m/Conv/b.WAV", "/m/a.flac", "/m/b.flac", "/m/B.flac"});
        w.SortFileList();
        QCOMPARE(Rows(w), (QStringList{"/m/B.flac", "/m/a.flac", "/m/b.flac"}));
        QCOMPARE(ModelPaths(w.mMetaTagEditors), Rows(w));
    }

    void fileOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("accepted") << "c.flac" << true;
        QTest::newRow("accepted, upper-case suffix") << "e.APE" << true;
        QTest::newRow("refused") << "notes.txt" << false;
    }
    // A desktop open event stops a batch under way, even for a refused file,
    // and inserts only an accepted one, sorted into the table, once.
    void fileOpened()
    {
        QFETCH(QString, name);
        QFETCH(bool, inserted);
        MainWindow& w = *mWindow;
        w.mAddExtensionsIn = {CodecIn(QStringLiteral("APE"), QStringLiteral("Monkey's Audio"))};
        w.InFilesListInsertRows({Path("b.wav")});
        w.mConvertRunning = true;
        w.onFileOpened(Path(name));
        QVERIFY(!w.mConvertRunning);
        QStringList expected{Path("b.wav")};
        if (inserted)
            expected.append(Path(name));
        std::sort(expected.begin(), expected.end());
        QCOMPARE(Rows(w), expected);
        w.onFileOpened(Path(name));
        QCOMPARE(Rows(w), expected);
        w.onLogToScreen();   // the log view's periodic flush writes the file
        QVERIFY(LogText(mLogFile).contains(TLogFileMltThread::EscapeText("Open file: '" + Path(name) + "'")));
    }

    // A path on the command line takes the road of desktop open events: the
    // program's application object turns it into FileOpened.
    void commandLinePathArrivesAsOneRow()
    {
        MainWindow& w = *mWindow;
        auto* app = qobject_cast<QCustomApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        QVERIFY(QObject::connect(app, SIGNAL(FileOpened(QString)), &w, SLOT(onFileOpened(QString))));
        PostCommandLineFileOpens(app, {QStringLiteral("Tarnwell"), Path("d.dsf"), Path("notes.txt")});
        QTRY_COMPARE(Rows(w), QStringList{Path("d.dsf")});
        QCoreApplication::processEvents();
        QCOMPARE(Rows(w), QStringList{Path("d.dsf")});
    }

    // Codec entries count as stored: an upper-case one is shown in the
    // filter as it is and never accepted.
    void extensionsAndFilter_data()
    {
        QTest::addColumn<QList<TAdditionalExtensions>>("codecs");
        QTest::addColumn<QString>("combined");
        QTest::addColumn<QStringList>("codecFilters");
        QTest::addColumn<bool>("apeAccepted");
        QTest::newRow("no codecs") << QList<TAdditionalExtensions>{}
                                   << "All supported files (*.wav *.rf64 *.flac *.aiff *.aif *.dsf *.cue)"
                                   << QStringList{} << false;
        QTest::newRow("upper case")
            << QList<TAdditionalExtensions>{CodecIn("APE", "Monkey's Audio")}
            << "All supported files (*.wav *.rf64 *.flac *.aiff *.aif *.dsf *.cue *.APE)"
            << QStringList{"Monkey's Audio files (*.APE)"} << false;
        QTest::newRow("lower case")
            << QList<TAdditionalExtensions>{CodecIn("ape", "Monkey's Audio"), CodecIn("wv", "WavPack")}
            << "All supported files (*.wav *.rf64 *.flac *.aiff *.aif *.dsf *.cue *.ape *.wv)"
            << QStringList{"Monkey's Audio files (*.ape)", "WavPack files (*.wv)"} << true;
    }
    void extensionsAndFilter()
    {
        QFETCH(QList<TAdditionalExtensions>, codecs);
        QFETCH(QString, combined);
        QFETCH(QStringList, codecFilters);
        QFETCH(bool, apeAccepted);
        MainWindow& w = *mWindow;
        w.mAddExtensionsIn = codecs;
        const QStringList filters = w.CreateFileFilterForOpenDialog();
        QCOMPARE(filters.value(0), combined);
        QCOMPARE(filters.mid(1, 6), (QStringList{"Microsoft WAV files (*.wav)", "WAV RF64 files (*.rf64)",
                                                 "FLAC lossless files (*.flac)", "Audio IFF files (*.aiff)",
                                                 "Audio IFF files (*.aif)", "DSD stream file (*.dsf)"}));
        QCOMPARE(filters.mid(7), codecFilters);
        QCOMPARE(w.AllowedExtention(QStringLiteral("/m/x.ape")), apeAccepted);
        QCOMPARE(w.AllowedExtention(QStringLiteral("/m/x.APE")), apeAccepted);
        QVERIFY(w.AllowedExtention(QStringLiteral("/m/x.Rf64")));
        QVERIFY(!w.AllowedExtention(QStringLiteral("/m/x.mp3")));
        const QString log = LogText(mLogFile);
        for (const char* trace : {"Set NExts", "Set AExts In beg", "Set AExts In Cnt=", "Fill NExts", "NExts cnt=7",
                                  "Fill AExts", "AExt NExt filled", "AExt NExt end", "Set AExts In End"})
            QVERIFY2(log.contains(QStringLiteral(" &gt; ") + QLatin1String(trace)), trace);
        if (!codecs.isEmpty())
            QVERIFY(log.contains(QStringLiteral("Set AExts In (0) '") + codecs[0].NameExtension.toLower() + "'"));
    }

    // The switch, its LED and the menu action go together, both ways.
    void subfolderSwitch()
    {
        MainWindow& w = *mWindow;
        auto* button = w.findChild<QPushButton*>(QStringLiteral("AndSubDirBt"));
        auto* led = w.findChild<QLabel*>(QStringLiteral("AddSubDir_Lb"));
        const QImage on = QPixmap(QStringLiteral(":/new/prefix1/Led On.png")).toImage();
        const QImage off = QPixmap(QStringLiteral(":/new/prefix1/Led Off.png")).toImage();
        w.on_AndSubDirBt_clicked(true);
        QVERIFY(w.mSettings.IncludeSubDirectories);
        QVERIFY(button->isChecked());
        QCOMPARE(led->pixmap().toImage(), on);
        w.mActSubDir = new QAction(&w);
        w.mActSubDir->setCheckable(true);
        w.on_AndSubDirBt_clicked(false);
        QVERIFY(!w.mSettings.IncludeSubDirectories);
        QVERIFY(!button->isChecked());
        QVERIFY(!w.mActSubDir->isChecked());
        QCOMPARE(led->pixmap().toImage(), off);
        w.on_AndSubDirMenu();
        QVERIFY(w.mSettings.IncludeSubDirectories);
        QVERIFY(button->isChecked());
        QVERIFY(w.mActSubDir->isChecked());
        QCOMPARE(led->pixmap().toImage(), on);
        // A real click on the button goes the same way.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!w.mSettings.IncludeSubDirectories);
        QVERIFY(!w.mActSubDir->isChecked());
        QCOMPARE(led->pixmap().toImage(), off);
    }

    // The first row becomes current when none is; a click on a row of an
    // ordinary file, or during a run, opens nothing.
    void activateAndClick()
    {
        MainWindow& w = *mWindow;
        auto* table = w.findChild<QTableWidget*>(QStringLiteral("InFilesList"));
        w.ActivateInFilesList();
        QCOMPARE(table->currentRow(), -1);
        w.InFilesListInsertRows({"/m/1.wav", "/m/2.wav"});
        w.ActivateInFilesList();
        QCOMPARE(table->currentRow(), 0);
        TModalAnswerer answerer;
        w.on_InFilesList_cellClicked(1, 3);
        w.mConvertRunning = true;
        w.on_InFilesList_cellClicked(0, 0);
        w.on_InFilesList_cellClicked(5, 0);
        QCoreApplication::processEvents();
        QVERIFY(answerer.Seen().isEmpty());
    }

private:
    QString Path(const QString& name) const { return mFolder.filePath(name); }

    QString mLogFile;
    QTemporaryDir mFolder;
    std::unique_ptr<MainWindow> mWindow;
};

TARNWELL_CUSTOM_APP_TEST_MAIN(TstAppInputWindow)

#include "tst_app_input_window.moc"
