// DSF as the reader opens it: DSD, fmt and data headers, the ID3 tag the
// metadata offset points at, then a few block groups of 1-bit samples.

#include "fuzzinput.h"

#include "containers/tdsffilework.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TDSFFileWork work;
    fuzzinput::OpenAndRead(work, fuzzinput::AsFile(data, size, QStringLiteral("input.dsf")), 2);
    return 0;
}
