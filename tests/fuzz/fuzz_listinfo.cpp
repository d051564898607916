// The payload of a WAV LIST chunk ("INFO" and its entries) into the tag
// record, then the record written again as ID3 frames and an INFO payload.

#include "containers/tlistinfochunk.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TListInfoChunk::TChunk chunk;
    std::memcpy(chunk.Id, "LIST", 4);
    chunk.Size = static_cast<quint32>(size);
    chunk.Data = const_cast<unsigned char*>(data);
    TAudioMetatags tags;
    if (!TListInfoChunk::DecodeListChunk(chunk, tags))
        return 0;
    TListInfoChunk::TChunk again;
    TListInfoChunk::EncodeListChunk(again, tags);
    delete[] again.Data;
    return 0;
}
