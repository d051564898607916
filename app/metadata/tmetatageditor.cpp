#include "app/metadata/tmetatageditor.h"

#include <QFileInfo>

namespace {

bool InArtworkRange(int side)
{
    return side >= TMetaTagEditor::MinArtworkSide && side <= TMetaTagEditor::MaxArtworkSide;
}

} // namespace

bool TMetaTagEditor::Create(TParams& params)
{
    if (mCreated)
        return false;
    mParams = params;
    mCreated = true;
    return true;
}

void TMetaTagEditor::SetMaxWidth(int width)
{
    if (mCreated && InArtworkRange(width))
        mParams.MtDataArtworkMaxWidth = width;
}

void TMetaTagEditor::SetMaxHeight(int height)
{
    if (mCreated && InArtworkRange(height))
        mParams.MtDataArtworkMaxHeight = height;
}

QString TMetaTagEditor::GetFileName() const
{
    return QFileInfo(mParams.FileName).fileName();
}
