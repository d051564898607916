#pragma once

#include "containers/tid3framedecoded.h"

#include <QList>
#include <QString>

// The tags of one file, read into and written from ID3v2 frames whatever the
// container keeps them as. Callers make a local object of the concrete type
// per operation: Create, ReadMetadata or WriteMetadata, Destroy. The base is
// never deleted through a pointer to it, so its destructor is protected and
// not virtual.
class TMetadataFileAccess
{
public:
    struct TParams
    {
        QString FileName;
        // Pictures are scaled into these limits before writing when both are
        // above 0; with either negative they are neither scaled nor
        // re-encoded in ArtworkFormat.
        int MtDataArtworkMaxWidth = -1;
        int MtDataArtworkMaxHeight = -1;
        QString ArtworkFormat = QStringLiteral("JPG");

        TParams() = default;
    };

    virtual bool Create(TParams& params) = 0;
    virtual bool Destroy() = 0;
    virtual bool ReadMetadata(QList<TId3FrameDecoded>& frames, QList<QString>* log = nullptr) = 0;
    virtual bool WriteMetadata(QList<TId3FrameDecoded> frames) = 0;

    // True when `frame` repeats an entry of `frames`: a picture of the same
    // picture type (every APIC entry is compared by type only), an entry of
    // the same id, or a frame without id.
    static bool PresentDuplicatedMetadata(QList<TId3FrameDecoded>& frames, TId3FrameDecoded frame);

protected:
    TMetadataFileAccess() = default;
    TMetadataFileAccess(const TMetadataFileAccess&) = default;
    TMetadataFileAccess& operator=(const TMetadataFileAccess&) = default;
    ~TMetadataFileAccess() = default;

    TParams mParams;
    bool mCreated = false;
};
