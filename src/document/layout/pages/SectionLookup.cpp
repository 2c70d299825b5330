/*
 * Maps paragraphs, ranges and the selection to the sections that govern them, and works out from
 * that where a format can be applied. SectionOfPar is the centre: it has UpdateSectionRanges
 * rebuild stale ranges from the section-break characters, leads notes and the edited header or
 * footer to a section of the main text, and leaves the rest to a binary search. That search reads
 * SectionsByIndex, sorted by first paragraph, while code that walks neighbouring sections uses the
 * document order in Sections. As ranges are rebuilt on demand, a plain lookup can ask for a page
 * layout reset, so callers must not count on pages surviving it.
 */
#include "document/layout/pages/SectionLookup.h"

#include "document/layout/boxes/Box.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/LayoutService.h"
#include "document/model/Par.h"
#include "services/EngineServices.h"

#include <algorithm>

namespace vel {

namespace {

bool IsContinuous(const TSection* s)
{
    return s && s->SectionFormat.BreakKind == 0;
}

// The section at a position of the main text, or the section of the paragraph.
TSection* SearchSection(TDoc& doc, int32_t index)
{
    const auto& sorted = doc.SectionsByIndex;
    // An empty search copy means that the ranges were not built yet; the last section stands in,
    // and null comes back only without sections.
    if (sorted.empty())
        return doc.Sections.empty() ? nullptr : doc.Sections.back().get();
    // The ranges are inclusive at both ends and hi is exclusive. With sections 0..4 and 5..9,
    // index 7 gives mid = 1 and hits at once; index 12 moves lo to 2, the loop ends and the last
    // section answers.
    size_t lo = 0, hi = sorted.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const TSection* s = sorted[mid];
        if (index < s->FirstPar)
            hi = mid;
        else if (index > s->LastPar)
            lo = mid + 1;
        else
            return sorted[mid];
    }
    return doc.Sections.back().get();
}

} // namespace

void UpdateSectionRanges(TDoc& doc)
{
    if (!doc.Flag(TModeFlag::SectionRangesStale) || doc.Sections.empty())
        return;
    // The flag goes down before the work starts: ScalePageMetrics calls this function while the
    // flag is up, so a layout reset that reaches it must find it lowered, or the two would call
    // each other without end.
    doc.SetFlag(TModeFlag::SectionRangesStale, false);
    const int32_t lastMain = doc.LastParOfStory(stMain);
    if (doc.Sections.size() == 1) {
        TSection& s = *doc.Sections.front();
        s.FirstPar = 0;
        s.LastPar = lastMain;
        s.Index = 0;
    } else {
        size_t k = 0;
        doc.Sections[0]->FirstPar = 0;
        // A paragraph ending in a section break closes section k and the next paragraph opens k +
        // 1. The last section is never closed here, so surplus breaks cannot run past the end of
        // the list.
        for (int32_t i = 0; i <= lastMain && k + 1 < doc.Sections.size(); ++i) {
            const TPar* par = doc.ParAt(i);
            if (par && par->GetLastChar() == scSectionBreak) {
                doc.Sections[k]->LastPar = i;
                doc.Sections[k]->Index = int32_t(k);
                ++k;
                doc.Sections[k]->FirstPar = i + 1;
            }
        }
        // Starts with the section still open, which runs to the end of the main text. Sections
        // left over because there were fewer breaks than sections follow; one whose old start lies
        // before its predecessor's gets an empty range. With lastMain = 9 that is 10..9, which the
        // search cannot hit.
        for (; k < doc.Sections.size(); ++k) {
            doc.Sections[k]->LastPar = lastMain;
            doc.Sections[k]->Index = int32_t(k);
            if (k > 0 && doc.Sections[k]->FirstPar < doc.Sections[k - 1]->FirstPar)
                doc.Sections[k]->FirstPar = lastMain + 1;
        }
    }
    doc.SectionsByIndex.clear();
    for (const auto& s : doc.Sections)
        doc.SectionsByIndex.push_back(s.get());
    // A stable sort leaves sections that compare equal in document order.
    std::stable_sort(doc.SectionsByIndex.begin(), doc.SectionsByIndex.end(), SectionFirstParLess);
    // Pages point to their section and were laid out for the old ranges, so they are not kept.
    EngineService<ILayoutService>().ResetPageLayout(doc);
}

