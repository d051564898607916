// BS.1770 / EBU R128 compliance of the loudness meter on signals made here,
// and the same files measured by ffmpeg's ebur128 filter as the judge.
#include "engine/dsp/tmeasure1770.h"

#include "loudnesssignals.h"

#include <QTemporaryDir>
#include <QTest>

using namespace loudnesstest;

// Lets QtTest store the segment list in a data column. It has to stand at global scope and ahead
// of the first addColumn with this type.
Q_DECLARE_METATYPE(std::vector<loudnesstest::TSegment>)

class TstEngineLoudness : public QObject
{
    Q_OBJECT

private:
    // Deleted with its content when the test object goes.
    QTemporaryDir mDir;
    int mFileCounter = 0;

    // Feeds two channels through a new meter block by block. On failure it returns 0.0 with valid
    // false, and 0.0 could pass for a loudness, so callers must check valid first.
    static float Measure(std::vector<std::vector<double>> &channels, std::uint32_t rate, bool &valid)
    {
        TMeasure1770 meter;
        TMeasure1770::TParams params;
        params.BitDepth = 32;
        params.FloatPoint = true;
        params.SampleRate = rate;
        params.ChannelLabels = {QStringLiteral("LF"), QStringLiteral("RF")};
        params.TempPath = QStringLiteral("%TEMP%");
        valid = false;
        if (!meter.Create(params))
            return 0.0f;
        // The length comes from the first channel, so the second must be at least as long.
        const std::size_t total = channels[0].size();
        const std::size_t block = 8192;
        for (std::size_t start = 0; start < total; start += block) {
            auto rows = Rows(channels, start);
            // The last block is shorter: 20 s at 44100 Hz are 882000 samples, 107 full blocks and
            // 5456 left over.
            if (!meter.AddInputSamples(rows.data(), 2, std::min(block, total - start)))
                return 0.0f;
        }
        TGateLoudness1770::TLoudnessParams result;
        meter.GetIntegratedParams(result);
        valid = result.IntegratedValid;
        return result.Integrated;
    }

private slots:
    // QtTest calls this once before the first test, so the variable is set before a meter is
    // created.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        JUDGES_REQUIRE("ffmpeg");
        // The block files go to the system temporary folder; keep them here.
        qputenv("TMPDIR", mDir.path().toLocal8Bit());
    }

    void compliance_data()
    {
        QTest::addColumn<std::vector<TSegment>>("segments");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("tolerance");
        // A sine peaking at -23 dBFS has a mean square 3.01 dB lower, and two equal channels add
        // 3.01 dB again, so -23 LUFS is expected.
        const std::vector<TSegment> tone = {{-23.0, 20.0}};
        QTest::newRow("1 kHz -23 dBFS 44100") << tone << 44100 << 1000.0 << 0.1;
        QTest::newRow("1 kHz -23 dBFS 48000") << tone << 48000 << 1000.0 << 0.1;
        QTest::newRow("1 kHz -23 dBFS 96000") << tone << 96000 << 1000.0 << 0.1;
        QTest::newRow("1 kHz -23 dBFS 192000") << tone << 192000 << 1000.0 << 0.1;
        // At 997 Hz the K-weighting gain is what the -0.691 offset cancels.
        QTest::newRow("997 Hz -23 dBFS 44100, 0.01 LU") << tone << 44100 << 997.0 << 0.01;
        QTest::newRow("997 Hz -23 dBFS 48000, 0.01 LU") << tone << 48000 << 997.0 << 0.01;
        // The gating cases run at the lowest supported rate to stay quick.
        QTest::newRow("gate -36/-23/-36 dBFS 10/60/10 s")
            << std::vector<TSegment>{{-36, 10}, {-23, 60}, {-36, 10}} << 44100 << 1000.0 << 0.1;
        // The -72 parts fall below the absolute gate of -70 LUFS. The rest averages about -24.2,
        // which puts the relative gate near -34.2 and drops the -36 parts too.
        QTest::newRow("gate -72/-36/-23/-36/-72 dBFS 10/10/60/10/10 s")
            << std::vector<TSegment>{{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}} << 44100 << 1000.0
            << 0.1;
        // Nothing is gated here: 40 s at -26 and 20.1 s at -20 average to about -23.0 in power.
        QTest::newRow("gate -26/-20/-26 dBFS 20/20.1/20 s")
            << std::vector<TSegment>{{-26, 20}, {-20, 20.1}, {-26, 20}} << 44100 << 1000.0 << 0.1;
    }

    void compliance()
    {
        QFETCH(std::vector<TSegment>, segments);
        QFETCH(int, rate);
        QFETCH(double, hz);
        QFETCH(double, tolerance);
        auto channels = SineSegments(segments, rate, 2, hz);

        bool valid = false;
        const float ours = Measure(channels, std::uint32_t(rate), valid);
        QVERIFY(valid);
        qInfo("meter: %.3f LUFS", double(ours));
        QVERIFY2(std::fabs(ours - (-23.0)) <= tolerance, qPrintable(QString::number(ours)));

        const QString path = mDir.filePath(QStringLiteral("case%1.wav").arg(++mFileCounter));
        QVERIFY(WriteFloatWav(path, channels, std::uint32_t(rate)));
        // The samples are on disk by now; at 192000 Hz this frees about 61 MB before ffmpeg
        // starts.
        channels.clear();
        const TFfmpegLoudness judge = FfmpegEbur128(path);
        // Removed before the checks, so a failing row leaves no file behind.
        QFile::remove(path);
        QVERIFY2(judge.Ok, qPrintable(judge.Log.right(2000)));
        qInfo("ffmpeg ebur128: I %.1f LUFS, LRA %.1f LU", judge.Integrated, judge.Range);
        QVERIFY2(std::fabs(judge.Integrated - (-23.0)) <= 0.1, qPrintable(judge.Log.right(600)));
        // Needed besides the two checks above: -22.9 and -23.1 would each pass alone and still lie
        // 0.2 apart.
        QVERIFY2(std::fabs(double(ours) - judge.Integrated) <= 0.1,
                 qPrintable(QStringLiteral("meter %1, ffmpeg %2").arg(ours).arg(judge.Integrated)));
    }
};

QTEST_GUILESS_MAIN(TstEngineLoudness)
#include "tst_engine_loudness.moc"
