// The settings dialog form's texts: every caption, tool tip, item, mask,
// preset text and tab title as the design gives them, blanks at the ends
// included; the rich documents paragraph by paragraph; what the translation
// run keeps and what a translation changes.

#include "guitest.h"
#include "settingsformhelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTranslator>

#include <memory>

using FormTest::Find;
using FormTest::FindAs;
using SettingsFormTest::TForm;

namespace {

// Reads one text of the form: a widget property ("text", "toolTip",
// "inputMask", "windowTitle"), "tab" for the title of a page, "item:N" for
// an item of a combo box or list.
QString ReadText(QDialog* dialog, const QString& object, const QString& what)
{
    // The dialog is matched by name here because it is the root of the search: rows such as
    // "TSettingsDialog windowTitle" ask for a property of the dialog itself, while other names go
    // through Find.
    QObject* target = object == QLatin1String("TSettingsDialog") ? dialog : Find(dialog, object);
    // Failures come back as marker strings in angle brackets rather than as a test failure, so the
    // comparison in texts() prints the marker next to the expected text and shows which step went
    // wrong.
    if (!target)
    return QStringLiteral("<missing>");
    // A page's title is not a property of the page. QTabWidget keeps it by tab index, so the page
    // is first turned into its current index and the title is read from there.
    if (what == QLatin1String("tab")) {
    auto* page = qobject_cast<QWidget*>(target);
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    const int index = tabs->indexOf(page);
    // indexOf() gives -1 for a widget that is not a page of this tab widget, and the marker then
    // takes the place of a title.
    return index >= 0 ? tabs->tabText(index) : QStringLiteral("<no tab>");
    }
    // The prefix "item:" is five characters long, so for "item:10" mid(5) leaves "10" and the
    // index is 10. N has to be a non-negative decimal number, because the checks below compare it
    // with the upper bound.
    if (what.startsWith(QLatin1String("item:"))) {
    const int index = what.mid(5).toInt();
    // Combo boxes and list widgets share no base class with an item text function, so each is
    // tried in turn. An index at or past count() gives "<no item>"; for the list this check also
    // matters because QListWidget::item() returns null when out of range and its text() could not
    // be called.
    if (auto* combo = qobject_cast<QComboBox*>(target))
        return index < combo->count() ? combo->itemText(index) : QStringLiteral("<no item>");
    if (auto* list = qobject_cast<QListWidget*>(target))
        return index < list->count() ? list->item(index)->text() : QStringLiteral("<no item>");
    // Reached when the object exists but is neither a combo box nor a list widget.
    return QStringLiteral("<no items>");
    }
    // property() takes a plain C string. The temporary byte array from toLatin1() lives until the
    // end of this statement, which is long enough for the call.
    const QVariant value = target->property(what.toLatin1().constData());
    // An unknown property name yields an invalid QVariant, while a property that exists but is
    // empty yields a valid one. Keeping the two apart lets rows that expect "", such as the
    // dialog's toolTip, fail if the property name is misspelt.
    return value.isValid() ? value.toString() : QStringLiteral("<no property>");
}

// One row of the table below: which object to look at, which text of it to read in the notation of
// ReadText, and the text expected there. Plain C strings keep the rows short; texts_data()
// converts them to QString.
struct TText
{
    // The object name as set in the form, which is also the first half of the row's tag in the
    // test log.
    const char* object;
    // Passed unchanged to ReadText as its "what" argument, so a new kind of text needs a branch
    // there before a row can use it.
    const char* what;
    // Read as UTF-8, unlike the other two members, which are read as Latin-1. Blanks at either end
    // count, as in " 0 dB" or "Selected channel number only ".
    const char* text;
};

// Tool tips that several widgets share.
#define TW_CDDB_FAIL_TIP                                                                                   \
    "<html><head/><body><p>If finded one of these phrases CDDB fail detected and converter try re-read CD " \
    "(with CDDB connection)</p></body></html>"
// The adjacent literals join into one string, so a row that names the macro holds the whole tip.
// The Force32bitWAVChk row writes this same text out in full, as the CDDBFailPhrase1Ed row does
// with the CDDB tip, so a change to a shared tip means changing those rows as well.
#define TW_PLAYBACK_TIP                                                                                    \
    "<html><head/><body><p>Try to turn ON, if your player has playback issues.</p><p>It is recommended to " \
    "turn OFF.</p></body></html>"

// The design's texts, page by page. The guide labels, the two bold frame
// titles and the rich documents with a style block of their own have tests
// of their own.
const TText kTexts[] = {
    {"TSettingsDialog", "windowTitle", "Settings"},
    {"TSettingsDialog", "toolTip", ""},
    {"tab", "tab", "General"},
    {"tab_2", "tab", "BWF"},
    {"InputFormatsTab", "tab", "Input Formats"},
    {"tab_4", "tab", "CD Ripper/ISO"},
    {"tab_3", "tab", "Output Formats"},
    {"tab_7", "tab", "Metadata"},
    {"tab_5", "tab", "Interface"},
    {"tab_6", "tab", "Misc"},
    // General
    {"UsedCPUCoresCmb", "toolTip", "Maximal count used CPU-cores (restart program for apply)"},
    {"UsedCPULb", "text", "Used CPU-cores count"},
    {"DontDSPForEqualSRChk", "text", "Don't make DSP for unchanged sample rates"},
    {"DontDSPForEqualSRChk", "toolTip", "Don't make digital signal processing for equal input and output sample rates"},
    {"DCSmoothChk", "text", "Smooth DC"},
    {"DCSmoothBegFirstTrackChk", "text", "Smooth DC begin first track"},
    {"MinPhaseFilterChk", "text", "Use minimum phase filter (without pre-ringing)"},
    {"MinPhaseFilterChk", "toolTip", "Use filter without pre-ringing (artefacts which appears before begin of useful signal)"},
    {"FilterModeCmb", "item:0", "Optimized filter"},
    {"FilterModeCmb", "item:1", "Non-optimized filter"},
    {"FilterModeCmb", "item:2", "Non-optimized wide band filter"},
    {"FilterModeCmb", "toolTip", "Resampling filter mode"},
    {"FilterModeLb", "text", "Filter mode"},
    {"DSDOutputAttCmb", "item:0", " 0 dB"},
    {"DSDOutputAttCmb", "item:1", "-1 dB"},
    {"DSDOutputAttCmb", "item:2", "-2 dB"},
    {"DSDOutputAttCmb", "item:3", "-3 dB"},
    {"DSDOutputAttCmb", "item:4", "-4 dB"},
    {"DSDOutputAttCmb", "item:5", "-5 dB"},
    {"DSDOutputAttCmb", "item:6", "-6 dB"},
    {"DSDOutputAttCmb", "toolTip", "<html><head/><body><p>Attenuator for headroom of 1-bit audio</p></body></html>"},
    {"DSDOutputAttLb", "text", "Sigma delta modulator attenuator"},
    {"OutputAttenuatorLb", "text", "Output attenuator"},
    {"DitherInvolvingMinLb", "text", "Light (recommended)"},
    {"DitherInvolvingMaxLb", "text", "Deep"},
    {"DitherInvolvingSlider", "toolTip", "<html><head/><body><p>Move to left for minimize noise of dithering.</p><p>Move to right for deeper masking of non-linear distortions of 16-bit quantization errors.</p></body></html>"},
    {"DitherInvolvingLb", "text", "Dithering mask depth for 16-bit distortions"},
    {"FlacCompressingMinLb", "text", "< Faster"},
    {"FlacCompressingMaxLb", "text", "Compact >"},
    {"FlacCompressingLb", "text", "FLAC compression"},
    {"DefaultAvgNormLvLb", "text", "Default normalization level, dB [average normalization audio]"},
    {"SaveLogBt", "text", "Save Log..."},
    // BWF
    {"label_2", "text", "Description of the sound sequence"},
    {"label_3", "text", "Name of the originator"},
    {"label_4", "text", "Reference of the originator"},
    {"label_6", "text", "Unique Material Identifier (UMID)"},
    {"BWFUMIDEd", "inputMask", ">HHHHHHHH-HHHHHHHH-HHHHHHHH-HHHHHHHH-"},
    {"BWFVersionCmb", "item:0", "Version 0"},
    {"BWFVersionCmb", "item:1", "Version 1"},
    {"BWFVersionCmb", "item:2", "Version 2"},
    {"label_5", "text", "Coding history additional text"},
    {"BWFEnabledChk", "text", "Enable BWF"},
    {"BWFEnabledChk", "toolTip", "<html><head/><body><p>Enabled:</p><p>If BWF data are applicable, then output file contains them.</p><p><br/></p><p>Disabled:</p><p>Output file has no BWF data.</p></body></html>"},
    {"BWFCreateChk", "text", "Create BWF data"},
    {"BWFCreateChk", "toolTip", "If BWF data don't exist, then create the data."},
    {"BWFRewriteChk", "text", "Rewrite BWF data"},
    {"LoudR128Chk", "text", "Calculate loudness EBU R128 (ITU-R BS.1770) [WARNING: works slower]"},
    {"LoudR128Chk", "toolTip", "<html><head/><body><p>Enabled:</p><p>For analysis of audio file level, it allows calculating average level.</p></body></html>"},
    // Input Formats
    {"InExtAddBt", "text", "Add"},
    {"InExtDelBt", "text", "Del"},
    {"InExtDefaultBt", "text", "Reset input decoders"},
    {"label_24", "text", "Input file format"},
    {"label_21", "text", "Displayed name"},
    {"label_23", "text", "File Extension"},
    {"InExtConverterExePathBt", "text", "..."},
    {"PlayerExePathBt", "text", "..."},
    {"label_22", "text", "Input converter executable"},
    {"EditorExePathBt", "text", "..."},
    {"InExtDecompressParamsLb", "text", "Input decompressor command line params"},
    {"InExtDecompressExePathLb", "text", "Input decompressor executable"},
    {"PlayerExePathLb", "text", "Player executable"},
    {"PlayerExeParamsLb", "text", "Player command line params"},
    {"EditorExePathLb", "text", "Editor executable"},
    {"label_20", "text", "Input converter command line params"},
    {"EditorExeParamsLb", "text", "Editor command line params"},
    {"InExtDecompressExePathBt", "text", "..."},
    {"label_25", "text", "Tips on command line parameters"},
    // CD Ripper/ISO
    {"CDDBNumTryingEd", "toolTip", "<html><head/><body><p>Maximal number of CD re-readings with CDDB connection attempt (obsolete)</p></body></html>"},
    {"CDDBNumTryingLb", "text", "Number of attempts of CDDB connections (obsolete)"},
    {"CDDBFailPhrase1Ed", "toolTip", "<html><head/><body><p>If finded one of these phrases CDDB fail detected and converter try re-read CD (with CDDB connection)</p></body></html>"},
    {"CDDBFailMessLb", "text", "<html><head/><body><p>CDDB fail detect phrases (at stdout of CD ripper utility) [obsolete]</p></body></html>"},
    {"CDDBReadingParamsLb", "text", "CDDB reading parameters"},
    {"ISO1bitForceReadStereoChk", "text", "Force read stereo track"},
    {"ISO1bitOnlySelectedChNumChk", "text", "Selected channel number only "},
    {"ISOKeysLb", "text", "Command line keys of extractor of 1-bit audio ISO"},
    {"ISOStereoKeyLb", "text", "Stereo"},
    {"ISOMultichKeyLb", "text", "Multichannel"},
    {"ISO1bitChNumTemplateLb", "text", "Channel number template"},
    {"ISOFirstTrackRemoveSilenceLen_sEd", "toolTip", "<html><head/><body><p>Pause duration to cut at ISO-file beginning.</p></body></html>"},
    {"ISOFirstTrackRemoveSilenceLen_sLb", "text", "Pause duration to cut at ISO-file beginning, ms"},
    {"ISOFirstTrackRemoveSilenceChk", "text", "Skip pause for first ISO track"},
    {"ISOAllTrackRemoveSilenceChk", "text", "Skip pause for all tracks"},
    {"ISO_IPEd", "inputMask", "000.000.000.000;_"},
    {"ISO_IPPortDivLb", "text", ":"},
    {"ISO_IPPortEd", "inputMask", "0009"},
    {"ISO_IPChk", "text", "Input ISO from IP : port"},
    {"ISOThruDffChk", "text", "Use temporary DFF files"},
    {"FastCDRipperChk", "text", "Fast CD ripper (recommendation: uncheck for safer, but slower, ripping)"},
    {"ForceCDx1SpeedChk", "text", "Force x1 CD Speed (slower; probably, safer mechanically for CD)"},
    {"LunettaExeBt", "text", "..."},
    {"LunettaExeLb", "text", "CD metadata executable"},
    {"LunettaParamsLb", "text", "CD metadata executable params"},
    {"CDDBServerLb", "text", "CDDB server"},
    // Output Formats
    {"OutExtAddBt", "text", "Add"},
    {"OutExtDelBt", "text", "Del"},
    {"OutExtDefaultBt", "text", "Reset output encoders"},
    {"label_8", "text", "Output file format"},
    {"label_14", "text", "Displayed name"},
    {"label_17", "text", "File Extension"},
    {"pushButton", "text", "..."},
    {"label_9", "text", "Output converter executable"},
    {"label_10", "text", "Output converter command line parameters"},
    {"label_11", "text", "Sampling rates"},
    {"OutExtSampleRateLst", "item:0", "44100 Hz"},
    {"OutExtSampleRateLst", "item:1", "48000 Hz"},
    {"OutExtSampleRateLst", "item:2", "88200 Hz"},
    {"OutExtSampleRateLst", "item:3", "96000 Hz"},
    {"OutExtSampleRateLst", "item:4", "176400 Hz"},
    {"OutExtSampleRateLst", "item:5", "192000 Hz"},
    {"label_15", "text", "Codes"},
    {"OutExtSampleRateCodeLst", "item:0", "44"},
    {"OutExtSampleRateCodeLst", "item:1", "48"},
    {"OutExtSampleRateCodeLst", "item:2", "88"},
    {"OutExtSampleRateCodeLst", "item:3", "96"},
    {"OutExtSampleRateCodeLst", "item:4", "176"},
    {"OutExtSampleRateCodeLst", "item:5", "192"},
    {"label_12", "text", "Bit-depths"},
    {"OutExtBitDepthLst", "item:0", "16 bit"},
    {"OutExtBitDepthLst", "item:1", "24 bit"},
    {"OutExtBitDepthLst", "item:2", "32 bit"},
    {"OutExtBitDepthLst", "item:3", "64 bit"},
    {"OutExtBitDepthLst", "item:4", "32 bit float"},
    {"OutExtBitDepthLst", "item:5", "64 bit float"},
    {"label_16", "text", "Codes"},
    {"OutExtBitDepthCodeLst", "item:0", "16"},
    {"OutExtBitDepthCodeLst", "item:1", "24"},
    {"OutExtBitDepthCodeLst", "item:2", "32"},
    {"OutExtBitDepthCodeLst", "item:3", "64"},
    {"OutExtBitDepthCodeLst", "item:4", "32f"},
    {"OutExtBitDepthCodeLst", "item:5", "64f"},
    {"label_13", "text", "Tips on command line parameters"},
    // Metadata
    {"EncodeId3iTunesCompatibleChk", "text", "Compatibility metatags with iTunes"},
    {"EncodeId3iTunesCompatibleChk", "toolTip", "<html><head/><body><p>If iTunes can't read metadata from AIFF file, you can try turn ON this option</p></body></html>"},
    {"ForceUnknownChunksChk", "text", "Force unknown chunks or tags (for some software issues are possible)"},
    {"ForceUnknownChunksChk", "toolTip", "<html><head/><body><p>Force unknown WAV chunks (on some audio players, playing issues are possible)</p><p>It is recommended to turn OFF this option.</p></body></html>"},
    {"Force32bitWAVChk", "text", "Force 32-bit WAV (ON - long files possible truncated, not recommended)"},
    {"Force32bitWAVChk", "toolTip", "<html><head/><body><p>Try to turn ON, if your player has playback issues.</p><p>It is recommended to turn OFF.</p></body></html>"},
    {"ForceNoMarkersRF64Chk", "text", "No markers RF64"},
    {"ForceNoId3Chk", "text", "No meta tags id3, flac,... (track name, album, performer, etc., not recommended)"},
    {"ID3PreDataChunkChk", "text", "id3, LIST chunks in begin of WAV file"},
    {"ForceNoAllChunksChk", "text", "No all chunks (data blocks) except ID3 (WAV, AIFF)"},
    {"PickUpArtworkFileChk", "text", "Pick up artwork from directory of source file (cover.*, front.*, folder.*  * - png/jpg/gif/tiff)"},
    {"PickUpArtworkFileChk", "toolTip", "<html><head/><body><p>In the directory with the source files, image files with album art may be placed. Tarnwell can embed it into the output file.</p></body></html>"},
    {"ReNameLastDirsArtistAlbumChk", "text", "Create subdirectories as \"performer/year - album name\" in target path"},
    {"DontLimitPathLenChk", "text", "Don't limit output file path/name length (strongly not recommended, may cause output [converted] file creation error)"},
    {"ExtractFileToISODirChk", "text", "Place files, extracted from ISO, to its directory"},
    {"MetaDataTextEncodingCmb", "item:0", "utf16 without BOM"},
    {"MetaDataTextEncodingLb", "text", "Metadata text encoding (WAV, AIFF, DSF)"},
    {"MaxSizeArtworkFileEd", "toolTip", "<html><head/><body><p>For both width and height, all lesser sizes are passed. Aspect ratio is retained.</p></body></html>"},
    {"MaxSizeArtworkFileLb", "text", "Maximum size of artwork in target file (width or height)"},
    {"CopyAddFilesFilterEd", "text", "*.doc;*.jpg;*.png;*.txt"},
    {"CopyAddFilesChk", "text", "Copy additional files"},
    {"CueEncodingCmb", "item:0", "Local"},
    {"CueEncodingCmb", "item:1", "Windows-500"},
    {"CueEncodingCmb", "item:2", "Windows-866"},
    {"CueEncodingCmb", "item:3", "Windows-1250"},
    {"CueEncodingCmb", "item:4", "Windows-1251"},
    {"CueEncodingCmb", "item:5", "Windows-1252"},
    {"CueEncodingCmb", "item:6", "Windows-1253"},
    {"CueEncodingCmb", "item:7", "Windows-1254"},
    {"CueEncodingCmb", "item:8", "Windows-1255"},
    {"CueEncodingCmb", "item:9", "Windows-1256"},
    {"CueEncodingCmb", "item:10", "Windows-1257"},
    {"CueEncodingCmb", "item:11", "Windows-1258"},
    {"CueEncodingCmb", "item:12", "Windows-20866"},
    {"CueEncodingCmb", "item:13", "Windows-65001"},
    {"CueEncodingLb", "text", "Encoding of input CUE file"},
    {"FileNameTemplateCmb", "item:0", "%performer%/%year% - %album%/%tracknumm%%trackname%"},
    {"FileNameTemplateLb", "text", "Output file name template"},
    // Interface
    {"label", "text", "Font"},
    {"FontButtonsBt", "text", "B"},
    {"label_18", "text", "Input file table font"},
    {"TableFontBt", "text", "Table Font"},
    {"AutoTextSizeChk", "text", "Auto Text Size"},
    {"DefaultSkinBt", "text", "Default"},
    {"DefaultSkinBt", "toolTip", "Set default skin"},
    {"SkinLb", "text", "Skin"},
    {"SkinsCmb", "toolTip", "Available skins"},
    {"LangCmb", "toolTip", "Available interface languages (except log)"},
    {"LangLb", "text", "Interface language"},
    {"SaveLNormChk", "text", "Save level normalization state after restart"},
    {"ShowMessEndProcChk", "text", "Show message about processing end"},
    // Misc
    {"UnarchiverOpenBt", "text", "..."},
    {"label_31", "text", "Unarchiver"},
    {"label_32", "text", "Unarchiver parameters"},
    {"DirInstallCodecsBt", "text", "..."},
    {"label_33", "text", "Directory for codec instaling"},
    {"CacheDirBt", "text", "..."},
    {"CacheDirLb", "text", "Directory for temporary files"},
    {"CopyNonLatinFileChk", "text", "Copy DFF with non-Latin symbols in the path/name"},
    {"CopyNonLatinFileChk", "toolTip", "<html><head/><body><p>DFF files may contain non-Latin symbols in path and name. If this option is enabled, such files are copied before processing with renaming. Use for issues with input DFF files.</p></body></html>"},
    {"ProcessingPriorityCmb", "item:0", "Idle"},
    {"ProcessingPriorityCmb", "item:1", "Lowest"},
    {"ProcessingPriorityCmb", "item:2", "Low"},
    {"ProcessingPriorityCmb", "item:3", "Normal"},
    {"ProcessingPriorityCmb", "item:4", "High"},
    {"ProcessingPriorityCmb", "item:5", "Highest"},
    {"ProcessingPriorityCmb", "item:6", "Time Critical"},
    {"ProcessingPriorityCmb", "item:7", "As application"},
    {"ProcessingPriorityCmb", "toolTip", "Processing priority"},
    {"ProcessingPriorityLb", "text", "Processing priority"},
    {"CheckUpdPeriod_Cmb", "toolTip", "Period of update checking"},
    {"CheckUpd_Bt", "text", "Check now"},
    {"CheckUpdLb", "text", "Available Tarnwell's update checking "},
    {"CheckInfoChk", "text", "Read tips, advices and others into \"Your Info\" tab of Tarnwell"},
    {"DebugLogChk", "text", "Debug logging (if it is checked, slower overall software perfomance)"},
    {"RAMForCacheSlider", "toolTip", "<html><head/><body><p>Input files may contain metadata with album artwork. Set maximum RAM size for the artwork cache. Once the cache is exceeded, metadata is stored on disk.</p></body></html>"},
    {"RAMForCacheLb", "text", "0% [0 MB]"},
    {"label_7", "text", "Maximum artwork RAM cache"},
    {"PlayerExeCommonLb", "text", "Executable"},
    {"PlayerExeParamsCommonLb", "text", "Parameters"},
    {"PlayerExePathPCMBt", "text", "..."},
    {"PlayerPCMLb", "text", "Player PCM (WAV/FLAC/...)"},
    {"EditorExePathPCMBt", "text", "..."},
    {"EditorPCMLb", "text", "Editor PCM (WAV/FLAC/...)"},
    {"PlayerExePathDSDEd", "text", ""},
    {"PlayerExePathDSDBt", "text", "..."},
    {"PlayerExeParamsDSDEd", "text", ""},
    {"PlayerDSDLb", "text", "Player DSD (DSF/DFF/ISO) "},
    {"EditorExePathDSDEd", "text", ""},
    {"EditorExePathDSDBt", "text", "..."},
    {"EditorExeParamsDSDEd", "text", ""},
    {"EditorDSDLb", "text", "Editor DSD (DSF/DFF/ISO)"},
    {"CDDBFailPhrase2Ed", "toolTip", TW_CDDB_FAIL_TIP},
    {"CDDBFailMessLb", "toolTip", TW_CDDB_FAIL_TIP},
    {"ForceNoMarkersRF64Chk", "toolTip", TW_PLAYBACK_TIP},
    {"ForceNoId3Chk", "toolTip", TW_PLAYBACK_TIP},
    {"ID3PreDataChunkChk", "toolTip", TW_PLAYBACK_TIP},
    {"ForceNoAllChunksChk", "toolTip", TW_PLAYBACK_TIP},
    {"ISOTitleLb", "toolTip", ""},
    {"CDRipTitleLb", "toolTip", ""},
};

#undef TW_CDDB_FAIL_TIP
#undef TW_PLAYBACK_TIP

} // namespace

