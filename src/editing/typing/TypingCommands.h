// The executor's workers of the typing and deleting work: typing text and content, deleting and
// replacing text, joining, splitting and sorting paragraphs, the overtyping of a multi-range
// selection and the fast-navigation slots.
#pragma once

#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <optional>

namespace vel {

class TCompoundFragment;
class TMemory;
struct TTextPos;

// The record of dcTypeText: UTF-16 text (13 a paragraph end, 11 a line break, 12 a page break, 15 a
// column break) and the typing flags; with a section break kind (0-3) that break is typed instead
// (plain text never carries one).
struct TTypeTextArgs {
    const TMemory* Text = nullptr;
    uint32_t Flags = 0;
    std::optional<uint8_t> SectionBreak = std::nullopt;
};
template <> struct TCommandArgsOf<dcTypeText> {
    using Type = TTypeTextArgs;
};

// The record of dcTypeContent: a content block and the typing flags.
struct TTypeContentArgs {
    const TMemory* Block = nullptr;
    uint32_t Flags = 0;
};
template <> struct TCommandArgsOf<dcTypeContent> {
    using Type = TTypeContentArgs;
};

// The record of dcDeleteText: a range list, or the range between two positions; with neither (or an
// empty range) the selection. Flags are DeleteText's (dfByUser, dfSmartSpace ...).
struct TDeleteTextArgs {
    const TCompoundFragment* Ranges = nullptr;
    const TTextPos* Start = nullptr;
    const TTextPos* End = nullptr;
    uint32_t Flags = 0;
};
template <> struct TCommandArgsOf<dcDeleteText> {
    using Type = TDeleteTextArgs;
};

// The record of dcReplaceRangeWithText: the range between two positions becomes the UTF-16 text.
struct TReplaceRangeWithTextArgs {
    const TTextPos* Start = nullptr;
    const TTextPos* End = nullptr;
    const TMemory* Text = nullptr;
    uint32_t Flags = 0;
};
template <> struct TCommandArgsOf<dcReplaceRangeWithText> {
    using Type = TReplaceRangeWithTextArgs;
};

// The paragraphs First to Last, as dcJoinParagraphs and dcSplitParagraphs take them.
struct TParagraphSpanArgs {
    int32_t First = 0;
    int32_t Last = 0;
};
template <> struct TCommandArgsOf<dcJoinParagraphs> {
    using Type = TParagraphSpanArgs;
};
template <> struct TCommandArgsOf<dcSplitParagraphs> {
    using Type = TParagraphSpanArgs;
};

// The record of dcSortParagraphs: the paragraphs First to Last, in descending order or not.
struct TSortParagraphsArgs {
    int32_t First = 0;
    int32_t Last = 0;
    bool Descending = false;
};
template <> struct TCommandArgsOf<dcSortParagraphs> {
    using Type = TSortParagraphsArgs;
};

template <> struct TCommandArgsOf<dcBeginOvertypeMulSelection> : TTakesNoArgs {
};

// The record of dcSetFastNavSlot: the slot that takes the document and the selection.
struct TSetFastNavSlotArgs {
    int32_t Slot = 0;
};
template <> struct TCommandArgsOf<dcSetFastNavSlot> {
    using Type = TSetFastNavSlotArgs;
};

void RegisterTypingCommands();

} // namespace vel
