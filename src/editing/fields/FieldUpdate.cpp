#include "editing/fields/FieldUpdate.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/FieldKeywords.h"
#include "document/fields/StyleRefInstruction.h"
#include "document/interfaces/DateFormats.h"
#include "document/interfaces/EditingServices.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "editing/content/ContentBlock.h"
#include "editing/content/InsDelOperation.h"
#include "editing/content/TextPrimitives.h"
#include "editing/executor/DocCommands.h"
#include "editing/fields/FastReplaceStep.h"
#include "editing/fields/PageFieldRefresh.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/statistics/Statistics.h"
#include "editing/undo/SubOperation.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace vel {

namespace {

constexpr size_t kMaxResultLength = 256;

TFieldClock& ClockSlot()
{
    static TFieldClock clock;
    return clock;
}

// While the fields of a header or footer are evaluated for one page: that page and its section.
struct TPageEvaluation {
    int32_t PageIndex = -1;
    TSection* Section = nullptr;
};
TPageEvaluation* gPageEvaluation = nullptr;

bool InHeaderMode()
{
    return gPageEvaluation != nullptr;
}

// The line that shows a position: the paragraph's line holding its offset, else its last line.
const TLine* LineOfPosition(const TDoc& doc, const TTextPos& pos)
{
    const TPar* par = doc.ParAt(pos.Par);
    if (!par)
        return nullptr;
    const TLine* found = nullptr;
    for (const TLine* line : par->Lines) {
        if (!line)
            continue;
        found = line;
        if (pos.Offset < line->EndChar())
            break;
    }
    return found;
}

// The index of the page that holds the line of a position; -1 when that line is not placed.
int32_t PageOfPosition(const TDoc& doc, const TTextPos& pos)
{
    const TLine* line = LineOfPosition(doc, pos);
    const TPage* page = line && line->Box ? line->Box->Page() : nullptr;
    return page ? page->PageIndex : -1;
}

TSection* SectionBefore(TDoc& doc, const TSection& section)
{
    TSection* best = nullptr;
    for (const auto& s : doc.Sections)
        if (s->FirstPar < section.FirstPar && (!best || s->FirstPar > best->FirstPar))
            best = s.get();
    return best;
}

// The page number that page `pageIndex` shows in a section: counted from the first page, or from the
// start number of the nearest section at or before it that restarts numbering.
int64_t PageNumberInSection(TDoc& doc, int32_t pageIndex, TSection* section, uint8_t& format)
{
    int64_t number = int64_t(pageIndex) + 1;
    TSection* numbering = section;
    while (numbering && numbering->PageNumberStart < 0 && numbering->FirstPar != 0) {
        TSection* before = SectionBefore(doc, *numbering);
        if (!before)
            break;
        numbering = before;
    }
    format = section ? section->PageNumberFormat : 0;
    if (numbering && numbering->PageNumberStart >= 0) {
        const int32_t start = numbering->UsablePageNumberStart();
        const int32_t first = PageOfPar(doc, numbering->FirstPar);
        if (first >= 0)
            number = number - 1 - first + start;
        else
            number = number - PageCount(doc) + start;
        format = numbering->PageNumberFormat;
    }
    return number;
}

int32_t PageCountForFields(const TDoc& doc)
{
    if (doc.Flag(TModeFlag::PaginationComplete))
        return PageCount(doc);
    // While pages are still being built, the count of the last complete pagination stands.
    return std::max(DocLayout(doc).CompletedPageCount, PageCount(doc));
}

TSection* EvaluationSection(TDoc& doc, const TField& field)
{
    if (gPageEvaluation && gPageEvaluation->Section)
        return gPageEvaluation->Section;
    return SectionOfPar(doc, field.Range.Start.Par);
}

// The language of the field's first character, as stored.
int32_t FieldLanguage(const TDoc& doc, const TField& field)
{
    const TPar* par = doc.ParAt(field.Range.Start.Par);
    return par ? par->CharFormatAt(field.Range.Start.Offset)[csLanguage] : 0;
}

std::u16string EvaluatePageRef(TDoc& doc, const TField& field)
{
    bool hyperlink = false, relative = false;
    std::u16string name;
    ParsePageRefInstruction(field.Text, hyperlink, relative, name);
    const TField* bookmark = nullptr;
    for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend() && !bookmark; ++it)
        if ((*it)->Kind == mkBookmark && (*it)->Text == name)
            bookmark = it->get();
    if (!bookmark)
        return u"?";
    const int32_t page = PageOfPosition(doc, bookmark->Range.Start);
    if (page < 0) {
        // The target is not laid out yet: a later refresh gives the number.
        MarkPageFieldsStale(doc);
        return u"?";
    }
    uint8_t format = 0;
    const int64_t number
        = PageNumberInSection(doc, page, SectionOfPar(doc, bookmark->Range.Start.Par), format);
    const std::u16string text = field.FormatNumberResult(number, format);
    if (!relative || InHeaderMode() || doc.StoryOfPar(field.Range.Start.Par) == stHeadersFooters)
        return text;
    if (PageOfPosition(doc, field.Range.Start) == page) {
        const TLine* own = LineOfPosition(doc, field.Range.Start);
        const TLine* target = LineOfPosition(doc, bookmark->Range.Start);
        const int32_t ownTop = own ? own->Top : 0, targetTop = target ? target->Top : 0;
        const bool higher = targetTop < ownTop
            || (targetTop == ownTop && ComparePositions(bookmark->Range.Start, field.Range.Start) < 0);
        return higher ? u"above" : u"below";
    }
    return u"on page " + text;
}

