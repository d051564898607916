/*
 * Gives the store tests one view, keyed by name, of the option record and the window state, so
 * that a row can say what it sets or expects without touching a member. A test turns groups and
 * keys into INI text with ConfText, lets the store read it and hands the expected values to
 * Mismatches, which finds the accessors through Fields. DumpFields and LoadDump carry the same
 * names and values from one process to another in a binary file. ConfKeys works against ConfText
 * and lists what a written file contains. The accessor table is built on first use and shared from
 * then on.
 */
#pragma once

// The fields of the option record and of the store's window state by key
// name, to read and set them from test tables; the raw .conf text of a
// store; a dump of every field that survives a process boundary.

#include "app/settings/settingsstore.h"
#include "containers/twavwork.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <type_traits>

namespace StoreTest {

// Both functions take the record and the window state, whichever of the two holds the field, so a
// caller need not know where a name is kept.
struct TFieldAccess
{
    std::function<QVariant(const TSettings&, const TStoreWindowState&)> Get;
    std::function<void(TSettings&, TStoreWindowState&, const QVariant&)> Set;
};

// The key is the member's own spelling. Get keeps the member's exact type in the variant; Set
// casts back to that type. qvariant_cast gives a default value where no conversion exists, so a
// row with a value of the wrong kind sets zero or an empty string and does not fail at this point.
#define STORE_FIELD(name)                                                                                  \
    {QStringLiteral(#name),                                                                                \
     {[](const TSettings& s, const TStoreWindowState&) { return QVariant::fromValue(s.name); },            \
      [](TSettings& s, TStoreWindowState&, const QVariant& v) {                                            \
          s.name = qvariant_cast<std::decay_t<decltype(s.name)>>(v);                                       \
      }}}
// Key and member are given apart because they may differ: TrueGaplessConversion reaches
// TrueGapless, ProcessCode reaches BWFProcessCode and Enabled reaches BWFEnabled.
#define STATE_FIELD(key, member)                                                                           \
    {QStringLiteral(key),                                                                                  \
     {[](const TSettings&, const TStoreWindowState& w) { return QVariant::fromValue(w.member); },           \
      [](TSettings&, TStoreWindowState& w, const QVariant& v) {                                            \
          w.member = qvariant_cast<std::decay_t<decltype(w.member)>>(v);                                   \
      }}}
// These members are fixed char arrays, and sizeof gives their capacity only while they stay
// arrays; for a pointer it would give the pointer's size. Text beyond the capacity is cut, so Get
// may return less than Set was given: 255 letters d and an é put into Description come back as the
// 255 letters.
#define BEXT_TEXT(key, member)                                                                             \
    {QStringLiteral(key),                                                                                  \
     {[](const TSettings&, const TStoreWindowState& w) {                                                   \
          return QVariant(TWavWork::ConvertBWFStrToQString(w.Bext.member, sizeof(w.Bext.member)));         \
      },                                                                                                   \
      [](TSettings&, TStoreWindowState& w, const QVariant& v) {                                            \
          TWavWork::ConvertQStringToBWFStr(w.Bext.member, sizeof(w.Bext.member), v.toString());            \
      }}}

// A field needs an entry here before a row may name it: Mismatches reports an unknown key as a
// failure, and the round trip's child process uses at(), which throws.
inline const std::map<QString, TFieldAccess>& Fields()
{
    // Keys must be unique, because a map built from a list keeps a single entry for a repeated key
    // and says nothing about it.
    static const std::map<QString, TFieldAccess> fields = {
        STORE_FIELD(ShowMessEndProc), STORE_FIELD(DontDSPForEqualSR), STORE_FIELD(DCSmooth), STORE_FIELD(DownMix),
        STORE_FIELD(DownMixMode), STORE_FIELD(DCSmoothBegFirstTrackOnly), STORE_FIELD(MinPhaseFilter),
        STORE_FIELD(ISOFirstTrackRemoveSilenceLen_ms), STORE_FIELD(ISOFirstTrackRemoveSilence),
        STORE_FIELD(ISOAllTrackRemoveSilence), STORE_FIELD(FilterBandType), STORE_FIELD(ISOThruDff),
        STORE_FIELD(Dither), STORE_FIELD(DitheringInvolving), STORE_FIELD(FlacCompressing),
        STORE_FIELD(IncludeSubDirectories), STORE_FIELD(CDDBNumTrying), STORE_FIELD(CDDBFailPhrase1),
        STORE_FIELD(CDDBFailPhrase2), STORE_FIELD(CDDBReadingParameters), STORE_FIELD(FastCDRipper),
        STORE_FIELD(ForceCDx1Speed), STORE_FIELD(LunettaExe), STORE_FIELD(LunettaParams), STORE_FIELD(CDDBServer),
        STORE_FIELD(UnarchiverPath), STORE_FIELD(UnarchiverParams), STORE_FIELD(InstallCodecsDir),
        STORE_FIELD(CacheDir), STORE_FIELD(LastDir), STORE_FIELD(LastPicDir), STORE_FIELD(SamplingRateIndex),
        STORE_FIELD(BitDepthIndex), STORE_FIELD(OutFormatIndex), STORE_FIELD(TargetSaveNameDir),
        STORE_FIELD(TargetSaveStructDir), STORE_FIELD(ForceUnknownChunks), STORE_FIELD(Force32bitFormat),
        STORE_FIELD(ForceNo64bitMarkers), STORE_FIELD(ForceNoId3), STORE_FIELD(ID3PreDataChunk),
        STORE_FIELD(ForceNoAllChunks), STORE_FIELD(EncodeId3iTunesCompatible), STORE_FIELD(MetadataTextEncoding),
        STORE_FIELD(PickUpArtworkFile), STORE_FIELD(ReNameLastDirsArtistAlbum), STORE_FIELD(DontLimitPathLen),
        STORE_FIELD(ExtractFileToISODir), STORE_FIELD(ISO1bitForceReadStereo), STORE_FIELD(ISO1bitForceStereoKey),
        STORE_FIELD(ISO1bitForceMltChKey), STORE_FIELD(ISO1bitOnlySelectedChNum), STORE_FIELD(ISO1bitChNumTemplate),
        STORE_FIELD(ProcessingPriority), STORE_FIELD(DSDOutputAtt_dB), STORE_FIELD(OutputAttenuator_dB),
        STORE_FIELD(MtDataArtworkMaxWidth), STORE_FIELD(MtDataArtworkMaxHeight), STORE_FIELD(CopyAddFilesFilter),
        STORE_FIELD(CopyAddFiles), STORE_FIELD(DateLastCheckUpdate), STORE_FIELD(CheckUpdPeriod),
        STORE_FIELD(CheckInfo), STORE_FIELD(ReadDataList), STORE_FIELD(UpdateServer), STORE_FIELD(UpdateChecksumURL), STORE_FIELD(Encoding), STORE_FIELD(Language),
        STORE_FIELD(DebugLog), STORE_FIELD(FileNameTemplate), STORE_FIELD(LoudR128), STORE_FIELD(DefaultAvgNormLv),
        STORE_FIELD(SaveLNorm), STORE_FIELD(PlayerExePathPCM), STORE_FIELD(PlayerExeParamsPCM),
        STORE_FIELD(EditorExePathPCM), STORE_FIELD(EditorExeParamsPCM), STORE_FIELD(PlayerExePathDSD),
        STORE_FIELD(PlayerExeParamsDSD), STORE_FIELD(EditorExePathDSD), STORE_FIELD(EditorExeParamsDSD),
        STORE_FIELD(MetaArtworkRAMCache), STORE_FIELD(ClippingTableState),
        STATE_FIELD("WinGeometry", WinGeometry), STATE_FIELD("CDDatabaseWinGeometry", CDDatabaseWinGeometry),
        STATE_FIELD("MainWinSplitter", MainWinSplitter), STATE_FIELD("LevelsTableHeaders", LevelsTableHeaders),
        STATE_FIELD("MainWinFileTable", MainWinFileTable), STATE_FIELD("TargetDir", TargetDir),
        STATE_FIELD("ButtonsFont", ButtonsFont), STATE_FIELD("TableFont", TableFont), STATE_FIELD("Skin", Skin),
        STATE_FIELD("MaxCPUCoresUsed", MaxCPUCoresUsed), STATE_FIELD("ThreadCount", ThreadCount),
        STATE_FIELD("IdealThreadCount", IdealThreadCount), STATE_FIELD("TrueGaplessConversion", TrueGapless),
        STATE_FIELD("MergeOutput", MergeOutput), STATE_FIELD("ProcessCode", BWFProcessCode),
        STATE_FIELD("Enabled", BWFEnabled), STATE_FIELD("Create", BWFCreate), STATE_FIELD("Rewrite", BWFRewrite),
        STATE_FIELD("LevAdjMethod", LevAdjMethod), STATE_FIELD("LevAdjDomain", LevAdjDomain),
        STATE_FIELD("NormNoOverload", NormNoOverload), STATE_FIELD("CorrPeakNoOverload", CorrPeakNoOverload),
        STATE_FIELD("LevelNormText", LevelNormText), STATE_FIELD("LevelNorm", LevelNorm),
        BEXT_TEXT("Description", Description), BEXT_TEXT("Originator", Originator),
        BEXT_TEXT("OriginatorReference", OriginatorReference),
        {QStringLiteral("Version"),
         {[](const TSettings&, const TStoreWindowState& w) { return QVariant(int(w.Bext.Version)); },
          [](TSettings&, TStoreWindowState& w, const QVariant& v) { w.Bext.Version = quint16(v.toUInt()); }}},
        {QStringLiteral("UMID"),
         {[](const TSettings&, const TStoreWindowState& w) {
              // The length is passed along since the identifier may contain zero bytes, at which a
              // plain C string would end.
              return QVariant(QByteArray(reinterpret_cast<const char*>(w.Bext.UMID), int(sizeof(w.Bext.UMID))));
          },
          [](TSettings&, TStoreWindowState& w, const QVariant& v) {
              TWavWork::ConvertQByteArrayToBWFUMID(w.Bext.UMID, sizeof(w.Bext.UMID), v.toByteArray());
          }}},
    };
    return fields;
}

#undef STORE_FIELD
#undef STATE_FIELD
#undef BEXT_TEXT

// Numbers compare by value whatever their width (the record holds an int8
// and a float); everything else as the variant.
inline bool SameValue(const QVariant& actual, const QVariant& expected)
{
    // bool is not in this list, so switches are compared by the variant's own rules.
    const auto numeric = [](const QVariant& v) {
        switch (v.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::Float: case QMetaType::Double:
        case QMetaType::SChar: case QMetaType::Char: case QMetaType::UChar: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::LongLong: case QMetaType::ULongLong:
            return true;
        default: return false;
        }
    };
    // A float widens to double without change, so the expected value of a float field has to be a
    // float as well: 1.001f equals 1.001f, but the double 1.001 differs from it in the eighth
    // decimal.
    if (numeric(actual) && numeric(expected))
        return actual.toDouble() == expected.toDouble();
    return actual == expected;
}

inline QString Show(const QVariant& v)
{
    // Byte arrays can hold zeros and control characters, hence hex: the bytes of "geo" show as
    // "bytes 67656f".
    if (v.metaType().id() == QMetaType::QByteArray)
        return QStringLiteral("bytes ") + QString::fromLatin1(v.toByteArray().toHex());
    // The bar keeps lists apart that a comma would blur: the single item "a,b" shows as [a,b], the
    // two items as [a|b].
    if (v.metaType().id() == QMetaType::QStringList)
        return QStringLiteral("[") + v.toStringList().join(QStringLiteral("|")) + QStringLiteral("]");
    // The type name tells an int 1 from a QString 1 in a failure message.
    return QString::fromLatin1(v.typeName()) + QStringLiteral(" ") + v.toString();
}

// Compares the named fields with `expected`; the mismatches, one a line.
inline QString Mismatches(const QVariantMap& expected, const TSettings& s, const TStoreWindowState& w)
{
    // Stays empty when the named fields match, which is what callers check. Fields that are not
    // named in `expected` are not looked at.
    QString text;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto field = Fields().find(it.key());
        if (field == Fields().end()) {
            // A misspelt key counts as a mismatch and cannot pass unnoticed. The loop goes on, so
            // one run reports the other differences too.
            text += it.key() + QStringLiteral(": no such field\n");
            continue;
        }
        const QVariant actual = field->second.Get(s, w);
        if (!SameValue(actual, it.value()))
            text += it.key() + QStringLiteral(": ") + Show(actual) + QStringLiteral(", expected ") + Show(it.value())
                    + QStringLiteral("\n");
    }
    return text;
}

// The text of a .conf file: groups in order, keys with their raw values.
using TConf = QList<QPair<QString, QList<QPair<QString, QString>>>>;

// Spaces in group names are escaped the way QSettings writes them: "ISO 1-bit" becomes
// [ISO%201-bit]. Keys and values go out as given, so a row supplies its own quotes and escapes and
// can hold text that QSettings itself would not write.
inline QByteArray ConfText(const TConf& conf)
{
    QByteArray text;
    for (const auto& group : conf) {
        text += '[' + QByteArray(group.first.toUtf8()).replace(' ', "%20") + "]\n";
        for (const auto& key : group.second)
            text += key.first.toUtf8() + '=' + key.second.toUtf8() + '\n';
        text += '\n';
    }
    return text;
}

// Values into a file and back, typed, for the process boundary.
inline bool SaveDump(const QString& path, const QVariantMap& values)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Writer and reader leave the stream version at its default. They agree because both are the
    // same test program.
    QDataStream out(&file);
    out << values;
    return out.status() == QDataStream::Ok;
}

