#include "engine/tconvthread.h"

TConvThread::TParams::TParams() = default;

// Member-wise: Qt values share their data until one side changes it; the
// converters and the modulator copy their state through their own operators.
TConvThread::TParams::TParams(const TParams& other) = default;
TConvThread::TParams& TConvThread::TParams::operator=(const TParams& other) = default;

TConvThread::TParams::~TParams() = default;
