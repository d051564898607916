// DSDIFF through the format reader of the file search: the chunk walk, the
// sound property chunk and its local chunks. Beyond the sanitizers it checks
// what the reader promises: a length only with a channel count, and a
// compressed file never read as true.

#include "fuzzinput.h"

#include "app/tools/tsearchfilestool.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TSearchFilesTool::TFileDesc desc;
    const bool read = TSearchFilesTool::GetDFMetadata(desc, fuzzinput::AsFile(data, size, QStringLiteral("input.dff")));
    if (read && (desc.Channels <= 0 || desc.Compressed || desc.BitDepth != 1))
        abort();
    return 0;
}
