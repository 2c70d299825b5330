// The body of a DOCX write: stories and ranges, paragraphs with their runs, special characters,
// fields, bookmarks and notes, drop caps, section properties with their headers and footers.
#include "containers/ooxml/OoxmlNames.h"
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/fields/DropCapSettings.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "formats/export/docx/DocxWriterState.h"

#include <algorithm>

namespace vel {

namespace {

// The slots of a section's headers and footers in the order they are written.
constexpr std::string_view kSlotTypes[] = { "even", "default", "even", "default", "first", "first" };
// The numbers are positions in the slots array of WriteSectionProperties and in kSlotTypes: 0, 1
// and 4 are the even, default and first header, while 2, 3 and 5 are the matching footers.
// Reordering one of the three means reordering all of them.
bool IsHeaderSlot(int slot)
{
    return slot == 0 || slot == 1 || slot == 4;
}

// The end offset is the character count of the last paragraph, so WriteParagraph sees that
// paragraph as written to its end and keeps the marks that stand after its last character.
TTextRange WholeParagraphs(const TDoc& doc, int32_t first, int32_t last)
{
    TTextRange range;
    MakeRange(first, 0, last, doc.ParAt(last)->CharCount, range);
    return range;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Sections

const TSection* TDocxWriter::PreviousSection(const TSection& section) const
{
    // Null both for the first section and for one that is not in the order list;
    // WriteSectionProperties then writes no break type.
    const auto it = std::find(sections_.Order.begin(), sections_.Order.end(), &section);
    return it == sections_.Order.end() || it == sections_.Order.begin() ? nullptr : *std::prev(it);
}

// Both ends are inclusive paragraph indexes, so a section spanning 10 to 20 overlaps a range of 20
// to 30. A section without a recorded span counts as outside.
bool TDocxWriter::SectionOverlapsRange(const TSection& section) const
{
    const auto it = sections_.Span.find(&section);
    if (it == sections_.Span.end())
        return false;
    const TTextRange& range = mainStory_.Range;
    return it->second.first <= range.End.Par && it->second.second >= range.Start.Par;
}

// Gives a header or footer its own part, links it to the main part and to the section by one
// relationship id, then writes its paragraphs as a separate story. All checks come before the
// counters move, so a skipped slot uses up no file number.
void TDocxWriter::WriteHeaderFooter(TXML* sectPr, TField* slot, int slotNumber, const TSection& section)
{
    if (!slot || (out_.Settings.PartialSave && doc_.EditedHeaderFooter) || !SectionOverlapsRange(section))
        return;
    const int32_t first = slot->Range.Start.Par;
    const int32_t last = std::min(slot->Range.End.Par, doc_.ParCount() - 1);
    if (first < 0 || first > last)
        return;
    // An empty header of the section the saved range starts in says nothing.
    const auto span = sections_.Span.find(&section);
    // Only that section may drop an empty header. In a later one, a missing reference would make
    // the section inherit the header of the section before it, so there the empty part is written.
    if (IsWholeEmptyPar(doc_, *slot) && span != sections_.Span.end()
        && span->second.first <= mainStory_.Range.Start.Par)
        return;
    const bool header = IsHeaderSlot(slotNumber);
    const std::string_view kind = header ? "header" : "footer";
    const int32_t number = header ? ++headerCount_ : ++footerCount_;
    const std::string file = std::string(kind) + std::to_string(number) + ".xml";
    TDocxPart& part = NewPart("word/" + file, header ? "w:hdr" : "w:ftr", true);
    AddOverrideContentType("/word/" + file, FormatWmlContentType(kind));
    TXML* reference = sectPr->AddChild(header ? "w:headerReference" : "w:footerReference");
    reference->AddAttr("w:type", kSlotTypes[slotNumber]);
    // The relationship belongs to the main part, whichever story is current, because the section
    // properties stand there. Its target is the bare file name, since targets resolve against the
    // folder of the part that owns them.
    reference->AddAttr("r:id", AddRelationship(*mainPart_, FormatOfficeRelationshipType(kind), file));
    WriteStory(part, part.Root, WholeParagraphs(doc_, first, last));
}

// The schema fixes the order of the children of w:sectPr, so the steps below must keep theirs:
// header and footer references, note formats, break type, page size, margins, line numbers, page
// numbers, columns, then the two flags.
void TDocxWriter::WriteSectionProperties(TXML* parent, const TSection& section)
{
    TXML* sectPr = parent->AddChild("w:sectPr");
    const std::array<TField*, 6> slots = { section.EvenHeader, section.Header, section.EvenFooter,
        section.Footer, section.FirstHeader, section.FirstFooter };
    for (int slot = 0; slot < 6; ++slot)
        WriteHeaderFooter(sectPr, slots[size_t(slot)], slot, section);
    WriteNoteFormat(sectPr, "w:footnotePr", section.FootnoteOptions);
    WriteNoteFormat(sectPr, "w:endnotePr", section.EndnoteOptions);
    // A section begins the way the break that ends the section before it says.
    if (const TSection* previous = PreviousSection(section)) {
        static constexpr std::string_view kBreaks[] = { "continuous", "nextPage", "evenPage", "oddPage" };
        const uint8_t kind = previous->SectionFormat.BreakKind;
        // A new page is what a missing w:type means, so it is left out. The upper bound keeps an
        // unknown kind from indexing past kBreaks.
        if (kind != sbNewPage && kind <= sbOddPage)
            AddVal(sectPr, "w:type", kBreaks[kind]);
    }
    const TPageParams& p = section.PageSetup;
    TXML* size = sectPr->AddChild("w:pgSz");
    AddIntAttr(size, "w:w", p.PageWidth);
    AddIntAttr(size, "w:h", p.PageHeight);
    if (p.PageFlag == 1)
        size->AddAttr("w:orient", "landscape");
    TXML* margins = sectPr->AddChild("w:pgMar");
    for (const auto& [attribute, value] : { std::pair { "w:top", p.TopMargin },
             std::pair { "w:right", p.RightMargin }, std::pair { "w:bottom", p.BottomMargin },
             std::pair { "w:left", p.LeftMargin }, std::pair { "w:header", p.HeaderDistance },
             std::pair { "w:footer", p.FooterDistance }, std::pair { "w:gutter", 0 } })
        AddIntAttr(margins, attribute, value);
    // The unset marker has to be excluded by name, or it could reach the file as a count.
    if (p.LineNumberCountBy > 0 && p.LineNumberCountBy != kUnset32) {
        TXML* lines = sectPr->AddChild("w:lnNumType");
        AddIntAttr(lines, "w:countBy", p.LineNumberCountBy);
        if (p.LineNumberDistance > 0)
            AddIntAttr(lines, "w:distance", p.LineNumberDistance);
        // The attribute is one less than the stored start: 1 is written as 0 and 5 as 4. A start
        // below 1 writes no attribute.
        if (p.LineNumberStart >= 1)
            AddIntAttr(lines, "w:start", p.LineNumberStart - 1);
        // Other restart kinds write nothing, which readers take as a restart on each page.
        if (p.LineNumberRestart == lnrEachSection)
            lines->AddAttr("w:restart", "newSection");
        else if (p.LineNumberRestart == lnrContinuous)
            lines->AddAttr("w:restart", "continuous");
    }
    static constexpr std::string_view kPageFormats[]
        = { "decimal", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman" };
    TXML* pageNumbers = sectPr->AddChild("w:pgNumType");
    // A format number above 4 is held at the last entry, so 7 comes out as upperRoman instead of
    // reading beyond the table.
    pageNumbers->AddAttr("w:fmt", kPageFormats[std::min<uint8_t>(section.PageNumberFormat, 4)]);
    // A negative start writes no attribute, and the numbering then runs on from the section
    // before.
    if (section.PageNumberStart >= 0)
        AddIntAttr(pageNumbers, "w:start", section.UsablePageNumberStart());
    const TSectionFormat& sf = section.SectionFormat;
    const int32_t columns = UsableColumnCount(sf);
    TXML* cols = sectPr->AddChild("w:cols");
    // Single widths matter only with at least two columns that are not evenly spaced; otherwise
    // w:space and w:num describe the layout and no w:col is written.
    const bool individual = columns > 1 && !sf.EvenlySpaced;
    if (individual)
        cols->AddAttr("w:equalWidth", "0");
    if (sf.LineBetween)
        cols->AddAttr("w:sep", "1");
    AddIntAttr(cols, "w:space", sf.Spacing);
    if (columns > 1)
        AddIntAttr(cols, "w:num", columns);
    if (individual) {
        for (int32_t c = 0; c < columns; ++c) {
            TXML* col = cols->AddChild("w:col");
            AddIntAttr(col, "w:w", sf.Columns[c].Width);
            // The space stands after a column, so the last one has none: three columns give three
            // widths and two spaces.
            if (c + 1 < columns)
                AddIntAttr(col, "w:space", sf.Columns[c].SpaceAfter);
        }
    }
    if (p.PageFlag3 != 0)
        sectPr->AddChild("w:noEndnote");
    // Without this flag readers ignore the references of type "first", even though their parts are
    // in the package.
    if (p.PageFlag2 == 1)
        sectPr->AddChild("w:titlePg");
}

// ---------------------------------------------------------------------------------------------------
// Stories and ranges

bool TDocxWriter::TablesAllowed() const
{
    // The range tested is that of the current story, so a note or a header is judged by its own
    // paragraphs and not by those of the body around it.
    const TTextRange& range = story_->Range;
    // The exception below for one cell does not apply when the last paragraph of the range ends
    // with the cell end: the cell is then taken to its end and still written as a table.
    if (doc_.Rows.empty() || out_.HasFlag(sfSelectedShapes))
        return false;
    // A range inside one cell is written as plain paragraphs.
    return !(doc_.IsParInTable(range.Start.Par) && doc_.InSameCell(range.Start.Par, range.End.Par)
        && doc_.ParAt(range.End.Par)->GetLastChar() != scCellEnd);
}

// Stories nest: a note or header is written while a body paragraph is half done. The story object
// lives on this call's stack and holds its own open and deferred marks, so marks of the outer text
// are neither closed nor continued in the inner one. Depth restarts at 0 so that a note referenced
// from a table cell can hold tables itself, and the pending drop cap is hidden because it belongs
// to the outer paragraph. All three are put back once the range is done.
void TDocxWriter::WriteStory(TDocxPart& part, TXML* container, const TTextRange& range)
{
    TDocxStory story;
    story.Part = &part;
    story.Range = range;
    TDocxStory* savedStory = std::exchange(story_, &story);
    const int32_t savedDepth = std::exchange(tableDepth_, 0);
    const TDocxDropCap* savedDropCap = std::exchange(pendingDropCap_, nullptr);
    WriteRange(container, range);
    story_ = savedStory;
    tableDepth_ = savedDepth;
    pendingDropCap_ = savedDropCap;
}

// Writes paragraphs and tables one after another into the container, or into the body batch when
// the container is null. Only the first and last paragraph can be partial: for a range from
// paragraph 3, offset 5, to paragraph 5, offset 2, paragraph 3 is written from 5 to its end, 4
// whole, and 5 from 0 to 2.
void TDocxWriter::WriteRange(TXML* container, const TTextRange& range)
{
    // Tables are begun only at depth 0; at a greater depth, paragraphs marked as being in a table
    // are written as plain ones.
    const bool tables = tableDepth_ == 0 && TablesAllowed();
    for (int32_t p = range.Start.Par; p <= range.End.Par;) {
        // The main body (no container) is serialised as its top-level elements are completed.
        TXML* target = container ? container : bodyBatch_;
        TPar& par = *doc_.ParAt(p);
        if (tables && par.Format.Get(ppInTable) == 1) {
            // WriteTable takes over a run of paragraphs and returns the index at which this loop
            // goes on, so that index has to lie beyond p.
            p = WriteTable(target, p, range);
        } else {
            const int32_t start = p == range.Start.Par ? range.Start.Offset : 0;
            const int32_t end = p == range.End.Par ? range.End.Offset : par.CharCount;
            WriteParagraph(target, p, start, end);
            if (InMainStory())
                out_.EmitProgressStep();
            ++p;
        }
        // The test runs between top-level elements, so a batch is not flushed with a paragraph
        // half built. It compares with >= because a paragraph with a drop cap adds two elements at
        // once. What stays below the limit when the loop ends is left in bodyBatch_.
        if (!container && bodyBatch_->Count() >= kBodyBatch)
            FlushBody();
    }
}

// ---------------------------------------------------------------------------------------------------
// Runs

TXML* TDocxWriter::CurrentRun(TDocxRuns& runs)
{
    // Formats are compared with those the run was opened with, not with the last change. Bold
    // switched on and off again with no text between therefore keeps the run going.
    if (runs.Run && runs.FormatChanged && !CharFormatsEqual(runs.Format, runs.RunFormat))
        runs.Run = nullptr;
    runs.FormatChanged = false;
    if (runs.Run)
        return runs.Run;
    TXML* run = runs.Par->AddChild("w:r");
    // A copy, since a note style may be laid over it. The run then names only the properties that
    // differ from this base, which is the paragraph style's characters plus the note style if
    // there is one.
    TCharFormat base = *runs.StyleChars;
    std::string_view style;
    if (runs.NoteStyle >= 0) {
        // Runs of a note reference or number name the note-reference style and differ from it.
        OverlayCharFormat(base, NoteStyleChars(runs.NoteStyle));
        style = NoteStyleId(runs.NoteStyle);
    }
    WriteRunPropertiesWithStyle(run, ReducedChars(runs.Format, base), !runs.FieldChars, style);
    runs.Run = run;
    runs.RunFormat = runs.Format;
    // The old text element belongs to the run before. Because it is dropped here, callers may end
    // a run by clearing Run alone; the next character still starts a new w:t.
    runs.Text = nullptr;
    return run;
}

// Characters of one format gather in one w:t. The format comparison in CurrentRun is made only
// when there is no run or an attribute code was read since, not for each character.
void TDocxWriter::AppendChar(TDocxRuns& runs, char16_t c)
{
    if (!runs.Run || runs.FormatChanged)
        CurrentRun(runs);
    if (!runs.Text)
        runs.Text = runs.Run->AddChild("w:t");
    runs.Text->text.push_back(c);
}

// Clearing Text keeps the order of the content. For "a", a tab and "b" the run gets w:t, w:tab,
// w:t; otherwise "b" would join the first w:t and land before the tab.
TXML* TDocxWriter::AddRunChild(TDocxRuns& runs, std::string_view element)
{
    TXML* run = CurrentRun(runs);
    runs.Text = nullptr;
    return run->AddChild(element);
}

void TDocxWriter::WriteSpecial(TDocxRuns& runs, uint32_t value, int32_t parIndex, bool& passedEnd)
{
    switch (value) {
    // These characters write no element, as the w:p, the table or the section properties express
    // them. Setting passedEnd tells WriteParagraph that mark ends read from now on may go to the
    // next paragraph.
    case scParEnd:
    case scSectionBreak:
    case scCellEnd:
    case scRowEnd:
        passedEnd = true;
        break;
    case scColumnBreak:
        AddRunChild(runs, "w:br")->AddAttr("w:type", "column");
        break;
    case scLineBreak:
        AddRunChild(runs, "w:br")->AddAttr("w:type", "textWrapping");
        break;
    case scPageBreak:
        AddRunChild(runs, "w:br")->AddAttr("w:type", "page");
        break;
    case scTab:
        AddRunChild(runs, "w:tab");
        break;
    // The one special character here that stays in the text, so it does not split the w:t.
    case scNoBreakSpace:
        AppendChar(runs, u'\u00A0');
        break;
    case scNoBreakHyphen:
        AddRunChild(runs, "w:noBreakHyphen");
        break;
    case scOptionalHyphen:
        AddRunChild(runs, "w:softHyphen");
        break;
    // In a story that is neither footnotes nor endnotes the character writes nothing.
    case scAutoNoteNumber: {
        // The number of a note stands in its text; at the reference the reference element shows it.
        const int story = doc_.StoryOfPar(parIndex);
        if (story == stFootnotes)
            AddRunChild(runs, "w:footnoteRef");
        else if (story == stEndnotes)
            AddRunChild(runs, "w:endnoteRef");
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Marks

// An instruction into a run: the fields nested in it become field characters of their own around
// their instruction and their last result.
void TDocxWriter::WriteInstructionText(TXML* run, std::u16string_view instruction)
{
    // Start of the text not yet written. With a nested field B between A and C, the run gets
    // instruction text A, a begin character, instruction text B, a separator, the result if there
    // is one, an end character and instruction text C.
    size_t plain = 0;
    auto text = [&](std::u16string_view piece) {
        if (piece.empty())
            return;
        TXML* element = run->AddChild("w:instrText");
        element->text = std::u16string(piece);
    };
    for (size_t i = 0; i < instruction.size(); ++i) {
        if (instruction[i] != kNestedFieldBegin)
            continue;
        text(instruction.substr(plain, i - plain));
        TNestedField nested;
        // ReadNestedField returns the position just after the nested field. The step back below
        // makes up for the loop's own increment, so a second field that follows directly is not
        // skipped.
        i = ReadNestedField(instruction, i, nested);
        plain = i;
        --i;
        run->AddChild("w:fldChar")->AddAttr("w:fldCharType", "begin");
        // The nested instruction may hold fields of its own, which the recursion writes the same
        // way, inside the same run.
        WriteInstructionText(run, u" " + nested.Instruction + u" ");
        run->AddChild("w:fldChar")->AddAttr("w:fldCharType", "separate");
        if (!nested.Result.empty()) {
            TXML* result = run->AddChild("w:t");
            result->text = nested.Result;
        }
        run->AddChild("w:fldChar")->AddAttr("w:fldCharType", "end");
    }
    if (plain < instruction.size())
        text(instruction.substr(plain));
}

// Field characters get a run to themselves. Run is cleared before so that CurrentRun opens a new
// one while FieldChars is set, and cleared after so that the following text does not join it. The
// content written between the begin and end calls becomes the field's result.
void TDocxWriter::WriteFieldChars(TDocxRuns& runs, TField* field, bool begin)
{
    runs.Run = nullptr;
    runs.FieldChars = true;
    TXML* run = CurrentRun(runs);
    if (begin) {
        run->AddChild("w:fldChar")->AddAttr("w:fldCharType", "begin");
        WriteInstructionText(run, u" " + field->Text + u" ");
        // An index entry has no result.
        if (field->FieldType != ftIndexEntry)
            run->AddChild("w:fldChar")->AddAttr("w:fldCharType", "separate");
    } else {
        run->AddChild("w:fldChar")->AddAttr("w:fldCharType", "end");
    }
    runs.FieldChars = false;
    runs.Run = nullptr;
    runs.Text = nullptr;
}

// Writes the note itself first, as a story in the notes part, and then the reference to it under
// the same id. If the partner mark is missing or its paragraphs lie outside the document, neither
// is written.
void TDocxWriter::WriteNoteReference(TDocxRuns& runs, TField& reference)
{
    TField* text = reference.Partner;
    if (!text || text->Range.Start.Par < 0 || text->Range.End.Par >= doc_.ParCount()
        || text->Range.Start.Par > text->Range.End.Par)
        return;
    const bool endnote = text->NoteFlags & 1;
    const size_t kind = endnote ? 1 : 0;
    // Has to come first: the part is dereferenced just below. Footnotes and endnotes have separate
    // parts and separate id counters.
    EnsureNotesPart(endnote);
    const int32_t id = nextNoteId_[kind]++;
    TDocxPart& part = *notesParts_[kind];
    TXML* note = part.Root->AddChild(endnote ? "w:endnote" : "w:footnote");
    AddIntAttr(note, "w:id", id);
    WriteStory(part, note, WholeParagraphs(doc_, text->Range.Start.Par, text->Range.End.Par));

    // Set only after the note's story is done, and kept until WriteMarkEnd resets it to -1, so a
    // custom mark inside the reference gets the note-reference style too.
    runs.NoteStyle = int(kind);
    runs.Run = nullptr;
    TXML* element = AddRunChild(runs, endnote ? "w:endnoteReference" : "w:footnoteReference");
    // A reference without automatic numbering has its mark as ordinary text after this element;
    // the attribute tells readers to show that and no number.
    if (!(reference.MarkFlags & mfAutoNumbered))
        element->AddAttr("w:customMarkFollows", "1");
    AddIntAttr(element, "w:id", id);
}

// Opens a mark at the current place and records it in the story's open marks. Kinds that write
// nothing are recorded as well, so their ends are matched the same way.
void TDocxWriter::WriteMarkStart(TDocxRuns& runs, TField& mark, int32_t parIndex)
{
    switch (mark.Kind) {
    case mkField:
        WriteFieldChars(runs, &mark, true);
        break;
    case mkBookmark: {
        // Returns before the mark is recorded as open, so WriteMarkEnd does not find it and writes
        // no end for it either.
        if (mark.MarkFlags & mfHiddenBookmark)
            return;
        // Bookmark elements are children of the paragraph, beside the runs, so the current run has
        // to stop here; text added to it later would stand before the bookmark.
        runs.Run = nullptr;
        TXML* start = runs.Par->AddChild("w:bookmarkStart");
        AddIntAttr(start, "w:id", markNumbers_[&mark]);
        start->AddAttrW("w:name", mark.Text);
        break;
    }
    case mkNoteReference:
        WriteNoteReference(runs, mark);
        break;
    case mkNoteNumber:
        runs.NoteStyle = doc_.StoryOfPar(parIndex) == stEndnotes ? 1 : 0;
        runs.Run = nullptr;
        break;
    case mkShapeAnchor:
        if (TShape* shape = ShapeOfHandle(mark.DataValue)) {
            WriteDrawing(*shape, CurrentRun(runs));
            runs.Text = nullptr;
        }
        break;
    default:
        break;
    }
    story_->OpenMarks.push_back(&mark);
}

// Writes an end only for a mark that was opened in this story. When the saved range begins inside
// a field, its start was skipped, and its end must be skipped too or the field characters would
// not pair up.
void TDocxWriter::WriteMarkEnd(TDocxRuns& runs, TField& mark)
{
    auto& open = story_->OpenMarks;
    const auto it = std::find(open.begin(), open.end(), &mark);
    if (it == open.end())
        return;
    // The mark may stand anywhere in the list, not just at its end, since bookmarks can overlap: A
    // may start before B and also end before it.
    open.erase(it);
    switch (mark.Kind) {
    case mkField:
        WriteFieldChars(runs, &mark, false);
        break;
    case mkBookmark:
        runs.Run = nullptr;
        AddIntAttr(runs.Par->AddChild("w:bookmarkEnd"), "w:id", markNumbers_[&mark]);
        break;
    case mkNoteReference:
    case mkNoteNumber:
        runs.NoteStyle = -1;
        runs.Run = nullptr;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Paragraphs

void TDocxWriter::DeferRowEndMarks(int32_t par)
{
    // Queues the marks of a row end without writing anything; the next WriteParagraph of the story
    // writes the queued ends and then the starts. An end whose mark is neither queued nor open is
    // dropped.
    TContentReader reader(doc_.ParAt(par)->Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || !IsMarkerCode(item.Entry.Code))
            continue;
        TField* mark = MarkOfHandle(item.Entry.Value);
        if (!mark)
            continue;
        auto& starts = story_->DeferredStarts;
        const auto started = std::find(starts.begin(), starts.end(), mark);
        if (item.Entry.Code == pcMarkStart)
            starts.push_back(mark);
        else if (started != starts.end())
            starts.erase(started); // begun and ended in the row end: nothing to write
        else if (std::find(story_->OpenMarks.begin(), story_->OpenMarks.end(), mark)
            != story_->OpenMarks.end())
            story_->DeferredEnds.push_back(mark);
    }
}

// Fills dropCap and returns true only for a mark whose data are drop cap settings of type 1 or 2;
// otherwise dropCap stays untouched and the paragraph is written as a normal one.
bool TDocxWriter::ReadDropCap(int32_t parIndex, TDocxDropCap& dropCap)
{
    const TField* mark = DropCapOfPar(doc_, parIndex);
    const auto* settings = mark ? dynamic_cast<const TDropCapSettings*>(mark->OwnedData.get()) : nullptr;
    if (!settings || (settings->Type() != 1 && settings->Type() != 2))
        return false;
    dropCap.Type = settings->Type();
    dropCap.Lines = settings->LineCount();
    dropCap.Distance = settings->Distance();
    dropCap.LineHeight = settings->Values[1];
    return true;
}

// Writes the characters from start up to, not including, end as one w:p, or as two when a drop cap
// comes first. It reads the content stream once: characters advance the position, attribute codes
// change the pending format, and mark codes open or close fields, bookmarks and notes.
void TDocxWriter::WriteParagraph(TXML* container, int32_t parIndex, int32_t start, int32_t end)
{
    TPar& par = *doc_.ParAt(parIndex);
    par.Analyze();
    // A style index that is not valid falls back to style 0, which also serves as the base for the
    // reductions below.
    const int32_t styleIndex
        = doc_.Styles->IsValidIndex(par.Format.Get(ppStyle)) ? par.Format.Get(ppStyle) : 0;
    const TParFormat& stylePar = StyleParFormat(styleIndex);
    const TCharFormat& styleChars = StyleChars(styleIndex);
    // Properties the style gives are left out; an indent that remains takes the other one along,
    // since the first-line indent counts from the left one.
    auto reduce = [&](const TParFormat& format) {
        // If the style has left indent 720 and first-line indent 360 and the paragraph has 1440
        // and 360, the reduction drops the equal 360; the copies bring it back beside the 1440.
        // The style index is set last, whatever the reduction removed.
        TParFormat reduced = format;
        RemoveEqualParProps(reduced, stylePar);
        if (!reduced.IsUnset(ppFirstIndent) || !reduced.IsUnset(ppLeftIndent)) {
            CopyParAttr(reduced, ppFirstIndent, format);
            CopyParAttr(reduced, ppLeftIndent, format);
        }
        reduced.Set(ppStyle, styleIndex);
        return reduced;
    };
    TParFormat own = par.Format;
    own.Set(ppInTable, kUnset32);

    // The section that ends with this paragraph, unless the body's closing properties describe it.
    const TSection* section = nullptr;
    // Section properties go out only when the part reaches the paragraph's end, since a section
    // cannot end in the middle of one.
    if (InMainStory() && end >= par.CharCount && parIndex != mainStory_.Range.End.Par
        && !out_.HasFlag(sfNoDocInfo))
        section = SectionOfHandle(par.GetSectionBreak());
    // The format of the last character written serves the paragraph mark: for end 12 in a
    // paragraph of 12 characters that is position 11. An empty part uses position 0.
    const TCharFormat markFormat
        = ReducedChars(par.CharFormatAt(std::max(std::min(end, par.CharCount) - 1, 0)), styleChars);

    TDocxDropCap dropCap;
    // A part that starts inside the paragraph has no drop cap frame, even if the paragraph has
    // one.
    const bool hasDropCap = start == 0 && (par.Flags & pfHasDropCap) && ReadDropCap(parIndex, dropCap);
    TXML* p = container->AddChild("w:p");
    if (hasDropCap) {
        // The drop cap is a framed paragraph of its own, as high as the lines it drops into.
        TParFormat frame = DefaultParFormat();
        frame.Set(ppLineSpacing, dropCap.LineHeight);
        frame.Set(ppLineRule, 0);
        CopyParAttr(frame, ppLeftIndent, par.Format);
        CopyParAttr(frame, ppPageBreakBefore, par.Format);
        frame.Set(ppKeepWithNext, 1);
        ClearParAttr(frame, ppShading);
        // The frame gets no section properties; they go to the text paragraph that follows, or the
        // section would end between the drop cap and its text.
        WriteParagraphProperties(p, reduce(frame), &dropCap, nullptr, nullptr, styleIndex);
        // The address of this local marks the drop cap as this paragraph's own. It has to be
        // cleared before the method returns.
        pendingDropCap_ = &dropCap;
    } else {
        WriteParagraphProperties(p, reduce(own), nullptr, &markFormat, section, styleIndex);
    }

    TDocxRuns runs;
    runs.Par = p;
    runs.Format = DefaultCharFormat();
    runs.StyleChars = &styleChars;
    // The queues are emptied as they are taken. Ends come before starts, so a mark left over from
    // the paragraph or row before closes ahead of anything that begins here.
    for (TField* mark : std::exchange(story_->DeferredEnds, {}))
        WriteMarkEnd(runs, *mark);
    for (TField* mark : std::exchange(story_->DeferredStarts, {}))
        WriteMarkStart(runs, *mark, parIndex);

    const bool lastOfRange = parIndex == story_->Range.End.Par;
    bool passedEnd = false;
    // Counts characters only; attribute and mark codes take up no position, so several of them can
    // stand at the same one.
    int32_t pos = 0;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        const bool isChar = !item.IsCode || IsCharacterCode(item.Entry.Code);
        const uint8_t code = item.Entry.Code;
        const uint32_t value = item.Entry.Value;
        if (pos < start) {
            // Before the part written only the formats count.
            if (isChar)
                ++pos;
            else if (IsAttributeCode(code))
                runs.Format[code] = int32_t(value);
            continue;
        }
        if (isChar) {
            if (pos >= end)
                break;
            ++pos;
            if (!item.IsCode) {
                AppendChar(runs, item.Unit);
                continue;
            }
            switch (code) {
            case pcSpecialChar:
                WriteSpecial(runs, value & 0xFF, parIndex, passedEnd);
                break;
            case pcSectionBreak:
            case pcCellEnd:
            case pcRowEnd:
                passedEnd = true;
                break;
            case pcShape:
                if (TShape* shape = ShapeOfHandle(value)) {
                    WriteDrawing(*shape, CurrentRun(runs));
                    runs.Text = nullptr;
                }
                break;
            default:
                break;
            }
            continue;
        }
        if (IsAttributeCode(code)) {
            runs.Format[code] = int32_t(value);
            runs.FormatChanged = true;
            continue;
        }
        // A mark code: past the end of a part only mark ends belong to it; a whole paragraph keeps
        // marks that begin after its paragraph end too, or a bookmark put there would be lost.
        if (pos > end || (pos == end && code == pcMarkStart && end < par.CharCount))
            break;
        TField* mark = MarkOfHandle(value);
        if (!mark)
            continue;
        if (code == pcMarkStart) {
            if (mark->Kind == mkNoteReference) {
                // The reference run carries the formats that follow its start.
                TContentReader ahead = reader;
                TContentItem next;
                // The lookahead runs on a copy of the reader. The main loop meets the same
                // attribute codes again and sets the same values, which does not split the run.
                while (ahead.Next(next) && next.IsCode && IsAttributeCode(next.Entry.Code)) {
                    runs.Format[next.Entry.Code] = int32_t(next.Entry.Value);
                    runs.FormatChanged = true;
                }
            }
            WriteMarkStart(runs, *mark, parIndex);
            continue;
        }
        if (mark->Kind == mkDropCap && pendingDropCap_ == &dropCap) {
            // The drop cap ends: the paragraph itself follows with its own format.
            WriteMarkEnd(runs, *mark);
            pendingDropCap_ = nullptr;
            // The frame already carries the page break. An explicit 0 is needed because the style
            // may ask for one too, and the text would then move to the page after its drop cap.
            own.Set(ppPageBreakBefore, 0);
            p = container->AddChild("w:p");
            WriteParagraphProperties(p, reduce(own), nullptr, &markFormat, section, styleIndex);
            runs.Par = p;
            // The next character must open a run in the new w:p; the old run still belongs to the
            // frame.
            runs.Run = nullptr;
            continue;
        }
        const bool isOpen
            = std::find(story_->OpenMarks.begin(), story_->OpenMarks.end(), mark) != story_->OpenMarks.end();
        // An end that follows the paragraph's closing character is written at the start of the
        // next paragraph. In the last paragraph of the story there is no next one, so it is
        // written here.
        if (passedEnd && !lastOfRange && isOpen)
            story_->DeferredEnds.push_back(mark);
        else
            WriteMarkEnd(runs, *mark);
    }
    if (lastOfRange) {
        // Closes what the range cut off, latest start first, so nested fields end inside out.
        // WriteMarkEnd removes the mark it is given, which is what ends the loop.
        while (!story_->OpenMarks.empty())
            WriteMarkEnd(runs, *story_->OpenMarks.back());
    }
    // Needed when the part stops before the end of the drop cap: the pointer must not outlive the
    // local it points to.
    if (pendingDropCap_ == &dropCap)
        pendingDropCap_ = nullptr;
}

} // namespace vel
