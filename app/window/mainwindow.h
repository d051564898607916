#pragma once

// The program's one top-level window and the owner of every long-lived
// object: the option record, the form, the workers and their pool, the
// timers, menus and status labels.
//
// One class, many files: its code lives in mainwindow_<area>.cpp files in
// the folders of the features they serve, and the sections below list the
// members and operations in the same areas.
//   window/mainwindow.cpp            construction, teardown, event overrides, statics
//   window/mainwindow_menus.cpp      menus, shortcut actions, the constructor's connections
//   window/mainwindow_widgets.cpp    tab, splitter and preset slots
//   window/mainwindow_fonts.cpp      the two fonts and their fitting
//   window/mainwindow_helpers.cpp    tab search, shortcut tool tips, combo widths
//   window/mainwindow_folders.cpp    system folders and the log files
//   window/mainwindow_log.cpp        the log view and its buffer
//   window/mainwindow_show.cpp       first show and teardown of the workers
//   window/mainwindow_messages.cpp   message boxes for workers, help and About
//   window/mainwindow_status.cpp     the status-bar switches
//   window/mainwindow_skin.cpp       the skin, the link colour, the brand image
//   window/mainwindow_player.cpp     external player and editor of an input
//   settings/mainwindow_settings.cpp reading and writing the settings store
//   input/mainwindow_input.cpp       the input list
//   input/mainwindow_inputscan.cpp   folder scans, drag and drop
//   control/mainwindow_control.cpp   a conversion run
//   control/mainwindow_outputchoices.cpp  output format, rate, bit depth, dither, gapless, merge
//   control/mainwindow_outputpaths.cpp    output folders and files
//   codecs/mainwindow_codecs.cpp     the codec tables and the missing codecs
//   codecs/mainwindow_codecdownload.cpp   asking for and downloading a codec
//   codecs/mainwindow_codecinstall.cpp    installing a downloaded codec
//   metadata/mainwindow_metadata.cpp the metadata editor and scanner
//   metadata/mainwindow_artwork.cpp  the editor's picture per type: load, drop, remove
//   metadata/mainwindow_albumart.cpp the album picture of the batch: load, remove
//   cd/mainwindow_cd.cpp             CD ripping results and the CD database
//   tools/mainwindow_tools.cpp       updates, news and the tools dialog
//
// Members are declared in construction order; their initial values are the
// window's start state.

#include "app/input/tcheckbeforeconvert.h"
#include "app/input/tdirfilescaner.h"
#include "app/metadata/tmetatageditor.h"
#include "app/metadata/tscanmetadata.h"
#include "app/settings/settingsstore.h"
#include "app/settings/tsettings.h"
#include "app/window/tlogline.h"
#include "containers/twavwork.h"
#include "engine/process/tqcustomprocess.h"
#include "engine/records/tadditionalextensions.h"
#include "engine/records/tcderrordisplay.h"
#include "engine/records/tcuttedfiles.h"
#include "engine/records/tdomainalbumdata.h"
#include "engine/records/tmeasurements.h"
#include "engine/tconvthread.h"
#include "tconverter1ch.h"
#include "tsigmadeltamod.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <functional>
#include <memory>

class ConvertInputGroup;
class QAbstractButton;
class QAction;
class QActionGroup;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QImage;
class QLabel;
class QMenu;
class QProgressBar;
class QRect;
class QPushButton;
class QSettings;
class QTabWidget;
class TConvThread;
class TDownloadFile;
class TLabelClicked;
class TSelectLunettaDlg;
class TUpdater;
class Ui_MainWindow;

// One conversion worker's run record. FileIn empty: the slot is free.
struct TThreadSlot
{
    TConvThread* Thread = nullptr;    // element of MainWindow::mConvThreads
    QString FileIn;                   // the file the worker converts
    QString FileInOriginal;           // the input as the user listed it
    QProgressBar* ProgressBar = nullptr;
    qint32 Finished = 0;              // set to 0 when the slot's file ends
};

// What one item of a status-bar switch's menu writes: an on/off item
// writes BoolValue through BoolTarget, a multiple-choice item IntValue
// through IntTarget (the other target is null). The item's action holds the
// record's address as a void* in its data.
struct TSetCheckBoxData
{
    bool* BoolTarget = nullptr;
    qint32* IntTarget = nullptr;
    bool BoolValue = false;
    qint32 IntValue = 0;
};

// One connection the constructor made, as it asked for it.
struct TMadeConnection
{
    const QObject* Sender = nullptr;
    QString Signal;
    const QObject* Receiver = nullptr;
    QString Slot;
    Qt::ConnectionType Type = Qt::AutoConnection;
    bool Made = false;
};

// One finished output file and its count of clipped samples.
struct TClippingListEl
{
    QString FileName;
    qint64 ClippedSamples = 0;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
    // The settings dialog edits the window's record and members in place.
    friend class TSettingsDialog;

public:
    // A queued folder scan of the input list.
    struct TDirForScan
    {
        QString Dir;
        bool Scanned = false;
    };
    // A ripped CD track with read errors.
    struct TDamagedCDTrack
    {
        QString TrackFileName;
        quint64 ErrorBytesCnt = 0;
        quint64 ErrorsProbablyRecovered = 0;
        quint64 FileLen_bytes = 0;
    };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Cached cache folder, cached data folder (empty: choose again) and the
    // translated "as input " of the output choices.
    static QString mCachPathStatic;
    static QString mDataLocationPathStatic;
    static QString mOutAsInputText;

    // ---- window/mainwindow_helpers.cpp
    static int SearchTabByName(QTabWidget* Tabs, QString Title);
    void AppendShortcutToToolTip(QAbstractButton* Button);
    void AppendShortcutsToButtons();
    void AdjustComboBoxItemWidth(QComboBox* Combo);
    void ManageTabs();

    // ---- window/mainwindow_widgets.cpp
    static bool RemoveTabByTitle(QTabWidget* Tabs, QString Title);

    // ---- window/mainwindow_fonts.cpp
    QFont GetButtonsFont();
    QFont GetTableFont();
    bool SetButtonsFont(QFont Font);
    bool SetTableFont(QFont Font);
    void SetFontButtonsChild(const QList<QObject*>& Children, QFont Font);
    float GetFitTextToButtonCoeff(QPushButton* Button);
    void FixCssFocusIssue();

