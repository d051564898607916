/*
 * Loads, checks and saves tables of external audio programs kept in INI files, through an INI
 * format of its own registered with QSettings. On loading, CodecIniRead fills a settings map, and
 * each group becomes a TAdditionalExtensions record, dropped when required fields are missing.
 * Output records also have their sample rates and bit depths filtered and sorted, in step with the
 * code lists beside them. Saving runs the other way through CodecIniWrite into a temporary file
 * that then replaces the table. The escaping and unescaping helpers must stay matched, or saved
 * text reads back changed.
 */
#include "app/codecs/codectables.h"

#include "containers/filework.h"
#include "engine/records/bitdepthcaptions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Counts the groups looked at, not the entries accepted: a group that ReadOutputCodecTable rejects
// still uses up one of the places.
constexpr int kCodecTableMaxOutputGroups = 14;
const QString kCodecListSeparator = QStringLiteral("%%");
// Contains the list separator, so a code may hold "%%" and still be saved. Code lists must
// therefore be split by this text and never by kCodecListSeparator.
const QString kCodecCodeSeparator = QStringLiteral("!%%!");

// Gives 0 to 15 for a hex digit of either case and -1 for any other character; callers test for
// the negative value to find where an escape ends.
int CodecIniHexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Group and key names as Qt's INI format writes them: letters, digits, "_",
// "-" and "." as they are, "/" as a backslash, other characters up to 0xFF
// as %XX and beyond as %UXXXX.
QByteArray CodecIniEscapedKey(const QString& key)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (QChar c : key) {
        const ushort u = c.unicode();
        if (u == '/') {
            out += '\\';
        } else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
                   || u == '.') {
            out += char(u);
        } else if (u <= 0xFF) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            // Works on UTF-16 units, four digits each, highest first: the euro sign becomes
            // "%U20AC", and a character outside the basic plane becomes two such groups, which the
            // reader joins again unit by unit.
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(u >> shift) & 0xF];
        }
    }
    return out;
}

