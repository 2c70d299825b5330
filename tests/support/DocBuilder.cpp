/*
 * Builds documents for tests from a short markup in which {…} writes a code or opens a mark,
 * [name] remembers a position, and the rest is text. A paragraph is obtained by NewParIn, given
 * its font size by Begin, filled by Write and closed by Finish; most of the other builders go
 * through these steps by way of Par. Write reports which ending the markup asked for, and Finish
 * alone writes it. Marks and named positions are kept as a paragraph and an offset, and turned
 * into document positions later by UpdateRanges and Pos. Footnote references wait in a queue until
 * Note supplies their text.
 */
#include "support/DocBuilder.h"

#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/model/LayoutService.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "services/Engine.h"
#include "services/EngineServices.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace vel::test {

namespace {

// For messages, number parsing and position names only: each UTF-16 unit from 0x80 up becomes one
// '?', so a surrogate pair gives two.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Markup errors throw, so a mistyped test stops at once. Calls from WriteCode pass just the code
// between the braces, so the message then quotes that and not the whole paragraph.
[[noreturn]] void Reject(std::u16string_view markup, const std::string& why)
{
    throw std::invalid_argument("document markup \"" + Narrow(markup) + "\": " + why);
}

// The one-character codes of the markup, by name.
struct TCharCode {
    // Compared with the whole text between the braces, so these codes take no argument: {tab}
    // matches, {tab 1} ends as an unknown code.
    std::u16string_view name;
    uint8_t code;
    uint32_t value;
};
constexpr TCharCode kCharCodes[] = {
    { u"tab", pcSpecialChar, scTab },
    { u"br", pcSpecialChar, scLineBreak },
    { u"nbsp", pcSpecialChar, scNoBreakSpace },
    { u"nbh", pcSpecialChar, scNoBreakHyphen },
    { u"-", pcSpecialChar, scOptionalHyphen },
    { u"page", pcSpecialChar, scPageBreak },
    { u"col", pcSpecialChar, scColumnBreak },
    { u"object", pcShape, 0 },
};

} // namespace

// Turns '%' and a digit from 0 to 8 into the single character whose code is that digit: "%0.%1)"
// becomes code 0, '.', code 1, ')'. A '%' before anything else, or at the end, stays as it is.
std::u16string ListTemplate(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'8')
            out += char16_t(text[++i] - u'0');
        else
            out += text[i];
    }
    return out;
}

TDocBuilder::TDocBuilder(TDoc& doc, TBuildStyle style)
    : doc_(doc)
    , style_(style)
{
    // The paragraphs, their counts per story and the table caches describe the same list, so they
    // are emptied together.
    if (style_.start == TBuildStart::EmptyList) {
        doc_.Pars.clear();
        doc_.StoryCounts = { 0, 0, 0, 0 };
        doc_.ResetTableCaches();
    }
}

// With TBuildStart::FirstPar the first main-story paragraph asked for is the one the document
// already has, emptied of content; the document must therefore hold at least one. Its paragraph
// format is left as it was. Later requests, and those for other stories, append a new paragraph.
TPar& TDocBuilder::NewParIn(int story)
{
    if (style_.start == TBuildStart::FirstPar && story == stMain && !firstUsed_) {
        firstUsed_ = true;
        TPar& par = *doc_.Pars.front();
        par.Content.Clear();
        par.CharCount = 0;
        return par;
    }
    return *doc_.AppendPar(story, doc_.NewPar());
}

// The size code has to precede the text it applies to, so this runs before Write. A halfPoints of
// 0 writes no code.
void TDocBuilder::Begin(TPar& par)
{
    if (style_.halfPoints)
        par.AppendCode(uint8_t(csSize), uint32_t(style_.halfPoints));
}

// options.end is only the default: an ending code in the markup, such as {cell}, replaces it
// through Write's result. options.endValue goes with whichever ending results.
TPar& TDocBuilder::Par(std::u16string_view markup, const TParOptions& options)
{
    TPar& par = NewParIn(options.story);
    if (options.inTable)
        par.Format.Set(ppInTable, 1);
    Begin(par);
    const TParEnd end = Write(par, markup, options.end);
    Finish(par, end, options.endValue);
    return par;
}

