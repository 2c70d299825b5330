#include "formats/export/pages/PageByPage.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/flow/LineNumbering.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/tables/TableLayout.h"
#include "document/pages/Section.h"
#include "document/paint/lines/LinePainter.h"
#include "editing/marks/MarkList.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace vel {

namespace {

TFieldTypeSet FieldTypes(std::initializer_list<int> types)
{
    TFieldTypeSet set;
    for (int type : types)
        set.Add(type);
    return set;
}

} // namespace

TExportRoad ChooseExportRoad(TDoc& doc)
{
    if (!doc.Shapes.empty())
        return TExportRoad::Whole;
    for (const auto& section : doc.Sections)
        if (SectionNumbersLines(section.get()))
            return TExportRoad::Whole;
    if (HeaderFooterHasFields(doc, FieldTypes({ ftSectionPages, ftPageRef, ftNoteRef, ftStyleRef })))
        return TExportRoad::Whole;
    return HeaderFooterHasFields(doc, FieldTypes({ ftNumPages })) ? TExportRoad::CountThenPageByPage
                                                                  : TExportRoad::PageByPage;
}

namespace {

bool HoldsTableWithHeadingRows(const TBox& box)
{
    if (box.Kind == bkTable && static_cast<const TTableBox&>(box).HeadingRows > 0)
        return true;
    for (const TBox* child : box.Children)
        if (HoldsTableWithHeadingRows(*child))
            return true;
    return false;
}

} // namespace

void CountPagesFirst(TDoc& doc)
{
    TPageRelease count(doc);
    PaginateEachPage(doc, [&](TPage& page) { count.PageDone(page); });
    const int32_t pages = PageCount(doc);
    DropAllLines(doc);
    DropPages(doc);
    DocLayout(doc).CompletedPageCount = pages;
}

class TPageRelease::TState {
public:
    explicit TState(TDoc& doc)
        : doc_(doc)
        , targets_(size_t(std::max(doc.ParCount(), 0)), 0)
        , nextMain_(std::max(doc.FirstParOfStory(stMain), 0))
        , nextNote_(doc.FirstParOfStory(stFootnotes))
    {
        for (const auto& mark : doc.Marks)
            if (mark && (mark->Kind == uint8_t(mkBookmark) || IsNoteMarkKind(mark->Kind))
                && size_t(mark->Range.Start.Par) < targets_.size())
                targets_[size_t(mark->Range.Start.Par)] = 1;
        for (const auto& mark : doc.Marks)
            if (mark && mark->Kind == uint8_t(mkNoteReference) && mark->Partner
                && (mark->Partner->NoteFlags & 1) && size_t(mark->Range.Start.Par) < targets_.size())
                targets_[size_t(mark->Range.Start.Par)] |= kRefersToEndnote;
        for (const auto& section : doc.Sections)
            if (section && section->PageSetup.PageFlag2 && size_t(section->FirstPar) < targets_.size())
                targets_[size_t(section->FirstPar)] |= kStartsTitledSection;
    }

    void PageDone(TPage& page)
    {
        RecordTargets(page);
        int32_t keep = page.PageIndex;
        while (keep > released_ && !PageAt(doc_, keep)->LastLine(StoryBit(stMain)))
            --keep;
        // Once a page with main text continues no table, the tables of the pages held for their
        // heading rows have ended.
        if (!held_.empty() && page.LastLine(StoryBit(stMain)) && !ContinuesTable(page)) {
            for (int32_t index : held_)
                Release(*PageAt(doc_, index));
            held_.clear();
        }
        // A section with a title page of its own tells its first page from the others by whether its
        // first paragraph is placed already: the page holding it stays while pages of that section
        // are still to come.
        for (auto it = titles_.begin(); it != titles_.end();) {
            if (page.Section == it->second) {
                ++it;
                continue;
            }
            Hold(it->first);
            it = titles_.erase(it);
        }
        // The pages the tables of the last main line still need stay until they need them no more.
        const std::vector<int32_t> needed = PagesTablesNeed(keep);
        auto isNeeded
            = [&](int32_t index) { return std::find(needed.begin(), needed.end(), index) != needed.end(); };
        for (auto it = pinned_.begin(); it != pinned_.end();) {
            if (isNeeded(*it)) {
                ++it;
                continue;
            }
            Retire(*it, page);
            it = pinned_.erase(it);
        }
        for (; released_ < keep; ++released_) {
            if (isNeeded(released_))
                pinned_.push_back(released_);
            else
                Retire(released_, page);
        }
        DropMainLines();
        DropNoteLines();
    }

