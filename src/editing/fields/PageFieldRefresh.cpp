/*
 * Tracks for each document whether its page-dependent header and footer fields are out of date,
 * and brings them up to date on request. Marking only sets a flag in state held in the document's
 * edit state. A refresh then paginates to the end, records the counts, recomputes the sections'
 * page spans and lays out the headers and footers again, in that order, because the new layout
 * shows the recorded values.
 */
#include "editing/fields/PageFieldRefresh.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "editing/EditState.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/marks/MarkList.h"
#include "editing/statistics/Statistics.h"

#include <algorithm>

namespace vel {

namespace {

struct TFieldRefreshState final : public TDocOwned {
    bool Stale = false;
    // Tells counts never taken apart from counts that are zero.
    bool Recorded = false;
    TPageFieldCounts Counts;
};

// Creates the state on first use. The cast is unchecked, so nothing but a TFieldRefreshState may
// be put in the FieldState slot.
TFieldRefreshState& RefreshState(TDoc& doc)
{
    std::unique_ptr<TDocOwned>& slot = EditState(doc).FieldState;
    if (!slot)
        slot = std::make_unique<TFieldRefreshState>();
    return static_cast<TFieldRefreshState&>(*slot);
}

// Never creates the state, so queries on a const document answer null until something has been
// marked or refreshed.
const TFieldRefreshState* FindRefreshState(const TDoc& doc)
{
    const TEditState* edit = FindEditState(doc);
    return edit ? static_cast<const TFieldRefreshState*>(edit->FieldState.get()) : nullptr;
}

TFieldTypeSet TypesOf(std::initializer_list<int> types)
{
    TFieldTypeSet set;
    for (const int type : types)
        set.Add(type);
    return set;
}

} // namespace

const TPageFieldCounts* RecordedPageFieldCounts(const TDoc& doc)
{
    const TFieldRefreshState* state = FindRefreshState(doc);
    return state && state->Recorded ? &state->Counts : nullptr;
}

void MarkPageFieldsStale(TDoc& doc)
{
    RefreshState(doc).Stale = true;
}

bool PageFieldsStale(const TDoc& doc)
{
    const TFieldRefreshState* state = FindRefreshState(doc);
    return state && state->Stale;
}

bool RefreshPageFields(TDoc& doc, bool force, bool userIdle)
{
    TFieldRefreshState& state = RefreshState(doc);
    if (!state.Stale || PageCount(doc) == 0)
        return false;
    // PAGE and SECTION are computed for each page as it is laid out; only the other fields depend on
    // the pagination as a whole.
    TFieldTypeSet wholeDocument = UpdatableFieldTypes();
    TFieldTypeSet perPage = TypesOf({ ftPage, ftSection });
    // A changed header or footer forces the refresh whatever fields it holds. Otherwise a footer
    // with only PAGE leaves this false, and the stale mark is dropped without any pagination.
    bool needed = doc.Flag(TModeFlag::HeaderFooterChanged);
    for (int type = 0; type < 96 && !needed; ++type)
        if (wholeDocument.Has(type) && !perPage.Has(type) && HeaderFooterHasFields(doc, TypesOf({ type })))
            needed = true;
    if (!needed) {
        state.Stale = false;
        return false;
    }
    // Must come before the length test, which needs the full page count.
    PaginateToEnd(doc);
    if (!force && !userIdle && PageCount(doc) >= kLongDocumentPages)
        return false;
    if (HeaderFooterHasFields(doc, TypesOf({ ftNumWords, ftNumChars }))) {
        // The counts are those of the whole text, whatever is selected.
        TFragmentPtr selection = std::move(doc.Selection);
        TDocStatistics stats {};
        GatherStatistics(doc, stats);
        doc.Selection = std::move(selection);
        state.Counts.Words = stats.Words;
        state.Counts.Chars = stats.CharsNoSpaces;
    }
    // Words and Chars keep their earlier values when no header or footer shows them.
    state.Counts.Pages = PageCount(doc);
    state.Recorded = true;
    for (const auto& section : doc.Sections) {
        const int32_t first = PageOfPar(doc, section->FirstPar);
        int32_t last = PageOfPar(doc, section->LastPar);
        // A negative page for the last paragraph is taken as the document's last page. With 10
        // pages, a section whose lookups both give -1 spans pages 0 to 9, a count of 10.
        if (last < 0)
            last = PageCount(doc) - 1;
        section->FirstPage = std::max(first, 0);
        section->LastPage = std::max(last, section->FirstPage);
        section->PageCount = section->LastPage - section->FirstPage + 1;
    }
    // Every page's header and footer shows the new counts.
    for (int32_t i = 0; i < PageCount(doc); ++i)
        if (TPage* page = PageAt(doc, i)) {
            RelayoutHeaderFooter(*page, page->HeaderMark);
            RelayoutHeaderFooter(*page, page->FooterMark);
        }
    if (doc.Form)
        doc.Form->Invalidate();
    doc.SetFlag(TModeFlag::HeaderFooterChanged, false);
    state.Stale = false;
    return true;
}

} // namespace vel
