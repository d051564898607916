#pragma once

// The settings store without the window: reading a QSettings into the option
// record and the window state that the store keeps, and writing both back.
// The window's ReadSettings / WriteSettings move that state to and from its
// widgets; everything that decides a value lives here.
//
// On this platform the native store is the INI file
// $XDG_CONFIG_HOME/brisken/Tarnwell.conf. In a new process every value comes
// back as text, so "converts to an integer" means the text is an integer:
// "abc", "1.5" and "true" in an integer key count as missing.

#include "app/settings/tsettings.h"
#include "containers/twavwork.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QSettings;
class QTranslator;

// The values of the store that do not live in the option record: window and
// dialog geometry, header and splitter states, fonts, skin, the bext
// template and the main-window controls that the store mirrors.
struct TStoreWindowState
{
    // "Geometry"
    QByteArray WinGeometry;
    QByteArray CDDatabaseWinGeometry;
    QByteArray MainWinSplitter;
    QByteArray LevelsTableHeaders;
    QByteArray MainWinFileTable;
    // "Main Settings"
    QString TargetDir;
    QString ButtonsFont;              // QFont text form
    QString TableFont;
    QString Skin;                     // path of the skin's style sheet
    int MaxCPUCoresUsed = -1;         // -1: not read yet; 0: all cores
    int IdealThreadCount = 0;
    int ThreadCount = 0;              // slots of the conversion pool
    bool TrueGapless = false;
    int MergeOutput = 0;
    // "BWF"
    TWavWork::TBextChunkForFileRead Bext;
    QString BWFProcessCode;
    bool BWFEnabled = false;
    bool BWFCreate = false;
    bool BWFRewrite = false;
    // The level-adjust choices, stored only while SaveLNorm is set. The
    // reader keeps the method and domain (-1: none read) for when their
    // combos hold their items; the writer takes the combos' indices.
    int LevAdjMethod = -1;
    int LevAdjDomain = -1;
    bool NormNoOverload = true;
    bool CorrPeakNoOverload = true;
    QString LevelNormText;            // writer: the text the level spin box shows
    double LevelNorm = 0.0;           // reader: the level to set
};

// What the reader needs to know of its surroundings.
struct TStoreReadContext
{
    int IdealThreadCount = 1;         // QThread::idealThreadCount()
    QString LocaleName;               // QLocale::system().name()
    int MergeOutputCount = 0;         // items of the merge choice
    int ProcessPriorCount = 0;        // items of the priority choice (logged only)
    QString DefaultSkin;              // the built-in skin
    // The level spin box: its locale, range and text.
    QLocale LevelLocale = QLocale::c();
    double LevelMin = -100.0;
    double LevelMax = 100.0;
    // Fallback folders; called only when needed.
    std::function<QString()> CacheFolder;
    std::function<QString()> DataFolder;
};

struct TStoreReadResult
{
    // A key that validates its value was missing or out of range: an INI
    // store read this way is followed by a rewrite of the native store.
    bool Rewrite = false;
    // The store's file read with an error (kept aside, see below).
    bool FileError = false;
};

// A new store object: the native store for an empty path, an INI file at the
// path otherwise (the native one with `parent` as parent, the INI one without).
// Null when creating it failed; an exception does not leave this function.
QSettings* NewSettingsStore(const QString& path, QObject* parent);
// Tests replace how the store object is made (null: back to the real one).
using TSettingsStoreFactory = std::function<QSettings*(const QString& path, QObject* parent)>;
void SetSettingsStoreFactory(TSettingsStoreFactory factory);

// When the store's file read with an error: logs it with the file's name and
// the status and copies the file aside, once per content, as
// "<file>.unreadable-<yyyyMMdd-hhmmss>" in the same folder, so that the next
// write, which replaces the file, loses nothing. True when the store read
// without an error.
bool CheckStoreReadable(QSettings& store);

// Reads `store` into the record and the window state. `native`: the store is
// the per-user one (an INI path skips the keys that only it holds). The
// fields of `settings` and `state` hold their current values on entry:
// skipped and "unchanged" keys keep them.
TStoreReadResult ReadSettingsStore(QSettings& store, bool native, TSettings& settings, TStoreWindowState& state,
                                   const TStoreReadContext& context);

// Rewrites the whole store: clears it, writes every group in order, syncs
// twice. `firstShowPending`: the window was not shown yet; "Geometry" then
// receives the stored WinGeometry alone. Creates the folders that CacheDir
// and InstallCodecsDir name (native store only). False, with a log line
// naming the file and the status, when the store could not be saved.
bool WriteSettingsStore(QSettings& store, bool native, const TSettings& settings, const TStoreWindowState& state,
                        bool firstShowPending);

// The language of the user interface when none is stored: the locale's two
// letters; the whole name for Chinese (zh_CN and zh_TW differ); "en" for the
// C and POSIX locales.
QString LanguageFromLocale(const QString& localeName);

// Loads "Halvard_<language>.qm" from the first of `appFolders` that holds it
// and "qtbase_<language>.qm" from `qtFolder`, and installs each one that
// loaded. Returns how many were installed.
int LoadTranslations(QTranslator& app, QTranslator& qt, const QString& language, const QStringList& appFolders,
                     const QString& qtFolder);
