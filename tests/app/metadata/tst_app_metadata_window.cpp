// The metadata side of the window: picture label sizes, the album picture
// kept for the jobs, the comment copy and its menu, the artwork budget
// against the memory the kernel reports; the tag models of the input list:
// the rows after a scan of files made and tagged by outside tools (judged
// by ffprobe and mutagen), the hand-over and its labels, stale and refused
// scans, a batch start during a scan, and the tag settings of bound models.

#include "app/metadata/inputrowmetadata.h"
#include "app/window/mainwindow.h"
#include "dsffixture.h"
#include "guitest.h"
#include "judges.h"
#include "sacdimagewriter.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowrun.h"
#include "windowtestlog.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The script is called in two ways: "read" with a path prints the tags as a JSON object, and "tag"
// with a path and FRAME=value arguments writes them. Tagging and reading thus go through mutagen,
// independent of the code under test.
const QString kJudge = QStringLiteral("tests/app/metadata/judge_tagmodel.py");

// Adds the switches shared by the ffmpeg calls here: "-v error" keeps the output down to real
// errors, and "-y" overwrites a file left by an earlier use of the same name instead of asking.
judges::TRun Ffmpeg(const QStringList& args)
{
    return judges::Run(QStringLiteral("ffmpeg"),
                       QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
}

// A tone of `seconds` by ffmpeg's own generator.
judges::TRun Tone(const QString& path, int rate, int channels, double seconds, const QString& codec,
                  const QString& format)
{
    // The sine source is mono, so "-ac" spreads it over the wanted channels. The codec sets the
    // sample depth and "-f" names the container, so the extension of `path` decides nothing here.
    return Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                   QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-c:a"), codec,
                   QStringLiteral("-f"), format, path});
}

// A DSD64 DSF of one second.
bool WriteDsf(const QString& path)
{
    // 2822400 is 64 times 44100, the DSD64 rate, so that many one-bit samples last one second.
    // rowsAfterScan relies on this length.
    return dsffixture::WriteConstant(path, 2822400);
}

// The tags as mutagen sees them, keyed by ID3 frame id. Output that is no JSON object gives an
// empty object, so each lookup then returns an empty string and the comparison with a filled cell
// fails.
QJsonObject MutagenTags(const QString& path)
{
    const judges::TRun read = judges::RunPythonScript(kJudge, {QStringLiteral("read"), path});
    // A warning rather than a check, since the test macros return from a void function and this
    // helper returns a value. The reason of the failure still reaches the test output.
    if (!read)
        qWarning("%s", qPrintable(read.Failure()));
    return QJsonDocument::fromJson(read.Out).object();
}

// h:m:s of a length in seconds, a half second counting up.
QString Hms(double seconds)
{
    // Adding 0.5 before the floor makes 1.5 s count as 2 and 1.25 s as 1.
    const long long s = static_cast<long long>(std::floor(seconds + 0.5));
    // For 3725 s: 3725 / 3600 is 1, 3725 / 60 is 62 and modulo 60 leaves 2, 3725 % 60 is 5, so the
    // text is 01:02:05.
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

// A cell without an item gives a marker text, not an empty string. A test that expects an empty
// cell therefore fails when the item was never made.
QString Cell(MainWindow& w, int row, int column)
{
    const QTableWidgetItem* item = w.ui->InFilesList->item(row, column);
    return item ? item->text() : QStringLiteral("<no item>");
}

// The tooltip as stored, possibly with markup or escapes; ShownText turns it into what the user
// sees. A missing item is told apart from an empty tooltip as in Cell.
QString CellTip(MainWindow& w, int row, int column)
{
    const QTableWidgetItem* item = w.ui->InFilesList->item(row, column);
    return item ? item->toolTip() : QStringLiteral("<no item>");
}

// What a tooltip shows, as its label renders it.
QString ShownText(const QString& toolTip)
{
    // Qt guesses by the same mightBeRichText whether a tooltip is rich text. An unescaped tag
    // value "<b>x</b>" would come out as "x" here, while a properly escaped one gives back the
    // value as written.
    QTextDocument document;
    if (Qt::mightBeRichText(toolTip))
        document.setHtml(toolTip);
    else
        document.setPlainText(toolTip);
    return document.toPlainText();
}

} // namespace

