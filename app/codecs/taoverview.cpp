/*
 * Runs an external probe tool on one media file and turns its console text into duration, audio
 * format, tags and cover picture. Create stores the parameters, ReadFile launches the tool and
 * hands its text to ParseMediaProbeText, and the findings are copied into the members. That parser
 * searches the text separately for the audio stream, the duration and the tag block, so one
 * missing part does not spoil the others. A number of -1 means "unknown" throughout, and ReadFile
 * clears everything if the essential values are not found.
 */
#include "app/codecs/taoverview.h"

#include "app/codecs/tconvertfile.h"
#include "engine/process/commandline.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

namespace {

// A base-10 number of a probe's text; -1 when it is none.
qint32 ProbeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // Text such as "-5" converts to a negative number, so callers test for less than zero and not
    // just for -1.
    return ok ? value : -1;
}

// The channels of one of ffmpeg's layout names or "N channels"; -1 for any
// other item.
qint32 LayoutChannels(const QString& item)
{
    static const QList<QPair<QString, int>> kLayouts = {
        {QStringLiteral("mono"), 1}, {QStringLiteral("stereo"), 2},    {QStringLiteral("2.1"), 3},
        {QStringLiteral("quad"), 4}, {QStringLiteral("5.0"), 5},       {QStringLiteral("5.1"), 6},
        {QStringLiteral("5.1(side)"), 6}, {QStringLiteral("6.1"), 7}, {QStringLiteral("7.1"), 8}};
    for (const auto& layout : kLayouts)
        if (item == layout.first)
            return layout.second;
    // The suffix " channels" is 9 characters long, so "12 channels" leaves "12".
    if (item.endsWith(QLatin1String(" channels")))
        return ProbeNumber(item.chopped(9));
    return -1;
}

// "H:M:S" or "H:M:S.F" in seconds; false for any other text.
bool ProbeDuration(const QString& field, double& seconds)
{
    const QStringList parts = field.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    const QStringList secs = parts.at(2).split(QLatin1Char('.'));
    if (secs.size() > 2)
        return false;
    const qint32 h = ProbeNumber(parts.at(0));
    const qint32 m = ProbeNumber(parts.at(1));
    const qint32 s = ProbeNumber(secs.at(0));
    // A seconds field without "." has no fraction.
    const QString fraction = secs.size() == 2 ? secs.at(1).trimmed() : QString();
    const qint32 f = fraction.isEmpty() ? 0 : ProbeNumber(fraction);
    // A dot with nothing after it, as in "0:03:25.", is refused, while "0:03:25" without a dot is
    // accepted.
    if (h < 0 || m < 0 || s < 0 || f < 0 || (secs.size() == 2 && fraction.isEmpty()))
        return false;
    // The number of digits sets the weight of the fraction, so leading zeros count: "00:03:25.48"
    // gives 180 + 25 + 48 * 0.01 = 205.48, and a fraction of "05" adds 0.05.
    seconds = h * 3600.0 + m * 60.0 + s + f * std::pow(10.0, -double(fraction.size()));
    return true;
}

// Counts leading spaces only; the tag block is delimited by comparing these counts.
qsizetype ProbeIndent(const QString& line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

// Expects the text after the stream marker to have exactly three colons, as in "0:1(eng): Audio:
// alac, 44100 Hz, stereo, s32p (24 bit)". The fourth part is the comma list, which here gives
// 44100, 2 and 24. Any other shape leaves info unchanged.
void ReadStream(const QString& description, TMediaProbeInfo& info)
{
    const QStringList parts = description.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 4)
        return;
    for (const QString& item : parts.at(3).split(QLatin1Char(','))) {
        if (item.contains(QLatin1String(" Hz"))) {
            QString rate = item;
            info.SampleRate = ProbeNumber(rate.remove(QStringLiteral(" Hz")));
        }
        const QString trimmed = item.trimmed();
        const qint32 channels = LayoutChannels(trimmed);
        // Most items of the list are no layout; the test keeps their -1 from overwriting a count
        // already found.
        if (channels > 0)
            info.Channels = channels;
        const qsizetype b = item.indexOf(QLatin1String(" bit"));
        // The number lies between the nearest "(" before " bit" and that word. In " s32p (24 bit)"
        // the bracket is at 6 and " bit" at 9, so two characters from position 7 are read: "24".
        if (b >= 0) {
            const qsizetype p = item.lastIndexOf(QLatin1Char('('), b);
            if (p > 0 && p + 1 < b)
                info.BitsPerSample = ProbeNumber(item.mid(p + 1, b - p - 1));
        } else if (trimmed == QLatin1String("s16") || trimmed == QLatin1String("s16p")) {
            // 16-bit samples carry no "(16 bit)" note.
            info.BitsPerSample = 16;
        }
    }
}