    // ---- window/mainwindow_folders.cpp
    static QString GetSysPathStatic(QStandardPaths::StandardLocation Location);
    // GetSysPathStatic's choice among the platform's candidates, in the
    // platform's order.
    static QString ChooseSysPath(QStandardPaths::StandardLocation Location, const QStringList& candidates);
    static QString GetLogFileName();
    // The log file under a given data folder; the temporary folder stands in
    // for an empty one (and says so in the log).
    static QString GetLogFileNameIn(QString DataFolder);
    static QString GetDataLocationPath();
    // "search_engines.ini" in the data folder: the web search presets.
    static QString GetSearchEngineFileName();
    static QString GetCachPathStatic();

    // ---- window/mainwindow.cpp
    // Makes one progress bar of the worker pool. A bar that cannot be made
    // (an exception) ends the construction with mConstructed false.
    static QProgressBar* (*sCreatePoolProgressBar)(QWidget* Parent);

    // ---- window/mainwindow_show.cpp
    void ShowWin();
    // Shows every page of both sides once and fixes the splitter's border:
    // switching pages afterwards moves no border.
    void KeepSplitterAcrossPages();
    void Destroy();
    // The splitter's sizes at the first show: exactly one collapsed pane
    // gives the visible width's third to the right pane.
    static QList<int> RescuedSplitterSizes(const QList<int>& Sizes);

    // ---- window/mainwindow_menus.cpp
    // QObject::connect with the signatures as strings; kept in
    // mMadeConnections.
    bool MakeConnection(const QObject* Sender, const char* Signal, const QObject* Receiver, const char* Slot,
                        Qt::ConnectionType Type);

    // ---- window/mainwindow_messages.cpp
    void DisplayMessage(QString Message, int Icon, bool PopUp);
    void setEnableControls(bool Enable);

    // ---- window/mainwindow_status.cpp
    void ShowSettingsInStatus();
    // The eleven clickable status labels after mpLabel, made once by the
    // constructor in their place among its steps.
    void CreateStatusLabels();
    // The ISO and downmix modes derived from the settings (ISO 1..4,
    // downmix -1 off or 0..2); each sets its mirror and returns it.
    qint32 SetISOMode();
    qint32 SetDownmixMode();
    // No menu while a batch runs, nor for a switch without its variable.
    bool StatusMenuAllowed(void* VariableToSet) const;
    // Makes the item with this data current (none when absent), once per
    // refresh: not from the refresh that the combo's own change starts.
    void SyncStatusCombo(QComboBox* Combo, qint32 Value);

    // ---- window/mainwindow_skin.cpp
    void SetSkin();

    // ---- settings/mainwindow_settings.cpp
    // The store object for a path (empty: the native store) into
    // mSettingsStore; false when none could be made.
    bool CreateSettings(QString Path);
    bool ReadSettings(TSettings& Settings, QString Path);
    // False when the store could not be made or saved; true when written or
    // while the settings are locked.
    bool WriteSettings(QString Path);
    void LoadLanguage();
    // Folders searched for the program's own translations, first match wins.
    static QStringList TranslationFolders();
    // Runs the settings dialog on page `tab` and applies what it changed.
    void ShowSettings(int tab);
    // The cores choice of the settings dialog, clamped to 0..mIdealThreadCount.
    void SetConvThreadCountNew(int index);
    // What the store keeps of the window, from its members and widgets.
    TStoreWindowState StoreStateFromWindow();

    // ---- input/mainwindow_input.cpp
    void SetInputFileTableHeaders();
    void SetNativeInExtensions(QStringList& List);
    void SetAddInExtensions(QStringList& Exts, QStringList& Names);
    void FillInExtsList(QStringList& List);
    bool AllowedExtention(QString Path);
    QStringList CreateFileFilterForOpenDialog();
    // The column-0 paths of all rows, in row order.
    QStringList InFilesListPaths() const;
    void InFilesListInsertRows(QStringList Paths);
    void SortFileList();
    void InFilesListClear();
    void RemoveInputFilesInt(QStringList& Paths);
    // Drops inputs that are outputs of other inputs; any thread.
    static void RemoveInputFiles(QStringList& Paths, QString OutDir, bool SaveStructDir, bool SaveNameDir,
                                 QString OutFormat);
    void ActivateInFilesList();
    void InFilesListSetRow(int row);
    // Asks for files and adds them (ReplaceList: they replace the list); a
    // cancelled dialog changes nothing.
    void AddSourceFiles(bool ReplaceList);

    // ---- input/mainwindow_inputscan.cpp
    // Scans the folder unless a scan runs (it then waits in the queue).
    void StartDirScan(QString Folder, bool ClearFoundOnStop);
    // The folder chosen in the folder dialog; empty when it was cancelled.
    QString AskInputFolder();
    // Queues the folder and scans it (empty: the dialog was cancelled).
    void AddInputFolder(const QString& Folder);
    // A trace line of the folder scan and the drops into the window log.
    void InputTrace(const QString& Line);
    // The status-bar label (and its tool tip) and the progress text.
    void ShowScanState(const QString& Text);
    // The codec check of new inputs; Tag names the caller in the trace lines,
    // which go to the log view too unless ToLogView is false.
    void CheckCodecsOfNewInputs(const QStringList& Files, const QString& Tag, bool ToLogView = true);

    // ---- control/mainwindow_levels.cpp
    void AssingLevelControlLists();
    void LevelTableSetHeaders();
    // The levels computation at the end of a measuring pass: the records
    // completed and sorted, their groups and the batch's reference, the
    // "To average" gains, the levels table and its labels.
    void FillLevelsTable();
    void CalculatePeaks();
    void CalculatePeakOverAvgLevelsR128(double Target);
    // Adds a record's value (peak, or peak over loudness) to its group and to
    // the batch's reference; a value that does not count only makes sure
    // the group exists.
    void GroupMeasurement(int Index, double Value, bool Counts, bool R128, double Target);
    // Position in mMeasurementGroups of the group of a record: its
    // container's when ContainerPath is set, else its folder's; -1 when none.
    int MeasurementGroupOf(const QString& Folder, const QString& ContainerPath) const;

    // ---- control/mainwindow_control.cpp
    void ClearCacheDir();
    void DeleteObsoleteFiles();
    void DrawProgressMac(float Progress);
    void StopConvert();
    // The additional files of the run's source folders beside its outputs
    // (control/additionalfiles.h); failures go to the log.
    void CopyAdditionalFiles();
    // The cache folder: CacheDir, else the system's.
    QString CacheFolder();
    // The program's own folder of temporary files inside the cache folder
    // (TCacheFolder); CacheDir set to the system's when empty. Empty when it
    // cannot be made: then nothing is cleaned.
    QString GetCachPath();

