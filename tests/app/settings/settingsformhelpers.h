/*
 * Gives tests a ready-built settings form, a table of expected guide links and a way to bring a
 * control's page forward. Constructing TForm runs setupUi on the recording dialog, after which
 * tests reach controls through ui and read the calls from the dialog. The table's labels are
 * object names, so an entry can be looked up in the built form.
 */
#pragma once

#include "settingsdialogdouble.h"
#include "tests/app/formtestcommon.h"
#include "ui_tsettingsdialog.h"

#include <memory>

// Helpers the settings dialog form tests share.
namespace SettingsFormTest {

// The stand-in dialog with the form built on it, as the dialog will do.
struct TForm
{
    // Owns the widgets through Qt's parent links and deletes them when it is destroyed.
    TSettingsDialogDouble dialog;
    // Holds plain pointers to widgets that belong to dialog, so they are valid only while this
    // TForm lives.
    Ui_TSettingsDialog ui;
    // Both members are constructed before this body runs, so setupUi receives a complete dialog.
    TForm() { ui.setupUi(&dialog); }
};

// The guide labels as the design describes them: the link's text, its
// colour and the topic of the guide page it opens.
struct TGuide
{
    // Object name of the label, spelled exactly as in the form, including "FilrterModeGuideLb". It
    // is unique in the table and serves as the key.
    const char* label;
    // Visible link text; "Read guide..." except for UncompressedLb and ISOConvertGuideLb.
    const char* caption;
    // One of two blues, #0068da or #0000ff. The choice does not follow the page: General has both.
    const char* colour;
    // Not a key, since topics repeat: label_47 and label_48 both have "external audio codecs".
    const char* topic;
};

// Grouped by page, and within a page in the order in which the labels stand in the form tree.
inline const TGuide kGuides[] = {
    // General
    {"UsedCPUGuideLb", "Read guide...", "#0068da", "using several processor cores"},
    {"DontMakeDSPGuideLb", "Read guide...", "#0000ff", "bit-perfect conversion of ISO images"},
    {"SmoothDCGuideLb", "Read guide...", "#0000ff", "DC smoothing"},
    {"FilrterModeGuideLb", "Read guide...", "#0000ff", "improving sound quality"},
    {"DSDGuideLb", "Read guide...", "#0000ff", "noise, overload and stability of DSD audio"},
    {"OutputAttenuatorGuideLb", "Read guide...", "#0000ff",
     "distortions when ISO images are converted to DSF, WAV, FLAC or AIFF"},
    {"DitherGuideLb", "Read guide...", "#0000ff", "dithering"},
    {"UncompressedLb", "Uncompressed", "#0000ff", "uncompressed FLAC"},
    {"FLACGuideLb", "Read guide...", "#0000ff", "FLAC sound quality"},
    {"DefaultAvgNormLvGuideLb", "Read guide...", "#0000ff", "the default average normalisation level"},
    // BWF
    {"BWFGuideLb", "Read guide...", "#0000ff", "the Broadcast Wave Format"},
    {"LoudR128GuideLb", "Read guide...", "#0068da", "level analysis for normalisation"},
    // Input Formats
    {"label_47", "Read guide...", "#0068da", "external audio codecs"},
    // CD Ripper/ISO
    {"ISOStereoMultichGuideLb", "Read guide...", "#0000ff",
     "extracting stereo and multichannel tracks from ISO images"},
    {"ISOSkipTrackGuideLb", "Read guide...", "#0000ff",
     "removing the pause at the start of first tracks of ISO images"},
    {"ISOConvertGuideLb", "Read ISO conversion guide...", "#0000ff", "the ISO conversion manual as a whole"},
    {"ISOSkipTrackGuideLb_2", "Read guide...", "#0000ff", "the fast CD ripper"},
    {"LunettaGuideLb", "Read guide...", "#0000ff", "using a custom CD metadata program when ripping"},
    // Output Formats
    {"label_48", "Read guide...", "#0068da", "external audio codecs"},
    // Metadata
    {"EncodeId3iTunesCompatibleGuideLb", "Read guide...", "#0068da", "iTunes-compatible metadata"},
    {"ForceUnknownChunksGuideLb", "Read guide...", "#0068da", "unknown chunks"},
    {"Force32bitWAVGuideLb", "Read guide...", "#0068da", "32-bit WAV files"},
    {"ForceNoMarkersRF64GuideLb", "Read guide...", "#0068da", "omitting RF64 markers"},
    {"ForceNoId3GuideLb", "Read guide...", "#0068da", "omitting metadata"},
    {"ID3PreDataChunkGuideLb", "Read guide...", "#0068da", "metadata at the beginning of the file"},
    {"ForceNoAllChunksGuideLb", "Read guide...", "#0068da", "omitting chunks"},
    {"PickUpArtworkFileGuideLb", "Read guide...", "#0068da", "picking up album artwork"},
    {"ReNameLastDirsArtistAlbumGuideLb", "Read guide...", "#0068da", "the file path and name template"},
    {"DontLimitPathLenGuideLb", "Read guide...", "#0068da", "the output directory"},
    {"ExtractFileToISODirGuideLb", "Read guide...", "#0068da",
     "the target directory of files extracted from ISO images"},
    {"MetaDataTextEncodingGuideLb", "Read guide...", "#0068da", "metadata text encoding"},
    {"MaxSizeArtworkFileGuideLb", "Read guide...", "#0068da", "the maximum artwork size"},
    {"CopyAddFilesGuideLb", "Read guide...", "#0068da", "copying additional files"},
    {"CueEncodingGuideLb", "Read guide...", "#0068da", "the text encoding of cue sheets"},
    {"FileNameTemplateGuideLb", "Read guide...", "#0068da", "the file path and name template"},
    // Interface
    {"SkinGuideLb", "Read guide...", "#0068da", "skins"},
    {"SaveLNormGuideLb", "Read guide...", "#0000ff", "the default average normalisation level"},
    // Misc
    {"ProcessingPriorityGuideLb", "Read guide...", "#0068da", "processing priority"},
    {"CheckUpdGuideLb", "Read guide...", "#0068da", "updating the program"},
};

// Brings the page that holds `widget` to the front of the form's tab widget.
inline void ShowPageOf(Ui_TSettingsDialog& ui, QWidget* widget)
{
    // A widget outside the pages, such as the button box, matches nothing and leaves the current
    // page as it was. A page passed as the widget matches nothing either, because isAncestorOf is
    // false for the widget itself.
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        // Looks through any depth of nesting, so a checkbox in ISOframe still finds tab_4 at index
        // 3. Pages do not contain each other, so at most one matches.
        if (ui.tabWidget->widget(i)->isAncestorOf(widget))
            ui.tabWidget->setCurrentIndex(i);
    }
}

} // namespace SettingsFormTest
