// The pictures of the window. The metadata editor: the picture per type of
// the row the panel shows, "Load..." through the file dialog, drops,
// "Remove picture", unreadable files; the models saved into WAV, AIFF, DSF
// and FLAC files and read back by mutagen, metaflac and ImageMagick. The
// album-art tab: "Load...", cancel, unreadable files, "Remove picture", and
// the album picture in every output of runs from the Start button.
// Fixtures: tones by ffmpeg and the containers' DSF writer, pictures by Qt
// and ImageMagick, tags by metaflac and mutagen.

#include "app/metadata/picturefile.h"
#include "app/metadata/qdraganddroplabel.h"
#include "app/window/mainwindow.h"
#include "containers/tdsffilework.h"
#include "dsffixture.h"
#include "guitest.h"
#include "httpresponder.h"
#include "judges.h"
#include "testfiles.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "windowrun.h"
#include "windowtestlog.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr int kLimit = 400;  // artwork limits of the models and the settings

QImage Solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// Red, green and blue within the error of JPEG.
bool Near(QColor got, QColor want)
{
    return qAbs(got.red() - want.red()) < 40 && qAbs(got.green() - want.green()) < 40
        && qAbs(got.blue() - want.blue()) < 40;
}

QColor Centre(const QImage& image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// A 0.2 s tone in the container the suffix names: ffmpeg, or the
// containers' DSF writer for DSD.
bool MakeTone(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dsf"))
        return dsffixture::WriteConstant(path, 28224);
    const QString format = suffix == QLatin1String("aif") || suffix == QLatin1String("aiff") ? QStringLiteral("aiff")
                                                                                             : suffix;
    return judges::Run(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=0.2"), QStringLiteral("-ac"),
                        QStringLiteral("2"), QStringLiteral("-f"), format, path})
        .Ok();
}

// mutagen adds one JPEG picture frame per "type=file" argument to the ID3
// tag of a WAV file, each with a description of its own (frames of equal
// descriptions would replace each other).
judges::TRun MutagenTagPictures(const QString& path, const QStringList& items)
{
    static const QString code = QStringLiteral(
        "import sys, mutagen.wave, mutagen.id3\n"
        "f = mutagen.wave.WAVE(sys.argv[1])\n"
        "f.add_tags()\n"
        "for item in sys.argv[2:]:\n"
        "    kind, name = item.split('=', 1)\n"
        "    f.tags.add(mutagen.id3.APIC(encoding=3, mime='image/jpeg', type=int(kind), desc='p' + kind,\n"
        "                                data=open(name, 'rb').read()))\n"
        "f.save()\n");
    return judges::RunPython(code, QStringList{path} + items);
}

// What mutagen reads of the file's pictures: [type, MIME, base64 data].
QJsonArray MutagenPictures(const QString& path)
{
    const judges::TRun run = judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"),
                                                     {QStringLiteral("read"), path});
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    return QJsonDocument::fromJson(run.Out).object().value(QStringLiteral("APIC")).toArray();
}

// ImageMagick's "FORMAT width height" of picture bytes.
QString Identify(const QByteArray& bytes)
{
    return judges::Run(QStringLiteral("identify"),
                       {QStringLiteral("-format"), QStringLiteral("%m %w %h"), QStringLiteral("-")},
                       judges::TOptions().Feed(bytes))
        .Text();
}

// ImageMagick's mean colour of picture bytes (the colour of a one-colour
// picture).
QColor JudgedColour(const QByteArray& bytes)
{
    const QStringList channels =
        judges::Run(QStringLiteral("convert"),
                    {QStringLiteral("-"), QStringLiteral("-format"),
                     QStringLiteral("%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]"),
                     QStringLiteral("info:")},
                    judges::TOptions().Feed(bytes))
            .Text()
            .split(QLatin1Char(' '));
    return channels.size() == 3 ? QColor(channels[0].toInt(), channels[1].toInt(), channels[2].toInt()) : QColor();
}

// metaflac's PICTURE blocks as "type MIME width height", one a block.
QStringList MetaflacPictures(const QString& path)
{
    const judges::TRun run = judges::Run(QStringLiteral("metaflac"), {QStringLiteral("--list"),
                                                                      QStringLiteral("--block-type=PICTURE"), path});
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    QStringList blocks;
    QString type, mime, width;
    for (const QString& raw : QString::fromUtf8(run.Out).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("type: ")))
            type = line.mid(6).section(QLatin1Char(' '), 0, 0);
        else if (line.startsWith(QLatin1String("MIME type: ")))
            mime = line.mid(11);
        else if (line.startsWith(QLatin1String("width: ")))
            width = line.mid(7);
        else if (line.startsWith(QLatin1String("height: ")))
            blocks << type + QLatin1Char(' ') + mime + QLatin1Char(' ') + width + QLatin1Char(' ') + line.mid(8);
    }
    return blocks;
}

// The ID3 pictures of a model as "type MIME", sorted.
QStringList ModelPictures(const TMetaTagEditor& model)
{
    QStringList pictures;
    for (const TAudioFileWork::TId3FrameDecoded& frame : model.Frames())
        if (frame.Id == QLatin1String("APIC"))
            pictures << QString::number(int(frame.PictureType)) + QLatin1Char(' ') + frame.MIME;
    pictures.sort();
    return pictures;
}

QImage ModelPicture(TMetaTagEditor& model, int type)
{
    QImage picture;
    QString format;
    model.GetPixmap(picture, format, static_cast<char>(type));
    return picture;
}

} // namespace