// "a\n\nb" gives three paragraphs, the middle one empty. A final "\n" adds none, so "a\n" gives
// one, and empty markup still gives one empty paragraph because the body runs before the test.
void TDocBuilder::Pars(std::u16string_view markup)
{
    size_t from = 0;
    do {
        const size_t end = markup.find(u'\n', from);
        Par(markup.substr(from, end == markup.npos ? markup.npos : end - from));
        from = end == markup.npos ? markup.size() + 1 : end + 1;
    } while (from < markup.size());
}

// Rewrites the content of an existing paragraph in place; its paragraph format and its place in
// the list are kept.
TPar& TDocBuilder::Replace(int32_t index, std::u16string_view markup)
{
    TPar& par = *doc_.ParAt(index);
    // Lines are the layout's records: a paragraph laid out before gives them back first.
    if (!par.Lines.empty()) {
        ILayoutService& layout = EngineService<ILayoutService>();
        for (TLine* line : par.Lines)
            layout.ReleaseLine(line);
        par.Lines.clear();
    }
    par.Content.Clear();
    par.CharCount = 0;
    Begin(par);
    Finish(par, Write(par, markup, TParEnd::Paragraph), 0);
    return par;
}

// Leaves the paragraph without an ending code, so that Text and Run can go on adding to it until
// End closes it.
TPar& TDocBuilder::Open(std::u16string_view markup, int story)
{
    return Par(markup, { .story = story, .end = TParEnd::None });
}

void TDocBuilder::Text(TPar& par, std::u16string_view markup)
{
    // The check follows the writing: by the time it throws, the paragraph has already taken the
    // markup that came before the ending.
    if (Write(par, markup, TParEnd::None) != TParEnd::None)
        Reject(markup, "an open paragraph is ended by End()");
    par.ContentChanged();
}

// The formatting code stays in force until another one for the same slot, hence the second code
// after the text. The value to return to is the caller's to give; it is not looked up in the
// paragraph.
void TDocBuilder::Run(TPar& par, int slot, int32_t value, std::u16string_view markup, int32_t reset)
{
    par.AppendCode(uint8_t(slot), uint32_t(value));
    Text(par, markup);
    par.AppendCode(uint8_t(slot), uint32_t(reset));
}

void TDocBuilder::End(TPar& par, TParEnd end, uint32_t value)
{
    Finish(par, end, value);
}

// Collects plain text and appends it in one piece when a code, a name or the end is reached. Only
// the opening characters need doubling: "a[[b" gives "a[b", while a lone '}' or ']' is ordinary
// text. Returns the ending to write, which is the one passed in unless a code changed it.
TParEnd TDocBuilder::Write(TPar& par, std::u16string_view markup, TParEnd end)
{
    std::u16string text;
    auto flush = [&] {
        if (!text.empty())
            par.AppendText(text);
        text.clear();
    };
    bool ended = false;
    for (size_t i = 0; i < markup.size(); ++i) {
        const char16_t c = markup[i];
        if (c == u'\n')
            Reject(markup, "a paragraph holds no \"\\n\" (Pars splits paragraphs at it)");
        if (c < u' ')
            Reject(markup, "a control character; codes are written {tab}, {br} and so on");
        if (c != u'{' && c != u'[') {
            if (ended)
                Reject(markup, "a paragraph ending must come last");
            text += c;
            continue;
        }
        if (i + 1 < markup.size() && markup[i + 1] == c) {
            text += c;
            ++i;
            continue;
        }
        const size_t close = markup.find(c == u'{' ? u'}' : u']', i + 1);
        if (close == std::u16string_view::npos)
            Reject(markup, "an unclosed code");
        const std::u16string_view inside = markup.substr(i + 1, close - i - 1);
        i = close;
        // Pending text must go in before a code, to keep the order, and before a name, because its
        // offset is the paragraph's CharCount: in "ab[x]c" the position x is taken once "ab" has
        // been counted.
        flush();
        if (c == u'[') {
            // A name used again replaces the earlier position.
            places_[Narrow(inside)] = { &par, par.CharCount };
            continue;
        }
        if (ended)
            Reject(markup, "a paragraph ending must come last");
        // A changed value is how WriteCode tells that the code was an ending. {sect} in an
        // ordinary paragraph turns Paragraph into SectionBreak; plain text or another code after
        // it is then refused, while a [name] may still follow.
        TParEnd asked = end;
        WriteCode(par, inside, asked);
        if (asked != end) {
            end = asked;
            ended = true;
        }
    }
    flush();
    return end;
}