// The inverse, lenient: a "%" not followed by hex digits stays, and raw
// characters (blanks, UTF-8) are kept as a person typed them.
QString CodecIniUnescapedKey(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            continue;
        }
        if (c == QLatin1Char('%')) {
            const bool wide = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('U');
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + (wide ? 2 : 1);
            // The escape must fit into the rest of the text, so "100%" and "%4" keep their percent
            // sign. For "%U20AC" at position 0 the digits start at 2 and value ends as 0x20AC.
            if (from + digits <= text.size()) {
                int value = 0;
                bool ok = true;
                for (qsizetype k = 0; k < digits && ok; ++k) {
                    const int h = CodecIniHexValue(text.at(from + k));
                    ok = h >= 0;
                    value = value * 16 + h;
                }
                if (ok) {
                    out += QChar(char16_t(value));
                    // Set to the last digit, as the loop's own increment then moves on to the
                    // character after the escape.
                    i = from + digits - 1;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

// Values: quoted in double quotes whenever the text would not read back as
// it is (list and comment characters, "=", quotes, backslashes, control
// characters, blanks at either end); inside the quotes a backslash and a
// double quote are escaped with a backslash, control characters as C
// escapes. Other characters are written as UTF-8.
QByteArray CodecIniEscapedValue(const QString& value)
{
    // The reader trims the text after "=", so a blank at either end survives only inside quotes.
    bool quote = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    QString inner;
    for (QChar c : value) {
        const ushort u = c.unicode();
        switch (u) {
        case '"':
        case '\\':
            inner += QLatin1Char('\\');
            inner += c;
            quote = true;
            break;
        case '\n': inner += QStringLiteral("\\n"); quote = true; break;
        case '\r': inner += QStringLiteral("\\r"); quote = true; break;
        case '\t': inner += QStringLiteral("\\t"); quote = true; break;
        case ';':
        case ',':
        case '=':
        case '#':
            inner += c;
            quote = true;
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                // Written with exactly four digits because the reader takes up to four: character
                // 1 followed by the letter "a" becomes "\x0001a", and the "a" is not drawn into
                // the number.
                inner += QStringLiteral("\\x%1").arg(u, 4, 16, QLatin1Char('0'));
                quote = true;
            } else {
                inner += c;
            }
        }
    }
    if (quote)
        inner = QLatin1Char('"') + inner + QLatin1Char('"');
    return inner.toUtf8();
}

// A value as written after "=" (already trimmed): a text wholly inside one
// pair of double quotes, with every inner quote escaped, loses its quoting;
// anything else is the text itself.
QString CodecIniUnquotedValue(const QString& raw)
{
    // Text typed by hand such as "a" -o "b" also begins and ends with a quote. The loop meets the
    // bare quote after the first a and hands back the whole text unchanged, so the quotes of a
    // command line are not lost.
    if (raw.size() < 2 || raw.front() != QLatin1Char('"') || raw.back() != QLatin1Char('"'))
        return raw;
    QString out;
    const qsizetype end = raw.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('"'))
            return raw;   // not one quoted text: a person's quotes, kept
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash right before the last quote escapes it, so the text has no closing quote:
        // "C:\dir\" is returned as typed, quotes included.
        if (i + 1 >= end)
            return raw;   // the closing quote is escaped
        const QChar e = raw.at(++i);
        switch (e.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'a': out += QLatin1Char('\a'); break;
        case 'b': out += QLatin1Char('\b'); break;
        case 'f': out += QLatin1Char('\f'); break;
        case 'v': out += QLatin1Char('\v'); break;
        case '0': out += QChar(u'\0'); break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Stops at the closing quote, at the first character that is not a hex digit, or after
            // four digits, the width CodecIniEscapedValue writes. With no digit at all the "x"
            // itself is kept.
            while (digits < 4 && i + 1 < end && CodecIniHexValue(raw.at(i + 1)) >= 0) {
                value = value * 16 + CodecIniHexValue(raw.at(++i));
                ++digits;
            }
            if (digits == 0)
                out += QLatin1Char('x');
            else
                out += QChar(char16_t(value));
            break;
        }
        default:
            out += e;
        }
    }
    return out;
}

// Read callback of the registered format. It works line by line and passes over whatever is
// neither a heading nor a "key=value" pair, so a stray line does not make the whole table
// unreadable. Each value is stored as a string under "group/key"; when a key appears twice in a
// group, the later line wins.
bool CodecIniRead(QIODevice& device, QSettings::SettingsMap& map)
{
    QByteArray data = device.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    QString group;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed().toString();
        // Comments are recognised only at the start of a line; a ";" or "#" further on belongs to
        // the value.
        if (trimmed.isEmpty() || trimmed.front() == QLatin1Char(';') || trimmed.front() == QLatin1Char('#'))
            continue;
        if (trimmed.front() == QLatin1Char('[')) {
            // The last bracket closes the heading, so a group typed as "[a]b]" is named "a]b".
            // Without a closing bracket the line is skipped and the group before it stays in
            // force.
            const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
            if (close <= 0)
                continue;
            const QString raw = trimmed.mid(1, close - 1).trimmed();
            // Qt's INI format keeps top-level keys in "[General]" and writes
            // a group of that name as "[%General]".
            group = raw == QLatin1String("General")    ? QString()
                    : raw == QLatin1String("%General") ? QStringLiteral("General")
                                                       : CodecIniUnescapedKey(raw);
            continue;
        }
        // The first "=" divides the line, so the value may hold more of them, as program options
        // often do. A key cannot hold a plain one; the writer turns it into "%3D". A line that
        // starts with "=" has no key and is skipped.
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = CodecIniUnescapedKey(trimmed.left(equals).trimmed());
        const QString value = CodecIniUnquotedValue(trimmed.mid(equals + 1).trimmed());
        map.insert(group.isEmpty() ? key : group + QLatin1Char('/') + key, value);
    }
    return true;
}

