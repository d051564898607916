// Conversions from the window's Start button to every native format, judged
// by ffprobe, ffmpeg, sox, numpy and mutagen: format, rate, bits, channels,
// length and the level of a 1 kHz tone; and the checks every run must pass
// (windowrun.h).

#include "convertrig.h"

#include <QFile>

// Two data-driven tests share one rig, and each row sets the window's format, rate, bits and
// dither, converts a single stereo tone and inspects the one file that comes out. formats() leaves
// the judging to the rig's JudgeTone, with a length computed from both rates. externalFormats()
// first tags a copy of the tone, then checks stream facts, tone level and tags in three separate
// steps. The rig is prepared once, while the window is new for every row, so settings chosen in
// one row are made again in the next.
class TstAppControlConvert : public QObject
{
    Q_OBJECT

    TConvertRig mRig;

private slots:
    void initTestCase() { mRig.Prepare(); }
    // Qt Test calls init() and cleanup() around every data row, not just around each test
    // function, and cleanup() also runs after a failed row.
    void init() { mRig.NewWindow(); }
    void cleanup() { mRig.Clean(); }

    void formats_data()
    {
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("inBits");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<bool>("dither");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("expBits");
        // Copied into int because the "filter" column is declared as int, and QTest checks that a
        // streamed value has exactly the column's type.
        const int fp = TConverter1Ch::KindFP;
        const int plain = TConverter1Ch::KindPlain;
        QTest::newRow("WAV 44.1/16 to FLAC 48/24") << 44100 << 16 << 0.5 << "FLAC" << 48000 << "24 bit" << false
                                                   << plain << "flac" << "flac" << 24;
        QTest::newRow("WAV 44.1/16 to FLAC 48/24, block filter") << 44100 << 16 << 1.5 << "FLAC" << 48000
                                                                 << "24 bit" << false << fp << "flac" << "flac" << 24;
        QTest::newRow("WAV 96/24 to WAV 44.1/16 dithered") << 96000 << 24 << 1.5 << "WAV" << 44100 << "16 bit"
                                                           << true << fp << "wav" << "pcm_s16le" << 16;
        // AIFF stores its samples big-endian, hence pcm_s16be here, where the WAV and RF64 rows
        // expect pcm_s16le.
        QTest::newRow("WAV 96/24 to AIFF 44.1/16 dithered") << 96000 << 24 << 1.5 << "AIFF" << 44100 << "16 bit"
                                                            << true << fp << "aiff" << "pcm_s16be" << 16;
        QTest::newRow("WAV 96/24 to RF64 44.1/16 dithered") << 96000 << 24 << 1.5 << "RF64" << 44100 << "16 bit"
                                                            << true << fp << "rf64" << "pcm_s16le" << 16;
        QTest::newRow("WAV 96/24 to WAV 44.1/24") << 96000 << 24 << 0.5 << "WAV" << 44100 << "24 bit" << false
                                                  << plain << "wav" << "pcm_s24le" << 24;
        // 0.5 s at 96 kHz is 48000 input frames, a third of the 144000 in the 1.5 s rows, so the
        // block filter has to deliver its output from a single incomplete portion.
        QTest::newRow("WAV 96/24 shorter than a portion to WAV 44.1/16, block filter")
            << 96000 << 24 << 0.5 << "WAV" << 44100 << "16 bit" << false << fp << "wav" << "pcm_s16le" << 16;
    }
    void formats()
    {
        QFETCH(int, inRate);
        QFETCH(int, inBits);
        QFETCH(double, seconds);
        QFETCH(QString, format);
        QFETCH(int, rate);
        QFETCH(QString, bits);
        QFETCH(bool, dither);
        QFETCH(int, filter);
        QFETCH(QString, suffix);
        QFETCH(QString, codec);
        QFETCH(int, expBits);
        mRig.Choose(format, rate, bits, dither, filter);
        // A failed check inside Choose() returns only from Choose(), so the row has to stop here
        // itself or it would convert with the wrong settings.
        if (QTest::currentTestFailed())
            return;
        const QString out = mRig.OutFolder();
        const QString input = mRig.Tone(inRate, inBits, seconds);
        QVERIFY(!input.isEmpty());
        const QStringList made = mRig.Convert({input}, out, out, suffix);
        // Must come before made.first(), which may not be called on an empty list.
        QCOMPARE(made.size(), 1);
        // The input is cut to whole frames first, then scaled by the rate ratio: 0.5 s at 44100 is
        // 22050 frames, giving 24000 at 48000; 1.5 s at 96000 is 144000 frames, giving 66150 at
        // 44100.
        TConvertRig::JudgeTone(made.first(), codec, rate, expBits,
                               qint64(double(qint64(seconds * inRate)) * rate / inRate));
    }

