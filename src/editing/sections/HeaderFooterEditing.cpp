#include "editing/sections/HeaderFooterEditing.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldKeywords.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/layout/view/Zoom.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditServices.h"
#include "editing/content/InsertContent.h"
#include "editing/executor/DocCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/marks/MarkSteps.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/notes/InsertNote.h"
#include "editing/sections/SectionState.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/SubOperation.h"
#include "platform/TextConv.h"
#include "services/formatrecords/ContentCodes.h"

#include <algorithm>

namespace vel {

namespace {

// The built-in styles of header and footer paragraphs.
constexpr int32_t kHeaderStyle = 31;
constexpr int32_t kFooterStyle = 32;
// The margin kept around the edited area when it is scrolled into view.
constexpr int32_t kScrollMarginPixels = 50;

bool IsFooterSlot(int slot)
{
    return slot == 2 || slot == 3 || slot == 5;
}

TPage* LaidOutPage(TDoc& doc, int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index >= PageCount(doc) && !doc.Flag(TModeFlag::PaginationComplete))
        Paginate(doc, PageCount(doc), index);
    return PageAt(doc, index);
}

} // namespace

TField* InsertEmptyHeaderFooter(TDoc& doc, int slot)
{
    TParFormat format = DefaultParFormat();
    TMemory block;
    const int32_t style = EnsureBuiltInStyle(doc, IsFooterSlot(slot) ? kFooterStyle : kHeaderStyle);
    if (style >= 0) {
        if (const TStyle* s = doc.Styles->At(style)) {
            // The paragraph's end mark carries the style's font, which typing there takes.
            TCharFormat font;
            s->GetEffectiveFormat(&font, &format);
            AppendCharFormatCodes(block, font, nullptr);
        }
        format.Set(ppStyle, style);
    }
    AppendContentCode(block, pcSpecialChar, scParEnd);
    AppendParagraphEnd(block, format);
    const TTextPos at { doc.FirstParOfStory(stHeadersFooters), 0 };
    const bool storyHadPars = doc.StoryCounts[stHeadersFooters] > 0;
    InsertContent(doc, std::move(block), at, ifNoMerge, stHeadersFooters, 1);
    if (storyHadPars && doc.StoryOfPar(at.Par + 1) == stHeadersFooters)
        HandBackMarkStarts(doc, at.Par, 1);
    const TPar* par = doc.ParAt(at.Par);
    return InsertMark(doc, NewMark(mkHeaderFooter), { at, { at.Par, par ? par->CharCount : 0 } });
}

namespace {

// The worker of dcMakeHeaderFooter (Data: the slot): an empty header or footer of the built-in
// style for the slot, in front of the header and footer story, held by the first section so that
// every later section without one of its own shows it.
void MakeHeaderFooter(TDoc& doc, int slot)
{
    if (doc.Sections.empty() || slot < 0 || slot > 5)
        return;
    TSection& first = *doc.Sections.front();
    if (*HeaderFooterSlots(first)[size_t(slot)])
        return;
    TField* mark = InsertEmptyHeaderFooter(doc, slot);
    std::array<TField*, 6> marks {};
    const auto slots = HeaderFooterSlots(first);
    for (size_t i = 0; i < slots.size(); ++i)
        marks[i] = *slots[i];
    marks[size_t(slot)] = mark;
    ExecuteStep(std::make_unique<TChangeSectHeadersOperation>(doc, &first, marks));
    MarkRelayoutFrom(doc, 0);
    KeepSelectionAfterEdit(doc);
}

// The edited area of its page, in document pixels.
TRect EditedAreaRect(TDoc& doc)
{
    TPage* page = PageAt(doc, doc.EditedHeaderFooterPage);
    if (!page || !doc.EditedHeaderFooter)
        return {};
    TBox* area = doc.EditedHeaderFooter == page->HeaderMark ? page->HeaderArea
        : doc.EditedHeaderFooter == page->FooterMark        ? page->FooterArea
                                                            : nullptr;
    if (!area)
        return {};
    const TRect pageRect = GetPageViewRect(doc, page->PageIndex);
    const TPoint origin = PointToPagePixels(*area, { 0, 0 });
    return TRect::FromBox(
        pageRect.left + origin.x, pageRect.top + origin.y, area->PixelRect.Width(), area->PixelRect.Height());
}

} // namespace