    // ---- control/mainwindow_run.cpp
    // One area of a disc image or cue sheet row for the track choice: its
    // channel count and the selected flags of its tracks.
    struct TTrackChoiceArea
    {
        int ChannelNumber = 0;
        QList<bool> Selected;
    };
    // Hands a filled job to a worker; tests replace it to read the record.
    static bool (*sStartJob)(TConvThread* Worker, TConvThread::TParams& Job);
    // Bytes available in a folder's volume for temporary files.
    static qint64 (*sAvailableTempSpace)(const QString& Folder);
    // True when the desktop has a notification service for the run's end.
    static bool (*sNotificationsAvailable)();
    // How long a start waits for the slot's worker to end its previous job.
    static int sWorkerFinishWait_ms;
    bool StartConvertFile(QString FileIn, QString FileInOriginal, TCuttedFiles CuttedFile, int FileIndex,
                          int FilesCount, QString& ErrorText);
    static bool OutputPathLengthAcceptable(int DestLength, bool Relative, qint64 MaxFilePathLength, int Limit,
                                           int Reserve);
    static bool TempSpaceLow(qint64 Available, qint64 Required);
    static QRect SlotBarGeometry(int FrameHeight, int FrameWidth, int ThreadCount, int Slot);
    // 1 start, -1 skip, 0 undecided (the list is not filled, or the track
    // lies outside the chosen area).
    static int TrackChoice(const QList<TTrackChoiceArea>& Areas, bool Filled, int Track, bool ForceReadStereo,
                           bool OnlySelectedChNum);
    // The OutBit code of a caption; -1 when refused (RefusedBits: the float
    // caption's bits, 0 when the caption does not decode).
    int OutBitCodeOf(const QString& Caption, int& RefusedBits);
    void LogRun(const QString& Message);
    // A line with the window's own markup: shown as built, coloured as
    // every line is.
    void LogRun(const TLogLine& Line);
    void SetStatusText(const QString& Text);
    void ClearMergeChain();
    QString NextInputDirOf(int Index) const;
    QList<TTrackChoiceArea> TrackAreasOf(int Row, bool& Filled) const;
    // Skips the next input when its track is unticked; true when skipped.
    bool SkipUnselectedInput();
    int PassSlotCount() const;
    // Start reads "Start", the priority and pause controls go.
    void ResetRunControls();
    void EndPassWithoutJobs(bool Failed);
    // The folders the pass made that are empty at its end go.
    void RemoveEmptyRunFolders();
    void CollectAlbumData(int Slot, const QString& FileIn);
    void FillJobLevels(TConvThread::TParams& Job, int Method, const QString& FileIn, const QString& FileInOriginal,
                       bool ImagePiece);
    void FillJobSettings(TConvThread::TParams& Job);
    int OverallPercent() const;
    // True when the pass ended.
    bool StartNextInSlot(int Slot);
    // Makes every output folder of the pass and writes a probe file in
    // each; false with the folder and the system's reason for the first
    // that refuses.
    bool OutputFoldersWritable(QString& Folder, QString& Reason);
    // FailedInput: the input whose job failed (AddCode EndFailed).
    void EndPass(int Slot, int AddCode, const QString& FailedInput = QString());

    // ---- control/mainwindow_outputchoices.cpp
    void MergeOutputCmbAssignItems();
    // True when the format at `index` can be used now (no download started).
    bool OutFormatCmbcurrentIndexChanged(int index);
    bool OutFormatCmbcurrentIndexChangedAdd(int index);
    void FillFLACRangeSRateCmb();
    void FillFullRangeSRateCmb();
    void OutBitAssignMenu();
    void FreqDiskrMenu();
    static bool DecodeBitDepth(int& bits, bool& isFloat, QString caption);
    void DisplayDither();
    // The translated "as input " item of the rate and bit-depth choices.
    const QString& AsInputText();
    // The captions of the 17 rates, PCM then DSD, with their rates in Hz.
    QList<QPair<int, QString>> SampleRateCaptions() const;
    // A rate's caption (empty for other rates); a caption's rate (0 for
    // other texts, "as input " included).
    QString SampleRateIntToStr(int rate) const;
    int SampleRateStrToInt(const QString& caption) const;
    // Rebuilds the output format list (LoadAddOutExtentions) and chooses
    // again the format, bit depth and rate shown before, where the rebuilt
    // lists still hold them.
    void ReloadOutFormatsKeepingChoices();
    // Steps a combo: direction 1 up, any other value down, wrapping.
    void RotaryOutFileFormat(int direction);
    void RotaryBitPerSample(int direction);
    void RotaryFreqDiskr(int direction);
    // The position of the first rate item matching a short rate code ("44",
    // "192", "as_in", ...); -1 for other codes or no such item.
    int SampleRateToCode(QString code);

    // ---- control/mainwindow_outputpaths.cpp
    static QString GetOutFilePath(QString In, QString OutDir, bool SaveStruct, bool SaveName, QString& Out);
    static QString GetOutFileName(QString In, QString OutDir, bool SaveStruct, bool SaveName, QString Ext,
                                  QString& Out);
    QString GetOutFilePathInt(QString In, QString& Out);
    QString GetOutFileNameInt(QString In, QString& Out);