std::u16string EvaluateNoteRef(TDoc& doc, const TField& field)
{
    const TField* note = field.FindReferencedNote(doc);
    if (!note)
        return u"Note reference not found!";
    if ((note->MarkFlags & mfAutoNumbered) && !note->NoteNumberText.empty())
        return note->NoteNumberText;
    const TPar* par = doc.ParAt(note->Range.Start.Par);
    if (!par)
        return u"Note reference not found!";
    std::u16string text;
    for (int32_t i = note->Range.Start.Offset; i < par->CharCount && i < note->Range.End.Offset; ++i)
        text += par->GetChar(i);
    return text;
}

// A paragraph a STYLEREF field can show: main text with more than its paragraph end, in the style,
// or (with \n) one that carries a numbered list label.
bool StyleRefParMatches(TDoc& doc, int32_t index, int32_t style, bool number)
{
    const TPar* par = doc.ParAt(index);
    if (!par || doc.StoryOfPar(index) != stMain || par->CharCount <= 1)
        return false;
    return par->StyleIndex() == style || (number && par->HasNumberedListLabel());
}

// The first matching paragraph from `from` to `to` (either direction, both included); -1 when none.
int32_t FindStyleRefPar(TDoc& doc, int32_t from, int32_t to, int32_t style, bool number)
{
    const int32_t step = from <= to ? 1 : -1;
    for (int32_t i = from; from <= to ? i <= to : i >= to; i += step)
        if (StyleRefParMatches(doc, i, style, number))
            return i;
    return -1;
}

// The paragraph a STYLEREF field shows. For a header or footer: on the page being evaluated (or the
// closest earlier page with text), from the top (from the bottom with \l), else the closest one
// before that page, else the first one after it. Elsewhere the closest one before the field, else
// the first one after it.
int32_t StyleRefPar(TDoc& doc, const TField& field, int32_t style, bool number, bool fromBottom)
{
    const int32_t lastMain = doc.LastParOfStory(stMain);
    if (!InHeaderMode()) {
        const int32_t before = std::min(field.Range.Start.Par - 1, lastMain) >= 0
            ? std::min(field.Range.Start.Par - 1, lastMain)
            : -1;
        int32_t found = before >= 0 ? FindStyleRefPar(doc, before, 0, style, number) : -1;
        if (found < 0 && field.Range.End.Par + 1 <= lastMain)
            found = FindStyleRefPar(doc, field.Range.End.Par + 1, lastMain, style, number);
        return found;
    }
    const TLine* first = nullptr;
    const TLine* last = nullptr;
    for (int32_t page = std::min(gPageEvaluation->PageIndex, PageCount(doc) - 1); page >= 0 && !first; --page)
        if (const TPage* p = PageAt(doc, page)) {
            first = p->FirstLine(StoryBit(stMain));
            last = p->LastLine(StoryBit(stMain));
        }
    if (!first || !last || !first->Par || !last->Par)
        return FindStyleRefPar(doc, 0, lastMain, style, number);
    const int32_t top = first->Par->GetIndex(), bottom = last->Par->GetIndex();
    int32_t found = fromBottom ? FindStyleRefPar(doc, bottom, top, style, number)
                               : FindStyleRefPar(doc, top, bottom, style, number);
    if (found < 0 && top > 0)
        found = FindStyleRefPar(doc, top - 1, 0, style, number);
    if (found < 0 && bottom < lastMain)
        found = FindStyleRefPar(doc, bottom + 1, lastMain, style, number);
    return found;
}

// The text of a STYLEREF field; `message` is set when the text is one of its messages, which no case
// switch changes.
std::u16string EvaluateStyleRef(TDoc& doc, const TField& field, bool& message)
{
    int32_t style = -1;
    bool number = false;
    std::u16string name;
    const bool fromBottom = ParseStyleRefInstruction(*doc.Styles, field.Text, style, number, name);
    const int32_t found = style >= 0 ? StyleRefPar(doc, field, style, number, fromBottom) : -1;
    std::u16string text;
    if (found >= 0) {
        const TPar& par = *doc.ParAt(found);
        if (number) {
            text = par.GetListNumberText();
            // The label without what follows it: trailing blanks, control characters and full stops.
            while (!text.empty() && (text.back() <= u' ' || text.back() == u'.'))
                text.pop_back();
            if (text.empty()) {
                message = true;
                return u"The closest paragraph with style \"" + name + u"\" doesn't include numbering!";
            }
        } else
            for (int32_t i = 0; i + 1 < par.CharCount; ++i)
                text += par.GetChar(i);
    }
    if (text.empty()) {
        message = true;
        return u"No paragraph with style \"" + name + u"\" could be found!";
    }
    return text;
}

