#include "document/layout/pages/Paginate.h"

#include "document/interfaces/EditingServices.h"
#include "services/EngineServices.h"

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/boxes/PageState.h"
#include "document/layout/flow/BoxFlow.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/flow/LineQueries.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/tables/TableLayout.h"
#include "document/model/ParContent.h"
#include "document/model/ParTextCache.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePosition.h"
#include "document/tables/TableRow.h"

#include <algorithm>

namespace vel {

// The main story's last paragraph is placed, and its whole row when it ends a table.
bool MainStoryPlaced(TDoc& doc);

namespace {

enum : int { kBandContinue = 0, kBandPageDone = 1, kBandRestart = 2 };

bool Print(const TDoc& doc)
{
    return doc.ViewMode == TViewMode::PrintLayout;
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

} // namespace

void GetPageMargins(const TPage& page, int32_t& left, int32_t& right)
{
    const TPageParams& p = page.Section->PageSetup;
    left = p.LeftMargin;
    right = p.RightMargin;
    if (p.MirrorMargins && (page.PageIndex % 2) == 1)
        std::swap(left, right);
}

namespace {

// The fields of a header or footer show the values of the page they are laid out for.
void UpdateHeaderFooterFields(TPage& page, const TField& mark)
{
    EngineService<IPageFieldService>().UpdatePageFields(*page.Doc, page.PageIndex, mark.Range);
}

// Lays a header or footer range out into its area. A floating shape positioned on the way makes the
// area start again around it (each shape is positioned once per page, so the restarts end).
void LayOutAreaRange(TBox& area, const TTextRange& range)
{
    TPage* page = area.Page();
    TDoc& doc = *area.Doc;
    if (!page || doc.Shapes.empty()) {
        TTextRange r = range;
        RelayoutRange(area, r);
        return;
    }
    TMemory* state = SavePageState(*page);
    for (size_t tries = 0; tries <= doc.Shapes.size(); ++tries) {
        TTextRange r = range;
        if (!(RelayoutRange(area, r) & frRestart))
            break;
        page->Flags |= bfRestoring;
        RestorePageState(*page);
        page->Flags &= ~uint32_t(bfRestoring);
    }
    DropPageState(*page, state);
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
    LayOutAreaRange(*area, mark->Range);
    doc.PopFlag();
    ShapesToPageCoords(page);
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
                if (s.Shape && !s.Box)
                    ShiftLineRelative(*s.Shape, -excess);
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

// One band of a page: a box across the page holding the section's columns, each filled with pending
// notes and then the main text from where the last band stopped. The members hold what the steps
// share; Place reads as the order of the steps.
class TBandPlacer {
public:
    TBandPlacer(TPage& page, const TTextPos& flowEnd);
    // Places the band at most `maxHeight` high: kBandContinue, kBandPageDone or kBandRestart.
    int Place(int32_t maxHeight);
    // The number of columns of the band placed last.
    int32_t Columns() const { return columns_; }

private:
    void AddBandBox(int32_t maxHeight);
    void FindSection();
    TBox* AddColumn(int32_t col);
    void RestartNoteNumbers();
    bool FillColumn(TBox& column, int32_t col);
    bool StopsForPageParity(int32_t col) const;
    uint8_t FlowMainText(TBox& column, TTextRange& range);
    bool EndSection(TBox& column);
    void PlaceTrailingNotes(TBox& column);
    void KeepRoomForSeparators();

    TPage& page_;
    TDoc& doc_;
    const bool print_;
    const TTextPos flowEnd_;
    TBox* band_ = nullptr;
    TLine* lastLine_ = nullptr;
    int endedKind_ = -1;
    bool endedOnThisPage_ = false;
    TSection* bandSection_ = nullptr;
    int32_t columns_ = 1;
    int32_t left_ = 0;
    int32_t right_ = 0;
    int32_t nextX_ = 0;
    bool mainDoneAtStart_ = false;
    int result_ = kBandPageDone;
};

TBandPlacer::TBandPlacer(TPage& page, const TTextPos& flowEnd)
    : page_(page)
    , doc_(*page.Doc)
    , print_(Print(doc_))
    , flowEnd_(flowEnd)
{
}

int TBandPlacer::Place(int32_t maxHeight)
{
    AddBandBox(maxHeight);
    FindSection();
    if (print_)
        GetPageMargins(page_, left_, right_);
    else
        left_ = right_ = 360;
    result_ = kBandPageDone;
    mainDoneAtStart_ = MainStoryPlaced(doc_);
    nextX_ = 0;
    for (int32_t col = 0; col < columns_; ++col) {
        TBox* column = AddColumn(col);
        if (col == 0)
            RestartNoteNumbers();
        if (!FillColumn(*column, col))
            break;
    }
    KeepRoomForSeparators();
    return result_;
}

// The band box goes below the last band (or the header area), before the footer area.
void TBandPlacer::AddBandBox(int32_t maxHeight)
{
    band_ = AllocBox(&page_, bkPlain);
    band_->Flags = bfBand;
    int32_t top = page_.Inset.top;
    if (TBox* last = LastBand(page_))
        top = last->Rect.bottom;
    else if (page_.HeaderArea)
        top = page_.HeaderArea->Rect.bottom;
    band_->Rect = { 0, top, page_.Width(), top };
    band_->MaxHeight = maxHeight;
    if (!page_.Children.empty() && (page_.Children.back()->Flags & bfFooter))
        page_.InsertChild(page_.Children.size() - 1, band_);
    else
        page_.AddChild(band_);
}

// Where the main text stands: the last placed line, the kind of the section break that ended there,
// and the section whose columns the band takes.
void TBandPlacer::FindSection()
{
    lastLine_ = FindLastBodyLine(doc_);
    const int32_t lastPar = LastHandledPar(doc_, lastLine_);
    const bool lineEndsPar = lastLine_ && lastLine_->EndChar() >= lastLine_->Par->CharCount;
    endedKind_ = lineEndsPar ? BreakKindAfter(doc_, lastPar) : -1;
    endedOnThisPage_ = lastLine_ && lastLine_->Box && lastLine_->Box->Page() == &page_;
    TSection* section = lastLine_ ? PageSectionOfPar(doc_, NextHandledPar(doc_, lastLine_))
                                  : PageSectionOfPar(doc_, doc_.FirstParOfStory(stMain));
    if (!section && !doc_.Sections.empty())
        section = doc_.Sections.front().get();
    bandSection_ = lastLine_ ? SectionOfPar(doc_, NextHandledPar(doc_, lastLine_)) : section;
    if (!bandSection_)
        bandSection_ = section;
    columns_ = print_ && bandSection_ ? UsableColumnCount(bandSection_->SectionFormat) : 1;
}

// A column box side by side with the previous one; one column spans the band between the margins.
TBox* TBandPlacer::AddColumn(int32_t col)
{
    TBox* column = AllocBox(band_, bkPlain);
    column->Flags = bfColumn;
    column->Column = columns_ > 1 ? uint8_t(col) : kNoColumn;
    if (columns_ == 1) {
        column->Rect = { 0, 0, band_->Width(), 0 };
        column->Inset.left = left_;
        column->Inset.right = right_;
    } else {
        TColumnGeometry g {};
        bandSection_->GetColumnGeometry(col, g);
        TColumnGeometry prev {};
        if (col > 0)
            bandSection_->GetColumnGeometry(col - 1, prev);
        if (col == 0) {
            column->Rect = { 0, 0, left_ + g.Right, 0 };
            column->Inset.left = left_;
        } else {
            column->Rect = { nextX_, 0, nextX_ + g.Right - g.Left, 0 };
            column->Inset.left = prev.Gap / 2;
        }
        if (col == columns_ - 1) {
            column->Rect.right += right_;
            column->Inset.right = right_;
        } else
            column->Inset.right = g.Gap / 2;
    }
    nextX_ = column->Rect.right;
    band_->AddChild(column);
    return column;
}

// Note numbers restart with the band's section, or on every page, as the section asks.
void TBandPlacer::RestartNoteNumbers()
{
    if (!bandSection_)
        return;
    if (!lastLine_) {
        page_.NextFootnoteNumber = bandSection_->FootnoteOptions.StartNumber;
        page_.NextEndnoteNumber = bandSection_->EndnoteOptions.StartNumber;
        return;
    }
    if (!print_)
        return;
    const TNoteOptions& fo = bandSection_->FootnoteOptions;
    const bool sectionRestart = (fo.Restart & 0xFF) == 1 && endedKind_ >= 0;
    const bool pageRestart = (fo.Restart & 0xFF) == 2 && !endedOnThisPage_;
    if (sectionRestart || pageRestart)
        page_.NextFootnoteNumber = fo.StartNumber;
    if ((bandSection_->EndnoteOptions.Restart & 0xFF) == 1 && endedKind_ >= 0)
        page_.NextEndnoteNumber = bandSection_->EndnoteOptions.StartNumber;
}

// A section that starts on an even (odd) page leaves an odd (even) page without its text.
bool TBandPlacer::StopsForPageParity(int32_t col) const
{
    if (!print_ || NotesPending(page_) || endedKind_ < 0 || col != 0)
        return false;
    const bool oddPage = (page_.PageIndex + 1) % 2 == 1;
    const bool firstBand = LastBand(page_) == band_ && !page_.FirstLine(StoryBit(stMain));
    return firstBand && ((endedKind_ == sbEvenPage && oddPage) || (endedKind_ == sbOddPage && !oddPage));
}

// Fills one column: pending notes first, then the main text. False when the band ends here.
bool TBandPlacer::FillColumn(TBox& column, int32_t col)
{
    const TLine* last = FindLastBodyLine(doc_);
    PlaceNotes(column, stFootnotes);
    const bool mainDone = MainStoryPlaced(doc_);
    if (!HasNoteRanges(page_.PendingFootnotes) && HasNoteRanges(page_.PendingEndnotes)
        && (!print_ || endedKind_ >= 0 || mainDone))
        PlaceNotes(column, stEndnotes);
    if (StopsForPageParity(col))
        return false;
    // The notes of the section that ended take the next column before its text does.
    if (endedKind_ >= 0 && NotesPending(page_) && !mainDone)
        return true;
    if (mainDone || mainDoneAtStart_)
        return false;
    TTextRange range { ContinueAfter(doc_, last), flowEnd_ };
    if (ComparePositions(range.Start, range.End) >= 0)
        return false;
    const uint8_t r = FlowMainText(column, range);
    if (r & frRestart) {
        result_ = kBandRestart;
        return false;
    }
    if ((r & frPageBreak) && !NotesPending(page_))
        return false;
    if ((r & frSectionBreak) && EndSection(column))
        return false;
    if ((r & frFinished) && PositionsEqual(flowEnd_, MainEnd(doc_))) {
        PlaceTrailingNotes(column);
        return false;
    }
    if (r & frNothing)
        return false;
    return print_;
}

// Flows the main text into the column's body area. A try that placed nothing is taken back (a
// restart keeps the shape it positioned).
uint8_t TBandPlacer::FlowMainText(TBox& column, TTextRange& range)
{
    TBox* area = GetPageArea(&column, stMain);
    TMemory* state = SavePageState(page_);
    const uint8_t r = RelayoutRange(*area, range);
    if (r & frNothing) {
        if (r & frRestart)
            page_.Flags |= bfRestoring;
        RestorePageState(page_);
        page_.Flags &= ~uint32_t(bfRestoring);
    }
    DropPageState(page_, state);
    return r;
}

// A section break in the text: the section's endnotes follow it when they go to the section's end,
// and the band ends unless notes are still pending. A continuous break lets another band follow on
// this page. True when the band ends.
bool TBandPlacer::EndSection(TBox& column)
{
    const int32_t endPar = LastHandledPar(doc_, FindLastBodyLine(doc_));
    endedKind_ = BreakKindAfter(doc_, endPar);
    if (print_ && bandSection_ && bandSection_->EndnoteOptions.Position == 0)
        if (TSection* ended = SectionOfPar(doc_, endPar)) {
            CollectSectionEndnotes(doc_, page_, *ended);
            PlaceNotes(column, stEndnotes);
        }
    if (NotesPending(page_))
        return false;
    const TSection* next = SectionOfPar(doc_, endPar + 1);
    const TPar* nextPar = doc_.ParAt(endPar + 1);
    const bool nextBreaks = nextPar && nextPar->Format.Get(ppPageBreakBefore) > 0;
    // A section past the flow's end, or footnotes at the bottom of a page that already has some, start
    // a new page.
    const bool forcePage = (next && next->FirstPar > flowEnd_.Par)
        || (bandSection_ && bandSection_->FootnoteOptions.Position == 1
            && page_.FirstLine(StoryBit(stFootnotes)));
    if (endedKind_ == sbContinuous && !nextBreaks && !forcePage && !band_->IsEmptyTree()
        && doc_.StoryOfPar(endPar + 1) == stMain)
        result_ = kBandContinue;
    return true;
}

// The main text is done: the notes that follow it become pending and are placed.
void TBandPlacer::PlaceTrailingNotes(TBox& column)
{
    if (!print_) {
        AppendStory(doc_, stFootnotes, page_.PendingFootnotes);
        AppendStory(doc_, stEndnotes, page_.PendingEndnotes);
    } else if (bandSection_ && bandSection_->EndnoteOptions.Position == 3)
        AppendStory(doc_, stEndnotes, page_.PendingEndnotes);
    else if (const TSection* lastSection = doc_.Sections.empty() ? nullptr : doc_.Sections.back().get())
        CollectSectionEndnotes(doc_, page_, *lastSection);
    PlaceNotes(column, stFootnotes);
    if (!HasNoteRanges(page_.PendingFootnotes))
        PlaceNotes(column, stEndnotes);
}

// Room below each column's last line for the column separator.
void TBandPlacer::KeepRoomForSeparators()
{
    for (TBox* column : band_->Children) {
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
}

int PlaceBand(TPage& page, int32_t maxHeight, const TTextPos& flowEnd, int32_t* columnCount = nullptr)
{
    TBandPlacer placer(page, flowEnd);
    const int result = placer.Place(maxHeight);
    if (columnCount)
        *columnCount = placer.Columns();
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
        column->Children.SortStable([&](const TBox* a, const TBox* b) { return rank(a) < rank(b); });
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

namespace {

// The position of the page's first main-text line; false when the page holds none.
bool MainTextStart(const TPage& page, TTextPos& start)
{
    const TLine* first = page.FirstLine(StoryBit(stMain));
    if (!first || !first->Par)
        return false;
    start = TTextPos { first->Par->GetIndex(), first->FirstChar, 0, 0 };
    return true;
}

void PaginatePages(
    TDoc& doc, int32_t firstPage, int32_t lastPage, const std::function<void(TPage&)>* pageDone)
{
    TGuardedWork guard(doc);
    const TKeepParTextCache keepText;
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
    // Where the main text of the last page holding some begins. Each page's main text begins further
    // on than the one before; a page that would place text again from an earlier position would be
    // followed by the same pages for ever.
    bool started = false;
    TTextPos lastStart {};
    for (int32_t i = PageCount(doc); i-- > 0 && !started;)
        started = MainTextStart(*PageAt(doc, i), lastStart);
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
        FinishPageShapes(*page);
        // A page that placed nothing may stand for an odd or even section start once; a second one in a
        // row means nothing can be placed any more, and pagination ends instead of running forever.
        const bool progress
            = FindLastBodyLine(doc) != before || NotesPending(*page) != pendingBefore || !page->IsEmptyTree();
        emptyRun = progress ? 0 : emptyRun + 1;
        // A page whose main text begins no further on than the last page's is a fault of the layout,
        // not text: pagination ends there too.
        TTextPos start {};
        const bool hasText = MainTextStart(*page, start);
        const bool repeats = hasText && started && ComparePositions(start, lastStart) <= 0;
        if (hasText && !repeats) {
            started = true;
            lastStart = start;
        }
        if (emptyRun >= 2 || repeats) {
            TruncatePages(doc, PageCount(doc) - 1);
            doc.SetFlag(TModeFlag::PaginationComplete, true);
            break;
        }
        if (pageDone)
            (*pageDone)(*page);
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
    // The pages before firstPage were not touched: their rows in the view stay as they are.
    ArrangePages(doc, firstPage);
}

} // namespace

void Paginate(TDoc& doc, int32_t firstPage, int32_t lastPage)
{
    PaginatePages(doc, firstPage, lastPage, nullptr);
}

void PaginateEachPage(TDoc& doc, const std::function<void(TPage&)>& pageDone)
{
    PaginatePages(doc, 0, 0x7FFFFFFF, &pageDone);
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
    // Nothing is laid out any more: the next PaginateToEnd starts again from the first page.
    doc.SetFlag(TModeFlag::PaginationComplete, false);
    doc.SetFlag(TModeFlag::PaginationPartial, false);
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
    LayOutAreaRange(*area, mark->Range);
    page.Doc->PopFlag();
    ShapesToPageCoords(page);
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
