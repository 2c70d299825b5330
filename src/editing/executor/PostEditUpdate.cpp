/*
 * Brings layout, caret, selection, scrolling and painting into line with the document after an
 * edit. UpdateAfterEdit works from the record in doc.PostActions in a fixed order: it lays out the
 * changed pages, places the caret, takes over the new selection, scrolls, repaints and then clears
 * the record. PlaceCaret can empty the record's selection and repaint range, so the stages after
 * it depend on its having run. Each stage uses positions settled by the one before, which is why
 * their order matters.
 */
#include "editing/executor/PostEditUpdate.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/Shape.h"
#include "editing/EditServices.h"
#include "editing/EditState.h"
#include "editing/lists/ListNumbering.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionAdjust.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/undo/KeyUpdateHold.h"

#include <algorithm>

namespace vel {

namespace {

// Pages laid out beyond the last visible one after an edit.
constexpr int32_t kPagesAhead = 5;
// The margin around a restored scroll point, in pixels (the screen's logical 96 pixels per inch).
constexpr int32_t kScrollPointMargin = 50;
// Pages laid out at a time while the anchors of selected shapes are looked for.
constexpr int32_t kShapePageStep = 8;

bool InRangeInclusive(const TTextPos& pos, const TTextRange& range)
{
    return RangeTouchesPos(pos, range);
}

// A caret that cannot stay in the headers-and-footers story goes into the body text: to the first
// paragraph of the main text in page views, else to the last character of its paragraph.
TTextPos ClampCaretIntoStory(TDoc& doc, TTextPos pos)
{
    if (doc.StoryOfPar(pos.Par) != stHeadersFooters)
        return pos;
    if (doc.ViewMode == TViewMode::PrintLayout)
        return TTextPos { 0, 0, 0, 0 };
    const TPar* par = doc.ParAt(pos.Par);
    // Holds the offset within the paragraph: 14 in a paragraph of 10 characters becomes 9, and a
    // missing or empty paragraph gives 0.
    pos.Offset = std::min(pos.Offset, par ? std::max(par->CharCount - 1, 0) : 0);
    return pos;
}

void EndHeaderFooterEditing(TDoc& doc, TPostActions& record)
{
    doc.EditedHeaderFooter = nullptr;
    doc.EditedHeaderFooterPage = -1;
    // The record is emptied rather than doc.Selection, because UpdateAfterEdit later copies
    // NewFragment over the selection and would bring the old ranges back.
    ResetFragment(*record.NewFragment);
    doc.SelectedShapes.clear();
    ClearRange(record.RepaintRange);
    RestartSpellcheck(doc);
}

// Step 7: the caret from the record, kept out of headers and footers unless one is being edited.
void PlaceCaret(TDoc& doc, TPostActions& record)
{
    const TTextPos p = record.NewCaret;
    const bool inHeaders = doc.StoryOfPar(p.Par) == stHeadersFooters;
    if (!doc.EditedHeaderFooter) {
        // With no header or footer being edited, a caret there is moved out, and the selection and
        // the selected shapes are dropped along with it.
        if (inHeaders) {
            doc.Caret = ClampCaretIntoStory(doc, p);
            ResetFragment(*record.NewFragment);
            doc.SelectedShapes.clear();
        } else {
            doc.Caret = p;
        }
        return;
    }
    if (InRangeInclusive(p, doc.EditedHeaderFooter->Range)) {
        doc.Caret = p;
        return;
    }
    // The new caret lies outside the edited range, so the editing ends, whether the caret went to
    // the body or to another header or footer.
    doc.Caret = inHeaders ? ClampCaretIntoStory(doc, p) : p;
    EndHeaderFooterEditing(doc, record);
}

// Step 15 with selected shapes: pages are laid out until their anchors are, and their rectangles
// (in view pixels) are scrolled into view.
void ScrollToSelectedShapes(TDoc& doc)
{
    TRect united {};
    // Tells whether united already holds a shape's rectangle; the first one is taken as it is, so
    // that the initial zero rectangle does not enter the union.
    bool any = false;
    for (const THandle handle : doc.SelectedShapes) {
        TShape* shape = ShapeOfHandle(handle);
        if (!shape || !shape->AnchorPar)
            continue;
        const int32_t par = shape->AnchorPar->GetIndex();
        // With 10 pages laid out, the next round asks for pages 10 to 18. The loop stops when the
        // anchor is placed or the main text is done, and the guard ends it even if the layout
        // makes no progress.
        for (int guard = 0; guard < 100000 && par >= 0 && !IsParPlaced(doc, par) && !IsMainTextDone(doc);
             ++guard)
            Paginate(doc, PageCount(doc), PageCount(doc) + kShapePageStep);
        const int32_t page = PageOfPar(doc, par);
        if (page < 0)
            continue;
        const TRect pageRect = GetPageViewRect(doc, page);
        // PageRect is measured from the page's corner, so a left edge of 40 on a page drawn at 300
        // becomes 340 in the view.
        const TRect r = shape->PageRect.Offset(pageRect.left, pageRect.top);
        united = any ? united.Union(r) : r;
        any = true;
    }
    if (any && EditState(doc).PointEditedShape == kNilHandle)
        ScrollRectIntoView(doc, united, 0);
}

} // namespace

void ArrangeDocPages(TDoc& doc)
{
    ArrangePages(doc);
}

void UpdateAfterEdit(TDoc& doc)
{
    // A typed key's paragraph laid out now, if its layout waited for AutoCorrect.
    PayHeldUpdate(doc);
    doc.SetFlag(TModeFlag::PostEditUpdate, true);
    doc.SetFlag(TModeFlag::FloatingShapesCached, false);
    CancelSameWordHighlight(doc);
    RefreshFindHighlights(doc);
    if (doc.Flag(TModeFlag::ListsStale))
        RenumberLists(doc);
    BringMarksUpToDate(doc);
    DocPaintState(doc).HoveredTablePar = -1;
    doc.SetFlag(TModeFlag::LayoutChanged, true);
    doc.SetFlag(TModeFlag::DraftWidthsValid, false);
    // Four flags are pushed from here on, and PopFlags(4) near the end must match them; a push
    // added in between needs its own pop.
    doc.PushFlagClear(TModeFlag::CaretFollowsView);
    doc.PushFlagSet(TModeFlag::HoldScreenUpdates);
    doc.PushFlagSet(TModeFlag::NoCaretShapeRebuild);
    doc.PushFlagSet(TModeFlag::ReadClientRectAgain);

    TPostActions& record = doc.PostActions;
    EnsureFragment(record.NewFragment);
    // Relayout from the first changed page to a few pages past the window.
    bool relaidOut = false;
    if (record.RepaginateFrom != kUnset32) {
        const TTextPos kept = doc.Caret;
        // The new caret is in place only while the pages are laid out. The old one is put back
        // afterwards, because PlaceCaret decides where the caret may really go.
        doc.Caret = record.NewCaret;
        // With changes from page 4 and page 6 the last visible, pages 4 to 11 are laid out; a
        // header being edited on page 9 extends that to 14. Outside print layout, floating shapes
        // make the layout stop at the last page itself.
        int32_t last = std::max(record.RepaginateFrom, GetLastVisiblePage(doc));
        if (doc.EditedHeaderFooter)
            last = std::max(last, doc.EditedHeaderFooterPage);
        const bool exact = doc.ViewMode != TViewMode::PrintLayout && HasFloatingShapes(doc);
        doc.PushFlagSet(TModeFlag::KeepEditedHeaderFooter);
        Paginate(doc, record.RepaginateFrom, exact ? last : last + kPagesAhead);
        doc.PopFlag();
        doc.Caret = kept;
        relaidOut = true;
    }

    PlaceCaret(doc, record);
    // When the selection changes, repainting the edited lines is not enough. An empty range leads
    // to the full repaint further down.
    if (!doc.Selection || !doc.Selection->Equals(*record.NewFragment))
        ClearRange(record.RepaintRange);

    bool scrollNeeded = true;
    if (PreferredCaretPosition(doc) == 3) {
        if (doc.Flag(TModeFlag::NoScrollToCaret)) {
            scrollNeeded = false;
        } else if (!IsFragmentEmpty(record.NewFragment.get())) {
            // If the whole new selection is in view, nothing scrolls. Otherwise the caret goes to
            // the start of the first range, unless KeepCaretAtSelection holds it, and the
            // scrolling below follows the caret.
            TTextRange extent;
            GetFragmentExtent(*record.NewFragment, extent);
            if (IsRangeVisible(doc, extent))
                scrollNeeded = false;
            else if (!doc.Flag(TModeFlag::KeepCaretAtSelection))
                doc.Caret = (*record.NewFragment)[0].Start;
            doc.Caret.Line = kNoLinePreference;
        }
    }

    // A header or footer being edited: the caret stays inside it.
    if (TField* edited = doc.EditedHeaderFooter) {
        // The edit may have removed pages: with page index 5 and only 5 pages left, the index
        // becomes 4.
        if (relaidOut && doc.EditedHeaderFooterPage >= PageCount(doc))
            doc.EditedHeaderFooterPage = std::max(PageCount(doc) - 1, 0);
        if (!InRangeInclusive(doc.Caret, edited->Range))
            doc.Caret = edited->Range.Start;
        RestartSpellcheck(doc);
    }
    if (doc.IsInMergedCell(doc.Caret.Par))
        MakePos(doc.MergedCellStartPar(doc.Caret.Par), 0, doc.Caret);

    // The selection from the record.
    EnsureFragment(doc.Selection);
    // Copied only now, after PlaceCaret has had the chance to empty the record's selection.
    doc.Selection->Assign(*record.NewFragment);
    if (HasSelection(doc)) {
        AdjustSelectionToTables(doc);
        TTextPos& anchor = DocCaretState(doc).Anchor;
        MakePos((*doc.Selection)[0].Start.Par, (*doc.Selection)[0].Start.Offset, anchor);
        if (UpdateCollapsedRanges(doc) > 0) {
            // When every range starts and ends in hidden paragraphs, there is no visible end to go
            // to and the caret stays. Otherwise a hidden caret moves to the first visible end,
            // trying the start of each range before its end.
            bool allHidden = true;
            for (int32_t i = 0; i < doc.Selection->Count() && allHidden; ++i)
                allHidden = IsParHidden(doc, (*doc.Selection)[i].Start.Par)
                    && IsParHidden(doc, (*doc.Selection)[i].End.Par);
            if (!allHidden && IsParHidden(doc, doc.Caret.Par)) {
                for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
                    const TTextRange& r = (*doc.Selection)[i];
                    if (!IsParHidden(doc, r.Start.Par)) {
                        doc.Caret = r.Start;
                        break;
                    }
                    if (!IsParHidden(doc, r.End.Par)) {
                        doc.Caret = r.End;
                        break;
                    }
                }
            }
        }
    }
    SelectionChanged(doc);
    // A deletion can leave the caret past the last paragraph: paragraph 12 in a document of 10
    // becomes paragraph 9 at offset 0. This must come before LocatePos, which needs a paragraph
    // that exists.
    if (doc.Caret.Par >= doc.ParCount())
        doc.Caret = TTextPos { std::max(doc.ParCount() - 1, 0), 0, 0, 0 };
    LocatePos(doc, doc.Caret);