class TstAppMetadataArtwork : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    std::unique_ptr<MainWindow> mWindow;
    QString mTaggedFlac;  // red front cover (PNG) by metaflac
    QString mTaggedWav;   // red front, blue back (JPEG) by mutagen

    QString Path(const QString& name) const { return mDir.filePath(name); }

    // A fresh copy of a fixture under a new name.
    QString Copy(const QString& fixture, const QString& name)
    {
        const QString path = Path(name);
        QFile::remove(path);
        if (!QFile::copy(fixture, path))
            return QString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The window's table holds the files, their models handed over by the
    // metadata scan; the panel shows `shownRow` (-1: none) while the
    // table's current row is `currentRow` (-1: the shown one).
    void Show(const QStringList& files, int shownRow, int currentRow = -1)
    {
        MainWindow& w = *mWindow;
        w.InFilesListClear();
        w.InFilesListInsertRows(files);
        if (!files.isEmpty()) {
            w.CreateMetaTagEditorList();
            QTRY_VERIFY_WITH_TIMEOUT(w.mScanHandedOver == w.mScanNumber, 30000);
            QCOMPARE(w.mMetaTagEditors.size(), files.size());
            for (int row = 0; row < files.size(); ++row) {
                TMetaTagEditor& model = w.mMetaTagEditors[row];
                QCOMPARE(model.GetParams().MtDataArtworkMaxWidth, kLimit);
                // A file whose tags the scan leaves unread (FLAC so far)
                // is read into its model here.
                if (!model.IsTagsRead()) {
                    QVERIFY2(model.ReadFile(), qPrintable(model.GetFilePathName()));
                    w.mMetaTagEditorsSaved[row] = model;
                }
            }
        }
        w.ui->RightTab->setCurrentWidget(w.ui->MetaEdTab);
        if (currentRow < 0)
            currentRow = shownRow;
        if (currentRow >= 0)
            w.ui->InFilesList->setCurrentCell(currentRow, 0);
        w.mMetaEditRow = shownRow;
        w.ui->MtEdPicTypeCmb->setCurrentIndex(3);
        w.LoadPictureFromMetatags(shownRow, 3);
    }

    QStringList LogLines()
    {
        QMutexLocker lock(&mWindow->mLogMutex);
        return mWindow->mLogBuffer;
    }

    // The first of the files the open file dialog hands over when it is
    // accepted (its order, not the order typed), as the code under test
    // reads it.
    QString mDialogFirst;
    void NoteDialogFirst()
    {
        mDialogFirst.clear();
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            connect(dialog, &QFileDialog::filesSelected, this,
                    [this](const QStringList& files) { mDialogFirst = files.value(0); });
    }

    QStringList EditArtFiles() const
    {
        return QDir(mWindow->EditArtPath()).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("ffmpeg", "metaflac", "identify", "convert", "gzip", judges::Python());
        QVERIFY(!OpenWindowTestLog().isEmpty());
        for (const char* name : {"plain.wav", "plain.aiff", "plain.dsf", "plain.flac"})
            QVERIFY2(MakeTone(Path(QLatin1String(name))), name);
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("red.png")), Encoded(Solid(64, 64, Qt::red), "PNG")));
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("red.jpg")), Encoded(Solid(64, 64, Qt::red), "JPG")));
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("blue.jpg")), Encoded(Solid(48, 48, Qt::blue), "JPG")));
        mTaggedFlac = Copy(Path(QStringLiteral("plain.flac")), QStringLiteral("tagged.flac"));
        JUDGE_VERIFY(judges::Run(QStringLiteral("metaflac"),
                                 {QStringLiteral("--import-picture-from=3||||") + Path(QStringLiteral("red.png")),
                                  mTaggedFlac}));
        mTaggedWav = Copy(Path(QStringLiteral("plain.wav")), QStringLiteral("tagged.wav"));
        JUDGE_VERIFY(MutagenTagPictures(mTaggedWav, {QStringLiteral("3=") + Path(QStringLiteral("red.jpg")),
                                                     QStringLiteral("4=") + Path(QStringLiteral("blue.jpg"))}));
        QCOMPARE(MutagenPictures(mTaggedWav).size(), 2);

        // Pictures to load: sizes and formats, and files no decoder takes.
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("wide.png")), Encoded(Solid(1000, 500, Qt::green), "PNG")));
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("wide.jpg")), Encoded(Solid(1000, 500, Qt::green), "JPG")));
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("yellow.png")), Encoded(Solid(300, 300, Qt::yellow), "PNG")));
        JUDGE_VERIFY(judges::Run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("200x100"),
                                                              QStringLiteral("xc:magenta"), Path(QStringLiteral("small.gif"))}));
        // One colour: ImageMagick writes a 1-bit palette PNG.
        JUDGE_VERIFY(judges::Run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1000x500"),
                                                              QStringLiteral("xc:lime"), Path(QStringLiteral("lime.png"))}));
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("square.jpg")), Encoded(Solid(3000, 3000, Qt::blue), "JPG")));
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("x.png")), QByteArray()));
        QImage gradient(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                gradient.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        const QByteArray jpeg = Encoded(gradient, "JPG");
        QVERIFY(testfiles::WriteBytes(Path(QStringLiteral("truncated.jpg")), jpeg.left(jpeg.size() / 2)));
        QImage huge(20000, 20000, QImage::Format_Mono);
        huge.fill(1);
        QVERIFY(huge.save(Path(QStringLiteral("huge.png")), "PNG"));
    }

    void init()
    {
        mWindow = NewTestWindow();
        MainWindow& w = *mWindow;
        w.mSettings.MtDataArtworkMaxWidth = kLimit;
        w.mSettings.MtDataArtworkMaxHeight = kLimit;
        w.mSettings.LastPicDir = QDir::homePath();
        w.resize(1000, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Every line stays in the buffer for the test to read.
        w.mLogTimer.stop();
    }
    void cleanup() { mWindow.reset(); }

    // Formats a tag frame can hold and Qt can write stay; others become PNG.
    void storableFormat_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("format");
        QTest::newRow("jpg") << QStringLiteral("jpg") << QStringLiteral("JPG");
        QTest::newRow("JPEG") << QStringLiteral("JPEG") << QStringLiteral("JPEG");
        QTest::newRow("png") << QStringLiteral("png") << QStringLiteral("PNG");
        QTest::newRow("gif") << QStringLiteral("gif") << QStringLiteral("PNG");
        QTest::newRow("tiff") << QStringLiteral("tiff") << QStringLiteral("PNG");
        QTest::newRow("bmp") << QStringLiteral("bmp") << QStringLiteral("PNG");
        QTest::newRow("none") << QString() << QStringLiteral("PNG");
    }
    void storableFormat()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, format);
        QCOMPARE(StorablePictureFormat(suffix), format);
    }

    // The picture of the chosen type of the shown row, or the drop hint.
    void pictureByType_data()
    {
        QTest::addColumn<bool>("flac");
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("colour"); // invalid: the drop hint
        QTest::addColumn<QString>("path");
        QTest::newRow("FLAC front") << true << 3 << QColor(Qt::red) << QStringLiteral(".PNG");
        QTest::newRow("FLAC back") << true << 4 << QColor() << QString();
        QTest::newRow("WAV front") << false << 3 << QColor(Qt::red) << QStringLiteral(".JPG");
        QTest::newRow("WAV back") << false << 4 << QColor(Qt::blue) << QStringLiteral(".JPG");
        QTest::newRow("WAV other") << false << 0 << QColor() << QString();
    }
    void pictureByType()
    {
        QFETCH(bool, flac);
        QFETCH(int, type);
        QFETCH(QColor, colour);
        QFETCH(QString, path);
        MainWindow& w = *mWindow;
        // The other file in the table's current row: the panel's row counts.
        Show({mTaggedWav, mTaggedFlac}, flac ? 1 : 0, flac ? 0 : 1);
        w.ui->MtEdPicTypeCmb->setCurrentIndex(type == 0 ? 1 : 0);
        w.ui->MtEdPicTypeCmb->setCurrentIndex(type);
        QCOMPARE(w.mMetaPicturePath, path);
        const QImage shown = w.ui->MtEdPictureLb->DropImage();
        if (!colour.isValid()) {
            QVERIFY(shown.isNull());
            QCOMPARE(w.ui->MtEdPictureLb->text(), w.mDropPictureText);
        } else {
            QVERIFY2(Near(Centre(shown), colour), qPrintable(Centre(shown).name()));
            // Fitted to the label.
            QCOMPARE(shown.size(), w.ui->MtEdPictureLb->size());
        }
        // No row shown: nothing to show.
        QVERIFY(!w.LoadPictureFromMetatags(-1, 3));
        QVERIFY(!w.LoadPictureFromMetatags(2, 3));
    }

    // "Load..." stores the first file chosen, within the limits, as the
    // chosen type of the shown row.
    void load_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("1000 x 500 PNG") << QStringList{QStringLiteral("wide.png")} << 6 << QSize(400, 200)
                                        << QStringLiteral("image/png") << QColor(Qt::green);
        QTest::newRow("1000 x 500 JPEG") << QStringList{QStringLiteral("wide.jpg")} << 4 << QSize(400, 200)
                                         << QStringLiteral("image/jpeg") << QColor(Qt::green);
        // Which of several names is first is the dialog's choice: the
        // picture stored is the first of its selectedFiles(), and only it.
        QTest::newRow("three files") << QStringList{QStringLiteral("yellow.png"), QStringLiteral("wide.png"),
                                                    QStringLiteral("small.gif")}
                                     << 3 << QSize() << QStringLiteral("image/png") << QColor();
        QTest::newRow("GIF") << QStringList{QStringLiteral("small.gif")} << 4 << QSize(200, 100)
                             << QStringLiteral("image/png") << QColor(Qt::magenta);
        QTest::newRow("1000 x 500 1-bit palette PNG") << QStringList{QStringLiteral("lime.png")} << 3 << QSize(400, 200)
                                                      << QStringLiteral("image/png") << QColor(0, 255, 0);
    }
    void load()
    {
        QFETCH(QStringList, files);
        QFETCH(int, type);
        QFETCH(QSize, stored);
        QFETCH(QString, mime);
        QFETCH(QColor, colour);
        MainWindow& w = *mWindow;
        const QString wav = Copy(mTaggedWav, QStringLiteral("load.wav"));
        Show({mTaggedFlac, wav}, 1);
        w.ui->MtEdPicTypeCmb->setCurrentIndex(type);
        QStringList paths;
        for (const QString& file : files)
            paths << Path(file);
        TModalAnswerer answerer;
        answerer.AnswerFileDialog(paths, QString(), [this] { NoteDialogFirst(); });
        w.on_MtEdPicOpenBt_pressed();
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().first().text, QDir::homePath());
        QCOMPARE(w.mSettings.LastPicDir, mDir.path());
        QCOMPARE(w.focusWidget(), w.ui->MtEdFileNameCmb);
        QCOMPARE(w.mMetaPicturePath, mDialogFirst);
        if (!colour.isValid()) {
            const QString chosen = QFileInfo(mDialogFirst).fileName();
            colour = chosen == QLatin1String("yellow.png") ? QColor(Qt::yellow)
                   : chosen == QLatin1String("wide.png")   ? QColor(Qt::green)
                                                           : QColor(Qt::magenta);
            stored = chosen == QLatin1String("yellow.png") ? QSize(300, 300)
                   : chosen == QLatin1String("wide.png")   ? QSize(400, 200)
                                                           : QSize(200, 100);
        }
        TMetaTagEditor& model = w.mMetaTagEditors[1];
        const QImage picture = ModelPicture(model, type);
        QCOMPARE(picture.size(), stored);
        QVERIFY2(Near(Centre(picture), colour), qPrintable(Centre(picture).name()));
        QCOMPARE(ModelPictures(model).count(QString::number(type) + QLatin1Char(' ') + mime), 1);
        // The other pictures of the row, and the other row, are untouched.
        QCOMPARE(ModelPictures(model).size(), type == 3 || type == 4 ? 2 : 3);
        QCOMPARE(ModelPictures(w.mMetaTagEditors[0]), QStringList{QStringLiteral("3 image/png")});
        QVERIFY(Near(Centre(w.ui->MtEdPictureLb->DropImage()), colour));
        // The saved file holds it; the picture file waits in the
        // edited-picture folder until the next rebuild.
        // (A frame read from the file keeps its picture in memory.)
        if (type != 3 && type != 4)
            QVERIFY(!EditArtFiles().isEmpty());
        QVERIFY(model.SaveMetadata());
        int found = 0;
        for (const QJsonValue& v : MutagenPictures(wav)) {
            const QJsonArray apic = v.toArray();
            if (apic.at(0).toInt() != type)
                continue;
            ++found;
            // The model's writer stores every picture as JPEG.
            QCOMPARE(apic.at(1).toString(), QStringLiteral("image/jpeg"));
            const QByteArray bytes = QByteArray::fromBase64(apic.at(2).toString().toLatin1());
            QCOMPARE(Identify(bytes), QStringLiteral("JPEG %1 %2").arg(stored.width()).arg(stored.height()));
            QVERIFY2(Near(JudgedColour(bytes), colour), qPrintable(JudgedColour(bytes).name()));
        }
        QCOMPARE(found, 1);
        w.CreateMetaTagEditorList();
        QVERIFY(EditArtFiles().isEmpty());
    }

    // Cancel keeps the picture in the label, the model and the saved
    // file; "Remove picture" removes the shown type from the shown row.
    void cancelKeepsRemoveRemoves()
    {
        MainWindow& w = *mWindow;
        const QString wav = Copy(mTaggedWav, QStringLiteral("cancel.wav"));
        Show({wav}, 0);
        const QString lastDir = w.mSettings.LastPicDir;
        {
            TModalAnswerer answerer;
            answerer.CancelFileDialog();
            w.on_MtEdPicOpenBt_pressed();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(w.mSettings.LastPicDir, lastDir);
        QCOMPARE(w.focusWidget(), w.ui->MtEdFileNameCmb);
        QVERIFY(Near(Centre(w.ui->MtEdPictureLb->DropImage()), Qt::red));
        QCOMPARE(ModelPictures(w.mMetaTagEditors[0]),
                 (QStringList{QStringLiteral("3 image/jpeg"), QStringLiteral("4 image/jpeg")}));
        QVERIFY(!w.mMetaArtworkChanged);
        QVERIFY(w.mMetaTagEditors[0].SaveMetadata());
        QJsonArray pictures = MutagenPictures(wav);
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures.at(0).toArray().at(0).toInt() + pictures.at(1).toArray().at(0).toInt(), 3 + 4);

        {
            TModalAnswerer answerer;
            answerer.AnswerMenu(QStringLiteral("Remove picture"));
            w.onMtEdPictureContextMenu(QPoint(4, 4));
            QVERIFY(answerer.Done());
            QCOMPARE(answerer.Seen().first().text, QStringLiteral("Remove picture"));
        }
        QVERIFY(w.ui->MtEdPictureLb->DropImage().isNull());
        QCOMPARE(w.ui->MtEdPictureLb->text(), w.mDropPictureText);
        QVERIFY(w.mMetaArtworkChanged);
        QCOMPARE(ModelPictures(w.mMetaTagEditors[0]), QStringList{QStringLiteral("4 image/jpeg")});
        QVERIFY(w.mMetaTagEditors[0].SaveMetadata());
        pictures = MutagenPictures(wav);
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.at(0).toArray().at(0).toInt(), 4);
        // Nothing of that type left: the item cannot be chosen.
        {
            TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
            answerer.AnswerMenu(QStringLiteral("Remove picture"));
            w.onMtEdPictureContextMenu(QPoint(4, 4));
            QCOMPARE(answerer.Failures().size(), 1);
            QVERIFY2(answerer.Failures().first().contains(QStringLiteral("disabled")),
                     qPrintable(answerer.Failures().first()));
        }
        QCOMPARE(ModelPictures(w.mMetaTagEditors[0]), QStringList{QStringLiteral("4 image/jpeg")});
    }

    // A file no decoder reads gives a box that names it and why; the
    // label, the model and the folder setting's use stay as they were.
    void unreadable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("zero bytes") << QStringLiteral("x.png");
        QTest::newRow("truncated JPEG") << QStringLiteral("truncated.jpg");
        QTest::newRow("20000 x 20000 PNG") << QStringLiteral("huge.png");
    }
    void unreadable()
    {
        QFETCH(QString, file);
        MainWindow& w = *mWindow;
        Show({mTaggedWav}, 0);
        const QImage before = w.ui->MtEdPictureLb->DropImage();
        const QStringList pictures = ModelPictures(w.mMetaTagEditors[0]);
        const QImage front = ModelPicture(w.mMetaTagEditors[0], 3);
        TModalAnswerer answerer;
        answerer.AnswerFileDialog({Path(file)});
        answerer.AnswerMessageBox(QMessageBox::Ok, file);
        w.on_MtEdPicOpenBt_pressed();
        QVERIFY(answerer.Done());
        const QString text = answerer.Seen().at(1).text;
        QVERIFY2(text.startsWith(QStringLiteral("The picture cannot be read: ") + Path(file)), qPrintable(text));
        qInfo("%s", qPrintable(text));
        QCOMPARE(w.ui->MtEdPictureLb->DropImage(), before);
        QCOMPARE(ModelPictures(w.mMetaTagEditors[0]), pictures);
        QCOMPARE(ModelPicture(w.mMetaTagEditors[0], 3), front);
        QCOMPARE(w.mMetaPicturePath, QStringLiteral(".JPG"));
        QVERIFY(!w.mMetaArtworkChanged);
        QCOMPARE(w.focusWidget(), w.ui->MtEdFileNameCmb);
    }

    // A drop onto the label: the log lines, the picture in the shown row;
    // nothing stored without a row shown.
    void drop_data()
    {
        QTest::addColumn<int>("rows");      // in the table
        QTest::addColumn<int>("shownRow");  // -1: none, as right after a rebuild
        QTest::addColumn<int>("logLines");
        QTest::newRow("shown row") << 2 << 1 << 3;
        QTest::newRow("empty table") << 0 << -1 << 1;
        QTest::newRow("no row shown") << 2 << -1 << 3;
    }
    void drop()
    {
        QFETCH(int, rows);
        QFETCH(int, shownRow);
        QFETCH(int, logLines);
        MainWindow& w = *mWindow;
        const QStringList files = QStringList{mTaggedWav, mTaggedFlac}.mid(0, rows);
        // The table's current row is another one than the panel's.
        Show(files, shownRow, rows > 0 ? 0 : -1);
        w.ui->MtEdPicTypeCmb->setCurrentIndex(5);
        const QString statusBefore = w.mpLabel->text();
        QList<QStringList> before;
        for (const TMetaTagEditor& model : w.mMetaTagEditors)
            before << ModelPictures(model);
        {
            QMutexLocker lock(&w.mLogMutex);
            w.mLogBuffer.clear();
        }
        w.mLastLogMessage.clear();
        w.mMetaArtworkChanged = false;
        QImage dropped = Solid(640, 480, Qt::darkYellow);
        emit w.ui->MtEdPictureLb->PictureUpdated(dropped, QStringLiteral("PNG"));

        const QStringList lines = LogLines();
        QCOMPARE(lines.size(), logLines);
        QVERIFY2(lines.at(0).contains(QStringLiteral("&gt; Update picture event 640 x 480</p>")), qPrintable(lines.at(0)));
        if (logLines == 3) {
            QVERIFY2(lines.at(1).contains(QStringLiteral("&gt; Update picture event 2 640 x 480</p>")),
                     qPrintable(lines.at(1)));
            QVERIFY2(lines.at(2).contains(QStringLiteral("&gt; Update picture event 3</p>")), qPrintable(lines.at(2)));
        }
        for (int row = 0; row < w.mMetaTagEditors.size(); ++row) {
            if (row != shownRow) {
                QCOMPARE(ModelPictures(w.mMetaTagEditors[row]), before.at(row));
                continue;
            }
            QStringList expected = before.at(row) + QStringList{QStringLiteral("5 image/png")};
            expected.sort();
            QCOMPARE(ModelPictures(w.mMetaTagEditors[row]), expected);
            const QImage stored = ModelPicture(w.mMetaTagEditors[row], 5);
            QCOMPARE(stored.size(), QSize(400, 300));
            QVERIFY(Near(Centre(stored), Qt::darkYellow));
        }
        QCOMPARE(w.mMetaArtworkChanged, shownRow >= 0);
        if (rows > 0 && shownRow < 0) {
            QCOMPARE(w.mpLabel->text(), QStringLiteral("No file is shown in the metadata editor: the picture is not stored"));
            QCOMPARE(w.ui->MtEdPictureLb->text(), w.mDropPictureText);
            QVERIFY(w.ui->MtEdPictureLb->DropImage().isNull());
            // "Load..." asks for no file then.
            TModalAnswerer answerer;
            w.on_MtEdPicOpenBt_pressed();
            QVERIFY(answerer.Seen().isEmpty());
        } else {
            QCOMPARE(w.mpLabel->text(), statusBefore);
        }
    }

    // A web link dropped on the editor's label whose picture comes gzipped,
    // though the label asks for none, whole or cut after half with its
    // length and closed, chunked twice under chunked named twice, or cut
    // after half under a Content-Length that is no length: the label refuses
    // it, and the file's artwork stays as it was (nothing stored for the
    // chosen type, so nothing to save). Only a whole picture as it is gets
    // in.
    void codedWebPictureLeavesArtwork_data()
    {
        QTest::addColumn<int>("kind"); // 0 as it is, 1 gzip whole, 2 gzip cut after half, 3 chunked twice,
                                       // 4 'Nx' cut after half
        QTest::newRow("as it is") << 0;
        QTest::newRow("gzip content coding, whole") << 1;
        QTest::newRow("gzip content coding, cut after half and closed") << 2;
        QTest::newRow("chunked, chunked, picture chunked twice") << 3;
        QTest::newRow("Content-Length 'Nx', cut after half and closed") << 4;
    }
    void codedWebPictureLeavesArtwork()
    {
        QFETCH(int, kind);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        MainWindow& w = *mWindow;
        Show({mTaggedWav}, 0);
        w.ui->MtEdPicTypeCmb->setCurrentIndex(5);
        const QStringList before = ModelPictures(w.mMetaTagEditors[0]);
        QVERIFY(!before.join(u' ').contains(QStringLiteral("5 ")));
        w.mMetaArtworkChanged = false;

        // Detail all over, so that half of the stream decodes to a picture
        // with its upper half (as a photograph's does).
        QImage photo(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
        const QByteArray jpeg = Encoded(photo, "JPG");
        const judges::TRun gzip = judges::Run(QStringLiteral("gzip"), {QStringLiteral("-n"), QStringLiteral("-c")},
                                              judges::TOptions().Feed(jpeg));
        JUDGE_VERIFY(gzip);
        httptest::TExchange exchange = httptest::TExchange::Ok(kind == 0 ? jpeg : gzip.Out);
        if (kind == 2) {
            exchange = httptest::TExchange::Pieces({{gzip.Out.left(gzip.Out.size() / 2), 0}, {QByteArray(), 100}});
            exchange.AnnouncedLength = gzip.Out.size();
            exchange.CloseAfter = true;
        }
        if (kind == 3) {
            exchange = httptest::TExchange::Ok(httptest::ChunkFramed(jpeg, 0x4000), httptest::TExchange::TFraming::Chunked);
            exchange.TransferCodings = "chunked, chunked";
        } else if (kind == 4) {
            // Qt frames the body by the close, as it has no length.
            exchange = httptest::TExchange::Pieces({{jpeg.left(jpeg.size() / 2), 0}, {QByteArray(), 100}},
                                                   httptest::TExchange::TFraming::CloseDelimited);
            exchange.Headers.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(jpeg.size()) + "x"));
        } else if (kind != 0) {
            exchange.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        }
        httptest::THttpResponder server;
        QVERIFY(server.Start({exchange.For("/cover.jpg")}));
        QStringList labelLog;
        int pictures = 0;
        connect(w.ui->MtEdPictureLb, &QDragAndDropLabel::LogMessage, this,
                [&labelLog](QString text, QDateTime) { labelLog << text; });
        connect(w.ui->MtEdPictureLb, &QDragAndDropLabel::PictureUpdated, this, [&pictures] { ++pictures; });
        QMimeData data;
        data.setUrls({server.Url(QStringLiteral("/cover.jpg"))});
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(w.ui->MtEdPictureLb)->event(&drop);
        QTRY_COMPARE_WITH_TIMEOUT(pictures, 1, 30000);
        w.ui->MtEdPictureLb->disconnect(this);

        QStringList after = ModelPictures(w.mMetaTagEditors[0]);
        if (kind == 0) {
            QStringList expected = before + QStringList{QStringLiteral("5 image/png")};
            expected.sort();
            QCOMPARE(after, expected);
            QVERIFY(!ModelPicture(w.mMetaTagEditors[0], 5).isNull());
            return;
        }
        QCOMPARE(after, before);
        const QString reason =
            kind == 1   ? QStringLiteral("Download failed: Unrequested content encoding (gzip)")
            : kind == 2 ? QStringLiteral("Download failed: Length mismatch: received %1 of %2 bytes")
                              .arg(gzip.Out.size() / 2)
                              .arg(gzip.Out.size())
            : kind == 3 ? QStringLiteral("Download failed: Unrequested transfer encoding (chunked, chunked)")
                        : QStringLiteral("Download failed: Invalid content length (%1x)").arg(jpeg.size());
        QVERIFY2(labelLog.contains(reason), qPrintable(labelLog.join(u'\n')));
        QVERIFY(w.ui->MtEdPictureLb->DropImage().isNull());
    }

    // Saved by each model's own writer, which stores pictures as JPEG:
    // mutagen and metaflac read exactly one picture of the type, with its
    // MIME type and size.
    void intoFiles_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("picture"); // empty: a 640 x 480 drop
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("modelMime"); // in the model, before saving
        QTest::addColumn<QSize>("size");
        QTest::newRow("WAV, JPEG loaded") << QStringLiteral("plain.wav") << QStringLiteral("wide.jpg") << 4
                                          << QStringLiteral("image/jpeg") << QSize(400, 200);
        QTest::newRow("AIFF, dropped") << QStringLiteral("plain.aiff") << QString() << 6
                                       << QStringLiteral("image/png") << QSize(400, 300);
        QTest::newRow("DSF, GIF loaded") << QStringLiteral("plain.dsf") << QStringLiteral("small.gif") << 3
                                         << QStringLiteral("image/png") << QSize(200, 100);
        QTest::newRow("FLAC with a front cover, PNG loaded") << QStringLiteral("tagged.flac")
                                                             << QStringLiteral("wide.png") << 4
                                                             << QStringLiteral("image/png") << QSize(400, 200);
    }
    void intoFiles()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, picture);
        QFETCH(int, type);
        QFETCH(QString, modelMime);
        QFETCH(QSize, size);
        MainWindow& w = *mWindow;
        const QString file = Copy(Path(fixture), QStringLiteral("saved.") + QFileInfo(fixture).suffix());
        Show({file}, 0);
        w.ui->MtEdPicTypeCmb->setCurrentIndex(type);
        if (picture.isEmpty()) {
            QImage dropped = Solid(640, 480, Qt::cyan);
            emit w.ui->MtEdPictureLb->PictureUpdated(dropped, QStringLiteral("PNG"));
        } else {
            TModalAnswerer answerer;
            answerer.AnswerFileDialog({Path(picture)});
            w.on_MtEdPicOpenBt_pressed();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(ModelPictures(w.mMetaTagEditors[0]).count(QString::number(type) + QLatin1Char(' ') + modelMime), 1);
        QVERIFY(w.mMetaTagEditors[0].SaveMetadata());
        const QString sizeText = QStringLiteral("%1 %2").arg(size.width()).arg(size.height());
        if (file.endsWith(QLatin1String(".flac"))) {
            const QStringList blocks = MetaflacPictures(file);
            QCOMPARE(blocks.count(QString::number(type) + QStringLiteral(" image/jpeg ") + sizeText), 1);
            QCOMPARE(blocks.size(), 2); // the front cover kept
        }
        int found = 0;
        for (const QJsonValue& v : MutagenPictures(file)) {
            const QJsonArray apic = v.toArray();
            if (apic.at(0).toInt() != type)
                continue;
            ++found;
            QCOMPARE(apic.at(1).toString(), QStringLiteral("image/jpeg"));
            QCOMPARE(Identify(QByteArray::fromBase64(apic.at(2).toString().toLatin1())),
                     QStringLiteral("JPEG ") + sizeText);
        }
        QCOMPARE(found, 1);
    }

    // The album picture: the first file chosen, scaled to the largest size
    // within the limits (enlarged too); LastPicDir and the focus after it.
    void albumLoad_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QSize>("kept");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("3000 x 3000 JPEG") << QStringList{QStringLiteral("square.jpg")} << QSize(400, 400)
                                          << QColor(Qt::blue);
        QTest::newRow("1000 x 500 PNG") << QStringList{QStringLiteral("wide.png")} << QSize(400, 200)
                                        << QColor(Qt::green);
        QTest::newRow("200 x 100 GIF") << QStringList{QStringLiteral("small.gif")} << QSize(400, 200)
                                       << QColor(Qt::magenta);
        QTest::newRow("three files") << QStringList{QStringLiteral("small.gif"), QStringLiteral("square.jpg"),
                                                    QStringLiteral("yellow.png")}
                                     << QSize() << QColor();
    }
    void albumLoad()
    {
        QFETCH(QStringList, files);
        QFETCH(QSize, kept);
        QFETCH(QColor, colour);
        MainWindow& w = *mWindow;
        w.ui->RightTab->setCurrentWidget(w.ui->AlbumArtTab);
        QStringList paths;
        for (const QString& file : files)
            paths << Path(file);
        TModalAnswerer answerer;
        answerer.AnswerFileDialog(paths, QString(), [this] { NoteDialogFirst(); });
        w.on_AlbumArtPicOpenBt_pressed();
        QVERIFY(answerer.Done());
        QCOMPARE(answerer.Seen().first().text, QDir::homePath());
        QCOMPARE(w.mSettings.LastPicDir, mDir.path());
        QCOMPARE(w.focusWidget(), w.ui->MtEdFileNameCmb);
        if (!colour.isValid()) {
            const QString chosen = QFileInfo(mDialogFirst).fileName();
            QVERIFY2(files.contains(chosen), qPrintable(mDialogFirst));
            colour = chosen == QLatin1String("yellow.png") ? QColor(Qt::yellow)
                   : chosen == QLatin1String("square.jpg") ? QColor(Qt::blue)
                                                           : QColor(Qt::magenta);
            kept = chosen == QLatin1String("small.gif") ? QSize(400, 200) : QSize(400, 400);
        }
        QCOMPARE(w.mAlbumArtPixmap.size(), kept);
        const QImage image = w.mAlbumArtPixmap.toImage();
        QVERIFY2(Near(Centre(image), colour), qPrintable(Centre(image).name()));
        // The label shows the kept picture.
        QVERIFY(Near(Centre(w.ui->AlbumArtLb->DropImage()), colour));
    }

    // Cancel and an unreadable file keep the album picture; only "Remove
    // picture" removes it.
    void albumKeptUntilRemoved()
    {
        MainWindow& w = *mWindow;
        w.ui->RightTab->setCurrentWidget(w.ui->AlbumArtTab);
        {
            TModalAnswerer answerer;
            answerer.AnswerFileDialog({Path(QStringLiteral("wide.png"))});
            w.on_AlbumArtPicOpenBt_pressed();
            QVERIFY(answerer.Done());
        }
        const QImage kept = w.mAlbumArtPixmap.toImage();
        QCOMPARE(kept.size(), QSize(400, 200));
        w.mSettings.LastPicDir = QDir::homePath();
        {
            TModalAnswerer answerer;
            answerer.CancelFileDialog();
            w.on_AlbumArtPicOpenBt_pressed();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(w.mAlbumArtPixmap.toImage(), kept);
        QCOMPARE(w.mSettings.LastPicDir, QDir::homePath());
        QCOMPARE(w.focusWidget(), w.ui->MtEdFileNameCmb);
        for (const char* name : {"truncated.jpg", "x.png", "huge.png"}) {
            const QString file = Path(QLatin1String(name));
            TModalAnswerer answerer;
            answerer.AnswerFileDialog({file});
            answerer.AnswerMessageBox(QMessageBox::Ok, QLatin1String(name));
            w.on_AlbumArtPicOpenBt_pressed();
            QVERIFY(answerer.Done());
            QVERIFY2(answerer.Seen().at(1).text.startsWith(QStringLiteral("The picture cannot be read: ") + file),
                     qPrintable(answerer.Seen().at(1).text));
            QCOMPARE(w.mAlbumArtPixmap.toImage(), kept);
            QVERIFY(Near(Centre(w.ui->AlbumArtLb->DropImage()), Qt::green));
        }
        {
            TModalAnswerer answerer;
            answerer.AnswerMenu(QStringLiteral("Remove picture"));
            w.onAlbumArtContextMenu(QPoint(4, 4));
            QVERIFY(answerer.Done());
        }
        QVERIFY(w.mAlbumArtPixmap.isNull());
        QVERIFY(w.ui->AlbumArtLb->DropImage().isNull());
        QCOMPARE(w.ui->AlbumArtLb->text(), w.mDropPictureText);
        // Nothing left to remove.
        TModalAnswerer answerer(TModalAnswerer::TOnFailure::RecordOnly);
        answerer.AnswerMenu(QStringLiteral("Remove picture"));
        w.onAlbumArtContextMenu(QPoint(4, 4));
        QCOMPARE(answerer.Failures().size(), 1);
        QVERIFY(answerer.Failures().first().contains(QStringLiteral("disabled")));
    }

    // A run from the Start button over a WAV and a FLAC input: with
    // "Cover (back)" every output carries the album picture as its one
    // picture; with "Other" none does, and the cover beside the inputs is
    // embedded instead.
    void albumPictureInOutputs_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<int>("type");
        for (int type : {4, 0}) {
            const QString name = type == 4 ? QStringLiteral("Cover (back)") : QStringLiteral("Other");
            QTest::newRow(qPrintable(QStringLiteral("WAV, ") + name)) << QStringLiteral("WAV") << 44100
                                                                        << QStringLiteral("16 bit") << type;
            QTest::newRow(qPrintable(QStringLiteral("AIFF, ") + name)) << QStringLiteral("AIFF") << 44100
                                                                         << QStringLiteral("16 bit") << type;
            QTest::newRow(qPrintable(QStringLiteral("DSF, ") + name)) << QStringLiteral("DSF") << 2822400
                                                                        << QStringLiteral("1 bit") << type;
            QTest::newRow(qPrintable(QStringLiteral("FLAC, ") + name)) << QStringLiteral("FLAC") << 44100
                                                                         << QStringLiteral("16 bit") << type;
        }
    }
    void albumPictureInOutputs()
    {
        QFETCH(QString, format);
        QFETCH(int, rate);
        QFETCH(QString, bits);
        QFETCH(int, type);
        MainWindow& w = *mWindow;
        w.mSettings.ReNameLastDirsArtistAlbum = false;
        w.mSettings.PickUpArtworkFile = true;
        const QString in = Path(QStringLiteral("albumin"));
        const QString out = Path(QStringLiteral("albumout"));
        QVERIFY(QDir().mkpath(in));
        QDir(out).removeRecursively();
        QVERIFY(QDir().mkpath(out));
        const QString wav = in + QStringLiteral("/one.wav");
        const QString flac = in + QStringLiteral("/two.flac");
        if (!QFileInfo::exists(wav)) {
            QVERIFY(QFile::copy(Path(QStringLiteral("plain.wav")), wav));
            QVERIFY(QFile::copy(Path(QStringLiteral("plain.flac")), flac));
            QVERIFY(testfiles::WriteBytes(in + QStringLiteral("/cover.jpg"),
                                          Encoded(Solid(120, 120, QColor(255, 128, 0)), "JPG")));
        }
        // The album picture, 400 x 400 blue, of the type.
        {
            TModalAnswerer answerer;
            answerer.AnswerFileDialog({Path(QStringLiteral("square.jpg"))});
            w.on_AlbumArtPicOpenBt_pressed();
            QVERIFY(answerer.Done());
        }
        QCOMPARE(w.mAlbumArtPixmap.size(), QSize(400, 400));
        w.ui->AlbumArtPicTypeCmb->setCurrentIndex(type);
        // The output choices.
        const int f = w.ui->OutFormatCmb->findText(format);
        QVERIFY2(f >= 0, qPrintable(format));
        w.ui->OutFormatCmb->setCurrentIndex(f);
        const int r = w.ui->FreqDiskrCmb->findText(w.SampleRateIntToStr(rate));
        QVERIFY(r >= 0);
        w.ui->FreqDiskrCmb->setCurrentIndex(r);
        const int b = w.ui->OutBitCmb->findText(bits);
        QVERIFY2(b >= 0, qPrintable(bits));
        w.ui->OutBitCmb->setCurrentIndex(b);

        TWindowRun run(w);
        run.SetInputs({wav, flac});
        run.SetOutputFolder(out);
        QVERIFY2(run.Start(), qPrintable(run.Failure()));
        const QStringList problems =
            run.AfterRunProblems(out, {QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff"),
                                       QStringLiteral("dsf"), QStringLiteral("flac")},
                                 2);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n')) + QLatin1Char('\n')
                                                + run.Log().join(QLatin1Char('\n'))));
        const int wantType = type > 0 ? type : 3;
        const QColor wantColour = type > 0 ? QColor(Qt::blue) : QColor(255, 128, 0);
        const QString wantSize = type > 0 ? QStringLiteral("400 400") : QStringLiteral("120 120");
        for (const QString& output : run.NewFiles()) {
            const QJsonArray pictures = MutagenPictures(output);
            QCOMPARE(pictures.size(), 1);
            const QJsonArray apic = pictures.at(0).toArray();
            QCOMPARE(apic.at(0).toInt(), wantType);
            QCOMPARE(apic.at(1).toString(), QStringLiteral("image/jpeg"));
            const QByteArray bytes = QByteArray::fromBase64(apic.at(2).toString().toLatin1());
            QCOMPARE(Identify(bytes), QStringLiteral("JPEG ") + wantSize);
            const QImage embedded = QImage::fromData(bytes);
            QVERIFY2(Near(Centre(embedded), wantColour), qPrintable(output + QLatin1Char(' ') + Centre(embedded).name()));
            if (output.endsWith(QLatin1String(".flac")))
                QCOMPARE(MetaflacPictures(output),
                         QStringList{QString::number(wantType) + QStringLiteral(" image/jpeg ") + wantSize});
        }
    }

    // A drop on the album-art label reaches the window's receiver, and the
    // label keeps the picture across a window resize.
    void albumArtDropInTheWindow()
    {
        std::unique_ptr<MainWindow> window = NewTestWindow();
        MainWindow& w = *window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDragAndDropLabel* art = w.ui->AlbumArtLb;
        QMimeData data;
        data.setImageData(Solid(300, 200, Qt::darkBlue));
        // Straight to the label's handler: the application delivers drops
        // only inside a drag it runs itself.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(art)->event(&drop);
        QVERIFY(!w.mAlbumArtPixmap.isNull());
        w.resize(w.width() + 120, w.height() + 60);
        QCoreApplication::processEvents();
        QCOMPARE(art->DropImage().size(), QSize(300, 200));
        QVERIFY(!art->pixmap().isNull());
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppMetadataArtwork)
#include "tst_app_metadata_artwork.moc"
