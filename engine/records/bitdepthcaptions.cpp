/*
 * Translates between bit-depth captions, depths in bits and sample format codes.
 * SampleBitOfCaption builds on DecodeBitDepthCaption, which finds the unit text first and then
 * reads the digits in front of it.
 */
#include "engine/records/bitdepthcaptions.h"

namespace {

const QString kBitFloat = QStringLiteral(" bit float");
const QString kBit = QStringLiteral(" bit");

// The run of digits right before position `end`; 0 when there is none or it
// does not fit an int.
int NumberBefore(const QString& caption, qsizetype end)
{
    // In "24 bit" the unit starts at 2, so begin walks back from 2 to 0 and "24" is read. Without
    // digits the text is empty, toInt fails and 0 results.
    qsizetype begin = end;
    while (begin > 0 && caption.at(begin - 1).isDigit())
        --begin;
    bool ok = false;
    const int value = caption.mid(begin, end - begin).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

bool DecodeBitDepthCaption(const QString& caption, const QString& asInput, int& bits, bool& isFloat)
{
    // The float unit must be tried first, because " bit" is also found inside " bit float".
    const qsizetype floatAt = caption.indexOf(kBitFloat);
    if (floatAt >= 0) {
        isFloat = true;
        const int n = NumberBefore(caption, floatAt);
        bits = (n == 32 || n == 64) ? n : 0;
        return true;
    }
    const qsizetype bitAt = caption.indexOf(kBit);
    if (bitAt >= 0) {
        isFloat = false;
        const int n = NumberBefore(caption, bitAt);
        bits = (n == 1 || n == 16 || n == 24 || n == 32 || n == 64) ? n : 0;
        return true;
    }
    if (!asInput.isEmpty() && caption.contains(asInput)) {
        isFloat = false;
        bits = 0;
        return true;
    }
    bits = -1;
    return false;
}

QString EncodeBitDepthCaption(int bits, bool isFloat)
{
    if (isFloat)
        return (bits == 32 || bits == 64) ? QString::number(bits) + kBitFloat : QString();
    // Narrower than decoding: "1 bit" decodes to 1, but 1 gives an empty caption here.
    return (bits == 16 || bits == 24 || bits == 32 || bits == 64) ? QString::number(bits) + kBit : QString();
}

TSampleBit SampleBitOfCaption(const QString& caption)
{
    int bits = 0;
    bool isFloat = false;
    if (!DecodeBitDepthCaption(caption, QString(), bits, isFloat))
        return 16;
    switch (bits) {
    case 1:
    case 16:
    case 24:
        return bits;
    // "32 bit float" keeps code 32, so the integer "32 bit" needs a code of its own, 25.
    case 32:
        return isFloat ? 32 : 25;
    case 64:
        return isFloat ? 64 : 26;
    default:
        return 16;
    }
}