// Ending codes only set `end` here; the entry itself is left to Finish, since it must be the last
// in the paragraph.
void TDocBuilder::WriteCode(TPar& par, std::u16string_view code, TParEnd& end)
{
    for (const TCharCode& c : kCharCodes)
        if (code == c.name) {
            par.AppendCode(c.code, c.value);
            return;
        }
    if (code == u"sect") {
        end = TParEnd::SectionBreak;
        return;
    }
    if (code == u"cell") {
        par.Format.Set(ppInTable, 1);
        end = TParEnd::CellEnd;
        return;
    }
    // Only the first space separates, so {bookmark a b} has the argument "a b".
    const size_t space = code.find(u' ');
    const std::u16string_view word = code.substr(0, space);
    const std::u16string_view argument = space == code.npos ? std::u16string_view() : code.substr(space + 1);
    if (word == u"/field" || word == u"/bookmark") {
        if (openMarks_.empty())
            Reject(code, "a mark closed that was not opened");
        // Closes the mark opened last. The stack outlives the call, so a mark may start in one
        // paragraph and end in a later one.
        TBuiltMark& built = marks_[openMarks_.back()];
        openMarks_.pop_back();
        par.AppendCode(pcMarkEnd, built.mark->Handle());
        built.end = { &par, par.CharCount };
        UpdateRanges();
        return;
    }
    if (word == u"field" || word == u"bookmark") {
        auto owned = std::make_unique<TField>(uint8_t(word == u"field" ? mkField : mkBookmark));
        if (word == u"field") {
            const std::string number = Narrow(argument);
            int type = 0;
            const auto [at, error] = std::from_chars(number.data(), number.data() + number.size(), type);
            // The whole argument must be a number that fits FieldType's byte: {field 12} passes,
            // while {field}, {field 12x} and {field 256} are refused.
            if (error != std::errc() || at != number.data() + number.size() || type < 0 || type > 255)
                Reject(code, "a field needs its type number");
            owned->FieldType = uint8_t(type);
        } else
            owned->Text = std::u16string(argument);
        TField* mark = doc_.AddMark(std::move(owned));
        par.AppendCode(pcMarkStart, mark->Handle());
        // The end starts out equal to the start, so the range is empty until the closing code
        // moves it.
        marks_.push_back({ mark, { &par, par.CharCount }, { &par, par.CharCount } });
        // An index rather than a pointer, because marks_ may move its elements as it grows.
        openMarks_.push_back(marks_.size() - 1);
        return;
    }
    // Makes two marks that point at each other. The reference encloses its number as text here,
    // the first being 1; the note's own mark is queued until Note writes the paragraph it covers.
    if (code == u"footnote") {
        TField* text = doc_.AddMark(std::make_unique<TField>(uint8_t(mkNoteText)));
        TField* reference = doc_.AddMark(std::make_unique<TField>(uint8_t(mkNoteReference)));
        reference->NoteNumber = ++footnotes_;
        reference->MarkFlags = 1; // numbered automatically
        text->Partner = reference;
        reference->Partner = text;
        par.AppendCode(pcMarkStart, reference->Handle());
        const std::string number = std::to_string(footnotes_);
        par.AppendText(std::u16string(number.begin(), number.end()));
        par.AppendCode(pcMarkEnd, reference->Handle());
        notesWithoutText_.push_back(text);
        return;
    }
    Reject(code, "an unknown code");
}

// Also called with TParEnd::None, which writes no entry but still brings the paragraph, the
// section ranges and the mark ranges up to date.
void TDocBuilder::Finish(TPar& par, TParEnd end, uint32_t value)
{
    switch (end) {
    case TParEnd::Paragraph:
        par.AppendCode(pcSpecialChar, scParEnd);
        break;
    case TParEnd::CellEnd:
        par.AppendCode(pcCellEnd, 0);
        break;
    case TParEnd::RowEnd:
        par.AppendCode(pcRowEnd, value);
        break;
    case TParEnd::SectionBreak:
        if (!value) {
            // Taken before OpenSection, after which the last section is the new one. The break
            // carries the handle of the section it closes, and the new section keeps that one's
            // column count.
            const TSection& closed = *doc_.Sections.back();
            OpenSection(sbNewPage, closed.SectionFormat.ColumnCount);
            value = closed.Handle();
        }
        par.AppendCode(pcSectionBreak, value);
        break;
    case TParEnd::None:
        break;
    }
    par.ContentChanged();
    doc_.SetFlag(TModeFlag::SectionRangesStale, true);
    UpdateRanges();
}

