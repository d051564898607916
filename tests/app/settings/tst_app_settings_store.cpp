// The settings store without the window: reading raw .conf texts, the
// layout of a written file, unreadable and unsaveable stores, a round trip
// through a second and third process, and the translations.

#include "app/settings/settingsstore.h"
#include "containers/tlogfilemltthread.h"
#include "guitest.h"
#include "storetesthelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

using namespace StoreTest;

using TChanges = QMap<QString, QString>;

namespace {

// A key removed from the base store by a row.
const QString kDrop = QStringLiteral("<drop>");

// Set by roundTrip() for its child processes: the role is "write" or "read", the folder holds
// their store and the dump. In an ordinary run the role is empty and roundTripChild() skips
// itself.
const char kRoleVariable[] = "TARNWELL_STORE_TEST_ROLE";
const char kFolderVariable[] = "TARNWELL_STORE_TEST_FOLDER";

// A complete store whose every value is valid: reading it raises no flag.
// `folder` is an existing folder for CacheDir.
TConf BaseConf(const QString& folder)
{
    using K = QList<QPair<QString, QString>>;
    // Values often differ from what the reader falls back to, so that a fallback shows:
    // FlacCompressing is 8 here and 5 after a bad value. CacheDir has to exist, because a path
    // that is no folder is replaced and asks for a rewrite.
    return {
        {QStringLiteral("Geometry"), K{{"WinGeometry", "@ByteArray(geo)"}}},
        {QStringLiteral("Main Settings"),
         K{{"IncludeSubDirectories", "true"}, {"TargetDir", "/out"}, {"LastDir", "/last"},
           {"LastPicDir", "/pics"}, {"TargetSaveNameDir", "false"}, {"TargetSaveStructDir", "true"},
           {"Dither", "true"}, {"MetaArtworkRAMCache", "30"}, {"SamplingRateIndex", "3"},
           {"BitDepthIndex", "2"}, {"OutFormatIndex", "1"}, {"ShowMessEndProc", "1"},
           {"MaxCPUCoresUsed", "2"}, {"ProcessingPriority", "3"}, {"DontDSPForEqualSR", "1"},
           {"DownMix", "1"}, {"DownMixMode", "2"}, {"DCSmooth", "0"}, {"DCSmoothBegFirstTrackOnly", "1"},
           {"MinPhaseFilter", "1"}, {"FilterBandType", "4"}, {"TrueGaplessConversion", "1"},
           {"MergeOutput", "1"}, {"DSDOutputAtt_dB", "6"}, {"OutputAttenuator_dB", "-3"},
           {"ForceUnknownChunks", "1"}, {"Force32bitFormat", "1"}, {"ForceNo64bitMarkers", "0"},
           {"ForceNoId3", "1"}, {"ID3PreDataChunk", "1"}, {"ForceNoAllChunks", "1"},
           {"EncodeId3iTunesCompatible", "1"}, {"MetadataTextEncoding", "3"}, {"PickUpArtworkFile", "0"},
           {"ReNameLastDirsArtistAlbum", "0"}, {"DontLimitPathLen", "1"}, {"ExtractFileToISODir", "1"},
           {"MtDataArtworkMaxWidth", "800"}, {"MtDataArtworkMaxHeight", "600"}, {"CopyAddFilesFilter", "*.pdf"},
           {"CopyAddFiles", "1"}, {"FileNameTemplate", "%trackname%"}, {"DitheringInvolving", "40"},
           {"FlacCompressing", "8"}, {"Encoding", "UTF-8"}, {"CacheDir", folder}, {"InstallCodecsDir", "/codecs"},
           {"UnarchiverPath", "/opt/7zz"}, {"UnarchiverParams", "x %inputfile%"}, {"Language", "de"},
           {"DateLastCheckUpdate", "Mon Dec 14 2026"}, {"CheckUpdPeriod", "4"}, {"CheckInfo", "0"},
           {"ReadDataList", "one, two"}}},
        {QStringLiteral("CDRipper"),
         K{{"CDDBNumTrying", "7"}, {"FastCDRipper", "0"}, {"ForceCDx1Speed", "1"}, {"LunettaExe", "/l"},
           {"LunettaParams", "-p"}}},
        {QStringLiteral("ISO 1-bit"),
         K{{"ISO1bitForceReadStereo", "0"}, {"ISO1bitOnlySelectedChNum", "1"}, {"ISOAllTrackRemoveSilence", "true"},
           {"ISOFirstTrackRemoveSilence", "true"}, {"ISOFirstTrackRemoveSilenceLen_ms", "1500"},
           {"ISOThruDff", "false"}}},
        {QStringLiteral("BWF"),
         K{{"Description", "Take"}, {"Version", "1"}, {"Enabled", "1"}, {"Create", "1"}, {"Rewrite", "1"},
           {"LoudR128", "1"}, {"DefaultAvgNormLv", "-18"}, {"SaveLNorm", "1"}, {"LevAdjMethod", "3"},
           {"LevAdjDomain", "1"}, {"NormNoOverload", "0"}, {"CorrPeakNoOverload", "0"}, {"LevelNorm", "-2.5"}}},
        {QStringLiteral("Misc"), K{{"DebugLog", "1"}}},
    };
}

// `base` with the row's keys ("Group/Key") set or dropped.
TConf Modified(TConf base, const QMap<QString, QString>& changes)
{
    // An empty value is stored as an empty text; kDrop is what takes a key away. The tables rely
    // on the difference, since the reader treats a missing FileNameTemplate and an empty one
    // differently.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // The first slash separates group from key: "Main Settings/Dither" gives "Main Settings"
        // and "Dither".
        const QString group = it.key().section(QLatin1Char('/'), 0, 0);
        const QString key = it.key().section(QLatin1Char('/'), 1);
        int g = 0;
        while (g < base.size() && base[g].first != group)
            ++g;
        if (g == base.size())
            base.append({group, {}});
        // The reference is taken after the possible append above, which may move the list's
        // elements.
        auto& keys = base[g].second;
        int k = 0;
        while (k < keys.size() && keys[k].first != key)
            ++k;
        if (it.value() == kDrop) {
            // Dropping a key that the base does not have changes nothing.
            if (k < keys.size())
                keys.removeAt(k);
        } else if (k < keys.size()) {
            keys[k].second = it.value();
        } else {
            keys.append({key, it.value()});
        }
    }
    return base;
}

// Fixed surroundings for the reader, so that the results do not depend on the machine. The tables
// lean on these numbers: with 8 ideal threads a stored core count of 64 becomes 8, with 2 merge
// items the index 2 is out of range, and with 8 priorities the values 0 to 7 are valid.
TStoreReadContext Context(const QString& locale)
{
    TStoreReadContext context;
    context.IdealThreadCount = 8;
    context.LocaleName = locale;
    context.MergeOutputCount = 2;
    context.ProcessPriorCount = 8;
    context.DefaultSkin = QStringLiteral(":/skin/default.qss");
    // German applies to "de_DE" alone; with other locales, pt_BR included, levels are read in the
    // C form with a decimal point.
    context.LevelLocale = QLocale(locale == QLatin1String("de_DE") ? QLocale::German : QLocale::C);
    context.LevelMin = -40.0;
    context.LevelMax = 40.0;
    // Recognisable paths, so an expected value shows that the fallback was used.
    context.CacheFolder = [] { return QStringLiteral("/fallback/cache"); };
    context.DataFolder = [] { return QStringLiteral("/fallback/data"); };
    return context;
}

