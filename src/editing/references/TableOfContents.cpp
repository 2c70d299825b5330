/*
 * Builds a table of contents at the caret, or at the end of the selection, and keeps the TOC
 * styles and heading levels it depends on. GenerateToc is the centre: it removes a table already
 * at the place, works out a level per style, collects headings as text plus bookmark name, inserts
 * one paragraph per heading, and then adds styles, tab stops, page numbers, links and the
 * enclosing field. The order matters because headings are remembered by bookmark, not by position,
 * and page numbers can be read only after the text is in and the document is paginated. Formatting
 * given to a table's paragraphs passes through the document's TOC styles, which is how it reaches
 * the next generation. The remaining functions translate between style sheets and options, change
 * outline levels as one undoable operation, and register the command with its follow-up field
 * update.
 */
#include "editing/references/TableOfContents.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/Style.h"
#include "document/styles/StyleManager.h"
#include "editing/content/TextPrimitives.h"
#include "editing/executor/Executor.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/references/Index.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/Operation.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/texts/UiTexts.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int kBookmarkMissingText = 1788;
constexpr int kNoHeadingsText = 1794;
constexpr int kNoHeadingsInBookmarkText = 1795;
constexpr int kCreateHeadingsText = 1796;
constexpr int kCommonHeadingsText = 1797;
constexpr int kTocTitleText = 1798;
constexpr int32_t kTableOfContentsErrorColour = 0xC0;
constexpr uint8_t kRightTab = 2;
constexpr uint8_t kDotLeader = 1;
// As RightAlignKind this is no leader itself: ApplyRightTabs then takes the leader of the
// paragraph's last tab stop, or dots when the paragraph has none.
constexpr uint8_t kLeaderFromParagraph = 255;
// Left indent added per TOC level for styles made from nothing.
constexpr int32_t kTocLevelIndent = 240;

std::u16string Text(int id)
{
    return Utf8ToUtf16(UiText(id));
}

// Only the first %s is filled in; a text without one comes back unchanged.
std::u16string Replace(std::u16string text, std::u16string_view arg)
{
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, arg);
    return text;
}

// One heading collected for the table.
struct TTocEntry {
    std::u16string Text;
    std::u16string Bookmark;
    int32_t Level = 1;
};

// The heading's bookmark: the first bookmark starting in it, else a new one over its text.
std::u16string HeadingBookmark(TDoc& doc, int32_t index)
{
    // An existing bookmark is reused, so generating again does not add another one to the same
    // heading. Hidden bookmarks are passed over, and a bookmark that merely runs through the
    // heading from an earlier paragraph does not count.
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkBookmark && mark->Range.Start.Par == index
            && !(mark->MarkFlags & mfHiddenBookmark))
            return mark->Text;
    const TPar& par = *doc.ParAt(index);
    int32_t start = 0;
    // Leading break characters stay outside the new bookmark. The search stops at the paragraph
    // mark, so a paragraph of breaks alone gives an empty range there.
    while (start < par.CharCount - 1 && par.GetChar(start) >= scParEnd && par.GetChar(start) <= scPageBreak)
        ++start;
    TTextRange range;
    MakeRange(index, start, index, std::max(par.CharCount - 1, start), range);
    const std::u16string name = MakeBookmarkName(doc, range);
    InsertMark(doc, NewBookmark(name), range);
    return name;
}

// The entry text of a heading: its list label, then its text with breaks and tabs as blanks (none at
// the start) and note numbers left out.
std::u16string EntryText(const TPar& par)
{
    std::u16string text;
    // The label goes in first, so a tab or break that opens the heading after it does become a
    // blank: label "1." and text "\tIntro" give "1. Intro", while without a label the result is
    // "Intro".
    if (par.HasNumberedListLabel())
        text = par.GetListNumberText();
    TParText units(par);
    // The loop stops before the last character, the paragraph mark, because GenerateToc ends each
    // entry with a mark of its own.
    for (int32_t k = 0; k < par.CharCount - 1; ++k) {
        const char16_t c = units[size_t(k)];
        if (c >= scColumnBreak && c <= scTab) {
            if (!text.empty())
                text += u' ';
        } else if (c == scNoBreakSpace) {
            text += u'\u00A0';
        } else if (c == scNoBreakHyphen) {
            text += u'\u2011';
        } else if (c >= 32) {
            text += c;
        }
    }
    return text;
}

// The level of each style, from the \t list or the styles' outline levels; answers the level limit.
int32_t StyleLevels(const TDoc& doc, const TTOC_Options& options, std::vector<int32_t>& levels, bool& matched)
{
    // The parser may fill fewer places than there are styles; the resize gives the rest level 0,
    // meaning not collected, so the vector can be indexed by style.
    matched = doc.Styles->ParseTocStyles(options.Styles, levels);
    levels.resize(size_t(doc.Styles->Count()), 0);
    if (matched)
        return *std::max_element(levels.begin(), levels.end());
    // Without a style list the limit is the requested number of levels, at least 1. A list that
    // matched no style falls back to 3 levels.
    const int32_t limit = options.Styles.empty() ? std::max<int32_t>(options.Levels, 1) : 3;
    for (int32_t i = 0; i < doc.Styles->Count(); ++i) {
        // Outline levels count from 0 and table levels from 1: with a limit of 3, outlines 0, 1
        // and 2 become levels 1, 2 and 3, and outline 3 is left out.
        const int32_t outline = (*doc.Styles)[i].ParFormat.Get(ppOutlineLevel);
        if (outline != kUnset32 && outline >= 0 && outline < limit)
            levels[size_t(i)] = outline + 1;
    }
    return limit;
}

