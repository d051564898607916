// WAV and RF64 as the reader opens them: header, ds64, the chunk walk, fmt,
// bext, LIST/INFO, "ID3 ", markers, then a few blocks of samples.

#include "fuzzinput.h"

#include "containers/twavwork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TWavWork work;
    fuzzinput::OpenAndRead(work, fuzzinput::AsFile(data, size, QStringLiteral("input.wav")));
    return 0;
}