    // ---- codecs/mainwindow_codecs.cpp
    QString GetExtOutIniFileNameObsolete();
    QString GetExtOutIniFileName();
    QString GetExtOutIniTemplateFileName();
    QString GetExtInIniFileName();
    QString GetExtInIniTemplateFileName();
    void LoadAddOutExtentions(bool Reload, QString InPath, QString OutPath);
    void CheckCodecsForDownloading();
    // True when a decoder program for ".dff" inputs exists; otherwise the
    // missing list becomes "dff" alone.
    bool DFFInDecoderExists();
    void LogCodecLine(const QString& Line);
    // Offers the first codec of the queue, taking it out.
    void StartNextQueuedCodec();
    void StartDownloadCodec(QString DisplayName, QString ExePath, QString DownloadURL, QString UnavailableMessage);
    // ---- codecs/mainwindow_codecinstall.cpp
    // Installs a verified download: a program copied, an archive unpacked
    // into a fresh folder of the codec (the end comes with the archiver's);
    // false when the archiver is missing (the installation has ended then).
    bool Unarchive(QString Folder, QString File);
    // Takes the program from the fresh folder into both tables, saves them,
    // returns to idle and offers the next codec.
    void EndUnArchiving();
    // The window's side of a failed or refused download: idle again, the
    // file gone, the next codec offered.
    void EndCodecDownloadFailed(const QString& Status);
    // The box of a failed unpacking; SuggestPackage when the archiver could
    // not run at all (the box then names the package that brings it).
    void ShowArchiverFailure(const QString& Reason, bool SuggestPackage = true);
    // Readies an installed program to run: executable by its owner (links
    // refused), logged as "Codec program ready: ". Nothing is asked: the
    // download's checksum was the gate.
    void AddAppException(QString FilePath, QWidget* Parent);
    // The archiver's end, once per run: Broken (it could not run, crashed,
    // was stopped or ended with a code other than 0) installs nothing.
    void EndArchiverRun(bool Broken, const QString& Reason, bool SuggestPackage = true);
    // The savers write List to Path (empty: the user's table file) and make
    // it the window's table; false, with the old file kept and a log line,
    // when the file cannot be written. After a reset the next save only
    // disarms the reset's mark.
    bool AdditionalExtentionsOutSave(QList<TAdditionalExtensions>& List, QString Path);
    bool AdditionalExtentionsInSave(QList<TAdditionalExtensions>& List, QString Path);
    // Appends the valid output entries of the table at Path (empty: the
    // user's "extensions_out.ini"); true.
    bool AdditionalExtentionsOutRead(QList<TAdditionalExtensions>& List, QString Path);
    // Replaces List with the input codec table at Path (empty: the user's
    // "extensions_in.ini"); true.
    bool AdditionalExtentionsInRead(QList<TAdditionalExtensions>& List, QString Path);
    bool CreateISO1bitCUEParams(QString ExePath);
    bool GetAdditionalExtensionParams(TAdditionalExtensions& Entry, int Index);
    void GetAdditionalExtentionsIn(QList<TAdditionalExtensions>& List);
    void setEnableControlsForCodecsDownload(bool Enabled);
    bool ResetAdditionalExtentionsIn();
    bool ResetAdditionalExtentionsOut();
    QString EncodeBitDepth(int bits, bool isFloat);
    int GetIndexOfNativeExtensionIn(QString Path);
    int GetIndexOfAdditionalExtensionIn(QList<TAdditionalExtensions>& Table, QString Path);
    bool IsGroupFileIn(QList<TAdditionalExtensions>& Table, QString Path);
    bool ResetCodecs(QString Text);

    // ---- metadata/mainwindow_metadata.cpp
    void adjustMtEdAlbumArt();
    qint64 GetRAMSizeForMeataArtworkCache_bytes(int percent);
    // The installed memory; tests fix it.
    static qint64 (*sRAMSize)();
    void CreateMetaTagEditorList();
    // Binds and reads one row's model when it is not bound; false outside
    // the model list.
    bool CreateMetaTagForFile(int row);
    void ClearEditArtCache();
    // Writes columns 1 to 8 and the path tooltip of a row from its model;
    // false, changing nothing, outside the rows or the models.
    bool SetInFileTableRowByMetadata(int row);
    void MetadataToInterface(int row);

    // ---- metadata/mainwindow_artwork.cpp
    // (its slots: MetadataPictureUpdated, on_MtEdPicOpenBt_pressed and
    // on_MtEdPicTypeCmb_currentIndexChanged among the metadata slots)
    // Shows in MtEdPictureLb the picture of the type (0..20) of the row's
    // model, or the drop hint; false when the row has no model.
    bool LoadPictureFromMetatags(int Row, int PictureType);
    // The folder of the pictures the editor adds to the models.
    QString EditArtPath();
    // The row the editor panel shows, when it has a model; else the status
    // bar says why a picture is not stored, and false.
    bool MetaEditRowForPicture();
    // A picture file chosen in the picture dialog (LastPicDir written when
    // accepted); false when cancelled or nothing was chosen. A file that
    // cannot be read gives a box naming it and the reason, and false.
    bool AskPictureFile(QImage& Picture, QString& FileName);
    void ConnectMtEdPictureMenu();
    void onMtEdPictureContextMenu(const QPoint& Pos);
    void RemoveMetadataPicture();

    // ---- metadata/mainwindow_albumart.cpp
    // (its slot on_AlbumArtPicOpenBt_pressed among the metadata slots)
    void ConnectAlbumArtMenu();
    void onAlbumArtContextMenu(const QPoint& Pos);
    void RemoveAlbumArtPicture();
    // ---- metadata/mainwindow_editor.cpp
    void MetadataFromInterface(int row);
    // Saves one row's model as the editor's Save does: a name that would
    // leave the folder, is no file name or names another file is refused
    // before anything is written. False with the reason in Failure.
    bool SaveMetaTagRow(int row, QString& Failure);
    // Before the input list changes: stores the shown row and offers to save
    // every model with edits its file does not hold.
    void SaveTagEditsBeforeListChange();
    // Column 0 of a row shows (and tells in its tooltip) the path.
    void SetInFilesListPath(int row, const QString& path);

    // ---- metadata/mainwindow_derive.cpp
    // The shown row's file name from the panel's track number and name, and
    // its track name from the panel's file name.
    void FileName_AsTrack_Num_NameCurrent();
    void TrackName_AsFile_NameCurrent();
    // The same for another row's model (bound and read first).
    void FileName_AsTrack_Num_NameOther(int row);
    void TrackName_AsFile_NameOther(int row);
    void intMtEdFileNameSourceCmb_currentIndexChanged(const QString& text);
    // Carrying the left row's choices and values to every other row.
    void MtEdFileNameSourceCmbApplyToAllFiles(int row);
    void MtEdMtEdTrackSourceCmbApplyToAllFiles(int row);
    void MtEdMtEdArtworkCmbApplyToAllFiles(int row);
    void SetAllAsCurrent(int row);
    // Runs `change` with the window's handler of Signal on Sender taken off,
    // so that filling a widget from data runs no handler meant for edits.
    void ChangeWithoutHandler(QObject* Sender, const char* Signal, const char* Slot,
                              const std::function<void()>& change);

    // ---- cd/mainwindow_cd.cpp
    void SetMenuCDEject();
    // Waits for a worker's thread in 50 ms slices, delivering the window's
    // posted calls between them: a worker may wait for an answer of this
    // window (an entry question), which then comes while a stop or close
    // is under way, as -1.
    void WaitForWorker(TConvThread* Worker);

