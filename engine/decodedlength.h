#pragma once

#include <QString>

// The check of an outside decoder's result against what the decoder said of
// its input. ffmpeg describes its input before it decodes
// ("  Duration: 00:00:06.03, start: 0.025057, bitrate: 192 kb/s") and ends
// with code 0 after decode errors that cost most of the stream; what it
// wrote is then judged by that announced length.

// The length in seconds the decoder's console text announces for its input:
// the first "Duration: H:MM:SS.ff," of the text. -1 when the text has none,
// the field is no time ("N/A"), or the decoder says it estimated the length
// from the bit rate (a VBR stream without a frame count may be off by far).
double AnnouncedSeconds(const QString& text);

// The first line of the text (lines end at a line feed or a carriage
// return) that speaks of an error ("error" in any case), trimmed; empty
// when none does.
QString FirstErrorLine(const QString& text);

// True when `decoded` falls short of `announced` by more than half a second
// and more than 1 % of it; false when either is unknown (below 0).
bool DecodedClearlyShort(double announced, double decoded);