// The state as the window hands it over: nothing read yet, the BWF
// switches on (a missing key leaves them so).
TStoreWindowState StartState()
{
    TStoreWindowState state;
    state.BWFEnabled = true;
    state.BWFCreate = true;
    state.BWFRewrite = true;
    return state;
}

// A log that cannot be opened gives an empty text, and the callers' search for a message then
// fails.
QString ReadLog(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A value set before a write, and what a new process reads back.
struct TTripRow
{
    // Serves as the row's test name and as the key into the field table.
    const char* Name;
    QVariant Set;
    QVariant Expected;   // invalid: the value set
};

// The euro sign takes three bytes in UTF-8, which shows where a byte limit cuts. Eleven signs make
// 33 bytes and ten come back, 30 bytes, so the cut falls between characters and not inside one.
QString Euro(int n)
{
    return QString(n, QChar(0x20ac));
}

// The parent calls this for the expected values and the writing child for the values to set. Both
// must get the same rows, so the result may depend on nothing but `folder`.
QList<TTripRow> TripRows(const QString& folder)
{
    QByteArray umid(64, '\0');
    // Gives 64 different bytes, from 255 down to 255 - 63 * 3 = 66, so a swapped, lost or
    // sign-damaged byte shows.
    for (int i = 0; i < 64; ++i)
        umid[i] = char(255 - i * 3);
    // The length is given because the literal contains zero bytes, at which the array would
    // otherwise end after four. Quotes, brackets, the equals sign, line ends and the backslash
    // have a meaning in an INI file and must come back unchanged.
    QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03\x00\x00 =\"[x]\n\r\\", 17);
    // Gathers characters with a meaning in INI syntax, and some outside ASCII and Latin-1.
    const QString odd = QStringLiteral("Grüße \"quoted\" a=b; #hash ,comma\\back \u4e2d");
    // The rows are written together into one store, so they have to suit each other.
    // TargetSaveNameDir and TargetSaveStructDir may not both be true, since the reader then clears
    // both, and the level choices come back only because SaveLNorm is set. A third value marks a
    // row that falls back or is cut, such as ProcessingPriority 9, which reads as 7.
    return {
        {"ShowMessEndProc", 1, {}},
        {"DontDSPForEqualSR", true, {}},
        {"DCSmooth", false, {}},
        {"DownMix", true, {}},
        {"DownMixMode", 2, {}},
        {"DCSmoothBegFirstTrackOnly", true, {}},
        {"MinPhaseFilter", true, {}},
        {"ISOFirstTrackRemoveSilenceLen_ms", 1.001f, {}},
        {"ISOFirstTrackRemoveSilence", true, {}},
        {"ISOAllTrackRemoveSilence", true, {}},
        {"FilterBandType", 3, {}},
        {"ISOThruDff", false, {}},
        {"Dither", true, {}},
        {"DitheringInvolving", 150, 0},
        {"FlacCompressing", -1, {}},
        {"IncludeSubDirectories", true, {}},
        {"CDDBNumTrying", 80, 35},
        {"CDDBFailPhrase1", odd, {}},
        {"CDDBFailPhrase2", QStringLiteral("  leading blanks"), {}},
        {"CDDBReadingParameters", QString(), QVariant(TSettings().CDDBReadingParameters)},
        {"FastCDRipper", false, {}},
        {"ForceCDx1Speed", true, {}},
        {"LunettaExe", QStringLiteral("/opt/my tools/lunetta"), {}},
        {"LunettaParams", QStringLiteral("--a=\"b c\""), {}},
        {"CDDBServer", QStringLiteral(" http://127.0.0.1:8880 "), QStringLiteral("http://127.0.0.1:8880")},
        {"UnarchiverPath", QStringLiteral("../Resources/keka7z.app/Contents/MacOS/keka7z"),
         QStringLiteral("/usr/bin/7z")},
        {"UnarchiverParams", QStringLiteral("x -o\"%codecinstalldir%\" %inputfile%"), {}},
        {"InstallCodecsDir", folder + QStringLiteral("/codecs here"), {}},
        {"CacheDir", folder + QStringLiteral("/cache dir=new"), {}},
        {"LastDir", folder + QStringLiteral("/last \"dir\""), {}},
        {"LastPicDir", QStringLiteral("/pictures/ü"), {}},
        {"SamplingRateIndex", 11, {}},
        {"BitDepthIndex", 4, {}},
        {"OutFormatIndex", 6, {}},
        {"TargetSaveNameDir", true, {}},
        {"TargetSaveStructDir", false, {}},
        {"ForceUnknownChunks", true, {}},
        {"Force32bitFormat", true, {}},
        {"ForceNo64bitMarkers", false, {}},
        {"ForceNoId3", true, {}},
        {"ID3PreDataChunk", true, {}},
        {"ForceNoAllChunks", true, {}},
        {"EncodeId3iTunesCompatible", true, {}},
        {"MetadataTextEncoding", QVariant::fromValue(qint8(-1)), {}},
        {"PickUpArtworkFile", true, {}},
        {"ReNameLastDirsArtistAlbum", false, {}},
        {"DontLimitPathLen", true, {}},
        {"ExtractFileToISODir", true, {}},
        {"ISO1bitForceReadStereo", false, {}},
        {"ISO1bitForceStereoKey", QStringLiteral("--stereo"), {}},
        {"ISO1bitForceMltChKey", QStringLiteral("--multi"), {}},
        {"ISO1bitOnlySelectedChNum", true, {}},
        {"ISO1bitChNumTemplate", QStringLiteral("Kanäle: %d"), {}},
        {"ProcessingPriority", 9, 7},
        {"DSDOutputAtt_dB", 12, {}},
        {"OutputAttenuator_dB", -6, {}},
        {"MtDataArtworkMaxWidth", 10000, {}},
        {"MtDataArtworkMaxHeight", 10001, 500},
        {"CopyAddFilesFilter", QStringLiteral("*.pdf;*.cue"), {}},
        {"CopyAddFiles", 1, {}},
        {"DateLastCheckUpdate", QStringLiteral("Mon Dec 14 05:00:00 2026"), {}},
        {"CheckUpdPeriod", 6, {}},
        {"CheckInfo", 7, 1},
        {"ReadDataList", QStringList{QStringLiteral("a,b")}, {}},
        {"UpdateServer", QStringLiteral("https://updates.example:8443"), {}},
        {"UpdateChecksumURL", QStringLiteral("https://sums.example/tarnwell.sha256"), {}},
        {"Encoding", QStringLiteral("Shift_JIS"), {}},
        {"Language", QStringLiteral("zh_TW"), {}},
        {"DebugLog", true, {}},
        {"FileNameTemplate", QString(), {}},
        {"LoudR128", true, {}},
        {"DefaultAvgNormLv", -23, {}},
        {"SaveLNorm", true, {}},
        {"PlayerExePathPCM", QStringLiteral("/usr/bin/my player"), {}},
        {"PlayerExeParamsPCM", odd, {}},
        {"EditorExePathPCM", QStringLiteral("/e p"), {}},
        {"EditorExeParamsPCM", QStringLiteral("%f"), {}},
        {"PlayerExePathDSD", QStringLiteral("/d p"), {}},
        {"PlayerExeParamsDSD", QStringLiteral("-x=1"), {}},
        {"EditorExePathDSD", QStringLiteral("/d e"), {}},
        {"EditorExeParamsDSD", QStringLiteral("\"%f\""), {}},
        {"MetaArtworkRAMCache", 100, {}},
        {"ClippingTableState", geometry, {}},
        {"WinGeometry", geometry + "w", {}},
        {"CDDatabaseWinGeometry", geometry + "c", {}},
        {"MainWinSplitter", geometry + "s", {}},
        {"LevelsTableHeaders", geometry + "l", {}},
        {"MainWinFileTable", geometry + "f", {}},
        {"TargetDir", QStringLiteral("/out/a b/c=d \"e\""), {}},
        {"ButtonsFont", QStringLiteral("DejaVu Sans,13,-1,5,700,0,0,0,0,0,0,0,0,0,0,1"), {}},
        {"TableFont", QStringLiteral("DejaVu Serif,9,-1,5,400,1,0,0,0,0,0,0,0,0,0,1"), {}},
        {"Skin", folder + QStringLiteral("/my skin.qss"), {}},
        {"MaxCPUCoresUsed", 64, 8},
        {"TrueGaplessConversion", true, {}},
        {"MergeOutput", 1, {}},
        {"ProcessCode", QStringLiteral("Mastered in Zürich"), {}},
        {"Enabled", false, {}},
        {"Create", false, {}},
        {"Rewrite", false, {}},
        {"LevAdjMethod", 2, {}},
        {"LevAdjDomain", 1, {}},
        {"NormNoOverload", false, {}},
        {"CorrPeakNoOverload", false, {}},
        // The reader gives the level as a number (the LevelNorm row).
        {"LevelNormText", QStringLiteral("-12.5"), QString()},
        {"Description", QString(255, QLatin1Char('d')) + QStringLiteral("é"), QString(255, QLatin1Char('d'))},
        {"Originator", Euro(11), Euro(10)},
        {"OriginatorReference", QString(32, QLatin1Char('r')), {}},
        {"Version", 7, {}},
        {"UMID", umid, {}},
    };
}

} // namespace

