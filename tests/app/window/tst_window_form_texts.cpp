// The main window form's texts: every caption, tool tip, title, header, item
// and shortcut text as the design gives it, and what a second translation
// run resets and keeps.

#include "formtesthelpers.h"
#include "guitest.h"
#include "formtree.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTranslator>

#include <memory>

using FormTest::Anchors;
using FormTest::Find;
using FormTest::FindAs;
using FormTest::TAnchor;
using FormTest::TForm;

using FormTree::kGuides;
using FormTree::TGuide;

namespace {

// Reads one text of the form. `what` is a widget property ("text",
// "toolTip", "currentText"), "tab" for the title of a page, "header:N" for a
// table's column header, "item:N" for a combo box item, or "shortcut" for a
// button's key sequence in its portable text form.
QString ReadText(QMainWindow* window, const QString& object, const QString& what)
{
    // A failed lookup comes back as a bracketed marker instead of a null pointer, so the comparing
    // test fails with a readable difference. The other markers below work the same way and cannot
    // be mistaken for an empty text, which is a valid expected value in many rows.
    QObject* target = Find(window, object);
    if (!target)
        return QStringLiteral("<missing>");
    // The title belongs to the tab widget, not to the page, so each tab widget of the window is
    // asked for the page. indexOf gives -1 where the page is not held, and the search goes on to
    // the next one.
    if (what == QLatin1String("tab")) {
        auto* page = qobject_cast<QWidget*>(target);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            const int index = tabs->indexOf(page);
            if (index >= 0)
                return tabs->tabText(index);
        }
        return QStringLiteral("<no tab>");
    }
    // The column number starts after the seven characters of "header:", so "header:5" reads column
    // 5. The object must be a table widget, as its item is read directly from the cast result.
    if (what.startsWith(QLatin1String("header:"))) {
        QTableWidgetItem* item = qobject_cast<QTableWidget*>(target)->horizontalHeaderItem(what.mid(7).toInt());
        return item ? item->text() : QStringLiteral("<no header>");
    }
    if (what.startsWith(QLatin1String("item:"))) {
        auto* combo = qobject_cast<QComboBox*>(target);
        // "item:" has five characters, so "item:20" gives index 20. Qt returns an empty string for
        // an index past the end, hence the check against the count: a missing item must not look
        // like an item with an empty text.
        const int index = what.mid(5).toInt();
        return index < combo->count() ? combo->itemText(index) : QStringLiteral("<no item>");
    }
    // The portable form spells a key sequence the same on every platform and in every language, so
    // the expected strings can be plain literals such as "Meta+Shift+O".
    if (what == QLatin1String("shortcut"))
        return qobject_cast<QAbstractButton*>(target)->shortcut().toString(QKeySequence::PortableText);
    // Everything else is read by name through Qt's property system. An unknown name gives an
    // invalid variant, so a misspelt property fails the row even when the expected text is empty.
    const QVariant value = target->property(what.toLatin1().constData());
    return value.isValid() ? value.toString() : QStringLiteral("<no property>");
}

// The position in this list is the item index in both picture type combo boxes, so the order
// matters as much as the words: entry 3, "Cover (front)", is expected as "item:3". The 21 entries
// also match the count that secondRunKeepsIndexes checks.
const QStringList kPictureTypes = {
    "Other", "32x32 pixels icon (PNG)", "Other icon", "Cover (front)", "Cover (back)", "Leaflet page",
    "Label side of CD", "Lead artist", "Artist/performer", "Conductor", "Band/Orchestra", "Composer",
    "Lyricist", "Recording Location", "During recording", "During performance", "Movie/video screen capture",
    "A bright coloured fish", "Illustration", "Band/artist logotype", "Publisher/Studio logotype"};

// One expected text: the object name, the kind of text in the notation of ReadText, and the exact
// stored string.
struct TText
{
    // Points to a string literal, which lives as long as the program, so copies of the struct can
    // share it. It is also passed as it is to the "%s" of the row name.
    const char* object;
    QString what;
    QString text;
};