// Names the styles that would have been collected, for the message shown when no heading is found.
// Without a matched style list a general wording stands in for the names.
std::u16string MatchedStyleNames(const TDoc& doc, const std::vector<int32_t>& levels, bool matched)
{
    if (!matched)
        return Text(kCommonHeadingsText);
    std::u16string names;
    for (size_t i = 0; i < levels.size() && i < size_t(doc.Styles->Count()); ++i)
        if (levels[i] > 0) {
            if (!names.empty())
                names += u", ";
            names += (*doc.Styles)[int32_t(i)].DisplayName;
        }
    return names;
}

TTabStopInfo StopOf(uint32_t packed)
{
    TTabStopInfo stop;
    UnpackTabStop(packed, stop);
    return stop;
}

// The text width of a page of the default page setup (Letter, one-inch margins).
int32_t DefaultTextWidth()
{
    // 12240 - 2880 = 9360, used when the paragraph has no section to measure.
    return 12240 - 2 * 1440;
}

// The width the page numbers are right-aligned at: the first column's in a section of columns, else
// the page's width less its margins (the page setup's stored text width is that of the default page,
// whatever margins a document sets).
int32_t TocTabPosition(TDoc& doc, int32_t par)
{
    TSection* section = SectionOfPar(doc, par);
    if (!section)
        return DefaultTextWidth();
    if (section->SectionFormat.ColumnCount > 1) {
        TColumnGeometry geometry {};
        section->GetColumnGeometry(0, geometry);
        return geometry.Width;
    }
    // The page setup comes from the section that governs the paragraph's page, and from the
    // paragraph's own section only when there is no such section.
    const TPageParams& page
        = PageSectionOfPar(doc, par) ? PageSectionOfPar(doc, par)->PageSetup : section->PageSetup;
    // Margins wider than the page give 0, not a negative tab position.
    return std::max(0, page.PageWidth - page.LeftMargin - page.RightMargin);
}

// Gives each paragraph in the range a single right tab stop for its page number. The width is
// measured once, at the first paragraph, so all the numbers line up even if later paragraphs fall
// in another section.
void ApplyRightTabs(TDoc& doc, int32_t first, int32_t last, const TTOC_Options& options)
{
    const int32_t width = TocTabPosition(doc, first);
    for (int32_t p = first; p <= last; ++p) {
        const TPar& par = *doc.ParAt(p);
        const TTabTable* own = TabManager().Table(par.Format.Get(ppTabs));
        uint8_t leader = options.RightAlignKind;
        if (leader == kLeaderFromParagraph) {
            leader = kDotLeader;
            if (own && own->Count() > 0)
                leader = StopOf(own->Stops.back()).Leader;
        }
        // A paragraph whose only stop is already a right one with the wanted leader keeps it if it
        // lies within the width. With a width of 9360, a stop at 9000 stays, while one at 10000
        // would lie past the margin and is replaced by one at 9360.
        if (own && own->Count() == 1) {
            const TTabStopInfo stop = StopOf(own->Stops.front());
            if (stop.Alignment == kRightTab && stop.Position <= width && stop.Leader == leader)
                continue;
        }
        // Tab stops are one property holding a whole table, so setting it replaces the paragraph's
        // other stops too. The number is preceded by one tab character, which must not halt at an
        // earlier stop.
        TTabTable table;
        AddTabStop(table, width, kRightTab, leader);
        TParFormat format = UnsetParFormat();
        format.Set(ppTabs, TabManager().InternTable(table));
        TTextRange range;
        MakeRange(p, 0, p, par.CharCount, range);
        FormatParagraphs(doc, nullptr, &range, format);
    }
}

void ApplyStyleToPar(TDoc& doc, int32_t par, int32_t style)
{
    TTextRange range;
    MakeRange(par, 0, par, doc.ParAt(par)->CharCount, range);
    ApplyStyle(doc, nullptr, &range, style, true, nullptr, nullptr);
}

// Inserts paragraphs at the start of a paragraph, keeping the marks that stood there with the text
// that follows.
void InsertParagraphsAt(TDoc& doc, int32_t par, const std::u16string& text, int32_t count)
{
    // The count must equal the number of paragraph marks in the text. It alone tells where the old
    // paragraph now begins, and with a wrong count the detached marks would be put back in the
    // wrong paragraph.
    const TTextPos at { par, 0, 0, kNoLinePreference };
    DetachMarksForDelete(doc, at, at, true);
    InsertTextAt(doc, at, text);
    const TTextPos after { par + count, 0, 0, kNoLinePreference };
    ReattachMarks(doc, after, after);
}