// Tests share one temporary folder and one log, both set up by initTestCase(). The reading tests
// write raw text and check the record, the writing tests do the reverse, and the failure tests
// also look into the log. roundTrip() starts this same program twice, with roundTripChild() as the
// function to run, and compares its rows with the dump that the second process leaves.
class TstAppSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void reading_data();
    void reading();
    void emptyStoreGivesReaderDefaults();
    void folderFallbacksWhenMissing();

    void writeLayout_data();
    void writeLayout();
    void writeValues();
    void writeReplacesForeignKeysAndMakesFolders();

    void unreadableStore_data();
    void unreadableStore();
    void unsaveableStore();
    void creationFailureGivesNull();

    void roundTrip_data();
    void roundTrip();
    void roundTripChild();

    void languageFromLocale_data();
    void languageFromLocale();
    void translations_data();
    void translations();

private:
    QString File(const QString& name) const { return mDir.filePath(name); }

    // Removed with its contents when the test object goes, so the tests clean up nothing
    // themselves.
    QTemporaryDir mDir;
    QString mLog;
    // Numbers the files so that rows do not reuse a path. QSettings shares its data between
    // objects on the same file within a process, and a reused name could show an earlier row's
    // values.
    int mFileCount = 0;
    // Filled by the first roundTrip() row and used by the rows after it.
    QVariantMap mTripDump;
    // Kept as well, so that after a failed child the later rows fail with its output and do not
    // start new processes.
    QString mTripError;
};

void TstAppSettingsStore::initTestCase()
{
    QVERIFY(mDir.isValid());
    mLog = File(QStringLiteral("store.log.html"));
    // The log has to exist before the failure tests run, because they search it for the store's
    // messages.
    TLogFileMltThread::TProp prop;
    prop.FileName = mLog;
    prop.MaxSize = 8 * 1048576;
    QVERIFY(gGeneralLog.Create(&prop));
    // The folder that BaseConf() gets for CacheDir and that folderFallbacksWhenMissing() stores.
    QVERIFY(QDir().mkpath(File(QStringLiteral("cache"))));
}

// ---- reading ----