TSection* SectionOfPar(TDoc& doc, int32_t index)
{
    if (doc.Sections.empty())
        return nullptr;
    UpdateSectionRanges(doc);
    if (doc.Flag(TModeFlag::ColumnGeometryStale))
        doc.SetFlag(TModeFlag::ColumnGeometryStale, false);
    const int story = doc.StoryOfPar(index);
    // Notes have no section of their own. In draft views, and for endnotes gathered at the end,
    // the last main-text section counts; the first section's endnote option decides this for the
    // whole document. Otherwise the section that holds the note's reference counts.
    if (story == stFootnotes || story == stEndnotes) {
        const bool draft = doc.ViewMode != TViewMode::PrintLayout;
        const bool endnotesAtEnd = story == stEndnotes && doc.Sections.front()->EndnoteOptions.Position == 3;
        if (draft || endnotesAtEnd)
            return SearchSection(doc, doc.LastParOfStory(stMain));
        // The note text's mark leads to its reference in the main text.
        for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend(); ++it) {
            const TField& m = **it;
            if (m.Kind == mkNoteText && m.Range.Start.Par <= index && index <= m.Range.End.Par && m.Partner)
                return SearchSection(doc, m.Partner->Range.Start.Par);
        }
        // A note paragraph that no mark with a partner covers falls back to the last main-text
        // section.
        return SearchSection(doc, doc.LastParOfStory(stMain));
    }
    if (story == stHeadersFooters && doc.EditedHeaderFooter) {
        const TTextRange& r = doc.EditedHeaderFooter->Range;
        if (r.Start.Par <= index && index <= r.End.Par) {
            // The edited page's section: its page numbers and page setup apply to the text.
            const TPage* page = PageAt(doc, doc.EditedHeaderFooterPage);
            // Without a page, or with a page that has no section, the first section's setup is
            // used.
            return page && page->Section ? page->Section : doc.Sections.front().get();
        }
    }
    return SearchSection(doc, index);
}

TSection* PageSectionOfPar(TDoc& doc, int32_t index)
{
    TSection* s = SectionOfPar(doc, index);
    if (!s)
        return nullptr;
    size_t k = 0;
    while (k < doc.Sections.size() && doc.Sections[k].get() != s)
        ++k;
    // The break that joins two sections is stored in the earlier one, so the test looks at k - 1.
    // If section 0 closes with a continuous break and section 1 does not, a paragraph of section 1
    // leads to section 0, and one of section 2 stays at 2.
    while (k > 0 && k < doc.Sections.size() && IsContinuous(doc.Sections[k - 1].get()))
        --k;
    return k < doc.Sections.size() ? doc.Sections[k].get() : s;
}

std::vector<TSection*> SectionsInRange(TDoc& doc, const TTextRange& range)
{
    std::vector<TSection*> out;
    const TSection* first = SectionOfPar(doc, range.Start.Par);
    const TSection* last = SectionOfPar(doc, range.End.Par);
    bool inside = false;
    for (const auto& s : doc.Sections) {
        if (s.get() == first)
            inside = true;
        if (inside)
            out.push_back(s.get());
        if (s.get() == last)
            break;
    }
    // Nothing was collected when the section of the range's end comes before that of its start:
    // the loop stops at the end section before it switches on. The start's section is then the
    // answer.
    if (out.empty() && first)
        out.push_back(const_cast<TSection*>(first));
    return out;
}

std::vector<TSection*> SectionsInRange(TDoc& doc, const TCompoundFragment& ranges)
{
    std::vector<TSection*> out;
    for (int32_t i = 0; i < ranges.Count(); ++i)
        for (TSection* s : SectionsInRange(doc, ranges[i]))
            if (std::find(out.begin(), out.end(), s) == out.end())
                out.push_back(s);
    // The ranges may come in any order, so the distinct sections found are put back into document
    // order here.
    std::vector<TSection*> ordered;
    for (const auto& s : doc.Sections)
        if (std::find(out.begin(), out.end(), s.get()) != out.end())
            ordered.push_back(s.get());
    return ordered;
}

void ExpandRangeToSectionGroups(TDoc& doc, const TTextRange& range, TTextRange& out)
{
    out = range;
    if (TSection* start = PageSectionOfPar(doc, range.Start.Par)) {
        out.Start.Par = start->FirstPar;
        out.Start.Offset = 0;
    }
    TSection* end = SectionOfPar(doc, range.End.Par);
    if (!end)
        return;
    size_t k = 0;
    while (k < doc.Sections.size() && doc.Sections[k].get() != end)
        ++k;
    while (k + 1 < doc.Sections.size() && IsContinuous(doc.Sections[k + 1].get()))
        ++k;
    const TSection* last = doc.Sections[std::min(k, doc.Sections.size() - 1)].get();
    out.End.Par = last->LastPar;
    const TPar* par = doc.ParAt(last->LastPar);
    out.End.Offset = par ? par->CharCount : 0;
}

