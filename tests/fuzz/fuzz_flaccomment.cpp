// A Vorbis comment entry as a FLAC file gives it: split at its first "=",
// the name looked up, a CDTOC value turned into MCDI bytes and back, the
// value read as a track number and as a count joined to it.

#include "containers/tflacmetadatafileaccess.h"
#include "containers/tracktotal.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString entry = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString name;
    QString value;
    if (!TFLACMetadataFileAccess::SplitComment(entry, name, value))
        return 0;
    QString id;
    QString description;
    TFLACMetadataFileAccess::ReadingFrame(name, id, description);
    IsTrackTotalName(name);
    IsDiscTotalName(name);
    // A count joined to a number never changes the number.
    QString number;
    QString joined;
    SplitTrackText(value, &number, nullptr);
    SplitTrackText(JoinTotal(value, value.trimmed()), &joined, nullptr);
    if (joined != number)
        __builtin_trap();
    const QByteArray mcdi = TFLACMetadataFileAccess::CdtocToMcdi(value);
    if (!mcdi.isEmpty()) {
        // Whatever reads in writes back as a table of the same length.
        const QString toc = TFLACMetadataFileAccess::McdiToCdtoc(mcdi);
        if (mcdi.size() >= 20 && TFLACMetadataFileAccess::CdtocToMcdi(toc).size() != mcdi.size())
            __builtin_trap();
    }
    return 0;
}