// Write callback, the counterpart of CodecIniRead. The text is built whole in memory and written
// with one call.
bool CodecIniWrite(QIODevice& device, const QSettings::SettingsMap& map)
{
    // The map is sorted, so the keys of one group follow each other.
    QByteArray out;
    QString current;
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The last slash separates key from group, so "a/b/k" goes under the heading "[a\b]" as
        // "k", and the reader turns the backslash into a slash again.
        const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
        const QString group = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        // The flag is needed besides the comparison: current starts out empty, which is also the
        // name of the top-level group, so top-level keys coming first would otherwise get no
        // heading.
        if (first || group != current) {
            if (!first)
                out += '\n';
            out += '[';
            out += group.isEmpty() ? QByteArray("General")
                   : group == QLatin1String("General") ? QByteArray("%General")
                                                       : CodecIniEscapedKey(group);
            out += "]\n";
            current = group;
            first = false;
        }
        out += CodecIniEscapedKey(key);
        out += '=';
        out += CodecIniEscapedValue(it.value().toString());
        out += '\n';
    }
    // A short write counts as failure. QSettings then reports an error status, which
    // SaveCodecTable checks before it replaces the old file.
    return device.write(out) == out.size();
}

QString CodecIniText(QSettings& ini, const char* key)
{
    return ini.value(QLatin1String(key)).toString();
}


// Callers pair values and codes by position, so each value needs a code, even an empty one.
// Surplus codes are left in place.
template <typename T>
void CodecTablePadCodes(const QList<T>& values, QList<QString>& codes)
{
    while (codes.size() < values.size())
        codes.append(QString());
}

// The code lists are saved joined by kCodecCodeSeparator and split by it on
// reading: a code that holds the separator, or that runs into it with its
// end ("x!%%" before the next code), comes back as other codes. False when
// a list does not come back whole, with the first code that does not (with
// its neighbours) in *culprit.
bool CodesSurviveRoundTrip(const QList<QString>& codes, QString* culprit)
{
    const auto back = [](const QList<QString>& part) {
        return part.join(kCodecCodeSeparator).split(kCodecCodeSeparator) == part;
    };
    // An empty list has to be let through here: joined and split it comes back as one empty code,
    // which would count as a difference.
    if (codes.isEmpty() || back(codes))
        return true;
    *culprit = codes.last();
    // Looks for the first code that fails alone or joined to the next one. The last code is named
    // beforehand, in case only a longer run fails.
    for (qsizetype i = 0; i < codes.size(); ++i)
        if (codes.at(i).contains(kCodecCodeSeparator) || !back(codes.mid(i, 2))) {
            *culprit = codes.at(i);
            break;
        }
    return false;
}

