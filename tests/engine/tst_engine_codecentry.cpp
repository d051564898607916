// The codec table entry as a value, and the bit-depth captions that the
// output choices, the codec tables and the job record share.
#include "engine/records/bitdepthcaptions.h"
#include "engine/records/tadditionalextensions.h"

#include <QTest>
#include <QVariant>

namespace {

// Every field, each with a value of its own: the copy must carry them all.
// The size check makes a field added to the record fail here until it is
// listed below.
static_assert(sizeof(TAdditionalExtensions)
                  == 17 * sizeof(QString) + sizeof(TDecompressor) + 3 * sizeof(QList<QString>)
                         + 2 * sizeof(QList<int>),
              "TAdditionalExtensions changed: list the new field in Filled() and Fields()");

// A field left at its default would compare equal in a copy that lost it, and two fields with the
// same value would hide a mix-up; so even the two checksums differ, 64 times 'a' against 64 times
// 'b'. Scramble() also needs the lists it shortens or writes into to hold at least one element.
TAdditionalExtensions Filled()
{
    TAdditionalExtensions e;
    e.GroupName = QStringLiteral("Group 7");
    e.NameExtension = QStringLiteral("ape");
    e.NameExtensionDisplayed = QStringLiteral("APE (Monkey's)");
    e.UnavailableCodecMess = QStringLiteral("The decoder is missing");
    e.DownloadURL = QStringLiteral("https://example.invalid/mac.zip");
    e.DownloadSHA256 = QString(64, QLatin1Char('a'));
    e.ExeName = QStringLiteral("../codecs/mac");
    e.Params = QStringLiteral("\"%inputfile%\" \"%outputfile%\" -d");
    e.AllowedSampleRates_Hz = {44100, 48000, 96000};
    e.AllowedSampleRatesCodes = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Two elements: listOfEntriesIsAValue() checks for exactly this size after a third is appended
    // to another copy.
    e.AllowedBitDepth = {QStringLiteral("16 bit"), QStringLiteral("32 bit float")};
    e.AllowedBitDepthCodes = {QStringLiteral("-16"), QStringLiteral("-f")};
    e.Decompressor.DecompressorExeName = QStringLiteral("dstdec");
    e.Decompressor.DecompressorParams = QStringLiteral("%inputfile% %outputfile%");
    e.PlayerExePath = QStringLiteral("/usr/bin/player");
    e.PlayerExeParams = QStringLiteral("--play");
    e.EditorExePath = QStringLiteral("/usr/bin/editor");
    e.EditorExeParams = QStringLiteral("--edit");
    e.MetaWriterUnavailableMess = QStringLiteral("The tag writer is missing");
    e.MetaWriterDownloadURL = QStringLiteral("https://example.invalid/tagger.zip");
    e.MetaWriterDownloadSHA256 = QString(64, QLatin1Char('b'));
    e.MetaWriterExeName = QStringLiteral("tagger");
    e.MetaWriterParams = QStringLiteral("-t %outputfile%");
    e.AllowedChannelsCount = {1, 2, 6};
    return e;
}

QVariantList Fields(const TAdditionalExtensions& e)
{
    // Flattens the record so that one QCOMPARE covers it. The position is the number shown when a
    // field was not scrambled, for example 9 for AllowedBitDepth. QList<int> has no conversion to
    // QVariant of its own, hence fromValue().
    return {e.GroupName, e.NameExtension, e.NameExtensionDisplayed, e.UnavailableCodecMess, e.DownloadURL,
            e.ExeName, e.Params, QVariant::fromValue(e.AllowedSampleRates_Hz),
            QVariant::fromValue(e.AllowedSampleRatesCodes), QVariant::fromValue(e.AllowedBitDepth),
            QVariant::fromValue(e.AllowedBitDepthCodes), e.Decompressor.DecompressorExeName,
            e.Decompressor.DecompressorParams, e.PlayerExePath, e.PlayerExeParams, e.EditorExePath,
            e.EditorExeParams, e.MetaWriterUnavailableMess, e.MetaWriterDownloadURL, e.MetaWriterExeName,
            e.MetaWriterParams, QVariant::fromValue(e.AllowedChannelsCount), e.DownloadSHA256,
            e.MetaWriterDownloadSHA256};
}

// The text fields of e, Decompressor's included.
QList<QString*> Texts(TAdditionalExtensions& e)
{
    // Pointers into e, so that Scramble() can write through them; they hold only as long as e
    // lives. A text missing here but listed in Fields() is left unscrambled, and
    // copiesEveryField() then fails on it.
    return {&e.GroupName, &e.NameExtension, &e.NameExtensionDisplayed, &e.UnavailableCodecMess, &e.DownloadURL,
            &e.ExeName, &e.Params, &e.Decompressor.DecompressorExeName, &e.Decompressor.DecompressorParams,
            &e.PlayerExePath, &e.PlayerExeParams, &e.EditorExePath, &e.EditorExeParams,
            &e.MetaWriterUnavailableMess, &e.MetaWriterDownloadURL, &e.MetaWriterExeName, &e.MetaWriterParams,
            &e.DownloadSHA256, &e.MetaWriterDownloadSHA256};
}

// Changes every field of e.
void Scramble(TAdditionalExtensions& e)
{
    // Appending changes a text whatever it held, an empty one too.
    for (QString* text : Texts(e))
        text->append(QLatin1Char('!'));
    // Each list of the record is changed by growing, overwriting, clearing or shortening. The
    // overwrite at [0] and removeFirst() need a non-empty list, so pass an entry that began as
    // Filled(), not a default one.
    e.AllowedSampleRates_Hz.append(192000);
    e.AllowedSampleRatesCodes.append(QStringLiteral("d"));
    e.AllowedBitDepth[0] = QStringLiteral("24 bit");
    e.AllowedBitDepthCodes.clear();
    e.AllowedChannelsCount.removeFirst();
}

} // namespace