void TstAppSettingsStore::reading_data()
{
    QTest::addColumn<bool>("useBase");
    QTest::addColumn<TChanges>("changes");
    QTest::addColumn<bool>("native");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<int>("rewrite");   // -1: not checked

    using M = QMap<QString, QString>;
    // Unless a row says otherwise it reads the native store under a German locale, starting from
    // the base store. `rewrite` is the expected flag: 1 where the reader wants the file written
    // anew, 0 where it does not.
    const auto row = [](const char* name, const M& changes, const QVariantMap& expected, int rewrite,
                        const QString& locale = QStringLiteral("de_DE"), bool native = true, bool useBase = true) {
        QTest::newRow(name) << useBase << changes << native << locale << expected << rewrite;
    };
    const QString ms = QStringLiteral("Main Settings/");
    const auto main = [&](const char* key, const QString& value) { return M{{ms + QLatin1String(key), value}}; };
    const QString iso = QStringLiteral("ISO 1-bit/");
    // The file holds milliseconds and the record seconds, despite the member's name: "1500" is
    // expected as 1.5f.
    const auto silence = [&](const QString& value) {
        return M{{iso + QStringLiteral("ISOFirstTrackRemoveSilenceLen_ms"), value}};
    };

    // Runs under the C locale because the base store has LevelNorm as "-2.5", which the German
    // form would not accept. ThreadCount is 10 although MaxCPUCoresUsed is 2: it follows the
    // machine's thread count and not the stored limit.
    row("valid store, nothing raised",
        M{},
        {{"IncludeSubDirectories", true}, {"TargetDir", "/out"}, {"TargetSaveStructDir", true}, {"Dither", true},
         {"MetaArtworkRAMCache", 30}, {"SamplingRateIndex", 3}, {"ShowMessEndProc", 1}, {"MaxCPUCoresUsed", 2},
         {"ThreadCount", 10}, {"ProcessingPriority", 3}, {"DCSmooth", false}, {"MinPhaseFilter", true},
         {"OutputAttenuator_dB", -3}, {"TrueGaplessConversion", true}, {"MergeOutput", 1},
         {"MetadataTextEncoding", 3}, {"PickUpArtworkFile", false}, {"FlacCompressing", 8}, {"Encoding", "UTF-8"},
         {"UnarchiverPath", "/opt/7zz"}, {"Language", "de"}, {"CheckUpdPeriod", 4}, {"CheckInfo", 0},
         {"ReadDataList", QStringList{"one", "two"}}, {"CDDBNumTrying", 7}, {"FastCDRipper", false},
         {"ForceCDx1Speed", true}, {"LunettaExe", "/l"}, {"ISOFirstTrackRemoveSilenceLen_ms", 1.5f},
         {"ISOThruDff", false}, {"Description", "Take"}, {"Version", 1}, {"LevAdjMethod", 3},
         {"LevAdjDomain", 1}, {"NormNoOverload", false}, {"LevelNorm", -2.5}, {"DebugLog", true},
         {"WinGeometry", QByteArray("geo")}},
        0, QStringLiteral("C"));

    // Edge cases of the key tables.
    row("both output-folder switches: neither", main("TargetSaveNameDir", "true"),
        {{"TargetSaveNameDir", false}, {"TargetSaveStructDir", false}}, 0);
    // -1 is the lowest value taken. The next two rows step over the two ends, get the default 5
    // and ask for a rewrite.
    row("FlacCompressing -1 stays", main("FlacCompressing", "-1"), {{"FlacCompressing", -1}}, 0);
    row("FlacCompressing 10 gives 5", main("FlacCompressing", "10"), {{"FlacCompressing", 5}}, 1);
    row("FlacCompressing -2 gives 5", main("FlacCompressing", "-2"), {{"FlacCompressing", 5}}, 1);
    // 99 is the highest value kept; 100 falls back to 0.
    row("DitheringInvolving 99 stays", main("DitheringInvolving", "99"), {{"DitheringInvolving", 99}}, 0);
    row("DitheringInvolving 100 gives 0", main("DitheringInvolving", "100"), {{"DitheringInvolving", 0}}, 1);
    // Clamped to 1 to 35 and not reset: 0 goes to the near end, 36 to the far one. No rewrite is
    // asked for, unlike with the keys that fall back to a default.
    row("CDDBNumTrying 0 gives 1", M{{"CDRipper/CDDBNumTrying", "0"}}, {{"CDDBNumTrying", 1}}, 0);
    row("CDDBNumTrying 36 gives 35", M{{"CDRipper/CDDBNumTrying", "36"}}, {{"CDDBNumTrying", 35}}, 0);
    row("CDDBNumTrying missing gives 35", M{{"CDRipper/CDDBNumTrying", kDrop}}, {{"CDDBNumTrying", 35}}, 0);
    // Both ends, 0 and 10000, belong to the range. One step beyond either gives 500 and a rewrite.
    row("artwork width 0 taken", main("MtDataArtworkMaxWidth", "0"), {{"MtDataArtworkMaxWidth", 0}}, 0);
    row("artwork width 10000 taken", main("MtDataArtworkMaxWidth", "10000"), {{"MtDataArtworkMaxWidth", 10000}}, 0);
    row("artwork width 10001 gives 500", main("MtDataArtworkMaxWidth", "10001"), {{"MtDataArtworkMaxWidth", 500}}, 1);
    row("artwork height -1 gives 500", main("MtDataArtworkMaxHeight", "-1"), {{"MtDataArtworkMaxHeight", 500}}, 1);
    // Clamped to 0 to 100 without a rewrite. A missing key gives 20, which is neither end and not
    // the 50 of a fresh record.
    row("artwork cache -3 gives 0", main("MetaArtworkRAMCache", "-3"), {{"MetaArtworkRAMCache", 0}}, 0);
    row("artwork cache 250 gives 100", main("MetaArtworkRAMCache", "250"), {{"MetaArtworkRAMCache", 100}}, 0);
    row("artwork cache missing gives 20", main("MetaArtworkRAMCache", kDrop), {{"MetaArtworkRAMCache", 20}}, 0);
    row("CheckUpdPeriod 6 stays", main("CheckUpdPeriod", "6"), {{"CheckUpdPeriod", 6}}, 0);
    row("CheckUpdPeriod 7 gives 1", main("CheckUpdPeriod", "7"), {{"CheckUpdPeriod", 1}}, 1);
    // Negative numbers pass unchanged, while 5 is too high and becomes 1.
    row("CheckInfo -1 stays", main("CheckInfo", "-1"), {{"CheckInfo", -1}}, 0);
    row("CheckInfo -5 stays", main("CheckInfo", "-5"), {{"CheckInfo", -5}}, 0);
    row("CheckInfo 5 gives 1", main("CheckInfo", "5"), {{"CheckInfo", 1}}, 1);
    // The value is an index, so with two items 0 and 1 are valid and 2 is the first that is not.
    row("MergeOutput equal to the item count gives 0", main("MergeOutput", "2"), {{"MergeOutput", 0}}, 1);
    // Two old relative paths are recognised by their text and replaced by the system's archiver;
    // the rewrite flag makes the change last.
    row("obsolete archiver path 1", main("UnarchiverPath", "../Resources/Third Parties/keka7z"),
        {{"UnarchiverPath", "/usr/bin/7z"}}, 1);
    row("obsolete archiver path 2", main("UnarchiverPath", "../Resources/keka7z.app/Contents/MacOS/keka7z"),
        {{"UnarchiverPath", "/usr/bin/7z"}}, 1);
    // The tool's path and its parameters count as a pair: with one of them empty neither is kept.
    row("CD tool without parameters: both emptied", M{{"CDRipper/LunettaParams", ""}},
        {{"LunettaExe", ""}, {"LunettaParams", ""}}, 0);
    row("ForceCDx1Speed missing changes nothing else", M{{"CDRipper/ForceCDx1Speed", kDrop}},
        {{"ForceCDx1Speed", false}, {"FastCDRipper", false}}, 0);
    // Language is dropped in these three rows so that the locale decides. zh_TW keeps its region,
    // pt_BR is cut to pt, and C becomes en.
    row("locale zh_TW", main("Language", kDrop), {{"Language", "zh_TW"}}, 0, QStringLiteral("zh_TW"));
    row("locale pt_BR", main("Language", kDrop), {{"Language", "pt"}}, 0, QStringLiteral("pt_BR"));
    row("locale C", main("Language", kDrop), {{"Language", "en"}}, 0, QStringLiteral("C"));
    row("stored language wins over the locale", M{}, {{"Language", "de"}}, 0, QStringLiteral("pt_BR"));
    // The limit of 8 comes from Context(). ThreadCount stays at 10 in the rows on cores, whatever
    // the stored number is.
    row("cores 64 of 8 give 8", main("MaxCPUCoresUsed", "64"),
        {{"MaxCPUCoresUsed", 8}, {"ThreadCount", 10}, {"IdealThreadCount", 10}}, 1);
    row("cores -3 give 0", main("MaxCPUCoresUsed", "-3"), {{"MaxCPUCoresUsed", 0}, {"ThreadCount", 10}}, 1);
    row("cores 0 stay all", main("MaxCPUCoresUsed", "0"), {{"MaxCPUCoresUsed", 0}, {"ThreadCount", 10}}, 0);
    // A missing key gives -1, distinct from the stored 0 for all cores, and asks for a rewrite.
    row("cores missing", main("MaxCPUCoresUsed", kDrop), {{"MaxCPUCoresUsed", -1}, {"ThreadCount", 10}}, 1);
    // The record holds a signed byte, in which 255 and -1 have the same bits. Both texts are
    // therefore valid and neither asks for a rewrite.
    row("encoding 255 is the byte 255", main("MetadataTextEncoding", "255"), {{"MetadataTextEncoding", -1}}, 0);
    row("encoding -1 is the byte 255", main("MetadataTextEncoding", "-1"), {{"MetadataTextEncoding", -1}}, 0);
    row("silence 3000 gives 2 s", silence("3000"), {{"ISOFirstTrackRemoveSilenceLen_ms", 2.0f}}, 1);
    // These switches are stored as 0 or 1. Another number gives the key's own default and is not
    // taken as "not zero": 5 makes DCSmooth true but MinPhaseFilter false.
    row("DCSmooth 5 is true", main("DCSmooth", "5"), {{"DCSmooth", true}}, 1);
    row("MinPhaseFilter 5 is false", main("MinPhaseFilter", "5"), {{"MinPhaseFilter", false}}, 1);
    // An empty text counts as no value for Encoding, whereas the next rows show that an empty
    // FileNameTemplate is a valid choice and differs from a missing one.
    row("empty Encoding gives Local", main("Encoding", ""), {{"Encoding", "Local"}}, 0);
    row("empty FileNameTemplate taken", main("FileNameTemplate", ""), {{"FileNameTemplate", ""}}, 0);
    row("missing FileNameTemplate gives the default", main("FileNameTemplate", kDrop),
        {{"FileNameTemplate", TSettings::DefaultFileNameTemplate}}, 0);
    row("CacheDir that is no folder", main("CacheDir", "/no/such/folder"), {{"CacheDir", "/fallback/cache"}}, 1);
    // A skin that was set but has gone gives an empty name; no skin set at all gives the built-in
    // one.
    row("skin file gone: no skin", main("Skin", "/no/such.qss"), {{"Skin", ""}}, -1);
    row("no skin: the built-in one", main("Skin", ""), {{"Skin", ":/skin/default.qss"}}, -1);
    // The state starts with the three switches on. A missing key and the text "abc" both leave
    // theirs alone, and the "0" turns Create off.
    row("BWF switches missing: unchanged",
        M{{"BWF/Enabled", kDrop}, {"BWF/Create", "0"}, {"BWF/Rewrite", "abc"}},
        {{"Enabled", true}, {"Create", false}, {"Rewrite", true}}, 0);
    // The identifier has to be 64 bytes long. A shorter one is not padded but replaced as a whole
    // by zeros.
    row("UMID of the wrong length: zeros", M{{"BWF/UMID", "@ByteArray(short)"}},
        {{"UMID", QByteArray(64, '\0')}}, 0);
    // SaveLNorm decides whether the stored choices count at all. With 0 the base store's method 3
    // and level -2.5 are ignored, and the method is -1 for none.
    row("level choices not saved", M{{"BWF/SaveLNorm", "0"}},
        {{"LevAdjMethod", -1}, {"LevAdjDomain", -1}, {"NormNoOverload", true}, {"LevelNorm", 0.0}}, 0);
    // Here SaveLNorm is 1, so a missing method gives 0 and not -1.
    row("level choices missing", M{{"BWF/LevAdjMethod", kDrop}, {"BWF/NormNoOverload", kDrop},
                                   {"BWF/CorrPeakNoOverload", "5"}, {"BWF/LevelNorm", kDrop}},
        {{"LevAdjMethod", 0}, {"NormNoOverload", true}, {"CorrPeakNoOverload", false}, {"LevelNorm", 0.0}}, 0);

    // The file's texts: values of a new process.
    row("text abc in an integer key", main("FlacCompressing", "abc"), {{"FlacCompressing", 5}}, 1);
    row("text 1.5 in an integer key", main("FlacCompressing", "1.5"), {{"FlacCompressing", 5}}, 1);
    row("text true in an integer key", main("ShowMessEndProc", "true"), {{"ShowMessEndProc", 0}}, 1);
    row("text in the encoding key", main("MetadataTextEncoding", "utf8"), {{"MetadataTextEncoding", 1}}, 1);
    // A boolean key takes "1" as true without complaint, while "yes" in the next row is not
    // recognised, gives the default and asks for a rewrite.
    row("integer text in a boolean key", main("Dither", "1"), {{"Dither", true}}, 0);
    row("other text in a boolean key", M{{iso + "ISOThruDff", "yes"}}, {{"ISOThruDff", true}}, 1);
    // QSettings returns a plain string for a value without an unquoted comma and a list otherwise.
    // The reader has to make a list of one from the string and may not split it at a quoted comma.
    row("one-item list", main("ReadDataList", "single"), {{"ReadDataList", QStringList{"single"}}}, 0);
    row("one-item list with a comma", main("ReadDataList", "\"a,b\""), {{"ReadDataList", QStringList{"a,b"}}}, 0);
    row("list with a quoted comma", main("ReadDataList", "x, \"y,z\""),
        {{"ReadDataList", QStringList{"x", "y,z"}}}, 0);
    // QSettings writes an empty list in this form and reads it back as an invalid value.
    row("empty list reads as missing", main("ReadDataList", "@Invalid()"), {{"ReadDataList", QStringList()}}, 0);
    row("silence 100 ms", silence("100"), {{"ISOFirstTrackRemoveSilenceLen_ms", 0.1f}}, 0);
    // 1.001f times 1000 is 1001.00006 in float precision, not 1001, and this is the text the store
    // holds for it. Reading has to lead back to exactly 1.001f.
    row("silence 1001 ms as stored", silence("1001.0000610351562"),
        {{"ISOFirstTrackRemoveSilenceLen_ms", 1.001f}}, 0);
    row("silence 1234 ms", silence("1234"), {{"ISOFirstTrackRemoveSilenceLen_ms", 1.234f}}, 0);
    // 2500 ms is the longest silence taken; 2501 in the next row falls back to 2 seconds.
    row("silence 2500 ms", silence("2500"), {{"ISOFirstTrackRemoveSilenceLen_ms", 2.5f}}, 0);
    row("silence 2501 ms", silence("2501"), {{"ISOFirstTrackRemoveSilenceLen_ms", 2.0f}}, 1);
    row("silence as text", silence("abc"), {{"ISOFirstTrackRemoveSilenceLen_ms", 2.0f}}, 1);

    // Values of the settings dialog and controls that the tables lost.
    row("attenuator 0 kept", main("OutputAttenuator_dB", "0"), {{"OutputAttenuator_dB", 0}}, 0);
    row("attenuator -6 kept", main("OutputAttenuator_dB", "-6"), {{"OutputAttenuator_dB", -6}}, 0);
    row("attenuator 3 gives 0", main("OutputAttenuator_dB", "3"), {{"OutputAttenuator_dB", 0}}, 1);
    row("attenuator -7 gives 0", main("OutputAttenuator_dB", "-7"), {{"OutputAttenuator_dB", 0}}, 1);
    // Valid priorities run from 0 to 7, one below the count of 8 in Context(). Bad values on
    // either side give 7, so -1 does not go to the nearer end.
    row("priority 0 kept", main("ProcessingPriority", "0"), {{"ProcessingPriority", 0}}, 0);
    row("priority 7 kept", main("ProcessingPriority", "7"), {{"ProcessingPriority", 7}}, 0);
    row("priority 8 gives 7", main("ProcessingPriority", "8"), {{"ProcessingPriority", 7}}, 1);
    row("priority -1 gives 7", main("ProcessingPriority", "-1"), {{"ProcessingPriority", 7}}, 1);
    // The inner quotes belong to the file's text; without them QSettings would split the level at
    // its comma into a list.
    row("level in the spin box's German form", M{{"BWF/LevelNorm", "\"1,5\""}}, {{"LevelNorm", 1.5}}, 0);
    // In German the point separates groups of thousands, so "1.5" is no valid number and the level
    // becomes 0.
    row("level in the C form under German", M{{"BWF/LevelNorm", "1.5"}}, {{"LevelNorm", 0.0}}, 0);
    row("level in the C form", M{{"BWF/LevelNorm", "-39.9"}}, {{"LevelNorm", -39.9}}, 0, QStringLiteral("C"));
    // Context() allows -40 to 40. A level outside is set to 0 and not to the nearest limit.
    row("level beyond the range", M{{"BWF/LevelNorm", "40.1"}}, {{"LevelNorm", 0.0}}, 0, QStringLiteral("C"));
    row("level not a number", M{{"BWF/LevelNorm", "loud"}}, {{"LevelNorm", 0.0}}, 0, QStringLiteral("C"));
    // The method passes through unchecked while the negative domain becomes 0, and neither asks
    // for a rewrite.
    row("level method kept for the combo", M{{"BWF/LevAdjMethod", "9"}, {"BWF/LevAdjDomain", "-4"}},
        {{"LevAdjMethod", 9}, {"LevAdjDomain", 0}}, 0);

    // An INI path: the native-only keys stay as they were.
    row("INI path skips the native keys",
        M{{"Main Settings/Language", "fr"}, {"Main Settings/MetaArtworkRAMCache", "10"},
          {"CDRipper/CDDBNumTrying", "3"}},
        {{"Language", ""}, {"MetaArtworkRAMCache", 50}, {"CDDBNumTrying", 35}, {"CacheDir", ""},
         {"WinGeometry", QByteArray()}, {"DebugLog", false}, {"UnarchiverPath", "/usr/bin/7z"},
         {"FastCDRipper", false}, {"FlacCompressing", 8}, {"ISO1bitForceStereoKey", "-2"}},
        0, QStringLiteral("de_DE"), false);
    // For an INI path too, the absence of this one key is enough to ask for a rewrite.
    row("INI path lacking ShowMessEndProc", main("ShowMessEndProc", kDrop), {{"ShowMessEndProc", 0}}, 1,
        QStringLiteral("de_DE"), false);
}

