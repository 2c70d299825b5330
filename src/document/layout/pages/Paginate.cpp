#include "document/layout/pages/Paginate.h"

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/boxes/PageState.h"
#include "document/layout/flow/BoxFlow.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/flow/LineQueries.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/sections/SectionLookup.h"
#include "document/layout/tables/TableLayout.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/sections/Section.h"
#include "document/tables/TableRow.h"

#include <algorithm>

namespace vel {

// The main story's last paragraph is placed, and its whole row when it ends a table.
bool MainStoryPlaced(TDoc& doc);

namespace {

enum : int { kBandContinue = 0, kBandPageDone = 1, kBandRestart = 2 };

bool Print(const TDoc& doc)
{
    return doc.ViewMode == 0;
}

TPar* LastMainPar(TDoc& doc, int32_t& index)
{
    index = doc.LastParOfStory(stMain);
    return doc.ParAt(index);
}

TTextPos MainEnd(TDoc& doc)
{
    int32_t last = 0;
    const TPar* par = LastMainPar(doc, last);
    return TTextPos { last, par ? par->CharCount : 0, 0, 0 };
}

// The kind of the section break that ends the paragraph, -1 when none does. A section's break kind
// is that of the break closing it, which the break code carries.
int BreakKindAfter(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p || p->GetSectionBreak() == kNilHandle)
        return -1;
    const TSection* ended = SectionOfHandle(TSectionHandle(p->GetSectionBreak()));
    return ended ? int(ended->SectionFormat.BreakKind) : int(sbNewPage);
}

// The paragraph and offset where the main text continues after the last placed line.
TTextPos ContinueAfter(TDoc& doc, const TLine* line)
{
    if (!line || !line->Par)
        return TTextPos { doc.FirstParOfStory(stMain), 0, 0, 0 };
    const int32_t p = line->Par->GetIndex();
    if (doc.IsParInTable(p)) {
        TTableBox* tb = GetTableBox(line->Box);
        TTextRange row;
        doc.GetRowRange(p, row);
        if (tb) {
            std::vector<TCellBox*> cells = CollectLastRowCells(*tb);
            const TPar* rowEnd = doc.ParAt(row.End.Par);
            if (!cells.empty() && !AreCellsComplete(cells, false))
                return TTextPos { cells.front()->RowRange.Start.Par, 0, 0, 0 };
            if (rowEnd && IsPlaced(*rowEnd))
                return TTextPos { row.End.Par + 1, 0, 0, 0 };
        }
        return TTextPos { row.Start.Par, 0, 0, 0 };
    }
    if (line->EndChar() >= line->Par->CharCount)
        return TTextPos { NextShownPar(doc, p), 0, 0, 0 };
    return TTextPos { p, line->EndChar(), 0, 0 };
}

// The last paragraph the main text is done with: the last placed line's paragraph, or the end of the
// hidden run after it when the line ends its paragraph and a collapsed heading hides what follows.
int32_t LastHandledPar(TDoc& doc, const TLine* line)
{
    if (!line || !line->Par)
        return -1;
    const int32_t p = line->Par->GetIndex();
    if (line->EndChar() < line->Par->CharCount)
        return p;
    return NextShownPar(doc, p) - 1;
}

// The paragraph whose section governs what comes next.
int32_t NextHandledPar(TDoc& doc, const TLine* line)
{
    if (!line)
        return doc.FirstParOfStory(stMain);
    const TTextPos pos = ContinueAfter(doc, line);
    return std::min(pos.Par, doc.LastParOfStory(stMain));
}

bool NotesPending(const TPage& page)
{
    return HasNoteRanges(page.PendingFootnotes) || HasNoteRanges(page.PendingEndnotes);
}

// The story's paragraphs as ranges, split around the notes whose reference a collapsed heading hides.
void AppendStory(TDoc& doc, int story, TCompoundFragment& out)
{
    const int32_t first = doc.FirstParOfStory(story), last = doc.LastParOfStory(story);
    if (first < 0 || last < first)
        return;
    auto addRun = [&](int32_t from, int32_t to) {
        const TPar* toPar = doc.ParAt(to);
        TTextRange r;
        MakeRange(from, 0, to, toPar ? toPar->CharCount : 0, r);
        AddNoteRange(out, r);
    };
    if (!HasCollapsedBlocks(doc)) {
        addRun(first, last);
        return;
    }
    int32_t runStart = -1;
    for (int32_t p = first; p <= last; ++p) {
        const bool hidden = IsNoteOfCollapsedBlock(doc, p);
        if (!hidden && runStart < 0)
            runStart = p;
        if (hidden && runStart >= 0) {
            addRun(runStart, p - 1);
            runStart = -1;
        }
    }
    if (runStart >= 0)
        addRun(runStart, last);
}

// The endnotes referenced in the section (and the directly preceding sections that defer theirs).
void CollectSectionEndnotes(TDoc& doc, TPage& page, const TSection& section)
{
    const bool isLast = !doc.Sections.empty() && doc.Sections.back().get() == &section;
    if (section.PageSetup.PageFlag3 && !isLast)
        return;
    int32_t first = section.FirstPar;
    for (size_t i = 0; i < doc.Sections.size(); ++i)
        if (doc.Sections[i].get() == &section)
            for (size_t j = i; j-- > 0 && doc.Sections[j]->PageSetup.PageFlag3;)
                first = doc.Sections[j]->FirstPar;
    for (int32_t p = first; p <= section.LastPar; ++p)
        if (const TPar* par = doc.ParAt(p); par && !IsParCollapsed(doc, p))
            for (const TLine* line : par->Lines)
                CollectNoteRanges(*line, 1, page.PendingEndnotes);
}

// Places the pending notes of a story in the column's note area: 4 all placed, 8 part, 1 nothing.
int PlaceNotes(TBox& column, int story)
{
    TPage& page = *column.Page();
    TDoc& doc = *page.Doc;
    TCompoundFragment& pending = story == stFootnotes ? page.PendingFootnotes : page.PendingEndnotes;
    if (!HasNoteRanges(pending))
        return frFinished;
    TMemory* state = SavePageState(page);
    TBox* area = GetPageArea(&column, story);
    if (area->IsEmptyTree() && area->Inset.top == 0
        && (Print(doc) || pending.GetRange(0).Start.Par == doc.FirstParOfStory(story))) {
        int32_t granted = 0;
        if (!area->Parent || !GrowChild(*area->Parent, *area, 270, false, granted)) {
            RestorePageState(page);
            DropPageState(page, state);
            return frNothing;
        }
        area->Inset.top = 270;
    }
    int result = frFinished;
    bool any = false;
    while (HasNoteRanges(pending)) {
        TTextRange r = pending.GetRange(0);
        const uint8_t res = RelayoutRange(*area, r);
        if (res & frNothing) {
            result = any ? frPartial : frNothing;
            break;
        }
        any = true;
        if (res & frFinished)
            DropFirstNoteRange(pending);
        else {
            pending.GetRange(0) = r;
            result = frPartial;
            break;
        }
    }
    if (result == frNothing)
        RestorePageState(page);
    DropPageState(page, state);
    return result;
}

TField* HeaderFooterMark(TDoc& doc, const TSection* section, int slot)
{
    auto markOf = [&](const TSection& s) -> TField* {
        switch (slot) {
        case 0:
            return s.EvenHeader;
        case 1:
            return s.Header;
        case 2:
            return s.EvenFooter;
        case 3:
            return s.Footer;
        case 4:
            return s.FirstHeader;
        default:
            return s.FirstFooter;
        }
    };
    if (!section)
        return nullptr;
    for (size_t i = doc.Sections.size(); i-- > 0;) {
        const TSection& s = *doc.Sections[i];
        if (s.FirstPar > section->FirstPar)
            continue;
        if (TField* m = markOf(s))
            return m;
    }
    return nullptr;
}

void GetPageMargins(const TPage& page, int32_t& left, int32_t& right)
{
    const TPageParams& p = page.Section->PageSetup;
    left = p.LeftMargin;
    right = p.RightMargin;
    if (p.MirrorMargins && (page.PageIndex % 2) == 1)
        std::swap(left, right);
}

} // namespace