// Qt Test calls each function once per row of its _data() partner, or once if it has none. The
// class has no fields, so no state passes from one row or test to the next.
class TstEngineCodecEntry : public QObject
{
    Q_OBJECT

private slots:
    void defaultEntryIsEmpty()
    {
        TAdditionalExtensions e;
        for (const QString* text : Texts(e))
            QVERIFY(text->isEmpty());
        // Texts() covers only the strings, so the lists are checked by name; a new list field
        // needs its own line here.
        QVERIFY(e.AllowedSampleRates_Hz.isEmpty());
        QVERIFY(e.AllowedSampleRatesCodes.isEmpty());
        QVERIFY(e.AllowedBitDepth.isEmpty());
        QVERIFY(e.AllowedBitDepthCodes.isEmpty());
        QVERIFY(e.AllowedChannelsCount.isEmpty());
    }

    void copiesEveryField_data()
    {
        QTest::addColumn<bool>("assign");
        QTest::newRow("copy construction") << false;
        QTest::newRow("assignment") << true;
    }
    void copiesEveryField()
    {
        QFETCH(bool, assign);
        TAdditionalExtensions source = Filled();
        const QVariantList expected = Fields(source);
        TAdditionalExtensions copy;
        // Both rows end in the same variable: the first builds a temporary with the copy
        // constructor and then assigns it, the second assigns straight from source.
        if (assign)
            copy = source;
        else
            copy = TAdditionalExtensions(source);
        QCOMPARE(Fields(copy), expected);
        // The copy is a value of its own, in both directions.
        Scramble(source);
        QCOMPARE(Fields(copy), expected);
        // Taken before the copy is changed, and compared field by field with the old values: a
        // field that Scramble() missed would make the independence check above prove nothing for
        // it.
        const QVariantList scrambled = Fields(source);
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(scrambled[i] != expected[i], qPrintable(QStringLiteral("field %1 not scrambled").arg(i)));
        // The copy still holds the Filled() values, so the same changes must give the same result.
        // The source must not change a second time: GroupName stays "Group 7!" and does not become
        // "Group 7!!".
        Scramble(copy);
        QCOMPARE(Fields(copy), scrambled);
        QCOMPARE(Fields(TAdditionalExtensions(source)), scrambled);
    }

    // A list of entries crosses threads and records as a value too.
    void listOfEntriesIsAValue()
    {
        QList<TAdditionalExtensions> table{Filled(), TAdditionalExtensions()};
        // Qt lists share their data until one is written to, so the append below must detach table
        // and leave kept with its two captions.
        const QList<TAdditionalExtensions> kept = table;
        table[0].AllowedBitDepth.append(QStringLiteral("64 bit"));
        QCOMPARE(kept[0].AllowedBitDepth.size(), 2);
        // The trip through QVariant is compared with a fresh Filled(), which also shows that the
        // append to table did not reach kept.
        QVariant carried = QVariant::fromValue(kept[0]);
        QCOMPARE(Fields(carried.value<TAdditionalExtensions>()), Fields(Filled()));
    }