void ReadProbeTag(const QString& key, const QString& value, TMediaProbeInfo& info, QStringList& seen)
{
    // The first value of a key wins; a repeated key further down the block is ignored.
    if (seen.contains(key))
        return;
    seen << key;
    if (key == QLatin1String("album"))
        info.Album = value;
    else if (key == QLatin1String("album_artist"))
        info.AlbumArtist = value;
    else if (key == QLatin1String("date"))
        info.Date = value;
    else if (key == QLatin1String("artist"))
        info.Artist = value;
    else if (key == QLatin1String("title"))
        info.Title = value;
    else if (key == QLatin1String("track"))
        TAOverview::DecodeTrack(info.Track, info.TrackTotal, value);
    else if (key == QLatin1String("disc"))
        TAOverview::DecodeTrack(info.Disc, info.DiscTotal, value);
}

} // namespace

// An empty stream or duration marker, or an empty end marker, switches off that search and leaves
// its fields at their defaults. The stream and the duration may appear in either order, since each
// search starts at the top of the text.
TMediaProbeInfo ParseMediaProbeText(const QString& text, const QString& durationMarker, const QString& durationEnd,
                                    const QString& streamMarker, const QString& streamEnd)
{
    TMediaProbeInfo info;

    // The first audio stream: a cover listed before it says nothing of the
    // sound.
    for (qsizetype s = streamMarker.isEmpty() ? -1 : text.indexOf(streamMarker); s >= 0;
         s = text.indexOf(streamMarker, s + 1)) {
        // A marker at the very start of the text is not accepted; the duration search below keeps
        // the same rule.
        if (s == 0)
            continue;
        const qsizetype start = s + streamMarker.size();
        const qsizetype e = streamEnd.isEmpty() ? -1 : text.indexOf(streamEnd, start);
        // Without an end marker after it, or with nothing in between, the description cannot be
        // cut out and the search for streams stops.
        if (e <= start)
            break;
        const QString description = text.mid(start, e - start);
        if (!description.contains(QLatin1String("Audio:")))
            continue;
        ReadStream(description, info);
        break;
    }

    const qsizetype d = durationMarker.isEmpty() ? -1 : text.indexOf(durationMarker);
    if (d > 0) {
        const qsizetype start = d + durationMarker.size();
        const qsizetype e = durationEnd.isEmpty() ? -1 : text.indexOf(durationEnd, start);
        double seconds = 0.0;
        // A duration that is not a time, such as "N/A", leaves the default in place.
        if (e > start && ProbeDuration(text.mid(start, e - start).trimmed(), seconds))
            info.Duration_s = seconds;
    }

    // The input's own tags: the block under its first "Metadata:" line,
    // before the duration; a stream's block further down is its own.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Windows line ends leave a "\r" after the split, which is removed here.
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Stays 0 if no "Input #" line is found, so the tag search then runs from the top of the text.
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).trimmed().startsWith(QLatin1String("Input #"))) {
            at = i + 1;
            break;
        }
    // The marker is trimmed because it is compared with trimmed lines.
    const QString durationKey = durationMarker.trimmed();
    for (; at < lines.size(); ++at) {
        const QString trimmed = lines.at(at).trimmed();
        // Meeting the duration or a stream first means the input has no tags of its own. Going on
        // would pick up a stream's "Metadata:" block instead.
        if ((!durationKey.isEmpty() && trimmed.startsWith(durationKey)) || trimmed.startsWith(QLatin1String("Stream #")))
            return info;
        if (trimmed == QLatin1String("Metadata:"))
            break;
    }
    if (at >= lines.size())
        return info;
    const qsizetype blockIndent = ProbeIndent(lines.at(at));
    QStringList seen;
    for (qsizetype i = at + 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // The block ends at the first line not indented deeper than its heading. Under a
        // "Metadata:" indented by 2, tags indented by 4 belong to it and a "Duration:" indented by
        // 2 ends it.
        if (ProbeIndent(line) <= blockIndent || line.trimmed().isEmpty())
            break;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // The line is split at its first colon, so a title like "Live: 1999" stays whole. The key
        // is put in lower case because ReadProbeTag compares exactly.
        ReadProbeTag(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed(), info, seen);
    }
    return info;
}

TAOverview::TAOverview(QObject* parent)
    : QObject(parent)
{
    ResetInformation();
}

TAOverview::~TAOverview()
{
    Destroy();
}

// A second call without Destroy in between returns false and keeps the earlier parameters.
bool TAOverview::Create(TParams& params)
{
    if (mCreated)
        return false;
    mParams = params;
    ResetInformation();
    mCreated = true;
    return true;
}

bool TAOverview::Destroy()
{
    mCreated = false;
    ResetInformation();
    return true;
}

// The numbers start at -1, so that a value not found can be told from a real zero.
void TAOverview::ResetInformation()
{
    mDuration_s = -1.0;
    mDuration_samples = -1.0;
    mSampleRate = -1;
    mBitsPerSample = -1;
    mChannels = -1;
    mAlbum.clear();
    mAlbumArtist.clear();
    mDate.clear();
    mArtist.clear();
    mTitle.clear();
    mTrack = -1;
    mTrackTotal = -1;
    mDisc = -1;
    mDiscTotal = -1;
    mArtwork = QImage();
}

