// Layout boxes: the rectangular boxes laid-out lines are placed in. A page is the root of a tree of
// bands, columns, story areas, line boxes, table boxes and cell boxes. Boxes come from program-wide
// free lists per kind and go back there when released; a released box keeps its allocations.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"
#include "platform/Memory.h"
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace vel {

class TLine;
class TSection;
class TShape;
class TTableRow;
struct TCellFormat;

enum TBoxFlag : uint32_t {
    bfBand = 0x1,
    bfColumn = 0x2,
    bfArea = 0x4,
    bfLineBox = 0x8,
    bfTable = 0x10,
    bfCell = 0x20,
    bfCellNoCounterpart = 0x40,
    bfCellComplete = 0x80,
    bfFirstRowCell = 0x100,
    bfRowEnd = 0x200,
    bfMergedPiece = 0x400,
    bfTableStart = 0x800,
    bfTableEnd = 0x1000,
    bfRestoring = 0x2000,
    bfFooter = 0x4000,
    bfRepeatsHeading = 0x8000,
    bfDropCap = 0x10000,
};

enum TBoxKind : uint8_t { bkPlain = 0, bkCell = 1, bkTable = 2, bkPage = 3 };

inline constexpr uint8_t kNoStory = 255;
inline constexpr uint8_t kNoColumn = 255;
inline constexpr int32_t kUnlimitedHeight = 0x7FFFFFFF;

// A set of story numbers 0-7, one bit each; 0 filters nothing where a walk says so.
using TStorySet = uint8_t;
constexpr TStorySet StoryBit(int story)
{
    return TStorySet(1u << story);
}

class TBox;

// The child boxes of a box in top-to-bottom order. The list owns its boxes; reading it yields plain
// pointers, because every walk over the tree only looks at the boxes it passes.
class TBoxList {
    using TOwned = std::unique_ptr<TBox>;
    using TItems = std::vector<TOwned>;

public:
    // Steps over the owned boxes and hands out plain pointers.
    class const_iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = TBox*;
        using difference_type = std::ptrdiff_t;
        using reference = TBox*;
        using pointer = void;

        const_iterator() = default;
        explicit const_iterator(TItems::const_iterator it)
            : it_(it)
        {
        }
        TBox* operator*() const { return it_->get(); }
        TBox* operator[](difference_type n) const { return it_[n].get(); }
        const_iterator& operator++()
        {
            ++it_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++it_;
            return old;
        }
        const_iterator& operator--()
        {
            --it_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --it_;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            it_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            it_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.it_ - b.it_;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.it_ == b.it_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.it_ <=> b.it_; }

    private:
        TItems::const_iterator it_ {};
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;

    TBoxList() = default;
    TBoxList(const TBoxList&) = delete;
    TBoxList& operator=(const TBoxList&) = delete;
    ~TBoxList();

    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    TBox* front() const { return items_.front().get(); }
    TBox* back() const { return items_.back().get(); }
    TBox* operator[](size_t i) const { return items_[i].get(); }
    // The boxes as plain pointers, for a walk that changes the list on its way.
    std::vector<TBox*> Pointers() const;

    // Takes the box into the list at the end, or before position `index`.
    void Add(TOwned box);
    void Insert(size_t index, TOwned box);
    // Hands the box (the last one) out of the list; null when it is not in the list.
    TOwned Take(const TBox* box);
    TOwned TakeBack();
    // Orders the boxes by `less` on plain pointers, keeping the order of equal ones.
    template <class Less> void SortStable(Less less)
    {
        std::stable_sort(items_.begin(), items_.end(),
            [&](const TOwned& a, const TOwned& b) { return less(a.get(), b.get()); });
    }

private:
    TItems items_;
};

class TBox : public TDocOwned {
public:
    explicit TBox(TBox* parent, TBoxKind kind = bkPlain);
    ~TBox() override;
    TBox(const TBox&) = delete;
    TBox& operator=(const TBox&) = delete;

    // The child boxes in top-to-bottom order as placed; the box owns them.
    TBoxList Children;
    TDoc* Doc = nullptr;
    uint32_t Flags = 0;
    uint8_t Kind = bkPlain;
    uint8_t Story = kNoStory;
    uint8_t HitDepth = 0;
    uint8_t Column = kNoColumn;
    TBox* Parent = nullptr;
    TBox* Root = nullptr;
    // Lines placed directly in the box; a slot is null once its line was destroyed.
    std::vector<TLine*> Lines;
    TRect Rect {};
    TRect PixelRect {};
    int32_t MaxHeight = kUnlimitedHeight;
    TRect Inset {};
    TRect PixelInset {};
    int16_t SeparatorHeight = 0;
    int16_t BottomExtra = 0;
    int32_t FillY = 0;
    int32_t HitDX = 0;
    int32_t HitDY = 0;

    int32_t Width() const { return Rect.right - Rect.left; }
    int32_t Height() const { return Rect.bottom - Rect.top; }
    int32_t InnerWidth() const { return Width() - Inset.left - Inset.right; }
    int32_t InnerHeight() const { return Height() - Inset.top - Inset.bottom; }
    bool HoldsLines() const { return !Lines.empty(); }
    bool Has(uint32_t flags) const { return (Flags & flags) != 0; }
    class TPage* Page() const;

    // Appends a child, which the box owns from then on (its parent and root must be this box's; it
    // comes from AllocBox and belongs to nobody yet).
    void AddChild(TBox* child);
    void InsertChild(size_t index, TBox* child);
    // Appends a line and points it back to this box.
    void AddLine(TLine* line);
    // Number of non-null line slots.
    int32_t LiveLineCount() const;

    bool IsEmptyTree() const;
    TLine* FirstLine(TStorySet stories = 0) const;
    TLine* LastLine(TStorySet stories = 0) const;
    std::vector<TLine*> CollectLines(TStorySet stories) const;
    int32_t CountLines(TStorySet stories) const;
    bool IsDescendantOf(const TBox* ancestor) const;
    bool IsInFooterArea() const;
    int32_t IndexInParent() const;

    // Reinitialises a recycled box for a new parent.
    virtual void Reset(TBox* parent);
};

class TCellBox final : public TBox {
public:
    explicit TCellBox(TBox* parent)
        : TBox(parent, bkCell)
    {
    }
    int32_t CellIndex = 0; // -1 for the row-end box
    TTextRange CellRange {};
    TCellFormat* CellRecord = nullptr;
    int32_t MergeRow = -1;
    TTableRow* Row = nullptr;
    TTextRange RowRange {};
    void Reset(TBox* parent) override;
};

class TTableBox final : public TBox {
public:
    explicit TTableBox(TBox* parent)
        : TBox(parent, bkTable)
    {
    }
    int32_t FirstPar = -1;
    TRect TableRect {};
    TRect TablePixelRect {};
    TRect MoveHandle {};
    TRect SizeHandle {};
    int32_t HeadingRows = 0;
    int32_t HeadingHeight = 0;
    int32_t HeadingEnd = -1;
    void Reset(TBox* parent) override;
};

// A placed floating shape's box record: the box it was positioned in until its rectangle was turned
// into page coordinates.
struct TPlacedShape {
    TShape* Shape = nullptr;
    TBox* Box = nullptr; // null once the rectangle is in page coordinates
};

class TPage final : public TBox {
public:
    explicit TPage(TDoc* doc);
    ~TPage() override;

    int32_t PageIndex = 0;
    TSection* Section = nullptr;
    TField* HeaderMark = nullptr;
    TField* FooterMark = nullptr;
    TBox* HeaderArea = nullptr;
    TBox* FooterArea = nullptr;
    int32_t NextFootnoteNumber = 1;
    int32_t NextEndnoteNumber = 1;
    TCompoundFragment PendingFootnotes;
    TCompoundFragment PendingEndnotes;
    std::vector<TMemory*> SavedStates;
    std::vector<TPlacedShape> Shapes;
    std::vector<TShape*> PlacedShapes;
    int32_t ViewOffset = 0;
    std::vector<TRect> ShapeRects;

    void Reset(TBox* parent) override;
    // The larger of the section's top margin and the header area's bottom.
    int32_t BodyTop() const;
    // The larger of the section's bottom margin and the distance from the footer area's top to the
    // page bottom.
    int32_t BodyBottomReserve() const;
    bool HasShape(const TShape* shape) const;
};

// Pools. A box from AllocBox is not yet added to its parent.
TBox* AllocBox(TBox* parent, TBoxKind kind);
TPage* AllocPage(TDoc& doc);
inline TCellBox* AllocCellBox(TBox* parent)
{
    return static_cast<TCellBox*>(AllocBox(parent, bkCell));
}
inline TTableBox* AllocTableBox(TBox* parent)
{
    return static_cast<TTableBox*>(AllocBox(parent, bkTable));
}
// Detaches every line of the tree and returns every box to its pool. The box must already be out of
// its parent's child list (ReleaseChildren and RemoveAndRelease do that).
void ReleaseBox(TBox* box);

// Returns a box that no tree holds (yet) to its pool.
struct TBoxRelease {
    void operator()(TBox* box) const { ReleaseBox(box); }
};
// A box taken from a pool and not yet added to its parent: it goes back to the pool unless AdoptChild
// hands it to the parent, so a layout step that stops early (or throws) loses no box.
template <class T> using TPooledBox = std::unique_ptr<T, TBoxRelease>;
inline TPooledBox<TCellBox> MakeCellBox(TBox* parent)
{
    return TPooledBox<TCellBox>(AllocCellBox(parent));
}
inline TPooledBox<TTableBox> MakeTableBox(TBox* parent)
{
    return TPooledBox<TTableBox>(AllocTableBox(parent));
}
// Appends the box to its parent, which owns it from then on.
template <class T> T& AdoptChild(TBox& parent, TPooledBox<T> child)
{
    T& box = *child;
    parent.AddChild(child.release());
    return box;
}
void ReleaseChildren(TBox* box);
// Takes the box out of its parent and releases it.
void RemoveAndRelease(TBox* box);
// Boxes waiting in a pool (for tests).
size_t FreeBoxCount(TBoxKind kind);

// Detaches a line from its box: the line's slot in the box is cleared.
void DetachLineFromBox(TLine& line);

// The document's page list.
int32_t PageCount(const TDoc& doc);
TPage* PageAt(const TDoc& doc, int32_t index);
void AppendPage(TDoc& doc, TPage* page);
// Releases the pages from `first` on and truncates the list.
void TruncatePages(TDoc& doc, int32_t first);

// The number of lines before the line in tree order, counting only boxes of the same kind (header and
// footer boxes when the line's box is one, other boxes otherwise).
int32_t LineNumberInBox(const TPage& page, const TLine& line);
// The smallest line index of the paragraph's lines on the page, 0x7FFFFFFF when none.
int32_t MinLineIndexOfPar(const TPage& page, const TPar& par);

// Vertical stacking of a box's children.
void StackFromTop(TBox& box);
void StackCentred(TBox& box);
void StackFromBottom(TBox& box, bool moveShapes);
void AlignCellContent(TCellBox& cell);

} // namespace vel