    void decodeCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        // Two kinds of miss are told apart: a caption of the right form with an unsupported depth
        // gives true and 0 bits, while text that is no caption gives false and -1. "24 bit float"
        // still reports float, although its depth is 0.
        QTest::newRow("32 float") << "32 bit float" << true << 32 << true;
        QTest::newRow("64 float") << "64 bit float" << true << 64 << true;
        QTest::newRow("24 float") << "24 bit float" << true << 0 << true;
        QTest::newRow("16 float") << "16 bit float" << true << 0 << true;
        QTest::newRow("1") << "1 bit" << true << 1 << false;
        QTest::newRow("16") << "16 bit" << true << 16 << false;
        QTest::newRow("24") << "24 bit" << true << 24 << false;
        QTest::newRow("32") << "32 bit" << true << 32 << false;
        QTest::newRow("64") << "64 bit" << true << 64 << false;
        QTest::newRow("8") << "8 bit" << true << 0 << false;
        QTest::newRow("20") << "20 bit" << true << 0 << false;
        QTest::newRow("128") << "128 bit" << true << 0 << false;
        QTest::newRow("no number") << "some bit" << true << 0 << false;
        // Too big for an int (at most 2147483647), yet it still counts as a caption, with depth 0.
        QTest::newRow("huge number") << "99999999999 bit" << true << 0 << false;
        QTest::newRow("as input") << "as input " << true << 0 << false;
        // The as-input text is found anywhere in the caption, not only at its start.
        QTest::newRow("as input inside") << "(as input)" << true << 0 << false;
        // The space before "bit" and the lower case are both part of the form.
        QTest::newRow("no match") << "24-bit" << false << -1 << false;
        QTest::newRow("case") << "24 BIT" << false << -1 << false;
        QTest::newRow("empty") << "" << false << -1 << false;
    }
    void decodeCaption()
    {
        QFETCH(QString, caption);
        QFETCH(bool, result);
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        // No row expects 12345, so a call that leaves the depth unwritten fails, also where -1 is
        // due.
        int gotBits = 12345;
        bool gotFloat = false;
        QCOMPARE(DecodeBitDepthCaption(caption, QStringLiteral("as input"), gotBits, gotFloat), result);
        QCOMPARE(gotBits, bits);
        // After a failed read only the -1 is checked; the float flag is left open.
        if (result)
            QCOMPARE(gotFloat, isFloat);
    }

    // No as-input text: that caption is not one (an empty text would be
    // found in every caption).
    void decodeWithoutAsInputText()
    {
        // Starts at 0, the depth a recognised as-input caption gives, so the -1 below must come
        // from the call.
        int bits = 0;
        bool isFloat = false;
        QVERIFY(!DecodeBitDepthCaption(QStringLiteral("as input "), QString(), bits, isFloat));
        QCOMPARE(bits, -1);
    }

    void encodeCaption_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        QTest::addColumn<QString>("caption");
        QTest::newRow("16") << 16 << false << "16 bit";
        QTest::newRow("24") << 24 << false << "24 bit";
        QTest::newRow("32") << 32 << false << "32 bit";
        QTest::newRow("64") << 64 << false << "64 bit";
        QTest::newRow("32 float") << 32 << true << "32 bit float";
        QTest::newRow("64 float") << 64 << true << "64 bit float";
        // An empty caption means the pair cannot be written. Reading accepts more than writing: "1
        // bit" decodes to 1, but 1 bit has no caption here.
        QTest::newRow("1") << 1 << false << "";
        QTest::newRow("8") << 8 << false << "";
        QTest::newRow("24 float") << 24 << true << "";
        QTest::newRow("16 float") << 16 << true << "";
        QTest::newRow("0") << 0 << false << "";
        QTest::newRow("-1") << -1 << true << "";
    }
    void encodeCaption()
    {
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        QFETCH(QString, caption);
        QCOMPARE(EncodeBitDepthCaption(bits, isFloat), caption);
        if (caption.isEmpty())
            return;
        // What is written reads back as it was.
        int back = 0;
        // Starts as the opposite of the expected flag, so the call has to set it.
        bool backFloat = !isFloat;
        QVERIFY(DecodeBitDepthCaption(caption, QString(), back, backFloat));
        QCOMPARE(back, bits);
        QCOMPARE(backFloat, isFloat);
    }

    void sampleBitOfCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("code");
        QTest::newRow("1") << "1 bit" << 1;
        QTest::newRow("16") << "16 bit" << 16;
        QTest::newRow("24") << "24 bit" << 24;
        // For whole-number samples 1, 16 and 24 the code is the bit count. 32 and 64 stand for the
        // float formats, so the integer formats of those widths have 25 and 26.
        QTest::newRow("32 int") << "32 bit" << 25;
        QTest::newRow("64 int") << "64 bit" << 26;
        QTest::newRow("32 float") << "32 bit float" << 32;
        QTest::newRow("64 float") << "64 bit float" << 64;
        // Whatever has no code of its own falls back to 16, be it an unsupported depth, the
        // as-input text or no caption at all.
        QTest::newRow("other number") << "20 bit" << 16;
        QTest::newRow("24 float") << "24 bit float" << 16;
        QTest::newRow("not a caption") << "loud" << 16;
        QTest::newRow("as input") << "as input " << 16;
    }
    void sampleBitOfCaption()
    {
        QFETCH(QString, caption);
        QFETCH(int, code);
        QCOMPARE(SampleBitOfCaption(caption), code);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstEngineCodecEntry)
#include "tst_engine_codecentry.moc"
