// The metadata editor page of the window: the name fields while the user
// edits, carrying the left row's choices to all rows, showing and storing a
// row, the row switch, Save (judged by mutagen, metaflac and ffprobe, the
// audio by ffmpeg's MD5) with its refusals and failures, Cancel, and the
// question about unsaved edits before the input list changes. Files are
// made by ffmpeg (the DSF by the containers' writer) and tagged by mutagen
// and metaflac in the test's folder.

#include "app/window/mainwindow.h"
#include "containers/tdsffilework.h"
#include "guitest.h"
#include "judges.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace {

const QString kJudge = QStringLiteral("tests/app/metadata/judge_editor.py");

// A 0.2 s tone in the container the suffix names.
bool MakeAudio(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dsf")) {
        TDSFFileWork w;
        TAudioFileWork::TParams params;
        params.FileName = path;
        if (!w.Create(&params, nullptr) || !w.OpenFile(true, false, nullptr))
            return false;
        w.SetChannels(2);
        w.SetSampleRate(2822400);
        if (!w.SaveAllChunksNoData(nullptr))
            return false;
        std::vector<double> zeros(28224, 0.0);
        double* rows[2] = {zeros.data(), zeros.data()};
        w.WriteData(rows, 2, static_cast<unsigned>(zeros.size()), nullptr);
        return w.CloseFile();
    }
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.2"};
    if (suffix == QLatin1String("rf64"))
        args << "-f" << "wav" << "-rf64" << "always";
    else if (suffix == QLatin1String("aif") || suffix == QLatin1String("aiff"))
        args << "-f" << "aiff";
    else if (suffix == QLatin1String("flac"))
        args << "-f" << "flac";
    else
        args << "-f" << "wav" << "-bitexact";
    return judges::Run("ffmpeg", args << path).Ok();
}

judges::TRun Tag(const QString& path, const QStringList& items)
{
    return judges::RunPythonScript(kJudge, QStringList{"tag", path} + items);
}

QJsonObject ReadTags(const QString& path)
{
    const judges::TRun run = judges::RunPythonScript(kJudge, {"read", path});
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    return QJsonDocument::fromJson(run.Out).object();
}

// The year as mutagen reads it: ID3v2.4 readers see TYER as TDRC.
QString JudgedYear(const QJsonObject& tags)
{
    return tags.contains("TYER") ? tags.value("TYER").toString() : tags.value("TDRC").toString();
}

// The picture types of mutagen's reading, in file order.
QList<int> JudgedPictureTypes(const QJsonObject& tags)
{
    QList<int> types;
    for (const QJsonValue& v : tags.value("APIC").toArray())
        types.append(v.toArray().at(0).toInt());
    std::sort(types.begin(), types.end());
    return types;
}

// metaflac's Vorbis comments, NAME=value, one a line.
QStringList FlacTags(const QString& path)
{
    return QString::fromUtf8(judges::Run("metaflac", {"--export-tags-to=-", path}).Out)
        .split('\n', Qt::SkipEmptyParts);
}

QList<int> FlacPictureTypes(const QString& path)
{
    QList<int> types;
    const QString list = QString::fromUtf8(judges::Run("metaflac", {"--list", "--block-type=PICTURE", path}).Out);
    for (const QString& line : list.split('\n')) {
        const QString t = line.trimmed();
        // The block's own "type: 6 (PICTURE)" line comes first.
        if (t.startsWith("type: ") && !t.endsWith("(PICTURE)"))
            types.append(t.mid(6).section(' ', 0, 0).toInt());
    }
    std::sort(types.begin(), types.end());
    return types;
}

QImage Picture(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray FileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
}

QList<int> ModelPictureTypes(const TMetaTagEditor& model)
{
    QList<int> types;
    for (const TAudioFileWork::TId3FrameDecoded& f : model.Frames())
        if (f.Id == QLatin1String("APIC"))
            types.append(f.PictureType);
    std::sort(types.begin(), types.end());
    return types;
}

} // namespace

class TstAppMetadataEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> mWindow;
    std::unique_ptr<QTemporaryDir> mDir;

    QString Path(const QString& name) const { return mDir->filePath(name); }

    // A fresh file in the test's folder, tagged through mutagen (WAV, AIFF,
    // DSF) or metaflac (FLAC, items as NAME=value).
    QString Make(const QString& name, const QStringList& tags = {})
    {
        const QString path = Path(name);
        if (!MakeAudio(path)) {
            qWarning("no audio made for %s", qPrintable(name));
            return path;
        }
        if (tags.isEmpty())
            return path;
        if (path.endsWith(".flac")) {
            QStringList args;
            for (const QString& t : tags)
                args << "--set-tag=" + t;
            const judges::TRun run = judges::Run("metaflac", args << path);
            if (!run)
                qWarning("%s", qPrintable(run.Failure()));
        } else {
            const judges::TRun run = Tag(path, tags);
            if (!run)
                qWarning("%s", qPrintable(run.Failure()));
        }
        return path;
    }

    // The files as input rows, the editor page open (row 0 shown).
    void Open(const QStringList& paths)
    {
        MainWindow& w = *mWindow;
        w.ui->RightTab->setCurrentIndex(0);
        w.InFilesListClear();
        w.InFilesListInsertRows(paths);
        // As the metadata scan hands them over: every model read.
        for (TMetaTagEditor& model : w.mMetaTagEditors)
            model.ReadFile();
        w.mMetaTagEditorsSaved = w.mMetaTagEditors;
        w.ui->RightTab->setCurrentIndex(1);
    }
    QString PictureFile(const QString& name, QColor colour)
    {
        const QString path = Path(name);
        Picture(colour).save(path, "PNG");
        return path;
    }
    void Show(int row) { mWindow->ui->InFilesList->selectRow(row); }
    TMetaTagEditor& Model(int row) { return mWindow->mMetaTagEditors[row]; }
    QString Log() const { return mWindow->mLogBuffer.join(QString()); }

