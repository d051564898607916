// A fresh option record holds the constructor's defaults: the values the
// record starts with, which differ in places from those the settings reader
// takes for missing keys.

#include "app/settings/tsettings.h"

#include <QTest>
#include <QVariant>

#include <functional>
#include <map>

namespace {

using TField = std::function<QVariant(const TSettings&)>;

// fromValue keeps the member's exact type in the variant, which the type comparison in defaults()
// relies on.
#define FIELD(name) {QStringLiteral(#name), [](const TSettings& s) { return QVariant::fromValue(s.name); }}

// Read access by member name. A row in defaults_data() needs an entry here as well, or its test
// fails with the field's name. Some members in this table, such as SpareInt and MaxPathLen, are
// not in the table the store tests use.
const std::map<QString, TField>& Fields()
{
    static const std::map<QString, TField> fields = {
        FIELD(FastCDRipper),           FIELD(ForceCDx1Speed),        FIELD(FlacCompressing),
        FIELD(ProcessingPriority),     FIELD(CDDBNumTrying),         FIELD(CheckInfo),
        FIELD(MetadataTextEncoding),   FIELD(Encoding),              FIELD(MetaArtworkRAMCache),
        FIELD(MtDataArtworkMaxWidth),  FIELD(MtDataArtworkMaxHeight), FIELD(FileNameTemplate),
        FIELD(CheckUpdPeriod),         FIELD(PickUpArtworkFile),     FIELD(ISOFirstTrackRemoveSilenceLen_ms),
        FIELD(ShowMessLowDiskSpace),   FIELD(DCSmooth),              FIELD(ISOThruDff),
        FIELD(ForceNo64bitMarkers),    FIELD(ReNameLastDirsArtistAlbum), FIELD(ISO1bitForceReadStereo),
        FIELD(DebugStepDelay_ms),      FIELD(MaxPathLen),            FIELD(MaxPathLenReserve),
        FIELD(SpareInt),               FIELD(CDDBFailPhrase1),       FIELD(CDDBFailPhrase2),
        FIELD(UnarchiverParams),       FIELD(ISO1bitForceStereoKey), FIELD(ISO1bitForceMltChKey),
        FIELD(ISO1bitChNumTemplate),   FIELD(CopyAddFilesFilter),    FIELD(Language),
        FIELD(CacheDir),               FIELD(InstallCodecsDir),      FIELD(ReadDataList),
        FIELD(ClippingTableState),     FIELD(Dither),                FIELD(DebugLog),
    };
    return fields;
}

#undef FIELD

} // namespace

// The tests build their own TSettings and touch no store, so they do not depend on each other or
// on the order they run in.
class TstAppSettingsRecord : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void defaultTemplate();
    void cddbParametersAroundTheHost();
    void toolsEmpty();
};