    // Outside encoders from the window with the shipped output table: a
    // tagged tone with a cover (tags written by mutagen) comes out with its
    // codec, rate, level, tags and, where the format carries one, the cover
    // scaled to the default limits, all read by ffprobe, ffmpeg and mutagen.
    void externalFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("cover");
        QTest::newRow("MPC") << "MPC" << 48000 << "16 bit" << "mpc" << "musepack8" << false;
        QTest::newRow("WMA") << "WMA" << 48000 << "16 bit" << "wma" << "wmav2" << false;
        QTest::newRow("M4A ALAC") << "M4A ALAC" << 96000 << "24 bit" << "m4a" << "alac" << true;
    }
    void externalFormats()
    {
        QFETCH(QString, format);
        QFETCH(int, rate);
        QFETCH(QString, bits);
        QFETCH(QString, suffix);
        QFETCH(QString, codec);
        QFETCH(bool, cover);
        JUDGES_REQUIRE("mpcenc");
        mRig.Choose(format, rate, bits, false);
        if (QTest::currentTestFailed())
            return;
        const QString tone = mRig.Tone(96000, 24, 1.0);
        QVERIFY(!tone.isEmpty());
        // The suffix in the name gives each row its own tagged input, and the tags go into a copy
        // so that the plain tone stays untagged.
        const QString input = mRig.mDir.filePath(QStringLiteral("in/tagged ") + suffix + QStringLiteral(".wav"));
        // QFile::copy() refuses to overwrite, so a file left under this name would make the next
        // check fail.
        QFile::remove(input);
        QVERIFY(QFile::copy(tone, input));
        // The title's quotes, apostrophe, backslash and comma, the non-ASCII artist and the
        // literal %album% would come out altered if any step on the way to the encoder interpreted
        // them. The cover is a 1000x800 RGB PNG built by hand, each row being a zero filter byte
        // and 3000 colour bytes.
        JUDGE_VERIFY(judges::RunPython(QStringLiteral(R"(
import sys, io, struct, zlib
from mutagen.wave import WAVE
from mutagen.id3 import TIT2, TPE1, TALB, TDRC, TRCK, TCON, APIC
def png(w, h):
    row = b'\0' + bytes((x * 7) % 256 for x in range(w * 3))
    raw = row * h
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
f = WAVE(sys.argv[1]); f.add_tags()
f.tags.add(TIT2(encoding=3, text='Don\'t "12" AC\\DC, Pt. 1')); f.tags.add(TPE1(encoding=3, text='\u00c6r\u00f8'))
f.tags.add(TALB(encoding=3, text='%album%')); f.tags.add(TDRC(encoding=3, text='2024'))
f.tags.add(TRCK(encoding=3, text='3/12')); f.tags.add(TCON(encoding=3, text='Jazz'))
f.tags.add(APIC(encoding=3, mime='image/png', type=3, desc='', data=png(1000, 800)))
f.save()
)"), {input}));
        const QString out = mRig.OutFolder();
        const QStringList made = mRig.Convert({input}, out, out, suffix);
        QCOMPARE(made.size(), 1);

        const judges::TRun probe = judges::Run(
            QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=codec_name,sample_rate,channels", "-of", "default=nw=1", made.first()});
        JUDGE_VERIFY(probe);
        const QString facts = QString::fromUtf8(probe.Out);
        // The line end is part of the match, so a longer codec name or rate that merely begins
        // with the expected one does not pass.
        QVERIFY2(facts.contains(QStringLiteral("codec_name=") + codec + QLatin1Char('\n')), qPrintable(facts));
        QVERIFY2(facts.contains(QStringLiteral("sample_rate=%1\n").arg(rate)), qPrintable(facts));
        QVERIFY2(facts.contains(QStringLiteral("channels=2\n")), qPrintable(facts));
        const QJsonObject j = workertest::Judge(made.first(), TConvertRig::kToneHz);
        const double level = j.value(QStringLiteral("level_db")).toDouble();
        QVERIFY2(std::fabs(level - TConvertRig::ToneLevel()) < 0.1, qPrintable(QString::number(level)));

        // Key names depend on the container: ASF, MP4 or, for the rest, APEv2, which is read
        // directly when mutagen.File finds no tags. A missing key prints as '-'. Only the MP4
        // branch fetches a picture, and its width and height are taken from bytes 16 to 23, where
        // a PNG header keeps them, so the cover has to arrive as PNG.
        const judges::TRun tags = judges::RunPython(QStringLiteral(R"(
import sys, mutagen
f = mutagen.File(sys.argv[1]); t = f.tags; name = type(f).__name__
if t is None:
    import mutagen.apev2
    t = mutagen.apev2.APEv2(sys.argv[1])
first = lambda v: None if v is None else str(v[0] if isinstance(v, list) else v)
pic = None
if name == 'ASF':
    keys = ['Title', 'Author', 'WM/AlbumTitle', 'WM/Year', 'WM/Genre']
elif name == 'MP4':
    keys = ['\xa9nam', '\xa9ART', '\xa9alb', '\xa9day', '\xa9gen']
    covr = t.get('covr'); pic = bytes(covr[0]) if covr else None
else:
    keys = ['Title', 'Artist', 'Album', 'Year', 'Genre']
vals = [first(t.get(k)) if k in t else '-' for k in keys]
size = '%dx%d' % (int.from_bytes(pic[16:20], 'big'), int.from_bytes(pic[20:24], 'big')) if pic else '-'
print('|'.join(vals + [size]))
)"), {made.first()});
        JUDGE_VERIFY(tags);
        // All values are compared as one line, in the order the script prints them. 1000x800
        // halved to 500x400 also shows that the 5:4 shape is kept.
        QCOMPARE(tags.Text(), QStringLiteral("Don't \"12\" AC\\DC, Pt. 1|\u00c6r\u00f8|%album%|2024|Jazz|")
                                  + (cover ? QStringLiteral("500x400") : QStringLiteral("-")));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvert)

#include "tst_app_control_convert.moc"