// Qt Test runs the private slots as tests and calls a slot whose name ends in _data first, to fill
// the table for the slot it is named after. Each test builds its own TForm, so texts cleared, tabs
// moved or sorting switched on in one test do not reach the next.
class TstSettingsFormTexts : public QObject
{
    Q_OBJECT

private slots:
    // The _data slots are found by name: renaming texts() without renaming texts_data() would
    // leave the test without its rows, and its QFETCH calls would find no data.
    void texts_data();
    void texts();
    void frameTitles_data();
    void frameTitles();
    void richDocuments_data();
    void richDocuments();
    void copyFilterTipAnchor();

    // From here on the tests are about retranslateUi() and translators, not about the bare source
    // texts. The first three call it a second time on a finished form, after putting the form into
    // a state it has to cope with.
    void sortedListsKeepOrder();
    void tabTitlesFollowPages();
    void hiddenWidgetsKeepTexts();
    void translation();
};

// Turns kTexts into one test row per entry, so one wrong caption fails its own row and the others
// still run. Adding an entry to the table is enough to have it tested.
void TstSettingsFormTexts::texts_data()
{
    // Columns have to be added before the first row. Their order is the order of the << values
    // below, and their names and types are what QFETCH in texts() asks for.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    // The tag is built from object and what, for example "CueEncodingCmb item:10", so a failing
    // row can be found in the table from the log alone.
    for (const TText& t : kTexts)
        QTest::addRow("%s %s", t.object, t.what)
            << QString::fromLatin1(t.object) << QString::fromLatin1(t.what) << QString::fromUtf8(t.text);
}