// Each word is charsPerLine - 1 letters and a space, and the last space is dropped: Lines(2, 4)
// writes "aaa aaa". charsPerLine must be at least 1; a count of 0 gives an empty paragraph.
TPar& TDocBuilder::Lines(int count, int charsPerLine)
{
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += std::u16string(size_t(charsPerLine - 1), u'a') + u" ";
    if (!text.empty())
        text.pop_back();
    return Par(text);
}

// Texts go to the waiting references in the order these were written, one paragraph each.
TPar& TDocBuilder::Note(std::u16string_view markup)
{
    if (notesWithoutText_.empty())
        Reject(markup, "no footnote reference is waiting for its text");
    TField* mark = notesWithoutText_.front();
    notesWithoutText_.erase(notesWithoutText_.begin());
    TPar& par = Par(markup, { .story = stFootnotes });
    marks_.push_back({ mark, { &par, 0 }, { &par, par.CharCount } });
    // Par has already updated the ranges, but before this mark was in the list.
    UpdateRanges();
    return par;
}

// The new section starts as a copy of the last one, apart from its columns and break kind.
TSection* TDocBuilder::OpenSection(uint8_t kind, int32_t columns)
{
    auto section = std::make_unique<TSection>(&doc_);
    section->SetDefaults();
    section->Assign(*doc_.Sections.back());
    section->SectionFormat.ColumnCount = columns;
    // A section's break kind is that of the break closing it, as the readers store it.
    doc_.Sections.back()->SectionFormat.BreakKind = kind;
    section->SectionFormat.BreakKind = sbNewPage;
    return doc_.AddSection(std::move(section));
}

TSection* TDocBuilder::SectionBreak(uint8_t kind, int32_t columns)
{
    TSection* added = OpenSection(kind, columns);
    // The last paragraph ends with the mark of the section it closes.
    TPar& par = *doc_.ParAt(doc_.LastParOfStory(stMain));
    // Swaps the one-entry paragraph end for a section break, so the main story's last paragraph
    // must already be finished. One code goes and one comes, leaving the offsets before it
    // unchanged.
    par.Content.SetSize(par.Content.Size() - kCodeEntrySize);
    par.CharCount -= 1;
    par.AppendCode(pcSectionBreak, doc_.Sections[doc_.Sections.size() - 2]->Handle());
    par.ContentChanged();
    doc_.SetFlag(TModeFlag::SectionRangesStale, true);
    return added;
}

TPar& TDocBuilder::Cell(std::u16string_view markup, int story)
{
    return Par(markup, { .story = story, .inTable = true, .end = TParEnd::CellEnd });
}

// LongCell(3) writes "p", "p" and "end"; only the last paragraph carries the cell end, so all of
// them belong to one cell.
void TDocBuilder::LongCell(int count, int story)
{
    for (int i = 1; i < count; ++i)
        Par(u"p", { .story = story, .inTable = true });
    Cell(u"end", story);
}

// Called after the row's cells have been written. The right edges add up: three cells of width
// 1000 end at 1000, 2000 and 3000.
TTableRow* TDocBuilder::RowEnd(int32_t cells, int32_t width, int story)
{
    auto row = std::make_unique<TTableRow>();
    InitNewRowFormat(row->Format, cells);
    for (int32_t i = 0; i < cells; ++i)
        row->Format.Cells[i].Right = width * (i + 1);
    // The row joins the document first, as the row end paragraph refers to it by handle.
    TTableRow* raw = doc_.AddRow(std::move(row));
    Par(u"", { .story = story, .inTable = true, .end = TParEnd::RowEnd, .endValue = raw->Handle() });
    doc_.ResetTableCaches();
    return raw;
}