void TstAppSettingsStore::reading()
{
    QFETCH(bool, useBase);
    QFETCH(TChanges, changes);
    QFETCH(bool, native);
    QFETCH(QString, locale);
    QFETCH(QVariantMap, expected);
    QFETCH(int, rewrite);

    const TConf conf = Modified(useBase ? BaseConf(File(QStringLiteral("cache"))) : TConf(), changes);
    const QString path = File(QStringLiteral("read%1.conf").arg(++mFileCount));
    {
        // The inner block closes the file, so its text is on disk before QSettings opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ConfText(conf));
    }
    // The format is INI for native rows as well; what makes a store native to the reader is the
    // flag passed to it.
    QSettings store(path, QSettings::IniFormat);
    TSettings settings;
    TStoreWindowState state = StartState();
    const TStoreReadResult result = ReadSettingsStore(store, native, settings, state, Context(locale));
    const QString mismatches = Mismatches(expected, settings, state);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches));
    // Bad values raise the rewrite flag at most. FileError is for a file that cannot be parsed,
    // which unreadableStore() covers.
    QVERIFY(!result.FileError);
    if (rewrite >= 0)
        QCOMPARE(result.Rewrite, rewrite == 1);
}

void TstAppSettingsStore::emptyStoreGivesReaderDefaults()
{
    // The file does not exist, which QSettings treats as an empty store and not as an error.
    QSettings store(File(QStringLiteral("empty.conf")), QSettings::IniFormat);
    TSettings settings;
    TStoreWindowState state = StartState();
    const TStoreReadResult result = ReadSettingsStore(store, true, settings, state, Context(QStringLiteral("C")));
    // The reader's own values where they differ from the record's defaults.
    const QVariantMap expected = {
        {"MetaArtworkRAMCache", 20}, {"MtDataArtworkMaxWidth", 500}, {"MtDataArtworkMaxHeight", 500},
        {"CheckUpdPeriod", 1}, {"PickUpArtworkFile", true}, {"CacheDir", "/fallback/cache"},
        {"InstallCodecsDir", "/fallback/data"}, {"Language", "en"}, {"ThreadCount", 10}, {"IdealThreadCount", 10},
        {"MaxCPUCoresUsed", -1}, {"WinGeometry", QByteArray()}, {"FastCDRipper", true}, {"ForceCDx1Speed", false},
        {"FlacCompressing", 5}, {"ProcessingPriority", 7}, {"CDDBNumTrying", 35}, {"CheckInfo", -1},
        {"MetadataTextEncoding", 1}, {"Encoding", "Local"}, {"FileNameTemplate", TSettings::DefaultFileNameTemplate},
        {"ISOFirstTrackRemoveSilenceLen_ms", 2.0f}, {"DCSmooth", true}, {"ForceNo64bitMarkers", true},
        {"ISOThruDff", true}, {"UnarchiverPath", "/usr/bin/7z"}, {"Skin", ":/skin/default.qss"}, {"Version", 2},
        {"UMID", QByteArray(64, '\0')}, {"Enabled", true}, {"LevAdjMethod", -1}, {"OutputAttenuator_dB", 0},
    };
    const QString mismatches = Mismatches(expected, settings, state);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches));
    // Missing keys such as MaxCPUCoresUsed ask for the file to be written.
    QVERIFY(result.Rewrite);
    QVERIFY(!result.FileError);
}