    // The caret image and its place.
    const bool window = doc.Form != nullptr;
    if (window && doc.Form->HasFocus()) {
        doc.Form->HideCaret();
        doc.Form->DestroySystemCaret();
    }
    UpdateCaretShape(doc);
    ComputeCaretPixelPos(doc);
    // Kept so that the repaint below can tell whether the scrolling moved the view.
    const std::array<int32_t, 2> scroll = doc.ScrollPos;

    // Scrolling.
    if (HasSelection(doc) || doc.SelectedShapes.empty()) {
        if (doc.Flag(TModeFlag::ScrollWithMargins)) {
            // The request holds for one update only, so it is lowered as it is used.
            doc.SetFlag(TModeFlag::ScrollWithMargins, false);
            ScrollToCaret(doc, 4);
        } else if (scrollNeeded) {
            if (record.CaretX == kUnset32) {
                ScrollToCaret(doc, doc.Flag(TModeFlag::SingleTypingUndo) ? 3 : 0);
            } else {
                TTextPos anchor = record.CaretAnchor;
                if (IsParPlaced(doc, anchor.Par)) {
                    LocatePos(doc, anchor);
                    const TTextPos caret = doc.Caret;
                    // ComputeCaretPixelPos works from doc.Caret, so the caret stands at the anchor
                    // for a moment to find that place in pixels.
                    doc.Caret = anchor;
                    ComputeCaretPixelPos(doc);
                    const TCaretState& s = DocCaretState(doc);
                    // An anchor at pixel 200 with a recorded distance of 30 pixels gives 230, and
                    // the rectangle then spans 180 to 280. The sums must be done before the caret
                    // is put back, because s refers to the live caret state that the second
                    // computation overwrites.
                    const int32_t x = s.X + TwipsToPixelsX(doc, record.CaretX);
                    const int32_t y = s.Y + TwipsToPixels(doc, record.CaretY == kUnset32 ? 0 : record.CaretY);
                    const int32_t margin = kScrollPointMargin;
                    const TRect point { x - margin, y - margin, x + margin, y + margin };
                    doc.Caret = caret;
                    ComputeCaretPixelPos(doc);
                    ScrollRectIntoView(doc, point, 0);
                }
                // Set even when the anchor is not laid out: the view then stays where it is, and
                // MoveCaret must not scroll it either.
                scrollNeeded = false;
            }
        }
    } else {
        ScrollToSelectedShapes(doc);
        scrollNeeded = false;
    }