// The design's texts, area by area. Guide labels and the two rich folder tool
// tips have tests of their own.
QList<TText> DesignTexts()
{
    // Each row serves two tests: texts() compares it, and unlistedTextsEmpty() leaves it out of
    // its check for empty texts. Rows with an empty text therefore still count as listed. Strings
    // are the raw stored ones, so entities such as &lt; and trailing line feeds must stand here
    // exactly as the widget holds them.
    QList<TText> t = {
        {"label_dof", "text", "Directory of output files"},
        {"DestDirEd", "toolTip", "Directory of output files. Full path or path relative to the source file path"},
        {"DestDirEd", "text", "ConvertResult"},
        {"DestDirBt", "toolTip", "Open directory where output files are located"},
        {"DestDirBt", "text", "..."},
        {"DestDirBt", "shortcut", "Meta+D"},
        {"SaveNameDirBt", "text", ""},

        {"SourceFilesTab", "tab", "Source Files"},
        {"LogTab", "tab", "Log"},
        {"ParametersTab", "tab", "Parameters"},
        {"LevelsTableTab", "tab", "Levels"},
        {"InfoTab", "tab", "Your Info"},
        {"InFilesList", "header:0", "File Name"},

        {"ErrorTable", "header:0", "File"},
        {"ErrorTable", "header:1", "PreEmphasis"},
        {"ErrorTable", "header:2", "Error type"},
        {"ErrorTable", "header:3", "Errors fatal"},
        {"ErrorTable", "header:4", "Probably recovered"},
        {"ErrorTable", "header:5", "Additional info"},
        {"ErrorLedLb", "text", ""},
        {"PreEmphasisLedLb", "text", ""},
        {"SaveLogBt", "text", "Save Log..."},
        {"ClearLogBt", "text", "Clear Log Files"},
        {"RippingErrorsBt", "toolTip", "Show ripping error report of the selected track"},
        {"RippingErrorsBt", "text", "Ripping Errors"},

        {"VolumeLb", "text", "Output file volume, dB"},
        {"VolumeSlider", "toolTip", "Increase/decrease volume of target file"},
        {"ResetVolumeBt", "text", "Reset"},
        {"ChInvChk", "text", "Phase inversion"},
        {"GaplessAlbChk", "text", "True Gapless Mode"},
        {"MergeOutputLb", "text", "Output file merging"},

        {"VolumeLb5", "text", "Output file volume, dB"},
        {"LevAdjLb", "text", "Level adjustment"},
        {"LevAdjMethodCmb", "toolTip",
         "<html><head/><body><p>Automatically or manually adjust/measure level of output signal</p></body></html>"},
        {"LevAdjDomainCmb", "toolTip",
         "<html><head/><body><p>How to adjust signal level for several files</p></body></html>"},
        {"NormNoOverloadChk", "toolTip", "Checked - If overload, correct target level to avoid overload\n"},
        {"NormNoOverloadChk", "text", "No overload"},
        {"CorrPeakNoOverloadChk", "toolTip",
         "Checked - correct peak always;\nUnchecked - normalize level, if peak above target level only\n"},
        {"CorrPeakNoOverloadChk", "text", "Correct always"},
        {"VolumeSlider5", "toolTip", "Increase/decrease volume of target file"},
        {"ResetVolumeBt5", "text", "Reset"},
        {"label_totalpeak", "text", "Total peak, dB"},
        {"TotalPeakLb", "text", "0.0"},
        {"label_albumpeak", "text", "Dir/ISO peak, dB"},
        {"AlbumPeakLb", "text", "0.0"},

        {"ControlTab", "tab", "Control"},
        {"MetaEdTab", "tab", "Metatag Editor"},
        {"AlbumArtTab", "tab", "Album Art"},
        {"StatisticsTab", "tab", "Statistics"},

        {"OpenSourFileBt", "toolTip", "Clear source files list and open new files"},
        {"OpenSourFileBt", "text", "Open files"},
        {"AddSourFileBt", "toolTip", "Add source file(s) for conversion"},
        {"AddSourFileBt", "text", ""},
        {"AddSourFileBt", "shortcut", "Meta+Shift+O"},
        {"DelSourFileBt", "toolTip", "Delete selected source file(s) from list"},
        {"DelSourFileBt", "text", ""},
        {"DelSourFileBt", "shortcut", "Del"},
        {"ClearSourFileBt", "toolTip", "Delete all source file(s) from list"},
        {"ClearSourFileBt", "text", "Clear"},
        {"ClearSourFileBt", "shortcut", "Meta+Del"},
        {"OpenSourFileDirBt", "toolTip", "Clear source file list and open all files from directory"},
        {"OpenSourFileDirBt", "text", "Open dir"},
        {"AddSourFileDirBt", "toolTip", "Add source files from directory for conversion"},
        {"AddSourFileDirBt", "text", ""},
        {"AddSourFileDirBt", "shortcut", "Meta+Shift+F"},
        {"AddSubDir_Lb", "text", ""},
        {"AndSubDirBt", "toolTip", "Include subdirectories"},
        {"AndSubDirBt", "text", "Subdir"},

        {"label_fmt", "text", "Format"},
        {"Dither_Lb", "text", ""},
        {"DitherBt", "toolTip", "Dithering for improving sound transparency"},
        {"DitherBt", "text", "Dither"},
        {"OutBitCmb", "item:0", "16 bit"},
        {"OutBitCmb", "item:1", "24 bit"},
        {"OutBitCmb", "item:2", "32 bit float"},
        {"OutBitCmb", "item:3", "64 bit float"},
        {"OutBitCmb", "toolTip", "Bit depth of output files &lt;F5, F6&gt;"},
        {"FreqDiskrCmb", "item:0", "44100 Hz"},
        {"FreqDiskrCmb", "item:1", "48000 Hz"},
        {"FreqDiskrCmb", "item:2", "88200 Hz"},
        {"FreqDiskrCmb", "item:3", "96000 Hz"},
        {"FreqDiskrCmb", "item:4", "176400 Hz"},
        {"FreqDiskrCmb", "item:5", "192000 Hz"},
        {"FreqDiskrCmb", "toolTip", "Sample rate of output files &lt;F7, F8&gt;"},
        {"OutFormatCmb", "toolTip", "Format of output files &lt;F3, F4&gt;"},
        {"OutFormatCmb", "item:0", "WAV"},
        {"OutFormatCmb", "item:1", "FLAC"},
        {"OutFormatCmb", "item:2", "AIFF"},
        {"label_bd", "text", "Bit depth"},
        {"label_sr", "text", "Sampling rate"},
        {"label_out", "text", "Output"},

        {"progressAllBar", "toolTip", "Total progress"},
        {"ProgressDescLb", "text", "<html><head/><body><p>Conversion started</p></body></html>"},
        {"ProgressTimeLb", "text", "00:00:00"},
        {"ProgressDescCloseBt", "text", "Close"},
        {"ProcessPriorCmb", "item:0", "Idle priority"},
        {"ProcessPriorCmb", "item:1", "Lowest priority"},
        {"ProcessPriorCmb", "item:2", "Low priority"},
        {"ProcessPriorCmb", "item:3", "Normal priority"},
        {"ProcessPriorCmb", "item:4", "High priority"},
        {"ProcessPriorCmb", "item:5", "Highest priority"},
        {"ProcessPriorCmb", "item:6", "Time critical priority"},
        {"ProcessPriorCmb", "item:7", "As application priority"},
        {"PauseBt", "toolTip", "Start/Stop conversion"},
        {"PauseBt", "text", "Pause"},
        {"StartBt", "toolTip", "Start/Stop conversion"},
        {"StartBt", "text", "Start"},
        {"PresetFav0_Bt", "text", "..."},
        {"PresetFav1_Bt", "text", "..."},
        {"PresetFav2_Bt", "text", "..."},
        {"PresetFav3_Bt", "text", "..."},
        {"PresetMenuBt", "toolTip", "Preset menu"},
        {"PresetMenuBt", "text", "..."},
        {"ToolsBt", "toolTip", "Additional Tools"},
        {"ToolsBt", "text", "Tools"},
        {"SettingsBt", "toolTip", "Tarnwell's settings"},
        {"SettingsBt", "text", "Settings"},
        {"AboutBt", "toolTip", "About this software"},
        {"AboutBt", "text", "About"},
        {"HelpButton", "toolTip", "Click for help"},
        {"HelpButton", "text", "Help"},

        {"MtEdFileNameLb", "text", "File name"},
        {"MtEdTrackLb", "text", "Track name"},
        {"MtEdArtistLb", "text", "Artist"},
        {"MtEdAlbumArtistLb", "text", "Album artist"},
        {"MtEdAlbumLb", "text", "Album / Year"},
        {"MtEdFileNameCmb", "currentText", ""},
        {"MtEdTrackCmb", "currentText", ""},
        {"MtEdArtistCmb", "currentText", ""},
        {"MtEdAlbumArtistCmb", "currentText", ""},
        {"MtEdAlbumCmb", "currentText", ""},
        {"MtEdYearCmb", "currentText", ""},
        {"MtEdPictureLb", "text", "Drop Picture Here"},
        {"MtEdPicOpenBt", "text", "Load..."},
        {"MtEdPicExportBt", "text", "Export..."},
        {"SearchSongInfoBt", "text", "Search info"},
        {"MtEdTrackNumLb", "text", "Track"},
        {"MtEdTrackCntLb", "text", "/"},
        {"MtEdDiskNumLb", "text", "Disk"},
        {"MtEdDiskCntLb", "text", "/"},
        {"MtEdGenreLb", "text", "Genre"},
        {"MtEdGenreCmb", "currentText", ""},
        {"MtEdComposerLb", "text", "Composer"},
        {"MtEdComposerCmb", "currentText", ""},
        {"MtEdCancelAllBt", "text", "Cancel all"},
        {"MtEdCancelBt", "text", "Cancel"},
        {"MtEdSaveBt", "text", "Save"},
        {"MtEdSaveAllBt", "text", "Save All"},

        {"AlbumArtLb", "text", "Drop picture here"},
        {"AlbumArtPicOpenBt", "text", "Load..."},

        {"label_DirStat", "text", "Directory"},
        {"DirStatValueLb", "text", "-"},
        {"label_ISOStat", "text", "File ISO"},
        {"ISOStatValueLb", "text", "-"},
        {"label_FileNameStat", "text", "File name"},
        {"FileNameStatLb", "text", "-"},
        {"label_filelevhist", "text", "File levels histogram"},
        {"label_alblevhist", "text", "Album levels histogram"},
        {"label_totallevhist", "text", "Total levels histogram"},
    };
    // Both picture type boxes share one list, which adds 2 x 21 = 42 rows, from "item:0" to
    // "item:20" for each box.
    for (const char* combo : {"MtEdPicTypeCmb", "AlbumArtPicTypeCmb"}) {
        for (int i = 0; i < kPictureTypes.size(); ++i)
            t.append({combo, QStringLiteral("item:%1").arg(i), kPictureTypes[i]});
    }
    return t;
}

} // namespace

