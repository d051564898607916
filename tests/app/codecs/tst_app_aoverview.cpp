// The media probe over ffmpeg's description of its input: the line parser
// on texts ffmpeg prints here for files it writes, and on hand-written edge
// texts; the whole probe on a real M4A with a cover, judged by ffprobe and
// mutagen.

#include "app/codecs/taoverview.h"
#include "judges.h"
#include "testfiles.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// ffmpeg's description of a file (it prints it on standard error and fails
// for want of an output, which is expected).
QString Describe(const QString& path)
{
    // The exit status is not looked at, so a file ffmpeg cannot open shows up only later, as a
    // mismatch in the caller's comparison.
    return QString::fromUtf8(
        judges::Run(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path}).Err);
}

// A file written by ffmpeg from a sox tone of `channels` channels, with the
// given ffmpeg arguments between input and output.
QString Make(const QString& folder, const QString& name, int channels, const QStringList& args,
             const QString& cover = QString())
{
    // The tone is written again for each call, next to the output, and an empty string comes back
    // when either sox or ffmpeg fails; callers check for that before they use the path.
    const QString wav = folder + QStringLiteral("/tone.wav");
    // The rows' expected values rest on these numbers: 48000 Hz, 2.5 s, and 24 bit for ALAC unless
    // a row asks for another sample format.
    if (!judges::Run(QStringLiteral("sox"), {"-n", "-r", "48000", "-c", QString::number(channels), "-b", "24", wav,
                                             "synth", "2.5", "sine", "440", "gain", "-9"})
             .Ok())
        return QString();
    QStringList all{"-v", "error", "-y", "-i", wav};
    // With a cover the picture is input 0 and is mapped first, so the audio becomes the second
    // stream. The picture is copied rather than encoded again, which keeps its pixels exact, and
    // it gets a title of its own that must not be taken for the title of the track.
    if (!cover.isEmpty())
        all = QStringList{"-v", "error", "-y", "-i", cover, "-i", wav, "-map", "0", "-map", "1", "-c:v", "copy",
                          "-disposition:v", "attached_pic", "-metadata:s:v", "title=Album cover"};
    const QString out = folder + QLatin1Char('/') + name;
    return judges::Run(QStringLiteral("ffmpeg"), all + args + QStringList{out}).Ok() ? out : QString();
}

QString Summary(const TMediaProbeInfo& i)
{
    return QStringLiteral("%1 Hz %2 ch %3 bit %4 s|%5|%6|%7|%8|%9|%10/%11")
        .arg(i.SampleRate)
        .arg(i.Channels)
        .arg(i.BitsPerSample)
        .arg(i.Duration_s)
        .arg(i.Artist, i.AlbumArtist, i.Album, i.Title, i.Date)
        .arg(i.Track)
        .arg(i.TrackTotal);
}

} // namespace

