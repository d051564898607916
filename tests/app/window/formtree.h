/*
 * Supplies constant tables against which a test can compare a window built from the form. kMembers
 * flattens the tree of widgets and layouts into rows that name their parent and container as text,
 * and the macros above it expand a short row into a TMember. kSpacers adds size and policy to the
 * rows that have no name, matched by layout and index. The other tables pick out combos and guide
 * labels by object name. Everything is text and integers, so the header needs no Qt include, and a
 * misspelt name still compiles.
 */
#pragma once

// The main window form as its design describes it: every member in declaration
// order with its class and where it sits, and the guide labels. Written from the design, never from
// the form file, so the form tests compare two independent descriptions.

namespace FormTree {

// The place decides which fields of a row carry meaning. Splitter, Page and Box use container and
// index; Grid also uses column and the two spans. Window and Installed rows have an empty
// container and an index of 0 that is only filler, so code reading the table has to look at the
// place before it uses the position.
enum class TPlace {
    Window,      // a child the window installs (central widget, menu bar, status bar, button group)
    // Positions start at 0: in MainSplitter, frameLeft is 0 and RightTab is 1.
    Splitter,    // a child of a splitter, at `index`
    // QTabWidget keeps its pages in an inner stacked widget, which is their direct parent in Qt.
    // The row names the tab widget itself, so a check should go through the tab widget's own index
    // and not compare the page's immediate parent.
    Page,        // a page of a tab widget, at `index`
    Box,         // an item of a box layout, at `index`
    Grid,        // an item of a grid layout, at row, column, row span, column span
    // A widget can have only one installed layout; further layouts are Box or Grid items of
    // another layout. For example, verticalLayout_6 is installed on frameFormat, and gridLayout_6
    // is item 0 of verticalLayout_6.
    Installed,   // a layout installed on the widget `parent`
};

// A plain aggregate that the macros fill by position, so adding or moving a field before column
// means changing each of them.
struct TMember
{
    // A spacer has no name because QSpacerItem is not a QObject. Such a row can be identified only
    // by its container and index.
    const char* name;       // member and object name; "" for a spacer
    // The exact class without a namespace, in the form metaObject()->className() returns for a
    // QObject. For a spacer the text is just a marker, since QSpacerItem has no meta-object.
    const char* className;  // "QSpacerItem" for a spacer
    // Qt gives a widget inside a layout the widget that carries the layout as its parent, never
    // the layout. So label_dof has parent frameOutDir although it sits in horizontalLayout_2,
    // while horizontalLayout_2 itself, being a layout, has parent verticalLayout_5.
    const char* parent;     // owning widget (widgets), or the widget or layout a layout sits in
    TPlace place;
    // Differs from parent for a widget in a box or grid layout. For pages, splitter children,
    // spacers and layouts nested in layouts, both fields hold the same name.
    const char* container;  // splitter, tab widget or layout that holds the item
    // Spacers count as items too. In horizontalLayoutLevels two labels take 0 and 1, a spacer
    // takes 2, and the next label is 3, so inserting an item shifts the index of those after it,
    // here and in kSpacers.
    int index;              // position in a box layout, splitter or tab widget; grid row
    // The defaults from here on let the other macros stop after six values; only GRID supplies all
    // nine.
    int column = 0;
    // Spans can overlap between columns. In gridLayout_5, MtEdGenreSourceCmb starts at row 0 with
    // span 2 and covers rows 0 and 1, while MtEdComposerLb starts at row 1 with span 2 and covers
    // rows 1 and 2.
    int rowSpan = 1;
    // Stays 1 throughout kMembers. It completes the four numbers, row, column, row span and column
    // span, that QGridLayout::getItemPosition returns.
    int columnSpan = 1;
};

// Spacer sizes and policies, in the order the spacers appear among the members.
struct TSpacer
{
    // Together with index this is the key to the matching SPACER row in kMembers. The layout alone
    // is not enough: horizontalLayout_23 holds three spacers, at 4, 9 and 10.
    const char* layout;
    // Has to be the same number as in the SPACER row, so both tables change together when a layout
    // gains or loses an item before the spacer.
    int index;
    // Width and height are the spacer's size hint in pixels, not the size it ends up with. An
    // Expanding spacer takes spare room beyond it: the one in horizontalLayout_2 starts from 258 x
    // 20 and widens with the window.
    int width;
    int height;
    // Kept as text so that this header does not depend on QSizePolicy; a test has to translate it
    // to or from the enum. The spacer in verticalLayout_14 is Minimum both ways, so unlike the
    // other vertical ones it does not ask for spare height.
    const char* horizontal;  // QSizePolicy::Policy name
    const char* vertical;
};

// The # operator turns the arguments into strings, so a row is written without quotes and the
// names need not exist as C++ identifiers. The macros take the class first, whereas TMember takes
// the name first. Macros ignore namespaces, and names as short as these could clash with other
// code, which is why they are undefined right after the table.
#define W(cls, name, parent) { #name, #cls, #parent, TPlace::Window, "", 0 }
// Parent and splitter are given separately, yet they are the same in every row, because a splitter
// is the direct parent of its children.
#define SPL(cls, name, parent, splitter, i) { #name, #cls, #parent, TPlace::Splitter, #splitter, i }
// The class is fixed as QWidget, so a page of another class could not be written with this macro.
// The tab widget is used both as parent and as container.
#define PAGE(name, tabs, i) { #name, "QWidget", #tabs, TPlace::Page, #tabs, i }
// For a widget, parent is the widget that carries the layout; for a nested layout, the outer
// layout is written twice. BOX(QLineEdit, DestDirEd, frameOutDir, horizontalLayout, 0) becomes
// name DestDirEd, class QLineEdit, parent frameOutDir, container horizontalLayout, index 0.
#define BOX(cls, name, parent, layout, i) { #name, #cls, #parent, TPlace::Box, #layout, i }
// The row goes into index and the column into column. For OutBitCmb the numbers 3, 3, 1, 1 mean
// row 3, column 3 and a span of one cell.
#define GRID(cls, name, parent, layout, r, c, rs, cs) { #name, #cls, #parent, TPlace::Grid, #layout, r, c, rs, cs }
// The widget goes into parent and container stays empty, because the layout is not an item of
// anything.
#define LAYOUT(cls, name, widget) { #name, #cls, #widget, TPlace::Installed, "", 0 }
// The layout fills parent as well as container, since a spacer has no parent of its own in Qt.
// Each use needs an entry in kSpacers.
#define SPACER(layout, i) { "", "QSpacerItem", #layout, TPlace::Box, #layout, i }

// Rows follow declaration order, not the order on screen: frameOutDir at grid row 2 comes before
// FileAndInfoTab at row 0. A parent or container is named in an earlier row than its contents, so
// the table can be walked once from top to bottom. The exception is MainWindow, the window itself,
// which has no row. PresetButtonGroup at the end is a QObject but not a widget, so a search
// limited to widgets does not find it.
inline const TMember kMembers[] = {
    W(QWidget, centralWidget, MainWindow),
    LAYOUT(QHBoxLayout, horizontalLayout_11, centralWidget),
    BOX(QSplitter, MainSplitter, centralWidget, horizontalLayout_11, 0),
    SPL(QFrame, frameLeft, MainSplitter, MainSplitter, 0),
    LAYOUT(QGridLayout, gridLayout, frameLeft),
    GRID(QFrame, frameOutDir, frameLeft, gridLayout, 2, 0, 1, 1),
    LAYOUT(QVBoxLayout, verticalLayout_5, frameOutDir),
    BOX(QHBoxLayout, horizontalLayout_2, verticalLayout_5, verticalLayout_5, 0),
    BOX(QLabel, label_dof, frameOutDir, horizontalLayout_2, 0),
    BOX(QLabel, DirOutGuideLb, frameOutDir, horizontalLayout_2, 1),
    SPACER(horizontalLayout_2, 2),
    BOX(QHBoxLayout, horizontalLayout, verticalLayout_5, verticalLayout_5, 1),
    BOX(QLineEdit, DestDirEd, frameOutDir, horizontalLayout, 0),
    BOX(QPushButton, DestDirBt, frameOutDir, horizontalLayout, 1),
    BOX(QPushButton, SaveStructDirBt, frameOutDir, horizontalLayout, 2),
    BOX(QPushButton, SaveNameDirBt, frameOutDir, horizontalLayout, 3),
    GRID(QTabWidget, FileAndInfoTab, frameLeft, gridLayout, 0, 0, 1, 1),
    PAGE(SourceFilesTab, FileAndInfoTab, 0),
    LAYOUT(QGridLayout, gridLayout_2, SourceFilesTab),
    GRID(QTableWidget, InFilesList, SourceFilesTab, gridLayout_2, 0, 0, 1, 1),
    PAGE(LogTab, FileAndInfoTab, 1),
    LAYOUT(QVBoxLayout, verticalLayout_8, LogTab),
    BOX(QSplitter, splitter, LogTab, verticalLayout_8, 0),
    SPL(QTextBrowser, LogBrowser, splitter, splitter, 0),
    SPL(QTableWidget, ErrorTable, splitter, splitter, 1),
    BOX(QHBoxLayout, horizontalLayout_29, verticalLayout_8, verticalLayout_8, 1),
    BOX(QLabel, ErrorLedLb, LogTab, horizontalLayout_29, 0),
    BOX(QLabel, PreEmphasisLedLb, LogTab, horizontalLayout_29, 1),
    BOX(QPushButton, SaveLogBt, LogTab, horizontalLayout_29, 2),
    BOX(QPushButton, ClearLogBt, LogTab, horizontalLayout_29, 3),
    BOX(QPushButton, RippingErrorsBt, LogTab, horizontalLayout_29, 4),
    BOX(QLabel, RipHelpLb, LogTab, horizontalLayout_29, 5),
    PAGE(ParametersTab, FileAndInfoTab, 2),
    LAYOUT(QVBoxLayout, verticalLayout_3, ParametersTab),
    BOX(QLabel, VolumeLb, ParametersTab, verticalLayout_3, 0),
    BOX(QHBoxLayout, horizontalLayoutVol, verticalLayout_3, verticalLayout_3, 1),
    BOX(QSlider, VolumeSlider, ParametersTab, horizontalLayoutVol, 0),
    BOX(QDoubleSpinBox, VolumeEd, ParametersTab, horizontalLayoutVol, 1),
    BOX(QPushButton, ResetVolumeBt, ParametersTab, horizontalLayoutVol, 2),
    BOX(QHBoxLayout, horizontalLayout_32, verticalLayout_3, verticalLayout_3, 2),
    BOX(QCheckBox, ChInvChk, ParametersTab, horizontalLayout_32, 0),
    SPACER(horizontalLayout_32, 1),
    BOX(QHBoxLayout, horizontalLayout_30, verticalLayout_3, verticalLayout_3, 3),
    BOX(QCheckBox, GaplessAlbChk, ParametersTab, horizontalLayout_30, 0),
    BOX(QLabel, TGMLb, ParametersTab, horizontalLayout_30, 1),
    BOX(QHBoxLayout, horizontalLayout_25, verticalLayout_3, verticalLayout_3, 4),
    BOX(QComboBox, MergeOutputCmb, ParametersTab, horizontalLayout_25, 0),
    BOX(QLabel, MergeOutputLb, ParametersTab, horizontalLayout_25, 1),
    BOX(QLabel, MergeOutputGuideLb, ParametersTab, horizontalLayout_25, 2),
    SPACER(horizontalLayout_25, 3),
    SPACER(verticalLayout_3, 5),
    PAGE(LevelsTableTab, FileAndInfoTab, 3),
    LAYOUT(QVBoxLayout, verticalLayout_16, LevelsTableTab),
    BOX(QHBoxLayout, horizontalLayout_31, verticalLayout_16, verticalLayout_16, 0),
    BOX(QLabel, VolumeLb5, LevelsTableTab, horizontalLayout_31, 0),
    BOX(QLabel, LNormGuideLb, LevelsTableTab, horizontalLayout_31, 1),
    BOX(QHBoxLayout, horizontalLayout_13, verticalLayout_16, verticalLayout_16, 1),
    BOX(QLabel, LevAdjLb, LevelsTableTab, horizontalLayout_13, 0),
    BOX(QComboBox, LevAdjMethodCmb, LevelsTableTab, horizontalLayout_13, 1),
    BOX(QComboBox, LevAdjDomainCmb, LevelsTableTab, horizontalLayout_13, 2),
    BOX(QCheckBox, NormNoOverloadChk, LevelsTableTab, horizontalLayout_13, 3),
    BOX(QCheckBox, CorrPeakNoOverloadChk, LevelsTableTab, horizontalLayout_13, 4),
    SPACER(horizontalLayout_13, 5),
    BOX(QHBoxLayout, horizontalLayoutVol5, verticalLayout_16, verticalLayout_16, 2),
    BOX(QSlider, VolumeSlider5, LevelsTableTab, horizontalLayoutVol5, 0),
    BOX(QDoubleSpinBox, VolumeEd5, LevelsTableTab, horizontalLayoutVol5, 1),
    BOX(QPushButton, ResetVolumeBt5, LevelsTableTab, horizontalLayoutVol5, 2),
    BOX(QHBoxLayout, horizontalLayoutLevels, verticalLayout_16, verticalLayout_16, 3),
    BOX(QLabel, label_totalpeak, LevelsTableTab, horizontalLayoutLevels, 0),
    BOX(QLabel, TotalPeakLb, LevelsTableTab, horizontalLayoutLevels, 1),
    SPACER(horizontalLayoutLevels, 2),
    BOX(QLabel, label_albumpeak, LevelsTableTab, horizontalLayoutLevels, 3),
    BOX(QLabel, AlbumPeakLb, LevelsTableTab, horizontalLayoutLevels, 4),
    SPACER(horizontalLayoutLevels, 5),
    BOX(QTableWidget, LevelsTable, LevelsTableTab, verticalLayout_16, 4),
    SPACER(verticalLayout_16, 5),
    PAGE(InfoTab, FileAndInfoTab, 4),
    LAYOUT(QVBoxLayout, verticalLayout_10, InfoTab),
    BOX(QTextBrowser, InfoBrowser, InfoTab, verticalLayout_10, 0),
    SPL(QTabWidget, RightTab, MainSplitter, MainSplitter, 1),
    PAGE(ControlTab, RightTab, 0),
    LAYOUT(QVBoxLayout, verticalLayout_11, ControlTab),
    BOX(QFrame, frameOpen, ControlTab, verticalLayout_11, 0),
    LAYOUT(QGridLayout, gridLayout_4, frameOpen),
    GRID(QPushButton, OpenSourFileBt, frameOpen, gridLayout_4, 0, 0, 1, 1),
    GRID(QPushButton, AddSourFileBt, frameOpen, gridLayout_4, 0, 1, 1, 1),
    GRID(QPushButton, DelSourFileBt, frameOpen, gridLayout_4, 0, 2, 1, 1),
    GRID(QPushButton, ClearSourFileBt, frameOpen, gridLayout_4, 0, 3, 1, 1),
    GRID(QPushButton, OpenSourFileDirBt, frameOpen, gridLayout_4, 1, 0, 1, 1),
    GRID(QPushButton, AddSourFileDirBt, frameOpen, gridLayout_4, 1, 1, 1, 1),
    GRID(QLabel, AddSubDir_Lb, frameOpen, gridLayout_4, 1, 2, 1, 1),
    GRID(QPushButton, AndSubDirBt, frameOpen, gridLayout_4, 1, 3, 1, 1),
    BOX(QFrame, frameFormat, ControlTab, verticalLayout_11, 1),
    LAYOUT(QVBoxLayout, verticalLayout_6, frameFormat),
    BOX(QGridLayout, gridLayout_6, verticalLayout_6, verticalLayout_6, 0),
    GRID(QLabel, label_fmt, frameFormat, gridLayout_6, 1, 1, 1, 1),
    GRID(QHBoxLayout, horizontalLayout_6, gridLayout_6, gridLayout_6, 5, 3, 1, 1),
    BOX(QLabel, Dither_Lb, frameFormat, horizontalLayout_6, 0),
    BOX(QPushButton, DitherBt, frameFormat, horizontalLayout_6, 1),
    GRID(QComboBox, OutBitCmb, frameFormat, gridLayout_6, 3, 3, 1, 1),
    GRID(QComboBox, FreqDiskrCmb, frameFormat, gridLayout_6, 4, 3, 1, 1),
    GRID(QComboBox, OutFormatCmb, frameFormat, gridLayout_6, 1, 3, 1, 1),
    GRID(QLabel, label_bd, frameFormat, gridLayout_6, 3, 1, 1, 1),
    GRID(QLabel, label_sr, frameFormat, gridLayout_6, 4, 1, 1, 1),
    GRID(QLabel, label_out, frameFormat, gridLayout_6, 0, 1, 1, 1),
    GRID(QLabel, OutFormatGuideLb, frameFormat, gridLayout_6, 0, 3, 1, 1),
    GRID(QLabel, FmtGuideLb, frameFormat, gridLayout_6, 1, 2, 1, 1),
    GRID(QLabel, BitDepthGuideLb, frameFormat, gridLayout_6, 3, 2, 1, 1),
    GRID(QLabel, SampleRateGuideLb, frameFormat, gridLayout_6, 4, 2, 1, 1),
    GRID(QLabel, DitherGuideLb, frameFormat, gridLayout_6, 5, 2, 1, 1),
    BOX(QFrame, frameProgress, ControlTab, verticalLayout_11, 2),
    LAYOUT(QVBoxLayout, verticalLayout_2, frameProgress),
    BOX(QLabel, BrandLabel, frameProgress, verticalLayout_2, 0),
    BOX(QProgressBar, progressAllBar, frameProgress, verticalLayout_2, 1),
    BOX(QHBoxLayout, horizontalLayout_5, verticalLayout_11, verticalLayout_11, 3),
    BOX(QLabel, ProgressDescLb, ControlTab, horizontalLayout_5, 0),
    BOX(QLabel, ProgressTimeLb, ControlTab, horizontalLayout_5, 1),
    BOX(QPushButton, ProgressDescCloseBt, ControlTab, horizontalLayout_5, 2),
    BOX(QHBoxLayout, PauseLayout, verticalLayout_11, verticalLayout_11, 4),
    BOX(QVBoxLayout, PausePriorityLayout, PauseLayout, PauseLayout, 0),
    BOX(QComboBox, ProcessPriorCmb, ControlTab, PausePriorityLayout, 0),
    BOX(QPushButton, PauseBt, ControlTab, PausePriorityLayout, 1),
    BOX(QPushButton, StartBt, ControlTab, PauseLayout, 1),
    BOX(QFrame, frameStart, ControlTab, verticalLayout_11, 5),
    LAYOUT(QVBoxLayout, verticalLayout, frameStart),
    SPACER(verticalLayout, 0),
    BOX(QFrame, PresetFrame, frameStart, verticalLayout, 1),
    LAYOUT(QHBoxLayout, horizontalLayout_8, PresetFrame),
    BOX(QToolButton, PresetFav0_Bt, PresetFrame, horizontalLayout_8, 0),
    BOX(QToolButton, PresetFav1_Bt, PresetFrame, horizontalLayout_8, 1),
    BOX(QToolButton, PresetFav2_Bt, PresetFrame, horizontalLayout_8, 2),
    BOX(QToolButton, PresetFav3_Bt, PresetFrame, horizontalLayout_8, 3),
    BOX(QToolButton, PresetMenuBt, PresetFrame, horizontalLayout_8, 4),
    BOX(QHBoxLayout, horizontalLayout_3, verticalLayout, verticalLayout, 2),
    BOX(QPushButton, ToolsBt, frameStart, horizontalLayout_3, 0),
    BOX(QPushButton, SettingsBt, frameStart, horizontalLayout_3, 1),
    BOX(QPushButton, AboutBt, frameStart, horizontalLayout_3, 2),
    BOX(QPushButton, HelpButton, frameStart, horizontalLayout_3, 3),
    PAGE(MetaEdTab, RightTab, 1),
    LAYOUT(QVBoxLayout, verticalLayout_4, MetaEdTab),
    BOX(QLabel, MetaGuideLb, MetaEdTab, verticalLayout_4, 0),
    BOX(QGridLayout, gridLayout_3, verticalLayout_4, verticalLayout_4, 1),
    GRID(QLabel, MtEdFileNameLb, MetaEdTab, gridLayout_3, 0, 0, 1, 1),
    GRID(QComboBox, MtEdFileNameSourceCmb, MetaEdTab, gridLayout_3, 0, 1, 1, 1),
    GRID(QComboBox, MtEdFileNameCmb, MetaEdTab, gridLayout_3, 0, 2, 1, 1),
    GRID(QLabel, MtEdTrackLb, MetaEdTab, gridLayout_3, 1, 0, 1, 1),
    GRID(QComboBox, MtEdTrackSourceCmb, MetaEdTab, gridLayout_3, 1, 1, 1, 1),
    GRID(QComboBox, MtEdTrackCmb, MetaEdTab, gridLayout_3, 1, 2, 1, 1),
    GRID(QLabel, MtEdArtistLb, MetaEdTab, gridLayout_3, 2, 0, 1, 1),
    GRID(QComboBox, MtEdArtistSourceCmb, MetaEdTab, gridLayout_3, 2, 1, 1, 1),
    GRID(QComboBox, MtEdArtistCmb, MetaEdTab, gridLayout_3, 2, 2, 1, 1),
    GRID(QLabel, MtEdAlbumArtistLb, MetaEdTab, gridLayout_3, 3, 0, 1, 1),
    GRID(QComboBox, MtEdAlbumArtistSourceCmb, MetaEdTab, gridLayout_3, 3, 1, 1, 1),
    GRID(QComboBox, MtEdAlbumArtistCmb, MetaEdTab, gridLayout_3, 3, 2, 1, 1),
    GRID(QLabel, MtEdAlbumLb, MetaEdTab, gridLayout_3, 4, 0, 1, 1),
    GRID(QComboBox, MtEdAlbumSourceCmb, MetaEdTab, gridLayout_3, 4, 1, 1, 1),
    BOX(QHBoxLayout, AlbumLayout, verticalLayout_4, verticalLayout_4, 2),
    BOX(QComboBox, MtEdAlbumCmb, MetaEdTab, AlbumLayout, 0),
    BOX(QComboBox, MtEdYearCmb, MetaEdTab, AlbumLayout, 1),
    BOX(QHBoxLayout, ArtworkLayout, verticalLayout_4, verticalLayout_4, 3),
    BOX(QDragAndDropLabel, MtEdPictureLb, MetaEdTab, ArtworkLayout, 0),
    BOX(QVBoxLayout, verticalLayout_14, ArtworkLayout, ArtworkLayout, 1),
    BOX(QComboBox, MtEdArtworkSourceCmb, MetaEdTab, verticalLayout_14, 0),
    BOX(QComboBox, MtEdPicTypeCmb, MetaEdTab, verticalLayout_14, 1),
    BOX(QHBoxLayout, horizontalLayout_12, verticalLayout_14, verticalLayout_14, 2),
    BOX(QPushButton, MtEdPicOpenBt, MetaEdTab, horizontalLayout_12, 0),
    BOX(QPushButton, MtEdPicExportBt, MetaEdTab, horizontalLayout_12, 1),
    BOX(QPushButton, SearchSongInfoBt, MetaEdTab, verticalLayout_14, 3),
    SPACER(verticalLayout_14, 4),
    SPACER(ArtworkLayout, 2),
    BOX(QHBoxLayout, horizontalLayout_23, verticalLayout_4, verticalLayout_4, 4),
    BOX(QLabel, MtEdTrackNumLb, MetaEdTab, horizontalLayout_23, 0),
    BOX(QLineEdit, MtEdTrackNumEd, MetaEdTab, horizontalLayout_23, 1),
    BOX(QLabel, MtEdTrackCntLb, MetaEdTab, horizontalLayout_23, 2),
    BOX(QLineEdit, MtEdTrackCntEd, MetaEdTab, horizontalLayout_23, 3),
    SPACER(horizontalLayout_23, 4),
    BOX(QLabel, MtEdDiskNumLb, MetaEdTab, horizontalLayout_23, 5),
    BOX(QLineEdit, MtEdDiskNumEd, MetaEdTab, horizontalLayout_23, 6),
    BOX(QLabel, MtEdDiskCntLb, MetaEdTab, horizontalLayout_23, 7),
    BOX(QLineEdit, MtEdDiskCntEd, MetaEdTab, horizontalLayout_23, 8),
    SPACER(horizontalLayout_23, 9),
    SPACER(horizontalLayout_23, 10),
    BOX(QGridLayout, gridLayout_5, verticalLayout_4, verticalLayout_4, 5),
    GRID(QLabel, MtEdGenreLb, MetaEdTab, gridLayout_5, 0, 0, 1, 1),
    GRID(QComboBox, MtEdGenreSourceCmb, MetaEdTab, gridLayout_5, 0, 1, 2, 1),
    GRID(QComboBox, MtEdGenreCmb, MetaEdTab, gridLayout_5, 0, 2, 2, 1),
    GRID(QLabel, MtEdComposerLb, MetaEdTab, gridLayout_5, 1, 0, 2, 1),
    GRID(QComboBox, MtEdComposerSourceCmb, MetaEdTab, gridLayout_5, 2, 1, 1, 1),
    GRID(QComboBox, MtEdComposerCmb, MetaEdTab, gridLayout_5, 2, 2, 1, 1),
    BOX(QTableWidget, MtEdCommTable, MetaEdTab, verticalLayout_4, 6),
    BOX(QHBoxLayout, CtrlButtonLayout, verticalLayout_4, verticalLayout_4, 7),
    BOX(QPushButton, MtEdCancelAllBt, MetaEdTab, CtrlButtonLayout, 0),
    BOX(QPushButton, MtEdCancelBt, MetaEdTab, CtrlButtonLayout, 1),
    BOX(QPushButton, MtEdSaveBt, MetaEdTab, CtrlButtonLayout, 2),
    BOX(QPushButton, MtEdSaveAllBt, MetaEdTab, CtrlButtonLayout, 3),
    PAGE(AlbumArtTab, RightTab, 2),
    LAYOUT(QVBoxLayout, verticalLayout_9, AlbumArtTab),
    BOX(QHBoxLayout, horizontalLayout_7, verticalLayout_9, verticalLayout_9, 0),
    SPACER(horizontalLayout_7, 0),
    BOX(QDragAndDropLabel, AlbumArtLb, AlbumArtTab, horizontalLayout_7, 1),
    SPACER(horizontalLayout_7, 2),
    BOX(QHBoxLayout, horizontalLayout_4, verticalLayout_9, verticalLayout_9, 1),
    BOX(QComboBox, AlbumArtPicTypeCmb, AlbumArtTab, horizontalLayout_4, 0),
    BOX(QPushButton, AlbumArtPicOpenBt, AlbumArtTab, horizontalLayout_4, 1),
    BOX(QLabel, AlbArtGuideLb, AlbumArtTab, verticalLayout_9, 2),
    SPACER(verticalLayout_9, 3),
    PAGE(StatisticsTab, RightTab, 3),
    LAYOUT(QVBoxLayout, verticalLayout_7, StatisticsTab),
    BOX(QHBoxLayout, horizontalLayout_26, verticalLayout_7, verticalLayout_7, 0),
    BOX(QLabel, label_DirStat, StatisticsTab, horizontalLayout_26, 0),
    BOX(QLabel, DirStatValueLb, StatisticsTab, horizontalLayout_26, 1),
    BOX(QHBoxLayout, horizontalLayout_27, verticalLayout_7, verticalLayout_7, 1),
    BOX(QLabel, label_ISOStat, StatisticsTab, horizontalLayout_27, 0),
    BOX(QLabel, ISOStatValueLb, StatisticsTab, horizontalLayout_27, 1),
    BOX(QHBoxLayout, horizontalLayout_28, verticalLayout_7, verticalLayout_7, 2),
    BOX(QLabel, label_FileNameStat, StatisticsTab, horizontalLayout_28, 0),
    BOX(QLabel, FileNameStatLb, StatisticsTab, horizontalLayout_28, 1),
    BOX(QLabel, label_filelevhist, StatisticsTab, verticalLayout_7, 3),
    BOX(QGraphicsView, graphicsView, StatisticsTab, verticalLayout_7, 4),
    BOX(QLabel, label_alblevhist, StatisticsTab, verticalLayout_7, 5),
    BOX(QGraphicsView, graphicsView_2, StatisticsTab, verticalLayout_7, 6),
    BOX(QLabel, label_totallevhist, StatisticsTab, verticalLayout_7, 7),
    BOX(QGraphicsView, graphicsView_3, StatisticsTab, verticalLayout_7, 8),
    W(QMenuBar, menuBar, MainWindow),
    W(QStatusBar, statusBar, MainWindow),
    W(QButtonGroup, PresetButtonGroup, MainWindow),
};

#undef W
#undef SPL
#undef PAGE
#undef BOX
#undef GRID
#undef LAYOUT
#undef SPACER

// Expanding spacers are 40 x 20 (Expanding x Minimum), vertical ones 20 x 40
// (Minimum x Expanding), unless sized otherwise.
inline const TSpacer kSpacers[] = {
    {"horizontalLayout_2", 2, 258, 20, "Expanding", "Minimum"},
    {"horizontalLayout_32", 1, 40, 20, "Expanding", "Minimum"},
    {"horizontalLayout_25", 3, 40, 20, "Expanding", "Minimum"},
    {"verticalLayout_3", 5, 20, 417, "Minimum", "Expanding"},
    {"horizontalLayout_13", 5, 40, 20, "Expanding", "Minimum"},
    {"horizontalLayoutLevels", 2, 40, 20, "Expanding", "Minimum"},
    {"horizontalLayoutLevels", 5, 40, 20, "Expanding", "Minimum"},
    {"verticalLayout_16", 5, 20, 40, "Minimum", "Expanding"},
    {"verticalLayout", 0, 20, 40, "Minimum", "Expanding"},
    {"verticalLayout_14", 4, 20, 40, "Minimum", "Minimum"},
    {"ArtworkLayout", 2, 40, 20, "Expanding", "Minimum"},
    {"horizontalLayout_23", 4, 40, 20, "Expanding", "Minimum"},
    {"horizontalLayout_23", 9, 40, 20, "Expanding", "Minimum"},
    {"horizontalLayout_23", 10, 40, 20, "Expanding", "Minimum"},
    {"horizontalLayout_7", 0, 40, 20, "Expanding", "Minimum"},
    {"horizontalLayout_7", 2, 40, 20, "Expanding", "Minimum"},
    {"verticalLayout_9", 3, 20, 328, "Minimum", "Expanding"},
};

// The metadata editor's source combos (names ending in SourceCmb) and value combos.
inline const char* const kSourceCombos[] = {
    "MtEdFileNameSourceCmb", "MtEdTrackSourceCmb", "MtEdArtistSourceCmb", "MtEdAlbumArtistSourceCmb",
    "MtEdAlbumSourceCmb",    "MtEdArtworkSourceCmb", "MtEdGenreSourceCmb", "MtEdComposerSourceCmb"};
// Runs parallel to kSourceCombos except at position 5, where that list has the artwork source and
// this one has the year. The year has no source combo in kMembers and the artwork has no value
// combo, so pairing the two lists by index would join unrelated widgets there.
inline const char* const kValueCombos[] = {
    "MtEdFileNameCmb", "MtEdTrackCmb", "MtEdArtistCmb", "MtEdAlbumArtistCmb",
    "MtEdAlbumCmb",    "MtEdYearCmb",  "MtEdGenreCmb",  "MtEdComposerCmb"};

// The guide labels: link text and page path of each.
struct TGuide
{
    // Object name of a QLabel in kMembers. AddGuideRows also uses it as the name of the data row,
    // so it should stay unique.
    const char* label;
    // Read with QString::fromLatin1, as are the other two fields, so the text has to stay within
    // Latin-1; UTF-8 characters beyond ASCII would come out wrong.
    const char* caption;
    // Starts with a slash and leaves out the host. It may end in a fragment, as for
    // BitDepthGuideLb, so it is not purely a URL path: passed to QUrl::setPath, the # would be
    // encoded instead of starting the fragment.
    const char* path;
};

// In the order the labels have in kMembers. The labels cannot be collected by a name ending, since
// RipHelpLb and TGMLb do not end in GuideLb. The short caption [?] belongs to the four labels in
// column 2 of gridLayout_6, between a setting's name and its control; the others spell out the
// link. A new guide label needs a row here as well as in kMembers, or AddGuideRows produces no
// data for it.
inline const TGuide kGuides[] = {
    {"DirOutGuideLb", "Read guide...", "/tutorials/output-directory"},
    {"RipHelpLb", "Read guide...", "/cd-ripper/visual-cd-rip-error-display"},
    {"TGMLb", "Read guide...", "/tutorials/true-gapless-conversion"},
    {"MergeOutputGuideLb", "Read guide...", "/tutorials/audio-joiner"},
    {"LNormGuideLb", "Read guide...", "/tutorials/normalize-audio"},
    {"OutFormatGuideLb", "Read guide...", "/content/how-improve-sound-quality"},
    {"FmtGuideLb", "[?]", "/educational/best-audio-file-format"},
    {"BitDepthGuideLb", "[?]", "/educational/hi-res-audio#what-hi-res-audio"},
    {"SampleRateGuideLb", "[?]", "/educational/resampling"},
    {"DitherGuideLb", "[?]", "/educational/dithering-audio"},
    {"MetaGuideLb", "Read guide...", "/metadata-editor/dsf-wav-flac-meta-tag-editor"},
    {"AlbArtGuideLb", "Read guide...", "/metadata-editor/album-artwork"},
};

} // namespace FormTree
