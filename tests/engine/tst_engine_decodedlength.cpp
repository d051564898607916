// The reading of an outside decoder's console text that judges how much of
// its input it decoded: which length belongs to the stream decoded, which
// lines are the decoder's own errors, and the verdict. The texts in
// decoderconsole/ are ffmpeg 5.1's standard error for the shipped input
// template on files made by ffmpeg, lame and oggenc (paths and the version
// banner changed, repeated error lines left out).

#include "engine/decodedlength.h"

#include <QFile>
#include <QTest>

namespace {

QString Console(const QString& name)
{
    QFile f(QFINDTESTDATA(QStringLiteral("decoderconsole/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

using TKind = TAnnouncedLength::TKind;

} // namespace

Q_DECLARE_METATYPE(TAnnouncedLength::TKind)
Q_DECLARE_METATYPE(TDecodedVerdict)

class TstEngineDecodedLength : public QObject
{
    Q_OBJECT

private slots:
    void announcedLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("stream");
        QTest::addColumn<bool>("several");
        QTest::newRow("mp3 with a frame count") << Console("mp3_whole_titled_error.txt") << TKind::Exact << 6.03 << 0
                                               << false;
        QTest::newRow("mp3 with a cover") << Console("mp3_with_cover.txt") << TKind::Exact << 6.03 << 0 << false;
        QTest::newRow("header-less CBR mp3") << Console("mp3_headerless_damaged.txt") << TKind::Estimated << 6.03 << 0
                                            << false;
        QTest::newRow("header-less VBR mp3") << Console("mp3_headerless_vbr.txt") << TKind::Estimated << 9.67 << 0
                                            << false;
        // The container's 10 s are the video's; the audio track's length is
        // not in the text.
        QTest::newRow("mp4, video longer than the audio")
            << Console("mp4_video_longer_than_audio.txt") << TKind::Unknown << -1.0 << 1 << true;
        QTest::newRow("mp4, audio damaged") << Console("mp4_audio_damaged.txt") << TKind::Unknown << -1.0 << 1 << true;
        QTest::newRow("mka, the shorter of two tracks")
            << Console("mka_first_of_two_tracks.txt") << TKind::Exact << 3.0 << 0 << true;
        QTest::newRow("mka, the longer of two tracks")
            << Console("mka_second_of_two_tracks.txt") << TKind::Exact << 10.0 << 1 << true;
        // A Vorbis comment is the user's, not the stream's length.
        QTest::newRow("ogg with a DURATION comment")
            << Console("ogg_with_duration_comment.txt") << TKind::Exact << 6.0 << 0 << false;

        // A tag that reads like the container's line, and a path that holds
        // it after a line feed: the length is not taken from either.
        QString forged = Console("mp3_whole_titled_error.txt");
        forged.replace(QLatin1String("    TLEN            : 6000\n"),
                       QLatin1String("    TLEN            : 6000\n"
                                     "    comment         : Duration: 00:09:00.00, start: 0\n"
                                     "                    : Duration: 00:08:00.00, start: 0\n"));
        QTest::newRow("Duration in a tag") << forged << TKind::Exact << 6.03 << 0 << false;
        forged.replace(QLatin1String("/music/Terror/"), QLatin1String("/music/x\n  Duration: 01:00:00.00, x/"));
        QTest::newRow("Duration in a tag and a path") << forged << TKind::Unknown << -1.0 << 0 << false;
        // A quiet decoder ("-v error") describes nothing.
        QTest::newRow("no description") << QStringLiteral(
            "Error while decoding stream #0:0: Invalid data found when processing input\n")
                                       << TKind::Unknown << -1.0 << -1 << false;
        // ffmpeg writes stream numbers without leading zeros: "#0:00" is no
        // stream of the input (the fuzz harness found it taken for #0:0).
        QString zeros = Console("mp3_whole_titled_error.txt");
        zeros.replace(QLatin1String("Stream #0:0"), QLatin1String("Stream #0:00"));
        QTest::newRow("a stream number with a leading zero") << zeros << TKind::Unknown << -1.0 << -1 << false;
        // Two audio streams mapped: which length counts is not known.
        QString both = Console("mka_first_of_two_tracks.txt");
        both.replace(QLatin1String("  Stream #0:0 -> #1:0 (flac (native) -> pcm_f32le (native))\n"),
                     QLatin1String("  Stream #0:0 -> #1:0 (flac (native) -> pcm_f32le (native))\n"
                                   "  Stream #0:1 -> #1:1 (flac (native) -> pcm_f32le (native))\n"));
        QTest::newRow("two audio streams mapped") << both << TKind::Unknown << -1.0 << -1 << true;
    }
    void announcedLength()
    {
        QFETCH(QString, text);
        QFETCH(TKind, kind);
        QFETCH(double, seconds);
        QFETCH(int, stream);
        QFETCH(bool, several);
        QVERIFY(!text.isEmpty());
        const TAnnouncedLength got = AnnouncedLength(text);
        QCOMPARE(got.Kind, kind);
        QVERIFY2(qAbs(got.Seconds - seconds) < 1e-9, qPrintable(QString::number(got.Seconds)));
        QCOMPARE(got.Stream, stream);
        QCOMPARE(got.SeveralTimedStreams, several);
    }

    // Only the decoder's own diagnostics: ffmpeg's lines that begin with
    // "Error" and components' lines that do after their prefix; never the
    // description of the input, its tags or paths.
    void firstErrorLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        const QString decodeError =
            QStringLiteral("Error while decoding stream #0:0: Invalid data found when processing input");
        QTest::newRow("whole, 'Error' in the path and the title") << Console("mp3_whole_titled_error.txt")
                                                                 << QString();
        QTest::newRow("whole, a tag named and valued 'Error'")
            << Console("ogg_with_duration_comment.txt").replace(QLatin1String("TITLE           : Error"),
                                                               QLatin1String("Error           : Error"))
            << QString();
        QTest::newRow("damaged, 'Error' in the path") << Console("mp3_headerless_damaged.txt") << decodeError;
        QTest::newRow("damaged mp4, a component's warning first")
            << Console("mp4_audio_damaged.txt")
            << QStringLiteral("Error while decoding stream #0:1: Invalid data found when processing input");
        // ffmpeg 7 words it after two prefixes.
        const QString nested = QStringLiteral("[aist#0:0/mp3 @ 0x5616a4b1e2c0] [dec:mp3float @ 0x5616a4b20a40] "
                                              "Error submitting packet to decoder: Invalid data found when "
                                              "processing input");
        QTest::newRow("after a component's prefix")
            << QStringLiteral("[mp3float @ 0x5616a4b20a40] Header missing\r") + nested + QStringLiteral("\r\n")
            << nested;
        QTest::newRow("a component's line naming an error path")
            << QStringLiteral("[image2 @ 0x55ba6c92b5c0] Could not open file : /music/Terror/a.png\n") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void firstErrorLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        if (QByteArray(QTest::currentDataTag()) != "empty")
            QVERIFY(text.contains(QLatin1String("error"), Qt::CaseInsensitive));
        QCOMPARE(FirstErrorLine(text), line);
    }

    // An exact length refuses beyond 0.5 s and 1 %; an estimate only with
    // the decoder's errors and beyond 0.5 s and 10 %; nothing else is judged.
    void judge_data()
    {
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<double>("announced");
        QTest::addColumn<double>("decoded");
        QTest::addColumn<bool>("errors");
        QTest::addColumn<TDecodedVerdict>("verdict");
        using V = TDecodedVerdict;
        QTest::newRow("exact, whole") << TKind::Exact << 6.03 << 6.03 << false << V::Whole;
        QTest::newRow("exact, whole with warnings") << TKind::Exact << 6.03 << 6.0 << true << V::Whole;
        QTest::newRow("exact, a quarter") << TKind::Exact << 6.03 << 1.62 << false << V::Short;
        QTest::newRow("exact, 0.4 s short") << TKind::Exact << 10.0 << 9.6 << true << V::Whole;
        QTest::newRow("exact, 0.8 % short") << TKind::Exact << 100.0 << 99.2 << true << V::Whole;
        QTest::newRow("exact, 1.2 % short") << TKind::Exact << 100.0 << 98.8 << false << V::Short;
        QTest::newRow("exact, output unreadable") << TKind::Exact << 6.03 << -1.0 << true << V::NotChecked;
        QTest::newRow("estimate, a quarter with errors") << TKind::Estimated << 6.03 << 1.62 << true << V::Short;
        QTest::newRow("estimate, a quarter without") << TKind::Estimated << 6.03 << 1.62 << false << V::NotChecked;
        QTest::newRow("estimate, VBR 26 % off") << TKind::Estimated << 12.66 << 10.03 << false << V::NotChecked;
        QTest::newRow("estimate, 8 % short with errors") << TKind::Estimated << 10.0 << 9.2 << true << V::NotChecked;
        QTest::newRow("estimate, 0.4 s short with errors") << TKind::Estimated << 2.0 << 1.6 << true << V::NotChecked;
        QTest::newRow("estimate, longer") << TKind::Estimated << 9.67 << 10.03 << false << V::NotChecked;
        QTest::newRow("unknown, with errors") << TKind::Unknown << -1.0 << 1.32 << true << V::NotChecked;
    }
    void judge()
    {
        QFETCH(TKind, kind);
        QFETCH(double, announced);
        QFETCH(double, decoded);
        QFETCH(bool, errors);
        QFETCH(TDecodedVerdict, verdict);
        TAnnouncedLength length;
        length.Kind = kind;
        length.Seconds = announced;
        QCOMPARE(JudgeDecodedLength(length, decoded, errors), verdict);
    }

    void probedSeconds_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("seconds");
        QTest::newRow("mp4 track") << QByteArray("3.000000\n") << 3.0;
        QTest::newRow("matroska track") << QByteArray("N/A\n") << -1.0;
        QTest::newRow("nothing") << QByteArray() << -1.0;
        QTest::newRow("not a number") << QByteArray("nan\n") << -1.0;
        QTest::newRow("negative") << QByteArray("-2.5\n") << -1.0;
        QTest::newRow("two lines") << QByteArray("3.0\n10.0\n") << -1.0;
    }
    void probedSeconds()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, seconds);
        QCOMPARE(ProbedSeconds(answer), seconds);
    }
};

QTEST_GUILESS_MAIN(TstEngineDecodedLength)
#include "tst_engine_decodedlength.moc"