    // ---- tools/mainwindow_tools.cpp
    void StartUpdate();
    // Whether a version result is presented now; may set DateLastCheckUpdate.
    bool NeedUpdate();
    QString GetContentStr(QString Data, QString Tag);
    bool DecodeDateTime(QDateTime& Result, QString Text);
    QString GetContent(QString, QString);
    // The news page opens web addresses only, in the desktop's browser.
    void ConnectInfoBrowser();
    void onInfoLinkClicked(const QUrl& url);

    // ---- window/mainwindow_player.cpp
    // Which outside program a file goes to.
    enum TSofwareType
    {
        Player = 0,
        Editor = 1,
    };
    // False for DSD files and disc images (suffix dsf, dff, iso).
    static bool isPCM(QString Path);
    // The input codec entry whose usable program serves File, or -1; the
    // entry's program and parameters are written out whenever an entry for
    // the suffix exists.
    int SearchSoftware(QString& ExePath, QString& ExeParams, QString File, TSofwareType Type);
    // Starts the program on File, or hands File to the desktop's default
    // application when the program is not usable.
    void LaunchSoftware(QString ExePath, QString ExeParams, QString File);
    void StartFileSoftware(TSofwareType Type);

signals:
    void StartDownloadInstaller(bool Start);
    void sigStartBt_clicked();
    void sigNotifyAboutProcessingComplete();

public slots:
    // ---- window/mainwindow_widgets.cpp
    void on_FileAndInfoTab_currentChanged(int index);
    void on_MainSplitter_splitterMoved(int pos, int index);
    void on_PresetFav0_Bt_toggled(bool checked);
    void on_PresetFav1_Bt_toggled(bool checked);
    void on_PresetFav2_Bt_toggled(bool checked);
    void on_PresetFav3_Bt_toggled(bool checked);

    // ---- window/mainwindow_folders.cpp
    void on_SaveLogBt_clicked();
    void on_ClearLogBt_clicked();

    // ---- window/mainwindow_log.cpp
    void onLogMessage(QString Message, QDateTime DateTime);
    void onLogMessageNative(QString Message, QDateTime DateTime);
    void onLogToScreen();
    // Opens http and https links of the view in the system's browser.
    void onLogAnchorClicked(const QUrl& Link);

    // ---- window/mainwindow_status.cpp
    void onClickISOSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickDontMakeDSPSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickFilterModeSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickMinPhaseSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickTGMSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickMergeSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickLNormSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickDownmixModeSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickCDRipSettingsMenu(QPoint Point, void* VariableToSet);
    void onClickLevelStatusLb(QPoint Point, void* VariableToSet);
    void onSetCheckBox(bool Checked);
    void onMultipleSetCheckBox(bool Checked);

    // ---- window/mainwindow_messages.cpp
    void onMessage(QString Message, int Icon, bool PopUp);
    void on_AboutBt_clicked();
    void on_HelpButton_clicked();
    void on_AboutProxy();
    void on_Tutorials();
    void on_Troubleshooting();
    void on_FAQ();
    void on_TechSupport();
    void MakeClose();

    // ---- window/mainwindow_player.cpp
    void slotCustomMenuRequested(QPoint Pos);
    void onStartFilePlayer();
    void onStartFileEditor();

    // ---- settings/mainwindow_settings.cpp
    void on_SettingsBt_clicked();
    void on_SettingsProxy();
    void on_ResetSettings();

    // ---- input/mainwindow_input.cpp
    void onFileOpened(QString FileName);
    void on_OpenSourFileBt_clicked();
    void on_AddSourFileBt_clicked();
    void on_DelSourFileBt_clicked();
    void on_ClearSourFileBt_clicked();
    void on_OpenSourFileDirBt_clicked();
    void on_AddSourFileDirBt_clicked();
    void on_AndSubDirBt_clicked(bool checked);
    void on_InFilesList_cellClicked(int row, int column);
    void Processing(quint64 FoundFilesCnt);
    void Processed(QString SearchDir, QStringList FoundFiles, QStringList FoundExts, bool CDTracksHere);