// Shared by both tables; output chooses which fields are written. Entries that share a GroupName
// write into the same section, where the later values win. Every failure goes through fail, which
// fills error if one was given, and the table at path is only touched by the final rename.
bool SaveCodecTable(const QString& path, const QList<TAdditionalExtensions>& list, bool output, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Refused before anything is written: the saved file stays as it was.
    if (output)
        for (const TAdditionalExtensions& e : list) {
            if (e.GroupName.isEmpty())
                continue;
            for (const auto& [codes, what] : {std::pair{&e.AllowedSampleRatesCodes, "sample rate"},
                                              std::pair{&e.AllowedBitDepthCodes, "bit depth"}}) {
                QString lost;
                if (!CodesSurviveRoundTrip(*codes, &lost))
                    return fail(QStringLiteral("the %1 code \"%2\" of %3 cannot be saved: it holds or runs into "
                                               "the separator \"%4\"")
                                    .arg(QLatin1String(what), lost, e.NameExtensionDisplayed, kCodecCodeSeparator));
            }
        }
    const QString temporary = path + QStringLiteral(".tmp");
    // QSettings loads a file that already exists and merges new values into it, so a leftover
    // temporary would bring old groups into the table.
    QFile::remove(temporary);
    QSettings::Status status = QSettings::NoError;
    {
        QSettings ini(temporary, CodecTableFormat());
        for (const TAdditionalExtensions& e : list) {
            // The group name becomes the section heading, and ReadOutputCodecTable finds its
            // entries by their headings alone.
            if (output && e.GroupName.isEmpty())
                continue;
            ini.beginGroup(e.GroupName);
            ini.setValue(QStringLiteral("NameExtension"), e.NameExtension);
            ini.setValue(QStringLiteral("NameExtensionDisplayed"), e.NameExtensionDisplayed);
            if (output) {
                ini.setValue(QStringLiteral("AllowedChannelsCount"), QString());
                QStringList rates;
                for (int rate : e.AllowedSampleRates_Hz)
                    rates << QString::number(rate);
                ini.setValue(QStringLiteral("AllowedSampleRates_Hz"), rates.join(kCodecListSeparator));
                ini.setValue(QStringLiteral("AllowedSampleRatesCodes"),
                             e.AllowedSampleRatesCodes.join(kCodecCodeSeparator));
                ini.setValue(QStringLiteral("AllowedBitDepth"), e.AllowedBitDepth.join(kCodecListSeparator));
                ini.setValue(QStringLiteral("AllowedBitDepthCodes"),
                             e.AllowedBitDepthCodes.join(kCodecCodeSeparator));
            }
            ini.setValue(QStringLiteral("Params"), e.Params);
            ini.setValue(QStringLiteral("ExeName"), e.ExeName);
            ini.setValue(QStringLiteral("DownloadURL"), e.DownloadURL);
            ini.setValue(QStringLiteral("DownloadSHA256"), e.DownloadSHA256);
            ini.setValue(QStringLiteral("UnavailableCodecMess"), e.UnavailableCodecMess);
            if (output) {
                ini.setValue(QStringLiteral("MetaWriterExeName"), e.MetaWriterExeName);
                ini.setValue(QStringLiteral("MetaWriterParams"), e.MetaWriterParams);
                ini.setValue(QStringLiteral("MetaWriterDownloadURL"), e.MetaWriterDownloadURL);
                ini.setValue(QStringLiteral("MetaWriterDownloadSHA256"), e.MetaWriterDownloadSHA256);
                ini.setValue(QStringLiteral("MetaWriterUnavailableMess"), e.MetaWriterUnavailableMess);
            } else {
                ini.setValue(QStringLiteral("DecompressorParams"), e.Decompressor.DecompressorParams);
                ini.setValue(QStringLiteral("DecompressorExeName"), e.Decompressor.DecompressorExeName);
                ini.setValue(QStringLiteral("PlayerExePath"), e.PlayerExePath);
                ini.setValue(QStringLiteral("PlayerExeParams"), e.PlayerExeParams);
                ini.setValue(QStringLiteral("EditorExePath"), e.EditorExePath);
                ini.setValue(QStringLiteral("EditorExeParams"), e.EditorExeParams);
            }
            ini.endGroup();
        }
        // Forces the write now. Without it the status would be read before the file had been
        // written and could not show a failure.
        ini.sync();
        status = ini.status();
    }
    if (status == QSettings::NoError && !QFileInfo::exists(temporary)) {
        // Nothing to write: the settings class leaves no file behind.
        QFile empty(temporary);
        if (!empty.open(QIODevice::WriteOnly) || !empty.flush())
            status = QSettings::AccessError;
    }
    if (status != QSettings::NoError || !QFileInfo(temporary).isFile()) {
        QFile::remove(temporary);
        return fail(QStringLiteral("cannot write %1 (status %2)").arg(temporary).arg(int(status)));
    }
    // rename(2) replaces the old file in one step; QFile::rename would not
    // replace it.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return fail(QStringLiteral("cannot replace %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return true;
}

} // namespace

QSettings::Format CodecTableFormat()
{
    // Registered once, on the first call, and kept: each registration uses up one of the few
    // custom formats Qt offers. Keys are case-sensitive, so "exename" in a table is not taken for
    // "ExeName".
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), CodecIniRead, CodecIniWrite, Qt::CaseSensitive);
    return format;
}

