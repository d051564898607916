/*
 * Plays a CD drive from a folder: toc.bin is the TOC reply, audio.raw the sectors, faults.txt the
 * errors to produce, and a file named "ejected" marks an open tray. Open parses the rules once;
 * ReadCd and Eject then advance the rules' Seen counters, so what a call returns can depend on the
 * calls before it. SetSpeed matters as well, since a read rule marked "any" acts only above single
 * speed. TOC reads, sector reads, accepted speeds and completed ejects are appended to drive.log
 * in the order they happen.
 */
#include "platform/cd/simcddevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr int kSingleSpeed = 176;

bool ParseCount(const QString& text, int& value, int minimum, int maximum)
{
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok && value >= minimum && value <= maximum;
}

} // namespace

std::unique_ptr<SimCdDevice> SimCdDevice::Open(const QString& folder, QString& error)
{
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
        error = qt_error_string(ENOENT);
        return nullptr;
    }
    std::unique_ptr<SimCdDevice> device(new SimCdDevice(QDir::cleanPath(folder)));
    QFile faults(device->Path("faults.txt"));
    // No faults.txt means a drive without faults; one that cannot be opened or parsed fails the
    // open.
    if (!faults.exists())
        return device;
    if (!faults.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = faults.errorString();
        return nullptr;
    }
    int number = 0;
    while (!faults.atEnd()) {
        // Blank and comment lines count too, so the number in an error is the line in the file.
        ++number;
        QString text = QString::fromUtf8(faults.readLine());
        // Without a '#' indexOf gives -1, and left(-1) keeps the whole line.
        text = text.left(text.indexOf(QLatin1Char('#'))).trimmed();
        if (text.isEmpty())
            continue;
        Rule rule;
        QString why;
        if (!ParseRule(text, rule, why)) {
            error = QStringLiteral("faults.txt line ") + QString::number(number) + QStringLiteral(": ") + why;
            return nullptr;
        }
        device->mRules.append(rule);
    }
    return device;
}

// Reads one rule: a range, which read, a kind and its arguments, or "eject <which> busy". "100-120
// 2 flip 5" acts on byte 5 of sectors 100 to 120 in the second read that touches them. On false
// `why` holds the reason and `rule` may be half filled, so the caller must drop it.
bool SimCdDevice::ParseRule(const QString& text, Rule& rule, QString& why)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    if (words.size() < 3) {
        why = QStringLiteral("a rule needs a range, which read and a kind");
        return false;
    }
    const QString& which = words.at(1);
    if (which == QLatin1String("any")) {
        rule.Ordinal = 0;
    } else if (!ParseCount(which, rule.Ordinal, 1, 1 << 30)) {
        why = QStringLiteral("which read: an ordinal from 1 or \"any\"");
        return false;
    }
    const QString& kind = words.at(2);
    if (words.at(0) == QLatin1String("eject")) {
        rule.Action = Rule::EjectBusy;
        if (kind != QLatin1String("busy") || words.size() != 3) {
            why = QStringLiteral("an eject rule reads: eject <which> busy");
            return false;
        }
        return true;
    }

    const QStringList range = words.at(0).split(QLatin1Char('-'));
    // A single number is both the first and the last element of the split, so "100" gives First
    // and Last 100. First has to be parsed before Last because it is the minimum for Last:
    // "120-100" fails.
    if (range.size() > 2 || !ParseCount(range.first(), rule.First, 0, 0x7FFFFFFF)
        || !ParseCount(range.last(), rule.Last, rule.First, 0x7FFFFFFF)) {
        why = QStringLiteral("the range is <first>[-<last>] with first <= last");
        return false;
    }
    struct Kind
    {
        const char* Name;
        Rule::Kind Action;
        int ArgMaximum;  // -1: no argument
    };
    static const Kind kKinds[] = {
        {"flip", Rule::Flip, CdDevice::kUserDataBytes - 1}, {"c2", Rule::C2Only, CdDevice::kUserDataBytes - 1},
        {"eio", Rule::ReadFailure, -1},                     {"short", Rule::ShortRead, 1 << 30},
        {"zero", Rule::ZeroRead, -1},
    };
    // Handled apart from the table, whose kinds take one argument at most.
    if (kind == QLatin1String("alter")) {
        rule.Action = Rule::Alter;
        if (words.size() != 5 || !ParseCount(words.at(3), rule.Arg, 0, CdDevice::kUserDataBytes - 1)
            || !ParseCount(words.at(4), rule.Mask, 1, 0xFF)) {
            why = QStringLiteral("an alter rule reads: <range> <which> alter <byte> <xor 1..255>");
            return false;
        }
        return true;
    }
    for (const Kind& k : kKinds) {
        if (kind != QLatin1String(k.Name))
            continue;
        rule.Action = k.Action;
        const int expected = k.ArgMaximum < 0 ? 3 : 4;
        if (words.size() != expected || (expected == 4 && !ParseCount(words.at(3), rule.Arg, 0, k.ArgMaximum))) {
            why = QStringLiteral("wrong argument of \"") + kind + QStringLiteral("\"");
            return false;
        }
        return true;
    }
    why = QStringLiteral("unknown kind \"") + kind + QStringLiteral("\"");
    return false;
}

QString SimCdDevice::Path(const char* name) const
{
    return mFolder + QLatin1Char('/') + QLatin1String(name);
}