int FillApplyToChoices(TDoc& doc, std::vector<std::pair<std::string, int>>* list, uint32_t preferred)
{
    // Indexed by the TApplyTo codes, so both lists must keep the same order.
    static const char* const kTexts[]
        = { "Whole document", "This point forward", "Selected text", "This section", "Selected sections" };
    int answer = -1;
    // The first added code found in `preferred` wins, so the order of the calls below is a
    // ranking. With preferred = 3 (codes 0 and 1) and the caret inside the main text, code 1 is
    // added first and is the answer; at the document's very start only code 0 remains.
    auto add = [&](int code) {
        if (list)
            list->emplace_back(kTexts[code], code);
        if (answer < 0 && (preferred & (1u << code)))
            answer = code;
    };
    const bool several = doc.Sections.size() > 1;
    const TCompoundFragment* sel = doc.Selection.get();
    bool hasSelection = false;
    // One range that is not empty is enough; a selection of bare carets is handled like no
    // selection.
    if (sel)
        for (int32_t i = 0; i < sel->Count(); ++i) {
            const TTextRange& r = (*sel)[i];
            if (r.Start.Par != r.End.Par || r.Start.Offset != r.End.Offset)
                hasSelection = true;
        }
    if (hasSelection) {
        const std::vector<TSection*> touched = SectionsInRange(doc, *sel);
        const int32_t lastMain = doc.LastParOfStory(stMain);
        bool inMain = true;
        bool whole = sel->Count() == 1;
        for (int32_t i = 0; i < sel->Count(); ++i) {
            const TTextRange& r = (*sel)[i];
            if (doc.StoryOfPar(r.Start.Par) != stMain || doc.StoryOfPar(r.End.Par) != stMain)
                inMain = false;
        }
        // Only a single range can be the whole text. The closing character of the last paragraph
        // may be missing from it: with a CharCount of 12, an end offset of 11 is enough.
        if (whole) {
            const TTextRange& r = (*sel)[0];
            const TPar* last = doc.ParAt(lastMain);
            whole = r.Start.Par == 0 && r.Start.Offset == 0 && r.End.Par == lastMain
                && (!last || r.End.Offset >= last->CharCount - 1);
        }
        // Selected text is offered only inside one section and the main text, and not when it
        // would mean the same as the whole document.
        if (touched.size() > 1)
            preferred &= ~(1u << atSelectedText);
        else if (inMain && (!whole || sel->Count() > 1))
            add(atSelectedText);
        if (several)
            add(touched.size() == 1 ? atThisSection : atSelectedSections);
    } else {
        if (several)
            add(atThisSection);
        const bool atStart = doc.Caret.Par == 0 && doc.Caret.Offset == 0;
        if (doc.StoryOfPar(doc.Caret.Par) == stMain && !atStart)
            add(atThisPointForward);
    }
    // Added last and without a condition, so the list always ends with it; the answer is still -1
    // when `preferred` holds none of the added codes.
    add(atWholeDocument);
    return answer;
}

TField* DropCapOfPar(TDoc& doc, int32_t index)
{
    TPar* par = doc.ParAt(index);
    if (!par)
        return nullptr;
    par->Analyze();
    if (!(par->Flags & pfHasDropCap))
        return nullptr;
    TContentReader reader(par->Content);
    TContentItem item;
    // Walks the codes at the paragraph's head: attribute codes and other markers are passed over,
    // and the first text or other code ends the search, so a drop cap further inside is not
    // reported.
    while (reader.Next(item)) {
        if (!item.IsCode || !IsMarkerCode(item.Entry.Code)) {
            if (item.IsCode && IsAttributeCode(item.Entry.Code))
                continue;
            break;
        }
        TField* mark = MarkOfHandle(TMarkHandle(item.Entry.Value));
        if (item.Entry.Code == pcMarkStart && mark && mark->Kind == mkDropCap)
            return mark;
    }
    return nullptr;
}

bool IsParDimmed(const TDoc& doc, int32_t index, bool dimmingOn)
{
    // Dimming is an editing aid, so previews and output are drawn without it.
    if (!dimmingOn || doc.PrintPreview || doc.Flag(TModeFlag::RenderingForOutput))
        return false;
    const bool inHeaders = doc.StoryOfPar(index) == stHeadersFooters;
    return doc.EditedHeaderFooter ? !inHeaders : inHeaders;
}

} // namespace vel