const QList<int>& CodecTableSampleRates()
{
    static const QList<int> rates{44100,   48000,   88200,   96000,    176400,   192000,   352800,   384000,  705600,
                                  768000,  1411200, 1536000, 2822400,  5644800,  11289600, 22579200, 45158400};
    return rates;
}

QList<QString> DecodeStrParamsSemicolonStr(const QString& text)
{
    // Empty parts are kept so that positions stay true: "a%%%%b" gives "a", "" and "b". An empty
    // text gives one empty string, not an empty list.
    return text.split(kCodecListSeparator, Qt::KeepEmptyParts);
}

// Parts that are not decimal integers in the range of int are left out: "44100%%x%%96000" gives
// 44100 and 96000, and an empty text gives an empty list.
QList<int> DecodeStrParamsSemicolonInt(const QString& text)
{
    QList<int> values;
    for (const QString& part : DecodeStrParamsSemicolonStr(text)) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (ok)
            values.append(value);
    }
    return values;
}

// Changes both lists in place and keeps each code at its rate's position. Rates 96000, 44100,
// 96000, 12345 with codes a, b, c, d lose 12345 as unsupported, then the second 96000, and end as
// 44100, 96000 with b, a. False means that no rate is left.
bool CheckAndSortSamplerates(QList<int>& rates, QList<QString>& codes)
{
    CodecTablePadCodes(rates, codes);
    // The index moves on only when nothing was removed, since a removal brings the next rate to
    // the same position.
    for (qsizetype i = 0; i < rates.size();) {
        if (!CodecTableSampleRates().contains(rates.at(i))) {
            rates.removeAt(i);
            codes.removeAt(i);
        } else {
            ++i;
        }
    }
    // The first of equal rates stays, with its code. Going backwards, a removal shifts only
    // entries that were already compared.
    for (qsizetype i = 0; i < rates.size(); ++i)
        for (qsizetype j = rates.size() - 1; j > i; --j)
            if (rates.at(j) == rates.at(i)) {
                rates.removeAt(j);
                codes.removeAt(j);
            }
    // Positions are sorted instead of the rates, so that one order can be applied to both lists.
    // Only as many codes as there are rates are copied, which drops surplus ones.
    QList<qsizetype> order(rates.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return rates.at(a) < rates.at(b); });
    QList<int> sortedRates;
    QList<QString> sortedCodes;
    for (qsizetype i : order) {
        sortedRates.append(rates.at(i));
        sortedCodes.append(codes.at(i));
    }
    rates = sortedRates;
    codes = sortedCodes;
    return !rates.isEmpty();
}

// Works like CheckAndSortSamplerates but on captions: duplicates go first, then those
// DecodeBitDepthCaption does not accept, and the rest is sorted in two groups. False means that no
// caption is left.
bool CheckAndSortBitDepth(QList<QString>& labels, QList<QString>& codes, const QString& asInput)
{
    CodecTablePadCodes(labels, codes);
    for (qsizetype i = 0; i < labels.size(); ++i)
        for (qsizetype j = labels.size() - 1; j > i; --j)
            if (labels.at(j) == labels.at(i)) {
                labels.removeAt(j);
                codes.removeAt(j);
            }
    QList<QPair<QString, QString>> integers;
    QList<QPair<QString, QString>> floats;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        int bits = 0;
        bool isFloat = false;
        if (!DecodeBitDepthCaption(labels.at(i), asInput, bits, isFloat))
            continue;
        // Saved, a label ending in a percent sign runs into the list
        // separator after it and comes back as two other labels.
        if (labels.at(i).endsWith(QLatin1Char('%')))
            continue;
        // The caption's own wording decides the group, not isFloat.
        if (labels.at(i).contains(QStringLiteral(" bit float")))
            floats.append({labels.at(i), codes.at(i)});
        else
            integers.append({labels.at(i), codes.at(i)});
    }
    // Compares text, not numbers, so a caption starting with "8" comes after one starting with
    // "24".
    const auto byText = [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
        return a.first < b.first;
    };
    std::stable_sort(integers.begin(), integers.end(), byText);
    std::stable_sort(floats.begin(), floats.end(), byText);
    labels.clear();
    codes.clear();
    // Integers go first and floats after them, whatever their text.
    for (const auto& group : {integers, floats})
        for (const auto& [label, code] : group) {
            labels.append(label);
            codes.append(code);
        }
    return !labels.isEmpty();
}

