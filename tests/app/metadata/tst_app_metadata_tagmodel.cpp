// The tag model of an input row: its text tags, numbering, choices and value
// semantics as tables; reading WAV, RF64, AIFF, DSF and FLAC files that
// mutagen, metaflac or ffmpeg tagged; saving judged by mutagen, ffprobe and
// ffmpeg's audio MD5; renaming; pictures judged by ImageMagick; and the
// editor's Cancel, which must not lose the pictures of the restored row.

#include "app/metadata/namederivation.h"
#include "app/metadata/tmetatageditor.h"

#include "containers/tdsffilework.h"
#include "dsffixture.h"

#include "judges.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using TFrame = TAudioFileWork::TId3FrameDecoded;

namespace {

// Creates a model bound to the path without reading the file, so tests that need no audio can pass
// paths such as /m/a.wav that they never create. The encoding defaults to 1, the value a newly
// added text frame then carries, as the table of setStringTag shows.
TMetaTagEditor Bound(const QString& path, quint8 encoding = 1)
{
    TMetaTagEditor model;
    TMetaTagEditor::TParams p;
    p.FileName = path;
    p.MetadataTextEncoding = encoding;
    model.Create(p);
    return model;
}

// Each item is a key and a value joined by '='. A text frame takes its text ("TIT2=Title"), while
// "APIC3=" takes the path of a picture file. The run is returned unjudged, so callers wrap it in
// JUDGE_VERIFY; otherwise a tagging failure would show up later as a wrong read.
judges::TRun Tag(const QString& path, const QStringList& items)
{
    return judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"),
                                   QStringList{QStringLiteral("tag"), path} + items);
}

QJsonObject ReadTags(const QString& path)
{
    const judges::TRun run =
        judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"), {QStringLiteral("read"), path});
    // A failed run is only reported, not returned. Output that is no JSON object gives an empty
    // object, whose values read as empty strings, so the caller's comparison with the expected
    // text is what fails the test.
    if (!run)
        qWarning("%s", qPrintable(run.Failure()));
    return QJsonDocument::fromJson(run.Out).object();
}

// A 0.2 s tone written by ffmpeg in the container the suffix names.
bool MakeAudio(const QString& path)
{
    // Lowering the case sends "r2.WAV" and "s2.Wav" down the same branch as "wav".
    const QString suffix = QFileInfo(path).suffix().toLower();
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=0.2")};
    // The RF64 title is written here by ffmpeg because readFile does not run the tagging script on
    // this suffix; its row expects this exact text. The mp3 and xyz suffixes below get WAV data on
    // purpose: the content is readable audio, so a refusal to read must come from the suffix.
    if (suffix == QLatin1String("rf64"))
        args << QStringLiteral("-f") << QStringLiteral("wav") << QStringLiteral("-rf64") << QStringLiteral("always")
             << QStringLiteral("-metadata") << QStringLiteral("title=Wide title");
    else if (suffix == QLatin1String("aif") || suffix == QLatin1String("aiff"))
        args << QStringLiteral("-f") << QStringLiteral("aiff");
    else if (suffix == QLatin1String("flac"))
        args << QStringLiteral("-f") << QStringLiteral("flac");
    else if (suffix == QLatin1String("mp3") || suffix == QLatin1String("xyz"))
        args << QStringLiteral("-f") << QStringLiteral("wav");
    else
        args << QStringLiteral("-f") << QStringLiteral("wav") << QStringLiteral("-bitexact");
    // DSF comes from the fixture writer instead of ffmpeg, and the arguments gathered above are
    // dropped for it.
    if (suffix == QLatin1String("dsf"))
        return dsffixture::WriteConstant(path, 28224);
    // The path goes last because ffmpeg applies the options before an output name to that output.
    return judges::Run(QStringLiteral("ffmpeg"), args << path).Ok();
}

// Encodes a picture of one colour in memory. The tests recognise a picture afterwards by its size,
// or by a single pixel, which is enough since every pixel is the same.
QByteArray PictureBytes(int width, int height, const char* format, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Feeds the bytes to ImageMagick on standard input, which "-" names, and gives format, width and
// height as one text, for example "JPEG 500 400". The format comes from the bytes themselves, not
// from what the model says about them.
QString Identify(const QByteArray& bytes)
{
    return judges::Run(QStringLiteral("identify"),
                       {QStringLiteral("-format"), QStringLiteral("%m %w %h"), QStringLiteral("-")},
                       judges::TOptions().Feed(bytes))
        .Text();
}

// The picture bytes of the judge's first APIC of the type; empty when none.
QByteArray JudgedPicture(const QJsonObject& tags, int type)
{
    // An entry holds the picture type at index 0 and the base64 data at index 2. Without an APIC
    // key the array is empty and the loop does not run, so a missing picture and a missing key
    // give the same empty result.
    for (const QJsonValue& v : tags.value(QStringLiteral("APIC")).toArray())
        if (v.toArray().at(0).toInt() == type)
            return QByteArray::fromBase64(v.toArray().at(2).toString().toLatin1());
    return QByteArray();
}

} // namespace

