// Output laid out page by page: each page is painted and written as soon as it is final, and the
// layout behind it dropped, so that a long document never holds all its pages at once.
#pragma once

#include <cstdint>
#include <memory>

namespace vel {

class TDoc;
class TPage;

// How an output lays its pages out. Most documents are laid out page by page, each page painted,
// written and dropped before the next. Some need the layout of other pages while a page is painted,
// and are laid out whole first:
// - a header or footer showing a section's page count, a page or note reference or a style
//   reference looks those up in the pages;
// - floating shapes and numbered lines are placed with what earlier pages hold.
// The document's page count, which headers and footers may show, comes from a first pass that keeps
// nothing.
enum class TExportRoad { Whole, PageByPage, CountThenPageByPage };

TExportRoad ChooseExportRoad(TDoc& doc);

// The pass of CountThenPageByPage: lays every page out, keeping nothing, and leaves the page count
// for headers and footers to show.
void CountPagesFirst(TDoc& doc);

// Drops the layout of the pages an output has painted, keeping what the pages still to come are laid
// out from: the last page that holds main text (the next page continues after its last line) and the
// pages whose tables repeat their heading rows on later pages, until those tables end. Each
// paragraph's lines go once no kept page shows them, except in paragraphs that refer to endnotes (a
// section's end gathers its endnotes from the lines of its paragraphs). Before that, the lines of the
// paragraphs that links can point to leave their page and top behind, so links to them can be
// written at the end.
class TPageRelease {
public:
    explicit TPageRelease(TDoc& doc);
    ~TPageRelease();
    TPageRelease(const TPageRelease&) = delete;
    TPageRelease& operator=(const TPageRelease&) = delete;

    // The page is painted: drops what no page still to come needs.
    void PageDone(TPage& page);
    // The page and top (page pixels) of the line holding the position, false when it was never laid
    // out.
    bool Find(int32_t par, int32_t offset, int32_t& page, int32_t& top) const;

private:
    class TState;
    std::unique_ptr<TState> state_;
};

} // namespace vel