private slots:
    void initTestCase()
    {
        QVERIFY(!OpenWindowTestLog().isEmpty());
        JUDGES_REQUIRE("ffmpeg", "ffprobe", "metaflac", judges::Python());
    }
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        mWindow = NewTestWindow();
    }
    void cleanup()
    {
        mWindow.reset();
        mDir.reset();
    }

    // ---- the name fields while the shown row is edited ----

    void asFileNameAfterTrkName()
    {
        MainWindow& w = *mWindow;
        Open({Make("03 - Song.wav", {"TIT2=Song", "TRCK=3"})});
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("03 - Song.wav"));
        QCOMPARE(w.ui->MtEdTrackNumEd->text(), QString("3"));
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(1);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("03 - Song.wav"));
        w.ui->MtEdTrackSourceCmb->setCurrentIndex(1);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("03 - Song"));
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("03 - 03 - Song.wav"));
        QCOMPARE(w.ui->MtEdFileNameSourceCmb->currentText(), w.mFileNameCustomText);
        QCOMPARE(w.ui->MtEdTrackSourceCmb->currentIndex(), 1);
        // Choosing "Trk#-name" again sets the track source back.
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(2);
        QCOMPARE(w.ui->MtEdTrackSourceCmb->currentText(), w.mTrackCustomText);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("03 - 03 - Song.wav"));
    }

    void typedFileName()
    {
        MainWindow& w = *mWindow;
        Open({Make("a.wav", {"TIT2=Song"})});
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(1);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("Song.wav"));
        w.ui->MtEdFileNameCmb->setEditText("noext");
        QCOMPARE(w.ui->MtEdFileNameSourceCmb->currentIndex(), 0);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Song"));
        w.ui->MtEdTrackSourceCmb->setCurrentIndex(1);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("noext"));
        w.ui->MtEdFileNameCmb->setEditText("Other.take.wav");
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Other.take"));
    }

    void numberAndTitleDerive_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("afterNumber");
        QTest::addColumn<QString>("afterTitle");
        QTest::newRow("Custom") << 0 << "a.wav" << "a.wav";
        QTest::newRow("Trk#-name") << 1 << "07 - Song.wav" << "07 - AC-DC.wav";
        QTest::newRow("All trk#-name") << 2 << "07 - Song.wav" << "07 - AC-DC.wav";
    }
    void numberAndTitleDerive()
    {
        QFETCH(int, source);
        QFETCH(QString, afterNumber);
        QFETCH(QString, afterTitle);
        MainWindow& w = *mWindow;
        Open({Make("a.wav", {"TIT2=Song"})});
        {
            const QSignalBlocker quiet(w.ui->MtEdFileNameSourceCmb);
            w.ui->MtEdFileNameSourceCmb->setCurrentIndex(source);
        }
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("a.wav"));
        w.ui->MtEdTrackNumEd->setText("7");
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), afterNumber);
        w.ui->MtEdTrackCmb->setEditText("AC/DC");
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), afterTitle);
        QCOMPARE(w.ui->MtEdFileNameSourceCmb->currentIndex(), source);
    }

    // Showing a row runs no handler: a stored "Trk#-name" with a number
    // and a title leaves the file name as the model has it.
    void fillingRunsNoHandler()
    {
        MainWindow& w = *mWindow;
        const QString a = Make("x.wav", {"TIT2=Intro", "TRCK=3"});
        const QString b = Make("y.wav", {"TIT2=Other", "TRCK=4"});
        Open({a, b});
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(1);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("03 - Intro.wav"));
        w.ui->MtEdFileNameCmb->setEditText("x.wav");   // typed back: "Custom"
        Show(1);
        Model(0).SetFileNameAssign(1);
        Model(1).SetFileNameAssign(1);
        w.mMetaEditRow = 0;
        w.MetadataToInterface(0);
        QCOMPARE(w.ui->MtEdFileNameSourceCmb->currentIndex(), 1);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("x.wav"));
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Intro"));
        QCOMPARE(w.ui->MtEdTrackNumEd->text(), QString("3"));
        // Each handler is connected once again: one edit derives once.
        w.ui->MtEdTrackNumEd->setText("5");
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("05 - Intro.wav"));
    }

    // ---- carrying the left row's choices ----

    void carryToAllRows()
    {
        MainWindow& w = *mWindow;
        const QString green = PictureFile("green.png", Qt::green);
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << Make(QString("w%1.wav").arg(i),
                          QStringList{QString("TIT2=Title %1").arg(i), QString("TRCK=%1").arg(i + 1),
                           QString("TCOP=Copy %1").arg(i), "TALB=Old album", "TPE1=Old artist"}
                              + (i == 2 ? QStringList{"APIC5=" + green} : QStringList{}));
        paths << Make("f4.flac", {"TITLE=Title 4", "TRACKNUMBER=5", "ALBUM=Old album"});
        Open(paths);
        QCOMPARE(ModelPictureTypes(Model(2)), QList<int>{5});

        // Row 0: every value "For all", two pictures, names from the numbers.
        const QImage red = Picture(Qt::red), blue = Picture(Qt::blue);
        Model(0).SetPixmap(&red, "PNG", 3, QString());
        Model(0).SetPixmap(&blue, "PNG", 4, QString());
        w.ui->MtEdAlbumCmb->setEditText("X");
        w.ui->MtEdYearCmb->setEditText("2001");
        w.ui->MtEdArtistCmb->setEditText("Björk 日本");
        w.ui->MtEdAlbumArtistCmb->setEditText("Various");
        w.ui->MtEdGenreCmb->setEditText("Rock");
        w.ui->MtEdComposerCmb->setEditText("Bach");
        for (QComboBox* c : {w.ui->MtEdAlbumSourceCmb, w.ui->MtEdArtistSourceCmb, w.ui->MtEdAlbumArtistSourceCmb,
                             w.ui->MtEdGenreSourceCmb, w.ui->MtEdComposerSourceCmb, w.ui->MtEdArtworkSourceCmb})
            c->setCurrentIndex(1);
        QVERIFY(w.mMetaArtworkChanged);
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(2);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("01 - Title 0.wav"));
        Show(1);
        QVERIFY(!w.mMetaArtworkChanged);
        for (int i = 1; i < 5; ++i) {
            const TMetaTagEditor& m = Model(i);
            QCOMPARE(m.GetAlbum(), QString("X"));
            QCOMPARE(m.GetYear(), QString("2001"));
            QCOMPARE(m.GetAlbumAssign(), 1);
            QCOMPARE(m.GetArtist(), QString("Björk 日本"));
            QCOMPARE(m.GetArtistAssign(), 1);
            QCOMPARE(m.GetAlbumArtist(), QString("Various"));
            QCOMPARE(m.GetGenre(), QString("Rock"));
            QCOMPARE(m.GetComposer(), QString("Bach"));
            QCOMPARE(m.GetComposerAssign(), 1);
            QCOMPARE(m.GetFileNameAssign(), 2);
            QCOMPARE(ModelPictureTypes(m), (QList<int>{3, 4}));
        }
        QCOMPARE(Model(2).GetFileName(), QString("03 - Title 2.wav"));
        QCOMPARE(Model(4).GetFileName(), QString("05 - Title 4.flac"));
        // The shown row 1 shows what it got.
        QCOMPARE(w.ui->MtEdAlbumCmb->currentText(), QString("X"));
        QCOMPARE(w.ui->MtEdAlbumSourceCmb->currentIndex(), 1);

        // Row 1: "Custom" everywhere; other rows keep their texts. A picture
        // changed while the flag is off is not carried.
        w.ui->MtEdAlbumCmb->setEditText("Y");
        w.ui->MtEdArtistCmb->setEditText("Solo");
        for (QComboBox* c : {w.ui->MtEdAlbumSourceCmb, w.ui->MtEdArtistSourceCmb, w.ui->MtEdAlbumArtistSourceCmb,
                             w.ui->MtEdGenreSourceCmb, w.ui->MtEdComposerSourceCmb})
            c->setCurrentIndex(0);
        const QImage grey = Picture(Qt::gray);
        Model(1).SetPixmap(&grey, "PNG", 7, QString());
        w.mMetaArtworkChanged = false;
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(0);
        Show(2);
        for (int i : {0, 2, 3, 4}) {
            const TMetaTagEditor& m = Model(i);
            QCOMPARE(m.GetAlbum(), QString("X"));
            QCOMPARE(m.GetAlbumAssign(), 0);
            QCOMPARE(m.GetArtist(), QString("Björk 日本"));
            QCOMPARE(m.GetArtistAssign(), 0);
            QCOMPARE(m.GetAlbumArtistAssign(), 0);
            QCOMPARE(m.GetGenreAssign(), 0);
            QCOMPARE(m.GetComposerAssign(), 0);
            QCOMPARE(ModelPictureTypes(m), (QList<int>{3, 4}));
        }
        QCOMPARE(Model(1).GetAlbum(), QString("Y"));
        QCOMPARE(ModelPictureTypes(Model(1)), (QList<int>{3, 4, 7}));

        // Row 2: its pictures for all, with the flag set; titles from the
        // file names.
        Model(2).SetPixmap(&grey, "PNG", 3, QString());
        w.ui->MtEdArtworkSourceCmb->setCurrentIndex(1);
        w.mMetaArtworkChanged = true;
        w.ui->MtEdTrackSourceCmb->setCurrentIndex(2);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("03 - Title 2"));
        Show(3);
        for (int i : {0, 1, 3, 4}) {
            QCOMPARE(ModelPictureTypes(Model(i)), (QList<int>{3, 4}));
            QImage shown;
            QString format;
            QVERIFY(Model(i).GetPixmap(shown, format, 3));
            QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::gray));
            QCOMPARE(Model(i).GetTrackNameAssign(), 2);
        }
        QCOMPARE(Model(0).GetTrackName(), QString("01 - Title 0"));
        QCOMPARE(Model(4).GetTrackName(), QString("05 - Title 4"));

        // Every model saved on its own: the judges read what was carried.
        for (int i = 0; i < 5; ++i)
            QVERIFY2(Model(i).SaveMetadata(), qPrintable(QString::number(i)));
        const QStringList names = QDir(mDir->path()).entryList({"*.wav", "*.flac"}, QDir::Files, QDir::Name);
        QCOMPARE(names, (QStringList{"01 - Title 0.wav", "02 - Title 1.wav", "03 - Title 2.wav",
                                     "04 - Title 3.wav", "05 - Title 4.flac"}));
        for (int i = 0; i < 4; ++i) {
            const QJsonObject tags = ReadTags(Path(names[i]));
            QCOMPARE(tags.value("TALB").toString(), i == 1 ? QString("Y") : QString("X"));
            QCOMPARE(JudgedYear(tags), QString("2001"));
            QCOMPARE(tags.value("TPE1").toString(), i == 1 ? QString("Solo") : QString("Björk 日本"));
            QCOMPARE(tags.value("TPE2").toString(), QString("Various"));
            QCOMPARE(tags.value("TCON").toString(), QString("Rock"));
            QCOMPARE(tags.value("TCOM").toString(), QString("Bach"));
            QCOMPARE(tags.value("TCOP").toString(), QString("Copy %1").arg(i));
            // Rows left store "n/" (no total typed).
            QCOMPARE(tags.value("TRCK").toString(), QString::number(i + 1) + (i < 3 ? "/" : ""));
            QCOMPARE(JudgedPictureTypes(tags), (QList<int>{3, 4}));
        }
        QCOMPARE(ReadTags(Path(names[2])).value("TIT2").toString(), QString("03 - Title 2"));
        const QStringList flac = FlacTags(Path(names[4]));
        for (const QString& expected : {"ALBUM=X", "ARTIST=Björk 日本", "GENRE=Rock", "TITLE=05 - Title 4"})
            QVERIFY2(flac.contains(expected), qPrintable(flac.join('\n')));
        QCOMPARE(FlacPictureTypes(Path(names[4])), (QList<int>{3, 4}));
    }

    // Rows outside the list change nothing.
    void outsideRows()
    {
        MainWindow& w = *mWindow;
        Open({Make("a.wav", {"TALB=A", "TRCK=1", "TIT2=T"}), Make("b.wav", {"TALB=B"})});
        w.ui->MtEdAlbumSourceCmb->setCurrentIndex(1);
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(2);
        w.mMetaArtworkChanged = true;
        const QList<TMetaTagEditor> before = w.mMetaTagEditors;
        for (int row : {-1, 2}) {
            w.SetAllAsCurrent(row);
            w.MtEdFileNameSourceCmbApplyToAllFiles(row);
            w.MtEdMtEdTrackSourceCmbApplyToAllFiles(row);
            w.MtEdMtEdArtworkCmbApplyToAllFiles(row);
            w.FileName_AsTrack_Num_NameOther(row);
            w.TrackName_AsFile_NameOther(row);
        }
        QVERIFY(w.mMetaArtworkChanged);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(Model(i).GetAlbum(), before[i].GetAlbum());
            QCOMPARE(Model(i).GetAlbumAssign(), before[i].GetAlbumAssign());
            QCOMPARE(Model(i).GetFileName(), before[i].GetFileName());
            QCOMPARE(Model(i).GetFileNameAssign(), before[i].GetFileNameAssign());
        }
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppMetadataEditor)
#include "tst_app_metadata_editor.moc"
