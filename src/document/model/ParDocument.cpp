/*
 * Gives the answers a paragraph gets from a document that tracks no marks, shapes, lists or
 * styles.
 */
#include "document/model/ParDocument.h"

#include "document/model/ModelFontServices.h"

namespace vel {

TMarkInfo IParDocument::GetMarkInfo(THandle) const
{
    // Kind stays mkNone, so MarkStart and MarkEnd in the analysis set no flags.
    return {};
}

bool IParDocument::IsHorizontalRule(THandle) const
{
    return false;
}

void IParDocument::SetShapeAnchor(THandle, TPar*, int32_t, THandle) { }

bool IParDocument::IsNumberedListLevel(THandle, int32_t) const
{
    return false;
}

int32_t IParDocument::ListLevelFollow(THandle, int32_t) const
{
    // 2 means neither tab nor space follows the number.
    return 2;
}

void IParDocument::RenumberListsIfStale() { }

THandle IParDocument::FindFontForChar(char32_t ch, THandle font)
{
    return ModelFontServices().FindFontForChar(ch, font);
}

const TStyle* IParDocument::StyleAt(int32_t) const
{
    return nullptr;
}

} // namespace vel
