/*
 * Builds a document's editing state from two acquired fragments and the default formats, and
 * reaches it as a document extension, by reference or, for const documents, by pointer.
 */
#include "editing/EditState.h"

namespace vel {

TEditState::TEditState()
    : SelectionWithCollapsed(AcquireFragment())
    , BaseRanges(AcquireFragment())
    , SelParFormat(DefaultParFormat())
    , SelCharFormat(DefaultCharFormat())
    , FormatBefore(DefaultCharFormat())
    , FormatAfter(DefaultCharFormat())
    , TypingFormat(DefaultCharFormat())
{
}

TEditState& EditState(TDoc& doc)
{
    return doc.Extension<TEditState>();
}

const TEditState* FindEditState(const TDoc& doc)
{
    return doc.FindExtension<TEditState>();
}

} // namespace vel