// Each test function, and each data row of it, gets a new window, while the folder of made files
// is shared by the whole run. Scan tests fill the input list, call CreateMetaTagEditorList, which
// starts a scan in another thread, and let the event loop run until the models arrive. Tests that
// need a scan to stand still install a hook that the scan calls before a file and that waits
// there.
class TstAppMetadataWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!OpenWindowTestLog().isEmpty());
        QVERIFY(mFiles.isValid());
        JUDGES_REQUIRE("ffmpeg", "ffprobe", "flac", "metaflac", "identify", judges::Python());
    }
    void init()
    {
        // A new window means no rows, models or log lines are carried over, so the log counts in
        // the tests can be exact.
        mWindow = std::make_unique<MainWindow>();
        // The first-run question answered, as the harness seeds the store.
        mWindow->mSettings.CheckInfo = 1;
        // Lines stay in the buffer, where the test reads them.
        mWindow->mLogTimer.stop();
    }
    // Called after a failed test as well. The hooks capture locals of the test function by
    // reference, so none may be left in place for later scans.
    void cleanup()
    {
        if (mWindow)
            mWindow->mScanMetaData.SetBeforeFileForTest({});
        mWindow.reset();
        // The memory function is static and outlives the window. Without this line the 16 GiB of
        // scanRequest would also be seen by later tests.
        MainWindow::sRAMSize = mRealRAMSize;
    }

    void pictureLabelSizes()
    {
        MainWindow& w = *mWindow;
        w.resize(1000, 800);
        w.show();
        // The sizes are read from the laid-out widgets, so the window has to be on screen before
        // adjustMtEdAlbumArt is called.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.adjustMtEdAlbumArt();
        QLabel* preview = w.findChild<QLabel*>(QStringLiteral("MtEdPictureLb"));
        QLabel* album = w.findChild<QLabel*>(QStringLiteral("AlbumArtLb"));
        // The preview is a square of a fifth of the window height, 160 for a height of 800. Equal
        // minimum and maximum sizes fix it, so the layout cannot stretch it.
        QCOMPARE(preview->minimumSize(), QSize(w.height() / 5, w.height() / 5));
        QCOMPARE(preview->maximumSize(), preview->minimumSize());
        const QWidget* page = album->parentWidget();
        // The smaller of 90 % of the page width and 40 % of its height, cut to whole pixels. A
        // page of 900 x 700 gives 810 and 280, so a side of 280.
        const int side = qMin(int(page->width() * 0.9), int(page->height() * 0.4));
        QCOMPARE(album->minimumSize(), QSize(side, side));
        QCOMPARE(album->maximumSize(), QSize(side, side));
    }

    // The picture is kept scaled to the largest size within the limits.
    void albumPictureKept_data()
    {
        QTest::addColumn<QSize>("dropped");
        QTest::addColumn<QSize>("kept");
        // The limits are 400 x 400 in each row. A 1000 x 500 picture is scaled by 400 / 1000 = 0.4
        // to 400 x 200; 200 x 100 is enlarged by 2 to the same size, so small pictures grow too.
        QTest::newRow("3000 x 3000") << QSize(3000, 3000) << QSize(400, 400);
        QTest::newRow("1000 x 500") << QSize(1000, 500) << QSize(400, 200);
        QTest::newRow("200 x 100") << QSize(200, 100) << QSize(400, 200);
    }
    void albumPictureKept()
    {
        QFETCH(QSize, dropped);
        QFETCH(QSize, kept);
        MainWindow& w = *mWindow;
        w.mSettings.MtDataArtworkMaxWidth = 400;
        w.mSettings.MtDataArtworkMaxHeight = 400;
        QImage image(dropped, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        w.AlbumArtPicUpdated(image, QStringLiteral("png"));
        QCOMPARE(w.mAlbumArtPixmap.size(), kept);
        // The colour at the centre shows that the picture itself was scaled; a blank pixmap of the
        // right size would pass the size check alone.
        QCOMPARE(w.mAlbumArtPixmap.toImage().pixelColor(kept.width() / 2, kept.height() / 2), QColor(Qt::darkCyan));
        // A picture that cannot be converted leaves the kept one.
        QImage none;
        w.AlbumArtPicUpdated(none, QString());
        QCOMPARE(w.mAlbumArtPixmap.size(), kept);
    }

    // First the copy without a row, then the copy through the context menu with row 1 current.
    void commentCopy()
    {
        MainWindow& w = *mWindow;
        auto* table = w.findChild<QTableWidget*>(QStringLiteral("MtEdCommTable"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Without rows there is nothing to copy, and the known text put on the clipboard before
        // must survive the call.
        table->setRowCount(0);
        w.onCopyMtEdCommTabl();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        table->setColumnCount(2);
        table->setRowCount(2);
        // Row 0 stays without items and row 1 is made current, so a copy that took the first row
        // instead would be noticed.
        table->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Catalog Number")));
        table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("CDP 7 46382 2")));
        table->setCurrentCell(1, 0);
        // The menu offers the copy action and nothing else.
        w.mActCopy = new QAction(QStringLiteral("Copy"), &w);
        // The action is created by the test, so its connection to the copy slot is made here too.
        // The window is its parent and deletes it.
        connect(w.mActCopy, &QAction::triggered, &w, &MainWindow::onCopyMtEdCommTabl);
        w.show();
        TModalAnswerer answerer;
        // Prepared before the menu is opened, because the choice has to be made while
        // onShowContextMenu is running. The clipboard is compared right after that call returns.
        answerer.AnswerMenu(QStringLiteral("Copy"));
        w.onShowContextMenu(QPoint(5, 5));
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().first().text, QStringLiteral("Copy"));
        // The first column is not copied as it stands: the label "Catalog Number" comes out as
        // "album catalog", followed by a space and the value.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("album catalog CDP 7 46382 2"));
    }

    // percent / 100 x half of MemTotal, within the rounding of /proc/meminfo
    // (kB).
    void artworkBudget()
    {
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB"))
                                              .match(QString::fromLatin1(meminfo.readAll()));
        QVERIFY(m.hasMatch());
        // The kernel's "kB" here means 1024 bytes.
        const double total = m.captured(1).toDouble() * 1024.0;
        // With 16 GiB of memory, 50 % gives 0.5 x 16 / 2 = 4 GiB; even 100 % takes no more than
        // half of the memory.
        for (int percent : {1, 50, 100}) {
            const double expected = percent / 100.0 * total / 2.0;
            const double got = double(mWindow->GetRAMSizeForMeataArtworkCache_bytes(percent));
            QVERIFY2(qAbs(got - expected) <= expected * 0.01, qPrintable(QString::number(got)));
        }
        // Zero percent must give exactly zero, with no tolerance.
        QCOMPARE(mWindow->GetRAMSizeForMeataArtworkCache_bytes(0), qint64(0));
    }


    // ---- tag models of the input list ----

    // Every row after the scan: columns 1 to 4 as mutagen reads the tags,
    // 5 to 8 as ffprobe reads the stream; image and sheet rows their areas.
    void rowsAfterScan()
    {
        // The position in `paths` is the row number used below: 0 to 4 are audio files that both
        // judges can read, 5 is the disc image, 6 the cue sheet. Adding a file in between shifts
        // the fixed rows further down.
        MainWindow& w = *mWindow;
        struct TFile
        {
            QString Name;
            int Rate;
            int Channels;
            double Seconds;
            QString Codec;
            QString Format;
            QStringList Tags;
        };
        // The first file has markup in title and album, the second is mono float with a length
        // ending in a half second, and the third has neither album nor album artist, so two of its
        // cells must be empty.
        const QList<TFile> files = {
            {QStringLiteral("w24.wav"), 96000, 2, 0.7, QStringLiteral("pcm_s24le"), QStringLiteral("wav"),
             {QStringLiteral("TIT2=a<b>c"), QStringLiteral("TALB=<b>x</b>"), QStringLiteral("TPE1=Artist"),
              QStringLiteral("TPE2=Band")}},
            {QStringLiteral("f32.wav"), 48000, 1, 1.5, QStringLiteral("pcm_f32le"), QStringLiteral("wav"),
             {QStringLiteral("TIT2=Float"), QStringLiteral("TALB=Floats")}},
            {QStringLiteral("t.aiff"), 44100, 2, 2.0, QStringLiteral("pcm_s16be"), QStringLiteral("aiff"),
             {QStringLiteral("TIT2=Aiff"), QStringLiteral("TPE1=Someone")}},
        };
        QStringList paths;
        for (const TFile& f : files) {
            const QString path = mFiles.filePath(f.Name);
            JUDGE_VERIFY(Tone(path, f.Rate, f.Channels, f.Seconds, f.Codec, f.Format));
            JUDGE_VERIFY(judges::RunPythonScript(kJudge, QStringList{QStringLiteral("tag"), path} + f.Tags));
            paths << path;
        }
        // FLAC 16/44.1 by flac, its tags and a PNG picture by metaflac.
        const QString flac = mFiles.filePath(QStringLiteral("t.flac"));
        // Input for the encoder only; it is not added to `paths` and gets no row.
        const QString flacSource = mFiles.filePath(QStringLiteral("flac-source.wav"));
        JUDGE_VERIFY(Tone(flacSource, 44100, 2, 1.25, QStringLiteral("pcm_s16le"), QStringLiteral("wav")));
        JUDGE_VERIFY(judges::Run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"),
                                                          QStringLiteral("-o"), flac, flacSource}));
        const QString png = mFiles.filePath(QStringLiteral("cover.png"));
        QImage cover(20, 20, QImage::Format_RGB32);
        cover.fill(Qt::red);
        QVERIFY(cover.save(png));
        // In the picture specification 3 is the type for a front cover. The empty fields between
        // the bars leave MIME type, description and dimensions to metaflac, which takes them from
        // the PNG.
        JUDGE_VERIFY(judges::Run(QStringLiteral("metaflac"),
                                 {QStringLiteral("--set-tag=TITLE=Flac title"), QStringLiteral("--set-tag=ALBUM=Flac album"),
                                  QStringLiteral("--set-tag=ARTIST=Flac artist"),
                                  QStringLiteral("--set-tag=ALBUM ARTIST=Flac band"),
                                  QStringLiteral("--import-picture-from=3||||") + png, flac}));
        paths << flac;
        const QString dsf = mFiles.filePath(QStringLiteral("t.dsf"));
        QVERIFY(WriteDsf(dsf));
        JUDGE_VERIFY(judges::RunPythonScript(kJudge, {QStringLiteral("tag"), dsf, QStringLiteral("TIT2=Dsd"),
                                                      QStringLiteral("TPE2=Dsd band")}));
        paths << dsf;
        // StereoDisc supplies the stereo area and the multichannel area is added, so the image row
        // has to describe two areas in one cell.
        sacdimage::TImage disc = sacdimage::StereoDisc();
        disc.Multi = sacdimage::MultiArea();
        const QString iso = mFiles.filePath(QStringLiteral("disc.iso"));
        QVERIFY(sacdimage::WriteImage(disc, iso));
        paths << iso;
        const QString cue = mFiles.filePath(QStringLiteral("album.cue"));
        {
            // The block closes the file, so the whole sheet is on disk before the scan reads it.
            QFile sheet(cue);
            QVERIFY(sheet.open(QIODevice::WriteOnly));
            sheet.write("PERFORMER \"Band\"\nTITLE \"Record\"\nFILE \"a.wav\" WAVE\n"
                        "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n"
                        "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 01:00:00\n");
        }
        paths << cue;

        // Rows first, then the scan, then the wait. The cells can be compared only after the
        // hand-over.
        w.InFilesListInsertRows(paths);
        w.CreateMetaTagEditorList();
        QVERIFY(WaitHandOver(w));
        for (int row = 0; row < 5; ++row) {
            const QString& path = paths[row];
            const QJsonObject tags = MutagenTags(path);
            const char* ids[] = {"TIT2", "TALB", "TPE1", "TPE2"};
            for (int column = 1; column <= 4; ++column) {
                // The same four frame ids are looked up for the FLAC row as well. A tag the file
                // lacks gives an empty string, so its cell must hold an item with empty text.
                const QString expected = tags.value(QLatin1String(ids[column - 1])).toString();
                QCOMPARE(Cell(w, row, column), expected);
                QCOMPARE(ShownText(CellTip(w, row, column)), expected);
            }
            const bool dsd = path.endsWith(QStringLiteral(".dsf"));
            // ffprobe counts DSD in bytes of eight one-bit samples.
            const double rate = judges::Probe(path, QStringLiteral("stream=sample_rate")).toDouble() * (dsd ? 8 : 1);
            // Shown in kHz with one decimal: 96000 gives "96.0", 44100 gives "44.1", and the DSF,
            // 352800 x 8 = 2822400, gives "2822.4".
            QCOMPARE(Cell(w, row, 5), QString::number(rate / 1000.0, 'f', 1));
            const QString codec = judges::Probe(path, QStringLiteral("stream=codec_name"));
            int bits = judges::Probe(path, QStringLiteral("stream=bits_per_sample")).toInt();
            if (bits == 0)   // FLAC gives its depth as the raw sample's
                bits = judges::Probe(path, QStringLiteral("stream=bits_per_raw_sample")).toInt();
            // A codec name starting with "pcm_f" marks float samples, so pcm_f32le with 32 bits
            // must read "32 bit float". The DSF text is fixed, because ffprobe's bit count is not
            // used for it.
            QCOMPARE(Cell(w, row, 6), dsd ? QStringLiteral("1 bit")
                                          : QString::number(bits)
                                                + (codec.startsWith(QStringLiteral("pcm_f")) ? QStringLiteral(" bit float")
                                                                                              : QStringLiteral(" bit")));
            QCOMPARE(Cell(w, row, 7), judges::Probe(path, QStringLiteral("stream=channels")));
            // For these files duration_ts counts sample frames, so dividing by the rate gives
            // seconds: 72000 / 48000 = 1.5. The DSF is compared with the known length of WriteDsf
            // instead.
            if (!dsd)
                QCOMPARE(Cell(w, row, 8), Hms(judges::Probe(path, QStringLiteral("stream=duration_ts")).toDouble() / rate));
            else
                QCOMPARE(Cell(w, row, 8), QStringLiteral("00:00:01"));
            QCOMPARE(ShownText(CellTip(w, row, 0)), path);
        }
        // The title holding markup is shown as written, in cell and tooltip.
        QCOMPARE(Cell(w, 0, 1), QStringLiteral("a<b>c"));
        QCOMPARE(ShownText(CellTip(w, 0, 1)), QStringLiteral("a<b>c"));
        QCOMPARE(ShownText(CellTip(w, 0, 2)), QStringLiteral("<b>x</b>"));
        // 1.5 s at 48 kHz: the half second counts up.
        QCOMPARE(Cell(w, 1, 8), QStringLiteral("00:00:02"));
        QCOMPARE(Cell(w, 1, 6), QStringLiteral("32 bit float"));

        const int stereo = int(disc.Stereo->Tracks.size());
        const int multi = int(disc.Multi->Tracks.size());
        // An image with two stereo tracks and three six-channel tracks would read
        // "stereo(2)|6ch(3)". The counts come from the description the image was written from, so
        // the test follows a changed fixture.
        QCOMPARE(Cell(w, 5, 7), QStringLiteral("stereo(%1)|%2ch(%3)").arg(stereo).arg(disc.Multi->Channels).arg(multi));
        QCOMPARE(ShownText(CellTip(w, 5, 7)), QStringLiteral("channels(tracks)"));
        QCOMPARE(Cell(w, 5, 5), QStringLiteral("2822.4"));
        QCOMPARE(Cell(w, 5, 6), QStringLiteral("1 bit"));
        // The expected title is taken from the model in the same row, so this checks that cell and
        // model agree.
        QCOMPARE(Cell(w, 5, 2), w.mMetaTagEditors[5].ISOImgInfo().MasterTexts[0].AlbumTitle);
        // A sheet's one area has no channel count.
        QCOMPARE(Cell(w, 6, 7), QStringLiteral("-(2)"));
        QCOMPARE(Cell(w, 6, 2), QStringLiteral("Record"));
        QCOMPARE(Cell(w, 6, 4), QStringLiteral("Band"));
        // The item is there with empty text: the sheet row shows no sample rate.
        QCOMPARE(Cell(w, 6, 5), QString());
    }

    // The hand-over: both lists replaced, no row in the editor, row 0
    // selected, the count logged, the tab enabled and the end shown.
    void handOver_data()
    {
        // The empty table goes through the same path as a filled one: the hand-over still comes,
        // logs a count of 0 and enables the tab.
        QTest::addColumn<int>("rows");
        QTest::newRow("five rows") << 5;
        QTest::newRow("empty table") << 0;
    }
    void handOver()
    {
        QFETCH(int, rows);
        MainWindow& w = *mWindow;
        QStringList paths;
        for (int i = 0; i < rows; ++i) {
            const QString path = mFiles.filePath(QStringLiteral("h%1.wav").arg(i));
            JUDGE_VERIFY(Tone(path, 44100, 2, 0.1, QStringLiteral("pcm_s16le"), QStringLiteral("wav")));
            paths << path;
        }
        w.InFilesListInsertRows(paths);
        // A row number left from earlier editing. It makes the reset to -1 visible after the
        // hand-over.
        w.mMetaEditRow = 3;
        w.CreateMetaTagEditorList();
        // No events are processed between the start and this check, so even a scan that is already
        // done cannot have enabled the tab again.
        QVERIFY(!w.ui->MetaEdTab->isEnabled());
        QVERIFY(WaitHandOver(w));
        QCOMPARE(w.mMetaTagEditors.size(), rows);
        QCOMPARE(w.mMetaTagEditorsSaved.size(), rows);
        for (int i = 0; i < rows; ++i) {
            // A model that has not been scanned reports a rate of 0, so 44100 in both lists shows
            // that the editing list and the saved one each received scanned models.
            QCOMPARE(w.mMetaTagEditors[i].GetSampleRate(), 44100u);
            QCOMPARE(w.mMetaTagEditorsSaved[i].GetSampleRate(), 44100u);
            QCOMPARE(w.mMetaTagEditors[i].GetFilePathName(), paths[i]);
        }
        QCOMPARE(w.mMetaEditRow, -1);
        // Row 0 cannot be selected in an empty table, where the current row is -1.
        QCOMPARE(w.ui->InFilesList->currentRow(), rows > 0 ? 0 : -1);
        // The "<" directly after the number ends it, so a count of 5 is not found in a line that
        // says 50.
        QCOMPARE(Logged(w, QStringLiteral("Scanned files in input list %1<").arg(rows)), 1);
        QVERIFY(w.ui->MetaEdTab->isEnabled());
        QCOMPARE(w.mpLabel->text(), QStringLiteral("Scan metadata finished"));
        QCOMPARE(w.mpLabel->toolTip(), QStringLiteral("Scan metadata finished"));
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Scan metadata finished"));
    }

    void progress_data()
    {
        QTest::addColumn<float>("percent");
        QTest::addColumn<QString>("text");
        // The fraction is cut off, not rounded: 37.9 shows 37 %, and 99.9 stays at 99 % instead of
        // announcing 100 % early.
        QTest::newRow("37.9") << 37.9f << QStringLiteral("Scan metadata...37%");
        QTest::newRow("99.9") << 99.9f << QStringLiteral("Scan metadata...99%");
        QTest::newRow("0") << 0.0f << QStringLiteral("Scan metadata...0%");
    }
    void progress()
    {
        QFETCH(float, percent);
        QFETCH(QString, text);
        MainWindow& w = *mWindow;
        // Raised by hand with no scan running, so the texts depend on this one value.
        w.Scanned_progress_perc_sig(percent);
        QCOMPARE(w.mpLabel->text(), text);
        QCOMPARE(w.mpLabel->toolTip(), text);
        QCOMPARE(w.ui->ProgressDescLb->text(), text);
    }

    // The first scan's finished signal waits in the queue while a rebuild
    // starts a second scan over another list: only the second list's
    // models arrive, once.
    void staleScanNeverHandsOver()
    {
        MainWindow& w = *mWindow;
        const QString first = mFiles.filePath(QStringLiteral("first.wav"));
        const QString second = mFiles.filePath(QStringLiteral("second.wav"));
        JUDGE_VERIFY(Tone(first, 44100, 2, 0.1, QStringLiteral("pcm_s16le"), QStringLiteral("wav")));
        JUDGE_VERIFY(Tone(second, 48000, 1, 0.1, QStringLiteral("pcm_s16le"), QStringLiteral("wav")));
        w.InFilesListInsertRows({first});
        w.CreateMetaTagEditorList();
        // Finished, its signal queued and not yet delivered: no events are
        // processed while waiting.
        QDeadlineTimer deadline(10000);
        while (!w.mScanMetaData.isFinished() && !deadline.hasExpired())
            QThread::msleep(2);
        // If the deadline passed first, the test fails here instead of going on with a scan that
        // still runs.
        QVERIFY(w.mScanMetaData.IsScanned());
        // The thread is done, yet the window still holds the unscanned model: results reach it
        // through the queued signal alone.
        QCOMPARE(w.mMetaTagEditors[0].GetSampleRate(), 0u);
        // Atomic because the hook runs in the scan thread while the test reads and sets them in
        // the GUI thread.
        std::atomic<bool> released{false};
        std::atomic<int> held{0};
        // The hook also gives way when a stop is requested. Otherwise a window that stops the scan
        // and waits for it would hang as long as `released` is false.
        w.mScanMetaData.SetBeforeFileForTest([&](const std::function<bool()>& stopRequested) {
            ++held;
            while (!released && !stopRequested())
                QThread::msleep(2);
        });
        w.InFilesListClear();
        w.InFilesListInsertRows({second});
        w.CreateMetaTagEditorList();
        // This wait runs the event loop too, so the stale signal may already be delivered in it.
        // The second scan cannot finish meanwhile, because its hook holds it.
        QVERIFY(QTest::qWaitFor([&held] { return held > 0; }, 10000));
        // The first scan's signal is delivered now, while the second holds.
        QCoreApplication::processEvents();
        // No log line, an unscanned model and a disabled tab together show that the stale signal
        // changed nothing, neither lists nor state of the page.
        QCOMPARE(Logged(w, QStringLiteral("Scanned files in input list")), 0);
        QCOMPARE(w.mMetaTagEditors.size(), 1);
        QCOMPARE(w.mMetaTagEditors[0].GetSampleRate(), 0u);
        QVERIFY(!w.ui->MetaEdTab->isEnabled());
        released = true;
        QVERIFY(WaitHandOver(w));
        QCOMPARE(w.mMetaTagEditors[0].GetFilePathName(), second);
        QCOMPARE(w.mMetaTagEditors[0].GetSampleRate(), 48000u);
        QCOMPARE(Cell(w, 0, 5), QStringLiteral("48.0"));
        // One more pass of the event loop, so that a second delivery still waiting in the queue
        // would be counted below.
        QCoreApplication::processEvents();
        QCOMPARE(Logged(w, QStringLiteral("Scanned files in input list")), 1);
    }

    // A rebuild while an input is read slowly waits for that input; the old
    // models never arrive.
    void rebuildWaitsForSlowInput()
    {
        MainWindow& w = *mWindow;
        const QString path = mFiles.filePath(QStringLiteral("slow.wav"));
        JUDGE_VERIFY(Tone(path, 44100, 2, 0.1, QStringLiteral("pcm_s16le"), QStringLiteral("wav")));
        // `entered` counts hook calls over both scans, so the sleep applies to the very first file
        // alone and the second scan runs at full speed.
        std::atomic<int> entered{0};
        std::atomic<int> left{0};
        w.mScanMetaData.SetBeforeFileForTest([&](const std::function<bool()>&) {
            if (++entered == 1) {
                QThread::msleep(300);   // the slow input: no stop is looked at
                ++left;
            }
        });
        // The same path twice gives the first scan another file after the slow one, where it can
        // notice the stop request.
        w.InFilesListInsertRows({path, path});
        w.CreateMetaTagEditorList();
        QVERIFY(QTest::qWaitFor([&entered] { return entered > 0; }, 10000));
        w.CreateMetaTagEditorList();
        // Checked directly after the rebuild returns, with no event loop in between: a count of 1
        // means the call itself waited until the slow input was finished.
        QCOMPARE(left.load(), 1);
        QVERIFY(WaitHandOver(w));
        // Both scans cover two rows and would log the same line, so a count of 1 shows that just
        // one of them handed over.
        QCOMPARE(Logged(w, QStringLiteral("Scanned files in input list 2<")), 1);
    }

    // Start pressed while the scan holds: the scan stops, nothing is handed
    // over, the tab is usable and no scan folder is left.
    void batchStartStopsScan()
    {
        MainWindow& w = *mWindow;
        const QString path = mFiles.filePath(QStringLiteral("batch.wav"));
        JUDGE_VERIFY(Tone(path, 44100, 2, 0.2, QStringLiteral("pcm_s16le"), QStringLiteral("wav")));
        std::atomic<int> held{0};
        // This hook has no release of its own. The scan can leave it only through a stop request,
        // so the scan cannot have ended by itself before the batch starts.
        w.mScanMetaData.SetBeforeFileForTest([&](const std::function<bool()>& stopRequested) {
            ++held;
            while (!stopRequested())
                QThread::msleep(2);
        });
        TWindowRun run(w);
        run.SetInputs({path});
        w.CreateMetaTagEditorList();
        QVERIFY(QTest::qWaitFor([&held] { return held > 0; }, 10000));
        QVERIFY(!w.ui->MetaEdTab->isEnabled());
        QTemporaryDir out;
        run.SetOutputFolder(out.path());
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        // Delivers what the stopped scan may have left in the queue, so that a late hand-over
        // would show in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!run.Logged(QStringLiteral("Scanned files in input list")));
        QVERIFY(w.ui->MetaEdTab->isEnabled());
        // The tab is enabled again without a hand-over, so the label must not claim that the scan
        // finished.
        QVERIFY(w.mpLabel->text() != QStringLiteral("Scan metadata finished"));
        QVERIFY(!w.mScanMetaData.isRunning());
        QCOMPARE(QDir(w.GetCachPath()).entryList({QStringLiteral("scanmeta*")}, QDir::Dirs), QStringList());
    }

    // The request: the first "m4a" entry of the input table in any case,
    // the budget through the memory seam, the program's own cache folder.
    void scanRequest_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("budget");
        // Half of 16 GiB is 8 GiB, and 50 % of that is 4 GiB = 4294967296 bytes.
        QTest::newRow("50 % of 16 GiB") << 50 << qint64(4294967296);
        QTest::newRow("0 %") << 0 << qint64(0);
    }
    void scanRequest()
    {
        QFETCH(int, percent);
        QFETCH(qint64, budget);
        MainWindow& w = *mWindow;
        // A lambda without captures converts to the plain function pointer that sRAMSize is.
        // cleanup puts the real function back.
        MainWindow::sRAMSize = [] { return qint64(16) << 30; };
        w.mSettings.MetaArtworkRAMCache = percent;
        TAdditionalExtensions other;
        other.NameExtension = QStringLiteral("ogg");
        other.ExeName = QStringLiteral("/opt/ogg");
        TAdditionalExtensions first;
        first.NameExtension = QStringLiteral("M4A");
        first.ExeName = QStringLiteral("/usr/bin/ffmpeg");
        TAdditionalExtensions second = first;
        second.NameExtension = QStringLiteral("m4a");
        second.ExeName = QStringLiteral("/opt/second");
        w.mAddExtensionsIn = {other, first, second};
        // "M4A" at index 1 is taken although index 2 has the exact lower-case spelling: case is
        // ignored and the earlier entry wins.
        QCOMPARE(FirstM4AEntry(w.mAddExtensionsIn), 1);
        std::atomic<bool> stop{false};
        // Holds the scan so that it is still under way while its request is read. Once `stop` is
        // set it stays set, so the second scan below is not held.
        w.mScanMetaData.SetBeforeFileForTest([&](const std::function<bool()>& stopRequested) {
            while (!stop && !stopRequested())
                QThread::msleep(2);
        });
        // The file does not exist, which is enough for checking the request. The list is still
        // handed over at the end.
        w.InFilesListInsertRows({mFiles.filePath(QStringLiteral("none.wav"))});
        w.CreateMetaTagEditorList();
        const TScanMetaData::TParams& request = w.mScanMetaData.GetParams();
        QCOMPARE(request.M4AExeName, QStringLiteral("/usr/bin/ffmpeg"));
        QCOMPARE(request.M4AParams, QStringLiteral(" -i %inputfile% %metadataartworkfilef%"));
        // The budget is handed to the scan in bytes, already worked out from the percentage and
        // the memory size.
        QCOMPARE(request.MetaArtworkRAMCache_bytes, budget);
        QCOMPARE(request.CachePath, w.GetCachPath());
        QVERIFY(request.CachePath != w.mSettings.CacheDir);
        QCOMPARE(w.mpLabel->text(), QStringLiteral("Scan metadata..."));
        stop = true;
        // With no extension entries left there is no "m4a" entry to find, so both program and
        // parameters of the next request must be empty.
        w.mAddExtensionsIn.clear();
        w.CreateMetaTagEditorList();
        QCOMPARE(w.mScanMetaData.GetParams().M4AExeName, QString());
        QCOMPARE(w.mScanMetaData.GetParams().M4AParams, QString());
        QVERIFY(WaitHandOver(w));
    }

    // A cache setting that names a file: no folder, no scan; that is said,
    // and the editor page is usable.
    void refusedScan()
    {
        MainWindow& w = *mWindow;
        const QString before = w.mSettings.CacheDir;
        const QString file = mFiles.filePath(QStringLiteral("not-a-folder"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The path is taken by an existing file, so no folder can be created under that name.
        w.mSettings.CacheDir = file;
        w.InFilesListInsertRows({mFiles.filePath(QStringLiteral("any.wav"))});
        w.CreateMetaTagEditorList();
        // Put back right after the call, so that the later GetCachPath works with the usable
        // setting again.
        w.mSettings.CacheDir = before;
        // No wait is needed here: the refusal is complete, with texts, tab and log line, when
        // CreateMetaTagEditorList returns.
        QVERIFY(!w.mScanMetaData.isRunning());
        QCOMPARE(w.mpLabel->text(), QStringLiteral("Scan metadata failed"));
        QCOMPARE(w.mpLabel->toolTip(), QStringLiteral("Scan metadata failed"));
        QCOMPARE(w.ui->ProgressDescLb->text(), QStringLiteral("Scan metadata failed"));
        QVERIFY(w.ui->MetaEdTab->isEnabled());
        QCOMPARE(Logged(w, QStringLiteral("Scan metadata failed")), 1);
        // The folder can be had again.
        QVERIFY(!w.GetCachPath().isEmpty());
    }

    // A tag removed outside and the list rescanned: its cell is emptied.
    void removedTagEmptiesCell()
    {
        MainWindow& w = *mWindow;
        const QString path = mFiles.filePath(QStringLiteral("removed.wav"));
        JUDGE_VERIFY(Tone(path, 44100, 2, 0.1, QStringLiteral("pcm_s16le"), QStringLiteral("wav")));
        JUDGE_VERIFY(judges::RunPythonScript(kJudge, {QStringLiteral("tag"), path, QStringLiteral("TIT2=Stays"),
                                                      QStringLiteral("TALB=Goes")}));
        w.InFilesListInsertRows({path});
        w.CreateMetaTagEditorList();
        QVERIFY(WaitHandOver(w));
        QCOMPARE(Cell(w, 0, 2), QStringLiteral("Goes"));
        // mutagen removes the album frame directly in the file, so the window learns of it through
        // the rescan alone.
        JUDGE_VERIFY(judges::RunPython(QStringLiteral("import mutagen.wave, sys\n"
                                                      "f = mutagen.wave.WAVE(sys.argv[1])\n"
                                                      "f.tags.delall('TALB')\n"
                                                      "f.save()"),
                                       {path}));
        // The rows are not rebuilt, so the cell still holds "Goes" from the first scan. It becomes
        // empty only if the scan writes empty values as well.
        w.CreateMetaTagEditorList();
        // The finished text of the first scan may still stand, but the rebuild has disabled the
        // tab, so this wait does not end on the old state.
        QVERIFY(WaitHandOver(w));
        QCOMPARE(Cell(w, 0, 1), QStringLiteral("Stays"));
        QCOMPARE(Cell(w, 0, 2), QString());
        QCOMPARE(CellTip(w, 0, 2), QString());
    }

    // Beyond the rows or beyond the models: false, nothing written.
    void rowOutOfRange()
    {
        MainWindow& w = *mWindow;
        // Inserting rows also makes one unscanned model per row, which the steps below rely on. No
        // scan is started.
        w.InFilesListInsertRows({mFiles.filePath(QStringLiteral("a.wav")), mFiles.filePath(QStringLiteral("b.wav"))});
        // A text placed by hand in row 1 reveals a write by a call that should have been refused.
        // The table takes ownership of the item.
        w.ui->InFilesList->setItem(1, 3, new QTableWidgetItem(QStringLiteral("kept")));
        QVERIFY(!w.SetInFileTableRowByMetadata(2));
        // Leaves two rows but one model, so row 1 exists in the table and has no model behind it.
        w.mMetaTagEditors.removeLast();
        QVERIFY(!w.SetInFileTableRowByMetadata(1));
        QCOMPARE(Cell(w, 1, 3), QStringLiteral("kept"));
        // Row 0 still has both a row and a model, so it is accepted even though the model was
        // never scanned.
        QVERIFY(w.SetInFileTableRowByMetadata(0));
        QVERIFY(!w.CreateMetaTagForFile(1));
        QVERIFY(!w.CreateMetaTagForFile(-1));
    }

    // With UTF-8 and 300 x 300 set, a model bound by the rebuild and one
    // bound on demand save UTF-8 text and a picture within 300 x 300.
    void boundModelsTakeTheSettings_data()
    {
        QTest::addColumn<bool>("onDemand");
        QTest::newRow("rebuild") << false;
        QTest::newRow("on demand") << true;
    }
    void boundModelsTakeTheSettings()
    {
        QFETCH(bool, onDemand);
        MainWindow& w = *mWindow;
        // 3 is the ID3 text encoding number for UTF-8, the same number mutagen reports for the
        // saved frame below.
        w.mSettings.MetadataTextEncoding = 3;
        w.mSettings.MtDataArtworkMaxWidth = 300;
        w.mSettings.MtDataArtworkMaxHeight = 300;
        // A file for each case, so that neither starts from tags saved by the other.
        const QString path = mFiles.filePath(onDemand ? QStringLiteral("demand.wav") : QStringLiteral("rebuild.wav"));
        JUDGE_VERIFY(Tone(path, 44100, 2, 0.1, QStringLiteral("pcm_s16le"), QStringLiteral("wav")));
        w.InFilesListInsertRows({path});
        w.CreateMetaTagEditorList();
        QVERIFY(WaitHandOver(w));
        if (onDemand) {
            // Replaces the scanned model by an unbound one, so the settings can reach it only
            // through CreateMetaTagForFile.
            w.mMetaTagEditors[0] = TMetaTagEditor();
            QVERIFY(w.CreateMetaTagForFile(0));
            QVERIFY(w.mMetaTagEditors[0].IsTagsRead());
            // Binding on demand must fill the saved list for the row too, not just the model being
            // edited.
            QVERIFY(w.mMetaTagEditorsSaved[0].IsCreated());
            QVERIFY(w.CreateMetaTagForFile(0));   // bound: as it was
        }
        TMetaTagEditor& model = w.mMetaTagEditors[0];
        QCOMPARE(int(model.GetParams().MetadataTextEncoding), 3);
        // The name has letters outside Latin-1, so it survives only in a Unicode encoding; the
        // encoding number read back then tells which one was used.
        QVERIFY(model.SetTrackName(QStringLiteral("Żółw")));
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        model.SetPixmap(&picture, QStringLiteral("PNG"), 3, QString());
        QVERIFY(model.SaveMetadata());
        // Prints encoding number, title and picture size in bytes, and writes the picture data to
        // a file of its own for identify to measure.
        const judges::TRun read = judges::RunPython(
            QStringLiteral("import mutagen.wave, sys, io\n"
                           "f = mutagen.wave.WAVE(sys.argv[1])\n"
                           "t = f.tags.getall('TIT2')[0]\n"
                           "a = f.tags.getall('APIC')[0]\n"
                           "print(int(t.encoding), t.text[0], len(a.data))\n"
                           "open(sys.argv[2], 'wb').write(a.data)"),
            {path, path + QStringLiteral(".pic")});
        JUDGE_VERIFY(read);
        // The first two words are compared, encoding and title. The third, the picture's length in
        // bytes, depends on its compression and is left out.
        QCOMPARE(read.Text().section(QLatin1Char(' '), 0, 1), QStringLiteral("3 Żółw"));
        const judges::TRun size = judges::Run(QStringLiteral("identify"),
                                              {QStringLiteral("-format"), QStringLiteral("%w %h"),
                                               path + QStringLiteral(".pic")});
        JUDGE_VERIFY(size);
        // 300 / 800 = 0.375 is the smaller factor, and 600 x 0.375 = 225, so the proportions are
        // kept.
        QCOMPARE(size.Text(), QStringLiteral("300 225"));
    }

private:
    // Runs the event loop until the scan's models are handed over.
    static bool WaitHandOver(MainWindow& w)
    {
        // Both conditions are needed. The tab is also enabled after a refused or stopped scan, and
        // the finished text can remain from an earlier one. Returns false after 30 seconds without
        // a hand-over.
        return QTest::qWaitFor(
            [&w] {
                return w.ui->MetaEdTab->isEnabled()
                       && w.ui->ProgressDescLb->text() == QStringLiteral("Scan metadata finished");
            },
            30000);
    }
    // How many buffered log lines hold `part`.
    static int Logged(MainWindow& w, const QString& part)
    {
        // Held for the whole count, so the buffer cannot change under the loop when another thread
        // logs under the same mutex.
        QMutexLocker lock(&w.mLogMutex);
        int n = 0;
        // as_const keeps the loop from detaching the shared list. A line counts once, even if it
        // holds the text twice.
        for (const QString& line : std::as_const(w.mLogBuffer))
            n += line.contains(part) ? 1 : 0;
        return n;
    }

    std::unique_ptr<MainWindow> mWindow;
    // Lives as long as the test object and is deleted with its files. Tests share it, so a new
    // test should pick file names of its own.
    QTemporaryDir mFiles;
    // Taken when the test object is constructed, before a test replaces the function, so cleanup
    // always has the real one to restore.
    qint64 (*mRealRAMSize)() = MainWindow::sRAMSize;
};

TARNWELL_GUI_TEST_MAIN(TstAppMetadataWindow)
#include "tst_app_metadata_window.moc"
