#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One entry of the sample format list of an output codec: a bit depth such
// as 16, 24 or 32.
using TSampleBit = qint32;

// The output codec entry of a job, as far as the conversion worker reads it:
// the sample rates (Hz) and sample formats the codec accepts. The codec
// table fills the rest of the entry.
class TAdditionalExtensions
{
public:
    QList<int> SampleRates;
    QList<TSampleBit> SampleBits;
};
