/*
 * Changes the default tab width and the paragraphs' tab table in one undoable step. Each run of
 * Undo swaps the width; the first run also builds the nested paragraph change through
 * FormatParagraphs, and later runs toggle that change instead of building it again.
 */
#include "editing/formatting/FormatTabsStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/pages/Paginate.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

namespace vel {

TFormatTabsOperation::TFormatTabsOperation(
    TDoc& doc, int32_t defaultTabWidth, int32_t tabIndex, TFragmentPtr pars)
    : TSubOperation(doc)
    , Tabs(defaultTabWidth)
    , TabIndex(tabIndex)
    , Pars(std::move(pars))
{
}

// Defined here because destroying Nested needs the complete TOperation, which the header only
// declares.
TFormatTabsOperation::~TFormatTabsOperation() = default;

size_t TFormatTabsOperation::MemoryUse() const
{
    return kBaseMemoryUse + (Nested ? Nested->MemoryUse() : 0);
}

void TFormatTabsOperation::Undo()
{
    if (Tabs != kUnset32 && Tabs != Doc.DefaultTabWidth) {
        MarkRelayoutFrom(Doc, 0);
        std::swap(Tabs, Doc.DefaultTabWidth);
        DropAllLines(Doc);
        Doc.SetFlag(TModeFlag::ListsStale, true);
    }
    // Count turns positive only once Nested has been built, so Nested is set here.
    if (Count > 0) {
        // The nested paragraph steps exchange their values: running them again toggles.
        for (auto& step : Nested->Steps)
            step->Undo();
        return;
    }
    if (TabIndex == kUnset32 || !Pars)
        return;
    Nested = BeginOperation(Doc, okOperation);
    TParFormat format = UnsetParFormat();
    format.Set(ppTabs, TabIndex);
    FormatParagraphs(Doc, Pars.get(), nullptr, format);
    PopOperation(Doc);
    // Later runs work from Nested alone, so the paragraph list can go.
    Pars.reset();
    ++Count;
}

void FormatTabs(TDoc& doc, int32_t defaultTabWidth, int32_t tabIndex)
{
    if ((defaultTabWidth == kUnset32 || defaultTabWidth == doc.DefaultTabWidth) && tabIndex == kUnset32)
        return;
    ExecuteStep(std::make_unique<TFormatTabsOperation>(
        doc, defaultTabWidth, tabIndex, GetSelectionOrParFragment(doc)));
    KeepSelectionAfterEdit(doc);
}

void RegisterTabCommands()
{
    // To keep a setting the caller must pass kUnset32, as the record's fields default to 0.
    RegisterCommandWorker<dcFormatTabs>([](TDoc& doc, const TFormatTabsArgs& args) {
        FormatTabs(doc, args.DefaultTabWidth, args.TabIndex);
        return true;
    });
}

} // namespace vel