// Without a translation every text is the source text, character for
// character.
void TstSettingsFormTexts::texts()
{
    // QFETCH declares a local variable named after the column. Its type has to be the one given to
    // addColumn, otherwise the test aborts at this point.
    QFETCH(QString, object);
    QFETCH(QString, what);
    QFETCH(QString, text);
    // A new form for each row means the text read is the one the form has right after
    // construction.
    TForm form;
    // QCOMPARE on strings trims nothing and ignores no case, so a lost blank in "Selected channel
    // number only " fails the row.
    QCOMPARE(ReadText(&form.dialog, object, what), text);
}

// The labels hold markup, so their rows give the text a reader sees and frameTitles() parses the
// markup before comparing. The same two labels appear in kTexts as well, there for their empty
// tool tips.
void TstSettingsFormTexts::frameTitles_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("ISOTitleLb") << QStringLiteral("ISOTitleLb") << QStringLiteral("Extractor of 1-bit audio ISO");
    QTest::newRow("CDRipTitleLb") << QStringLiteral("CDRipTitleLb") << QStringLiteral("CD ripper");
}

// One paragraph, its whole text one span of weight 600.
void TstSettingsFormTexts::frameTitles()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    TForm form;
    // The QVERIFY that follows leaves the slot if the label was not found, so the pointer is not
    // used when null.
    auto* widget = FindAs<QLabel>(&form.dialog, label);
    QVERIFY(widget);
    // The opening tags are checked on the raw string, because QTextDocument rebuilds the markup
    // after parsing and a difference in the source would no longer be visible there.
    QVERIFY(widget->text().startsWith(QLatin1String("<html><head/><body><p>")));
    QTextDocument doc;
    doc.setHtml(widget->text());
    // An empty document has one block too, so this line rules out extra paragraphs and the
    // comparison of the plain text below rules out an empty title.
    QCOMPARE(doc.blockCount(), 1);
    QCOMPARE(doc.toPlainText(), text);
    // A fragment is a run of characters with one and the same format. If a part of the title lost
    // its bold span, that part would become a fragment of its own with the normal weight and fail
    // here. 600 is QFont::DemiBold on Qt 6's scale.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        QCOMPARE(it.fragment().charFormat().fontWeight(), 600);
}

