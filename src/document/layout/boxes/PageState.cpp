/*
 * Takes snapshots of a page's box tree so that a trial placement can be undone. Saving walks the
 * tree into a flat memory block and keeps the notes, counters and shapes in a side entry found by
 * the block's address. Restoring cuts each recorded box back to its old extent and releases boxes
 * added since, but leaves the snapshot stacked, so callers drop it separately. Side entries and
 * recycled blocks are shared by all pages, while each page has its own stack.
 */
#include "document/layout/boxes/PageState.h"

#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/pictures/Shape.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

namespace vel {

namespace {

// One box of the tree as it stood.
struct TBoxRecord {
    TBox* Box;
    int32_t LineCount;
    int32_t Bottom;
    int32_t FillY;
};

// The non-trivial parts of a state live beside the memory block, keyed by it.
struct TStateExtra {
    TMemory* Block = nullptr;
    int32_t NextFootnote = 1;
    int32_t NextEndnote = 1;
    TCompoundFragment Footnotes;
    TCompoundFragment Endnotes;
    std::vector<TPlacedShape> Shapes;
    std::vector<TRect> ShapeRects; // the shapes' rectangles as they stood
};

std::vector<std::unique_ptr<TMemory>>& FreeBlocks()
{
    static std::vector<std::unique_ptr<TMemory>> blocks;
    return blocks;
}

std::vector<TStateExtra>& Extras()
{
    static std::vector<TStateExtra> extras;
    return extras;
}

// Searches from the newest entry, since the state wanted is usually one saved recently.
TStateExtra* FindExtra(TMemory* block)
{
    for (auto it = Extras().rbegin(); it != Extras().rend(); ++it)
        if (it->Block == block)
            return &*it;
    return nullptr;
}

void Record(TBox& box, TMemory& block)
{
    const TBoxRecord rec { &box, int32_t(box.Lines.size()), box.Rect.bottom, box.FillY };
    block.Append(&rec, sizeof rec);
    for (auto it = box.Children.rbegin(); it != box.Children.rend(); ++it)
        Record(**it, block);
}

void ReleaseUnrecorded(TBox& box, const std::unordered_set<TBox*>& recorded)
{
    // Counts down so that removing a child does not shift the indices still to be visited.
    for (size_t i = box.Children.size(); i-- > 0;) {
        TBox* child = box.Children[i];
        if (!recorded.count(child))
            RemoveAndRelease(child);
        else
            ReleaseUnrecorded(*child, recorded);
    }
}

} // namespace

TMemory* SavePageState(TPage& page)
{
    std::unique_ptr<TMemory> block;
    if (!FreeBlocks().empty()) {
        block = std::move(FreeBlocks().back());
        FreeBlocks().pop_back();
        block->SetSize(0);
    } else
        block = std::make_unique<TMemory>();
    Record(page, *block);
    // The page's stack holds the block as a raw pointer from here until DropPageState takes
    // ownership back.
    TMemory* raw = block.release();
    TStateExtra extra;
    extra.Block = raw;
    extra.NextFootnote = page.NextFootnoteNumber;
    extra.NextEndnote = page.NextEndnoteNumber;
    extra.Footnotes = page.PendingFootnotes;
    extra.Endnotes = page.PendingEndnotes;
    extra.Shapes = page.Shapes;
    // The copied shape list still points at the live shapes, so their rectangles need their own
    // copy. A null shape gets an empty one to keep the indices matched.
    for (const TPlacedShape& s : page.Shapes)
        extra.ShapeRects.push_back(s.Shape ? s.Shape->Rect : TRect {});
    Extras().push_back(std::move(extra));
    page.SavedStates.push_back(raw);
    return raw;
}

// Only the top record can be restored, so newer ones must be dropped first to reach an older one.
void RestorePageState(TPage& page)
{
    if (page.SavedStates.empty())
        throw std::logic_error("no saved page state to restore");
    TMemory* block = page.SavedStates.back();
    const TStateExtra* extra = FindExtra(block);
    page.NextFootnoteNumber = extra->NextFootnote;
    page.NextEndnoteNumber = extra->NextEndnote;
    page.PendingFootnotes = extra->Footnotes;
    page.PendingEndnotes = extra->Endnotes;
    // While bfRestoring is set, as in a rollback after a shape restart, the shapes keep their
    // present places.
    if (!(page.Flags & bfRestoring)) {
        page.Shapes = extra->Shapes;
        for (size_t i = 0; i < page.Shapes.size(); ++i)
            if (page.Shapes[i].Shape)
                page.Shapes[i].Shape->Rect = extra->ShapeRects[i];
    }
    const size_t n = block->Size() / sizeof(TBoxRecord);
    std::unordered_set<TBox*> recorded;
    recorded.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        TBoxRecord rec;
        std::memcpy(&rec, block->Data() + i * sizeof rec, sizeof rec);
        recorded.insert(rec.Box);
        TBox& box = *rec.Box;
        // Lines are only taken off the end: a box recorded with 3 lines that now has 5 loses the
        // last two. A line since placed in another box keeps that link.
        while (int32_t(box.Lines.size()) > rec.LineCount) {
            if (TLine* line = box.Lines.back(); line && line->Box == &box)
                line->Box = nullptr;
            box.Lines.pop_back();
        }
        box.Rect.bottom = rec.Bottom;
        box.FillY = rec.FillY;
    }
    ReleaseUnrecorded(page, recorded);
}

void DropPageState(TPage& page, TMemory* state)
{
    if (page.SavedStates.empty())
        return;
    if (!state)
        state = page.SavedStates.back();
    auto it = std::find(page.SavedStates.begin(), page.SavedStates.end(), state);
    if (it == page.SavedStates.end())
        return;
    page.SavedStates.erase(it);
    auto& extras = Extras();
    for (size_t i = extras.size(); i-- > 0;)
        if (extras[i].Block == state) {
            extras.erase(extras.begin() + std::ptrdiff_t(i));
            break;
        }
    // The block goes back to the free list for the next save.
    FreeBlocks().emplace_back(state);
}

void DropTopPageState(TPage& page)
{
    DropPageState(page, nullptr);
}

} // namespace vel
