// A cue sheet (or a file posing as one) through the sheet reader, once as
// the system's 8-bit text and once through each named codec the settings
// offer most. Beyond the sanitizers it checks what the reader promises:
// every record it keeps starts at a valid position, has a positive track
// number, and names a piece file that fits a file name.

#include "app/input/tcuetomultiplefiles.h"
#include "fuzzinput.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzinput::AsFile(data, size, QStringLiteral("album.cue"));
    for (const char* encoding : {"Local", "UTF-8", "Windows-1251", "Shift-JIS"}) {
        TCueToMultipleFiles reader;
        TCueToMultipleFiles::TParams params;
        params.CueFileName = path;
        params.OutPath = QStringLiteral("/out");
        params.Encoding = QString::fromLatin1(encoding);
        if (!reader.Create(params))
            abort();
        QList<TCuttedFiles> records;
        reader.GetCuttedFilesList(records);
        for (const TCuttedFiles& r : records) {
            if (!r.Index01.IsValid() || r.TrackNum < 1 || r.Index01.ToSamples(2822400) < 0)
                abort();
            if (QFileInfo(r.FileName).fileName().toUtf8().size() > TCueToMultipleFiles::MaxFileNameLen)
                abort();
        }
        reader.intNormalizeCueIndexes();
        reader.Destroy();
    }
    return 0;
}