    // Repaint: only the changed lines when that is enough.
    if (!doc.Flag(TModeFlag::CompositionUpdate)) {
        RequestSpotlightUpdate(doc);
        // Repainting only the changed lines works when the view has not scrolled, since otherwise
        // the lines around them have moved too, and when no spotlight is active.
        if (!IsRangeEmpty(record.RepaintRange) && scroll == doc.ScrollPos && !IsSpotlightActive(doc))
            RepaintRange(doc, record.RepaintRange);
        else
            RepaintView(doc);
    }

    // The repaint above was the last to read the record; cleared here, it does not carry its page,
    // range or scroll point into the next edit.
    record.Clear();
    doc.PopFlags(4);
    // MoveCaret could scroll the view again, so these flags hold it still when the scrolling is
    // already settled. They are pushed after the four flags are popped and are removed by their
    // own PopFlags(2).
    if (!scrollNeeded)
        doc.PushTwoFlagsSet(TModeFlag::NoScrollToCaret, TModeFlag::NoFurtherScroll);
    MoveCaret(doc, doc.Caret, 0);
    doc.SetFlag(TModeFlag::SpotlightRecentre, false);
    if (!scrollNeeded)
        doc.PopFlags(2);

    doc.SetFlag(TModeFlag::KeepTypingFormat, false);
    TEditState& state = EditState(doc);
    if (!doc.Flag(TModeFlag::FindSelectsHit))
        state.FindInSelection = 0;
    RequestBarRefresh();
    SetStateMarker(kMarkerSelectionChanged);
    doc.ForgetPanelItems();
    state.WordCountPosition = kNoLinePreference;
    // This flag and KeepSelectedShapes apply to a single update and are lowered here, so that the
    // next edit starts without them.
    doc.SetFlag(TModeFlag::KeepCaretAtSelection, false);
    doc.SetFlag(TModeFlag::KeepSelectedShapes, false);
    doc.SetFlag(TModeFlag::InactivePaneStale, true);
    doc.SetFlag(TModeFlag::PostEditUpdate, false);
}

} // namespace vel
