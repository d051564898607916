// TWavWork: loudness hooks of the measuring pass.

#include "containers/twavwork.h"

// Decides whether loudness is measured and names the channels for it. The meter is set up for
// measure-only runs and for bext version 2 and above; otherwise the call succeeds without one.
bool TWavWork::SetUpMeasureInt()
{
    if (mWavParams.OnlyMeasure || (mWavParams.BWFEnabled && mWavParams.BWFVersion >= 2))
        return InitMeasure();
    return true;
}

bool TWavWork::SetChannelsMaskForLoudnessMeasure(QList<QString>& labels)
{
    if (!mCreated)
        return false;
    labels.clear();
    if (mChannels == 0)
        return false;
    if (mChannelMask != 0) {
        static const struct { int bit; const char* label; } kBits[] = {
            {29, "LF"}, {30, "RF"}, {0, "LF"}, {1, "RF"}, {2, "CF"}, {3, "SW"}, {4, "LR"}, {5, "RR"}};
        // A mask of 0x3F yields LF, RF, CF, SW, LR, RR.
        for (const auto& b : kBits)
            if (mChannelMask & (1u << b.bit))
                labels.append(QString::fromLatin1(b.label));
    } else {
        static const char* const kByCount[7][6] = {
            {},
            {"LF"},
            {"LF", "RF"},
            {"LF", "RF", "SW"},
            {"LF", "RF", "LR", "RR"},
            {"LF", "RF", "SW", "LR", "RR"},
            {"LF", "RF", "CF", "SW", "LR", "RR"}};
        // Counts above six share the last row; eight channels get its six labels, then two "OT"
        // from the loop below.
        const int row = mChannels < 7 ? mChannels : 6;
        for (int i = 0; i < 6 && kByCount[row][i] != nullptr; ++i)
            labels.append(QString::fromLatin1(kByCount[row][i]));
    }
    while (labels.size() < mChannels)
        labels.append(QStringLiteral("OT"));
    return true;
}
