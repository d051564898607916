// What the output choices offer per format, without a window, and where a
// codec program's path is looked for.

#include "app/control/outputchoices.h"

#include <QTest>

// Table-driven checks of plain functions: each _data() method fills the rows for the test of the
// same name, which runs once per row.
class TstAppControlOutputChoices : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("text");
        // Kept as int, so the enum needs no metatype registration to travel through QFETCH; the
        // tests cast at the call.
        QTest::addColumn<int>("kind");
        QTest::newRow("dsf") << "DSF" << int(TOutFormatKind::Dsd);
        // Surrounding blanks and letter case don't matter: " Flac " is matched like "FLAC".
        QTest::newRow("flac padded") << " Flac " << int(TOutFormatKind::Flac);
        QTest::newRow("wav") << "WAV" << int(TOutFormatKind::Pcm);
        QTest::newRow("rf64") << "rf64" << int(TOutFormatKind::Pcm);
        QTest::newRow("aiff") << "AIFF" << int(TOutFormatKind::Pcm);
        QTest::newRow("aif") << "AIF" << int(TOutFormatKind::Pcm);
        QTest::newRow("encoder") << "Opus" << int(TOutFormatKind::External);
        // The whole name has to match. "wave" begins with "wav" but still falls through to
        // External, like any unknown name.
        QTest::newRow("near miss") << "wave" << int(TOutFormatKind::External);
        QTest::newRow("empty") << "" << int(TOutFormatKind::External);
    }
    void kinds()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(OutFormatKindOf(text)), kind);
    }

    void offers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("rates");
        QTest::addColumn<QStringList>("bits");
        // Starts at 64 times 44100 and doubles four times, up to 1024 times 44100 = 45158400.
        QTest::newRow("dsd") << int(TOutFormatKind::Dsd)
                             << QList<int>{2822400, 5644800, 11289600, 22579200, 45158400} << QStringList{"1 bit"};
        // Ends at 384000 and has integer depths only, unlike the longer PCM lists below.
        QTest::newRow("flac") << int(TOutFormatKind::Flac)
                              << QList<int>{44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000}
                              << QStringList{"16 bit", "24 bit", "32 bit"};
        QTest::newRow("pcm") << int(TOutFormatKind::Pcm)
                             << QList<int>{44100,  48000,  88200,  96000,  176400,  192000,
                                           352800, 384000, 705600, 768000, 1411200, 1536000}
                             << QStringList{"16 bit", "24 bit", "32 bit", "32 bit float", "64 bit", "64 bit float"};
        // Nothing is offered natively for an external encoder, so both lists are empty.
        QTest::newRow("external") << int(TOutFormatKind::External) << QList<int>{} << QStringList{};
    }
    void offers()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, rates);
        QFETCH(QStringList, bits);
        // List comparison includes order, so the sequence of the choices is fixed here too.
        QCOMPARE(NativeOutRates(TOutFormatKind(kind)), rates);
        QCOMPARE(NativeOutBitDepths(TOutFormatKind(kind)), bits);
    }

    void programPath_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << "/usr/bin/opusenc" << "/usr/bin/opusenc";
        // No folder is put in front of a name without a leading dot part, so it comes back
        // unchanged.
        QTest::newRow("bare name") << "opusenc" << "opusenc";
        // The folder is prefixed but the result isn't normalised: ".." stays in the path.
        QTest::newRow("parent") << "../codecs/enc" << "/app/bin/../codecs/enc";
        // Anchored once: "../../enc" is the folder above the application's parent.
        QTest::newRow("parent twice") << "../../enc" << "/app/bin/../../enc";
        QTest::newRow("parent inside") << "../a/../b/enc" << "/app/bin/../a/../b/enc";
        // The joining separator follows the one used in the input, here a single backslash after
        // "/app/bin".
        QTest::newRow("parent, backslash") << "..\\codecs\\enc" << "/app/bin\\..\\codecs\\enc";
        // A leading "." is replaced by the folder, so no "/./" is left in the result.
        QTest::newRow("current") << "./codecs/enc" << "/app/bin/codecs/enc";
        // Only a dot part at the very start anchors the path; one further in changes nothing.
        QTest::newRow("current later") << "codecs/./enc" << "codecs/./enc";
        QTest::newRow("empty") << "" << "";
    }
    void programPath()
    {
        QFETCH(QString, exe);
        QFETCH(QString, expected);
        // The folder is passed in as a fixed string, so the result doesn't depend on where the
        // test program lies.
        QCOMPARE(ResolveCodecProgramPath(exe, QStringLiteral("/app/bin")), expected);
    }

    // An index is kept while it lies within 0 to count - 1, otherwise it falls back to 0. With a
    // count of 4, position 3 is the last one kept and 4 is already one past the end.
    void carriedPosition()
    {
        QCOMPARE(CarriedPosition(4, 4), 0);
        QCOMPARE(CarriedPosition(3, 4), 3);
        QCOMPARE(CarriedPosition(-1, 4), 0);
        // With no entries the answer is still 0, not -1, although there is no entry at that
        // position.
        QCOMPARE(CarriedPosition(0, 0), 0);
    }
};

QTEST_GUILESS_MAIN(TstAppControlOutputChoices)
#include "tst_app_control_outputchoices.moc"
