/*
 * Works out from ffmpeg's console text how long the decoded stream should be, and judges a decoded
 * length against it. AnnouncedLength walks the text once, collecting streams, their tags and the
 * mapping, then settles which stream was decoded and which length applies to it.
 * JudgeDecodedLength takes that result with the measured seconds and gives the verdict through
 * DecodedClearlyShort. The functions keep no state between calls, and a negative number of seconds
 * means "unknown" in all of them.
 */
#include "engine/decodedlength.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace {

QStringList Lines(const QString& text)
{
    // A CR LF pair yields an empty part between its two characters; dropping empty parts means
    // callers never see a blank line.
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

// The text after every leading "[component @ 0x55a1cb5969c0] " prefix
// (ffmpeg 6 and later nest two: "[aist#0:1/aac @ 0x…] [dec:aac @ 0x…] ");
// a null string when the line has none.
QString AfterComponent(const QString& line)
{
    // The repeated group takes nested prefixes in one match: "[aist#0:1/aac @ 0x1] [dec:aac @ 0x2]
    // Error" leaves "Error".
    static const QRegularExpression prefix(QStringLiteral("^(?:\\[[^\\]\\[]* @ 0x[0-9A-Fa-f]+\\] *)+"));
    const QRegularExpressionMatch m = prefix.match(line);
    if (!m.hasMatch())
        return QString();
    return line.mid(m.capturedEnd());
}

qsizetype Indent(const QString& line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

// One "Stream #0:N" line of the input. Tagged stays negative both when no DURATION tag was read
// and when its text was no valid time.
struct TStreamLine
{
    int Index = -1;
    QString Kind; // "Audio", "Video", "Subtitle", "Data", "Attachment", …
    bool Timed = false;
    double Tagged = -1.0; // its DURATION tag in Matroska
};

} // namespace

double TimeSeconds(const QString& text)
{
    // The anchors refuse anything around the time, so "N/A" gives -1. "00:01:30.5" gives 0 + 60 +
    // 30.5 = 90.5.
    static const QRegularExpression time(
        QStringLiteral("^([0-9]{1,9}):([0-5]?[0-9]):([0-5]?[0-9](?:\\.[0-9]{1,12})?)$"));
    const QRegularExpressionMatch m = time.match(text);
    if (!m.hasMatch())
        return -1.0;
    return m.captured(1).toDouble() * 3600.0 + m.captured(2).toDouble() * 60.0 + m.captured(3).toDouble();
}

TAnnouncedLength AnnouncedLength(const QString& text)
{
    static const QRegularExpression duration(QStringLiteral("^  Duration: ([^,]*),"));
    // An id and a language may stand between index and kind: "  Stream #0:1[0x2](und): Audio:"
    // gives 1 and "Audio". At most four digits are taken, so toInt cannot overflow.
    static const QRegularExpression stream(
        QStringLiteral("^  Stream #0:(0|[1-9][0-9]{0,3})(?:\\[0x[0-9A-Fa-f]+\\])?(?:\\([^)]*\\))?: ([A-Za-z]+):"));
    static const QRegularExpression tag(QStringLiteral("^      DURATION *: (.*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // "  Stream #0:1 -> #1:0 (aac (native) -> pcm_f32le (native))", or into a
    // filter graph: "  Stream #0:0 (dsd_lsbf_planar) -> volume:default".
    static const QRegularExpression mapped(QStringLiteral("^  Stream #0:(0|[1-9][0-9]{0,3}) "));

    const QStringList lines = Lines(text);
    bool estimated = false;
    bool matroska = false;
    double container = -1.0;
    int durations = 0;
    QList<TStreamLine> streams;
    QSet<int> mappedAudio;
    // Where the walk is: before the input, in its description, in a
    // stream's tags (only a stream's own "    Metadata:" block), in the
    // stream mapping, or past them.
    enum class TAt { Before, Input, StreamTags, Mapping, After } at = TAt::Before;
    for (const QString& line : lines) {
        const qsizetype indent = Indent(line);
        if (indent == 0) {
            // Counted only ahead of the "Input #0" line; the same words later in the text change
            // nothing.
            if (at == TAt::Before && AfterComponent(line).startsWith(QLatin1String("Estimating duration from bitrate")))
                estimated = true;
            if (line.startsWith(QLatin1String("Input #"))) {
                // One input only: a second one's streams are not ours.
                if (at != TAt::Before || !line.startsWith(QLatin1String("Input #0, "))) {
                    at = TAt::After;
                    continue;
                }
                at = TAt::Input;
                matroska = line.startsWith(QLatin1String("Input #0, matroska,"));
                continue;
            }
            // An "Output #" line may already have moved the walk to After, so the mapping is
            // accepted from there too, but not before an input was seen.
            if (line == QLatin1String("Stream mapping:") && at != TAt::Before) {
                at = TAt::Mapping;
                continue;
            }
            // Anything else at the margin (an output, a warning) ends the
            // input's description or the mapping.
            if (at != TAt::Before)
                at = TAt::After;
            continue;
        }
        if (at == TAt::Mapping) {
            const QRegularExpressionMatch m = mapped.match(line);
            if (m.hasMatch()) {
                const int index = m.captured(1).toInt();
                // Only indexes described as audio count. The set holds a stream once even when it
                // feeds several outputs.
                for (const TStreamLine& s : streams)
                    if (s.Index == index && s.Kind == QLatin1String("Audio"))
                        mappedAudio.insert(index);
            }
            continue;
        }
        if (at != TAt::Input && at != TAt::StreamTags)
            continue;
        if (indent == 2) {
            // Any line at this depth closes the tags of the stream before it.
            at = TAt::Input;
            QRegularExpressionMatch m = duration.match(line);
            if (m.hasMatch() && streams.isEmpty()) {
                // A second one came from a path with a line feed: neither
                // is trusted.
                container = ++durations == 1 ? TimeSeconds(m.captured(1)) : -1.0;
                continue;
            }
            m = stream.match(line);
            if (m.hasMatch()) {
                TStreamLine s;
                s.Index = m.captured(1).toInt();
                s.Kind = m.captured(2);
                // A cover picture is listed as a video stream, so its "(attached pic)" mark has to
                // be looked for as well as the kind.
                s.Timed = s.Kind != QLatin1String("Attachment") && !line.contains(QLatin1String("(attached pic)"));
                streams.append(s);
            }
            continue;
        }
        // Before the first stream this depth holds the file's own tags, which fall through and are
        // ignored. After one, a heading other than "Metadata:" closes the tag block.
        if (indent == 4 && !streams.isEmpty()) {
            at = line == QLatin1String("    Metadata:") ? TAt::StreamTags : TAt::Input;
            continue;
        }
        // StreamTags is entered only once a stream is in the list, so last() below has an element.
        // Exactly six spaces leaves out the deeper continuation lines of a value.
        if (at == TAt::StreamTags && matroska && indent == 6) {
            const QRegularExpressionMatch m = tag.match(line);
            if (m.hasMatch())
                streams.last().Tagged = TimeSeconds(m.captured(1).trimmed());
        }
    }

    TAnnouncedLength result;
    int timed = 0;
    for (const TStreamLine& s : streams)
        timed += s.Timed ? 1 : 0;
    // Set ahead of the early return below, so the caller learns it even when the decoded stream
    // stays unknown.
    result.SeveralTimedStreams = timed > 1;
    // Points into `streams`, which must not change from here on.
    const TStreamLine* decoded = nullptr;
    // With two or more mapped audio streams neither branch runs, and the result stays Unknown.
    if (mappedAudio.size() == 1) {
        for (const TStreamLine& s : streams)
            if (s.Index == *mappedAudio.cbegin())
                decoded = &s;
    } else if (mappedAudio.isEmpty()) {
        // No mapping shown: the only audio stream, if there is one.
        for (const TStreamLine& s : streams) {
            if (s.Kind != QLatin1String("Audio"))
                continue;
            if (decoded != nullptr) {
                decoded = nullptr;
                // Without leaving the loop here, a third audio stream would be taken for the only
                // one.
                break;
            }
            decoded = &s;
        }
    }
    if (decoded == nullptr)
        return result;
    result.Stream = decoded->Index;
    // The stream's own tag goes before the container's length: with a 10 s container and a 3 s tag
    // the result is Exact, 3 s. Without a tag the container's length serves only if the decoded
    // stream is the one timed stream; otherwise Stream is set but Kind stays Unknown.
    if (decoded->Tagged >= 0.0) {
        result.Kind = TAnnouncedLength::TKind::Exact;
        result.Seconds = decoded->Tagged;
    } else if (timed == 1 && decoded->Timed && container >= 0.0) {
        result.Kind = estimated ? TAnnouncedLength::TKind::Estimated : TAnnouncedLength::TKind::Exact;
        result.Seconds = container;
    }
    return result;
}

QString FirstErrorLine(const QString& text)
{
    for (const QString& line : Lines(text)) {
        const QString after = AfterComponent(line);
        // A null string means no prefix, so the whole line is tested. Indented description lines
        // fail the test because they begin with spaces.
        const QString& said = after.isNull() ? line : after;
        if (said.startsWith(QLatin1String("error"), Qt::CaseInsensitive))
            return line.trimmed();
    }
    return QString();
}

bool DecodedClearlyShort(double announced, double decoded, double share)
{
    if (announced < 0.0 || decoded < 0.0)
        return false;
    const double missing = announced - decoded;
    // Both limits must be passed, so the larger one decides. At a share of 0.01 that is the half
    // second up to 50 s announced; at 200 s, 2 s may be missing. A longer result gives a negative
    // difference and is never short.
    return missing > 0.5 && missing > share * announced;
}

TDecodedVerdict JudgeDecodedLength(const TAnnouncedLength& announced, double decoded, bool decoderErrors)
{
    switch (announced.Kind) {
    case TAnnouncedLength::TKind::Exact:
        // DecodedClearlyShort answers false for an unknown length, which would otherwise come out
        // as Whole.
        if (decoded < 0.0)
            return TDecodedVerdict::NotChecked;
        return DecodedClearlyShort(announced.Seconds, decoded) ? TDecodedVerdict::Short : TDecodedVerdict::Whole;
    case TAnnouncedLength::TKind::Estimated:
        // With decoder errors, an estimate of 100 s and 85 s decoded is Short, as 15 s exceeds 10
        // s; 92 s would be NotChecked.
        if (decoderErrors && DecodedClearlyShort(announced.Seconds, decoded, 0.10))
            return TDecodedVerdict::Short;
        return TDecodedVerdict::NotChecked;
    case TAnnouncedLength::TKind::Unknown:
        break;
    }
    return TDecodedVerdict::NotChecked;
}

double ProbedSeconds(const QByteArray& answer)
{
    bool ok = false;
    const double seconds = QString::fromLatin1(answer.trimmed()).toDouble(&ok);
    return ok && std::isfinite(seconds) && seconds >= 0.0 ? seconds : -1.0;
}