// Checks a fresh form against the table in DesignTexts, then changes the form and runs
// retranslateUi again to see what is overwritten and what survives. The data functions supply rows
// for the test of the same name, and Qt Test calls each test once for every row.
class TstWindowFormTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every row of every test, not just once per test
    // function. Tests may therefore move tabs or edit values freely without affecting the next
    // one.
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void unlistedTextsEmpty();
    void guideLabels_data();
    void guideLabels();
    void functionKeyToolTips_data();
    void functionKeyToolTips();
    void folderToolTips_data();
    void folderToolTips();

    void titlesFollowPages();
    void secondRunResetsValues();
    void secondRunKeepsIndexes();
    void translationReplacesTexts();

private:
    // Holds the window and its ui object for the running test; set by init and empty again after
    // cleanup.
    std::unique_ptr<TForm> mForm;
};

void TstWindowFormTexts::init()
{
    mForm = std::make_unique<TForm>();
}

// Also runs after a failed check, because the comparison macros only return from the test
// function. The form is thus gone before init builds the next one.
void TstWindowFormTexts::cleanup()
{
    mForm.reset();
}

void TstWindowFormTexts::texts_data()
{
    // The column names must match the names fetched in texts(), and each row must stream its
    // values in this same order.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // The row name joins object and kind, such as "DestDirBt shortcut", so a failure names the
    // widget at once. The pair must stay unique within the table for that to hold.
    for (const TText& t : DesignTexts())
        QTest::addRow("%s %s", t.object, qPrintable(t.what)) << QString::fromLatin1(t.object) << t.what << t.text;
}

