/*
 * Holds at most one libFLAC++ block object, taken either from a chain's iterator or newly made for
 * a given type. Both ways fill the same three members, and the two release methods empty them
 * again, one deleting the object and the other only forgetting it. A holder has to be emptied
 * before it can take another block.
 */
#include "containers/tflacblock.h"

#include <new>

FLAC::Metadata::Prototype* TFLACBlock::Create(FLAC::Metadata::Iterator& iterator)
{
    if (mCreated)
        return nullptr;
    FLAC::Metadata::Prototype* block = iterator.get_block();
    if (block == nullptr)
        return nullptr;
    mBlock = block;
    mType = block->get_type();
    mCreated = true;
    return mBlock;
}

FLAC::Metadata::Prototype* TFLACBlock::Create(FLAC__MetadataType type)
{
    if (mCreated)
        return mBlock;
    FLAC::Metadata::Prototype* block = nullptr;
    switch (type) {
    case FLAC__METADATA_TYPE_STREAMINFO: block = new (std::nothrow) FLAC::Metadata::StreamInfo(); break;
    case FLAC__METADATA_TYPE_PADDING: block = new (std::nothrow) FLAC::Metadata::Padding(); break;
    case FLAC__METADATA_TYPE_APPLICATION: block = new (std::nothrow) FLAC::Metadata::Application(); break;
    case FLAC__METADATA_TYPE_SEEKTABLE: block = new (std::nothrow) FLAC::Metadata::SeekTable(); break;
    case FLAC__METADATA_TYPE_VORBIS_COMMENT: block = new (std::nothrow) FLAC::Metadata::VorbisComment(); break;
    case FLAC__METADATA_TYPE_CUESHEET: block = new (std::nothrow) FLAC::Metadata::CueSheet(); break;
    case FLAC__METADATA_TYPE_PICTURE: block = new (std::nothrow) FLAC::Metadata::Picture(); break;
    case FLAC__METADATA_TYPE_UNDEFINED: block = new (std::nothrow) FLAC::Metadata::Unknown(); break;
    default: return nullptr;
    }
    // The members are set only after this check and the next, so a failed creation leaves the
    // holder empty and ready for another try.
    if (block == nullptr)
        return nullptr;
    // libFLAC++ reports a failed allocation of the C object this way.
    if (!block->is_valid()) {
        delete block;
        return nullptr;
    }
    mBlock = block;
    mType = type;
    mCreated = true;
    return mBlock;
}

bool TFLACBlock::Destroy()
{
    // Deleting null does nothing, so an empty holder can be destroyed repeatedly, as happens when
    // the destructor follows an explicit call.
    delete mBlock;
    return DestroyWithSavingMemory();
}

bool TFLACBlock::DestroyWithSavingMemory()
{
    // Without this the destructor would delete a wrapper that the chain has already deleted.
    mBlock = nullptr;
    mType = FLAC__METADATA_TYPE_UNDEFINED;
    mCreated = false;
    return true;
}
