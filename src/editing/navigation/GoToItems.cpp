/*
 * Turns a kind of item and a zero-based index into a text position, and the caret back into an
 * index. Each request builds its list of items afresh from the document, so an index holds only
 * until the next edit. Except for pages, which are numbered by the layout, counting, finding the
 * caret's item and finding an item's start use the same list builder for a kind, which keeps their
 * indexes in agreement. ParseGoToNumber reads no document and works from the index and count
 * handed to it.
 */
#include "editing/navigation/GoToItems.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace vel {

namespace {

constexpr int kFootnoteStory = 1;
constexpr int kEndnoteStory = 2;
// Numbers beyond this many digits are not item numbers of any document.
constexpr size_t kMaxDigits = 9;

// The paragraphs a user counts: those of the editable text that hold more than their paragraph mark.
std::vector<int32_t> CountedParagraphs(TDoc& doc)
{
    TTextRange range;
    GetEditableTextRange(doc, range);
    std::vector<int32_t> pars;
    // The range's end paragraph is included; the bound on ParCount ends the loop if the range
    // reaches past the last paragraph.
    for (int32_t p = range.Start.Par; p <= range.End.Par && p < doc.ParCount(); ++p)
        if (const TPar* par = doc.ParAt(p); par && par->CharCount > 1)
            pars.push_back(p);
    return pars;
}

// Each table by its first paragraph, in the editable text.
std::vector<int32_t> TableStarts(TDoc& doc)
{
    TTextRange range;
    GetEditableTextRange(doc, range);
    std::vector<int32_t> starts;
    for (int32_t p = range.Start.Par; p <= range.End.Par && p < doc.ParCount(); ++p) {
        if (!doc.IsParInTable(p))
            continue;
        starts.push_back(p);
        // Together with the loop's own step this lands just after the table, so a table in
        // paragraphs 4 to 9 gives the single entry 4. std::max keeps p from going backwards, which
        // could make the loop endless.
        p = std::max(p, doc.LastParOfTable(p));
    }
    return starts;
}

// The first paragraph of each run of neighbouring paragraphs that share a section. The empty check
// lets the first paragraph in even when its section is null and so equals the initial `previous`.
std::vector<int32_t> SectionStarts(TDoc& doc)
{
    std::vector<int32_t> starts;
    TSection* previous = nullptr;
    TTextRange range;
    GetMainTextRange(doc, range);
    for (int32_t p = range.Start.Par; p <= range.End.Par && p < doc.ParCount(); ++p) {
        TSection* section = SectionOfPar(doc, p);
        if (section != previous || starts.empty())
            starts.push_back(p);
        previous = section;
    }
    return starts;
}

// Any type but gtFootnote reads the endnotes, so callers sort out the type first.
std::vector<TField*> Notes(TDoc& doc, int type)
{
    std::vector<TField*> notes;
    GetNoteTexts(doc, notes, type == gtFootnote ? kFootnoteStory : kEndnoteStory);
    return notes;
}

// Every line of the main text, page by page.
std::vector<TLine*> AllLines(TDoc& doc)
{
    // Pagination comes first, or lines on pages not yet laid out would be missing from the list.
    PaginateToEnd(doc);
    std::vector<TLine*> lines;
    for (int32_t i = 0; i < PageCount(doc); ++i)
        if (TPage* page = PageAt(doc, i)) {
            const auto onPage = page->CollectLines(StoryBit(0));
            lines.insert(lines.end(), onPage.begin(), onPage.end());
        }
    return lines;
}

// A line without a paragraph is taken to stand in paragraph 0.
TTextPos LineStart(const TLine& line)
{
    return { line.Par ? line.Par->GetIndex() : 0, line.FirstChar, 0, 0 };
}

// The index of the last item whose start is at or before the paragraph.
int32_t LastAtOrBefore(const std::vector<int32_t>& starts, int32_t par)
{
    // With starts 0, 5, 9 and paragraph 7, upper_bound points at 9 (index 2) and the answer is 1.
    // A paragraph before the first start and an empty list both answer 0, so 0 does not prove that
    // an item exists.
    const auto it = std::upper_bound(starts.begin(), starts.end(), par);
    return it == starts.begin() ? 0 : int32_t(it - starts.begin()) - 1;
}

} // namespace

int32_t GoToItemCount(TDoc& doc, int type)
{
    switch (type) {
    case gtPage:
        PaginateToEnd(doc);
        return PageCount(doc);
    case gtSection:
        return int32_t(SectionStarts(doc).size());
    case gtParagraph:
        return int32_t(CountedParagraphs(doc).size());
    case gtLine:
        return int32_t(AllLines(doc).size());
    case gtFootnote:
    case gtEndnote:
        return int32_t(Notes(doc, type).size());
    case gtTable:
        return int32_t(TableStarts(doc).size());
    default:
        return 0;
    }
}

