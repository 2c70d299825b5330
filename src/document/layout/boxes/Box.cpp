/*
 * Recycles layout boxes, walks the box tree and stacks children vertically. AllocBox resets a
 * pooled box or constructs one, its parent's child list or the document's page list then owns it,
 * and ReleaseBox empties its subtree and parks the boxes in per-kind pools. Lines are not owned:
 * box and line point at each other, so both ends have to be cleared together. The walks that look
 * for lines treat a box with line slots as a leaf and do not enter its children.
 */
#include "document/layout/boxes/Box.h"

#include "document/layout/boxes/PageState.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"

#include <algorithm>

namespace vel {

namespace {

struct TBoxPool {
    std::vector<std::unique_ptr<TBox>> free;
    size_t initial;
    explicit TBoxPool(size_t n)
        : initial(n)
    {
        free.reserve(n);
    }
};

// The pools are built on the first call and stand in TBoxKind order. Their sizes only reserve room
// for pointers; no box is created ahead of need.
TBoxPool& Pool(TBoxKind kind)
{
    static TBoxPool pools[4] { TBoxPool(16384), TBoxPool(4096), TBoxPool(32), TBoxPool(512) };
    return pools[kind & 3];
}

// Clears every line's back reference and forgets the lines.
void DetachLines(TBox& box)
{
    // A line that has since been placed in another box keeps its newer back reference.
    for (TLine* line : box.Lines)
        if (line && line->Box == &box)
            line->Box = nullptr;
    box.Lines.clear();
}

template <class F> bool AnyLine(const TBox& box, F&& f)
{
    for (TLine* line : box.Lines)
        if (line && f(line))
            return true;
    return false;
}

// An empty set passes every box, and a box without a story passes any set. The test for 8 comes
// first because a TStorySet has bits for stories 0 to 7 only.
bool PassesFilter(const TBox& box, TStorySet stories)
{
    return stories == 0 || box.Story == kNoStory || (box.Story < 8 && (stories & StoryBit(box.Story)));
}

// The filter is applied only at boxes with line slots, so the story of a container above them is
// not looked at. A box whose slots are all null yields null, and the caller's loop then goes on to
// the next sibling.
TLine* FirstLineOf(const TBox& box, TStorySet stories)
{
    if (!box.Lines.empty()) {
        if (!PassesFilter(box, stories))
            return nullptr;
        for (TLine* line : box.Lines)
            if (line)
                return line;
        return nullptr;
    }
    for (TBox* child : box.Children)
        if (TLine* line = FirstLineOf(*child, stories))
            return line;
    return nullptr;
}

TLine* LastLineOf(const TBox& box, TStorySet stories)
{
    if (!box.Lines.empty()) {
        if (!PassesFilter(box, stories))
            return nullptr;
        for (auto it = box.Lines.rbegin(); it != box.Lines.rend(); ++it)
            if (*it)
                return *it;
        return nullptr;
    }
    for (auto it = box.Children.rbegin(); it != box.Children.rend(); ++it)
        if (TLine* line = LastLineOf(**it, stories))
            return line;
    return nullptr;
}

// Unlike FirstLineOf, this tests the story at each level and drops the whole subtree on a
// mismatch. An empty set is no wildcard here: it lets through only boxes without a story.
void CollectInto(const TBox& box, TStorySet stories, std::vector<TLine*>& out)
{
    if (box.Story != kNoStory && !(box.Story < 8 && (stories & StoryBit(box.Story))))
        return;
    if (!box.Lines.empty()) {
        for (TLine* line : box.Lines)
            if (line)
                out.push_back(line);
        return;
    }
    for (TBox* child : box.Children)
        CollectInto(*child, stories, out);
}

bool IsHeaderFooterBox(const TBox& box)
{
    for (const TBox* b = &box; b; b = b->Parent)
        if (b->Story == stHeadersFooters)
            return true;
    return false;
}

// The count and the found flag are shared by the whole recursion, so the walk stops counting once
// the target is met. The target itself is not counted: with two header lines and three body lines,
// the second body line gets 1.
void CountBefore(const TBox& box, const TLine& target, bool headerKind, int32_t& count, bool& found)
{
    if (found)
        return;
    if (!box.Lines.empty()) {
        const bool same = IsHeaderFooterBox(box) == headerKind;
        for (TLine* line : box.Lines) {
            if (line == &target) {
                found = true;
                return;
            }
            if (line && same)
                ++count;
        }
        return;
    }
    for (TBox* child : box.Children)
        CountBefore(*child, target, headerKind, count, found);
}

void MinIndex(const TBox& box, const TPar& par, int32_t& best)
{
    for (TLine* line : box.Lines)
        if (line && line->Par == &par)
            best = std::min(best, line->Index);
    if (!box.Lines.empty())
        return;
    for (TBox* child : box.Children)
        MinIndex(*child, par, best);
}

// Includes any gaps between the children, and relies on the list being in top-to-bottom order.
int32_t ChildrenSpan(const TBox& box)
{
    if (box.Children.empty())
        return 0;
    return box.Children.back()->Rect.bottom - box.Children.front()->Rect.top;
}

void MoveBoxTo(TBox& child, int32_t top)
{
    // The height has to be read before the top changes, because Height() is computed from the
    // rectangle. Descendants need no update, as their rectangles are relative to their parents.
    const int32_t h = child.Height();
    child.Rect.top = top;
    child.Rect.bottom = top + h;
}

} // namespace

// --- TBoxList ---

TBoxList::~TBoxList() = default;

std::vector<TBox*> TBoxList::Pointers() const
{
    return std::vector<TBox*>(begin(), end());
}

void TBoxList::Add(TOwned box)
{
    items_.push_back(std::move(box));
}

void TBoxList::Insert(size_t index, TOwned box)
{
    // An index past the end appends the box.
    items_.insert(items_.begin() + std::ptrdiff_t(std::min(index, items_.size())), std::move(box));
}

TBoxList::TOwned TBoxList::Take(const TBox* box)
{
    const auto it
        = std::find_if(items_.begin(), items_.end(), [&](const TOwned& b) { return b.get() == box; });
    if (it == items_.end())
        return nullptr;
    // The pointer is moved out first, so erasing the entry destroys an empty pointer and not the
    // box.
    TOwned taken = std::move(*it);
    items_.erase(it);
    return taken;
}

// The list must not be empty.
TBoxList::TOwned TBoxList::TakeBack()
{
    TOwned taken = std::move(items_.back());
    items_.pop_back();
    return taken;
}

// --- TBox ---

TBox::TBox(TBox* parent, TBoxKind kind)
    : Kind(kind)
{
    // The qualified call runs the base version on purpose of construction order: members of a
    // derived box do not exist yet at this point.
    TBox::Reset(parent);
}

TBox::~TBox()
{
    // At teardown the children go with their parent (the list owns them).
    DetachLines(*this);
}

// Children, Lines and Kind are left alone. A recycled box is expected to arrive with the first two
// already emptied by ReleaseBox.
void TBox::Reset(TBox* parent)
{
    Parent = parent;
    // A root box has a null Root, so a child of the page takes the page itself, and deeper boxes
    // copy that pointer from their parent.
    Root = parent ? (parent->Root ? parent->Root : parent) : nullptr;
    Doc = parent ? parent->Doc : Doc;
    Flags = 0;
    Story = kNoStory;
    HitDepth = 0;
    Column = kNoColumn;
    Rect = PixelRect = Inset = PixelInset = TRect {};
    MaxHeight = kUnlimitedHeight;
    SeparatorHeight = BottomExtra = 0;
    FillY = 0;
    HitDX = HitDY = 0;
}

TPage* TBox::Page() const
{
    // Gives null when the tree is not rooted in a page.
    const TBox* root = Root ? Root : this;
    return root->Kind == bkPage ? static_cast<TPage*>(const_cast<TBox*>(root)) : nullptr;
}

void TBox::AddChild(TBox* child)
{
    Children.Add(std::unique_ptr<TBox>(child));
}

void TBox::InsertChild(size_t index, TBox* child)
{
    Children.Insert(index, std::unique_ptr<TBox>(child));
}

void TBox::AddLine(TLine* line)
{
    line->Box = this;
    // The remembered slot lets DetachLineFromBox find the entry without a search. It stays valid
    // because detaching nulls entries and does not erase them.
    line->BoxSlot = int16_t(Lines.size());
    Lines.push_back(line);
}

int32_t TBox::LiveLineCount() const
{
    return int32_t(std::count_if(Lines.begin(), Lines.end(), [](TLine* l) { return l != nullptr; }));
}

// Slots whose lines were destroyed do not count, so a box holding only null slots is still empty.
bool TBox::IsEmptyTree() const
{
    if (AnyLine(*this, [](TLine*) { return true; }))
        return false;
    for (TBox* child : Children)
        if (!child->IsEmptyTree())
            return false;
    return true;
}

TLine* TBox::FirstLine(TStorySet stories) const
{
    return FirstLineOf(*this, stories);
}
TLine* TBox::LastLine(TStorySet stories) const
{
    return LastLineOf(*this, stories);
}

std::vector<TLine*> TBox::CollectLines(TStorySet stories) const
{
    std::vector<TLine*> out;
    CollectInto(*this, stories, out);
    return out;
}

int32_t TBox::CountLines(TStorySet stories) const
{
    return int32_t(CollectLines(stories).size());
}

bool TBox::IsDescendantOf(const TBox* ancestor) const
{
    // Starts at the parent, so a box is not its own descendant; StackFromBottom therefore tests
    // for the box itself separately.
    for (const TBox* b = Parent; b; b = b->Parent)
        if (b == ancestor)
            return true;
    return false;
}

bool TBox::IsInFooterArea() const
{
    for (const TBox* b = this; b; b = b->Parent)
        if (b->Flags & bfFooter)
            return true;
    return false;
}

int32_t TBox::IndexInParent() const
{
    // A box from AllocBox already has its parent set before it is added to the child list, so -1
    // also covers that state.
    if (!Parent)
        return -1;
    const auto it = std::find(Parent->Children.begin(), Parent->Children.end(), this);
    return it == Parent->Children.end() ? -1 : int32_t(it - Parent->Children.begin());
}

void TCellBox::Reset(TBox* parent)
{
    TBox::Reset(parent);
    CellIndex = 0;
    CellRange = RowRange = TTextRange {};
    CellRecord = nullptr;
    MergeRow = -1;
    Row = nullptr;
}

void TTableBox::Reset(TBox* parent)
{
    TBox::Reset(parent);
    FirstPar = -1;
    TableRect = TablePixelRect = MoveHandle = SizeHandle = TRect {};
    HeadingRows = HeadingHeight = 0;
    HeadingEnd = -1;
}

// --- TPage ---

TPage::TPage(TDoc* doc)
    : TBox(nullptr, bkPage)
{
    // There is no parent to copy the document from, so it is set after the base constructor has
    // run.
    Doc = doc;
    Root = nullptr;
}

TPage::~TPage()
{
    // The loop ends only because each DropTopPageState call is expected to take an entry off
    // SavedStates.
    while (!SavedStates.empty())
        DropTopPageState(*this);
}

// SavedStates is not touched here; ReleaseBox has drained it before a page reaches the pool.
void TPage::Reset(TBox* parent)
{
    TBox::Reset(parent);
    Root = nullptr;
    PageIndex = 0;
    Section = nullptr;
    HeaderMark = FooterMark = nullptr;
    HeaderArea = FooterArea = nullptr;
    NextFootnoteNumber = NextEndnoteNumber = 1;
    PendingFootnotes.SetCount(1);
    PendingFootnotes.GetRange(0) = TTextRange {};
    PendingEndnotes.SetCount(1);
    PendingEndnotes.GetRange(0) = TTextRange {};
    Shapes.clear();
    PlacedShapes.clear();
    ViewOffset = 0;
    ShapeRects.clear();
}

// With a top margin of 1440 and a header area ending at 1700, the body starts at 1700; a header
// ending at 900 leaves it at 1440.
int32_t TPage::BodyTop() const
{
    int32_t top = Section ? Section->PageSetup.TopMargin : Inset.top;
    if (HeaderArea)
        top = std::max(top, HeaderArea->Rect.bottom);
    return top;
}

int32_t TPage::BodyBottomReserve() const
{
    // The reserve is measured up from the page bottom: a page 15840 high with its footer area at
    // 14000 needs 1840, which wins over a margin of 1440.
    int32_t reserve = Section ? Section->PageSetup.BottomMargin : Inset.bottom;
    if (FooterArea)
        reserve = std::max(reserve, Height() - FooterArea->Rect.top);
    return reserve;
}

bool TPage::HasShape(const TShape* shape) const
{
    return std::any_of(Shapes.begin(), Shapes.end(), [&](const TPlacedShape& s) { return s.Shape == shape; });
}

// --- Pools ---

TBox* AllocBox(TBox* parent, TBoxKind kind)
{
    TBoxPool& pool = Pool(kind);
    std::unique_ptr<TBox> box;
    if (!pool.free.empty()) {
        box = std::move(pool.free.back());
        pool.free.pop_back();
        // Pools are separated by kind, so the recycled object already has the right class and the
        // virtual Reset clears its derived fields too.
        box->Reset(parent);
    } else if (kind == bkCell)
        box = std::make_unique<TCellBox>(parent);
    else if (kind == bkTable)
        box = std::make_unique<TTableBox>(parent);
    else if (kind == bkPage)
        box = std::make_unique<TPage>(parent ? parent->Doc : nullptr);
    else
        box = std::make_unique<TBox>(parent, bkPlain);
    box->Kind = kind;
    // The caller hands the box on at once: to its parent's child list or to the document's pages.
    return box.release();
}

TPage* AllocPage(TDoc& doc)
{
    TPage* page = static_cast<TPage*>(AllocBox(nullptr, bkPage));
    // A page has no parent, so Reset keeps the document of its previous use; this assignment
    // replaces it.
    page->Doc = &doc;
    return page;
}

void ReleaseBox(TBox* box)
{
    if (!box)
        return;
    // Lines and children go first, so nothing outside still points into the box once it is parked.
    // ReleaseChildren calls back here for each child, which empties the subtree depth first.
    DetachLines(*box);
    ReleaseChildren(box);
    if (box->Kind == bkPage) {
        TPage* page = static_cast<TPage*>(box);
        // Reset does not drop saved states, so they must go before the page is pooled.
        while (!page->SavedStates.empty())
            DropTopPageState(*page);
        page->Shapes.clear();
        page->PlacedShapes.clear();
        page->PendingFootnotes.SetCount(1);
        page->PendingFootnotes.GetRange(0) = TTextRange {};
        page->PendingEndnotes.SetCount(1);
        page->PendingEndnotes.GetRange(0) = TTextRange {};
        page->ShapeRects.clear();
        page->HeaderArea = page->FooterArea = nullptr;
    }
    box->Parent = nullptr;
    TBoxPool& pool = Pool(TBoxKind(box->Kind));
    // Growing beforehand keeps emplace_back from reallocating. A full list of capacity 32 grows to
    // 64, and the minimum of 16 covers a capacity of zero.
    if (pool.free.size() == pool.free.capacity())
        pool.free.reserve(std::max<size_t>(pool.free.capacity() * 2, 16));
    pool.free.emplace_back(box);
}

void ReleaseChildren(TBox* box)
{
    // Each child leaves the list for its pool.
    while (!box->Children.empty())
        ReleaseBox(box->Children.TakeBack().release());
}

void RemoveAndRelease(TBox* box)
{
    std::unique_ptr<TBox> owned;
    if (box->Parent) {
        owned = box->Parent->Children.Take(box);
        // The page's direct pointers to its header and footer areas must not outlive the box. This
        // has to happen before ReleaseBox, which clears the Parent link used here.
        if (box->Parent->Kind == bkPage) {
            TPage* page = static_cast<TPage*>(box->Parent);
            if (page->HeaderArea == box)
                page->HeaderArea = nullptr;
            if (page->FooterArea == box)
                page->FooterArea = nullptr;
        }
    }
    // The pool takes the box over from the parent's list.
    ReleaseBox(owned ? owned.release() : box);
}

size_t FreeBoxCount(TBoxKind kind)
{
    return Pool(kind).free.size();
}

void DetachLineFromBox(TLine& line)
{
    TBox* box = line.Box;
    if (!box)
        return;
    // A negative slot becomes a huge value and fails the range check. If the slot does not hold
    // this line, the whole list is searched instead.
    const size_t slot = size_t(line.BoxSlot);
    if (slot < box->Lines.size() && box->Lines[slot] == &line)
        box->Lines[slot] = nullptr;
    else
        std::replace(box->Lines.begin(), box->Lines.end(), &line, static_cast<TLine*>(nullptr));
    line.Box = nullptr;
}

// --- Page list ---

int32_t PageCount(const TDoc& doc)
{
    return int32_t(doc.Pages.size());
}

TPage* PageAt(const TDoc& doc, int32_t index)
{
    if (index < 0 || index >= PageCount(doc))
        return nullptr;
    return static_cast<TPage*>(doc.Pages[size_t(index)].get());
}

void AppendPage(TDoc& doc, TPage* page)
{
    // Taken before the page is added, so the count equals the new page's index.
    page->PageIndex = PageCount(doc);
    doc.Pages.emplace_back(page);
}

void TruncatePages(TDoc& doc, int32_t first)
{
    first = std::max(first, 0);
    while (PageCount(doc) > first) {
        // The pointer is released before the entry is popped, so the page goes to its pool and is
        // not destroyed. Only the tail is removed, so the indexes of the remaining pages still
        // hold.
        TDocOwned* owned = doc.Pages.back().release();
        doc.Pages.pop_back();
        ReleaseBox(static_cast<TPage*>(owned));
    }
}

// --- Tree queries ---

int32_t LineNumberInBox(const TPage& page, const TLine& line)
{
    // A line without a box counts as a body line. If the line is not found on the page, the result
    // is the number of all lines of its kind.
    const bool headerKind = line.Box && IsHeaderFooterBox(*line.Box);
    int32_t count = 0;
    bool found = false;
    CountBefore(page, line, headerKind, count, found);
    return count;
}

int32_t MinLineIndexOfPar(const TPage& page, const TPar& par)
{
    int32_t best = 0x7FFFFFFF;
    MinIndex(page, par, best);
    return best;
}

// --- Stacking ---

void StackFromTop(TBox& box)
{
    // Child positions are relative to the box's own top. With a top inset of 100 and heights of
    // 240 and 300, the children occupy 100 to 340 and 340 to 640.
    int32_t y = box.Inset.top;
    for (TBox* child : box.Children) {
        MoveBoxTo(*child, y);
        y = child->Rect.bottom;
    }
}

void StackCentred(TBox& box)
{
    // Stacking from the top first closes the gaps, so the span equals the sum of the heights. An
    // inner height of 1000 with 540 of content shifts it by 230; content that is too tall gives a
    // negative shift and sticks out at both ends.
    StackFromTop(box);
    const int32_t free = box.InnerHeight() - ChildrenSpan(box);
    const int32_t shift = free / 2;
    for (TBox* child : box.Children)
        MoveBoxTo(*child, child->Rect.top + shift);
}

void StackFromBottom(TBox& box, bool moveShapes)
{
    // Remembered before anything moves, to learn how far the content travels.
    const int32_t oldFirstTop = box.Children.empty() ? 0 : box.Children.front()->Rect.top;
    int32_t y = box.Height() - box.Inset.bottom;
    for (auto it = box.Children.rbegin(); it != box.Children.rend(); ++it) {
        MoveBoxTo(**it, y - (*it)->Height());
        y = (*it)->Rect.top;
    }
    if (!moveShapes || box.Children.empty())
        return;
    TPage* page = box.Page();
    if (!page)
        return;
    // The first child's travel is applied to the shapes of the whole box, which matches each child
    // when they were stacked without gaps before. Moving it from 50 to 360 gives 310. Shapes with
    // a null Box are already in page coordinates and are passed over.
    const int32_t dy = box.Children.front()->Rect.top - oldFirstTop;
    for (TPlacedShape& s : page->Shapes)
        if (s.Box && (s.Box == &box || s.Box->IsDescendantOf(&box)) && s.Shape) {
            s.Shape->Rect.top += dy;
            s.Shape->Rect.bottom += dy;
        }
}

void AlignCellContent(TCellBox& cell)
{
    if (cell.Children.empty())
        return;
    // A cell without a record, or with an alignment other than 1 or 2, is stacked from the top.
    const int align = cell.CellRecord ? cell.CellRecord->VAlign : 0;
    if (align == 1)
        StackCentred(cell);
    else if (align == 2)
        StackFromBottom(cell, false);
    else
        StackFromTop(cell);
}

} // namespace vel