void TstAppSettingsRecord::defaults_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    // The literal's C++ type matters as much as its value, since defaults() compares the two types
    // first.
    auto row = [](const char* field, const QVariant& expected) {
        QTest::newRow(field) << QString::fromLatin1(field) << expected;
    };
    // The constructor's values, where the reader's differ too.
    row("FastCDRipper", true);
    row("ForceCDx1Speed", false);
    row("FlacCompressing", 5);
    row("ProcessingPriority", 7);
    row("CDDBNumTrying", 35);
    row("CheckInfo", -1);
    // A plain 1 would make an int variant and fail the type comparison with the qint8 member.
    row("MetadataTextEncoding", QVariant::fromValue(qint8(1)));
    row("Encoding", QStringLiteral("Local"));
    row("MetaArtworkRAMCache", 50);      // the reader takes 20 for a missing key
    row("MtDataArtworkMaxWidth", 400);   // reader: 500
    row("MtDataArtworkMaxHeight", 400);  // reader: 500
    row("CheckUpdPeriod", 2);            // reader: 1
    row("PickUpArtworkFile", false);     // reader: true
    row("FileNameTemplate", QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%"));
    // The f suffix is needed: 2.0 would be a double, while the member is a float.
    row("ISOFirstTrackRemoveSilenceLen_ms", 2.0f); // seconds
    row("ShowMessLowDiskSpace", 1);
    row("DCSmooth", true);
    row("ISOThruDff", true);
    row("ForceNo64bitMarkers", true);
    row("ReNameLastDirsArtistAlbum", true);
    row("ISO1bitForceReadStereo", true);
    row("DebugStepDelay_ms", 15000);
    row("MaxPathLen", 1024);
    row("MaxPathLenReserve", 32);
    row("SpareInt", 255);
    row("CDDBFailPhrase1", QStringLiteral("Cddb connect failed."));
    row("CDDBFailPhrase2", QStringLiteral("cdda2wav: Bad status from"));
    row("UnarchiverParams", QStringLiteral("e -r -y -o%codecinstalldir% %inputfile%"));
    row("ISO1bitForceStereoKey", QStringLiteral("-2"));
    row("ISO1bitForceMltChKey", QStringLiteral("-m"));
    row("ISO1bitChNumTemplate", QStringLiteral("Speaker config: %d Channel"));
    row("CopyAddFilesFilter", QStringLiteral("*.jpg;*.jpeg;*.bmp;*.doc;*.txt"));
    // Filled from the platform by the reader, empty in a fresh record.
    row("Language", QString());
    row("CacheDir", QString());
    row("InstallCodecsDir", QString());
    // The empty list and the empty byte array are typed; an invalid QVariant would not match the
    // members' types.
    row("ReadDataList", QStringList());
    row("ClippingTableState", QByteArray());
    row("Dither", false);
    row("DebugLog", false);
}

void TstAppSettingsRecord::defaults()
{
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    const auto found = Fields().find(field);
    // Must come before found->second is used, as the end iterator may not be dereferenced.
    QVERIFY2(found != Fields().end(), qPrintable(field));
    const TSettings settings;
    const QVariant actual = found->second(settings);
    // Variants of different numeric types can compare equal, an int 2 and a float 2.0 for
    // instance, so the types are checked on their own before the values.
    QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual, expected);
}

void TstAppSettingsRecord::defaultTemplate()
{
    // The constant is held against the literal text first and the record against the constant
    // after that, so a changed template has to be changed here too.
    QCOMPARE(TSettings::DefaultFileNameTemplate,
             QStringLiteral("%performer%/%year% - %album%/%tracknumm%%trackname%"));
    const TSettings settings;
    QCOMPARE(settings.FileNameTemplate, TSettings::DefaultFileNameTemplate);
}

// Checks the text before and after the server's name exactly and leaves the name itself open, so
// another default host does not break the test.
void TstAppSettingsRecord::cddbParametersAroundTheHost()
{
    const TSettings settings;
    const QString head = QStringLiteral("dev=%vscsiid% -info-only speed=1 set-overlap=20 sectors-per-request=40 "
                                        "buffers-in-ring=120 -L 1 cddb=1 -cddbp-server=");
    const QString tail = QStringLiteral(" -cddbp-port=8880 verbose-level=all");
    QVERIFY(settings.CDDBReadingParameters.startsWith(head));
    QVERIFY(settings.CDDBReadingParameters.endsWith(tail));
    // Cuts both known parts away: head + "abc" + tail leaves "abc". The two checks above come
    // first because chopped() needs a length that lies within the string.
    const QString host = settings.CDDBReadingParameters.mid(head.size()).chopped(tail.size());
    QVERIFY(!host.isEmpty());
    // The parameters are separated by blanks, so a blank in the host would end the -cddbp-server
    // argument early.
    QVERIFY(!host.contains(QLatin1Char(' ')));
}

void TstAppSettingsRecord::toolsEmpty()
{
    const TSettings settings;
    QVERIFY(settings.Tools.Ints.isEmpty());
    QVERIFY(settings.Tools.Items.isEmpty());
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstAppSettingsRecord)
#include "tst_app_settings_record.moc"