TPageFieldQueries& PageFieldQueries()
{
    static TPageFieldQueries queries;
    return queries;
}

namespace {

// The fields of a header or footer show the values of the page they are laid out for.
void UpdateHeaderFooterFields(TPage& page, const TField& mark)
{
    if (const auto update = PageFieldQueries().UpdatePageFields)
        update(*page.Doc, page.PageIndex, mark.Range);
}

TBox* LayOutHeaderFooterArea(TPage& page, TField* mark, bool footer)
{
    TDoc& doc = *page.Doc;
    const TPageParams& p = page.Section->PageSetup;
    TBox* area = AllocBox(&page, bkPlain);
    area->Flags = uint32_t(bfArea) | (footer ? uint32_t(bfFooter) : 0u);
    area->Story = stHeadersFooters;
    int32_t left = 0, right = 0;
    GetPageMargins(page, left, right);
    area->Inset.left = left;
    area->Inset.right = right;
    const int32_t top = footer ? p.PageHeight - p.BottomMargin : p.HeaderDistance;
    area->Rect = { 0, top, p.PageWidth, top };
    area->MaxHeight = std::max(1, (p.PageHeight - p.HeaderDistance - p.FooterDistance) / 3);
    page.AddChild(area);
    doc.PushFlagSet(TModeFlag::LayingOutHeadersFooters);
    UpdateHeaderFooterFields(page, *mark);
    TTextRange r = mark->Range;
    RelayoutRange(*area, r);
    doc.PopFlag();
    return area;
}

void BuildHeadersFooters(TPage& page, const TLine* lastLine)
{
    TDoc& doc = *page.Doc;
    const TSection* section = page.Section;
    if (!section)
        return;
    const TPageParams& p = section->PageSetup;
    const TPar* first = doc.ParAt(section->FirstPar);
    const bool titlePage = p.PageFlag2 && first && !IsPlaced(*first) && (!lastLine || lastLine->Par != first);
    int headerSlot = 1, footerSlot = 3;
    if (titlePage) {
        headerSlot = 4;
        footerSlot = 5;
    } else if (p.FacingPages && (page.PageIndex + 1) % 2 == 0) {
        headerSlot = 0;
        footerSlot = 2;
    }
    if (TField* mark = HeaderFooterMark(doc, section, headerSlot)) {
        TBox* area = LayOutHeaderFooterArea(page, mark, false);
        area->Rect.bottom = std::max(area->Rect.bottom, p.TopMargin);
        StackFromTop(*area);
        page.HeaderMark = mark;
        page.HeaderArea = area;
        page.Inset.top = p.HeaderDistance;
        area->MaxHeight = area->Height();
        ReleaseChildren(area);
    }
    if (TField* mark = HeaderFooterMark(doc, section, footerSlot)) {
        TBox* area = LayOutHeaderFooterArea(page, mark, true);
        const int32_t limit = p.PageHeight - p.FooterDistance;
        area->Rect.bottom = std::max(area->Rect.bottom, limit);
        StackFromBottom(*area, false);
        if (area->Rect.bottom > limit) {
            const int32_t excess = area->Rect.bottom - limit;
            area->Rect.top -= excess;
            area->Rect.bottom -= excess;
            for (TPlacedShape& s : page.Shapes)
                if (s.Shape && !s.Box) {
                    s.Shape->Rect.top -= excess;
                    s.Shape->Rect.bottom -= excess;
                }
        }
        page.FooterMark = mark;
        page.FooterArea = area;
        page.Inset.bottom = p.FooterDistance;
        area->MaxHeight = area->Height();
        ReleaseChildren(area);
    }
}

TBox* LastBand(TPage& page)
{
    for (auto it = page.Children.rbegin(); it != page.Children.rend(); ++it)
        if ((*it)->Flags & bfBand)
            return *it;
    return nullptr;
}

struct TBandOutcome {
    bool SectionEnded = false;
};

int PlaceBand(TPage& page, int32_t maxHeight, const TTextPos& flowEnd, int32_t* columnCount = nullptr)
{
    TDoc& doc = *page.Doc;
    const bool print = Print(doc);
    TBox* band = AllocBox(&page, bkPlain);
    band->Flags = bfBand;
    int32_t top = page.Inset.top;
    if (TBox* last = LastBand(page))
        top = last->Rect.bottom;
    else if (page.HeaderArea)
        top = page.HeaderArea->Rect.bottom;
    band->Rect = { 0, top, page.Width(), top };
    band->MaxHeight = maxHeight;
    if (!page.Children.empty() && (page.Children.back()->Flags & bfFooter))
        page.InsertChild(page.Children.size() - 1, band);
    else
        page.AddChild(band);

    TLine* lastLine = FindLastBodyLine(doc);
    const int32_t lastPar = LastHandledPar(doc, lastLine);
    const bool lineEndsPar = lastLine && lastLine->EndChar() >= lastLine->Par->CharCount;
    int endedKind = lineEndsPar ? BreakKindAfter(doc, lastPar) : -1;
    const bool endedOnThisPage = lastLine && lastLine->Box && lastLine->Box->Page() == &page;
    TSection* section = lastLine ? PageSectionOfPar(doc, NextHandledPar(doc, lastLine))
                                 : PageSectionOfPar(doc, doc.FirstParOfStory(stMain));
    if (!section && !doc.Sections.empty())
        section = doc.Sections.front().get();
    TSection* bandSection = lastLine ? SectionOfPar(doc, NextHandledPar(doc, lastLine)) : section;
    if (!bandSection)
        bandSection = section;
    const int32_t columns = print && bandSection ? UsableColumnCount(bandSection->SectionFormat) : 1;
    if (columnCount)
        *columnCount = columns;
    int32_t left = 0, right = 0;
    if (print)
        GetPageMargins(page, left, right);
    else
        left = right = 360;

    int result = kBandPageDone;
    bool sectionEnded = false, stop = false;
    const bool mainDoneAtStart = MainStoryPlaced(doc);
    int32_t x = 0;
    for (int32_t col = 0; col < columns && !stop; ++col) {
        TBox* column = AllocBox(band, bkPlain);
        column->Flags = bfColumn;
        column->Column = columns > 1 ? uint8_t(col) : kNoColumn;
        if (columns == 1) {
            column->Rect = { 0, 0, band->Width(), 0 };
            column->Inset.left = left;
            column->Inset.right = right;
        } else {
            TColumnGeometry g {};
            bandSection->GetColumnGeometry(col, g);
            TColumnGeometry prev {};
            if (col > 0)
                bandSection->GetColumnGeometry(col - 1, prev);
            if (col == 0) {
                column->Rect = { 0, 0, left + g.Right, 0 };
                column->Inset.left = left;
            } else {
                column->Rect = { x, 0, x + g.Right - g.Left, 0 };
                column->Inset.left = prev.Gap / 2;
            }
            if (col == columns - 1) {
                column->Rect.right += right;
                column->Inset.right = right;
            } else
                column->Inset.right = g.Gap / 2;
        }
        x = column->Rect.right;
        band->AddChild(column);

        TLine* last = FindLastBodyLine(doc);
        if (col == 0 && print && bandSection && lastLine) {
            const TNoteOptions& fo = bandSection->FootnoteOptions;
            const bool sectionRestart = (fo.Restart & 0xFF) == 1 && endedKind >= 0;
            const bool pageRestart = (fo.Restart & 0xFF) == 2 && !endedOnThisPage;
            if (sectionRestart || pageRestart)
                page.NextFootnoteNumber = fo.StartNumber;
            if ((bandSection->EndnoteOptions.Restart & 0xFF) == 1 && endedKind >= 0)
                page.NextEndnoteNumber = bandSection->EndnoteOptions.StartNumber;
        } else if (col == 0 && !lastLine && bandSection) {
            page.NextFootnoteNumber = bandSection->FootnoteOptions.StartNumber;
            page.NextEndnoteNumber = bandSection->EndnoteOptions.StartNumber;
        }
        PlaceNotes(*column, stFootnotes);
        const bool mainDone = MainStoryPlaced(doc);
        if (!HasNoteRanges(page.PendingFootnotes) && HasNoteRanges(page.PendingEndnotes)
            && (!print || endedKind >= 0 || mainDone))
            PlaceNotes(*column, stEndnotes);
        const bool pending = NotesPending(page);
        if (print && !pending && endedKind >= 0 && col == 0 && !band->Parent->Children.empty()) {
            const bool oddPage = (page.PageIndex + 1) % 2 == 1;
            const bool firstBand = LastBand(page) == band && !page.FirstLine(StoryBit(stMain));
            if (firstBand && ((endedKind == sbEvenPage && oddPage) || (endedKind == sbOddPage && !oddPage))) {
                stop = true;
                break;
            }
        }
        if (endedKind >= 0 && pending && !mainDone)
            continue;
        if (mainDone || mainDoneAtStart) {
            stop = true;
            break;
        }
        TTextRange range { ContinueAfter(doc, last), flowEnd };
        if (ComparePositions(range.Start, range.End) >= 0) {
            stop = true;
            break;
        }
        TBox* area = GetPageArea(column, stMain);
        TMemory* state = SavePageState(page);
        const uint8_t r = RelayoutRange(*area, range);
        if (r & frNothing) {
            // A restart keeps the shape just positioned on the page.
            if (r & frRestart)
                page.Flags |= bfRestoring;
            RestorePageState(page);
            page.Flags &= ~uint32_t(bfRestoring);
        }
        DropPageState(page, state);
        if (r & frRestart) {
            result = kBandRestart;
            stop = true;
            break;
        }
        const bool notesLeft = NotesPending(page);
        if ((r & frPageBreak) && !notesLeft) {
            stop = true;
            break;
        }
        if (r & frSectionBreak) {
            sectionEnded = true;
            const int32_t endPar = LastHandledPar(doc, FindLastBodyLine(doc));
            endedKind = BreakKindAfter(doc, endPar);
            if (print && bandSection && bandSection->EndnoteOptions.Position == 0) {
                if (TSection* ended = SectionOfPar(doc, endPar)) {
                    CollectSectionEndnotes(doc, page, *ended);
                    PlaceNotes(*column, stEndnotes);
                }
            }
            if (!NotesPending(page)) {
                stop = true;
                const TSection* next = SectionOfPar(doc, endPar + 1);
                const TPar* nextPar = doc.ParAt(endPar + 1);
                const bool nextBreaks = nextPar && nextPar->Format.Get(ppPageBreakBefore) > 0;
                bool forcePage = false;
                if (next && next->FirstPar > flowEnd.Par)
                    forcePage = true;
                if (bandSection && bandSection->FootnoteOptions.Position == 1
                    && page.FirstLine(StoryBit(stFootnotes)))
                    forcePage = true;
                if (endedKind == sbContinuous && !nextBreaks && !forcePage && !band->IsEmptyTree()
                    && doc.StoryOfPar(endPar + 1) == stMain)
                    result = kBandContinue;
                break;
            }
        }
        if ((r & frFinished) && PositionsEqual(flowEnd, MainEnd(doc))) {
            if (!print) {
                AppendStory(doc, stFootnotes, page.PendingFootnotes);
                AppendStory(doc, stEndnotes, page.PendingEndnotes);
            } else if (bandSection && bandSection->EndnoteOptions.Position == 3)
                AppendStory(doc, stEndnotes, page.PendingEndnotes);
            else if (const TSection* lastSection = doc.Sections.empty() ? nullptr : doc.Sections.back().get())
                CollectSectionEndnotes(doc, page, *lastSection);
            PlaceNotes(*column, stFootnotes);
            if (!HasNoteRanges(page.PendingFootnotes))
                PlaceNotes(*column, stEndnotes);
            stop = true;
            break;
        }
        if (r & frNothing) {
            stop = true;
            break;
        }
        if (!print)
            break;
    }
    (void)sectionEnded;
    // Room below each column's last line for the column separator.
    for (TBox* column : band->Children) {
        if (column->Children.empty())
            continue;
        TBox* lastArea = column->Children.back();
        if (lastArea->Children.empty() || !(lastArea->Children.back()->Flags & bfLineBox))
            continue;
        TBox* lb = lastArea->Children.back();
        const TLine* line = lb->LastLine();
        if (!line)
            continue;
        int32_t granted = 0;
        GrowChild(*lastArea, *lb, line->Height / 6, true, granted);
        column->BottomExtra = int16_t(granted);
    }
    return result;
}

void FinishBand(TPage& page, TBox& band, bool pageDone)
{
    TDoc& doc = *page.Doc;
    const TSection* section = page.Section;
    const TPageViewOptions& o = PageViewOptions();
    if (pageDone && Print(doc) && (o.ShowWhiteSpace || doc.PrintPreview || IsMainTextDone(doc))) {
        const int32_t bottom
            = page.FooterArea ? page.FooterArea->Rect.top : page.Height() - page.Inset.bottom;
        band.Rect.bottom = std::max(band.Rect.bottom, bottom);
    }
    band.MaxHeight = band.Height();
    const bool footnotesAtBottom = section && section->FootnoteOptions.Position == 1;
    int32_t separator = 0;
    for (TBox* column : band.Children) {
        column->Rect.bottom = column->Rect.top + band.Height();
        auto rank = [&](const TBox* a) {
            if (a->Story == stMain)
                return 0;
            if (footnotesAtBottom)
                return a->Story == stEndnotes ? 1 : 2;
            return a->Story == stFootnotes ? 1 : 2;
        };
        std::stable_sort(column->Children.begin(), column->Children.end(),
            [&](const TBox* a, const TBox* b) { return rank(a) < rank(b); });
        StackFromTop(*column);
        if (footnotesAtBottom && column->Children.size() >= 2
            && column->Children.back()->Story == stFootnotes) {
            TBox* before = column->Children[column->Children.size() - 2];
            const int32_t gap
                = column->Height() - column->Inset.bottom - column->Children.back()->Rect.bottom;
            if (gap > 0)
                before->Rect.bottom += gap;
            StackFromTop(*column);
        } else if (footnotesAtBottom && column->Children.size() == 1
            && column->Children.back()->Story == stFootnotes)
            StackFromBottom(*column, false);
        for (TBox* area : column->Children)
            StackFromTop(*area);
        if (!column->Children.empty())
            separator = std::max(separator, column->Children.back()->Rect.bottom - column->BottomExtra);
    }
    band.MaxHeight = kUnlimitedHeight;
    if (band.Children.size() > 1 && section && section->SectionFormat.LineBetween)
        band.SeparatorHeight = int16_t(std::min(separator, 32767));
}

int FillBand(TPage& page, const TTextPos& flowEnd, bool& emptyBand)
{
    TDoc& doc = *page.Doc;
    TMemory* state = SavePageState(page);
    int32_t columns = 1;
    int result = PlaceBand(page, kUnlimitedHeight, flowEnd, &columns);
    TBox* band = LastBand(page);
    if (result == kBandContinue && band && Print(doc) && columns > 1) {
        // Balance the columns: the smallest height at which the band still reaches the section break.
        int32_t lo = 1, hi = band->Height();
        doc.PushFlagSet(TModeFlag::BalancingColumns);
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            RestorePageState(page);
            const int r = PlaceBand(page, mid, flowEnd);
            const TBox* b = LastBand(page);
            const bool reached = r == kBandContinue && b && b->Height() <= mid;
            if (reached)
                hi = mid;
            else
                lo = mid + 1;
        }
        RestorePageState(page);
        result = PlaceBand(page, hi, flowEnd);
        doc.PopFlag();
        band = LastBand(page);
    }
    emptyBand = false;
    if (result != kBandRestart && band) {
        if (band->IsEmptyTree()) {
            emptyBand = true;
            RestorePageState(page);
        } else
            FinishBand(page, *band, result == kBandPageDone);
    }
    DropPageState(page, state);
    return result;
}

