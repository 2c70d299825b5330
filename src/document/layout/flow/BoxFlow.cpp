#include "document/layout/flow/BoxFlow.h"

#include "document/fields/DropCapSettings.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/boxes/PageState.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/flow/LineNumbering.h"
#include "document/layout/flow/LineQueries.h"
#include "document/layout/flow/NoteNumbers.h"
#include "document/layout/flow/ParSpacing.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/tables/TableLayout.h"
#include "document/model/ParContent.h"
#include "document/model/ParTextCache.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "document/tables/TableRow.h"

#include <algorithm>

namespace vel {

namespace {

int32_t Prop(const TPar& p, int prop)
{
    const int32_t v = p.Format.Get(prop);
    return v == kUnset32 ? 0 : v;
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

int SectionBreakKind(const TPar& par)
{
    const THandle h = par.GetSectionBreak();
    if (h == kNilHandle)
        return -1;
    const TSection* s = SectionOfHandle(TSectionHandle(h));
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

// The page's floating shapes and the drop caps of the box: what the text of the box flows around.
void CollectExclusions(TBox& box, TWrapContext& wrap, bool& any)
{
    CollectShapeExclusions(box, wrap, any);
    for (TBox* child : box.Children)
        if (child->Flags & bfDropCap) {
            wrap.Obstacles.push_back({ child->Rect.left - box.Inset.left, child->Rect.top - box.Inset.top,
                child->Rect.right - box.Inset.left, child->Rect.bottom - box.Inset.top });
            any = true;
        }
}

// Paragraph spacing as the box flow applies it: the rules of ParSpacing with the paragraph's place
// in this box, and in print the page top and the last line placed before it.
void ComputeSpacing(TDoc& doc, TBox& box, TPar& par, int32_t index, int32_t& before, int32_t& after)
{
    const int story = doc.StoryOfPar(index);
    const bool inTable = doc.IsParInTable(index);
    const bool print = doc.ViewMode == TViewMode::PrintLayout;
    const TCellBox* cell = GetCellBox(&box);
    TSpacingPlace place;
    place.StoryFirst = doc.FirstParOfStory(story) == index;
    place.StoryLast = doc.LastParOfStory(story) == index;
    place.CellFirst = cell && cell->CellRange.Start.Par == index;
    place.CellLast = cell && cell->CellRange.End.Par == index;
    const TPar* prev = !place.StoryFirst ? doc.ParAt(index - 1) : nullptr;
    const TPage* page = box.Page();
    const TLine* lastPlaced = page ? page->LastLine(StoryBit(uint8_t(BoxStory(box)))) : nullptr;
    const bool afterTable = !inTable && lastPlaced && lastPlaced->Par && lastPlaced->Par != &par
        && lastPlaced->Par->Format.Get(ppInTable) > 0;

    bool fixed = false;
    before = FlowSpaceBefore(par, prev, place, afterTable, box.LiveLineCount() == 0, fixed);
    if (!fixed && before != 0) {
        if (!print) {
            if (prev && !place.StoryFirst && !place.CellFirst)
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
                const int kind = SectionBreakKind(*prev);
                keep = keep || (kind >= 1 && kind <= 3);
            }
            if (!keep)
                before = 0;
        }
    }
    after = FlowSpaceAfter(doc, par, index, place);
}

// The first line ending after `offset` (the line count when none does). Lines follow the text in order,
// so their ends never go down: a binary search, as a paragraph of many pages asks once per page.
int32_t FirstLineAt(const TPar& par, int32_t offset)
{
    const auto it = std::partition_point(par.Lines.begin(), par.Lines.end(),
        [offset](const TLine* line) { return line->EndChar() <= offset; });
    return int32_t(it - par.Lines.begin());
}

// Lays the line's footnotes out in the column's footnote area; false when they could not be placed.
bool PlaceFootnotesOfLine(TBox& lineBox, TLine& line, bool atTop, bool& pending)
{
    TPage* page = lineBox.Page();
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
    if (doc.ViewMode != TViewMode::PrintLayout && filling && (filling->Flags & bfTableStart))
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
                content += cell.CellRecord->EdgeWidth[bsBottom] / 2;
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

namespace {

// One FlowIntoBoxes call: the paragraph at the range's start flowed line by line into one line box.
// The members hold what the steps share; Run reads as the order of the steps.
// Lines [From, Count) of a paragraph found to fit the right limit with nothing to format again.
struct TCheckedLines {
    const TPar* Par = nullptr;
    TLine* const* Lines = nullptr;
    size_t Count = 0;
    size_t From = 0;
    int32_t RightLimit = 0;
};

class TLineFlow {
public:
    TLineFlow(TBox& box, TTextRange& range, TPar& par);
    uint8_t Run();

private:
    void CollectWrapContext();
    void GrowCellForShapes();
    bool BreaksPageBefore() const;
    void FormatForFlow();
    bool RenumberedNotes();
    bool PlaceDropCap();
    void PrepareLines();
    bool PlaceLine(int32_t li);
    bool LineFits(int32_t li, int32_t need, bool loneBreak);
    void PutLine(TLine& line, int32_t li, int32_t top, bool samePieceRow, bool markBeside);
    bool PlaceFootnotes(TLine& line, int32_t li, TMemory* beforeNotes);
    void NoteBreakAfter(const TLine& line, char16_t lastChar);
    void KeepWidowsAndOrphans();
    uint8_t Finish();

    TBox& box_;
    TTextRange& range_;
    TPar& par_;
    TDoc& doc_;
    const int32_t index_;
    TPage* const page_;
    const bool print_;
    const int story_;
    const bool inTable_;
    const bool balancing_;
    const bool atTop_;
    const bool headers_;
    const bool lenient_;
    const bool noteStory_;
    const int32_t width_;
    TLocalStates states_;
    TWrapContext wrap_;
    bool wraps_ = false;
    int32_t rightLimit_ = 0;
    int32_t startLine_ = 0;
    int32_t dropCapBottom_ = -1;
    int32_t lineCount_ = 0;
    int32_t firstLine_ = 0;
    bool paraEnd_ = false;
    bool numbering_ = false;
    bool widowControl_ = false;
    bool keepTogether_ = false;
    uint8_t result_ = 0;
    int32_t placed_ = 0;
    int32_t lastPlaced_ = -1;
    bool noRoom_ = false;
    bool stopped_ = false;
    TMemory* orphanState_ = nullptr;
    TMemory* widowState_ = nullptr;
};

TLineFlow::TLineFlow(TBox& box, TTextRange& range, TPar& par)
    : box_(box)
    , range_(range)
    , par_(par)
    , doc_(*box.Doc)
    , index_(range.Start.Par)
    , page_(box.Page())
    , print_(doc_.ViewMode == TViewMode::PrintLayout)
    , story_(BoxStory(box))
    , inTable_(doc_.IsParInTable(index_))
    , balancing_(doc_.Flag(TModeFlag::BalancingColumns))
    , atTop_(IsAtPageTop(box))
    , headers_(story_ == stHeadersFooters)
    , lenient_(headers_ || (box.Flags & (bfMergedPiece | bfRowEnd)))
    , noteStory_(story_ == stFootnotes || story_ == stEndnotes)
    , width_(TextWidthForPar(box, par))
    , states_(page_)
{
}

uint8_t TLineFlow::Run()
{
    CollectWrapContext();
    GrowCellForShapes();
    if (BreaksPageBefore())
        return frNothing | frPageBreak;
    FormatForFlow();
    if (!PlaceDropCap())
        return frNothing;
    PrepareLines();
    for (int32_t li = firstLine_; li < lineCount_ && !stopped_; ++li)
        if (!PlaceLine(li))
            break;
    KeepWidowsAndOrphans();
    return Finish();
}

// The floating shapes of the page and the box's drop caps the text flows around.
void TLineFlow::CollectWrapContext()
{
    if (page_ && !page_->Shapes.empty() && (story_ == stMain || headers_))
        CollectExclusions(box_, wrap_, wraps_);
    if (wraps_)
        wrap_.Y = box_.FillY;
}

// A cell holds the shapes anchored in it: it reaches down to the lowest of them.
void TLineFlow::GrowCellForShapes()
{
    if (!page_ || page_->Shapes.empty() || !inTable_)
        return;
    const int32_t shapesBottom = CellShapesBottom(box_);
    const int32_t available = box_.Height() - box_.Inset.top - box_.Inset.bottom;
    int32_t granted = 0;
    if (shapesBottom > available && box_.Parent)
        GrowChild(*box_.Parent, box_, shapesBottom - available, false, granted);
}

// A paragraph that breaks the page before it ends the page once the page holds main text; an empty
// cell ignores it, as the row would otherwise never be placed.
bool TLineFlow::BreaksPageBefore() const
{
    if (!(print_ && story_ == stMain && Prop(par_, ppPageBreakBefore) && index_ > doc_.FirstParOfStory(stMain)
            && range_.Start.Offset == 0 && page_ && page_->FirstLine(StoryBit(stMain))
            && !IsParCollapsed(doc_, index_ - 1)))
        return false;
    const TCellBox* cell = GetCellBox(&box_);
    return !(cell && box_.LiveLineCount() == 0);
}

// Note references take their numbers from the page's counters in document order; a number that
// changes its text changes the line, so the paragraph is formatted again from there.
bool TLineFlow::RenumberedNotes()
{
    if (!page_ || noteStory_ || !DocHasNotes(doc_))
        return false;
    int32_t nextFootnote = page_->NextFootnoteNumber, nextEndnote = page_->NextEndnoteNumber;
    return RenumberNoteReferences(doc_, par_, startLine_, nextFootnote, nextEndnote);
}

// Applies the paragraph's spacing in this place and formats the lines that no longer fit the box's
// width, the wrap context or their note numbers.
void TLineFlow::FormatForFlow()
{
    int32_t right = Prop(par_, ppRightIndent);
    if (right < 0 && !print_)
        right = 0;
    rightLimit_ = width_ - right;

    bool reformat = !(par_.Flags & pfFormatted) || wraps_;
    if (range_.Start.Offset == 0) {
        int32_t before = 0, after = 0;
        ComputeSpacing(doc_, box_, par_, index_, before, after);
        if (before != par_.SpaceBefore || after != par_.SpaceAfter) {
            par_.SpaceBefore = int16_t(before);
            par_.SpaceAfter = int16_t(after);
            reformat = true;
        }
        if (par_.Flags & pfHasDropCap)
            reformat = true;
    }
    // Lines before the range start may be placed on an earlier page: they are never formatted again
    // here.
    startLine_ = range_.Start.Offset > 0 && (par_.Flags & pfFormatted)
        ? std::min(FirstLineAt(par_, range_.Start.Offset), int32_t(par_.Lines.size()))
        : 0;
    TWrapContext* wrap = wraps_ ? &wrap_ : nullptr;
    if (reformat) {
        if (noteStory_)
            SyncNoteMarkTexts(doc_, par_);
        FormatPar(par_, startLine_, rightLimit_, wrap);
        if (RenumberedNotes())
            FormatPar(par_, startLine_, rightLimit_, wrap);
        par_.Flags |= pfFormatted;
        return;
    }
    if ((noteStory_ && SyncNoteMarkTexts(doc_, par_)) || RenumberedNotes()) {
        FormatPar(par_, startLine_, rightLimit_, wrap);
        return;
    }
    // The lines from startLine_ on that were checked for the last page of this paragraph need no second
    // look while no lines changed since: a paragraph of many pages is checked once, not once per page.
    static TCheckedLines checked;
    size_t i = size_t(startLine_);
    if (WatchedLinesUnchanged(par_) && checked.Par == &par_ && checked.Lines == par_.Lines.data()
        && checked.Count == par_.Lines.size() && checked.RightLimit == rightLimit_ && checked.From <= i)
        return;
    for (; i < par_.Lines.size(); ++i) {
        TLine& l = *par_.Lines[i];
        if (l.RightLimit != rightLimit_ || (l.Flags & (lfWrapPiece | lfPageSizedObject))) {
            checked.Par = nullptr;
            FormatPar(par_, int32_t(i), rightLimit_);
            return;
        }
        l.Flags &= ~uint32_t(lfOwnTop);
    }
    checked = { &par_, par_.Lines.data(), par_.Lines.size(), size_t(startLine_), rightLimit_ };
    WatchLines(&par_);
}

// A drop cap: its line goes into a box of its own beside the text, and the rest of the paragraph is
// formatted around that box. False when the box has no room for it.
bool TLineFlow::PlaceDropCap()
{
    if (range_.Start.Offset != 0 || par_.Lines.empty() || !(par_.Lines.front()->Flags & lfDropCap))
        return true;
    TLine& cap = *par_.Lines.front();
    const int32_t height = std::max(cap.Height, 1);
    const int32_t need = box_.FillY + height;
    const int32_t available = box_.Height() - box_.Inset.top - box_.Inset.bottom;
    if (need > available) {
        const bool force = !balancing_ && ((atTop_ && box_.LiveLineCount() == 0) || headers_);
        int32_t granted = 0;
        if (!box_.Parent || !GrowChild(*box_.Parent, box_, need - available, force, granted))
            return false;
    }
    const int32_t indent = Prop(par_, ppLeftIndent);
    const int32_t letter = LayoutUnitsToTwips(cap.EndX() - (cap.Positions.empty() ? 0 : cap.Pos(0)));
    const TField* mark = DropCapOfPar(doc_, index_);
    const auto* settings = mark ? dynamic_cast<const TDropCapSettings*>(mark->OwnedData.get()) : nullptr;
    // The text keeps the drop cap's distance from the letters; a drop cap in the margin ends that
    // distance left of the text.
    const int32_t distance = settings ? std::max(0, settings->Distance()) : 0;
    const bool inMargin = settings && settings->Type() == 2;
    TBox* dc = AllocBox(&box_, bkPlain);
    dc->Flags = bfLineBox | bfDropCap;
    dc->Story = stMain;
    dc->Inset.left = 280;
    const int32_t capWidth = letter + distance + 280;
    int32_t left = box_.Inset.left - 280 + (inMargin ? indent - (letter + distance) : indent);
    left = std::clamp(left, 0, std::max(0, box_.Width() - capWidth));
    dc->Rect = { left, box_.Inset.top + box_.FillY, left + capWidth, box_.Inset.top + box_.FillY + height };
    box_.AddChild(dc);
    dc->AddLine(&cap);
    cap.Top = 0;
    cap.LineNumber = 0;
    dc->FillY = height;
    wrap_.Obstacles.push_back({ dc->Rect.left - box_.Inset.left, box_.FillY, dc->Rect.right - box_.Inset.left,
        box_.FillY + height });
    wrap_.Y = box_.FillY;
    FormatPar(par_, 1, rightLimit_, &wrap_);
    par_.Flags |= pfFormatted;
    dropCapBottom_ = box_.FillY + height;
    return true;
}

// What the line loop needs once the paragraph's lines are final.
void TLineFlow::PrepareLines()
{
    lineCount_ = int32_t(par_.Lines.size());
    firstLine_ = std::max(FirstLineAt(par_, range_.Start.Offset), dropCapBottom_ >= 0 ? 1 : 0);
    paraEnd_ = ComparePositions(range_.End, TTextPos { index_, par_.CharCount, 0, 0 }) >= 0;
    lastPlaced_ = firstLine_ - 1;
    numbering_ = print_ && story_ == stMain && !inTable_ && !Prop(par_, ppNoLineNumbers)
        && SectionNumbersLines(SectionOfPar(doc_, index_));
    widowControl_ = Prop(par_, ppWidowControl) != 0;
    keepTogether_ = Prop(par_, ppKeepTogether) != 0;
}

// Places one line; false when the flow stops before it (range end, restart, no room, a page-sized
// object on a page that has text).
bool TLineFlow::PlaceLine(int32_t li)
{
    TLine& line = *par_.Lines[size_t(li)];
    if (range_.End.Par == index_ && range_.End.Offset < par_.CharCount && line.FirstChar >= range_.End.Offset)
        return false;
    if (page_ && (story_ == stMain || headers_) && (par_.Flags & pfHasShapeAnchors)
        && PositionShapesOfLine(box_, *page_, line)) {
        result_ |= frRestart;
        stopped_ = true;
        return false;
    }
    // Restore points for keeping the first two and the last two lines together.
    if (print_ && story_ <= stEndnotes && lineCount_ > 1 && page_) {
        if (li == 0 && !atTop_ && (widowControl_ || keepTogether_))
            orphanState_ = states_.Save();
        if (li == lineCount_ - 2 && widowControl_ && !keepTogether_ && li >= 2 && placed_ > 0 && paraEnd_)
            widowState_ = states_.Save();
    }
    if (print_ && (line.Flags & lfPageSizedObject) && IsBlankBodyLine(line, box_)
        && box_.LiveLineCount() > 0) {
        result_ |= frPageBreak;
        stopped_ = true;
        return false;
    }
    const char16_t lastChar = LastCharOfLine(line);
    const bool loneBreak = line.CharCount == 1
        && (lastChar == scColumnBreak || lastChar == scPageBreak
            || (lastChar == scSectionBreak && SectionBreakKind(par_) >= 1));
    const bool markBeside = print_ && IsLoneSectionMark(par_) && box_.LiveLineCount() > 0;
    // Pieces of one row beside floating objects share the row's top.
    const TLine* prevPiece = li > firstLine_ ? par_.Lines[size_t(li - 1)] : nullptr;
    const bool samePieceRow = prevPiece && prevPiece->Box == &box_ && prevPiece->Row == line.Row;
    const int32_t top = (line.Flags & lfOwnTop) ? line.Top : samePieceRow ? prevPiece->Top : box_.FillY;
    const int32_t need = markBeside ? 0 : top + line.Height;
    if (!LineFits(li, need, loneBreak)) {
        noRoom_ = true;
        return false;
    }
    // A line with footnote references can be taken back when its notes do not fit.
    TMemory* beforeNotes = line.FootnoteRef && page_ && print_ ? states_.Save() : nullptr;
    PutLine(line, li, top, samePieceRow, markBeside);
    if (!PlaceFootnotes(line, li, beforeNotes))
        return false;
    if (line.EndnoteRef && page_)
        page_->NextEndnoteNumber = line.EndnoteRef->NoteNumber + 1;
    NoteBreakAfter(line, lastChar);
    return true;
}

// Grows the box for a line that reaches below it. A line at the page top, a lone break character and
// header text are forced in; the paragraph's last line may drop its space after at the page bottom.
bool TLineFlow::LineFits(int32_t li, int32_t need, bool loneBreak)
{
    const int32_t available = box_.Height() - box_.Inset.top - box_.Inset.bottom;
    if (need <= available)
        return true;
    const bool force = !balancing_ && ((atTop_ && box_.LiveLineCount() == 0) || loneBreak || headers_);
    int32_t granted = 0;
    if (box_.Parent && GrowChild(*box_.Parent, box_, need - available, force, granted))
        return true;
    if (lenient_ || (loneBreak && !balancing_))
        return true;
    if (!(print_ && story_ == stMain && !inTable_ && li == lineCount_ - 1 && par_.SpaceAfter > 0
            && !balancing_ && IsAtPageBottom(box_)))
        return false;
    const int32_t without = need - par_.SpaceAfter - (box_.Height() - box_.Inset.top - box_.Inset.bottom);
    return without <= 0 || (box_.Parent && GrowChild(*box_.Parent, box_, without, false, granted));
}

// Puts the line into the box below the lines placed so far (or beside the previous line, for a lone
// section mark) and numbers it.
void TLineFlow::PutLine(TLine& line, int32_t li, int32_t top, bool samePieceRow, bool markBeside)
{
    box_.AddLine(&line);
    line.Flags |= lfNew;
    if (markBeside) {
        TLine* prev = nullptr;
        for (size_t k = box_.Lines.size() - 1; k-- > 0 && !prev;)
            prev = box_.Lines[k];
        if (prev) {
            prev->Flags |= lfBeforeSectionMark;
            line.Flags |= lfSectionMarkBeside;
            line.Top = prev->Top;
            line.Flags &= ~uint32_t(lfZoomWidthsValid);
        }
    } else {
        line.Top = top;
        box_.FillY = std::max(samePieceRow ? box_.FillY : 0, top + line.Height);
    }
    NumberPlacedLine(doc_, line,
        numbering_ && !markBeside && !((line.Flags & lfWrapPiece) && !(line.Flags & lfFirstPiece)));
    ++placed_;
    lastPlaced_ = li;
}

// The footnotes of a placed line go on the same page; when they do not fit, the line is taken back
// and the flow stops for want of room. False when the flow stops there.
bool TLineFlow::PlaceFootnotes(TLine& line, int32_t li, TMemory* beforeNotes)
{
    if (!line.FootnoteRef || !page_)
        return true;
    if (!print_) {
        page_->NextFootnoteNumber = line.FootnoteRef->NoteNumber + 1;
        return true;
    }
    bool pending = false;
    if (!PlaceFootnotesOfLine(box_, line, atTop_ && placed_ == 1, pending)) {
        states_.RestoreTo(beforeNotes);
        --placed_;
        lastPlaced_ = li - 1;
        noRoom_ = true;
        return false;
    }
    if (pending) {
        stopped_ = true;
        result_ |= frPartial;
    }
    return true;
}

// A page, column or section break at the line's end, or a page-sized object alone on its line, ends
// the flow after the line.
void TLineFlow::NoteBreakAfter(const TLine& line, char16_t lastChar)
{
    uint8_t reached = 0;
    if (print_ && ((line.Flags & lfPageBreakAtEnd) || lastChar == scPageBreak))
        reached = frPageBreak;
    else if (print_ && lastChar == scColumnBreak)
        reached = frColumnBreak;
    else if (lastChar == scSectionBreak && line.EndChar() >= par_.CharCount)
        reached = frSectionBreak;
    else if (print_ && (line.Flags & lfPageSizedObject) && IsBlankBodyLine(line, box_))
        reached = frPageBreak;
    if (reached) {
        result_ |= reached;
        stopped_ = true;
    }
}

// A paragraph cut by the box's end keeps two lines on each side, or moves whole when it keeps its
// lines together.
void TLineFlow::KeepWidowsAndOrphans()
{
    if (noRoom_) {
        if (widowState_ && lastPlaced_ < lineCount_ - 1) {
            states_.RestoreTo(widowState_);
            lastPlaced_ = lineCount_ - 3;
            placed_ = std::max(0, lastPlaced_ - firstLine_ + 1);
        } else if (orphanState_ && (lastPlaced_ <= 0 || (keepTogether_ && lastPlaced_ < lineCount_ - 1))) {
            states_.RestoreTo(orphanState_);
            lastPlaced_ = firstLine_ - 1;
            placed_ = 0;
        }
    }
    states_.DropAll();
}

// Moves the range past what was placed and tells the caller how the flow ended.
uint8_t TLineFlow::Finish()
{
    // Text shorter than its drop cap still leaves the drop cap's room below it.
    if (dropCapBottom_ >= 0 && lastPlaced_ >= lineCount_ - 1)
        box_.FillY = std::max(box_.FillY, dropCapBottom_);
    if (dropCapBottom_ >= 0 && lastPlaced_ < firstLine_ && lineCount_ > 1) {
        // Nothing beside the drop cap fitted: take the drop cap back too.
        for (size_t i = box_.Children.size(); i-- > 0;)
            if (box_.Children[i]->Flags & bfDropCap) {
                RemoveAndRelease(box_.Children[i]);
                break;
            }
        return uint8_t(frNothing | (result_ & ~frPartial));
    }
    if (placed_ == 0 && lastPlaced_ < firstLine_ && dropCapBottom_ < 0)
        return uint8_t(frNothing | (result_ & ~frPartial));
    int32_t lastWanted = lineCount_ - 1;
    if (range_.End.Par == index_ && range_.End.Offset < par_.CharCount)
        lastWanted = std::max(firstLine_, FirstLineAt(par_, std::max(range_.End.Offset - 1, 0)));
    const bool all = lastPlaced_ >= lastWanted;
    if (all)
        range_.Start.Offset
            = lastWanted == lineCount_ - 1 ? par_.CharCount : par_.Lines[size_t(lastWanted)]->EndChar();
    else
        range_.Start.Offset = par_.Lines[size_t(lastPlaced_ + 1)]->FirstChar;
    uint8_t result = result_;
    if (all && !(result & frPartial))
        result |= frFinished;
    else
        result |= frPartial;
    return result;
}

} // namespace

uint8_t FlowIntoBoxes(TBox& box, TTextRange& range)
{
    TPar* par = box.Doc->ParAt(range.Start.Par);
    if (!par)
        return frNothing;
    return TLineFlow(box, range, *par).Run();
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
        if (sub.Start.Offset > 0)
            CacheContinuedParText(*par);
        else
            CacheParText(*par);
        const uint8_t r = FlowIntoBoxes(*lineBox, sub);
        // A flow that stops inside the paragraph goes on with it on the next page.
        if (sub.Start.Par == p && sub.Start.Offset > 0 && sub.Start.Offset < par->CharCount)
            KeepCachedParText(*par);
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
