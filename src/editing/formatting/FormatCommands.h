// The formatting commands that work out their formats from the text they change: relative size,
// spacing and offset changes, indents, spacing and list levels step by step, resetting text to its
// style and applying a style. Each makes its change through the character and paragraph format
// steps, so the executor records it as one undoable command.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/CompoundFragment.h"
#include "document/model/ParFormat.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;

// Relative changes of AdjustCharAttr in the size slot: to the next listed size below or above.
inline constexpr int32_t kNextListedSizeDown = -2000;
inline constexpr int32_t kNextListedSizeUp = 2000;

// The value a slot (size, spacing or offset) takes for a change, within its limits.
int32_t AdjustedCharAttr(int slot, int32_t value, int32_t change, const std::vector<int32_t>& sizes);

// Each run of equal value of the slot gets its own new value; with only a caret the typing format
// changes.
void AdjustCharAttr(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, int slot, int32_t change);

// Actions of StepParFormat.
enum TStepAction : uint8_t {
    saMoveIndent = 0,
    saHangingIndent = 1,
    saLessSpaceBefore = 2,
    saMoreSpaceBefore = 3,
    saLessSpaceAfter = 4,
    saMoreSpaceAfter = 5,
    saRaiseListLevel = 6,
    saLowerListLevel = 7,
};
void StepParFormat(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, uint8_t action, int32_t amount);

// Gives the text the formats of its paragraphs' styles: the character format with `characters`,
// else the paragraph format.
void ResetToStyle(TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, bool characters);

// Applies a style to the paragraphs of the ranges. With `withFormats` the paragraphs take the style's
// formats; character formatting that varies within a paragraph and that the style does not set is
// kept.
void ApplyStyle(TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, int32_t style,
    bool withFormats, const TCharFormat* charFormat, const TParFormat* parFormat);

// Lowers every font size of the main text by half-points until the document has one page less;
// false, with every size change taken back, when the text reached the smallest size first.
bool ShrinkPageCount(TDoc& doc);

// Redefines a style (-1: the selection's) from the selection's formats: what differs from the style
// it is based on becomes the style's own formatting. With `dropDirectFormatting` the paragraphs of
// the style lose their direct formatting.
void UpdateStyleFromSelection(TDoc& doc, int32_t style, bool dropDirectFormatting);

// The records of the commands above. Each works on a range list, else a range, else the selection.
// dcAdjustCharAttr: the slot (csSize, csSpacing or csVertOffset) and the change (for the size,
// kNextListedSizeDown and kNextListedSizeUp step through the listed sizes, a value above 2000 scales
// by value - 2000 percent, others are added).
struct TAdjustCharAttrArgs {
    const TCompoundFragment* Ranges = nullptr;
    const TTextRange* Range = nullptr;
    int Slot = 0;
    int32_t Change = 0;
};
template <> struct TCommandArgsOf<dcAdjustCharAttr> {
    using Type = TAdjustCharAttrArgs;
};
// dcStepParFormat: the action and its amount (±360 for indents).
struct TStepParFormatArgs {
    const TCompoundFragment* Ranges = nullptr;
    const TTextRange* Range = nullptr;
    TStepAction Action = saMoveIndent;
    int32_t Amount = 0;
};
template <> struct TCommandArgsOf<dcStepParFormat> {
    using Type = TStepParFormatArgs;
};
// dcResetToStyle: the character format with Characters, else the paragraph format.
struct TResetToStyleArgs {
    const TCompoundFragment* Ranges = nullptr;
    const TTextRange* Range = nullptr;
    bool Characters = false;
};
template <> struct TCommandArgsOf<dcResetToStyle> {
    using Type = TResetToStyleArgs;
};
// dcApplyStyle: the style's index, and whether the paragraphs take its formats.
struct TApplyStyleArgs {
    const TCompoundFragment* Ranges = nullptr;
    const TTextRange* Range = nullptr;
    int32_t Style = 0;
    bool WithFormats = false;
};
template <> struct TCommandArgsOf<dcApplyStyle> {
    using Type = TApplyStyleArgs;
};
// dcUpdateStyleFromSelection: the style (-1: the selection's), as UpdateStyleFromSelection takes it.
struct TUpdateStyleFromSelectionArgs {
    int32_t Style = -1;
    bool DropDirectFormatting = false;
};
template <> struct TCommandArgsOf<dcUpdateStyleFromSelection> {
    using Type = TUpdateStyleFromSelectionArgs;
};
template <> struct TCommandArgsOf<dcShrinkPageCount> : TTakesNoArgs {
};

void RegisterFormatCommands();

} // namespace vel