TTextRange ParsRange(const TDoc& doc, int32_t first, int32_t last)
{
    TTextRange range;
    // The end lies before the last paragraph's mark, or at 0 if the paragraph has no characters.
    MakeRange(first, 0, last, std::max(doc.ParAt(last)->CharCount - 1, 0), range);
    return range;
}

// Redefines "TOC Title" and the TOC styles from the first paragraph of each in the range, so that
// formatting given to a table's paragraphs (and its page-number stop) survives regeneration.
void CaptureTocStyles(TDoc& doc, const TTextRange& range)
{
    // All changes are made to the style list held by this record; the document's styles change
    // only when ApplyStyleList is given it at the end. If no style differs, nothing is applied.
    auto info = std::make_unique<TFormatStyleListInfo>(&doc);
    TStyleList& sheet = *info->Styles;
    bool changed = false;
    std::vector<int32_t> ids { bs::kTocTitle };
    for (int32_t id = bs::kToc9; id >= bs::kToc1; --id)
        ids.push_back(id);
    for (const int32_t id : ids) {
        const int32_t index = sheet.FindByKind(id);
        if (index < 0)
            continue;
        int32_t found = -1;
        // Only the first paragraph of each style counts; differing formatting on later paragraphs
        // of the same level is not captured.
        for (int32_t p = range.Start.Par; p <= range.End.Par && p < doc.ParCount() && found < 0; ++p)
            if (doc.ParAt(p)->StyleIndex() == index)
                found = p;
        if (found < 0)
            continue;
        const TPar& par = *doc.ParAt(found);
        TStyle& style = sheet[index];
        // The format of the parent style, or the defaults when there is none, is what the
        // paragraph is compared with. Only differences are stored, so the style goes on following
        // its parent in everything else.
        TCharFormat baseChar = DefaultCharFormat();
        TParFormat basePar = DefaultParFormat();
        if (const TStyle* base = sheet.At(style.BasedOn))
            base->GetEffectiveFormat(&baseChar, &basePar);
        TParFormat parFormat = par.Format;
        // These belong to the single paragraph, such as its list or its place in a table, and must
        // not spread to every paragraph of the style.
        for (const int prop : { ppStyle, ppList, ppListLevel, ppInTable, ppCollapsed })
            parFormat.Set(prop, kUnset32);
        RemoveEqualParProps(parFormat, basePar);
        // A style's paragraph format names the style itself; without it, giving paragraphs their
        // style's format (as the table's own paragraphs get it) would make them Normal.
        parFormat.Set(ppStyle, index);
        // A paragraph holding nothing but its mark has only position 0 to read. The language is
        // then cleared, since otherwise one heading's language would become that of the whole TOC
        // level.
        TCharFormat charFormat = par.CharFormatAt(par.CharCount > 1 ? 1 : 0);
        charFormat[csLanguage] = kUnset32;
        RemoveEqualCharProps(charFormat, baseChar);
        if (parFormat == style.ParFormat && charFormat == style.CharFormat)
            continue;
        style.ParFormat = parFormat;
        style.CharFormat = charFormat;
        info->MarkStyleChanged(index);
        changed = true;
    }
    if (!changed)
        return;
    info->Options = sloChangedIndexesOnly;
    TModeFlagHold hold(doc, TModeFlag::NoRepaint);
    ApplyStyleList(doc, std::move(info));
}

// The page number the heading of the bookmark stands on, in its section's numbering.
std::u16string PageText(TDoc& doc, const std::u16string& bookmark)
{
    // The bookmark is looked up by name on each call, because its position shifts as the table is
    // inserted. A missing bookmark gives "?", the same text as the placeholder.
    TField* mark = BookmarkByName(doc, bookmark);
    if (!mark)
        return u"?";
    TTextPos at = MarkRange(doc, *mark).Start;
    LocatePos(doc, at);
    return FormatIndexPage(doc, at.Page, false, false);
}

// Each entry's "?" becomes its heading's page number.
void WritePageNumbers(TDoc& doc, int32_t first, const std::vector<TTocEntry>& entries)
{
    // Layout has to reach the end first, since headings may stand on any later page. All numbers
    // are read before the first one is written, so the edits below cannot disturb the pages still
    // to be read.
    PaginateToEnd(doc);
    std::vector<std::u16string> numbers;
    for (const TTocEntry& entry : entries)
        numbers.push_back(PageText(doc, entry.Bookmark));
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t p = first + int32_t(i);
        // The placeholder is the last character before the paragraph mark. "Intro\t?" plus its
        // mark has 8 characters, so "?" is at 8 - 2 = 6.
        const int32_t mark = doc.ParAt(p)->CharCount - 2;
        InsertTextAt(doc, { p, mark, 0, kNoLinePreference }, numbers[i]);
        // The number went in before the placeholder and pushed it along: with "12" inserted at 6,
        // "?" is now at 8, and the range 8 to 9 is deleted.
        const int32_t placeholder = mark + int32_t(numbers[i].size());
        TTextRange range;
        MakeRange(p, placeholder, p, placeholder + 1, range);
        DeleteRange(doc, range);
    }
}

} // namespace

