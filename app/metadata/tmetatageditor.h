// Stand-in until the tag model is built: binding, the artwork limits and the disc image description; no tags are read or saved.
#pragma once

#include "app/input/siso.h"

#include <QString>

// The tag model of one input row: a plain value, copied and stored by value
// (the window keeps a list of them). It is bound to its file once (Create);
// the artwork limits of a bound model follow the settings through
// SetMaxWidth and SetMaxHeight.
class TMetaTagEditor
{
public:
    struct TParams
    {
        QString FileName;                    // full path; becomes the bound path
        quint8 MetadataTextEncoding = 1;     // ID3 text encoding of new frames
        bool EncodeId3iTunesCompatible = false;
        int MtDataArtworkMaxWidth = 500;     // pixels
        int MtDataArtworkMaxHeight = 500;    // pixels
        QString ArtworkFormat = QStringLiteral("JPG");
        bool ForceNo64bitMarkers = true;
        bool ID3PreDataChunk = false;
    };

    // The range the artwork limits may take, in pixels.
    static constexpr int MinArtworkSide = 16;
    static constexpr int MaxArtworkSide = 10000;

    // Binds the model to params.FileName; false when it is bound already.
    bool Create(TParams& params);
    bool IsCreated() const { return mCreated; }

    // Bound models take a value of 16 to 10000 pixels; other values and
    // unbound models leave the limit as it is.
    void SetMaxWidth(int width);
    void SetMaxHeight(int height);

    const TParams& GetParams() const { return mParams; }
    // The file's current full path.
    QString GetFilePathName() const { return mParams.FileName; }
    // The file name as edited (no editing yet: the bound file's name).
    QString GetFileName() const;

    // The SACD disc image description of the model's file, as the metadata
    // scan read it; empty for other inputs. The track dialog edits the
    // Selected flags of its tracks.
    TSISOImgInfo& ISOImgInfo() { return mISOImgInfo; }
    const TSISOImgInfo& ISOImgInfo() const { return mISOImgInfo; }
    void SetISOImgInfo(const TSISOImgInfo& info) { mISOImgInfo = info; }

private:
    TParams mParams;
    TSISOImgInfo mISOImgInfo;
    bool mCreated = false;
};
