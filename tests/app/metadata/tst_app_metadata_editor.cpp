// The metadata editor page of the window: the name fields while the user
// edits, carrying the left row's choices to all rows, showing and storing a
// row, the row switch, Save (judged by mutagen, metaflac and ffprobe, the
// audio by ffmpeg's MD5) with its refusals and failures, Cancel, and the
// question about unsaved edits before the input list changes (also for rows
// the metadata scan filled: cue sheets, SACD images, a simulated disc looked
// up through the fake CD metadata tool). Files are made by ffmpeg (the DSF
// by the containers' writer) and tagged by mutagen and metaflac in the
// test's folder.

#include "app/window/mainwindow.h"
#include "cddiscwriter.h"
#include "containers/tdsffilework.h"
#include "dsffixture.h"
#include "guitest.h"
#include "judges.h"
#include "platform/cd/cdvolumes.h"
#include "sacdimagewriter.h"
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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTableWidget>

#include <memory>
#include <vector>

namespace {

// Builds a fresh MainWindow and an empty folder for each test, fills the folder with small audio
// files and drives the window through its own widgets and slots. Make writes and tags a file, Open
// lists the files, reads their models and opens the editor page, and Show switches rows, which
// stores the row left and fills the panel from the row entered. The tests then compare three
// places that must agree: the panel's widgets, the TMetaTagEditor models in mMetaTagEditors, and
// the file as outside programs read it. Answers for modal boxes are queued before the call that
// opens them.
const QString kJudge = QStringLiteral("tests/app/metadata/judge_editor.py");

// A 0.2 s tone in the container the suffix names.
bool MakeAudio(const QString& path)
{
    // The suffix alone picks the format, in lower case, so "x.AIF" and "x.aif" give the same
    // container. A suffix with no branch of its own ends in the last one and holds WAV data under
    // that name, which is why noTagWriter runs ffmpeg itself for its MP3.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dsf"))
        return dsffixture::WriteConstant(path, 28224);
    // The -y lets ffmpeg replace an existing file instead of asking. Each branch below names the
    // format with -f, since a suffix such as .rf64 would not tell ffmpeg which one to write;
    // "-rf64 always" forces that header on a file far too small to need it.
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.2"};
    if (suffix == QLatin1String("rf64"))
        args << "-f" << "wav" << "-rf64" << "always";
    else if (suffix == QLatin1String("aif") || suffix == QLatin1String("aiff"))
        args << "-f" << "aiff";
    else if (suffix == QLatin1String("flac"))
        args << "-f" << "flac";
    else
        args << "-f" << "wav" << "-bitexact";
    // The path goes in last because ffmpeg applies the options before an output name to that
    // output.
    return judges::Run("ffmpeg", args << path).Ok();
}

// Items are NAME=value as the script takes them: "TIT2=Song" for a text frame, "COMM:Catalog
// Number=..." for a comment with a description, "APIC5=<png path>" for a picture of type 5. The
// run is returned unchecked, so the caller has to look at it.
judges::TRun Tag(const QString& path, const QStringList& items)
{
    return judges::RunPythonScript(kJudge, QStringList{"tag", path} + items);
}

// A failed run leaves only a warning here. Output that is not JSON gives an empty object, so the
// caller's comparison fails on an empty string next to the expected one.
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
    // TYER wins when a file has both frames; with neither, the result is an empty string.
    return tags.contains("TYER") ? tags.value("TYER").toString() : tags.value("TDRC").toString();
}

// The picture types of mutagen's reading, in file order.
QList<int> JudgedPictureTypes(const QJsonObject& tags)
{
    // Each APIC entry is an array with the type as its first element. The numbers are sorted
    // before they are returned, so pictures stored as 4, 3 give {3, 4} and the expected lists
    // don't depend on the order a writer chose.
    QList<int> types;
    for (const QJsonValue& v : tags.value("APIC").toArray())
        types.append(v.toArray().at(0).toInt());
    std::sort(types.begin(), types.end());
    return types;
}

// metaflac's Vorbis comments, NAME=value, one a line.
QStringList FlacTags(const QString& path)
{
    // Callers look for a whole line such as "TITLE=Saved", so a match proves the full value and
    // not just a part of it. A value with a line break in it would come out as two entries.
    return QString::fromUtf8(judges::Run("metaflac", {"--export-tags-to=-", path}).Out)
        .split('\n', Qt::SkipEmptyParts);
}

QList<int> FlacPictureTypes(const QString& path)
{
    QList<int> types;
    const QString list = QString::fromUtf8(judges::Run("metaflac", {"--list", "--block-type=PICTURE", path}).Out);
    for (const QString& line : list.split('\n')) {
        // For a front cover the line reads "type: 3 (Cover (front))": cutting the six characters
        // of "type: " and taking the text up to the next blank leaves "3". The block's own line is
        // told apart by its ending, as both lines start alike.
        const QString t = line.trimmed();
        // The block's own "type: 6 (PICTURE)" line comes first.
        if (t.startsWith("type: ") && !t.endsWith("(PICTURE)"))
            types.append(t.mid(6).section(' ', 0, 0).toInt());
    }
    std::sort(types.begin(), types.end());
    return types;
}

// One flat colour, so a single pixel is enough to tell which picture a model holds; PNG is
// lossless, so the colour survives being stored and read.
QImage Picture(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Covers the whole file, tags included, where judges::AudioMd5 is used for the sound alone. Equal
// hashes therefore mean that a refused or declined save wrote nothing at all. A file that can't be
// opened gives an empty array, which never equals a real digest.
QByteArray FileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
}

// Reads the frames in memory, not the file, and sorts them like JudgedPictureTypes and
// FlacPictureTypes, so the three can be held against the same expected list. A FLAC model lists
// its pictures as APIC frames too, which carryToAllRows relies on for row 4.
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

