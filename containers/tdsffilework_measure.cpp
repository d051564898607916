// DSF: loudness hooks of the measuring pass.

#include "containers/tdsffilework.h"

bool TDSFFileWork::SetUpMeasureInt()
{
    // Outside a measuring run there is no meter to prepare, so this reports success.
    return mParams.OnlyMeasure ? InitMeasure() : true;
}

bool TDSFFileWork::SetChannelsMaskForLoudnessMeasure(QList<QString>& labels)
{
    if (!mCreated)
        return false;
    labels.clear();
    static const char* const kByCount[7][6] = {
        {},
        {"LF"},
        {"LF", "RF"},
        {"LF", "RF", "SW"},
        {"LF", "RF", "CF", "SW"},
        {"LF", "RF", "CF", "LR", "RR"},
        {"LF", "RF", "CF", "SW", "LR", "RR"},
    };
    if (mChannels == 0)
        return false;
    // Four channels come in two layouts: type 4 has a rear pair, while row 4 of the table has a
    // centre and SW.
    if (mChannels == 4 && mChannelType == 4) {
        labels << QStringLiteral("LF") << QStringLiteral("RF") << QStringLiteral("LR") << QStringLiteral("RR");
        return true;
    }
    const int row = mChannels > 6 ? 6 : mChannels;
    for (int i = 0; i < row; ++i)
        labels.append(QString::fromLatin1(kByCount[row][i]));
    // Eight channels take the six labels of row 6 and then two of OT.
    while (labels.size() < mChannels)
        labels.append(QStringLiteral("OT"));
    return true;
}