// Takes the right edges themselves, not widths, so cells can differ: { 500, 2000 } puts the second
// between 500 and 2000.
TTableRow* TDocBuilder::RowEndAt(const std::vector<int32_t>& rights, int32_t left)
{
    auto row = std::make_unique<TTableRow>();
    InitNewRowFormat(row->Format, int32_t(rights.size()));
    row->Format.WidthPct = 0;
    row->Format.Left = left;
    for (size_t i = 0; i < rights.size(); ++i)
        row->Format.Cells[i].Right = rights[i];
    TTableRow* raw = doc_.AddRow(std::move(row));
    Par(u"", { .inTable = true, .end = TParEnd::RowEnd, .endValue = raw->Handle() });
    doc_.ResetTableCaches();
    return raw;
}

// Each level's text is its own placeholder and a dot: "%2." for level 2 becomes code 2 and '.'.
TAutoList& TDocBuilder::List()
{
    TAutoList* list = doc_.AddList(NewAutoList());
    for (int level = 0; level < kListLevelCount; ++level) {
        std::u16string text = u"%";
        text += char16_t(u'0' + level);
        text += u'.';
        list->Levels[size_t(level)].NumberText = ListTemplate(text);
    }
    return *list;
}

// The endFormat codes come before the text and are not reset, so they still hold at the
// paragraph's end. The left indent grows by 720 a level: 720 at level 0, 2160 at level 2. Without
// a list only the indents are set.
TPar& TDocBuilder::Item(std::u16string_view markup, const TAutoList* list, int level,
    std::initializer_list<std::pair<int, int32_t>> endFormat)
{
    TPar& par = NewParIn(stMain);
    Begin(par);
    for (const auto& [slot, value] : endFormat)
        par.AppendCode(uint8_t(slot), uint32_t(value));
    Finish(par, Write(par, markup, TParEnd::Paragraph), 0);
    par.Format.Set(ppFirstIndent, -360);
    par.Format.Set(ppLeftIndent, 720 * (level + 1));
    if (list) {
        par.Format.SetList(list->Handle());
        par.Format.Set(ppListLevel, level);
    }
    return par;
}

TShape& TDocBuilder::AnchorShape(TPar& par, const TRect& pageRect, int32_t wrapKind)
{
    auto owned = std::make_unique<TShape>(&doc_);
    owned->AnchorPar = &par;
    owned->Props.WrapKind = wrapKind;
    owned->PageRect = pageRect;
    TShape* shape = doc_.AddShape(std::move(owned));
    TField* anchor = doc_.AddMark(std::make_unique<TField>(uint8_t(mkShapeAnchor)));
    anchor->DataValue = shape->Handle();
    // The anchor has to stand before the existing content, and codes can only be appended: the
    // content is set aside, the mark written into the emptied paragraph, and the content put back.
    // Those raw bytes bypass the character count, hence RecountChars.
    TMemory content;
    content.Append(par.Content.Data(), par.Content.Size());
    par.Content.Clear();
    par.CharCount = 0;
    par.AppendCode(pcMarkStart, anchor->Handle());
    par.AppendCode(pcMarkEnd, anchor->Handle());
    par.Content.Append(content.Data(), content.Size());
    par.RecountChars();
    par.ContentChanged();
    return *shape;
}

// Found by address in a linear search; -1 if the paragraph is not in the document's list.
int32_t TDocBuilder::IndexOf(const TPar* par) const
{
    for (size_t i = 0; i < doc_.Pars.size(); ++i)
        if (doc_.Pars[i].get() == par)
            return int32_t(i);
    return -1;
}

// The paragraph's index is looked up at each call, so paragraphs added since the name was written
// are taken into account.
TTextPos TDocBuilder::Pos(std::string_view name) const
{
    const auto it = places_.find(name);
    if (it == places_.end())
        throw std::invalid_argument("document markup: no position [" + std::string(name) + "]");
    TTextPos pos;
    MakePos(IndexOf(it->second.par), it->second.offset, pos);
    return pos;
}

// Recomputes the range of each recorded mark from its paragraphs' present indexes, as these can
// change while the document is being built.
void TDocBuilder::UpdateRanges()
{
    for (const TBuiltMark& built : marks_)
        MakeRange(IndexOf(built.start.par), built.start.offset, IndexOf(built.end.par), built.end.offset,
            built.mark->Range);
}

} // namespace vel::test
