#pragma once

#include <QtGlobal>

// Level statistics of one channel of a measured file, filled by the file
// object while it measures. Eight 8-byte slots: Flag is the first byte of the
// eighth, Decimals its last four.
struct TFileMeasurements
{
    double Peak_dBFS = -1000.0;  // set when the results are collected
    double Level_dB = -1000.0;   // not filled by the file objects
    double Max = 0.0;            // largest non-negative sample value seen
    double Min = 0.0;            // smallest negative sample value seen
    double Sum = 0.0;            // sum of all sample values seen
    qint64 Count = 0;            // samples seen
    double FullScale = -1.0;     // 2^(bits-1) for integer samples, 1.0 for float
    bool Flag = false;           // not set by the file objects
    qint32 Decimals = 2;         // decimals the peak is shown with
};

static_assert(sizeof(TFileMeasurements) == 64, "eight 8-byte slots");