void FillPage(TPage& page)
{
    TDoc& doc = *page.Doc;
    const TTextPos flowEnd = MainEnd(doc);
    // A newly positioned floating shape makes the page start again around it. Every shape is
    // positioned once per page, so the restarts end.
    TMemory* start = SavePageState(page);
    size_t restarts = 0;
    for (int guard = 0; guard < 1000; ++guard) {
        bool empty = false;
        const int r = FillBand(page, flowEnd, empty);
        if (r == kBandRestart && restarts++ <= doc.Shapes.size()) {
            page.Flags |= bfRestoring;
            RestorePageState(page);
            page.Flags &= ~uint32_t(bfRestoring);
            continue;
        }
        if (r != kBandContinue || empty)
            break;
    }
    DropPageState(page, start);
    if (!PageViewOptions().KeepWrapCache)
        for (TPlacedShape& s : page.Shapes)
            if (s.Shape)
                s.Shape->InvalidateWrapRegion();
}

} // namespace

TLine* FindLastBodyLine(TDoc& doc)
{
    for (int32_t i = PageCount(doc); i-- > 0;)
        if (TLine* line = PageAt(doc, i)->LastLine(StoryBit(stMain)))
            return line;
    return nullptr;
}

bool IsParPlaced(TDoc& doc, int32_t index)
{
    // A hidden paragraph counts as placed with the paragraph that stands for it.
    const TPar* par = doc.ParAt(VisibleParOf(doc, index));
    if (!par || par->Lines.empty())
        return false;
    const TLine* last = par->Lines.back();
    return last->Box != nullptr && last->EndChar() >= par->CharCount;
}

