/*
 * Scans a list for an entry that a new frame would repeat; APIC is recognised in any letter case,
 * other ids must match exactly.
 */
#include "containers/tmetadataaccess.h"

bool TMetadataFileAccess::PresentDuplicatedMetadata(QList<TId3FrameDecoded>& frames, TId3FrameDecoded frame)
{
    if (frame.Id.isEmpty())
        return true;
    for (const TId3FrameDecoded& entry : frames) {
        if (entry.Id.toUpper() == QLatin1String("APIC")) {
            if (entry.PictureType == frame.PictureType)
                return true;
        } else if (entry.Id == frame.Id) {
            return true;
        }
    }
    return false;
}