// The first two tests feed text to ParseMediaProbeText and compare it through Summary, once with
// ffmpeg's own output and once with lines written by hand. The last two run TAOverview itself,
// with Create before ReadFile, on a good file and on inputs that must fail.
class TstAppAOverview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { JUDGES_REQUIRE("ffmpeg", "ffprobe", "sox", judges::Python()); }

    void ffmpegTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("expected");
        // The sample format brings the 24-bit tone down to 16 bit, the colon in the title must not
        // cut the value short, and "3/12" splits into track and total.
        QTest::newRow("ALAC stereo, a title with a colon, track 3/12")
            << "a.m4a" << 2
            << QStringList{"-c:a", "alac", "-sample_fmt", "s16p", "-metadata", "artist=Somebody", "-metadata",
                           "album_artist=Band", "-metadata", "album=Ölfeld", "-metadata", "title=Live: 1999",
                           "-metadata", "track=3/12", "-metadata", "date=2001"}
            << false << "48000 Hz 2 ch 16 bit 2.5 s|Somebody|Band|Ölfeld|Live: 1999|2001|3/12";
        // AAC has no bit depth to report, so -1 is right here. The artist stays empty instead of
        // borrowing the album artist, and a track without a total leaves the total at -1.
        QTest::newRow("AAC mono, album artist without artist, track 3")
            << "b.m4a" << 1
            << QStringList{"-c:a", "aac", "-metadata", "album_artist=Band", "-metadata", "track=3"} << false
            << "48000 Hz 1 ch -1 bit 2.5 s||Band||||3/-1";
        QTest::newRow("ALAC 5.1, 24 bit") << "c.m4a" << 6 << QStringList{"-c:a", "alac"} << false
                                          << "48000 Hz 6 ch 24 bit 2.5 s||||||-1/-1";
        QTest::newRow("AAC 7.1") << "d.m4a" << 8 << QStringList{"-c:a", "aac", "-channel_layout", "7.1"} << false
                                 << "48000 Hz 8 ch -1 bit 2.5 s||||||-1/-1";
        // The picture's title, "Album cover", is printed below the first stream; the title
        // expected is the one of the file.
        QTest::newRow("a cover stream first, titled") << "e.m4a" << 2
                                                      << QStringList{"-c:a", "alac", "-metadata", "title=Real title"}
                                                      << true << "48000 Hz 2 ch 24 bit 2.5 s||||Real title||-1/-1";
    }
    void ffmpegTexts()
    {
        QFETCH(QString, name);
        QFETCH(int, channels);
        QFETCH(QStringList, args);
        QFETCH(bool, cover);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QString png;
        if (cover) {
            png = dir.filePath(QStringLiteral("cover.png"));
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(png));
        }
        // Without a cover png is still empty, and Make then takes its audio-only branch.
        const QString file = Make(dir.path(), name, channels, args, png);
        QVERIFY(!file.isEmpty());
        const QString text = Describe(file);
        QCOMPARE(Summary(ParseMediaProbeText(text)), expected);
    }

    void handTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The samples are stored in 32 bits but carry 24, and the number in brackets is the one
        // expected.
        const QString stream = QStringLiteral("  Stream #0:0(und): Audio: alac (alac / 0x63616C61), 44100 Hz, stereo, "
                                              "s32p (24 bit), 2116 kb/s (default)\n");
        // 3 * 60 + 25.12 = 205.12. The "x" line in front keeps the markers away from position 0,
        // which has rows of its own below.
        QTest::newRow("3 min 25.12 s") << "x\n  Duration: 00:03:25.12, start: 0\n" + stream
                                       << "44100 Hz 2 ch 24 bit 205.12 s||||||-1/-1";
        // A single hour digit is accepted: 3600 + 2 * 60 + 3.5 = 3723.5.
        QTest::newRow("1 h 2 min 3.5 s") << "x\n  Duration: 1:02:03.5, start: 0\n" + stream
                                         << "44100 Hz 2 ch 24 bit 3723.5 s||||||-1/-1";
        // The zero after the point counts: .05 is five hundredths, not five tenths.
        QTest::newRow("25.05 s") << "x\n  Duration: 00:00:25.05, start: 0\n" + stream
                                 << "44100 Hz 2 ch 24 bit 25.05 s||||||-1/-1";
        QTest::newRow("no fraction") << "x\n  Duration: 00:00:07, start: 0\n" + stream
                                     << "44100 Hz 2 ch 24 bit 7 s||||||-1/-1";
        // Trimming takes away the leading spaces, so the marker is the very start of the text, and
        // there it counts as not found. The line end is trimmed too and has to be put back.
        QTest::newRow("stream marker at position 0") << stream.trimmed() + "\n"
                                                     << "-1 Hz -1 ch -1 bit -1 s||||||-1/-1";
        QTest::newRow("duration marker at position 0") << "Duration: 00:00:07, x\n"
                                                       << "-1 Hz -1 ch -1 bit -1 s||||||-1/-1";
        // Split at its colons, an accepted stream line has four parts, as in "Stream #0", "0",
        // "Audio" and the list of items. This line has three and the next row's has five, and both
        // are passed over whole, rate and channels included.
        QTest::newRow("three parts") << "x\n  Stream #0: Audio: 44100 Hz, stereo\n"
                                     << "-1 Hz -1 ch -1 bit -1 s||||||-1/-1";
        QTest::newRow("five parts") << "x\n  Stream #0:0: Audio: x: 44100 Hz, stereo\n"
                                    << "-1 Hz -1 ch -1 bit -1 s||||||-1/-1";
        // The bracket has no sample format before it in its item, so no bit depth is taken from
        // it, while the items after it are still read: 5.1(side) counts as 6 channels.
        QTest::newRow("(24 bit) first in an item") << "x\n  Stream #0:0: Audio: a,(24 bit), 44100 Hz, 5.1(side)\n"
                                                   << "44100 Hz 6 ch -1 bit -1 s||||||-1/-1";
        QTest::newRow("N channels") << "x\n  Stream #0:0: Audio: a, 96000 Hz, 3 channels, s16\n"
                                    << "96000 Hz 3 ch 16 bit -1 s||||||-1/-1";
        // Tags count only above the streams, so the picture's title and artist are left out. "Disc
        // : One" keeps its inner colon, and "x/y" holds no numbers and gives -1/-1.
        QTest::newRow("tags of the input only")
            << "Input #0, mov, from 'a.m4a':\n  Metadata:\n    album_artist    : Band\n    album           : "
               "Disc : One\n    track           : x/y\n  Duration: 00:00:01.00, start: 0\n"
               "  Stream #0:0: Video: png, none\n    Metadata:\n      title           : Album cover\n"
               "      artist          : Not an artist\n"
            << "-1 Hz -1 ch -1 bit 1 s||Band|Disc : One|||-1/-1";
    }
    void handTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Summary(ParseMediaProbeText(text)), expected);
    }

    // The whole probe on an ALAC file with a cover: ffprobe's stream values,
    // mutagen's tags, the cover's pixels, and no picture file left behind.
    void realFile()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("cover.png"));
        QImage image(16, 9, QImage::Format_RGB32);
        // Each pixel gets a colour of its own, with red up to 225 and green up to 200, so a
        // mirrored, shifted or scaled cover would not compare equal.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(x, y, qRgb(x * 15, y * 25, 200));
        QVERIFY(image.save(png));
        const QString file = Make(dir.path(), QStringLiteral("song.m4a"), 1,
                                  {"-c:a", "alac", "-metadata", "artist=Solo", "-metadata", "title=Live: 1999",
                                   "-metadata", "album=Place", "-metadata", "track=4/9"},
                                  png);
        QVERIFY(!file.isEmpty());
        // The work folder is separate from the one with the song and the cover, so the listing at
        // the end shows just what the probe leaves behind.
        const QString work = dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(work));
        TAOverview probe;
        TAOverview::TParams p;
        p.FileName = file;
        p.WorkDir = work;
        p.ExeName = QStringLiteral("/usr/bin/ffmpeg");
        p.Params = QStringLiteral(" -i %inputfile% %metadataartworkfilef%");
        QVERIFY(probe.Create(p));
        QVERIFY(probe.ReadFile());

        // Only the first audio stream is asked for, because the cover is a video stream and comes
        // first in this file.
        const judges::TRun json = judges::Run(
            QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=sample_rate,channels,bits_per_raw_sample:format=duration", "-of",
                                        "json", file});
        JUDGE_VERIFY(json);
        const QJsonObject root = QJsonDocument::fromJson(json.Out).object();
        const QJsonObject stream = root.value(QStringLiteral("streams")).toArray().first().toObject();
        // ffprobe writes the rate and the raw bit depth as JSON strings but the channel count as a
        // number; toInt on a string value would give 0.
        QCOMPARE(probe.mSampleRate, stream.value(QStringLiteral("sample_rate")).toString().toInt());
        QCOMPARE(probe.mChannels, stream.value(QStringLiteral("channels")).toInt());
        QCOMPARE(probe.mBitsPerSample, stream.value(QStringLiteral("bits_per_raw_sample")).toString().toInt());
        const double duration = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration"))
                                    .toString().toDouble();
        // ffmpeg prints the duration in hundredths of a second while ffprobe gives more decimals,
        // hence the tolerance.
        QVERIFY2(std::abs(probe.mDuration_s - duration) < 0.01, qPrintable(QString::number(probe.mDuration_s)));
        QCOMPARE(probe.mDuration_samples, probe.mDuration_s * probe.mSampleRate);

        // Prints one value per line, in the order in which the probe's fields are joined below.
        // The track is a pair in mutagen, and (4, 9) becomes "4/9".
        const judges::TRun tags = judges::RunPython(
            QStringLiteral("import sys, mutagen.mp4\nt = mutagen.mp4.MP4(sys.argv[1]).tags\n"
                           "print(t['\\xa9ART'][0]); print(t['\\xa9nam'][0]); print(t['\\xa9alb'][0]);"
                           " print('%d/%d' % t['trkn'][0])\n"),
            {file});
        JUDGE_VERIFY(tags);
        QCOMPARE(QStringList({probe.mArtist, probe.mTitle, probe.mAlbum,
                              QStringLiteral("%1/%2").arg(probe.mTrack).arg(probe.mTrackTotal)})
                     .join(QLatin1Char('\n')),
                 tags.Text());
        // QImage compares the pixel format too, so the decoded cover is first brought to the
        // format of the source image.
        QCOMPARE(probe.mArtwork.convertToFormat(QImage::Format_RGB32), image);
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<bool>("wavRenamed");
        // The tool cannot start in the first row; in the second it runs, but the content is not
        // what the name promises.
        QTest::newRow("missing tool") << "/nonexistent/ffmpeg" << false;
        QTest::newRow("a WAV named .m4a") << "/usr/bin/ffmpeg" << true;
    }
    void unreadable()
    {
        QFETCH(QString, exe);
        QFETCH(bool, wavRenamed);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.m4a"));
        // sox would choose the format by the file name, so WAV has to be forced.
        if (wavRenamed)
            JUDGE_VERIFY(judges::Run(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "wav",
                                                             file, "synth", "1", "sine", "440"}));
        else
            QVERIFY(testfiles::WriteBytes(file, QByteArray(100, 'x')));
        TAOverview probe;
        TAOverview::TParams p;
        p.FileName = file;
        p.WorkDir = dir.path();
        p.ExeName = exe;
        p.Params = QStringLiteral(" -i %inputfile% %metadataartworkfilef%");
        // Create succeeds in both rows; the failure is reported by ReadFile, and the fields then
        // still hold their unset values.
        QVERIFY(probe.Create(p));
        QVERIFY(!probe.ReadFile());
        QCOMPARE(probe.mSampleRate, -1);
        QCOMPARE(probe.mChannels, -1);
        QCOMPARE(probe.mDuration_s, -1.0);
        QVERIFY(probe.mArtwork.isNull());
    }
};

// No GUI application is needed, since QImage works without a display.
QTEST_GUILESS_MAIN(TstAppAOverview)
#include "tst_app_aoverview.moc"