// Word and character counts of the main text for NUMWORDS and NUMCHARS: gathered once per update,
// with the selection set aside so that the whole text counts.
struct TUpdateRun {
    bool Gathered = false;
    TDocStatistics Stats {};
};
TUpdateRun* gUpdateRun = nullptr;

const TDocStatistics& FieldStatistics(TDoc& doc)
{
    static TUpdateRun alone;
    TUpdateRun& run = gUpdateRun ? *gUpdateRun : alone;
    if (!run.Gathered || !gUpdateRun) {
        TFragmentPtr selection = std::move(doc.Selection);
        GatherStatistics(doc, run.Stats);
        doc.Selection = std::move(selection);
        run.Gathered = true;
    }
    return run.Stats;
}

std::u16string Utf16Path(const std::filesystem::path& path)
{
    return path.u16string();
}

// The text between a field's codes, within its first paragraph.
std::u16string CurrentResult(const TDoc& doc, const TField& field)
{
    const TPar* par = doc.ParAt(field.Range.Start.Par);
    if (!par)
        return {};
    const int32_t end
        = field.Range.End.Par == field.Range.Start.Par ? field.Range.End.Offset : par->CharCount;
    std::u16string text;
    for (int32_t i = field.Range.Start.Offset; i < end && i < par->CharCount; ++i)
        text += par->GetChar(i);
    return text;
}

bool IsAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Results spanning paragraphs, or holding another mark, an object or a special character, are not
// rewritten in a header or footer: rewriting them for each page would take their content apart.
// True when another mark starts inside the field's result (after its start, before its end).
bool MarkStartsInside(TDoc& doc, const TField& field)
{
    const TTextPos& start = field.Range.Start;
    const TTextPos& end = field.Range.End;
    auto inside = [&](const TField& other) {
        return &other != &field && other.Range.Start.Par == start.Par
            && other.Range.Start.Offset > start.Offset && other.Range.Start.Offset < end.Offset;
    };
    // The marks sorted by start hold all of the document's when they are as many (see
    // FieldsOverlapping); then those starting inside follow one another.
    const TMarkState& state = MarkState(doc);
    if (state.Built && state.List.size() == doc.Marks.size()) {
        auto it = std::upper_bound(state.List.begin(), state.List.end(), start,
            [](const TTextPos& pos, const TField* m) { return ComparePositions(pos, m->Range.Start) < 0; });
        for (; it != state.List.end() && (*it)->Range.Start.Par == start.Par
             && (*it)->Range.Start.Offset < end.Offset;
             ++it)
            if (inside(**it))
                return true;
        return false;
    }
    for (const auto& other : doc.Marks)
        if (inside(*other))
            return true;
    return false;
}

bool IsComplexInHeader(TDoc& doc, const TField& field)
{
    if (field.Range.End.Par != field.Range.Start.Par)
        return true;
    if (MarkStartsInside(doc, field))
        return true;
    const std::u16string text = CurrentResult(doc, field);
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 2 && c <= 5; });
}

struct TCollected {
    TField* Field = nullptr;
    TTextRange Range {};
    std::u16string Text;
    bool InPlace = false;
};

void WriteResult(TDoc& doc, const TCollected& result)
{
    if (result.InPlace) {
        auto step = std::make_unique<TFastReplaceOperation>(
            doc, result.Range.Start.Par, result.Range.Start.Offset, result.Text);
        step->Undo(); // exchanges the stored text with the paragraph's: the new result goes in
        if (CurrentOperation(doc))
            AddStep(doc, std::move(step));
        return;
    }
    ReplaceFieldResult(doc, *result.Field, result.Range, result.Text);
}

// The codes of marks that start right after `range`, and of those that end there having started
// before it. Deleting text takes the marker codes that follow its last character with it, so a
// bookmark, link or other mark starting or ending right after a field's result would lose that code
// when the result is replaced.
TMemory MarkCodesAfter(TDoc& doc, const TTextRange& range)
{
    TMemory codes;
    TPar* par = doc.ParAt(range.End.Par);
    if (!par || range.End.Offset <= 0 || range.Start.Par != range.End.Par)
        return codes;
    par->Analyze();
    const uint8_t* data = par->Content.Data();
    const size_t size = par->Content.Size();
    const size_t from = range.Start.Offset <= 0 ? 0 : par->CharEndByteOffset(range.Start.Offset - 1);
    size_t at = par->CharEndByteOffset(range.End.Offset - 1);
    // Marks that start inside the deleted text go with it, their ends too.
    std::vector<uint32_t> startsInside;
    TContentReader reader(data, at, from);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcMarkStart)
            startsInside.push_back(item.Entry.Value);
    for (; IsCodeEntryAt(data, size, at) && IsMarkerCode(data[at + 2]); at += kCodeEntrySize) {
        const TCodeEntry entry = ReadCodeEntry(data + at);
        const bool startsAfter = entry.Code == pcMarkStart;
        const bool endsAfterOutsideStart = entry.Code == pcMarkEnd
            && std::find(startsInside.begin(), startsInside.end(), entry.Value) == startsInside.end();
        if (startsAfter || endsAfterOutsideStart)
            codes.Append(data + at, kCodeEntrySize);
    }
    return codes;
}

