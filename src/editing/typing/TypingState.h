// What the typing and deleting work keeps for one document: the formats of the text the last
// deletion removed (handed on to the caret formats when a range is replaced), the running
// composition of an input method, and the drop cap taken away while its letters are replaced.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/CharFormat.h"
#include "document/model/TextPos.h"

#include <memory>
#include <optional>
#include <string>

namespace vel {

class TTypingState final : public TDocOwned {
public:
    // The format of the first character the last deletion removed, and the format at its end.
    TCharFormat DeletedFormats[2] {};
    // The composition string shown (empty when no composition runs), where it began, and the typing
    // format from before it (kept exactly as long as a composition string is shown).
    std::u16string Composition;
    TTextPos CompositionStart {};
    std::optional<TCharFormat> SavedTypingFormat;
    // The characters typed at each placeholder since several ranges began to be overtyped.
    int32_t OvertypeTyped = 0;
    // The spell check as the typing leaves it (editing/spelling): the word typed last and where the
    // background check stands.
    std::unique_ptr<TDocOwned> Spelling;
    // Writing statistics (editing/typing/WritingTime): the time spent editing, the characters typed
    // and the clock tick of the last edit (0 before the first).
    double WritingTimeMs = 0;
    int32_t EditCount = 0;
    uint64_t LastEditTick = 0;
};

TTypingState& TypingState(TDoc& doc);

} // namespace vel