THeaderFooterSlots SlotsOfPage(TDoc& doc, const TPage& page)
{
    THeaderFooterSlots slots;
    const TSection* section = page.Section;
    if (!section)
        return slots;
    const TPageParams& p = section->PageSetup;
    if (p.PageFlag2 && PageOfPar(doc, section->FirstPar) == page.PageIndex) {
        slots.Header = 4;
        slots.Footer = 5;
    } else if (p.FacingPages && (page.PageIndex + 1) % 2 == 0) {
        slots.Header = 0;
        slots.Footer = 2;
    }
    return slots;
}

void EditHeaderFooter(TDoc& doc, TField* mark, int32_t pageIndex)
{
    TPage* page = LaidOutPage(doc, pageIndex);
    if (!page || !mark || (mark != page->HeaderMark && mark != page->FooterMark))
        return;
    doc.PushFlagSet(TModeFlag::NoRepaint);
    Deselect(doc, 0);
    doc.EditedHeaderFooter = mark;
    doc.EditedHeaderFooterPage = pageIndex;
    RelayoutHeaderFooter(*page, mark);
    TTextPos caret = mark->Range.Start;
    caret.Line = 0;
    LocatePos(doc, caret);
    doc.Caret = caret;
    DocCaretState(doc).Anchor = caret;
    doc.PopFlag();
    CaretFormatsChanged(doc);
    ScrollHeaderFooterIntoView(doc);
    MoveCaret(doc, doc.Caret, mcDropSelection);
    RepaintView(doc);
}

bool EnterHeaderFooter(TDoc& doc, int32_t pageIndex, bool footer)
{
    if (doc.EditedHeaderFooter)
        LeaveHeaderFooter(doc);
    TPage* page = LaidOutPage(doc, pageIndex);
    if (!page || !page->Section)
        return false;
    doc.SavedCaret = doc.Caret;
    if (doc.ViewMode != TViewMode::PrintLayout)
        SetViewMode(doc, TViewMode::PrintLayout);
    TField* mark = footer ? page->FooterMark : page->HeaderMark;
    if (!mark) {
        const THeaderFooterSlots slots = SlotsOfPage(doc, *page);
        ExecuteCommand<dcMakeHeaderFooter>(doc, { .Slot = footer ? slots.Footer : slots.Header });
        page = LaidOutPage(doc, pageIndex);
        if (!page)
            return false;
        mark = footer ? page->FooterMark : page->HeaderMark;
        if (!mark)
            return false;
    }
    EditHeaderFooter(doc, mark, pageIndex);
    return doc.EditedHeaderFooter == mark;
}

void LeaveHeaderFooter(TDoc& doc)
{
    if (!doc.EditedHeaderFooter)
        return;
    doc.PushFlagSet(TModeFlag::NoRepaint);
    Deselect(doc, 0);
    doc.PopFlag();
    TPage* page = PageAt(doc, doc.EditedHeaderFooterPage);
    TField* mark = doc.EditedHeaderFooter;
    doc.EditedHeaderFooter = nullptr;
    doc.EditedHeaderFooterPage = -1;
    doc.SetFlag(TModeFlag::HideDocumentText, false);
    // The page keeps only its areas' rectangles again; their text is laid out when painted.
    if (page) {
        TBox* area = mark == page->HeaderMark ? page->HeaderArea
            : mark == page->FooterMark        ? page->FooterArea
                                              : nullptr;
        if (area)
            ReleaseChildren(area);
    }
    TTextPos caret = doc.SavedCaret;
    if (caret.Par < 0 || caret.Par > doc.LastParOfStory(stMain))
        caret = { 0, 0, 0, 0 };
    caret.Offset = std::clamp(caret.Offset, 0, std::max(0, doc.ParAt(caret.Par)->CharCount - 1));
    caret.Line = 0;
    LocatePos(doc, caret);
    MoveCaret(doc, caret, mcDropSelection);
    DocCaretState(doc).Anchor = doc.Caret;
    CaretFormatsChanged(doc);
    RepaintView(doc);
}