bool MainStoryPlaced(TDoc& doc)
{
    const int32_t last = doc.LastParOfStory(stMain);
    if (!IsParPlaced(doc, last))
        return false;
    // A row's end mark is placed with the row's first piece; a split row is done only when every cell
    // paragraph is.
    if (doc.IsParInTable(last))
        for (int32_t p = doc.FirstParOfRow(last); p < last; ++p)
            if (!IsParPlaced(doc, p))
                return false;
    return true;
}

bool IsMainTextDone(TDoc& doc)
{
    if (!MainStoryPlaced(doc))
        return false;
    const TPage* page = PageAt(doc, PageCount(doc) - 1);
    return !page || !NotesPending(*page);
}

int32_t PageOfPar(TDoc& doc, int32_t index)
{
    const TPar* par = doc.ParAt(index);
    if (!par)
        return -1;
    for (const TLine* line : par->Lines)
        if (line->Box)
            if (const TPage* page = line->Box->Page())
                return page->PageIndex;
    return -1;
}

void Paginate(TDoc& doc, int32_t firstPage, int32_t lastPage)
{
    TGuardedWork guard(doc);
    if (doc.Flag(TModeFlag::SectionRangesStale))
        UpdateSectionRanges(doc);
    // The header or footer being edited keeps its own lines; the pages get it laid out like the others.
    TField* edited = doc.EditedHeaderFooter;
    std::vector<TSavedLayout> editedLayout;
    if (edited && !doc.Flag(TModeFlag::KeepEditedHeaderFooter)) {
        for (int32_t p = edited->Range.Start.Par; p <= edited->Range.End.Par; ++p)
            if (TPar* par = doc.ParAt(p)) {
                editedLayout.emplace_back();
                SaveLayout(*par, editedLayout.back());
            }
        doc.EditedHeaderFooter = nullptr;
    }
    firstPage = std::clamp(firstPage, 0, PageCount(doc));
    TruncatePages(doc, firstPage);
    doc.SetFlag(TModeFlag::PaginationComplete, false);
    doc.SetFlag(TModeFlag::PaginationPartial, false);
    const bool print = Print(doc);
    int emptyRun = 0;
    for (;;) {
        if (IsMainTextDone(doc) || doc.ParCount() == 0) {
            doc.SetFlag(TModeFlag::PaginationComplete, true);
            doc.SetFlag(TModeFlag::LayoutChanged, false);
            if (print)
                DocLayout(doc).CompletedPageCount = PageCount(doc);
            break;
        }
        if (PageCount(doc) > lastPage)
            break;
        TPage* page = AllocPage(doc);
        if (const TPage* prev = PageAt(doc, PageCount(doc) - 1)) {
            page->PendingFootnotes = prev->PendingFootnotes;
            page->PendingEndnotes = prev->PendingEndnotes;
            page->NextFootnoteNumber = prev->NextFootnoteNumber;
            page->NextEndnoteNumber = prev->NextEndnoteNumber;
        }
        AppendPage(doc, page);
        const TLine* lastLine = FindLastBodyLine(doc);
        page->Section = PageSectionOfPar(doc, NextHandledPar(doc, lastLine));
        if (!page->Section && !doc.Sections.empty())
            page->Section = doc.Sections.front().get();
        if (print && page->Section) {
            const TPageParams& p = page->Section->PageSetup;
            page->Rect = { 0, 0, p.PageWidth, p.PageHeight };
            page->Inset = { 0, p.TopMargin, 0, p.BottomMargin };
            if (!doc.Flag(TModeFlag::NoHeadersFooters))
                BuildHeadersFooters(*page, lastLine);
        } else {
            int32_t content = 0, text = 0;
            GetDraftWidths(doc, content, text);
            page->Rect = { 0, 0, content + 720, doc.Shapes.empty() ? 126720 : 31680 };
        }
        const TLine* before = lastLine;
        const bool pendingBefore = NotesPending(*page);
        FillPage(*page);
        // A page that only shows its header and footer loses them.
        bool onlyHeaders = true;
        for (const TBox* child : page->Children)
            if (child != page->HeaderArea && child != page->FooterArea)
                onlyHeaders = false;
        if (onlyHeaders) {
            if (page->HeaderArea)
                RemoveAndRelease(page->HeaderArea);
            if (page->FooterArea)
                RemoveAndRelease(page->FooterArea);
            page->HeaderMark = page->FooterMark = nullptr;
        }
        // A page that placed nothing may stand for an odd or even section start once; a second one in a
        // row means nothing can be placed any more, and pagination ends instead of running forever.
        const bool progress
            = FindLastBodyLine(doc) != before || NotesPending(*page) != pendingBefore || !page->IsEmptyTree();
        emptyRun = progress ? 0 : emptyRun + 1;
        if (emptyRun >= 2) {
            TruncatePages(doc, PageCount(doc) - 1);
            doc.SetFlag(TModeFlag::PaginationComplete, true);
            break;
        }
    }
    if (edited && !doc.Flag(TModeFlag::KeepEditedHeaderFooter)) {
        size_t k = 0;
        for (int32_t p = edited->Range.Start.Par; p <= edited->Range.End.Par && k < editedLayout.size(); ++p)
            if (TPar* par = doc.ParAt(p))
                RestoreLayout(*par, editedLayout[k++]);
        doc.EditedHeaderFooter = edited;
    }
    if (doc.Flag(TModeFlag::PaginationComplete))
        DocLayout(doc).BuiltBeyondFirst = PageCount(doc) > firstPage;
    ArrangePages(doc);
}