    // The page and top (page pixels) of the line holding the position, false when it was never laid
    // out.
    bool Find(int32_t par, int32_t offset, int32_t& page, int32_t& top) const
    {
        const auto it = lines_.find(par);
        if (it == lines_.end() || it->second.empty())
            return false;
        const TTargetLine* found = &it->second.front();
        for (const TTargetLine& line : it->second)
            if (line.FirstChar <= offset)
                found = &line;
        page = found->Page;
        top = found->Top;
        return true;
    }

private:
    static constexpr uint8_t kRefersToEndnote = 2;
    static constexpr uint8_t kStartsTitledSection = 4;

    // A page before the kept one is done with: it stays while its section's title page is told from
    // the others by it, or while its tables repeat their heading rows; else it is released.
    void Retire(int32_t index, const TPage& current)
    {
        TPage* old = PageAt(doc_, index);
        if (const TSection* section = TitledSectionStarting(*old); section && section == current.Section)
            titles_.emplace_back(index, section);
        else
            Hold(index);
    }

    // The pages the layout of the next page reads while the last main line (on page `keep`) lies in
    // a table, as it reads them when every page is kept: the page placing the table's lead paragraph
    // (a table box continues the table only once that is placed) and the page placing the end mark
    // of the line's row (the text goes on after the row only once that is placed). Without them the
    // next page would lay the table out again from its start, and again on the page after.
    std::vector<int32_t> PagesTablesNeed(int32_t keep) const
    {
        std::vector<int32_t> pages;
        const TPage* kept = keep >= 0 && keep < PageCount(doc_) ? PageAt(doc_, keep) : nullptr;
        const TLine* last = kept ? kept->LastLine(StoryBit(stMain)) : nullptr;
        auto pageOf = [&](int32_t par) {
            const TPar* p = doc_.ParAt(par);
            if (!p || p->Lines.empty() || !p->Lines.front()->Box)
                return;
            if (const TPage* on = p->Lines.front()->Box->Page(); on && on->PageIndex < keep)
                pages.push_back(on->PageIndex);
        };
        for (const TBox* b = last ? last->Box : nullptr; b; b = b->Parent) {
            if (b->Kind == bkCell)
                pageOf(static_cast<const TCellBox*>(b)->RowRange.End.Par);
            else if (b->Kind == bkTable)
                pageOf(TableLeadPar(doc_, static_cast<const TTableBox*>(b)->FirstPar));
        }
        return pages;
    }

    // Releases the painted page, or holds it while its tables repeat their heading rows.
    void Hold(int32_t index)
    {
        TPage* old = PageAt(doc_, index);
        if (HoldsTableWithHeadingRows(*old))
            held_.push_back(index);
        else
            Release(*old);
    }

    // The section with a title page whose first paragraph begins on the page, or null.
    const TSection* TitledSectionStarting(TPage& page) const
    {
        for (TLine* line : page.CollectLines(StoryBit(stMain))) {
            if (!line->Par || line->FirstChar != 0)
                continue;
            const int32_t par = line->Par->GetIndex();
            if (par < 0 || size_t(par) >= targets_.size() || !(targets_[size_t(par)] & kStartsTitledSection))
                continue;
            for (const auto& section : doc_.Sections)
                if (section && section->FirstPar == par)
                    return section.get();
        }
        return nullptr;
    }

    struct TTargetLine {
        int32_t FirstChar = 0;
        int32_t Page = 0;
        int32_t Top = 0;
    };

