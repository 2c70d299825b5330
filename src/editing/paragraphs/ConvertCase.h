// Case changes of text as a command: upper, lower and inverted case, sentence case and heading case.
// The text is rewritten unit by unit in place, so formatting, marks and fields stay where they are.
#pragma once

#include "document/model/CompoundFragment.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <string>

namespace vel {

class TDoc;

// The modes of ConvertText.
enum class TCaseMode : uint8_t {
    KeyboardLayout = 0,
    Upper = 1,
    Lower = 2,
    Invert = 3,
    Sentence = 4,
    Heading = 5,
};
// ConvertText flags: the converted ranges stay selected.
inline constexpr uint32_t kConvertKeepsSelection = 2;

// The text converted by a mode. Paragraph ends and other structure are passed as U+000D (or any
// unit below 32): they end sentences and words and stay as they are.
std::u16string ConvertCase(std::u16string_view text, TCaseMode mode);

// Converts the ranges (the range, else the range list, else the selection; with only a caret the
// word at it, or in sentence case the sentence) by a mode, as one step per run of text.
void ConvertText(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, TCaseMode mode, uint32_t flags);

// Which layouts a keyboard-layout conversion goes between: kind 2 from layout From to layout To (indexes
// in the layout manager's list); kind 0 from the active layout (or the last one of the document's
// typing language) to the one before it in the list.
struct TLayoutRequest {
    uint8_t Kind = 0;
    int32_t From = 0;
    int32_t To = 0;
};

// Text typed on the wrong keyboard layout: each character becomes what the same key gives on the
// target layout, and the text takes the target layout's language. With fewer than two layouts the
// user is told so and nothing changes (false).
bool ConvertLayout(TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range,
    const TLayoutRequest& request, uint32_t flags);

// The record of dcConvertText: what to convert (a range list, else a range, else the selection), the
// mode, the ConvertText flags, and for a keyboard-layout conversion which layouts (none: from the
// active layout to the one before it).
struct TConvertTextArgs {
    const TCompoundFragment* Ranges = nullptr;
    const TTextRange* Range = nullptr;
    TCaseMode Mode = TCaseMode::Upper;
    uint32_t Flags = 0;
    const TLayoutRequest* Layout = nullptr;
};
template <> struct TCommandArgsOf<dcConvertText> {
    using Type = TConvertTextArgs;
};

void RegisterConvertCommands();

} // namespace vel