inline bool DumpFields(const QString& path, const TSettings& s, const TStoreWindowState& w)
{
    QVariantMap values;
    // The whole table goes into the dump, so a single reading process can serve all the rows of
    // the round trip.
    for (const auto& field : Fields())
        values.insert(field.first, field.second.Get(s, w));
    return SaveDump(path, values);
}

inline QVariantMap LoadDump(const QString& path)
{
    // A file that cannot be opened leaves the map empty; roundTrip reports that as a missing dump.
    QVariantMap values;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QDataStream in(&file);
        in >> values;
    }
    return values;
}

// "[Group]" headers and "key=" names of a .conf file's text, in order.
inline QList<QPair<QString, QStringList>> ConfKeys(const QByteArray& text)
{
    QList<QPair<QString, QStringList>> groups;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            // Names stay as the file spells them, so a caller has to expect Main%20Settings with
            // its escape.
            groups.append({QString::fromUtf8(line.mid(1, line.size() - 2)), {}});
        } else if (line.contains('=') && !groups.isEmpty()) {
            // The first equals sign ends the name, so a line a=b=c gives a. A key ahead of the
            // first header has no group to join and is passed over.
            groups.last().second.append(QString::fromUtf8(line.left(line.indexOf('='))));
        }
    }
    return groups;
}

} // namespace StoreTest