    void RecordTargets(TPage& page)
    {
        for (TLine* line :
            page.CollectLines(StoryBit(stMain) | StoryBit(stFootnotes) | StoryBit(stEndnotes))) {
            if (!line->Par)
                continue;
            const int32_t par = line->Par->GetIndex();
            if (par < 0 || size_t(par) >= targets_.size() || !(targets_[size_t(par)] & 1))
                continue;
            TTargetLine target;
            target.FirstChar = line->FirstChar;
            if (!PlacedLineTop(*line, target.Page, target.Top))
                continue;
            std::vector<TTargetLine>& list = lines_[par];
            const auto at = std::find_if(list.begin(), list.end(),
                [&](const TTargetLine& l) { return l.FirstChar > target.FirstChar; });
            list.insert(at, target);
        }
    }

    static bool ContinuesTable(const TBox& box)
    {
        if (box.Kind == bkTable && !(box.Flags & bfTableStart))
            return true;
        for (const TBox* child : box.Children)
            if (ContinuesTable(*child))
                return true;
        return false;
    }

    // Drops the page's boxes, and the lines of the paragraphs passed already that it showed last.
    void Release(TPage& page)
    {
        std::vector<TPar*> shown;
        for (TLine* line : page.CollectLines(StoryBit(stMain)))
            if (line->Par && (shown.empty() || shown.back() != line->Par))
                shown.push_back(line->Par);
        ReleaseChildren(&page);
        page.HeaderArea = page.FooterArea = nullptr;
        for (TPar* par : shown)
            if (par->GetIndex() < nextMain_)
                DropLines(*par);
    }

    void DropLines(TPar& par)
    {
        const int32_t index = par.GetIndex();
        if (par.Lines.empty() || AnyLineInPage(par)
            || (size_t(index) < targets_.size() && (targets_[size_t(index)] & kRefersToEndnote)))
            return;
        ResetLayout(par, false, 0);
    }

    static bool AnyLineInPage(const TPar& par)
    {
        return std::any_of(par.Lines.begin(), par.Lines.end(), [](const TLine* l) { return l->Box; });
    }

    // The main text's paragraphs before the first one a kept page shows (from the start of its table
    // row, whose cells the layout looks at together).
    void DropMainLines()
    {
        int32_t limit = -1;
        for (int32_t k = released_; k < PageCount(doc_) && limit < 0; ++k)
            if (const TLine* line = PageAt(doc_, k)->FirstLine(StoryBit(stMain)); line && line->Par)
                limit = line->Par->GetIndex();
        if (limit < 0)
            return;
        if (doc_.IsParInTable(limit))
            limit = doc_.FirstParOfRow(limit);
        for (; nextMain_ < limit; ++nextMain_)
            if (TPar* par = doc_.ParAt(nextMain_))
                DropLines(*par);
    }

    // Notes are laid out in order: each whole note no page shows any more, up to the first that is
    // still shown, partly placed or not laid out yet.
    void DropNoteLines()
    {
        if (nextNote_ < 0)
            return;
        const int32_t last = doc_.LastParOfStory(stFootnotes);
        for (; nextNote_ <= last; ++nextNote_) {
            TPar* par = doc_.ParAt(nextNote_);
            if (!par)
                continue;
            if (par->Lines.empty() || AnyLineInPage(*par) || par->Lines.back()->EndChar() < par->CharCount)
                break;
            DropLines(*par);
        }
    }

    TDoc& doc_;
    std::vector<uint8_t>
        targets_; // by paragraph: 1 links may point into it, kRefersToEndnote, kStartsTitledSection
    std::vector<int32_t> held_; // pages kept for the heading rows of their tables
    std::vector<int32_t> pinned_; // pages kept while the tables of the last main line need them
    std::vector<std::pair<int32_t, const TSection*>> titles_; // pages kept for their section's title page
    std::unordered_map<int32_t, std::vector<TTargetLine>> lines_;
    int32_t released_ = 0; // pages before it are dropped (or kept for their heading rows)
    int32_t nextMain_ = 0;
    int32_t nextNote_ = -1;
};

TPageRelease::TPageRelease(TDoc& doc)
    : state_(std::make_unique<TState>(doc))
{
}

TPageRelease::~TPageRelease() = default;

void TPageRelease::PageDone(TPage& page)
{
    state_->PageDone(page);
}

bool TPageRelease::Find(int32_t par, int32_t offset, int32_t& page, int32_t& top) const
{
    return state_->Find(par, offset, page, top);
}

} // namespace vel