// Finds a free bookmark name, so several tables can stand in one document. A title text of "My
// Table" would give "_My_Table", then "_My_Table_2", "_My_Table_3" and so on.
std::u16string TocBookmarkName(TDoc& doc)
{
    std::u16string base = u"_" + Text(kTocTitleText);
    std::replace(base.begin(), base.end(), u' ', u'_');
    std::u16string name = base;
    for (int n = 2; BookmarkExists(doc, name); ++n)
        name = base + u"_" + Utf8ToUtf16(std::to_string(n));
    return name;
}

// Reads from an existing table whether it shows page numbers and how they are aligned, overriding
// what its instruction gave. The first paragraph in a TOC style decides the alignment; if there is
// no such paragraph, the options stay as they were.
void DetectTocFormatting(TDoc& doc, const TTextRange& range, TTOC_Options& options)
{
    for (int32_t p = range.Start.Par; p <= range.End.Par && p < doc.ParCount(); ++p) {
        const TPar& par = *doc.ParAt(p);
        const TStyle* style = par.GetStyle();
        if (!style || style->BuiltInId < bs::kToc1 || style->BuiltInId > bs::kToc9)
            continue;
        options.PageNumbers = 0;
        options.RightAlignGiven = 0;
        const TTabTable* tabs = TabManager().Table(par.Format.Get(ppTabs));
        bool hasTab = false;
        for (int32_t k = 0; k < par.CharCount && !hasTab; ++k)
            hasTab = par.GetChar(k) == scTab;
        // A right stop counts only when the paragraph also contains a tab character that can use
        // it. The search runs from the last stop backwards, as the page number sits at the end of
        // the line.
        if (tabs && hasTab)
            for (int32_t i = tabs->Count() - 1; i >= 0; --i) {
                const TTabStopInfo stop = StopOf(tabs->Stops[size_t(i)]);
                if (stop.Alignment == kRightTab) {
                    options.RightAlignGiven = 1;
                    options.RightAlignKind = stop.Leader;
                    break;
                }
            }
        // Page numbers are recognised by PAGEREF fields anywhere in the table's range, so plain
        // typed digits do not count.
        std::vector<TField*> fields;
        CollectMarks(doc, range, fields, ftPageRef, mkField);
        options.PageNumbers = fields.empty() ? 0 : 1;
        return;
    }
}

// Adds "TOC Title" and TOC 1 up to the given level where the document lacks them; styles already
// there are not touched. Levels outside 1 to 9 are clamped, so at least TOC 1 is made.
void EnsureTocStyles(TDoc& doc, int32_t levels)
{
    levels = std::clamp(levels, 1, 9);
    const TStyleList& defaults = StyleManager().DefaultSheet;
    auto info = std::make_unique<TFormatStyleListInfo>(&doc);
    TStyleList& sheet = *info->Styles;
    bool changed = false;
    std::vector<int32_t> wanted { bs::kTocTitle };
    for (int32_t id = bs::kToc1; id < bs::kToc1 + levels; ++id)
        wanted.push_back(id);
    for (const int32_t id : wanted) {
        if (doc.Styles->FindByKind(id) >= 0 || sheet.FindByKind(id) >= 0)
            continue;
        const int32_t source = defaults.FindByKind(id);
        if (source < 0)
            continue;
        std::unique_ptr<TStyle> style = sheet.NewStyle();
        style->Name = defaults[source].Name;
        style->DisplayName = defaults[source].DisplayName;
        // The ids run upwards, so the style one level higher, whether old or just added, is
        // already in the list and can serve as the model for this one.
        const int32_t previous = id > bs::kToc1 ? sheet.FindByKind(id - 1) : -1;
        if (id == bs::kTocTitle) {
            style->BasedOn = -1;
            style->CharFormat = defaults[source].CharFormat;
            style->ParFormat = defaults[source].ParFormat;
        } else if (previous >= 0) {
            const TStyle& before = sheet[previous];
            style->BasedOn = before.BasedOn;
            // A style followed by itself is not copied as such: the new style would then be
            // followed by the previous level instead of by its own.
            if (before.NextStyle != previous)
                style->NextStyle = before.NextStyle;
            style->CharFormat = before.CharFormat;
            style->ParFormat = before.ParFormat;
            // The indent is taken from the effective format, because the previous style may
            // inherit it. From an indent of 0 at TOC 1, the added styles get 240 at TOC 2 and 480
            // at TOC 3.
            TParFormat effective = DefaultParFormat();
            before.GetEffectiveFormat(nullptr, &effective);
            style->ParFormat.Set(ppLeftIndent, effective.Get(ppLeftIndent) + kTocLevelIndent);
        } else {
            style->BasedOn = 0;
            TParFormat normal = DefaultParFormat();
            if (sheet.Count() > 0)
                sheet[0].GetEffectiveFormat(nullptr, &normal);
            // With no previous level to copy, the indent is counted from that of style 0: TOC 1
            // gets exactly that indent, and TOC 3 would get 480 more.
            style->ParFormat.Set(ppLeftIndent, (id - bs::kToc1) * kTocLevelIndent + normal.Get(ppLeftIndent));
        }
        TStyle& added = sheet.Append(std::move(style));
        info->MarkStyleChanged(added.ParFormat.Get(ppStyle));
        // The new style has been given only its names here, so it must be recognised as built-in
        // before the next round looks for it with FindByKind.
        StyleManager().RecognizeBuiltInStyles(sheet);
        changed = true;
    }
    if (changed)
        ApplyStyleList(doc, std::move(info));
}