// The marks whose codes stand where the field starts, before the field's own start code: a header or
// footer that begins with the field, or a bookmark or link around it. They belong to no part of the
// result, so replacing the result must leave their codes where they are; deleting them with the old
// result would take the marks out of the document (a header or footer story would lose its mark).
std::vector<THandle> MarksBeforeField(const TDoc& doc, const TField& field, const TTextPos& start)
{
    std::vector<THandle> marks;
    const TPar* par = doc.ParAt(start.Par);
    if (!par)
        return marks;
    const uint8_t* data = par->Content.Data();
    const size_t size = par->Content.Size();
    for (size_t at = start.Offset <= 0 ? 0 : par->CharEndByteOffset(start.Offset - 1);
         IsCodeEntryAt(data, size, at); at += kCodeEntrySize) {
        const TCodeEntry entry = ReadCodeEntry(data + at);
        if (IsCharacterCode(entry.Code))
            break;
        if (entry.Code == pcMarkStart && entry.Value == uint32_t(field.Handle()))
            return marks;
        if (IsMarkerCode(entry.Code))
            marks.push_back(THandle(entry.Value));
    }
    // The field's start code stands elsewhere: nothing here is known to lie outside it.
    return {};
}

// IF fields: "IF left operator right "true text" "false text"", each operand a word, a quoted text
// or a field nested in the instruction ("IF { PAGE } = 1 ..."), evaluated where the IF field is (in a
// header or footer: for the page being laid out).

struct TIfToken {
    std::u16string Text;
    bool Quoted = false;
};

bool IsIfBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool IsIfQuote(char16_t c)
{
    return c == u'"' || c == u'\u201C' || c == u'\u201D';
}

// The value of a field nested in an instruction: computed as a field of its own at the place of the
// field that holds it. A kind of field this program does not compute keeps the result it showed.
std::u16string NestedFieldValue(TDoc& doc, const TField& outer, const TNestedField& nested)
{
    const std::u16string& text = nested.Instruction;
    size_t start = 0;
    while (start < text.size() && IsIfBlank(text[start]))
        ++start;
    std::string keyword;
    for (size_t i = start; i < text.size() && !IsIfBlank(text[i]); ++i)
        keyword += text[i] >= u'a' && text[i] <= u'z' ? char(text[i] - 32)
            : text[i] < 0x80                          ? char(text[i])
                                                      : '?';
    const int type = FieldTypeByKeyword(keyword);
    if (type < 0 || !UpdatableFieldTypes().Has(type))
        return FlattenNestedFields(nested.Result);
    TField probe { uint8_t(mkField) };
    probe.FieldType = uint8_t(type);
    probe.Text = text.substr(start);
    probe.Range = outer.Range;
    return EvaluateFieldResult(doc, probe);
}