// Appends to list without clearing it, so entries the caller put there stay in front. A missing
// file adds nothing and is not reported.
void ReadOutputCodecTable(const QString& path, const QString& asInput, QList<TAdditionalExtensions>& list)
{
    if (!QFileInfo(path).isFile())
        return;
    QSettings ini(path, CodecTableFormat());
    const QStringList groups = ini.childGroups();
    for (qsizetype g = 0; g < groups.size() && g < kCodecTableMaxOutputGroups; ++g) {
        ini.beginGroup(groups.at(g));
        TAdditionalExtensions e;
        e.GroupName = groups.at(g);
        e.NameExtension = CodecIniText(ini, "NameExtension").toLower();
        // The other spelling of the key is consulted only when the first gives nothing. Saving
        // writes "NameExtension" alone, so such a table changes its keys once it is saved.
        if (e.NameExtension.isEmpty())
            e.NameExtension = CodecIniText(ini, "NameExtention").toLower();
        e.NameExtensionDisplayed = CodecIniText(ini, "NameExtensionDisplayed");
        if (e.NameExtensionDisplayed.isEmpty())
            e.NameExtensionDisplayed = CodecIniText(ini, "NameExtentionDisplayed");
        e.UnavailableCodecMess = CodecIniText(ini, "UnavailableCodecMess");
        e.DownloadURL = CodecIniText(ini, "DownloadURL");
        e.DownloadSHA256 = CodecIniText(ini, "DownloadSHA256");
        e.ExeName = CodecIniText(ini, "ExeName");
        e.Params = CodecIniText(ini, "Params");
        e.AllowedSampleRates_Hz = DecodeStrParamsSemicolonInt(CodecIniText(ini, "AllowedSampleRates_Hz"));
        e.AllowedSampleRatesCodes = CodecIniText(ini, "AllowedSampleRatesCodes").split(kCodecCodeSeparator);
        e.AllowedBitDepth = DecodeStrParamsSemicolonStr(CodecIniText(ini, "AllowedBitDepth"));
        e.AllowedBitDepthCodes = CodecIniText(ini, "AllowedBitDepthCodes").split(kCodecCodeSeparator);
        e.MetaWriterUnavailableMess = CodecIniText(ini, "MetaWriterUnavailableMess");
        e.MetaWriterDownloadURL = CodecIniText(ini, "MetaWriterDownloadURL");
        e.MetaWriterDownloadSHA256 = CodecIniText(ini, "MetaWriterDownloadSHA256");
        e.MetaWriterExeName = CodecIniText(ini, "MetaWriterExeName");
        e.MetaWriterParams = CodecIniText(ini, "MetaWriterParams");
        // Closed before the checks below, because each continue would otherwise leave the group
        // open and the next beginGroup would nest inside it.
        ini.endGroup();
        // An entry needs extension, caption, program and parameters, and further down at least one
        // usable rate and bit depth.
        if (e.NameExtension.isEmpty() || e.NameExtensionDisplayed.isEmpty() || e.ExeName.isEmpty()
            || e.Params.isEmpty())
            continue;
        if (!CheckAndSortSamplerates(e.AllowedSampleRates_Hz, e.AllowedSampleRatesCodes))
            continue;
        if (!CheckAndSortBitDepth(e.AllowedBitDepth, e.AllowedBitDepthCodes, asInput))
            continue;
        // A tag-writing program without parameters is dropped by clearing its name, while the
        // codec entry itself stays.
        if (e.MetaWriterParams.isEmpty())
            e.MetaWriterExeName.clear();
        list.append(e);
    }
}

