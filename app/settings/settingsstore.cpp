/*
 * Turns a QSettings store into checked settings and writes them back. Reading goes group by group
 * through a TReader, which replaces missing or out-of-range values with defaults and gathers one
 * flag that tells the caller the store deserves a rewrite. Writing clears the store and sets the
 * whole record anew, moving to a fresh file when the old one could not be read and a copy of it is
 * kept. Reader and writer are tied only by key names, groups, units and the way flags are encoded,
 * so a change on one side needs its match on the other. The native flag marks the user's own
 * store; other files carry and yield fewer keys.
 */
#include "app/settings/settingsstore.h"

#include "containers/tlogfilemltthread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSettings>
#include <QTranslator>
#include <QVariant>

#include <cmath>
#include <new>

namespace {

// These two names determine where the native store lies. With other names the program would open a
// different store and start from defaults.
const char kOrganization[] = "brisken";
const char kApplication[] = "Tarnwell";

// A static inside the function is built on first use, so a factory can be set before this file's
// own globals would be ready. The reference lets the setter and NewSettingsStore share one object;
// an empty factory means the built-in stores.
TSettingsStoreFactory& StoreFactory()
{
    static TSettingsStoreFactory factory;
    return factory;
}

void Log(const QString& text)
{
    gGeneralLog.WriteMessDate(text);
}

// Lines that carry stored or outside text.
void LogText(const QString& text)
{
    gGeneralLog.WriteTextDate(text);
}

// A value outside the three named ones falls through the switch and is logged as its number.
QString StatusName(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError: return QStringLiteral("no error");
    case QSettings::AccessError: return QStringLiteral("access error");
    case QSettings::FormatError: return QStringLiteral("format error");
    }
    return QString::number(int(status));
}

// Separates values that must be parsed from values QVariant converts. Numbers read from an INI
// file arrive as text, while those set earlier in the same process keep their type.
bool IsText(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QString || type == QMetaType::QByteArray;
}

// An integer: a typed number or boolean (a store written in this process)
// or a text that is a whole number (a store read from its file).
bool ToInt(const QVariant& value, int& out)
{
    if (!value.isValid())
        return false;
    bool ok = false;
    int result = 0;
    if (IsText(value)) {
        // The whole trimmed text has to be a decimal integer: " 12 " gives 12, while "12.0",
        // "true" and an empty text fail and count as missing.
        result = value.toString().trimmed().toInt(&ok);
    } else {
        const int type = value.metaType().id();
        if (type == QMetaType::Float || type == QMetaType::Double) {
            const double d = value.toDouble();
            // QVariant's own toInt would round 2.5 to 3 and report success. Here 2.0 gives 2 and
            // 2.5 is refused; NaN fails the floor comparison and infinities fail the range, so the
            // cast to int stays defined.
            ok = std::floor(d) == d && d >= double(INT_MIN) && d <= double(INT_MAX);
            result = ok ? int(d) : 0;
        } else if (value.canConvert<int>()) {
            result = value.toInt(&ok);
        }
    }
    if (ok)
        out = result;
    return ok;
}

// A boolean: typed, a number (non-zero is true) or the texts "true" and
// "false" that the store writes. Other texts count as missing.
bool ToBool(const QVariant& value, bool& out)
{
    if (!value.isValid())
        return false;
    if (value.metaType().id() == QMetaType::Bool) {
        out = value.toBool();
        return true;
    }
    if (IsText(value)) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            out = true;
            return true;
        }
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            out = false;
            return true;
        }
    }
    // Texts other than the two words may still be whole numbers: "2" gives true and "0" false,
    // while "yes" fails in ToInt and leaves out untouched.
    int number = 0;
    if (!ToInt(value, number))
        return false;
    out = number != 0;
    return true;
}

// A number of any kind (the silence length is stored as a float).
bool ToNumber(const QVariant& value, double& out)
{
    if (!value.isValid())
        return false;
    bool ok = false;
    const double result = IsText(value) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    // Qt parses texts such as "inf" and "nan" successfully, so a good conversion alone is not
    // enough; a value that is not finite counts as missing.
    if (ok && std::isfinite(result))
        out = result;
    return ok && std::isfinite(result);
}

// The typed reading of one group's keys, with the rewrite flag.
class TReader
{
public:
    // Says which defects ask for a rewrite: RaiseMissing covers absent or unparsable values,
    // RaiseAlways adds numbers out of range, RaiseNever covers neither. The returned value is the
    // same in all three cases.
    enum TRaise { RaiseNever, RaiseMissing, RaiseAlways };

    // Keeps a reference, so the store must outlive the reader, and every key is looked up in the
    // group the caller has open at that moment.
    explicit TReader(QSettings& store) : mStore(store) {}

    QVariant Value(const char* key) const { return mStore.value(QLatin1String(key)); }

    // Can only switch the flag on; a false condition does not clear what an earlier key raised.
    void Raise(bool condition)
    {
        if (condition)
            mRewrite = true;
    }

    // An integer in [lo, hi]: otherwise `otherwise`, missing `missing`.
    int Int(const char* key, int lo, int hi, int otherwise, int missing, TRaise raise)
    {
        int value = 0;
        // An unparsable text is treated like an absent key and gives `missing`, not `otherwise`.
        if (!ToInt(Value(key), value)) {
            Raise(raise != RaiseNever);
            return missing;
        }
        // The bounds are inclusive. FlacCompressing with -1 to 9 keeps 9, while a stored 12 gives
        // its `otherwise` value 5 and, under RaiseAlways, sets the rewrite flag.
        if (value < lo || value > hi) {
            Raise(raise == RaiseAlways);
            return otherwise;
        }
        return value;
    }

    // An integer clamped to [lo, hi].
    int Clamped(const char* key, int lo, int hi, int missing)
    {
        // Unlike Int, this moves a value to the nearer bound and never raises the flag: with 1 to
        // 35, 50 becomes 35 and 0 becomes 1.
        int value = 0;
        if (!ToInt(Value(key), value))
            return missing;
        return qBound(lo, value, hi);
    }