void TstWindowFormTexts::texts()
{
    QFETCH(QString, object);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    QCOMPARE(ReadText(&mForm->window, object, what), expected);
}

// Captions, tool tips, status tips and "What's this" texts that the design
// does not list stay empty; shortcuts are only on the four listed buttons.
void TstWindowFormTexts::unlistedTextsEmpty()
{
    // The keys have the form "object what", for example "DestDirEd toolTip". The lookups below
    // build theirs the same way, with one space between, and a different spelling would make
    // listed texts count as unlisted.
    QSet<QString> listed;
    for (const TText& t : DesignTexts())
        listed.insert(QString::fromLatin1(t.object) + QLatin1Char(' ') + t.what);
    // Only the text of a guide label is exempt, as guideLabels checks it; the label's tool tip,
    // status tip and "What's this" text must still be empty.
    for (const TGuide& g : kGuides)
        listed.insert(QString::fromLatin1(g.label) + QLatin1String(" text"));
    // These two are compared by folderToolTips, line by line with their formats.
    listed.insert(QStringLiteral("SaveStructDirBt toolTip"));
    listed.insert(QStringLiteral("SaveNameDirBt toolTip"));

    int checked = 0;
    for (const FormTree::TMember& m : FormTree::kMembers) {
        // Members that are not widgets, and names not found under the window, give null here and
        // are skipped. The count at the end keeps that from hiding a form in which hardly anything
        // was found.
        auto* widget = qobject_cast<QWidget*>(mForm->window.findChild<QObject*>(QString::fromLatin1(m.name)));
        if (!widget)
            continue;
        const QString name = widget->objectName();
        QStringList properties = {"toolTip", "statusTip", "whatsThis"};
        // The text property is asked only of these classes. For a widget without it the property
        // would be invalid, read as an empty string and pass without having tested anything.
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget))
            properties << "text";
        for (const QString& property : properties) {
            if (listed.contains(name + QLatin1Char(' ') + property))
                continue;
            QVERIFY2(widget->property(property.toLatin1().constData()).toString().isEmpty(),
                     qPrintable(name + QLatin1Char(' ') + property));
            ++checked;
        }
        // An ampersand in a button's caption also creates a shortcut in Qt, so this catches an
        // unintended mnemonic as well as a key sequence set directly.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!listed.contains(name + QLatin1String(" shortcut")))
                QVERIFY2(button->shortcut().isEmpty(), qPrintable(name));
        }
    }
    // Guards against passing with nothing tested: if the lookups stopped finding widgets, the loop
    // would finish without a failure. Only the property checks are counted, not the shortcut
    // checks.
    QVERIFY(checked > 400);
}