// Qt Test runs initTestCase first and then the slots in turn, calling a slot once per row when a
// slot of the same name with "_data" exists. Tests that need real files share the one temporary
// folder, so their file names must not clash with a file another test still relies on; Fresh
// clears leftovers. Picture tests make their own cache folder, which vanishes at the end of the
// test.
class TstAppMetadataTagModel : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // Gives a path in the shared folder with no file left there. Write permission is restored
    // first because some tests leave read-only files behind, which some platforms refuse to
    // delete. When nothing exists, both calls fail harmlessly and their results are ignored.
    QString Fresh(const QString& name)
    {
        const QString path = mDir.filePath(name);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        // Checked once, before the other slots, because nearly every file and picture test below
        // depends on these external programs.
        JUDGES_REQUIRE("ffmpeg", "ffprobe", "identify", judges::Python());
    }

    // ---- the model's own rules ----

    void setStringTag_data()
    {
        QTest::addColumn<QString>("existing");   // TALB frame text; "-" none
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("stored");     // TALB frame text; "-" none
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("storedEncoding");
        // The text is trimmed before it is stored, and a new frame takes the model's encoding,
        // here 1.
        QTest::newRow("added, trimmed") << "-" << "  Album  " << 1 << true << "Album" << true << 1;
        // The comparison comes after trimming: " Album " equals the stored "Album", so the call
        // succeeds without marking the model changed. The encoding stays 0, the value the frame
        // had before, although the model was created with 1; a frame already there keeps its own
        // encoding, also in the next row where the text changes.
        QTest::newRow("same text again") << "Album" << " Album " << 1 << true << "Album" << false << 0;
        QTest::newRow("changed") << "Album" << "Other" << 1 << true << "Other" << true << 0;
        // Empty text creates no frame and is the one case here that returns false. With a frame
        // present, as in the next row, the same text succeeds and leaves the frame in place with
        // empty text.
        QTest::newRow("empty, none there") << "-" << "" << 1 << false << "-" << false << 0;
        QTest::newRow("empty empties") << "Album" << "" << 1 << true << "" << true << 0;
        // Blanks do not count as empty text: a frame is added, and trimming then leaves it without
        // text. Compare the row with "" and no frame, where nothing is added.
        QTest::newRow("blanks add an empty frame") << "-" << "   " << 1 << true << "" << true << 1;
        QTest::newRow("encoding 255 gives 0") << "-" << "x" << 255 << true << "x" << true << 0;
        QTest::newRow("encoding 3 kept") << "-" << "x" << 3 << true << "x" << true << 3;
    }
    void setStringTag()
    {
        QFETCH(QString, existing);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        QFETCH(bool, result);
        QFETCH(QString, stored);
        QFETCH(bool, changed);
        QFETCH(int, storedEncoding);
        TMetaTagEditor model = Bound(QStringLiteral("/m/a.wav"), quint8(encoding));
        // The frame goes straight into the list rather than through a setter, so the model is
        // still unchanged when SetAlbum runs and IsChanged at the end speaks for that call alone.
        // Its encoding is left at the default.
        if (existing != QLatin1String("-")) {
            TFrame f;
            f.Id = QStringLiteral("TALB");
            f.Text = existing;
            model.Frames().append(f);
        }
        QCOMPARE(model.SetAlbum(text), result);
        // One frame at most, also when one existed before: the setter edits the frame in place and
        // does not append a second TALB.
        QCOMPARE(model.Frames().size(), stored == QLatin1String("-") ? 0 : 1);
        if (stored != QLatin1String("-")) {
            QCOMPARE(model.GetAlbum(), stored);
            QCOMPARE(int(model.Frames()[0].TextEncoding), storedEncoding);
        }
        QCOMPARE(model.IsChanged(), changed);
    }

    // With several frames of one id, the getter returns the first and the setter changes the
    // first; the second stays as it is and is still listed by GetStringTags.
    void twoArtistFrames()
    {
        TMetaTagEditor model = Bound(QStringLiteral("/m/a.wav"));
        TFrame a;
        a.Id = QStringLiteral("TPE1");
        a.Text = QStringLiteral("First");
        TFrame b = a;
        b.Text = QStringLiteral("Second");
        model.Frames() << a << b;
        QCOMPARE(model.GetArtist(), QStringLiteral("First"));
        QVERIFY(model.SetArtist(QStringLiteral("New")));
        QCOMPARE(model.Frames()[0].Text, QStringLiteral("New"));
        QCOMPARE(model.Frames()[1].Text, QStringLiteral("Second"));
        QCOMPARE(model.GetStringTags(QStringLiteral("TPE1")).size(), 2);
    }

    void numbering_data()
    {
        QTest::addColumn<QString>("text");   // "-": no frame; "unbound"
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("total");
        // -1 means the part is absent, 0 that it is there but is no usable number. "7" has no
        // total, hence 7 and -1; "/12" has no number, hence -1 and 12; "A/B" has both parts but
        // neither is numeric, hence 0 and 0.
        QTest::newRow("7") << "7" << 7 << -1;
        QTest::newRow("7/12") << "7/12" << 7 << 12;
        QTest::newRow("/12") << "/12" << -1 << 12;
        QTest::newRow("7/") << "7/" << 7 << -1;
        QTest::newRow("A/B") << "A/B" << 0 << 0;
        QTest::newRow("05/14") << "05/14" << 5 << 14;
        QTest::newRow("x") << "x" << 0 << -1;
        // The two parts are parsed apart: the number overflows int and becomes 0, while the total
        // 3 is still read.
        QTest::newRow("beyond int") << "99999999999/3" << 0 << 3;
        QTest::newRow("no frame") << "-" << -1 << -1;
        // This text also ends up in the frames of the unbound model. On a bound one it would give
        // 0 as "x" does, so the -1 shows that the missing binding decides, before the text is
        // looked at.
        QTest::newRow("unbound") << "unbound" << -1 << -1;
    }
    void numbering()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(int, total);
        TMetaTagEditor model = text == QLatin1String("unbound") ? TMetaTagEditor() : Bound(QStringLiteral("/m/a.wav"));
        // Track and disk follow the same parsing rules, so one row drives both: TRCK feeds
        // GetTrack and GetTracks, TPOS feeds GetDisk and GetDisks.
        for (const char* id : {"TRCK", "TPOS"}) {
            TFrame f;
            f.Id = QLatin1String(id);
            f.Text = text;
            if (text != QLatin1String("-"))
                model.Frames().append(f);
        }
        QCOMPARE(model.GetTrack(), number);
        QCOMPARE(model.GetTracks(), total);
        QCOMPARE(model.GetDisk(), number);
        QCOMPARE(model.GetDisks(), total);
    }

    // Before Create, setters have no effect, paths are empty and reading, saving and renaming
    // report false instead of failing hard. The bound model in the second half shows the contrast:
    // the assigned value sticks, and one that was never set stays -1.
    void unboundModel()
    {
        TMetaTagEditor model;
        model.SetYearAssign(3);
        model.SetArtworkAssign(2);
        QCOMPARE(model.GetYearAssign(), -1);
        QCOMPARE(model.GetArtworkAssign(), -1);
        QVERIFY(!model.SetFileName(QStringLiteral("x.wav")));
        QVERIFY(!model.SetTrack(QStringLiteral("1/2")));
        QCOMPARE(model.GetFilePathName(), QString());
        QCOMPARE(model.GetFilePath(), QString());
        QVERIFY(!model.ReadFile());
        QVERIFY(!model.SaveMetadata());
        TMetaTagEditor bound = Bound(QStringLiteral("/m/dir/a.wav"));
        bound.SetYearAssign(3);
        QCOMPARE(bound.GetYearAssign(), 3);
        QCOMPARE(bound.GetFilePath(), QStringLiteral("/m/dir"));
        QCOMPARE(bound.GetFileNameAssign(), -1);
    }

    // A copy shares frames until one side changes; assigning the saved copy
    // back restores frames, paths and flags.
    void copyAndRestore()
    {
        TMetaTagEditor model = Bound(QStringLiteral("/m/a.wav"));
        model.SetAlbum(QStringLiteral("Saved"));
        const TMetaTagEditor saved = model;
        // The check uses constData because a plain data() on the non-const list would detach it
        // and break the very sharing being tested. Equal addresses mean that the copy has not
        // duplicated the frames yet.
        QVERIFY(saved.Frames().constData() == model.Frames().constData());
        model.SetAlbum(QStringLiteral("Edited"));
        model.SetFileName(QStringLiteral("b.wav"));
        QVERIFY(saved.Frames().constData() != model.Frames().constData());
        QCOMPARE(saved.GetAlbum(), QStringLiteral("Saved"));
        model = saved;
        QCOMPARE(model.GetAlbum(), QStringLiteral("Saved"));
        QCOMPARE(model.GetFileName(), QStringLiteral("a.wav"));
        // The copy was taken after SetAlbum, so the flag it brings back is true. Restoring returns
        // the model to the state at the time of the copy, not to an unedited one.
        QVERIFY(model.IsChanged());
        QVERIFY(model.IsCreated());
    }

    // ---- reading by suffix ----

    void readFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("title");
        QTest::newRow("wav") << "r.wav" << true << "Title wav";
        QTest::newRow("WAV") << "r2.WAV" << true << "Title WAV";
        QTest::newRow("rf64") << "r.rf64" << true << "Wide title";
        QTest::newRow("aiff") << "r.aiff" << true << "Title aiff";
        QTest::newRow("aif") << "r.aif" << true << "Title aif";
        QTest::newRow("dsf") << "r.dsf" << true << "Title dsf";
        QTest::newRow("flac") << "r.flac" << true << "Title flac";
        QTest::newRow("mp3") << "r.mp3" << false << "";
        QTest::newRow("unknown suffix") << "r.xyz" << false << "";
    }
    void readFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(QString, title);
        const QString path = Fresh(name);
        QVERIFY(MakeAudio(path));
        const QString suffix = QFileInfo(path).suffix().toLower();
        // RF64 already has its title from ffmpeg, and files that must be refused need no tags.
        if (suffix != QLatin1String("rf64") && ok)
            JUDGE_VERIFY(Tag(path, {QStringLiteral("TIT2=") + title, QStringLiteral("TALB=Album"),
                                    QStringLiteral("TPE1=Artist")}));
        TMetaTagEditor model = Bound(path);
        // A frame that is in the list before reading. When the read is refused, the count of 1
        // below proves that the list was neither cleared nor added to.
        TFrame stale;
        stale.Id = QStringLiteral("TXXX");
        model.Frames().append(stale);
        QCOMPARE(model.ReadFile(), ok);
        // After a read attempt the two flags are opposites, whether it succeeded or not.
        QCOMPARE(model.IsTagsRead(), ok);
        QCOMPARE(model.IsTagsNotRead(), !ok);
        if (!ok) {
            QCOMPARE(model.Frames().size(), 1);
            return;
        }
        QCOMPARE(model.GetTrackName(), title);
        if (suffix != QLatin1String("rf64")) {
            QCOMPARE(model.GetAlbum(), QStringLiteral("Album"));
            QCOMPARE(model.GetArtist(), QStringLiteral("Artist"));
        }
    }

    // A read-only AIFF is not read, a read-only WAV is; a damaged file
    // leaves the frames as they were.
    void readRefusals()
    {
        for (const char* name : {"ro.aiff", "ro.wav"}) {
            const QString path = Fresh(QString::fromLatin1(name));
            QVERIFY(MakeAudio(path));
            JUDGE_VERIFY(Tag(path, {QStringLiteral("TIT2=Read only")}));
            // Permissions are cut after tagging, since the tagging script has to write the file.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
            TMetaTagEditor model = Bound(path);
            const bool wav = path.endsWith(QLatin1String(".wav"));
            QCOMPARE(model.ReadFile(), wav);
            // A refused read leaves the new model without a TIT2 frame, so the title is empty for
            // the AIFF.
            QCOMPARE(model.GetTrackName(), wav ? QStringLiteral("Read only") : QString());
        }
        const QString damaged = Fresh(QStringLiteral("damaged.wav"));
        // The length 16 is given explicitly because the NUL bytes in the size field would
        // otherwise end the text after five bytes. The data stops right after the id of the "fmt "
        // chunk: the header announces 16 more bytes, but only 8 follow, and there is no audio.
        QVERIFY(testfiles::WriteBytes(damaged, QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)));
        TMetaTagEditor model = Bound(damaged);
        // Set before the read so that there is a frame to lose; a reader that cleared the list
        // before noticing the damage would fail the last check.
        model.SetAlbum(QStringLiteral("kept"));
        QVERIFY(!model.ReadFile());
        QCOMPARE(model.GetAlbum(), QStringLiteral("kept"));
    }

    // ---- saving ----

    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wav") << "s.wav";
        QTest::newRow("Wav in mixed case") << "s2.Wav";
        QTest::newRow("aiff") << "s.aiff";
        QTest::newRow("dsf") << "s.dsf";
        QTest::newRow("flac") << "s.flac";
        QTest::newRow("rf64") << "s.rf64";
    }
    void save()
    {
        QFETCH(QString, name);
        const QString path = Fresh(name);
        QVERIFY(MakeAudio(path));
        // Taken before the first save as the reference. ffmpeg computes it over the audio, so tags
        // may grow or move within the file, but one altered sample would change it.
        const QString md5 = judges::AudioMd5(path);
        TMetaTagEditor model = Bound(path);
        // The read has to come before the save: a model that has read nothing writes no tags, as
        // rename shows.
        QVERIFY(model.ReadFile());
        QVERIFY(!model.IsChanged());
        if (name == QLatin1String("s.wav")) {
            // Nothing edited: the missing TSSE is added, and that is a change.
            QVERIFY(model.SaveMetadata());
            QVERIFY(model.IsChanged());
            // Reading again is what clears the changed flag; a save leaves it as it is. Only from
            // this clean state can the next save show that it adds nothing when TSSE is already
            // there.
            QVERIFY(model.ReadFile());
            QVERIFY(!model.IsChanged());
            QVERIFY(model.SaveMetadata());
            QVERIFY(!model.IsChanged());   // TSSE was there already
        }
        model.SetTrackName(QStringLiteral("Edited title"));
        model.SetAlbum(QStringLiteral("Edited album"));
        QVERIFY(model.SaveMetadata());
        QCOMPARE(model.GetStringTag(QStringLiteral("TSSE")), QStringLiteral("Encoded with Tarnwell"));
        // Still true after a successful save, so the flag cannot be used to tell whether edits are
        // still unsaved.
        QVERIFY(model.IsChanged());
        QVERIFY(!model.IsFileRenamed());
        QCOMPARE(judges::AudioMd5(path), md5);
        // RF64 is judged through ffprobe's format tags instead of the script, so it ends here.
        if (name.endsWith(QLatin1String(".rf64"))) {
            QCOMPARE(judges::Probe(path, QStringLiteral("format_tags=title")), QStringLiteral("Edited title"));
            QCOMPARE(judges::Probe(path, QStringLiteral("format_tags=album")), QStringLiteral("Edited album"));
            return;
        }
        const QJsonObject tags = ReadTags(path);
        QCOMPARE(tags.value(QStringLiteral("TIT2")).toString(), QStringLiteral("Edited title"));
        QCOMPARE(tags.value(QStringLiteral("TALB")).toString(), QStringLiteral("Edited album"));
        // For FLAC, TSSE is checked in the model above but not in the file.
        if (!name.endsWith(QLatin1String(".flac")))
            QCOMPARE(tags.value(QStringLiteral("TSSE")).toString(), QStringLiteral("Encoded with Tarnwell"));
    }

    // Renaming: a never-read model writes no tags but takes its new name;
    // a name that exists keeps the path; names that leave the folder are
    // refused with the tags still written; RenameFileBack restores.
    void rename()
    {
        const QString path = Fresh(QStringLiteral("n.wav"));
        QVERIFY(MakeAudio(path));
        // Kept to show that the rename moves the file without touching a byte, as no tags are
        // written in this first part.
        const QByteArray bytes = testfiles::ReadBytes(path);
        TMetaTagEditor model = Bound(path);
        QVERIFY(model.SetFileName(QStringLiteral("renamed.wav")));
        // False speaks for the tags alone here: the rename is carried out all the same, as the
        // next checks show. A caller must look at IsFileRenamed and IsTagsWritten to learn which
        // half succeeded.
        QVERIFY(!model.SaveMetadata());   // no suffix read: no tag write
        QVERIFY(model.IsFileRenamed());
        QVERIFY(!model.IsTagsWritten());
        const QString renamed = mDir.filePath(QStringLiteral("renamed.wav"));
        QCOMPARE(model.GetFilePathName(), renamed);
        QCOMPARE(testfiles::ReadBytes(renamed), bytes);
        // Undoes both sides: the file on disk and the path in the model. The steps below rely on
        // it, since they go on working with n.wav.
        QVERIFY(model.RenameFileBack());
        QCOMPARE(model.GetFilePathName(), path);
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(renamed));

        const QString taken = Fresh(QStringLiteral("taken.wav"));
        QVERIFY(MakeAudio(taken));
        // From here on the model has read the file, so its saves write tags as well.
        QVERIFY(model.ReadFile());
        model.SetTrackName(QStringLiteral("Still written"));
        model.SetFileName(QStringLiteral("taken.wav"));
        // The reverse of the first case: the tags are written to the file under its old name, the
        // rename is refused because the target exists, and the result is false again.
        QVERIFY(!model.SaveMetadata());
        QVERIFY(model.IsTagsWritten());
        QCOMPARE(model.GetFilePathName(), path);
        QCOMPARE(ReadTags(path).value(QStringLiteral("TIT2")).toString(), QStringLiteral("Still written"));

        for (const QString& bad : {QStringLiteral("../x.wav"), QStringLiteral("a/b.wav"), QStringLiteral(".."),
                                   QStringLiteral(".")}) {
            // The folder has to exist, otherwise "a/b.wav" could fail just because there is
            // nowhere to move the file, and the test would not show that the name itself is
            // refused.
            QVERIFY(QDir(mDir.path()).mkpath(QStringLiteral("a")));
            model.SetFileName(bad);
            // Using the bad name as the title gives each round its own text, so the tag found in
            // the file must come from this save and not from the round before.
            model.SetTrackName(bad);
            QVERIFY(!model.SaveMetadata());
            QCOMPARE(model.GetFilePathName(), path);
            QVERIFY(QFile::exists(path));
            QCOMPARE(ReadTags(path).value(QStringLiteral("TIT2")).toString(), bad);
        }
        QVERIFY(!QFile::exists(mDir.filePath(QStringLiteral("a/b.wav"))));
        // "../x.wav" would have landed in the parent of the temporary folder, so that is where to
        // look.
        QVERIFY(!QFileInfo::exists(QFileInfo(mDir.path()).absolutePath() + QStringLiteral("/x.wav")));

        // Once renamed, the model writes and reads the file where it is now.
        model.SetFileName(QStringLiteral("moved.wav"));
        model.SetTrackName(QStringLiteral("Moved"));
        QVERIFY(model.SaveMetadata());
        const QString moved = mDir.filePath(QStringLiteral("moved.wav"));
        QCOMPARE(model.GetFilePathName(), moved);
        model.SetTrackName(QStringLiteral("Second save"));
        QVERIFY(model.SaveMetadata());
        QVERIFY(model.IsTagsWritten());
        // The flag describes the latest save, not the whole life of the model: the file was
        // renamed by the save before, but this one had no new name to apply.
        QVERIFY(!model.IsFileRenamed());
        QCOMPARE(ReadTags(moved).value(QStringLiteral("TIT2")).toString(), QStringLiteral("Second save"));
        QVERIFY(model.ReadFile());
        QCOMPARE(model.GetTrackName(), QStringLiteral("Second save"));
        QVERIFY(!QFile::exists(path));

        // Only the containers with a tag writer can take tags.
        QVERIFY(model.CanWriteTags());
        const QString mp3 = Fresh(QStringLiteral("n.mp3"));
        // The file holds WAV data under an mp3 name, so it is the suffix that rules out both
        // reading and writing.
        QVERIFY(MakeAudio(mp3));
        TMetaTagEditor other = Bound(mp3);
        QVERIFY(!other.ReadFile());
        QVERIFY(!other.CanWriteTags());
    }

    // A FLAC file that cannot be written: false, the frames kept, the file
    // as it was.
    void failedFlacWriteKeepsFrames()
    {
        const QString path = Fresh(QStringLiteral("locked.flac"));
        QVERIFY(MakeAudio(path));
        JUDGE_VERIFY(Tag(path, {QStringLiteral("TIT2=Locked")}));
        TMetaTagEditor model = Bound(path);
        QVERIFY(model.ReadFile());
        model.SetAlbum(QStringLiteral("New album"));
        // Locked after reading, so that the read succeeds and the save is the first step to meet
        // the missing permission.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        const QByteArray bytes = testfiles::ReadBytes(path);
        QVERIFY(!model.SaveMetadata());
        // Both the title read from the file and the edit not yet saved survive, so the user can
        // try again without typing anything anew.
        QCOMPARE(model.GetTrackName(), QStringLiteral("Locked"));
        QCOMPARE(model.GetAlbum(), QStringLiteral("New album"));
        QCOMPARE(testfiles::ReadBytes(path), bytes);
    }

    // ---- pictures ----

    void pictures()
    {
        QTemporaryDir cache;
        TMetaTagEditor model = Bound(QStringLiteral("/m/a.wav"));
        const QImage big = QImage::fromData(PictureBytes(1000, 800, "PNG", Qt::darkBlue));
        // The picture is shrunk and encoded in the format asked for: 1000 x 800 becomes 500 x 400,
        // half of each side, so the proportions stay.
        model.SetPixmap(&big, QStringLiteral("JPG"), 3, cache.path());
        QCOMPARE(model.Frames().size(), 1);
        // A reference into the frame list, valid only until the list changes. It is last used
        // before the next SetPixmap call, and that order must be kept.
        const TFrame& cover = model.Frames()[0];
        QVERIFY(!cover.CacheFile.isEmpty());   // parked in the folder given
        QCOMPARE(Identify(cover.PayloadBytes()), QStringLiteral("JPEG 500 400"));
        QImage back;
        QString format;
        QVERIFY(model.GetPixmap(back, format, 3));
        QCOMPARE(back.size(), QSize(500, 400));
        QCOMPARE(format, QStringLiteral("JPG"));
        QVERIFY(!model.GetPixmap(back, format, 4));

        const QImage small = QImage::fromData(PictureBytes(50, 40, "PNG", Qt::red));
        // A picture type of 200 is not accepted: no frame is added and the count stays at 1. The
        // next call, with type 4, does add a second frame, since another type does not replace the
        // existing cover.
        model.SetPixmap(&small, QStringLiteral("PNG"), char(200), cache.path());
        QCOMPARE(model.Frames().size(), 1);
        model.SetPixmap(&small, QStringLiteral("PNG"), 4, QString());
        QCOMPARE(model.Frames().size(), 2);
        const QImage null;
        // A null image removes the picture of that type: type 3 goes, and type 4 is the one frame
        // left.
        model.SetPixmap(&null, QStringLiteral("PNG"), 3, QString());
        QCOMPARE(model.Frames().size(), 1);
        QCOMPARE(int(model.Frames()[0].PictureType), 4);
    }

    void copyPixmap_data()
    {
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("target");
        QTest::newRow("neither") << false << false;
        QTest::newRow("only this model: removed") << false << true;
        QTest::newRow("only the source: copied") << true << false;
        QTest::newRow("both: replaced") << true << true;
    }
    void copyPixmap()
    {
        QFETCH(bool, source);
        QFETCH(bool, target);
        QTemporaryDir cache;
        TMetaTagEditor from = Bound(QStringLiteral("/m/a.wav"));
        TMetaTagEditor to = Bound(QStringLiteral("/m/b.wav"));
        // The two sizes differ so that the result tells which picture it is: 40 x 40 from the
        // source, 30 x 30 from the target.
        const QImage red = QImage::fromData(PictureBytes(40, 40, "PNG", Qt::red));
        const QImage green = QImage::fromData(PictureBytes(30, 30, "PNG", Qt::green));
        if (source)
            from.SetPixmap(&red, QStringLiteral("PNG"), 3, QString());
        if (target)
            to.SetPixmap(&green, QStringLiteral("PNG"), 3, cache.path());
        // True in all four rows, also when there is nothing to copy or when the target's picture
        // is removed. Whether a picture is there afterwards depends on the source alone, as the
        // next check shows.
        QVERIFY(to.CopyPixmap(from, 3));
        QImage image;
        QString format;
        QCOMPARE(to.GetPixmap(image, format, 3), source);
        if (source) {
            QCOMPARE(image.size(), QSize(40, 40));
            // The colour can be compared exactly because PNG is lossless; with JPG it might be
            // slightly off.
            QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
        }
        if (source && target)
            QVERIFY(!to.Frames()[0].CacheFile.isEmpty());   // parked again in its folder
    }

    // Cancel in the editor: the row's cover replaced in the edited copy,
    // then marked, renamed back and the saved copy assigned. The restored
    // model loads the old cover, and saving keeps it in the file.
    void cancelKeepsPictures()
    {
        QTemporaryDir cache;
        const QString path = Fresh(QStringLiteral("cancel.wav"));
        QVERIFY(MakeAudio(path));
        const QString cover = mDir.filePath(QStringLiteral("cover.png"));
        QVERIFY(testfiles::WriteBytes(cover, PictureBytes(64, 64, "PNG", Qt::magenta)));
        JUDGE_VERIFY(Tag(path, {QStringLiteral("TIT2=t"), QStringLiteral("APIC3=") + cover}));
        TMetaTagEditor model = Bound(path);
        QVERIFY(model.ReadFile());
        // As a scan with no memory budget leaves it: every picture parked.
        for (TFrame& f : model.Frames())
            if (f.Id == QLatin1String("APIC")) {
                // The folder is set before the move because the frame needs to know where to put
                // its file. A CacheFile that is no longer empty shows that the picture was parked.
                f.CacheFolder = cache.path();
                f.MovePixmapToCache();
                QVERIFY(!f.CacheFile.isEmpty());
            }
        {
            // Three models now refer to the same parked picture. The inner block makes the edited
            // and the saved copy end before the checks, so whatever their marking, assignment or
            // destruction does to cache files has already happened when the picture is loaded.
            const TMetaTagEditor saved = model;
            TMetaTagEditor edited = model;
            const QImage other = QImage::fromData(PictureBytes(32, 32, "PNG", Qt::yellow));
            edited.SetPixmap(&other, QStringLiteral("PNG"), 3, cache.path());
            edited.MarkID3ForClearCache();
            edited.RenameFileBack();
            edited = saved;
            model = edited;
        }
        QImage image;
        QString format;
        QVERIFY(model.GetPixmap(image, format, 3));
        // The replacement was 32 x 32, so the size alone proves that the old cover is back and
        // that its cache file survived.
        QCOMPARE(image.size(), QSize(64, 64));
        QVERIFY(model.SaveMetadata());
        // The old cover (64 x 64), re-encoded in the artwork format JPG.
        QCOMPARE(Identify(JudgedPicture(ReadTags(path), 3)), QStringLiteral("JPEG 64 64"));
    }

    // A parked picture whose cache file is gone: nothing is written, false.
    void lostCacheFileWritesNothing()
    {
        QTemporaryDir cache;
        const QString path = Fresh(QStringLiteral("lost.wav"));
        QVERIFY(MakeAudio(path));
        TMetaTagEditor model = Bound(path);
        QVERIFY(model.ReadFile());
        const QImage picture = QImage::fromData(PictureBytes(20, 20, "PNG", Qt::cyan));
        // A cache folder is given, so the picture is parked there, and deleting that file below
        // takes away what the save needs.
        model.SetPixmap(&picture, QStringLiteral("PNG"), 3, cache.path());
        const TFrame& frame = model.Frames().last();
        QVERIFY(QFile::remove(frame.CacheFolder + QLatin1Char('/') + frame.CacheFile));
        const QByteArray bytes = testfiles::ReadBytes(path);
        // A new name is requested too, to show that the lost picture stops the whole save. In
        // rename, by contrast, a model without tags to write is still renamed.
        model.SetFileName(QStringLiteral("lost_renamed.wav"));
        QVERIFY(!model.SaveMetadata());
        QCOMPARE(testfiles::ReadBytes(path), bytes);
        QCOMPARE(model.GetFilePathName(), path);
    }

    // The editor's file name from the panel: the number as typed, the
    // title as typed (without a number: '"', '\', '/', '*' dropped), every
    // result one file name.
    void fileNameFromPanel_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // One '0' is put in front when the number's value is below 10, and the typed text follows
        // as it is. So "3" gives "03", "03" gives "003", "12" stays, and "abc", which has no
        // numeric value, gives "0abc".
        QTest::newRow("3") << "track.flac" << "3" << "Intro" << "03 - Intro.flac";
        QTest::newRow("03 gets another zero") << "track.flac" << "03" << "Intro" << "003 - Intro.flac";
        QTest::newRow("12") << "track.flac" << "12" << "Intro" << "12 - Intro.flac";
        QTest::newRow("empty title") << "track.flac" << "3" << "" << "03 - .flac";
        QTest::newRow("not a number") << "track.flac" << "abc" << "Intro" << "0abc - Intro.flac";
        // Without a number the slash is dropped, so "AC/DC" becomes "ACDC"; with a number, further
        // down, it becomes a dash, "AC-DC". The two paths clean the title differently, and the
        // rows pin both.
        QTest::newRow("no number, slash") << "x.wav" << "" << "AC/DC Live" << "ACDC Live.wav";
        QTest::newRow("no number, quote, backslash, asterisk")
            << "x.wav" << "" << "a\"b\\c*d" << "abcd.wav";
        QTest::newRow("number keeps quote, backslash, asterisk")
            << "x.wav" << "1" << "a\"b\\c*d" << "01 - a\"b\\c*d.wav";
        // With neither number nor title there is nothing to build a name from, so the old one
        // stays.
        QTest::newRow("no number, no title") << "x.wav" << "" << "" << "x.wav";
        // A file name without a suffix is returned unchanged even when number and title are given,
        // and a dot at the end does not count as a suffix.
        QTest::newRow("no suffix") << "noext" << "3" << "Intro" << "noext";
        QTest::newRow("dot without suffix") << "x." << "3" << "Intro" << "x.";
        QTest::newRow("last suffix") << "a.b.dsf" << "4" << "T" << "04 - T.dsf";
        // One component whatever the title holds.
        QTest::newRow("number, slash") << "x.flac" << "3" << "AC/DC" << "03 - AC-DC.flac";
        // The dots may stay, because with the slashes turned into dashes they no longer lead to
        // another folder.
        QTest::newRow("number, parent folders") << "x.flac" << "3" << "../../x" << "03 - ..-..-x.flac";
        // The text is joined from pieces because a NUL inside a literal would end it. NUL, tab and
        // 0x1F are removed without a replacement, leaving "abc".
        QTest::newRow("NUL and controls go") << "x.flac" << "3" << QString("a") + QChar(0) + "b\tc\x1f" << "03 - abc.flac";
        // A title of "." or ".." is treated as none at all, so the old name stays; so is the lone
        // slash below, which leaves nothing once it is dropped.
        QTest::newRow("no number, title dot") << "x.flac" << "" << "." << "x.flac";
        QTest::newRow("no number, title dot dot") << "x.flac" << "" << ".." << "x.flac";
        QTest::newRow("no number, only a slash") << "x.flac" << "" << "/" << "x.flac";
    }
    void fileNameFromPanel()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, number);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(NameDerivation::FileNameFromPanel(fileName, number, title), expected);
    }

    // Another row's file name from its model: "%02d", nothing removed from
    // the title but what a file name cannot hold.
    void fileNameFromModel_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3") << "a.dsf" << 3 << "Intro" << "03 - Intro.dsf";
        QTest::newRow("123") << "a.dsf" << 123 << "Intro" << "123 - Intro.dsf";
        // 0 is a real number here and gives "00"; the absence of a number is -1, the value the
        // model's getters return without a frame.
        QTest::newRow("0") << "a.dsf" << 0 << "Intro" << "00 - Intro.dsf";
        QTest::newRow("no number") << "a.dsf" << -1 << "Intro" << "Intro.dsf";
        // Without a title the separator goes as well, giving "07.dsf", whereas the panel version
        // keeps it and gives "03 - .flac".
        QTest::newRow("7 without title") << "a.dsf" << 7 << "" << "07.dsf";
        QTest::newRow("nothing") << "a.dsf" << -1 << "" << "a.dsf";
        QTest::newRow("no suffix") << "a" << 3 << "Intro" << "a";
        QTest::newRow("empty file name") << "" << 3 << "Intro" << "";
        QTest::newRow("quote and asterisk kept") << "a.dsf" << -1 << "a\"*b" << "a\"*b.dsf";
        // Here the slash becomes a dash without a number too, whereas the panel version drops it
        // in that case.
        QTest::newRow("parent folders") << "a.dsf" << -1 << "../../x" << "..-..-x.dsf";
        QTest::newRow("title dot") << "a.dsf" << -1 << "." << "a.dsf";
        QTest::newRow("title dot dot") << "a.dsf" << -1 << ".." << "a.dsf";
        QTest::newRow("title NUL only") << "a.dsf" << -1 << QString(QChar(0)) << "a.dsf";
        QTest::newRow("title with NUL") << "a.dsf" << 2 << QString("x") + QChar(0) + "y" << "02 - xy.dsf";
    }
    void fileNameFromModel()
    {
        QFETCH(QString, fileName);
        QFETCH(int, number);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(NameDerivation::FileNameFromModel(fileName, number, title), expected);
    }

    // Long titles are cut on whole code points to 255 bytes with the suffix
    // kept, and the result can be created.
    void longNamesFit_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("suffix");
        // Three bytes each in UTF-8. With ".flac" taking 5 of the 255 bytes, 250 remain, which
        // hold 83 characters or 249 bytes: 254 in total. Cutting by character count instead would
        // let the name through far too long.
        QTest::newRow("300 CJK") << QString(300, QChar(0x65E5)) << "flac";
        QTest::newRow("300 ASCII") << QString(300, QLatin1Char('a')) << "wav";
        // Four bytes each; a cut between the halves would leave a broken name.
        QString emoji;
        for (int i = 0; i < 100; ++i)
            emoji += QString::fromUcs4(U"\U0001F3B5");
        QTest::newRow("100 emoji") << emoji << "dsf";
    }
    void longNamesFit()
    {
        QFETCH(QString, title);
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        for (const QString& name : {NameDerivation::FileNameFromModel("a." + suffix, -1, title),
                                    NameDerivation::FileNameFromModel("a." + suffix, 3, title),
                                    NameDerivation::FileNameFromPanel("a." + suffix, "3", title)}) {
            // The limit applies to the encoded name, so bytes are counted, not QChars.
            const QByteArray bytes = QFile::encodeName(name);
            QVERIFY2(bytes.size() <= 255, qPrintable(name));
            // The lower bound keeps the cut from being too generous. The worst loss is an
            // unfinished four-byte character, at most 3 bytes, so a correct cut leaves at least
            // 252.
            QVERIFY(bytes.size() > 250);
            QVERIFY(name.endsWith("." + suffix));
            // Fails if a surrogate pair was split: the lone half has no valid UTF-8 form and would
            // not come back as it was.
            QCOMPARE(QString::fromUtf8(bytes), name);
            QFile file(dir.filePath(name));
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        }
        // A name that is over by one byte is cut, one that fits is not.
        const QString fits(251, QLatin1Char('b'));
        // 251 bytes plus the 4 of ".wav" make exactly 255, so nothing is cut. With one more letter
        // the sum is 256, and just that letter goes.
        QCOMPARE(NameDerivation::FileNameFromModel("a.wav", -1, fits), fits + ".wav");
        QCOMPARE(NameDerivation::FileNameFromModel("a.wav", -1, fits + "b"), fits + ".wav");
    }

    void trackNameFromFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        // The name is cut at the last dot, so ".final" stays part of the title. The number in
        // front is not taken off.
        QTest::newRow("last suffix only") << "01 - Song.final.flac" << "01 - Song.final";
        QTest::newRow("no suffix") << "noext" << "noext";
        QTest::newRow("trailing dot") << "a." << "a";
        QTest::newRow("empty") << "" << "";
        // A folder typed in front of the name does not become part of the title.
        QTest::newRow("typed folder") << "x/03 - Song.flac" << "03 - Song";
    }
    void trackNameFromFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        QCOMPARE(NameDerivation::TrackNameFromFileName(fileName), expected);
    }
};

// No GUI application is started, which is enough because the pictures are handled as QImage; a
// QPixmap would need one.
QTEST_GUILESS_MAIN(TstAppMetadataTagModel)
#include "tst_app_metadata_tagmodel.moc"
