// An ID3v2 tag (2.2, 2.3, 2.4) as the containers hand it to the decoder,
// then the decoded frames written again: tags of an input file are carried
// into the output, so the encoder meets whatever the decoder let through.

#include "containers/twavwork.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TWavWork work;
    static bool created = [] {
        TWavWork::TParams params;
        return work.Create(&params, nullptr);
    }();
    if (!created)
        abort();
    QList<TId3FrameDecoded> frames;
    QString err;
    if (!work.DecodeId3Tag(frames, data, static_cast<unsigned int>(size), err) || frames.isEmpty())
        return 0;
    for (const bool iTunes : {false, true}) {
        unsigned char* tag = nullptr;
        unsigned int length = 0;
        if (TAudioFileWork::EncodeId3Tag(tag, length, frames, iTunes, char(255), -1, -1, QStringLiteral("JPG"))) {
            QList<TId3FrameDecoded> again;
            work.DecodeId3Tag(again, tag, length, err);
        }
        delete[] tag;
    }
    return 0;
}