    // 0 and 1 are false and true; other numbers give `otherwise`.
    bool ZeroOne(const char* key, bool otherwise, bool missing, TRaise raise)
    {
        // The two defaults can differ. PickUpArtworkFile passes false and true: a stored 2 gives
        // false, an absent key true.
        const int value = Int(key, 0, 1, otherwise ? 1 : 0, missing ? 1 : 0, raise);
        return value != 0;
    }

    // Non-zero is true.
    bool NonZero(const char* key, bool missing, TRaise raise)
    {
        // A stored 2 gives true here and false in OnlyOne. Under RaiseAlways both also ask for a
        // rewrite, which then stores a plain 0 or 1.
        int value = 0;
        return FlagNumber(key, raise, value) ? value != 0 : missing;
    }

    // True only for 1.
    bool OnlyOne(const char* key, bool missing, TRaise raise)
    {
        int value = 0;
        return FlagNumber(key, raise, value) ? value == 1 : missing;
    }

    // A boolean has no out-of-range case, so RaiseAlways and RaiseMissing have the same effect
    // here.
    bool Bool(const char* key, bool missing, TRaise raise)
    {
        bool value = false;
        if (!ToBool(Value(key), value)) {
            Raise(raise != RaiseNever);
            return missing;
        }
        return value;
    }

    // An absent key and a stored empty text both come back empty; a caller that has to tell them
    // apart must use Value.
    QString Text(const char* key) const { return Value(key).toString(); }

    // A non-empty text replaces `field`; an empty one leaves it.
    void NonEmpty(const char* key, QString& field) const
    {
        const QString text = Text(key);
        if (!text.isEmpty())
            field = text;
    }

    QByteArray Bytes(const char* key) const { return Value(key).toByteArray(); }

    bool Rewrite() const { return mRewrite; }
    // Assigns the flag outright, so anything raised before the call is lost.
    void StartRewrite(bool value) { mRewrite = value; }

private:
    // The number of a flag stored as an integer; numbers other than 0 and
    // 1 are out of range. False when missing.
    bool FlagNumber(const char* key, TRaise raise, int& value)
    {
        if (!ToInt(Value(key), value)) {
            Raise(raise != RaiseNever);
            return false;
        }
        Raise(raise == RaiseAlways && value != 0 && value != 1);
        return true;
    }

    QSettings& mStore;
    bool mRewrite = false;
};

QString FileOf(const QSettings& store)
{
    return store.fileName();
}

// An aside copy of `file` with the same bytes already exists.
bool AlreadyKeptAside(const QString& file)
{
    QFile original(file);
    // If the original cannot be opened there is nothing to compare, and the answer is that no copy
    // is known.
    if (!original.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = original.readAll();
    const QFileInfo info(file);
    // The pattern has to match the name CheckStoreReadable gives its copies; otherwise every read
    // of the same broken file would add another copy.
    const QStringList copies = info.dir().entryList(QStringList{info.fileName() + QStringLiteral(".unreadable-*")},
                                                    QDir::Files);
    for (const QString& name : copies) {
        QFile copy(info.dir().filePath(name));
        if (copy.open(QIODevice::ReadOnly) && copy.readAll() == bytes)
            return true;
    }
    return false;
}

// Missing parent folders are made too. For the cache this matters on the next read, which accepts
// a stored CacheDir only if the folder exists.
void MakeFolder(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    QDir().mkpath(path); // a folder that cannot be made is the user's to fix; the key is stored all the same
}

// The width comes from the caller, because sizeof on the pointer received here would give the
// pointer's size and not the field's.
void WriteBextText(QSettings& store, const char* key, const unsigned char* field, unsigned long width)
{
    store.setValue(QLatin1String(key), TWavWork::ConvertBWFStrToQString(field, width));
}

// Keys read by ZeroOne, NonZero and OnlyOne need this form: an INI file would return a plain
// boolean as the text "true", which ToInt refuses. Keys read by Bool are written as booleans
// directly.
int Flag(bool value)
{
    return value ? 1 : 0;
}

} // namespace

// Gives a store the caller has to delete, or null if creating it throws. An installed factory
// takes over both cases. A file store is made without the parent, so the caller's delete is what
// frees it; the native one has the parent as a second owner.
QSettings* NewSettingsStore(const QString& path, QObject* parent)
{
    try {
        if (StoreFactory())
            return StoreFactory()(path, parent);
        if (!path.isEmpty())
            return new QSettings(path, QSettings::IniFormat);
        return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganization),
                             QLatin1String(kApplication), parent);
    } catch (...) {
        return nullptr;
    }
}

// Affects only stores created afterwards; passing an empty factory brings back the built-in ones.
void SetSettingsStoreFactory(TSettingsStoreFactory factory)
{
    StoreFactory() = std::move(factory);
}

// True means no error so far. On an error it returns false whether or not a copy could be made, so
// callers learn only that the store is damaged; the log tells what became of the file.
bool CheckStoreReadable(QSettings& store)
{
    const QSettings::Status status = store.status();
    if (status == QSettings::NoError)
        return true;
    const QString file = FileOf(store);
    LogText(QStringLiteral("Settings store unreadable (") + StatusName(status) + QStringLiteral("): ") + file);
    // Stores without a file have nothing to copy, and an identical earlier copy is enough, so
    // repeated starts do not pile up duplicates.
    if (!QFileInfo(file).isFile() || AlreadyKeptAside(file))
        return false;
    const QString copy =
        file + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // QFile::copy does not overwrite: if a copy with the same second in its name exists, this
    // fails and is only logged.
    if (QFile::copy(file, copy))
        LogText(QStringLiteral("Settings store kept as ") + copy);
    else
        LogText(QStringLiteral("Settings store could not be kept as ") + copy);
    return false;
}