bool SwitchHeaderFooter(TDoc& doc)
{
    TField* edited = doc.EditedHeaderFooter;
    const int32_t pageIndex = doc.EditedHeaderFooterPage;
    const TPage* page = PageAt(doc, pageIndex);
    if (!edited || !page)
        return false;
    const bool footer = edited == page->HeaderMark;
    // Entering leaves the edited one first (the body caret comes back and is kept again); the
    // hidden body stays hidden.
    const bool hidden = doc.Flag(TModeFlag::HideDocumentText);
    const bool entered = EnterHeaderFooter(doc, pageIndex, footer);
    doc.SetFlag(TModeFlag::HideDocumentText, hidden && entered);
    if (hidden && entered)
        RepaintView(doc);
    return entered;
}

bool ShowAdjacentHeaderFooter(TDoc& doc, bool forward)
{
    TField* edited = doc.EditedHeaderFooter;
    const TPage* from = PageAt(doc, doc.EditedHeaderFooterPage);
    if (!edited || !from)
        return false;
    const bool header = edited == from->HeaderMark;
    const TSection* editedSection = from->Section;
    const int32_t step = forward ? 1 : -1;
    for (int32_t index = from->PageIndex + step; index >= 0; index += step) {
        // Forward, pagination is brought up to the page first.
        TPage* page = forward ? LaidOutPage(doc, index) : PageAt(doc, index);
        if (!page)
            break;
        TField* mark = header ? page->HeaderMark : page->FooterMark;
        if (!mark || !page->Section || (page->Section == editedSection && mark == edited))
            continue;
        // Only the first pages of a section bring its variants: the first page, and the one or
        // two after it when the first page or odd and even pages have their own.
        const TPageParams& p = page->Section->PageSetup;
        const int32_t bound = (p.PageFlag2 ? 1 : 0) + (p.FacingPages ? 1 : 0);
        if (index - PageOfPar(doc, page->Section->FirstPar) > bound)
            continue;
        EditHeaderFooter(doc, mark, index);
        return doc.EditedHeaderFooter == mark;
    }
    return false;
}

void ToggleDocumentTextHidden(TDoc& doc)
{
    if (!doc.EditedHeaderFooter)
        return;
    doc.SetFlag(TModeFlag::HideDocumentText, !doc.Flag(TModeFlag::HideDocumentText));
    RepaintView(doc);
}

bool EnterHeaderFooterAtCaret(TDoc& doc, bool footer)
{
    int32_t page = doc.EditedHeaderFooterPage;
    if (!doc.EditedHeaderFooter) {
        TTextPos caret = doc.Caret;
        LocatePos(doc, caret);
        page = doc.StoryOfPar(caret.Par) == stMain ? PageOfPar(doc, caret.Par) : -1;
        if (caret.Page >= 0)
            page = caret.Page;
    }
    return EnterHeaderFooter(doc, std::max(page, 0), footer);
}

void ToggleHeaderFooterEditing(TDoc& doc)
{
    if (doc.EditedHeaderFooter) {
        LeaveHeaderFooter(doc);
        return;
    }
    EnterHeaderFooterAtCaret(doc, false);
}