void PaginateToEnd(TDoc& doc)
{
    if (!doc.Flag(TModeFlag::PaginationComplete))
        Paginate(doc, PageCount(doc), 0x7FFFFFFF);
}

void DropAllLines(TDoc& doc)
{
    for (int32_t i = 0; i < doc.ParCount(); ++i)
        if (TPar* par = doc.ParAt(i))
            ResetLayout(*par, false, 0);
}

void FreeLayout(TDoc& doc)
{
    TruncatePages(doc, 0);
    DropAllLines(doc);
    ForgetDocLayout(doc);
}

void RelayoutHeaderFooter(TPage& page, TField* mark)
{
    TBox* area = mark == page.HeaderMark ? page.HeaderArea
        : mark == page.FooterMark        ? page.FooterArea
                                         : nullptr;
    if (!area || !mark)
        return;
    ReleaseChildren(area);
    const int32_t top = area->Rect.top, bottom = area->Rect.bottom;
    area->Rect.bottom = area->Rect.top;
    const int32_t maxHeight = area->MaxHeight;
    area->MaxHeight = kUnlimitedHeight;
    page.Doc->PushFlagSet(TModeFlag::LayingOutHeadersFooters);
    UpdateHeaderFooterFields(page, *mark);
    TTextRange r = mark->Range;
    RelayoutRange(*area, r);
    page.Doc->PopFlag();
    area->Rect.top = top;
    area->Rect.bottom = std::max(area->Rect.bottom, bottom);
    area->MaxHeight = maxHeight;
    if (area->Flags & bfFooter)
        StackFromBottom(*area, false);
    else
        StackFromTop(*area);
    UpdatePixelGeometry(*area);
}