// "de_DE" gives "de", while "zh_CN" stays whole, since Chinese translations differ by region. An
// empty, "C" or "POSIX" locale names no language and gives "en". The result becomes part of the
// file names LoadTranslations looks for.
QString LanguageFromLocale(const QString& localeName)
{
    if (localeName.isEmpty() || localeName == QLatin1String("C") || localeName == QLatin1String("POSIX"))
        return QStringLiteral("en");
    if (localeName.left(2).toLower() == QLatin1String("zh"))
        return localeName;
    return localeName.left(2);
}

// Returns how many translators were installed, from 0 to 2. The program's and the toolkit's files
// are handled independently, so one may succeed without the other.
int LoadTranslations(QTranslator& app, QTranslator& qt, const QString& language, const QStringList& appFolders,
                     const QString& qtFolder)
{
    int installed = 0;
    const QString appFile = QStringLiteral("Halvard_") + language + QStringLiteral(".qm");
    for (const QString& folder : appFolders) {
        const QString path = QDir(folder).filePath(appFile);
        if (!QFileInfo::exists(path))
            continue;
        if (app.load(path) && QCoreApplication::installTranslator(&app))
            ++installed;
        // The first folder holding the file ends the search even if loading it failed; later
        // folders serve only when the file is absent.
        break;
    }
    const QString qtPath = QDir(qtFolder).filePath(QStringLiteral("qtbase_") + language + QStringLiteral(".qm"));
    if (!qtFolder.isEmpty() && QFileInfo::exists(qtPath) && qt.load(qtPath)
        && QCoreApplication::installTranslator(&qt))
        ++installed;
    return installed;
}

