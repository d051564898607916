// MP3 through the format reader of the file search: the ID3v2 tag (read
// whole and decoded), the first frame header and the VBRI, Xing and Info
// frame counts. A true result always carries one of the nine rates.

#include "fuzzinput.h"

#include "app/tools/tsearchfilestool.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TSearchFilesTool::TFileDesc desc;
    const bool read = TSearchFilesTool::GetMp3Desc(desc, fuzzinput::AsFile(data, size, QStringLiteral("input.mp3")));
    if (read && (desc.SampleRate < 8000 || desc.SampleRate > 48000 || desc.Channels < 1 || desc.Channels > 2))
        abort();
    return 0;
}