void TstWindowFormTexts::guideLabels_data()
{
    // The rows come from a shared helper and must provide the columns label, caption and path that
    // guideLabels fetches.
    FormTest::AddGuideRows();
}

// Untouched by the guide host, each guide label holds a paragraph with one
// link to its page path, underlined in #0000ff, and opens links itself.
void TstWindowFormTexts::guideLabels()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, path);
    auto* widget = FindAs<QLabel>(&mForm->window, label);
    QVERIFY(widget);
    QVERIFY(widget->openExternalLinks());
    QVERIFY(Qt::mightBeRichText(widget->text()));
    const QList<TAnchor> anchors = Anchors(widget->text());
    // Has to come before the accesses to anchors[0], since a failed comparison leaves the function
    // and so keeps an empty list from being indexed.
    QCOMPARE(anchors.size(), 1);
    QCOMPARE(anchors[0].href, path);
    QCOMPARE(anchors[0].text, caption);
    QVERIFY(anchors[0].underlined);
    QCOMPARE(anchors[0].colour, QColor(0x00, 0x00, 0xff));
    // Parsing the whole text shows that nothing stands outside the link: there is a single
    // paragraph, and its plain text equals the caption that the anchor already matched.
    QTextDocument doc;
    doc.setHtml(widget->text());
    QCOMPARE(doc.blockCount(), 1);
    QCOMPARE(doc.toPlainText(), caption);
}

void TstWindowFormTexts::functionKeyToolTips_data()
{
    // The column holds the text as the user sees it, with real angle brackets, while DesignTexts
    // holds the same three tips with entities.
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("shown");
    QTest::newRow("OutFormatCmb") << QStringLiteral("OutFormatCmb") << QStringLiteral("Format of output files <F3, F4>");
    QTest::newRow("OutBitCmb") << QStringLiteral("OutBitCmb") << QStringLiteral("Bit depth of output files <F5, F6>");
    QTest::newRow("FreqDiskrCmb") << QStringLiteral("FreqDiskrCmb")
                                  << QStringLiteral("Sample rate of output files <F7, F8>");
}