    // ---- control/mainwindow_control.cpp
    void on_StartBt_clicked();
    void on_PauseBt_clicked(bool checked);
    void on_ProgressDescCloseBt_clicked();
    void on_LevAdjMethodCmb_currentIndexChanged(int index);
    void on_LevAdjDomainCmb_currentIndexChanged(int index);
    void on_ProcessPriorCmb_currentIndexChanged(int index);
    void on_VolumeSlider_valueChanged(int value);
    void on_VolumeEd_valueChanged(double value);
    void on_VolumeSlider5_valueChanged(int Value);
    void on_VolumeEd5_valueChanged(double value);
    void on_ResetVolumeBt_pressed();
    void on_ResetVolumeBt5_pressed();
    void on_NormNoOverloadChk_stateChanged(int state);
    void on_CorrPeakNoOverloadChk_stateChanged(int state);
    void on_LevelsTable_itemSelectionChanged();
    void ExternalEvent(void* Param, int Code, long Progress, int AddCode);
    void onLowDiskSpace(bool TempFolder, QString Message);
    void onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm);
    void onMeasuredFile(TMeasurements FileMeasurements);
    void onCheckBeforeConvertProcessing(int Percent);
    void onFilesPreProcessed(QStringList NormalizedInFileList, bool NotCD_ISO_DSD, bool HasCD, bool HasDsfDff,
                             bool HasISO, qint64 ISOTempSize_bytes, qint64 FileTempSize_bytes,
                             qint64 MaxFilePathLength);
    void onNotifyAboutProcessingComplete();
    void onDeleteObsoleteFiles();
    void onStartConvert();
    void onAppendToInputFilesList(const QStringList& Files, const QStringList& OriginalFilesNames,
                                  const QList<TCuttedFiles>& CuttedFiles);

    // ---- control/mainwindow_outputchoices.cpp
    void on_DitherBt_clicked(bool checked);
    void on_GaplessAlbChk_clicked();
    void on_OutFormatCmb_currentIndexChanged(int index);
    void on_OutBitCmb_currentIndexChanged(int index);
    void on_FreqDiskrCmb_currentIndexChanged(int index);
    void on_OutBitMenu(QAction* Action);
    void on_FreqDiskrMenu(QAction* Action);
    void on_MergeOutputCmb_currentIndexChanged(int index);
    void on_DitherMenu();
    void on_AndSubDirMenu();
    void RotaryDnOutFileFormat();
    void RotaryUpOutFileFormat();
    void RotaryDnBitPerSample();
    void RotaryUpBitPerSample();
    void RotaryDnFreqDiskr();
    void RotaryUpFreqDiskr();

    // ---- control/mainwindow_outputpaths.cpp
    void on_DestDirBt_clicked();
    void on_SaveStructDirBt_clicked(bool checked);
    void on_SaveNameDirBt_clicked(bool checked);
    void on_DestDirEd_textChanged(const QString& text);

    // ---- codecs/mainwindow_codecs.cpp
    void on_ResetCodecs();
    void on_FileFormatMenu();
    void onDownloadFinished(bool Success, QString FileName);
    void onDownloadUpdProgress(qint64 Received, qint64 Total);
    void onDownloadErrorAppear(QString Error);
    // ---- codecs/mainwindow_codecinstall.cpp
    void onUnarchiveFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onUnarchiveErrorOccurred(QProcess::ProcessError error);
    void onUnarchiveCatchConsoleStdOut(QString Mess);
    void onUnarchiveCatchConsoleErrOut(QString Mess);

    // ---- metadata/mainwindow_metadata.cpp
    void onScanned();
    void Scanned_progress_perc_sig(float Percent);
    void MetadataPictureUpdated(QImage& Image, QString FileName);
    void AlbumArtPicUpdated(QImage& Image, QString FileName);
    void onCopyMtEdCommTabl();
    void onShowContextMenu(const QPoint& Pos);
    void on_MtEdSaveBt_pressed();
    void on_MtEdCancelBt_pressed();
    void on_MtEdPicOpenBt_pressed();
    void on_AlbumArtPicOpenBt_pressed();
    void on_SearchSongInfoBt_clicked();
    void on_RightTab_currentChanged(int index);
    void on_MtEdFileNameSourceCmb_currentIndexChanged(int index);
    void on_MtEdTrackSourceCmb_currentIndexChanged(int index);
    void on_MtEdArtworkSourceCmb_currentIndexChanged(int index);
    void on_MtEdPicTypeCmb_currentIndexChanged(int index);
    void on_MtEdFileNameCmb_currentTextChanged(const QString& text);
    void on_MtEdTrackCmb_currentTextChanged(const QString& text);
    void on_MtEdArtistCmb_currentTextChanged(const QString& text);
    void on_MtEdTrackNumEd_textChanged(const QString& text);
    void on_InFilesList_itemSelectionChanged();

    // ---- cd/mainwindow_cd.cpp
    void on_EjectCD();
    void onCDRipresult(QString TrackFileName, quint64 ErrorBytesCnt, quint64 ErrorsProbablyRecovered,
                       quint64 FileLen_bytes, bool PreEmphasis, TCDErrorDisplay ErrorDisplay);
    void onSelectDBMetadataEntry(qint32* Entry, QList<TDomainAlbumData>& Albums);
    void on_RippingErrorsBt_clicked();
    void on_ErrorTable_cellDoubleClicked(int row, int column);
    void ErrorTableInsertRow(QString FileName, QString ErrorType, quint64 Fatal, quint64 Recovered,
                             QString AdditionalInfo, bool PreEmphasis);

    // ---- tools/mainwindow_tools.cpp
    void onStartUpdate();
    void onResultInfoRequest(QString Info);
    void onResultVersionRequest(QString CurrentVer, QString LatestVerInYourFamily, QString LatestVer,
                                QString VerDesc);
    void onResultDownloadInstaller(QString InstallerFile, QString Error);
    void onDownloadUpdProgress(qint64 Recieved, qint64 Total, bool InstallerDownloading);
    void on_ToolsBt_clicked();