void ScrollHeaderFooterIntoView(TDoc& doc)
{
    const TRect area = EditedAreaRect(doc);
    if (area.Width() <= 0 && area.Height() <= 0)
        return;
    const int32_t height = doc.Form ? doc.Form->ClientHeight() : 0;
    const int32_t margin = std::min(kScrollMarginPixels, std::max(0, height) / 8);
    TRect r = area;
    r.top -= margin;
    r.bottom += margin;
    // Sideways the view stays where it is.
    r.left = doc.ScrollPos[0] + 15;
    r.right = r.left + 1;
    ScrollRectIntoView(doc, r, 0);
}

int HeaderFooterAreaAt(TDoc& doc, int32_t x, int32_t y, int32_t& pageIndex)
{
    pageIndex = -1;
    if (doc.ViewMode != TViewMode::PrintLayout || doc.PrintPreview)
        return 0;
    THitRecord hit;
    HitTestDoc(doc, { x, y }, hit);
    TPage* page = PageAt(doc, hit.Page);
    if (!page)
        return 0;
    const TRect r = GetPageViewRect(doc, hit.Page);
    if (!r.Contains({ x, y }))
        return 0;
    pageIndex = hit.Page;
    if (y < r.top + TwipsToPixels(doc, page->BodyTop()))
        return 1;
    if (y >= r.bottom - TwipsToPixels(doc, page->BodyBottomReserve()))
        return 2;
    return 0;
}

bool InsertPageNumberField(TDoc& doc)
{
    if (doc.CheckReadOnly())
        return false;
    ExecuteCommand<dcInsertFieldOfCode>(doc, { .Type = ftPage });
    return true;
}

void RegisterHeaderFooterCommands()
{
    // Data: the slot (0-5).
    RegisterCommandWorker<dcMakeHeaderFooter>([](TDoc& doc, const TMakeHeaderFooterArgs& args) {
        MakeHeaderFooter(doc, args.Slot);
        return true;
    });
    // A copy of the prepared field goes in at the caret over a blank that stands for its result (an
    // empty mark would leave its codes for the typing that follows to split), and the caret goes
    // after it.
    RegisterCommandWorker<dcInsertPreparedField>([](TDoc& doc, const TInsertPreparedFieldArgs& args) {
        const TField* prepared = args.Field;
        if (!prepared || prepared->Kind != mkField)
            return false;
        const TTextPos at = doc.Caret;
        UpdateTypingFormat(doc, at, tfAtPosition);
        auto field = NewField(prepared->FieldType);
        field->Text = prepared->Text;
        InsertPlainText(doc, u" ", at, 0);
        const TTextPos end { at.Par, at.Offset + 1, 0, 0 };
        InsertMark(doc, std::move(field), { at, end });
        CurrentPostActions(doc).NewCaret = end;
        return true;
    });
    // A page number's result is a placeholder that the layout of each page (or the next field
    // update) replaces; any other field shows its result at once. The field takes the format at the
    // caret.
    RegisterCommandWorker<dcInsertFieldOfCode>([](TDoc& doc, const TInsertFieldOfCodeArgs& args) {
        const uint8_t type = args.Type;
        const std::string_view keyword = FieldKeyword(type);
        if (keyword.empty() || keyword == "?")
            return false;
        const TTextPos at = doc.Caret;
        UpdateTypingFormat(doc, at, tfAtPosition);
        auto field = NewField(type);
        field->Text = u" " + Utf8ToUtf16(keyword);
        if (args.Arguments && !args.Arguments->empty())
            field->Text += u" " + *args.Arguments;
        field->Text += u" ";
        std::u16string result = type == ftPage ? std::u16string(u"1") : EvaluateFieldResult(doc, *field);
        // A field needs some text to stand over, so that the user can see and select it.
        if (result.empty())
            result = u" ";
        InsertPlainText(doc, result, at, 0);
        const TTextPos end { at.Par, at.Offset + int32_t(result.size()), 0, 0 };
        InsertMark(doc, std::move(field), { at, end });
        CurrentPostActions(doc).NewCaret = end;
        return true;
    });
}

} // namespace vel
