/*
 * Flattens the dialog's object tree into constant tables that a test can walk from start to end.
 * Short-lived macros turn unquoted names into TMember entries, one array for each page plus one
 * before and one after the pages, and kParts strings those arrays together. Entries run depth
 * first: a container comes before its contents, and its contents come before its next sibling.
 * Spacer sizes are kept apart, with only the exceptions listed, and are matched to the tree by
 * layout and index. Moving an item therefore means renumbering its later siblings and any matching
 * spacer exception.
 */
#pragma once

// The settings dialog form as its design describes it: every object in
// creation order with its class, owner and place, page by page; the spacers'
// sizes; the items the form fills; the guide labels. Written from the design,
// never from the form file, so the tests compare two independent
// descriptions.

#include <cstddef>

namespace SettingsTree {

// Tells a reader of TMember how to interpret parent, container, index and column, whose meaning
// changes with the kind of place. Each macro below sets one fixed value, so the kind follows from
// the macro chosen.
enum class TPlace {
    // Used for two entries, the tab widget at 0 and the button box at 1, both held by
    // verticalLayout_19.
    Dialog,     // an item of the dialog's own layout, at `index`
    // The index is the tab's position, 0 for "tab" up to 7 for "tab_6". The numbers in the object
    // names do not follow it: tab_4 is at 3 and tab_3 at 4.
    Page,       // a page of the tab widget, at `index`
    // Positions count widgets, nested layouts and spacers alike. In horizontalLayout_26 the combo
    // box is 0, the two labels are 1 and 2, and the spacer is 3.
    Box,        // an item of a box layout, at `index`
    // The one kind that gives column a meaning. Cells may be left out: row 1 of gridLayout has
    // items in columns 0 and 2 and none in column 1.
    Grid,       // an item of a grid layout, at row `index`, `column`
    // Such a layout is not an item of another layout, so its container is "" and its index of 0
    // carries no position.
    Installed,  // a layout installed on the widget `parent`
};

// An aggregate filled by position from the macros below. Several neighbouring fields are const
// char*, so reordering them here without changing the macros would still compile and silently swap
// their meanings. Macros that give six values leave column at its default.
struct TMember
{
    // A spacer is a QSpacerItem, which is not a QObject and has no object name, so container,
    // index and column have to identify it instead.
    const char* name;       // object and member name; "" for a spacer
    // Text made from the macro's class argument, so it carries no type checking: a misspelt class
    // name still compiles. Pages have the fixed value "QWidget".
    const char* className;  // "QSpacerItem" for a spacer
    // For a widget in a layout this is the widget the layout belongs to, not the layout: ISOKeysLb
    // has parent ISOframe but container verticalLayout_4. A nested layout names its outer layout
    // here. A page names tabWidget, although QTabWidget keeps its pages in an inner stacked
    // widget, so a page's parentWidget() is not the tab widget itself.
    const char* parent;     // owning widget (widgets), or the widget or layout a layout sits in
    // Read this first, since it decides how the fields around it are to be understood.
    TPlace place;
    // Where the item is looked up by index. It equals parent for pages, nested layouts and
    // spacers, differs from it for widgets in layouts, and is "" for an installed layout.
    const char* container;  // layout or tab widget that holds the item
    // Counts from zero within the container, not within the array. Items 0 and 1 of
    // verticalLayout_18 stand apart in kGeneral because the contents of horizontalLayout_26 come
    // between them.
    int index;              // position in a box layout or the tab widget; grid row
    // Stays 0 outside grids, so it must not be compared unless place is Grid.
    int column = 0;
};

// The parent and container are fixed, so this suits only direct items of the outermost layout.
// That layout's own entry opens kHead, while the button box waits in kTail because it is created
// after all the pages.
#define DLG(cls, name, i) { #name, #cls, "TSettingsDialog", TPlace::Dialog, "verticalLayout_19", i }
// PAGE(tab_2, 1) gives "tab_2", "QWidget", "tabWidget", Page, "tabWidget", 1. It opens each page
// array, so that the page is listed before the layout installed on it.
#define PAGE(name, i) { #name, "QWidget", "tabWidget", TPlace::Page, "tabWidget", i }
// Takes the owning widget and the layout separately because they differ. BOX(QLabel, ISOTitleLb,
// ISOframe, verticalLayout_4, 0) has the frame as parent and the layout as container; naming the
// page instead of the frame would be wrong.
#define BOX(cls, name, parent, layout, i) { #name, #cls, #parent, TPlace::Box, #layout, i }
// For a layout nested in a box layout. Adding a layout to another makes the outer one its QObject
// parent, so a single argument fills both parent and container. The grids use this too, since they
// sit in box layouts themselves.
#define SUB(cls, name, layout, i) { #name, #cls, #layout, TPlace::Box, #layout, i }
// Row comes before column, and the row lands in the index field. GRID(QLabel, label_22,
// InputFormatsTab, gridLayout, 0, 2) is row 0, column 2.
#define GRID(cls, name, parent, layout, r, c) { #name, #cls, #parent, TPlace::Grid, #layout, r, c }
// For the top layout of the dialog, a page or a frame. It follows the widget's own entry where
// there is one, as with ISOframe; the dialog has none, so its layout is the first entry of all.
#define LAYOUT(cls, name, widget) { #name, #cls, #widget, TPlace::Installed, "", 0 }
// The name is left empty and the layout stands as both parent and container. The entry states only
// that a spacer is there; its size and policies come from the usual kinds or from kOddSpacers.
#define SPACER(layout, i) { "", "QSpacerItem", #layout, TPlace::Box, #layout, i }
// Used for gridLayout_4 alone, where column 4 of rows 0, 1 and 2 holds a spacer. Columns before it
// may be empty: rows 1 and 2 have nothing in column 1 or 3.
#define GSPACER(layout, r, c) { "", "QSpacerItem", #layout, TPlace::Grid, #layout, r, c }

// The dialog's own objects before the pages.
inline const TMember kHead[] = {
    LAYOUT(QVBoxLayout, verticalLayout_19, TSettingsDialog),
    DLG(QTabWidget, tabWidget, 0),
};

// Page 0, "General".
inline const TMember kGeneral[] = {
    PAGE(tab, 0),
    LAYOUT(QVBoxLayout, verticalLayout_18, tab),
    SUB(QHBoxLayout, horizontalLayout_26, verticalLayout_18, 0),
    BOX(QComboBox, UsedCPUCoresCmb, tab, horizontalLayout_26, 0),
    BOX(QLabel, UsedCPULb, tab, horizontalLayout_26, 1),
    BOX(QLabel, UsedCPUGuideLb, tab, horizontalLayout_26, 2),
    SPACER(horizontalLayout_26, 3),
    SUB(QHBoxLayout, horizontalLayout_24, verticalLayout_18, 1),
    BOX(QCheckBox, DontDSPForEqualSRChk, tab, horizontalLayout_24, 0),
    BOX(QLabel, DontMakeDSPGuideLb, tab, horizontalLayout_24, 1),
    SPACER(horizontalLayout_24, 2),
    SUB(QHBoxLayout, horizontalLayout_25, verticalLayout_18, 2),
    BOX(QCheckBox, DCSmoothChk, tab, horizontalLayout_25, 0),
    BOX(QCheckBox, DCSmoothBegFirstTrackChk, tab, horizontalLayout_25, 1),
    BOX(QLabel, SmoothDCGuideLb, tab, horizontalLayout_25, 2),
    SPACER(horizontalLayout_25, 3),
    SUB(QHBoxLayout, horizontalLayout_7, verticalLayout_18, 3),
    SUB(QVBoxLayout, verticalLayout_15, horizontalLayout_7, 0),
    BOX(QCheckBox, MinPhaseFilterChk, tab, verticalLayout_15, 0),
    SUB(QHBoxLayout, horizontalLayout_27, verticalLayout_15, 1),
    BOX(QComboBox, FilterModeCmb, tab, horizontalLayout_27, 0),
    BOX(QLabel, FilterModeLb, tab, horizontalLayout_27, 1),
    BOX(QLabel, FilrterModeGuideLb, tab, horizontalLayout_7, 1),
    SPACER(horizontalLayout_7, 2),
    SUB(QHBoxLayout, horizontalLayout_28, verticalLayout_18, 4),
    BOX(QComboBox, DSDOutputAttCmb, tab, horizontalLayout_28, 0),
    BOX(QLabel, DSDOutputAttLb, tab, horizontalLayout_28, 1),
    BOX(QLabel, DSDGuideLb, tab, horizontalLayout_28, 2),
    BOX(QComboBox, OutputAttenuatorCmb, tab, horizontalLayout_28, 3),
    BOX(QLabel, OutputAttenuatorLb, tab, horizontalLayout_28, 4),
    BOX(QLabel, OutputAttenuatorGuideLb, tab, horizontalLayout_28, 5),
    SPACER(horizontalLayout_28, 6),
    SUB(QHBoxLayout, horizontalLayout_42, verticalLayout_18, 5),
    SUB(QVBoxLayout, verticalLayout_7, horizontalLayout_42, 0),
    SUB(QHBoxLayout, horizontalLayout_29, verticalLayout_7, 0),
    BOX(QLabel, DitherInvolvingMinLb, tab, horizontalLayout_29, 0),
    BOX(QLabel, DitherInvolvingMaxLb, tab, horizontalLayout_29, 1),
    BOX(QSlider, DitherInvolvingSlider, tab, verticalLayout_7, 1),
    SUB(QVBoxLayout, verticalLayout_17, horizontalLayout_42, 1),
    SPACER(verticalLayout_17, 0),
    SUB(QHBoxLayout, horizontalLayout_30, verticalLayout_17, 1),
    BOX(QLabel, DitherInvolvingLb, tab, horizontalLayout_30, 0),
    BOX(QLabel, DitherGuideLb, tab, horizontalLayout_30, 1),
    SPACER(horizontalLayout_30, 2),
    SUB(QHBoxLayout, horizontalLayout_43, verticalLayout_18, 6),
    SUB(QVBoxLayout, verticalLayout_8, horizontalLayout_43, 0),
    SUB(QHBoxLayout, horizontalLayout_31, verticalLayout_8, 0),
    BOX(QLabel, UncompressedLb, tab, horizontalLayout_31, 0),
    BOX(QLabel, FlacCompressingMinLb, tab, horizontalLayout_31, 1),
    BOX(QLabel, FlacCompressingMaxLb, tab, horizontalLayout_31, 2),
    BOX(QSlider, FlacCompressingSlider, tab, verticalLayout_8, 1),
    SUB(QVBoxLayout, verticalLayout_9, horizontalLayout_43, 1),
    SPACER(verticalLayout_9, 0),
    SUB(QHBoxLayout, horizontalLayout_32, verticalLayout_9, 1),
    BOX(QLabel, FlacCompressingLb, tab, horizontalLayout_32, 0),
    BOX(QLabel, FLACGuideLb, tab, horizontalLayout_32, 1),
    SPACER(horizontalLayout_32, 2),
    SUB(QHBoxLayout, horizontalLayout_10, verticalLayout_18, 7),
    BOX(QSpinBox, DefaultAvgNormLvEd, tab, horizontalLayout_10, 0),
    BOX(QLabel, DefaultAvgNormLvLb, tab, horizontalLayout_10, 1),
    BOX(QLabel, DefaultAvgNormLvGuideLb, tab, horizontalLayout_10, 2),
    SPACER(horizontalLayout_10, 3),
    SPACER(verticalLayout_18, 8),
    SUB(QHBoxLayout, horizontalLayout_33, verticalLayout_18, 9),
    SPACER(horizontalLayout_33, 0),
    BOX(QPushButton, SaveLogBt, tab, horizontalLayout_33, 1),
};

// Page 1, "BWF".
inline const TMember kBwf[] = {
    PAGE(tab_2, 1),
    LAYOUT(QVBoxLayout, verticalLayout_16, tab_2),
    SUB(QHBoxLayout, horizontalLayout_50, verticalLayout_16, 0),
    BOX(QLabel, label_2, tab_2, horizontalLayout_50, 0),
    BOX(QLabel, BWFGuideLb, tab_2, horizontalLayout_50, 1),
    SPACER(horizontalLayout_50, 2),
    BOX(QLineEdit, BWFDescritionEd, tab_2, verticalLayout_16, 1),
    BOX(QLabel, label_3, tab_2, verticalLayout_16, 2),
    BOX(QLineEdit, BWFOriginatorEd, tab_2, verticalLayout_16, 3),
    BOX(QLabel, label_4, tab_2, verticalLayout_16, 4),
    BOX(QLineEdit, BWFOriginatorRefEd, tab_2, verticalLayout_16, 5),
    BOX(QLabel, label_6, tab_2, verticalLayout_16, 6),
    BOX(QLineEdit, BWFUMIDEd, tab_2, verticalLayout_16, 7),
    BOX(QComboBox, BWFVersionCmb, tab_2, verticalLayout_16, 8),
    BOX(QLabel, label_5, tab_2, verticalLayout_16, 9),
    BOX(QLineEdit, BWFCodingProcessEd, tab_2, verticalLayout_16, 10),
    BOX(QCheckBox, BWFEnabledChk, tab_2, verticalLayout_16, 11),
    BOX(QCheckBox, BWFCreateChk, tab_2, verticalLayout_16, 12),
    BOX(QCheckBox, BWFRewriteChk, tab_2, verticalLayout_16, 13),
    SUB(QHBoxLayout, horizontalLayout_51, verticalLayout_16, 14),
    BOX(QCheckBox, LoudR128Chk, tab_2, horizontalLayout_51, 0),
    BOX(QLabel, LoudR128GuideLb, tab_2, horizontalLayout_51, 1),
    SPACER(horizontalLayout_51, 2),
    SPACER(verticalLayout_16, 15),
};

// Page 2, "Input Formats".
inline const TMember kInputFormats[] = {
    PAGE(InputFormatsTab, 2),
    LAYOUT(QVBoxLayout, verticalLayout_6, InputFormatsTab),
    SUB(QHBoxLayout, horizontalLayout_12, verticalLayout_6, 0),
    BOX(QComboBox, InExtCmb, InputFormatsTab, horizontalLayout_12, 0),
    BOX(QPushButton, InExtAddBt, InputFormatsTab, horizontalLayout_12, 1),
    BOX(QPushButton, InExtDelBt, InputFormatsTab, horizontalLayout_12, 2),
    BOX(QPushButton, InExtDefaultBt, InputFormatsTab, horizontalLayout_12, 3),
    BOX(QLabel, label_24, InputFormatsTab, horizontalLayout_12, 4),
    BOX(QLabel, label_47, InputFormatsTab, horizontalLayout_12, 5),
    SPACER(horizontalLayout_12, 6),
    SUB(QHBoxLayout, horizontalLayout_13, verticalLayout_6, 1),
    BOX(QLineEdit, InExtDisplayedNameEd, InputFormatsTab, horizontalLayout_13, 0),
    BOX(QLabel, label_21, InputFormatsTab, horizontalLayout_13, 1),
    SPACER(horizontalLayout_13, 2),
    BOX(QLineEdit, InExtFileExtEd, InputFormatsTab, horizontalLayout_13, 3),
    BOX(QLabel, label_23, InputFormatsTab, horizontalLayout_13, 4),
    SPACER(horizontalLayout_13, 5),
    SUB(QGridLayout, gridLayout, verticalLayout_6, 2),
    GRID(QLineEdit, InExtConverterExePathEd, InputFormatsTab, gridLayout, 0, 0),
    GRID(QPushButton, InExtConverterExePathBt, InputFormatsTab, gridLayout, 0, 1),
    GRID(QLabel, label_22, InputFormatsTab, gridLayout, 0, 2),
    GRID(QLineEdit, InExtConverterParamsEd, InputFormatsTab, gridLayout, 1, 0),
    GRID(QLabel, label_20, InputFormatsTab, gridLayout, 1, 2),
    GRID(QLineEdit, InExtDecompressExePathEd, InputFormatsTab, gridLayout, 2, 0),
    GRID(QPushButton, InExtDecompressExePathBt, InputFormatsTab, gridLayout, 2, 1),
    GRID(QLabel, InExtDecompressExePathLb, InputFormatsTab, gridLayout, 2, 2),
    GRID(QLineEdit, InExtDecompressParamsEd, InputFormatsTab, gridLayout, 3, 0),
    GRID(QLabel, InExtDecompressParamsLb, InputFormatsTab, gridLayout, 3, 2),
    GRID(QLineEdit, PlayerExePathEd, InputFormatsTab, gridLayout, 4, 0),
    GRID(QPushButton, PlayerExePathBt, InputFormatsTab, gridLayout, 4, 1),
    GRID(QLabel, PlayerExePathLb, InputFormatsTab, gridLayout, 4, 2),
    GRID(QLineEdit, PlayerExeParamsEd, InputFormatsTab, gridLayout, 5, 0),
    GRID(QLabel, PlayerExeParamsLb, InputFormatsTab, gridLayout, 5, 2),
    GRID(QLineEdit, EditorExePathEd, InputFormatsTab, gridLayout, 6, 0),
    GRID(QPushButton, EditorExePathBt, InputFormatsTab, gridLayout, 6, 1),
    GRID(QLabel, EditorExePathLb, InputFormatsTab, gridLayout, 6, 2),
    GRID(QLineEdit, EditorExeParamsEd, InputFormatsTab, gridLayout, 7, 0),
    GRID(QLabel, EditorExeParamsLb, InputFormatsTab, gridLayout, 7, 2),
    BOX(QLabel, label_25, InputFormatsTab, verticalLayout_6, 3),
    BOX(QTextBrowser, InputFormatTextBrowser, InputFormatsTab, verticalLayout_6, 4),
};

// Page 3, "CD Ripper/ISO".
inline const TMember kCdRipperIso[] = {
    PAGE(tab_4, 3),
    LAYOUT(QVBoxLayout, verticalLayout_21, tab_4),
    SUB(QHBoxLayout, horizontalLayout_4, verticalLayout_21, 0),
    BOX(QSpinBox, CDDBNumTryingEd, tab_4, horizontalLayout_4, 0),
    BOX(QLabel, CDDBNumTryingLb, tab_4, horizontalLayout_4, 1),
    SPACER(horizontalLayout_4, 2),
    SUB(QHBoxLayout, horizontalLayout_8, verticalLayout_21, 1),
    BOX(QLineEdit, CDDBFailPhrase1Ed, tab_4, horizontalLayout_8, 0),
    BOX(QLineEdit, CDDBFailPhrase2Ed, tab_4, horizontalLayout_8, 1),
    BOX(QLabel, CDDBFailMessLb, tab_4, horizontalLayout_8, 2),
    SUB(QHBoxLayout, horizontalLayout_9, verticalLayout_21, 2),
    BOX(QLineEdit, CDDBReadingParametersEd, tab_4, horizontalLayout_9, 0),
    BOX(QLabel, CDDBReadingParamsLb, tab_4, horizontalLayout_9, 1),
    BOX(QFrame, ISOframe, tab_4, verticalLayout_21, 3),
    LAYOUT(QVBoxLayout, verticalLayout_4, ISOframe),
    BOX(QLabel, ISOTitleLb, ISOframe, verticalLayout_4, 0),
    SUB(QHBoxLayout, horizontalLayout_22, verticalLayout_4, 1),
    BOX(QCheckBox, ISO1bitForceReadStereoChk, ISOframe, horizontalLayout_22, 0),
    BOX(QCheckBox, ISO1bitOnlySelectedChNumChk, ISOframe, horizontalLayout_22, 1),
    BOX(QLabel, ISOStereoMultichGuideLb, ISOframe, horizontalLayout_22, 2),
    BOX(QLabel, ISOKeysLb, ISOframe, verticalLayout_4, 2),
    SUB(QHBoxLayout, horizontalLayout_5, verticalLayout_4, 3),
    BOX(QLineEdit, ISO1bitStereoKeyEd, ISOframe, horizontalLayout_5, 0),
    BOX(QLabel, ISOStereoKeyLb, ISOframe, horizontalLayout_5, 1),
    BOX(QLineEdit, ISO1bitMchKeyEd, ISOframe, horizontalLayout_5, 2),
    BOX(QLabel, ISOMultichKeyLb, ISOframe, horizontalLayout_5, 3),
    BOX(QLineEdit, ISO1bitChNumTemplateEd, ISOframe, horizontalLayout_5, 4),
    BOX(QLabel, ISO1bitChNumTemplateLb, ISOframe, horizontalLayout_5, 5),
    SUB(QHBoxLayout, horizontalLayout_6, verticalLayout_4, 4),
    BOX(QSpinBox, ISOFirstTrackRemoveSilenceLen_sEd, ISOframe, horizontalLayout_6, 0),
    BOX(QLabel, ISOFirstTrackRemoveSilenceLen_sLb, ISOframe, horizontalLayout_6, 1),
    SUB(QHBoxLayout, horizontalLayout_20, verticalLayout_4, 5),
    BOX(QCheckBox, ISOFirstTrackRemoveSilenceChk, ISOframe, horizontalLayout_20, 0),
    BOX(QCheckBox, ISOAllTrackRemoveSilenceChk, ISOframe, horizontalLayout_20, 1),
    BOX(QLabel, ISOSkipTrackGuideLb, ISOframe, horizontalLayout_20, 2),
    SUB(QHBoxLayout, horizontalLayout_39, verticalLayout_4, 6),
    BOX(QLineEdit, ISO_IPEd, ISOframe, horizontalLayout_39, 0),
    BOX(QLabel, ISO_IPPortDivLb, ISOframe, horizontalLayout_39, 1),
    BOX(QLineEdit, ISO_IPPortEd, ISOframe, horizontalLayout_39, 2),
    BOX(QCheckBox, ISO_IPChk, ISOframe, horizontalLayout_39, 3),
    BOX(QCheckBox, ISOThruDffChk, ISOframe, verticalLayout_4, 7),
    BOX(QLabel, ISOConvertGuideLb, ISOframe, verticalLayout_4, 8),
    BOX(QFrame, CDRipframe, tab_4, verticalLayout_21, 4),
    LAYOUT(QVBoxLayout, verticalLayout_20, CDRipframe),
    BOX(QLabel, CDRipTitleLb, CDRipframe, verticalLayout_20, 0),
    SUB(QHBoxLayout, horizontalLayout_48, verticalLayout_20, 1),
    BOX(QCheckBox, FastCDRipperChk, CDRipframe, horizontalLayout_48, 0),
    BOX(QLabel, ISOSkipTrackGuideLb_2, CDRipframe, horizontalLayout_48, 1),
    SPACER(horizontalLayout_48, 2),
    BOX(QCheckBox, ForceCDx1SpeedChk, CDRipframe, verticalLayout_20, 2),
    SUB(QGridLayout, gridLayout_4, verticalLayout_20, 3),
    GRID(QLineEdit, LunettaExeEd, CDRipframe, gridLayout_4, 0, 0),
    GRID(QPushButton, LunettaExeBt, CDRipframe, gridLayout_4, 0, 1),
    GRID(QLabel, LunettaExeLb, CDRipframe, gridLayout_4, 0, 2),
    GRID(QLabel, LunettaGuideLb, CDRipframe, gridLayout_4, 0, 3),
    GSPACER(gridLayout_4, 0, 4),
    GRID(QLineEdit, LunettaParamsEd, CDRipframe, gridLayout_4, 1, 0),
    GRID(QLabel, LunettaParamsLb, CDRipframe, gridLayout_4, 1, 2),
    GSPACER(gridLayout_4, 1, 4),
    GRID(QLineEdit, CDDBServerEd, CDRipframe, gridLayout_4, 2, 0),
    GRID(QLabel, CDDBServerLb, CDRipframe, gridLayout_4, 2, 2),
    GSPACER(gridLayout_4, 2, 4),
    SPACER(verticalLayout_21, 5),
};

// Page 4, "Output Formats".
inline const TMember kOutputFormats[] = {
    PAGE(tab_3, 4),
    LAYOUT(QVBoxLayout, verticalLayout, tab_3),
    SUB(QHBoxLayout, horizontalLayout_34, verticalLayout, 0),
    BOX(QComboBox, OutExtCmb, tab_3, horizontalLayout_34, 0),
    BOX(QPushButton, OutExtAddBt, tab_3, horizontalLayout_34, 1),
    BOX(QPushButton, OutExtDelBt, tab_3, horizontalLayout_34, 2),
    BOX(QPushButton, OutExtDefaultBt, tab_3, horizontalLayout_34, 3),
    BOX(QLabel, label_8, tab_3, horizontalLayout_34, 4),
    BOX(QLabel, label_48, tab_3, horizontalLayout_34, 5),
    SPACER(horizontalLayout_34, 6),
    SUB(QHBoxLayout, horizontalLayout_35, verticalLayout, 1),
    BOX(QLineEdit, OutExtDisplayedNameEd, tab_3, horizontalLayout_35, 0),
    BOX(QLabel, label_14, tab_3, horizontalLayout_35, 1),
    BOX(QLineEdit, OutExtFileExtEd, tab_3, horizontalLayout_35, 2),
    BOX(QLabel, label_17, tab_3, horizontalLayout_35, 3),
    SPACER(horizontalLayout_35, 4),
    SUB(QGridLayout, gridLayout_2, verticalLayout, 2),
    GRID(QLineEdit, OutExtConverterExePathEd, tab_3, gridLayout_2, 0, 0),
    GRID(QPushButton, pushButton, tab_3, gridLayout_2, 0, 1),
    GRID(QLabel, label_9, tab_3, gridLayout_2, 0, 2),
    GRID(QLineEdit, OutExtConverterParamsEd, tab_3, gridLayout_2, 1, 0),
    GRID(QLabel, label_10, tab_3, gridLayout_2, 1, 2),
    SUB(QHBoxLayout, horizontalLayout_38, verticalLayout, 3),
    SUB(QVBoxLayout, verticalLayout_10, horizontalLayout_38, 0),
    BOX(QLabel, label_11, tab_3, verticalLayout_10, 0),
    BOX(QListWidget, OutExtSampleRateLst, tab_3, verticalLayout_10, 1),
    SUB(QVBoxLayout, verticalLayout_11, horizontalLayout_38, 1),
    BOX(QLabel, label_15, tab_3, verticalLayout_11, 0),
    BOX(QListWidget, OutExtSampleRateCodeLst, tab_3, verticalLayout_11, 1),
    SUB(QVBoxLayout, verticalLayout_12, horizontalLayout_38, 2),
    BOX(QLabel, label_12, tab_3, verticalLayout_12, 0),
    BOX(QListWidget, OutExtBitDepthLst, tab_3, verticalLayout_12, 1),
    SUB(QVBoxLayout, verticalLayout_13, horizontalLayout_38, 3),
    BOX(QLabel, label_16, tab_3, verticalLayout_13, 0),
    BOX(QListWidget, OutExtBitDepthCodeLst, tab_3, verticalLayout_13, 1),
    SUB(QVBoxLayout, verticalLayout_14, horizontalLayout_38, 4),
    BOX(QLabel, label_13, tab_3, verticalLayout_14, 0),
    BOX(QTextBrowser, OutputFormatTextBrowser, tab_3, verticalLayout_14, 1),
};

// Page 5, "Metadata".
inline const TMember kMetadata[] = {
    PAGE(tab_7, 5),
    LAYOUT(QVBoxLayout, verticalLayout_2, tab_7),
    SUB(QHBoxLayout, horizontalLayout_37, verticalLayout_2, 0),
    BOX(QCheckBox, EncodeId3iTunesCompatibleChk, tab_7, horizontalLayout_37, 0),
    BOX(QLabel, EncodeId3iTunesCompatibleGuideLb, tab_7, horizontalLayout_37, 1),
    SPACER(horizontalLayout_37, 2),
    SUB(QHBoxLayout, horizontalLayout_40, verticalLayout_2, 1),
    BOX(QCheckBox, ForceUnknownChunksChk, tab_7, horizontalLayout_40, 0),
    BOX(QLabel, ForceUnknownChunksGuideLb, tab_7, horizontalLayout_40, 1),
    SPACER(horizontalLayout_40, 2),
    SUB(QHBoxLayout, horizontalLayout_41, verticalLayout_2, 2),
    BOX(QCheckBox, Force32bitWAVChk, tab_7, horizontalLayout_41, 0),
    BOX(QLabel, Force32bitWAVGuideLb, tab_7, horizontalLayout_41, 1),
    SPACER(horizontalLayout_41, 2),
    SUB(QHBoxLayout, horizontalLayout_45, verticalLayout_2, 3),
    BOX(QCheckBox, ForceNoMarkersRF64Chk, tab_7, horizontalLayout_45, 0),
    BOX(QLabel, ForceNoMarkersRF64GuideLb, tab_7, horizontalLayout_45, 1),
    SPACER(horizontalLayout_45, 2),
    SUB(QHBoxLayout, horizontalLayout_46, verticalLayout_2, 4),
    BOX(QCheckBox, ForceNoId3Chk, tab_7, horizontalLayout_46, 0),
    BOX(QLabel, ForceNoId3GuideLb, tab_7, horizontalLayout_46, 1),
    SPACER(horizontalLayout_46, 2),
    SUB(QHBoxLayout, horizontalLayout_52, verticalLayout_2, 5),
    BOX(QCheckBox, ID3PreDataChunkChk, tab_7, horizontalLayout_52, 0),
    BOX(QLabel, ID3PreDataChunkGuideLb, tab_7, horizontalLayout_52, 1),
    SPACER(horizontalLayout_52, 2),
    SUB(QHBoxLayout, horizontalLayout_47, verticalLayout_2, 6),
    BOX(QCheckBox, ForceNoAllChunksChk, tab_7, horizontalLayout_47, 0),
    BOX(QLabel, ForceNoAllChunksGuideLb, tab_7, horizontalLayout_47, 1),
    SPACER(horizontalLayout_47, 2),
    SUB(QHBoxLayout, horizontalLayout_36, verticalLayout_2, 7),
    BOX(QCheckBox, PickUpArtworkFileChk, tab_7, horizontalLayout_36, 0),
    BOX(QLabel, PickUpArtworkFileGuideLb, tab_7, horizontalLayout_36, 1),
    SPACER(horizontalLayout_36, 2),
    SUB(QHBoxLayout, horizontalLayout_16, verticalLayout_2, 8),
    BOX(QCheckBox, ReNameLastDirsArtistAlbumChk, tab_7, horizontalLayout_16, 0),
    BOX(QLabel, ReNameLastDirsArtistAlbumGuideLb, tab_7, horizontalLayout_16, 1),
    SPACER(horizontalLayout_16, 2),
    SUB(QHBoxLayout, horizontalLayout_15, verticalLayout_2, 9),
    BOX(QCheckBox, DontLimitPathLenChk, tab_7, horizontalLayout_15, 0),
    BOX(QLabel, DontLimitPathLenGuideLb, tab_7, horizontalLayout_15, 1),
    SUB(QHBoxLayout, horizontalLayout_17, verticalLayout_2, 10),
    BOX(QCheckBox, ExtractFileToISODirChk, tab_7, horizontalLayout_17, 0),
    BOX(QLabel, ExtractFileToISODirGuideLb, tab_7, horizontalLayout_17, 1),
    SPACER(horizontalLayout_17, 2),
    SUB(QHBoxLayout, horizontalLayout_18, verticalLayout_2, 11),
    BOX(QComboBox, MetaDataTextEncodingCmb, tab_7, horizontalLayout_18, 0),
    BOX(QLabel, MetaDataTextEncodingLb, tab_7, horizontalLayout_18, 1),
    BOX(QLabel, MetaDataTextEncodingGuideLb, tab_7, horizontalLayout_18, 2),
    SPACER(horizontalLayout_18, 3),
    SUB(QHBoxLayout, horizontalLayout, verticalLayout_2, 12),
    BOX(QSpinBox, MaxSizeArtworkFileEd, tab_7, horizontalLayout, 0),
    BOX(QLabel, MaxSizeArtworkFileLb, tab_7, horizontalLayout, 1),
    BOX(QLabel, MaxSizeArtworkFileGuideLb, tab_7, horizontalLayout, 2),
    SPACER(horizontalLayout, 3),
    SUB(QHBoxLayout, horizontalLayout_2, verticalLayout_2, 13),
    BOX(QLineEdit, CopyAddFilesFilterEd, tab_7, horizontalLayout_2, 0),
    BOX(QCheckBox, CopyAddFilesChk, tab_7, horizontalLayout_2, 1),
    BOX(QLabel, CopyAddFilesGuideLb, tab_7, horizontalLayout_2, 2),
    SUB(QHBoxLayout, horizontalLayout_21, verticalLayout_2, 14),
    BOX(QComboBox, CueEncodingCmb, tab_7, horizontalLayout_21, 0),
    BOX(QLabel, CueEncodingLb, tab_7, horizontalLayout_21, 1),
    BOX(QLabel, CueEncodingGuideLb, tab_7, horizontalLayout_21, 2),
    SPACER(horizontalLayout_21, 3),
    SUB(QHBoxLayout, horizontalLayout_44, verticalLayout_2, 15),
    BOX(QComboBox, FileNameTemplateCmb, tab_7, horizontalLayout_44, 0),
    BOX(QLabel, FileNameTemplateLb, tab_7, horizontalLayout_44, 1),
    BOX(QLabel, FileNameTemplateGuideLb, tab_7, horizontalLayout_44, 2),
    SPACER(verticalLayout_2, 16),
};

// Page 6, "Interface".
inline const TMember kInterface[] = {
    PAGE(tab_5, 6),
    LAYOUT(QVBoxLayout, verticalLayout_24, tab_5),
    SUB(QHBoxLayout, horizontalLayout_14, verticalLayout_24, 0),
    SUB(QVBoxLayout, verticalLayout_23, horizontalLayout_14, 0),
    BOX(QLabel, label, tab_5, verticalLayout_23, 0),
    BOX(QPushButton, FontButtonsBt, tab_5, verticalLayout_23, 1),
    SUB(QVBoxLayout, verticalLayout_22, horizontalLayout_14, 1),
    BOX(QLabel, label_18, tab_5, verticalLayout_22, 0),
    BOX(QPushButton, TableFontBt, tab_5, verticalLayout_22, 1),
    SUB(QVBoxLayout, verticalLayout_3, horizontalLayout_14, 2),
    BOX(QCheckBox, AutoTextSizeChk, tab_5, verticalLayout_3, 0),
    SUB(QHBoxLayout, horizontalLayout_3, verticalLayout_24, 1),
    BOX(QPushButton, DefaultSkinBt, tab_5, horizontalLayout_3, 0),
    BOX(QLabel, SkinLb, tab_5, horizontalLayout_3, 1),
    BOX(QLabel, SkinGuideLb, tab_5, horizontalLayout_3, 2),
    SPACER(horizontalLayout_3, 3),
    BOX(QComboBox, SkinsCmb, tab_5, verticalLayout_24, 2),
    SUB(QHBoxLayout, horizontalLayout_23, verticalLayout_24, 3),
    BOX(QComboBox, LangCmb, tab_5, horizontalLayout_23, 0),
    BOX(QLabel, LangLb, tab_5, horizontalLayout_23, 1),
    SUB(QHBoxLayout, horizontalLayout_49, verticalLayout_24, 4),
    BOX(QCheckBox, SaveLNormChk, tab_5, horizontalLayout_49, 0),
    BOX(QLabel, SaveLNormGuideLb, tab_5, horizontalLayout_49, 1),
    SPACER(horizontalLayout_49, 2),
    BOX(QCheckBox, ShowMessEndProcChk, tab_5, verticalLayout_24, 5),
    SPACER(verticalLayout_24, 6),
};

// Page 7, "Misc".
inline const TMember kMisc[] = {
    PAGE(tab_6, 7),
    LAYOUT(QVBoxLayout, verticalLayout_5, tab_6),
    SUB(QGridLayout, gridLayout_3, verticalLayout_5, 0),
    GRID(QLineEdit, UnarchiverEd, tab_6, gridLayout_3, 0, 0),
    GRID(QPushButton, UnarchiverOpenBt, tab_6, gridLayout_3, 0, 1),
    GRID(QLabel, label_31, tab_6, gridLayout_3, 0, 2),
    GRID(QLineEdit, UnarchiverParamsEd, tab_6, gridLayout_3, 1, 0),
    GRID(QLabel, label_32, tab_6, gridLayout_3, 1, 2),
    GRID(QLineEdit, DirInstallCodecsEd, tab_6, gridLayout_3, 2, 0),
    GRID(QPushButton, DirInstallCodecsBt, tab_6, gridLayout_3, 2, 1),
    GRID(QLabel, label_33, tab_6, gridLayout_3, 2, 2),
    GRID(QLineEdit, CacheDirEd, tab_6, gridLayout_3, 3, 0),
    GRID(QPushButton, CacheDirBt, tab_6, gridLayout_3, 3, 1),
    GRID(QLabel, CacheDirLb, tab_6, gridLayout_3, 3, 2),
    BOX(QCheckBox, CopyNonLatinFileChk, tab_6, verticalLayout_5, 1),
    SUB(QHBoxLayout, horizontalLayout_11, verticalLayout_5, 2),
    BOX(QComboBox, ProcessingPriorityCmb, tab_6, horizontalLayout_11, 0),
    BOX(QLabel, ProcessingPriorityLb, tab_6, horizontalLayout_11, 1),
    BOX(QLabel, ProcessingPriorityGuideLb, tab_6, horizontalLayout_11, 2),
    SPACER(horizontalLayout_11, 3),
    SUB(QHBoxLayout, horizontalLayout_19, verticalLayout_5, 3),
    BOX(QComboBox, CheckUpdPeriod_Cmb, tab_6, horizontalLayout_19, 0),
    BOX(QPushButton, CheckUpd_Bt, tab_6, horizontalLayout_19, 1),
    BOX(QLabel, CheckUpdLb, tab_6, horizontalLayout_19, 2),
    BOX(QLabel, CheckUpdGuideLb, tab_6, horizontalLayout_19, 3),
    SPACER(horizontalLayout_19, 4),
    BOX(QCheckBox, CheckInfoChk, tab_6, verticalLayout_5, 4),
    BOX(QCheckBox, DebugLogChk, tab_6, verticalLayout_5, 5),
    SUB(QHBoxLayout, horizontalLayout_53, verticalLayout_5, 6),
    BOX(QSlider, RAMForCacheSlider, tab_6, horizontalLayout_53, 0),
    BOX(QLabel, RAMForCacheLb, tab_6, horizontalLayout_53, 1),
    BOX(QLabel, label_7, tab_6, horizontalLayout_53, 2),
    SUB(QGridLayout, gridLayout_5, verticalLayout_5, 7),
    GRID(QLabel, PlayerExeCommonLb, tab_6, gridLayout_5, 0, 0),
    GRID(QLabel, PlayerExeParamsCommonLb, tab_6, gridLayout_5, 0, 2),
    GRID(QLineEdit, PlayerExePathPCMEd, tab_6, gridLayout_5, 1, 0),
    GRID(QPushButton, PlayerExePathPCMBt, tab_6, gridLayout_5, 1, 1),
    GRID(QLineEdit, PlayerExeParamsPCMEd, tab_6, gridLayout_5, 1, 2),
    GRID(QLabel, PlayerPCMLb, tab_6, gridLayout_5, 1, 3),
    GRID(QLineEdit, EditorExePathPCMEd, tab_6, gridLayout_5, 2, 0),
    GRID(QPushButton, EditorExePathPCMBt, tab_6, gridLayout_5, 2, 1),
    GRID(QLineEdit, EditorExeParamsPCMEd, tab_6, gridLayout_5, 2, 2),
    GRID(QLabel, EditorPCMLb, tab_6, gridLayout_5, 2, 3),
    GRID(QLineEdit, PlayerExePathDSDEd, tab_6, gridLayout_5, 3, 0),
    GRID(QPushButton, PlayerExePathDSDBt, tab_6, gridLayout_5, 3, 1),
    GRID(QLineEdit, PlayerExeParamsDSDEd, tab_6, gridLayout_5, 3, 2),
    GRID(QLabel, PlayerDSDLb, tab_6, gridLayout_5, 3, 3),
    GRID(QLineEdit, EditorExePathDSDEd, tab_6, gridLayout_5, 4, 0),
    GRID(QPushButton, EditorExePathDSDBt, tab_6, gridLayout_5, 4, 1),
    GRID(QLineEdit, EditorExeParamsDSDEd, tab_6, gridLayout_5, 4, 2),
    GRID(QLabel, EditorDSDLb, tab_6, gridLayout_5, 4, 3),
    SPACER(verticalLayout_5, 8),
};

// The dialog's own objects after the pages.
inline const TMember kTail[] = {
    DLG(QDialogButtonBox, buttonBox, 1),
};

#undef DLG
#undef PAGE
#undef BOX
#undef SUB
#undef GRID
#undef LAYOUT
#undef SPACER
#undef GSPACER

// A view of one member array, which lets arrays of different lengths stand in one table. It owns
// nothing; the arrays it points to have static storage, so the pointers hold for the whole run.
struct TPart
{
    // The page's object name, not its tab title: "tab_2" rather than "BWF". The value "" occurs
    // twice, for kHead and kTail, so it does not single out a part.
    const char* page;  // "" outside the pages
    // First of count entries that lie next to each other. For a page part this is the page's own
    // entry.
    const TMember* begin;
    // Number of entries, not of named objects, since spacers and layouts are counted too. kHead
    // gives 2, its layout and the tab widget.
    std::size_t count;
};

// Takes the array by reference so that the compiler deduces its length; a pointer parameter would
// lose it. Entries can be added to or removed from a page array without a count to update by hand.
template <std::size_t N>
constexpr TPart Part(const char* page, const TMember (&members)[N])
{
    // The array decays to a pointer to its first entry here, so no entries are copied, and N keeps
    // the length that the pointer no longer carries.
    return {page, members, N};
}

// Every object in creation order, with the page it lies on.
inline const TPart kParts[] = {
    Part("", kHead),           Part("tab", kGeneral),     Part("tab_2", kBwf),
    Part("InputFormatsTab", kInputFormats), Part("tab_4", kCdRipperIso), Part("tab_3", kOutputFormats),
    Part("tab_7", kMetadata),  Part("tab_5", kInterface), Part("tab_6", kMisc),
    Part("", kTail),
};

// Spacers that are not the two usual kinds: the closing spacer of a row is
// 40 x 20, Expanding x Minimum; the spacer that keeps a page's content at the
// top is 20 x 40, Minimum x Expanding.
struct TSpacer
{
    // Matches the container of a spacer entry in the tree. It is not enough alone:
    // horizontalLayout_13 has spacers at 2 and 5, and only the one at 2 is listed as odd.
    const char* layout;
    // Has to equal the index in the matching SPACER entry, so it changes whenever an item is put
    // in before that spacer.
    int index;  // in a box layout; grid spacers are all of the usual row kind
    // Size hint in pixels, not a fixed width. Under the Minimum policy the spacer may grow beyond
    // it but not shrink below it.
    int width;
    // Also a hint. With Expanding, the spacer takes up spare height, so its height on screen can
    // differ from this number.
    int height;
    // Name of a QSizePolicy policy as text, which keeps this header free of Qt includes. A test
    // has to convert one side before comparing.
    const char* horizontal;
    // Same form as the horizontal policy, and independent of it: the last row of the table has
    // Minimum across and Expanding down.
    const char* vertical;
};

// One difference from the usual kinds is enough to be listed. The spacer in horizontalLayout_13
// has the usual 40 x 20 size but does not expand across; the one in verticalLayout_5 has the usual
// policies but a height of 273 instead of 40. A spacer of the tree that is missing here is
// expected to be of a usual kind, so a new odd one needs a row.
inline const TSpacer kOddSpacers[] = {
    {"verticalLayout_17", 0, 20, 40, "Minimum", "Minimum"},
    {"verticalLayout_9", 0, 372, 13, "Minimum", "Minimum"},
    {"horizontalLayout_13", 2, 40, 20, "Minimum", "Minimum"},
    {"verticalLayout_5", 8, 20, 273, "Minimum", "Expanding"},
};

} // namespace SettingsTree