// Each row describes a document as it looks after parsing. Three values switch checks off in
// richDocuments(): an empty bodyFamily skips the body tag, an empty textFamily skips the fonts of
// the pieces, and a negative margin skips the margins. The paragraphs are compared for every row.
void TstSettingsFormTexts::richDocuments_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("what");
    // An empty string stands for an empty paragraph, which counts as a paragraph of its own; a
    // "\n" inside a string is a line break within one paragraph.
    QTest::addColumn<QStringList>("paragraphs");  // lines of a paragraph joined by "\n"
    // The body's font as the source text names it; a text browser keeps only
    // what its pieces inherit of it (the size).
    QTest::addColumn<QString>("bodyFamily");
    // Compared together with bodyFamily, so it has no effect in rows where that family is empty,
    // as in the two text browser rows.
    QTest::addColumn<double>("bodySize");
    QTest::addColumn<QString>("textFamily");    // of every piece but those named below
    // Point size of every piece that is not blank, including the one piece whose family differs.
    // It is read only if textFamily is not empty.
    QTest::addColumn<double>("textSize");
    QTest::addColumn<int>("margin");             // top and bottom of every paragraph
    // Five paragraphs, the third of them empty: it is the blank paragraph between the "Enabled"
    // and "Disabled" parts.
    QTest::newRow("BWFRewriteChk")
        << QStringLiteral("BWFRewriteChk") << QStringLiteral("toolTip")
        << QStringList{"Enabled:", "Existing BWF data are rewrited. CodingHistory is changed.", "", "Disabled:",
                       "CodingHistory is changed."}
        << QStringLiteral(".AppleSystemUIFont") << 13.0 << QStringLiteral(".AppleSystemUIFont") << 13.0 << 0;
    // Three paragraphs. Neighbouring literals without a comma join, so the commas alone decide
    // where a paragraph ends. The third one starts with a line break, and the two blanks before
    // "Cleared" are part of the expected text.
    QTest::newRow("InputFormatTextBrowser")
        << QStringLiteral("InputFormatTextBrowser") << QStringLiteral("html")
        << QStringList{"%inputfile% - external converter software's input file\n"
                       "%outputfile% - Tarnwell's input file wav of %outputfile% generated by the converter\n"
                       "%outputfiledsf% - Tarnwell's input file dsf of %outputfile% generated by the converter\n"
                       "%outgroupdir% - Tarnwell's input file Directory of %outgroupdir% generated by the converter",
                       "%itisgroup% - dummy-indicator of group processing. For indicating to Drel about group "
                       "processing decoder, that don't use %outgroupdir%.  Cleared before launch decoder.",
                       "\n%mch% - ISO 1-bit audio multichannel/stereo key\n\nFor Windows version:\n"
                       "%vscsiid% - ID SCSI device\n%tracknum% - track number (1 for track01.cda)\n"
                       "%cwoutputfile% - output file into cygwin format\n\n"
                       "Warning: don't use semincolon in fields"}
        << QString() << 13.0 << QStringLiteral("MS Shell Dlg 2") << 13.0 << 12;
    // A single paragraph: the empty lines seen in it are doubled line breaks, not paragraphs.
    // Splitting it into several strings would make the comparison fail.
    QTest::newRow("OutputFormatTextBrowser")
        << QStringLiteral("OutputFormatTextBrowser") << QStringLiteral("html")
        << QStringList{"%inputfile% - is Tarnwell's output file\n%outputfile% - is external software's output file\n"
                       "Values of %inputfile% and %outputfile% generated by converter.\n\n"
                       "%srcode% code of sample rate\n%bdcode% code of bit depth\n\n"
                       "Warning: don't use semincolon in fields (example of wrong using: UnavailableCodecMess = "
                       "Download encoder from: a; b; c sites)"}
        << QString() << 13.0 << QStringLiteral("MS Shell Dlg 2") << 13.0 << 12;
    // The body names 8.25 points and the text itself 8, so the two sizes are checked separately:
    // the first against the body tag, the second against the parsed pieces.
    QTest::newRow("ShowMessEndProcChk")
        << QStringLiteral("ShowMessEndProcChk") << QStringLiteral("toolTip")
        << QStringList{"Show message about end processing of all source files"} << QStringLiteral("MS Shell Dlg 2")
        << 8.25 << QStringLiteral("MS Shell Dlg 2") << 8.0 << 0;
    // Paragraph texts alone are checked here. The second letter of the last paragraph is U+0445, a
    // Cyrillic letter that looks like a Latin x, so typing a normal x breaks the comparison. The
    // escape takes exactly four hex digits, which keeps the following "a" out of it.
    QTest::newRow("CopyAddFilesFilterEd")
        << QStringLiteral("CopyAddFilesFilterEd") << QStringLiteral("toolTip")
        << QStringList{"In the directory with the source files, additional files may be placed. Tarnwell can copy "
                       "it to the directory of the target files.",
                       "Filter for extensions of the additional files that will copied during conversion.",
                       "Separated by semicolon.", QString::fromUtf8("E\u0445amples: *.doc;*.txt;*.jpeg;*.jpg")}
        << QString() << 0.0 << QString() << 0.0 << -1;
}

