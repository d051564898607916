// The metadata editor as a person sees it, under Xvfb: a FLAC file whose
// track and disc counts are comments of their own (TRACKTOTAL, DISCTOTAL,
// as the conversion writes them) shows number and count in both rows of
// fields; a count typed and one cleared are saved as such (judged by
// metaflac and mutagen). With the clipping and contrast checks.

#include "app/window/mainwindow.h"
#include "guitest.h"
#include "judges.h"
#include "textwidgetchecks.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// metaflac's Vorbis comments, NAME=value, one a line.
QStringList FlacTags(const QString& path)
{
    const judges::TRun run = judges::Run(QStringLiteral("metaflac"), {QStringLiteral("--export-tags-to=-"), path});
    if (!run)
        return {run.Failure()};
    return QString::fromUtf8(run.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// mutagen's comments, NAME=value with the name in upper case.
QStringList MutagenTags(const QString& path)
{
    const judges::TRun run = judges::RunPythonScript(QStringLiteral("tests/containers/judge_flactags.py"), {path});
    if (!run)
        return {run.Failure()};
    QStringList out;
    const QJsonArray comments = QJsonDocument::fromJson(run.Out).object().value(QStringLiteral("comments")).toArray();
    for (const QJsonValue& pair : comments)
        out << pair.toArray().at(0).toString().toUpper() + QLatin1Char('=') + pair.toArray().at(1).toString();
    return out;
}

void Settle()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TstAppMetadataEditorScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!OpenWindowTestLog().isEmpty());
        JUDGES_REQUIRE("ffmpeg", "metaflac", judges::Python());
    }

    void flacTrackAndDiscCounts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("03 - Harbour Lights.flac"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("sine=frequency=440:sample_rate=44100:duration=0.2"), path}));
        QStringList args;
        for (const char* tag : {"TITLE=Harbour Lights", "ARTIST=The Tarn Quartet", "ALBUM=Evening Tide",
                                "DATE=2019", "GENRE=Jazz", "TRACKNUMBER=3", "TRACKTOTAL=12", "DISCNUMBER=1",
                                "DISCTOTAL=2", "REPLAYGAIN_TRACK_GAIN=-3.20 dB"})
            args << QStringLiteral("--set-tag=") + QString::fromUtf8(tag);
        JUDGE_VERIFY(judges::Run(QStringLiteral("metaflac"), args << path));

        std::unique_ptr<MainWindow> window = NewTestWindow();
        MainWindow& w = *window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(!w.mFirstShowPending);
        w.ui->RightTab->setCurrentIndex(0);
        w.InFilesListInsertRows({path});
        QCOMPARE(w.mMetaTagEditors.size(), 1);
        // As the metadata scan hands the row over.
        QVERIFY(w.mMetaTagEditors[0].ReadFile());
        w.mMetaTagEditorsSaved = w.mMetaTagEditors;
        w.ui->RightTab->setCurrentIndex(1);
        w.ui->InFilesList->selectRow(0);
        Settle();
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QStringLiteral("Harbour Lights"));
        QCOMPARE(w.ui->MtEdTrackNumEd->text(), QStringLiteral("3"));
        QCOMPARE(w.ui->MtEdTrackCntEd->text(), QStringLiteral("12"));
        QCOMPARE(w.ui->MtEdDiskNumEd->text(), QStringLiteral("1"));
        QCOMPARE(w.ui->MtEdDiskCntEd->text(), QStringLiteral("2"));
        QVERIFY(!SaveScreenshot(&w, QStringLiteral("editor-flac-track-and-disc-counts")).isEmpty());
        QStringList failures;
        TTextCheckOptions options;
        options.fields = true;
        QVERIFY(CheckTextWidgets(&w, &failures, options) > 10);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

        // A count typed, the other cleared: no stale count stays beside them.
        w.ui->MtEdTrackCntEd->setText(QStringLiteral("13"));
        w.ui->MtEdDiskCntEd->clear();
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Yes, QStringLiteral("save metadata"));
            w.on_MtEdSaveBt_pressed();
            QVERIFY(answerer.Done());
        }
        const QStringList numbering{QStringLiteral("TRACKNUMBER=3"), QStringLiteral("TRACKTOTAL=13"),
                                    QStringLiteral("DISCNUMBER=1")};
        for (const QStringList& tags : {FlacTags(path), MutagenTags(path)}) {
            QStringList found;
            for (const QString& t : tags)
                if (t.startsWith(QLatin1String("TRACK")) || t.startsWith(QLatin1String("DISC"))
                    || t.startsWith(QLatin1String("TOTAL")))
                    found << t;
            QCOMPARE(found, numbering);
            QVERIFY2(tags.contains(QStringLiteral("REPLAYGAIN_TRACK_GAIN=-3.20 dB")),
                     qPrintable(tags.join(QLatin1Char('\n'))));
        }
        // Read again, the row shows what was saved.
        QVERIFY(w.mMetaTagEditors[0].ReadFile());
        QCOMPARE(w.mMetaTagEditors[0].GetTracks(), 13);
        QCOMPARE(w.mMetaTagEditors[0].GetDisk(), 1);
        QCOMPARE(w.mMetaTagEditors[0].GetDisks(), -1);
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppMetadataEditorScreens)
#include "tst_app_metadata_editorscreens.moc"