// Both records come in filled, and fields that are not read keep their values: native-only keys
// when another file is read, level choices when they were not saved. A damaged store sets
// FileError but does not stop the reading; keys it cannot deliver take their defaults.
TStoreReadResult ReadSettingsStore(QSettings& store, bool native, TSettings& s, TStoreWindowState& state,
                                   const TStoreReadContext& context)
{
    TStoreReadResult result;
    result.FileError = !CheckStoreReadable(store);
    TReader r(store);
    using R = TReader;

    Log(QStringLiteral("Read Settings beg"));

    if (native) {
        store.beginGroup(QStringLiteral("Geometry"));
        Log(QStringLiteral("Set WinGeometry"));
        state.WinGeometry = r.Bytes("WinGeometry");
        Log(QStringLiteral("Set WinState"));
        state.LevelsTableHeaders = r.Bytes("LevelsTableHeaders");
        state.MainWinFileTable = r.Bytes("MainWinFileTable");
        state.MainWinSplitter = r.Bytes("MainWinSplitter");
        state.CDDatabaseWinGeometry = r.Bytes("CDDatabaseWinGeometry");
        store.endGroup();
    }

    store.beginGroup(QStringLiteral("Main Settings"));
    Log(QStringLiteral("Main Settings"));
    state.TargetDir = r.Text("TargetDir");
    s.LastDir = r.Text("LastDir");
    s.IncludeSubDirectories = r.Bool("IncludeSubDirectories", false, R::RaiseNever);
    s.LastPicDir = r.Text("LastPicDir");
    s.TargetSaveNameDir = r.Bool("TargetSaveNameDir", false, R::RaiseNever);
    s.TargetSaveStructDir = r.Bool("TargetSaveStructDir", false, R::RaiseNever);
    // The two ways of naming target folders exclude each other. A store with both set gives no
    // hint which was meant, so both are switched off.
    if (s.TargetSaveNameDir && s.TargetSaveStructDir) {
        s.TargetSaveNameDir = false;
        s.TargetSaveStructDir = false;
    }
    s.Dither = r.Bool("Dither", false, R::RaiseNever);
    if (native)
        s.MetaArtworkRAMCache = r.Clamped("MetaArtworkRAMCache", 0, 100, 20);
    // With the full int range only a missing or non-numeric value is replaced, by 0. The item
    // counts are not known here, so code using these three indexes has to check them itself.
    s.SamplingRateIndex = r.Int("SamplingRateIndex", INT_MIN, INT_MAX, 0, 0, R::RaiseNever);
    s.BitDepthIndex = r.Int("BitDepthIndex", INT_MIN, INT_MAX, 0, 0, R::RaiseNever);
    s.OutFormatIndex = r.Int("OutFormatIndex", INT_MIN, INT_MAX, 0, 0, R::RaiseNever);

    if (native) {
        Log(QStringLiteral("Read ButtonsFont"));
        state.ButtonsFont = r.Text("ButtonsFont");
        state.TableFont = r.Text("TableFont");
    }

    Log(QStringLiteral("Read ShowMessEndProc"));
    {
        int value = 0;
        const bool valid = ToInt(r.Value("ShowMessEndProc"), value) && (value == 0 || value == 1);
        s.ShowMessEndProc = valid ? value : 0;
        // This assigns the flag instead of raising it, so it has to stay ahead of every key that
        // may raise. The keys read above use RaiseNever, Clamped or plain texts and bytes, so
        // nothing is lost.
        r.StartRewrite(!valid);
    }

    if (native) {
        Log(QStringLiteral("Read Skin"));
        state.Skin = r.Text("Skin");
        // A skin whose file has vanished ends up empty, while an empty or missing key takes the
        // default skin.
        if (!state.Skin.isEmpty() && !QFileInfo::exists(state.Skin))
            state.Skin.clear();
        else if (state.Skin.isEmpty())
            state.Skin = context.DefaultSkin;
        // The order is the stored language, then the one the record already holds, and the system
        // locale only if both are empty.
        r.NonEmpty("Language", s.Language);
        LogText(QStringLiteral("Locale '") + context.LocaleName + QStringLiteral("'"));
        if (s.Language.isEmpty())
            s.Language = LanguageFromLocale(context.LocaleName);
    }

    s.Encoding = r.Text("Encoding");
    if (s.Encoding.isEmpty())
        s.Encoding = QStringLiteral("Local");
    Log(QStringLiteral("Read ProcessingPriority"));
    // A QThread::Priority and an index of the priority choice: 0..7.
    s.ProcessingPriority = r.Int("ProcessingPriority", 0, 7, 7, 7, R::RaiseAlways);
    Log(QStringLiteral("Set ProcessingPriority ") + QString::number(s.ProcessingPriority) + QStringLiteral(" ")
        + QString::number(context.ProcessPriorCount));
    Log(QStringLiteral("Read DontDSPForEqualSR"));
    s.DontDSPForEqualSR = r.ZeroOne("DontDSPForEqualSR", false, false, R::RaiseAlways);
    s.DownMix = r.ZeroOne("DownMix", false, false, R::RaiseAlways);
    s.DownMixMode = r.Int("DownMixMode", 0, 2, 0, 0, R::RaiseAlways);
    s.ClippingTableState = r.Bytes("ClippingTableState");
    s.DSDOutputAtt_dB = r.Int("DSDOutputAtt_dB", 0, INT_MAX, 0, 0, R::RaiseAlways);
    // The settings dialog offers 0, -3 and -6 dB.
    s.OutputAttenuator_dB = r.Int("OutputAttenuator_dB", -6, 0, 0, 0, R::RaiseAlways);
    Log(QStringLiteral("Read DCSmooth"));
    s.DCSmooth = r.NonZero("DCSmooth", true, R::RaiseAlways);
    s.DCSmoothBegFirstTrackOnly = r.ZeroOne("DCSmoothBegFirstTrackOnly", false, false, R::RaiseAlways);
    Log(QStringLiteral("Read MinPhaseFilter"));
    s.MinPhaseFilter = r.OnlyOne("MinPhaseFilter", false, R::RaiseAlways);
    s.FilterBandType = r.Int("FilterBandType", 0, 4, 0, 0, R::RaiseAlways);

    Log(QStringLiteral("Read TrueGaplessConversion"));
    state.TrueGapless = r.OnlyOne("TrueGaplessConversion", false, R::RaiseAlways);
    Log(QStringLiteral("Read Merge"));
    // The upper bound follows the combo. With 3 items 0 to 2 are valid; with none the range 0 to
    // -1 is empty and every stored value gives 0.
    state.MergeOutput = r.Int("MergeOutput", 0, context.MergeOutputCount - 1, 0, 0, R::RaiseAlways);
    Log(QStringLiteral("Read ForceUnknownChunks"));
    s.ForceUnknownChunks = r.ZeroOne("ForceUnknownChunks", false, false, R::RaiseAlways);
    Log(QStringLiteral("Read Force32bitFormat"));
    s.Force32bitFormat = r.ZeroOne("Force32bitFormat", false, false, R::RaiseAlways);
    Log(QStringLiteral("Read ForceNo64bitMarkers"));
    s.ForceNo64bitMarkers = r.NonZero("ForceNo64bitMarkers", true, R::RaiseAlways);
    s.ForceNoId3 = r.ZeroOne("ForceNoId3", false, false, R::RaiseAlways);
    s.ID3PreDataChunk = r.ZeroOne("ID3PreDataChunk", false, false, R::RaiseAlways);
    s.ForceNoAllChunks = r.ZeroOne("ForceNoAllChunks", false, false, R::RaiseAlways);
    s.EncodeId3iTunesCompatible = r.ZeroOne("EncodeId3iTunesCompatible", false, false, R::RaiseAlways);
    // Keeps the low byte and reads it as signed, so a negative value survives the round trip: -1
    // masks to 255 and becomes -1 again, while 257 becomes 1.
    s.MetadataTextEncoding =
        static_cast<qint8>(r.Int("MetadataTextEncoding", INT_MIN, INT_MAX, 1, 1, R::RaiseMissing) & 0xff);
    s.PickUpArtworkFile = r.ZeroOne("PickUpArtworkFile", false, true, R::RaiseAlways);
    s.ReNameLastDirsArtistAlbum = r.NonZero("ReNameLastDirsArtistAlbum", true, R::RaiseAlways);
    s.DontLimitPathLen = r.ZeroOne("DontLimitPathLen", false, false, R::RaiseAlways);
    s.ExtractFileToISODir = r.ZeroOne("ExtractFileToISODir", false, false, R::RaiseAlways);
    s.MtDataArtworkMaxWidth = r.Int("MtDataArtworkMaxWidth", 0, 10000, 500, 500, R::RaiseAlways);
    s.MtDataArtworkMaxHeight = r.Int("MtDataArtworkMaxHeight", 0, 10000, 500, 500, R::RaiseAlways);
    s.DitheringInvolving = r.Int("DitheringInvolving", 0, 99, 0, 0, R::RaiseAlways);
    r.NonEmpty("CopyAddFilesFilter", s.CopyAddFilesFilter);
    s.CopyAddFiles = r.Int("CopyAddFiles", 0, 1, 0, 0, R::RaiseAlways);
    s.FlacCompressing = r.Int("FlacCompressing", -1, 9, 5, 5, R::RaiseAlways);

    Log(QStringLiteral("Read idealThreadCount"));
    state.IdealThreadCount = context.IdealThreadCount < 2 ? 1 : context.IdealThreadCount;
    {
        int cores = 0;
        if (ToInt(r.Value("MaxCPUCoresUsed"), cores)) {
            // The stored count is taken only while the window still holds -1; a choice already
            // made there stands. On a machine with 8 threads a stored 12 becomes 8 and -3 becomes
            // 0, both asking for a rewrite, and 0 stays 0.
            if (state.MaxCPUCoresUsed == -1) {
                if (cores < 0) {
                    cores = 0;
                    r.Raise(true);
                } else if (cores > state.IdealThreadCount) {
                    cores = state.IdealThreadCount;
                    r.Raise(true);
                }
                state.MaxCPUCoresUsed = cores;
                state.ThreadCount = cores == 0 ? state.IdealThreadCount : cores;
            }
        } else {
            state.ThreadCount = state.IdealThreadCount;
            // Without a stored count, a choice of 0 is replaced by the machine's thread count.
            // This has to happen before IdealThreadCount is set to 10 below.
            if (state.MaxCPUCoresUsed == 0)
                state.MaxCPUCoresUsed = state.IdealThreadCount;
            r.Raise(true);
        }
    }
    // The pool always has ten slots; the choice above is what the dialog
    // shows and the writer stores.
    state.IdealThreadCount = 10;
    state.ThreadCount = 10;

    if (native) {
        s.DateLastCheckUpdate = r.Text("DateLastCheckUpdate");
        s.CheckUpdPeriod = r.Int("CheckUpdPeriod", 0, 6, 1, 1, R::RaiseAlways);
        {
            int info = 0;
            // Missing gives -1 and anything above 1 gives 1, both with a rewrite. Negative
            // numbers, 0 and 1 pass unchanged, so -1 can also come from the store itself.
            if (!ToInt(r.Value("CheckInfo"), info)) {
                s.CheckInfo = -1;
                r.Raise(true);
            } else if (info > 1) {
                s.CheckInfo = 1;
                r.Raise(true);
            } else {
                s.CheckInfo = info;
            }
        }
        const QVariant list = r.Value("ReadDataList");
        const int type = list.metaType().id();
        // An INI file returns a list of one entry as a plain text, so that type is accepted and
        // becomes a one-entry list. Other types, including the invalid value of a missing key,
        // leave the list as it was.
        if (type == QMetaType::QStringList || type == QMetaType::QVariantList || type == QMetaType::QString)
            s.ReadDataList = list.toStringList();
        // The present value serves as default for a missing key only; a stored empty text does
        // replace it, unlike with NonEmpty.
        s.UpdateServer = store.value(QStringLiteral("UpdateServer"), s.UpdateServer).toString();
        s.UpdateChecksumURL = store.value(QStringLiteral("UpdateChecksumURL"), s.UpdateChecksumURL).toString();
    }
    Log(QStringLiteral("Read FileName Template"));
    s.FileNameTemplate = store.value(QStringLiteral("FileNameTemplate"), TSettings::DefaultFileNameTemplate).toString();
    LogText(QStringLiteral("Readed FileNameTemplate: ") + s.FileNameTemplate);
    if (native) {
        Log(QStringLiteral("Read CacheDir"));
        const QString cache = r.Text("CacheDir");
        LogText(QStringLiteral("Readed CacheDir: ") + cache);
        // A folder that no longer exists is not reused. The replacement comes from the context's
        // function, or is empty if the caller supplied none, and the flag asks for it to be
        // stored.
        if (!cache.isEmpty() && QFileInfo(cache).isDir()) {
            s.CacheDir = cache;
        } else {
            s.CacheDir = context.CacheFolder ? context.CacheFolder() : QString();
            r.Raise(true);
        }
        const QString codecs = r.Text("InstallCodecsDir");
        LogText(QStringLiteral("Readed InstallCodecsDir: ") + codecs);
        // Only an empty path is replaced here; whether the folder exists is not checked, unlike
        // for the cache.
        if (!codecs.isEmpty()) {
            s.InstallCodecsDir = codecs;
        } else {
            s.InstallCodecsDir = context.DataFolder ? context.DataFolder() : QString();
            r.Raise(true);
        }
        // Older defaults of the archiver's path give way to the current one.
        const QString stored = r.Text("UnarchiverPath");
        const bool obsolete = stored == s.ObsoleteUnarchiverPath1 || stored == s.ObsoleteUnarchiverPath2;
        const QString unarchiver = obsolete ? s.UnarchiverPath : stored;
        LogText(QStringLiteral("Readed UnarchiverPath: ") + unarchiver);
        if (!unarchiver.isEmpty())
            s.UnarchiverPath = unarchiver;
        // An obsolete and a missing path both end with the path already in the record, and both
        // need a rewrite so that the store catches up.
        r.Raise(obsolete || unarchiver.isEmpty());
        const QString params = r.Text("UnarchiverParams");
        LogText(QStringLiteral("Readed UnarchiverParams: ") + params);
        if (!params.isEmpty())
            s.UnarchiverParams = params;
        else
            r.Raise(true);
    }
    store.endGroup();

    Log(QStringLiteral("Read CD ripper Params"));
    store.beginGroup(QStringLiteral("CDRipper"));
    if (native) {
        s.CDDBNumTrying = r.Clamped("CDDBNumTrying", 1, 35, 35);
        r.NonEmpty("CDDBFailPhrase1", s.CDDBFailPhrase1);
        r.NonEmpty("CDDBFailPhrase2", s.CDDBFailPhrase2);
        r.NonEmpty("CDDBReadingParameters", s.CDDBReadingParameters);
        s.LunettaExe = r.Text("LunettaExe");
        s.LunettaParams = r.Text("LunettaParams");
        // Program and parameters are usable only as a pair, so if either is missing the other is
        // dropped too.
        if (s.LunettaExe.isEmpty() || s.LunettaParams.isEmpty()) {
            s.LunettaExe.clear();
            s.LunettaParams.clear();
        }
    }
    s.FastCDRipper = r.NonZero("FastCDRipper", true, R::RaiseNever);
    s.CDDBServer = r.Text("CDDBServer").trimmed();
    // A missing key keeps the record's value and touches nothing else.
    s.ForceCDx1Speed = r.NonZero("ForceCDx1Speed", s.ForceCDx1Speed, R::RaiseNever);
    store.endGroup();

    Log(QStringLiteral("Read ISO Params"));
    store.beginGroup(QStringLiteral("ISO 1-bit"));
    s.ISO1bitForceReadStereo = r.NonZero("ISO1bitForceReadStereo", true, R::RaiseAlways);
    s.ISO1bitOnlySelectedChNum = r.ZeroOne("ISO1bitOnlySelectedChNum", false, false, R::RaiseAlways);
    r.NonEmpty("ISO1bitChNumTemplate", s.ISO1bitChNumTemplate);
    if (native) {
        r.NonEmpty("ISO1bitForceStereoKey", s.ISO1bitForceStereoKey);
        r.NonEmpty("ISO1bitForceMltChKey", s.ISO1bitForceMltChKey);
    }
    s.ISOAllTrackRemoveSilence = r.Bool("ISOAllTrackRemoveSilence", false, R::RaiseMissing);
    s.ISOFirstTrackRemoveSilence = r.Bool("ISOFirstTrackRemoveSilence", false, R::RaiseMissing);
    {
        // Milliseconds in the store, stored as a float (1001 reads back as
        // 1001.0000610351562): whole milliseconds, then the range.
        double ms = 0.0;
        if (ToNumber(r.Value("ISOFirstTrackRemoveSilenceLen_ms"), ms)) {
            // Rounding comes before the range test: 1001.00006 becomes 1001 and gives 1.001 s, and
            // 2500.3 still counts as 2500. A value of 2501 is out of range and gives 2 s with a
            // rewrite.
            const double whole = std::round(ms);
            if (whole >= 0.0 && whole <= 2500.0) {
                s.ISOFirstTrackRemoveSilenceLen_ms = float(whole) / 1000.0f;
            } else {
                s.ISOFirstTrackRemoveSilenceLen_ms = 2.0f;
                r.Raise(true);
            }
        } else {
            s.ISOFirstTrackRemoveSilenceLen_ms = 2.0f;
            r.Raise(true);
        }
    }
    s.ISOThruDff = r.Bool("ISOThruDff", true, R::RaiseMissing);
    store.endGroup();

    Log(QStringLiteral("Read BWF Params"));
    store.beginGroup(QStringLiteral("BWF"));
    // Starts from a fresh chunk, so that no text or UMID from the incoming state survives when its
    // key is missing. Version 2 holds unless the store gives another number.
    state.Bext = TWavWork::TBextChunkForFileRead();
    state.Bext.Version = 2;
    TWavWork::ConvertQStringToBWFStr(state.Bext.Description, sizeof(state.Bext.Description), r.Text("Description"));
    TWavWork::ConvertQStringToBWFStr(state.Bext.Originator, sizeof(state.Bext.Originator), r.Text("Originator"));
    TWavWork::ConvertQStringToBWFStr(state.Bext.OriginatorReference, sizeof(state.Bext.OriginatorReference),
                                     r.Text("OriginatorReference"));
    {
        int version = 0;
        // The field has 16 bits; the mask makes the cut explicit, so a stored 65538 gives 2.
        if (ToInt(r.Value("Version"), version))
            state.Bext.Version = static_cast<quint16>(version & 0xffff);
        const QVariant umid = r.Value("UMID");
        if (umid.isValid() && umid.canConvert<QByteArray>())
            TWavWork::ConvertQByteArrayToBWFUMID(state.Bext.UMID, sizeof(state.Bext.UMID), umid.toByteArray());
    }
    state.BWFProcessCode = r.Text("ProcessCode");
    // The incoming state is the default here, so a missing key leaves these three switches as the
    // window had them.
    state.BWFEnabled = r.NonZero("Enabled", state.BWFEnabled, R::RaiseNever);
    state.BWFCreate = r.NonZero("Create", state.BWFCreate, R::RaiseNever);
    state.BWFRewrite = r.NonZero("Rewrite", state.BWFRewrite, R::RaiseNever);
    s.LoudR128 = r.OnlyOne("LoudR128", false, R::RaiseNever);
    s.DefaultAvgNormLv = r.Int("DefaultAvgNormLv", INT_MIN, INT_MAX, 0, 0, R::RaiseNever);
    s.SaveLNorm = r.OnlyOne("SaveLNorm", false, R::RaiseNever);
    // The writer leaves these keys out when SaveLNorm is off. Skipping them here keeps the
    // window's values instead of resetting them to defaults.
    if (s.SaveLNorm) {
        // Kept until the level combos hold their items; checked against
        // their item counts then.
        state.LevAdjMethod = qMax(0, r.Int("LevAdjMethod", INT_MIN, INT_MAX, 0, 0, R::RaiseNever));
        // A combo without a selection is stored as -1; raising negatives to 0 makes that the first
        // item on reading.
        state.LevAdjDomain = qMax(0, r.Int("LevAdjDomain", INT_MIN, INT_MAX, 0, 0, R::RaiseNever));
        state.CorrPeakNoOverload = r.OnlyOne("CorrPeakNoOverload", true, R::RaiseNever);
        state.NormNoOverload = r.OnlyOne("NormNoOverload", true, R::RaiseNever);
        // The writer stores the spin box's text, in the spin box's locale.
        bool ok = false;
        // The conversion must use the spin box's locale: where the comma is the decimal sign, a
        // stored "-3,5" would fail under the C locale. Text that does not parse, or a level
        // outside the spin box's limits, gives 0.
        const double level = context.LevelLocale.toDouble(r.Text("LevelNorm").trimmed(), &ok);
        state.LevelNorm = ok && level >= context.LevelMin && level <= context.LevelMax ? level : 0.0;
    }
    store.endGroup();

    if (native) {
        Log(QStringLiteral("Read Misc Params"));
        store.beginGroup(QStringLiteral("Misc"));
        s.DebugLog = r.ZeroOne("DebugLog", false, false, R::RaiseAlways);
        store.endGroup();
        store.beginGroup(QStringLiteral("Player and editor"));
        s.PlayerExePathPCM = r.Text("PlayerExePathPCM");
        s.PlayerExeParamsPCM = r.Text("PlayerExeParamsPCM");
        s.EditorExePathPCM = r.Text("EditorExePathPCM");
        s.EditorExeParamsPCM = r.Text("EditorExeParamsPCM");
        s.PlayerExePathDSD = r.Text("PlayerExePathDSD");
        s.PlayerExeParamsDSD = r.Text("PlayerExeParamsDSD");
        s.EditorExePathDSD = r.Text("EditorExePathDSD");
        s.EditorExeParamsDSD = r.Text("EditorExeParamsDSD");
        store.endGroup();
    }

    Log(QStringLiteral("Read Settings end"));
    result.Rewrite = r.Rewrite();
    return result;
}

