/*
 * Carries a palette item into the copied formats and the Format Brush, then applies it or leaves
 * it loaded for brushing. Both routes go through StoreItemFormats, so the copied formats and the
 * brush hold the same values. Two process-wide flags report changes: the Raise functions set them,
 * and the Take functions read and clear them in one step.
 */
#include "commands/palette/FormatPaletteUse.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/model/CompoundFragment.h"
#include "document/styles/StyleList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/palette/FormatPalette.h"
#include "services/CommandIds.h"
#include "services/formatrecords/CopiedFormats.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace vel {

namespace {

// Starts raised, so the first call to TakeFormatPaletteChanged reports a change even if nothing
// has been edited yet.
bool& PaletteChangedFlag()
{
    static bool raised = true;
    return raised;
}

bool& CopiedChangedFlag()
{
    static bool raised = false;
    return raised;
}

// The item's formats become the copied formats and the brush's formats.
bool StoreItemFormats(TCommandManager& commands, int32_t index)
{
    const TStyle* style = FormatPalette().Item(index);
    if (!style)
        return false;
    std::array<uint32_t, kCharFormatSlots> slots {};
    std::memcpy(slots.data(), &style->CharFormat, sizeof(style->CharFormat));
    StoreCopiedCharFormat(slots);
    TParFormat par = style->ParFormat;
    // The item's style and list are left out. An edited item carries its own palette number in
    // ppStyle, which would mean nothing as a style in the target document.
    par.Set(ppStyle, kUnset32);
    par.Set(ppList, kUnset32);
    std::array<uint8_t, kParFormatSize> bytes {};
    std::memcpy(bytes.data(), &par, sizeof(par));
    StoreCopiedParFormat(bytes, u"");
    commands.formatBrush.charFormat = style->CharFormat;
    commands.formatBrush.parFormat = par;
    commands.formatBrush.styleName.clear();
    RaiseCopiedFormatChanged();
    return true;
}

void FocusDocument(TCommandManager& commands)
{
    if (TDoc* doc = commands.GetTargetDoc(); doc && doc->Form)
        doc->Form->Activate();
}

} // namespace

void ApplyFormatPaletteEntry(int32_t index)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands || !StoreItemFormats(*commands, index))
        return;
    TDoc* doc = commands->GetTargetDoc();
    if (!doc)
        return;
    // The apply command leaves a caret; the palette keeps the selection for the next item.
    std::vector<TTextRange> ranges;
    if (doc->Selection)
        for (int32_t i = 0; i < doc->Selection->Count(); ++i)
            ranges.push_back((*doc->Selection)[i]);
    // The formats must already be stored at this point, because the command is given no item to
    // apply.
    commands->Execute(cmApplyFormatBrush);
    // The ranges are put back only if the same document is still the target and the command really
    // left no selection.
    if (commands->GetTargetDoc() == doc && !ranges.empty() && !HasSelection(*doc))
        SelectRanges(*doc, ranges);
    FocusDocument(*commands);
}

void LoadFormatPaletteEntryIntoBrush(int32_t index, bool switchOn)
{
    TCommandManager* commands = GetCommandManager();
    // The item is checked before the brush is switched on, so a bad index does not leave the brush
    // active without a format.
    if (!commands || !FormatPalette().Item(index))
        return;
    if (switchOn && commands->toolMode != tmFormatBrush)
        commands->Execute(cmFormatBrush);
    // Stored after the switch, so the item's formats replace whatever switching the brush on put
    // there.
    StoreItemFormats(*commands, index);
    FocusDocument(*commands);
}

bool IsFormatPaletteBrushEntry(int32_t index)
{
    const TCommandManager* commands = GetCommandManager();
    return commands && commands->toolMode == tmFormatBrush
        && FormatPalette().IsBrushFormat(
            index, commands->formatBrush.charFormat, commands->formatBrush.parFormat);
}

bool TakeFormatPaletteChanged()
{
    // A change is reported once: after a raise the first call returns true and later calls false
    // until the next raise. Several raises in between count as one.
    return std::exchange(PaletteChangedFlag(), false);
}

bool TakeCopiedFormatChanged()
{
    return std::exchange(CopiedChangedFlag(), false);
}

void RaiseFormatPaletteChanged()
{
    PaletteChangedFlag() = true;
}

void RaiseCopiedFormatChanged()
{
    CopiedChangedFlag() = true;
}

} // namespace vel