void SimCdDevice::Log(const QString& line) const
{
    QFile log(Path("drive.log"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write((line + QLatin1Char('\n')).toUtf8());
}

bool SimCdDevice::Fail(int errorCode)
{
    mError = qt_error_string(errorCode);
    return false;
}

int SimCdDevice::FailRead(int errorCode)
{
    Fail(errorCode);
    return -1;
}

// Has a side effect: for a numbered rule an overlapping read advances Seen, so call it once per
// rule and read. `end` is exclusive and Last inclusive: for 100-120 a read of 90 to 99 (end 100)
// misses and one that starts at 120 hits. A numbered rule fires once, when its count is reached.
bool SimCdDevice::Fires(Rule& rule, qint64 first, qint64 end)
{
    if (end <= rule.First || first > rule.Last)
        return false;
    // An "any" rule is silent at 176 and below, so slowing the drive down makes its fault go away.
    if (rule.Ordinal == 0)
        return mSpeed > kSingleSpeed;
    return ++rule.Seen == rule.Ordinal;
}

bool SimCdDevice::Ejected() const
{
    // The tray state is a file, so it outlasts the object, and deleting the file puts the disc
    // back.
    return QFileInfo::exists(Path("ejected"));
}

bool SimCdDevice::HoldsAudioDisc()
{
    return !Ejected() && QFileInfo::exists(Path("toc.bin"));
}

bool SimCdDevice::ReadFullToc(QByteArray& reply)
{
    Log(QStringLiteral("toc"));
    reply.clear();
    QFile toc(Path("toc.bin"));
    if (Ejected() || !toc.exists())
        return Fail(ENOMEDIUM);
    if (!toc.open(QIODevice::ReadOnly))
        return Fail(EIO);
    reply = toc.read(kFullTocBytes);
    return true;
}

int SimCdDevice::ReadCd(qint32 lba, int count, int areas, unsigned char* buffer)
{
    Log(QStringLiteral("read ") + QString::number(lba) + QLatin1Char(' ') + QString::number(count)
        + QLatin1Char(' ') + QString::number(mSpeed));
    const int sectorBytes = SectorBytes(areas);
    if (sectorBytes == 0 || count <= 0 || count > INT_MAX / sectorBytes || buffer == nullptr)
        return FailRead(EINVAL);
    QFile audio(Path("audio.raw"));
    if (Ejected() || !audio.exists())
        return FailRead(ENOMEDIUM);
    // A partial sector at the end is not counted. A read beyond the end fails before the rules are
    // consulted, and so advances no Seen counter.
    const qint64 sectors = audio.size() / kUserDataBytes;
    const qint64 end = qint64(lba) + count;
    if (lba < 0 || end > sectors)
        return FailRead(EIO);

    bool failure = false;
    bool zero = false;
    qint64 delivered = count;
    QList<const Rule*> marks;
    // The rules are all tried before any takes effect, so one that fails the read does not keep
    // the others from counting it. The effects then rank: failure first, then an empty read, then
    // the smallest short count; what is left changes single sectors below.
    for (Rule& rule : mRules) {
        // EjectBusy is tested first so that reads leave the eject counters alone.
        if (rule.Action == Rule::EjectBusy || !Fires(rule, lba, end))
            continue;
        switch (rule.Action) {
        case Rule::ReadFailure: failure = true; break;
        case Rule::ZeroRead: zero = true; break;
        case Rule::ShortRead: delivered = qMin<qint64>(delivered, rule.Arg); break;
        default: marks.append(&rule); break;
        }
    }
    if (failure)
        return FailRead(EIO);
    if (zero || delivered == 0)
        return 0;

    if (!audio.open(QIODevice::ReadOnly) || !audio.seek(qint64(lba) * kUserDataBytes))
        return FailRead(EIO);
    const QByteArray bytes = audio.read(delivered * kUserDataBytes);
    if (bytes.size() != delivered * kUserDataBytes)
        return FailRead(EIO);
    for (qint64 i = 0; i < delivered; ++i) {
        unsigned char* sector = buffer + i * sectorBytes;
        std::memcpy(sector, bytes.constData() + i * kUserDataBytes, kUserDataBytes);
        unsigned char* flags = (areas & AreaErrorFlags) ? sector + kUserDataBytes : nullptr;
        if (flags)
            std::memset(flags, 0, kErrorFlagsBytes);
        const qint64 number = lba + i;
        for (const Rule* rule : marks) {
            if (number < rule->First || number > rule->Last)
                continue;
            // Flip changes data and flags it, Alter changes data without a flag, and C2Only sets a
            // flag over unchanged data. There is one flag bit per user byte, lowest bit first:
            // byte 10 is bit 2 of flag byte 1.
            if (rule->Action == Rule::Flip || rule->Action == Rule::Alter)
                sector[rule->Arg] ^= static_cast<unsigned char>(rule->Mask);
            if (flags && rule->Action != Rule::Alter)
                flags[rule->Arg / 8] |= static_cast<unsigned char>(1u << (rule->Arg % 8));
        }
    }
    return static_cast<int>(delivered * sectorBytes);
}

bool SimCdDevice::SetSpeed(int kBps)
{
    if (kBps < 1 || kBps > 0xFFFF)
        return Fail(EINVAL);
    mSpeed = kBps;
    Log(QStringLiteral("speed ") + QString::number(kBps));
    return true;
}

bool SimCdDevice::Eject()
{
    bool busy = false;
    // There is no early exit, so each numbered eject rule counts this attempt. With "eject 1 busy"
    // alone the first eject fails and the second goes through.
    for (Rule& rule : mRules) {
        if (rule.Action == Rule::EjectBusy && (rule.Ordinal == 0 || ++rule.Seen == rule.Ordinal))
            busy = true;
    }
    if (busy)
        return Fail(EBUSY);
    QFile tray(Path("ejected"));
    if (!tray.open(QIODevice::WriteOnly))
        return Fail(EIO);
    tray.close();
    Log(QStringLiteral("ejected"));
    return true;
}
