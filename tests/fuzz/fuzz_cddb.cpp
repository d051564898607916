// A companion CD database text file (xmcd form) as every WAV and AIFF open
// reads it, into album entries and tag frames.

#include "fuzzinput.h"

#include "containers/twavwork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzinput::AsFile(data, size, QStringLiteral("audio.cddb"));
    TWavWork work;
    TWavWork::TParams params;
    params.FileName = path;
    if (!work.Create(&params, nullptr))
        abort();
    work.ReadCDDBMetatags(path);
    QList<TDomainAlbumData> albums;
    work.GetDomainAlbumData(albums);
    work.GetID3Frames();
    return 0;
}