// The documents with a style block of their own, as a reader sees them:
// their paragraphs and lines, fonts and margins.
void TstSettingsFormTexts::richDocuments()
{
    QFETCH(QString, object);
    QFETCH(QString, what);
    QFETCH(QStringList, paragraphs);
    QFETCH(QString, bodyFamily);
    QFETCH(double, bodySize);
    QFETCH(QString, textFamily);
    QFETCH(double, textSize);
    QFETCH(int, margin);
    TForm form;
    // A wrong object name stops the row at the QVERIFY below, before the property is read through
    // the pointer.
    QObject* target = Find(&form.dialog, object);
    QVERIFY(target);
    QString html = target->property(what.toLatin1().constData()).toString();
    // For a text browser the markup is taken from its document, so it is what Qt writes after
    // parsing the source. For the tool tips it stays the string that was set.
    if (auto* browser = qobject_cast<QTextBrowser*>(target))
        html = browser->document()->toHtml();
    // Qt uses this same guess to decide whether a tool tip is drawn as rich text. If it said no,
    // the user would see the tags themselves.
    QVERIFY(Qt::mightBeRichText(html));
    // The body font is read from the raw markup with a regular expression. For a body style of
    // font-family:'MS Shell Dlg 2'; font-size:8.25pt; the first group captures the family without
    // its quotes and the second captures "8.25", which becomes the double 8.25.
    if (!bodyFamily.isEmpty()) {
        static const QRegularExpression body(QStringLiteral(R"(<body style="\s*font-family:'([^']*)'; font-size:([0-9.]+)pt;)"));
        const QRegularExpressionMatch match = body.match(html);
        // On failure the first 400 characters of the markup are printed, enough to see the body
        // tag that did not match.
        QVERIFY2(match.hasMatch(), qPrintable(html.left(400)));
        QCOMPARE(match.captured(1), bodyFamily);
        QCOMPARE(match.captured(2).toDouble(), bodySize);
    }
    // The markup is parsed into a separate document, so tool tips and browser contents go through
    // the same checks below.
    QTextDocument doc;
    doc.setHtml(html);
    // Collects every paragraph and is compared as a whole after the loop, so a missing, extra or
    // swapped paragraph is noticed as well as a changed one.
    QStringList shown;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Qt stores a <br> as the character U+2028 inside the block, not as a new block. Replacing
        // it by "\n" lets the expected strings be written with ordinary line breaks.
        shown << block.text().replace(QChar::LineSeparator, QLatin1Char('\n'));
        // Runs for each paragraph, empty ones included. A margin of 0 is a real expectation; the
        // check is skipped for -1.
        if (margin >= 0) {
            QCOMPARE(block.blockFormat().topMargin(), double(margin));
            QCOMPARE(block.blockFormat().bottomMargin(), double(margin));
        }
        // The paragraph's text has been added to the list already, so skipping the fonts does not
        // drop it from the final comparison.
        if (textFamily.isEmpty())
            continue;
        // Walks the pieces of the paragraph, one for each run of equal formatting.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // fontFamilies() wraps a list in a QVariant. value(0) takes the first family and gives
            // an empty string if the list is empty, so a piece without a family fails the
            // comparison instead of reading past the end.
            const QString family = format.fontFamilies().toStringList().value(0);
            // The piece is matched with its trailing blank and as a whole: if "%mch% " merged with
            // its neighbours, it would fall to the other branch and be held to textFamily. Pieces
            // made up of blanks or line breaks have nothing visible to show a font and are left
            // out.
            if (it.fragment().text() == QLatin1String("%mch% "))
                QCOMPARE(family, QStringLiteral(".Helvetica Neue DeskInterface"));
            else if (!it.fragment().text().trimmed().isEmpty())
                QCOMPARE(family, textFamily);
            // This condition holds for "%mch% " too, so that piece may differ in family but not in
            // size.
            if (!it.fragment().text().trimmed().isEmpty())
                QCOMPARE(format.fontPointSize(), textSize);
        }
    }
    // Comes after the loop, so if both a font and a text are wrong, the font is what the row
    // reports.
    QCOMPARE(shown, paragraphs);
}

