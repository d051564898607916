// Conversions from the window's Start button to every native format, judged
// by ffprobe, ffmpeg, sox, numpy and mutagen: format, rate, bits, channels,
// length and the level of a 1 kHz tone; and the checks every run must pass
// (windowrun.h).

#include "convertrig.h"

class TstAppControlConvert : public QObject
{
    Q_OBJECT

    TConvertRig mRig;

private slots:
    void initTestCase() { mRig.Prepare(); }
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
        const int fp = TConverter1Ch::KindFP;
        const int plain = TConverter1Ch::KindPlain;
        QTest::newRow("WAV 44.1/16 to FLAC 48/24") << 44100 << 16 << 0.5 << "FLAC" << 48000 << "24 bit" << false
                                                   << plain << "flac" << "flac" << 24;
        QTest::newRow("WAV 44.1/16 to FLAC 48/24, block filter") << 44100 << 16 << 1.5 << "FLAC" << 48000
                                                                 << "24 bit" << false << fp << "flac" << "flac" << 24;
        QTest::newRow("WAV 96/24 to WAV 44.1/16 dithered") << 96000 << 24 << 1.5 << "WAV" << 44100 << "16 bit"
                                                           << true << fp << "wav" << "pcm_s16le" << 16;
        QTest::newRow("WAV 96/24 to AIFF 44.1/16 dithered") << 96000 << 24 << 1.5 << "AIFF" << 44100 << "16 bit"
                                                            << true << fp << "aiff" << "pcm_s16be" << 16;
        QTest::newRow("WAV 96/24 to RF64 44.1/16 dithered") << 96000 << 24 << 1.5 << "RF64" << 44100 << "16 bit"
                                                            << true << fp << "rf64" << "pcm_s16le" << 16;
        QTest::newRow("WAV 96/24 to WAV 44.1/24") << 96000 << 24 << 0.5 << "WAV" << 44100 << "24 bit" << false
                                                  << plain << "wav" << "pcm_s24le" << 24;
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
        if (QTest::currentTestFailed())
            return;
        const QString out = mRig.OutFolder();
        const QString input = mRig.Tone(inRate, inBits, seconds);
        QVERIFY(!input.isEmpty());
        const QStringList made = mRig.Convert({input}, out, out, suffix);
        QCOMPARE(made.size(), 1);
        TConvertRig::JudgeTone(made.first(), codec, rate, expBits,
                               qint64(double(qint64(seconds * inRate)) * rate / inRate));
    }

};

TARNWELL_GUI_TEST_MAIN(TstAppControlConvert)

#include "tst_app_control_convert.moc"