namespace {

// The chosen template's TOC Title and TOC 1 to TOC N become the document's, each with the template
// style's whole effective format, so the table looks as it does in the template.
void ApplyTocFormats(TDoc& doc, const TStyleList& formats, int32_t levels)
{
    // Works only on styles the document already has, which is why GenerateToc calls
    // EnsureTocStyles first. A style missing on either side is skipped.
    auto info = std::make_unique<TFormatStyleListInfo>(&doc);
    TStyleList& sheet = *info->Styles;
    bool changed = false;
    std::vector<int32_t> ids { bs::kTocTitle };
    for (int32_t id = bs::kToc1; id < bs::kToc1 + std::clamp(levels, 1, 9); ++id)
        ids.push_back(id);
    for (const int32_t id : ids) {
        const int32_t source = formats.FindByKind(id);
        const int32_t index = sheet.FindByKind(id);
        if (source < 0 || index < 0)
            continue;
        TCharFormat charFormat = DefaultCharFormat();
        TParFormat parFormat = DefaultParFormat();
        formats[source].GetEffectiveFormat(&charFormat, &parFormat);
        // List definitions belong to the template; the style keeps the document's own.
        for (const int prop : { ppList, ppListLevel, ppInTable, ppCollapsed })
            parFormat.Set(prop, kUnset32);
        charFormat[csLanguage] = kUnset32;
        // The format read from the template carries the template's style index; it must name this
        // document's style instead.
        parFormat.Set(ppStyle, index);
        TStyle& style = sheet[index];
        if (style.BasedOn == -1 && parFormat == style.ParFormat && charFormat == style.CharFormat)
            continue;
        // The stored format is complete, so the style is cut loose from its parent. Later changes
        // to the parent style no longer reach it.
        style.BasedOn = -1;
        style.ParFormat = parFormat;
        style.CharFormat = charFormat;
        info->MarkStyleChanged(index);
        changed = true;
    }
    if (changed)
        ApplyStyleList(doc, std::move(info));
}

} // namespace

// Lists the styles that can be assigned to table levels: first those with an outline level from 0
// to 8, then the rest, each group sorted by display name. The TOC styles are left out, as a table
// would otherwise be able to collect its own entries.
std::vector<int32_t> TocEntryStyles(const TStyleList& styles)
{
    std::vector<int32_t> outline;
    std::vector<int32_t> others;
    for (int32_t i = 0; i < styles.Count(); ++i) {
        const int32_t id = styles[i].BuiltInId;
        if ((id >= bs::kToc1 && id <= bs::kToc9) || id == bs::kTocTitle)
            continue;
        const int32_t level = styles[i].ParFormat.Get(ppOutlineLevel);
        (level != kUnset32 && level >= 0 && level <= 8 ? outline : others).push_back(i);
    }
    const auto byName
        = [&styles](int32_t a, int32_t b) { return styles[a].DisplayName < styles[b].DisplayName; };
    std::stable_sort(outline.begin(), outline.end(), byName);
    std::stable_sort(others.begin(), others.end(), byName);
    outline.insert(outline.end(), others.begin(), others.end());
    return outline;
}

// Writes name and level pairs, lowest level first, such as "Alpha,1,Beta,2,Gamma,2". The given
// order decides only among styles of one level. The levels are indexed by style, and a style with
// no level from 1 to 9 is omitted.
std::u16string BuildTocStyles(
    const TStyleList& styles, const std::vector<int32_t>& order, const std::vector<int32_t>& levels)
{
    std::u16string text;
    for (int32_t level = 1; level <= 9; ++level)
        for (const int32_t i : order) {
            if (!styles.IsValidIndex(i) || size_t(i) >= levels.size() || levels[size_t(i)] != level)
                continue;
            if (!text.empty())
                text += u',';
            text += styles[i].Name + u',' + char16_t(u'0' + level);
        }
    return text;
}

