// TDocBuilder: builds the documents of the tests from one markup for text, codes and positions, with
// calls for what the markup cannot say (formats, sections, tables, lists, shapes).
//
// The markup of a paragraph:
//   plain text            the characters themselves
//   {tab} {br}            a tab, a line break
//   {nbsp} {nbh} {-}      a non-breaking space, a non-breaking hyphen, an optional hyphen
//   {page} {col}          a page break, a column break
//   {object}              an inline object's character naming no shape (shape tests make real ones)
//   {sect}                (last) the paragraph ends with a section break to a new section on a new page
//   {cell}                (last) the paragraph ends its table cell (and is in the table)
//   {field N}...{/field}  a field of type N whose result is the enclosed markup
//   {bookmark NAME}...{/bookmark}
//   {footnote}            a footnote reference numbered automatically; Note() writes its text
//   [|]                   the caret: Caret() answers where it stands
//   [NAME]                a named position: Pos("NAME") answers it
//   "\n"                  (in Pars only) ends a paragraph
//   {{ [[                 a literal "{" or "["
// Anything else it cannot read (an unknown code, a raw control character, text after an ending) throws
// std::invalid_argument naming the markup, so a mistyped fixture fails its test instead of building
// something else.
//
// Example:
//   TDocBuilder build(*doc, { .start = TBuildStart::FirstPar, .halfPoints = 24 });
//   build.Par(u"Total:{tab}12[|]");                       // the caret after "12"
//   build.Par(u"Heading").Format.Set(ppKeepWithNext, 1);
//   build.Par(u"See{footnote} {field 88}the site{/field}, [from]marked[to] here");
//   build.Note(u"The note's text.");
//   build.Lines(3);                                        // three full lines of 40 characters
//   build.SectionBreak(sbContinuous, 2);                   // the last paragraph closes its section
//   TTextPos caret = build.Caret();
//
// Positions and the ranges of the marks built are kept as paragraphs, not indexes, so they stay right
// when a later paragraph of an earlier story moves the others down the document's single list.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/model/TextPos.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {
class TAutoList;
class TField;
class TSection;
class TShape;
class TTableRow;
struct TRect;
} // namespace vel

namespace vel::test {

// What the builder does with the paragraphs the document already has.
enum class TBuildStart {
    EmptyList, // starts from an empty paragraph list
    FirstPar, // the first main-story paragraph fills the document's first, empty one (keeping its format)
    Append, // keeps them and appends after them
};

// How the builder begins its paragraphs.
struct TBuildStyle {
    TBuildStart start = TBuildStart::EmptyList;
    // The font size in half-points written at the start of every paragraph; 0 writes none.
    int32_t halfPoints = 0;
};

// How a built paragraph ends.
enum class TParEnd { Paragraph, CellEnd, RowEnd, SectionBreak, None };

// Where a paragraph goes and how it ends when its markup does not say.
struct TParOptions {
    int story = stMain;
    bool inTable = false; // flagged as in a table (a cell end flags it anyway)
    TParEnd end = TParEnd::Paragraph;
    // The row or the section handle of those endings; a section break without one closes the last
    // section and opens a new one, as {sect} does.
    uint32_t endValue = 0;
};

// A label template written with "%N" for the number of level N: "%0.%1" becomes {0, '.', 1}.
std::u16string ListTemplate(std::u16string_view text);

class TDocBuilder {
public:
    explicit TDocBuilder(TDoc& doc, TBuildStyle style = {});

    // Appends a paragraph written in the markup.
    TPar& Par(std::u16string_view markup, const TParOptions& options = {});
    // Appends main-story paragraphs written in the markup, where "\n" ends a paragraph (the last one
    // ends without it; an empty markup is one empty paragraph).
    void Pars(std::u16string_view markup);
    // Replaces the content of the paragraph at `index` (its lines given back) with the markup.
    TPar& Replace(int32_t index, std::u16string_view markup);
    // A paragraph left open, for runs in other formats: End() closes it.
    TPar& Open(std::u16string_view markup, int story = stMain);
    // Appends markup to an open paragraph.
    void Text(TPar& par, std::u16string_view markup);
    // Appends markup in a format slot's value, then sets the slot back to `reset`.
    void Run(TPar& par, int slot, int32_t value, std::u16string_view markup, int32_t reset);
    void End(TPar& par, TParEnd end = TParEnd::Paragraph, uint32_t value = 0);

    // A paragraph of `count` lines: each a word of charsPerLine - 1 letters and a space, so each fills a
    // line that holds `charsPerLine` characters.
    TPar& Lines(int count, int charsPerLine = 40);

    // The text of the footnote whose reference was written longest ago without a text: a paragraph of
    // the footnote story.
    TPar& Note(std::u16string_view markup);

    // Ends the last main-story paragraph with a section break and opens a new section of `columns`
    // columns after it; `kind` is the break kind of the section it closes. Answers the new section.
    TSection* SectionBreak(uint8_t kind, int32_t columns = 1);

    // A cell of one paragraph.
    TPar& Cell(std::u16string_view markup, int story = stMain);
    // A cell of several paragraphs: `count` - 1 ordinary paragraphs and the cell-end paragraph.
    void LongCell(int count, int story = stMain);
    // Closes a row of `cells` equal cells of `width` twips each, in the row format a new table has.
    TTableRow* RowEnd(int32_t cells, int32_t width = 1000, int story = stMain);
    // Closes a row of cells with fixed right edges, the row starting at `left`.
    TTableRow* RowEndAt(const std::vector<int32_t>& rights, int32_t left = 0);

    // A multi-level list whose level N shows "%N." in decimal.
    TAutoList& List();
    // A main-story paragraph in `list` at `level` (indented for it) unless list is null; `endFormat`
    // entries (slot, value) stand before its text, so its end has that format.
    TPar& Item(std::u16string_view markup, const TAutoList* list, int level = 0,
        std::initializer_list<std::pair<int, int32_t>> endFormat = {});

    // A floating shape anchored at the start of the paragraph (its anchor marks go in front of the
    // text), placed at `pageRect` (page twips).
    TShape& AnchorShape(TPar& par, const TRect& pageRect, int32_t wrapKind);

    // The positions the markup marked.
    TTextPos Caret() const { return Pos("|"); }
    TTextPos Pos(std::string_view name) const;
    bool Marked(std::string_view name) const { return places_.contains(name); }
    // The marks the markup made, in the order of their opening codes.
    TField& Mark(size_t i) const { return *marks_.at(i).mark; }

private:
    struct TPlace {
        const TPar* par = nullptr;
        int32_t offset = 0;
    };
    struct TBuiltMark {
        TField* mark = nullptr;
        TPlace start, end;
    };

    TPar& NewParIn(int story);
    void Begin(TPar& par);
    // Writes markup; answers the ending the markup asked for, else `end`.
    TParEnd Write(TPar& par, std::u16string_view markup, TParEnd end);
    void WriteCode(TPar& par, std::u16string_view code, TParEnd& end);
    void Finish(TPar& par, TParEnd end, uint32_t value);
    TSection* OpenSection(uint8_t kind, int32_t columns);
    int32_t IndexOf(const TPar* par) const;
    // Places are kept as paragraphs; the ranges of marks follow the paragraphs' indexes.
    void UpdateRanges();

    TDoc& doc_;
    TBuildStyle style_;
    bool firstUsed_ = false;
    std::map<std::string, TPlace, std::less<>> places_;
    std::vector<TBuiltMark> marks_;
    std::vector<size_t> openMarks_;
    std::vector<TField*> notesWithoutText_;
    int32_t footnotes_ = 0;
};

} // namespace vel::test