// The tool tips store the brackets as entities; a tool tip shows such text as
// rich text, so the function keys appear in angle brackets.
void TstWindowFormTexts::functionKeyToolTips()
{
    QFETCH(QString, combo);
    QFETCH(QString, shown);
    const QString tip = FindAs<QWidget>(&mForm->window, combo)->toolTip();
    // The tips contain no tags; the &lt; entity is what makes Qt take them for rich text. Without
    // that, the user would see the entity itself instead of a bracket.
    QVERIFY(Qt::mightBeRichText(tip));
    // Parsing the tip as HTML turns "&lt;F3, F4&gt;" into "<F3, F4>", which is what the row
    // expects.
    QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(), shown);
}

void TstWindowFormTexts::folderToolTips_data()
{
    // Both rows must keep the same seven-line layout, because folderToolTips goes by line number:
    // 0 is the heading, 2 the source path, 3 and 5 the switch lines, and 1, 4 and 6 the lines with
    // the output folder or a target.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("SaveStructDirBt") << QStringLiteral("SaveStructDirBt")
                                     << QStringList{"Full Structure",
                                                    "Directory output files:  <root>/Dest",
                                                    "source: <root>/Bach/Inven/intro.wav",
                                                    "struct ON",
                                                    "target: <root>/Dest/Bach/Inven/intro.wav",
                                                    "struct OFF",
                                                    "target: <root>/Dest/intro.wav"};
    QTest::newRow("SaveNameDirBt") << QStringLiteral("SaveNameDirBt")
                                   << QStringList{"Last Directory",
                                                  "Directory output files:  <root>/Dest",
                                                  "source: <root>/Adagio/intro.wav",
                                                  "name ON",
                                                  "target: <root>/Dest/Adagio/intro.wav",
                                                  "name OFF",
                                                  "target: <root>/Dest/intro.wav"};
}

// HTML in 13 pt; an 18 pt bold heading, then 14 pt lines; <root> bold, and
// green where it stands in the output folder and the targets; the switch
// lines bold; the brackets stored as entities.
void TstWindowFormTexts::folderToolTips()
{
    QFETCH(QString, button);
    QFETCH(QStringList, lines);
    const QString tip = FindAs<QWidget>(&mForm->window, button)->toolTip();
    QVERIFY(Qt::mightBeRichText(tip));
    // A raw <root> would be read as an unknown tag and vanish from the displayed text, so the
    // brackets have to be stored as entities.
    QVERIFY(tip.contains(QLatin1String("&lt;root&gt;")));
    QVERIFY(!tip.contains(QLatin1String("<root>")));
    QTextDocument doc;
    doc.setHtml(tip);
    QCOMPARE(doc.toPlainText().split(QLatin1Char('\n')), lines);

    const QColor green(0x00, 0xaa, 0x00);
    int line = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next(), ++line) {
        // This is the format of the block itself, which carries the base size of the HTML. The
        // visible text has its own sizes in the fragments below, 18 or 14 points.
        QCOMPARE(block.charFormat().fontPointSize(), 13.0);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString where = QStringLiteral("line %1 \"%2\"").arg(line).arg(fragment.text());
            if (line == 0) {
                QCOMPARE(format.fontPointSize(), 18.0);
                QVERIFY2(format.fontWeight() == QFont::Bold, qPrintable(where));
                continue;
            }
            QCOMPARE(format.fontPointSize(), 14.0);
            const bool isRoot = fragment.text() == QLatin1String("<root>");
            const bool isSwitch = line == 3 || line == 5;
            // Comparing the two conditions for equality tests both directions: the root and the
            // switch lines must be bold, and all other text must not be.
            QVERIFY2((format.fontWeight() == QFont::Bold) == (isRoot || isSwitch), qPrintable(where));
            const bool shouldBeGreen = isRoot && line != 2;
            // The property test tells a colour that was set in the HTML from the default brush
            // that foreground() returns when none was set.
            const bool isGreen = format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().color() == green;
            QVERIFY2(isGreen == shouldBeGreen, qPrintable(where));
        }
    }
    // The plain text also shows a line feed for a line break inside a paragraph, so the comparison
    // above cannot tell the two apart. Counting the blocks proves that there are seven separate
    // paragraphs.
    QCOMPARE(line, 7);
}