// Derives the alignment options from a sheet's TOC styles. Right alignment is reported only if
// each TOC style present has a tab stop; a sheet with no TOC styles leaves the options unchanged
// and the leader marked as known.
void ReadTocFormats(const TStyleList& sheet, TTOC_Options& options, bool& leaderKnown)
{
    leaderKnown = true;
    bool any = false;
    bool every = true;
    bool anyStop = false;
    int32_t leader = -1;
    for (int32_t id = bs::kToc1; id <= bs::kToc9; ++id) {
        const int32_t index = sheet.FindByKind(id);
        if (index < 0)
            continue;
        any = true;
        TParFormat format = DefaultParFormat();
        sheet[index].GetEffectiveFormat(nullptr, &format);
        const TTabTable* tabs = TabManager().Table(format.Get(ppTabs));
        if (!tabs || tabs->Count() == 0) {
            every = false;
            continue;
        }
        const int32_t own = StopOf(tabs->Stops.back()).Leader;
        // Leaders 1, 1 and 3 make the leader unknown at the third style, and it stays unknown from
        // there on; RightAlignKind then keeps the caller's value.
        if (anyStop && own != leader)
            leaderKnown = false;
        leader = own;
        anyStop = true;
    }
    if (!any)
        return;
    options.RightAlignGiven = every ? 1 : 0;
    if (anyStop && leaderKnown)
        options.RightAlignKind = uint8_t(std::clamp(leader, 0, 3));
}