int32_t GoToCurrentItem(TDoc& doc, int type)
{
    const int32_t par = doc.Caret.Par;
    switch (type) {
    case gtPage: {
        TTextPos pos = doc.Caret;
        // A copy of the caret is located, so the caret itself keeps its fields; a negative page
        // reads as the first one.
        LocatePos(doc, pos);
        return std::max(0, pos.Page);
    }
    case gtSection:
        return LastAtOrBefore(SectionStarts(doc), par);
    case gtParagraph: {
        const std::vector<int32_t> pars = CountedParagraphs(doc);
        // The first counted paragraph at or after the caret: with 0, 2, 5 counted, a caret in
        // paragraph 3 gives index 2. Past the last counted paragraph the result equals the count,
        // one beyond the last index.
        return int32_t(std::lower_bound(pars.begin(), pars.end(), par) - pars.begin());
    }
    case gtLine: {
        const std::vector<TLine*> lines = AllLines(doc);
        // Searched from the end, so the first hit is the last line starting at or before the
        // caret.
        for (size_t i = lines.size(); i-- > 0;) {
            const TTextPos start = LineStart(*lines[i]);
            if (ComparePositions(start, doc.Caret) <= 0)
                return int32_t(i);
        }
        return 0;
    }
    case gtFootnote:
    case gtEndnote: {
        const std::vector<TField*> notes = Notes(doc, type);
        for (size_t i = notes.size(); i-- > 0;)
            if (RangeContainsPos(doc.Caret, MarkRange(doc, *notes[i])))
                return int32_t(i);
        return -1;
    }
    case gtTable:
        return LastAtOrBefore(TableStarts(doc), par);
    default:
        return 0;
    }
}

std::optional<TTextPos> GoToItemStart(TDoc& doc, int type, int32_t index)
{
    if (index < 0)
        return std::nullopt;
    // Negative indexes are already turned away, so the cast to size_t keeps the value and one
    // comparison covers the bounds.
    auto fromPars = [index](const std::vector<int32_t>& pars) -> std::optional<TTextPos> {
        if (size_t(index) >= pars.size())
            return std::nullopt;
        return TTextPos { pars[size_t(index)], 0, 0, 0 };
    };
    switch (type) {
    case gtPage: {
        PaginateToEnd(doc);
        // A page without lines (a picture page) is passed over towards later pages.
        for (int32_t i = index; i < PageCount(doc); ++i)
            if (TPage* page = PageAt(doc, i))
                if (TLine* line = page->FirstLine(StoryBit(0)))
                    return LineStart(*line);
        return std::nullopt;
    }
    case gtSection:
        return fromPars(SectionStarts(doc));
    case gtParagraph:
        return fromPars(CountedParagraphs(doc));
    case gtLine: {
        const std::vector<TLine*> lines = AllLines(doc);
        if (size_t(index) >= lines.size())
            return std::nullopt;
        return LineStart(*lines[size_t(index)]);
    }
    case gtFootnote:
    case gtEndnote: {
        const std::vector<TField*> notes = Notes(doc, type);
        if (size_t(index) >= notes.size())
            return std::nullopt;
        return MarkRange(doc, *notes[size_t(index)]).Start;
    }
    case gtTable:
        return fromPars(TableStarts(doc));
    default:
        return std::nullopt;
    }
}

bool GoToItem(TDoc& doc, int type, int32_t index)
{
    // The position is found before anything changes, so a missing item leaves selection and caret
    // as they were.
    const std::optional<TTextPos> pos = GoToItemStart(doc, type, index);
    if (!pos)
        return false;
    Deselect(doc, 0);
    SetCaretPosLineStart(doc, *pos, mcDropSelection);
    ScrollToCaret(doc, 1);
    CaretFormatsChanged(doc);
    return true;
}

// `current` and the result count from 0, the typed number from 1; hence the additions and
// subtractions of 1 below.
std::optional<int32_t> ParseGoToNumber(const std::u16string& text, int32_t current, int32_t count)
{
    // A `current` of -1, the caret being in no note, leads to the first item; on the last item
    // there is no next one.
    if (text.empty())
        return current + 1 < count ? std::optional<int32_t>(current + 1) : std::nullopt;
    const char16_t sign = text[0] == u'-' || text[0] == u'+' ? text[0] : 0;
    const std::u16string digits = sign ? text.substr(1) : text;
    // Nine digits give at most 999999999, which fits an int32_t, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > kMaxDigits
        || !std::ranges::all_of(digits, [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    int32_t n = 0;
    for (const char16_t c : digits)
        n = n * 10 + (c - u'0');
    // Zero is refused with a sign as well, so "+0" does not mean the current item.
    if (n < 1 || count < 1)
        return std::nullopt;
    // With `current` 4, "-2" gives max(1, 3) - 1 = 2, and "-9" is held at 0.
    if (sign == u'-')
        return std::max(1, current - n + 1) - 1;
    // With `current` 4 and a count of 6, "+1" gives 5, and "+9" is held at 5 too.
    if (sign == u'+')
        return std::min(count, current + n + 1) - 1;
    if (n > count)
        return std::nullopt;
    return n - 1;
}

} // namespace vel
