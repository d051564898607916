// The metadata scan: its request, progress steps, refusals, the picture budget and its
// cache folder, CD tracks looked up once per disc through the fake metadata
// tool, and reading WAV, RF64, AIFF, DSF, DSDIFF, MP3, M4A and FLAC files
// (judged by ffprobe, mutagen and metaflac), SACD images and cue sheets.

#include "app/metadata/inputrowmetadata.h"
#include "app/metadata/tscanmetadata.h"
#include "app/settings/tsettings.h"
#include "containers/tdsffilework.h"
#include "dsdifffixture.h"
#include "judges.h"
#include "processthreads.h"
#include "sacdimagewriter.h"
#include "platform/cd/readcdtoc.h"
#include "simulatedcd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

namespace {

// Binds a model to `path` through Create and leaves the other parameters at their defaults. The
// path need not exist: the row and progress tests bind to names for which no file is ever made.
TMetaTagEditor BoundModel(const QString& path)
{
    TMetaTagEditor model;
    TMetaTagEditor::TParams params;
    params.FileName = path;
    model.Create(params);
    return model;
}

// True only when the file opened and took the full byte count. The local QFile closes on return,
// so a tool started on the next line finds the whole content on disk.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Counts frames that carry data: with `parked` true those that name a cache file, with false those
// that name none. The `!=` covers both cases, since an empty CacheFile means the bytes are in
// memory. Frame ids are not looked at, unlike in PictureBytes.
int Pictures(const TMetaTagEditor& model, bool parked)
{
    int n = 0;
    for (const auto& frame : model.Frames())
        if (frame.DataSize != 0 && frame.CacheFile.isEmpty() != parked)
            ++n;
    return n;
}

judges::TRun Tool(const QString& program, const QStringList& args)
{
    return judges::Run(program, args);
}

// A tone by ffmpeg's generator into a WAV file.
judges::TRun ToneWav(const QString& path, int rate, const QString& codec, double seconds)
{
    // The sine source is mono, so `-ac 2` makes the file stereo. `codec` decides the sample
    // format, for example pcm_s24le for 24 bits, and `-y` lets a file be written over without a
    // question that would hang the test.
    return judges::Run(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                        QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), codec, path});
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare the
// result with known content or cut it down for a broken sample.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The payloads of the APIC frames, in frame order. descriptorKinds compares these bytes for parked
// pictures as well as for those in memory, so the scan whose folder holds the parked ones has to
// be alive at the time of the call.
QList<QByteArray> PictureBytes(const TMetaTagEditor& model)
{
    QList<QByteArray> pictures;
    for (const auto& frame : model.Frames())
        if (frame.Id == QLatin1String("APIC"))
            pictures << frame.PayloadBytes();
    return pictures;
}

} // namespace

// Each private slot is one test, run by QtTest in the order written; a slot with a `_data` twin
// runs once per row. Tests that need only the filled models go through Scan. Those that ask for
// picture sizes, the scan's folder or Destroy keep a TScanMetaData of their own, because the one
// in Scan is gone when it returns. Many tests write into the shared mDir, so their file and folder
// names must not clash.
class TstAppMetadataScan : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // Runs a scan of `models` to its end; the log lines and the filled list.
    bool Scan(TScanMetaData::TParams& p, QList<TMetaTagEditor>& out, QStringList* log = nullptr,
              QList<float>* progress = nullptr)
    {
        // Lives only as long as this call. `out` therefore has to be a copy, and pictures that
        // were parked in the scan's folder are no use to the caller afterwards.
        TScanMetaData scan;
        QStringList lines;
        QList<float> steps;
        int scanned = 0;
        // Queued lines still on their way go with the receiver, before the
        // lists they write to.
        QObject receiver;
        connect(&scan, &TScanMetaData::LogMessage_sig, &receiver, [&lines](QString line) { lines << line; });
        connect(&scan, &TScanMetaData::Scanned_progress_perc_sig, &receiver,
                [&steps](float perc) { steps << perc; });
        // The receiver is the context object, so this runs in the test's thread when the event
        // loop delivers the signal. The list is copied here while the scan still owns it.
        connect(&scan, &TScanMetaData::Scanned_sig, &receiver, [&] {
            ++scanned;
            out = *scan.GetMetaTagEditorList();
        });
        // After a refusal no signal is waited for, and `out`, `log` and `progress` keep what the
        // caller had in them.
        if (!scan.Create(p))
            return false;
        // Waiting runs the event loop, without which queued signals would never reach the lambdas.
        // A scan that has not ended after 60 seconds counts as failed.
        if (!QTest::qWaitFor([&scanned] { return scanned == 1; }, 60000))
            return false;
        // One more pass delivers what is still queued. A second Scanned_sig arriving here raises
        // the counter to 2, and the last line then returns false.
        QCoreApplication::processEvents();
        if (log)
            *log = lines;
        if (progress)
            *progress = steps;
        return scanned == 1;
    }