// retranslateUi finds each page by object, wherever the page now stands and
// whether or not it is still in its tab widget.
void TstWindowFormTexts::titlesFollowPages()
{
    Ui_MainWindow& ui = mForm->ui;
    // Moving a tab in the bar moves its page too. The first move takes SourceFilesTab from 0 to 4,
    // and the second reorders pages before it, so it stays at 4 for the check at the end.
    ui.FileAndInfoTab->tabBar()->moveTab(0, 4);
    ui.FileAndInfoTab->tabBar()->moveTab(3, 1);
    // removeTab takes the page out without deleting it, so ui.StatisticsTab stays a valid pointer
    // and retranslateUi has to cope with a page whose index is -1. ControlTab can then move to 2,
    // the last of the three remaining places.
    ui.RightTab->removeTab(ui.RightTab->indexOf(ui.StatisticsTab));
    ui.RightTab->tabBar()->moveTab(0, 2);
    // Overwrites every title first, so a correct title afterwards can only come from the second
    // run and not from the form's construction.
    for (QTabWidget* tabs : {ui.FileAndInfoTab, ui.RightTab}) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, QStringLiteral("stale"));
    }
    ui.retranslateUi(&mForm->window);
    // StatisticsTab is left out, as it no longer has a tab whose title could be read.
    const QList<QPair<QWidget*, QString>> pages = {
        {ui.SourceFilesTab, "Source Files"}, {ui.LogTab, "Log"},           {ui.ParametersTab, "Parameters"},
        {ui.LevelsTableTab, "Levels"},       {ui.InfoTab, "Your Info"},    {ui.ControlTab, "Control"},
        {ui.MetaEdTab, "Metatag Editor"},    {ui.AlbumArtTab, "Album Art"}};
    for (const auto& [page, title] : pages) {
        // A page's parent is the stacked widget inside the tab widget, so the tab widget itself is
        // two levels up.
        QTabWidget* tabs = page->parentWidget()->parentWidget() == ui.RightTab ? ui.RightTab : ui.FileAndInfoTab;
        QCOMPARE(tabs->tabText(tabs->indexOf(page)), title);
    }
    // The run must change titles only: it neither puts the removed page back nor restores the
    // original order.
    QCOMPARE(ui.RightTab->indexOf(ui.StatisticsTab), -1);
    QCOMPARE(ui.RightTab->count(), 3);
    QCOMPARE(ui.FileAndInfoTab->indexOf(ui.SourceFilesTab), 4);
    QCOMPARE(ui.RightTab->indexOf(ui.ControlTab), 2);
}

// A second run puts back the form's values of the output folder, the peaks,
// the progress texts and the statistics, and empties the editor's combo texts.
void TstWindowFormTexts::secondRunResetsValues()
{
    Ui_MainWindow& ui = mForm->ui;
    // Every value set here differs from the design's, so each comparison after the run shows a
    // real reset.
    ui.DestDirEd->setText(QStringLiteral("/music/out"));
    ui.TotalPeakLb->setText(QStringLiteral("-0.3"));
    ui.AlbumPeakLb->setText(QStringLiteral("-1.2"));
    ui.ProgressTimeLb->setText(QStringLiteral("00:03:14"));
    ui.ProgressDescLb->setText(QStringLiteral("Converting is complete"));
    ui.DirStatValueLb->setText(QStringLiteral("12"));
    ui.ISOStatValueLb->setText(QStringLiteral("3"));
    ui.FileNameStatLb->setText(QStringLiteral("track.flac"));
    const QList<QComboBox*> editors = {ui.MtEdFileNameCmb, ui.MtEdTrackCmb,  ui.MtEdArtistCmb, ui.MtEdAlbumArtistCmb,
                                       ui.MtEdAlbumCmb,    ui.MtEdYearCmb,   ui.MtEdGenreCmb,  ui.MtEdComposerCmb};
    // Changes only the text in the edit field and adds no item, and works only on editable combo
    // boxes.
    for (QComboBox* combo : editors)
        combo->setEditText(QStringLiteral("edited"));
    mForm->window.setWindowTitle(QStringLiteral("Tarnwell"));

    ui.retranslateUi(&mForm->window);

    QCOMPARE(ui.DestDirEd->text(), QStringLiteral("ConvertResult"));
    QCOMPARE(ui.TotalPeakLb->text(), QStringLiteral("0.0"));
    QCOMPARE(ui.AlbumPeakLb->text(), QStringLiteral("0.0"));
    QCOMPARE(ui.ProgressTimeLb->text(), QStringLiteral("00:00:00"));
    // The label holds HTML, so the markup is removed before comparing; texts() already checks the
    // exact stored string.
    QCOMPARE(QTextDocumentFragment::fromHtml(ui.ProgressDescLb->text()).toPlainText(),
             QStringLiteral("Conversion started"));
    QCOMPARE(ui.DirStatValueLb->text(), QStringLiteral("-"));
    QCOMPARE(ui.ISOStatValueLb->text(), QStringLiteral("-"));
    QCOMPARE(ui.FileNameStatLb->text(), QStringLiteral("-"));
    for (QComboBox* combo : editors)
        QVERIFY2(combo->currentText().isEmpty(), qPrintable(combo->objectName()));
    // The window's title is the constructor's, not a text of the form.
    QCOMPARE(mForm->window.windowTitle(), QStringLiteral("Tarnwell"));
}