// The window and the folder are the only state the tests share, and both are replaced around every
// run. Slots ending in _data supply the rows for the slot of the same name; Qt runs init and
// cleanup around each of those rows as well.
class TstAppMetadataEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> mWindow;
    std::unique_ptr<QTemporaryDir> mDir;

    // Holds only between init and cleanup, as the folder object exists only then.
    QString Path(const QString& name) const { return mDir->filePath(name); }

    // A fresh file in the test's folder, tagged through mutagen (WAV, AIFF,
    // DSF) or metaflac (FLAC, items as NAME=value).
    QString Make(const QString& name, const QStringList& tags = {})
    {
        // The path comes back even when a step fails, with only a warning logged, so a broken
        // fixture shows up as a failed check later in the test. Without tags the file stays as
        // MakeAudio left it, which several tests use for a plain second row.
        const QString path = Path(name);
        if (!MakeAudio(path)) {
            qWarning("no audio made for %s", qPrintable(name));
            return path;
        }
        if (tags.isEmpty())
            return path;
        if (path.endsWith(".flac")) {
            // Every item becomes its own option, so "TITLE=Song" is passed as
            // "--set-tag=TITLE=Song", and the file name ends the command.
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
        // Page 0 is chosen first so that the step to page 1 at the end is a real change of page;
        // QTabWidget sends no signal when the index stays the same, and the panel would not be
        // filled for the new rows.
        MainWindow& w = *mWindow;
        w.ui->RightTab->setCurrentIndex(0);
        w.InFilesListClear();
        w.InFilesListInsertRows(paths);
        // As the metadata scan hands them over: every model read.
        for (TMetaTagEditor& model : w.mMetaTagEditors)
            model.ReadFile();
        // Copied after the reads and before the page opens, so this second list holds the tags as
        // the files have them, with no edit in it.
        w.mMetaTagEditorsSaved = w.mMetaTagEditors;
        w.ui->RightTab->setCurrentIndex(1);
    }
    QString PictureFile(const QString& name, QColor colour)
    {
        const QString path = Path(name);
        Picture(colour).save(path, "PNG");
        return path;
    }
    // Goes through the table's selection as a click would, so the window's own row switch runs:
    // with the editor page open, the row left is stored and its choices are carried to the others.
    // Selecting the row that is already current changes nothing.
    void Show(int row) { mWindow->ui->InFilesList->selectRow(row); }
    // The folder scan (if one ran) done, `rows` rows listed, and the
    // metadata scan started for them handed over.
    bool WaitScanned(int rows)
    {
        MainWindow& w = *mWindow;
        // Polls while events are processed, which the scans need to deliver their results, and
        // gives up with false after 30 seconds.
        return QTest::qWaitFor(
            [&w, rows] {
                // The row count alone would be met too early: rows can stand in the table before
                // their tags have arrived. Comparing the two scan numbers makes sure that the scan
                // handed over is the latest one started, not one for an earlier list.
                return !w.mDirScanActive && !w.mDirFileScaner.isRunning() && w.ui->InFilesList->rowCount() == rows
                       && w.mMetaTagEditors.size() == rows && w.mScanHandedOver == w.mScanNumber;
            },
            30000);
    }
    // A reference into the window's list: use it at once and fetch it again after anything that
    // replaces or resizes the list, or it dangles.
    TMetaTagEditor& Model(int row) { return mWindow->mMetaTagEditors[row]; }
    QString Log() const { return mWindow->mLogBuffer.join(QString()); }

private slots:
    void initTestCase()
    {
        // Runs once, before init makes the first window. The programs named below are the ones
        // that make the fixtures and read the results.
        QVERIFY(!OpenWindowTestLog().isEmpty());
        JUDGES_REQUIRE("ffmpeg", "ffprobe", "metaflac", judges::Python());
    }
    void init()
    {
        // Called for each test and each data row, so the five rows of save get five empty folders.
        // File names can be reused between tests, and a listing of the folder shows just what the
        // running test left there.
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        mWindow = NewTestWindow();
    }
    void cleanup()
    {
        // The window goes before the folder its models point into. Left to the destructor the
        // order would be the other way round, since members are destroyed in reverse order of
        // declaration.
        mWindow.reset();
        mDir.reset();
    }

    // ---- the name fields while the shown row is edited ----

    void asFileNameAfterTrkName()
    {
        // The file name can be built from the title and the title from the file name, and this
        // test follows what happens when both are asked for. Number 3 and "Song" give "03 -
        // Song.wav"; taking the title from that name makes it "03 - Song", and the name is then
        // built once more as "03 - 03 - Song.wav". The name's source must drop to custom at that
        // point, so that the two fields stop feeding each other.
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
        // The name stays the same here because number 3 and the title "03 - Song" already give it;
        // only the track source moves.
        QCOMPARE(w.ui->MtEdTrackSourceCmb->currentText(), w.mTrackCustomText);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("03 - 03 - Song.wav"));
    }

    void typedFileName()
    {
        // Without a track number the derived name is the title and the suffix, "Song.wav". Typing
        // a name turns its source to "Custom" (index 0) and leaves the title alone, until the
        // title is set to follow the file name.
        MainWindow& w = *mWindow;
        Open({Make("a.wav", {"TIT2=Song"})});
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(1);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("Song.wav"));
        w.ui->MtEdFileNameCmb->setEditText("noext");
        QCOMPARE(w.ui->MtEdFileNameSourceCmb->currentIndex(), 0);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Song"));
        w.ui->MtEdTrackSourceCmb->setCurrentIndex(1);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("noext"));
        // The title now follows each change of the name. Only the last suffix is cut, so
        // "Other.take.wav" gives "Other.take", and the earlier "noext", having no dot, was taken
        // whole.
        w.ui->MtEdFileNameCmb->setEditText("Other.take.wav");
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Other.take"));
    }

    void numberAndTitleDerive_data()
    {
        // The source is the combo's index. With 1 or 2, number 7 is padded to two digits and put
        // before the title, and the slash in "AC/DC" becomes a hyphen, as a slash can't be part of
        // a file name. With 0 neither edit touches the name.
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
            // Signals are held back so that only the index changes. Otherwise choosing index 1
            // would build "Song.wav" at once, and the test could not show that it is the number
            // typed next that sets off the naming.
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
        // Puts back the name the file really has, so row 0 is stored with a name that differs from
        // what its number and title would give. Only then can the check below tell a plain fill
        // from a fresh naming.
        w.ui->MtEdFileNameCmb->setEditText("x.wav");   // typed back: "Custom"
        Show(1);
        Model(0).SetFileNameAssign(1);
        Model(1).SetFileNameAssign(1);
        // The row is set by hand and the fill called directly, so that filling is tested alone; a
        // switch through the table would also store row 1 and carry its choices. Had a handler run
        // during the fill, the name would read "03 - Intro.wav" instead of "x.wav".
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
        // Both pictures are put into the model directly; choosing "For all" for the artwork
        // further down is what marks them to be carried.
        Model(0).SetPixmap(&red, "PNG", 3, QString());
        Model(0).SetPixmap(&blue, "PNG", 4, QString());
        w.ui->MtEdAlbumCmb->setEditText("X");
        // The year has no source combo of its own among those set below. It travels with the
        // album's choice, as the loop over the other rows checks.
        w.ui->MtEdYearCmb->setEditText("2001");
        w.ui->MtEdArtistCmb->setEditText("Björk 日本");
        w.ui->MtEdAlbumArtistCmb->setEditText("Various");
        w.ui->MtEdGenreCmb->setEditText("Rock");
        w.ui->MtEdComposerCmb->setEditText("Bach");
        for (QComboBox* c : {w.ui->MtEdAlbumSourceCmb, w.ui->MtEdArtistSourceCmb, w.ui->MtEdAlbumArtistSourceCmb,
                             w.ui->MtEdGenreSourceCmb, w.ui->MtEdComposerSourceCmb, w.ui->MtEdArtworkSourceCmb})
            c->setCurrentIndex(1);
        QVERIFY(w.mMetaArtworkChanged);
        // Index 2 names the files in every row, each from its own number and title: row 2 with
        // number 3 gets "03 - Title 2.wav", and the FLAC row keeps its own suffix.
        w.ui->MtEdFileNameSourceCmb->setCurrentIndex(2);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("01 - Title 0.wav"));
        // Leaving row 0 is what stores it and carries its choices; until then the other models are
        // untouched. The artwork flag has to be off again afterwards, or the next switch would
        // carry row 1's pictures as well.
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
            // Row 2 had type 5 before, so {3, 4} here means that its old picture was removed.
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
        // The choice itself is carried even when it is "Custom": the assign values drop to 0 in
        // the other rows, while their texts stay as row 0 set them. Row 1's "Y" and "Solo"
        // therefore appear in row 1 alone.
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
        // Grey took the place of red, as both are type 3, so row 2 still holds {3, 4}. Row 1 has
        // {3, 4, 7} at this point and must lose its type 7 when row 2's set arrives.
        w.ui->MtEdArtworkSourceCmb->setCurrentIndex(1);
        w.mMetaArtworkChanged = true;
        // Index 2 takes the titles in every row from the file names. The name source was set to
        // "Custom" from row 1, so the longer titles don't flow back into the names: the file stays
        // "03 - Title 2.wav" although its title now starts with "03" too.
        w.ui->MtEdTrackSourceCmb->setCurrentIndex(2);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("03 - Title 2"));
        Show(3);
        for (int i : {0, 1, 3, 4}) {
            QCOMPARE(ModelPictureTypes(Model(i)), (QList<int>{3, 4}));
            // Rows 0, 3 and 4 had types 3 and 4 before this switch as well, so the list of types
            // proves nothing for them. The colour does: type 3 was red and must now be grey.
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
        // Sorted by name, and each name starts with its row's number, so names[i] is the file of
        // row i. The exact list also proves that the files were renamed and not copied, as no
        // w0.wav or f4.flac is left.
        const QStringList names = QDir(mDir->path()).entryList({"*.wav", "*.flac"}, QDir::Files, QDir::Name);
        QCOMPARE(names, (QStringList{"01 - Title 0.wav", "02 - Title 1.wav", "03 - Title 2.wav",
                                     "04 - Title 3.wav", "05 - Title 4.flac"}));
        // Row 1 is the exception in album and artist, from its "Custom" edits; the remaining
        // values came from row 0 and were never changed again.
        for (int i = 0; i < 4; ++i) {
            const QJsonObject tags = ReadTags(Path(names[i]));
            QCOMPARE(tags.value("TALB").toString(), i == 1 ? QString("Y") : QString("X"));
            QCOMPARE(JudgedYear(tags), QString("2001"));
            QCOMPARE(tags.value("TPE1").toString(), i == 1 ? QString("Solo") : QString("Björk 日本"));
            QCOMPARE(tags.value("TPE2").toString(), QString("Various"));
            QCOMPARE(tags.value("TCON").toString(), QString("Rock"));
            QCOMPARE(tags.value("TCOM").toString(), QString("Bach"));
            QCOMPARE(tags.value("TCOP").toString(), QString("Copy %1").arg(i));
            // Rows left store the number alone (no total typed).
            QCOMPARE(tags.value("TRCK").toString(), QString::number(i + 1));
            QCOMPARE(JudgedPictureTypes(tags), (QList<int>{3, 4}));
        }
        QCOMPARE(ReadTags(Path(names[2])).value("TIT2").toString(), QString("03 - Title 2"));
        const QStringList flac = FlacTags(Path(names[4]));
        for (const char* expected : {"ALBUM=X", "ARTIST=Björk 日本", "GENRE=Rock", "TITLE=05 - Title 4"})
            QVERIFY2(flac.contains(expected), qPrintable(flac.join('\n')));
        QCOMPARE(FlacPictureTypes(Path(names[4])), (QList<int>{3, 4}));
    }

    // Rows outside the list change nothing.
    void outsideRows()
    {
        // The list has rows 0 and 1, so -1 and 2 are the nearest rows outside it at either end.
        // Album and file name are set to a choice that would be carried, so that a call which
        // accepted such a row would leave a trace in the models.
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
        // Still set, so the artwork step left before the point where it would have cleared the
        // flag.
        QVERIFY(w.mMetaArtworkChanged);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(Model(i).GetAlbum(), before[i].GetAlbum());
            QCOMPARE(Model(i).GetAlbumAssign(), before[i].GetAlbumAssign());
            QCOMPARE(Model(i).GetFileName(), before[i].GetFileName());
            QCOMPARE(Model(i).GetFileNameAssign(), before[i].GetFileNameAssign());
        }
    }

    // ---- showing and storing a row ----

    void showRow()
    {
        MainWindow& w = *mWindow;
        // Number and total share one frame but have a field each: "5/12" is shown as 5 and 12. One
        // comment has a description and one has none, and the text "a<b>c" looks like markup, so
        // it shows whether the table and its tooltips keep text literal.
        const QString path = Make("shown.wav", {"TIT2=Title", "TPE1=Artist", "TPE2=Band", "TALB=Album",
                                                "TYER=1999", "TCON=Jazz", "TCOM=Composer", "TRCK=5/12",
                                                "TPOS=1/2", "COMM:Catalog Number=CDP 7 46382 2",
                                                "COMM:=a<b>c"});
        Open({path, Make("other.wav")});
        QCOMPARE(w.mMetaEditRow, 0);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), QString("shown.wav"));
        // The tooltip is read back from HTML to plain text, so the check is about what the user
        // sees and not about the markup. It names the folder, while the field itself holds the
        // bare file name.
        QCOMPARE(QTextDocumentFragment::fromHtml(w.ui->MtEdFileNameCmb->toolTip()).toPlainText(), mDir->path());
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Title"));
        QCOMPARE(w.ui->MtEdArtistCmb->currentText(), QString("Artist"));
        QCOMPARE(w.ui->MtEdAlbumArtistCmb->currentText(), QString("Band"));
        QCOMPARE(w.ui->MtEdAlbumCmb->currentText(), QString("Album"));
        QCOMPARE(w.ui->MtEdYearCmb->currentText(), QString("1999"));
        QCOMPARE(w.ui->MtEdGenreCmb->currentText(), QString("Jazz"));
        QCOMPARE(w.ui->MtEdComposerCmb->currentText(), QString("Composer"));
        QCOMPARE(w.ui->MtEdTrackNumEd->text(), QString("5"));
        QCOMPARE(w.ui->MtEdTrackCntEd->text(), QString("12"));
        QCOMPARE(w.ui->MtEdDiskNumEd->text(), QString("1"));
        QCOMPARE(w.ui->MtEdDiskCntEd->text(), QString("2"));
        QTableWidget* comments = w.ui->MtEdCommTable;
        QCOMPARE(comments->columnCount(), 2);
        QCOMPARE(comments->rowCount(), 2);
        // In the file's order, which mutagen chooses.
        const int catalog = comments->item(0, 0)->text() == "<Catalog Number>" ? 0 : 1;
        QCOMPARE(comments->item(catalog, 0)->text(), QString("<Catalog Number>"));
        QCOMPARE(comments->item(catalog, 1)->text(), QString("CDP 7 46382 2"));
        QCOMPARE(comments->item(1 - catalog, 0)->text(), QString("<>"));
        QCOMPARE(comments->item(1 - catalog, 1)->text(), QString("a<b>c"));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                QCOMPARE(QTextDocumentFragment::fromHtml(comments->item(r, c)->toolTip()).toPlainText(),
                         comments->item(r, c)->text());
        for (QComboBox* c : {w.ui->MtEdFileNameSourceCmb, w.ui->MtEdTrackSourceCmb, w.ui->MtEdAlbumSourceCmb,
                             w.ui->MtEdArtistSourceCmb, w.ui->MtEdAlbumArtistSourceCmb, w.ui->MtEdGenreSourceCmb,
                             w.ui->MtEdComposerSourceCmb, w.ui->MtEdArtworkSourceCmb})
            QCOMPARE(c->currentText(), w.mCommonCustomText);

        // Emptied: the year and the source combos stay.
        w.ui->MtEdAlbumSourceCmb->setCurrentIndex(1);
        w.MetadataToInterface(-1);
        for (QComboBox* c : {w.ui->MtEdFileNameCmb, w.ui->MtEdTrackCmb, w.ui->MtEdAlbumCmb, w.ui->MtEdArtistCmb,
                             w.ui->MtEdGenreCmb, w.ui->MtEdComposerCmb})
            QCOMPARE(c->currentText(), QString());
        for (QLineEdit* e : {w.ui->MtEdTrackNumEd, w.ui->MtEdTrackCntEd, w.ui->MtEdDiskNumEd, w.ui->MtEdDiskCntEd})
            QCOMPARE(e->text(), QString());
        QCOMPARE(comments->columnCount(), 0);
        QCOMPARE(comments->rowCount(), 0);
        QVERIFY(!w.mMetaArtworkChanged);
        QCOMPARE(w.ui->MtEdYearCmb->currentText(), QString("1999"));
        QCOMPARE(w.ui->MtEdAlbumSourceCmb->currentIndex(), 1);
    }

    // Track fields stored back when the row is left.
    void trackStored_data()
    {
        // The word "keep" stands for a field nobody touches. An empty string can't do that,
        // because it means that the user cleared the field.
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("number");   // "keep": as shown
        QTest::addColumn<QString>("shownNumber");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("count"); // "keep": as shown
        QTest::addColumn<bool>("changed");
        // Fields left as shown keep the tag as it is, however it is written.
        QTest::newRow("5") << QStringList{"TRCK=5"} << "keep" << "5" << "5" << 1 << "keep" << false;
        // A text that is not a number is shown as 0 but stays "abc" in the tag: storing goes by
        // whether the fields were changed, not by what they show.
        QTest::newRow("abc") << QStringList{"TRCK=abc"} << "keep" << "0" << "abc" << 1 << "keep" << false;
        QTest::newRow("5/12") << QStringList{"TRCK=5/12"} << "keep" << "5" << "5/12" << 1 << "keep" << false;
        // Clearing both fields leaves one frame with an empty text, while the row "none" has no
        // frame at all. Both read as an empty string, so the frames column is what separates them.
        QTest::newRow("emptied") << QStringList{"TRCK=3/9"} << "" << "3" << "" << 1 << "" << true;
        QTest::newRow("none") << QStringList{"TIT2=x"} << "keep" << "" << "" << 0 << "keep" << false;
        // A number without a total is the number alone.
        QTest::newRow("total cleared") << QStringList{"TRCK=3/9"} << "keep" << "3" << "3" << 1 << "" << true;
        // A number typed into a file without the tag creates the frame; a total typed beside the
        // shown 5 joins it as "5/12".
        QTest::newRow("typed") << QStringList{"TIT2=x"} << "7" << "" << "7" << 1 << "keep" << true;
        QTest::newRow("total typed") << QStringList{"TRCK=5"} << "keep" << "5" << "5/12" << 1 << "12" << true;
    }
    void trackStored()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, number);
        QFETCH(QString, shownNumber);
        QFETCH(QString, stored);
        QFETCH(int, frames);
        QFETCH(QString, count);
        QFETCH(bool, changed);
        MainWindow& w = *mWindow;
        Open({Make("t.wav", tags), Make("u.wav")});
        QCOMPARE(w.ui->MtEdTrackNumEd->text(), shownNumber);
        // The expected total is the part after the slash of the tag written: "TRCK=5/12" gives
        // "12", "TRCK=5" gives an empty string.
        const QString shownCount = tags.first().startsWith("TRCK=") ? tags.first().section('/', 1) : QString();
        QCOMPARE(w.ui->MtEdTrackCntEd->text(), shownCount);
        if (number != "keep")
            w.ui->MtEdTrackNumEd->setText(number);
        if (count != "keep")
            w.ui->MtEdTrackCntEd->setText(count);
        Show(1);
        QCOMPARE(Model(0).GetStringTag("TRCK"), stored);
        // Counts the frames, as the text alone can't tell an empty frame from a missing one, and a
        // second TRCK frame would go unnoticed as well.
        int trackFrames = 0;
        for (const TAudioFileWork::TId3FrameDecoded& f : Model(0).Frames())
            trackFrames += f.Id == QLatin1String("TRCK");
        QCOMPARE(trackFrames, frames);
        QCOMPARE(Model(0).IsChanged(), changed);
        QCOMPARE(Model(0).HasUnsavedEdits(), changed);
    }

    // Looking at rows changes nothing: no row counts as edited, the input
    // list changes without a question, and a Save of another field keeps
    // the numbers as the file had them (judged by metaflac and mutagen).
    void lookingChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("flac") << "look.flac"
                              << QStringList{"TITLE=Look", "ARTIST=A", "ALBUM=B", "DATE=2001", "GENRE=Jazz",
                                             "TRACKNUMBER=1", "COMMENT=c"};
        QTest::newRow("wav") << "look.wav"
                             << QStringList{"TIT2=Look", "TPE1=A", "TALB=B", "TYER=2001", "TCON=Jazz", "TRCK=1",
                                            "TPOS=2", "COMM:=c"};
    }
    void lookingChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, tags);
        MainWindow& w = *mWindow;
        const QString path = Make(name, tags);
        const QByteArray hash = FileHash(path);
        Open({path, Make("other.wav", {"TIT2=Other"})});
        QCOMPARE(w.ui->MtEdTrackNumEd->text(), QString("1"));
        QCOMPARE(w.ui->MtEdTrackCntEd->text(), QString());
        // Three switches store row 0 twice and row 1 once, though nothing was typed. Storing must
        // see that the fields are as they were filled and leave the tags alone; a lone "1" must
        // not gain a total on the way.
        Show(1);
        Show(0);
        Show(1);
        for (int row = 0; row < 2; ++row) {
            QVERIFY2(!Model(row).HasUnsavedEdits(), qPrintable(QString::number(row)));
            QVERIFY2(!Model(row).IsChanged(), qPrintable(QString::number(row)));
        }
        QCOMPARE(Model(0).GetStringTag("TRCK"), QString("1"));
        const bool flac = name.endsWith(".flac");
        if (!flac)
            QCOMPARE(Model(0).GetStringTag("TPOS"), QString("2"));
        {
            // No question: nothing was edited.
            TModalAnswerer none;
            w.SaveTagEditsBeforeListChange();
            QVERIFY(none.Done());
        }
        // Looking at the rows and passing the check before a list change must not have written to
        // the file either.
        QCOMPARE(FileHash(path), hash);

        Show(0);
        w.ui->MtEdTrackCmb->setEditText("Saved");
        {
            // The answer has to be queued first: the box is modal, so the slot doesn't return
            // until something has closed it. Done() is then asked whether things went as queued.
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Yes, "save metadata");
            w.on_MtEdSaveBt_pressed();
            QVERIFY(answerer.Done());
        }
        if (flac) {
            const QStringList saved = FlacTags(path);
            for (const QString& expected : {QString("TITLE=Saved"), QString("TRACKNUMBER=1")})
                QVERIFY2(saved.contains(expected), qPrintable(saved.join('\n')));
        } else {
            const QJsonObject saved = ReadTags(path);
            QCOMPARE(saved.value("TIT2").toString(), QString("Saved"));
            QCOMPARE(saved.value("TRCK").toString(), QString("1"));
            QCOMPARE(saved.value("TPOS").toString(), QString("2"));
        }
    }

    // ---- the row switch ----

    void rowSwitch()
    {
        MainWindow& w = *mWindow;
        // Four rows, each with a title of its own, so the track field alone shows which row the
        // panel holds.
        Open({Make("r0.wav", {"TIT2=Zero"}), Make("r1.wav", {"TIT2=One"}), Make("r2.wav", {"TIT2=Two"}),
              Make("r3.wav", {"TIT2=Three"})});
        // Another page: the panel keeps its row until the editor is opened.
        w.ui->RightTab->setCurrentIndex(0);
        Show(2);
        QCOMPARE(w.mMetaEditRow, 0);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Zero"));
        // Opening the editor page brings the panel to the row selected in the meantime, so row 1
        // is never shown on the way from 0 to 2.
        w.ui->RightTab->setCurrentIndex(1);
        QCOMPARE(w.mMetaEditRow, 2);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Two"));

        // The steps in order; an unread model is read on its visit.
        w.mMetaTagEditors[1] = TMetaTagEditor();
        {
            // The new model for row 1 knows its path and has read nothing. The title "One" at the
            // end can only come from a read made by the visit.
            TMetaTagEditor::TParams p;
            p.FileName = Path("r1.wav");
            w.mMetaTagEditors[1].Create(p);
        }
        // Drops what the earlier switches logged, so only the next one can supply the points
        // looked for.
        w.mLogBuffer.clear();
        Show(1);
        QString log = Log();
        qsizetype at = 0;
        for (const char* point : {"Point 1<", "Point 2<", "Point 3<", "Point 4<", "Point 5<", "Point 6<",
                                  "Point 6.3.1<", "Point 6.4.1<", "Point 7<", "Point 8<", "Point 9<"}) {
            // The closing "<" is cut off before the search and stays only in the message of a
            // failed check. Each search starts one character past the last hit, so the points must
            // come in this order with anything in between, and the text found for "Point 6" can't
            // serve for "Point 6.3.1" too. A miss gives -1, which is below any start.
            const qsizetype next = log.indexOf(QString::fromLatin1(point).chopped(1), at);
            QVERIFY2(next >= at, point);
            at = next + 1;
        }
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("One"));

        // Lists out of step with the table: logged, the panel keeps its row.
        w.mMetaTagEditors.removeLast();
        w.mLogBuffer.clear();
        // The table still has a row 3, but the models now end at index 2, so the switch has to
        // stop before it touches that row's model.
        Show(3);
        QVERIFY2(Log().contains("MetaTagEd = 3, Files = 4"), qPrintable(Log()));
        QCOMPARE(w.mMetaEditRow, 1);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("One"));
    }

    void unreadableReadAgain()
    {
        MainWindow& w = *mWindow;
        const QString bad = Path("late.wav");
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a wave file");
        }
        // The read fails for the second file, and its row stays in the list with an empty panel.
        Open({Make("first.wav", {"TIT2=First"}), bad});
        Show(1);
        QVERIFY(!Model(1).IsTagsRead());
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString());
        QVERIFY(QFile::remove(bad));
        Make("late.wav", {"TIT2=Late"});
        // Row 1 is already selected, so another visit needs a step away and back. A model whose
        // last read failed must try again then, and finds the valid file that has taken the place
        // of the bad one.
        Show(0);
        Show(1);
        QVERIFY(Model(1).IsTagsRead());
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Late"));
    }

    // ---- Save ----

    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wav") << "s.wav";
        QTest::newRow("aiff") << "s.aiff";
        QTest::newRow("dsf") << "s.dsf";
        QTest::newRow("rf64") << "s.rf64";
        QTest::newRow("flac") << "s.flac";
    }
    void save()
    {
        QFETCH(QString, name);
        MainWindow& w = *mWindow;
        // WAV, AIFF and DSF start with a title that the save must replace; FLAC and RF64 start
        // without tags, so there the save has to create them.
        const QString path = Make(name, name.endsWith(".flac") || name.endsWith(".rf64") ? QStringList{}
                                                                                          : QStringList{"TIT2=Old"});
        const QString md5 = judges::AudioMd5(path);
        // Makes sure that a real checksum was taken. If the program had failed both times, the
        // comparisons after the saves would match two equally useless results.
        QVERIFY(md5.startsWith("MD5="));
        Open({path});
        // Quotes, an apostrophe and a backslash are characters that escaping or quoting on the way
        // to the file could change. The title has to come back exactly as typed.
        const QString title = "Don't \"12\" AC\\DC";
        w.ui->MtEdTrackCmb->setEditText(title);
        w.ui->MtEdArtistCmb->setEditText("Björk 日本");
        w.ui->MtEdAlbumArtistCmb->setEditText("Band");
        w.ui->MtEdAlbumCmb->setEditText("Album");
        w.ui->MtEdYearCmb->setEditText("1987");
        // Spelt as in the genre list of ID3v1; the file must give back this text as it was typed.
        w.ui->MtEdGenreCmb->setEditText("Psychadelic");
        w.ui->MtEdComposerCmb->setEditText("Composer");
        w.ui->MtEdTrackNumEd->setText("5");
        w.ui->MtEdTrackCntEd->setText("12");
        w.ui->MtEdDiskNumEd->setText("1");
        w.ui->MtEdDiskCntEd->setText("2");
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Yes, "Do you want to save metadata?");
            w.on_MtEdSaveBt_pressed();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(judges::AudioMd5(path), md5);
        if (name.endsWith(".flac")) {
            const QStringList tags = FlacTags(path);
            for (const QString& expected : {"TITLE=" + title, QString("ARTIST=Björk 日本"), QString("ALBUM=Album")})
                QVERIFY2(tags.contains(expected), qPrintable(tags.join('\n')));
        } else if (name.endsWith(".rf64")) {
            const QMap<QString, QString> tags = judges::ProbeTags(path);
            QCOMPARE(tags.value("title"), title);
            QCOMPARE(tags.value("artist"), QString("Björk 日本"));
            QCOMPARE(tags.value("album"), QString("Album"));
        } else {
            const QJsonObject tags = ReadTags(path);
            QCOMPARE(tags.value("TIT2").toString(), title);
            QCOMPARE(tags.value("TPE1").toString(), QString("Björk 日本"));
            QCOMPARE(tags.value("TPE2").toString(), QString("Band"));
            QCOMPARE(tags.value("TALB").toString(), QString("Album"));
            QCOMPARE(JudgedYear(tags), QString("1987"));
            QCOMPARE(tags.value("TCON").toString(), QString("Psychadelic"));
            QCOMPARE(tags.value("TCOM").toString(), QString("Composer"));
            QCOMPARE(tags.value("TRCK").toString(), QString("5/12"));
            QCOMPARE(tags.value("TPOS").toString(), QString("1/2"));
            // None of the fields above holds this text, so the frame is one the save adds by
            // itself.
            QCOMPARE(tags.value("TSSE").toString(), QString("Encoded with Tarnwell"));
        }

        // A new name: the file, the cell and its tooltip follow.
        const QString renamed = "Renamed " + name;
        // The second save changes the name alone. The old path must be gone, or the file was
        // copied and not moved, and the sound must be the same under the new name.
        w.ui->MtEdFileNameCmb->setEditText(renamed);
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Yes, "save metadata");
            w.on_MtEdSaveBt_pressed();
            QVERIFY(answerer.Done());
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::exists(Path(renamed)));
        QCOMPARE(w.ui->InFilesList->item(0, 0)->text(), Path(renamed));
        QCOMPARE(QTextDocumentFragment::fromHtml(w.ui->InFilesList->item(0, 0)->toolTip()).toPlainText(),
                 Path(renamed));
        QCOMPARE(judges::AudioMd5(Path(renamed)), md5);
    }

    // Saves after a rename write to the file where it is now; a rename and
    // a tag change in one Save both happen.
    void saveAfterRename_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("flac") << ".flac";
        QTest::newRow("wav") << ".wav";
        QTest::newRow("dsf") << ".dsf";
    }
    void saveAfterRename()
    {
        QFETCH(QString, suffix);
        MainWindow& w = *mWindow;
        const bool flac = suffix == ".flac";
        Open({Make("first" + suffix, {flac ? "TITLE=Old" : "TIT2=Old"})});
        // Reads the title with the tool that suits the format. For FLAC the value follows the six
        // characters of "TITLE="; a file without that tag gives an empty string.
        const auto title = [&](const QString& path) {
            if (!flac)
                return ReadTags(path).value("TIT2").toString();
            for (const QString& tag : FlacTags(path))
                if (tag.startsWith("TITLE="))
                    return tag.mid(6);
            return QString();
        };
        const auto save = [&] {
            // Only the question: a second box would say what failed.
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Yes, "save metadata");
            w.on_MtEdSaveBt_pressed();
            // Inside a lambda QVERIFY returns from the lambda only: the failure is recorded, but
            // the test carries on after the call to save.
            QVERIFY(answerer.Done());
        };

        // Three saves follow: the name alone, then a tag alone, then both at once. After the
        // first, the title must still be "Old" at the new path.
        w.ui->MtEdFileNameCmb->setEditText("second" + suffix);
        save();
        QVERIFY(!QFile::exists(Path("first" + suffix)));
        QCOMPARE(title(Path("second" + suffix)), QString("Old"));

        // This write has to go to "second", where the file is now, although the window was given
        // it as "first".
        w.ui->MtEdTrackCmb->setEditText("New");
        save();
        QCOMPARE(title(Path("second" + suffix)), QString("New"));
        QVERIFY(!Model(0).HasUnsavedEdits());

        w.ui->MtEdFileNameCmb->setEditText("third" + suffix);
        w.ui->MtEdTrackCmb->setEditText("Third");
        save();
        // The whole folder is listed, so a copy left behind under "first" or "second" would fail
        // the check.
        QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList{"third" + suffix});
        QCOMPARE(title(Path("third" + suffix)), QString("Third"));
        QCOMPARE(w.ui->InFilesList->item(0, 0)->text(), Path("third" + suffix));
        QCOMPARE(Model(0).GetFilePathName(), Path("third" + suffix));

        // Cancel still gives the file its first name.
        w.on_MtEdCancelBt_pressed();
        // Cancel goes back across both renames in one step, to the name the file had when it was
        // opened and not to "second".
        QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList{"first" + suffix});
    }

    // A container without a tag writer: the box says which ones have one,
    // and the file keeps its bytes.
    void noTagWriter()
    {
        MainWindow& w = *mWindow;
        const QString path = Path("song.mp3");
        // Made here directly, because Make would put WAV data under the .mp3 name, and the test
        // needs a container of another kind.
        JUDGE_VERIFY(judges::Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=440:sample_rate=44100:duration=0.2", path}));
        Open({path});
        const QByteArray hash = FileHash(path);
        w.ui->MtEdTrackCmb->setEditText("Edited");
        TModalAnswerer answerer;
        // Two boxes are expected: the question, and after Yes the list of formats. The last text
        // seen is checked as well, so that the general message about a failed write does not stand
        // in for it.
        answerer.AnswerMessageBox(QMessageBox::Yes, "save metadata");
        answerer.AnswerMessageBox(QMessageBox::Ok, "Saving tags is possible for WAV, AIFF, DSF and FLAC files.");
        w.on_MtEdSaveBt_pressed();
        QVERIFY(answerer.Done());
        QVERIFY(!answerer.Seen().last().text.contains("could not be written"));
        QCOMPARE(FileHash(path), hash);
        QCOMPARE(Model(0).GetTrackName(), QString("Edited"));
    }

    // No, or the box closed: neither the model nor the file changes.
    void saveDeclined()
    {
        MainWindow& w = *mWindow;
        const QString path = Make("d.wav", {"TIT2=Kept"});
        Open({path});
        const QByteArray hash = FileHash(path);
        // The first pass answers No, the second closes the box with Escape. Both must end alike:
        // the typed title does not reach the model, which still says "Kept" and counts as
        // unedited.
        for (int escape = 0; escape < 2; ++escape) {
            w.ui->MtEdTrackCmb->setEditText("Not saved");
            TModalAnswerer answerer;
            if (escape)
                answerer.EscapeMessageBox("save metadata");
            else
                answerer.AnswerMessageBox(QMessageBox::No, "save metadata");
            w.on_MtEdSaveBt_pressed();
            QVERIFY(answerer.Done());
            QCOMPARE(Model(0).GetTrackName(), QString("Kept"));
            QVERIFY(!Model(0).HasUnsavedEdits());
            QCOMPARE(FileHash(path), hash);
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // Each reason is a piece of text the box has to contain. Both names with a slash are
        // refused for the slash itself; the folder "a" exists, so "a/b.wav" would otherwise be a
        // place the file could go.
        QTest::newRow("parent folder") << "../x.wav" << "/";
        QTest::newRow("sub folder") << "a/b.wav" << "/";
        QTest::newRow("empty") << "" << "empty";
        QTest::newRow("dot") << "." << "are not file names";
        QTest::newRow("dot dot") << ".." << "are not file names";
        // 252 letters and the four characters of ".wav" make 256 bytes, one more than the 255
        // allowed.
        QTest::newRow("256 bytes") << QString(252, QLatin1Char('n')) + ".wav" << "255 bytes";
        QTest::newRow("sibling") << "sibling.wav" << "already";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        MainWindow& w = *mWindow;
        // Made before the save so that the sub folder case can't be refused just because the
        // folder is missing.
        QVERIFY(QDir(mDir->path()).mkdir("a"));
        const QString path = Make("target.wav", {"TIT2=Target"});
        const QString sibling = Make("sibling.wav", {"TIT2=Sibling"});
        Open({path, sibling});
        const QByteArray hash = FileHash(path);
        const QByteArray siblingHash = FileHash(sibling);
        w.ui->MtEdTrackCmb->setEditText("Edited");
        w.ui->MtEdFileNameCmb->setEditText(name);
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Yes, "save metadata");
        answerer.AnswerMessageBox(QMessageBox::Ok, reason);
        w.on_MtEdSaveBt_pressed();
        QVERIFY(answerer.Done());
        QVERIFY(answerer.Seen().last().text.contains(path));
        // The title was edited along with the name, so an unchanged hash shows that a refused name
        // holds back the tags too, and that nothing is written before the name has been checked.
        QCOMPARE(FileHash(path), hash);
        QCOMPARE(FileHash(sibling), siblingHash);
        QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{"a", "sibling.wav", "target.wav"}));
        QCOMPARE(QDir(Path("a")).entryList(QDir::Files), QStringList{});
        // The edits stay in the model for another try.
        QCOMPARE(Model(0).GetTrackName(), QString("Edited"));
        QCOMPARE(w.ui->InFilesList->item(0, 0)->text(), path);
    }

    // A file the writer cannot change: a box names it and why.
    void failedWrite()
    {
        MainWindow& w = *mWindow;
        const QString path = Make("locked.flac", {"TITLE=Locked"});
        Open({path});
        // Works for an ordinary user only; on Unix the mode bits do not stop root from writing.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        const QByteArray hash = FileHash(path);
        w.ui->MtEdTrackCmb->setEditText("Edited");
        // On Unix a rename needs write access to the folder, not to the file, so the new name can
        // succeed while the tags fail. The test wants just this half-done state.
        w.ui->MtEdFileNameCmb->setEditText("moved.flac");
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Yes, "save metadata");
        answerer.AnswerMessageBox(QMessageBox::Ok, "not writable");
        w.on_MtEdSaveBt_pressed();
        QVERIFY(answerer.Done());
        // The tags were not written; the name may have changed, and the
        // box and the cell name the file where it is.
        const QString now = Model(0).GetFilePathName();
        QVERIFY(answerer.Seen().last().text.contains(now));
        QCOMPARE(FileHash(now), hash);
        QCOMPARE(Model(0).GetTrackName(), QString("Edited"));
        QCOMPARE(w.ui->InFilesList->item(0, 0)->text(), now);
        QVERIFY(QFile::exists(now));
        // The box says what became of the name too.
        QCOMPARE(now, Path("moved.flac"));
        QVERIFY2(answerer.Seen().last().text.contains("renamed to moved.flac"), qPrintable(answerer.Seen().last().text));
        // Write access is given back so that the folder can be removed on systems where a
        // read-only file resists deletion.
        QFile::setPermissions(now, QFile::ReadOwner | QFile::WriteOwner);
    }

    // ---- the input list changes with unsaved edits ----

    void listChangeAsks_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void listChangeAsks()
    {
        QFETCH(bool, save);
        MainWindow& w = *mWindow;
        const QString path = Make("e.wav", {"TIT2=Before"});
        const QString other = Make("f.wav", {"TIT2=Other"});
        Open({path, other});
        const QByteArray hash = FileHash(path);
        // The switch to row 1 stores the edit in row 0's model, so the unsaved change belongs to a
        // row that is no longer shown when the list changes. The question has to cover the whole
        // list, not just the row in the panel.
        w.ui->MtEdTrackCmb->setEditText("After");
        Show(1);
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(save ? QMessageBox::Yes : QMessageBox::No,
                                  "Some files have unsaved tag changes. Save them before the input list changes?");
        w.on_DelSourFileBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(w.ui->InFilesList->rowCount(), 1);
        if (save)
            QCOMPARE(ReadTags(path).value("TIT2").toString(), QString("After"));
        else
            QCOMPARE(FileHash(path), hash);
        // Nothing unsaved: no question.
        TModalAnswerer none;
        // Must pass without a box in both data rows: after No as well as after Yes, the question
        // is settled and does not return.
        w.on_DelSourFileBt_clicked();
        QVERIFY(none.Done());
    }

    // Rows the metadata scan filled: a cue sheet with its audio file beside
    // it, an SACD image, and a disc's volume folder whose tracks the fake CD
    // metadata tool names. Opened as a user does and never edited, they ask
    // nothing when another file is opened, nor after they were looked at in
    // the editor, whose File name shows a disc track's name, not its path.
    // An edit of such a row is asked about as ever.
    void scanFilledRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("album");     // as the scan filled row 0
        QTest::addColumn<QString>("fileName");  // row 0's File name field
        // A cue sheet and an image are one row each, whatever tracks they hold; the sheet below
        // has two. The disc folder gives one row per track, three in all.
        QTest::newRow("cue sheet") << "cue" << 1 << "Record" << "album.cue";
        QTest::newRow("SACD image") << "iso" << 1 << QStringLiteral("Caf\u00e9 Album") << "disc.iso";
        QTest::newRow("disc folder") << "disc" << 3 << "Album 0" << "1 Audio Track.aiff";
    }
    void scanFilledRows()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(QString, album);
        QFETCH(QString, fileName);
        MainWindow& w = *mWindow;
        w.ui->RightTab->setCurrentIndex(0);
        // Every decoder at hand, as on a machine with the SACD extractor:
        // opening an image offers no download.
        w.mCodecsToDownload.clear();
        const QString other = Make("other.wav", {"TIT2=Other"});
        const bool disc = kind == "disc";
        QString input;
        if (kind == "cue") {
            Make("album.wav");
            // The sheet names album.wav beside it. Its second track starts at 00:00:10, which is
            // ten frames of 1/75 s or about 0.13 s, so it lies inside the 0.2 s tone.
            input = Path("album.cue");
            QVERIFY(cddisc::WriteBytes(input, "REM GENRE Jazz\nREM DATE 1999\nPERFORMER \"Band\"\nTITLE \"Record\"\n"
                                              "FILE \"album.wav\" WAVE\n"
                                              "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n"
                                              "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 00:00:10\n"));
        } else if (kind == "iso") {
            input = Path("disc.iso");
            QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), input));
        }
        // Set up before the environment is touched, so that a skip or a failed check further down
        // still undoes it. The variables belong to the process and would otherwise reach the tests
        // that follow; the scan is repeated after they are gone.
        auto undo = qScopeGuard([] {
            qunsetenv("TARNWELL_SIM_CD");
            qunsetenv("TARNWELL_FAKE_LUNETTA");
            // The volume goes with its drive.
            ScanCDDevices();
        });
        if (disc) {
            if (!CdDriveNames().isEmpty())
                QSKIP("this machine has CD drives, whose discs would join the simulated one");
            const QString drive = Path("drive");
            // The number of tracks has to agree in three places: the three starts here, "tracks=3"
            // in the tool's script, and the three rows the data expects.
            QVERIFY(cddisc::WriteDisc(cddisc::AudioDisc({0, 300, 600}, 900), drive));
            // Both variables are set before the scan for drives below, which is what turns the
            // simulated drive into a volume to open.
            qputenv("TARNWELL_SIM_CD", QFile::encodeName(drive));
            const QString script = Path("tool.script");
            QVERIFY(cddisc::WriteBytes(script, "entries=1\ntracks=3\n"));
            qputenv("TARNWELL_FAKE_LUNETTA", QFile::encodeName(script));
            w.mSettings.LunettaExe = QStringLiteral(FAKE_LUNETTA);
            const QList<QString> volumes = ScanCDDevices();
            QCOMPARE(volumes.size(), 1);
            input = volumes.first();
        }
        // Opens the input through the button a user would press: the folder button for a disc, the
        // file button for the others. It is true only if the dialog was answered and the scan
        // filled the expected rows in time.
        const auto openInput = [&] {
            TModalAnswerer answerer;
            answerer.AnswerFileDialog({input});
            if (disc)
                w.on_OpenSourFileDirBt_clicked();
            else
                w.on_OpenSourFileBt_clicked();
            return answerer.Done() && WaitScanned(rows);
        };
        const QString asked = "Some files have unsaved tag changes. Save them before the input list changes?";

        QVERIFY(openInput());
        QCOMPARE(Model(0).GetAlbum(), album);
        {
            // Only the file dialog: nothing was edited.
            TModalAnswerer answerer;
            // The list is replaced while the scan's values are in the models. Only the dialog is
            // queued, so a question here would mean that filling a row counts as editing it.
            answerer.AnswerFileDialog({other});
            w.on_OpenSourFileBt_clicked();
            QVERIFY(answerer.Done());
            QCOMPARE(w.InFilesListPaths(), QStringList{other});
        }

        QVERIFY(openInput());
        w.ui->RightTab->setCurrentIndex(1);
        QCOMPARE(w.mMetaEditRow, 0);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), fileName);
        QCOMPARE(w.ui->MtEdAlbumCmb->currentText(), album);
        // Goes backwards so that it ends on row 0, whose File name is checked next: 2, 1, 0 for
        // the disc. With a single row nothing changes, as it is selected already.
        for (int row = rows - 1; row >= 0; --row)
            Show(row);
        QCOMPARE(w.ui->MtEdFileNameCmb->currentText(), fileName);
        {
            TModalAnswerer none;
            w.SaveTagEditsBeforeListChange();
            QVERIFY(none.Done());
        }

        // No row switch follows this edit, so the text is still only in the panel when the other
        // file is opened. The window has to take it into account before it decides whether to ask.
        w.ui->MtEdAlbumCmb->setEditText("Edited album");
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::No, asked);
        answerer.AnswerFileDialog({other});
        w.on_OpenSourFileBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(w.InFilesListPaths(), QStringList{other});
    }

    // ---- Cancel ----

    void cancelRestores()
    {
        MainWindow& w = *mWindow;
        const QString path = Make("c.wav", {"TIT2=Original", "TALB=Album"});
        Open({path, Make("d.wav")});
        w.ui->MtEdTrackCmb->setEditText("Edited");
        w.ui->MtEdAlbumCmb->setEditText("Other album");
        const QString editArts = w.GetCachPath() + "/editarts";
        const QImage red = Picture(Qt::red);
        // With a folder given, SetPixmap also puts a file there, one for this picture;
        // carryToAllRows passes an empty name instead.
        Model(0).SetPixmap(&red, "PNG", 3, editArts);
        const QStringList parked = QDir(editArts).entryList(QDir::Files);
        QCOMPARE(parked.size(), 1);
        // Away and back, so that the typed texts are stored in the model. Cancel then has to undo
        // the model itself, and refilling the panel from it would not be enough.
        Show(1);
        Show(0);
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Edited"));
        w.on_MtEdCancelBt_pressed();
        QCOMPARE(w.ui->MtEdTrackCmb->currentText(), QString("Original"));
        QCOMPARE(w.ui->MtEdAlbumCmb->currentText(), QString("Album"));
        // The picture has to go from the model, and its parked file from the folder too, or such
        // files would pile up there.
        QCOMPARE(ModelPictureTypes(Model(0)), QList<int>{});
        QCOMPARE(QDir(editArts).entryList(QDir::Files), QStringList{});
    }

    void cancelAfterRename_data()
    {
        // Cancel wants to give the file its old name back. If another file has taken that name
        // meanwhile, it must not be overwritten: a box reports it and the file stays "after.wav".
        QTest::addColumn<bool>("taken");
        QTest::newRow("former name free") << false;
        QTest::newRow("former name taken") << true;
    }
    void cancelAfterRename()
    {
        QFETCH(bool, taken);
        MainWindow& w = *mWindow;
        const QString path = Make("before.wav", {"TIT2=T"});
        Open({path});
        w.ui->MtEdFileNameCmb->setEditText("after.wav");
        {
            TModalAnswerer answerer;
            answerer.AnswerMessageBox(QMessageBox::Yes, "save metadata");
            w.on_MtEdSaveBt_pressed();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(w.ui->InFilesList->item(0, 0)->text(), Path("after.wav"));
        // The first file has moved away, so this makes a new, unrelated file under its former
        // name.
        if (taken)
            Make("before.wav");
        TModalAnswerer answerer;
        if (taken)
            answerer.AnswerMessageBox(QMessageBox::Ok, "former name");
        w.on_MtEdCancelBt_pressed();
        QVERIFY(answerer.Done());
        // The cell, the model and the disk must name the same file in both cases. "after.wav" is
        // still there exactly when the former name was taken.
        const QString cell = w.ui->InFilesList->item(0, 0)->text();
        QCOMPARE(cell, taken ? Path("after.wav") : path);
        QVERIFY(QFile::exists(cell));
        QCOMPARE(Model(0).GetFilePathName(), cell);
        QCOMPARE(QFile::exists(Path("after.wav")), taken);
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in this source file,
// and the code moc makes for it needs that definition in view.
TARNWELL_GUI_TEST_MAIN(TstAppMetadataEditor)
#include "tst_app_metadata_editor.moc"