// The operands and texts of an IF instruction after its keyword; switches ("\* MERGEFORMAT") are
// left out.
std::vector<TIfToken> IfTokens(TDoc& doc, const TField& field)
{
    const std::u16string& s = field.Text;
    const size_t n = s.size();
    size_t i = 0;
    while (i < n && IsIfBlank(s[i]))
        ++i;
    while (i < n && !IsIfBlank(s[i]))
        ++i;
    std::vector<TIfToken> tokens;
    auto nested = [&](TIfToken& token) {
        TNestedField inner;
        i = ReadNestedField(s, i, inner);
        token.Text += NestedFieldValue(doc, field, inner);
    };
    while (i < n) {
        while (i < n && IsIfBlank(s[i]))
            ++i;
        if (i >= n)
            break;
        TIfToken token;
        if (IsIfQuote(s[i])) {
            token.Quoted = true;
            for (++i; i < n && !IsIfQuote(s[i]);) {
                if (s[i] == kNestedFieldBegin)
                    nested(token);
                else if (s[i] == u'\\' && i + 1 < n) {
                    token.Text += s[i + 1];
                    i += 2;
                } else
                    token.Text += s[i++];
            }
            ++i;
        } else {
            while (i < n && !IsIfBlank(s[i])) {
                if (s[i] == kNestedFieldBegin)
                    nested(token);
                else
                    token.Text += s[i++];
            }
            if (token.Text.size() > 1 && token.Text[0] == u'\\') {
                // A switch, and the argument of a switch that takes one.
                while (i < n && IsIfBlank(s[i]))
                    ++i;
                if (token.Text == u"\\*" || token.Text == u"\\#" || token.Text == u"\\@")
                    while (i < n && !IsIfBlank(s[i]))
                        ++i;
                continue;
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::optional<double> IfNumber(std::u16string_view text)
{
    std::string ascii;
    for (const char16_t c : text) {
        if (c == u' ')
            continue;
        if (c >= 0x80)
            return std::nullopt;
        ascii += char(c);
    }
    if (ascii.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(ascii.c_str(), &end);
    if (end != ascii.c_str() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Text compared with = or <> against a quoted pattern: "?" stands for one character, "*" for any run.
bool IfWildcardMatch(std::u16string_view text, std::u16string_view pattern)
{
    if (pattern.empty())
        return text.empty();
    if (pattern[0] == u'*')
        for (size_t skip = 0;; ++skip) {
            if (IfWildcardMatch(text.substr(skip), pattern.substr(1)))
                return true;
            if (skip >= text.size())
                return false;
        }
    return !text.empty() && (pattern[0] == u'?' || pattern[0] == text[0])
        && IfWildcardMatch(text.substr(1), pattern.substr(1));
}

// The result of an IF field; nullopt when the instruction holds no comparison (the field then keeps
// what it shows).
std::optional<std::u16string> EvaluateIf(TDoc& doc, const TField& field)
{
    const std::vector<TIfToken> tokens = IfTokens(doc, field);
    if (tokens.size() < 3 || tokens[1].Quoted)
        return std::nullopt;
    const std::u16string& op = tokens[1].Text;
    int order = 0;
    const std::optional<double> left = IfNumber(tokens[0].Text), right = IfNumber(tokens[2].Text);
    const bool wildcards = (op == u"=" || op == u"<>") && tokens[2].Quoted
        && tokens[2].Text.find_first_of(u"*?") != std::u16string::npos;
    if (left && right)
        order = *left < *right ? -1 : *left > *right ? 1 : 0;
    else if (wildcards)
        order = IfWildcardMatch(tokens[0].Text, tokens[2].Text) ? 0 : 1;
    else
        order = tokens[0].Text.compare(tokens[2].Text) < 0 ? -1 : tokens[0].Text == tokens[2].Text ? 0 : 1;
    bool holds = false;
    if (op == u"=")
        holds = order == 0;
    else if (op == u"<>")
        holds = order != 0;
    else if (op == u"<")
        holds = order < 0;
    else if (op == u"<=")
        holds = order <= 0;
    else if (op == u">")
        holds = order > 0;
    else if (op == u">=")
        holds = order >= 0;
    else
        return std::nullopt;
    const size_t chosen = holds ? 3 : 4;
    return chosen < tokens.size() ? tokens[chosen].Text : std::u16string();
}

} // namespace

void ReplaceFieldResult(TDoc& doc, TField& field, const TTextRange& range, std::u16string_view text)
{
    // The field's codes go out, the text between them is replaced, and the codes come back around
    // the new text: deleting the old text with its codes in place would take the field with it.
    auto moveCode = [&](uint8_t part, uint8_t inDocument, const TTextPos& start, const TTextPos& end) {
        auto step = TInsDelFieldOperation::CreateFor(doc, &field, inDocument);
        step->Parts = part;
        step->Options |= 1;
        step->StartPar = start.Par;
        step->StartOffset = start.Offset;
        step->EndPar = end.Par;
        step->EndOffset = end.Offset;
        // The start follows the marks already standing at its place; the end comes first at its place.
        if (inDocument == 0 && part == 1)
            if (const TPar* par = doc.ParAt(start.Par)) {
                size_t at = start.Offset <= 0 ? 0 : par->CharEndByteOffset(start.Offset - 1);
                while (IsCodeEntryAt(par->Content.Data(), par->Content.Size(), at)
                    && IsMarkerCode(par->Content.Data()[at + 2])) {
                    ++step->StartCodeIndex;
                    at += kCodeEntrySize;
                }
            }
        ExecuteStep(std::move(step));
    };
    // The new result looks as the old one did: inserted where the old one stood, it would take the
    // format of the text before the field (a page number of its own size in a footer would change its
    // size when it grows from 9 to 10).
    TCharFormat resultFormat;
    const bool keepsFormat = !IsRangeEmpty(range) && range.Start.Par == range.End.Par;
    if (keepsFormat) {
        doc.PushFlagSet(TModeFlag::FormatsAsStored);
        GetCharFormat(doc, range.Start.Par, range.Start.Offset + 1, resultFormat);
        doc.PopFlag();
    }
    const std::vector<THandle> marksBefore = MarksBeforeField(doc, field, range.Start);
    moveCode(2, 1, range.Start, range.End);
    moveCode(1, 1, range.Start, range.End);
    TMemory codesAfter;
    if (!IsRangeEmpty(range)) {
        codesAfter = MarkCodesAfter(doc, range);
        TTextRange old = range;
        if (NormalizeDeletionRange(doc, old)) {
            auto step = TInsDelOperation::ForDeletion(doc, old);
            step->Marks = marksBefore;
            ExecuteStep(std::move(step));
        }
    }
    TTextRange inserted { range.Start, range.Start };
    if (!text.empty()) {
        TCharFormat before;
        doc.PushFlagSet(TModeFlag::FormatsAsStored);
        GetCharFormatAt(doc, range.Start, before);
        doc.PopFlag();
        if (keepsFormat && before != resultFormat
            && text.find_first_of(u"\r\n") == std::u16string_view::npos) {
            // The codes go in with the text, so that the paragraph is laid out again as any typed
            // text makes it (a header's result is rewritten while its page is painted); the codes
            // after it give the text that follows the format it had.
            TMemory block;
            AppendCharFormatCodes(block, resultFormat, &before);
            int32_t parCount = 0;
            const TMemory plain = PlainTextContentBlock(text, parCount);
            block.Append(plain.Data(), plain.Size());
            AppendCharFormatCodes(block, before, &resultFormat);
            inserted = InsertContentAt(doc, range.Start, std::move(block));
        } else {
            inserted = InsertTextAt(doc, range.Start, text);
        }
    }
    // The marks that started or ended after the old result do so after the new one.
    if (!codesAfter.Empty())
        InsertContentAt(doc, inserted.End, std::move(codesAfter));
    moveCode(1, 0, inserted.Start, inserted.End);
    moveCode(2, 0, inserted.Start, inserted.End);
    // The marks after the result moved with the text.
    UpdateMarksOfPar(doc, range.Start.Par);
}

TFieldTypeSet UpdatableFieldTypes()
{
    TFieldTypeSet set;
    for (const int type : { ftStyleRef, ftTitle, ftSubject, ftAuthor, ftKeywords, ftComments, ftLastSavedBy,
             ftCreateDate, ftSaveDate, ftPrintDate, ftNumPages, ftNumWords, ftNumChars, ftFileName, ftDate,
             ftTime, ftPage, ftPageRef, ftSection, ftSectionPages, ftFileSize, ftNoteRef, ftIf })
        set.Add(type);
    return set;
}

TFieldTypeSet PageFieldTypes()
{
    TFieldTypeSet set;
    // An IF field may compare a page field nested in it.
    for (const int type : { ftStyleRef, ftNumPages, ftPage, ftPageRef, ftSectionPages, ftNoteRef, ftIf })
        set.Add(type);
    return set;
}

void SetFieldClock(TFieldClock clock)
{
    ClockSlot() = std::move(clock);
}

double FieldClockNow()
{
    if (ClockSlot())
        return ClockSlot()();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // Days from 1899-12-30 to 1970-01-01 are 25569; the local offset keeps the clock's wall time.
    const double seconds = double(now) + double(local.tm_gmtoff);
    return 25569.0 + seconds / 86400.0;
}

std::u16string EvaluateFieldResult(TDoc& doc, const TField& field)
{
    const TDocProperties& props = doc.Properties;
    std::u16string text;
    switch (field.FieldType) {
    case ftTitle:
        text = props.Title;
        break;
    case ftSubject:
        text = props.Subject;
        break;
    case ftKeywords:
        text = props.Keywords;
        break;
    case ftComments:
        text = props.Comments;
        break;
    case ftAuthor:
        text = props.Author;
        break;
    case ftLastSavedBy:
        text = props.LastSavedBy.empty() ? props.Author : props.LastSavedBy;
        break;
    case ftCreateDate:
    case ftSaveDate:
    case ftPrintDate:
    case ftDate:
    case ftTime: {
        double date = 0;
        if (field.FieldType == ftCreateDate)
            date = props.CreationTime;
        else if (field.FieldType == ftSaveDate)
            date = props.RevisionTime;
        else if (field.FieldType == ftPrintDate)
            date = props.PrintTime;
        else if (field.FieldType == ftDate || field.FieldType == ftTime)
            date = FieldClockNow();
        return field.FormatDateResult(FieldLanguage(doc, field), date).substr(0, kMaxResultLength);
    }
    case ftNumPages:
        return field.FormatNumberResult(PageCountForFields(doc), 255);
    case ftFileName:
        text = std::u16string(field.Text).find(u"\\p") != std::u16string::npos
            ? Utf16Path(doc.FileName)
            : Utf16Path(doc.FileName.filename());
        break;
    case ftPage: {
        int32_t page = -1;
        if (gPageEvaluation)
            page = gPageEvaluation->PageIndex;
        else {
            const TTextPos end = field.Range.End;
            page = PageOfPosition(doc, end);
            if (page < 0)
                page = PageCount(doc) - 1;
        }
        uint8_t format = 0;
        const int64_t number = PageNumberInSection(doc, page, EvaluationSection(doc, field), format);
        return field.FormatNumberResult(number, format);
    }
    case ftPageRef:
        return EvaluatePageRef(doc, field);
    case ftSection: {
        const TSection* section = EvaluationSection(doc, field);
        return field.FormatNumberResult(section ? section->Index + 1 : 1, 255);
    }
    case ftSectionPages: {
        TSection* section = EvaluationSection(doc, field);
        if (!section)
            return field.FormatNumberResult(PageCountForFields(doc), 255);
        const int32_t first = PageOfPar(doc, section->FirstPar);
        int32_t last = PageOfPar(doc, section->LastPar);
        if (last < 0)
            last = PageCount(doc) - 1;
        return field.FormatNumberResult(first >= 0 && last >= first ? last - first + 1 : 1, 255);
    }
    case ftFileSize: {
        std::error_code error;
        uintmax_t size = doc.FileName.empty() ? 0 : std::filesystem::file_size(doc.FileName, error);
        if (error)
            size = 0;
        if (field.Text.find(u"\\k") != std::u16string::npos)
            size >>= 10;
        else if (field.Text.find(u"\\m") != std::u16string::npos)
            size >>= 20;
        return field.FormatNumberResult(int64_t(size), 255);
    }
    case ftNoteRef:
        text = EvaluateNoteRef(doc, field);
        break;
    case ftIf: {
        const std::optional<std::u16string> result = EvaluateIf(doc, field);
        return (result ? *result : CurrentResult(doc, field)).substr(0, kMaxResultLength);
    }
    case ftStyleRef: {
        bool message = false;
        text = EvaluateStyleRef(doc, field, message);
        if (message)
            return text.substr(0, kMaxResultLength);
        break;
    }
    case ftNumWords:
    case ftNumChars: {
        int64_t count = 0;
        if (const TPageFieldCounts* recorded = InHeaderMode() ? RecordedPageFieldCounts(doc) : nullptr)
            count = field.FieldType == ftNumWords ? recorded->Words : recorded->Chars;
        else {
            const TDocStatistics& stats = FieldStatistics(doc);
            count = field.FieldType == ftNumWords ? stats.Words : stats.CharsNoSpaces;
        }
        return field.FormatNumberResult(count, 255);
    }
    default:
        return {};
    }
    text = field.ApplyCaseSwitch(text);
    if (text.size() > kMaxResultLength)
        text.resize(kMaxResultLength);
    return text;
}

namespace {

bool FieldOverlaps(const TField& field, const TTextRange& range, const TFieldTypeSet& types)
{
    // The field's range and the range to update must share at least one position (a field at the
    // caret counts).
    return field.Kind == mkField && types.Has(field.FieldType)
        && ComparePositions(field.Range.End, range.Start) >= 0
        && ComparePositions(field.Range.Start, range.End) <= 0;
}

std::vector<TField*> AllFieldsOverlapping(
    const TDoc& doc, const TTextRange& range, const TFieldTypeSet& types)
{
    std::vector<TField*> found;
    for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend(); ++it)
        if (*it && FieldOverlaps(**it, range, types))
            found.push_back(it->get());
    return found;
}

// The place of each mark in its document's mark list, kept per thread and taken anew when a mark
// is not where it says (the list was changed).
struct TMarkPlaces {
    const TDoc* Doc = nullptr;
    std::unordered_map<const TField*, size_t> Places;

    // The place of the mark in the document's list, or the list's size when it is not there.
    size_t PlaceOf(const TDoc& doc, const TField* mark)
    {
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1 || Doc != &doc) {
                Doc = &doc;
                Places.clear();
                Places.reserve(doc.Marks.size());
                for (size_t i = 0; i < doc.Marks.size(); ++i)
                    Places.emplace(doc.Marks[i].get(), i);
            }
            const auto it = Places.find(mark);
            if (it != Places.end() && it->second < doc.Marks.size() && doc.Marks[it->second].get() == mark)
                return it->second;
        }
        return doc.Marks.size();
    }
};

} // namespace

std::vector<TField*> FieldsOverlapping(TDoc& doc, const TTextRange& range, const TFieldTypeSet& types)
{
    BringMarksUpToDate(doc);
    const TMarkState& state = MarkState(doc);
    const auto& list = state.List;
    // The sorted list holds only distinct marks of the document with codes in the text: as long as
    // it holds as many as the document, it holds them all. Otherwise all are looked at.
    if (!state.Built || list.size() != doc.Marks.size() || state.EndsSoFar.size() != list.size())
        return AllFieldsOverlapping(doc, range, types);
    // Every mark past the first that starts after the range's end starts after it too.
    const auto after = std::upper_bound(list.begin(), list.end(), range.End,
        [](const TTextPos& pos, const TField* mark) { return ComparePositions(pos, mark->Range.Start) < 0; });
    size_t first = size_t(after - list.begin());
    // Back while some mark up to there reaches the range's paragraph. Results written since the list
    // was sorted may have moved ends within their paragraphs, never to another paragraph.
    while (first > 0 && state.EndsSoFar[first - 1].Par >= range.Start.Par)
        --first;
    thread_local TMarkPlaces places;
    std::vector<std::pair<size_t, TField*>> found;
    for (size_t i = first; i < size_t(after - list.begin()); ++i) {
        TField* mark = list[i];
        if (!FieldOverlaps(*mark, range, types))
            continue;
        const size_t place = places.PlaceOf(doc, mark);
        if (place >= doc.Marks.size())
            return AllFieldsOverlapping(doc, range, types);
        found.emplace_back(place, mark);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<TField*> result;
    result.reserve(found.size());
    for (const auto& entry : found)
        result.push_back(entry.second);
    return result;
}

int32_t UpdateFieldsInRange(TDoc& doc, const TTextRange& range, const TFieldTypeSet& types)
{
    bool pageDependent = false;
    const TFieldTypeSet pageTypes = PageFieldTypes();
    for (int type = 0; type < 96; ++type)
        if (types.Has(type) && pageTypes.Has(type))
            pageDependent = true;
    if (pageDependent && !InHeaderMode())
        PaginateToEnd(doc);
    BringMarksUpToDate(doc);
    const bool headers = doc.StoryOfPar(range.Start.Par) == stHeadersFooters;

    TUpdateRun run;
    TUpdateRun* outerRun = gUpdateRun;
    gUpdateRun = &run;
    std::vector<TCollected> results;
    for (TField* found : FieldsOverlapping(doc, range, types)) {
        TField& field = *found;
        if (headers && IsComplexInHeader(doc, field))
            continue;
        // A header or footer shows the counts of the last page-field refresh; before the first one it
        // keeps what it shows (counting here would lay the pages out from inside their layout).
        if (InHeaderMode() && (field.FieldType == ftNumWords || field.FieldType == ftNumChars)
            && !RecordedPageFieldCounts(doc)) {
            MarkPageFieldsStale(doc);
            continue;
        }
        TCollected result;
        result.Field = &field;
        result.Range = field.Range;
        if (result.Range.End.Par != result.Range.Start.Par) {
            const TPar* par = doc.ParAt(result.Range.Start.Par);
            result.Range.End
                = { result.Range.Start.Par, par ? par->CharCount - 1 : result.Range.Start.Offset };
        }
        result.Text = EvaluateFieldResult(doc, field);
        const size_t cr = result.Text.find(u'\r');
        if (cr != std::u16string::npos)
            result.Text.resize(cr);
        // A condition may choose an empty text; other fields without a value say so.
        if (result.Text.empty() && field.FieldType != ftIf)
            result.Text = u"(None)";
        const std::u16string current = CurrentResult(doc, field);
        if (current == result.Text)
            continue;
        result.InPlace = current.size() == result.Text.size()
            && std::all_of(current.begin(), current.end(), IsAsciiAlnum)
            && std::all_of(result.Text.begin(), result.Text.end(), IsAsciiAlnum);
        results.push_back(std::move(result));
    }
    gUpdateRun = outerRun;
    // A field nested in another updated field goes with the outer one's new result.
    std::vector<TCollected> kept;
    for (const TCollected& r : results) {
        bool nested = false;
        for (const TCollected& outer : results)
            if (&outer != &r && ComparePositions(r.Range.Start, outer.Range.Start) >= 0
                && ComparePositions(r.Range.Start, outer.Range.End) < 0
                && ComparePositions(r.Range.End, outer.Range.End) <= 0 && !RangesEqual(r.Range, outer.Range))
                nested = true;
        if (!nested)
            kept.push_back(r);
    }
    // The last first, so that the earlier results keep their places.
    std::sort(kept.begin(), kept.end(), [](const TCollected& a, const TCollected& b) {
        return ComparePositions(a.Range.Start, b.Range.Start) > 0;
    });
    for (const TCollected& r : kept)
        WriteResult(doc, r);
    return int32_t(kept.size());
}

void UpdatePageFields(TDoc& doc, int32_t pageIndex, const TTextRange& range)
{
    const TPage* page = PageAt(doc, pageIndex);
    TPageEvaluation evaluation;
    evaluation.PageIndex = pageIndex;
    evaluation.Section = page ? page->Section : nullptr;
    TPageEvaluation* outer = gPageEvaluation;
    gPageEvaluation = &evaluation;
    const TTextPos caret = doc.Caret;
    BringMarksUpToDate(doc);
    SetCurrentOperation(doc, nullptr);
    doc.PushFlagSet(TModeFlag::LayingOutHeadersFooters);
    UpdateFieldsInRange(doc, range, UpdatableFieldTypes());
    doc.PopFlag();
    PopOperation(doc);
    // The marks of the header or footer were kept up to date paragraph by paragraph.
    doc.SetFlag(TModeFlag::MarksStale, false);
    doc.Caret = caret;
    gPageEvaluation = outer;
}

IPageFieldService& PageFieldService()
{
    class TPageFields final : public IPageFieldService {
    public:
        void UpdatePageFields(TDoc& doc, int32_t pageIndex, const TTextRange& range) override
        {
            vel::UpdatePageFields(doc, pageIndex, range);
        }
    };
    static TPageFields service;
    return service;
}

void RegisterFieldUpdateCommands()
{
    RegisterCommandWorker<dcUpdateFields>([](TDoc& doc, const TUpdateFieldsArgs& args) {
        const TTextRange* given = args.Range;
        const TFieldTypeSet* givenTypes = args.Types;
        const TFieldTypeSet types = givenTypes ? *givenTypes : UpdatableFieldTypes();
        if (given) {
            UpdateFieldsInRange(doc, *given, types);
            return true;
        }
        if (doc.Selection && doc.Selection->Count() > 0 && !IsRangeEmpty((*doc.Selection)[0])) {
            TFragmentPtr ranges = CloneFragment(*doc.Selection);
            for (int32_t i = ranges->Count() - 1; i >= 0; --i)
                UpdateFieldsInRange(doc, (*ranges)[i], types);
            return true;
        }
        UpdateFieldsInRange(doc, TTextRange { doc.Caret, doc.Caret }, types);
        return true;
    });
}

} // namespace vel
