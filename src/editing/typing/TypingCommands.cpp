#include "editing/typing/TypingCommands.h"

#include "document/doc/Doc.h"
#include "editing/content/ContentBlock.h"
#include "editing/executor/CommandTable.h"
#include "editing/sections/SectionBreaks.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/FastNavigation.h"
#include "editing/typing/OvertypeSelection.h"
#include "editing/typing/Paragraphs.h"
#include "editing/typing/TypeText.h"
#include "platform/Memory.h"

#include <string_view>

namespace vel {

namespace {

std::u16string_view TextOf(const TMemory* block)
{
    if (!block || block->Size() < 2)
        return {};
    return std::u16string_view(reinterpret_cast<const char16_t*>(block->Data()), block->Size() / 2);
}

} // namespace

void RegisterTypingCommands()
{
    // Data: UTF-16 text (a TMemory); A1: flags; A2: when above 0, a section break of kind A2 - 1 is
    // typed instead of text (plain text never carries one).
    RegisterCommandWorker(dcTypeText, [](TDoc& doc, TCommandCall& call) {
        if (call.Args.A2 > 0)
            return TypeSectionBreak(doc, uint8_t(call.Args.A2 - 1), uint32_t(call.Args.A1));
        TypeText(doc, TextOf(ArgPtr<const TMemory>(call.Args.Data)), uint32_t(call.Args.A1));
        return true;
    });
    // Data: a content block; A1: its paragraph ends; A2: flags.
    RegisterCommandWorker(dcTypeContent, [](TDoc& doc, TCommandCall& call) {
        const TMemory* block = ArgPtr<const TMemory>(call.Args.Data);
        if (block && !block->Empty())
            TypeContent(doc, *block, ContentBlockParCount(*block), uint32_t(call.Args.A2));
        return true;
    });
    // Data: range list or nil; A1, A2: start and end positions; A3: flags. With neither ranges nor
    // a range between the positions (the executor fills in an empty one), the selection.
    RegisterCommandWorker(dcDeleteText, [](TDoc& doc, TCommandCall& call) {
        const TCompoundFragment* ranges = ArgPtr<const TCompoundFragment>(call.Args.Data);
        const TTextPos* start = ArgPtr<const TTextPos>(call.Args.A1);
        const TTextPos* end = ArgPtr<const TTextPos>(call.Args.A2);
        TFragmentPtr selection;
        const bool noRange = !start || !end || PositionsEqual(*start, *end);
        if (!ranges && noRange && HasSelection(doc)) {
            selection = CloneFragment(*doc.Selection);
            ranges = selection.get();
        }
        DeleteText(
            doc, ranges, start ? *start : TTextPos {}, end ? *end : TTextPos {}, uint32_t(call.Args.A3));
        return true;
    });
    // Data, A1: start and end positions; A2: UTF-16 text; A3: flags.
    RegisterCommandWorker(dcReplaceRangeWithText, [](TDoc& doc, TCommandCall& call) {
        const TTextPos* start = ArgPtr<const TTextPos>(call.Args.Data);
        const TTextPos* end = ArgPtr<const TTextPos>(call.Args.A1);
        if (start && end)
            ReplaceRangeWithText(
                doc, *start, *end, TextOf(ArgPtr<const TMemory>(call.Args.A2)), uint32_t(call.Args.A3));
        return true;
    });
    RegisterCommandWorker(dcJoinParagraphs, [](TDoc& doc, TCommandCall& call) {
        JoinParagraphs(doc, int32_t(call.Args.Data), int32_t(call.Args.A1));
        return true;
    });
    RegisterCommandWorker(dcSplitParagraphs, [](TDoc& doc, TCommandCall& call) {
        SplitParagraphs(doc, int32_t(call.Args.Data), int32_t(call.Args.A1));
        return true;
    });
    RegisterCommandWorker(dcSortParagraphs, [](TDoc& doc, TCommandCall& call) {
        return SortParagraphs(doc, int32_t(call.Args.Data), int32_t(call.Args.A1), ArgByte(call.Args.A2));
    });
    RegisterCommandWorker(dcBeginOvertypeMulSelection, [](TDoc& doc, TCommandCall&) {
        BeginOvertypeMulSelection(doc);
        return true;
    });
    RegisterCommandWorker(dcSetFastNavSlot, [](TDoc& doc, TCommandCall& call) {
        SetFastNavSlot(doc, int(call.Args.Data));
        return true;
    });
}

} // namespace vel
