#pragma once

#include <FLAC++/metadata.h>

// Gives one libFLAC++ block object a clear owner while a chain is edited.
//
// Create(iterator) holds the wrapper that Iterator::get_block returns: it
// refers to the chain's block, so deleting it (Destroy) leaves the block in
// the chain. Create(type) holds a new block of its own; once it is inserted
// into a chain (Iterator::insert_block_after takes the block and deletes the
// wrapper), the holder lets go of it with DestroyWithSavingMemory.
class TFLACBlock
{
public:
    TFLACBlock() = default;
    TFLACBlock(const TFLACBlock&) = delete;
    TFLACBlock& operator=(const TFLACBlock&) = delete;
    ~TFLACBlock() { Destroy(); }

    // The iterator's current block; null when the holder is full or the
    // iterator gives none.
    FLAC::Metadata::Prototype* Create(FLAC::Metadata::Iterator& iterator);
    // A new empty block of the type (0 STREAMINFO to 7 UNDEFINED); the held
    // block when the holder is full; null for other types or without memory.
    FLAC::Metadata::Prototype* Create(FLAC__MetadataType type);
    bool Destroy();
    bool DestroyWithSavingMemory();

    FLAC::Metadata::Prototype* Block() const { return mBlock; }
    FLAC__MetadataType Type() const { return mType; }

private:
    FLAC::Metadata::Prototype* mBlock = nullptr;
    FLAC__MetadataType mType = FLAC__METADATA_TYPE_UNDEFINED;
    bool mCreated = false;
};
