#include "document/layout/flow/BoxFlow.h"

#include "document/fields/DropCapSettings.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/boxes/PageState.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/flow/LineNumbering.h"
#include "document/layout/flow/LineQueries.h"
#include "document/layout/flow/NoteNumbers.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/sections/SectionLookup.h"
#include "document/layout/tables/TableLayout.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "document/sections/Section.h"
#include "document/tables/TableRow.h"

#include <algorithm>

namespace vel {

namespace {

int32_t Prop(const TPar& p, int prop)
{
    const int32_t v = p.Format.Get(prop);
    return v == kUnset32 ? 0 : v;
}

int32_t AutoValue(int32_t v)
{
    return v == kAutoSpace ? 280 : v;
}

bool InSameList(const TPar* a, const TPar* b)
{
    return a && b && Prop(*a, ppList) != 0 && Prop(*a, ppList) == Prop(*b, ppList);
}

// The story of the text a box holds (walking up past boxes of no story).
int BoxStory(const TBox& box)
{
    for (const TBox* b = &box; b; b = b->Parent)
        if (b->Story != kNoStory)
            return b->Story;
    return stMain;
}

// A paragraph holding only a section-break end mark.
bool IsLoneSectionMark(const TPar& par)
{
    return par.CharCount == 1 && par.GetChar(0) == scSectionBreak;
}

char16_t LastCharOfLine(const TLine& line)
{
    return line.CharCount > 0 && line.Par ? line.Par->GetChar(line.EndChar() - 1) : 0;
}

int SectionBreakKind(TDoc& doc, const TPar& par)
{
    const THandle h = par.GetSectionBreak();
    if (h == kNilHandle)
        return -1;
    const TSection* s = SectionOfHandle(TSectionHandle(h));
    (void)doc;
    return s ? s->SectionFormat.BreakKind : -1;
}

// The page states one FlowIntoBoxes call saved, in order.
class TLocalStates {
public:
    explicit TLocalStates(TPage* page)
        : page_(page)
    {
    }
    ~TLocalStates() { DropAll(); }
    TMemory* Save()
    {
        if (!page_)
            return nullptr;
        TMemory* s = SavePageState(*page_);
        states_.push_back(s);
        return s;
    }
    // Restores the page to the state and forgets it and every newer one.
    void RestoreTo(TMemory* s)
    {
        if (!page_ || !s)
            return;
        while (!states_.empty() && states_.back() != s) {
            DropPageState(*page_, states_.back());
            states_.pop_back();
        }
        if (states_.empty())
            return;
        RestorePageState(*page_);
        DropPageState(*page_, s);
        states_.pop_back();
    }
    void DropAll()
    {
        while (page_ && !states_.empty()) {
            DropPageState(*page_, states_.back());
            states_.pop_back();
        }
    }

private:
    TPage* page_;
    std::vector<TMemory*> states_;
};

// Floating shapes of the page that the text of the box flows around, in the box's content frame.
void CollectExclusions(TBox& box, TWrapContext& wrap, bool& any)
{
    TPage* page = box.Page();
    if (!page)
        return;
    const TPoint origin = OffsetToAncestorTwips(box, { 0, 0 }, page);
    const int32_t boxLeft = origin.x + box.Inset.left, boxTop = origin.y + box.Inset.top;
    for (const TPlacedShape& placed : page->Shapes) {
        TShape* shape = placed.Shape;
        if (!shape || shape->GetWrapKind(box.Doc->ViewMode != 0) == 3)
            continue;
        if (shape->AnchorPar && box.Doc->IsParInTable(shape->AnchorPar->GetIndex()))
            continue;
        TRect r = shape->GetWrapRect(shape->Rect, origin.x, origin.x + box.Width());
        if (r.bottom <= origin.y || r.right <= origin.x || r.left >= origin.x + box.Width())
            continue;
        wrap.Obstacles.push_back({ r.left - boxLeft, r.top - boxTop, r.right - boxLeft, r.bottom - boxTop });
        any = true;
    }
    for (TBox* child : box.Children)
        if (child->Flags & bfDropCap) {
            wrap.Obstacles.push_back({ child->Rect.left - box.Inset.left, child->Rect.top - box.Inset.top,
                child->Rect.right - box.Inset.left, child->Rect.bottom - box.Inset.top });
            any = true;
        }
}

// Paragraph spacing as the box flow applies it.
void ComputeSpacing(TDoc& doc, TBox& box, TPar& par, int32_t index, int32_t& before, int32_t& after)
{
    const int story = doc.StoryOfPar(index);
    const bool inTable = doc.IsParInTable(index);
    const bool print = doc.ViewMode == 0;
    const TCellBox* cell = GetCellBox(&box);
    const bool storyFirst = doc.FirstParOfStory(story) == index;
    const bool storyLast = doc.LastParOfStory(story) == index;
    const bool cellFirst = cell && cell->CellRange.Start.Par == index;
    const bool cellLast = cell && cell->CellRange.End.Par == index;
    const TPar* prev = !storyFirst ? doc.ParAt(index - 1) : nullptr;
    const TPar* next = !storyLast ? doc.ParAt(index + 1) : nullptr;
    const TPage* page = box.Page();
    const TLine* lastPlaced = page ? page->LastLine(StoryBit(uint8_t(BoxStory(box)))) : nullptr;

    before = Prop(par, ppSpaceBefore);
    bool fixed = false;
    if (before != 0 && !inTable && lastPlaced && lastPlaced->Par && lastPlaced->Par != &par
        && lastPlaced->Par->Format.Get(ppInTable) > 0) {
        before = AutoValue(before);
        fixed = true;
    }
    if (before != 0 && !fixed) {
        if (Prop(par, ppContextualSpacing) && prev && Prop(*prev, ppStyle) == Prop(par, ppStyle)
            && !storyFirst && !cellFirst)
            before = 0;
        else if (before == kAutoSpace)
            before = (box.LiveLineCount() == 0 || InSameList(prev, &par)) ? 0 : 280;
    }
    if (!fixed && before != 0) {
        if (!print) {
            if (prev && !storyFirst && !cellFirst)
                before = std::max(0, before - prev->SpaceAfter);
        } else if (box.LiveLineCount() > 0) {
            const TLine* last = box.LastLine();
            if (last && last->Par)
                before = std::max(0, before - last->Par->SpaceAfter);
        } else if (story == stMain && !inTable && IsAtPageTop(box)) {
            bool keep = index == doc.FirstParOfStory(stMain) || Prop(par, ppPageBreakBefore);
            if (!keep && prev && !prev->Lines.empty()) {
                const TLine& pl = *prev->Lines.back();
                const char16_t c = LastCharOfLine(pl);
                keep = c == scPageBreak || c == scColumnBreak || (pl.Flags & lfPageBreakAtEnd);
                const int kind = SectionBreakKind(doc, *prev);
                keep = keep || (kind >= 1 && kind <= 3);
            }
            if (!keep)
                before = 0;
        }
    }

    after = Prop(par, ppSpaceAfter);
    if (after != 0) {
        if (!inTable && next && doc.IsParInTable(index + 1))
            after = AutoValue(after);
        else if (Prop(par, ppContextualSpacing) && next && Prop(*next, ppStyle) == Prop(par, ppStyle)
            && !storyLast && !cellLast)
            after = 0;
        else if (after == kAutoSpace)
            after = (storyLast || cellLast || InSameList(next, &par)) ? 0 : 280;
    }
}

// Positions the floating shapes anchored in the line that the page does not hold yet; true when any
// was positioned (the page must then be filled again around them).
bool PositionShapesOfLine(TBox& box, TPage& page, const TLine& line)
{
    TDoc& doc = *box.Doc;
    bool any = false;
    for (const auto& owned : doc.Shapes) {
        TShape* shape = owned.get();
        if (!shape || shape->AnchorPar != line.Par || shape->GetWrapKind() == wkInline
            || page.HasShape(shape))
            continue;
        if (shape->AnchorOffset < line.FirstChar || shape->AnchorOffset >= line.EndChar())
            continue;
        if (shape->PageRect.IsEmpty())
            continue; // without a resolved position there is nothing to wrap around
        TRect r = shape->PageRect;
        const int32_t limit = page.Width();
        if (r.left < 0) {
            const int32_t d = std::min(-r.left, std::max(0, limit - r.right));
            r.left += d;
            r.right += d;
        } else if (r.right > limit) {
            const int32_t d = std::min(r.right - limit, r.left);
            r.left -= d;
            r.right -= d;
        }
        if (!box.IsInFooterArea() && !GetCellBox(&box)) {
            if (r.top < 0) {
                const int32_t d = std::min(-r.top, std::max(0, page.Height() - r.bottom));
                r.top += d;
                r.bottom += d;
            } else if (r.bottom > page.Height()) {
                const int32_t d = std::min(r.bottom - page.Height(), r.top);
                r.top -= d;
                r.bottom -= d;
            }
        }
        shape->Rect = r;
        shape->PlacedStory = uint8_t(BoxStory(box));
        page.Shapes.push_back({ shape, nullptr });
        any = true;
    }
    return any;
}

int32_t FirstLineAt(const TPar& par, int32_t offset)
{
    for (size_t i = 0; i < par.Lines.size(); ++i)
        if (par.Lines[i]->EndChar() > offset)
            return int32_t(i);
    return int32_t(par.Lines.size());
}

// Lays the line's footnotes out in the column's footnote area; false when they could not be placed.
bool PlaceFootnotesOfLine(TBox& lineBox, TLine& line, bool atTop, bool& pending)
{
    TPage* page = lineBox.Page();
    TDoc& doc = *lineBox.Doc;
    pending = false;
    if (!page)
        return true;
    CollectNoteRanges(line, 0, page->PendingFootnotes);
    TBox* area = GetPageArea(&lineBox, stFootnotes);
    if (!area)
        return true;
    if (area->IsEmptyTree() && area->Inset.top == 0) {
        int32_t granted = 0;
        if (!area->Parent || !GrowChild(*area->Parent, *area, 270, false, granted)) {
            pending = true;
            return atTop;
        }
        area->Inset.top = 270;
    }
    bool placedAll = true;
    while (HasNoteRanges(page->PendingFootnotes)) {
        TTextRange r = page->PendingFootnotes.GetRange(0);
        const uint8_t res = RelayoutRange(*area, r);
        if (res & frNothing) {
            placedAll = false;
            break;
        }
        if (res & frFinished)
            DropFirstNoteRange(page->PendingFootnotes);
        else {
            page->PendingFootnotes.GetRange(0) = r;
            placedAll = false;
            break;
        }
    }
    pending = !placedAll;
    if (line.FootnoteRef)
        page->NextFootnoteNumber = line.FootnoteRef->NoteNumber + 1;
    (void)doc;
    return placedAll || atTop || area->LiveLineCount() > 0 || !area->IsEmptyTree();
}

} // namespace

// --- Restore points ---

TRelayoutContext::TRelayoutContext(TBox& box)
    : Page(box.Page())
    , Doc(box.Doc)
{
}

TRelayoutContext::~TRelayoutContext()
{
    while (!points_.empty()) {
        if (Page)
            DropPageState(*Page, points_.back().State);
        points_.pop_back();
    }
}

void TRelayoutContext::PushRestorePoint(uint8_t tag, uint8_t flags)
{
    points_.push_back({ Page ? SavePageState(*Page) : nullptr, tag, flags });
}

bool TRelayoutContext::HasRestorePoint(uint8_t tag) const
{
    return std::any_of(points_.begin(), points_.end(), [&](const TPoint& p) { return p.Tag == tag; });
}

uint8_t TRelayoutContext::RollBackTo(uint8_t tag)
{
    if (!HasRestorePoint(tag))
        return 0;
    const bool restoring = ShapeRestart && Page;
    if (restoring)
        Page->Flags |= bfRestoring;
    uint8_t flags = 0;
    while (!points_.empty()) {
        const TPoint p = points_.back();
        if (Page && p.State) {
            // The page state of this point must be on top to be restored.
            RestorePageState(*Page);
            DropPageState(*Page, p.State);
        }
        points_.pop_back();
        if (p.Tag == tag) {
            flags = p.Flags;
            break;
        }
    }
    if (restoring)
        Page->Flags &= ~uint32_t(bfRestoring);
    if (tag == rpKeepChain)
        chainOpen_ = false;
    return flags;
}

void TRelayoutContext::DropRestorePoint(uint8_t tag)
{
    for (size_t i = points_.size(); i-- > 0;)
        if (points_[i].Tag == tag) {
            if (Page && points_[i].State)
                DropPageState(*Page, points_[i].State);
            points_.erase(points_.begin() + std::ptrdiff_t(i));
            break;
        }
    if (tag == rpKeepChain)
        chainOpen_ = false;
}

void TRelayoutContext::StartKeepChain(TBox& box, const TTextRange& range, const TTableBox* tableBox)
{
    if (chainOpen_ || range.Start.Offset != 0 || !Doc)
        return;
    const int story = BoxStory(box);
    if (story > stEndnotes)
        return;
    TDoc& doc = *Doc;
    const int32_t p = range.Start.Par;
    if (!KeepsWithNext(doc, p, tableBox))
        return;
    PushRestorePoint(rpKeepChain);
    chainOpen_ = true;
    chainFirst_ = p;
    chainAtTop_ = IsAtPageTop(box)
        || (story == stMain && p > 0 && doc.StoryOfPar(p - 1) == stMain
            && KeepsWithNext(doc, p - 1, nullptr));
    // The chain's last paragraph: follow paragraphs that keep with the next; in a table, rows do (a
    // heading row keeps with the row after it, not with the whole table, so a long table still starts
    // on the page where it stands).
    int32_t last = p;
    const int32_t storyEnd = doc.LastParOfStory(story);
    while (last < storyEnd) {
        if (doc.IsParInTable(last))
            last = doc.LastParOfRow(last);
        if (!KeepsWithNext(doc, last, nullptr) || last + 1 > storyEnd)
            break;
        ++last;
    }
    chainLast_ = last;
}

void TRelayoutContext::DropChain()
{
    if (chainOpen_)
        DropRestorePoint(rpKeepChain);
}

void TRelayoutContext::RollBackChain()
{
    if (chainOpen_)
        RollBackTo(rpKeepChain);
}

// --- Queries ---

bool KeepsWithNext(TDoc& doc, int32_t index, const TTableBox* filling)
{
    const TPar* par = doc.ParAt(index);
    if (!par)
        return false;
    if (!doc.IsParInTable(index)) {
        if (!Prop(*par, ppKeepWithNext))
            return false;
        if (par->GetSectionBreak() != kNilHandle)
            return false;
        const TParText text(*par);
        for (int32_t i = 0; i < par->CharCount; ++i)
            if (text[size_t(i)] == scColumnBreak || text[size_t(i)] == scPageBreak)
                return false;
        return true;
    }
    if (doc.ViewMode != 0 && filling && (filling->Flags & bfTableStart))
        return true;
    const TTableRow* row = doc.GetRowOfPar(index);
    if (row && row->Format.HeaderRow)
        return true;
    const int32_t first = doc.FirstParOfRow(index), last = doc.LastParOfRow(index);
    for (int32_t i = first; i <= last; ++i)
        if (const TPar* p = doc.ParAt(i); p && Prop(*p, ppKeepWithNext))
            return true;
    return false;
}

bool IsAtPageTop(const TBox& box)
{
    if (!box.IsEmptyTree())
        return false;
    const TBox* b = &box;
    for (; b && !(b->Flags & bfColumn) && b->Parent; b = b->Parent) {
        if (b->Flags & bfCell) {
            for (const TBox* sibling : b->Parent->Children)
                if ((sibling->Flags & bfCell) && sibling->Rect.top < b->Rect.top)
                    return false;
            continue;
        }
        if (b->Parent->Children.empty() || b->Parent->Children.front() != b)
            return false;
    }
    if (b && (b->Flags & bfColumn) && b->Parent && b->Parent->Parent) {
        const TBox* band = b->Parent;
        for (const TBox* c : band->Parent->Children) {
            if (c == band)
                break;
            if ((c->Flags & bfBand) && !c->IsEmptyTree())
                return false;
        }
    }
    return true;
}

bool IsAtPageBottom(const TBox& box)
{
    auto last = [](const TBox* b) {
        return b->Parent && !b->Parent->Children.empty() && b->Parent->Children.back() == b;
    };
    const TBox* area = box.Parent;
    if (!area || !last(&box))
        return false;
    const TBox* column = area->Parent;
    if (!column || !last(area) || !(column->Flags & bfColumn))
        return false;
    const TBox* band = column->Parent;
    if (!band || !last(column))
        return false;
    const TBox* page = band->Parent;
    if (!page)
        return false;
    const auto& kids = page->Children;
    if (kids.back() == band)
        return true;
    return kids.size() >= 2 && kids[kids.size() - 2] == band && (kids.back()->Flags & bfFooter);
}

bool LinesWithinRange(const TBox& box, TStorySet stories, const TTextRange& range)
{
    for (const TLine* line : box.CollectLines(stories)) {
        const int32_t p = line->Par ? line->Par->GetIndex() : -1;
        if (p < range.Start.Par || p > range.End.Par)
            return false;
    }
    return true;
}

TBox* AppendLineBox(TBox& box)
{
    TBox* lb = AllocBox(&box, bkPlain);
    lb->Flags = bfLineBox;
    lb->Story = box.Story;
    lb->Rect.right = box.Width();
    lb->Inset.left = box.Inset.left;
    lb->Inset.right = box.Inset.right;
    const int32_t top = box.Children.empty() ? box.Inset.top : box.Children.back()->Rect.bottom;
    lb->Rect.top = lb->Rect.bottom = top;
    box.AddChild(lb);
    return lb;
}

// --- Growing ---

bool GrowChild(TBox& parent, TBox& child, int32_t amount, bool force, int32_t& granted)
{
    granted = 0;
    if (amount <= 0)
        return true;
    if (child.Doc && child.Doc->Flag(TModeFlag::ForcedGrowth))
        force = true;
    int32_t grant = amount;
    if (child.MaxHeight != kUnlimitedHeight && int64_t(child.Height()) + amount > child.MaxHeight) {
        if (!force)
            return false;
        grant = child.MaxHeight - child.Height();
        if (grant < 1)
            return false;
    }
    int32_t content = 0;
    if (parent.Flags & bfTable) {
        content = child.Rect.bottom;
        if (child.Kind == bkCell && !(child.Flags & (bfRowEnd | bfMergedPiece))) {
            const TCellBox& cell = static_cast<const TCellBox&>(child);
            if (cell.CellRecord)
                content += cell.CellRecord->Borders[bsBottom].EdgeWidth / 2;
        }
    } else if ((parent.Flags & (bfColumn | bfArea)) || !parent.Parent) {
        for (const TBox* c : parent.Children)
            content += c->Height();
    } else
        content = child.Height();
    int32_t need = content + grant + parent.Inset.top + parent.Inset.bottom - parent.Height();
    if ((parent.Flags & bfCell) && parent.Kind == bkCell) {
        const TCellBox& cell = static_cast<const TCellBox&>(parent);
        const int32_t rowHeight = cell.Row ? cell.Row->Format.Height : 0;
        const bool empty = parent.IsEmptyTree();
        if (rowHeight > 0 && empty)
            need = std::max(need, rowHeight - parent.Height());
        else if (rowHeight < 0)
            need = empty ? -rowHeight - parent.Height() : std::min(need, 0);
    }
    if (need > 0) {
        int32_t got = 0;
        const bool ok = parent.Parent && GrowChild(*parent.Parent, parent, need, force, got);
        if (!ok) {
            if (!force)
                return false;
            got = 0;
        }
        grant -= need - got;
    }
    grant = std::max(grant, 0);
    child.Rect.bottom += grant;
    granted = grant;
    return force || grant == amount;
}

// --- Flowing lines ---

uint8_t FlowIntoBoxes(TBox& box, TTextRange& range)
{
    TDoc& doc = *box.Doc;
    const int32_t index = range.Start.Par;
    TPar* par = doc.ParAt(index);
    if (!par)
        return frNothing;
    TPage* page = box.Page();
    const bool print = doc.ViewMode == 0;
    const int story = BoxStory(box);
    const bool inTable = doc.IsParInTable(index);
    const bool balancing = doc.Flag(TModeFlag::BalancingColumns);
    const bool atTop = IsAtPageTop(box);
    const bool headers = story == stHeadersFooters;
    const bool lenient = headers || (box.Flags & (bfMergedPiece | bfRowEnd));
    const int32_t width = TextWidthForPar(box, *par);
    TLocalStates states(page);

    // Exclusions.
    TWrapContext wrap;
    bool wraps = false;
    if (page && !page->Shapes.empty() && (story == stMain || headers))
        CollectExclusions(box, wrap, wraps);
    if (wraps)
        wrap.Y = box.FillY;

    // Page break before.
    if (print && story == stMain && Prop(*par, ppPageBreakBefore) && index > doc.FirstParOfStory(stMain)
        && range.Start.Offset == 0 && page && page->FirstLine(StoryBit(stMain))
        && !IsParCollapsed(doc, index - 1)) {
        const TCellBox* cell = GetCellBox(&box);
        if (!(cell && box.LiveLineCount() == 0))
            return frNothing | frPageBreak;
    }

    int32_t right = Prop(*par, ppRightIndent);
    if (right < 0 && !print)
        right = 0;
    const int32_t rightLimit = width - right;

    bool reformat = !(par->Flags & pfFormatted) || wraps;
    if (range.Start.Offset == 0) {
        int32_t before = 0, after = 0;
        ComputeSpacing(doc, box, *par, index, before, after);
        if (before != par->SpaceBefore || after != par->SpaceAfter) {
            par->SpaceBefore = int16_t(before);
            par->SpaceAfter = int16_t(after);
            reformat = true;
        }
        if (par->Flags & pfHasDropCap)
            reformat = true;
    }
    // Lines before the range start may be placed on an earlier page: they are never formatted again
    // here.
    const int32_t startLine = range.Start.Offset > 0 && (par->Flags & pfFormatted)
        ? std::min(FirstLineAt(*par, range.Start.Offset), int32_t(par->Lines.size()))
        : 0;
    // Note references take their numbers from the page's counters in document order; a number that
    // changes its text changes the line, so the paragraph is formatted again from there.
    const bool noteStory = story == stFootnotes || story == stEndnotes;
    auto renumbered = [&]() {
        if (!page || noteStory || !DocHasNotes(doc))
            return false;
        int32_t nextFootnote = page->NextFootnoteNumber, nextEndnote = page->NextEndnoteNumber;
        return RenumberNoteReferences(doc, *par, startLine, nextFootnote, nextEndnote);
    };
    if (reformat) {
        if (noteStory)
            SyncNoteMarkTexts(doc, *par);
        FormatPar(*par, startLine, rightLimit, wraps ? &wrap : nullptr);
        if (renumbered())
            FormatPar(*par, startLine, rightLimit, wraps ? &wrap : nullptr);
        par->Flags |= pfFormatted;
    } else if ((noteStory && SyncNoteMarkTexts(doc, *par)) || renumbered()) {
        FormatPar(*par, startLine, rightLimit, wraps ? &wrap : nullptr);
    } else {
        for (size_t i = size_t(startLine); i < par->Lines.size(); ++i) {
            TLine& l = *par->Lines[i];
            if (l.RightLimit != rightLimit || (l.Flags & (lfWrapPiece | lfPageSizedObject))) {
                FormatPar(*par, int32_t(i), rightLimit);
                break;
            }
            l.Flags &= ~uint32_t(lfOwnTop);
        }
    }

    // A drop cap: its line goes into a box of its own beside the text, and the rest of the paragraph
    // is formatted around that box.
    int32_t dropCapBottom = -1;
    if (range.Start.Offset == 0 && !par->Lines.empty() && (par->Lines.front()->Flags & lfDropCap)) {
        TLine& cap = *par->Lines.front();
        const int32_t height = std::max(cap.Height, 1);
        const int32_t need = box.FillY + height;
        const int32_t available = box.Height() - box.Inset.top - box.Inset.bottom;
        if (need > available) {
            const bool force = !balancing && ((atTop && box.LiveLineCount() == 0) || headers);
            int32_t granted = 0;
            if (!box.Parent || !GrowChild(*box.Parent, box, need - available, force, granted))
                return frNothing;
        }
        const int32_t indent = Prop(*par, ppLeftIndent);
        const int32_t letter = LayoutUnitsToTwips(cap.EndX() - (cap.Positions.empty() ? 0 : cap.Pos(0)));
        const TField* mark = DropCapOfPar(doc, index);
        const auto* settings = mark ? dynamic_cast<const TDropCapSettings*>(mark->OwnedData.get()) : nullptr;
        // The text keeps the drop cap's distance from the letters; a drop cap in the margin ends that
        // distance left of the text.
        const int32_t distance = settings ? std::max(0, settings->Distance()) : 0;
        const bool inMargin = settings && settings->Type() == 2;
        TBox* dc = AllocBox(&box, bkPlain);
        dc->Flags = bfLineBox | bfDropCap;
        dc->Story = stMain;
        dc->Inset.left = 280;
        const int32_t width = letter + distance + 280;
        int32_t left = box.Inset.left - 280 + (inMargin ? indent - (letter + distance) : indent);
        left = std::clamp(left, 0, std::max(0, box.Width() - width));
        dc->Rect = { left, box.Inset.top + box.FillY, left + width, box.Inset.top + box.FillY + height };
        box.AddChild(dc);
        dc->AddLine(&cap);
        cap.Top = 0;
        cap.LineNumber = 0;
        dc->FillY = height;
        wrap.Obstacles.push_back({ dc->Rect.left - box.Inset.left, box.FillY, dc->Rect.right - box.Inset.left,
            box.FillY + height });
        wrap.Y = box.FillY;
        FormatPar(*par, 1, rightLimit, &wrap);
        par->Flags |= pfFormatted;
        dropCapBottom = box.FillY + height;
    }

    const int32_t lineCount = int32_t(par->Lines.size());
    const int32_t firstLine = std::max(FirstLineAt(*par, range.Start.Offset), dropCapBottom >= 0 ? 1 : 0);
    const bool paraEnd = ComparePositions(range.End, TTextPos { index, par->CharCount, 0, 0 }) >= 0;
    uint8_t result = 0;
    int32_t placed = 0;
    int32_t lastPlaced = firstLine - 1;
    bool noRoom = false, stopped = false;
    TMemory* orphanState = nullptr;
    TMemory* widowState = nullptr;
    const bool numbering = print && story == stMain && !inTable && !Prop(*par, ppNoLineNumbers)
        && SectionNumbersLines(SectionOfPar(doc, index));
    const bool widowCtl = Prop(*par, ppWidowControl) != 0;
    const bool keepTogether = Prop(*par, ppKeepTogether) != 0;

    for (int32_t li = firstLine; li < lineCount && !stopped; ++li) {
        TLine& line = *par->Lines[size_t(li)];
        if (range.End.Par == index && range.End.Offset < par->CharCount && line.FirstChar >= range.End.Offset)
            break;
        if (page && story == stMain && (par->Flags & pfHasShapeAnchors)
            && PositionShapesOfLine(box, *page, line)) {
            result |= frRestart;
            stopped = true;
            break;
        }
        if (print && story <= stEndnotes && lineCount > 1 && page) {
            if (li == 0 && !atTop && (widowCtl || keepTogether))
                orphanState = states.Save();
            if (li == lineCount - 2 && widowCtl && !keepTogether && li >= 2 && placed > 0 && paraEnd)
                widowState = states.Save();
        }
        if (print && (line.Flags & lfPageSizedObject) && IsBlankBodyLine(line, box)
            && box.LiveLineCount() > 0) {
            result |= frPageBreak;
            stopped = true;
            break;
        }
        const char16_t lastChar = LastCharOfLine(line);
        const bool loneBreak = line.CharCount == 1
            && (lastChar == scColumnBreak || lastChar == scPageBreak
                || (lastChar == scSectionBreak && SectionBreakKind(doc, *par) >= 1));
        const bool markBeside = print && IsLoneSectionMark(*par) && box.LiveLineCount() > 0;
        // Pieces of one row beside floating objects share the row's top.
        const TLine* prevPiece = li > firstLine ? par->Lines[size_t(li - 1)] : nullptr;
        const bool samePieceRow = prevPiece && prevPiece->Box == &box && prevPiece->Row == line.Row;
        const int32_t top = (line.Flags & lfOwnTop) ? line.Top : samePieceRow ? prevPiece->Top : box.FillY;
        const int32_t need = markBeside ? 0 : top + line.Height;
        const int32_t available = box.Height() - box.Inset.top - box.Inset.bottom;
        if (need > available) {
            const bool force = !balancing && ((atTop && box.LiveLineCount() == 0) || loneBreak || headers);
            int32_t granted = 0;
            const bool ok = box.Parent && GrowChild(*box.Parent, box, need - available, force, granted);
            if (!ok && !(lenient || (loneBreak && !balancing))) {
                bool keep = false;
                if (print && story == stMain && !inTable && li == lineCount - 1 && par->SpaceAfter > 0
                    && !balancing && IsAtPageBottom(box)) {
                    const int32_t without
                        = need - par->SpaceAfter - (box.Height() - box.Inset.top - box.Inset.bottom);
                    keep = without <= 0
                        || (box.Parent && GrowChild(*box.Parent, box, without, false, granted));
                }
                if (!keep) {
                    noRoom = true;
                    break;
                }
            }
        }
        // A line with footnote references can be taken back when its notes do not fit.
        TMemory* beforeNotes = line.FootnoteRef && page && print ? states.Save() : nullptr;
        // Placing.
        box.AddLine(&line);
        line.Flags |= lfNew;
        if (markBeside) {
            TLine* prev = nullptr;
            for (size_t k = box.Lines.size() - 1; k-- > 0 && !prev;)
                prev = box.Lines[k];
            if (prev) {
                prev->Flags |= lfBeforeSectionMark;
                line.Flags |= lfSectionMarkBeside;
                line.Top = prev->Top;
                line.Flags &= ~uint32_t(lfZoomWidthsValid);
            }
        } else {
            line.Top = top;
            box.FillY = std::max(samePieceRow ? box.FillY : 0, top + line.Height);
        }
        NumberPlacedLine(doc, line,
            numbering && !markBeside && !((line.Flags & lfWrapPiece) && !(line.Flags & lfFirstPiece)));
        ++placed;
        lastPlaced = li;
        // Notes.
        if (line.FootnoteRef && page) {
            if (print) {
                bool pending = false;
                const bool ok = PlaceFootnotesOfLine(box, line, atTop && placed == 1, pending);
                if (!ok) {
                    states.RestoreTo(beforeNotes);
                    --placed;
                    lastPlaced = li - 1;
                    noRoom = true;
                    break;
                }
                if (pending) {
                    stopped = true;
                    result |= frPartial;
                }
            } else
                page->NextFootnoteNumber = line.FootnoteRef->NoteNumber + 1;
        }
        if (line.EndnoteRef && page)
            page->NextEndnoteNumber = line.EndnoteRef->NoteNumber + 1;
        // Breaks.
        if (print && ((line.Flags & lfPageBreakAtEnd) || lastChar == scPageBreak)) {
            result |= frPageBreak;
            stopped = true;
        } else if (print && lastChar == scColumnBreak) {
            result |= frColumnBreak;
            stopped = true;
        } else if (lastChar == scSectionBreak && line.EndChar() >= par->CharCount) {
            result |= frSectionBreak;
            stopped = true;
        } else if (print && (line.Flags & lfPageSizedObject) && IsBlankBodyLine(line, box)) {
            result |= frPageBreak;
            stopped = true;
        }
    }

    // Widows and orphans.
    if (noRoom) {
        if (widowState && lastPlaced < lineCount - 1) {
            states.RestoreTo(widowState);
            lastPlaced = lineCount - 3;
            placed = std::max(0, lastPlaced - firstLine + 1);
        } else if (orphanState && (lastPlaced <= 0 || (keepTogether && lastPlaced < lineCount - 1))) {
            states.RestoreTo(orphanState);
            lastPlaced = firstLine - 1;
            placed = 0;
        }
    }
    states.DropAll();
    // Text shorter than its drop cap still leaves the drop cap's room below it.
    if (dropCapBottom >= 0 && lastPlaced >= lineCount - 1)
        box.FillY = std::max(box.FillY, dropCapBottom);
    if (dropCapBottom >= 0 && lastPlaced < firstLine && lineCount > 1) {
        // Nothing beside the drop cap fitted: take the drop cap back too.
        for (size_t i = box.Children.size(); i-- > 0;)
            if (box.Children[i]->Flags & bfDropCap) {
                RemoveAndRelease(box.Children[i]);
                break;
            }
        return uint8_t(frNothing | (result & ~frPartial));
    }

    if (placed == 0 && lastPlaced < firstLine && dropCapBottom < 0)
        return uint8_t(frNothing | (result & ~frPartial));
    int32_t lastWanted = lineCount - 1;
    if (range.End.Par == index && range.End.Offset < par->CharCount)
        lastWanted = std::max(firstLine, FirstLineAt(*par, std::max(range.End.Offset - 1, 0)));
    const bool all = lastPlaced >= lastWanted;
    if (all)
        range.Start.Offset
            = lastWanted == lineCount - 1 ? par->CharCount : par->Lines[size_t(lastWanted)]->EndChar();
    else
        range.Start.Offset = par->Lines[size_t(lastPlaced + 1)]->FirstChar;
    if (all && !(result & frPartial))
        result |= frFinished;
    else
        result |= frPartial;
    return result;
}

// --- Relayout of a range ---

namespace {

// Moves the range past the hidden run after paragraph `p`, when a collapsed heading hides the next
// paragraph; true when the run leaves the section (a hidden section break, or the first shown
// paragraph lies in another section).
bool SkipHiddenRun(TDoc& doc, int32_t p, TTextRange& range)
{
    const int32_t end = CollapsedBlockEnd(doc, p + 1);
    if (end < 0)
        return false;
    bool crossed = false;
    for (int32_t q = p + 1; q <= end && !crossed; ++q)
        if (const TPar* hidden = doc.ParAt(q); hidden && hidden->GetSectionBreak() != kNilHandle)
            crossed = true;
    const int32_t next = end + 1;
    if (next > range.End.Par || doc.StoryOfPar(next) != stMain)
        range.Start = range.End;
    else {
        range.Start = TTextPos { next, 0, 0, 0 };
        crossed = crossed || SectionOfPar(doc, next) != SectionOfPar(doc, p);
    }
    return crossed;
}

} // namespace

uint8_t RelayoutRange(TBox& box, TTextRange& range)
{
    TDoc& doc = *box.Doc;
    TRelayoutContext ctx(box);
    uint8_t result = 0;
    bool placedAny = false, finished = false, restart = false;
    const bool isCell = (box.Flags & bfCell) != 0;
    while (ComparePositions(range.Start, range.End) < 0) {
        const int32_t p = range.Start.Par;
        TPar* par = doc.ParAt(p);
        if (!par)
            break;
        if (range.Start.Offset >= par->CharCount) {
            range.Start = TTextPos { p + 1, 0, 0, 0 };
            continue;
        }
        if (!isCell && doc.IsParInTable(p)) {
            bool completed = false;
            const uint8_t r = LayoutTable(ctx, box, range, completed);
            result |= r & kBreakResults;
            if (r & frRestart) {
                restart = true;
                break;
            }
            if (r & (frPartial | frFinished))
                placedAny = true;
            if (r & frFinished)
                finished = true;
            if (!completed || finished || (r & frNothing))
                break;
            continue;
        }
        if (!isCell)
            ctx.StartKeepChain(box, range);
        TBox* lineBox = nullptr;
        bool pushed = false;
        if (!box.Children.empty() && (box.Children.back()->Flags & bfLineBox))
            lineBox = box.Children.back();
        else {
            ctx.PushRestorePoint(rpParagraph, result);
            pushed = true;
            lineBox = AppendLineBox(box);
        }
        TTextRange sub;
        sub.Start = range.Start;
        sub.End = range.End.Par == p ? range.End : TTextPos { p, par->CharCount, 0, 0 };
        CacheParText(*par);
        const uint8_t r = FlowIntoBoxes(*lineBox, sub);
        ClearParTextCache();
        result |= r & kBreakResults;
        if (r & frRestart) {
            restart = true;
            break;
        }
        if (r & frNothing) {
            if (pushed)
                ctx.RollBackTo(rpParagraph);
            if (ctx.ChainOpen()) {
                if (ctx.ChainAtPageTop() || (r & frPageBreak))
                    ctx.DropChain();
                else {
                    ctx.RollBackChain();
                    range.Start = TTextPos { ctx.ChainFirstPar(), 0, 0, 0 };
                }
            }
            if (r & frRestart)
                restart = true;
            break;
        }
        if (pushed)
            ctx.DropRestorePoint(rpParagraph);
        placedAny = true;
        range.Start = sub.Start;
        if (range.Start.Offset >= par->CharCount && p + 1 <= range.End.Par)
            range.Start = TTextPos { p + 1, 0, 0, 0 };
        // The paragraphs a collapsed heading hides are passed over; leaving a section on the way
        // ends the flow as a section break would.
        if (!isCell && range.Start.Par == p + 1 && range.Start.Offset == 0 && BoxStory(box) == stMain
            && SkipHiddenRun(doc, p, range)) {
            result |= frSectionBreak;
            if (ComparePositions(range.Start, range.End) >= 0)
                finished = true;
            ctx.DropChain();
            break;
        }
        // The chain holds once the paragraph after its last one has lines on the page.
        if (ctx.ChainOpen() && p > ctx.ChainLastPar())
            ctx.DropChain();
        if (r & frPartial) {
            if (ctx.ChainOpen()) {
                if (ctx.ChainAtPageTop())
                    ctx.DropChain();
                else {
                    ctx.RollBackChain();
                    range.Start = TTextPos { ctx.ChainFirstPar(), 0, 0, 0 };
                    placedAny = !box.IsEmptyTree();
                }
            }
            break;
        }
        if (ComparePositions(range.Start, range.End) >= 0) {
            finished = true;
            break;
        }
        if (r & kBreakResults) {
            ctx.DropChain();
            break;
        }
    }
    ctx.DropChain();
    if (restart)
        return uint8_t(frRestart | frNothing | (result & kBreakResults));
    if (finished || ComparePositions(range.Start, range.End) >= 0)
        result |= frFinished;
    else if (placedAny)
        result |= frPartial;
    if (!(result & (frFinished | frPartial)))
        result |= frNothing;
    return result;
}

} // namespace vel
