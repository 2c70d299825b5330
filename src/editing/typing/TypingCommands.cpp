/*
 * Binds the typing and deleting commands to the functions that do the work. Each worker unpacks
 * its argument record, settles optional or null fields, and calls one editing function on the
 * document. Section breaks and sorting pass on their function's result, while the other paths
 * return true even when they had nothing to do.
 */
#include "editing/typing/TypingCommands.h"

#include "document/doc/Doc.h"
#include "editing/content/ContentBlock.h"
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
    // Sizes are in bytes, two to a UTF-16 unit, so an odd last byte is dropped: 5 bytes give 2
    // units. The view borrows the block's memory, so the block must outlive it.
    if (!block || block->Size() < 2)
        return {};
    return std::u16string_view(reinterpret_cast<const char16_t*>(block->Data()), block->Size() / 2);
}

} // namespace

void RegisterTypingCommands()
{
    RegisterCommandWorker<dcTypeText>([](TDoc& doc, const TTypeTextArgs& args) {
        // Tests whether a kind is present, not its value, so kind 0 still types a break; Text is
        // then ignored.
        if (args.SectionBreak)
            return TypeSectionBreak(doc, *args.SectionBreak, args.Flags);
        TypeText(doc, TextOf(args.Text), args.Flags);
        return true;
    });
    RegisterCommandWorker<dcTypeContent>([](TDoc& doc, const TTypeContentArgs& args) {
        if (args.Block && !args.Block->Empty())
            TypeContent(doc, *args.Block, ContentBlockParCount(*args.Block), args.Flags);
        return true;
    });
    RegisterCommandWorker<dcDeleteText>([](TDoc& doc, const TDeleteTextArgs& args) {
        const TCompoundFragment* ranges = args.Ranges;
        // Without a start there is no range between positions, whatever the end says.
        const TTextPos* start = args.Start;
        const TTextPos* end = start ? args.End : nullptr;
        // Declared out here because ranges may point into this copy until DeleteText returns.
        TFragmentPtr selection;
        const bool noRange = !start || !end || PositionsEqual(*start, *end);
        // An explicit range list wins over positions, and a non-empty span wins over the
        // selection. The selection is cloned so that the ranges being deleted do not depend on
        // doc.Selection while the document changes.
        if (!ranges && noRange && HasSelection(doc)) {
            selection = CloneFragment(*doc.Selection);
            ranges = selection.get();
        }
        DeleteText(doc, ranges, start ? *start : TTextPos {}, end ? *end : TTextPos {}, args.Flags);
        return true;
    });
    RegisterCommandWorker<dcReplaceRangeWithText>([](TDoc& doc, const TReplaceRangeWithTextArgs& args) {
        // Both ends are required, but missing text is accepted and arrives as an empty view.
        if (args.Start && args.End)
            ReplaceRangeWithText(doc, *args.Start, *args.End, TextOf(args.Text), args.Flags);
        return true;
    });
    RegisterCommandWorker<dcJoinParagraphs>([](TDoc& doc, const TParagraphSpanArgs& args) {
        JoinParagraphs(doc, args.First, args.Last);
        return true;
    });
    RegisterCommandWorker<dcSplitParagraphs>([](TDoc& doc, const TParagraphSpanArgs& args) {
        SplitParagraphs(doc, args.First, args.Last);
        return true;
    });
    RegisterCommandWorker<dcSortParagraphs>([](TDoc& doc, const TSortParagraphsArgs& args) {
        return SortParagraphs(doc, args.First, args.Last, args.Descending ? 1 : 0);
    });
    RegisterCommandWorker<dcBeginOvertypeMulSelection>([](TDoc& doc) {
        BeginOvertypeMulSelection(doc);
        return true;
    });
    RegisterCommandWorker<dcSetFastNavSlot>([](TDoc& doc, const TSetFastNavSlotArgs& args) {
        SetFastNavSlot(doc, args.Slot);
        return true;
    });
}

} // namespace vel