namespace {

// Writes both records in full and returns whether the store accepted them. Every group opened has
// to be closed again, or the following keys would land under a nested name.
bool WriteAll(QSettings& store, bool native, const TSettings& s, const TStoreWindowState& state,
              bool firstShowPending)
{
    // Whatever is not set below is gone after the save, so a key that is read but not written here
    // would fall back to its default at the next start.
    store.clear();
    Log(QStringLiteral("Settings write beg"));
    const auto set = [&store](const char* key, const QVariant& value) { store.setValue(QLatin1String(key), value); };

    store.beginGroup(QStringLiteral("Main Settings"));
    set("IncludeSubDirectories", s.IncludeSubDirectories);
    set("TargetDir", state.TargetDir);
    set("LastDir", s.LastDir);
    set("LastPicDir", s.LastPicDir);
    set("TargetSaveNameDir", s.TargetSaveNameDir);
    set("TargetSaveStructDir", s.TargetSaveStructDir);
    set("Dither", s.Dither);
    // Keys under a native test hold values of this machine or user. ReadSettingsStore skips the
    // same ones for other files, so the two tests have to agree.
    if (native)
        set("MetaArtworkRAMCache", s.MetaArtworkRAMCache);
    set("SamplingRateIndex", s.SamplingRateIndex);
    set("BitDepthIndex", s.BitDepthIndex);
    set("OutFormatIndex", s.OutFormatIndex);
    set("ShowMessEndProc", s.ShowMessEndProc);
    set("MaxCPUCoresUsed", state.MaxCPUCoresUsed);
    set("ProcessingPriority", s.ProcessingPriority);
    set("DontDSPForEqualSR", Flag(s.DontDSPForEqualSR));
    set("DownMix", Flag(s.DownMix));
    set("DownMixMode", s.DownMixMode);
    set("ClippingTableState", s.ClippingTableState);
    set("DCSmooth", Flag(s.DCSmooth));
    set("DCSmoothBegFirstTrackOnly", Flag(s.DCSmoothBegFirstTrackOnly));
    set("MinPhaseFilter", Flag(s.MinPhaseFilter));
    set("FilterBandType", s.FilterBandType);
    set("TrueGaplessConversion", Flag(state.TrueGapless));
    set("MergeOutput", state.MergeOutput);
    set("DSDOutputAtt_dB", s.DSDOutputAtt_dB);
    set("OutputAttenuator_dB", s.OutputAttenuator_dB);
    set("ForceUnknownChunks", Flag(s.ForceUnknownChunks));
    set("Force32bitFormat", Flag(s.Force32bitFormat));
    set("ForceNo64bitMarkers", Flag(s.ForceNo64bitMarkers));
    set("ForceNoId3", Flag(s.ForceNoId3));
    set("ID3PreDataChunk", Flag(s.ID3PreDataChunk));
    set("ForceNoAllChunks", Flag(s.ForceNoAllChunks));
    set("EncodeId3iTunesCompatible", Flag(s.EncodeId3iTunesCompatible));
    set("MetadataTextEncoding", int(s.MetadataTextEncoding));
    set("PickUpArtworkFile", Flag(s.PickUpArtworkFile));
    set("ReNameLastDirsArtistAlbum", Flag(s.ReNameLastDirsArtistAlbum));
    set("DontLimitPathLen", Flag(s.DontLimitPathLen));
    set("ExtractFileToISODir", Flag(s.ExtractFileToISODir));
    set("MtDataArtworkMaxWidth", s.MtDataArtworkMaxWidth);
    set("MtDataArtworkMaxHeight", s.MtDataArtworkMaxHeight);
    set("CopyAddFilesFilter", s.CopyAddFilesFilter);
    set("CopyAddFiles", s.CopyAddFiles);
    set("FileNameTemplate", s.FileNameTemplate);
    set("DitheringInvolving", s.DitheringInvolving);
    set("FlacCompressing", s.FlacCompressing);
    set("Encoding", s.Encoding);
    if (native) {
        set("CacheDir", s.CacheDir);
        // Made at save time, so that the folder exists when the stored path is next read and
        // checked.
        MakeFolder(s.CacheDir);
        set("InstallCodecsDir", s.InstallCodecsDir);
        MakeFolder(s.InstallCodecsDir);
        set("UnarchiverPath", s.UnarchiverPath);
        set("UnarchiverParams", s.UnarchiverParams);
        set("Skin", state.Skin);
        set("Language", s.Language);
        set("ButtonsFont", state.ButtonsFont);
        set("TableFont", state.TableFont);
        set("DateLastCheckUpdate", s.DateLastCheckUpdate);
        set("CheckUpdPeriod", s.CheckUpdPeriod);
        set("CheckInfo", s.CheckInfo);
        set("ReadDataList", s.ReadDataList);
        set("UpdateServer", s.UpdateServer);
        set("UpdateChecksumURL", s.UpdateChecksumURL);
    }
    store.endGroup();

    // This group goes out whole to every kind of store, although the reader takes the CDDB trial,
    // phrase and parameter keys and the Lunetta pair from the native store only.
    store.beginGroup(QStringLiteral("CDRipper"));
    set("CDDBNumTrying", s.CDDBNumTrying);
    set("CDDBFailPhrase1", s.CDDBFailPhrase1);
    set("CDDBFailPhrase2", s.CDDBFailPhrase2);
    set("CDDBReadingParameters", s.CDDBReadingParameters);
    set("FastCDRipper", Flag(s.FastCDRipper));
    set("ForceCDx1Speed", Flag(s.ForceCDx1Speed));
    set("LunettaExe", s.LunettaExe);
    set("LunettaParams", s.LunettaParams);
    set("CDDBServer", s.CDDBServer);
    store.endGroup();

    // The silence length is kept in seconds but stored in milliseconds, so 2.0 goes out as 2000
    // and the reader divides by 1000 again. The plain booleans of this group belong to the keys
    // that Bool reads.
    store.beginGroup(QStringLiteral("ISO 1-bit"));
    set("ISO1bitForceReadStereo", Flag(s.ISO1bitForceReadStereo));
    set("ISO1bitOnlySelectedChNum", Flag(s.ISO1bitOnlySelectedChNum));
    set("ISO1bitChNumTemplate", s.ISO1bitChNumTemplate);
    set("ISO1bitForceMltChKey", s.ISO1bitForceMltChKey);
    set("ISO1bitForceStereoKey", s.ISO1bitForceStereoKey);
    set("ISOAllTrackRemoveSilence", s.ISOAllTrackRemoveSilence);
    set("ISOFirstTrackRemoveSilence", s.ISOFirstTrackRemoveSilence);
    set("ISOFirstTrackRemoveSilenceLen_ms", float(s.ISOFirstTrackRemoveSilenceLen_ms * 1000.0f));
    set("ISOThruDff", s.ISOThruDff);
    store.endGroup();

    // Here sizeof sees the arrays themselves, which is why each width is taken at the call. UMID
    // goes out as raw bytes of the full field, since it is binary and may hold zeros.
    store.beginGroup(QStringLiteral("BWF"));
    WriteBextText(store, "Description", state.Bext.Description, sizeof(state.Bext.Description));
    WriteBextText(store, "Originator", state.Bext.Originator, sizeof(state.Bext.Originator));
    WriteBextText(store, "OriginatorReference", state.Bext.OriginatorReference,
                  sizeof(state.Bext.OriginatorReference));
    set("Version", uint(state.Bext.Version));
    set("UMID", QByteArray(reinterpret_cast<const char*>(state.Bext.UMID), int(sizeof(state.Bext.UMID))));
    set("ProcessCode", state.BWFProcessCode);
    set("Enabled", Flag(state.BWFEnabled));
    set("Create", Flag(state.BWFCreate));
    set("Rewrite", Flag(state.BWFRewrite));
    set("LoudR128", Flag(s.LoudR128));
    set("DefaultAvgNormLv", s.DefaultAvgNormLv);
    set("SaveLNorm", Flag(s.SaveLNorm));
    if (s.SaveLNorm) {
        set("LevAdjMethod", state.LevAdjMethod);
        set("LevAdjDomain", state.LevAdjDomain);
        set("NormNoOverload", Flag(state.NormNoOverload));
        set("CorrPeakNoOverload", Flag(state.CorrPeakNoOverload));
        set("LevelNorm", state.LevelNormText);
    }
    store.endGroup();

    store.beginGroup(QStringLiteral("Misc"));
    set("DebugLog", Flag(s.DebugLog));
    store.endGroup();

    if (native) {
        store.beginGroup(QStringLiteral("Player and editor"));
        set("PlayerExePathPCM", s.PlayerExePathPCM);
        set("PlayerExeParamsPCM", s.PlayerExeParamsPCM);
        set("EditorExePathPCM", s.EditorExePathPCM);
        set("EditorExeParamsPCM", s.EditorExeParamsPCM);
        set("PlayerExePathDSD", s.PlayerExePathDSD);
        set("PlayerExeParamsDSD", s.PlayerExeParamsDSD);
        set("EditorExePathDSD", s.EditorExePathDSD);
        set("EditorExeParamsDSD", s.EditorExeParamsDSD);
        store.endGroup();

        store.beginGroup(QStringLiteral("Geometry"));
        set("WinGeometry", state.WinGeometry);
        // Until the window has been shown, its splitter and headers have no layout worth keeping,
        // so only the geometry that came with the state is stored.
        if (!firstShowPending) {
            if (!state.CDDatabaseWinGeometry.isEmpty())
                set("CDDatabaseWinGeometry", state.CDDatabaseWinGeometry);
            set("MainWinSplitter", state.MainWinSplitter);
            set("LevelsTableHeaders", state.LevelsTableHeaders);
            set("MainWinFileTable", state.MainWinFileTable);
        }
        store.endGroup();
    }

    store.sync();
    Log(QStringLiteral("Settings synchronizing"));
    store.sync();
    // setValue only changes the store's memory; write errors show up once sync has run, so the
    // status is meaningful only at this point.
    if (store.status() != QSettings::NoError) {
        LogText(QStringLiteral("Settings store not saved (") + StatusName(store.status()) + QStringLiteral("): ")
                + FileOf(store));
        return false;
    }
    return true;
}

} // namespace

bool WriteSettingsStore(QSettings& store, bool native, const TSettings& s, const TStoreWindowState& state,
                        bool firstShowPending)
{
    // A store that read with an error keeps reporting it, so its saving
    // could not be judged: once the file is kept aside, a new store object
    // on a new file takes the write.
    if (store.status() == QSettings::NoError)
        return WriteAll(store, native, s, state, firstShowPending);
    CheckStoreReadable(store);
    const QString file = FileOf(store);
    // The order of the tests protects the data: the file is removed only after a copy with the
    // same bytes has been found. A store that is not a file, such as the Windows registry, fails
    // the first test.
    if (QFileInfo(file).isFile() && AlreadyKeptAside(file) && QFile::remove(file)) {
        QSettings fresh(file, QSettings::IniFormat);
        return WriteAll(fresh, native, s, state, firstShowPending);
    }
    // Reached when the damaged file could not be copied or removed. The write is still tried on
    // the old store, whose lasting error status makes the result false.
    return WriteAll(store, native, s, state, firstShowPending);
}