void TstAppSettingsStore::folderFallbacksWhenMissing()
{
    // The fallback folders are asked for only when the stored ones fail.
    QSettings store(File(QStringLiteral("folders.conf")), QSettings::IniFormat);
    // Values set on the object can be read from it at once, so no file has to be written first.
    store.setValue(QStringLiteral("Main Settings/CacheDir"), File(QStringLiteral("cache")));
    store.setValue(QStringLiteral("Main Settings/InstallCodecsDir"), QStringLiteral("/somewhere"));
    TStoreReadContext context = Context(QStringLiteral("C"));
    int asked = 0;
    // Both callbacks count their calls in the same variable and return an empty path, which the
    // checks on the two folders would notice as well.
    context.CacheFolder = [&] { ++asked; return QString(); };
    context.DataFolder = [&] { ++asked; return QString(); };
    TSettings settings;
    TStoreWindowState state;
    ReadSettingsStore(store, true, settings, state, context);
    QCOMPARE(asked, 0);
    QCOMPARE(settings.CacheDir, File(QStringLiteral("cache")));
    QCOMPARE(settings.InstallCodecsDir, QStringLiteral("/somewhere"));
}

// ---- writing ----

void TstAppSettingsStore::writeLayout_data()
{
    QTest::addColumn<bool>("native");
    QTest::addColumn<bool>("saveLevels");
    QTest::addColumn<bool>("firstShowPending");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("total");

    // Names in the file's escaped spelling, as ConfKeys() returns them.
    const QStringList nativeGroups = {"Main%20Settings", "CDRipper", "ISO%201-bit", "BWF", "Misc",
                                      "Player%20and%20editor", "Geometry"};
    // An INI path leaves out the last two groups, the external programs and the window geometry.
    const QStringList iniGroups = nativeGroups.mid(0, 5);
    // Key counts in the order of the groups: 60 + 9 + 9 + 17 + 1 + 8 + 5 = 109. Without saved
    // level choices BWF has 12 keys and not 17, and before the window's first show Geometry has 1
    // and not 5. A new key in the writer changes these numbers.
    QTest::newRow("native, level choices saved")
        << true << true << false << nativeGroups << QList<int>{60, 9, 9, 17, 1, 8, 5} << 109;
    QTest::newRow("native") << true << false << false << nativeGroups << QList<int>{60, 9, 9, 12, 1, 8, 5} << 104;
    QTest::newRow("native before the first show")
        << true << false << true << nativeGroups << QList<int>{60, 9, 9, 12, 1, 8, 1} << 100;
    QTest::newRow("INI path") << false << true << false << iniGroups << QList<int>{45, 9, 9, 17, 1} << 81;
}

