#pragma once

#include <QByteArray>
#include <QString>

// The check of an outside decoder's result against what the decoder said of
// its input. ffmpeg describes its input before it decodes and ends with code
// 0 after decode errors that cost most of the stream; what it wrote is then
// judged by the length of the stream it decoded. The description (ffmpeg
// 5.1, one input, the shipped templates' two outputs):
//
//   [mp3 @ 0x55a1cb5969c0] Estimating duration from bitrate, this may be inaccurate
//   Input #0, matroska,webm, from '/music/two.mka':
//     Metadata:
//       ENCODER         : Lavf59.27.100
//     Duration: 00:00:10.00, start: 0.000000, bitrate: 126 kb/s
//     Stream #0:0: Audio: flac, 44100 Hz, mono, s16 (default)
//       Metadata:
//         DURATION        : 00:00:03.000000000
//     Stream #0:1: Audio: flac, 44100 Hz, mono, s16
//   Output #0, ffmetadata, to '/tmp/in.txt':
//   Stream mapping:
//     Stream #0:0 -> #1:0 (flac (native) -> pcm_f32le (native))
//   Output #1, wav, to '/tmp/in.wav':
//     Stream #1:0: Audio: pcm_f32le ([3][0][0][0] / 0x0003), 44100 Hz, mono, flt
//   Error while decoding stream #0:0: Invalid data found when processing input
//   [aac @ 0x55db0eb01fc0] Error decoding ...
//
// The container's "Duration:" is its longest stream's, so it is the decoded
// stream's length only when the input has no other stream that runs in
// time (an attached picture or an attachment does not). Matroska gives each
// stream's length as its DURATION tag; other containers' stream tags are the
// user's and are never read as a length. Indentation tells the input's own
// lines from tag values (a tag's lines start deeper, a value's line feeds
// continue deeper still) and from the outputs' lines, which follow it.

struct TAnnouncedLength
{
    enum class TKind {
        Unknown,   // the text names no length for the decoded stream
        Exact,     // the decoded stream's length as the container states it
        Estimated, // estimated from the bit rate (a VBR MP3 without a frame count)
    };
    TKind Kind = TKind::Unknown;
    double Seconds = -1.0; // >= 0 unless Unknown
    // The index N of the input stream "#0:N" that was decoded, -1 when the
    // text does not tell; with Unknown and several timed streams another
    // reader (ffprobe) may know that stream's length.
    int Stream = -1;
    bool SeveralTimedStreams = false;
};

// What the decoder's console text (stderr) announces of the decoded stream.
TAnnouncedLength AnnouncedLength(const QString& text);

// "H:MM:SS.fff" (any number of hour digits and of fraction digits) in
// seconds; -1 when the text is not such a time.
double TimeSeconds(const QString& text);

// The first of the decoder's own error lines (lines end at a line feed or a
// carriage return), trimmed: a line that begins with "Error" ("Error while
// decoding stream #0:0: ...") or does after a "[component @ 0x…] " prefix.
// The input's description, its tags and stream lines never count, whatever
// words a path or a title holds. Empty when there is none. The first word is
// taken in any case.
QString FirstErrorLine(const QString& text);

// True when `decoded` falls short of `announced` by more than half a second
// and more than `share` of it; false when either is unknown (below 0).
bool DecodedClearlyShort(double announced, double decoded, double share = 0.01);

enum class TDecodedVerdict {
    Whole,      // as long as the decoded stream's length says
    Short,      // clearly short: the decode failed
    NotChecked, // no length to judge by (or only an estimate it meets)
};

// The judgement of `decoded` seconds written (-1 when unknown) against the
// announced length. An exact length refuses a result short by more than
// 0.5 s and 1 %. An estimate may be far off for a whole file (26 % seen for
// a header-less VBR MP3), so it refuses only together with the decoder's
// own errors and beyond 0.5 s and 10 %; otherwise the length is not
// checked. An unknown length is never checked.
TDecodedVerdict JudgeDecodedLength(const TAnnouncedLength& announced, double decoded, bool decoderErrors);

// The length in seconds in ffprobe's answer to "-show_entries
// stream=duration -of default=noprint_wrappers=1:nokey=1" for one stream
// (a number or "N/A" on one line); -1 when it holds no finite length.
double ProbedSeconds(const QByteArray& answer);