// "Separated by " and "semicolon." have an empty anchor element between them.
void TstSettingsFormTexts::copyFilterTipAnchor()
{
    TForm form;
    // Works on the raw string because an empty anchor has no text and leaves no trace in the
    // paragraphs that richDocuments() compares.
    const QString tip = form.ui.CopyAddFilesFilterEd->toolTip();
    QVERIFY(tip.startsWith(QLatin1String("<html><head/><body><p>")));
    // Accepts both spellings of an empty element, with or without attributes: <a name="x"/> as
    // well as <a name="x"></a>. Any text inside the anchor, or a blank between it and "semicolon",
    // makes the match fail.
    static const QRegularExpression anchor(QStringLiteral(R"(<p>Separated by <a( [^>]*)?(/>|></a>)semicolon\.</p>)"));
    QVERIFY2(anchor.match(tip).hasMatch(), qPrintable(tip));
}

// A list whose sorting is on when the texts are set keeps its index order
// and has sorting on again.
void TstSettingsFormTexts::sortedListsKeepOrder()
{
    TForm form;
    // Each list comes with its texts in index order, which differs from the order of sorted
    // strings: "176400 Hz" would sort before "44100 Hz", and "32 bit float" before "64 bit". An
    // order disturbed by sorting therefore shows up in the comparison.
    const QList<QPair<QListWidget*, QStringList>> lists = {
        {form.ui.OutExtSampleRateLst, {"44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "176400 Hz", "192000 Hz"}},
        {form.ui.OutExtSampleRateCodeLst, {"44", "48", "88", "96", "176", "192"}},
        {form.ui.OutExtBitDepthLst, {"16 bit", "24 bit", "32 bit", "64 bit", "32 bit float", "64 bit float"}},
        {form.ui.OutExtBitDepthCodeLst, {"16", "24", "32", "64", "32f", "64f"}},
    };
    // Switched on for all four lists before the single retranslateUi() call, so that the call
    // meets every one of them with sorting active.
    for (const auto& entry : lists)
        entry.first->setSortingEnabled(true);
    form.ui.retranslateUi(&form.dialog);
    // Reads the items back by index. Order and sorting flag are checked separately, because a run
    // that turned sorting off for good would still leave the order right.
    for (const auto& entry : lists) {
        QStringList shown;
        for (int i = 0; i < entry.first->count(); ++i)
            shown << entry.first->item(i)->text();
        QCOMPARE(shown, entry.second);
        QVERIFY(entry.first->isSortingEnabled());
    }
    // Sorting stays off where it was off.
    TForm plain;
    // A second form is needed because the lists of the first one had sorting switched on above.
    plain.ui.retranslateUi(&plain.dialog);
    QVERIFY(!plain.ui.OutExtBitDepthLst->isSortingEnabled());
}

// Each title is set on the tab that holds its page, wherever the tab is.
void TstSettingsFormTexts::tabTitlesFollowPages()
{
    TForm form;
    QTabWidget* tabs = form.ui.tabWidget;
    // Numbering the pages 0 to 7 by their first position, the three moves give 1 2 3 4 5 6 7 0,
    // then 1 2 4 5 3 6 7 0, then 1 6 2 4 5 3 7 0. All pages but number 2 end up at another index,
    // so titles set by a fixed index would land on the wrong tabs.
    tabs->tabBar()->moveTab(0, 7);
    tabs->tabBar()->moveTab(2, 4);
    tabs->tabBar()->moveTab(5, 1);
    // Confirms that the moves took effect and that the first page is now last; the second and
    // third move touch indexes 1 to 5 and leave index 7 alone.
    QCOMPARE(tabs->indexOf(form.ui.tab), 7);
    // A moved tab takes its title along, so without this step the old titles would satisfy the
    // check even if retranslateUi() set none.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, QStringLiteral("?"));
    form.ui.retranslateUi(&form.dialog);
    const QList<QPair<QWidget*, QString>> titles = {
        {form.ui.tab, "General"},         {form.ui.tab_2, "BWF"},  {form.ui.InputFormatsTab, "Input Formats"},
        {form.ui.tab_4, "CD Ripper/ISO"}, {form.ui.tab_3, "Output Formats"},
        {form.ui.tab_7, "Metadata"},      {form.ui.tab_5, "Interface"}, {form.ui.tab_6, "Misc"},
    };
    // The index is looked up anew from the page for each title, so this check does not depend on
    // the order the moves produced.
    for (const auto& title : titles)
        QCOMPARE(tabs->tabText(tabs->indexOf(title.first)), title.second);
}

// Widgets the dialog hides or disables get their texts from the
// translation run all the same, and show them when shown again.
void TstSettingsFormTexts::hiddenWidgetsKeepTexts()
{
    TForm form;
    // Pairs of object name and property. Each object may appear once, because the saved texts are
    // keyed by the object name alone and a second entry would overwrite the first.
    const QList<QPair<const char*, const char*>> hidden = {
        {"CDDBNumTryingLb", "text"},        {"CDDBFailMessLb", "toolTip"}, {"CDDBReadingParamsLb", "text"},
        {"CDDBFailPhrase1Ed", "toolTip"},   {"ISO_IPChk", "text"},         {"ISO_IPPortDivLb", "text"},
        {"ISO_IPEd", "inputMask"},          {"ISO_IPPortEd", "inputMask"}, {"AutoTextSizeChk", "text"},
        {"DefaultSkinBt", "toolTip"},       {"CopyNonLatinFileChk", "text"}, {"BWFEnabledChk", "text"},
        {"BWFUMIDEd", "inputMask"},         {"ShowMessEndProcChk", "text"},
    };
    QHash<QString, QString> before;
    for (const auto& h : hidden) {
        auto* widget = FindAs<QWidget>(&form.dialog, QString::fromLatin1(h.first));
        QVERIFY(widget);
        // Saved before the property is cleared below, so the comparison is against the form's own
        // text and this test needs no copy of the captions.
        before.insert(QString::fromLatin1(h.first), widget->property(h.second).toString());
        widget->hide();
        widget->setEnabled(false);
        // Clearing the property is what gives the test its meaning: a text found later must have
        // been set by retranslateUi() and cannot be a leftover.
        widget->setProperty(h.second, QString());
    }
    // Runs once, after all the widgets in the list have been hidden, disabled and cleared.
    form.ui.retranslateUi(&form.dialog);
    for (const auto& h : hidden) {
        auto* widget = FindAs<QWidget>(&form.dialog, QString::fromLatin1(h.first));
        // If the saved text were empty, the cleared property would equal it and the next line
        // would pass without proving anything.
        QVERIFY(!before.value(QString::fromLatin1(h.first)).isEmpty());
        QCOMPARE(widget->property(h.second).toString(), before.value(QString::fromLatin1(h.first)));
        // The text is compared a second time after the widget is shown and enabled again, so a
        // change tied to either of these states would be caught.
        widget->show();
        widget->setEnabled(true);
        QCOMPARE(widget->property(h.second).toString(), before.value(QString::fromLatin1(h.first)));
    }
}

// A translation reaches the texts through the form's context; keys match
// exactly, so a source text that lacks the trailing blank finds nothing.
void TstSettingsFormTexts::translation()
{
    QTranslator translator;
    // load() returns false if the resource is missing from the test binary; the test then stops
    // here and not at a puzzling English text further down.
    QVERIFY(translator.load(QStringLiteral(":/translations/settings_form_test_de.qm")));
    // Has to come before the form is built, because the form looks its texts up while it is being
    // constructed.
    QCoreApplication::installTranslator(&translator);
    TForm form;
    // Removed before the first comparison: QCOMPARE leaves the function when it fails, and a
    // translator still installed at that point could affect what follows. The widgets keep the
    // texts they were given during construction.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(form.ui.DCSmoothChk->text(), QStringLiteral("Gleichanteil glätten"));
    // Tab titles are set through the tab widget and not as a property of the page, so one of them
    // is checked as well as a plain caption.
    QCOMPARE(form.ui.tabWidget->tabText(form.ui.tabWidget->indexOf(form.ui.tab_6)), QStringLiteral("Sonstiges"));
    // Expected in English: a lookup without a match returns the source text, here with its
    // trailing blank intact.
    QCOMPARE(form.ui.ISO1bitOnlySelectedChNumChk->text(), QStringLiteral("Selected channel number only "));
    QCOMPARE(form.ui.DCSmoothBegFirstTrackChk->text(), QStringLiteral("Smooth DC begin first track"));
    // The main window's context does not reach this form.
    QCOMPARE(form.ui.InExtDelBt->text(), QStringLiteral("Del"));
}

// The test class with Q_OBJECT is defined in a .cpp file, so the .moc include below is required
// and has to follow the class. Without it the class's meta-object would be undefined at link time.
TARNWELL_GUI_TEST_MAIN(TstSettingsFormTexts)
#include "tst_settings_form_texts.moc"