// Unlike the output table this one has no limit on groups, and only the program and its parameters
// are required.
QList<TAdditionalExtensions> ReadInputCodecTable(const QString& path, QStringList* isoPrograms)
{
    QList<TAdditionalExtensions> table;
    if (!QFileInfo(path).isFile())
        return table;
    QSettings ini(path, CodecTableFormat());
    for (const QString& group : ini.childGroups()) {
        ini.beginGroup(group);
        TAdditionalExtensions e;
        e.GroupName = group;
        e.NameExtension = CodecIniText(ini, "NameExtension").toLower();
        e.NameExtensionDisplayed = CodecIniText(ini, "NameExtensionDisplayed");
        e.UnavailableCodecMess = CodecIniText(ini, "UnavailableCodecMess");
        e.DownloadURL = CodecIniText(ini, "DownloadURL");
        e.DownloadSHA256 = CodecIniText(ini, "DownloadSHA256");
        e.ExeName = CodecIniText(ini, "ExeName");
        e.Params = CodecIniText(ini, "Params");
        e.Decompressor.DecompressorExeName = CodecIniText(ini, "DecompressorExeName");
        e.Decompressor.DecompressorParams = CodecIniText(ini, "DecompressorParams");
        e.PlayerExePath = CodecIniText(ini, "PlayerExePath");
        e.PlayerExeParams = CodecIniText(ini, "PlayerExeParams");
        e.EditorExePath = CodecIniText(ini, "EditorExePath");
        e.EditorExeParams = CodecIniText(ini, "EditorExeParams");
        ini.endGroup();
        if (e.ExeName.isEmpty())
            continue;
        // Done before the parameters are checked, so an "iso" entry without any still delivers its
        // program, though it does not enter the table. One with parameters goes into both. The
        // list may be null when the caller has no use for it.
        if (isoPrograms && e.NameExtension == QLatin1String("iso"))
            isoPrograms->append(e.ExeName);
        if (e.Params.isEmpty())
            continue;
        table.append(e);
    }
    return table;
}

bool SaveOutputCodecTable(const QString& path, const QList<TAdditionalExtensions>& list, QString* error)
{
    return SaveCodecTable(path, list, true, error);
}

bool SaveInputCodecTable(const QString& path, const QList<TAdditionalExtensions>& list, QString* error)
{
    return SaveCodecTable(path, list, false, error);
}

// Fills only options that are empty, each on its own, so a value already set is kept. The name is
// looked for anywhere in the text, whatever its case, which lets a full path or a suffix pass.
void ApplyIsoProgramDefaults(const QString& program, QString& stereoOption, QString& multiChannelOption)
{
    const bool extractor = program.contains(QStringLiteral("sacd_extract"), Qt::CaseInsensitive);
    if (stereoOption.isEmpty() && extractor)
        stereoOption = QStringLiteral("-2");
    if (multiChannelOption.isEmpty() && extractor)
        multiChannelOption = QStringLiteral("-m");
}

bool IsGroupFile(const QList<TAdditionalExtensions>& table, const QString& path)
{
    // These types are answered by GetFileType alone, so a table entry for the same suffix cannot
    // turn them into group files.
    switch (GetFileType(path)) {
    case 0: // WAV
    case 1: // FLAC
    case 2: // AIFF
    case 3: // DSF
    case 6: // RF64
        return false;
    default:
        break;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The first entry with the file's suffix decides, through either placeholder in its
    // parameters; later entries for that suffix are not consulted.
    for (const TAdditionalExtensions& entry : table)
        if (entry.NameExtension.toLower() == suffix)
            return entry.Params.contains(QStringLiteral("%outgroupdir%"))
                   || entry.Params.contains(QStringLiteral("%itisgroup%"));
    return false;
}

bool EnsureCodecTable(const QString& path, const QString& templatePath)
{
    // An existing table is left untouched, so edits made to it survive; the template is used only
    // when there is no file.
    if (QFileInfo(path).isFile())
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !QFile::copy(templatePath, path))
        return false;
    // A copy of a bundled resource is read-only.
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