// Combo boxes keep their items beyond the form's and their current index.
void TstWindowFormTexts::secondRunKeepsIndexes()
{
    QHash<QComboBox*, int> chosen;
    int n = 0;
    for (QComboBox* combo : mForm->window.findChildren<QComboBox*>()) {
        // A box needs at least two items to have an index other than 0. An empty one gets three
        // and a box with one item ends up with four.
        if (combo->count() < 2)
            combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        // Gives an index from 1 to count - 1 and never 0, since 0 is where a box that was cleared
        // and refilled could end up unnoticed. With four items, successive values of n give 1, 2,
        // 3 and then 1 again. The varying n keeps the boxes from all sharing one index.
        combo->setCurrentIndex(1 + n++ % (combo->count() - 1));
        chosen.insert(combo, combo->currentIndex());
    }
    QCOMPARE(chosen.size(), 25); // every combo box of the form
    // The form supplies three formats, so the added one gets index 3. Its entry in the hash has to
    // be replaced, because the loop stored an index chosen among the first three.
    mForm->ui.OutFormatCmb->addItem(QStringLiteral("DSF"));
    mForm->ui.OutFormatCmb->setCurrentIndex(3);
    chosen[mForm->ui.OutFormatCmb] = 3;

    mForm->ui.retranslateUi(&mForm->window);

    // This includes the editor boxes whose text the run empties, as secondRunResetsValues shows:
    // their index must survive even so.
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        QVERIFY2(it.key()->currentIndex() == it.value(), qPrintable(it.key()->objectName()));
    // The counts show that the run neither drops the added item nor appends the form's own items a
    // second time.
    QCOMPARE(mForm->ui.OutFormatCmb->count(), 4);
    QCOMPARE(mForm->ui.OutFormatCmb->currentText(), QStringLiteral("DSF"));
    QCOMPARE(mForm->ui.MtEdPicTypeCmb->count(), 21);
}

// A translation replaces the listed texts, shortcut texts included; the
// output format items are not texts of the translation.
void TstWindowFormTexts::translationReplacesTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/form_test_de.qm")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    Ui_MainWindow& ui = mForm->ui;
    // Translations are looked up during this call and stored in the widgets as plain strings, so
    // the translator must be installed before it and can be removed right after it without undoing
    // the texts.
    ui.retranslateUi(&mForm->window);
    QCoreApplication::removeTranslator(&translator);

    // The design's text here is "Del", so Backspace shows that the key sequence was built from the
    // translated string.
    QCOMPARE(ui.DelSourFileBt->shortcut(), QKeySequence(Qt::Key_Backspace));
    QCOMPARE(ui.StartBt->text(), QStringLiteral("Los"));
    QCOMPARE(ui.FileAndInfoTab->tabText(ui.FileAndInfoTab->indexOf(ui.LevelsTableTab)), QStringLiteral("Pegel"));
    QCOMPARE(ui.OutFormatCmb->itemText(0), QStringLiteral("WAV"));
    // Texts the translation does not hold keep their source text.
    QCOMPARE(ui.PauseBt->text(), QStringLiteral("Pause"));
    QCOMPARE(ui.AddSourFileBt->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Meta+Shift+O"));
}

// The .moc include has to follow the class, because a class with Q_OBJECT defined in a source file
// needs its generated code compiled into that same file.
TARNWELL_GUI_TEST_MAIN(TstWindowFormTexts)
#include "tst_window_form_texts.moc"