// Returns the range of the finished table, or an empty range when the place has no paragraph. When
// an existing table is updated, its own instruction and look replace the given options; formats,
// if not null, supplies the look of the TOC styles.
TTextRange GenerateToc(TDoc& doc, const TTOC_Options& given, const TStyleList* formats)
{
    TTOC_Options options = given;
    TTextPos at = doc.Caret;
    if (HasSelection(doc))
        at = doc.Selection->Last().End;
    if (!doc.ParAt(at.Par))
        return {};
    std::u16string oldInstruction;
    bool replaced = false;

    // 1. A table at the place is replaced; its paragraphs go, one empty paragraph stays.
    TTextRange oldRange {};
    TTextPos probe = at;
    // One character back, so that a caret just behind the table's last character still finds the
    // table.
    probe.Offset = std::max(probe.Offset - 1, 0);
    if (TField* old = FindMarkAt(doc, probe, &oldRange, nullptr, ftToc, mkField)) {
        if (options.UpdateExisting) {
            // The styles are captured while the old paragraphs still exist. The instruction is
            // parsed before the formatting is detected, so what the table actually shows wins over
            // what its instruction says.
            CaptureTocStyles(doc, oldRange);
            ParseTocInstruction(old->Text, options);
            DetectTocFormatting(doc, oldRange, options);
        }
        oldInstruction = old->Text;
        // A table covers its paragraphs with their marks, so the paragraph after it stays; one read
        // from a file may end before its last paragraph mark, which then stays instead.
        const int32_t first = oldRange.Start.Par;
        TTextPos end = oldRange.End;
        // An end at the start of a later paragraph is left alone. Any other end is held before its
        // paragraph's mark: offset 20 in a paragraph of 20 characters becomes 19, so that
        // paragraph remains.
        if (end.Offset > 0 || end.Par == first)
            end.Offset = std::max(std::min(end.Offset, doc.ParAt(end.Par)->CharCount - 1), 0);
        if (IsMarkInDocument(doc, old))
            DeleteMark(doc, *old);
        DeleteText(doc, nullptr, { first, 0, 0, kNoLinePreference }, end, 0);
        at = { first, 0, 0, kNoLinePreference };
        replaced = true;
    }
    // The table goes in front of the whole paragraph, even when the caret stands in the middle of
    // it.
    at.Offset = 0;
    Deselect(doc, 0);
    SelectionChanged(doc);

    // 2. Levels.
    std::vector<int32_t> levels;
    bool matched = false;
    // This has to follow the first step, since updating an old table may have replaced the
    // options.
    const int32_t limit = StyleLevels(doc, options, levels, matched);

    // 3. The paragraphs to collect from.
    int32_t first = doc.FirstParOfStory(stMain);
    int32_t last = doc.LastParOfStory(stMain);
    std::u16string message;
    if (!options.Bookmark.empty()) {
        // The bookmark's range is read directly below, so the marks must first be brought up to
        // date with the deletion above.
        UpdateMarks(doc);
        if (TField* bookmark = BookmarkByName(doc, options.Bookmark)) {
            first = bookmark->Range.Start.Par;
            last = bookmark->Range.End.Par;
        } else {
            // An empty paragraph range: the loop below collects nothing, and the message takes the
            // table's place.
            last = first - 1;
            message = Replace(Text(kBookmarkMissingText), options.Bookmark);
        }
    }

    // 4. Collect the headings (their bookmarks made where missing).
    std::vector<TTocEntry> entries;
    for (int32_t p = first; p <= last; ++p) {
        const TPar& par = *doc.ParAt(p);
        if (IsParHidden(doc, p))
            continue;
        const int32_t style = par.StyleIndex();
        int32_t level = style >= 0 && size_t(style) < levels.size() ? levels[size_t(style)] : 0;
        // A paragraph's own outline level counts only when its style gave no level and no style
        // list matched. With a limit of 3, an outline of 1 puts the paragraph at level 2.
        const int32_t outline = par.Format.Get(ppOutlineLevel);
        if (level == 0 && !matched && options.UseOutline && outline >= 0 && outline < limit)
            level = outline + 1;
        // A heading with only its paragraph mark is skipped unless it has a list number, which
        // alone makes an entry.
        if (level == 0 || (par.CharCount <= 1 && !par.HasNumberedListLabel()))
            continue;
        TTocEntry entry;
        entry.Text = EntryText(par);
        entry.Bookmark = HeadingBookmark(doc, p);
        entry.Level = std::min(level, 9);
        entries.push_back(std::move(entry));
    }

    // 5. The paragraphs of the table, inserted before the text at the place.
    const bool title = !entries.empty() && options.ShowTitle && !options.Title.empty();
    std::u16string text;
    // Counts the table's own paragraphs only; the empty one that may follow is added separately,
    // so that it stays outside the table's range.
    int32_t count = 0;
    if (entries.empty()) {
        // The message is already filled when the bookmark was not found. Otherwise it says that no
        // headings exist and which styles would make some.
        if (message.empty()) {
            message = options.Bookmark.empty() ? Text(kNoHeadingsText)
                                               : Replace(Text(kNoHeadingsInBookmarkText), options.Bookmark);
            message += Replace(Text(kCreateHeadingsText), MatchedStyleNames(doc, levels, matched));
        }
        text = message + u"\r";
        count = 1;
    } else {
        // The styles must be in the document before the entries are given them; the template's
        // formats come second because they only change existing styles.
        EnsureTocStyles(doc, limit);
        if (formats)
            ApplyTocFormats(doc, *formats, limit);
        if (title) {
            text += options.Title + u"\r";
            ++count;
        }
        for (const TTocEntry& entry : entries) {
            text += entry.Text;
            // A single "?" holds the place of the page number, which cannot be known until the
            // table's own length has pushed the following text along.
            if (options.PageNumbers)
                text += options.RightAlignGiven ? u"\t?" : u" ?";
            text += u"\r";
            ++count;
        }
    }
    // A new table keeps an empty paragraph between itself and the text after it; a replaced one
    // reuses the paragraph its predecessor left.
    if (!replaced)
        text += u"\r";
    const int32_t top = at.Par;
    InsertParagraphsAt(doc, top, text, count + (replaced ? 0 : 1));
    // With the place at paragraph 4, a title and three entries, count is 4 and the table covers
    // paragraphs 4 to 7. In a new table paragraph 8 is the empty one.
    const int32_t bottom = top + count - 1;
    const TTextRange table = ParsRange(doc, top, bottom);

    if (!replaced)
        ApplyStyleToPar(doc, bottom + 1, 0);
    if (entries.empty()) {
        // Only bold and colour are set. The message still receives the table's field and bookmark
        // below, so a later generation finds and replaces it like any table.
        TCharFormat error = UnsetCharFormat();
        error[csBold] = 1;
        error[csColor] = kTableOfContentsErrorColour;
        FormatCharacters(doc, nullptr, &table, error);
    } else {
        // 6-7. Styles, then the page-number tab stop.
        int32_t p = top;
        if (title)
            ApplyStyleToPar(doc, p++, doc.Styles->FindByKind(bs::kTocTitle));
        for (const TTocEntry& entry : entries)
            ApplyStyleToPar(doc, p++, doc.Styles->FindByKind(bs::kToc1 + entry.Level - 1));
        ResetToStyle(doc, nullptr, &table, false);
        ResetToStyle(doc, nullptr, &table, true);
        if (options.PageNumbers && options.RightAlignGiven) {
            ApplyRightTabs(doc, top, bottom, options);
            // Stores the stops just given to the paragraphs in the TOC styles.
            CaptureTocStyles(doc, table);
        }
        // 8. Each entry links to its heading and shows its page. The pages are written at once, as
        // the update of the page references would write them.
        if (options.PageNumbers)
            WritePageNumbers(doc, top + (title ? 1 : 0), entries);
        p = top + (title ? 1 : 0);
        for (const TTocEntry& entry : entries) {
            const int32_t length = doc.ParAt(p)->CharCount - 1;
            if (options.PageNumbers) {
                // Repeats the lookup to learn how many characters the number takes. For
                // "Intro\t12" the length is 8 and the number has 2, so the field covers 6 to 8.
                const int32_t digits = int32_t(PageText(doc, entry.Bookmark).size());
                auto pageRef = NewField(ftPageRef);
                pageRef->Text = u"PAGEREF " + entry.Bookmark;
                TTextRange number;
                MakeRange(p, length - digits, p, length, number);
                InsertMarkOverRange(doc, std::move(pageRef), number);
            }
            auto link = NewField(ftHyperlink);
            link->Text = BuildHyperlinkInstruction(u"", entry.Bookmark, u"");
            TTextRange whole;
            MakeRange(p, 0, p, length, whole);
            InsertMarkOverRange(doc, std::move(link), whole);
            ++p;
        }
    }
    // The field and the table's bookmark cover the table's paragraphs with their marks.
    TTextRange whole = table;
    whole.End = { bottom + 1, 0, 0, kNoLinePreference };
    auto field = NewField(ftToc);
    // An updated table keeps its instruction word for word; a new or fully replaced one gets an
    // instruction built from the options.
    field->Text = replaced && given.UpdateExisting ? oldInstruction : BuildTocInstruction(options);
    InsertMarkOverRange(doc, std::move(field), whole);
    InsertMark(doc, NewBookmark(TocBookmarkName(doc)), whole);
    // The page numbers were found by laying the document out while the table was being made; the
    // marks added since then change its paragraphs, so their lines are made again.
    for (int32_t p = top; p <= bottom + 1 && p < doc.ParCount(); ++p)
        RelayoutParInPlace(doc, p);
    doc.PostActions.NewCaret = table.End;
    return whole;
}