bool ReflowPar(TDoc& doc, int32_t index)
{
    TPar* par = doc.ParAt(index);
    if (!par)
        return false;
    const int32_t page = PageOfPar(doc, index);
    auto markFrom = [&](int32_t p) {
        int32_t& from = doc.PostActions.RepaginateFrom;
        from = from == kUnset32 ? p : std::min(from, p);
    };
    const bool alreadyMarked = doc.PostActions.RepaginateFrom != kUnset32;
    // The edit changed the text already, so "placed" here means every old line still sits in a box.
    bool eligible = !alreadyMarked && page >= 0 && !par->Lines.empty() && par->Lines.back()->Box
        && !(par->Flags & pfGenerated) && !(par->Flags & (pfHasShapeAnchors | pfHasDropCap | pfWrapsAround))
        && !par->Lines.empty();
    const int32_t width = eligible ? par->Lines.front()->RightLimit : 0;
    if (eligible)
        for (const TLine* line : par->Lines)
            if (!line->Box || line->RightLimit != width
                || (line->Flags & (lfBeforeSectionMark | lfSectionMarkBeside | lfWrapPiece | lfOwnTop)))
                eligible = false;
    markFrom(std::max(page, 0));
    if (!eligible) {
        ResetLayout(*par, false, 0);
        return false;
    }
    std::vector<TPaginatedLineInfo> placed;
    placed.reserve(par->Lines.size());
    for (const TLine* line : par->Lines)
        placed.emplace_back(*line);
    FormatPar(*par, 0, width);
    par->Flags |= pfFormatted;
    bool same = par->Lines.size() == placed.size();
    for (size_t i = 0; same && i < placed.size(); ++i) {
        const TLine& line = *par->Lines[i];
        same = line.Height == placed[i].Height
            && (line.Flags & lfPageSizedObject) == (placed[i].Flags & lfPageSizedObject);
    }
    if (!same) {
        ResetLayout(*par, false, 0);
        return false;
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        TLine& line = *par->Lines[i];
        placed[i].Restore(line);
        if (line.Box && size_t(line.BoxSlot) < line.Box->Lines.size())
            line.Box->Lines[size_t(line.BoxSlot)] = &line;
    }
    doc.PostActions.RepaginateFrom = kUnset32;
    if (TCellBox* cell = GetCellBox(par->Lines.front()->Box))
        doc.GetCellRange(index, cell->CellRange);
    return true;
}

} // namespace vel
