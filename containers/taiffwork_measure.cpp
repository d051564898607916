// TAiffWork: loudness hooks of the measuring pass.

#include "containers/taiffwork.h"

// Gives the measuring pass its set-up and its channel names: InitMeasure runs only in measure-only
// mode, and the labels follow mChannels, so the format must be known first.
bool TAiffWork::SetUpMeasureInt()
{
    return mParams.OnlyMeasure ? InitMeasure() : true;
}

bool TAiffWork::SetChannelsMaskForLoudnessMeasure(QList<QString>& labels)
{
    if (!mCreated)
        return false;
    labels.clear();
    static const char* const kByCount[7][6] = {
        {},
        {"LF"},
        {"LF", "RF"},
        {"LF", "RF", "SW"},
        {"LF", "RF", "LR", "RR"},
        {"LF", "RF", "CF", "LR", "RR"},
        {"LF", "RF", "CF", "SW", "LR", "RR"},
    };
    if (mChannels == 0)
        return false;
    // Eight channels take the six-name row and then two "OT" entries.
    const int row = mChannels > 6 ? 6 : mChannels;
    for (int i = 0; i < row; ++i)
        labels.append(QString::fromLatin1(kByCount[row][i]));
    while (labels.size() < mChannels)
        labels.append(QStringLiteral("OT"));
    return true;
}
