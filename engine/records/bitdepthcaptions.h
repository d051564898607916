#pragma once

#include "engine/records/tadditionalextensions.h"

#include <QString>

// Bit-depth captions: the currency between the output bit-depth choices, the
// codec tables and the job record. A caption is a number followed by " bit"
// ("16 bit", "24 bit") or " bit float" ("32 bit float"), or the "as input"
// caption, which leaves the depth to the input.

// Decodes a caption. False, with bits = -1, when it holds none of " bit float",
// " bit" and asInput (an empty asInput matches nothing). Otherwise true:
// " bit float" gives isFloat and the number before it when that is 32 or 64;
// " bit" gives !isFloat and the number when it is 1, 16, 24, 32 or 64; in every
// other case bits is 0 (isFloat stays true for a " bit float" caption).
bool DecodeBitDepthCaption(const QString& caption, const QString& asInput, int& bits, bool& isFloat);

// "16 bit", "24 bit", "32 bit", "64 bit" for integer depths, "32 bit float",
// "64 bit float" for float depths; empty for anything else.
QString EncodeBitDepthCaption(int bits, bool isFloat);

// The sample format code of a codec's caption: 1, 16, 24 as they are, 32 bits
// 25 (integer) or 32 (float), 64 bits 26 or 64; any other caption 16.
TSampleBit SampleBitOfCaption(const QString& caption);