private slots:
    // QtTest calls this before the other slots, and a failed check here keeps them from running.
    // The tools named are the ones the later tests use to make files and to judge the readings.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("ffmpeg", "ffprobe", "lame", "flac", "metaflac", judges::Python());
    }

    // The request's defaults, and Reset: the probe and CD-tool strings stay.
    void requestDefaultsAndReset()
    {
        TScanMetaData::TParams p;
        QVERIFY(p.MetaTagEditorList.isEmpty());
        QVERIFY(p.CachePath.isEmpty());
        QCOMPARE(p.MtDataArtworkMaxWidth, 500);
        QCOMPARE(p.MtDataArtworkMaxHeight, 500);
        QCOMPARE(p.CueCodec, QStringLiteral("Local"));
        QCOMPARE(p.MetaArtworkRAMCache_bytes, qint64(0));
        QVERIFY(p.M4AExeName.isEmpty() && p.M4AParams.isEmpty() && p.LunettaExe.isEmpty());
        // Each field that Reset clears first gets a value it must lose, and each one it spares
        // gets a value it must keep. Width 30 and height 40 differ, so mixing up the two would
        // show while they are set.
        p.MetaTagEditorList << BoundModel(QStringLiteral("/a.wav"));
        p.CachePath = QStringLiteral("/cache");
        p.MtDataArtworkMaxWidth = 30;
        p.MtDataArtworkMaxHeight = 40;
        p.CueCodec = QStringLiteral("UTF-8");
        p.AdditionalExtensions << TAdditionalExtensions();
        p.AdditionalExtensionsNames << QStringLiteral("x");
        p.MetaArtworkRAMCache_bytes = 7;
        p.ScanNumber = 9;
        p.M4AExeName = QStringLiteral("/usr/bin/ffmpeg");
        p.M4AParams = QStringLiteral(" -i %inputfile%");
        p.LunettaExe = QStringLiteral("/tool");
        p.LunettaParams = QStringLiteral("-x");
        p.Reset();
        QVERIFY(p.MetaTagEditorList.isEmpty());
        QVERIFY(p.CachePath.isEmpty());
        QCOMPARE(p.MtDataArtworkMaxWidth, 500);
        QCOMPARE(p.MtDataArtworkMaxHeight, 500);
        QCOMPARE(p.CueCodec, QStringLiteral("Local"));
        QVERIFY(p.AdditionalExtensions.isEmpty() && p.AdditionalExtensionsNames.isEmpty());
        QCOMPARE(p.MetaArtworkRAMCache_bytes, qint64(0));
        QCOMPARE(p.ScanNumber, quint64(0));
        QCOMPARE(p.M4AExeName, QStringLiteral("/usr/bin/ffmpeg"));
        QCOMPARE(p.M4AParams, QStringLiteral(" -i %inputfile%"));
        QCOMPARE(p.LunettaExe, QStringLiteral("/tool"));
        QCOMPARE(p.LunettaParams, QStringLiteral("-x"));
    }

    // The format columns of a row from a model's values.
    void rowFormatTexts_data()
    {
        // The `<<` of a row checks each value against the type of its column, hence the `u`
        // suffixes, the quint32 columns and the explicit qint64 lengths.
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<quint32>("channels");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QStringList>("texts");  // rate, bits, channels, length
        // 132300 / 44100 is exactly 3 seconds. The rate is shown in kHz with one decimal.
        QTest::newRow("44.1 kHz, exactly 3 s") << 44100u << 16 << false << 2u << qint64(132300)
                                               << QStringList{"44.1", "16 bit", "2", "00:00:03"};
        // 131947 / 44100 is about 2.992 seconds, which is rounded to 3 and not cut to 2.
        QTest::newRow("2.992 s up") << 44100u << 24 << false << 1u << qint64(131947)
                                    << QStringList{"44.1", "24 bit", "1", "00:00:03"};
        // 22050 / 44100 is exactly 0.5, the smallest length that shows as one second.
        QTest::newRow("half a second up") << 44100u << 16 << false << 2u << qint64(22050)
                                          << QStringList{"44.1", "16 bit", "2", "00:00:01"};
        // One sample less than half a second rounds to 0. That still shows as 00:00:00, because a
        // length is known here; only -1 leaves the text empty.
        QTest::newRow("just under half") << 44100u << 16 << false << 2u << qint64(22049)
                                         << QStringList{"44.1", "16 bit", "2", "00:00:00"};
        // 3661 seconds are 1 hour, 1 minute and 1 second. The sample count is 10,332,806,400 and
        // does not fit 32 bits, so the product must be formed in qint64.
        QTest::newRow("DSD64") << 2822400u << 1 << false << 2u << qint64(2822400) * 3661
                               << QStringList{"2822.4", "1 bit", "2", "01:01:01"};
        QTest::newRow("32 bit float") << 96000u << 32 << true << 6u << qint64(96000) * 59
                                      << QStringList{"96.0", "32 bit float", "6", "00:00:59"};
        // 360000 seconds are 100 hours: the hours do not wrap at a day and may grow past two
        // digits.
        QTest::newRow("100 hours") << 1000u << 16 << false << 2u << qint64(1000) * 360000
                                   << QStringList{"1.0", "16 bit", "2", "100:00:00"};
        // Zero stands for an unread rate, depth and channel count, and -1 for an unread length.
        // All four texts stay empty, and the zero rate must not be divided by.
        QTest::newRow("nothing read") << 0u << 0 << false << 0u << qint64(-1)
                                      << QStringList{"", "", "", ""};
        // The rate is known but the length is not, so only the length text is empty.
        QTest::newRow("no length") << 48000u << 16 << false << 2u << qint64(-1)
                                   << QStringList{"48.0", "16 bit", "2", ""};
    }
    void rowFormatTexts()
    {
        QFETCH(quint32, rate);
        QFETCH(int, bits);
        QFETCH(bool, floating);
        QFETCH(quint32, channels);
        QFETCH(qint64, length);
        QFETCH(QStringList, texts);
        // The suffix plays no part here: the values come from SetTechnical and no file is read.
        TMetaTagEditor model = BoundModel(QStringLiteral("/x.wav"));
        model.SetTechnical(rate, quint16(bits), floating, channels, length);
        const TInputRowFormatTexts got = InputRowFormatTexts(model);
        // All four texts are compared in one go, so a failing row reports the first one that
        // differs. The outer parentheses keep the commas inside the braces from being taken as
        // further macro arguments.
        QCOMPARE((QStringList{got.SampleRate, got.BitDepth, got.Channels, got.Length}), texts);
        // Without image areas the tooltip repeats the cell; rowAreaTexts covers the case where the
        // two differ.
        QCOMPARE(got.ChannelsToolTip, got.Channels);
    }

    // Image areas in column 7: kind(tracks), "|" between; an image without
    // master text and one without areas show no areas.
    void rowAreaTexts_data()
    {
        QTest::addColumn<bool>("masterText");
        // A flat list of pairs: {2, 5, 6, 5} means an area of 2 channels with 5 tracks, then one
        // of 6 channels with 5 tracks.
        QTest::addColumn<QList<int>>("areas");  // channels, tracks, ...
        QTest::addColumn<QString>("text");
        QTest::newRow("stereo and 6ch") << true << QList<int>{2, 5, 6, 5} << QStringLiteral("stereo(5)|6ch(5)");
        QTest::newRow("5ch") << true << QList<int>{5, 2} << QStringLiteral("5ch(2)");
        // A channel count without a name of its own gives "-" as the kind, and the track count is
        // still shown.
        QTest::newRow("3 channels") << true << QList<int>{3, 4} << QStringLiteral("-(4)");
        // With master text present the cell is built from the areas alone, so an empty list gives
        // an empty text and not the model's channel count of 2.
        QTest::newRow("no areas") << true << QList<int>{} << QString();
        // The area list is filled, but without master text the cell falls back to the plain
        // channel count that the test sets through SetTechnical.
        QTest::newRow("no master text") << false << QList<int>{2, 5} << QStringLiteral("2");
    }
    void rowAreaTexts()
    {
        QFETCH(bool, masterText);
        QFETCH(QList<int>, areas);
        QFETCH(QString, text);
        TMetaTagEditor model = BoundModel(QStringLiteral("/d.iso"));
        // The 2 channels given here are the number the "no master text" row expects to see. The
        // rate is checked at the end, to show that image information leaves that column alone.
        model.SetTechnical(2822400, 1, false, 2, -1);
        TSISOImgInfo info;
        // An empty master text is enough: its presence in the list counts here, not its content.
        if (masterText)
            info.MasterTexts << TMasterTxt();
        // Takes the values in pairs. `i + 1 < size` makes an empty list add no area and would drop
        // a last value without a partner.
        for (int i = 0; i + 1 < areas.size(); i += 2) {
            TSISOImgArea area;
            area.ChannelNumber = areas[i];
            // Only the number of tracks matters for the text, so default-made tracks will do.
            area.Tracks.resize(areas[i + 1]);
            info.Areas << area;
        }
        model.SetISOImgInfo(info);
        const TInputRowFormatTexts got = InputRowFormatTexts(model);
        QCOMPARE(got.Channels, text);
        // The legend "channels(tracks)" belongs to a cell that shows areas. An image with master
        // text but no areas has an empty tooltip, and one without master text repeats the cell.
        QCOMPARE(got.ChannelsToolTip, masterText ? (text.isEmpty() ? QString() : QStringLiteral("channels(tracks)")) : text);
        QCOMPARE(got.SampleRate, QStringLiteral("2822.4"));
    }

    // The binding request from the settings; a stored -1 keeps each
    // frame's own encoding (255).
    void modelParamsFromSettings()
    {
        TSettings s;
        s.MetadataTextEncoding = 3;
        s.EncodeId3iTunesCompatible = true;
        // Width and height differ on purpose, so a request that swaps the two fails below.
        s.MtDataArtworkMaxWidth = 300;
        s.MtDataArtworkMaxHeight = 200;
        s.ForceNo64bitMarkers = false;
        s.ID3PreDataChunk = true;
        TMetaTagEditor::TParams p = MetaTagParamsFromSettings(s, QStringLiteral("/a/b.wav"));
        QCOMPARE(p.FileName, QStringLiteral("/a/b.wav"));
        // The cast to int compares the encoding as a number and shows it as one when the check
        // fails.
        QCOMPARE(int(p.MetadataTextEncoding), 3);
        QVERIFY(p.EncodeId3iTunesCompatible);
        QCOMPARE(p.MtDataArtworkMaxWidth, 300);
        QCOMPARE(p.MtDataArtworkMaxHeight, 200);
        QVERIFY(!p.ForceNo64bitMarkers);
        QVERIFY(p.ID3PreDataChunk);
        // No line above sets a picture format, yet the request has to carry JPG.
        QCOMPARE(p.ArtworkFormat, QStringLiteral("JPG"));
        s.MetadataTextEncoding = -1;
        QCOMPARE(int(MetaTagParamsFromSettings(s, QString()).MetadataTextEncoding), 255);
    }

    void progress_data()
    {
        // The rows follow one twentieth of the file count, rounded down, but at least 2: 10 files
        // give 0 and are raised to 2, 59 give 2, 60 give 3 and 100 give 5. 59 and 60 lie on either
        // side of the first change.
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("step");
        QTest::newRow("0") << 0 << 2;
        QTest::newRow("10") << 10 << 2;
        QTest::newRow("59") << 59 << 2;
        QTest::newRow("60") << 60 << 3;
        QTest::newRow("100") << 100 << 5;
    }

    void progress()
    {
        QFETCH(int, files);
        QFETCH(int, step);
        QCOMPARE(TScanMetaData::ProgressStep(files), step);
        TScanMetaData::TParams p;
        p.CachePath = mDir.path();
        // None of these files is made. A row the scan cannot read must still come back, so the
        // output has as many models as the request.
        for (int i = 0; i < files; ++i)
            p.MetaTagEditorList << BoundModel(mDir.filePath(QStringLiteral("f%1.txt").arg(i)));
        QList<TMetaTagEditor> out;
        QStringList log;
        QList<float> progress;
        QVERIFY(Scan(p, out, &log, &progress));
        QCOMPARE(out.size(), files);
        // One report per started group of `step` files: 10 files by 2 give 5 reports, 60 by 3 give
        // 20, and 100 by 5 give 20. An empty list gives none.
        QCOMPARE(progress.size(), files == 0 ? 0 : (files + step - 1) / step);
        // The reports come at files 0, 2, 4, 6 and 8 of 10, as the share done before that file.
        // This signal therefore ends at 80; the end itself is told by Scanned_sig.
        if (files == 10)
            QCOMPARE(progress, (QList<float>{0, 20, 40, 60, 80}));
        // The summary has to be the last line of the log. Without pictures both sums are 0.
        QCOMPARE(log.last(), QStringLiteral("Artwork occupied about of: [RAM] 0, [Cache] 0"));
    }

    void refusals()
    {
        QStringList log;
        QObject receiver;
        TScanMetaData scan;
        connect(&scan, &TScanMetaData::LogMessage_sig, &receiver, [&log](QString line) { log << line; });
        TScanMetaData::TParams p;
        // An empty CachePath is refused before a thread starts, without a log line, and the model
        // list stays a null pointer.
        QVERIFY(!scan.Create(p));  // no temporary folder
        QVERIFY(!scan.isRunning());
        QVERIFY(!scan.GetMetaTagEditorList());
        QVERIFY(log.isEmpty());
        p.CachePath = mDir.path();
        // The spy must exist before Create, or a scan of this empty list could end before anyone
        // counts its signal.
        QSignalSpy scanned(&scan, &TScanMetaData::Scanned_sig);
        QVERIFY(scan.Create(p));
        // Refused whether the first scan is still running or has just ended. The object takes a
        // new request only after Destroy.
        QVERIFY(!scan.Create(p));
        QTRY_COMPARE(scanned.size(), 1);
        QVERIFY(scan.IsScanned());
        QVERIFY(!scan.Create(p));  // also after the end
        // Destroy clears the scanned state, and that is what makes the following Create succeed on
        // the same object.
        QVERIFY(scan.Destroy());
        QVERIFY(!scan.IsScanned());
        // No Destroy follows, so the scan object may go out of scope during this run. It was
        // declared after `log` and `receiver` and is destroyed before them.
        QVERIFY(scan.Create(p));
    }

    // Budget 0 parks every picture; a budget of one byte keeps the first
    // file's three pictures and parks every later one.
    void budget_data()
    {
        // The two rows tell "nothing may stay in memory" from "memory is left until the budget is
        // used up".
        QTest::addColumn<qint64>("budget");
        QTest::newRow("0") << qint64(0);
        QTest::newRow("1 byte") << qint64(1);
    }

    void budget()
    {
        QFETCH(qint64, budget);
        QTemporaryDir cache;
        QImage image(32, 32, QImage::Format_RGB32);
        // The nine pictures are the same image in the same format, so they have one common size
        // and the sums below can be written as multiples of it.
        image.fill(Qt::red);
        TScanMetaData::TParams p;
        p.CachePath = cache.path();
        p.MetaArtworkRAMCache_bytes = budget;
        for (int i = 0; i < 3; ++i) {
            TMetaTagEditor model = BoundModel(mDir.filePath(QStringLiteral("pic%1.txt").arg(i)));
            // Three different picture types, so that one model holds three pictures side by side.
            for (char type : {3, 4, 5})
                model.SetPixmap(&image, QStringLiteral("PNG"), type, QString());
            // Precondition: before the scan the three pictures are in memory, so a parked one
            // found later was parked by the scan.
            QCOMPARE(Pictures(model, false), 3);
            p.MetaTagEditorList << model;
        }
        // Held here and not hidden in Scan, because the sizes, the folder and Destroy are checked
        // after the run.
        TScanMetaData scan;
        QSignalSpy scanned(&scan, &TScanMetaData::Scanned_sig);
        QVERIFY(scan.Create(p));
        QTRY_COMPARE(scanned.size(), 1);
        // A copy of the list, but the parked pictures stay files in the scan's folder. These
        // models can load them only until Destroy.
        const QList<TMetaTagEditor> out = *scan.GetMetaTagEditorList();
        // Counts files, not pictures. The budget is weighed once per file: with 1 byte nothing is
        // used up when the first file comes, so its three pictures stay together; after it the
        // budget is spent and the other two files are parked.
        const int kept = budget == 0 ? 0 : 1;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Pictures(out[i], true), i < kept ? 0 : 3);
            QCOMPARE(Pictures(out[i], false), i < kept ? 3 : 0);
        }
        const qint64 size = out[0].Frames().first().DataSize;
        // With 1 byte that is 3 sizes in memory and 6 in the cache, with 0 it is none and 9. The
        // two sums always cover the nine pictures.
        QCOMPARE(scan.ArtworkRAMSize(), kept * 3 * size);
        QCOMPARE(scan.ArtworkCacheSize(), (3 - kept) * 3 * size);
        const QString folder = scan.ScanCacheDir();
        // One file per parked picture: 9 under budget 0, 6 under 1 byte. Equal pictures do not
        // share a file.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), (3 - kept) * 3);
        // A run's clean-up spares the live folder: the cover still loads.
        scan.ClearCache(cache.path());
        // The third file is parked in both rows, so loading its cover has to read the cache file
        // that ClearCache has just spared.
        TMetaTagEditor last = out[2];
        QImage back;
        QString format;
        QVERIFY(last.GetPixmap(back, format, 3));
        QCOMPARE(back.size(), QSize(32, 32));
        // Comes last because it removes the folder; a cover loaded after this would have no file
        // to come from.
        QVERIFY(scan.Destroy());
        QVERIFY(!QFileInfo::exists(folder));
    }

    void cdTracks()
    {
        const QString runtime = mDir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        // Gives the path of the simulated disc, or an empty string when it could not be set up.
        // The tracks are bound to files below that path.
        const QString disc = MountSimulatedAudioCd(runtime);
        QVERIFY(!disc.isEmpty());
        const QString script = mDir.filePath(QStringLiteral("tool.script"));
        // Two entries for the disc, each with two tracks. The offsets count CD frames, 75 to the
        // second, and the disc length counts seconds.
        QVERIFY(WriteBytes(script, "entries=2\ntracks=2\noffsets=150 15000\ndisclength=400\n"));
        // Set before the scan starts the tool, since a child process gets its environment when it
        // is started.
        qputenv("TARNWELL_FAKE_LUNETTA", QFile::encodeName(script));
        QTemporaryDir cache;
        TScanMetaData::TParams p;
        p.CachePath = cache.path();
        p.LunettaExe = QStringLiteral(FAKE_LUNETTA);
        // Two tracks the entry knows, a third beyond its list and a name without a track number.
        // Each takes a different way through the lookup.
        for (const char* name : {"1 Audio Track.aiff", "2 Audio Track.aiff", "3 Audio Track.aiff", "Audio.aiff"})
            p.MetaTagEditorList << BoundModel(disc + QLatin1Char('/') + QString::fromLatin1(name));
        QList<TMetaTagEditor> out;
        QStringList log;
        QVERIFY(Scan(p, out, &log));
        // Three numbered tracks lie on the same disc, but the lookup is announced once. The run
        // file checked next shows that the tool was also started only once.
        QCOMPARE(log.filter(QStringLiteral("Get CD information ")).size(), 1);
        QFile runs(script + QStringLiteral(".runs"));
        QVERIFY(runs.open(QIODevice::ReadOnly));
        QCOMPARE(runs.readAll().count('\n'), 1);
        // The third track is held to the same values as the first two: what belongs to the disc
        // does not depend on the entry listing that track.
        for (int i = 0; i < 3; ++i) {
            const TMetaTagEditor& m = out[i];
            QVERIFY(m.IsDiscSource());
            QCOMPARE(m.GetSampleRate(), 44100u);
            QCOMPARE(m.GetBitDepth(), quint16(16));
            QCOMPARE(m.GetChannels(), 2u);
            QCOMPARE(m.GetAlbum(), QStringLiteral("Album 0"));
            QCOMPARE(m.GetAlbumArtist(), QStringLiteral("Performer"));
            QCOMPARE(m.GetYear(), QStringLiteral("2001"));
            // Both entries stay with the model, while the tags above are filled from the one
            // numbered 0.
            QCOMPARE(const_cast<TMetaTagEditor&>(m).DomainAlbumData().size(), 2);
            // Filled by the scan, not edited: the track's own name, nothing
            // to save.
            QCOMPARE(m.GetFileName(), QFileInfo(p.MetaTagEditorList[i].GetFilePathName()).fileName());
            QVERIFY(!m.HasUnsavedEdits());
        }
        QCOMPARE(out[0].GetTrackName(), QStringLiteral("Song 1 of 0"));
        QCOMPARE(out[1].GetTrackName(), QStringLiteral("Song 2 of 0"));
        // Lengths from the entry's frame offsets: (15000 - 150) / 75 and
        // 400 - 15000 / 75 seconds.
        QCOMPARE(out[0].GetLength_smpls(), qint64(198) * 44100);
        QCOMPARE(out[1].GetLength_smpls(), qint64(200) * 44100);
        QCOMPARE(out[2].GetTrackName(), QString());  // beyond the entry's list
        // Without a track number the row is still known as a disc source, but it gets neither tags
        // nor a format.
        QVERIFY(out[3].IsDiscSource());
        QVERIFY(out[3].IsTagsNotRead());
        QCOMPARE(out[3].GetSampleRate(), 0u);
        // The scan inside Scan is destroyed by now, and its own folder has to be gone from the
        // cache path with it.
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

        // A failed lookup: logged once, the tracks get the fixed values.
        p.LunettaExe = mDir.filePath(QStringLiteral("no-tool"));
        // The same request is used again. The empty album below shows that tags of the first run
        // were not carried into the request's own models.
        QVERIFY(Scan(p, out, &log));
        QCOMPARE(log.filter(QStringLiteral("CD information isn't got ")).size(), 1);
        QCOMPARE(out[1].GetSampleRate(), 44100u);
        QCOMPARE(out[1].GetAlbum(), QString());
        QCOMPARE(out[1].GetFileName(), QStringLiteral("2 Audio Track.aiff"));
        QVERIFY(!out[1].HasUnsavedEdits());
    }

    void destroyDuringLookup()
    {
        const QString runtime = mDir.filePath(QStringLiteral("runtime-hang"));
        QVERIFY(QDir().mkpath(runtime));
        const QString disc = MountSimulatedAudioCd(runtime);
        const QString script = mDir.filePath(QStringLiteral("hang.script"));
        // This script keeps the fake tool from finishing, so the scan stays inside the lookup
        // until Destroy ends it.
        QVERIFY(WriteBytes(script, "entries=1\nhang=1\n"));
        qputenv("TARNWELL_FAKE_LUNETTA", QFile::encodeName(script));
        TScanMetaData::TParams p;
        p.CachePath = mDir.filePath(QStringLiteral("cache-hang"));
        p.LunettaExe = QStringLiteral(FAKE_LUNETTA);
        p.MetaTagEditorList << BoundModel(disc + QStringLiteral("/1 Audio Track.aiff"));
        TScanMetaData scan;
        QSignalSpy scanned(&scan, &TScanMetaData::Scanned_sig);
        QVERIFY(scan.Create(p));
        // The run file shows that the tool has started. Without this wait Destroy could come
        // before the lookup, and the test would show nothing.
        QTRY_VERIFY(QFileInfo::exists(script + QStringLiteral(".runs")));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(scan.Destroy());
        // Destroy has to break off the wait for the tool; it may not sit until a time limit of the
        // lookup runs out.
        QVERIFY(clock.elapsed() < 2000);
        // Delivers anything the scan queued before it ended, so that a late Scanned_sig would be
        // counted by the next check.
        QCoreApplication::processEvents();
        QCOMPARE(scanned.size(), 0);
    }

    // Native containers against ffprobe and mutagen; the parked cover of a
    // scan with budget 0 survives a run's clean-up of the cache folder, and
    // a save keeps it.
    void nativeContainers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codec");
        // The suffix in capitals must find the same reader as ".wav". The codec follows the byte
        // order of the container: little-endian for WAV, big-endian for AIFF.
        QTest::newRow("WAV 24/96 in capitals") << QStringLiteral("TRACK.WAV") << QStringLiteral("pcm_s24le");
        QTest::newRow("AIFF") << QStringLiteral("t.aiff") << QStringLiteral("pcm_s16be");
    }

    void nativeContainers()
    {
        QFETCH(QString, name);
        QFETCH(QString, codec);
        QTemporaryDir files;
        const QString path = files.filePath(name);
        const QString wave = files.filePath(QStringLiteral("x.wave"));
        // Both files hold real audio. The ".wave" one is proper WAV data in 16 bits, so the suffix
        // alone is the reason it is not read. `-f` names the container, which keeps ffmpeg from
        // having to judge it by the file name.
        for (const QString& out : {path, wave})
            JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"),
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=frequency=1000:sample_rate=96000:duration=0.5"),
                                      QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                                      out == wave ? QStringLiteral("pcm_s16le") : codec,
                                      QStringLiteral("-f"),
                                      out == wave || name.endsWith(QStringLiteral(".WAV")) ? QStringLiteral("wav")
                                                                                           : QStringLiteral("aiff"),
                                      out}));
        const QString cover = files.filePath(QStringLiteral("cover.png"));
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(cover));
        // The tags and the cover are written by mutagen, so the scan is tested on tags that the
        // program did not write itself.
        JUDGE_VERIFY(judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"),
                                             {QStringLiteral("tag"), path, QStringLiteral("TIT2=Scanned"),
                                              QStringLiteral("TALB=Judged"), QStringLiteral("APIC3=") + cover}));
        QTemporaryDir cache;
        TScanMetaData::TParams p;
        p.CachePath = cache.path();
        p.MetaArtworkRAMCache_bytes = 0;
        p.MetaTagEditorList << BoundModel(path) << BoundModel(wave);
        TScanMetaData scan;
        QSignalSpy scanned(&scan, &TScanMetaData::Scanned_sig);
        QVERIFY(scan.Create(p));
        QTRY_COMPARE_WITH_TIMEOUT(scanned.size(), 1, 30000);
        QList<TMetaTagEditor> out = *scan.GetMetaTagEditorList();
        // Probe returns text, so the numbers are turned into text too. An empty answer from the
        // probe then fails instead of passing as 0.
        QCOMPARE(QString::number(out[0].GetSampleRate()), judges::Probe(path, QStringLiteral("stream=sample_rate")));
        QCOMPARE(QString::number(out[0].GetChannels()), judges::Probe(path, QStringLiteral("stream=channels")));
        QCOMPARE(QString::number(out[0].GetBitDepth()),
                 judges::Probe(path, QStringLiteral("stream=bits_per_sample")));
        // For these PCM files duration_ts counts in units of one sample: 0.5 seconds at 96000 Hz
        // are 48000.
        QCOMPARE(QString::number(out[0].GetLength_smpls()),
                 judges::Probe(path, QStringLiteral("stream=duration_ts")));
        QVERIFY(out[0].IsTagsRead());
        QCOMPARE(out[0].GetTrackName(), QStringLiteral("Scanned"));
        QCOMPARE(out[0].GetAlbum(), QStringLiteral("Judged"));
        QCOMPARE(Pictures(out[0], true), 1);
        QCOMPARE(out[1].GetSampleRate(), 0u);  // ".wave" is not read
        QVERIFY(!out[1].IsTagsRead());

        // A run's end clears the cache folder; the scan's own folder stays.
        scan.ClearCache(cache.path());
        QImage back;
        QString format;
        // The cover is parked, so this reads the cache file and proves that the clean-up left it
        // there.
        QVERIFY(out[0].GetPixmap(back, format, 3));
        QCOMPARE(back.size(), QSize(24, 24));
        // Saving has to fetch the parked cover from the scan's folder. It must therefore happen
        // while `scan` is alive and before its folder goes.
        QVERIFY(out[0].SaveMetadata());
        const judges::TRun read = judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"),
                                                          {QStringLiteral("read"), path});
        JUDGE_VERIFY(read);
        const QJsonObject tags = QJsonDocument::fromJson(read.Out).object();
        QCOMPARE(tags.value(QStringLiteral("TIT2")).toString(), QStringLiteral("Scanned"));
        const QJsonArray pictures = tags.value(QStringLiteral("APIC")).toArray();
        QCOMPARE(pictures.size(), 1);
        // The model writes its own picture format: the picture is judged
        // by what it shows.
        QImage saved;
        // A picture in the judge's answer is an array whose third element holds the bytes in
        // base64.
        QVERIFY(saved.loadFromData(QByteArray::fromBase64(pictures.at(0).toArray().at(2).toString().toLatin1())));
        QCOMPARE(saved.size(), QSize(24, 24));
        // Limits instead of an exact colour, since a lossy picture format shifts the values a
        // little. The middle pixel is enough, because the cover is one flat blue.
        QVERIFY(qBlue(saved.pixel(12, 12)) > 200 && qRed(saved.pixel(12, 12)) < 50);
    }

    // DSF (written by the containers' own writer, tagged by mutagen) and
    // RF64 (written and tagged by ffmpeg, which mutagen does not open).
    void wideContainers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("DSF DSD64") << QStringLiteral("t.dsf");
        QTest::newRow("RF64 24/96") << QStringLiteral("t.rf64");
    }

    void wideContainers()
    {
        QFETCH(QString, name);
        QTemporaryDir files;
        const QString path = files.filePath(name);
        const bool dsd = name.endsWith(QStringLiteral(".dsf"));
        // The writer is used in the order it needs: open, set channels and rate, write the header
        // chunks, then the samples, then close. Tagging comes after CloseFile, when the file is
        // complete.
        if (dsd) {
            TDSFFileWork w;
            TAudioFileWork::TParams params;
            params.FileName = path;
            QVERIFY(w.Create(&params, nullptr) && w.OpenFile(true, false, nullptr));
            w.SetChannels(2);
            w.SetSampleRate(2822400);
            QVERIFY(w.SaveAllChunksNoData(nullptr));
            // 141120 samples are 50 milliseconds at 2822400 Hz.
            std::vector<double> zeros(28224 * 5, 0.0);
            // Both channels may point to the same buffer, as they hold the same zeros.
            double* rows[2] = {zeros.data(), zeros.data()};
            w.WriteData(rows, 2, static_cast<unsigned>(zeros.size()), nullptr);
            QVERIFY(w.CloseFile());
            JUDGE_VERIFY(judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"),
                                                 {QStringLiteral("tag"), path, QStringLiteral("TIT2=Scanned"),
                                                  QStringLiteral("TALB=Judged")}));
        } else {
            // `-rf64 always` is needed because so short a file would otherwise be written as plain
            // WAV.
            JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"),
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=frequency=1000:sample_rate=96000:duration=0.5"),
                                      QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                                      QStringLiteral("pcm_s24le"), QStringLiteral("-f"), QStringLiteral("wav"),
                                      QStringLiteral("-rf64"), QStringLiteral("always"), QStringLiteral("-metadata"),
                                      QStringLiteral("title=Scanned"), QStringLiteral("-metadata"),
                                      QStringLiteral("album=Judged"), path}));
        }
        TScanMetaData::TParams p;
        QTemporaryDir cache;
        p.CachePath = cache.path();
        p.MetaTagEditorList << BoundModel(path);
        QList<TMetaTagEditor> out;
        QVERIFY(Scan(p, out));
        QCOMPARE(out.size(), 1);
        const TMetaTagEditor& m = out[0];
        // ffprobe counts DSD in bytes of eight one-bit samples.
        const int packing = dsd ? 8 : 1;
        QCOMPARE(qint64(m.GetSampleRate()),
                 judges::Probe(path, QStringLiteral("stream=sample_rate")).toLongLong() * packing);
        QCOMPARE(int(m.GetBitDepth()), judges::Probe(path, QStringLiteral("stream=bits_per_sample")).toInt() / packing);
        if (dsd) {
            // ffprobe guesses a DSF file's length from its size; mutagen
            // reads the header's sample count.
            const judges::TRun length = judges::RunPython(
                QStringLiteral("import mutagen.dsf, sys\n"
                               "i = mutagen.dsf.DSF(sys.argv[1]).info\n"
                               "print(round(i.length * i.sample_rate))"),
                {path});
            JUDGE_VERIFY(length);
            QCOMPARE(QString::number(m.GetLength_smpls()), length.Text().trimmed());
        } else {
            QCOMPARE(QString::number(m.GetLength_smpls()),
                     judges::Probe(path, QStringLiteral("stream=duration_ts")));
        }
        QCOMPARE(QString::number(m.GetChannels()), judges::Probe(path, QStringLiteral("stream=channels")));
        QVERIFY(m.IsTagsRead());
        QCOMPARE(m.GetTrackName(), QStringLiteral("Scanned"));
        QCOMPARE(m.GetAlbum(), QStringLiteral("Judged"));
    }

    // Destroy at any moment of a long scan: no Scanned_sig, no thread left.
    void destroyAtRandomMoments()
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        TScanMetaData::TParams p;
        p.CachePath = mDir.filePath(QStringLiteral("cache-stress"));
        // Too small for 300 pictures, so early ones stay in memory and later ones are written to
        // the cache. Destroy can then fall into either part of the run.
        p.MetaArtworkRAMCache_bytes = 2000;
        for (int i = 0; i < 300; ++i) {
            TMetaTagEditor model = BoundModel(mDir.filePath(QStringLiteral("s%1.txt").arg(i)));
            model.SetPixmap(&image, QStringLiteral("PNG"), 3, QString());
            p.MetaTagEditorList << model;
        }
        // Taken before the first scan, as the number to which the process must return when the
        // rounds are over.
        const int before = SettledThreadCount();
        for (int round = 0; round < 50; ++round) {
            QObject receiver;
            int scanned = 0;
            TScanMetaData scan;
            connect(&scan, &TScanMetaData::Scanned_sig, &receiver, [&scanned] { ++scanned; });
            QVERIFY(scan.Create(p));
            // A new delay from 0 to just under 20 milliseconds per round spreads the moment of
            // Destroy over the start, the middle and the end of a run.
            QThread::usleep(QRandomGenerator::global()->bounded(20000));
            QVERIFY(scan.Destroy());
            // Destroy returns only when the thread has ended and the folder is gone, so both can
            // be checked at once without waiting.
            QVERIFY(scan.isFinished());
            QVERIFY(!QFileInfo::exists(scan.ScanCacheDir()));
        }
        // Polled for up to 2 seconds, because the system may still list a thread for a moment
        // after it has ended.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 2000);
    }

    // The files the format readers serve, made by outside tools, one row
    // each; a budget of 0 parks every picture, a large one keeps them.
    // M4A goes through ffmpeg as the probe; without a probe program, or
    // with one that is not there, its model stays as it was.
    void descriptorKinds_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QString>("probe");
        // The full path is looked up, since the test asks below whether this very file can be run;
        // a bare program name would fail that.
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QTest::newRow("budget 0") << qint64(0) << ffmpeg;
        // The 1 only marks "not zero": the test turns it into a budget of 2^30 bytes.
        QTest::newRow("large budget") << qint64(1) << ffmpeg;
        QTest::newRow("no probe program") << qint64(1) << QString();
        QTest::newRow("probe program missing") << qint64(0) << QStringLiteral("/nonexistent/ffmpeg");
    }
    void descriptorKinds()
    {
        QFETCH(qint64, budget);
        QFETCH(QString, probe);
        // False for both the empty and the missing program. This one value picks the expectations
        // for the M4A row and for the picture sums.
        const bool probed = QFileInfo(probe).isExecutable();
        QTemporaryDir files;
        auto path = [&files](const char* name) { return files.filePath(QString::fromLatin1(name)); };
        const QString cover = path("cover.png");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QVERIFY(image.save(cover));

        // DSDIFF with and without a channel chunk.
        dsdiff::TSpec spec;
        // 56448 samples per channel, the number the scan has to give back as the length.
        spec.Frames = 28224 * 2;
        QVERIFY(WriteBytes(path("with.dff"), dsdiff::Build(spec)));
        {
            using namespace dsdiff;
            // Leaves out the channel chunk but keeps rate and compression, so only the channel
            // count is missing. char(14) is the count byte for the 14 characters of "not
            // compressed".
            const QByteArray props = QByteArray("SND ") + Chunk("FS  ", BE32(2822400))
                                     + Chunk("CMPR", QByteArray("DSD ") + char(14) + "not compressed");
            QVERIFY(WriteBytes(path("nochannels.dff"),
                               Chunk("FRM8", QByteArray("DSD ") + Chunk("FVER", BE32(0x01050000)) + Chunk("PROP", props)
                                                 + Chunk("DSD ", QByteArray(64, '\x69')))));
        }
        // MP3 VBR with a Xing header, ID3 tags and a cover by mutagen; its
        // copy with the suffix in mixed case.
        JUDGE_VERIFY(ToneWav(path("mp3.wav"), 44100, QStringLiteral("pcm_s16le"), 3.0));
        // `-V2` asks for a variable bit rate, so the length cannot be worked out from the file
        // size and one bit rate; it has to come from the header's frame count.
        JUDGE_VERIFY(Tool(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-V2"), path("mp3.wav"),
                                                   path("v.mp3")}));
        JUDGE_VERIFY(judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"),
                                             {QStringLiteral("tag"), path("v.mp3"), QStringLiteral("TIT2=Vbr"),
                                              QStringLiteral("TALB=Lame album"), QStringLiteral("TPE1=Lame"),
                                              QStringLiteral("TRCK=4/9"), QStringLiteral("APIC3=") + cover}));
        // Copied after tagging, so both files have the same tags and cover, and one set of judged
        // values serves them.
        QVERIFY(QFile::copy(path("v.mp3"), path("x.Mp3")));
        // FLAC 24/192 by flac, tags and a picture by metaflac; in capitals,
        // and a backup copy that is not read.
        JUDGE_VERIFY(ToneWav(path("flac.wav"), 192000, QStringLiteral("pcm_s24le"), 0.5));
        JUDGE_VERIFY(Tool(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                                   path("TRACK.FLAC"), path("flac.wav")}));
        // Picture type 3 with the fields between the bars left empty; metaflac then finds the
        // picture's type and size from the file.
        JUDGE_VERIFY(Tool(QStringLiteral("metaflac"),
                          {QStringLiteral("--set-tag=TITLE=Hi-res"), QStringLiteral("--set-tag=ALBUM=Flac album"),
                           QStringLiteral("--set-tag=ARTIST=Flac artist"),
                           QStringLiteral("--import-picture-from=3||||") + cover, path("TRACK.FLAC")}));
        // The same bytes as the tagged FLAC file, so only the last suffix can keep it from being
        // read.
        QVERIFY(QFile::copy(path("TRACK.FLAC"), path("x.flac.bak")));
        // M4A ALAC by ffmpeg, tags and a cover by mutagen.
        JUDGE_VERIFY(Tool(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1.5"), QStringLiteral("-ac"),
                           QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("alac"), path("alac.m4a")}));
        JUDGE_VERIFY(judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"),
                                             {QStringLiteral("tag"), path("alac.m4a"), QStringLiteral("TIT2=Lossless"),
                                              QStringLiteral("TALB=Alac album"), QStringLiteral("TPE1=Alac"),
                                              QStringLiteral("TRCK=3/9"), QStringLiteral("APIC3=") + cover}));
        // Failures: cut files and a chunk that says it runs past the file.
        QVERIFY(WriteBytes(path("cut.mp3"), ReadAll(path("v.mp3")).left(7)));
        // The marker and the block header take 8 bytes, so 12 of the 34 bytes of STREAMINFO are
        // left.
        QVERIFY(WriteBytes(path("cut.flac"), ReadAll(path("TRACK.FLAC")).left(20)));
        {
            using namespace dsdiff;
            QByteArray bad = Build(spec);
            // The property chunk says it runs far past the file.
            const qsizetype prop = bad.indexOf("PROP");
            // The size is the 8-byte number right after the four letters of the id. It becomes
            // 2^63 - 1, the largest signed value, so adding it to a file position would overflow
            // as well as point past the end.
            bad.replace(prop + 4, 8, BE64(~0ull >> 1));
            QVERIFY(WriteBytes(path("badsize.dff"), bad));
        }

        // The order is fixed: the checks below pick the results by index, from 0 for with.dff to 9
        // for alac.m4a. New names belong at the end.
        const QStringList names = {"with.dff", "nochannels.dff", "v.mp3", "x.Mp3", "TRACK.FLAC", "x.flac.bak",
                                   "cut.mp3", "cut.flac", "badsize.dff", "alac.m4a"};
        TScanMetaData::TParams p;
        QTemporaryDir cache;
        p.CachePath = cache.path();
        p.M4AExeName = probe;
        p.M4AParams = QStringLiteral(" -i %inputfile% %metadataartworkfilef%");
        // 2^30 bytes are far more than these covers need, so nothing is parked. The shift is done
        // in qint64.
        p.MetaArtworkRAMCache_bytes = budget == 0 ? 0 : qint64(1) << 30;
        for (const QString& name : names)
            p.MetaTagEditorList << BoundModel(files.filePath(name));
        // Tags read already: no second reading, the frames still the
        // reader's.
        TMetaTagEditor& preread = p.MetaTagEditorList[4];
        QVERIFY(preread.ReadFile());
        const int fileFrames = int(preread.Frames().size());
        // An edit that is not in the file puts the change mark on the model. The scan's result is
        // later held against this mark and the frame count noted above.
        QVERIFY(preread.SetComposer(QStringLiteral("Not in the file")));
        QVERIFY(preread.IsChanged());
        QList<TMetaTagEditor> out;
        QStringList log;
        // Outlives the checks below: under budget 0 the picture bytes are read from its folder,
        // and its two sums are compared at the end.
        TScanMetaData scan;
        {
            // Lives in a block of its own, so its connections and the counter they write to are
            // gone before the results are examined.
            QObject receiver;
            int scanned = 0;
            connect(&scan, &TScanMetaData::LogMessage_sig, &receiver, [&log](QString line) { log << line; });
            connect(&scan, &TScanMetaData::Scanned_sig, &receiver, [&] {
                ++scanned;
                out = *scan.GetMetaTagEditorList();
            });
            QVERIFY(scan.Create(p));
            QVERIFY(QTest::qWaitFor([&scanned] { return scanned == 1; }, 60000));
            QCoreApplication::processEvents();
        }
        QCOMPARE(out.size(), names.size());
        // Nothing but the budget line and the artwork summary.
        QCOMPARE(log.size(), 2);

        // DSDIFF: rate and channels as ffprobe reads them (it counts bytes
        // of eight 1-bit samples), bit depth 1, the frames written.
        const QString dff = path("with.dff");
        QCOMPARE(qint64(out[0].GetSampleRate()), judges::Probe(dff, QStringLiteral("stream=sample_rate")).toLongLong() * 8);
        QCOMPARE(QString::number(out[0].GetChannels()), judges::Probe(dff, QStringLiteral("stream=channels")));
        QCOMPARE(out[0].GetBitDepth(), quint16(1));
        QVERIFY(!out[0].IsFloatPoint());
        QCOMPARE(out[0].GetLength_smpls(), qint64(spec.Frames));
        QVERIFY(out[0].IsTagsRead());
        // Without a channel count the reader gives no length: the model
        // stays as it was.
        QCOMPARE(out[1].GetChannels(), 0u);
        QCOMPARE(out[1].GetSampleRate(), 0u);
        QVERIFY(!out[1].IsTagsRead());

        // MP3, in both letter cases of its suffix.
        const QString mp3 = path("v.mp3");
        const judges::TRun read = judges::RunPythonScript(QStringLiteral("tests/app/metadata/judge_tagmodel.py"),
                                                          {QStringLiteral("read"), mp3});
        JUDGE_VERIFY(read);
        const QJsonObject tags = QJsonDocument::fromJson(read.Out).object();
        // First picture, third element: the cover's bytes as mutagen finds them in the file.
        const QByteArray mutagenCover =
            QByteArray::fromBase64(tags.value(QStringLiteral("APIC")).toArray().at(0).toArray().at(2).toString().toLatin1());
        const double seconds = judges::Probe(mp3, QStringLiteral("stream=duration")).toDouble();
        // x.Mp3 is judged by the probe of v.mp3, since it is a copy.
        for (int i : {2, 3}) {
            const TMetaTagEditor& m = out[i];
            QCOMPARE(QString::number(m.GetSampleRate()), judges::Probe(mp3, QStringLiteral("stream=sample_rate")));
            QCOMPARE(QString::number(m.GetChannels()), judges::Probe(mp3, QStringLiteral("stream=channels")));
            // MP3 stores no bit depth; the model gives 16 for it.
            QCOMPARE(m.GetBitDepth(), quint16(16));
            // The Xing frame count holds the encoder's delay and padding,
            // which ffprobe leaves out: at most two frames and a delay.
            const double judged = seconds * m.GetSampleRate();
            // The limit adds up to 3409 samples, about 77 milliseconds at 44100 Hz.
            QVERIFY2(qAbs(double(m.GetLength_smpls()) - judged) <= 2 * 1152 + 1105,
                     qPrintable(QStringLiteral("%1 against %2").arg(m.GetLength_smpls()).arg(judged)));
            QVERIFY(m.IsTagsRead());
            QCOMPARE(m.GetTrackName(), tags.value(QStringLiteral("TIT2")).toString());
            QCOMPARE(m.GetAlbum(), tags.value(QStringLiteral("TALB")).toString());
            QCOMPARE(m.GetArtist(), tags.value(QStringLiteral("TPE1")).toString());
            // The file says "4/9"; only the part before the slash is the track number.
            QCOMPARE(m.GetTrack(), 4);
            // Equal byte for byte, also when the cover was parked and is read back from its cache
            // file.
            QCOMPARE(PictureBytes(m), QList<QByteArray>{mutagenCover});
        }

        // FLAC: STREAMINFO as ffprobe reads it, tags as metaflac does.
        const QString flac = path("TRACK.FLAC");
        // metaflac prints NAME=value. Taking all from the first "=" on keeps a value whole even if
        // it holds another "=".
        auto showTag = [&flac](const char* name) {
            return Tool(QStringLiteral("metaflac"), {QStringLiteral("--show-tag=") + QLatin1String(name), flac})
                .Text()
                .section(QLatin1Char('='), 1);
        };
        const TMetaTagEditor& f = out[4];
        QCOMPARE(QString::number(f.GetSampleRate()), judges::Probe(flac, QStringLiteral("stream=sample_rate")));
        // For FLAC the true depth is in bits_per_raw_sample; ffprobe gives bits_per_sample only
        // for codecs with a fixed sample size.
        QCOMPARE(QString::number(f.GetBitDepth()), judges::Probe(flac, QStringLiteral("stream=bits_per_raw_sample")));
        QCOMPARE(QString::number(f.GetChannels()), judges::Probe(flac, QStringLiteral("stream=channels")));
        QCOMPARE(QString::number(f.GetLength_smpls()), judges::Probe(flac, QStringLiteral("stream=duration_ts")));
        QCOMPARE(f.GetTrackName(), showTag("TITLE"));
        QCOMPARE(f.GetAlbum(), showTag("ALBUM"));
        QCOMPARE(f.GetArtist(), showTag("ARTIST"));
        // As many frames as before SetComposer, and no composer: the edit left no frame behind.
        // The mark checked next would be gone after a second reading.
        QCOMPARE(int(f.Frames().size()), fileFrames);
        QCOMPARE(f.GetComposer(), QString());
        QVERIFY(f.IsChanged());   // not read again
        const QList<QByteArray> flacCovers = PictureBytes(f);
        QCOMPARE(flacCovers.size(), 1);
        // metaflac stores the picture file as it is, so the bytes must equal cover.png.
        QCOMPARE(flacCovers[0], ReadAll(cover));
        QImage loaded;
        QVERIFY(loaded.loadFromData(flacCovers[0]));
        QCOMPARE(loaded.size(), QSize(40, 30));
        QCOMPARE(out[5].GetSampleRate(), 0u);   // ".bak"

        // Failures leave their models as they were.
        for (int i : {6, 7, 8}) {
            QCOMPARE(out[i].GetSampleRate(), 0u);
            QCOMPARE(out[i].GetLength_smpls(), qint64(-1));
            QVERIFY(!out[i].IsTagsRead());
            QVERIFY(out[i].Frames().isEmpty());
        }

        // M4A: the tags as mutagen wrote them, rate, channels and length as
        // ffprobe reads them (the probe's duration has ten milliseconds),
        // bit depth 16, and the cover with mutagen's pixels.
        const QString m4a = path("alac.m4a");
        const TMetaTagEditor& a = out[9];
        // Stays 0 when the M4A file was not probed, so the sum of the pictures below holds in both
        // cases.
        qint64 m4aPicture = 0;
        if (probed) {
            const judges::TRun m4aRead = judges::RunPythonScript(
                QStringLiteral("tests/app/metadata/judge_tagmodel.py"), {QStringLiteral("read"), m4a});
            JUDGE_VERIFY(m4aRead);
            const QJsonObject m4aTags = QJsonDocument::fromJson(m4aRead.Out).object();
            QCOMPARE(QString::number(a.GetSampleRate()), judges::Probe(m4a, QStringLiteral("stream=sample_rate")));
            QCOMPARE(QString::number(a.GetChannels()), judges::Probe(m4a, QStringLiteral("stream=channels")));
            QCOMPARE(a.GetBitDepth(), quint16(16));
            QVERIFY(!a.IsFloatPoint());
            const double judged = judges::Probe(m4a, QStringLiteral("stream=duration")).toDouble() * a.GetSampleRate();
            // One hundredth of a second at 48000 Hz is 480 samples.
            QVERIFY2(qAbs(double(a.GetLength_smpls()) - judged) <= 0.01 * a.GetSampleRate(),
                     qPrintable(QStringLiteral("%1 against %2").arg(a.GetLength_smpls()).arg(judged)));
            QVERIFY(a.IsTagsRead());
            QCOMPARE(a.GetTrackName(), m4aTags.value(QStringLiteral("TIT2")).toString());
            QCOMPARE(a.GetAlbum(), m4aTags.value(QStringLiteral("TALB")).toString());
            QCOMPARE(a.GetArtist(), m4aTags.value(QStringLiteral("TPE1")).toString());
            // Both sides are cut to the number before the slash, 3 of "3/9".
            QCOMPARE(QString::number(a.GetTrack()), m4aTags.value(QStringLiteral("TRCK")).toString().section('/', 0, 0));
            const QList<QByteArray> m4aCovers = PictureBytes(a);
            QCOMPARE(m4aCovers.size(), 1);
            QImage judgedCover;
            QVERIFY(judgedCover.loadFromData(QByteArray::fromBase64(
                m4aTags.value(QStringLiteral("APIC")).toArray().at(0).toArray().at(2).toString().toLatin1())));
            QImage m4aCover;
            QVERIFY(m4aCover.loadFromData(m4aCovers[0]));
            // Compared by pixels, not by bytes, because the cover may have been encoded anew on
            // its way through the probe. Both go to one format first, since images of different
            // formats do not count as equal.
            QCOMPARE(m4aCover.convertToFormat(QImage::Format_RGB32), judgedCover.convertToFormat(QImage::Format_RGB32));
            // The size of this cover is not known beforehand, so it is taken from the model. The
            // sums below then check that the scan accounts for it in the right place.
            for (const auto& frame : a.Frames())
                m4aPicture += frame.DataSize;
        } else {
            QCOMPARE(a.GetSampleRate(), 0u);
            QCOMPARE(a.GetLength_smpls(), qint64(-1));
            QVERIFY(!a.IsTagsRead());
            QVERIFY(a.Frames().isEmpty());
        }

        // The pictures: parked under budget 0, in memory under a large one.
        const qint64 pictureBytes = 2 * mutagenCover.size() + flacCovers[0].size() + m4aPicture;
        int parked = 0;
        for (const TMetaTagEditor& m : out)
            for (const auto& frame : m.Frames())
                if (frame.DataSize != 0 && !frame.CacheFile.isEmpty())
                    ++parked;
        // Under budget 0 these are v.mp3, x.Mp3, TRACK.FLAC and, if probed, alac.m4a. The FLAC
        // model was read before the scan, and its cover is parked all the same.
        QCOMPARE(parked, budget == 0 ? (probed ? 4 : 3) : 0);
        QCOMPARE(scan.ArtworkRAMSize(), budget == 0 ? 0 : pictureBytes);
        QCOMPARE(scan.ArtworkCacheSize(), budget == 0 ? pictureBytes : 0);
    }

    // A mixed list of every kind the scan reads, destroyed at random
    // moments (also under ThreadSanitizer): no thread and no folder left.
    void mixedListDestroyedAtRandom()
    {
        QTemporaryDir files;
        auto path = [&files](const char* name) { return files.filePath(QString::fromLatin1(name)); };
        JUDGE_VERIFY(ToneWav(path("a.wav"), 44100, QStringLiteral("pcm_s16le"), 0.3));
        JUDGE_VERIFY(Tool(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-V2"), path("a.wav"),
                                                   path("a.mp3")}));
        JUDGE_VERIFY(Tool(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                                   path("a.flac"), path("a.wav")}));
        JUDGE_VERIFY(judges::Run(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                  QStringLiteral("-i"), path("a.wav"), QStringLiteral("-c:a"),
                                  QStringLiteral("pcm_s16be"), path("a.aiff")}));
        QVERIFY(WriteBytes(path("a.dff"), dsdiff::Build(dsdiff::TSpec())));
        QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), path("a.iso")));
        // One track is enough here; cueSheet tests what is read from such a sheet.
        QVERIFY(WriteBytes(path("a.cue"), "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        TScanMetaData::TParams p;
        p.CachePath = mDir.filePath(QStringLiteral("cache-mixed"));
        // Soon used up by 60 rows with pictures, so the runs also write cache files.
        p.MetaArtworkRAMCache_bytes = 500;
        const char* kinds[] = {"a.wav", "a.mp3", "a.flac", "a.aiff", "a.dff", "a.iso", "a.cue"};
        // The seven kinds take turns, so neighbouring rows go to different readers and a random
        // stop can hit any of them.
        for (int i = 0; i < 60; ++i) {
            TMetaTagEditor model = BoundModel(path(kinds[i % 7]));
            // Each row gets a picture before the scan, so even kinds whose files hold no cover
            // have something to park.
            model.SetPixmap(&image, QStringLiteral("PNG"), 3, QString());
            p.MetaTagEditorList << model;
        }
        const int before = SettledThreadCount();
        for (int round = 0; round < 20; ++round) {
            TScanMetaData scan;
            QVERIFY(scan.Create(p));
            // Up to just under 30 milliseconds, to let the stop fall into different readers from
            // round to round.
            QThread::usleep(QRandomGenerator::global()->bounded(30000));
            QVERIFY(scan.Destroy());
            QVERIFY(scan.isFinished());
            QVERIFY(!QFileInfo::exists(scan.ScanCacheDir()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(ProcessThreadCount(), before, 2000);
    }

    // An SACD image with and without master text.
    void sacdImage()
    {
        const QString withText = mDir.filePath(QStringLiteral("disc.iso"));
        const QString noText = mDir.filePath(QStringLiteral("bare.iso"));
        QVERIFY(sacdimage::WriteImage(sacdimage::StereoDisc(), withText));
        sacdimage::TImage bare = sacdimage::StereoDisc();
        // Without its text channels the image is written with no master text, while its areas and
        // tracks stay.
        bare.Channels.clear();
        QVERIFY(sacdimage::WriteImage(bare, noText));
        TScanMetaData::TParams p;
        p.CachePath = mDir.path();
        p.MetaTagEditorList << BoundModel(withText) << BoundModel(noText);
        QList<TMetaTagEditor> out;
        QVERIFY(Scan(p, out));
        // Held against both images: format, areas and tracks do not depend on the text. The tags
        // count as not read even where the album was filled, and filling it leaves nothing to
        // save.
        for (const TMetaTagEditor& m : out) {
            QVERIFY(m.IsDiscSource());
            QVERIFY(m.IsTagsNotRead());
            QCOMPARE(m.GetSampleRate(), 2822400u);
            QCOMPARE(m.GetBitDepth(), quint16(1));
            QCOMPARE(m.ISOImgInfo().Areas.size(), 1);
            QCOMPARE(m.ISOImgInfo().Areas[0].Tracks.size(), 3);
            QVERIFY(!m.HasUnsavedEdits());
        }
        // The accented letter shows that the text is decoded with the right character set and not
        // taken as plain ASCII.
        QCOMPARE(out[0].GetAlbum(), QStringLiteral("Caf\u00e9 Album"));
        QCOMPARE(out[0].GetAlbumArtist(), QStringLiteral("The Ensemble"));
        QCOMPARE(out[0].GetYear(), QStringLiteral("2004"));
        // Without master text the album and the year stay empty instead of getting a made-up
        // value.
        QVERIFY(out[1].ISOImgInfo().MasterTexts.isEmpty());
        QCOMPARE(out[1].GetAlbum(), QString());
        QCOMPARE(out[1].GetYear(), QString());
    }

    void cueSheet()
    {
        const QString cue = mDir.filePath(QStringLiteral("album.cue"));
        // The third track carries the number 07, to tell numbering by position from the number in
        // the sheet. The text is plain ASCII, so the default CueCodec cannot change it.
        QVERIFY(WriteBytes(cue, "REM GENRE Jazz\nREM DATE 1999\nPERFORMER \"Band\"\nTITLE \"Record\"\n"
                                "FILE \"a.wav\" WAVE\n"
                                "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n"
                                "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 01:00:00\n"
                                "TRACK 07 AUDIO\nTITLE \"Three\"\nINDEX 01 02:00:00\n"));
        TScanMetaData::TParams p;
        p.CachePath = mDir.filePath(QStringLiteral("cue-cache"));
        p.MetaTagEditorList << BoundModel(cue);
        QList<TMetaTagEditor> out;
        QVERIFY(Scan(p, out));
        const TSISOImgInfo& info = out[0].ISOImgInfo();
        QCOMPARE(info.Areas.size(), 1);
        QCOMPARE(info.Areas[0].Tracks.size(), 3);
        for (int t = 0; t < 3; ++t) {
            // Tracks are counted from 1 by their place in the sheet, so 07 becomes 3. Each one
            // starts as selected.
            QCOMPARE(info.Areas[0].Tracks[t].TrackNumber, t + 1);
            QVERIFY(info.Areas[0].Tracks[t].Selected);
        }
        QCOMPARE(out[0].GetAlbum(), QStringLiteral("Record"));
        QCOMPARE(out[0].GetYear(), QStringLiteral("1999"));
        QCOMPARE(out[0].GetAlbumArtist(), QStringLiteral("Band"));
        QCOMPARE(out[0].GetGenre(), QStringLiteral("Jazz"));
        // The sheet names a.wav, which no test puts into mDir, and the rate and depth stay at 0.
        // The tags come from the sheet's text alone.
        QCOMPARE(out[0].GetSampleRate(), 0u);
        QCOMPARE(out[0].GetBitDepth(), quint16(0));
        QVERIFY(!out[0].HasUnsavedEdits());
    }
};

// Gives the tests a QCoreApplication, whose event loop delivers the queued signals, without
// needing a display. QImage works without a GUI application, which is why the tests build their
// pictures with it.
QTEST_GUILESS_MAIN(TstAppMetadataScan)
#include "tst_app_metadata_scan.moc"
