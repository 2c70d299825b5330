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
    if (!doc.EditState)
        doc.EditState = std::make_unique<TEditState>();
    return static_cast<TEditState&>(*doc.EditState);
}

const TEditState* FindEditState(const TDoc& doc)
{
    return static_cast<const TEditState*>(doc.EditState.get());
}

} // namespace vel