void TAOverview::onLogMessage(QString Message, QDateTime DateTime)
{
    emit LogMessage(Message, DateTime);
}

// Looks between name and the next end after it, and returns what follows the first colon there. A
// missing name, end or colon gives an empty string.
QString TAOverview::ReadMetadataField(QString text, QString name, QString end)
{
    const qsizetype a = name.isEmpty() ? -1 : text.indexOf(name);
    if (a < 0)
        return QString();
    const qsizetype start = a + name.size();
    const qsizetype b = end.isEmpty() ? -1 : text.indexOf(end, start);
    if (b <= 0 || b <= start)
        return QString();
    const QString line = text.mid(start, b - start).trimmed();
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
}

// "3/12" sets n to 3 and total to 12. "3" sets n and leaves total as it was, and text with more
// than one slash changes neither.
void TAOverview::DecodeTrack(int& n, int& total, QString text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() == 1) {
        n = ProbeNumber(parts.at(0));
    } else if (parts.size() == 2) {
        n = ProbeNumber(parts.at(0));
        total = ProbeNumber(parts.at(1));
    }
}

// Works on the parameters stored by Create. The outcome is all or nothing: on false, all findings
// are back at their empty state, tags and picture included.
bool TAOverview::ReadFile()
{
    ResetInformation();
    TConvertFile convert;
    TConvertFile::TParams request;
    // All findings except the picture come from the console text, so its capture has to be
    // requested.
    request.CatchConsoleOutput = true;
    convert.Create(request);
    // Time and a random number make the name distinct, so that scans sharing one work folder do
    // not overwrite each other's picture.
    const QString picture = mParams.WorkDir + QStringLiteral("/albart")
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyddMMHHmmsszzz"))
                            + QString::number(QRandomGenerator::global()->generate()) + QStringLiteral("m4a.jpg");
    TCommandMacros macros;
    macros.Set(QStringLiteral("%inputfile%"), mParams.FileName);
    macros.Set(QStringLiteral("%metadatafile%"), QString());
    macros.Set(QStringLiteral("%metadataartworkfile%"), QString());
    macros.SetList(QStringLiteral("%metadataartworkfilef%"), {QStringLiteral("-vcodec"), QStringLiteral("copy"), picture});
    macros.Set(QStringLiteral("%outputfile%"), QString());
    const QString command = QLatin1Char('"') + mParams.ExeName + QStringLiteral("\" ") + mParams.Params;
    // The tool's end says nothing: without a cover it has nothing to write.
    convert.LaunchConvertApp2(command, macros, QString(), mParams.WorkDir);
    const QString text = convert.ConsoleOutput();
    emit LogMessage(QStringLiteral("scan app a:") + command, QDateTime::currentDateTime());
    emit LogMessage(QStringLiteral("scan app a:") + text, QDateTime::currentDateTime());
    // ffmpeg reads what it is given by its content: a file of another kind
    // behind an M4A name is no M4A.
    const qsizetype input = text.indexOf(QLatin1String("Input #"));
    // Only the "Input #" line is checked for "mp4", so the word elsewhere, for instance in a
    // title, does not count. Text without such a line is not rejected here.
    const bool otherContainer =
        input >= 0 && !text.mid(input, text.indexOf(QLatin1Char('\n'), input) - input).contains(QLatin1String("mp4"));
    if (!text.isEmpty() && !otherContainer) {
        const TMediaProbeInfo info = ParseMediaProbeText(text, mParams.DurationMarker, mParams.DurationEndMarker,
                                                         mParams.StreamMarker, mParams.StreamEndMarker);
        mDuration_s = info.Duration_s;
        mSampleRate = info.SampleRate;
        mBitsPerSample = info.BitsPerSample;
        mChannels = info.Channels;
        // 205.48 s at 44100 Hz gives 9061668 samples. With either value unknown the count stays at
        // -1.
        if (mDuration_s >= 0.0 && mSampleRate > 0)
            mDuration_samples = mDuration_s * mSampleRate;
        mAlbum = info.Album;
        mAlbumArtist = info.AlbumArtist;
        mDate = info.Date;
        mArtist = info.Artist;
        mTitle = info.Title;
        mTrack = info.Track;
        mTrackTotal = info.TrackTotal;
        mDisc = info.Disc;
        mDiscTotal = info.DiscTotal;
        // The file is called .jpg but holds the cover stream as copied, which may be a PNG. Since
        // load() is given the format by name, PNG has to be tried separately.
        if (QFile::exists(picture) && !mArtwork.load(picture, "JPG") && !mArtwork.load(picture, "JPEG"))
            mArtwork.load(picture, "PNG");
    }
    // Runs whether or not the text was usable, so the temporary picture does not stay in the work
    // folder.
    QFile::remove(picture);
    // Rate, channels and a positive duration are required; bit depth, tags and cover may be
    // missing.
    const bool ok = mSampleRate >= 1 && mChannels >= 1 && mDuration_s > 0.0;
    if (!ok)
        ResetInformation();
    return ok;
}