// Levels are outline levels from 0, the highest, to 8, with 9 for text that is no heading. Invalid
// arguments change nothing. The first paragraph alone decides which way is taken, and the result
// is applied to the whole range.
void SetHeadingLevel(TDoc& doc, int32_t first, int32_t last, int32_t level)
{
    if (first < 0 || last >= doc.ParCount() || first > last || level < 0 || level > 9)
        return;
    TTextRange range;
    MakeRange(first, 0, last, 1, range);
    TParFormat format = UnsetParFormat();
    format.Set(ppOutlineLevel, level);
    const TPar& head = *doc.ParAt(first);
    const TStyle* style = head.GetStyle();
    const int32_t styleOutline = style ? style->ParFormat.Get(ppOutlineLevel) : kUnset32;
    if (level == 9) {
        // A style that brings its own outline level is exchanged for style 0. Direct formatting
        // follows only if the paragraph still has another level after that.
        if (styleOutline != kUnset32 && styleOutline != 9)
            ApplyStyle(doc, nullptr, &range, 0, true, nullptr, nullptr);
        if (doc.ParAt(first)->Format.Get(ppOutlineLevel) != 9)
            FormatParagraphs(doc, nullptr, &range, format);
        return;
    }
    if (style && style->IsHeading()) {
        // Heading styles are exchanged, not overridden: level 2 selects the third heading style,
        // which is created if the document lacks it.
        const int32_t heading = EnsureBuiltInStyle(doc, bs::kHeading1 + level);
        if (heading >= 0)
            ApplyStyle(doc, nullptr, &range, heading, true, nullptr, nullptr);
        return;
    }
    const int32_t own = head.Format.Get(ppOutlineLevel);
    // Handles families of numbered styles. A paragraph at level 1 in "Chapter 2" that moves to
    // level 2 gets "Chapter 3", provided that style exists and has outline level 2; otherwise only
    // the paragraph's outline level is set.
    if (style && own != 9 && own >= 0 && own < 9 && !style->Name.empty()
        && style->Name.back() == char16_t(u'1' + own)) {
        const std::u16string sibling = style->Name.substr(0, style->Name.size() - 1) + char16_t(u'1' + level);
        const int32_t index = doc.Styles->FindByName(sibling);
        if (index >= 0 && (*doc.Styles)[index].ParFormat.Get(ppOutlineLevel) == level) {
            ApplyStyle(doc, nullptr, &range, index, true, nullptr, nullptr);
            return;
        }
    }
    FormatParagraphs(doc, nullptr, &range, format);
}

void RunSetHeadingLevel(TDoc& doc, int32_t level)
{
    const TFragmentPtr ranges = GetSelectionOrParFragment(doc);
    int32_t first = ranges->GetRange(0).Start.Par;
    int32_t last = ranges->Last().End.Par;
    // A selection that ends at the very start of a paragraph shows nothing of it as selected, so
    // that paragraph is left out.
    if (last > first && ranges->Last().End.Offset == 0)
        --last;
    first = std::max(first, 0);
    last = std::min(last, doc.ParCount() - 1);
    TGuardedWork guard(doc);
    std::unique_ptr<TOperation> op;
    {
        // The scope gathers the changes into one operation, taken out before the scope closes. An
        // empty one is dropped, so a command that changed nothing adds no undo step.
        TOperationScope scope(doc, okFormatParagraph);
        SetHeadingLevel(doc, first, last, level);
        op = scope.Pop();
    }
    if (!op || op->IsEmpty())
        return;
    if (doc.Form)
        UpdateAfterEdit(doc);
    CommitOperation(doc, std::move(op));
}

void RegisterTocCommands()
{
    RegisterCommandWorker<dcGenerateToc>([](TDoc& doc, TCommandCallOf<dcGenerateToc>& call) {
        const TTOC_Options defaults;
        // The range is saved for the step after the commit, which updates the page references
        // within it.
        call.Saved = GenerateToc(doc, call.Args.Options ? *call.Args.Options : defaults, call.Args.Formats);
        return true;
    });
    // The page references of the new table are computed once its text stands, chained for undo.
    SetAfterCommit<dcGenerateToc>([](TDoc& doc, TCommandCallOf<dcGenerateToc>& call) {
        if (!call.Saved)
            return;
        // A local copy, because the follow-up command receives pointers to the range and the type
        // set; both live until the call returns.
        const TTextRange range = *call.Saved;
        TFieldTypeSet types;
        types.Add(ftPageRef);
        RunFollowUp<dcUpdateFields>(doc, { .Range = &range, .Types = &types }, okUpdateFields);
    });
}

} // namespace vel
