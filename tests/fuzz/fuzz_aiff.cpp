// AIFF and AIFF-C as the reader opens them: FORM header, the chunk walk with
// COMM, SSND, text chunks and "ID3 ", the recovery scans, then a few blocks
// of samples.

#include "fuzzinput.h"

#include "containers/taiffwork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TAiffWork work;
    fuzzinput::OpenAndRead(work, fuzzinput::AsFile(data, size, QStringLiteral("input.aif")));
    return 0;
}