protected:
    // ---- window/mainwindow_log.cpp
    // One window log line saying that a command of the window is not
    // available in this build yet.
    void LogNotAvailable(const QString& Feature);
    // The view follows no link itself; anchor clicks reach
    // onLogAnchorClicked. Made once, before the first lines are shown.
    void ConnectLogViewLinks();
    // Inserts paragraphs at the view's cursor, each on a line of its own.
    void InsertLogViewHtml(const QString& Html);

    // ---- window/mainwindow.cpp
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Steps of the constructor.
    void FailConstruction(int Slot, const QString& Error);
    void RegisterQueuedTypes();
    void BuildTranslatedTexts();
    void InstallDesktopEntry();
    void RestoreOutputChoices();
    void RestoreStoredLevelChoices();
    void FillMetadataChoices();
    // ---- window/mainwindow_menus.cpp
    void CreateShortcutActions();
    void CreateMenus();
    void ConnectDownloadFile();
    void ConnectWorker(int Index);
    void ConnectPictureLabels();
    void ConnectInputWorkers();
    void ConnectUpdater();
    void ConnectMetadataScanner();
    // ---- window/mainwindow_fonts.cpp
    void resizeEvent(QResizeEvent* event) override;
    // ---- input/mainwindow_input.cpp
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public:
    // Data members, in construction order.
    bool mConstructed = false;
    QString mConstructionError;               // why mConstructed stayed false
    QString mHzText;
    QString mMHzText;
    QPixmap mAlbumArtPixmap;
    float mIconProgressTop = 0.9f;   // fraction of the icon's height where the progress band begins
    QString mParametersTabName;
    QString mLevelsTabName;
    QString mInfoTabName;
    bool mExtInModified = false;    // reset: the next input save writes nothing
    bool mExtOutModified = false;   // reset: the next output save writes nothing
    QList<TAdditionalExtensions> mAddExtensionsOut;
    QList<TAdditionalExtensions> mAddExtensionsIn;
    TDownloadFile* mDownloadFile = nullptr;   // parent: window
    QString mDownloadProgressText;
    // run bookkeeping
    qint32 mNextFileIndex = 0;
    qint32 mFilesDone = 0;
    QString mMergedInFile;
    QString mMergedOutFile;
    QString mMergedFirstInFile;
    QString mCurrentInputDir;
    QString mNextInputDir;
    void MendMergeChainAfterRefusal(const QString& Refused);
    void RemoveBrokenMergeChain(TConvThread* Worker);
    void RemoveMergedOutput(const QStringList& Files, const QString& Why);
    qint64 mTotalMergedSamples = 0;
    qint64 mMergedTrackNum = 0;
    quint64 mGaplessInPos = 0;
    quint64 mGaplessOutPos = 0;
    bool mRunHadRefusals = false;             // a start of this pass was refused
    bool mEndOfRunDialogOpen = false;
    QString mGroupDirName;
    QLabel* mpLabel = nullptr;                // parent: the status bar
    QList<TMeasurements> mMeasurements;
    QList<TMeasurements> mMeasurementGroups;
    QStringList mLevelTableHeaders;
    double mLevelValue_dB = -1000.0;          // -1000: no value
    bool mLevelsMeasured = false;
    bool mLevelsApplied = false;
    // the status-bar switches, parent: the status bar
    TLabelClicked* mpISOStereoMchLabel = nullptr;
    TLabelClicked* mpBitPerfectLabel = nullptr;
    TLabelClicked* mpFilterModeLabel = nullptr;
    TLabelClicked* mpMinPhaseFilterLabel = nullptr;
    TLabelClicked* mpTGMLabel = nullptr;
    TLabelClicked* mpMergeLabel = nullptr;
    TLabelClicked* mpLNormLabel = nullptr;
    TLabelClicked* mpLNormLevelLabel = nullptr;
    TLabelClicked* mpLNormOptionLabel = nullptr;
    TLabelClicked* mpDownmixOptionLabel = nullptr;
    TLabelClicked* mpCDRipOptionLabel = nullptr;
    // status switch state
    // (a switch's flag is set once its clicked signal is connected; the
    // level switch's flag also covers the level and option labels)
    bool mStatusSwitchConnectedISO = false;
    bool mStatusSwitchConnectedBitPerfect = false;
    bool mStatusSwitchConnectedFilterMode = false;
    bool mStatusSwitchConnectedMinPhase = false;
    bool mStatusSwitchConnectedTGM = false;
    bool mGaplessMode = false;
    bool mStatusSwitchConnectedMerge = false;
    bool mStatusSwitchConnectedLNorm = false;
    qint32 mISOMode = 0;                      // 1..4: stereo, multichannel, stereo only, multichannel only
    qint32 mMergeMode = 0;
    qint32 mLevelNormMode = 0;
    qint32 mDownmixMode = 0;
    bool mStatusSwitchConnectedDownmix = false;
    bool mStatusSwitchConnectedCDRip = false;
    bool mStatusComboSync = false;            // a refresh is writing a mirrored combo
    qint32 mThreadCount = 0;
    qint32 mMaxCPUCoresUsed = -1;             // -1: not read yet
    qint32 mIdealThreadCount = 0;
    ConvertInputGroup* mConvertInputGroup = nullptr;
    QList<TConverter1Ch> mGaplessResamplers;
    TSigmaDeltaMod mGaplessSDMod;
    TWavWork::TBextChunkForFileRead mBextTemplate;
    QString mBWFProcessCode;
    bool mBWFEnabled = false;
    bool mBWFCreate = false;
    bool mBWFRewrite = false;
    QByteArray mWinGeometry;
    QByteArray mCDDatabaseWinGeometry;
    TConvThread* mConvThreads = nullptr;      // array of mThreadCount workers
    TThreadSlot* mThreadSlots = nullptr;      // array of mThreadCount run records
    QSettings* mSettingsStore = nullptr;
    QTimer mLogTimer;
    bool mPreCheckRunning = false;
    TScanMetaData mScanMetaData;              // no parent
    QString mTargetPeakText;
    QString mTargetAverageText;
    QString mMsgCancelledByUser;
    QString mDropPictureText;
    QString mRateText44100;
    QString mRateText48000;
    QString mRateText88200;
    QString mRateText96000;
    QString mRateText176400;
    QString mRateText192000;
    QString mRateText352800;
    QString mRateText384000;
    QString mRateText705600;
    QString mRateText768000;
    QString mRateText1411200;
    QString mRateText1536000;
    QString mRateTextD64;
    QString mRateTextD128;
    QString mRateTextD256;
    QString mRateTextD512;
    QString mRateTextD1024;
    TSettings mSettings;
    bool mFirstShowPending = true;
    QList<TDomainAlbumData> mAlbumList;
    QString mSkinName;
    QString mDefaultSkinFile;
    bool mNoStoredGeometry = false;
    // The stored level method and domain, read before their combos are
    // filled; applied once the combos hold their items (-1: none stored).
    qint32 mStoredLevAdjMethod = -1;
    qint32 mStoredLevAdjDomain = -1;
    QList<TMetaTagEditor> mMetaTagEditors;    // one per input row
    QList<TMetaTagEditor> mMetaTagEditorsSaved;
    qint32 mMetaEditRow = -1;                 // -1: no row in the editor
    quint64 mScanNumber = 0;                  // of the last scan started
    quint64 mScanHandedOver = 0;              // of the last scan taken back
    QString mMetaPicturePath;
    QStringList mGenres;                      // by ID3v1 number
    QString mFileNameCustomText;
    QString mFileNameTrkText;
    QString mFileNameAllTrkText;
    QString mTrackCustomText;
    QString mTrackAsFileText;
    QString mTrackAllFileText;
    QString mCommonCustomText;
    QString mForAllText;
    // metadata editor state
    qint32 mMetaArtistSource = 0;
    qint32 mMetaArtworkSource = 0;
    bool mMetaArtworkChanged = false;
    bool mSettingsLocked = false;
    bool mAnalysisPass = false;
    bool mSuppressMessages = false;
    QStringList mObsoleteFiles;
    QStringList mObsoleteDirs;
    QTimer mObsoleteFilesTimer;
    QAction* mActFormatDown = nullptr;
    QAction* mActFormatUp = nullptr;
    QAction* mActBitDepthDown = nullptr;
    QAction* mActBitDepthUp = nullptr;
    QAction* mActRateDown = nullptr;
    QAction* mActRateUp = nullptr;
    QMenu* mMenuOptions = nullptr;
    QMenu* mMenuFile = nullptr;
    QMenu* mMenuConvert = nullptr;
    QMenu* mMenuFormat = nullptr;
    QActionGroup* mFormatActionGroup = nullptr;
    QMenu* mMenuBitDepth = nullptr;
    QActionGroup* mBitDepthActionGroup = nullptr;
    QMenu* mMenuRate = nullptr;
    QActionGroup* mRateActionGroup = nullptr;
    QAction* mActDither = nullptr;
    QAction* mActSubDir = nullptr;
    QList<TDirForScan> mDirsForScan;
    bool mDirScanActive = false;              // a scan's result is still to be taken
    qint64 mFoundFilesTotal = 0;              // found by the queue's scans that ended before the last
    QStringList mDirScanFound;                // their files, inserted when the queue ends
    TDirFileScaner mDirFileScaner;            // no parent
    bool mGainPass = false;
    TCheckBeforeConvert mCheckBeforeConvert;  // no parent
    bool mFontFitDone = true;                 // no font fitting pending
    bool mFitDefaultFonts = false;            // the fonts are defaults, to be fitted at the first resize
    QFont mButtonsFont;
    QFont mTableFont;
    bool mCodecsResetDone = false;
    bool mMissingCodecShown = false;
    Ui_MainWindow* ui = nullptr;
    QStringList mRunInputs;
    QStringList mRunAdditionalFiles;
    QList<TCuttedFiles> mRunCuttedFiles;
    // The output paths of the pass under way, shared with its workers.
    std::shared_ptr<TOutputReservations> mOutputReservations = std::make_shared<TOutputReservations>();
    // The folders the pass made for its outputs, shared with its workers.
    std::shared_ptr<TMadeFolders> mMadeFolders = std::make_shared<TMadeFolders>();
    // Made anew for every run (TConvThread::TParams::CDDBServerMissing).
    std::shared_ptr<std::atomic<bool>> mCDDBServerMissing;
    // Made anew for every run (TConvThread::TParams::CDAlbums).
    std::shared_ptr<TCDAlbumRegister> mCDAlbums;
    bool mConvertRunning = false;
    bool mPaused = false;
    bool mStoppedForDiskSpace = false;
    // codec download state
    QString mCodecDownloadName;
    bool mCodecDownloadRunning = false;
    QString mCodecExePath;
    QString mCodecDownloadURL;
    QString mCodecUnavailableMess;
    QString mCodecDownloadFile;
    bool mNeedMetaWriterDownload = false;
    bool mMetaWriterDownloadStarted = false;
    bool mCodecUnpacking = false;
    QString mMetaWriterExePath;
    QString mMetaWriterDownloadURL;
    TQCustomProcess mProcess;                 // no parent
    QStringList mCodecsToDownload;
    // input lists
    QStringList mCodecDownloadNames;
    QStringList mCodecDownloadPrograms;
    QStringList mCodecDownloadURLs;
    QStringList mCodecDownloadMessages;
    bool mHoldCodecDownloads = true;          // no codec download starts until the first show
    bool mCodecDownloadAsked = false;
    bool mCodecDownloadDone = false;
    // The download under way, kept with it from its start: the table
    // column it installs into, its checksum, its outcome so far.
    bool mDownloadForMetaWriter = false;
    QString mDownloadSha256;
    bool mDownloadOk = false;
    bool mDownloadErrorReported = false;
    qint64 mDownloadLoggedMegabytes = -1;     // unknown sizes log once per MB
    // Error boxes run event loops in which the worker goes on: its reports
    // wait in a queue and its end waits until the last box is closed.
    QStringList mDownloadErrorQueue;
    bool mShowingDownloadErrors = false;
    bool mDownloadEndPending = false;
    bool mPendingDownloadSuccess = false;
    QString mPendingDownloadFile;
    // Receives each verified download (cache folder, file) in place of
    // Unarchive; tests record it there.
    std::function<bool(QString, QString)> mCodecInstaller;
    // The installation under way (the archiver is mProcess).
    QString mUnarchivedFile;
    QString mCodecInstallFolder;              // the fresh folder the program is taken from
    QString mGzArchiveFile;
    QString mGzTargetDir;
    bool mGzSecondStage = false;
    bool mGzSecondStageDone = false;
    bool mCodecInstallBroken = false;         // the archiver failed: nothing is taken from the folder
    QTimer mUnarchiveTimer;                   // ends an archiver that never ends
    int mUnarchiveLimitMs = 10 * 60 * 1000;
    QString mLastLogMessage;
    QStringList mLogResumeList;
    QMutex mLogMutex;                         // guards mLogBuffer
    QStringList mLogBuffer;
    // Given each flush's lines before the buffer is emptied, with
    // mLogMutex held (a test reads every line of a run with it).
    std::function<void(const QStringList&)> mLogFlushTap;
    // The next flush into the log view scrolls it to its end (a failed
    // file's error line, where the status points).
    bool mShowLogEnd = false;
    bool mFirstShowDone = false;
    QList<TDamagedCDTrack> mDamagedCDTracks;
    quint64 mTotalFatalErrors = 0;
    quint64 mTotalRecoveredErrors = 0;
    bool mAnyPreEmphasis = false;
    quint64 mPreEmphasisResults = 0;          // results of the run with pre-emphasis
    TUpdater* mUpdater = nullptr;             // parent: window
    bool mUpdateCheckRunning = false;
    bool mUserUpdateCheck = false;
    QString mLowDiskSpaceText;
    QString mStartMessage;
    // combo state: the previous choices of the output and metadata controls
    qint32 mPrevOutFormatIndex = 0;
    qint32 mPrevBitDepthIndex = 0;
    qint32 mPrevRateIndex = 0;
    qint32 mPrevOutFormatCount = 0;
    qint32 mPrevBitDepthCount = 0;
    qint32 mPrevRateCount = 0;
    qint32 mPrevMergeIndex = 0;
    qint32 mPrevGapless = 0;
    qint32 mPrevFileNameSource = 0;
    qint32 mPrevTrackSource = 0;
    qint32 mPrevAlbumSource = 0;
    qint32 mPrevAlbumArtistSource = 0;
    qint32 mPrevArtworkSource = 0;
    qint32 mPrevArtistSource = 0;
    qint32 mPrevGenreSource = 0;
    qint32 mPrevComposerSource = 0;
    qint32 mPauseState = 0;
    bool mBatchHasCD = false;
    bool mHandleTabChange = true;             // false: FileAndInfoTab page changes are ignored
    QTranslator mTranslator;
    QTranslator mQtTranslator;
    QAction* mActCopy = nullptr;              // parent: window
    QAction* mActPreferences = nullptr;       // "Preferences..." of the menu bar
    QList<TMadeConnection> mMadeConnections;  // in the order made
    QList<TCDErrorDisplay> mCDErrors;
    bool mWindingDown = false;                // a stop or close is under way: entry questions get -1
    QPointer<TSelectLunettaDlg> mEntryDialog; // the open CD database entry dialog
    QString mOutputVolumeText;
    QStringList mNewsLines;
    QStringList mShownInfoItems;              // news items shown as new, to be marked read
    bool mInstallerDownloading = false;
    qint64 mVersion = 0;
    qint64 mLatestVersion = 0;
    qint64 mMajorVersion = 0;
    qint64 mLatestMajorVersion = 0;
    QList<TClippingListEl> mClippingList;
};