void TstAppSettingsStore::writeLayout()
{
    QFETCH(bool, native);
    QFETCH(bool, saveLevels);
    QFETCH(bool, firstShowPending);
    QFETCH(QStringList, groups);
    QFETCH(QList<int>, counts);
    QFETCH(int, total);

    const QString path = File(QStringLiteral("layout%1.conf").arg(++mFileCount));
    // The folder does not exist yet, so its presence at the end shows that the write made it.
    const QString cache = File(QStringLiteral("layout-cache%1").arg(mFileCount));
    TSettings settings;
    settings.SaveLNorm = saveLevels;
    settings.CacheDir = cache;
    TStoreWindowState state;
    state.CDDatabaseWinGeometry = "dialog";
    {
        // The block ends the store's life before the file is read; the destructor of QSettings
        // writes out what is still pending.
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(WriteSettingsStore(store, native, settings, state, firstShowPending));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto layout = ConfKeys(file.readAll());
    QStringList names;
    QList<int> sizes;
    int sum = 0;
    for (const auto& group : layout) {
        names.append(group.first);
        sizes.append(int(group.second.size()));
        sum += int(group.second.size());
    }
    // The file lists the groups in its own order.
    QMap<QString, int> written;
    for (int i = 0; i < names.size(); ++i)
        written.insert(names[i], sizes[i]);
    QMap<QString, int> wanted;
    for (int i = 0; i < groups.size(); ++i)
        wanted.insert(groups[i], counts[i]);
    QCOMPARE(written, wanted);
    // Not redundant with the maps: a group listed twice would overwrite its own entry there, while
    // the sum counts both.
    QCOMPARE(sum, total);
    // The update server and checksum address are the native store's only.
    for (const auto& group : layout)
        for (const char* key : {"UpdateServer", "UpdateChecksumURL"})
            QCOMPARE(group.second.contains(QLatin1String(key)), native && group.first == QLatin1String("Main%20Settings"));
    // The cache folder is made for the native store only.
    QCOMPARE(QFileInfo(cache).isDir(), native);
}

void TstAppSettingsStore::writeValues()
{
    const QString path = File(QStringLiteral("values.conf"));
    TSettings settings;
    // The member is a char-sized integer and has to reach the file as the number -1, not as a
    // character.
    settings.MetadataTextEncoding = qint8(-1);
    TStoreWindowState state;
    const char description[] = "Take one\0hidden";
    // Copies the bytes behind the zero too, so the check on Description shows that writing stops
    // at the terminator.
    std::memcpy(state.Bext.Description, description, sizeof description);
    {
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(WriteSettingsStore(store, true, settings, state, false));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const auto line = [&](const QByteArray& key) {
        for (const QByteArray& l : text.split('\n'))
            if (l.startsWith(key + '='))
                return l.mid(key.size() + 1);
        return QByteArray("<none>");
    };
    QCOMPARE(line("MetadataTextEncoding"), QByteArray("-1"));
    // The fresh record's 2 seconds, stored as milliseconds.
    QCOMPARE(line("ISOFirstTrackRemoveSilenceLen_ms"), QByteArray("2000"));
    QCOMPARE(line("Description"), QByteArray("Take one"));
    // An untouched state writes 0, whereas a missing key reads as 2.
    QCOMPARE(line("Version"), QByteArray("0"));
    // 64 zero bytes, each written as "\0".
    QCOMPARE(line("UMID"), "@ByteArray(" + QByteArray("\\0").repeated(64) + ")");
    // Switches have two stored forms: DCSmooth is written as a number and Dither as a word. The
    // reader's checks differ accordingly, so the form of a key may not change.
    QCOMPARE(line("DCSmooth"), QByteArray("1"));
    QCOMPARE(line("Dither"), QByteArray("false"));
}

void TstAppSettingsStore::writeReplacesForeignKeysAndMakesFolders()
{
    const QString path = File(QStringLiteral("foreign.conf"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One unknown group and one unknown key inside a known group; the write has to remove
        // both.
        file.write("[Old%20Group]\nLeftOver=1\n[Main%20Settings]\nRetired=2\n");
    }
    TSettings settings;
    // The parent "made" does not exist either, so the writer has to create the whole path.
    settings.CacheDir = File(QStringLiteral("made/cache"));
    settings.InstallCodecsDir = File(QStringLiteral("made/codecs"));
    {
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(WriteSettingsStore(store, true, settings, TStoreWindowState(), false));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains("LeftOver"));
    QVERIFY(!text.contains("Retired"));
    QVERIFY(!text.contains("Old%20Group"));
    QVERIFY(QFileInfo(settings.CacheDir).isDir());
    QVERIFY(QFileInfo(settings.InstallCodecsDir).isDir());
}

// ---- failures ----

void TstAppSettingsStore::unreadableStore_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("flac");   // what reads despite the error
    // A header without its closing bracket is a format error for QSettings, yet the keys ahead of
    // it are still delivered.
    QTest::newRow("unclosed group header") << QByteArray("[Main%20Settings]\nFlacCompressing=3\n[BWF\nVersion=3\n")
                                           << 3;
    // The content contains a zero byte, so its length of 51 is given: 36 bytes for the header and
    // key lines, 6 for the binary line and 9 for the broken group.
    QTest::newRow("binary bytes and a broken header")
        << QByteArray("[Main%20Settings]\nFlacCompressing=2\n\x01\xff\xfe\x00\x80\n[ISO\nx=1\n", 51) << 2;
}

void TstAppSettingsStore::unreadableStore()
{
    QFETCH(QByteArray, content);
    QFETCH(int, flac);
    // A folder for each row, so that the search for copies finds this row's alone.
    QTemporaryDir folder(File(QStringLiteral("broken-XXXXXX")));
    const QString path = folder.filePath(QStringLiteral("Tarnwell.conf"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    TSettings settings;
    TStoreWindowState state;
    {
        // The store is gone before the next one opens the same path.
        QSettings store(path, QSettings::IniFormat);
        const TStoreReadResult result = ReadSettingsStore(store, true, settings, state, Context("C"));
        QVERIFY(result.FileError);
    }
    // An error does not discard what could be parsed, so the user keeps those settings.
    QCOMPARE(settings.FlacCompressing, flac);
    // The copy's name ends in a part that varies, hence the pattern.
    const QStringList copies =
        QDir(folder.path()).entryList({QStringLiteral("Tarnwell.conf.unreadable-*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QFile copy(folder.filePath(copies.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // Byte for byte, so a damaged file can still be repaired by hand from the copy.
    QCOMPARE(copy.readAll(), content);
    QVERIFY(ReadLog(mLog).contains(QStringLiteral("Settings store unreadable (format error): ") + path));

    // The next write replaces the file and keeps the copy, once.
    {
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(WriteSettingsStore(store, true, settings, state, false));
    }
    // The same list as before the write: the first copy is still there and no second one was made.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("Tarnwell.conf.unreadable-*")}, QDir::Files), copies);
    QSettings again(path, QSettings::IniFormat);
    QCOMPARE(again.status(), QSettings::NoError);
    // Compared as text because QSettings may hand back a number or a string, depending on whether
    // the value still comes from this process.
    QCOMPARE(again.value(QStringLiteral("Main Settings/FlacCompressing")).toString(), QString::number(flac));
}

void TstAppSettingsStore::unsaveableStore()
{
    // The store's folder is a regular file: nothing can be saved.
    const QString blocker = File(QStringLiteral("blocker"));
    {
        // Opening creates the empty file. A regular file in the place of a folder stops the write
        // for any user, while missing permissions would not stop root.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = blocker + QStringLiteral("/Tarnwell.conf");
    TSettings settings;
    QSettings store(path, QSettings::IniFormat);
    QVERIFY(!WriteSettingsStore(store, true, settings, TStoreWindowState(), false));
    QVERIFY(ReadLog(mLog).contains(QStringLiteral("Settings store not saved (access error): ") + path));
}

void TstAppSettingsStore::creationFailureGivesNull()
{
    // The exception has to end inside NewSettingsStore(), whose callers get a null pointer for it.
    SetSettingsStoreFactory([](const QString&, QObject*) -> QSettings* { throw std::bad_alloc(); });
    QCOMPARE(NewSettingsStore(QString(), nullptr), nullptr);
    // The factory is shared by the whole process; an empty one restores normal creation for the
    // check below and for later tests.
    SetSettingsStoreFactory({});
    // Made without a parent, so the caller owns the store.
    std::unique_ptr<QSettings> store(NewSettingsStore(File(QStringLiteral("made.conf")), nullptr));
    QVERIFY(store);
    QCOMPARE(store->fileName(), File(QStringLiteral("made.conf")));
    QCOMPARE(store->format(), QSettings::IniFormat);
}

// ---- round trip ----

void TstAppSettingsStore::roundTrip_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    const QString shared = File(QStringLiteral("trip"));
    for (const TTripRow& row : TripRows(shared)) {
        // An invalid Expected means that the value has to come back as it was set.
        const QVariant expected = row.Expected.isValid() ? row.Expected : row.Set;
        QTest::newRow(row.Name) << QString::fromLatin1(row.Name) << expected;
    }
    // No row sets LevelNorm itself: the writer stores the text "-12.5" from LevelNormText and the
    // reader returns it as a number.
    QTest::newRow("LevelNorm") << QStringLiteral("LevelNorm") << QVariant(-12.5);
}

void TstAppSettingsStore::roundTrip()
{
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    // The first row to run does the work for all. Either member being filled marks it as done, so
    // running a single row works too.
    if (mTripDump.isEmpty() && mTripError.isEmpty()) {
        // One process writes, a new one reads: in a process QSettings
        // keeps the values typed as they were set.
        const QString shared = File(QStringLiteral("trip"));
        QDir().mkpath(shared);
        // The file has to exist, because the reader drops a skin whose file is missing.
        QFile skin(shared + QStringLiteral("/my skin.qss"));
        skin.open(QIODevice::WriteOnly);
        skin.close();
        // The order matters: the reading child needs the store that the writing one leaves.
        for (const char* role : {"write", "read"}) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QLatin1String(kRoleVariable), QLatin1String(role));
            env.insert(QLatin1String(kFolderVariable), shared);
            child.setProcessEnvironment(env);
            // Naming the function on the command line makes QtTest run that one alone in the
            // child, so the child does not start children of its own.
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("roundTripChild")});
            // Allows two minutes. QtTest's exit code counts the failed tests, so anything but 0
            // means that a check in the child failed.
            if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                mTripError = QString::fromLatin1(role) + QStringLiteral(": ")
                             + QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
                // Without a written store the reading child has nothing to check.
                break;
            }
        }
        if (mTripError.isEmpty())
            mTripDump = LoadDump(shared + QStringLiteral("/dump.bin"));
        // Makes sure that one of the two members is filled, or each later row would start the
        // processes again.
        if (mTripDump.isEmpty() && mTripError.isEmpty())
            mTripError = QStringLiteral("no dump");
    }
    QVERIFY2(mTripError.isEmpty(), qPrintable(mTripError));
    // Tells a field missing from the dump apart from one with a wrong value.
    QVERIFY2(mTripDump.contains(field), qPrintable(field));
    const QVariant actual = mTripDump.value(field);
    QVERIFY2(SameValue(actual, expected), qPrintable(Show(actual) + QStringLiteral(" != ") + Show(expected)));
    // Every value was stored off its default (the rows that fall back say
    // so themselves).
}

void TstAppSettingsStore::roundTripChild()
{
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (role.isEmpty())
        QSKIP("runs in the child processes of roundTrip");
    const QString shared = qEnvironmentVariable(kFolderVariable);
    // Sends the user's stores into the test folder and has to come before the store is created, or
    // the child would open the real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, shared);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, shared);
    std::unique_ptr<QSettings> store(NewSettingsStore(QString(), nullptr));
    QVERIFY(store);
    // Confirms the redirection before anything is written.
    QCOMPARE(store->fileName(), shared + QStringLiteral("/brisken/Tarnwell.conf"));
    TSettings settings;
    TStoreWindowState state;
    if (role == QLatin1String("write")) {
        // Sets the rows on one record and state and writes them in a single pass, as the program
        // does. at() throws on a name the table lacks.
        for (const TTripRow& row : TripRows(shared))
            Fields().at(QString::fromLatin1(row.Name)).Set(settings, state, row.Set);
        QVERIFY(WriteSettingsStore(*store, true, settings, state, false));
        return;
    }
    // The record and the state are fresh in this process, so a value off its default can have come
    // from the file alone. The C locale fits the level's decimal point.
    ReadSettingsStore(*store, true, settings, state, Context(QStringLiteral("C")));
    QVERIFY(DumpFields(shared + QStringLiteral("/dump.bin"), settings, state));
}

// ---- languages ----

void TstAppSettingsStore::languageFromLocale_data()
{
    // Chinese keeps its region, because the two scripts have separate translations; other locales
    // are cut to the language. C and POSIX name no language and give en.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("de_DE") << "de_DE" << "de";
    QTest::newRow("zh_TW") << "zh_TW" << "zh_TW";
    QTest::newRow("zh_CN") << "zh_CN" << "zh_CN";
    QTest::newRow("pt_BR") << "pt_BR" << "pt";
    QTest::newRow("C") << "C" << "en";
    QTest::newRow("POSIX") << "POSIX" << "en";
}

void TstAppSettingsStore::languageFromLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(LanguageFromLocale(locale), language);
}

void TstAppSettingsStore::translations_data()
{
    QTest::addColumn<QString>("language");
    // Whether the test puts the program's translation file into the folder; `installed` is the
    // number of translators expected from that.
    QTest::addColumn<bool>("programFile");
    QTest::addColumn<int>("installed");
    QTest::addColumn<QString>("programText");   // "Parameters" of the main window
    QTest::addColumn<QString>("toolkitText");   // a text of Qt's own
    // The test language exists for the program only; German for Qt only.
    QTest::newRow("program file only") << "eo" << true << 1 << "Parametroj" << "";
    // The program's German file is not put into the folder, so just Qt's own texts change. The
    // last column only has to be non-empty here; the expected word itself is in the test.
    QTest::newRow("toolkit file only") << "de" << false << 1 << "Parameters" << "de";
    QTest::newRow("neither") << "xx" << false << 0 << "Parameters" << "";
}

void TstAppSettingsStore::translations()
{
    QFETCH(QString, language);
    QFETCH(bool, programFile);
    QFETCH(int, installed);
    QFETCH(QString, programText);
    QFETCH(QString, toolkitText);

    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Without Qt's German file the toolkit row would fail for a reason of its own, so the message
    // names the package to install.
    QVERIFY2(QFileInfo::exists(qtFolder + QStringLiteral("/qtbase_de.qm")),
             "qt6-translations-l10n is missing (scripts/install-deps.sh --test installs it)");
    // Comes first in the search list and holds nothing, so the loader has to go on to the second
    // folder.
    QTemporaryDir empty;
    QTemporaryDir folder;
    if (programFile)
        QVERIFY(QFile::copy(QStringLiteral(":/translations/Halvard_eo.qm"),
                            folder.filePath(QStringLiteral("Halvard_eo.qm"))));
    // Taken before the translators are loaded, to compare with when no toolkit text is expected to
    // change.
    const QString untranslated = QCoreApplication::translate("QPlatformTheme", "Cancel");
    {
        QTranslator app;
        QTranslator qt;
        // Both translators live in this block, since a QTranslator removes itself from the
        // application when it is destroyed. The check after the block depends on that.
        QCOMPARE(LoadTranslations(app, qt, language, {empty.path(), folder.path()}, qtFolder), installed);
        QCOMPARE(QCoreApplication::translate("MainWindow", "Parameters"), programText);
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        if (toolkitText.isEmpty())
            QCOMPARE(cancel, untranslated);
        else
            QCOMPARE(cancel, QStringLiteral("Abbrechen"));
    }
    // Destroyed translators leave the application.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Parameters"), QStringLiteral("Parameters"));
}

TARNWELL_GUI_TEST_MAIN(TstAppSettingsStore)
#include "tst_app_settings_store.moc"
